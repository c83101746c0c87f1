/*
 * Draws a shadow's offset and blur as a cross inside a ring on a grid, and lets the user change
 * both by dragging, arrow keys and the wheel. The geometry is worked out from the shadow each time
 * it is needed, and drawing and hit testing share it, so what is seen is what can be grabbed.
 * mouseDown records the starting values and runs its own event loop until the button is released,
 * with dragStep applying each move to the shadow. willChangeColor gives the shadow a colour of its
 * own before an edit could reach other users of that colour.
 */
#include "ui/inspector/DLShadowControl.h"

#include "artwork/DLIcons.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/UndoManager.h"
#include "platform/ui/EventTracker.h"
#include "ui/colour/DLColorPreviews.h"

#include <QFocusEvent>

#include <algorithm>
#include <cmath>
#include <optional>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;
namespace EventMask = platform::ui::EventMask;
namespace KeyCode = platform::ui::KeyCode;
namespace Modifier = platform::ModifierFlag;

namespace {

// View points per point of offset.
constexpr double kScale = 5;
// The Shift drag keeps to one axis once the pointer moved this far along it.
constexpr double kHysteresis = 10;

// Zero counts as positive, so an offset of 0 shifts the rectangle by -0.5.
double halfWithSign(double v) { return v < 0 ? -0.5 : 0.5; }

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool inOval(const Rect& r, Point p)
{
    const double rx = r.size.width / 2, ry = r.size.height / 2;
    // An oval without area contains no point; leaving here also avoids dividing by zero below.
    if (rx <= 0 || ry <= 0)
        return false;
    const double dx = (p.x - r.midX()) / rx, dy = (p.y - r.midY()) / ry;
    return dx * dx + dy * dy <= 1;
}

Point pointInControl(const platform::ui::View& view, const Event& event)
{
    return view.convertPointFromView(event.locationInWindow, nullptr);
}

} // namespace

DLShadowControl::DLShadowControl(const Rect& frame, QWidget* parent)
    : View(frame, parent), m_cursor(platform::Cursor::standard(platform::Cursor::Shape::Arrow))
{
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt reports moves only while a button is down, and the hover states would
    // not follow the pointer.
    setMouseTracking(true);
}

DLShadowControl::~DLShadowControl() = default;

void DLShadowControl::awakeFromNib()
{
    m_cursor = platform::Cursor::standard(platform::Cursor::Shape::Arrow);
    if (m_colorButton)
        m_colorButton->deactivate();
    updateColorButton();
}

void DLShadowControl::setColorButton(DLColorButton* button)
{
    m_colorButton = button;
    updateColorButton();
}

void DLShadowControl::setDLShadow(const std::shared_ptr<DLShadow>& shadow)
{
    // The old observation is dropped while m_shadow still holds the object it watches. A null
    // shadow is allowed and simply leaves nothing observed.
    m_thumbnail = platform::ObservationToken();
    m_shadow = shadow;
    if (m_shadow)
        m_thumbnail = platform::observe(m_shadow.get(), QStringLiteral("thumbnail"), 0,
                                        [this](platform::Object*, const platform::KeyValueChange&) {
                                            // A change of the thumbnail is taken as the sign that
                                            // the shadow looks different, so the button and the
                                            // drawing are both refreshed.
                                            updateColorButton();
                                            setNeedsDisplay();
                                        });
    updateColorButton();
    setNeedsDisplay();
}

void DLShadowControl::updateColorButton()
{
    if (!m_colorButton || !m_shadow)
        return;
    // When the shadow's colour is not a DLColor, the button keeps the state and colour it had.
    if (auto color = std::dynamic_pointer_cast<DLColor>(m_shadow->color())) {
        m_colorButton->setEnabled(true);
        m_colorButton->setColor(color->nsColor());
    }
}

// Qt remembers a focus widget for each window, so this can stay true while the window itself is
// inactive.
bool DLShadowControl::isFirstResponder() const { return window() && window()->focusWidget() == this; }

void DLShadowControl::focusOutEvent(QFocusEvent* event)
{
    // The colours of the ring and the cross depend on the focus, so losing it needs a redraw.
    setNeedsDisplay();
    View::focusOutEvent(event);
}

// ---- geometry -------------------------------------------------------------------------------------------

Point DLShadowControl::origin() const
{
    const Rect b = bounds();
    // Rounded up to whole points: a width of 201 puts the centre at 101.
    return Point(std::ceil(b.minX() + b.size.width / 2), std::ceil(b.minY() + b.size.height / 2));
}

// This is where the shadow sits at offset 0. The half side of 5 comes back in the ring's radius
// and in dragStep.
Rect DLShadowControl::centerCrossRect() const
{
    const Point o = origin();
    return Rect(o.x - 5, o.y - 5, 10, 10);
}

// Only the drawn position is limited; the shadow keeps its real offset. Half a point is taken off
// towards zero, so an offset of 2 moves the square by 9.5 and -2 by -9.5. The limits land on whole
// points: 20.1 gives 100 and -19.9 gives -99.
Rect DLShadowControl::shadowRectForOffset(const Rect& centerCross, Point offset)
{
    const double dx = std::clamp(offset.x, -19.9, 20.1);
    const double dy = std::clamp(offset.y, -10.9, 11.1);
    return centerCross.offsetBy(kScale * dx - halfWithSign(dx), kScale * dy - halfWithSign(dy));
}

Rect DLShadowControl::shadowRect() const
{
    // Without a shadow the offset stays zero and the square sits at the centre.
    Point offset;
    if (m_shadow) {
        const platform::Size o = m_shadow->nsShadow().shadowOffset();
        offset = Point(o.width, o.height);
    }
    return shadowRectForOffset(centerCrossRect(), offset);
}

Rect DLShadowControl::blurRadiusRingRect() const
{
    const double blur = m_shadow ? m_shadow->nsShadow().shadowBlurRadius() : 0;
    // The square already reaches 5 from its centre, so the ring's radius is 5 * blur + 10. A blur
    // of 4 gives 30, and a blur of 0 still leaves a ring of 10 to grab.
    const double r = kScale * blur + 5;
    return shadowRect().insetBy(-r, -r);
}

// For a blur of 4 this oval has a radius of 25 where the ring has 30, so the ring can also be
// grabbed a little inside its line.
bool DLShadowControl::isPointInInnerArea(Point p) const { return inOval(blurRadiusRingRect().insetBy(5, 5), p); }

bool DLShadowControl::isPointInRingBand(Point p) const
{
    // Reaches 4 points outside the drawn ring and stops where the inner area begins. The two areas
    // never overlap, so a press means either blur or offset. The half-point shift matches the one
    // in drawBlurRadiusRing.
    return inOval(blurRadiusRingRect().offsetBy(-0.5, -0.5).insetBy(-4, -4), p) && !isPointInInnerArea(p);
}

// ---- hover and cursor -----------------------------------------------------------------------------------

void DLShadowControl::setCursorForAngleAt(Point p)
{
    const Rect s = shadowRect();
    // The quarter turn is added to the direction from the shadow's centre: a pointer at the same
    // height on the right gives 90 degrees, one straight towards larger y gives 180.
    const double angle = std::atan2(p.y - s.midY(), p.x - s.midX()) * 180 / M_PI + 90;
    m_cursor = DLIcons::cursorResizeWithAngle(angle);
    invalidateCursorRects();
}

void DLShadowControl::updateHover(Point p)
{
    m_isMouseOverRing = false;
    m_isMouseOverShadow = false;
    if (isPointInRingBand(p)) {
        m_isMouseOverRing = true;
        setCursorForAngleAt(p);
    } else {
        m_cursor = platform::Cursor::standard(platform::Cursor::Shape::Arrow);
        m_isMouseOverShadow = isPointInInnerArea(p);
        // m_cursor takes effect when resetCursorRects registers it again, so each change of cursor
        // has to invalidate the rectangles.
        invalidateCursorRects();
    }
    setNeedsDisplay();
}

void DLShadowControl::resetCursorRects()
{
    const Rect visible = visibleRect();
    const Rect b = bounds();
    const double x0 = std::max(b.minX(), visible.minX()), y0 = std::max(b.minY(), visible.minY());
    const double x1 = std::min(b.maxX(), visible.maxX()), y1 = std::min(b.maxY(), visible.maxY());
    // When the control is scrolled wholly out of view the intersection is empty, and no rectangle
    // is added.
    if (x1 > x0 && y1 > y0)
        addCursorRect(Rect(x0, y0, x1 - x0, y1 - y0), m_cursor);
}

void DLShadowControl::mouseMoved(Event& event) { updateHover(pointInControl(*this, event)); }

void DLShadowControl::flagsChanged(Event& event)
{
    // The drag loop calls this as well, so the axes darken when Shift goes down in the middle of a
    // drag.
    m_isShiftDown = (event.modifierFlags & Modifier::Shift) != 0;
    m_isAltDown = (event.modifierFlags & Modifier::Option) != 0;
    setNeedsDisplay();
}

// ---- mouse -----------------------------------------------------------------------------------------------

void DLShadowControl::mouseDown(Event& event)
{
    // Focus is taken even when there is no shadow. The wheel depends on it, because scrollWheel
    // ignores a control without focus.
    if (window())
        setFocus(Qt::MouseFocusReason);
    if (!m_shadow)
        return;
    const Point p = pointInControl(*this, event);
    m_mouseStart = p;
    m_lastMousePoint = p;
    // The values at the press are kept because dragStep adds the whole movement to them on each
    // step; adding to the current offset would count earlier moves again.
    m_originalRadius = m_shadow->blurRadius();
    m_originalOffset = m_shadow->offset();
    // The ring is tested first and the two flags exclude each other. A press outside both areas
    // changes nothing, though the loop still runs until the release.
    m_isRingDragged = isPointInRingBand(p);
    m_isShadowDragged = !m_isRingDragged && isPointInInnerArea(p);
    setNeedsDisplay();

    // The whole drag is one undo step, also when the press is not wrapped
    // in an input event of its own (scripted presses).
    std::optional<platform::UndoGroupScope> group;
    // Without an undo manager the drag goes ungrouped. The optional lives until the method
    // returns, so the group spans every change made in the loop.
    if (platform::UndoManager* undo = m_shadow->undoManager())
        group.emplace(*undo);
    {
        // The enclosing block ends the tracker before the undo group closes. Wheel and modifier
        // events are in the mask, so they arrive in this loop and have to be passed on by hand.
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
                dragStep(pointInControl(*this, next), next.modifierFlags);
        }
    }
    m_isRingDragged = false;
    m_isShadowDragged = false;
    setNeedsDisplay();
}

void DLShadowControl::dragStep(Point p, quint64 flags)
{
    if (!m_shadow)
        return;
    if (m_isShadowDragged) {
        // The pointer's way from the press is turned into whole steps of offset: 14 points give
        // (14 + 0.5) / 5 = 2.9, rounded to 3. The steps are added to the original offset, so 1.5
        // becomes 4.5 and keeps its fraction.
        const double dx = std::round((p.x - m_mouseStart.x + 0.5) * (1 / kScale));
        const double dy = std::round((p.y - m_mouseStart.y + 0.5) * (1 / kScale));
        if ((flags & Modifier::Shift) == 0) {
            m_shadow->setXOffset(m_originalOffset.x + dx);
            m_shadow->setYOffset(m_originalOffset.y + dy);
        } else {
            // Measured from the last accepted point, not from the press, so each axis needs a
            // fresh move of more than 10 points. From (0, 0) to (13, 3) only x changes, by
            // round(2.7) = 3; going on to (15, 3) changes nothing. Equal moves on both axes change
            // neither.
            const double a = std::fabs(p.x - m_lastMousePoint.x);
            const double b = std::fabs(p.y - m_lastMousePoint.y);
            if (a > kHysteresis && a > b) {
                m_shadow->setXOffset(m_originalOffset.x + dx);
                m_lastMousePoint = p;
            }
            if (b > kHysteresis && b > a) {
                m_shadow->setYOffset(m_originalOffset.y + dy);
                m_lastMousePoint = p;
            }
        }
    } else if (m_isRingDragged) {
        const Rect s = shadowRect();
        // The inverse of blurRadiusRingRect: a pointer 30 points from the centre gives (30 - 10) /
        // 5 = 4. The centre does not depend on the blur, so it stays put while the ring grows.
        m_shadow->setBlurRadius(std::round((distance(p, Point(s.midX(), s.midY())) - 10) / kScale));
        setCursorForAngleAt(p);
    }
    setNeedsDisplay();
}

// ---- keys and wheel -----------------------------------------------------------------------------------------

void DLShadowControl::keyDown(Event& event)
{
    const quint16 key = event.keyCode;
    const bool arrow = key == KeyCode::LeftArrow || key == KeyCode::RightArrow || key == KeyCode::DownArrow
                       || key == KeyCode::UpArrow;
    // Everything this control has no use for goes to the base class, and so do the arrows while
    // there is no shadow.
    if (!arrow || !m_shadow) {
        View::keyDown(event);
        return;
    }
    // Without Option an arrow moves the offset by 1, and Shift makes no difference.
    if ((event.modifierFlags & Modifier::Option) == 0) {
        if (key == KeyCode::LeftArrow)
            m_shadow->setXOffset(m_shadow->xOffset() - 1);
        else if (key == KeyCode::RightArrow)
            m_shadow->setXOffset(m_shadow->xOffset() + 1);
        else if (key == KeyCode::DownArrow)
            m_shadow->setYOffset(m_shadow->yOffset() - 1);
        else
            m_shadow->setYOffset(m_shadow->yOffset() + 1);
    } else {
        // With Option the arrows change the blur, by 0.1 or with Shift by 1; right and up both
        // enlarge it.
        const double step = (event.modifierFlags & Modifier::Shift) ? 1 : 0.1;
        const bool up = key == KeyCode::RightArrow || key == KeyCode::UpArrow;
        m_shadow->setBlurRadius(m_shadow->blurRadius() + (up ? step : -step));
    }
    setNeedsDisplay();
}

void DLShadowControl::scrollWheel(Event& event)
{
    // Needing the focus keeps a scroll that merely passes over the control from changing the
    // shadow.
    if (!m_shadow || !isFirstResponder())
        return;
    const bool option = (event.modifierFlags & Modifier::Option) != 0;
    // Only the signs of the deltas are used, so one event is one step per axis. The horizontal
    // sign is turned round: a positive deltaX lowers the x offset.
    double horizontal = 0, vertical = 0;
    if (event.deltaX > 0)
        horizontal = -1;
    else if (event.deltaX < 0)
        horizontal = 1;
    if (event.deltaY > 0)
        vertical = 1;
    else if (event.deltaY < 0)
        vertical = -1;
    // For the blur the two directions are added, so deltas that are both positive cancel out, -1 +
    // 1 = 0.
    if (option) {
        if (horizontal != 0 || vertical != 0)
            m_shadow->setBlurRadius(m_shadow->blurRadius() + horizontal + vertical);
    } else {
        if (horizontal != 0)
            m_shadow->setXOffset(m_shadow->xOffset() + horizontal);
        if (vertical != 0)
            m_shadow->setYOffset(m_shadow->yOffset() + vertical);
    }
    // The shape has moved under a pointer that did not, so the hover state and cursor are worked
    // out again; this also asks for the redraw.
    updateHover(mousePosition());
}

// ---- colour -------------------------------------------------------------------------------------------------

void DLShadowControl::willChangeColor(DLColorPickerController&)
{
    if (!m_shadow)
        return;
    const auto color = std::dynamic_pointer_cast<DLColor>(m_shadow->color());
    if (!color)
        return;
    // A colour that is editable, not derived and used in fewer than two places can be edited
    // directly, as no other user would change with it.
    if (!color->isDerived() && color->isEditable() && color->numberOfUses() < 2)
        return;
    const auto library = m_shadow->library();
    if (!library)
        return;
    // The name comes from the shadow, so one called "Glow" asks for "Glow Color". If the library
    // returns no colour, the shadow keeps the one it has.
    auto own = library->addColorWithName(QStringLiteral("%1 Color").arg(m_shadow->name()), Color::blackColor());
    if (own)
        m_shadow->setColor(own);
}

// ---- drawing ------------------------------------------------------------------------------------------------

platform::BezierPath DLShadowControl::clippingPath() const
{
    return platform::BezierPath::bezierPathWithRoundedRect(bounds().insetBy(1, 3), 10, 10);
}

void DLShadowControl::drawRect(const Rect&)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // The rounded clip covers all three layers and is undone at the end. They are drawn from back
    // to front: the grid first, the cross on top.
    context->saveGState();
    context->clipToPath(clippingPath());
    drawAxes();
    drawBlurRadiusRing();
    drawOriginCross();
    context->restoreGState();
}

void DLShadowControl::drawAxes()
{
    platform::Context* context = platform::Context::current();
    const Rect b = bounds();
    const double w = b.size.width, h = b.size.height;
    const Point o = origin();
    const unsigned extend = platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd;
    // The grid: one line per point of offset, fading with the distance from
    // the centre.
    platform::BezierPath grid;
    // For a width of 200 this is 40 / 2 = 20, which gives 40 lines at x = 0, 5, up to 195.
    const int n = int(std::ceil(w / kScale)) / 2;
    for (int k = -n; k < n; ++k)
        grid.appendBezierPathWithRect(Rect(std::floor(kScale * k + w / 2), 0, 1, h));
    const int m = int(std::ceil(h / kScale)) / 2;
    for (int k = -m; k < m; ++k)
        grid.appendBezierPathWithRect(Rect(0, std::floor(kScale * k + h / 2), w, 1));
    context->saveGState();
    // The lines serve as a clip and the gradient is painted once through all of them. The non-zero
    // rule keeps the crossings filled, where even-odd would leave holes.
    context->clipToPath(grid, platform::WindingRule::NonZero);
    // The gradient ends at half the width; the extend flags carry its last colour on, so lines
    // further out than that are still painted.
    context->drawRadialGradient(DLStyle::crossGradient(), o, 0, o, w / 2, extend);
    context->restoreGState();
    // The axes, darker while Shift is held.
    context->saveGState();
    // The grid's clip has to be restored first, because a new clip can only narrow the one in
    // force.
    context->clipToRects({Rect(o.x - 1, 0, 1, h), Rect(0, o.y - 1, w, 1)});
    context->drawRadialGradient(m_isShiftDown ? DLStyle::crossGradientMoreDarker() : DLStyle::crossGradientDarker(),
                                o, 0, o, w / 2, extend);
    context->restoreGState();
}

void DLShadowControl::drawBlurRadiusRing()
{
    platform::Context* context = platform::Context::current();
    const Rect ring = blurRadiusRingRect().offsetBy(-0.5, -0.5);
    const Color fill = m_isRingDragged ? DLStyle::shadowRingColor().colorWithAlphaComponent(0.3)
                                       : Color::colorWithDeviceWhite(0.3, 0.1);
    platform::BezierPath band = platform::BezierPath::bezierPathWithOvalInRect(ring);
    // The even-odd fill leaves this inner oval open. At a blur of 0 it coincides with the ring, so
    // nothing is filled and only the outline shows.
    band.appendBezierPathWithOvalInRect(shadowRect().insetBy(-5, -5).offsetBy(-0.5, -0.5));
    context->setFillColor(fill);
    context->fillPath(band, platform::WindingRule::EvenOdd);
    // The focus colour marks the outline here and the cross in drawOriginCross, so both change
    // together.
    context->setStrokeColor(isFirstResponder() ? DLStyle::shadowRingColor() : DLStyle::controlBorder());
    context->setLineWidth(m_isRingDragged || m_isMouseOverRing ? 2 : 1);
    context->strokePath(platform::BezierPath::bezierPathWithOvalInRect(ring));
}

void DLShadowControl::drawOriginCross()
{
    const Color color = isFirstResponder() ? DLStyle::shadowRingColor() : DLStyle::controlBorder();
    // Placed by shadowRect, so the cross travels with the offset while the axes stay at the
    // origin. The last argument passes on whether the pointer is over the inner area.
    DLLooksmith::drawCenterCrosssWithFrame(shadowRect().insetBy(-5, -5).offsetBy(-2, 1), color, m_isMouseOverShadow);
}
