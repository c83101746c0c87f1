/*
 * Runs source text through the scanner and compares the tokens, or the reported error, with one
 * expected line of text. Each table row goes through run(), which hands a token list to describe()
 * and turns a failure into a string with message and range, so that a single string comparison
 * checks kind, value and position together. A text with a NUL inside, the display form of tokens
 * and the conversion of digits to a double have tests of their own.
 */
#include "FakeContext.h"
#include "expressions/KXScanner.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Shown to the scanner through the error pointer alone: Strict passes one and gets a report,
// Lenient passes null and the scanner repairs what it can, as with 007 read as 7.
enum Mode { Strict, Lenient };

QString describe(const std::vector<KXToken>& tokens)
{
    QStringList parts;
    for (const auto& t : tokens)
        parts.append(t.description());
    return parts.join(QLatin1Char(' '));
}

struct ScanCase {
    const char16_t* text;
    Mode mode;
    // Rows give comma before comments, while scanCode() takes comments first; both are bool, so a
    // swap would compile silently.
    bool comma;
    bool comments;
    const char* expected; // token descriptions, or "ERR message @loc,len", or "NONE"
};

QString run(const ScanCase& c)
{
    KXError error;
    const auto tokens = KXScanner::scanCode(QString::fromUtf16(c.text), 3, c.comments, c.comma,
                                            c.mode == Strict ? &error : nullptr);
    if (!tokens) {
        // Without an error object there is no message or range to print, so a lenient failure has
        // one fixed word.
        if (c.mode == Lenient)
            return QStringLiteral("NONE");
        // The number handed to scanCode() must come back in the error. It is no part of the
        // expected text, so it is checked here.
        EXPECT_EQ(error.source(), 3u);
        return QStringLiteral("ERR %1 @%2,%3").arg(error.message()).arg(error.position().location).arg(error.position().length);
    }
    return describe(*tokens);
}

} // namespace

TEST(KXScanner, TokensMessagesAndRanges)
{
    // Ranges are {start, length} in UTF-16 units, so the emoji after "1 " is reported at 2,2. The
    // end token starts at the length plus one: "1+2" has three units and ends at 4. The digit
    // limit counts the separator too, so 1234567890.1234, fourteen digits and a point, is refused
    // just like fifteen digits.
    const ScanCase cases[] = {
        {u"", Strict, false, false, "[END] ({1, 1})"},
        {u"   ", Strict, false, false, "[END] ({4, 1})"},
        {u"1+2", Strict, false, false, "[NUM 1] ({0, 1}) + ({1, 1}) [NUM 2] ({2, 1}) [END] ({4, 1})"},
        {u"007", Strict, false, false, "ERR Invalid number '00' @0,2"},
        {u"007", Lenient, false, false, "[NUM 7] ({0, 3}) [END] ({4, 1})"},
        {u"0", Strict, false, false, "[NUM 0] ({0, 1}) [END] ({2, 1})"},
        {u"0.5", Strict, false, false, "[NUM 0.5] ({0, 3}) [END] ({4, 1})"},
        {u"1,5", Strict, true, false, "[NUM 1.5] ({0, 3}) [END] ({4, 1})"},
        {u"max(1;2)", Strict, true, false,
         "[ID max] ({0, 3}) ( ({3, 1}) [NUM 1] ({4, 1}) , ({5, 1}) [NUM 2] ({6, 1}) ) ({7, 1}) [END] ({9, 1})"},
        {u"1,5", Strict, false, false, "[NUM 1] ({0, 1}) , ({1, 1}) [NUM 5] ({2, 1}) [END] ({4, 1})"},
        {u"1;5", Strict, false, false, "ERR Unknown, invalid character ';' @1,1"},
        {u"1.5", Strict, true, false, "ERR This decimal separator is not allowed here @1,2"},
        {u"1.2.3", Strict, false, false, "[NUM 1.2] ({0, 3}) . ({3, 1}) [NUM 3] ({4, 1}) [END] ({6, 1})"},
        {u"12345678901234", Strict, false, false, "[NUM 12345678901234] ({0, 14}) [END] ({15, 1})"},
        {u"123456789012345", Strict, false, false, "ERR Number '123456789012345' has too many digits. @0,15"},
        {u"1234567890.1234", Strict, false, false, "ERR Number '1234567890.1234' has too many digits. @0,15"},
        {u"x + 12.", Strict, false, false, "ERR Missing digits after the decimal separator in this number @4,3"},
        {u"12.", Lenient, false, false, "[NUM 12] ({0, 3}) [END] ({4, 1})"},
        {u"1.x", Strict, false, false, "ERR Missing digits after the decimal separator in this number @0,2"},
        {u"'a''b'", Strict, false, false, "[STR a] ({0, 3}) [STR b] ({3, 3}) [END] ({7, 1})"},
        {u"\"it's\"", Strict, false, false, "[STR it's] ({0, 6}) [END] ({7, 1})"},
        {u"'abc", Strict, false, false, "ERR This string is missing closing ' @0,5"},
        {u"x \"abc", Strict, false, false, "ERR This string is missing closing \" @2,5"},
        {u"'abc", Lenient, false, false, "[STR abc] ({0, 4}) [END] ({5, 1})"},
        {u"a = b", Strict, false, false, "ERR Unknown operator, did you mean '=='? @3,1"},
        {u"a & b", Strict, false, false, "ERR Unknown operator, did you mean '&&'? @3,1"},
        {u"a | b", Strict, false, false, "ERR Unknown operator, did you mean '||'? @3,1"},
        {u"a=b", Lenient, false, false, "[ID a] ({0, 1}) == ({1, 2}) [END] ({4, 1})"},
        {u"a=", Lenient, false, false, "[ID a] ({0, 1}) == ({1, 1}) [END] ({3, 1})"},
        {u"x # y", Strict, false, false, "ERR Unknown, invalid character '#' @2,1"},
        {u"x # y", Lenient, false, false, "NONE"},
        {u"/*/1", Strict, false, false, "[NUM 1] ({3, 1}) [END] ({5, 1})"},
        {u"/*/1", Strict, false, true, " ({0, 3}) [NUM 1] ({3, 1}) [END] ({5, 1})"},
        {u"/* c */1", Strict, false, true, "* c  ({0, 7}) [NUM 1] ({7, 1}) [END] ({9, 1})"},
        {u"1 /* c", Strict, false, false, "ERR This comment is missing closing @2,5"},
        {u"1 /* c", Lenient, false, true, "[NUM 1] ({0, 1}) * c ({2, 4}) [END] ({7, 1})"},
        {u"2 // c\n+ 1", Strict, false, false, "[NUM 2] ({0, 1}) + ({7, 1}) [NUM 1] ({9, 1}) [END] ({11, 1})"},
        {u"2 // c\n+ 1", Strict, false, true,
         "[NUM 2] ({0, 1}) / c ({2, 5}) + ({7, 1}) [NUM 1] ({9, 1}) [END] ({11, 1})"},
        {u"2 //", Strict, false, true, "[NUM 2] ({0, 1}) / ({2, 3}) [END] ({5, 1})"},
        {u"\t1\r", Strict, false, false, "[NUM 1] ({1, 1}) [END] ({4, 1})"},
        {u"1\f", Strict, false, false, "ERR Unknown, invalid character '\f' @1,1"},
        {u"a_1 _b", Strict, false, false, "[ID a_1] ({0, 3}) [ID _b] ({4, 2}) [END] ({7, 1})"},
        {u"é", Strict, false, false, "ERR Unknown, invalid character 'é' @0,1"},
        {u"1 \U0001F600", Strict, false, false, "ERR Unknown, invalid character '\U0001F600' @2,2"},
        {u"! != < <= > >= == && || ? : % * / - + ( ) .", Strict, false, false,
         "! ({0, 1}) != ({2, 2}) < ({5, 1}) <= ({7, 2}) > ({10, 1}) >= ({12, 2}) == ({15, 2}) && ({18, 2}) "
         "|| ({21, 2}) ? ({24, 1}) : ({26, 1}) % ({28, 1}) * ({30, 1}) / ({32, 1}) - ({34, 1}) + ({36, 1}) "
         "( ({38, 1}) ) ({40, 1}) . ({42, 1}) [END] ({44, 1})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c), QString::fromUtf8(c.expected)) << QString::fromUtf16(c.text).toStdString();
}

TEST(KXScanner, NulCharacterEndsTheText)
{
    KXError error;
    // This cannot be a table row, because fromUtf16() in run() would stop at the NUL. The end
    // token lands at 2, as for the text "1" alone, and the # behind the NUL, an error in strict
    // mode, is not reached.
    const QString text = QStringLiteral("1") + QChar(0) + QStringLiteral("# junk");
    const auto tokens = KXScanner::scanCode(text, 0, false, false, &error);
    ASSERT_TRUE(tokens);
    EXPECT_EQ(describe(*tokens), QStringLiteral("[NUM 1] ({0, 1}) [END] ({2, 1})"));
}

TEST(KXScanner, PrettyDescriptions)
{
    EXPECT_EQ(KXToken(KXTokenEnd, {}, {}, 0).prettyDescription(), QStringLiteral("end"));
    EXPECT_EQ(KXToken(KXTokenNumber, 2.5, {}, 0).prettyDescription(), QStringLiteral("2.5"));
    EXPECT_EQ(KXToken(KXTokenString, QStringLiteral("s"), {}, 0).prettyDescription(), QStringLiteral("s"));
    EXPECT_EQ(KXToken(KXTokenOr, {}, {}, 0).prettyDescription(), QStringLiteral("||"));
    // Tests for null and not for empty: an unknown tag has no description at all.
    EXPECT_TRUE(KXToken(99, {}, {}, 0).prettyDescription().isNull());
}

TEST(KXScanner, FloatFromStringIsCorrectlyRounded)
{
    // EXPECT_EQ on doubles allows no tolerance, so a result one rounding step away fails. Comma
    // and point both work without a flag, and empty text gives 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},          {"12.5", 12.5},       {"0.1", 0.1},         {"0.12345", 0.12345},
        {"1,5", 1.5},     {"0.3", 0.3},         {"9.87654321", 9.87654321},
        {"1234567890123.4", 1234567890123.4}, {"0.0000000000001", 1e-13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KXScanner::floatFromString(QString::fromLatin1(c.text)), c.value) << c.text;
}
