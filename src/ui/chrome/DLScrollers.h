#pragma once
// The panels' vertical scroller, a slim rounded knob in a light slot that
// brightens while the pointer is over it (with the overlay style preferred,
// the platform's look instead), and the scroll view with the theme's row
// colour behind its content.

#include "platform/Color.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Scroller.h"

#include <optional>

class DLVerticalScroller : public platform::ui::Scroller {
    Q_OBJECT
public:
    explicit DLVerticalScroller(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    bool isCompatibleWithOverlayScrollers() const override { return true; }
    bool isHovered() const { return m_isHovered; }
    // Stores a changed value; always asks for redisplay.
    void setIsHovered(bool hovered);
    // Hovered: the pointer lies inside the knob.
    void refreshHoverStatus();

    void mouseEntered(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;

    void drawKnobSlotInRect(const platform::Rect& slotRect, bool highlight) override;
    void drawKnob() override;
    // The drawn knob: the knob part 8 wide in the scroller's middle.
    platform::Rect knobDrawingRect() const;

private:
    bool m_isHovered = false;
};

class DLScrollView : public platform::ui::ScrollView {
    Q_OBJECT
public:
    explicit DLScrollView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    // Takes the theme's row colour as background.
    void awakeFromNib();
    const std::optional<platform::Color>& backgroundColor() const { return m_background; }
    void setBackgroundColor(const platform::Color& color);
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    std::optional<platform::Color> m_background;
};
