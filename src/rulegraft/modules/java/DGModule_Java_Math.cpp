// Java: Math. Arithmetic, comparisons, logic and math functions printed as
// Java. The maps are in JavaMath.rules; the two composing rules made from
// the math evaluator's builders are here.
#include "rulegraft/math/DGMathEvaluator.h"
#include "rulegraft/math/DGPrecedenceRegrouping.h"
#include "rulegraft/modules/DGRuleFile.h"

namespace {

// Operands that may be integers in Java (an int local or field, a string's
// length), so a division of two of them would drop its fraction.
DGRulePtr javaIntegerDivisionRule()
{
    auto node = [](QStringView type) { return DGTreeRef(DGNode::create(DGNode_classForType(type))); };
    return DGMathEvaluator::ruleForDivisionWithPossibleIntegerPatterns(
        {DGMetaTree(DGTreeClass::Number()), node(u"Branch"), node(u"Plus"), node(u"Minus"), node(u"Multiply"),
         node(u"UnaryMinus"), node(u"AccessLength")});
}

DGTreeRef javaEnclosed(const DGTree* tree)
{
    static const DGTreeClass* const parentheses = DGNode_classForType(u"Parentheses");
    static const DGKey expression("expression");
    return DGNode::createWithChildren(parentheses, {{expression, DGTreeRef::retain(tree)}});
}

// Java's operator levels. Fractional becomes a remainder, DegToRad and
// RadToDeg quotients, only when printed: they take those levels here and are
// grouped like them (x / DegToRad must print x / (π / 180)).
DGRulePtr javaPrecedenceRule()
{
    const DGMathEvaluator::PrecedenceTable levels = {
        {QStringLiteral("Branch"), 1},       {QStringLiteral("Elvis"), 1},
        {QStringLiteral("Or"), 2},           {QStringLiteral("And"), 3},
        {QStringLiteral("IsEqual"), 4},      {QStringLiteral("IsNotEqual"), 4},
        {QStringLiteral("Less"), 5},         {QStringLiteral("LessOrEqual"), 5},
        {QStringLiteral("More"), 5},         {QStringLiteral("MoreOrEqual"), 5},
        {QStringLiteral("Plus"), 7},         {QStringLiteral("Minus"), 7},
        {QStringLiteral("Multiply"), 8},     {QStringLiteral("Divide"), 8},
        {QStringLiteral("DivideByFloat"), 8}, {QStringLiteral("Remainder"), 8},
        {QStringLiteral("Fractional"), 8},   {QStringLiteral("DegToRad"), 8},
        {QStringLiteral("RadToDeg"), 8},     {QStringLiteral("UnaryMinus"), 9},
        {QStringLiteral("Not"), 9},          {QStringLiteral("Cast"), 9},
        {QStringLiteral("CastToNumber"), 9}};
    DGRulePtr rule = DGMathEvaluator::ruleForResolvingPrecedences(
        levels, {QStringLiteral("Plus"), QStringLiteral("Multiply")});
    // Two groupings the table alone gets wrong in Java:
    // - a product is associative, a remainder next to it is not: x * a % b
    //   is (x * a) % b, so a remainder under a product is enclosed;
    // - "--w" is the decrement operator, so a negation of a negation
    //   encloses the inner one.
    DGRegroupBeforeResolvingPrecedences(rule, [](const DGNode* node) -> DGTreeRef {
        if (node->type() != u"Multiply" && node->type() != u"UnaryMinus")
            return DGTreeRef();
        const bool product = node->type() == u"Multiply";
        return node->nodeWithTransformation([&](DGKey, const DGTree* child) -> DGTreeRef {
            const DGNode* operand = child ? child->asNode() : nullptr;
            const bool enclose = operand && (product ? operand->type() == u"Remainder" || operand->type() == u"Fractional"
                                                     : operand->type() == u"UnaryMinus");
            return enclose ? javaEnclosed(child) : DGTreeRef::retain(child);
        });
    });
    return rule;
}

} // namespace

class DGModule_Java_Math : public DGRuleFileModule {
public:
    DGModule_Java_Math() : DGRuleFileModule(QStringLiteral("java/JavaMath.rules")) {}
    QString name() const override { return QStringLiteral("Java: Math"); }
    bool shouldLoad() const override { return configuration() && configuration()->isJava(); }

protected:
    DGRuleFile::Code code() const override
    {
        return {{}, {{QStringLiteral("integerDivision"), javaIntegerDivisionRule()},
                     {QStringLiteral("precedences"), javaPrecedenceRule()}}};
    }
};

DG_MODULE(DGModule_Java_Math)
