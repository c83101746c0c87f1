#pragma once
// The export sheet's button: drawn whole by the interface artwork (body and
// title, darker while pressed). Before its action runs it takes the keyboard
// focus, so a field being edited commits its value first.

#include "platform/ui/Control.h"

#include <QString>

class DLExportButton : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLExportButton(const QString& title, const platform::Rect& frame = platform::Rect(0, 0, 90, 24),
                            QWidget* parent = nullptr);

    // The action the button sends after taking the focus.
    void setExportAction(std::function<void()> action);
    QString title() const;

    void drawRect(const platform::Rect& dirtyRect) override;

private:
    std::function<void()> m_action;
};
