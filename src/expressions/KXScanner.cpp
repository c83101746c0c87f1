/*
 * Splits the UTF-16 text of one expression into tokens in a single forward walk. scan() looks at
 * the current character and hands over to one method per token family; on success that method must
 * leave the cursor on the first character it did not consume, because the loop carries on from
 * there. A failure travels back as false and ends as nullopt, with the message in the caller's
 * error object, whose presence is also what switches on the strict checks. Number text is
 * converted by KXScanner::floatFromString, which needs no scanner state.
 */
#include "expressions/KXScanner.h"

#include "platform/Assert.h"

#include <cmath>

using platform::Range;

namespace {

bool isDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

// Only ASCII letters and the underscore count. A letter such as "é" therefore falls through to
// scanOperator, which treats it as an invalid character.
bool isIdentifierStart(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentifierPart(char16_t c)
{
    return isIdentifierStart(c) || isDigit(c);
}

// Other Unicode spaces, the no-break space among them, are not blanks: between tokens they end up
// in scanOperator as invalid characters.
bool isBlank(char16_t c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

QString charText(char16_t c)
{
    return QString(QChar(c));
}

// Holds the cursor and the tokens of a single run. scan() moves the token list out at the end, so
// an object serves for one scan.
class Scanner {
public:
    Scanner(const QString& code, KXSource source, bool includeComments, bool usesDecimalComma, KXError* error)
        : m_data(reinterpret_cast<const char16_t*>(code.constData())),
          m_source(source),
          m_includeComments(includeComments),
          m_decimalSeparator(usesDecimalComma ? u',' : u'.'),
          m_argumentSeparator(usesDecimalComma ? u';' : u','),
          m_usesDecimalComma(usesDecimalComma),
          m_strict(error != nullptr),
          m_error(error)
    {
        // A NUL character ends the text.
        m_length = code.size();
        const qsizetype nul = code.indexOf(QChar(0));
        if (nul >= 0)
            m_length = nul;
    }

    std::optional<std::vector<KXToken>> scan();

private:
    // Answers 0 outside the text, which lets the loops test for 0 instead of checking bounds.
    // Since the constructor cuts the text at its first NUL, a 0 cannot be a real character.
    char16_t at(qsizetype i) const { return i >= 0 && i < m_length ? m_data[i] : char16_t(0); }
    void read()
    {
        ++m_index;
        m_current = at(m_index);
    }
    char16_t next() const { return at(m_index + 1); }

    void add(int kind, platform::Value value, qsizetype start, qsizetype length)
    {
        m_tokens.emplace_back(kind, std::move(value), Range{start, length}, m_source);
    }
    // Returns false in every case so that callers can report and leave in one statement.
    bool fail(qsizetype location, qsizetype length, QString message)
    {
        if (m_error)
            *m_error = KXError(Range{location, length}, m_source, std::move(message));
        return false;
    }

    bool scanNumber();
    bool scanBlockComment();
    void scanLineComment();
    bool scanString();
    void scanIdentifier();
    bool scanOperator();

    // Points into the QString given to the constructor, which must stay alive and unmodified
    // during the scan. scanCode keeps to this by using the scanner only within its own call.
    const char16_t* m_data;
    qsizetype m_length = 0;
    KXSource m_source;
    bool m_includeComments;
    char16_t m_decimalSeparator;
    char16_t m_argumentSeparator;
    bool m_usesDecimalComma;
    // True exactly when m_error is set, so a strict failure has a place for its message.
    bool m_strict;
    KXError* m_error;

    // Scanning starts as if a blank stood before the first character.
    qsizetype m_index = -1;
    char16_t m_current = ' ';
    std::vector<KXToken> m_tokens;
    bool m_gaveUp = false;
};

std::optional<std::vector<KXToken>> Scanner::scan()
{
    read();
    for (;;) {
        while (isBlank(m_current))
            read();
        if (m_current == 0) {
            // At this point m_index equals the text length, so for "ab" the end token gets the
            // range {3, 1}.
            add(KXTokenEnd, {}, m_index + 1, 1);
            return std::move(m_tokens);
        }
        const char16_t c = m_current;
        bool ok = true;
        // The two comment tests must come before the operator fallback, which would turn the "/"
        // into a slash token. A number has to begin with a digit: ".5" becomes a point token
        // followed by the number 5.
        if (isDigit(c))
            ok = scanNumber();
        else if (c == '/' && next() == '*')
            ok = scanBlockComment();
        else if (c == '/' && next() == '/')
            scanLineComment();
        else if (c == '"' || c == '\'')
            ok = scanString();
        else if (isIdentifierStart(c))
            scanIdentifier();
        else
            ok = scanOperator();
        if (!ok || m_gaveUp)
            return std::nullopt;
    }
}

bool Scanner::scanNumber()
{
    const qsizetype start = m_index;
    // "007" fails here with the range covering its first two digits, while "0.5" and a plain "0"
    // pass because no digit follows the zero.
    if (m_strict && m_current == '0' && isDigit(next()))
        return fail(start, 2, QStringLiteral("Invalid number '%1%2'").arg(charText(m_current), charText(next())));
    QString text;
    while (isDigit(m_current)) {
        text.append(QChar(m_current));
        read();
    }
    const qsizetype integerDigits = text.size();
    // Without this test the point would end the number and become a token of its own, so "1.5" in
    // a decimal comma text would give a less helpful error later. The range covers the point and
    // the character after it.
    if (m_strict && m_usesDecimalComma && m_current == '.')
        return fail(m_index, 2, QStringLiteral("This decimal separator is not allowed here"));
    // A lenient scan keeps a trailing separator in the token: "1." gives the value 1 with length
    // 2.
    if (m_current == m_decimalSeparator) {
        if (m_strict && !isDigit(next()))
            return fail(start, integerDigits + 1,
                        QStringLiteral("Missing digits after the decimal separator in this number"));
        text.append(QChar(m_current));
        read();
        while (isDigit(m_current)) {
            text.append(QChar(m_current));
            read();
        }
    }
    // The separator counts too, so 14 digits pass on their own but only 13 when there is a
    // separator. The limit keeps the digit sum in floatFromString far below 2^53, where doubles
    // hold integers exactly.
    if (m_strict && text.size() >= 15)
        return fail(start, text.size(), QStringLiteral("Number '%1' has too many digits.").arg(text));
    add(KXTokenNumber, KXScanner::floatFromString(text), start, text.size());
    return true;
}

bool Scanner::scanBlockComment()
{
    const qsizetype start = m_index;
    read(); // the asterisk of the opener, where the search for the closer starts
    QString text;
    while (m_current != 0 && !(m_current == '*' && next() == '/')) {
        text.append(QChar(m_current));
        read();
    }
    if (m_current == 0) {
        if (m_strict)
            return fail(start, m_length - start + 1, QStringLiteral("This comment is missing closing"));
        if (m_includeComments)
            add(KXTokenComment, text, start, m_length - start);
        // A lenient scan lets the open comment run to the end of the text and reports success, so
        // scan() still adds the end token.
        return true;
    }
    read();
    read();
    if (m_includeComments)
        add(KXTokenComment, text, start, m_index - start);
    return true;
}

// Only a line feed ends the comment, so with "\r\n" line ends the carriage return stays in the
// text.
void Scanner::scanLineComment()
{
    const qsizetype start = m_index;
    read(); // the second slash starts the comment text
    QString text;
    while (m_current != 0 && m_current != '\n') {
        text.append(QChar(m_current));
        read();
    }
    // The line feed belongs to the comment; at the end the range reaches one
    // past the last character.
    const qsizetype length = m_index - start + 1;
    if (m_current == '\n')
        read();
    if (m_includeComments)
        add(KXTokenComment, text, start, length);
}

// There are no escape sequences: a backslash is ordinary text, and the first quote of the opening
// kind closes the string. The other kind of quote and line breaks may stand inside. The value
// leaves the quotes out but the range includes them, so 'ab' has the length 4.
bool Scanner::scanString()
{
    const char16_t quote = m_current;
    const qsizetype start = m_index;
    read();
    QString text;
    while (m_current != 0 && m_current != quote) {
        text.append(QChar(m_current));
        read();
    }
    if (m_current == 0) {
        if (m_strict)
            return fail(start, m_length - start + 1,
                        QStringLiteral("This string is missing closing %1").arg(charText(quote)));
        add(KXTokenString, text, start, m_length - start);
        return true;
    }
    read();
    add(KXTokenString, text, start, m_index - start);
    return true;
}

// No word is special at this stage; whatever the name, it leaves as an identifier token.
void Scanner::scanIdentifier()
{
    const qsizetype start = m_index;
    QString name;
    while (isIdentifierPart(m_current)) {
        name.append(QChar(m_current));
        read();
    }
    add(KXTokenIdentifier, name, start, name.size());
}

bool Scanner::scanOperator()
{
    const qsizetype start = m_index;
    const char16_t c = m_current;
    auto single = [&](int kind) {
        add(kind, {}, start, 1);
        read();
        return true;
    };
    auto pair = [&](int kind) {
        add(kind, {}, start, 2);
        read();
        read();
        return true;
    };
    switch (c) {
    case '+': return single(KXTokenPlus);
    case '-': return single(KXTokenMinus);
    case '*': return single(KXTokenAsterisk);
    case '/': return single(KXTokenSlash);
    case '%': return single(KXTokenPercent);
    case '(': return single(KXTokenOpenParenthesis);
    case ')': return single(KXTokenCloseParenthesis);
    case '.': return single(KXTokenPoint);
    case '?': return single(KXTokenQuestionMark);
    case ':': return single(KXTokenColon);
    case '!': return next() == '=' ? pair(KXTokenNotEqual) : single(KXTokenExclamationMark);
    case '<': return next() == '=' ? pair(KXTokenLessOrEqual) : single(KXTokenLess);
    case '>': return next() == '=' ? pair(KXTokenGreaterOrEqual) : single(KXTokenGreater);
    // These three have no single-character meaning, unlike "!", "<" and ">", which are tokens with
    // or without a following "=".
    case '=':
    case '&':
    case '|': {
        const int kind = c == '=' ? KXTokenEqual : c == '&' ? KXTokenAnd : KXTokenOr;
        if (next() == c)
            return pair(kind);
        // The range marks the place where the second character was expected: {2, 1} for "a=b".
        if (m_strict)
            return fail(start + 1, 1,
                        QStringLiteral("Unknown operator, did you mean '%1%2'?").arg(charText(c), charText(c)));
        // Lenient: the single character swallows the one after it (never
        // the end of the text).
        return next() != 0 ? pair(kind) : single(kind);
    }
    default: break;
    }
    // Tested after the switch because the character depends on the mode. The other mode's
    // separator, such as ";" in a decimal point text, goes on to be treated as invalid.
    if (c == m_argumentSeparator)
        return single(KXTokenSeparator);
    // Invalid character. A surrogate pair is named and marked whole so the
    // message never carries half a character.
    qsizetype length = 1;
    QString shown = charText(c);
    if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(next())) {
        length = 2;
        shown.append(QChar(next()));
    }
    if (!m_strict) {
        m_gaveUp = true;
        return false;
    }
    return fail(start, length, QStringLiteral("Unknown, invalid character '%1'").arg(shown));
}

} // namespace

std::optional<std::vector<KXToken>> KXScanner::scanCode(const QString& code, KXSource source, bool includeComments,
                                                        bool usesDecimalComma, KXError* error)
{
    Scanner scanner(code, source, includeComments, usesDecimalComma, error);
    return scanner.scan();
}

// Characters that are neither digits nor separators are skipped, and a text without digits gives
// 0. For "0.12345" the sum is 12345 with 5 fraction digits, so the result is 12345 / 1e5.
double KXScanner::floatFromString(QStringView text)
{
    // Sum the digits, count those after the separator, and divide once by the
    // exact power of ten: one rounding, so "0.12345" reads as the same double
    // as everywhere else.
    double sum = 0;
    int fractionDigits = 0;
    bool afterSeparator = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == '.' || c == ',') {
            if (afterSeparator)
                platform::softAssertionFailed(QStringLiteral("multiple decimal separators in the string"));
            afterSeparator = true;
        } else if (isDigit(c)) {
            sum = sum * 10 + (c - '0');
            if (afterSeparator)
                ++fractionDigits;
        }
    }
    // Powers of ten up to 1e22 are exact doubles.
    while (fractionDigits > 22) {
        sum /= 1e22;
        fractionDigits -= 22;
    }
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return sum / powers[fractionDigits];
}
