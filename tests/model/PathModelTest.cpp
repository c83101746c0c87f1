// The path model: conversion from and to platform paths, cyclic indexes,
// reversal and shifting, joined ends, selection validation, bounds, the
// whole-path geometry, the text form and the archive (old and damaged ones too).
#include "model/paths/DLPath.h"

#include "PathTestSupport.h"

#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <random>

using platform::BezierPath;
using platform::PathElementType;
using platform::Point;
using platform::Value;
using platform::ValueArray;

namespace {

// Points named by their x coordinate (A = 1, B = 2, …) with distinct handles.
DLPathPoint lettered(qint64 id)
{
    // Identifier 2 gives position (3, 0), entering offset (0, 3) and exiting offset (-3, 0). The
    // two handles differ in direction, so a swapped or misplaced handle shows in a comparison.
    return DLPathPoint(id, Point{double(id + 1), 0}, Point{0, double(id + 1)}, Point{double(-(id + 1)), 0});
}

// The identifiers come from the path's own counter, so in a new path they run from 0 and equal the
// indexes. After a reordering they tell where each point came from, and the counter stands at
// count.
std::shared_ptr<DLPath> pathOfContour(int count, bool closed)
{
    auto path = DLPath::path();
    path->addNewContour();
    for (int i = 0; i < count; ++i)
        path->addPathPoint(lettered(path->nextAvailablePathPointIdentifier()), 0);
    path->setContourIsClosed(0, closed);
    return path;
}

// Lists the identifiers in drawing order, which lets the tests check order and membership in one
// comparison.
std::vector<qint64> identifiers(const DLPath& path, qint64 contour)
{
    std::vector<qint64> ids;
    for (const DLPathPoint& p : path.contourAtIndex(contour))
        ids.push_back(p.identifier());
    return ids;
}

// Writes the keys it is given; decoded as a DLPath it stands for an archive
// by an older or damaged writer.
class PathArchiveWriter : public platform::Object {
    DL_OBJECT(PathArchiveWriter, platform::Object)

public:
    // Must be set before the object is archived: calling an empty std::function throws.
    std::function<void(platform::KeyedArchiver&)> write;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override { write(coder); }
};

// Lets a test choose the exact keys DLPath's decoder will see. The writer is archived under its
// own class name, and the unarchiver is then told to read that name as DLPath.
std::shared_ptr<DLPath> decodePath(std::function<void(platform::KeyedArchiver&)> write, QString* error = nullptr)
{
    auto writer = std::make_shared<PathArchiveWriter>();
    writer->write = std::move(write);
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(writer);
    platform::KeyedUnarchiver coder(data);
    registerPathClasses();
    // The mapping has to be in place before the root object is decoded, because the class is
    // looked up at that moment.
    coder.setClass(QStringLiteral("DLPath"), QStringLiteral("PathArchiveWriter"));
    auto path = coder.decodeObjectOfClass<DLPath>(QStringLiteral("root"));
    // Read after decoding, since errors found on the way are collected in the coder. Callers that
    // expect no error leave the pointer out.
    if (error)
        *error = coder.errorMessage();
    return path;
}

std::shared_ptr<DLPath> pathRoundTrip(const std::shared_ptr<DLPath>& path)
{
    registerPathClasses();
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(path, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    auto decoded = platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLPath"), data, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Gives null if the decoded object is missing or of another class, so the caller has to check
    // before using it.
    return std::dynamic_pointer_cast<DLPath>(decoded);
}

// The ASSERTs leave just this helper, not the calling test. They stop it before unequal counts
// could lead to an index out of range.
void expectSamePathPoints(const DLPath& a, const DLPath& b, bool sameIdentifiers)
{
    ASSERT_EQ(a.numberOfContours(), b.numberOfContours());
    for (qint64 c = 0; c < a.numberOfContours(); ++c) {
        EXPECT_EQ(a.isContourClosed(c), b.isContourClosed(c)) << "contour " << c;
        ASSERT_EQ(a.numberOfPointsInContour(c), b.numberOfPointsInContour(c)) << "contour " << c;
        for (qint64 i = 0; i < a.numberOfPointsInContour(c); ++i) {
            const DLPathPoint& p = a.pathPointAtIndex(i, c);
            const DLPathPoint& q = b.pathPointAtIndex(i, c);
            SCOPED_TRACE(testing::Message() << "contour " << c << " point " << i);
            expectPoint(q.position(), p.position(), 1e-9);
            expectPoint(q.enteringControlPoint(), p.enteringControlPoint(), 1e-9);
            expectPoint(q.exitingControlPoint(), p.exitingControlPoint(), 1e-9);
            // Identifiers survive an archive but not a trip through a platform path, so the caller
            // says whether they are to match.
            if (sameIdentifiers) {
                EXPECT_EQ(q.identifier(), p.identifier());
            }
        }
    }
}

} // namespace

DL_DEFINE_CLASS(PathArchiveWriter)

TEST(PathModelTest, PathPointsAreValuesWithRelativeHandles)
{
    // Handles are stored as offsets: (10, 10) with (-5, 0) gives the absolute point (5, 10).
    const DLPathPoint p(7, {10, 10}, {-5, 0}, {5, 0});
    expectPoint(p.absoluteEnteringControlPoint(), {5, 10});
    expectPoint(p.absoluteExitingControlPoint(), {15, 10});
    // Returns a new point with the same identifier and offsets and leaves p as it was; the swap
    // below again starts from p.
    const DLPathPoint moved = p.pathPointByChangingPosition({20, 0});
    EXPECT_EQ(moved.identifier(), 7);
    expectPoint(moved.absoluteExitingControlPoint(), {25, 0}); // the handle moves with the point
    const DLPathPoint swapped = p.pathPointBySwappingHandles();
    expectPoint(swapped.enteringControlPoint(), {5, 0});
    expectPoint(swapped.exitingControlPoint(), {-5, 0});
    // The limit of 0.001 applies to each coordinate and not to the length: (0.0009, -0.0009) is
    // about 0.00127 long and still counts as no handle, while (0.001, 0) is one.
    EXPECT_FALSE(DLPathPoint(1, {}, {0.0009, -0.0009}, {}).hasEnteringControlPoint());
    EXPECT_TRUE(DLPathPoint(1, {}, {0.001, 0}, {}).hasEnteringControlPoint());
}

TEST(PathModelTest, ConversionFromPlatformPath)
{
    // A closed triangle whose last line returns to the start: the return
    // point goes, the first point takes its entering offset, counter 4.
    auto triangle = DLPath::pathFromBezierPath(polyline({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, false));
    ASSERT_EQ(triangle->numberOfContours(), 1);
    // The platform path was not closed by an element; the contour is closed because its last point
    // meets its first.
    EXPECT_TRUE(triangle->isContourClosed(0));
    EXPECT_EQ(identifiers(*triangle, 0), (std::vector<qint64>{0, 1, 2}));
    // The highest identifier left is 2, but the dropped return point had already taken 3, so the
    // next free one is 4.
    EXPECT_EQ(triangle->availablePathPointIdentifier(), 4);

    // A lone move, or a move and a close, leaves nothing.
    BezierPath lone;
    lone.moveToPoint({3, 3});
    EXPECT_TRUE(DLPath::pathFromBezierPath(lone)->isEmpty());
    // Closing a lone move adds no segment, so there is still no contour to keep.
    lone.closePath();
    EXPECT_EQ(DLPath::pathFromBezierPath(lone)->numberOfContours(), 0);

    // A curve gives its start the exiting and its end the entering offset.
    BezierPath curve;
    curve.moveToPoint({0, 0});
    // The end point comes first and the two control points after it, unlike the drawing order.
    curve.curveToPoint({10, 0}, {0, 10}, {10, 10});
    auto path = DLPath::pathFromBezierPath(curve);
    // Offsets again: the first control (0, 10) minus the start (0, 0), and for the next line the
    // second control (10, 10) minus the end (10, 0). Both give (0, 10).
    expectPoint(path->pathPointAtIndex(0, 0).exitingControlPoint(), {0, 10});
    expectPoint(path->pathPointAtIndex(1, 0).enteringControlPoint(), {0, 10});
    EXPECT_FALSE(path->isContourClosed(0));

    // A closing curve back to the start hands its entering handle to the first point.
    curve.curveToPoint({0, 0}, {10, -10}, {0, -10});
    curve.closePath();
    path = DLPath::pathFromBezierPath(curve);
    // Three points were drawn, but the last lies on the first and is merged into it.
    ASSERT_EQ(path->numberOfPointsInContour(0), 2);
    EXPECT_TRUE(path->isContourClosed(0));
    // The second control (0, -10) seen from the start (0, 0). Without this handover the closing
    // curve would lose its shape when its end point goes.
    expectPoint(path->pathPointAtIndex(0, 0).enteringControlPoint(), {0, -10});
    expectPoint(path->pathPointAtIndex(1, 0).exitingControlPoint(), {0, -10});
}

TEST(PathModelTest, ConversionToPlatformPath)
{
    auto square = DLPath::pathFromBezierPath(polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
    const BezierPath back = square->bezierPath();
    std::vector<PathElementType> types;
    for (const auto& e : back.elements())
        types.push_back(e.type);
    // Only lines; the closed contour ends with an explicit line to its start and a close.
    EXPECT_EQ(types, (std::vector<PathElementType>{PathElementType::MoveTo, PathElementType::LineTo,
                                                   PathElementType::LineTo, PathElementType::LineTo,
                                                   PathElementType::LineTo, PathElementType::ClosePath}));
    // Element 4 is the line from (0, 10) back to the start, which four corners alone would not
    // give.
    expectPoint(back.element(4).points[0], {0, 0});

    // One handle makes a curve; an open one-point contour is a lone move.
    auto path = DLPath::path();
    path->addNewContour();
    // This point has an exiting handle and the next has no entering one, so the segment between
    // them is curved at one end.
    path->addPathPoint(DLPathPoint(0, {0, 0}, {}, {0, 5}), 0);
    path->addPathPoint(DLPathPoint(1, {10, 0}, {}, {}), 0);
    path->addNewContour();
    path->addPathPoint(DLPathPoint(2, {50, 50}, {}, {}), 1);
    const BezierPath converted = path->bezierPath();
    ASSERT_EQ(converted.elementCount(), 3);
    EXPECT_EQ(converted.element(1).type, PathElementType::CurveTo);
    // The missing handle is drawn as a control point on the end point itself: the first control is
    // (0, 5), the second (10, 0).
    expectPoint(converted.element(1).points[0], {0, 5});
    expectPoint(converted.element(1).points[1], {10, 0});
    EXPECT_EQ(converted.element(2).type, PathElementType::MoveTo);
    // Only the chosen contours.
    EXPECT_EQ(path->bezierPathOfContours(platform::IndexSet{1}).elementCount(), 1);
}

TEST(PathModelTest, RoundTripThroughPlatformPathKeepsEveryPoint)
{
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    std::bernoulli_distribution sharp(0.3);
    for (int round = 0; round < 20; ++round) {
        auto path = DLPath::path();
        const int contours = 1 + round % 3;
        for (int c = 0; c < contours; ++c) {
            path->addNewContour();
            // Between 2 and 7 points. A contour needs at least two here, as a lone move disappears
            // when it is converted back.
            const int n = 2 + (round + c) % 6;
            for (int i = 0; i < n; ++i) {
                // About three in ten handles are left out, which mixes straight, half curved and
                // fully curved segments in one contour.
                const Point entering = sharp(random) ? Point{} : Point{coordinate(random), coordinate(random)};
                const Point exiting = sharp(random) ? Point{} : Point{coordinate(random), coordinate(random)};
                path->addPathPoint(DLPathPoint(path->nextAvailablePathPointIdentifier(),
                                               {coordinate(random), coordinate(random)}, entering, exiting),
                                   c);
            }
            // Open and closed contours alternate within a path and from round to round, so both
            // kinds occur next to each other.
            path->setContourIsClosed(c, (round + c) % 2 == 0);
        }
        auto back = DLPath::pathFromBezierPath(path->bezierPath());
        SCOPED_TRACE(round);
        // Handles that belong to no segment of an open contour are not drawn,
        // so they cannot come back.
        for (qint64 c = 0; c < path->numberOfContours(); ++c)
            if (!path->isContourClosed(c)) {
                // A reference into the path, so the expected path itself is changed. This happens
                // after the conversion above, which still saw the unused handles.
                auto& points = path->contourAtIndex(c);
                points.front() = points.front().pathPointByChangingEnteringControlPoint({});
                points.back() = points.back().pathPointByChangingExitingControlPoint({});
            }
        // Converted points are numbered afresh, and a closed contour spends one number on its
        // return point, so the identifiers need not agree.
        expectSamePathPoints(*path, *back, false);
    }
}

TEST(PathModelTest, CyclicIndexes)
{
    auto path = pathOfContour(4, true);
    struct Case {
        qint64 index, cyclic, previous, next;
    };
    // Indexes wrap in both directions in a contour of four: 4 becomes 0, 7 becomes 3, -1 becomes 3
    // and -4 becomes 0. A bare % would not do, as -1 % 4 is -1 in C++.
    const Case cases[] = {{4, 0, 3, 1}, {-1, 3, 2, 0}, {3, 3, 2, 0}, {0, 0, 3, 1}, {-4, 0, 3, 1}, {7, 3, 2, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(path->cyclicPathPointIndex(c.index, 0), c.cyclic) << c.index;
        EXPECT_EQ(path->previousPathPointIndex(c.cyclic, 0), c.previous) << c.index;
        EXPECT_EQ(path->nextPathPointIndex(c.cyclic, 0), c.next) << c.index;
    }
    // The lookup of an identifier wraps as well: -1 names the last point.
    EXPECT_EQ(path->identifierOfPointAtIndex(-1, 0), 3);
    // Raw access beyond the contour is refused, not read.
    EXPECT_THROW(path->setPathPoint(lettered(9), 4, 0), platform::PreconditionFailure);
    // There is one contour, so index 1 is already outside; contour indexes do not wrap.
    EXPECT_THROW(path->contourAtIndex(1), platform::PreconditionFailure);
}

TEST(PathModelTest, ReversalAndShift)
{
    // Closed A, B, C, D → C, B, A, D with the handles swapped; the selection follows.
    auto closed = pathOfContour(4, true);
    closed->setSelectedPathPoints({{0, 0, DLControlPointTypeEntering}, {1, 0, DLControlPointTypeCentral}});
    closed->reverseOrderOfPointsInContour(0);
    // A closed contour keeps its last point in place and turns the ones before it around. Index i
    // goes to 2 - i for the first three: 0 to 2, 1 to 1 and 2 to 0, while 3 stays.
    EXPECT_EQ(identifiers(*closed, 0), (std::vector<qint64>{2, 1, 0, 3}));
    // The contour now runs the other way, so what led into the point leads out of it and the
    // offsets change places.
    expectPoint(closed->pathPointAtIndex(0, 0).enteringControlPoint(), lettered(2).exitingControlPoint());
    expectPoint(closed->pathPointAtIndex(0, 0).exitingControlPoint(), lettered(2).enteringControlPoint());
    // A (was 0) is now at 2, B (was 1) at 1.
    EXPECT_EQ(closed->selectedPathPoints(),
              (DLSelectedPathPointSet{{2, 0, DLControlPointTypeEntering}, {1, 0, DLControlPointTypeCentral}}));

    auto open = pathOfContour(3, false);
    open->reverseOrderOfPointsInContour(0);
    // An open contour is turned around completely, so its ends change places.
    EXPECT_EQ(identifiers(*open, 0), (std::vector<qint64>{2, 1, 0}));

    auto shifted = pathOfContour(5, true);
    shifted->setSelectedPathPoints({{1, 0, DLControlPointTypeCentral}});
    // A shift by 2 makes the point at index 2 the first. An old index i becomes i - 2, wrapped:
    // the selected 1 goes to -1 and so to 4.
    shifted->cyclicShiftPointsInContour(0, 2);
    EXPECT_EQ(identifiers(*shifted, 0), (std::vector<qint64>{2, 3, 4, 0, 1}));
    EXPECT_EQ(shifted->selectedPathPoint(), (DLSelectedPathPoint{4, 0, DLControlPointTypeCentral}));
    // An open contour has a real first and last point; shifting it would draw a different line, so
    // the call is refused.
    EXPECT_THROW(open->cyclicShiftPointsInContour(0, 1), platform::PreconditionFailure);
}

TEST(PathModelTest, JoiningMatchingEnds)
{
    struct Case {
        double gap;
        bool closed;
        qint64 points;
    };
    // The gaps lie on either side of the joining tolerance. At 0.0005 the ends are merged and
    // three points become two; at 0.002 the contour stays open with all three.
    for (const Case& c : {Case{0.0005, true, 2}, Case{0.002, false, 3}}) {
        auto path = DLPath::path();
        path->addNewContour();
        path->addPathPoint(DLPathPoint(0, {0, 0}, {}, {}), 0);
        path->addPathPoint(DLPathPoint(1, {10, 0}, {}, {}), 0);
        path->addPathPoint(DLPathPoint(2, {c.gap, 0}, {1, 1}, {}), 0);
        path->closeContoursWithMatchingFirstAndLastPoints();
        EXPECT_EQ(path->isContourClosed(0), c.closed) << c.gap;
        EXPECT_EQ(path->numberOfPointsInContour(0), c.points) << c.gap;
        if (c.closed) {
            // The removed last point hands its entering handle to the first, so the closing
            // segment keeps its curve.
            expectPoint(path->pathPointAtIndex(0, 0).enteringControlPoint(), {1, 1});
        }
    }
}

TEST(PathModelTest, ContourBookkeeping)
{
    auto path = DLPath::path();
    EXPECT_TRUE(path->isEmpty());
    // With no contours there is none that is open, so the answer is true for an empty path.
    EXPECT_TRUE(path->areAllContoursClosed());
    path->addNewContour();
    path->addNewContour();
    // The points go into contour 1 and contour 0 stays empty, which sets up the odd answer of
    // isEmpty below.
    path->addPathPoint(lettered(0), 1);
    path->addPathPoint(lettered(1), 1);
    // Only the first contour is looked at.
    EXPECT_TRUE(path->isEmpty());
    // A new contour starts open until it is closed explicitly.
    EXPECT_FALSE(path->areAllContoursClosed());
    path->setSelectedPathPoints({{1, 1, DLControlPointTypeCentral}});
    // Contour 0 goes and contour 1 takes its index, so the selection records have to be renumbered
    // along with it.
    path->deleteEmptyContours();
    EXPECT_EQ(path->numberOfContours(), 1);
    // The record of the removed contour's successor now names contour 0's last point.
    EXPECT_EQ(path->selectedPathPoint(), (DLSelectedPathPoint{1, 0, DLControlPointTypeCentral}));
    EXPECT_FALSE(path->isEmpty());
    EXPECT_TRUE(path->isStraightTwoPointLine() == false); // lettered points carry handles
    path->insertPathPoint(DLPathPoint(5, {0, 0}, {}, {}), 0, 0);
    EXPECT_EQ(path->numberOfPathPointsInAllContours(), 3);
    path->deleteContoursAtIndexes(platform::IndexSet{0});
    EXPECT_EQ(path->numberOfContours(), 0);
    // Selected points of a deleted contour must leave the selection, or its records would name
    // points that no longer exist.
    EXPECT_TRUE(path->selectedPathPoints().empty());

    auto line = DLPath::pathFromBezierPath(polyline({{0, 0}, {10, 0}}, false));
    EXPECT_TRUE(line->isStraightTwoPointLine());
}

TEST(PathModelTest, SelectionValidation)
{
    auto path = DLPath::path();
    // With no contour there is nothing to fall back to, so the zero record is returned instead of
    // a failure.
    EXPECT_EQ(path->validatedSelectedPathPoint({0, 0, 0}), DLSelectedPathPoint::zeroSelectedPathPoint());
    path->addNewContour();
    // Point 0 has just an exiting handle, point 1 just an entering one and point 2 none. Together
    // with the empty second contour this gives each fallback below something to act on.
    path->addPathPoint(DLPathPoint(0, {0, 0}, {}, {5, 0}), 0);
    path->addPathPoint(DLPathPoint(1, {10, 0}, {-5, 0}, {}), 0);
    path->addPathPoint(DLPathPoint(2, {20, 0}, {}, {}), 0);
    path->addNewContour();
    struct Case {
        DLSelectedPathPoint in, out;
    };
    // Too large an index gives the last point and does not wrap: 7 becomes 2, where wrapping in
    // three points would give 1. Contour -1 is raised to 0, and 5 is lowered to 1, the empty
    // contour, which has no point to offer. A record that names an absent handle falls back to the
    // point itself.
    const Case cases[] = {
        {{-1, -1, DLControlPointTypeCentral}, {2, 0, DLControlPointTypeCentral}},
        {{7, 0, DLControlPointTypeCentral}, {2, 0, DLControlPointTypeCentral}},
        {{0, 0, DLControlPointTypeExiting}, {0, 0, DLControlPointTypeExiting}},
        {{0, 0, DLControlPointTypeEntering}, {0, 0, DLControlPointTypeCentral}},   // absent handle
        {{2, 0, DLControlPointTypeExiting}, {2, 0, DLControlPointTypeCentral}},    // absent handle
        {{1, 0, DLControlPointTypeEntering}, {1, 0, DLControlPointTypeEntering}},
        {{0, 5, DLControlPointTypeCentral}, DLSelectedPathPoint::zeroSelectedPathPoint()}, // last contour is empty
        {{-9, 0, DLControlPointTypeCentral}, DLSelectedPathPoint::zeroSelectedPathPoint()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path->validatedSelectedPathPoint(c.in), c.out)
            << c.in.index << ", " << c.in.contourIndex << ", " << c.in.type;
    path->setSelectedPathPoints({{0, 1, 0}, {0, 0, DLControlPointTypeEntering}});
    // Two records go in and one is left: the first names a contour without points, the second a
    // missing handle and so becomes the point itself.
    EXPECT_EQ(path->selectedPathPoints(), (DLSelectedPathPointSet{{0, 0, DLControlPointTypeCentral}}));
}

TEST(PathModelTest, BoundsCoverTheDrawnCurves)
{
    // A horizontal line still has a height.
    auto line = DLPath::pathFromBezierPath(polyline({{0, 5}, {10, 5}}, false));
    const platform::Rect r = line->bounds();
    // The points give a height of 0, which is raised to 0.001. A path without points, below, gets
    // the zero rect instead.
    EXPECT_DOUBLE_EQ(r.size.height, 0.001);
    EXPECT_DOUBLE_EQ(r.size.width, 10);
    EXPECT_EQ(DLPath::path()->bounds(), platform::Rect());

    // Random curves: the bounds are those of the drawn curve, as Qt computes them.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    for (int round = 0; round < 50; ++round) {
        BezierPath bezier;
        QPainterPath painter;
        const Point start{coordinate(random), coordinate(random)};
        bezier.moveToPoint(start);
        painter.moveTo(start.x, start.y);
        for (int i = 0; i < 1 + round % 4; ++i) {
            // The control points often lie outside the drawn curve, so bounds taken from them
            // would be too large and fail the comparison.
            const Point c1{coordinate(random), coordinate(random)}, c2{coordinate(random), coordinate(random)},
                end{coordinate(random), coordinate(random)};
            // Mind the argument order: the end point comes first here, but last in Qt's cubicTo.
            bezier.curveToPoint(end, c1, c2);
            painter.cubicTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
        }
        const platform::Rect mine = DLPath::pathFromBezierPath(bezier)->bounds();
        // boundingRect follows the curve itself, unlike controlPointRect, which also covers the
        // control points.
        const QRectF theirs = painter.boundingRect();
        SCOPED_TRACE(round);
        EXPECT_NEAR(mine.origin.x, theirs.x(), 1e-6);
        EXPECT_NEAR(mine.origin.y, theirs.y(), 1e-6);
        EXPECT_NEAR(mine.size.width, theirs.width(), 1e-6);
        EXPECT_NEAR(mine.size.height, theirs.height(), 1e-6);
    }
}

TEST(PathModelTest, WholePathGeometry)
{
    // The operations below change the path in place, so each starts from a new one.
    auto make = [] {
        auto path = DLPath::path();
        path->addNewContour();
        path->addPathPoint(DLPathPoint(0, {1, 0}, {0, 1}, {1, 0}), 0);
        path->addPathPoint(DLPathPoint(1, {3, 4}, {}, {}), 0);
        return path;
    };
    auto rotated = make();
    // A positive angle turns x towards y: (1, 0) goes to (0, 1). The offsets turn by the same
    // angle, (0, 1) to (-1, 0).
    rotated->rotateAroundPoint({0, 0}, 90);
    expectPoint(rotated->pathPointAtIndex(0, 0).position(), {0, 1});
    expectPoint(rotated->pathPointAtIndex(0, 0).enteringControlPoint(), {-1, 0});
    expectPoint(rotated->pathPointAtIndex(0, 0).exitingControlPoint(), {0, 1});
    auto aboutCentre = make();
    // Half a turn about (3, 4) takes (1, 0) to (6 - 1, 8 - 0) = (5, 8) and leaves the centre
    // itself where it is.
    aboutCentre->rotateAroundPoint({3, 4}, 180);
    expectPoint(aboutCentre->pathPointAtIndex(0, 0).position(), {5, 8});
    expectPoint(aboutCentre->pathPointAtIndex(1, 0).position(), {3, 4});

    auto scaled = make();
    // Offsets are scaled like positions, sign included: (3, 4) becomes (-6, 12) and the handle (1,
    // 0) becomes (-2, 0).
    scaled->scaleX(-2, 3);
    expectPoint(scaled->pathPointAtIndex(1, 0).position(), {-6, 12});
    expectPoint(scaled->pathPointAtIndex(0, 0).exitingControlPoint(), {-2, 0});

    auto moved = make();
    // Moving touches the positions alone. The handles are relative, so adding the offset to them
    // too would bend the curve.
    moved->moveByOffset({10, -1});
    expectPoint(moved->pathPointAtIndex(0, 0).position(), {11, -1});
    expectPoint(moved->pathPointAtIndex(0, 0).enteringControlPoint(), {0, 1});

    auto sharp = DLPath::path();
    sharp->addNewContour();
    sharp->addPathPoint(DLPathPoint(0, {1.2, 2.7}, {0, 1}, {}), 0);
    // For a line width of 1 the positions go to half coordinates, 1.2 to 1.5 and 2.7 to 2.5, where
    // a line one unit wide has its edges on whole numbers. The handles stay as they are.
    sharp->sharpenWithLineWidth(1);
    expectPoint(sharp->pathPointAtIndex(0, 0).position(), {1.5, 2.5});
    expectPoint(sharp->pathPointAtIndex(0, 0).enteringControlPoint(), {0, 1});

    // The first of equally near points wins.
    auto near = pathOfContour(3, false);
    near->addNewContour();
    // Lies exactly on the second point of contour 0, so both are 0.1 away from the place asked for
    // below.
    near->addPathPoint(DLPathPoint(9, {2, 0}, {}, {}), 1);
    // Starts outside the valid range, so a call that wrote no result would be noticed.
    qint64 index = -1, contour = -1;
    near->getIndex(&index, &contour, {2.1, 0});
    EXPECT_EQ(index, 1);
    EXPECT_EQ(contour, 0);
    DLPath::path()->getIndex(&index, &contour, {2, 2});
    // An empty path gives 0 and 0, the same as a real first point, so a caller has to check for
    // emptiness itself.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(contour, 0);
}

TEST(PathModelTest, CopyAndStartingPath)
{
    auto start = DLPath::pathStartingInPoint({5, 5}, {2, 0});
    ASSERT_EQ(start->numberOfPointsInContour(0), 1);
    expectPoint(start->pathPointAtIndex(0, 0).enteringControlPoint(), {2, 0});
    // The exiting handle mirrors the given one, (2, 0) to (-2, 0), so the curve runs smoothly
    // through the first point.
    expectPoint(start->pathPointAtIndex(0, 0).exitingControlPoint(), {-2, 0});
    EXPECT_EQ(start->selectedPathPoint(), (DLSelectedPathPoint{0, 0, DLControlPointTypeCentral}));
    EXPECT_EQ(start->availablePathPointIdentifier(), 1);

    auto original = pathOfContour(3, true);
    original->setContoursAlignment(ValueArray{Value(ValueArray{})});
    original->selectPathPointAtIndex(1, 0, DLControlPointTypeExiting);
    auto copy = original->copy();
    // Replaces the position and both handles but keeps the identifier, as checked below.
    copy->setPathPointAtIndex(0, 0, {100, 100}, {}, {});
    copy->addNewContour();
    // The copy has its own contours and points, so neither the moved point nor the added contour
    // shows in the original.
    EXPECT_EQ(original->numberOfContours(), 1);
    expectPoint(original->pathPointAtIndex(0, 0).position(), {1, 0});
    EXPECT_EQ(copy->pathPointAtIndex(0, 0).identifier(), 0);
    EXPECT_EQ(copy->selectedPathPoint(), original->selectedPathPoint());
    // The counter is copied too. If it started again at 0, new points in the copy would repeat
    // identifiers that are in use.
    EXPECT_EQ(copy->availablePathPointIdentifier(), 3);
    // The alignment table set above is not carried over to the copy.
    EXPECT_FALSE(copy->contoursAlignment().has_value());
}

TEST(PathModelTest, DescriptionIsLocaleFree)
{
    auto path = DLPath::path();
    path->addNewContour();
    path->addPathPoint(DLPathPoint(0, {1.5, -2}, {0.25, 0}, {}), 0);
    path->setContourIsClosed(0, true);
    path->addNewContour();
    // Handles are printed as offsets: (0.25, 0) and not the absolute (1.75, -2). A contour without
    // points leaves an empty line.
    EXPECT_EQ(path->description(), QStringLiteral("Contour #0 (CLOSED)\n"
                                                  "    #0 (1.5, -2)   entering: (0.25, 0)   exiting: (0, 0)\n"
                                                  "Contour #1 (OPEN)\n"
                                                  "\n"));
}

TEST(PathModelTest, ArchiveRoundTrip)
{
    auto path = DLPath::pathFromBezierPath(polyline({{0, 0}, {10, 0}, {10, 10}}, true));
    path->addNewContour();
    // Taking the identifiers from the path advances its counter, so the two new points cannot
    // repeat those of the first contour.
    path->addPathPoint(DLPathPoint(path->nextAvailablePathPointIdentifier(), {1, 2}, {3, 4}, {5, 6}), 1);
    path->addPathPoint(DLPathPoint(path->nextAvailablePathPointIdentifier(), {7, 8}, {}, {}), 1);
    path->selectPathPointAtIndex(0, 1, DLControlPointTypeCentral);
    auto decoded = pathRoundTrip(path);
    ASSERT_TRUE(decoded);
    expectSamePathPoints(*path, *decoded, true);
    // The counter has to survive the archive so that points added later get identifiers not used
    // before.
    EXPECT_EQ(decoded->availablePathPointIdentifier(), path->availablePathPointIdentifier());
    EXPECT_TRUE(decoded->selectedPathPoints().empty()); // the selection is not archived
}

TEST(PathModelTest, OlderArchiveWithPlatformPathAndAlignments)
{
    // One contour with three pairs of numbers, to be handed back exactly as stored.
    const ValueArray table{Value(ValueArray{Value(Point{1, 0}), Value(Point{2, 1}), Value(Point{0.9, 0})})};
    auto path = decodePath([&](platform::KeyedArchiver& coder) {
        // This form holds a platform path in place of contours and flags. Decoding converts it as
        // in the conversion test: the return point goes, the contour is closed and the counter
        // ends at 4.
        coder.encodeObject(std::make_shared<platform::BezierPathObject>(
                               polyline({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, false)),
                           QStringLiteral("bezierPath"));
        coder.encodeArray(table, QStringLiteral("contoursAlignment"));
    });
    ASSERT_TRUE(path);
    ASSERT_EQ(path->numberOfContours(), 1);
    EXPECT_TRUE(path->isContourClosed(0));
    EXPECT_EQ(identifiers(*path, 0), (std::vector<qint64>{0, 1, 2}));
    EXPECT_EQ(path->availablePathPointIdentifier(), 4);
    ASSERT_TRUE(path->contoursAlignment().has_value());
    // Both sides are wrapped as values, so the nested arrays are compared as a whole.
    EXPECT_EQ(Value(*path->contoursAlignment()), Value(table));
}

TEST(PathModelTest, DamagedArchivesAreMended)
{
    auto point = [](qint64 id, double x) {
        return Value(std::make_shared<DLPathPointObject>(DLPathPoint(id, {x, 0}, {}, {})));
    };
    struct Case {
        const char* name;
        ValueArray contours;
        ValueArray flags;
        // Without a value the key is not written at all, which differs from a stored 0.
        std::optional<qint64> counter;
        std::vector<qint64> pointsPerContour;
        std::vector<bool> closed;
        qint64 expectedCounter;
    };
    // What the decoder mends: a missing flag means open, surplus flags are ignored, and members
    // that are no points or contours are dropped. A counter that is missing or too low is set to
    // the highest identifier plus one: 8 and 3 give 9, 5 and 6 give 7. A counter that is high
    // enough is kept.
    const Case cases[] = {
        {"fewer flags than contours",
         {Value(ValueArray{point(0, 0), point(1, 1)}), Value(ValueArray{point(2, 0), point(3, 5)})},
         {Value(true)},
         4,
         {2, 2},
         {true, false},
         4},
        {"more flags than contours", {Value(ValueArray{point(0, 0), point(1, 1)})}, {Value(false), Value(true)}, 2,
         {2}, {false}, 2},
        {"strays among points and contours",
         {Value(ValueArray{point(0, 0), Value(QStringLiteral("stray")), point(1, 1)}), Value(12)},
         {Value(true), Value(true)},
         2,
         {2},
         {true},
         2},
        {"counter not above the identifiers", {Value(ValueArray{point(8, 0), point(3, 1)})}, {Value(false)}, 2, {2},
         {false}, 9},
        {"no counter at all", {Value(ValueArray{point(5, 0), point(6, 1)})}, {}, std::nullopt, {2}, {false}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        auto path = decodePath(
            [&](platform::KeyedArchiver& coder) {
                if (c.counter)
                    coder.encodeInteger(*c.counter, QStringLiteral("availablePathPointIdentifier"));
                coder.encodeArray(c.contours, QStringLiteral("contours"));
                // An empty list leaves the key out, so that case also covers an archive without
                // flags.
                if (!c.flags.empty())
                    coder.encodeArray(c.flags, QStringLiteral("contoursClosedStatus"));
            },
            &error);
        ASSERT_TRUE(path) << error.toStdString();
        ASSERT_EQ(path->numberOfContours(), qint64(c.pointsPerContour.size()));
        for (qint64 k = 0; k < path->numberOfContours(); ++k) {
            EXPECT_EQ(path->numberOfPointsInContour(k), c.pointsPerContour[size_t(k)]);
            EXPECT_EQ(path->isContourClosed(k), c.closed[size_t(k)]);
        }
        EXPECT_EQ(path->availablePathPointIdentifier(), c.expectedCounter);
        // The flags always match the contours, so every walk stays in range.
        path->bezierPath();
        // No result is compared here; an index out of range in either walk would throw and fail
        // the test.
        path->revalidateSelection();
    }
}

TEST(PathModelTest, SharedPointsAndStrayCollectionsKeepThePointsInOrder)
{
    // Points are read as records in the order they appear; a point object
    // archived once and used twice, points inside a stray dictionary and
    // points nested one level too deep must not shift the others.
    auto point = [](qint64 id, double x) {
        // The entering offset repeats the point's x, so a point put together from the records of
        // two others would show.
        return Value(std::make_shared<DLPathPointObject>(DLPathPoint(id, {x, 0}, {0.5, x}, {})));
    };
    const Value shared = point(7, 70);
    platform::ValueDictionary stray;
    stray.insert(Value(QStringLiteral("points")), Value(ValueArray{point(90, 900)}));
    const ValueArray contours{
        Value(stray),
        Value(ValueArray{point(1, 10), shared, Value(ValueArray{point(91, 910)}), point(2, 20)}),
        Value(ValueArray{shared, point(3, 30)}),
    };
    auto path = decodePath([&](platform::KeyedArchiver& coder) {
        coder.encodeArray(contours, QStringLiteral("contours"));
        // One flag for each of the three members, the stray one included. The kept contours must
        // take the second and third flags; dropping the stray without its flag would make contour
        // 0 open.
        coder.encodeArray({Value(false), Value(true), Value(false)}, QStringLiteral("contoursClosedStatus"));
    });
    ASSERT_TRUE(path);
    ASSERT_EQ(path->numberOfContours(), 2);
    // Point 91 sits in an array inside the contour and is left out, while 2 behind it keeps its
    // place.
    EXPECT_EQ(identifiers(*path, 0), (std::vector<qint64>{1, 7, 2}));
    EXPECT_EQ(identifiers(*path, 1), (std::vector<qint64>{7, 3}));
    EXPECT_TRUE(path->isContourClosed(0));
    EXPECT_FALSE(path->isContourClosed(1));
    const DLPathPoint sharedPoint = path->pathPointAtIndex(1, 0);
    EXPECT_EQ(sharedPoint.position(), (Point{70, 0}));
    EXPECT_EQ(sharedPoint.enteringControlPoint(), (Point{0.5, 70}));
    // Both uses decode to equal points, identifier included, so 7 occurs in two contours of this
    // path.
    EXPECT_EQ(path->pathPointAtIndex(0, 1), sharedPoint);
    // No counter was stored, so it is derived from the points that were kept: 7 + 1. The dropped
    // points 90 and 91 do not raise it.
    EXPECT_EQ(path->availablePathPointIdentifier(), 8);
}

TEST(PathModelTest, ContoursOfPointsOnlyKeepTheirOwnPoints)
{
    // A contour whose members are all points is read in one piece; its
    // neighbours (empty, mixed with strays, not a contour at all) must
    // neither take its points nor give it theirs.
    auto point = [](qint64 id) { return Value(std::make_shared<DLPathPointObject>(DLPathPoint(id, {double(id), 1}, {}, {}))); };
    auto contour = [&](std::initializer_list<qint64> ids) {
        ValueArray points;
        for (qint64 id : ids)
            points.push_back(point(id));
        return points;
    };
    const Value stray(QStringLiteral("stray"));
    struct Case {
        const char* name;
        ValueArray contours;
        std::vector<std::vector<qint64>> expected;
    };
    ValueArray mixedEnd = contour({4});
    // A stray in front and, below, one in the middle: either way the contour can no longer be
    // taken over in one piece.
    mixedEnd.insert(mixedEnd.begin(), stray);
    ValueArray mixedMiddle = contour({5, 6});
    mixedMiddle.insert(mixedMiddle.begin() + 1, stray);
    // A member that is no contour disappears, so five members give four contours in the strays
    // case. An empty contour is kept and holds its index.
    const Case cases[] = {
        {"one contour", {Value(contour({1, 2, 3}))}, {{1, 2, 3}}},
        {"several, with an empty one", {Value(contour({1, 2})), Value(ValueArray{}), Value(contour({3}))}, {{1, 2}, {}, {3}}},
        {"strays between", {Value(contour({1})), Value(12), Value(mixedEnd), Value(contour({2, 3})), Value(mixedMiddle)},
         {{1}, {4}, {2, 3}, {5, 6}}},
        {"mixed first", {Value(mixedMiddle), Value(contour({7, 8, 9})), Value(contour({10}))}, {{5, 6}, {7, 8, 9}, {10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // Neither flags nor a counter are written, so the contours alone decide the result.
        auto path = decodePath([&](platform::KeyedArchiver& coder) { coder.encodeArray(c.contours, QStringLiteral("contours")); },
                               &error);
        ASSERT_TRUE(path) << error.toStdString();
        ASSERT_EQ(path->numberOfContours(), qint64(c.expected.size()));
        for (qint64 k = 0; k < path->numberOfContours(); ++k) {
            EXPECT_EQ(identifiers(*path, k), c.expected[size_t(k)]) << "contour " << k;
            // Each point was built with x equal to its identifier, so this shows that an
            // identifier did not end up with another point's coordinates.
            for (qint64 i = 0; i < path->numberOfPointsInContour(k); ++i)
                EXPECT_EQ(path->pathPointAtIndex(i, k).position().x, double(c.expected[size_t(k)][size_t(i)]));
        }
    }
}

TEST(PathModelTest, DamagedPlatformPathIsAnError)
{
    auto bytes = [](std::initializer_list<int> raw) {
        QByteArray data;
        for (int b : raw)
            data.append(char(b));
        return data;
    };
    struct Case {
        const char* name;
        QByteArray elements;
    };
    const Case cases[] = {
        {"unknown element type", bytes({9})},
        {"truncated point", bytes({0, 1, 2, 3})},
        {"line before any move", bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    // Damaged element data stops the decoder with an error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto writer = std::make_shared<PathArchiveWriter>();
        const QByteArray elements = c.elements;
        // Captures its own copy of the bytes, so the callback does not depend on the loop's
        // variables.
        writer->write = [elements](platform::KeyedArchiver& coder) {
            coder.encodeData(elements, QStringLiteral("elements"));
        };
        const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(writer);
        platform::KeyedUnarchiver coder(data);
        // The same renaming as in decodePath, but aimed at the platform path class, so its decoder
        // is tested directly and not by way of DLPath.
        coder.setClass(QStringLiteral("NSBezierPath"), QStringLiteral("PathArchiveWriter"));
        coder.decodeObjectOfClass<platform::BezierPathObject>(QStringLiteral("root"));
        // The decoded object is ignored: the failure is reported through the coder's error state,
        // so a caller has to ask for it.
        EXPECT_TRUE(coder.hasError());
    }
}
