#pragma once
// The eye of the graphics outline's visibility column: on (visible) it
// shows the open eye only while its row is hovered; off (hidden) it shows
// a closed almond; pressed, the glyph darkens. A click anywhere in the cell
// toggles it. DLEmptyCell stands in the rows that have no eye (frames and
// the canvas row) and draws nothing.

#include "platform/ui/ButtonCell.h"

class DLEyeButtonCell : public platform::ui::ButtonCell {
public:
    DLEyeButtonCell();
    std::unique_ptr<platform::ui::Cell> copy() const override;

    bool isOpen() const { return m_isOpen; }
    void setIsOpen(bool open) { m_isOpen = open; }
    bool isHovered() const { return m_isHovered; }
    void setIsHovered(bool hovered) { m_isHovered = hovered; }
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected) { m_isSelected = selected; }

    // What would be drawn now: nothing, the open eye or the closed almond.
    enum class Glyph { None, OpenEye, ClosedEye };
    Glyph glyph() const;
    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    unsigned hitTestForEvent(const platform::ui::Event& event, const platform::Rect& frame,
                             platform::ui::View& controlView) override;

private:
    bool m_isOpen = false;
    bool m_isHovered = false;
    bool m_isSelected = false;
};

class DLEmptyCell : public platform::ui::Cell {
public:
    std::unique_ptr<platform::ui::Cell> copy() const override { return std::make_unique<DLEmptyCell>(*this); }
    void drawWithFrame(const platform::Rect&, platform::ui::View&) override {}
    unsigned hitTestForEvent(const platform::ui::Event&, const platform::Rect&, platform::ui::View&) override
    {
        return 0;
    }
};
