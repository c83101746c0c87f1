#include "render/DLBezierRenderer.h"

#include "model/graphics/DLBezier.h"

DL_DEFINE_CLASS(DLBezierRenderer)

void DLBezierRenderer::initWithGraphic(DLGraphic& graphic)
{
    DLPathGraphicRenderer::initWithGraphic(graphic);
    if (auto bezier = dynamic_cast<DLBezier*>(&graphic))
        m_proposedPath = bezier->proposedPath();
}
