// Swift: Math. Arithmetic, comparisons, logic, math functions, constants and
// field accesses printed as Swift. The maps are in SwiftMath.rules; the two
// composing rules made from the math evaluator's builders are here.
#include "rulegraft/math/DGMathEvaluator.h"
#include "rulegraft/math/DGPrecedenceRegrouping.h"
#include "rulegraft/modules/DGRuleFile.h"

namespace {

// Operands that may be integers: a number literal, and the operators whose
// result is one when their operands are. A string's length is not among
// them: the strings module has made it a number conversion by the time the
// division is rewritten.
DGRulePtr swiftIntegerDivisionRule()
{
    auto node = [](QStringView type) { return DGTreeRef(DGNode::create(DGNode_classForType(type))); };
    return DGMathEvaluator::ruleForDivisionWithPossibleIntegerPatterns(
        {DGMetaTree(DGTreeClass::Number()), node(u"Branch"), node(u"Plus"), node(u"Minus"), node(u"Multiply"),
         node(u"UnaryMinus")});
}

DGTreeRef swiftEnclosed(const DGTree* tree)
{
    static const DGTreeClass* const parentheses = DGNode_classForType(u"Parentheses");
    static const DGKey expression("expression");
    return DGNode::createWithChildren(parentheses, {{expression, DGTreeRef::retain(tree)}});
}

// A negation of a negation (or of a negative number) would print "--w",
// an operator Swift 3 and 4 do not have: the inner value is enclosed.
bool isNegation(const DGTree* tree)
{
    if (!tree)
        return false;
    if (const DGNode* node = tree->asNode())
        return node->type() == u"UnaryMinus";
    const DGNumber* number = tree->asNumber();
    return number && number->value() < 0;
}

// Swift's operator levels (the same table as Objective-C's); Plus and
// Multiply keep a right operand of their own level unenclosed.
DGRulePtr swiftPrecedenceRule()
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
    DGRegroupBeforeResolvingPrecedences(rule, [](const DGNode* node) -> DGTreeRef {
        static const DGKey value("value");
        if (node->type() != u"UnaryMinus" || !isNegation(node->child(value)))
            return DGTreeRef();
        return node->nodeWithKey(value, swiftEnclosed(node->child(value)));
    });
    return rule;
}

} // namespace

class DGModule_Swift_Math : public DGRuleFileModule {
public:
    DGModule_Swift_Math() : DGRuleFileModule(QStringLiteral("swift/SwiftMath.rules")) {}
    QString name() const override { return QStringLiteral("Swift: Math"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSwift(); }

protected:
    DGRuleFile::Code code() const override
    {
        return {{}, {{QStringLiteral("integerDivision"), swiftIntegerDivisionRule()},
                     {QStringLiteral("precedences"), swiftPrecedenceRule()}}};
    }
};

DG_MODULE(DGModule_Swift_Math)
