// The canvas view's left press: hit testing (handles, canvases, graphics),
// the dispatch of a press to exactly one drag or action, and the hover state
// that follows the mouse and the modifier keys.
//
// The pointer and the held modifier keys are read when each test runs, never
// from the event: a drag that ran in between (or a key pressed meanwhile)
// has changed them, and the decision must match what the user sees now.

#include "canvas/DLCanvasView.h"

#include "artwork/DLLooksmith.h"

#include "canvas/DLCanvasViewTransformers.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"
#include "model/editing/DLStaticMagnetLineCustom.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/paths/DLPath.h"
#include "platform/ArchivedObjects.h"
#include "platform/Services.h"

using platform::Point;
using platform::Rect;

namespace {

quint64 heldModifiers()
{
    return platform::currentModifierState().modifierFlags();
}

bool held(quint64 flag)
{
    return (heldModifiers() & flag) != 0;
}

// Over a canvas that may not take the symbol being placed: the artwork's
// missing-symbol sign, its hot spot near the sign's centre.
const platform::Cursor& noSymbolCursor()
{
    static const platform::Cursor cursor = platform::Cursor::custom(
        QStringLiteral("no symbol"), std::make_shared<platform::ImageObject>(DLLooksmith::imageOfIconNoSymbol()),
        Point{20, 12});
    return cursor;
}

// The platform's point-in-rectangle test: lower edges in, upper edges out.
bool rectContainsPointHalfOpen(const Rect& rect, Point point)
{
    return point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() && point.y < rect.maxY();
}

// The symmetric difference of the desk's canvas selection with one canvas.
void toggleCanvasSelection(DLDesk& desk, const std::shared_ptr<DLCanvas>& canvas)
{
    if (!canvas)
        return;
    DLDesk::CanvasSet selection = desk.selectedCanvases();
    if (selection.contains(canvas))
        selection.remove(canvas);
    else
        selection.insert(canvas);
    desk.setSelectedCanvases(selection);
}

} // namespace

// ---- hit testing -------------------------------------------------------------------------------------

std::unique_ptr<DLCanvasViewTransformer> DLCanvasView::selectedCanvasTransformer() const
{
    auto desk = this->desk();
    return canvasViewTransformerForCanvas(desk ? desk->singleSelectedCanvas() : nullptr);
}

bool DLCanvasView::isOriginAtPoint(Point point) const
{
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    return canvas && originRectForCanvas(*canvas).containsPoint(point);
}

bool DLCanvasView::isResizeCanvasGizmo(const DLGizmo* gizmo)
{
    return dynamic_cast<const DLResizeCanvasGizmo*>(gizmo) != nullptr;
}

bool DLCanvasView::isMoveCanvasGizmo(const DLGizmo* gizmo)
{
    return dynamic_cast<const DLMoveCanvasGizmo*>(gizmo) != nullptr;
}

bool DLCanvasView::isResizeVariableGizmo(const DLGizmo* gizmo)
{
    return dynamic_cast<const DLResizeRectVariableGizmo*>(gizmo) != nullptr;
}

bool DLCanvasView::isMoveVariableGizmo(const DLGizmo* gizmo)
{
    return dynamic_cast<const DLMovePointVariableGizmo*>(gizmo) != nullptr;
}

bool DLCanvasView::isMoveCustomLineMagnetGizmo(const DLGizmo* gizmo)
{
    return dynamic_cast<const DLMoveCustomLineMagnetGizmo*>(gizmo) != nullptr;
}

bool DLCanvasView::isMoveCapInsetGizmo(const DLGizmo* gizmo)
{
    return dynamic_cast<const DLMoveCapInsetGizmo*>(gizmo) != nullptr;
}

std::shared_ptr<DLGizmo> DLCanvasView::gizmoAtPoint(Point point) const
{
    // A creation tool draws wherever it is pressed, also over handles.
    if (m_tool != ToolSelect && m_tool != ToolEdit)
        return nullptr;
    auto desk = this->desk();
    if (!desk)
        return nullptr;
    const auto selected = desk->singleSelectedCanvas();
    if (selected) {
        if (auto gizmo = selected->gizmoAtPoint(point, *canvasViewTransformerForCanvas(selected)))
            return gizmo;
    }
    // Any canvas can be moved by its title strip, selected or not (the
    // selected one was just asked, with nothing at the point: asking it
    // again would walk its selected graphics' handles a second time).
    for (const auto& canvas : desk->canvases()) {
        if (canvas == selected)
            continue;
        auto gizmo = canvas->gizmoAtPoint(point, *canvasViewTransformerForCanvas(canvas));
        if (isMoveCanvasGizmo(gizmo.get()))
            return gizmo;
    }
    return nullptr;
}

std::shared_ptr<DLCanvas> DLCanvasView::canvasAtPoint(Point point, bool preferSelected) const
{
    auto desk = this->desk();
    if (!desk || !visibleViewRect().containsPoint(point))
        return nullptr;
    std::vector<std::shared_ptr<DLCanvas>> candidates(desk->canvases().begin(), desk->canvases().end());
    if (preferSelected) {
        auto document = this->document();
        if (auto selectedDesk = document ? document->selectedDesk() : nullptr)
            for (const auto& canvas : selectedDesk->selectedCanvases())
                candidates.push_back(canvas);
    }
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const Rect area(0, 0, (*it)->size().width, (*it)->size().height);
        if (rectContainsPointHalfOpen(area, modelPointForViewPoint(point, it->get())))
            return *it;
    }
    return nullptr;
}

std::shared_ptr<DLCanvas> DLCanvasView::canvasWithGraphicOrGizmoAtPoint(Point point, bool noHandleAtPoint) const
{
    auto desk = this->desk();
    if (!desk)
        return nullptr;
    // No handle at the point: the selected graphics' handles need not be
    // searched again, neither by the hit test nor after it.
    const bool handlesMissed = noHandleAtPoint && (m_tool == ToolSelect || m_tool == ToolEdit);
    if (auto selected = desk->singleSelectedCanvas())
        if (selected->graphicAtPoint(point, true, *canvasViewTransformerForCanvas(selected), handlesMissed))
            return selected;
    if (handlesMissed)
        return nullptr;
    auto gizmo = gizmoAtPoint(point);
    return gizmo ? gizmo->canvas() : nullptr;
}

std::shared_ptr<DLCanvas> DLCanvasView::bestCanvasAtPoint(Point point, bool noHandleAtPoint) const
{
    if (editedBezier()) {
        auto desk = this->desk();
        return desk ? desk->singleSelectedCanvas() : nullptr;
    }
    if (auto canvas = canvasWithGraphicOrGizmoAtPoint(point, noHandleAtPoint))
        return canvas;
    return canvasAtPoint(point, true);
}

void DLCanvasView::selectBestCanvasAtPoint(Point point)
{
    auto desk = this->desk();
    if (!desk)
        return;
    selectCanvasAlone(bestCanvasAtPoint(point));
}

void DLCanvasView::selectCanvasAlone(const std::shared_ptr<DLCanvas>& canvas)
{
    auto desk = this->desk();
    if (!desk)
        return;
    if (canvas && desk->selectedCanvases().size() == 1 && desk->singleSelectedCanvas() == canvas)
        return;
    desk->setSingleSelectedCanvas(canvas);
}

std::vector<std::shared_ptr<DLCanvas>> DLCanvasView::canvasesWithSelectedCanvasesFirst() const
{
    auto desk = this->desk();
    if (!desk)
        return {};
    std::vector<std::shared_ptr<DLCanvas>> result;
    for (const auto& canvas : desk->selectedCanvases())
        result.push_back(canvas);
    for (const auto& canvas : desk->canvases())
        if (!desk->selectedCanvases().contains(canvas))
            result.push_back(canvas);
    return result;
}

// ---- the press -------------------------------------------------------------------------------------------

void DLCanvasView::mouseDown(platform::ui::Event& event)
{
    using namespace platform::ModifierFlag;
    ++m_mouseDownCount;
    auto desk = this->desk();
    if (!desk)
        return;

    // Control makes the press a context click, unless it extends the path
    // of the edited Bézier (an open path wanting extension, no handle here).
    if (held(Control)) {
        auto bezier = editedBezier();
        const bool extends = m_tool == ToolEdit && bezier && bezier->path() && bezier->path()->canBeExtended()
                             && bezier->wantsExtension()
                             && !bezier->gizmoAtPoint(mousePosition(), *selectedCanvasTransformer());
        if (!extends) {
            rightMouseDown(event);
            return;
        }
    }
    if (editedText() && m_tool == ToolEdit)
        setTool(ToolSelect);
    if (m_isSpacePressed) {
        setHoverCursor(platform::Cursor::standard(platform::Cursor::Shape::ClosedHand));
        refresh();
        moveDesk(event);
        return;
    }
    // The handle under the press, found once: the tests below only ask
    // what kind it is (each search walks every selected graphic's handles).
    const auto pressed = gizmoAtPoint(mousePosition());
    if (isMoveCapInsetGizmo(pressed.get())) {
        moveCapInset(event);
        return;
    }
    if (isMoveCustomLineMagnetGizmo(pressed.get())) {
        moveCustomLineMagnet(event);
        return;
    }
    // The origin marker answers whatever the tool.
    if (isOriginAtPoint(mousePosition()) && isOriginVisible()) {
        moveOrigin(event);
        return;
    }
    if (isResizeVariableGizmo(pressed.get())) {
        resizeVariable(event, mousePosition());
        return;
    }
    if (isMoveVariableGizmo(pressed.get())) {
        moveVariable(event, mousePosition());
        return;
    }
    if (m_tool == ToolEdit) {
        const Point point = mousePosition();
        auto bezier = editedBezier();
        if (bezier && bezier->wantsEditAtPoint(point, *selectedCanvasTransformer()))
            editGraphicWithEvent(event, point);
        else
            subselectByDragging(event, point);
        return;
    }
    if (isResizeCanvasGizmo(pressed.get())) {
        resizeCanvas(event, mousePosition());
        return;
    }

    const Point point = mousePosition();
    const auto& gizmo = pressed;
    // The canvas the press is about. A plain press selects it as found
    // here: nothing before that changes the canvases or their selection.
    const auto canvas = bestCanvasAtPoint(point, !pressed);
    const quint64 modifiers = heldModifiers();

    if (isMoveCanvasGizmo(gizmo.get())) {
        if (modifiers & Shift) {
            toggleCanvasSelection(*desk, canvas);
            if (!gizmo->canvas() || !gizmo->canvas()->isInSelection())
                return;
        }
        if (!gizmo->canvas() || !gizmo->canvas()->isInSelection())
            selectBestCanvasAtPoint(point);
        moveCanvas(event, point);
        return;
    }

    // Whether the press comes to a canvas that was not the one selected: the
    // selection that canvas kept from before is not what the click is about.
    const auto selectedBefore = desk->selectedCanvases().size() == 1 ? desk->singleSelectedCanvas() : nullptr;
    if (!(modifiers & Shift))
        selectCanvasAlone(canvas);
    const auto selected = desk->singleSelectedCanvas();
    const bool cameToCanvas = selected != selectedBefore;
    // When the handle search found nothing on this very canvas (a press that
    // came to another canvas changed what is selected), the hit test skips
    // the selected graphics' handles.
    const bool handlesMissed = !pressed && selected && !cameToCanvas && m_tool == ToolSelect;
    const auto graphic = selected ? selected->graphicAtPoint(point, held(Command), *selectedCanvasTransformer(),
                                                             handlesMissed)
                                  : nullptr;

    if (!graphic && m_tool == ToolSelect && held(Shift)) {
        toggleCanvasSelection(*desk, canvas);
        return;
    }
    if (m_tool == ToolCanvas) {
        // A new canvas is drawn only on empty desk.
        if (canvas)
            return;
        createCanvasByDragging(event, point);
        setTool(ToolSelect);
        return;
    }
    if (!canvas) {
        selectCanvasesByDragging(event, point);
        return;
    }
    if (!graphic || m_tool != ToolSelect) {
        if (m_tool == ToolSelect) {
            selectByDragging(event, point);
        } else {
            createByDragging(event, point);
            // A new Bézier leaves the view in the edit tool.
            if (m_tool != ToolEdit)
                setTool(ToolSelect);
        }
        return;
    }

    // The select tool on a graphic of the single selected canvas.
    const int clicks = event.clickCount;
    if (clicks == 2 && !held(Command)) {
        if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic); group && !group->isEmpty()) {
            // Entering the group and selecting its member under the mouse
            // are one change: one notification, one undo step.
            selected->beginChanges();
            selected->setActiveGroup(group);
            if (auto member = selected->graphicAtPoint(mousePosition(), false, *selectedCanvasTransformer()))
                selected->setSelection(DLCanvas::GraphicSet{member});
            selected->endChanges();
            return;
        }
        if (std::dynamic_pointer_cast<DLBezier>(graphic)) {
            setTool(ToolEdit);
            return;
        }
    }
    if ((clicks == 2 || clicks == 3) && !held(Command)) {
        auto text = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
        if (text && text->supportsText() && !text->valueProviderForProperty(QStringLiteral("text"))
            && text->hasTextContent())
            beginTextEditingWithClick(text, clicks);
    }

    const auto ownGizmo = graphic->gizmoAtPoint(mousePosition(), *selectedCanvasTransformer());
    const bool shift = held(Shift);
    const auto active = selected->activeGroup();
    const bool isEnteredGroup = graphic == active && active && !active->isRootGroup();
    // A click on another canvas selects just the graphic clicked, even one
    // of the selection that canvas kept.
    const bool toggles =
        (!ownGizmo && shift) || ((!graphic->isSelected() || (cameToCanvas && !shift)) && !isEnteredGroup);
    if (toggles) {
        DLCanvas::GraphicSet selection = shift ? selected->selection() : DLCanvas::GraphicSet{};
        if (selection.contains(graphic))
            selection.remove(graphic);
        else
            selection.insert(graphic);
        selected->beginChanges();
        selected->setSelection(selection);
        selected->endChanges();
        // A click on an unselected graphic selects it and may move it at once.
        if (selected->selection().size() == 1)
            modifyGraphicWithEvent(event, false, true, mousePosition(), gizmo);
        return;
    }
    if (selected->selection().size() == 1)
        modifyGraphicWithEvent(event, true, false, mousePosition(), gizmo);
    else if (selected->selection().size() > 1)
        modifyMultiselectionWithEvent(event, true, mousePosition());
}

// The drags: each loop follows the mouse until the release. Until they are
// filled in, a press that reaches one ends with the hover state refreshed,
// as every drag ends.

// ---- hovering ----------------------------------------------------------------------------------------------

void DLCanvasView::mouseMoved(platform::ui::Event&)
{
    refreshHovers();
}

void DLCanvasView::mouseExited(platform::ui::Event&)
{
    platform::currentCursorSink().setCursor(platform::Cursor::standard(platform::Cursor::Shape::Arrow));
}

void DLCanvasView::flagsChanged(platform::ui::Event& event)
{
    refreshHovers();
    View::flagsChanged(event);
}

void DLCanvasView::refreshSymbolHover(Point point)
{
    auto document = this->document();
    auto canvas = bestCanvasAtPoint(point);
    if (!document || !canvas)
        return;
    auto provider = document->symbolProviderWithIDKey(m_symbolProviderIDForNewSymbol);
    // A canvas cannot hold its own symbol, nor one drawn from a canvas that
    // already uses it: the cycle would never end.
    if (!provider || !document->validSymbolProvidersForCanvas(canvas).contains(provider)) {
        setHoverCursor(noSymbolCursor());
        return;
    }
    const auto transformer = canvasViewTransformerForCanvas(canvas);
    const Point model = transformer->modelPointForViewPoint(point);
    const platform::Size size = provider->symbolSize();
    auto magnet = DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(
        Rect(model.x - size.width / 2, model.y - size.height / 2, size.width, size.height), nullptr, {});
    auto aligned = DLMagnetController::shared().alignedDynamicMagnet(magnet, canvas->staticMagnets(), true,
                                                                     document->useGuides(), transformer.get());
    const auto* snapped = aligned ? dynamic_cast<const DLDynamicMagnetRectangle*>(aligned.get()) : nullptr;
    const Rect rect = snapped ? snapped->rect() : magnet->rect();
    m_symbolDrawingOffset = viewPointForModelPoint(Point{rect.midX(), rect.midY()}, canvas.get());
}

void DLCanvasView::refreshHovers()
{
    using namespace platform::ModifierFlag;
    if (m_isSpacePressed) {
        setHoverCursor(platform::Cursor::standard(platform::Cursor::Shape::OpenHand));
        refresh();
        return;
    }
    auto desk = this->desk();
    auto document = this->document();
    const Point point = mousePosition();
    auto bezier = editedBezier();
    if (bezier && (heldModifiers() & (Shift | Control | Option | Command)) && bezier->path()
        && !bezier->path()->selectedPathPoints().empty())
        bezier->setWantsExtension(true);

    if (desk)
        for (const auto& canvas : desk->canvases())
            canvas->setHoveredGizmo(nullptr);
    const auto gizmo = gizmoAtPoint(point);
    const auto gizmoCanvas = gizmo ? gizmo->canvas() : nullptr;
    if (gizmoCanvas)
        gizmoCanvas->setHoveredGizmo(gizmo);

    // The hovered graphic: inside an entered group, graphics outside it are
    // still highlighted (the root group answers for them).
    m_hoveredGraphic.reset();
    const auto selected = desk ? desk->singleSelectedCanvas() : nullptr;
    for (const auto& canvas : canvasesWithSelectedCanvasesFirst()) {
        const auto transformer = canvasViewTransformerForCanvas(canvas);
        if (canvas != selected) {
            const Rect area = transformer->viewRectForModelRect(
                Rect(0, 0, canvas->size().width, canvas->size().height));
            if (!area.containsPoint(point))
                continue;
        }
        auto graphic = canvas->graphicAtPoint(point, false, *transformer);
        if (!graphic && canvas->rootGroup())
            graphic = canvas->rootGroup()->graphicAtPoint(point, false, *transformer);
        if (graphic) {
            m_hoveredGraphic = graphic;
            break;
        }
    }

    if (m_tool == ToolEdit && bezier && !editedText()) {
        setHoverCursor(bezier->hoverAtPointWhileEditing(point, *selectedCanvasTransformer()));
    } else if (!editedText()) {
        if (m_isCreatingGraphics)
            setHoverCursor(platform::Cursor::standard(platform::Cursor::Shape::Arrow));
        else if (m_tool != ToolSelect)
            setHoverCursor(cursorForTool(m_tool));
        else if (gizmo && gizmoCanvas)
            setHoverCursor(gizmo->hoverCursorForPoint(point, *canvasViewTransformerForCanvas(gizmoCanvas)));
        else
            setHoverCursor(std::nullopt);

        // Before a creation press the snapping target under the mouse is
        // marked, so the overlay shows where the press will snap.
        if (!gizmo && m_tool != ToolSelect && desk && document) {
            for (const auto& canvas : desk->canvases())
                canvas->updateStaticMagnetsWithGraphic(nullptr);
            if (!m_isModifyingGraphics && (m_tool != ToolSymbol || m_isCreatingGraphics)) {
                if (selected) {
                    const auto transformer = selectedCanvasTransformer();
                    const Point model = transformer->modelPointForViewPoint(point);
                    auto magnet = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(model, nullptr, {});
                    DLMagnetController::shared().alignedDynamicMagnet(magnet, selected->staticMagnets(),
                                                                       document->usePixelGrid(),
                                                                       document->useGuides(), transformer.get());
                }
            } else if (!m_isModifyingGraphics) {
                refreshSymbolHover(point);
            }
        }
        auto guide = isMoveCustomLineMagnetGizmo(gizmo.get())
                         ? static_cast<DLMoveCustomLineMagnetGizmo*>(gizmo.get())->magnet()
                         : nullptr;
        m_hoveredMagnet = guide;
    }
    m_isOriginHovered = isOriginVisible() && isOriginAtPoint(point);
    refresh();
}
