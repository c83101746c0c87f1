// The drags that change existing graphics: one graphic by its body or a
// handle, a selection of several graphics moved as one box, and the points
// of the edited Bézier.
//
// The graphic does its own geometry and snapping inside a change bracket
// per step; the drag feeds it the mouse, sets up the canvas's snapping
// targets and autoresizing lock around it, decides about duplication on the
// first event, and carries the graphics into the canvas they are dropped on.

#include "canvas/DLCanvasView.h"

#include "canvas/DLCanvasViewTransformers.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "platform/Assert.h"
#include "platform/Services.h"
#include "platform/ui/CursorRects.h"
#include "platform/ui/EventTracker.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventTracker;
using platform::ui::EventType;

namespace {

constexpr quint64 kGraphicDragMask = platform::ui::EventMask::LeftMouseUp | platform::ui::EventMask::LeftMouseDragged
                                     | platform::ui::EventMask::FlagsChanged;

bool graphicDragKeyHeld(quint64 flag)
{
    return (platform::currentModifierState().modifierFlags() & flag) != 0;
}

// Where a graphic of a multiple selection stood when the drag began.
struct GraphicDragStart {
    Point position;
    platform::AffineTransform canvasFromGroup;
};

void multiselectionStep(DLCanvas& canvas, const DLDocument& document, const DLModelViewTransformer& transformer,
                        const Rect& box, Point startPoint, Point mouse, const platform::ValueArray& keys,
                        const std::vector<std::shared_ptr<DLRectangularGraphic>>& moving,
                        const std::unordered_map<platform::ObjectKey, GraphicDragStart>& starts)
{
    // The selection snaps as one box; every graphic is then placed from its
    // start by the one total offset, so steps never add up rounding, and a
    // graphic whose group moved under it still lands where the drag says.
    const Rect moved(Point{box.origin.x + mouse.x - startPoint.x, box.origin.y + mouse.y - startPoint.y}, box.size);
    auto magnet = DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(moved, nullptr, platform::Value(keys));
    auto aligned = DLMagnetController::shared().alignedDynamicMagnet(
        magnet, canvas.staticMagnets(), document.usePixelGrid(), document.useGuides(), &transformer);
    const Point snappedOrigin = aligned ? aligned->origin() : magnet->origin();
    const Point total{mouse.x + snappedOrigin.x - magnet->origin().x - startPoint.x,
                      mouse.y + snappedOrigin.y - magnet->origin().y - startPoint.y};

    canvas.beginChanges();
    platform::ScopeGuard closeBracket([&] { canvas.endChanges(); });
    // One dimension change of each group the graphics move in, around all
    // the moves: a group measures its bounds once at the end of the step,
    // not after each of its graphics (the step would grow with the square
    // of the selection).
    std::vector<std::unique_ptr<DLGroup::DimensionsChange>> dimensions;
    std::unordered_set<const DLGroup*> opened;
    for (const auto& graphic : moving)
        if (auto parent = graphic->group(); parent && opened.insert(parent.get()).second)
            dimensions.push_back(std::make_unique<DLGroup::DimensionsChange>(parent));
    for (const auto& graphic : moving) {
        const auto found = starts.find(graphic->key());
        if (found == starts.end())
            continue;
        const GraphicDragStart& start = found->second;
        const Point startInCanvas =
            start.canvasFromGroup.transformPoint(graphic->groupFromShapeTransform().transformPoint(start.position));
        // The graphic is placed from its locked rect (one lock holds for the
        // whole drag), so it gets the travel left from there, where that
        // rect lies in canvas space now.
        const Point locked =
            graphic->canvasFromShapeTransform().transformPoint(graphic->autoresizingRectInShape().origin);
        graphic->fineMoveByOffset(
            Point{total.x - (locked.x - startInCanvas.x), total.y - (locked.y - startInCanvas.y)});
    }
}

} // namespace

// ---- one graphic --------------------------------------------------------------------------------------

void DLCanvasView::modifyGraphicWithEvent(Event&, bool allowSelectionChange, bool onlyAllowMoving, Point point,
                                          const std::shared_ptr<DLGizmo>& gizmo)
{
    using namespace platform::ModifierFlag;
    const quint64 startModifiers = platform::currentModifierState().modifierFlags();
    auto desk = this->desk();
    auto document = this->document();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    std::shared_ptr<DLGraphic> graphic = gizmo ? gizmo->graphic() : nullptr;
    if (!graphic && canvas && !canvas->selection().empty())
        graphic = *canvas->selection().begin();
    if (!graphic || !document) {
        DL_SOFT_ASSERT(false, QStringLiteral("Graphic shouldn't be nil when attempting to modify it."));
        return;
    }
    if (!canvas)
        canvas = graphic->canvas();
    if (!canvas || graphic == canvas->rootGroup())
        return;

    platform::ui::CursorRectsDisabledScope cursorRectsOff(window());
    const bool duplicationArmed =
        (startModifiers & Option) && graphic->willMoveIfDraggedByPoint(point, *selectedCanvasTransformer());
    EventTracker tracker(window(), kGraphicDragMask);
    Event event = tracker.next();
    const bool released = event.type == EventType::LeftMouseUp;
    if (duplicationArmed && graphicDragKeyHeld(Option) && !released) {
        // The copy is dragged; the graphic it was made from stays put.
        const QByteArray data = DLDocument::pasteboardDataWithGraphics({graphic}, document->library());
        const auto copies = document->addGraphicsWithPasteboardData(data, true, 0, false);
        if (!copies.empty())
            graphic = copies.front();
    }

    // The canvas's targets leave the dragged graphic out; its end step
    // empties them again.
    canvas->updateStaticMagnetsWithGraphic(graphic);
    canvas->lockAutoresizing();
    bool unlocked = false;
    platform::ScopeGuard unlock([&] {
        m_isModifyingGraphics = false;
        if (!unlocked)
            canvas->unlockAutoresizing();
    });
    const platform::ValueDictionary context =
        graphic->beginModificationAtPoint(point, onlyAllowMoving, *selectedCanvasTransformer());
    refresh();

    Point last = point;
    bool moved = false;
    while (!released) {
        m_isModifyingGraphics = true;
        const Point current = mousePosition();
        graphic->makeModificationAtPoint(current, context, *selectedCanvasTransformer());
        if (graphic->isContextForMoving(context))
            setTargetCanvas(canvasAtPoint(current, true));
        if (!(current == last))
            moved = true;
        last = current;
        event = tracker.next();
        if (event.type == EventType::LeftMouseUp)
            break;
    }

    m_isModifyingGraphics = false;
    document->beginChanges();
    {
        platform::ScopeGuard closeBracket([&] { document->endChanges(); });
        graphic->endModificationAtPoint(last, *selectedCanvasTransformer());
        canvas->clearStaticMagnets();
        canvas->unlockAutoresizing();
        unlocked = true;
        // A click that did not move walks down the graphics under the point:
        // with Command the one beneath becomes the selection.
        if (allowSelectionChange && !moved && (startModifiers & Command)) {
            auto next = canvas->nextGraphicAtPoint(point, *selectedCanvasTransformer());
            canvas->setSelection(next ? DLCanvas::GraphicSet{next} : DLCanvas::GraphicSet{});
        }
        auto target = targetCanvas();
        if (target && target != canvas)
            desk->moveGraphics({graphic}, canvas, target);
        if (target) {
            if (target != desk->singleSelectedCanvas()) {
                desk->setSingleSelectedCanvas(target);
                document->undoManager().setActionName(QStringLiteral("Move Graphics Between Canvases"));
            }
            setTargetCanvas(nullptr);
        }
    }
    cursorRectsOff.end();
    resetCursorRects();
    refreshHovers();
}

// ---- several graphics -----------------------------------------------------------------------------------

void DLCanvasView::modifyMultiselectionWithEvent(Event&, bool allowSelectionChange, Point point)
{
    using namespace platform::ModifierFlag;
    auto desk = this->desk();
    auto document = this->document();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (!canvas || !document)
        return;
    DLCanvas::GraphicSet selection = canvas->selection();
    const quint64 startModifiers = platform::currentModifierState().modifierFlags();

    EventTracker tracker(window(), kGraphicDragMask);
    Event event = tracker.next();
    const bool released = event.type == EventType::LeftMouseUp;
    if (!released && (startModifiers & Option) && graphicDragKeyHeld(Option)) {
        const std::vector<std::shared_ptr<DLGraphic>> originals(selection.begin(), selection.end());
        const QByteArray data = DLDocument::pasteboardDataWithGraphics(originals, document->library());
        const auto copies = document->addGraphicsWithPasteboardData(data, true, 0, false);
        if (!copies.empty()) {
            selection = DLCanvas::GraphicSet();
            for (const auto& copy : copies)
                selection.insert(copy);
        }
    }

    platform::ui::CursorRectsDisabledScope cursorRectsOff(window());
    const Point startPoint = modelPointForViewPoint(point, canvas.get());

    // What a selected frame lays out follows the frame; it is moved on its
    // own only while Command is held.
    DLCanvas::GraphicSet dependants;
    for (const auto& graphic : selection) {
        if (!graphic->isMemberOf(DLFrame::staticClassInfo().name()))
            continue;
        if (auto group = graphic->group())
            for (const auto& other : group->shapesAndGroupsAndFrames())
                if (other != graphic && other->transitivelyDependsOnFrame(*graphic))
                    dependants.insert(other);
    }
    std::vector<std::shared_ptr<DLRectangularGraphic>> all, independent;
    std::unordered_map<platform::ObjectKey, GraphicDragStart> starts;
    Rect box;
    bool first = true;
    auto remember = [&](const std::shared_ptr<DLGraphic>& graphic) {
        auto rectangular = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic);
        if (rectangular)
            starts[graphic->key()] =
                GraphicDragStart{Point{rectangular->x(), rectangular->y()}, rectangular->canvasFromGroupTransform()};
        return rectangular;
    };
    for (const auto& graphic : selection) {
        const Rect r = graphic->rectInCanvasSpace();
        box = first ? r : box.united(r);
        first = false;
        if (auto rectangular = remember(graphic)) {
            all.push_back(rectangular);
            if (!dependants.contains(graphic))
                independent.push_back(rectangular);
        }
    }
    for (const auto& graphic : dependants)
        remember(graphic);
    platform::ValueArray keys;
    for (const auto& graphic : selection)
        keys.push_back(platform::Value(qint64(graphic->key())));

    canvas->lockAutoresizing();
    // The box's magnets carry the keys of the selection, and a target never
    // attracts a magnet that carries the key of its own graphic: the
    // selection's own targets are not made at all instead of being turned
    // away at every step (the sort is stable: the rest keep their order).
    canvas->updateStaticMagnetsWithGraphics(selection, true);
    bool unlocked = false;
    platform::ScopeGuard unlock([&] {
        m_isModifyingGraphics = false;
        if (!unlocked) {
            canvas->clearStaticMagnets();
            canvas->unlockAutoresizing();
        }
    });

    bool moved = false;
    while (!released) {
        m_isModifyingGraphics = true;
        const Point current = mousePosition();
        if (!(current == point))
            moved = true;
        const Point mouse = modelPointForViewPoint(current, canvas.get());
        multiselectionStep(*canvas, *document, *selectedCanvasTransformer(), box, startPoint, mouse, keys,
                           graphicDragKeyHeld(Command) ? all : independent, starts);
        setTargetCanvas(canvasAtPoint(current, true));
        event = tracker.next();
        if (event.type == EventType::LeftMouseUp)
            break;
    }

    document->beginChanges();
    {
        platform::ScopeGuard closeBracket([&] { document->endChanges(); });
        auto target = targetCanvas();
        if (target && target != canvas) {
            std::vector<std::shared_ptr<DLGraphic>> moving;
            for (const auto& graphic : canvas->allGraphics())
                if (selection.contains(graphic))
                    moving.push_back(graphic);
            desk->moveGraphics(moving, canvas, target);
        }
        canvas->clearStaticMagnets();
        canvas->unlockAutoresizing();
        unlocked = true;
        m_isModifyingGraphics = false;
        if (target) {
            desk->setSingleSelectedCanvas(target);
            setTargetCanvas(nullptr);
        }
        // The press kept the selection so that a drag moves all of it; a
        // plain click that did not move leaves just the graphic clicked.
        if (allowSelectionChange && !moved && !(startModifiers & (Shift | Command | Option))) {
            auto clicked = canvas->graphicAtPoint(point, false, *selectedCanvasTransformer());
            if (clicked && canvas->selection().contains(clicked))
                canvas->setSelection(DLCanvas::GraphicSet{clicked});
        }
    }
    refresh();
}

// ---- the points of the edited Bézier ------------------------------------------------------------------------

void DLCanvasView::editGraphicWithEvent(Event& event, Point point)
{
    auto bezier = editedBezier();
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (!bezier || !canvas) {
        refreshHovers();
        return;
    }
    auto handle = bezier->gizmoAtPoint(point, *selectedCanvasTransformer());
    if (graphicDragKeyHeld(platform::ModifierFlag::Shift) && DLBezier::isPathControlPointGizmo(handle.get())) {
        bezier->toggleSelectionOfControlPointGizmo(std::static_pointer_cast<DLBezierControlPointGizmo>(handle));
        refreshHovers();
        return;
    }

    platform::ui::CursorRectsDisabledScope cursorRectsOff(window());
    const int clicks = event.clickCount;
    const platform::ValueDictionary context = bezier->beginEditingAtPoint(point, *selectedCanvasTransformer());
    refresh();
    canvas->lockAutoresizing();
    bool unlocked = false;
    platform::ScopeGuard unlock([&] {
        if (!unlocked)
            canvas->unlockAutoresizing();
    });
    // The press is the first step: it may insert or extend a point.
    bezier->makeEditAtPoint(point, context, *selectedCanvasTransformer());
    bezier->updateStaticMagnetsForEditing();

    {
        EventTracker tracker(window(), kGraphicDragMask);
        for (;;) {
            const Event next = tracker.next();
            // A double click edits once, at the press.
            if (next.type == EventType::LeftMouseUp || clicks == 2)
                break;
            bezier->makeEditAtPoint(mousePosition(), context, *selectedCanvasTransformer());
        }
    }

    canvas->beginChanges();
    {
        platform::ScopeGuard closeBracket([&] { canvas->endChanges(); });
        canvas->unlockAutoresizing();
        unlocked = true;
        bezier->endEditingAtPoint(mousePosition(), context, *selectedCanvasTransformer());
        if (auto* undo = canvas->undoManager())
            undo->setActionName(QStringLiteral("Edit %1").arg(bezier->name()));
    }
    cursorRectsOff.end();
    if (clicks == 2)
        cancelOperation();
    refreshHovers();
}
