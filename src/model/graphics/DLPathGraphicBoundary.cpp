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
    const platform::AffineTransform toCanvas = canvasFromShapeTransform();
    setBoundaryInCanvasSpace(outline->transformedBy(toCanvas));
    m_boundaryOfStrokeInCanvasSpace =
        stroked ? foundation::bezierPathOfStroke(*outline).transformedBy(toCanvas) : platform::BezierPath();
}

const platform::BezierPath& DLPathGraphic::boundaryOfStrokeInCanvasSpace()
{
    // Rebuilds both outlines together when they are out of date.
    boundaryInCanvasSpace();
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
    if (boundaryInCanvasSpace().containsPoint(m))
        return true;
    if (drawsOutlinesOnly(*this))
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
