/*
 * Implements the out-of-line part of the recognition arithmetic: tolerant comparisons, line and
 * root solving, angle folding, rounding to steps, reading boxed values and debugging texts. Angles
 * come from atan2, are brought into one turn by wrapping, and are then folded or compared.
 * Rounding for points, sizes, rectangles and angles goes through templates that take the scalar
 * rounding function as a parameter. Where a calculation has no answer the result is NaN, which
 * fails every later tolerance test.
 */
#include "model/paths/GMArithmetics.h"

#include "foundation/ApplicationInfo.h"
#include "platform/NumberFormat.h"

#include <limits>
#include <numbers>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

// ---- comparisons -------------------------------------------------------------

bool GMPointNearlyEqualWithTolerance(Point a, Point b, double tolerance)
{
    // Each axis is tested alone, so the accepted area is a square: with tolerance 1, (0, 0) and
    // (1, 1) match although they are 1.41 apart.
    return GMNearlyEqualWithTolerance(a.x, b.x, tolerance) && GMNearlyEqualWithTolerance(a.y, b.y, tolerance);
}

bool GMSizeNearlyEqualWithTolerance(Size a, Size b, double tolerance)
{
    return GMNearlyEqualWithTolerance(a.width, b.width, tolerance) &&
           GMNearlyEqualWithTolerance(a.height, b.height, tolerance);
}

bool GMRectNearlyEqualWithTolerance(const Rect& a, const Rect& b, double tolerance)
{
    // Origin and size are compared, not the far edges, which may therefore differ by up to twice
    // the tolerance.
    return GMPointNearlyEqualWithTolerance(a.origin, b.origin, tolerance) &&
           GMSizeNearlyEqualWithTolerance(a.size, b.size, tolerance);
}

// ---- vectors -----------------------------------------------------------------

Point GMLineIntersection(Point p1, Point p2, Point p3, Point p4)
{
    const Point d1 = GMVectorFromTo(p1, p2);
    const Point d2 = GMVectorFromTo(p3, p4);
    const double cross = GMCrossProduct(d1, d2);
    if (cross == 0)
        return {kNaN, kNaN};
    // t is the position along p1–p2 in units of d1 and is not limited to 0..1. For (0, 0)–(4, 0)
    // and (1, -1)–(1, 1), cross is 8 and the numerator 2, so t = 0.25 and the crossing is (1, 0).
    const double t = GMCrossProduct(GMVectorFromTo(p1, p3), d2) / cross;
    return GMPointAdd(p1, GMPointScale(d1, t));
}

Point GMQuadraticRoots(double a, double b, double c)
{
    // Requires a non-zero a, since both roots divide by 2a. For 1, -3, 2 the discriminant is 1 and
    // the result (2, 1); with a negative a the smaller root comes first.
    const double d = b * b - 4 * a * c;
    if (d < 0)
        return {kNaN, kNaN};
    const double root = std::sqrt(d);
    return {(-b + root) / (2 * a), (-b - root) / (2 * a)};
}

Point GMPointUnrotate(Point v, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The inverse rotation only flips the sign of the sine terms: (0, 1) with angle π/2 gives (1,
    // 0).
    return {v.x * c + v.y * s, v.y * c - v.x * s};
}

// ---- angles ------------------------------------------------------------------

double GMAngleOfVector(Point v)
{
    // atan2 answers in [-π, π], so the lower half plane is moved up by a turn: (0, -1) gives -π/2
    // and then 3π/2.
    const double a = std::atan2(v.y, v.x);
    return a < 0 ? a + 2 * std::numbers::pi : a;
}

double GMAngleBetweenVectors(Point u, Point v)
{
    // Cross and dot product share the factor |u||v|, so neither vector needs normalizing. The
    // order matters: from (1, 0) to (0, -1) is 3π/2, the other way round π/2.
    const double a = std::atan2(GMCrossProduct(u, v), GMDotProduct(u, v));
    return a < 0 ? a + 2 * std::numbers::pi : a;
}

double GMWrapToPeriod(double a, double period)
{
    // One division instead of a loop of subtractions: the same results for
    // ordinary angles, and no endless loop on infinities or huge values.
    if (!std::isfinite(a) || !std::isfinite(period) || period <= 0)
        return kNaN;
    // fmod keeps the sign of a, so a negative remainder needs one period added: -π/2 with period
    // 2π becomes 3π/2.
    double r = std::fmod(a, period);
    if (r < 0)
        r += period;
    // An angle just short of a full period means nearly no turn, so 2π - 0.01 becomes 0 and
    // compares equal to small angles.
    if (GMNearlyEqual(r, period))
        r = 0;
    return r;
}

double GMFoldAngle(double a)
{
    // Drops the turning direction: 3π/2 and π/2 both give π/2. A NaN passes through unchanged.
    const double w = GMWrapAngle(a);
    return w > std::numbers::pi ? 2 * std::numbers::pi - w : w;
}

Size GMRotate(Size size, double& angle)
{
    // A rectangle looks the same after half a turn, so the period is π. In degrees, 30 by 10 at
    // 100 becomes 10 by 30 at 10, while at 170 it keeps its size and the angle becomes -10.
    double c = GMWrapToPeriod(angle, std::numbers::pi);
    if (c < std::numbers::pi / 4) {
        // unchanged
    } else if (c < 3 * std::numbers::pi / 4) {
        c -= std::numbers::pi / 2;
        size = {size.height, size.width};
    } else {
        c -= std::numbers::pi;
    }
    angle = c;
    return size;
}

bool GMPointsRunStraight(Point p1, Point p2, Point p3)
{
    // Coinciding points are tested first because a zero vector has no direction; its computed
    // angle would not come out as straight.
    return GMPointNearlyEqual(p1, p2) || GMPointNearlyEqual(p2, p3) || GMIsStraightAtPoint(p1, p2, p3);
}

// ---- rounding ----------------------------------------------------------------

namespace {

// Step is fixed at compile time to the round, floor or ceil function. The step must not be 0, as
// the scalar functions divide by it.
template <double (*Step)(double, double)>
Point pointToStep(Point p, double step)
{
    return {Step(p.x, step), Step(p.y, step)};
}

template <double (*Step)(double, double)>
Size sizeToStep(Size s, double step)
{
    return {Step(s.width, step), Step(s.height, step)};
}

template <double (*Step)(double, double)>
Rect rectToStep(const Rect& r, double step)
{
    // Rounding edges keeps touching rectangles touching. With step 1, x = 0.4 and width 1.2, the
    // edges 0.4 and 1.6 round to 0 and 2, so the width is 2, not 1. A narrow rectangle can
    // collapse to width 0.
    const double x0 = Step(r.origin.x, step);
    const double y0 = Step(r.origin.y, step);
    const double x1 = Step(r.origin.x + r.size.width, step);
    const double y1 = Step(r.origin.y + r.size.height, step);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

template <double (*Step)(double, double)>
double angleToStep(double radians, double step)
{
    // The step is in degrees: 0.5 radians is about 28.65, which rounds with step 15 to 30, or
    // about 0.524 radians.
    return GMRadiansFromDegrees(Step(DLDegreesFromRadians(radians), step));
}

} // namespace

Point GMPointRoundToStep(Point p, double step) { return pointToStep<GMRoundToStep>(p, step); }
Point GMPointFloorToStep(Point p, double step) { return pointToStep<GMFloorToStep>(p, step); }
Point GMPointCeilToStep(Point p, double step) { return pointToStep<GMCeilToStep>(p, step); }
Size GMSizeRoundToStep(Size s, double step) { return sizeToStep<GMRoundToStep>(s, step); }
Size GMSizeFloorToStep(Size s, double step) { return sizeToStep<GMFloorToStep>(s, step); }
Size GMSizeCeilToStep(Size s, double step) { return sizeToStep<GMCeilToStep>(s, step); }
Rect GMRectRoundToStep(const Rect& r, double step) { return rectToStep<GMRoundToStep>(r, step); }
Rect GMRectFloorToStep(const Rect& r, double step) { return rectToStep<GMFloorToStep>(r, step); }
Rect GMRectCeilToStep(const Rect& r, double step) { return rectToStep<GMCeilToStep>(r, step); }
double GMAngleRoundToStep(double radians, double step) { return angleToStep<GMRoundToStep>(radians, step); }
double GMAngleFloorToStep(double radians, double step) { return angleToStep<GMFloorToStep>(radians, step); }
double GMAngleCeilToStep(double radians, double step) { return angleToStep<GMCeilToStep>(radians, step); }

// ---- boxed values --------------------------------------------------------------

Point GMUnboxedPoint(const platform::Value& value, Point fallback)
{
    // Only a value of exactly this type is read; another type, such as a boxed size, yields the
    // fallback and is not converted.
    return value.type() == platform::Value::Type::Point ? value.toPoint() : fallback;
}

Size GMUnboxedSize(const platform::Value& value, Size fallback)
{
    return value.type() == platform::Value::Type::Size ? value.toSize() : fallback;
}

Rect GMUnboxedRect(const platform::Value& value, const Rect& fallback)
{
    return value.type() == platform::Value::Type::Rect ? value.toRect() : fallback;
}

// ---- texts ---------------------------------------------------------------------

QString GMDescribeNumber(double x)
{
    // The text shows the nearest multiple of the tolerance, not the exact value: 1 becomes 67 ×
    // 0.015 and prints as 1.005.
    return platform::formatG(GMRoundToStep(x, kGMTolerance));
}

QString GMDescribePoint(Point p)
{
    return QStringLiteral("{%1, %2}").arg(GMDescribeNumber(p.x), GMDescribeNumber(p.y));
}

QString GMDescribeSize(Size s)
{
    return GMDescribeNumber(s.width) + QChar(0x00D7) + GMDescribeNumber(s.height);
}

QString GMDescribeRect(const Rect& r)
{
    return GMDescribePoint(r.origin) + QLatin1Char(' ') + GMDescribeSize(r.size);
}

QString GMDescribeAngle(double radians)
{
    // The conversion comes before the rounding, so the text is accurate to the 0.015 grid in
    // degrees, not radians.
    return GMDescribeNumber(DLDegreesFromRadians(radians)) + QChar(0x00B0);
}
