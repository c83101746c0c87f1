#pragma once
// The inspectors' slider cells. DLTickmarkSliderCell decides when the knob
// snaps to tick marks: while the pointer drags without the Option (Alt)
// key; not while Option is held, nor for value changes made while the
// pointer stands still (the keyboard). DLSliderCell draws linear sliders
// (horizontal and vertical) and circular ones with the interface artwork and
// the theme. DLInfiniteSliderCell turns a circular slider into an unbounded
// angle: dragging past 360 keeps counting up, past 0 down.

#include "platform/ui/Slider.h"

#include <QPointer>

class DLTickmarkSliderCell : public platform::ui::SliderCell {
public:
    explicit DLTickmarkSliderCell(platform::ui::SliderType type = platform::ui::SliderType::Linear);
    std::unique_ptr<platform::ui::Cell> copy() const override;

    bool acceptsFirstResponder() const { return true; }
    // Set by the interface files: snap to tick marks whatever keys are held.
    bool disallowOptionTickmarks() const { return m_disallowOptionTickmarks; }
    void setDisallowOptionTickmarks(bool on) { m_disallowOptionTickmarks = on; }
    // The pointer (screen coordinates) at the last evaluation that did not snap.
    platform::Point lastMousePosition() const { return m_lastMousePosition; }

    double closestTickMarkValueToValue(double value) override;

    // The view the cell draws and tracks in (its pointer position is read there).
    platform::ui::View* controlView() const { return m_controlView; }
    void setControlView(platform::ui::View* view) { m_controlView = view; }
    bool startTrackingAt(platform::Point point, platform::ui::View& controlView) override;

private:
    platform::Point currentMouseLocation() const;

    bool m_disallowOptionTickmarks = false;
    platform::Point m_lastMousePosition;
    QPointer<platform::ui::View> m_controlView;
};

class DLSliderCell : public DLTickmarkSliderCell {
public:
    explicit DLSliderCell(platform::ui::SliderType type = platform::ui::SliderType::Linear);
    std::unique_ptr<platform::ui::Cell> copy() const override;

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    // The dial face turned to −value, in the frame moved by (5, 4).
    void drawCircularSliderWithFrame(const platform::Rect& frame);
    void drawBarInside(const platform::Rect& barRect, bool flipped) override;
    void drawKnob(const platform::Rect& knobRect) override;
    // Tick marks only serve snapping.
    void drawTickMarks(const platform::Rect&, bool) override {}

    void drawHorizontalKnobInFrame(const platform::Rect& knobRect);
    void drawVerticalKnobInFrame(const platform::Rect& knobRect);
    void drawVerticalBarInFrame(const platform::Rect& frame);
};

class DLInfiniteSliderCell : public DLSliderCell {
public:
    DLInfiniteSliderCell();
    std::unique_ptr<platform::ui::Cell> copy() const override;

    // The angle (degrees) that shows `newAngle` (−360…360) nearest to
    // `oldAngle`: the new angle moved by whole turns next to the old one;
    // ties keep the old angle's turn.
    static double infiniteAngleForOldAngle(double oldAngle, double newAngle);
    // The angle a point of the control's space gives: 90 along +x from the
    // centre, 180 along +y, 270 along −x; rounded to 45 with Shift held.
    static double angleForCenteredPoint(platform::Point centered, bool roundToEighths);

    // The value is an angle and is kept as given, past 360 and below 0.
    void setObjectValue(const platform::Value& value) override;
    platform::Point convertPointToCenter(platform::Point point, const platform::ui::View& controlView) const;
    bool startTrackingAt(platform::Point point, platform::ui::View& controlView) override;
    bool continueTracking(platform::Point last, platform::Point current, platform::ui::View& controlView) override;
};
