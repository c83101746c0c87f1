#pragma once
// The row container of the variables table: a flipped view remembering the
// row's controls (the name, up to four value controls, the connection dot)
// and the variable's kind and value type when the row was built, so a
// cached row is reused only while both still hold. The controls are its
// subviews; the fields only point at them.

#include "platform/ui/View.h"

#include <QPointer>

class DLConnectionSourceView;
namespace platform::ui {
class Control;
}

class DLPlainFlippedView : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLPlainFlippedView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }

    bool isEditable() const { return m_isEditable; }
    void setIsEditable(bool editable) { m_isEditable = editable; }
    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    platform::ui::View* control1() const { return m_controls[0]; }
    platform::ui::View* control2() const { return m_controls[1]; }
    platform::ui::View* control3() const { return m_controls[2]; }
    platform::ui::View* control4() const { return m_controls[3]; }
    // n: 1 … 4.
    platform::ui::View* control(int n) const { return n >= 1 && n <= 4 ? m_controls[n - 1].data() : nullptr; }
    void setControl(int n, platform::ui::View* view)
    {
        if (n >= 1 && n <= 4)
            m_controls[n - 1] = view;
    }
    platform::ui::Control* nameTextField() const { return m_nameTextField; }
    void setNameTextField(platform::ui::Control* field) { m_nameTextField = field; }
    DLConnectionSourceView* connectionSourceView() const { return m_connectionSourceView; }
    void setConnectionSourceView(DLConnectionSourceView* view) { m_connectionSourceView = view; }

private:
    bool m_isEditable = true;
    int m_kind = 0;
    int m_type = 0;
    QPointer<platform::ui::View> m_controls[4];
    QPointer<platform::ui::Control> m_nameTextField;
    QPointer<DLConnectionSourceView> m_connectionSourceView;
};
