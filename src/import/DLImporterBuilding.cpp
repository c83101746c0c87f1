// The building operations every importer uses to put canvases and graphics
// into the document: the current canvas and its import group, canvas
// creation and resizing, names, graphics for outlines (with recognition of
// primitive shapes), rectangles for images and text, placement helpers and
// the finishing of a canvas. This is the importers' model boundary: sizes
// and coordinates are checked here, so nothing non-finite or oversized
// reaches the document.

#include "import/DLImporter.h"

#include "import/DLImportLimits.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/paths/DLPath.h"
#include "model/paths/GMEllipse.h"
#include "model/paths/GMPolybezier.h"
#include "model/paths/GMPolygon.h"
#include "model/paths/GMRectangle.h"
#include "model/paths/GMRoundrect.h"
#include "model/paths/GMStar.h"
#include "platform/Assert.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace {

double degreesOfRadians(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

// A size an importer asked for, made safe for the model: non-finite or
// negative sides become 0, sides above the bound are clamped to it.
platform::Size boundedCanvasSize(platform::Size size)
{
    const double limit = DLImportLimits::current().maximumCanvasSide;
    auto side = [limit](double value) {
        if (!std::isfinite(value) || value < 0)
            return 0.0;
        return std::min(value, limit);
    };
    return {side(size.width), side(size.height)};
}

bool isFiniteRect(const platform::Rect& rect)
{
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width)
           && std::isfinite(rect.size.height);
}

// One unbounded line of the text in the font, nothing else.
platform::TextLayout layoutOfText(const QString& text, const platform::Font& font)
{
    platform::TextAttributes attributes;
    attributes.font = font;
    return platform::TextLayout(platform::AttributedString(text, attributes), 0);
}

// The ascent of the layout's first line above its baseline.
double baselineOfFirstLine(const platform::TextLayout& layout)
{
    const auto& lines = layout.lineFragments();
    return lines.empty() ? 0 : lines.front().baseline - lines.front().rect.origin.y;
}

// A text's size in whole points, rounded up: a box exactly as wide as its
// text breaks the last word onto a second line as soon as its width is
// written with fewer decimals (generated code, and the program an image
// export runs, write two) and comes out a hair narrower.
platform::Size roundedUpSize(const platform::Size& used)
{
    return {std::ceil(used.width), std::ceil(used.height)};
}

std::shared_ptr<DLLibraryItem> nullItemOf(const DLImporter& importer)
{
    const auto& document = importer.document();
    if (!document || !document->library())
        return nullptr;
    return document->library()->nullItem();
}

// Sets a Bézier's frame edge (x or y) by moving its path, as its setters do.
// A setter moves a copy so that undo and anyone holding the path keep the
// old points. A Bézier the import is still building (in no group, selected
// nowhere, undo off, its path held by it alone) has none of those: the path
// moves where it is and is installed again, with the same arithmetic.
void moveBezierEdgeTo(DLBezier& bezier, bool horizontal, double value)
{
    const double current = horizontal ? bezier.x() : bezier.y();
    const platform::Point offset = horizontal ? platform::Point{value - current, 0} : platform::Point{0, value - current};
    const DLPathPtr& path = bezier.path();
    const DLUndoManager* undoManager = bezier.undoManager();
    const bool unseen = path && path.use_count() == 1 && !bezier.group()
                        && (!undoManager || !undoManager->isUndoRegistrationEnabled())
                        && !bezier.isTransitivelySelected();
    if (!unseen) {
        if (horizontal)
            bezier.setX(value);
        else
            bezier.setY(value);
        return;
    }
    const DLPathPtr moved = path;
    moved->moveByOffset(offset);
    moved->setContoursAlignment(std::nullopt); // as a moved copy: an old alignment table no longer fits
    bezier.setPath(moved);
}

} // namespace

// ---- canvas and group ------------------------------------------------------------------

void DLImporter::setCurrentCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    if (canvas == m_currentCanvas)
        return;
    finishImportingAdditions();
    if (m_namesBracketOpen && m_document) {
        m_namesBracketOpen = false;
        m_document->endMultipleNamesAddition();
    }
    m_currentCanvas = canvas;
    if (!canvas) {
        m_ownsCurrentCanvas = false;
        m_importingGroup.reset();
        return;
    }
    if (m_document) {
        m_document->beginMultipleNamesAdditionToNamespace(canvas.get());
        m_namesBracketOpen = true;
    }
    m_importedGraphics.clear();
    m_ownsCurrentCanvas = canvas != m_preferredCanvas;
    m_importingGroup = canvas->rootGroup();
    if (!m_ownsCurrentCanvas) {
        // Everything imported into the caller's canvas goes into one group,
        // the one top-level graphic of this import.
        const QString name = title().isEmpty() ? QStringLiteral("Group") : title() + QStringLiteral(" Group");
        auto group = createGroupWithName(name);
        addGraphicToCanvas(group);
        m_importingGroup = group;
    }
    m_importingAdditions = std::make_shared<DLGroupAdditions>(m_importingGroup);
}

void DLImporter::finishImportingAdditions()
{
    if (const auto additions = std::move(m_importingAdditions))
        additions->finish();
}

std::shared_ptr<DLCanvas> DLImporter::createCanvasWithTitle(const QString& title, platform::Size size)
{
    DL_PRECONDITION(m_document && m_document->selectedDesk());
    const auto desk = m_document->selectedDesk();
    auto canvas = DLCanvas::canvasWithDesk(desk);
    canvas->setOriginType(1);
    if (!title.isEmpty() && title != canvas->name())
        canvas->setName(availableName(QStringLiteral("%1 Canvas").arg(title), false, QStringLiteral("Canvas")));
    size = boundedCanvasSize(size);
    if (size.width >= 1 && size.height >= 1)
        resizeCanvas(canvas, size, false);
    // To the right of everything on the desk, its top level with the content's top.
    const platform::Rect deskBounds = desk->canvases().empty() ? platform::Rect() : desk->bounds();
    const double maxX = isFiniteRect(deskBounds) && !deskBounds.isNull() ? deskBounds.maxX() : 0;
    const double maxY = isFiniteRect(deskBounds) && !deskBounds.isNull() ? deskBounds.maxY() : canvas->height();
    canvas->setPosition({maxX + 7, maxY - canvas->height()});
    undoable([&] { desk->addCanvas(canvas); });
    if (m_delegate)
        m_delegate->importCreatedCanvas(canvas);
    return canvas;
}

void DLImporter::resizeCanvas(const std::shared_ptr<DLCanvas>& canvas, platform::Size size, bool onlyEnlarge)
{
    if (!canvas || (size.width == 0 && size.height == 0))
        return;
    size = boundedCanvasSize(size);
    const platform::Size base = onlyEnlarge ? canvas->size() : platform::Size{0, 0};
    const double width = std::max(base.width, std::ceil(size.width));
    const double height = std::max(base.height, std::ceil(size.height));
    undoable([&] {
        // The top edge stays where it was. One change of the bounds: a flipped
        // canvas moves all its content at each, a new position alone by nothing.
        const double growth = height - canvas->height();
        const platform::Point position = canvas->position();
        canvas->setBounds(platform::Rect(position.x, position.y - growth, width, canvas->height() + growth));
        // The step keeps the name a change of size gives it (an import inside
        // another step leaves it as it is).
        if (m_document && m_document->undoManager().isUndoRegistrationEnabled())
            m_document->undoManager().setActionName(QStringLiteral("Change Canvas Size"));
    });
}

std::shared_ptr<DLGroup> DLImporter::createGroupWithName(const QString& name)
{
    auto group = DLGroup::groupWithCanvas(m_currentCanvas);
    if (!name.isEmpty())
        group->setName(availableName(name, true, group->defaultName()));
    return group;
}

void DLImporter::addGraphicToCanvas(const std::shared_ptr<DLGraphic>& graphic)
{
    if (!graphic)
        return;
    if (!admitGraphic())
        return;
    std::shared_ptr<DLGroup> target = m_importingGroup;
    if (!target) {
        platform::softAssertionFailed(QStringLiteral("Importing group have to be always defined!"));
        if (!m_currentCanvas)
            return;
        target = m_currentCanvas->rootGroup();
    }
    if (m_currentCanvas && target == m_currentCanvas->rootGroup()) {
        undoable([&] { target->addGraphic(graphic); });
        m_importedGraphics.push_back(graphic);
    } else {
        target->addGraphic(graphic);
    }
}

void DLImporter::undoable(const std::function<void()>& block)
{
    if (!m_document) {
        block();
        return;
    }
    DLUndoManager& undoManager = m_document->undoManager();
    if (undoManager.isUndoRegistrationEnabled()) {
        block();
        return;
    }
    undoManager.enableUndoRegistration();
    platform::ScopeGuard disable([&] { undoManager.disableUndoRegistration(); });
    block();
}

QString DLImporter::availableName(const QString& name, bool inCurrentCanvas, const QString& fallback)
{
    DL_PRECONDITION(m_document);
    const QString proposal = name.isNull() ? fallback : name;
    const QString defaultName = fallback.isNull() ? name : fallback;
    return m_document->firstAvailableNameForProposedName(proposal, defaultName,
                                                         inCurrentCanvas ? m_currentCanvas.get() : nullptr);
}

platform::Rect DLImporter::boundingBoxForGraphics(const std::vector<std::shared_ptr<DLGraphic>>& graphics,
                                                  bool integral)
{
    platform::Rect box = platform::Rect::null();
    std::shared_ptr<DLCanvas> common;
    bool first = true;
    for (const auto& graphic : graphics) {
        if (!graphic)
            continue;
        const auto canvas = graphic->canvas();
        if (first) {
            common = canvas;
            first = false;
        } else if (canvas != common) {
            platform::preconditionFailed(QStringLiteral("All graphics must be in one common canvas."));
        }
        box = box.united(graphic->rectInCanvasSpace());
    }
    if (integral && !box.isNull()) {
        const double minX = std::round(box.minX());
        const double minY = std::round(box.minY());
        const double maxX = std::round(box.maxX());
        const double maxY = std::round(box.maxY());
        box = platform::Rect(minX, minY, maxX - minX, maxY - minY);
    }
    return box;
}

// ---- graphics ----------------------------------------------------------------------------

bool DLImporter::shouldSkipDetectionForSize(platform::Size size)
{
    if (!(size.width >= 1) || !(size.height >= 1))
        return true;
    const double longer = std::max(size.width, size.height);
    const double shorter = std::min(size.width, size.height);
    return longer / shorter > 10;
}

namespace {

template <class Shape>
std::shared_ptr<Shape> recognisedShape(const GMPolybezier& polybezier, GMShapeRecognizer recognizer)
{
    const auto shape = recognizer(polybezier);
    if (!shape)
        return nullptr;
    return std::dynamic_pointer_cast<Shape>(shape->roundedTo(0.05));
}

// A graphic of class T for a recognised shape: anchor at the centre, frame
// origin (0, 0), the rotation in degrees.
template <class T>
std::shared_ptr<T> graphicForShape(const std::shared_ptr<DLCanvas>& canvas, platform::Point centre,
                                   platform::Size size, double radians)
{
    auto graphic = DLGraphic::graphicWithCanvas<T>(canvas);
    graphic->setFrame(platform::Rect(0, 0, size.width, size.height));
    graphic->setAnchor(centre);
    graphic->setRotation(degreesOfRadians(radians));
    return graphic;
}

} // namespace

std::shared_ptr<DLGraphic> DLImporter::detectRectangleFromPolybezier(const GMPolybezier& polybezier)
{
    const auto shape = recognisedShape<GMRectangle>(polybezier, GMShapeRecognizersInImportOrder()[0]);
    if (!shape || shouldSkipDetectionForSize(shape->size()))
        return nullptr;
    return graphicForShape<DLRectangle>(m_currentCanvas, shape->center(), shape->size(), shape->rotation());
}

std::shared_ptr<DLGraphic> DLImporter::detectOvalFromPolybezier(const GMPolybezier& polybezier)
{
    const auto shape = recognisedShape<GMEllipse>(polybezier, GMShapeRecognizersInImportOrder()[1]);
    if (!shape)
        return nullptr;
    const platform::Size size{2 * shape->radius().width, 2 * shape->radius().height};
    if (shouldSkipDetectionForSize(size))
        return nullptr;
    return graphicForShape<DLOval>(m_currentCanvas, shape->center(), size, shape->rotation());
}

std::shared_ptr<DLGraphic> DLImporter::detectRoundedRectangleFromPolybezier(const GMPolybezier& polybezier)
{
    const auto shape = recognisedShape<GMRoundrect>(polybezier, GMShapeRecognizersInImportOrder()[2]);
    if (!shape || shouldSkipDetectionForSize(shape->size()))
        return nullptr;
    auto graphic = graphicForShape<DLRectangle>(m_currentCanvas, shape->center(), shape->size(), shape->rotation());
    graphic->setCornerRadius(shape->cornerRadius());
    return graphic;
}

std::shared_ptr<DLGraphic> DLImporter::detectPolygonFromPolybezier(const GMPolybezier& polybezier)
{
    const auto shape = recognisedShape<GMPolygon>(polybezier, GMShapeRecognizersInImportOrder()[3]);
    if (!shape)
        return nullptr;
    const platform::Size size{2 * shape->radius(), 2 * shape->radius()};
    if (shouldSkipDetectionForSize(size))
        return nullptr;
    auto graphic = graphicForShape<DLPolygon>(m_currentCanvas, shape->center(), size, shape->rotation());
    graphic->setNumberOfSides(qint64(shape->sides()));
    return graphic;
}

std::shared_ptr<DLGraphic> DLImporter::detectStarFromPolybezier(const GMPolybezier& polybezier)
{
    const auto shape = recognisedShape<GMStar>(polybezier, GMShapeRecognizersInImportOrder()[4]);
    if (!shape)
        return nullptr;
    const platform::Size size{2 * shape->outerRadius(), 2 * shape->outerRadius()};
    if (shouldSkipDetectionForSize(size) || !(shape->outerRadius() > 0))
        return nullptr;
    auto graphic = graphicForShape<DLStar>(m_currentCanvas, shape->center(), size, shape->rotation());
    graphic->setInnerRadiusPercentage(shape->innerRadius() / shape->outerRadius() * 100);
    graphic->setNumberOfSides(qint64(shape->vertices()));
    return graphic;
}

std::shared_ptr<DLGraphic> DLImporter::createGraphicFromPath(const platform::BezierPath& path)
{
    DL_PRECONDITION(m_currentCanvas);
    const platform::Rect bounds = path.bounds();
    // Nothing non-finite reaches the model.
    if (!isFiniteRect(bounds) || !std::isfinite(path.lineWidth()) || !std::isfinite(path.miterLimit()))
        return nullptr;
    const bool flipped = m_currentCanvas->isFlipped();
    std::shared_ptr<DLPathGraphic> graphic;
    if (const auto polybezier = GMPolybezier::polybezierFromNSBezierPath(path)) {
        std::shared_ptr<DLGraphic> shape = detectRectangleFromPolybezier(*polybezier);
        if (!shape)
            shape = detectOvalFromPolybezier(*polybezier);
        if (!shape)
            shape = detectRoundedRectangleFromPolybezier(*polybezier);
        if (!shape)
            shape = detectPolygonFromPolybezier(*polybezier);
        if (!shape)
            shape = detectStarFromPolybezier(*polybezier);
        graphic = std::dynamic_pointer_cast<DLPathGraphic>(shape);
    }
    if (graphic) {
        const double width = graphic->width();
        const double height = graphic->height();
        double anchorY = graphic->anchorY();
        double anchorX = graphic->anchorX();
        double frameX = graphic->x();
        double frameY = graphic->y();
        if (hasOriginAtTop())
            anchorY += height - bounds.size.height;
        if (graphic->rotation() == 0) {
            anchorX -= width / 2;
            anchorY -= height / 2;
        } else {
            frameX -= width / 2;
            frameY -= height / 2;
            if (hasOriginAtTop())
                anchorY += flipped ? height : -height;
            if (flipped) {
                frameY += height;
                anchorY -= height;
            }
        }
        graphic->setFrame(platform::Rect(frameX, frameY, width, height));
        graphic->setAnchor({anchorX, anchorY});
        graphic->setStrokeWidth(path.lineWidth());
    } else {
        platform::BezierPath moved = path;
        moved.transformUsingAffineTransform(platform::AffineTransform::translation(-bounds.origin.x, -bounds.origin.y));
        auto bezier = DLBezier::bezierWithBezierPath(moved, m_currentCanvas);
        if (!bezier)
            return nullptr;
        bezier->setAnchor(bounds.origin);
        // The path was moved to the origin, so its frame nearly always is
        // there already; each move would derive the frame again.
        if (bezier->x() != 0)
            moveBezierEdgeTo(*bezier, true, 0);
        if (bezier->y() != 0)
            moveBezierEdgeTo(*bezier, false, 0);
        // The winding rule, cap, join and miter limit came with the path.
        bezier->setStrokeWidth(path.lineWidth());
        graphic = bezier;
    }
    const auto none = nullItemOf(*this);
    graphic->setFill(none);
    graphic->setStrokeColor(none);
    const auto& dashes = path.lineDashPattern();
    if (!dashes.empty() && std::isfinite(dashes[0]) && std::isfinite(path.lineDashPhase())) {
        const double gap = dashes.size() > 1 && std::isfinite(dashes[1]) ? dashes[1] : dashes[0];
        graphic->setHasStrokePattern(true);
        graphic->setStrokePatternDash(dashes[0]);
        graphic->setStrokePatternGap(gap);
        graphic->setStrokePatternPhase(path.lineDashPhase());
    }
    return graphic;
}

std::shared_ptr<DLOval> DLImporter::createOvalInRect(const platform::Rect& rect)
{
    DL_PRECONDITION(m_currentCanvas && isFiniteRect(rect));
    auto oval = DLGraphic::graphicWithCanvas<DLOval>(m_currentCanvas);
    oval->setFrame(platform::Rect(0, 0, rect.size.width, rect.size.height));
    oval->setAnchor(rect.origin);
    return oval;
}

std::shared_ptr<DLRectangle> DLImporter::createRectangleWithBounds(const platform::Rect& bounds, double cornerRadius)
{
    DL_PRECONDITION(m_currentCanvas && isFiniteRect(bounds) && std::isfinite(cornerRadius));
    auto rectangle = DLGraphic::graphicWithCanvas<DLRectangle>(m_currentCanvas);
    rectangle->setCornerRadius(cornerRadius);
    rectangle->setFrame(platform::Rect(0, 0, bounds.size.width, bounds.size.height));
    rectangle->setAnchor(bounds.origin);
    const auto none = nullItemOf(*this);
    rectangle->setStrokeColor(none);
    rectangle->setFill(none);
    return rectangle;
}

std::shared_ptr<DLRectangle> DLImporter::createImageRectangleWithImage(const std::shared_ptr<DLImage>& image)
{
    platform::Size size;
    if (image)
        size = image->size();
    auto rectangle = createRectangleWithBounds(platform::Rect({0, 0}, size), 0);
    rectangle->setName(availableName(QStringLiteral("Picture"), true, QString()));
    rectangle->setFill(image ? std::shared_ptr<DLLibraryItem>(image) : nullItemOf(*this));
    rectangle->setFillPatternType(0);
    return rectangle;
}

std::shared_ptr<DLRectangle> DLImporter::createTextRectangleWithString(const QString& string,
                                                                       const platform::Font& font)
{
    // One layout serves the baseline and both widths (as firstBaselineOfText
    // and sizeOfText measure them); a line of plain text is measured as that
    // layout would measure it, without making one.
    double baseline = 0;
    platform::Size used;
    if (const std::optional<platform::PlainLineExtent> line = platform::plainLineExtentWithoutLayout(string, font)) {
        baseline = line->baseline;
        used = {line->width, line->height};
    } else {
        const platform::TextLayout layout = layoutOfText(string, font);
        baseline = baselineOfFirstLine(layout);
        used = layout.usedRect().size;
    }
    const platform::Size textSize = roundedUpSize(used);
    // The text is centred in its box: the room the box has over the text
    // goes half to each side, so the text starts where the file put it.
    const double slack = textSize.width - used.width;
    // In the text's own space (y up, the first baseline at zero) the box's
    // top lies the first line's ascent above the baseline, where the label
    // draws its first line; the box reaches down from there.
    auto rectangle = createRectangleWithBounds(platform::Rect(-slack / 2, baseline - textSize.height, textSize.width,
                                                              textSize.height),
                                               0);
    rectangle->setName(availableName(QStringLiteral("Label"), true, QString()));
    rectangle->setVerticalAlignment(1);
    rectangle->setHorizontalAlignment(2);
    rectangle->setText(string);
    rectangle->setFontSize(font.pointSize());
    return rectangle;
}

double DLImporter::firstBaselineOfText(const QString& text, const platform::Font& font)
{
    return baselineOfFirstLine(layoutOfText(text, font));
}

platform::Size DLImporter::sizeOfText(const QString& text, const platform::Font& font)
{
    return roundedUpSize(layoutOfText(text, font).usedRect().size);
}

void DLImporter::transformGraphic(const std::shared_ptr<DLGraphic>& graphic, const platform::AffineTransform& transform)
{
    auto shape = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic);
    if (!shape)
        return;
    const auto parts = transform.decompose();
    if (!std::isfinite(parts.translation.x) || !std::isfinite(parts.translation.y) || !std::isfinite(parts.rotation)
        || !std::isfinite(parts.scaleX) || !std::isfinite(parts.scaleY))
        return;
    // The anchor is a point of the graphic's own space, which the transform
    // turns and scales as it does the graphic: moved by the translation
    // alone, a turned or scaled graphic landed beside its place.
    const platform::Point anchor = transform.transformPoint({shape->anchorX(), shape->anchorY()});
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y))
        return;
    shape->setAnchor(anchor);
    shape->setRotation(shape->rotation() + degreesOfRadians(parts.rotation));
    shape->setScaleX(shape->scaleX() * parts.scaleX);
    shape->setScaleY(shape->scaleY() * parts.scaleY);
}

void DLImporter::flipGraphicIfNeeded(const std::shared_ptr<DLGraphic>& graphic)
{
    auto shape = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic);
    if (!shape)
        return;
    const double H = size().height;
    const double S = shape->height() * shape->scaleY();
    if (hasOriginAtTop())
        shape->setAnchorY(H - (shape->anchorY() + S));
    if (m_currentCanvas && m_currentCanvas->isFlipped()) {
        // A flipped canvas hangs a graphic from its top edge: its frame
        // moves down by its height in its own space, and the anchor up by
        // as much as the canvas sees it, through the graphic's own turn and
        // scale (straight up only for a graphic that is not turned), so
        // that it stays where it was; all of it then moves down by the
        // canvas's height.
        platform::AffineTransform own;
        own.rotate(shape->rotation());
        own.scale(shape->scaleX(), shape->scaleY());
        const platform::Point up = own.transformPoint({0, shape->height()});
        if (std::isfinite(up.x) && std::isfinite(up.y))
            shape->setAnchor({shape->anchorX() + up.x, shape->anchorY() + up.y - H});
        if (auto bezier = std::dynamic_pointer_cast<DLBezier>(shape))
            moveBezierEdgeTo(*bezier, false, bezier->y() - bezier->height());
        else
            shape->setY(shape->y() - shape->height());
    }
}

platform::AffineTransform DLImporter::gradientTransformForGraphic(const std::shared_ptr<DLGraphic>& graphic)
{
    auto shape = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic);
    if (!shape)
        return {};
    platform::AffineTransform transform = shape->shapeFromCanvasTransform();
    transform.translate(-shape->x(), -shape->y());
    transform.translate(-shape->width() / 2, -shape->height() / 2);
    if (hasOriginAtTop()) {
        const double H = size().height;
        if (m_currentCanvas && m_currentCanvas->isFlipped())
            transform.translate(0, -H);
        transform.scale(1, -1);
        transform.translate(0, -H);
    }
    return transform;
}

// ---- finishing ----------------------------------------------------------------------------

void DLImporter::finalizeCurrentCanvas()
{
    finishImportingAdditions();
    const auto canvas = m_currentCanvas;
    if (!canvas)
        return;
    const auto preferred = m_preferredCanvas;
    std::vector<std::shared_ptr<DLGraphic>> graphics = m_importedGraphics;

    // A single object imported into an existing canvas stands on its own,
    // without the import group around it.
    if (graphics.size() == 1 && m_importingGroup && graphics.front() == m_importingGroup
        && m_importingGroup->shapesAndGroups().size() == 1) {
        const auto group = m_importingGroup;
        const auto lone = group->shapesAndGroups().front();
        undoable([&] {
            DLObjectSet<DLGraphic> loneSet;
            loneSet.insert(lone);
            group->removeGraphics(loneSet);
            if (auto parent = group->group()) {
                DLObjectSet<DLGraphic> groupSet;
                groupSet.insert(group);
                parent->removeGraphics(groupSet);
            }
            canvas->rootGroup()->addGraphic(lone);
        });
        graphics = {lone};
    }
    setCurrentCanvas(nullptr);

    if (graphics.empty()) {
        if (canvas != preferred)
            if (auto desk = canvas->desk())
                undoable([&] { desk->deleteCanvas(canvas); });
        return;
    }
    const platform::Size natural = boundedCanvasSize(size());
    const double area = natural.width * natural.height;
    const platform::Rect box = boundingBoxForGraphics(graphics, true);
    const platform::Size target = canvas != preferred && area > 0 ? natural : boundedCanvasSize(box.size);
    resizeCanvas(canvas, target, canvas == preferred);

    platform::Rect placed = boundingBoxForGraphics(graphics, true);
    if (canvas == preferred || !(area > 0)) {
        platform::Point origin{0, 0};
        if (canvas == preferred) {
            auto place = [](double centre, double extent, double room) {
                double value = std::round(centre - extent / 2);
                value = std::max(value, 0.0);
                return std::min(value, room - extent);
            };
            origin = {place(m_preferredPosition.x, target.width, canvas->width()),
                      place(m_preferredPosition.y, target.height, canvas->height())};
            if (!std::isfinite(origin.x) || !std::isfinite(origin.y))
                origin = {0, 0};
        }
        const platform::Point offset{origin.x - placed.origin.x, origin.y - placed.origin.y};
        if (std::isfinite(offset.x) && std::isfinite(offset.y) && (offset.x != 0 || offset.y != 0)) {
            // Groups move their children and keep their anchor. One
            // dimension change of the common parent around all the moves
            // measures its bounds once, not after each graphic.
            std::optional<DLGroup::DimensionsChange> dimensions;
            if (const auto parent = graphics.front()->group())
                dimensions.emplace(parent);
            for (const auto& graphic : graphics) {
                if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic))
                    group->moveRelativeToAnchorByOffset(offset);
                else
                    graphic->moveByOffset(offset);
            }
        }
        placed.origin = origin;
    }
    if (m_delegate)
        m_delegate->importFinishedCanvas(canvas, graphics, placed);
}
