// Compiling whole canvases into drawing programs: 100 and 1,000 graphics of
// mixed kinds (rounded rectangles, ovals, stars; colour and gradient fills,
// strokes with dashes, shadows, text, alpha, some sizes bound to a
// variable, groups of ten). A canvas's program is rebuilt after every edit
// of a symbol provider, so 100 graphics should compile in under 2 ms and
// 1,000 in under 20 ms; one 512 × 512 tile of the 1,000-graphic canvas drawn
// by its program should take under 3 ms.
#include "Quillbox/QBX/QBXCompiler.h"
#include "Quillbox/QBX/QBXCompilerVisitors.h"
#include "Quillbox/QBX/QBXInterpret.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPropertyValueProviders.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "render/DLDocumentRenderer.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

struct MixedCanvas {
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    DLObjectSet<DLGraphic> selection;
};

MixedCanvas mixedCanvas(int count)
{
    MixedCanvas m;
    m.document = benchsupport::newDocument();
    m.canvas = m.document->allCanvases().front();
    const auto library = m.document->library();
    QBXRegisterCompilerVisitors();
    auto red = library->addColorWithName(QStringLiteral("Red"), platform::Color::colorWithSRGBRed(0.9, 0.1, 0.1));
    auto blue = library->addColorWithName(QStringLiteral("Blue"), platform::Color::colorWithSRGBRed(0.1, 0.2, 0.9));
    auto fade = library->addGradientWithName(QStringLiteral("Fade"), red, blue);
    auto drop = library->addShadowWithName(QStringLiteral("Drop"), blue, 2, -2, 3, 0.5);
    auto size = library->addVariableWithName(QStringLiteral("size"), DLVariable::KindNumber);
    size->setDoubleValue(30);

    // One change for the whole set-up: the document refreshes its code and
    // snapshots once, not after every graphic.
    DLChangeBracket changes(m.document);
    std::shared_ptr<DLGroup> group;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0) {
            group = DLGroup::groupWithCanvas(m.canvas);
            m.canvas->rootGroup()->addGraphic(group);
        }
        std::shared_ptr<DLPathGraphic> shape;
        switch (i % 3) {
        case 0: shape = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(m.canvas); break;
        case 1: shape = DLGraphic::graphicWithCanvas<DLOval>(m.canvas); break;
        default: shape = DLGraphic::graphicWithCanvas<DLStar>(m.canvas); break;
        }
        group->addGraphic(shape);
        shape->setAnchorX((i % 20) * 25.0);
        shape->setAnchorY((i / 20) * 25.0);
        shape->setWidth(20 + i % 7);
        shape->setHeight(20 + i % 5);
        shape->setFill(i % 4 == 1 ? std::static_pointer_cast<DLLibraryItem>(fade) : red);
        shape->setStrokeColor(blue);
        shape->setStrokeWidth(1 + i % 3);
        if (i % 6 == 2) {
            shape->setHasStrokePattern(true);
            shape->setStrokePatternDash(4);
            shape->setStrokePatternGap(2);
        }
        if (i % 5 == 3)
            shape->setFillOuterShadow(drop);
        if (i % 7 == 4)
            shape->setAlpha(0.5);
        if (i % 8 == 5) {
            shape->setText(QStringLiteral("Label %1").arg(i));
            shape->setVerticalAlignment(i % 3);
        }
        if (i % 5 == 0) {
            KXError error;
            if (auto provider = DLValueProviderExpression::providerWithExpression(QStringLiteral("size + 2"),
                                                                                shape.get(), &error)) {
                DLPropertyValueProviders providers = shape->propertyValueProviders();
                providers.set(QStringLiteral("displayWidth"), provider);
                shape->setPropertyValueProviders(providers);
            }
        }
    }
    return m;
}

void BM_CompileCanvasGraphics(benchmark::State& state)
{
    MixedCanvas m = mixedCanvas(int(state.range(0)));
    for (const auto& graphic : m.canvas->allNonHiddenGraphics())
        m.selection.insert(graphic);
    const auto library = m.document->library();
    for (auto _ : state)
        benchmark::DoNotOptimize(QBXCompiler::bytecodeWithCanvas(m.canvas, m.selection, library, QString()));
}
BENCHMARK(BM_CompileCanvasGraphics)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The 1,000 graphics cover 500 × 1,250 points: tiles 0 to 2 from the top
// edge down (tile 2 only partly covered). The program draws y-up, its first
// row of graphics just below y = 100 and its last down to y = −1,150, so
// tile k spans y = 100 − 512 (k + 1) to 100 − 512 k. The program runs whole
// into the tile's context, clipped to the tile, as a symbol's program is
// drawn.
void BM_TileOfCompiledCanvas(benchmark::State& state)
{
    MixedCanvas m = mixedCanvas(1000);
    for (const auto& graphic : m.canvas->allNonHiddenGraphics())
        m.selection.insert(graphic);
    const auto program = QBXCompiler::bytecodeWithCanvas(m.canvas, m.selection, m.document->library(), QString());
    if (!program) {
        state.SkipWithError("no program");
        return;
    }
    const auto host = m.document->renderer();
    const double bottom = 100 - 512.0 * double(state.range(0) + 1);
    platform::Bitmap bitmap(512, 512, true);
    for (auto _ : state) {
        bitmap.fill(0);
        auto context = platform::Context::bitmapContext(bitmap, 1);
        context->translateCTM(0, -bottom);
        context->clipToRect(platform::Rect(0, bottom, 512, 512));
        QBXMachine::Arguments arguments;
        arguments.context = context.get();
        arguments.host = host.get();
        QBXMachine machine(program->data(), arguments);
        machine.run();
        context->finish();
        benchmark::DoNotOptimize(bitmap.bits());
    }
}
BENCHMARK(BM_TileOfCompiledCanvas)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
