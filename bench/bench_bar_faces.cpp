// The desk tab bar's faces drawn as a window repaints the whole bar: a
// 1,200-point bar at 2× with its background, six titled tabs (the current
// one highlighted, another hovered with its close symbol), the add button
// and the more-tabs button, into one bitmap context. The goal is at most
// 4 ms per repaint.
#include "support/BenchSupport.h"

#include "artwork/DLLooksmith.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

void BM_DeskTabBarFaces(benchmark::State& state)
{
    constexpr double barWidth = 1200, barHeight = 26, scale = 2;
    constexpr double tabWidth = 180, addWidth = 26, moreWidth = 30;
    platform::Bitmap bitmap(int(barWidth * scale), int(barHeight * scale), true);
    auto context = platform::Context::bitmapContext(bitmap, scale);
    platform::Context::Scope current(context.get());
    const QString titles[] = {QStringLiteral("Desk"),    QStringLiteral("Icons"),  QStringLiteral("Toolbar"),
                              QStringLiteral("Buttons"), QStringLiteral("Sliders"), QStringLiteral("Backgrounds")};
    // Drawn once outside the loop: fonts and the palette are made on first use.
    DLLooksmith::drawTabBarBackgroundWithFrame(platform::Rect(0, 0, barWidth, barHeight));
    for (auto _ : state) {
        DLLooksmith::drawTabBarBackgroundWithFrame(platform::Rect(0, 0, barWidth, barHeight));
        for (int i = 0; i < 6; ++i) {
            const platform::Rect tab(i * tabWidth, 0, tabWidth, barHeight);
            DLLooksmith::drawTabWithFrame(tab, titles[i], i == 0, i == 2);
            if (i == 2)
                DLLooksmith::drawTabCloseSymbolWithFrame(platform::Rect(tab.origin.x + 4.5, 4.5, 17, 17), true, false);
        }
        DLLooksmith::drawAddTabWithFrame(platform::Rect(6 * tabWidth, 0, addWidth, barHeight), false);
        DLLooksmith::drawMoreTabWithFrame(platform::Rect(barWidth - moreWidth, 0, moreWidth, barHeight), false);
        benchmark::DoNotOptimize(bitmap);
    }
}
BENCHMARK(BM_DeskTabBarFaces)->Unit(benchmark::kMillisecond);

} // namespace
