#pragma once
// A recognised ellipse, the general conic through five points, points on a
// cubic segment, and the geometry of an ellipse in its own axes. The x radius
// lies along the rotated x axis; the fit folds the rotation into [-π/4, π/4).

#include "model/paths/GMShape.h"

#include <array>

class GMVertex;

class GMEllipse : public GMShape {
public:
    GMEllipse(platform::Point center, platform::Size radius, double rotation)
        : m_center(center), m_radius(radius), m_rotation(rotation)
    {
    }

    static std::shared_ptr<GMEllipse> ellipseWithCenter(platform::Point center, platform::Size radius,
                                                        double rotation);
    // At least four smooth curved vertices, all on the ellipse fitted through
    // the first of them (positions and segment midpoints within 2 % radially).
    static std::shared_ptr<GMEllipse> createFromPolybezier(const GMPolybezier& polybezier);
    // The conic A·x² + B·x·y + C·y² + D·x + E·y + F = 0 through the points,
    // when it is a real, non-degenerate ellipse.
    static std::shared_ptr<GMEllipse> ellipseFromPoints(const std::array<platform::Point, 5>& points);
    // The fit through points at t = 0, 0.00005, 0.5, 0.99995 and 1 of the
    // segment from v to w.
    static std::shared_ptr<GMEllipse> ellipseBetweenVertex(const GMVertex& v, const GMVertex& w);
    // The point at t = 0.5 of the segment from v to w.
    static platform::Point midpointBetweenVertex(const GMVertex& v, const GMVertex& w);
    // De Casteljau; t ≤ 0 gives the start, t ≥ 1 the end.
    static platform::Point calculatePointAtTime(double t, const std::array<platform::Point, 4>& curve);

    platform::Point center() const { return m_center; }
    platform::Size radius() const { return m_radius; }
    double rotation() const { return m_rotation; }

    // Into the ellipse's own axes and back.
    platform::Point convertPointInside(platform::Point p) const;
    platform::Point convertPointOutside(platform::Point q) const;
    platform::Point pointAtParametricAngle(double t) const;
    // The outline point seen from the centre in direction θ of the own axes.
    platform::Point pointAtTangentialAngle(double theta) const;
    // The outline point on the ray from the centre through p (a radial
    // projection, not the nearest point).
    platform::Point closestPointToPoint(platform::Point p) const;
    double distanceToPoint(platform::Point p) const;
    // 1 on the outline, below 1 inside, above 1 outside.
    double relativeDistanceToPoint(platform::Point p) const;
    // On the outline (x²/rx² + y²/ry² within 0.015 of 1).
    bool includesPoint(platform::Point p) const override;

    // When the radii's ratio is within the tolerance of 1: a circle with the
    // centre and the x radius rounded to multiples of it, rotation 0; else null.
    std::shared_ptr<GMEllipse> circleWithTolerance(double tolerance) const;

    std::shared_ptr<GMShape> roundedTo(double step) const override;
    // Exactly equal values (no tolerance).
    bool isEqual(const GMShape& other) const override;
    size_t hash() const override;
    QString description() const override;
    const char* className() const override { return "GMEllipse"; }

private:
    platform::Point m_center;
    platform::Size m_radius;
    double m_rotation = 0;
};
