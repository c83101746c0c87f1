// Java: Structure. Output files, comments, statement ends, blocks, control
// flow, classes and enums in their Java form; drawing-method bodies and test
// fragments handed on to the Android transform, canvas-cache and rectangle
// rules. The rules are in JavaStructure.rules; the handlers that keep
// comments safe from javac's Unicode escapes and a JavaDoc comment from its
// own end are here.
#include "rulegraft/modules/java/DGJavaComments.h"

#include "rulegraft/core/DGContainers.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <QList>

#include <utility>

namespace {

// What the text written so far ends in: the run of backslashes, and
// whether its last character is a "*".
struct JavaCommentState {
    DGJavaComment comment = DGJavaComment::Line;
    qsizetype run = 0;
    bool afterStar = false;
};

// Adds the text of a string leaf to `out`, `state` being what was written
// just before it, and brings the state up to its end.
void appendJavaCommentSafe(QStringView text, JavaCommentState& state, QString& out)
{
    out.reserve(out.size() + text.size());
    for (const QChar c : text) {
        if (c == u'\\') {
            ++state.run;
        } else {
            if (c == u'u' && state.run > 0)
                out.append(QString(state.run, u'\\'));
            state.run = 0;
        }
        if (c == u'/' && state.afterStar && state.comment == DGJavaComment::Block)
            out.append(QStringLiteral("&#47;"));
        else
            out.append(c);
        state.afterStar = c == u'*';
    }
}

bool javaCommentPrintsNothing(const DGTree* tree)
{
    const DGNode* node = tree->asNode();
    if (!node)
        return false;
    const QString& type = node->type();
    return type == u"InlineBegin" || type == u"InlineEnd" || type == u"IndentBegin" || type == u"IndentEnd";
}

DGTreeRef javaCommentSafe(const DGTree* tree, JavaCommentState& state)
{
    if (const DGString* leaf = tree->asString()) {
        QString out;
        appendJavaCommentSafe(leaf->text(), state, out);
        return out == leaf->text() ? DGTreeRef::retain(tree) : DGTreeRef(DGString::createWithString(out));
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        const DGRef<DGSequence> sequence = tree->asSequence();
        QList<DGTreeRef> elements;
        elements.reserve(qsizetype(sequence->count()));
        bool changed = false;
        for (const DGTree* element : *sequence) {
            DGTreeRef safe = element ? javaCommentSafe(element, state) : DGTreeRef();
            changed = changed || safe.get() != element;
            elements.append(std::move(safe));
        }
        return changed ? DGTreeRef(DGSequence::createWithChildren(elements)) : DGTreeRef::retain(tree);
    }
    if (!javaCommentPrintsNothing(tree))
        state = JavaCommentState{state.comment};
    return DGTreeRef::retain(tree);
}

DGRuleHandler javaCommentTextHandler(DGJavaComment comment)
{
    return [comment](const DGTree*, DGRuleBindingsPtr& bindings) -> DGTreeRef {
        const DGTree* text = bindings ? bindings->value(u"text") : nullptr;
        return text ? DGJavaCommentSafeTree(text, comment) : DGTreeRef();
    };
}

} // namespace

QString DGJavaCommentSafeText(QStringView text, DGJavaComment comment)
{
    QString out;
    JavaCommentState state{comment};
    appendJavaCommentSafe(text, state, out);
    return out;
}

DGTreeRef DGJavaCommentSafeTree(const DGTree* tree, DGJavaComment comment)
{
    if (!tree)
        return {};
    JavaCommentState state{comment};
    return javaCommentSafe(tree, state);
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
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("javaCommentText"), javaCommentTextHandler(DGJavaComment::Line)},
                 {QStringLiteral("javaBlockCommentText"), javaCommentTextHandler(DGJavaComment::Block)}},
                {}};
    }
};

DG_MODULE(DGModule_Java_Structure)
