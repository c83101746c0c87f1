/*
 * Copies a Bézier graphic's proposed path into the snapshot and strokes it faintly after the shape
 * itself has been drawn.
 */
#include "render/DLBezierRenderer.h"

#include "model/graphics/DLBezier.h"
#include "platform/Context.h"

DL_DEFINE_CLASS(DLBezierRenderer)

void DLBezierRenderer::initWithGraphic(DLGraphic& graphic)
{
    DLPathGraphicRenderer::initWithGraphic(graphic);
    if (auto bezier = dynamic_cast<DLBezier*>(&graphic))
        m_proposedPath = bezier->proposedPath();
}

void DLBezierRenderer::renderInRect(const platform::Rect& rect, double displayScale) const
{
    if (!meetsRect(rect))
        return;
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    drawPathGraphic(*context, displayScale);
    if (!strokeColor() || !m_proposedPath)
        return;
    context->saveGState();
    // The path is in shape space, so the transform must precede the stroke; the saved state keeps
    // it out of later drawing.
    context->concatCTM(groupFromShapeTransform());
    context->setStrokeColor(strokeColor()->colorWithAlphaComponent(0.3));
    context->setLineWidth(strokeWidth());
    context->strokePath(*m_proposedPath);
    context->restoreGState();
}
