// The snap targets a canvas offers for a drag: pixel grids, inset sides,
// guides, proportional lines and other graphics' magnets.

#include "CanvasEditingTestSupport.h"

#include "model/graphics/DLFrame.h"
#include "model/editing/DLMagnet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <typeinfo>

using platform::Point;
using platform::Rect;

namespace {

// Walks the canvas's current magnets and returns the first sharpening grid whose user info reads
// as the given text, so a later grid with the same text goes unseen. The result is null when none
// matches. It depends on the last updateStaticMagnets call, which has to come first.
std::shared_ptr<DLStaticMagnetSharpeningGrid> snapGrid(const DLCanvas& canvas, const QString& userInfo)
{
    for (const auto& magnet : canvas.staticMagnets())
        if (auto grid = std::dynamic_pointer_cast<DLStaticMagnetSharpeningGrid>(magnet))
            if (grid->userInfo().toString() == userInfo)
                return grid;
    return nullptr;
}

// The canvas side lines (type 1 and 2, no graphic) in the list's order.
std::vector<DLLine> snapSides(const std::vector<DLStaticMagnetPtr>& magnets)
{
    std::vector<DLLine> lines;
    // A side line that belongs to a graphic is skipped even when its type is 1 or 2. What remains
    // can be compared directly with the canvas rectangle, however many graphics a test has added.
    for (const auto& magnet : magnets)
        if (auto side = std::dynamic_pointer_cast<DLStaticMagnetLineSide>(magnet); side && !side->graphic())
            if (side->lineType() == 1 || side->lineType() == 2)
                lines.push_back(side->line());
    return lines;
}

// Counts by dynamic cast, so a magnet of a class derived from T counts as a T too.
template <class T>
size_t snapCount(const std::vector<DLStaticMagnetPtr>& magnets)
{
    return size_t(std::count_if(magnets.begin(), magnets.end(),
                                [](const DLStaticMagnetPtr& m) { return std::dynamic_pointer_cast<T>(m) != nullptr; }));
}

// Compares owners by raw address. With a null graphic it would count the magnets that belong to no
// graphic.
size_t snapCountOfGraphic(const std::vector<DLStaticMagnetPtr>& magnets, const DLGraphic* graphic)
{
    return size_t(std::count_if(magnets.begin(), magnets.end(),
                                [&](const DLStaticMagnetPtr& m) { return m->graphic().get() == graphic; }));
}

// The x positions of the vertical layout lines, or the y of the horizontal ones.
std::vector<double> snapLayoutPositions(const std::vector<DLStaticMagnetPtr>& magnets, bool vertical)
{
    std::vector<double> positions;
    for (const auto& magnet : magnets) {
        auto line = std::dynamic_pointer_cast<DLStaticMagnetLineSide>(magnet);
        // Type 3 marks the layout lines here; sides of type 1 and 2 and magnets that are not side
        // lines are passed over.
        if (!line || line->lineType() != 3)
            continue;
        const DLLine l = line->line();
        // The direction is told by exact equality of the two ends, so a slanted line lands in
        // neither list. Positions keep the order of the magnets, which the layout test relies on
        // when it compares whole vectors.
        if (vertical && l.start.x == l.end.x)
            positions.push_back(l.start.x);
        if (!vertical && l.start.y == l.end.y)
            positions.push_back(l.start.y);
    }
    return positions;
}

} // namespace

using CanvasSnapTargets = CanvasEditingTest;

TEST_F(CanvasSnapTargets, NoMovingGraphicSnapsThePointerToTheCanvasEdges)
{
    canvas->updateStaticMagnetsWithGraphic(nullptr);
    // With nothing moving, both grids have cells of 1 × 1 from (0, 0), which means whole-number
    // positions.
    for (const char* info : {"point", "rect"}) {
        auto grid = snapGrid(*canvas, QString::fromLatin1(info));
        ASSERT_TRUE(grid) << info;
        EXPECT_EQ(grid->offset(), Point(0, 0)) << info;
        EXPECT_EQ(grid->size(), platform::Size(1, 1)) << info;
    }
    // The sides run once round the 240 × 120 canvas, each starting where the one before it ended.
    // The comparison is exact, so a change of order or of direction fails too.
    const std::vector<DLLine> expected{{{0, 0}, {240, 0}}, {{240, 0}, {240, 120}}, {{240, 120}, {0, 120}},
                                       {{0, 120}, {0, 0}}};
    EXPECT_EQ(snapSides(canvas->staticMagnets()), expected);
    EXPECT_EQ(snapCount<DLStaticMagnetLineProportional>(canvas->staticMagnets()), 0u);
    // Sorted by descending priority.
    const auto& magnets = canvas->staticMagnets();
    // Starts at 1 because each magnet is compared with the one before it. Equal priorities pass.
    // The four sides found above show that the list is not empty, so the loop does compare
    // something.
    for (size_t i = 1; i < magnets.size(); ++i)
        EXPECT_GE(magnets[i - 1]->priority(), magnets[i]->priority());
}

// A moving graphic with a whole-number size leaves the rect grid at the canvas origin. A
// fractional width or height, a group, or several graphics shift the grid to the origin of what
// moves.
TEST_F(CanvasSnapTargets, TheRectGridFollowsAFractionalSizeOrAGroup)
{
    struct Case {
        Rect frame;
        Point offset;
    };
    // One fractional side is enough: 10.5 × 20 and 10 × 20.25 both shift the grid to (3, 4), while
    // 10 × 20 at the same place leaves it at (0, 0).
    for (const Case& c : {Case{Rect(3, 4, 10.5, 20), {3, 4}}, Case{Rect(3, 4, 10, 20), {0, 0}},
                          Case{Rect(3, 4, 10, 20.25), {3, 4}}}) {
        // The rectangles of earlier passes stay on the canvas; the grid must follow the one handed
        // to the update, not its neighbours.
        auto graphic = rectangle(c.frame);
        canvas->updateStaticMagnetsWithGraphic(graphic);
        auto grid = snapGrid(*canvas, QStringLiteral("rect"));
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->offset(), c.offset) << c.frame.size.width << " × " << c.frame.size.height;
        // One moving graphic keeps proportions through two lines at its origin.
        EXPECT_EQ(snapCount<DLStaticMagnetLineProportional>(canvas->staticMagnets()), 2u);
    }
    // The child measures a whole 10 × 10, so the shifted grid comes from the moving graphic being
    // a group and not from a fraction in its size.
    auto group = newGroup();
    rectangle(Rect(7, 9, 10, 10), group);
    canvas->updateStaticMagnetsWithGraphic(group);
    EXPECT_EQ(snapGrid(*canvas, QStringLiteral("rect"))->offset(), group->rectInCanvasSpace().origin);

    // Several: the origin of their union.
    DLCanvas::GraphicSet several;
    // The union starts at the smaller x of 30 and 20 and the smaller y of 40 and 50, that is (20,
    // 40), which is the origin of neither rectangle. An answer taken from one of the two would
    // therefore fail.
    several.insert(rectangle(Rect(30, 40, 10, 10)));
    several.insert(rectangle(Rect(20, 50, 10, 10)));
    canvas->updateStaticMagnetsWithGraphics(several);
    EXPECT_EQ(snapGrid(*canvas, QStringLiteral("rect"))->offset(), Point(20, 40));
    // Proportional lines go with a single moving graphic; two moving together get none.
    EXPECT_EQ(snapCount<DLStaticMagnetLineProportional>(canvas->staticMagnets()), 0u);
}

// Half the stroke lies outside the shape's path, so the canvas sides move inwards by that half:
// with a width of 4 they sit at 2, at 240 − 2 = 238 and at 120 − 2 = 118. A shape snapped to them
// keeps its whole stroke on the canvas.
TEST_F(CanvasSnapTargets, SidesAreInsetByTheStroke)
{
    auto shape = rectangle(Rect(10, 10, 20, 20));
    shape->setStrokeColor(color(QStringLiteral("ink"), platform::Color::blackColor()));
    shape->setStrokeWidth(4);
    step();
    canvas->updateStaticMagnetsWithGraphic(shape);
    const std::vector<DLLine> expected{{{2, 2}, {238, 2}}, {{238, 2}, {238, 118}}, {{238, 118}, {2, 118}},
                                       {{2, 118}, {2, 2}}};
    const std::vector<DLLine> sides = snapSides(canvas->staticMagnets());
    // Must stop the test on a wrong count, because the loop below indexes four entries without a
    // further check.
    ASSERT_EQ(sides.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(sides[i].start.x, expected[i].start.x, 1e-9) << i;
        EXPECT_NEAR(sides[i].start.y, expected[i].start.y, 1e-9) << i;
        EXPECT_NEAR(sides[i].end.x, expected[i].end.x, 1e-9) << i;
        EXPECT_NEAR(sides[i].end.y, expected[i].end.y, 1e-9) << i;
    }
}

// Checks both sides of the limit: with 50 graphics the nested ones still offer magnets, with 51
// they do not.
TEST_F(CanvasSnapTargets, AboveFiftyGraphicsOnlyTheActiveGroupsChildrenOfferMagnets)
{
    auto group = newGroup();
    std::vector<std::shared_ptr<DLRectangle>> nested;
    // The group counts as well, so 49 children bring the total to 50. The next line asserts this,
    // because the test means nothing if the starting count is off.
    for (int i = 0; i < 49; ++i)
        nested.push_back(rectangle(Rect(2 * i, 0, 1, 1), group));
    ASSERT_EQ(canvas->allShapesAndGroupsAndFramesOuterFirst().size(), 50u);
    canvas->updateStaticMagnetsWithGraphic(nullptr);
    EXPECT_GT(snapCountOfGraphic(canvas->staticMagnets(), nested.back().get()), 0u);

    // The fifty-first graphic crosses the limit. The oldest child loses its magnets along with the
    // newest, so the rule depends on the total and not on the order of adding.
    nested.push_back(rectangle(Rect(100, 0, 1, 1), group));
    canvas->updateStaticMagnetsWithGraphic(nullptr);
    EXPECT_EQ(snapCountOfGraphic(canvas->staticMagnets(), nested.back().get()), 0u);
    EXPECT_EQ(snapCountOfGraphic(canvas->staticMagnets(), nested.front().get()), 0u);
    // The group is a direct child of the root and still offers its complete set, so the limit
    // drops the nested graphics without thinning out the others.
    EXPECT_EQ(snapCountOfGraphic(canvas->staticMagnets(), group.get()), group->staticMagnets().size());
}

// A governed graphic travels with its frame, so as a snap target it would move along with the
// drag. The rule works one way: when another graphic moves, the governed one is a target again.
TEST_F(CanvasSnapTargets, AMovingFrameGetsNoMagnetsFromWhatItGoverns)
{
    auto group = newGroup();
    auto frame = newFrame(Rect(0, 0, 100, 100), group);
    auto governed = rectangle(Rect(10, 10, 20, 20), group);
    auto loose = rectangle(Rect(150, 10, 20, 20), group);
    // Precondition for the rest: the square at 10 to 30 lies inside the 100 × 100 frame and
    // depends on it, whereas the loose one starts at x 150, outside.
    ASSERT_TRUE(governed->dependsOnFrame(*frame));
    canvas->updateStaticMagnetsWithGraphic(frame);
    EXPECT_EQ(snapCountOfGraphic(canvas->staticMagnets(), governed.get()), 0u);
    EXPECT_GT(snapCountOfGraphic(canvas->staticMagnets(), loose.get()), 0u);
    canvas->updateStaticMagnetsWithGraphic(loose);
    EXPECT_GT(snapCountOfGraphic(canvas->staticMagnets(), governed.get()), 0u);
}

TEST_F(CanvasSnapTargets, LayoutColumnsAndRows)
{
    canvas->setBounds(Rect(0, 0, 300, 200));
    canvas->setEnabledMagnets(4); // columns
    struct Case {
        double originX;
        std::vector<double> lines;
    };
    // The lines fit columns 100 wide with gutters of 20, so the pattern repeats after 120. From
    // origin 50 the columns start at 50, 170 and 290 and end at 150 and 270; the 30 is the end of
    // the column before. From origin −130 the first line listed is −130 + 120 = −10, although it
    // lies left of 0.
    for (const Case& c : {Case{0, {0, 100, 120, 220, 240}}, Case{50, {30, 50, 150, 170, 270, 290}},
                          Case{-130, {-10, 90, 110, 210, 230}}}) {
        canvas->setOrigin({c.originX, 0});
        const auto magnets = canvas->layoutMagnetMagnets();
        EXPECT_EQ(snapLayoutPositions(magnets, true), c.lines) << c.originX;
        // The base priority is read from a plain type 3 line made by the same class, so the test
        // fixes the difference of 10 and not the absolute value.
        for (const auto& m : magnets)
            EXPECT_EQ(m->priority(), DLStaticMagnetLineSide::staticMagnetLineWithLine({}, true, 3, nullptr, {})->priority() + 10);
    }

    canvas->setEnabledMagnets(2); // rows
    // Rows follow the same 100 and 20: one runs from 50 to 150, the next starts at 170, and the
    // one before ends at 30. The following line, at 270, is beyond the height of 200.
    canvas->setOrigin({0, 50});
    EXPECT_EQ(snapLayoutPositions(canvas->layoutMagnetMagnets(), false), (std::vector<double>{30, 50, 150, 170}));
    // Flipped: measured down from the top edge.
    flip();
    // Each position is 200 minus its unflipped counterpart: 30 gives 170, 50 gives 150, 150 gives
    // 50 and 170 gives 30. The order of the list is part of the check, so it now runs from high to
    // low.
    canvas->setOrigin({0, 150});
    EXPECT_EQ(snapLayoutPositions(canvas->layoutMagnetMagnets(), false),
              (std::vector<double>{170, 150, 50, 30}));
}

// Comparisons with NaN are false, so a loop that waits for its position to pass the far edge would
// not end. Columns and rows are both enabled and both given NaN, which puts the two walks to the
// test.
TEST_F(CanvasSnapTargets, ALayoutSizeThatIsNotANumberEndsTheWalk)
{
    canvas->setEnabledMagnets(2 | 4);
    canvas->setLayoutMagnetColumnWidth(std::nan(""));
    canvas->setLayoutMagnetRowHeight(std::nan(""));
    EXPECT_TRUE(canvas->layoutMagnetMagnets().empty());
    // The overlay's gutters end too.
    platform::Bitmap bitmap = rendertest::drawn(300, 200, 1, [&](platform::Context&) {
        canvas->drawLayoutMagnetWithTransformer(view);
    });
    // The overlay is drawn by a separate method, so it needs its own check: it has to return, and
    // it must leave the bitmap untouched.
    EXPECT_TRUE(rendertest::isClear(bitmap));
}

TEST_F(CanvasSnapTargets, IconGuidesUseTheSquareAtTheLowerLeftCorner)
{
    // The canvas is twice as wide as high, so guides laid out in the 100 × 100 square differ from
    // guides laid out over the full width.
    canvas->setBounds(Rect(0, 0, 200, 100));
    canvas->setEnabledMagnets(1 | 8);
    const auto icon = canvas->iconMagnetMagnets();
    // The order matters as well as the count: the first circle is read from index 14 below, right
    // after the fourteen leading magnets.
    ASSERT_EQ(icon.size(), 14u + 3u + 2u);
    for (const auto& m : icon) {
        if (auto line = std::dynamic_pointer_cast<DLStaticMagnetLine>(m)) {
            for (Point p : {line->line().start, line->line().end}) {
                // This is the bound that tells the square from the canvas, since x could reach
                // 200. The bound on y equals the canvas height.
                EXPECT_LE(p.x, 100);
                EXPECT_LE(p.y, 100);
            }
        }
        EXPECT_EQ(m->priority() >= 10, true);
    }
    auto circle = std::dynamic_pointer_cast<DLStaticMagnetCircle>(icon[14]);
    ASSERT_TRUE(circle);
    // Centre of the square; the centre of the whole canvas would be (100, 50).
    EXPECT_EQ(circle->center(), Point(50, 50));
    // Three sixteenths of the side: 3 × 100 / 16 = 18.75.
    EXPECT_NEAR(circle->radius(), 3 * 100.0 / 16, 1e-12);

    const auto watch = canvas->watchIconMagnetMagnets();
    ASSERT_EQ(watch.size(), 6u + 6u + 6u);
    auto top = std::dynamic_pointer_cast<DLStaticMagnetLine>(watch[0]);
    ASSERT_TRUE(top);
    // The first watch guide starts at (50, 100), the middle of the square's top edge, and is a
    // finite segment.
    EXPECT_NEAR(top->line().start.x, 50, 1e-9);
    EXPECT_NEAR(top->line().start.y, 100, 1e-9);
    EXPECT_FALSE(top->isInfinite());
    auto last = std::dynamic_pointer_cast<DLStaticMagnetCircle>(watch.back());
    ASSERT_TRUE(last);
    // √3 × 100 / 4 is about 43.30.
    EXPECT_NEAR(last->radius(), std::sqrt(3.0) * 100 / 4, 1e-12);
}

TEST_F(CanvasSnapTargets, GeneralMagnetsAndTheOuterFirstList)
{
    document->setShowCustomGuides(true);
    // Showing guides adds nothing while the document has none.
    EXPECT_TRUE(canvas->generalCanvasMagnets().empty());
    auto guide = canvas->addCustomLineMagnetWithLine(DLLine{{0, 30}, {1, 30}});
    // Marks the guide as used, and the next line fills the static magnets, so that the checks
    // after generalCanvasMagnets() can see both states cleared.
    guide->setIsUsed(true);
    canvas->updateStaticMagnetsWithGraphic(nullptr);
    ASSERT_FALSE(canvas->staticMagnets().empty());
    // This call does more than answer: afterwards the canvas's static magnets are gone. Code that
    // needs them must run an update again.
    const auto general = canvas->generalCanvasMagnets();
    EXPECT_TRUE(canvas->staticMagnets().empty());
    EXPECT_FALSE(guide->isUsed());
    ASSERT_EQ(general.size(), 1u);
    // The list holds the guide object itself, not a copy.
    EXPECT_EQ(general.front(), guide);
    // Hiding the guides empties the answer although the guide still exists.
    document->setShowCustomGuides(false);
    EXPECT_TRUE(canvas->generalCanvasMagnets().empty());

    // Breadth first: the root's children, then the group's.
    auto a = rectangle(Rect(0, 0, 5, 5));
    auto group = newGroup();
    auto inner = rectangle(Rect(1, 1, 5, 5), group);
    auto b = rectangle(Rect(2, 2, 5, 5));
    const auto outerFirst = canvas->allShapesAndGroupsAndFramesOuterFirst();
    // Four entries: a, group, b and inner. The root group is not among them.
    ASSERT_EQ(outerFirst.size(), 4u);
    EXPECT_EQ(outerFirst.back(), inner);
    // The order among the root's children is left open; a and b just have to be in the first three
    // places, ahead of inner. The end of that range doubles as the "not found" result.
    EXPECT_NE(std::find(outerFirst.begin(), outerFirst.begin() + 3, a), outerFirst.begin() + 3);
    EXPECT_NE(std::find(outerFirst.begin(), outerFirst.begin() + 3, b), outerFirst.begin() + 3);
}

TEST_F(CanvasSnapTargets, LeavingOutASelectionsOwnMagnetsKeepsEverythingElseInOrder)
{
    // A selection dragged as one box never snaps to itself: its own magnets
    // need not be made. What is left must be what filtering the full list
    // leaves, magnet for magnet, in the same order.
    document->setShowCustomGuides(true);
    canvas->addCustomLineMagnetWithLine(DLLine{{0, 30}, {1, 30}});
    auto a = rectangle(Rect(0, 0, 10, 10));
    auto b = rectangle(Rect(40, 20, 10, 30));
    auto group = newGroup();
    auto inner = rectangle(Rect(60, 60, 8, 8), group);
    auto c = rectangle(Rect(100, 10, 12.5, 12.5));
    // Reduces each magnet to its class, owner, priority and, for lines, its end points, so lists
    // from two updates can be compared without needing the same objects. For a magnet that is not
    // a line the last text stays empty.
    auto describe = [](const std::vector<DLStaticMagnetPtr>& magnets) {
        std::vector<std::tuple<std::string, const DLGraphic*, double, QString>> out;
        for (const auto& m : magnets) {
            QString line;
            if (auto side = std::dynamic_pointer_cast<DLStaticMagnetLine>(m))
                line = QStringLiteral("%1 %2 %3 %4")
                           .arg(side->line().start.x).arg(side->line().start.y)
                           .arg(side->line().end.x).arg(side->line().end.y);
            out.emplace_back(typeid(*m).name(), m->graphic().get(), m->priority(), line);
        }
        return out;
    };
    // The selections cover two loose graphics, a group with a loose graphic, everything at the top
    // level, and a loose graphic with one nested in a group.
    for (const std::vector<std::shared_ptr<DLGraphic>>& chosen :
         std::vector<std::vector<std::shared_ptr<DLGraphic>>>{{a, b}, {group, c}, {a, b, group, c}, {b, inner}}) {
        DLCanvas::GraphicSet selection;
        for (const auto& g : chosen)
            selection.insert(g);
        // The full list has to be made and filtered first, because the second update replaces the
        // canvas's magnets.
        canvas->updateStaticMagnetsWithGraphics(selection);
        std::vector<DLStaticMagnetPtr> filtered;
        // Magnets without a graphic, such as canvas sides and guides, stay in whatever is
        // selected.
        for (const auto& m : canvas->staticMagnets())
            if (!m->graphic() || !selection.contains(m->graphic()))
                filtered.push_back(m);
        const auto expected = describe(filtered);
        canvas->updateStaticMagnetsWithGraphics(selection, true);
        EXPECT_EQ(describe(canvas->staticMagnets()), expected) << chosen.size() << " selected";
        // The others still offer theirs, the selection none.
        const std::vector<std::shared_ptr<DLGraphic>> all{a, b, group, inner, c};
        // Membership is tested graphic by graphic: with group and c selected, inner is not in the
        // set itself and must still offer magnets, although its group is.
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(snapCountOfGraphic(canvas->staticMagnets(), all[i].get()) > 0, !selection.contains(all[i]))
                << chosen.size() << " selected, graphic " << i << " of a, b, group, inner, c";
    }
}
