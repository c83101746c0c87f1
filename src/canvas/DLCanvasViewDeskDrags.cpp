// The drags that move things other than graphics: panning the desk with
// the space bar held, the origin of the selected canvas (with the question
// that may also flip its y axis), point and rectangle variables by their
// handles, user guides (copied with Option, deleted when dragged off the
// canvas) and the cap-inset lines of a control canvas.

#include "canvas/DLCanvasView.h"

#include "canvas/DLCanvasViewTransformers.h"

#include "foundation/DLGeometry.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"
#include "model/editing/DLStaticMagnetLineCustom.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/Services.h"
#include "platform/ui/CursorRects.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/UiServices.h"
#include "ui/foundation/DLAlert.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventTracker;
using platform::ui::EventType;

namespace {

// Changes of the modifier keys alone are not in this mask, so Option pressed or released in the
// middle of a handle drag takes effect with the next mouse movement.
constexpr quint64 kHandleDragMask = platform::ui::EventMask::LeftMouseUp | platform::ui::EventMask::LeftMouseDragged;
// Closer than this, two origins are one.
constexpr double kOriginTolerance = 0.001;

bool handleDragOptionHeld()
{
    return platform::currentModifierState().isOptionDown();
}

// Rounds to the nearest multiple of 0.5, ties going away from zero: 3.2 gives 3, 3.3 gives 3.5 and
// -0.25 gives -0.5.
double roundedToHalf(double value)
{
    return std::round(value * 2) / 2;
}

// Whether the infinite line crosses the outline of the rect at two distinct
// points: it runs through the rect (or along one of its edges), not just
// through a corner or outside.
bool lineCrossesRect(const DLLine& line, const Rect& rect)
{
    const double dx = line.end.x - line.start.x, dy = line.end.y - line.start.y;
    const double length = std::hypot(dx, dy);
    // Written as a negated comparison so that NaN coordinates are refused along with a line whose
    // two points coincide. Both would spoil the divisions by length below.
    if (!(length > 0))
        return false;
    // The line has no ends, so the range starts unbounded instead of at the two given points; a
    // guide counts as crossing even when both its points lie outside the rect.
    double enter = -std::numeric_limits<double>::infinity();
    double leave = std::numeric_limits<double>::infinity();
    // Liang–Barsky clipping on the closed rect, t in units of length.
    const double p[4] = {-dx / length, dx / length, -dy / length, dy / length};
    // For a 100 by 50 rect at the origin and a line from (30, 0) straight towards positive y, p is
    // 0, 0, -1, 1 and q is 30, 70, 0, 50. The first two pass as parallel, enter becomes 0 and
    // leave 50, so the line crosses.
    const double q[4] = {line.start.x - rect.minX(), rect.maxX() - line.start.x, line.start.y - rect.minY(),
                         rect.maxY() - line.start.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            // The line runs parallel to this edge. A negative q puts it outside, while zero puts
            // it exactly on the edge, which still counts as inside.
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    // A line through a corner alone enters and leaves at the same t, and one that misses the rect
    // leaves before it enters. Because p was divided by the length, the margin is a distance in
    // the rect's own units and does not depend on how far apart the line's points are.
    return leave - enter > 1e-9;
}

// The three questions after an origin move.
enum class OriginQuestion { FlipToUp, FlipToDown, Plain };

// Judged from the canvas's present origin and flip, so it must be asked after the origin is set
// and before the flip changes. On a canvas 200 high, y = 200 unflipped gives FlipToDown and y = 0
// flipped gives FlipToUp. The three web targets never get FlipToUp and fall through to Plain.
OriginQuestion originQuestionForCanvas(const DLCanvas& canvas, const DLDocument& document)
{
    const double y = canvas.origin().y;
    const quint64 target = document.operatingSystem();
    const bool webTarget = target == DLDocument::TargetJavaScript || target == DLDocument::TargetHTMLCSS
                           || target == DLDocument::TargetSVG;
    if (std::abs(y) <= kOriginTolerance && canvas.isFlipped() && !webTarget)
        return OriginQuestion::FlipToUp;
    if (std::abs(y - canvas.height()) <= kOriginTolerance && !canvas.isFlipped())
        return OriginQuestion::FlipToDown;
    return OriginQuestion::Plain;
}

} // namespace

// ---- panning --------------------------------------------------------------------------------------------

void DLCanvasView::moveDesk(Event&)
{
    using namespace platform::ui;
    // Screen coordinates, because the view scrolls under the mouse during the pan and a position
    // measured in the view would shift with each step.
    const Point startMouse = screenMouseLocation();
    const Point startOffset = offset();
    {
        // Key repeats of the held space bar are taken here, so they do not
        // pile up for after the pan.
        EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged | EventMask::KeyDown);
        while (tracker.next().type != EventType::LeftMouseUp) {
            const Point mouse = screenMouseLocation();
            const double z = zoom();
            // Always computed from the press, so rounding in the scrolling cannot add up. The
            // offset moves against the mouse: at zoom 2, dragging 40 to the right lowers x by 20.
            setOffset(Point{startOffset.x + (startMouse.x - mouse.x) / z, startOffset.y + (startMouse.y - mouse.y) / z});
            scrollToOffset();
        }
    }
    if (auto desk = this->desk())
        desk->unlockBounds();
    redisplay();
    refreshHovers();
}

// ---- the origin -----------------------------------------------------------------------------------------------

bool DLCanvasView::isOriginVisible() const
{
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    // The origin needs exactly one selected canvas to belong to, and a locked origin is not shown
    // at all.
    if (!canvas || canvas->isOriginLocked())
        return false;
    const auto& selection = canvas->selection();
    if (selection.empty())
        return true;
    // One member stands for the whole selection here; the other selected graphics are not looked
    // at.
    std::shared_ptr<DLGraphic> graphic = *selection.begin();
    auto bezier = std::dynamic_pointer_cast<DLBezier>(graphic);
    // The test starts at the graphic's group, so the graphic's own transform does not count. A
    // Bézier in point editing is the exception and is tested itself.
    if (!(bezier && bezier->isBeingEdited()))
        if (auto group = graphic->group())
            graphic = group;
    auto rectangular = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic);
    if (!rectangular)
        return true;
    // An identity comparison: the origin shows only if the first transformed graphic found in the
    // hierarchy is the canvas's root group, not some group in between.
    return rectangular->firstTransformedGraphicInHierarchy() == std::static_pointer_cast<DLRectangularGraphic>(canvas->rootGroup());
}

void DLCanvasView::setIsOriginHovered(bool hovered)
{
    // Called with an unchanged value this does nothing, which spares a redisplay.
    if (hovered == m_isOriginHovered)
        return;
    m_isOriginHovered = hovered;
    redisplay();
}

// Shows the origin moving with undo registration off, then puts it back and makes the move once as
// a registered change. The undo group around that change is closed by the answer to the sheet,
// which may keep the move, add a flip or undo it all.
void DLCanvasView::moveOrigin(Event&)
{
    auto document = this->document();
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (!canvas || !document)
        return;
    const Point startOrigin = canvas->origin();
    setIsOriginHovered(true);
    DLUndoManager& undo = document->undoManager();
    // One group from the press to the answer; the automatic group of the
    // event waits for it to close.
    undo.beginUndoGrouping();
    bool groupOpen = true;
    // Closes the group if the method is left before one of the paths below takes over. Whoever
    // closes it, or hands it on, clears groupOpen first so that it is ended exactly once.
    platform::ScopeGuard closeGroup([&] {
        if (groupOpen)
            undo.endUndoGrouping();
    });
    canvas->updateStaticMagnetsWithGraphic(nullptr);
    {
        // The steps only show the origin moving; the one change that stays
        // is made after the release.
        undo.disableUndoRegistration();
        // Disabling must be matched by exactly one enabling. The guard does it when the origin
        // came back to its start; otherwise it is dismissed and registration is enabled by hand a
        // little earlier.
        platform::ScopeGuard enable([&] { undo.enableUndoRegistration(); });
        EventTracker tracker(window(), kHandleDragMask);
        while (tracker.next().type != EventType::LeftMouseUp) {
            const auto transformer = selectedCanvasTransformer();
            const Point model = transformer->modelPointForViewPoint(mousePosition());
            auto magnet = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(model, nullptr, platform::Value());
            auto aligned = DLMagnetController::shared().alignedDynamicMagnet(
                magnet, canvas->staticMagnets(), document->usePixelGrid(), document->useGuides(), transformer.get());
            // The rounding comes after the snapping, so the origin ends on a half unit even when
            // the magnet does not: a magnet at 10.3 gives 10.5. Without an aligned magnet the raw
            // mouse point is rounded instead.
            const Point snapped = aligned ? aligned->origin() : model;
            canvas->setOrigin(Point{roundedToHalf(snapped.x), roundedToHalf(snapped.y)});
            refresh();
        }
        const Point dropped = canvas->origin();
        const bool back = std::abs(dropped.x - startOrigin.x) <= kOriginTolerance
                          && std::abs(dropped.y - startOrigin.y) <= kOriginTolerance;
        // Restored while registration is still off. The registered change that follows then leads
        // from the origin before the drag to the dropped one, not from the last step of the loop.
        canvas->setOrigin(startOrigin);
        if (!back) {
            enable.dismiss();
            undo.enableUndoRegistration();
            canvas->setOrigin(dropped);
        }
    }
    canvas->clearStaticMagnets();
    const Point dropped = canvas->origin();
    // Nothing was moved, so there is no question to ask: the group is closed here and the hover
    // highlight is taken off.
    if (std::abs(dropped.x - startOrigin.x) <= kOriginTolerance
        && std::abs(dropped.y - startOrigin.y) <= kOriginTolerance) {
        groupOpen = false;
        undo.endUndoGrouping();
        refresh();
        setIsOriginHovered(false);
        return;
    }

    const OriginQuestion question = originQuestionForCanvas(*canvas, *document);
    DLAlert alert;
    const QString closing = QStringLiteral(
        "Do you wish to move the origin and flip the Y axis?\n\n"
        "This affects the displayed coordinates of graphic objects as well as coordinates in the generated code.");
    if (question == OriginQuestion::Plain) {
        alert.setMessageText(QStringLiteral("Are you sure you want to move the origin?"));
        alert.setInformativeText(QStringLiteral("Position of the origin affects displayed coordinates of graphic "
                                                "objects as well as coordinates in the generated code."));
        alert.addButtonWithTitle(QStringLiteral("Move"));
        alert.addButtonWithTitle(QStringLiteral("Cancel"));
    } else {
        alert.setMessageText(QStringLiteral("Are you sure you want to move the origin and flip the Y axis?"));
        alert.setInformativeText(
            (question == OriginQuestion::FlipToUp
                 ? QStringLiteral("You have moved the origin to the bottom of the canvas. In such case, the Y axis "
                                  "should usually point upwards, but it currently points downwards.")
                 : QStringLiteral("You have moved the origin to the top of the canvas. In such case, the Y axis "
                                  "should usually point downwards, but it currently points upwards."))
            + QStringLiteral("\n\n") + closing);
        alert.addButtonWithTitle(QStringLiteral("Move Origin and Flip"));
        alert.addButtonWithTitle(QStringLiteral("Move Origin"));
        alert.addButtonWithTitle(QStringLiteral("Cancel"));
    }
    // The group stays open until the answer, which may come after this
    // press has been handled.
    groupOpen = false;
    closeGroup.dismiss();
    // The answer can arrive after the document, the canvas or the view is gone, so the handler
    // holds none of them alive and checks each one before use.
    const std::weak_ptr<DLDocument> weakDocument = document;
    const std::weak_ptr<DLCanvas> weakCanvas = canvas;
    QPointer<DLCanvasView> view(this);
    alert.beginSheetModalForWindow(window(), [weakDocument, weakCanvas, view](platform::ui::ModalResponse response) {
        using platform::ui::ModalResponseCode::AlertFirstButton;
        using platform::ui::ModalResponseCode::AlertSecondButton;
        auto document = weakDocument.lock();
        auto canvas = weakCanvas.lock();
        if (!document)
            return;
        DLUndoManager& undo = document->undoManager();
        // Worked out again from the canvas instead of captured, and before setIsFlipped below,
        // since the flip itself would turn the answer into another one. It decides what the second
        // button meant.
        const OriginQuestion asked =
            canvas ? originQuestionForCanvas(*canvas, *document) : OriginQuestion::Plain;
        bool cancelled = false;
        if (response == AlertFirstButton) {
            if (asked != OriginQuestion::Plain && canvas) {
                canvas->setIsFlipped(!canvas->isFlipped());
                undo.setActionName(QStringLiteral("Move Origin and Flip Y Axis"));
            } else {
                undo.setActionName(QStringLiteral("Move Origin"));
            }
        } else if (response == AlertSecondButton && asked != OriginQuestion::Plain) {
            undo.setActionName(QStringLiteral("Move Origin"));
        } else {
            cancelled = true;
        }
        // The group is ended before the undo, so that the cancel takes back the finished move as
        // one step.
        undo.endUndoGrouping();
        if (cancelled)
            undo.undo();
        if (view) {
            view->refresh();
            view->setIsOriginHovered(false);
        }
    });
}

// ---- variables ---------------------------------------------------------------------------------------------

void DLCanvasView::moveVariable(Event&, Point point)
{
    const Point startMouse = screenMouseLocation();
    auto gizmo = std::dynamic_pointer_cast<DLMovePointVariableGizmo>(gizmoAtPoint(point));
    auto desk = this->desk();
    if (!gizmo || !desk) {
        refreshHovers();
        return;
    }
    desk->lockBounds();
    platform::ScopeGuard unlock([&] { desk->unlockBounds(); });
    platform::ui::CursorRectsDisabledScope cursorRectsOff(window());
    if (auto canvas = gizmo->canvas())
        platform::currentCursorSink().setCursor(
            gizmo->dragCursorForPoint(point, *canvasViewTransformerForCanvas(canvas)));

    auto variable = gizmo->variable();
    // A rectangle's move gizmo also passes the cast to the point gizmo above, so this second cast
    // tells which of the two values the variable holds.
    const bool isRect = std::dynamic_pointer_cast<DLMoveRectVariableGizmo>(gizmo) != nullptr;
    const Rect startRect = isRect && variable ? variable->rectValue() : Rect();
    const Point startPoint = !isRect && variable ? variable->pointValue() : Point();
    {
        EventTracker tracker(window(), kHandleDragMask);
        while (tracker.next().type != EventType::LeftMouseUp) {
            const Point mouse = screenMouseLocation();
            const double z = zoom();
            // The distance is rounded, not the result, so a variable keeps its fraction: at zoom 2
            // a movement of 25 gives 12.5, rounded to 13, and 3.5 becomes 16.5. Measuring from the
            // press keeps the steps from adding up.
            Point d{std::round((mouse.x - startMouse.x) / z), std::round((mouse.y - startMouse.y) / z)};
            auto canvas = gizmo->canvas();
            // On a flipped canvas y runs the other way, so the vertical distance changes sign.
            if (canvas && canvas->isFlipped())
                d.y = -d.y;
            if (variable) {
                if (isRect)
                    variable->setRectValue(Rect(Point{startRect.origin.x + d.x, startRect.origin.y + d.y},
                                                startRect.size));
                else
                    variable->setPointValue(Point{startPoint.x + d.x, startPoint.y + d.y});
            }
            refresh();
        }
    }
    cursorRectsOff.end();
    refreshHovers();
}

void DLCanvasView::resizeVariable(Event&, Point point)
{
    auto gizmo = std::dynamic_pointer_cast<DLResizeRectVariableGizmo>(gizmoAtPoint(point));
    if (!gizmo) {
        refreshHovers();
        return;
    }
    auto variable = gizmo->variable();
    const Rect start = variable ? variable->rectValue() : Rect();
    {
        EventTracker tracker(window(), kHandleDragMask);
        while (tracker.next().type != EventType::LeftMouseUp) {
            const Point mouse = mousePosition();
            const double z = zoom();
            const qint64 dx = qint64(std::round((mouse.x - point.x) / z));
            qint64 dy = qint64(std::round((mouse.y - point.y) / z));
            // The offsets tell which side the handle sits on: -1 for the low edge, 1 for the high
            // edge and 0 for neither, which leaves that dimension alone.
            const qint64 kx = gizmo->xOffset();
            qint64 ky = gizmo->yOffset();
            auto canvas = gizmo->canvas();
            if (canvas && canvas->isFlipped()) {
                // With both signs turned, the product ky * dy and so the height stay the same;
                // what changes is which edge moves. For ky = 1 and dy = 5 the height still grows
                // by 5, but y now drops by 5.
                ky = -ky;
                dy = -dy;
            }
            // Integer division truncating towards zero: only the left (or
            // lower) edge moves the origin with the mouse.
            double width = start.width() + double(kx * dx);
            // Take x = 10, width = 40 and dx = 5. With kx = -1 the result is x = 15 and width 35,
            // with kx = 1 it is x = 10 and width 45. With kx = 0 the division -1 / 2 gives 0 and
            // nothing changes.
            double x = start.minX() - double(((kx - 1) / 2) * dx);
            double height = start.height() + double(ky * dy);
            double y = start.minY() - double(((ky - 1) / 2) * dy);
            // A drag past the opposite edge leaves an empty rectangle at that
            // edge instead of a negative size.
            if (width < 0) {
                // With x = 10, width = 40, kx = -1 and dx = 60, the width comes to -20 and x to
                // 70; the correction of -20 brings x back to 50, the right edge. For kx = 1 the
                // factor is zero and x stays at the left edge.
                x += double(kx - 1) * (-width) * 0.5;
                width = 0;
            }
            if (height < 0) {
                // Uses ky after the turn for a flipped canvas, so the fixed edge is the right one
                // there too.
                y += double(ky - 1) * (-height) * 0.5;
                height = 0;
            }
            if (variable)
                variable->setRectValue(Rect(x, y, width, height));
            refresh();
        }
    }
    refreshHovers();
}

// ---- guides ------------------------------------------------------------------------------------------------------

void DLCanvasView::moveCustomLineMagnet(Event&)
{
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    const auto transformer = selectedCanvasTransformer();
    auto gizmo = std::dynamic_pointer_cast<DLMoveCustomLineMagnetGizmo>(gizmoAtPoint(mousePosition()));
    auto guide = gizmo ? gizmo->magnet() : nullptr;
    if (!canvas || !guide) {
        refreshHovers();
        return;
    }
    const Point startMouse = transformer->modelPointForViewPoint(mousePosition());
    const DLLine line = guide->line();
    const Point start = line.start;
    // Kept from the press so that each replacement guide has the same angle and the same distance
    // between its two points.
    const Point direction{line.end.x - line.start.x, line.end.y - line.start.y};
    platform::ui::CursorRectsDisabledScope cursorRectsOff(window());
    platform::currentCursorSink().setCursor(gizmo->dragCursorForPoint(mousePosition(), *transformer));
    // Only Option held at the press asks for a copy; pressed later it just switches to half steps.
    // The copy is made in the loop, so a click without any movement adds none.
    bool duplicatePending = handleDragOptionHeld();

    {
        EventTracker tracker(window(), kHandleDragMask);
        while (tracker.next().type != EventType::LeftMouseUp) {
            canvas->beginChanges();
            // Puts the copy, the removal and the replacement of one pass into a single change, and
            // closes the bracket on the break below as well.
            platform::ScopeGuard closeBracket([&] { canvas->endChanges(); });
            const bool option = handleDragOptionHeld();
            // Fetched on each pass, because the previous pass removed the guide it started with
            // and put another in its place.
            auto current = gizmo->magnet();
            if (!current)
                break;
            if (duplicatePending && option) {
                // The copy stays where the guide was.
                canvas->addCustomLineMagnetWithLine(current->line());
                duplicatePending = false;
            }
            const Point mouse = selectedCanvasTransformer()->modelPointForViewPoint(mousePosition());
            Point moved{start.x + mouse.x - startMouse.x, start.y + mouse.y - startMouse.y};
            // Whole units normally, half units with Option: 12.3 becomes 12 or 12.5.
            moved = option ? Point{roundedToHalf(moved.x), roundedToHalf(moved.y)}
                           : Point{std::round(moved.x), std::round(moved.y)};
            canvas->removeCustomLineMagnet(current);
            auto replacement = canvas->addCustomLineMagnetWithLine(
                DLLine{moved, Point{moved.x + direction.x, moved.y + direction.y}});
            // The old guide is no longer on the canvas, so both the gizmo and the hover state must
            // follow the new one; the next pass and the final check find the guide through the
            // gizmo.
            gizmo->setMagnet(replacement);
            m_hoveredMagnet = replacement;
            platform::currentCursorSink().setCursor(
                gizmo->dragCursorForPoint(mousePosition(), *selectedCanvasTransformer()));
        }
    }
    // Ended here and not at the end of the scope, so the cursor rects are back before the hovers
    // are refreshed.
    cursorRectsOff.end();
    refreshHovers();

    // A guide that no longer crosses its canvas is gone.
    auto dropped = gizmo->magnet();
    // On a canvas 100 wide an upright guide at x = 100 lies along the edge and stays, while one at
    // 101 is removed. The check also runs after a click without movement.
    if (dropped && !lineCrossesRect(dropped->line(), Rect(0, 0, canvas->width(), canvas->height()))) {
        canvas->removeCustomLineMagnet(dropped);
        platform::ui::currentDisappearingItemEffect().showAtGlobalPoint(
            mapToGlobal(widgetPointForPoint(mousePosition())).toPoint());
        gizmo->setMagnet(nullptr);
        refreshHovers();
    }
}

// ---- cap insets -------------------------------------------------------------------------------------------------

void DLCanvasView::moveCapInset(Event&)
{
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    auto gizmo = std::dynamic_pointer_cast<DLMoveCapInsetGizmo>(gizmoAtPoint(mousePosition()));
    if (!canvas || !gizmo) {
        refreshHovers();
        return;
    }
    const Point startMouse = selectedCanvasTransformer()->modelPointForViewPoint(mousePosition());
    const double from = gizmo->positionFromOrigin();
    const bool vertical = gizmo->isVertical();
    // The partner line, fixed for the whole drag. The comparison is exact and tries left or top
    // first, so if both lines coincide the right or bottom one becomes the partner.
    const double other = vertical ? (from == canvas->capLeftPosition() ? canvas->capRightPosition()
                                                                       : canvas->capLeftPosition())
                                  : (from == canvas->capTopPosition() ? canvas->capBottomPosition()
                                                                      : canvas->capTopPosition());
    platform::ui::CursorRectsDisabledScope cursorRectsOff(window());
    platform::currentCursorSink().setCursor(gizmo->dragCursorForPoint(mousePosition(), *selectedCanvasTransformer()));
    canvas->setDraggedCapInsetGizmo(gizmo);
    platform::ScopeGuard undrag([&] { canvas->setDraggedCapInsetGizmo(nullptr); });
    {
        EventTracker tracker(window(), kHandleDragMask);
        // Unlike the other handle loops this one handles the release too, so the line ends where
        // the button came up even if no drag event reported that point.
        for (;;) {
            const Event event = tracker.next();
            const Point mouse = selectedCanvasTransformer()->modelPointForViewPoint(mousePosition());
            // Adding the press distance keeps the line from jumping to the mouse: grabbed at 11
            // with the line at 10, a mouse at 15 asks for 14. The gizmo takes the position the
            // canvas returns, not the one asked for.
            const double placed = vertical ? canvas->setVerticalCap1(other, mouse.x + from - startMouse.x)
                                           : canvas->setHorizontalCap1(other, mouse.y + from - startMouse.y);
            gizmo->setPositionFromOrigin(placed);
            if (event.type == EventType::LeftMouseUp)
                break;
            refresh();
        }
    }
    // Cleared before the hovers are refreshed; the guard covers only an earlier exit and is
    // dismissed so as not to clear it again.
    canvas->setDraggedCapInsetGizmo(nullptr);
    undrag.dismiss();
    cursorRectsOff.end();
    refreshHovers();
}
