// Segments of a path under a location: the search the editor runs on every
// hover, inserting a point without changing the outline, the hit segment as
// a highlight, and the area test that sorts contours for boolean operations.

#include "model/paths/DLPath.h"

#include "foundation/DLGeometry.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

using platform::BezierPath;
using platform::Point;

namespace {

// A lower bound of the distance from p to the curve: the curve lies in the
// box of its four control points.
double distanceToControlBox(const Point curve[4], Point p)
{
    // Start from the first control point and grow the box over the other three.
    double x0 = curve[0].x, x1 = curve[0].x, y0 = curve[0].y, y1 = curve[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, curve[i].x), x1 = std::max(x1, curve[i].x);
        y0 = std::min(y0, curve[i].y), y1 = std::max(y1, curve[i].y);
    }
    // Inside the box's x range both differences are at most 0, so dx is 0. For a range of 0 to 10
    // and p.x = 13 the terms are -13, 0 and 3, giving dx = 3.
    const double dx = std::max({x0 - p.x, 0.0, p.x - x1});
    const double dy = std::max({y0 - p.y, 0.0, p.y - y1});
    return std::hypot(dx, dy);
}

DLCurveSegment curveSegment(const Point curve[4])
{
    return DLCurveSegmentMake(curve[0], curve[1], curve[2], curve[3]);
}

} // namespace

// Fills curve with the cubic from one point to the next, in absolute coordinates. A zero handle
// offset puts the control point on its end point, so a segment between two sharp sides is a
// straight line in cubic form.
void DLPath::segmentCurve(Point curve[4], qint64 from, qint64 to, qint64 contour) const
{
    const DLPathPoint& a = rawPoint(from, contour);
    const DLPathPoint& b = rawPoint(to, contour);
    curve[0] = a.position();
    curve[1] = a.absoluteExitingControlPoint();
    curve[2] = b.absoluteEnteringControlPoint();
    curve[3] = b.position();
}

// Returns the index of the point that ends the hit segment, which is also where a new point
// belongs, or -1. The first segment hit in contour order wins, not the nearest one. On a miss
// *contourIndex is -1 but *parameter is left untouched, so callers must test the result before
// using it.
qint64 DLPath::insertionIndexForNewPathPointAtPoint(Point point, double tolerance, double margin, double* parameter,
                                                    qint64* contourIndex) const
{
    if (contourIndex)
        *contourIndex = -1;
    // Too near a point: the point's own handle is what the pointer is over.
    for (const DLPathContour& points : m_contours)
        for (const DLPathPoint& p : points)
            if (std::hypot(p.position().x - point.x, p.position().y - point.y) < margin)
                return -1;

    for (qint64 c = 0; c < numberOfContours(); ++c) {
        const qint64 n = numberOfPointsInContour(c);
        // Segment k ends at point k; a closed contour's last one at point 0 again.
        const qint64 segments = isContourClosed(c) ? n : n - 1;
        for (qint64 k = 1; k <= segments; ++k) {
            Point curve[4];
            // For k == n, the closing segment, the curve runs from the last point back to point 0.
            segmentCurve(curve, k - 1, k == n ? 0 : k, c);
            // The box test only skips segments that cannot be hit.
            if (!(distanceToControlBox(curve, point) < tolerance))
                continue;
            const auto hit = platform::hitTestCubic(curve, point, tolerance, false);
            if (!hit)
                continue;
            if (parameter)
                *parameter = hit->t;
            if (contourIndex)
                *contourIndex = c;
            // The loop counts up to n, which is no valid point index, so the closing segment's end
            // is wrapped before it is returned.
            return cyclicPathPointIndex(k, c);
        }
    }
    return -1;
}

bool DLPath::canInsertNewPathPointAtPoint(Point point, double tolerance, double margin) const
{
    return insertionIndexForNewPathPointAtPoint(point, tolerance, margin, nullptr, nullptr) != -1;
}

void DLPath::insertNewPathPointAtPoint(Point point, double tolerance, double margin)
{
    double t = 0;
    qint64 c = -1;
    const qint64 k = insertionIndexForNewPathPointAtPoint(point, tolerance, margin, &t, &c);
    if (k == -1 || c == -1)
        return;
    // The new point takes index k and pushes the old segment end up by one, so selecting k
    // afterwards picks the inserted point.
    insertNewPathPointAtIndex(k, c, t);
    selectPathPointAtIndex(k, c, DLControlPointTypeCentral);
}

bool DLPath::getPotentialInsertionPoint(Point* position, Point point, double tolerance, double margin) const
{
    double t = 0;
    qint64 c = -1;
    // The same search as insertNewPathPointAtPoint, so a position is offered just where an
    // insertion would go ahead. On false, *position is not written.
    const qint64 k = insertionIndexForNewPathPointAtPoint(point, tolerance, margin, &t, &c);
    if (k == -1 || c == -1)
        return false;
    if (position)
        *position = potentialPositionOfPointInsertedAtIndex(k, c, t);
    return true;
}

// Splits the segment that ends at index and spreads the two halves over three points: the previous
// point gets a new exiting handle, the end point a new entering handle, and the inserted point
// both of its own. The outline stays the same because the halves together trace the old curve.
void DLPath::insertNewPathPointAtIndex(qint64 index, qint64 contour, double parameter)
{
    const qint64 k = cyclicPathPointIndex(index, contour);
    const qint64 previous = previousPathPointIndex(k, contour);
    Point curve[4];
    segmentCurve(curve, previous, k, contour);
    DLCurveSegment first, second;
    DLCurveSegmentSplit(curveSegment(curve), parameter, &first, &second);
    const Point v = first.end;
    const DLPathPoint a = rawPoint(previous, contour);
    // With no handle on either side the segment is straight, so a sharp point on it is enough and
    // the neighbours keep their values.
    if (!a.hasExitingControlPoint() && !rawPoint(k, contour).hasEnteringControlPoint()) {
        insertPathPoint(DLPathPoint(nextAvailablePathPointIdentifier(), v, {}, {}), k, contour);
        return;
    }
    // The split gives absolute control points while a path point stores offsets, hence the
    // subtraction of v. With v = (5, 3) and a control point at (3, 3) the entering offset is (-2,
    // 0).
    const DLPathPoint inserted(nextAvailablePathPointIdentifier(), v, DLPointAdd(first.control2, DLPointNegate(v)),
                               DLPointAdd(second.control1, DLPointNegate(v)));
    setPathPoint(a.pathPointByChangingExitingControlPoint(DLPointAdd(first.control1, DLPointNegate(a.position()))),
                 previous, contour);
    // Read after storing A: in a one-point contour A and B are the same point.
    const DLPathPoint b = rawPoint(k, contour);
    setPathPoint(b.pathPointByChangingEnteringControlPoint(DLPointAdd(second.control2, DLPointNegate(b.position()))),
                 k, contour);
    // Insertion comes last because it shifts the points from k onwards; done earlier, k would name
    // the new point and the entering handle would be written to the wrong one.
    insertPathPoint(inserted, k, contour);
}

Point DLPath::potentialPositionOfPointInsertedAtIndex(qint64 index, qint64 contour, double parameter) const
{
    // Finds the segment as insertNewPathPointAtIndex does, but only evaluates the curve, so the
    // path is not changed.
    const qint64 k = cyclicPathPointIndex(index, contour);
    Point curve[4];
    segmentCurve(curve, previousPathPointIndex(k, contour), k, contour);
    return DLCurveSegmentPointAt(curveSegment(curve), parameter);
}

std::optional<BezierPath> DLPath::bezierPathFromSegmentAtPoint(Point point, double tolerance, double margin) const
{
    qint64 c = -1;
    const qint64 k = insertionIndexForNewPathPointAtPoint(point, tolerance, margin, nullptr, &c);
    if (k == -1 || c == -1)
        return std::nullopt;
    const qint64 n = numberOfPointsInContour(c);
    Point curve[4];
    // Adding n before the remainder keeps the previous index from going negative: for k = 0 and n
    // = 4 it gives 3. A hit means the contour has points, so n is not 0.
    segmentCurve(curve, (k + n - 1) % n, k, c);
    BezierPath segment;
    segment.moveToPoint(curve[0]);
    // The end point is passed first, followed by the two control points.
    segment.curveToPoint(curve[3], curve[1], curve[2]);
    return segment;
}

qint64 DLPath::contourIndexOfSegmentAtPoint(Point point, double tolerance, double margin) const
{
    qint64 c = -1;
    // Only the contour output matters here. It is also -1 when the location is within margin of a
    // point, even if a segment runs there, and canReverseContourAtPoint is then false as well.
    insertionIndexForNewPathPointAtPoint(point, tolerance, margin, nullptr, &c);
    return c;
}

bool DLPath::canReverseContourAtPoint(Point point, double tolerance, double margin) const
{
    return contourIndexOfSegmentAtPoint(point, tolerance, margin) != -1;
}

bool DLPath::hasContourArea(qint64 contour) const
{
    if (isContourClosed(contour))
        return true;
    // Distinct locations of positions and handles, in the order met (an
    // absent handle is its point's position again and adds nothing).
    struct Hash {
        size_t operator()(const Point& p) const
        {
            // Weighting x by 31 lets (1, 2) and (2, 1) hash differently.
            return std::hash<double>()(p.x) * 31 + std::hash<double>()(p.y);
        }
    };
    // The set filters duplicates and the vector keeps the order, which the set would lose; the
    // first two entries later define the reference line.
    std::unordered_set<Point, Hash> seen;
    std::vector<Point> locations;
    const auto add = [&](Point p) {
        if (seen.insert(p).second)
            locations.push_back(p);
    };
    for (const DLPathPoint& p : contourAtIndex(contour)) {
        add(p.position());
        add(p.absoluteEnteringControlPoint());
        add(p.absoluteExitingControlPoint());
    }
    if (locations.size() <= 2)
        return false;
    // The first two locations differ, so they give the line a direction. After (0, 0) and (10, 0),
    // a third at (5, 0) adds no area, while one at (5, 3) lies 3 away and does. Handles count too,
    // so an open curve between two points can have area.
    const DLLine line = DLLineMake(locations[0], locations[1]);
    return std::any_of(locations.begin() + 2, locations.end(),
                       [&](Point p) { return !DLNearlyEqual(DLLineDistanceToPoint(p, line), 0); });
}

void DLPath::closedContoursForBoolean(BezierPath* closedContours, BezierPath* openContours, bool hasFill) const
{
    // Work on a copy, because closing contours below would otherwise alter this path.
    auto r = copy();
    platform::IndexSet closed, open;
    for (qint64 c = 0; c < r->numberOfContours(); ++c) {
        // A filled open contour with area is treated as closed, while a straight line stays open.
        // This must come before the test below, which sorts by the updated state.
        if (hasFill && r->hasContourArea(c))
            r->setContourIsClosed(c, true);
        if (r->isContourClosed(c))
            closed.add(qsizetype(c));
        else
            open.add(qsizetype(c));
    }
    if (closedContours)
        *closedContours = r->bezierPathOfContours(closed);
    if (openContours)
        *openContours = r->bezierPathOfContours(open);
}
