#pragma once
// Text field cells of the panels: one that centres its text (and its field
// editor) vertically in a taller frame, one that keeps only the characters
// of an attributed value, and a compact one-line table cell.

#include "platform/ui/TextFieldCell.h"

class DLVerticallyCenteredTextfieldCell : public platform::ui::TextFieldCell {
public:
    explicit DLVerticallyCenteredTextfieldCell(const QString& text = QString());
    std::unique_ptr<platform::ui::Cell> copy() const override;

    // The platform's rectangle shortened to the text's height and centred
    // in it, unless editing or selecting is being set up.
    platform::Rect drawingRectForBounds(const platform::Rect& bounds) const override;
    bool isEditingOrSelecting() const { return m_isEditingOrSelecting; }

    QLineEdit* selectWithFrame(const platform::Rect& frame, platform::ui::View& controlView, int start,
                               int length) override;
    QLineEdit* editWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;

private:
    bool m_isEditingOrSelecting = false;
};

class DLPlainTextFieldCell : public platform::ui::TextFieldCell {
public:
    explicit DLPlainTextFieldCell(const QString& text = QString());
    std::unique_ptr<platform::ui::Cell> copy() const override;
    // An attributed string is stored as its plain string.
    void setObjectValue(const platform::Value& value) override;
};

class DLCenterTextFieldCell : public DLPlainTextFieldCell {
public:
    explicit DLCenterTextFieldCell(const QString& text = QString());
    std::unique_ptr<platform::ui::Cell> copy() const override;
    // One line, truncated at the tail, label font at the small size, 3 lower.
    void drawInteriorWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
};
