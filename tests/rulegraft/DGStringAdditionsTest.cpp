// The engine's string helpers: lines and their joins, repetition, first
// letters, character repair and the literal escapes.
#include "rulegraft/DGStringAdditions.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DGStringAdditions, LinesAndTheirJoins)
{
    using namespace DGStringHelpers;
    struct Case {
        const char16_t* text;
        QStringList lines;
        const char16_t* single;
        const char16_t* escaped;
    };
    const Case cases[] = {
        {u"a\nb\n", {u"a"_qs, u"b"_qs, u""_qs}, u"a b ", u"a\\nb\\n"},
        {u"", {}, u"", u""},
        {u"\n", {u""_qs, u""_qs}, u" ", u"\\n"},
        {u"a\r\nb", {u"a"_qs, u"b"_qs}, u"a b", u"a\\nb"},
        {u"a\r\rb", {u"a"_qs, u""_qs, u"b"_qs}, u"a  b", u"a\\n\\nb"},
        {u"1\u00852\u20283\u20294", {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}, u"1 2 3 4", u"1\\n2\\n3\\n4"},
        {u"\u000b\u000c", {u"\u000b\u000c"_qs}, u"\u000b\u000c", u"\u000b\u000c"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(lines(text), c.lines);
        EXPECT_EQ(singleLineString(text), QString::fromUtf16(c.single));
        // Each break becomes a backslash and an n, whichever kind it was; the original kind is not
        // kept.
        EXPECT_EQ(stringWithEscapedNewLines(text), QString::fromUtf16(c.escaped));
    }
}

TEST(DGStringAdditions, Repeating)
{
    using namespace DGStringHelpers;
    EXPECT_EQ(stringByRepeating(u"ab", 3), QStringLiteral("ababab"));
    EXPECT_EQ(stringByRepeating(u"ab", 0), QString());
    // Empty text gives an empty result even for a huge count, so the size of the count alone does
    // not decide.
    EXPECT_EQ(stringByRepeating(u"", 1000000000000), QString());
    // Besides negative counts, these are counts whose result length overflows: 2^62 copies of two
    // characters make 2^63, one more than a signed 64-bit integer holds.
    const std::int64_t ridiculous[] = {-1, std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max(), std::int64_t(1) << 62};
    for (std::int64_t count : ridiculous) {
        SCOPED_TRACE(count);
        // Both helpers are created anew for each count and before the call, so the single log line
        // expected below belongs to this count.
        testsupport::ExpectSoftAssertions expected;
        testsupport::LogCapture log;
        EXPECT_EQ(stringByRepeating(u"ab", count), QString());
        // ASSERT rather than EXPECT, because the next check reads lines[0].
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].endsWith(QStringLiteral("Repeat count %1 is ridiculous.").arg(count)))
            << log.lines[0].toStdString();
    }
}

TEST(DGStringAdditions, FirstLetters)
{
    using namespace DGStringHelpers;
    struct Case {
        const char16_t* text;
        const char16_t* capitalized;
        const char16_t* decapitalized;
    };
    // Only the first UTF-16 unit may change: "URL" becomes "uRL", not "url". Empty text and a
    // first character without case come back as they are.
    const Case cases[] = {
        {u"", u"", u""},
        {u"color", u"Color", u"color"},
        {u"Color", u"Color", u"color"},
        {u"\u01C6a", u"\u01C5a", u"\u01C6a"},  // dž: title case is Dž, not DŽ
        {u"\u01C4A", u"\u01C5A", u"\u01C6A"},  // DŽ
        {u"\u00E9t\u00E9", u"\u00C9t\u00E9", u"\u00E9t\u00E9"},
        {u"1abc", u"1abc", u"1abc"},
        {u"URL", u"URL", u"uRL"},
        {u"\U0001D4B6x", u"\U0001D4B6x", u"\U0001D4B6x"}, // a surrogate pair's first unit maps to itself
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(stringWithCapitalizedFirstLetter(text), QString::fromUtf16(c.capitalized));
        EXPECT_EQ(stringWithDecapitalizedFirstLetter(text), QString::fromUtf16(c.decapitalized));
    }
}

TEST(DGStringAdditions, FixedCharacters)
{
    using namespace DGStringHelpers;
    const char16_t loneHigh[] = {u'a', 0xD800, u'b', 0};
    const char16_t loneLow[] = {0xDC00, u'a', 0};
    const char16_t highAtEnd[] = {u'a', 0xDBFF, 0};
    // Both halves are there but in the wrong order, so they form no pair and each is replaced on
    // its own.
    const char16_t reversedPair[] = {0xDC00, 0xD800, 0};
    struct Case {
        const char16_t* text;
        const char16_t* fixed;
    };
    // Each bad unit gives one U+FFFD, so the length stays the same. U+10FFFF is a non-character
    // too, yet it is kept because it is written as a pair. U+FFFE must not come first in a text
    // here: fromUtf16 would take it for a byte order mark.
    const Case cases[] = {
        {u"plain \u00E9 \u4E2D", u"plain \u00E9 \u4E2D"},
        {u"\U0001F600 \U0010FFFF", u"\U0001F600 \U0010FFFF"}, // pairs stay, whatever they encode
        {loneHigh, u"a\uFFFDb"},
        {loneLow, u"\uFFFDa"},
        {highAtEnd, u"a\uFFFD"},
        {reversedPair, u"\uFFFD\uFFFD"},
        {u"\uFDD0\uFFFE\uFFFF", u"\uFFFD\uFFFD\uFFFD"}, // non-characters
        {u"\u0378x", u"\uFFFDx"},                       // unassigned
        {u"\uE000", u"\uE000"},                         // private use is assigned
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(stringWithFixedCharacters(text), QString::fromUtf16(c.fixed));
    }
}

TEST(DGStringAdditions, Escapes)
{
    using namespace DGStringHelpers;
    // Every backslash is doubled by itself, so the two adjacent ones become four.
    EXPECT_EQ(stringWithEscapedBackslash(u"a\\b\\\\"), QStringLiteral("a\\\\b\\\\\\\\"));
    EXPECT_EQ(stringWithEscapedQuotes(u"say \"hi\""), QStringLiteral("say \\\"hi\\\""));
    EXPECT_EQ(stringWithEscapedTabs(u"a\tb"), QStringLiteral("a\\tb"));
    // The literal escape is the four steps in order: the backslashes the
    // later steps add are not doubled again.
    const QString text = QStringLiteral("\\\"\t\r\nx\u2029");
    // The innermost call runs first. If backslashes were escaped last, the \" made from a quote
    // would turn into \\" and no longer stand for a quote.
    const QString stepwise =
        stringWithEscapedNewLines(stringWithEscapedTabs(stringWithEscapedQuotes(stringWithEscapedBackslash(text))));
    // In order: the doubled backslash, the escaped quote, the tab, one \n for CR LF, the x, and \n
    // for U+2029.
    EXPECT_EQ(stepwise, QStringLiteral("\\\\\\\"\\t\\nx\\n"));
    EXPECT_EQ(escapedStringForObjectiveC(text), stepwise);
    EXPECT_EQ(escapedStringForSwift(text), stepwise);
}

} // namespace
