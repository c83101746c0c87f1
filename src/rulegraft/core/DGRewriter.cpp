#include "rulegraft/core/DGRewriter.h"

#include "rulegraft/core/DGFinder.h"

#include "platform/Assert.h"
#include "platform/StackSpace.h"

#include <algorithm>
#include <memory>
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
    // The trees Contains searched lately, with the index of their nodes once
    // a tree is searched again (only the outermost run keeps them).
    struct SearchedTree {
        DGTreeRef tree;
        std::unique_ptr<DGTreeNodeIndex> index;
    };
    std::vector<SearchedTree> searched;
    std::size_t nextReplaced = 0;
};

constexpr std::size_t dgSearchedTreesKept = 16;


thread_local DGRewriteRun* t_run = nullptr;

// Every step asks whether to stop. So that the usual answer (no) costs no
// walk through the enclosing runs, a cancellation anywhere counts an epoch
// and a stop on this thread sets a flag: while neither changed since this
// thread last looked, no enclosing run can have been stopped or cancelled.
std::atomic<std::uint64_t> g_dgCancelEpoch{0};
thread_local std::uint64_t t_dgCancelEpochSeen = 0;
// A run on this thread's chain was stopped (cleared when the outermost ends).
thread_local bool t_dgRunStopped = false;

// The full answer to whether to stop reads the rewriter, the epoch and the
// thread's flag; between two full answers a step asks a countdown only. A
// cancellation or stop on this thread comes from a rule's handler (or a
// stack or budget stop), after which the next step answers in full; one
// from another thread is seen within dgStepsBetweenChecks steps. Once the
// answer is to stop, every step answers in full (and stops).
constexpr std::uint32_t dgStepsBetweenChecks = 32;
thread_local std::uint32_t t_dgStepsUntilCheck = 0;
inline void dgCheckAtNextStep() { t_dgStepsUntilCheck = 0; }

// Stops the current run and every run around it.
void dgStopRuns(DGRewriteStop reason)
{
    dgCheckAtNextStep();
    if (t_run)
        t_dgRunStopped = true;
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
    const std::uint64_t epoch = g_dgCancelEpoch.load(std::memory_order_acquire);
    if (!t_dgRunStopped && epoch == t_dgCancelEpochSeen)
        return false;
    for (DGRewriteRun* run = t_run; run; run = run->parent) {
        if (run->stop != DGRewriteStop::None || run->rewriter->isCancelled())
            return true;
    }
    // Nothing here was cancelled: later cancellations count a new epoch.
    t_dgCancelEpochSeen = epoch;
    return false;
}

// dgShouldStop, asked in full every dgStepsBetweenChecks steps.
inline bool dgShouldStopSoon(const DGRewriter* rewriter)
{
    if (t_dgStepsUntilCheck != 0) {
        --t_dgStepsUntilCheck;
        return false;
    }
    if (dgShouldStop(rewriter))
        return true;
    t_dgStepsUntilCheck = dgStepsBetweenChecks;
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
                m_hasList.resize(index + 1, 0);
            }
            if (!m_hasList[index]) {
                m_hasList[index] = 1;
                m_rulesByClass[index] = m_rulesForAnyType;
            }
            m_rulesByClass[index].push_back(rule.get());
        }
    }
    if (!m_rulesForAnyType.empty()) {
        m_ruleClassBits = ~std::uint64_t(0);
    } else {
        for (std::size_t i = 0; i < m_hasList.size(); ++i) {
            if (m_hasList[i])
                m_ruleClassBits |= DGTree::classBitForIndex(std::uint32_t(i));
        }
    }
}

void DGRewriter::cancel()
{
    m_cancelled.store(true, std::memory_order_relaxed);
    g_dgCancelEpoch.fetch_add(1, std::memory_order_release);
}

void DGRewriter::setResultBudget(std::uint64_t perInputTree, std::uint64_t minimum)
{
    m_budgetPerTree = perInputTree;
    m_budgetMinimum = minimum;
}

DGTreeNodeIndex::DGTreeNodeIndex(const DGTree* tree)
{
    // One walk gathers the nodes with their class index and counts them by
    // class; a counting sort then places them (class indexes are small and
    // dense). A leaf is not pushed: the walk reads each child's header once,
    // all of a container's children in one loop, so the loads overlap, and
    // the leaves (about half of a large tree) cost no step of their own.
    thread_local std::vector<std::pair<std::uint32_t, const DGNode*>> t_found;
    thread_local std::vector<const DGTree*> t_pending;
    thread_local std::vector<std::uint32_t> t_counts;
    if (!tree || tree->isLeaf())
        return;
    // Each thread-local access costs a call: the lists are looked up once.
    std::vector<std::pair<std::uint32_t, const DGNode*>>& found = t_found;
    std::vector<const DGTree*>& pending = t_pending;
    std::vector<std::uint32_t>& counts = t_counts;
    found.clear();
    pending.clear();
    std::fill(counts.begin(), counts.end(), 0);
    pending.push_back(tree);
    while (!pending.empty()) {
        const DGTree* next = pending.back();
        pending.pop_back();
        if (next->kind() == DGTreeClass::Kind::Sequence) {
            for (const DGTree* element : *static_cast<const DGSequence*>(next)) {
                if (!element->isLeaf())
                    pending.push_back(element);
            }
        } else if (next->kind() == DGTreeClass::Kind::Node) {
            const auto* node = static_cast<const DGNode*>(next);
            const std::uint32_t index = node->treeClass()->index();
            if (index >= counts.size())
                counts.resize(std::size_t(index) + 1, 0);
            ++counts[index];
            found.emplace_back(index, node);
            for (const DGNode::Pair& pair : *node) {
                if (!pair.child->isLeaf())
                    pending.push_back(pair.child);
            }
        }
    }
    // Starts by class, up to the highest class present; `counts` becomes
    // each class's next free place.
    std::size_t highest = counts.size();
    while (highest > 0 && counts[highest - 1] == 0)
        --highest;
    m_starts.resize(highest + 1);
    std::uint32_t start = 0;
    for (std::size_t i = 0; i < highest; ++i) {
        m_starts[i] = start;
        const std::uint32_t count = counts[i];
        counts[i] = start;
        start += count;
    }
    m_starts[highest] = start;
    m_nodes = std::make_unique_for_overwrite<const DGTree*[]>(found.size());
    for (const auto& entry : found)
        m_nodes[counts[entry.first]++] = entry.second;
    if (found.capacity() > 65536) {
        // A large document's lists are not kept for the thread's life.
        found = {};
        pending = {};
    }
}

const DGTreeNodeIndex* DGRunNodeIndexOf(const DGTree* tree)
{
    DGRewriteRun* run = t_run;
    if (!run || !tree)
        return nullptr;
    while (run->parent)
        run = run->parent;
    for (DGRewriteRun::SearchedTree& searched : run->searched) {
        if (searched.tree.get() != tree)
            continue;
        if (!searched.index)
            searched.index = std::make_unique<DGTreeNodeIndex>(tree);
        return searched.index.get();
    }
    // A tree searched once is common and is not worth a second walk.
    DGRewriteRun::SearchedTree first{DGTreeRef::retain(tree), nullptr};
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
    if (!run.parent)
        t_dgRunStopped = false; // no run of this thread's is stopped now
    t_run = &run;
    dgCheckAtNextStep();
    platform::ScopeGuard restore([&] {
        t_run = run.parent;
        if (!t_run)
            t_dgRunStopped = false;
    });
    DGTreeRef result = DGRewriterTransform(this, tree, nullptr);
    if (run.stop == DGRewriteStop::None && dgShouldStop(this))
        run.stop = DGRewriteStop::Cancelled;
    if (run.stop != DGRewriteStop::None)
        result = nullptr;
    if (stop)
        *stop = run.stop;
    return result;
}

namespace {

// What every step of one walk reads, gathered once per walk (the run's, and
// each rule result's with the bindings of its match) instead of at every
// step.
struct DGWalk {
    const DGRewriter* rewriter;
    const DGRuleBindingsPtr& bindings;
    // The class bits of the trees a step may change: the classes rules are
    // tried on, and the placeholder's where placeholders are expanded.
    std::uint64_t visitBits;
    // The placeholder class where placeholders are expanded, else none.
    const DGTreeClass* placeholderClass;

    DGWalk(const DGRewriter* walkRewriter, const DGRuleBindingsPtr& walkBindings)
        : rewriter(walkRewriter)
        , bindings(walkBindings)
    {
        static const DGTreeClass* const placeholder = DGTreeClass::PatternBinding();
        static const std::uint64_t placeholderBit = DGTree::classBit(placeholder);
        visitBits = rewriter->ruleClassBits() | (bindings ? placeholderBit : 0);
        placeholderClass = bindings ? placeholder : nullptr;
    }
};

// NO when a step would give the tree back as it is without trying a rule: it
// holds no class a rule is tried on and no placeholder to expand, or it is a
// leaf of a class without rules. The parent's loop asks before it calls the
// step, so such a child (most leaves) costs no call, stop or stack check.
inline bool dgNeedsStep(const DGWalk& walk, const DGTree* tree)
{
    if (!(tree->classBits() & walk.visitBits))
        return false;
    return !tree->isLeaf() || walk.rewriter->hasRulesForClass(tree->treeClass());
}

// The rewriter's step and a rule's application answer `same` when the result
// is the tree they were given: nothing is returned then, so an unchanged
// tree (most of them) costs no reference taken and dropped at every level.
DGTreeRef dgTransform(const DGWalk& walk, const DGTree* tree, bool& same);
// The step of a tree dgNeedsStep lets through.
DGTreeRef dgStep(const DGWalk& walk, const DGTree* tree, bool& same);
// A placeholder becomes its bound tree, which is not rewritten again.
DGTreeRef dgExpandPlaceholder(const DGWalk& walk, const DGTree* tree, bool& same);

// A child's step, as dgTransform's but asked for by the parent's loops: a
// child that needs none costs no call, and a placeholder is expanded
// without the step's checks (it is not walked).
inline DGTreeRef dgVisitChild(const DGWalk& walk, const DGTree* child, bool& same)
{
    if (!child)
        return dgTransform(walk, child, same);
    same = true;
    if (!dgNeedsStep(walk, child))
        return nullptr;
    if (child->treeClass() == walk.placeholderClass)
        return dgExpandPlaceholder(walk, child, same);
    return dgStep(walk, child, same);
}

DGTreeRef dgApplyRule(const DGRule* rule, const DGTree* tree, const DGTree* pattern, const DGRuleHandler& handler,
                      const DGRewriter* rewriter, bool& same)
{
    same = false;
    if (!rule || !tree)
        return nullptr;
    if (!handler) {
        same = true;
        return nullptr;
    }
    DGRuleStatistics* stats = rule->stats();
    if (stats)
        stats->resume();
    DGRuleBindingsPtr bindings;
    if (!DGPattern_matchesTree_bindings_(pattern, tree, &bindings)) {
        DGRuleBindings::recycle(bindings);
        if (stats)
            stats->pause(false);
        same = true;
        return nullptr;
    }
    if (rule->isNotifying())
        DGLogAssertionFailure(u"DGRule_transformTree_pattern_handler_inRewriter", u"NO",
                              QStringLiteral("Failed: Rule matched: ") + rule->description());
    DGTreeRef result = handler(tree, bindings);
    // The handler may have cancelled or stopped a run.
    dgCheckAtNextStep();
    if (result.get() == DGDiscard())
        result = nullptr;
    const bool changed = result.get() != tree;
    if (stats)
        stats->pause(changed);
    if (!changed) {
        same = true;
        return nullptr;
    }
    if (!dgSpendRuleResult())
        return nullptr;
    if (!result)
        return nullptr;
    bool resultSame = false;
    DGTreeRef rewritten;
    {
        const DGWalk walk(rewriter, bindings);
        rewritten = dgTransform(walk, result, resultSame);
    }
    DGRuleBindings::recycle(bindings);
    if (resultSame)
        return result;
    // A result that rewrites back to the tree itself changed nothing: the
    // next rules are tried.
    if (rewritten.get() == tree) {
        same = true;
        return nullptr;
    }
    return rewritten;
}

// The sequence from its first changed element on (`changed`, at `first`):
// elements rewritten to none left out. Kept out of the walk's loop, which
// then needs no room for it.
[[gnu::noinline]] DGTreeRef dgRebuildSequence(const DGWalk& walk, const DGSequence* sequence, std::size_t first,
                                              DGTreeRef changed)
{
    return DGSequence::createWithCount(sequence->count(), [&](std::size_t k) -> DGTreeRef {
        const DGTree* element = sequence->at(std::int64_t(k));
        if (k < first)
            return DGTreeRef::retain(element);
        if (k == first)
            return std::move(changed);
        bool elementSame = false;
        DGTreeRef next = dgVisitChild(walk, element, elementSame);
        return elementSame ? DGTreeRef::retain(element) : next;
    });
}

// The node from its first changed child on, as dgRebuildSequence.
[[gnu::noinline]] DGTreeRef dgRebuildNode(const DGWalk& walk, const DGNode* node, std::size_t first, DGTreeRef changed)
{
    return DGNode::createWithCount(node->treeClass(), node->count(), [&](std::size_t k, DGKey& key, DGTreeRef& child) {
        const DGNode::Pair& pair = node->pairAt(k);
        key = pair.key;
        if (k < first) {
            child = DGTreeRef::retain(pair.child);
        } else if (k == first) {
            child = std::move(changed);
        } else {
            bool pairSame = false;
            DGTreeRef next = dgVisitChild(walk, pair.child, pairSame);
            child = pairSame ? DGTreeRef::retain(pair.child) : std::move(next);
        }
    });
}

// The children rewritten: none built while every child stays itself; from
// the first that changes a container of the same class (children rewritten
// to none left out).
DGTreeRef dgTransformChildren(const DGWalk& walk, const DGTree* tree, bool& same)
{
    same = false;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        const auto* sequence = static_cast<const DGSequence*>(tree);
        const DGTree* const* elements = sequence->begin();
        const std::size_t count = sequence->count();
        for (std::size_t i = 0; i < count; ++i) {
            bool childSame = true;
            DGTreeRef changed = dgVisitChild(walk, elements[i], childSame);
            if (childSame)
                continue;
            return dgRebuildSequence(walk, sequence, i, std::move(changed));
        }
    } else if (tree->kind() == DGTreeClass::Kind::Node) {
        const auto* node = static_cast<const DGNode*>(tree);
        const DGNode::Pair* pairs = node->begin();
        const std::size_t count = node->count();
        for (std::size_t i = 0; i < count; ++i) {
            bool childSame = true;
            DGTreeRef changed = dgVisitChild(walk, pairs[i].child, childSame);
            if (childSame)
                continue;
            return dgRebuildNode(walk, node, i, std::move(changed));
        }
    }
    same = true;
    return nullptr;
}

[[gnu::noinline]] DGTreeRef dgExpandPlaceholder(const DGWalk& walk, const DGTree* tree, bool& same)
{
    same = false;
    static const DGKey nameKey("name");
    const DGTree* nameTree = static_cast<const DGNode*>(tree)->child(nameKey);
    const DGString* nameLeaf = nameTree ? nameTree->asString() : nullptr;
    std::optional<QString> joined;
    if (!nameLeaf && nameTree)
        joined = nameTree->string();
    if (!nameLeaf && !joined)
        return nullptr;
    const QString& name = nameLeaf ? nameLeaf->text() : *joined;
    const DGTree* bound = walk.bindings->value(name);
    if (!bound && walk.rewriter->bindings())
        bound = walk.rewriter->bindings()->value(name);
    if (bound == tree) {
        same = true;
        return nullptr;
    }
    return DGTreeRef::retain(bound);
}

DGTreeRef dgTransform(const DGWalk& walk, const DGTree* tree, bool& same)
{
    same = false;
    if (!tree || dgShouldStopSoon(walk.rewriter))
        return nullptr;
    if (!dgNeedsStep(walk, tree)) {
        same = true;
        return nullptr;
    }
    return dgStep(walk, tree, same);
}

DGTreeRef dgStep(const DGWalk& walk, const DGTree* tree, bool& same)
{
    same = false;
    const DGRewriter* rewriter = walk.rewriter;
    if (dgShouldStopSoon(rewriter))
        return nullptr;
    if (tree->treeClass() == walk.placeholderClass)
        return dgExpandPlaceholder(walk, tree, same);
    if (!DGStackHasRoom("DGRewriterTransform"))
        return nullptr;
    // `current` is the tree itself while `owned` is none.
    bool childrenSame = true;
    DGTreeRef owned;
    if (!tree->isLeaf())
        owned = dgTransformChildren(walk, tree, childrenSame);
    const DGTree* current = childrenSame ? tree : owned.get();
    if (!current)
        return nullptr;
    for (const DGRule* rule : rewriter->rulesForClass(current->treeClass())) {
        // A try the guard turns away would fail its match: skipped, unless
        // statistics count the tries.
        if (!rule->stats() && !rule->mayMatch(current))
            continue;
        bool ruleSame = false;
        DGTreeRef result = dgApplyRule(rule, current, rule->pattern(), rule->handler(), rewriter, ruleSame);
        if (!ruleSame) {
            owned = std::move(result);
            current = owned.get();
            break;
        }
    }
    if (dgShouldStopSoon(rewriter))
        return nullptr;
    if (current == tree) {
        same = true;
        return nullptr;
    }
    return owned;
}

} // namespace

DGTreeRef DGRewriterTransform(const DGRewriter* rewriter, const DGTree* tree, const DGRuleBindingsPtr& bindings)
{
    if (!rewriter)
        return nullptr;
    const DGWalk walk(rewriter, bindings);
    bool same = false;
    DGTreeRef result = dgTransform(walk, tree, same);
    return same ? DGTreeRef::retain(tree) : result;
}

DGTreeRef DGRule_transformTree_pattern_handler_inRewriter(const DGRule* rule, const DGTree* tree,
                                                          const DGTree* pattern, const DGRuleHandler& handler,
                                                          const DGRewriter* rewriter)
{
    bool same = false;
    DGTreeRef result = dgApplyRule(rule, tree, pattern, handler, rewriter, same);
    return same ? DGTreeRef::retain(tree) : result;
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
