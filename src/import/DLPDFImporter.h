#pragma once
// PDF files, and illustration files saved with a PDF form inside, imported
// one canvas per page. Each page's content is scanned into a tree of PDF
// layers, the tree is simplified by the layer optimiser, and every layer
// becomes a graphic: groups (with clip and mask), path graphics (fills,
// strokes, gradients, image patterns, shadows), image rectangles and text
// rectangles. The problems the pages met are handed to the importer base as
// warnings after the last page.
//
// Layers are in the page's user space (y up), as the interpreter builds
// them; a page's /Rotate is recorded by the page but not applied.

#include "import/DLMultipageImporter.h"

#include "platform/AffineTransform.h"
#include "platform/TextLayout.h"

#include <functional>
#include <memory>
#include <optional>

class DLPDFBezierLayer;
class DLPDFDocument;
class DLPDFGroupLayer;
class DLPDFImageLayer;
class DLPDFLayer;
class DLPDFPage;
class DLPDFPaint;
class DLPDFTextLayer;
class DLPathGraphic;
class DLRectangularGraphic;

class DLPDFImporter : public DLMultipageImporter {
public:
    using DLMultipageImporter::DLMultipageImporter;

    static QString mainUTI() { return QStringLiteral("com.adobe.pdf"); }
    static bool isAdobeIllustratorUTI(const QString& type);
    static bool supportsUTI(const QString& type);
    static DLImporterClass importerClass();

    // ---- the importer base ----
    QString typeDescription() const override;
    // Opens the data; what does not open fails the import (with the
    // illustration-file message for that type).
    void setup() override;
    // The information dictionary's title when it has one, else the file's name.
    QString title() const override;
    // The union of all page frames; zero without a document. From the start
    // of a page's import until the next page, the frame of that page (the
    // canvas the base finishes takes its size, and flipped placement its
    // height, from here).
    platform::Size size() const override;
    // The document's pages, at most DLImportLimits::maximumPageCount of them.
    qsizetype numberOfPages() const override;
    platform::Size sizeForPageAtIndex(qsizetype index) const override;
    bool importPageAtIndex(qsizetype index) override;
    // The page loop, then the pages' problems as warnings.
    bool import() override;

    const std::shared_ptr<DLPDFDocument>& PDF() const { return m_pdf; }
    const std::shared_ptr<DLPDFPage>& currentPage() const { return m_currentPage; }
    const std::shared_ptr<DLGroup>& currentGroup() const { return m_currentGroup; }

    // ---- conversion of layers (each answers the graphic it added, or none) ----
    std::shared_ptr<DLGraphic> createGraphicFromLayer(const std::shared_ptr<DLPDFLayer>& layer);
    // The same, and the graphic must be rectangular (a broken precondition otherwise).
    std::shared_ptr<DLRectangularGraphic> createRectangularGraphicFromLayer(const std::shared_ptr<DLPDFLayer>& layer);
    std::shared_ptr<DLGraphic> createGroupFromLayer(const DLPDFGroupLayer& layer);
    std::shared_ptr<DLGraphic> createPathGraphicFromLayer(const DLPDFBezierLayer& layer);
    std::shared_ptr<DLGraphic> createImageRectFromLayer(const DLPDFImageLayer& layer);
    std::shared_ptr<DLGraphic> createTextRectFromLayer(const DLPDFTextLayer& layer);

    void applyGradientFill(const DLPDFPaint& paint, const std::shared_ptr<DLPathGraphic>& graphic);
    void applyImageFill(const DLPDFPaint& paint, const std::shared_ptr<DLPathGraphic>& graphic);
    // Widens a one-line label by its text shadow's reach on every side and
    // centres it, so that the shadow is not cut.
    void padLabelForShadow(const std::shared_ptr<DLPathGraphic>& graphic);

    // The first value of one attribute over the whole text (none when the
    // first run has none). Several distinct values, an absent one counting
    // as a value, report "Rich Text" on the current page.
    template <class T>
    std::optional<T> attributeFromText(const std::function<std::optional<T>(const platform::TextAttributes&)>& read,
                                       const platform::AttributedString& text);

    // The layers the conversion visits: a group counts itself, its children
    // and its clip; masks are not counted.
    static qint64 countLayers(const std::shared_ptr<DLPDFLayer>& layer);
    // Counts the graphic on the layer progress and puts it in the group being
    // converted, or on the canvas at the top level.
    void addGraphicToCurrentGroup(const std::shared_ptr<DLGraphic>& graphic);
    static platform::AffineTransform canvasTransformForLayerTransform(
        const std::optional<platform::AffineTransform>& transform);

    // An image pattern's scale and rotation (degrees), which the path graphic
    // takes over so that the pattern keeps its size and angle: (1, 1) and 0
    // without a pattern image, and for a transform whose scale is zero or
    // not finite. A half turn becomes both scales mirrored.
    struct PatternPlacement {
        double scaleX = 1;
        double scaleY = 1;
        double rotation = 0;
    };
    static PatternPlacement patternPlacementForPaint(const std::optional<DLPDFPaint>& fill);

protected:
    // Opens the bytes as the document to import (the set-up of PDF data);
    // what does not open fails the import.
    void openPDFData(const QByteArray& bytes);
    // Simplifies a page's tree; answers whether the root dissolved into its
    // children (which are then converted without the root's group).
    virtual bool optimizeLayerTree(DLPDFGroupLayer& root);

private:
    std::shared_ptr<DLPDFDocument> m_pdf;
    std::shared_ptr<DLPDFPage> m_currentPage;
    std::shared_ptr<DLGroup> m_currentGroup;
    std::shared_ptr<DLProgress> m_layersProgress;
    std::optional<qsizetype> m_pageInProgress;
};
