// A Bézier in resizing frames: besides following its frame as a whole like
// any rectangular graphic (frame compatibility 1), a Bézier can follow point
// by point (compatibility 2): each central point belongs to the smallest
// frame of the group whose rect holds it, or else to the group, and keeps
// its distance to that frame's min or max edge, or scales, per axis. A
// Bézier with a bound point coordinate (compatibility 0) depends on its
// group only. Béziers never limit a frame's minimal size.

#include "model/graphics/DLBezier.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "model/editing/DLGizmo.h"
#include "model/graphics/DLGraphicsFileHelpers.h"

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Value;

namespace {

using dlgraphics::kPath;
// autoresizingContext writes the point assignment under this key, and dependsOnFrame and
// lockedFrameToControlPointDictionary read it back, so all three must use the same string.
const QString kFrameAssignment = QStringLiteral("frameToControlPointDictionary");

// Edges belong to the rect, within the model's tolerance.
bool holds(const Rect& rect, Point p)
{
    // With a right edge at 100, a point at x 100.0005 still counts as inside and one at 100.002
    // does not. A point on an edge shared by two frames is held by both, so the callers' frame
    // order decides between them.
    return p.x >= rect.minX() - 0.001 && p.x <= rect.maxX() + 0.001 && p.y >= rect.minY() - 0.001 &&
           p.y <= rect.maxY() + 0.001;
}

// The scale of a proportional axis; an old frame without extent on that
// axis leaves it unscaled instead of dividing by zero.
double axisScale(qint64 alignment, double oldLength, double newLength)
{
    // Alignment 2 is the proportional case; any other value answers 1, which leaves tangents at
    // their length on that axis.
    if (alignment != 2 || std::abs(oldLength) < 0.001)
        return 1;
    // A frame growing from 100 to 150 gives 1.5, so a tangent component of 10 becomes 15.
    return newLength / oldLength;
}

} // namespace

// ---- frame assignment ----------------------------------------------------------------------

DLBezier::FrameAssignment DLBezier::frameToControlPointDictionary() const
{
    FrameAssignment assignment;
    const auto group = this->group();
    if (!group)
        return assignment;
    // Handles answer positions in shape space while frame rects are in group space, so each
    // position is converted before the test.
    const platform::AffineTransform toGroup = groupFromShapeTransform();
    std::vector<DLBezierControlPointGizmoPtr> candidates;
    // Only central points are assigned; the tangents travel with their point in resizeWithFrame.
    for (const auto& handle : controlPointGizmos())
        if (handle->type() == DLControlPointTypeCentral)
            candidates.push_back(handle);
    for (const auto& frame : group->orderedFrames()) {
        const Rect rect = frame->rectInGroupSpace();
        std::vector<DLBezierControlPointGizmoPtr> remaining;
        // A handle leaves the candidates as soon as one frame holds it, so it belongs to exactly
        // one frame, and with nested frames the earlier one in orderedFrames wins.
        for (const auto& handle : candidates) {
            if (holds(rect, toGroup.transformPoint(handle->position())))
                assignment[frame->key()].push_back(handle);
            else
                remaining.push_back(handle);
        }
        candidates = std::move(remaining);
    }
    // The group's entry is made even when no point is left over, whereas a frame gets an entry
    // only with its first point. Callers test for the mere presence of a key, so in point-by-point
    // mode the group counts as a dependency in any case.
    assignment[group->key()] = std::move(candidates);
    return assignment;
}

std::shared_ptr<DLGraphic> DLBezier::frameForPointAtIndex(qint64 index, qint64 contour) const
{
    const auto group = this->group();
    return group ? frameForPointAtIndex(index, contour, group->orderedFrames()) : nullptr;
}

// Answers for a single point by the same first-match rule as frameToControlPointDictionary. The
// two agree only if the list passed in has the order of the group's orderedFrames; passing it in
// spares fetching it again for each point.
std::shared_ptr<DLGraphic> DLBezier::frameForPointAtIndex(qint64 index, qint64 contour,
                                                          const std::vector<DLGraphicPtr>& orderedFrames) const
{
    const auto group = this->group();
    // A missing path, a contour out of range or an empty contour falls back to the group, which is
    // itself null for a Bézier outside any group. The index is handed on as it is.
    if (!group || !m_path || contour < 0 || contour >= m_path->numberOfContours() ||
        m_path->numberOfPointsInContour(contour) == 0)
        return group;
    const Point p = groupFromShapeTransform().transformPoint(m_path->positionOfPathPointAtIndex(index, contour));
    for (const auto& frame : orderedFrames)
        if (holds(frame->rectInGroupSpace(), p))
            return frame;
    return group;
}

// Packs the assignment into plain values so that it can travel in the autoresizing context;
// frameAssignmentOfValue is the reverse. An empty handle list is kept as an empty array, so its
// key survives the round trip.
Value DLBezier::valueOfFrameAssignment(const FrameAssignment& assignment)
{
    platform::ValueDictionary dictionary;
    for (const auto& [key, handles] : assignment) {
        platform::ValueArray array;
        for (const auto& handle : handles)
            array.push_back(Value(handle));
        dictionary.insert(Value(qint64(key)), Value(std::move(array)));
    }
    return Value(std::move(dictionary));
}

DLBezier::FrameAssignment DLBezier::frameAssignmentOfValue(const Value& value)
{
    FrameAssignment assignment;
    if (value.type() != Value::Type::Dictionary)
        return assignment;
    for (const auto& [key, handles] : value.toDictionary().entries()) {
        // The entry is made before its contents are looked at, because dependsOnFrame asks only
        // whether the key exists. An empty list must therefore still leave its key behind.
        auto& set = assignment[platform::ObjectKey(key.toInteger())];
        if (handles.type() != Value::Type::Array)
            continue;
        for (const Value& handle : handles.toArray())
            if (auto gizmo = handle.objectAs<DLBezierControlPointGizmo>())
                set.push_back(gizmo);
    }
    return assignment;
}

// ---- compatibility, has-frame and dependence -------------------------------------------------

qint64 DLBezier::calculatedFrameCompatibility() const
{
    // One point using a library item is enough to rule out following frames, since its position
    // then comes from its expression.
    for (const auto& [identifier, data] : m_pathPointData)
        if (data && !data->usedLibraryItems().empty())
            return 0;
    return DLPathGraphic::calculatedFrameCompatibility();
}

bool DLBezier::calculatedHasFrame() const
{
    switch (frameCompatibility()) {
    case 1: return DLPathGraphic::calculatedHasFrame();
    case 2: break;
    default: return false;
    }
    const auto group = this->group();
    const FrameAssignment assignment = frameToControlPointDictionary();
    std::vector<DLBezierControlPointGizmoPtr> framed;
    // Collects the points held by real frames; those listed under the group's key count as
    // unframed.
    for (const auto& [key, handles] : assignment)
        if (!group || key != group->key())
            framed.insert(framed.end(), handles.begin(), handles.end());
    // With points selected the answer concerns just these, otherwise the whole path. One framed
    // point among them is enough for true.
    std::vector<DLBezierControlPointGizmoPtr> handles = selection();
    if (handles.empty())
        handles = controlPointGizmos();
    for (const auto& handle : handles)
        for (const auto& other : framed)
            if (handle->representsSameControlPointAsGizmo(*other))
                return true;
    return false;
}

bool DLBezier::dependsOnFrame(const DLGraphic& frame) const
{
    switch (lockedFrameCompatibility()) {
    case 1: return DLPathGraphic::dependsOnFrame(frame);
    case 2: break;
    default: {
        const auto group = this->group();
        return group && group.get() == &frame;
    }
    }
    // During a resize the assignment recorded at its start is used, so a point that crosses a
    // frame's edge on the way does not change its frame halfway through.
    const bool locked = isAutoresizingInProgress() && lockedAutoresizingContext().contains(Value(kFrameAssignment));
    const FrameAssignment assignment = locked ? lockedFrameToControlPointDictionary() : frameToControlPointDictionary();
    return assignment.count(frame.key()) > 0;
}

// Asks the live compatibility and the live assignment, where dependsOnFrame uses the locked
// compatibility and, during a resize, the recorded assignment.
bool DLBezier::dependsOnFrameIgnoringAutoresizingInProgress(const DLGraphic& frame) const
{
    if (frameCompatibility() == 1)
        return DLPathGraphic::dependsOnFrameIgnoringAutoresizingInProgress(frame);
    return frameToControlPointDictionary().count(frame.key()) > 0;
}

// ---- autoresizing --------------------------------------------------------------------------

platform::ValueDictionary DLBezier::autoresizingContext() const
{
    platform::ValueDictionary context = DLPathGraphic::autoresizingContext();
    // A copy is recorded, so that the later steps have an untouched starting shape; without a path
    // an empty one stands in, which keeps lockedAutoresizingPath from answering null.
    context.insert(Value(kPath), Value(m_path ? m_path->copy() : DLPath::path()));
    context.insert(Value(kFrameAssignment), valueOfFrameAssignment(frameToControlPointDictionary()));
    return context;
}

DLPathPtr DLBezier::lockedAutoresizingPath() const
{
    return lockedAutoresizingContext().value(Value(kPath)).objectAs<DLPath>();
}

DLBezier::FrameAssignment DLBezier::lockedFrameToControlPointDictionary() const
{
    return frameAssignmentOfValue(lockedAutoresizingContext().value(Value(kFrameAssignment)));
}

// Moves just the points assigned to this frame, so a group with several frames needs one call for
// each of them. It relies on the context made by autoresizingContext for the starting path, the
// assignment and the transforms.
void DLBezier::resizeWithFrame(const std::shared_ptr<DLGraphic>& frame, const Rect& oldFrameRect,
                               const Rect& newFrameRect)
{
    if (!frame)
        return;
    if (lockedFrameCompatibility() == 1) {
        DLPathGraphic::resizeWithFrame(frame, oldFrameRect, newFrameRect);
        return;
    }
    const platform::ValueDictionary& context = lockedAutoresizingContext();
    const DLPathPtr lockedPath = lockedAutoresizingPath();
    if (!lockedPath || !m_path) {
        platform::softAssertionFailed(QStringLiteral("path not defined in context"));
        return;
    }
    const RecordedState recorded = recordedStateOfContext(context);
    const FrameAssignment assignment = lockedFrameToControlPointDictionary();
    const auto members = assignment.find(frame->key());
    const platform::AffineTransform shapeFromGroup = shapeFromGroupTransform();
    // Starts from the current path and not from the locked one, so points of other frames keep the
    // places that earlier calls gave them.
    auto copy = m_path->copy();
    if (members != assignment.end()) {
        for (const auto& handle : members->second) {
            // Points are always moved from where they were when resizing began.
            if (!lockedPath->isValidControlPoint(*handle) || !copy->isValidControlPoint(*handle))
                continue;
            // The alignment is worked out per axis, from m_path, which stays unchanged during the
            // loop; the moves gathered in the copy cannot influence the points still to come.
            const qint64 ax =
                effectiveAlignmentOfPointAtIndex(handle->index(), handle->contourIndex(), *m_path, true, *frame);
            const qint64 ay =
                effectiveAlignmentOfPointAtIndex(handle->index(), handle->contourIndex(), *m_path, false, *frame);
            // The way into group space uses the transforms recorded at the start, matching the old
            // position. The way back below uses the current transform, because the new path is set
            // in the shape space of now.
            const Point g = recorded.groupFromCanvasTransform.transformPoint(
                recorded.canvasFromShapeTransform.transformPoint(handle->position()));
            const Point moved = DLFrame::newPointForOldPoint(g, oldFrameRect, newFrameRect, ax, ay);
            const double sx = axisScale(ax, oldFrameRect.size.width, newFrameRect.size.width);
            const double sy = axisScale(ay, oldFrameRect.size.height, newFrameRect.size.height);
            Point entering, exiting;
            // The tangents are read from the locked path as vectors relative to the point, so
            // successive steps do not scale vectors that were already scaled. They are only
            // scaled, not moved.
            lockedPath->getPositionOfEnteringControlPoint(&entering, &exiting, *handle);
            copy->setControlPoint(*handle, shapeFromGroup.transformPoint(moved),
                                  Point{entering.x * sx, entering.y * sy}, Point{exiting.x * sx, exiting.y * sy});
        }
    }
    {
        DLChangeBracket changes(document());
        setPath(copy);
    }
    // Must follow setPath, since it compares the bounds at the start with the new bounds of m_path
    // to carry the radial gradient along.
    resizeRadialGradientWithOldRect(lockedPath->bounds(), m_path->bounds(), context);
}

// ---- the inspector's point springs -----------------------------------------------------------

Value DLBezier::readSpringKey(bool horizontal, bool min) const
{
    if (frameCompatibility() == 1)
        return Value(horizontal ? (min ? flexibleMinX() : flexibleMaxX()) : (min ? flexibleMinY() : flexibleMaxY()));
    // As in writeSpringKey, no selection means all points, so the inspector shows the state of the
    // same points it would change.
    std::vector<DLBezierControlPointGizmoPtr> handles = selection();
    if (handles.empty())
        handles = controlPointGizmos();
    return alignmentOfControlPoints(handles, horizontal, min);
}

void DLBezier::writeSpringKey(const Value& value, bool horizontal, bool min)
{
    const bool flexible = value.toBool();
    if (frameCompatibility() == 1) {
        if (horizontal)
            min ? setFlexibleMinX(flexible) : setFlexibleMaxX(flexible);
        else
            min ? setFlexibleMinY(flexible) : setFlexibleMaxY(flexible);
        return;
    }
    std::vector<DLBezierControlPointGizmoPtr> handles = selection();
    if (handles.empty())
        handles = controlPointGizmos();
    // The guard sends didChange when the function is left, after setFlexible has run, so the pair
    // stays balanced on every way out.
    willChange();
    platform::ScopeGuard changed([this] { didChange(); });
    setFlexible(flexible, min, horizontal, handles);
}
