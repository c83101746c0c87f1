#pragma once
// The colour picker's sliders: a linear slider (vertical when taller than
// wide) that shows what it edits. Mode "hue": a hue spectrum; "brightness":
// black to the pure hue; "alpha": the current colour from transparent to
// opaque over a checkerboard. The round knob is filled with the colour at
// the knob. Keys step by 1 (10 with Shift, 0.1 with Option), Command-scroll
// moves by the wheel's delta (÷ 100 with Option); both clamp to the range
// and send the action.
//
// The cell does the drawing; the slider holds the value and range and
// tracks the mouse, keys and wheel.

#include "platform/Color.h"
#include "platform/Bitmap.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

class DLColorPickerSlider;

class DLColorPickerSliderCell {
public:
    DLColorPickerSliderCell();

    const QString& mode() const { return m_mode; }
    void setMode(const QString& mode) { m_mode = mode; }
    const platform::Color& currentColor() const { return m_currentColor; }
    void setCurrentColor(const platform::Color& color) { m_currentColor = color; }
    double hue() const { return m_hue; }
    void setHue(double hue) { m_hue = hue; }

    // The 12 × 12 knob square for the slider's value, in the slider's
    // (unflipped) space.
    static platform::Rect knobRect(const DLColorPickerSlider& slider);
    // The bar: the bounds inset by 6 across and 9 along the slider.
    static platform::Rect barRect(const DLColorPickerSlider& slider);
    void drawWithFrame(const platform::Rect& frame, const DLColorPickerSlider& slider);

private:
    void drawBar(const platform::Rect& bar, bool vertical);
    void drawKnob(const platform::Rect& knob, const DLColorPickerSlider& slider);
    platform::Color checkerboard() const;

    QString m_mode;
    platform::Color m_currentColor = platform::Color::blackColor();
    double m_hue = 0;
    // Hue 0 at the minimum end of each orientation.
    platform::Bitmap m_hueVertical;
    platform::Bitmap m_hueHorizontal;
    std::shared_ptr<platform::Image> m_checkerboard;
};

class DLColorPickerSlider : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLColorPickerSlider(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLColorPickerSlider() override;

    DLColorPickerSliderCell& cell() { return m_cell; }
    const DLColorPickerSliderCell& cell() const { return m_cell; }

    // ---- value ---------------------------------------------------------------
    double doubleValue() const { return m_value; }
    // Clamped to minValue … maxValue; redraws.
    void setDoubleValue(double value);
    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    void setMinValue(double v) { m_min = v; }
    void setMaxValue(double v) { m_max = v; }
    // Taller than wide.
    bool isVertical() const { return frame().size.height > frame().size.width; }

    // ---- what it shows -------------------------------------------------------
    const QString& mode() const { return m_cell.mode(); }
    void setMode(const QString& mode);
    const platform::Color& currentColor() const { return m_cell.currentColor(); }
    // In mode "alpha" the value follows the colour's alpha, in mode
    // "brightness" its brightness (× the maximum); mode "hue" keeps it.
    void setCurrentColor(const platform::Color& color);
    double hue() const { return m_cell.hue(); }
    void setHue(double hue);
    bool isKnobPressed() const { return m_pressed; }

    // ---- action --------------------------------------------------------------
    void setAction(std::function<void(DLColorPickerSlider&)> action) { m_action = std::move(action); }
    void sendAction();

    // One key step: 10 with Shift, else 0.1 with Option, else 1.
    void changeValueWithStepUp(bool up, quint64 modifierFlags);

    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(platform::ui::Event& event) override;
    void keyDown(platform::ui::Event& event) override;
    void scrollWheel(platform::ui::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setValueFromEvent(const platform::ui::Event& event);

    DLColorPickerSliderCell m_cell;
    double m_value = 0;
    double m_min = 0;
    double m_max = 100;
    bool m_pressed = false;
    std::function<void(DLColorPickerSlider&)> m_action;
};
