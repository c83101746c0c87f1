#pragma once
// Point comparisons shared by the geometry tests of several folders.

#include "platform/Geometry.h"

#include <gtest/gtest.h>

namespace testsupport {

inline void expectPointNear(platform::Point p, platform::Point q, double tol = 1e-9)
{
    EXPECT_NEAR(p.x, q.x, tol) << "y " << p.y << " vs " << q.y;
    EXPECT_NEAR(p.y, q.y, tol) << "x " << p.x << " vs " << q.x;
}

} // namespace testsupport
