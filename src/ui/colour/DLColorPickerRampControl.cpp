/*
 * Edits two of hue, saturation and brightness at a time over a cached plane of colours. Mouse,
 * arrow keys and Command scrolling each work out new values, pass them through the setters, which
 * clamp them and mark the plane stale where needed, and then tell the delegate once per step. The
 * setters themselves tell nobody, so an owner can push values in without an echo. drawRect remakes
 * a stale plane before drawing it and puts the spot on top. mouseDown and scrollWheel run event
 * loops of their own and return when the gesture ends.
 */
#include "ui/colour/DLColorPickerRampControl.h"

#include "artwork/DLIcons.h"
#include "artwork/DLStyle.h"
#include "foundation/ColorPickerModels.h"
#include "foundation/DLGeometry.h"
#include "platform/Assert.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Services.h"
#include "platform/ui/EventTracker.h"
#include "ui/colour/DLColorPickerDelegates.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
namespace EventMask = platform::ui::EventMask;
using platform::ui::EventType;
namespace KeyCode = platform::ui::KeyCode;
namespace Modifier = platform::ModifierFlag;

namespace {

// NaN would pass through std::clamp unchanged, so values that are not finite become 0 first;
// infinity thus gives 0 as well, not 1.
double clampedUnit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

} // namespace

DLColorPickerRampControl::DLColorPickerRampControl(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    DLColorPickerFillRampPlane(m_plane, int(m_mode), m_hue);
}

DLColorPickerRampControl::~DLColorPickerRampControl() = default;

double DLColorPickerRampControl::pickerMargin()
{
    // A spot centred on the inner edge reaches 6 points past it, plus half its 3-point focused
    // stroke; the margin leaves room for that and the shadow.
    return DLStyle::pickerRingShadow().shadowBlurRadius() + 6 + 2;
}

Rect DLColorPickerRampControl::innerBounds() const
{
    const double m = pickerMargin();
    Rect b = bounds();
    return Rect(b.origin.x + m, b.origin.y + m, std::max(0.0, b.size.width - 2 * m),
                std::max(0.0, b.size.height - 2 * m));
}

double DLColorPickerRampControl::changeValue(quint64 flags)
{
    // Option wins when Shift is held too.
    if (flags & Modifier::Option)
        return 0.001;
    if (flags & Modifier::Shift)
        return 0.1;
    return 0.01;
}

Point DLColorPickerRampControl::positionInsideRamp(Point p) const
{
    const Rect inner = innerBounds();
    const double m = pickerMargin();
    return Point(std::clamp(p.x - m, 0.0, inner.size.width), std::clamp(p.y - m, 0.0, inner.size.height));
}

void DLColorPickerRampControl::setHue(double hue)
{
    hue = clampedUnit(hue);
    if (!DLNearlyEqual(hue, m_hue))
        m_validForHue = false;
    m_hue = hue;
    setNeedsDisplay();
}

void DLColorPickerRampControl::setBrightness(double brightness)
{
    brightness = clampedUnit(brightness);
    if (!DLNearlyEqual(brightness, m_brightness))
        m_validForBrightness = false;
    m_brightness = brightness;
    setNeedsDisplay();
}

void DLColorPickerRampControl::setSaturation(double saturation)
{
    // Saturation is an axis of both planes, so a change moves the spot and leaves the bitmap
    // valid.
    m_saturation = clampedUnit(saturation);
    setNeedsDisplay();
}

void DLColorPickerRampControl::setMode(unsigned mode)
{
    m_mode = mode;
    // One bitmap serves both modes, so a flag set earlier says nothing once the other plane has
    // been drawn over it.
    m_validForHue = false;
    m_validForBrightness = false;
    regenerateRampImageIfNeeded();
    setNeedsDisplay();
}

void DLColorPickerRampControl::regenerateRampImageIfNeeded()
{
    if (m_mode == 1) {
        if (m_validForHue)
            return;
        DLColorPickerFillRampPlane(m_plane, 1, m_hue);
        m_validForHue = true;
    } else {
        // The hue–saturation plane does not depend on the brightness; it is
        // made again after a change all the same, as the flag says.
        if (m_validForBrightness)
            return;
        DLColorPickerFillRampPlane(m_plane, 0, m_hue);
        m_validForBrightness = true;
    }
    ++m_regenerations;
}

void DLColorPickerRampControl::notifyModelOfSaturationAndBrightnessChanges()
{
    if (m_delegate)
        m_delegate->controlValueDidChange(this);
}

void DLColorPickerRampControl::setComponentsFromEvent(const Event& event)
{
    const Point p = positionInsideRamp(convertPointFromView(event.locationInWindow, nullptr));
    const Rect inner = innerBounds();
    // With a margin of 10 and a 100 × 100 inner area, the point (60, 35) has become (50, 25), so
    // fx is 0.5 and fy 0.25: saturation and brightness in mode 1, hue and saturation otherwise. An
    // inner side of 0 gives 0 instead of a division by zero.
    const double fx = inner.size.width > 0 ? p.x / inner.size.width : 0;
    const double fy = inner.size.height > 0 ? p.y / inner.size.height : 0;
    if (m_mode == 1) {
        setBrightness(fy);
        setSaturation(fx);
    } else {
        setSaturation(fy);
        setHue(fx);
    }
    notifyModelOfSaturationAndBrightnessChanges();
}

void DLColorPickerRampControl::mouseDown(Event& event)
{
    if (window())
        setFocus(Qt::MouseFocusReason);
    platform::currentCursorSink().hideCursor();
    // Shows the cursor again however the function is left, matching the hide above.
    platform::ScopeGuard showCursor([] { platform::currentCursorSink().unhideCursor(); });
    setComponentsFromEvent(event);
    platform::ui::EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged
                                                     | EventMask::FlagsChanged | EventMask::ScrollWheel);
    for (;;) {
        Event next = tracker.next();
        if (next.type == EventType::LeftMouseUp)
            break;
        if (next.type == EventType::ScrollWheel)
            scrollWheel(next);
        else if (next.type == EventType::FlagsChanged)
            flagsChanged(next);
        else
            setComponentsFromEvent(next);
    }
}

void DLColorPickerRampControl::keyDown(Event& event)
{
    const double s = changeValue(event.modifierFlags);
    switch (event.keyCode) {
    case KeyCode::LeftArrow:
    case KeyCode::RightArrow: {
        const double step = event.keyCode == KeyCode::LeftArrow ? -s : s;
        if (m_mode == 1)
            setSaturation(m_saturation + step);
        else
            setHue(m_hue + step);
        break;
    }
    case KeyCode::DownArrow:
    case KeyCode::UpArrow: {
        const double step = event.keyCode == KeyCode::DownArrow ? -s : s;
        if (m_mode == 1)
            setBrightness(m_brightness + step);
        else
            setSaturation(m_saturation + step);
        break;
    }
    default:
        // Other keys go to the base class and return before the delegate is told.
        View::keyDown(event);
        return;
    }
    notifyModelOfSaturationAndBrightnessChanges();
}

void DLColorPickerRampControl::applyScroll(const Event& event)
{
    // Shifted scrolling is ignored, so the step here is 0.001 with Option and 0.01 without.
    if (event.modifierFlags & Modifier::Shift)
        return;
    const double s = changeValue(event.modifierFlags);
    if (event.deltaY != 0) {
        // The sign alone counts, so a large delta moves no further than a small one. A positive
        // deltaY raises its component, while a positive deltaX lowers the other.
        const double step = event.deltaY >= 0 ? s : -s;
        if (m_mode == 1)
            setBrightness(m_brightness + step);
        else
            setSaturation(m_saturation + step);
    }
    if (event.deltaX != 0) {
        const double step = event.deltaX >= 0 ? -s : s;
        if (m_mode == 1)
            setSaturation(m_saturation + step);
        else
            setHue(m_hue + step);
    }
    notifyModelOfSaturationAndBrightnessChanges();
}

void DLColorPickerRampControl::scrollWheel(Event& event)
{
    // Plain scrolling belongs to nobody here: it neither edits nor scrolls.
    if (!(event.modifierFlags & Modifier::Command))
        return;
    if (window())
        setFocus(Qt::OtherFocusReason);
    // The event that led here just opens the loop; steps come from the events read inside it,
    // until one arrives without Command.
    platform::ui::EventTracker tracker(window(), EventMask::ScrollWheel | EventMask::FlagsChanged);
    for (;;) {
        Event next = tracker.next();
        if (!(next.modifierFlags & Modifier::Command))
            break;
        if (next.type == EventType::ScrollWheel)
            applyScroll(next);
    }
}

void DLColorPickerRampControl::focusInEvent(QFocusEvent* event)
{
    View::focusInEvent(event);
    // The ring is 3 wide with focus and 2 without, so a focus change needs a redraw.
    setNeedsDisplay();
}

void DLColorPickerRampControl::focusOutEvent(QFocusEvent* event)
{
    View::focusOutEvent(event);
    setNeedsDisplay();
}

void DLColorPickerRampControl::drawRect(const Rect&)
{
    // setHue and setBrightness merely mark the plane stale, so it is brought up to date here.
    regenerateRampImageIfNeeded();
    const Rect inner = innerBounds();
    DLIcons::drawPlainControlBackground(
        Rect(inner.origin.x - 2, inner.origin.y - 3, inner.size.width + 5, inner.size.height + 5));
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    context->drawImage(m_plane, inner);
    drawSpot();
}

void DLColorPickerRampControl::drawSpot()
{
    // drawRect has already made sure that a context exists.
    platform::Context* context = platform::Context::current();
    const Rect inner = innerBounds();
    const double m = pickerMargin();
    // The inverse of positionInsideRamp: in mode 1 a saturation of 0.5 over an inner width of 100
    // with a margin of 10 gives x 60.
    Point centre = m_mode == 1 ? Point(m_saturation * inner.size.width + m, m_brightness * inner.size.height + m)
                               : Point(m_hue * inner.size.width + m, m_saturation * inner.size.height + m);
    const platform::BezierPath spot
        = platform::BezierPath::bezierPathWithOvalInRect(Rect(centre.x - 6, centre.y - 6, 12, 12));
    context->saveGState();
    context->setFillColor(platform::Color::colorWithDeviceHue(m_hue, m_saturation, m_mode == 1 ? m_brightness : 1, 1));
    // Filled before the shadow is set, so that just the ring casts one.
    context->fillPath(spot);
    context->setShadow(DLStyle::pickerRingShadow());
    context->setStrokeColor(platform::Color::whiteColor());
    context->setLineWidth(hasFocus() ? 3 : 2);
    context->strokePath(spot);
    context->restoreGState();
}
