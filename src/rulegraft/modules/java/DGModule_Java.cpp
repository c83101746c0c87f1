// Java. Calls, constructions, arrays of a size, static constants and return
// types as Java; comments and integer conversions while composing. The
// rules are in Java.rules; the handler that turns the general modules'
// argument nodes into Java's positional arguments is here.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGParser.h"
#include "rulegraft/core/DGPattern.h"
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

// A call and a construction are written by one handler each rather than by
// the chain of templates they used to be (the receiver and its dot, the
// argument list, the positional arguments, the list joined with its
// separators): that chain made about six rule applications per call, each
// result walked again, and a canvas's code holds thousands of calls. The
// result is the very tree the chain gave, handed to the rewriter as a
// placeholder so that it is not walked again: its receiver, name, type and
// arguments are parts of the matched tree, rewritten already, and its
// pieces are the texts and markers the chain's rules end in, which no rule
// changes.
struct DGJavaCallPieces {
    DGTreeRef dot = DGParser::treeFromString(QStringLiteral("."));
    DGTreeRef separator = DGSequence::createWithChildren(
        {DGParser::treeFromString(QStringLiteral(",")), DGParser::treeFromString(QStringLiteral("_"))});
    DGTreeRef space = DGParser::treeFromString(QStringLiteral("_"));
    DGTreeRef open = DGString::createWithString(QStringLiteral("("));
    DGTreeRef close = DGString::createWithString(QStringLiteral(")"));
    DGTreeRef newWord = DGString::createWithString(QStringLiteral("new"));
    DGTreeRef indentBegin = DGNode::create(DGNode_classForType(u"IndentBegin"));
    DGTreeRef indentEnd = DGNode::create(DGNode_classForType(u"IndentEnd"));
    QString writtenName = QStringLiteral("#java");
    DGTreeRef written = DGPattern::bindingNamed(writtenName);

    static const DGJavaCallPieces& shared()
    {
        static const DGJavaCallPieces pieces;
        return pieces;
    }
};

// The arguments as the argument list wrote them: the passed arguments
// joined by a separator each; an empty sequence without any.
DGTreeRef javaArgumentList(const DGTree* arguments)
{
    if (!arguments)
        return DGSequence::createWithChildren({});
    const DGRef<DGSequence> sequence = arguments->asSequence();
    const std::size_t count = sequence->count();
    if (count == 0)
        return DGSequence::createWithChildren({});
    const DGTreeRef& separator = DGJavaCallPieces::shared().separator;
    return DGSequence::createWithCount(2 * count - 1, [&](std::size_t i) {
        return i % 2 ? separator : javaPassedArgument(sequence->at(std::int64_t(i / 2)));
    });
}

// The written tree handed to the rewriter as a placeholder bound to it, so
// its walk is one step.
DGTreeRef javaHandedOver(DGRuleBindingsPtr& bindings, DGTreeRef written)
{
    const DGJavaCallPieces& pieces = DGJavaCallPieces::shared();
    if (!bindings)
        bindings = DGRuleBindings::make();
    bindings->insert(pieces.writtenName, std::move(written));
    return pieces.written;
}

DGTreeRef javaCallHandler(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGJavaCallPieces& pieces = DGJavaCallPieces::shared();
    const DGTree* receiver = bindings ? bindings->value(u"receiver") : nullptr;
    const DGTree* name = bindings ? bindings->value(u"name") : nullptr;
    const DGTree* arguments = bindings ? bindings->value(u"arguments") : nullptr;
    if (!name)
        return DGTreeRef::retain(tree);
    // No receiver, an empty one or the null leaf: the name alone.
    static const DGTreeRef nullLeaf = DGNullTree();
    const bool receiverWritten = !DGTreeIsEmpty(receiver) && !receiver->isEqual(nullLeaf.get());
    DGTreeRef written =
        receiverWritten
            ? DGSequence::createWithChildren({DGSequence::createWithChildren({DGTreeRef::retain(receiver), pieces.dot}),
                                              DGTreeRef::retain(name), pieces.open, pieces.indentBegin,
                                              javaArgumentList(arguments), pieces.close, pieces.indentEnd})
            : DGSequence::createWithChildren({DGTreeRef::retain(name), pieces.open, pieces.indentBegin,
                                              javaArgumentList(arguments), pieces.close, pieces.indentEnd});
    return javaHandedOver(bindings, std::move(written));
}

DGTreeRef javaConstructHandler(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGJavaCallPieces& pieces = DGJavaCallPieces::shared();
    const DGTree* type = bindings ? bindings->value(u"type") : nullptr;
    const DGTree* arguments = bindings ? bindings->value(u"arguments") : nullptr;
    if (!type)
        return DGTreeRef::retain(tree);
    return javaHandedOver(bindings, DGSequence::createWithChildren({pieces.newWord, pieces.space, DGTreeRef::retain(type),
                                                                     pieces.open, pieces.indentBegin,
                                                                     javaArgumentList(arguments), pieces.close,
                                                                     pieces.indentEnd}));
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
        return {{{QStringLiteral("unwrapMethodArgumentNodes"), unwrapMethodArgumentNodesHandler},
                 {QStringLiteral("javaCall"), javaCallHandler},
                 {QStringLiteral("javaConstruct"), javaConstructHandler}},
                {}};
    }
};

DG_MODULE(DGModule_Java)
