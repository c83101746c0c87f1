// Moving the selected canvases by their title strip and resizing the single
// selected canvas by one of its eight handles. Both measure the mouse in
// screen points and turn the travel into whole desk units (divided by the
// zoom, rounded), so canvases keep whole-unit places and sizes, and both
// snap to lines the other canvases offer for the drag. The desk's bounds
// are frozen meanwhile, so the view does not move under the hand.

#include "canvas/DLCanvasView.h"

#include "canvas/DLCanvasViewTransformers.h"

#include "foundation/DLGeometry.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "platform/Services.h"
#include "platform/ui/CursorRects.h"
#include "platform/ui/EventTracker.h"

#include <cmath>
#include <unordered_map>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventTracker;
using platform::ui::EventType;

namespace {

// Gaps the desk magnets keep beside a canvas and above or below it.
constexpr double kCanvasSideGap = 7;
constexpr double kCanvasVerticalGap = 16;
// Line types: a vertical line snaps x, a horizontal one y.
constexpr quint64 kVerticalCanvasLine = 2;
constexpr quint64 kHorizontalCanvasLine = 1;

std::shared_ptr<DLStaticMagnet> canvasLine(const DLLine& line, quint64 type, bool isBottomOrLeft)
{
    return DLStaticMagnetLineForMovingCanvas::staticMagnetLineWithLine(line, true, type, isBottomOrLeft, nullptr,
                                                                        platform::Value());
}

void appendLinesOfCanvas(std::vector<std::shared_ptr<DLStaticMagnet>>& magnets, const Rect& bounds)
{
    // Edges align with the same edge of the other canvas …
    magnets.push_back(canvasLine(DLRectLineMinX(bounds), kVerticalCanvasLine, true));
    magnets.push_back(canvasLine(DLRectLineMaxX(bounds), kVerticalCanvasLine, false));
    magnets.push_back(canvasLine(DLRectLineMinY(bounds), kHorizontalCanvasLine, true));
    magnets.push_back(canvasLine(DLRectLineMaxY(bounds), kHorizontalCanvasLine, false));
    // … or keep the gap from its opposite edge.
    const Rect grown(bounds.minX() - kCanvasSideGap, bounds.minY() - kCanvasVerticalGap,
                     bounds.width() + 2 * kCanvasSideGap, bounds.height() + 2 * kCanvasVerticalGap);
    magnets.push_back(canvasLine(DLRectLineMinX(grown), kVerticalCanvasLine, false));
    magnets.push_back(canvasLine(DLRectLineMaxX(grown), kVerticalCanvasLine, true));
    magnets.push_back(canvasLine(DLRectLineMinY(grown), kHorizontalCanvasLine, false));
    magnets.push_back(canvasLine(DLRectLineMaxY(grown), kHorizontalCanvasLine, true));
}

// Halves away from zero, as the platform rounds.
Point roundedTravel(Point from, Point to, double zoom)
{
    return Point{std::round((to.x - from.x) / zoom), std::round((to.y - from.y) / zoom)};
}

} // namespace

Point DLCanvasView::screenMouseLocation() const
{
    return convertPointToScreen(mousePosition());
}

// ---- desk magnets ---------------------------------------------------------------------------------------

std::vector<std::shared_ptr<DLStaticMagnet>>
DLCanvasView::staticMagnetsForCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases)
{
    std::vector<std::shared_ptr<DLStaticMagnet>> magnets;
    magnets.reserve(canvases.size() * 8);
    for (const auto& canvas : canvases)
        appendLinesOfCanvas(magnets, canvas->bounds());
    return DLMagnetController::sortMagnets(std::move(magnets));
}

std::vector<std::shared_ptr<DLStaticMagnet>>
DLCanvasView::staticMagnetsForResizingCanvas(const std::shared_ptr<DLCanvas>& canvas, const DLResizeCanvasGizmo& gizmo)
{
    std::vector<std::shared_ptr<DLStaticMagnet>> magnets;
    if (!canvas)
        return magnets;
    const qint64 xo = gizmo.xOffset(), yo = gizmo.yOffset();
    const Rect b = canvas->bounds();
    auto desk = canvas->desk();
    for (const auto& other : desk ? desk->canvases() : std::vector<std::shared_ptr<DLCanvas>>{}) {
        if (other == canvas) {
            // Where the dragged side makes the canvas square (side handles only).
            auto square = [&](const DLLine& line) {
                magnets.push_back(DLStaticMagnetLineForSquaringCanvas::staticMagnetLineWithLine(
                    line, true, nullptr, platform::Value(std::static_pointer_cast<platform::Object>(canvas))));
            };
            if (xo != 0 && yo == 0) {
                const double x = xo < 0 ? b.maxX() - b.height() : b.minX() + b.height();
                square(DLLine{{x, 0}, {x, 1}});
            } else if (yo != 0 && xo == 0) {
                const double y = yo < 0 ? b.maxY() - b.width() : b.minY() + b.width();
                square(DLLine{{0, y}, {1, y}});
            }
            continue;
        }
        appendLinesOfCanvas(magnets, other->bounds());
    }
    // The content's edges on the dragged sides, in desk space.
    Rect content = canvas->rootGroup() ? canvas->rootGroup()->rectInCanvasSpace() : Rect();
    content.origin = Point{content.origin.x + canvas->position().x, content.origin.y + canvas->position().y};
    auto contentLine = [&](const DLLine& line) {
        // No line type and no side: the content's edge attracts any side.
        magnets.push_back(
            DLStaticMagnetLineForMovingCanvas::staticMagnetLineWithLine(line, true, 0, false, nullptr, platform::Value()));
    };
    if (xo < 0)
        contentLine(DLRectLineMinX(content));
    if (xo > 0)
        contentLine(DLRectLineMaxX(content));
    if (yo < 0)
        contentLine(DLRectLineMinY(content));
    if (yo > 0)
        contentLine(DLRectLineMaxY(content));
    return magnets;
}

// ---- moving ---------------------------------------------------------------------------------------------------

void DLCanvasView::moveCanvas(Event&, Point)
{
    using namespace platform::ui;
    auto document = this->document();
    auto desk = document ? document->selectedDesk() : nullptr;
    if (!desk || desk->selectedCanvases().empty()) {
        refreshHovers();
        return;
    }
    std::vector<std::shared_ptr<DLCanvas>> moving(desk->selectedCanvases().begin(), desk->selectedCanvases().end());
    for (const auto& canvas : moving)
        canvas->setSelection(DLCanvas::GraphicSet());

    const Point startMouse = screenMouseLocation();
    const Rect startDeskBounds = desk->bounds();
    const Point startOffset = offset();
    CursorRectsDisabledScope cursorRectsOff(window());
    platform::currentCursorSink().setCursor(platform::Cursor::standard(platform::Cursor::Shape::ClosedHand));

    const quint64 startModifiers = platform::currentModifierState().modifierFlags();
    Event event;
    {
        EventTracker first(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged | EventMask::FlagsChanged);
        event = first.next();
    }
    const bool released = event.type == EventType::LeftMouseUp;
    using platform::ModifierFlag::Option;
    if (!released && (startModifiers & Option) && platform::currentModifierState().isOptionDown()) {
        // The copies are dragged; the canvases they were made from stay.
        const QByteArray data = DLDocument::pasteboardDataWithCanvases(moving, document->library());
        auto copies = document->addCanvasesWithPasteboardData(data, false);
        if (!copies.empty())
            moving = std::move(copies);
    }

    Rect box;
    std::unordered_map<platform::ObjectKey, Point> starts;
    for (size_t i = 0; i < moving.size(); ++i) {
        box = i == 0 ? moving[i]->bounds() : box.united(moving[i]->bounds());
        starts[moving[i]->objectKey()] = moving[i]->bounds().origin;
    }
    // The desk may grow or shrink under the drag; its bounds stay as they
    // are until the release.
    desk->lockBounds();
    platform::ScopeGuard release([&] {
        desk->unlockBounds();
        m_deskStaticMagnets.clear();
    });
    {
        std::vector<std::shared_ptr<DLCanvas>> others;
        auto home = moving.front()->desk();
        for (const auto& canvas : home ? home->canvases() : desk->canvases())
            if (std::find(moving.begin(), moving.end(), canvas) == moving.end())
                others.push_back(canvas);
        m_deskStaticMagnets = staticMagnetsForCanvases(others);
    }

    if (!released) {
        EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
        for (;;) {
            const Point travel = roundedTravel(startMouse, screenMouseLocation(), zoom());
            const Rect proposed(Point{box.origin.x + travel.x, box.origin.y + travel.y}, box.size);
            auto magnet = DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(proposed, nullptr, platform::Value());
            auto aligned = DLMagnetController::shared().alignedDynamicMagnet(magnet, m_deskStaticMagnets, false, true,
                                                                             deskViewTransformer().get());
            const Point snapped = aligned ? aligned->origin() : magnet->origin();
            const Point total{snapped.x - box.origin.x, snapped.y - box.origin.y};
            for (const auto& canvas : moving) {
                const Point start = starts[canvas->objectKey()];
                canvas->setBounds(Rect(Point{start.x + total.x, start.y + total.y}, canvas->bounds().size));
            }
            refresh();
            if (tracker.next().type == EventType::LeftMouseUp)
                break;
        }
    }

    desk->unlockBounds();
    m_deskStaticMagnets.clear();
    release.dismiss();
    // The picture stays still when the desk grew or shrank at its lower left.
    const Rect endDeskBounds = desk->bounds();
    setOffset(Point{startOffset.x + startDeskBounds.origin.x - endDeskBounds.origin.x,
                    startOffset.y + startDeskBounds.origin.y - endDeskBounds.origin.y});
    adaptToCanvasResize();
    cursorRectsOff.end();
    refreshHovers();
}

// ---- resizing ---------------------------------------------------------------------------------------------

void DLCanvasView::resizeCanvas(Event&, Point point)
{
    using namespace platform::ui;
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (!canvas)
        return;
    const Point startMouse = screenMouseLocation();
    const Rect start = canvas->bounds();
    auto gizmo = std::dynamic_pointer_cast<DLResizeCanvasGizmo>(
        canvas->gizmoAtPoint(point, *canvasViewTransformerForCanvas(canvas)));
    if (!gizmo)
        return;
    const qint64 xo = gizmo->xOffset(), yo = gizmo->yOffset();
    // The handle itself snaps, not the mouse that grabbed it off its centre.
    const Point handleView = canvasViewTransformerForCanvas(canvas)->viewPointForModelPoint(gizmo->position());
    const Point handleStart{startMouse.x + handleView.x - point.x, startMouse.y + handleView.y - point.y};

    desk->lockBounds();
    platform::ScopeGuard release([&] {
        desk->unlockBounds();
        m_deskStaticMagnets.clear();
    });
    m_deskStaticMagnets = staticMagnetsForResizingCanvas(canvas, *gizmo);

    EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
    while (tracker.next().type != EventType::LeftMouseUp) {
        const auto desktop = deskViewTransformer();
        const Point mouse = desktop->modelPointForViewPoint(mousePosition());
        auto magnet = DLDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition(mouse, xo, yo, nullptr,
                                                                                     platform::Value());
        auto aligned = DLMagnetController::shared().alignedDynamicMagnet(magnet, m_deskStaticMagnets, false, true,
                                                                         desktop.get());
        const Point snapped = aligned ? aligned->origin() : magnet->origin();
        const Point travel = roundedTravel(handleStart, convertPointToScreen(viewPointForDeskPoint(snapped)), zoom());

        // From the start rect, so steps never add up; the left or bottom
        // edge moves only for a handle on that side. Never below 1 unit,
        // the edge opposite the dragged one staying where it was.
        const qint64 qx = (xo - 1) / 2, qy = (yo - 1) / 2;
        double width = start.width() + double(xo) * travel.x;
        double x = start.minX() - double(qx) * travel.x;
        double height = start.height() + double(yo) * travel.y;
        double y = start.minY() - double(qy) * travel.y;
        if (width < 1) {
            x += double(xo - 1) * (1 - width) * 0.5;
            width = 1;
        }
        if (height < 1) {
            y += double(yo - 1) * (1 - height) * 0.5;
            height = 1;
        }
        const Rect proposed(x, y, width, height);

        // The content keeps its place on the desk: the canvas's reference
        // corner is its top left when flipped, else its bottom left.
        const Rect now = canvas->bounds();
        const bool flipped = canvas->isFlipped();
        const Point cornerNow{now.minX(), flipped ? now.maxY() : now.minY()};
        const Point cornerNew{proposed.minX(), flipped ? proposed.maxY() : proposed.minY()};
        const auto graphics = canvas->allGraphics();
        DLCanvas::GraphicSet all;
        for (const auto& graphic : graphics)
            all.insert(graphic);
        canvas->moveGraphics(all, Point{cornerNow.x - cornerNew.x, cornerNow.y - cornerNew.y});
        canvas->setBounds(proposed);
        refresh();
    }

    desk->unlockBounds();
    m_deskStaticMagnets.clear();
    release.dismiss();
    adaptToCanvasResize();
}
