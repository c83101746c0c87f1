// The segment search and the split at a new point checked through numpy on
// random cubics: the search's distance against a brute-force minimum over
// sampled curve points, and both halves of a split against the original
// curve at the mapped parameters.
#include "NumpyOracleSupport.h"
#include "PathEditingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using platform::Point;
using namespace numpyoracle;
using namespace pathediting;

namespace {

// Input: the curve's eight coordinates and the location. Output: the least
// distance from the location to the curve: 100,000 samples, then around
// each sampled local minimum (and each end) three rounds of 1,001 samples,
// each round a thousandth as wide as the one before.
const char* kNearestScript = R"(
import sys, numpy as np
def poly(c):
    p0, p1, p2, p3 = c
    return (p3 - p0 + 3 * (p1 - p2), 3 * (p0 - 2 * p1 + p2), 3 * (p1 - p0), p0)
def dist(k, q, t):
    a, b, c, d = k
    x = ((a[0] * t + b[0]) * t + c[0]) * t + d[0] - q[0]
    y = ((a[1] * t + b[1]) * t + c[1]) * t + d[1] - q[1]
    return np.hypot(x, y)
coarse = np.linspace(0, 1, 100001)
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    k = poly(np.array(v[:8]).reshape(4, 2))
    q = v[8:10]
    d = dist(k, q, coarse)
    inner = np.flatnonzero((d[1:-1] <= d[:-2]) & (d[1:-1] <= d[2:])) + 1
    best = min(d[0], d[-1])
    for i in list(inner) + [0, len(coarse) - 1]:
        t, h = coarse[i], 1e-5
        for _ in range(3):
            fine = np.linspace(max(t - h, 0), min(t + h, 1), 1001)
            e = dist(k, q, fine)
            j = int(np.argmin(e))
            t, h = fine[j], 2 * h / 1000
            best = min(best, e[j])
    print('%.17g' % best)
)";

// Input: the original curve, the split parameter and the two halves (eight
// coordinates each). Output: the largest distance of each half from the
// original at the mapped parameters.
const char* kSplitScript = R"(
import sys, numpy as np
def curve(c, t):
    u = 1 - t
    w = np.stack([u**3, 3*u*u*t, 3*u*t*t, t**3], axis=1)
    return w @ c
u = np.linspace(0, 1, 101)
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    c = np.array(v[:8]).reshape(4, 2)
    t = v[8]
    first = np.array(v[9:17]).reshape(4, 2)
    second = np.array(v[17:25]).reshape(4, 2)
    e1 = np.hypot(*(curve(first, u) - curve(c, u * t)).T).max()
    e2 = np.hypot(*(curve(second, u) - curve(c, t + u * (1 - t))).T).max()
    print('%.17g %.17g' % (e1, e2))
)";

struct Cubic {
    Point p[4];
};

// An open contour of one segment drawing the cubic.
DLPathPtr pathOfCubic(const Cubic& c)
{
    return pathOf({{{point(0, c.p[0], {}, {c.p[1].x - c.p[0].x, c.p[1].y - c.p[0].y}),
                     point(1, c.p[3], {c.p[2].x - c.p[3].x, c.p[2].y - c.p[3].y}, {})}}});
}

std::vector<double> coordinates(const Cubic& c)
{
    std::vector<double> v;
    for (const Point& p : c.p)
        v.insert(v.end(), {p.x, p.y});
    return v;
}

// The segment from point i to point i + 1 of contour 0.
Cubic segmentOf(const DLPath& path, qint64 i)
{
    const DLPathPoint& a = path.pathPointAtIndex(i, 0);
    const DLPathPoint& b = path.pathPointAtIndex(i + 1, 0);
    return {{a.position(), a.absoluteExitingControlPoint(), b.absoluteEnteringControlPoint(), b.position()}};
}

} // namespace

TEST(PathSegmentsOracleTest, SearchFindsTheNearestCurvePoint)
{
    REQUIRE_NUMPY();
    std::mt19937_64 engine(47);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); };
    std::vector<double> distances;
    QByteArray input;
    for (int k = 0; k < 1000; ++k) {
        Cubic c;
        for (Point& p : c.p)
            p = {uniform(0, 100), uniform(0, 100)};
        auto path = pathOfCubic(c);
        // Half the locations near the curve, half anywhere around it.
        Point q{uniform(-20, 120), uniform(-20, 120)};
        if (k % 2) {
            const Point on = path->potentialPositionOfPointInsertedAtIndex(1, 0, uniform(0, 1));
            q = {on.x + uniform(-2, 2), on.y + uniform(-2, 2)};
        }
        double t = -1;
        qint64 contour = -1;
        ASSERT_EQ(path->insertionIndexForNewPathPointAtPoint(q, 1e9, 0, &t, &contour), 1);
        ASSERT_EQ(contour, 0);
        const Point nearest = path->potentialPositionOfPointInsertedAtIndex(1, 0, t);
        distances.push_back(std::hypot(nearest.x - q.x, nearest.y - q.y));
        std::vector<double> line = coordinates(c);
        line.insert(line.end(), {q.x, q.y});
        input += numbersLine(line);
    }
    const auto expected = runNumpy(kNearestScript, input);
    ASSERT_EQ(expected.size(), distances.size());
    for (size_t k = 0; k < distances.size(); ++k)
        EXPECT_NEAR(distances[k], expected[k].at(0), 1e-6) << "cubic " << k;
}

TEST(PathSegmentsOracleTest, SplitHalvesFollowTheOriginalCurve)
{
    REQUIRE_NUMPY();
    std::mt19937_64 engine(4747);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); };
    QByteArray input;
    for (int k = 0; k < 1000; ++k) {
        Cubic c;
        c.p[0] = {uniform(0, 100), uniform(0, 100)};
        c.p[3] = {uniform(0, 100), uniform(0, 100)};
        // Both handles present, so the segment is split as a curve.
        c.p[1] = {c.p[0].x + uniform(1, 40), c.p[0].y - uniform(1, 40)};
        c.p[2] = {c.p[3].x - uniform(1, 40), c.p[3].y + uniform(1, 40)};
        const double t = uniform(0.01, 0.99);
        auto path = pathOfCubic(c);
        path->insertNewPathPointAtIndex(1, 0, t);
        ASSERT_EQ(path->numberOfPointsInContour(0), 3);
        std::vector<double> line = coordinates(c);
        line.push_back(t);
        for (qint64 half = 0; half < 2; ++half) {
            const std::vector<double> h = coordinates(segmentOf(*path, half));
            line.insert(line.end(), h.begin(), h.end());
        }
        input += numbersLine(line);
    }
    const auto deviations = runNumpy(kSplitScript, input);
    ASSERT_EQ(deviations.size(), 1000u);
    for (size_t k = 0; k < deviations.size(); ++k) {
        ASSERT_EQ(deviations[k].size(), 2u);
        EXPECT_LE(deviations[k][0], 1e-9) << "first half of cubic " << k;
        EXPECT_LE(deviations[k][1], 1e-9) << "second half of cubic " << k;
    }
}
