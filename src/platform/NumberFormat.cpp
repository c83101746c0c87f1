/*
 * Turns numbers into text and back with std::to_chars and std::from_chars, which ignore the
 * locale, so the decimal separator is a point. The formatters that return a QString pass
 * infinities and NaN to nonFinite(), while formatFixedTo() answers -1 for them and roundHalfEven()
 * returns them unchanged. The parsers accept a text only when all of it is a number, apart from
 * surrounding spaces and a leading plus.
 */
#include "platform/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace platform {

namespace {

QString nonFinite(double value)
{
    // Tested first, since a NaN compares false with 0 and would come out as "inf".
    if (std::isnan(value))
        return QStringLiteral("nan");
    return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
}

QString fromChars(const char* begin, const char* end)
{
    return QString::fromLatin1(begin, int(end - begin));
}

} // namespace

QString formatG(double value, int significant)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    if (significant < 1)
        significant = 1;
    char buffer[64];
    // Same style as printf's %g: 1234567 with 3 significant digits gives "1.23e+06".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significant);
    return fromChars(buffer, result.ptr);
}

QString formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    if (decimals < 0)
        decimals = 0;
    // The largest double has 309 digits before the point; with sign and point that leaves 89
    // characters for decimals.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return nonFinite(value);
    return fromChars(buffer, result.ptr);
}

int formatFixedTo(char* buffer, int capacity, double value, int decimals)
{
    if (!std::isfinite(value) || capacity < 0)
        return -1;
    // No terminating zero is written; the caller gets the length. 12.5 with 2 decimals needs 5
    // characters, so a capacity of 4 gives -1.
    auto result = std::to_chars(buffer, buffer + capacity, value, std::chars_format::fixed, std::max(decimals, 0));
    if (result.ec != std::errc())
        return -1;
    return int(result.ptr - buffer);
}

QString formatNumber(double value, int maxSignificant)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    // Also catches -0.0, which compares equal to 0, and so drops its sign.
    if (value == 0)
        return QStringLiteral("0");
    char buffer[400];
    const double magnitude = std::fabs(value);
    std::to_chars_result result;
    if (magnitude >= 1e-6 && magnitude < 1e15) {
        // Digits before the point, then as many fraction digits as fit the budget.
        const int intDigits = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 0;
        // 1234.5678 with a budget of 6 has 4 integer digits, leaving 2 for the fraction:
        // "1234.57".
        int fraction = maxSignificant - intDigits;
        if (magnitude < 1) {
            const int leadingZeros = -int(std::floor(std::log10(magnitude))) - 1;
            // Zeros right after the point don't use up the budget: 0.00123456 with 3 has two of
            // them, so 5 decimals give "0.00123".
            fraction = maxSignificant + leadingZeros;
        }
        // Integer digits beyond the budget are kept: 123456 with 3 asks for -3 decimals, gets 0
        // and stays "123456".
        fraction = std::max(0, std::min(fraction, 20));
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, fraction);
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, maxSignificant);
    }
    std::string text(buffer, result.ptr);
    // Only zeros of a plain fraction may go; trimming "1.5e+20" or "100" would change the value.
    if (text.find('e') == std::string::npos && text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // -0.4 with a budget of 0 is written as "-0".
    if (text == "-0")
        text = "0";
    return QString::fromStdString(text);
}

QString formatRoundTrip(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    char buffer[64];
    // Without a precision, std::to_chars writes the shortest text that reads back as the same
    // double.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return fromChars(buffer, result.ptr);
}

double roundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Work on the decimal expansion with 15 significant digits, which is what a
    // person reads, so that 2.675 (binary 2.67499999...) still counts as a tie.
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string s(buffer, r.ptr);
    double exact = 0;
    std::from_chars(s.data(), s.data() + s.size(), exact);
    const double scale = std::pow(10.0, decimals);
    const double scaled = exact * scale;
    double floorPart = std::floor(scaled);
    const double diff = scaled - floorPart;
    // The multiplication can land slightly off a tie, so the tolerance grows with the scaled
    // value.
    const double eps = 1e-9 * std::max(1.0, std::fabs(scaled));
    double rounded;
    // For 2 decimals, 2.675 scales to 267.5 and goes to the even 268, while 2.665 goes to 266.
    // Negative ties work too: -2.5 has the floor -3, which is odd, so it becomes -2.
    if (std::fabs(diff - 0.5) <= eps)
        rounded = std::fmod(floorPart, 2.0) == 0 ? floorPart : floorPart + 1;
    else
        rounded = std::round(scaled);
    return rounded / scale;
}

double parseDouble(QStringView text, bool* ok)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // std::from_chars takes a leading minus but no plus.
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    auto result = std::from_chars(begin, end, value);
    // Fails on empty text, on a value out of range, and on leftovers such as the "px" of "12px".
    const bool good = begin != end && result.ec == std::errc() && result.ptr == end;
    if (ok)
        *ok = good;
    return good ? value : 0.0;
}

long long parseInteger(QStringView text, bool* ok)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+')
        ++begin;
    long long value = 0;
    auto result = std::from_chars(begin, end, value);
    // "1.5" fails because reading stops at the point, and a number too large for long long fails
    // rather than wrapping.
    const bool good = begin != end && result.ec == std::errc() && result.ptr == end;
    if (ok)
        *ok = good;
    return good ? value : 0;
}

} // namespace platform
