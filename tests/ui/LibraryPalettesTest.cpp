// The colour grid palette (its colours, the look of the transparent cell,
// the messages of a press, scrub and release) and the strip of library
// items (its cells and what a release sends).

#include "model/library/DLColor.h"
#include "model/library/DLNullItem.h"
#include "ui/library/DLColorPalettes.h"

#include <QImage>

#include <gtest/gtest.h>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;

namespace {

class PaletteListener : public DLColorPaletteDelegate {
public:
    void userAdjustedColorSelectionInPalette(DLColorPalette&) override { ++adjusted; }
    void userFinalizedColorSelectionInPalette(DLColorPalette&) override { ++finalized; }
    int adjusted = 0;
    int finalized = 0;
};

Event paletteEvent(platform::ui::View& view, EventType type, Point p)
{
    return Event::mouse(type, view.convertPointToView(p, nullptr), 0, 1, view.window());
}

TEST(LibraryPalettesTest, TheGridHasHuesOverBrightnessAndAGreyColumnUnderATransparentCell)
{
    DLColorPalette palette(Rect(0, 0, 219, 98));
    EXPECT_EQ(palette.rows(), 8);
    EXPECT_EQ(palette.cols(), 19);
    EXPECT_EQ(palette.rectOfCell(18, 7), Rect(203, 82, 11, 11));
    // The grey column: black at the bottom, white in the seventh row, then transparent.
    EXPECT_EQ(palette.colorForColumn(18, 0).srgbComponents(), (platform::RGBA{0, 0, 0, 1}));
    EXPECT_EQ(palette.colorForColumn(18, 6).srgbComponents(), (platform::RGBA{1, 1, 1, 1}));
    EXPECT_EQ(palette.colorForColumn(18, 7).alphaComponent(), 0);
    // Hue columns: dark full colour at the bottom, pale tints at the top.
    double h = 0, s = 0, b = 0, a = 0;
    palette.colorForColumn(6, 0).getHue(&h, &s, &b, &a);
    EXPECT_NEAR(h, 6.0 / 18, 1e-9);
    EXPECT_NEAR(s, 1, 1e-9);
    EXPECT_NEAR(b, 0.2, 1e-9);
    palette.colorForColumn(6, 7).getHue(&h, &s, &b, &a);
    EXPECT_NEAR(s, 0.2, 1e-9);
    EXPECT_NEAR(b, 1, 1e-9);

    // The transparent cell is drawn split by its diagonal: white above, black below.
    const QImage picture = palette.renderedImage(1);
    const int top = 98 - (82 + 11);  // the cell's top row in the picture
    EXPECT_EQ(picture.pixelColor(203 + 2, top + 2).lightness(), 255);
    EXPECT_EQ(picture.pixelColor(203 + 8, top + 8).lightness(), 0);
}

TEST(LibraryPalettesTest, ScrubbingSendsOneAdjustmentPerEventInsideTheGridAndOneFinalChoice)
{
    struct Case {
        const char* title;
        Point releaseAt;
        int adjusted;
    };
    const Case cases[] = {
        {"released inside", Point{30, 30}, 4},
        {"released outside", Point{250, 30}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        DLColorPalette palette(Rect(0, 0, 260, 98));
        PaletteListener listener;
        palette.setDelegate(&listener);
        Event down = paletteEvent(palette, EventType::LeftMouseDown, Point{7, 7});
        palette.mouseDown(down);
        EXPECT_TRUE(palette.isColorScrubbingActive());
        for (Point p : {Point{18, 7}, Point{240, 7}, Point{29, 18}}) {
            Event drag = paletteEvent(palette, EventType::LeftMouseDragged, p);
            palette.mouseDragged(drag);
        }
        Event up = paletteEvent(palette, EventType::LeftMouseUp, c.releaseAt);
        palette.mouseUp(up);
        EXPECT_EQ(listener.adjusted, c.adjusted);
        EXPECT_EQ(listener.finalized, 1);
        EXPECT_FALSE(palette.isColorScrubbingActive());
        ASSERT_TRUE(palette.selectedColor());
        const Point last = c.releaseAt.x < 215 ? c.releaseAt : Point{29, 18};
        const auto cell = palette.cellAtPoint(last);
        ASSERT_TRUE(cell);
        EXPECT_EQ(*palette.selectedColor(), palette.colorForColumn(cell->first, cell->second));
    }
    // A press that never touched the grid leaves no colour chosen.
    DLColorPalette palette(Rect(0, 0, 260, 98));
    PaletteListener listener;
    palette.setDelegate(&listener);
    Event down = paletteEvent(palette, EventType::LeftMouseDown, Point{240, 2});
    palette.mouseDown(down);
    Event up = paletteEvent(palette, EventType::LeftMouseUp, Point{240, 2});
    palette.mouseUp(up);
    EXPECT_EQ(listener.adjusted, 0);
    EXPECT_EQ(listener.finalized, 1);
    EXPECT_FALSE(palette.selectedColor());
}

TEST(LibraryPalettesTest, TheItemStripSendsOnlyAReleaseOverAnItem)
{
    DLSimpleLibraryItemPalette strip(Rect(0, 0, 243, 20));
    strip.setColumns(12);
    std::vector<std::shared_ptr<DLLibraryItem>> items;
    for (int i = 0; i < 9; ++i)
        items.push_back(i == 4 ? nullptr : DLColor::colorWithName(QStringLiteral("c%1").arg(i),
                                                                   platform::Color::redColor()));
    strip.setItems(items);
    // Nine items of twelve columns fit one row 183 points wide.
    EXPECT_EQ(strip.rectForItemIndex(0), Rect(3, 0, 20, 20));
    EXPECT_EQ(strip.rectForItemIndex(8).maxX(), 183);
    EXPECT_EQ(strip.rectForItemIndex(8).minY(), 0);

    std::vector<std::shared_ptr<DLLibraryItem>> sent;
    strip.setAction([&](DLSimpleLibraryItemPalette& sender) { sent.push_back(sender.representedObject()); });
    struct Release {
        Point at;
        std::shared_ptr<DLLibraryItem> item;
    };
    const Release releases[] = {
        {Point{3 + 20 * 2 + 10, 10}, items[2]},
        {Point{1, 10}, nullptr},               // before the first cell
        {Point{3 + 20 * 4 + 10, 10}, nullptr}, // an empty cell
        {Point{230, 10}, nullptr},             // past the last item
    };
    for (const Release& r : releases) {
        sent.clear();
        Event up = paletteEvent(strip, EventType::LeftMouseUp, r.at);
        strip.mouseUp(up);
        if (r.item) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent.front(), r.item);
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(strip.representedObject()->isNull());
        }
    }
}

} // namespace
