/*
 * Opens the document's menus beneath the toolbar view that sent the command. Each command casts
 * its sender, asks the document for the menu and passes both to one shared function with its own
 * horizontal offset. A sender that fails the cast ends the command before the document is asked
 * for anything.
 */
#include "ui/chrome/DLToolbarCommandPopUps.h"

#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "platform/Menu.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/MenuAdapter.h"
#include "ui/chrome/DLToolbarButton.h"

#include <cmath>

namespace DLToolbarCommandPopUps {

QPoint popUpLocation(const platform::ui::View& sender, double offset)
{
    // The location is (offset, y + height + 25) of the sender's bounds, read
    // top-down as the platform's buttons (flipped views) read it.
    const platform::Rect bounds = sender.bounds();
    const double x = offset;
    // With bounds at (0, 0), a height of 24 and an offset of -3, the result is (-3, 49).
    const double y = bounds.origin.y + bounds.size.height + kDropBelowSender;
    return QPoint(int(std::lround(x - bounds.origin.x)), int(std::lround(y - bounds.origin.y)));
}

void popUpMenuUnderSender(const std::shared_ptr<platform::Menu>& menu, platform::ui::View& sender, double offset)
{
    // Without a menu the sender's appearance is left untouched.
    if (!menu)
        return;
    // Set before opening, because the menu is popped up on behalf of this view.
    platform::ui::setAppearance(&sender, platform::ui::Appearance::Light);
    platform::ui::popUpMenu(menu, nullptr, popUpLocation(sender, offset), &sender);
}

void addShape(DLDocument& document, QObject* sender)
{
    if (auto* button = qobject_cast<DLToolbarButton*>(sender))
        popUpMenuUnderSender(document.menuWithShapes(), *button, kShapesOffset);
}

void doCombine(DLDocument& document, QObject* sender)
{
    if (auto* view = qobject_cast<platform::ui::View*>(sender))
        popUpMenuUnderSender(document.menuWithBooleans(), *view, kCombineOffset);
}

void doAlign(DLDocument& document, QObject* sender)
{
    if (auto* button = qobject_cast<DLToolbarButton*>(sender))
        popUpMenuUnderSender(document.menuWithAlignmentsStylized(true), *button, kAlignOffset);
}

void addSymbol(DLDocument& document, QObject* sender)
{
    auto* button = qobject_cast<DLToolbarButton*>(sender);
    if (!button)
        return;
    // A non-empty provider ID means a symbol is armed. The state is set before the pop-up, which
    // returns only when the menu closes, so the button shows it while the menu is open.
    const bool armed = !document.windowSupport().canvasViewSymbolProviderIDForNewSymbol().isEmpty();
    button->setState(armed ? platform::ui::ControlState::On : platform::ui::ControlState::Off);
    popUpMenuUnderSender(document.menuWithSymbolProvidersForPlacing(), *button, kSymbolOffset);
}

} // namespace DLToolbarCommandPopUps
