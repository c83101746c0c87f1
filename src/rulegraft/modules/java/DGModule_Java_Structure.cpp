// Java: Structure. Output files, comments, statement ends, blocks, control
// flow, classes and enums in their Java form; drawing-method bodies and test
// fragments handed on to the Android transform, canvas-cache and rectangle
// rules. The rules are in JavaStructure.rules; the handler that keeps
// comments safe from javac's Unicode escapes is here.
#include "rulegraft/modules/java/DGJavaComments.h"

#include "rulegraft/core/DGContainers.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <QList>

#include <utility>

namespace {

// Adds the text of a string leaf to `out`, `run` being the backslashes
// written just before it; answers the run at its end.
qsizetype appendJavaCommentSafe(QStringView text, qsizetype run, QString& out)
{
    out.reserve(out.size() + text.size());
    for (const QChar c : text) {
        if (c == u'\\') {
            ++run;
        } else {
            if (c == u'u' && run > 0)
                out.append(QString(run, u'\\'));
            run = 0;
        }
        out.append(c);
    }
    return run;
}

bool javaCommentPrintsNothing(const DGTree* tree)
{
    const DGNode* node = tree->asNode();
    if (!node)
        return false;
    const QString& type = node->type();
    return type == u"InlineBegin" || type == u"InlineEnd" || type == u"IndentBegin" || type == u"IndentEnd";
}

DGTreeRef javaCommentSafe(const DGTree* tree, qsizetype& run)
{
    if (const DGString* leaf = tree->asString()) {
        QString out;
        run = appendJavaCommentSafe(leaf->text(), run, out);
        return out == leaf->text() ? DGTreeRef::retain(tree) : DGTreeRef(DGString::createWithString(out));
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        const DGRef<DGSequence> sequence = tree->asSequence();
        QList<DGTreeRef> elements;
        elements.reserve(qsizetype(sequence->count()));
        bool changed = false;
        for (const DGTree* element : *sequence) {
            DGTreeRef safe = element ? javaCommentSafe(element, run) : DGTreeRef();
            changed = changed || safe.get() != element;
            elements.append(std::move(safe));
        }
        return changed ? DGTreeRef(DGSequence::createWithChildren(elements)) : DGTreeRef::retain(tree);
    }
    if (!javaCommentPrintsNothing(tree))
        run = 0;
    return DGTreeRef::retain(tree);
}

DGTreeRef javaCommentTextHandler(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* text = bindings ? bindings->value(u"text") : nullptr;
    return text ? DGJavaCommentSafeTree(text) : DGTreeRef();
}

} // namespace

QString DGJavaCommentSafeText(QStringView text)
{
    QString out;
    appendJavaCommentSafe(text, 0, out);
    return out;
}

DGTreeRef DGJavaCommentSafeTree(const DGTree* tree)
{
    if (!tree)
        return {};
    qsizetype run = 0;
    return javaCommentSafe(tree, run);
}

class DGModule_Java_Structure : public DGRuleFileModule {
public:
    DGModule_Java_Structure() : DGRuleFileModule(QStringLiteral("java/JavaStructure.rules")) {}
    QString name() const override { return QStringLiteral("Java: Structure"); }
    bool shouldLoad() const override { return configuration() && configuration()->isJava(); }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        return {{QStringLiteral("stringBeforeScope"),
                 DGString::createWithString(configurationOrDefault()->stringBeforeScope())}};
    }
    DGRuleFile::Code code() const override { return {{{QStringLiteral("javaCommentText"), javaCommentTextHandler}}, {}}; }
};

DG_MODULE(DGModule_Java_Structure)
