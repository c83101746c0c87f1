/*
 * Keeps a tree of menus and items consistent through two raw back-pointers, an item's m_menu and a
 * menu's m_supermenuItem. Inserting, removing, attaching a submenu and destroying either side
 * update them, and supermenu() and the cycle checks climb through them. Lookups work on indexes,
 * and a miss of -1 passed to itemAtIndex() becomes a null item. While a menu is in use,
 * willOpen(), highlightItem() and didClose() record its state and tell the delegate.
 */
#include "platform/Menu.h"

#include "platform/Assert.h"

namespace platform {

namespace {
// Whether `candidate` is `menu` or one of the menus above it.
bool isSelfOrAbove(const Menu* candidate, const Menu* menu)
{
    // Climbs from `menu` through its supermenus; a null `menu` gives false. The climb ends because
    // setSubmenu() and insertItem() refuse cycles.
    for (const Menu* m = menu; m; m = m->supermenu()) {
        if (m == candidate)
            return true;
    }
    return false;
}
} // namespace

// MARK: MenuItem

std::shared_ptr<MenuItem> MenuItem::create(const QString& title, const QString& actionName,
                                           const QString& keyEquivalent)
{
    // The constructor is protected, so std::make_shared could not reach it.
    std::shared_ptr<MenuItem> item(new MenuItem());
    item->m_title = title;
    item->m_actionName = actionName;
    item->m_keyEquivalent = keyEquivalent;
    return item;
}

std::shared_ptr<MenuItem> MenuItem::separatorItem()
{
    std::shared_ptr<MenuItem> item(new MenuItem());
    item->m_separator = true;
    // m_enabled starts out true, so without this a separator would report itself enabled.
    item->m_enabled = false;
    return item;
}

MenuItem::~MenuItem()
{
    // The submenu is shared and may outlive this item; its back-pointer would then dangle.
    if (m_submenu)
        m_submenu->m_supermenuItem = nullptr;
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu)
{
    // Must come before the checks: a submenu already attached here has m_supermenuItem set to this
    // item and would fail the next one.
    if (submenu == m_submenu)
        return;
    DL_PRECONDITION(!submenu || submenu->m_supermenuItem == nullptr);
    // An item in no menu has a null m_menu and passes; insertItem() makes the same check once the
    // item gets a menu.
    DL_PRECONDITION(!submenu || !isSelfOrAbove(submenu.get(), m_menu)); // no cycles
    // The old submenu may live on elsewhere, and it can be attached to another item only with a
    // null back-pointer.
    if (m_submenu)
        m_submenu->m_supermenuItem = nullptr;
    m_submenu = std::move(submenu);
    if (m_submenu)
        m_submenu->m_supermenuItem = this;
}

bool MenuItem::performAction()
{
    if (!m_enabled || m_separator || !m_action)
        return false;
    // Keep the item alive while its action runs, even if the action removes it.
    const auto self = shared_from_this();
    // A copy, since the closure may call setAction() on this item and so replace the function
    // being run.
    const Action action = m_action;
    action(*this);
    return true;
}

// MARK: Menu

Menu::Menu(const QString& title)
    : m_title(title)
{
}

Menu::~Menu()
{
    // Items held elsewhere outlive the menu, so their menu() must read null from here on.
    for (const auto& item : m_items)
        item->m_menu = nullptr;
}

Menu* Menu::supermenu() const
{
    return m_supermenuItem ? m_supermenuItem->m_menu : nullptr;
}

std::shared_ptr<MenuItem> Menu::itemAtIndex(int index) const
{
    if (index < 0 || index >= numberOfItems())
        return nullptr;
    return m_items[size_t(index)];
}

void Menu::addItem(std::shared_ptr<MenuItem> item)
{
    insertItem(std::move(item), numberOfItems());
}

void Menu::insertItem(std::shared_ptr<MenuItem> item, int index)
{
    DL_PRECONDITION(item != nullptr);
    DL_PRECONDITION(item->m_menu == nullptr);
    DL_PRECONDITION(!item->m_submenu || !isSelfOrAbove(item->m_submenu.get(), this)); // no cycles
    // With three items, -2 becomes 0 and 9 becomes 3, which appends.
    index = std::clamp(index, 0, numberOfItems());
    // Set before the move below, which leaves `item` null.
    item->m_menu = this;
    m_items.insert(m_items.begin() + index, std::move(item));
}

std::shared_ptr<MenuItem> Menu::addItem(const QString& title, const QString& actionName,
                                        const QString& keyEquivalent)
{
    auto item = MenuItem::create(title, actionName, keyEquivalent);
    addItem(item);
    return item;
}

void Menu::addSeparator()
{
    addItem(MenuItem::separatorItem());
}

void Menu::removeItem(const MenuItem& item)
{
    // An item that is not in this menu gives -1, which removeItemAtIndex() ignores.
    removeItemAtIndex(indexOfItem(item));
}

void Menu::removeItemAtIndex(int index)
{
    if (index < 0 || index >= numberOfItems())
        return;
    // Holds the item past the erase, so if this is the last reference it is destroyed only after
    // m_items is consistent again.
    const std::shared_ptr<MenuItem> item = m_items[size_t(index)];
    item->m_menu = nullptr;
    m_items.erase(m_items.begin() + index);
}

void Menu::removeAllItems()
{
    // Takes the items out first, so those released at the end of the function are destroyed when
    // the menu is already empty.
    const auto items = std::move(m_items);
    m_items.clear();
    for (const auto& item : items)
        item->m_menu = nullptr;
}

int Menu::indexOfItem(const MenuItem& item) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == &item)
            return int(i);
    }
    return -1;
}

int Menu::indexOfItemWithTag(qint64 tag) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Tags start at 0, so a search for 0 can find a separator or an item that was never given
        // a tag.
        if (m_items[i]->m_tag == tag)
            return int(i);
    }
    return -1;
}

int Menu::indexOfItemWithTitle(const QString& title) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->m_title == title)
            return int(i);
    }
    return -1;
}

int Menu::indexOfItemWithRepresentedObject(const Value& object) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->m_representedObject.isEqual(object))
            return int(i);
    }
    return -1;
}

int Menu::indexOfItemWithSubmenu(const Menu& submenu) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->m_submenu.get() == &submenu)
            return int(i);
    }
    return -1;
}

std::shared_ptr<MenuItem> Menu::itemWithTag(qint64 tag) const
{
    return itemAtIndex(indexOfItemWithTag(tag));
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(const QString& title) const
{
    return itemAtIndex(indexOfItemWithTitle(title));
}

std::shared_ptr<MenuItem> Menu::findItem(const std::function<bool(const MenuItem&)>& matches) const
{
    // Calling an empty function would throw std::bad_function_call.
    if (!matches)
        return nullptr;
    for (const auto& item : m_items) {
        // Each item is tested before its submenu, and that submenu before the next item.
        if (matches(*item))
            return item;
        if (item->m_submenu) {
            if (auto found = item->m_submenu->findItem(matches))
                return found;
        }
    }
    return nullptr;
}

// MARK: attributed titles, state images, use

void MenuItem::setAttributedTitle(std::vector<MenuTitleRun> runs)
{
    QString text;
    for (const MenuTitleRun& run : runs)
        text += run.text;
    // Assigned directly, because setTitle() would clear the runs. Runs "Fill " and "Red" give the
    // title "Fill Red"; no runs give an empty one.
    m_title = text;
    m_attributedTitle = std::move(runs);
}

const QString& MenuItem::stateImageName() const
{
    switch (m_state) {
    case State::On: return m_onStateImage;
    case State::Mixed: return m_mixedStateImage;
    case State::Off: break;
    }
    return m_offStateImage;
}

bool MenuItem::isHighlighted() const
{
    return m_menu && m_menu->highlightedItem() == this;
}

MenuItem* Menu::highlightedItem() const
{
    // The weak pointer covers a destroyed item, the menu() test one that was removed but is still
    // held elsewhere.
    const std::shared_ptr<MenuItem> item = m_highlighted.lock();
    return item && item->menu() == this ? item.get() : nullptr;
}

void Menu::willOpen()
{
    // The delegate gets no willHighlightItem() call for this reset.
    m_highlighted.reset();
    m_open = true;
    if (m_delegate) {
        m_delegate->menuNeedsUpdate(*this);
        // Tested again because menuNeedsUpdate() may have called setDelegate() with null.
        if (m_delegate)
            m_delegate->menuWillOpen(*this);
    }
}

void Menu::highlightItem(MenuItem* item)
{
    if (item && item->menu() != this)
        item = nullptr;
    if (item == highlightedItem())
        return;
    m_highlighted = item ? item->weak_from_this() : std::weak_ptr<MenuItem>();
    if (m_delegate)
        m_delegate->willHighlightItem(*this, item);
}

void Menu::didClose()
{
    m_open = false;
    if (m_delegate)
        m_delegate->menuDidClose(*this);
    m_highlighted.reset();
}

} // namespace platform
