/*
 * Draws sliders and turns pointer positions into dial angles. Drawing enters through
 * drawWithFrame, which records the control view, then either paints the dial or hands over to the
 * base class; the bar and knob overrides get no view and the bar relies on the recorded one. Dial
 * tracking goes from a point to an offset from the centre, to an angle within one turn, to the
 * equivalent nearest the stored value, which is stored again for the next step.
 */
#include "artwork/DLLooksmith.h"
#include "ui/chrome/DLSliderCell.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLStyle.h"
#include "foundation/BezierPathAdditions.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Services.h"
#include "platform/Shadow.h"
#include "platform/Value.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "ui/chrome/DLControlKitDrawing.h"

#include <cmath>
#include <numbers>

using platform::BezierPath;
using platform::Point;
using platform::Rect;
using platform::Value;
using platform::ui::SliderType;
using platform::ui::TickMarkPosition;
using platform::ui::View;

// ---- tick-mark snapping ----------------------------------------------------------------------

DLTickmarkSliderCell::DLTickmarkSliderCell(SliderType type) : SliderCell(type) {}

std::unique_ptr<platform::ui::Cell> DLTickmarkSliderCell::copy() const
{
    return std::make_unique<DLTickmarkSliderCell>(*this);
}

Point DLTickmarkSliderCell::currentMouseLocation() const
{
    // The view pointer clears itself when the view is deleted, and the global pointer position
    // takes over.
    if (m_controlView)
        return m_controlView->convertPointToScreen(m_controlView->mousePosition());
    return platform::ui::pointerGlobalPosition();
}

double DLTickmarkSliderCell::closestTickMarkValueToValue(double value)
{
    if (m_disallowOptionTickmarks)
        return SliderCell::closestTickMarkValueToValue(value);
    const Point mouse = currentMouseLocation();
    // The saved position changes only when the raw value is returned. After an Option drag ends at
    // a point, further calls with the pointer still there also return the raw value, even with
    // Option released.
    if (platform::currentModifierState().isOptionDown() || mouse == m_lastMousePosition) {
        m_lastMousePosition = mouse;
        return value;
    }
    return SliderCell::closestTickMarkValueToValue(value);
}

bool DLTickmarkSliderCell::startTrackingAt(Point point, View& controlView)
{
    // Recorded before the base class starts, so position reads during tracking go through this
    // view.
    m_controlView = &controlView;
    return SliderCell::startTrackingAt(point, controlView);
}

// ---- drawing ------------------------------------------------------------------------------------

DLSliderCell::DLSliderCell(SliderType type) : DLTickmarkSliderCell(type) {}

std::unique_ptr<platform::ui::Cell> DLSliderCell::copy() const { return std::make_unique<DLSliderCell>(*this); }

void DLSliderCell::drawWithFrame(const Rect& frame, View& controlView)
{
    setControlView(&controlView);
    if (sliderType() == SliderType::Circular)
        drawCircularSliderWithFrame(frame);
    else
        SliderCell::drawWithFrame(frame, controlView);
}

void DLSliderCell::drawCircularSliderWithFrame(const Rect& frame)
{
    const DLControlLayerScope layer(DLEnabledAlpha(isEnabled()));
    if (!layer.context())
        return;
    // A value that isn't a number shows as 0; larger angles aren't reduced, so 450 is passed on as
    // −450.
    const double angle = objectValue().isNumber() ? doubleValue() : 0;
    DLLooksmith::drawCircularSliderWithFrame(frame.offsetBy(5, 4), isHighlighted(), -angle);
}

void DLSliderCell::drawBarInside(const Rect& barRect, bool)
{
    if (sliderType() == SliderType::Circular)
        return;
    View* view = controlView();
    if (isVertical()) {
        // The bar's own x comes from the tick marks; it spans the control's width.
        const Rect across = view ? Rect(view->bounds().minX(), barRect.minY(), view->bounds().width(), barRect.height())
                                 : barRect;
        drawVerticalBarInFrame(across);
        return;
    }
    if (!platform::Context::current())
        return;
    // The track takes the view's whole bounds; the bar rectangle serves only when no view is
    // recorded.
    DLLooksmith::drawSliderTrackWithFrame(view ? view->bounds() : barRect);
}

void DLSliderCell::drawKnob(const Rect& knobRect)
{
    if (sliderType() == SliderType::Circular)
        return;
    if (isVertical())
        drawVerticalKnobInFrame(knobRect);
    else
        drawHorizontalKnobInFrame(knobRect);
}

void DLSliderCell::drawHorizontalKnobInFrame(const Rect& knobRect)
{
    const DLControlLayerScope layer(DLEnabledAlpha(isEnabled()));
    if (!layer.context())
        return;
    DLLooksmith::drawSliderKnobWithFrame(knobRect.offsetBy(0, 1), isHighlighted());
}

void DLSliderCell::drawVerticalKnobInFrame(const Rect& knobRect)
{
    const DLControlLayerScope layer(DLEnabledAlpha(isEnabled()));
    platform::Context* c = layer.context();
    if (!c)
        return;
    const bool ticks = numberOfTickMarks() > 0;
    BezierPath knob;
    if (ticks) {
        // A pointer towards the tick marks; mirrored when they are on the left.
        const bool left = tickMarkPosition() == TickMarkPosition::Left;
        // Reflects x within width + 3: a 15-wide knob has mirror 18, so the tip moves from 13.5 to
        // 4.5.
        const double mirror = knobRect.width() + 3;
        const auto x = [&](double v) { return left ? mirror - v : v; };
        knob = DLClosedPolygon({{x(1.5), 1.5}, {x(0.5), 2.5}, {x(0.5), 11.5}, {x(1.5), 12.5}, {x(7.5), 12.5},
                                {x(13.5), 6.5}, {x(7.5), 1.5}});
    } else {
        knob = BezierPath::bezierPathWithOvalInRect(Rect(1.5, 1.5, 13, 13));
    }
    // Only y follows the knob rectangle; the x values are the control's own, counted from 0.
    knob.transformUsingAffineTransform(platform::AffineTransform::translation(0, knobRect.minY()));
    const bool tracking = isHighlighted();
    const platform::Shadow& shadow = DLStyle::sliderKnobShadow();
    DLDrawRaisedControlShape(knob, shadow.shadowColor().value_or(platform::Color::blackColor()),
                             tracking ? nullptr : &shadow);
    c->saveGState();
    c->setStrokeColor(DLStyle::controlBorder());
    c->setLineWidth(1);
    c->strokePath(knob);
    c->restoreGState();
    if (tracking)
        DLDarkenDrawn(knobRect, platform::Color::colorWithWhite(0, 0.1));
}

void DLSliderCell::drawVerticalBarInFrame(const Rect& frame)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    // Lines the bar up with the knob: from x 0 the plain bar spans 5.5–10.5, centre 8, like the
    // round knob's 1.5–14.5. Tick marks shift it to the side away from them, under the pointer's
    // blunt end.
    double x = frame.minX() + 5.5;
    if (numberOfTickMarks() > 0)
        x = tickMarkPosition() == TickMarkPosition::Left ? frame.minX() + 10.5 : frame.minX() + 2.5;
    const Rect bar = Rect(x, frame.minY(), 5, frame.height()).insetBy(0, 1);
    const BezierPath path = BezierPath::bezierPathWithRoundedRect(bar, 3, 3);
    c->saveGState();
    c->setFillColor(DLStyle::textFieldBkgColor());
    c->fillPath(path);
    foundation::drawInnerShadow(path, DLStyle::controlButtonShadow());
    c->setStrokeColor(DLStyle::controlBorder());
    c->strokePath(path);
    c->restoreGState();
}

// ---- unbounded angle -------------------------------------------------------------------------------

DLInfiniteSliderCell::DLInfiniteSliderCell() : DLSliderCell(SliderType::Circular) {}

std::unique_ptr<platform::ui::Cell> DLInfiniteSliderCell::copy() const
{
    return std::make_unique<DLInfiniteSliderCell>(*this);
}

// Builds the same direction in the turn before, the turn of and the turn after the old angle, and
// takes the closest. From 350 to 10 the candidates −350, 10 and 370 lie 700, 340 and 20 away, so
// 370 wins.
double DLInfiniteSliderCell::infiniteAngleForOldAngle(double oldAngle, double newAngle)
{
    const double n = newAngle < 0 ? newAngle + 360 : newAngle;
    // Floor, not truncation, keeps negative angles in their own turn: −350 has base −360, so a new
    // 340 becomes −380 rather than −20.
    const double base = std::floor(oldAngle / 360) * 360;
    const double previous = base + n - 360;
    const double current = base + n;
    const double next = base + n + 360;
    const double dp = std::abs(previous - oldAngle);
    const double dc = std::abs(current - oldAngle);
    const double dn = std::abs(next - oldAngle);
    if (dp < dn && dp < dc)
        return previous;
    if (dn < dp && dn < dc)
        return next;
    return current;
}

double DLInfiniteSliderCell::angleForCenteredPoint(Point centered, bool roundToEighths)
{
    // atan2 gives −180 to 180, so the result runs from −90 to 270; infiniteAngleForOldAngle lifts
    // negatives, as −45 to 315. The exact centre gives 90.
    double angle = std::atan2(centered.y, centered.x) * 180 / std::numbers::pi + 90;
    if (roundToEighths)
        angle = std::round(angle / 45) * 45;
    return angle;
}

void DLInfiniteSliderCell::setObjectValue(const Value& value)
{
    // Goes straight to Cell, past the slider classes' own handling. NaN and infinity become 0,
    // because the turn arithmetic would carry them into later angles.
    if (value.isNumber() && !std::isfinite(value.toDouble()))
        Cell::setObjectValue(Value(0.0));
    else
        Cell::setObjectValue(value.isNumber() ? Value(value.toDouble()) : value);
}

Point DLInfiniteSliderCell::convertPointToCenter(Point point, const View& controlView) const
{
    const Rect frame = controlView.frame();
    return {point.x - frame.width() / 2, point.y - frame.height() / 2};
}

bool DLInfiniteSliderCell::startTrackingAt(Point point, View& controlView)
{
    setControlView(&controlView);
    // A press counts as a first drag step, so a click alone already turns the dial.
    continueTracking(point, point, controlView);
    return true;
}

bool DLInfiniteSliderCell::continueTracking(Point, Point current, View& controlView)
{
    const double angle =
        angleForCenteredPoint(convertPointToCenter(current, controlView), platform::currentModifierState().isShiftDown());
    const double old = objectValue().isNumber() ? doubleValue() : 0;
    // Each step takes the shorter way round: a jump from 10 to 200 is stored as −160, since that
    // is 170 away and 200 is 190 away.
    setObjectValue(Value(infiniteAngleForOldAngle(old, angle)));
    controlView.setNeedsDisplay();
    return true;
}
