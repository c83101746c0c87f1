/*
 * Checks helpers that query, convert, adjust, outline and draw Bezier paths. The paths are small
 * enough for the expected points to be worked out by hand, and tables hold the cases that differ
 * only in their input. Crossing queries take straight segments only and raise a precondition
 * failure on curves. The shadow test draws into bitmaps through a current context and reads the
 * pixels once that context is finished.
 */
#include "support/GeometryTestSupport.h"
#include "foundation/BezierPathAdditions.h"

#include "PathTestSupport.h"

#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/CairoPath.h"
#include "platform/Context.h"
#include "platform/TextLayout.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace platform;
using namespace foundation;

namespace {

using testsupport::expectPointNear;

// Closed by default, which matters to the crossing tests: the closing segment counts as one more
// edge.
BezierPath polygon(std::initializer_list<Point> points, bool closed = true)
{
    return pathtest::chain(points, closed);
}

} // namespace

TEST(BezierPathAdditions, AllPathPointsSkipCloseAndTakeCurveEnds)
{
    EXPECT_EQ(allPathPoints(BezierPath::bezierPathWithRect(Rect(0, 0, 4, 3))).size(), 4u);
    BezierPath p;
    p.moveToPoint({0, 0});
    // Only the end (10, 0) is expected in the list, not the two control points, so the path yields
    // three points.
    p.curveToPoint({10, 0}, {2, 5}, {8, 5});
    p.lineToPoint({10, 10});
    p.closePath();
    const std::vector<Point> points = allPathPoints(p);
    ASSERT_EQ(points.size(), 3u);
    expectPointNear(points[1], {10, 0});
    EXPECT_TRUE(allPathPoints(BezierPath()).empty());
}

TEST(BezierPathAdditions, CurveOrLineChoosesByControlPoints)
{
    struct Case {
        const char* what;
        Point control1, control2;
        PathElementType expected;
    };
    // Control 1 is measured from the current point and control 2 from the new end, and both must
    // be near for a line. An offset of 0.0009 still passes (9.9991 against 10), 0.002 does not.
    const Case cases[] = {
        {"controls on the ends", {0, 0}, {10, 10}, PathElementType::LineTo},
        {"within the tolerance", {0.0009, 0}, {10, 9.9991}, PathElementType::LineTo},
        {"control1 0.002 away", {0.002, 0}, {10, 10}, PathElementType::CurveTo},
        {"control2 off the end", {0, 0}, {5, 10}, PathElementType::CurveTo},
    };
    for (const Case& c : cases) {
        BezierPath p;
        p.moveToPoint({0, 0});
        curveOrLineToPoint(p, {10, 10}, c.control1, c.control2);
        ASSERT_EQ(p.elementCount(), 2) << c.what;
        EXPECT_EQ(p.elementAtIndex(1), c.expected) << c.what;
        expectPointNear(p.currentPoint(), {10, 10});
    }
}

TEST(BezierPathAdditions, TouchTestFindsContainmentAndCrossings)
{
    const BezierPath big = BezierPath::bezierPathWithRect(Rect(0, 0, 100, 100));
    struct Case {
        const char* what;
        BezierPath other;
        bool expected;
    };
    // The rows need different evidence. The small square crosses no edge and is found by
    // containment alone; the bar, x from −10 to 190, has no corner in the big square and is found
    // by its crossings alone. The last circle reaches only to x = 110, 10 short of the edge.
    const Case cases[] = {
        {"small square inside", BezierPath::bezierPathWithRect(Rect(40, 40, 5, 5)), true},
        {"disjoint square", BezierPath::bezierPathWithRect(Rect(200, 0, 10, 10)), false},
        {"crossing bar, no corner inside either", BezierPath::bezierPathWithRect(Rect(-10, 40, 200, 10)), true},
        {"circle overlapping an edge", bezierPathWithCircleAtCenter({100, 50}, 10), true},
        {"circle near but apart", bezierPathWithCircleAtCenter({120, 50}, 10), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(intersectsWithPath(big, c.other), c.expected) << c.what;
        // Swapping makes the container the argument instead of the receiver, so containment has to
        // be tried both ways.
        EXPECT_EQ(intersectsWithPath(c.other, big), c.expected) << c.what << " (swapped)";
    }
}

TEST(BezierPathAdditions, SelfIntersectionsOfAFigureEight)
{
    // A bow tie: the diagonals cross at (5, 5).
    const BezierPath bowTie = polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    // The first and third edges cross in the middle. Corners shared by neighbouring edges, such as
    // (10, 10), are not reported although end points count.
    const std::vector<Point> crossings = selfIntersections(bowTie);
    ASSERT_EQ(crossings.size(), 2u);
    expectPointNear(crossings[0], {5, 5});
    expectPointNear(crossings[1], {0, 0}); // the first and the closing segment meet at the start

    // An open U has none; too short a path has none either.
    EXPECT_TRUE(selfIntersections(polygon({{0, 10}, {0, 0}, {10, 0}, {10, 10}}, false)).empty());
    EXPECT_TRUE(selfIntersections(polygon({{0, 0}, {5, 5}}, false)).empty());
}

TEST(BezierPathAdditions, SelfIntersectionsPairTheClosingSegmentWithTheFirst)
{
    // The first edge and the closing edge are three elements apart and touch
    // at the start (end points count), so the start is reported; the other
    // pairs far enough apart are parallel.
    const std::vector<Point> crossings = selfIntersections(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    ASSERT_EQ(crossings.size(), 1u);
    expectPointNear(crossings[0], {0, 0});
}

TEST(BezierPathAdditions, CrossingsOfTwoPathsInOrder)
{
    // The first square spans 0 to 10 both ways, the second 5 to 15 across and −5 to 5 up, so the
    // outlines cross twice. The order of the results follows the edges of the argument, not of the
    // receiver.
    const BezierPath a = BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    const BezierPath b = BezierPath::bezierPathWithRect(Rect(5, -5, 10, 10));
    const std::vector<Point> crossings = allIntersectionsWithPath(a, b);
    ASSERT_EQ(crossings.size(), 2u);
    // b's bottom edge comes first and does not cross; its right edge neither;
    // its top edge (y 5) meets a's right edge, its left edge (x 5) a's bottom.
    expectPointNear(crossings[0], {10, 5});
    expectPointNear(crossings[1], {5, 0});
}

TEST(BezierPathAdditions, CrossingQueriesRefuseCurves)
{
    const BezierPath curved = bezierPathWithCircleAtCenter({0, 0}, 5);
    const BezierPath flat = BezierPath::bezierPathWithRect(Rect(0, 0, 5, 5));
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    // With one curved path on either side, the suffix of the message tells which of the two was
    // not flattened.
    const Case cases[] = {
        {"self", [&] { selfIntersections(curved); }, "selfIntersections method called with non-flattened path"},
        {"other", [&] { allIntersectionsWithPath(flat, curved); },
         "allIntersectionsWithPath method called with non-flattened path (other)"},
        {"receiver", [&] { allIntersectionsWithPath(curved, flat); },
         "allIntersectionsWithPath method called with non-flattened path (self)"},
    };
    for (const Case& c : cases) {
        // Caught by hand rather than with a throw macro, so that the text of the condition can be
        // compared too.
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const PreconditionFailure& failure) {
            EXPECT_EQ(failure.condition(), QString::fromUtf8(c.message)) << c.what;
        }
    }
}

TEST(BezierPathAdditions, CairoPathRoundTrip)
{
    // An empty path gives null, not an empty cairo path, so a caller has to check before using the
    // result.
    EXPECT_EQ(toCairoPath(BezierPath()), nullptr);
    BezierPath p;
    p.moveToPoint({1, 2});
    p.lineToPoint({5, 2});
    p.curveToPoint({9, 9}, {6, 3}, {8, 7});
    p.closePath();
    // The caller owns the returned path and frees it with cairo_path_destroy.
    cairo_path_t* cp = toCairoPath(p);
    ASSERT_NE(cp, nullptr);
    const BezierPath back = fromCairoPath(cp);
    // Freed before the comparison, so the converted path must not depend on cairo's memory.
    cairo_path_destroy(cp);
    // cairo follows a close with a move-to its start; the drawing elements match.
    ASSERT_GE(back.elementCount(), p.elementCount());
    for (int i = 0; i < p.elementCount(); ++i)
        EXPECT_EQ(back.element(i), p.element(i)) << i;
}

TEST(BezierPathAdditions, StrokeOutlines)
{
    BezierPath line;
    line.moveToPoint({0, 0});
    line.lineToPoint({10, 0});
    line.setLineWidth(2);
    line.setLineDash({1, 1}, 0); // the plain stroke outline ignores the path's dash

    const BezierPath solid = bezierPathOfStroke(line);
    // A width of 2 puts 1 on each side of the line, and the default cap adds nothing at the ends.
    const Rect b = solid.bounds();
    EXPECT_NEAR(b.minX(), 0, 1e-6);
    EXPECT_NEAR(b.maxX(), 10, 1e-6);
    EXPECT_NEAR(b.minY(), -1, 1e-6);
    EXPECT_NEAR(b.maxY(), 1, 1e-6);
    // The dash set above would leave a gap from 1 to 2, so this point is covered only if the dash
    // is ignored.
    EXPECT_TRUE(solid.containsPoint({1.5, 0}));
    // The path's cap passes to the outline: a square cap reaches past the ends.
    BezierPath capped = line;
    capped.setLineCapStyle(LineCapStyle::Square);
    EXPECT_NEAR(bezierPathOfStroke(capped).bounds().minX(), -1, 1e-6);

    // 4 on and 2 off paints 0 to 4 and 6 to 10, leaving a gap around 5.
    const BezierPath dashed = bezierPathOfStrokeUsingDash(line, 4, 2, 0);
    EXPECT_TRUE(dashed.containsPoint({2, 0}));
    EXPECT_FALSE(dashed.containsPoint({5, 0}));
    EXPECT_TRUE(dashed.containsPoint({8, 0}));
    // The phase shifts the pattern along the line.
    const BezierPath shifted = bezierPathOfStrokeUsingDash(line, 4, 2, 3);
    // Starting 3 into the pattern leaves 1 of the first dash, so the gap runs from 1 to 3.
    EXPECT_FALSE(shifted.containsPoint({2, 0}));
}

TEST(BezierPathAdditions, SharpenMovesOntoPixelCentres)
{
    BezierPath line;
    line.moveToPoint({1, 1});
    line.lineToPoint({10.2, 1});
    sharpen(line);
    // Each coordinate goes to the middle of the pixel it lies in, not to the nearest whole number:
    // 1 becomes 1.5, 10.2 becomes 10.5, and 3.9 below goes down to 3.5.
    expectPointNear(line.element(0).points[0], {1.5, 1.5});
    expectPointNear(line.element(1).points[0], {10.5, 1.5});

    BezierPath curve;
    curve.moveToPoint({0, 0});
    curve.curveToPoint({10.2, 3.9}, {2, 2}, {8, 3});
    curve.closePath();
    sharpen(curve);
    const PathElement& e = curve.element(1);
    expectPointNear(e.points[2], {10.5, 3.5});
    // Both control points take the offset of the curve's end, even the first, whose neighbour the
    // start moves by (0.5, 0.5): (2, 2) becomes (2.3, 1.6).
    expectPointNear(e.points[0], {2.3, 1.6}); // moved by the end's offset (0.3, −0.4)
    expectPointNear(e.points[1], {8.3, 2.6});
    expectPointNear(curve.element(2).points[0], {0.5, 0.5}); // the close follows the start
}

TEST(BezierPathAdditions, ExtremePointsInARotatedFrame)
{
    const BezierPath rect = BezierPath::bezierPathWithRect(Rect(0, 0, 10, 4));
    struct Case {
        double angle;
        Point left, right;
    };
    // Left and right are meant in a frame turned by the angle, but the points come back in the
    // path's own coordinates. At 90° left is the bottom of the rectangle, and the answer is the
    // middle of that side, (5, 0).
    const Case cases[] = {
        {0, {0, 2}, {10, 2}},
        {90, {5, 0}, {5, 4}},
        {180, {10, 2}, {0, 2}},
    };
    for (const Case& c : cases) {
        // Starting from (−1, −1), which is no expected answer, shows whether both outputs were
        // written.
        Point left{-1, -1}, right{-1, -1};
        getLeftMostPoint(rect, c.angle, &left, &right);
        expectPointNear(left, c.left);
        expectPointNear(right, c.right);
    }
    Point left{-1, -1}, right{-1, -1};
    // An empty path still writes both outputs, as zero points.
    getLeftMostPoint(BezierPath(), 30, &left, &right);
    expectPointNear(left, {0, 0});
    expectPointNear(right, {0, 0});
}

TEST(BezierPathAdditions, CircleAtCentre)
{
    const BezierPath circle = bezierPathWithCircleAtCenter({3, 4}, 5);
    const Rect b = circle.bounds();
    EXPECT_NEAR(b.minX(), -2, 1e-9);
    EXPECT_NEAR(b.maxY(), 9, 1e-9);
    EXPECT_EQ(circle, BezierPath::bezierPathWithOvalInRect(Rect(-2, -1, 10, 10)));
}

TEST(BezierPathAdditions, TextHangsFromTheTopOfTheRect)
{
    // Empty text gives no value at all, which callers must tell apart from an outline.
    EXPECT_FALSE(bezierPathWithAttributedString(AttributedString(), Rect(0, 0, 100, 100)).has_value());

    const Rect rect(10, 20, 300, 80);
    TextAttributes attributes;
    attributes.font = Font::fontWithName(QStringLiteral("Helvetica"), 24);
    const AttributedString text(QStringLiteral("Hello"), attributes);
    const std::optional<BezierPath> outline = bezierPathWithAttributedString(text, rect);
    ASSERT_TRUE(outline.has_value());
    ASSERT_FALSE(outline->isEmpty());
    // With y pointing up, the rect's top is 100. The ink must stay between 70 and 100.5 and reach
    // above 88, so text set at the bottom of the rect, near 20, would fail.
    const Rect b = outline->bounds();
    EXPECT_GE(b.minX(), rect.minX());
    EXPECT_LE(b.maxY(), rect.maxY() + 0.5); // the ink may reach a hair above the line
    // One line of 24-point text sits in the top 30 points of the rect.
    EXPECT_GT(b.minY(), rect.maxY() - 30);
    EXPECT_GT(b.maxY(), rect.maxY() - 12);
}

TEST(BezierPathAdditions, InnerShadowFallsInsideTheShape)
{
    Bitmap bitmap(40, 40);
    auto context = Context::bitmapContext(bitmap);
    const BezierPath square = BezierPath::bezierPathWithRect(Rect(10, 10, 20, 20));
    {
        // The drawing call takes no context, so one has to be made current for the block.
        Context::Scope scope(context.get());
        // The outside casts its shadow 5 points downwards into the shape: a
        // band along the top edge, inside.
        drawInnerShadow(square, Shadow(Color::colorWithSRGBRed(1, 0, 0, 0.5), Size{0, -5}, 0));
        drawInnerShadow(square, std::nullopt); // nothing
    }
    context->finish();
    // Rows count from the top: y-up 27 is row 40 − 27 − 1 = 12.
    auto alphaAt = [&](double x, double y) { return bitmap.pixelRGBA8(int(x), 40 - int(y) - 1).a; };
    // The band covers y 25 to 30, and an alpha of 0.5 is about 128 of 255.
    EXPECT_NEAR(alphaAt(20, 27), 128, 2) << "inside, within the band, in the shadow's alpha";
    EXPECT_EQ(alphaAt(20, 15), 0) << "inside, below the band";
    // Neither the shape nor the outside that casts the shadow may be painted itself.
    EXPECT_EQ(alphaAt(20, 33), 0) << "outside the shape";
    EXPECT_EQ(alphaAt(5, 5), 0) << "far outside";

    // A blurred shadow fades into the shape.
    Bitmap soft(40, 40);
    auto softContext = Context::bitmapContext(soft);
    {
        Context::Scope scope(softContext.get());
        drawInnerShadow(square, Shadow(Color::colorWithSRGBRed(1, 0, 0, 1), Size{0, -5}, 6));
    }
    softContext->finish();
    // Column 20 is midway between the sides, so the samples follow the fade from the top edge.
    auto softAlpha = [&](double y) { return int(soft.pixelRGBA8(20, 40 - int(y) - 1).a); };
    EXPECT_GT(softAlpha(29), softAlpha(25));
    EXPECT_GT(softAlpha(25), softAlpha(21));
    // The blur spreads both ways, yet nothing may show beyond the shape's top edge at 30.
    EXPECT_EQ(softAlpha(33), 0);
}
