// The interface palette built from empty: every colour (the derived ones
// through their platform conversions), gradient and shadow of DLLooksmith,
// as the first drawing of the process pays for it. The goal is at most
// 0.5 ms for the whole palette.
//
// A kept image getter asked again, as segmented controls ask for every
// segment image on each redraw: the kept object handed back, nothing made
// or drawn. The goal is at most 1 µs per request.
#include "support/BenchSupport.h"

#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithPalette.h"
#include "platform/Bitmap.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LooksmithPaletteFromEmpty(benchmark::State& state)
{
    for (auto _ : state) {
        DLLooksmithPalette palette = DLLooksmithPalette::make();
        benchmark::DoNotOptimize(palette);
    }
}
BENCHMARK(BM_LooksmithPaletteFromEmpty)->Unit(benchmark::kMicrosecond);

void BM_KeptImageGetterRepeat(benchmark::State& state)
{
    benchmark::DoNotOptimize(DLLooksmith::imageOfIconArrangeInRow());
    for (auto _ : state) {
        auto image = DLLooksmith::imageOfIconArrangeInRow();
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_KeptImageGetterRepeat)->Unit(benchmark::kNanosecond);

} // namespace
