// A library of 100 colours (every second one derived from the one before it,
// by each operation in turn), 20 gradients and 20 shadows converted into
// trees in one conversion, and the colours put in declaration order (goal:
// below 5 ms). A canvas of 1,000 mixed graphics (filled, stroked and text
// shapes, 10-point Béziers, groups and frames) converted into its trees
// (goal: below 25 ms).
//
// The style class of a document of 20 canvases of 50 mixed graphics each
// (rectangles, ovals, rounded rectangles with text, 10-point Béziers, groups,
// frames) sharing 100 library items, converted into its tree (goal: below
// 30 ms), every item converted once through the conversion cache: the run
// fails unless converting the 100 items again adds nothing to it.
//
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
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/BezierPath.h"
#include "platform/Services.h"

#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>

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

// 1,000 graphics on one canvas: 50 frames, and in each frame's area a group
// of a filled rectangle, a stroked oval, a text shape and a 10-point Bézier
// (every fifth group rotated), plus ten such loose shapes per frame.
struct ConversionCanvas {
    std::shared_ptr<DLDocument> document = benchsupport::newDocument();
    std::shared_ptr<DLCanvas> canvas;
    std::vector<std::shared_ptr<DLGraphic>> graphics;

    ConversionCanvas()
    {
        canvas = document->allCanvases().front();
        const auto library = document->library();
        const auto fill = library->addColorWithName(QStringLiteral("fill"), platform::Color::colorWithSRGBRed(1, 0, 0));
        const auto ink = library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithSRGBRed(0, 0, 0));
        const auto gradient = library->addGradientWithName(QStringLiteral("fade"), fill, ink);
        const auto place = [](DLRectangularGraphic& g, double x, double y, double w, double h) {
            g.setAnchorX(x);
            g.setAnchorY(y);
            g.setX(0);
            g.setY(0);
            g.setWidth(w);
            g.setHeight(h);
        };
        const auto root = canvas->rootGroup();
        std::size_t count = 0;
        for (int f = 0; count < 1000; ++f) {
            const double x0 = (f % 10) * 220.0;
            const double y0 = (f / 10) * 220.0;
            auto frame = DLGraphic::graphicWithCanvas<DLFrame>(canvas);
            place(*frame, x0, y0, 200, 200);
            root->addGraphic(frame);
            ++count;
            auto group = DLGroup::groupWithCanvas(canvas);
            root->addGraphic(group);
            ++count;
            for (int i = 0; i < 14 && count < 1000; ++i, ++count) {
                const bool inGroup = i < 4;
                const double x = x0 + 10 + (i % 4) * 45;
                const double y = y0 + 10 + (i / 4) * 45;
                std::shared_ptr<DLRectangularGraphic> shape;
                switch (i % 4) {
                case 0: {
                    auto r = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
                    r->setFill(i % 8 ? std::shared_ptr<DLLibraryItem>(fill) : gradient);
                    shape = r;
                    break;
                }
                case 1: {
                    auto o = DLGraphic::graphicWithCanvas<DLOval>(canvas);
                    o->setStrokeColor(ink);
                    shape = o;
                    break;
                }
                case 2: {
                    auto t = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
                    t->setText(QStringLiteral("Label %1").arg(count));
                    shape = t;
                    break;
                }
                default: {
                    platform::BezierPath path;
                    path.moveToPoint({x, y});
                    for (int p = 1; p < 10; ++p)
                        path.curveToPoint({x + p * 4, y + (p % 2) * 30}, {x + p * 4 - 2, y}, {x + p * 4 - 1, y + 30});
                    shape = DLBezier::bezierWithBezierPath(path, canvas);
                    break;
                }
                }
                if (!dynamic_cast<DLBezier*>(shape.get()))
                    place(*shape, x, y, 40, 40);
                (inGroup ? group : root)->addGraphic(shape);
            }
            if (f % 5 == 0)
                group->setRotation(10);
        }
        graphics = root->subgraphicsOrderedForCode();
        // What the canvas keeps between generations (its parameters, which
        // tell the frames apart) is in place, as for any generation but the first.
        canvas->symbolParameters();
    }
};

void BM_ConvertMixedGraphics(benchmark::State& state)
{
    DGRegisterModelConverters();
    const ConversionCanvas fixture;
    std::size_t trees = 0;
    for (auto _ : state) {
        DGConversionCache::perform([&] {
            trees = 0;
            for (const auto& graphic : fixture.graphics)
                trees += DGConvertToTree(graphic) ? 1 : 0;
        });
        benchmark::DoNotOptimize(trees);
    }
    state.counters["trees"] = double(trees);
}
BENCHMARK(BM_ConvertMixedGraphics)->Unit(benchmark::kMillisecond);

// 40 colours (every fourth derived from the one before), 20 gradients, 20
// shadows, 10 images and 10 variables; a third of the colours, gradients,
// shadows and images global, the rest drawn with by the graphics.
struct StyleClassDocument {
    std::shared_ptr<DLDocument> document = benchsupport::newDocument();
    std::vector<std::shared_ptr<DLLibraryItem>> items;

    StyleClassDocument()
    {
        auto library = document->library();
        std::vector<std::shared_ptr<DLColor>> colors;
        for (int i = 0; i < 40; ++i) {
            auto color = library->addColorWithName(QStringLiteral("Color %1").arg(i),
                                                   platform::Color::colorWithSRGBRed(i / 40.0, 0.5, 1 - i / 40.0, 1));
            if (i % 4 == 1) {
                color->setOperation(i / 4 % 7);
                color->setOperationAmount(0.4);
                color->setParentColor(colors.back());
            }
            colors.push_back(color);
        }
        std::vector<std::shared_ptr<DLLibraryItem>> fills(colors.begin(), colors.end());
        std::vector<std::shared_ptr<DLLibraryItem>> shadows;
        std::vector<std::shared_ptr<DLLibraryItem>> variables;
        for (int i = 0; i < 20; ++i)
            fills.push_back(library->addGradientWithName(QStringLiteral("Gradient %1").arg(i),
                                                         colors[std::size_t(i)], colors[std::size_t(39 - i)]));
        for (int i = 0; i < 20; ++i)
            shadows.push_back(library->addShadowWithName(QStringLiteral("Shadow %1").arg(i),
                                                         colors[std::size_t(i * 2)], i, -i, 3, 0.5));
        for (int i = 0; i < 10; ++i)
            fills.push_back(library->addImageWithName(QStringLiteral("Image %1").arg(i)));
        for (int i = 0; i < 10; ++i) {
            auto variable = library->addVariableWithName(QStringLiteral("Angle %1").arg(i), DLVariable::KindAngle);
            variable->setUsage(DLLibraryItem::UsageLocal);
            variables.push_back(variable);
        }
        items = fills;
        items.insert(items.end(), shadows.begin(), shadows.end());
        items.insert(items.end(), variables.begin(), variables.end());
        // Global items make the items they use global too, so the globals
        // are chosen among the items that nothing else needs.
        for (std::size_t i = 40; i < 90; i += 3)
            items[i]->setUsage(DLLibraryItem::UsageStyleClass);

        auto desk = document->desks().front();
        std::size_t next = 0;
        const auto item = [&](const std::vector<std::shared_ptr<DLLibraryItem>>& from) {
            return from[next++ % from.size()];
        };
        for (int c = 0; c < 20; ++c) {
            auto canvas = c == 0 ? desk->canvases().front() : DLCanvas::canvasWithDesk(desk);
            if (c > 0)
                desk->addCanvas(canvas);
            canvas->setName(QStringLiteral("Canvas %1").arg(c));
            canvas->setUsage(c % 3 == 2 ? 3 : 1);
            auto root = canvas->rootGroup();
            std::shared_ptr<DLGroup> group;
            for (int g = 0; g < 50; ++g) {
                std::shared_ptr<DLPathGraphic> shape;
                switch (g % 6) {
                case 0: shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas); break;
                case 1: shape = DLGraphic::graphicWithCanvas<DLOval>(canvas); break;
                case 2: {
                    auto rounded = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
                    rounded->setText(QStringLiteral("Label %1").arg(g));
                    shape = rounded;
                    break;
                }
                case 3: {
                    platform::BezierPath path;
                    path.moveToPoint(platform::Point(0, 0));
                    for (int p = 1; p < 10; ++p)
                        path.curveToPoint(platform::Point(p * 4, (p % 3) * 5), platform::Point(p * 4 - 2, 8),
                                          platform::Point(p * 4 - 1, 1));
                    path.closePath();
                    shape = DLBezier::bezierWithBezierPath(path, canvas);
                    break;
                }
                case 4: {
                    group = DLGroup::groupWithCanvas(canvas);
                    root->addGraphic(group);
                    continue;
                }
                default: {
                    auto frame = DLGraphic::graphicWithCanvas<DLFrame>(canvas);
                    frame->setFrame(platform::Rect(g, g, 60, 40));
                    root->addGraphic(frame);
                    continue;
                }
                }
                if (!shape)
                    continue;
                shape->setFrame(platform::Rect(g * 3, g * 2, 30, 20));
                (group && g % 2 ? group : root)->addGraphic(shape);
                shape->setFill(item(fills));
                shape->setStrokeColor(colors[next % colors.size()]);
                shape->setFontColor(colors[(next + 7) % colors.size()]);
                shape->setFillOuterShadow(item(shadows));
                shape->useVariable(item(variables), QStringLiteral("displayRotation"));
            }
        }
    }
};

void BM_ConvertStyleClassDocument(benchmark::State& state)
{
    DGRegisterModelConverters();
    const StyleClassDocument fixture;
    std::size_t cached = 0;
    for (auto _ : state) {
        DGConversionCache::perform([&] {
            DGTreeRef tree = DGConvertToTree(fixture.document);
            benchmark::DoNotOptimize(tree);
            cached = DGConversionCache::count();
        });
    }
    state.counters["cachedTrees"] = double(cached);
    // Every item went through the cache while the document converted:
    // converting them all again in the same conversion adds no tree.
    std::size_t added = 0;
    DGConversionCache::perform([&] {
        DGTreeRef tree = DGConvertToTree(fixture.document);
        const std::size_t held = DGConversionCache::count();
        for (const auto& item : fixture.items)
            benchmark::DoNotOptimize(DGConvertToTree(item));
        added = DGConversionCache::count() - held;
    });
    if (added != 0) {
        const std::string message = std::to_string(added) + " of the " + std::to_string(fixture.items.size()) +
                                    " library items were not converted with the document";
        state.SkipWithError(message.c_str());
    }
}
BENCHMARK(BM_ConvertStyleClassDocument)->Unit(benchmark::kMillisecond);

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
