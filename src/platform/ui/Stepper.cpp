/*
 * Steps a number up or down when the upper or lower half of the cell is pressed.
 * Stepper::mouseDown() passes the press to trackMouse(), which steps once straight away and then
 * runs its own event loop until the button goes up. Periodic events in that loop repeat the step
 * while the pointer is over the half first pressed, which the tracking methods record in members.
 * Each step sends the action, but writeBackValue() runs once, after the loop.
 */
#include "platform/ui/Stepper.h"

#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/ui/EventTracker.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// Seconds before the first repeated step and between later ones.
constexpr double kRepeatDelay = 0.5;
constexpr double kRepeatPeriod = 0.1;

// Ties the periodic events to a scope, so leaving the tracking loop stops them. The flag makes
// sure they are stopped only if this object started them.
struct PeriodicEventsScope {
    explicit PeriodicEventsScope(bool on) : running(on)
    {
        if (running)
            EventTracker::startPeriodicEvents(kRepeatDelay, kRepeatPeriod);
    }
    ~PeriodicEventsScope()
    {
        if (running)
            EventTracker::stopPeriodicEvents();
    }
    bool running;
};

} // namespace

StepperCell::StepperCell()
{
    setContinuous(true);
    setObjectValue(Value(0.0));
}

std::unique_ptr<Cell> StepperCell::copy() const { return std::make_unique<StepperCell>(*this); }

// With wrapping, a step past one end lands exactly on the other and drops the excess: in 0 to 10
// with increment 3, going up from 9 gives 0, or 10 without wrapping. A value that is not a number
// counts as the minimum.
double StepperCell::steppedValue(bool up) const
{
    const double current = objectValue().isNumber() ? doubleValue() : m_min;
    const double amount = increment();
    double next = current + (up ? amount : -amount);
    // A reversed range or a non-finite result gives the minimum. The negated comparison also
    // catches a limit that is not a number, and std::clamp below needs ordered limits.
    if (!std::isfinite(next) || !(m_max >= m_min))
        return m_min;
    if (m_wraps) {
        if (next > m_max)
            next = m_min;
        else if (next < m_min)
            next = m_max;
        return next;
    }
    return std::clamp(next, m_min, m_max);
}

// In a flipped view y grows downwards, so the upper half has the smaller values. The middle line
// itself counts as upper when unflipped and as lower when flipped.
bool StepperCell::isInUpperHalf(Point point, const Rect& bounds, bool flipped)
{
    const Rect b = bounds.standardized();
    return flipped ? point.y < b.midY() : point.y >= b.midY();
}

void StepperCell::step(View& controlView)
{
    // The new value is stored before the action goes out, so a receiver that reads the cell sees
    // the stepped value.
    setObjectValue(Value(steppedValue(m_pressedUp)));
    controlView.setNeedsDisplay();
    sendAction();
}

bool StepperCell::startTrackingAt(Point point, View& controlView)
{
    // Must be set before step(), which takes its direction from it.
    m_pressedUp = isInUpperHalf(point, controlView.bounds(), controlView.isFlipped());
    m_overPressedHalf = true;
    step(controlView);
    return true;
}

// Leaving the pressed half only pauses the repeats; tracking goes on, and coming back resumes them
// in the same direction.
bool StepperCell::continueTracking(Point, Point current, View& controlView)
{
    const Rect b = controlView.bounds();
    m_overPressedHalf =
        b.containsPoint(current) && isInUpperHalf(current, b, controlView.isFlipped()) == m_pressedUp;
    return true;
}

bool StepperCell::trackMouse(const Event& event, const Rect& frame, View& controlView, bool untilMouseUp)
{
    const Rect f = frame.standardized();
    Point last = controlView.convertPointFromView(event.locationInWindow, nullptr);
    // Takes the first step before the periodic events start, so a quick click still steps once.
    bool tracking = startTrackingAt(last, controlView);
    // Steps repeat while the button is held; the action already went out
    // with each step, so the loop itself sends none.
    const PeriodicEventsScope repeating(m_autorepeat);
    EventTracker tracker(controlView.window(),
                         EventMask::LeftMouseUp | EventMask::LeftMouseDragged | EventMask::Periodic);
    for (;;) {
        const Event e = tracker.next();
        if (e.type == EventType::Periodic) {
            if (tracking && m_overPressedHalf)
                step(controlView);
            continue;
        }
        const Point p = controlView.convertPointFromView(e.locationInWindow, nullptr);
        if (e.type == EventType::LeftMouseUp) {
            if (tracking)
                stopTracking(last, p, controlView, true);
            // With untilMouseUp the result is true wherever the button is released; otherwise the
            // release must be inside the frame.
            return untilMouseUp || f.containsPoint(p);
        }
        if (tracking) {
            tracking = continueTracking(last, p, controlView);
            if (!tracking)
                stopTracking(last, p, controlView, false);
        }
        last = p;
    }
}

void StepperCell::drawWithFrame(const Rect& frame, View& controlView) { drawInteriorWithFrame(frame, controlView); }

void StepperCell::drawInteriorWithFrame(const Rect& frame, View& controlView)
{
    Context* context = Context::current();
    if (!context)
        return;
    const Rect f = frame.standardized().insetBy(1.5, 1.5);
    const bool flipped = controlView.isFlipped();
    context->saveGState();
    context->setLineWidth(1);
    const BezierPath body = BezierPath::bezierPathWithRoundedRect(f, 3, 3);
    context->setFillColor(Color::colorWithWhite(1));
    context->fillPath(body);
    context->setStrokeColor(Color::colorWithWhite(isEnabled() ? 0.45 : 0.7));
    context->strokePath(body);
    // Two small arrows, up in the upper half and down in the lower one.
    const double sign = flipped ? -1 : 1;
    BezierPath arrows;
    for (const double dir : {1.0, -1.0}) {
        // Each tip lies a quarter of the height plus 1.5 from the middle, and its base 3 nearer.
        // For a height of 20 centred on 10, unflipped, the up arrow runs from 13.5 to 16.5 and the
        // down arrow from 6.5 to 3.5.
        const double tip = f.midY() + sign * dir * f.height() / 4 + sign * dir * 1.5;
        const double base = tip - sign * dir * 3;
        arrows.moveToPoint({f.midX() - 3, base});
        arrows.lineToPoint({f.midX(), tip});
        arrows.lineToPoint({f.midX() + 3, base});
    }
    context->setStrokeColor(Color::colorWithWhite(isEnabled() ? 0.25 : 0.6));
    context->strokePath(arrows);
    context->restoreGState();
}

// ---- stepper -------------------------------------------------------------------------------

DL_DEFINE_CLASS(Stepper)

Stepper::Stepper(const Rect& frame, QWidget* parent) : Stepper(std::make_unique<StepperCell>(), frame, parent) {}

Stepper::Stepper(std::unique_ptr<StepperCell> cell, const Rect& frame, QWidget* parent) : Control(frame, parent)
{
    setCell(std::move(cell));
}

void Stepper::mouseDown(Event& event)
{
    if (!cell()->isEnabled())
        return;
    const Rect frame = bounds();
    // Returns only after the button is up, so the write-back below sees the final value.
    cell()->trackMouse(event, frame, *this, true);
    update();
    writeBackValue();
}

} // namespace platform::ui
