// Control points of a path through the editor's handles: which handles a
// path shows, the single selection, selection from handles, the position and
// identifier behind a handle, and stepping the selection.
//
// Handles describe the path at the moment they were made. One kept across an
// edit (the hovered one) may name a point that is gone; the queries here
// check its contour and index and answer neutral values for it instead of
// reading out of range.

#include "model/paths/DLPath.h"

#include "foundation/DLGeometry.h"
#include "model/editing/DLGizmo.h"

using platform::Point;

// Yields the record only when exactly one is selected. An empty selection and a multi-selection
// give the same neutral record, which the callers here recognise by an index of -1.
DLSelectedPathPoint DLPath::selectedPathPoint() const
{
    return m_selectedPathPoints.size() == 1 ? *m_selectedPathPoints.begin()
                                            : DLSelectedPathPoint::zeroSelectedPathPoint();
}

// The record's type is not compared, so a selected entering or exiting handle of point 0 counts as
// well.
bool DLPath::isFirstPathPointSelectedInContour(qint64 contour) const
{
    const DLSelectedPathPoint s = selectedPathPoint();
    return s.index == 0 && s.contourIndex == contour;
}

bool DLPath::isLastPathPointSelectedInContour(qint64 contour) const
{
    const DLSelectedPathPoint s = selectedPathPoint();
    // The range check comes before the point count is read, since the record or the argument may
    // name no contour. In a one-point contour index 0 is both first and last, so this and
    // isFirstPathPointSelectedInContour can both be true.
    return s.contourIndex == contour && contour >= 0 && contour < numberOfContours() &&
           s.index + 1 == numberOfPointsInContour(contour);
}

// Replaces the whole selection. The index may lie just outside the contour: splitOpenContour
// passes the number of points kept, one past the end, and relies on setSelectedPathPoints to bring
// it back into range.
void DLPath::selectPathPointAtIndex(qint64 index, qint64 contour, qint64 type)
{
    setSelectedPathPoints({DLSelectedPathPoint{index, contour, type}});
}

// Steps back from a single selection; with none or several selected nothing changes. The remainder
// keeps the sign in C++, so on a closed contour of 4 points index 0 gives (0 - 1) % 4 = -1, not 3.
void DLPath::selectPreviousPathPoint()
{
    const DLSelectedPathPoint s = selectedPathPoint();
    if (s.index == -1 || s.contourIndex == -1)
        return;
    const qint64 n = numberOfPointsInContour(s.contourIndex);
    // The empty check also keeps the remainder below from dividing by zero. An open contour stops
    // at its first point instead of wrapping.
    if (n == 0 || (!isContourClosed(s.contourIndex) && s.index == 0))
        return;
    // -1 for the first point, which validation turns into the last.
    selectPathPointAtIndex((s.index - 1) % n, s.contourIndex, DLControlPointTypeCentral);
}

void DLPath::selectSubsequentPathPoint()
{
    const DLSelectedPathPoint s = selectedPathPoint();
    if (s.index == -1 || s.contourIndex == -1)
        return;
    const qint64 n = numberOfPointsInContour(s.contourIndex);
    if (n == 0 || (!isContourClosed(s.contourIndex) && s.index == n - 1))
        return;
    // In a closed contour of 4 points index 3 gives 4 % 4 = 0. Stepping from a selected handle
    // lands on the next point itself, because the type is reset to central.
    selectPathPointAtIndex((s.index + 1) % n, s.contourIndex, DLControlPointTypeCentral);
}

std::vector<DLBezierControlPointGizmoPtr> DLPath::controlPointsForGraphic(const std::shared_ptr<DLGraphic>& graphic) const
{
    std::vector<DLBezierControlPointGizmoPtr> handles;
    // One handle per point, plus at most two more, since only a single selected point shows its
    // entering and exiting handles.
    handles.reserve(size_t(numberOfPathPointsInAllContours()) + 2);
    const DLSelectedPathPoint selected = selectedPathPoint();
    for (size_t c = 0; c < m_contours.size(); ++c) {
        const DLPathContour& points = m_contours[c];
        const bool open = !m_contoursClosedStatus[c];
        for (size_t i = 0; i < points.size(); ++i) {
            const DLPathPoint& point = points[i];
            handles.push_back(DLBezierControlPointGizmo::gizmoAtPosition(point.position(), qint64(i), qint64(c),
                                                                         DLControlPointTypeCentral, graphic));
            // Handles on curves appear only for the single selected point; during a
            // multi-selection every point shows just its central handle.
            if (selected.index != qint64(i) || selected.contourIndex != qint64(c))
                continue;
            // The first point of an open contour has no segment before it, so its entering handle
            // would shape nothing and stays hidden even when it is set. The exiting handle of the
            // last point is treated likewise.
            if (point.hasEnteringControlPoint() && !(open && i == 0))
                handles.push_back(DLBezierControlPointGizmo::gizmoAtPosition(
                    point.absoluteEnteringControlPoint(), qint64(i), qint64(c), DLControlPointTypeEntering, graphic));
            if (point.hasExitingControlPoint() && !(open && i + 1 == points.size()))
                handles.push_back(DLBezierControlPointGizmo::gizmoAtPosition(
                    point.absoluteExitingControlPoint(), qint64(i), qint64(c), DLControlPointTypeExiting, graphic));
        }
    }
    return handles;
}

void DLPath::setSelectedControlPoints(const std::vector<DLBezierControlPointGizmoPtr>& handles)
{
    DLSelectedPathPointSet records;
    for (const auto& handle : handles)
        if (handle)
            records.insert(DLSelectedPathPoint{handle->index(), handle->contourIndex(), handle->type()});
    // The count is taken after null handles are dropped and duplicates merged. A central record on
    // point 2 with an exiting one on point 3 leaves only point 2 selected; two records that are
    // both non-central leave nothing selected.
    if (records.size() >= 2) {
        // A multi-selection acts on points, never on single handles.
        DLSelectedPathPointSet central;
        for (const DLSelectedPathPoint& r : records)
            if (r.type == DLControlPointTypeCentral)
                central.insert(r);
        records = std::move(central);
    }
    setSelectedPathPoints(records);
}

namespace {

// Any type other than entering or exiting falls back to the point's own position.
Point positionOfRecord(const DLPathPoint& point, qint64 type)
{
    switch (type) {
    case DLControlPointTypeEntering: return point.absoluteEnteringControlPoint();
    case DLControlPointTypeExiting: return point.absoluteExitingControlPoint();
    default: return point.position();
    }
}

} // namespace

// Handles come out in the order of the selection set, not in the order the points were picked.
std::vector<DLBezierControlPointGizmoPtr> DLPath::selectedControlPointsForGraphic(
    const std::shared_ptr<DLGraphic>& graphic) const
{
    std::vector<DLBezierControlPointGizmoPtr> handles;
    for (const DLSelectedPathPoint& r : m_selectedPathPoints)
        handles.push_back(DLBezierControlPointGizmo::gizmoAtPosition(
            positionOfRecord(pathPointAtIndex(r.index, r.contourIndex), r.type), r.index, r.contourIndex, r.type,
            graphic));
    return handles;
}

DLBezierControlPointGizmoPtr DLPath::selectedControlPointForGraphic(const std::shared_ptr<DLGraphic>& graphic) const
{
    const DLSelectedPathPoint r = selectedPathPoint();
    // Returns null for an empty selection and for several selected points alike.
    if (r.index == -1 || r.contourIndex == -1)
        return nullptr;
    return DLBezierControlPointGizmo::gizmoAtPosition(
        positionOfRecord(pathPointAtIndex(r.index, r.contourIndex), r.type), r.index, r.contourIndex, r.type, graphic);
}

// Index, contour and type all go into the lookup, so asking about a point's exiting handle is a
// different question from asking about the point.
bool DLPath::isSelected(const DLBezierControlPointGizmo& handle) const
{
    return m_selectedPathPoints.contains(DLSelectedPathPoint{handle.index(), handle.contourIndex(), handle.type()});
}

// The pointer refers into m_contours, so it must not be kept across an edit that adds or removes
// points or contours.
const DLPathPoint* DLPath::pathPointOfHandle(const DLBezierControlPointGizmo& handle) const
{
    const qint64 c = handle.contourIndex();
    if (c < 0 || c >= numberOfContours())
        return nullptr;
    const qint64 n = numberOfPointsInContour(c);
    // The contour is checked first because wrapping the index needs its point count. The range
    // test afterwards covers results that still name no point, as in an empty contour.
    const qint64 i = cyclicPathPointIndex(handle.index(), c);
    if (i < 0 || i >= n)
        return nullptr;
    return &m_contours[size_t(c)][size_t(i)];
}

// Stricter than pathPointOfHandle: the index is not wrapped, so index 4 in a contour of 4 points
// is refused. Editing operations use this test because they write or erase at the raw index.
bool DLPath::namesRawPoint(const DLBezierControlPointGizmo& handle) const
{
    const qint64 c = handle.contourIndex();
    return c >= 0 && c < numberOfContours() && handle.index() >= 0 && handle.index() < numberOfPointsInContour(c);
}

bool DLPath::isValidControlPoint(const DLBezierControlPointGizmo& handle) const
{
    return pathPointOfHandle(handle) != nullptr;
}

// A stale handle gives the zero point, which looks the same as a real point at the origin;
// isValidControlPoint tells them apart.
Point DLPath::positionOfControlPoint(const DLBezierControlPointGizmo& handle) const
{
    const DLPathPoint* point = pathPointOfHandle(handle);
    return point ? positionOfRecord(*point, handle.type()) : Point{};
}

// Ignores the handle's type, so a curve handle gives the position of the point it belongs to.
Point DLPath::positionOfCentralControlPoint(const DLBezierControlPointGizmo& handle) const
{
    const DLPathPoint* point = pathPointOfHandle(handle);
    return point ? point->position() : Point{};
}

qint64 DLPath::identifierOfControlPoint(const DLBezierControlPointGizmo& handle) const
{
    const DLPathPoint* point = pathPointOfHandle(handle);
    return point ? point->identifier() : -1;
}

// Gives offsets relative to the point, unlike the absolute position from positionOfControlPoint.
// Either output may be null, and a stale handle sets those supplied to zero.
void DLPath::getPositionOfEnteringControlPoint(Point* entering, Point* exiting,
                                               const DLBezierControlPointGizmo& handle) const
{
    const DLPathPoint* point = pathPointOfHandle(handle);
    if (entering)
        *entering = point ? point->enteringControlPoint() : Point{};
    if (exiting)
        *exiting = point ? point->exitingControlPoint() : Point{};
}
