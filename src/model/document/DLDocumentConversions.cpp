// The commands that turn selected shapes into Bézier graphics (their outline,
// their stroke or their text), combine shapes with a boolean operation,
// sharpen the selection onto the pixel grid, and move the selection onto a
// canvas of its own shown through a symbol. Each acts on the single selected
// canvas inside one change bracket, so it is one change notification and
// one undo step, named after the bracket closes.

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLUndoManager.h"
#include "foundation/BezierPathBoolean.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLSymbolProviderID.h"
#include "model/paths/DLPath.h"
#include "platform/BezierPath.h"
#include "platform/Services.h"

#include <optional>
#include <vector>

namespace {

using platform::BezierPath;
using platform::Rect;

enum class ConversionSource { Outline, Stroke, Text };

std::optional<BezierPath> conversionPathOf(const DLPathGraphic& shape, ConversionSource source)
{
    switch (source) {
    case ConversionSource::Outline: return shape.bezierPathForConversion();
    case ConversionSource::Stroke: return shape.strokeBezierPathForConversion();
    case ConversionSource::Text: return shape.textBezierPathForConversion();
    }
    return std::nullopt;
}

// The set's members in canvas order, so every run converts them alike.
std::vector<std::shared_ptr<DLGraphic>> inCanvasOrderForConversion(const DLCanvas& canvas,
                                                                    const DLObjectSet<DLGraphic>& set)
{
    std::vector<std::shared_ptr<DLGraphic>> ordered;
    for (const auto& graphic : canvas.allGraphics())
        if (set.contains(graphic))
            ordered.push_back(graphic);
    return ordered;
}

// Moves a new Bézier's anchor without moving it on the canvas. A Bézier
// keeping its anchor at the default corner would move it back there when the
// changes close, so it keeps it only where the anchor lands on that corner.
template <class Move>
void placeAnchorOfBezier(DLBezier& bezier, Move&& move)
{
    bezier.setIsKeepingAnchorAtDefaultPosition(false);
    move();
    bezier.setIsKeepingAnchorAtDefaultPosition(bezier.hasDefaultOrigin());
}

// Replaces every selected shape that gives a path by a Bézier of that path;
// answers how many were converted.
int convertSelectedShapes(DLDocument& document, ConversionSource source)
{
    const auto canvas = document.singleSelectedCanvas();
    if (!canvas)
        return 0;
    const auto nullItem = document.library()->nullItem();
    int converted = 0;
    DLChangeBracket bracket(document);
    for (const auto& graphic : inCanvasOrderForConversion(*canvas, document.selectedShapes())) {
        // Groups, frames and symbols give no outline to convert.
        const auto shape = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
        if (!shape)
            continue;
        const std::optional<BezierPath> path = conversionPathOf(*shape, source);
        if (!path)
            continue;
        const auto bezier = DLBezier::bezierWithBezierPath(*path, canvas);
        if (!bezier)
            continue;
        bezier->takeStyleFromGraphic(*shape);
        const QString name = shape->name();
        canvas->replaceShape(shape, {bezier});
        bezier->setName(name);
        if (source == ConversionSource::Text)
            document.windowSupport().setCanvasViewTool(0);
        placeAnchorOfBezier(*bezier, [&] { bezier->setAnchorWithoutMovingCanvasShapeTo(shape->anchor()); });
        if (source == ConversionSource::Stroke) {
            bezier->setFill(bezier->strokeColor());
            bezier->setStrokeColor(nullItem);
        } else if (source == ConversionSource::Text) {
            bezier->setFill(shape->fontColor());
            bezier->setStrokeColor(nullItem);
        }
        canvas->selectGraphic(bezier);
        ++converted;
    }
    return converted;
}

// The name of the one selected shape, or none when there are more or fewer.
std::optional<QString> nameOfOnlySelectedShape(const DLDocument& document)
{
    const DLObjectSet<DLGraphic> shapes = document.selectedShapes();
    if (shapes.count() != 1)
        return std::nullopt;
    return shapes.anyObject()->name();
}

QString conversionActionName(const DLDocument& document, const char* one, const char* several)
{
    const std::optional<QString> name = nameOfOnlySelectedShape(document);
    return name ? QString::fromUtf8(one).arg(*name) : QString::fromUtf8(several);
}

BezierPath combinedPath(const BezierPath& path, qint64 operation, const BezierPath& other)
{
    std::optional<BezierPath> result = foundation::bezierPathByApplyingOperation(path, int(operation), other);
    return result ? std::move(*result) : BezierPath();
}

// The bounds of a graphic's drawn outline in canvas space, grown by 1 so that
// a line or point of zero width or height still counts in a union; the
// zero rectangle for a graphic without an outline.
Rect grownOutlineBoundsInCanvas(const DLGraphic& graphic)
{
    Rect bounds;
    if (const auto* placed = dynamic_cast<const DLRectangularGraphic*>(&graphic))
        if (const std::optional<BezierPath> path = placed->drawingPathInShape())
            bounds = path->transformedBy(placed->canvasFromShapeTransform()).bounds();
    bounds.size.width += 1;
    bounds.size.height += 1;
    return bounds;
}

// The united outline bounds of the graphics (see grownOutlineBoundsInCanvas).
template <class Graphics>
Rect outlineUnionOfGraphics(const Graphics& graphics)
{
    Rect united;
    for (const auto& graphic : graphics)
        united = united.united(grownOutlineBoundsInCanvas(*graphic));
    united.size.width -= 1;
    united.size.height -= 1;
    return united;
}

} // namespace

// ---- conversions to Bézier -------------------------------------------------------------------

void DLDocument::convertSelectionToBezier()
{
    if (!singleSelectedCanvas())
        return;
    const QString action = conversionActionName(*this, "Convert %1 to Bezier", "Convert Shapes to Beziers");
    convertSelectedShapes(*this, ConversionSource::Outline);
    undoManager().setActionName(action);
}

void DLDocument::convertSelectionStrokeToBezier()
{
    if (!singleSelectedCanvas())
        return;
    const QString action =
        conversionActionName(*this, "Convert %1 Stroke to Bezier", "Convert Stroke of Shapes to Beziers");
    convertSelectedShapes(*this, ConversionSource::Stroke);
    undoManager().setActionName(action);
}

void DLDocument::convertSelectionTextToBezier()
{
    if (!singleSelectedCanvas())
        return;
    const QString action = conversionActionName(*this, "Convert %1 to Bezier", "Convert Texts of Shapes to Beziers");
    // Texts without glyphs change nothing, so the step keeps the name it had.
    if (convertSelectedShapes(*this, ConversionSource::Text) > 0)
        undoManager().setActionName(action);
}

// ---- boolean operations ----------------------------------------------------------------------

BezierPath DLDocument::binaryApplyBooleanOperation(qint64 operation, const std::vector<BezierPath>& paths)
{
    if (paths.empty())
        return BezierPath();
    if (paths.size() == 1)
        return paths.front();
    const auto middle = paths.begin() + std::ptrdiff_t(paths.size() / 2);
    const BezierPath first = binaryApplyBooleanOperation(operation, std::vector<BezierPath>(paths.begin(), middle));
    const BezierPath second = binaryApplyBooleanOperation(operation, std::vector<BezierPath>(middle, paths.end()));
    return combinedPath(first, operation, second);
}

void DLDocument::booleanOperation(qint64 operation)
{
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    const auto group = canvas->activeGroup() ? canvas->activeGroup() : canvas->rootGroup();
    if (!group)
        return;

    // The selected shapes of the active group that give an outline, back to
    // front; selected groups inside it take no part.
    std::vector<std::shared_ptr<DLPathGraphic>> candidates;
    std::vector<BezierPath> closedPaths;
    std::vector<BezierPath> openPaths;
    for (const auto& graphic : group->shapes()) {
        if (!graphic->isSelected())
            continue;
        const auto shape = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
        if (!shape)
            continue;
        const std::optional<BezierPath> outline = shape->bezierPathForConversion();
        if (!outline)
            continue;
        BezierPath closed;
        BezierPath open;
        DLPath::pathFromBezierPath(*outline)->closedContoursForBoolean(&closed, &open, shape->hasFill());
        candidates.push_back(shape);
        closedPaths.push_back(std::move(closed));
        openPaths.push_back(std::move(open));
    }
    if (candidates.empty())
        return;

    BezierPath result;
    if (operation == foundation::DLBooleanOperationDifference) {
        // Whatever the selection order, the backmost shape is the one cut.
        result = closedPaths.front();
        for (size_t i = 1; i < closedPaths.size(); ++i)
            result = combinedPath(result, operation, closedPaths[i]);
    } else {
        result = binaryApplyBooleanOperation(operation, closedPaths);
    }
    if (operation == foundation::DLBooleanOperationUnion)
        for (const BezierPath& open : openPaths)
            result.appendBezierPath(open);

    {
        DLChangeBracket bracket(*this);
        const auto bezier = DLBezier::bezierWithBezierPath(result, canvas);
        if (!bezier) {
            // Shapes that do not overlap have no intersection: nothing to make.
            platform::beep();
            return;
        }
        bezier->takeStyleFromGraphic(*candidates.front());
        group->addGraphic(bezier);
        placeAnchorOfBezier(*bezier, [&] { bezier->centerAnchor(); });
        if (!platform::currentModifierState().isOptionDown())
            canvas->deleteGraphics(DLObjectSet<DLGraphic>(candidates.begin(), candidates.end()));
        canvas->setSelection(DLObjectSet<DLGraphic>{bezier});
    }
    undoManager().setActionName(QStringLiteral("Boolean Operation"));
}

// ---- sharpen ---------------------------------------------------------------------------------

void DLDocument::sharpen()
{
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    DLChangeBracket bracket(*this);
    for (const auto& graphic : inCanvasOrderForConversion(*canvas, canvas->selection()))
        if (const auto placed = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic))
            placed->sharpen();
}

// ---- convert to symbol -----------------------------------------------------------------------

void DLDocument::convertSelectionToSymbol()
{
    const auto desk = selectedDesk();
    if (!desk || !desk->canUserAddOrRemoveCanvases())
        return;
    const auto source = singleSelectedCanvas();
    if (!source || source->selection().isEmpty())
        return;
    const std::vector<std::shared_ptr<DLGraphic>> graphics = inCanvasOrderForConversion(*source, source->selection());
    const Rect selectionBounds = outlineUnionOfGraphics(graphics);

    const auto canvas = DLCanvas::canvasWithDesk(desk);
    {
        DLChangeBracket bracket(*this);
        canvas->setOriginType(source->originType());
        canvas->setSize(selectionBounds.size);
        canvas->setPosition(desk->bestPositionForNewCanvasOfSize(canvas->size()));
        desk->addCanvas(canvas);
        desk->moveGraphics(graphics, source, canvas);

        // The content starts at the new canvas's origin.
        const DLCanvas::GraphicList moved = canvas->allGraphics();
        const Rect contentBounds = outlineUnionOfGraphics(moved);
        canvas->moveGraphics(DLObjectSet<DLGraphic>(moved.begin(), moved.end()),
                             {-contentBounds.origin.x, -contentBounds.origin.y});

        const auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(source);
        symbol->setSymbolProviderID(canvas->symbolProviderID());
        const platform::Size size = canvas->symbolSize();
        symbol->setWidth(size.width);
        symbol->setHeight(size.height);
        symbol->setAnchorX(selectionBounds.origin.x);
        symbol->setAnchorY(source->isFlipped() ? selectionBounds.origin.y - source->height()
                                               : selectionBounds.origin.y);
        symbol->setX(0);
        symbol->setY(0);
        // Frontmost of the root group, also when the selection sat in a nested group.
        source->rootGroup()->addGraphic(symbol);
        // The symbol stands in for what was selected, so it carries the selection on:
        // the designer can move or resize it straight away.
        source->setSelection(DLCanvas::GraphicSet{symbol});
        desk->setSelectedCanvases(DLDesk::CanvasSet{source});
        sendUsageEvent(QStringLiteral("convert_to_symbol"),
                       platform::ValueDictionary{{QStringLiteral("symbol"), platform::Value(canvas->name())}});
    }
    undoManager().setActionName(QStringLiteral("Convert to Symbol"));
}
