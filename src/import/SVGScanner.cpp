/*
 * Reads numbers and runs of text from a view with a position that moves forward as scans succeed.
 * scanDouble passes over the skip set, lets numberLength measure the number, and converts just
 * that stretch, by svgScannerFastNumber where it can and by convertNumber otherwise. The scanner
 * holds views and copies nothing, so the text and the skip set must outlive it. Two free functions
 * for lower-casing and trimming stand beside it and share no state with it.
 */
#include "import/SVGScanner.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <string>
#include <system_error>

namespace {

// ASCII digits only, as the conversions subtract '0' or narrow the character to a byte.
bool svgScannerIsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Moves the position past skipped characters, so a caller that goes on to read the position finds
// it on the next real character.
bool SVGScanner::isAtEnd()
{
    skipSkipped();
    return m_position >= m_text.size();
}

void SVGScanner::skipSkipped()
{
    if (m_skipped.isEmpty())
        return;
    // The skip sets are a few characters: a plain loop beats a search.
    const auto skipped = [this](QChar c) {
        for (QChar s : m_skipped)
            if (s == c)
                return true;
        return false;
    };
    while (m_position < m_text.size() && skipped(m_text[m_position]))
        ++m_position;
}

// Takes the longest number from the front and leaves the rest for the next scan: "10-5" gives 2,
// and "1.5.2" gives 3, with ".2" as the next number.
qsizetype SVGScanner::numberLength(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && svgScannerIsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        qsizetype j = i + 1;
        qsizetype fraction = 0;
        while (j < n && svgScannerIsDigit(text[j])) {
            ++j;
            ++fraction;
        }
        // "1." is a number; a lone "." is not.
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0;
    // An e belongs to the number only when digits follow it, after an optional sign. "1em"
    // therefore gives 1 and leaves the unit, while "1e-3" gives 4.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && svgScannerIsDigit(text[j])) {
            while (j < n && svgScannerIsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

bool SVGScanner::convertNumber(QStringView text, double* out)
{
    // The text is ASCII by construction; from_chars needs bytes.
    char stackBuffer[64];
    std::string heapBuffer;
    char* buffer = stackBuffer;
    // Ordinary numbers stay on the stack; a text of 64 characters or more gets a heap buffer of
    // its own length.
    if (text.size() >= qsizetype(sizeof(stackBuffer))) {
        heapBuffer.resize(size_t(text.size()));
        buffer = heapBuffer.data();
    }
    qsizetype length = 0;
    for (QChar c : text) {
        // Only the leading plus is dropped; the one in "1e+5" is valid for from_chars and stays.
        if (c == u'+' && length == 0)
            continue; // from_chars takes no plus sign
        buffer[length++] = char(c.unicode());
    }
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + length, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too small to hold is a zero; too large to hold is no number.
        bool negativeExponent = false;
        // from_chars reports both directions alike and leaves the value untouched, so the sign of
        // the exponent decides: "1e-999" becomes 0, "1e999" fails.
        for (qsizetype i = 0; i < length; ++i)
            if (buffer[i] == 'e' || buffer[i] == 'E') {
                negativeExponent = i + 1 < length && buffer[i + 1] == '-';
                break;
            }
        if (!negativeExponent)
            return false;
        value = 0;
    } else if (error != std::errc() || end != buffer + length) {
        return false;
    }
    if (!std::isfinite(value))
        return false;
    *out = value;
    return true;
}

// The usual short numbers ("12.5", "-3", "0.25") without a conversion: a
// mantissa of at most 15 digits and a power of ten up to 22 are both exact
// doubles, so one division rounds correctly and gives the same double as a
// full conversion. False when the text needs the full one.
static bool svgScannerFastNumber(QStringView text, double* out)
{
    // Indexed by the count of fraction digits, which the loop keeps at 22 or less.
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            inFraction = true;
            continue;
        }
        if (!svgScannerIsDigit(c))
            return false; // an exponent: the full conversion
        // Leading zeros do not count towards the 15 digits. "0.25" has two digits, a mantissa of
        // 25 and a fraction count of 2, giving 25 / 100.
        if (mantissa != 0 || c != u'0')
            ++digits;
        mantissa = mantissa * 10 + std::uint64_t(c.unicode() - u'0');
        if (inFraction)
            ++fraction;
        // Tested at each digit, so the mantissa is given up long before it could overflow 64 bits.
        if (digits > 15 || fraction > 22)
            return false;
    }
    const double value = double(mantissa) / kPowersOfTen[fraction];
    *out = negative ? -value : value;
    return true;
}

bool SVGScanner::scanDouble(double* out)
{
    skipSkipped();
    const QStringView rest = m_text.mid(m_position);
    const qsizetype length = numberLength(rest);
    if (length == 0)
        return false;
    double value = 0;
    if (!svgScannerFastNumber(rest.first(length), &value) && !convertNumber(rest.first(length), &value))
        return false;
    // The position passes the number only after a successful conversion. On failure the caller's
    // variable is untouched, which lets callers preset a default for an optional number.
    m_position += length;
    if (out)
        *out = value;
    return true;
}

bool SVGScanner::scanUpToAnyOf(QStringView stops, QStringView* out)
{
    return scanUpTo([stops](QChar c) { return stops.contains(c); }, out);
}

QString SVGLowercased(QStringView text)
{
    QString result = text.toString();
    for (QChar& c : result)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return result;
}

// The result is a view into the same characters. Text of blanks alone gives an empty view, since
// start stops at end.
QStringView SVGTrimmedOfBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}
