// A Bézier's handles and interface outside the path model: which handles a
// click finds (point handles while editing and on a straight two-point
// line, else the path graphic's), the rubber-band selection of points, the
// drawn interface (outline, orientation arrows, hovered segment, proposed
// extension, point handles with their tangents), and dragging the whole
// graphic. Each drag step starts again from the path and rect recorded at
// the press.

#include "model/graphics/DLBezier.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLBezierEditingSupport.h"
#include "model/graphics/DLGroup.h"
#include "platform/Context.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLModelViewTransformer.h"
#include "artwork/DLStyle.h"
#include "model/graphics/DLGraphicsFileHelpers.h"

#include <cmath>

using platform::BezierPath;
using platform::Point;
using platform::Rect;
using platform::Value;
using namespace bezierediting;

namespace {

using dlgraphics::kPi;
using dlgraphics::minus;
using dlgraphics::plus;

} // namespace

// ---- handles -----------------------------------------------------------------------------

bool DLBezier::isPathControlPointGizmo(const DLGizmo* gizmo)
{
    // Null answers false. makeModificationAtPoint relies on this test before its static_cast to
    // the Bézier handle type.
    return gizmo && gizmo->isMemberOf(DLBezierControlPointGizmo::staticClassInfo().name());
}

bool DLBezier::includeResizeGizmosInHitTesting() const
{
    // A straight two-point line is changed by dragging its ends, which gizmoAtPoint offers in
    // place of the resize handles.
    return !m_isBeingEdited && !isStraightTwoPointLine();
}

bool DLBezier::includeAnchorPositionInHitTesting() const
{
    if (m_isBeingEdited)
        return needsTransformation();
    return DLPathGraphic::includeAnchorPositionInHitTesting();
}

bool DLBezier::includeAnchorRotationInHitTesting() const
{
    if (!showTransformsInterface())
        return false;
    // During editing the two anchor handles exclude each other: the rotation one is offered only
    // when the position one is not. drawInterfaceWithTransformer asks the same two methods, so
    // what is drawn matches what can be hit.
    return !m_isBeingEdited || !includeAnchorPositionInHitTesting();
}

std::shared_ptr<DLGizmo> DLBezier::gizmoAtPoint(const Point& point, const DLModelViewTransformer& transformer)
{
    // Point handles are asked before anything else, so they win where they overlap another handle;
    // among themselves the first hit in list order wins.
    if (m_isBeingEdited || isStraightTwoPointLine())
        for (const auto& handle : controlPointGizmos())
            if (handle->containsPoint(point, transformer))
                return handle;
    return DLPathGraphic::gizmoAtPoint(point, transformer);
}

std::vector<DLBezierControlPointGizmoPtr> DLBezier::selectionInBezierPath(const BezierPath& viewPath,
                                                                          const DLModelViewTransformer& transformer) const
{
    // The band is brought from view to model and then to shape space once, instead of converting
    // every handle the other way. This also holds for a rotated graphic, where the band is no
    // longer upright in shape space.
    BezierPath band = transformer.modelBezierPathForViewBezierPath(viewPath);
    band.transformUsingAffineTransform(shapeFromCanvasTransform());
    std::vector<DLBezierControlPointGizmoPtr> result;
    // Type 0 is the central point, so a band lying over a tangent handle does not select it.
    for (const auto& handle : controlPointGizmos())
        if (handle->type() == 0 && band.containsPoint(handle->position()))
            result.push_back(handle);
    return result;
}

std::optional<BezierPath> DLBezier::hoveredSegmentPathWithTransformer(const DLModelViewTransformer& transformer) const
{
    if (!m_isBeingEdited || !m_insertionIsPossible || !m_path)
        return std::nullopt;
    // The mouse must be near enough to a segment but not too near to an existing point. Both
    // distances are view lengths turned into model units, so they feel the same at every zoom.
    return m_path->bezierPathFromSegmentAtPoint(m_modelMousePoint, insertionTolerance(transformer),
                                                handleMargin(transformer));
}

// ---- the interface -----------------------------------------------------------------------

void DLBezier::drawArrowAtPoint(Point canvasPoint, double degrees, const DLModelViewTransformer& transformer)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // Only the tip is converted to view space; the arrow itself is built in view units and so
    // keeps its size at every zoom.
    const Point tip = transformer.viewPointForModelPoint(canvasPoint);
    context->saveGState();
    // Moving before turning puts the origin on the tip, so the arrow turns about its tip. At 0
    // degrees it points along positive x, with its base 10 units behind.
    context->translateCTM(tip.x, tip.y);
    context->rotateCTM(degrees * kPi / 180);
    BezierPath arrow;
    arrow.moveToPoint({-10, 4.5});
    arrow.lineToPoint({0, 0});
    arrow.lineToPoint({-10, -4.5});
    arrow.closePath();
    arrow.setLineWidth(0);
    foundation::sharpen(arrow);
    context->setFillColor(platform::Color::colorWithCalibratedRed(0.06, 0.682, 0.939, 1));
    context->fillPath(arrow);
    context->restoreGState();
}

void DLBezier::drawInterfaceWithTransformer(const DLModelViewTransformer& transformer)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    const platform::AffineTransform toCanvas = canvasFromShapeTransform();
    // Shape points pass through the canvas to the view; viewPath does the same for whole paths.
    // The transform is taken once for the whole drawing.
    auto toView = [&](Point shapePoint) { return transformer.viewPointForModelPoint(toCanvas.transformPoint(shapePoint)); };
    auto viewPath = [&](const BezierPath& shapePath) {
        return transformer.viewBezierPathForModelBezierPath(shapePath.transformedBy(toCanvas));
    };

    if (m_isBeingEdited) {
        if (includeAnchorPositionInHitTesting())
            drawAnchorForRotation(false, transformer);
    } else {
        DLPathGraphic::drawSpecialInterfaceWithTransformer(transformer);
    }
    if (!isSelected())
        return;
    if (includeAnchorRotationInHitTesting())
        drawAnchorForRotation(true, transformer);
    auto document = this->document();
    const bool usePixelGrid = document ? document->usePixelGrid() : true;
    const bool useGuides = document ? document->useGuides() : true;
    for (const auto& magnet : m_staticMagnetsForEditing)
        magnet->drawWithTransformer(&transformer, usePixelGrid, useGuides);
    // While graphics are dragged only the magnets show.
    if (transformer.isModifyingGraphics() && !transformer.isCreatingGraphics())
        return;

    context->saveGState();
    auto group = this->group();
    // A Bézier that serves as its group's clip gets neither outline nor orientation arrows here.
    if (!(group && group->clip().get() == this)) {
        if (auto outline = drawingPathInShape()) {
            BezierPath path = viewPath(*outline);
            foundation::sharpen(path);
            context->setStrokeColor(DLStyle::selectedGraphicOutlineColor());
            context->setLineWidth(1);
            context->strokePath(path);
        }
        if (document && document->showContourOrientation() && m_path) {
            for (qint64 c = 0; c < m_path->numberOfContours(); ++c) {
                // One point alone has no direction to show.
                const qint64 count = m_path->numberOfPointsInContour(c);
                if (count < 2)
                    continue;
                const DLPathPoint& last = m_path->pathPointAtIndex(count - 1, c);
                Point tail = last.absoluteEnteringControlPoint();
                // Without an entering tangent the tail would lie on the tip and give no angle, so
                // the exiting control point of the point before is used.
                if (DLPointNearlyEqual(tail, last.position()))
                    tail = m_path->pathPointAtIndex(count - 2, c).absoluteExitingControlPoint();
                // The direction is measured on the canvas, so rotation and flips of the graphic
                // are included. From a tail at (0, 0) to a tip at (10, 10) the angle is 45
                // degrees.
                const Point p = toCanvas.transformPoint(last.position());
                const Point t = toCanvas.transformPoint(tail);
                drawArrowAtPoint(p, std::atan2(p.y - t.y, p.x - t.x) * 180 / kPi, transformer);
            }
        }
    }
    if (auto segment = hoveredSegmentPathWithTransformer(transformer)) {
        BezierPath path = viewPath(*segment);
        foundation::sharpen(path);
        context->setStrokeColor(DLStyle::selectedGraphicOutlineColor());
        context->setLineWidth(3);
        context->strokePath(path);
    }
    if (auto proposed = proposedPath(); proposed && !proposed->isEmpty()) {
        BezierPath path = viewPath(*proposed);
        context->setStrokeColor(DLStyle::selectedGraphicOutlineColor());
        context->setLineWidth(1);
        context->strokePath(path);
        // Marks the end of the proposed extension, where the new point would land.
        DLGizmo::drawCircularGizmoAtPoint(path.currentPoint(), true, false, true);
    }
    context->restoreGState();

    if (m_isBeingEdited && !controlPointGizmos().empty()) {
        context->saveGState();
        context->setStrokeColor(DLStyle::selectedControlPointStrokeColor());
        context->setLineWidth(1);
        // All tangent lines are drawn before the first handle, so that the circles lie on top of
        // them.
        for (const auto& handle : controlPointGizmos()) {
            if (handle->type() == 0)
                continue;
            BezierPath tangent;
            tangent.moveToPoint(toView(m_path->positionOfCentralControlPoint(*handle)));
            tangent.lineToPoint(toView(handle->position()));
            context->strokePath(tangent);
        }
        context->restoreGState();
        const auto hovered = hoveredBezierControlPointGizmo();
        // The hovered handle is recognised by the control point it stands for, not by object
        // identity.
        for (const auto& handle : controlPointGizmos())
            DLGizmo::drawCircularGizmoAtPoint(toView(handle->position()), m_path->isSelected(*handle),
                                              hovered && hovered->representsSameControlPointAsGizmo(*handle));
        // A hovered handle takes precedence, so the insertion dot is not shown together with it.
        if (!hovered && m_insertionIsPossible)
            DLGizmo::drawCircularGizmoAtPoint(toView(m_potentialInsertionModelPoint), true, false, true);
    } else if (isStraightTwoPointLine()) {
        DLGizmo::SquareBatch squares;
        for (const auto& handle : controlPointGizmos()) {
            const Point view = toView(handle->position());
            squares.add(view, handle->containsPoint(transformer.viewPointForMouse(), transformer));
        }
    } else {
        drawResizeInterfaceWithTransformer(transformer);
    }
}

// ---- dragging the whole graphic ----------------------------------------------------------

platform::ValueDictionary DLBezier::beginModificationAtPoint(const Point& point, bool onlyAllowMoving,
                                                             const DLModelViewTransformer& transformer)
{
    // Ends the offer to insert a point, so that neither the hovered segment nor the insertion dot
    // is drawn during the drag.
    m_insertionIsPossible = false;
    // An end point of a straight line snaps to the editing magnets.
    updateStaticMagnetsForEditing();
    // The path graphic records the rect, rotation, handle, transforms,
    // anchor and gradient geometry, and turns a first rotation about the
    // centre of the bounds.
    platform::ValueDictionary context = DLPathGraphic::beginModificationAtPoint(point, onlyAllowMoving, transformer);
    context.insert(Value(editkey::startViewPoint), Value(point));
    // The path object itself is recorded, not a copy. makeModificationAtPoint therefore has to
    // copy it before changing anything, or the next step would start from a moved path.
    context.insert(Value(editkey::path), Value(m_path));
    return context;
}

// Runs once per mouse step and branches on the handle recorded at the press; no handle means
// moving the whole graphic. Positions are worked out in the shape space of the press, so the steps
// do not add up and returning to the press point undoes the drag, apart from snapping.
void DLBezier::makeModificationAtPoint(const Point& point, const platform::ValueDictionary& context,
                                       const DLModelViewTransformer& transformer)
{
    if (const auto& dragged = draggedGizmo())
        platform::currentCursorSink().setCursor(dragged->dragCursorForPoint(point, transformer));
    const RecordedState recorded = recordedStateOfContext(context);
    const platform::AffineTransform& S = recorded.shapeFromCanvasTransform;
    const platform::AffineTransform& C = recorded.canvasFromShapeTransform;
    // The press point and, below it, the mouse of now, both in the recorded shape space. Using the
    // current transform here would feed each step's result into the next.
    const Point sd = S.transformPoint(
        transformer.modelPointForViewPoint(context.value(Value(editkey::startViewPoint)).toPoint()));
    const Point s = S.transformPoint(transformer.modelPointForViewPoint(point));
    const Rect R0 = recorded.rectInShapeSpace;
    const auto recordedPath = context.value(Value(editkey::path)).objectAs<DLPath>();
    const DLPathPtr P = recordedPath ? recordedPath->copy() : DLPath::path();
    const Rect B = P->bounds();
    const auto g = context.value(Value(editkey::activeGizmo)).objectAs<DLGizmo>();
    auto canvas = this->canvas();
    const std::vector<DLStaticMagnetPtr> canvasMagnets =
        canvas ? canvas->staticMagnets() : std::vector<DLStaticMagnetPtr>();

    if (isAnchorPositionGizmo(g.get())) {
        // The flag is cleared first so that the anchor can leave its default place, then set again
        // if the drag has ended up at the default origin. This branch and the rotation return
        // before beginChanges, so the begin and end calls stay paired.
        setIsKeepingAnchorAtDefaultPosition(false);
        setAnchorPositionWithModelPoint(s, context, transformer);
        setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin());
        return;
    }
    if (isRotationGizmo(g.get())) {
        setRotationWithModelPoint(s, context, transformer);
        return;
    }

    if (canvas)
        canvas->beginChanges();
    {
        // Lives in this inner block so that it ends before the canvas's endChanges.
        DLGroup::DimensionsChange dimensions(group());
        if (!g) {
            const Point delta = minus(s, sd);
            // The bounds of the recorded path, moved by the mouse distance and taken to the
            // canvas, are what snaps.
            const Rect r = C.transformRect(B.offsetBy(delta.x, delta.y));
            auto magnet = DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(r, selfGraphic(), Value());
            const Point snapped = snap(*this, magnet, canvasMagnets, transformer);
            // Only the correction made by snapping is converted, as a size, so the transform's
            // translation plays no part. On an unrotated graphic with R0 at x 100, a mouse move of
            // 15 and a snap of 2 more give x 117.
            const platform::Size e = S.transformSize(platform::Size{snapped.x - r.origin.x, snapped.y - r.origin.y});
            setX(R0.origin.x + delta.x + e.width, R0.origin.y + delta.y + e.height, width(), height(),
                 DLAnchorModeMoveWithShape, context);
            if (DLUndoManager* um = undoManager())
                um->setActionName(QStringLiteral("Move Graphic"));
        } else if (isPathControlPointGizmo(g.get())) {
            // A dragged end point aligns with the sharpening grid for the border width and with
            // the editing magnets collected at the press, not with the canvas magnets used for
            // moving and resizing.
            std::vector<DLStaticMagnetPtr> targets{DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
                alignmentBorderWidth(), {0, 0}, nullptr, Value(QStringLiteral("point")))};
            targets.insert(targets.end(), m_staticMagnetsForEditing.begin(), m_staticMagnetsForEditing.end());
            auto magnet = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(C.transformPoint(s), selfGraphic(), Value(g));
            const Point snapped = snap(*this, magnet, targets, transformer);
            P->moveControlPoint(static_cast<const DLBezierControlPointGizmo&>(*g), S.transformPoint(snapped), false);
            // The other end stays put on the canvas even when the anchor moved.
            const Point startCorner = C.transformPoint(R0.origin);
            // Compares where the recorded corner was on the canvas with where the current
            // transform puts it. The difference, turned into shape space, is added to the whole
            // path, which cancels a drift caused by earlier steps.
            const Point nowCorner = canvasFromShapeTransform().transformPoint(R0.origin);
            const platform::Size shift = shapeFromCanvasTransform().transformSize(
                platform::Size{startCorner.x - nowCorner.x, startCorner.y - nowCorner.y});
            P->moveByOffset(Point{shift.width, shift.height});
            setPath(P);
        } else if (isGradientGizmo(g.get())) {
            moveSpecialGizmo(g, s, context, transformer);
        } else if (auto resize = std::dynamic_pointer_cast<DLResizeGizmo>(g);
                   resize && B.size.width >= 0.001 && B.size.height >= 0.001) {
            // The offsets are -1, 0 or 1 per axis, 0 being the middle of a side. Bounds without
            // extent in one direction do not get here, so such a path is left as it is.
            const qint64 xo = resize->xOffset(), yo = resize->yOffset();
            const Point c{R0.midX(), R0.midY()};
            const Point h{R0.size.width * double(xo) * 0.5, R0.size.height * double(yo) * 0.5};
            // The distance from the press point to the handle's exact place, added to the mouse so
            // that the handle does not jump. Pressed at 297 for a corner at 300, k is 3; a mouse
            // at 307 then tests 310, and without a snap d is 10.
            const Point k = minus(plus(c, h), sd);
            auto magnet = DLDynamicMagnetPointSide::dynamicMagnetPointWithPosition(
                C.transformPoint(plus(s, k)), DLMagnetPointTypeCorner, selfGraphic(), Value());
            std::vector<DLStaticMagnetPtr> targets;
            // Corner handles also get the diagonal through the recorded centre as a target, on
            // which width and height keep their proportion.
            if (xo != 0 && yo != 0)
                targets.push_back(DLStaticMagnetLineProportional::staticMagnetLineWithLine(
                    DLLine{C.transformPoint(plus(c, h)), C.transformPoint(minus(c, h))}, true, nullptr, Value()));
            targets.insert(targets.end(), canvasMagnets.begin(), canvasMagnets.end());
            const Point d = minus(minus(S.transformPoint(snap(*this, magnet, targets, transformer)), k), sd);
            // The minimum side of an axis moves the origin, the maximum side only the size.
            auto q = [](qint64 o) { return double((o - 1) / 2); };
            const double w = double(xo) * d.x + B.size.width;
            // The integer division makes q -1 for offset -1 and 0 for offsets 0 and 1. With origin
            // 20, width 100 and d.x 10, the minimum side gives width 90 and origin 30, so the far
            // edge stays at 120; the maximum side gives width 110 and origin 20.
            const double nx = B.origin.x - q(xo) * d.x;
            const double hh = double(yo) * d.y + B.size.height;
            const double ny = B.origin.y - q(yo) * d.y;
            // Dragging past the opposite side makes a length negative: width 100 at the maximum
            // side with d.x -130 gives -30. The path is then mirrored about the recorded centre.
            // The factors are just 1 or -1; the size itself comes from setX, which has to follow
            // setPath.
            P->moveByOffset(Point{-c.x, -c.y});
            P->scaleX(w >= 0 ? 1 : -1, hh >= 0 ? 1 : -1);
            P->moveByOffset(c);
            setPath(P);
            // An anchor still at its default place moves along in proportion to the new size; one
            // placed by hand is kept.
            setX(nx, ny, w, hh, isKeepingAnchorAtDefaultPosition() ? DLAnchorModeProportional : DLAnchorModeKeep,
                 context);
        }
    }
    if (canvas)
        canvas->endChanges();
}
