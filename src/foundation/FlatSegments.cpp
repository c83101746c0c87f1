#include "foundation/FlatSegments.h"

#include "foundation/DLGeometry.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <utility>

using platform::PathElement;
using platform::PathElementType;

namespace foundation {

std::vector<LineSegment> lineSegmentsOfFlatPath(const platform::BezierPath& flatPath, const char* nonFlatMessage)
{
    std::vector<LineSegment> segments;
    const std::vector<PathElement>& elements = flatPath.elements();
    segments.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        const PathElement& e = elements[i];
        if (e.type == PathElementType::CurveTo) {
            if (nonFlatMessage)
                platform::preconditionFailed(QString::fromUtf8(nonFlatMessage));
            continue;
        }
        if (i == 0 || e.type == PathElementType::MoveTo)
            continue;
        segments.push_back(LineSegment{elements[i - 1].endPoint(), e.points[0], int(i)});
    }
    return segments;
}

namespace {

// Segments are taken in runs of this many neighbours along the list: a
// path's consecutive segments lie close together, so the runs' boxes are
// small and few of them meet.
constexpr size_t kRun = 8;

// The boxes of a list's segments and of its runs. A segment with a
// non-finite coordinate crosses nothing (and would break the sweep's
// ordering): it has no box, and a run of such segments none either.
struct RunBoxes {
    std::vector<Box> segments;
    std::vector<char> finite;
    std::vector<Box> runs;
    std::vector<char> runFinite;

    explicit RunBoxes(const std::vector<LineSegment>& list)
        : RunBoxes(list.size(), [&](size_t i, Box* b) {
              const LineSegment& s = list[i];
              *b = Box{std::min(s.a.x, s.b.x), std::max(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::max(s.a.y, s.b.y)};
              return std::isfinite(s.a.x) && std::isfinite(s.a.y) && std::isfinite(s.b.x) && std::isfinite(s.b.y);
          })
    {
    }

    explicit RunBoxes(const std::vector<Box>& list)
        : RunBoxes(list.size(), [&](size_t i, Box* b) {
              *b = list[i];
              return std::isfinite(b->minX) && std::isfinite(b->maxX) && std::isfinite(b->minY)
                  && std::isfinite(b->maxY);
          })
    {
    }

    // boxOf(i, &box) gives the i-th box and whether it is finite.
    template <class BoxOf>
    RunBoxes(size_t count, BoxOf boxOf)
        : segments(count), finite(count), runs((count + kRun - 1) / kRun), runFinite(runs.size(), 0)
    {
        for (size_t i = 0; i < count; ++i) {
            Box b{};
            finite[i] = boxOf(i, &b);
            if (!finite[i])
                continue;
            segments[i] = b;
            Box& r = runs[i / kRun];
            if (!runFinite[i / kRun]) {
                r = b;
                runFinite[i / kRun] = 1;
            } else {
                r.minX = std::min(r.minX, b.minX), r.maxX = std::max(r.maxX, b.maxX);
                r.minY = std::min(r.minY, b.minY), r.maxY = std::max(r.maxY, b.maxY);
            }
        }
    }

    // The runs with a box, by min x.
    std::vector<int> runsByMinX() const
    {
        std::vector<int> order;
        order.reserve(runs.size());
        for (size_t i = 0; i < runs.size(); ++i)
            if (runFinite[i])
                order.push_back(int(i));
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return runs[size_t(a)].minX < runs[size_t(b)].minX || (runs[size_t(a)].minX == runs[size_t(b)].minX && a < b);
        });
        return order;
    }
};

// Calls meet(p, q) for every run p of `first` and q of `second` whose boxes
// meet, by a sweep over their min x; with the same lists, each pair once as
// p ≤ q, a run with itself included.
template <class Meet>
void forEachMeetingRuns(const RunBoxes& first, const RunBoxes& second, bool same, Meet meet)
{
    struct Open {
        int run;
        bool fromFirst;
    };
    std::vector<Open> open;
    const std::vector<int> a = first.runsByMinX();
    const std::vector<int> b = same ? std::vector<int>() : second.runsByMinX();
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const bool takeFirst =
            j == b.size() || (i < a.size() && first.runs[size_t(a[i])].minX <= second.runs[size_t(b[j])].minX);
        const int run = takeFirst ? a[i++] : b[j++];
        const Box& box = (takeFirst ? first : second).runs[size_t(run)];
        if (same)
            meet(run, run);
        // The runs still open at this x (closed ones are dropped on the way),
        // met when they come from the other list (or the same one).
        size_t kept = 0;
        for (size_t k = 0; k < open.size(); ++k) {
            const Open o = open[k];
            const Box& other = (o.fromFirst ? first : second).runs[size_t(o.run)];
            if (other.maxX < box.minX)
                continue;
            open[kept++] = o;
            if ((same || o.fromFirst != takeFirst) && other.minY <= box.maxY && box.minY <= other.maxY) {
                if (same)
                    meet(std::min(o.run, run), std::max(o.run, run));
                else if (takeFirst)
                    meet(run, o.run);
                else
                    meet(o.run, run);
            }
        }
        open.resize(kept);
        open.push_back(Open{run, takeFirst});
    }
}

// Calls pair(o, i) for each segment o of run p of `first` and i of run q of
// `second` whose boxes meet; for a run with itself (sameRun) each pair
// once, as o < i. Segments that miss the other run's box are dropped
// first: runs along one outline mostly meet only round a shared point.
template <class Pair>
void forEachMeetingSegments(const RunBoxes& first, const RunBoxes& second, int p, int q, bool sameRun, Pair pair)
{
    const size_t pBegin = size_t(p) * kRun, pEnd = std::min(first.segments.size(), pBegin + kRun);
    const size_t qBegin = size_t(q) * kRun, qEnd = std::min(second.segments.size(), qBegin + kRun);
    if (sameRun) {
        for (size_t o = pBegin; o < pEnd; ++o)
            if (first.finite[o])
                for (size_t i = o + 1; i < qEnd; ++i)
                    if (second.finite[i] && first.segments[o].meets(second.segments[i]))
                        pair(o, i);
        return;
    }
    size_t fromFirst[kRun], fromSecond[kRun], n = 0, m = 0;
    for (size_t o = pBegin; o < pEnd; ++o)
        if (first.finite[o] && first.segments[o].meets(second.runs[size_t(q)]))
            fromFirst[n++] = o;
    for (size_t i = qBegin; i < qEnd && n > 0; ++i)
        if (second.finite[i] && second.segments[i].meets(first.runs[size_t(p)]))
            fromSecond[m++] = i;
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < m; ++b)
            if (first.segments[fromFirst[a]].meets(second.segments[fromSecond[b]]))
                pair(fromFirst[a], fromSecond[b]);
}

} // namespace

void forEachCandidatePair(const std::vector<LineSegment>& outer, const std::vector<LineSegment>& inner,
                          bool selfPairs,
                          const std::function<void(const LineSegment& o, const LineSegment& i)>& visit)
{
    // Runs of neighbouring segments whose boxes meet are found first; only
    // their segments are then compared one by one.
    const RunBoxes outerBoxes(outer);
    const RunBoxes innerBoxes = selfPairs ? RunBoxes(std::vector<LineSegment>()) : RunBoxes(inner);
    const RunBoxes& second = selfPairs ? outerBoxes : innerBoxes;
    std::vector<std::pair<int, int>> pairs;
    forEachMeetingRuns(outerBoxes, second, selfPairs, [&](int p, int q) {
        // With one list: each pair once, as (earlier, later), and only
        // segments at least two elements apart.
        forEachMeetingSegments(outerBoxes, second, p, q, selfPairs && p == q, [&](size_t o, size_t i) {
            if (!selfPairs || outer[i].element >= outer[o].element + 2)
                pairs.emplace_back(int(o), int(i));
        });
    });
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [o, i] : pairs)
        visit(outer[size_t(o)], inner[size_t(i)]);
}

std::vector<std::pair<int, int>> meetingBoxPairs(const std::vector<Box>& boxes)
{
    std::vector<std::pair<int, int>> pairs;
    const RunBoxes runs(boxes);
    forEachMeetingRuns(runs, runs, true, [&](int p, int q) {
        forEachMeetingSegments(runs, runs, p, q, p == q, [&](size_t o, size_t i) { pairs.emplace_back(int(o), int(i)); });
    });
    return pairs;
}

std::vector<platform::Point> crossingPoints(const std::vector<LineSegment>& outer,
                                            const std::vector<LineSegment>& inner)
{
    std::vector<platform::Point> result;
    forEachCandidatePair(outer, inner, false, [&](const LineSegment& o, const LineSegment& i) {
        if (DLSegmentsIntersect(o.a, o.b, i.a, i.b))
            result.push_back(DLLineIntersection(o.a, o.b, i.a, i.b));
    });
    return result;
}

std::vector<platform::Point> selfCrossingPoints(const std::vector<LineSegment>& segments)
{
    std::vector<platform::Point> result;
    forEachCandidatePair(segments, segments, true, [&](const LineSegment& s, const LineSegment& t) {
        if (DLSegmentsIntersect(s.a, s.b, t.a, t.b))
            result.push_back(DLLineIntersection(s.a, s.b, t.a, t.b));
    });
    return result;
}

} // namespace foundation
