// Value providers in a library: compiling a user function (argument
// inference), calling it from another expression, a change of one variable
// reaching a chain or a fan-out of expressions that depend on it, and the
// rebuilds of the derived-items and use-count caches; the same chain inside
// a document, where every change ends with the document's own work (change
// record, canvases, code), and building that chain there.
#include "model/providers/DLValueProviderFunction.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLVariable.h"

#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

namespace {

std::shared_ptr<DLVariable> addVariable(DLLibrary& library, const QString& name, int kind)
{
    // Added as made elsewhere: the add operations' usage events are not measured.
    auto variable = DLVariable::variableWithName(name, kind);
    library.addLibraryItem(variable);
    return variable;
}

bool compile(const std::shared_ptr<DLVariable>& variable, const QString& text)
{
    KXError error;
    return static_cast<DLValueProviderExpression&>(*variable->valueProvider()).setExpression(text, {}, &error);
}

void BM_CompileFunctionBody(benchmark::State& state)
{
    const auto library = DLLibrary::library();
    const auto function = addVariable(*library, QStringLiteral("f"), DLVariable::KindFunction);
    const QString body = QStringLiteral("x * scale + (flag ? offset : -offset) + max(width, height) / count");
    platform::ValueDictionary preferences;
    preferences.insert(platform::Value(QStringLiteral("count")),
                       platform::Value(platform::ValueDictionary{{platform::Value(QStringLiteral("position")), platform::Value(0)}}));
    for (auto _ : state) {
        KXError error;
        if (!static_cast<DLValueProviderFunction&>(*function->valueProvider()).setExpression(body, preferences, &error)) {
            state.SkipWithError("body does not compile");
            break;
        }
    }
}
BENCHMARK(BM_CompileFunctionBody);

void BM_CallUserFunction(benchmark::State& state)
{
    const auto library = DLLibrary::library();
    const auto function = addVariable(*library, QStringLiteral("f"), DLVariable::KindFunction);
    const auto caller = addVariable(*library, QStringLiteral("g"), DLVariable::KindExpression);
    if (!compile(function, QStringLiteral("a * b + sqrt(a)")) || !compile(caller, QStringLiteral("f(2, 3) + f(4, 5)"))) {
        state.SkipWithError("does not compile");
        return;
    }
    for (auto _ : state)
        caller->update();
}
BENCHMARK(BM_CallUserFunction);

// A chain v1 = v0 + 1, v2 = v1 + 1, ...: one change of v0 updates them all.
void BM_PropagateThroughChain(benchmark::State& state)
{
    const auto library = DLLibrary::library();
    const auto head = addVariable(*library, QStringLiteral("v0"), DLVariable::KindNumber);
    for (int i = 1; i < state.range(0); ++i) {
        const auto v = addVariable(*library, QStringLiteral("v%1").arg(i), DLVariable::KindExpression);
        if (!compile(v, QStringLiteral("v%1 + 1").arg(i - 1))) {
            state.SkipWithError("does not compile");
            return;
        }
    }
    double value = 0;
    for (auto _ : state)
        head->valueProvider()->setDoubleValue(++value);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PropagateThroughChain)->Arg(10)->Arg(50)->Arg(200)->Arg(1000);

// 1,000 variables: 250 numbers, then 750 expressions each naming four
// earlier variables (3,000 uses).
std::shared_ptr<DLLibrary> libraryWithUses(benchmark::State& state)
{
    auto library = DLLibrary::library();
    for (int i = 0; i < 250; ++i)
        addVariable(*library, QStringLiteral("n%1").arg(i), DLVariable::KindNumber);
    for (int i = 0; i < 750; ++i) {
        const auto v = addVariable(*library, QStringLiteral("e%1").arg(i), DLVariable::KindExpression);
        const QString text = QStringLiteral("n%1 + n%2 + n%3 + n%4").arg(i % 250).arg((i + 1) % 250).arg((i + 2) % 250).arg((i + 3) % 250);
        if (!compile(v, text))
            state.SkipWithError("does not compile");
    }
    return library;
}

void BM_RebuildDerivedItems(benchmark::State& state)
{
    const auto library = libraryWithUses(state);
    const auto first = library->variables().front();
    for (auto _ : state) {
        library->invalidateDerivedItemsCache();
        benchmark::DoNotOptimize(library->derivedItemsOfItem(*first));
    }
}
BENCHMARK(BM_RebuildDerivedItems)->Unit(benchmark::kMicrosecond);

void BM_RebuildUseCounts(benchmark::State& state)
{
    const auto library = libraryWithUses(state);
    const auto first = library->variables().front();
    for (auto _ : state) {
        library->invalidateDerivedItemsCache();
        benchmark::DoNotOptimize(library->numberOfUsesOfLibraryItem(*first));
    }
}
BENCHMARK(BM_RebuildUseCounts)->Unit(benchmark::kMicrosecond);

// f1 … fn each = v0 * 2: one change of v0 updates every one of them.
void BM_PropagateToFanOut(benchmark::State& state)
{
    const auto library = DLLibrary::library();
    const auto head = addVariable(*library, QStringLiteral("v0"), DLVariable::KindNumber);
    for (int i = 1; i < state.range(0); ++i) {
        const auto v = addVariable(*library, QStringLiteral("f%1").arg(i), DLVariable::KindExpression);
        if (!compile(v, QStringLiteral("v0 * 2")))
            state.SkipWithError("does not compile");
    }
    double value = 0;
    for (auto _ : state)
        head->valueProvider()->setDoubleValue(++value);
}
BENCHMARK(BM_PropagateToFanOut)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The chain v1 = v0 + 1 … v(n-1) = v(n-2) + 1 built in a document, one
// variable per change as a user adds them; false when one does not compile.
bool buildChainInDocument(DLDocument& document, int length, std::shared_ptr<DLVariable>* head,
                          std::shared_ptr<DLVariable>* tail)
{
    const auto library = document.library();
    *head = library->addVariableWithName(QStringLiteral("v0"), DLVariable::KindNumber);
    *tail = *head;
    for (int i = 1; i < length; ++i) {
        DLChangeBracket bracket(document);
        *tail = library->addVariableWithName(QStringLiteral("v%1").arg(i), DLVariable::KindExpression);
        if (!compile(*tail, QStringLiteral("v%1 + 1").arg(i - 1)))
            return false;
    }
    document.undoManager().endAutomaticGrouping();
    return true;
}

// One change of the chain's head inside a document: the chain's update,
// the change record, the canvases' reactions and the code the document
// regenerates at the change's end.
void BM_PropagateThroughChainInADocument(benchmark::State& state)
{
    const auto document = benchsupport::newDocument();
    std::shared_ptr<DLVariable> head, tail;
    if (!buildChainInDocument(*document, int(state.range(0)), &head, &tail)) {
        state.SkipWithError("does not compile");
        return;
    }
    double value = 0;
    for (auto _ : state) {
        ++value;
        {
            DLChangeBracket bracket(document);
            head->valueProvider()->setDoubleValue(value);
        }
        document->undoManager().endAutomaticGrouping();
    }
    if (tail->valueProvider()->doubleValue() != value + double(state.range(0) - 1))
        state.SkipWithError("the chain's end did not follow its head");
}
BENCHMARK(BM_PropagateThroughChainInADocument)->Arg(1000)->Unit(benchmark::kMillisecond);

// Building that chain in a new document, one change per added variable.
void BM_BuildChainInADocument(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto document = benchsupport::newDocument();
        state.ResumeTiming();
        std::shared_ptr<DLVariable> head, tail;
        if (!buildChainInDocument(*document, int(state.range(0)), &head, &tail)) {
            state.SkipWithError("does not compile");
            break;
        }
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildChainInADocument)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
