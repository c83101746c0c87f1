#include "platform/ui/Toolbar.h"
#include "platform/ui/TouchBar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>

#include <memory>

using namespace platform;

namespace {

struct Maker : ToolbarDelegate {
    QStringList made;
    QLabel* zoomView = nullptr;
    std::shared_ptr<ToolbarItem> itemForItemIdentifier(Toolbar&, const QString& identifier, bool) override
    {
        if (identifier == QLatin1String("unknown"))
            return nullptr;
        made << identifier;
        auto item = std::make_shared<ToolbarItem>(identifier);
        item->setLabel(identifier.toUpper());
        if (identifier == QLatin1String("zoom"))
            item->setView(zoomView);
        return item;
    }
    QStringList toolbarDefaultItemIdentifiers(Toolbar&) override
    {
        return {QStringLiteral("select"), Toolbar::flexibleSpaceItemIdentifier, QStringLiteral("zoom")};
    }
};

} // namespace

TEST(Toolbar, ItemsAreMadeByIdentifier)
{
    Maker maker;
    Toolbar toolbar(QStringLiteral("main"));
    toolbar.setDelegate(&maker);
    EXPECT_EQ(toolbar.itemIdentifiers(), (QStringList{"select", "FlexibleSpace", "zoom"}));
    EXPECT_EQ(maker.made, (QStringList{"select", "zoom"})) << "spaces need no delegate";

    EXPECT_EQ(toolbar.insertItemWithItemIdentifier(QStringLiteral("unknown"), 0), nullptr);
    auto pen = toolbar.insertItemWithItemIdentifier(QStringLiteral("pen"), 99);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(toolbar.indexOfItemWithIdentifier(QStringLiteral("pen")), 3);
    EXPECT_EQ(pen->toolbar(), &toolbar);
    toolbar.removeItemAtIndex(0);
    toolbar.removeItemAtIndex(42);
    EXPECT_EQ(toolbar.itemIdentifiers(), (QStringList{"FlexibleSpace", "zoom", "pen"}));
}

TEST(Toolbar, WidgetShowsTheItemsAndFollowsChanges)
{
    Maker maker;
    auto* zoom = new QLabel(QStringLiteral("100%"));
    QPointer<QLabel> guard(zoom);
    maker.zoomView = zoom;
    auto toolbar = std::make_shared<Toolbar>(QStringLiteral("main"));
    toolbar->setDelegate(&maker);
    int ran = 0;
    toolbar->items()[0]->setAction([&](ToolbarItem&) { ++ran; });
    {
        ToolbarWidget widget(toolbar);
        auto* button = qobject_cast<QToolButton*>(widget.widgetForItem(*toolbar->items()[0]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("SELECT"));
        button->click();
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(widget.widgetForItem(*toolbar->items()[2]), zoom);

        toolbar->items()[0]->setEnabled(false);
        toolbar->insertItemWithItemIdentifier(QStringLiteral("text"), 1);
        button = qobject_cast<QToolButton*>(widget.widgetForItem(*toolbar->items()[1]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("TEXT"));
        EXPECT_FALSE(widget.widgetForItem(*toolbar->items()[0])->isEnabled());
    }
    ASSERT_FALSE(guard.isNull()) << "item views belong to their items";
    delete zoom;
}

namespace {
struct BarMaker : TouchBarDelegate {
    std::shared_ptr<TouchBarItem> makeItemForIdentifier(TouchBar&, const QString& identifier) override
    {
        return identifier.startsWith(u'x') ? nullptr : std::make_shared<TouchBarItem>(identifier);
    }
};
} // namespace

TEST(TouchBar, ItemsComeFromTemplatesThenTheDelegateOnce)
{
    BarMaker maker;
    TouchBar bar;
    bar.setDelegate(&maker);
    auto zoom = std::make_shared<TouchBarItem>(QStringLiteral("zoom"));
    bar.addTemplateItem(zoom);
    bar.setDefaultItemIdentifiers({QStringLiteral("zoom"), TouchBar::fixedSpaceSmallIdentifier, QStringLiteral("grid"),
                                   QStringLiteral("xmissing")});
    const auto items = bar.items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], zoom);
    EXPECT_EQ(items[1]->identifier(), QStringLiteral("grid"));
    EXPECT_EQ(bar.itemForIdentifier(QStringLiteral("grid")), items[1]);
}

TEST(TouchBar, StripShowsGroupsPopoversAndTheEscapeReplacement)
{
    QWidget window;
    auto* strip = new TouchBarStrip(&window);
    auto main = std::make_shared<TouchBar>();
    auto left = std::make_shared<TouchBar>();
    auto shapes = std::make_shared<TouchBar>();
    for (const char* id : {"rect", "oval"})
        shapes->addTemplateItem(std::make_shared<TouchBarItem>(QString::fromLatin1(id)));
    shapes->setDefaultItemIdentifiers({QStringLiteral("rect"), QStringLiteral("oval")});
    auto popover = std::make_shared<PopoverTouchBarItem>(QStringLiteral("createShape"), shapes);
    left->addTemplateItem(popover);
    left->addTemplateItem(std::make_shared<TouchBarItem>(QStringLiteral("newCanvas")));
    left->setDefaultItemIdentifiers({QStringLiteral("newCanvas"), QStringLiteral("createShape")});
    auto group = std::make_shared<GroupTouchBarItem>(QStringLiteral("left"), left);
    main->addTemplateItem(group);
    main->addTemplateItem(std::make_shared<TouchBarItem>(QStringLiteral("doneEditing")));
    main->setDefaultItemIdentifiers({QStringLiteral("left")});
    strip->setTouchBar(main);
    EXPECT_TRUE(strip->isVisibleTo(&window));
    EXPECT_EQ(strip->shownIdentifiers(), (QStringList{"newCanvas", "createShape"}));

    main->setEscapeKeyReplacementItemIdentifier(QStringLiteral("doneEditing"));
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->shownIdentifiers(), (QStringList{"doneEditing", "newCanvas", "createShape"}));

    popover->showPopover();
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->shownIdentifiers(), (QStringList{"createShape", "rect", "oval"}));
    popover->dismissPopover();
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->shownIdentifiers().last(), QStringLiteral("createShape"));

    group->setGroupTouchBar(std::make_shared<TouchBar>());
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->shownIdentifiers(), (QStringList{"doneEditing"}));

    strip->setStripEnabled(false);
    EXPECT_FALSE(strip->isVisibleTo(&window));
}
