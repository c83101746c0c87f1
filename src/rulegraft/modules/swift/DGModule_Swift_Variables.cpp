// Swift: Variables. Declarations, assignments, property writes, number
// arrays, closure variables, stored and class properties and a method's
// cached result reshaped when composing; declarations with "let" or "var",
// typed assignments, property access, raw enumeration values, the outlet
// attribute, the local cache's name and the system colours printed when
// unparsing. The rules are in SwiftVariables.rules; the system colour's
// name handler is here. The rules read no configuration.
#include "rulegraft/core/DGTree.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <optional>

namespace {

// The Swift name of a system colour: the selector's text without a
// trailing "Color" ("redColor" gives "red"); the null leaf, which prints
// as nil, for a selector without text.
DGTreeRef swiftSystemColorMethodName(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* selector = bindings ? bindings->value(u"selector") : nullptr;
    std::optional<QString> text = selector ? selector->string() : std::nullopt;
    if (!text)
        return DGTreeRef::retain(DGNull::shared());
    if (text->endsWith(QLatin1String("Color"), Qt::CaseSensitive))
        text->chop(5);
    return DGString::createWithString(*text);
}

} // namespace

class DGModule_Swift_Variables : public DGRuleFileModule {
public:
    DGModule_Swift_Variables() : DGRuleFileModule(QStringLiteral("swift/SwiftVariables.rules")) {}
    QString name() const override { return QStringLiteral("Swift: Variables"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSwift(); }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("systemColorMethodName"), swiftSystemColorMethodName}}, {}};
    }
};

DG_MODULE(DGModule_Swift_Variables)
