// Random sequences of edits (insert, delete, open, close, join, merge,
// extend, reverse, drag) keep the path model's invariants after every step:
// one closed flag per contour, identifiers unique and below the counter, a
// selection of validated records, and a platform path of the expected
// elements that converts back.
//
// Opening by duplicating a point is left out on purpose: it puts one point
// (one identifier) at both new ends.
#include "PathEditingTestSupport.h"

#include "platform/Assert.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using platform::Point;
using namespace pathediting;

namespace {

// Puts a path through chains of random edits and judges it after each one. RandomEdits owns the
// generator, and its step picks one edit, writes that edit's name to done before running it, and
// draws the edit's arguments from the path's current state. brokenInvariant then inspects the
// result, and the test joins both in a loop, with done naming the edit in failure messages. Every
// draw advances the same engine, so adding or removing one changes all later edits of that seed.
class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : m_engine(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_engine); }
    // The distribution includes both its ends, hence n - 1: below(3) gives 0, 1 or 2. An empty
    // range gives 0 rather than an invalid distribution, so callers must check for emptiness
    // themselves.
    qint64 below(qint64 n) { return n <= 0 ? 0 : std::uniform_int_distribution<qint64>(0, n - 1)(m_engine); }
    bool chance(double p) { return uniform(0, 1) < p; }

    Point offset()
    {
        // Some handles absent, so straight segments and sharp points occur.
        return chance(0.4) ? Point{} : Point{uniform(-15, 15), uniform(-15, 15)};
    }

    void addContour(DLPath& path)
    {
        // Two to six points, so a new contour has at least one segment.
        const qint64 n = 2 + below(5);
        DLPathContour& contour = path.addNewContour();
        const double cx = uniform(0, 400), cy = uniform(0, 400);
        for (qint64 i = 0; i < n; ++i)
            contour.push_back(DLPathPoint(path.nextAvailablePathPointIdentifier(),
                                          {cx + uniform(-60, 60), cy + uniform(-60, 60)}, offset(), offset()));
        path.setContourIsClosed(path.numberOfContours() - 1, chance(0.5));
    }

    // A random existing point, or (−1, −1) for a path without points.
    std::pair<qint64, qint64> anyPoint(const DLPath& path)
    {
        if (path.numberOfContours() == 0)
            return {-1, -1};
        const qint64 c = below(path.numberOfContours());
        // Drawing an empty contour also gives (−1, −1), even when other contours have points;
        // callers test the contour index and skip.
        if (path.numberOfPointsInContour(c) == 0)
            return {-1, -1};
        return {below(path.numberOfPointsInContour(c)), c};
    }

    // An end point of a random contour (first or last).
    std::pair<qint64, qint64> anyEnd(const DLPath& path)
    {
        // Only the contour is kept from this draw; the index is replaced by 0 or the last one,
        // which coincide in a contour of one point.
        auto [i, c] = anyPoint(path);
        if (c < 0)
            return {-1, -1};
        return {chance(0.5) ? 0 : path.numberOfPointsInContour(c) - 1, c};
    }

    void selectOne(DLPath& path, std::pair<qint64, qint64> p)
    {
        // Without a point the earlier selection stays in place, and the edit that follows works
        // with that.
        if (p.second >= 0)
            path.selectPathPointAtIndex(p.first, p.second, kCentral);
    }

    // A location on (or near) a random segment.
    std::optional<Point> nearSegment(const DLPath& path)
    {
        auto [i, c] = anyPoint(path);
        if (c < 0 || path.numberOfPointsInContour(c) < 2)
            return std::nullopt;
        const qint64 n = path.numberOfPointsInContour(c);
        // The index of the point where the segment ends. In an open contour nothing leads to point
        // 0, so four points give 1 to 3; in a closed one 0 stands for the segment from the last
        // point back to the first.
        const qint64 end = path.isContourClosed(c) ? i : 1 + below(n - 1);
        const Point p = path.potentialPositionOfPointInsertedAtIndex(end, c, uniform(0.05, 0.95));
        return Point{p.x + uniform(-0.5, 0.5), p.y + uniform(-0.5, 0.5)};
    }

    void step(DLPath& path, std::string* done)
    {
        // Deletions can use the path up, so a small one gets another contour before the edit is
        // chosen.
        if (path.numberOfPathPointsInAllContours() < 4 || path.numberOfContours() == 0)
            addContour(path);
        // Draws 0 to 10; 10 has no case of its own and lands in the default.
        switch (below(11)) {
        case 0: {
            *done = "insert at a location";
            if (auto at = nearSegment(path))
                path.insertNewPathPointAtPoint(*at, 1, uniform(0, 2));
            break;
        }
        case 1: {
            *done = "insert at an index";
            auto [i, c] = anyPoint(path);
            if (c >= 0 && path.numberOfPointsInContour(c) >= 2) {
                const qint64 n = path.numberOfPointsInContour(c);
                const qint64 end = path.isContourClosed(c) ? i : 1 + below(n - 1);
                // Spans 0 to 1, wider than nearSegment's 0.05 to 0.95, so insertions right beside
                // an existing point occur too.
                path.insertNewPathPointAtIndex(end, c, uniform(0, 1));
            }
            break;
        }
        case 2: {
            *done = "delete a control point";
            auto [i, c] = anyPoint(path);
            if (c >= 0)
                path.deleteControlPoint(*handle(i, c, below(3)));
            break;
        }
        case 3: {
            *done = "delete a selection";
            DLSelectedPathPointSet records;
            // One to six draws, possibly from several contours; a repeated point adds no further
            // record, and draws without a point are skipped.
            for (qint64 k = below(6); k >= 0; --k) {
                auto [i, c] = anyPoint(path);
                if (c >= 0)
                    records.insert({i, c, kCentral});
            }
            path.setSelectedPathPoints(records);
            path.deleteSelection();
            break;
        }
        case 4: {
            *done = "open by removing a point";
            auto [i, c] = anyPoint(path);
            if (c >= 0)
                path.openPathRemovingControlPoint(*handle(i, c));
            break;
        }
        case 5: {
            *done = "open at a segment";
            if (auto at = nearSegment(path))
                path.openPathAtPoint(*at, 1, uniform(0, 2));
            break;
        }
        case 6: {
            *done = "close";
            auto end = anyEnd(path);
            selectOne(path, end);
            if (end.second >= 0) {
                // The opposite end of the same contour: with five points, selecting 0 gives 4 and
                // selecting 4 gives 0.
                const auto other =
                    handle(end.first == 0 ? path.numberOfPointsInContour(end.second) - 1 : 0, end.second);
                // The drawn contour may already be closed, so the path is asked first.
                if (path.canClosePath(other.get()))
                    path.closePath(*other);
            }
            break;
        }
        case 7: {
            *done = "join";
            selectOne(path, anyEnd(path));
            // Drawn independently of the selected end, so it may be on the same contour or even be
            // the same point.
            auto [i, c] = anyEnd(path);
            if (c >= 0)
                path.connectContours(handle(i, c).get());
            break;
        }
        case 8: {
            *done = "merge";
            std::vector<DLBezierControlPointGizmoPtr> set;
            auto [i, c] = anyPoint(path);
            if (c < 0)
                break;
            // Mostly runs of neighbours, sometimes ends of other contours or stray points.
            const qint64 run = 1 + below(3);
            // The run stops at the contour's last point and does not wrap: three from index 3 of
            // five points gives 3 and 4.
            for (qint64 k = 0; k < run && i + k < path.numberOfPointsInContour(c); ++k)
                set.push_back(handle(i + k, c));
            if (chance(0.5)) {
                auto [j, d] = anyEnd(path);
                if (d >= 0)
                    set.push_back(handle(j, d));
            }
            path.mergePoints(set);
            break;
        }
        case 9: {
            *done = "extend";
            selectOne(path, anyEnd(path));
            const Point s{uniform(0, 400), uniform(0, 400)};
            path.extendFromPoint(s, {s.x + uniform(-10, 10), s.y + uniform(-10, 10)});
            break;
        }
        default: {
            *done = "reverse and drag";
            auto [i, c] = anyPoint(path);
            if (c < 0)
                break;
            if (chance(0.3))
                path.reversePath(*handle(i, c));
            // After a reversal i names a different point but is still in range, as the count is
            // unchanged; the handle is therefore made anew here.
            path.moveControlPoint(*handle(i, c, below(3)), {uniform(0, 400), uniform(0, 400)}, chance(0.5));
            break;
        }
        }
    }

private:
    std::mt19937_64 m_engine;
};

// Empty when the invariants hold, else the first broken one.
std::string brokenInvariant(const DLPath& path)
{
    // Comes first because the element count below reads a flag for each contour.
    if (path.contoursClosedStatus().size() != size_t(path.numberOfContours()))
        return "one closed flag per contour";
    // One set for all contours, so an identifier may not recur in another contour either.
    std::set<qint64> identifiers;
    for (const DLPathContour& contour : path.contours())
        for (const DLPathPoint& p : contour) {
            if (!identifiers.insert(p.identifier()).second)
                return "identifier " + std::to_string(p.identifier()) + " used twice";
            if (p.identifier() >= path.availablePathPointIdentifier())
                return "identifier " + std::to_string(p.identifier()) + " not below the counter";
        }
    // Index −1 is tested separately, so a record that validation returns unchanged with that index
    // cannot pass as equal.
    for (const DLSelectedPathPoint& r : path.selectedPathPoints())
        if (r.index == -1 || path.validatedSelectedPathPoint(r) != r)
            return "selection record (" + std::to_string(r.index) + ", " + std::to_string(r.contourIndex) +
                   ") not valid";
    // An open contour gives one move and a segment to each further point, so four points make 4
    // elements. A closed one adds the segment back to the start and the close element, making 6.
    // Empty contours give none.
    int expectedElements = 0;
    for (qint64 c = 0; c < path.numberOfContours(); ++c)
        if (path.numberOfPointsInContour(c) > 0)
            expectedElements += int(path.numberOfPointsInContour(c)) + (path.isContourClosed(c) ? 2 : 0);
    const platform::BezierPath converted = path.bezierPath();
    if (converted.elementCount() != expectedElements)
        return "platform path of " + std::to_string(converted.elementCount()) + " elements, not " +
               std::to_string(expectedElements);
    auto back = DLPath::pathFromBezierPath(converted);
    // A closed contour's last segment ends on its first point, which must not come back as an
    // extra point. Fewer points are accepted.
    if (back->numberOfPathPointsInAllContours() > path.numberOfPathPointsInAllContours())
        return "the platform path converts back to more points";
    return {};
}

} // namespace

TEST(PathEditingPropertyTest, RandomEditSequencesKeepTheInvariants)
{
    // Fixed seeds make a failure repeatable with the same standard library; the distributions'
    // results may differ in another.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        RandomEdits random(seed);
        auto path = DLPath::path();
        random.addContour(*path);
        // A second contour lets joins and merges across contours happen from the first step.
        random.addContour(*path);
        std::string done;
        for (int step = 0; step < 150; ++step) {
            try {
                // A precondition failure arrives as an exception; catching it here adds the seed,
                // step and edit to the message.
                random.step(*path, &done);
            } catch (const platform::PreconditionFailure& failure) {
                FAIL() << "seed " << seed << " step " << step << " (" << done
                       << "): " << failure.condition().toStdString();
            }
            const std::string broken = brokenInvariant(*path);
            // Stops at the first broken state, since later edits would start from an invalid path
            // and hide the cause.
            ASSERT_TRUE(broken.empty()) << "seed " << seed << " step " << step << " (" << done << "): " << broken
                                        << "\n"
                                        << path->description().toStdString();
        }
    }
}
