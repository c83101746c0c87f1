#pragma once
// Sliders: a linear one (a track with a round knob) and a circular one (a
// dial whose mark points at the value). A circular slider's value runs from
// its minimum at the top clockwise round to its maximum at the top again, so
// with the range 0…360 it reads as degrees clockwise from north.
//
// A slider is a control (Control.h) whose "value" is its double value: a
// number set or bound is kept in the range (wrapped round for a circular
// slider); a marker or null shows the knob at the minimum. A press or a drag
// moves the value to the pointer, sends the action while dragging when the
// cell is continuous, and writes the value back to the bound model once, when
// the button goes up. The arrow keys step by a twentieth of the range and
// write back at once.
//
// A linear slider may be vertical (its minimum at the bottom) and may have
// tick marks spread evenly over the range, the first at the minimum and the
// last at the maximum. With allowsTickMarkValuesOnly a press or drag asks
// closestTickMarkValueToValue for the value it lands on; subclasses decide
// there when to snap. Drawing goes through overridable steps: the bar, the
// tick marks and the knob.

#include "platform/ui/Control.h"

namespace platform::ui {

enum class SliderType { Linear, Circular };

// Where the tick marks sit: below a horizontal slider or right of a vertical
// one (0), above it or left of it (1).
enum class TickMarkPosition : int { Below = 0, Above = 1, Right = 0, Left = 1 };

class SliderCell : public Cell {
public:
    explicit SliderCell(SliderType type = SliderType::Linear);
    std::unique_ptr<Cell> copy() const override;

    SliderType sliderType() const { return m_type; }
    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    // A range whose ends are swapped or equal is taken as it is given; a
    // value then sits at the minimum.
    void setMinValue(double value) { m_min = value; }
    void setMaxValue(double value) { m_max = value; }

    // A linear slider drawn and tracked along y.
    bool isVertical() const { return m_vertical && m_type == SliderType::Linear; }
    void setVertical(bool vertical) { m_vertical = vertical; }

    // ---- tick marks -------------------------------------------------------
    int numberOfTickMarks() const { return m_tickMarks; }
    void setNumberOfTickMarks(int count) { m_tickMarks = count < 0 ? 0 : count; }
    TickMarkPosition tickMarkPosition() const { return m_tickMarkPosition; }
    void setTickMarkPosition(TickMarkPosition position) { m_tickMarkPosition = position; }
    bool allowsTickMarkValuesOnly() const { return m_tickValuesOnly; }
    void setAllowsTickMarkValuesOnly(bool on) { m_tickValuesOnly = on; }
    // The value of the tick mark at `index` (0 is the minimum); the minimum
    // when there are no tick marks.
    double tickMarkValueAtIndex(int index) const;
    // The value of the tick mark nearest to `value`; `value` itself without
    // tick marks.
    virtual double closestTickMarkValueToValue(double value);

    // The value kept in the range: clamped, or wrapped round for a circular
    // slider; not-a-number gives the minimum.
    double constrainedValue(double value) const;
    void setObjectValue(const Value& value) override;
    // The value a press at `point` (in the control's space) chooses.
    double valueForPoint(Point point, const Rect& frame, bool flipped) const;
    // Where the knob's centre is for the current value.
    Point knobCenter(const Rect& frame, bool flipped) const;

    // The knob's rectangle for the current value (linear sliders).
    Rect knobRect(const Rect& frame, bool flipped) const;
    // The track's rectangle inside a frame (linear sliders).
    Rect barRect(const Rect& frame) const;

    bool startTrackingAt(Point point, View& controlView) override;
    bool continueTracking(Point last, Point current, View& controlView) override;
    // Circular sliders draw their dial; linear ones the bar, the tick marks
    // (when there are any) and the knob, each through its own step.
    void drawWithFrame(const Rect& frame, View& controlView) override;
    virtual void drawBarInside(const Rect& barRect, bool flipped);
    virtual void drawTickMarks(const Rect& frame, bool flipped);
    virtual void drawKnob(const Rect& knobRect);
    Size cellSize() const override;

private:
    // The share (0…1) of the range the value covers.
    double fraction() const;
    void drawDial(const Rect& frame, bool flipped);

    SliderType m_type;
    double m_min = 0;
    double m_max = 1;
    bool m_vertical = false;
    int m_tickMarks = 0;
    TickMarkPosition m_tickMarkPosition = TickMarkPosition::Below;
    bool m_tickValuesOnly = false;
};

class Slider : public Control {
    Q_OBJECT
    DL_OBJECT(Slider, Control)
public:
    explicit Slider(SliderType type = SliderType::Linear, const Rect& frame = Rect(), QWidget* parent = nullptr);

    SliderCell* sliderCell() const { return static_cast<SliderCell*>(cell()); }
    void setMinValue(double value);
    void setMaxValue(double value);
    // What a user's move ends in: the value kept in the range, the action
    // sent, and the value written to the bound model.
    void takeUserValue(double value);

    void mouseDown(Event& event) override;
    void keyDown(Event& event) override;
    bool acceptsFirstResponder() const override { return true; }
};

} // namespace platform::ui
