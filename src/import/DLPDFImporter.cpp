/*
 * Turns an opened PDF into canvases: setup opens the bytes, import runs the inherited page loop,
 * and importPageAtIndex scans, simplifies and converts one page. Conversion is a recursive
 * dispatch on the layer's type; leaf graphics are finished before addGraphicToCurrentGroup takes
 * them, while a group is added first and filled afterwards. The current page, group and layer
 * progress are shared through members that are reset when a page ends. Without an opened document
 * the size and the page count are zero, and importPageAtIndex must not be called.
 */
#include "import/DLPDFImporter.h"

#include "foundation/AffineTransformAdditions.h"
#include "foundation/CollectionAdditions.h"
#include "foundation/DLProgress.h"
#include "foundation/IndexAdditions.h"
#include "import/DLImportLimits.h"
#include "import/DLPDFDocument.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFPage.h"
#include "import/DLPDFPaint.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// How much wider the file sets the text than a label of its first font
// draws it: a PDF places each glyph itself, kerned only where the file says
// so, while a label kerns every pair by its font. 1 for a text without kerns
// of its own (the file then kerns as the font does).
double pdfImporterSpacingFactor(const platform::AttributedString& text, const platform::Font& font)
{
    // An empty text has no runs and therefore also answers 1.
    const auto& runs = text.runs();
    if (std::none_of(runs.begin(), runs.end(), [](const auto& run) { return run.attributes.kern.has_value(); }))
        return 1;
    // The expansion is the label's scale already.
    platform::AttributedString placed = text;
    placed.modifyAttributes(platform::Range{0, placed.length()},
                            [](platform::TextAttributes& attributes) { attributes.expansion = 0; });
    // The label's side is measured with nothing but the font, so the ratio below shows what the
    // runs' own attributes do to the width.
    platform::TextAttributes plain;
    plain.font = font;
    const double fileWidth = platform::TextLayout(placed, 0).usedRect().size.width;
    const double labelWidth =
        platform::TextLayout(platform::AttributedString(text.string(), plain), 0).usedRect().size.width;
    const double factor = fileWidth / labelWidth;
    // A label width of zero gives infinity or NaN, which is rejected here, as is any ratio not
    // strictly between 0.5 and 2. Widths of 110 and 100 give 1.1; widths of 300 and 100 give 3 and
    // so fall back to 1.
    return std::isfinite(factor) && factor > 0.5 && factor < 2 ? factor : 1;
}

bool pdfImporterHasLineBreak(const QString& text)
{
    // The Unicode line and paragraph separators count as breaks too, not only the two ASCII
    // characters.
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            return true;
    return false;
}

} // namespace

// ---- class side -----------------------------------------------------------------------------

bool DLPDFImporter::isAdobeIllustratorUTI(const QString& type)
{
    return DLFileTypeConformsTo(type, QStringLiteral("com.adobe.illustrator.ai-image"));
}

// Both kinds take the same way through the importer; the type matters again only for the failure
// message in openPDFData.
bool DLPDFImporter::supportsUTI(const QString& type)
{
    return DLFileTypeConformsTo(type, mainUTI()) || isAdobeIllustratorUTI(type);
}

DLImporterClass DLPDFImporter::importerClass()
{
    return DLImporterClass::of<DLPDFImporter>(DLImporterPlace::PDF, QStringLiteral("DLPDFImporter"),
                                              {QStringLiteral("DLMultipageImporter"), QStringLiteral("DLImporter")});
}

// ---- the importer base ----------------------------------------------------------------------

QString DLPDFImporter::typeDescription() const
{
    return DLImporter::typeDescription() + QStringLiteral(" Document");
}

void DLPDFImporter::setup()
{
    openPDFData(data());
}

// A failed opening leaves m_pdf null. The title, size and page count queries test for that and
// fall back to the base's title or to zero.
void DLPDFImporter::openPDFData(const QByteArray& bytes)
{
    m_pdf = DLPDFDocument::documentWithData(bytes);
    if (m_pdf)
        return;
    // An illustration file can be read only through the PDF form inside it, so its message names
    // that as the cause.
    if (isAdobeIllustratorUTI(UTI()))
        registerImportFailure(QStringLiteral(
            "Could not open the Adobe Illustrator file, because it was not exported with PDF compatibility."));
    else
        registerImportFailure(QStringLiteral("Could not open the file as PDF."));
}

QString DLPDFImporter::title() const
{
    if (m_pdf && !m_pdf->title().isEmpty())
        return m_pdf->title();
    return DLImporter::title();
}

platform::Size DLPDFImporter::size() const
{
    if (!m_pdf)
        return {0, 0};
    // While a page is imported and its canvas finished, the base places
    // graphics and sizes the canvas by this size: it is then that page's.
    if (m_pageInProgress)
        return sizeForPageAtIndex(*m_pageInProgress);
    return m_pdf->frame().size;
}

qsizetype DLPDFImporter::numberOfPages() const
{
    if (!m_pdf)
        return 0;
    // A negative limit counts as zero, so the answer cannot fall below zero. 300 pages under a
    // limit of 200 give 200.
    const qsizetype limit = std::max(0, DLImportLimits::current().maximumPageCount);
    return std::min(qsizetype(m_pdf->pages().size()), limit);
}

platform::Size DLPDFImporter::sizeForPageAtIndex(qsizetype index) const
{
    // The index is checked against all pages of the document, not against the limited count, so a
    // page past the limit still has a size. A null page entry gives zero.
    if (!m_pdf || index < 0 || index >= qsizetype(m_pdf->pages().size()) || !m_pdf->pages()[size_t(index)])
        return {0, 0};
    return m_pdf->pages()[size_t(index)]->frame().size;
}

bool DLPDFImporter::optimizeLayerTree(DLPDFGroupLayer& root)
{
    // The document's size, the same for every page.
    return root.optimizeForDocumentSize(m_pdf ? m_pdf->frame().size : platform::Size{0, 0});
}

// Answers false only for a cancel noticed after parsing or after optimizing. Once layers are being
// converted the answer is true, even if the loop stops early. The shares of the three phases,
// 0.15, 0.05 and 0.8, add up to 1.
bool DLPDFImporter::importPageAtIndex(qsizetype index)
{
    DL_PRECONDITION(m_pdf && index >= 0 && index < qsizetype(m_pdf->pages().size()));
    m_currentPage = m_pdf->pages()[size_t(index)];
    // Set before any graphic is made, because size() answers with this page's frame from here on.
    // The guard below leaves it alone: the base still needs the page's size after this method has
    // returned.
    m_pageInProgress = index;
    // Runs on every way out, the cancelled ones included, so that no group or progress of this
    // page is seen by the next.
    platform::ScopeGuard clearPage([this] {
        m_currentPage.reset();
        m_currentGroup.reset();
        m_layersProgress.reset();
    });

    auto parsing = startProgressPhase(QStringLiteral("Parsing"), 0.15);
    // The root may be null. It then counts as zero layers and the list below stays empty, so the
    // page adds no graphics.
    const std::shared_ptr<DLPDFGroupLayer> root = m_currentPage->scan();
    parsing->finish();
    if (isCancelled())
        return false;

    auto optimizing = startProgressPhase(QStringLiteral("Optimizing"), 0.05);
    const bool dissolved = root && optimizeLayerTree(*root);
    optimizing->finish();
    if (isCancelled())
        return false;

    auto importing = startProgressPhase(QStringLiteral("Importing"), 0.8);
    // A dissolved root is not converted itself, so its own step is taken off: a root with three
    // paths counts 4 and leaves 3.
    const qint64 count = countLayers(root) - (dissolved ? 1 : 0);
    m_layersProgress = splitProgressTo(QStringLiteral("Layers"), double(std::max<qint64>(count, 0)));
    std::vector<std::shared_ptr<DLPDFLayer>> layers;
    if (dissolved)
        layers = root->sublayers();
    else if (root)
        layers.push_back(root);
    for (const auto& layer : layers) {
        createGraphicFromLayer(layer);
        // Past the graphics bound the import has failed: the rest is not built.
        if (isCancelled() || fatalIssue())
            break;
    }
    // A layer that yields nothing, such as an empty text, returns without advancing the progress,
    // so the expected count may not have been reached by now.
    m_layersProgress->finish();
    importing->finish();
    return true;
}

bool DLPDFImporter::import()
{
    if (m_pdf) {
        const qsizetype all = qsizetype(m_pdf->pages().size());
        // The warning is given only when the limit really cuts pages off; a document exactly at
        // the limit gets none.
        if (all > numberOfPages())
            registerIssue(DLImportIssue(
                DLImportIssue::warningLevel, QStringLiteral("Page Limit"), title(), QString(),
                QStringLiteral("The document has %1 pages; only the first %2 were imported.").arg(all).arg(numberOfPages())));
    }
    const bool result = DLMultipageImporter::import();
    // The base has finished the last canvas by now, so size() may go back to the frame of the
    // whole document.
    m_pageInProgress.reset();
    if (!m_pdf)
        return result;
    // Collected only after the page loop, because the conversion itself still reports to the
    // pages, as applyImageFill and attributeFromText do.
    for (const DLPDFIssue& issue : m_pdf->collectIssues()) {
        QString place;
        // An issue that names no pages keeps an empty place.
        const qsizetype pages = issue.pages().count();
        if (pages == 1)
            place = QStringLiteral("page ") + foundation::indexDescription(issue.pages());
        else if (pages > 1)
            place = QStringLiteral("pages ") + foundation::indexDescription(issue.pages());
        registerIssue(DLImportIssue(DLImportIssue::warningLevel, issue.type(), issue.label(), place, issue.message()));
    }
    return result;
}

// ---- conversion of layers -------------------------------------------------------------------

std::shared_ptr<DLGraphic> DLPDFImporter::createGraphicFromLayer(const std::shared_ptr<DLPDFLayer>& layer)
{
    // A null layer, or one of none of the four types below, gives no graphic.
    if (!layer)
        return nullptr;
    if (const auto* group = dynamic_cast<const DLPDFGroupLayer*>(layer.get()))
        return createGroupFromLayer(*group);
    if (const auto* bezier = dynamic_cast<const DLPDFBezierLayer*>(layer.get()))
        return createPathGraphicFromLayer(*bezier);
    if (const auto* image = dynamic_cast<const DLPDFImageLayer*>(layer.get()))
        return createImageRectFromLayer(*image);
    if (const auto* text = dynamic_cast<const DLPDFTextLayer*>(layer.get()))
        return createTextRectFromLayer(*text);
    return nullptr;
}

std::shared_ptr<DLRectangularGraphic> DLPDFImporter::createRectangularGraphicFromLayer(
    const std::shared_ptr<DLPDFLayer>& layer)
{
    return foundation::assertCast<DLRectangularGraphic>(createGraphicFromLayer(layer));
}

std::shared_ptr<DLGraphic> DLPDFImporter::createGroupFromLayer(const DLPDFGroupLayer& layer)
{
    // Named as the Group command names one, not left blank in the layer
    // list and the code's identifiers.
    auto group = createGroupWithName(QStringLiteral("Group"));
    group->setBlendMode(layer.blendMode());
    group->setAlpha(layer.opacity());
    group->setShadow(libraryShadowForNSShadow(layer.shadow()));
    // Added while the enclosing group is still the current one, so that it lands in its parent.
    // After the switch below it would be added to itself.
    addGraphicToCurrentGroup(group);

    const std::shared_ptr<DLGroup> previous = m_currentGroup;
    m_currentGroup = group;
    // The matching didChangeDimensions is in the guard, so the adding of children, mask and clip
    // all falls between the two calls.
    group->willChangeDimensions();
    // Children land in this group; the enclosing group is current again
    // afterwards, also when a conversion fails.
    // (The group is held by value: the return below moves the local out
    // before this guard runs.)
    platform::ScopeGuard restore([this, group, previous] {
        group->didChangeDimensions();
        m_currentGroup = previous;
    });

    // The results can be ignored: each converter has already added its graphic to this group.
    for (const auto& sublayer : layer.sublayers())
        createGraphicFromLayer(sublayer);
    if (layer.mask()) {
        // Drawn after the content in destination-in, the mask keeps the
        // content only where the mask painted.
        if (auto mask = createGroupFromLayer(*layer.mask()))
            std::static_pointer_cast<DLGroup>(mask)->setBlendMode(22);
    }
    if (layer.clip()) {
        // The clip is converted like any other layer and so passes through
        // addGraphicToCurrentGroup, with this group as the current one, before it is made the
        // clip.
        auto clip = createRectangularGraphicFromLayer(layer.clip());
        group->setClip(clip);
        // The group is asked for its clip, so the name goes to whatever it holds after the call,
        // and nothing is named when it holds none.
        if (group->clip())
            group->clip()->setName(availableName(QStringLiteral("Clip"), true, QString()));
    }
    return group;
}

DLPDFImporter::PatternPlacement DLPDFImporter::patternPlacementForPaint(const std::optional<DLPDFPaint>& fill)
{
    // The defaults are the neutral answer of each early return: dividing a path by 1 and turning
    // it by 0 leave it as it is.
    PatternPlacement placement;
    if (!fill || !fill->patternImageLayer())
        return placement;
    const platform::AffineTransform& transform = fill->patternImageLayer()->imageTransform();
    const platform::Size scale = foundation::scale(transform);
    // From radians to degrees: pi / 2 becomes 90.
    const double rotation = transform.rotation() / std::numbers::pi * 180;
    // The path is divided by the scale: a degenerate pattern transform would
    // put infinite or undefined numbers into the graphic.
    if (!std::isfinite(scale.width) || !std::isfinite(scale.height) || !std::isfinite(rotation) || scale.width == 0
        || scale.height == 0)
        return placement;
    placement.scaleX = scale.width;
    placement.scaleY = scale.height;
    placement.rotation = rotation;
    // Covers both 180 and -180. Scales of 2 and 3 with a half turn become -2 and -3 with no
    // rotation, which is the same mapping, since a half turn negates both axes.
    if (std::fabs(placement.rotation) == 180) {
        placement.rotation = 0;
        placement.scaleX = -placement.scaleX;
        placement.scaleY = -placement.scaleY;
    }
    return placement;
}

std::shared_ptr<DLGraphic> DLPDFImporter::createPathGraphicFromLayer(const DLPDFBezierLayer& layer)
{
    platform::BezierPath path = layer.bezierPath();
    // The path is transformed by the inverse of this placement, and the graphic then receives the
    // placement itself. The outline thus keeps its size and angle while the fill takes on the
    // pattern's: at a pattern scale of 2, a path 100 wide is stored 50 wide and shown at scale 2,
    // again 100 wide.
    const PatternPlacement placement = patternPlacementForPaint(layer.fill());
    platform::AffineTransform transform = canvasTransformForLayerTransform(std::nullopt);
    // With unequal scales, scaling and turning do not commute, so the order of these two calls
    // matters.
    transform.scale(1 / placement.scaleX, 1 / placement.scaleY);
    transform.rotate(-placement.rotation);
    path.transformUsingAffineTransform(transform);
    // Anything but a path graphic could not take the fill, stroke and shadow set below, so the
    // layer then yields nothing.
    auto graphic = std::dynamic_pointer_cast<DLPathGraphic>(createGraphicFromPath(path));
    if (!graphic)
        return nullptr;

    graphic->setBlendMode(layer.blendMode());
    graphic->setAlpha(layer.opacity());
    // The placement is combined with the rotation and scales the graphic already has, not written
    // over them.
    graphic->setRotation(graphic->rotation() + placement.rotation);
    graphic->setScaleX(graphic->scaleX() * placement.scaleX);
    graphic->setScaleY(graphic->scaleY() * placement.scaleY);

    if (const auto& fill = layer.fill()) {
        if (fill->isSolidColor())
            graphic->setFill(libraryColorForNSColor(DLImportColor(fill->solidColor()->color()), IntentFill));
        else if (fill->isGradient())
            applyGradientFill(*fill, graphic);
        else if (fill->isPattern())
            applyImageFill(*fill, graphic);
    }
    // The stroke colour is set in either case: an absent stroke, or one that is not a solid
    // colour, passes no colour instead of leaving what the new graphic came with.
    const auto& stroke = layer.stroke();
    if (stroke && stroke->isSolidColor())
        graphic->setStrokeColor(libraryColorForNSColor(DLImportColor(stroke->solidColor()->color()), IntentStroke));
    else
        graphic->setStrokeColor(libraryColorForNSColor(std::nullopt, IntentStroke));

    const auto shadow = libraryShadowForNSShadow(layer.shadow());
    // A library item can exist and still stand for nothing, so both a null pointer and a null item
    // count as absent.
    const auto isItem = [](const std::shared_ptr<DLLibraryItem>& item) { return item && !item->isNull(); };
    // Tested only now that fill and stroke are set. On a path with both, the fill casts the
    // shadow; the stroke casts it only when there is no fill, and with neither the shadow is
    // dropped.
    if (isItem(graphic->fill()))
        graphic->setFillOuterShadow(shadow);
    else if (isItem(graphic->strokeColor()))
        graphic->setStrokeShadow(shadow);

    // Flipped placement takes the page's height from size(), which answers for this page while
    // m_pageInProgress is set.
    flipGraphicIfNeeded(graphic);
    addGraphicToCurrentGroup(graphic);
    return graphic;
}

void DLPDFImporter::applyGradientFill(const DLPDFPaint& paint, const std::shared_ptr<DLPathGraphic>& graphic)
{
    graphic->setFill(libraryGradientForNSGradient(paint.gradient()));
    const DLPDFGradientEndpoint& start = paint.gradientStart();
    const DLPDFGradientEndpoint& end = paint.gradientEnd();
    // One endpoint with a radius makes the whole gradient radial, and the other then gets radius
    // 0. A plain start and an end radius of 50 give radii 0 and 50.
    const bool radial = end.isRadial() || start.isRadial();
    graphic->setFillGradientType(radial ? 1 : 2);
    if (radial) {
        graphic->setFillGradientStartRadius(start.isRadial() ? start.radius() : 0);
        graphic->setFillGradientEndRadius(end.isRadial() ? end.radius() : 0);
    }
    // Taken from the graphic, so its path, rotation and scales must be set before this call. Both
    // endpoints go through the same transform and keep their relation to each other.
    const platform::AffineTransform transform = gradientTransformForGraphic(graphic);
    graphic->setFillGradientStartCenter(transform.transformPoint(start.point()));
    graphic->setFillGradientEndCenter(transform.transformPoint(end.point()));
}

void DLPDFImporter::applyImageFill(const DLPDFPaint& paint, const std::shared_ptr<DLPathGraphic>& graphic)
{
    const auto& image = paint.patternImageLayer();
    // A pattern that is not a single image cannot become an image fill. The page notes it, and the
    // graphic keeps the fill it had.
    if (!image) {
        // The conversion methods are public and can run outside a page import, when there is no
        // page to report to.
        if (m_currentPage)
            m_currentPage->reportLimitedSupport(QStringLiteral("Tiling Patterns"));
        return;
    }
    graphic->setFillPatternType(1);
    // A new image fill places its image at the shape's top edge and so
    // resets the offset: the pattern's step is set after it.
    graphic->setFill(libraryImageForNSImage(image->image(), 3, image->JPEGData().value_or(QByteArray())));
    graphic->setFillPatternOffsetX(paint.patternStep().x);
    graphic->setFillPatternOffsetY(paint.patternStep().y);
}

std::shared_ptr<DLGraphic> DLPDFImporter::createImageRectFromLayer(const DLPDFImageLayer& layer)
{
    auto item = libraryImageForNSImage(layer.image(), 3, layer.JPEGData().value_or(QByteArray()));
    auto rectangle = createImageRectangleWithImage(std::dynamic_pointer_cast<DLImage>(item));
    rectangle->setBlendMode(layer.blendMode());
    rectangle->setAlpha(layer.opacity());
    rectangle->setFillOuterShadow(libraryShadowForNSShadow(layer.shadow()));
    // The layer's matrix places the rectangle in the page's space, where y points up, so the flip
    // has to come after it.
    transformGraphic(rectangle, canvasTransformForLayerTransform(layer.imageTransform()));
    flipGraphicIfNeeded(rectangle);
    addGraphicToCurrentGroup(rectangle);
    return rectangle;
}

std::shared_ptr<DLGraphic> DLPDFImporter::createTextRectFromLayer(const DLPDFTextLayer& layer)
{
    if (!layer.text() || layer.text()->isEmpty())
        return nullptr;
    const platform::AttributedString& text = *layer.text();
    // A label has one font, one colour, one shadow and one expansion, so each is reduced to the
    // text's first value. Each attribute that varies makes its own report.
    const auto font = attributeFromText<platform::Font>([](const platform::TextAttributes& a) { return a.font; }, text);
    const auto color = attributeFromText<platform::Color>(
        [](const platform::TextAttributes& a) { return a.foregroundColor; }, text);
    const auto shadow = attributeFromText<platform::Shadow>([](const platform::TextAttributes& a) { return a.shadow; },
                                                            text);
    // The expansion is a plain number that is never absent; it is wrapped only to fit the reader's
    // signature.
    const auto expansion = attributeFromText<double>(
        [](const platform::TextAttributes& a) { return std::optional<double>(a.expansion); }, text);

    // The same font serves the label and the measuring of the spacing factor below, so the factor
    // corrects the width the label really has.
    const platform::Font usedFont = font ? *font : platform::Font::defaultFont();
    auto rectangle = createTextRectangleWithString(text.string(), usedFont);
    rectangle->setFont(fontForNSFont(usedFont));
    rectangle->setBlendMode(layer.blendMode());
    rectangle->setAlpha(layer.opacity());
    rectangle->setFontColor(libraryColorForNSColor(
        color ? std::optional<DLImportColor>(DLImportColor(*color)) : std::nullopt, IntentTextForeground));
    rectangle->setTextOuterShadow(libraryShadowForNSShadow(shadow));

    // Needs the shadow set just above. Padding comes before the text's matrix is applied, so that
    // the margins are scaled and turned together with the label.
    padLabelForShadow(rectangle);
    transformGraphic(rectangle, canvasTransformForLayerTransform(layer.textTransform()));
    // The text's expansion is logarithmic: its width factor is e to that
    // power; and the label is as wide as the file sets the text.
    const double widthFactor = std::exp(expansion.value_or(0)) * pdfImporterSpacingFactor(text, usedFont);
    // An expansion of 0.1 gives about 1.105, and with a spacing factor of 1.1 the label is
    // stretched by about 1.216. A factor that overflows to infinity or underflows to zero leaves
    // the scale alone.
    if (std::isfinite(widthFactor) && widthFactor > 0)
        rectangle->setScaleX(rectangle->scaleX() * widthFactor);

    flipGraphicIfNeeded(rectangle);
    addGraphicToCurrentGroup(rectangle);
    return rectangle;
}

template <class T>
std::optional<T> DLPDFImporter::attributeFromText(
    const std::function<std::optional<T>(const platform::TextAttributes&)>& read, const platform::AttributedString& text)
{
    // Holds the distinct values in the order they first appear. Runs of red, none and red leave
    // two entries, so the answer is red and the text is reported.
    std::vector<std::optional<T>> values;
    for (const auto& run : text.runs()) {
        // A run without characters shows nothing, so its attributes must neither be chosen nor
        // count as a difference.
        if (run.range.length <= 0)
            continue;
        std::optional<T> value = read(run.attributes);
        if (std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(std::move(value));
    }
    if (values.size() > 1 && m_currentPage)
        m_currentPage->reportUnsupportedFeature(QStringLiteral("Rich Text"));
    // The front value may itself be absent, when the first run with characters lacks the
    // attribute.
    return values.empty() ? std::nullopt : values.front();
}

// The template's body is in this source file, so the types other sources may use have to be
// instantiated here. A further type needs a line of its own.
template std::optional<platform::Font> DLPDFImporter::attributeFromText<platform::Font>(
    const std::function<std::optional<platform::Font>(const platform::TextAttributes&)>&,
    const platform::AttributedString&);
template std::optional<platform::Color> DLPDFImporter::attributeFromText<platform::Color>(
    const std::function<std::optional<platform::Color>(const platform::TextAttributes&)>&,
    const platform::AttributedString&);
template std::optional<platform::Shadow> DLPDFImporter::attributeFromText<platform::Shadow>(
    const std::function<std::optional<platform::Shadow>(const platform::TextAttributes&)>&,
    const platform::AttributedString&);
template std::optional<double> DLPDFImporter::attributeFromText<double>(
    const std::function<std::optional<double>(const platform::TextAttributes&)>&, const platform::AttributedString&);

void DLPDFImporter::padLabelForShadow(const std::shared_ptr<DLPathGraphic>& graphic)
{
    if (!graphic)
        return;
    auto shadow = std::dynamic_pointer_cast<DLShadow>(graphic->textOuterShadow());
    // Centring a text of several lines would shift the shorter ones, so only a single line is
    // padded.
    if (!shadow || shadow->isNull() || pdfImporterHasLineBreak(graphic->text()))
        return;
    auto color = std::dynamic_pointer_cast<DLColor>(shadow->color());
    // A shadow whose colour is not a DLColor counts as opaque and is padded.
    const double colorAlpha = color ? color->nsColor().alphaComponent() : 1;
    // Opacity and the colour's alpha multiply, so either one at zero makes the shadow invisible,
    // and it needs no room.
    if (shadow->opacity() * colorAlpha == 0)
        return;
    // The blur spreads around the offset shadow, and the margin is the same on both sides, so the
    // offset's sign is dropped. An offset of -3 with a blur of 5 gives 8: a label at x 20 and 100
    // wide moves to 12 and becomes 116 wide, its centre still at 70.
    const double dx = std::fabs(shadow->xOffset()) + shadow->blurRadius();
    const double dy = std::fabs(shadow->yOffset()) + shadow->blurRadius();
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    graphic->setHorizontalAlignment(2);
    graphic->setX(graphic->x() - dx);
    graphic->setY(graphic->y() - dy);
    graphic->setWidth(graphic->width() + 2 * dx);
    graphic->setHeight(graphic->height() + 2 * dy);
}

qint64 DLPDFImporter::countLayers(const std::shared_ptr<DLPDFLayer>& layer)
{
    if (!layer)
        return 0;
    const auto* group = dynamic_cast<const DLPDFGroupLayer*>(layer.get());
    if (!group)
        return 1;
    // A group with two paths and a clip path counts 1 + 2 + 1 = 4. A missing clip adds zero.
    qint64 count = 1;
    for (const auto& sublayer : group->sublayers())
        count += countLayers(sublayer);
    return count + countLayers(group->clip());
}

void DLPDFImporter::addGraphicToCurrentGroup(const std::shared_ptr<DLGraphic>& graphic)
{
    // Advanced before the null test, so a step counts even when there is no graphic to add.
    // Outside a page import there is no progress to advance.
    if (m_layersProgress)
        m_layersProgress->advanceWorkBy(1);
    if (!graphic)
        return;
    // At the top level the base does the adding and this method returns, so the admission check
    // below is made for group members only.
    if (!m_currentGroup) {
        addGraphicToCanvas(graphic);
        return;
    }
    // Graphics inside groups count against the import's bound as well.
    if (!admitGraphic())
        return;
    // A graphic refused above is not attached, though its converter still returns it to the
    // caller.
    m_currentGroup->addGraphic(graphic);
}

platform::AffineTransform DLPDFImporter::canvasTransformForLayerTransform(
    const std::optional<platform::AffineTransform>& transform)
{
    // Layer coordinates are taken over unchanged, and an absent transform means identity. The turn
    // from y up is left to flipGraphicIfNeeded.
    return transform ? *transform : platform::AffineTransform();
}
