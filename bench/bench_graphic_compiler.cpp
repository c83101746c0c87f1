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

void BM_CompileCanvasGraphics(benchmark::State& state)
{
    QBXRegisterCompilerVisitors();
    benchsupport::MixedCanvas m = benchsupport::mixedCanvas(int(state.range(0)));
    DLObjectSet<DLGraphic> selection;
    for (const auto& graphic : m.canvas->allNonHiddenGraphics())
        selection.insert(graphic);
    const auto library = m.document->library();
    for (auto _ : state)
        benchmark::DoNotOptimize(QBXCompiler::bytecodeWithCanvas(m.canvas, selection, library, QString()));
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
    QBXRegisterCompilerVisitors();
    benchsupport::MixedCanvas m = benchsupport::mixedCanvas(1000);
    DLObjectSet<DLGraphic> selection;
    for (const auto& graphic : m.canvas->allNonHiddenGraphics())
        selection.insert(graphic);
    const auto program = QBXCompiler::bytecodeWithCanvas(m.canvas, selection, m.document->library(), QString());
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
