#pragma once
// The export rules of a canvas: which format is written, at which pixel size
// (a scale factor, or a width or height in pixels by the size type) and under
// which suffix between the canvas name and the extension. Every kind is
// registered under its class name, which the document archive records.
//
//   kind                              tag  extension
//   DLCanvasExporter                   0   ""
//   DLCanvasExporterBitmap             0   ""
//   DLCanvasExporterPNG                1   ".png"
//   DLCanvasExporterGIF                2   ".gif"
//   DLCanvasExporterTIFF               3   ".tiff"
//   DLCanvasExporterPDF                4   ".pdf"
//   DLCanvasExporterSVG                5   ".svg"
//   DLCanvasExporterVectorDrawables    6   ".xml"
//
// Frame sequences (DLCanvasExporterSequence.h) wrap one of these.

#include "model/document/DLCanvasExporterProtocol.h"
#include "platform/Bitmap.h"
#include "platform/Geometry.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DLCanvasExporter : public DLCanvasExporterProtocol {
    DL_OBJECT(DLCanvasExporter, DLCanvasExporterProtocol)

public:
    // An exporter of exactly the given class (a registered exporter kind);
    // none for any other class.
    static std::shared_ptr<DLCanvasExporter> exporterOfClassWithSuffix(const platform::ClassInfo& kind,
                                                                       const QString& suffix, double size,
                                                                       qint64 sizeType);
    static std::shared_ptr<DLCanvasExporter> exporterWithSuffix(const QString& suffix, double size, qint64 sizeType)
    {
        return make<DLCanvasExporter>(suffix, size, sizeType);
    }
    static qint64 classTag() { return 0; }

    // ---- the protocol
    qint64 tag() const override { return 0; }
    double size() const override { return m_size; }
    qint64 sizeType() const override { return m_sizeType; }
    QString suffix() const override { return m_suffix; }
    DLCanvasExporterPtr exporterByChangingSuffix(const QString& suffix) const override;
    DLCanvasExporterPtr exporterByChangingSize(double size) const override;
    DLCanvasExporterPtr exporterByChangingSizeType(qint64 sizeType) const override;
    QStringList urlsForCanvas(DLCanvas& canvas) const override;
    // The progress bracket round the drawing hook below: one frame, drawn
    // with the variables' current values.
    DLExportedResources resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                           DLCanvasExporterDelegate* delegate) const override;
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    QString extension() const override { return QString(); }
    QString extensionForPopover() const override { return extension(); }
    quint64 key() const override { return objectKey(); }
    QString filenameForCanvasName(const QString& canvasName) const override
    {
        return filenameOfExporter(*this, canvasName);
    }
    QString defaultSuffix() const override { return defaultSuffixForExporter(*this); }
    bool isValid() const override { return true; }
    DLObjectSet<DLLibraryItem> usedLibraryItems() const override { return {}; }
    void importToCanvas(const std::shared_ptr<DLCanvas>&, const std::shared_ptr<DLLibrary>&,
                        const std::vector<std::pair<QString, QString>>&) override
    {
    }

    // The hook each concrete kind implements: the files of the canvas drawn
    // with the parameter values (variable identifier → value; empty: the
    // current values). The base logs a soft assertion and gives no files.
    virtual DLExportedResources resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                                   const platform::ValueDictionary& parameters) const;

    // Whether the files of the canvas can be made; *reason says why not.
    // Asked by the export before anything is generated.
    virtual bool canExportCanvas(DLCanvas& canvas, QString* reason = nullptr) const;

    // A new exporter of the receiver's class with its fields.
    std::shared_ptr<DLCanvasExporter> copy() const;

    // The pixel size of the bitmap (rounded up) and the scale the drawing is
    // multiplied by. A size type other than 0, 1 and 2 gives 0 × 0 and 0.
    struct ExportSize {
        platform::Size size;
        double scale = 0;
    };
    ExportSize getExportSize(const DLCanvas& canvas) const;

    // "@2x" and "@3x" for exactly those scales, else empty.
    static QString defaultSuffixForExporter(const DLCanvasExporter& exporter);
    // Canvas name, suffix and extension, with no separator.
    static QString filenameOfExporter(const DLCanvasExporter& exporter, const QString& canvasName);
    // Ascending by suffix, then by extension, in natural order (case
    // ignored, embedded numbers by value: "_2" before "_10").
    static std::vector<DLCanvasExporterPtr> sortedExportersForSet(const std::vector<DLCanvasExporterPtr>& exporters);
    template <class Range>
    static std::vector<DLCanvasExporterPtr> sortedExportersForSet(const Range& exporters)
    {
        return sortedExportersForSet(std::vector<DLCanvasExporterPtr>(exporters.begin(), exporters.end()));
    }
    // Frame sequences animate number parameters; plain exporters none.
    static bool isCompatibleWithVariable(const std::shared_ptr<DLLibraryItem>&) { return false; }

    QString description() const;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    template <class T>
    static std::shared_ptr<T> make(const QString& suffix, double size, qint64 sizeType)
    {
        auto exporter = std::make_shared<T>();
        exporter->initWithSuffix(suffix, size, sizeType);
        return exporter;
    }
    void initWithSuffix(const QString& suffix, double size, qint64 sizeType)
    {
        m_suffix = suffix;
        m_size = size;
        m_sizeType = sizeType;
    }

private:
    QString m_suffix;
    double m_size = 0;
    qint64 m_sizeType = 0;
};

// Declares the kind's factory and its tag.
#define DL_EXPORTER_KIND(Class, Tag)                                                                        \
public:                                                                                                     \
    static std::shared_ptr<Class> exporterWithSuffix(const QString& suffix, double size, qint64 sizeType) \
    {                                                                                                       \
        return make<Class>(suffix, size, sizeType);                                                         \
    }                                                                                                       \
    static qint64 classTag() { return Tag; }                                                                \
    qint64 tag() const override { return Tag; }                                                             \
                                                                                                            \
private:

// The bitmap formats draw the canvas into one bitmap of the export size.
class DLCanvasExporterBitmap : public DLCanvasExporter {
    DL_OBJECT(DLCanvasExporterBitmap, DLCanvasExporter)
    DL_EXPORTER_KIND(DLCanvasExporterBitmap, 0)

public:
    using DLCanvasExporter::resourcesForCanvas;

    // The canvas drawn at the export size: the background (when the canvas
    // exports it) at the scale, the content stretched to the rounded pixel
    // size, in sRGB. Without any transparent pixel the bitmap has no alpha
    // channel. None when the size is empty, has a side over the largest
    // bitmap side or more pixels than the largest bitmap (*reason says
    // which).
    std::optional<platform::Bitmap> bitmapImageRepForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                                            const platform::ValueDictionary& parameters,
                                                            QString* reason = nullptr) const;
    // Whether a bitmap of the export size can be made; *reason says why not.
    bool canMakeBitmapForCanvas(const DLCanvas& canvas, QString* reason = nullptr) const;
    bool canExportCanvas(DLCanvas& canvas, QString* reason = nullptr) const override
    {
        return canMakeBitmapForCanvas(canvas, reason);
    }

    // Draws and encodes: { file name : data }, nothing when it cannot.
    DLExportedResources resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                           const platform::ValueDictionary& parameters) const override;

protected:
    // The bitmap's file data, or empty with *error set.
    virtual QByteArray encodedBitmap(const platform::Bitmap& bitmap, QString* error) const;
};

class DLCanvasExporterPNG : public DLCanvasExporterBitmap {
    DL_OBJECT(DLCanvasExporterPNG, DLCanvasExporterBitmap)
    DL_EXPORTER_KIND(DLCanvasExporterPNG, 1)

public:
    QString extension() const override { return QStringLiteral(".png"); }

protected:
    QByteArray encodedBitmap(const platform::Bitmap& bitmap, QString* error) const override;
};

// GIF with dithered transparency.
class DLCanvasExporterGIF : public DLCanvasExporterBitmap {
    DL_OBJECT(DLCanvasExporterGIF, DLCanvasExporterBitmap)
    DL_EXPORTER_KIND(DLCanvasExporterGIF, 2)

public:
    QString extension() const override { return QStringLiteral(".gif"); }

protected:
    QByteArray encodedBitmap(const platform::Bitmap& bitmap, QString* error) const override;
};

class DLCanvasExporterTIFF : public DLCanvasExporterBitmap {
    DL_OBJECT(DLCanvasExporterTIFF, DLCanvasExporterBitmap)
    DL_EXPORTER_KIND(DLCanvasExporterTIFF, 3)

public:
    QString extension() const override { return QStringLiteral(".tiff"); }

protected:
    QByteArray encodedBitmap(const platform::Bitmap& bitmap, QString* error) const override;
};

// The canvas at its own size in points with the variables' current values:
// size, size type, renderer and parameters take no part.
class DLCanvasExporterPDF : public DLCanvasExporter {
    DL_OBJECT(DLCanvasExporterPDF, DLCanvasExporter)
    DL_EXPORTER_KIND(DLCanvasExporterPDF, 4)

public:
    using DLCanvasExporter::resourcesForCanvas;
    QString extension() const override { return QStringLiteral(".pdf"); }
    QString defaultSuffix() const override { return QString(); }
    DLExportedResources resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                           const platform::ValueDictionary& parameters) const override;
};

// The SVG code of the canvas under the exporter's file name, with the image
// files it refers to.
class DLCanvasExporterSVG : public DLCanvasExporter {
    DL_OBJECT(DLCanvasExporterSVG, DLCanvasExporter)
    DL_EXPORTER_KIND(DLCanvasExporterSVG, 5)

public:
    using DLCanvasExporter::resourcesForCanvas;
    QString extension() const override { return QStringLiteral(".svg"); }
    QString defaultSuffix() const override { return QString(); }
    // The names of the files the hook gives (the images included).
    QStringList urlsForCanvas(DLCanvas& canvas) const override;
    // Only while the document's target offers SVG code.
    bool canExportCanvas(DLCanvas& canvas, QString* reason = nullptr) const override;
    DLExportedResources resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                           const platform::ValueDictionary& parameters) const override;
    // Renames the generator's main file (canvas identifier + ".svg") to the
    // exporter's file name; the images keep theirs.
    DLExportedResources resourcesFromGeneratedFiles(const DLCanvas& canvas, const DLExportedResources& generated) const;
};

// Android vector drawables, named by a resource identifier made from the
// canvas name.
class DLCanvasExporterVectorDrawables : public DLCanvasExporter {
    DL_OBJECT(DLCanvasExporterVectorDrawables, DLCanvasExporter)
    DL_EXPORTER_KIND(DLCanvasExporterVectorDrawables, 6)

public:
    using DLCanvasExporter::resourcesForCanvas;
    QString extension() const override { return QStringLiteral(".xml"); }
    QString defaultSuffix() const override { return QString(); }
    // Spaces become "_", the result an identifier in lower case ("Play
    // Button" → "play_button"). A name with no letter or digit gives
    // "canvas": "" or "_" would name no valid resource.
    static QString drawablesIdentifierFromString(const QString& string);
    QString filenameForCanvasName(const QString& canvasName) const override;
    // The three parts the generated File node is named by: the identifier,
    // the suffix and the extension.
    QStringList fileNamePartsForCanvasName(const QString& canvasName) const;
    // Whether a run of the rule engine for target 512 makes the announced
    // file with some text in it.
    bool canExportCanvas(DLCanvas& canvas, QString* reason = nullptr) const override;
    DLExportedResources resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                           const platform::ValueDictionary& parameters) const override;

private:
    // The engine's files for the canvas; `keepForExport`: kept for the
    // export that follows canExportCanvas, which takes them while the canvas
    // converts to the same tree.
    DLExportedResources drawableResourcesForCanvas(DLCanvas& canvas, bool keepForExport) const;
};

// Registers every kind under its class name (decoding finds them by it).
void registerCanvasExporterClasses();
