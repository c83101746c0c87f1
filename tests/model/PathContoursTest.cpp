// Opening, closing, reversing, joining and merging contours, their
// predicates, and the preview segment of a close, join or extension.
#include "PathEditingTestSupport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using platform::BezierPath;
using platform::Point;
using namespace pathediting;

namespace {

// The square A (0, 0), B (10, 0), C (10, 10), D (0, 10).
std::vector<DLPathPoint> square()
{
    // Each side lies on its own line: AB on y = 0, BC on x = 10, CD on y = 10 and DA on x = 0. The
    // midpoint of a side therefore picks out one segment, and the centre (5, 5) is 5 away from all
    // four.
    return letters("ABCD", {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
}

// Points P, Q then R, S in two open contours, each with distinct handles.
DLPathPtr twoOpenContours()
{
    // The identifiers 15 to 18 print as the letters P to S, counting from A = 0. The handle
    // lengths 1 to 4 tell the points apart, and the sign tells entering from exiting, so a
    // reversed contour shows up in the numbers.
    return pathOf({{{point(15, {0, 0}, {-1, 0}, {1, 0}), point(16, {10, 0}, {-2, 0}, {2, 0})}},
                   {{point(17, {20, 0}, {-3, 0}, {3, 0}), point(18, {30, 0}, {-4, 0}, {4, 0})}}});
}

// Each pair is the index of the point first and its contour second, the same order that handle()
// takes.
std::vector<DLBezierControlPointGizmoPtr> handles(std::initializer_list<std::pair<qint64, qint64>> points)
{
    std::vector<DLBezierControlPointGizmoPtr> out;
    for (auto [index, contour] : points)
        out.push_back(handle(index, contour));
    return out;
}

// Opening a contour of letters at a point by removing or duplicating it.
DLPathPtr opened(const std::string& names, bool closed, qint64 index, bool duplicating)
{
    // The edit is called without asking its predicate first, so the refused rows below show that
    // the method itself leaves the path as it was.
    auto path = pathOf({{letters(names), closed}});
    if (duplicating)
        path->openPathDuplicatingControlPoint(*handle(index, 0));
    else
        path->openPathRemovingControlPoint(*handle(index, 0));
    return path;
}

// Flattens a path to its points in drawing order and drops the element types. A move gives one
// point and a curve three, so a move followed by one curve gives four.
std::vector<Point> elementPoints(const BezierPath& path)
{
    std::vector<Point> points;
    for (const platform::PathElement& e : path.elements())
        for (int i = 0; i < platform::associatedPointCount(e.type); ++i)
            points.push_back(e.points[i]);
    return points;
}

} // namespace

TEST(PathContoursTest, Opening)
{
    struct Case {
        const char* name;
        std::string contour;
        bool closed;
        qint64 index;
        bool duplicating;
        std::string shape;
        std::string selection;
    };
    // In the shapes, square brackets are an open contour and round ones a closed contour; a
    // selection reads index, contour, handle type. Removing a point from an open contour must
    // leave two points on each side: index 3 of ABCDEFG leaves ABC and EFG, but index 1 of ABCDE
    // would leave A alone, so nothing happens. A closed contour is cut into one open contour that
    // starts after the removed point, or at the duplicated one, which then stands at both ends.
    const Case cases[] = {
        {"removing inside an open contour", "ABCDEFG", false, 3, false, "[ABC] [EFG]", "(2,0,0)"},
        {"removing from a closed contour", "ABCD", true, 1, false, "[CDA]", "(0,0,0)"},
        {"removing too near the start", "ABCDE", false, 1, false, "[ABCDE]", ""},
        {"removing too near the end", "ABCDE", false, 3, false, "[ABCDE]", ""},
        {"removing from a short open contour", "ABCD", false, 2, false, "[ABCD]", ""},
        {"removing from a closed two-point contour", "AB", true, 0, false, "(AB)", ""},
        {"duplicating inside an open contour", "ABCDE", false, 2, true, "[ABC] [CDE]", "(2,0,0)"},
        {"duplicating in a closed contour", "ABCD", true, 1, true, "[BCDAB]", ""},
        {"duplicating the first point", "ABC", false, 0, true, "[ABC]", ""},
        {"duplicating the last point", "ABC", false, 2, true, "[ABC]", ""},
    };
    for (const Case& c : cases) {
        auto path = opened(c.contour, c.closed, c.index, c.duplicating);
        EXPECT_EQ(shape(*path), c.shape) << c.name;
        EXPECT_EQ(selection(*path), c.selection) << c.name;
    }
    // Both ends of a duplication hold the one point.
    auto split = opened("ABCDE", false, 2, true);
    // Index 2 of contour 0 is the C that ends ABC, and index 0 of contour 1 is the C that starts
    // CDE.
    EXPECT_EQ(split->pathPointAtIndex(2, 0), split->pathPointAtIndex(0, 1));

    // The predicates that answer no.
    auto path = pathOf({{letters("ABCDE")}, {letters("FG"), true}});
    // Taking out B would leave A alone, while taking out C leaves AB and DE.
    EXPECT_FALSE(path->canBeRemovedWithOpeningPath(*handle(1, 0)));
    EXPECT_TRUE(path->canBeRemovedWithOpeningPath(*handle(2, 0)));
    EXPECT_FALSE(path->canBeRemovedWithOpeningPath(*handle(0, 1))) << "a closed contour of two points";
    EXPECT_FALSE(path->canBeRemovedWithOpeningPath(*handle(7, 0))) << "a point that is gone";
    // E already ends an open contour, so there is nothing to split there. The closed FG can be
    // opened by duplication although it is too short for removal. Contour 2 does not exist.
    EXPECT_FALSE(path->canBeDuplicatedWithOpeningPath(*handle(4, 0)));
    EXPECT_TRUE(path->canBeDuplicatedWithOpeningPath(*handle(0, 1)));
    EXPECT_FALSE(path->canBeDuplicatedWithOpeningPath(*handle(0, 2)));
}

TEST(PathContoursTest, OpeningAtASegment)
{
    struct Case {
        const char* name;
        std::vector<DLPathPoint> points;
        bool closed;
        Point at;
        bool opens;
        std::string shape;
    };
    // Opening at a segment takes the segment away and keeps its end points, unless a point would
    // be left alone. Without A–B the open ABCD would leave a lone A, so only BCD stays; the
    // two-point contour loses both points and the path ends up empty. In a closed contour the
    // point after the segment becomes the first, so cutting B–C gives CDAB.
    const Case cases[] = {
        {"the closing segment", square(), true, {0, 5}, true, "[ABCD]"},
        {"the segment B–C", square(), true, {10, 5}, true, "[CDAB]"},
        {"the only segment of two points", letters("AB", {{0, 0}, {10, 0}}), false, {5, 0}, true, ""},
        {"the first segment", square(), false, {5, 0}, true, "[BCD]"},
        {"the last segment", square(), false, {5, 10}, true, "[ABC]"},
        {"an inner segment", square(), false, {10, 5}, true, "[AB] [CD]"},
        {"no segment", square(), true, {5, 5}, false, "(ABCD)"},
    };
    for (const Case& c : cases) {
        auto path = pathOf({{c.points, c.closed}});
        // The predicate has to be asked before the edit, since opening changes the segments it
        // looks at. The edit then runs even where the answer is no, to show that it changes
        // nothing.
        EXPECT_EQ(path->canBeOpenedAtPoint(c.at, 1, 2), c.opens) << c.name;
        path->openPathAtPoint(c.at, 1, 2);
        EXPECT_EQ(shape(*path), c.shape) << c.name;
    }
}

TEST(PathContoursTest, Joining)
{
    struct Case {
        const char* name;
        // The pair a, b is the index and contour of one end, and c, d is the same for the other.
        qint64 a, b, c, d;
        std::string shape;
        // Entering offsets along the joined contour: an exchanged pair shows the reversal.
        std::vector<double> enteringX;
    };
    // A contour is turned round only when two like ends meet. First with first turns PQ into QP,
    // and each turned point swaps its handles: Q now enters with its former exiting offset 2 and P
    // with 1, while R and S keep -3 and -4. For first with last, placing RS before PQ is enough,
    // so no sign changes.
    const Case cases[] = {
        {"last of the first with first of the second", 1, 0, 0, 1, "[PQRS]", {-1, -2, -3, -4}},
        {"first with first", 0, 0, 0, 1, "[QPRS]", {2, 1, -3, -4}},
        {"last with last", 1, 0, 1, 1, "[PQSR]", {-1, -2, 4, 3}},
        {"first with last", 0, 0, 1, 1, "[RSPQ]", {-3, -4, -1, -2}},
        {"the second contour first", 0, 1, 1, 0, "[PQRS]", {-1, -2, -3, -4}},
    };
    for (const Case& c : cases) {
        auto path = twoOpenContours();
        path->connectPoint(c.a, c.b, c.c, c.d);
        EXPECT_EQ(shape(*path), c.shape) << c.name;
        std::vector<double> entering;
        // The joined points are all in contour 0, whichever contour was named first.
        for (const DLPathPoint& p : path->contourAtIndex(0))
            entering.push_back(p.enteringControlPoint().x);
        EXPECT_EQ(entering, c.enteringX) << c.name;
        EXPECT_FALSE(path->isContourClosed(0)) << c.name;
    }

    // The selection follows the appended points.
    auto path = twoOpenContours();
    // S is point 1 of contour 1. After the join P and Q stand before it, so its index becomes 2 +
    // 1 = 3 in contour 0.
    path->selectPathPointAtIndex(1, 1, kCentral);
    path->connectPoint(1, 0, 0, 1);
    EXPECT_EQ(selection(*path), "(3,0,0)");

    // A contour joined with itself is logged and left alone.
    testsupport::LogCapture log;
    // Both ends belong to contour 0, which would be closing rather than joining.
    auto same = twoOpenContours();
    same->connectPoint(0, 0, 1, 0);
    EXPECT_EQ(shape(*same), "[PQ] [RS]");
    // The fatal check stops the test here if nothing was logged, so that the next line does not
    // read past the end of the list.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.lines[0], "ASSERT FAILED: don't use this method on only one contour. Simply close the contour.");

    // Inner points are logged, and joined all the same.
    testsupport::LogCapture innerLog;
    // B is an inner point of ABC. The result is the same as joining at C: DE is appended after the
    // whole first contour, and no point is lost.
    auto inner = pathOf({{letters("ABC")}, {letters("DE")}});
    inner->connectPoint(1, 0, 0, 1);
    EXPECT_EQ(shape(*inner), "[ABCDE]");
    EXPECT_EQ(innerLog.lines, QStringList{"ASSERT FAILED: only the endpoints can be connected."});
}

TEST(PathContoursTest, ClosingReversingAndConnectingThroughHandles)
{
    auto path = twoOpenContours();
    path->selectPathPointAtIndex(1, 0, kCentral);
    struct Case {
        const char* name;
        DLBezierControlPointGizmoPtr handle;
        bool canClose, canConnect;
    };
    // Q, the last point of contour 0, is selected. Closing needs a handle on the opposite end of
    // that same contour, and connecting needs one on an end of another open contour, so no row
    // allows both. A null handle answers no to both.
    const Case cases[] = {
        {"the other end of the selected contour", handle(0, 0), true, false},
        {"the selected point itself", handle(1, 0), false, false},
        {"the first point of the other contour", handle(0, 1), false, true},
        {"the last point of the other contour", handle(1, 1), false, true},
        {"no handle", nullptr, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path->canClosePath(c.handle.get()), c.canClose) << c.name;
        EXPECT_EQ(path->canConnectContours(c.handle.get()), c.canConnect) << c.name;
    }

    auto inner = pathOf({{letters("ABC")}, {letters("DE")}});
    inner->selectPathPointAtIndex(1, 0, kCentral);
    EXPECT_FALSE(inner->canConnectContours(handle(0, 1).get())) << "the selection is not an end";
    // Both ends of ABC are selected, so no one point is left to close from, although the handle is
    // on an end.
    inner->setSelectedPathPoints({{0, 0, kCentral}, {2, 0, kCentral}});
    EXPECT_FALSE(inner->canClosePath(handle(0, 0).get())) << "no single selection";
    auto closed = pathOf({{letters("ABC"), true}, {letters("DE")}});
    closed->selectPathPointAtIndex(2, 0, kCentral);
    EXPECT_FALSE(closed->canClosePath(handle(0, 0).get())) << "already closed";
    EXPECT_FALSE(closed->canConnectContours(handle(0, 1).get())) << "the selected contour is closed";

    // The selected Q is joined to R. Unlike connectPoint, which carries the selection along, this
    // leaves nothing selected.
    path->connectContours(handle(0, 1).get());
    EXPECT_EQ(shape(*path), "[PQRS]");
    EXPECT_EQ(selection(*path), "");

    auto toClose = pathOf({{letters("ABC")}});
    // closePath and reversePath take the contour from the handle and need no selection.
    toClose->closePath(*handle(0, 0));
    EXPECT_EQ(shape(*toClose), "(ABC)");
    // The point of the handle comes first and the others follow backwards round the contour: from
    // B to A, then to C.
    toClose->reversePath(*handle(1, 0));
    EXPECT_EQ(shape(*toClose), "(BAC)");
    // A handle of a contour that is gone changes nothing.
    toClose->reversePath(*handle(0, 1));
    toClose->closePath(*handle(0, 1));
    EXPECT_EQ(shape(*toClose), "(BAC)");
}

TEST(PathContoursTest, Merging)
{
    // The open contour A, B, C, D, each point with its own handles.
    const auto abcd = [] {
        std::vector<DLPathPoint> points;
        // Point i lies at (10·i, 0) with handles (-1 - i, 1) and (1 + i, 1), so C is at (20, 0)
        // with (-3, 1) and (3, 1). The numbers of a merged point thus tell which points its
        // handles came from.
        for (qint64 i = 0; i < 4; ++i)
            points.push_back(point(i, {10.0 * double(i), 0}, {-1.0 - double(i), 1}, {1.0 + double(i), 1}));
        return points;
    };
    struct Case {
        const char* name;
        std::vector<ContourShape> contours;
        std::vector<std::pair<qint64, qint64>> handles;
        bool valid;
        std::string shape;
        qint64 mergedIndex;
        Point position, entering, exiting;
        std::string selection;
    };
    // The merged point lies at the mean of all members and takes the entering handle of the first
    // point of the run and the exiting handle of the last. Merging D and A closes the contour: the
    // run goes D, A, so x is (30 + 0) / 2 = 15, entering comes from D and exiting from A. A run
    // that reaches the open end gets no exiting handle. A whole contour can join a run and then
    // disappears: B, C, E and F average to (30 / 4, 60 / 4) = (7.5, 15).
    const Case cases[] = {
        {"the two ends of an open contour", {{abcd()}}, {{0, 0}, {3, 0}}, true, "(ABC)", 0, {15, 0}, {-4, 1},
         {1, 1}, "(0,0,0)"},
        {"the two ends, last one first", {{abcd()}}, {{3, 0}, {0, 0}}, true, "(ABC)", 0, {15, 0}, {-4, 1},
         {1, 1}, "(0,0,0)"},
        {"two inner points", {{abcd()}}, {{1, 0}, {2, 0}}, true, "[ABD]", 1, {15, 0}, {-2, 1}, {3, 1}, "(1,0,0)"},
        {"a run reaching the end", {{abcd()}}, {{2, 0}, {3, 0}}, true, "[ABC]", 2, {25, 0}, {-3, 1}, {0, 0},
         "(2,0,0)"},
        {"a run across the first point of a closed contour", {{abcd(), true}}, {{3, 0}, {0, 0}}, true, "(ABC)", 0,
         {15, 0}, {-4, 1}, {1, 1}, "(0,0,0)"},
        {"two separate runs", {{abcd()}}, {{0, 0}, {2, 0}}, false, "[ABCD]", 0, {0, 0}, {-1, 1}, {1, 1}, ""},
        {"a whole contour alone", {{letters("EF"), true}}, {{0, 0}, {1, 0}}, false, "(EF)", 0, {40, 0}, {0, 0},
         {0, 0}, ""},
        {"a run and a whole contour", {{abcd()}, {letters("EF", {{0, 20}, {0, 40}})}},
         {{1, 0}, {2, 0}, {0, 1}, {1, 1}}, true, "[ABD]", 1, {7.5, 15}, {-2, 1}, {3, 1}, "(1,0,0)"},
        {"a single point", {{abcd()}}, {{1, 0}}, true, "[ABCD]", 1, {10, 0}, {-2, 1}, {2, 1}, ""},
        {"nothing", {{abcd()}}, {}, false, "[ABCD]", 0, {0, 0}, {-1, 1}, {1, 1}, ""},
    };
    for (const Case& c : cases) {
        auto path = pathOf(c.contours);
        std::vector<DLBezierControlPointGizmoPtr> members;
        for (auto [index, contour] : c.handles)
            members.push_back(handle(index, contour));
        EXPECT_EQ(path->isSetValidForMerging(members), c.valid) << c.name;
        // Merging is also called with sets that are not valid, and these must leave the shape, the
        // point and the selection as they were. A single point is valid, yet merging it changes
        // nothing and selects nothing.
        path->mergePoints(members);
        EXPECT_EQ(shape(*path), c.shape) << c.name;
        const DLPathPoint& merged = path->pathPointAtIndex(c.mergedIndex, 0);
        expectNear(merged.position(), c.position, c.name);
        expectNear(merged.enteringControlPoint(), c.entering, c.name);
        expectNear(merged.exitingControlPoint(), c.exiting, c.name);
        EXPECT_EQ(selection(*path), c.selection) << c.name;
    }

    // The last point of one contour and the first of another: one contour through the merged point.
    auto two = twoOpenContours();
    ASSERT_TRUE(two->isSetValidForMerging(handles({{1, 0}, {0, 1}})));
    // Q at x = 10 and R at x = 20 meet at 15. Q leads the run, so its letter and entering handle
    // stay, and the exiting handle is R's.
    two->mergePoints(handles({{1, 0}, {0, 1}}));
    EXPECT_EQ(shape(*two), "[PQS]");
    const DLPathPoint& m = two->pathPointAtIndex(1, 0);
    expectNear(m.position(), {15, 0}, "joined");
    expectNear(m.enteringControlPoint(), {-2, 0}, "joined");
    expectNear(m.exitingControlPoint(), {3, 0}, "joined");
    EXPECT_EQ(selection(*two), "(1,0,0)");

    // The first points of two contours: the first contour is turned round.
    auto firsts = twoOpenContours();
    // P and R average to (10, 0). The first contour has to run Q, P so that P meets R, and S
    // follows.
    firsts->mergePoints(handles({{0, 0}, {0, 1}}));
    EXPECT_EQ(shape(*firsts), "[QPS]");
    expectNear(firsts->pathPointAtIndex(1, 0).position(), {10, 0}, "firsts");
}

TEST(PathContoursTest, PreviewSegment)
{
    // A missing preview becomes an empty list, so the row that expects none goes through the same
    // size check as the others.
    const auto pointsOf = [](const std::optional<BezierPath>& path) {
        return path ? elementPoints(*path) : std::vector<Point>{};
    };
    // P (0,0) −1/+1, Q (10,0) −2/+2; R (20,0) −3/+3, S (30,0) −4/+4 (x offsets).
    struct Case {
        const char* name;
        DLSelectedPathPoint selected;
        DLBezierControlPointGizmoPtr hovered;
        std::vector<Point> points; // move, then the curve's c1, c2, end (or a line's end)
    };
    // The curve runs in the direction of the contour it would produce, so with the first point
    // selected and a last one hovered it starts at S. Control points are a position plus an
    // offset: Q leaves at 10 + 2 = 12 and R is entered at 20 - 3 = 17. When two like ends meet,
    // one is passed against its direction and lends its other handle, so S is entered through 30 +
    // 4 = 34. In an extension the location serves as both end point and control point.
    const Case cases[] = {
        {"selected last, hovered first", {1, 0, kCentral}, handle(0, 1), {{10, 0}, {12, 0}, {17, 0}, {20, 0}}},
        {"selected last, hovered last", {1, 0, kCentral}, handle(1, 1), {{10, 0}, {12, 0}, {34, 0}, {30, 0}}},
        {"selected first, hovered last", {0, 0, kCentral}, handle(1, 1), {{30, 0}, {34, 0}, {-1, 0}, {0, 0}}},
        {"selected first, hovered first", {0, 0, kCentral}, handle(0, 1), {{0, 0}, {-1, 0}, {17, 0}, {20, 0}}},
        {"hovering the other end closes", {1, 0, kCentral}, handle(0, 0), {{10, 0}, {12, 0}, {-1, 0}, {0, 0}}},
        {"an extension from the last point", {1, 0, kCentral}, nullptr, {{10, 0}, {12, 0}, {5, 5}, {5, 5}}},
        {"an extension from the first point", {0, 0, kCentral}, nullptr, {{5, 5}, {5, 5}, {-1, 0}, {0, 0}}},
        {"hovering the selected point gives none", {1, 0, kCentral}, handle(1, 0), {}},
    };
    for (const Case& c : cases) {
        auto path = twoOpenContours();
        path->setSelectedPathPoints({c.selected});
        // The location (5, 5) shows up in the result only when no handle is hovered; otherwise the
        // hovered point decides the end.
        const auto preview = path->proposedBezierPathExtensionForPoint({5, 5}, c.hovered.get());
        EXPECT_EQ(preview.has_value(), !c.points.empty()) << c.name;
        const std::vector<Point> points = pointsOf(preview);
        ASSERT_EQ(points.size(), c.points.size()) << c.name;
        for (size_t i = 0; i < points.size(); ++i)
            expectNear(points[i], c.points[i], c.name);
        EXPECT_EQ(shape(*path), "[PQ] [RS]") << c.name << ": the path itself is not changed";
    }

    // A one-point contour previews from its point to the location.
    auto start = DLPath::pathStartingInPoint({0, 0}, {0, 0});
    expectNear(pointsOf(start->proposedBezierPathExtensionForPoint({3, 4}, nullptr)).back(), {3, 4}, "one point");
    EXPECT_EQ(pointsOf(start->proposedBezierPathExtensionForPoint({3, 4}, nullptr)).front(), (Point{0, 0}));
    start->setSelectedPathPoints({});
    EXPECT_FALSE(start->proposedBezierPathExtensionForPoint({3, 4}, nullptr).has_value());
}
