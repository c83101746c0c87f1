/*
 * Turns field text into a number and back, tidying zeros on output and falling back from plain
 * number to formula to default on input.
 */
#include "ui/inspector/DLNumberFormatter.h"

#include "expressions/KXEvaluator.h"

#include <algorithm>
#include <cmath>

using platform::Value;

DL_DEFINE_CLASS(DLNumberFormatter)

QString DLNumberFormatter::stringForObjectValue(const Value& value) const
{
    QString text = platform::NumberFormatter::stringForObjectValue(value);
    if (usesSignificantDigits() && text == QLatin1String("0.0"))
        return QStringLiteral("0");
    // A small negative value can be rounded to this text.
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

bool DLNumberFormatter::getObjectValue(Value* value, const QString& string, QString* errorDescription) const
{
    Q_UNUSED(errorDescription);
    double result = m_defaultValue;
    Value parsed;
    if (platform::NumberFormatter::getObjectValue(&parsed, string, nullptr) && parsed.isNumber()) {
        result = parsed.toDouble();
    } else {
        const Value evaluated = KXEvaluator::evaluateExpression(string);
        // An infinite or undefined result is dropped, leaving the default.
        if (evaluated.isNumber() && std::isfinite(evaluated.toDouble()))
            result = evaluated.toDouble();
    }
    // The limits may be given in either order, and the default is clamped too: with limits 5 and
    // 1, a default of 0 gives 1.
    if (m_minValue != m_maxValue)
        result = std::clamp(result, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
    if (value)
        *value = Value(result);
    return true;
}
