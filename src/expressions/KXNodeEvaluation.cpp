// Evaluation of expression trees, the built-in functions, and value literals.
#include "expressions/KXContextProtocol.h"
#include "expressions/KXLibraryItemFactory.h"
#include "expressions/KXNode.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

constexpr double kPi = std::numbers::pi;

Value boolean(bool b)
{
    return Value(b);
}

// Comparisons and logic answer plain numbers 0 and 1 (they read the same as
// Booleans through toBool and toDouble).
Value plainTruth(bool b)
{
    return Value(b ? 1 : 0);
}

Value builtin(const QString& name, const platform::ValueArray& args)
{
    const auto num = [&](size_t i) { return i < args.size() ? args[i].toDouble() : 0.0; };
    const auto object = [&](size_t i) { return i < args.size() ? args[i].toObject() : platform::ObjectPtr(); };
    const double a = num(0);
    const double b = num(1);
    if (name == QLatin1String("min"))
        return Value(a < b ? a : b);
    if (name == QLatin1String("max"))
        return Value(b > a ? b : a);
    if (name == QLatin1String("floor"))
        return Value(std::floor(a));
    if (name == QLatin1String("ceil"))
        return Value(std::ceil(a));
    if (name == QLatin1String("round"))
        return Value(std::round(a));
    if (name == QLatin1String("frac"))
        return Value(std::fmod(a, 1.0));
    if (name == QLatin1String("sin"))
        return Value(std::sin(a / 180 * kPi));
    if (name == QLatin1String("cos"))
        return Value(std::cos(a / 180 * kPi));
    if (name == QLatin1String("tan"))
        return Value(std::tan(a / 180 * kPi));
    if (name == QLatin1String("sqrt"))
        return Value(std::sqrt(a));
    if (name == QLatin1String("asin"))
        return Value(std::asin(a) * 180 / kPi);
    if (name == QLatin1String("acos"))
        return Value(std::acos(a) * 180 / kPi);
    if (name == QLatin1String("atan2"))
        return Value(std::atan2(a, b) * 180 / kPi);
    if (name == QLatin1String("abs"))
        return Value(std::fabs(a));
    if (name == QLatin1String("pow"))
        return Value(std::pow(a, b));
    if (name == QLatin1String("log"))
        return Value(std::log(a));
    if (name == QLatin1String("log2"))
        return Value(std::log2(a));
    if (name == QLatin1String("log10"))
        return Value(std::log10(a));
    if (name == QLatin1String("makeRect"))
        return Value(Rect(a, b, num(2), num(3)));
    if (name == QLatin1String("makePoint"))
        return Value(Point{a, b});
    if (name == QLatin1String("makeSize"))
        return Value(Size{a, b});
    if (name == QLatin1String("stringFromNumber"))
        return Value(platform::formatFixed(std::round(a), 0));
    if (name == QLatin1String("makeColor")) {
        const auto factory = KXLibraryItemFactory::sharedFactory();
        return factory ? Value(factory->colorWithName(QStringLiteral("fakeColor"), a, b, num(2), num(3))) : Value();
    }
    if (name == QLatin1String("makeGradient")) {
        const auto factory = KXLibraryItemFactory::sharedFactory();
        const platform::ObjectPtr c1 = object(0);
        const platform::ObjectPtr c2 = object(1);
        // A gradient needs both colours (a missing colour item has no stop).
        if (!factory || !c1 || !c2)
            return Value();
        return Value(factory->gradientWithName(QStringLiteral("fakeGradient"), {c1, c2}, {0.0, 1.0}));
    }
    if (name == QLatin1String("makeShadow")) {
        const auto factory = KXLibraryItemFactory::sharedFactory();
        return factory ? Value(factory->shadowWithName(QStringLiteral("fakeShadow"), object(0), b, num(2), num(3), 1.0))
                       : Value();
    }
    return Value();
}

// ---- number literals that always scan back ----

// Longest number text the scanner accepts (digits and separator).
constexpr qsizetype kMaximumNumberCharacters = 14;
constexpr double kTwo53 = 9007199254740992.0;

// An integer below 2^53 as text the scanner accepts; exact when evaluated.
QString exactInteger(double value)
{
    const QString digits = platform::formatFixed(value, 0);
    if (digits.size() <= kMaximumNumberCharacters)
        return digits;
    const double high = std::floor(value / 1e8);
    const double low = value - high * 1e8;
    QString text = platform::formatFixed(high, 0) + QStringLiteral(" * 100000000");
    if (low != 0)
        text += QStringLiteral(" + ") + platform::formatFixed(low, 0);
    return text;
}

// Expression text for a finite magnitude whose decimal text is too long for
// one number token. Every step is exact or rounds once, so the text
// evaluates to the same double as the decimal text it stands for.
QString longMagnitude(const QString& decimal)
{
    bool ok = false;
    const double value = platform::parseDouble(decimal, &ok);
    if (value < kTwo53) {
        // Integer part exactly, plus the fraction divided once.
        const qsizetype point = decimal.indexOf(QLatin1Char('.'));
        const QString integerText = point < 0 ? decimal : decimal.left(point);
        QString text = exactInteger(platform::parseDouble(integerText));
        if (point >= 0) {
            const QString fraction = decimal.mid(point + 1);
            const long long numerator = platform::parseInteger(fraction);
            text += QStringLiteral(" + %1 / 1%2").arg(QString::number(numerator), QString(fraction.size(), QLatin1Char('0')));
        }
        return text;
    }
    // Large values are integers: the shortest digits S and a power of ten,
    // when S is exact and the power is an exact double.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string sci(buffer, r.ptr);
    const size_t e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    const int exponent = std::stoi(sci.substr(e + 1));
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    const int zeros = exponent - int(mantissa.size() - 1);
    const double significand = platform::parseDouble(QString::fromStdString(mantissa));
    if (zeros >= 0 && zeros <= 22 && significand < kTwo53) {
        QString power;
        if (zeros <= 13)
            power = QLatin1Char('1') + QString(zeros, QLatin1Char('0'));
        else
            power = QStringLiteral("(10000000000000 * 1%1)").arg(QString(zeros - 13, QLatin1Char('0')));
        const QString s = exactInteger(significand);
        return (s.contains(QLatin1Char(' ')) ? QLatin1Char('(') + s + QLatin1Char(')') : s) + QStringLiteral(" * ")
            + power;
    }
    // Otherwise the binary form: a 53-bit integer times powers of two, all exact.
    int binaryExponent = 0;
    const double fraction = std::frexp(value, &binaryExponent);
    const double integer = std::ldexp(fraction, 53);
    int scale = binaryExponent - 53;
    const double high = std::floor(integer / 67108864.0);
    const double low = integer - high * 67108864.0;
    QString text = QStringLiteral("(%1 * 67108864 + %2)")
                       .arg(platform::formatFixed(high, 0), platform::formatFixed(low, 0));
    while (scale > 0) {
        const int step = std::min(scale, 46);
        text += QStringLiteral(" * ") + platform::formatFixed(std::ldexp(1.0, step), 0);
        scale -= step;
    }
    return text;
}

QString numberLiteral(double value)
{
    if (std::isnan(value))
        return QStringLiteral("(0 / 0)");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("(1 / 0)") : QStringLiteral("(-1 / 0)");
    const QString text = KXNode::stringFromFloat(value, 5);
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QString magnitude = negative ? text.mid(1) : text;
    if (magnitude.size() <= kMaximumNumberCharacters)
        return text;
    const QString expression = longMagnitude(magnitude);
    return negative ? QStringLiteral("-(%1)").arg(expression) : QStringLiteral("(%1)").arg(expression);
}

// A string the scanner reads back as the same characters. The language has
// no escapes: a string without apostrophes goes in single quotes, one without
// double quotes in double quotes, and one with both is a concatenation of
// pieces. NUL characters end expression text and cannot be carried.
QString stringLiteral(QString text)
{
    text.remove(QChar(0));
    if (!text.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    if (!text.contains(QLatin1Char('"')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    QStringList pieces;
    qsizetype i = 0;
    while (i < text.size()) {
        // The quote that does not occur first in the rest delimits the piece.
        const QChar quote = text[i] == QLatin1Char('\'') ? QLatin1Char('"') : QLatin1Char('\'');
        qsizetype j = text.indexOf(quote, i);
        if (j < 0)
            j = text.size();
        pieces.append(quote + text.mid(i, j - i) + quote);
        i = j;
    }
    // Balanced grouping keeps the parsed tree shallow for any number of pieces.
    const std::function<QString(qsizetype, qsizetype)> group = [&](qsizetype from, qsizetype to) -> QString {
        if (to - from == 1)
            return pieces[from];
        if (to - from <= 8) {
            QStringList part;
            for (qsizetype k = from; k < to; ++k)
                part.append(pieces[k]);
            return QLatin1Char('(') + part.join(QStringLiteral(" + ")) + QLatin1Char(')');
        }
        const qsizetype middle = (from + to) / 2;
        return QLatin1Char('(') + group(from, middle) + QStringLiteral(" + ") + group(middle, to) + QLatin1Char(')');
    };
    return group(0, pieces.size());
}

} // namespace

Value KXNode::evaluateCall(KXContextProtocol* context) const
{
    const KXNodePtr nameNode = subnodeAtIndex(0);
    const QString function = nameNode ? nameNode->name() : QString();
    platform::ValueArray arguments;
    arguments.reserve(m_subnodes.size());
    for (size_t i = 1; i < m_subnodes.size(); ++i)
        arguments.push_back(m_subnodes[i]->evaluateInContext(context));
    if (context && context->hasFunction(function))
        return context->valueForFunction(function, arguments);
    if (isNativeFunction(function))
        return builtin(function, arguments);
    return Value();
}

namespace {

// A binary operator applied to its left operand's value. `leftType` answers
// the left operand's type (asked only by a sum); `right` evaluates the right
// operand, and is not called when the left one decides a logical operator.
template <class LeftType, class Right>
Value applyOperator(int tag, const Value& left, LeftType leftType, Right right)
{
    switch (tag) {
    case KXTagPlus: {
        if (leftType() == KXTypeNumber)
            return Value(left.toDouble() + right().toDouble());
        // A missing string operand counts as empty.
        return Value(left.toString() + right().toString());
    }
    case KXTagMinus: return Value(left.toDouble() - right().toDouble());
    case KXTagMultiply: return Value(left.toDouble() * right().toDouble());
    case KXTagDivide: return Value(left.toDouble() / right().toDouble());
    case KXTagRemainder: return Value(std::fmod(left.toDouble(), right().toDouble()));
    case KXTagEqual:
    case KXTagNotEqual: {
        const Value r = right();
        // An absent left value equals nothing, not even another absent value.
        const bool equal = !left.isNull() && left.isEqual(r);
        return boolean(tag == KXTagEqual ? equal : !equal);
    }
    case KXTagLess: return plainTruth(left.toDouble() < right().toDouble());
    case KXTagLessOrEqual: return plainTruth(left.toDouble() <= right().toDouble());
    case KXTagGreater: return plainTruth(left.toDouble() > right().toDouble());
    case KXTagGreaterOrEqual: return plainTruth(left.toDouble() >= right().toDouble());
    case KXTagAnd: return plainTruth(left.toBool() && right().toBool());
    case KXTagOr: return plainTruth(left.toBool() || right().toBool());
    default: return Value();
    }
}

} // namespace

Value KXNode::evaluateChain(KXContextProtocol* context) const
{
    // The left spine of a chain (a + b - c ...) in a loop: only its right
    // operands and its leftmost operand are evaluated by recursion.
    std::vector<const KXNode*> spine;
    const KXNode* node = this;
    while (node->isChainLink()) {
        spine.push_back(node);
        node = node->m_subnodes[0].get();
    }
    const KXNode* leftmost = node;
    Value value = leftmost->evaluateInContext(context);
    // The type of the node `value` stands for, once asked: a sum has its
    // left operand's type, every other operator a fixed one.
    std::optional<int> type;
    const auto leftType = [&] {
        if (!type)
            type = leftmost->typeInContext(context);
        return *type;
    };
    for (size_t i = spine.size(); i-- > 0;) {
        const KXNode& link = *spine[i];
        if (link.m_tag == KXTagPlus && leftType() != KXTypeNumber) {
            // A run of string sums appends to one text instead of copying
            // the text so far at every operator.
            QString text = value.toString();
            for (;; --i) {
                text += spine[i]->m_subnodes[1]->evaluateInContext(context).toString();
                if (i == 0 || spine[i - 1]->m_tag != KXTagPlus)
                    break;
            }
            value = Value(text);
            continue;
        }
        value = applyOperator(link.m_tag, value, leftType,
                              [&] { return link.m_subnodes[1]->evaluateInContext(context); });
        if (link.m_tag != KXTagPlus)
            type = link.ownType(context);
    }
    return value;
}

Value KXNode::evaluateInContext(KXContextProtocol* context) const
{
    if (isChainLink())
        return evaluateChain(context);
    const auto operand = [&](size_t i) {
        return i < m_subnodes.size() ? m_subnodes[i]->evaluateInContext(context) : Value();
    };
    if (isBinaryOperatorTag(m_tag)) {
        // An operator short of an operand (only from a damaged archive).
        const auto leftType = [&] {
            const KXNodePtr left = subnodeAtIndex(0);
            return left ? left->typeInContext(context) : 0;
        };
        return applyOperator(m_tag, operand(0), leftType, [&] { return operand(1); });
    }
    const auto number = [&](size_t i) { return operand(i).toDouble(); };
    switch (m_tag) {
    case KXTagVariable: return context ? context->valueForVariable(name()) : Value();
    case KXTagFunctionCall: return evaluateCall(context);
    case KXTagConditional: return operand(0).toBool() ? operand(1) : operand(2);
    case KXTagConstant: {
        const ConstantInfo* info = constantInfoForName(name());
        if (info && !info->value.isNull())
            return info->value;
        return context ? context->valueForConstant(name()) : Value();
    }
    case KXTagReal:
    case KXTagString: return m_value;
    case KXTagNegation: return Value(-number(0));
    case KXTagNot: return plainTruth(!operand(0).toBool());
    case KXTagOrigin: return Value(operand(0).toRect().origin);
    case KXTagSize: return Value(operand(0).toRect().size);
    case KXTagX:
    case KXTagY: {
        const KXNodePtr object = subnodeAtIndex(0);
        const bool isPoint = object && object->typeInContext(context) == KXTypePoint;
        const Value v = operand(0);
        const Point p = isPoint ? v.toPoint() : v.toRect().origin;
        return Value(m_tag == KXTagX ? p.x : p.y);
    }
    case KXTagWidth:
    case KXTagHeight: {
        const KXNodePtr object = subnodeAtIndex(0);
        const bool isSize = object && object->typeInContext(context) == KXTypeSize;
        const Value v = operand(0);
        const Size s = isSize ? v.toSize() : v.toRect().size;
        return Value(m_tag == KXTagWidth ? s.width : s.height);
    }
    case KXTagLength: return Value(double(operand(0).toString().size()));
    default: return Value();
    }
}

QString KXNode::stringFromFloat(double value, int maxFractionDigits)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    maxFractionDigits = std::clamp(maxFractionDigits, 0, 340);
    // The shortest decimal digits that read back as the value, then rounded
    // half to even at the last allowed fraction digit.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string sci(buffer, r.ptr);
    const size_t e = sci.find('e');
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    int pointPosition = std::stoi(sci.substr(e + 1)) + 1; // digits before the decimal point
    // Keep the digits up to the last allowed fraction digit.
    const long keep = long(pointPosition) + maxFractionDigits;
    if (keep < long(digits.size())) {
        bool roundUp = false;
        if (keep < 0) {
            roundUp = false;
        } else {
            const char first = digits[size_t(keep)];
            const bool restNonZero = digits.find_first_not_of('0', size_t(keep) + 1) != std::string::npos;
            const bool previousOdd = keep > 0 && ((digits[size_t(keep) - 1] - '0') % 2 == 1);
            roundUp = first > '5' || (first == '5' && (restNonZero || previousOdd));
        }
        digits.resize(size_t(std::max(keep, 0L)));
        if (roundUp) {
            long i = long(digits.size()) - 1;
            while (i >= 0 && digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
                --i;
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++pointPosition;
            } else {
                ++digits[size_t(i)];
            }
        }
    }
    // Lay out the digits around the decimal point.
    std::string integerPart;
    std::string fractionPart;
    if (pointPosition <= 0) {
        integerPart = "0";
        fractionPart = std::string(size_t(-pointPosition), '0') + digits;
    } else if (size_t(pointPosition) >= digits.size()) {
        integerPart = digits + std::string(size_t(pointPosition) - digits.size(), '0');
    } else {
        integerPart = digits.substr(0, size_t(pointPosition));
        fractionPart = digits.substr(size_t(pointPosition));
    }
    while (!fractionPart.empty() && fractionPart.back() == '0')
        fractionPart.pop_back();
    const size_t nonZero = integerPart.find_first_not_of('0');
    integerPart = nonZero == std::string::npos ? "0" : integerPart.substr(nonZero);
    std::string text = integerPart;
    if (!fractionPart.empty())
        text += "." + fractionPart;
    if (std::signbit(value))
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString KXNode::expressionForType(int type, const Value& value)
{
    switch (type) {
    case KXTypeNumber: return numberLiteral(value.toDouble());
    case KXTypeString: return stringLiteral(value.toString());
    case KXTypeBoolean: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case KXTypeColor: return QStringLiteral("MISSING_COLOR");
    case KXTypeGradient: return QStringLiteral("MISSING_GRADIENT");
    case KXTypeShadow: return QStringLiteral("MISSING_SHADOW");
    case KXTypeImage: return QStringLiteral("MISSING_IMAGE");
    case KXTypePoint: {
        const Point p = value.toPoint();
        return QStringLiteral("makePoint(%1, %2)").arg(numberLiteral(p.x), numberLiteral(p.y));
    }
    case KXTypeRect: {
        const Rect r = value.toRect();
        return QStringLiteral("makeRect(%1, %2, %3, %4)")
            .arg(numberLiteral(r.origin.x), numberLiteral(r.origin.y), numberLiteral(r.size.width),
                 numberLiteral(r.size.height));
    }
    case KXTypeSize: {
        const Size s = value.toSize();
        return QStringLiteral("makeSize(%1, %2)").arg(numberLiteral(s.width), numberLiteral(s.height));
    }
    default: return QString();
    }
}
