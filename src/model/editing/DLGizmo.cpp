/*
 * Hit-tests the drag handles of graphics and picks their cursors. A factory stores a handle's
 * position in shape space and a weak link to its graphic. The hit tests and the cursors that turn
 * with the mouse lock that link later, map through canvasFromShape and the transformer, and
 * compare with the mouse in view space. A handle thus follows its graphic's current transform,
 * while its stored position stays until setPosition is called. Once the graphic is gone, nothing
 * is hit.
 */
#include "model/editing/DLGizmo.h"

#include "foundation/BezierPathAdditions.h"
#include "artwork/DLIcons.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/editing/DLModelViewTransformer.h"

#include <cmath>
#include <functional>

// The classes from DLMoveCanvasGizmo on have their methods in DLCanvasGizmos.cpp, but are defined
// here with the rest.
DL_DEFINE_CLASS(DLGizmo)
DL_DEFINE_CLASS(DLAnchorPositionGizmo)
DL_DEFINE_CLASS(DLRotationGizmo)
DL_DEFINE_CLASS(DLResizeGizmo)
DL_DEFINE_CLASS(DLGradientEndpointGizmo)
DL_DEFINE_CLASS(DLGradientEndpointRadiusGizmo)
DL_DEFINE_CLASS(DLBezierControlPointGizmo)
DL_DEFINE_CLASS(DLMoveCanvasGizmo)
DL_DEFINE_CLASS(DLResizeCanvasGizmo)
DL_DEFINE_CLASS(DLMoveCapInsetGizmo)
DL_DEFINE_CLASS(DLMoveCustomLineMagnetGizmo)
DL_DEFINE_CLASS(DLMovePointVariableGizmo)
DL_DEFINE_CLASS(DLMoveRectVariableGizmo)
DL_DEFINE_CLASS(DLResizeRectVariableGizmo)

using platform::Point;

namespace {

// The transform from the handle's shape space to canvas space; identity for a
// graphic without a frame.
platform::AffineTransform canvasFromShape(const DLGraphic* graphic)
{
    // A null graphic also ends in the identity, because dynamic_cast of null gives null;
    // DLResizeGizmo's cursor relies on that.
    auto rectangular = dynamic_cast<const DLRectangularGraphic*>(graphic);
    return rectangular ? rectangular->canvasFromShapeTransform() : platform::AffineTransform();
}

// Sets what all graphic handles share; each factory then fills in the private fields of its own
// class.
template <class G>
std::shared_ptr<G> makeGizmo(Point position, const std::shared_ptr<DLGraphic>& graphic)
{
    auto gizmo = std::make_shared<G>();
    gizmo->setPosition(position);
    gizmo->setGraphic(graphic);
    return gizmo;
}

constexpr double kDegreesPerRadian = 180.0 / M_PI;

// The angle of the direction from `from` to `to`, in degrees, minus 90: the
// angle by which an up-down arrow turns to point that way.
double arrowAngle(Point from, Point to)
{
    // From (0, 0), a target at (0, 10) gives 90 - 90 = 0 and one at (10, 0) gives -90.
    return std::atan2(to.y - from.y, to.x - from.x) * kDegreesPerRadian - 90;
}

} // namespace

platform::Cursor DLGizmoResizeCursorToward(Point centre, platform::Size size, qint64 xOffset, qint64 yOffset,
                                           const std::function<Point(Point)>& toView, Point viewPoint,
                                           double rotation)
{
    // The sign pairs run (1, 1), (-1, 1), (1, -1), (-1, -1). For a side handle they coincide in
    // twos: offsets (1, 0) give right, left, right, left.
    static const double sx[] = {1, -1, 1, -1};
    static const double sy[] = {1, 1, -1, -1};
    Point best;
    double bestDistance = 0;
    for (int i = 0; i < 4; ++i) {
        const Point q{centre.x + sx[i] * double(xOffset) * size.width / 2,
                      centre.y + sy[i] * double(yOffset) * size.height / 2};
        const Point v = toView(q);
        // Nearness is measured in the view, but `best` keeps the unmapped point, so the direction
        // below is in the rectangle's own space.
        const double distance = DLVectorLength(Point{v.x - viewPoint.x, v.y - viewPoint.y});
        // A later mirror image wins only when strictly nearer (NaN never does).
        if (i == 0 || distance < bestDistance) {
            best = q;
            bestDistance = distance;
        }
    }
    // Only the sign of each axis counts, so proportions do not tilt the arrow: in a 200 × 20
    // rectangle the corner at (+100, +10) becomes (1, 1), giving 45 - 90 = -45 before rotation.
    // The 0.001 margin keeps rounding noise on a side handle's zero axis from turning it into a
    // diagonal.
    auto direction = [](double delta) { return std::abs(delta) < 0.001 ? 0.0 : (delta < 0 ? -1.0 : 1.0); };
    const Point d{direction(best.x - centre.x), direction(best.y - centre.y)};
    return DLIcons::cursorResizeWithAngle(std::atan2(d.y, d.x) * kDegreesPerRadian - 90 + rotation);
}

std::shared_ptr<DLCanvas> DLGizmo::canvas() const
{
    auto owner = graphic();
    return owner ? owner->canvas() : nullptr;
}

// On false, `result` is left untouched.
bool DLGizmo::viewPosition(const DLModelViewTransformer& transformer, Point* result) const
{
    auto owner = graphic();
    if (!owner)
        return false;
    *result = transformer.viewPointForModelPoint(canvasFromShape(owner.get()).transformPoint(m_position));
    return true;
}

bool DLGizmo::containsPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    Point centre;
    if (!viewPosition(transformer, &centre))
        return false;
    // Strictly nearer: at radius 5 a point exactly 5 away misses. Subclasses resize the zone by
    // overriding hitRadius() alone, as the anchor (10) and rotation (15 + 3 = 18) handles do.
    return DLVectorLength(Point{viewPoint.x - centre.x, viewPoint.y - centre.y}) < hitRadius();
}

platform::Cursor DLGizmo::hoverCursorForPoint(Point, const DLModelViewTransformer&) const
{
    return platform::Cursor::standard(platform::Cursor::Shape::OpenHand);
}

platform::Cursor DLGizmo::dragCursorForPoint(Point, const DLModelViewTransformer&) const
{
    // DLResizeRectVariableGizmo calls this version by name, so a change here reaches its drag
    // cursor as well.
    return platform::Cursor::standard(platform::Cursor::Shape::ClosedHand);
}

std::shared_ptr<DLAnchorPositionGizmo> DLAnchorPositionGizmo::gizmoAtPosition(Point position,
                                                                              const std::shared_ptr<DLGraphic>& graphic)
{
    return makeGizmo<DLAnchorPositionGizmo>(position, graphic);
}

std::shared_ptr<DLRotationGizmo> DLRotationGizmo::gizmoAtPosition(Point position,
                                                                  const std::shared_ptr<DLGraphic>& graphic)
{
    return makeGizmo<DLRotationGizmo>(position, graphic);
}

platform::Cursor DLRotationGizmo::hoverCursorForPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    Point centre;
    viewPosition(transformer, &centre);
    // The angle is taken around the handle's own view position, not the graphic's centre.
    return DLIcons::cursorRotateWithAngle(arrowAngle(centre, viewPoint));
}

platform::Cursor DLRotationGizmo::dragCursorForPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    return hoverCursorForPoint(viewPoint, transformer);
}

std::shared_ptr<DLResizeGizmo> DLResizeGizmo::gizmoAtPosition(Point position, qint64 xOffset, qint64 yOffset,
                                                              const std::shared_ptr<DLGraphic>& graphic)
{
    // Position and offsets are not checked against each other: hits use only the position, the
    // cursor only the offsets, so the caller must pass a matching pair.
    auto gizmo = makeGizmo<DLResizeGizmo>(position, graphic);
    gizmo->m_xOffset = xOffset;
    gizmo->m_yOffset = yOffset;
    return gizmo;
}

platform::Cursor DLResizeGizmo::hoverCursorForPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    auto owner = graphic();
    const platform::Rect rect = owner ? owner->rectInShapeSpace() : platform::Rect();
    const platform::AffineTransform toCanvas = canvasFromShape(owner.get());
    // Directions are found in the unrotated shape space, so the graphic's rotation is added at the
    // end: a top handle (0, 1) gives 0, or 30 on a graphic turned by 30. Without a graphic the
    // empty rectangle, identity and zero rotation still yield a cursor.
    return DLGizmoResizeCursorToward(
        DLRectCenter(rect), rect.size, m_xOffset, m_yOffset,
        [&](Point q) { return transformer.viewPointForModelPoint(toCanvas.transformPoint(q)); }, viewPoint,
        owner ? owner->globalRotation() : 0);
}

platform::Cursor DLResizeGizmo::dragCursorForPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    return hoverCursorForPoint(viewPoint, transformer);
}

std::shared_ptr<DLGradientEndpointGizmo>
DLGradientEndpointGizmo::gizmoAtPosition(Point position, bool start, const std::shared_ptr<DLGraphic>& graphic)
{
    auto gizmo = makeGizmo<DLGradientEndpointGizmo>(position, graphic);
    gizmo->m_isStart = start;
    return gizmo;
}

std::shared_ptr<DLGradientEndpointRadiusGizmo>
DLGradientEndpointRadiusGizmo::gizmoAtPosition(Point position, double radius, bool start,
                                               const std::shared_ptr<DLGraphic>& graphic)
{
    auto gizmo = makeGizmo<DLGradientEndpointRadiusGizmo>(position, graphic);
    gizmo->m_radius = radius;
    gizmo->m_isStart = start;
    return gizmo;
}

// Replaces the disc test of the base, so neither hitRadius() nor the centre counts, and the inside
// of a large circle stays free for other handles.
bool DLGradientEndpointRadiusGizmo::containsPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    auto owner = graphic();
    if (!owner)
        return false;
    // The circle lives in shape space; scaled or rotated groups make it an
    // ellipse in the view, so the outline is mapped before it is widened.
    platform::BezierPath circle = foundation::bezierPathWithCircleAtCenter(position(), m_radius);
    circle.transformUsingAffineTransform(canvasFromShape(owner.get()));
    platform::BezierPath outline = transformer.viewBezierPathForModelBezierPath(circle);
    // Set after the mapping, so the width is in view points at any zoom. The stroke reaches 5 to
    // each side: a circle 40 view points in radius is hit from about 35 to 45.
    outline.setLineWidth(10);
    return foundation::bezierPathOfStroke(outline).containsPoint(viewPoint, platform::WindingRule::NonZero);
}

platform::Cursor DLGradientEndpointRadiusGizmo::hoverCursorForPoint(Point viewPoint,
                                                                   const DLModelViewTransformer& transformer) const
{
    Point centre;
    viewPosition(transformer, &centre);
    return DLIcons::cursorResizeWithAngle(arrowAngle(centre, viewPoint));
}

platform::Cursor DLGradientEndpointRadiusGizmo::dragCursorForPoint(Point viewPoint,
                                                                  const DLModelViewTransformer& transformer) const
{
    return hoverCursorForPoint(viewPoint, transformer);
}

std::shared_ptr<DLBezierControlPointGizmo>
DLBezierControlPointGizmo::gizmoAtPosition(Point position, qint64 index, qint64 contourIndex, qint64 type,
                                           const std::shared_ptr<DLGraphic>& graphic)
{
    auto gizmo = makeGizmo<DLBezierControlPointGizmo>(position, graphic);
    gizmo->m_index = index;
    gizmo->m_contourIndex = contourIndex;
    gizmo->m_type = type;
    return gizmo;
}

bool DLBezierControlPointGizmo::representsSameControlPointAsGizmo(const DLBezierControlPointGizmo& other) const
{
    // Neither position nor graphic is compared. A handle made anew after its point moved still
    // matches, but so would one of another path with equal indices, so compare handles of the same
    // graphic.
    return m_index == other.m_index && m_contourIndex == other.m_contourIndex && m_type == other.m_type;
}

platform::Cursor DLBezierControlPointGizmo::hoverCursorForPoint(Point, const DLModelViewTransformer&) const
{
    return DLIcons::cursorPen();
}

platform::Cursor DLBezierControlPointGizmo::dragCursorForPoint(Point, const DLModelViewTransformer&) const
{
    return DLIcons::cursorPen();
}

double DLBezierControlPointGizmo::radiusWithTransformer(const DLModelViewTransformer& transformer)
{
    // The first term is about 14.14. With 10 view points per model unit the second is 5 and the
    // first wins; with 40 it is 20 and takes over. containsPoint does not use this: it keeps the
    // base radius of 5.
    return std::max(10 * std::sqrt(2.0), transformer.viewLengthForModelLength(0.5));
}
