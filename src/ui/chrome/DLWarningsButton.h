#pragma once
// The code-area toolbar's warnings button: the number of warnings of the
// last regeneration on a badge, orange while at least one of them is not
// ignored, and the title "Warning" or "Warnings". It is hidden while there
// are none, and the toolbar hides it too when the strip lacks room (force
// hidden), whatever the count. A toggle: on while its popover is shown.

#include "platform/ui/Control.h"

class DLWarningsButton : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLWarningsButton(const platform::Rect& frame = platform::Rect(0, 0, 44, 24), QWidget* parent = nullptr);

    // All warnings, ignored ones included.
    qsizetype numberOfWarnings() const { return m_count; }
    void setNumberOfWarnings(qsizetype count);
    qsizetype numberOfIgnoredWarnings() const { return m_ignored; }
    void setNumberOfIgnoredWarnings(qsizetype count);
    qsizetype numberOfActiveWarnings() const { return m_count - m_ignored; }
    // The width kept for the badge left of the title.
    static constexpr double numberWidth = 20;
    bool isForceHidden() const { return m_forceHidden; }
    void setForceHidden(bool forceHidden);
    void updateVisibility();

    // Pressed: on while the popover shows (the cell keeps its state), else
    // while the mouse holds it down.
    bool isPressed() const;
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    void drawTitle();

    qsizetype m_count = 0;
    qsizetype m_ignored = 0;
    bool m_forceHidden = false;
};
