/*
 * Reads tokens from a string through one shared read position. Each scan remembers the position,
 * passes over the skipped characters and finds how far its token reaches. It then either copies
 * the token out and moves past it, or restores the position and returns false. A failed scan thus
 * leaves even the skipped characters unread, so callers can try one kind of token after another
 * from the same place. Output pointers may be null and are written only on success.
 */
#include "foundation/Scanner.h"

#include <QByteArray>

#include <algorithm>

#include <charconv>
#include <cmath>
#include <limits>

namespace foundation {

Scanner::Scanner(QString string) : m_string(std::move(string)) {}

void Scanner::setScanLocation(qsizetype location)
{
    m_location = std::clamp<qsizetype>(location, 0, m_string.size());
}

void Scanner::skip()
{
    if (!m_skipped)
        return;
    while (m_location < m_string.size() && m_skipped(m_string[m_location]))
        ++m_location;
}

// Looks past the skipped characters with a local index, because a const query must not move the
// read position as skip() does.
bool Scanner::isAtEnd() const
{
    qsizetype at = m_location;
    if (m_skipped)
        while (at < m_string.size() && m_skipped(m_string[at]))
            ++at;
    return at >= m_string.size();
}

bool Scanner::scanString(const QString& text, QString* into)
{
    const qsizetype saved = m_location;
    skip();
    const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (text.isEmpty() || QStringView(m_string).mid(m_location).startsWith(text, cs) == false) {
        m_location = saved;
        return false;
    }
    // The piece is cut from the scanned string, so after a match without regard to case it has
    // that string's spelling, not the one in text.
    if (into)
        *into = m_string.mid(m_location, text.size());
    m_location += text.size();
    return true;
}

bool Scanner::scanUpToString(const QString& text, QString* into)
{
    const qsizetype saved = m_location;
    skip();
    const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // An empty text counts as not found and so reads to the end. With ";" as text, "ab;c" gives
    // "ab" and the ";" is left for the next scan.
    qsizetype found = text.isEmpty() ? -1 : m_string.indexOf(text, m_location, cs);
    if (found < 0)
        found = m_string.size();
    if (found == m_location) {
        m_location = saved;
        return false;
    }
    if (into)
        *into = m_string.mid(m_location, found - m_location);
    m_location = found;
    return true;
}

bool Scanner::scanCharactersFromSet(const CharacterSet& set, QString* into)
{
    const qsizetype saved = m_location;
    skip();
    qsizetype end = m_location;
    // Calling an empty std::function throws, so a missing set is taken as one without members:
    // nothing matches here, and scanUpToCharactersFromSet reads to the end.
    while (set && end < m_string.size() && set(m_string[end]))
        ++end;
    if (end == m_location) {
        m_location = saved;
        return false;
    }
    if (into)
        *into = m_string.mid(m_location, end - m_location);
    m_location = end;
    return true;
}

bool Scanner::scanUpToCharactersFromSet(const CharacterSet& set, QString* into)
{
    const qsizetype saved = m_location;
    skip();
    qsizetype end = m_location;
    while (end < m_string.size() && !(set && set(m_string[end])))
        ++end;
    if (end == m_location) {
        m_location = saved;
        return false;
    }
    if (into)
        *into = m_string.mid(m_location, end - m_location);
    m_location = end;
    return true;
}

bool Scanner::scanInteger(qint64* value)
{
    const qsizetype saved = m_location;
    skip();
    qsizetype at = m_location;
    bool negative = false;
    if (at < m_string.size() && (m_string[at] == u'-' || m_string[at] == u'+'))
        negative = m_string[at++] == u'-';
    const qsizetype digits = at;
    // Accumulated negatively, so the most negative value fits.
    qint64 result = 0;
    bool clamped = false;
    while (at < m_string.size() && isDecimalDigit(m_string[at])) {
        const int digit = m_string[at].unicode() - u'0';
        if (!clamped) {
            // Tested before multiplying, since signed overflow is undefined. For digit 8 the bound
            // is -922337203685477580, so -9223372036854775808 still fits; for 9 it is
            // -922337203685477579 and the same prefix clamps. Later digits are still passed over,
            // so the whole number is consumed.
            if (result < (std::numeric_limits<qint64>::min() + digit) / 10)
                clamped = true;
            else
                result = result * 10 - digit;
        }
        ++at;
    }
    if (at == digits) {
        m_location = saved;
        return false;
    }
    // 9223372036854775808 gets here unclamped but has no positive counterpart, so without a minus
    // sign it becomes the maximum.
    if (clamped)
        result = negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    else if (!negative)
        result = result == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -result;
    if (value)
        *value = result;
    m_location = at;
    return true;
}

bool Scanner::scanDouble(double* value)
{
    const qsizetype saved = m_location;
    skip();
    qsizetype at = m_location;
    const auto digitsFrom = [&](qsizetype from) {
        qsizetype end = from;
        while (end < m_string.size() && isDecimalDigit(m_string[end]))
            ++end;
        return end;
    };
    if (at < m_string.size() && (m_string[at] == u'-' || m_string[at] == u'+'))
        ++at;
    const qsizetype integerEnd = digitsFrom(at);
    qsizetype end = integerEnd;
    bool anyDigit = integerEnd > at;
    // Digits may be missing on one side of the point: "5." and ".5" are numbers, "." is not.
    if (end < m_string.size() && m_string[end] == u'.') {
        const qsizetype fractionEnd = digitsFrom(end + 1);
        anyDigit = anyDigit || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!anyDigit) {
        m_location = saved;
        return false;
    }
    if (end < m_string.size() && (m_string[end] == u'e' || m_string[end] == u'E')) {
        qsizetype exponent = end + 1;
        if (exponent < m_string.size() && (m_string[exponent] == u'-' || m_string[exponent] == u'+'))
            ++exponent;
        const qsizetype exponentEnd = digitsFrom(exponent);
        // An exponent without digits is not part of the number: "2em" reads 2 and leaves "em".
        if (exponentEnd > exponent)
            end = exponentEnd;
    }
    // The characters are ASCII here, so Latin-1 is exact; from_chars ignores the locale.
    const QByteArray text = QStringView(m_string).mid(m_location, end - m_location).toLatin1();
    const char* first = text.constData();
    // from_chars takes a minus sign but not a plus.
    if (*first == '+')
        ++first;
    // from_chars leaves this untouched on a range error, so the value is chosen below: 1e400 gives
    // infinity, -1e-400 gives -0.0.
    double result = 0;
    const auto [ptr, error] = std::from_chars(first, text.constData() + text.size(), result);
    if (error == std::errc::result_out_of_range) {
        // Past the range of doubles: infinity or zero of the number's sign.
        const bool negative = *first == '-';
        const bool tiny = text.contains("e-") || text.contains("E-");
        result = tiny ? (negative ? -0.0 : 0.0)
                      : (negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    } else if (error != std::errc()) {
        m_location = saved;
        return false;
    }
    (void)ptr;
    if (value)
        *value = result;
    m_location = end;
    return true;
}

bool Scanner::isWhitespace(QChar c)
{
    // The tab is a control character, not a space separator, so it needs its own test.
    return c == u' ' || c == u'\t' || c.category() == QChar::Separator_Space;
}

bool Scanner::isWhitespaceOrNewline(QChar c)
{
    return isWhitespace(c) || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85)
        || c == QChar(0x2028) || c == QChar(0x2029);
}

bool Scanner::isDecimalDigit(QChar c)
{
    // ASCII digits only: scanInteger subtracts '0' from them and scanDouble turns them into
    // Latin-1.
    return c >= u'0' && c <= u'9';
}

bool Scanner::isAlphanumeric(QChar c)
{
    return c.isLetterOrNumber();
}

} // namespace foundation
