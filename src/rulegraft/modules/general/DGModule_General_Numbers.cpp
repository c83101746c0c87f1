// General: Numbers. The printing attributes of numbers (a precision, a
// forced fraction part, no suffix), numbers the user typed, colour
// components, whole numbers, not-a-number and the infinities. The rules are
// in GeneralNumbers.rules; the attribute handler is here.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <cmath>
#include <limits>

namespace {

// The number with the bound attributes set; anything but a number leaf is
// answered unchanged, without its wrapper. A precision is rounded up; one
// that is negative or no number leaves the number's own.
DGTreeRef numbersAttributes(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* value = bindings ? bindings->value(u"value") : nullptr;
    const DGNumber* number = value ? value->asNumber() : nullptr;
    if (!number)
        return DGTreeRef::retain(value);
    DGNumberAttributes attributes = number->attributes();
    if (const DGTree* precision = bindings->value(u"precision"); precision && precision->asNumber()) {
        const double rounded = std::ceil(precision->real());
        // Far beyond what the printer writes (13 digits), and still a count.
        constexpr double largest = 1e9;
        if (rounded >= 0)
            attributes.precision = std::uint64_t(std::min(rounded, largest));
    }
    if (const DGTree* forceFloat = bindings->value(u"forceFloat"))
        attributes.forceFloat = forceFloat->boolean();
    if (const DGTree* disableSuffix = bindings->value(u"disableSuffix"))
        attributes.disableSuffix = disableSuffix->boolean();
    return number->numberWithAttributes(attributes);
}

// A whole number in one step: what the attribute entry the integer used to
// become gives (no fraction digits, no forced fraction, no suffix; anything
// but a number leaf unwrapped), without the wrapper's rule application on
// the way. Android code writes a whole number for every colour channel.
DGTreeRef integerNumber(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* value = bindings ? bindings->value(u"value") : nullptr;
    const DGNumber* number = value ? value->asNumber() : nullptr;
    if (!number)
        return DGTreeRef::retain(value);
    DGNumberAttributes attributes = number->attributes();
    attributes.precision = 0;
    attributes.forceFloat = false;
    attributes.disableSuffix = true;
    return number->numberWithAttributes(attributes);
}

} // namespace

class DGModule_General_Numbers : public DGRuleFileModule {
public:
    DGModule_General_Numbers() : DGRuleFileModule(QStringLiteral("general/GeneralNumbers.rules")) {}
    QString name() const override { return QStringLiteral("General: Numbers"); }
    bool shouldLoad() const override { return true; }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return {{QStringLiteral("colorPrecision"), DGNumberWithUnsigned(configuration->colorPrecision())},
                {QStringLiteral("userLiteralPrecision"), DGNumberWithUnsigned(configuration->userLiteralPrecision())},
                {QStringLiteral("nan"), DGNumber::createWithReal(std::numeric_limits<double>::quiet_NaN())},
                {QStringLiteral("infinity"), DGNumber::createWithReal(std::numeric_limits<double>::infinity())},
                {QStringLiteral("negativeInfinity"), DGNumber::createWithReal(-std::numeric_limits<double>::infinity())}};
    }
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("numberAttributes"), numbersAttributes}, {QStringLiteral("integerNumber"), integerNumber}}, {}};
    }
};

DG_MODULE(DGModule_General_Numbers)
