#pragma once
// What model code (canvases, graphics, handles, magnets) converts through
// instead of the canvas view: the desk transformer works in desk
// coordinates, the canvas transformer in one canvas's coordinates and also
// reports the view's interaction state. Both are made per use (a drawing
// pass, a hit test, a snapping step) and never kept; they refer to the view,
// which outlives them. The zoom and margin their conversions use are read
// from the view once, at the first conversion: a use sees one scale.

#include "canvas/DLCanvasView.h"
#include "model/editing/DLCanvasTransformer.h"

#include <memory>
#include <optional>

class DLCanvas;

class DLDeskViewTransformer : public DLModelViewTransformer {
public:
    explicit DLDeskViewTransformer(const DLCanvasView& canvasView) : m_canvasView(canvasView) {}

    const DLCanvasView& canvasView() const { return m_canvasView; }

    platform::Point viewPointForModelPoint(platform::Point point) const override;
    platform::Point modelPointForViewPoint(platform::Point point) const override;
    // Corner by corner through the point conversions above.
    platform::Rect viewRectForModelRect(const platform::Rect& rect) const override;
    platform::Rect modelRectForViewRect(const platform::Rect& rect) const override;
    platform::BezierPath viewBezierPathForModelBezierPath(const platform::BezierPath& path) const override;
    platform::BezierPath modelBezierPathForViewBezierPath(const platform::BezierPath& path) const override;
    double viewLengthForModelLength(double length) const override;
    double modelLengthForViewLength(double length) const override;
    platform::Point viewPointForMouse() const override;
    platform::Rect viewBounds() const override;
    platform::Rect visibleViewRect() const override;
    // The desk itself has no graphics or drags of its own.
    std::shared_ptr<DLGraphic> hoveredGraphic() const override { return nullptr; }
    bool isModifyingGraphics() const override { return false; }
    bool isCreatingGraphics() const override { return false; }

private:
    const DLCanvasView& m_canvasView;
    // The view's zoom and margin, read at the first conversion.
    mutable std::optional<DLCanvasView::ConversionScale> m_scale;
    const DLCanvasView::ConversionScale& scale() const;
};

class DLCanvasViewTransformer : public DLCanvasTransformer {
public:
    DLCanvasViewTransformer(const DLCanvasView& canvasView, std::shared_ptr<DLCanvas> canvas)
        : m_canvasView(canvasView), m_canvas(std::move(canvas))
    {
    }

    const DLCanvasView& canvasView() const { return m_canvasView; }
    const std::shared_ptr<DLCanvas>& canvas() const { return m_canvas; }

    platform::Point viewPointForModelPoint(platform::Point point) const override;
    platform::Point modelPointForViewPoint(platform::Point point) const override;
    platform::Rect viewRectForModelRect(const platform::Rect& rect) const override;
    platform::Rect modelRectForViewRect(const platform::Rect& rect) const override;
    platform::BezierPath viewBezierPathForModelBezierPath(const platform::BezierPath& path) const override;
    platform::BezierPath modelBezierPathForViewBezierPath(const platform::BezierPath& path) const override;
    double viewLengthForModelLength(double length) const override;
    double modelLengthForViewLength(double length) const override;
    platform::Point viewPointForMouse() const override;
    platform::Rect viewBounds() const override;
    platform::Rect visibleViewRect() const override;

    std::shared_ptr<DLGraphic> hoveredGraphic() const override;
    bool isModifyingGraphics() const override;
    bool isCreatingGraphics() const override;
    bool isSelectingGraphics() const override;
    bool isEditingGraphicsOrCreatingBezier() const override;
    std::shared_ptr<DLStaticMagnet> hoveredMagnet() const override;

private:
    const DLCanvasView& m_canvasView;
    std::shared_ptr<DLCanvas> m_canvas;
    // The view's zoom and margin, read at the first conversion.
    mutable std::optional<DLCanvasView::ConversionScale> m_scale;
    const DLCanvasView::ConversionScale& scale() const;
};
