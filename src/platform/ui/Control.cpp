/*
 * Puts one cell into a view: the control keeps its value, state and action in the cell, and its
 * setters change the cell and then ask for a repaint. A click by mouse or from code ends in
 * writeBackValue, which passes the result to the bound "value", while values from the model come
 * in through setValue, or takeValueForBinding for markers. The rotated view uses one rotation
 * about its centre for painting and its opposite for mapping presses back to the content.
 */
#include "platform/ui/Control.h"

#include "platform/AffineTransform.h"
#include "platform/Context.h"
#include "platform/ui/WidgetProperties.h"

namespace platform::ui {

DL_DEFINE_CLASS(Control, [](auto& c) {
    using C = Control;
    c.property("value", [](const C& o) { return o.value(); }, [](C& o, const Value& v) { o.setValue(v); });
    defineEnabledAndHiddenProperties(c);
})

Control::Control(const Rect& frame, QWidget* parent) : View(frame, parent), m_cell(std::make_unique<Cell>()) {}

Control::~Control() = default;

void Control::setCell(std::unique_ptr<Cell> cell)
{
    // A null cell is replaced by a plain one, so m_cell is never null and the other methods use it
    // unchecked.
    if (!cell)
        cell = std::make_unique<Cell>();
    // The control's action stays with the new cell.
    if (!cell->action() && m_cell)
        cell->setAction(m_cell->action());
    m_cell = std::move(cell);
    update();
}

void Control::setEnabled(bool enabled)
{
    m_cell->setEnabled(enabled);
    QWidget::setEnabled(enabled);
    update();
}

void Control::setState(int state)
{
    m_cell->setState(state);
    update();
}

void Control::setObjectValue(const Value& value)
{
    m_cell->setObjectValue(value);
    update();
}

void Control::setAction(Action action)
{
    // An empty action has to be stored as empty. Wrapped in the closure below it would count as
    // set, and sending it would call an empty std::function, which throws.
    if (!action) {
        m_cell->setAction(nullptr);
        return;
    }
    // The cell passes itself as sender; the closure drops that and passes the control.
    m_cell->setAction([this, action = std::move(action)](Cell&) { action(*this); });
}

bool Control::sendAction() { return m_cell->sendAction(); }

void Control::performClick()
{
    // The cell makes this test too, but here it also keeps a disabled control from writing its
    // value back.
    if (!m_cell->isEnabled())
        return;
    m_cell->performClick(this);
    writeBackValue();
}

Value Control::value() const
{
    if (m_cell->changesStateOnClick())
        return Value(qint64(m_cell->state()));
    return m_cell->objectValue();
}

void Control::setValue(const Value& value)
{
    // For a cell that changes state on click, null gives off, true gives on, and other values go
    // through Cell::setState as integers, so -1 is mixed where allowed and on elsewhere.
    if (m_cell->changesStateOnClick()) {
        if (value.isNull())
            setState(ControlState::Off);
        else if (value.type() == Value::Type::Bool)
            setState(value.toBool() ? ControlState::On : ControlState::Off);
        else
            setState(int(value.toInteger()));
        return;
    }
    setObjectValue(value);
}

bool Control::takeValueForBinding(const QString& binding, const Value& value, const BindingValueInfo& info)
{
    // Only a marker for "value" that has no placeholder is handled here; false tells the caller
    // that nothing was taken.
    if (binding != QLatin1String("value") || !info.isMarker() || info.isPlaceholder)
        return false;
    // Several selected objects disagree (or none is selected).
    if (m_cell->changesStateOnClick())
        setState(m_cell->allowsMixedState() && info.marker == Value::Type::MultipleValues ? ControlState::Mixed
                                                                                               : ControlState::Off);
    else
        setObjectValue(Value());
    return true;
}

void Control::writeBackValue()
{
    if (!bindingNames(this).contains(QStringLiteral("value")))
        return;
    // On goes back as true and off as false; mixed has no boolean form and stays the integer -1.
    Value chosen = value();
    // A state bound to a boolean key goes back as a boolean.
    if (m_cell->changesStateOnClick() && m_cell->state() != ControlState::Mixed)
        chosen = Value(m_cell->state() == ControlState::On);
    applyBindingValue(this, QStringLiteral("value"), chosen);
}

void Control::drawRect(const Rect&) { m_cell->drawWithFrame(bounds(), *this); }

void Control::mouseDown(Event& event)
{
    if (!m_cell->isEnabled())
        return;
    const Rect frame = bounds();
    m_cell->highlight(true, frame, *this);
    // The highlight stays on while this call blocks, and is cleared however the tracking ends.
    const bool up = m_cell->trackMouse(event, frame, *this, m_untilMouseUp);
    m_cell->highlight(false, frame, *this);
    // A release outside the control cancels the click.
    if (up && frame.containsPoint(mousePosition())) {
        if (m_cell->changesStateOnClick())
            m_cell->setNextState();
        // The action runs after the state has changed but before the bound model receives the new
        // value.
        update();
        m_cell->sendAction();
        writeBackValue();
    }
}

void Control::rightMouseDown(Event& event)
{
    if (m_cell->rightClickAction() && m_cell->isEnabled()) {
        m_cell->rightClickAction()(*m_cell);
        return;
    }
    View::rightMouseDown(event);
}

bool Control::acceptsFirstMouse(const Event& event) const { return m_cell->acceptsFirstMouse(event); }

// ---- rotated view ---------------------------------------------------------------

DL_DEFINE_CLASS(RotatedView, [](auto& c) {
    using C = RotatedView;
    c.property("frameCenterRotation", [](const C& o) { return Value(o.angle()); },
               [](C& o, const Value& v) { o.setAngle(v.toDouble()); }, true);
})

RotatedView::RotatedView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

void RotatedView::setAngle(double degrees)
{
    m_angle = degrees;
    update();
}

// Rotation about the bounds' centre, content space → view space.
static AffineTransform rotationAbout(const Rect& bounds, double degrees)
{
    const double cx = bounds.midX();
    const double cy = bounds.midY();
    // The centre is moved to the origin, the turn is made there, and the centre is moved back, so
    // it stays in place. In bounds 100 by 50 at the origin the centre is (50, 25), and a turn of
    // 180 degrees takes (60, 25) to (40, 25).
    return AffineTransform::concat(
        AffineTransform::concat(AffineTransform::translation(-cx, -cy), AffineTransform::rotationByDegrees(degrees)),
        AffineTransform::translation(cx, cy));
}

Point RotatedView::pointForContentPoint(Point point) const
{
    return rotationAbout(bounds(), m_angle).transformPoint(point);
}

Point RotatedView::contentPointForPoint(Point point) const
{
    // The opposite angle about the same centre undoes pointForContentPoint, up to rounding.
    return rotationAbout(bounds(), -m_angle).transformPoint(point);
}

void RotatedView::drawRect(const Rect& dirtyRect)
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    // The rotation is added between save and restore so that it does not leak into later drawing
    // in the same context.
    context->concatCTM(rotationAbout(bounds(), m_angle));
    drawContent(dirtyRect);
    context->restoreGState();
}

void RotatedView::mouseDown(Event& event)
{
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    contentMouseDown(event, contentPointForPoint(p));
}

} // namespace platform::ui
