// The snapping algorithm: collection, crossings, the walk by priority, the
// pixel grid applied last, and the switches (settings and modifier keys).

#include "render/FakeTransformer.h"

#include "model/graphics/DLFrame.h"
#include "platform/Services.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using platform::Point;
using platform::Value;

namespace {

// The score that stands for no winner. Even a magnet of priority 0, whose score is minus its
// distance, beats it, so a finite score means that some magnet won the walk.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Each test gets a fresh fixture, so it starts with the keys of a new ModifierState and sets
// others through hold(). The settings go in as arguments of snap(), while the keys reach the
// controller through the installed services; most tests here check how the two combine. Magnets
// are made without a graphic or a tag unless a case needs one, as both change which rules apply.
class Snapping : public ::testing::Test {
protected:
    void hold(quint64 flags) { modifiers->setModifierFlags(flags); }

    // What one call answers: the aligned magnet, the score of the winner and the winner itself.
    // `chosen` is null when nothing won, and may be a crossing that was not among the offered
    // magnets.
    struct Snap {
        DLDynamicMagnetPtr result;
        double score = 0;
        DLStaticMagnetPtr chosen;
    };
    // The two switches are the settings before any key is applied. Both are on by default, so a
    // test that passes neither depends on the held keys alone.
    Snap snap(const DLDynamicMagnetPtr& magnet, const std::vector<DLStaticMagnetPtr>& magnets, bool pixelGrid = true,
              bool guides = true)
    {
        Snap s;
        s.result = DLMagnetController::alignedDynamicMagnet(magnet, magnets, pixelGrid, guides, &transformer, &s.score,
                                                            &s.chosen);
        return s;
    }

    static DLDynamicMagnetPtr point(Point p)
    {
        return DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(p, nullptr, Value());
    }
    // Infinite by default: the two points only give the direction, so a line from (0, 0) to (10,
    // 0) still attracts a pointer at x = 300.
    static std::shared_ptr<DLStaticMagnetLine> line(Point a, Point b, bool infinite = true)
    {
        return DLStaticMagnetLine::staticMagnetLineWithLine(DLLine{a, b}, infinite, nullptr, Value());
    }
    // With this width and origin the grid rounds to whole points, as the tests expect: (3.3, 4.6)
    // becomes (3, 5). The tag limits or changes when the grid applies.
    static DLStaticMagnetPtr pixelGrid(const Value& tag = Value())
    {
        return DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(2, {0, 0}, nullptr, tag);
    }

    // Declared before `services`, which is built from it; members are made in this order and
    // destroyed in reverse. The fixture keeps its own pointer so that hold() can change the keys
    // after the services are installed.
    std::shared_ptr<platform::ModifierState> modifiers = std::make_shared<platform::ModifierState>();
    platform::ServicesScope services{platform::Services{modifiers, nullptr, nullptr, nullptr, nullptr, nullptr}};
    FakeTransformer transformer;
};

} // namespace

TEST_F(Snapping, NothingAttractingAnswersTheInputItself)
{
    // The pointer lies 50 from the line, out of its reach. The input must come back as the same
    // object, not as an equal copy, which is why the pointers are compared.
    auto dragged = point({50, 50});
    auto far = line({0, 0}, {100, 0});
    const Snap s = snap(dragged, {far});
    EXPECT_EQ(s.result, dragged);
    EXPECT_EQ(s.score, -kInfinity);
    EXPECT_FALSE(s.chosen);
    EXPECT_FALSE(far->isUsed());
    EXPECT_EQ(DLMagnetController::shared().alignedDynamicMagnet(dragged, {}, true, true, &transformer), dragged);
}

TEST_F(Snapping, ALonePixelGridWinsTheWalkAndRounds)
{
    auto grid = pixelGrid();
    const Snap s = snap(point({3.3, 4.6}), {grid});
    EXPECT_EQ(s.result->origin(), (Point{3, 5}));
    EXPECT_EQ(s.chosen, grid);
    // The distance from (3.3, 4.6) to (3, 5) is √(0.3² + 0.4²) = 0.5. The grid has priority 0, so
    // the score is 0 − 0.5: negative, yet enough to win over −∞.
    EXPECT_NEAR(s.score, -0.5, 1e-9);
    // The entry point marks the chosen grid used.
    DLMagnetController::shared().alignedDynamicMagnet(point({3.3, 4.6}), {grid}, true, true, &transformer);
    EXPECT_TRUE(grid->isUsed());
}

// For an ordinary drag Control inverts the pixel setting. A dragged frame follows the setting
// alone, and a grid tagged to ignore the key still rounds with the setting on while Control is
// held. The table separates rounding from winning the walk, since a grid can round without having
// won.
TEST_F(Snapping, PixelGridFollowsControlExceptForFramesAndTaggedGrids)
{
    auto frame = DLGraphic::graphicWithCanvas<DLFrame>(nullptr);
    const struct Case {
        const char* name;
        bool pixelSetting;
        quint64 keys;
        bool frameDrag;
        const char16_t* tag;
        bool rounded;
        bool gridReportedChosen;
    } cases[] = {
        {"setting on", true, 0, false, nullptr, true, true},
        {"setting on, Control", true, platform::ModifierFlag::Control, false, nullptr, false, false},
        {"setting off, Control", false, platform::ModifierFlag::Control, false, nullptr, true, true},
        {"setting off", false, 0, false, nullptr, false, false},
        {"frame, setting on, Control", true, platform::ModifierFlag::Control, true, nullptr, true, true},
        {"frame, setting off", false, 0, true, nullptr, false, false},
        {"tagged, setting on, Control", true, platform::ModifierFlag::Control, false, u"ignoreKeyboardSwitch", true,
         true},
        {"tagged, setting off", false, 0, false, u"ignoreKeyboardSwitch", false, false},
        // The walk itself reads the keys: Control switches the grid on there,
        // and it wins as the only magnet.
        {"tagged, setting off, Control", false, platform::ModifierFlag::Control, false, u"ignoreKeyboardSwitch",
         true, true},
    };
    for (const Case& c : cases) {
        hold(c.keys);
        auto grid = pixelGrid(c.tag ? Value(QString::fromUtf16(c.tag)) : Value());
        // Only the graphic passed here makes it a frame drag; position and grid are the same in
        // every case.
        auto dragged = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition({3.3, 4.6}, c.frameDrag ? frame : nullptr,
                                                                            Value());
        const Snap s = snap(dragged, {grid}, c.pixelSetting);
        EXPECT_EQ(s.result->origin(), (c.rounded ? Point{3, 5} : Point{3.3, 4.6})) << c.name;
        // The grid is reported as chosen even where it rounds by the frame rule alone, so `chosen`
        // does not prove a win of the walk; the score has to be read for that.
        EXPECT_EQ(s.chosen == grid, c.gridReportedChosen) << c.name;
        // Rounding by the frame rule is not a win of the walk: the score stays −∞.
        if (c.frameDrag && c.keys)
            EXPECT_EQ(s.score, -kInfinity) << c.name;
    }
}

TEST_F(Snapping, ShiftLetsTheCrossOutscoreANearerLine)
{
    // The pointer is 3 view points from a horizontal line and 50 from where
    // the cross would turn it (a chord of a 200-point circle); the crossings of
    // line and cross lie far from the pointer.
    const double a = 2 * std::asin(50.0 / 400.0);
    // The pointer lies 3 above the guide y = 0, whose priority is 1: the guide scores 10000 − 3 =
    // 9997.
    const Point p{300, 3};
    // Puts the pointer 200 from the centre at the angle a from the horizontal. A chord of length
    // 50 spans 2·asin(50 / (2·200)), so turning the pointer onto the horizontal arm moves it by
    // exactly 50. The cross has priority 10 and scores 100000 − 50 = 99950, although the guide is
    // much nearer.
    const Point centre{p.x - 200 * std::cos(a), p.y - 200 * std::sin(a)};
    const struct Case {
        quint64 keys;
        bool crossWins;
        double score;
    } cases[] = {
        {platform::ModifierFlag::Shift, true, 99950},
        {0, false, 9997},
    };
    for (const Case& c : cases) {
        // Without Shift the cross is suppressed, and the guide wins with the same pointer and the
        // same magnets.
        hold(c.keys);
        auto guide = line({0, 0}, {10, 0});
        auto cross = DLStaticMagnetCross::staticMagnetCrossWithCenter(centre, nullptr, Value());
        const Snap s = snap(point(p), {guide, cross});
        EXPECT_EQ(s.chosen, c.crossWins ? DLStaticMagnetPtr(cross) : DLStaticMagnetPtr(guide));
        EXPECT_NEAR(s.score, c.score, 1e-6);
        if (!c.crossWins)
            EXPECT_EQ(s.result->origin(), (Point{300, 0}));
    }
}

// The crossing at (0, 0) is 5 from the pointer, farther than either line (4 and 3), but priority
// counts before distance. It is made during the snap from the two offered lines and is therefore a
// magnet the caller never passed in.
TEST_F(Snapping, CrossingOfTwoGuidesBeatsBoth)
{
    auto horizontal = line({0, 0}, {10, 0});
    auto vertical = line({0, 0}, {0, 10});
    const Snap s = snap(point({3, 4}), {horizontal, vertical});
    ASSERT_TRUE(s.chosen);
    EXPECT_EQ(s.chosen->priority(), 4);
    EXPECT_EQ(s.chosen->parents().size(), 2u);
    // Priority 4 times the weight of 10000, less the distance √(3² + 4²) = 5. The nearer of the
    // two lines would reach only 10000 − 3.
    EXPECT_NEAR(s.score, 40000 - 5, 1e-9);
    EXPECT_EQ(s.result->origin(), (Point{0, 0}));
    // A win of a crossing also marks its parents as used and gives them the aligned magnet, so
    // that the guides that made it can be drawn.
    EXPECT_TRUE(horizontal->isUsed());
    EXPECT_TRUE(vertical->isUsed());
    EXPECT_EQ(horizontal->alignedDynamicMagnetForDrawing(), s.result);
}

TEST_F(Snapping, CommandInvertsTheGuideSettingOnly)
{
    const struct Case {
        bool guides;
        quint64 keys;
        bool lineActs;
    } cases[] = {
        {true, 0, true},
        {true, platform::ModifierFlag::Command, false},
        {false, platform::ModifierFlag::Command, true},
        {false, 0, false},
    };
    for (const Case& c : cases) {
        hold(c.keys);
        // The line takes y to 0 and the grid then rounds what is left: (5.2, 3.2) becomes (5.2, 0)
        // and then (5, 0). With the line switched off, the grid alone gives (5, 3).
        const Snap s = snap(point({5.2, 3.2}), {line({0, 0}, {10, 0}), pixelGrid()}, true, c.guides);
        // The pixel grid is no guide: it rounds in every case.
        EXPECT_EQ(s.result->origin(), (c.lineActs ? Point{5, 0} : Point{5, 3})) << c.guides << " " << c.keys;
    }
}

// A grid tagged "point" rounds only dragged points, and one tagged "rect" only dragged rectangles.
// The rectangle's origin equals the point's position, so a difference in the result can come only
// from the kind of magnet and the tag.
TEST_F(Snapping, PixelGridsTaggedForPointsOrRectangles)
{
    const struct Case {
        bool rectangle;
        const char16_t* tag;
        bool rounded;
    } cases[] = {
        {true, u"point", false}, {true, u"rect", true}, {false, u"rect", false}, {false, u"point", true},
    };
    for (const Case& c : cases) {
        DLDynamicMagnetPtr dragged =
            c.rectangle ? DLDynamicMagnetPtr(DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(
                              platform::Rect(3.3, 4.6, 10, 10), nullptr, Value()))
                        : point({3.3, 4.6});
        const Snap s = snap(dragged, {pixelGrid(Value(QString::fromUtf16(c.tag)))});
        EXPECT_EQ(s.result->origin(), (c.rounded ? Point{3, 5} : Point{3.3, 4.6})) << c.rectangle;
    }
}

TEST_F(Snapping, TiesKeepTheFirstAndNegativePrioritiesNeverWin)
{
    // Both points are 5 from the pointer and of equal priority, so their scores are equal and only
    // the order of the list decides. Swapping the list must swap the winner.
    auto first = DLStaticMagnetPoint::staticMagnetPointWithPosition({0, 5}, nullptr, Value());
    auto second = DLStaticMagnetPoint::staticMagnetPointWithPosition({10, 5}, nullptr, Value());
    EXPECT_EQ(snap(point({5, 5}), {first, second}).chosen, first);
    EXPECT_EQ(snap(point({5, 5}), {second, first}).chosen, second);

    auto negative = DLStaticMagnetPoint::staticMagnetPointWithPosition({5, 5}, nullptr, Value());
    // The magnet lies exactly under the pointer, so it would win on distance. As the snap leaves
    // the origin at (5, 5) either way, the null `chosen` is the telling check.
    negative->setPriority(-1);
    const Snap s = snap(point({5, 5}), {negative});
    EXPECT_FALSE(s.chosen);
    EXPECT_EQ(s.result->origin(), (Point{5, 5}));
}

TEST_F(Snapping, CollectionStopsAfterTheFirst101AttractingMagnets)
{
    // The points approach the pointer as i grows: number 0 is 1.5 away, number 100 is 0.5 away.
    // The last one inside the limit is thus the nearest of those collected and must win, although
    // number 130 lies on the pointer itself.
    std::vector<DLStaticMagnetPtr> magnets;
    for (int i = 0; i < 150; ++i)
        magnets.push_back(DLStaticMagnetPoint::staticMagnetPointWithPosition({100 + 0.01 * (150 - i), 100}, nullptr,
                                                                              Value()));
    // Beyond the limit: the nearest of all is not considered, and a stale
    // used flag there is not reset.
    magnets[130] = DLStaticMagnetPoint::staticMagnetPointWithPosition({100, 100}, nullptr, Value());
    magnets[140]->setIsUsed(true);
    const Snap s = snap(point({100, 100}), magnets);
    EXPECT_EQ(s.chosen, magnets[100]);
    EXPECT_TRUE(magnets[140]->isUsed());
}

TEST_F(Snapping, SortingIsStableWithNaNPrioritiesLast)
{
    std::vector<DLStaticMagnetPtr> magnets;
    // NaN compares false both ways, which breaks the strict weak ordering that standard sorting
    // requires, so it needs a rule of its own. The repeated 1.0 and NaN show that equal entries
    // keep the order of the input.
    for (double priority : {1.0, std::nan(""), 10.0, 1.0, std::nan(""), 5.0}) {
        auto m = DLStaticMagnetPoint::staticMagnetPointWithPosition({0, 0}, nullptr, Value());
        m->setPriority(priority);
        magnets.push_back(m);
    }
    const auto sorted = DLMagnetController::sortMagnets(magnets);
    const std::vector<DLStaticMagnetPtr> expected{magnets[2], magnets[5], magnets[0], magnets[3], magnets[1],
                                                  magnets[4]};
    EXPECT_EQ(sorted, expected);
    // A snap among them still chooses by score.
    EXPECT_EQ(snap(point({0, 0}), magnets).chosen, magnets[2]);
}

// Each source is snapped on its own and the best score wins: the points 6 and 2 away from the
// guide would score 9994 and 9998, and the one 40 away is out of reach. `original` names the
// source that won, so the caller can work out how far to move the drag.
TEST_F(Snapping, SeveralSourcesKeepTheBestScore)
{
    auto guide = line({0, 0}, {100, 0});
    DLDynamicMagnetPtr original, aligned;
    auto nearer = point({50, 2});
    EXPECT_TRUE(DLMagnetController::alignDynamicMagnets({point({50, 6}), nearer, point({50, 40})}, {guide}, true,
                                                        true, &transformer, &original, &aligned));
    EXPECT_EQ(original, nearer);
    EXPECT_EQ(aligned->origin(), (Point{50, 0}));
    EXPECT_TRUE(guide->isUsed());
    EXPECT_FALSE(DLMagnetController::alignDynamicMagnets({point({50, 40})}, {guide}, true, true, &transformer,
                                                         &original, &aligned));
    // A failed call clears `original`, so the winner of the previous call does not linger in the
    // variable.
    EXPECT_FALSE(original);
    EXPECT_FALSE(DLMagnetController::alignDynamicMagnets({}, {guide}, true, true, &transformer, &original, &aligned));
}

// A derived magnet is judged by its parents as well as by its own class: a point made from a cross
// needs Shift like the cross itself. The parents are set by hand here, so that each rule can be
// tested without a snap.
TEST_F(Snapping, SuppressionClassifiesDerivedMagnets)
{
    auto plain = line({0, 0}, {10, 0});
    auto proportional = DLStaticMagnetLineProportional::staticMagnetLineWithLine(DLLine{{0, 0}, {10, 10}}, true,
                                                                                nullptr, Value());
    auto cross = DLStaticMagnetCross::staticMagnetCrossWithCenter({0, 0}, nullptr, Value());
    auto fromCross = DLStaticMagnetPoint::staticMagnetPointWithPosition({0, 0}, nullptr, Value());
    fromCross->setParents({plain, cross});
    auto grid = DLStaticMagnetGrid::staticMagnetGridWithSize({10, 10}, {0, 0}, nullptr, Value());
    auto onPixels = DLStaticMagnetLineGridIntersection::staticMagnetLine(plain, grid);
    // With a pixel grid as a parent this crossing falls under Control, although it was built from
    // a line and a plain grid.
    onPixels->setParents({plain, pixelGrid()});
    const struct Case {
        const char* name;
        DLStaticMagnetPtr magnet;
        quint64 keys;
        bool suppressed;
    } cases[] = {
        {"proportional without Shift", proportional, 0, true},
        {"proportional with Shift", proportional, platform::ModifierFlag::Shift, false},
        {"point from a cross without Shift", fromCross, 0, true},
        {"point from a cross with Shift", fromCross, platform::ModifierFlag::Shift, false},
        {"point from a cross, Command", fromCross, platform::ModifierFlag::Shift | platform::ModifierFlag::Command,
         true},
        {"crossing with the pixel grid, Control", onPixels, platform::ModifierFlag::Control, true},
        {"crossing with the pixel grid", onPixels, 0, false},
    };
    for (const Case& c : cases) {
        hold(c.keys);
        EXPECT_EQ(DLMagnetController::shouldSuppressMagnet(*c.magnet, true, true), c.suppressed) << c.name;
    }
    // Ignoring the keys, only the settings count.
    hold(platform::ModifierFlag::Control | platform::ModifierFlag::Command);
    // The last argument makes the function ignore the keys. The proportional line passes without
    // Shift, and the held Command and Control do not turn back on what the settings switch off in
    // the next two checks.
    EXPECT_FALSE(DLMagnetController::shouldSuppressMagnet(*proportional, true, true, true));
    EXPECT_TRUE(DLMagnetController::shouldSuppressMagnet(*plain, true, false, true));
    EXPECT_TRUE(DLMagnetController::shouldSuppressMagnet(*pixelGrid(), false, true, true));
}

TEST_F(Snapping, IntersectionsOfMagnets)
{
    auto a = line({0, 0}, {10, 0});
    auto b = line({5, -5}, {5, 5});
    auto tagged1 = DLStaticMagnetLine::staticMagnetLineWithLine(DLLine{{0, 1}, {1, 1}}, true, nullptr, Value(u"t"));
    auto tagged2 = DLStaticMagnetLine::staticMagnetLineWithLine(DLLine{{0, 0}, {0, 1}}, true, nullptr, Value(u"t"));
    auto circle = DLStaticMagnetCircle::staticMagnetCircleWithCenter({0, 0}, 2, nullptr, Value());
    auto grid = DLStaticMagnetGrid::staticMagnetGridWithSize({10, 10}, {0, 0}, nullptr, Value());
    const auto made = DLMagnetController::intersectionsOfMagnets({a, b, tagged1, tagged2, circle, grid, pixelGrid()});
    // a×b, a×tagged2, a×grid, a×circle (2); b×tagged1, b×grid; tagged1×grid,
    // tagged1×circle (2: y = 1 meets the circle of radius 2); tagged2×grid,
    // tagged2×circle (2). The tagged pair, parallels and the pixel grid give none.
    ASSERT_EQ(made.size(), 13u);
    auto first = std::dynamic_pointer_cast<DLStaticMagnetPoint>(made[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->position(), (Point{5, 0}));
    EXPECT_EQ(first->priority(), 4);
    EXPECT_EQ(first->parents(), (std::vector<DLStaticMagnetPtr>{a, b}));
    // The crossing with the grid comes before the circle's points, although the circle stands
    // before the grid in the input. Code that relies on positions in this list must keep to that
    // order.
    auto onGrid = std::dynamic_pointer_cast<DLStaticMagnetLineGridIntersection>(made[2]);
    ASSERT_TRUE(onGrid);
    EXPECT_EQ(onGrid->priority(), 2);
    EXPECT_EQ(made[3]->priority(), 4);
    EXPECT_EQ(made[3]->parents(), (std::vector<DLStaticMagnetPtr>{a, circle}));
}

TEST_F(Snapping, CompatibilityCacheIsPerDynamicMagnet)
{
    // The same guide is asked throughout while each dragged magnet dies at the end of its round,
    // and nothing resets the cache in between. An answer remembered by address alone could be
    // handed to the wrong magnet.
    auto guide = DLStaticMagnetPoint::staticMagnetPointWithPosition({0, 0}, nullptr, Value(u"tag"));
    for (int i = 0; i < 20; ++i) {
        // Alternately a magnet with the guide's own tag (excluded) and one
        // without; each answer belongs to its own magnet, even when a freed
        // magnet's memory is reused for the next.
        const bool tagged = i % 2 == 0;
        auto dragged = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition({1, 1}, nullptr,
                                                                            tagged ? Value(u"tag") : Value());
        EXPECT_EQ(guide->isCompatibleWith(*dragged), !tagged) << i;
    }
}

namespace {

// The walk with every crossing made first, as a reference: the crossings of
// the attracting magnets, all sorted, then the first best score of the
// highest priority that has one.
struct EagerSnap {
    DLStaticMagnetPtr chosen;
    double score = -kInfinity;
};

// Both settings are fixed as on, so the answer is comparable only with a snap() that uses its
// defaults, under the same held keys. It changes no used flags and aligns nothing; it only finds
// the winner.
EagerSnap eagerSnap(const DLDynamicMagnetPtr& magnet, const std::vector<DLStaticMagnetPtr>& magnets,
                    const DLModelViewTransformer& transformer)
{
    std::vector<DLStaticMagnetPtr> all;
    for (const auto& m : magnets) {
        // The same magnets are asked about different dragged magnets, so remembered compatibility
        // answers are dropped before the first question.
        m->resetCompatibilityCache();
        if (m->attracts(*magnet, &transformer))
            all.push_back(m);
        // Counts only magnets that attract, and only after adding one, so the loop ends as soon as
        // the limit is reached. Magnets behind that point take no part, not even through
        // crossings.
        if (all.size() >= DLMagnetController::kCandidateLimit)
            break;
    }
    const auto crossings = DLMagnetController::intersectionsOfMagnets(all);
    // Crossings go behind the offered magnets. As the sort is stable, an offered magnet comes
    // before a crossing of the same priority and wins a tie.
    all.insert(all.end(), crossings.begin(), crossings.end());
    EagerSnap best;
    double bestPriority = 0;
    for (const auto& m : DLMagnetController::sortMagnets(all)) {
        // The list runs from high to low priority, so nothing after this point can replace the
        // winner. Starting from 0, the first negative priority also ends the walk. A NaN priority
        // does not stop it, but its NaN score never compares greater.
        if (bestPriority > m->priority())
            break;
        // The crossings have not been tested for attraction yet: two lines in reach can cross far
        // outside it.
        if (DLMagnetController::shouldSuppressMagnet(*m, true, true) || !m->attracts(*magnet, &transformer))
            continue;
        const double score =
            m->priority() * DLMagnetController::kPriorityWeight - m->viewDistanceFromDynamicMagnet(*magnet, &transformer);
        // Strictly greater, so the first of several equal scores stays.
        if (score > best.score) {
            best = {m, score};
            bestPriority = m->priority();
        }
    }
    return best;
}

} // namespace

TEST_F(Snapping, CrossingsMadeOnlyWhenInReachChooseAsTheEagerWalk)
{
    // Crowded and spread layouts of side lines and segments (some pairs
    // tagged alike, so they make no crossing), circles and a grid, with a
    // dragged rectangle or point among them; fixed seed.
    std::mt19937 random(76);
    // The generator gives the same sequence everywhere, but the standard leaves the distribution's
    // method open. A failing layout number can therefore only be repeated with the same standard
    // library.
    std::uniform_real_distribution<double> near(-12, 12);
    for (int layout = 0; layout < 60; ++layout) {
        const bool crowded = layout % 2 == 0;
        // Crowded layouts keep the lines within 12 of the origin, where the dragged magnet also
        // starts; spread ones scatter them up to 180 away, so far fewer are in reach.
        const double spread = crowded ? 1 : 15;
        std::vector<DLStaticMagnetPtr> magnets;
        for (int i = 0; i < 140; ++i) {
            const double at = near(random) * spread;
            const bool horizontal = i % 3 != 0;
            const Point a = horizontal ? Point{-200, at} : Point{at, -200};
            // Some of the horizontal lines rise by 3 over their length of 400, so that nearly
            // parallel lines cross too, often far from the drag.
            const Point b = horizontal ? Point{200, at + (i % 7 == 0 ? 3 : 0)} : Point{at, 200};
            const Value tag = i % 5 == 0 ? Value(u"edge") : Value();
            magnets.push_back(
                DLStaticMagnetLine::staticMagnetLineWithLine(DLLine{a, b}, i % 4 != 0, nullptr, tag));
            // Gives some of the vertical lines the priority of a crossing between a line and a
            // grid, so that offered magnets and crossings compete at one level.
            if (i % 6 == 0)
                magnets.back()->setPriority(2);
        }
        magnets.push_back(DLStaticMagnetCircle::staticMagnetCircleWithCenter({near(random), near(random)}, 6, nullptr,
                                                                             Value()));
        magnets.push_back(DLStaticMagnetGrid::staticMagnetGridWithSize({8, 8}, {0, 0}, nullptr, Value()));
        const Point at{near(random), near(random)};
        const DLDynamicMagnetPtr dragged = layout % 3 == 0
            ? point(at)
            : DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(platform::Rect(at.x, at.y, 9, 7), nullptr,
                                                                       Value());
        // Both walks use the same magnet objects, so parents can be compared by pointer. The
        // crossings are made separately by each walk and are compared by class, priority, parents
        // and position instead.
        const EagerSnap expected = eagerSnap(dragged, magnets, transformer);
        const Snap s = snap(dragged, magnets);
        ASSERT_EQ(bool(s.chosen), bool(expected.chosen)) << layout;
        if (!expected.chosen)
            continue;
        // Exact equality is meant: both sides must reach the score from the same priority and
        // distance.
        EXPECT_EQ(s.score, expected.score) << layout;
        EXPECT_EQ(s.chosen->className(), expected.chosen->className()) << layout;
        EXPECT_EQ(s.chosen->priority(), expected.chosen->priority()) << layout;
        EXPECT_EQ(s.chosen->parents(), expected.chosen->parents()) << layout;
        const auto chosenPoint = std::dynamic_pointer_cast<DLStaticMagnetPoint>(s.chosen);
        const auto expectedPoint = std::dynamic_pointer_cast<DLStaticMagnetPoint>(expected.chosen);
        ASSERT_EQ(bool(chosenPoint), bool(expectedPoint)) << layout;
        if (chosenPoint)
            EXPECT_EQ(chosenPoint->position(), expectedPoint->position()) << layout;
        if (!expected.chosen->parents().empty())
            EXPECT_EQ(s.chosen->alignedDynamicMagnetForDrawing(), s.chosen->parents().front()->alignedDynamicMagnetForDrawing())
                << "the chosen crossing draws against the result as the candidates do";
    }
}

TEST_F(Snapping, RepeatedSnapsAmongKeptMagnetsAnswerAsFreshOnes)
{
    // Frames' side and centre lines, crowded past the candidate limit or
    // spread: a drag reuses the same offered magnets step after step, and
    // every step chooses, aligns and lights what freshly made magnets give.
    auto offered = [](bool crowded) {
        // Builds the same list in the same order on each call: six lines for each of 60 frames and
        // the pixel grid last, 361 magnets in all. This lets magnets of two lists be matched by
        // index.
        std::vector<DLStaticMagnetPtr> magnets;
        for (int i = 0; i < 60; ++i) {
            const double x = crowded ? 100 + (i % 7) : double(i % 8) * 60;
            // The integer division i / 8 gives the row, so spread frames stand in rows of eight,
            // 60 apart. Crowded ones overlap within a few points.
            const double y = crowded ? 100 + (i % 5) : double(i / 8) * 60;
            const platform::Rect r(x, y, 40 + (i % 3), 30 + (i % 4));
            auto side = [&](Point a, Point b, quint64 type) {
                magnets.push_back(DLStaticMagnetLineSide::staticMagnetLineWithLine(DLLine{a, b}, true, type, nullptr,
                                                                                   Value()));
            };
            side({r.minX(), r.minY()}, {r.maxX(), r.minY()}, DLMagnetLineTypeEdgeHorizontal);
            side({r.minX(), r.maxY()}, {r.maxX(), r.maxY()}, DLMagnetLineTypeEdgeHorizontal);
            side({r.minX(), r.minY()}, {r.minX(), r.maxY()}, DLMagnetLineTypeEdgeVertical);
            side({r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, DLMagnetLineTypeEdgeVertical);
            side({r.midX(), r.minY()}, {r.midX(), r.maxY()}, DLMagnetLineTypeCenterVertical);
            side({r.minX(), r.midY()}, {r.maxX(), r.midY()}, DLMagnetLineTypeCenterHorizontal);
        }
        magnets.push_back(pixelGrid(Value(u"rect")));
        return magnets;
    };
    for (const bool crowded : {true, false}) {
        const std::vector<DLStaticMagnetPtr> kept = offered(crowded);
        // The spread drag starts 3 right of and 4 below the frame corner at (120, 120), close
        // enough for its lines to matter. The steps then move it by up to 4.07 in x and −4.07 in
        // y.
        const Point origin = crowded ? Point{102, 101} : Point{123, 116};
        for (int step = 0; step < 12; ++step) {
            const double shift = 0.37 * step;
            // Makes a new dragged magnet on each call, so the two snaps share neither the magnet
            // nor anything remembered about it.
            auto dragged = [&] {
                return DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(
                    platform::Rect(origin.x + shift, origin.y - shift, 44, 33), nullptr, Value());
            };
            const std::vector<DLStaticMagnetPtr> fresh = offered(crowded);
            const Snap a = snap(dragged(), kept);
            const Snap b = snap(dragged(), fresh);
            ASSERT_EQ(a.result->origin(), b.result->origin()) << crowded << " step " << step;
            EXPECT_EQ(a.score, b.score);
            // Gives the position of the winner in its own list, since kept and fresh magnets are
            // different objects. A crossing or a null winner is in neither list and gives the
            // list's size on both sides.
            const auto at = [](const std::vector<DLStaticMagnetPtr>& list, const DLStaticMagnetPtr& m) {
                return std::find(list.begin(), list.end(), m) - list.begin();
            };
            EXPECT_EQ(at(kept, a.chosen), at(fresh, b.chosen));
            // Magnets past the candidate limit keep their used flag from
            // the earlier steps; the first ones are lit anew each step.
            for (size_t i = 0; i < DLMagnetController::kCandidateLimit; ++i)
                EXPECT_EQ(kept[i]->isUsed(), fresh[i]->isUsed()) << i;
        }
    }
}
