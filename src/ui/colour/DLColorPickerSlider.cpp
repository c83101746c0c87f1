/*
 * Draws and edits a slider whose bar and knob show hue, opacity or brightness. DLColorPickerSlider
 * holds the value and turns keys, scrolling and the mouse into it; its DLColorPickerSliderCell
 * holds the mode and colours and does the drawing, reading value, range and focus back from the
 * slider it is given. User input goes through setDoubleValue, which clamps and redraws, and then
 * sendAction; the setters by themselves send no action. knobRect and setValueFromEvent must keep
 * to the same end margins, or the knob would not sit under the mouse.
 */
#include "ui/colour/DLColorPickerSlider.h"

#include "artwork/DLStyle.h"
#include "foundation/ImageAdditions.h"
#include "platform/Assert.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/Services.h"
#include "platform/ui/EventTracker.h"

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::ui::Event;
namespace EventMask = platform::ui::EventMask;
using platform::ui::EventType;
namespace KeyCode = platform::ui::KeyCode;
namespace Modifier = platform::ModifierFlag;

namespace {

// The hue ramp with hue 0 at the bottom (vertical) or the left.
platform::Bitmap hueBitmapFromMinimumEnd(bool vertical)
{
    const auto image = foundation::hueImageVertical(vertical);
    const auto found = foundation::bitmap(*image);
    if (!found)
        return {};
    if (!vertical)
        return *found;
    // The picture grows from the top; the bar grows from the bottom.
    platform::Bitmap flipped(found->width(), found->height(), false);
    // Pixel values are copied raw below, so the copy has to carry the same colour space. Row 0 of
    // a picture 100 high goes to row 99.
    flipped.setColorSpace(found->colorSpace());
    for (int y = 0; y < found->height(); ++y)
        for (int x = 0; x < found->width(); ++x)
            flipped.setPixelPremultiplied(x, found->height() - 1 - y, found->pixelPremultiplied(x, y));
    return flipped;
}

} // namespace

// Both hue ramps and the checkerboard are made once here, so drawing reuses them and a change of
// orientation needs no new picture.
DLColorPickerSliderCell::DLColorPickerSliderCell()
    : m_hueVertical(hueBitmapFromMinimumEnd(true)), m_hueHorizontal(hueBitmapFromMinimumEnd(false)),
      m_checkerboard(foundation::checkerboardImageWithSize(6, 2))
{
}

Color DLColorPickerSliderCell::checkerboard() const { return Color::colorWithPatternImage(m_checkerboard, Point(1, 0)); }

Rect DLColorPickerSliderCell::barRect(const DLColorPickerSlider& slider)
{
    const Rect b = slider.bounds();
    return slider.isVertical() ? b.insetBy(6, 9) : b.insetBy(9, 6);
}

Rect DLColorPickerSliderCell::knobRect(const DLColorPickerSlider& slider)
{
    const Rect b = slider.bounds();
    // An empty or reversed range is taken as 1 wide, which keeps the division below away from
    // zero.
    const double max = slider.maxValue() > slider.minValue() ? slider.maxValue() : slider.minValue() + 1;
    const double fraction = std::clamp((slider.doubleValue() - slider.minValue()) / (max - slider.minValue()), 0.0, 1.0);
    if (slider.isVertical()) {
        // 9 points at either end; at the range 0 … 100 in a 118-point slider
        // the knob's top edge lies at maximum + 3 − value from the top.
        const double length = std::max(0.0, b.size.height - 18);
        const double centreY = b.origin.y + 9 + fraction * length;
        return Rect(b.midX() - 6, centreY - 6, 12, 12);
    }
    const double width = std::max(0.0, b.size.width - 16);
    // The 2 here and half the knob's 12 put the centre 8 points from either end. At width 116 the
    // middle value gives x 52, so the centre is at 58.
    return Rect(b.origin.x + fraction * width + 2, b.midY() - 6, 12, 12);
}

void DLColorPickerSliderCell::drawWithFrame(const Rect&, const DLColorPickerSlider& slider)
{
    // Both rectangles come from the slider's bounds, not from the frame passed in. The bar goes
    // first, as the knob overlaps it.
    drawBar(barRect(slider), slider.isVertical());
    drawKnob(knobRect(slider), slider);
}

void DLColorPickerSliderCell::drawBar(const Rect& bar, bool vertical)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setShadow(DLStyle::pickerRingShadow());
    context->setFillColor(Color::whiteColor());
    // One point larger than the bar on each side, so a white edge with a shadow remains once the
    // bar is painted over it.
    context->fillRect(bar.insetBy(-1, -1));
    context->restoreGState();

    const Point start = vertical ? Point(bar.midX(), bar.minY()) : Point(bar.minX(), bar.midY());
    const Point end = vertical ? Point(bar.midX(), bar.maxY()) : Point(bar.maxX(), bar.midY());
    context->saveGState();
    context->clipToRect(bar);
    if (m_mode == QLatin1String("hue")) {
        context->drawImage(vertical ? m_hueVertical : m_hueHorizontal, bar);
    } else if (m_mode == QLatin1String("alpha")) {
        context->setFillColor(checkerboard());
        context->fillRect(bar);
        const Color opaque = m_currentColor.colorWithAlphaComponent(1);
        // Both ends have the same colour and differ in alpha alone, so the checkerboard shows at
        // the minimum end and is covered at the other.
        context->drawLinearGradient(platform::Gradient(m_currentColor.colorWithAlphaComponent(0), opaque), start, end, 0);
    } else if (m_mode == QLatin1String("brightness")) {
        context->drawLinearGradient(
            platform::Gradient(Color::colorWithHue(m_hue, 1, 0, 1), Color::colorWithHue(m_hue, 1, 1, 1)), start, end, 0);
    }
    context->restoreGState();
}

void DLColorPickerSliderCell::drawKnob(const Rect& knob, const DLColorPickerSlider& slider)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const platform::BezierPath circle = platform::BezierPath::bezierPathWithOvalInRect(knob);
    // The value is turned into a fraction of the maximum, or of 100 if that is not positive: 60 of
    // 100 gives hue 0.6.
    const double range = slider.maxValue() > 0 ? slider.maxValue() : 100;
    context->saveGState();
    if (m_mode == QLatin1String("hue")) {
        context->setFillColor(Color::colorWithHue(slider.doubleValue() / range, 1, 1, 1));
        context->fillPath(circle);
    } else if (m_mode == QLatin1String("alpha")) {
        // White, pattern and colour go on in this order, so a translucent colour shows the
        // checkerboard through it.
        context->setFillColor(Color::whiteColor());
        context->fillPath(circle);
        context->setFillColor(checkerboard());
        context->fillPath(circle);
        context->setFillColor(m_currentColor);
        context->fillPath(circle);
    } else if (m_mode == QLatin1String("brightness")) {
        context->setFillColor(Color::colorWithHue(m_hue, 1, slider.doubleValue() / range, 1));
        context->fillPath(circle);
    }
    platform::Shadow ring = DLStyle::pickerRingShadow();
    if (slider.isKnobPressed())
        ring.setShadowBlurRadius(1);
    context->setShadow(ring);
    context->setStrokeColor(Color::whiteColor());
    context->setLineWidth(slider.isKnobPressed() || slider.hasFocus() ? 3 : 2);
    context->strokePath(circle);
    context->restoreGState();
}

// ---- the slider --------------------------------------------------------------------

DLColorPickerSlider::DLColorPickerSlider(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

DLColorPickerSlider::~DLColorPickerSlider() = default;

void DLColorPickerSlider::setDoubleValue(double value)
{
    // std::clamp needs an upper bound not below the lower, so a maximum under the minimum is
    // raised to it. NaN and infinities become the minimum.
    m_value = std::isfinite(value) ? std::clamp(value, m_min, std::max(m_min, m_max)) : m_min;
    setNeedsDisplay();
}

void DLColorPickerSlider::setMode(const QString& mode)
{
    m_cell.setMode(mode);
    setNeedsDisplay();
}

void DLColorPickerSlider::setCurrentColor(const Color& color)
{
    m_cell.setCurrentColor(color);
    // With a maximum of 100, an alpha of 0.25 sets 25. Brightness is read in sRGB, or from the
    // colour as it is if it cannot be converted. In hue mode the value stays as it was.
    if (mode() == QLatin1String("alpha"))
        setDoubleValue(color.alphaComponent() * m_max);
    else if (mode() == QLatin1String("brightness"))
        setDoubleValue(color.colorUsingColorSpace(platform::ColorSpace::SRGB).value_or(color).brightnessComponent()
                       * m_max);
    setNeedsDisplay();
}

void DLColorPickerSlider::setHue(double hue)
{
    m_cell.setHue(hue);
    setNeedsDisplay();
}

void DLColorPickerSlider::sendAction()
{
    if (m_action)
        m_action(*this);
}

void DLColorPickerSlider::changeValueWithStepUp(bool up, quint64 flags)
{
    // Shift wins over Option here. From 95 a shifted step up gives 105, which a maximum of 100
    // cuts to 100; the action is sent all the same.
    const double step = (flags & Modifier::Shift) ? 10 : (flags & Modifier::Option) ? 0.1 : 1;
    setDoubleValue(m_value + (up ? step : -step));
    sendAction();
}

void DLColorPickerSlider::keyDown(Event& event)
{
    if (event.characters.isEmpty() && event.keyCode == KeyCode::Unknown)
        return;
    const bool vertical = isVertical();
    const quint16 down = vertical ? KeyCode::DownArrow : KeyCode::LeftArrow;
    const quint16 up = vertical ? KeyCode::UpArrow : KeyCode::RightArrow;
    if (event.keyCode == down || event.keyCode == up) {
        changeValueWithStepUp(event.keyCode == up, event.modifierFlags);
        return;
    }
    // Shift-Tab can arrive as Tab with Shift or as the back-tab character. Focus is moved here
    // because this method passes no key on to the base class.
    if (event.keyCode == KeyCode::Tab || event.characters == QString(QChar(platform::ui::KeyCharacter::BackTab))) {
        const bool backwards = (event.modifierFlags & Modifier::Shift)
                               || event.characters == QString(QChar(platform::ui::KeyCharacter::BackTab));
        focusNextPrevChild(!backwards);
    }
    // Every other key is swallowed.
}

void DLColorPickerSlider::scrollWheel(Event& event)
{
    if (!(event.modifierFlags & Modifier::Command))
        return;
    if (window())
        setFocus(Qt::OtherFocusReason);
    platform::ui::EventTracker tracker(window(), EventMask::ScrollWheel | EventMask::FlagsChanged);
    for (;;) {
        Event next = tracker.next();
        if (!(next.modifierFlags & Modifier::Command))
            break;
        if (next.type != EventType::ScrollWheel || (next.modifierFlags & Modifier::Shift))
            continue;
        // Unlike in the ramp, the size of the delta counts: 3 moves the value by 3, or by 0.03
        // with Option.
        const double divisor = (next.modifierFlags & Modifier::Option) ? 100 : 1;
        const double delta = isVertical() ? next.deltaY : next.deltaX;
        setDoubleValue(m_value + delta / divisor);
        sendAction();
    }
}

void DLColorPickerSlider::setValueFromEvent(const Event& event)
{
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    const Rect b = bounds();
    double fraction = 0;
    if (isVertical()) {
        const double length = b.size.height - 18;
        // The inverse of knobRect: at height 118, y 34 gives (34 − 9) / 100 = 0.25, which is 25 in
        // the range 0 … 100. A slider too short for its margins yields the minimum.
        fraction = length > 0 ? (p.y - b.origin.y - 9) / length : 0;
    } else {
        const double width = b.size.width - 16;
        fraction = width > 0 ? (p.x - b.origin.x - 8) / width : 0;
    }
    setDoubleValue(m_min + std::clamp(fraction, 0.0, 1.0) * (m_max - m_min));
    sendAction();
}

void DLColorPickerSlider::mouseDown(Event& event)
{
    if (window())
        setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    // Ends the pressed look on whichever way out; while m_pressed is set, the knob's ring is 3
    // wide and its shadow blur 1.
    platform::ScopeGuard released([this] {
        m_pressed = false;
        setNeedsDisplay();
    });
    setValueFromEvent(event);
    platform::ui::EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
    for (;;) {
        Event next = tracker.next();
        if (next.type == EventType::LeftMouseUp)
            break;
        setValueFromEvent(next);
    }
}

void DLColorPickerSlider::focusInEvent(QFocusEvent* event)
{
    View::focusInEvent(event);
    // The ring's width depends on hasFocus(), so the knob has to be drawn again.
    setNeedsDisplay();
}

void DLColorPickerSlider::focusOutEvent(QFocusEvent* event)
{
    View::focusOutEvent(event);
    setNeedsDisplay();
}

void DLColorPickerSlider::drawRect(const Rect&)
{
    m_cell.drawWithFrame(bounds(), *this);
}
