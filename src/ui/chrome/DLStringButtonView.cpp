/*
 * Draws and operates six toggles around a central symbol, treating them as one control. The
 * toggles hold the state and their cells draw it, but the view paints them itself through
 * drawToggle and picks the one a press is meant for in toggleForContentPoint. Bindings set up in
 * awakeFromNib feed the enabled state, the rotation and the frame compatibility; the last of
 * these, together with the shape flag, decides in configureButtons which form is laid out.
 * Whatever changes a toggle must therefore redraw the whole view.
 */
#include "ui/chrome/DLStringButtonView.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "platform/AffineTransform.h"
#include "platform/Binding.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/ui/EventTracker.h"

#include <QPointer>

#include <cmath>
#include <numbers>

using platform::BezierPath;
using platform::Point;
using platform::Rect;
using platform::Value;
using platform::ui::Control;
using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::View;

DL_DEFINE_CLASS(DLStringButtonView, [](auto& c) {
    using C = DLStringButtonView;
    // A null value counts as enabled, so a binding that delivers nothing leaves the editor usable.
    c.property("enabled", [](const C& o) { return Value(o.isControlEnabled()); },
               [](C& o, const Value& v) { o.setControlEnabled(v.isNull() || v.toBool()); }, true);
    c.property("frameCompatibility", [](const C& o) { return Value(o.frameCompatibility()); },
               [](C& o, const Value& v) { o.setFrameCompatibility(v.toInteger()); }, true);
})

namespace {

// The destructor unbinds exactly these names, so a binding added in awakeFromNib has to be listed
// here too.
const char* const kStringButtonBindings[] = {"enabled", "frameCenterRotation", "frameCompatibility"};

// The toggles are drawn by the editor, not by themselves: a state the
// model hands a toggle through its binding must redraw the editor.
class DLStringToggle : public Control {
public:
    // The editor owns its toggles, so the pointer back to it is a QPointer and does not keep it
    // alive.
    DLStringToggle(const Rect& frame, View& editor) : Control(frame), m_editor(&editor)
    {
        setCell(std::make_unique<DLStringButtonCell>());
    }
    bool takeValueForBinding(const QString& binding, const Value& value,
                             const platform::BindingValueInfo& info) override
    {
        if (binding != QLatin1String("value"))
            return Control::takeValueForBinding(binding, value, info);
        // When the base class does not take the value it is set directly, so "value" is reported
        // as handled either way.
        if (!Control::takeValueForBinding(binding, value, info))
            setValue(value);
        if (m_editor)
            m_editor->setNeedsDisplay();
        return true;
    }

private:
    QPointer<View> m_editor;
};

std::unique_ptr<Control> makeToggle(const Rect& frame, View& editor)
{
    return std::make_unique<DLStringToggle>(frame, editor);
}

void strokeToggleLine(platform::Context& c, Point from, Point to)
{
    BezierPath line;
    line.moveToPoint(from);
    line.lineToPoint(to);
    c.strokePath(line);
}

} // namespace

// ---- toggle cell -------------------------------------------------------------------------------

DLStringButtonCell::DLStringButtonCell() : ButtonCell(platform::ui::ButtonType::Toggle)
{
    // Lets a toggle hold the third state, which drawWithFrame shows in its last branch. nextState
    // never returns it, so it has to be set from outside, for instance through the binding.
    setAllowsMixedState(true);
}

std::unique_ptr<platform::ui::Cell> DLStringButtonCell::copy() const
{
    return std::make_unique<DLStringButtonCell>(*this);
}

int DLStringButtonCell::nextState() const
{
    return state() == platform::ui::ControlState::On ? platform::ui::ControlState::Off : platform::ui::ControlState::On;
}

void DLStringButtonCell::mouseEntered(View& controlView)
{
    if (!m_allowHover)
        return;
    m_hover = true;
    controlView.setNeedsDisplay();
}

void DLStringButtonCell::mouseExited(View& controlView)
{
    if (!m_allowHover)
        return;
    m_hover = false;
    controlView.setNeedsDisplay();
}

// Builds two groups of coils joined by a straight part of 4 + middleLength points. With 2 coils
// and no middle length the first group runs from x 2.5 to 10.5, the straight part to 14.5, the
// second group to 22.5 and the tail to 27.5.
BezierPath DLStringButtonCell::springPath(int coils, double middleLength, bool vertical, double width)
{
    const int n = std::max(0, coils);
    const double m = middleLength;
    BezierPath path;
    path.moveToPoint({0, 4.5});
    path.lineToPoint({2.5, 4.5});
    for (int k = 0; k < n; ++k) {
        path.moveToPoint({4.0 * k + 2.5, 4.5});
        path.lineToPoint({4.0 * k + 3.5, 6.5});
        path.lineToPoint({4.0 * k + 5.5, 2.5});
        path.lineToPoint({4.0 * k + 6.5, 4.5});
    }
    path.lineToPoint({4.0 * n + 6.5 + m, 4.5});
    // Chosen so that a + 0.5 is the x where the straight part ended: with 2 coils and no middle
    // length a is 14 and the second group starts at 14.5, without a gap.
    const double a = 4.0 * n + 6 + m;
    for (int k = 0; k < n; ++k) {
        path.moveToPoint({4.0 * k + a + 0.5, 4.5});
        path.lineToPoint({4.0 * k + a + 1.5, 6.5});
        path.lineToPoint({4.0 * k + a + 3.5, 2.5});
        path.lineToPoint({4.0 * k + a + 4.5, 4.5});
    }
    path.lineToPoint({4.0 * n + a + 5.5, 4.5});
    // In a toggle 9 points wide the axis lands on x 4.5, its middle; a peak at (2.5, 6.5) moves to
    // (2.5, 2.5).
    if (vertical) {
        // A quarter turn about the origin, then across by the width: upwards along x = width − 4.5.
        const platform::AffineTransform turn = platform::AffineTransform::concat(
            platform::AffineTransform::rotationByDegrees(90), platform::AffineTransform::translation(width, 0));
        path.transformUsingAffineTransform(turn);
    }
    return path;
}

// Expects a frame whose origin is 0, 0, as drawToggle passes it: the far ends are taken from the
// width and height alone, and a horizontal line lies at y 4.5, the middle of a toggle 9 points
// thick.
void DLStringButtonCell::drawWithFrame(const Rect& frame, View&)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    const double x0 = frame.minX();
    const double y0 = frame.minY();
    const double w = frame.width();
    const double h = frame.height();
    // The proportions alone give the direction; a square frame counts as vertical.
    const bool horizontal = w > h;
    c->saveGState();
    c->setAlpha(isEnabled() ? 1 : 0.4);
    // The alpha set before the layer applies to the finished group, so strokes that cross do not
    // add up to a darker spot when the toggle is dimmed.
    c->beginTransparencyLayer();
    c->setStrokeColor(isHighlighted() ? DLLooksmith::lighterStaticTextColor() : DLLooksmith::buttonSymbolColor());
    c->setLineWidth(1);
    if (state() == platform::ui::ControlState::Off) {
        if (horizontal) {
            strokeToggleLine(*c, {x0 + 1, 4.5}, {w - 1, 4.5});
            strokeToggleLine(*c, {x0 + 1.5, 2}, {x0 + 1.5, 7});
            strokeToggleLine(*c, {w - 1.5, 2}, {w - 1.5, 7});
        } else {
            strokeToggleLine(*c, {x0 + 4.5, y0 + 1}, {x0 + 4.5, h - 1});
            strokeToggleLine(*c, {x0 + 2, y0 + 1.5}, {x0 + 7, y0 + 1.5});
            strokeToggleLine(*c, {x0 + 2, h - 1.5}, {x0 + 7, h - 1.5});
        }
    } else if (state() == platform::ui::ControlState::On) {
        c->strokePath(springPath(m_stringLength, m_middleLength, !horizontal, w));
    } else {
        // Replaces the colour chosen above, so a mixed toggle looks the same pressed or not. The
        // dash and the colour end with the restore below.
        c->setStrokeColor(platform::Color::redColor());
        c->setLineDash(0, {1, 1, 1, 1});
        if (horizontal)
            strokeToggleLine(*c, {x0 + 1, 4.5}, {w - 1, 4.5});
        else
            strokeToggleLine(*c, {x0 + 4.5, y0 + 1}, {x0 + 4.5, h - 1});
    }
    c->endTransparencyLayer();
    c->restoreGState();
}

// ---- editor view ----------------------------------------------------------------------------------

DLStringButtonView::DLStringButtonView(const Rect& frame, QWidget* parent) : RotatedView(frame, parent)
{
    const Rect b = bounds();
    // The margin toggles start with empty frames because configureButtons, called last, places
    // them.
    m_left = makeToggle(Rect(), *this);
    m_right = makeToggle(Rect(), *this);
    m_top = makeToggle(Rect(), *this);
    m_bottom = makeToggle(Rect(), *this);
    // Across the middle of the inner rectangle until the layout places them.
    m_width = makeToggle(Rect(b.midX() - 10, b.midY() - 4.5, 20, 9), *this);
    m_height = makeToggle(Rect(b.midX() - 4.5, b.midY() - 10, 9, 20), *this);
    configureButtons();
}

// Bindings exist only if awakeFromNib got past its guard, which m_bound records.
DLStringButtonView::~DLStringButtonView()
{
    if (!m_bound)
        return;
    for (const char* binding : kStringButtonBindings)
        platform::unbind(this, QString::fromLatin1(binding));
}

// Gives null for a missing toggle as well as for a cell of another class, so callers test the
// result before using it.
DLStringButtonCell* DLStringButtonView::toggleCell(const Control* toggle)
{
    return toggle ? dynamic_cast<DLStringButtonCell*>(toggle->cell()) : nullptr;
}

void DLStringButtonView::awakeFromNib()
{
    // The target object and key path must be set before this call, because their setters only
    // store them. m_bound keeps a second call from binding twice.
    if (!m_targetObject || m_bound)
        return;
    m_bound = true;
    platform::BindingOptions enabled;
    enabled.raisesForNotApplicableKeys = false;
    // A selection whose objects disagree about being enabled leaves the editor enabled.
    enabled.multipleValuesPlaceholder = Value(true);
    if (!m_targetKeyPath.isEmpty())
        platform::bind(this, QStringLiteral("enabled"), m_targetObject, m_targetKeyPath, enabled);
    platform::BindingOptions zero;
    zero.raisesForNotApplicableKeys = false;
    // Disagreeing, missing and null values all arrive as 0. For the rotation that means an
    // unturned editor, for the compatibility it means hidden, as setFrameCompatibility hides the
    // view at 0.
    zero.multipleValuesPlaceholder = Value(0.0);
    zero.noSelectionPlaceholder = Value(0.0);
    zero.nullPlaceholder = Value(0.0);
    platform::bind(this, QStringLiteral("frameCenterRotation"), m_targetObject,
                   QStringLiteral("items.selection.globalRotationOfGroup"), zero);
    platform::bind(this, QStringLiteral("frameCompatibility"), m_targetObject,
                   QStringLiteral("items.selection.frameCompatibility"), zero);
}

void DLStringButtonView::setShapeView(bool shape)
{
    if (shape == m_shapeView)
        return;
    m_shapeView = shape;
    configureButtons();
    setNeedsDisplay();
}

void DLStringButtonView::setFrameCompatibility(qint64 compatibility)
{
    if (compatibility == m_frameCompatibility)
        return;
    // Must be stored before configureButtons, which reads it to choose the form.
    m_frameCompatibility = compatibility;
    configureButtons();
    setNeedsDisplay();
    setHidden(compatibility == 0);
}

void DLStringButtonView::setControlEnabled(bool enabled)
{
    // Only the editor's own flag changes, not the toggles' cells: drawContent dims the whole
    // picture by it and contentMouseDown ignores presses.
    m_enabled = enabled;
    setNeedsDisplay();
}

// Sets the form, the frames of the four margin toggles and their coil count; the width and height
// toggles keep their frames. It has to run again whenever the shape flag or the compatibility
// changes.
void DLStringButtonView::configureButtons()
{
    const Rect b = bounds();
    const double cx = b.midX();
    const double cy = b.midY();
    const bool shapeForm = m_shapeView && m_frameCompatibility != 1;
    const double t = 9;
    // Length and gap add up to 27.5 in both forms (13 + 14.5 and 21 + 6.5), so the outer ends stay
    // put and only the inner ends move to make room for the rectangle.
    const double l = shapeForm ? 13 : 21;
    const double g = shapeForm ? 14.5 : 6.5;
    // The first group of coils fits the toggle's length: 2 coils end at 10.5 of 13 points, 4 coils
    // at 18.5 of 21. The second group starts beyond the edge and is clipped away.
    const int coils = shapeForm ? 2 : 4;
    m_sizeTogglesShown = shapeForm;
    if (m_left)
        m_left->setFrame(Rect(cx - l - g, cy - t / 2, l, t));
    if (m_right)
        m_right->setFrame(Rect(cx + g, cy - t / 2, l, t));
    if (m_top)
        m_top->setFrame(Rect(cx - t / 2, cy + g, t, l));
    if (m_bottom)
        m_bottom->setFrame(Rect(cx - t / 2, cy - l - g, t, l));
    if (toggleCell(m_left.get())) {
        for (Control* toggle : {m_left.get(), m_right.get(), m_top.get(), m_bottom.get()})
            if (DLStringButtonCell* cell = toggleCell(toggle))
                cell->setStringLength(coils);
    }
}

void DLStringButtonView::drawToggle(Control& toggle)
{
    platform::Context* c = platform::Context::current();
    DLStringButtonCell* cell = toggleCell(&toggle);
    if (!c || !cell)
        return;
    const Rect f = toggle.frame();
    // Saved and restored around each toggle, so that its shift and clip do not carry over to the
    // next one.
    c->saveGState();
    // The toggle's own space; what its drawing puts beyond it is clipped.
    c->translateCTM(f.minX(), f.minY());
    c->clipToRect(Rect(0, 0, f.width(), f.height()));
    cell->drawWithFrame(Rect(0, 0, f.width(), f.height()), toggle);
    c->restoreGState();
}

void DLStringButtonView::drawContent(const Rect&)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    const Rect b = bounds();
    const Rect r = b.insetBy(2, 2);
    c->saveGState();
    c->setAlpha(m_enabled ? 1 : 0.5);
    // Groups the symbol, the border and the toggles, so that a disabled editor fades as one
    // picture.
    c->beginTransparencyLayer();
    const double midX = b.midX();
    const double midY = b.midY();
    // Without the size toggles the centre shows a circle with a cross when only the anchor moves,
    // and a control point otherwise.
    if (!m_sizeTogglesShown) {
        if (m_frameCompatibility == 1) {
            BezierPath anchor = BezierPath::bezierPathWithOvalInRect(Rect(midX - 4, midY - 4, 8, 8));
            anchor.moveToPoint({midX - 5, midY});
            anchor.lineToPoint({midX + 5, midY});
            anchor.moveToPoint({midX, midY - 5});
            anchor.lineToPoint({midX, midY + 5});
            c->setStrokeColor(DLStyle::rotationStrokeColor());
            c->setLineWidth(1);
            c->strokePath(anchor);
        } else {
            const double radius = DLStyle::controlPointRadius();
            const BezierPath point =
                BezierPath::bezierPathWithOvalInRect(Rect(midX - radius, midY - radius, 2 * radius, 2 * radius));
            c->setFillColor(DLStyle::controlPointFillColor());
            c->fillPath(point);
            c->setStrokeColor(DLStyle::selectedControlPointStrokeColor());
            c->setLineWidth(4);
            c->strokePath(point);
        }
    } else {
        const BezierPath inner = BezierPath::bezierPathWithRect(innerShapeRect());
        c->saveGState();
        c->fillPath(inner);
        DLFillWithGradient(inner, DLLooksmith::inspectorButtonGradient(), 90);
        c->restoreGState();
        c->setStrokeColor(DLLooksmith::buttonSymbolColor());
        c->setLineWidth(1);
        c->strokePath(inner);
    }
    // The toggles drawn next set no dash of their own for the off and on states, so without this
    // save and restore their lines would come out dashed like the border.
    c->saveGState();
    c->setStrokeColor(DLStyle::originStrokeColor());
    c->setLineDash(0.5, {2, 2});
    c->setLineWidth(m_enabled ? 1 : 0.75);
    c->strokeRect(r.insetBy(0.5, 0.5));
    c->restoreGState();
    for (Control* toggle : {m_left.get(), m_right.get(), m_top.get(), m_bottom.get()})
        if (toggle)
            drawToggle(*toggle);
    if (m_sizeTogglesShown) {
        for (Control* toggle : {m_width.get(), m_height.get()})
            if (toggle)
                drawToggle(*toggle);
    }
    c->endTransparencyLayer();
    c->restoreGState();
}

// Divides the view along its diagonals into four sectors around the centre. An offset of (-10, 4)
// gives the left toggle, while a tie such as (5, 5) goes to the vertical pair and so to the top
// one. Inside the inner rectangle the same comparison chooses width or height instead.
Control* DLStringButtonView::toggleForContentPoint(Point p) const
{
    const Rect b = bounds();
    const double dx = p.x - b.midX();
    const double dy = p.y - b.midY();
    if (m_sizeTogglesShown && innerShapeRect().containsPoint(p)) {
        Control* size = std::abs(dx) > std::abs(dy) ? m_width.get() : m_height.get();
        if (size)
            return size;
    }
    if (std::abs(dx) > std::abs(dy))
        return dx > 0 ? m_right.get() : m_left.get();
    return dy > 0 ? m_top.get() : m_bottom.get();
}

// Follows the press in its own event loop until the button goes up. The toggle is chosen once,
// from the point in the turned content; after that only being inside the view's bounds counts, so
// a release over another toggle still clicks the first one.
void DLStringButtonView::contentMouseDown(Event& event, Point contentPoint)
{
    if (!m_enabled)
        return;
    Control* toggle = toggleForContentPoint(contentPoint);
    if (!toggle)
        return;
    // The view can be destroyed while events are awaited or while the click's action runs, and its
    // toggles go with it. Nothing of either may be touched after those points without testing
    // self.
    QPointer<DLStringButtonView> self(this);
    const auto setHighlight = [&](bool on) {
        if (toggle->cell()->isHighlighted() != on) {
            toggle->cell()->setHighlighted(on);
            setNeedsDisplay();
        }
    };
    Point p = convertPointFromView(event.locationInWindow, nullptr);
    bool inside = bounds().containsPoint(p);
    {
        // The block ends the tracker before the click is performed, so the action does not run
        // with it still active.
        platform::ui::EventTracker tracker(window(), platform::ui::EventMask::LeftMouseDragged |
                                                         platform::ui::EventMask::LeftMouseUp);
        for (;;) {
            // Runs before each wait, so the toggle lights up at once on the press and follows the
            // pointer out and back in.
            setHighlight(inside);
            const Event e = tracker.next();
            if (!self)
                return;
            p = convertPointFromView(e.locationInWindow, nullptr);
            inside = bounds().containsPoint(p);
            if (e.type == EventType::LeftMouseUp)
                break;
        }
    }
    setHighlight(false);
    if (inside)
        toggle->performClick();
    // The toggle does not draw itself, so its new state appears only when the editor is redrawn.
    if (self)
        setNeedsDisplay();
}
