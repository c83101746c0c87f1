/*
 * Times platform::formatNumber on a value that starts at 0.1 and grows by 1.37 per iteration.
 */
#include "platform/NumberFormat.h"

#include <benchmark/benchmark.h>

static void BM_FormatNumber(benchmark::State& state)
{
    double v = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::formatNumber(v));
        v += 1.37;
    }
}
BENCHMARK(BM_FormatNumber);
