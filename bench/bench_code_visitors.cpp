// Visitor look-up of the procedural generators: a look-up answered from the
// generator's per-object cache (goal: under 100 ns) and one for an object
// whose class has no visitor, which forms the name and asks the class
// registry every time (goal: under 2 µs).
#include "codegen/DLCodeProcedural.h"
#include "model/graphics/DLGroup.h"


#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<DLCodeProcedural> newGenerator()
{
    auto code = std::make_shared<DLCodeProcedural>();
    code->initWithCanvas(nullptr, {}, nullptr, QString());
    return code;
}

void BM_CachedVisitorLookup(benchmark::State& state)
{
    auto code = newGenerator();
    auto group = std::make_shared<DLGroup>();
    if (!code->codeGenClassOfObject(*group))
        state.SkipWithError("no group visitor");
    for (auto _ : state)
        benchmark::DoNotOptimize(code->codeGenClassOfObject(*group));
}
BENCHMARK(BM_CachedVisitorLookup);

void BM_FirstVisitorLookupOfManyObjects(benchmark::State& state)
{
    std::vector<std::shared_ptr<DLGroup>> groups(1000);
    for (auto& group : groups)
        group = std::make_shared<DLGroup>();
    for (auto _ : state) {
        state.PauseTiming();
        auto code = newGenerator();
        state.ResumeTiming();
        for (const auto& group : groups)
            benchmark::DoNotOptimize(code->codeGenClassOfObject(*group));
    }
    state.SetItemsProcessed(state.iterations() * qint64(groups.size()));
}
BENCHMARK(BM_FirstVisitorLookupOfManyObjects)->Unit(benchmark::kMicrosecond);

void BM_MissedVisitorLookup(benchmark::State& state)
{
    auto code = newGenerator();
    platform::Object object;  // "NSObject": no generator family draws it
    if (code->codeGenClassOfObject(object))
        state.SkipWithError("unexpected visitor");
    for (auto _ : state)
        benchmark::DoNotOptimize(code->codeGenClassOfObject(object));
}
BENCHMARK(BM_MissedVisitorLookup);

} // namespace
