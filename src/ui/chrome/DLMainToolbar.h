#pragma once
// The window's toolbar classes on the platform's toolbar, and insertion and
// removal of items by identifier that keep one visible item per identifier
// and tidy the spaces around them.

#include "platform/ui/Toolbar.h"

// The main window's toolbar: always icons with labels.
class DLMainToolbar : public platform::ui::Toolbar {
public:
    explicit DLMainToolbar(const QString& identifier);
    // The display mode stays icon-and-label whatever is asked.
    void setDisplayMode(DisplayMode) { Toolbar::setDisplayMode(DisplayMode::IconAndLabel); }
};

// A toolbar whose identifier is the given one followed by a new UUID, so
// no two instances share saved settings.
class DLToolbar : public platform::ui::Toolbar {
public:
    explicit DLToolbar(const QString& identifier);
    bool autosavesConfiguration() const { return true; }
};

// An item that mirrors its label, action and tag in its menu form (text
// mode, overflow) and passes enabling on to its tool button.
class DLMainToolbarItem : public platform::ui::ToolbarItem {
public:
    explicit DLMainToolbarItem(const QString& identifier) : ToolbarItem(identifier) {}
    // Makes the menu form from the item's current label, action and tag and
    // enables a tool-button view.
    void awake();
    void setEnabled(bool enabled) override;
};

// Whether one of the visible items has the identifier.
bool dlIsVisibleItemWithIdentifier(const platform::ui::Toolbar& toolbar, const QString& identifier);
// Inserts the item at the index unless one with the identifier is visible.
void dlInsertItemWithIdentifier(platform::ui::Toolbar& toolbar, const QString& identifier, int index);
// Unless one is visible: inserts the item after the last visible item, and
// a flexible space after it.
void dlAppendItemWithIdentifier(platform::ui::Toolbar& toolbar, const QString& identifier);
// Removes the first item with the identifier; with `alsoPrecedingSpace`,
// a space or flexible space just before it goes too (never anything before
// the first item). Nothing happens when no item has the identifier.
void dlRemoveItemWithIdentifier(platform::ui::Toolbar& toolbar, const QString& identifier, bool alsoPrecedingSpace);
