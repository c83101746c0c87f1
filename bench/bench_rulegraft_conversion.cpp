// A library of 100 colours (every second one derived from the one before it,
// by each operation in turn), 20 gradients and 20 shadows converted into
// trees in one conversion, and the colours put in declaration order (goal:
// below 5 ms).
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGLibraryItemConversion.h"
#include "rulegraft/conversion/DGModelConversion.h"

#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"

#include <benchmark/benchmark.h>

namespace {

struct ConversionLibrary {
    std::shared_ptr<DLLibrary> library = DLLibrary::library();
    std::vector<std::shared_ptr<DLColor>> colors;
    std::vector<std::shared_ptr<DLLibraryItem>> items;

    ConversionLibrary()
    {
        for (int i = 0; i < 100; ++i) {
            auto color = library->addColorWithName(
                QStringLiteral("Color %1").arg(i),
                platform::Color::colorWithSRGBRed(i / 100.0, 1 - i / 100.0, (i % 7) / 7.0, 1));
            if (i % 2) {
                color->setOperation(i / 2 % 7);
                color->setOperationAmount(0.3);
                color->setParentColor(colors.back());
            }
            if (i % 3 == 0)
                color->setUsage(DLLibraryItem::UsageStyleClass);
            colors.push_back(color);
            items.push_back(color);
        }
        for (int i = 0; i < 20; ++i)
            items.push_back(library->addGradientWithName(QStringLiteral("Gradient %1").arg(i), colors[std::size_t(i)],
                                                         colors[std::size_t(99 - i)]));
        for (int i = 0; i < 20; ++i)
            items.push_back(library->addShadowWithName(QStringLiteral("Shadow %1").arg(i),
                                                       colors[std::size_t(i * 5)], i, -i, 3, 0.5));
    }
};

void BM_ConvertAndOrderLibraryItems(benchmark::State& state)
{
    DGRegisterModelConverters();
    const ConversionLibrary fixture;
    std::size_t trees = 0;
    for (auto _ : state) {
        // One conversion, as one generation makes: every item once.
        DGConversionCache::perform([&] {
            std::vector<DGTreeRef> converted;
            converted.reserve(fixture.items.size());
            for (const auto& item : fixture.items)
                converted.push_back(DGConvertToTree(item));
            const std::vector<DGTreeRef> declarations = DGOrderedColorDeclarations(fixture.colors);
            trees = converted.size() + declarations.size();
        });
        benchmark::DoNotOptimize(trees);
    }
    state.counters["trees"] = double(trees);
}
BENCHMARK(BM_ConvertAndOrderLibraryItems)->Unit(benchmark::kMillisecond);

} // namespace
