#pragma once
// A scroller drawn by the program: a knob slot and a knob whose length is
// the visible share of the content (knobProportion) and whose place is the
// scroll position (doubleValue, 0 at the top or left, 1 at the far end).
// Dragging the knob or pressing the slot changes the value and calls the
// value handler. Drawing goes through two overridable steps, the slot and
// the knob. A scroll view shows one in place of its own vertical scroller
// (ScrollView::setVerticalScroller).
//
// Scroller styles: the legacy style takes room beside the content; the
// overlay style floats over it. Linux desktops draw legacy scrollers, so
// the preferred style is legacy unless set (tests, settings).

#include "platform/ui/View.h"

#include <functional>

namespace platform::ui {

enum class ScrollerStyle { Legacy = 0, Overlay = 1 };
enum class ScrollerPart { NoPart, Knob, KnobSlot };

class Scroller : public View {
    Q_OBJECT
public:
    explicit Scroller(const Rect& frame = Rect(), QWidget* parent = nullptr);

    static ScrollerStyle preferredScrollerStyle();
    static void setPreferredScrollerStyle(ScrollerStyle style);
    // Whether the class draws overlay scrollers itself (else the platform's look).
    virtual bool isCompatibleWithOverlayScrollers() const { return false; }
    // Width of a legacy scroller.
    static constexpr double kWidth = 15;

    bool isVertical() const { return frame().size.height >= frame().size.width; }
    double doubleValue() const { return m_value; }
    void setDoubleValue(double value);
    double knobProportion() const { return m_proportion; }
    void setKnobProportion(double proportion);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // In the scroller's space; the knob is at least kMinKnobLength long.
    Rect rectForPart(ScrollerPart part) const;
    ScrollerPart testPart(Point point) const;

    void drawRect(const Rect& dirtyRect) override;
    virtual void drawKnobSlotInRect(const Rect& slotRect, bool highlight);
    virtual void drawKnob();

    // Called after each change the user makes.
    void setValueHandler(std::function<void(Scroller&)> handler) { m_onValue = std::move(handler); }
    void mouseDown(Event& event) override;

    static constexpr double kMinKnobLength = 18;

private:
    void userSetValue(double value);

    double m_value = 0;
    double m_proportion = 1;
    bool m_enabled = true;
    std::function<void(Scroller&)> m_onValue;
};

} // namespace platform::ui
