#pragma once
// A text field that explains itself on a click: its tool tip is shown at
// once as a help tag at the pointer, without waiting for the hover delay.

#include "platform/ui/TextField.h"

class DLErrorLabel : public platform::ui::TextField {
    Q_OBJECT
public:
    explicit DLErrorLabel(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
