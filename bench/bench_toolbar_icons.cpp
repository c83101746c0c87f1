// The dark toolbar's icons as the toolbar redraws them: each button draws
// its icon anew on every redraw, building its gradients and shadows from
// the item colours on the call.
//
// One raised icon (the rectangle tool: a gradient fill under the edge
// shadow in a transparency layer, then the top highlight as an inner
// shadow) drawn into a 2× bitmap. The goal is at most 0.5 ms per icon.
//
// Also measured, without a goal: the arrange icon with its three shadowed
// squares in nested layers, the heaviest of the set, and all 26 icons of
// the tool table, as a full dark toolbar redraw paints them.
#include "artwork/DLLooksmith.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

template <typename Draw>
void runToolbarIconBench(benchmark::State& state, platform::Size size, Draw draw)
{
    platform::Bitmap bitmap(int(size.width * 2), int(size.height * 2), true);
    bitmap.setColorSpace(platform::ColorSpace::SRGB);
    auto context = platform::Context::bitmapContext(bitmap, 2);
    platform::Context::Scope current(context.get());
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
}

void BM_ToolbarIconRaisedAt2x(benchmark::State& state)
{
    runToolbarIconBench(state, {32, 32}, [] {
        DLLooksmith::drawTbRectangleWithItemColor(DLLooksmith::greenItem(), DLLooksmith::secondaryGreenItem());
    });
}
BENCHMARK(BM_ToolbarIconRaisedAt2x)->Unit(benchmark::kMicrosecond);

void BM_ToolbarIconArrangeAt2x(benchmark::State& state)
{
    runToolbarIconBench(state, {32, 32}, [] {
        DLLooksmith::drawTbFrontWithItemColor(DLLooksmith::blueItem(), DLLooksmith::secondaryBlueItem());
    });
}
BENCHMARK(BM_ToolbarIconArrangeAt2x)->Unit(benchmark::kMicrosecond);

void BM_ToolbarAllToolIconsAt2x(benchmark::State& state)
{
    runToolbarIconBench(state, {44, 32}, [] {
        for (const auto& row : DLLooksmith::toolbarToolTable()) {
            const auto icon = DLLooksmith::toolbarIconForTool(QString::fromLatin1(row.tool), true);
            icon.draw(icon.itemColor, icon.secondaryItemColor);
        }
    });
}
BENCHMARK(BM_ToolbarAllToolIconsAt2x)->Unit(benchmark::kMicrosecond);

} // namespace
