// The eyedropper magnifier per mouse move, headless: capturing the 32 × 32
// points around the mouse from a bitmap screen sampler, sampling the framed
// pixel and drawing the whole 288 × 288 magnifier (guides, lens, spot) into
// a bitmap at scale 1 and 2. Goal: under 8 ms per move.
#include "foundation/MagnifierDrawing.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ui/ScreenSampler.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MagnifierMouseMove(benchmark::State& state)
{
    const double scale = double(state.range(0));
    const int side = int(1400 * scale);
    platform::Bitmap screenPixels(side, int(900 * scale), false);
    for (int y = 0; y < screenPixels.height(); ++y)
        for (int x = 0; x < screenPixels.width(); ++x)
            screenPixels.setPixelPremultiplied(x, y, 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16
                                                          | uint32_t((y * 3) & 0xFF) << 8 | 0x40u);
    platform::ui::BitmapScreenSampler sampler(screenPixels, QRect(0, 0, 1400, 900), scale);
    platform::Bitmap window(int(kDLMagnifierWindowSide * scale), int(kDLMagnifierWindowSide * scale), true);
    auto context = platform::Context::bitmapContext(window, scale);
    int x = 100;
    for (auto _ : state) {
        x = x >= 1300 ? 100 : x + 3;
        const QPoint mouse(x, 450);
        double captureScale = 1;
        const platform::Bitmap capture = sampler.capture(QRect(mouse.x() - 16, mouse.y() - 16, 32, 32), &captureScale);
        benchmark::DoNotOptimize(DLMagnifierSampledPixel(capture, captureScale));
        DLMagnifierDrawing drawing;
        drawing.screenInWindow = platform::Rect(-(mouse.x() - 144), -(900 - mouse.y() - 144), 1400, 900);
        drawing.scale = captureScale;
        benchmark::DoNotOptimize(DLDrawMagnifier(*context, capture, drawing));
    }
}
BENCHMARK(BM_MagnifierMouseMove)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
