#pragma once
// Colour swatch files brought into the document's library as library
// colours, without canvases or graphics. DLColorImporter is the family the
// library sidebar accepts drops of; DLAdobeColorImporter reads colour swatch
// files (.aco, versions 1 and 2), DLAdobeSwatchExchangeImporter swatch
// exchange files (.ase). Both read big-endian fields through DLData, so a
// file that ends inside a field fails its import and imports nothing.
// DLAppleColorListImporter reads colour lists (.clr), archived colour lists
// in the non-keyed typed stream form (DLTypedStream).

#include "import/DLData.h"
#include "import/DLImporter.h"

#include <QHash>

#include <vector>

class DLColorImporter : public DLImporter {
public:
    using DLImporter::DLImporter;
    bool wantsCanvas() const override { return false; }

    // The swatch importers (every registered subclass): what the library's
    // colour section asks whether a drop holds a swatch file, and hands the
    // drop to.
    static DLImporterFamily family() { return DLImporterFamily(QStringLiteral("DLColorImporter")); }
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

protected:
    // The library colour of the swatch (intent "any other use"), renamed to
    // the first free form of `name` when it has one, with undo registered so
    // that undoing the import gives an existing colour its name back.
    void addSwatchToLibrary(const DLImportColor& color, const QString& name);
};

class DLAdobeColorImporter : public DLColorImporter {
public:
    using DLColorImporter::DLColorImporter;

    static QString mainUTI() { return QStringLiteral("dyn.ah62d4rv4ge80c25t"); }
    static bool supportsUTI(const QString& type) { return type == mainUTI(); }
    static DLImporterClass importerClass();

    QString typeDescription() const override { return QStringLiteral("Adobe Colors"); }
    // A file cut short or with counts past its end (an .ase file too).
    QString damagedFileMessage() const override { return QStringLiteral("The file appears to be damaged."); }
    void setup() override;
    bool import() override;

    // The colour of an entry in colour space `space` (0 RGB, 1 HSB, 2 CMYK
    // with inverted inks, 8 grey, 9 CMYK); none for every other space.
    static std::optional<DLImportColor> nsColorInSpace(int space, std::uint16_t w, std::uint16_t x, std::uint16_t y,
                                                       std::uint16_t z);

    // The colours read, in file order, each as often as it occurs.
    const std::vector<DLImportColor>& nsColors() const { return m_nsColors; }
    // The last name given to a colour equal to `color`; empty for none.
    QString nameOfColor(const DLImportColor& color) const;

protected:
    // Appends the colour and records its name (empty text for none). Past
    // DLImportLimits::maximumSwatchColors the import fails instead, with an
    // issue naming the bound, and the answer is false.
    bool recordColor(const DLImportColor& color, const QString& name);
    // Forgets any name recorded for colours equal to this one.
    void forgetNameOfColor(const DLImportColor& color);

private:
    // The entries of every version part; reads past the end throw DLDataError.
    void readColorEntries();

    std::vector<DLImportColor> m_nsColors;
    QHash<QByteArray, QString> m_nsColorsToNames;
};

class DLAdobeSwatchExchangeImporter : public DLAdobeColorImporter {
public:
    using DLAdobeColorImporter::DLAdobeColorImporter;

    static QString mainUTI() { return QStringLiteral("dyn.ah62d4rv4ge80c65f"); }
    static bool supportsUTI(const QString& type) { return type == mainUTI(); }
    static DLImporterClass importerClass();

    QString typeDescription() const override { return QStringLiteral("Adobe Swatch Exchange"); }
    void setup() override;

    // A 16-bit count of UTF-16 code units, then the units; a final zero unit
    // ends the text. None for a count of 0.
    static std::optional<QString> readRecordNameFromData(DLData& data);

private:
    // The colour and group blocks; reads past the end throw DLDataError.
    void readBlocks();
};

class DLAppleColorListImporter : public DLColorImporter {
public:
    using DLColorImporter::DLColorImporter;

    static QString mainUTI() { return QStringLiteral("dyn.ah62d4rv4ge80g5dw"); }
    static bool supportsUTI(const QString& type) { return type == mainUTI(); }
    static DLImporterClass importerClass();

    QString typeDescription() const override { return QStringLiteral("Apple Color List"); }
    // Reads the list; data that is not an archived colour list of RGB, grey
    // and CMYK colours fails the import with "Wrong file format.".
    void setup() override;
    bool import() override;

    struct Entry {
        QString key;
        DLImportColor color;
    };
    // The list's keys with their colours, in the list's order.
    const std::vector<Entry>& colorList() const { return m_colorList; }

    // The entries of an archived colour list; none when the bytes are not
    // one (or hold a colour model other than RGB, grey and CMYK). Throws
    // DLDataError past an import limit.
    static std::optional<std::vector<Entry>> readColorList(const QByteArray& bytes);

private:
    std::vector<Entry> m_colorList;
};
