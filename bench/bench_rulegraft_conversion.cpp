// A library of 100 colours (every second one derived from the one before it,
// by each operation in turn), 20 gradients and 20 shadows converted into
// trees in one conversion, and the colours put in declaration order (goal:
// below 5 ms). A canvas of 1,000 mixed graphics (filled, stroked and text
// shapes, 10-point Béziers, groups and frames) converted into its trees
// (goal: below 25 ms).
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGLibraryItemConversion.h"
#include "rulegraft/conversion/DGModelConversion.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"

#include "support/BenchSupport.h"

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

} // namespace
