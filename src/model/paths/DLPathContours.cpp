// How points are grouped into contours: opening a contour at a point or a
// segment, closing, reversing, joining the ends of two open contours,
// merging a run of points into one, and the segment the editor previews
// before a click closes, joins or extends a contour. Operations taking a
// handle change nothing for a handle that names no point (one kept across
// an edit).

#include "model/paths/DLPath.h"

#include "foundation/DLGeometry.h"
#include "platform/Assert.h"
#include "model/editing/DLGizmo.h"

#include <algorithm>
#include <map>

using platform::BezierPath;
using platform::Point;

namespace {

// One handle of a merge set: its point, and whether a neighbour of the set
// (or the end of an open contour) covers the side before and after it.
struct MergeMember {
    qint64 index = 0;
    qint64 contour = 0;
    bool beforeCovered = false;
    bool afterCovered = false;
};

} // namespace

// ---- predicates --------------------------------------------------------------------------

bool DLPath::canBeRemovedWithOpeningPath(const DLBezierControlPointGizmo& handle) const
{
    if (!namesRawPoint(handle))
        return false;
    const qint64 n = numberOfPointsInContour(handle.contourIndex());
    const qint64 i = handle.index();
    if (isContourClosed(handle.contourIndex()))
        return n >= 3;
    // Both remaining pieces keep at least two points.
    return n >= 5 && i >= 2 && i <= n - 3;
}

bool DLPath::canBeDuplicatedWithOpeningPath(const DLBezierControlPointGizmo& handle) const
{
    if (!namesRawPoint(handle))
        return false;
    const qint64 n = numberOfPointsInContour(handle.contourIndex());
    return isContourClosed(handle.contourIndex()) || (handle.index() != 0 && handle.index() != n - 1);
}

bool DLPath::canClosePath(const DLBezierControlPointGizmo* handle) const
{
    const DLSelectedPathPoint s = selectedPathPoint();
    if (!handle || s.index == -1 || s.contourIndex < 0 || s.contourIndex >= numberOfContours())
        return false;
    const qint64 c = s.contourIndex;
    if (isContourClosed(c) || handle->contourIndex() != c)
        return false;
    const qint64 n = numberOfPointsInContour(c);
    if (n < 2)
        return false;
    return (handle->index() == 0 && s.index == n - 1) || (handle->index() == n - 1 && s.index == 0);
}

bool DLPath::canConnectContours(const DLBezierControlPointGizmo* handle) const
{
    const DLSelectedPathPoint s = selectedPathPoint();
    if (!handle || s.index == -1 || s.contourIndex < 0 || s.contourIndex >= numberOfContours())
        return false;
    if (!namesRawPoint(*handle))
        return false;
    const qint64 hc = handle->contourIndex();
    if (isContourClosed(s.contourIndex) || isContourClosed(hc) || hc == s.contourIndex)
        return false;
    const bool handleAtEnd = handle->index() == 0 || handle->index() == numberOfPointsInContour(hc) - 1;
    const bool selectedAtEnd = s.index == 0 || s.index == numberOfPointsInContour(s.contourIndex) - 1;
    return handleAtEnd && selectedAtEnd;
}

bool DLPath::canBeOpenedAtPoint(Point point, double tolerance, double margin) const
{
    qint64 c = -1;
    const qint64 k = insertionIndexForNewPathPointAtPoint(point, tolerance, margin, nullptr, &c);
    if (k == -1 || c == -1)
        return false;
    return isContourClosed(c) || (k > 0 && k < numberOfPointsInContour(c));
}

// ---- opening and closing -----------------------------------------------------------------

void DLPath::openClosedContour(qint64 contour, qint64 first)
{
    cyclicShiftPointsInContour(contour, first);
    setContourIsClosed(contour, false);
}

void DLPath::splitOpenContour(qint64 contour, qint64 firstMoved, qint64 kept)
{
    DLPathContour rest(contourAtIndex(contour).begin() + firstMoved, contourAtIndex(contour).end());
    addNewContour() = std::move(rest);
    DLPathContour& points = contourAtIndex(contour);
    points.erase(points.begin() + kept, points.end());
    // As if the points had been deleted one at a time from index `kept`:
    // the selection ends on the last point kept.
    selectPathPointAtIndex(kept, contour, DLControlPointTypeCentral);
}

void DLPath::openPathRemovingControlPoint(const DLBezierControlPointGizmo& handle)
{
    // Outside the predicate an open contour could not be cut down to the
    // wanted length (a two-point piece keeps its points): change nothing.
    if (!canBeRemovedWithOpeningPath(handle))
        return;
    const qint64 c = handle.contourIndex();
    const qint64 i = handle.index();
    if (isContourClosed(c)) {
        openClosedContour(c, i);
        deletePathPointAtIndex(0, DLControlPointTypeCentral, c);
        return;
    }
    splitOpenContour(c, i + 1, i);
}

void DLPath::openPathDuplicatingControlPoint(const DLBezierControlPointGizmo& handle)
{
    if (!canBeDuplicatedWithOpeningPath(handle))
        return;
    const qint64 c = handle.contourIndex();
    const qint64 i = handle.index();
    if (isContourClosed(c)) {
        openClosedContour(c, i);
        DLPathContour& points = contourAtIndex(c);
        points.push_back(points.front());
        return;
    }
    // Point i ends the first piece and starts the second.
    splitOpenContour(c, i, i + 1);
}

void DLPath::openPathAtPoint(Point point, double tolerance, double margin)
{
    if (!canBeOpenedAtPoint(point, tolerance, margin))
        return;
    qint64 c = -1;
    const qint64 k = insertionIndexForNewPathPointAtPoint(point, tolerance, margin, nullptr, &c);
    const qint64 n = numberOfPointsInContour(c);
    if (isContourClosed(c)) {
        // The hit segment ran from the new last point to the new first one.
        openClosedContour(c, k);
    } else if (k == 1) {
        if (n == 2)
            deleteContourAtIndex(c);
        else
            deletePathPointAtIndex(0, DLControlPointTypeCentral, c);
    } else if (k == n - 1) {
        deletePathPointAtIndex(k, DLControlPointTypeCentral, c);
    } else {
        splitOpenContour(c, k, k);
    }
}

void DLPath::closePath(const DLBezierControlPointGizmo& handle)
{
    if (namesRawPoint(handle))
        setContourIsClosed(handle.contourIndex(), true);
}

void DLPath::reversePath(const DLBezierControlPointGizmo& handle)
{
    if (namesRawPoint(handle))
        reverseOrderOfPointsInContour(handle.contourIndex());
}

// ---- joining -----------------------------------------------------------------------------

void DLPath::connectPoint(qint64 a, qint64 b, qint64 c, qint64 d)
{
    if (b == d) {
        platform::softAssertionFailed(
            QStringLiteral("don't use this method on only one contour. Simply close the contour."));
        // Appending a contour to itself and then removing it would lose it.
        return;
    }
    const auto isEnd = [&](qint64 index, qint64 contour) {
        return index == 0 || index == numberOfPointsInContour(contour) - 1;
    };
    if (!isEnd(a, b))
        platform::softAssertionFailed(QStringLiteral("only the endpoints can be connected."));
    if (!isEnd(c, d))
        platform::softAssertionFailed(QStringLiteral("only the endpoints can be connected."));

    // Turn the contours so that a is the last point of the first and c the
    // first point of the second.
    const bool aLast = a == numberOfPointsInContour(b) - 1;
    const bool cLast = c == numberOfPointsInContour(d) - 1;
    qint64 first = b, second = d;
    if (a == 0 && c == 0)
        reverseOrderOfPointsInContour(b);
    else if (aLast && cLast)
        reverseOrderOfPointsInContour(d);
    else if (a == 0 && cLast)
        std::swap(first, second);

    const qint64 m = numberOfPointsInContour(first);
    DLPathContour& target = contourAtIndex(first);
    const DLPathContour& source = contourAtIndex(second);
    target.insert(target.end(), source.begin(), source.end());
    DLSelectedPathPointSet moved;
    for (DLSelectedPathPoint r : m_selectedPathPoints) {
        if (r.contourIndex == second) {
            r.contourIndex = first;
            r.index += m;
        }
        moved.insert(r);
    }
    setSelectedPathPoints(moved);
    deleteContourAtIndex(second);
}

void DLPath::connectContours(const DLBezierControlPointGizmo* handle)
{
    if (!canConnectContours(handle))
        return;
    connectPoint(handle->index(), handle->contourIndex(), selectedIndex(), selectedContour());
    setSelectedPathPoints({});
}

// ---- merging -----------------------------------------------------------------------------

namespace {

// The distinct points the handles name, in the order given, with the sides
// that are covered. False when a handle names no point.
bool mergeMembers(const DLPath& path, const std::vector<DLBezierControlPointGizmoPtr>& handles,
                  std::vector<MergeMember>* members)
{
    std::set<std::pair<qint64, qint64>> present;
    for (const auto& handle : handles) {
        if (!handle)
            continue;
        const qint64 c = handle->contourIndex(), i = handle->index();
        if (c < 0 || c >= path.numberOfContours() || i < 0 || i >= path.numberOfPointsInContour(c))
            return false;
        if (present.insert({c, i}).second)
            members->push_back(MergeMember{i, c});
    }
    for (MergeMember& member : *members) {
        const qint64 n = path.numberOfPointsInContour(member.contour);
        const bool closed = path.isContourClosed(member.contour);
        const qint64 i = member.index;
        const auto has = [&](qint64 index) { return index != i && present.contains({member.contour, index}); };
        member.beforeCovered = (i == 0 && !closed) || (i > 0 && has(i - 1)) || (closed && i == 0 && has(n - 1));
        member.afterCovered =
            (i == n - 1 && !closed) || (i < n - 1 && has(i + 1)) || (closed && i == n - 1 && has(0));
    }
    return true;
}

} // namespace

bool DLPath::isSetValidForMerging(const std::vector<DLBezierControlPointGizmoPtr>& handles) const
{
    std::vector<MergeMember> members;
    if (!mergeMembers(*this, handles, &members))
        return false;
    int open = 0;
    for (const MergeMember& m : members)
        open += int(!m.beforeCovered) + int(!m.afterCovered);
    return open == 1 || open == 2;
}

void DLPath::mergePoints(const std::vector<DLBezierControlPointGizmoPtr>& handles)
{
    std::vector<MergeMember> members;
    if (!mergeMembers(*this, handles, &members) || members.size() < 2 || !isSetValidForMerging(handles))
        return;

    // The ends of the run: the neighbour outside it and the handle on that side.
    struct End {
        qint64 contour;
        qint64 neighbour;
        Point offset;
        bool before;
    };
    std::vector<End> ends;
    Point sum{};
    std::set<qint64> contoursWithHandles;
    for (const MergeMember& m : members) {
        const DLPathPoint& point = rawPoint(m.index, m.contour);
        contoursWithHandles.insert(m.contour);
        sum = DLPointAdd(sum, point.position());
        if (!m.beforeCovered)
            ends.push_back({m.contour, m.index - 1, point.enteringControlPoint(), true});
        if (!m.afterCovered)
            ends.push_back({m.contour, m.index + 1, point.exitingControlPoint(), false});
    }
    const Point position = DLPointScale(sum, 1.0 / double(members.size()));

    const qint64 c0 = ends.front().contour;
    std::set<qint64> inC0, inD;
    for (const MergeMember& m : members)
        if (m.contour == c0)
            inC0.insert(m.index);
    const qint64 f = *inC0.begin();
    const Point otherOffset = ends.size() > 1 ? ends[1].offset : Point{};
    const Point entering = ends.front().before ? ends.front().offset : otherOffset;
    const Point exiting = ends.front().before ? otherOffset : ends.front().offset;

    DLPathContour& points = contourAtIndex(c0);
    points[size_t(f)] = points[size_t(f)].pathPointByChangingPosition(position, entering, exiting);
    for (auto it = inC0.rbegin(); it != inC0.rend(); ++it)
        if (*it != f)
            points.erase(points.begin() + *it);

    const bool joinsTwoContours = ends.size() == 2 && ends[1].contour != c0;
    qint64 d = joinsTwoContours ? ends[1].contour : -1;
    qint64 joinIndex = 0;
    if (joinsTwoContours) {
        for (const MergeMember& m : members)
            if (m.contour == d)
                inD.insert(m.index);
        DLPathContour& dPoints = contourAtIndex(d);
        for (auto it = inD.rbegin(); it != inD.rend(); ++it)
            dPoints.erase(dPoints.begin() + *it);
        joinIndex = inD.contains(0) ? 0 : ends[1].neighbour;
    } else if (ends.size() == 2 && inC0.contains(0)) {
        // The two ends of an open contour, or a run across its first point.
        setContourIsClosed(c0, true);
    }

    // Whole contours in the set are merged into the point and disappear.
    platform::IndexSet wholeContours;
    qint64 c0After = c0, dAfter = d;
    for (qint64 c : contoursWithHandles) {
        if (c == c0 || c == d)
            continue;
        wholeContours.add(qsizetype(c));
        c0After -= c < c0 ? 1 : 0;
        dAfter -= c < d ? 1 : 0;
    }
    if (!joinsTwoContours) {
        deleteContoursAtIndexes(wholeContours);
        selectPathPointAtIndex(f, c0After, DLControlPointTypeCentral);
        return;
    }
    // The join carries the selection over to the joined contour.
    selectPathPointAtIndex(f, c0, DLControlPointTypeCentral);
    deleteContoursAtIndexes(wholeContours);
    connectPoint(f, c0After, joinIndex, dAfter);
}

// ---- preview -----------------------------------------------------------------------------

std::optional<BezierPath> DLPath::proposedBezierPathExtensionForPoint(Point point,
                                                                      const DLBezierControlPointGizmo* handle) const
{
    const auto segment = [](const DLPathPoint& from, const DLPathPoint& to) {
        DLPath preview;
        preview.addNewContour() = {from, to};
        return preview.bezierPath();
    };
    if (canClosePath(handle)) {
        const DLPathContour& points = contourAtIndex(selectedContour());
        return segment(points.back(), points.front());
    }
    if (canConnectContours(handle)) {
        const DLSelectedPathPoint s = selectedPathPoint();
        const DLPathPoint& selected = rawPoint(s.index, s.contourIndex);
        const DLPathPoint& hovered = rawPoint(handle->index(), handle->contourIndex());
        const bool selectedLast = s.index == numberOfPointsInContour(s.contourIndex) - 1;
        const bool hoveredLast = handle->index() == numberOfPointsInContour(handle->contourIndex()) - 1;
        if (selectedLast)
            return hoveredLast ? segment(selected, hovered.pathPointBySwappingHandles()) : segment(selected, hovered);
        return hoveredLast ? segment(hovered, selected) : segment(selected.pathPointBySwappingHandles(), hovered);
    }
    if (!handle && canBeExtended()) {
        const bool firstSelected = selectedIndex() == 0;
        auto extended = copy();
        extended->extendFromPoint(point, point);
        const DLPathContour& points = extended->contourAtIndex(selectedContour());
        if (firstSelected)
            return segment(points[0], points[1]);
        return segment(points[points.size() - 2], points.back());
    }
    return std::nullopt;
}
