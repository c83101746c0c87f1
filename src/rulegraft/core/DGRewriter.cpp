#include "rulegraft/core/DGRewriter.h"

#include "rulegraft/core/DGFinder.h"

#include "platform/Assert.h"
#include "platform/StackSpace.h"

#include <algorithm>
#include <limits>

namespace {

// The limits and state of one transformTree call. Runs nest when a rule's
// handler runs a rewriter of its own on the same thread.
struct DGRewriteRun {
    DGRewriteRun* parent = nullptr;
    const DGRewriter* rewriter = nullptr;
    const DGTree* input = nullptr;
    std::uint64_t made = 0;
    std::uint64_t minimum = 0;
    std::uint64_t perTree = 0;
    std::uint64_t limit = 0; // worked out once `minimum` is passed
    DGRewriteStop stop = DGRewriteStop::None;
    bool logged = false;
    // The trees Contains searched lately, with their node types once a tree
    // is searched again (only the outermost run keeps them).
    struct SearchedTree {
        DGTreeRef tree;
        bool summarised = false;
        std::vector<const DGTreeClass*> types;
    };
    std::vector<SearchedTree> searched;
    std::size_t nextReplaced = 0;
};

constexpr std::size_t dgSearchedTreesKept = 16;

std::vector<const DGTreeClass*> dgNodeTypesOf(const DGTree* tree)
{
    std::vector<const DGTreeClass*> types;
    std::vector<const DGTree*> pending{tree};
    while (!pending.empty()) {
        const DGTree* next = pending.back();
        pending.pop_back();
        if (!next)
            continue;
        if (next->kind() == DGTreeClass::Kind::Sequence) {
            for (const DGTree* element : *static_cast<const DGSequence*>(next))
                pending.push_back(element);
        } else if (next->kind() == DGTreeClass::Kind::Node) {
            const auto* node = static_cast<const DGNode*>(next);
            types.push_back(node->treeClass());
            for (const DGNode::Pair& pair : *node)
                pending.push_back(pair.child);
        }
    }
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return types;
}

thread_local DGRewriteRun* t_run = nullptr;

// Stops the current run and every run around it.
void dgStopRuns(DGRewriteStop reason)
{
    for (DGRewriteRun* run = t_run; run; run = run->parent) {
        if (run->stop == DGRewriteStop::None)
            run->stop = reason;
    }
}

// Logs a stopping failure once for the outermost run (every time outside a run).
void dgLogOnce(QStringView function, const QString& message)
{
    DGRewriteRun* outermost = t_run;
    while (outermost && outermost->parent)
        outermost = outermost->parent;
    if (outermost) {
        if (outermost->logged)
            return;
        outermost->logged = true;
    }
    DGLogAssertionFailure(function, message);
}

// A cancelled rewriter (this one or one whose run encloses this step) or a
// stopped run ends the work.
bool dgShouldStop(const DGRewriter* rewriter)
{
    if (rewriter->isCancelled())
        return true;
    for (DGRewriteRun* run = t_run; run; run = run->parent) {
        if (run->stop != DGRewriteStop::None || run->rewriter->isCancelled())
            return true;
    }
    return false;
}

// Counts one rule result against the run's budget; NO once it is spent.
bool dgSpendRuleResult()
{
    DGRewriteRun* run = t_run;
    if (!run)
        return true;
    if (++run->made <= run->minimum)
        return true;
    if (run->limit == 0) {
        const std::uint64_t size = run->input ? run->input->calculateSize() : 1;
        const std::uint64_t scaled = run->perTree != 0 && size > UINT64_MAX / run->perTree ? UINT64_MAX
                                                                                          : size * run->perTree;
        run->limit = std::max(run->minimum, scaled);
    }
    if (run->made <= run->limit)
        return true;
    dgLogOnce(u"DGRewriter::transformTree",
              QStringLiteral("Stopped after %1 rule results: the rules keep changing the tree.").arg(run->limit));
    dgStopRuns(DGRewriteStop::Budget);
    return false;
}

} // namespace

std::uintptr_t DGLearnStackFloor()
{
    // The platform knows the thread's stack bounds; the floor is the frame
    // address at which it would answer kStackReserve bytes (frames of this
    // function and the platform's differ by a few bytes, which only makes
    // the check a little earlier).
    const std::size_t remaining = platform::remainingStackBytes();
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    std::uintptr_t floor = 1; // bounds unknown: always room
    if (remaining != std::numeric_limits<std::size_t>::max()) {
        const std::uintptr_t low = here > remaining ? here - remaining : 0;
        floor = low + platform::kStackReserve;
        if (floor == 0)
            floor = 1;
    }
    t_dgStackFloor = floor;
    return floor;
}

bool DGStackExhausted(const char* function)
{
    dgLogOnce(QString::fromLatin1(function), QStringLiteral("Stopped: the tree is too deep for the stack."));
    dgStopRuns(DGRewriteStop::Stack);
    return false;
}

// ---- rewriter -------------------------------------------------------------------------

bool DGRewriter::isClassUniversal(const DGTreeClass* treeClass)
{
    return !treeClass || treeClass == DGTreeClass::Tree() || treeClass == DGTreeClass::Node();
}

std::shared_ptr<DGRewriter> DGRewriter::rewriterWithRules(const DGRuleList& rules, DGRuleBindingsPtr bindings)
{
    return std::make_shared<DGRewriter>(rules, std::move(bindings));
}

DGRewriter::DGRewriter(const DGRuleList& rules, DGRuleBindingsPtr bindings)
    : m_rules(rules)
    , m_bindings(bindings ? std::move(bindings) : std::make_shared<DGRuleBindings>())
{
    // Every class list holds, in rule order, the rules for any class and the
    // rules for that class: a class's list starts as a copy of the any-class
    // list as it stands when the class first appears.
    for (const DGRulePtr& rule : m_rules) {
        if (!rule)
            continue;
        const std::optional<QList<const DGTreeClass*>> classes = rule->inputTreeClasses();
        const QList<const DGTreeClass*> list = classes ? *classes : QList<const DGTreeClass*>{DGTreeClass::Tree()};
        for (const DGTreeClass* c : list) {
            if (isClassUniversal(c)) {
                m_rulesForAnyType.push_back(rule.get());
                for (std::size_t i = 0; i < m_rulesByClass.size(); ++i) {
                    if (m_hasList[i])
                        m_rulesByClass[i].push_back(rule.get());
                }
                break;
            }
            const std::uint32_t index = c->index();
            if (index >= m_rulesByClass.size()) {
                m_rulesByClass.resize(index + 1);
                m_hasList.resize(index + 1, false);
            }
            if (!m_hasList[index]) {
                m_hasList[index] = true;
                m_rulesByClass[index] = m_rulesForAnyType;
            }
            m_rulesByClass[index].push_back(rule.get());
        }
    }
}

void DGRewriter::setResultBudget(std::uint64_t perInputTree, std::uint64_t minimum)
{
    m_budgetPerTree = perInputTree;
    m_budgetMinimum = minimum;
}

const std::vector<const DGTreeClass*>* DGRunNodeTypesOf(const DGTree* tree)
{
    DGRewriteRun* run = t_run;
    if (!run || !tree)
        return nullptr;
    while (run->parent)
        run = run->parent;
    for (DGRewriteRun::SearchedTree& searched : run->searched) {
        if (searched.tree.get() != tree)
            continue;
        if (!searched.summarised) {
            searched.types = dgNodeTypesOf(tree);
            searched.summarised = true;
        }
        return &searched.types;
    }
    // A tree searched once is common and is not worth a second walk.
    DGRewriteRun::SearchedTree first{DGTreeRef::retain(tree), false, {}};
    if (run->searched.size() < dgSearchedTreesKept)
        run->searched.push_back(std::move(first));
    else
        run->searched[run->nextReplaced++ % dgSearchedTreesKept] = std::move(first);
    return nullptr;
}

DGTreeRef DGRewriter::transformTree(const DGTree* tree, DGRewriteStop* stop)
{
    m_cancelled.store(false, std::memory_order_relaxed);
    DGRewriteRun run;
    run.parent = t_run;
    run.rewriter = this;
    run.input = tree;
    run.minimum = m_budgetMinimum;
    run.perTree = m_budgetPerTree;
    t_run = &run;
    platform::ScopeGuard restore([&] { t_run = run.parent; });
    DGTreeRef result = DGRewriterTransform(this, tree, nullptr);
    if (run.stop == DGRewriteStop::None && dgShouldStop(this))
        run.stop = DGRewriteStop::Cancelled;
    if (run.stop != DGRewriteStop::None)
        result = nullptr;
    if (stop)
        *stop = run.stop;
    return result;
}

DGTreeRef DGRewriterTransform(const DGRewriter* rewriter, const DGTree* tree, const DGRuleBindingsPtr& bindings)
{
    if (!rewriter || !tree || dgShouldStop(rewriter))
        return nullptr;
    // A placeholder becomes its bound tree, which is not rewritten again.
    if (bindings && tree->treeClass() == DGTreeClass::PatternBinding()) {
        static const DGKey nameKey("name");
        const DGTree* nameTree = tree->asNode()->child(nameKey);
        const DGString* nameLeaf = nameTree ? nameTree->asString() : nullptr;
        std::optional<QString> joined;
        if (!nameLeaf && nameTree)
            joined = nameTree->string();
        if (!nameLeaf && !joined)
            return nullptr;
        const QString& name = nameLeaf ? nameLeaf->text() : *joined;
        const DGTree* bound = bindings->value(name);
        if (!bound && rewriter->bindings())
            bound = rewriter->bindings()->value(name);
        return DGTreeRef::retain(bound);
    }
    if (!DGStackHasRoom("DGRewriterTransform"))
        return nullptr;
    DGTreeRef current;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        current = DGSequenceMapChanged(static_cast<const DGSequence*>(tree), [&](std::size_t, const DGTree* element) {
            return DGRewriterTransform(rewriter, element, bindings);
        });
    } else if (tree->kind() == DGTreeClass::Kind::Node) {
        current = DGNodeMapChanged(static_cast<const DGNode*>(tree), [&](DGKey, const DGTree* child) {
            return DGRewriterTransform(rewriter, child, bindings);
        });
    } else {
        current = DGTreeRef::retain(tree);
    }
    for (const DGRule* rule : rewriter->rulesForClass(current->treeClass())) {
        // A try the guard turns away would fail its match: skipped, unless
        // statistics count the tries.
        if (!rule->stats() && !rule->mayMatch(current))
            continue;
        DGTreeRef result =
            DGRule_transformTree_pattern_handler_inRewriter(rule, current, rule->pattern(), rule->handler(), rewriter);
        if (result.get() != current.get()) {
            current = std::move(result);
            break;
        }
    }
    if (dgShouldStop(rewriter))
        return nullptr;
    return current;
}

DGTreeRef DGRule_transformTree_pattern_handler_inRewriter(const DGRule* rule, const DGTree* tree,
                                                          const DGTree* pattern, const DGRuleHandler& handler,
                                                          const DGRewriter* rewriter)
{
    if (!rule || !tree)
        return nullptr;
    if (!handler)
        return DGTreeRef::retain(tree);
    DGRuleStatistics* stats = rule->stats();
    if (stats)
        stats->resume();
    DGRuleBindingsPtr bindings;
    if (!DGPattern_matchesTree_bindings_(pattern, tree, &bindings)) {
        DGRuleBindings::recycle(bindings);
        if (stats)
            stats->pause(false);
        return DGTreeRef::retain(tree);
    }
    if (rule->isNotifying())
        DGLogAssertionFailure(u"DGRule_transformTree_pattern_handler_inRewriter", u"NO",
                              QStringLiteral("Failed: Rule matched: ") + rule->description());
    DGTreeRef result = handler(tree, bindings);
    if (result.get() == DGDiscard())
        result = nullptr;
    const bool changed = result.get() != tree;
    if (stats)
        stats->pause(changed);
    if (!changed)
        return result;
    if (!dgSpendRuleResult())
        return nullptr;
    if (!result)
        return nullptr;
    DGTreeRef rewritten = DGRewriterTransform(rewriter, result, bindings);
    DGRuleBindings::recycle(bindings);
    return rewritten;
}

// ---- finder ----------------------------------------------------------------------------

std::vector<DGFind> DGFinder::findTreesMatchingPattern(const DGTree* pattern, std::size_t limit,
                                                       bool includePaths) const
{
    std::vector<DGFind> finds;
    DGFind path;
    DGFinderCollect(finds, pattern, m_tree, includePaths ? &path : nullptr, limit);
    return finds;
}

bool DGFinder::containsPattern(const DGTree* pattern, std::size_t count) const
{
    if (count == 0)
        return true;
    return findTreesMatchingPattern(pattern, count, false).size() >= count;
}

const DGTree* DGFinder::firstTreeMatchingPattern(const DGTree* pattern) const
{
    const std::vector<DGFind> finds = findTreesMatchingPattern(pattern, 1, false);
    return finds.empty() || finds[0].empty() ? nullptr : finds[0].back().get();
}

std::vector<DGTreeRef> DGFinder::allTreesMatchingPattern(const DGTree* pattern) const
{
    std::vector<DGTreeRef> trees;
    for (DGFind& find : findTreesMatchingPattern(pattern, noLimit, false)) {
        if (!find.empty())
            trees.push_back(std::move(find.back()));
    }
    return trees;
}

std::vector<DGFind> DGFinder::allTreePathsMatchingPattern(const DGTree* pattern) const
{
    return findTreesMatchingPattern(pattern, noLimit, true);
}
