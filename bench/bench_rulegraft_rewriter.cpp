// The rewriter: a no-op pass over a million trees with 200 filed rules, a
// pass that changes 1 % of a tree, and what one changed leaf rebuilds.
#include "rulegraft/core/DGRewriter.h"

#include <benchmark/benchmark.h>

namespace {

class RewriteCounting : public DGTreeAccounting {
public:
    void treeMade(std::size_t) override { ++trees; }
    std::size_t trees = 0;
};

const DGKey& keyX()
{
    static const DGKey key("x");
    return key;
}
const DGKey& keyY()
{
    static const DGKey key("y");
    return key;
}

// A sequence of `groups` sequences of `perGroup` points (3 trees each); every
// `markEvery`-th point (0: none) is a node of one of the 200 types M0…M199.
DGTreeRef buildPoints(std::size_t groups, std::size_t perGroup, std::size_t markEvery)
{
    static const DGTreeClass* point = DGNode_classForType(u"Point");
    return DGSequence::createWithCount(groups, [=](std::size_t group) -> DGTreeRef {
        return DGSequence::createWithCount(perGroup, [=](std::size_t i) -> DGTreeRef {
            const std::size_t n = group * perGroup + i;
            const double base = double(n) + 0.25;
            const DGTreeClass* type =
                markEvery && n % markEvery == 0 ? DGNode_classForType(QStringLiteral("M%1").arg(n / markEvery % 200))
                                                : point;
            return DGNode::createWithChildren(type, {{keyX(), DGNumberWithReal(base)}, {keyY(), DGNumberWithReal(-base)}});
        });
    });
}

// 200 rules filed under 200 classes: M0…M197 rewritten into a Done node, and
// one rule each for points and numbers that match none of them (so every
// tree of the input is tried against a rule).
DGRuleList twoHundredRules()
{
    DGRuleList rules;
    for (int i = 0; i < 198; ++i)
        rules.append(DGRule::matchReplace(DGNode::create(DGNode_classForType(QStringLiteral("M%1").arg(i))),
                                          DGNode::create(DGNode_classForType(u"Done"))));
    rules.append(DGRule::matchReplace(DGNode::createWithChildren(u"Point", {{keyX(), DGNumberWithReal(-1)}}),
                                      DGNumberWithReal(0)));
    rules.append(DGRule::matchReplace(DGNumberWithReal(-123456.5), DGNumberWithReal(0)));
    return rules;
}

void BM_NoOpRewriteMillionTrees(benchmark::State& state)
{
    const DGTreeRef tree = buildPoints(1000, 333, 0);
    const std::shared_ptr<DGRewriter> rewriter = DGRewriter::rewriterWithRules(twoHundredRules());
    RewriteCounting counting;
    DGTreeAccounting* previous = DGTreeAccounting::setCurrent(&counting);
    for (auto _ : state) {
        const DGTreeRef result = rewriter->transformTree(tree);
        if (result.get() != tree.get())
            state.SkipWithError("a no-op rewrite changed the tree");
    }
    DGTreeAccounting::setCurrent(previous);
    state.counters["trees"] = double(tree->calculateSize());
    state.counters["trees_made"] = double(counting.trees);
}
BENCHMARK(BM_NoOpRewriteMillionTrees)->Unit(benchmark::kMillisecond);

void BM_RewriteOnePercent(benchmark::State& state)
{
    // 1 + 100 + 100 × 333 × 3 ≈ 10^5 trees; every 33rd point (1 % of the trees) is marked.
    const DGTreeRef tree = buildPoints(100, 333, 33);
    const std::shared_ptr<DGRewriter> rewriter = DGRewriter::rewriterWithRules(twoHundredRules());
    for (auto _ : state) {
        const DGTreeRef result = rewriter->transformTree(tree);
        benchmark::DoNotOptimize(result.get());
    }
    state.counters["trees"] = double(tree->calculateSize());
}
BENCHMARK(BM_RewriteOnePercent)->Unit(benchmark::kMillisecond);

// A balanced binary tree of `depth` levels of {left, right} nodes over
// distinct number leaves.
DGTreeRef buildBalanced(int depth, double& next)
{
    static const DGKey left("left"), right("right");
    static const DGTreeClass* pair = DGNode_classForType(u"Pair");
    if (depth == 0)
        return DGNumberWithReal(next++ + 0.5);
    DGTreeRef l = buildBalanced(depth - 1, next);
    DGTreeRef r = buildBalanced(depth - 1, next);
    return DGNode::createWithChildren(pair, {{left, l}, {right, r}});
}

void BM_OneChangedLeaf(benchmark::State& state)
{
    double next = 0;
    const DGTreeRef tree = buildBalanced(16, next); // 2^17 - 1 ≈ 1.3·10^5 trees, 16 ancestors per leaf
    const DGTreeRef target = DGNumberWithReal(1000.5);
    const std::shared_ptr<DGRewriter> rewriter =
        DGRewriter::rewriterWithRules({DGRule::matchReplace(target, DGNumberWithReal(-7))});
    RewriteCounting counting;
    DGTreeAccounting* previous = DGTreeAccounting::setCurrent(&counting);
    std::size_t iterations = 0;
    for (auto _ : state) {
        const DGTreeRef result = rewriter->transformTree(tree);
        benchmark::DoNotOptimize(result.get());
        ++iterations;
    }
    DGTreeAccounting::setCurrent(previous);
    state.counters["trees"] = double(tree->calculateSize());
    state.counters["trees_made_per_run"] = double(counting.trees) / double(iterations);
    state.counters["ancestors"] = 16;
}
BENCHMARK(BM_OneChangedLeaf)->Unit(benchmark::kMillisecond);

} // namespace
