// The magnet kinds: dynamic points and rectangles, lines, points, circles,
// crosses, grids and pixel grids, compatibility and attraction, the archive
// form of user guides and the pixels of drawn guides.

#include "render/FakeTransformer.h"

#include "support/TestSupport.h"

#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/KeyedArchiver.h"
#include "platform/Services.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"
#include "model/editing/DLStaticMagnetLineCustom.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Point;
using platform::Value;

namespace {

// Infinity is the distance a magnet reports for a dragged magnet it cannot align, so a search for
// the nearest magnet passes over it.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The null graphic and empty default tag leave the compatibility rules nothing to match on, so a
// test using this point measures geometry alone unless it passes a tag.
DLDynamicMagnetPtr point(Point p, const Value& tag = Value())
{
    return DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(p, nullptr, tag);
}

// With infinite false the magnet ends at a and b; with true the two points merely give the line's
// position and direction.
std::shared_ptr<DLStaticMagnetLine> line(Point a, Point b, bool infinite)
{
    return DLStaticMagnetLine::staticMagnetLineWithLine(DLLine{a, b}, infinite, nullptr, Value());
}

// For coordinates that went through a square root, a sine or a projection. Results that come out
// exact are compared with EXPECT_EQ instead.
void expectNear(Point actual, Point expected, const std::string& what = {})
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

} // namespace

// ---- dynamic magnets ---------------------------------------------------------------

TEST(DynamicMagnets, RectangleHasNinePointsAndMovesByOne)
{
    auto rect = DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(platform::Rect(0, 0, 100, 50), nullptr,
                                                                        Value());
    // The order is part of the contract, because callers pick points by index: 0 to 3 are the
    // corners going round from the origin, 4 is the centre, 5 to 8 are the edge midpoints. Type 8
    // marks a corner, 4 the centre, 2 a midpoint of a horizontal edge and 1 a midpoint of a
    // vertical edge.
    const struct {
        Point position;
        quint64 type;
    } expected[] = {{{0, 0}, 8},  {{100, 0}, 8},  {{100, 50}, 8}, {{0, 50}, 8}, {{50, 25}, 4},
                    {{50, 0}, 2}, {{100, 25}, 1}, {{50, 50}, 2},  {{0, 25}, 1}};
    const auto& points = rect->pointMagnets();
    // ASSERT rather than EXPECT, since the loop below indexes nine entries and would read past the
    // end of a shorter list.
    ASSERT_EQ(points.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(points[i]->position(), expected[i].position) << i;
        EXPECT_EQ(points[i]->pointType(), expected[i].type) << i;
    }
    EXPECT_EQ(rect->corner(2), (Point{100, 50}));

    // Point 6 sits at (100, 25), so moving it to (103, 20) is a shift of (3, -5). The whole
    // rectangle takes that shift and keeps its 100 × 50 size.
    auto moved = rect->magnetByMovingMagnetPoint(*points[6], {103, 20});
    EXPECT_EQ(moved->rect(), platform::Rect(3, -5, 100, 50));
    // The moved rectangle remembers which of its points was aligned and where it landed, so that
    // drawing can start from it.
    ASSERT_TRUE(moved->alignedMagnetForDrawing());
    EXPECT_EQ(moved->alignedMagnetForDrawing()->origin(), (Point{103, 20}));
    // Moving answers a new rectangle; the one being dragged must stay as it was, because other
    // magnets may still be tried against it.
    EXPECT_EQ(rect->rect(), platform::Rect(0, 0, 100, 50));
}

TEST(DynamicMagnets, OffsetsAndPointTypes)
{
    // Here the type follows from the offsets: (1, 0) gives type 1. The loop below goes the other
    // way, from type to offsets.
    auto p = DLDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition({0, 0}, 1, 0, nullptr, Value());
    EXPECT_EQ(p->pointType(), 1u);
    const struct {
        quint64 type;
        qint64 x, y;
    } cases[] = {{8, -1, -1}, {1, -1, 0}, {2, 0, -1}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    for (const auto& c : cases) {
        // Setting the type replaces both offsets. One point is reused for all rows, so type 1
        // after type 8 also shows that the earlier y of -1 is cleared. The sign is not remembered:
        // type 1 gives x = -1 although the point was made with x = 1. Types other than 8, 1 and 2
        // in the table give (0, 0).
        p->setPointType(c.type);
        EXPECT_EQ(p->xOffset(), c.x) << c.type;
        EXPECT_EQ(p->yOffset(), c.y) << c.type;
    }
    // 5 combines bits into a value that has no name of its own, and the description has to cope
    // with it.
    auto side = DLDynamicMagnetPointSide::dynamicMagnetPointWithPosition({1, 2}, 5, nullptr, Value());
    EXPECT_TRUE(side->description().endsWith(QStringLiteral(", unknown)"))) << side->description().toStdString();
}

// ---- lines -------------------------------------------------------------------------

TEST(LineMagnets, DistanceAndAlignmentOfSegmentsAndLines)
{
    // From (15, 3) the segment's nearest point is its end (10, 0), at √(5² + 3²) = √34. The
    // infinite line has its foot at (15, 0), at distance 3.
    const struct {
        bool infinite;
        double distance;
        Point aligned;
    } cases[] = {{false, std::sqrt(34.0), {10, 0}}, {true, 3, {15, 0}}};
    for (const auto& c : cases) {
        auto l = line({0, 0}, {10, 0}, c.infinite);
        auto p = point({15, 3});
        EXPECT_NEAR(l->distanceFromDynamicMagnet(*p), c.distance, 1e-12) << c.infinite;
        EXPECT_EQ(l->alignedDynamicMagnet(p)->origin(), c.aligned) << c.infinite;
    }
}

TEST(LineMagnets, Crossings)
{
    // The vertical at x = 20 meets the x axis 10 beyond the first segment's end, so it counts for
    // infinite lines and not for segments. In the last row the slope is 0.0000005: the lines would
    // meet near x = -2,000,000, and the code treats such a pair as parallel.
    const struct {
        const char* name;
        DLLine a, b;
        bool infinite;
        bool crosses;
    } cases[] = {
        {"segments meeting on an extension", {{0, 0}, {10, 0}}, {{20, -5}, {20, 5}}, false, false},
        {"the same as lines", {{0, 0}, {10, 0}}, {{20, -5}, {20, 5}}, true, true},
        {"nearly parallel", {{0, 0}, {1000, 0}}, {{0, 1}, {1, 1.0000005}}, true, false},
    };
    for (const auto& c : cases) {
        auto a = DLStaticMagnetLine::staticMagnetLineWithLine(c.a, c.infinite, nullptr, Value());
        auto b = DLStaticMagnetLine::staticMagnetLineWithLine(c.b, c.infinite, nullptr, Value());
        // Starts at a value that is neither answer, which proves that a failed call writes (0, 0)
        // instead of leaving the caller's point untouched.
        Point x{7, 7};
        EXPECT_EQ(a->intersectionWithMagnetLine(*b, &x), c.crosses) << c.name;
        if (c.crosses)
            EXPECT_EQ(x, (Point{20, 0})) << c.name;
        else
            EXPECT_EQ(x, (Point{0, 0})) << c.name;
    }
}

TEST(LineMagnets, SideLineOfBothEdgeBits)
{
    // Line type 3 has both edge bits set, 1 and 2, so it takes side points of either direction as
    // well as corners. A centre shares no edge and is refused.
    auto side = DLStaticMagnetLineSide::staticMagnetLineWithLine(DLLine{{0, 0}, {10, 0}}, true, 3, nullptr, Value());
    const struct {
        quint64 type;
        bool compatible;
    } cases[] = {{DLMagnetPointTypeCorner, true},
                 {DLMagnetPointTypeSideHorizontal, true},
                 {DLMagnetPointTypeSideVertical, true},
                 {DLMagnetPointTypeCenter, false}};
    for (const auto& c : cases) {
        auto p = DLDynamicMagnetPointSide::dynamicMagnetPointWithPosition({0, 1}, c.type, nullptr, Value());
        EXPECT_EQ(side->isCompatibleWith(*p), c.compatible) << c.type;
        // The point lies 1 away from the line, so an infinite distance can come from the type
        // check alone. Distance and compatibility must agree, or a refused point could still win
        // as the nearest.
        EXPECT_EQ(std::isinf(side->distanceFromDynamicMagnet(*p)), !c.compatible) << c.type;
    }
}

TEST(LineMagnets, MovingCanvasSidesKeepTheirSide)
{
    // A negative offset goes with bottomOrLeft true and a positive one with false. For a
    // horizontal edge the y offset decides: the row {-1, 1, true} is refused because y is 1,
    // although x is -1.
    const struct {
        qint64 x, y;
        bool bottomOrLeft;
        quint64 lineType;
        bool compatible;
    } cases[] = {
        {1, 1, true, DLMagnetLineTypeEdgeVertical, false},  {-1, -1, true, DLMagnetLineTypeEdgeVertical, true},
        {-1, -1, false, DLMagnetLineTypeEdgeVertical, false}, {1, 1, false, DLMagnetLineTypeEdgeVertical, true},
        {-1, 1, true, DLMagnetLineTypeEdgeHorizontal, false}, {-1, -1, false, DLMagnetLineTypeEdgeHorizontal, false},
    };
    for (const auto& c : cases) {
        // The same vertical geometry serves the horizontal rows too: the edge direction is taken
        // from the line type passed in, not from the two points.
        auto l = DLStaticMagnetLineForMovingCanvas::staticMagnetLineWithLine(DLLine{{0, 0}, {0, 10}}, true,
                                                                            c.lineType, c.bottomOrLeft, nullptr,
                                                                            Value());
        auto p = DLDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition({0, 0}, c.x, c.y, nullptr, Value());
        EXPECT_EQ(l->isCurrentlyCompatibleWith(*p), c.compatible) << c.x << c.y << c.bottomOrLeft << c.lineType;
    }
}

TEST(LineMagnets, ProportionalLines)
{
    FakeTransformer transformer;
    platform::ValueDictionary flags;
    // The restriction travels in the user info dictionary under this key; there is no separate
    // argument for it in the factory call.
    flags.insert(Value(QStringLiteral("onlyForDynamicMagnetRectangle")), Value(true));
    auto restricted = DLStaticMagnetLineProportional::staticMagnetLineWithLine(DLLine{{0, 0}, {10, 10}}, true,
                                                                              nullptr, Value(flags));
    EXPECT_TRUE(restricted->onlyForDynamicMagnetRectangle());
    // The point is about 0.71 from the diagonal, well within reach, so it is the flag that turns
    // it away.
    EXPECT_FALSE(restricted->attracts(*point({1, 0}), &transformer));
    // The origin (0, 400) is 400/√2, about 283, from the diagonal, far beyond the tolerance of an
    // ordinary line. The rectangle is attracted all the same, so nearness is not what decides
    // here.
    auto rect = DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(platform::Rect(0, 400, 5, 5), nullptr,
                                                                        Value());
    EXPECT_TRUE(restricted->attracts(*rect, &transformer));
    // A rectangle is aligned by its origin point; the answer is a point.
    auto aligned = restricted->alignedDynamicMagnet(rect);
    EXPECT_TRUE(std::dynamic_pointer_cast<DLDynamicMagnetPoint>(aligned));
    // The foot of (0, 400) on the line y = x has both coordinates at (0 + 400) / 2 = 200.
    expectNear(aligned->origin(), {200, 200});
}

// ---- compatibility and attraction --------------------------------------------------

TEST(MagnetCompatibility, OwnGraphicGroupsTagsAndParents)
{
    auto group = DLGroup::groupWithCanvas(nullptr);
    auto inner = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(nullptr);
    group->addGraphic(inner);
    auto other = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(nullptr);
    auto staticOf = [](const std::shared_ptr<DLGraphic>& g, const Value& tag = Value()) {
        return DLStaticMagnetPoint::staticMagnetPointWithPosition({0, 0}, g, tag);
    };
    auto dynamicOf = [](const std::shared_ptr<DLGraphic>& g, const Value& tag = Value()) {
        return DLDynamicMagnetPoint::dynamicMagnetPointWithPosition({0, 0}, g, tag);
    };
    auto derived = DLStaticMagnetPoint::staticMagnetPointWithPosition({0, 0}, nullptr, Value());
    // A derived magnet has no graphic itself, so it must ask its parents. One parent that refuses
    // is enough, even though the other, without a graphic, would accept.
    derived->setParents({staticOf(other), staticOf(nullptr)});
    // A magnet is refused when its graphic is the dragged one, contains it or lies inside it,
    // since both would then move together. Equal tags refuse as well, but two empty tags do not
    // count as equal. Where several graphics are dragged, the tag can be an array of graphic keys,
    // and a magnet whose graphic is listed there is refused.
    const struct {
        const char* name;
        DLStaticMagnetPtr magnet;
        DLDynamicMagnetPtr dragged;
        bool compatible;
    } cases[] = {
        {"same graphic", staticOf(other), dynamicOf(other), false},
        {"other graphic", staticOf(other), dynamicOf(inner), true},
        {"group holding the dragged graphic", staticOf(group), dynamicOf(inner), false},
        {"dragged group over its contents", staticOf(inner), dynamicOf(group), false},
        {"same tag", staticOf(nullptr, Value(u"t")), dynamicOf(nullptr, Value(u"t")), false},
        {"no tags", staticOf(nullptr), dynamicOf(nullptr), true},
        {"key set holding the graphic", staticOf(other),
         dynamicOf(nullptr, Value(platform::ValueArray{Value(qint64(other->key()))})), false},
        {"derived from the dragged graphic", derived, dynamicOf(other), false},
        {"derived, other graphic", derived, dynamicOf(inner), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.magnet->isCurrentlyCompatibleWith(*c.dragged), c.compatible) << c.name;
}

TEST(MagnetCompatibility, AttractionNeedsAVisibleGraphicAndTheTolerance)
{
    auto graphic = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(nullptr);
    graphic->setWidth(10);
    graphic->setHeight(10);
    FakeTransformer transformer;
    auto magnet = DLStaticMagnetPoint::staticMagnetPointWithPosition({5, 5}, graphic, Value());
    EXPECT_TRUE(magnet->attracts(*point({5, 6}), &transformer));
    // Tolerance is measured in view points, so without a transformer there is nothing to measure
    // with and the answer is no.
    EXPECT_FALSE(magnet->attracts(*point({5, 6}), nullptr));
    // The two points are still 1 apart. The scroll takes the graphic out of the visible area, and
    // that alone stops the attraction.
    transformer.scroll = {-2000, 0};
    EXPECT_FALSE(magnet->attracts(*point({5, 6}), &transformer));

    // A point magnet's tolerance is 10·√2 view points; equal does not attract.
    auto free = DLStaticMagnetPoint::staticMagnetPointWithPosition({0, 0}, nullptr, Value());
    FakeTransformer plain;
    EXPECT_TRUE(free->attracts(*point({14, 0}), &plain));
    EXPECT_FALSE(free->attracts(*point({14.2, 0}), &plain));
    // At half zoom 28 model points are 14 view points, just under 10·√2 ≈ 14.14, so the reach in
    // the model doubles.
    plain.zoom = 0.5;
    EXPECT_TRUE(free->attracts(*point({28, 0}), &plain));
    auto edge = line({0, 0}, {10, 0}, true);
    // Back to full size before the line is tested; at 0.5 a distance of 10 would shrink to 5 view
    // points and attract.
    plain.zoom = 1;
    // A line has a tolerance of 10 view points, and the comparison is strict here too: 10 is
    // refused and 9.99 accepted.
    EXPECT_FALSE(edge->attracts(*point({0, 10}), &plain));
    EXPECT_TRUE(edge->attracts(*point({0, 9.99}), &plain));
}

TEST(MagnetModel, SetIsUsedMarksParentsAndBaseAssertions)
{
    auto a = line({0, 0}, {10, 0}, true);
    auto b = line({0, 0}, {0, 10}, true);
    auto x = DLStaticMagnetPoint::staticMagnetPointWithPosition({0, 0}, nullptr, Value());
    x->setParents({a, b});
    // Use is passed on to the parents. A crossing is explained to the user by the lines that form
    // it, and a line that is not marked used draws nothing.
    x->setIsUsed();
    EXPECT_TRUE(a->isUsed() && b->isUsed() && x->isUsed());

    // The two calls on the base class fail an assertion on purpose and must still return a
    // harmless answer: infinity as the distance, null as the aligned magnet. Both guards have to
    // exist before the first of these calls.
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    auto base = std::make_shared<DLStaticMagnet>();
    EXPECT_EQ(base->distanceFromDynamicMagnet(*point({1, 1})), kInf);
    EXPECT_FALSE(base->alignedDynamicMagnet(point({1, 1})));
    // The whole list is compared, so an additional message or a different order fails as well.
    EXPECT_EQ(log.lines, (QStringList{
                             QStringLiteral("ASSERT FAILED: distanceFromDynamicMagnet: is not implemented for this "
                                            "type of magnets"),
                             QStringLiteral("ASSERT FAILED: alignedDynamicMagnet: is not implemented for this "
                                            "combination of dynamic & static magnets"),
                         }));
}

// ---- points, circles, crosses, grids -----------------------------------------------

TEST(ShapeMagnets, Circles)
{
    auto circle = DLStaticMagnetCircle::staticMagnetCircleWithCenter({0, 0}, 10, nullptr, Value());
    EXPECT_EQ(circle->distanceFromDynamicMagnet(*point({20, 0})), 10);
    EXPECT_EQ(circle->alignedDynamicMagnet(point({20, 0}))->origin(), (Point{10, 0}));
    auto centre = point({0, 0});
    // The centre has no direction towards the rim, so the magnet passed in comes back. The
    // pointers are compared: it is the same object, not a copy.
    EXPECT_EQ(circle->alignedDynamicMagnet(centre), centre);

    // At y = 6 the half chord is √(10² - 6²) = 8. The crossing further along the line's direction
    // comes first, which is why reversing the ends swaps the two. A tangent yields one point, not
    // the same one twice. A segment keeps the crossings between its ends: one up to x = 5 has
    // none, one up to x = 9 keeps (8, 6) and drops (-8, 6).
    const struct {
        const char* name;
        Point a, b;
        bool infinite;
        std::vector<Point> crossings;
    } cases[] = {
        {"line at y = 6", {-1, 6}, {1, 6}, true, {{8, 6}, {-8, 6}}},
        {"reversed", {1, 6}, {-1, 6}, true, {{-8, 6}, {8, 6}}},
        {"tangent", {-1, 10}, {1, 10}, true, {{0, 10}}},
        {"outside", {-1, 11}, {1, 11}, true, {}},
        {"short segment", {0, 6}, {5, 6}, false, {}},
        {"segment to 9", {0, 6}, {9, 6}, false, {{8, 6}}},
    };
    for (const auto& c : cases) {
        const auto found = circle->intersectionWithMagnetLine(*line(c.a, c.b, c.infinite));
        ASSERT_EQ(found.size(), c.crossings.size()) << c.name;
        for (size_t i = 0; i < found.size(); ++i)
            expectNear(found[i], c.crossings[i], c.name);
    }
    // The centres are 15 apart, exactly 10 + 5, so the circles touch in the single point (10, 0).
    auto touching = DLStaticMagnetCircle::staticMagnetCircleWithCenter({15, 0}, 5, nullptr, Value());
    ASSERT_EQ(circle->intersectionWithMagnetCircle(*touching).size(), 1u);
    expectNear(circle->intersectionWithMagnetCircle(*touching)[0], {10, 0});
    // Centres 12 apart with equal radii of 10 cross at (6, 8) and (6, -8). Measuring from both
    // centres checks the points without depending on their order.
    auto crossing = DLStaticMagnetCircle::staticMagnetCircleWithCenter({12, 0}, 10, nullptr, Value());
    for (const Point p : circle->intersectionWithMagnetCircle(*crossing)) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-9);
        EXPECT_NEAR(std::hypot(p.x - 12, p.y), 10, 1e-9);
    }
    // The count needs its own check, because the loop above would pass on an empty result.
    EXPECT_EQ(circle->intersectionWithMagnetCircle(*crossing).size(), 2u);
    // With a shared centre the distance between the centres is 0 and gives no direction to work
    // along; the answer has to be an empty list.
    auto concentric = DLStaticMagnetCircle::staticMagnetCircleWithCenter({0, 0}, 5, nullptr, Value());
    EXPECT_TRUE(circle->intersectionWithMagnetCircle(*concentric).empty());
}

TEST(ShapeMagnets, CrossAlignsToEightDirections)
{
    auto cross = DLStaticMagnetCross::staticMagnetCrossWithCenter({0, 0}, nullptr, Value());
    // The angle snaps to the nearest multiple of 45° and the distance from the centre is kept;
    // this is not a perpendicular projection. (10, 4) lies at about 21.8°, below the 22.5° limit,
    // and lands at (10.77, 0) rather than (10, 0). (10, 6) lies at about 31° and goes to 45°, near
    // (8.25, 8.25).
    const struct {
        Point p;
        double radius;
        double angle;
    } cases[] = {{{10, 4}, std::sqrt(116.0), 0}, {{10, 6}, std::sqrt(136.0), M_PI / 4}};
    for (const auto& c : cases) {
        const Point aligned = cross->alignedDynamicMagnet(point(c.p))->origin();
        expectNear(aligned, {c.radius * std::cos(c.angle), c.radius * std::sin(c.angle)});
        EXPECT_NEAR(cross->distanceFromDynamicMagnet(*point(c.p)), std::hypot(c.p.x - aligned.x, c.p.y - aligned.y),
                    1e-12);
    }
    // At the centre the radius is 0, so whatever angle is chosen the point stays where it is.
    EXPECT_EQ(cross->alignedDynamicMagnet(point({0, 0}))->origin(), (Point{0, 0}));
    // A horizontal line meets the 45°, 90° and 135° lines, not the parallel one.
    const auto points = cross->intersectionsWithMagnetLine(line({0, 5}, {1, 5}, false));
    // The crossings are (5, 5), (0, 5) and (-5, 5). The line was given as a segment from x = 0 to
    // x = 1, so its ends do not limit this search.
    ASSERT_EQ(points.size(), 3u);
    expectNear(std::static_pointer_cast<DLStaticMagnetPoint>(points[0])->position(), {5, 5});
    EXPECT_EQ(points[0]->priority(), 12);
}

TEST(ShapeMagnets, GridsAndPixelGrids)
{
    auto grid = DLStaticMagnetGrid::staticMagnetGridWithSize({10, 10}, {0, 0}, nullptr, Value());
    EXPECT_EQ(grid->priority(), 0);
    // 14.9 / 10 rounds to 1 and gives 10, while 5 / 10 is a half and rounds up, also to 10.
    EXPECT_EQ(grid->alignedDynamicMagnet(point({14.9, 5}))->origin(), (Point{10, 10}));
    // Halves go up for negative values too: -0.5 becomes 0, not -1, so the grid behaves alike on
    // both sides of its origin.
    EXPECT_EQ(grid->alignedDynamicMagnet(point({-5, -5}))->origin(), (Point{0, 0}));
    EXPECT_NEAR(grid->distanceFromDynamicMagnet(*point({5, 5})), std::sqrt(50.0), 1e-12);
    // The coordinates are divided by the cell size, so a zero side is refused when the grid is
    // made.
    EXPECT_THROW(DLStaticMagnetGrid::staticMagnetGridWithSize({0, 10}, {0, 0}, nullptr, Value()),
                 platform::PreconditionFailure);

    // The pixel grid depends on the keys held down and gets them through the services, so the
    // scope has to be in place before a grid is made.
    auto modifiers = std::make_shared<platform::ModifierState>();
    platform::ServicesScope services(platform::Services{modifiers, nullptr, nullptr, nullptr, nullptr, nullptr});
    // A border is centred on its path, so the offset is chosen to put the border's edges on pixel
    // boundaries: width 1 centred at 0.5 covers 0 to 1, width 2 centred at 0 covers -1 to 1, width
    // 0.5 centred at 0.25 covers 0 to 0.5. Option halves the cell size and leaves the offset
    // alone.
    const struct {
        double width;
        quint64 keys;
        double size;
        Point offset;
    } cases[] = {
        {1, 0, 1, {0.5, 0.5}},
        {2, 0, 1, {0, 0}},
        {0.5, 0, 0.5, {0.25, 0.25}},
        {1, platform::ModifierFlag::Option, 0.5, {0.5, 0.5}},
        {0.5, platform::ModifierFlag::Option, 0.25, {0.25, 0.25}},
    };
    for (const auto& c : cases) {
        // The keys are set before the grid is made, so that its size can reflect them.
        modifiers->setModifierFlags(c.keys);
        auto pixels = DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(c.width, {0, 0},
                                                                                             nullptr, Value());
        EXPECT_EQ(pixels->size(), (platform::Size{c.size, c.size})) << c.width << " " << c.keys;
        EXPECT_EQ(pixels->offset(), c.offset) << c.width << " " << c.keys;
    }
    // The last row leaves Option set, which would halve the cells of the next grid.
    modifiers->setModifierFlags(0);
    auto pixels = DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(1, {0, 0}, nullptr, Value());
    auto rect = DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(platform::Rect(0, 0, 10, 10), nullptr,
                                                                        Value());
    // Sharp edges are the aim, and the centre does not ensure them: a rectangle 5 wide centred on
    // 0.5 has its left edge at -2, off this grid.
    EXPECT_FALSE(pixels->isCompatibleWith(*rect->centerMagnet()));
    EXPECT_TRUE(pixels->isCompatibleWith(*rect->originMagnet()));
}

TEST(ShapeMagnets, LineCrossingAGrid)
{
    auto grid = DLStaticMagnetGrid::staticMagnetGridWithSize({10, 10}, {0, 0}, nullptr, Value());
    auto diagonal = line({0, 0}, {10, 5}, true);
    auto crossing = DLStaticMagnetLineGridIntersection::staticMagnetLine(diagonal, grid);
    crossing->setParents({diagonal, grid});
    // On a node: the projection itself; otherwise the crossing with the cell's
    // outline nearest to the pointer.
    expectNear(crossing->alignedDynamicMagnet(point({0, 0}))->origin(), {0, 0});
    // The pointer (9, 5) projects to (9.2, 4.6), inside the cell from (0, 0) to (10, 10). The line
    // meets that cell's outline at (0, 0) and (10, 5), and the second is nearer, at distance 1.
    // For (1, 1) the same cell gives (0, 0).
    expectNear(crossing->alignedDynamicMagnet(point({9, 5}))->origin(), {10, 5});
    expectNear(crossing->alignedDynamicMagnet(point({1, 1}))->origin(), {0, 0});
    EXPECT_NEAR(crossing->distanceFromDynamicMagnet(*point({9, 5})), 1, 1e-9);
}

// ---- archive of user guides --------------------------------------------------------

namespace {

// Writes a guide as an older archive would: only its two points.
class GuideWithoutFlag : public platform::Object {
    DL_OBJECT(GuideWithoutFlag, platform::Object)

public:
    // Leaves out isInfinite, graphic and userInfo, so that reading has to supply a value for each.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        coder.encodePoint({1, 2}, QStringLiteral("lineFrom"));
        coder.encodePoint({3, 4}, QStringLiteral("lineTo"));
    }
};

} // namespace

DL_DEFINE_CLASS(GuideWithoutFlag)

TEST(UserGuideArchive, KeysReadByPlistlib)
{
    // The archive is read by an independent parser, so a mistake shared by the archiver and the
    // unarchiver cannot hide.
    const QString python = QStringLiteral("/usr/bin/python3");
    DL_REQUIRE_TOOL(QFile::exists(python), "/usr/bin/python3");
    auto guide = DLStaticMagnetLineCustom::staticMagnetLineWithLine(DLLine{{10, 21}, {11, 21}}, true, nullptr,
                                                                    Value());
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(guide);
    // Starts at the root reference in $top and follows it into $objects. The flag sits directly in
    // the guide's dictionary; points, graphic and user info are references that need a second
    // lookup.
    const QString script = QStringLiteral(R"PY(
import plistlib, sys
p = plistlib.loads(sys.stdin.buffer.read())
objs = p["$objects"]
g = objs[p["$top"]["root"].data]
print(",".join(k for k in g.keys() if k != "$class"))
print(g["isInfinite"], *(objs[g[k].data] for k in ("lineFrom", "lineTo", "graphic", "userInfo")))
print(objs[g["$class"].data]["$classname"])
)PY");
    QByteArray out;
    ASSERT_EQ(testsupport::runProgram(python, {QStringLiteral("-c"), script}, &out, data), 0);
    // The key order is checked as well as the names, so reordering the encode calls fails here.
    // Points are stored as text, and both the null graphic and the empty user info refer to $null.
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), QStringLiteral("isInfinite,graphic,userInfo,lineFrom,lineTo\n"
                                                               "True {10, 21} {11, 21} $null $null\n"
                                                               "DLStaticMagnetLineCustom"));

    QString error;
    auto back = std::dynamic_pointer_cast<DLStaticMagnetLineCustom>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLStaticMagnetLineCustom"), data, &error));
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(back->isInfinite());
    EXPECT_EQ(back->line(), guide->line());
}

TEST(UserGuideArchive, TheOfferingGraphicIsReadBack)
{
    auto graphic = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(nullptr);
    graphic->setWidth(42);
    graphic->setHeight(17);
    auto guide = DLStaticMagnetLineCustom::staticMagnetLineWithLine(DLLine{{0, 5}, {9, 5}}, false, graphic,
                                                                    Value(QStringLiteral("tag")));
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(guide);
    // The originals are released before reading, so what comes back has to be built from the data
    // and cannot be the live graphic.
    graphic.reset();
    guide.reset();
    QString error;
    auto back = std::dynamic_pointer_cast<DLStaticMagnetLineCustom>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLStaticMagnetLineCustom"), data, &error));
    ASSERT_TRUE(back) << error.toStdString();
    auto read = std::dynamic_pointer_cast<DLRectangularGraphic>(back->graphic());
    ASSERT_TRUE(read) << "the graphic stored with the line comes back with it";
    EXPECT_EQ(read->width(), 42);
    EXPECT_EQ(read->height(), 17);
    EXPECT_EQ(back->userInfo(), Value(QStringLiteral("tag")));
    EXPECT_FALSE(back->isInfinite());
}

TEST(UserGuideArchive, MissingInfiniteFlagReadsAsASegment)
{
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(std::make_shared<GuideWithoutFlag>());
    platform::KeyedUnarchiver coder(data);
    // The data names the stand-alone writer class above; this maps that stored name to the real
    // guide class. It must come before decoding, which looks the class up.
    coder.setClass(QStringLiteral("DLStaticMagnetLineCustom"), QStringLiteral("GuideWithoutFlag"));
    auto guide = coder.decodeObjectOfClass<DLStaticMagnetLineCustom>(QStringLiteral("root"));
    ASSERT_TRUE(guide) << coder.errorMessage().toStdString();
    EXPECT_FALSE(guide->isInfinite());
    EXPECT_EQ(guide->line(), (DLLine{{1, 2}, {3, 4}}));
    // Neither this flag nor the priority is in the data, so a decoded guide has to get the
    // starting values without the help of its factory.
    EXPECT_FALSE(guide->isUsed());
    EXPECT_EQ(guide->priority(), 1);
}

// ---- guide pixels ------------------------------------------------------------------

namespace {

// Renders into a 300 × 300 bitmap with the drawing as the current context.
template <class Draw>
platform::Bitmap render(Draw draw)
{
    platform::Bitmap bitmap(300, 300);
    auto context = platform::Context::bitmapContext(bitmap);
    {
        // The inner block ends the drawing's time as current context before the context itself is
        // released.
        platform::Context::Scope current(context.get());
        draw();
    }
    // The context draws into this bitmap, so it is let go before the bitmap is handed to the
    // caller.
    context.reset();
    return bitmap;
}

// The most opaque pixel of a column.
platform::RGBA8 strongestInColumn(const platform::Bitmap& bitmap, int x)
{
    // Starts fully transparent, so an empty column answers alpha 0. Searching the column spares
    // the tests from knowing the exact row in which a horizontal line lands.
    platform::RGBA8 best{};
    for (int y = 0; y < bitmap.height(); ++y)
        if (bitmap.pixelRGBA8(x, y).a > best.a)
            best = bitmap.pixelRGBA8(x, y);
    return best;
}

} // namespace

TEST(GuidePixels, UsedLineDrawsMagentaStretchAndFaintChord)
{
    FakeTransformer transformer;
    auto modifiers = std::make_shared<platform::ModifierState>();
    platform::ServicesScope services(platform::Services{modifiers, nullptr, nullptr, nullptr, nullptr, nullptr});
    auto guide = line({0, 100}, {200, 100}, true);
    // Unused: nothing.
    platform::Bitmap blank = render([&] { guide->drawWithTransformer(&transformer, true, true); });
    EXPECT_EQ(strongestInColumn(blank, 100).a, 0);

    // Going through the controller marks the guide as used, which drawing requires. The point is 3
    // away from the line, within its tolerance of 10.
    DLMagnetController::shared().alignedDynamicMagnet(point({50, 103}), {guide}, true, true, &transformer);
    ASSERT_TRUE(guide->isUsed());
    platform::Bitmap bitmap = render([&] { guide->drawWithTransformer(&transformer, true, true); });
    // Along the stretch: magenta at 0.8 under the chord at 0.2.
    const platform::RGBA8 on = strongestInColumn(bitmap, 100);
    EXPECT_EQ(on.r, 255);
    EXPECT_EQ(on.g, 0);
    EXPECT_EQ(on.b, 255);
    // The chord at 0.2 covers what the stretch leaves open: 0.8 + 0.2 · 0.2 = 0.84, or about 214
    // of 255. The margin of 2 allows for rounding.
    EXPECT_NEAR(on.a, 255 * (0.8 + 0.2 * 0.2), 2);
    // Beyond the stretch only the chord.
    EXPECT_NEAR(strongestInColumn(bitmap, 260).a, 255 * 0.2, 2);
    // Guides switched off (no Command): not drawn.
    platform::Bitmap off = render([&] { guide->drawWithTransformer(&transformer, true, false); });
    // The guide is still marked used, so the blank result is due to the last argument.
    EXPECT_EQ(strongestInColumn(off, 100).a, 0);
}

TEST(GuidePixels, CoincidingEndsDrawACircleOfRadiusEight)
{
    platform::Bitmap bitmap = render([] {
        DLStaticMagnetLine::drawLine(DLLine{{150, 150}, {150, 150}}, false, platform::Rect(0, 0, 300, 300));
    });
    int inkNearRadius = 0, inkElsewhere = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            // Measured from the pixel's centre, hence the half; from its corner the ring would
            // appear shifted.
            const double r = std::hypot(x + 0.5 - 150, y + 0.5 - 150);
            const bool ink = bitmap.pixelRGBA8(x, y).a > 0;
            (std::fabs(r - 8) < 1.5 ? inkNearRadius : inkElsewhere) += ink;
        }
    // The circumference is 2π · 8, about 50 pixels, so more than 40 means a nearly complete ring
    // and not a few stray marks.
    EXPECT_GT(inkNearRadius, 40);
    EXPECT_EQ(inkElsewhere, 0);
    // Column 158 is 150 + 8, the right-hand rim; full red and blue show that the ring has the
    // guides' magenta.
    EXPECT_EQ(strongestInColumn(bitmap, 158).r, 255);
    EXPECT_EQ(strongestInColumn(bitmap, 158).b, 255);
}

TEST(GuidePixels, UserGuideDrawsOpaqueAcrossTheView)
{
    FakeTransformer transformer;
    auto modifiers = std::make_shared<platform::ModifierState>();
    platform::ServicesScope services(platform::Services{modifiers, nullptr, nullptr, nullptr, nullptr, nullptr});
    // The two points are 10 apart, yet the rows tested below reach from 5 to 295: an infinite
    // guide runs across the whole view.
    auto guide = DLStaticMagnetLineCustom::staticMagnetLineWithLine(DLLine{{50, 0}, {50, 10}}, true, nullptr, Value());
    DLMagnetController::shared().alignedDynamicMagnet(point({53, 20}), {guide}, true, true, &transformer);
    platform::Bitmap bitmap = render([&] { guide->drawWithTransformer(&transformer, true, true); });
    for (int y : {5, 150, 295}) {
        const platform::RGBA8 p = bitmap.pixelRGBA8(50, y);
        // Full opacity sets a user guide apart from an ordinary line, whose stretch is drawn at
        // 0.8 and whose chord at 0.2.
        EXPECT_EQ(p.a, 255) << y;
        EXPECT_EQ(p.r, 255) << y;
        EXPECT_EQ(p.g, 0) << y;
    }
    // The stroke fills column 50 and has to end before column 52, which keeps the guide thin.
    EXPECT_EQ(bitmap.pixelRGBA8(52, 150).a, 0);
}
