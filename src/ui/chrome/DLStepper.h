#pragma once
// The inspectors' stepper beside number fields. DLStepperCell draws the up
// and down halves highlighted separately (the pressed half stays highlighted
// until the button goes up, even when the pointer leaves it) and steps by
// its default increment scaled by the modifier keys: Option and Shift × 5,
// Option × 0.5, Shift × 10. The number fields use the cell's increment and
// highlight flags for arrow-key stepping and show and hide the stepper.

#include "platform/ui/Stepper.h"

#include <QPointer>

class DLStepperCell : public platform::ui::StepperCell {
public:
    DLStepperCell() = default;
    std::unique_ptr<platform::ui::Cell> copy() const override;

    // Kept for the interface files; the drawing does not use it.
    bool hasClassicLook() const { return m_hasClassicLook; }
    void setHasClassicLook(bool on) { m_hasClassicLook = on; }
    double defaultIncrement() const { return m_defaultIncrement; }
    void setDefaultIncrement(double increment) { m_defaultIncrement = increment; }

    bool topHighlighted() const { return m_topHighlighted; }
    bool bottomHighlighted() const { return m_bottomHighlighted; }
    // Store the flag and redraw the control view.
    void setTopHighlighted(bool on);
    void setBottomHighlighted(bool on);
    // Whether the pointer is over the half it pressed.
    bool topOn() const { return m_topOn; }
    bool bottomOn() const { return m_bottomOn; }

    // The step for the modifier keys held now (a default increment of 0
    // steps by 1).
    double increment() const override;
    // The same for given modifier flags.
    double incrementForModifierFlags(quint64 flags) const;

    platform::ui::View* controlView() const { return m_controlView; }
    void setControlView(platform::ui::View* view) { m_controlView = view; }

    bool startTrackingAt(platform::Point point, platform::ui::View& controlView) override;
    bool continueTracking(platform::Point last, platform::Point current, platform::ui::View& controlView) override;
    void stopTracking(platform::Point last, platform::Point stop, platform::ui::View& controlView,
                      bool mouseIsUp) override;
    void drawInteriorWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;

    // The halves of the control's bounds (y up): the top one from the middle up.
    static platform::Rect topHalf(const platform::Rect& bounds);
    static platform::Rect bottomHalf(const platform::Rect& bounds);

private:
    void redisplay();

    bool m_hasClassicLook = false;
    double m_defaultIncrement = 1;
    bool m_topHighlighted = false;
    bool m_bottomHighlighted = false;
    bool m_topOn = false;
    bool m_bottomOn = false;
    QPointer<platform::ui::View> m_controlView;
};

class DLStepper : public platform::ui::Stepper {
public:
    explicit DLStepper(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    DLStepperCell* dlStepperCell() const { return static_cast<DLStepperCell*>(cell()); }
    // Kept for the interface files.
    double defaultIncrement() const { return m_defaultIncrement; }
    void setDefaultIncrement(double increment) { m_defaultIncrement = increment; }

    // Hidden until its number field shows it.
    void awakeFromNib();
    bool acceptsFirstResponder() const override { return false; }
    // Tracks the press (stepping while held), then asks open popovers to close.
    void mouseDown(platform::ui::Event& event) override;

private:
    double m_defaultIncrement = 0;
};
