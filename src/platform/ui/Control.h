#pragma once
// Controls: views that show one cell and track the mouse through it; and a
// rotated view that paints its content turned about its centre.
//
// A control is a key-value object for bindings: "value" (the state for a
// cell whose clicks change its state, else the object value), "enabled",
// "hidden". A click the user makes writes the new value back through the
// bound "value"; a marker shows as the mixed state (when the cell allows
// it, else off) or as a null value.

#include "platform/Binding.h"
#include "platform/ClassRegistry.h"
#include "platform/ui/Cell.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform::ui {

class Control : public View, public Object, public BindingTarget {
    Q_OBJECT
    DL_OBJECT(Control, Object)
public:
    explicit Control(const Rect& frame = Rect(), QWidget* parent = nullptr);
    ~Control() override;

    Cell* cell() const { return m_cell.get(); }
    void setCell(std::unique_ptr<Cell> cell);

    // Enables both the control's widget and its cell.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_cell->isEnabled(); }
    int state() const { return m_cell->state(); }
    void setState(int state);
    const Value& objectValue() const { return m_cell->objectValue(); }
    void setObjectValue(const Value& value);
    QString stringValue() const { return m_cell->stringValue(); }
    double doubleValue() const { return m_cell->doubleValue(); }
    // The action runs with this control as sender.
    using Action = std::function<void(Control& sender)>;
    void setAction(Action action);
    bool sendAction();
    // A click from code (keyboard equivalents, scripted tests).
    void performClick();
    // Whether mouse tracking continues outside the bounds.
    bool tracksUntilMouseUp() const { return m_untilMouseUp; }
    void setTracksUntilMouseUp(bool on) { m_untilMouseUp = on; }

    void drawRect(const Rect& dirtyRect) override;
    void mouseDown(Event& event) override;
    void rightMouseDown(Event& event) override;
    bool acceptsFirstMouse(const Event& event) const override;

    // The bound "value" of the control: state or object value (see above).
    Value value() const;
    void setValue(const Value& value);
    bool takeValueForBinding(const QString& binding, const Value& value, const BindingValueInfo& info) override;

protected:
    // Hands the value the user chose to the bound model.
    void writeBackValue();

private:

    std::unique_ptr<Cell> m_cell;
    bool m_untilMouseUp = true;
};

// Draws its content (drawContent, or its subviews' look) rotated by
// `angle` degrees counter-clockwise about the centre of its bounds, and
// maps presses back into the unrotated space before handling them.
//
// A key-value object for bindings: "frameCenterRotation" is the angle, so
// the view can follow a rotation of the model.
class RotatedView : public View, public Object, public BindingTarget {
    Q_OBJECT
    DL_OBJECT(RotatedView, Object)
public:
    explicit RotatedView(const Rect& frame = Rect(), QWidget* parent = nullptr);
    double angle() const { return m_angle; }
    void setAngle(double degrees);
    // A point of the view's (rotated) space in the unrotated content space.
    Point contentPointForPoint(Point point) const;
    Point pointForContentPoint(Point point) const;

    void drawRect(const Rect& dirtyRect) override;
    // What is drawn rotated; Context::current() is set, unrotated space.
    virtual void drawContent(const Rect& dirtyRect) { (void)dirtyRect; }
    void mouseDown(Event& event) override;
    // Presses in the unrotated space (point in content coordinates).
    virtual void contentMouseDown(Event& event, Point contentPoint) { (void)event; (void)contentPoint; }

private:
    double m_angle = 0;
};

} // namespace platform::ui
