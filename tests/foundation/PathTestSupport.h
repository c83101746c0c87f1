#pragma once
// Paths the path tests build from plain point lists.

#include "platform/BezierPath.h"

#include <initializer_list>
#include <vector>

namespace pathtest {

// A move-to the first point and line-tos through the rest, closed if asked.
template <class Points>
platform::BezierPath chainOf(const Points& points, bool close)
{
    platform::BezierPath p;
    for (const platform::Point& q : points) {
        if (p.isEmpty())
            p.moveToPoint(q);
        else
            p.lineToPoint(q);
    }
    if (close)
        p.closePath();
    return p;
}

inline platform::BezierPath chain(std::initializer_list<platform::Point> points, bool close)
{
    return chainOf(points, close);
}

inline platform::BezierPath chain(const std::vector<platform::Point>& points, bool close)
{
    return chainOf(points, close);
}

} // namespace pathtest
