#pragma once
// A headless menu model: menus of items with titles, actions, tags, states,
// key equivalents, icons and represented objects, and submenus. Model code
// builds and inspects menus with it; the UI turns them into Qt menus.
//
// Ownership: a menu holds its items, an item holds its submenu. An item is in
// at most one menu at a time and a menu is the submenu of at most one item
// (breaking either rule is a broken precondition). The back-references
// (menu(), supermenu()) are non-owning and cleared on removal.

#include "platform/Services.h"
#include "platform/Value.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Menu;

class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    // The platform's control states.
    enum class State { Off = 0, On = 1, Mixed = -1 };
    using Action = std::function<void(MenuItem& sender)>;

    // `actionName` names the action for responders up the chain ("copy:");
    // a closure set with setAction runs instead when present. The key
    // equivalent is a lower-case character for an unshifted key; its
    // modifier mask defaults to Command.
    static std::shared_ptr<MenuItem> create(const QString& title = QString(), const QString& actionName = QString(),
                                            const QString& keyEquivalent = QString());
    static std::shared_ptr<MenuItem> separatorItem();
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    const QString& actionName() const { return m_actionName; }
    void setActionName(const QString& name) { m_actionName = name; }
    const Action& action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    State state() const { return m_state; }
    void setState(State state) { m_state = state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    const QString& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QString& key) { m_keyEquivalent = key; }
    quint64 keyEquivalentModifierMask() const { return m_keyModifiers; }
    void setKeyEquivalentModifierMask(quint64 mask) { m_keyModifiers = mask; }
    // Name of an icon in the application's artwork; empty for none.
    const QString& iconName() const { return m_iconName; }
    void setIconName(const QString& name) { m_iconName = name; }
    const Value& representedObject() const { return m_representedObject; }
    void setRepresentedObject(const Value& object) { m_representedObject = object; }
    const QString& toolTip() const { return m_toolTip; }
    void setToolTip(const QString& toolTip) { m_toolTip = toolTip; }
    int indentationLevel() const { return m_indentationLevel; }
    void setIndentationLevel(int level) { m_indentationLevel = std::clamp(level, 0, 15); }

    bool isSeparatorItem() const { return m_separator; }
    bool hasSubmenu() const { return m_submenu != nullptr; }
    const std::shared_ptr<Menu>& submenu() const { return m_submenu; }
    // Throws PreconditionFailure when the menu is already another item's submenu.
    void setSubmenu(std::shared_ptr<Menu> submenu);

    // The menu holding this item, or none.
    Menu* menu() const { return m_menu; }

    // Runs the closure when the item is enabled and has one. Returns whether
    // it ran (an item with only an action name leaves dispatch to the UI).
    bool performAction();

private:
    friend class Menu;
    MenuItem() = default;

    QString m_title;
    QString m_actionName;
    Action m_action;
    qint64 m_tag = 0;
    State m_state = State::Off;
    bool m_enabled = true;
    bool m_hidden = false;
    bool m_separator = false;
    QString m_keyEquivalent;
    quint64 m_keyModifiers = ModifierFlag::Command;
    QString m_iconName;
    Value m_representedObject;
    QString m_toolTip;
    int m_indentationLevel = 0;
    std::shared_ptr<Menu> m_submenu;
    Menu* m_menu = nullptr;
};

class Menu {
public:
    explicit Menu(const QString& title = QString());
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // The item whose submenu this is, or none.
    MenuItem* supermenuItem() const { return m_supermenuItem; }
    Menu* supermenu() const;

    const std::vector<std::shared_ptr<MenuItem>>& items() const { return m_items; }
    int numberOfItems() const { return int(m_items.size()); }
    // None when out of range.
    std::shared_ptr<MenuItem> itemAtIndex(int index) const;

    // Throws PreconditionFailure for an item already in a menu or a null item.
    void addItem(std::shared_ptr<MenuItem> item);
    // `index` is clamped to 0…numberOfItems().
    void insertItem(std::shared_ptr<MenuItem> item, int index);
    std::shared_ptr<MenuItem> addItem(const QString& title, const QString& actionName = QString(),
                                      const QString& keyEquivalent = QString());
    void addSeparator();
    void removeItem(const MenuItem& item);
    void removeItemAtIndex(int index);
    void removeAllItems();

    // First match in this menu (submenus are not searched); -1 / none when
    // there is none.
    int indexOfItem(const MenuItem& item) const;
    int indexOfItemWithTag(qint64 tag) const;
    int indexOfItemWithTitle(const QString& title) const;
    int indexOfItemWithRepresentedObject(const Value& object) const;
    int indexOfItemWithSubmenu(const Menu& submenu) const;
    std::shared_ptr<MenuItem> itemWithTag(qint64 tag) const;
    std::shared_ptr<MenuItem> itemWithTitle(const QString& title) const;

    // Depth-first search through this menu and its submenus.
    std::shared_ptr<MenuItem> findItem(const std::function<bool(const MenuItem&)>& matches) const;

private:
    friend class MenuItem;
    void adopt(MenuItem& item);
    static void release(MenuItem& item);

    QString m_title;
    std::vector<std::shared_ptr<MenuItem>> m_items;
    MenuItem* m_supermenuItem = nullptr;
};

} // namespace platform
