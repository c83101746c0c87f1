// Objective-C: Literals. Collections, option sets, C number arrays, block
// literals and structure constructors reshaped when composing; string
// literals, YES/NO/nil (the printer's constants too), receivers, pairs,
// selectors, braces, options, boxing, enumeration constants, structure
// functions and text-attribute names printed when unparsing. The rules are
// in ObjectiveCLiterals.rules; the string literal's handler is here. The
// rules read no configuration.
#include "rulegraft/core/DGLog.h"
#include "rulegraft/core/DGStringHelpers.h"
#include "rulegraft/core/DGTree.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <optional>

namespace {

// The bound content's text escaped between "@\"" and "\"". A content
// without text (a number, a node, a sequence holding one) is a producer's
// fault: it is reported and the literal still printed, as @"(null)", so
// that the generation goes on.
DGTreeRef literalsStringLiteral(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* content = bindings ? bindings->value(u"string") : nullptr;
    const std::optional<QString> text = content ? content->string() : std::nullopt;
    if (!text) {
        DGLogAssertionFailure(u"-[DGModule_ObjectiveC_Literals unparsingRules]",
                              QStringLiteral("Matched tree with no string representation: ")
                                  + (content ? content->description() : QStringLiteral("(null)")));
    }
    const QString escaped = text ? DGStringHelpers::escapedStringForObjectiveC(*text) : QStringLiteral("(null)");
    return DGString::createWithString(QStringLiteral("@\"") + escaped + u'"');
}

} // namespace

class DGModule_ObjectiveC_Literals : public DGRuleFileModule {
public:
    DGModule_ObjectiveC_Literals() : DGRuleFileModule(QStringLiteral("objc/ObjectiveCLiterals.rules")) {}
    QString name() const override { return QStringLiteral("Objective-C: Literals"); }
    bool shouldLoad() const override { return configurationOrDefault()->isObjectiveC(); }

protected:
    DGRuleFile::Code code() const override { return {{{QStringLiteral("stringLiteral"), literalsStringLiteral}}, {}}; }
};

DG_MODULE(DGModule_ObjectiveC_Literals)
