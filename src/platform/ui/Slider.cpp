/*
 * Maps a slider's value to a knob position and back, draws it, and turns mouse and key input into
 * new values. The cell does the geometry: valueForPoint goes from a point to a value, while
 * fraction and knobCenter go the other way for drawing. Both directions and the track leave the
 * same margin of one knob radius at each end, so these must change together. The control around
 * the cell handles events; after a user's change it sends the action first and then writes the
 * value back.
 */
#include "platform/ui/Slider.h"

#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::ui {

namespace {

// Also the margin at each end of the track, which lets the knob's centre reach the ends without
// the knob leaving the frame.
constexpr double kKnobRadius = 6;
constexpr double kTrackThickness = 4;
constexpr double kDialInset = 2;

double normalizedTurn(double degrees)
{
    // fmod keeps the sign of its input, so -90 stays -90 here and the correction below makes it
    // 270.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0)
        turn += 360.0;
    return turn;
}

} // namespace

SliderCell::SliderCell(SliderType type) : m_type(type)
{
    // The range is settled before the first value is set, because setting a value constrains it to
    // the range.
    if (type == SliderType::Circular)
        m_max = 360;
    setObjectValue(Value(m_min));
}

std::unique_ptr<Cell> SliderCell::copy() const { return std::make_unique<SliderCell>(*this); }

double SliderCell::constrainedValue(double value) const
{
    // Written as a negated comparison so that a NaN limit is caught along with an empty or
    // inverted range; the minimum then stands in for any value.
    if (!std::isfinite(value) || !(m_max > m_min))
        return m_min;
    if (m_type == SliderType::Circular) {
        const double span = m_max - m_min;
        // A dial wraps instead of stopping at its ends. With a range of 0 to 360, 370 becomes 10,
        // -30 becomes 330, and 360 itself becomes 0.
        double offset = std::fmod(value - m_min, span);
        if (offset < 0)
            offset += span;
        return m_min + offset;
    }
    return std::clamp(value, m_min, m_max);
}

void SliderCell::setObjectValue(const Value& value)
{
    // A marker or nothing stays as it is: the knob shows at the minimum.
    if (value.isNull() || value.isMarker()) {
        Cell::setObjectValue(value);
        return;
    }
    Cell::setObjectValue(Value(constrainedValue(value.toDouble())));
}

double SliderCell::fraction() const
{
    // Prevents a division by zero; an empty range puts the knob at its start.
    if (!(m_max > m_min))
        return 0;
    // The value is constrained again on reading, which keeps the result within 0 to 1 even when
    // the range no longer fits what was stored.
    return (constrainedValue(doubleValue()) - m_min) / (m_max - m_min);
}

double SliderCell::tickMarkValueAtIndex(int index) const
{
    if (m_tickMarks <= 1)
        return m_min;
    // Marks sit on both ends of the range, hence the division by one less than their number: five
    // marks over 0 to 100 are 25 apart, and index 1 gives 25. An index out of range gets the
    // nearest end mark.
    return m_min + (m_max - m_min) * std::clamp(index, 0, m_tickMarks - 1) / (m_tickMarks - 1);
}

double SliderCell::closestTickMarkValueToValue(double value)
{
    // Without marks there is nothing to snap to, so the value comes back as it was, not even
    // constrained.
    if (m_tickMarks <= 0 || !std::isfinite(value))
        return value;
    if (m_tickMarks == 1 || !(m_max > m_min))
        return m_min;
    const double step = (m_max - m_min) / (m_tickMarks - 1);
    // With five marks over 0 to 100 the step is 25, so 60 gives 2.4, rounds to 2 and snaps to 50.
    const double index = std::round((value - m_min) / step);
    // Clamped while still a double, since converting one that is too large for an int is
    // undefined.
    return tickMarkValueAtIndex(int(std::clamp(index, 0.0, double(m_tickMarks - 1))));
}

double SliderCell::valueForPoint(Point point, const Rect& frame, bool flipped) const
{
    const Rect f = frame.standardized();
    if (m_type == SliderType::Circular) {
        const double dx = point.x - f.midX();
        // Brought to "positive is up" whichever way the view's y axis runs.
        const double dy = flipped ? f.midY() - point.y : point.y - f.midY();
        // The exact centre has no direction, so the current value is kept.
        if (dx == 0 && dy == 0)
            return constrainedValue(doubleValue());
        // Clockwise from the top.
        const double turn = normalizedTurn(std::atan2(dx, dy) * 180 / std::numbers::pi);
        // The swapped atan2 arguments measure from the top: a point straight to the right has dx
        // 10 and dy 0, giving 90 degrees and a quarter of the range.
        return constrainedValue(m_min + turn / 360 * (m_max - m_min));
    }
    if (isVertical()) {
        const double usable = f.height() - 2 * kKnobRadius;
        // A frame with no room for the knob to travel would otherwise lead to a division by zero
        // or by a negative length.
        if (usable <= 0)
            return m_min;
        // The minimum is at the bottom.
        const double fromBottom = flipped ? f.maxY() - kKnobRadius - point.y : point.y - f.minY() - kKnobRadius;
        return constrainedValue(m_min + std::clamp(fromBottom / usable, 0.0, 1.0) * (m_max - m_min));
    }
    const double usable = f.width() - 2 * kKnobRadius;
    if (usable <= 0)
        return m_min;
    // In a frame 112 wide the knob travels 100, so a point 31 from the left edge gives 0.25, or 25
    // in a range of 0 to 100. Points beyond the ends count as the ends.
    const double share = std::clamp((point.x - f.minX() - kKnobRadius) / usable, 0.0, 1.0);
    return constrainedValue(m_min + share * (m_max - m_min));
}

Point SliderCell::knobCenter(const Rect& frame, bool flipped) const
{
    const Rect f = frame.standardized();
    if (m_type == SliderType::Circular) {
        // The mark runs on a circle 4 inside the dial's rim: a 28 by 28 frame has a rim radius of
        // 12 and a mark radius of 8.
        const double radius = std::min(f.width(), f.height()) / 2 - kDialInset - 4;
        const double angle = fraction() * 2 * std::numbers::pi;
        const double up = std::cos(angle) * radius;
        return {f.midX() + std::sin(angle) * radius, flipped ? f.midY() - up : f.midY() + up};
    }
    if (isVertical()) {
        // In a frame too short for any travel the knob stays one radius from the bottom, whatever
        // the value.
        const double fromBottom = kKnobRadius + fraction() * std::max(0.0, f.height() - 2 * kKnobRadius);
        return {f.midX(), flipped ? f.maxY() - fromBottom : f.minY() + fromBottom};
    }
    return {f.minX() + kKnobRadius + fraction() * std::max(0.0, f.width() - 2 * kKnobRadius), f.midY()};
}

Rect SliderCell::knobRect(const Rect& frame, bool flipped) const
{
    const Point centre = knobCenter(frame, flipped);
    // One unit larger than the knob on each side, which drawKnob takes off again, so the outline's
    // stroke has room inside the rectangle.
    const double half = kKnobRadius + 1;
    return Rect(centre.x - half, centre.y - half, 2 * half, 2 * half);
}

Rect SliderCell::barRect(const Rect& frame) const
{
    const Rect f = frame.standardized();
    // The track covers just the stretch that the knob's centre can travel, so its ends are the
    // minimum and maximum, and the tick marks can be spaced along it.
    if (isVertical())
        return Rect(f.midX() - kTrackThickness / 2, f.minY() + kKnobRadius, kTrackThickness,
                    std::max(0.0, f.height() - 2 * kKnobRadius));
    return Rect(f.minX() + kKnobRadius, f.midY() - kTrackThickness / 2, std::max(0.0, f.width() - 2 * kKnobRadius),
                kTrackThickness);
}

bool SliderCell::startTrackingAt(Point point, View& controlView)
{
    // Measures against the view's whole bounds, so the pointer and the knob agree when the cell is
    // drawn in those same bounds.
    double value = valueForPoint(point, controlView.bounds(), controlView.isFlipped());
    // Snapping belongs to tracking; values set through setObjectValue are not moved to a mark.
    if (m_tickValuesOnly && m_tickMarks > 0)
        value = closestTickMarkValueToValue(value);
    setObjectValue(Value(value));
    controlView.update();
    return true;
}

bool SliderCell::continueTracking(Point, Point current, View& controlView)
{
    // Each move is treated like a new press: the value comes from the pointer's absolute position,
    // not from the distance moved.
    return startTrackingAt(current, controlView);
}

void SliderCell::drawWithFrame(const Rect& frame, View& controlView)
{
    const Rect f = frame.standardized();
    const bool flipped = controlView.isFlipped();
    if (m_type == SliderType::Circular) {
        drawDial(f, flipped);
        return;
    }
    // Drawn from back to front, so that the knob covers the track and any marks it touches.
    drawBarInside(barRect(f), flipped);
    if (m_tickMarks > 0)
        drawTickMarks(f, flipped);
    drawKnob(knobRect(f, flipped));
}

void SliderCell::drawDial(const Rect& f, bool flipped)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setLineWidth(1);
    // The dial is a circle even in an oblong frame, sized by the shorter side and centred.
    const double side = std::min(f.width(), f.height()) - 2 * kDialInset;
    const Rect dial(f.midX() - side / 2, f.midY() - side / 2, side, side);
    const BezierPath face = BezierPath::bezierPathWithOvalInRect(dial);
    context->setFillColor(Color::colorWithWhite(isHighlighted() ? 0.88 : 0.97));
    context->fillPath(face);
    context->setStrokeColor(Color::colorWithWhite(isEnabled() ? 0.45 : 0.7));
    context->strokePath(face);
    const Point mark = knobCenter(f, flipped);
    context->setFillColor(Color::colorWithWhite(isEnabled() ? 0.25 : 0.6));
    context->fillPath(BezierPath::bezierPathWithOvalInRect(Rect(mark.x - 2, mark.y - 2, 4, 4)));
    context->restoreGState();
}

void SliderCell::drawBarInside(const Rect& bar, bool)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setFillColor(Color::colorWithWhite(0.8));
    context->fillPath(BezierPath::bezierPathWithRoundedRect(bar, kTrackThickness / 2, kTrackThickness / 2));
    context->restoreGState();
}

void SliderCell::drawTickMarks(const Rect& frame, bool flipped)
{
    Context* context = Context::current();
    if (!context || m_tickMarks <= 0)
        return;
    const Rect bar = barRect(frame);
    // Short lines just outside the track, on the side the position names
    // ("above" is towards the top of the screen whatever the flippedness).
    const bool before = m_tickMarkPosition == TickMarkPosition::Above;
    context->saveGState();
    context->setStrokeColor(Color::colorWithWhite(isEnabled() ? 0.45 : 0.7));
    context->setLineWidth(1);
    BezierPath marks;
    for (int i = 0; i < m_tickMarks; ++i) {
        // A single mark sits at the minimum, and its share can't be computed by the division.
        const double share = m_tickMarks == 1 ? 0 : double(i) / (m_tickMarks - 1);
        if (isVertical()) {
            // The half unit centres a one-unit line within a unit instead of across the border of
            // two, which would blur it.
            const double y = std::round(flipped ? bar.maxY() - share * bar.height() : bar.minY() + share * bar.height()) + 0.5;
            // On a vertical slider the position Above means the left side. The marks are 3 long
            // and stay 2 clear of the track, hence the 5 and the 2.
            const double x = before ? bar.minX() - 5 : bar.maxX() + 2;
            marks.moveToPoint({x, y});
            marks.lineToPoint({x + 3, y});
        } else {
            const double x = std::round(bar.minX() + share * bar.width()) + 0.5;
            // Above leads to larger y in an unflipped view and to smaller y in a flipped one.
            const bool towardsMaxY = before != flipped;
            const double y = towardsMaxY ? bar.maxY() + 2 : bar.minY() - 5;
            marks.moveToPoint({x, y});
            marks.lineToPoint({x, y + 3});
        }
    }
    context->strokePath(marks);
    context->restoreGState();
}

void SliderCell::drawKnob(const Rect& knob)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setLineWidth(1);
    const BezierPath path = BezierPath::bezierPathWithOvalInRect(knob.insetBy(1, 1));
    context->setFillColor(Color::colorWithWhite(isHighlighted() ? 0.88 : 1));
    context->fillPath(path);
    context->setStrokeColor(Color::colorWithWhite(isEnabled() ? 0.45 : 0.7));
    context->strokePath(path);
    context->restoreGState();
}

Size SliderCell::cellSize() const
{
    return m_type == SliderType::Circular ? Size{28, 28} : Size{100, 2 * kKnobRadius + 4};
}

// ---- slider ------------------------------------------------------------------------------------

DL_DEFINE_CLASS(Slider)

Slider::Slider(SliderType type, const Rect& frame, QWidget* parent) : Control(frame, parent)
{
    setCell(std::make_unique<SliderCell>(type));
    // Key presses reach the slider only while it has focus, which a click gives it.
    setFocusPolicy(Qt::ClickFocus);
}

void Slider::setMinValue(double value)
{
    sliderCell()->setMinValue(value);
    update();
}

void Slider::setMaxValue(double value)
{
    sliderCell()->setMaxValue(value);
    update();
}

void Slider::takeUserValue(double value)
{
    if (!cell()->isEnabled())
        return;
    // The new value is in place before the action goes out, so a receiver that reads the slider
    // sees it.
    setObjectValue(Value(value));
    sendAction();
    writeBackValue();
}

void Slider::mouseDown(Event& event)
{
    if (!cell()->isEnabled())
        return;
    const Rect frame = bounds();
    cell()->highlight(true, frame, *this);
    // The value follows the pointer wherever it goes until the button is up.
    cell()->trackMouse(event, frame, *this, true);
    cell()->highlight(false, frame, *this);
    update();
    // The outcome of the tracking isn't consulted, so this action is sent even after a press that
    // left the value as it was.
    sendAction();
    writeBackValue();
}

void Slider::keyDown(Event& event)
{
    SliderCell* slider = sliderCell();
    // One key press moves a twentieth of the range, 5 for 0 to 100.
    const double step = (slider->maxValue() - slider->minValue()) / 20;
    double direction = 0;
    if (event.keyCode == KeyCode::RightArrow || event.keyCode == KeyCode::UpArrow)
        direction = 1;
    else if (event.keyCode == KeyCode::LeftArrow || event.keyCode == KeyCode::DownArrow)
        direction = -1;
    // Other keys, and arrows on a slider with an empty range, are left to the base class.
    if (direction == 0 || !(step > 0)) {
        Control::keyDown(event);
        return;
    }
    // With no real value the knob is drawn at the minimum, so the step starts from there too.
    const double current = slider->objectValue().isNull() || slider->objectValue().isMarker()
                               ? slider->minValue()
                               : slider->doubleValue();
    takeUserValue(current + direction * step);
}

} // namespace platform::ui
