#pragma once
// The cell of buttons: a push button (the action on a click), a check box
// and a toggle (both change their state on each click). A check box draws a
// small box with its mark and the title beside it; push buttons and toggles
// draw a bezel with the title centred (a toggle that is on, pressed in).

#include "platform/ui/Cell.h"

namespace platform::ui {

enum class ButtonType { Push, CheckBox, Toggle };

class ButtonCell : public Cell {
public:
    explicit ButtonCell(ButtonType type = ButtonType::Push, const QString& title = QString());
    std::unique_ptr<Cell> copy() const override;

    ButtonType buttonType() const { return m_type; }
    // Check boxes and toggles change their state on each click; a push button does not.
    void setButtonType(ButtonType type);

    void drawWithFrame(const Rect& frame, View& controlView) override;
    Size cellSize() const override;

private:
    void drawCheckBox(const Rect& frame, View& controlView);
    void drawBezel(const Rect& frame, View& controlView);

    ButtonType m_type;
};

} // namespace platform::ui
