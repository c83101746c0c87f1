#pragma once
// The importer framework. DLImporter is the abstract base of every importer:
// a class that turns a file, a block of data or a pasteboard item of a known
// uniform type into canvases, graphics and library items of a document.
//
// Class side (static): the registry of importer classes in their fixed
// order, the factories that make importer objects from data, files and
// pasteboards, and the entry points that run importers as one batch on the
// main thread 1/60 s later (through the executor service), bracketed by
// importWillStartSequence / importDidEndSequence to the delegate.
//
// Instance side: the life cycle of one import (run → setup → import inside
// one undo group and one change bracket → finish → one outcome message), the
// issues and progress phases, and the building operations importers use to
// put canvases and graphics into the document. A subclass overrides
// mainUTI / supportsUTI (static), setup, title, typeDescription, wantsCanvas,
// size, hasOriginAtTop and import.
//
// Everything here runs on the main thread.

#include "import/DLImportColor.h"
#include "import/DLImportIssue.h"

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Geometry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class DLCanvas;
class DLColor;
class DLDocument;
class DLFont;
class DLLibraryItem;
class DLGraphic;
class DLGroup;
class DLGroupAdditions;
class DLImage;
class DLOval;
class DLProgress;
class DLRectangle;
class GMPolybezier;
class DLImporter;
namespace platform {
class Font;
class Gradient;
class Image;
class Pasteboard;
class Shadow;
} // namespace platform

using DLImporterPtr = std::shared_ptr<DLImporter>;

// What an import tells its caller. Every message is required.
class DLImporterDelegate {
public:
    virtual ~DLImporterDelegate() = default;
    virtual void importWillStartSequence(qsizetype count) = 0;
    virtual void importWillBeginWithType(const QString& type, const QString& title) = 0;
    virtual void importCreatedCanvas(const std::shared_ptr<DLCanvas>& canvas) = 0;
    virtual void importFinishedCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                      const std::vector<std::shared_ptr<DLGraphic>>& graphics,
                                      const platform::Rect& boundingBox) = 0;
    virtual bool importShouldCancel() = 0;
    virtual void importDidUpdateProgressTo(double fraction, const QString& title) = 0;
    virtual void importResultedInImage(const std::shared_ptr<DLImage>& image, bool created) = 0;
    virtual void importFinishedWithIssues(const std::vector<DLImportIssue>& issues) = 0;
    virtual void importFailedWithIssue(const DLImportIssue& issue) = 0;
    virtual void importDidCancel() = 0;
    virtual void importDidEndSequence() = 0;
};

// The places of the registry, in the order importer classes are tried.
enum class DLImporterPlace {
    PSD,                 // DLPSDImporter
    PDF,                 // DLPDFImporter
    SVG,                 // DLSVGImporter
    EPS,                 // DLEPSImporter
    AdobeColor,          // DLAdobeColorImporter
    AdobeSwatchExchange, // DLAdobeSwatchExchangeImporter
    AppleColorList,      // DLAppleColorListImporter
    Image,               // DLImageImporter
};
constexpr int DLImporterPlaceCount = 8;

// One importer class as the registry knows it: its name and the names of its
// superclasses (nearest first), which decide the families it belongs to; its
// main type and the test of the types it accepts; and its factory.
struct DLImporterClass {
    using Factory =
        std::function<DLImporterPtr(const QByteArray& data, const QString& type, const std::shared_ptr<DLDocument>&)>;

    DLImporterPlace place = DLImporterPlace::Image;
    QString className;
    QStringList superclassNames; // e.g. {"DLMultipageImporter", "DLImporter"}
    QString mainUTI;
    // Empty: the type conforms to the main type (none when the main type is empty).
    std::function<bool(const QString& type)> supportsUTI;
    Factory factory;

    bool isSubclassOf(const QString& familyName) const;
    bool accepts(const QString& type) const;

    // The record of a subclass T: its static mainUTI() and supportsUTI(), and
    // a factory calling T(data, type, document).
    template <class T>
    static DLImporterClass of(DLImporterPlace place, const QString& className, const QStringList& superclassNames)
    {
        DLImporterClass record;
        record.place = place;
        record.className = className;
        record.superclassNames = superclassNames;
        record.mainUTI = T::mainUTI();
        record.supportsUTI = [](const QString& type) { return T::supportsUTI(type); };
        record.factory = [](const QByteArray& data, const QString& type, const std::shared_ptr<DLDocument>& document) {
            return std::make_shared<T>(data, type, document);
        };
        return record;
    }
};

// The class-side operations of one family: the registered classes that are
// the family's root class or derive from it. DLImporter's own statics act on
// the family "DLImporter" (every class); the library sidebar uses the
// families "DLColorImporter" and "DLImageImporter".
class DLImporterFamily {
public:
    explicit DLImporterFamily(const QString& rootClassName) : m_root(rootClassName) {}
    const QString& rootClassName() const { return m_root; }

    std::vector<DLImporterClass> importerSubclasses() const;
    std::optional<DLImporterClass> importerSubclassForUTI(const QString& type) const;
    bool isUTISupported(const QString& type) const;
    QStringList supportedBaseUTIs() const;
    QString firstSupportedUTIFrom(const QStringList& types, bool allowFileURL) const;
    bool isPasteboardSupported(const platform::Pasteboard& pasteboard) const;

    DLImporterPtr importerForData(const QByteArray& data, const QString& type,
                                  const std::shared_ptr<DLDocument>& document) const;
    // A refused file (not regular, too large, unreadable) gives none and, when
    // asked, the fatal issue that names why.
    DLImporterPtr importerForURL(const QUrl& url, const std::shared_ptr<DLDocument>& document,
                                 std::optional<DLImportIssue>* refusal = nullptr) const;
    std::vector<DLImporterPtr> importersFromPasteboard(const platform::Pasteboard& pasteboard,
                                                       const std::shared_ptr<DLDocument>& document) const;

    bool importData(const QByteArray& data, const QString& type, const std::shared_ptr<DLDocument>& document,
                    const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                    DLImporterDelegate* delegate) const;
    bool importURL(const QUrl& url, const std::shared_ptr<DLDocument>& document,
                   const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                   DLImporterDelegate* delegate) const;
    bool importURLs(const std::vector<QUrl>& urls, const std::shared_ptr<DLDocument>& document,
                    const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                    DLImporterDelegate* delegate) const;
    bool importPaths(const QStringList& paths, const std::shared_ptr<DLDocument>& document,
                     const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                     DLImporterDelegate* delegate) const;
    bool importPasteboard(const platform::Pasteboard& pasteboard, const std::shared_ptr<DLDocument>& document,
                          const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                          DLImporterDelegate* delegate) const;

private:
    QString m_root;
};

class DLImporter : public DLImporterDelegate, public std::enable_shared_from_this<DLImporter> {
public:
    // ---- registry ---------------------------------------------------------------------
    // Puts a class in its place of the registry, replacing what was there
    // (tests put fakes in the places of classes not built yet). Returns the
    // previous occupant.
    static std::optional<DLImporterClass> registerImporterClass(const DLImporterClass& record);
    // Empties a place; returns the previous occupant.
    static std::optional<DLImporterClass> unregisterImporterClass(DLImporterPlace place);

    static DLImporterFamily family() { return DLImporterFamily(QStringLiteral("DLImporter")); }
    static std::vector<DLImporterClass> importerSubclasses() { return family().importerSubclasses(); }
    static std::optional<DLImporterClass> importerSubclassForUTI(const QString& type)
    {
        return family().importerSubclassForUTI(type);
    }
    static bool isUTISupported(const QString& type) { return family().isUTISupported(type); }
    static QString fileURLUTI();
    static bool isFileURLUTI(const QString& type);
    static bool containsFileURLUTI(const QStringList& types);
    static QStringList supportedBaseUTIs() { return family().supportedBaseUTIs(); }
    static QString firstSupportedUTIFrom(const QStringList& types, bool allowFileURL)
    {
        return family().firstSupportedUTIFrom(types, allowFileURL);
    }
    static bool isPasteboardSupported(const platform::Pasteboard& pasteboard)
    {
        return family().isPasteboardSupported(pasteboard);
    }
    // The preferred file-name extension of the type in upper case, or "".
    static QString descriptionOfUTI(const QString& type);
    // The fatal "Unsupported File Type" issue; an empty URL for data.
    static DLImportIssue issueOfUnsupportedFile(const QUrl& url, const QString& type);

    // ---- factories and entry points (the whole registry) --------------------------------
    static DLImporterPtr importerForData(const QByteArray& data, const QString& type,
                                         const std::shared_ptr<DLDocument>& document)
    {
        return family().importerForData(data, type, document);
    }
    static DLImporterPtr importerForURL(const QUrl& url, const std::shared_ptr<DLDocument>& document)
    {
        return family().importerForURL(url, document);
    }
    static std::vector<DLImporterPtr> importersFromPasteboard(const platform::Pasteboard& pasteboard,
                                                              const std::shared_ptr<DLDocument>& document)
    {
        return family().importersFromPasteboard(pasteboard, document);
    }
    static bool importData(const QByteArray& data, const QString& type, const std::shared_ptr<DLDocument>& document,
                           const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                           DLImporterDelegate* delegate)
    {
        return family().importData(data, type, document, preferredCanvas, preferredPosition, delegate);
    }
    static bool importURL(const QUrl& url, const std::shared_ptr<DLDocument>& document,
                          const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                          DLImporterDelegate* delegate)
    {
        return family().importURL(url, document, preferredCanvas, preferredPosition, delegate);
    }
    static bool importURLs(const std::vector<QUrl>& urls, const std::shared_ptr<DLDocument>& document,
                           const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                           DLImporterDelegate* delegate)
    {
        return family().importURLs(urls, document, preferredCanvas, preferredPosition, delegate);
    }
    static bool importPaths(const QStringList& paths, const std::shared_ptr<DLDocument>& document,
                            const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                            DLImporterDelegate* delegate)
    {
        return family().importPaths(paths, document, preferredCanvas, preferredPosition, delegate);
    }
    static bool importPasteboard(const platform::Pasteboard& pasteboard, const std::shared_ptr<DLDocument>& document,
                                 const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                                 DLImporterDelegate* delegate)
    {
        return family().importPasteboard(pasteboard, document, preferredCanvas, preferredPosition, delegate);
    }
    // The batch: answers whether it was scheduled (an empty list is not).
    static bool runImporters(const std::vector<DLImporterPtr>& importers,
                             const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                             DLImporterDelegate* delegate);

    // Reads a file for an import: only a regular file (no FIFO, device or
    // directory) of at most DLImportLimits::maximumFileBytes, checked before
    // anything is read, and not empty. None with the reason in *failure
    // otherwise.
    static std::optional<QByteArray> readFileForImport(const QString& path, QString* failure);

    // ---- overridable class side ------------------------------------------------------
    static QString mainUTI() { return QString(); }
    static bool supportsUTI(const QString&) { return false; }

    // ---- life cycle ------------------------------------------------------------------
    DLImporter(const QByteArray& data, const QString& type, const std::shared_ptr<DLDocument>& document);
    ~DLImporter() override;
    DLImporter(const DLImporter&) = delete;
    DLImporter& operator=(const DLImporter&) = delete;

    virtual void setup() {}
    virtual QString title() const;
    virtual QString typeDescription() const;
    virtual bool wantsCanvas() const { return true; }
    virtual platform::Size size() const { return {}; }
    virtual bool hasOriginAtTop() const { return false; }
    // The failure said when setup() meets a file cut short or with a length
    // past its end (a DLDataError): the file's fault, not one of the
    // program's own to report. Empty (the default): such an error is an
    // unexpected one like any other.
    virtual QString damagedFileMessage() const { return {}; }
    // Answers whether the import succeeded. The base is abstract: calling it
    // is a broken precondition.
    virtual bool import();

    bool run();
    // Runs the block; an escaping exception registers the import failure
    // "Unexpected error happened.", logs two lines and gives false.
    bool guardedBlock(const std::function<bool()>& block);
    bool performSetup();
    bool performImport();
    // Sticky: once the delegate answered yes, stays cancelled.
    bool isCancelled();

    const QByteArray& data() const { return m_data; }
    const QString& UTI() const { return m_UTI; }
    const std::shared_ptr<DLDocument>& document() const { return m_document; }
    DLImporterDelegate* delegate() const { return m_delegate; }
    void setDelegate(DLImporterDelegate* delegate) { m_delegate = delegate; }
    const std::shared_ptr<DLCanvas>& preferredCanvas() const { return m_preferredCanvas; }
    void setPreferredCanvas(const std::shared_ptr<DLCanvas>& canvas) { m_preferredCanvas = canvas; }
    platform::Point preferredPosition() const { return m_preferredPosition; }
    void setPreferredPosition(platform::Point position) { m_preferredPosition = position; }
    bool shouldColorMatch() const { return m_shouldColorMatch; }
    void setShouldColorMatch(bool value) { m_shouldColorMatch = value; }
    void setTitle(const QString& title) { m_title = title; }
    // Set on an importer another import runs within its own undo step: that
    // import fails whenever this one does and takes back what both did.
    void setRunsWithinImport(bool within) { m_runsWithinImport = within; }
    const std::shared_ptr<DLCanvas>& currentCanvas() const { return m_currentCanvas; }
    bool ownsCurrentCanvas() const { return m_ownsCurrentCanvas; }

    // ---- issues and progress -----------------------------------------------------------
    void registerIssue(const std::optional<DLImportIssue>& issue);
    void registerImportFailure(const QString& message);
    std::vector<DLImportIssue> issues() const { return m_internalIssues; }
    const std::optional<DLImportIssue>& fatalIssue() const { return m_fatalIssue; }
    const std::shared_ptr<DLProgress>& mainProgress() const { return m_mainProgress; }
    void setMainProgress(const std::shared_ptr<DLProgress>& progress);
    std::shared_ptr<DLProgress> currentProgress();
    void setCurrentProgress(const std::shared_ptr<DLProgress>& progress) { m_currentProgress = progress; }
    std::shared_ptr<DLProgress> startProgressPhase(const QString& title, double fraction);
    std::shared_ptr<DLProgress> splitProgressTo(const QString& title, double count);

    // ---- building the imported canvas ---------------------------------------------------
    void setCurrentCanvas(const std::shared_ptr<DLCanvas>& canvas);
    std::shared_ptr<DLCanvas> createCanvasWithTitle(const QString& title, platform::Size size);
    void resizeCanvas(const std::shared_ptr<DLCanvas>& canvas, platform::Size size, bool onlyEnlarge);
    std::shared_ptr<DLGroup> createGroupWithName(const QString& name);
    void addGraphicToCanvas(const std::shared_ptr<DLGraphic>& graphic);
    void undoable(const std::function<void()>& block);
    QString availableName(const QString& name, bool inCurrentCanvas, const QString& fallback);
    static platform::Rect boundingBoxForGraphics(const std::vector<std::shared_ptr<DLGraphic>>& graphics,
                                                 bool integral);
    const std::shared_ptr<DLGroup>& importingGroup() const { return m_importingGroup; }
    const std::vector<std::shared_ptr<DLGraphic>>& importedGraphics() const { return m_importedGraphics; }

    std::shared_ptr<DLGraphic> createGraphicFromPath(const platform::BezierPath& path);
    std::shared_ptr<DLGraphic> detectRectangleFromPolybezier(const GMPolybezier& polybezier);
    std::shared_ptr<DLGraphic> detectOvalFromPolybezier(const GMPolybezier& polybezier);
    std::shared_ptr<DLGraphic> detectRoundedRectangleFromPolybezier(const GMPolybezier& polybezier);
    std::shared_ptr<DLGraphic> detectPolygonFromPolybezier(const GMPolybezier& polybezier);
    std::shared_ptr<DLGraphic> detectStarFromPolybezier(const GMPolybezier& polybezier);
    static bool shouldSkipDetectionForSize(platform::Size size);
    std::shared_ptr<DLOval> createOvalInRect(const platform::Rect& rect);
    std::shared_ptr<DLRectangle> createRectangleWithBounds(const platform::Rect& bounds, double cornerRadius);
    std::shared_ptr<DLRectangle> createImageRectangleWithImage(const std::shared_ptr<DLImage>& image);
    std::shared_ptr<DLRectangle> createTextRectangleWithString(const QString& string, const platform::Font& font);
    static double firstBaselineOfText(const QString& text, const platform::Font& font);
    // The box a label of the text needs: its used size rounded up to whole points.
    static platform::Size sizeOfText(const QString& text, const platform::Font& font);
    void transformGraphic(const std::shared_ptr<DLGraphic>& graphic, const platform::AffineTransform& transform);
    void flipGraphicIfNeeded(const std::shared_ptr<DLGraphic>& graphic);
    platform::AffineTransform gradientTransformForGraphic(const std::shared_ptr<DLGraphic>& graphic);
    void finalizeCurrentCanvas();

    // ---- library items from imported values ----------------------------------------------
    // The purpose a colour is converted for: it names a new colour item and
    // selects the cache (the same colour as fill and as stroke is two items).
    enum ColorIntent : int {
        IntentOther = 0,
        IntentFill = 1,
        IntentStroke = 2,
        IntentTextForeground = 3,
        IntentShadow = 4,
        IntentGradientStop = 5,
    };
    // The library's equivalent of the item, or the item added under a free
    // name, with undo registration on; stored back into `item`. A missing
    // item, or an answer of another class, is a broken precondition.
    void addItemToLibrary(std::shared_ptr<DLLibraryItem>& item);
    // A library colour, or the null item for none (the library's system
    // black for text). Converted to sRGB first, matched when
    // shouldColorMatch is set, else assigned; one item per converted colour
    // and intent for the importer's life.
    std::shared_ptr<DLLibraryItem> libraryColorForNSColor(const std::optional<DLImportColor>& color, int intent);
    // Through colour management into sRGB; none for a pattern (it has no
    // components) or a CMYK colour when the CMYK profile cannot be read.
    static std::optional<platform::Color> matchColorToSRGB(const DLImportColor& color);
    // Grey and RGB keep their numbers as sRGB; every other model is matched.
    static std::optional<platform::Color> assignColorToSRGB(const std::optional<DLImportColor>& color);
    static QString colorNameForIntent(int intent);
    std::shared_ptr<DLColor> systemBlackColor() const;
    // Stops become library colours of the gradient-stop intent.
    std::shared_ptr<DLLibraryItem> libraryGradientForNSGradient(const std::optional<platform::Gradient>& gradient);
    // The colour becomes an opaque shadow colour; its alpha the opacity.
    std::shared_ptr<DLLibraryItem> libraryShadowForNSShadow(const std::optional<platform::Shadow>& shadow);
    std::shared_ptr<DLImage> libraryImageWithName(const QString& name);
    // A library image at scale 1: from the encoded data of the given type
    // (2 GIF, 3 JPEG, 4 PNG) when there is data, else rendered from the image
    // as PNG. The null item for no image or undecodable data.
    std::shared_ptr<DLLibraryItem> libraryImageForNSImage(const std::shared_ptr<platform::Image>& image,
                                                          qint64 type = 0, const QByteArray& data = {});
    // The font model's font of that PostScript name; the default font for
    // none or a font the model does not know. Never added to the library.
    std::shared_ptr<DLFont> fontForNSFont(const std::optional<platform::Font>& font);
    std::shared_ptr<DLFont> findFontForNSFont(const platform::Font& font);

    // ---- DLImporterDelegate: an importer may run another import (a converted
    // form of its data) with itself as the delegate ------------------------------------
    void importWillStartSequence(qsizetype) override {}
    void importWillBeginWithType(const QString& type, const QString& title) override;
    void importCreatedCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    void importFinishedCanvas(const std::shared_ptr<DLCanvas>& canvas,
                              const std::vector<std::shared_ptr<DLGraphic>>& graphics,
                              const platform::Rect& boundingBox) override;
    bool importShouldCancel() override { return isCancelled(); }
    void importDidUpdateProgressTo(double, const QString&) override {}
    void importResultedInImage(const std::shared_ptr<DLImage>& image, bool created) override;
    void importFinishedWithIssues(const std::vector<DLImportIssue>& issues) override;
    void importFailedWithIssue(const DLImportIssue& issue) override;
    void importDidCancel() override {}
    void importDidEndSequence() override {}

protected:
    // Counts a graphic against DLImportLimits::maximumGraphicCount; past the
    // bound the import fails with an issue naming it (once) and the graphic
    // is not added.
    bool admitGraphic();

private:
    bool m_isCancelled = false;
    bool m_ownsCurrentCanvas = false;
    bool m_shouldColorMatch = false;
    bool m_runsWithinImport = false;
    QString m_title;
    std::vector<std::shared_ptr<DLGraphic>> m_importedGraphics;
    std::shared_ptr<DLGroup> m_importingGroup;
    // The importing group takes the graphics of the current canvas as one
    // batch, so that each one costs the same however many came before it.
    std::shared_ptr<DLGroupAdditions> m_importingAdditions;
    void finishImportingAdditions();
    std::vector<DLImportIssue> m_internalIssues;
    std::unordered_set<DLImportIssue, DLImportIssueHash> m_issueIndex;
    std::shared_ptr<DLProgress> m_mainProgress;
    std::shared_ptr<DLProgress> m_currentProgress;
    QByteArray m_data;
    QString m_UTI;
    std::shared_ptr<DLDocument> m_document;
    std::shared_ptr<DLCanvas> m_preferredCanvas;
    DLImporterDelegate* m_delegate = nullptr;
    std::shared_ptr<DLCanvas> m_currentCanvas;
    std::optional<DLImportIssue> m_fatalIssue;
    platform::Point m_preferredPosition;
    bool m_namesBracketOpen = false;
    qint64 m_graphicCount = 0;
    bool m_graphicLimitReported = false;
    // Conversion caches of imported values (colours per intent, gradients,
    // shadows, fonts), made on first use.
    struct LibraryCaches;
    std::shared_ptr<LibraryCaches> m_libraryCaches;
    LibraryCaches& libraryCaches();
};
