// Render snapshots: one 512 × 512 tile of a canvas of 48 simple shapes
// (filled and stroked rectangles and ovals) drawn from the root group's
// snapshot. Targets: under 3 ms without shadows, under 15 ms when every
// shape has a fill shadow of blur 20, and blur 100 at most 1.2 × blur 20.
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "render/DLGraphicRenderer.h"

#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

namespace {

// 48 shapes of 60 × 40 on an 8-column grid over the tile; blur 0 means no shadow.
DLGraphicRendererPtr tileOfShapes(DLDocument& document, double blur)
{
    auto canvas = document.allCanvases().front();
    canvas->setBounds(platform::Rect(0, 0, 512, 512));
    canvas->setOrigin({0, 0});
    const auto library = document.library();
    auto fill = DLColor::colorWithName(QStringLiteral("Fill"), platform::Color::colorWithSRGBRed(0.2, 0.5, 0.8));
    library->addLibraryItem(fill);
    auto ink = DLColor::colorWithName(QStringLiteral("Ink"), platform::Color::colorWithSRGBRed(0, 0, 0, 0.5));
    library->addLibraryItem(ink);
    std::shared_ptr<DLShadow> shadow;
    if (blur > 0) {
        shadow = DLShadow::shadowWithName(QStringLiteral("Drop"), ink, 4, -4, blur, 1);
        library->addLibraryItem(shadow);
    }
    for (int i = 0; i < 48; ++i) {
        std::shared_ptr<DLPathGraphic> shape;
        if (i % 2)
            shape = DLGraphic::graphicWithCanvas<DLOval>(canvas);
        else
            shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        canvas->rootGroup()->addGraphic(shape);
        shape->setAnchorX(double(i % 8) * 64 + 2);
        shape->setAnchorY(double(i / 8) * 85 + 20);
        shape->setX(0);
        shape->setY(0);
        shape->setWidth(60);
        shape->setHeight(40);
        shape->setFill(fill);
        shape->setStrokeColor(library->blackColor());
        if (shadow)
            shape->setFillOuterShadow(shadow);
    }
    document.undoManager().endAutomaticGrouping();
    return DLGraphicRenderer::rendererOfGraphic(*canvas->rootGroup());
}

void BM_TileOfSimpleShapes(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    const auto root = tileOfShapes(*document, double(state.range(0)));
    platform::Bitmap bitmap(512, 512, true);
    for (auto _ : state) {
        bitmap.fill(0);
        auto context = platform::Context::bitmapContext(bitmap, 1);
        platform::Context::Scope current(context.get());
        root->renderInRect(platform::Rect(0, 0, 512, 512), 1);
        context->finish();
        benchmark::DoNotOptimize(bitmap.bits());
    }
}
BENCHMARK(BM_TileOfSimpleShapes)->Arg(0)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
