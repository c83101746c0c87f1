/*
 * Searches and walks menus by recursion into their submenus, and makes separators and shadows in
 * one call.
 */
#include "foundation/MenuAdditions.h"

namespace foundation {

namespace {

bool isSameRepresentedObject(const platform::Value& a, const platform::Value& b)
{
    // The types must agree first, so an Integer 1 does not match a Real 1.0.
    if (a.type() == platform::Value::Type::Object || b.type() == platform::Value::Type::Object)
        return a.type() == b.type() && a.toObject() == b.toObject();
    return a.type() == b.type() && a == b;
}

} // namespace

std::shared_ptr<platform::MenuItem> menuItemForRepresentedObject(const platform::Menu& menu,
                                                                 const platform::Value& object, qint64 tag)
{
    for (const auto& item : menu.items()) {
        if (item->tag() == tag && isSameRepresentedObject(item->representedObject(), object))
            return item;
        if (item->hasSubmenu())
            if (auto found = menuItemForRepresentedObject(*item->submenu(), object, tag))
                return found;
    }
    return nullptr;
}

void addSeparatorItemIfNeeded(platform::Menu& menu)
{
    // The empty test must come first, as back() on an empty list is undefined.
    if (menu.items().empty() || menu.items().back()->isSeparatorItem())
        return;
    menu.addSeparator();
}

void eachMenuItem(const platform::Menu& menu, const std::function<void(platform::MenuItem&)>& block)
{
    // A copy of the list: the block may change the menu it walks.
    const auto items = menu.items();
    // The copied list shares ownership of its items, so one that the block removes stays alive
    // until the walk ends. The submenu is looked up after the block has run, so one the block has
    // just attached is walked too.
    for (const auto& item : items) {
        block(*item);
        if (item->hasSubmenu())
            eachMenuItem(*item->submenu(), block);
    }
}

platform::Shadow shadowWithColor(const platform::Color& color, platform::Size offset, double blurRadius)
{
    return platform::Shadow(color, offset, blurRadius);
}

} // namespace foundation
