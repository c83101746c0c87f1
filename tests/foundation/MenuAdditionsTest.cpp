// Finding and walking menu items through submenus, tidy separators, and the
// shadow constructor.

#include "foundation/MenuAdditions.h"

#include "platform/Object.h"

#include <gtest/gtest.h>

namespace {

using platform::Menu;
using platform::MenuItem;
using platform::Value;

// Returns the new menu rather than the item that opens it, so calls can be nested: passing the
// result back in puts "Deep" inside "First".
std::shared_ptr<Menu> submenuOf(Menu& menu, const QString& title)
{
    auto item = menu.addItem(title);
    auto submenu = std::make_shared<Menu>(title);
    item->setSubmenu(submenu);
    return submenu;
}

TEST(MenuAdditionsTest, FindsItemsByRepresentedObjectAndTagDepthFirst)
{
    auto target = std::make_shared<platform::Object>();
    // No item ever holds this object. It has the same type and state as target, so a search that
    // compared contents instead of identity would wrongly find a match with tag 4.
    auto twin = std::make_shared<platform::Object>();
    Menu menu;
    auto first = submenuOf(menu, QStringLiteral("First"));
    auto deep = submenuOf(*first, QStringLiteral("Deep"));
    // This item and "Second" below carry the same object and the same tag, so only the order of
    // the search can tell them apart. A search level by level would return "Second" first.
    auto deepMatch = deep->addItem(QStringLiteral("Two levels down"));
    deepMatch->setRepresentedObject(Value(target));
    deepMatch->setTag(4);
    auto topMatch = menu.addItem(QStringLiteral("Second"));
    topMatch->setRepresentedObject(Value(target));
    topMatch->setTag(4);
    // Third item with the same object. Looking for tag 9 has to pass over two items whose object
    // fits but whose tag does not, and go on searching.
    auto tagged = menu.addItem(QStringLiteral("Other tag"));
    tagged->setRepresentedObject(Value(target));
    tagged->setTag(9);
    // No tag is set here. The matching case asks for tag 0, so it also relies on 0 being the tag
    // of a fresh item.
    auto number = menu.addItem(QStringLiteral("Number"));
    number->setRepresentedObject(Value(qint64(3)));

    struct Case {
        const char* name;
        Value object;
        qint64 tag;
        std::shared_ptr<MenuItem> expected;
    };
    const std::vector<Case> cases = {
        // The first item's submenu is searched before the second item.
        {"depth first", Value(target), 4, deepMatch},
        {"tag must match too", Value(target), 9, tagged},
        {"an equal but distinct object", Value(twin), 4, nullptr},
        {"values without identity match by value", Value(qint64(3)), 0, number},
        {"no such tag", Value(target), 5, nullptr},
    };
    // Compares pointers, so the very same item must come back; nullptr stands for no match.
    for (const Case& test : cases)
        EXPECT_EQ(foundation::menuItemForRepresentedObject(menu, test.object, test.tag), test.expected) << test.name;
}

TEST(MenuAdditionsTest, AddsASeparatorOnlyWhereOneIsNeeded)
{
    Menu menu;
    // With nothing above it a separator would be the first entry, so the count has to stay 0.
    foundation::addSeparatorItemIfNeeded(menu);
    EXPECT_EQ(menu.numberOfItems(), 0);
    menu.addItem(QStringLiteral("A"));
    foundation::addSeparatorItemIfNeeded(menu);
    // The first call adds a separator after "A"; this one finds a separator already at the end and
    // must add nothing, giving 2 items and not 3.
    foundation::addSeparatorItemIfNeeded(menu);
    ASSERT_EQ(menu.numberOfItems(), 2);
    EXPECT_TRUE(menu.itemAtIndex(1)->isSeparatorItem());
}

TEST(MenuAdditionsTest, EachWalksTheTreeInPreOrder)
{
    Menu menu;
    auto a = submenuOf(menu, QStringLiteral("A"));
    a->addItem(QStringLiteral("B"));
    a->addItem(QStringLiteral("C"));
    menu.addItem(QStringLiteral("D"));
    QStringList visited;
    // An item is visited before the contents of its submenu, and the submenu is finished before
    // the next sibling, which is why "D" comes last.
    foundation::eachMenuItem(menu, [&](MenuItem& item) { visited.append(item.title()); });
    EXPECT_EQ(visited, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
}

TEST(MenuAdditionsTest, ShadowTakesColourOffsetAndBlur)
{
    // The components, offsets and radius are mostly different numbers, one of them negative, so
    // swapped arguments or a lost sign would show up in the comparisons.
    const auto colour = platform::Color::colorWithRed(1, 0, 0, 0.5);
    const platform::Shadow shadow = foundation::shadowWithColor(colour, platform::Size{2, -3}, 4);
    EXPECT_EQ(shadow.shadowColor(), colour);
    EXPECT_EQ(shadow.shadowOffset(), (platform::Size{2, -3}));
    EXPECT_EQ(shadow.shadowBlurRadius(), 4);
}

} // namespace
