/*
 * Converts between doubles and the text a field shows, without consulting the locale. Printing
 * multiplies the number, breaks it into decimal digits and a decimal exponent, rounds those digits
 * as text and lays them out between the affixes of the final sign. Parsing runs the other way:
 * affixes and sign come off, the remaining characters are checked one by one, and the parsed
 * number is divided by the multiplier before the limits are applied. Both directions share the
 * formatter's settings, whose digit setters keep each minimum at or below its maximum.
 */
#include "platform/NumberFormatter.h"

#include "platform/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace platform {

DL_DEFINE_CLASS_NAMED(Formatter, "NSFormatter")

DL_DEFINE_CLASS_NAMED(NumberFormatter, "NSNumberFormatter", [](auto& c) {
    using C = NumberFormatter;
    // The digit properties go through the setters rather than the fields, so writes by key get the
    // same clamping and keep minimum and maximum consistent.
    c.property("minimumFractionDigits", &C::minimumFractionDigits, &C::setMinimumFractionDigits);
    c.property("maximumFractionDigits", &C::maximumFractionDigits, &C::setMaximumFractionDigits);
    c.property("usesSignificantDigits", &C::usesSignificantDigits, &C::setUsesSignificantDigits);
    c.property("minimumSignificantDigits", &C::minimumSignificantDigits, &C::setMinimumSignificantDigits);
    c.property("maximumSignificantDigits", &C::maximumSignificantDigits, &C::setMaximumSignificantDigits);
    c.property("allowsFloats", &C::allowsFloats, &C::setAllowsFloats);
    c.property("multiplier", &C::multiplier, &C::setMultiplier);
    c.property("minimum", &C::minimum, &C::setMinimum);
    c.property("maximum", &C::maximum, &C::setMaximum);
    c.property("positivePrefix", &C::positivePrefix, &C::setPositivePrefix);
    c.property("positiveSuffix", &C::positiveSuffix, &C::setPositiveSuffix);
    c.property("negativePrefix", &C::negativePrefix, &C::setNegativePrefix);
    c.property("negativeSuffix", &C::negativeSuffix, &C::setNegativeSuffix);
    c.property("nilSymbol", &C::nilSymbol, &C::setNilSymbol);
})

// ---- Formatter ----------------------------------------------------------------

QString Formatter::stringForObjectValue(const Value& value) const
{
    return value.isMarker() ? QString() : value.toString();
}

// The call is virtual, so a subclass that overrides only stringForObjectValue, as NumberFormatter
// does, changes the editing text too.
QString Formatter::editingStringForObjectValue(const Value& value) const
{
    return stringForObjectValue(value);
}

// Any text is acceptable here, so this never fails and never writes an error message.
bool Formatter::getObjectValue(Value* value, const QString& string, QString*) const
{
    if (value)
        *value = Value(string);
    return true;
}

// ---- decimal digits -------------------------------------------------------------

namespace {

constexpr int kDigits = 15;  // decimal digits a double carries faithfully
constexpr int kMaxDigitsSetting = 40;

// |value| = 0.<digits> × 10^point; digits without leading zeros, empty for 0.
struct Decimal {
    // Examples: 12.5 is "125" with point 2, 1200 is "12" with point 4, and 0.05 is "5" with point
    // -1.
    std::string digits;
    int point = 0;
};

// Expects a finite, non-negative magnitude: the exponent search below relies on scientific
// notation, which infinity and NaN do not produce. The caller handles both beforehand and passes
// the absolute value.
Decimal decompose(double magnitude)
{
    Decimal d;
    if (magnitude == 0)
        return d;
    char buf[64];
    // The precision counts digits after the point and scientific form has one before it, hence
    // kDigits - 1.
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, kDigits - 1);
    const std::string text(buf, r.ptr);
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits.push_back(text[i]);
    // Scientific form puts the point after the first digit, Decimal puts it before, so the
    // exponent grows by one: 2.675 gives "2675" with point 1.
    d.point = std::stoi(text.substr(e + 1)) + 1;
    // Without trailing zeros, the size of digits tells whether rounding would discard anything.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps the first `keep` digits (keep may be 0 or negative: nothing is kept
// but a unit at that place may appear), rounding the rest away.
void roundDecimal(Decimal& d, int keep, NumberFormatter::RoundingMode mode, bool negative)
{
    if (keep >= int(d.digits.size()))
        return;
    // The discarded part, as a fraction of one unit at the last kept place.
    const std::string rest = keep >= 0 ? d.digits.substr(std::size_t(keep)) : std::string(std::size_t(-keep), '0') + d.digits;
    // With a negative keep, the zeros put in front of rest make it less than half a unit: 0.004
    // kept to one fraction digit has keep -1 and rest "04".
    const bool restZero = rest.find_first_not_of('0') == std::string::npos;
    const bool half = !rest.empty() && rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
    const bool aboveHalf = !rest.empty() && (rest[0] > '5' || (rest[0] == '5' && !half));
    // When nothing is kept the last digit counts as an even 0, so under HalfEven 0.5 rounds to 0
    // at zero fraction digits.
    const int lastDigit = keep > 0 ? d.digits[std::size_t(keep - 1)] - '0' : 0;
    bool up = false;
    using M = NumberFormatter::RoundingMode;
    // Rounding works on the magnitude, so "up" means away from zero. Ceiling therefore raises only
    // positive values and Floor only negative ones: -1.2 becomes -1 with Ceiling and -2 with
    // Floor.
    switch (mode) {
    case M::HalfEven: up = aboveHalf || (half && lastDigit % 2 == 1); break;
    case M::HalfUp: up = aboveHalf || half; break;
    case M::HalfDown: up = aboveHalf; break;
    case M::Ceiling: up = !restZero && !negative; break;
    case M::Floor: up = !restZero && negative; break;
    case M::Down: up = false; break;
    case M::Up: up = !restZero; break;
    }
    if (keep <= 0) {
        if (up) {
            // The result is one unit at the rounding place. For 0.007 at two fraction digits,
            // point is -2 and keep is 0, so point becomes -1 and "1" reads as 0.01.
            d.point = d.point - keep + 1;
            d.digits = "1";
        } else {
            d.digits.clear();
        }
        return;
    }
    d.digits.resize(std::size_t(keep));
    if (up) {
        // Carries through trailing nines. 9.996 at two fraction digits keeps "999", which turns
        // into "000"; the loop then runs off the front, a "1" is inserted and point moves from 1
        // to 2, giving 10.
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (d.digits[std::size_t(i)] == '9') {
                d.digits[std::size_t(i)] = '0';
            } else {
                ++d.digits[std::size_t(i)];
                break;
            }
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    // Cutting or carrying can leave new zeros at the end, as when 1.204 is cut to "120"; padding
    // to a minimum is left to the caller.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

} // namespace

// ---- NumberFormatter --------------------------------------------------------------

void NumberFormatter::setMinimumFractionDigits(int digits)
{
    // The latest call wins: a minimum of 5 over a maximum of 3 raises the maximum to 5 instead of
    // being refused.
    m_minFraction = std::clamp(digits, 0, kMaxDigitsSetting);
    m_maxFraction = std::max(m_maxFraction, m_minFraction);
}

void NumberFormatter::setMaximumFractionDigits(int digits)
{
    m_maxFraction = std::clamp(digits, 0, kMaxDigitsSetting);
    m_minFraction = std::min(m_minFraction, m_maxFraction);
}

void NumberFormatter::setMinimumSignificantDigits(int digits)
{
    // The lower bound is 1, not 0, since a number shows at least one significant digit.
    m_minSignificant = std::clamp(digits, 1, kMaxDigitsSetting);
    m_maxSignificant = std::max(m_maxSignificant, m_minSignificant);
}

void NumberFormatter::setMaximumSignificantDigits(int digits)
{
    m_maxSignificant = std::clamp(digits, 1, kMaxDigitsSetting);
    m_minSignificant = std::min(m_minSignificant, m_maxSignificant);
}

void NumberFormatter::setMultiplier(double multiplier)
{
    // A zero or non-finite multiplier would make parsing divide by it.
    m_multiplier = (std::isfinite(multiplier) && multiplier != 0) ? multiplier : 1;
}

// Replaces a negative prefix set earlier, so a custom one such as "(" has to be set after this
// call.
void NumberFormatter::setPrefix(const QString& prefix)
{
    m_positivePrefix = prefix;
    m_negativePrefix = QStringLiteral("-") + prefix;
}

void NumberFormatter::setSuffix(const QString& suffix)
{
    m_positiveSuffix = suffix;
    m_negativeSuffix = suffix;
}

QString NumberFormatter::stringFromNumber(double number) const
{
    const double x = number * m_multiplier;
    if (std::isnan(x))
        return m_nanSymbol;
    // signbit also sees the sign of -0.0 and negative infinity; a zero result is corrected after
    // rounding.
    bool negative = std::signbit(x);
    QString body;
    if (std::isinf(x)) {
        body = QStringLiteral("\u221E");
    } else {
        Decimal d = decompose(std::fabs(x));
        // roundDecimal counts from the first significant digit, so fraction digits are shifted by
        // point: 12.3456 with three fraction digits keeps 2 + 3 = 5 digits and prints 12.346.
        const int keep = m_usesSignificant ? m_maxSignificant : d.point + m_maxFraction;
        roundDecimal(d, keep, m_rounding, negative);
        // Tested after rounding, so -0.0004 at three fraction digits also gets the positive prefix
        // and suffix.
        if (d.digits.empty())
            negative = false;  // never "-0"

        std::string intPart;
        std::string fracPart;
        if (d.digits.empty()) {
            intPart = "0";
        } else if (d.point <= 0) {
            // The zeros between the decimal point and the first digit are restored here: "5" with
            // point -1 becomes "0.05".
            intPart = "0";
            fracPart = std::string(std::size_t(-d.point), '0') + d.digits;
        } else if (d.point >= int(d.digits.size())) {
            intPart = d.digits + std::string(std::size_t(d.point) - d.digits.size(), '0');
        } else {
            intPart = d.digits.substr(0, std::size_t(d.point));
            fracPart = d.digits.substr(std::size_t(d.point));
        }
        // Zeros that fill the integer part count as shown, so 1200 already has four; a plain 0
        // counts as one and prints as "0.00" when the minimum is three.
        if (m_usesSignificant) {
            // Pad with zeros until the minimum count of significant digits shows.
            const int shown = d.digits.empty() ? 1 : std::max(int(d.digits.size()), d.point);
            if (shown < m_minSignificant)
                fracPart.append(std::size_t(m_minSignificant - shown), '0');
        } else if (int(fracPart.size()) < m_minFraction) {
            fracPart.append(std::size_t(m_minFraction) - fracPart.size(), '0');
        }
        body = QString::fromStdString(fracPart.empty() ? intPart : intPart + "." + fracPart);
    }
    return negative ? m_negativePrefix + body + m_negativeSuffix : m_positivePrefix + body + m_positiveSuffix;
}

QString NumberFormatter::stringForObjectValue(const Value& value) const
{
    if (value.isNull() || value.isMarker())
        return m_nilSymbol;
    if (value.isNumber())
        return stringFromNumber(value.toDouble());
    if (value.type() == Value::Type::String) {
        // A number held as text (model units; either decimal separator).
        QString text = value.toString().trimmed();
        // A comma is a decimal separator here, never grouping, so "1,234" is read as 1.234.
        text.replace(u',', u'.');
        bool ok = false;
        const double n = parseDouble(text, &ok);
        if (ok)
            return stringFromNumber(n);
    }
    return QString();
}

namespace {
// Text without the affix comes back unchanged, which is what makes affixes optional. Trimming both
// sides lets a suffix " %" match "5%" as well as "5 %".
QString stripAffix(QString text, const QString& affix, bool prefix)
{
    const QString a = affix.trimmed();
    if (a.isEmpty())
        return text;
    if (prefix && text.startsWith(a))
        return text.mid(a.size()).trimmed();
    if (!prefix && text.endsWith(a))
        return text.chopped(a.size()).trimmed();
    return text;
}
} // namespace

bool NumberFormatter::getObjectValue(Value* value, const QString& string, QString* errorDescription) const
{
    auto fail = [&](const QString& message) {
        if (errorDescription)
            *errorDescription = message;
        return false;
    };
    QString text = string.trimmed();
    // Comes before every other check, so with the default empty symbol blank text succeeds as null
    // and the limits do not apply to it.
    if (text == m_nilSymbol.trimmed()) {
        if (value)
            *value = Value();
        return true;
    }

    bool negative = false;
    const QString negPrefix = m_negativePrefix.trimmed();
    const QString negSuffix = m_negativeSuffix.trimmed();
    // A negative prefix other than a bare minus ("(" or "-$") marks the sign itself.
    if (!negPrefix.isEmpty() && negPrefix != QStringLiteral("-") && text.startsWith(negPrefix) &&
        (negSuffix.isEmpty() || text.endsWith(negSuffix))) {
        // With prefix "(" and suffix ")", "(5)" arrives here and leaves "5" marked negative. A
        // bare minus is left to the sign step below.
        negative = true;
        text = stripAffix(stripAffix(text, negPrefix, true), negSuffix, false);
    } else {
        text = stripAffix(stripAffix(text, m_positivePrefix, true), m_positiveSuffix, false);
    }
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+' || text[0] == QChar(0x2212))) {
        // A minus flips the sign instead of setting it, so one inside an already negative affix
        // pair cancels out: "(-5)" gives 5.
        negative = negative != (text[0] != u'+');
        text = text.mid(1).trimmed();
        // "-$5" with a positive prefix "$": the prefix after the sign.
        text = stripAffix(text, m_positivePrefix, true);
    }

    QString digits;
    int separators = 0;
    int digitCount = 0;
    bool fractionNonZero = false;
    for (const QChar ch : text) {
        if (ch >= u'0' && ch <= u'9') {
            // Only a nonzero digit after the separator counts as a fraction, so "5.00" is still
            // accepted when floats are not allowed.
            ++digitCount;
            if (separators > 0 && ch != u'0')
                fractionNonZero = true;
            digits.append(ch);
        } else if (ch == u'.' || ch == u',') {
            if (++separators > 1)
                return fail(QStringLiteral("Invalid number"));
            digits.append(u'.');
        } else {
            return fail(QStringLiteral("Invalid number"));
        }
    }
    // Catches text with nothing to convert, such as a lone separator, sign or prefix.
    if (digitCount == 0)
        return fail(QStringLiteral("Invalid number"));
    if (!m_allowsFloats && fractionNonZero)
        return fail(QStringLiteral("Invalid number: only whole numbers are allowed"));

    bool ok = false;
    double x = parseDouble(digits, &ok);
    if (!ok || !std::isfinite(x))
        return fail(QStringLiteral("Invalid number"));
    // Dividing and applying the sign first puts the limits in model units: with multiplier 100,
    // "50" is compared as 0.5.
    x /= m_multiplier;
    if (negative)
        x = -x;
    // The limit is printed through this formatter, so the message shows it as the user would type
    // it, for example "50%" for 0.5 with multiplier 100 and suffix "%".
    if (!m_minimum.isNull() && x < m_minimum.toDouble())
        return fail(QStringLiteral("The value is too small: the minimum is %1").arg(stringFromNumber(m_minimum.toDouble())));
    if (!m_maximum.isNull() && x > m_maximum.toDouble())
        return fail(QStringLiteral("The value is too large: the maximum is %1").arg(stringFromNumber(m_maximum.toDouble())));
    if (value) {
        // The bound keeps llround within the range of qint64, about 9.22e18; larger values stay
        // doubles. In the double branch a typed "-0" is stored as plain 0.
        if (!m_allowsFloats && std::fabs(x) < 9.0e18)
            *value = Value(qint64(std::llround(x)));
        else
            *value = Value(x == 0 ? 0.0 : x);
    }
    return true;
}

// The nil symbol and invalid text both give nullopt; callers that must tell them apart need
// getObjectValue.
std::optional<double> NumberFormatter::numberFromString(const QString& string) const
{
    Value v;
    if (!getObjectValue(&v, string, nullptr) || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

} // namespace platform
