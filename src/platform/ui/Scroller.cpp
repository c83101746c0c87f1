/*
 * Keeps a scroll position and a visible share, both held within 0 to 1, and turns them into a knob
 * rectangle that drawing, hit testing and dragging all read. Setters called by the program only
 * store and redraw; a press or drag goes through userSetValue, which also calls the value handler.
 * A drag runs its own event loop inside mouseDown until the button is released.
 */
#include "platform/ui/Scroller.h"

#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/ui/EventTracker.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
// One setting for the whole process; changing it does not redraw scrollers that already exist.
ScrollerStyle g_preferredStyle = ScrollerStyle::Legacy;

// NaN and both infinities become 0. std::clamp alone would let NaN through into the knob's
// geometry.
double clampedShare(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }
} // namespace

Scroller::Scroller(const Rect& frame, QWidget* parent) : View(frame, parent) {}

ScrollerStyle Scroller::preferredScrollerStyle() { return g_preferredStyle; }

void Scroller::setPreferredScrollerStyle(ScrollerStyle style) { g_preferredStyle = style; }

void Scroller::setDoubleValue(double value)
{
    m_value = clampedShare(value);
    setNeedsDisplay();
}

void Scroller::setKnobProportion(double proportion)
{
    m_proportion = clampedShare(proportion);
    setNeedsDisplay();
}

void Scroller::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setNeedsDisplay();
}

Rect Scroller::rectForPart(ScrollerPart part) const
{
    const Rect b = bounds();
    if (part == ScrollerPart::KnobSlot)
        return b;
    // With everything visible, or when disabled, there is no knob: the empty rectangle also keeps
    // drawRect from drawing one.
    if (part != ScrollerPart::Knob || !m_enabled || m_proportion >= 1)
        return Rect();
    const bool vertical = isVertical();
    const double length = vertical ? b.height() : b.width();
    // A length of 200 with proportion 0.25 and value 0.5 gives a knob of 50, a travel of 150 and
    // an offset of 75. At proportion 0.05 the knob would be 10 and is raised to 18, but never
    // beyond the scroller's own length.
    const double knob = std::min(length, std::max(kMinKnobLength, length * m_proportion));
    const double travel = std::max(0.0, length - knob);
    const double offset = travel * m_value;
    if (!vertical)
        return Rect(b.minX() + offset, b.minY(), knob, b.height());
    // The value runs from the top: down the screen whatever the flippedness.
    const double y = isFlipped() ? b.minY() + offset : b.maxY() - offset - knob;
    return Rect(b.minX(), y, b.width(), knob);
}

ScrollerPart Scroller::testPart(Point point) const
{
    // The knob is tested first because the slot covers the whole bounds, knob included.
    if (rectForPart(ScrollerPart::Knob).containsPoint(point))
        return ScrollerPart::Knob;
    if (bounds().containsPoint(point))
        return ScrollerPart::KnobSlot;
    return ScrollerPart::NoPart;
}

void Scroller::drawRect(const Rect&)
{
    drawKnobSlotInRect(rectForPart(ScrollerPart::KnobSlot), false);
    if (!rectForPart(ScrollerPart::Knob).isEmpty())
        drawKnob();
}

void Scroller::drawKnobSlotInRect(const Rect& slotRect, bool)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    c->setFillColor(Color::colorWithWhite(0.96));
    c->fillRect(slotRect);
    c->restoreGState();
}

void Scroller::drawKnob()
{
    Context* c = Context::current();
    if (!c)
        return;
    const Rect knob = rectForPart(ScrollerPart::Knob).insetBy(3, 3);
    const double radius = std::min(knob.width(), knob.height()) / 2;
    c->saveGState();
    c->setFillColor(Color::colorWithWhite(0, 0.35));
    c->fillPath(BezierPath::bezierPathWithRoundedRect(knob, radius, radius));
    c->restoreGState();
}

void Scroller::userSetValue(double value)
{
    const double before = m_value;
    setDoubleValue(value);
    // Compared after clamping, so dragging on past an end does not call the handler again.
    if (m_value != before && m_onValue)
        m_onValue(*this);
}

void Scroller::mouseDown(Event& event)
{
    if (!m_enabled || m_proportion >= 1)
        return;
    const Point start = convertPointFromView(event.locationInWindow, nullptr);
    const Rect knob = rectForPart(ScrollerPart::Knob);
    const bool vertical = isVertical();
    const double length = vertical ? bounds().height() : bounds().width();
    // At least 1, so that the division below is defined when the knob fills the scroller.
    const double travel = std::max(1.0, length - (vertical ? knob.height() : knob.width()));
    // Down the screen is positive along a vertical scroller.
    const auto along = [&](Point p) { return vertical ? (isFlipped() ? p.y : -p.y) : p.x; };
    if (testPart(start) == ScrollerPart::KnobSlot) {
        // A press in the slot pages towards it.
        const double page = m_proportion;
        const Point centre{knob.midX(), knob.midY()};
        // The step is the visible share: at proportion 0.25 a press beyond the knob's centre takes
        // 0.5 to 0.75.
        userSetValue(m_value + (along(start) > along(centre) ? page : -page));
        return;
    }
    // Each move is measured from the press, not from the previous event. The handler may write a
    // rounded value back (ScrollView does), and that rounding must not add up over the drag. With
    // a travel of 150, 30 points add 0.2.
    const double startValue = m_value;
    EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
    for (;;) {
        const Event e = tracker.next();
        const Point p = convertPointFromView(e.locationInWindow, nullptr);
        userSetValue(startValue + (along(p) - along(start)) / travel);
        if (e.type == EventType::LeftMouseUp)
            return;
    }
}

} // namespace platform::ui
