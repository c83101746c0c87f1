// The canvas view's creation drags: a new graphic drawn with a shape tool,
// a new canvas drawn on the empty desk.
//
// Each follows the mouse in its own tracking loop until the release, reading
// the pointer and the held keys afresh on every pass (a change of the
// modifier keys alone reshapes at once). A drag is one undo step: it runs in
// one explicit undo group, so the graphic's or canvas's setters coalesce.

#include "canvas/DLCanvasView.h"

#include "canvas/DLCanvasViewTransformers.h"

#include "artwork/DLIcons.h"
#include "foundation/DLGeometry.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGraphicContext.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLFont.h"
#include "model/library/DLNullItem.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "platform/ui/EventTracker.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

bool creationShiftHeld()
{
    return platform::currentModifierState().isShiftDown();
}

// A graphic of the class a shape tool draws; null for any other tool.
std::shared_ptr<DLGraphic> newGraphicForTool(qint64 tool, const std::shared_ptr<DLCanvas>& canvas)
{
    switch (tool) {
    case DLCanvasView::ToolRectangle:
    case DLCanvasView::ToolText:
        return DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    case DLCanvasView::ToolRoundedRectangle:
        return DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    case DLCanvasView::ToolOval:
        return DLGraphic::graphicWithCanvas<DLOval>(canvas);
    case DLCanvasView::ToolPen:
        return DLGraphic::graphicWithCanvas<DLBezier>(canvas);
    case DLCanvasView::ToolPolygon:
        return DLGraphic::graphicWithCanvas<DLPolygon>(canvas);
    case DLCanvasView::ToolStar:
        return DLGraphic::graphicWithCanvas<DLStar>(canvas);
    case DLCanvasView::ToolFrame:
        return DLGraphic::graphicWithCanvas<DLFrame>(canvas);
    case DLCanvasView::ToolSymbol:
        return DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
    default:
        return nullptr;
    }
}

// The transforms a rectangular graphic is shaped in, recorded once so that
// every pass places it in the same space.
platform::ValueDictionary creationContextOf(const DLGraphic& graphic)
{
    platform::ValueDictionary context;
    if (const auto* rectangular = dynamic_cast<const DLRectangularGraphic*>(&graphic))
        for (const auto& [name, transform] : rectangular->transformations())
            context.insert(platform::Value(name), DLValueWithTransform(transform));
    return context;
}

} // namespace

bool DLCanvasView::isOSXTarget() const
{
    auto document = this->document();
    return document && DLDocument::isMacTarget(document->operatingSystem());
}

bool DLCanvasView::isiOSTarget() const
{
    auto document = this->document();
    if (!document)
        return false;
    const quint64 target = document->operatingSystem();
    return target == DLDocument::TargetIOSObjectiveC || target == DLDocument::TargetIOSSwift
           || target == DLDocument::TargetIOSMonoTouch;
}

Size DLCanvasView::canvasSizeForCurrentTarget() const
{
    return isOSXTarget() ? Size{64, 64} : Size{50, 50};
}

// ---- a new graphic ------------------------------------------------------------------------------------

void DLCanvasView::createByDragging(platform::ui::Event&, Point point)
{
    auto desk = this->desk();
    auto document = this->document();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (!canvas || !document)
        return;
    std::shared_ptr<DLCanvas> provider;
    if (m_tool == ToolSymbol) {
        provider = document->symbolProviderWithIDKey(m_symbolProviderIDForNewSymbol);
        // A canvas never holds its own symbol.
        if (provider == canvas)
            return;
    }
    DLUndoManager& undo = document->undoManager();
    platform::UndoGroupScope undoGroup(undo);

    canvas->beginChanges();
    const auto graphic = newGraphicForTool(m_tool, canvas);
    if (!graphic) {
        canvas->endChanges();
        return;
    }
    DLDocument::sendUsageEvent(QStringLiteral("create_shape"),
                               {{QStringLiteral("shape"), platform::Value(graphic->className())}});
    auto text = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
    if (m_tool == ToolText && text) {
        text->setName(document->firstAvailableNameForProposedName(QStringLiteral("Text"), QStringLiteral("Text"),
                                                                  canvas.get()));
        text->setText(QStringLiteral("Hello, World!"));
        text->setFontSize(13);
        text->setFill(DLNullItem::nullItem());
        text->setStrokeColor(DLNullItem::nullItem());
        text->setHorizontalAlignment(0);
        text->setVerticalAlignment(1);
        if (isOSXTarget()) {
            text->setFont(DLFont::osxSystemFont());
        } else if (isiOSTarget()) {
            text->setFont(DLFont::iosSystemFont());
            text->setFontSize(17);
        }
    }
    auto symbol = std::dynamic_pointer_cast<DLSymbol>(graphic);
    if (symbol && provider) {
        const auto valid = symbol->validSymbolProviders();
        if (std::find(valid.begin(), valid.end(), provider) != valid.end()) {
            symbol->setSymbolProviderID(provider->symbolProviderID());
            const Size size = provider->symbolSize();
            symbol->setWidth(size.width);
            symbol->setHeight(size.height);
        }
    }
    if (const auto& style = canvas->templateGraphic())
        graphic->takeStyleFromGraphic(*style);
    canvas->activeGroup()->addGraphic(graphic);
    const platform::ValueDictionary context = creationContextOf(*graphic);

    // The press snaps like every later point: a symbol as its rectangle
    // centred on the mouse, anything else as the point itself.
    const auto transformer = selectedCanvasTransformer();
    const Point model = modelPointForViewPoint(point, canvas.get());
    DLDynamicMagnetPtr start;
    if (m_tool == ToolSymbol) {
        const Size size = provider ? provider->symbolSize() : Size{};
        start = DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(
            Rect(model.x - size.width / 2, model.y - size.height / 2, size.width, size.height), nullptr, {});
    } else {
        start = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(model, nullptr, {});
    }
    const auto snappedStart = DLMagnetController::shared().alignedDynamicMagnet(
        start, canvas->staticMagnets(), document->usePixelGrid(), document->useGuides(), transformer.get());
    const Point anchor = viewPointForModelPoint((snappedStart ? snappedStart : start)->origin(), canvas.get());
    graphic->createFromPoint(anchor, anchor, false, *transformer, context);
    canvas->setSelection(DLCanvas::GraphicSet{graphic});
    canvas->endChanges();

    canvas->updateStaticMagnetsWithGraphic(graphic);
    if (auto bezier = std::dynamic_pointer_cast<DLBezier>(graphic)) {
        // The pen hands over to point editing at once.
        setTool(ToolEdit);
        notePenClickBezier(bezier);
    }
    m_isModifyingGraphics = true;
    m_isCreatingGraphics = true;
    setHoverCursor(platform::Cursor::standard(platform::Cursor::Shape::Arrow));

    // A symbol is placed, not drawn: its press is all there is.
    if (m_tool != ToolSymbol) {
        using namespace platform::ui;
        EventTracker tracker(window(),
                             EventMask::LeftMouseUp | EventMask::LeftMouseDragged | EventMask::FlagsChanged);
        while (tracker.next().type != EventType::LeftMouseUp) {
            const auto passTransformer = selectedCanvasTransformer();
            const Point mouse = modelPointForViewPoint(mousePosition(), canvas.get());
            auto magnet = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(mouse, graphic, {});
            auto snapped = DLMagnetController::shared().alignedDynamicMagnet(
                magnet, canvas->staticMagnets(), document->usePixelGrid(), document->useGuides(),
                passTransformer.get());
            const auto* snappedPoint = dynamic_cast<const DLDynamicMagnetPoint*>(snapped.get());
            const Point end = viewPointForModelPoint(snappedPoint ? snappedPoint->position() : mouse, canvas.get());
            canvas->beginChanges();
            canvas->setInvalidGraphics({});
            graphic->createFromPoint(anchor, end, creationShiftHeld(), *passTransformer, context);
            canvas->endChanges();
            refresh();
            refreshHovers();
        }
    }

    // A press released where it began is a click: the graphic gets its
    // default size (a Bézier stays the one point it is).
    auto rectangular = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic);
    const bool click = symbol || DLPointNearlyEqual(mousePosition(), point);
    if (click && rectangular && !std::dynamic_pointer_cast<DLBezier>(graphic)) {
        canvas->beginChanges();
        if (symbol) {
            const Size size = symbol->symbolProviderID() && provider ? provider->symbolSize() : Size{};
            symbol->setWidth(size.width);
            symbol->setHeight(size.height);
            if (canvas->isFlipped()) {
                symbol->setY(-symbol->height());
                symbol->moveByOffset(Point{0, symbol->height() - 1});
            }
        } else {
            Size size{50, 50};
            if (m_tool == ToolText && isOSXTarget())
                size = Size{96, 22};
            else if (m_tool == ToolText && isiOSTarget())
                size = Size{108, 21};
            rectangular->setWidth(size.width);
            rectangular->setHeight(size.height);
            if (canvas->isFlipped()) {
                rectangular->setY(-rectangular->height());
                rectangular->moveByOffset(Point{-25, 25});
            } else {
                rectangular->moveByOffset(Point{-25, -25});
            }
        }
        canvas->endChanges();
    }

    m_isCreatingGraphics = false;
    m_isModifyingGraphics = false;
    canvas->clearStaticMagnets();
    // Each pass emptied them already; an empty set again would only post
    // another change.
    if (!canvas->invalidGraphics().empty())
        canvas->setInvalidGraphics({});
    undo.setActionName(QStringLiteral("Create %1").arg(graphic->name()));
}

// ---- a new canvas -----------------------------------------------------------------------------------------

void DLCanvasView::createCanvasByDragging(platform::ui::Event&, Point point)
{
    auto desk = this->desk();
    auto document = this->document();
    if (!desk || !document || !desk->canUserAddOrRemoveCanvases())
        return;
    m_isCreatingGraphics = false;
    m_isModifyingGraphics = false;
    DLUndoManager& undo = document->undoManager();
    platform::UndoGroupScope undoGroup(undo);

    const Rect boundsBefore = deskBounds();
    const Point desked = modelPointForViewPoint(point);
    const Point start{std::round(desked.x - 1), std::round(desked.y)};
    std::shared_ptr<DLCanvas> canvas;
    {
        // One notification for the whole drag, the new canvas's set-up included.
        DLChangeBracket bracket(*document);
        canvas = DLCanvas::canvasWithDesk(desk);
        canvas->setOriginType(1);
        canvas->setSize(Size{1, 1});
        canvas->setPosition(start);
        desk->addCanvas(canvas);
        DLDocument::sendUsageEvent(QStringLiteral("create_new_canvas"),
                                   {{QStringLiteral("canvas"), platform::Value(canvas->name())}});
        setHoverCursor(DLIcons::cursorResizeWithAngle(45));
        {
            using namespace platform::ui;
            EventTracker tracker(window(),
                                 EventMask::LeftMouseUp | EventMask::LeftMouseDragged | EventMask::FlagsChanged);
            while (tracker.next().type != EventType::LeftMouseUp) {
                const Point mouse = modelPointForViewPoint(mousePosition());
                const Point end{std::round(mouse.x), std::round(mouse.y)};
                // Below the start the band grows down-right, above it up-right.
                setHoverCursor(DLIcons::cursorResizeWithAngle(end.y - start.y < 0 ? 45 : -45));
                canvas->createFromPoint(start, end, creationShiftHeld());
                refresh();
            }
        }
        // A click (no pass changed the size): the target's default size at the press.
        if (canvas->size() == Size{1, 1}) {
            canvas->setSize(canvasSizeForCurrentTarget());
            canvas->setPosition(start);
        }
    }

    // The offset counts from the desk bounds' origin: a desk that grew
    // leftwards or downwards moves it by as much, so the picture stays still.
    const Rect boundsAfter = deskBounds();
    const Point o = offset();
    setOffset(Point{o.x - (boundsAfter.minX() - boundsBefore.minX()), o.y - (boundsAfter.minY() - boundsBefore.minY())});
    scrollToOffset();
    refreshHovers();
    undo.setActionName(QStringLiteral("Create %1").arg(canvas->name()));
}
