/*
 * Checks the string helpers: identifiers, source literals, HTML and SVG escaping, number and URL
 * forms, Base64, and the changed region of two texts. Most rules are rows of one table that pairs
 * an operation with an input and its expected output; small lambdas bring functions with other
 * signatures into the common form of string in, string out. Rules with several outputs, binary
 * data or properties that hold over many inputs have tests of their own. Base64 is also compared
 * with Qt's encoder on generated data.
 */
#include "foundation/StringAdditions.h"

#include <gtest/gtest.h>

#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>

using namespace foundation;
using namespace Qt::StringLiterals;

namespace {

// Lets yes-or-no functions share the table, whose results are all strings.
QString yesNo(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// One row of the table. The function is stored in the row, so a single loop can run every
// operation.
struct StringCase {
    // Only labels a failure message; it does not select the function, so it may also describe the
    // case.
    const char* operation;
    std::function<QString(const QString&)> apply;
    QString input;
    QString expected;
};

} // namespace

// Every string rule in one table: operation, input, expected result.
// A name of absurd length (a long text pasted into a graphic's name) gives
// the identifier of its first thousand characters: every graphic's
// identifier is worked out whenever its name is read, and splitting ten
// million characters into words each time is what made such a document
// take seconds to open.
TEST(StringAdditions, AnAbsurdlyLongNameGivesTheIdentifierOfItsStart)
{
    QString name;
    // Adds 27 characters at a time and stops just past ten million, at 10,000,017.
    while (name.size() < 10'000'000)
        name += u"Lorem ipsum dolor sit amet "_s;
    const QString identifier = identifierString(name);
    // The limit applies to the input, and removing the spaces makes the identifier shorter still.
    EXPECT_LE(identifier.size(), 1000);
    // Equality with the result for the first thousand characters shows that nothing after them has
    // any influence.
    EXPECT_EQ(identifier, identifierString(name.left(1000)));
    // Five words and the first of the next repetition: the first word starts in lower case, the
    // later ones with a capital.
    EXPECT_TRUE(identifier.startsWith(u"loremIpsumDolorSitAmetLorem"_s));
    EXPECT_TRUE(isValidIdentifier(identifier));
}

TEST(StringAdditions, Table)
{
    // Words are joined with capitals and accents are dropped. Only the very first letter is
    // lowered, so "ÜBER Farbe" becomes "uBERFarbe". A leading digit gets an underscore in front,
    // and a text with no usable character, such as "日本語", gives an empty string.
    const auto identifier = [](const QString& s) { return identifierString(s); };
    // The rows accept a lower-case letter or an underscore at the start and reject a digit, a
    // capital, a hyphen, an accented letter and the empty string.
    const auto valid = [](const QString& s) { return yesNo(isValidIdentifier(s)); };
    // "Rectangle" contains "angle" but must not count by itself. "rectangleAngle" still counts
    // because of its second word, and case is ignored, as "ANGLE" shows.
    const auto angle = [](const QString& s) { return yesNo(containsReferenceToAngleOrRotation(s)); };
    // The input is parsed to a double first, so "-0.0" arrives as negative zero and prints as "0",
    // while -0.04 is rounded and keeps its sign as "-0". 0.25 lies exactly between two results and
    // gives 0.2, the even digit.
    const auto pretty = [](const QString& s) { return prettyFloat1(s.toDouble()); };
    // Leading whitespace and a "0x" in either case are skipped and reading stops at the first
    // other character, so "0XfFz" gives 255. No digits give 0, and values beyond 32 bits stay at
    // 4294967295.
    const auto hex = [](const QString& s) { return QString::number(hexadecimalToDecimal(s)); };
    // The whole input has to be an address: text after a valid one fails. So do a domain without a
    // dot, two dots in a row and a domain that starts with a hyphen, while a quoted name or a
    // bracketed numeric host passes.
    const auto email = [](const QString& s) { return yesNo(isValidEmailAddress(s)); };
    // Existing entities are not recognised, so escaping a text twice escapes its ampersands again.
    // Callers should apply this once.
    const auto html = [](const QString& s) { return stringBySanitizingHtmlEntities(s); };
    const auto svg = [](const QString& s) { return stringBySanitizingSvgEntities(s); };
    // The start is an index into the pad text, which repeats from there. For "7|6|ab|1" five
    // characters are needed, beginning at b: "babab" and then 7. A start of -1 wraps round to the
    // last character, and an empty pad adds nothing.
    const auto pad = [](const QString& pattern) {
        // "text|length|pad|start"
        const QStringList p = pattern.split(QLatin1Char('|'));
        // Splitting keeps empty parts, so in "7|3||0" the pad is the empty third part and the
        // start is still the fourth.
        return stringByPaddingToLeftToLength(p[0], p[1].toLongLong(), p[2], p[3].toLongLong());
    };
    // The function edits its argument, so it works on a copy of the constant input. Only line
    // feeds go: "ab\r\n" keeps its carriage return.
    const auto removeNewlines = [](const QString& s) {
        QString t = s;
        removeTrailingNewlines(t);
        return t;
    };

    // Rows of one operation can differ by target. CR LF becomes two escaped breaks in the
    // Objective-C and Swift literals but one in C#. JavaScript literals stand in single quotes and
    // leave double quotes alone, while Swift escapes both kinds. Accent removal gives one question
    // mark per character it cannot map, even for an emoji stored as two code units. "FillColor"
    // gains a leading space in unidentifierString because every capital gets one, the first
    // included.
    const std::vector<StringCase> cases = {
        {"identifierString", identifier, u"Fill Color"_s, u"fillColor"_s},
        {"identifierString", identifier, u"2nd shadow"_s, u"_2ndShadow"_s},
        {"identifierString", identifier, u"Top-Left Corner"_s, u"topLeftCorner"_s},
        {"identifierString", identifier, u"ÜBER Farbe"_s, u"uBERFarbe"_s},
        {"identifierString", identifier, u"hello_world"_s, u"hello_world"_s},
        {"identifierString", identifier, u"  "_s, u""_s},
        {"identifierString", identifier, u""_s, u""_s},
        {"identifierString", identifier, u"?!-+"_s, u""_s},
        {"identifierString", identifier, u"日本語"_s, u""_s},
        {"identifierString", identifier, u"3D View"_s, u"_3DView"_s},
        {"identifierString", identifier, u" a  big   Box "_s, u"aBigBox"_s},
        {"identifierString", identifier, u"Crème brûlée"_s, u"cremeBrulee"_s},
        {"isValidIdentifier", valid, u"_3DView"_s, u"true"_s},
        {"isValidIdentifier", valid, u"a"_s, u"true"_s},
        {"isValidIdentifier", valid, u"3DView"_s, u"false"_s},
        {"isValidIdentifier", valid, u"FillColor"_s, u"false"_s},
        {"isValidIdentifier", valid, u""_s, u"false"_s},
        {"isValidIdentifier", valid, u"fill-color"_s, u"false"_s},
        {"isValidIdentifier", valid, u"fillé"_s, u"false"_s},
        {"unidentifierString", unidentifierString, u"strokeWidth"_s, u"Stroke Width"_s},
        {"unidentifierString", unidentifierString, u"fillColor"_s, u"Fill Color"_s},
        {"unidentifierString", unidentifierString, u"FillColor"_s, u" Fill Color"_s},
        {"stringByRemovingAccents", stringByRemovingAccents, u"éÅñ"_s, u"eAn"_s},
        {"stringByRemovingAccents", stringByRemovingAccents, u"ß日😀x"_s, u"???x"_s},
        {"startsWithCapitalLetter", [](const QString& s) { return yesNo(startsWithCapitalLetter(s)); }, u"Abc"_s, u"true"_s},
        {"startsWithCapitalLetter", [](const QString& s) { return yesNo(startsWithCapitalLetter(s)); }, u"Ébc"_s, u"false"_s},
        {"startsWithCapitalLetter", [](const QString& s) { return yesNo(startsWithCapitalLetter(s)); }, u""_s, u"false"_s},
        {"stringWithCapitalizedFirstChar", stringWithCapitalizedFirstChar, u"abc"_s, u"Abc"_s},
        {"stringWithCapitalizedFirstChar", stringWithCapitalizedFirstChar, u"ébc"_s, u"Ébc"_s},
        {"stringWithCapitalizedFirstChar", stringWithCapitalizedFirstChar, u""_s, u""_s},
        {"stringWithDecapitalizedFirstChar", stringWithDecapitalizedFirstChar, u"ABC"_s, u"aBC"_s},
        {"containsSubstring", [](const QString& s) { return yesNo(containsSubstring(s, QString())); }, u"abc"_s, u"true"_s},
        {"containsSubstring", [](const QString& s) { return yesNo(containsSubstring(s, u"BC"_s)); }, u"abc"_s, u"false"_s},
        {"containsSubstring", [](const QString& s) { return yesNo(containsSubstring(s, u"bc"_s)); }, u"abc"_s, u"true"_s},
        {"pluralizedString", pluralizedString, u"Brush"_s, u"Brushes"_s},
        {"pluralizedString", pluralizedString, u"Box"_s, u"Boxes"_s},
        {"pluralizedString", pluralizedString, u"Canvas"_s, u"Canvases"_s},
        {"pluralizedString", pluralizedString, u"Shape"_s, u"Shapes"_s},
        {"pluralizedString", pluralizedString, u"Match"_s, u"Matches"_s},
        {"stringWithoutNumericAndSpaceSuffix", stringWithoutNumericAndSpaceSuffix, u"Rectangle 12"_s, u"Rectangle"_s},
        {"stringWithoutNumericAndSpaceSuffix", stringWithoutNumericAndSpaceSuffix, u"Oval12"_s, u"Oval"_s},
        {"stringWithoutNumericAndSpaceSuffix", stringWithoutNumericAndSpaceSuffix, u"Star 2 "_s, u"Star 2"_s},
        {"stringWithoutNumericAndSpaceSuffix", stringWithoutNumericAndSpaceSuffix, u"42"_s, u"42"_s},
        {"stringWithoutNumericAndSpaceSuffix", stringWithoutNumericAndSpaceSuffix, u""_s, u""_s},
        {"ObjectiveC literal", sanitizedLiteralStringForObjectiveC, u"a\r\nb"_s, u"@\"a\\n\\nb\""_s},
        {"ObjectiveC literal", sanitizedLiteralStringForObjectiveC, u"say \"hi\" \\ \u2028\u2029"_s, u"@\"say \\\"hi\\\" \\\\ \\n\\n\""_s},
        {"JavaScript literal", sanitizedLiteralStringForJavaScript, u"it's \\ \"x\"\n"_s, u"'it\\'s \\\\ \"x\"\\n'"_s},
        {"CSharp literal", sanitizedLiteralStringForCSharp, u"{x} \"q\"\r"_s, u"\"{x} \\\"q\\\"\\n\""_s},
        // C# ends a line at CR LF (one break), U+0085 and the separators;
        // other control characters are escaped, never written raw.
        {"CSharp literal", sanitizedLiteralStringForCSharp, u"a\r\nb\n\rc\u0085d\te\u0001"_s,
         u"\"a\\nb\\n\\nc\\u0085d\\u0009e\\u0001\""_s},
        {"Java literal", sanitizedLiteralStringForJava, u"{x} \"q\"\r"_s, u"\"{x} \\\"q\\\"\\n\""_s},
        {"Swift literal", sanitizedLiteralStringForSwift, u"a'b\"c\\\n"_s, u"\"a\\'b\\\"c\\\\\\n\""_s},
        {"Swift literal", sanitizedLiteralStringForSwift, u""_s, u"\"\""_s},
        {"Swift literal", sanitizedLiteralStringForSwift, u"\U0001F600\r\n\u2029'"_s, u"\"\U0001F600\\n\\n\\n\\'\""_s},
        {"CSharp literal", sanitizedLiteralStringForCSharp, u"\\{}\u2028"_s, u"\"\\\\{}\\n\""_s},
        {"HTML literal", sanitizedLiteralStringForHTML, u"a<b> & \"c\"\nd\re"_s, u"a&lt;b&gt; &amp; &quot;c&quot;<br/>\nd<br/>\ne"_s},
        {"HTML literal", sanitizedLiteralStringForHTML, u"x\u2028y\u2029"_s, u"x<br/>\ny<br/>\n"_s},
        {"SVG literal", sanitizedLiteralStringForSVG, u"© & 'a'\n"_s, u"&#0169; &amp; &apos;a&apos;\n"_s},
        {"soft hyphen passes", html, u"a\u00ADb"_s, u"a\u00ADb"_s},
        {"ampersand first", html, u"&lt;"_s, u"&amp;lt;"_s},
        {"stringByTrimmingTrailingWhitespaceAndNewlineCharacters", stringByTrimmingTrailingWhitespaceAndNewlineCharacters,
         u"  ab \n\t\u00A0"_s, u"  ab"_s},
        {"stringByTrimmingTrailingWhitespaceAndNewlineCharacters", stringByTrimmingTrailingWhitespaceAndNewlineCharacters,
         u" \n"_s, u""_s},
        {"stringByTrimmingTrailingCharactersInSet",
         [](const QString& s) { return stringByTrimmingTrailingCharactersInSet(s, [](QChar c) { return c == u'0'; }); },
         u"0100"_s, u"01"_s},
        {"hexadecimalToDecimal", hex, u"ff"_s, u"255"_s},
        {"hexadecimalToDecimal", hex, u" \n0x1A"_s, u"26"_s},
        {"hexadecimalToDecimal", hex, u"0XfFz"_s, u"255"_s},
        {"hexadecimalToDecimal", hex, u"zz"_s, u"0"_s},
        {"hexadecimalToDecimal", hex, u""_s, u"0"_s},
        {"hexadecimalToDecimal", hex, u"0x"_s, u"0"_s},
        {"hexadecimalToDecimal", hex, u"ffffffff"_s, u"4294967295"_s},
        {"hexadecimalToDecimal", hex, u"123456789abcdef0123"_s, u"4294967295"_s},
        {"stringByPaddingToLeftToLength", pad, u"7|3|0|0"_s, u"007"_s},
        {"stringByPaddingToLeftToLength", pad, u"1234|3|0|0"_s, u"1234"_s},
        {"stringByPaddingToLeftToLength", pad, u"7|6|ab|1"_s, u"babab7"_s},
        {"stringByPaddingToLeftToLength", pad, u"7|3|ab|-1"_s, u"ba7"_s},
        {"stringByPaddingToLeftToLength (empty pad)", pad, u"7|3||0"_s, u"7"_s},
        {"prettyFloat1", pretty, u"-0.0"_s, u"0"_s},
        {"prettyFloat1", pretty, u"2.0"_s, u"2"_s},
        {"prettyFloat1", pretty, u"-3.5"_s, u"-3.5"_s},
        {"prettyFloat1", pretty, u"10.0"_s, u"10"_s},
        {"prettyFloat1", pretty, u"-0.04"_s, u"-0"_s},
        {"prettyFloat1", pretty, u"1.96"_s, u"2"_s},
        {"prettyFloat1", pretty, u"0.25"_s, u"0.2"_s},
        {"containsReferenceToAngleOrRotation", angle, u"Rectangle Width"_s, u"false"_s},
        {"containsReferenceToAngleOrRotation", angle, u"Rectangle Angle"_s, u"true"_s},
        {"containsReferenceToAngleOrRotation", angle, u"rectangleAngle"_s, u"true"_s},
        {"containsReferenceToAngleOrRotation", angle, u"startAngle"_s, u"true"_s},
        {"containsReferenceToAngleOrRotation", angle, u"Rotation"_s, u"true"_s},
        {"containsReferenceToAngleOrRotation", angle, u"ANGLE"_s, u"true"_s},
        {"containsReferenceToAngleOrRotation", angle, u"width"_s, u"false"_s},
        {"containsReferenceToAlphaOrOpacity", [](const QString& s) { return yesNo(containsReferenceToAlphaOrOpacity(s)); },
         u"Fill Alpha"_s, u"true"_s},
        {"containsReferenceToAlphaOrOpacity", [](const QString& s) { return yesNo(containsReferenceToAlphaOrOpacity(s)); },
         u"OPACITY"_s, u"true"_s},
        {"containsReferenceToAlphaOrOpacity", [](const QString& s) { return yesNo(containsReferenceToAlphaOrOpacity(s)); },
         u"width"_s, u"false"_s},
        {"stringEncodedForURL", stringEncodedForURL, u"a b&c"_s, u"a+b%26c"_s},
        {"stringEncodedForURL", stringEncodedForURL, u"é"_s, u"%C3%A9"_s},
        {"stringEncodedForURL", stringEncodedForURL, u"Az09-._~/=\n"_s, u"Az09-._~%2F%3D%0A"_s},
        {"stringForComparision", stringForComparision, u" \tAbC \t"_s, u"abc"_s},
        {"stringForComparision", stringForComparision, u"\nX\n"_s, u"\nx\n"_s},
        {"isValidEmailAddress", email, u"john@example.com"_s, u"true"_s},
        {"isValidEmailAddress", email, u"John.Doe+tag@Mail.Example.COM"_s, u"true"_s},
        {"isValidEmailAddress", email, u"a@[127.0.0.1]"_s, u"true"_s},
        {"isValidEmailAddress", email, u"\"quoted.name\"@example.org"_s, u"true"_s},
        {"isValidEmailAddress", email, u"a@b"_s, u"false"_s},
        {"isValidEmailAddress", email, u"a..b@example.com"_s, u"false"_s},
        {"isValidEmailAddress", email, u"no at sign"_s, u"false"_s},
        {"isValidEmailAddress", email, u"x@example.com trailing"_s, u"false"_s},
        {"isValidEmailAddress", email, u"a@-example.com"_s, u"false"_s},
        {"removeTrailingNewlines", removeNewlines, u"ab\n\n"_s, u"ab"_s},
        {"removeTrailingNewlines", removeNewlines, u"ab\r\n"_s, u"ab\r"_s},
        {"removeTrailingNewlines", removeNewlines, u"ab \n"_s, u"ab "_s},
        {"stringByEncodingBase64", stringByEncodingBase64, u"Man"_s, u"TWFu"_s},
        {"stringByEncodingBase64", stringByEncodingBase64, u"Ma"_s, u"TWE="_s},
        {"stringByEncodingBase64", stringByEncodingBase64, u"M"_s, u"TQ=="_s},
        {"stringByEncodingBase64", stringByEncodingBase64, u"é"_s, u""_s},
        {"stringByDecodingBase64", stringByDecodingBase64, u"TWFu\n"_s, u"Man"_s},
        {"stringByDecodingBase64", stringByDecodingBase64, u"TQ=="_s, u"M"_s},
        {"stringByDecodingBase64 stops at a zero byte", stringByDecodingBase64, u"TQBh"_s, u"M"_s},
        {"stringByDecodingBase64 of non-ASCII bytes", stringByDecodingBase64, u"w6k="_s, u""_s},
    };

    // The entity table, both forms.
    struct EntityRow {
        // One UTF-16 unit is enough, since the highest character in the rows is 0xF7.
        char16_t c;
        const char* html;
    };
    // The ampersand has no row because the table above covers it in several texts. 0xAD is left
    // out too: the soft hyphen is expected to pass unchanged.
    const EntityRow entities[] = {
        {u'"', "&quot;"},    {u'\'', "&apos;"},    {u'<', "&lt;"},       {u'>', "&gt;"},       {0xA0, "&nbsp;"},
        {0xA1, "&iexcl;"},   {0xA2, "&cent;"},     {0xA3, "&pound;"},    {0xA4, "&curren;"},   {0xA5, "&yen;"},
        {0xA6, "&brvbar;"},  {0xA7, "&sect;"},     {0xA8, "&uml;"},      {0xA9, "&copy;"},     {0xAA, "&ordf;"},
        {0xAB, "&laquo;"},   {0xAC, "&not;"},      {0xAE, "&reg;"},      {0xAF, "&macr;"},     {0xB0, "&deg;"},
        {0xB1, "&plusmn;"},  {0xB2, "&sup2;"},     {0xB3, "&sup3;"},     {0xB4, "&acute;"},    {0xB5, "&micro;"},
        {0xB6, "&para;"},    {0xB7, "&middot;"},   {0xB8, "&cedil;"},    {0xB9, "&sup1;"},     {0xBA, "&ordm;"},
        {0xBB, "&raquo;"},   {0xBC, "&frac14;"},   {0xBD, "&frac12;"},   {0xBE, "&frac34;"},   {0xBF, "&iquest;"},
        {0xD7, "&times;"},   {0xF7, "&divide;"},
    };
    // The fixed rows are constant, so the generated ones are appended to a copy.
    std::vector<StringCase> all = cases;
    for (const EntityRow& e : entities) {
        const QString in = QString(QChar(e.c));
        all.push_back({"HTML entity", html, in, QString::fromLatin1(e.html)});
        // XML predefines names only for the ampersand, the angle brackets and the two quotes, so
        // from 0xA0 on the SVG form is numeric, with a zero before the decimal code: 0xA9 is 169
        // and gives &#0169;.
        const QString svgForm = e.c < 0xA0 ? QString::fromLatin1(e.html) : QStringLiteral("&#0%1;").arg(int(e.c));
        all.push_back({"SVG entity", svg, in, svgForm});
    }

    for (const StringCase& c : all)
        EXPECT_EQ(c.apply(c.input), c.expected) << c.operation << " of \"" << c.input.toStdString() << "\"";
}

// Ties the two functions together: whatever non-empty identifier one makes, the other must accept.
TEST(StringAdditions, EveryIdentifierIsValid)
{
    // Each name holds at least one usable character. One without any would give an empty string,
    // which is not a valid identifier. "9" needs the added underscore, and "é" is left with its
    // plain letter.
    for (const QString& name : {u"Fill Color"_s, u"2nd shadow"_s, u"_x"_s, u"Über"_s, u"a b c"_s, u"9"_s, u"é"_s}) {
        const QString id = identifierString(name);
        EXPECT_FALSE(id.isEmpty()) << name.toStdString();
        EXPECT_TRUE(isValidIdentifier(id)) << id.toStdString();
    }
}

// Checks the ranges in which two texts differ, one for each text, given as location and length.
TEST(StringAdditions, ChangedRegion)
{
    struct Case {
        QString oldText, newText;
        platform::Range expected1, expected2;
    };
    // In the first row {1, 2} covers the line feed at index 1 and the changed letter at 2; the
    // line feed at 3 lies outside. Equal texts give an empty range at their end, here 9, the
    // length of both. For the removed last line the old range {2, 3} covers the line feed and
    // "cd", and the new one is empty at 2.
    const Case cases[] = {
        // A changed middle line: the region runs from the line feed before it
        // to the line feed after it.
        {u"a\nb\nc"_s, u"a\nX\nc"_s, {1, 2}, {1, 2}},
        // A line inserted.
        {u"one\ntwo"_s, u"one\nnew\ntwo"_s, {3, 3}, {3, 7}},
        // A change on the first line widens to the start of the text.
        {u"abc\nd"_s, u"aXc\nd"_s, {0, 3}, {0, 3}},
        {u""_s, u"abc"_s, {0, 0}, {0, 3}},
        {u"abc"_s, u""_s, {0, 3}, {0, 0}},
        {u"same\ntext"_s, u"same\ntext"_s, {9, 0}, {9, 0}},
        // Lines removed at the end.
        {u"ab\ncd"_s, u"ab"_s, {2, 3}, {2, 0}},
    };
    for (const Case& c : cases) {
        // No row expects a negative value, so a range that the function failed to write would show
        // up as a mismatch.
        platform::Range r1{-1, -1}, r2{-1, -1};
        getLongestUncommonInnerRangesOfString1(c.oldText, c.newText, &r1, &r2);
        EXPECT_EQ(r1, c.expected1) << c.oldText.toStdString() << " -> " << c.newText.toStdString() << ": "
                                   << r1.location << "," << r1.length;
        EXPECT_EQ(r2, c.expected2) << c.oldText.toStdString() << " -> " << c.newText.toStdString() << ": "
                                   << r2.location << "," << r2.length;
    }
}

TEST(StringAdditions, Base64)
{
    EXPECT_EQ(DLBase64Decode("TWFu\n"), QByteArray("Man"));
    // None of these characters carries data: marks, line feed, space, "=" and a byte above ASCII
    // are passed over, and the result is empty.
    EXPECT_EQ(DLBase64Decode("!!\n== \xff").size(), 0);
    EXPECT_EQ(DLBase64Decode("TQ=="), QByteArray("M"));
    // Padding is not required: three characters still give their two bytes.
    EXPECT_EQ(DLBase64Decode("TWE"), QByteArray("Ma"));
    EXPECT_EQ(DLBase64Decode("TWFuT"), QByteArray("Man")) << "a final group of one character gives nothing";
    EXPECT_EQ(DLBase64Decode("TW=Fu"), QByteArray("Man")) << "\"=\" is skipped wherever it stands";

    const QByteArray bytes49(49, 'x');
    const QByteArray encoded = DLBase64Encode(bytes49, true);
    // 48 bytes fill a line of 64 characters. The 49th byte makes a last group of 4 after the
    // two-character break, 70 in all. The ASSERT stops the test here if the length is wrong, as
    // the next checks rely on these positions.
    ASSERT_EQ(encoded.size(), 64 + 2 + 4);
    EXPECT_EQ(encoded.mid(64, 2), QByteArray("\r\n"));
    // A single byte left over is padded with two "=" signs.
    EXPECT_TRUE(encoded.endsWith("=="));
    EXPECT_FALSE(DLBase64Encode(QByteArray(48, 'x'), true).contains('\r')) << "no break after the last line";
    // 96 bytes fill exactly two lines, so the only break is the one between them.
    EXPECT_EQ(DLBase64Encode(QByteArray(96, 'x'), true).count("\r\n"), 1);
    EXPECT_TRUE(DLBase64Encode(QByteArray(), true).isEmpty());

    // Against Qt's encoder as an independent oracle, every length mod 3, with
    // and without line breaks.
    QRandomGenerator random(42);
    // Lengths up to 199 also pass 48, 96, 144 and 192 bytes, where another line begins; length 0
    // covers empty data.
    for (int n = 0; n < 200; ++n) {
        QByteArray data(n, '\0');
        // All 256 byte values can occur, including zero and those above ASCII, which a decoder
        // working on text would lose.
        for (char& b : data)
            b = char(random.bounded(256));
        const QByteArray plain = DLBase64Encode(data, false);
        EXPECT_EQ(plain, data.toBase64()) << n;
        const QByteArray broken = DLBase64Encode(data, true);
        QByteArray unbroken = broken;
        // With the breaks removed both forms must agree, so the breaks only add characters and
        // never shift the grouping.
        unbroken.replace("\r\n", "");
        EXPECT_EQ(unbroken, plain) << n;
        // Splitting at the line feed leaves the carriage return on the line, hence 64 + 1.
        for (const QByteArray& line : broken.split('\n'))
            EXPECT_LE(line.size(), 65) << n;
        // The decoder takes the broken form directly because it skips the line breaks.
        EXPECT_EQ(DLBase64Decode(broken), data) << n;
        // The same round trip through the string versions, which must keep arbitrary bytes intact.
        EXPECT_EQ(dataUsingBase64Decoding(stringWithBase64EncodedData(data)), data) << n;
        EXPECT_EQ(stringByEncodingDataAsBase64(data), QString::fromLatin1(plain)) << n;
    }
}
