/*
 * Reads and rewrites the number at the end of an expression such as "w + 2". offsetExpressionRoot
 * is the gate: offsetOfExpression depends on its null answer, and setOffsetOfExpression needs a
 * root that it accepted. A rewrite cuts the left operand out of the source text by position, joins
 * it to the new sign and magnitude, and compiles the result.
 */
#include "model/providers/DLOffsetExpression.h"

#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "platform/NumberFormat.h"

#include <cmath>

namespace {

DLValueProviderExpression* asExpression(const DLValueProvider* provider)
{
    return dynamic_cast<DLValueProviderExpression*>(const_cast<DLValueProvider*>(provider));
}

} // namespace

KXNodePtr offsetExpressionRoot(const DLValueProvider* provider)
{
    auto expression = asExpression(provider);
    if (!expression)
        return nullptr;
    const KXNodePtr& root = expression->expressionNode();
    // The operand count is tested before the second operand is read. "2 + w" passes here but fails
    // the next test, as its right operand is no literal.
    if (!root || (root->nodeTag() != KXTagPlus && root->nodeTag() != KXTagMinus) || root->subnodes().size() != 2)
        return nullptr;
    if (root->subnodes()[1]->nodeTag() != KXTagReal || !root->subnodes()[1]->value().isNumber())
        return nullptr;
    // This is the provider's own node, so an edit through it changes the provider's tree.
    return root;
}

double offsetOfExpression(const DLValueProvider* provider)
{
    KXNodePtr root = offsetExpressionRoot(provider);
    if (!root)
        return 0;
    const double c = root->subnodes()[1]->value().toDouble();
    return root->nodeTag() == KXTagMinus ? -c : c;
}

QString offsetExpressionLeftText(const DLValueProviderExpression& provider, const KXNode& root)
{
    const platform::Range range = root.subnodes()[0]->positionWithSubnodes();
    return provider.expression().mid(qsizetype(range.location), qsizetype(range.length));
}

QString offsetExpressionText(const QString& left, double offset, const std::function<QString(double)>& number)
{
    if (offset > 0)
        return QStringLiteral("%1 + %2").arg(left, number(offset));
    if (offset < 0)
        return QStringLiteral("%1 - %2").arg(left, number(-offset));
    return QStringLiteral("%1 + 0").arg(left);
}

QString offsetExpressionLiteral(double value)
{
    // offsetExpressionText passes a magnitude, so tiny offsets end here: -1e-7 gives "w - 0".
    if (value < 1e-6)
        return QStringLiteral("0");
    // One third fits at 12 digits: "0.333333333333" has exactly 14 characters.
    for (int digits = 17; digits > 0; --digits) {
        const QString text = platform::formatNumber(value, digits);
        if (text.size() <= 14 && !text.contains(QLatin1Char('e')))
            return text;
    }
    return platform::formatFixed(value, 0);
}

void setOffsetOfExpression(DLValueProviderExpression& provider, const KXNodePtr& root, double offset)
{
    const QString text = offsetExpressionText(offsetExpressionLeftText(provider, *root), offset,
                                              offsetExpressionLiteral);
    KXError error;
    if (!provider.setExpression(text, {}, &error)) {
        // Never expected for e ± number; the tree alone keeps the new constant.
        root->subnodes()[1]->setValue(platform::Value(std::fabs(offset)));
        // The literal holds the magnitude and the tag the sign: -3 becomes Minus with 3, which
        // offsetOfExpression reads back as -3.
        root->setNodeTag(offset < 0 ? KXTagMinus : KXTagPlus);
    }
}
