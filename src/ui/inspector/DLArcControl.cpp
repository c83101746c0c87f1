/*
 * Draws the dial from m_start, m_end and m_isClosed and turns a press or drag into new angles.
 * Dragging does not store the angles here: trackPointer writes them to the target object, and the
 * bindings bring them back through setStart and setEnd, which request the redraw. The target must
 * therefore be set before awakeFromNib, which makes no bindings without one. contentMouseDown
 * picks a handle, marks it in the highlight flags and runs its own event loop until the button is
 * released; drawing and tracking both read those flags.
 */
#include "ui/inspector/DLArcControl.h"

#include "ui/chrome/DLSliderCell.h"

#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Binding.h"
#include "platform/Context.h"
#include "platform/Services.h"
#include "platform/ui/EventTracker.h"

#include <cmath>
#include <numbers>

using platform::BezierPath;
using platform::Point;
using platform::Rect;
using platform::Value;
using platform::ui::Event;
using platform::ui::EventType;

// Bindings find these properties by name, so the strings must match those used in awakeFromNib.
DL_DEFINE_CLASS(DLArcControl, [](auto& c) {
    using C = DLArcControl;
    c.property("start", [](const C& o) { return Value(o.start()); }, [](C& o, const Value& v) { o.setStart(v.toDouble()); },
               true);
    c.property("end", [](const C& o) { return Value(o.end()); }, [](C& o, const Value& v) { o.setEnd(v.toDouble()); }, true);
    c.property("isClosed", [](const C& o) { return Value(o.isClosed()); },
               [](C& o, const Value& v) { o.setIsClosed(v.toBool()); }, true);
})

namespace {

const QString kArcStartKeyPath = QStringLiteral("items.selection.startAngle");
const QString kArcEndKeyPath = QStringLiteral("items.selection.endAngle");

constexpr double kArcDegreesPerRadian = 180.0 / std::numbers::pi;

bool arcSnapsWith(quint64 modifiers)
{
    return (modifiers & (platform::ModifierFlag::Shift | platform::ModifierFlag::Option)) != 0;
}

bool arcTurnsWholeWith(quint64 modifiers) { return (modifiers & platform::ModifierFlag::Control) != 0; }

} // namespace

DLArcControl::DLArcControl(const Rect& frame, QWidget* parent) : RotatedView(frame, parent) {}

DLArcControl::~DLArcControl()
{
    // The counterpart of awakeFromNib: a binding added there needs its name in this list too.
    for (const char* binding : {"start", "end", "isClosed", "frameCenterRotation"})
        platform::unbind(this, QString::fromLatin1(binding));
}

double DLArcControl::infiniteAngleForOldAngle(double oldAngle, double newAngle)
{
    return DLInfiniteSliderCell::infiniteAngleForOldAngle(oldAngle, newAngle);
}

void DLArcControl::setClosedButton(platform::ui::Control* button)
{
    m_closedButton = button;
    updateClosedButton();
}

void DLArcControl::awakeFromNib()
{
    if (!m_targetObject)
        return;
    platform::BindingOptions options;
    options.raisesForNotApplicableKeys = false;
    // With no selection, a null or mixed values, both angles become 0. isFullOval then holds, so
    // the dial shows a whole circle and the closed button is disabled.
    options.noSelectionPlaceholder = Value(0.0);
    options.nullPlaceholder = Value(0.0);
    options.multipleValuesPlaceholder = Value(0.0);
    platform::bind(this, QStringLiteral("start"), m_targetObject, kArcStartKeyPath, options);
    platform::bind(this, QStringLiteral("end"), m_targetObject, kArcEndKeyPath, options);
    platform::bind(this, QStringLiteral("isClosed"), m_targetObject, QStringLiteral("items.selection.isClosed"), options);
    platform::bind(this, QStringLiteral("frameCenterRotation"), m_targetObject,
                   QStringLiteral("items.selection.globalRotation"), options);
}

void DLArcControl::setIsClosed(bool closed)
{
    m_isClosed = closed;
    setNeedsDisplay();
}

void DLArcControl::setStart(double degrees)
{
    m_start = degrees;
    // Whether the oval is full depends on both angles, so each setter checks again. If both
    // change, the first call still sees one old angle and the second settles the state.
    updateClosedButton();
    setNeedsDisplay();
}

void DLArcControl::setEnd(double degrees)
{
    m_end = degrees;
    updateClosedButton();
    setNeedsDisplay();
}

bool DLArcControl::isFullOval() const
{
    // Single precision, as the oval itself decides.
    const float start = std::fmod(float(m_start), 360.0f);
    // Whole turns drop out: 90 and 450 both reduce to 90 and count as a full oval. The tolerance
    // absorbs single-precision rounding.
    const float end = std::fmod(float(m_end), 360.0f);
    return std::abs(start - end) < 0.001f;
}

void DLArcControl::updateClosedButton()
{
    // Closing an arc means nothing for the whole oval.
    if (m_closedButton)
        m_closedButton->setEnabled(!isFullOval());
}

Point DLArcControl::center() const
{
    const Rect b = bounds();
    return Point{b.midX(), b.midY()};
}

Point DLArcControl::pointAt(Point center, double radius, double degrees)
{
    const double radians = degrees / kArcDegreesPerRadian;
    // Degree 0 lies on the positive x axis: with radius 30, 90 degrees gives the point 30 above
    // the center in y.
    return Point{center.x + radius * std::cos(radians), center.y + radius * std::sin(radians)};
}

// ---- drawing -------------------------------------------------------------------------------

void DLArcControl::drawContent(const Rect&)
{
    const quint64 modifiers = platform::currentModifierState().modifierFlags();
    const Point c = center();
    drawCircleAndTicks(c, kDialRadius, modifiers);
    const bool control = arcTurnsWholeWith(modifiers);
    // The end handle is drawn first, so where the two overlap the start handle lies on top;
    // contentMouseDown also prefers the start on a tie. Control highlights both because a drag
    // then moves both.
    drawButtonAtAngle(m_end, m_isHighlightedEnd || control);
    drawButtonAtAngle(m_start, m_isHighlightedStart || control);
    drawArcs(c);
}

void DLArcControl::drawCircleAndTicks(Point c, double radius, quint64 modifiers)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // For a center on whole coordinates the half-point shift puts the circle's extremes on half
    // coordinates, where a line of width 1 covers whole units instead of blurring over two.
    BezierPath circle = BezierPath::bezierPathWithOvalInRect(
        Rect(c.x - 0.5 - radius, c.y - 0.5 - radius, 2 * radius, 2 * radius));
    context->setLineWidth(1);
    context->setStrokeColor(DLLooksmith::borderColor());
    context->strokePath(circle);
    // The angles a drag snaps to while Shift or Option is held.
    if (!arcSnapsWith(modifiers))
        return;
    context->setFillColor(DLLooksmith::buttonSymbolColor());
    for (int i = 0; i < 8; ++i) {
        // The dots sit at radius 25, between the dial at 22 and the handles at 30; flooring aligns
        // each to the unit grid.
        const Point p = pointAt(c, kTickRadius, 45.0 * i);
        context->fillRect(Rect(std::floor(p.x - 0.5), std::floor(p.y - 0.5), 1, 1));
    }
}

void DLArcControl::drawButtonAtAngle(double degrees, bool highlighted)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const Point c = center();
    Point h = pointAt(c, kHandleRadius, degrees);
    // Aligns the knob's edges to half coordinates for a sharp outline: x 62.3 becomes 62.5, and a
    // knob of radius 3 then spans 58.5 to 64.5.
    h = Point{std::floor(h.x) + 0.5, std::floor(h.y) + 0.5};
    const double knobRadius = highlighted ? 4 : 3;
    const BezierPath knob = BezierPath::bezierPathWithOvalInRect(
        Rect(h.x - 1 - knobRadius, h.y - 1 - knobRadius, 2 * knobRadius, 2 * knobRadius));

    // The spoke from the handle to the dial.
    const Point rim = pointAt(c, kDialRadius, degrees);
    BezierPath spoke;
    // This lands on the knob's center: h.x 62.5 rounds to 63, minus 1.5 is 61.5, the middle of
    // 58.5 to 64.5. Change both offsets together. The spoke is stroked before the knob, which
    // covers its inner end.
    spoke.moveToPoint(Point{std::round(h.x) - 1.5, std::round(h.y) - 1.5});
    spoke.lineToPoint(Point{std::round(rim.x) - 0.5, std::round(rim.y) - 0.5});
    context->setLineWidth(1);
    context->setStrokeColor(DLLooksmith::borderColor());
    context->strokePath(spoke);

    if (highlighted) {
        context->setFillColor(DLLooksmith::borderColor());
        context->fillPath(knob);
    } else {
        // The button gradient from top to bottom.
        const Rect r = knob.bounds();
        // The clip must not outlive the gradient: the outline stroked below would lose its outer
        // half.
        context->saveGState();
        context->clipToPath(knob);
        context->drawLinearGradient(DLLooksmith::inspectorButtonGradient(), Point{r.midX(), r.maxY()},
                                    Point{r.midX(), r.minY()}, 0);
        context->restoreGState();
    }
    context->setStrokeColor(DLLooksmith::borderColor());
    context->strokePath(knob);
}

void DLArcControl::drawArcs(Point c)
{
    updateClosedButton();
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const bool full = isFullOval();
    BezierPath path;
    // Ends at the same angle cannot tell an empty arc from a whole turn, so the full oval gets its
    // own path.
    if (full) {
        path = BezierPath::bezierPathWithOvalInRect(
            Rect(c.x - kDialRadius, c.y - kDialRadius, 2 * kDialRadius, 2 * kDialRadius));
    } else {
        const Point moved{c.x - 0.5, c.y - 0.5};
        path.appendBezierPathWithArcWithCenter(moved, kDialRadius, m_start, m_end, true);
        // Lines through the center make a closed arc a pie slice. An open path is filled as if
        // joined end to end, so an open arc is shaded up to its chord.
        if (m_isClosed) {
            path.lineToPoint(moved);
            path.closePath();
        }
    }
    context->setFillColor(DLLooksmith::darkHighlightOverlay());
    context->fillPath(path);
    context->setLineWidth(1);
    context->setStrokeColor(DLLooksmith::buttonSymbolColor());
    context->strokePath(path);
    if (!full && !m_isClosed) {
        // An open arc reads better a little heavier.
        context->setLineWidth(2);
        context->setMiterLimit(2);
        context->strokePath(path);
    }
}

// ---- dragging ------------------------------------------------------------------------------

void DLArcControl::flagsChanged(Event& event)
{
    // The snap dots and the Control highlight depend on the modifiers read while drawing, so a key
    // change needs a redraw even if the pointer rests.
    setNeedsDisplay();
    RotatedView::flagsChanged(event);
}

void DLArcControl::trackPointer(Point p, quint64 modifiers, bool snap)
{
    const Point c = center();
    // q carries 90 extra degrees until the writes below take them off. As 90 is a multiple of 45,
    // snapping is unaffected: a pointer at 50 gives 140, snaps to 135 and is written as 45.
    double q = std::atan2(p.y - c.y, p.x - c.x) * kArcDegreesPerRadian + 90;
    if (snap && arcSnapsWith(modifiers))
        q = std::round(q / 45) * 45;
    const bool start = m_isHighlightedStart;
    // Both angles are read before any write, because a write can come back through the bindings
    // and change m_start or m_end.
    const double current = start ? m_start : m_end;
    const double other = start ? m_end : m_start;
    // Lets a drag run on past a full turn: with the end at 350 and the pointer at 5, q is 95 and
    // becomes 455, so 365 is written and not 5.
    q = infiniteAngleForOldAngle(current, q);
    if (!m_targetObject)
        return;
    if (arcTurnsWholeWith(modifiers)) {
        // Shifts the other handle by the dragged one's change. With start 0, end 90 and the start
        // dragged to 30, q is 120: the end becomes 210 - 90 = 120 and the start 30, so the sweep
        // stays 90.
        const double moved = std::round(other + q - current) - 90;
        platform::setValueForBindingKeyPath(m_targetObject, start ? kArcEndKeyPath : kArcStartKeyPath, Value(moved));
    }
    platform::setValueForBindingKeyPath(m_targetObject, start ? kArcStartKeyPath : kArcEndKeyPath, Value(std::round(q) - 90));
}

void DLArcControl::contentMouseDown(Event& event, Point p)
{
    m_isHighlightedStart = false;
    m_isHighlightedEnd = false;
    const Point c = center();
    // Distance is measured to the handle centers with no upper limit, so a press anywhere in the
    // dial grabs the nearer handle.
    const auto distance = [&p](Point a) { return std::hypot(a.x - p.x, a.y - p.y); };
    // A tie goes to the start handle.
    if (distance(pointAt(c, kHandleRadius, m_end)) >= distance(pointAt(c, kHandleRadius, m_start)))
        m_isHighlightedStart = true;
    else
        m_isHighlightedEnd = true;
    // The press moves the handle at once but without snapping, even with Shift held; snapping
    // starts with the events that follow.
    trackPointer(p, event.modifierFlags, false);
    setNeedsDisplay();

    // Handling events in the loop can lead to this control's deletion. The guard is tested after
    // each wait, before any member is touched.
    QPointer<DLArcControl> self(this);
    {
        using namespace platform::ui;
        EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged | EventMask::FlagsChanged
                                           | EventMask::ScrollWheel);
        for (;;) {
            Event e = tracker.next();
            if (!self)
                return;
            if (e.type == EventType::LeftMouseUp)
                break;
            if (e.type == EventType::FlagsChanged) {
                // A key change alone moves nothing; the new modifiers affect the angle at the next
                // pointer event.
                flagsChanged(e);
                continue;
            }
            // From window to view coordinates, then back through the control's rotation, so
            // tracking uses the same unrotated space as drawing.
            const Point inView = convertPointFromView(e.locationInWindow, nullptr);
            trackPointer(contentPointForPoint(inView), e.modifierFlags, true);
        }
    }
    // Cleared only after the loop, since trackPointer reads the start flag to know which handle it
    // moves.
    m_isHighlightedStart = false;
    m_isHighlightedEnd = false;
    setNeedsDisplay();
}
