#pragma once
// The render snapshot of a Bézier graphic: a path graphic's snapshot that
// also keeps the segment a click would add while the path is being extended,
// and draws it over the shape in the stroke colour at alpha 0.3.

#include "render/DLGraphicRenderer.h"

class DLBezierRenderer : public DLPathGraphicRenderer {
    DL_OBJECT(DLBezierRenderer, DLPathGraphicRenderer)

public:
    void renderInRect(const platform::Rect& rect, double displayScale) const override;

    // In the graphic's shape space; none unless a click would extend the path.
    const std::optional<platform::BezierPath>& proposedPath() const { return m_proposedPath; }

protected:
    void initWithGraphic(DLGraphic& graphic) override;

private:
    std::optional<platform::BezierPath> m_proposedPath;
};
