// Outlines made by real libraries, under random rotations and offsets, are
// recognised in the importer's order with the right parameters after
// rounding to 0.05: circles and ellipses from Qt's QPainterPath::addEllipse
// and cairo's cairo_arc (read back with cairo_copy_path), rounded rectangles
// from QPainterPath::addRoundedRect, polygons and stars from the polygon and
// star graphics' vertex formula.
#include "ShapeRecognitionTestSupport.h"

#include "model/paths/GMEllipse.h"
#include "model/paths/GMPolygon.h"
#include "model/paths/GMRectangle.h"
#include "model/paths/GMRoundrect.h"
#include "model/paths/GMStar.h"
#include "platform/CairoPath.h"

#include <QPainterPath>
#include <QTransform>

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>

using platform::BezierPath;
using platform::Point;
using platform::Size;

namespace {

constexpr double kShapePi = std::numbers::pi;
// Cases per source or shape family. Sixty divides evenly by the cycles of 3, 4 and 6 used below,
// giving 20 circles among the ellipses, 15 capsules among the rounded rectangles and 10 stars for
// each point count from 3 to 8.
constexpr int kCases = 60;

// Qt stores one cubic as three consecutive elements: first control point, second control point,
// end point. Its paths have no close element, since closing a subpath only adds a line back to the
// start, so the result is closed by coinciding end points alone.
BezierPath fromQPainterPath(const QPainterPath& q)
{
    BezierPath out;
    for (int i = 0; i < q.elementCount(); ++i) {
        const QPainterPath::Element e = q.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out.moveToPoint({e.x, e.y});
            break;
        case QPainterPath::LineToElement:
            out.lineToPoint({e.x, e.y});
            break;
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = q.elementAt(i + 1);
            const QPainterPath::Element end = q.elementAt(i + 2);
            // The end point comes first in this call, then the two control points in drawing
            // order.
            out.curveToPoint({end.x, end.y}, {e.x, e.y}, {c2.x, c2.y});
            // Together with the loop's own increment this steps over both data elements, which
            // would otherwise be read as separate elements.
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out;
}

// Counter-clockwise by angle (y up), then moved to the centre.
QTransform placement(double angle, Point center)
{
    // QTransform multiplies row vectors, so x' = x·cos − y·sin + center.x and y' = x·sin + y·cos +
    // center.y. A quarter turn takes (1, 0) to (0, 1) before the shift; swapping the two sine
    // terms would turn the other way.
    return QTransform(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), center.x, center.y);
}

// Draws a unit circle under a matrix. Cairo applies the latest call to the points first, so the
// circle is scaled, then turned, then moved; another order of the three calls would skew the
// ellipse or shift its centre. Nothing is painted, so a surface of one pixel is enough.
BezierPath cairoEllipse(Point center, double rx, double ry, double angle)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, center.x, center.y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kShapePi);
    // The path is already held in transformed coordinates, and the copy is converted back through
    // the current matrix. Without this reset the copy would be the unit circle again.
    cairo_identity_matrix(cr); // read the path back in device space
    cairo_path_t* path = cairo_copy_path(cr);
    BezierPath out = platform::fromCairoPath(path);
    cairo_path_destroy(path);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

// The distance between two angles on a circle of the given period.
double periodicDistance(double a, double b, double period)
{
    // The result lies between 0 and half the period, so angles on both sides of the wrap count as
    // close: with period π, 0.05 and 3.10 differ by 3.05, which gives about 0.09.
    const double d = std::fmod(std::fabs(a - b), period);
    return std::min(d, period - d);
}

struct Random {
    // The fixed seed makes every new Random repeat the same sequence, so a failing case can be
    // reproduced.
    std::mt19937_64 engine{20261213};
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
    // Braces guarantee that x is drawn before y; function arguments in parentheses would leave
    // that order open.
    Point offset() { return {uniform(-500, 500), uniform(-500, 500)}; }
    // An angle whose quarter-turn fold stays clear of ±45°, where the swap of
    // width and height would depend on the last digit.
    double foldableAngle()
    {
        // Draws until an angle qualifies. GMRotate overwrites its second argument with the folded
        // angle, so a copy is passed and the original, unfolded angle is returned. The size {1, 1}
        // is a dummy.
        for (;;) {
            double a = uniform(0, 2 * kShapePi);
            double folded = a;
            GMRotate({1, 1}, folded);
            if (std::fabs(std::fabs(folded) - kShapePi / 4) > GMRadiansFromDegrees(1))
                return a;
        }
    }
};

// Null means that no shape was recognised. A failed conversion also gives null but records a test
// failure, so a test that expects null cannot pass because of it. ASSERT_TRUE is not possible
// here, as it needs a function returning void.
std::shared_ptr<GMShape> recognize(const BezierPath& path)
{
    auto polybezier = GMPolybezier::polybezierFromNSBezierPath(path);
    EXPECT_TRUE(polybezier);
    return polybezier ? shapetest::recognizeAsImporter(*polybezier) : nullptr;
}

// The expected radii and rotation go through the same GMRotate fold, since one ellipse can be
// described in several ways: radii 100 and 50 turned by 100° equal radii 50 and 100 turned by 10°.
// A failed ASSERT_TRUE leaves only this helper, so the caller's loop goes on.
void expectEllipse(const BezierPath& path, Point center, double rx, double ry, double angle, double tolerance,
                   const char* source)
{
    const auto shape = recognize(path);
    const auto e = std::dynamic_pointer_cast<GMEllipse>(shape);
    ASSERT_TRUE(e) << source << ": " << (shape ? shape->description().toStdString() : "nothing");
    double expectedRotation = angle;
    const Size expectedRadius = GMRotate({rx, ry}, expectedRotation);
    EXPECT_TRUE(GMPointNearlyEqualWithTolerance(e->center(), center, tolerance)) << source << e->description().toStdString();
    EXPECT_TRUE(GMSizeNearlyEqualWithTolerance(e->radius(), expectedRadius, tolerance))
        << source << ": " << e->description().toStdString() << " expected " << rx << "×" << ry;
    // An ellipse looks the same after half a turn, hence the period π.
    if (std::fabs(rx - ry) > 1)
        EXPECT_LT(periodicDistance(e->rotation(), expectedRotation, kShapePi), GMRadiansFromDegrees(0.2))
            << source << ": " << e->description().toStdString();
    else
        EXPECT_EQ(e->rotation(), 0) << source; // a circle
}

} // namespace

TEST(ShapeRecognitionLibrariesTest, EllipsesAndCirclesFromQtAndCairo)
{
    struct Source {
        const char* name;
        double tolerance; // cairo's arcs are within its 0.1 tolerance of the ellipse
        std::function<BezierPath(Point, double, double, double)> make;
    };
    const Source sources[] = {
        {"Qt", 0.1,
         [](Point center, double rx, double ry, double angle) {
             // Built around the origin, so that the rotation turns it about its own centre before
             // the move.
             QPainterPath q;
             q.addEllipse(QPointF(0, 0), rx, ry);
             return fromQPainterPath(placement(angle, center).map(q));
         }},
        {"cairo", 0.15, cairoEllipse},
    };
    for (const Source& source : sources) {
        // Created anew for each source, so Qt and cairo are given identical cases.
        Random random;
        for (int i = 0; i < kCases; ++i) {
            const double rx = random.uniform(20, 150);
            const double ry = i % 3 == 0 ? rx : random.uniform(20, 150);
            const double angle = random.foldableAngle();
            const Point center = random.offset();
            expectEllipse(source.make(center, rx, ry, angle), center, rx, ry, angle, source.tolerance, source.name);
        }
    }
}

TEST(ShapeRecognitionLibrariesTest, QtRoundedRectangles)
{
    Random random;
    for (int i = 0; i < kCases; ++i) {
        double w = random.uniform(40, 200);
        double h = random.uniform(40, 200);
        // Radii clear of the 0.2 grid's rounding edges; every fourth a capsule.
        double r = 0.2 * std::round(random.uniform(3, std::min(w, h) / 2 - 2) / 0.2) + random.uniform(-0.05, 0.05);
        // A capsule's short side is exactly twice its radius. Sides of 101.37 and 50.33 give r =
        // 25.2, and the short side is then stretched to 50.4 to match. The radius drawn above is
        // discarded, but drawing it keeps the random sequence the same.
        if (i % 4 == 0) {
            r = 0.2 * std::round(std::min(w, h) / 2 / 0.2);
            (w < h ? w : h) = 2 * r;
        }
        const double angle = random.foldableAngle();
        const Point center = random.offset();
        QPainterPath q;
        q.addRoundedRect(QRectF(-w / 2, -h / 2, w, h), r, r);
        const auto shape = recognize(fromQPainterPath(placement(angle, center).map(q)));
        const auto rr = std::dynamic_pointer_cast<GMRoundrect>(shape);
        ASSERT_TRUE(rr) << w << "×" << h << " r " << r << ": "
                        << (shape ? shape->description().toStdString() : "nothing");
        double expectedRotation = angle;
        const Size expectedSize = GMRotate({w, h}, expectedRotation);
        EXPECT_TRUE(GMPointNearlyEqualWithTolerance(rr->center(), center, 0.05)) << rr->description().toStdString();
        EXPECT_TRUE(GMSizeNearlyEqualWithTolerance(rr->size(), expectedSize, 0.05))
            << rr->description().toStdString() << " expected " << w << "×" << h;
        // With the size already compared, a quarter-turn period is enough here.
        EXPECT_LT(periodicDistance(rr->rotation(), expectedRotation, kShapePi / 2), GMRadiansFromDegrees(0.1));
        // The jitter of at most 0.05 is less than half the 0.2 step, so rounding must return to
        // the grid value: 7.43 becomes 7.4.
        EXPECT_NEAR(rr->cornerRadius(), GMRoundToStep(r, 0.2), 1e-9) << r;
    }
}

TEST(ShapeRecognitionLibrariesTest, PolygonsAndStarsFromTheVertexFormula)
{
    Random random;
    // Four is left out because a square is recognised as a rectangle.
    const int sides[] = {3, 5, 6, 7, 8, 9, 12};
    for (int i = 0; i < kCases; ++i) {
        const int n = sides[i % std::size(sides)];
        const double radius = random.uniform(20, 200);
        const double angle = random.uniform(0, 2 * kShapePi);
        const Point center = random.offset();
        // A regular polygon repeats after one n-th of a turn, 60° for a hexagon, so its rotation
        // is known only up to that period.
        const double period = 2 * kShapePi / n;

        const auto shape = recognize(shapetest::polygonPath(n, radius, center, angle));
        const auto polygon = std::dynamic_pointer_cast<GMPolygon>(shape);
        ASSERT_TRUE(polygon) << n << ": " << (shape ? shape->description().toStdString() : "nothing");
        EXPECT_EQ(polygon->sides(), unsigned(n));
        // Rounding to 0.05 moves a value by at most 0.025; the 1e-9 allows for floating-point
        // error.
        EXPECT_TRUE(GMPointNearlyEqualWithTolerance(polygon->center(), center, 0.025 + 1e-9));
        EXPECT_NEAR(polygon->radius(), radius, 0.025 + 1e-9);
        // A rotation within 0.015 of the period counts as 0.
        EXPECT_LT(periodicDistance(polygon->rotation(), GMWrapToPeriod(angle, period), period),
                  GMRadiansFromDegrees(0.026))
            << n << " sides turned by " << angle << ": " << polygon->description().toStdString();

        const int points = 3 + i % 6;
        // Inner radius in percent of the outer one, so between 4 and 80 for the radii drawn here.
        const double percentage = random.uniform(20, 40);
        const auto starShape = recognize(shapetest::polygonPath(points, radius, center, angle, percentage));
        const auto star = std::dynamic_pointer_cast<GMStar>(starShape);
        ASSERT_TRUE(star) << points << ": " << (starShape ? starShape->description().toStdString() : "nothing");
        EXPECT_EQ(star->vertices(), unsigned(points));
        EXPECT_TRUE(GMPointNearlyEqualWithTolerance(star->center(), center, 0.025 + 1e-9));
        EXPECT_NEAR(star->outerRadius(), radius, 0.025 + 1e-9);
        EXPECT_NEAR(star->innerRadius(), radius * percentage / 100, 0.025 + 1e-9);
        EXPECT_LT(periodicDistance(star->rotation(), GMWrapToPeriod(angle, 2 * kShapePi / points), 2 * kShapePi / points),
                  GMRadiansFromDegrees(0.026));
    }
}

TEST(ShapeRecognitionLibrariesTest, ImporterOrderDecidesOverlaps)
{
    // A square is a rectangle, a circle an ellipse, a hexagon a polygon.
    EXPECT_TRUE(std::dynamic_pointer_cast<GMRectangle>(recognize(shapetest::polygonPath(4, 50, {3, 4}, 0.3))));
    QPainterPath circle;
    circle.addEllipse(QPointF(10, 10), 40, 40);
    EXPECT_TRUE(std::dynamic_pointer_cast<GMEllipse>(recognize(fromQPainterPath(circle))));
    EXPECT_TRUE(std::dynamic_pointer_cast<GMPolygon>(recognize(shapetest::polygonPath(6, 50, {}, 0))));
    // A free shape is nothing.
    QPainterPath blob;
    // One curve and two straight edges, the second added by closing the subpath.
    blob.moveTo(0, 0);
    blob.cubicTo(30, 80, 90, -20, 100, 40);
    blob.lineTo(20, 70);
    blob.closeSubpath();
    EXPECT_FALSE(recognize(fromQPainterPath(blob)));
}
