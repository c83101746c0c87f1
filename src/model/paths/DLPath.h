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
// are in DLPathControlPoints.cpp; editing points and handles in
// DLPathEditing.cpp; the segment search, insertion and the area test in
// DLPathSegments.cpp; opening, closing, joining and merging contours in
// DLPathContours.cpp.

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
    const std::vector<bool>& contoursClosedStatus() const { return m_contoursClosedStatus; }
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

    // ---- editing points and handles (DLPathEditing.cpp)
    // Moves one control point to an absolute location. A central point takes
    // its handles along. A dragged handle turns the other one opposite (its
    // length ratio kept, clamped to 0.25…4) when the two are linked: parallel
    // without the alternative flag, not parallel with it; a point with an
    // absent handle never links. Reads the point cyclically, writes it back at
    // the raw index.
    void movePathPointAtIndex(qint64 index, qint64 type, qint64 contour, platform::Point point, bool alternative);
    void moveControlPoint(const DLBezierControlPointGizmo& handle, platform::Point point, bool alternative);
    // A single record moves its control point by the offset; several records
    // move their points (each by its own type).
    void moveSelectionByOffset(platform::Point offset, bool alternative);
    void setControlPoint(const DLBezierControlPointGizmo& handle, platform::Point position,
                         platform::Point enteringControlPoint, platform::Point exitingControlPoint);
    // Clears a handle, or removes a central point when its contour keeps at
    // least two; then selects the validated record. Index −1 does nothing.
    void deletePathPointAtIndex(qint64 index, qint64 type, qint64 contour);
    void deleteControlPoint(const DLBezierControlPointGizmo& handle);
    // One record: as deletePathPointAtIndex. Several: removes the selected
    // points of every contour that keeps other than exactly one point, then
    // contours left with fewer than two points, and clears the selection.
    void deleteSelection();
    // A single selection on the first or last point of an open contour.
    bool canBeExtended() const;
    // Adds a point at s at the selected end, its outward handle along q − s,
    // and selects it.
    void extendFromPoint(platform::Point s, platform::Point q);
    bool canBeMadeSharp(const DLBezierControlPointGizmo& handle) const;
    bool canBeMadeRound(const DLBezierControlPointGizmo& handle) const;
    // Clears both handles and selects the point.
    void makeSharpControlPoint(const DLBezierControlPointGizmo& handle);
    // A missing handle mirrors the present one; a sharp point gets handles
    // parallel to the chord through its neighbours, a quarter of its length.
    void makeRoundControlPoint(const DLBezierControlPointGizmo& handle);

    // ---- segments (DLPathSegments.cpp)
    // The segment under a location: −1 when the location is closer than the
    // margin to any point, else the first segment in path order whose
    // nearest curve point is closer than the tolerance. Gives the index of
    // the segment's end point (0 for a closing segment), its contour and the
    // curve parameter of the nearest point; contour −1 without a segment.
    qint64 insertionIndexForNewPathPointAtPoint(platform::Point point, double tolerance, double margin,
                                                double* parameter, qint64* contourIndex) const;
    bool canInsertNewPathPointAtPoint(platform::Point point, double tolerance, double margin) const;
    // Splits the segment under the location and selects the new point.
    void insertNewPathPointAtPoint(platform::Point point, double tolerance, double margin);
    // False (and the out point untouched) without a segment.
    bool getPotentialInsertionPoint(platform::Point* position, platform::Point point, double tolerance,
                                    double margin) const;
    // Splits the segment ending at the (cyclic) index at the parameter without
    // changing the outline; a straight segment gets a handle-less point and
    // keeps its neighbours.
    void insertNewPathPointAtIndex(qint64 index, qint64 contour, double parameter);
    platform::Point potentialPositionOfPointInsertedAtIndex(qint64 index, qint64 contour, double parameter) const;
    // The hit segment alone (a move and one curve), or none.
    std::optional<platform::BezierPath> bezierPathFromSegmentAtPoint(platform::Point point, double tolerance,
                                                                    double margin) const;
    qint64 contourIndexOfSegmentAtPoint(platform::Point point, double tolerance, double margin) const;
    bool canReverseContourAtPoint(platform::Point point, double tolerance, double margin) const;
    // Closed, or an open contour whose points and handles are not all on one line.
    bool hasContourArea(qint64 contour) const;
    // The contours that take part in a boolean operation (closed ones, and
    // with fill the open ones with area, closed) and the rest, in order.
    void closedContoursForBoolean(platform::BezierPath* closedContours, platform::BezierPath* openContours,
                                  bool hasFill) const;

    // ---- opening, closing, joining and merging contours (DLPathContours.cpp)
    bool canBeRemovedWithOpeningPath(const DLBezierControlPointGizmo& handle) const;
    bool canBeDuplicatedWithOpeningPath(const DLBezierControlPointGizmo& handle) const;
    // The handle and the single selection are the two ends of one open contour.
    bool canClosePath(const DLBezierControlPointGizmo* handle) const;
    // The handle and the single selection are ends of two different open contours.
    bool canConnectContours(const DLBezierControlPointGizmo* handle) const;
    // The handles leave one or two open sides: one run of neighbouring
    // points (or the two ends of an open contour), or one end each of two
    // open contours; whole contours may come along.
    bool isSetValidForMerging(const std::vector<DLBezierControlPointGizmoPtr>& handles) const;
    bool canBeOpenedAtPoint(platform::Point point, double tolerance, double margin) const;
    // Each opening does nothing where its predicate does not hold.
    void openPathRemovingControlPoint(const DLBezierControlPointGizmo& handle);
    // The point stays at both new ends, one identifier in two places.
    void openPathDuplicatingControlPoint(const DLBezierControlPointGizmo& handle);
    // Removes the segment under the location.
    void openPathAtPoint(platform::Point point, double tolerance, double margin);
    void closePath(const DLBezierControlPointGizmo& handle);
    void reversePath(const DLBezierControlPointGizmo& handle);
    // Joins end point a of contour b to end point c of contour d, turning the
    // contours so the join runs from a to c; d is removed. A contour joined
    // with itself is logged and left alone.
    void connectPoint(qint64 a, qint64 b, qint64 c, qint64 d);
    // Joins the handle's end to the selected end and clears the selection.
    void connectContours(const DLBezierControlPointGizmo* handle);
    // Replaces a valid set of points (taken in the given order) by one point
    // at their mean position, keeping the open sides' handles; two open
    // contours are joined through it, a contour's two ends close it.
    void mergePoints(const std::vector<DLBezierControlPointGizmoPtr>& handles);
    // The segment a click would add by closing, joining or extending, or none.
    std::optional<platform::BezierPath> proposedBezierPathExtensionForPoint(
        platform::Point point, const DLBezierControlPointGizmo* handle) const;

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
    // The handle names a point at its raw index (editing writes it back there).
    bool namesRawPoint(const DLBezierControlPointGizmo& handle) const;
    // Shifts a closed contour so that point `first` comes first, and opens it.
    void openClosedContour(qint64 contour, qint64 first);
    // Appends a contour of the points from `firstMoved` on, keeps the first
    // `kept` points in the contour and selects the last of them.
    void splitOpenContour(qint64 contour, qint64 firstMoved, qint64 kept);
    // The cubic from point `from` to point `to` (raw indexes) of a contour.
    void segmentCurve(platform::Point curve[4], qint64 from, qint64 to, qint64 contour) const;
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
