// The inspector picture (260 × 669) drawn at 1×: six section boxes, their
// text fields, pop-ups, sliders and labels, the header and the swatches,
// every paint and text layout made anew on each call. The goal is at most
// 5 ms per picture.
#include "support/BenchSupport.h"

#include "artwork/DLLooksmith.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <benchmark/benchmark.h>

namespace {

void BM_InspectorPicture(benchmark::State& state)
{
    const platform::Rect frame(0, 0, 260, 669);
    platform::Bitmap surface(260, 669, true);
    surface.setColorSpace(platform::ColorSpace::SRGB);
    auto context = platform::Context::bitmapContext(surface, 1);
    platform::Context::Scope current(context.get());
    DLLooksmith::drawInspectorWithFrame(frame);  // palette and fonts made once, before timing
    for (auto _ : state) {
        DLLooksmith::drawInspectorWithFrame(frame);
        benchmark::ClobberMemory();
    }
    context->finish();
}
BENCHMARK(BM_InspectorPicture)->Unit(benchmark::kMillisecond);

} // namespace
