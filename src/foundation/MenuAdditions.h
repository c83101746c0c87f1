#pragma once
// Additions to the platform's menus and shadows: finding and walking items
// through submenus, tidy separators, and a shadow made in one call.

#include "platform/Menu.h"
#include "platform/Shadow.h"

#include <functional>
#include <memory>

namespace foundation {

// Depth-first, in item order: an item whose represented object is `object`
// and whose tag is `tag` answers at once; otherwise an item's submenu is
// searched before the next item. Object references match only the same
// object (an equal but distinct one does not); values without identity
// (numbers, strings, geometry) match by equality. None when nothing matches.
std::shared_ptr<platform::MenuItem> menuItemForRepresentedObject(const platform::Menu& menu,
                                                                 const platform::Value& object, qint64 tag);

// Appends a separator unless the menu is empty or already ends with one.
void addSeparatorItemIfNeeded(platform::Menu& menu);

// Calls `block` for every item in order; right after an item with a submenu
// it walks that submenu the same way (pre-order over the whole tree).
void eachMenuItem(const platform::Menu& menu, const std::function<void(platform::MenuItem&)>& block);

// A shadow of that colour, offset and blur radius.
platform::Shadow shadowWithColor(const platform::Color& color, platform::Size offset, double blurRadius);

} // namespace foundation
