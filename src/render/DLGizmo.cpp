/*
 * Creates the drag handles of graphics and decides whether a view point hits them. A handle stores
 * its position in shape space, and each test maps it through the graphic's current transform and
 * the view transformer, so it follows the graphic and the zoom without being updated. Most handles
 * are hit by distance from that mapped point; the gradient radius handle tests a widened circle
 * outline instead. The graphic is held weakly, and once it is gone no handle is hit.
 */
#include "render/DLGizmo.h"

#include "foundation/BezierPathAdditions.h"
#include "ui/artwork/DLIcons.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "render/DLModelViewTransformer.h"

#include <cmath>

DL_DEFINE_CLASS(DLGizmo)
DL_DEFINE_CLASS(DLAnchorPositionGizmo)
DL_DEFINE_CLASS(DLRotationGizmo)
DL_DEFINE_CLASS(DLResizeGizmo)
DL_DEFINE_CLASS(DLGradientEndpointGizmo)
DL_DEFINE_CLASS(DLGradientEndpointRadiusGizmo)
DL_DEFINE_CLASS(DLBezierControlPointGizmo)

using platform::Point;

namespace {

// The transform from the handle's shape space to canvas space; identity for a
// graphic without a frame.
platform::AffineTransform canvasFromShape(const DLGraphic* graphic)
{
    // The cast also gives null for a null graphic, so that case ends in the identity as well.
    auto rectangular = dynamic_cast<const DLRectangularGraphic*>(graphic);
    return rectangular ? rectangular->canvasFromShapeTransform() : platform::AffineTransform();
}

// Shared first step of the factories. Each factory is a static member of its own handle class,
// which lets it fill in the private fields afterwards.
template <class G>
std::shared_ptr<G> makeGizmo(Point position, const std::shared_ptr<DLGraphic>& graphic)
{
    auto gizmo = std::make_shared<G>();
    gizmo->setPosition(position);
    gizmo->setGraphic(graphic);
    return gizmo;
}

} // namespace

// Writes the result only when it returns true, so callers must check the return value before using
// the point.
bool DLGizmo::viewPosition(const DLModelViewTransformer& transformer, Point* result) const
{
    // Locking the weak reference once keeps the graphic alive until the mapping is done.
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
    // Compared in view points after mapping, so a fixed radius gives the same grip size at every
    // zoom. The comparison is strict: with the default radius of 5, a point 4 away hits and one
    // exactly 5 away misses.
    return DLVectorLength(Point{viewPoint.x - centre.x, viewPoint.y - centre.y}) < hitRadius();
}

platform::Cursor DLGizmo::hoverCursorForPoint(Point, const DLModelViewTransformer&) const
{
    return platform::Cursor::standard(platform::Cursor::Shape::OpenHand);
}

platform::Cursor DLGizmo::dragCursorForPoint(Point, const DLModelViewTransformer&) const
{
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

std::shared_ptr<DLResizeGizmo> DLResizeGizmo::gizmoAtPosition(Point position, qint64 xOffset, qint64 yOffset,
                                                              const std::shared_ptr<DLGraphic>& graphic)
{
    auto gizmo = makeGizmo<DLResizeGizmo>(position, graphic);
    // The offsets are stored as passed, so the caller must supply -1, 0 or 1.
    gizmo->m_xOffset = xOffset;
    gizmo->m_yOffset = yOffset;
    return gizmo;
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

// Replaces the distance test, so the inherited hit radius plays no part here. The inside of the
// circle does not count as a hit, only the band along its outline.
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
    // Set after both mappings, because a width applied earlier would grow and shrink with the
    // zoom. It reaches 5 view points to either side: a circle that appears with radius 50 is hit
    // from about 45 to 55 from its centre.
    outline.setLineWidth(10);
    // The stroke is turned into a filled shape so that a plain containment test can be used. With
    // the non-zero rule, areas the shape covers twice in the same direction still count as inside.
    return foundation::bezierPathOfStroke(outline).containsPoint(viewPoint, platform::WindingRule::NonZero);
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

// Compares indices and type but not the position, so a handle made anew after its point has moved
// still matches. The graphic is not compared either, so the answer is meaningful only between
// handles of the same graphic.
bool DLBezierControlPointGizmo::representsSameControlPointAsGizmo(const DLBezierControlPointGizmo& other) const
{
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

// Separate from the hit radius, which stays at the inherited 5 for this handle. The fixed term is
// about 14.14, so the model length takes over once half a unit appears longer than that: if it
// spans 20 view points the result is 20, if it spans 8 the result is 14.14.
double DLBezierControlPointGizmo::radiusWithTransformer(const DLModelViewTransformer& transformer)
{
    return std::max(10 * std::sqrt(2.0), transformer.viewLengthForModelLength(0.5));
}
