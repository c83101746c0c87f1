#include "canvas/DLCanvasViewTransformers.h"

#include "canvas/DLCanvasView.h"
#include "model/document/DLCanvas.h"

using platform::BezierPath;
using platform::Point;
using platform::Rect;

// ---- desk ------------------------------------------------------------------------------------------

Point DLDeskViewTransformer::viewPointForModelPoint(Point point) const
{
    return m_canvasView.viewPointForModelPoint(point);
}

Point DLDeskViewTransformer::modelPointForViewPoint(Point point) const
{
    return m_canvasView.modelPointForViewPoint(point);
}

Rect DLDeskViewTransformer::viewRectForModelRect(const Rect& rect) const
{
    const Point a = viewPointForModelPoint(rect.origin);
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
    return m_canvasView.viewBezierPathForModelBezierPath(path);
}

BezierPath DLDeskViewTransformer::modelBezierPathForViewBezierPath(const BezierPath& path) const
{
    return m_canvasView.modelBezierPathForViewBezierPath(path);
}

double DLDeskViewTransformer::viewLengthForModelLength(double length) const
{
    return m_canvasView.viewLengthForModelLength(length);
}

double DLDeskViewTransformer::modelLengthForViewLength(double length) const
{
    return m_canvasView.modelLengthForViewLength(length);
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

Point DLCanvasViewTransformer::viewPointForModelPoint(Point point) const
{
    return m_canvasView.viewPointForModelPoint(point, m_canvas.get());
}

Point DLCanvasViewTransformer::modelPointForViewPoint(Point point) const
{
    return m_canvasView.modelPointForViewPoint(point, m_canvas.get());
}

Rect DLCanvasViewTransformer::viewRectForModelRect(const Rect& rect) const
{
    return m_canvasView.viewRectForModelRect(rect, m_canvas.get());
}

Rect DLCanvasViewTransformer::modelRectForViewRect(const Rect& rect) const
{
    return m_canvasView.modelRectForViewRect(rect, m_canvas.get());
}

BezierPath DLCanvasViewTransformer::viewBezierPathForModelBezierPath(const BezierPath& path) const
{
    return m_canvasView.viewBezierPathForModelBezierPath(path, m_canvas.get());
}

BezierPath DLCanvasViewTransformer::modelBezierPathForViewBezierPath(const BezierPath& path) const
{
    return m_canvasView.modelBezierPathForViewBezierPath(path, m_canvas.get());
}

double DLCanvasViewTransformer::viewLengthForModelLength(double length) const
{
    return m_canvasView.viewLengthForModelLength(length);
}

double DLCanvasViewTransformer::modelLengthForViewLength(double length) const
{
    return m_canvasView.modelLengthForViewLength(length);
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
