#pragma once
// The cells of the variables table's small value controls, drawn in the
// look of the value field (DLTableEditableTextField): a translucent white
// rounded box with a thin border, tinted with the connection colour when
// the value can be changed and grey when it cannot.
//
// DLVariableTextCell: the rounded text badge of a text variable; its text
// at 60 % when not editable (as always in the variables table).
// DLVariableCheckBoxButtonCell: the check box of a condition variable.

#include "platform/ui/ButtonCell.h"
#include "platform/ui/Cell.h"

class DLVariableTextCell : public platform::ui::Cell {
public:
    DLVariableTextCell() = default;
    explicit DLVariableTextCell(const QString& title) : Cell(title) {}
    std::unique_ptr<platform::ui::Cell> copy() const override;

    bool isEditable() const { return m_isEditable; }
    void setIsEditable(bool editable) { m_isEditable = editable; }
    // The text shown (the title, or else the string value).
    QString text() const;
    // The text's drawn width at the badge's font.
    double textWidth() const;

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;

private:
    bool m_isEditable = false;
};

class DLVariableCheckBoxButtonCell : public platform::ui::ButtonCell {
public:
    DLVariableCheckBoxButtonCell();
    std::unique_ptr<platform::ui::Cell> copy() const override;

    bool isEditable() const { return m_isEditable; }
    void setIsEditable(bool editable) { m_isEditable = editable; }

    // The box (in the button's own coordinates, y down, whatever the frame)
    // and, 2 points right and 1 down of the frame, the title.
    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    using platform::ui::ButtonCell::drawImage;
    void drawImage(platform::ui::View& controlView);

private:
    bool m_isEditable = true;
};
