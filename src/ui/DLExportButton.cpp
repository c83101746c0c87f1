/*
 * Pairs a push-button cell, which holds the title and pressed state, with artwork that paints the
 * whole button from them.
 */
#include "ui/DLExportButton.h"

#include "artwork/DLLooksmith.h"
#include "platform/ui/ButtonCell.h"

DLExportButton::DLExportButton(const QString& title, const platform::Rect& frame, QWidget* parent)
    : Control(frame, parent)
{
    setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::Push));
    cell()->setTitle(title);
    setFocusPolicy(Qt::StrongFocus);
    setAction([this](Control&) {
        // The first responder first: an edited field hands its value over.
        setFocus(Qt::OtherFocusReason);
        // Looked up at click time, so setExportAction() may replace it at any point; while unset,
        // a click just moves the focus.
        if (m_action)
            m_action();
    });
}

void DLExportButton::setExportAction(std::function<void()> action)
{
    m_action = std::move(action);
}

QString DLExportButton::title() const
{
    return cell()->title();
}

void DLExportButton::drawRect(const platform::Rect&)
{
    DLLooksmith::drawExportButtonWithFrame(bounds(), cell()->title(), cell()->isHighlighted());
}
