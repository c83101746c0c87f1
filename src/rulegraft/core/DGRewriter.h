#pragma once
// The bottom-up rewriter and the finder.
//
// A rewriter applies its rules to a tree until none changes anything:
// children first, then the rules filed under the tree's class (one array
// lookup by class index), the first rule whose result differs by identity
// winning; a changed result is rewritten again. Unchanged subtrees are
// never rebuilt.
//
// Every transformTree call runs with its own limits, so a rule set whose
// results never settle cannot hang the caller: at most a budget of rule
// results (100 per tree of the input, at least 10^7) and enough stack at
// every level. Past either the run logs once and stops as if cancelled;
// the reason is answered to the caller, who warns that the output is
// incomplete. A run started while another runs on the same thread (a
// sub-rewrite rule's) stops the outer one too when it stops.

#include "rulegraft/core/DGFinder.h"
#include "rulegraft/core/DGRule.h"

#include "platform/StackSpace.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Why a transformation stopped before it finished.
enum class DGRewriteStop : std::uint8_t { None, Cancelled, Budget, Stack };

class DGRewriter {
public:
    static std::shared_ptr<DGRewriter> rewriterWithRules(const DGRuleList& rules,
                                                         DGRuleBindingsPtr bindings = nullptr);
    DGRewriter(const DGRuleList& rules, DGRuleBindingsPtr bindings);
    DGRewriter(const DGRewriter&) = delete;
    DGRewriter& operator=(const DGRewriter&) = delete;

    // The rewritten tree, the tree itself when nothing changed, or none when
    // it was deleted or the run stopped (`stop` tells why).
    DGTreeRef transformTree(const DGTree* tree, DGRewriteStop* stop = nullptr);
    // Stops the running transformation: from a rule's handler at the next
    // tree it visits, from another thread within a few (at most 32) trees;
    // the next transformTree runs normally. Safe from any thread.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // The rule budget of one transformTree: perInputTree results per tree of
    // the input, at least `minimum`.
    void setResultBudget(std::uint64_t perInputTree, std::uint64_t minimum);

    // The outer bindings, consulted for placeholders the match did not bind.
    const DGRuleBindingsPtr& bindings() const { return m_bindings; }
    // The rules tried on a tree of the class (the list for any class when
    // the class has none of its own).
    const std::vector<const DGRule*>& rulesForClass(const DGTreeClass* treeClass) const
    {
        const std::uint32_t index = treeClass->index();
        if (index < m_hasList.size() && m_hasList[index])
            return m_rulesByClass[index];
        return m_rulesForAnyType;
    }
    const std::vector<const DGRule*>& rulesForAnyType() const { return m_rulesForAnyType; }
    // Some rule is tried on trees of the class (rulesForClass is not empty).
    bool hasRulesForClass(const DGTreeClass* treeClass) const
    {
        const std::uint32_t index = treeClass->index();
        return (index < m_hasList.size() && m_hasList[index]) || !m_rulesForAnyType.empty();
    }
    // The class bits (DGTree::classBits) of the classes some rule is tried
    // on; every bit when a rule is tried on trees of any class. A tree
    // sharing none of them holds nothing a rule would be tried on.
    std::uint64_t ruleClassBits() const { return m_ruleClassBits; }

    // None, DGTree and DGNode: the rule applies to trees of every class.
    static bool isClassUniversal(const DGTreeClass* treeClass);

private:
    friend DGTreeRef DGRewriterTransform(const DGRewriter* rewriter, const DGTree* tree,
                                         const DGRuleBindingsPtr& bindings);
    friend DGTreeRef DGRule_transformTree_pattern_handler_inRewriter(const DGRule*, const DGTree*, const DGTree*,
                                                                     const DGRuleHandler&, const DGRewriter*);
    DGRuleList m_rules; // keeps the filed rules alive
    std::vector<const DGRule*> m_rulesForAnyType;
    std::vector<std::vector<const DGRule*>> m_rulesByClass;
    // 1 where the class has a list of its own (a byte each: the walk asks
    // for every tree it meets).
    std::vector<std::uint8_t> m_hasList;
    std::uint64_t m_ruleClassBits = 0;
    DGRuleBindingsPtr m_bindings;
    std::atomic<bool> m_cancelled{false};
    std::uint64_t m_budgetPerTree = 100;
    std::uint64_t m_budgetMinimum = 10000000;
};

// One step of the rewriter: a placeholder (with a table) becomes its bound
// tree; otherwise the children are rewritten, then the rules tried.
DGTreeRef DGRewriterTransform(const DGRewriter* rewriter, const DGTree* tree, const DGRuleBindingsPtr& bindings);

// When the calling thread's stack is nearly used up: logs (once per run)
// and stops the running transformation, if any, with the stack reason, and
// answers NO. The recursive walks (rewriter, matcher, finder) ask it at
// every level, so the test costs no more than reading the stack pointer.
bool DGStackExhausted(const char* function);
// The lowest frame address that still leaves platform::kStackReserve free
// on the calling thread, learnt at the thread's first check (0: not yet).
// Kept here so the check the walks make at every level is one comparison.
inline constinit thread_local std::uintptr_t t_dgStackFloor = 0;
std::uintptr_t DGLearnStackFloor();
inline bool DGStackHasRoom(const char* function)
{
    std::uintptr_t floor = t_dgStackFloor;
    if (floor == 0)
        floor = DGLearnStackFloor();
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) > floor || DGStackExhausted(function);
}

// Searches one tree (kept by the finder).
class DGFinder {
public:
    static constexpr std::size_t noLimit = std::numeric_limits<std::size_t>::max();

    explicit DGFinder(DGTreeRef tree) : m_tree(std::move(tree)) {}
    static DGFinder finderForTree(DGTreeRef tree) { return DGFinder(std::move(tree)); }
    const DGTree* tree() const { return m_tree.get(); }

    // Pre-order finds until `limit` (0 still looks at the tree itself).
    std::vector<DGFind> findTreesMatchingPattern(const DGTree* pattern, std::size_t limit, bool includePaths) const;
    bool containsPattern(const DGTree* pattern) const { return containsPattern(pattern, 1); }
    // At least `count` finds (0: always YES).
    bool containsPattern(const DGTree* pattern, std::size_t count) const;
    const DGTree* firstTreeMatchingPattern(const DGTree* pattern) const;
    std::vector<DGTreeRef> allTreesMatchingPattern(const DGTree* pattern) const;
    std::vector<DGFind> allTreePathsMatchingPattern(const DGTree* pattern) const;

private:
    DGTreeRef m_tree;
};
