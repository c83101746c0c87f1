// Objective-C: Methods. Method and constructor declarations, constructions
// by alloc and init or by a class message, constructor bodies and C
// functions (structure calls, prototypes, enumeration functions) when
// composing; prefixes, the return type, message sends, "extern" and the
// selector's argument list when unparsing. The rules are in
// ObjectiveCMethods.rules; the argument list's handler is here. The two
// spaces around the return type are the configuration's when the module is
// loaded; the space after each argument's ":" is read each time a list is
// laid out.
#include "rulegraft/DGStringAdditions.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGTree.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <QList>

#include <optional>

namespace {

QString methodsText(const DGTree* tree)
{
    const std::optional<QString> text = tree ? tree->string() : std::nullopt;
    return text ? *text : QString();
}

void methodsAppendText(QList<DGTreeRef>& pieces, const QString& text)
{
    if (!text.isEmpty())
        pieces.append(DGString::createWithString(text));
}

// The argument list of a selector: the joiner and the first label glued to
// the method name with their first letters upper-cased, every later label
// after a blank, each label followed by ":" and the configured space, then
// "(type)identifier" for a declared argument or the value for a sent one.
// A label stands in for a missing identifier and the other way round. The
// configuration is held by the rule and read at every run. An empty list
// deletes the node.
DGRuleHandler methodsArgumentsHandler(DGConfigurationPtr configuration)
{
    return [configuration](const DGTree*, DGRuleBindingsPtr& bindings) -> DGTreeRef {
        static const DGKey nameKey(u"name");
        static const DGKey identifierKey(u"identifier");
        static const DGKey typeKey(u"type");
        static const DGKey valueKey(u"value");
        const DGTree* arguments = bindings ? bindings->value(u"arguments") : nullptr;
        if (!arguments)
            arguments = bindings ? bindings->value(u"argument") : nullptr;
        const DGRef<DGSequence> list = arguments ? arguments->asSequence() : DGRef<DGSequence>();
        if (!list || list->isEmpty())
            return DGTreeRef();

        const QString space = configuration->spaceAfterMethodArgument();
        QList<DGTreeRef> pieces;
        methodsAppendText(pieces,
                          DGStringHelpers::stringWithCapitalizedFirstLetter(methodsText(bindings->value(u"joiner"))));
        bool first = true;
        for (const DGTree* element : *list) {
            const DGNode* node = element->asNode();
            const DGTree* name = DGNodeChildForKey(node, nameKey);
            const DGTree* identifier = DGNodeChildForKey(node, identifierKey);
            if (!name)
                name = identifier;
            if (!identifier)
                identifier = name;
            if (first) {
                methodsAppendText(pieces, DGStringHelpers::stringWithCapitalizedFirstLetter(methodsText(name)));
            } else {
                pieces.append(DGString::createWithString(QStringLiteral(" ")));
                methodsAppendText(pieces, methodsText(name));
            }
            first = false;
            methodsAppendText(pieces, QStringLiteral(":") + space);
            if (const DGTree* type = DGNodeChildForKey(node, typeKey)) {
                pieces.append(DGString::createWithString(QStringLiteral("(")));
                pieces.append(DGTreeRef::retain(type));
                pieces.append(DGString::createWithString(QStringLiteral(")")));
                // Neither identifier nor label: the null leaf, which prints
                // as the printer's nil constant.
                pieces.append(identifier ? DGTreeRef::retain(identifier) : DGNullTree());
            } else if (const DGTree* value = DGNodeChildForKey(node, valueKey)) {
                pieces.append(DGTreeRef::retain(value));
            }
        }
        return DGSequence::createWithChildren(pieces);
    };
}

} // namespace

class DGModule_ObjectiveC_Methods : public DGRuleFileModule {
public:
    DGModule_ObjectiveC_Methods() : DGRuleFileModule(QStringLiteral("objc/ObjectiveCMethods.rules")) {}
    QString name() const override { return QStringLiteral("Objective-C: Methods"); }
    bool shouldLoad() const override { return configurationOrDefault()->isObjectiveC(); }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return {{QStringLiteral("spaceBeforeMethodType"), DGString::createWithString(configuration->spaceBeforeMethodType())},
                {QStringLiteral("spaceAfterMethodType"), DGString::createWithString(configuration->spaceAfterMethodType())}};
    }
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("methodArguments"), methodsArgumentsHandler(configurationOrDefault())}}, {}};
    }
};

DG_MODULE(DGModule_ObjectiveC_Methods)
