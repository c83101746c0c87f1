#include "foundation/FlatSegments.h"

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

struct Box {
    double minX, maxX, minY, maxY;
    int index; // position in its list
};

std::vector<Box> boxesSortedByMinX(const std::vector<LineSegment>& segments)
{
    std::vector<Box> boxes;
    boxes.reserve(segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        const LineSegment& s = segments[i];
        // A segment with a non-finite coordinate crosses nothing (and would
        // break the ordering of the sweep).
        if (!std::isfinite(s.a.x) || !std::isfinite(s.a.y) || !std::isfinite(s.b.x) || !std::isfinite(s.b.y))
            continue;
        boxes.push_back(Box{std::min(s.a.x, s.b.x), std::max(s.a.x, s.b.x), std::min(s.a.y, s.b.y),
                            std::max(s.a.y, s.b.y), int(i)});
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& x, const Box& y) {
        return x.minX < y.minX || (x.minX == y.minX && x.index < y.index);
    });
    return boxes;
}

// Boxes still open at x: drops those that end before it.
void dropClosed(std::vector<Box>& active, double x)
{
    active.erase(std::remove_if(active.begin(), active.end(), [x](const Box& b) { return b.maxX < x; }),
                 active.end());
}

inline bool yOverlap(const Box& p, const Box& q) { return p.minY <= q.maxY && q.minY <= p.maxY; }

} // namespace

void forEachCandidatePair(const std::vector<LineSegment>& outer, const std::vector<LineSegment>& inner,
                          bool selfPairs,
                          const std::function<void(const LineSegment& o, const LineSegment& i)>& visit)
{
    std::vector<std::pair<int, int>> pairs;
    // A sweep from left to right over the boxes' min x: each box meets the
    // boxes of the other list that are still open there. Boxes that touch
    // (equal coordinates) count as meeting.
    const std::vector<Box> outerBoxes = boxesSortedByMinX(outer);
    if (selfPairs) {
        std::vector<Box> active;
        for (const Box& b : outerBoxes) {
            dropClosed(active, b.minX);
            for (const Box& a : active) {
                if (!yOverlap(a, b))
                    continue;
                const int first = std::min(a.index, b.index), second = std::max(a.index, b.index);
                if (outer[size_t(second)].element >= outer[size_t(first)].element + 2)
                    pairs.emplace_back(first, second);
            }
            active.push_back(b);
        }
    } else {
        const std::vector<Box> innerBoxes = boxesSortedByMinX(inner);
        std::vector<Box> activeOuter, activeInner;
        size_t i = 0, j = 0;
        while (i < outerBoxes.size() || j < innerBoxes.size()) {
            const bool takeOuter = j == innerBoxes.size()
                || (i < outerBoxes.size() && outerBoxes[i].minX <= innerBoxes[j].minX);
            if (takeOuter) {
                const Box& b = outerBoxes[i++];
                dropClosed(activeInner, b.minX);
                for (const Box& a : activeInner)
                    if (yOverlap(a, b))
                        pairs.emplace_back(b.index, a.index);
                activeOuter.push_back(b);
            } else {
                const Box& b = innerBoxes[j++];
                dropClosed(activeOuter, b.minX);
                for (const Box& a : activeOuter)
                    if (yOverlap(a, b))
                        pairs.emplace_back(a.index, b.index);
                activeInner.push_back(b);
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [o, i] : pairs)
        visit(outer[size_t(o)], inner[size_t(i)]);
}

} // namespace foundation
