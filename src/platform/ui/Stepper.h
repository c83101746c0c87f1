#pragma once
// A stepper: two small arrow buttons stacked, the upper one raising the
// value by the increment, the lower one lowering it. A press steps once at
// once and, while the button is held over the half it pressed, again after a
// short delay and then at a steady rate (periodic events of the tracker).
// The value stays in the range, or wraps round past either end when
// valueWraps is set. The action is sent after each step; the bound "value"
// is written back once, when the button goes up.

#include "platform/ui/Control.h"

namespace platform::ui {

class StepperCell : public Cell {
public:
    StepperCell();
    std::unique_ptr<Cell> copy() const override;

    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    void setMinValue(double value) { m_min = value; }
    void setMaxValue(double value) { m_max = value; }
    // The amount of one step; subclasses may answer by the modifier keys.
    virtual double increment() const { return m_increment; }
    void setIncrement(double increment) { m_increment = increment; }
    bool valueWraps() const { return m_wraps; }
    void setValueWraps(bool wraps) { m_wraps = wraps; }
    bool autorepeat() const { return m_autorepeat; }
    void setAutorepeat(bool on) { m_autorepeat = on; }

    // The value one step up or down from the current one, kept in the
    // range (or wrapped).
    double steppedValue(bool up) const;
    // Whether a point of the control's space lies in the upper half.
    static bool isInUpperHalf(Point point, const Rect& bounds, bool flipped);

    // The press steps once (the half it lands in picks the direction);
    // moves only tell whether the pointer is still over that half.
    bool startTrackingAt(Point point, View& controlView) override;
    bool continueTracking(Point last, Point current, View& controlView) override;
    bool trackMouse(const Event& event, const Rect& frame, View& controlView, bool untilMouseUp) override;
    void drawWithFrame(const Rect& frame, View& controlView) override;
    void drawInteriorWithFrame(const Rect& frame, View& controlView) override;
    Size cellSize() const override { return {13, 23}; }

private:
    void step(View& controlView);

    double m_min = 0;
    double m_max = 100;
    double m_increment = 1;
    bool m_wraps = false;
    bool m_autorepeat = true;
    bool m_pressedUp = true;
    bool m_overPressedHalf = false;
};

class Stepper : public Control {
    Q_OBJECT
    DL_OBJECT(Stepper, Control)
public:
    explicit Stepper(const Rect& frame = Rect(), QWidget* parent = nullptr);
    // A stepper whose cell is of a subclass.
    Stepper(std::unique_ptr<StepperCell> cell, const Rect& frame, QWidget* parent = nullptr);

    StepperCell* stepperCell() const { return static_cast<StepperCell*>(cell()); }
    void mouseDown(Event& event) override;
};

} // namespace platform::ui
