/*
 * Converts points, rects, paths and lengths between model and view coordinates: the desk
 * transformer hands the static conversions of DLCanvasView a null canvas, the canvas transformer
 * hands them its own. Each conversion goes through scale(), which asks the view once and reuses
 * the answer, so one object's results agree with one another even if the view zooms meanwhile.
 * Mouse position, bounds and interaction state are fetched from the view on each call instead, so
 * an object kept across a zoom would mix an old scale with new positions.
 */
#include "canvas/DLCanvasViewTransformers.h"

#include "canvas/DLCanvasView.h"
#include "model/document/DLCanvas.h"

using platform::BezierPath;
using platform::Point;
using platform::Rect;

// ---- desk ------------------------------------------------------------------------------------------

const DLCanvasView::ConversionScale& DLDeskViewTransformer::scale() const
{
    // Filled on the first call even though the method is const, hence the mutable member. Nothing
    // clears it, so a changed zoom needs a new transformer.
    if (!m_scale)
        m_scale = m_canvasView.conversionScale();
    // The reference points into this transformer and must not be kept beyond it.
    return *m_scale;
}

Point DLDeskViewTransformer::viewPointForModelPoint(Point point) const
{
    return DLCanvasView::viewPointForModelPoint(point, nullptr, scale());
}

Point DLDeskViewTransformer::modelPointForViewPoint(Point point) const
{
    return DLCanvasView::modelPointForViewPoint(point, nullptr, scale());
}

Rect DLDeskViewTransformer::viewRectForModelRect(const Rect& rect) const
{
    const Point a = viewPointForModelPoint(rect.origin);
    // The far corner is converted as a point of its own and the size is the difference, so an
    // offset added to both corners cancels out. Corners landing at (30, 40) and (130, 90) give a
    // size of 100 by 50.
    const Point b = viewPointForModelPoint(Point{rect.maxX(), rect.maxY()});
    return Rect(a, platform::Size{b.x - a.x, b.y - a.y});
}

Rect DLDeskViewTransformer::modelRectForViewRect(const Rect& rect) const
{
    const Point a = modelPointForViewPoint(rect.origin);
    const Point b = modelPointForViewPoint(Point{rect.maxX(), rect.maxY()});
    return Rect(a, platform::Size{b.x - a.x, b.y - a.y});
}

BezierPath DLDeskViewTransformer::viewBezierPathForModelBezierPath(const BezierPath& path) const
{
    return DLCanvasView::viewBezierPathForModelBezierPath(path, nullptr, scale());
}

BezierPath DLDeskViewTransformer::modelBezierPathForViewBezierPath(const BezierPath& path) const
{
    return DLCanvasView::modelBezierPathForViewBezierPath(path, nullptr, scale());
}

double DLDeskViewTransformer::viewLengthForModelLength(double length) const
{
    // A length has no position, so no canvas is passed, only the scale.
    return DLCanvasView::viewLengthForModelLength(length, scale());
}

double DLDeskViewTransformer::modelLengthForViewLength(double length) const
{
    return DLCanvasView::modelLengthForViewLength(length, scale());
}

Point DLDeskViewTransformer::viewPointForMouse() const
{
    return m_canvasView.viewPointForMouse();
}

Rect DLDeskViewTransformer::viewBounds() const
{
    return m_canvasView.viewBounds();
}

Rect DLDeskViewTransformer::visibleViewRect() const
{
    return m_canvasView.visibleViewRect();
}

// ---- canvas ----------------------------------------------------------------------------------------

const DLCanvasView::ConversionScale& DLCanvasViewTransformer::scale() const
{
    if (!m_scale)
        m_scale = m_canvasView.conversionScale();
    return *m_scale;
}

Point DLCanvasViewTransformer::viewPointForModelPoint(Point point) const
{
    // The canvas is lent for the call; m_canvas keeps it alive as long as the transformer. With a
    // null canvas this call would be the same as the desk transformer's.
    return DLCanvasView::viewPointForModelPoint(point, m_canvas.get(), scale());
}

Point DLCanvasViewTransformer::modelPointForViewPoint(Point point) const
{
    return DLCanvasView::modelPointForViewPoint(point, m_canvas.get(), scale());
}

Rect DLCanvasViewTransformer::viewRectForModelRect(const Rect& rect) const
{
    // Unlike in the desk transformer, rects go to the view's own rect conversion and are not built
    // from two corners here.
    return DLCanvasView::viewRectForModelRect(rect, m_canvas.get(), scale());
}

Rect DLCanvasViewTransformer::modelRectForViewRect(const Rect& rect) const
{
    return DLCanvasView::modelRectForViewRect(rect, m_canvas.get(), scale());
}

BezierPath DLCanvasViewTransformer::viewBezierPathForModelBezierPath(const BezierPath& path) const
{
    return DLCanvasView::viewBezierPathForModelBezierPath(path, m_canvas.get(), scale());
}

BezierPath DLCanvasViewTransformer::modelBezierPathForViewBezierPath(const BezierPath& path) const
{
    return DLCanvasView::modelBezierPathForViewBezierPath(path, m_canvas.get(), scale());
}

double DLCanvasViewTransformer::viewLengthForModelLength(double length) const
{
    return DLCanvasView::viewLengthForModelLength(length, scale());
}

double DLCanvasViewTransformer::modelLengthForViewLength(double length) const
{
    return DLCanvasView::modelLengthForViewLength(length, scale());
}

Point DLCanvasViewTransformer::viewPointForMouse() const
{
    return m_canvasView.viewPointForMouse();
}

Rect DLCanvasViewTransformer::viewBounds() const
{
    return m_canvasView.viewBounds();
}

Rect DLCanvasViewTransformer::visibleViewRect() const
{
    return m_canvasView.visibleViewRect();
}

std::shared_ptr<DLGraphic> DLCanvasViewTransformer::hoveredGraphic() const
{
    return m_canvasView.hoveredGraphic();
}

bool DLCanvasViewTransformer::isModifyingGraphics() const
{
    return m_canvasView.isModifyingGraphics();
}

bool DLCanvasViewTransformer::isCreatingGraphics() const
{
    return m_canvasView.isCreatingGraphics();
}

bool DLCanvasViewTransformer::isSelectingGraphics() const
{
    return m_canvasView.isSelectingGraphics();
}

bool DLCanvasViewTransformer::isEditingGraphicsOrCreatingBezier() const
{
    // The edit tool is 6, the pen tool 5.
    return m_canvasView.tool() == 6 || m_canvasView.tool() == 5;
}

std::shared_ptr<DLStaticMagnet> DLCanvasViewTransformer::hoveredMagnet() const
{
    return m_canvasView.hoveredMagnet();
}
