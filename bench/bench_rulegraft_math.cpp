// The math evaluator folding a random arithmetic tree of 10^5 trees into one
// number (goal: below 50 ms), and the same tree with a variable in every
// tenth leaf, where the identities are tried on what cannot fold. The
// autoresizer turning 10,000 rectangles of random springs into frame
// expressions (goal: below 50 ms).
#include "rulegraft/math/DGAutoresizer.h"
#include "rulegraft/math/DGMathEvaluator.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A random tree of `size` trees: unary and binary arithmetic nodes over
// number leaves in [-10, 10]; every `variableEvery`-th leaf (0: none) is a
// Variable node.
DGTreeRef mathRandomArithmetic(std::size_t size, std::mt19937_64& random, std::size_t variableEvery,
                           std::size_t& leaves)
{
    static const DGKey left("left"), right("right"), value("value"), name("name");
    static const DGTreeClass* const binary[] = {DGNode_classForType(u"Plus"), DGNode_classForType(u"Minus"),
                                                DGNode_classForType(u"Multiply"), DGNode_classForType(u"Divide"),
                                                DGNode_classForType(u"Remainder")};
    static const DGTreeClass* const unary[] = {DGNode_classForType(u"UnaryMinus"), DGNode_classForType(u"Floor"),
                                               DGNode_classForType(u"Absolute"), DGNode_classForType(u"Sine")};
    static const DGTreeClass* const variable = DGNode_classForType(u"Variable");
    if (size <= 1) {
        ++leaves;
        if (variableEvery && leaves % variableEvery == 0)
            return DGNode::createWithChildren(variable, {{name, DGString::createWithString(QStringLiteral("v"))}});
        return DGNumberWithReal(std::uniform_real_distribution<double>(-10, 10)(random));
    }
    if (size == 2 || random() % 5 == 0)
        return DGNode::createWithChildren(unary[random() % std::size(unary)],
                                          {{value, mathRandomArithmetic(size - 1, random, variableEvery, leaves)}});
    const std::size_t leftSize = 1 + random() % (size - 2);
    DGTreeRef l = mathRandomArithmetic(leftSize, random, variableEvery, leaves);
    DGTreeRef r = mathRandomArithmetic(size - 1 - leftSize, random, variableEvery, leaves);
    return DGNode::createWithChildren(binary[random() % std::size(binary)], {{left, l}, {right, r}});
}

void mathFoldRandomTree(benchmark::State& state, std::size_t variableEvery)
{
    std::mt19937_64 random(31);
    std::size_t leaves = 0;
    const DGTreeRef tree = mathRandomArithmetic(100000, random, variableEvery, leaves);
    const auto evaluator = DGMathEvaluator::evaluatorWithOptions(0);
    std::size_t resultSize = 0;
    for (auto _ : state) {
        const DGTreeRef folded = evaluator->evaluate(tree);
        resultSize = folded ? folded->calculateSize() : 0;
        benchmark::DoNotOptimize(folded.get());
    }
    state.counters["trees"] = double(tree->calculateSize());
    state.counters["resultTrees"] = double(resultSize);
}

void BM_MathFoldRandomArithmeticTree(benchmark::State& state) { mathFoldRandomTree(state, 0); }
BENCHMARK(BM_MathFoldRandomArithmeticTree)->Unit(benchmark::kMillisecond);

void BM_MathSimplifyTreeWithVariables(benchmark::State& state) { mathFoldRandomTree(state, 10); }
BENCHMARK(BM_MathSimplifyTreeWithVariables)->Unit(benchmark::kMillisecond);

// 10,000 rectangles in a 100 × 50 frame, each with random springs on both
// axes, autoresized one after the other (the shared evaluator made before).
void BM_AutoresizeRectangles(benchmark::State& state)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> coordinate(0, 40);
    auto flag = [&] { return DGBooleanWithBool(random() % 2 == 0); };
    auto axis = [&] {
        return DGNode::createWithChildren(u"SpringAxis", {{"position", flag()}, {"dimension", flag()}, {"remainder", flag()}});
    };
    std::vector<std::pair<DGTreeRef, DGTreeRef>> work;
    for (int i = 0; i < 10000; ++i) {
        const DGTreeRef rectangle = DGRectangleTree(coordinate(random), coordinate(random) / 4, coordinate(random) + 1,
                                                    coordinate(random) / 4 + 1);
        const DGTreeRef autoresizing = DGNode::createWithChildren(
            u"Autoresizing", {{"identifier", DGString::createWithString(QStringLiteral("frame"))},
                              {"rectangle", DGRectangleTree(0, 0, 100, 50)},
                              {"onlyMoves", DGBooleanWithBool(false)},
                              {"flexibles", DGNode::createWithChildren(u"Springs", {{"x", axis()}, {"y", axis()}})}});
        work.emplace_back(rectangle, autoresizing);
    }
    DGMathEvaluator::sharedKeepingProducts();
    for (auto _ : state) {
        for (const auto& [rectangle, autoresizing] : work)
            benchmark::DoNotOptimize(DGAutoresizer::autoresizedRectangle(rectangle, autoresizing).get());
    }
    state.counters["rectangles"] = double(work.size());
}
BENCHMARK(BM_AutoresizeRectangles)->Unit(benchmark::kMillisecond);

} // namespace
