#include "model/graphics/DLPathGraphic.h"

#include "render/DLGraphicRenderer.h"

DL_DEFINE_CLASS(DLPathGraphic)

const platform::ClassInfo& DLPathGraphic::rendererClass() const
{
    return DLPathGraphicRenderer::staticClassInfo();
}
