#include "model/graphics/DLSymbol.h"

#include "render/DLSymbolRenderer.h"

DL_DEFINE_CLASS(DLSymbol)

const platform::ClassInfo& DLSymbol::rendererClass() const
{
    return DLSymbolRenderer::staticClassInfo();
}
