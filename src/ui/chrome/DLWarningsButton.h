#pragma once
// The code-area toolbar's warnings button: shows the number of warnings of
// the last regeneration and is hidden while there are none. The toolbar
// hides it too when the strip lacks room (force hidden), whatever the count.

#include "platform/ui/Control.h"

class DLWarningsButton : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLWarningsButton(const platform::Rect& frame = platform::Rect(0, 0, 44, 24), QWidget* parent = nullptr);

    qsizetype numberOfWarnings() const { return m_count; }
    void setNumberOfWarnings(qsizetype count);
    bool isForceHidden() const { return m_forceHidden; }
    void setForceHidden(bool forceHidden);

private:
    void updateVisibility();

    qsizetype m_count = 0;
    bool m_forceHidden = false;
};
