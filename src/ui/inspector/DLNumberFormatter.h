#pragma once
// The number format of the inspector's numeric fields. It never refuses text:
// a plain number is read as the platform formatter reads it ("." or ","
// as the decimal separator under every locale), anything else is evaluated
// as a formula ("2*3", "sqrt(2)"), and what is neither gives the default
// value. The result is clamped to [minValue, maxValue] unless the two are
// equal (then there is no limit). Printing is the platform formatter's, with
// "." as the separator, except that a negative zero shows as "0".

#include "platform/NumberFormatter.h"

class DLNumberFormatter : public platform::NumberFormatter {
    DL_OBJECT(DLNumberFormatter, platform::NumberFormatter)
public:
    QString stringForObjectValue(const platform::Value& value) const override;
    // Always succeeds; no error description is given.
    bool getObjectValue(platform::Value* value, const QString& string, QString* errorDescription) const override;

    double minValue() const { return m_minValue; }
    void setMinValue(double v) { m_minValue = v; }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double v) { m_maxValue = v; }
    double defaultValue() const { return m_defaultValue; }
    void setDefaultValue(double v) { m_defaultValue = v; }

private:
    double m_minValue = 0;
    double m_maxValue = 0;
    double m_defaultValue = 0;
};
