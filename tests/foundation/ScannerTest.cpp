/*
 * Checks a text scanner that moves a location forward through a string. Each scan skips leading
 * whitespace, reports whether it read something and, when it fails, leaves the location where it
 * was. The first test is one continuous walk in which every step starts where the last successful
 * one ended, so its lines depend on their order. The second runs tables of numbers, each with a
 * fresh scanner.
 */
#include "foundation/Scanner.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>

using foundation::Scanner;

TEST(Scanner, ScansUpToTextsAndCharacters)
{
    Scanner scanner(QStringLiteral("  /Justification 3\n/font 2 (Name) tail"));
    QString read;
    EXPECT_FALSE(scanner.scanUpToString(QStringLiteral("/Justification"), &read)) << "it comes next";
    EXPECT_EQ(scanner.scanLocation(), 0) << "a scan that fails moves nothing";
    // The two leading spaces are skipped before the set applies; otherwise the scan would stop at
    // once with nothing read.
    EXPECT_TRUE(scanner.scanUpToCharactersFromSet(Scanner::isWhitespace, &read));
    EXPECT_EQ(read, QStringLiteral("/Justification"));
    qint64 integer = 0;
    EXPECT_TRUE(scanner.scanInteger(&integer));
    EXPECT_EQ(integer, 3);
    EXPECT_TRUE(scanner.scanString(QStringLiteral("/FONT"))) << "case is not regarded by default";
    scanner.setCaseSensitive(true);
    EXPECT_FALSE(scanner.scanString(QStringLiteral("2X")));
    EXPECT_TRUE(scanner.scanInteger(&integer));
    // After the skipped space the bracket comes next, so there is nothing to read before it and
    // the scan fails.
    EXPECT_FALSE(scanner.scanUpToString(QStringLiteral("("), &read));
    EXPECT_TRUE(scanner.scanUpToCharactersFromSet(Scanner::isAlphanumeric, &read));
    EXPECT_EQ(read, QStringLiteral("("));
    EXPECT_TRUE(scanner.scanUpToString(QStringLiteral(")"), &read));
    EXPECT_EQ(read, QStringLiteral("Name"));
    EXPECT_TRUE(scanner.scanUpToString(QStringLiteral("missing"), &read));
    EXPECT_EQ(read, QStringLiteral(") tail")) << "a missing text reads to the end";
    EXPECT_TRUE(scanner.isAtEnd());
    EXPECT_FALSE(scanner.scanUpToString(QStringLiteral("x")));
    EXPECT_FALSE(scanner.scanInteger(&integer));
}

TEST(Scanner, Numbers)
{
    struct Case {
        const char* text;
        bool read;
        double value;
        qsizetype end; // location after the scan
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case doubles[] = {
        {"\n\t 12.5 rest", true, 12.5, 7}, {"-0.25", true, -0.25, 5}, {"+.5", true, 0.5, 3},
        {"3.", true, 3, 2},                {"1e3x", true, 1000, 3},    {"2e", true, 2, 1},
        {"1e999", true, inf, 5},           {"-", false, 0, 0},        {".", false, 0, 0},
        {"  x1", false, 0, 0},             {"", false, 0, 0},
    };
    // Whatever the locale's decimal point, "." is read.
    const QLocale saved;
    // German writes a decimal comma, so a scan that followed the default locale would misread
    // 12.5.
    QLocale::setDefault(QLocale(QLocale::German));
    for (const Case& c : doubles) {
        Scanner scanner(QString::fromLatin1(c.text));
        // No row expects -7, so finding it after a failed scan proves that the output was left
        // alone.
        double value = -7;
        EXPECT_EQ(scanner.scanDouble(&value), c.read) << c.text;
        EXPECT_EQ(scanner.scanLocation(), c.end) << c.text;
        if (c.read)
            EXPECT_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, -7) << c.text;
    }
    // The default locale belongs to the whole process and would otherwise stay German for later
    // tests.
    QLocale::setDefault(saved);

    struct IntegerCase {
        const char* text;
        bool read;
        qint64 value;
    };
    const IntegerCase integers[] = {
        {" 42", true, 42},
        {"-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {"99999999999999999999", true, std::numeric_limits<qint64>::max()},
        {"-99999999999999999999", true, std::numeric_limits<qint64>::min()},
        {"+7.9", true, 7},
        {"-x", false, 0},
    };
    for (const IntegerCase& c : integers) {
        Scanner scanner(QString::fromLatin1(c.text));
        qint64 value = 0;
        EXPECT_EQ(scanner.scanInteger(&value), c.read) << c.text;
        // Integers out of range stop at the nearest limit, and "+7.9" stops before the point. For
        // "-x" the 0 is the starting value, untouched.
        EXPECT_EQ(value, c.value) << c.text;
    }
}
