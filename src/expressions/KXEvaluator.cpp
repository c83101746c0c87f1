/*
 * Runs formula text through scanning, parsing, structure and type checks and evaluation, stopping
 * with null at the first failure.
 */
#include "expressions/KXEvaluator.h"

#include "expressions/KXNode.h"
#include "expressions/KXParser.h"
#include "expressions/KXScanner.h"

KXSource KXEvaluator::source()
{
    static const KXSource key = platform::nextObjectKey();
    return key;
}

platform::Value KXEvaluator::evaluateExpression(const QString& text, bool usesDecimalComma)
{
    KXError error;
    const auto tokens = KXScanner::scanCode(text, source(), false, usesDecimalComma, &error);
    if (!tokens)
        return {};
    const KXNodePtr root = KXParser::parseTokens(*tokens, &error);
    // Structure comes before types, since only it reports a wrong argument count. With no context,
    // every variable is an error.
    if (!root || root->checkStructureInContext(nullptr) || root->checkTypesInContext(nullptr))
        return {};
    return root->evaluateInContext(nullptr);
}

platform::Value KXEvaluator::evaluateExpression(const QString& text)
{
    platform::Value value = evaluateExpression(text, false);
    // Text that already gives a value with the decimal point is never read again.
    if (value.isNull())
        value = evaluateExpression(text, true);
    return value;
}
