#include "platform/Menu.h"

#include <gtest/gtest.h>

#include <QObject>

using namespace platform;

namespace {
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

struct RecordingDelegate : MenuDelegate {
    QStringList events;
    void menuNeedsUpdate(Menu& m) override { events.append(s("update ") + m.title()); }
    void menuWillOpen(Menu& m) override { events.append(s("open ") + m.title()); }
    void willHighlightItem(Menu&, MenuItem* item) override
    {
        events.append(s("highlight ") + (item ? item->title() : s("none")));
    }
    void menuDidClose(Menu& m) override
    {
        events.append(s("close ") + (m.highlightedItem() ? m.highlightedItem()->title() : s("none")));
    }
};
} // namespace

TEST(MenuPresentationTest, AttributedTitlesStateImagesAndViews)
{
    auto item = MenuItem::create(s("Plain"));
    item->setAttributedTitle({{s("Red"), s("invalidColor"), QString(), 0},
                              {s(" (identical)"), s("lightGray"), s("Helvetica"), 11}});
    EXPECT_TRUE(item->hasAttributedTitle());
    EXPECT_EQ(item->title(), s("Red (identical)")) << "the title reads the runs' text";
    EXPECT_EQ(item->attributedTitle()[1].fontSize, 11);
    item->setTitle(s("Plain again"));
    EXPECT_FALSE(item->hasAttributedTitle()) << "a plain title replaces the attributed one";

    item->setOnStateImageName(s("dot"));
    item->setMixedStateImageName(s("dash"));
    EXPECT_EQ(item->stateImageName(), s("")) << "off: no image by default";
    item->setState(MenuItem::State::On);
    EXPECT_EQ(item->stateImageName(), s("dot"));
    item->setState(MenuItem::State::Mixed);
    EXPECT_EQ(item->stateImageName(), s("dash"));

    item->setIndentationLevel(2);
    item->setIconName(s("capRound"));
    EXPECT_EQ(item->indentationLevel(), 2);
    {
        QObject view;
        item->setView(&view);
        EXPECT_EQ(item->view(), &view);
    }
    EXPECT_EQ(item->view(), nullptr) << "a view that is gone reads as none";

    Menu menu(s("Cap Menu"));
    EXPECT_TRUE(menu.showsStateColumn());
    menu.setShowsStateColumn(false);
    menu.setFont(s("Helvetica"), 11);
    EXPECT_FALSE(menu.showsStateColumn());
    EXPECT_EQ(menu.fontName(), s("Helvetica"));
    EXPECT_EQ(menu.fontSize(), 11);
}

TEST(MenuPresentationTest, DelegateHearsOpenHighlightAndClose)
{
    Menu menu(s("Fonts"));
    auto a = menu.addItem(s("Avenir"));
    auto b = menu.addItem(s("Baskerville"));
    Menu other(s("Other"));
    auto foreign = other.addItem(s("Foreign"));
    RecordingDelegate delegate;
    menu.setDelegate(&delegate);

    menu.willOpen();
    EXPECT_TRUE(menu.isOpen());
    EXPECT_EQ(menu.highlightedItem(), nullptr);
    menu.highlightItem(a.get());
    menu.highlightItem(a.get());  // unchanged: not told again
    EXPECT_TRUE(a->isHighlighted());
    menu.highlightItem(b.get());
    EXPECT_FALSE(a->isHighlighted());
    menu.highlightItem(foreign.get());  // not an item of this menu: off every item
    menu.highlightItem(b.get());
    menu.didClose();
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(menu.highlightedItem(), nullptr);

    EXPECT_EQ(delegate.events, QStringList({s("update Fonts"), s("open Fonts"), s("highlight Avenir"),
                                            s("highlight Baskerville"), s("highlight none"),
                                            s("highlight Baskerville"), s("close Baskerville")}));

    // A highlighted item that is removed is no longer highlighted.
    menu.willOpen();
    menu.highlightItem(a.get());
    menu.removeItem(*a);
    EXPECT_EQ(menu.highlightedItem(), nullptr);
    EXPECT_FALSE(a->isHighlighted());
}
