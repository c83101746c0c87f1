#pragma once
// Rules: a pattern and a handler. When the pattern matches a tree, the
// handler gets the tree and the match's bindings and gives what takes its
// place: the tree itself (no change), another tree, or none (the tree is
// removed from its parent; DGDiscard() as a result means the same).
//
// Rule modules mostly write a pattern and a replacement template; the
// constructors below turn such pairs into rules of the right kind. A rule is
// fixed once its list is built (debug/notify/label are for building) and may
// be shared by rewriters on any thread.

#include "rulegraft/core/DGPattern.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DGRewriter;
class DGRule;
using DGRulePtr = std::shared_ptr<DGRule>;
using DGRuleList = QList<DGRulePtr>;

// The handler: (matched tree, the match's bindings, none when nothing was
// bound; a handler may bind into it or make it) → the replacement.
using DGRuleHandler = std::function<DGTreeRef(const DGTree* tree, DGRuleBindingsPtr& bindings)>;
// A check of guarded rules: YES lets the rule act.
using DGRuleCheck = std::function<bool(const DGTree* tree, const DGRuleBindingsPtr& bindings)>;
// The map of a map rule: patterns and their replacements, tried in this order.
using DGRuleMap = std::vector<std::pair<DGTreeRef, DGTreeRef>>;

// What the profiling statistics do for a rule (the statistics implement it).
class DGRuleStatistics {
public:
    virtual ~DGRuleStatistics() = default;
    virtual void resume() = 0;
    // `changed`: the attempt gave a result other than the tree.
    virtual void pause(bool changed) = 0;
    virtual QString label() const = 0;
    virtual void setLabel(const QString& label) = 0;
};

// The shared empty RuleDiscard node.
const DGTree* DGDiscard();

class DGRule : public std::enable_shared_from_this<DGRule> {
public:
    virtual ~DGRule() = default;
    DGRule(const DGRule&) = delete;
    DGRule& operator=(const DGRule&) = delete;

    // The kind's class name ("DGReplaceRule"), shown in descriptions.
    virtual const char* className() const { return "DGRule"; }

    const DGTree* pattern() const { return m_pattern.get(); }
    // NO only when the pattern cannot match the tree: its guard's answer
    // (DGPatternGuard). The guard is worked out at the rule's first question,
    // so a rule never tried costs nothing; while another thread is working
    // it out the answer is YES.
    bool mayMatch(const DGTree* tree) const
    {
        if (m_guardState.load(std::memory_order_acquire) != guardReady && !prepareGuard())
            return true;
        return m_guard.mayMatch(tree);
    }
    const DGRuleHandler& handler() const { return m_handler; }
    void setHandler(DGRuleHandler handler) { m_handler = std::move(handler); }
    DGRuleStatistics* stats() const { return m_stats.get(); }
    void setStats(std::shared_ptr<DGRuleStatistics> stats) { m_stats = std::move(stats); }
    bool isDebugging() const { return m_debugging; }
    bool isNotifying() const { return m_notifying; }

    // Set the flag and give the rule (for chaining while a list is built).
    DGRulePtr debug();
    DGRulePtr notify();
    // Sets the statistics' label (nothing without statistics); gives the rule.
    // The rule keeps the text as well, readable without statistics.
    DGRulePtr label(const QString& text);
    // The last text given to label() (empty when none).
    const QString& labelText() const { return m_label; }
    // "<DGReplaceRule: 0x…; label>" ("(null)" without statistics).
    QString description() const;

    // The classes of tree the pattern can match; none: any class.
    std::optional<QList<const DGTreeClass*>> inputTreeClasses() const { return inputClassesFromPattern(pattern()); }
    static std::optional<QList<const DGTreeClass*>> inputClassesFromPattern(const DGTree* pattern);

    // ---- constructors ----
    static DGRulePtr matchWithBlock(DGTreeRef pattern, DGRuleHandler block);
    // By the replacement: the discard marker gives discard(); a RuleEachWrap,
    // RuleEachZip or RuleEachJoin node at the top the list rule; anything
    // else a replace rule (its placeholders expanded by the rewriter). None
    // is logged ("To discard, use DGDiscard.") and stands for the null leaf.
    static DGRulePtr matchReplace(DGTreeRef pattern, DGTreeRef replacement);
    // The replacement when the check answers YES, else the tree. No check:
    // matchReplace. List templates are plain replacements here.
    static DGRulePtr matchCheckReplace(DGTreeRef pattern, DGRuleCheck check, DGTreeRef replacement);
    // The tree bound to the binding node's name (the matched tree when it has
    // no name) rewritten by a rewriter over `rules` that falls back to the
    // match's bindings; an unbound name removes the tree.
    static DGRulePtr matchRewriteUsingRules(DGTreeRef pattern, DGTreeRef binding, DGRuleList rules);
    static DGRulePtr matchEachWrapReplace(DGTreeRef pattern, const DGNode* each, DGTreeRef wrap, DGTreeRef replace);
    static DGRulePtr matchEachEachZipReplace(DGTreeRef pattern, const DGNode* each1, const DGNode* each2,
                                             DGTreeRef zip, DGTreeRef replace);
    static DGRulePtr matchEachJoinReplace(DGTreeRef pattern, const DGNode* each, DGTreeRef join, DGTreeRef replace);
    // The first key (a pattern; a binding key is matched against its bound
    // tree) that matches gives its value; else the default (none: the null
    // leaf).
    static DGRulePtr matchMapDefault(DGTreeRef pattern, DGRuleMap map, DGTreeRef defaultReplacement);
    static DGRulePtr discard(DGTreeRef pattern);
    static DGRulePtr discardCheck(DGTreeRef pattern, DGRuleCheck check);

    // The template with every PatternBinding node replaced by the tree bound
    // to its name (a name bound to nothing drops out); bound trees are not
    // looked into.
    static DGTreeRef expandBindings(const DGRuleBindingsPtr& bindings, const DGTree* templateTree);
    // The names of the named PatternBinding nodes in the tree, in the order
    // first found.
    static QStringList bindingNamesInTree(const DGTree* tree);

protected:
    DGRule(DGTreeRef pattern, DGRuleHandler handler) : m_pattern(std::move(pattern)), m_handler(std::move(handler)) {}
    template <class Kind>
    static DGRulePtr make(DGTreeRef pattern, DGRuleHandler handler);

private:
    // YES once the guard is ready for every thread.
    bool prepareGuard() const;
    static constexpr std::uint8_t guardReady = 2;

    DGTreeRef m_pattern;
    // Written once, by the thread that moves the state from 0 (none) to 1
    // (being worked out); read only after the state is guardReady.
    mutable DGPatternGuard m_guard;
    mutable std::atomic<std::uint8_t> m_guardState{0};
    DGRuleHandler m_handler;
    std::shared_ptr<DGRuleStatistics> m_stats;
    QString m_label;
    bool m_debugging = false;
    bool m_notifying = false;
};

#define DG_RULE_KIND(Name)                                                     \
    class Name : public DGRule {                                               \
    public:                                                                    \
        using DGRule::DGRule;                                                  \
        const char* className() const override { return #Name; }               \
    };
DG_RULE_KIND(DGCustomRule)
DG_RULE_KIND(DGReplaceRule)
DG_RULE_KIND(DGCheckAndReplaceRule)
DG_RULE_KIND(DGSubrewriteRule)
DG_RULE_KIND(DGEachWrapRule)
DG_RULE_KIND(DGEachZipRule)
DG_RULE_KIND(DGEachJoinRule)
DG_RULE_KIND(DGMapRule)
DG_RULE_KIND(DGDiscardRule)
DG_RULE_KIND(DGCheckAndDiscardRule)
#undef DG_RULE_KIND

// The list templates of replace rules.
DGRef<DGNode> DGNodeEachWrapReplace(DGTreeRef each, DGTreeRef wrap, DGTreeRef replace);
DGRef<DGNode> DGNodeEachEachZipReplace(DGTreeRef each1, DGTreeRef each2, DGTreeRef zip, DGTreeRef replace);
DGRef<DGNode> DGNodeEachJoinReplace(DGTreeRef each, DGTreeRef join, DGTreeRef replace);

// Applies one rule to one tree for the rewriter: matches with a fresh
// table, calls the handler, and rewrites a new result again with the same
// rewriter and table. None: deleted; the tree itself: no change.
DGTreeRef DGRule_transformTree_pattern_handler_inRewriter(const DGRule* rule, const DGTree* tree,
                                                          const DGTree* pattern, const DGRuleHandler& handler,
                                                          const DGRewriter* rewriter);
