// Point editing of a Bézier: the decision at a press (edit drag or rubber
// band), the edit context, each drag step (insert and drag a point, extend
// the open path, connect or close contours, drag one point or handle, drag
// several points as one rectangle, move the anchor, rotate), the hover with
// its cursors, the editing magnets, the pen tool's creation, deleting,
// nudging and stepping through the points.
//
// A step starts again from the path recorded at the press and installs its
// result moved by the shift of the shape space since then, so the outline
// never jumps when the anchor follows the path's bounds during a drag.

#include "model/graphics/DLBezier.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLBezierEditingSupport.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "platform/Assert.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLModelViewTransformer.h"
#include "model/editing/DLStaticMagnetLineCustom.h"
#include "artwork/DLIcons.h"
#include "model/graphics/DLGraphicsFileHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Point;
using platform::Rect;
using platform::Value;
using namespace bezierediting;

namespace {

using dlgraphics::minus;
using dlgraphics::plus;

// A missing pointer and the shared null item both count as no item, so a caller needs a single
// test for "nothing is set here".
bool isNullItem(const std::shared_ptr<DLLibraryItem>& item)
{
    return !item || item == DLNullItem::nullItem();
}

// Whether a point inserted between the points at index - 1 and index of the
// contour goes onto the pixel grid: the two points lie on one vertical (or
// horizontal) line that is itself on the grid for the stroke width, and the
// handles toward each other have no component across it.
bool insertedPointIsAligned(const DLPath& path, qint64 index, qint64 contour, const platform::AffineTransform& toCanvas,
                            double lineWidth)
{
    // The contour number comes from a lookup, so it is checked before use. With fewer than two
    // points there is no segment to insert into, and the answer is no.
    if (contour < 0 || contour >= path.numberOfContours() || path.numberOfPointsInContour(contour) < 2)
        return false;
    // For index 0, index - 1 is -1. The cyclic index is what lets the segment that runs from the
    // last point back to the first be tested like the others.
    const DLPathPoint& before = path.pathPointAtIndex(path.cyclicPathPointIndex(index - 1, contour), contour);
    const DLPathPoint& after = path.pathPointAtIndex(path.cyclicPathPointIndex(index, contour), contour);
    const Point p = toCanvas.transformPoint(before.position());
    const Point n = toCanvas.transformPoint(after.position());
    // Positions are compared on the canvas because that is where the pixel grid lies. The two x
    // values must match exactly, while the match with the grid tolerates rounding. A control point
    // counts as an offset from its own point, so x == 0 means it does not bend the segment
    // sideways.
    const bool vertical = p.x == n.x && DLNearlyEqual(p.x, DLValueAlignedForLineWidth(p.x, lineWidth)) &&
                          before.exitingControlPoint().x == 0 && after.enteringControlPoint().x == 0;
    const bool horizontal = p.y == n.y && DLNearlyEqual(p.y, DLValueAlignedForLineWidth(p.y, lineWidth)) &&
                            before.exitingControlPoint().y == 0 && after.enteringControlPoint().y == 0;
    return vertical || horizontal;
}

// The canvas point on the pixel grid: to half points with Option, else for the stroke.
Point pixelAligned(Point canvasPoint, double lineWidth)
{
    // Option takes precedence over the stroke width: the half-point rounding does not look at
    // lineWidth at all.
    return optionHeld() ? Point(DLPointRoundToHalf(canvasPoint)) : Point(DLPointAlignedForLineWidth(canvasPoint, lineWidth));
}

} // namespace

// ---- the editing magnets -----------------------------------------------------------------

void DLBezier::updateStaticMagnetsForEditing()
{
    // The list is built anew from the current path and canvas. beginEditingAtPoint,
    // endEditingAtPoint and fineMoveByOffset call this, but a drag step does not, so during a drag
    // the lines stand where the points were at the press.
    auto canvas = this->canvas();
    std::vector<DLStaticMagnetPtr> magnets;
    // What every drag on the canvas snaps to (layout, icon and user guides);
    // the canvas's own drag targets are emptied on the way.
    if (canvas)
        magnets = canvas->generalCanvasMagnets();
    magnets.push_back(DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
        alignmentBorderWidth(), {0, 0}, nullptr, Value(QStringLiteral("point"))));
    const platform::AffineTransform toCanvas = canvasFromShapeTransform();
    for (const auto& handle : controlPointGizmos()) {
        // Type 0 is the path point itself, the other types are the handles that belong to a point.
        // Handles get no guide lines here.
        if (handle->type() != 0)
            continue;
        const Point p = toCanvas.transformPoint(handle->position());
        // Two lines cross in each path point, given by the point and a second one a unit away. A
        // point at (30, 40) on the canvas yields (30, 40)-(31, 40) and (30, 40)-(30, 41). Both
        // carry the gizmo as user info, the same kind of value that a single-point drag puts on
        // its own magnet.
        magnets.push_back(DLStaticMagnetLine::staticMagnetLineWithLine(DLLine{p, {p.x + 1, p.y}}, true, nullptr,
                                                                       Value(handle)));
        magnets.push_back(DLStaticMagnetLine::staticMagnetLineWithLine(DLLine{p, {p.x, p.y + 1}}, true, nullptr,
                                                                       Value(handle)));
    }
    if (canvas) {
        for (const auto& graphic : canvas->allGraphics()) {
            auto other = std::dynamic_pointer_cast<DLBezier>(graphic);
            // This Bézier's own points are left out because they already have the lines above.
            // Graphics of other kinds and Béziers without a path have no points to offer.
            if (!other || other.get() == this || !other->path())
                continue;
            // Each graphic has its own shape space, so its points go through its own transform.
            // Using toCanvas of this Bézier would misplace them.
            const platform::AffineTransform otherToCanvas = other->canvasFromShapeTransform();
            for (const auto& contour : other->path()->contours())
                for (const DLPathPoint& point : contour)
                    magnets.push_back(DLStaticMagnetPoint::staticMagnetPointWithPosition(
                        otherToCanvas.transformPoint(point.position()), other, Value()));
        }
    }
    // The 45° cross (it attracts only while Shift is held).
    std::optional<Point> crossCentre;
    // While editing, the cross sits on the point that the selected gizmo belongs to, even if that
    // gizmo is a handle. Without such a selection it falls back to the first point of the first
    // contour.
    if (m_isBeingEdited && m_path) {
        if (auto selected = selectedControlPointGizmo())
            crossCentre = m_path->positionOfCentralControlPoint(*selected);
        else if (m_path->numberOfContours() > 0 && m_path->numberOfPointsInContour(0) > 0)
            crossCentre = m_path->positionOfPathPointAtIndex(0, 0);
        // A path without points has nowhere to put it.
    } else if (isStraightTwoPointLine()) {
        // Outside editing, a straight line of two points is pulled by one end, so the cross goes
        // to the other end: the path point that is not the hovered one. The shape origin stands in
        // until the loop finds it.
        if (auto hovered = hoveredBezierControlPointGizmo()) {
            crossCentre = Point{0, 0};
            for (const auto& handle : controlPointGizmos())
                if (handle->type() == 0 && !handle->representsSameControlPointAsGizmo(*hovered))
                    crossCentre = handle->position();
        }
    }
    // The centre was collected in shape space and becomes a canvas point here, like the other
    // magnets in the list.
    if (crossCentre)
        magnets.push_back(DLStaticMagnetCross::staticMagnetCrossWithCenter(toCanvas.transformPoint(*crossCentre),
                                                                           nullptr, Value()));
    setStaticMagnetsForEditing(DLMagnetController::sortMagnets(std::move(magnets)));
}

void DLBezier::clearStaticMagnetsForEditing()
{
    setStaticMagnetsForEditing({});
}

void DLBezier::unuseStaticMagnetsForEditing()
{
    // The magnets stay in the list and merely lose their used mark. Hovering calls this when an
    // insertion is possible, because the mouse is not snapped then and an earlier hit would
    // otherwise stay marked.
    for (const auto& magnet : m_staticMagnetsForEditing)
        magnet->setIsUsed(false);
}

// ---- the press -----------------------------------------------------------------------------

bool DLBezier::wantsEditAtPoint(const Point& point, const DLModelViewTransformer& transformer)
{
    if (!m_path)
        return false;
    // With the pen on an extendable path, a press anywhere is an edit, so this comes before the
    // tests that depend on the position. The remaining cases need a gizmo or a piece of the
    // outline under the mouse.
    if (m_wantsExtension && m_path->canBeExtended())
        return true;
    if (gizmoAtPoint(point, transformer))
        return true;
    // The path is stored in shape space, so the view point passes through the canvas first and
    // then through the inverse shape transform.
    const Point s = shapeFromCanvasTransform().transformPoint(transformer.modelPointForViewPoint(point));
    return m_path->canInsertNewPathPointAtPoint(s, insertionTolerance(transformer), handleMargin(transformer));
}

bool DLBezier::canExtendToPoint(const Point& point, const DLModelViewTransformer& transformer)
{
    // This is narrower than wantsEditAtPoint: a press that would insert a point or grab a gizmo
    // does not count as an extension. The order agrees with makeEditAtPoint, which extends as the
    // last resort.
    if (!m_path || !m_wantsExtension || !m_path->canBeExtended())
        return false;
    const Point s = shapeFromCanvasTransform().transformPoint(transformer.modelPointForViewPoint(point));
    if (m_path->canInsertNewPathPointAtPoint(s, insertionTolerance(transformer), handleMargin(transformer)))
        return false;
    return !gizmoAtPoint(point, transformer);
}

platform::ValueDictionary DLBezier::beginEditingAtPoint(const Point& point, const DLModelViewTransformer& transformer)
{
    // The preview of an insertion belongs to hovering and ends with the press.
    m_insertionIsPossible = false;
    auto gizmo = gizmoAtPoint(point, transformer);
    setDraggedGizmo(gizmo);
    if (gizmo)
        platform::currentCursorSink().setCursor(gizmo->dragCursorForPoint(point, transformer));
    // The magnets have to be rebuilt before the snap below, which reads the member list. Otherwise
    // the press would snap to the points as they were at the last rebuild.
    updateStaticMagnetsForEditing();
    const Point m = transformer.modelPointForViewPoint(point);
    const Point aligned = snap(*this, DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(m, nullptr, Value()),
                               m_staticMagnetsForEditing, transformer);

    platform::ValueDictionary context;
    context.insert(Value(editkey::startViewPoint), Value(point));
    context.insert(Value(editkey::alignedStartViewPoint), Value(transformer.viewPointForModelPoint(aligned)));
    // makeEditAtPoint copies this path before changing it, so the recorded one keeps the state of
    // the press for the following steps.
    context.insert(Value(editkey::path), Value(m_path));
    context.insert(Value(DLContextKey::rectInShapeSpace), Value(rectInShapeSpace()));
    context.insert(Value(DLContextKey::anchor), Value(anchor()));
    // An empty value is meaningful: a drag step reads it as a press beside all gizmos and then
    // inserts or extends.
    context.insert(Value(editkey::activeGizmo), gizmo ? Value(gizmo) : Value());
    // The transforms of the press go in under their names, since the recorded path and rect have
    // meaning only together with the shape space they were taken in.
    for (const auto& [name, transform] : transformations())
        context.insert(Value(name), DLValueWithTransform(transform));
    return context;
}

// ---- one drag step -------------------------------------------------------------------------

void DLBezier::makeEditAtPoint(const Point& point, const platform::ValueDictionary& context,
                               const DLModelViewTransformer& transformer)
{
    if (const auto& dragged = draggedGizmo())
        platform::currentCursorSink().setCursor(dragged->dragCursorForPoint(point, transformer));
    auto canvas = this->canvas();
    // This is paired with endChanges at the end of the method. An early return in between would
    // leave the canvas with an open change.
    if (canvas)
        canvas->beginChanges();

    const RecordedState recorded = recordedStateOfContext(context);
    // S and C are the transforms of the press, not the current ones. The recorded path is in that
    // old shape space, and an anchor that moved in an earlier step would shift every conversion.
    const platform::AffineTransform& S = recorded.shapeFromCanvasTransform;
    const platform::AffineTransform& C = recorded.canvasFromShapeTransform;
    const Point vd = context.value(Value(editkey::startViewPoint)).toPoint();
    const Point md = transformer.modelPointForViewPoint(vd);
    const Point m = transformer.modelPointForViewPoint(point);
    const Point sd = S.transformPoint(md);
    const Point s = S.transformPoint(m);
    const auto recordedPath = context.value(Value(editkey::path)).objectAs<DLPath>();
    // Working on a copy is what makes steps repeatable: ten steps with the mouse at the same place
    // give the same path as one. If the context holds no path, the step starts from an empty one.
    const DLPathPtr P = recordedPath ? recordedPath->copy() : DLPath::path();
    const auto g = context.value(Value(editkey::activeGizmo)).objectAs<DLGizmo>();
    // This is compared in view points, so it does not depend on the zoom. A click without movement
    // inserts or selects, but does not drag the point to a magnet.
    const bool unmoved = DLPointNearlyEqual(point, vd);
    const double tolerance = insertionTolerance(transformer);
    const double margin = handleMargin(transformer);
    const double lineWidth = alignmentBorderWidth();
    auto self = selfGraphic();
    Point q = s;

    if (!g) {
        // The test uses the press point sd, not the current mouse point. The choice between
        // inserting and extending therefore stays the same however far the mouse travels.
        if (P->canInsertNewPathPointAtPoint(sd, tolerance, margin)) {
            double parameter = 0;
            qint64 contour = 0;
            // The index has to be asked for before the insertion, because insertedPointIsAligned
            // looks at the two neighbours as they were without the new point.
            const qint64 index = P->insertionIndexForNewPathPointAtPoint(sd, tolerance, margin, &parameter, &contour);
            const bool aligned = insertedPointIsAligned(*P, index, contour, C, lineWidth);
            P->insertNewPathPointAtPoint(sd, tolerance, margin);
            // The insertion is expected to leave the new point selected, which is how it is found
            // again here. If there is no selected control point, the path keeps the plain
            // insertion.
            if (auto K = P->selectedControlPointForGraphic(self)) {
                if (aligned)
                    P->moveControlPoint(*K, S.transformPoint(pixelAligned(C.transformPoint(K->position()), lineWidth)),
                                        optionHeld());
                if (!unmoved) {
                    // The point moves by the distance of the mouse rather than jumping to it. If
                    // the press at (100, 50) inserted a point at (101, 50) and the mouse is now at
                    // (110, 60), the snap starts from (111, 60).
                    const Point start = plus(C.transformPoint(K->position()), minus(m, md));
                    const Point snapped = snap(*this, DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(
                                                          start, nullptr, Value()),
                                               m_staticMagnetsForEditing, transformer);
                    P->moveControlPoint(*K, S.transformPoint(snapped), false);
                }
            }
        } else if (m_wantsExtension && P->canBeExtended()) {
            const Point t = unmoved ? sd : s;
            const Point snapped = snap(*this,
                                       DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(C.transformPoint(t),
                                                                                            nullptr, Value()),
                                       m_staticMagnetsForEditing, transformer);
            // The snapped press point was stored as a view point, so it takes the way back through
            // the canvas into the recorded shape space.
            const Point f = S.transformPoint(
                transformer.modelPointForViewPoint(context.value(Value(editkey::alignedStartViewPoint)).toPoint()));
            P->extendFromPoint(f, S.transformPoint(snapped));
        } else {
            platform::logLine(QStringLiteral("Bezier edit step with neither an insertion nor an extension"));
        }
        setPathConsideringChangedAnchorWithContext(P, context);
    } else if (isPathControlPointGizmo(g.get())) {
        // The cast is unchecked and relies on the test in the condition above.
        const auto handle = std::static_pointer_cast<DLBezierControlPointGizmo>(g);
        // Connecting two contours is tried before closing one. In both cases the outcome depends
        // on the pressed handle alone, so further dragging does not move the joined point.
        if (m_wantsExtension && P->canConnectContours(handle.get())) {
            P->connectContours(handle.get());
        } else if (m_wantsExtension && P->canClosePath(handle.get())) {
            P->closePath(*handle);
            // A lone contour closed by the pen gets a visible fill.
            if (isNullItem(fill()) && m_path && m_path->numberOfContours() == 1)
                if (auto library = this->library())
                    setFill(library->grayColor());
        } else {
            // Pressing an unselected handle makes it the whole selection. Pressing one that is
            // already selected leaves the selection alone, so that several points can be dragged
            // by any one of them.
            if (!P->isSelected(*handle))
                P->setSelectedControlPoints({handle});
            if (!unmoved) {
                const auto selected = P->selectedControlPointsForGraphic(self);
                if (selected.size() < 2) {
                    // A single point or handle goes to the mouse itself, unlike a freshly inserted
                    // point, which keeps its distance to the mouse.
                    auto magnet = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(m, nullptr, Value(g));
                    std::vector<DLStaticMagnetPtr> targets;
                    // A handle uses its own short list instead of the general magnets: the cross
                    // through its path point, that path point, the pixel grid and the custom
                    // guides. Snapping onto the path point gives the handle zero length.
                    if (handle->type() != 0) {
                        const Point c = C.transformPoint(P->positionOfCentralControlPoint(*handle));
                        targets.push_back(DLStaticMagnetCross::staticMagnetCrossWithCenter(c, nullptr, Value()));
                        targets.push_back(DLStaticMagnetPoint::staticMagnetPointWithPosition(
                            c, nullptr, Value(QStringLiteral("ignoreKeyboardSwitch"))));
                        targets.push_back(DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
                            lineWidth, {0, 0}, nullptr, Value()));
                        if (canvas)
                            for (const auto& guide : canvas->customLineMagnets())
                                targets.push_back(guide);
                    } else {
                        targets = m_staticMagnetsForEditing;
                    }
                    const Point snapped = snap(*this, magnet, targets, transformer);
                    P->moveControlPoint(*handle, S.transformPoint(snapped), optionHeld());
                } else {
                    // The selection moves as one rectangle, on the grid from its start corner.
                    Point r0{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
                    // The start corner is the smallest x and the smallest y, which may come from
                    // different points: (10, 40) and (30, 20) give (10, 20).
                    for (const auto& h : selected) {
                        const Point p = C.transformPoint(h->position());
                        r0 = {std::min(r0.x, p.x), std::min(r0.y, p.y)};
                    }
                    // The list is copied because the extra grid applies to this rectangle alone
                    // and must not end up in the member list.
                    std::vector<DLStaticMagnetPtr> targets = m_staticMagnetsForEditing;
                    targets.push_back(DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
                        lineWidth, r0, nullptr, Value(QStringLiteral("rect"))));
                    const Point delta = minus(m, md);
                    // The bounds of the moved positions (a single point is an
                    // empty rectangle, which a union would drop).
                    Point low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
                    Point high{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
                    platform::ValueArray userInfo;
                    for (const auto& h : selected) {
                        // Continuing the example with a delta of (5, 0): the moved points are (15,
                        // 40) and (35, 20), so low is (15, 20), high is (35, 40) and R is 20 by
                        // 20.
                        const Point p = plus(C.transformPoint(h->position()), delta);
                        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
                        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
                        userInfo.push_back(Value(h));
                    }
                    const Rect R(low.x, low.y, high.x - low.x, high.y - low.y);
                    const Point snapped = snap(
                        *this, DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(R, nullptr, Value(userInfo)),
                        targets, transformer);
                    // The snap may shift the corner further, and that difference is added to the
                    // mouse movement. If the corner (15, 20) snaps to (16, 20), the total is (5,
                    // 0) + (1, 0) = (6, 0).
                    const Point e = plus(delta, minus(snapped, R.origin));
                    // The total is a distance, not a place, so it is converted as a size.
                    // Converting it as a point would add the translation of the transform.
                    const platform::Size shapeOffset = S.transformSize(platform::Size{e.x, e.y});
                    for (const auto& h : selected)
                        P->moveControlPoint(*h, plus(h->position(), Point{shapeOffset.width, shapeOffset.height}),
                                            false);
                }
            }
        }
        setPathConsideringChangedAnchorWithContext(P, context);
    } else if (isAnchorPositionGizmo(g.get())) {
        // The flag is switched off before the anchor is placed and then derived from the result:
        // an anchor dropped on its default position follows the default again.
        setIsKeepingAnchorAtDefaultPosition(false);
        setAnchorPositionWithModelPoint(s, context, transformer);
        setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin());
        // The anchor is the origin of shape space, so with the anchor under the mouse the mouse
        // point is zero. The corrections below are added to that.
        q = Point{0, 0};
    } else if (isRotationGizmo(g.get())) {
        // Rotation changes no path point, so no path is installed in this branch.
        setRotationWithModelPoint(s, context, transformer);
    }

    // q is still measured from the anchor of the press. If the anchor went from (50, 50) to (55,
    // 50) during this step, q changes by (-5, 0) and so marks the same place from the new origin.
    if (shouldMoveAnchorToDefaultPosition())
        q = plus(q, minus(recorded.anchor, anchor()));
    // The same correction for a group whose own origin moved on the canvas as its contents
    // changed.
    q = plus(q, minus(recorded.canvasFromGroupTransform.transformPoint({0, 0}),
                      canvasFromGroupTransform().transformPoint({0, 0})));
    m_modelMousePoint = q;
    if (canvas)
        canvas->endChanges();
}

void DLBezier::endEditingAtPoint(const Point&, const platform::ValueDictionary&, const DLModelViewTransformer&)
{
    // The points have moved since the press, so the guide lines are rebuilt around their final
    // positions.
    updateStaticMagnetsForEditing();
}

// The offset is how far the shape origin has moved since the press, with the sign reversed. In an
// unscaled, unrotated group, an origin that went from (100, 100) to (110, 100) gives (-10, 0): a
// point at (20, 0) becomes (10, 0) and still lies at 120 on the canvas.
Point DLBezier::changedTransformationCorrectionOffsetWithContext(const platform::ValueDictionary& context) const
{
    const RecordedState recorded = recordedStateOfContext(context);
    const Point then = recorded.canvasFromShapeTransform.transformPoint({0, 0});
    const Point now = canvasFromShapeTransform().transformPoint({0, 0});
    const platform::Size o = groupFromCanvasTransform().transformSize(platform::Size{then.x - now.x, then.y - now.y});
    return {o.width, o.height};
}

void DLBezier::setPathConsideringChangedAnchorWithContext(const DLPathPtr& path, const platform::ValueDictionary& context)
{
    // The passed path itself is moved, so a caller must hand over its own copy. Passing the
    // recorded path would add the offset again at each step.
    path->moveByOffset(changedTransformationCorrectionOffsetWithContext(context));
    setPath(path);
}

// ---- hover ---------------------------------------------------------------------------------

std::optional<platform::Cursor> DLBezier::hoverAtPointWhileEditing(const Point& point,
                                                                   const DLModelViewTransformer& transformer)
{
    if (!m_path)
        return std::nullopt;
    const platform::AffineTransform toShape = shapeFromCanvasTransform();
    const platform::AffineTransform toCanvas = canvasFromShapeTransform();
    Point m = transformer.modelPointForViewPoint(point);
    const Point s = toShape.transformPoint(m);
    const double tolerance = insertionTolerance(transformer);
    const double margin = handleMargin(transformer);

    // These two notices are closed in reverse order below. A return must not be added in between.
    willChange();
    willChangeInterface();
    {
        // The inner block ends the lifetime of this object before didChangeInterface and didChange
        // are sent.
        DLGroup::DimensionsChange dimensions(group());
        Point p;
        m_insertionIsPossible = m_path->getPotentialInsertionPoint(&p, s, tolerance, margin);
        if (m_insertionIsPossible) {
            double parameter = 0;
            qint64 contour = 0;
            const qint64 index = m_path->insertionIndexForNewPathPointAtPoint(s, tolerance, margin, &parameter, &contour);
            const double lineWidth = alignmentBorderWidth();
            // This is the same alignment test as in makeEditAtPoint, so the previewed point
            // appears where a press would insert it.
            if (insertedPointIsAligned(*m_path, index, contour, toCanvas, lineWidth))
                p = toShape.transformPoint(pixelAligned(toCanvas.transformPoint(p), lineWidth));
            unuseStaticMagnetsForEditing();
        }
        // The value is stored in either case, but it means something only while
        // m_insertionIsPossible is true.
        m_potentialInsertionModelPoint = p;
        // The mouse snaps only when the next press could extend the path. This must happen before
        // m is converted below, since the stored mouse point is the snapped one.
        if (m_wantsExtension && m_path->canBeExtended() && !m_insertionIsPossible)
            m = snap(*this, DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(m, nullptr, Value()),
                     m_staticMagnetsForEditing, transformer);
        m_modelMousePoint = toShape.transformPoint(m);
        m_currentInsertionTolerance = tolerance;
        m_currentInsertionSafeMargin = margin;
    }
    didChangeInterface();
    didChange();

    // The cursor follows a fixed precedence: insertion first, then the hovered gizmo, then
    // extension. An empty result means that this Bézier asks for no particular cursor.
    if (m_insertionIsPossible)
        return DLIcons::cursorPenAdd();
    if (auto hovered = hoveredGizmo()) {
        // The cast gives null for a gizmo of another kind. The kind is tested before canClosePath
        // is asked, and such a gizmo then supplies its own cursor.
        auto handle = std::dynamic_pointer_cast<DLBezierControlPointGizmo>(hovered);
        if (m_wantsExtension && isPathControlPointGizmo(handle.get()) && m_path->canClosePath(handle.get()))
            return DLIcons::cursorPenClose();
        return hovered->hoverCursorForPoint(point, transformer);
    }
    if (m_wantsExtension && m_path->canBeExtended())
        return DLIcons::cursorPenAdd();
    return std::nullopt;
}

// ---- the pen tool --------------------------------------------------------------------------

void DLBezier::createFromPoint(const Point& start, const Point& end, bool, const DLModelViewTransformer& transformer,
                               const platform::ValueDictionary&)
{
    m_wantsExtension = true;
    const double lineWidth = alignmentBorderWidth();
    const platform::AffineTransform toGroup = groupFromCanvasTransform();
    // Alignment happens in canvas coordinates, before the conversion into the group. In a group
    // with an offset or scale, the aligned values would no longer match the pixel grid if the
    // order were reversed.
    const Point a = toGroup.transformPoint(DLPointAlignedForLineWidth(transformer.modelPointForViewPoint(start), lineWidth));
    const Point b = toGroup.transformPoint(DLPointAlignedForLineWidth(transformer.modelPointForViewPoint(end), lineWidth));
    const Point e = snap(*this, DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(b, nullptr, Value()),
                         {DLStaticMagnetCross::staticMagnetCrossWithCenter(a, nullptr, Value())}, transformer);
    // Placing the anchor on the start point makes that point the origin of shape space, which is
    // why the path below starts at {0, 0}.
    setAnchorX(a.x);
    setAnchorY(a.y);
    // The vector points from the end of the drag back to the start: a = (10, 10) and e = (30, 10)
    // give (-20, 0).
    auto path = DLPath::pathStartingInPoint({0, 0}, minus(a, e));
    // This conversion depends on the anchor, so it has to follow the two setters above.
    m_modelMousePoint = shapeFromGroupTransform().transformPoint(e);
    setPath(path);
}

// ---- keys ----------------------------------------------------------------------------------

void DLBezier::deleteWhileEditing()
{
    changePathCopy([](DLPath& p) { p.deleteSelection(); });
}

void DLBezier::fineMoveByOffset(const Point& offset)
{
    auto canvas = this->canvas();
    if (canvas)
        canvas->beginChanges();
    if (m_isBeingEdited) {
        // The offset arrives in canvas units and is converted as a size, so scale and rotation
        // count but the position of the shape does not.
        const platform::Size d = shapeFromCanvasTransform().transformSize(platform::Size{offset.x, offset.y});
        const bool alternative = optionHeld() || commandHeld();
        changePathCopy([&](DLPath& p) { p.moveSelectionByOffset(Point{d.width, d.height}, alternative); });
        // The guide lines run through the path points, which have just moved.
        updateStaticMagnetsForEditing();
    } else {
        // Like a rectangular graphic: from the locked rect, in the space the
        // lock recorded.
        const platform::ValueDictionary& context = lockedAutoresizingContext();
        const platform::Size d =
            recordedStateOfContext(context).shapeFromCanvasTransform.transformSize(platform::Size{offset.x, offset.y});
        const Point from = autoresizingRectInShape().origin;
        // The new position is the locked origin plus the offset, not the current position plus the
        // offset. With a locked origin of (10, 10), an offset of (3, 0) leads to (13, 10) wherever
        // the graphic is now, as long as the transform neither scales nor rotates.
        setX(from.x + d.width, from.y + d.height, width(), height(), DLAnchorModeMoveWithShape, context);
    }
    if (canvas)
        canvas->endChanges();
}

void DLBezier::selectPreviousPathPoint()
{
    // Stepping makes sense only among visible points, so outside editing or without a path nothing
    // happens and no notice is sent.
    if (!m_isBeingEdited || !m_path)
        return;
    // The selection lives in the path and is changed in place, without a copy and without setPath.
    // These notices are therefore what announces the change.
    willChangeSelection();
    m_path->selectPreviousPathPoint();
    didChangeSelection();
}

void DLBezier::selectSubsequentPathPoint()
{
    if (!m_isBeingEdited || !m_path)
        return;
    // As in selectPreviousPathPoint, the change has to lie between the two notices, because m_path
    // is modified directly.
    willChangeSelection();
    m_path->selectSubsequentPathPoint();
    didChangeSelection();
}
