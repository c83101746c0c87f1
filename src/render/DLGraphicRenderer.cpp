#include "render/DLGraphicRenderer.h"

#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"

DL_DEFINE_CLASS(DLGraphicRenderer)
DL_DEFINE_CLASS(DLPathGraphicRenderer)
DL_DEFINE_CLASS(DLGroupRenderer)
DL_DEFINE_CLASS(DLFrameRenderer)

std::shared_ptr<const DLGraphicRenderer> DLGraphicRenderer::rendererWithGraphic(
    const platform::ClassInfo& rendererClass, DLGraphic& graphic)
{
    auto renderer = std::dynamic_pointer_cast<DLGraphicRenderer>(rendererClass.createInstance());
    DL_PRECONDITION(renderer);
    renderer->initWithGraphic(graphic);
    return renderer;
}

std::shared_ptr<const DLGraphicRenderer> DLGraphicRenderer::rendererWithGraphic(DLGraphic& graphic)
{
    return rendererWithGraphic(staticClassInfo(), graphic);
}

void DLGraphicRenderer::initWithGraphic(DLGraphic& graphic)
{
    m_drawingPathInShape = graphic.drawingPathInShape();
    if (m_drawingPathInShape)
        m_windingRule = m_drawingPathInShape->windingRule();
    m_isVisible = graphic.isVisible();
    if (auto rectangular = dynamic_cast<DLRectangularGraphic*>(&graphic)) {
        m_drawingRectInCanvasSpace = rectangular->drawingRectInCanvasSpace();
        m_groupFromShapeTransform = rectangular->groupFromShapeTransform();
        m_alpha = rectangular->alpha();
        m_blendMode = rectangular->blendMode();
    }
}

void DLGraphicRenderer::renderInRect(const platform::Rect&, double) const {}

void DLGroupRenderer::initWithGraphic(DLGraphic& graphic)
{
    DLGraphicRenderer::initWithGraphic(graphic);
    if (auto group = dynamic_cast<DLGroup*>(&graphic))
        for (const auto& child : group->shapesAndGroupsAndFrames())
            m_childRenderers.push_back(child->renderer());
}
