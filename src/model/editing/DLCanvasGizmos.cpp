// Handles that belong to a canvas rather than a graphic: the title strip, the
// resize handles, the cap lines, the user guides and the on-canvas handles of
// point and rectangle variables. Model space is the canvas's own (y up,
// (0, 0) at its lower-left corner); every zone is computed from the canvas's
// current state on each call.

#include "model/editing/DLGizmo.h"

#include "model/document/DLCanvas.h"
#include "foundation/DLGeometry.h"
#include "model/library/DLVariable.h"
#include "platform/TextLayout.h"
#include "model/editing/DLModelViewTransformer.h"
#include "model/editing/DLStaticMagnetLineCustom.h"
#include "artwork/DLIcons.h"
#include "artwork/DLLooksmith.h"

#include <QHash>

#include <cmath>
#include <limits>

using platform::Point;
using platform::Rect;

namespace {

// The window system's small control font size.
constexpr double kSmallSystemFontSize = 11;
// Half the side of a resize handle's square zone, in view points.
constexpr double kResizeZoneHalfSide = 5;

// Half-open containment, as the platform's point-in-rect test.
bool rectContains(const Rect& r, Point p)
{
    const Rect s = r.standardized();
    return p.x >= s.origin.x && p.x < s.origin.x + s.size.width && p.y >= s.origin.y &&
           p.y < s.origin.y + s.size.height;
}

// The 10 × 10 view square around a resize handle's view point; a side handle
// (offset 0 on an axis) spans the whole side: it grows on both sides by the
// view length of half the rectangle's extent along that axis.
Rect resizeZone(Point view, qint64 xOffset, qint64 yOffset, platform::Size modelSize,
                const DLModelViewTransformer& transformer)
{
    Rect zone(view.x - kResizeZoneHalfSide, view.y - kResizeZoneHalfSide, 2 * kResizeZoneHalfSide,
              2 * kResizeZoneHalfSide);
    if (xOffset == 0) {
        const double grow = transformer.viewLengthForModelLength(0.5 * modelSize.width);
        zone.origin.x -= grow;
        zone.size.width += 2 * grow;
    }
    if (yOffset == 0) {
        const double grow = transformer.viewLengthForModelLength(0.5 * modelSize.height);
        zone.origin.y -= grow;
        zone.size.height += 2 * grow;
    }
    return zone;
}

// The distance of the point from the segment measured across it, where the
// point lies beside the segment; beyond either end it is never near (the
// line ends exactly where it is drawn to end).
double distanceBesideSegment(Point p, const DLLine& segment)
{
    const double dx = segment.end.x - segment.start.x;
    const double dy = segment.end.y - segment.start.y;
    const double lengthSquared = dx * dx + dy * dy;
    if (!(lengthSquared > 0))
        return DLVectorLength(Point{p.x - segment.start.x, p.y - segment.start.y});
    const double t = ((p.x - segment.start.x) * dx + (p.y - segment.start.y) * dy) / lengthSquared;
    if (t < 0 || t > 1)
        return std::numeric_limits<double>::infinity();
    return std::abs((p.x - segment.start.x) * dy - (p.y - segment.start.y) * dx) / std::sqrt(lengthSquared);
}

Rect canvasRect(const DLCanvas& canvas)
{
    return Rect(0, 0, canvas.width(), canvas.height());
}

} // namespace

// ---- title strip -------------------------------------------------------------------------

std::shared_ptr<DLMoveCanvasGizmo> DLMoveCanvasGizmo::gizmoWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    auto gizmo = std::make_shared<DLMoveCanvasGizmo>();
    gizmo->m_canvas = canvas;
    return gizmo;
}

bool DLMoveCanvasGizmo::containsPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    auto owner = canvas();
    if (!owner)
        return false;
    const Rect r = transformer.viewRectForModelRect(canvasRect(*owner));
    return rectContains(Rect(r.origin.x, r.origin.y + r.size.height, r.size.width, 14), viewPoint);
}

// ---- canvas resize handles ---------------------------------------------------------------

std::shared_ptr<DLResizeCanvasGizmo> DLResizeCanvasGizmo::gizmoAtPosition(Point position, qint64 xOffset,
                                                                          qint64 yOffset,
                                                                          const std::shared_ptr<DLCanvas>& canvas)
{
    auto gizmo = std::make_shared<DLResizeCanvasGizmo>();
    gizmo->setPosition(position);
    gizmo->m_xOffset = xOffset;
    gizmo->m_yOffset = yOffset;
    gizmo->m_canvas = canvas;
    return gizmo;
}

bool DLResizeCanvasGizmo::containsPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    auto owner = canvas();
    if (!owner)
        return false;
    const Point view = transformer.viewPointForModelPoint(position());
    return rectContains(resizeZone(view, m_xOffset, m_yOffset, owner->size(), transformer), viewPoint);
}

platform::Cursor DLResizeCanvasGizmo::hoverCursorForPoint(Point viewPoint,
                                                         const DLModelViewTransformer& transformer) const
{
    auto owner = canvas();
    const Rect rect = owner ? canvasRect(*owner) : Rect();
    return DLGizmoResizeCursorToward(
        DLRectCenter(rect), rect.size, m_xOffset, m_yOffset,
        [&](Point q) { return transformer.viewPointForModelPoint(q); }, viewPoint, 0);
}

platform::Cursor DLResizeCanvasGizmo::dragCursorForPoint(Point viewPoint,
                                                        const DLModelViewTransformer& transformer) const
{
    return hoverCursorForPoint(viewPoint, transformer);
}

// ---- cap lines ---------------------------------------------------------------------------

std::shared_ptr<DLMoveCapInsetGizmo> DLMoveCapInsetGizmo::gizmoWithCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                                          bool isVertical, double distanceFromOrigin)
{
    auto gizmo = std::make_shared<DLMoveCapInsetGizmo>();
    gizmo->setCanvas(canvas);
    gizmo->setIsVertical(isVertical);
    gizmo->setPositionFromOrigin(distanceFromOrigin);
    return gizmo;
}

bool DLMoveCapInsetGizmo::containsPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    auto owner = canvas();
    if (!owner)
        return false;
    const Point origin = owner->origin();
    DLLine line;
    if (m_isVertical) {
        const double x = origin.x + m_positionFromOrigin;
        line = transformer.viewLineForModelLine(DLLine{{x, 0}, {x, owner->height()}});
        line.start.y -= 25;
        line.end.y += 20;
    } else {
        const double y = origin.y + m_positionFromOrigin;
        line = transformer.viewLineForModelLine(DLLine{{0, y}, {owner->width(), y}});
        line.start.x -= 20;
        line.end.x += 20;
    }
    // Inside the canvas the line is part of the drawing: only its ends that
    // stick out can be grabbed.
    return distanceBesideSegment(viewPoint, line) < 5 &&
           !rectContains(transformer.viewRectForModelRect(canvasRect(*owner)), viewPoint);
}

platform::Cursor DLMoveCapInsetGizmo::hoverCursorForPoint(Point, const DLModelViewTransformer&) const
{
    return DLIcons::cursorResizeWithAngle(m_isVertical ? 90 : 0);
}

platform::Cursor DLMoveCapInsetGizmo::dragCursorForPoint(Point viewPoint,
                                                        const DLModelViewTransformer& transformer) const
{
    return hoverCursorForPoint(viewPoint, transformer);
}

// ---- user guides -------------------------------------------------------------------------

std::shared_ptr<DLMoveCustomLineMagnetGizmo>
DLMoveCustomLineMagnetGizmo::gizmoWithMagnet(const std::shared_ptr<DLStaticMagnetLineCustom>& magnet,
                                             const std::shared_ptr<DLCanvas>& canvas)
{
    auto gizmo = std::make_shared<DLMoveCustomLineMagnetGizmo>();
    gizmo->m_magnet = magnet;
    gizmo->m_canvas = canvas;
    if (magnet)
        gizmo->setPosition(magnet->line().start);
    return gizmo;
}

bool DLMoveCustomLineMagnetGizmo::containsPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    auto guide = magnet();
    if (!guide)
        return false;
    return DLLineDistanceToPoint(viewPoint, transformer.viewLineForModelLine(guide->line())) < 5;
}

platform::Cursor DLMoveCustomLineMagnetGizmo::hoverCursorForPoint(Point, const DLModelViewTransformer&) const
{
    auto guide = magnet();
    const DLLine line = guide ? guide->line() : DLLine{};
    return DLIcons::cursorUpDownWithAngle(std::atan2(line.end.y - line.start.y, line.end.x - line.start.x) * 180.0 /
                                          M_PI);
}

platform::Cursor DLMoveCustomLineMagnetGizmo::dragCursorForPoint(Point viewPoint,
                                                                const DLModelViewTransformer& transformer) const
{
    auto guide = magnet();
    auto owner = canvas();
    if (guide && owner) {
        // The guide's line is in canvas space, so it is tested against the
        // canvas's own rectangle (its desk position plays no part).
        DLPoint a, b;
        if (!DLLineClippedToRect(guide->line(), canvasRect(*owner), &a, &b))
            return platform::Cursor::standard(platform::Cursor::Shape::DisappearingItem);
    }
    return hoverCursorForPoint(viewPoint, transformer);
}

// ---- variables ---------------------------------------------------------------------------

void DLMovePointVariableGizmo::setUpVariable(const std::shared_ptr<DLVariable>& variable,
                                             const std::shared_ptr<DLCanvas>& canvas)
{
    m_variable = variable;
    m_canvas = canvas;
}

platform::TextLayout DLMovePointVariableGizmo::labelLayoutForName(const QString& name)
{
    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Left;
    return platform::TextLayout(name, platform::Font::fontForRole(platform::FontRole::Label, kSmallSystemFontSize),
                                DLLooksmith::connectionColor(), style, 0);
}

platform::Size DLMovePointVariableGizmo::labelSize() const
{
    auto owned = variable();
    if (!owned)
        return {};
    // Every mouse move asks each shown variable for its label: laying the
    // name out is the costly part, so sizes are kept by name (the font and
    // attributes are fixed). Main thread only, like all hit testing.
    static QHash<QString, platform::Size> sizes;
    const QString name = owned->name();
    if (auto found = sizes.constFind(name); found != sizes.constEnd())
        return *found;
    if (sizes.size() > 512)
        sizes.clear();
    const platform::Size size = labelLayoutForName(name).usedRect().size;
    sizes.insert(name, size);
    return size;
}

Point DLMovePointVariableGizmo::position() const
{
    auto owned = variable();
    auto owner = canvas();
    if (!owned || !owner)
        return {};
    const Point value = owned->pointValue();
    const Point origin = owner->origin();
    return {origin.x + value.x, origin.y + (owner->isFlipped() ? -value.y : value.y)};
}

bool DLMovePointVariableGizmo::labelContainsPoint(Point viewPoint, Point anchor) const
{
    const platform::Size size = labelSize();
    return rectContains(Rect(anchor.x - size.width / 2, anchor.y + 2, size.width, size.height + 5), viewPoint);
}

bool DLMovePointVariableGizmo::containsPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    if (!variable() || !canvas())
        return false;
    const Point v = transformer.viewPointForModelPoint(position());
    return DLVectorLength(Point{viewPoint.x - v.x, viewPoint.y - v.y}) < 5 || labelContainsPoint(viewPoint, v);
}

Rect DLMoveRectVariableGizmo::originAwareRect() const
{
    auto owned = variable();
    auto owner = canvas();
    if (!owned || !owner)
        return {};
    Rect r = owned->rectValue();
    if (owner->isFlipped())
        r.origin.y = -r.origin.y - r.size.height;
    r.origin.x += owner->origin().x;
    r.origin.y += owner->origin().y;
    return r;
}

bool DLMoveRectVariableGizmo::containsPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    if (!variable() || !canvas())
        return false;
    const Rect r = originAwareRect();
    const Point v = transformer.viewPointForModelPoint({r.origin.x + r.size.width / 2, r.origin.y + r.size.height});
    return labelContainsPoint(viewPoint, v);
}

std::shared_ptr<DLResizeRectVariableGizmo>
DLResizeRectVariableGizmo::gizmoWithVariable(const std::shared_ptr<DLVariable>& variable, qint64 xOffset,
                                             qint64 yOffset, const std::shared_ptr<DLCanvas>& canvas)
{
    auto gizmo = DLMovePointVariableGizmo::gizmoWithVariable<DLResizeRectVariableGizmo>(variable, canvas);
    gizmo->setXOffset(xOffset);
    gizmo->setYOffset(yOffset);
    return gizmo;
}

bool DLResizeRectVariableGizmo::containsPoint(Point viewPoint, const DLModelViewTransformer& transformer) const
{
    if (!variable() || !canvas())
        return false;
    const Rect r = originAwareRect();
    const Point c = DLRectCenter(r);
    const Point handle{c.x + double(m_xOffset) * r.size.width / 2, c.y + double(m_yOffset) * r.size.height / 2};
    return rectContains(
        resizeZone(transformer.viewPointForModelPoint(handle), m_xOffset, m_yOffset, r.size, transformer), viewPoint);
}

platform::Cursor DLResizeRectVariableGizmo::hoverCursorForPoint(Point viewPoint,
                                                               const DLModelViewTransformer& transformer) const
{
    if (m_xOffset != 0 && m_yOffset != 0) {
        // The diagonal of the quadrant the mouse is in, seen from the centre.
        const Point centre = transformer.viewPointForModelPoint(DLRectCenter(originAwareRect()));
        const double sx = viewPoint.x >= centre.x ? 1 : -1;
        const double sy = viewPoint.y >= centre.y ? 1 : -1;
        return DLIcons::cursorResizeWithAngle(std::atan2(sy, sx) * 180.0 / M_PI - 90);
    }
    return DLIcons::cursorResizeWithAngle(m_xOffset != 0 ? 90 : 0);
}
