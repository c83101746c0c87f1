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

#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Menu;
class MenuItem;

// One run of an attributed title. Colours and fonts are names the UI
// resolves (theme colour names such as "invalidColor", PostScript or role
// font names); empty names and a zero size mean the menu's own.
struct MenuTitleRun {
    QString text;
    QString colorName;
    QString fontName;
    double fontSize = 0;
    friend bool operator==(const MenuTitleRun&, const MenuTitleRun&) = default;
};

// Told by the UI as a menu is used. Not owned by the menu.
class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    // Before the menu opens, then menuWillOpen.
    virtual void menuNeedsUpdate(Menu&) {}
    virtual void menuWillOpen(Menu&) {}
    // The highlight moves to `item` (null: off every item).
    virtual void willHighlightItem(Menu&, MenuItem* item) { (void)item; }
    // After the menu closed; highlightedItem() still answers the last one.
    virtual void menuDidClose(Menu&) {}
};

// Applications subclass items to carry the data of their commands; make them
// with std::make_shared (or create() for a plain item).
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
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const QString& title() const { return m_title; }
    // Also drops the attributed title.
    void setTitle(const QString& title)
    {
        m_title = title;
        m_attributedTitle.clear();
    }
    // Runs of coloured or differently set text shown instead of the title;
    // setting them makes title() their text. Empty: none.
    const std::vector<MenuTitleRun>& attributedTitle() const { return m_attributedTitle; }
    bool hasAttributedTitle() const { return !m_attributedTitle.empty(); }
    void setAttributedTitle(std::vector<MenuTitleRun> runs);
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
    // Icon names of the state column; empty: the standard check mark (on),
    // nothing (off) and dash (mixed).
    const QString& onStateImageName() const { return m_onStateImage; }
    void setOnStateImageName(const QString& name) { m_onStateImage = name; }
    const QString& offStateImageName() const { return m_offStateImage; }
    void setOffStateImageName(const QString& name) { m_offStateImage = name; }
    const QString& mixedStateImageName() const { return m_mixedStateImage; }
    void setMixedStateImageName(const QString& name) { m_mixedStateImage = name; }
    // The state column's icon for the current state (may be empty).
    const QString& stateImageName() const;
    // A view shown in place of the title (a widget of the UI; opaque here and
    // held weakly, so it reads null once the view is gone).
    QObject* view() const { return m_view.data(); }
    void setView(QObject* view) { m_view = view; }
    // The item its menu highlights now.
    bool isHighlighted() const;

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

protected:
    MenuItem() = default;

private:
    friend class Menu;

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
    std::vector<MenuTitleRun> m_attributedTitle;
    QString m_onStateImage;
    QString m_offStateImage;
    QString m_mixedStateImage;
    QPointer<QObject> m_view;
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

    // Whether items leave room for the state column (default true).
    bool showsStateColumn() const { return m_showsStateColumn; }
    void setShowsStateColumn(bool shows) { m_showsStateColumn = shows; }
    // The menu's font by name and size; empty / 0: the system menu font.
    const QString& fontName() const { return m_fontName; }
    double fontSize() const { return m_fontSize; }
    void setFont(const QString& name, double size)
    {
        m_fontName = name;
        m_fontSize = size;
    }

    // The narrowest the shown menu may be, in points; 0: no minimum.
    double minimumWidth() const { return m_minimumWidth; }
    void setMinimumWidth(double width) { m_minimumWidth = width > 0 ? width : 0; }

    MenuDelegate* delegate() const { return m_delegate; }
    void setDelegate(MenuDelegate* delegate) { m_delegate = delegate; }

    // ---- use, reported by the UI (or a test) --------------------------------
    bool isOpen() const { return m_open; }
    // The highlighted item while it is still in this menu, or none.
    MenuItem* highlightedItem() const;
    // Opening: menuNeedsUpdate and menuWillOpen of the delegate; the highlight starts off.
    void willOpen();
    // Moves the highlight (an item of another menu counts as none); the
    // delegate is told only when it changes.
    void highlightItem(MenuItem* item);
    // Closing: the delegate's menuDidClose (the highlight still readable),
    // then the highlight is cleared.
    void didClose();

private:
    friend class MenuItem;
    void adopt(MenuItem& item);
    static void release(MenuItem& item);

    QString m_title;
    std::vector<std::shared_ptr<MenuItem>> m_items;
    MenuItem* m_supermenuItem = nullptr;
    bool m_showsStateColumn = true;
    QString m_fontName;
    double m_fontSize = 0;
    double m_minimumWidth = 0;
    MenuDelegate* m_delegate = nullptr;
    bool m_open = false;
    std::weak_ptr<MenuItem> m_highlighted;
};

} // namespace platform
