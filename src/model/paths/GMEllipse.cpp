/*
 * Fits an ellipse to a closed outline or a cubic segment and answers geometric questions about it.
 * Five sample points give a conic through the matrix kernel; centre, axes and radii are read off
 * its coefficients, and for an outline the result is then tested against the ring. A null pointer
 * reports failure along that route. Point queries move the point into the ellipse's own axes,
 * solve there and move the answer back out.
 */
#include "model/paths/GMEllipse.h"

#include "model/paths/GMArithmetics.h"
#include "model/paths/GMMatrix.h"
#include "model/paths/GMPolybezier.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using platform::Point;
using platform::Size;

std::shared_ptr<GMEllipse> GMEllipse::ellipseWithCenter(Point center, Size radius, double rotation)
{
    return std::make_shared<GMEllipse>(center, radius, rotation);
}

std::shared_ptr<GMEllipse> GMEllipse::createFromPolybezier(const GMPolybezier& polybezier)
{
    const std::vector<GMVertex>& ring = polybezier.vertices();
    // The samples below reach ring[3], so a shorter ring would be read past its end.
    if (ring.size() < 4)
        return nullptr;
    for (const GMVertex& v : ring) {
        if (!v.isCurved() || v.isSharp())
            return nullptr;
    }
    const std::shared_ptr<GMEllipse> ellipse = ellipseFromPoints({
        ring[0].position(),
        ring[1].position(),
        midpointBetweenVertex(ring[0], ring[1]),
        midpointBetweenVertex(ring[1], ring[2]),
        midpointBetweenVertex(ring[2], ring[3]),
    });
    if (!ellipse)
        return nullptr;
    // Five points fix the conic but say nothing about the rest of the ring. Measured along the ray
    // from the centre, a radius of 100 accepts about 98 to 102.
    const auto onOutline = [&](Point p) {
        return GMNearlyEqualWithTolerance(ellipse->relativeDistanceToPoint(p), 1, 0.02);
    };
    for (const GMVertex& v : ring) {
        if (!onOutline(v.position()) || !onOutline(midpointBetweenVertex(v, v.successor())))
            return nullptr;
    }
    return ellipse;
}

std::shared_ptr<GMEllipse> GMEllipse::ellipseFromPoints(const std::array<Point, 5>& points)
{
    // One column per coefficient A to F, one row per point: the kernel holds the coefficients that
    // satisfy the five equations together.
    GMMatrix m = GMMatrixCreate(6, 5);
    for (unsigned k = 0; k < 5; ++k) {
        const double x = points[k].x;
        const double y = points[k].y;
        m.element(0, k) = x * x;
        m.element(1, k) = x * y;
        m.element(2, k) = y * y;
        m.element(3, k) = x;
        m.element(4, k) = y;
        m.element(5, k) = 1;
    }
    std::vector<double> kernel;
    if (!GMMatrixCalculateKernel(m, kernel))
        return nullptr;
    const double A = kernel[0], B = kernel[1], C = kernel[2], D = kernel[3], E = kernel[4], F = kernel[5];

    // S > 0 forces A and C to be non-zero with the same sign, which the divisions by S, C and A
    // below rely on.
    const double S = 4 * A * C - B * B;
    if (S <= 0)
        return nullptr; // a parabola or a hyperbola
    GMMatrix q = GMMatrixCreate(3, 3);
    const double rows[3][3] = {{A, B / 2, D / 2}, {B / 2, C, E / 2}, {D / 2, E / 2, F}};
    for (unsigned c = 0; c < 3; ++c) {
        for (unsigned r = 0; r < 3; ++r)
            q.element(c, r) = rows[r][c];
    }
    // With S > 0 a singular matrix means the conic has shrunk to a single point, as x² + y² = 0
    // does.
    if (GMMatrixDeterminant(q) == 0)
        return nullptr; // degenerate

    // The roots of λ² − (A + C)·λ + S/4. Its discriminant (A + C)² − S equals
    // (A − C)² + B², which is never negative; taken in that form it does not
    // come out below 0 by cancellation for a circle (B ≈ 0, A ≈ C) and turn
    // the axes into NaN.
    const double root = std::sqrt((A - C) * (A - C) + B * B);
    const Point lambda{(A + C + root) / 2, (A + C - root) / 2};
    // For B = 0 the axes already lie along y and x, and the formula below could yield a zero
    // vector to normalise.
    Point u1{0, 1};
    Point u2{1, 0};
    if (B != 0) {
        // (B/2, λ − A) solves (A − λ)·x + (B/2)·y = 0, so it is the axis direction that belongs to
        // λ.
        u1 = GMVectorNormalize({B / 2, lambda.x - A});
        u2 = GMVectorNormalize({B / 2, lambda.y - A});
    }
    // Near a circle B and λ − A are both close to 0 and the directions are mostly rounding noise,
    // so the perpendicular test is skipped.
    const bool circle = GMNearlyEqual(A / C, 1) && GMNearlyEqual(B / A, 0);
    if (!circle && !GMVectorsArePerpendicular(u1, u2))
        return nullptr;

    // Both partial derivatives are zero at the centre. For x² + y² − 6x − 8y = 0, S is 4 and the
    // centre is (12/4, 16/4) = (3, 4).
    const Point center{(B * E - 2 * C * D) / S, (B * D - 2 * A * E) / S};
    const double x0 = center.x, y0 = center.y;
    // Putting centre + t·v into the conic gives a·t² + b·t + c = 0. At the centre b vanishes up to
    // rounding, so the roots are plus and minus the radius; in the example above a = 1 and c = −25
    // give 5.
    const auto semiAxis = [&](Point v) {
        const double a = A * v.x * v.x + B * v.x * v.y + C * v.y * v.y;
        const double b = 2 * A * x0 * v.x + B * (x0 * v.y + y0 * v.x) + 2 * C * y0 * v.y + D * v.x + E * v.y;
        const double c = A * x0 * x0 + B * x0 * y0 + C * y0 * y0 + D * x0 + E * y0 + F;
        const Point roots = GMQuadraticRoots(a, b, c);
        return std::max(roots.x, roots.y);
    };
    const double r1 = semiAxis(u1);
    const double r2 = semiAxis(u2);
    double rotation = circle ? 0 : GMAngleOfVector(u1);
    // r1 lies along u1, whose angle is the rotation, so the order of the pair matters.
    const Size radius = GMRotate(Size{r1, r2}, rotation);
    return ellipseWithCenter(center, radius, rotation);
}

std::shared_ptr<GMEllipse> GMEllipse::ellipseBetweenVertex(const GMVertex& v, const GMVertex& w)
{
    const std::array<Point, 4> curve = {v.position(), v.absoluteSucceedingControl(), w.absolutePrecedingControl(),
                                        w.position()};
    // The points right beside the ends hold the conic close to the curve's end tangents.
    return ellipseFromPoints({
        calculatePointAtTime(0, curve),
        calculatePointAtTime(0.00005, curve),
        calculatePointAtTime(0.5, curve),
        calculatePointAtTime(0.99995, curve),
        calculatePointAtTime(1, curve),
    });
}

Point GMEllipse::midpointBetweenVertex(const GMVertex& v, const GMVertex& w)
{
    return calculatePointAtTime(
        0.5, {v.position(), v.absoluteSucceedingControl(), w.absolutePrecedingControl(), w.position()});
}

Point GMEllipse::calculatePointAtTime(double t, const std::array<Point, 4>& c)
{
    if (t <= 0)
        return c[0];
    if (t >= 1)
        return c[3];
    const Point p01 = GMPointInterpolate(c[0], c[1], t);
    const Point p12 = GMPointInterpolate(c[1], c[2], t);
    const Point p23 = GMPointInterpolate(c[2], c[3], t);
    const Point p012 = GMPointInterpolate(p01, p12, t);
    const Point p123 = GMPointInterpolate(p12, p23, t);
    return GMPointInterpolate(p012, p123, t);
}

// ---- geometry --------------------------------------------------------------------

Point GMEllipse::convertPointInside(Point p) const
{
    // Shift before turning, because the rotation is about the centre; convertPointOutside undoes
    // the two steps in reverse order.
    return GMPointUnrotate(GMPointSubtract(p, m_center), m_rotation);
}

Point GMEllipse::convertPointOutside(Point q) const
{
    return GMPointAdd(GMPointUnrotate(q, -m_rotation), m_center);
}

Point GMEllipse::pointAtParametricAngle(double t) const
{
    t = GMWrapAngle(t);
    // t is not the direction seen from the centre: with radii 2 and 1, t = π/4 gives (1.41, 0.71),
    // which is seen at about 27°.
    return convertPointOutside({m_radius.width * std::cos(t), m_radius.height * std::sin(t)});
}

Point GMEllipse::pointAtTangentialAngle(double theta) const
{
    theta = GMWrapAngle(theta);
    const double rx = m_radius.width, ry = m_radius.height;
    const double s = std::sin(theta), c = std::cos(theta);
    // rx·ry/e is the outline's distance from the centre in direction theta. Radii 2 and 1 at π/4
    // give e ≈ 1.58 and the point (0.89, 0.89).
    const double e = std::sqrt(rx * rx * s * s + ry * ry * c * c);
    return convertPointOutside({rx * ry * c / e, rx * ry * s / e});
}

Point GMEllipse::closestPointToPoint(Point p) const
{
    return pointAtTangentialAngle(GMAngleOfVector(convertPointInside(p)));
}

double GMEllipse::distanceToPoint(Point p) const { return GMPointDistance(p, closestPointToPoint(p)); }

double GMEllipse::relativeDistanceToPoint(Point p) const
{
    return GMVectorLength(convertPointInside(p)) / GMVectorLength(convertPointInside(closestPointToPoint(p)));
}

bool GMEllipse::includesPoint(Point p) const
{
    const Point q = convertPointInside(p);
    const double rx = m_radius.width, ry = m_radius.height;
    // This sum is the square of the relative distance, so its tolerance is about half as wide
    // along the radius.
    return GMNearlyEqual(q.x * q.x / (rx * rx) + q.y * q.y / (ry * ry), 1);
}

std::shared_ptr<GMEllipse> GMEllipse::circleWithTolerance(double tolerance) const
{
    if (!GMNearlyEqualWithTolerance(m_radius.width / m_radius.height, 1, tolerance))
        return nullptr;
    // The tolerance is both ratio limit and rounding step: radii 10.2 and 9.9 with 0.5 pass at
    // 1.03 and give radius 10.
    const double r = GMRoundToStep(m_radius.width, tolerance);
    return ellipseWithCenter(GMPointRoundToStep(m_center, tolerance), Size{r, r}, 0);
}

// ---- value behaviour -------------------------------------------------------------

std::shared_ptr<GMShape> GMEllipse::roundedTo(double step) const
{
    return ellipseWithCenter(GMPointRoundToStep(m_center, step), GMSizeRoundToStep(m_radius, step),
                             GMAngleRoundToStep(m_rotation, step));
}

bool GMEllipse::isEqual(const GMShape& other) const
{
    if (&other == this)
        return true;
    const auto* o = dynamic_cast<const GMEllipse*>(&other);
    return o && m_center == o->m_center && m_radius == o->m_radius && m_rotation == o->m_rotation;
}

size_t GMEllipse::hash() const
{
    const std::hash<double> h;
    // Adding 0.0 turns −0.0 into 0.0, as the two compare equal. Without the shifts the equal radii
    // of a circle would cancel in the XOR.
    return h(m_center.x + 0.0) ^ (h(m_center.y + 0.0) << 1) ^ (h(m_radius.width + 0.0) << 2) ^
           (h(m_radius.height + 0.0) << 3) ^ (h(m_rotation + 0.0) << 4);
}

QString GMEllipse::description() const
{
    return QStringLiteral("Ellipse: %1 %2 %3")
        .arg(GMDescribePoint(m_center), GMDescribeAngle(m_rotation), GMDescribeSize(m_radius));
}
