// Objective-C: Math. Operators, comparisons, logic, the C math functions,
// constants and the fields of points, sizes and rectangles. The map is in
// ObjectiveCMath.rules; the two composing rules made from the math
// evaluator's builders are here.
#include "rulegraft/math/DGMathEvaluator.h"
#include "rulegraft/math/DGPrecedenceRegrouping.h"
#include "rulegraft/modules/DGRuleFile.h"

namespace {

// Operands that may hold integers in C (an int variable, a string's length,
// arithmetic on them), so a division of two of them would drop its fraction.
DGRulePtr objectiveCIntegerDivisionRule()
{
    auto node = [](QStringView type) { return DGTreeRef(DGNode::create(DGNode_classForType(type))); };
    return DGMathEvaluator::ruleForDivisionWithPossibleIntegerPatterns(
        {DGMetaTree(DGTreeClass::Number()), node(u"Branch"), node(u"Plus"), node(u"Minus"), node(u"Multiply"),
         node(u"UnaryMinus"), node(u"AccessLength")});
}

DGTreeRef objectiveCEnclosed(const DGTree* tree)
{
    static const DGTreeClass* const parentheses = DGNode_classForType(u"Parentheses");
    static const DGKey expression("expression");
    return DGNode::createWithChildren(parentheses, {{expression, DGTreeRef::retain(tree)}});
}

// A negation whose operand prints with a leading minus: a negation or a
// negative number. Written together they would be "--w", C's pre-decrement
// (which changes w at every drawing), or "--3", which does not compile.
bool objectiveCPrintsLeadingMinus(const DGTree* operand)
{
    if (!operand)
        return false;
    if (const DGNumber* number = operand->asNumber())
        return number->value() < 0;
    const DGNode* node = operand->asNode();
    return node && node->type() == u"UnaryMinus";
}

// C's operator levels (level 6, the shifts, is not generated).
DGRulePtr objectiveCPrecedenceRule()
{
    const DGMathEvaluator::PrecedenceTable levels = {
        {QStringLiteral("Branch"), 1},        {QStringLiteral("Elvis"), 1},
        {QStringLiteral("Or"), 2},            {QStringLiteral("And"), 3},
        {QStringLiteral("IsEqual"), 4},       {QStringLiteral("IsNotEqual"), 4},
        {QStringLiteral("Less"), 5},          {QStringLiteral("LessOrEqual"), 5},
        {QStringLiteral("More"), 5},          {QStringLiteral("MoreOrEqual"), 5},
        {QStringLiteral("Plus"), 7},          {QStringLiteral("Minus"), 7},
        {QStringLiteral("Multiply"), 8},      {QStringLiteral("Divide"), 8},
        {QStringLiteral("DivideByFloat"), 8}, {QStringLiteral("Remainder"), 8},
        {QStringLiteral("UnaryMinus"), 9},    {QStringLiteral("Not"), 9},
        {QStringLiteral("Cast"), 9},          {QStringLiteral("CastToNumber"), 9}};
    DGRulePtr rule = DGMathEvaluator::ruleForResolvingPrecedences(
        levels, {QStringLiteral("Plus"), QStringLiteral("Multiply")});
    // The table leaves a negation of a negation alone (same level): its
    // operand is enclosed here, "-(-w)".
    DGRegroupBeforeResolvingPrecedences(rule, [](const DGNode* node) -> DGTreeRef {
        if (node->type() != u"UnaryMinus")
            return DGTreeRef();
        return node->nodeWithTransformation([](DGKey, const DGTree* child) -> DGTreeRef {
            return objectiveCPrintsLeadingMinus(child) ? objectiveCEnclosed(child) : DGTreeRef::retain(child);
        });
    });
    return rule;
}

} // namespace

class DGModule_ObjectiveC_Math : public DGRuleFileModule {
public:
    DGModule_ObjectiveC_Math() : DGRuleFileModule(QStringLiteral("objc/ObjectiveCMath.rules")) {}
    QString name() const override { return QStringLiteral("Objective-C: Math"); }
    bool shouldLoad() const override { return configurationOrDefault()->isObjectiveC(); }

protected:
    DGRuleFile::Code code() const override
    {
        return {{}, {{QStringLiteral("integerDivision"), objectiveCIntegerDivisionRule()},
                     {QStringLiteral("precedences"), objectiveCPrecedenceRule()}}};
    }
};

DG_MODULE(DGModule_ObjectiveC_Math)
