// Editing points and handles: dragging a point or a handle, nudging the
// selection, deleting points, handles and the selection, extending an open
// contour from one of its ends, making a point sharp or round.
//
// Operations taking an index read the point cyclically and write it back at
// the raw index. Operations taking a handle do nothing for a handle that no
// longer names a point at its index (one kept across an edit).

#include "model/paths/DLPath.h"

#include "foundation/DLGeometry.h"
#include "platform/Assert.h"
#include "model/editing/DLGizmo.h"

#include <algorithm>

using platform::Point;

namespace {

// Length ratio of the linked handle to the dragged one, before the drag.
double linkedRatio(Point linked, Point dragged)
{
    return std::clamp(DLVectorLength(linked) / DLVectorLength(dragged), 0.25, 4.0);
}

} // namespace

void DLPath::movePathPointAtIndex(qint64 index, qint64 type, qint64 contour, Point point, bool alternative)
{
    const DLPathPoint& old = pathPointAtIndex(index, contour);
    const Point p = old.position();
    const Point entering = old.enteringControlPoint();
    const Point exiting = old.exitingControlPoint();
    // Parallel handles (including ones pointing the same way) make a smooth
    // point; the alternative flag swaps which kind of point links its handles.
    const bool linked = DLVectorsParallel(entering, exiting) != alternative;
    const bool bothPresent = old.hasEnteringControlPoint() && old.hasExitingControlPoint();

    DLPathPoint moved = old;
    switch (type) {
    case DLControlPointTypeCentral:
        moved = old.pathPointByChangingPosition(point);
        break;
    case DLControlPointTypeExiting:
    case DLControlPointTypeEntering: {
        const bool exitingDragged = type == DLControlPointTypeExiting;
        const Point dragged = DLPointAdd(point, DLPointNegate(p));
        const Point draggedBefore = exitingDragged ? exiting : entering;
        const Point other = exitingDragged ? entering : exiting;
        const Point newOther = linked && bothPresent
                                   ? DLPointScale(DLPointNegate(dragged), linkedRatio(other, draggedBefore))
                                   : other;
        moved = exitingDragged ? old.pathPointByChangingPosition(p, newOther, dragged)
                               : old.pathPointByChangingPosition(p, dragged, newOther);
        break;
    }
    default:
        break;
    }
    setPathPoint(moved, index, contour);
}

void DLPath::moveControlPoint(const DLBezierControlPointGizmo& handle, Point point, bool alternative)
{
    if (namesRawPoint(handle))
        movePathPointAtIndex(handle.index(), handle.type(), handle.contourIndex(), point, alternative);
}

void DLPath::moveSelectionByOffset(Point offset, bool alternative)
{
    if (m_selectedPathPoints.size() == 1) {
        const DLSelectedPathPoint r = *m_selectedPathPoints.begin();
        const DLPathPoint& point = pathPointAtIndex(r.index, r.contourIndex);
        Point target = DLPointAdd(point.position(), offset);
        if (r.type == DLControlPointTypeExiting)
            target = DLPointAdd(target, point.exitingControlPoint());
        else if (r.type == DLControlPointTypeEntering)
            target = DLPointAdd(target, point.enteringControlPoint());
        movePathPointAtIndex(r.index, r.type, r.contourIndex, target, alternative);
        return;
    }
    for (const DLSelectedPathPoint& r : m_selectedPathPoints)
        movePathPointAtIndex(r.index, r.type, r.contourIndex,
                             DLPointAdd(positionOfPathPointAtIndex(r.index, r.contourIndex), offset), alternative);
}

void DLPath::setControlPoint(const DLBezierControlPointGizmo& handle, Point position, Point enteringControlPoint,
                             Point exitingControlPoint)
{
    if (namesRawPoint(handle))
        setPathPointAtIndex(handle.index(), handle.contourIndex(), position, enteringControlPoint,
                            exitingControlPoint);
}

void DLPath::deletePathPointAtIndex(qint64 index, qint64 type, qint64 contour)
{
    if (index == -1)
        return;
    const DLPathPoint& point = pathPointAtIndex(index, contour);
    switch (type) {
    case DLControlPointTypeCentral: {
        DLPathContour& points = contourAtIndex(contour);
        // A contour never loses its second-last point this way.
        if (points.size() >= 3) {
            DL_PRECONDITION(index >= 0 && index < qint64(points.size()));
            points.erase(points.begin() + index);
        }
        break;
    }
    case DLControlPointTypeEntering:
        setPathPoint(point.pathPointByChangingEnteringControlPoint({}), index, contour);
        break;
    case DLControlPointTypeExiting:
        setPathPoint(point.pathPointByChangingExitingControlPoint({}), index, contour);
        break;
    default:
        setPathPoint(DLPathPoint(point), index, contour);
        break;
    }
    selectPathPointAtIndex(index, contour, type);
}

void DLPath::deleteControlPoint(const DLBezierControlPointGizmo& handle)
{
    if (namesRawPoint(handle))
        deletePathPointAtIndex(handle.index(), handle.type(), handle.contourIndex());
}

void DLPath::deleteSelection()
{
    if (m_selectedPathPoints.size() == 1) {
        const DLSelectedPathPoint r = *m_selectedPathPoints.begin();
        deletePathPointAtIndex(r.index, r.type, r.contourIndex);
        return;
    }
    bool changed = false;
    platform::IndexSet emptied;
    for (qint64 k = 0; k < numberOfContours(); ++k) {
        std::set<qint64> selected;
        for (const DLSelectedPathPoint& r : m_selectedPathPoints)
            if (r.contourIndex == k)
                selected.insert(r.index);
        DLPathContour& points = m_contours[size_t(k)];
        // Leaving a single point would make a contour that draws nothing
        // while still holding a point; such a deletion is refused.
        if (qint64(points.size()) - qint64(selected.size()) != 1) {
            for (auto it = selected.rbegin(); it != selected.rend(); ++it)
                if (*it >= 0 && *it < qint64(points.size()))
                    points.erase(points.begin() + *it);
            changed = true;
        }
        if (points.size() < 2)
            emptied.add(qsizetype(k));
    }
    if (!changed)
        return;
    m_selectedPathPoints.clear();
    deleteContoursAtIndexes(emptied);
}

bool DLPath::canBeExtended() const
{
    const DLSelectedPathPoint s = selectedPathPoint();
    if (s.index == -1 || m_contours.empty() || s.contourIndex < 0 || s.contourIndex >= numberOfContours())
        return false;
    return !isContourClosed(s.contourIndex) &&
           (isFirstPathPointSelectedInContour(s.contourIndex) || isLastPathPointSelectedInContour(s.contourIndex));
}

void DLPath::extendFromPoint(Point s, Point q)
{
    if (!canBeExtended())
        return;
    const Point h = DLPointAdd(q, DLPointNegate(s));
    const qint64 c = selectedContour();
    // The last point is tested first, so a one-point contour grows at its end.
    if (isLastPathPointSelectedInContour(c)) {
        addPathPoint(DLPathPoint(nextAvailablePathPointIdentifier(), s, DLPointNegate(h), h), c);
        selectPathPointAtIndex(numberOfPointsInContour(c) - 1, c, DLControlPointTypeCentral);
    } else {
        insertPathPoint(DLPathPoint(nextAvailablePathPointIdentifier(), s, h, DLPointNegate(h)), 0, c);
        selectPathPointAtIndex(0, c, DLControlPointTypeCentral);
    }
}

bool DLPath::canBeMadeSharp(const DLBezierControlPointGizmo& handle) const
{
    const DLPathPoint* point = pathPointOfHandle(handle);
    return point && (point->hasEnteringControlPoint() || point->hasExitingControlPoint());
}

bool DLPath::canBeMadeRound(const DLBezierControlPointGizmo& handle) const
{
    const DLPathPoint* point = pathPointOfHandle(handle);
    return point && (!point->hasEnteringControlPoint() || !point->hasExitingControlPoint());
}

void DLPath::makeSharpControlPoint(const DLBezierControlPointGizmo& handle)
{
    if (!namesRawPoint(handle))
        return;
    deletePathPointAtIndex(handle.index(), DLControlPointTypeEntering, handle.contourIndex());
    deletePathPointAtIndex(handle.index(), DLControlPointTypeExiting, handle.contourIndex());
}

void DLPath::makeRoundControlPoint(const DLBezierControlPointGizmo& handle)
{
    if (!namesRawPoint(handle))
        return;
    const qint64 i = handle.index();
    const qint64 c = handle.contourIndex();
    const DLPathPoint& point = pathPointAtIndex(i, c);
    Point entering = point.enteringControlPoint();
    Point exiting = point.exitingControlPoint();
    if (point.hasEnteringControlPoint()) {
        exiting = DLPointNegate(entering);
    } else if (point.hasExitingControlPoint()) {
        entering = DLPointNegate(exiting);
    } else {
        const Point p = point.position();
        Point a = positionOfPathPointAtIndex(previousPathPointIndex(i, c), c);
        Point b = positionOfPathPointAtIndex(nextPathPointIndex(i, c), c);
        // An end of an open contour has one neighbour; the other is that
        // neighbour's midpoint with p, mirrored through p.
        const auto mirrored = [&](Point q) { return DLPointAdd(p, DLPointNegate(DLPointAdd(q, DLPointNegate(p)))); };
        if (!isContourClosed(c) && i == 0) {
            b = DLPointMidpoint(b, p);
            a = mirrored(b);
        } else if (!isContourClosed(c) && i == numberOfPointsInContour(c) - 1) {
            a = DLPointMidpoint(a, p);
            b = mirrored(a);
        }
        const Point m = DLPointMidpoint(a, b);
        entering = DLPointScale(DLPointAdd(a, DLPointNegate(m)), 0.5);
        exiting = DLPointScale(DLPointAdd(b, DLPointNegate(m)), 0.5);
    }
    setPathPoint(point.pathPointByChangingPosition(point.position(), entering, exiting), i, c);
}
