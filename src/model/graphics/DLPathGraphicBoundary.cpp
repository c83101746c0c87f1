// What a path graphic answers the canvas about its extent: the outline and
// the area its stroke covers (for hit tests and rubber bands), the rect it
// may paint into (stroke, miter joins, outer shadows), and the paths the
// conversion commands build Bézier graphics from.

#include "model/graphics/DLPathGraphic.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/BezierPathAdditions.h"
#include "model/library/DLShadow.h"
#include "model/editing/DLModelViewTransformer.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Point;
using platform::Rect;

namespace {

bool drawsOutlinesOnly(const DLGraphic& graphic)
{
    auto document = graphic.document();
    return document && document->drawOutlinesOnly();
}

// The rect moved by the shadow's offset and grown by its blur; nothing for
// the null item.
Rect shadowed(const Rect& rect, const std::shared_ptr<DLLibraryItem>& item)
{
    auto shadow = std::dynamic_pointer_cast<DLShadow>(item);
    if (!shadow || shadow->isNull())
        return Rect();
    return rect.offsetBy(shadow->xOffset(), shadow->yOffset()).insetBy(-shadow->blurRadius(), -shadow->blurRadius());
}

// The stroke area of a stroked graphic not worked out yet: an empty path
// with no line width, which no stroke outline has.
platform::BezierPath strokeAreaToBeMade()
{
    platform::BezierPath marker;
    marker.setLineWidth(std::numeric_limits<double>::quiet_NaN());
    return marker;
}

bool isStrokeAreaToBeMade(const platform::BezierPath& path)
{
    return path.isEmpty() && std::isnan(path.lineWidth());
}

// Whether `point` (canvas space) lies within the farthest reach of the
// stroke of `boundary`, the outline carrying the stroke's width, joins and
// caps, mapped to the canvas by `toCanvas`. Generous: no miter or square cap
// reaches beyond half the width times the larger of the miter limit and 2,
// and no affine map stretches a length by more than its matrix's
// Frobenius norm; one unit more covers the flattening of curves.
bool strokeReachContainsPoint(const platform::BezierPath& boundary, const platform::AffineTransform& toCanvas,
                              Point point)
{
    const double stretch = std::sqrt(toCanvas.a * toCanvas.a + toCanvas.b * toCanvas.b + toCanvas.c * toCanvas.c +
                                     toCanvas.d * toCanvas.d);
    const double reach = std::abs(boundary.lineWidth()) / 2 * std::max(boundary.miterLimit(), 2.0) * stretch + 1;
    const Rect box = boundary.controlPointBounds().insetBy(-reach, -reach);
    // Anything not finite is left to the stroke area itself.
    if (!std::isfinite(reach) || !std::isfinite(box.width()) || !std::isfinite(box.height()))
        return true;
    return point.x >= box.minX() && point.x <= box.maxX() && point.y >= box.minY() && point.y <= box.maxY();
}

} // namespace

void DLPathGraphic::calculateBoundaries()
{
    auto outline = drawingPathInShape();
    if (!outline) {
        setBoundaryInCanvasSpace(platform::BezierPath());
        m_boundaryOfStrokeInCanvasSpace = platform::BezierPath();
        return;
    }
    // One point wider than the stroke, so a click just beside it still hits.
    const bool stroked = strokeColor() && !strokeColor()->isNull();
    outline->setLineWidth(stroked ? strokeWidth() + 1 : 0);
    setBoundaryInCanvasSpace(outline->transformedBy(canvasFromShapeTransform()));
    // The stroke's area is worked out when a hit test first asks for it:
    // drawing outlines, and most hit tests, need only the boundary, and a
    // moved graphic would otherwise stroke its outline anew on every step.
    m_boundaryOfStrokeInCanvasSpace = stroked ? strokeAreaToBeMade() : platform::BezierPath();
}

const platform::BezierPath& DLPathGraphic::boundaryOfStrokeInCanvasSpace()
{
    // Rebuilds the boundary first when it is out of date.
    boundaryInCanvasSpace();
    if (isStrokeAreaToBeMade(m_boundaryOfStrokeInCanvasSpace)) {
        auto outline = drawingPathInShape();
        if (outline) {
            outline->setLineWidth(strokeWidth() + 1);
            m_boundaryOfStrokeInCanvasSpace =
                foundation::bezierPathOfStroke(*outline).transformedBy(canvasFromShapeTransform());
        } else {
            m_boundaryOfStrokeInCanvasSpace = platform::BezierPath();
        }
    }
    return m_boundaryOfStrokeInCanvasSpace;
}

Rect DLPathGraphic::calculateDrawingRectForStrokeInCanvasSpace() const
{
    const double half = strokeWidth() / 2;
    Rect r = platform::BezierPath::bezierPathWithRect(drawingRectInShapeSpace().insetBy(-half, -half))
                 .transformedBy(canvasFromShapeTransform())
                 .bounds();
    if (lineJoinStyle() == 0) {
        const double miter = strokeWidth() * effectiveMiterLimit() / 2;
        r = r.insetBy(-miter, -miter);
    }
    return r;
}

Rect DLPathGraphic::calculateDrawingRectInCanvasSpace() const
{
    const Rect d = DLRectangularGraphic::calculateDrawingRectInCanvasSpace();
    const Rect s = calculateDrawingRectForStrokeInCanvasSpace();
    return d.united(s)
        .united(shadowed(d, fillOuterShadow()))
        .united(shadowed(d, textOuterShadow()))
        .united(shadowed(s, strokeShadow()));
}

bool DLPathGraphic::boundaryContainsPoint(const Point& point, const DLModelViewTransformer& transformer)
{
    const Point m = transformer.modelPointForViewPoint(point);
    const platform::BezierPath& boundary = boundaryInCanvasSpace();
    if (boundary.containsPoint(m))
        return true;
    if (drawsOutlinesOnly(*this))
        return false;
    // A point beyond the stroke's farthest reach misses it: the stroke area
    // is then not worked out for it (a press tests every graphic above the
    // one it lands on).
    if (isStrokeAreaToBeMade(m_boundaryOfStrokeInCanvasSpace) &&
        !strokeReachContainsPoint(boundary, canvasFromShapeTransform(), m))
        return false;
    return boundaryOfStrokeInCanvasSpace().containsPoint(m);
}

bool DLPathGraphic::intersectsWithBezierPath(const platform::BezierPath& path,
                                             const DLModelViewTransformer& transformer)
{
    const double half = alignmentBorderWidth() / 2;
    if (!path.bounds().intersects(transformer.viewRectForModelRect(rectInCanvasSpace().insetBy(-half, -half))))
        return false;
    const platform::BezierPath model = transformer.modelBezierPathForViewBezierPath(path);
    if (foundation::intersectsWithPath(boundaryInCanvasSpace(), model))
        return true;
    if (drawsOutlinesOnly(*this))
        return false;
    return foundation::intersectsWithPath(boundaryOfStrokeInCanvasSpace(), model);
}

std::optional<platform::BezierPath> DLPathGraphic::bezierPathForConversion() const
{
    auto outline = drawingPathInShape();
    if (!outline)
        return std::nullopt;
    outline->transformUsingAffineTransform(groupFromShapeTransform());
    outline->setLineWidth(strokeWidth());
    return outline;
}

std::optional<platform::BezierPath> DLPathGraphic::strokeBezierPathForConversion() const
{
    auto outline = bezierPathForConversion();
    if (!outline)
        return std::nullopt;
    if (hasStrokePattern())
        return foundation::bezierPathOfStrokeUsingDash(*outline, strokePatternDash(), strokePatternGap(),
                                                       strokePatternPhase());
    return foundation::bezierPathOfStroke(*outline);
}
