// Control points of a path through handles: the handles a path shows, the
// single selection, selection from handles, stepping, and handles that name
// points which are gone.
#include "PathEditingTestSupport.h"
#include "model/paths/DLPath.h"

#include "model/editing/DLGizmo.h"

#include <gtest/gtest.h>

using platform::Point;

namespace {

// Points at (10·i, 0), each with an entering handle (-2, 0) and an exiting handle (2, 0).
std::shared_ptr<DLPath> contourWithHandles(int count, bool closed)
{
    auto path = DLPath::path();
    path->addNewContour();
    // Every identifier is asked for just before its point is added, so the path already knows the
    // earlier points. Point 2, for example, lies at (20, 0) with its handles at x = 18 and x = 22.
    for (int i = 0; i < count; ++i)
        path->addPathPoint(DLPathPoint(path->nextAvailablePathPointIdentifier(), {10.0 * i, 0}, {-2, 0}, {2, 0}), 0);
    path->setContourIsClosed(0, closed);
    return path;
}

// Handles are held by pointer, and comparing pointers would compare objects, not what they name.
// This key compares by value, in the order index, contour, type.
struct HandleKey {
    qint64 index, contour, type;
    friend bool operator==(const HandleKey&, const HandleKey&) = default;
};

// Lets GoogleTest print a key readably when an expectation fails.
std::ostream& operator<<(std::ostream& out, const HandleKey& k)
{
    return out << "(" << k.index << ", " << k.contour << ", " << k.type << ")";
}

std::vector<HandleKey> keys(const std::vector<DLBezierControlPointGizmoPtr>& handles)
{
    std::vector<HandleKey> out;
    for (const auto& h : handles)
        out.push_back({h->index(), h->contourIndex(), h->type()});
    return out;
}

using pathediting::handle;
using pathediting::kCentral;
using pathediting::kEntering;
using pathediting::kExiting;

} // namespace

TEST(PathControlPointsTest, HandlesOfAPath)
{
    auto closed = contourWithHandles(4, true);
    closed->selectPathPointAtIndex(2, 0, kCentral);
    auto handles = closed->controlPointsForGraphic(nullptr);
    // The handles come in contour order. The selected point is followed at once by its entering
    // and then its exiting handle, which is why these sit at 3 and 4 in the list.
    EXPECT_EQ(keys(handles), (std::vector<HandleKey>{{0, 0, kCentral},
                                                     {1, 0, kCentral},
                                                     {2, 0, kCentral},
                                                     {2, 0, kEntering},
                                                     {2, 0, kExiting},
                                                     {3, 0, kCentral}}));
    EXPECT_EQ(handles[3]->position(), (Point{18, 0}));
    EXPECT_EQ(handles[4]->position(), (Point{22, 0}));

    // The ends of an open contour show only the handle that belongs to a segment.
    struct Case {
        qint64 selected;
        std::vector<HandleKey> expected;
    };
    // Point 0 of an open contour has no segment before it, so its entering handle is left out even
    // though that is the type selected here. Point 2 likewise has no segment after it and shows no
    // exiting handle.
    const Case cases[] = {
        {0, {{0, 0, kCentral}, {0, 0, kExiting}, {1, 0, kCentral}, {2, 0, kCentral}}},
        {2, {{0, 0, kCentral}, {1, 0, kCentral}, {2, 0, kCentral}, {2, 0, kEntering}}},
    };
    for (const Case& c : cases) {
        auto open = contourWithHandles(3, false);
        open->selectPathPointAtIndex(c.selected, 0, kEntering);
        EXPECT_EQ(keys(open->controlPointsForGraphic(nullptr)), c.expected) << c.selected;
    }

    // Absent handles are never shown; without a single selection only points are.
    auto sharp = DLPath::path();
    sharp->addNewContour();
    // Point 0 has no handles at all. Point 1 has an exiting one, which stays hidden because
    // another point is selected. The contour is closed, so the ends of an open contour play no
    // part in this.
    sharp->addPathPoint(DLPathPoint(0, {0, 0}, {}, {}), 0);
    sharp->addPathPoint(DLPathPoint(1, {5, 0}, {}, {1, 1}), 0);
    sharp->setContourIsClosed(0, true);
    sharp->selectPathPointAtIndex(0, 0, kCentral);
    EXPECT_EQ(keys(sharp->controlPointsForGraphic(nullptr)),
              (std::vector<HandleKey>{{0, 0, kCentral}, {1, 0, kCentral}}));
    sharp->setSelectedPathPoints({{0, 0, kCentral}, {1, 0, kCentral}});
    EXPECT_EQ(sharp->controlPointsForGraphic(nullptr).size(), 2u);
}

TEST(PathControlPointsTest, SelectionFromHandles)
{
    auto path = contourWithHandles(3, true);
    path->setSelectedControlPoints({handle(1, 0, kExiting)});
    EXPECT_EQ(path->selectedPathPoint(), (DLSelectedPathPoint{1, 0, kExiting}));
    EXPECT_TRUE(path->isSelected(*handle(1, 0, kExiting)));
    EXPECT_FALSE(path->isSelected(*handle(1, 0, kCentral)));
    auto single = path->selectedControlPointForGraphic(nullptr);
    ASSERT_TRUE(single);
    // The exiting handle sits at its point plus its offset: 10 + 2 = 12.
    EXPECT_EQ(single->position(), (Point{12, 0}));

    // With a central handle too, only the central record stays.
    path->setSelectedControlPoints({handle(1, 0, kExiting), handle(2, 0, kCentral)});
    EXPECT_EQ(path->selectedPathPoints(), (DLSelectedPathPointSet{{2, 0, kCentral}}));

    path->setSelectedControlPoints({handle(0, 0, kCentral), handle(2, 0, kCentral)});
    // With two points selected there is no single selection, and both getters answer -1; the full
    // list still gives both handles.
    EXPECT_EQ(path->selectedIndex(), -1);
    EXPECT_EQ(path->selectedContour(), -1);
    EXPECT_FALSE(path->selectedControlPointForGraphic(nullptr));
    EXPECT_EQ(keys(path->selectedControlPointsForGraphic(nullptr)),
              (std::vector<HandleKey>{{0, 0, kCentral}, {2, 0, kCentral}}));

    path->setSelectedControlPoints({});
    EXPECT_TRUE(path->selectedPathPoints().empty());

    // Selecting a handle of the first point counts as selecting that point.
    path->selectPathPointAtIndex(0, 0, kEntering);
    EXPECT_TRUE(path->isFirstPathPointSelectedInContour(0));
    EXPECT_FALSE(path->isLastPathPointSelectedInContour(0));
    path->selectPathPointAtIndex(2, 0, kCentral);
    EXPECT_TRUE(path->isLastPathPointSelectedInContour(0));
}

TEST(PathControlPointsTest, Stepping)
{
    struct Case {
        const char* name;
        int count;
        bool closed;
        DLSelectedPathPoint from;
        bool forward;
        DLSelectedPathPoint to;
    };
    // A step moves to the neighbouring point and selects the point itself, whatever handle was
    // selected before. At the end of an open contour it stays put, while a closed one wraps from 0
    // to 4 and from 4 to 0.
    const Case cases[] = {
        {"closed wraps back", 5, true, {0, 0, kCentral}, false, {4, 0, kCentral}},
        {"open stays at the start", 5, false, {0, 0, kCentral}, false, {0, 0, kCentral}},
        {"closed wraps forward", 5, true, {4, 0, kCentral}, true, {0, 0, kCentral}},
        {"open stays at the end", 5, false, {4, 0, kCentral}, true, {4, 0, kCentral}},
        {"from a handle to the neighbour's point", 5, false, {2, 0, kExiting}, true, {3, 0, kCentral}},
        {"back from a handle", 5, false, {2, 0, kEntering}, false, {1, 0, kCentral}},
    };
    for (const Case& c : cases) {
        auto path = contourWithHandles(c.count, c.closed);
        path->setSelectedPathPoints({c.from});
        if (c.forward)
            path->selectSubsequentPathPoint();
        else
            path->selectPreviousPathPoint();
        EXPECT_EQ(path->selectedPathPoint(), c.to) << c.name;
    }
    // Without a single selection nothing happens.
    auto path = contourWithHandles(3, true);
    // With two points selected there is no one place to step from, so both must still be selected
    // afterwards.
    path->setSelectedPathPoints({{0, 0, kCentral}, {1, 0, kCentral}});
    path->selectSubsequentPathPoint();
    EXPECT_EQ(path->selectedPathPoints().size(), 2u);
}

TEST(PathControlPointsTest, PositionsBehindHandles)
{
    auto path = DLPath::path();
    path->addNewContour();
    // The identifiers 42 and 43 differ from the indexes 0 and 1, so mixing up the two would show.
    path->addPathPoint(DLPathPoint(42, {10, 10}, {-1, 3}, {5, 0}), 0);
    path->addPathPoint(DLPathPoint(43, {20, 10}, {}, {}), 0);
    struct Case {
        qint64 type;
        Point position;
    };
    // The handle positions are absolute: entering is (10 - 1, 10 + 3) = (9, 13) and exiting is (10
    // + 5, 10) = (15, 10). The central position and the identifier are the same through all three
    // types.
    for (const Case& c : {Case{kCentral, {10, 10}}, Case{kEntering, {9, 13}}, Case{kExiting, {15, 10}}}) {
        auto h = handle(0, 0, c.type);
        EXPECT_EQ(path->positionOfControlPoint(*h), c.position) << c.type;
        EXPECT_EQ(path->positionOfCentralControlPoint(*h), (Point{10, 10})) << c.type;
        EXPECT_EQ(path->identifierOfControlPoint(*h), 42) << c.type;
    }
    Point entering, exiting;
    path->getPositionOfEnteringControlPoint(&entering, &exiting, *handle(0, 0, kCentral));
    EXPECT_EQ(entering, (Point{-1, 3}));
    EXPECT_EQ(exiting, (Point{5, 0})); // offsets, not absolute positions
    // Indexes of handles are cyclic.
    EXPECT_EQ(path->identifierOfControlPoint(*handle(-1, 0, kCentral)), 43);
}

TEST(PathControlPointsTest, StaleHandlesAreIgnored)
{
    // A handle kept from before an edit that removed its point or contour.
    auto path = contourWithHandles(2, false);
    // The contour has two points. The wrapping of index -1 does not stretch to 5 or -7, and
    // contour numbers do not wrap at all, so -1 and 3 both name nothing.
    const DLBezierControlPointGizmoPtr stale[] = {handle(5, 0, kExiting), handle(0, 3, kCentral),
                                                  handle(0, -1, kCentral), handle(-7, 0, kEntering)};
    for (const auto& h : stale) {
        SCOPED_TRACE(testing::Message() << h->index() << ", " << h->contourIndex());
        EXPECT_FALSE(path->isValidControlPoint(*h));
        EXPECT_EQ(path->positionOfControlPoint(*h), (Point{}));
        EXPECT_EQ(path->positionOfCentralControlPoint(*h), (Point{}));
        EXPECT_EQ(path->identifierOfControlPoint(*h), -1);
        // The values start at (1, 1) so that the check below can tell a written zero from an
        // output left untouched.
        Point entering{1, 1}, exiting{1, 1};
        path->getPositionOfEnteringControlPoint(&entering, &exiting, *h);
        EXPECT_EQ(entering, (Point{}));
        EXPECT_FALSE(path->isSelected(*h));
    }
    // A handle on the last real point is still accepted, so the refusals above are not simply a no
    // to everything.
    EXPECT_TRUE(path->isValidControlPoint(*handle(1, 0, kCentral)));
}
