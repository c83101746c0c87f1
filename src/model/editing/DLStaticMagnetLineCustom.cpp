/*
 * Builds guide lines that snap like plain line magnets, since distance and alignment are
 * inherited, and replaces just the painting: one even line, without end dots or a faint
 * continuation.
 */
#include "model/editing/DLStaticMagnetLineCustom.h"

#include "model/editing/DLMagnetDrawing.h"
#include "model/editing/DLModelViewTransformer.h"

DL_DEFINE_CLASS(DLStaticMagnetLineCustom)

std::shared_ptr<DLStaticMagnetLineCustom> DLStaticMagnetLineCustom::staticMagnetLineWithLine(
    const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic, const platform::Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetLineCustom>();
    magnet->setUpLine(line, infinite, graphic, userInfo);
    return magnet;
}

void DLStaticMagnetLineCustom::drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid,
                                                   bool useGuides)
{
    platform::Context* context = platform::Context::current();
    if (!context || !transformer || !shouldDrawLineGuide(usePixelGrid, useGuides))
        return;
    const DLLine stretch = viewLineForDrawingWithTransformer(transformer);
    DLPoint a, b;
    // The zero test must come first, because a stretch without length has no direction to follow
    // to the view's edges.
    if (DLLineIsZero(stretch) || !DLLineClippedToRect(stretch, transformer->viewBounds(), &a, &b))
        return;
    dlmagnet::strokeGuidePath(*context, dlmagnet::sharpSegment(a, b), dlmagnet::guideColor(1.0));
}
