#include "ui/chrome/DLWarningsButton.h"

#include "platform/ui/ButtonCell.h"

#include <algorithm>

DLWarningsButton::DLWarningsButton(const platform::Rect& frame, QWidget* parent) : Control(frame, parent)
{
    setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::Push));
    setToolTip(QStringLiteral("Warnings"));
    updateVisibility();
}

void DLWarningsButton::setNumberOfWarnings(qsizetype count)
{
    m_count = std::max<qsizetype>(0, count);
    cell()->setTitle(QStringLiteral("\u26A0 %1").arg(m_count));
    updateVisibility();
    update();
}

void DLWarningsButton::setForceHidden(bool forceHidden)
{
    m_forceHidden = forceHidden;
    updateVisibility();
}

void DLWarningsButton::updateVisibility()
{
    setHidden(m_forceHidden || m_count == 0);
}
