// Render snapshots: one 512 × 512 tile of a canvas of 48 simple shapes
// (filled and stroked rectangles and ovals) drawn from the root group's
// snapshot. Targets: under 3 ms without shadows, under 15 ms when every
// shape has a fill shadow of blur 20, and the shadows' cost per pixel they
// cover at blur 100 at most 1.3 × that at blur 20 (a wider shadow covers
// more pixels, about eight times as many here, so its whole cost cannot stay
// that of blur 20).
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

#include <algorithm>
#include <chrono>
#include <cmath>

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

// The device pixels of the 512² tile that the 48 shadows of blur `blur` may
// change, summed over the shadows (each is composited on its own): each
// shape's box with its stroke, joined with the box moved by the offset,
// grown by the blur's reach (3σ and a pixel, σ = blur / 2) and cut to the
// tile, as the context bounds a shadow.
double shadowCoveredPixels(double blur)
{
    const double reach = std::ceil(3 * blur / 2) + 1;
    double sum = 0;
    for (int i = 0; i < 48; ++i) {
        // The tile is drawn y up: the shape's device box, and its shadow
        // 4 right and 4 down in device pixels.
        const double x0 = double(i % 8) * 64 + 2 - 0.5, x1 = x0 + 61;
        const double top = 512 - (double(i / 8) * 85 + 20 + 40 + 0.5), bottom = top + 41;
        const double sx0 = std::max(0.0, std::floor(x0 - reach)), sx1 = std::min(512.0, std::ceil(x1 + 4 + reach));
        const double sy0 = std::max(0.0, std::floor(top - reach)), sy1 = std::min(512.0, std::ceil(bottom + 4 + reach));
        if (sx1 > sx0 && sy1 > sy0)
            sum += (sx1 - sx0) * (sy1 - sy0);
    }
    return sum;
}

// The shadows' cost per pixel they cover, at blur 20 and at blur 100: the
// tile with shadows less the same tile without, over the covered pixels. The
// three tiles are drawn in turn in every iteration, so a change of the
// machine's load weighs on each alike; medians of the iterations.
void BM_ShadowCostPerCoveredPixel(benchmark::State& state)
{
    auto plainDocument = benchsupport::newDocument();
    auto narrowDocument = benchsupport::newDocument();
    auto wideDocument = benchsupport::newDocument();
    const DLGraphicRendererPtr tiles[3] = {tileOfShapes(*plainDocument, 0), tileOfShapes(*narrowDocument, 20),
                                           tileOfShapes(*wideDocument, 100)};
    platform::Bitmap bitmap(512, 512, true);
    // The thread's CPU clock: what other work on the machine does to the
    // wall clock stays out of both sides.
    using Clock = benchsupport::ThreadCPUClock;
    std::vector<double> times[3];
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const auto start = Clock::now();
            bitmap.fill(0);
            auto context = platform::Context::bitmapContext(bitmap, 1);
            platform::Context::Scope current(context.get());
            tiles[k]->renderInRect(platform::Rect(0, 0, 512, 512), 1);
            context->finish();
            benchmark::DoNotOptimize(bitmap.bits());
            times[k].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    double medians[3];
    for (int k = 0; k < 3; ++k) {
        std::sort(times[k].begin(), times[k].end());
        medians[k] = times[k].empty() ? 0 : times[k][times[k].size() / 2];
    }
    const double narrowPixels = shadowCoveredPixels(20), widePixels = shadowCoveredPixels(100);
    // Nanoseconds per covered pixel.
    const double narrow = (medians[1] - medians[0]) * 1000 / narrowPixels;
    const double wide = (medians[2] - medians[0]) * 1000 / widePixels;
    state.counters["plain_ms"] = medians[0] / 1000;
    state.counters["blur20_ms"] = medians[1] / 1000;
    state.counters["blur100_ms"] = medians[2] / 1000;
    state.counters["blur20_px"] = narrowPixels;
    state.counters["blur100_px"] = widePixels;
    state.counters["blur20_ns_px"] = narrow;
    state.counters["blur100_ns_px"] = wide;
    state.counters["ratio"] = narrow > 0 ? wide / narrow : 0;
}
BENCHMARK(BM_ShadowCostPerCoveredPixel)->MinTime(2)->Unit(benchmark::kMillisecond);

} // namespace
