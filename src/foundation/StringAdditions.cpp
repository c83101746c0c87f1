/*
 * Turns names and texts into other forms: identifiers, quoted literals for several programming
 * languages, HTML and SVG text, Base64 and URL encodings, along with small text tests, trimming
 * and padding. The functions keep no changing state between calls; what they share are constant
 * tables. The Objective-C, JavaScript, Java and Swift literals all go through quotedLiteral and
 * differ only in the quotes and the escape rule they pass in. Both markup forms go through
 * sanitizeEntities, and the Base64 functions on strings wrap DLBase64Encode and DLBase64Decode.
 */
#include "foundation/StringAdditions.h"

#include "platform/NumberFormat.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cstring>
#include <limits>

namespace {

inline bool isAsciiUpper(QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'Z'; }
inline bool isAsciiLower(QChar c) { return c.unicode() >= 'a' && c.unicode() <= 'z'; }
inline bool isAsciiLetter(QChar c) { return isAsciiUpper(c) || isAsciiLower(c); }
inline bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// The two cases of an ASCII letter lie 32 apart ('a' is 97, 'A' is 65). Other characters, accented
// letters included, come back unchanged, so the result does not depend on the locale.
inline QChar asciiUpper(QChar c) { return isAsciiLower(c) ? QChar(c.unicode() - 32) : c; }
inline QChar asciiLower(QChar c) { return isAsciiUpper(c) ? QChar(c.unicode() + 32) : c; }

// Length in code units of the first code point (a surrogate pair counts as one).
qsizetype firstCharLength(const QString& s)
{
    if (s.size() >= 2 && s.at(0).isHighSurrogate() && s.at(1).isLowSurrogate())
        return 2;
    return s.isEmpty() ? 0 : 1;
}

const QChar kLineSeparator(0x2028);
const QChar kParagraphSeparator(0x2029);

// The text between the two quotes, each character that `escape` names
// written as its escape and each of the four line breaks as "\n" (so a CR LF
// pair becomes two escaped newlines), in one pass into a buffer of the final
// size: literals of megabytes of text are made without a copy per rule.
template <class Escape>
QString quotedLiteral(const QString& s, QLatin1StringView open, QLatin1StringView close, Escape escape)
{
    // Gives the text that replaces a character, or null when the character stands for itself. Line
    // breaks are decided before the language's own rule is asked, so an escape function need not
    // handle them.
    const auto replacement = [&](char16_t c) -> const char* {
        if (c == u'\r' || c == u'\n' || c == kLineSeparator.unicode() || c == kParagraphSeparator.unicode())
            return "\\n";
        return escape(c);
    };
    // The first pass only measures. It must use the same replacement as the writing pass below,
    // because the buffer starts uninitialized and is filled without bounds checks. For a"b between
    // double quotes the length is 2 for the quotes plus 1 + 2 + 1, so 6.
    qsizetype length = open.size() + close.size();
    for (QChar c : s) {
        const char* r = replacement(c.unicode());
        length += r ? qsizetype(std::strlen(r)) : 1;
    }
    QString out(length, Qt::Uninitialized);
    QChar* p = out.data();
    const auto put = [&p](QLatin1StringView text) {
        for (char c : text)
            *p++ = QLatin1Char(c);
    };
    put(open);
    for (QChar c : s) {
        if (const char* r = replacement(c.unicode()))
            put(QLatin1StringView(r));
        else
            *p++ = c;
    }
    put(close);
    return out;
}

// One character and its named entity. The ampersand has no row in the table because
// sanitizeEntities deals with it first.
struct Entity {
    char16_t character;
    const char* html;
};

// SVG uses "&#0" plus the three-digit decimal code for every entry from U+00A0 on.
constexpr Entity kEntities[] = {
    {u'"', "&quot;"},    {u'\'', "&apos;"},    {u'<', "&lt;"},       {u'>', "&gt;"},      {0x00A0, "&nbsp;"},
    {0x00A1, "&iexcl;"}, {0x00A2, "&cent;"},   {0x00A3, "&pound;"},  {0x00A4, "&curren;"}, {0x00A5, "&yen;"},
    {0x00A6, "&brvbar;"}, {0x00A7, "&sect;"},  {0x00A8, "&uml;"},    {0x00A9, "&copy;"},   {0x00AA, "&ordf;"},
    {0x00AB, "&laquo;"}, {0x00AC, "&not;"},    {0x00AE, "&reg;"},    {0x00AF, "&macr;"},   {0x00B0, "&deg;"},
    {0x00B1, "&plusmn;"}, {0x00B2, "&sup2;"},  {0x00B3, "&sup3;"},   {0x00B4, "&acute;"},  {0x00B5, "&micro;"},
    {0x00B6, "&para;"},  {0x00B7, "&middot;"}, {0x00B8, "&cedil;"},  {0x00B9, "&sup1;"},   {0x00BA, "&ordm;"},
    {0x00BB, "&raquo;"}, {0x00BC, "&frac14;"}, {0x00BD, "&frac12;"}, {0x00BE, "&frac34;"}, {0x00BF, "&iquest;"},
    {0x00D7, "&times;"}, {0x00F7, "&divide;"},
};

QString sanitizeEntities(const QString& s, bool svg)
{
    QString out;
    out.reserve(s.size() + s.size() / 8);
    for (QChar c : s) {
        // Working in one pass over the input keeps the ampersands of inserted entities from being
        // escaped again. Entities already in the input are not recognized: "&lt;" becomes
        // "&amp;lt;".
        if (c == QLatin1Char('&')) {
            out += QLatin1String("&amp;");
            continue;
        }
        const Entity* entity = nullptr;
        for (const Entity& e : kEntities) {
            if (e.character == c.unicode()) {
                entity = &e;
                break;
            }
        }
        // XML predefines only the names for the ampersand, the two quotes and the angle brackets,
        // so in SVG the others must be numeric. U+00A0 is 160 and gives "&#0160;", while the HTML
        // form is "&nbsp;".
        if (!entity)
            out += c;
        else if (svg && entity->character >= 0x00A0)
            out += QStringLiteral("&#0%1;").arg(int(entity->character));
        else
            out += QLatin1String(entity->html);
    }
    return out;
}

// The position of a character is its 6-bit value. The encoder indexes this array and the decoder
// builds its reverse table from it, so the order must not change.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// True when every character is ASCII; fills the bytes.
bool toAscii(const QString& s, QByteArray* bytes)
{
    bytes->resize(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        // On failure the array already has its full size but only part of its bytes, so the caller
        // must discard it, as stringByEncodingBase64 does.
        if (u > 127)
            return false;
        (*bytes)[i] = char(u);
    }
    return true;
}

} // namespace

QByteArray DLBase64Encode(QByteArrayView bytes, bool lineBreaks)
{
    const qsizetype n = bytes.size();
    // Each group of up to three bytes becomes four characters, the last group being padded. The
    // breaks only separate lines: 48 bytes give 64 characters and 63 / 64 = 0 breaks, 49 bytes
    // give 68 characters and one break.
    const qsizetype chars = 4 * ((n + 2) / 3);
    const qsizetype breaks = lineBreaks && chars > 0 ? (chars - 1) / 64 : 0;
    QByteArray out;
    out.reserve(chars + 2 * breaks);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype written = 0;
    auto put = [&](char c) {
        // The break goes in before the next character rather than after the 64th, so the output
        // never ends with a line break.
        if (lineBreaks && written > 0 && written % 64 == 0)
            out.append("\r\n", 2);
        out.append(c);
        ++written;
    };
    for (qsizetype i = 0; i < n; i += 3) {
        const qsizetype left = n - i;
        // Packs the group into 24 bits, with zeros for missing bytes. The single byte 0x4D gives
        // 0x4D0000, whose upper 6-bit parts are 19 and 16, so the result is "TQ==".
        const unsigned v = (unsigned(p[i]) << 16) | (left > 1 ? unsigned(p[i + 1]) << 8 : 0u)
            | (left > 2 ? unsigned(p[i + 2]) : 0u);
        put(kBase64Alphabet[(v >> 18) & 63]);
        put(kBase64Alphabet[(v >> 12) & 63]);
        put(left > 1 ? kBase64Alphabet[(v >> 6) & 63] : '=');
        put(left > 2 ? kBase64Alphabet[v & 63] : '=');
    }
    return out;
}

QByteArray DLBase64Decode(QByteArrayView text)
{
    // Built once, on the first call: the value of each alphabet character and -1 for all other
    // bytes. The index is cast to unsigned char because a plain char may be negative.
    static const auto table = [] {
        std::array<signed char, 256> t;
        t.fill(-1);
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    QByteArray out;
    out.reserve((text.size() + 3) / 4 * 3);
    unsigned group = 0;
    int count = 0;
    for (char ch : text) {
        const int v = table[static_cast<unsigned char>(ch)];
        // Padding, line breaks and other characters outside the alphabet are passed over. The
        // number of values left after the loop, not the "=" signs, decides how many bytes the tail
        // holds.
        if (v < 0)
            continue;
        group = (group << 6) | unsigned(v);
        if (++count == 4) {
            out.append(char((group >> 16) & 0xFF));
            out.append(char((group >> 8) & 0xFF));
            out.append(char(group & 0xFF));
            group = 0;
            count = 0;
        }
    }
    // Shifts an incomplete group to where a full one would stand. Three values hold 18 bits and
    // give two bytes; two hold 12 bits and give one: "TQ" is 0x4D0, shifted to 0x4D0000, so 0x4D.
    // A single value has only 6 bits, too few for a byte, and adds nothing.
    if (count == 3) {
        group <<= 6;
        out.append(char((group >> 16) & 0xFF));
        out.append(char((group >> 8) & 0xFF));
    } else if (count == 2) {
        group <<= 12;
        out.append(char((group >> 16) & 0xFF));
    }
    return out;
}

namespace foundation {

// ---- identifiers -----------------------------------------------------------

namespace {
// Names are cut to this many characters before they become identifiers: no
// identifier is that long, and a name that is (a long text pasted into it)
// would otherwise be worked through whole each time its identifier is read.
constexpr qsizetype kLongestIdentifierName = 1000;
} // namespace

// Drops accents, keeps ASCII letters, digits, underscores and spaces, then joins the words in
// camel case: "My 2nd shape" becomes "my2ndShape". The result is empty when no usable character is
// left; otherwise it passes isValidIdentifier. Different names can give the same identifier, as "a
// b" and "aB" do.
QString identifierString(const QString& name)
{
    const QString ascii = stringByRemovingAccents(
        name.size() > kLongestIdentifierName ? name.left(kLongestIdentifierName) : name);
    QString kept;
    kept.reserve(ascii.size());
    for (QChar c : ascii) {
        if (isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('_') || c == QLatin1Char(' '))
            kept += c;
    }
    // The outer spaces must go before the first character is tested for a digit, or the test would
    // see a space. A name of spaces alone ends up empty here.
    qsizetype begin = 0, end = kept.size();
    while (begin < end && kept.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && kept.at(end - 1) == QLatin1Char(' '))
        --end;
    kept = kept.mid(begin, end - begin);
    if (kept.isEmpty())
        return QString();
    // An identifier may not begin with a digit, so "3 dots" becomes "_3 dots" and finally
    // "_3Dots".
    if (isAsciiDigit(kept.at(0)))
        kept.prepend(QLatin1Char('_'));

    QString result;
    result.reserve(kept.size());
    bool firstWord = true;
    for (const QString& word : kept.split(QLatin1Char(' '))) {
        // Several spaces in a row produce empty words, which have no first character to read.
        if (word.isEmpty())
            continue;
        result += firstWord ? asciiLower(word.at(0)) : asciiUpper(word.at(0));
        result += QStringView(word).mid(1);
        firstWord = false;
    }
    return result;
}

// Puts a space before each ASCII capital, so "fillColor" becomes "Fill Color". It does not undo
// identifierString exactly: dropped characters are gone, and a run of capitals is pulled apart
// into single letters.
QString unidentifierString(const QString& identifier)
{
    QString spaced;
    spaced.reserve(identifier.size() + identifier.size() / 4);
    for (QChar c : identifier) {
        if (isAsciiUpper(c))
            spaced += QLatin1Char(' ');
        spaced += c;
    }
    return stringWithCapitalizedFirstChar(spaced);
}

bool isValidIdentifier(const QString& s)
{
    if (s.isEmpty())
        return false;
    // The first character must be an underscore or a lower-case ASCII letter, the same form
    // identifierString produces. "Shape" is therefore refused although capitals are accepted
    // further on.
    const QChar first = s.at(0);
    if (first != QLatin1Char('_') && !isAsciiLower(first))
        return false;
    for (qsizetype i = 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

// Handles one code point at a time. ASCII is copied; any other code point is replaced by the ASCII
// base left after decomposition, or by one "?" when there is none. So "é" gives "e", while "ß",
// which has no decomposition, gives "?".
QString stringByRemovingAccents(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        if (s.at(i).unicode() < 128) {
            out += s.at(i++);
            continue;
        }
        // A surrogate pair is taken whole, so that it is normalized as one character and yields
        // one "?" rather than two.
        const qsizetype len =
            s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QStringView ch = QStringView(s).mid(i, len);
        i += len;
        // Canonical decomposition splits a base letter from its marks.
        QString base;
        for (QChar d : ch.toString().normalized(QString::NormalizationForm_D)) {
            if (d.unicode() < 128)
                base += d;
            else if (d.category() != QChar::Mark_NonSpacing && d.category() != QChar::Mark_SpacingCombining
                     && d.category() != QChar::Mark_Enclosing) {
                // A part that is neither ASCII nor a mark means the character has no plain ASCII
                // form, so whatever was collected for it is thrown away.
                base.clear();
                break;
            }
        }
        out += base.isEmpty() ? QStringLiteral("?") : base;
    }
    return out;
}

bool startsWithCapitalLetter(const QString& s)
{
    return !s.isEmpty() && isAsciiUpper(s.at(0));
}

QString stringWithCapitalizedFirstChar(const QString& s)
{
    // The first code point may be a surrogate pair, which must not be split before its case is
    // changed. Empty text has length 0 here and comes back empty.
    const qsizetype len = firstCharLength(s);
    return s.left(len).toUpper() + s.mid(len);
}

QString stringWithDecapitalizedFirstChar(const QString& s)
{
    const qsizetype len = firstCharLength(s);
    return s.left(len).toLower() + s.mid(len);
}

// ---- naming and text tests -------------------------------------------------

bool containsSubstring(const QString& s, const QString& needle)
{
    return needle.isEmpty() || s.contains(needle, Qt::CaseSensitive);
}

QString pluralizedString(const QString& s)
{
    // These endings take "es": "box" becomes "boxes" and "brush" becomes "brushes", whereas "path"
    // becomes "paths". The comparison is case-sensitive.
    if (s.endsWith(QLatin1Char('s')) || s.endsWith(QLatin1String("ch")) || s.endsWith(QLatin1Char('x'))
        || s.endsWith(QLatin1String("sh")))
        return s + QLatin1String("es");
    return s + QLatin1Char('s');
}

// Walks back over one number at the end and the spaces before it: "Oval 12" gives "Oval". Once a
// space has been met, digits belong to the name, so "Oval 2 3" gives "Oval 2". Text of digits and
// spaces alone can come back unchanged, since nothing would be left of it.
QString stringWithoutNumericAndSpaceSuffix(const QString& s)
{
    bool metSpace = false;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char(' ')) {
            metSpace = true;
            continue;
        }
        if (isAsciiDigit(c) && !metSpace)
            continue;
        return s.left(i + 1);
    }
    return s;
}

// Finds the region in which two texts differ, by cutting off their common beginning and end and
// then widening the rest to lines. For "a\nb\nc" and "a\nX\nc" both ranges start at 1 with length
// 2, the line feed and the changed line. Equal texts give empty ranges at the end. Either range
// pointer may be null.
void getLongestUncommonInnerRangesOfString1(const QString& string1, const QString& string2,
                                            platform::Range* range1, platform::Range* range2)
{
    const qsizetype m = string1.size();
    const qsizetype n = string2.size();
    auto report = [](platform::Range* out, qsizetype location, qsizetype length) {
        if (!out)
            return;
        *out = length < 0 ? platform::Range{platform::kNotFound, 0} : platform::Range{location, length};
    };
    // With one text empty there is nothing to compare, so the whole of the other is the
    // difference.
    if (m == 0 || n == 0) {
        report(range1, 0, m);
        report(range2, 0, n);
        return;
    }
    qsizetype p = 0;
    while (p < m && p < n && string1.at(p) == string2.at(p))
        ++p;
    qsizetype e1 = m, e2 = n;
    // The tests against p keep the common end from running into the common beginning. Comparing
    // "aa" with "aaa", the prefix already covers two characters, and without the tests the first
    // range would get a negative length.
    while (e2 - 1 > p && e1 - 1 > p && string1.at(e1 - 1) == string2.at(e2 - 1)) {
        --e1;
        --e2;
    }
    // Widen to whole lines of the new text: back to the line feed before the
    // change (it belongs to the region), forward to the line feed after it.
    qsizetype s = p;
    // Positions before p hold the same characters in both texts, so the start found in string2 is
    // valid for string1 too.
    if (p > 0 && p < n) {
        while (string2.at(s) != QLatin1Char('\n')) {
            if (s == 1) {
                s = 0;
                break;
            }
            --s;
        }
    }
    // Both ends move together because the texts after them are identical. The same distance
    // remains to the end of each text, so bounding e2 bounds e1 as well.
    while (e2 >= 0 && e2 < n - 1 && string2.at(e2) != QLatin1Char('\n')) {
        ++e1;
        ++e2;
    }
    report(range1, s, e1 - s);
    report(range2, s, e2 - s);
}

bool containsReferenceToAngleOrRotation(const QString& s)
{
    const QString lower = s.toLower();
    if (lower.contains(QLatin1String("rotation")))
        return true;
    // Any "angle" counts unless it is the tail of a "rectangle".
    for (qsizetype at = lower.indexOf(QLatin1String("angle")); at >= 0;
         at = lower.indexOf(QLatin1String("angle"), at + 1)) {
        // A "rectangle" does not end the search: in "rectangle angle" the match at 4 is rejected
        // and the one at 10 accepted. The test for at < 4 keeps the slice from starting before the
        // text.
        if (at < 4 || QStringView(lower).mid(at - 4, 4) != QLatin1String("rect"))
            return true;
    }
    return false;
}

bool containsReferenceToAlphaOrOpacity(const QString& s)
{
    const QString lower = s.toLower();
    return lower.contains(QLatin1String("opacity")) || lower.contains(QLatin1String("alpha"));
}

bool isValidEmailAddress(const QString& s)
{
    // The general RFC 5322 pattern, in lower case. Addresses are at most 254
    // characters; longer input is refused before the pattern can backtrack.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "(?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "|\"(?:[\\x01-\\x08\\x0b\\x0c\\x0e-\\x1f\\x21\\x23-\\x5b\\x5d-\\x7f]|\\\\[\\x01-\\x09\\x0b\\x0c\\x0e-\\x7f])*\")"
        "@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?"
        "|\\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}"
        "(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:"
        "(?:[\\x01-\\x08\\x0b\\x0c\\x0e-\\x1f\\x21-\\x5a\\x53-\\x7f]|\\\\[\\x01-\\x09\\x0b\\x0c\\x0e-\\x7f])+)\\])")));
    // Longer text than 320 characters never reaches the pattern. The pattern lists only lower-case
    // letters, hence the toLower() below, and it is anchored so that the entire text must match.
    if (s.isEmpty() || s.size() > 320)
        return false;
    return pattern.match(s.toLower()).hasMatch();
}

QString stringForComparision(const QString& s)
{
    // Only tabs and space separators are trimmed; line breaks at the ends stay and make texts
    // differ. "\tOval 1 " compares as "oval 1".
    auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0, end = s.size();
    while (begin < end && blank(s.at(begin)))
        ++begin;
    while (end > begin && blank(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin).toLower();
}

// ---- literals and entities -------------------------------------------------

QString sanitizedLiteralStringForObjectiveC(const QString& s)
{
    // A backslash must be doubled, or it would form an escape with the next character: C:\new
    // would contain a line break once compiled.
    return quotedLiteral(s, QLatin1StringView("@\""), QLatin1StringView("\""), [](char16_t c) -> const char* {
        return c == u'\\' ? "\\\\" : c == u'"' ? "\\\"" : nullptr;
    });
}

QString sanitizedLiteralStringForJavaScript(const QString& s)
{
    // The literal stands in single quotes, so the apostrophe is escaped and a double quote can
    // stay as it is.
    return quotedLiteral(s, QLatin1StringView("'"), QLatin1StringView("'"), [](char16_t c) -> const char* {
        return c == u'\\' ? "\\\\" : c == u'\'' ? "\\'" : nullptr;
    });
}

QString sanitizedLiteralStringForCSharp(const QString& s)
{
    // A plain C# literal: braces are ordinary characters (doubling them is
    // for format strings and would draw two braces). C# ends a line at CR,
    // LF, CR LF, U+0085, U+2028 and U+2029, so none of them may stand raw in
    // the literal: a line break becomes one "\n" (CR LF too), U+0085 and the
    // other control characters are written as "\uXXXX".
    QString out = QStringLiteral("\"");
    out.reserve(s.size() + 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (c == u'"') {
            out += QStringLiteral("\\\"");
        } else if (c == u'\r' || c == u'\n' || c == kLineSeparator.unicode() || c == kParagraphSeparator.unicode()) {
            out += QStringLiteral("\\n");
            // Passes over the LF of a CR LF pair, so the pair gives one "\n"; quotedLiteral gives
            // two.
            if (c == u'\r' && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            out += QStringLiteral("\\u") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            out += QChar(c);
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString sanitizedLiteralStringForJava(const QString& s)
{
    // Java string literals take braces as they are; doubling them would put
    // two braces into the program's text.
    return quotedLiteral(s, QLatin1StringView("\""), QLatin1StringView("\""), [](char16_t c) -> const char* {
        return c == u'\\' ? "\\\\" : c == u'"' ? "\\\"" : nullptr;
    });
}

QString sanitizedLiteralStringForSwift(const QString& s)
{
    // Doubling the backslash also keeps a "\(" in the text from starting a string interpolation.
    return quotedLiteral(s, QLatin1StringView("\""), QLatin1StringView("\""), [](char16_t c) -> const char* {
        return c == u'\\' ? "\\\\" : c == u'"' ? "\\\"" : c == u'\'' ? "\\'" : nullptr;
    });
}

QString sanitizedLiteralStringForHTML(const QString& s)
{
    // Entities come first, since otherwise the angle brackets of the inserted line break tags
    // would be escaped too.
    QString t = stringBySanitizingHtmlEntities(s);
    const QString lineBreak = QStringLiteral("<br/>\n");
    // The line feed has to be replaced before the other breaks: each replacement contains a line
    // feed, which a later pass for line feeds would replace again.
    t.replace(QLatin1Char('\n'), lineBreak);
    t.replace(QLatin1Char('\r'), lineBreak);
    t.replace(kLineSeparator, lineBreak);
    t.replace(kParagraphSeparator, lineBreak);
    return t;
}

QString stringByRemovingCharactersXMLForbids(const QString& s)
{
    QString allowed;
    allowed.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        // A complete surrogate pair is copied as a unit and the index moves past its second half.
        // A half standing alone is no character in XML and is dropped, here or in the test below.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
                allowed += s.at(i);
                allowed += s.at(++i);
            }
            continue;
        }
        if (QChar::isLowSurrogate(c) || (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE
            || c == 0xFFFF)
            continue;
        allowed += s.at(i);
    }
    return allowed;
}

QString sanitizedLiteralStringForSVG(const QString& s)
{
    // A character XML forbids makes the whole file unreadable: it is dropped.
    return stringBySanitizingSvgEntities(stringByRemovingCharactersXMLForbids(s));
}

QString stringBySanitizingHtmlEntities(const QString& s)
{
    return sanitizeEntities(s, false);
}

QString stringBySanitizingSvgEntities(const QString& s)
{
    return sanitizeEntities(s, true);
}

// ---- trimming, numbers, padding --------------------------------------------

QString stringByTrimmingTrailingCharactersInSet(const QString& s, const std::function<bool(QChar)>& inSet)
{
    // Stops at the first character from the end that is not in the set, so inner ones stay. The
    // predicate sees single UTF-16 units and must be callable unless the text is empty.
    qsizetype end = s.size();
    while (end > 0 && inSet(s.at(end - 1)))
        --end;
    return s.left(end);
}

QString stringByTrimmingTrailingWhitespaceAndNewlineCharacters(const QString& s)
{
    return stringByTrimmingTrailingCharactersInSet(s, [](QChar c) { return c.isSpace(); });
}

// Reads the hexadecimal number at the start of the text, after optional white space and "0x", and
// stops at the first other character. "0xFF" and "ff;" give 255, text without a leading digit
// gives 0, and anything above 32 bits gives 4294967295.
quint32 hexadecimalToDecimal(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    // Returns -1 past the end as well as for other characters, so the prefix test can look ahead
    // and the loop below needs no length check.
    auto hexValue = [&](qsizetype at) -> int {
        if (at >= s.size())
            return -1;
        const char16_t c = s.at(at).unicode();
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // "0x" counts as a prefix only when a hexadecimal digit follows it.
    if (hexValue(i) == 0 && i + 1 < s.size() && (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X')) && hexValue(i + 2) >= 0)
        i += 2;
    quint64 value = 0;
    for (int d; (d = hexValue(i)) >= 0; ++i) {
        value = value * 16 + quint64(d);
        // Holding the value at 2^32 keeps it above the limit for any further digits, while the
        // 64-bit product cannot overflow however long the text is.
        if (value > std::numeric_limits<quint32>::max())
            value = std::numeric_limits<quint32>::max() + quint64(1); // stays saturated
    }
    return value > std::numeric_limits<quint32>::max() ? std::numeric_limits<quint32>::max() : quint32(value);
}

QString stringByPaddingToLeftToLength(const QString& s, qsizetype length, const QString& pad, qsizetype startIndex)
{
    // An empty pad has nothing to repeat: the text comes back unchanged
    // rather than dividing by the pad's zero length.
    if (length <= s.size() || pad.isEmpty())
        return s;
    const qsizetype padLength = pad.size();
    // The pad is repeated from startIndex, which may lie outside it. The remainder of a negative
    // number is negative in C++, so it is moved up: with a pad of three, -1 becomes 2. Padding "x"
    // to 4 with "abc" from index 1 gives "bcax".
    qsizetype index = startIndex % padLength;
    if (index < 0)
        index += padLength;
    QString out;
    out.reserve(length);
    for (qsizetype k = s.size(); k < length; ++k) {
        out += pad.at(index);
        index = (index + 1) % padLength;
    }
    return out + s;
}

QString prettyFloat1(double value)
{
    if (value == 0)
        value = 0; // an exact -0 prints as 0
    QString text = platform::formatFixed(value, 1);
    // Removes the zero together with the decimal point, which relies on exactly one decimal place:
    // "3.0" becomes "3" and "2.5" stays.
    if (text.endsWith(QLatin1Char('0')))
        text.chop(2);
    return text;
}

void removeTrailingNewlines(QString& s)
{
    // Only line feeds are removed, in place; a carriage return ends the run, so "a\r\n\n" becomes
    // "a\r".
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char('\n'))
        --end;
    s.truncate(end);
}

// ---- encodings -------------------------------------------------------------

QString stringEncodedForURL(const QString& s)
{
    static const char hex[] = "0123456789ABCDEF";
    // Escapes apply to UTF-8 bytes, not characters, so "é" becomes "%C3%A9". Three output
    // characters per byte is the most that can occur.
    const QByteArray utf8 = s.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
            || b == '_' || b == '~') {
            out += QLatin1Char(char(b));
        } else if (b == ' ') {
            // A space as "+" is the form encoding, meant for query values and form bodies; in a
            // URL path a plus stands for itself. A real plus in the text becomes "%2B".
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        }
    }
    return out;
}

QString stringWithBase64EncodedData(QByteArrayView data)
{
    // Gives lines of 64 characters separated by CR LF; stringByEncodingDataAsBase64 gives the same
    // data on one line.
    return QString::fromLatin1(DLBase64Encode(data, true));
}

QByteArray dataUsingBase64Decoding(const QString& s)
{
    // In UTF-8 the non-ASCII characters become bytes of 0x80 and above, which the decoder passes
    // over.
    return DLBase64Decode(s.toUtf8());
}

QString stringByEncodingBase64(const QString& s)
{
    QByteArray ascii;
    // Text with a non-ASCII character gives a null string instead of a partial encoding.
    if (!toAscii(s, &ascii))
        return QString();
    return QString::fromLatin1(DLBase64Encode(ascii, false));
}

QString stringByDecodingBase64(const QString& s)
{
    // Only the ASCII characters can be Base64; the rest are skipped anyway.
    QByteArray input;
    input.reserve(s.size());
    for (QChar c : s) {
        if (c.unicode() < 128)
            input.append(char(c.unicode()));
    }
    QByteArray bytes = DLBase64Decode(input);
    // The text ends at the first zero byte. This cut comes before the ASCII check, so bytes behind
    // the zero cannot cause a refusal; a byte above 127 before it makes the result a null string.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    for (char b : bytes) {
        if (static_cast<unsigned char>(b) > 127)
            return QString();
    }
    return QString::fromLatin1(bytes);
}

QString stringByEncodingDataAsBase64(QByteArrayView data)
{
    return QString::fromLatin1(DLBase64Encode(data, false));
}

} // namespace foundation
