// Segments under a location: the search with its margin and path order,
// inserting a point without changing the outline, the highlight path, the
// contour-area test and the split of contours for boolean operations.
#include "PathEditingTestSupport.h"

#include <gtest/gtest.h>

using platform::BezierPath;
using platform::PathElementType;
using platform::Point;
using namespace pathediting;

namespace {

// An open contour of two points without handles, from x = 0 to x = length on the line y = 0. A
// test point's y is therefore its distance from the segment, and its x the distance from the first
// point along it.
DLPathPtr straight(double length)
{
    return pathOf({{{sharp(0, 0, 0), sharp(1, length, 0)}}});
}

// The closed triangle A (0, 0), B (100, 0), C (0, 100).
DLPathPtr triangle()
{
    // The flag true adds the closing segment from C back to A, which lies on x = 0. The cases for
    // index 0 aim at that segment.
    return pathOf({{letters("ABC", {{0, 0}, {100, 0}, {0, 100}}), true}});
}

// (0, 0) with exiting offset (0, 10) to (10, 0) with entering offset (0, 10).
DLPathPtr arch()
{
    // Handle offsets count from their own point, so the control points are (0, 10) and (10, 10).
    // At parameter 0.5 the curve is at x = (3 * 10 + 10) / 8 = 5 and y = (3 * 10 + 3 * 10) / 8 =
    // 7.5, the numbers the split cases expect.
    return pathOf({{{point(0, {0, 0}, {}, {0, 10}), point(1, {10, 0}, {0, 10}, {})}}});
}

// The returned index and the two values written through pointers, gathered so that a case can
// check them together.
struct Search {
    qint64 index;
    qint64 contour;
    double parameter;
};

Search search(const DLPath& path, Point at, double tolerance, double margin)
{
    // The start values differ from what a miss gives or leaves: the contour begins at 0 so that a
    // written -1 shows, and the parameter begins at -1, outside the range of a real one, so that
    // an untouched value shows.
    Search s{0, 0, -1};
    s.index = path.insertionIndexForNewPathPointAtPoint(at, tolerance, margin, &s.parameter, &s.contour);
    return s;
}

// One letter for each element, in path order. Whatever is not a move, line or curve comes out as
// Z.
std::string elementKinds(const BezierPath& path)
{
    std::string kinds;
    for (const platform::PathElement& e : path.elements())
        kinds += e.type == PathElementType::MoveTo   ? 'M'
                 : e.type == PathElementType::LineTo ? 'L'
                 : e.type == PathElementType::CurveTo ? 'C'
                                                      : 'Z';
    return kinds;
}

} // namespace

TEST(PathSegmentsTest, Examples)
{
    // Each case holds a name, a builder for the path, an edit and a check. Cases with an empty
    // edit only query the path as it was built.
    const std::vector<EditCase> cases = {
        {"4 from a point is inside the margin, even on a segment", [] { return straight(100); }, [](DLPath&) {},
         [](const DLPath& p, const std::string&) {
             // The point lies exactly on the segment, but it is 4 from the end at (0, 0) and the
             // margin is 5. The margin thus rules out a hit that the tolerance of 3 alone would
             // allow.
             const Search s = search(p, {4, 0}, 3, 5);
             EXPECT_EQ(s.index, -1);
             EXPECT_EQ(s.contour, -1);
             EXPECT_EQ(s.parameter, -1) << "the parameter is not written";
             EXPECT_FALSE(p.canInsertNewPathPointAtPoint({4, 0}, 3, 5));
         }},
        {"6 from a point and on the segment hits it", [] { return straight(100); }, [](DLPath&) {},
         [](const DLPath& p, const std::string& name) {
             // Now the nearest end is 6 away, outside the margin of 5. The index is that of the
             // segment's end point, which is where a new point would go.
             const Search s = search(p, {6, 0}, 3, 5);
             EXPECT_EQ(s.index, 1);
             EXPECT_EQ(s.contour, 0);
             // A straight segment is a cubic with its handles on its ends:
             // the parameter is not the fraction of its length.
             expectNear(p.potentialPositionOfPointInsertedAtIndex(s.index, s.contour, s.parameter), {6, 0}, name,
                        1e-9);
         }},
        {"beyond the tolerance is no hit", [] { return straight(100); }, [](DLPath&) {},
         [](const DLPath& p, const std::string&) {
             // The limit is exclusive: a distance equal to the tolerance of 3 misses, 2.99 hits.
             EXPECT_EQ(search(p, {50, 3}, 3, 5).index, -1);
             EXPECT_EQ(search(p, {50, 2.99}, 3, 5).index, 1);
         }},
        {"the first segment in path order wins over a nearer one",
         [] {
             return pathOf({{letters("AB", {{0, 0}, {100, 0}})}, {letters("CD", {{0, 2}, {100, 2}})}});
         },
         [](DLPath&) {},
         [](const DLPath& p, const std::string&) {
             // The point is 1.5 from AB and 0.5 from CD. Both are within 3, and AB is taken
             // because its contour comes first.
             const Search s = search(p, {50, 1.5}, 3, 1);
             EXPECT_EQ(s.contour, 0);
             EXPECT_EQ(s.index, 1);
             EXPECT_EQ(p.contourIndexOfSegmentAtPoint({50, 1.5}, 3, 1), 0);
             // At y = 4.5 the first line is out of reach and the second is 2.5 away, so the search
             // goes on to contour 1.
             EXPECT_EQ(p.contourIndexOfSegmentAtPoint({50, 4.5}, 3, 1), 1);
             EXPECT_FALSE(p.canReverseContourAtPoint({50, 40}, 3, 1));
         }},
        {"within one contour too", [] { return pathOf({{letters("ABC", {{0, 0}, {100, 0}, {0, 2}})}}); },
         [](DLPath&) {}, [](const DLPath& p, const std::string&) { EXPECT_EQ(search(p, {40, 1.3}, 3, 1).index, 1); }},
        {"the closing segment gives index 0", triangle, [](DLPath&) {},
         [](const DLPath& p, const std::string&) {
             // The point is 1 from the segment C to A. That segment ends at point 0, so its
             // insertion index is 0 and not 3.
             const Search s = search(p, {1, 50}, 3, 5);
             EXPECT_EQ(s.index, 0);
             EXPECT_EQ(s.contour, 0);
             // The middle of a straight segment has parameter 0.5 by symmetry, though elsewhere
             // the parameter is not the fraction of the length.
             EXPECT_NEAR(s.parameter, 0.5, 1e-9);
         }},
        {"inserting in the closing segment makes point 0", triangle,
         [](DLPath& p) { p.insertNewPathPointAtPoint({1, 50}, 3, 5); },
         [](const DLPath& p, const std::string& name) {
             // The new point D becomes the first of the contour and moves A, B and C up by one
             // index.
             EXPECT_EQ(shape(p), "(DABC)");
             // The point is put on the segment at (0, 50), not at the given location (1, 50).
             expectNear(p.positionOfPathPointAtIndex(0, 0), {0, 50}, name, 1e-9);
             EXPECT_EQ(selection(p), "(0,0,0)");
         }},
        {"inserting without a hit changes nothing", triangle,
         [](DLPath& p) { p.insertNewPathPointAtPoint({50, 30}, 3, 5); },
         [](const DLPath& p, const std::string&) {
             // The nearest segment, BC, is about 14 away from (50, 30), far over the tolerance of
             // 3.
             EXPECT_EQ(shape(p), "(ABC)");
             EXPECT_EQ(selection(p), "");
         }},
        {"a straight split keeps its neighbours", [] { return straight(10); },
         [](DLPath& p) { p.insertNewPathPointAtIndex(1, 0, 0.5); },
         [](const DLPath& p, const std::string& name) {
             EXPECT_EQ(shape(p), "[ACB]");
             expectNear(p.positionOfPathPointAtIndex(1, 0), {5, 0}, name);
             // Splitting the cubic by its control points alone would give the new point handles of
             // (-2.5, 0) and (2.5, 0). On a straight segment all three points must stay without
             // handles instead.
             for (qint64 i = 0; i < 3; ++i) {
                 expectNear(p.pathPointAtIndex(i, 0).enteringControlPoint(), {0, 0}, name);
                 expectNear(p.pathPointAtIndex(i, 0).exitingControlPoint(), {0, 0}, name);
             }
         }},
        {"a curved split keeps the outline", arch, [](DLPath& p) { p.insertNewPathPointAtIndex(1, 0, 0.5); },
         [](const DLPath& p, const std::string& name) {
             EXPECT_EQ(shape(p), "[ACB]");
             const DLPathPoint& m = p.pathPointAtIndex(1, 0);
             // Halving between the control points gives (0, 5), (5, 10), (10, 5), then (2.5, 7.5)
             // and (7.5, 7.5), then (5, 7.5). The new handles are offsets from that last point,
             // and the handles of both neighbours shrink from 10 to 5. Without that shrinking the
             // outline would change.
             expectNear(m.position(), {5, 7.5}, name);
             expectNear(m.enteringControlPoint(), {-2.5, 0}, name);
             expectNear(m.exitingControlPoint(), {2.5, 0}, name);
             expectNear(p.pathPointAtIndex(0, 0).exitingControlPoint(), {0, 5}, name);
             expectNear(p.pathPointAtIndex(2, 0).enteringControlPoint(), {0, 5}, name);
         }},
        {"the potential position is the split point", arch, [](DLPath&) {},
         [](const DLPath& p, const std::string& name) {
             expectNear(p.potentialPositionOfPointInsertedAtIndex(1, 0, 0.5), {5, 7.5}, name);
             // The location (5, 7) is 0.5 below the top of the arch, so it hits with a tolerance
             // of 1.
             Point at{-1, -1};
             EXPECT_TRUE(p.getPotentialInsertionPoint(&at, {5, 7}, 1, 2));
             expectNear(at, {5, 7.5}, name, 0.01);
             Point untouched{-1, -1};
             // The location is 12.5 above the outline. On a miss the call returns false and must
             // leave the caller's point as it was.
             EXPECT_FALSE(p.getPotentialInsertionPoint(&untouched, {5, 20}, 1, 2));
             expectNear(untouched, {-1, -1}, name);
         }},
        {"the highlight of a straight segment is one curve", [] { return straight(100); }, [](DLPath&) {},
         [](const DLPath& p, const std::string& name) {
             const auto segment = p.bezierPathFromSegmentAtPoint({50, 1}, 3, 5);
             ASSERT_TRUE(segment.has_value());
             EXPECT_EQ(elementKinds(*segment), "MC");
             // A curve element holds its two control points and then its end. The first equals the
             // start and the second the end, since the segment has no handles.
             const auto& curve = segment->elements()[1].points;
             expectNear(curve[0], {0, 0}, name);
             expectNear(curve[1], {100, 0}, name);
             expectNear(curve[2], {100, 0}, name);
             EXPECT_FALSE(p.bezierPathFromSegmentAtPoint({50, 10}, 3, 5).has_value());
         }},
        {"the highlight of a closing segment runs from the last point", triangle, [](DLPath&) {},
         [](const DLPath& p, const std::string& name) {
             const auto segment = p.bezierPathFromSegmentAtPoint({1, 50}, 3, 5);
             ASSERT_TRUE(segment.has_value());
             expectNear(segment->elements()[0].points[0], {0, 100}, name);
             expectNear(segment->elements()[1].points[2], {0, 0}, name);
         }},

        // Area.
        {"contour area", [] {
             // Contours 0 and 2 have the same collinear points and differ just in being closed,
             // which is enough to count as having an area. Contours 3 and 4 are open lines whose
             // handles decide: one leaves the line by 3, the other by 0.0005.
             return pathOf({{letters("ABC", {{0, 0}, {10, 0}, {20, 0}})},
                            {letters("DEF", {{0, 0}, {10, 0}, {10, 10}})},
                            {letters("GHI", {{0, 0}, {10, 0}, {20, 0}}), true},
                            {{point(9, {0, 0}, {}, {}), point(10, {10, 0}, {}, {0, 3}), point(11, {20, 0}, {}, {})}},
                            {{point(12, {0, 0}, {}, {5, 0.0005}), point(13, {10, 0}, {}, {})}},
                            {letters("O")}});
         },
         [](DLPath&) {},
         [](const DLPath& p, const std::string&) {
             EXPECT_FALSE(p.hasContourArea(0)) << "collinear points";
             EXPECT_TRUE(p.hasContourArea(1)) << "a corner";
             EXPECT_TRUE(p.hasContourArea(2)) << "closed";
             EXPECT_TRUE(p.hasContourArea(3)) << "a handle sticking out sideways";
             EXPECT_FALSE(p.hasContourArea(4)) << "a handle within 0.001 of the line";
             EXPECT_FALSE(p.hasContourArea(5)) << "one point";
         }},
    };
    runCases(cases);
}

TEST(PathSegmentsTest, ContoursForBooleanOperations)
{
    // An open V, an open straight line, a closed square.
    auto path = pathOf({{letters("ABC", {{0, 0}, {10, 10}, {20, 0}})},
                        {letters("DE", {{0, 50}, {30, 50}})},
                        {letters("FGHI", {{50, 0}, {60, 0}, {60, 10}, {50, 10}}), true}});
    struct Case {
        bool fill;
        std::string closed, open;
    };
    // With fill, the open V is closed and joins the square, while the straight line has no area
    // and stays open. Without fill, both open contours go to the open path. A closed contour draws
    // its last segment as a line before the Z, so the square of four points gives M, four L and Z.
    const Case cases[] = {
        {true, "MLLLZMLLLLZ", "ML"},
        {false, "MLLLLZ", "MLLML"},
    };
    for (const Case& c : cases) {
        BezierPath closed, open;
        path->closedContoursForBoolean(&closed, &open, c.fill);
        EXPECT_EQ(elementKinds(closed), c.closed) << c.fill;
        EXPECT_EQ(elementKinds(open), c.open) << c.fill;
    }
    EXPECT_FALSE(path->isContourClosed(0)) << "the path itself is not changed";
}
