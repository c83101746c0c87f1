// The colour ramp's plane: making the 256 × 256 bitmap again after a hue
// change (mode 1, integer arithmetic) and the hue–saturation plane (mode 0,
// through the single-precision HSV conversion). Goals: under 0.5 ms and
// under 2 ms.
#include "foundation/ColorPickerModels.h"
#include "platform/Bitmap.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RampPlaneSaturationBrightness(benchmark::State& state)
{
    platform::Bitmap plane;
    double hue = 0;
    for (auto _ : state) {
        hue = hue >= 0.99 ? 0 : hue + 0.01;
        DLColorPickerFillRampPlane(plane, 1, hue);
        benchmark::DoNotOptimize(plane.bits());
    }
}
BENCHMARK(BM_RampPlaneSaturationBrightness)->Unit(benchmark::kMicrosecond);

void BM_RampPlaneHueSaturation(benchmark::State& state)
{
    platform::Bitmap plane;
    for (auto _ : state) {
        DLColorPickerFillRampPlane(plane, 0, 0);
        benchmark::DoNotOptimize(plane.bits());
    }
}
BENCHMARK(BM_RampPlaneHueSaturation)->Unit(benchmark::kMicrosecond);

} // namespace
