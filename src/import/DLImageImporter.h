#pragma once
// Bitmap files (PNG, JPEG, GIF, TIFF, BMP: the types the image codecs read;
// also the composite image of a Photoshop document, which the Photoshop
// importer hands over when the document has no layers) imported as bitmaps
// of library images. The file name gives the image's
// name and the bitmap's scale ("icon@2x.png" is the 2x bitmap of "icon"), so
// a file and its @2x twin make one image with two bitmaps. With a preferred
// canvas (a drop onto it) a rectangle filled with the image is placed there
// too. PNG, JPEG and GIF keep their own bytes; other types are stored as PNG.

#include "import/DLImporter.h"

class DLImageResource;

class DLImageImporter : public DLImporter {
public:
    using DLImporter::DLImporter;

    static QString mainUTI() { return QStringLiteral("public.image"); }
    // Image types the codecs read; never SVG or PDF files. Photoshop files are
    // read for their composite image only (the registry gives them to the
    // Photoshop importer first).
    static bool supportsUTI(const QString& type);
    static DLImporterClass importerClass();
    // The bitmap importers (this class and any registered subclass): what the
    // library's image section asks whether a drop holds an image it can take,
    // and hands the drop to.
    static DLImporterFamily family() { return DLImporterFamily(QStringLiteral("DLImageImporter")); }
    static bool isPasteboardSupported(const platform::Pasteboard& pasteboard)
    {
        return family().isPasteboardSupported(pasteboard);
    }
    static bool importPasteboard(const platform::Pasteboard& pasteboard, const std::shared_ptr<DLDocument>& document,
                                 const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                                 DLImporterDelegate* delegate)
    {
        return family().importPasteboard(pasteboard, document, preferredCanvas, preferredPosition, delegate);
    }

    QString typeDescription() const override;
    // Refuses images past the pixel bound from the header, then decodes.
    void setup() override;
    QString title() const override;
    platform::Size size() const override;
    bool wantsCanvas() const override { return preferredCanvas() != nullptr; }
    bool import() override;

    // 4 PNG, 3 JPEG, 2 GIF; 0 for a type stored re-encoded as PNG.
    static qint64 imageDataTypeForUTI(const QString& type);
    // The scale a file name ends in ("@2x", "_3x", "-1x", after the
    // extension and "~iphone" / "~ipad" are taken off), 1 without; the rest
    // of the name into *baseFilename.
    static double scaleFromFilename(const QString& filename, QString* baseFilename);
    // The library image of the resource's name whose bitmaps have its size
    // in points, unless it already has a bitmap of that scale (a "Duplicate"
    // issue then); none otherwise.
    std::shared_ptr<DLImage> existingSuitableImageForResource(const std::shared_ptr<DLImageResource>& resource);

    const std::shared_ptr<DLImageResource>& resource() const { return m_resource; }

private:
    std::shared_ptr<DLImageResource> m_resource;
};
