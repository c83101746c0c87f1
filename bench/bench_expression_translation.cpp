// Translating an expression tree of about 200 nodes into target code, as the
// generator does for every expression variable and bound attribute it
// writes (goal: under 50 µs), by the procedural visitor and by the C# one.
#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/targets/DLCodeIOSMonoTouch.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXNode.h"
#include "model/document/DLDocument.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

int countNodes(const KXNode& node)
{
    int count = 1;
    for (const auto& sub : node.subnodes())
        count += sub ? countNodes(*sub) : 0;
    return count;
}

// The document with the tree variable; null (and the run skipped) when the
// expression does not compile.
std::shared_ptr<DLVariable> treeSubject(benchmark::State& state, const std::shared_ptr<DLDocument>& document)
{
    const auto subject = benchsupport::addExpressionTreeVariable(*document->library());
    if (!subject)
        state.SkipWithError("expression does not compile");
    return subject;
}

void BM_TranslateExpressionTree(benchmark::State& state)
{
    const auto document = benchsupport::newDocument();
    const auto library = document->library();
    const auto subject = treeSubject(state, document);
    if (!subject)
        return;
    DLCodeProcedural code;
    code.initWithCanvas(document->allCanvases().front(), {}, library);
    DLCodeProcedural_Variable visitor;
    for (auto _ : state)
        benchmark::DoNotOptimize(visitor.nodeExpressionOfVariable(*subject, code));
    if (auto* provider = dynamic_cast<DLValueProviderExpression*>(subject->valueProvider().get()))
        state.counters["nodes"] = countNodes(*provider->expressionNode());
}
BENCHMARK(BM_TranslateExpressionTree)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The same tree written by the iOS C# target's variable visitor (goal: under
// 50 µs too).
void BM_TranslateExpressionTreeToCSharp(benchmark::State& state)
{
    const auto document = benchsupport::newDocument();
    const auto library = document->library();
    const auto subject = treeSubject(state, document);
    if (!subject)
        return;
    const auto code = DLCodeIOSMonoTouch::codeForCanvas(document->allCanvases().front(), {}, library,
                                                        QStringLiteral("Looksmith"), 90);
    auto& visitor = visitorOf<DLCodeProcedural_Variable>(*subject, *code);
    QString text;
    for (auto _ : state) {
        text = visitor.nodeExpressionOfVariable(*subject, *code);
        benchmark::DoNotOptimize(text);
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(BM_TranslateExpressionTreeToCSharp)->Unit(benchmark::kMicrosecond);

} // namespace
