// The inspector column's layout as a pure function: boxes, separators, the
// extra room of a box's last view, the overlap under a toggle header,
// inactive views, and the box bookkeeping the views draw their background by.

#include "ui/inspector/DLInspectorLayout.h"

#include <gtest/gtest.h>

namespace {

// Runs DLInspectorLayout on lists of items and compares each placement with figures worked out by
// hand. A row's label up to the colon becomes the name of its test, and the rest tells the rule it
// shows. The lists marked per item, and offset and boxHeight too, are read by the item's index, so
// they need one entry for each item; only alpha may stay empty. Separate tests work out a total
// from the placements and lay out an empty list.
struct LayoutCase {
    const char* name;
    std::vector<DLInspectorLayoutItem> items;
    std::vector<double> y;        // frame origin y, per item
    std::vector<double> height;   // frame height, per item
    std::vector<bool> separator;  // drawSeparator, per item
    std::vector<bool> last;       // isLastInBox, per item
    // The height of the box's shown views below this one. With heights of 10, 20 and 42 the first
    // has 20 + 42 = 62 and the last has 0.
    std::vector<double> offset;
    // The sum of the box's shown views, with the overlap not taken off (22 + 52 = 74), and 0 for a
    // view that is not shown.
    std::vector<double> boxHeight;
    // Here the overlap does count: in ToggleHeader the last view starts at 40 and is 52 high,
    // which makes 92.
    double total;
    std::vector<double> alpha;  // per item; empty: 1 for active items, else 0
};

DLInspectorLayoutItem layoutItem(const char* box, double height, bool active = true, bool header = false,
                                 bool open = true)
{
    return {QString::fromUtf8(box), active, header, height, open};
}

// The last shown view of a box gets 12 more unless it draws a separator: 30 becomes 42 in the
// first box, while a single view in a later box stays at 20. The view after a shown toggle header
// starts 4 higher, at 22 + 22 - 4 = 40. In ClosedBox the folded views keep that 40 with alpha 0,
// but the next box starts where the header ends, at 44. An inactive view keeps its own height and
// moves nothing below it.
const LayoutCase kLayoutCases[] = {
    {"OneView: first box draws no separator, its last view gets 12",
     {layoutItem("A", 30)}, {0}, {42}, {false}, {true}, {0}, {42}, 42, {}},
    {"TwoBoxes: the second box's head draws a separator and gets no extra room",
     {layoutItem("A", 30), layoutItem("B", 20)}, {0, 42}, {42, 20}, {false, true}, {true, true}, {0, 0}, {42, 20}, 62, {}},
    {"BoxOfThree: only the last view is taller; offsets count the views below",
     {layoutItem("A", 10), layoutItem("A", 20), layoutItem("A", 30)},
     {0, 10, 30}, {10, 20, 42}, {false, false, false}, {false, false, true}, {62, 42, 0}, {72, 72, 72}, 72, {}},
    {"ToggleHeader: the next view of its box is pulled up by 4",
     {layoutItem("A", 10), layoutItem("T", 22, true, true), layoutItem("T", 40)},
     {0, 22, 40}, {22, 22, 52}, {false, true, false}, {true, false, true}, {0, 52, 0}, {22, 74, 74}, 92, {}},
    {"InactiveHeader: no overlap after a hidden toggle header, which takes no room",
     {layoutItem("A", 10), layoutItem("T", 22, false, true), layoutItem("T", 40)},
     {0, 22, 22}, {22, 22, 52}, {false, true, false}, {true, false, true}, {0, 52, 0}, {22, 0, 52}, 74, {}},
    {"InactiveLast: the last active view of the box gets the extra room",
     {layoutItem("A", 10), layoutItem("A", 20), layoutItem("A", 30, false)},
     {0, 10, 42}, {10, 32, 30}, {false, false, false}, {false, true, false}, {32, 0, 0}, {42, 42, 0}, 42, {}},
    {"HeaderThenSeparator: a box head after a toggle header is not pulled up",
     {layoutItem("T", 22, true, true), layoutItem("B", 30)},
     {0, 34}, {34, 30}, {false, true}, {true, true}, {0, 0}, {34, 30}, 64, {}},
    {"ClosedBox: a closed toggle header shows alone and the next box follows it",
     {layoutItem("A", 10), layoutItem("T", 22, true, true, false), layoutItem("T", 40), layoutItem("T", 30),
      layoutItem("B", 20)},
     {0, 22, 40, 40, 44}, {22, 22, 40, 30, 20}, {false, true, false, false, true}, {true, true, false, false, true},
     {0, 0, 0, 0, 0}, {22, 22, 0, 0, 20}, 64, {1, 1, 0, 0, 1}},
    {"ClosedFirstBox: the header is its box's last view and gets the extra room",
     {layoutItem("T", 22, true, true, false), layoutItem("T", 40), layoutItem("B", 20)},
     {0, 30, 34}, {34, 40, 20}, {false, false, true}, {true, false, true}, {0, 0, 0}, {34, 0, 20}, 54, {1, 0, 1}},
    {"HiddenClosedHeader: a hidden header closes nothing",
     {layoutItem("T", 22, false, true, false), layoutItem("T", 40)},
     {0, 0}, {22, 52}, {false, false}, {false, true}, {52, 0}, {0, 52}, 52, {}},
};

class InspectorLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(InspectorLayoutTest, PlacesViewsAndBoxes)
{
    const LayoutCase& c = GetParam();
    const DLInspectorLayoutResult result = DLInspectorLayout(c.items);
    // Fatal, because the loop reads the placements by the items' indexes.
    ASSERT_EQ(result.placements.size(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
        SCOPED_TRACE(testing::Message() << c.name << ", view " << i);
        const auto& p = result.placements[i];
        EXPECT_EQ(p.frame.origin.x, 0);
        EXPECT_EQ(p.frame.size.width, kDLInspectorColumnWidth);
        // Exact comparison of doubles works here because the table holds whole numbers, whose sums
        // are exact.
        EXPECT_EQ(p.frame.origin.y, c.y[i]);
        EXPECT_EQ(p.frame.size.height, c.height[i]);
        EXPECT_EQ(p.drawSeparator, c.separator[i]);
        EXPECT_EQ(p.isLastInBox, c.last[i]);
        EXPECT_EQ(p.offset, c.offset[i]);
        EXPECT_EQ(p.boxHeight, c.boxHeight[i]);
        // Views under a closed header are active and still get alpha 0, so the active flag is not
        // enough for the two closed cases and they list their values.
        EXPECT_EQ(p.alpha, c.alpha.empty() ? (c.items[i].isActive ? 1 : 0) : c.alpha[i]);
    }
    EXPECT_EQ(result.height, c.total) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, InspectorLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in such a
                             // name, and no name twice. "TwoBoxes: the second..." gives TwoBoxes;
                             // a label without a colon would be used whole.
                             const std::string name = info.param.name;
                             return name.substr(0, name.find(':'));
                         });

TEST(InspectorLayoutTotals, HeightIsSumOfActiveViewsLessOverlaps)
{
    // Two toggle boxes of three views each, one view hidden.
    const std::vector<DLInspectorLayoutItem> items = {
        layoutItem("F", 22, true, true), layoutItem("F", 30), layoutItem("F", 25, false),
        layoutItem("S", 22, true, true), layoutItem("S", 30), layoutItem("S", 25),
    };
    // The active views are 22, 30 + 12, 22, 30 and 25 + 12 high, together 153. Two overlaps of 4
    // leave 145.
    const DLInspectorLayoutResult result = DLInspectorLayout(items);
    double sum = 0;
    // An inactive view still has a height in its frame, so it must be left out of the sum.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].isActive)
            sum += result.placements[i].frame.size.height;
    // Two views follow an active toggle header without a separator.
    EXPECT_EQ(result.height, sum - 2 * kDLInspectorHeaderOverlap);
    // The first box's views share one box height; the view below extends it.
    EXPECT_EQ(result.placements[0].boxHeight, result.placements[1].boxHeight);
    // With the third view hidden, only the second lies below the header, so the offset is that
    // view's height of 42.
    EXPECT_EQ(result.placements[0].offset, result.placements[1].frame.size.height);
}

TEST(InspectorLayoutTotals, EmptyListHasNoHeight)
{
    // Without items there is no last view to receive extra room, so the height is plainly 0.
    EXPECT_EQ(DLInspectorLayout({}).height, 0);
}

} // namespace
