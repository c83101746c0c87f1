// Where the canvas view goes and how: the zoom steps, animated zooms and
// moves, fitting the desk, focusing on canvases and rects, the wheel, the
// pinch and the zoom pop-up.

#include "canvas/DLCanvasView.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/ui/Control.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using platform::Point;
using platform::Rect;

namespace {

constexpr int kLastStep = int(std::size(DLCanvasView::kZoomSteps)) - 1;

// Reads the keyboard as it is now, not the modifiers stored in an event, so an animation step
// notices Option being pressed or let go midway.
bool isOptionHeld()
{
    return (platform::currentModifierState().modifierFlags() & platform::ModifierFlag::Option) != 0;
}

// Halves move away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
double roundHalfAwayFromZero(double value)
{
    return std::round(value);
}

} // namespace

void DLCanvasView::zoomIn()
{
    // The zoom moves the content under a mouse that may be still, so a mouse move is made by hand
    // afterwards to run the usual mouseMoved handling.
    zoomBy(1);
    auto event = platform::ui::Event::mouse(platform::ui::EventType::MouseMoved, Point{});
    mouseMoved(event);
}

void DLCanvasView::zoomOut()
{
    zoomBy(-1);
    auto event = platform::ui::Event::mouse(platform::ui::EventType::MouseMoved, Point{});
    mouseMoved(event);
}

void DLCanvasView::zoomActual()
{
    // Drops a point left from an earlier zoom about the mouse, so that this one starts from the
    // middle.
    resetZoomingPointOfInterest();
    animateToZoom(1, offset(), kZoomDuration);
}

// Moves along kZoomSteps by whole steps and animates there. The start is the zoom reached so far,
// so a call during an animation counts from its present value, not from its end.
void DLCanvasView::zoomBy(double steps)
{
    if (!desk() || !document() || !std::isfinite(steps))
        return;
    const double current = zoom();
    // The first step not below the zoom (above 24 that is the last one).
    int index = 0;
    while (index < kLastStep && kZoomSteps[index] < current)
        ++index;
    // Between two steps, going out starts from the one below.
    const int snap = kZoomSteps[index] > current && steps < 0 ? 1 : 0;
    zoomAboutMouseWhileOptionIsHeld();
    // The fraction is dropped towards zero on both sides: 2.7 gives 2 and -2.7 gives -2.
    const int n = steps < 0 ? -int(std::floor(-steps)) : int(std::floor(steps));
    // With the zoom between steps 3 and 4, index is 4: one step in gives 5, one step out gives 4 -
    // 1 - 1 = 2. Past either end the clamp stays on the end step.
    const int target = std::clamp(index - snap + n, 0, kLastStep);
    animateToZoom(kZoomSteps[target], offset(), kZoomDuration);
}

// Starts an animation to the given zoom and offset, or redirects the running one. The values come
// back through transitionDidChangeValues, which applies them to the view.
void DLCanvasView::animateToZoom(double zoom, Point offset, double duration)
{
    if (!desk() || !document() || !std::isfinite(zoom))
        return;
    // Tiles are made for where the animation heads, not for its steps.
    setTargetZoom(zoom);
    // Read back from the member so that the animation ends on exactly the value setTargetZoom
    // stored.
    const double z = m_targetZoom;
    const Point o{roundHalfAwayFromZero(offset.x), roundHalfAwayFromZero(offset.y)};
    const Point from = this->offset();
    DLTransitionValues end;
    DLTransitionValues start;
    if (isOptionHeld()) {
        // The offset is left out here, so the steps do not call setOffset and the zoom about the
        // mouse is not pulled towards a fixed centre. The offset argument then has no effect.
        end = {{QStringLiteral("zoom"), z}};
        start = {{QStringLiteral("zoom"), this->zoom()}};
    } else {
        end = {{QStringLiteral("offsetX"), o.x}, {QStringLiteral("offsetY"), o.y}, {QStringLiteral("zoom"), z}};
        start = {{QStringLiteral("offsetX"), from.x}, {QStringLiteral("offsetY"), from.y},
                 {QStringLiteral("zoom"), this->zoom()}};
    }
    if (m_transition) {
        // Goes on from where it is, towards the new end.
        m_transition->setEndValues(end);
        // The duration passed in is not used in this case; only the end changes.
        return;
    }
    // Cleared before the transition is made, because transitionDidFinish may run inside the call
    // below, when m_transition is still null. Without the flag a finished transition would be
    // stored, and later zooms would only change its end values.
    m_transitionFinished = false;
    auto transition = DLTransition::transitionWithDuration(duration, start, end, 1.0 / 60, this, m_transitionTimers,
                                                           m_transitionClock);
    // A transition without duration has finished before it is returned.
    if (!m_transitionFinished)
        m_transition = std::move(transition);
}

void DLCanvasView::setTransitionTiming(DLTransitionTimerFactory timers, DLTransitionClock clock)
{
    m_transitionTimers = std::move(timers);
    m_transitionClock = std::move(clock);
}

void DLCanvasView::stopTransition()
{
    if (!m_transition)
        return;
    // Moved out first, so m_transition is already null while the transition stops. Without a
    // delegate it reports no finish, and the view stays at the zoom and offset it had reached.
    auto transition = std::move(m_transition);
    transition->setDelegate(nullptr);
    transition->stopTransition();
}

void DLCanvasView::transitionDidChangeValues(DLTransition&, const DLTransitionValues& values)
{
    RefreshBatch batch(*this);
    // Must come before setZoom: the model point under the mouse is worked out at the old zoom, and
    // that is the point to hold in place at the new one.
    zoomAboutMouseWhileOptionIsHeld();
    if (const auto it = values.find(QStringLiteral("zoom")); it != values.end())
        setZoom(it->second);
    const auto x = values.find(QStringLiteral("offsetX"));
    const auto y = values.find(QStringLiteral("offsetY"));
    if (x != values.end() && y != values.end())
        setOffset(Point{x->second, y->second});
    scrollToOffset();
    refresh();
}

void DLCanvasView::transitionDidFinish(DLTransition& transition)
{
    scrollToOffset();
    m_transitionFinished = true;
    // Does not match when the transition finishes while still being made; m_transitionFinished
    // covers that case.
    if (m_transition.get() == &transition)
        m_transition.reset();
}

double DLCanvasView::bestZoomForZoom(double zoom)
{
    if (!std::isfinite(zoom))
        return 1;
    // Rounds down to a power of two, so 3 gives 2 and 0.7 gives 0.5. Clamping first keeps zero and
    // negative values away from the logarithm.
    return std::exp2(std::floor(std::log2(std::clamp(zoom, kMinimumZoom, kMaximumZoom))));
}

void DLCanvasView::zoomToFitDesk()
{
    RefreshBatch batch(*this);
    auto desk = this->desk();
    if (!desk || !document())
        return;
    const Rect bounds = desk->bounds();
    // Written as negated comparisons so that a NaN size is turned away along with zero and
    // negative ones, before the divisions below.
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return;
    const platform::Size visible = visibleAreaSize();
    // The tighter direction decides: 1000 by 600 visible over a desk of 3000 by 1200 gives the
    // smaller of 0.33 and 0.5, which is then rounded down.
    const double z = bestZoomForZoom(std::min(visible.width / bounds.width(), visible.height / bounds.height()));
    // A running animation would overwrite the zoom and offset set here at its next step.
    stopTransition();
    setTargetZoom(z);
    setZoom(z);
    setOffset(Point{bounds.width() / 2, bounds.height() / 2});
    scrollToOffset();
    resetZoomingPointOfInterest();
}

// ---- focus -----------------------------------------------------------------------------------------

void DLCanvasView::focusOnNormalizedPoint(Point point, const std::shared_ptr<DLCanvas>& canvas, double duration)
{
    auto desk = this->desk();
    if (!canvas || !desk || !std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    const Rect d = desk->bounds();
    // The point is a fraction of the canvas's size: (0.5, 0.25) on an 800 by 600 canvas at (100,
    // 50) is (500, 200) on the desk. The offset is counted from the desk's corner, so the desk's
    // origin is subtracted below.
    const Point deskPoint{canvas->position().x + point.x * canvas->width(),
                          canvas->position().y + point.y * canvas->height()};
    animateToZoom(zoom(), Point{deskPoint.x - d.minX(), deskPoint.y - d.minY()}, duration);
}

void DLCanvasView::focusOnCanvas(const std::shared_ptr<DLCanvas>& canvas, double duration)
{
    if (!canvas)
        return;
    // The desk is switched first, since focusOnRect measures against the view's current desk.
    if (auto desk = canvas->desk(); desk && desk != this->desk())
        setDesk(desk);
    focusOnCanvases({canvas}, duration);
}

void DLCanvasView::focusOnCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases, double duration)
{
    Rect united;
    bool any = false;
    for (const auto& canvas : canvases) {
        if (!canvas)
            continue;
        // The first canvas replaces the empty rect instead of being united with it, so the rect's
        // initial value cannot affect the result.
        united = any ? united.united(canvas->bounds()) : canvas->bounds();
        any = true;
    }
    if (any)
        focusOnRect(united, false, duration);
}

void DLCanvasView::focusOnCanvasRect(const std::shared_ptr<DLCanvas>& canvas, const Rect& rect, double duration)
{
    if (!canvas)
        return;
    Rect r = rect;
    // A rect without area means the whole canvas.
    if (r.width() == 0 || r.height() == 0)
        r = Rect(0, 0, canvas->width(), canvas->height());
    r.origin = Point{r.minX() + canvas->position().x, r.minY() + canvas->position().y};
    focusOnRect(r, true, duration);
}

void DLCanvasView::focusOnRect(const Rect& rect, bool onlyZoomOut, double duration)
{
    auto desk = this->desk();
    if (!desk || !document())
        return;
    const Rect d = desk->bounds();
    const Point centre{rect.midX() - d.minX(), rect.midY() - d.minY()};
    const platform::Size visible = visibleAreaSize();
    // Leaves 50 view units free in each direction, 25 on either side. With 850 by 650 visible and
    // a 400 by 400 rect the ratios are 2 and 1.5, so 1.5 is rounded down to 1.
    const double space = std::min((visible.width - 50) / rect.width(), (visible.height - 50) / rect.height());
    double z = bestZoomForZoom(std::isfinite(space) && space > 0 ? space : kMaximumZoom);
    // Never goes closer than the present zoom: if 1 would fit, a view at 4 goes to 1 and a view at
    // 0.5 stays there.
    if (onlyZoomOut)
        z = std::min(zoom(), std::max(z, kMinimumZoom));
    animateToZoom(z, centre, duration);
}

// ---- wheel and pinch --------------------------------------------------------------------------------

void DLCanvasView::scrollWheel(platform::ui::Event& event)
{
    // A trackpad's scrolling would fight the animation.
    if (m_transition && event.hasPreciseScrollingDeltas)
        return;
    if (event.type != platform::ui::EventType::ScrollWheel)
        return;
    platform::ui::Event current = event;
    {
        platform::ui::EventTracker tracker(window(), platform::ui::EventMask::Any);
        for (;;) {
            // Alt (Option) or Ctrl with the wheel zooms, as in other drawing
            // programs here. X11 turns an Alt+wheel into a horizontal delta,
            // so the zoom takes whichever axis the delta comes on.
            const quint64 zoomKeys = platform::ModifierFlag::Option | platform::ModifierFlag::Command;
            const double delta = current.deltaY != 0 ? current.deltaY : current.deltaX;
            // Each event counts as one step, whatever the size of its delta. Both keys zoom, but
            // only Option makes zoomBy hold the point under the mouse.
            if ((current.modifierFlags & zoomKeys) != 0 && delta != 0) {
                zoomBy(delta > 0 ? 1 : -1);
                mouseMoved(current);
            } else if (auto* scrollView = enclosingScrollView()) {
                scrollView->scrollWheel(current);
            }
            // The whole burst of wheel events in one call.
            current = tracker.next();
            if (current.type != platform::ui::EventType::ScrollWheel) {
                // The event that ends the burst (a key going up, a click) is
                // not the loop's: it is handled as usual once the loop ends.
                tracker.putBack();
                break;
            }
        }
    }
    // Runs once for the burst, after the tracker's scope has ended.
    refresh();
}

void DLCanvasView::magnifyWithEvent(platform::ui::Event& event)
{
    // Dropping events during the animation keeps one pinch, which sends many, from adding a step
    // for each.
    if (m_transition)
        return;
    const double m = 2 * event.magnification;
    if (!(std::abs(m) >= 0.02))
        return;
    // A small pinch still counts as a full step, since zoomBy would cut a fraction to zero: 0.1
    // doubles to 0.2 and gives 1, while 1.25 doubles to 2.5 and moves 2 steps.
    const double steps = m >= 1 ? m : m > 0 ? 1 : m <= -1 ? m : -1;
    zoomBy(steps);
    mouseMoved(event);
    refresh();
}

// ---- zoom pop-up -------------------------------------------------------------------------------------

void DLCanvasView::setZoomControls(platform::ui::PopUpButton* popUp, platform::ui::Control* zoomOut,
                                   platform::ui::Control* zoomIn)
{
    m_zoomPopUpButton = popUp;
    m_zoomOutButton = zoomOut;
    m_zoomInButton = zoomIn;
    if (popUp) {
        // The button keeps the action and may outlive the view; the guarded pointer then turns a
        // click into nothing.
        QPointer<DLCanvasView> view(this);
        popUp->setAction([view](platform::ui::PopUpButton& sender) {
            if (view)
                view->zoomPopUpButtonClicked(sender);
        });
    }
    updateZoomButtons();
}

std::shared_ptr<platform::MenuItem> DLCanvasView::itemWithZoom(double zoom)
{
    const qint64 percent = qint64(std::llround(zoom * 100));
    auto item = platform::MenuItem::create(QStringLiteral("%1 %").arg(percent));
    // The tag carries the zoom as whole percent, 150 for 1.5, and zoomPopUpButtonClicked divides
    // it by 100 again.
    item->setTag(percent);
    return item;
}

void DLCanvasView::updateZoomButtons()
{
    if (!m_zoomPopUpButton || !m_zoomOutButton || !m_zoomInButton)
        return;
    const double current = zoom() > 0 ? zoom() : 1;
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Zoom"));
    std::shared_ptr<platform::MenuItem> selected;
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.001; };
    // Doubles from the minimum up; the tolerance keeps the maximum in the list. At zoom 3 an extra
    // 300 % item follows the 200 % one and is selected.
    for (double b = kMinimumZoom; b <= kMaximumZoom || near(b, kMaximumZoom); b *= 2) {
        auto item = itemWithZoom(b);
        menu->addItem(item);
        if (near(b, current)) {
            selected = item;
        } else if (current > b && current < 2 * b && !near(current, 2 * b)) {
            // A zoom between two powers of two gets an item of its own.
            auto own = itemWithZoom(current);
            menu->addItem(own);
            selected = own;
        }
    }
    m_zoomPopUpButton->setMenu(menu);
    // By index: a pop-up that fits its width to its title does so then.
    if (selected)
        m_zoomPopUpButton->selectItemAtIndex(menu->indexOfItem(*selected));
}

void DLCanvasView::zoomPopUpButtonClicked(platform::ui::PopUpButton& sender)
{
    resetZoomingPointOfInterest();
    animateToZoom(double(sender.selectedTag()) / 100, offset(), kZoomDuration);
}

void DLCanvasView::zoomAboutMouseWhileOptionIsHeld()
{
    // With Option held, the point under the mouse stays put; otherwise the
    // middle of the visible area does.
    if (isOptionHeld()) {
        const Point mouse = viewPointForMouse();
        // Stores the same mouse position twice, as a converted view point and as the model point
        // under it, so both must be taken at the same zoom.
        m_viewZoomingPointOfInterest = convertPointToView(mouse, nullptr);
        m_modelZoomingPointOfInterest = modelPointForViewPoint(mouse);
    } else {
        resetZoomingPointOfInterest();
    }
}
