#include "ui/chrome/DLErrorLabel.h"

#include "platform/ui/UiServices.h"

#include <QMouseEvent>

DLErrorLabel::DLErrorLabel(QWidget* parent) : TextField(parent)
{
    setReadOnly(true);
    setFrame(false);
}

void DLErrorLabel::mousePressEvent(QMouseEvent* event)
{
    // The label is not edited: a press only shows the explanation.
    event->accept();
    if (!toolTip().isEmpty())
        platform::ui::HelpManager::showHelpAtPointer(this, toolTip());
}
