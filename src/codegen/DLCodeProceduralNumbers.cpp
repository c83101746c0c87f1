// How the drawing-API targets write numbers. Every text comes from the
// locale-free formatters: "3,10" must never reach generated code.

#include "codegen/DLCodeProcedural.h"

#include "codegen/DLCodeWholeNumberTexts.h"
#include "expressions/KXNode.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Below this magnitude every whole double is exact as a 64-bit integer.
constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53

// Whether a formatted number is a minus sign before zeros ("-0.00"): a
// small negative value rounded to nothing, written unsigned.
bool isNegativeZeroText(const char* begin, const char* end)
{
    if (begin == end || *begin != '-')
        return false;
    return std::all_of(begin + 1, end, [](char c) { return c == '0' || c == '.'; });
}

// The printf-style fixed format; a value that rounds to zero (also minus
// zero) is written unsigned.
QString fixed(double value, int decimals)
{
    QString text = platform::formatFixed(value == 0 ? 0.0 : value, decimals);
    const QByteArray latin = text.toLatin1();
    if (isNegativeZeroText(latin.constData(), latin.constData() + latin.size()))
        text.remove(0, 1);
    return text;
}

QString withoutSuffix(QString text, qsizetype count)
{
    text.chop(count);
    return text;
}

// The shortest decimal form of a finite, non-zero magnitude: its digits and
// how many of them stand before the decimal point (1 for 1.5, 0 for 0.5, -2
// for 0.005).
struct Decimal {
    QString digits;
    int integerDigits = 0;
};

Decimal shortestDecimal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    Decimal decimal;
    decimal.digits = QString::fromLatin1(text.substr(0, e)).remove(QLatin1Char('.'));
    decimal.integerDigits = exponent + 1;
    return decimal;
}

// Digits rounded half to even to `keep` significant digits, the dropped
// ones written as zeros ("1234567890123456", 12 -> "1234567890120000"); a
// carry out of the first digit makes the text one digit longer.
QString roundDigits(const QString& digits, qsizetype keep)
{
    if (digits.size() <= keep)
        return digits;
    QByteArray kept = digits.left(keep).toLatin1();
    const QChar first = digits.at(keep);
    bool restNonZero = false;
    for (qsizetype i = keep + 1; i < digits.size(); ++i)
        restNonZero = restNonZero || digits.at(i) != QLatin1Char('0');
    const bool previousOdd = ((kept.back() - '0') % 2) == 1;
    if (first > QLatin1Char('5') || (first == QLatin1Char('5') && (restNonZero || previousOdd))) {
        qsizetype i = kept.size() - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i < 0)
            kept.prepend('1');
        else
            ++kept[i];
    }
    return QString::fromLatin1(kept) + QString(digits.size() - keep, QLatin1Char('0'));
}

const DLCodeWholeNumberTexts<0>& wholeNumberTexts()
{
    static const DLCodeWholeNumberTexts<0> texts("");
    return texts;
}

} // namespace

QString DLCodeProcedural::prettyFloat1(double value) const
{
    const QString text = fixed(value, 1);
    return text.endsWith(QLatin1Char('0')) ? withoutSuffix(text, 2) : text;
}

QString DLCodeProcedural::prettyFloat2(double value) const
{
    // Most coordinates are whole numbers: written as the integer they are,
    // which is the text the two-decimal form trims to ("20.00" -> "20",
    // minus zero -> "0"), without the floating-point formatter.
    if (value == std::trunc(value) && std::fabs(value) < kExactIntegerLimit) {
        if (QString text; wholeNumberTexts().find(value, &text))
            return text;
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
        return QString::fromLatin1(digits, qsizetype(written.ptr - digits));
    }
    // Trimmed where it is formatted: every coordinate of every drawing goes
    // through here. Room for the longest double written with two decimals.
    char buffer[400];
    const auto result = std::isfinite(value)
        ? std::to_chars(buffer, buffer + sizeof buffer, value == 0 ? 0.0 : value, std::chars_format::fixed, 2)
        : std::to_chars_result{buffer, std::errc::value_too_large};
    if (result.ec != std::errc()) {
        const QString text = fixed(value, 2);
        if (text.endsWith(QLatin1String(".00")))
            return withoutSuffix(text, 3);
        return text.endsWith(QLatin1Char('0')) ? withoutSuffix(text, 1) : text;
    }
    const char* begin = buffer;
    const char* end = result.ptr;
    if (isNegativeZeroText(begin, end))
        ++begin;
    if (end[-1] == '0')
        end -= end[-2] == '0' ? 3 : 1;
    return QString::fromLatin1(begin, qsizetype(end - begin));
}

QString DLCodeProcedural::prettyFloat3(double value) const
{
    const QString text = fixed(value, 3);
    if (text.endsWith(QLatin1String(".000")))
        return withoutSuffix(text, 4);
    if (text.endsWith(QLatin1String("00")))
        return withoutSuffix(text, 2);
    return text.endsWith(QLatin1Char('0')) ? withoutSuffix(text, 1) : text;
}

QString DLCodeProcedural::prettyFloatWithAtLeastOneZeroAfterDot(double value) const
{
    const QString text = fixed(value, 2);
    return text.endsWith(QLatin1String(".00")) ? withoutSuffix(text, 1) : text;
}

QString DLCodeProcedural::float5(double value) const
{
    return fixed(value, 5);
}

QString DLCodeProcedural::alwaysFloat2(double value) const
{
    return fixed(value, 2) + QLatin1Char('f');
}

QString DLCodeProcedural::alwaysFloat3(double value) const
{
    return fixed(value, 3) + QLatin1Char('f');
}

QString DLCodeProcedural::fullPrettyFloat(double value) const
{
    constexpr int kSignificantDigits = 12;
    if (!std::isfinite(value))
        return platform::formatRoundTrip(value);
    QString text;
    if (std::fabs(value) < 0.001) {
        text = KXNode::stringFromFloat(value, 3);
    } else {
        const Decimal decimal = shortestDecimal(value);
        if (decimal.integerDigits <= kSignificantDigits) {
            text = KXNode::stringFromFloat(value, kSignificantDigits - decimal.integerDigits);
        } else {
            // Only integer digits are kept: round the shortest digits once,
            // then drop what stood after the point (zeros by then).
            QString all = decimal.digits;
            if (all.size() < decimal.integerDigits)
                all += QString(decimal.integerDigits - all.size(), QLatin1Char('0'));
            const QString rounded = roundDigits(all, kSignificantDigits);
            text = rounded.left(decimal.integerDigits + (rounded.size() > all.size() ? 1 : 0));
            if (value < 0)
                text.prepend(QLatin1Char('-'));
        }
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString DLCodeProcedural::fullFloat(double value) const
{
    const QString text = fullPrettyFloat(value);
    return text.contains(QLatin1Char('.')) ? text : text + QStringLiteral(".0");
}

QString DLCodeProcedural::expressionPlusConstant(const QString& expression, double constant) const
{
    if (std::abs(constant) < 0.001)
        return expression;
    if (constant < 0)
        return expression + QStringLiteral(" - ") + prettyFloat2(-constant);
    return expression + QStringLiteral(" + ") + prettyFloat2(constant);
}

QString DLCodeProcedural::expressionMinusConstant(const QString& expression, double constant) const
{
    return expressionPlusConstant(expression, -constant);
}
