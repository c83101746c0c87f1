// Compiling and evaluating one expression of about 200 tokens, as a value
// provider does on every edit; reported per token.
#include "expressions/KXContextProtocol.h"
#include "expressions/KXNode.h"
#include "expressions/KXParser.h"
#include "expressions/KXScanner.h"

#include <benchmark/benchmark.h>

namespace {

// Times a single expression built from numbers, variables, operators, calls and member access. The
// text is scanned once up front to learn its token count, which later turns total time into time
// per token. One benchmark repeats scanning, parsing, checking and evaluating on each pass; the
// other parses once and repeats only the evaluation. Both resolve n and r through the same small
// context.
class BenchContext : public KXContextProtocol {
public:
    bool hasVariable(const QString& name) override { return name == QLatin1String("n") || name == QLatin1String("r"); }
    int typeForVariable(const QString& name) override
    {
        return name == QLatin1String("n") ? KXTypeNumber : name == QLatin1String("r") ? KXTypeRect : 0;
    }
    platform::Value valueForVariable(const QString& name) override
    {
        // With this rectangle r.size.width is 3, so the sine's argument is 3 * 30 = 90.
        return name == QLatin1String("n") ? platform::Value(2.5) : platform::Value(platform::Rect(1, 2, 3, 4));
    }
    platform::ObjectPtr objectReferencedByVariable(const QString&) override { return nullptr; }
    QString closestAvailableIdentifierForIdentifier(const QString&) override { return QString(); }
    bool hasFunction(const QString&) override { return false; }
    std::vector<int> argumentTypesForFunction(const QString&) override { return {}; }
    int typeForFunction(const QString&) override { return 0; }
    platform::Value valueForFunction(const QString&, const platform::ValueArray&) override { return {}; }
    platform::Value valueForConstant(const QString&) override { return {}; }
};

// About 200 tokens of numbers, variables, operators, calls and member access.
QString expressionText(int* tokenCount)
{
    const QString piece = QStringLiteral("(1.5 + n * 2) / max(3, round(4.25)) - sin(r.size.width * 30) + ");
    QString text;
    for (int i = 0; i < 7; ++i)
        text += piece;
    // Each repeated piece ends in a plus sign, so this last operand is what completes the
    // expression. With n at 2.5 the condition holds and PI is chosen.
    text += QStringLiteral("(n > 2 ? PI : 1)");
    KXError error;
    *tokenCount = int(KXScanner::scanCode(text, 0, false, false, &error)->size()) - 1; // without the end token
    return text;
}

void BM_CompileAndEvaluate(benchmark::State& state)
{
    int tokens = 0;
    const QString text = expressionText(&tokens);
    BenchContext context;
    for (auto _ : state) {
        KXError error;
        const auto scanned = KXScanner::scanCode(text, 1, false, false, &error);
        const KXNodePtr root = KXParser::parseTokens(*scanned, &error);
        // The order matters: a null root stops the test before it is dereferenced, and a nonzero
        // result from either check counts as failure, so evaluation only sees a checked tree.
        if (!root || root->checkStructureInContext(&context) || root->checkTypesInContext(&context)) {
            state.SkipWithError("expression does not compile");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        benchmark::DoNotOptimize(root->evaluateInContext(&context));
    }
    state.counters["tokens"] = tokens;
    // Inverting the rate gives time / (tokens * iterations): 200 tokens over 1,000 iterations in
    // 0.1 s would report 0.5 µs.
    state.counters["time_per_token"] =
        benchmark::Counter(tokens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompileAndEvaluate);

void BM_EvaluateOnly(benchmark::State& state)
{
    int tokens = 0;
    const QString text = expressionText(&tokens);
    BenchContext context;
    KXError error;
    // Parsed outside the loop, so the timed passes share one tree.
    const KXNodePtr root = KXParser::parseTokens(*KXScanner::scanCode(text, 1, false, false, &error), &error);
    for (auto _ : state)
        benchmark::DoNotOptimize(root->evaluateInContext(&context));
    state.counters["time_per_token"] =
        benchmark::Counter(tokens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EvaluateOnly);

} // namespace
