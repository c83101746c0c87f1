// Swift: Methods. Method and constructor declarations, constructor bodies,
// structure and enumeration functions and case-sensitive or structure
// properties reshaped when composing; the method prefixes, the constructor
// keyword, method and initialiser calls and argument lists printed when
// unparsing. The rules are in SwiftMethods.rules; the argument-list handler
// is here. The rules read no configuration.
#include "rulegraft/DGStringAdditions.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGTree.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <optional>

namespace {

// A switch of an argument list: YES only for the boolean leaf true, and
// when the list does not say.
bool methodArgumentsSwitch(const DGRuleBindingsPtr& bindings, QStringView name)
{
    const DGTree* tree = bindings ? bindings->value(name) : nullptr;
    return !tree || tree->boolean();
}

std::optional<QString> methodArgumentsText(const DGTree* tree)
{
    return tree ? tree->string() : std::nullopt;
}

// Label and identifier print once when they read the same, or when neither
// has a text to tell them apart.
bool methodArgumentsSame(const DGTree* name, const DGTree* identifier)
{
    return methodArgumentsText(name) == methodArgumentsText(identifier);
}

// An argument list in parentheses, separated by ", ": in calls each value
// after its label, in declarations each parameter as label, identifier,
// type and default value. Attached, the joiner and the first label are
// glued (upper-cased) to the method name and the first argument shows no
// label; detached, every argument shows its label, and needsFirstLabel lets
// the first parameter show a distinct identifier after it. An argument
// whose isOnNewLine is true starts a new line. The values and types are
// printable already: this rule runs after the list's children are unparsed.
DGTreeRef swiftMethodArguments(const DGTree*, DGRuleBindingsPtr& bindings)
{
    static const DGKey nameKey(u"name");
    static const DGKey identifierKey(u"identifier");
    static const DGKey typeKey(u"type");
    static const DGKey valueKey(u"value");
    static const DGKey isOnNewLineKey(u"isOnNewLine");

    const DGTree* arguments = bindings ? bindings->value(u"arguments") : nullptr;
    if (!arguments)
        arguments = bindings ? bindings->value(u"argument") : nullptr;
    const DGRef<DGSequence> list = arguments ? arguments->asSequence() : DGRef<DGSequence>();
    if (!list || list->count() == 0)
        return DGString::createWithString(QStringLiteral("()"));

    const bool attached = methodArgumentsSwitch(bindings, u"isAttached");
    const bool needsFirstLabel = methodArgumentsSwitch(bindings, u"needsFirstLabel");

    QList<DGTreeRef> pieces;
    const auto text = [&pieces](const QString& string) { pieces.append(DGString::createWithString(string)); };
    const auto tree = [&pieces](const DGTree* piece) { pieces.append(DGTreeRef::retain(piece)); };

    if (attached) {
        const DGTree* joiner = bindings->value(u"joiner");
        text(DGStringHelpers::stringWithCapitalizedFirstLetter(methodArgumentsText(joiner).value_or(QString())));
    }
    for (std::size_t index = 0; index < list->count(); ++index) {
        const DGNode* argument = list->at(std::int64_t(index))->asNode();
        const DGTree* name = DGNodeChildForKey(argument, nameKey);
        const DGTree* identifier = DGNodeChildForKey(argument, identifierKey);
        if (!identifier)
            identifier = name;
        if (!name)
            name = identifier;
        const DGTree* type = DGNodeChildForKey(argument, typeKey);
        const DGTree* value = DGNodeChildForKey(argument, valueKey);
        const DGTree* isOnNewLine = DGNodeChildForKey(argument, isOnNewLineKey);
        const bool onNewLine = isOnNewLine && isOnNewLine->boolean();
        const auto typeAndValue = [&] {
            if (type) {
                tree(type);
                if (value) {
                    text(QStringLiteral(" = "));
                    tree(value);
                }
            } else if (value) {
                tree(value);
            }
        };

        if (index == 0 && attached) {
            text(DGStringHelpers::stringWithCapitalizedFirstLetter(methodArgumentsText(name).value_or(QString())) + u'(');
            if (onNewLine)
                pieces.append(DGNode::create(DGTreeClass::NewLine()));
            if (type) {
                if (identifier) {
                    tree(identifier);
                    text(QStringLiteral(": "));
                    tree(type);
                }
                if (value) {
                    text(QStringLiteral(" = "));
                    tree(value);
                }
            } else if (value) {
                tree(value);
            }
            continue;
        }

        text(index == 0 ? QStringLiteral("(") : QStringLiteral(", "));
        if (onNewLine)
            pieces.append(DGNode::create(DGTreeClass::NewLine()));
        if (!identifier) {
            if (value)
                tree(value);
            continue;
        }
        tree(name);
        const bool showsIdentifier = type && !methodArgumentsSame(name, identifier) && (index > 0 || needsFirstLabel);
        if (showsIdentifier) {
            // A first label that is the empty text is no label: no blank
            // before the identifier. A later one keeps it.
            if (index > 0 || methodArgumentsText(name) != QString())
                text(QStringLiteral(" "));
            tree(identifier);
        }
        text(QStringLiteral(": "));
        typeAndValue();
    }
    text(QStringLiteral(")"));
    return DGSequence::createWithChildren(pieces);
}

} // namespace

class DGModule_Swift_Methods : public DGRuleFileModule {
public:
    DGModule_Swift_Methods() : DGRuleFileModule(QStringLiteral("swift/SwiftMethods.rules")) {}
    QString name() const override { return QStringLiteral("Swift: Methods"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSwift(); }

protected:
    DGRuleFile::Code code() const override { return {{{QStringLiteral("methodArguments"), swiftMethodArguments}}, {}}; }
};

DG_MODULE(DGModule_Swift_Methods)
