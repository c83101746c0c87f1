// Code: Methods (Java). Method definitions, method headers and call
// statements in Java. The map is in JavaMethods.rules; the argument list of
// a header, whose elements are read child by child, is made here.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGLog.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <QList>

namespace {

// "(", each argument's type, a space and identifier (the null leaf without
// one), separated by ", ", then ")". `arguments` wins over `argument`, even
// when it is empty; a single tree counts as the list of it. An element that
// is no node, or has no type, cannot be declared: it is reported and left
// out, so the header stays valid Java.
DGTreeRef methodArgumentsDeclarationHandler(const DGTree*, DGRuleBindingsPtr& bindings)
{
    static const DGKey typeKey(u"type");
    static const DGKey identifierKey(u"identifier");
    const DGTree* arguments = bindings ? bindings->value(u"arguments") : nullptr;
    const DGTree* argument = bindings ? bindings->value(u"argument") : nullptr;
    const DGTree* list = arguments ? arguments : argument;
    const DGRef<DGSequence> elements = list ? list->asSequence() : DGRef<DGSequence>();

    QList<DGTreeRef> out;
    out.append(DGString::createWithString(QStringLiteral("(")));
    bool first = true;
    if (elements) {
        for (const DGTree* element : *elements) {
            const DGNode* node = element ? element->asNode() : nullptr;
            const DGTree* type = node ? node->child(typeKey) : nullptr;
            if (!type) {
                DGLogAssertionFailure(u"ruleForMethodArgumentsDeclaration",
                                      QStringLiteral("Method argument without a type left out: %1")
                                          .arg(element ? element->description() : QStringLiteral("(none)")));
                continue;
            }
            if (!first)
                out.append(DGString::createWithString(QStringLiteral(", ")));
            first = false;
            out.append(DGTreeRef::retain(type));
            out.append(DGString::createWithString(QStringLiteral(" ")));
            const DGTree* identifier = node->child(identifierKey);
            out.append(identifier ? DGTreeRef::retain(identifier) : DGNullTree());
        }
    }
    out.append(DGString::createWithString(QStringLiteral(")")));
    return DGSequence::createWithChildren(out);
}

} // namespace

class DGModule_Code_Methods_Java : public DGRuleFileModule {
public:
    DGModule_Code_Methods_Java() : DGRuleFileModule(QStringLiteral("java/JavaMethods.rules")) {}
    QString name() const override { return QStringLiteral("Code: Methods (Java)"); }
    bool shouldLoad() const override { return configuration() && configuration()->isJava(); }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("methodArgumentsDeclaration"), methodArgumentsDeclarationHandler}}, {}};
    }
};

DG_MODULE(DGModule_Code_Methods_Java)
