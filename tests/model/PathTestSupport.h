#pragma once
// Helpers of the path tests: polylines as platform paths and point checks.

#include "platform/BezierPath.h"

#include <gtest/gtest.h>

#include <initializer_list>

// A move to the first point and lines through the others; closed unless asked not to be.
inline platform::BezierPath polyline(std::initializer_list<platform::Point> points, bool close = true)
{
    platform::BezierPath path;
    bool first = true;
    for (platform::Point p : points) {
        if (first)
            path.moveToPoint(p);
        else
            path.lineToPoint(p);
        first = false;
    }
    if (close)
        path.closePath();
    return path;
}

inline void expectPoint(platform::Point actual, platform::Point expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}
