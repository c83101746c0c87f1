// A library of 100 colours (every second one derived from the one before it,
// by each operation in turn), 20 gradients and 20 shadows converted into
// trees in one conversion, and the colours put in declaration order (goal:
// below 5 ms).
// The code generator: one generation of a 200-graphic canvas once its
// document's processor exists (goal: below 20 ms), and the first generation
// of a document, building its processor with 120 modules (goal: below
// 100 ms). Stand-in modules compose the result, as the language modules will.
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/DLCodeRulegraft.h"
#include "rulegraft/conversion/DGLibraryItemConversion.h"
#include "rulegraft/conversion/DGModelConversion.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"

#include "platform/Services.h"

#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <mutex>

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

// Each instance adds a composing rule of a node type no tree has (the
// language modules' rules mostly wait for trees of other canvases), and
// the first one composes a drawing method or the style class into two
// source files and a warning.
class GeneratorBenchModule : public DGModule {
public:
    explicit GeneratorBenchModule(int index) : m_index(index) {}
    QString name() const override { return QStringLiteral("Generator Bench %1").arg(m_index); }
    bool shouldLoad() const override { return true; }
    DGRuleList composingRules() const override
    {
        DGRuleList rules;
        rules << DGRule::matchReplace(DGNode::createWithChildren(QStringLiteral("BenchUnused%1").arg(m_index), {}),
                                      DGConvertToTree(QStringLiteral("unused")));
        if (m_index == 0) {
            static const DGKey name("name"), content("content"), sources("sources"), warnings("warnings"),
                message("message");
            const DGTreeRef file = [&](const char* fileName) {
                return DGTreeRef(DGNode::createWithChildren(
                    u"File", {{name, DGConvertToTree(fileName)}, {content, DGConvertToTree("class A {}")}}));
            }("A.java");
            const DGTreeRef result = DGNode::createWithChildren(
                u"RulegraftResult",
                {{sources, DGSequence::createWithChildren({file, file})},
                 {warnings, DGNode::createWithChildren(u"Warning", {{message, DGConvertToTree("Left out.")}})}});
            // A document converts to its Looksmith node; where no document
            // converter is registered, to the null leaf.
            rules << DGRule::matchReplace(DGNode::createWithChildren(u"StandaloneDrawingMethod", {}), result)
                  << DGRule::matchReplace(DGNode::createWithChildren(u"Looksmith", {}), result);
            if (configuration() && configuration()->isLooksmithClass())
                rules << DGRule::matchReplace(DGNullTree(), result);
        }
        return rules;
    }

private:
    int m_index;
};

void registerGeneratorBenchModules()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        for (int i = 0; i < 120; ++i)
            DGModule::registerClass(DGModuleClass{QStringLiteral("GeneratorBenchModule%1").arg(i),
                                                  [i] { return DGModulePtr(std::make_shared<GeneratorBenchModule>(i)); }});
    });
}

std::shared_ptr<DLDocument> androidDocumentWithGraphics(int count)
{
    auto document = benchsupport::newDocument();
    document->setOperatingSystem(DLDocument::TargetAndroidJava);
    const auto canvas = document->allCanvases().front();
    for (int i = 0; i < count; ++i) {
        auto box = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        box->setName(QStringLiteral("Box %1").arg(i));
        box->setAnchorX(i % 20 * 10);
        box->setAnchorY(i / 20 * 10);
        canvas->rootGroup()->addGraphic(box);
    }
    return document;
}

void BM_GenerateCanvasWithItsProcessor(benchmark::State& state)
{
    registerGeneratorBenchModules();
    // Each generation also posts its hand-over to the main thread's queue;
    // run here, between iterations, it releases what it holds.
    const auto executor = std::make_shared<platform::ManualExecutor>();
    const platform::ServicesScope services(platform::Services{.executor = executor});
    const auto document = androidDocumentWithGraphics(200);
    const auto canvas = document->allCanvases().front();
    DLCodeRulegraft::codeForCanvas(canvas)->generate();
    std::size_t files = 0;
    for (auto _ : state) {
        const auto code = DLCodeRulegraft::codeForCanvas(canvas);
        code->generate();
        files = std::size_t(code->resources().count());
        benchmark::DoNotOptimize(files);
        state.PauseTiming();
        executor->runPending();
        state.ResumeTiming();
    }
    state.counters["files"] = double(files);
}
BENCHMARK(BM_GenerateCanvasWithItsProcessor)->Unit(benchmark::kMillisecond);

void BM_FirstGenerationOfADocument(benchmark::State& state)
{
    registerGeneratorBenchModules();
    const auto executor = std::make_shared<platform::ManualExecutor>();
    const platform::ServicesScope services(platform::Services{.executor = executor});
    const auto document = androidDocumentWithGraphics(20);
    std::size_t modules = 0;
    for (auto _ : state) {
        DLCodeRulegraft::generateWithEngine({document, true});
        state.PauseTiming();
        // The next generation is a first one again.
        {
            const auto processor = std::static_pointer_cast<DGProcessor>(document->cachedCodeProcessor());
            modules = std::size_t(processor->composingRules().size());
            document->setCachedCodeProcessor(nullptr);
        }
        executor->runPending();
        state.ResumeTiming();
    }
    state.counters["composingRules"] = double(modules);
}
BENCHMARK(BM_FirstGenerationOfADocument)->Unit(benchmark::kMillisecond);

} // namespace
