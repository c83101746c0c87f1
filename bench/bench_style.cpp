// Asking the interface theme for an item once it was built: what drawing
// code pays on every redraw (and render snapshots on drawing threads). The
// getter should be one load of its slot, with no allocation.
#include "artwork/DLStyle.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> styleBenchAllocations{0};

} // namespace

// Counts every allocation of this program, so a getter that allocates shows.
void* operator new(std::size_t size)
{
    styleBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

template <class Getter>
void runBuiltGetter(benchmark::State& state, Getter getter)
{
    benchmark::DoNotOptimize(&getter()); // builds the item
    const long before = styleBenchAllocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(&getter());
    const long allocations = styleBenchAllocations.load() - before;
    state.counters["allocations"] = double(allocations);
    if (allocations != 0)
        state.SkipWithError("a built getter allocated");
}

void BM_StyleBuiltColor(benchmark::State& state)
{
    runBuiltGetter(state, &DLStyle::selectedGraphicOutlineColor);
}
BENCHMARK(BM_StyleBuiltColor);

// The end of the deepest chain of derived items.
void BM_StyleBuiltGradient(benchmark::State& state)
{
    runBuiltGetter(state, &DLStyle::disabledSliderAmountGradient);
}
BENCHMARK(BM_StyleBuiltGradient);

void BM_StyleBuiltShadow(benchmark::State& state)
{
    runBuiltGetter(state, &DLStyle::controlButtonShadow);
}
BENCHMARK(BM_StyleBuiltShadow);

} // namespace
