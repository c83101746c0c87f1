/*
 * Checks the display properties of menu items and menus, then the notices a menu sends its
 * delegate while it is opened, highlighted and closed. The recording delegate turns each callback
 * into one line of text, so a single list comparison covers the kind, the order and the number of
 * calls. Closing resets the highlight, and the menu can then be opened again with the same items.
 */
#include "platform/Menu.h"

#include <gtest/gtest.h>

#include <QObject>

using namespace platform;

namespace {
QString menuText(const char* text)
{
    return QString::fromUtf8(text);
}

// Titles are read during the callback, so each line shows the menu's state at that moment rather
// than after the test has finished.
struct RecordingDelegate : MenuDelegate {
    QStringList events;
    void menuNeedsUpdate(Menu& m) override { events.append(menuText("update ") + m.title()); }
    void menuWillOpen(Menu& m) override { events.append(menuText("open ") + m.title()); }
    void willHighlightItem(Menu&, MenuItem* item) override
    {
        events.append(menuText("highlight ") + (item ? item->title() : menuText("none")));
    }
    void menuDidClose(Menu& m) override
    {
        // This reads the highlight back from the menu itself. The expected "close Baskerville"
        // therefore holds only if the menu clears its highlight after telling the delegate, not
        // before.
        events.append(menuText("close ") + (m.highlightedItem() ? m.highlightedItem()->title() : menuText("none")));
    }
};
} // namespace

TEST(MenuPresentationTest, AttributedTitlesStateImagesAndViews)
{
    auto item = MenuItem::create(menuText("Plain"));
    // The title is the runs' text joined with nothing between them: "Red" plus " (identical)"
    // gives "Red (identical)", so the space has to be part of the second run.
    item->setAttributedTitle({{menuText("Red"), menuText("invalidColor"), QString(), 0},
                              {menuText(" (identical)"), menuText("lightGray"), menuText("Helvetica"), 11}});
    EXPECT_TRUE(item->hasAttributedTitle());
    EXPECT_EQ(item->title(), menuText("Red (identical)")) << "the title reads the runs' text";
    EXPECT_EQ(item->attributedTitle()[1].fontSize, 11);
    item->setTitle(menuText("Plain again"));
    EXPECT_FALSE(item->hasAttributedTitle()) << "a plain title replaces the attributed one";

    item->setOnStateImageName(menuText("dot"));
    item->setMixedStateImageName(menuText("dash"));
    EXPECT_EQ(item->stateImageName(), menuText("")) << "off: no image by default";
    item->setState(MenuItem::State::On);
    EXPECT_EQ(item->stateImageName(), menuText("dot"));
    item->setState(MenuItem::State::Mixed);
    EXPECT_EQ(item->stateImageName(), menuText("dash"));

    item->setIndentationLevel(2);
    item->setIconName(menuText("capRound"));
    EXPECT_EQ(item->indentationLevel(), 2);
    {
        // The inner scope destroys the view while the item still refers to it, which is the case
        // the check after the scope needs.
        QObject view;
        item->setView(&view);
        EXPECT_EQ(item->view(), &view);
    }
    EXPECT_EQ(item->view(), nullptr) << "a view that is gone reads as none";

    Menu menu(menuText("Cap Menu"));
    EXPECT_TRUE(menu.showsStateColumn());
    menu.setShowsStateColumn(false);
    menu.setFont(menuText("Helvetica"), 11);
    EXPECT_FALSE(menu.showsStateColumn());
    EXPECT_EQ(menu.fontName(), menuText("Helvetica"));
    EXPECT_EQ(menu.fontSize(), 11);
}

TEST(MenuPresentationTest, DelegateHearsOpenHighlightAndClose)
{
    Menu menu(menuText("Fonts"));
    auto a = menu.addItem(menuText("Avenir"));
    auto b = menu.addItem(menuText("Baskerville"));
    Menu other(menuText("Other"));
    auto foreign = other.addItem(menuText("Foreign"));
    RecordingDelegate delegate;
    menu.setDelegate(&delegate);

    menu.willOpen();
    EXPECT_TRUE(menu.isOpen());
    EXPECT_EQ(menu.highlightedItem(), nullptr);
    menu.highlightItem(a.get());
    menu.highlightItem(a.get());  // unchanged: not told again
    EXPECT_TRUE(a->isHighlighted());
    // Moving straight from one item to another gives one notice for the new item, with no "none"
    // in between.
    menu.highlightItem(b.get());
    EXPECT_FALSE(a->isHighlighted());
    // Because this clears the highlight, the next call for b counts as a change and is reported a
    // second time.
    menu.highlightItem(foreign.get());  // not an item of this menu: off every item
    menu.highlightItem(b.get());
    menu.didClose();
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(menu.highlightedItem(), nullptr);

    EXPECT_EQ(delegate.events, QStringList({menuText("update Fonts"), menuText("open Fonts"), menuText("highlight Avenir"),
                                            menuText("highlight Baskerville"), menuText("highlight none"),
                                            menuText("highlight Baskerville"), menuText("close Baskerville")}));

    // A highlighted item that is removed is no longer highlighted.
    menu.willOpen();
    menu.highlightItem(a.get());
    menu.removeItem(*a);
    EXPECT_EQ(menu.highlightedItem(), nullptr);
    EXPECT_FALSE(a->isHighlighted());
}
