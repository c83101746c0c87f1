#pragma once
// A language's precedence rule with a regrouping step ahead of the shared
// table: the table leaves alone some forms a language cannot print as they
// stand (a negation of a negation reads as a decrement in C, Java and
// Swift; Java's remainder binds like a product), so the language encloses
// those operands first.

#include "rulegraft/core/DGRule.h"

#include <functional>
#include <utility>

// Gives `rule` (from DGMathEvaluator::ruleForResolvingPrecedences) a handler
// that runs the table on what `regroup` makes of a node (the node itself when
// it gives none or the node unchanged); when the table then changes nothing,
// the regrouped tree is the answer.
inline void DGRegroupBeforeResolvingPrecedences(const DGRulePtr& rule,
                                                std::function<DGTreeRef(const DGNode*)> regroup)
{
    rule->setHandler([table = rule->handler(), regroup = std::move(regroup)](const DGTree* tree,
                                                                             DGRuleBindingsPtr& bindings) -> DGTreeRef {
        const DGNode* node = tree->asNode();
        DGTreeRef regrouped = node ? regroup(node) : DGTreeRef();
        if (regrouped.get() == tree)
            regrouped = DGTreeRef();
        const DGTree* input = regrouped ? regrouped.get() : tree;
        DGTreeRef result = table(input, bindings);
        if (result.get() == input && regrouped)
            return regrouped;
        return result;
    });
}
