// Java. Calls, constructions, arrays of a size, static constants and return
// types as Java; comments and integer conversions while composing. The
// rules are in Java.rules; the handler that turns the general modules'
// argument nodes into Java's positional arguments is here.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <QList>

namespace {

// One argument as Java passes it: a declared parameter (with a type) by its
// identifier, or the null leaf without one; a passed value by its value, or
// the empty string leaf without one; anything else as it is.
DGTreeRef javaPassedArgument(const DGTree* argument)
{
    const DGNode* node = argument ? argument->asNode() : nullptr;
    if (!node || node->type() != u"MethodArgument")
        return DGTreeRef::retain(argument);
    if (node->child(DGKey(u"type"))) {
        const DGTree* identifier = node->child(DGKey(u"identifier"));
        return identifier ? DGTreeRef::retain(identifier) : DGNullTree();
    }
    const DGTree* value = node->child(DGKey(u"value"));
    return value ? DGTreeRef::retain(value) : DGTreeRef(DGString::createWithString(QString()));
}

DGTreeRef unwrapMethodArgumentNodesHandler(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* arguments = bindings ? bindings->value(u"arguments") : nullptr;
    QList<DGTreeRef> passed;
    if (arguments) {
        const DGRef<DGSequence> sequence = arguments->asSequence();
        passed.reserve(qsizetype(sequence->count()));
        for (const DGTree* argument : *sequence)
            passed.append(javaPassedArgument(argument));
    }
    return DGSequence::createWithChildren(passed);
}

} // namespace

class DGModule_Java : public DGRuleFileModule {
public:
    DGModule_Java() : DGRuleFileModule(QStringLiteral("java/Java.rules")) {}
    QString name() const override { return QStringLiteral("Java"); }
    bool shouldLoad() const override { return configuration() && configuration()->isJava(); }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("unwrapMethodArgumentNodes"), unwrapMethodArgumentNodesHandler}}, {}};
    }
};

DG_MODULE(DGModule_Java)
