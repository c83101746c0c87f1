#pragma once
// Expressions of the form e + c or e - c whose right operand is a number
// literal: the form a binding of a numeric property takes ("w + 2"), so that
// a direct edit of the bound value can shift the constant instead of
// breaking the binding.

#include "expressions/KXNode.h"

#include <QString>

#include <functional>

class DLValueProvider;
class DLValueProviderExpression;

// The root of an e ± c expression provider whose right operand is a number
// literal, or null (another kind of provider or another form of expression).
KXNodePtr offsetExpressionRoot(const DLValueProvider* provider);
// c, negated for a subtraction; 0 for any other expression.
double offsetOfExpression(const DLValueProvider* provider);
// The text of the root's left operand.
QString offsetExpressionLeftText(const DLValueProviderExpression& provider, const KXNode& root);
// "e + c", "e - |c|" or "e + 0" from the left text and the constant's text.
QString offsetExpressionText(const QString& left, double offset, const std::function<QString(double)>& number);
// The constant as one number token: the scanner takes no exponents and at
// most 14 characters, so the value is written with as many significant
// digits as fit.
QString offsetExpressionLiteral(double value);
// Rewrites the e ± c expression under `root` (offsetExpressionRoot of the
// provider) to e ± offset. The text is compiled again, so text and tree agree
// and a later rename or replacement finds the same constant; should that
// compile fail, the tree alone takes the new number and operator. The
// provider is not re-evaluated here.
void setOffsetOfExpression(DLValueProviderExpression& provider, const KXNodePtr& root, double offset);
