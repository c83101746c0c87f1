// Rule-engine trees: building a million-tree tree, walking it without
// changes (which must make nothing), and the size of the common trees.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGPattern.h"

#include <benchmark/benchmark.h>

namespace {

class CountingAccounting : public DGTreeAccounting {
public:
    void treeMade(std::size_t bytes) override
    {
        ++trees;
        lastBytes = bytes;
    }
    std::size_t trees = 0;
    std::size_t lastBytes = 0;
};

// 1 + 1000 + 1000 × 333 × 3 = 1,000,001 trees: a sequence of 1000 sequences
// of 333 points, each point a node of two distinct numbers.
DGTreeRef buildMillionTrees()
{
    static const DGKey x("x"), y("y");
    static const DGTreeClass* point = DGNode_classForType(u"Point");
    return DGSequence::createWithCount(1000, [](std::size_t group) -> DGTreeRef {
        return DGSequence::createWithCount(333, [group](std::size_t i) -> DGTreeRef {
            const double base = double(group * 333 + i) + 0.25;
            return DGNode::createWithChildren(point, {{x, DGNumberWithReal(base)}, {y, DGNumberWithReal(-base)}});
        });
    });
}

// Rebuilds nothing: every level hands back its children unchanged.
DGTreeRef walkUnchanged(const DGTree* tree)
{
    if (tree->kind() == DGTreeClass::Kind::Sequence)
        return DGSequenceMapChanged(static_cast<const DGSequence*>(tree),
                                    [](std::size_t, const DGTree* element) { return walkUnchanged(element); });
    if (const DGNode* node = tree->asNode())
        return node->nodeWithTransformation([](DGKey, const DGTree* child) { return walkUnchanged(child); });
    return DGTreeRef::retain(tree);
}

void BM_BuildMillionTreeTree(benchmark::State& state)
{
    // One build first: the first touches fresh pages of the allocator's
    // heap, which a generation pays once per process, not per tree.
    buildMillionTrees();
    for (auto _ : state) {
        DGTreeRef tree = buildMillionTrees();
        benchmark::DoNotOptimize(tree.get());
        state.PauseTiming();
        state.counters["trees"] = double(tree->calculateSize());
        tree = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMillionTreeTree)->Unit(benchmark::kMillisecond);

void BM_NoOpTransformationWalk(benchmark::State& state)
{
    const DGTreeRef tree = buildMillionTrees();
    CountingAccounting counting;
    DGTreeAccounting* previous = DGTreeAccounting::setCurrent(&counting);
    for (auto _ : state) {
        const DGTreeRef same = walkUnchanged(tree);
        if (same.get() != tree.get())
            state.SkipWithError("an unchanged walk made a new tree");
    }
    DGTreeAccounting::setCurrent(previous);
    state.counters["trees_made"] = double(counting.trees);
}
BENCHMARK(BM_NoOpTransformationWalk)->Unit(benchmark::kMillisecond);

void BM_TreeSizes(benchmark::State& state)
{
    CountingAccounting counting;
    DGTreeAccounting* previous = DGTreeAccounting::setCurrent(&counting);
    std::size_t pointBytes = 0;
    std::size_t numberBytes = 0;
    for (auto _ : state) {
        const DGTreeRef a = DGNumberWithReal(2.5);
        numberBytes = counting.lastBytes;
        const DGTreeRef b = DGNumberWithReal(3.5);
        const DGRef<DGNode> point = DGNode::createWithChildren(DGNode_classForType(u"Point"), {{"x", a}, {"y", b}});
        pointBytes = counting.lastBytes;
        benchmark::DoNotOptimize(point.get());
    }
    DGTreeAccounting::setCurrent(previous);
    state.counters["point_bytes"] = double(pointBytes);
    state.counters["number_bytes"] = double(numberBytes);
}
BENCHMARK(BM_TreeSizes);

// Matches the pattern against the tree once per iteration.
void matchRepeatedly(benchmark::State& state, const DGTreeRef& pattern, const DGTreeRef& tree)
{
    for (auto _ : state) {
        DGRuleBindingsPtr bindings;
        if (!DGPattern_matchesTree_bindings_(pattern, tree, &bindings))
            state.SkipWithError("no match");
        benchmark::DoNotOptimize(bindings);
    }
    state.SetItemsProcessed(state.iterations());
}

// A typed pattern with two class-marker children against a matching node.
void BM_MatchTypedPattern(benchmark::State& state)
{
    const DGTreeRef number = DGMetaTree(DGTreeClass::Number());
    const DGTreeRef pattern = DGNode::createWithChildren(u"Point", {{"x", number}, {"y", number}});
    const DGTreeRef tree = DGPointTree(1, 2);
    matchRepeatedly(state, pattern, tree);
}
BENCHMARK(BM_MatchTypedPattern);

// The same with one named binding: each match makes its binding table.
void BM_MatchWithBinding(benchmark::State& state)
{
    const DGTreeRef pattern = DGNode::createWithChildren(
        u"Point", {{"x", DGPattern::bindingNamed(QStringLiteral("x"))}, {"y", DGMetaTree(DGTreeClass::Number())}});
    const DGTreeRef tree = DGPointTree(1, 2);
    matchRepeatedly(state, pattern, tree);
}
BENCHMARK(BM_MatchWithBinding);

} // namespace
