/*
 * Pins down how closely two paths or their measures must agree to count as equal, and which paths
 * count as rectangles. The larger tests build small paths by hand, list them in a table beside the
 * expected answer, and print the label of a row that fails. The path comparison takes option bits
 * that widen it beyond the outline, so one altered copy of a square is tried with different bits.
 */
#include "foundation/BezierPathEquality.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using namespace foundation;
using pathtest::chain;

TEST(BezierPathEquality, ToleranceFunctionsAreInclusive)
{
    // The numbers are exact in binary, so a difference of 0.5 really sits on the limit. With 0.49
    // the y values are 0.51 apart and fail.
    EXPECT_TRUE(DLPointEqualWithTolerance({1, 1}, {1.5, 0.5}, 0.5));
    EXPECT_FALSE(DLPointEqualWithTolerance({1, 1}, {1.5, 0.49}, 0.5));
    EXPECT_TRUE(DLSizeEqualWithTolerance({2, 2}, {2.25, 1.75}, 0.25));
    EXPECT_FALSE(DLSizeEqualWithTolerance({2, 2}, {2.5, 2}, 0.25));
    // The tolerance comes first here, unlike in the two functions above. All four numbers differ
    // by exactly 0.5.
    EXPECT_TRUE(DLRectEqualWithTolerance(0.5, Rect(0, 0, 1, 1), Rect(0.5, -0.5, 1.5, 0.5)));
    EXPECT_FALSE(DLRectEqualWithTolerance(0.5, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1.75)));
}

TEST(BezierPathEquality, OutlinesAndOptions)
{
    const BezierPath square = BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    BezierPath wider = square;
    wider.setLineWidth(3);
    BezierPath evenOdd = square;
    evenOdd.setWindingRule(WindingRule::EvenOdd);
    BezierPath dashed = square;
    dashed.setLineDash({2, 1}, 0);
    // The control points lie on the straight line between the end points, so this draws the same
    // shape as the square. It must still be unequal, because element types count and not just the
    // look.
    BezierPath curved;
    curved.moveToPoint({0, 0});
    curved.curveToPoint({10, 0}, {3, 0}, {7, 0});
    curved.lineToPoint({10, 10});
    curved.lineToPoint({0, 10});
    curved.closePath();

    struct Case {
        const char* what;
        BezierPath other;
        // Bit 1 adds the winding rule and bit 2 the stroke settings; 0 compares the outline alone
        // and 3 asks for both.
        unsigned options;
        bool expected;
    };
    // The tolerance is 0.0001: corners 0.00005 off pass and 0.001 off fail.
    const Case cases[] = {
        {"copy, all options", square, 3, true},
        {"corners 0.00005 off", BezierPath::bezierPathWithRect(Rect(0.00005, 0, 10, 10.00005)), 0, true},
        {"corners 0.001 off", BezierPath::bezierPathWithRect(Rect(0, 0, 10.001, 10)), 0, false},
        {"line width, outline only", wider, 0, true},
        {"line width, with stroke settings", wider, 2, false},
        {"winding rule, outline only", evenOdd, 0, true},
        {"winding rule, with winding rule", evenOdd, 1, false},
        {"dash, with stroke settings", dashed, 2, false},
        {"dash, with winding rule", dashed, 1, true},
        {"one element a curve", curved, 0, false},
        {"another element count", chain({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true), 0, false},
        {"empty", BezierPath(), 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isEqualToBezierPath(square, c.other, c.options), c.expected) << c.what;
    EXPECT_TRUE(isEqualToBezierPath(square, square, 3));
    // A difference of exactly the tolerance still counts as equal.
    EXPECT_TRUE(isEqualToBezierPath(chain({{0, 0}, {0.0001, 0.0001}}, false), chain({{0, 0}, {0, 0}}, false), 0));
    EXPECT_TRUE(isEqualToBezierPath(BezierPath(), BezierPath(), 3));
}

TEST(BezierPathEquality, PointCounts)
{
    // The index is the element type. A curve has three points, two controls and an end; numbers
    // outside the known types give 0 instead of failing.
    const int expected[] = {1, 1, 3, 0, 0, 0, 0, 0};
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(pointCountForElement(type), expected[type]) << type;
    EXPECT_EQ(pointCountForElement(-1), 0);
}

TEST(BezierPathEquality, Rectangles)
{
    BezierPath curve = chain({{0, 0}, {10, 0}}, false);
    curve.curveToPoint({10, 10}, {12, 3}, {12, 7});
    curve.lineToPoint({0, 10});
    curve.closePath();
    // The second move-to leaves out the edge from (10, 0) to (10, 10), so the four corners are
    // present but not joined.
    BezierPath midMove = chain({{0, 0}, {10, 0}}, false);
    midMove.moveToPoint({10, 10});
    midMove.lineToPoint({0, 10});
    midMove.closePath();

    struct Case {
        const char* what;
        BezierPath path;
        // Kept apart from isRect because finding vertices is not enough: the collinear row has
        // them but encloses no area.
        bool hasVertices;
        bool isRect;
    };
    const Case cases[] = {
        {"square with close", chain({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true), true, true},
        {"square back to the start by a line", chain({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false), true, true},
        {"platform rect", BezierPath::bezierPathWithRect(Rect(2, 3, 4, 5)), true, true},
        {"diagonal line", chain({{0, 0}, {10, 0}, {10, 10}, {0, 11}}, true), false, false},
        {"a curve", curve, false, false},
        {"move-to in the middle", midMove, false, false},
        {"zero-length line", chain({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, true), false, false},
        {"L shape, six vertices", chain({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}, true), false, false},
        {"four collinear vertices",
         chain({{0, 0}, {10, 0}, {5, 0}, {20, 0}, {15, 0}}, false), true, false},
        {"empty", BezierPath(), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rectangleVertexes(c.path).has_value(), c.hasVertices) << c.what;
        EXPECT_EQ(isRectangle(c.path), c.isRect) << c.what;
    }
    // A set, so neither the starting corner nor the direction of drawing matters.
    const std::set<DLRectangleVertex> corners = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(rectangleVertexes(chain({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)), corners);
}
