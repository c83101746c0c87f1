// The rule-file reader (DGRuleFile.h): a tokenizer that knows lines, bullets
// and indentation, and a recursive-descent reader of the rule notation.
#include "rulegraft/modules/DGRuleFile.h"

#include "rulegraft/core/DGParser.h"
#include "rulegraft/core/DGPattern.h"

#include <cmath>
#include <map>
#include <span>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// A plain enum, not an enum class, because Section::kind and the lookup in section() take an int,
// and parseSectionHeader starts from -1 to mean that no kind word was recognised.
enum SectionKind { KindMap = 0, KindRules = 1, KindCleanup = 2 };

// The class of the placeholder node that parameter() puts where a rule names a parameter.
// fillParameters recognises a placeholder by comparing this pointer, so writer and reader must
// both get the class here. The static local looks it up once, on first use.
const DGTreeClass* parameterClass()
{
    static const DGTreeClass* c = DGNode_classForType(u"RuleFileParameter");
    return c;
}
// The key under which a placeholder holds its parameter's name. parameter() writes it and
// fillParameters reads it back, so the two must agree on it.
DGKey parameterNameKey()
{
    static const DGKey key(u"name");
    return key;
}

} // namespace

// One entry as read, with its parameters still unfilled. The kind decides which fields count:
// Replace uses pattern and replacement, SubMap pattern and cases, Rewrite pattern, binding and
// nested, Handler pattern and name, NamedRule only name, Cleanup only pattern. A new kind needs a
// branch in buildRule and, if it may stand in a map section, in map() too.
struct DGRuleFile::Entry {
    enum Kind { Replace, SubMap, Rewrite, Handler, NamedRule, Cleanup };
    Kind kind = Replace;
    // The line the entry starts on, kept so that a parameter, handler or rule found missing long
    // after reading can still be reported at its place in the file.
    int line = 0;
    // Set when a parameter or a guard was read anywhere in the entry. When it is false, fill()
    // hands the stored tree back without walking it, so a parameter missed here would stay in the
    // rule as a placeholder node.
    bool hasParameters = false;
    DGTreeRef pattern;
    DGTreeRef replacement;
    DGRuleMap cases;
    DGTreeRef binding;
    // The rules of a sub-rewrite, which may hold sub-rewrites themselves. A vector may be a member
    // while its element type is still incomplete, which is what lets Entry contain itself.
    std::vector<Entry> nested;
    QString name;
    // A boolean parameter that picks the entry: it takes part only when the
    // parameter's value is guardValue.
    QString guard;
    bool guardValue = true;
};

// The entries of one phase and kind, in file order. Sections are held by unique_ptr, so the
// parser's m_section pointer stays good while m_sections grows.
struct DGRuleFile::Section {
    DGRulePhase phase;
    int kind;
    std::vector<Entry> entries;
};

// ---- tokens -------------------------------------------------------------------

namespace {

// Punct covers one-character marks, told apart by their text; Arrow is separate because it has two
// spellings, "→" and "->", which tokenize turns into one text.
enum class Tok { End, Ident, Number, String, Binding, Parameter, Punct, Arrow };

struct Token {
    Tok kind = Tok::End;
    QString text; // identifier, string contents, binding or parameter name, punctuation
    double number = 0;
    int line = 0;
    int indent = 0;      // the indentation of the token's line (its bullet's column)
    bool lineStart = false; // first token of its line
    bool glued = false;  // no blank between it and the token before
    bool quotedSingle = false;
};

// Thrown by the tokenizer and the parser and caught in DGRuleFile::parse, which puts the path in
// front. It does not derive from std::exception, so a handler for that type would miss it.
struct ParseError {
    int line;
    QString message;
};

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Words a token for the "found …" half of an error. A number is shown as it was written, not as
// the double it became, and a string's contents are left out because they can be long.
QString describe(const Token& t)
{
    switch (t.kind) {
    case Tok::End:
        return QStringLiteral("the end of the file");
    case Tok::Ident:
        return QStringLiteral("'%1'").arg(t.text);
    case Tok::Number:
        return QStringLiteral("the number %1").arg(t.text);
    case Tok::String:
        return QStringLiteral("a string");
    case Tok::Binding:
        return QStringLiteral("'$%1'").arg(t.text);
    case Tok::Parameter:
        return QStringLiteral("the parameter '%1'").arg(t.text);
    case Tok::Punct:
    case Tok::Arrow:
        return QStringLiteral("'%1'").arg(t.text);
    }
    return {};
}

// Splits the whole text before any parsing starts. Line breaks produce no token; they survive as
// the lineStart, indent and glued marks, which the parser uses to find where entries end, what is
// nested and whether a ":" belongs to a binding. The result has at least one token, because End is
// appended even for empty text.
std::vector<Token> tokenize(const QString& text)
{
    std::vector<Token> tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    bool atLineStart = true;
    bool needIndent = true;
    int lineIndent = 0;
    bool glued = false;
    // Stamps a token with the current line state, then clears atLineStart and sets glued for the
    // next one. Any blank resets glued, so "$x:1" gives three tokens of which the last two are
    // glued, while in "$x: 1" the number is not. A token that opens a line does not count as
    // glued.
    auto push = [&](Token t) {
        t.line = line;
        t.indent = lineIndent;
        t.lineStart = atLineStart;
        t.glued = glued && !atLineStart;
        atLineStart = false;
        glued = true;
        tokens.push_back(std::move(t));
    };
    while (i < n) {
        if (needIndent) {
            // Indentation, a comment line, a bullet.
            needIndent = false;
            int column = 0;
            while (i < n && (text[i] == u' ' || text[i] == u'\t')) {
                // A tab moves to the next multiple of 4, not by a fixed 4: one space and then a
                // tab gives 1 + (4 - 1) = 4, the same column as a tab alone.
                column += text[i] == u'\t' ? 4 - column % 4 : 1;
                ++i;
            }
            // Taken before the bullet is skipped, so text behind "- " or "1. " has the bullet's
            // column as its indentation. Nesting is judged by where the bullets stand, however
            // wide they are.
            lineIndent = column;
            // "#" opens a comment only as the first mark on a line. Further along it is an
            // unexpected character, unless it stands inside a string. The line break is left in
            // place so that the code below counts the line.
            if (i < n && text[i] == u'#') {
                while (i < n && text[i] != u'\n')
                    ++i;
                continue;
            }
            auto blankAt = [&](qsizetype k) { return k >= n || text[k] == u' ' || text[k] == u'\t' || text[k] == u'\n' || text[k] == u'\r'; };
            // A bullet must have a blank or the end of the line behind it. That keeps a line
            // starting with "->" an arrow and one starting with "-5" a number.
            if (i < n && (text[i] == u'-' || text[i] == u'*' || text[i] == QChar(0x2022)) && blankAt(i + 1)) {
                ++i;
            } else if (i < n && text[i].isDigit()) {
                // A list number such as "2." or "2)" is dropped under the same condition. "2.5" at
                // the start of a line stays a number because a digit follows the dot, and so does
                // "2 ->" because there is no dot or parenthesis.
                qsizetype k = i;
                while (k < n && text[k].isDigit())
                    ++k;
                if (k < n && (text[k] == u'.' || text[k] == u')') && blankAt(k + 1))
                    i = k + 1;
            }
            glued = false;
        }
        if (i >= n)
            break;
        const QChar c = text[i];
        if (c == u'\n') {
            ++line;
            ++i;
            atLineStart = true;
            needIndent = true;
            continue;
        }
        // A backtick counts as a blank, so notation copied with code marks reads the same as
        // without them. It also separates tokens: a binding and a ":" with a backtick between them
        // are no longer glued.
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'`') {
            ++i;
            glued = false;
            continue;
        }
        Token t;
        if (c == u'"' || c == u'\'') {
            const QChar quote = c;
            const int startLine = line;
            QString s;
            ++i;
            bool closed = false;
            while (i < n) {
                QChar d = text[i];
                if (d == quote) {
                    closed = true;
                    ++i;
                    break;
                }
                if (d == u'\n')
                    break;
                if (d == u'\\' && i + 1 < n) {
                    const QChar e = text[i + 1];
                    // The backslash and the character behind it are taken together, before the
                    // character can be tested as a closing quote, so \" inside a string does not
                    // end it. An escape that is not listed is an error instead of being kept as
                    // written.
                    i += 2;
                    if (e == u'n')
                        s += u'\n';
                    else if (e == u't')
                        s += u'\t';
                    else if (e == u'\\' || e == u'"' || e == u'\'')
                        s += e;
                    else
                        throw ParseError{line, QStringLiteral("unknown escape '\\%1' in a string").arg(e)};
                    continue;
                }
                s += d;
                ++i;
            }
            if (!closed)
                throw ParseError{startLine, QStringLiteral("string not closed on its line")};
            t.kind = Tok::String;
            t.text = s;
            t.quotedSingle = quote == u'\'';
            push(std::move(t));
            continue;
        }
        // A minus directly before a digit belongs to the number, whatever stands in front of it:
        // "a-1" reads as the word a and the number -1. The notation has no subtraction, so nothing
        // is lost by this.
        const bool negative = c == u'-' && i + 1 < n && text[i + 1].isDigit();
        if (c.isDigit() || negative) {
            qsizetype k = i + (negative ? 1 : 0);
            while (k < n && text[k].isDigit())
                ++k;
            // The dot is taken only when a digit follows. In "x -> 2." the number is 2 and the dot
            // remains a token of its own, which endOfEntry accepts as the end of the entry.
            if (k + 1 < n && text[k] == u'.' && text[k + 1].isDigit()) {
                ++k;
                while (k < n && text[k].isDigit())
                    ++k;
            }
            // The exponent is tried on a separate index and accepted only once a digit is found.
            // "2e3" is one number, while "2em" gives the number 2 and the word "em", since k has
            // not moved past the "e".
            if (k < n && (text[k] == u'e' || text[k] == u'E')) {
                qsizetype e = k + 1;
                if (e < n && (text[e] == u'+' || text[e] == u'-'))
                    ++e;
                if (e < n && text[e].isDigit()) {
                    while (e < n && text[e].isDigit())
                        ++e;
                    k = e;
                }
            }
            t.kind = Tok::Number;
            t.text = text.mid(i, k - i);
            bool ok = false;
            t.number = t.text.toDouble(&ok); // QString::toDouble is locale-free
            if (!ok)
                throw ParseError{line, QStringLiteral("malformed number '%1'").arg(t.text)};
            i = k;
            push(std::move(t));
            continue;
        }
        if (isIdentStart(c)) {
            // The first character passed isIdentStart, so the loop moves at least one step before
            // it can test an apostrophe; text[k - 1] therefore lies inside the word.
            qsizetype k = i;
            // An apostrophe between letters belongs to the word ("engine's"
            // in a remark copied from prose); a quoted string never starts
            // right after a letter.
            while (k < n && (isIdentChar(text[k]) || (text[k] == u'\'' && k + 1 < n && text[k + 1].isLetter() && text[k - 1].isLetter())))
                ++k;
            // The notation's hyphenated words ("one-of", "sub-map") are one
            // word; a hyphen anywhere else stays punctuation.
            for (const QStringView hyphenated : {QStringView(u"one-of"), QStringView(u"sub-map")}) {
                // The character behind the match must not continue the word: "one-of(" is one
                // token, but "one-offs" stays "one", "-" and "offs".
                const qsizetype length = hyphenated.size();
                if (QStringView(text).mid(i, length) == hyphenated && (i + length >= n || !isIdentChar(text[i + length])))
                    k = i + length;
            }
            t.kind = Tok::Ident;
            t.text = text.mid(i, k - i);
            i = k;
            push(std::move(t));
            continue;
        }
        if (c == u'$' || c == u'@') {
            qsizetype k = i + 1;
            while (k < n && isIdentChar(text[k]))
                ++k;
            if (k == i + 1)
                throw ParseError{line, QStringLiteral("'%1' without a name").arg(c)};
            t.kind = c == u'$' ? Tok::Binding : Tok::Parameter;
            t.text = text.mid(i + 1, k - i - 1);
            i = k;
            push(std::move(t));
            continue;
        }
        if (c == QChar(0x2192) || (c == u'-' && i + 1 < n && text[i + 1] == u'>')) {
            t.kind = Tok::Arrow;
            t.text = QStringLiteral("→");
            i += c == u'-' ? 2 : 1;
            push(std::move(t));
            continue;
        }
        // "\|": a bar escaped inside a table cell is the bar of one-of.
        if (c == u'\\' && i + 1 < n && text[i + 1] == u'|') {
            t.kind = Tok::Punct;
            t.text = QStringLiteral("|");
            i += 2;
            push(std::move(t));
            continue;
        }
        // The lone "-" is in the list for the separator rows of tables ("|---|"), which
        // parseTableRow recognises by their tokens. Arrows and negative numbers were taken by the
        // branches above.
        static const QString punctuation = QStringLiteral("{}[](),:;|&?<>.=-");
        if (punctuation.contains(c)) {
            t.kind = Tok::Punct;
            t.text = c;
            ++i;
            push(std::move(t));
            continue;
        }
        throw ParseError{line, QStringLiteral("unexpected character '%1'").arg(c)};
    }
    Token end;
    end.kind = Tok::End;
    // Reported at the last line that holds anything.
    end.line = tokens.empty() ? 1 : tokens.back().line;
    // The end counts as a line start with indentation -1. An entry on the last line thus ends like
    // any other, and loops that go on while lines are indented deeper stop here without a test of
    // their own.
    end.lineStart = true;
    end.indent = -1;
    tokens.push_back(end);
    return tokens;
}

} // namespace

// ---- the reader -----------------------------------------------------------------

class DGRuleFileParser {
public:
    // Keeps a reference to the file and fills it in place, so the file must outlive the parser.
    // The tokens must end with an End token, as tokenize makes them: peek and next depend on it
    // and do not handle an empty list.
    DGRuleFileParser(DGRuleFile& file, std::vector<Token> tokens) : m_file(file), m_tokens(std::move(tokens)) {}

    // Reads the tokens to the end, deciding at the start of each item between a quoting directive,
    // a section header, a table row and a plain entry. Directives and headers are tried first
    // because they begin with ordinary words that parseEntry would take for trees. A directive may
    // come before the first section; an entry may not.
    void parseFile()
    {
        while (peek().kind != Tok::End) {
            if (parseQuotingDirective())
                continue;
            if (parseSectionHeader())
                continue;
            if (!m_section)
                throw ParseError{peek().line, QStringLiteral("an entry before any section (\"composing map:\" …)")};
            if (isPunct(peek(), u"|")) {
                parseTableRow();
                continue;
            }
            Entry entry = parseEntry(m_section->kind);
            m_section->entries.push_back(std::move(entry));
        }
    }

private:
    using Entry = DGRuleFile::Entry;

    // Looks ahead without moving. Past the end it answers with the End token, so a check of
    // several tokens in a row needs no bounds test.
    const Token& peek(std::size_t ahead = 0) const
    {
        const std::size_t k = std::min(m_pos + ahead, m_tokens.size() - 1);
        return m_tokens[k];
    }
    // Returns the current token and moves on, but stays on End once it is reached. A loop that
    // calls next() must therefore test for End itself or it would not finish. The reference stays
    // good because m_tokens is not changed after construction.
    const Token& next()
    {
        const Token& t = m_tokens[m_pos];
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
        return t;
    }
    static bool isPunct(const Token& t, QStringView p) { return t.kind == Tok::Punct && t.text == p; }
    static bool isIdent(const Token& t, QStringView word) { return t.kind == Tok::Ident && t.text == word; }
    // Reports the expectation together with the token found there. It does not return, which is
    // why parseTree and parseWord can end in a call to it without a return value.
    [[noreturn]] void fail(const Token& at, const QString& what) const
    {
        throw ParseError{at.line, QStringLiteral("%1, found %2").arg(what, describe(at))};
    }
    void expectPunct(QStringView p, const QString& what)
    {
        if (!isPunct(peek(), p))
            fail(peek(), what);
        next();
    }

    // "composing map:" and the like, on a line of its own.
    bool parseSectionHeader()
    {
        // Decides by lookahead only and leaves m_pos alone until the whole header has matched. A
        // false answer lets the same tokens be read as an entry, so a node whose type is
        // "composing" is still possible.
        const Token& first = peek();
        if (!first.lineStart || first.kind != Tok::Ident)
            return false;
        static const std::pair<const char16_t*, DGRulePhase> phases[] = {
            {u"pruning", DGRulePhase::Pruning}, {u"composing", DGRulePhase::Composing}, {u"unparsing", DGRulePhase::Unparsing}};
        std::optional<DGRulePhase> phase;
        for (const auto& [word, value] : phases) {
            if (first.text.compare(QStringView(word), Qt::CaseInsensitive) == 0)
                phase = value;
        }
        if (!phase)
            return false;
        // k counts the header's tokens. "Composing phase rules:" has the optional "phase" at 1,
        // the kind word at 2 and the colon at 3, so k ends at 4 and that token must open a new
        // line.
        std::size_t k = 1;
        if (peek(k).kind == Tok::Ident && peek(k).text.compare(u"phase", Qt::CaseInsensitive) == 0 && !peek(k).lineStart)
            ++k;
        const Token& kindWord = peek(k);
        if (kindWord.kind != Tok::Ident || kindWord.lineStart)
            return false;
        int kind = -1;
        const QString word = kindWord.text.toLower();
        if (word == u"map")
            kind = KindMap;
        else if (word == u"rules" || word == u"list")
            kind = KindRules;
        else if (word == u"cleanup")
            kind = KindCleanup;
        if (kind < 0)
            return false;
        ++k;
        if (isPunct(peek(k), u":") && !peek(k).lineStart)
            ++k;
        // Once the phase and kind words have matched, the line is taken as a header for certain,
        // so extra text behind it is an error and not a reason to try it as an entry.
        if (!peek(k).lineStart)
            fail(peek(k), QStringLiteral("a section header stands alone on its line"));
        m_pos += k;
        m_section = nullptr;
        // A header that repeats an earlier phase and kind continues that section instead of
        // opening a second one. section() relies on this when it returns the first match.
        for (auto& section : m_file.m_sections) {
            if (section->phase == *phase && section->kind == kind)
                m_section = section.get();
        }
        if (!m_section) {
            m_file.m_sections.push_back(std::make_unique<DGRuleFile::Section>(DGRuleFile::Section{*phase, kind, {}}));
            m_section = m_file.m_sections.back().get();
        }
        return true;
    }

    // "quoting: templates" (also written "quoting: "text" is a template,
    // 'text' a string") on a line of its own: from there on a text in
    // double quotes is a template and one in single quotes a string leaf;
    // "quoting: strings" makes both plain strings again, as they are by
    // default. Rules copied from prose that writes templates in double
    // quotes read unchanged.
    bool parseQuotingDirective()
    {
        const Token& first = peek();
        if (!first.lineStart || !isIdent(first, u"quoting") || !isPunct(peek(1), u":") || peek(1).lineStart)
            return false;
        next();
        next();
        // The first deciding word wins: "strings" counts only while nothing is set, and value_or
        // keeps an earlier answer when "template" follows. "marked" outranks both wherever it
        // stands, so "quoting: marked templates" gives Marked. Words and strings that match none
        // of these are passed over as prose.
        std::optional<bool> templates;
        bool marked = false;
        while (!peek().lineStart) {
            const Token& t = next();
            if (isIdent(t, u"template") || isIdent(t, u"templates"))
                templates = templates.value_or(true);
            else if (isIdent(t, u"strings") && !templates)
                templates = false;
            else if (isIdent(t, u"marked"))
                marked = true;
        }
        if (marked)
            m_quoting = Quoting::Marked;
        else if (!templates)
            throw ParseError{first.line, QStringLiteral("expected 'quoting: templates' or 'quoting: strings'")};
        else
            m_quoting = *templates ? Quoting::Templates : Quoting::Strings;
        return true;
    }

    // The end of an entry: optional ";" or ".", then a new line.
    void endOfEntry()
    {
        // The closing mark must stand on the entry's own line. Whatever follows it must open a new
        // line, so two entries cannot share one.
        if ((isPunct(peek(), u";") || isPunct(peek(), u".")) && !peek().lineStart)
            next();
        if (!peek().lineStart)
            fail(peek(), QStringLiteral("expected the end of the entry"));
    }

    // Only a word that opens its line starts a case. The "when" of a guard stands further along a
    // line and is left to parseGuard.
    bool isCaseLine(const Token& t) const
    {
        return t.lineStart && (isIdent(t, u"when") || isIdent(t, u"otherwise"));
    }

    bool acceptArrow(bool allowColon)
    {
        if (peek().kind == Tok::Arrow || (allowColon && isPunct(peek(), u":"))) {
            next();
            return true;
        }
        if (isIdent(peek(), u"becomes")) {
            next();
            if (isPunct(peek(), u","))
                next();
            // Takes the longer wording "becomes, by cases:" whole, so that the caller finds the
            // first case line next. "by" is consumed only when "cases" follows it.
            if (isIdent(peek(), u"by") && isIdent(peek(1), u"cases")) {
                next();
                next();
                if (isPunct(peek(), u":"))
                    next();
            }
            return true;
        }
        return false;
    }

    // Reads one entry of the given section kind, calling itself for the rules of a sub-rewrite.
    // The pattern comes first, and what stands behind it picks the form. Handlers, named rules and
    // sub-rewrites are accepted in rules sections only, which is why map() has to know just
    // Replace and SubMap.
    Entry parseEntry(int kind)
    {
        const Token start = peek();
        Entry entry;
        entry.line = start.line;
        m_entryIndent = start.indent;
        m_sawParameter = false;
        // "rule name" is a reference to a rule made in code only if nothing else stands on the
        // line. Otherwise "rule" is read as the start of a pattern.
        if (kind == KindRules && isIdent(start, u"rule") && peek(1).kind == Tok::Ident && !peek(1).lineStart
            && peek(2).lineStart) {
            next();
            entry.kind = Entry::NamedRule;
            entry.name = next().text;
            return entry;
        }
        entry.pattern = parseTree();
        // A cleanup entry is a pattern and nothing more. It returns before any guard could be
        // read, so cleanup() has no guard to test.
        if (kind == KindCleanup) {
            entry.kind = Entry::Cleanup;
            entry.hasParameters = m_sawParameter;
            endOfEntry();
            return entry;
        }
        if (isPunct(peek(), u",") && isIdent(peek(1), u"rewrite")) {
            if (kind != KindRules)
                fail(peek(1), QStringLiteral("a sub-rewrite stands in a rules section"));
            next();
            next();
            if (peek().kind != Tok::Binding)
                fail(peek(), QStringLiteral("expected the binding to rewrite after 'rewrite'"));
            entry.binding = DGPattern::bindingNamed(next().text);
            if (!isIdent(peek(), u"using"))
                fail(peek(), QStringLiteral("expected 'using'"));
            next();
            if (isPunct(peek(), u":"))
                next();
            if (!peek().lineStart)
                fail(peek(), QStringLiteral("the rules of a sub-rewrite follow on their own lines"));
            entry.kind = Entry::Rewrite;
            // Saved before the nested rules are read, because each nested parseEntry sets
            // m_sawParameter back to false. The loop then adds what the inner rules found.
            entry.hasParameters = m_sawParameter;
            // The block lasts while lines are indented deeper than the line of the sub-rewrite. A
            // section header ends it even when it is indented.
            while (peek().kind != Tok::End && peek().indent > start.indent && !isSectionHeaderAhead()) {
                Entry rule = parseEntry(KindRules);
                entry.hasParameters = entry.hasParameters || rule.hasParameters;
                entry.nested.push_back(std::move(rule));
            }
            if (entry.nested.empty())
                fail(peek(), QStringLiteral("expected the sub-rewrite's rules, indented below it"));
            return entry;
        }
        // "P is removed": the entry discards what it matches.
        if (isIdent(peek(), u"is") && isIdent(peek(1), u"removed") && !peek().lineStart) {
            m_pos += 2;
            entry.kind = Entry::Replace;
            entry.replacement = DGTreeRef::retain(DGDiscard());
            parseGuard(entry);
            // Read after parseGuard, since a guard also counts as a parameter of the entry.
            entry.hasParameters = m_sawParameter;
            endOfEntry();
            return entry;
        }
        // The cases may follow the pattern directly, or after an arrow or ':'.
        if (!isCaseLine(peek()) && !acceptArrow(true))
            fail(peek(), QStringLiteral("expected '→' after the pattern"));
        if (isCaseLine(peek())) {
            entry.kind = Entry::SubMap;
            parseCases(entry);
            entry.hasParameters = m_sawParameter;
            return entry;
        }
        // The name must follow on the same line. A "handler" without one is passed on to
        // parseReplacement, like any other word.
        if (kind == KindRules && isIdent(peek(), u"handler") && peek(1).kind == Tok::Ident && !peek(1).lineStart) {
            next();
            entry.kind = Entry::Handler;
            entry.name = next().text;
            entry.hasParameters = m_sawParameter;
            endOfEntry();
            return entry;
        }
        parseReplacement(entry);
        entry.hasParameters = m_sawParameter;
        endOfEntry();
        return entry;
    }

    // A replacement, an inline sub-map ("sub-map: K -> V; …; default -> D")
    // or either followed by a guard.
    void parseReplacement(Entry& entry)
    {
        if (isIdent(peek(), u"sub-map") && isPunct(peek(1), u":")) {
            m_pos += 2;
            entry.kind = Entry::SubMap;
            parseInlineCases(entry);
        } else if (isIdent(peek(), u"map")
                   && (isPunct(peek(1), u"{") || (isIdent(peek(1), u"on") && peek(2).kind == Tok::Binding))) {
            entry.kind = Entry::SubMap;
            parseBracedCases(entry);
        } else {
            entry.kind = Entry::Replace;
            entry.replacement = parseTree();
            // "K -> V; …; otherwise -> D": a choice written without
            // "sub-map:", its first key already read.
            if (peek().kind == Tok::Arrow && !peek().lineStart) {
                // An arrow behind a finished tree shows that the tree was the first key and not
                // the replacement: in "P -> K -> V; otherwise -> D", K was read as the replacement
                // of P. It is moved out and handed on as the first key, which leaves
                // entry.replacement empty.
                entry.kind = Entry::SubMap;
                parseInlineCases(entry, std::exchange(entry.replacement, DGTreeRef()));
            }
        }
        parseGuard(entry);
    }

    // The cases of an inline sub-map, separated by ";". A key that is a
    // binding tests the tree bound to it, any other key the matched tree;
    // "default" is the default.
    void parseInlineCases(Entry& entry, DGTreeRef firstKey = DGTreeRef())
    {
        bool hasDefault = false;
        while (true) {
            const Token& start = peek();
            DGTreeRef key;
            // A key that was already read is used in the first round only. The exchange empties
            // it, so later rounds read their keys from the tokens.
            if (firstKey) {
                key = std::exchange(firstKey, DGTreeRef());
            } else if (isIdent(start, u"default") || isIdent(start, u"otherwise")) {
                if (hasDefault)
                    fail(start, QStringLiteral("a second 'default' in the sub-map"));
                hasDefault = true;
                next();
                key = DGTreeRef::retain(DGPatternNone());
            } else {
                key = parseTree();
            }
            if (peek().kind != Tok::Arrow)
                fail(peek(), QStringLiteral("expected '->' after the key of a sub-map case"));
            next();
            entry.cases.emplace_back(std::move(key), parseTree());
            // Another case follows a ";" on the same line or on a line
            // indented deeper than the entry; a ";" before the entry's end
            // or its guard ends the cases.
            const Token& after = peek(1);
            // The ";" is left unread when the cases end here, because it may belong to parseGuard,
            // endOfEntry or the table row. In "K -> V; default -> D; when config.a is YES" the
            // first ";" is taken and the second stays for the guard.
            if (!isPunct(peek(), u";") || after.kind == Tok::End || isPunct(after, u"|") || isIdent(after, u"when")
                || (after.lineStart && after.indent <= m_entryIndent))
                break;
            next();
        }
    }

    // "map {K -> V; …; None -> D}": the cases in braces, separated by ";"
    // (a last ";" may stand before the brace), the key None (also
    // "default", "otherwise") the default. "map on $x: {K -> V; …}" is short
    // for keys "$x:K", the default excepted. A "default D" after the brace
    // is the default too, as coded rules write it.
    void parseBracedCases(Entry& entry)
    {
        const Token& map = next();
        QString on;
        if (isIdent(peek(), u"on")) {
            next();
            on = next().text;
            if (isPunct(peek(), u":"))
                next();
        }
        const Token& open = peek();
        expectPunct(u"{", QStringLiteral("expected '{' after 'map'"));
        bool hasDefault = false;
        // Shared by a default inside the braces and one behind them, so a map with both is
        // refused. The default is stored in the order it was read, under the same None leaf that
        // the other case forms use.
        auto addDefault = [&](const Token& at, DGTreeRef value) {
            if (hasDefault)
                fail(at, QStringLiteral("a second default in the map of line %1").arg(map.line));
            hasDefault = true;
            entry.cases.emplace_back(DGTreeRef::retain(DGPatternNone()), std::move(value));
        };
        while (!isPunct(peek(), u"}")) {
            const Token& start = peek();
            if (start.kind == Tok::End)
                fail(start, QStringLiteral("expected '}' to close the map of line %1").arg(open.line));
            DGTreeRef key;
            bool isDefault = false;
            if (isIdent(start, u"default") || isIdent(start, u"otherwise")) {
                next();
                isDefault = true;
            } else {
                key = parseTree();
                // Compares identity, not contents: parseWord returns the shared None leaf itself
                // for "None" and its other spellings. Such a key is a default, and it must not be
                // wrapped in the binding of "map on $x".
                isDefault = key.get() == DGPatternNone();
            }
            if (peek().kind != Tok::Arrow)
                fail(peek(), QStringLiteral("expected '->' after the key of a map case"));
            next();
            DGTreeRef value = parseTree();
            if (isDefault)
                addDefault(start, std::move(value));
            else
                entry.cases.emplace_back(on.isEmpty() ? std::move(key) : DGPattern::bindingNamed(on, {key}), std::move(value));
            // A ";" must separate two cases but is optional before the closing brace. Without it,
            // the next token has to be that brace.
            if (isPunct(peek(), u";"))
                next();
            else if (!isPunct(peek(), u"}"))
                fail(peek(), QStringLiteral("expected ';' or '}' after a case of the map of line %1").arg(map.line));
        }
        next();
        if (isIdent(peek(), u"default") && !peek().lineStart) {
            const Token& word = next();
            addDefault(word, parseTree());
        }
        if (entry.cases.empty())
            fail(open, QStringLiteral("a map without cases"));
    }

    // "; when config.setting is YES" (or NO, true, false; "config." may be
    // left out): the entry is made only when the boolean setting has that
    // value, so a setting picks one of two entries.
    void parseGuard(Entry& entry)
    {
        // k is 1 when a separator stands before the "when" and 0 when the guard follows directly.
        // Nothing is consumed until "when" is seen, so in an entry without a guard its ";" is
        // still there for endOfEntry.
        std::size_t k = 0;
        if ((isPunct(peek(), u";") || isPunct(peek(), u",")) && !peek(1).lineStart)
            k = 1;
        if (!isIdent(peek(k), u"when") || peek(k).lineStart)
            return;
        m_pos += k + 1;
        if ((isIdent(peek(), u"config") || isIdent(peek(), u"configuration")) && isPunct(peek(1), u"."))
            m_pos += 2;
        const Token& name = next();
        if (name.kind != Tok::Ident)
            fail(name, QStringLiteral("expected the setting of the guard"));
        if (!isIdent(peek(), u"is"))
            fail(peek(), QStringLiteral("expected 'is YES' or 'is NO' after the guard's setting"));
        next();
        const Token& value = next();
        if (isIdent(value, u"YES") || isIdent(value, u"true"))
            entry.guardValue = true;
        else if (isIdent(value, u"NO") || isIdent(value, u"false"))
            entry.guardValue = false;
        else
            fail(value, QStringLiteral("expected YES or NO after 'is'"));
        // The setting is recorded among the file's parameter names like one written with "@",
        // once, in the order of first appearance. When rules are made, picked() looks its value up
        // by this name.
        entry.guard = name.text;
        m_sawParameter = true;
        if (!m_file.m_parameterNames.contains(name.text))
            m_file.m_parameterNames.append(name.text);
    }

    // Asks parseSectionHeader and then undoes what it did: the position, the current section and a
    // section it may have appended. Only the last element can be new, so one pop_back is enough. A
    // line that begins as a header but goes on with other text still throws from here.
    bool isSectionHeaderAhead()
    {
        const std::size_t saved = m_pos;
        DGRuleFile::Section* savedSection = m_section;
        const std::size_t sectionCount = m_file.m_sections.size();
        const bool header = parseSectionHeader();
        m_pos = saved;
        m_section = savedSection;
        if (m_file.m_sections.size() > sectionCount)
            m_file.m_sections.pop_back();
        return header;
    }

    // Reads case lines for as long as they follow one another, at any indentation. "when $x
    // matches P: R" gives the key $x:P, which tests the tree bound to x; "when P: R" and "when the
    // matched tree matches P: R" both give the plain key P. "otherwise" is stored under None, and
    // a second one is refused.
    void parseCases(Entry& entry)
    {
        bool hasDefault = false;
        while (isCaseLine(peek())) {
            const Token& word = next();
            DGTreeRef key;
            if (word.text == u"otherwise") {
                if (hasDefault)
                    fail(word, QStringLiteral("a second 'otherwise'"));
                hasDefault = true;
                key = DGTreeRef::retain(DGPatternNone());
                if (isPunct(peek(), u",") )
                    next();
                acceptArrow(true);
            } else {
                if (peek().kind == Tok::Binding && isIdent(peek(1), u"matches")) {
                    const QString name = next().text;
                    next();
                    key = DGPattern::bindingNamed(name, {parseTree()});
                } else if (isIdent(peek(), u"the") && isIdent(peek(1), u"matched") && isIdent(peek(2), u"tree")
                           && isIdent(peek(3), u"matches")) {
                    m_pos += 4;
                    key = parseTree();
                } else {
                    key = parseTree();
                }
                if (!acceptArrow(true))
                    fail(peek(), QStringLiteral("expected ':' or '→' after the case"));
            }
            DGTreeRef replacement = parseTree();
            endOfEntry();
            entry.cases.emplace_back(std::move(key), std::move(replacement));
        }
    }

    void parseTableRow()
    {
        // A header row is followed by a separator row: both are skipped.
        auto lineOf = [&](std::size_t from) {
            std::size_t k = from;
            const int line = m_tokens[from].line;
            // The test for End is needed besides the line number: End carries the line of the last
            // token, so for a table on the last line the comparison alone would run past the list.
            while (m_tokens[k].kind != Tok::End && m_tokens[k].line == line)
                ++k;
            return k;
        };
        // A separator row consists of bars, colons and hyphens alone, as in "|---|:-:|". The
        // hyphens arrive as single tokens because none is followed by a blank at the start of the
        // line, a digit or ">".
        auto isSeparatorRow = [&](std::size_t from, std::size_t to) {
            for (std::size_t k = from; k < to; ++k) {
                const Token& t = m_tokens[k];
                if (!(isPunct(t, u"|") || isPunct(t, u":") || (t.kind == Tok::Punct && t.text == u"-")))
                    return false;
            }
            return true;
        };
        const std::size_t end = lineOf(m_pos);
        if (isSeparatorRow(m_pos, end)) {
            m_pos = end;
            return;
        }
        // A row is known as a header only by the row below it, so that one is examined before
        // anything is parsed. Both are then skipped without reading the header's words as trees,
        // which would fail.
        if (m_tokens[end].kind != Tok::End && isPunct(m_tokens[end], u"|")) {
            const std::size_t after = lineOf(end);
            if (isSeparatorRow(end, after)) {
                m_pos = after;
                return;
            }
        }
        next(); // "|"
        Entry entry;
        entry.line = peek().line;
        m_entryIndent = peek().indent;
        m_sawParameter = false;
        entry.pattern = parseTree();
        expectPunct(u"|", QStringLiteral("expected '|' after the pattern"));
        if (m_section->kind == KindCleanup) {
            entry.kind = Entry::Cleanup;
        } else {
            parseReplacement(entry);
            // A closing ";" inside the cell is tolerated. parseInlineCases stops before a ";" that
            // is followed by a bar, so it is still unread here.
            if (isPunct(peek(), u";") && isPunct(peek(1), u"|"))
                next();
            expectPunct(u"|", QStringLiteral("expected '|' after the replacement"));
        }
        entry.hasParameters = m_sawParameter;
        // A cleanup row has one cell and the other rows two. A further cell is an error, not a
        // remark that is passed over.
        if (!peek().lineStart)
            fail(peek(), QStringLiteral("expected the end of the table row"));
        m_section->entries.push_back(std::move(entry));
    }

    // ---- trees ----

    // Rule trees are a few levels deep; a runaway nesting is an error, not
    // a stack overflow.
    static constexpr int maximumDepth = 256;

    DGTreeRef parseTree()
    {
        // Counts the level for as long as the call lasts. The destructor lowers it on return and
        // when a ParseError passes through. Since the test is "greater than", 256 levels are
        // accepted and the 257th fails.
        struct Depth {
            int& depth;
            explicit Depth(int& d) : depth(++d) {}
            ~Depth() { --depth; }
        } depth(m_depth);
        if (m_depth > maximumDepth)
            fail(peek(), QStringLiteral("trees nested more than %1 levels deep").arg(maximumDepth));
        const Token& t = next();
        switch (t.kind) {
        case Tok::String:
            // Single quotes make a string leaf under every quoting mode. Double quotes depend on
            // the mode in force at this point of the file, so moving a quoting directive changes
            // how the entries below it read.
            if (!t.quotedSingle && (m_quoting == Quoting::Templates || (m_quoting == Quoting::Marked && isMarkedTemplate(t.text))))
                return templateTree(t, t.text);
            return DGString::createWithString(t.text);
        case Tok::Number:
            return DGNumberWithReal(t.number);
        case Tok::Binding:
            return parseBinding(t.text);
        case Tok::Parameter:
            return parameter(t.text);
        case Tok::Punct:
            if (t.text == u"[")
                return parseSequence(t);
            if (t.text == u"{")
                return parseNodeBody(DGTreeClass::Node(), t, u"}");
            // (key: p, …): a node of any type, written with parentheses.
            if (t.text == u"(" && peek().kind == Tok::Ident && isPunct(peek(1), u":"))
                return parseNodeBody(DGTreeClass::Node(), t, u")");
            break;
        case Tok::Ident:
            return parseWord(t);
        default:
            break;
        }
        fail(t, QStringLiteral("expected a tree"));
    }

    // Leaves a placeholder node instead of a value, because the file is read once while the values
    // come with each call of map(), rules() or cleanup(). Setting m_sawParameter is what makes
    // fill() look for the placeholder later.
    DGTreeRef parameter(const QString& name)
    {
        m_sawParameter = true;
        if (!m_file.m_parameterNames.contains(name))
            m_file.m_parameterNames.append(name);
        return DGNode::createWithChildren(parameterClass(), {{parameterNameKey(), DGString::createWithString(name)}});
    }

    DGTreeRef parseBinding(const QString& name)
    {
        QList<DGTreeRef> patterns;
        const Token& after = peek();
        // Only marks glued to the name belong to the binding. "$x:P" binds x with the pattern P,
        // whereas in "$x: P" the colon is followed by a blank and stays for acceptArrow, which
        // reads it as the arrow. In the same way "$x (" is not the start of the binding's
        // patterns.
        if (after.glued && isPunct(after, u"?")) {
            next();
            patterns.append(DGTreeRef::retain(DGPatternOptional()));
        } else if (after.glued && (isPunct(after, u"(") || isPunct(after, u"<"))) {
            const QString close = after.text == u"(" ? QStringLiteral(")") : QStringLiteral(">");
            next();
            patterns = parsePatternConjunction(close);
        } else if (after.glued && isPunct(after, u":") && peek(1).glued && !peek(1).lineStart) {
            next();
            if (isPunct(peek(), u"(")) {
                next();
                patterns = parsePatternConjunction(QStringLiteral(")"));
            } else {
                patterns.append(parseTree());
            }
        }
        return DGPattern::bindingNamed(name, patterns);
    }

    // Reads "P & Q & …" up to the closing mark and returns the patterns as a list. The opening
    // mark must be the token consumed last, since it is fetched from m_pos - 1 for the error text.
    // At least one pattern is required.
    QList<DGTreeRef> parsePatternConjunction(const QString& close)
    {
        QList<DGTreeRef> patterns;
        const Token open = m_tokens[m_pos - 1];
        patterns.append(parseTree());
        while (isPunct(peek(), u"&")) {
            next();
            patterns.append(parseTree());
        }
        if (!isPunct(peek(), close))
            fail(peek(), QStringLiteral("expected '%1' to close the binding's patterns opened on line %2").arg(close).arg(open.line));
        next();
        return patterns;
    }

    DGTreeRef parseSequence(const Token& open)
    {
        QList<DGTreeRef> elements;
        while (!isPunct(peek(), u"]")) {
            // Tested here so that the error names the line of the opening bracket. Left to
            // parseTree, the end of the file would give only "expected a tree".
            if (peek().kind == Tok::End)
                fail(peek(), QStringLiteral("expected ']' to close the sequence opened on line %1").arg(open.line));
            elements.append(parseTree());
            // A comma before the closing bracket is allowed: "[1, 2,]" has two elements, because
            // the loop looks for "]" again before it reads another tree.
            if (isPunct(peek(), u","))
                next();
            else if (!isPunct(peek(), u"]"))
                fail(peek(), QStringLiteral("expected ',' or ']' in the sequence opened on line %1").arg(open.line));
        }
        next();
        return DGSequence::createWithChildren(elements);
    }

    // Reads "key: tree" pairs up to the closing mark and builds a node of the given class, with
    // the children in written order. A key may be quoted, for names that are not identifiers. The
    // end of the file needs no test of its own: it is neither a word nor a string, so it fails as
    // a missing key.
    DGTreeRef parseNodeBody(const DGTreeClass* nodeClass, const Token& open, QStringView close)
    {
        std::vector<DGNodeEntry> entries;
        while (!isPunct(peek(), close)) {
            const Token& keyToken = next();
            if (keyToken.kind != Tok::Ident && keyToken.kind != Tok::String)
                fail(keyToken, QStringLiteral("expected a key in the node opened on line %1").arg(open.line));
            if (!isPunct(peek(), u":"))
                fail(peek(), QStringLiteral("expected ':' after the key '%1'").arg(keyToken.text));
            next();
            const DGKey key(keyToken.text);
            // A repeated key is refused here, where its line is still known, so that neither value
            // is dropped unnoticed.
            for (const DGNodeEntry& e : entries) {
                if (e.key == key)
                    throw ParseError{keyToken.line, QStringLiteral("the key '%1' twice in one node").arg(keyToken.text)};
            }
            entries.push_back(DGNodeEntry{key, parseTree()});
            if (isPunct(peek(), u","))
                next();
            else if (!isPunct(peek(), close))
                fail(peek(), QStringLiteral("expected ',' or '%1' in the node opened on line %2").arg(close).arg(open.line));
        }
        next();
        return DGNode::createWithChildren(nodeClass, std::span<const DGNodeEntry>(entries.data(), entries.size()));
    }

    static bool wordIn(const QString& word, std::initializer_list<const char16_t*> words)
    {
        for (const char16_t* w : words) {
            if (word == QStringView(w))
                return true;
        }
        return false;
    }

    DGTreeRef templateTree(const Token& at, const QString& text)
    {
        Q_UNUSED(at);
        return DGParser::treeFromString(text);
    }

    // Reads a tree that starts with a word. The order of the tests is part of the notation: a
    // brace right behind the word makes it a node type before any keyword is considered, so
    // "None{}" is a node. Parentheses are tried as a node last, so "not(", "each(" and "contains("
    // keep their keyword meaning. A word that fits nothing is an error and does not become a
    // string.
    DGTreeRef parseWord(const Token& word)
    {
        const QString& w = word.text;
        const Token& after = peek();
        // A typed node.
        if (isPunct(after, u"{")) {
            next();
            if (w == u"DGNode")
                return parseNodeBody(DGTreeClass::Node(), after, u"}");
            return parseNodeBody(DGNode_classForType(nodeTypeAlias(w)), after, u"}");
        }
        if (wordIn(w, {u"ANY", u"Any", u"any", u"PatternAny"})) {
            // "any number", "any node" …: the class's meta leaf.
            static const std::pair<const char16_t*, const DGTreeClass* (*)()> classes[] = {
                {u"number", &DGTreeClass::Number},     {u"boolean", &DGTreeClass::Boolean},
                {u"string", &DGTreeClass::String},     {u"sequence", &DGTreeClass::Sequence},
                {u"node", &DGTreeClass::Node}};
            for (const auto& [name, treeClass] : classes) {
                if (isIdent(after, name) && !after.lineStart) {
                    next();
                    return DGMetaTree(treeClass());
                }
            }
            return DGTreeRef::retain(DGPatternAny());
        }
        if (wordIn(w, {u"NONE", u"None", u"none", u"PatternNone"}))
            return DGTreeRef::retain(DGPatternNone());
        if (wordIn(w, {u"OPTIONAL", u"Optional", u"optional", u"PatternOptional"}))
            return DGTreeRef::retain(DGPatternOptional());
        if (wordIn(w, {u"NULL", u"Null", u"null", u"nil"}))
            return DGNullTree();
        if (wordIn(w, {u"true", u"YES"}))
            return DGTrueTree();
        if (wordIn(w, {u"false", u"NO"}))
            return DGFalseTree();
        if (wordIn(w, {u"DISCARD", u"Discard", u"discard"}))
            return DGTreeRef::retain(DGDiscard());
        if (w == u"is" && isIdent(after, u"removed") && !after.lineStart) {
            next();
            return DGTreeRef::retain(DGDiscard());
        }
        if (w == u"the" && isIdent(after, u"sequence") && isIdent(peek(1), u"of") && !peek(1).lineStart)
            return parseNumberedSequence(word);
        if (w == u"element" && isIdent(after, u"by") && isIdent(peek(1), u"element") && !peek(1).lineStart)
            return parseElementByElement(word);
        if (w == u"template" && after.kind == Tok::String) {
            next();
            return templateTree(after, after.text);
        }
        // The string must be glued to the T, unlike with the word "template", where a blank may
        // stand between.
        if (w == u"T" && after.kind == Tok::String && after.glued) {
            next();
            return templateTree(after, after.text);
        }
        if (wordIn(w, {u"Text", u"parse"}) && isPunct(after, u"(") && peek(1).kind == Tok::String
            && isPunct(peek(2), u")")) {
            next();
            const Token& text = next();
            next();
            return templateTree(text, text.text);
        }
        if (wordIn(w, {u"configuration", u"config"}) && isPunct(after, u".") && peek(1).kind == Tok::Ident) {
            next();
            return parameter(next().text);
        }
        if (wordIn(w, {u"oneOf", u"OneOf", u"one-of", u"either", u"Either", u"EITHER"}) && (isPunct(after, u"(") || isPunct(after, u"["))) {
            const QString close = after.text == u"(" ? QStringLiteral(")") : QStringLiteral("]");
            next();
            QList<DGTreeRef> options;
            while (!isPunct(peek(), close)) {
                if (peek().kind == Tok::End)
                    fail(peek(), QStringLiteral("expected '%1' to close '%2' of line %3").arg(close, w).arg(word.line));
                options.append(parseTree());
                if (isPunct(peek(), u";") || isPunct(peek(), u",") || isPunct(peek(), u"|"))
                    next();
                else if (!isPunct(peek(), close))
                    fail(peek(), QStringLiteral("expected ';', ',', '|' or '%1' between the options of '%2'").arg(close, w));
            }
            next();
            return DGPattern::patternMatchingOneOfPatterns(options);
        }
        if (wordIn(w, {u"except", u"Except", u"EXCEPT", u"not"}) && isPunct(after, u"(")) {
            next();
            DGTreeRef pattern = parseTree();
            expectPunct(u")", QStringLiteral("expected ')' to close '%1'").arg(w));
            return DGPattern::patternMatchingAnythingExcept(std::move(pattern));
        }
        if (wordIn(w, {u"contains", u"Contains", u"CONTAINS"}) && isPunct(after, u"(")) {
            next();
            DGTreeRef pattern = parseTree();
            expectPunct(u",", QStringLiteral("expected ',' and a count in '%1'").arg(w));
            if (isIdent(peek(), u"at") && isIdent(peek(1), u"least"))
                m_pos += 2;
            const Token& count = next();
            // The count may carry "at least" in front, which changes nothing because the pattern
            // means that anyway. A negative count is refused before the conversion to an unsigned
            // number, and a fraction is rounded up: 1.5 becomes 2.
            if (count.kind != Tok::Number || count.number < 0)
                fail(count, QStringLiteral("expected the count of '%1'").arg(w));
            expectPunct(u")", QStringLiteral("expected ')' to close '%1'").arg(w));
            return DGPattern::patternMatchingTreeThatContains(std::move(pattern), std::uint64_t(std::ceil(count.number)));
        }
        if (wordIn(w, {u"META", u"Meta", u"meta"}) && isPunct(after, u"(")) {
            next();
            const Token& name = next();
            if (name.kind != Tok::Ident)
                fail(name, QStringLiteral("expected a class or node type in '%1'").arg(w));
            expectPunct(u")", QStringLiteral("expected ')' to close '%1'").arg(w));
            return DGMetaTree(metaClass(name.text));
        }
        // "each($x, wrap: W, replace: R)" and the "join:" form, with the parts in this fixed
        // order. The word "wrap" or "join" only selects the builder at the end; the middle tree is
        // read in the same way for both. The binding is built from the name alone, without
        // patterns.
        if (w == u"each" && isPunct(after, u"(")) {
            next();
            if (peek().kind != Tok::Binding)
                fail(peek(), QStringLiteral("expected the binding of 'each'"));
            DGTreeRef each = DGPattern::bindingNamed(next().text);
            expectPunct(u",", QStringLiteral("expected ',' after the binding of 'each'"));
            const Token& how = next();
            if (!isIdent(how, u"wrap") && !isIdent(how, u"join"))
                fail(how, QStringLiteral("expected 'wrap:' or 'join:' in 'each'"));
            expectPunct(u":", QStringLiteral("expected ':' after '%1'").arg(how.text));
            DGTreeRef middle = parseTree();
            expectPunct(u",", QStringLiteral("expected ', replace:' in 'each'"));
            if (!isIdent(peek(), u"replace"))
                fail(peek(), QStringLiteral("expected 'replace:' in 'each'"));
            next();
            expectPunct(u":", QStringLiteral("expected ':' after 'replace'"));
            DGTreeRef replace = parseTree();
            expectPunct(u")", QStringLiteral("expected ')' to close 'each'"));
            if (how.text == u"wrap")
                return DGNodeEachWrapReplace(std::move(each), std::move(middle), std::move(replace));
            return DGNodeEachJoinReplace(std::move(each), std::move(middle), std::move(replace));
        }
        // EACH $x WRAP W REPLACE R, EACH $x JOIN J REPLACE R.
        if (w == u"EACH" && after.kind == Tok::Binding) {
            DGTreeRef each = DGPattern::bindingNamed(next().text);
            const Token& how = next();
            if (!isIdent(how, u"WRAP") && !isIdent(how, u"JOIN"))
                fail(how, QStringLiteral("expected 'WRAP' or 'JOIN' after the binding of 'EACH'"));
            DGTreeRef middle = parseTree();
            if (!isIdent(peek(), u"REPLACE"))
                fail(peek(), QStringLiteral("expected 'REPLACE' in 'EACH'"));
            next();
            DGTreeRef replace = parseTree();
            if (how.text == u"WRAP")
                return DGNodeEachWrapReplace(std::move(each), std::move(middle), std::move(replace));
            return DGNodeEachJoinReplace(std::move(each), std::move(middle), std::move(replace));
        }
        // Type(key: value, …): a node written with parentheses.
        if (isPunct(after, u"(") && ((peek(1).kind == Tok::Ident && isPunct(peek(2), u":")) || isPunct(peek(1), u")"))) {
            next();
            return parseNodeBody(DGNode_classForType(nodeTypeAlias(w)), after, u")");
        }
        fail(word, QStringLiteral("expected a tree (a node needs braces: '%1{}')").arg(w));
    }

    // "the sequence of" followed by its elements, one per line indented
    // deeper than the line that opens it (a numbered list in prose).
    DGTreeRef parseNumberedSequence(const Token& the)
    {
        m_pos += 2; // "sequence of"
        if (isPunct(peek(), u":") && !peek().lineStart)
            next();
        QList<DGTreeRef> elements;
        // Elements must be indented deeper than the line holding "the", and list numbers were
        // already removed by the tokenizer, so "1. $a" is read as $a. A "when" or "otherwise" line
        // ends the list even if it is indented deeper, so that a sequence can be the result of a
        // case.
        while (peek().kind != Tok::End && peek().lineStart && peek().indent > the.indent && !isCaseLine(peek())) {
            elements.append(parseTree());
            if ((isPunct(peek(), u",") || isPunct(peek(), u";")) && !peek().lineStart)
                next();
            if (!peek().lineStart)
                fail(peek(), QStringLiteral("expected one element of 'the sequence of' per line"));
        }
        if (elements.isEmpty())
            fail(peek(), QStringLiteral("expected the elements of 'the sequence of' on the lines below it"));
        return DGSequence::createWithChildren(elements);
    }

    // "element by element: each element of $x is rewritten as W, where $x
    // stands for that one element, and the result is R, where $x stands
    // for the sequence of rewritten elements": the each-wrap replacement.
    // A remark in parentheses after "element by element" and the two
    // "where" clauses are prose and skipped; the clauses must name $x.
    DGTreeRef parseElementByElement(const Token& start)
    {
        m_pos += 2; // "by element"
        if (isPunct(peek(), u"(")) {
            int depth = 0;
            // Skips the remark with its inner parentheses: the first token is the "(" that sets
            // depth to 1, and the loop ends when it is back at 0. The End test is needed because
            // next() stays on End and depth would not change any more.
            do {
                const Token& t = next();
                if (t.kind == Tok::End)
                    fail(t, QStringLiteral("expected ')' to close the remark of 'element by element' of line %1").arg(start.line));
                if (isPunct(t, u"("))
                    ++depth;
                else if (isPunct(t, u")"))
                    --depth;
            } while (depth > 0);
        }
        if (isPunct(peek(), u":"))
            next();
        expectWords({u"each", u"element", u"of"}, QStringLiteral("'each element of $name' after 'element by element'"));
        if (peek().kind != Tok::Binding)
            fail(peek(), QStringLiteral("expected the binding after 'each element of'"));
        const QString name = next().text;
        expectWords({u"is", u"rewritten", u"as"}, QStringLiteral("'is rewritten as' after 'each element of $%1'").arg(name));
        DGTreeRef wrap = parseTree();
        skipWhereClause(name);
        if (isPunct(peek(), u","))
            next();
        expectWords({u"and", u"the", u"result", u"is"}, QStringLiteral("'and the result is' in 'element by element'"));
        DGTreeRef replace = parseTree();
        skipWhereClause(name);
        return DGNodeEachWrapReplace(DGPattern::bindingNamed(name), std::move(wrap), std::move(replace));
    }

    void expectWords(std::initializer_list<const char16_t*> words, const QString& what)
    {
        for (const char16_t* w : words) {
            if (!isIdent(peek(), w))
                fail(peek(), QStringLiteral("expected %1").arg(what));
            next();
        }
    }

    // ", where $x stands for …": words up to the next "," or the end of the
    // entry.
    void skipWhereClause(const QString& name)
    {
        if (!(isPunct(peek(), u",") && isIdent(peek(1), u"where")))
            return;
        m_pos += 2;
        if (peek().kind != Tok::Binding || peek().text != name)
            fail(peek(), QStringLiteral("expected '$%1' after 'where'").arg(name));
        next();
        // Stops at the first token that is not a word, so the "," before "and the result is" and a
        // "." that ends the entry are left for the caller.
        while (peek().kind == Tok::Ident && !peek().lineStart)
            next();
    }

    // Maps the short type names a rule file may use to the node types they stand for; other names
    // pass unchanged. It applies to nodes written with braces or parentheses, not to the names
    // inside "meta(…)", which go through metaClass.
    static QString nodeTypeAlias(const QString& type)
    {
        if (type == u"EachWrap")
            return QStringLiteral("RuleEachWrap");
        if (type == u"EachJoin")
            return QStringLiteral("RuleEachJoin");
        if (type == u"EachZip")
            return QStringLiteral("RuleEachZip");
        return type;
    }

    // Resolves a name in "meta(…)". Fixed classes that are not node classes come first, then
    // DGNode for nodes of any type. A "DGNode_" prefix of 7 characters is cut off, so "DGNode_Sum"
    // and "Sum" give the same class. A name that is none of these is taken as a node type, so a
    // misspelled class name raises no error here.
    static const DGTreeClass* metaClass(const QString& name)
    {
        if (const DGTreeClass* fixed = DGTreeClass::named(name); fixed && !fixed->isNodeClass())
            return fixed;
        if (name == u"DGNode")
            return DGTreeClass::Node();
        if (name.startsWith(u"DGNode_"))
            return DGNode_classForType(QStringView(name).mid(7));
        return DGNode_classForType(name);
    }

    DGRuleFile& m_file;
    std::vector<Token> m_tokens;
    // Index of the next token, kept inside the list. Places that add to it directly have first
    // matched the tokens they jump over, and End is not among those.
    std::size_t m_pos = 0;
    // The section that entries go to, null until the first header. The file owns it.
    DGRuleFile::Section* m_section = nullptr;
    // Whether the entry being read has named a parameter so far. Code that starts an entry clears
    // it and copies it into hasParameters once the trees and the guard are read.
    bool m_sawParameter = false;
    // How a text in double quotes reads: always as a string leaf (the
    // default), always as a template, or as a template only when it holds
    // one of the template reader's marks ("_", "$", "#"), so "Canvas
    // Drawings" stays a string where "_$project" is a template.
    enum class Quoting { Strings, Templates, Marked };
    Quoting m_quoting = Quoting::Strings;

    static bool isMarkedTemplate(const QString& text)
    {
        return text.contains(u'_') || text.contains(u'$') || text.contains(u'#');
    }
    // Indentation of the entry being read. parseInlineCases compares it with the line behind a ";"
    // to tell a further case from the next entry.
    int m_entryIndent = 0;
    int m_depth = 0;
};

// ---- the file ---------------------------------------------------------------------

DGRuleFile::DGRuleFile() = default;
// Defined in this file because Section is complete only here, and the unique_ptrs in m_sections
// need the complete type to destroy it.
DGRuleFile::~DGRuleFile() = default;

// Returns a file object in every case that ends in a ParseError or none: on an error it has no
// sections and no parameter names, only the message "path:line: reason", so no half-read rule set
// can be used. The text is tokenized completely first, so a bad character near the end is reported
// ahead of a grammar error above it.
std::shared_ptr<const DGRuleFile> DGRuleFile::parse(const QString& path, const QString& text)
{
    auto file = std::make_shared<DGRuleFile>();
    file->m_path = path;
    try {
        DGRuleFileParser parser(*file, tokenize(text));
        parser.parseFile();
    } catch (const ParseError& error) {
        file->m_sections.clear();
        file->m_parameterNames.clear();
        file->m_error = QStringLiteral("%1:%2: %3").arg(path).arg(error.line).arg(error.message);
    }
    return file;
}

namespace {

// A file together with the flag that makes it load once. A once_flag can be neither copied nor
// moved, so the map holds slots by pointer.
struct DGRuleFileSlot {
    std::once_flag once;
    std::shared_ptr<const DGRuleFile> file;
};

} // namespace

// Returns the file for a path, reading it on first request and keeping it for the process. The
// cache key is the address of the list, not its contents, so a list must keep its address and not
// change. Slots are not removed, which is what lets the function return a reference.
const DGRuleFile& DGRuleFile::named(const DGModuleList& list, QStringView path)
{
    static std::mutex mutex;
    static std::map<std::pair<const DGModuleList*, QString>, std::unique_ptr<DGRuleFileSlot>> ruleFileSlots;
    DGRuleFileSlot* slot = nullptr;
    {
        // The lock covers only finding or making the slot. Reading happens outside it, under the
        // slot's own flag, so different files can be read at the same time while threads asking
        // for the same one wait for it.
        std::lock_guard lock(mutex);
        auto& entry = ruleFileSlots[{&list, path.toString()}];
        if (!entry)
            entry = std::make_unique<DGRuleFileSlot>();
        slot = entry.get();
    }
    std::call_once(slot->once, [&] {
        const QString text = DGModule::text(list, path);
        // Null means that the list has no such file. A text that is empty but not null is parsed
        // and gives a file without sections. The missing file is cached like any other result, so
        // its error is logged once and not on each request.
        if (text.isNull()) {
            auto missing = std::make_shared<DGRuleFile>();
            missing->m_path = path.toString();
            missing->m_error = QStringLiteral("%1: no such rule file among the modules' files").arg(path);
            slot->file = missing;
        } else {
            slot->file = parse(path.toString(), text);
        }
        if (!slot->file->isValid())
            DGLogAssertionFailure(u"DGRuleFile::named", slot->file->error());
    });
    return *slot->file;
}

// The paths ending in ".rules", in the order of the list. The comparison is case-sensitive.
QStringList DGRuleFile::rulePaths(const DGModuleList& list)
{
    QStringList paths;
    for (std::size_t i = 0; i < list.textCount; ++i) {
        const QString path = QString::fromUtf8(list.texts[i].path);
        if (path.endsWith(u".rules"))
            paths.append(path);
    }
    return paths;
}

// Returns null when the file has no such section. There is at most one match, because repeated
// headers are merged while reading.
const DGRuleFile::Section* DGRuleFile::section(DGRulePhase phase, int kind) const
{
    for (const auto& section : m_sections) {
        if (section->phase == phase && section->kind == kind)
            return section.get();
    }
    return nullptr;
}

// Counts entries as they were written, for the kinds asked for. Guards are not evaluated and a
// sub-rewrite counts as one whatever it contains, so map() and rules() can return fewer: of two
// entries picked by opposite guards both are counted here, but one is made.
std::size_t DGRuleFile::entryCount(DGRulePhase phase, bool map, bool rules, bool cleanup) const
{
    std::size_t count = 0;
    if (const Section* s = map ? section(phase, KindMap) : nullptr)
        count += s->entries.size();
    if (const Section* s = rules ? section(phase, KindRules) : nullptr)
        count += s->entries.size();
    if (const Section* s = cleanup ? section(phase, KindCleanup) : nullptr)
        count += s->entries.size();
    return count;
}

namespace {

// Rebuilds the tree with its placeholders replaced, going down through nodes and sequences. The
// first parameter of a matching name is used, a null value becomes the null leaf, and an inserted
// value is not searched for further placeholders. An unknown name is written to missing and the
// walk goes on, so with several unknown names a later one overwrites an earlier one.
DGTreeRef fillParameters(const DGTree* tree, const DGRuleFile::Parameters& parameters, QString* missing)
{
    if (!tree)
        return {};
    if (const DGNode* node = tree->asNode()) {
        if (node->treeClass() == parameterClass()) {
            const QString name = DGNodeStringForKey(node, parameterNameKey()).value_or(QString());
            for (const auto& [key, value] : parameters) {
                if (key == name)
                    return value ? value : DGNullTree();
            }
            *missing = name;
            return DGNullTree();
        }
        return DGNodeMapChanged(node, [&](DGKey, const DGTree* child) { return fillParameters(child, parameters, missing); });
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        return DGSequenceMapChanged(static_cast<const DGSequence*>(tree), [&](std::size_t, const DGTree* element) {
            return fillParameters(element, parameters, missing);
        });
    }
    return DGTreeRef::retain(tree);
}

} // namespace

// Sets ok to false on a missing parameter but does not set it to true. The caller starts with true
// and can pass the same flag through several calls, reading it once at the end. The tree returned
// after a failure has null leaves in the gaps and is meant to be dropped.
DGTreeRef DGRuleFile::fill(const DGTree* tree, bool hasParameters, const Parameters& parameters, int line, bool* ok) const
{
    if (!hasParameters)
        return DGTreeRef::retain(tree);
    QString missing;
    DGTreeRef filled = fillParameters(tree, parameters, &missing);
    if (!missing.isNull()) {
        DGLogAssertionFailure(u"DGRuleFile::fill",
                              QStringLiteral("%1:%2: the module gives no parameter '%3'").arg(m_path).arg(line).arg(missing));
        *ok = false;
    }
    return filled;
}

// Whether the entry's guard lets it take part; an entry without a guard does. A null value counts
// as false, so it satisfies "is NO". A parameter that is not given at all is logged and answers
// false whatever the guard asks, so both entries of a YES/NO pair are left out.
bool DGRuleFile::picked(const Entry& entry, const Parameters& parameters) const
{
    if (entry.guard.isEmpty())
        return true;
    for (const auto& [key, value] : parameters) {
        if (key == entry.guard)
            return (value && value->boolean()) == entry.guardValue;
    }
    DGLogAssertionFailure(u"DGRuleFile::fill",
                          QStringLiteral("%1:%2: the module gives no parameter '%3'").arg(m_path).arg(entry.line).arg(entry.guard));
    return false;
}

// Builds the map for one phase, in file order, with the given values filled in. An entry is left
// out when its guard fails or any of its trees lacks a parameter; the entries around it are still
// made. A sub-map is added or dropped as a whole, since ok is shared by the pattern and its cases.
DGModuleMap DGRuleFile::map(DGRulePhase phase, const Parameters& parameters) const
{
    DGModuleMap result;
    const Section* s = section(phase, KindMap);
    if (!s)
        return result;
    result.reserve(s->entries.size());
    for (const Entry& entry : s->entries) {
        if (!picked(entry, parameters))
            continue;
        bool ok = true;
        DGTreeRef pattern = fill(entry.pattern, entry.hasParameters, parameters, entry.line, &ok);
        if (entry.kind == Entry::SubMap) {
            DGRuleMap cases;
            cases.reserve(entry.cases.size());
            for (const auto& [key, value] : entry.cases)
                cases.emplace_back(fill(key, entry.hasParameters, parameters, entry.line, &ok),
                                   fill(value, entry.hasParameters, parameters, entry.line, &ok));
            if (ok)
                result.emplace_back(std::move(pattern), std::move(cases));
        } else {
            DGTreeRef replacement = fill(entry.replacement, entry.hasParameters, parameters, entry.line, &ok);
            if (ok)
                result.emplace_back(std::move(pattern), std::move(replacement));
        }
    }
    return result;
}

DGPatternList DGRuleFile::cleanup(DGRulePhase phase, const Parameters& parameters) const
{
    DGPatternList result;
    const Section* s = section(phase, KindCleanup);
    if (!s)
        return result;
    result.reserve(qsizetype(s->entries.size()));
    for (const Entry& entry : s->entries) {
        bool ok = true;
        DGTreeRef pattern = fill(entry.pattern, entry.hasParameters, parameters, entry.line, &ok);
        if (ok)
            result.append(std::move(pattern));
    }
    return result;
}

// Makes the rule of one entry, or returns null after logging when a parameter, handler or named
// rule is missing. Guards are not tested here for the entry itself: the caller does that first, as
// rules() and the loop over nested rules do.
DGRulePtr DGRuleFile::buildRule(const Entry& entry, const Parameters& parameters, const Code& code) const
{
    bool ok = true;
    // An entry that names a rule made in code has no pattern, so there is nothing to fill.
    DGTreeRef pattern = entry.pattern ? fill(entry.pattern, entry.hasParameters, parameters, entry.line, &ok) : DGTreeRef();
    DGRulePtr rule;
    switch (entry.kind) {
    case Entry::Replace:
        rule = DGModule::buildReplaceRule(std::move(pattern), fill(entry.replacement, entry.hasParameters, parameters, entry.line, &ok));
        break;
    case Entry::SubMap: {
        DGRuleMap cases;
        for (const auto& [key, value] : entry.cases)
            cases.emplace_back(fill(key, entry.hasParameters, parameters, entry.line, &ok),
                               fill(value, entry.hasParameters, parameters, entry.line, &ok));
        rule = DGModule::buildRuleFromSubMap(cases, std::move(pattern));
        break;
    }
    case Entry::Rewrite: {
        DGRuleList nested;
        // A nested rule whose guard fails is simply left out. One that cannot be built clears ok,
        // and the whole sub-rewrite is dropped, because its result would differ without that rule.
        // The binding is passed on unfilled, as it consists of a name only.
        for (const Entry& inner : entry.nested) {
            if (!picked(inner, parameters))
                continue;
            if (DGRulePtr innerRule = buildRule(inner, parameters, code))
                nested.append(std::move(innerRule));
            else
                ok = false;
        }
        rule = DGModule::buildRewriteRule(std::move(pattern), entry.binding, std::move(nested));
        break;
    }
    case Entry::Handler: {
        const DGRuleHandler* handler = nullptr;
        // The loop does not stop at the first match, so when two handlers have the same name the
        // last one is used. Named rules below are looked up in the same way.
        for (const auto& [name, h] : code.handlers) {
            if (name == entry.name)
                handler = &h;
        }
        if (!handler) {
            DGLogAssertionFailure(u"DGRuleFile::rules", QStringLiteral("%1:%2: the module gives no handler '%3'")
                                                             .arg(m_path)
                                                             .arg(entry.line)
                                                             .arg(entry.name));
            return {};
        }
        rule = DGRule::matchWithBlock(std::move(pattern), *handler);
        break;
    }
    case Entry::NamedRule:
        // The result is the module's own rule object, not a copy, so a change made to the returned
        // rule would reach the module's rule as well.
        for (const auto& [name, r] : code.rules) {
            if (name == entry.name)
                rule = r;
        }
        if (!rule) {
            DGLogAssertionFailure(u"DGRuleFile::rules", QStringLiteral("%1:%2: the module gives no rule '%3'")
                                                             .arg(m_path)
                                                             .arg(entry.line)
                                                             .arg(entry.name));
            return {};
        }
        break;
    case Entry::Cleanup:
        break;
    }
    // Tested after building, so a rule made from incompletely filled trees is discarded here and
    // not returned.
    return ok ? rule : DGRulePtr();
}

// Builds the rules of one phase in file order. Entries that fail are skipped without a message at
// this point, since buildRule and fill have already logged the cause with the entry's line.
DGRuleList DGRuleFile::rules(DGRulePhase phase, const Parameters& parameters, const Code& code) const
{
    DGRuleList result;
    const Section* s = section(phase, KindRules);
    if (!s)
        return result;
    result.reserve(qsizetype(s->entries.size()));
    for (const Entry& entry : s->entries) {
        if (!picked(entry, parameters))
            continue;
        if (DGRulePtr rule = buildRule(entry, parameters, code))
            result.append(std::move(rule));
    }
    return result;
}

// ---- modules -------------------------------------------------------------------------

DGConfigurationPtr DGRuleFileModule::configurationOrDefault() const
{
    // The module's own configuration comes first. Without one, the callers share a single default
    // object, made on first use and kept for the process, so a change to it would be seen by every
    // module that falls back to it.
    if (configuration())
        return configuration();
    static const DGConfigurationPtr defaults = DGConfiguration::create();
    return defaults;
}
