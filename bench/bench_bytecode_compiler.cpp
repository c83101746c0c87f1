// Compiling into drawing programs: an expression tree of about 200 nodes into
// postfix code (done for every expression variable and bound attribute of a
// symbol's canvas), and the declarations of a library of 100 colours, half of
// them derived, 20 gradients and 20 shadows (goal for both: under 1 ms, so a
// symbol's program is rebuilt without a visible pause).
#include "Quillbox/QBX/QBXCompiler.h"
#include "Quillbox/QBX/QBXCompilerVisitors.h"
#include "model/document/DLDocument.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXNode.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CompileExpressionTree(benchmark::State& state)
{
    const auto document = benchsupport::newDocument();
    const auto library = document->library();
    // Gives a null result when the expression can't be compiled, in which case the benchmark is
    // skipped before anything is timed.
    const auto subject = benchsupport::addExpressionTreeVariable(*library);
    if (!subject) {
        state.SkipWithError("expression does not compile");
        return;
    }
    // Made once outside the loop, so the timing covers only the translation of the tree.
    const auto code = QBXCompiler::codeForCanvas(document->allCanvases().front(), {}, library, QString());
    auto* visitor =
        dynamic_cast<QBXCompiler_Variable*>(QBXCompiler::codeGenClassOfModelClassNamed(QStringLiteral("DLVariable")));
    for (auto _ : state)
        benchmark::DoNotOptimize(visitor->nodeExpressionOfVariable(*subject, *code));
}
BENCHMARK(BM_CompileExpressionTree)->Unit(benchmark::kMicrosecond);

void BM_CompileLibraryDeclarations(benchmark::State& state)
{
    const auto document = benchsupport::newDocument();
    const auto library = document->library();
    std::vector<std::shared_ptr<DLColor>> colors;
    for (int i = 0; i < 100; ++i) {
        auto color = library->addColorWithName(QStringLiteral("Color%1").arg(i),
                                               platform::Color::colorWithRed(i / 100.0, 0.5, 0.25, 1));
        // The new colour isn't in the list yet, so back() is the even-numbered one before it.
        // Colour 7 derives from colour 6, and no derived colour is the parent of another. Index 0
        // is even, so the list is never empty here.
        if (i % 2 == 1) {
            color->setParentColor(colors.back());
            // Only odd indices get here, so the operations used are 1, 3 and 5.
            color->setOperation(i % 6);
            color->setOperationAmount(0.3);
        }
        colors.push_back(color);
    }
    std::vector<std::shared_ptr<DLGradient>> gradients;
    std::vector<std::shared_ptr<DLShadow>> shadows;
    for (int i = 0; i < 20; ++i) {
        // Pairs colour i with colour 99 - i. One index is always even and the other odd, so every
        // gradient joins a plain colour and a derived one: gradient 2 uses 2 and 97.
        gradients.push_back(library->addGradientWithName(QStringLiteral("Gradient%1").arg(i), colors[size_t(i)],
                                                         colors[size_t(99 - i)]));
        shadows.push_back(library->addShadowWithName(QStringLiteral("Shadow%1").arg(i), colors[size_t(i * 3)], 1, 2,
                                                     3, 0.5));
    }
    const auto canvas = document->allCanvases().front();
    for (auto _ : state) {
        // A fresh code object each pass, so declarations requested in one pass don't carry over to
        // the next. Its creation is part of the time.
        const auto code = QBXCompiler::codeForCanvas(canvas, {}, library, QString());
        // Marks 34 colours, 0 to 99 in steps of 3, of which 17 are derived. Their parents aren't
        // marked: colour 3 is, its parent 2 is not.
        for (size_t i = 0; i < colors.size(); i += 3)
            code->setColorNeedsDeclaration(colors[i]);
        for (const auto& gradient : gradients)
            code->setGradientNeedsDeclaration(gradient);
        for (const auto& shadow : shadows)
            code->setShadowNeedsDeclaration(shadow);
        benchmark::DoNotOptimize(code->declarations());
    }
}
BENCHMARK(BM_CompileLibraryDeclarations)->Unit(benchmark::kMicrosecond);

} // namespace
