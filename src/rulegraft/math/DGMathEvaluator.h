#pragma once
// The math evaluator: a ready-made rule set, run by its own rewriter, that
// folds arithmetic, comparison, logical and function nodes whose operands
// are number (or boolean) leaves into leaves, then applies a fixed list of
// algebraic identities to what cannot be folded, and finally removes the
// StaticMath wrappers the rule modules put around expressions to fold.
//
// Also here: two rule builders the target-language modules use when they
// print arithmetic (floating-point division, parentheses by precedence),
// and the condition builders for guarded rules.
//
// An evaluator is complete when made: its rules and rewriter never change,
// so one evaluator may be used from any number of threads at once.

#include "rulegraft/core/DGRewriter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Option bits of an evaluator.
enum : std::uint64_t {
    // Pi and E nodes become their numeric values.
    DGMathEvaluatorOptionNumericConstants = 1,
    // Products and quotients are not folded, and the identities that rewrite
    // a constant left operand, a product or a quotient are left out.
    DGMathEvaluatorOptionKeepProducts = 2,
};

class DGMathEvaluator {
public:
    // The handler of match/handle rules: the matched node → its replacement
    // (none becomes the null leaf).
    using NodeHandler = std::function<DGTreeRef(const DGNode* node)>;
    using UnaryBlock = std::function<double(double)>;
    using BinaryBlock = std::function<double(double, double)>;
    // Node type and precedence (a larger number binds tighter).
    using PrecedenceTable = std::vector<std::pair<QString, std::int64_t>>;

    static std::shared_ptr<DGMathEvaluator> evaluatorWithOptions(std::uint64_t options);
    // Stores the options, builds every rule, then the rewriter over them.
    explicit DGMathEvaluator(std::uint64_t options);
    DGMathEvaluator(const DGMathEvaluator&) = delete;
    DGMathEvaluator& operator=(const DGMathEvaluator&) = delete;

    // The evaluator with DGMathEvaluatorOptionKeepProducts that the
    // autoresizer runs over every expression it builds: made once, on first
    // use from any thread, and kept for the process. Nothing cancels it.
    static const std::shared_ptr<DGMathEvaluator>& sharedKeepingProducts();

    std::uint64_t options() const { return m_options; }
    // YES when `option` is not 0 and every bit of it is set.
    bool hasOption(std::uint64_t option) const { return option != 0 && (m_options & option) == option; }

    // The tree with every foldable node folded and every identity applied,
    // bottom-up, until no rule changes it; none for none (or when the run
    // was stopped by its limits, which it logs).
    DGTreeRef evaluate(const DGTree* tree) const;

    // The rules in the order they were added, and the rewriter made over
    // them when the evaluator was built (rules added later are not in it).
    const DGRuleList& rules() const { return m_rules; }
    const std::shared_ptr<DGRewriter>& rewriter() const { return m_rewriter; }

    // ---- building ----
    // Appends a rule; none is ignored.
    void addRule(DGRulePtr rule);
    // A custom rule calling `handler` with the matched tree when it is a
    // node; labelled "Math: <label>", added and returned.
    DGRulePtr matchHandle(DGTreeRef pattern, NodeHandler handler, const QString& label);
    // A replace rule (DGRule::matchReplace), labelled "Math: <label>", added.
    DGRulePtr matchReplace(DGTreeRef pattern, DGTreeRef replacement, const QString& label);
    // Folds a node of the type whose child under `key` is a number: the
    // block's result on the grid, with the operand's attributes.
    DGRulePtr matchNodeSingleKey(QStringView type, DGKey key, UnaryBlock block, const QString& label);
    // Folds a node of the type whose two children are numbers: the block
    // gets the first key's value, then the second's; the result has the
    // merge of both operands' attributes.
    DGRulePtr matchNodeFirstKeySecondKey(QStringView type, DGKey firstKey, DGKey secondKey, BinaryBlock block,
                                         const QString& label);

    // ---- rule builders for target languages (the rules are the caller's) ----
    // Divide {left: Q, right: Q}, Q one of the patterns or one of them in
    // Parentheses, becomes DivideByFloat {left, CastToNumber {right}}.
    static DGRulePtr ruleForDivisionWithPossibleIntegerPatterns(const QList<DGTreeRef>& patterns);
    // Puts Parentheses around the operands of the table's operators where
    // the precedences ask for them (see the definition for the decision).
    static DGRulePtr ruleForResolvingPrecedences(const PrecedenceTable& precedences,
                                                 const QStringList& associativeSafeNodeTypes);

private:
    void buildRules();
    void buildEvaluationRules();
    void buildSimplificationRules();

    std::uint64_t m_options = 0;
    DGRuleList m_rules;
    std::shared_ptr<DGRewriter> m_rewriter;
};

// ---- condition builders for DGRule::matchCheckReplace ---------------------------------
// A missing check given to Not, All or Any answers NO.

// The tree bound to the name matches the pattern (an unbound name is
// matched as the missing tree).
DGRuleCheck DGCheckBindingMatchesPattern(const QString& name, DGTreeRef pattern);
// The bound tree has at least `count` subtrees (itself included) matching
// the pattern; NO for an unbound name.
DGRuleCheck DGCheckBindingContainsPattern(const QString& name, std::uint64_t count, DGTreeRef pattern);
// The block answers YES for the bound tree's element count taken as a
// sequence (a non-sequence counts 1, an unbound name 0).
DGRuleCheck DGCheckBindingCount(const QString& name, std::function<bool(std::uint64_t count)> block);
DGRuleCheck DGCheckNot(DGRuleCheck check);
// Every check, in order, until the first NO; YES for none.
DGRuleCheck DGCheckAll(QList<DGRuleCheck> checks);
// Some check, in order, until the first YES; NO for none.
DGRuleCheck DGCheckAny(QList<DGRuleCheck> checks);
