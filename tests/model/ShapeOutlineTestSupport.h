#pragma once
// Comparing an outline with Qt's own ellipse and rounded rect: the enclosed
// area (curves sampled finely) and containment on a grid of points that stay
// clear of the edge.

#include "platform/BezierPath.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>

// Area enclosed by the path (absolute shoelace over finely sampled curves).
inline double enclosedArea(const platform::BezierPath& path)
{
    double twice = 0;
    platform::Point start{0, 0}, current{0, 0};
    auto edge = [&](platform::Point a, platform::Point b) { twice += a.x * b.y - b.x * a.y; };
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case platform::PathElementType::MoveTo:
            edge(current, start);
            start = current = e.points[0];
            break;
        case platform::PathElementType::LineTo:
            edge(current, e.points[0]);
            current = e.points[0];
            break;
        case platform::PathElementType::CurveTo: {
            const platform::Point p0 = current, p1 = e.points[0], p2 = e.points[1], p3 = e.points[2];
            platform::Point previous = p0;
            for (int i = 1; i <= 256; ++i) {
                const double t = i / 256.0, u = 1 - t;
                const platform::Point q{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                                        u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
                edge(previous, q);
                previous = q;
            }
            current = p3;
            break;
        }
        case platform::PathElementType::ClosePath:
            edge(current, start);
            current = start;
            break;
        }
    }
    edge(current, start);
    return std::abs(twice) / 2;
}

// The same for Qt's path, read element by element into a platform path.
inline double enclosedArea(const QPainterPath& path)
{
    platform::BezierPath copy;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            copy.moveToPoint(platform::Point{e.x, e.y});
        } else if (e.isLineTo()) {
            copy.lineToPoint(platform::Point{e.x, e.y});
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            copy.curveToPoint(platform::Point{end.x, end.y}, platform::Point{e.x, e.y}, platform::Point{c2.x, c2.y});
            i += 2;
        }
    }
    return enclosedArea(copy);
}

// Areas within 0.1 % and the same answer on every grid point of the rect
// (spacing 1, offset by a quarter) farther than `clearance` from Qt's edge.
inline void expectSameShape(const platform::BezierPath& ours, const QPainterPath& qt, double clearance = 0.05)
{
    const double a = enclosedArea(ours), b = enclosedArea(qt);
    EXPECT_NEAR(a, b, b * 0.001) << "areas differ";
    const QRectF box = qt.boundingRect();
    QPainterPathStroker stroker;
    stroker.setWidth(2 * clearance);
    const QPainterPath edge = stroker.createStroke(qt);
    int compared = 0;
    for (double y = box.top() - 2.25; y < box.bottom() + 2; y += 1)
        for (double x = box.left() - 2.25; x < box.right() + 2; x += 1) {
            const QPointF p(x, y);
            if (edge.contains(p))
                continue;
            ++compared;
            EXPECT_EQ(ours.containsPoint(platform::Point{x, y}), qt.contains(p)) << "at " << x << ", " << y;
        }
    EXPECT_GT(compared, 0);
}
