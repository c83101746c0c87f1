// How the procedural generators write numbers: the printf-style formats and
// their trimming, the full format's significant digits, signs of zero, and
// independence from the C locale (checked against python3's own formatting).

#include "CodegenTestSupport.h"
#include "codegen/DLCodeProcedural.h"
#include "codegen/targets/DLCodeIOSMonoTouch.h"
#include "platform/NumberFormat.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cmath>
#include <functional>
#include <random>

namespace {

using Format = QString (*)(const DLCodeProcedural&, double);

// Pairs a format with the name shown when it disagrees with python. The lambdas stored here
// capture nothing, which is what lets them convert to plain function pointers.
struct NamedFormat {
    const char* name;
    Format format;
};

// The order is part of the contract with the python script, which prints its nine lines per value
// in this same order. The comparison finds a line by its position alone, so a format added,
// removed or moved here needs the matching print changed in the script.
const NamedFormat kFormats[] = {
    {"prettyFloat1", [](const DLCodeProcedural& c, double v) { return c.prettyFloat1(v); }},
    {"prettyFloat2", [](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }},
    {"prettyFloat3", [](const DLCodeProcedural& c, double v) { return c.prettyFloat3(v); }},
    {"prettyFloatWithAtLeastOneZeroAfterDot", [](const DLCodeProcedural& c, double v) { return c.prettyFloatWithAtLeastOneZeroAfterDot(v); }},
    {"float5", [](const DLCodeProcedural& c, double v) { return c.float5(v); }},
    {"alwaysFloat2", [](const DLCodeProcedural& c, double v) { return c.alwaysFloat2(v); }},
    {"alwaysFloat3", [](const DLCodeProcedural& c, double v) { return c.alwaysFloat3(v); }},
    {"fullPrettyFloat", [](const DLCodeProcedural& c, double v) { return c.fullPrettyFloat(v); }},
    {"fullFloat", [](const DLCodeProcedural& c, double v) { return c.fullFloat(v); }},
};

// Switches the C locale to German (decimal comma) while it lives.
class GermanLocale {
public:
    // Saves the current locale before changing it. A caller has to ask active() afterwards,
    // because the German locale may not be installed and the constructor reports that in no other
    // way.
    GermanLocale()
    {
        // A null locale argument only queries the setting. The returned text belongs to the C
        // library and a later setlocale call may overwrite it, so it is copied into m_previous
        // before the switch below.
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_previous = previous ? previous : "C";
        // The same locale goes by two spellings on different systems. The second is tried only
        // when the first fails, and a failed setlocale leaves the locale unchanged, so the
        // destructor's restore is harmless in that case too.
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr || std::setlocale(LC_ALL, "de_DE.utf8") != nullptr;
    }
    // The C locale is global to the process, so leaving it German would change number formatting
    // in tests that run afterwards. Being a destructor, this also runs when a failed ASSERT
    // returns early from the test.
    ~GermanLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

TEST(NumberFormats, TrimmingRulesAndSignsOfZero)
{
    DLCodeProcedural code;
    struct Case {
        Format format;
        double value;
        const char* text;
    };
    // Ties follow the stored double. 2.25 is exact, so one decimal rounds to the even digit, 2.2;
    // 0.005 is stored slightly above its decimal value, so -0.005 gives -0.01. The full format
    // keeps twelve significant digits, or three decimals below 0.001: 1234567.891234567 becomes
    // 1234567.89123 and 0.00049 becomes 0. In the last case, rounding 1234567890134.6 to an
    // integer first would give 1234567890135, a new tie that goes to the even digit and ends as
    // 1234567890140.
    const Case cases[] = {
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat1(v); }, 3.0, "3"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat1(v); }, 10.0, "10"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat1(v); }, 2.25, "2.2"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat1(v); }, -0.0, "0"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, 2.5, "2.5"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, 2.0, "2"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, 10.0, "10"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, 0.25, "0.25"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, 3.1, "3.1"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, -0.0, "0"},
        // A small negative value rounded to nothing is written unsigned.
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, -0.001, "0"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, -1e-13, "0"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, -0.005, "-0.01"},
        // Whole numbers are written as integers, up to where doubles stop
        // being exact integers; beyond that the formatter writes them.
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, -20.0, "-20"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, 19.999, "20"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, -19.999, "-20"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, 9007199254740991.0, "9007199254740991"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, -9007199254740992.0, "-9007199254740992"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, 1e20, "100000000000000000000"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat2(v); }, -1e20, "-100000000000000000000"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat1(v); }, -0.04, "0"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat3(v); }, -0.0004, "0"},
        {[](const DLCodeProcedural& c, double v) { return c.alwaysFloat2(v); }, -0.001, "0.00f"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat3(v); }, 1.5, "1.5"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat3(v); }, 1.25, "1.25"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat3(v); }, 4.0, "4"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloat3(v); }, 0.125, "0.125"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloatWithAtLeastOneZeroAfterDot(v); }, 2.0, "2.0"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloatWithAtLeastOneZeroAfterDot(v); }, 2.5, "2.50"},
        {[](const DLCodeProcedural& c, double v) { return c.prettyFloatWithAtLeastOneZeroAfterDot(v); }, 3.1, "3.10"},
        {[](const DLCodeProcedural& c, double v) { return c.float5(v); }, 1.0 / 3.0, "0.33333"},
        {[](const DLCodeProcedural& c, double v) { return c.float5(v); }, -0.0, "0.00000"},
        {[](const DLCodeProcedural& c, double v) { return c.alwaysFloat2(v); }, 3.0, "3.00f"},
        {[](const DLCodeProcedural& c, double v) { return c.alwaysFloat3(v); }, -0.0, "0.000f"},
        {[](const DLCodeProcedural& c, double v) { return c.fullFloat(v); }, 2.0, "2.0"},
        {[](const DLCodeProcedural& c, double v) { return c.fullFloat(v); }, 0.5, "0.5"},
        {[](const DLCodeProcedural& c, double v) { return c.fullFloat(v); }, -0.0, "0.0"},
        {[](const DLCodeProcedural& c, double v) { return c.fullPrettyFloat(v); }, -0.0, "0"},
        {[](const DLCodeProcedural& c, double v) { return c.fullPrettyFloat(v); }, 0.1 + 0.2, "0.3"},
        {[](const DLCodeProcedural& c, double v) { return c.fullPrettyFloat(v); }, 123456.789, "123456.789"},
        {[](const DLCodeProcedural& c, double v) { return c.fullPrettyFloat(v); }, 1234567.891234567, "1234567.89123"},
        {[](const DLCodeProcedural& c, double v) { return c.fullPrettyFloat(v); }, 0.00049, "0"},
        {[](const DLCodeProcedural& c, double v) { return c.fullPrettyFloat(v); }, -0.00049, "0"},
        {[](const DLCodeProcedural& c, double v) { return c.fullPrettyFloat(v); }, 0.0006, "0.001"},
        {[](const DLCodeProcedural& c, double v) { return c.fullPrettyFloat(v); }, 1e20, "100000000000000000000"},
        {[](const DLCodeProcedural& c, double v) { return c.fullPrettyFloat(v); }, 1234567890123456.0, "1234567890120000"},
        {[](const DLCodeProcedural& c, double v) { return c.fullPrettyFloat(v); }, 999999999999.5, "1000000000000"},
        // Rounded once from the shortest digits, not first to an integer.
        {[](const DLCodeProcedural& c, double v) { return c.fullPrettyFloat(v); }, 1234567890134.6, "1234567890130"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format(code, c.value), QString::fromLatin1(c.text)) << c.value << " expected " << c.text;
}

// Whole coordinates come from tables of shared texts over a range of small
// integers (the C# generator's with its float suffix): every integer across
// the range and past both of its ends reads as its decimal digits, and a
// text changed by its caller (appended to, written into, taken apart) leaves
// the next answer for the same number as it was.
TEST(NumberFormats, WholeNumbersAcrossTheSharedTexts)
{
    DLCodeProcedural procedural;
    DLCodeIOSMonoTouch csharp;
    // The generators are held by reference to the base class, so the C# one is exercised through
    // the same prettyFloat2 call; its different text shows that the call reaches the C# override.
    const struct {
        const char* name;
        const DLCodeProcedural& code;
        const char* suffix;
    } generators[] = {{"procedural", procedural, ""}, {"C#", csharp, ".0f"}};
    for (const auto& generator : generators) {
        const QString suffix = QString::fromLatin1(generator.suffix);
        // The expected text is built with QString::number, independently of the generators' own
        // tables, so an error in a shared text cannot also appear in the expectation.
        const auto text = [&](long long value) { return QString::number(value) + suffix; };
        // Covers 5501 consecutive integers. ASSERT stops at the first wrong one, since a fault in
        // the shared texts could otherwise report thousands of failures.
        for (long long value = -1200; value <= 4300; ++value) {
            ASSERT_EQ(generator.code.prettyFloat2(double(value)), text(value)) << generator.name << " " << value;
            // Off a whole number by less than the two decimals show: the
            // same text through the formatter.
            const double nearby = double(value) + (value < 0 ? -1e-9 : 1e-9);
            // The nudge goes away from zero: -7 becomes -7.000000001, which two decimals show as
            // -7.00 and trimming turns into -7. The value is no longer whole, yet the text must
            // not differ.
            ASSERT_EQ(generator.code.prettyFloat2(nearby), text(value)) << generator.name << " " << value;
        }
        // The loop reaches zero as an integer, which converts to positive zero, so negative zero
        // needs a check of its own.
        EXPECT_EQ(generator.code.prettyFloat2(-0.0), text(0)) << generator.name;
        // Each entry modifies the text by a different QString operation, because a shared buffer
        // could be exposed by one and not by another. For the plain generator, 4095 turns into
        // 40x5 and -1024 into -10.
        const struct {
            double value;
            void (*change)(QString&);
        } changes[] = {
            {20, [](QString& text) { text += QStringLiteral("Rect"); }},
            {-7, [](QString& text) { text.data()[0] = QLatin1Char('+'); }},
            {4095, [](QString& text) { text.replace(QLatin1Char('9'), QLatin1Char('x')); }},
            {0, [](QString& text) { text.prepend(QLatin1Char('-')); }},
            {-1024, [](QString& text) { text.chop(2); }},
        };
        for (const auto& change : changes) {
            // Two separate calls are made, not one call and a copy, so both strings come from the
            // generator and may share its stored text. Only the second is modified.
            const QString before = generator.code.prettyFloat2(change.value);
            QString changed = generator.code.prettyFloat2(change.value);
            change.change(changed);
            // Proves that the modification had an effect. It also fails if the write went through
            // to a buffer shared with the untouched string, because the two would then still be
            // equal.
            EXPECT_NE(changed, before) << generator.name << " " << change.value;
            EXPECT_EQ(generator.code.prettyFloat2(change.value), before) << generator.name << " " << change.value;
            // Compares with independently built digits. Without this, a stored text that was
            // already wrong would pass the check above, since both sides would be wrong alike.
            EXPECT_EQ(before, text(qint64(change.value))) << generator.name;
            // The text is terminated where the number ends, so a reader of
            // its characters as a C string stops there.
            EXPECT_EQ(before.constData()[before.size()], QChar(0)) << generator.name << " " << change.value;
        }
    }
}

// The script prints, for each value given as its shortest text, the value
// through every format, one line per value and format.
const char* const kOracle = R"PY(
import sys
from decimal import Decimal, ROUND_HALF_EVEN

def trim(text, rules):
    for suffix, count in rules:
        if text.endswith(suffix):
            return text[:-count]
    return text

def printf(value, decimals):
    text = "%1.*f" % (decimals, 0.0 if value == 0 else value)
    return text[1:] if text.startswith("-") and set(text[1:]) <= set("0.") else text

def full_pretty(value):
    d = Decimal(repr(value))
    if abs(value) < 0.001:
        q = d.quantize(Decimal("0.001"), rounding=ROUND_HALF_EVEN)
    else:
        exponent = d.adjusted()
        q = d.quantize(Decimal(1).scaleb(exponent - 11), rounding=ROUND_HALF_EVEN)
    text = format(q, "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text

for line in sys.stdin:
    value = float(line)
    p1 = printf(value, 1)
    p2 = printf(value, 2)
    p3 = printf(value, 3)
    full = full_pretty(value)
    print(trim(p1, [("0", 2)]))
    print(trim(p2, [(".00", 3), ("0", 1)]))
    print(trim(p3, [(".000", 4), ("00", 2), ("0", 1)]))
    print(trim(p2, [(".00", 1)]))
    print(printf(value, 5))
    print(p2 + "f")
    print(p3 + "f")
    print(full)
    print(full if "." in full else full + ".0")
)PY";

// Each value goes to python as one line of text and comes back as nine lines, which are compared
// by position with what the generators write. The generators run while the C library uses a
// decimal comma, so a format that relied on the C locale would write 2,5 where python writes 2.5.
TEST(NumberFormats, AgreeWithPythonUnderAGermanLocale)
{
    DL_REQUIRE_PROGRAM("python3");
    GermanLocale german;
    DL_REQUIRE_TOOL(german.active(), "the de_DE.UTF-8 locale");
    char written[16];
    std::snprintf(written, sizeof written, "%.1f", 2.5);
    // Confirms that the locale really affects printf. If it did not, agreement with python would
    // say nothing about independence from the locale.
    ASSERT_STREQ(written, "2,5") << "the C library writes a decimal comma";

    // A fixed-seed table: values at every scale, ties at the printf
    // precisions, integers and values near zero of both signs.
    std::mt19937_64 random(20261214);
    // Some of these are exact ties and some only look like ties. 0.125 and 0.375 are stored
    // exactly and go to the even digit, 0.12 and 0.38, while 2.675 is stored slightly below its
    // decimal value and gives 2.67.
    std::vector<double> values{0.0, -0.0, 0.125, 0.375, 2.675, 1.005, 0.0005, -0.0005, 0.0015, 2.5, 1e15 + 0.5,
                               123456789012.5, 1234567890123.5, 1234567890134.6, 0.1 + 0.2, 1e-7};
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-6, 16);
    std::uniform_int_distribution<int> eighths(-4000, 4000);
    // Adds three values per round to the sixteen above, 1216 in all. The first spreads over many
    // magnitudes. Eighths are exact in binary, so odd ones such as 0.125 are true ties at two
    // decimals. Thousandths are mostly inexact and fall just to one side of a tie.
    for (int i = 0; i < 400; ++i) {
        values.push_back(unit(random) * std::pow(10.0, exponent(random)));
        values.push_back(eighths(random) / 8.0);
        values.push_back(eighths(random) / 1000.0);
    }
    QByteArray input;
    // The round-trip text lets python's float() read back the same double. A shorter text could
    // name a neighbouring double and move a value across a rounding boundary.
    for (double v : values)
        input += platform::formatRoundTrip(v).toLatin1() + '\n';
    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(kOracle)},
                                      &output, input),
              0);
    // The output ends with a newline, which would leave an empty last entry. Dropping empty parts
    // cannot shift the positions, as the script prints some digits on each line.
    const QStringList lines = QString::fromLatin1(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Must hold before the loops below, which index the lines by position without a bounds check
    // of their own.
    ASSERT_EQ(lines.size(), qsizetype(values.size() * std::size(kFormats)));

    DLCodeProcedural code;
    int mismatches = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        for (size_t f = 0; f < std::size(kFormats); ++f) {
            const QString ours = kFormats[f].format(code, values[i]);
            const QString expected = lines[qsizetype(i * std::size(kFormats) + f)];
            // The counter grows only when the texts differ, because && evaluates it second. The
            // first ten differences are printed in full and later ones are only counted, which
            // keeps a broad failure readable.
            if (ours != expected && ++mismatches <= 10)
                ADD_FAILURE() << kFormats[f].name << "(" << platform::formatRoundTrip(values[i]).toStdString()
                              << ") gives " << ours.toStdString() << ", python " << expected.toStdString();
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
