/*
 * Checks the geometry helpers by calling them with literal inputs and comparing the results with
 * numbers worked out by hand. Simple functions go through tables whose rows hold a label, a
 * deferred call and the expected value; one loop per table runs the rows and appends the label to
 * a failure. Clipping, edge crossings and curve splitting have their own tests, since they return
 * several values or need results compared with each other. Many rows sit just on either side of a
 * 0.001 tolerance, so changing that tolerance or its strictness shows up here.
 */
#include "foundation/DLGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The call is stored rather than its result, so it runs inside the loop, next to the label that
// names it. std::function is needed because some rows capture a rectangle, which a plain function
// pointer could not hold.
struct NumberCase {
    const char* what;
    std::function<double()> compute;
    double expected;
};

struct BoolCase {
    const char* what;
    std::function<bool()> compute;
    bool expected;
};

struct PointCase {
    const char* what;
    std::function<DLPoint()> compute;
    DLPoint expected;
};

struct RectCase {
    const char* what;
    std::function<DLRect()> compute;
    DLRect expected;
};

constexpr double kExact = 1e-12;

::testing::AssertionResult near(DLPoint a, DLPoint b)
{
    // Both coordinates must agree. A NaN coordinate makes the comparison false, so it is reported
    // as a mismatch rather than slipping through.
    if (std::fabs(a.x - b.x) < kExact && std::fabs(a.y - b.y) < kExact)
        return ::testing::AssertionSuccess();
    // Returning the text with the result lets EXPECT_TRUE print both points instead of a bare
    // "false".
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") != (" << b.x << ", " << b.y << ")";
}

::testing::AssertionResult near(const DLRect& a, const DLRect& b)
{
    // The size is compared through the point overload, with width as x and height as y. Rectangles
    // are compared as stored: (10, 10, -4, 6) and (6, 10, 4, 6) cover the same area but do not
    // match here.
    if (near(a.origin, b.origin) && near(DLPoint{a.size.width, a.size.height}, DLPoint{b.size.width, b.size.height}))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << ", "
                                         << a.size.height << ") != (" << b.origin.x << ", " << b.origin.y << ", "
                                         << b.size.width << ", " << b.size.height << ")";
}

} // namespace

// Uses non-fatal checks throughout, so one wrong row does not hide the rows after it.
TEST(DLGeometry, Tables)
{
    // The sides are 10 long, not 1. Rows that use it capture a copy with [=].
    const DLRect unit(0, 0, 10, 10);
    // Pairs of rows fix the boundaries. DLSign gives 0 for 0.0005 but 1 for exactly 0.001.
    // DLSnapToHalf widens the pull of the half: 2.2495 and 2.7505 both give 2.5, while 2.2 gives 2
    // and 2.76 gives 3. For the projected distance, (5, 3) lies 5 along the line, and 5 - 2 = 3;
    // (1, 0) would give -1 and is held at 0. The clockwise rows fit 360 minus the angle with whole
    // turns removed and the sign kept: 90 gives 270, 0 gives 0 and 450 gives -90.
    const NumberCase numbers[] = {
        {"sign 0.0005", [] { return DLSign(0.0005); }, 0},
        {"sign -0.002", [] { return DLSign(-0.002); }, -1},
        {"sign 0", [] { return DLSign(0); }, 0},
        {"sign 0.001 (tolerance is strict)", [] { return DLSign(0.001); }, 1},
        {"round to half 1.26", [] { return DLRoundToHalf(1.26); }, 1.5},
        {"round to half -1.25 (away from zero)", [] { return DLRoundToHalf(-1.25); }, -1.5},
        {"round half away 2.5", [] { return DLRoundHalfAwayFromZero(2.5); }, 3},
        {"round half away -2.5", [] { return DLRoundHalfAwayFromZero(-2.5); }, -3},
        {"round half away 2.4999", [] { return DLRoundHalfAwayFromZero(2.4999); }, 2},
        {"decimal places 1.23456 to 2", [] { return DLRoundToDecimalPlaces(1.23456, 2); }, 1.23},
        {"decimal places -2.5 to 0 (floor of +0.5)", [] { return DLRoundToDecimalPlaces(-2.5, 0); }, -2},
        {"half pixel 3.2", [] { return DLValueOnHalfPixel(3.2); }, 3.5},
        {"half pixel 2.9999999 counts as 3", [] { return DLValueOnHalfPixel(2.9999999); }, 3.5},
        {"half pixel 2.99999 stays below 3", [] { return DLValueOnHalfPixel(2.99999); }, 2.5},
        {"half pixel -0.2", [] { return DLValueOnHalfPixel(-0.2); }, -0.5},
        {"snap 2.2", [] { return DLSnapToHalf(2.2); }, 2},
        {"snap 2.2495", [] { return DLSnapToHalf(2.2495); }, 2.5},
        {"snap 2.7505", [] { return DLSnapToHalf(2.7505); }, 2.5},
        {"snap 2.76", [] { return DLSnapToHalf(2.76); }, 3},
        {"snap -0.3", [] { return DLSnapToHalf(-0.3); }, -0.5},
        {"align 3.2 width 1", [] { return DLValueAlignedForLineWidth(3.2, 1); }, 3.5},
        {"align 2.9999999 width 1", [] { return DLValueAlignedForLineWidth(2.9999999, 1); }, 3.5},
        {"align 3.4 width 2", [] { return DLValueAlignedForLineWidth(3.4, 2); }, 3},
        {"align 3.3 width 1.5", [] { return DLValueAlignedForLineWidth(3.3, 1.5); }, 3.5},
        {"align 3.3 width 0", [] { return DLValueAlignedForLineWidth(3.3, 0); }, 3},
        {"align 3.2 width 1.0005", [] { return DLValueAlignedForLineWidth(3.2, 1.0005); }, 3.5},
        {"align 3.2 width -1 (negative odd)", [] { return DLValueAlignedForLineWidth(3.2, -1); }, 3.5},
        {"vector length", [] { return DLVectorLength({3, 4}); }, 5},
        {"aspect fit", [] { return DLAspectFitScale({10, 20}, {5, 5}); }, 0.25},
        {"rect area", [] { return DLRectArea(DLRect(1, 2, 3, 4)); }, 12},
        {"distance inside", [=] { return DLRectDistanceToPoint({5, 5}, unit); }, 0},
        {"distance 0.0005 outside", [=] { return DLRectDistanceToPoint({10.0005, 5}, unit); }, 0},
        {"distance to edge", [=] { return DLRectDistanceToPoint({13, 4}, unit); }, 3},
        {"distance to corner", [=] { return DLRectDistanceToPoint({13, 14}, unit); }, 5},
        {"closest parameter, coincident ends", [] { return DLSegmentClosestParameter({5, 5}, {1, 1}, {1, 1}); }, 0},
        {"closest parameter clamped", [] { return DLSegmentClosestParameter({20, 3}, {0, 0}, {10, 0}); }, 1},
        {"closest parameter middle", [] { return DLSegmentClosestParameter({4, 3}, {0, 0}, {10, 0}); }, 0.4},
        {"line distance (unbounded)", [] { return DLLineDistanceToPoint({20, 3}, {{0, 0}, {10, 0}}); }, 3},
        {"segment distance (bounded)", [] { return DLSegmentDistanceToPoint({13, 4}, {{0, 0}, {10, 0}}); }, 5},
        {"projected beyond", [] { return DLProjectedDistanceBeyond({0, 0}, {10, 0}, {5, 3}, 2); }, 3},
        {"projected not beyond", [] { return DLProjectedDistanceBeyond({0, 0}, {10, 0}, {1, 0}, 2); }, 0},
        {"projected, coincident ends", [] { return DLProjectedDistanceBeyond({1, 1}, {1, 1}, {9, 9}, -1); }, 1},
        {"clockwise 90", [] { return DLClockwiseAngleFromAngle(90); }, 270},
        {"clockwise 0", [] { return DLClockwiseAngleFromAngle(0); }, 0},
        {"clockwise -90", [] { return DLClockwiseAngleFromAngle(-90); }, 90},
        {"clockwise 450", [] { return DLClockwiseAngleFromAngle(450); }, -90},
        {"clockwise inverse 270", [] { return DLAngleFromClockwiseAngle(270); }, 90},
        {"clockwise in single precision", [] { return DLClockwiseAngleFromAngle(0.1); }, double(359.9f)},
        {"line join 5", [] { return double(DLCGLineJoinFromLineJoinStyle(5)); }, 0},
        {"line join bevel", [] { return double(DLCGLineJoinFromLineJoinStyle(2)); }, 2},
        {"line cap 3", [] { return double(DLCGLineCapFromLineCapStyle(3)); }, 0},
        {"line cap round", [] { return double(DLCGLineCapFromLineCapStyle(1)); }, 1},
    };
    for (const auto& c : numbers)
        EXPECT_NEAR(c.compute(), c.expected, kExact) << c.what;

    // The rules differ between functions that look alike. DLFractionIsNearlyZero accepts 2.0004
    // but not 1.9996, so it looks just above a whole number, not below. DLPointIsOnHalfGrid
    // refuses even 2.0001. The inclusive rectangle test reaches 0.0005 outside an edge, while the
    // interior test already refuses a point 0.0005 inside one. Segments that share an end point
    // intersect, but overlapping segments on one line do not, which the edge crossing test further
    // down also relies on.
    const BoolCase bools[] = {
        {"nearly equal 0 / 0.001", [] { return DLNearlyEqual(0, 0.001); }, false},
        {"nearly equal 0 / 0.0009", [] { return DLNearlyEqual(0, 0.0009); }, true},
        {"less or nearly 1.0005 / 1", [] { return DLLessThanOrNearlyEqual(1.0005, 1); }, true},
        {"less or nearly 1.002 / 1", [] { return DLLessThanOrNearlyEqual(1.002, 1); }, false},
        {"fraction 2.0004", [] { return DLFractionIsNearlyZero(2.0004); }, true},
        {"fraction 1.9996", [] { return DLFractionIsNearlyZero(1.9996); }, false},
        {"half grid (1.5, -2)", [] { return DLPointIsOnHalfGrid({1.5, -2}); }, true},
        {"half grid (1.5, 2.0001)", [] { return DLPointIsOnHalfGrid({1.5, 2.0001}); }, false},
        {"aligned (3.5, 0.5) width 1", [] { return DLPointIsAlignedForLineWidth({3.5, 0.5}, 1); }, true},
        {"aligned (3, 0.5) width 1", [] { return DLPointIsAlignedForLineWidth({3, 0.5}, 1); }, false},
        {"nearly zero point", [] { return DLPointIsNearlyZero({0.0009, -0.0009}); }, true},
        {"parallel vectors", [] { return DLVectorsParallel({1, 2}, {-2, -4}); }, true},
        {"lines parallel", [] { return DLLinesParallel({{0, 0}, {1, 1}}, {{5, 0}, {7, 2}}); }, true},
        {"lines not parallel", [] { return DLLinesParallel({{0, 0}, {1, 1}}, {{5, 0}, {7, 3}}); }, false},
        {"rect is zero", [] { return DLRectIsZero(DLRect()); }, true},
        {"rect nearly equal", [] { return DLRectNearlyEqual(DLRect(0, 0, 1, 1), DLRect(0.0009, 0, 1, 1)); }, true},
        {"line is zero", [] { return DLLineIsZero({{0, 0}, {0, 0.1}}); }, false},
        {"segments cross", [] { return DLSegmentsIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0}); }, true},
        {"segments touch at an end point", [] { return DLSegmentsIntersect({0, 0}, {1, 1}, {1, 1}, {2, 0}); }, true},
        {"segments apart", [] { return DLSegmentsIntersect({0, 0}, {1, 1}, {3, 0}, {2, 1.5}); }, false},
        {"collinear overlapping segments", [] { return DLSegmentsIntersect({0, 0}, {2, 0}, {1, 0}, {3, 0}); }, false},
        {"segment contains", [] { return DLSegmentContainsPoint({1, 0.0009}, {0, 0}, {2, 0}); }, true},
        {"segment excludes beyond end", [] { return DLSegmentContainsPoint({2.01, 0}, {0, 0}, {2, 0}); }, false},
        {"inclusive: 0.0005 outside an edge", [=] { return DLPointInRectInclusive({-0.0005, 5}, unit); }, true},
        {"inclusive: 0.001 outside an edge", [=] { return DLPointInRectInclusive({-0.001, 5}, unit); }, false},
        {"inclusive: max corner", [=] { return DLPointInRectInclusive({10, 10}, unit); }, true},
        {"interior: on an edge", [=] { return DLPointInRectInterior({0, 5}, unit); }, false},
        {"interior: just inside an edge", [=] { return DLPointInRectInterior({0.0005, 5}, unit); }, false},
        {"interior: inside", [=] { return DLPointInRectInterior({5, 5}, unit); }, true},
        {"interior: outside", [=] { return DLPointInRectInterior({11, 5}, unit); }, false},
    };
    for (const auto& c : bools)
        EXPECT_EQ(c.compute(), c.expected) << c.what;

    // DLLineIntersection treats its inputs as endless lines: y = x and y = 4 - x meet at (2, 2),
    // beyond both pairs of given points. Parallel lines yield (0, 0), which is also a possible
    // real crossing, so a caller cannot tell the two apart from the result. The corner functions
    // add sizes as they come: x 1 with width -3 gives a "max" x of -2. For the circle, cos(M_PI /
    // 2) is not exactly zero, hence the computed expectation.
    const PointCase points[] = {
        {"add", [] { return DLPointAdd({1, 2}, {3, 4}); }, {4, 6}},
        {"offset", [] { return DLPointOffset({1, 2}, {-1, 1}); }, {0, 3}},
        {"midpoint", [] { return DLPointMidpoint({0, 0}, {3, 5}); }, {1.5, 2.5}},
        {"scale", [] { return DLPointScale({1, -2}, 3); }, {3, -6}},
        {"multiply", [] { return DLPointMultiply({2, 3}, {4, 5}); }, {8, 15}},
        {"divide", [] { return DLPointDivide({8, 15}, {4, 5}); }, {2, 3}},
        {"negate", [] { return DLPointNegate({1, -2}); }, {-1, 2}},
        {"interpolate unclamped", [] { return DLPointInterpolate({0, 0}, {10, 20}, 1.5); }, {15, 30}},
        {"round", [] { return DLPointRound({2.5, -2.5}); }, {3, -3}},
        {"floor", [] { return DLPointFloor({2.5, -2.5}); }, {2, -3}},
        {"round to half", [] { return DLPointRoundToHalf({1.2, 1.3}); }, {1, 1.5}},
        {"snap to half", [] { return DLPointSnapToHalf({2.2, 2.76}); }, {2, 3}},
        {"on half pixel", [] { return DLPointOnHalfPixel({2.9999999, 0.1}); }, {3.5, 0.5}},
        {"aligned width 2", [] { return DLPointAlignedForLineWidth({3.4, 3.6}, 2); }, {3, 4}},
        {"normalize", [] { return DLVectorNormalize({3, 4}); }, {0.6, 0.8}},
        {"normalize tiny", [] { return DLVectorNormalize({0.0005, 0}); }, {0, 0}},
        {"on circle", [] { return DLPointOnCircle(2, 90, {1, 1}); }, {1 + 2 * std::cos(M_PI / 2), 3}},
        {"from size", [] { return DLPointFromSize({3, 4}); }, {3, 4}},
        {"rect centre", [] { return DLRectCenter(DLRect(1, 1, 4, 2)); }, {3, 2}},
        {"corner minX maxY", [] { return DLRectPointMinXMaxY(DLRect(1, 2, 3, 4)); }, {1, 6}},
        {"corner maxX minY", [] { return DLRectPointMaxXMinY(DLRect(1, 2, 3, 4)); }, {4, 2}},
        {"corner maxX maxY", [] { return DLRectPointMaxXMaxY(DLRect(1, 2, 3, 4)); }, {4, 6}},
        {"corner maxX maxY, negative width as it comes", [] { return DLRectPointMaxXMaxY(DLRect(1, 2, -3, 4)); }, {-2, 6}},
        {"mid top", [] { return DLRectPointMidXMaxY(DLRect(1, 2, 3, 4)); }, {2.5, 6}},
        {"mid bottom", [] { return DLRectPointMidXMinY(DLRect(1, 2, 3, 4)); }, {2.5, 2}},
        {"mid left", [] { return DLRectPointMinXMidY(DLRect(1, 2, 3, 4)); }, {1, 4}},
        {"mid right", [] { return DLRectPointMaxXMidY(DLRect(1, 2, 3, 4)); }, {4, 4}},
        {"line intersection", [] { return DLLineIntersection({0, 0}, {1, 1}, {0, 4}, {1, 3}); }, {2, 2}},
        {"parallel lines meet nowhere", [] { return DLLineIntersection({0, 1}, {1, 2}, {0, 0}, {1, 1}); }, {0, 0}},
        {"projection onto line", [] { return DLLineClosestPoint({20, 3}, {{0, 0}, {10, 0}}); }, {20, 0}},
        {"projection onto zero-length line", [] { return DLLineClosestPoint({20, 3}, {{1, 1}, {1, 1}}); }, {1, 1}},
        {"closest point, coincident ends", [] { return DLSegmentClosestPoint({5, 5}, {1, 2}, {1, 2}); }, {1, 2}},
        {"closest point on segment", [] { return DLSegmentClosestPoint({-3, 3}, {0, 0}, {10, 0}); }, {0, 0}},
    };
    // EXPECT_TRUE takes the AssertionResult from near, so a failure shows the two points as well
    // as the label.
    for (const auto& c : points)
        EXPECT_TRUE(near(c.compute(), c.expected)) << c.what;

    // The pixel aligned row fits rounding the edges rather than the size: x edges 0.3 and 10.7 go
    // to 0 and 11, y edges 0.6 and 10.8 go to 1 and 11, giving 11 by 10 with the origin moved by a
    // half. With the top edge fixed, the inner rectangle's own edge of 10.0005 is kept, so a
    // height of 2 puts y at 8.0005, not 8. Aspect fill takes the larger scale and centres the
    // overflow: 20 by 10 into 50 by 100 scales by 10, and x becomes 35 - 100 = -65.
    const RectCase rects[] = {
        {"with size", [] { return DLRectWithSize({3, 4}); }, DLRect(0, 0, 3, 4)},
        {"centred on point", [] { return DLRectCenteredOnPoint(DLRect(7, 7, 4, 2), {0, 0}); }, DLRect(-2, -1, 4, 2)},
        {"centred rect of size", [] { return centeredRectOfSize({4, 2}, DLRect(0, 0, 10, 10)); }, DLRect(3, 4, 4, 2)},
        {"standardize", [] { return DLRectStandardize(DLRect(10, 10, -4, 6)); }, DLRect(6, 10, 4, 6)},
        {"scale", [] { return DLRectScale(DLRect(1, 2, 3, 4), 2); }, DLRect(2, 4, 6, 8)},
        {"pixel aligned", [] { return pixelAlignedRect(DLRect(0.3, 0.6, 10.4, 10.2)); }, DLRect(0.5, 1.5, 11, 10)},
        {"minimum size, free edges", [] { return DLRectEnsuringMinimumSize(DLRect(0, 0, 10, 10), DLRect(0, 0, 3, 3), {8, 8}); },
         DLRect(0, 0, 8, 8)},
        {"minimum size, right edge fixed",
         [] { return DLRectEnsuringMinimumSize(DLRect(0, 0, 10, 10), DLRect(5, 0, 5, 10), {8, 8}); }, DLRect(2, 0, 8, 10)},
        {"minimum size, top edge fixed within tolerance",
         [] { return DLRectEnsuringMinimumSize(DLRect(0, 0, 10, 10), DLRect(0, 9.5, 10, 0.5005), {1, 2}); },
         DLRect(0, 8.0005, 10, 2)},
        {"aspect fill, wide target", [] { return DLRectAspectFillInRect(DLRect(0, 0, 10, 20), DLRect(0, 0, 100, 100)); },
         DLRect(0, -50, 100, 200)},
        {"aspect fill, tall target", [] { return DLRectAspectFillInRect(DLRect(0, 0, 20, 10), DLRect(10, 10, 50, 100)); },
         DLRect(-65, 10, 200, 100)},
    };
    for (const auto& c : rects)
        EXPECT_TRUE(near(c.compute(), c.expected)) << c.what;

    // The extra parentheses around the expected line are required: the preprocessor does not treat
    // braces as grouping, so the commas inside would split the macro's arguments. These checks
    // also fix the direction of each edge, from the smaller coordinate to the larger.
    EXPECT_EQ(DLRectLineMinX(DLRect(1, 2, 3, 4)), (DLLine{{1, 2}, {1, 6}}));
    EXPECT_EQ(DLRectLineMaxX(DLRect(1, 2, 3, 4)), (DLLine{{4, 2}, {4, 6}}));
    EXPECT_EQ(DLRectLineMinY(DLRect(1, 2, 3, 4)), (DLLine{{1, 2}, {4, 2}}));
    EXPECT_EQ(DLRectLineMaxY(DLRect(1, 2, 3, 4)), (DLLine{{1, 6}, {4, 6}}));
    // The middle lines take half the size from the origin: x is 1 + 3 / 2 = 2.5, and on the next
    // line y is 2 + 4 / 2 = 4.
    EXPECT_EQ(DLRectLineMidX(DLRect(1, 2, 3, 4)), (DLLine{{2.5, 2}, {2.5, 6}}));
    EXPECT_EQ(DLRectLineMidY(DLRect(1, 2, 3, 4)), (DLLine{{1, 4}, {4, 4}}));
    EXPECT_EQ(DLLineMake({1, 2}, {3, 4}), (DLLine{{1, 2}, {3, 4}}));
    EXPECT_EQ(DLSizeFromPoint({3, 4}), (DLSize{3, 4}));
    // Negative sizes are passed through, not rejected. The width tells rounding from flooring (3
    // against 2), while -2.5 becomes -3 in both.
    EXPECT_EQ(DLSizeRound({2.5, -2.5}), (DLSize{3, -3}));
    EXPECT_EQ(DLSizeFloor({2.5, -2.5}), (DLSize{2, -3}));
    EXPECT_EQ(DLSizeScale({2, 3}, 2), (DLSize{4, 6}));
    // Each side differs by 0.0009, one up and one down, so the tolerance is shown to work in both
    // directions.
    EXPECT_TRUE(DLSizeNearlyEqual({2, 3}, {2.0009, 2.9991}));
}

// The line is extended without end in both directions before it is clipped, so its two points give
// only a position and direction. The order of the two results depends on which edges are crossed,
// not on how the line runs.
TEST(DLGeometry, LineClippedToRect)
{
    // Width and height differ on purpose of the checks: a mix-up of the two would move the
    // expected crossings at y = 20.
    const DLRect r(0, 0, 10, 20);
    // The points first and second matter only when clipped is true; rows that expect false leave
    // them empty.
    struct Case {
        const char* what;
        DLLine line;
        bool clipped;
        DLPoint first, second;
    };
    // The vertical row has both points near the bottom, yet it yields (5, 20) and (5, 0). The
    // diagonal y = 2x passes through two corners and counts as clipped, while y = -x meets the
    // rectangle in the single point (0, 0) and does not. The zero-length row uses ends 0.0005
    // apart, so nearly equal ends count as equal. The last line is still above y = 27 at x = 10,
    // well over the top edge.
    const Case cases[] = {
        {"horizontal through the middle: minX crossing first", {{-5, 10}, {30, 10}}, true, {0, 10}, {10, 10}},
        {"direction does not change the edge order", {{30, 10}, {-5, 10}}, true, {0, 10}, {10, 10}},
        {"vertical: maxY crossing first", {{5, -3}, {5, 1}}, true, {5, 20}, {5, 0}},
        {"diagonal through opposite corners", {{0, 0}, {1, 2}}, true, {0, 0}, {10, 20}},
        {"line of zero length", {{5, 5}, {5.0005, 5}}, false, {}, {}},
        {"touches only a corner", {{0, 0}, {1, -1}}, false, {}, {}},
        {"misses the rect", {{-5, 30}, {30, 25}}, false, {}, {}},
    };
    // A marker that matches none of the expected crossings. It shows whether the function wrote to
    // its output arguments.
    const DLPoint untouched{-99, -99};
    for (const Case& c : cases) {
        DLPoint first = untouched, second = untouched;
        // Both outputs start from the marker in each round, so nothing carries over from the row
        // before.
        EXPECT_EQ(DLLineClippedToRect(c.line, r, &first, &second), c.clipped) << c.what;
        // On failure the outputs must keep what the caller put there, so callers may preset them
        // with a fallback.
        EXPECT_TRUE(near(first, c.clipped ? c.first : untouched)) << c.what;
        EXPECT_TRUE(near(second, c.clipped ? c.second : untouched)) << c.what;
    }
}

// Crossings are looked up with std::find rather than by index, so the order of the returned points
// is not part of what is tested.
TEST(DLGeometry, RectEdgeIntersections)
{
    // A plus shape: four crossings.
    auto plus = DLRectEdgeIntersections(DLRect(0, 4, 10, 2), DLRect(4, 0, 2, 10));
    // A fatal check: with a wrong count, the searches that follow would add only noise.
    ASSERT_EQ(plus.size(), 4u);
    // The bars span y from 4 to 6 and x from 4 to 6, so their edges cross at the four corners of
    // that middle square.
    for (DLPoint p : {DLPoint{4, 4}, DLPoint{6, 4}, DLPoint{4, 6}, DLPoint{6, 6}})
        EXPECT_NE(std::find(plus.begin(), plus.end(), p), plus.end()) << p.x << "," << p.y;

    // Only edges count, not area: a rectangle wholly inside another touches none of its edges and
    // gives no points.
    EXPECT_TRUE(DLRectEdgeIntersections(DLRect(0, 0, 10, 10), DLRect(2, 2, 3, 3)).empty()) << "nested";
    EXPECT_TRUE(DLRectEdgeIntersections(DLRect(0, 0, 1, 1), DLRect(5, 5, 1, 1)).empty()) << "apart";

    // The same rect twice: its corners, each met by several edge pairs, held once.
    auto same = DLRectEdgeIntersections(DLRect(0, 0, 2, 2), DLRect(0, 0, 2, 2));
    // At (0, 0) the left edge of one copy meets the bottom edge of the other, and the reverse, so
    // the corner is found more than once and must be merged. The overlapping parallel edges add no
    // points of their own.
    EXPECT_EQ(same.size(), 4u);

    // Overlapping corners: two crossings.
    auto corner = DLRectEdgeIntersections(DLRect(0, 0, 4, 4), DLRect(2, 2, 4, 4));
    // The right edge x = 4 of the first crosses the bottom edge y = 2 of the second, and its top
    // edge y = 4 crosses the left edge x = 2.
    ASSERT_EQ(corner.size(), 2u);
    EXPECT_NE(std::find(corner.begin(), corner.end(), DLPoint{4, 2}), corner.end());
    EXPECT_NE(std::find(corner.begin(), corner.end(), DLPoint{2, 4}), corner.end());
}

TEST(DLGeometry, CurveSegments)
{
    // The arguments are start, first control, second control, end; the checks below catch a
    // swapped order.
    const DLCurveSegment s = DLCurveSegmentMake({0, 0}, {0, 10}, {10, 10}, {10, 0});
    EXPECT_EQ(s.start, (DLPoint{0, 0}));
    EXPECT_EQ(s.end, (DLPoint{10, 0}));
    EXPECT_EQ(s.control1, (DLPoint{0, 10}));
    EXPECT_EQ(s.control2, (DLPoint{10, 10}));
    // At one half the four points weigh 1, 3, 3 and 1 eighths: x is (30 + 10) / 8 = 5 and y is (30
    // + 30) / 8 = 7.5.
    EXPECT_TRUE(near(DLCurveSegmentPointAt(s, 0.5), {5, 7.5}));
    EXPECT_TRUE(near(DLCurveSegmentPointAt(s, 0), s.start));
    EXPECT_TRUE(near(DLCurveSegmentPointAt(s, 1), s.end));

    DLCurveSegment first, second;
    // An uneven split point is used because at 0.5 a mix-up of t and 1 - t would go unnoticed.
    DLCurveSegmentSplit(s, 0.25, &first, &second);
    EXPECT_TRUE(near(first.start, s.start));
    EXPECT_TRUE(near(second.end, s.end));
    // The two parts must share their joint, or a split path would show a gap.
    EXPECT_TRUE(near(first.end, second.start));
    EXPECT_TRUE(near(first.end, DLCurveSegmentPointAt(s, 0.25)));
    // The halves trace the same curve: first(u) = s(u/4), second(u) = s(1/4 + 3u/4).
    for (double u : {0.1, 0.5, 0.9}) {
        // For u = 0.5 this compares with the whole curve at 0.125, and the next line with 0.625.
        EXPECT_TRUE(near(DLCurveSegmentPointAt(first, u), DLCurveSegmentPointAt(s, 0.25 * u)));
        EXPECT_TRUE(near(DLCurveSegmentPointAt(second, u), DLCurveSegmentPointAt(s, 0.25 + 0.75 * u)));
    }
    // The outer control points lie a quarter of the way along the original handles: from (0, 0)
    // towards (0, 10) gives (0, 2.5), and from (10, 10) towards (10, 0) gives (10, 7.5).
    EXPECT_TRUE(near(first.control1, {0, 2.5}));
    EXPECT_TRUE(near(second.control2, {10, 7.5}));
}
