/*
 * Exercises the chrome's pop-up cells and buttons: shortened titles, bezel geometry and pixels,
 * menus filled by selectors, and what happens during a press. The drawing tests render a cell into
 * a small bitmap and compare probed pixels between two states or two places, so they need no
 * stored reference images. Tests that touch process-wide state, such as the pointer position or
 * the menu driver, put it back themselves. Cells are usually owned by a button, and the tests keep
 * only plain pointers to them.
 */
#include "ui/chrome/DLPopUpButton.h"
#include "ui/chrome/DLToolbarView.h"

#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ImageRegistry.h"
#include "platform/Menu.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuAdapter.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <QtTest/QTest>

#include <functional>
#include <memory>

using platform::Point;
using platform::Rect;
using platform::ui::PopUpButton;

namespace {

// Draws what `draw` draws into a y-up transparent bitmap.
template <typename Draw>
platform::Bitmap popRender(int width, int height, Draw draw)
{
    platform::Bitmap bitmap(width, height);
    auto context = platform::Context::bitmapContext(bitmap);
    // Makes the bitmap's context the current one. The callbacks pass no context to the cells, so
    // without it their drawing would not reach this bitmap.
    platform::Context::Scope scope(context.get());
    draw();
    context->finish();
    return bitmap;
}

platform::RGBA8 popProbe(const platform::Bitmap& bitmap, int x, int yUp)
{
    // Bitmap rows count from the top, so the height is flipped: in a bitmap 24 high, yUp 9 reads
    // row 14 and yUp 0 reads row 23.
    return bitmap.pixelRGBA8(x, bitmap.height() - 1 - yUp);
}

template <typename CellType>
CellType* popInstall(PopUpButton& button, std::unique_ptr<CellType> cell)
{
    // Taken before the move, because the button owns the cell afterwards. The pointer is good only
    // while the button keeps this cell.
    CellType* raw = cell.get();
    button.setCell(std::move(cell));
    return raw;
}

// Chooses from its script and notes, while each menu is up, whether the
// button's cell is highlighted and the menu's font size.
class PopHighlightDriver : public platform::ui::ScriptedMenuPopUpDriver {
public:
    // Holds a reference, so the button must outlive every menu this driver runs.
    explicit PopHighlightDriver(PopUpButton& button) : m_button(button) {}
    platform::MenuItem* run(platform::ui::ModelMenu& menu, QAction* positioningAction,
                            const QPoint& globalPoint) override
    {
        // Noted before the scripted choice runs, since the button drops its highlight once the
        // menu has closed.
        highlightedWhileUp = m_button.cell() && m_button.cell()->isHighlighted();
        fontSizeWhileUp = m_button.menu()->fontSize();
        return ScriptedMenuPopUpDriver::run(menu, positioningAction, globalPoint);
    }
    bool highlightedWhileUp = false;
    double fontSizeWhileUp = 0;

private:
    PopUpButton& m_button;
};

} // namespace

TEST(ChromePopUpCell, ColourModeTitlesShowFourLettersAtMost)
{
    struct Case {
        const char* item;
        const char* shown;
    };
    // Three and four letters pass unchanged; the fifth letter of CMYKA is the shortest case that
    // gets cut.
    for (const Case& c : {Case{"RGB", "RGB"}, Case{"Gray", "Gray"}, Case{"CMYKA", "CMYK"}, Case{"Hexadecimal", "Hexa"}}) {
        SCOPED_TRACE(c.item);
        PopUpButton button;
        auto* cell = popInstall(button, std::make_unique<DLPopUpButtonCellColorMode>());
        button.addItemWithTitle(QString::fromLatin1(c.item));
        EXPECT_EQ(cell->title(), QString::fromLatin1(c.shown));
    }
    // The title rectangle is the button's, whatever bounds are asked about.
    PopUpButton button;
    button.resize(60, 20);
    auto* cell = popInstall(button, std::make_unique<DLPopUpButtonCellColorMode>());
    // The qualified call skips the override and gives the platform's own rectangle for the
    // button's real size, which serves as the base for the expected one.
    const Rect platformRect = cell->PopUpButtonCell::titleRectForBounds(Rect(0, 0, 60, 20));
    // The second rectangle has nothing to do with the button's 60 by 20 and must still give the
    // same answer.
    for (const Rect& asked : {Rect(0, 0, 60, 20), Rect(10, 4, 300, 7)}) {
        const Rect r = cell->titleRectForBounds(asked);
        // Starting 5 further left and being 12 wider moves the right edge out by 7.
        EXPECT_EQ(r, Rect(platformRect.origin.x - 5, platformRect.origin.y, platformRect.width() + 12,
                          platformRect.height()));
    }
}

TEST(ChromePopUpCell, TitleWidthDropsLastWordsUntilItFits)
{
    // Width of a title in a frame wide enough for anything.
    const auto widthOf = [](const QString& title) {
        // Widths are measured through a fresh button because they depend on the font. The
        // 2000-point frame makes sure no word is dropped while measuring.
        PopUpButton button;
        auto* cell = popInstall(button, std::make_unique<DLPlainPopUpButtonCell>());
        button.addItemWithTitle(title);
        return cell->titleWidthWithFrame(Rect(0, 0, 2000, 20));
    };
    const double two = widthOf(QStringLiteral("Alpha Beta"));
    const double three = widthOf(QStringLiteral("Alpha Beta Gamma"));
    const double middle = widthOf(QStringLiteral("Beta"));
    // The frame width below uses the mean of the two, which only lies above the shorter title and
    // below the longer one if they differ.
    ASSERT_GT(three, two);
    // The title rectangle leaves 28 of the frame to margins and arrows.
    const double tooNarrowForThree = 28 + (two + three) / 2;
    struct Case {
        const char* title;
        double frameWidth;
        double width;
    };
    // With the narrow frame, Alpha Beta Gamma loses its last word and fits as Alpha Beta. In Gamma
    // Beta Gamma the dropped word goes at the front as well, which leaves the width of Beta alone.
    // A single word that is too wide has nothing left to drop to, so its width is 0, the same as
    // for a button without items.
    const Case cases[] = {
        {"Alpha Beta Gamma", 28 + three + 1, three},
        {"Alpha Beta Gamma", tooNarrowForThree, two},
        {"Gamma Beta Gamma", tooNarrowForThree, middle},
        {"Alphabetagamma", 30, 0},
        {"", 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        PopUpButton button;
        auto* cell = popInstall(button, std::make_unique<DLPlainPopUpButtonCell>());
        // For the empty title the button gets no item at all, which covers a cell with nothing
        // selected.
        if (*c.title)
            button.addItemWithTitle(QString::fromLatin1(c.title));
        const Rect frame(0, 0, c.frameWidth, 20);
        EXPECT_DOUBLE_EQ(cell->titleWidthWithFrame(frame), c.width);
        // The plain bezel hugs the width from 8 before the right edge.
        const Rect bezel = cell->bezelRectWithFrame(frame);
        // The 16 is 8 points of padding on each side of the title. In a frame 200 wide, a title of
        // 50 gives a bezel 66 wide from 126 to 192. A title width of 0 still leaves a bezel of 16.
        EXPECT_DOUBLE_EQ(bezel.width(), c.width + 16);
        EXPECT_DOUBLE_EQ(bezel.maxX(), frame.maxX() - 8);
        // The shown title itself is not changed.
        EXPECT_EQ(cell->title(), QString::fromLatin1(c.title));
    }
}

TEST(ChromePopUpCell, PlainBezelLightsUpOnlyUnderThePointer)
{
    QWidget window;
    window.resize(200, 40);
    // The window is the parent and deletes the button.
    auto* button = new DLPlainPopUpButton(&window);
    button->setGeometry(10, 10, 120, 20);
    button->addItemWithTitle(QStringLiteral("Fill"));
    window.show();
    // Sets the pointer position the platform layer reports instead of moving a real one. It takes
    // a point in the button and converts it to global coordinates, so it depends on where the
    // window now is.
    const auto pointAt = [&](QPoint local) {
        const QPoint global = button->mapToGlobal(local);
        platform::ui::setPointerGlobalPosition(Point{double(global.x()), double(global.y())});
    };
    auto* cell = static_cast<DLPlainPopUpButtonCell*>(button->cell());
    const Rect bezel = cell->bezelRectWithFrame(Rect(0, 0, 120, 20));
    // Three points inside the bezel's left edge, to stay clear of the edge itself.
    const int x = int(bezel.origin.x) + 3;
    pointAt(QPoint(300, 300));
    const auto away = popRender(120, 20, [&] { cell->drawBezelWithFrame(Rect(0, 0, 120, 20)); });
    pointAt(QPoint(60, 10));
    const auto over = popRender(120, 20, [&] { cell->drawBezelWithFrame(Rect(0, 0, 120, 20)); });
    // The bitmap starts out transparent, so a higher alpha means the bezel was drawn more
    // strongly.
    EXPECT_GT(popProbe(over, x, 10).a, popProbe(away, x, 10).a);
    // Left of the bezel nothing changes.
    EXPECT_EQ(popProbe(over, int(bezel.origin.x) - 2, 10), popProbe(away, int(bezel.origin.x) - 2, 10));
    // The position is shared by the whole process; left set, it would make cells in later tests
    // believe the pointer is over them.
    platform::ui::resetPointerGlobalPosition();
}

TEST(ChromePopUpCell, DisabledInspectorPopUpsDrawTheSameArtworkFainter)
{
    // Runs the same checks on the button's own cell and on the drop-down cell put in its place.
    for (bool dropDown : {false, true}) {
        SCOPED_TRACE(dropDown);
        DLPopUpButton button;
        if (dropDown)
            button.setCell(std::make_unique<DLDropDownButtonCell>());
        button.resize(80, 22);
        auto* cell = button.cell();
        const auto enabled = popRender(80, 22, [&] { cell->drawBezelWithFrame(Rect(0, 0, 80, 22)); });
        button.setEnabled(false);
        const auto disabled = popRender(80, 22, [&] { cell->drawBezelWithFrame(Rect(0, 0, 80, 22)); });
        for (const Point p : {Point{20, 8}, Point{40, 12}}) {
            const auto on = popProbe(enabled, int(p.x), int(p.y));
            const auto off = popProbe(disabled, int(p.x), int(p.y));
            // Only the opacity falls to 0.6 while the colour stays. An alpha of 200 has to come
            // out between 118 and 122; the tolerance of 2 absorbs rounding.
            EXPECT_NEAR(off.a, 0.6 * on.a, 2);
            EXPECT_NEAR(off.r, on.r, 2);
        }
        // The face leaves the top rows (2 or 3) free.
        EXPECT_EQ(popProbe(enabled, 40, 21).a, 0);
    }
}

TEST(ChromeDarkPopUp, ZoomPopUpDrawsNoArrowsOverlayOrSideLines)
{
    // Draws a cell that is in no button, so the look can depend only on the two flags set here.
    const auto render = [](bool zoom, bool highlighted) {
        DLDarkPopUpButtonCell cell;
        cell.setIsZoomPopUp(zoom);
        cell.setHighlighted(highlighted);
        return popRender(60, 24, [&] { cell.drawBezelWithFrame(Rect(0, 0, 60, 24)); });
    };
    // x0 = 46, y0 = floor(7.5) − 1 = 6: the lower arrow spans y 6 to 10.
    const auto plain = render(false, false);
    const auto zoom = render(true, false);
    // Both probes are at the same height, one on the arrow and one in the middle of the face.
    // Shading that runs from top to bottom therefore cancels out and only the arrow can make a
    // difference.
    EXPECT_GT(popProbe(plain, 48, 9).a, popProbe(plain, 30, 9).a + 40);
    EXPECT_EQ(popProbe(zoom, 48, 9), popProbe(zoom, 30, 9));
    // Side lines at x 0.5 and the right edge.
    EXPECT_GT(popProbe(plain, 0, 12).a, popProbe(plain, 30, 12).a + 30);
    // Column 59 is the last one of the 60.
    EXPECT_GT(popProbe(plain, 59, 12).a, popProbe(plain, 30, 12).a + 30);
    EXPECT_EQ(popProbe(zoom, 0, 12), popProbe(zoom, 30, 12));
    EXPECT_EQ(popProbe(zoom, 59, 12), popProbe(zoom, 30, 12));
    // The pressed overlay.
    EXPECT_GT(testsupport::maxChannelDifference(render(false, true), plain), 20);
    // Highlighting may not change a single channel of the zoom look, so the limit here is exactly
    // 0.
    EXPECT_EQ(testsupport::maxChannelDifference(render(true, true), zoom), 0);
}

TEST(ChromeDarkPopUp, SelectionAndChoiceRefitTheButtonAndLayOutTheToolbar)
{
    struct Case {
        bool byChoice;
        int actions;
    };
    // Selecting by code refits the button but runs no action; a choice does both and runs the
    // action once.
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.byChoice);
        DLToolbarView toolbar;
        auto* button = new DLDarkPopUpButton(&toolbar);
        // Sets a width unrelated to either title, so that the first width check proves a fit took
        // place.
        button->resize(10, 24);
        int actions = 0;
        button->addItemsWithTitles({QStringLiteral("JS"), QStringLiteral("macOS Objective-C")});
        button->setAction([&](PopUpButton&) { ++actions; });
        // Adding items to an empty button selects the first one, and the button fits itself to it
        // at once. The width is cut to a whole number, as widget widths are.
        EXPECT_EQ(button->width(), int(button->widthForTitle(QStringLiteral("JS"))));
        // Hidden by hand; the toolbar's next layout shows it again (it fits).
        toolbar.zoomInButton()->setHidden(true);
        if (c.byChoice)
            button->choose(*button->itemAtIndex(1));
        else
            button->selectItemAtIndex(1);
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(button->width(), int(button->widthForTitle(QStringLiteral("macOS Objective-C"))));
        EXPECT_GT(button->width(), int(button->widthForTitle(QStringLiteral("JS"))));
        EXPECT_EQ(button->height(), 24);
        EXPECT_FALSE(toolbar.zoomInButton()->isHidden());
    }
}

TEST(ChromePopUpMenuSelector, FillsOnlyAnInspectorPopUpCell)
{
    struct Case {
        const char* name;
        std::unique_ptr<DLPopUpMenuSelector> selector;
        const char* menuTitle;
        QStringList titles;
        QStringList images;
    };
    Case cases[] = {
        {"cap", std::make_unique<DLPopUpCapMenuSelector>(), "Cap Menu",
         {QStringLiteral("Square"), QStringLiteral("Butt"), QStringLiteral("Round")},
         {QStringLiteral("capSquare"), QStringLiteral("capButt"), QStringLiteral("capRound")}},
        {"join", std::make_unique<DLPopUpJoinMenuSelector>(), "Join Menu",
         {QStringLiteral("Miter"), QStringLiteral("Bevel"), QStringLiteral("Round")},
         {QStringLiteral("joinMiter"), QStringLiteral("joinBevel"), QStringLiteral("joinRound")}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not connected: nothing to do, nothing breaks.
        c.selector->awakeFromNib();
        // A cell of another class keeps its menu.
        PopUpButton dark;
        dark.setCell(std::make_unique<DLDarkPopUpButtonCell>());
        dark.addItemWithTitle(QStringLiteral("Keep"));
        const auto kept = dark.menu();
        // The cell is connected this time but is not an inspector cell, so the selector has to
        // tell the class and leave it alone.
        c.selector->setButtonCell(dark.cell());
        c.selector->awakeFromNib();
        // Compares the menu object itself: an equal menu put in its place would fail too.
        EXPECT_EQ(dark.menu(), kept);
        EXPECT_EQ(dark.itemTitles(), QStringList{QStringLiteral("Keep")});

        DLPopUpButton button;
        // Connecting again replaces the dark cell, so one selector can serve several cells in
        // turn.
        c.selector->setButtonCell(button.cell());
        c.selector->awakeFromNib();
        const auto menu = button.menu();
        EXPECT_EQ(menu->title(), QString::fromLatin1(c.menuTitle));
        EXPECT_FALSE(menu->showsStateColumn());
        EXPECT_EQ(button.itemTitles(), c.titles);
        for (int i = 0; i < menu->numberOfItems(); ++i) {
            const auto item = menu->itemAtIndex(i);
            EXPECT_EQ(item->iconName(), c.images[i]);
            // An icon name alone proves little, so the image must also be registered under it.
            EXPECT_NE(platform::registeredImageNamed(c.images[i]), nullptr);
            EXPECT_FALSE(item->action());
            EXPECT_TRUE(item->keyEquivalent().isEmpty());
            EXPECT_TRUE(item->representedObject().isNull());
        }
        // A cell that is in no button yet hands the menu to the button that takes it.
        auto loose = std::make_unique<DLPopUpButtonCell>();
        c.selector->setButtonCell(loose.get());
        // The menu is built while no button exists, so the cell has to keep it until setCell()
        // passes it on.
        c.selector->awakeFromNib();
        PopUpButton later;
        later.setCell(std::move(loose));
        EXPECT_EQ(later.itemTitles(), c.titles);
    }
}

TEST(ChromePopUpCell, AButtonPaintsThroughItsCellInAYUpSpace)
{
    DLPopUpButton button;
    button.resize(80, 22);
    button.addItemWithTitle(QStringLiteral("Fill"));
    // Paints the widget into an image without showing a window, so this covers the whole path from
    // widget to cell and not the cell alone.
    const QImage shown = button.grab().toImage();
    // The row numbers below assume one pixel for each point; on a display scaled by 2 the image
    // would be 44 rows high.
    ASSERT_EQ(shown.height(), 22);
    // The face leaves 2 rows free at the top (y up: the far edge from the
    // origin); the bottom row is the face's.
    const int x = 30;
    // QImage counts rows from the top. Painted upside down, the free rows would end up at 20 and
    // 21, and the face would fill row 0.
    EXPECT_EQ(shown.pixel(x, 0), shown.pixel(x, 1));
    EXPECT_NE(shown.pixel(x, 0), shown.pixel(x, 21));
    EXPECT_NE(shown.pixel(x, 0), shown.pixel(x, 11));
}

TEST(ChromePopUpButtons, APressPopsTheMenuUpHighlightedAndRefitsDarkOnes)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<PopUpButton>()> make;
        double fontSize;
        QPoint itemAt; // where the selected item is placed, in the button
    };
    // The dark pop-up opens its menu with the selected item at the button's own corner and in a
    // smaller font; the plain one places it at (9, 19) inside the button.
    const Case cases[] = {
        {"plain", [] { return std::make_unique<DLPlainPopUpButton>(); }, 13, QPoint(9, 19)},
        {"dark", [] { return std::make_unique<DLDarkPopUpButton>(); }, 11, QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto button = c.make();
        button->resize(90, 22);
        button->addItemsWithTitles({QStringLiteral("Left"), QStringLiteral("Centred on the middle")});
        int actions = 0;
        button->setAction([&](PopUpButton&) { ++actions; });
        // A new driver for each button, because it watches that one button while the menu is up.
        auto driver = std::make_shared<PopHighlightDriver>(*button);
        driver->scriptChoices({QStringLiteral("Centred on the middle")});
        const auto previous = platform::ui::installMenuPopUpDriver(driver);
        // A press without a release is enough: the menu opens and closes within this call, so the
        // choice is already made when it returns.
        QTest::mousePress(button.get(), Qt::LeftButton, {}, QPoint(20, 10));
        // Put back straight after the press and before the checks, so a failed assertion cannot
        // leave this driver installed for later tests.
        platform::ui::installMenuPopUpDriver(previous);
        EXPECT_TRUE(driver->highlightedWhileUp);
        EXPECT_FALSE(button->cell()->isHighlighted());
        EXPECT_EQ(driver->fontSizeWhileUp, c.fontSize);
        ASSERT_EQ(driver->popUps().size(), 1u);
        EXPECT_EQ(driver->popUps()[0].globalPoint, button->mapToGlobal(c.itemAt));
        EXPECT_EQ(button->indexOfSelectedItem(), 1);
        EXPECT_EQ(actions, 1);
        // Only the dark pop-up has to refit itself to the chosen title; the width of the plain one
        // is not checked.
        if (auto* dark = dynamic_cast<DLDarkPopUpButton*>(button.get()))
            EXPECT_EQ(dark->width(), int(dark->widthForTitle(QStringLiteral("Centred on the middle"))));
    }
}
