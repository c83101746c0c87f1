#pragma once
// The colour picker's eyedropper button: a fixed icon (a lens with cross
// hairs and a handle) drawn in black inside one transparency layer whose
// opacity says the state (0.5 idle, 0.65 with the mouse over it, 0.8
// pressed), then the picker's current colour at full opacity in the centre
// of the lens and at the end of the handle. While on (the magnifier is
// open) the lens is shaded.

#include "platform/Color.h"
#include "platform/ui/Cell.h"
#include "platform/ui/Control.h"

class DLColorPickerToolButtonCell : public platform::ui::Cell {
public:
    DLColorPickerToolButtonCell();
    std::unique_ptr<platform::ui::Cell> copy() const override;

    bool isOver() const { return m_isOver; }
    void setOver(bool over) { m_isOver = over; }
    const platform::Color& spotColor() const { return m_spotColor; }
    void setSpotColor(const platform::Color& color) { m_spotColor = color; }
    // The layer opacity for the state.
    double iconOpacity() const;

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;

private:
    bool m_isOver = false;
    platform::Color m_spotColor = platform::Color::blackColor();
};

class DLColorPickerToolButton : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLColorPickerToolButton(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    DLColorPickerToolButtonCell* toolCell() const { return static_cast<DLColorPickerToolButtonCell*>(cell()); }
    // Redraws with the colour in the lens.
    void setSpotColor(const platform::Color& color);

    // The icon is drawn y down from the top-left corner.
    bool isFlipped() const override { return true; }
    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;
};
