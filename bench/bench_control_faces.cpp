// One control face drawn at 1× into a view's surface, as a cell draws it on
// every redraw: the checkbox (ticked, held down) and the inspector pop-up
// (arrows, held down). Each call builds its paths, gradient fill and overlay
// anew. The goal is at most 0.1 ms per face.
#include "support/BenchSupport.h"

#include "artwork/DLLooksmith.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

void runControlFace(benchmark::State& state, platform::Size size, const std::function<void()>& draw)
{
    platform::Bitmap surface(int(size.width), int(size.height), true);
    surface.setColorSpace(platform::ColorSpace::SRGB);
    auto context = platform::Context::bitmapContext(surface, 1);
    platform::Context::Scope current(context.get());
    draw();  // the palette is built once, before timing
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    context->finish();
}

void BM_ControlFaceCheckbox(benchmark::State& state)
{
    runControlFace(state, {14, 14},
                   [] { DLLooksmith::drawCheckboxWithFrame(platform::Rect(0, 0, 14, 14), true, true); });
}
BENCHMARK(BM_ControlFaceCheckbox)->Unit(benchmark::kMicrosecond);

void BM_ControlFacePopUp(benchmark::State& state)
{
    runControlFace(state, {100, 20},
                   [] { DLLooksmith::drawPopUpButtonWithFrame(platform::Rect(0, 0, 100, 20), true); });
}
BENCHMARK(BM_ControlFacePopUp)->Unit(benchmark::kMicrosecond);

} // namespace
