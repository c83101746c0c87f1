// The probe target's drawing method of a canvas of 200 graphics: resizing
// frames, groups (nested, rotated, clipped), visibility modes and bound
// properties, generated from a fresh generator each time (goal: under 10 ms).
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLPropertyValueProviders.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "probe/DLCodeProbe.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

// Builds one shape, adds it to the group and returns it so the caller can go on to bind it or use
// it as a clip. The index names the shape and varies its size: widths run from 20 to 26 and
// heights from 10 to 14, so index 12 gives 25 by 12, and a pair of sizes comes back only after 35
// shapes.
std::shared_ptr<DLPathGraphic> addShapeToGroup(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLGroup>& group,
                                        int index, double x, double y)
{
    auto shape = std::make_shared<DLPathGraphic>();
    shape->setCanvas(canvas);
    shape->setName(QStringLiteral("Shape %1").arg(index));
    shape->setAnchorX(x);
    shape->setAnchorY(y);
    shape->setWidth(20 + index % 7);
    shape->setHeight(10 + index % 5);
    group->addGraphic(shape);
    return shape;
}

// An expression that yields no provider leaves the graphic unbound without any report, so the
// benchmark would then run on less work.
void bindProperty(const std::shared_ptr<DLGraphic>& graphic, const QString& property, const QString& expression)
{
    KXError error;
    auto provider = DLValueProviderExpression::providerWithExpression(expression, graphic.get(), &error);
    if (!provider)
        return;
    // The current providers are read, extended and set back as a whole, which keeps earlier
    // bindings: loose shape 0 gets both displayHeight and displayRotation.
    DLPropertyValueProviders providers = graphic->propertyValueProviders();
    providers.set(property, provider);
    graphic->setPropertyValueProviders(providers);
}

// Four frames side by side; in each a group of ten shapes, a rotated group
// of ten, a clipped group of ten and twenty loose shapes, some bound, some
// shown on one kind of screen only: 200 shapes in all.
void buildFramedCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library)
{
    canvas->setIsFlipped(false);
    // The two names that the expressions bound further down refer to.
    library->addVariableWithName(QStringLiteral("size"), DLVariable::KindNumber);
    library->addVariableWithName(QStringLiteral("angle"), DLVariable::KindAngle);
    const auto root = canvas->rootGroup();
    // Runs on through all groups and frames, so shape names stay distinct: frame f uses 50 * f to
    // 50 * f + 49.
    int index = 0;
    for (int f = 0; f < 4; ++f) {
        const double left = f * 500;
        auto frame = std::make_shared<DLFrame>();
        frame->setCanvas(canvas);
        frame->setName(QStringLiteral("Frame %1").arg(f));
        frame->setAnchorX(left);
        frame->setAnchorY(0);
        frame->setWidth(480);
        frame->setHeight(400);
        root->addGraphic(frame);
        for (int g = 0; g < 3; ++g) {
            // Groups and loose shapes go into the root group, not into the frame; only their
            // coordinates place them over it.
            auto group = DLGroup::groupWithCanvas(canvas);
            group->setName(QStringLiteral("Group %1 %2").arg(f).arg(g));
            root->addGraphic(group);
            std::shared_ptr<DLPathGraphic> first;
            for (int i = 0; i < 10; ++i) {
                auto shape = addShapeToGroup(canvas, group, index++, left + 10 + i * 40, 20 + g * 100 + (i % 3) * 20);
                first = first ? first : shape;
            }
            if (g == 1)
                group->setRotation(15);
            // The clip is the group's own first shape, so it can be set only once the loop has
            // filled the group.
            if (g == 2)
                group->setClip(first);
        }
        // Two rows of ten: i = 13 is placed at left + 145, 350.
        for (int i = 0; i < 20; ++i) {
            auto shape = addShapeToGroup(canvas, root, index++, left + 10 + (i % 10) * 45, 320 + (i / 10) * 30);
            // Steps of 2 and 3 give every mix of the two flags: both for i = 0, neither for 1,
            // width alone for 2, minimum x alone for 3.
            shape->setFlexibleWidth(i % 2 == 0);
            shape->setFlexibleMinX(i % 3 == 0);
            if (i % 5 == 0)
                bindProperty(shape, QStringLiteral("displayHeight"), QStringLiteral("size + 1"));
            if (i % 7 == 0)
                bindProperty(shape, QStringLiteral("displayRotation"), QStringLiteral("angle * 2"));
            if (i % 4 == 1)
                shape->setVisibilityMode(2 + i % 2);
            if (i % 6 == 0)
                shape->setAlpha(0.5);
        }
    }
}

// Document, canvas and selection are built once, outside the timed loop.
void BM_ProbeMainResourceOf200Graphics(benchmark::State& state)
{
    const auto document = benchsupport::newDocument();
    const auto canvas = document->allCanvases().front();
    buildFramedCanvas(canvas, document->library());
    DLObjectSet<DLGraphic> selection;
    for (const auto& graphic : canvas->allGraphics())
        selection.insert(graphic);
    qsizetype length = 0;
    for (auto _ : state) {
        DLCodeProbe code;
        code.initWithCanvas(canvas, selection, document->library());
        code.generate();
        // Looking up the generated text is timed too; the length kept for the counter is that of
        // the last iteration.
        length = code.resources().value(platform::Value(code.mainResource())).toString().size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["characters"] = double(length);
    state.counters["graphics"] = double(canvas->allGraphics().size());
}
BENCHMARK(BM_ProbeMainResourceOf200Graphics)->Unit(benchmark::kMillisecond);

} // namespace
