/*
 * Tests the functions that turn doubles into text and back, which must use a decimal point
 * whatever the C library's locale is. One table of values and expected texts serves three tests:
 * under a comma locale, under the current one, and for the variant that writes into a caller's
 * buffer. The rest covers non-finite values, exact round trips, rounding of ties and rejected
 * input.
 */
#include "platform/NumberFormat.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace platform;

namespace {

// Switches the C library to a comma-decimal locale for one test, when installed.
class CommaLocale {
public:
    CommaLocale()
    {
        // The returned text may be overwritten by the next setlocale call, so it is copied before
        // the switch.
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_old = old ? old : "C";
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    // Restores the locale even when a failed assertion leaves the test early, so that later tests
    // are not affected.
    ~CommaLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    bool active() const { return m_active; }

private:
    std::string m_old;
    bool m_active = false;
};

struct FormatCase {
    double value;
    const char* g;
    const char* fixed3;
    const char* number;
};

// 123456.789 shows the difference between the columns: g keeps six significant digits and gives
// 123457, while number keeps all nine. For 0.1 + 0.2, stored as 0.30000000000000004, number still
// drops the tail. Negative zero keeps its sign in g and fixed3 but loses it in number.
const FormatCase kCases[] = {
    {0.5, "0.5", "0.500", "0.5"},
    {3.1, "3.1", "3.100", "3.1"},
    {-2.25, "-2.25", "-2.250", "-2.25"},
    {100, "100", "100.000", "100"},
    {1e20, "1e+20", "100000000000000000000.000", "1e+20"},
    {0.1 + 0.2, "0.3", "0.300", "0.3"},
    {-0.0, "-0", "-0.000", "0"},
    {123456.789, "123457", "123456.789", "123456.789"},
};

} // namespace

TEST(NumberFormat, FormatsWithPointInAnyLocale)
{
    CommaLocale locale;
    DL_REQUIRE_TOOL(locale.active(), "the de_DE.UTF-8 locale");
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 3.1);
    ASSERT_STREQ(probe, "3,1") << "the locale switch should affect printf";
    for (const auto& c : kCases) {
        EXPECT_EQ(formatG(c.value), QString::fromLatin1(c.g)) << c.value;
        EXPECT_EQ(formatFixed(c.value, 3), QString::fromLatin1(c.fixed3)) << c.value;
        EXPECT_EQ(formatNumber(c.value), QString::fromLatin1(c.number)) << c.value;
    }
    bool ok = false;
    EXPECT_DOUBLE_EQ(parseDouble(u"3.10", &ok), 3.1);
    EXPECT_TRUE(ok);
}

TEST(NumberFormat, Table)
{
    for (const auto& c : kCases) {
        EXPECT_EQ(formatG(c.value), QString::fromLatin1(c.g)) << c.value;
        EXPECT_EQ(formatFixed(c.value, 3), QString::fromLatin1(c.fixed3)) << c.value;
        EXPECT_EQ(formatNumber(c.value), QString::fromLatin1(c.number)) << c.value;
    }
}

TEST(NumberFormat, FixedIntoABuffer)
{
    char buffer[32];
    for (const auto& c : kCases) {
        // The longest text here is 1e20 with 21 digits, a point and three decimals, 25 characters
        // in all, so every case fits.
        const int length = formatFixedTo(buffer, sizeof buffer, c.value, 3);
        ASSERT_GE(length, 0) << c.value;
        EXPECT_EQ(QString::fromLatin1(buffer, length), formatFixed(c.value, 3)) << c.value;
    }
    // 1e40 has 41 digits for 32 bytes. Non-finite values are refused in the same way, although
    // formatFixed writes them as words.
    EXPECT_EQ(formatFixedTo(buffer, sizeof buffer, 1e40, 0), -1) << "does not fit";
    EXPECT_EQ(formatFixedTo(buffer, sizeof buffer, std::numeric_limits<double>::quiet_NaN(), 2), -1);
    EXPECT_EQ(formatFixedTo(buffer, sizeof buffer, -std::numeric_limits<double>::infinity(), 2), -1);
}

TEST(NumberFormat, NonFiniteAndRoundTrip)
{
    EXPECT_EQ(formatG(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(formatNumber(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(formatFixed(std::nan(""), 2), "nan");
    for (double v : {0.1, 1.0 / 3.0, 1e-300, 6.02214076e23, -7.5}) {
        bool ok = false;
        // Compares exactly, not within a tolerance: the text must hold enough digits to give back
        // the same double.
        EXPECT_EQ(parseDouble(formatRoundTrip(v), &ok), v);
        EXPECT_TRUE(ok);
    }
}

TEST(NumberFormat, HalfEven)
{
    struct {
        double in;
        int decimals;
        double out;
    } cases[] = {{0.125, 2, 0.12}, {0.135, 2, 0.14}, {2.675, 2, 2.68}, {2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {1.2345, 3, 1.234}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(roundHalfEven(c.in, c.decimals), c.out) << c.in;
}

TEST(NumberFormat, ParseRejectsGarbage)
{
    for (const char* bad : {"", "abc", "1.2.3", "3,10", "1e", "--1"}) {
        // Starts as true, so the check below passes only if a failed parse really clears it.
        bool ok = true;
        EXPECT_EQ(parseDouble(QString::fromLatin1(bad), &ok), 0.0) << bad;
        EXPECT_FALSE(ok) << bad;
    }
    bool ok = false;
    EXPECT_EQ(parseInteger(u" +42 ", &ok), 42);
    EXPECT_TRUE(ok);
}
