#pragma once
// Formatters turn values into the text a field shows and typed text back into
// values. NumberFormatter is locale-free: it always prints "." as the decimal
// separator and reads both "." and "," as one, whatever LC_NUMERIC says, so
// that a value typed in a field can reach code, expressions and files.
//
// Printing: the value (times multiplier) rounded with roundingMode to at most
// maximumFractionDigits (or, with usesSignificantDigits, to at most
// maximumSignificantDigits significant digits), trailing zeros removed down
// to minimumFractionDigits (or padded to minimumSignificantDigits), between
// the prefix and the suffix of its sign. Digits are taken from the value's
// 15 significant decimal digits, so 2.675 prints as "2.68" with two fraction
// digits and half-up rounding. Zero never prints with a minus sign. There is
// no digit grouping.
//
// Parsing: surrounding spaces, the prefix and the suffix are optional; then
// an optional sign ("-", "+" or U+2212) and decimal digits with at most one
// "." or ","; nothing else. The number is divided by the multiplier and must
// lie in [minimum, maximum] when they are set. The nil symbol (empty by
// default) parses as null.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>

#include <optional>

namespace platform {

class Formatter : public Object {
    DL_OBJECT(Formatter, Object)
public:
    // Default: the value's string conversion.
    virtual QString stringForObjectValue(const Value& value) const;
    // The text to edit the value in; default stringForObjectValue.
    virtual QString editingStringForObjectValue(const Value& value) const;
    // Returns false, with a message in *errorDescription when given, for text
    // that is no valid value; *value is set only on success. Default: the
    // text itself as a string value.
    virtual bool getObjectValue(Value* value, const QString& string, QString* errorDescription) const;
};

class NumberFormatter : public Formatter {
    DL_OBJECT(NumberFormatter, Formatter)
public:
    enum class RoundingMode {
        HalfEven,  // ties to the even digit (the default)
        HalfUp,    // ties away from zero
        HalfDown,  // ties towards zero
        Ceiling,
        Floor,
        Down,  // towards zero
        Up,    // away from zero
    };

    QString stringForObjectValue(const Value& value) const override;
    bool getObjectValue(Value* value, const QString& string, QString* errorDescription) const override;

    // Convenience over the two above. Null when the text is not a number.
    QString stringFromNumber(double number) const;
    std::optional<double> numberFromString(const QString& string) const;

    int minimumFractionDigits() const { return m_minFraction; }
    void setMinimumFractionDigits(int digits);  // also raises the maximum when needed
    int maximumFractionDigits() const { return m_maxFraction; }
    void setMaximumFractionDigits(int digits);  // also lowers the minimum when needed
    bool usesSignificantDigits() const { return m_usesSignificant; }
    void setUsesSignificantDigits(bool flag) { m_usesSignificant = flag; }
    int minimumSignificantDigits() const { return m_minSignificant; }
    void setMinimumSignificantDigits(int digits);
    int maximumSignificantDigits() const { return m_maxSignificant; }
    void setMaximumSignificantDigits(int digits);
    RoundingMode roundingMode() const { return m_rounding; }
    void setRoundingMode(RoundingMode mode) { m_rounding = mode; }
    // Integers only: typed fractions are refused and values parse as integers.
    bool allowsFloats() const { return m_allowsFloats; }
    void setAllowsFloats(bool flag) { m_allowsFloats = flag; }

    // Printed value = value × multiplier (100 for percentages); parsing divides.
    double multiplier() const { return m_multiplier; }
    void setMultiplier(double multiplier);

    // Limits for parsing; null means none.
    Value minimum() const { return m_minimum; }
    void setMinimum(const Value& minimum) { m_minimum = minimum; }
    Value maximum() const { return m_maximum; }
    void setMaximum(const Value& maximum) { m_maximum = maximum; }

    QString positivePrefix() const { return m_positivePrefix; }
    void setPositivePrefix(const QString& p) { m_positivePrefix = p; }
    QString positiveSuffix() const { return m_positiveSuffix; }
    void setPositiveSuffix(const QString& s) { m_positiveSuffix = s; }
    QString negativePrefix() const { return m_negativePrefix; }  // "-" by default
    void setNegativePrefix(const QString& p) { m_negativePrefix = p; }
    QString negativeSuffix() const { return m_negativeSuffix; }
    void setNegativeSuffix(const QString& s) { m_negativeSuffix = s; }
    // Both signs: positive prefix p and negative prefix "-" + p; suffix s for both.
    void setPrefix(const QString& prefix);
    void setSuffix(const QString& suffix);

    QString nilSymbol() const { return m_nilSymbol; }
    void setNilSymbol(const QString& s) { m_nilSymbol = s; }
    QString notANumberSymbol() const { return m_nanSymbol; }
    void setNotANumberSymbol(const QString& s) { m_nanSymbol = s; }

private:
    int m_minFraction = 0;
    int m_maxFraction = 3;
    bool m_usesSignificant = false;
    int m_minSignificant = 1;
    int m_maxSignificant = 6;
    RoundingMode m_rounding = RoundingMode::HalfEven;
    bool m_allowsFloats = true;
    double m_multiplier = 1;
    Value m_minimum;
    Value m_maximum;
    QString m_positivePrefix;
    QString m_positiveSuffix;
    QString m_negativePrefix = QStringLiteral("-");
    QString m_negativeSuffix;
    QString m_nilSymbol;
    QString m_nanSymbol = QStringLiteral("NaN");
};

} // namespace platform
