#pragma once
// The line segments of a flattened path and a search for the pairs of
// segments whose boxes touch, shared by the crossing queries and the boolean
// operations. Pairs are visited in the order a plain double loop would visit
// them, so results do not depend on the search.

#include "platform/BezierPath.h"

#include <functional>
#include <utility>
#include <vector>

namespace foundation {

struct LineSegment {
    platform::Point a;
    platform::Point b;
    int element = 0; // index of the line-to or close-path element it ends at
    // Where the chord came from, when known: the curve it was flattened from
    // (an index into the caller's list) and the curve parameters of its ends.
    int source = -1;
    double t0 = 0, t1 = 1;
};

// An axis-aligned box, borders included.
struct Box {
    double minX, maxX, minY, maxY;

    // Boxes that touch (equal coordinates) count as meeting.
    bool meets(const Box& q) const { return minX <= q.maxX && q.minX <= maxX && minY <= q.maxY && q.minY <= maxY; }
};

// One segment per line-to and close-path element, from the previous
// element's point to the element's point. A curve-to breaks the precondition
// with `nonFlatMessage`; with no message the path is taken as flat.
std::vector<LineSegment> lineSegmentsOfFlatPath(const platform::BezierPath& flatPath, const char* nonFlatMessage);

// Calls visit(o, i) for every pair of an outer and an inner segment whose
// bounding boxes touch, ordered by outer position and then inner position.
// With selfPairs the two lists are one and the same, and only pairs whose
// inner segment ends at least two elements after the outer one are visited.
void forEachCandidatePair(const std::vector<LineSegment>& outer, const std::vector<LineSegment>& inner,
                          bool selfPairs,
                          const std::function<void(const LineSegment& o, const LineSegment& i)>& visit);

// Every pair (i, j), i < j, of boxes of the list that meet (touching
// counts), once each, in no particular order. Boxes with a non-finite
// coordinate meet nothing.
std::vector<std::pair<int, int>> meetingBoxPairs(const std::vector<Box>& boxes);

// The points where segments of `outer` cross segments of `inner`, in the
// order of the pair search.
std::vector<platform::Point> crossingPoints(const std::vector<LineSegment>& outer,
                                            const std::vector<LineSegment>& inner);

// The points where the list's segments cross one another (segments at
// least two elements apart), in the order of the pair search.
std::vector<platform::Point> selfCrossingPoints(const std::vector<LineSegment>& segments);

} // namespace foundation
