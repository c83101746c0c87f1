/*
 * Toolbar items are handled by identifier. Insertion first checks the visible items and does
 * nothing when one matches, while positions are always indices into the toolbar's item list. An
 * item's awake() copies its label and tag into a menu form, so it belongs after those are set and
 * again when they change.
 */
#include "ui/chrome/DLMainToolbar.h"

#include "ui/chrome/DLToolbarButton.h"

#include <QUuid>

using platform::ui::Toolbar;

DLMainToolbar::DLMainToolbar(const QString& identifier) : Toolbar(identifier)
{
    Toolbar::setDisplayMode(DisplayMode::IconAndLabel);
}

DLToolbar::DLToolbar(const QString& identifier)
    : Toolbar(identifier + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
}

void DLMainToolbarItem::awake()
{
    auto item = platform::MenuItem::create(label());
    item->setTag(tag());
    // An item without an action gets a menu form without one. The handler keeps a plain pointer to
    // this item, so the item must outlive any use of the menu form.
    if (action())
        item->setAction([this](platform::MenuItem&) { performAction(); });
    setMenuFormRepresentation(item);
    if (auto* button = qobject_cast<DLToolbarButton*>(view()))
        button->setEnabled(true);
}

void DLMainToolbarItem::setEnabled(bool enabled)
{
    // The cast gives null for a missing view or one of another kind, and then only the base state
    // changes.
    if (auto* button = qobject_cast<DLToolbarButton*>(view()))
        button->setEnabled(enabled);
    ToolbarItem::setEnabled(enabled);
}

bool dlIsVisibleItemWithIdentifier(const Toolbar& toolbar, const QString& identifier)
{
    for (const auto& item : toolbar.visibleItems())
        if (item->itemIdentifier() == identifier)
            return true;
    return false;
}

void dlInsertItemWithIdentifier(Toolbar& toolbar, const QString& identifier, int index)
{
    if (!dlIsVisibleItemWithIdentifier(toolbar, identifier))
        toolbar.insertItemWithItemIdentifier(identifier, index);
}

void dlAppendItemWithIdentifier(Toolbar& toolbar, const QString& identifier)
{
    if (dlIsVisibleItemWithIdentifier(toolbar, identifier))
        return;
    // The last visible item is looked up in the item list because the two can differ: with A, B, C
    // in the list and A, B visible, the new item goes to index 2, before C. With nothing visible
    // it goes to 0.
    const auto visible = toolbar.visibleItems();
    int index = 0;
    if (!visible.empty()) {
        const auto& items = toolbar.items();
        const auto last = std::find(items.begin(), items.end(), visible.back());
        index = int(last - items.begin()) + 1;
    }
    // The space is added only when the item went in, so a refused identifier leaves no stray
    // space.
    if (toolbar.insertItemWithItemIdentifier(identifier, index))
        toolbar.insertItemWithItemIdentifier(Toolbar::flexibleSpaceItemIdentifier, index + 1);
}

void dlRemoveItemWithIdentifier(Toolbar& toolbar, const QString& identifier, bool alsoPrecedingSpace)
{
    const int index = toolbar.indexOfItemWithIdentifier(identifier);
    if (index < 0)
        return;
    toolbar.removeItemAtIndex(index);
    if (!alsoPrecedingSpace || index == 0)
        return;
    // Removing the item did not move its predecessor, which still stands at index - 1; index 0 has
    // none and returned above.
    const auto& before = toolbar.items()[std::size_t(index) - 1]->itemIdentifier();
    if (before == Toolbar::flexibleSpaceItemIdentifier || before == Toolbar::spaceItemIdentifier)
        toolbar.removeItemAtIndex(index - 1);
}
