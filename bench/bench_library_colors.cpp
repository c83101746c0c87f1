// A colour change pushed through the items derived from it: a chain of
// derived colours (each derived from the one before) and a fan-out of
// derived colours, gradients and shadows over one base, in a loaded
// document (change brackets and undo registration included). The goal is a
// change through 200 derived items in under 2 ms. And an import's colours
// merged into a document's library one by one, as an SVG of many colours
// brings them: each is found among the equivalent ones or added.
#include "support/BenchSupport.h"

#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_ColorChangeThroughDerivedChain(benchmark::State& state)
{
    const auto document = benchsupport::newDocument();
    const auto library = document->library();
    const auto base = library->addColorWithName(QStringLiteral("Base"), platform::Color::colorWithSRGBRed(0.2, 0.4, 0.6));
    std::shared_ptr<DLColor> previous = base;
    for (int i = 0; i < state.range(0); ++i) {
        auto color = library->addColorWithName(QStringLiteral("Tone"), platform::Color::colorWithSRGBRed(0, 0, 0));
        color->setOperation(i % 2 ? DLColor::Highlight : DLColor::Saturation);
        color->setOperationAmount(0.1);
        color->setParentColor(previous);
        previous = color;
    }
    document->undoManager().endAutomaticGrouping();
    double red = 0;
    for (auto _ : state) {
        red = red > 0.9 ? 0 : red + 0.01;
        base->setBasicNSColor(platform::Color::colorWithSRGBRed(red, 0.4, 0.6));
        benchmark::DoNotOptimize(previous->nsColor());
    }
}
BENCHMARK(BM_ColorChangeThroughDerivedChain)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_ColorChangeThroughDerivedFanOut(benchmark::State& state)
{
    const auto document = benchsupport::newDocument();
    const auto library = document->library();
    const auto base = library->addColorWithName(QStringLiteral("Base"), platform::Color::colorWithSRGBRed(0.2, 0.4, 0.6));
    for (int i = 0; i < state.range(0); ++i) {
        switch (i % 4) {
        case 0:
            library->addGradientWithName(QStringLiteral("Ramp"), base, library->whiteColor());
            break;
        case 1:
            library->addShadowWithName(QStringLiteral("Drop"), base, 2, -2, 4, 0.5);
            break;
        default: {
            auto color = library->addColorWithName(QStringLiteral("Tone"), platform::Color::colorWithSRGBRed(0, 0, 0));
            color->setOperation(i % 4 == 2 ? DLColor::Shadow : DLColor::Brightness);
            color->setParentColor(base);
            break;
        }
        }
    }
    document->undoManager().endAutomaticGrouping();
    double red = 0;
    for (auto _ : state) {
        red = red > 0.9 ? 0 : red + 0.01;
        base->setBasicNSColor(platform::Color::colorWithSRGBRed(red, 0.4, 0.6));
    }
}
BENCHMARK(BM_ColorChangeThroughDerivedFanOut)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_ImportColorsIntoLibrary(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const auto document = benchsupport::newDocument();
        const auto library = document->library();
        std::vector<std::shared_ptr<DLColor>> colors;
        colors.reserve(count);
        // Every fourth colour repeats an earlier value, so that it is found.
        for (int i = 0; i < count; ++i) {
            const int value = i % 4 == 3 ? i / 2 : i;
            colors.push_back(DLColor::colorWithName(QStringLiteral("Fill"),
                                                    platform::Color::colorWithSRGBRed((value % 97) / 96.0,
                                                                                      (value / 97 % 97) / 96.0,
                                                                                      (value / 9409) / 96.0)));
        }
        state.ResumeTiming();
        for (const auto& color : colors)
            benchmark::DoNotOptimize(library->equivalentItemOrAddedItem(color));
        state.PauseTiming();
        document->undoManager().endAutomaticGrouping();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImportColorsIntoLibrary)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
