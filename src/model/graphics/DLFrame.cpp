#include "model/graphics/DLFrame.h"

#include "model/graphics/DLGroup.h"
#include "render/DLGraphicRenderer.h"

DL_DEFINE_CLASS(DLFrame)

const platform::ClassInfo& DLFrame::rendererClass() const
{
    return DLFrameRenderer::staticClassInfo();
}

void DLFrame::changeTransformationUsingCanvasFromOldGroupTransform(const platform::AffineTransform& oldTransform,
                                                                   const std::shared_ptr<DLGroup>& newGroup)
{
    const platform::Rect r = rectInShapeSpace();
    const platform::Point centre = groupFromShapeTransform().transformPoint({r.midX(), r.midY()});
    const platform::Point d = oldTransform.transformPoint(centre);
    const platform::Point e = newGroup ? newGroup->canvasFromShapeTransform().transformPoint(centre) : centre;
    const platform::AffineTransform back = newGroup ? newGroup->shapeFromCanvasTransform() : platform::AffineTransform();
    const platform::Size offset = back.transformSize({d.x - e.x, d.y - e.y});
    moveByOffset({offset.width, offset.height});
}
