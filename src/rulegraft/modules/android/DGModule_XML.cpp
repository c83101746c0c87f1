// XML. Trees of XML nodes (documents, elements, qualified names, attributes,
// namespace declarations, comments) printed as indented XML text. The rules
// are in XML.rules; the comment handler, which keeps a comment's text
// well-formed, is here.
#include "foundation/StringAdditions.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <QList>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The printed pieces of a comment's text, in order, with what XML 1.0 does
// not allow inside a comment taken out: "--" gets a space between the
// hyphens (also where one piece ends with a hyphen and the next begins with
// one, or with a negative number's sign) and the characters XML forbids are
// dropped. The names of the drawing's objects reach the file through
// comments, and one holding "--" or a control character would make the whole
// file unreadable. Anything that prints no text of its own (markers, nodes
// no rule knew) is kept in its place.
class XMLCommentText {
public:
    explicit XMLCommentText(const DGTree* content) { walk(content); }

    QList<DGTreeRef> takePieces()
    {
        flushText();
        return std::move(m_pieces);
    }

private:
    // Sequences are opened with a stack of their own: a comment's content is
    // whatever the rules made of it, however deep.
    void walk(const DGTree* root)
    {
        if (!root)
            return;
        std::vector<std::pair<const DGSequence*, std::size_t>> open;
        auto visit = [&](const DGTree* tree) {
            if (tree->kind() == DGTreeClass::Kind::Sequence)
                open.emplace_back(static_cast<const DGSequence*>(tree), 0);
            else
                piece(tree);
        };
        visit(root);
        while (!open.empty()) {
            auto& [sequence, index] = open.back();
            if (index == sequence->count()) {
                open.pop_back();
                continue;
            }
            visit(sequence->at(std::int64_t(index++)));
        }
    }

    void piece(const DGTree* tree)
    {
        if (const DGString* string = tree->asString()) {
            appendText(string->text());
            return;
        }
        if (const DGNumber* number = tree->asNumber()) {
            // A negative number (the printer writes "-0" for one that rounds
            // to zero from below) starts with a hyphen.
            if (endsWithHyphen() && !std::isnan(number->value()) && std::signbit(number->value()))
                m_text += u' ';
            flushText();
            m_pieces.append(DGTreeRef::retain(tree));
            m_lastHyphen = false;
            return;
        }
        flushText();
        if (tree->treeClass() == DGTreeClass::NewLine())
            m_lastHyphen = false;
        m_pieces.append(DGTreeRef::retain(tree));
    }

    void appendText(const QString& text)
    {
        const QString allowed = foundation::stringByRemovingCharactersXMLForbids(text);
        for (const QChar c : allowed) {
            if (c == u'-' && endsWithHyphen())
                m_text += u' ';
            m_text += c;
            m_lastHyphen = c == u'-';
        }
    }

    bool endsWithHyphen() const { return m_lastHyphen; }

    void flushText()
    {
        if (!m_text.isEmpty())
            m_pieces.append(DGString::createWithString(std::exchange(m_text, QString())));
    }

    QList<DGTreeRef> m_pieces;
    QString m_text;
    bool m_lastHyphen = false;
};

// Comment{content?} → "<!-- ", the content, " -->" and a line break. The
// text after the opening marker starts after its space, so a leading hyphen
// is harmless; one at the end is followed by the closing marker's space.
DGTreeRef xmlCommentHandler(const DGTree* tree, DGRuleBindingsPtr&)
{
    static const DGKey contentKey{"content"};
    const DGNode* node = tree ? tree->asNode() : nullptr;
    const DGTree* content = node ? node->child(contentKey) : nullptr;
    QList<DGTreeRef> printed;
    printed.append(DGString::createWithString(QStringLiteral("<!-- ")));
    printed.append(XMLCommentText(content).takePieces());
    printed.append(DGString::createWithString(QStringLiteral(" -->")));
    printed.append(DGNode::create(DGTreeClass::NewLine()));
    return DGSequence::createWithChildren(printed);
}

} // namespace

class DGModule_XML : public DGRuleFileModule {
public:
    DGModule_XML() : DGRuleFileModule(QStringLiteral("android/XML.rules")) {}
    QString name() const override { return QStringLiteral("XML"); }
    bool shouldLoad() const override { return configuration() && configuration()->isXML(); }

protected:
    DGRuleFile::Code code() const override { return {{{QStringLiteral("xmlComment"), xmlCommentHandler}}, {}}; }
};

DG_MODULE(DGModule_XML)
