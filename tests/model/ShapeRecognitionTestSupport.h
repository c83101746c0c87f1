#pragma once
// Outlines for the shape-recognition tests and benchmark: ellipses of cubic
// arcs, rounded rectangles with per-corner radii, and the regular polygon and
// star outlines the polygon and star graphics draw.
#include "model/paths/GMArithmetics.h"
#include "model/paths/GMPolybezier.h"
#include "model/paths/GMShape.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace shapetest {

// An ellipse of `segments` cubic arcs, starting at parametric angle `start`
// and running counter-clockwise.
inline platform::BezierPath ellipsePath(platform::Point center, double rx, double ry, double rotation,
                                        int segments = 4, double start = 0)
{
    const double step = 2 * std::numbers::pi / segments;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const auto at = [&](double t) {
        const platform::Point local{rx * std::cos(t), ry * std::sin(t)};
        return GMPointAdd(center, GMPointUnrotate(local, -rotation));
    };
    const auto tangent = [&](double t) {
        return GMPointUnrotate({-rx * std::sin(t), ry * std::cos(t)}, -rotation);
    };
    platform::BezierPath path;
    path.moveToPoint(at(start));
    for (int i = 0; i < segments; ++i) {
        const double t0 = start + step * i, t1 = t0 + step;
        path.curveToPoint(at(t1), GMPointAdd(at(t0), GMPointScale(tangent(t0), k)),
                          GMPointSubtract(at(t1), GMPointScale(tangent(t1), k)));
    }
    path.closePath();
    return path;
}

// A w × h rectangle centred at the origin with corner radii (top-right,
// top-left, bottom-left, bottom-right), counter-clockwise, quarter arcs as
// single cubics, then turned by `rotation` and moved by `offset`.
inline platform::BezierPath roundedRectPath(double w, double h, std::array<double, 4> r, double rotation = 0,
                                            platform::Point offset = {})
{
    constexpr double kappa = 0.5522847498307936;
    const double x = w / 2, y = h / 2;
    platform::BezierPath path;
    // Corners: centre of the arc and the quarter it covers.
    const platform::Point centers[4] = {{x - r[0], y - r[0]}, {-x + r[1], y - r[1]},
                                        {-x + r[2], -y + r[2]}, {x - r[3], -y + r[3]}};
    for (int i = 0; i < 4; ++i) {
        const double a0 = i * std::numbers::pi / 2;
        const double a1 = a0 + std::numbers::pi / 2;
        const platform::Point c = centers[i];
        const platform::Point p0{c.x + r[i] * std::cos(a0), c.y + r[i] * std::sin(a0)};
        const platform::Point p1{c.x + r[i] * std::cos(a1), c.y + r[i] * std::sin(a1)};
        const platform::Point t0{-std::sin(a0), std::cos(a0)};
        const platform::Point t1{-std::sin(a1), std::cos(a1)};
        if (i == 0)
            path.moveToPoint(p0);
        else
            path.lineToPoint(p0);
        path.curveToPoint(p1, GMPointAdd(p0, GMPointScale(t0, kappa * r[i])),
                          GMPointSubtract(p1, GMPointScale(t1, kappa * r[i])));
    }
    path.closePath();
    platform::AffineTransform t = platform::AffineTransform::concat(
        platform::AffineTransform::rotationByRadians(rotation),
        platform::AffineTransform::translation(offset.x, offset.y));
    path.transformUsingAffineTransform(t);
    return path;
}

// The polygon graphic's outline in a 2R × 2R rect about `center`: vertex i at
// π/2 − 2π·i/n (vertex 0 straight up, clockwise), then turned by `rotation`
// (radians, counter-clockwise) about the centre. With innerPercentage the
// star's outline: an inner vertex at half steps after each outer one.
inline platform::BezierPath polygonPath(int n, double radius, platform::Point center, double rotation,
                                        double innerPercentage = -1)
{
    platform::BezierPath path;
    const auto vertex = [&](double theta, double r) {
        const platform::Point local{std::cos(theta) * r, std::sin(theta) * r};
        return GMPointAdd(center, GMPointUnrotate(local, -rotation));
    };
    for (int i = 0; i < n; ++i) {
        const platform::Point outer = vertex(std::numbers::pi / 2 - 2 * std::numbers::pi * i / n, radius);
        if (i == 0)
            path.moveToPoint(outer);
        else
            path.lineToPoint(outer);
        if (innerPercentage >= 0)
            path.lineToPoint(vertex(std::numbers::pi / 2 - 2 * std::numbers::pi * (i + 0.5) / n,
                                    radius * innerPercentage / 100));
    }
    path.closePath();
    return path;
}

// The first recognised shape in the importer's order, rounded to 0.05.
inline std::shared_ptr<GMShape> recognizeAsImporter(const GMPolybezier& polybezier)
{
    for (GMShapeRecognizer recognize : GMShapeRecognizersInImportOrder()) {
        if (std::shared_ptr<GMShape> shape = recognize(polybezier))
            return shape->roundedTo(0.05);
    }
    return nullptr;
}

} // namespace shapetest
