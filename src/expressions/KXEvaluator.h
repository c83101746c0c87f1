#pragma once
// One-shot evaluation of formula text without a context, as numeric text
// fields use it: numbers, named constants and built-in functions work; there
// are no variables and no user functions.

#include "expressions/KXToken.h"
#include "platform/Value.h"

#include <QString>

class KXEvaluator {
public:
    // Tries the decimal point, then once more the decimal comma. Null on any
    // scan, parse or check failure.
    static platform::Value evaluateExpression(const QString& text);
    static platform::Value evaluateExpression(const QString& text, bool usesDecimalComma);

    // The source identity stamped on tokens, nodes and errors of this evaluator.
    static KXSource source();
};
