#include "import/SVGScanner.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

bool svgScannerIsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool SVGScanner::isAtEnd()
{
    skipSkipped();
    return m_position >= m_text.size();
}

void SVGScanner::skipSkipped()
{
    if (m_skipped.isEmpty())
        return;
    while (m_position < m_text.size() && m_skipped.contains(m_text[m_position]))
        ++m_position;
}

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
    if (text.size() >= qsizetype(sizeof(stackBuffer))) {
        heapBuffer.resize(size_t(text.size()));
        buffer = heapBuffer.data();
    }
    qsizetype length = 0;
    for (QChar c : text) {
        if (c == u'+' && length == 0)
            continue; // from_chars takes no plus sign
        buffer[length++] = char(c.unicode());
    }
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + length, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too small to hold is a zero; too large to hold is no number.
        bool negativeExponent = false;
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

bool SVGScanner::scanDouble(double* out)
{
    skipSkipped();
    const QStringView rest = m_text.mid(m_position);
    const qsizetype length = numberLength(rest);
    if (length == 0)
        return false;
    double value = 0;
    if (!convertNumber(rest.first(length), &value))
        return false;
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
