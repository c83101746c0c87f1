#include "foundation/BezierPathBoolean.h"

#include "foundation/BezierPathAdditions.h"
#include "PathTestSupport.h"
#include "platform/AffineTransform.h"
#include "platform/Assert.h"
#include "support/AreaOracleTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>

using namespace platform;
using namespace foundation;

namespace {

// The areas come from an independent scan-line computation (see the header).
using testsupport::areaOf;
using testsupport::areaOfOperation;

const std::function<bool(bool, bool)> kOperations[] = {
    [](bool a, bool b) { return a || b; },
    [](bool a, bool b) { return a && b; },
    [](bool a, bool b) { return a && !b; },
};
const char* const kOperationNames[] = {"union", "intersection", "difference"};

int countOf(const BezierPath& path, PathElementType type)
{
    return int(std::count_if(path.elements().begin(), path.elements().end(),
                             [type](const PathElement& e) { return e.type == type; }));
}

BezierPath ring(Point centre, double outer, double inner)
{
    BezierPath p = bezierPathWithCircleAtCenter(centre, outer);
    p.appendBezierPath(bezierPathWithCircleAtCenter(centre, inner).bezierPathByReversingPath());
    return p;
}

// A smooth closed path through points at angle a and radius r(a).
BezierPath smoothPolar(Point centre, int points, double turns, const std::function<double(double)>& r)
{
    std::vector<Point> p;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * turns * i / points, radius = r(a);
        p.push_back(Point{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    const auto at = [&](int i) { return p[size_t((i % points + points) % points)]; };
    BezierPath path;
    path.moveToPoint(at(0));
    for (int i = 0; i < points; ++i) {
        const Point p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        path.curveToPoint(p2, Point{p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6},
                          Point{p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6});
    }
    path.closePath();
    return path;
}

// Twice round the centre with a radius that differs between the turns: the
// path crosses itself.
BezierPath twiceRound(Point centre)
{
    return smoothPolar(centre, 48, 2, [](double a) { return 60 + 20 * std::sin(1.5 * a); });
}

// Four wavy rings inside one another: holes and islands by parity.
BezierPath nestedRings(Point centre)
{
    BezierPath path;
    for (int k = 0; k < 4; ++k)
        path.appendBezierPath(smoothPolar(centre, 12, 1, [k](double a) { return 15.0 * (k + 1) + 2 * std::sin(5 * a); }));
    return path;
}

BezierPath triangle(Point a, Point b, Point c)
{
    return pathtest::chain({a, b, c}, true);
}

} // namespace

TEST(BezierPathBoolean, AreasMatchAnIndependentComputation)
{
    struct Case {
        const char* what;
        BezierPath a, b;
    };
    BezierPath wavy;
    wavy.moveToPoint({-20, 0});
    wavy.curveToPoint({20, 0}, {-10, 30}, {10, -30});
    wavy.lineToPoint({20, 60});
    wavy.curveToPoint({-20, 60}, {10, 80}, {-10, 40});
    wavy.closePath();
    const Case cases[] = {
        {"two overlapping circles", bezierPathWithCircleAtCenter({0, 0}, 50), bezierPathWithCircleAtCenter({60, 0}, 50)},
        {"square and circle", BezierPath::bezierPathWithRect(Rect(0, 0, 80, 80)), bezierPathWithCircleAtCenter({80, 40}, 30)},
        {"ring and bar (a path with a hole)", ring({0, 0}, 50, 25), BezierPath::bezierPathWithRect(Rect(-60, -10, 120, 20))},
        {"rounded rect and triangle", BezierPath::bezierPathWithRoundedRect(Rect(0, 0, 100, 60), 20, 20),
         triangle({50, -30}, {130, 30}, {50, 90})},
        {"curved blob and square", wavy, BezierPath::bezierPathWithRect(Rect(-5, 10, 40, 40))},
        {"rects sharing edges", BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10)),
         BezierPath::bezierPathWithRect(Rect(5, 0, 10, 10))},
        {"circle inside a square", BezierPath::bezierPathWithRect(Rect(-100, -100, 200, 200)),
         bezierPathWithCircleAtCenter({10, 0}, 50)},
        {"far from the origin", bezierPathWithCircleAtCenter({1e5, 1e5}, 50),
         bezierPathWithCircleAtCenter({1e5 + 30, 1e5 + 20}, 40)},
        {"paths that cross themselves", twiceRound({0, 0}), twiceRound({30, 10})},
        {"nested rings", nestedRings({0, 0}), nestedRings({11, 6})},
    };
    for (const Case& c : cases) {
        for (int op = 0; op < 3; ++op) {
            const std::optional<BezierPath> result = bezierPathByApplyingOperation(c.a, op, c.b);
            const double expected = areaOfOperation(c.a, &c.b, kOperations[op]);
            ASSERT_TRUE(result.has_value()) << c.what << " " << kOperationNames[op];
            const double actual = areaOf(*result);
            EXPECT_NEAR(actual, expected, 0.005 * expected) << c.what << " " << kOperationNames[op];
        }
    }
}

TEST(BezierPathBoolean, UnionOfTwoCirclesKeepsTheArcs)
{
    const Point centres[2] = {{0, 0}, {60, 0}};
    const BezierPath a = bezierPathWithCircleAtCenter(centres[0], 50);
    const BezierPath b = bezierPathWithCircleAtCenter(centres[1], 50);
    const std::optional<BezierPath> result = bezierPathByApplyingOperation(a, DLBooleanOperationUnion, b);
    ASSERT_TRUE(result.has_value());
    // Each circle keeps the four quarter arcs outside the other, cut at the
    // crossings (30, ±40) and its own on-curve points: eight curves, no lines.
    EXPECT_EQ(countOf(*result, PathElementType::MoveTo), 1);
    EXPECT_EQ(countOf(*result, PathElementType::CurveTo), 8);
    EXPECT_EQ(countOf(*result, PathElementType::LineTo), 0);
    // Every curve follows one of the circles, all along.
    Point current{};
    for (const PathElement& e : result->elements()) {
        if (e.type == PathElementType::CurveTo) {
            const Point curve[4] = {current, e.points[0], e.points[1], e.points[2]};
            for (double t : {0.25, 0.5, 0.75}) {
                const Point p = cubicPointAt(curve, t);
                const double r = std::min(std::hypot(p.x - centres[0].x, p.y - centres[0].y),
                                          std::hypot(p.x - centres[1].x, p.y - centres[1].y));
                EXPECT_NEAR(r, 50, 0.05) << "at t " << t;
            }
        }
        current = e.endPoint();
    }
    // Neither input changed.
    EXPECT_EQ(a, bezierPathWithCircleAtCenter(centres[0], 50));
}

TEST(BezierPathBoolean, IntersectionKeepsTheInnerCurves)
{
    const BezierPath square = BezierPath::bezierPathWithRect(Rect(-100, -100, 200, 200));
    const BezierPath circle = bezierPathWithCircleAtCenter({0, 0}, 50);
    const std::optional<BezierPath> result = bezierPathByApplyingOperation(square, DLBooleanOperationIntersection, circle);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(countOf(*result, PathElementType::CurveTo), 4);
    EXPECT_EQ(countOf(*result, PathElementType::LineTo), 0);
    EXPECT_NEAR(result->bounds().maxX(), 50, 1e-3);
}

// Pieces so short or flat that the clipper sees each as a single edge still
// come back as the curves they were cut from: here the half-unit arc of a
// circle between its top point and the crossing with a bar's left edge.
TEST(BezierPathBoolean, OneEdgePiecesKeepTheirCurves)
{
    const BezierPath circle = bezierPathWithCircleAtCenter({0, 0}, 50);
    const BezierPath bar = BezierPath::bezierPathWithRect(Rect(0.5, 40, 20, 20));
    const std::optional<BezierPath> result = bezierPathByApplyingOperation(circle, DLBooleanOperationUnion, bar);
    ASSERT_TRUE(result.has_value());
    int shortArcs = 0;
    Point current{};
    for (const PathElement& e : result->elements()) {
        const Point end = e.endPoint();
        const bool fromBarToTop =
            std::hypot(current.x - 0.5, current.y - 50) < 0.05 && std::hypot(end.x, end.y - 50) < 1e-6;
        const bool fromTopToBar =
            std::hypot(current.x, current.y - 50) < 1e-6 && std::hypot(end.x - 0.5, end.y - 50) < 0.05;
        if (fromBarToTop || fromTopToBar) {
            ++shortArcs;
            ASSERT_EQ(e.type, PathElementType::CurveTo);
            const Point curve[4] = {current, e.points[0], e.points[1], e.points[2]};
            // Bulging out like the arc, not along the chord.
            const Point middle = cubicPointAt(curve, 0.5);
            const double chordMiddle = std::hypot((current.x + end.x) / 2, (current.y + end.y) / 2);
            EXPECT_GT(std::hypot(middle.x, middle.y), chordMiddle + 2e-4);
            EXPECT_NEAR(std::hypot(middle.x, middle.y), 50, 0.01);
        }
        current = end;
    }
    EXPECT_EQ(shortArcs, 1);
}

// The clipper may see a curve through fewer points where no other outline
// comes near it, but never where one does: a comb whose teeth end 0.02
// inside a circle, every degree round a quarter of it, is its own
// intersection with the circle, every tooth whole (a chord cutting across
// the curve 0.03 inside it would clip some tips and bring pieces of the
// circle in), and the union is the circle.
TEST(BezierPathBoolean, OutlinesJustInsideACurveAreNotCutByIt)
{
    const double radius = 50;
    std::vector<Point> teeth{{0, 0}};
    for (int degree = 1; degree <= 89; ++degree) {
        const double tip = degree * M_PI / 180, gap = (degree + 0.5) * M_PI / 180;
        teeth.push_back(Point{(radius - 0.02) * std::cos(tip), (radius - 0.02) * std::sin(tip)});
        teeth.push_back(Point{(radius - 3) * std::cos(gap), (radius - 3) * std::sin(gap)});
    }
    const BezierPath comb = pathtest::chain(teeth, true);
    const BezierPath circle = bezierPathWithCircleAtCenter({0, 0}, radius);

    const std::optional<BezierPath> inside = bezierPathByApplyingOperation(comb, DLBooleanOperationIntersection, circle);
    ASSERT_TRUE(inside.has_value());
    // The comb's own straight edges, one element each (the closing one
    // drawn too), nowhere near the circle.
    EXPECT_EQ(countOf(*inside, PathElementType::CurveTo) + countOf(*inside, PathElementType::LineTo),
              int(teeth.size()));
    Point current{};
    for (const PathElement& e : inside->elements()) {
        const Point curve[4] = {current, e.type == PathElementType::CurveTo ? e.points[0] : current,
                                e.type == PathElementType::CurveTo ? e.points[1] : e.endPoint(), e.endPoint()};
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const Point p = cubicPointAt(curve, t);
            EXPECT_LT(std::hypot(p.x, p.y), radius - 0.015) << "at t " << t;
        }
        current = e.endPoint();
    }
    const double combArea = areaOf(comb);
    EXPECT_NEAR(areaOf(*inside), combArea, 1e-4 * combArea);

    const std::optional<BezierPath> around = bezierPathByApplyingOperation(comb, DLBooleanOperationUnion, circle);
    ASSERT_TRUE(around.has_value());
    EXPECT_EQ(countOf(*around, PathElementType::CurveTo), 4);
    EXPECT_EQ(countOf(*around, PathElementType::LineTo), 0);
}

// A curve that meets nothing else, with a point of its own path beside it
// (the far end of the short line after it, which stops 0.03 beside the
// curve's last stretch; the boxes of the curve, its neighbours and the line
// after touch only along border lines), comes back as itself: the union with
// a square that crosses the path elsewhere has the curve's pieces (never a
// chord) from its start to its end, and the operation's area.
TEST(BezierPathBoolean, AnOwnPointBesideACurveThatMeetsNothingLeavesItWhole)
{
    const Point curve[4] = {{0, 0}, {5, 0}, {10, 5}, {10, 10}};
    const Point cut = cubicPointAt(curve, 0.97);
    const Point beside{cut.x + 0.03, cut.y};
    ASSERT_GT(beside.x, 10); // right of the curve's box
    BezierPath path;
    path.moveToPoint({20, -10});
    path.lineToPoint({0, -10});
    path.lineToPoint(curve[0]);
    path.curveToPoint(curve[3], curve[1], curve[2]);
    path.lineToPoint(beside);
    path.lineToPoint({20, beside.y});
    path.closePath();
    const BezierPath square = BezierPath::bezierPathWithRect(Rect(5, -15, 10, 10));
    const std::optional<BezierPath> result = bezierPathByApplyingOperation(path, DLBooleanOperationUnion, square);
    ASSERT_TRUE(result.has_value());
    // The parameter span of the curve the result's pieces of it cover.
    double covered = 0;
    Point current{};
    for (const PathElement& e : result->elements()) {
        const std::optional<CurveNearestPoint> from = hitTestCubic(curve, current, 0.001, false);
        const std::optional<CurveNearestPoint> to = hitTestCubic(curve, e.endPoint(), 0.001, false);
        if (e.type != PathElementType::MoveTo && from && to && std::fabs(to->t - from->t) > 0.01) {
            const Point piece[4] = {current, e.type == PathElementType::CurveTo ? e.points[0] : current,
                                    e.type == PathElementType::CurveTo ? e.points[1] : e.endPoint(), e.endPoint()};
            // A piece of the curve, not a chord.
            EXPECT_TRUE(hitTestCubic(curve, cubicPointAt(piece, 0.5), 0.01, false).has_value());
            covered += std::fabs(to->t - from->t);
        }
        current = e.endPoint();
    }
    EXPECT_NEAR(covered, 1, 1e-6);
    EXPECT_NEAR(areaOf(*result), areaOfOperation(path, &square, kOperations[0]), 0.005 * areaOf(*result));
}

TEST(BezierPathBoolean, DifferenceWithAHoleKeepsBothCircles)
{
    const BezierPath outer = bezierPathWithCircleAtCenter({0, 0}, 50);
    const BezierPath hole = bezierPathWithCircleAtCenter({0, 0}, 20);
    const std::optional<BezierPath> result = bezierPathByApplyingOperation(outer, DLBooleanOperationDifference, hole);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(countOf(*result, PathElementType::MoveTo), 2);
    EXPECT_EQ(countOf(*result, PathElementType::CurveTo), 8);
    EXPECT_FALSE(result->containsPoint({0, 0}));
    EXPECT_TRUE(result->containsPoint({35, 0}));
}

TEST(BezierPathBoolean, TrivialCases)
{
    const BezierPath square = BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    const BezierPath apart = BezierPath::bezierPathWithRect(Rect(50, 0, 10, 10));
    const BezierPath empty;

    // Disjoint shapes unite without clipping: both in one path.
    BezierPath both = square;
    both.appendBezierPath(apart);
    EXPECT_EQ(bezierPathByApplyingOperation(square, DLBooleanOperationUnion, apart), both);
    EXPECT_EQ(bezierPathByApplyingOperation(empty, DLBooleanOperationUnion, square), square);
    EXPECT_EQ(bezierPathByApplyingOperation(square, DLBooleanOperationUnion, empty), square);
    // Bounds that overlap while the shapes do not touch (a circle off a
    // triangle's long side, a disc in a ring's hole): still both side by side.
    // A disc inside a square is no such case: the union is the square's area.
    const std::pair<BezierPath, BezierPath> untouched[] = {
        {triangle({0, 0}, {100, 0}, {0, 100}), bezierPathWithCircleAtCenter({80, 80}, 10)},
        {ring({0, 0}, 50, 25), bezierPathWithCircleAtCenter({0, 0}, 10)},
    };
    for (const auto& [a, b] : untouched) {
        BezierPath sideBySide = a;
        sideBySide.appendBezierPath(b);
        EXPECT_EQ(bezierPathByApplyingOperation(a, DLBooleanOperationUnion, b), sideBySide);
    }
    const std::optional<BezierPath> covering = bezierPathByApplyingOperation(
        BezierPath::bezierPathWithRect(Rect(-20, -20, 40, 40)), DLBooleanOperationUnion,
        bezierPathWithCircleAtCenter({0, 0}, 10));
    ASSERT_TRUE(covering.has_value());
    EXPECT_NEAR(areaOf(*covering), 1600, 8);

    EXPECT_FALSE(bezierPathByApplyingOperation(square, DLBooleanOperationIntersection, apart).has_value());
    EXPECT_FALSE(bezierPathByApplyingOperation(square, DLBooleanOperationIntersection, empty).has_value());
    EXPECT_FALSE(bezierPathByApplyingOperation(empty, DLBooleanOperationDifference, square).has_value());
    EXPECT_EQ(bezierPathByApplyingOperation(square, DLBooleanOperationDifference, empty), square);
    EXPECT_EQ(bezierPathByApplyingOperation(square, DLBooleanOperationDifference, apart), square);

    for (int code : {3, -1, 7})
        EXPECT_FALSE(bezierPathByApplyingOperation(square, code, square).has_value()) << code;

    std::optional<BezierPath> result;
    EXPECT_FALSE(isTrivialCaseOfBooleanOperation(square, DLBooleanOperationUnion,
                                                 BezierPath::bezierPathWithRect(Rect(5, 5, 10, 10)), &result));
    EXPECT_FALSE(isTrivialCaseOfBooleanOperation(square, 3, apart, &result));
}

TEST(BezierPathBoolean, ExclusiveOrReturnsANewPath)
{
    const BezierPath a = BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    const BezierPath b = BezierPath::bezierPathWithRect(Rect(5, 5, 10, 10));
    const std::optional<BezierPath> result = pathFromExclusiveOrWithPath(a, b);
    ASSERT_TRUE(result.has_value());
    EXPECT_NEAR(areaOf(*result), 200 - 2 * 25, 0.5);
    EXPECT_FALSE(result->containsPoint({7, 7}));
    EXPECT_EQ(a, BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10)));

    const BezierPath apart = BezierPath::bezierPathWithRect(Rect(50, 0, 10, 10));
    BezierPath both = a;
    both.appendBezierPath(apart);
    EXPECT_EQ(pathFromExclusiveOrWithPath(a, apart), both);
    EXPECT_EQ(a.elementCount(), 5);
}

TEST(BezierPathBoolean, AdapterOperationsAndShortCuts)
{
    const BezierPath a = BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    const BezierPath b = BezierPath::bezierPathWithRect(Rect(5, 0, 10, 10));
    const BezierPath apart = BezierPath::bezierPathWithRect(Rect(50, 0, 10, 10));
    struct Case {
        const char* what;
        std::optional<BezierPath> result;
        double area; // < 0: none expected
    };
    const Case cases[] = {
        {"union", pathFromUnionWithPath(a, b), 150},
        {"intersection", pathFromIntersectionWithPath(a, b), 50},
        {"difference", pathFromDifferenceWithPath(a, b), 50},
        {"intersection apart", pathFromIntersectionWithPath(a, apart), -1},
        {"intersection with empty", pathFromIntersectionWithPath(a, BezierPath()), -1},
        {"difference of empty", pathFromDifferenceWithPath(BezierPath(), a), -1},
        {"difference apart", pathFromDifferenceWithPath(a, apart), 100},
        {"union apart", pathFromUnionWithPath(a, apart), 200},
    };
    for (const Case& c : cases) {
        if (c.area < 0) {
            EXPECT_FALSE(c.result.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(c.result.has_value()) << c.what;
        EXPECT_NEAR(areaOf(*c.result), c.area, 0.05) << c.what;
    }
    EXPECT_TRUE(intersectsPath(a, b));
    EXPECT_FALSE(intersectsPath(a, apart));
    // Edges that only touch share no area.
    EXPECT_FALSE(intersectsPath(a, BezierPath::bezierPathWithRect(Rect(10, 0, 10, 10))));
}

TEST(BezierPathBoolean, PolygonsThatCannotBeMadeGiveNoClip)
{
    BezierPath broken;
    broken.moveToPoint({0, 0});
    broken.lineToPoint({NAN, 5});
    broken.lineToPoint({5, 5});
    broken.closePath();
    EXPECT_FALSE(pathFromPath(broken, BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10)), GPCOperation::Union)
                     .has_value());
    BezierPath huge = BezierPath::bezierPathWithRect(Rect(0, 0, 1e300, 1e300));
    EXPECT_FALSE(pathFromPath(huge, BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10)), GPCOperation::Union)
                     .has_value());
}

TEST(BezierPathBoolean, HostileInputsGiveAPathOrNone)
{
    const BezierPath square = BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    BezierPath movesOnly;
    movesOnly.moveToPoint({1, 1});
    movesOnly.moveToPoint({2, 2});
    const BezierPath line = pathtest::chain({{-5, 5}, {20, 5}}, false);
    const BezierPath selfCrossing = pathtest::chain({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
    const BezierPath inputs[] = {
        pathtest::chain({{0, 0}, {NAN, 5}, {5, 5}}, true),
        BezierPath::bezierPathWithRect(Rect(-1e300, -1e300, 2e300, 2e300)),
        movesOnly,
        line,
        selfCrossing,
    };
    // Each runs to an answer: no crash, no hang, no undefined behaviour (the
    // sanitizers watch the conversions to the clipper's integers).
    for (const BezierPath& input : inputs) {
        for (int op = 0; op < 3; ++op) {
            bezierPathByApplyingOperation(input, op, square);
            bezierPathByApplyingOperation(square, op, input);
        }
    }
    // A line has no area: taking it away leaves the square.
    const std::optional<BezierPath> cut = bezierPathByApplyingOperation(square, DLBooleanOperationDifference, line);
    ASSERT_TRUE(cut.has_value());
    EXPECT_NEAR(areaOf(*cut), 100, 0.05);
    // A bow tie read even-odd against a square covering it: the two triangles.
    const std::optional<BezierPath> both =
        bezierPathByApplyingOperation(selfCrossing, DLBooleanOperationIntersection, square);
    ASSERT_TRUE(both.has_value());
    EXPECT_NEAR(areaOf(*both), 50, 0.05);
}

TEST(BezierPathBoolean, PolygonRecords)
{
    const std::optional<GPCPolygon> closed = gpcPolygonWithFlatness(triangle({0, 0}, {10, 0}, {0, 10}), 0.01);
    ASSERT_TRUE(closed.has_value());
    ASSERT_EQ(closed->contours.size(), 1u);
    EXPECT_EQ(closed->contours[0].size(), 3u);

    const std::optional<GPCPolygon> openPolygon = gpcPolygon(pathtest::chain({{0, 0}, {10, 0}, {0, 10}}, false));
    ASSERT_TRUE(openPolygon.has_value());
    ASSERT_EQ(openPolygon->contours.size(), 1u);
    EXPECT_EQ(openPolygon->contours[0], (std::vector<Point>{{0, 0}, {10, 0}}));

    const GPCPolygon twoContours{{{{0, 0}, {4, 0}, {4, 4}}, {}, {{10, 10}, {12, 10}, {12, 12}, {10, 12}}}};
    const BezierPath path = bezierPathWithGPCPolygon(twoContours);
    EXPECT_EQ(path.windingRule(), WindingRule::EvenOdd);
    int moves = 0, lines = 0, curves = 0, closes = 0;
    getPathMoveToCount(path, &moves, &lines, &curves, &closes);
    EXPECT_EQ(moves, 2); // the empty contour draws nothing
    EXPECT_EQ(lines, 5);
    EXPECT_EQ(curves, 0);
    EXPECT_EQ(closes, 2);
    getPathMoveToCount(path, nullptr, &lines, nullptr, nullptr);
    EXPECT_EQ(lines, 5);

    // Curves come back as many short lines at the clipper's flatness.
    const BezierPath flat = bezierPathByGPCFlatteningPath(bezierPathWithCircleAtCenter({0, 0}, 10));
    getPathMoveToCount(flat, &moves, &lines, &curves, &closes);
    EXPECT_EQ(curves, 0);
    EXPECT_GT(lines, 40);
}

TEST(BezierPathBoolean, SubpathCounts)
{
    BezierPath p = BezierPath::bezierPathWithRect(Rect(0, 0, 1, 1)); // 5 elements
    p.moveToPoint({5, 5});
    p.lineToPoint({6, 6}); // 2 more
    struct Case {
        int index, expected;
    };
    for (const Case& c : {Case{0, 5}, Case{2, 3}, Case{4, 1}, Case{5, 2}, Case{6, 1}, Case{40, 1}})
        EXPECT_EQ(subPathCountStartingAtElement(p, c.index), c.expected) << c.index;
}

TEST(BezierPathBoolean, PointsOfInterest)
{
    const std::vector<Point> points = {{0, 0}, {10, 0}, {10.0005, 0.0005}, {0, 10}, {10, 0}};
    EXPECT_EQ(arrayOfPointsByRemovingDuplicatesFromArray(points), (std::vector<Point>{{0, 0}, {10, 0}, {0, 10}}));
    // 0.001 apart is no longer a duplicate.
    EXPECT_EQ(arrayOfPointsByRemovingDuplicatesFromArray({{0, 0}, {0.001, 0}}).size(), 2u);

    struct Case {
        Point p;
        bool inside;
        Point nearest;
    };
    const std::vector<Point> interest = {{0, 0}, {4, 0}, {0, 4}};
    const Case cases[] = {
        {{0, 0.5}, true, {0, 0}},     // exactly 0.5 away still counts
        {{0, 0.5001}, false, {0, 0}},
        {{2, 2}, false, {0, 0}},      // a three-way tie: the earliest
        {{4, 1}, false, {4, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPoint(c.p, interest), c.inside) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(nearestToPoint(c.p, interest), c.nearest) << c.p.x << ", " << c.p.y;
    }
    EXPECT_NEAR(distanceOfPoint({4, 1}, interest), 1, 1e-12);
    EXPECT_EQ(nearestToPoint({3, 3}, {}), (Point{0, 0}));
    EXPECT_FALSE(isPoint({0, 0}, {}));
}

TEST(BezierPathBoolean, CuttingIntoSegments)
{
    // Without points of interest inside: one segment per line, curve and close.
    BezierPath p;
    p.moveToPoint({0, 0});
    p.lineToPoint({10, 0});
    p.curveToPoint({10, 10}, {15, 3}, {15, 7});
    p.closePath();
    const std::vector<DLCurveSegment> whole = segmentsForPointsOfInterest(p, allPathPoints(p));
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[0], (DLCurveSegment{{0, 0}, {10, 0}, {0, 0}, {10, 0}}));
    EXPECT_EQ(whole[1], (DLCurveSegment{{10, 0}, {10, 10}, {15, 3}, {15, 7}}));
    EXPECT_EQ(whole[2], (DLCurveSegment{{10, 10}, {0, 0}, {10, 10}, {0, 0}}));

    // A point on the curve cuts it there; the pieces meet at that point.
    const DLCurveSegment curve = whole[1];
    const Point middle = DLCurveSegmentPointAt(curve, 0.5);
    const std::vector<DLCurveSegment> pieces = segmentsForPointsOfInterest({middle, {100, 100}}, curve);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0].end.x, middle.x, 1e-6);
    EXPECT_NEAR(pieces[0].end.y, middle.y, 1e-6);
    EXPECT_EQ(pieces[0].end, pieces[1].start);
    EXPECT_EQ(pieces[0].start, curve.start);
    EXPECT_EQ(pieces[1].end, curve.end);
    // Points near the ends do not cut.
    EXPECT_EQ(segmentsForPointsOfInterest({curve.start, curve.end}, curve).size(), 1u);
}

// A long curve's box holds many points far from the curve, which must not
// cut it, and points on it or within the cut tolerance (2) of it anywhere
// along it, also where it bulges far from the chords between a few of its
// points, which must.
TEST(BezierPathBoolean, PointsAlongALongCurveCutItAndPointsFarFromItDoNot)
{
    const struct {
        const char* what;
        DLCurveSegment curve;
    } cases[] = {
        {"a wave", {{0, 0}, {3000, 0}, {1000, 1200}, {2000, -800}}},
        {"a bend", {{0, 0}, {2000, 2000}, {1100, 0}, {2000, 900}}},
        {"a loop", {{0, 0}, {400, 0}, {2400, 1600}, {-2000, 1600}}},
        {"a narrow arch", {{0, 0}, {60, 0}, {-400, 2500}, {460, 2500}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Point curve[4] = {c.curve.start, c.curve.control1, c.curve.control2, c.curve.end};
        // On the curve at every sixteenth, and 1.5 beside it (along the
        // normal) between them.
        std::vector<Point> cutting;
        for (int k = 1; k < 32; ++k) {
            const double t = k / 32.0;
            const Point on = platform::cubicPointAt(curve, t);
            if (k % 2 == 0) {
                cutting.push_back(on);
                continue;
            }
            const Point ahead = platform::cubicPointAt(curve, t + 1e-6), behind = platform::cubicPointAt(curve, t - 1e-6);
            const double length = std::hypot(ahead.x - behind.x, ahead.y - behind.y);
            cutting.push_back(Point{on.x - (ahead.y - behind.y) / length * 1.5, on.y + (ahead.x - behind.x) / length * 1.5});
        }
        // Points of the control points' box farther than 2.5 from the curve.
        std::vector<Point> far;
        std::mt19937 random(3);
        std::uniform_real_distribution<double> u(0, 1);
        double minX = curve[0].x, maxX = minX, minY = curve[0].y, maxY = minY;
        for (const Point& q : curve)
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x), minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
        while (far.size() < 400) {
            const Point p{minX + u(random) * (maxX - minX), minY + u(random) * (maxY - minY)};
            if (platform::nearestPointOnCubic(curve, p).distance > 2.5)
                far.push_back(p);
        }
        std::vector<Point> all = far;
        all.insert(all.end(), cutting.begin(), cutting.end());
        const std::vector<DLCurveSegment> pieces = segmentsForPointsOfInterest(all, c.curve);
        ASSERT_EQ(pieces.size(), cutting.size() + 1);
        for (size_t i = 0; i < cutting.size(); ++i)
            EXPECT_LT(std::hypot(pieces[i].end.x - cutting[i].x, pieces[i].end.y - cutting[i].y), 1.5 + 1e-9) << i;
        EXPECT_EQ(segmentsForPointsOfInterest(far, c.curve).size(), 1u);
    }
}

namespace {

// The signed area of the closed path through the segments, finely flattened.
double signedAreaOfSegments(const std::vector<DLCurveSegment>& segments)
{
    BezierPath path;
    path.moveToPoint(segments.front().start);
    for (const DLCurveSegment& s : segments)
        path.curveToPoint(s.end, s.control1, s.control2);
    path.closePath();
    double twice = 0;
    Point first{}, last{};
    const BezierPath flat = path.flattened(1e-6);
    for (const PathElement& e : flat.elements()) {
        if (e.type == PathElementType::MoveTo) {
            first = last = e.points[0];
            continue;
        }
        const Point p = e.type == PathElementType::ClosePath ? first : e.points[0];
        twice += last.x * p.y - p.x * last.y;
        last = p;
    }
    return twice / 2;
}

} // namespace

// A crossing kept for several curves may lie a little beside one of them.
// Cut there, the curve's pieces must meet at that point without sweeping
// more or less area than the curve: two outlines a thousandth apart leave
// crescents thinner than the area a bent piece would add along its length.
TEST(BezierPathBoolean, APointJustBesideACurveCutsItWithoutChangingItsArea)
{
    const DLCurveSegment wave{{0, 0}, {300, 0}, {100, 120}, {200, -80}};
    const DLCurveSegment bend{{0, 0}, {200, 200}, {110, 0}, {200, 90}};
    const struct {
        DLCurveSegment curve;
        double t, beside;
    } cases[] = {{wave, 0.5, 0.0015}, {wave, 0.3, -0.0015}, {wave, 0.8, 0.001},
                 {bend, 0.5, -0.0015}, {bend, 0.2, 0.0015}, {bend, 0.9, -0.0008}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " beside " << c.beside);
        const Point curve[4] = {c.curve.start, c.curve.control1, c.curve.control2, c.curve.end};
        const Point on = platform::cubicPointAt(curve, c.t);
        const Point ahead = platform::cubicPointAt(curve, c.t + 1e-6), behind = platform::cubicPointAt(curve, c.t - 1e-6);
        const Point d{ahead.x - behind.x, ahead.y - behind.y};
        const double length = std::hypot(d.x, d.y);
        const Point at{on.x - d.y / length * c.beside, on.y + d.x / length * c.beside};
        const std::vector<DLCurveSegment> pieces = segmentsForPointsOfInterest({at}, c.curve);
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_EQ(pieces[0].end, at);
        EXPECT_EQ(pieces[1].start, at);
        // Bent along its length, a piece 300 long would change it by about 0.1.
        EXPECT_NEAR(signedAreaOfSegments(pieces), signedAreaOfSegments({c.curve}), 1e-3);
        // Still along the curve: the pieces stray no farther than the point.
        for (const DLCurveSegment& piece : pieces) {
            const Point p[4] = {piece.start, piece.control1, piece.control2, piece.end};
            for (double t = 0; t <= 1; t += 1.0 / 64)
                EXPECT_LT(platform::nearestPointOnCubic(curve, platform::cubicPointAt(p, t)).distance,
                          2 * std::fabs(c.beside));
        }
    }
}

TEST(BezierPathBoolean, SegmentsFromAndForUnification)
{
    const std::vector<DLCurveSegment> segments = {
        {{0, 0}, {10, 0}, {0, 0}, {10, 0}},
        {{10, 0}, {10, 10}, {10, 0}, {10, 10}},
        {{20, 20}, {30, 20}, {20, 20}, {30, 20}},
    };
    const BezierPath drawn = bezierPathFromSegments(segments);
    std::vector<PathElementType> types;
    for (const PathElement& e : drawn.elements())
        types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<PathElementType>{PathElementType::MoveTo, PathElementType::CurveTo,
                                                   PathElementType::CurveTo, PathElementType::MoveTo,
                                                   PathElementType::CurveTo}));

    // Two crossing squares: each edge that is crossed is cut in two.
    const BezierPath a = BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    const BezierPath b = BezierPath::bezierPathWithRect(Rect(5, 5, 10, 10));
    EXPECT_EQ(segmentsForUnificationWithBezierPath(a, b).size(), 4u + 4u + 2u + 2u);
}

TEST(BezierPathBoolean, CyclesStartAndEndOnTheFirstVertex)
{
    const BezierPath square = BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    const std::vector<std::vector<Point>> cycles = cycledPathArraysForPointsOfInterest(square, {{10, 10}});
    ASSERT_EQ(cycles.size(), 1u);
    // The list is the four corners and the start again (five points); the
    // cycle runs through the list twice over from the vertex, one point longer.
    EXPECT_EQ(cycles[0], (std::vector<Point>{{10, 10}, {0, 10}, {0, 0}, {0, 0}, {10, 0}, {10, 10}}));

    BezierPath tiny;
    tiny.moveToPoint({0, 0});
    tiny.lineToPoint({1, 0});
    EXPECT_TRUE(cycledPathArraysForPointsOfInterest(tiny, {}).empty());
}

TEST(BezierPathBoolean, ChoosingTheBestSegment)
{
    const DLCurveSegment arc{{0, 0}, {10, 0}, {0, 5}, {10, 5}};
    const DLCurveSegment other{{0, 0}, {10, 0}, {0, -5}, {10, -5}};
    const std::vector<Point> run = {DLCurveSegmentPointAt(arc, 0.3), DLCurveSegmentPointAt(arc, 0.7)};

    EXPECT_EQ(bestSegmentForPoints(run, {0, 0}, {10, 0}, {other, arc}, {}), arc);
    // Found the other way round, the segment is turned to run from start to end.
    EXPECT_EQ(bestSegmentForPoints(run, {10, 0}, {0, 0}, {other, arc}, {}),
              (DLCurveSegment{{10, 0}, {0, 0}, {10, 5}, {0, 5}}));
    EXPECT_LT(segmentFitness(arc, run), 1e-6);
    EXPECT_DOUBLE_EQ(segmentFitness(other, run), 200);

    testsupport::LogCapture log;
    EXPECT_EQ(bestSegmentForPoints(run, {0, 0}, {10, 0}, {}, {}), (DLCurveSegment{{0, 0}, {10, 0}, {0, 0}, {10, 0}}));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("DID NOT FIND ANY MATCHING SEGMENTS! start: ")));
}

TEST(BezierPathBoolean, DumpSegmentsLogsEachSegment)
{
    testsupport::LogCapture log;
    dumpSegments({{{1, 2}, {3.25, 4}, {0, 0}, {0, 0}}});
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("segment begin 1.000 2.000    end: 3.250 4.000")});
}

// Identical inputs coincide edge for edge: union and intersection give the
// input back with its curves, the difference is empty.
TEST(BezierPathBoolean, IdenticalInputsGiveTheInputBackWithItsCurves)
{
    const BezierPath circle = bezierPathWithCircleAtCenter({10, 20}, 40);
    for (int op = 0; op < 3; ++op) {
        SCOPED_TRACE(kOperationNames[op]);
        const std::optional<BezierPath> result = bezierPathByApplyingOperation(circle, op, BezierPath(circle));
        ASSERT_TRUE(result.has_value());
        const double expected = areaOfOperation(circle, &circle, kOperations[op]);
        EXPECT_NEAR(areaOf(*result), expected, 0.005 * expected + 1e-9);
        if (op == DLBooleanOperationDifference) {
            EXPECT_TRUE(result->isEmpty());
        } else {
            EXPECT_EQ(countOf(*result, PathElementType::CurveTo), countOf(circle, PathElementType::CurveTo));
            EXPECT_EQ(countOf(*result, PathElementType::LineTo), 0);
        }
    }
}

// Edges that coincide without the paths being equal (the same outline run
// the other way, or starting elsewhere) are handled as coincident: the curves
// come back, and the areas are those of the operation.
TEST(BezierPathBoolean, CoincidentOutlinesKeepTheirCurves)
{
    const BezierPath circle = bezierPathWithCircleAtCenter({10, 20}, 40);
    BezierPath rotated = circle;
    // A quarter turn about the centre: the same circle, its points moved on.
    rotated.transformUsingAffineTransform(AffineTransform::concat(
        AffineTransform::concat(AffineTransform::translation(-10, -20), AffineTransform::rotationByRadians(M_PI / 2)),
        AffineTransform::translation(10, 20)));
    const struct {
        const char* what;
        BezierPath other;
    } cases[] = {
        {"run the other way", circle.bezierPathByReversingPath()},
        {"starting a quarter turn on", rotated},
    };
    for (const auto& c : cases) {
        for (int op = 0; op < 3; ++op) {
            SCOPED_TRACE(testing::Message() << c.what << " " << kOperationNames[op]);
            const std::optional<BezierPath> result = bezierPathByApplyingOperation(circle, op, c.other);
            const double expected = areaOfOperation(circle, &c.other, kOperations[op]);
            if (op == DLBooleanOperationDifference) {
                EXPECT_TRUE(!result || areaOf(*result) < 0.005 * areaOf(circle));
                continue;
            }
            ASSERT_TRUE(result.has_value());
            EXPECT_NEAR(areaOf(*result), expected, 0.005 * expected);
            EXPECT_GE(countOf(*result, PathElementType::CurveTo), 4);
            EXPECT_EQ(countOf(*result, PathElementType::LineTo), 0);
        }
    }
}

// An operation writes at most one line per kind of trouble, however many
// segments are involved.
TEST(BezierPathBoolean, AnOperationLogsAtMostOneLine)
{
    BezierPath many;
    BezierPath others;
    for (int i = 0; i < 40; ++i) {
        many.appendBezierPath(bezierPathWithCircleAtCenter({i * 7.0, 0}, 5));
        others.appendBezierPath(bezierPathWithCircleAtCenter({i * 7.0 + 3, 2}, 5));
    }
    testsupport::LogCapture log;
    for (int op = 0; op < 3; ++op)
        ASSERT_TRUE(bezierPathByApplyingOperation(many, op, others).has_value());
    EXPECT_LE(log.lines.size(), 3) << log.lines.join(QLatin1Char('\n')).left(2000).toStdString();
}

// Subpaths that enclose nothing (a lone move-to, a move-to closed at once)
// add no area, and an open subpath is closed as a polygon: the operation's
// area follows those polygons.
TEST(BezierPathBoolean, SubpathsThatEncloseNothingChangeNoArea)
{
    const BezierPath circle = bezierPathWithCircleAtCenter({10, 20}, 40);
    const BezierPath square = BezierPath::bezierPathWithRect(Rect(0, 0, 60, 60));
    BezierPath withExtras;
    withExtras.moveToPoint({-300, -300});
    withExtras.appendBezierPath(circle);
    withExtras.moveToPoint({200, 200});
    withExtras.closePath();
    BezierPath openSquare; // a square whose last edge is implied, its last point left out
    openSquare.moveToPoint({0, 0});
    openSquare.lineToPoint({60, 0});
    openSquare.lineToPoint({60, 60});
    openSquare.lineToPoint({0, 60});
    openSquare.lineToPoint({0, 30});
    const struct {
        const char* name;
        const BezierPath& path;
        const BezierPath& same; // what it comes to as polygons
    } cases[] = {{"extras", withExtras, circle}, {"open square", openSquare, square}};
    for (const auto& c : cases)
        for (int op = 0; op < 3; ++op) {
            SCOPED_TRACE(std::string(c.name) + " " + kOperationNames[op]);
            const std::optional<BezierPath> result = bezierPathByApplyingOperation(c.path, op, square);
            const std::optional<BezierPath> expected = bezierPathByApplyingOperation(c.same, op, square);
            ASSERT_EQ(result.has_value(), expected.has_value());
            if (result)
                EXPECT_NEAR(areaOf(*result), areaOf(*expected), 0.005 * areaOf(*expected) + 1e-6);
        }
}

// The polygon records of a path are those of its flattened copy, one
// contour a subpath less its last element, whatever the subpaths are made
// of: curves, open ends, lone move-tos, a move-to closed at once.
TEST(BezierPathBoolean, PolygonRecordsFollowTheFlattenedSubpaths)
{
    BezierPath path;
    path.moveToPoint({0, 0});
    path.curveToPoint({40, 0}, {10, 30}, {30, -30});
    path.lineToPoint({40, 40});
    path.closePath();
    path.moveToPoint({100, 100}); // a lone move-to
    path.moveToPoint({50, 50});   // an open subpath with a curve
    path.lineToPoint({60, 50});
    path.curveToPoint({80, 70}, {70, 50}, {80, 60});
    path.moveToPoint({90, 90}); // closed at once
    path.closePath();
    path.appendBezierPath(bezierPathWithCircleAtCenter({-20, -20}, 7));
    for (const double flatness : {0.01, 0.5}) {
        const BezierPath flat = path.flattened(flatness);
        GPCPolygon expected;
        for (const BezierPath::Subpath& s : flat.subpaths()) {
            std::vector<Point> contour;
            for (int i = s.firstElement; i < s.firstElement + s.elementCount - 1; ++i)
                if (flat.element(i).type != PathElementType::ClosePath)
                    contour.push_back(flat.element(i).points[0]);
            expected.contours.push_back(contour);
        }
        const std::optional<GPCPolygon> polygon = gpcPolygonWithFlatness(path, flatness);
        ASSERT_TRUE(polygon.has_value());
        EXPECT_EQ(polygon->contours, expected.contours) << flatness;
    }
}

// Two circles that meet at a shallow angle: near each crossing the outlines
// run within a fraction of a unit of each other, so the cuts made for one
// outline's points and crossings land on the other beside them. The areas
// are the lens formula's, and every boundary piece comes back as an arc of
// one of the circles, never as a chord.
TEST(BezierPathBoolean, CirclesMeetingAtAShallowAngleKeepTheirArcs)
{
    const double r = 50;
    const double unit = 1 / std::hypot(3.0, 2.0);
    const Point shifts[] = {{0, 3}, {0, 4}, {0, -4}, {3, 2}, {-3, 2}, {3, -2}, {2, 3},
                            {0.05 * 3 * unit, 0.05 * 2 * unit}, {0.3 * 3 * unit, 0.3 * 2 * unit},
                            {3 * unit, 2 * unit}};
    for (const Point& shift : shifts) {
        const BezierPath a = BezierPath::bezierPathWithOvalInRect(Rect(-r, -r, 2 * r, 2 * r));
        const BezierPath b = BezierPath::bezierPathWithOvalInRect(Rect(-r + shift.x, -r + shift.y, 2 * r, 2 * r));
        const double d = std::hypot(shift.x, shift.y);
        const double lens = 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
        const struct {
            int operation;
            double area;
        } expected[] = {{DLBooleanOperationIntersection, lens}, {DLBooleanOperationDifference, M_PI * r * r - lens}};
        for (const auto& e : expected) {
            SCOPED_TRACE(testing::Message() << "shift (" << shift.x << ", " << shift.y << ") "
                                            << kOperationNames[e.operation]);
            const std::optional<BezierPath> result = bezierPathByApplyingOperation(a, e.operation, b);
            ASSERT_TRUE(result.has_value());
            EXPECT_NEAR(areaOf(*result), e.area, 1e-3 * e.area);
            EXPECT_EQ(countOf(*result, PathElementType::LineTo), 0);
            Point current{};
            for (const PathElement& el : result->elements()) {
                if (el.type == PathElementType::CurveTo) {
                    const Point curve[4] = {current, el.points[0], el.points[1], el.points[2]};
                    for (double t : {0.25, 0.5, 0.75}) {
                        const Point p = cubicPointAt(curve, t);
                        const double off = std::min(std::fabs(std::hypot(p.x, p.y) - r),
                                                    std::fabs(std::hypot(p.x - shift.x, p.y - shift.y) - r));
                        // The four-curve circle strays up to 0.0135 from the true one.
                        EXPECT_LT(off, 0.02) << "at t " << t;
                    }
                }
                current = el.endPoint();
            }
        }
    }
}

// Straight outlines where a corner of one lies closer to a crossing with the
// other than the radius a point of interest is recognised in (0.05): the
// short edge between them is an edge of the result, and dropping it would cut
// a sliver off (here 0.075 of a 100-square, and 0.27 of a star's 248). The
// areas of straight outlines come back exact (the star's are shapely's).
TEST(BezierPathBoolean, ACornerBesideACrossingKeepsTheEdgeBetweenThem)
{
    BezierPath star;
    for (int i = 0; i < 18; ++i) {
        const double a = M_PI * i / 9, radius = i % 2 ? 25.92831 : 44.65343;
        if (i == 0)
            star.moveToPoint({radius, 0});
        else
            star.lineToPoint({radius * std::cos(a), radius * std::sin(a)});
    }
    star.closePath();
    const struct {
        const char* what;
        BezierPath a, b;
        double areas[3]; // union, intersection, difference
    } cases[] = {
        {"a square and one whose corner is 0.03 from a crossing", BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10)),
         BezierPath::bezierPathWithRect(Rect(9.97, 5, 10, 10)), {199.85, 0.15, 99.85}},
        {"a star and itself moved (0.5, -2)", star, star.transformedBy(AffineTransform::translation(0.5, -2)),
         {3812.012805950081, 3315.7497624682946, 248.13152174089382}},
    };
    for (const auto& c : cases) {
        for (int op = 0; op < 3; ++op) {
            SCOPED_TRACE(testing::Message() << c.what << " " << kOperationNames[op]);
            const std::optional<BezierPath> result = bezierPathByApplyingOperation(c.a, op, c.b);
            ASSERT_TRUE(result.has_value());
            // Pieces of straight outlines are straight, whatever element
            // draws them: the polygon of the end points is the result (its
            // contours turn one way, the holes' the other).
            double area = 0;
            for (const BezierPath::Subpath& sub : result->subpaths()) {
                const Point first = result->element(sub.firstElement).endPoint();
                Point from = first;
                for (int i = sub.firstElement + 1; i < sub.firstElement + sub.elementCount; ++i) {
                    const Point to = result->element(i).endPoint();
                    area += (from.x * to.y - to.x * from.y) / 2;
                    from = to;
                }
                area += (from.x * first.y - first.x * from.y) / 2;
            }
            EXPECT_NEAR(std::fabs(area), c.areas[op], 1e-6 * c.areas[op]);
        }
    }
}

namespace {

// The exact area a closed path of lines and cubics encloses, by Green's
// theorem on each element (Gauss-Legendre of order 8 integrates the degree-5
// polynomials exactly); contours are signed by their direction.
double exactArea(const BezierPath& path)
{
    static const double nodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
    static const double weights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    const auto cubicArea = [&](const Point c[4]) {
        double sum = 0;
        for (int k = 0; k < 8; ++k) {
            const double t = 0.5 * (1 + (k < 4 ? nodes[k] : -nodes[k - 4])), w = 0.5 * weights[k % 4], u = 1 - t;
            const Point p = cubicPointAt(c, t);
            const Point d{3 * u * u * (c[1].x - c[0].x) + 6 * u * t * (c[2].x - c[1].x) + 3 * t * t * (c[3].x - c[2].x),
                          3 * u * u * (c[1].y - c[0].y) + 6 * u * t * (c[2].y - c[1].y) + 3 * t * t * (c[3].y - c[2].y)};
            sum += w * (p.x * d.y - p.y * d.x) / 2;
        }
        return sum;
    };
    double area = 0;
    Point current{}, start{};
    for (const PathElement& e : path.elements()) {
        Point c[4] = {current, current, current, current};
        switch (e.type) {
        case PathElementType::MoveTo:
            start = e.points[0];
            break;
        case PathElementType::LineTo:
            c[2] = c[3] = e.points[0];
            area += cubicArea(c);
            break;
        case PathElementType::CurveTo:
            c[1] = e.points[0], c[2] = e.points[1], c[3] = e.points[2];
            area += cubicArea(c);
            break;
        case PathElementType::ClosePath:
            c[2] = c[3] = start;
            area += cubicArea(c);
            break;
        }
        current = e.type == PathElementType::ClosePath ? start : e.endPoint();
    }
    return area;
}

} // namespace

// A shape minus itself moved along an axis leaves a crescent whose area is
// the move times the shape's extent across it, however thin: here moves
// from 0.001 to 0.3, below and near the flatness the outlines are clipped
// at, where the two outlines run closer together than their chords stray
// from them and cross each other at a very shallow angle. The intersection
// is the rest of the shape. The curves come back whole, so the areas are
// those of the curves, exactly.
TEST(BezierPathBoolean, AShapeMinusItselfMovedALittleLeavesItsCrescent)
{
    const double r = 37.73447;
    const struct {
        const char* what;
        BezierPath shape;
        Point move;
        double extent; // across the move
    } cases[] = {
        {"a circle moved 0.3 along x", BezierPath::bezierPathWithOvalInRect(Rect(-r, -r, 2 * r, 2 * r)), {0.3, 0}, 2 * r},
        {"a circle moved 0.001 along y", BezierPath::bezierPathWithOvalInRect(Rect(-r, -r, 2 * r, 2 * r)), {0, 0.001},
         2 * r},
        {"an oval moved 0.3 along y", BezierPath::bezierPathWithOvalInRect(Rect(-31.25, -48.84, 62.5, 97.68)), {0, 0.3},
         62.5},
        {"a rounded rectangle moved 0.05 along x",
         BezierPath::bezierPathWithRoundedRect(Rect(-30, -20, 60, 40), 10, 10), {-0.05, 0}, 40},
    };
    for (const auto& c : cases) {
        const BezierPath moved = c.shape.transformedBy(AffineTransform::translation(c.move.x, c.move.y));
        const double crescent = std::hypot(c.move.x, c.move.y) * c.extent;
        const double whole = std::fabs(exactArea(c.shape));
        const struct {
            int operation;
            double area;
        } expected[] = {{DLBooleanOperationDifference, crescent}, {DLBooleanOperationIntersection, whole - crescent}};
        for (const auto& e : expected) {
            SCOPED_TRACE(testing::Message() << c.what << " " << kOperationNames[e.operation]);
            const std::optional<BezierPath> result = bezierPathByApplyingOperation(c.shape, e.operation, moved);
            ASSERT_TRUE(result.has_value());
            EXPECT_NEAR(std::fabs(exactArea(*result)), e.area, 1e-3 * e.area);
        }
    }
}

// Scribbles that cross themselves and each other many times, read
// even-odd: the pieces between the crossings are many and short, and
// several crossings of different pairs of curves lie close together. Every
// operation keeps the area the scan-line count gives. The cases: two
// scribbles of five curves (a piece of about 1,066 units² of the union went
// missing once), and two of 100 curves through random points, joined
// smoothly, the second moved by (30, 20) (the union came out 1.85 % short).
TEST(BezierPathBoolean, SelfCrossingScribblesKeepTheirArea)
{
    const auto scribble = [](Point start, std::initializer_list<std::array<Point, 3>> curves) {
        BezierPath p;
        p.moveToPoint(start);
        for (const auto& c : curves)
            p.curveToPoint(c[2], c[0], c[1]);
        p.closePath();
        return p;
    };
    const auto smoothThroughRandomPoints = [](std::mt19937& random, int count, Point offset) {
        std::uniform_real_distribution<double> coordinate(-100, 100);
        std::vector<Point> points(size_t(count), Point{});
        for (Point& p : points)
            p = Point{offset.x + coordinate(random), offset.y + coordinate(random)};
        const auto at = [&](int i) { return points[size_t((i % count + count) % count)]; };
        BezierPath path;
        path.moveToPoint(at(0));
        for (int i = 0; i < count; ++i) {
            const Point p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
            path.curveToPoint(p2, Point{p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6},
                              Point{p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6});
        }
        path.closePath();
        return path;
    };
    std::mt19937 random(11);
    const BezierPath hundredA = smoothThroughRandomPoints(random, 100, {0, 0});
    const BezierPath hundredB = smoothThroughRandomPoints(random, 100, {30, 20});
    const struct {
        const char* what;
        BezierPath a, b;
    } cases[] = {
        {"five curves each",
         scribble({58.887, 10.571}, {{{{101.804, 157.436}, {63.498, 196.79}, {94.81, 123.744}}},
                                     {{{4.062, 132.91}, {54.926, 111.993}, {80.446, 180.249}}},
                                     {{{96.917, 107.008}, {147.768, 54.956}, {191.182, 90.995}}},
                                     {{{102.46, 69.278}, {69.497, 112.487}, {68.969, 189.247}}},
                                     {{{186.972, 21.788}, {184.057, 190.686}, {58.887, 10.571}}}}),
         scribble({87.652, 122.333}, {{{{156.859, 127.394}, {237.517, 64.091}, {117.199, 97.444}}},
                                      {{{202.959, 102.592}, {154.938, 113.64}, {186.868, 143.947}}},
                                      {{{214.623, 82.777}, {166.997, 172.576}, {177.377, 219.901}}},
                                      {{{249.926, 121.809}, {107.939, 60.14}, {148.208, 137.291}}},
                                      {{{144.637, 159.117}, {204.57, 175.899}, {87.652, 122.333}}}})},
        {"100 curves each", hundredA, hundredB},
        // A curve whose far-out control points take it through a crossing
        // of two other curves: the union filled a hole of about 282 units²
        // at x 105–125, y 86–118 that lies in neither shape.
        {"five curves each, a hole the union filled",
         scribble({139.081, 183.042}, {{{{87.972, 32.285}, {86.272, 87.398}, {190.439, 148.354}}},
                                       {{{167.713, 43.461}, {154.308, 199.075}, {112.438, 38.044}}},
                                       {{{44.290, 67.529}, {13.149, 14.553}, {41.852, 185.099}}},
                                       {{{112.171, 80.732}, {110.074, 140.926}, {118.099, 117.334}}},
                                       {{{151.563, 34.489}, {132.397, 53.081}, {139.081, 183.042}}}}),
         scribble({189.656, 95.164}, {{{{180.335, 233.871}, {171.663, 151.632}, {52.572, 231.985}}},
                                      {{{181.917, 114.452}, {162.293, 77.073}, {110.122, 245.205}}},
                                      {{{127.155, 114.297}, {186.449, 214.862}, {229.578, 195.464}}},
                                      {{{229.295, 62.798}, {232.605, 102.292}, {76.669, 125.646}}},
                                      {{{229.042, 96.141}, {117.644, 108.859}, {189.656, 95.164}}}})},
    };
    for (const auto& c : cases) {
        for (int op = 0; op < 3; ++op) {
            SCOPED_TRACE(testing::Message() << c.what << " " << kOperationNames[op]);
            const std::optional<BezierPath> result = bezierPathByApplyingOperation(c.a, op, c.b);
            ASSERT_TRUE(result.has_value());
            const double expected = areaOfOperation(c.a, &c.b, kOperations[op]);
            EXPECT_NEAR(areaOf(*result), expected, 1e-3 * expected);
        }
    }
}
