// Colors: Detection and Colors: Formatting. The predefined colours
// recognised in hue-based colours, the generic colour constructors, and
// colours written as hexadecimal text. The rules are in
// ColorsDetection.rules and ColorsFormatting.rules; the handler that writes
// one component as two hexadecimal digits is here.
#include "rulegraft/modules/DGRuleFile.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A colour component (0 to 1) as two upper-case hexadecimal digits: times
// 255, rounded half away from zero, the low eight bits of the 32-bit
// integer. Nothing is clamped, so a component outside 0 to 1 wraps modulo
// 256 (1.2 gives "32"); what is no number (NaN, a tree that is no number
// leaf) and what no 32-bit integer holds give "00".
DGTreeRef DGColorsByteFromFloat(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* component = bindings ? bindings->value(u"float") : nullptr;
    const double scaled = std::round((component ? component->real() : std::numeric_limits<double>::quiet_NaN()) * 255.0);
    std::uint32_t byte = 0;
    if (std::isfinite(scaled) && scaled >= double(std::numeric_limits<std::int32_t>::min()) &&
        scaled <= double(std::numeric_limits<std::int32_t>::max()))
        byte = std::uint32_t(std::int32_t(scaled)) & 0xFFu;
    static const char digits[] = "0123456789ABCDEF";
    const QChar text[2] = {QChar::fromLatin1(digits[byte >> 4]), QChar::fromLatin1(digits[byte & 0xFu])};
    return DGString::createWithString(QString(text, 2));
}

} // namespace

class DGModule_Colors_Detection : public DGRuleFileModule {
public:
    DGModule_Colors_Detection() : DGRuleFileModule(QStringLiteral("general/ColorsDetection.rules")) {}
    QString name() const override { return QStringLiteral("Colors: Detection"); }
    bool shouldLoad() const override { return true; }
};

DG_MODULE(DGModule_Colors_Detection)

class DGModule_Colors_Formatting : public DGRuleFileModule {
public:
    DGModule_Colors_Formatting() : DGRuleFileModule(QStringLiteral("general/ColorsFormatting.rules")) {}
    QString name() const override { return QStringLiteral("Colors: Formatting"); }
    bool shouldLoad() const override { return true; }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("ruleForByteFromFloat"), DGColorsByteFromFloat}}, {}};
    }
};

DG_MODULE(DGModule_Colors_Formatting)
