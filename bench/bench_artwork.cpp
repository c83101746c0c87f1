// The interface palette built from empty: every colour (the derived ones
// through their platform conversions), gradient and shadow of DLLooksmith,
// as the first drawing of the process pays for it. The goal is at most
// 0.5 ms for the whole palette.
//
// A kept image getter asked again, as segmented controls ask for every
// segment image on each redraw: the kept object handed back, nothing made
// or drawn. The goal is at most 1 µs per request.
//
// A per-call cursor, as a handle's hover asks for one at the pointer's angle
// on every mouse move: the image drawn at both scales (1× and 2×) and the
// cursor made. The goal is at most 2 ms per cursor.
#include "support/BenchSupport.h"

#include "artwork/DLIcons.h"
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

void BM_PerCallCursor(benchmark::State& state)
{
    using Maker = platform::Cursor (*)(double);
    const Maker makers[] = {&DLIcons::cursorResizeWithAngle, &DLIcons::cursorRotateWithAngle,
                            &DLIcons::cursorUpDownWithAngle, &DLIcons::cursorTextWithAngle};
    const Maker make = makers[state.range(0)];
    benchmark::DoNotOptimize(DLIcons::cursorUpDown());
    double angle = 0;
    for (auto _ : state) {
        platform::Cursor cursor = make(angle);
        benchmark::DoNotOptimize(cursor);
        angle += 7;
    }
}
// 0 resize, 1 rotate, 2 up-down, 3 text.
BENCHMARK(BM_PerCallCursor)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
