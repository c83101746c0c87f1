// The rewriter: a no-op pass over a million trees with 200 filed rules, a
// pass that changes 1 % of a tree, and what one changed leaf rebuilds;
// loading 120 rule modules into the three phase rewriters; and one whole
// generation of the processor.
#include "rulegraft/DGModule.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/core/DGParser.h"
#include "rulegraft/core/DGRewriter.h"

#include <benchmark/benchmark.h>

namespace {

// Counts the trees made while it is the current accounting, ignoring their sizes. The count runs
// on over all iterations, so a benchmark wanting a figure per run has to divide it.
class RewriteCounting : public DGTreeAccounting {
public:
    void treeMade(std::size_t) override { ++trees; }
    std::size_t trees = 0;
};

// The key is made at the first call and shared afterwards by inputs, patterns and replacements
// alike.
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
            // The quarter keeps the coordinates clear of the constants in twoHundredRules(): x is
            // at least 0.25 and y at most -0.25, and with a fraction of .25 neither can be -1 or
            // -123456.5.
            const double base = double(n) + 0.25;
            // The test of markEvery comes first because a remainder by 0 is undefined. With
            // markEvery 33, point 0 becomes M0, point 33 M1 and point 6600 M0 again, since 6600 /
            // 33 = 200 wraps around. M198 and M199 occur too, and twoHundredRules() holds no rule
            // for them.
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
    // 198 rules here and the two below make up the 200. Raising this bound changes the total that
    // the function's name states.
    for (int i = 0; i < 198; ++i)
        rules.append(DGRule::matchReplace(DGNode::create(DGNode_classForType(QStringLiteral("M%1").arg(i))),
                                          DGNode::create(DGNode_classForType(u"Done"))));
    // Filed under Point, this pattern is compared with the points of the input and fails on x,
    // which buildPoints() keeps positive.
    rules.append(DGRule::matchReplace(DGNode::createWithChildren(u"Point", {{keyX(), DGNumberWithReal(-1)}}),
                                      DGNumberWithReal(0)));
    rules.append(DGRule::matchReplace(DGNumberWithReal(-123456.5), DGNumberWithReal(0)));
    return rules;
}

void BM_NoOpRewriteMillionTrees(benchmark::State& state)
{
    // 1 + 1000 + 1000 × 333 × 3 = 1,000,001 trees, with no point marked.
    const DGTreeRef tree = buildPoints(1000, 333, 0);
    const std::shared_ptr<DGRewriter> rewriter = DGRewriter::rewriterWithRules(twoHundredRules());
    RewriteCounting counting;
    // Installed after the tree and the rules are built, so that their trees stay out of the count.
    // The previous accounting is put back after the loop, before `counting` goes out of scope;
    // otherwise the current pointer would dangle.
    DGTreeAccounting* previous = DGTreeAccounting::setCurrent(&counting);
    for (auto _ : state) {
        const DGTreeRef result = rewriter->transformTree(tree);
        // Compares identity, not content: a pass without a match has to hand back the very tree it
        // was given, and an equal copy counts as a failure.
        if (result.get() != tree.get())
            state.SkipWithError("a no-op rewrite changed the tree");
    }
    DGTreeAccounting::setCurrent(previous);
    state.counters["trees"] = double(tree->calculateSize());
    // The total over all iterations, undivided: a pass that makes no trees leaves it at 0 however
    // often it runs.
    state.counters["trees_made"] = double(counting.trees);
}
BENCHMARK(BM_NoOpRewriteMillionTrees)->Unit(benchmark::kMillisecond);

void BM_RewriteOnePercent(benchmark::State& state)
{
    // 1 + 100 + 100 × 333 × 3 ≈ 10^5 trees; every 33rd point (1 % of the trees) is marked.
    const DGTreeRef tree = buildPoints(100, 333, 33);
    // Filing the rules is done before the loop, so the timing covers the pass alone. Each
    // iteration starts again from the same marked tree and drops its result.
    const std::shared_ptr<DGRewriter> rewriter = DGRewriter::rewriterWithRules(twoHundredRules());
    for (auto _ : state) {
        const DGTreeRef result = rewriter->transformTree(tree);
        benchmark::DoNotOptimize(result.get());
    }
    // The size of the input, not of the result, in which Done nodes without children take the
    // place of marked points.
    state.counters["trees"] = double(tree->calculateSize());
}
BENCHMARK(BM_RewriteOnePercent)->Unit(benchmark::kMillisecond);

// A balanced binary tree of `depth` levels of {left, right} nodes over
// distinct number leaves.
DGTreeRef buildBalanced(int depth, double& next)
{
    static const DGKey left("left"), right("right");
    static const DGTreeClass* pair = DGNode_classForType(u"Pair");
    // The leaves are numbered from left to right, because the left half is built first and `next`
    // is shared by the whole recursion. From 0 at depth 16 they run from 0.5 to 65535.5, so each
    // value occurs once.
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
    // Equal to the leaf numbered 1000 (1000 + 0.5), so exactly one leaf matches. A value outside
    // 0.5 to 65535.5, or one without the half, would match nothing and turn this into a no-op
    // pass.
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
    // Averaged over the runs and reported next to the 16 ancestors of the changed leaf, so that
    // rebuilding beyond the path from leaf to root shows up as a larger figure. The 16 is the
    // depth given to buildBalanced() and must change with it.
    state.counters["trees_made_per_run"] = double(counting.trees) / double(iterations);
    state.counters["ancestors"] = 16;
}
BENCHMARK(BM_OneChangedLeaf)->Unit(benchmark::kMillisecond);

// A rule module of 20 map entries, in the form modules write them: node
// patterns with bindings, template replacements, two sub-maps and a discard.
class ModuleBenchModule : public DGModule {
public:
    explicit ModuleBenchModule(int index) : m_index(index) {}
    QString name() const override { return QStringLiteral("Bench: %1").arg(m_index); }
    // The benchmark has to use an Android configuration, or these modules are left out of what it
    // loads.
    bool shouldLoad() const override { return configuration()->isAndroid(); }
    DGModuleMap pruningMap() const override { return entries(u"Prune", 5); }
    DGModuleMap composingMap() const override
    {
        DGModuleMap map = entries(u"Compose", 8);
        // For these two nodes the replacement is itself a map: kinds 0 to 3 each have a template
        // of their own, such as kind_2($value) for kind 2, and the last entry pairs the none
        // pattern with the discard.
        for (int i = 0; i < 2; ++i) {
            DGRuleMap subMap;
            for (int k = 0; k < 4; ++k)
                subMap.emplace_back(DGPattern::bindingNamed(QStringLiteral("kind"), {DGNumberWithInteger(k)}),
                                    DGParser::treeFromString(QStringLiteral("kind_%1($value)").arg(k)));
            subMap.emplace_back(DGTreeRef::retain(DGPatternNone()), DGTreeRef::retain(DGDiscard()));
            map.emplace_back(node(u"ComposeKind", i), std::move(subMap));
        }
        return map;
    }
    DGModuleMap unparsingMap() const override { return entries(u"Unparse", 5); }

private:
    // The type name joins phase, module and entry, so module 3 gives "Prune3_2" or
    // "ComposeKind3_1". As the index is part of it, the 120 modules file their rules under
    // different types. The bindings "value" and "kind" are the names the templates refer to;
    // renaming one here means renaming it in the templates as well.
    DGTreeRef node(QStringView phase, int i) const
    {
        return DGNode::createWithChildren(DGNode_classForType(QStringLiteral("%1%2_%3").arg(phase).arg(m_index).arg(i)),
                                          {{u"value", DGPattern::bindingNamed(QStringLiteral("value"))},
                                           {u"kind", DGPattern::bindingNamed(QStringLiteral("kind"))}});
    }
    // Each entry pairs a node pattern with a template parsed from text, for instance
    // $value.call_2($kind#Value) for entry 2. The parsing happens whenever a map is asked for, as
    // nothing is kept between calls.
    DGModuleMap entries(QStringView phase, int count) const
    {
        DGModuleMap map;
        for (int i = 0; i < count; ++i)
            map.emplace_back(node(phase, i), DGParser::treeFromString(QStringLiteral("$value.call_%1($kind#Value)").arg(i)));
        return map;
    }
    int m_index;
};

void BM_LoadModulesAndBuildRewriters(benchmark::State& state)
{
    // The benchmark library may call this function several times to settle the iteration count;
    // the static initialiser keeps the 120 registrations to one round per process.
    static const bool registered = [] {
        for (int i = 0; i < 120; ++i)
            DGModule::registerClass(DGModuleClass{QStringLiteral("ModuleBenchModule%1").arg(i),
                                                  [i] { return DGModulePtr(std::make_shared<ModuleBenchModule>(i)); }});
        return true;
    }();
    (void)registered;
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(256);
    std::size_t ruleCount = 0;
    for (auto _ : state) {
        // A fresh set for every iteration; one kept outside the loop would carry the rules of
        // earlier rounds along. Choosing the modules, loading their maps and building the three
        // rewriters all lie within the timing.
        DGPhaseRules rules;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
            module->privateLoad(rules);
        auto pruning = DGRewriter::rewriterWithRules(rules.pruningRules);
        auto composing = DGRewriter::rewriterWithRules(rules.composingRules);
        auto unparsing = DGRewriter::rewriterWithRules(rules.unparsingRules);
        benchmark::DoNotOptimize(pruning.get());
        benchmark::DoNotOptimize(composing.get());
        benchmark::DoNotOptimize(unparsing.get());
        // Overwritten each time, so the counter shows the rules of one load, not a sum.
        ruleCount = std::size_t(rules.pruningRules.size() + rules.composingRules.size() + rules.unparsingRules.size());
    }
    state.counters["moduleRules"] = double(ruleCount);
}
BENCHMARK(BM_LoadModulesAndBuildRewriters)->Unit(benchmark::kMillisecond);

// A generation's modules: 100 rules in each phase, in the forms modules
// write them. Pruning turns each item (of 100 types) into a point, composing
// wraps the drawing into the result node and unparsing writes one line per
// point, which the printer prints.
class GenerationBenchModule : public DGModule {
public:
    QString name() const override { return QStringLiteral("Bench: Generation"); }
    // Keeps this module out of configurations that are not set up for it. Both conditions must
    // hold, and the test class has to be spelled as BM_Generation sets it, or the drawing is
    // processed without these rules.
    bool shouldLoad() const override
    {
        return configuration()->isTesting() && configuration()->testClass() == QStringLiteral("GenerationBench");
    }
    DGModuleMap pruningMap() const override
    {
        DGModuleMap map;
        // The bindings carry the coordinates over unchanged: Item35{x: 335.25, y: …} becomes a
        // Point with the same x and y. The input uses all 100 item types, so each of these rules
        // finds work.
        for (int i = 0; i < 100; ++i)
            map.emplace_back(DGNode::createWithChildren(DGNode_classForType(QStringLiteral("Item%1").arg(i)),
                                                        {{keyX(), DGPattern::bindingNamed(QStringLiteral("x"))},
                                                         {keyY(), DGPattern::bindingNamed(QStringLiteral("y"))}}),
                             DGNode::createWithChildren(u"Point", {{keyX(), DGPattern::bindingNamed(QStringLiteral("x"))},
                                                                   {keyY(), DGPattern::bindingNamed(QStringLiteral("y"))}}));
        return map;
    }
    DGModuleMap composingMap() const override
    {
        DGModuleMap map;
        // The bound items become the content of a single File as they are, which gives the one
        // source that BM_Generation checks for.
        map.emplace_back(DGNode::createWithChildren(u"Drawing", {{u"items", DGPattern::bindingNamed(QStringLiteral("items"))}}),
                         DGNode::createWithChildren(
                             u"RulegraftResult",
                             {{u"sources", DGNode::createWithChildren(u"File", {{u"name", DGConvertToTree("Drawing.java")},
                                                                                 {u"content", DGPattern::bindingNamed(QStringLiteral("items"))}})}}));
        // Rules for kinds of tree this drawing does not hold, filed all the same.
        for (int i = 1; i < 100; ++i)
            map.emplace_back(DGNode::createWithChildren(DGNode_classForType(QStringLiteral("Shape%1").arg(i)),
                                                        {{u"value", DGPattern::bindingNamed(QStringLiteral("value"))}}),
                             DGPattern::bindingNamed(QStringLiteral("value")));
        return map;
    }
    DGModuleMap unparsingMap() const override
    {
        DGModuleMap map;
        // Matches the Point nodes that pruning produces, so the type and both keys have to agree
        // with pruningMap(). The template ends in a line break, which puts each point on a line of
        // its own.
        map.emplace_back(DGNode::createWithChildren(u"Point", {{keyX(), DGPattern::bindingNamed(QStringLiteral("x"))},
                                                              {keyY(), DGPattern::bindingNamed(QStringLiteral("y"))}}),
                         DGParser::treeFromString(QStringLiteral("path.lineTo($x,_$y);\n")));
        for (int i = 1; i < 100; ++i)
            map.emplace_back(DGNode::create(DGNode_classForType(QStringLiteral("Unparse%1").arg(i))),
                             DGConvertToTree(QStringLiteral("unparsed %1").arg(i)));
        return map;
    }
};

void BM_Generation(benchmark::State& state)
{
    static const bool registered = [] {
        DGModule::registerClass<GenerationBenchModule>(QStringLiteral("GenerationBenchModule"));
        return true;
    }();
    (void)registered;
    // Drawing{items: 100 groups of 333 items {x, y}}: 1 + 1 + 100 + 100 × 333 × 3 ≈ 10^5 trees.
    const DGTreeRef items = DGSequence::createWithCount(100, [](std::size_t group) -> DGTreeRef {
        return DGSequence::createWithCount(333, [group](std::size_t i) -> DGTreeRef {
            // Numbers the items across the groups: group 1, item 2 is n = 335, of type Item35 with
            // x 335.25 and y about -111.67. The thirds give y long fractions to print, unlike the
            // quarters of x.
            const std::size_t n = group * 333 + i;
            return DGNode::createWithChildren(DGNode_classForType(QStringLiteral("Item%1").arg(n % 100)),
                                              {{keyX(), DGNumberWithReal(double(n) + 0.25)},
                                               {keyY(), DGNumberWithReal(-double(n) / 3)}});
        });
    });
    const DGTreeRef drawing = DGNode::createWithChildren(u"Drawing", {{u"items", items}});
    DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setIsTesting(true);
    configuration->setTestClass(QStringLiteral("GenerationBench"));
    // Made once before the loop, so the timing covers generations on an existing processor and not
    // its construction.
    const DGProcessorPtr processor = DGProcessor::processorWithConfiguration(configuration);
    qsizetype printed = 0;
    for (auto _ : state) {
        const DGResultPtr result = processor->synchronouslyProcessObject(drawing);
        // Tests for a missing result before asking for its sources, and for exactly one source
        // before the first is read below. On failure the loop is left, and `printed` keeps its
        // last value, 0 if no run succeeded.
        if (!result || result->sources().size() != 1) {
            state.SkipWithError("the generation gave no source");
            break;
        }
        printed = result->sources()[0].string()->size();
    }
    state.counters["trees"] = double(drawing->calculateSize());
    state.counters["rules"] = double(processor->pruningRules().size() + processor->composingRules().size() +
                                     processor->unparsingRules().size());
    state.counters["printed_chars"] = double(printed);
}
// The generation runs on the processor's thread: wall-clock time is what counts.
BENCHMARK(BM_Generation)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
