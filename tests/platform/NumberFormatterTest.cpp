/*
 * Tests the configurable formatter in both directions: numbers to text with digit limits, rounding
 * modes, prefixes, suffixes and a multiplier, and typed text back to values. Printing multiplies,
 * rounds and then adds the affixes, while parsing strips the affixes, divides, and checks the
 * limits. Output uses a point in any locale, whereas input may use a point or a comma. Failed
 * parsing leaves the caller's value alone and supplies an error text.
 */
#include "platform/NumberFormatter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using namespace platform;

namespace {
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

TEST(NumberFormatterTest, PrintsWithFractionDigitsRoundingAndAffixes)
{
    using M = NumberFormatter::RoundingMode;
    struct Case {
        double value;
        int minFraction;
        int maxFraction;
        M mode;
        const char* expected;
    };
    // Half modes differ only on exact ties: 2.665 to two digits is 2.66 for HalfEven and HalfDown
    // but 2.67 for HalfUp. HalfUp goes away from zero, so -2.5 gives -3, while Ceiling and Floor
    // follow the sign, taking -2.1 to -2 and -3. Zeros beyond the minimum digits are dropped, so
    // 9.996 rounds to 10.00 and prints "10", but 1.5 with a minimum of two prints "1.50".
    const Case cases[] = {
        {0.5, 0, 3, M::HalfEven, "0.5"},
        {1234567.25, 0, 1, M::HalfEven, "1234567.2"},
        {2.675, 0, 2, M::HalfUp, "2.68"},  // the decimal value as written, not its binary neighbour
        {2.665, 0, 2, M::HalfEven, "2.66"},
        {2.665, 0, 2, M::HalfUp, "2.67"},
        {2.665, 0, 2, M::HalfDown, "2.66"},
        {-2.5, 0, 0, M::HalfUp, "-3"},
        {-2.5, 0, 0, M::HalfEven, "-2"},
        {-2.1, 0, 0, M::Ceiling, "-2"},
        {-2.1, 0, 0, M::Floor, "-3"},
        {2.9, 0, 0, M::Down, "2"},
        {2.1, 0, 0, M::Up, "3"},
        {9.996, 0, 2, M::HalfEven, "10"},
        {0.0004, 0, 3, M::HalfEven, "0"},
        {-0.0004, 0, 3, M::HalfEven, "0"},  // never "-0"
        {-0.0, 2, 2, M::HalfEven, "0.00"},
        {0.0004, 0, 3, M::Up, "0.001"},
        {0.1 + 0.2, 0, 20, M::HalfEven, "0.3"},
        {1.5, 2, 4, M::HalfEven, "1.50"},
        {12, 1, 1, M::HalfEven, "12.0"},
        {1e20, 0, 2, M::HalfEven, "100000000000000000000"},
        {0.000012345, 0, 8, M::HalfEven, "0.00001234"},
    };
    for (const Case& k : cases) {
        NumberFormatter f;
        // Each setter can move the other limit. With the maximum set first and no case having a
        // minimum above it, both end up as the case gives them.
        f.setMaximumFractionDigits(k.maxFraction);
        f.setMinimumFractionDigits(k.minFraction);
        f.setRoundingMode(k.mode);
        EXPECT_EQ(f.stringForObjectValue(Value(k.value)), utf8(k.expected)) << k.value;
    }

    NumberFormatter f;
    f.setMaximumFractionDigits(1);
    f.setSuffix(utf8("\u2009%"));
    f.setMultiplier(100);
    // The multiplier comes before rounding: 0.255 becomes 25.5 and keeps its one digit. Rounding
    // first would give 0.3 and print 30.
    EXPECT_EQ(f.stringForObjectValue(Value(0.255)), utf8("25.5\u2009%"));
    EXPECT_EQ(f.stringForObjectValue(Value(-0.5)), utf8("-50\u2009%"));
    f.setPrefix(utf8("#"));
    EXPECT_EQ(f.stringForObjectValue(Value(qint64(2))), utf8("#200\u2009%"));
    // The minus sign goes in front of the prefix, not between the prefix and the digits.
    EXPECT_EQ(f.stringForObjectValue(Value(-0.01)), utf8("-#1\u2009%"));
    // A null value and the multiple-values marker print as nothing at all, and NaN prints its bare
    // symbol; none of them gets the prefix or suffix.
    EXPECT_EQ(f.stringForObjectValue(Value()), utf8(""));
    EXPECT_EQ(f.stringForObjectValue(Value::multipleValues()), utf8(""));
    EXPECT_EQ(f.stringForObjectValue(Value(std::nan(""))), utf8("NaN"));
    // Text is read as a number first, comma included, and then printed like any other: 0.5 times
    // 100 is 50.
    EXPECT_EQ(f.stringForObjectValue(Value(utf8("0,5"))), utf8("#50\u2009%"));
}

TEST(NumberFormatterTest, SignificantDigits)
{
    NumberFormatter f;
    f.setUsesSignificantDigits(true);
    f.setMaximumSignificantDigits(3);
    EXPECT_EQ(f.stringFromNumber(3.14159), utf8("3.14"));
    // Digits past the limit before the point become zeros, so the size of the number is kept.
    // Rounding can also carry: 999.9 to three digits becomes 1000.
    EXPECT_EQ(f.stringFromNumber(123456), utf8("123000"));
    EXPECT_EQ(f.stringFromNumber(0.00123456), utf8("0.00123"));
    EXPECT_EQ(f.stringFromNumber(999.9), utf8("1000"));
    // The minimum pads with zeros, and leading zeros do not count: 0.05 has one significant digit,
    // so it needs one more and prints "0.050".
    f.setMinimumSignificantDigits(2);
    EXPECT_EQ(f.stringFromNumber(0), utf8("0.0"));
    EXPECT_EQ(f.stringFromNumber(0.05), utf8("0.050"));
    EXPECT_EQ(f.stringFromNumber(7), utf8("7.0"));
}

TEST(NumberFormatterTest, ParsesPointOrCommaAndRejectsGarbage)
{
    NumberFormatter f;
    struct Good {
        const char* text;
        double value;
    };
    // Digits may be missing on one side of the separator, outer spaces are ignored, and the
    // typographic minus sign U+2212 works like a hyphen.
    const Good good[] = {
        {"0.5", 0.5}, {"0,5", 0.5}, {",5", 0.5}, {"12.", 12}, {" -3,25 ", -3.25}, {"+4", 4}, {"\u22122", -2}, {"007", 7},
    };
    for (const Good& k : good) {
        Value v;
        QString error;
        EXPECT_TRUE(f.getObjectValue(&v, utf8(k.text), &error)) << k.text;
        EXPECT_EQ(v.toDouble(), k.value) << k.text;
        EXPECT_TRUE(error.isEmpty());
    }
    // Things a general number parser might accept are refused too: exponents, hexadecimal, "inf"
    // and "nan". A separator may appear once, and spaces may not stand between digits.
    for (const char* bad : {"abc", "1.2.3", "1,2.3", "1e3", "--1", "-", ".", "12px", "0x10", "inf", "nan", "1 2"}) {
        Value v(utf8("untouched"));
        QString error;
        EXPECT_FALSE(f.getObjectValue(&v, utf8(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
        EXPECT_EQ(v, Value(utf8("untouched"))) << "the value is left alone on failure";
        EXPECT_FALSE(f.numberFromString(utf8(bad)));
    }
    Value v(1.0);
    // Blank input succeeds and yields null instead of an error. The value starts as 1.0 to prove
    // that it was overwritten, and the error pointer may be null.
    EXPECT_TRUE(f.getObjectValue(&v, utf8("  "), nullptr));
    EXPECT_TRUE(v.isNull()) << "the empty nil symbol";
}

TEST(NumberFormatterTest, ParsingHonoursAffixesMultiplierLimitsAndIntegers)
{
    NumberFormatter f;
    f.setSuffix(utf8(" \u00B0"));
    f.setMinimum(Value(-180.0));
    f.setMaximum(Value(180.0));
    // The suffix is optional on input, and so is the space that belongs to it.
    EXPECT_EQ(f.numberFromString(utf8("90 \u00B0")), 90);
    EXPECT_EQ(f.numberFromString(utf8("90\u00B0")), 90);
    EXPECT_EQ(f.numberFromString(utf8("-45")), -45);
    QString error;
    Value v;
    // Both limits are inclusive: 180 itself is accepted further down, while 200 fails with a
    // message that names the limit.
    EXPECT_FALSE(f.getObjectValue(&v, utf8("200"), &error));
    EXPECT_TRUE(error.contains(utf8("180"))) << error.toStdString();
    EXPECT_FALSE(f.getObjectValue(&v, utf8("-181"), &error));
    EXPECT_TRUE(f.getObjectValue(&v, utf8("180"), &error));

    NumberFormatter percent;
    percent.setMultiplier(100);
    percent.setSuffix(utf8("%"));
    // Input is divided by the multiplier, so 50 becomes 0.5, with or without the percent sign.
    EXPECT_EQ(percent.numberFromString(utf8("50%")), 0.5);
    EXPECT_EQ(percent.numberFromString(utf8("12,5")), 0.125);

    NumberFormatter money;
    money.setPositivePrefix(utf8("$"));
    // The negative affixes replace the minus sign completely, so on input they alone tell "($5)"
    // from "$5".
    money.setNegativePrefix(utf8("($"));
    money.setNegativeSuffix(utf8(")"));
    EXPECT_EQ(money.stringFromNumber(-5), utf8("($5)"));
    EXPECT_EQ(money.numberFromString(utf8("($5)")), -5);
    EXPECT_EQ(money.numberFromString(utf8("$5")), 5);

    NumberFormatter integers;
    integers.setAllowsFloats(false);
    // A fraction of zero still counts as a whole number, and the result has the integer type, not
    // a double. 12.5 is refused rather than rounded.
    EXPECT_TRUE(integers.getObjectValue(&v, utf8("12.0"), nullptr));
    EXPECT_EQ(v.type(), Value::Type::Integer);
    EXPECT_EQ(v.toInteger(), 12);
    EXPECT_FALSE(integers.getObjectValue(&v, utf8("12.5"), &error));
}

TEST(NumberFormatterTest, GermanLocaleStillPrintsPointAndReadsComma)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    DL_REQUIRE_TOOL(std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE.utf8"),
                    "a German locale");
    NumberFormatter f;
    f.setMaximumFractionDigits(3);
    const QString printed = f.stringFromNumber(0.5);
    const auto parsedComma = f.numberFromString(utf8("0,5"));
    const auto parsedPoint = f.numberFromString(utf8("0.5"));
    const QString thousand = f.stringFromNumber(1234.5);
    // All results are collected first and checked after the locale is restored, because a failed
    // ASSERT returns at once and would leave the German locale on for later tests.
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(printed, utf8("0.5"));
    EXPECT_EQ(thousand, utf8("1234.5"));
    ASSERT_TRUE(parsedComma);
    EXPECT_EQ(*parsedComma, 0.5);
    ASSERT_TRUE(parsedPoint);
    EXPECT_EQ(*parsedPoint, 0.5);
}

TEST(NumberFormatterTest, SettingsStayConsistent)
{
    NumberFormatter f;
    f.setMaximumFractionDigits(1);
    // The limit set last wins and pulls the other along: a minimum of 4 lifts the maximum from 1
    // to 4. A maximum of -3 is then raised to 0 and takes the minimum down with it.
    f.setMinimumFractionDigits(4);
    EXPECT_EQ(f.maximumFractionDigits(), 4);
    f.setMaximumFractionDigits(-3);
    EXPECT_EQ(f.minimumFractionDigits(), 0);
    EXPECT_EQ(f.maximumFractionDigits(), 0);
    f.setMultiplier(0);
    EXPECT_EQ(f.multiplier(), 1) << "a zero multiplier would divide by zero on input";
    EXPECT_EQ(f.stringFromNumber(1.6), utf8("2"));

    // The base class does no number parsing: text comes back unchanged as a text value.
    Formatter plain;
    Value v;
    EXPECT_TRUE(plain.getObjectValue(&v, utf8("text"), nullptr));
    EXPECT_EQ(v, Value(utf8("text")));
    EXPECT_EQ(plain.stringForObjectValue(Value(2.5)), utf8("2.5"));
}
