// Swift: Literals. Collections, option sets, number arrays, closures, Core
// Foundation arrays and structure constructors reshaped when composing;
// string literals, true/false/nil (the printer's constants too), receivers,
// pairs, selectors, brackets, options, boxed values and enumeration cases
// printed when unparsing. The rules are in SwiftLiterals.rules; the string
// literal's handler is here. The rules read no configuration.
#include "rulegraft/core/DGLog.h"
#include "rulegraft/core/DGStringHelpers.h"
#include "rulegraft/core/DGTree.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <algorithm>
#include <optional>

namespace {

// The bound content's text escaped between double quotes, as Objective-C
// escapes it but without the at sign. A content without text (a number, a
// node, a sequence holding one) is a producer's fault: it is reported and
// the literal still printed, as "(null)", so that the generation goes on.
DGTreeRef swiftStringLiteral(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* content = bindings ? bindings->value(u"string") : nullptr;
    const std::optional<QString> text = content ? content->string() : std::nullopt;
    if (!text) {
        DGLogAssertionFailure(u"-[DGModule_Swift_Literals unparsingRules]",
                              QStringLiteral("Matched tree with no string representation: ")
                                  + (content ? content->description() : QStringLiteral("(null)")));
    }
    const QString escaped = text ? DGStringHelpers::escapedStringForObjectiveC(*text) : QStringLiteral("(null)");
    return DGString::createWithString(QStringLiteral("\"") + escaped + u'"');
}

// An enumeration case of the platform's C enumerations as Swift imports it:
// the run of capitals it starts with lowered, but for the last one of a
// longer run that starts the next word. Lowering only the first letter
// gave ".xOR" for XOR, which is no case of the enumeration.
DGTreeRef swiftCaseName(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* string = bindings ? bindings->value(u"string") : nullptr;
    const std::optional<QString> text = string ? string->string() : std::nullopt;
    if (!text)
        return DGTreeRef::retain(DGNull::shared());
    QString name = *text;
    qsizetype capitals = 0;
    while (capitals < name.size() && name[capitals].isUpper())
        ++capitals;
    if (capitals > 1 && capitals < name.size() && name[capitals].isLower())
        --capitals;
    for (qsizetype i = 0; i < std::max<qsizetype>(capitals, 1) && i < name.size(); ++i)
        name[i] = name[i].toLower();
    return DGString::createWithString(name);
}

} // namespace

class DGModule_Swift_Literals : public DGRuleFileModule {
public:
    DGModule_Swift_Literals() : DGRuleFileModule(QStringLiteral("swift/SwiftLiterals.rules")) {}
    QString name() const override { return QStringLiteral("Swift: Literals"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSwift(); }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("stringLiteral"), swiftStringLiteral}, {QStringLiteral("swiftCaseName"), swiftCaseName}},
                {}};
    }
};

DG_MODULE(DGModule_Swift_Literals)
