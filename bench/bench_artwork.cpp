// The interface palette built from empty: every colour (the derived ones
// through their platform conversions), gradient and shadow of DLLooksmith,
// as the first drawing of the process pays for it. The goal is at most
// 0.5 ms for the whole palette.
#include "support/BenchSupport.h"

#include "artwork/DLLooksmithPalette.h"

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

} // namespace
