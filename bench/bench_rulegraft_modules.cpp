// The rule modules' start-up: reading every rule file of the modules (goal:
// below 20 ms, once per process; "coldMs" is the first reading in the
// process, when the node types are made) and, with the files read, a
// processor for the Android Java target loading its modules (goal: below
// 10 ms).
#include "rulegraft/DGModule.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

struct ModulesBenchTexts {
    QStringList paths;
    QStringList texts;
    double bytes = 0;
};

const ModulesBenchTexts& modulesBenchTexts()
{
    static const ModulesBenchTexts texts = [] {
        ModulesBenchTexts t;
        t.paths = DGRuleFile::rulePaths(DGBuiltInModuleList());
        for (const QString& path : t.paths) {
            t.texts.append(DGModule::text(path));
            t.bytes += double(t.texts.back().toUtf8().size());
        }
        return t;
    }();
    return texts;
}

std::size_t modulesBenchParseAll()
{
    const ModulesBenchTexts& t = modulesBenchTexts();
    std::size_t entries = 0;
    for (qsizetype i = 0; i < t.paths.size(); ++i) {
        const auto file = DGRuleFile::parse(t.paths[i], t.texts[i]);
        if (!file->isValid())
            return 0;
        for (DGRulePhase phase : {DGRulePhase::Pruning, DGRulePhase::Composing, DGRulePhase::Unparsing})
            entries += file->entryCount(phase, true, true, true);
    }
    return entries;
}

void BM_ModulesParseEveryRuleFile(benchmark::State& state)
{
    static double coldMs = -1;
    if (coldMs < 0) {
        modulesBenchTexts();
        const auto start = std::chrono::steady_clock::now();
        modulesBenchParseAll();
        coldMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    std::size_t entries = 0;
    for (auto _ : state) {
        entries = modulesBenchParseAll();
        benchmark::DoNotOptimize(entries);
    }
    if (entries == 0)
        state.SkipWithError("a rule file is malformed");
    state.counters["files"] = double(modulesBenchTexts().paths.size());
    state.counters["bytes"] = modulesBenchTexts().bytes;
    state.counters["entries"] = double(entries);
    state.counters["coldMs"] = coldMs;
}
BENCHMARK(BM_ModulesParseEveryRuleFile)->Unit(benchmark::kMillisecond);

void BM_ModulesProcessorForJavaTarget(benchmark::State& state)
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(256);
    for (const QString& path : modulesBenchTexts().paths)
        DGRuleFile::builtIn(path); // read once, as the first processor does
    std::size_t rules = 0;
    for (auto _ : state) {
        const DGProcessorPtr processor = DGProcessor::processorWithConfiguration(configuration);
        rules = std::size_t(processor->pruningRules().size() + processor->composingRules().size()
                            + processor->unparsingRules().size());
        benchmark::DoNotOptimize(processor.get());
    }
    state.counters["rules"] = double(rules);
}
BENCHMARK(BM_ModulesProcessorForJavaTarget)->Unit(benchmark::kMillisecond);

} // namespace
