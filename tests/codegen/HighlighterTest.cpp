// Syntax colouring of generated files: the C-like scanner with each
// language's tables, the markup and style-sheet scanners, the choice by
// extension, and a bounded random run showing that every scan ends.

#include "codegen/DLHighlighter.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

using platform::Color;

namespace {

// The colour a token should have: a key of the language's table, or the
// base colour of the highlighter.
constexpr const char* kHighlightBase = "BASE";

// One row highlights text as a file with this extension and asks that each UTF-16 unit of the
// chosen token has the colour named by colorKey. Several rows often share one text, so that
// neighbouring tokens are checked against each other.
struct HighlightTokenCase {
    const char* extension;
    const char* text;
    const char* token;      // the stretch checked: its first occurrence...
    int occurrence;         // ...or a later one (0 = first)
    // Looked up in the table of the row's own extension, so the same key can stand for different
    // colours in two languages.
    const char* colorKey;
};

// Picks the table from the extension separately from the highlighter's own choice, so a scanner
// run with another language's table shows up as a wrong colour wherever the two tables differ. The
// comparison is case-sensitive: "M" does not match "m".
const DLHighlighter::ColorTable& highlightTableFor(const QString& extension)
{
    if (extension == u"m" || extension == u"h")
        return DLHighlighter_M::colorDictionary();
    if (extension == u"cs")
        return DLHighlighter_CS::colorDictionary();
    if (extension == u"swift")
        return DLHighlighter_SWIFT::colorDictionary();
    if (extension == u"js")
        return DLHighlighter_JS::colorDictionary();
    if (extension == u"java")
        return DLHighlighter_JAVA::colorDictionary();
    if (extension == u"css")
        return DLHighlighter_CSS::colorDictionary();
    if (extension == u"xml" || extension == u"svg" || extension == u"html")
        return DLHighlighter_XML::colorDictionary();
    // Reached for "txt" and "M". Their rows ask for the base colour, which highlightExpectedColor
    // returns before it needs a table.
    return DLHighlighter::colorDictionary();
}

// Turns a row's key into the colour to compare with. The base colour depends on the extension: a
// dark grey of 52, 52, 52 for "cs" and black for the others.
Color highlightExpectedColor(const QString& extension, const QString& key)
{
    // Tested before the lookup because kHighlightBase is a marker of these tests and not a key of
    // a colour table.
    if (key == QLatin1String(kHighlightBase))
        return extension == u"cs" ? DLHighlighter::colorWith255(52, 52, 52) : Color::blackColor();
    return DLHighlighter::colorForKey(highlightTableFor(extension), key);
}

qint64 highlightFind(const QString& text, const QString& token, int occurrence)
{
    // Starting at -1 makes the first search begin at position 0.
    qint64 at = -1;
    for (int i = 0; i <= occurrence; ++i) {
        // The search resumes one unit after the last match starts, not after it ends, so
        // overlapping matches count separately.
        at = text.indexOf(token, at + 1);
        // Leaving here matters: with at still -1, the next pass would search from 0 again and
        // could return an early match as if it were a later one.
        if (at < 0)
            return -1;
    }
    return at;
}

// Adds nothing to the base class; it only gives the two instantiations below a common name, so
// that one test body serves both tables.
class HighlightTokenTest : public ::testing::TestWithParam<HighlightTokenCase> {};

// Highlights the whole text of a row, then looks only at the token. A row therefore says nothing
// about the rest of its text, and a neighbour that matters needs a row of its own.
TEST_P(HighlightTokenTest, ColoursTheTokenWhole)
{
    const HighlightTokenCase& c = GetParam();
    const QString extension = QString::fromLatin1(c.extension);
    const QString text = QString::fromUtf8(c.text);
    const QString token = QString::fromUtf8(c.token);
    // These two names are passed for every row, not just the ones about identifiers. A new row for
    // the C-like scanner that uses Shape or fillColor as a word must expect the base colour for
    // it.
    const QSet<QString> identifiers = {QStringLiteral("Shape"), QStringLiteral("fillColor")};
    const DLHighlightedText result = DLHighlighter::highlightedStringForString(text, extension, identifiers);
    // Positions are found in the input but read from the result, so they mean the same only if the
    // text came through unchanged. A mismatch ends the test here.
    ASSERT_EQ(result.text, text);
    const qint64 at = highlightFind(text, token, c.occurrence);
    // Stops a row with a mistyped token, which would otherwise go on to read colours from position
    // -1.
    ASSERT_GE(at, 0) << "token not in text";
    const Color expected = highlightExpectedColor(extension, QString::fromLatin1(c.colorKey));
    // Checks unit by unit, so a token coloured only in part fails at the exact positions that
    // differ. For @"hi" in x = @"hi"; these are positions 4 to 8. An empty token would check
    // nothing and pass, so a row needs at least one character.
    for (qint64 p = at; p < at + token.size(); ++p)
        EXPECT_EQ(result.colorAt(p), expected)
            << "at " << p << " ('" << text.mid(p, 1).toStdString() << "') of \"" << c.text << "\", expected "
            << c.colorKey;
}

// Rows find their token by plain text search, not by word. A short token such as "x" or "1" must
// be the first match in its text or carry a later occurrence number. The generated test names end
// in the row index, so inserting a row renumbers those after it.
const HighlightTokenCase kHighlightCLikeCases[] = {
    // "@" before a quote starts one string token; "@interface" is one reserved word.
    {"m", "x = @\"hi\";", "@\"hi\"", 0, "STRING_COLOR"},
    {"m", "x = @\"hi\";", ";", 0, kHighlightBase},
    {"m", "@interface Foo : NSObject\n@end\n", "@interface", 0, "RESERVED_COLOR"},
    {"m", "@interface Foo : NSObject\n@end\n", "@end", 0, "RESERVED_COLOR"},
    {"m", "@interface Foo : NSObject\n@end\n", "NSObject", 0, "TYPE_COLOR"},
    {"m", "@interface Foo : NSObject\n@end\n", "Foo", 0, "FUNCTION_COLOR"},
    {"m", "x = @ y;", "@", 0, "RESERVED_COLOR"},
    // Numbers: a fraction only with a digit after the point, a trailing "f".
    {"m", "a = 1.5f;", "1.5f", 0, "NUMBER_COLOR"},
    {"m", "a = 1.;", "1", 0, "NUMBER_COLOR"},
    {"m", "a = 1.;", ".", 0, kHighlightBase},
    {"m", "a = -2;", "-", 0, kHighlightBase},
    {"m", "a = 12ab;", "12", 0, "NUMBER_COLOR"},
    // Directives only at the start of a line after the first.
    {"m", "// A\n#import <A.h>\nx", "#import <A.h>", 0, "COMPILER_DIRECTIVE_COLOR"},
    {"m", "// A\n#import <A.h>\nx", "x", 0, "METHOD_COLOR"},
    {"m", "#import <A.h>\n", "#", 0, kHighlightBase},
    {"m", "#import <A.h>\n", "import", 0, "METHOD_COLOR"},
    {"m", "x;\n#define A", "#define A", 0, "COMPILER_DIRECTIVE_COLOR"},
    {"m", "x = 1; #define A", "#", 0, kHighlightBase},
    // A block comment colours the rest of its line; " * " lines are comments.
    {"m", "/* note */ x = 1;\n * more\n* more\n", "/* note */ x = 1;", 0, "COMMENT_COLOR"},
    {"m", "/* note */ x = 1;\n * more\n* more\n", " * more", 0, "COMMENT_COLOR"},
    {"m", "/* note */ x = 1;\n * more\n* more\n", "more", 1, "METHOD_COLOR"},
    {"m", "/* note */ x = 1;\n * more\n* more\n", "\n* ", 0, kHighlightBase},
    {"m", "y;\n *p = 0;\n", " *p = 0;", 0, "COMMENT_COLOR"},
    {"m", "a; // rest\nb", "// rest", 0, "COMMENT_COLOR"},
    {"m", "a; // rest\nb", "b", 0, "METHOD_COLOR"},
    // The character after a word is never a token start.
    {"m", "x//y", "//", 0, kHighlightBase},
    {"m", "x//y", "y", 0, "METHOD_COLOR"},
    // Words: reserved before type, the document's identifiers in the base colour.
    {"m", "BOOL b = YES;", "BOOL", 0, "RESERVED_COLOR"},
    {"m", "NSColor* fillColor = nil;", "NSColor", 0, "TYPE_COLOR"},
    {"m", "NSColor* fillColor = nil;", "fillColor", 0, kHighlightBase},
    {"m", "NSColor* fillColor = nil;", "nil", 0, "RESERVED_COLOR"},
    {"m", "[Shape drawShape];", "Shape", 0, kHighlightBase},
    {"m", "[Shape drawShape];", "drawShape", 0, "METHOD_COLOR"},
    {"m", "CGContextFillRect(c, r);", "CGContextFillRect", 0, "FUNCTION_COLOR"},
    {"m", "_private2 = 0;", "_private2", 0, "METHOD_COLOR"},
    // A backslash does not escape: the next quote ends the string.
    {"m", "s = \"a\\\"b\";", "\"a\\\"", 0, "STRING_COLOR"},
    {"m", "c = 'x';", "'x'", 0, "STRING_COLOR"},
    {"m", "s = \"open", "\"open", 0, "STRING_COLOR"},
    {"m", "s = \"", "\"", 0, "STRING_COLOR"},
    {"m", "s = @\"", "@\"", 0, "STRING_COLOR"},
    // Header files use the Objective-C tables.
    {"h", "@property (nonatomic) CGFloat w;", "CGFloat", 0, "TYPE_COLOR"},
    {"h", "@property (nonatomic) CGFloat w;", "nonatomic", 0, "RESERVED_COLOR"},
    // The other languages' tables.
    {"cs", "var p = new CGPoint(1, 2);", "new", 0, "RESERVED_COLOR"},
    {"cs", "var p = new CGPoint(1, 2);", "CGPoint", 0, "TYPE_COLOR"},
    {"cs", "var p = new CGPoint(1, 2);", "=", 0, kHighlightBase},
    {"cs", "var p = new CGPoint(1, 2);", "1", 0, "NUMBER_COLOR"},
    {"cs", "// note", "// note", 0, "COMMENT_COLOR"},
    {"js", "function draw() { var i = new Image(); }", "function", 0, "RESERVED_COLOR"},
    {"js", "function draw() { var i = new Image(); }", "Image", 0, "TYPE_COLOR"},
    {"js", "function draw() { var i = new Image(); }", "draw", 0, "METHOD_COLOR"},
    {"java", "int x = 0; String s = \"a\";", "int", 0, "RESERVED_COLOR"},
    {"java", "int x = 0; String s = \"a\";", "String", 0, "TYPE_COLOR"},
    {"java", "int x = 0; String s = \"a\";", "\"a\"", 0, "STRING_COLOR"},
    {"java", "@Override\npublic void f() {}", "@Override", 0, "RESERVED_COLOR"},
    {"swift", "let c = UIColor(red: 1)", "let", 0, "RESERVED_COLOR"},
    {"swift", "let c = UIColor(red: 1)", "UIColor", 0, "TYPE_COLOR"},
    {"swift", "@objc func draw() {}", "@objc", 0, "RESERVED_COLOR"},
    {"swift", "@objc func draw() {}", "func", 0, "RESERVED_COLOR"},
};
// The prefix must differ from that of the other instantiation, because both belong to the same
// fixture.
INSTANTIATE_TEST_SUITE_P(CLike, HighlightTokenTest, ::testing::ValuesIn(kHighlightCLikeCases));

// Pairs of rows mark where a scanner changes its mind. In "translate(10, 20)" the two numbers have
// the inner colour and the ", " between them the value colour, while "1,2" without a space is a
// single stretch of the inner colour. In the style rows, "a: x, y;" colours its values but "a: b",
// which lacks the closing semicolon, stays in the base colour.
const HighlightTokenCase kHighlightMarkupCases[] = {
    // A comment is a declaration up to its first ">".
    {"xml", "<!-- a > b -->\n", "<!-- a >", 0, "DOCTYPE_COLOR"},
    {"xml", "<!-- a > b -->\n", " b --", 0, kHighlightBase},
    {"xml", "<?xml version=\"1.0\"?>\n", "<?xml version=\"1.0\"?>", 0, "DOCTYPE_COLOR"},
    {"svg", "<rect x=\"10\">text</rect>\n", "<rect ", 0, "TAG_COLOR"},
    {"svg", "<rect x=\"10\">text</rect>\n", "x", 0, "ATTRIBUTE_COLOR"},
    {"svg", "<rect x=\"10\">text</rect>\n", "=", 0, "TAG_COLOR"},
    {"svg", "<rect x=\"10\">text</rect>\n", "\"10\"", 0, "VALUE_COLOR"},
    {"svg", "<rect x=\"10\">text</rect>\n", ">", 0, "TAG_COLOR"},
    {"svg", "<rect x=\"10\">text</rect>\n", "text", 0, kHighlightBase},
    {"svg", "<rect x=\"10\">text</rect>\n", "</rect>", 0, "TAG_COLOR"},
    {"html", "<b>x</b>", "</b>", 0, "TAG_COLOR"},
    {"svg", "<g transform=\"translate(10, 20)\"/>\n", "\"translate(", 0, "VALUE_COLOR"},
    {"svg", "<g transform=\"translate(10, 20)\"/>\n", "10", 0, "INATTRIBUTEVALUE_COLOR"},
    {"svg", "<g transform=\"translate(10, 20)\"/>\n", ", ", 0, "VALUE_COLOR"},
    {"svg", "<g transform=\"translate(10, 20)\"/>\n", "20", 0, "INATTRIBUTEVALUE_COLOR"},
    {"svg", "<g transform=\"translate(10, 20)\"/>\n", ")\"", 0, "VALUE_COLOR"},
    {"svg", "<g transform=\"translate(10, 20)\"/>\n", "/>", 0, "TAG_COLOR"},
    {"svg", "<g d=\"f(1,2)\"/>\n", "1,2", 0, "INATTRIBUTEVALUE_COLOR"},
    {"svg", "<a b=\"1\" c=\"2\">", "c", 0, "ATTRIBUTE_COLOR"},
    {"svg", "<a b=\"1\" c=\"2\">", "\"2\"", 0, "VALUE_COLOR"},
    // Single-quoted values are not values; an unterminated tag runs to the end.
    {"xml", "<a b='1'>\n", "<a b='1'>", 0, kHighlightBase},
    {"xml", "<a b=\"1\" c", "<a ", 0, "TAG_COLOR"},
    {"xml", "<a b=\"1\" c", "b", 0, "ATTRIBUTE_COLOR"},
    {"xml", "<a b=\"1", "<a b=\"1", 0, kHighlightBase},
    {"xml", "<!-- open", "<!-- open", 0, kHighlightBase},

    {"css", "width: 10px;", "width", 0, "ATTRIBUTE_COLOR"},
    {"css", "width: 10px;", " ", 0, "PARAMETER_COLOR"},
    {"css", "width: 10px;", "10", 0, "NUMBER_COLOR"},
    {"css", "width: 10px;", "px", 0, "UNIT_COLOR"},
    {"css", "width: 10px;", ":", 0, kHighlightBase},
    {"css", "opacity: 50%;", "50", 0, "NUMBER_COLOR"},
    {"css", "opacity: 50%;", "%", 0, "UNIT_COLOR"},
    {"css", "margin: -5px;", "-5", 0, "NUMBER_COLOR"},
    {"css", "margin: -5px;", "px", 0, "UNIT_COLOR"},
    {"css", "font-family: sans-serif;", " sans-serif", 0, "PARAMETER_COLOR"},
    {"css", "font-family: sans-serif;", "font-family", 0, "ATTRIBUTE_COLOR"},
    {"css", "a: f(1px, 2px) b;", " f", 0, "PARAMETER_COLOR"},
    {"css", "a: f(1px, 2px) b;", "2", 0, "NUMBER_COLOR"},
    {"css", "a: x, y;", " x", 0, "PARAMETER_COLOR"},
    {"css", "a: x, y;", "y", 0, "PARAMETER_COLOR"},
    {"css", ".a { color: red; }", "a { color", 0, "ATTRIBUTE_COLOR"},
    {"css", ".a { color: red; }", " red", 0, "PARAMETER_COLOR"},
    {"css", ".a { color: red; }", ".", 0, kHighlightBase},
    {"css", "@media screen {", "@media", 0, "QUERY_COLOR"},
    {"css", "@media screen {", " screen ", 0, "QUERY_SELECTOR_COLOR"},
    {"css", "@media screen {", "{", 0, kHighlightBase},
    {"css", "/* c */ a: 1;", "/* c */", 0, "COMMENT_COLOR"},
    {"css", "/*/ a: 1;", "/*/", 0, "COMMENT_COLOR"},
    {"css", "/* open", "/* open", 0, kHighlightBase},
    {"css", "#id { a: 1; }", "#id ", 0, kHighlightBase},
    {"css", "#id { a: 1; }", "1", 0, "NUMBER_COLOR"},
    {"css", "a: 'x; y' 5px;", "5", 0, "NUMBER_COLOR"},
    {"css", "a: b", " b", 0, kHighlightBase},
    // Unknown extensions: the text in black.
    {"txt", "int x = @\"s\"; // c", "int x = @\"s\"; // c", 0, kHighlightBase},
    {"M", "BOOL", "BOOL", 0, kHighlightBase},
};
INSTANTIATE_TEST_SUITE_P(MarkupAndStyle, HighlightTokenTest, ::testing::ValuesIn(kHighlightMarkupCases));

// Covers the C-like, markup and style-sheet scanners and an unknown extension. Empty input must
// give no runs at all, not one run of length zero.
TEST(HighlighterTest, EmptyTextTakesNoStep)
{
    for (const char* ext : {"m", "cs", "xml", "css", "txt"}) {
        const auto result = DLHighlighter::highlightedStringForString(QString(), QString::fromLatin1(ext), {});
        EXPECT_TRUE(result.text.isEmpty());
        EXPECT_TRUE(result.runs.empty()) << ext;
    }
    // Built directly, since highlightedStringForString returns only the coloured text and the step
    // count has to be read from the highlighter itself.
    DLHighlighter_M highlighter(QString(), {});
    highlighter.colorEntireSource();
    EXPECT_EQ(highlighter.stepCount(), 0);
}

// Checks the shape of the run list rather than the colours: no gaps, no overlaps, no empty runs,
// and no two neighbours that could have been merged.
TEST(HighlighterTest, RunsCoverTheTextInOrder)
{
    const QString text = QStringLiteral("NSColor* c = [NSColor colorWithRed: 1 green: 0.5f blue: 0 alpha: 1];\n");
    const auto result = DLHighlighter::highlightedStringForString(text, QStringLiteral("m"), {});
    // Holds the end of the run before, which is where the following one has to start. If the first
    // run covers the 7 units of "NSColor", the second must be located at 7.
    qint64 next = 0;
    for (const auto& run : result.runs) {
        EXPECT_EQ(run.location, next);
        EXPECT_GT(run.length, 0);
        next = run.location + run.length;
    }
    // The loop only proves that runs join up; this proves that the last one reaches the end of the
    // text.
    EXPECT_EQ(next, text.size());
    // Neighbouring runs differ, so runs are as long as they can be.
    for (size_t i = 1; i < result.runs.size(); ++i)
        EXPECT_FALSE(result.colorOf(result.runs[i]) == result.colorOf(result.runs[i - 1]));
}

TEST(HighlighterTest, PositionsCountUtf16Units)
{
    // "é" is one unit, the emoji two: the number after them starts at 11.
    const QString text = QString::fromUtf8("s = \"é\U0001F600\"; 42");
    const auto result = DLHighlighter::highlightedStringForString(text, QStringLiteral("m"), {});
    // The search result is in UTF-16 units as well, counted as 4 for "s = ", 4 for the opening
    // quote, the letter and the emoji, then 3 for the closing quote, the semicolon and the space.
    const qint64 at = text.indexOf(QStringLiteral("42"));
    EXPECT_EQ(at, 11);
    EXPECT_TRUE(result.hasColor(at, 2, DLHighlighter::colorForKey(DLHighlighter_M::colorDictionary(),
                                                                  QStringLiteral("NUMBER_COLOR"))));
    // The string token starts at 4 and has 5 units: two quotes, one for the letter and two for the
    // emoji. Counting characters instead would give 4 and leave the closing quote out.
    EXPECT_TRUE(result.hasColor(4, 5, DLHighlighter::colorForKey(DLHighlighter_M::colorDictionary(),
                                                                 QStringLiteral("STRING_COLOR"))));
}

// The token tests take their expected colours from the same tables the highlighter uses, so a
// changed table entry would pass there. The literal values here pin one entry of each of six
// tables.
TEST(HighlighterTest, TablesHoldTheLanguageColours)
{
    using H = DLHighlighter;
    EXPECT_EQ(H::colorForKey(DLHighlighter_M::colorDictionary(), QStringLiteral("RESERVED_COLOR")),
              H::colorWith255(170, 13, 145));
    EXPECT_EQ(H::colorForKey(DLHighlighter_SWIFT::colorDictionary(), QStringLiteral("STRING_COLOR")),
              H::colorWith255(196, 26, 22));
    EXPECT_EQ(H::colorForKey(DLHighlighter_CS::colorDictionary(), QStringLiteral("NUMBER_COLOR")),
              H::colorWith255(240, 104, 8));
    EXPECT_EQ(H::colorForKey(DLHighlighter_JAVA::colorDictionary(), QStringLiteral("TYPE_COLOR")),
              H::colorWith255(64, 0, 128));
    EXPECT_EQ(H::colorForKey(DLHighlighter_XML::colorDictionary(), QStringLiteral("INATTRIBUTEVALUE_COLOR")),
              H::colorWith255(201, 26, 55));
    EXPECT_EQ(H::colorForKey(DLHighlighter_CSS::colorDictionary(), QStringLiteral("QUERY_COLOR")),
              H::colorWith255(222, 122, 49));
    // The word lists have their full lengths (a lost word changes colours).
    EXPECT_EQ(DLHighlighter_M::reservedWords().size(), 30);
    // Adding or removing a word means changing the matching number in this block too.
    EXPECT_EQ(DLHighlighter_M::types().size(), 39);
    EXPECT_EQ(DLHighlighter_CS::reservedWords().size(), 31);
    EXPECT_EQ(DLHighlighter_CS::types().size(), 27);
    EXPECT_EQ(DLHighlighter_JS::reservedWords().size(), 17);
    EXPECT_EQ(DLHighlighter_JAVA::reservedWords().size(), 53);
    EXPECT_EQ(DLHighlighter_JAVA::types().size(), 38);
    EXPECT_EQ(DLHighlighter_SWIFT::reservedWords().size(), 61);
    EXPECT_EQ(DLHighlighter_SWIFT::types().size(), 39);
}

// Sources the random run starts from: each language with its tricky spots.
const char* const kHighlightFuzzSamples[][2] = {
    {"m", "// A\n#import \"A.h\"\n@interface A : NSObject\n/* c */\n * d\n@end\nx = @\"s\\\"\" + 'c' + 1.5f;\n"},
    {"swift", "let a: CGFloat = 1.\n@objc func f() { \"str\" }\n"},
    {"java", "package a.b;\n@Override public int f() { return 0x1F; }\n"},
    {"xml", "<?xml version=\"1.0\"?>\n<!-- c > d -->\n<g transform=\"translate(1, 2)\" a='b'><p/></g>\n"},
    {"css", "@media screen {\n.a { width: 10px; margin: -5px; font: 'x' ; }\n/*/ c */ #i { x: f(1, 2)%; }\n"},
};

// Runs one scan to its end and checks that it stopped in time, got far enough and left no text
// without a run. It uses EXPECT checks only, so it returns to the caller after a failure, and the
// caller has to ask whether there was one.
void highlightCheckEnds(const QString& text, const QString& extension)
{
    const auto h = DLHighlighter::highlighterForExtension(text, extension, {});
    h->colorEntireSource();
    // Each step moved forward (a stuck step is reported and stops the loop:
    // the log handler turns that into a failure), so there are at most as
    // many steps as positions.
    EXPECT_LE(h->stepCount(), std::max<qint64>(text.size(), 0));
    // A scan may stop while standing on the last unit, hence the minus one. For an empty text the
    // bound is -1, which an index of 0 satisfies.
    EXPECT_GE(h->index(), text.size() - 1);
    const DLHighlightedText result = h->coloredSource();
    qint64 covered = 0;
    for (const auto& run : result.runs)
        covered += run.length;
    // Compares total length only; the order of the runs is the subject of RunsCoverTheTextInOrder.
    EXPECT_EQ(covered, text.size());
}

// Cuts each sample at every possible length, so the text ends once inside each string, comment,
// tag and number it contains.
TEST(HighlighterTest, TruncatedSourcesAlwaysEnd)
{
    for (const auto& sample : kHighlightFuzzSamples) {
        const QString text = QString::fromUtf8(sample[1]);
        // Both ends are included: n = 0 gives the empty text and n = text.size() the complete
        // sample.
        for (qsizetype n = 0; n <= text.size(); ++n)
            highlightCheckEnds(text.left(n), QString::fromLatin1(sample[0]));
    }
}

TEST(HighlighterTest, RandomSourcesAlwaysEnd)
{
    // A fixed seed keeps failures reproducible; the alphabet is made of the
    // characters the scanners dispatch on.
    std::mt19937 random(20261214);
    // The literal ends in an explicit NUL that belongs to the alphabet. QStringLiteral takes its
    // length from the literal itself and keeps it, whereas a conversion from a plain C string
    // would stop there.
    const QString alphabet = QStringLiteral("ab_Z09.f@\"'#/*<>?!=(),;:{}%-px \n\t\0");
    for (int round = 0; round < 3000; ++round) {
        // The 5 is the number of rows in kHighlightFuzzSamples and has to change with it. As 3 and
        // 5 share no factor, each sample meets both branches below within 15 rounds, which makes
        // 200 altered copies of each sample over the 3000 rounds.
        const auto& sample = kHighlightFuzzSamples[round % 5];
        QString text;
        // Gives 0 to 39 characters. It is drawn in every round, even when the sample branch does
        // not use it, so moving it into the other branch would change the inputs that the fixed
        // seed produces.
        const int length = int(random() % 40);
        if (round % 3 == 0) {
            // A sample with a few characters replaced.
            text = QString::fromUtf8(sample[1]);
            // Replacing keeps the length, so the remainder stays a valid index. The same position
            // can be drawn twice, so up to four characters differ.
            for (int k = 0; k < 4; ++k)
                text[qsizetype(random() % text.size())] = alphabet[qsizetype(random() % alphabet.size())];
            // The added 1 lets the full length be drawn as well as zero, and so some altered
            // samples stay uncut.
            text.truncate(qsizetype(random() % (text.size() + 1)));
        } else {
            for (int k = 0; k < length; ++k)
                text.append(alphabet[qsizetype(random() % alphabet.size())]);
        }
        // For purely random text the sample contributes only its extension, which decides the
        // scanner.
        highlightCheckEnds(text, QString::fromLatin1(sample[0]));
        // Asked after each round so that the input printed is the one that failed first. Without
        // the return, the failure state would persist and each later round would report its own
        // input as failing too.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "input: " << text.toStdString() << " (" << sample[0] << ")";
            return;
        }
    }
}

// The four texts end right after the quote, after one more character, after a semicolon and
// newline inside the open string, and within an unclosed rule.
TEST(HighlighterTest, UnterminatedQuoteInStyleValueEnds)
{
    // The value scan steps over a quoted string; without its closing quote
    // it stops at the end of the text instead of reading on.
    for (const char* text : {"a: '", "a: 'x", "a: 'x;\n", "b { a: 'never closed"}) {
        const auto result =
            DLHighlighter::highlightedStringForString(QString::fromLatin1(text), QStringLiteral("css"), {});
        // The main point is that the call above returns; the comparison adds that no character was
        // lost or appended at the open quote.
        EXPECT_EQ(result.text, QString::fromLatin1(text));
    }
}

} // namespace
