/*
 * Checks the toolbar pop-up's title geometry as plain calculations and its menu behaviour with
 * real mouse clicks. A scripted driver stands in for the menu, records each pop-up and answers
 * with the next prepared choice, so a click returns without anyone at the screen. The choice then
 * flows back into the button's title, width and size-change handler.
 */
#include "ui/chrome/DLToolbarPopUpButton.h"

#include "platform/Menu.h"
#include "platform/ui/MenuAdapter.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QtTest/QTest>

using platform::Rect;

TEST(ChromeToolbarPopUpCell, TheTitleSitsTwoPointsLowerOnWholePoints)
{
    struct Case {
        Rect frame;
        Rect title;
    };
    // The title starts 8 in and 2 down and is 26 narrower than the frame, then grows outwards to
    // whole points. With x 0.5 it spans 8.5 to 82.5, which becomes 8 to 83, so 75 wide. A frame of
    // 20 would give -6 and is held at 0.
    for (const Case& c : {Case{Rect(0, 0, 100, 24), Rect(8, 2, 74, 24)},
                          Case{Rect(0.5, 0.25, 100, 24), Rect(8, 2, 75, 25)},
                          Case{Rect(0, 0, 20, 24), Rect(8, 2, 0, 24)}}) {
        SCOPED_TRACE(c.frame.origin.x);
        EXPECT_EQ(DLToolbarPopUpButtonCell::titleRectForFrame(c.frame), c.title);
    }
    EXPECT_EQ(DLToolbarPopUpButtonCell::titleOpacity(true), 1);
    EXPECT_EQ(DLToolbarPopUpButtonCell::titleOpacity(false), 0.3);
}

TEST(ChromeToolbarPopUp, APressPopsTheMenuOverTheButtonAndTheChoiceResizesIt)
{
    auto driver = std::make_shared<platform::ui::ScriptedMenuPopUpDriver>();
    const auto previous = platform::ui::installMenuPopUpDriver(driver);
    DLToolbarPopUpButton button;
    button.addItemsWithTitles({QStringLiteral("A"), QStringLiteral("A much longer title"), QStringLiteral("B")});
    button.sizeToFit();
    int resized = 0;
    button.setSizeChangeHandler([&resized] { ++resized; });
    const int before = button.width();
    bool highlightedWhileOpen = false;
    button.addWillPopUpHandler([&](platform::ui::PopUpButton&) { highlightedWhileOpen = button.isHighlighted(); });

    // One choice for each of the two clicks below.
    driver->scriptChoices({QStringLiteral("A much longer title"), QStringLiteral("A much longer title")});
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(driver->popUps().size(), 1u);
    EXPECT_EQ(driver->popUps().front().positioningTitle, QStringLiteral("A"));
    EXPECT_EQ(driver->popUps().front().globalPoint, button.mapToGlobal(QPoint(7, 7)));
    // The minimum width was set when the menu opened, so it still follows the old button width
    // although the choice has widened the button since.
    EXPECT_EQ(button.menu()->minimumWidth(), before - 12);
    EXPECT_TRUE(highlightedWhileOpen);
    EXPECT_FALSE(button.isHighlighted());
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("A much longer title"));
    const double titleWidth = QFontMetricsF(button.titleFont()).horizontalAdvance(button.title());
    EXPECT_EQ(button.width(), int(DLToolbarPopUpButtonCell::widthForTitleWidth(titleWidth)));
    EXPECT_GT(button.width(), before);
    EXPECT_EQ(resized, 1);
    // The same choice again changes no width and tells no one.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(button.menu()->minimumWidth(), button.width() - 12);
    platform::ui::installMenuPopUpDriver(previous);
}
