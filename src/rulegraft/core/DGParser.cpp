/*
 * Reads a template line into a tree in one pass from left to right, then lets a rewriter fill its
 * holes. Each turn of the loop looks at one character, consumes at least that one and adds at most
 * one piece. Placeholder and line-feed nodes are shared for the whole process, and the same
 * placeholder node later serves as the pattern that finds the holes.
 */
#include "rulegraft/core/DGParser.h"

#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGPattern.h"
#include "rulegraft/core/DGRewriter.h"

#include <QList>

namespace {

// Must list every character that has a branch of its own in treeFromString; one left out would be
// swallowed in the middle of a plain run.
bool isSpecialTemplateCharacter(QChar c)
{
    return c == u'~' || c == u'#' || c == u'$' || c == u'\n';
}

// Letters and digits of any script, surrogate pairs read as one character.
// Gives the length of the run that starts at `from`.
qsizetype alphanumericRunLength(const QString& text, qsizetype from)
{
    qsizetype i = from;
    const qsizetype n = text.size();
    while (i < n) {
        char32_t code = text.at(i).unicode();
        qsizetype width = 1;
        // A high surrogate without its partner keeps width 1 and is no letter, so it ends the run.
        if (QChar::isHighSurrogate(code) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        if (!QChar::isLetterOrNumber(code))
            break;
        i += width;
    }
    // Counted in UTF-16 units, not characters, as text.mid and the caller's index need.
    return i - from;
}

} // namespace

DGTreeRef DGParser::placeholder()
{
    static const DGTree* shared = DGTree::keepForever(DGNode::create(DGNode_classForType(u"ParserPlaceholder")));
    return DGTreeRef::retain(shared);
}

DGTreeRef DGParser::treeFromString(const QString& text)
{
    if (text.isEmpty())
        return DGNullTree();
    static const DGTree* newLine = DGTree::keepForever(DGNode::create(DGNode_classForType(u"NewLine")));
    QList<DGTreeRef> pieces;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'~') {
            pieces.append(placeholder());
            ++i;
        } else if (c == u'#') {
            // The mark still separates: "a#b" gives the two string leaves "a" and "b".
            ++i;
        } else if (c == u'$') {
            const qsizetype length = alphanumericRunLength(text, i + 1);
            if (length > 0)
                pieces.append(DGPattern::bindingNamed(text.mid(i + 1, length)));
            // With length 0 just the "$" is passed over, so "$$a" still yields the binding "a".
            i += 1 + length;
        } else if (c == u'\n') {
            pieces.append(DGTreeRef::retain(newLine));
            ++i;
        } else {
            qsizetype end = i + 1;
            while (end < n && !isSpecialTemplateCharacter(text.at(end)))
                ++end;
            QString run = text.mid(i, end - i);
            // An underscore also ends a binding's name, so "$a_b" gives the binding "a" followed
            // by the string " b".
            run.replace(u'_', u' ');
            pieces.append(DGConvertToTree(run));
            i = end;
        }
    }
    // Reached with no pieces by a text such as "#" or a lone "$".
    if (pieces.isEmpty())
        return DGNullTree();
    if (pieces.size() == 1)
        return pieces.first();
    return DGSequence::createWithChildren(pieces);
}

DGTreeRef DGParser::replacePlaceholder(const DGTree* tree, DGTreeRef replacement)
{
    if (!tree)
        return nullptr;
    // As a pattern the childless placeholder sets no condition beyond its class, so it matches
    // wherever such a node stands.
    const DGRulePtr rule = DGRule::matchReplace(placeholder(), std::move(replacement));
    return DGRewriter::rewriterWithRules({rule})->transformTree(tree);
}
