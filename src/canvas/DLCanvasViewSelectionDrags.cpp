// The canvas view's rubber bands: over the graphics of the single selected
// canvas, over the canvases of the desk, over the points of the edited
// Bézier.
//
// A band sets a new selection only when it differs from the one in force,
// so a band that changes nothing posts no change and leaves no undo step.
// The graphics' and points' bands read Shift once, at the press; the
// canvases' band follows it on every pass.

#include "canvas/DLCanvasView.h"

#include "canvas/DLCanvasViewTransformers.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/editing/DLGizmo.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "platform/BezierPath.h"
#include "platform/Services.h"
#include "platform/ui/EventTracker.h"

#include <QScopedValueRollback>

#include <algorithm>

using platform::Point;
using platform::Rect;

namespace {

bool bandShiftHeld()
{
    return platform::currentModifierState().isShiftDown();
}

// The band from the press to the pointer; its size may be negative.
Rect bandFromPress(Point press, Point pointer)
{
    return Rect(press, platform::Size{pointer.x - press.x, pointer.y - press.y});
}

// Two rectangles overlap in an area: touching edges do not count.
bool bandOverlapsWithArea(const Rect& a, const Rect& b)
{
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0;
}

template <class Set>
Set bandSymmetricDifference(const Set& a, const Set& b)
{
    Set result;
    for (const auto& member : a)
        if (!b.contains(member))
            result.insert(member);
    for (const auto& member : b)
        if (!a.contains(member))
            result.insert(member);
    return result;
}

} // namespace

void DLCanvasView::selectByDragging(platform::ui::Event&, Point point)
{
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (!canvas)
        return;
    const bool toggles = bandShiftHeld();
    if (!toggles && !canvas->selection().empty()) {
        canvas->beginChanges();
        canvas->setSelection({});
        canvas->endChanges();
    }
    const DLCanvas::GraphicSet before = canvas->selection();
    setSelectionRect(Rect());
    {
        using namespace platform::ui;
        EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
        while (tracker.next().type != EventType::LeftMouseUp) {
            // The band keeps a canvas to work on, even when a change elsewhere
            // took the selection away.
            if (!desk->singleSelectedCanvas())
                desk->setSingleSelectedCanvas(nearestCanvasToViewPoint(point));
            setSelectionRect(bandFromPress(point, mousePosition()));
            const auto band = platform::BezierPath::bezierPathWithRect(m_selectionRect.standardized());
            DLCanvas::GraphicSet hit;
            for (const auto& graphic : canvas->graphicsIntersectingWithBezierPath(band, *selectedCanvasTransformer()))
                hit.insert(graphic);
            const DLCanvas::GraphicSet selection = toggles ? bandSymmetricDifference(hit, before) : hit;
            if (!(selection == canvas->selection())) {
                canvas->beginChanges();
                canvas->setSelection(selection);
                canvas->endChanges();
            }
            refresh();
        }
    }
    // Nothing selected: a click beside an entered group leaves it and
    // selects what lies under the mouse at the top level.
    // (Only what changes is set: a band that selects nothing beside no
    // graphic, outside any group, leaves no change and no undo step.)
    if (canvas->selection().empty()) {
        const bool leavesGroup = canvas->activeGroup() != canvas->rootGroup();
        if (leavesGroup) {
            canvas->beginChanges();
            canvas->setActiveGroup(canvas->rootGroup());
        }
        auto graphic = canvas->graphicAtPoint(mousePosition(), false, *selectedCanvasTransformer());
        if (graphic && !leavesGroup)
            canvas->beginChanges();
        if (graphic)
            canvas->setSelection(DLCanvas::GraphicSet{graphic});
        if (graphic || leavesGroup)
            canvas->endChanges();
    }
    setSelectionRect(Rect());
    {
        // Since the loop's last frame only the band went (a change of
        // selection above counts as a document change): the canvases' part
        // of the overlay drawn then stays good.
        const QScopedValueRollback keeps(m_redisplayKeepsCanvasesOverlay, true);
        refresh();
    }
}

void DLCanvasView::selectCanvasesByDragging(platform::ui::Event&, Point point)
{
    auto desk = this->desk();
    if (!desk)
        return;
    if (!bandShiftHeld() && !desk->selectedCanvases().empty())
        desk->setSelectedCanvases({});
    const DLDesk::CanvasSet before = desk->selectedCanvases();
    setSelectionRect(Rect());
    {
        using namespace platform::ui;
        EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
        while (tracker.next().type != EventType::LeftMouseUp) {
            setSelectionRect(bandFromPress(point, mousePosition()));
            const Rect band = deskViewTransformer()->modelRectForViewRect(m_selectionRect).standardized();
            DLDesk::CanvasSet hit;
            for (const auto& canvas : desk->canvases())
                if (bandOverlapsWithArea(canvas->bounds(), band))
                    hit.insert(canvas);
            const DLDesk::CanvasSet selection = bandShiftHeld() ? bandSymmetricDifference(hit, before) : hit;
            if (!(selection == desk->selectedCanvases()))
                desk->setSelectedCanvases(selection);
            refresh();
        }
    }
    setSelectionRect(Rect());
    refresh();
}

void DLCanvasView::subselectByDragging(platform::ui::Event&, Point point)
{
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    auto bezier = editedBezier();
    if (!canvas || !bezier) {
        refreshHovers();
        return;
    }
    const bool toggles = bandShiftHeld();
    if (!toggles) {
        canvas->beginChanges();
        bezier->setSelection({});
        canvas->endChanges();
    }
    const auto before = toggles ? bezier->selection() : std::vector<DLBezierControlPointGizmoPtr>{};
    setSelectionRect(Rect());
    bool dragged = false;
    {
        using namespace platform::ui;
        EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
        while (tracker.next().type != EventType::LeftMouseUp) {
            dragged = true;
            setSelectionRect(bandFromPress(point, mousePosition()));
            const auto band = platform::BezierPath::bezierPathWithRect(m_selectionRect.standardized());
            const auto hit = bezier->selectionInBezierPath(band, *selectedCanvasTransformer());
            const auto selection = DLBezier::symmetricDifferenceBetweenControlPointSet(before, hit);
            if (!DLBezier::symmetricDifferenceBetweenControlPointSet(selection, bezier->selection()).empty()) {
                canvas->beginChanges();
                bezier->setSelection(selection);
                canvas->endChanges();
            }
            refresh();
        }
    }
    setSelectionRect(Rect());
    // A click beside the edited Bézier ends point editing and selects what
    // lies under the mouse.
    if (!dragged) {
        canvas->beginChanges();
        cancelOperation();
        if (auto graphic = canvas->graphicAtPoint(mousePosition(), false, *selectedCanvasTransformer()))
            canvas->setSelection(DLCanvas::GraphicSet{graphic});
        canvas->endChanges();
    }
    refresh();
}
