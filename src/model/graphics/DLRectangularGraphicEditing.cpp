// Direct manipulation of a rectangular graphic on the canvas: its handles
// (resize squares, anchor, rotation ring) and how a click finds them, one
// drag as the canvas view runs it (begin, make per mouse event, end), the
// move / resize / anchor / rotation gestures with their snapping targets,
// creation from two points, nudges, pixel sharpening, and the interface
// drawing of a selected graphic.
//
// Every step of a drag measures from the state recorded in the context at
// begin, so the steps never accumulate rounding.

#include "model/graphics/DLRectangularGraphic.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLGroup.h"
#include "platform/Context.h"
#include "platform/Services.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"
#include "model/editing/DLModelViewTransformer.h"
#include "model/editing/DLStaticMagnetLineCustom.h"
#include "artwork/DLStyle.h"
#include "model/graphics/DLGraphicsFileHelpers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using platform::Point;
using platform::Rect;
using platform::Value;

namespace {

namespace key {
// Entries that only the gestures here use, next to the shared DLContextKey ones.
// beginModificationAtPoint() has to write them, as the later steps read them back by the same
// strings.
const QString startViewPoint = QStringLiteral("startViewPoint");
const QString rotation = QStringLiteral("rotation");
const QString activeGizmo = QStringLiteral("activeGizmo");
} // namespace key

// Resize handles: offsets in their fixed order (minimum y first).
constexpr int kResizeOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// Where the resize handle of offset `o` sits on the rectangle.
Point resizeHandlePosition(const Rect& r, const int (&o)[2])
{
    // An offset of -1, 0 or 1 picks the minimum side, the middle or the maximum side of an axis.
    // For origin (10, 20) and size 100 by 40, offset {1, 0} gives (110, 40).
    return {r.midX() + o[0] * r.size.width / 2, r.midY() + o[1] * r.size.height / 2};
}

// A resize handle this close to a shown anchor (view points) gives way to it.
constexpr double kAnchorClearance = 10;

using dlgraphics::kPi;
using dlgraphics::minus;

// Whether whatever is drawn within `reach` view points of `box` (view
// points) can touch no device pixel inside the context's clip. Only with
// nothing that reaches beyond a shape's own pixels: no shadow, and the
// normal blend mode.
bool viewBoxMissesTheClip(const platform::Context& context, const Rect& box, double reach)
{
    // False is the answer in every doubtful case, here and below: it only means that the drawing
    // goes ahead, whereas a wrong true would lose pixels.
    if (context.shadow() || context.blendMode() != platform::BlendMode::Normal)
        return false;
    // Both rects are taken to device space, because the rounding to whole pixels below has a
    // meaning only there.
    const platform::AffineTransform ctm = context.ctm();
    const Rect touched = ctm.transformRect(box.insetBy(-reach, -reach)).standardized();
    const Rect clip = ctm.transformRect(context.clipBoundingBox()).standardized();
    // An infinite or undefined edge would make the comparisons below meaningless, so it counts as
    // "may touch".
    for (const double v : {touched.minX(), touched.maxX(), touched.minY(), touched.maxY(), clip.minX(), clip.maxX(),
                           clip.minY(), clip.maxY()})
        if (!std::isfinite(v))
            return false;
    // The clip is widened to whole pixels, since a pixel it only partly covers can still be
    // painted. With a clip ending at 100.4, a box starting at 100.6 counts as touching and one
    // starting at 101 as missing.
    return touched.maxX() <= std::floor(clip.minX()) || touched.minX() >= std::ceil(clip.maxX())
           || touched.maxY() <= std::floor(clip.minY()) || touched.minY() >= std::ceil(clip.maxY());
}

// Whether square handles centred at `views` (view points, each moved onto
// the pixel centre, its stroke half a point beyond the square) can touch no
// device pixel inside the context's clip.
bool squareHandlesMissTheClip(const platform::Context& context, const Point* views, size_t count)
{
    // Without a point the box below would keep its inverted infinite edges.
    if (count == 0)
        return false;
    // Starts inside out, so that the first point sets all four edges.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (size_t k = 0; k < count; ++k) {
        minX = std::min(minX, views[k].x);
        minY = std::min(minY, views[k].y);
        maxX = std::max(maxX, views[k].x);
        maxY = std::max(maxY, views[k].y);
    }
    // The half-pixel move, the half line width and a pixel to spare.
    return viewBoxMissesTheClip(context, Rect(minX, minY, maxX - minX, maxY - minY), DLStyle::controlPointRadius() + 3);
}

// Whether the selection outline of `graphic`, stroked one point wide with
// the context's settings, can touch no device pixel inside the context's
// clip; asked before the outline is made, as most of a large selection lies
// out of view. The bound is the graphic's boundary, made from the same path
// (a group has none, and is not asked), its box mapped to the view, grown by
// what sharpening can move a point, the stroke's farthest miter or cap, and
// a pixel to spare.
bool selectionOutlineMissesTheClip(const platform::Context& context, DLRectangularGraphic& graphic,
                                   const DLModelViewTransformer& transformer)
{
    const platform::BezierPath& boundary = graphic.boundaryInCanvasSpace();
    // An empty path gives no usable bound, so the question is left open and the outline is handled
    // in the normal way.
    if (boundary.isEmpty())
        return false;
    // A Bézier curve lies within the hull of its control points, so this box encloses the path
    // without the curve's extremes being worked out.
    const Rect b = boundary.controlPointBounds();
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    // All four corners are mapped and a new box is taken around them, which holds even if the
    // mapping flips an axis.
    for (const Point corner :
         {Point{b.minX(), b.minY()}, Point{b.maxX(), b.minY()}, Point{b.minX(), b.maxY()}, Point{b.maxX(), b.maxY()}}) {
        const Point v = transformer.viewPointForModelPoint(corner);
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    // A limit that is not finite or lies below 1 cannot bound a miter; 10 is used in its place.
    double miter = context.miterLimit();
    if (!std::isfinite(miter) || miter < 1)
        miter = 10;
    // One point for sharpening, half the line width times the longest miter, and one to spare: a
    // limit of 10 gives 1 + 5 + 1 = 7. The √2 covers the corner of a square cap when the miter
    // limit is smaller than that.
    const double reach = 1 + 0.5 * std::max(miter, M_SQRT2) + 1;
    return viewBoxMissesTheClip(context, Rect(minX, minY, maxX - minX, maxY - minY), reach);
}

double distance(Point a, Point b)
{
    return DLVectorLength(Point{a.x - b.x, a.y - b.y});
}

// How near a resize handle a view point hits it (the same for every handle).
double resizeHandleHitRadius()
{
    // A throwaway handle without a graphic is asked once and the answer kept, so hit testing needs
    // no object just to learn the radius.
    static const double radius = DLResizeGizmo::gizmoAtPosition(Point{}, 0, 0, nullptr)->hitRadius();
    return radius;
}

// The defaults serve a graphic that has no document: both the pixel grid and the guides then take
// part in snapping.
struct Settings {
    bool usePixelGrid = true;
    bool useGuides = true;
};

Settings documentSettings(const DLGraphic& graphic)
{
    auto document = graphic.document();
    return document ? Settings{document->usePixelGrid(), document->useGuides()} : Settings{};
}

std::vector<DLStaticMagnetPtr> canvasStaticMagnets(const DLGraphic& graphic)
{
    // A graphic outside a canvas simply has no targets here; the callers can still add their own.
    auto canvas = graphic.canvas();
    return canvas ? canvas->staticMagnets() : std::vector<DLStaticMagnetPtr>();
}

DLDynamicMagnetPtr align(const DLDynamicMagnetPtr& magnet, const std::vector<DLStaticMagnetPtr>& magnets,
                         bool usePixelGrid, bool useGuides, const DLModelViewTransformer& transformer)
{
    // When the controller finds nothing to snap to, the magnet comes back as it was given. Callers
    // can therefore read origin() without a null check and get the unsnapped place.
    auto aligned =
        DLMagnetController::shared().alignedDynamicMagnet(magnet, magnets, usePixelGrid, useGuides, &transformer);
    return aligned ? aligned : magnet;
}

} // namespace

// ---- handles ---------------------------------------------------------------------------

bool DLRectangularGraphic::isRotationGizmo(const DLGizmo* gizmo)
{
    // Null gives false, here and in the two tests below. The gestures and the drawing count on it,
    // as they ask about a dragged or hovered handle that may not exist.
    return gizmo && gizmo->isMemberOf(DLRotationGizmo::staticClassInfo().name());
}

bool DLRectangularGraphic::isResizeGizmo(const DLGizmo* gizmo)
{
    return gizmo && gizmo->isMemberOf(DLResizeGizmo::staticClassInfo().name());
}

bool DLRectangularGraphic::isAnchorPositionGizmo(const DLGizmo* gizmo)
{
    return gizmo && gizmo->isMemberOf(DLAnchorPositionGizmo::staticClassInfo().name());
}

// The positions are in shape space, so they follow rotation and scale only once they are mapped to
// the canvas. The order is that of kResizeOffsets, which hit testing and drawing walk through as
// well.
std::vector<std::shared_ptr<DLGizmo>> DLRectangularGraphic::resizeGizmos()
{
    const Rect r = rectInShapeSpace();
    auto self = selfGraphic();
    std::vector<std::shared_ptr<DLGizmo>> gizmos;
    gizmos.reserve(8);
    for (const auto& o : kResizeOffsets) {
        gizmos.push_back(DLResizeGizmo::gizmoAtPosition(resizeHandlePosition(r, o), o[0], o[1], self));
    }
    return gizmos;
}

std::shared_ptr<DLGizmo> DLRectangularGraphic::gizmoAtPoint(const Point& point,
                                                            const DLModelViewTransformer& transformer)
{
    // The first hit wins, in the order anchor, rotation ring, resize handles, base class. The
    // order decides what a press gets where they overlap, for instance when the anchor sits on a
    // corner.
    auto self = selfGraphic();
    const bool anchorOffered = includeAnchorPositionInHitTesting() || includeAnchorRotationInHitTesting();
    if (anchorOffered) {
        // The anchor is the origin of shape space, hence (0, 0) for both it and the ring around
        // it.
        auto anchorGizmo = DLAnchorPositionGizmo::gizmoAtPosition({0, 0}, self);
        if (anchorGizmo->containsPoint(point, transformer))
            return anchorGizmo;
    }
    if (includeAnchorRotationInHitTesting()) {
        auto rotationGizmo = DLRotationGizmo::gizmoAtPosition({0, 0}, self);
        if (rotationGizmo->containsPoint(point, transformer))
            return rotationGizmo;
    }
    if (includeResizeGizmosInHitTesting()) {
        const platform::AffineTransform toCanvas = canvasFromShapeTransform();
        const Point anchorView = transformer.viewPointForModelPoint(toCanvas.transformPoint({0, 0}));
        const Rect r = rectInShapeSpace();
        // The handles in the order resizeGizmos() gives them; a handle object
        // is made only for one the point lies near (a press tests every
        // selected graphic, most of them far away).
        for (const auto& o : kResizeOffsets) {
            const Point position = resizeHandlePosition(r, o);
            const Point view = transformer.viewPointForModelPoint(toCanvas.transformPoint(position));
            // Without this a press just beside the anchor could grab a resize handle that gave way
            // to it on screen.
            if (anchorOffered && distance(view, anchorView) < kAnchorClearance)
                continue;
            // Written as a negated "less than" so that an undefined distance is skipped as well.
            if (!(distance(point, view) < resizeHandleHitRadius()))
                continue;
            const auto gizmo = DLResizeGizmo::gizmoAtPosition(position, o[0], o[1], self);
            // The distance was only a cheap filter; the handle itself has the last word.
            if (!gizmo->containsPoint(point, transformer))
                continue;
            // With Command held, a resize handle starts a rotation instead. While the transform
            // interface is hidden the handle is placed at the centre of the rectangle, and
            // beginModificationAtPoint() then moves the anchor there.
            if (platform::currentModifierState().isCommandDown() && supportsRotation()) {
                const Rect r = rectInShapeSpace();
                return DLRotationGizmo::gizmoAtPosition(showTransformsInterface() ? Point{0, 0}
                                                                                  : Point{r.midX(), r.midY()},
                                                        self);
            }
            return gizmo;
        }
    }
    return DLGraphic::gizmoAtPoint(point, transformer);
}

Point DLRectangularGraphic::modificationStartViewPointForGizmo(const std::shared_ptr<DLGizmo>& gizmo,
                                                               const Point& point,
                                                               const DLModelViewTransformer& transformer)
{
    // A move, a rotation or an anchor drag measures from the press itself. For the other handles
    // the start is the handle's exact place, so a press 3 points off its centre makes the edge go
    // to the pointer instead of keeping that gap throughout the drag.
    if (!gizmo || isRotationGizmo(gizmo.get()) || isAnchorPositionGizmo(gizmo.get()))
        return point;
    return transformer.viewPointForModelPoint(canvasFromShapeTransform().transformPoint(gizmo->position()));
}

// ---- one drag --------------------------------------------------------------------------

platform::ValueDictionary DLRectangularGraphic::beginModificationAtPoint(const Point& point, bool onlyAllowMoving,
                                                                         const DLModelViewTransformer& transformer)
{
    // No handle means a move, and onlyAllowMoving forces that by skipping the hit test.
    std::shared_ptr<DLGizmo> gizmo = onlyAllowMoving ? nullptr : gizmoAtPoint(point, transformer);
    // The canvas's static magnets are the targets prepared for this drag by
    // the canvas view; they are read as they stand at each step.
    const Point start = gizmo ? modificationStartViewPointForGizmo(gizmo, point, transformer) : point;
    // Kept on the graphic as well as in the context: the drawing code asks for the dragged handle
    // and has no context to look into.
    setDraggedGizmo(gizmo);
    if (gizmo)
        platform::currentCursorSink().setCursor(gizmo->dragCursorForPoint(point, transformer));
    if (isRotationGizmo(gizmo.get()) && !showTransformsInterface()) {
        // A Command-click rotation turns about the centre, and the anchor
        // with its ring stays there afterwards.
        setIsKeepingAnchorAtDefaultPosition(false);
        const Rect r = rectInShapeSpace();
        // The centre is converted because the anchor is held in group space. Once it has moved
        // there, the centre is the origin of shape space, which is why the handle's position
        // becomes (0, 0).
        setAnchorWithoutMovingCanvasShapeTo(groupFromShapeTransform().transformPoint({r.midX(), r.midY()}));
        gizmo->setPosition({0, 0});
        setShowTransformsInterface(true);
    }
    // Recorded only now, after a possible move of the anchor. Taken earlier, the rect and the
    // transforms would belong to the old anchor and every step would measure from the wrong place.
    platform::ValueDictionary context;
    context.insert(Value(key::startViewPoint), Value(start));
    context.insert(Value(DLContextKey::rectInShapeSpace), Value(rectInShapeSpace()));
    // The starting angle is recorded in single precision, so 0.1 degrees goes in as about
    // 0.1000000015; setRotationWithModelPoint() adds the turn to this value.
    context.insert(Value(key::rotation), Value(double(float(rotation()))));
    context.insert(Value(key::activeGizmo), gizmo ? Value(gizmo) : Value());
    // Each step gets these back through recordedStateOfContext() and converts with the transforms
    // of the start, not with those the drag has since changed.
    for (const auto& [name, transform] : transformations())
        context.insert(Value(name), DLValueWithTransform(transform));
    context.insert(Value(DLContextKey::anchor), Value(anchor()));
    return context;
}

bool DLRectangularGraphic::isContextForMoving(const platform::ValueDictionary& context) const
{
    // An empty entry, or none at all, counts as a move.
    return !context.value(Value(key::activeGizmo)).objectAs<DLGizmo>();
}

// One step of a drag: converts the pointer into the shape space of the start, then moves, resizes,
// rotates or shifts the anchor according to the handle in the context. The results are set as
// absolute values computed from the recorded state, so events that are skipped in between do not
// matter.
void DLRectangularGraphic::makeModificationAtPoint(const Point& point, const platform::ValueDictionary& context,
                                                   const DLModelViewTransformer& transformer)
{
    auto canvas = this->canvas();
    if (canvas) {
        // Marks from the previous step are cleared before this one looks for its targets.
        for (const auto& magnet : canvas->staticMagnets())
            magnet->setIsUsed(false);
        canvas->beginChanges();
        canvas->setInvalidGraphics({});
    }
    {
        // Every setter of the step reports to the enclosing group; one open
        // dimension change makes that one bounds refresh per step.
        DLGroup::DimensionsChange dimensions(group());
        if (const auto& dragged = draggedGizmo())
            platform::currentCursorSink().setCursor(dragged->dragCursorForPoint(point, transformer));

        const RecordedState recorded = recordedStateOfContext(context);
        const platform::AffineTransform& toShape = recorded.shapeFromCanvasTransform;
        // The start and the current pointer are both expressed in the start's shape space, where
        // the rectangle is upright and unscaled. On a graphic scaled by 2, a pointer travel of 20
        // on the canvas is 10 here.
        const Point S = toShape.transformPoint(
            transformer.modelPointForViewPoint(context.value(Value(key::startViewPoint)).toPoint()));
        const Point C = toShape.transformPoint(transformer.modelPointForViewPoint(point));
        const Rect start = recorded.rectInShapeSpace;
        const auto active = context.value(Value(key::activeGizmo)).objectAs<DLGizmo>();
        const Settings settings = documentSettings(*this);

        if (!active) {
            // The origin travels as far as the pointer: from (10, 10), with a start of (50, 20)
            // and a pointer at (57, 25), it goes to (17, 15).
            Point proposed{start.origin.x + C.x - S.x, start.origin.y + C.y - S.y};
            // Snapping works on the canvas, so the proposed rect is mapped there first; for a
            // rotated graphic this is the box around it.
            const Rect moved =
                recorded.canvasFromShapeTransform.transformRect(Rect(proposed, start.size));
            auto magnet = dynamicMagnetForModificationWithRect(moved);
            // Copied before aligning, because align() may hand back the very same magnet object.
            const Point before = magnet->origin();
            auto aligned = align(magnet, canvasStaticMagnets(*this), settings.usePixelGrid, settings.useGuides,
                                 transformer);
            // Only the correction made by snapping is taken back to shape space, as a size, so
            // that the translation of the transform stays out of it.
            const platform::Size d = toShape.transformSize(
                platform::Size{aligned->origin().x - before.x, aligned->origin().y - before.y});
            proposed.x += d.width;
            proposed.y += d.height;
            setX(proposed.x, proposed.y, start.size.width, start.size.height, DLAnchorModeMoveWithShape, context);
            if (DLUndoManager* um = undoManager())
                um->setActionName(QStringLiteral("Move Graphic"));
        } else if (isAnchorPositionGizmo(active.get())) {
            // The flag is off while the anchor moves and is then worked out anew, so an anchor
            // dragged back to its default place keeps to it again.
            setIsKeepingAnchorAtDefaultPosition(false);
            setAnchorPositionWithModelPoint(C, context, transformer);
            setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin());
        } else if (isRotationGizmo(active.get())) {
            setRotationWithModelPoint(C, context, transformer);
        } else if (isResizeGizmo(active.get())) {
            const auto& handle = static_cast<const DLResizeGizmo&>(*active);
            const qint64 xo = handle.xOffset(), yo = handle.yOffset();
            std::vector<DLStaticMagnetPtr> magnets;
            // Corner handles only; an edge handle has a zero offset on one axis and changes just
            // one dimension.
            if (xo != 0 && yo != 0) {
                // Keeps the proportions while Shift is held.
                const Point c{start.midX(), start.midY()};
                // Half the diagonal, pointing at the dragged corner: for 200 by 100 and the handle
                // {1, 1} it is (100, 50). The line runs from that corner through the centre to the
                // opposite one.
                const Point h{start.size.width * xo / 2, start.size.height * yo / 2};
                const DLLine diagonal{recorded.canvasFromShapeTransform.transformPoint({c.x + h.x, c.y + h.y}),
                                      recorded.canvasFromShapeTransform.transformPoint({c.x - h.x, c.y - h.y})};
                magnets.push_back(
                    DLStaticMagnetLineProportional::staticMagnetLineWithLine(diagonal, true, nullptr, Value()));
            }
            const auto others = canvasStaticMagnets(*this);
            magnets.insert(magnets.end(), others.begin(), others.end());
            // What snaps is the pointer's place, and with it the dragged corner or edge, not the
            // whole rectangle.
            auto magnet = DLDynamicMagnetPointSide::dynamicMagnetPointWithPosition(
                recorded.canvasFromShapeTransform.transformPoint(C), DLMagnetPointTypeCorner, selfGraphic(), Value());
            auto aligned = align(magnet, magnets, settings.usePixelGrid, settings.useGuides, transformer);
            const Point B = toShape.transformPoint(aligned->origin());
            const Point D = minus(B, S);
            // The minimum side of an axis moves the origin; the maximum side
            // only the size.
            auto q = [](qint64 o) { return double((o - 1) / 2); };
            // An offset of -1 turns the travel round, 0 leaves the axis alone. Dragging the
            // minimum x side by 15 on a rect with x 10 and width 100 gives width 85.
            const double width = start.size.width + xo * D.x;
            // The integer division in q gives -1 for offset -1 and 0 for both 0 and 1. In the same
            // example x becomes 25, so the opposite side stays at 110.
            const double x = start.origin.x - q(xo) * D.x;
            const double height = start.size.height + yo * D.y;
            const double y = start.origin.y - q(yo) * D.y;
            // The anchor normally keeps its relative place within the resized rectangle; where
            // connected variables make that wrong, it is kept as it is.
            setX(x, y, width, height,
                 shouldIgnoreAnchorBecauseOfConnectedVariables() ? DLAnchorModeKeep : DLAnchorModeProportional,
                 context);
        } else {
            moveSpecialGizmo(active, C, context, transformer);
        }
    }
    // The inner block has closed by now, so the group's dimension change ends before the canvas
    // closes its changes. A return added above would have to keep these two calls paired.
    if (canvas)
        canvas->endChanges();
}

// The geometry is left as the last step set it; only the state of the drag goes. The static
// magnets were prepared for this drag and must not serve the next one.
void DLRectangularGraphic::endModificationAtPoint(const Point&, const DLModelViewTransformer&)
{
    setDraggedGizmo(nullptr);
    if (auto canvas = this->canvas())
        canvas->clearStaticMagnets();
}

// Does nothing here. A subclass with handles of its own overrides it and receives the pointer
// already converted to the start's shape space.
void DLRectangularGraphic::moveSpecialGizmo(const std::shared_ptr<DLGizmo>&, const Point&,
                                            const platform::ValueDictionary&, const DLModelViewTransformer&)
{
}

void DLRectangularGraphic::setAnchorPositionWithModelPoint(const Point& point, const platform::ValueDictionary& context,
                                                           const DLModelViewTransformer& transformer)
{
    const RecordedState recorded = recordedStateOfContext(context);
    // Where the press was, in the start's shape space. Subtracting it keeps the gap between
    // pointer and anchor: pressed at (2, 1) and now at (12, 6), the anchor is proposed at (10, 5).
    const Point e = recorded.shapeFromCanvasTransform.transformPoint(
        transformer.modelPointForViewPoint(context.value(Value(key::startViewPoint)).toPoint()));
    // The anchor was at (0, 0) of the start shape space.
    const Point candidate = recorded.canvasFromShapeTransform.transformPoint(minus(point, e));
    auto magnet = DLDynamicMagnetPointSide::dynamicMagnetPointWithPosition(candidate, DLMagnetPointTypeCorner,
                                                                           selfGraphic(), Value());
    // The general pixel grid is switched off for this call; the targets bring along a sharpening
    // grid of their own when there is a canvas.
    auto aligned = align(magnet, staticMagnetsForAnchorPositionWithContext(context), false,
                         documentSettings(*this).useGuides, transformer);
    setAnchorWithoutMovingCanvasShapeTo(recorded.shapeFromCanvasTransform.transformPoint(aligned->origin()), context);
}

void DLRectangularGraphic::setRotationWithModelPoint(const Point& point, const platform::ValueDictionary& context,
                                                     const DLModelViewTransformer& transformer)
{
    const RecordedState recorded = recordedStateOfContext(context);
    // Angles are measured in group space, the one the rotation is relative to, so that a turned
    // enclosing group does not distort them.
    const platform::AffineTransform& toGroup = recorded.groupFromCanvasTransform;
    const Point a = toGroup.transformPoint(recorded.canvasFromShapeTransform.transformPoint({0, 0}));
    const Point s0 = toGroup.transformPoint(
        transformer.modelPointForViewPoint(context.value(Value(key::startViewPoint)).toPoint()));
    const Point m = toGroup.transformPoint(recorded.canvasFromShapeTransform.transformPoint(point));
    // Both angles look from the pointer towards the anchor. The direction does not matter as long
    // as it is the same for both, since only their difference is used.
    const double startAngle = std::atan2(a.y - s0.y, a.x - s0.x) * 180 / kPi;
    const double currentAngle = std::atan2(a.y - m.y, a.x - m.x) * 180 / kPi;
    // The recorded rotation plus the turn since the press: a start at 10 degrees, a pointer now at
    // 40 and a recorded 15 give 45.
    const double theta = (currentAngle + context.value(Value(key::rotation)).toDouble() - startAngle) * kPi / 180;
    const Settings settings = documentSettings(*this);
    // Magnets align points, not angles, so the angle is turned into a point on the unit circle and
    // snapped against a cross at the centre.
    auto magnet =
        DLDynamicMagnetPoint::dynamicMagnetPointWithPosition({std::cos(theta), std::sin(theta)}, selfGraphic(), Value());
    auto aligned = align(magnet, {DLStaticMagnetCross::staticMagnetCrossWithCenter({0, 0}, nullptr, Value())},
                         settings.usePixelGrid, settings.useGuides, transformer);
    const Point p = aligned->origin();
    // Only the direction of the snapped point counts; it may have left the circle. The angle comes
    // back between -180 and 180, so 190 degrees is passed on as -170.
    setRotation(std::atan2(p.y, p.x) * 180 / kPi);
}

// ---- creation, nudges, sharpening --------------------------------------------------------

void DLRectangularGraphic::createFromPoint(const Point& start, const Point& end, bool square,
                                           const DLModelViewTransformer& transformer,
                                           const platform::ValueDictionary& context)
{
    const platform::AffineTransform toShape = recordedStateOfContext(context).shapeFromCanvasTransform;
    const double border = alignmentBorderWidth();
    // The alignment happens on the canvas, for the width of the border, and the result is then
    // taken to shape space. Doing it there directly would miss the pixels of a scaled or rotated
    // graphic.
    auto place = [&](Point view) {
        return toShape.transformPoint(DLPointAlignedForLineWidth(transformer.modelPointForViewPoint(view), border));
    };
    const Point s = place(start), e = place(end);
    double w = e.x - s.x;
    const double h = e.y - s.y;
    // The height decides the side of the square and the width keeps only its sign: a width of -80
    // with a height of 50 becomes -50, so the square still opens towards the pointer.
    if (square && w != h)
        w = std::copysign(std::abs(h), w);
    // Width and height are negative when the end lies before the start; they are passed on with
    // their sign.
    setX(s.x, s.y, w, h, DLAnchorModeDefaultCorner, context);
}

void DLRectangularGraphic::fineMoveByOffset(const Point& offset)
{
    // Works from what was recorded when autoresizing was locked, so the lock has to be in place
    // before this is called, as sharpen() does for its own use.
    const platform::ValueDictionary& context = lockedAutoresizingContext();
    const RecordedState recorded = recordedStateOfContext(context);
    // The offset is a canvas distance, so it is converted without translation: 10 across on a
    // graphic scaled by 2 is 5 in shape space.
    const platform::Size d = recorded.shapeFromCanvasTransform.transformSize(platform::Size{offset.x, offset.y});
    // Measured from the locked rect, not from where the graphic stands: a
    // drag that places it several times under one lock passes the whole
    // travel from the locked place each time, so steps never add up.
    const Point from = autoresizingRectInShape().origin;
    setX(from.x + d.width, from.y + d.height, width(), height(), DLAnchorModeMoveWithShape, context);
}

void DLRectangularGraphic::sharpen()
{
    const Rect r = rectInShapeSpace();
    const double border = alignmentBorderWidth();
    const platform::AffineTransform toCanvas = canvasFromShapeTransform();
    const platform::AffineTransform toShape = shapeFromCanvasTransform();
    // Takes a corner to the canvas, aligns it there for the border width and brings it back.
    auto aligned = [&](Point p) {
        return toShape.transformPoint(DLPointAlignedForLineWidth(toCanvas.transformPoint(p), border));
    };
    // Two opposite corners are aligned separately, so the size can change along with the position.
    const Point q1 = aligned({r.minX(), r.minY()});
    const Point q2 = aligned({r.maxX(), r.maxY()});
    auto canvas = this->canvas();
    if (!canvas)
        return;
    canvas->beginChanges();
    // The lock must come before lockedAutoresizingContext() is read in the next line. Unlocking
    // and ending the changes then follow in reverse order.
    canvas->lockAutoresizing();
    setX(q1.x, q1.y, q2.x - q1.x, q2.y - q1.y, DLAnchorModeMoveWithShape, lockedAutoresizingContext());
    canvas->unlockAutoresizing();
    canvas->endChanges();
}

// ---- snapping targets of the anchor ------------------------------------------------------

std::vector<DLStaticMagnetPtr>
DLRectangularGraphic::staticMagnetsForAnchorPositionWithContext(const platform::ValueDictionary& context)
{
    std::vector<DLStaticMagnetPtr> magnets;
    magnets.reserve(5);
    auto point = [&](Point p) {
        magnets.push_back(DLStaticMagnetPoint::staticMagnetPointWithPosition(p, nullptr, Value()));
    };
    auto rectPoints = [&](const Rect& r, const platform::AffineTransform& t) {
        for (Point p : {Point{r.minX(), r.minY()}, Point{r.maxX(), r.maxY()}, Point{r.minX(), r.maxY()},
                        Point{r.maxX(), r.minY()}, Point{r.midX(), r.midY()}})
            point(t.transformPoint(p));
    };
    const RecordedState recorded = recordedStateOfContext(context);
    // The graphic's own corners and centre come from the start of the drag, so these targets stand
    // still while the anchor moves among them.
    rectPoints(recorded.rectInShapeSpace, recorded.canvasFromShapeTransform);
    auto canvas = this->canvas();
    // Outside a canvas the graphic's own five points are the only targets.
    if (!canvas)
        return magnets;
    for (const auto& guide : canvas->customLineMagnets())
        magnets.push_back(guide);
    if (const auto& root = canvas->rootGroup())
        point(root->anchor());
    for (const auto& shape : canvas->allShapes()) {
        auto other = std::dynamic_pointer_cast<DLRectangularGraphic>(shape);
        // The graphic itself is left out: its points were added above from the recorded state, and
        // the current ones would be a second set.
        if (!other || other.get() == this)
            continue;
        // An anchor is held in the space of its group, so it needs that group's transform, while
        // the corners below need the shape's.
        point(other->canvasFromGroupTransform().transformPoint(other->anchor()));
        const Rect r = other->rectInShapeSpace();
        const platform::AffineTransform t = other->canvasFromShapeTransform();
        for (Point p : {Point{r.minX(), r.minY()}, Point{r.minX(), r.maxY()}, Point{r.maxX(), r.minY()},
                        Point{r.maxX(), r.maxY()}, Point{r.midX(), r.midY()}})
            point(t.transformPoint(p));
    }
    magnets.push_back(DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(0, {0, 0}, nullptr,
                                                                                              Value()));
    return magnets;
}

// ---- interface drawing -------------------------------------------------------------------

namespace {

// The outline of the graphic in view space, on pixel centres.
std::optional<platform::BezierPath> sharpViewOutline(const DLRectangularGraphic& graphic,
                                                const DLModelViewTransformer& transformer)
{
    // A local copy, so the transform below does not reach the graphic's own path. A graphic
    // without a path has no outline to draw.
    auto outline = graphic.drawingPathInShape();
    if (!outline)
        return std::nullopt;
    outline->transformUsingAffineTransform(graphic.canvasFromShapeTransform());
    platform::BezierPath path = transformer.viewBezierPathForModelBezierPath(*outline);
    // Has to come last: pixel centres are a matter of view space, and any mapping afterwards would
    // move the points off them.
    foundation::sharpen(path);
    return path;
}

} // namespace

void DLRectangularGraphic::drawInterfaceWithTransformer(const DLModelViewTransformer& transformer)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // Drawn whether or not the graphic is selected, and within a saved state so that the red does
    // not carry over to what follows.
    if (isInvalid()) {
        if (auto outline = sharpViewOutline(*this, transformer)) {
            context->saveGState();
            context->setStrokeColor(platform::Color::redColor());
            context->setLineWidth(1);
            context->strokePath(*outline);
            context->restoreGState();
        }
    }
    drawSpecialInterfaceWithTransformer(transformer);
    if (!isSelected())
        return;
    // While a graphic is being changed its outline and handles are hidden. They stay when it is
    // being created, when it asks for its bounds to be shown, and during an anchor drag, where the
    // corners are snapping targets.
    if (!transformer.isModifyingGraphics() || transformer.isCreatingGraphics() || showBoundsWhenIsBeingModified() ||
        isAnchorPositionGizmo(draggedGizmo().get())) {
        drawSelectionPathInterfaceWithTransformer(transformer);
        drawResizeInterfaceWithTransformer(transformer);
    }
    // Drawn last, so the anchor and its ring lie above the outline and the handles.
    if (includeAnchorRotationInHitTesting())
        drawAnchorForRotation(true, transformer);
}

void DLRectangularGraphic::drawSelectionPathInterfaceWithTransformer(const DLModelViewTransformer& transformer)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    context->setStrokeColor(DLStyle::selectedGraphicOutlineColor());
    // A shape that serves as its group's clip gets no selection outline.
    if (auto g = group(); g && g->clip().get() == this)
        return;
    if (selectionOutlineMissesTheClip(*context, *this, transformer))
        return;
    if (auto outline = sharpViewOutline(*this, transformer)) {
        context->setLineWidth(1);
        context->strokePath(*outline);
    }
}

void DLRectangularGraphic::drawResizeInterfaceWithTransformer(const DLModelViewTransformer& transformer)
{
    // The handles where resizeGizmos() places them, without an object each
    // (a frame draws those of every selected graphic).
    const platform::AffineTransform toCanvas = canvasFromShapeTransform();
    // The current rect, not one from the context: drawing shows the graphic where the last step
    // left it.
    const Rect r = rectInShapeSpace();
    Point views[std::size(kResizeOffsets)];
    for (size_t k = 0; k < std::size(kResizeOffsets); ++k)
        views[k] = transformer.viewPointForModelPoint(toCanvas.transformPoint(resizeHandlePosition(r, kResizeOffsets[k])));
    // Handles that reach no pixel drawn into are not drawn at all: of a
    // large selection most lie out of view.
    if (const platform::Context* context = platform::Context::current();
        context && squareHandlesMissTheClip(*context, views, std::size(views)))
        return;
    const bool anchorOffered = includeAnchorPositionInHitTesting() || includeAnchorRotationInHitTesting();
    const Point anchorView = transformer.viewPointForModelPoint(toCanvas.transformPoint({0, 0}));
    // Null unless a resize handle is hovered, in which case one square may be highlighted below.
    const auto hovered = std::dynamic_pointer_cast<DLResizeGizmo>(hoveredGizmo());
    const bool hoveredIsResize = hovered && isResizeGizmo(hovered.get());
    DLGizmo::SquareBatch squares;
    for (size_t k = 0; k < std::size(kResizeOffsets); ++k) {
        const auto& o = kResizeOffsets[k];
        // The same clearance is applied in gizmoAtPoint(), and the two belong together: a handle
        // that is not shown should not be hit either.
        if (anchorOffered && distance(views[k], anchorView) <= kAnchorClearance)
            continue;
        // Compared by offsets, because the hovered handle is an object from an earlier hit test
        // and none is made here that it could be identical to.
        squares.add(views[k], hoveredIsResize && hovered->xOffset() == o[0] && hovered->yOffset() == o[1]);
    }
}

void DLRectangularGraphic::drawAnchorForRotation(bool withRotation, const DLModelViewTransformer& transformer)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // On a half pixel, so that lines one point wide fill whole pixels instead of blurring over
    // two.
    const Point anchorView =
        DLPointOnHalfPixel(transformer.viewPointForModelPoint(canvasFromShapeTransform().transformPoint({0, 0})));
    auto canvas = this->canvas();
    const auto hovered = hoveredGizmo();
    context->saveGState();
    // From here on the anchor is the origin and the axes turn with the graphic. The lengths below
    // are therefore view points and keep their size at any zoom.
    context->translateCTM(anchorView.x, anchorView.y);
    context->rotateCTM(globalRotation() * kPi / 180);
    if (withRotation) {
        const platform::Color& colour = DLStyle::rotationStrokeColor();
        context->setStrokeColor(colour);
        // A hovered anchor gets the thicker circle; the width goes back to 1 for the cross, whose
        // arms of 7 reach 2 points beyond the radius of 5.
        context->setLineWidth(isAnchorPositionGizmo(hovered.get()) ? 2 : 1);
        context->strokePath(foundation::bezierPathWithCircleAtCenter({0, 0}, 5));
        platform::BezierPath plus;
        plus.moveToPoint({-7, 0});
        plus.lineToPoint({7, 0});
        plus.moveToPoint({0, -7});
        plus.lineToPoint({0, 7});
        context->setLineWidth(1);
        context->strokePath(plus);
        double alpha = 1;
        // While the ring itself is dragged it stays fully visible, however far the pointer strays.
        if (!isRotationGizmo(draggedGizmo().get())) {
            // With several selected the ring stays hidden, whatever the
            // pointer does (the pointer is read only when it matters: an
            // overlay that reads it is drawn anew on every frame).
            const bool several = canvas && canvas->selection().count() >= 2;
            // Fades with the pointer's distance from the anchor: full up to 18 points, half at 26,
            // gone from 34 on.
            alpha = several ? 0
                            : std::clamp(1 - (distance(transformer.viewPointForMouse(), anchorView) - 18) / 16, 0.0, 1.0);
        }
        // Multiplied with the colour's own opacity, so a translucent style colour stays
        // translucent at full strength.
        context->setStrokeColor(colour.colorWithAlphaComponent(colour.alphaComponent() * alpha));
        context->setLineWidth(isRotationGizmo(hovered.get()) ? 2 : 1);
        context->strokePath(foundation::bezierPathWithCircleAtCenter({0, 0}, DLRotationGizmo::rotationRadius()));
    } else {
        // Turns the y arrow round on a flipped canvas: it then runs from 5 to -15 instead of from
        // -5 to 15. The x arrow is the same in both cases.
        const double ySign = isOnFlippedCanvas() ? -1 : 1;
        platform::BezierPath arrows;
        arrows.moveToPoint({0, -5 * ySign});
        arrows.lineToPoint({0, 15 * ySign});
        arrows.moveToPoint({0, 15 * ySign});
        arrows.lineToPoint({2, 10 * ySign});
        arrows.lineToPoint({-2, 10 * ySign});
        arrows.closePath();
        arrows.moveToPoint({-5, 0});
        arrows.lineToPoint({15, 0});
        arrows.moveToPoint({15, 0});
        arrows.lineToPoint({10, 2});
        arrows.lineToPoint({10, -2});
        arrows.closePath();
        context->setStrokeColor(DLStyle::originStrokeColor());
        context->setFillColor(DLStyle::originStrokeColor());
        context->setLineWidth(1);
        context->strokePath(arrows);
        context->fillPath(arrows);
        // The dot in the middle is filled with the stroke colour while the anchor is hovered and
        // with the origin's fill colour otherwise.
        context->setFillColor(isAnchorPositionGizmo(hovered.get()) ? DLStyle::originStrokeColor()
                                                                   : DLStyle::originFillColor());
        context->fillPath(foundation::bezierPathWithCircleAtCenter({0, 0}, 2));
    }
    // Undoes the translation and rotation as well as the colours, so the next graphic draws in
    // plain view space again.
    context->restoreGState();
}

void DLRectangularGraphic::drawDrawingRectWithTransformer(const DLModelViewTransformer& transformer)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    context->saveGState();
    context->setStrokeColor(platform::Color::cyanColor());
    context->setLineWidth(0);
    // The drawing rect is kept in canvas space and mapped as a whole, so it appears upright even
    // for a rotated graphic.
    context->strokeRect(transformer.viewRectForModelRect(drawingRectInCanvasSpace()));
    context->restoreGState();
}
