#pragma once
// The editable geometry of a free-form Bézier graphic: an ordered list of
// contours, each an ordered list of path points (DLPathPoint.h), each open or
// closed, plus the set of selected control points the editing operations act
// on. Coordinates are in the owning graphic's shape space.
//
// Invariants:
//  - contours and their closed flags always have the same count;
//  - new points take their identifier from nextAvailablePathPointIdentifier,
//    and the counter is above every identifier in the path;
//  - records enter the selection only through the validating setter, so a
//    stored record names an existing point and, for a handle, a present one.
//
// Segment k (1 ≤ k < n) of a contour runs from point k−1 to point k through
// the exiting handle of the first and the entering handle of the second; a
// closed contour has one more segment, from its last point to its first.
//
// Indexes: a "raw" index is used directly (out of range is a broken
// precondition); a cyclic one passes through cyclicPathPointIndex first.
//
// The operations on control points through handles (DLBezierControlPointGizmo)
// are in DLPathControlPoints.cpp.

#include "model/paths/DLPathPoint.h"
#include "platform/BezierPath.h"
#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/IndexSet.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class DLBezierControlPointGizmo;
namespace platform {
struct AffineTransform;
}
class DLGraphic;

using DLPathContour = std::vector<DLPathPoint>;
using DLSelectedPathPointSet = std::set<DLSelectedPathPoint>;
using DLBezierControlPointGizmoPtr = std::shared_ptr<DLBezierControlPointGizmo>;

class DLPath : public platform::Object {
    DL_OBJECT(DLPath, platform::Object)

public:
    DLPath() = default;
    static std::shared_ptr<DLPath> path() { return std::make_shared<DLPath>(); }
    // One open contour of one point: the next identifier, position p, the
    // given vector as entering offset and its negation as exiting offset;
    // that point selected as central.
    static std::shared_ptr<DLPath> pathStartingInPoint(platform::Point p, platform::Point exitingControlPoint);
    // Moves start contours, lines and curves add points (identifiers 0, 1, …
    // in element order), a close marks the contour closed; then matching ends
    // are joined and contours of fewer than two points removed.
    static std::shared_ptr<DLPath> pathFromBezierPath(const platform::BezierPath& bezierPath);
    // Same counter, same points, new arrays; the selection carried over
    // (validated); the legacy alignment table is not.
    std::shared_ptr<DLPath> copy() const;

    // ---- identifiers
    qint64 availablePathPointIdentifier() const { return m_availablePathPointIdentifier; }
    void setAvailablePathPointIdentifier(qint64 identifier) { m_availablePathPointIdentifier = identifier; }
    // Returns the counter, then increments it.
    qint64 nextAvailablePathPointIdentifier() { return m_availablePathPointIdentifier++; }

    // Resizing alignments read from an old archive: one array per contour of
    // one point value (x horizontal, y vertical alignment) per path point.
    const std::optional<platform::ValueArray>& contoursAlignment() const { return m_contoursAlignment; }
    void setContoursAlignment(std::optional<platform::ValueArray> table) { m_contoursAlignment = std::move(table); }

    // ---- contours and points
    qint64 numberOfContours() const { return qint64(m_contours.size()); }
    qint64 numberOfPointsInContour(qint64 contour) const;
    qint64 numberOfPathPointsInAllContours() const;
    const std::vector<DLPathContour>& contours() const { return m_contours; }
    // The contour itself (raw index), not a copy.
    DLPathContour& contourAtIndex(qint64 contour);
    const DLPathContour& contourAtIndex(qint64 contour) const;
    // Appends an empty open contour and returns it.
    DLPathContour& addNewContour();
    // Remove contours with their flags, then revalidate the selection.
    void deleteContourAtIndex(qint64 contour);
    void deleteContoursAtIndexes(const platform::IndexSet& contours);
    // Keeps only contours of more than one point; revalidates the selection.
    void deleteEmptyContours();
    bool isContourClosed(qint64 contour) const;
    void setContourIsClosed(qint64 contour, bool closed);
    // True for a path without contours.
    bool areAllContoursClosed() const;

    // Cyclic index.
    const DLPathPoint& pathPointAtIndex(qint64 index, qint64 contour) const;
    platform::Point positionOfPathPointAtIndex(qint64 index, qint64 contour) const;
    platform::Point positionOfPointAtIndex(qint64 index, qint64 contour) const
    {
        return positionOfPathPointAtIndex(index, contour);
    }
    qint64 identifierOfPointAtIndex(qint64 index, qint64 contour) const;
    void getPosition(platform::Point* position, platform::Point* enteringControlPoint,
                     platform::Point* exitingControlPoint, qint64 index, qint64 contour) const;
    // Raw index.
    void setPathPoint(const DLPathPoint& point, qint64 index, qint64 contour);
    // Raw index; the identifier is kept.
    void setPathPointAtIndex(qint64 index, qint64 contour, platform::Point position,
                             platform::Point enteringControlPoint, platform::Point exitingControlPoint);
    void addPathPoint(const DLPathPoint& point, qint64 contour);
    void insertPathPoint(const DLPathPoint& point, qint64 index, qint64 contour);
    // One wrap: i − n when i ≥ n, then + n when negative, so −n ≤ i < 2n maps into range.
    qint64 cyclicPathPointIndex(qint64 index, qint64 contour) const;
    qint64 previousPathPointIndex(qint64 index, qint64 contour) const;
    qint64 nextPathPointIndex(qint64 index, qint64 contour) const;
    // Reverses the points, swaps every point's handles and renumbers the
    // selection; a closed contour is then shifted by one so its last point stays last.
    void reverseOrderOfPointsInContour(qint64 contour);
    // A closed contour only (broken precondition otherwise): old point k becomes the first.
    void cyclicShiftPointsInContour(qint64 contour, qint64 by);
    // A contour whose first and last positions are nearly equal loses its last
    // point (the first takes its entering offset) and is marked closed.
    void closeContoursWithMatchingFirstAndLastPoints();

    // ---- selection
    // Path without contours → the empty record. Contour −1 → 0, beyond the
    // end → the last; an index beyond the end → the last point, then cyclic
    // (so −1 names the last point); a handle type whose handle is absent →
    // central. An empty contour gives the empty record.
    DLSelectedPathPoint validatedSelectedPathPoint(const DLSelectedPathPoint& record) const;
    const DLSelectedPathPointSet& selectedPathPoints() const { return m_selectedPathPoints; }
    // Stores the validated records, dropping those that validate to index −1.
    void setSelectedPathPoints(const DLSelectedPathPointSet& records);
    void revalidateSelection();

    // ---- single selection and handles (DLPathControlPoints.cpp)
    // The only record of the selection, or the empty record.
    DLSelectedPathPoint selectedPathPoint() const;
    qint64 selectedIndex() const { return selectedPathPoint().index; }
    qint64 selectedContour() const { return selectedPathPoint().contourIndex; }
    qint64 selectedControlPointType() const { return selectedPathPoint().type; }
    bool isFirstPathPointSelectedInContour(qint64 contour) const;
    bool isLastPathPointSelectedInContour(qint64 contour) const;
    void selectPathPointAtIndex(qint64 index, qint64 contour, qint64 type);
    // Step the single selection to the neighbouring point (central); an open
    // contour does not wrap.
    void selectPreviousPathPoint();
    void selectSubsequentPathPoint();
    // Central handles of every point in path order, with the present handles
    // of the single selected point right after its central one (never the
    // two that belong to no segment of an open contour).
    std::vector<DLBezierControlPointGizmoPtr> controlPointsForGraphic(const std::shared_ptr<DLGraphic>& graphic) const;
    // Two or more handles keep only their central records.
    void setSelectedControlPoints(const std::vector<DLBezierControlPointGizmoPtr>& handles);
    std::vector<DLBezierControlPointGizmoPtr> selectedControlPointsForGraphic(
        const std::shared_ptr<DLGraphic>& graphic) const;
    // Null without a single selection.
    DLBezierControlPointGizmoPtr selectedControlPointForGraphic(const std::shared_ptr<DLGraphic>& graphic) const;
    bool isSelected(const DLBezierControlPointGizmo& handle) const;
    // A handle made for an earlier state of the path may name a point that is
    // gone: the queries below answer the zero point (identifier −1) for it.
    bool isValidControlPoint(const DLBezierControlPointGizmo& handle) const;
    platform::Point positionOfControlPoint(const DLBezierControlPointGizmo& handle) const;
    platform::Point positionOfCentralControlPoint(const DLBezierControlPointGizmo& handle) const;
    qint64 identifierOfControlPoint(const DLBezierControlPointGizmo& handle) const;
    // Offsets from the point's position (not absolute positions).
    void getPositionOfEnteringControlPoint(platform::Point* entering, platform::Point* exiting,
                                           const DLBezierControlPointGizmo& handle) const;

    // ---- whole path
    platform::BezierPath bezierPath() const;
    // Lines where both handles of a segment are absent, curves otherwise;
    // closed contours end with their closing segment and a close.
    platform::BezierPath bezierPathOfContours(const platform::IndexSet& contours) const;
    // Bounds of the drawn curves, each side at least 0.001; the zero rect when empty.
    platform::Rect bounds() const;
    // No contour, or the first contour has no point.
    bool isEmpty() const;
    bool isStraightTwoPointLine() const;
    void moveByOffset(platform::Point offset);
    // Positions and offsets multiplied component-wise.
    void scaleX(double sx, double sy);
    // Degrees, counter-clockwise about the centre; handles turn with their points.
    void rotateAroundPoint(platform::Point centre, double angle);
    // Every position and absolute handle transformed; each point keeps its
    // place in its contour and its identifier.
    void transformUsingAffineTransform(const platform::AffineTransform& transform);
    // Positions aligned for the stroke width; offsets kept.
    void sharpenWithLineWidth(double lineWidth);
    // The first of the nearest points; both 0 for a path without points.
    void getIndex(qint64* index, qint64* contour, platform::Point point) const;
    // "Contour #i (CLOSED|OPEN)" lines, then one line per point; locale-free numbers.
    QString description() const;

    // "availablePathPointIdentifier", "contours", "contoursClosedStatus"; an
    // older archive holds "bezierPath" and "contoursAlignment" instead.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    const DLPathPoint& rawPoint(qint64 index, qint64 contour) const;
    // The handle's path point, or null for a stale handle.
    const DLPathPoint* pathPointOfHandle(const DLBezierControlPointGizmo& handle) const;
    void applyToAllPoints(const std::function<DLPathPoint(const DLPathPoint&)>& change);

    qint64 m_availablePathPointIdentifier = 0;
    std::optional<platform::ValueArray> m_contoursAlignment;
    std::vector<DLPathContour> m_contours;
    std::vector<bool> m_contoursClosedStatus;
    DLSelectedPathPointSet m_selectedPathPoints;
};

using DLPathPtr = std::shared_ptr<DLPath>;

// Makes sure the path classes are registered for decoding by name.
void registerPathClasses();
