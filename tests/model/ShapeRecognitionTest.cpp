// The recognisers (rectangle, rounded rectangle, polygon, star, ellipse) on
// hand-made outlines, the ellipse geometry, rounding, equality and texts.
#include "ShapeRecognitionTestSupport.h"

#include "model/paths/GMArithmetics.h"
#include "model/paths/GMEllipse.h"
#include "model/paths/GMPolybezier.h"
#include "model/paths/GMPolygon.h"
#include "model/paths/GMRectangle.h"
#include "model/paths/GMRoundrect.h"
#include "model/paths/GMStar.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::BezierPath;
using platform::Point;
using platform::Size;
using shapetest::ellipsePath;
using shapetest::polygonPath;
using shapetest::roundedRectPath;

namespace {


// Returns radians, whatever the call seems to say: degrees(30) is π/6, about 0.5236. The path
// builders and shape constructors here take radians.
double degrees(double d) { return GMRadiansFromDegrees(d); }

// A failed parse is recorded but the null pointer is still returned, since a fatal ASSERT cannot
// be used in a function that returns a value. Callers that dereference the result at once depend
// on the outline parsing.
std::unique_ptr<GMPolybezier> parse(const BezierPath& path)
{
    auto p = GMPolybezier::polybezierFromNSBezierPath(path);
    EXPECT_TRUE(p) << "the outline should parse";
    return p;
}

// Needs at least one point, as points[0] is read unconditionally. closePath draws the last side,
// so the list must not repeat its first point at the end.
BezierPath polyline(const std::vector<Point>& points)
{
    BezierPath path;
    path.moveToPoint(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineToPoint(points[i]);
    path.closePath();
    return path;
}

// The corners of a w × h rectangle about c, drawn from its top-left corner
// clockwise, turned by angle about its centre.
std::vector<Point> rectangleCorners(Point c, double w, double h, double angle)
{
    // Each corner is turned about the origin first and moved to c afterwards; the other order
    // would swing the centre away from c. Unrotating by -angle is a counter-clockwise turn by
    // angle: with w = 100, h = 50 and 90°, the corner (-50, 25) becomes (-25, -50) before the
    // move.
    std::vector<Point> out;
    for (Point p : {Point{-w / 2, h / 2}, Point{w / 2, h / 2}, Point{w / 2, -h / 2}, Point{-w / 2, -h / 2}})
        out.push_back(GMPointAdd(c, GMPointUnrotate(p, -angle)));
    return out;
}

} // namespace

TEST(ShapeRecognitionTest, Rectangles)
{
    struct Case {
        double angle;
        double expectedRotation;
        Size expectedSize;
    };
    // The expected rotation is the drawn angle less its nearest multiple of 90°, and an odd number
    // of quarter turns swaps width and height. So 60° becomes -30° with 50 × 100, 130° becomes 40°
    // with 50 × 100, while 180° is two quarter turns and leaves 0° with 100 × 50.
    const Case cases[] = {
        {0, 0, {100, 50}},
        {degrees(30), std::numbers::pi / 6, {100, 50}},
        {degrees(60), -std::numbers::pi / 6, {50, 100}},
        {degrees(50), degrees(-40), {50, 100}},
        {degrees(130), degrees(40), {50, 100}},
        {degrees(180), 0, {100, 50}},
    };
    for (const Case& c : cases) {
        auto p = parse(polyline(rectangleCorners({20, 30}, 100, 50, c.angle)));
        ASSERT_TRUE(p);
        auto r = GMRectangle::createFromPolybezier(*p);
        ASSERT_TRUE(r) << c.angle;
        EXPECT_TRUE(GMPointNearlyEqualWithTolerance(r->center(), {20, 30}, 1e-9));
        EXPECT_TRUE(GMSizeNearlyEqualWithTolerance(r->size(), c.expectedSize, 1e-9)) << c.angle;
        EXPECT_NEAR(r->rotation(), c.expectedRotation, 1e-9) << c.angle;
    }
    // Opposite sides 0.02 apart: the length tolerance is absolute, 0.015.
    std::vector<Point> skewed = rectangleCorners({0, 0}, 100, 50, 0);
    // Index 3 is the bottom-left corner, which moves from x = -50 to -50.02. The bottom side
    // becomes 100.02 against 100 at the top, while the left side grows by only about 0.000004, so
    // the width pair alone breaks the tolerance.
    skewed[3].x -= 0.02;
    EXPECT_FALSE(GMRectangle::createFromPolybezier(*parse(polyline(skewed))));
    // Curved sides are no rectangle.
    EXPECT_FALSE(GMRectangle::createFromPolybezier(*parse(roundedRectPath(100, 50, {5, 5, 5, 5}))));
}

TEST(ShapeRecognitionTest, RectangleHelpers)
{
    // Each segment is only a piece of its side. The four lie on y = 50, x = 100, y = 0 and x = 0,
    // and those lines cross at the corners of the rectangle from (0, 0) to (100, 50).
    auto fromSegments = GMRectangle::rectangleFromLineSegments({
        DLLine{{10, 50}, {20, 50}},
        DLLine{{100, 40}, {100, 30}},
        DLLine{{90, 0}, {80, 0}},
        DLLine{{0, 10}, {0, 20}},
    });
    ASSERT_TRUE(fromSegments);
    EXPECT_TRUE(fromSegments->isEqual(*GMRectangle::rectangleWithRect(platform::Rect(0, 0, 100, 50), 0)));
    // The third segment still lies on y = 0, so the four lines would meet in the same corners.
    // What differs is its length, 20 against 10 for the first.
    EXPECT_FALSE(GMRectangle::rectangleFromLineSegments({
        DLLine{{10, 50}, {20, 50}},
        DLLine{{100, 40}, {100, 30}},
        DLLine{{90, 0}, {70, 0}}, // not the opposite of the first
        DLLine{{0, 10}, {0, 20}},
    }));

    // Spans 0 to 100 in x and 0 to 50 in y. includesPoint asks whether a point lies on the
    // outline, which is why the centre is refused below.
    auto r = GMRectangle::rectangleWithCenter({50, 25}, {100, 50}, 0);
    EXPECT_TRUE(r->includesPoint({0, 50}));   // a corner
    EXPECT_TRUE(r->includesPoint({30, 0}));   // on the bottom edge
    EXPECT_FALSE(r->includesPoint({50, 25})); // inside
    // The sides differ by 0.07, within the tolerance of 0.1. The tolerance is also the grid for
    // the result: the side comes out as 10 and the centre's x goes from 1.04 to 1.0.
    auto square = GMRectangle::rectangleWithCenter({1.04, 2}, {10.02, 9.95}, 0.011)->squareWithTolerance(0.1);
    ASSERT_TRUE(square);
    EXPECT_NEAR(square->size().width, 10, 1e-9);
    EXPECT_NEAR(square->center().x, 1.0, 1e-9);
    EXPECT_FALSE(GMRectangle::rectangleWithCenter({}, {10, 11}, 0)->squareWithTolerance(0.1));
}

TEST(ShapeRecognitionTest, RoundedRectangles)
{
    auto p = parse(roundedRectPath(100, 60, {10.07, 10.07, 10.07, 10.07}, degrees(10), {300, 200}));
    // Four arcs and four straight sides, the last side drawn by closing the path, give eight
    // vertices, one at the start of each segment.
    ASSERT_EQ(p->vertexCount(), 8u);
    auto rr = GMRoundrect::createFromPolybezier(*p);
    ASSERT_TRUE(rr);
    EXPECT_NEAR(rr->cornerRadius(), 10, 1e-9); // a multiple of 0.2
    EXPECT_TRUE(GMPointNearlyEqual(rr->center(), {300, 200}));
    EXPECT_TRUE(GMSizeNearlyEqual(rr->size(), {100, 60}));
    EXPECT_NEAR(rr->rotation(), degrees(10), 1e-3);

    // One corner of radius 11 among three of 10 is enough for a refusal: a rounded rectangle has a
    // single corner radius.
    EXPECT_FALSE(GMRoundrect::createFromPolybezier(*parse(roundedRectPath(100, 60, {10, 11, 10, 10}))));

    // A capsule: two sides and two half circles of two quarter arcs each.
    auto capsule = parse(BezierPath::bezierPathWithRoundedRect(platform::Rect(0, 0, 100, 40), 20, 20));
    // The radius 20 is half the height 40, so the short sides shrink to nothing and leave no
    // vertices: four quarter arcs and two long sides make six.
    ASSERT_EQ(capsule->vertexCount(), 6u);
    auto c = GMRoundrect::createFromPolybezier(*capsule);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->cornerRadius(), 20, 1e-9);
    EXPECT_TRUE(GMPointNearlyEqual(c->center(), {50, 20}));
    EXPECT_TRUE(GMSizeNearlyEqual(c->size(), {100, 40}));
}

TEST(ShapeRecognitionTest, PolygonsAndStars)
{
    // The same hexagon listed either way round from the same first vertex.
    auto ccw = parse(polygonPath(6, 50, {10, 20}, degrees(7)));
    std::vector<Point> points;
    for (const GMVertex& v : ccw->vertices())
        points.push_back(v.position());
    // The order becomes 0, 5, 4, 3, 2, 1. The comparison of a and b then shows that the direction
    // of drawing does not change the recognised polygon.
    std::vector<Point> backwards = {points[0]};
    for (size_t i = points.size() - 1; i > 0; --i)
        backwards.push_back(points[i]);
    auto a = GMPolygon::createFromPolybezier(*ccw);
    auto b = GMPolygon::createFromPolybezier(*parse(polyline(backwards)));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->sides(), 6u);
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_NEAR(a->radius(), 50, 1e-9);
    EXPECT_NEAR(a->rotation(), degrees(7), 1e-9);

    auto triangle = GMPolygon::createFromPolybezier(*parse(polygonPath(3, 30, {}, 0)));
    ASSERT_TRUE(triangle);
    EXPECT_EQ(triangle->sides(), 3u);
    // One side 2 % longer: nothing at all.
    auto longer = parse(polyline({{0, 0}, {102, 0}, {51, 100 * std::sqrt(3.0) / 2}}));
    // The helper tries the recognisers in import order until one accepts, so null means that none
    // did. The sides measure 102 and twice about 100.5.
    EXPECT_FALSE(shapetest::recognizeAsImporter(*longer));

    // A non-square rhombus: a star of two points on its half-diagonals.
    auto rhombus = parse(polyline({{0, 40}, {-25, 0}, {0, -40}, {25, 0}}));
    // All four sides are equal, about 47.2, but the corners are not right angles, and they lie
    // alternately 40 and 25 from the centre where a regular polygon needs one radius.
    EXPECT_FALSE(GMRectangle::createFromPolybezier(*rhombus));
    EXPECT_FALSE(GMPolygon::createFromPolybezier(*rhombus));
    auto star = GMStar::createFromPolybezier(*rhombus);
    ASSERT_TRUE(star);
    // Only the outer points count as vertices, so four corners make a star of two. The outer one
    // at (0, 40) points straight up, which is rotation 0.
    EXPECT_EQ(star->vertices(), 2u);
    EXPECT_NEAR(star->outerRadius(), 40, 1e-9);
    EXPECT_NEAR(star->innerRadius(), 25, 1e-9);
    EXPECT_NEAR(star->rotation(), 0, 1e-9);

    // Star radii snap to the importer's 0.05.
    auto rounded = std::dynamic_pointer_cast<GMStar>(GMStar(Point{}, 50.02, 19.98, 0.3, 5).roundedTo(0.05));
    // The cast gives null for another kind of shape, so this also checks that rounding a star
    // returns a star.
    ASSERT_TRUE(rounded);
    EXPECT_DOUBLE_EQ(rounded->outerRadius(), 50);
    EXPECT_DOUBLE_EQ(rounded->innerRadius(), 20);
    EXPECT_EQ(rounded->vertices(), 5u);

    // The inner points start on odd indices; when the path starts on an inner
    // point the odd ones are the outer ones.
    auto fromInner = parse(polygonPath(5, 50, {}, 0, 40).bezierPathByReversingPath());
    // The last argument of polygonPath is a percentage of the radius, so the inner points lie at
    // 50 · 40 / 100 = 20.
    auto s = GMStar::createFromPolybezier(*fromInner);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->outerRadius(), 50, 1e-9);
    EXPECT_NEAR(s->innerRadius(), 20, 1e-9);
    EXPECT_NEAR(s->rotation(), 0, 1e-9);
}

TEST(ShapeRecognitionTest, Ellipses)
{
    // A circle of four standard quarter arcs starting at its top.
    auto circle = GMEllipse::createFromPolybezier(*parse(ellipsePath({100, 100}, 50, 50, 0, 4, std::numbers::pi / 2)));
    ASSERT_TRUE(circle);
    // The fit works in floating point, so the exact comparisons below are made on the rounded
    // ellipse.
    auto rounded = std::dynamic_pointer_cast<GMEllipse>(circle->roundedTo(0.05));
    EXPECT_EQ(rounded->center(), (Point{100, 100}));
    EXPECT_EQ(rounded->radius(), (Size{50, 50}));
    EXPECT_EQ(rounded->rotation(), 0);
    EXPECT_FALSE(GMEllipse::createFromPolybezier(*parse(ellipsePath({100, 100}, 50, 50, 0, 3))));

    struct Case {
        double angle;
        Size radius;
        double rotation;
    };
    // As with rectangles, a turn beyond 45° is expressed by swapping the radii: 70° with 50 and 20
    // becomes -20° with 20 and 50, while -10° stays as drawn.
    const Case cases[] = {
        {degrees(20), {50, 20}, std::numbers::pi / 9},
        {degrees(70), {20, 50}, -std::numbers::pi / 9},
        {degrees(-10), {50, 20}, degrees(-10)},
    };
    for (const Case& c : cases) {
        auto e = GMEllipse::createFromPolybezier(*parse(ellipsePath({-30, 12}, 50, 20, c.angle)));
        ASSERT_TRUE(e) << c.angle;
        EXPECT_TRUE(GMSizeNearlyEqual(e->radius(), c.radius)) << c.angle;
        EXPECT_NEAR(e->rotation(), c.rotation, 1e-3) << c.angle;
        EXPECT_TRUE(GMPointNearlyEqual(e->center(), {-30, 12}));
    }

    // Centred at the origin and starting on the y axis: the leading pivot of
    // the fit's first minor is 0; with row exchanges it is still a circle.
    auto origin = GMEllipse::createFromPolybezier(*parse(ellipsePath({0, 0}, 50, 50, 0, 4, std::numbers::pi / 2)));
    ASSERT_TRUE(origin);
    EXPECT_TRUE(GMSizeNearlyEqual(origin->radius(), {50, 50}));
    EXPECT_TRUE(GMPointNearlyEqual(origin->center(), {0, 0}));
}

TEST(ShapeRecognitionTest, ConicFitRefusesOtherConics)
{
    // y = x² and x·y = 1.
    EXPECT_FALSE(GMEllipse::ellipseFromPoints({Point{-2, 4}, {-1, 1}, {0, 0}, {1, 1}, {3, 9}}));
    // The points lie on both branches of the hyperbola, three on the positive one and two on the
    // negative.
    EXPECT_FALSE(GMEllipse::ellipseFromPoints({Point{1, 1}, {2, 0.5}, {4, 0.25}, {-1, -1}, {-2, -0.5}}));
    // Five points on a line.
    EXPECT_FALSE(GMEllipse::ellipseFromPoints({Point{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    // All five satisfy x²/100 + y²/25 = 1; for (6, 4) that is 0.36 + 0.64. Unlike the sets above
    // they fix a real ellipse, with semi-axes 10 and 5.
    auto e = GMEllipse::ellipseFromPoints({Point{10, 0}, {0, 5}, {-10, 0}, {0, -5}, {6, 4}});
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->radius().width, 10, 1e-9);
    EXPECT_NEAR(e->radius().height, 5, 1e-9);
}

TEST(ShapeRecognitionTest, EllipseGeometry)
{
    const GMEllipse e({10, 20}, {40, 10}, degrees(30));
    EXPECT_NEAR(e.relativeDistanceToPoint({10, 20}), 0, 1e-12);
    const Point onOutline = e.pointAtTangentialAngle(0.7);
    EXPECT_NEAR(e.relativeDistanceToPoint(onOutline), 1, 1e-12);
    EXPECT_TRUE(e.includesPoint(onOutline));
    const Point twiceOut = GMPointAdd(e.center(), GMPointScale(GMVectorFromTo(e.center(), onOutline), 2));
    EXPECT_NEAR(e.relativeDistanceToPoint(twiceOut), 2, 1e-12);
    // The distance is measured along the ray from the centre, not to the nearest outline point. At
    // twice the outline's distance, the part left over equals the stretch from centre to outline.
    EXPECT_NEAR(e.distanceToPoint(twiceOut), GMPointDistance(e.center(), onOutline), 1e-9);
    // At π/2 the point is (0, 10) in the ellipse's own axes; turned by 30° and moved to the centre
    // it lies at about (5, 28.66).
    const Point p = e.pointAtParametricAngle(std::numbers::pi / 2);
    EXPECT_TRUE(GMPointNearlyEqualWithTolerance(p, GMPointAdd({10, 20}, GMPointUnrotate({0, 10}, -degrees(30))), 1e-9));
    const Point inside = e.convertPointInside({3, 4});
    EXPECT_TRUE(GMPointNearlyEqualWithTolerance(e.convertPointOutside(inside), {3, 4}, 1e-12));

    // The radii differ by 0.17, within 0.2, and come out as 10 on the 0.2 grid. The centre moves
    // to (1.0, 2.2), and the rotation is dropped because it means nothing for a circle.
    auto circle = GMEllipse({1.03, 2.19}, {10.07, 9.9}, 0.2).circleWithTolerance(0.2);
    ASSERT_TRUE(circle);
    EXPECT_NEAR(circle->radius().width, 10, 1e-9);
    EXPECT_NEAR(circle->radius().height, 10, 1e-9);
    EXPECT_NEAR(circle->center().x, 1.0, 1e-9);
    EXPECT_NEAR(circle->center().y, 2.2, 1e-9);
    EXPECT_EQ(circle->rotation(), 0);
    EXPECT_FALSE(GMEllipse({}, {10, 8}, 0).circleWithTolerance(0.2));

    const std::array<Point, 4> curve = {Point{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // Times outside 0 to 1 are clamped to the curve's ends. At 0.5 the weights are 1/8, 3/8, 3/8
    // and 1/8, so y is 10 · 3/8 + 10 · 3/8 = 7.5.
    EXPECT_EQ(GMEllipse::calculatePointAtTime(-1, curve), (Point{0, 0}));
    EXPECT_EQ(GMEllipse::calculatePointAtTime(2, curve), (Point{10, 0}));
    EXPECT_EQ(GMEllipse::calculatePointAtTime(0.5, curve), (Point{5, 7.5}));
}

TEST(ShapeRecognitionTest, EqualityAndTexts)
{
    // Differences up to 0.015 count as equal here, and 0.02 on the next line does not. The same
    // numbers in another class of shape are never equal.
    EXPECT_TRUE(GMRectangle({0, 0}, {10, 5}, 0).isEqual(GMRectangle({0.015, 0}, {10, 5.01}, 0.01)));
    EXPECT_FALSE(GMRectangle({0, 0}, {10, 5}, 0).isEqual(GMRectangle({0.02, 0}, {10, 5}, 0)));
    EXPECT_FALSE(GMRectangle({0, 0}, {10, 5}, 0).isEqual(GMEllipse({0, 0}, {10, 5}, 0)));
    // Ellipses compare exactly.
    EXPECT_TRUE(GMEllipse({1, 2}, {3, 4}, 0.5).isEqual(GMEllipse({1, 2}, {3, 4}, 0.5)));
    // Equal ellipses must hash alike, or hashed containers would miss them.
    EXPECT_EQ(GMEllipse({1, 2}, {3, 4}, 0.5).hash(), GMEllipse({1, 2}, {3, 4}, 0.5).hash());
    EXPECT_FALSE(GMEllipse({1, 2}, {3, 4}, 0.5).isEqual(GMEllipse({1, 2}, {3, 4.001}, 0.5)));
    EXPECT_FALSE(GMPolygon({}, 10, 0, 5).isEqual(GMPolygon({}, 10, 0, 6)));
    EXPECT_TRUE(GMStar({}, 10, 5, 0, 5).isEqual(GMStar({0.01, 0}, 10.01, 5, 0.005, 5)));
    EXPECT_TRUE(GMRoundrect({}, {10, 5}, 0, 2).isEqual(GMRoundrect({}, {10, 5}, 0, 2.01)));

    // Numbers show as multiples of 0.015.
    EXPECT_EQ(GMRectangle({50, 1.5}, {3, 1.5}, 0).description(), QStringLiteral("Rectangle: {49.995, 1.5} 0° 3×1.5"));
    // Angles are held in radians and shown in degrees. 3 and 1.5 are 200 and 100 steps of 0.015
    // and print unchanged, whereas 50 above has 3333 · 0.015 = 49.995 as its nearest multiple.
    EXPECT_EQ(GMEllipse({0, 0}, {3, 1.5}, std::numbers::pi / 2).description(), QStringLiteral("Ellipse: {0, 0} 90° 3×1.5"));
    EXPECT_EQ(GMPolygon({0, 0}, 3, 0, 5).description(), QStringLiteral("Polygon: {0, 0} 0° 3r /5"));
    EXPECT_EQ(GMStar({0, 0}, 3, 1.5, 0, 5).description(), QStringLiteral("Star: {0, 0} 0° 3/1.5r ^5"));
    EXPECT_EQ(GMRoundrect({0, 0}, {3, 3}, 0, 1.5).description(), QStringLiteral("Roundrect: {0, 0} 0° 3×3 ^1.5"));
    EXPECT_TRUE(GMPolygon({0, 0}, 3, 0, 5).debugDescription().startsWith(QStringLiteral("<GMPolygon ")));

    // The capture must exist before the call below, which reports through the log as well as
    // returning null.
    testsupport::LogCapture log;
    auto p = parse(polyline({{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_FALSE(GMShape::createFromPolybezier(*p));
    EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("This class is abstract.")));
}
