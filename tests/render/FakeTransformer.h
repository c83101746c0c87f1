/*
 * Answers a transformer's questions from public fields, so the code under test sees the zoom,
 * scroll, mouse and hover state that was last assigned. Points, rects and paths go through the
 * same zoom and scroll, while lengths take the zoom alone. The fields are read at the time of the
 * call, so a test may change them between two checks. The zoom must not be 0, because the way back
 * to the model divides by it.
 */
#pragma once
// A view transformer whose zoom and scroll a test sets: view = model × zoom − scroll.
// It also stands in for the canvas view's transformer (tool state and the
// hovered snap target are set by the test).

#include "platform/AffineTransform.h"
#include "model/editing/DLCanvasTransformer.h"
#include "model/editing/DLMagnet.h"

class FakeTransformer : public DLCanvasTransformer {
public:
    double zoom = 1;
    platform::Point scroll;
    platform::Point mouse;
    platform::Rect bounds{0, 0, 800, 600};
    bool editingOrPen = false;
    std::shared_ptr<DLStaticMagnet> hoveredTarget;

    platform::Point viewPointForModelPoint(platform::Point p) const override
    {
        return {p.x * zoom - scroll.x, p.y * zoom - scroll.y};
    }
    platform::Point modelPointForViewPoint(platform::Point p) const override
    {
        return {(p.x + scroll.x) / zoom, (p.y + scroll.y) / zoom};
    }
    platform::Rect viewRectForModelRect(const platform::Rect& r) const override
    {
        const platform::Point o = viewPointForModelPoint(r.origin);
        return platform::Rect(o.x, o.y, r.size.width * zoom, r.size.height * zoom);
    }
    platform::BezierPath viewBezierPathForModelBezierPath(const platform::BezierPath& path) const override
    {
        return path.transformedBy(platform::AffineTransform(zoom, 0, 0, zoom, -scroll.x, -scroll.y));
    }
    platform::BezierPath modelBezierPathForViewBezierPath(const platform::BezierPath& path) const override
    {
        // Expands (p + scroll) / zoom into p / zoom + scroll / zoom, which is why the translation
        // is divided too. With zoom 2 and scroll 5, view 15 gives 7.5 + 2.5 = 10.
        return path.transformedBy(
            platform::AffineTransform(1 / zoom, 0, 0, 1 / zoom, scroll.x / zoom, scroll.y / zoom));
    }
    double viewLengthForModelLength(double length) const override { return length * zoom; }
    double modelLengthForViewLength(double length) const override { return length / zoom; }
    platform::Point viewPointForMouse() const override { return mouse; }
    platform::Rect viewBounds() const override { return bounds; }
    platform::Rect visibleViewRect() const override { return viewBounds(); }
    std::shared_ptr<DLGraphic> hoveredGraphic() const override { return nullptr; }
    bool isModifyingGraphics() const override { return false; }
    bool isCreatingGraphics() const override { return false; }
    bool isSelectingGraphics() const override { return false; }
    bool isEditingGraphicsOrCreatingBezier() const override { return editingOrPen; }
    std::shared_ptr<DLStaticMagnet> hoveredMagnet() const override { return hoveredTarget; }
};
