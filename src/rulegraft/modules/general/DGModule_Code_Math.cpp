// Code: Math. Static expressions computed by the math evaluator, negated
// number literals folded, logarithms and angle conversions in the forms the
// language modules print. The rules are in CodeMath.rules; the handlers are
// here.
#include "rulegraft/math/DGMathEvaluator.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <memory>

namespace {

// The sign-flipped number on the factory's grid (so -0 is the shared 0),
// then with the negated literal's attributes, so it prints alike.
DGTreeRef negatedNumber(const DGTree* tree, DGRuleBindingsPtr&)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    static const DGKey value("value");
    const DGTree* operand = node ? node->child(value) : nullptr;
    const DGNumber* number = operand ? operand->asNumber() : nullptr;
    if (!number)
        return DGTreeRef::retain(tree);
    return DGNumber::createWithReal(-number->value())->numberWithAttributes(number->attributes());
}

} // namespace

class DGModule_Code_Math : public DGRuleFileModule {
public:
    DGModule_Code_Math() : DGRuleFileModule(QStringLiteral("general/CodeMath.rules")) {}
    QString name() const override { return QStringLiteral("Code: Math"); }
    bool shouldLoad() const override { return true; }
    // Composing only: the other phases need no evaluator built for them.
    DGRuleList pruningRules() const override { return {}; }
    DGRuleList unparsingRules() const override { return {}; }

protected:
    // One evaluator per rule list, without options: Pi and E stay symbolic,
    // products and quotients of numbers are folded.
    DGRuleFile::Code code() const override
    {
        std::shared_ptr<DGMathEvaluator> evaluator = DGMathEvaluator::evaluatorWithOptions(0);
        auto staticMath = [evaluator](const DGTree* tree, DGRuleBindingsPtr&) -> DGTreeRef {
            DGTreeRef evaluated = evaluator->evaluate(tree);
            // A run stopped by its limits leaves the expression as it was.
            return evaluated ? evaluated : DGTreeRef::retain(tree);
        };
        return {{{QStringLiteral("staticMath"), staticMath}, {QStringLiteral("negatedNumber"), negatedNumber}}, {}};
    }
};

DG_MODULE(DGModule_Code_Math)
