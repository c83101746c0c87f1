// The neighbourhood searches under the crossing queries and the boolean
// operations, each against a plain scan of everything on random inputs that
// include the awkward cases: clusters, long segments among short ones,
// non-finite coordinates, ties, far-away queries and huge coordinates.

#include "foundation/BezierPathBoolean.h"
#include "foundation/DLGeometry.h"
#include "foundation/FlatSegments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using namespace foundation;
using platform::Point;

namespace {

const double kNeighbourhoodNaN = std::numeric_limits<double>::quiet_NaN();

// Segments of a wandering chain (as a flattened path gives them), with some
// long ones and some non-finite ones mixed in.
std::vector<LineSegment> neighbourhoodChain(std::mt19937& random, size_t count, double spread)
{
    std::uniform_real_distribution<double> step(-3, 3), anywhere(-spread, spread), chance(0, 1);
    std::vector<LineSegment> segments;
    Point at{anywhere(random), anywhere(random)};
    for (size_t i = 0; i < count; ++i) {
        Point next{at.x + step(random), at.y + step(random)};
        const double roll = chance(random);
        if (roll < 0.03)
            next = Point{anywhere(random), anywhere(random)}; // a long jump
        LineSegment s{at, next, int(i + 1)};
        if (roll > 0.98)
            s.b.x = kNeighbourhoodNaN;
        segments.push_back(s);
        at = next;
    }
    return segments;
}

bool neighbourhoodBoxesMeet(const LineSegment& p, const LineSegment& q)
{
    for (const Point* v : {&p.a, &p.b, &q.a, &q.b})
        if (!std::isfinite(v->x) || !std::isfinite(v->y))
            return false;
    return std::min(p.a.x, p.b.x) <= std::max(q.a.x, q.b.x) && std::min(q.a.x, q.b.x) <= std::max(p.a.x, p.b.x)
        && std::min(p.a.y, p.b.y) <= std::max(q.a.y, q.b.y) && std::min(q.a.y, q.b.y) <= std::max(p.a.y, p.b.y);
}

using NeighbourhoodPairs = std::vector<std::pair<int, int>>;

NeighbourhoodPairs pairsFound(const std::vector<LineSegment>& outer, const std::vector<LineSegment>& inner,
                              bool selfPairs)
{
    NeighbourhoodPairs found;
    forEachCandidatePair(outer, inner, selfPairs, [&](const LineSegment& o, const LineSegment& i) {
        found.emplace_back(int(&o - outer.data()), int(&i - inner.data()));
    });
    return found;
}

} // namespace

TEST(NeighbourhoodSearch, CandidatePairsAreThoseOfADoubleLoopInItsOrder)
{
    std::mt19937 random(11);
    // Sizes round the runs the search groups segments in, and larger ones;
    // a tight spread piles segments on one another.
    const struct {
        size_t outer, inner;
        double spread;
    } cases[] = {{0, 5, 50}, {1, 1, 5}, {7, 9, 5}, {8, 8, 20}, {17, 33, 20}, {300, 250, 40}, {600, 600, 400}};
    for (const auto& c : cases) {
        const std::vector<LineSegment> outer = neighbourhoodChain(random, c.outer, c.spread);
        const std::vector<LineSegment> inner = neighbourhoodChain(random, c.inner, c.spread);
        NeighbourhoodPairs expected;
        for (size_t o = 0; o < outer.size(); ++o)
            for (size_t i = 0; i < inner.size(); ++i)
                if (neighbourhoodBoxesMeet(outer[o], inner[i]))
                    expected.emplace_back(int(o), int(i));
        EXPECT_EQ(pairsFound(outer, inner, false), expected) << c.outer << " × " << c.inner;

        NeighbourhoodPairs expectedSelf;
        for (size_t o = 0; o < outer.size(); ++o)
            for (size_t i = o + 1; i < outer.size(); ++i)
                if (outer[i].element >= outer[o].element + 2 && neighbourhoodBoxesMeet(outer[o], outer[i]))
                    expectedSelf.emplace_back(int(o), int(i));
        EXPECT_EQ(pairsFound(outer, outer, true), expectedSelf) << c.outer << " with itself";

        // The same boxes as a plain list: every meeting pair once, in any order.
        std::vector<Box> boxes;
        for (const LineSegment& s : outer)
            boxes.push_back(std::isfinite(s.a.x + s.a.y + s.b.x + s.b.y)
                                ? Box{std::min(s.a.x, s.b.x), std::max(s.a.x, s.b.x), std::min(s.a.y, s.b.y),
                                      std::max(s.a.y, s.b.y)}
                                : Box{s.a.x, s.b.x, s.a.y, s.b.y});
        NeighbourhoodPairs expectedBoxes;
        for (size_t o = 0; o < outer.size(); ++o)
            for (size_t i = o + 1; i < outer.size(); ++i)
                if (neighbourhoodBoxesMeet(outer[o], outer[i]))
                    expectedBoxes.emplace_back(int(o), int(i));
        NeighbourhoodPairs foundBoxes = meetingBoxPairs(boxes);
        std::sort(foundBoxes.begin(), foundBoxes.end());
        EXPECT_EQ(foundBoxes, expectedBoxes) << c.outer << " boxes";
    }
}

TEST(NeighbourhoodSearch, DuplicateRemovalKeepsWhatAScanOfTheKeptPointsKeeps)
{
    std::mt19937 random(5);
    for (const double scale : {0.002, 1.0, 1e9}) {
        // Clusters a few tolerances wide, so chains of near points occur;
        // negative coordinates and cell borders included.
        std::uniform_real_distribution<double> centre(-scale, scale), near(-0.0025, 0.0025);
        std::vector<Point> points;
        for (int cluster = 0; cluster < 60; ++cluster) {
            const Point c{centre(random), centre(random)};
            for (int k = 0; k < 8; ++k)
                points.push_back(Point{c.x + near(random), c.y + near(random)});
        }
        points.push_back(Point{kNeighbourhoodNaN, 0});
        points.push_back(Point{kNeighbourhoodNaN, 0});
        points.push_back(Point{0.001, 0});
        points.push_back(Point{0, 0});
        std::vector<Point> expected;
        for (const Point& p : points) {
            bool duplicate = false;
            if (std::isfinite(p.x) && std::isfinite(p.y))
                for (const Point& q : expected)
                    duplicate = duplicate || (std::fabs(q.x - p.x) < 0.001 && std::fabs(q.y - p.y) < 0.001);
            if (!duplicate)
                expected.push_back(p);
        }
        const std::vector<Point> kept = arrayOfPointsByRemovingDuplicatesFromArray(points);
        ASSERT_EQ(kept.size(), expected.size()) << scale;
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_TRUE(kept[i] == expected[i] || (std::isnan(kept[i].x) && std::isnan(expected[i].x))) << i;
    }
}

TEST(NeighbourhoodSearch, NearestPointsAreThoseOfAScan)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> anywhere(-40, 40), offset(-0.6, 0.6);
    std::vector<Point> points;
    for (int i = 0; i < 400; ++i)
        points.push_back(Point{std::round(anywhere(random)), std::round(anywhere(random))}); // ties on a grid
    points.push_back(Point{kNeighbourhoodNaN, 1});
    points.push_back(Point{3e15, -3e15});
    std::vector<Point> queries;
    for (int i = 0; i < 300; ++i)
        queries.push_back(Point{anywhere(random), anywhere(random)});
    for (int i = 0; i < 100; ++i) // near a point, within the radius or just beyond it
        queries.push_back(Point{points[size_t(i)].x + offset(random), points[size_t(i)].y + offset(random)});
    queries.push_back(Point{1e6, 1e6});     // far from everything
    queries.push_back(Point{2.9e15, -3e15}); // near the far-away point only
    queries.push_back(Point{0.5, 0.5});     // equally far from four grid points
    for (const Point& q : queries) {
        double best = std::numeric_limits<double>::infinity();
        Point nearest{};
        bool within = false;
        for (const Point& p : points) {
            const double d = std::hypot(p.x - q.x, p.y - q.y);
            within = within || d <= 0.5;
            if (d < best)
                best = d, nearest = p;
        }
        EXPECT_EQ(nearestToPoint(q, points), nearest) << q.x << ", " << q.y;
        EXPECT_EQ(isPoint(q, points), within) << q.x << ", " << q.y;
    }
}

TEST(NeighbourhoodSearch, PointsWithinTheToleranceOfACurveCutItWhereverTheyLie)
{
    // An arc that bulges far from its chord: points beside it, inside and
    // outside its control points' hull (outside near the ends, where the
    // arc runs along the hull's edge), cut it when closer than 2.
    const DLCurveSegment arc{{0, 0}, {100, 0}, {10, 60}, {90, 60}};
    for (const double t : {0.02, 0.05, 0.1, 0.3, 0.5, 0.8, 0.95, 0.98}) {
        const Point on = DLCurveSegmentPointAt(arc, t);
        const Point ahead = DLCurveSegmentPointAt(arc, t + 1e-6);
        const double dx = ahead.x - on.x, dy = ahead.y - on.y, length = std::hypot(dx, dy);
        const Point normal{-dy / length, dx / length};
        for (const double side : {-1.0, 1.0})
            for (const auto& [distance, cuts] : {std::pair{1.95, true}, std::pair{2.05, false}}) {
                const Point p{on.x + side * distance * normal.x, on.y + side * distance * normal.y};
                EXPECT_EQ(segmentsForPointsOfInterest({p}, arc).size(), cuts ? 2u : 1u)
                    << "t " << t << " side " << side << " distance " << distance;
            }
    }
}
