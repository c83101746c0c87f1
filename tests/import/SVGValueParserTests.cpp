// Colour, length, viewBox, point, transform and font-family values of SVG
// attributes and styles.
#include "import/SVGAttributes.h"
#include "import/SVGColorParser.h"
#include "import/SVGCoordinateParser.h"
#include "import/SVGFontNameParser.h"
#include "import/SVGPointParser.h"
#include "import/SVGScanner.h"
#include "import/SVGTransformParser.h"
#include "platform/Font.h"
#include "platform/ImageCodecs.h"
#include "platform/NumberFormat.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include "support/GeometryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using platform::AffineTransform;
using platform::Color;
using platform::Point;

namespace {

// One row of the colour table. The four channels run from 0 to 1 and are compared only when a
// colour comes back, so the zeros in rows with expected false are never looked at.
struct SVGColorCase {
    const char* text;
    bool expected;
    double red, green, blue, alpha;
};

// Checks the channels one by one within 1e-9, as fractions such as 170/255 have no exact double.
// The text in what names the table row when a check fails.
void svgExpectSRGB(const Color& color, double red, double green, double blue, double alpha, const char* what)
{
    const platform::RGBA c = color.srgbComponents();
    EXPECT_NEAR(c.red, red, 1e-9) << what;
    EXPECT_NEAR(c.green, green, 1e-9) << what;
    EXPECT_NEAR(c.blue, blue, 1e-9) << what;
    EXPECT_NEAR(c.alpha, alpha, 1e-9) << what;
}

// Builds attributes under lower-case keys, the spelling the parser is given here. A null pointer
// leaves its attribute out altogether, which is how the tests express a missing viewBox or
// preserveAspectRatio.
SVGAttributes svgViewBoxAttributes(const char* viewBox, const char* aspect = nullptr)
{
    SVGAttributes attributes;
    if (viewBox)
        attributes.insert(QStringLiteral("viewbox"), QString::fromUtf8(viewBox));
    if (aspect)
        attributes.insert(QStringLiteral("preserveaspectratio"), QString::fromUtf8(aspect));
    return attributes;
}

} // namespace

TEST(SVGColorParser, ReadsHexByteAndKeywordColours)
{
    // A short hex colour doubles each digit: #ABC reads as AA, BB, CC, which is 170, 187, 204. The
    // three- and six-digit rows therefore share these values.
    const double b170 = 170 / 255.0, b187 = 187 / 255.0, b204 = 204 / 255.0;
    // Some rows pin results that differ from CSS: the alpha of rgba() is dropped, so 0.5 comes
    // back as 1, and green is (0, 1, 0) rather than 128/255. The keyword none succeeds with alpha
    // 0, while transparent gives no colour at all.
    const SVGColorCase cases[] = {
        {"#ABC", true, b170, b187, b204, 1},
        {"#AABBCC", true, b170, b187, b204, 1},
        {"#aabbcc", true, b170, b187, b204, 1},
        {"  #abc\t", true, b170, b187, b204, 1},
        {"#abcd", false, 0, 0, 0, 0},
        {"#abcdefg", false, 0, 0, 0, 0},
        {"#ggg", false, 0, 0, 0, 0},
        {"#", false, 0, 0, 0, 0},
        {"#12345g", false, 0, 0, 0, 0},
        {"rgba(255, 0, 0, 0.5)", true, 1, 0, 0, 1},
        {"RGB(1,2,3)", true, 1 / 255.0, 2 / 255.0, 3 / 255.0, 1},
        {"rgb(10%,20%,30%)", true, 0.1, 0.2, 0.3, 1},
        {"rgb( 10 % , 20 %, 30%)", true, 0.1, 0.2, 0.3, 1},
        {"rgb(1,2)", false, 0, 0, 0, 0},
        {"rgb(1e999,2,3)", false, 0, 0, 0, 0},
        {" Red ", true, 1, 0, 0, 1},
        {"green", true, 0, 1, 0, 1},
        {"grey", true, 128 / 255.0, 128 / 255.0, 128 / 255.0, 1},
        {"cornflowerblue", true, 100 / 255.0, 149 / 255.0, 237 / 255.0, 1},
        {"none", true, 0, 0, 0, 0},
        {"transparent", false, 0, 0, 0, 0},
        {"currentColor", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const SVGColorCase& c : cases) {
        const auto color = SVGColorParser::parseString(QString::fromUtf8(c.text));
        // Compares success first and ends the test on a mismatch; the channels are then checked
        // only for rows that produced a colour.
        ASSERT_EQ(color.has_value(), c.expected) << c.text;
        if (color)
            svgExpectSRGB(*color, c.red, c.green, c.blue, c.alpha, c.text);
    }
}

TEST(SVGColorParser, GraySpellingsAreThePlatformGreysAndGreySpellingsTheSVGOnes)
{
    const auto gray = SVGColorParser::parseString(u"gray");
    const auto grey = SVGColorParser::parseString(u"grey");
    ASSERT_TRUE(gray && grey);
    // The two spellings must stay distinct entries: grey is 128/255 per channel, while gray
    // follows the platform colour. Merging them as synonyms would break this.
    EXPECT_NE(gray->srgbComponents(), grey->srgbComponents());
    EXPECT_EQ(gray->srgbComponents(), Color::grayColor().srgbComponents());
    EXPECT_EQ(SVGColorParser::parseString(u"darkgray")->srgbComponents(), Color::darkGrayColor().srgbComponents());
    // A keyword is recognised as such, other notations are not.
    EXPECT_TRUE(SVGColorParser::parseSystemColorString(u" Navy "));
    // #000080 is the same colour as navy in CSS, yet it has to be refused here because it is not
    // written as a keyword.
    EXPECT_FALSE(SVGColorParser::parseSystemColorString(u"#000080"));
}

TEST(SVGColorParser, KeywordTableHoldsEveryKeywordOnceInOrder)
{
    const auto& table = SVGColorParser::colorNamesAndCodes();
    ASSERT_EQ(table.size(), 148u);
    EXPECT_EQ(SVGColorParser::byteValuedKeywords().size(), 133u);
    // Comparing neighbours with a strict less-than proves two things in one pass: the names are
    // sorted, and none occurs twice, since equal neighbours would fail.
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].first, table[i].first);
    for (const auto& [name, color] : table)
        EXPECT_TRUE(SVGColorParser::parseNameColor(name)) << name.toStdString();
}

TEST(SVGScanner, ReadsNumbersAsTheLocaleFreeParserDoes)
{
    // Short numbers take a quicker road than long ones; both must give the same doubles.
    const char* texts[] = {"0",     "-0",    "12.5",  ".5",    "1.",      "-3.75",  "0.1",
                           "0.3",   "123456789012345", "1234567890123456789", "0.000000000000000000001",
                           "3.14159265358979323846", "1e2", "-1.5E-3", "7e+1", "000123.4500", "9007199254740993"};
    for (const char* text : texts) {
        const QString number = QString::fromLatin1(text);
        SVGScanner scanner(number);
        double value = 0;
        ASSERT_TRUE(scanner.scanDouble(&value)) << text;
        // The scanner must stop exactly behind the number, exponent included: for "-1.5E-3" the
        // position is 7. A scanner that left the exponent unread would fail here even before the
        // values are compared.
        EXPECT_EQ(scanner.position(), qsizetype(std::strlen(text))) << text;
        bool ok = false;
        const double expected = platform::parseDouble(number, &ok);
        ASSERT_TRUE(ok) << text;
        // Exact equality is intended, without a tolerance. 9007199254740993 is 2^53 + 1, which no
        // double can hold, so both parsers have to round it the same way.
        EXPECT_EQ(value, expected) << text;
        // Zero and negative zero compare equal, so the check above cannot tell "-0" from "0"; the
        // sign bit can.
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
    }
}

TEST(SVGCoordinateParser, ReadsLengthsWithUnits)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Absolute units convert at 96 pixels to the inch: 3pt is 3 × 96 / 72 = 4, 2pc is 2 × 16 = 32,
    // and 10mm is 960 / 25.4, about 37.8. The font-relative em and ex give 0, as do unreadable and
    // overflowing numbers. A percentage comes back as a fraction, held just below 1 in this form
    // of the call.
    const Case cases[] = {
        {"12.5px", 12.5}, {"1in", 96},     {"1inch", 96},  {"3pt", 4},        {"2pc", 32},
        {"10mm", 37.795275590551185},      {"1cm", 37.79527559055118},        {"2em", 0},
        {"2ex", 0},       {"5", 5},        {"abc", 0},     {"", 0},           {" \n 7 px", 7},
        {"50%", 0.5},     {"150%", 0.99999999},            {"-3", -3},        {"1e2", 100},
        {"1e999", 0},     {"1e999px", 0},  {"1e-999", 0},  {"5pxfoo", 5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SVGCoordinateParser::parseString(QString::fromUtf8(c.text)), c.expected) << c.text;

    // Starts as true so that the next call has to clear it; a parser that only ever set the flag
    // would be caught.
    bool percent = true;
    EXPECT_DOUBLE_EQ(SVGCoordinateParser::parseString(u"5", &percent), 5);
    EXPECT_FALSE(percent);
    // With the flag passed, the caller can tell a percentage from a length, and 150% comes back as
    // 1.5 instead of the 0.99999999 of the plain call above.
    EXPECT_DOUBLE_EQ(SVGCoordinateParser::parseString(u"150%", &percent), 1.5);
    EXPECT_TRUE(percent);
    // A percentage is taken of the reference length, 0.5 × 200 = 100, while a plain number ignores
    // that length and stays 50.
    EXPECT_DOUBLE_EQ(SVGCoordinateParser::parseStringResultInPercentFor(u"50%", 200), 100);
    EXPECT_DOUBLE_EQ(SVGCoordinateParser::parseStringResultInPercentFor(u"50", 200), 50);
}

TEST(SVGCoordinateParser, ReadsOnlyFourPositiveViewBoxNumbers)
{
    struct Case {
        const char* viewBox;
        bool expected;
    };
    // Exactly one separator may stand between two numbers, so a comma followed by a space fails
    // just as two spaces do. Width and height must be above zero, and the sizes 1e-50 and 1e300
    // are refused although they are positive.
    const Case cases[] = {
        {"0 0 100 50", true},   {"0,0,100,50", true},   {"0\t0\n100\r50", true}, {"0, 0, 100, 50", false},
        {"0  0 100 50", false}, {"0 0 100", false},     {"0 0 100 50 1", false}, {"0 0 0 50", false},
        {"0 0 100 -5", false},  {"0 0 1e-50 5", false}, {"0 0 1e300 5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SVGCoordinateParser::parseViewBoxNumbersForAttributes(svgViewBoxAttributes(c.viewBox)).has_value(),
                  c.expected)
            << c.viewBox;
    // The numbers may carry units: 3in becomes 3 × 96 = 288.
    const auto numbers = SVGCoordinateParser::parseViewBoxNumbersForAttributes(svgViewBoxAttributes("1 2 3in 4"));
    ASSERT_TRUE(numbers);
    EXPECT_EQ(*numbers, (std::array<double, 4>{1, 2, 288, 4}));
    EXPECT_FALSE(SVGCoordinateParser::parseViewBoxNumbersForAttributes(svgViewBoxAttributes(nullptr)));
}

TEST(SVGCoordinateParser, ViewBoxTransformFitsTheViewport)
{
    struct Case {
        const char* aspect;
        double w, h;
        AffineTransform expected;
    };
    // A 100 × 100 box in a 400 × 200 viewport gives the axis scales 4 and 2. With meet the smaller
    // one wins: the drawing is 200 wide, 200 are left over, and xMid shifts by 100, xMax by 200.
    // With slice the larger one wins: the height is 400, which is 200 too much, so yMid shifts by
    // -100. Without a recognised value each axis is stretched on its own.
    const Case cases[] = {
        {"xMidYMid meet", 400, 200, AffineTransform(2, 0, 0, 2, 100, 0)},
        {"xMidYMid slice", 400, 200, AffineTransform(4, 0, 0, 4, 0, -100)},
        {nullptr, 400, 200, AffineTransform(4, 0, 0, 2, 0, 0)},
        {"none", 400, 200, AffineTransform(4, 0, 0, 2, 0, 0)},
        {"xMaxYMax meet", 400, 200, AffineTransform(2, 0, 0, 2, 200, 0)},
        {"xMinYMin slice", 400, 200, AffineTransform(4, 0, 0, 4, 0, 0)},
        {"xmidymid", 400, 200, AffineTransform(4, 0, 0, 2, 0, 0)}, // matched case-sensitively
        {"xMidYMid", 0, 0, AffineTransform(1, 0, 0, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        const auto t = SVGCoordinateParser::parseViewBoxForAttributes(svgViewBoxAttributes("0 0 100 100", c.aspect),
                                                                       c.w, c.h);
        ASSERT_TRUE(t) << (c.aspect ? c.aspect : "(none)");
        EXPECT_TRUE(t->isEqualWithTolerance(c.expected, 1e-9)) << (c.aspect ? c.aspect : "(none)");
    }
    // A zero-sized viewport only moves by the negated minimum.
    const auto moved = SVGCoordinateParser::parseViewBoxForAttributes(svgViewBoxAttributes("5 7 10 10"), 0, 0);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, AffineTransform::translation(-5, -7));
    // A viewBox of no width would divide by zero: it counts as absent.
    EXPECT_FALSE(SVGCoordinateParser::parseViewBoxForAttributes(svgViewBoxAttributes("0 0 0 100"), 400, 200));
    // A negative height is refused like a zero width, so the caller gets no transform rather than
    // a mirrored one.
    EXPECT_FALSE(SVGCoordinateParser::parseViewBoxForAttributes(svgViewBoxAttributes("0 0 100 -1"), 400, 200));
}

TEST(SVGPointParser, ReadsPairsIntoAnOpenPath)
{
    // The fifth number has no partner and is dropped; the two complete pairs before it still form
    // a path.
    const auto path = SVGPointParser::parseString(u"10,20 30,40 50");
    ASSERT_TRUE(path);
    // Two elements, a move and a line, also prove that no closing element was added.
    ASSERT_EQ(path->elementCount(), 2);
    EXPECT_EQ(path->element(0).type, platform::PathElementType::MoveTo);
    EXPECT_EQ(path->element(0).points[0], (Point{10, 20}));
    EXPECT_EQ(path->element(1).type, platform::PathElementType::LineTo);
    EXPECT_EQ(path->element(1).points[0], (Point{30, 40}));
    // Without one complete, finite pair there is no path at all, not an empty one: a lone number,
    // an empty text and an overflowing x all fail.
    EXPECT_FALSE(SVGPointParser::parseString(u"10"));
    EXPECT_FALSE(SVGPointParser::parseString(u""));
    EXPECT_FALSE(SVGPointParser::parseString(u"1e999 5"));
}

TEST(SVGTransformParser, ReadsTransformListsAndStopsAtTheFirstBadFunction)
{
    struct Case {
        const char* text;
        Point maps;     // (1, 1) goes here
    };
    const double r = std::sqrt(0.5);
    // The rightmost function acts on the point first: scale(2) takes (1, 1) to (2, 2), then
    // translate(10,20) gives (12, 22). For rotate(90 10 10) the point lies at (-9, -9) from the
    // centre, turns to (9, -9) and ends at (19, 1). A space before the bracket ends the list,
    // while upper case is accepted.
    const Case cases[] = {
        {"translate(10)", {11, 1}},
        {"translate(10,20) scale(2)", {12, 22}},
        {"scale(2)", {2, 2}},
        {"scale(2, 3)", {2, 3}},
        {"rotate(90)", {-1, 1}},
        {"rotate(90 10 10)", {19, 1}},
        {"rotate(90 50)", {1, 1}},                       // invalid: ends the list
        {"translate(5) rotate(90 50) scale(9)", {6, 1}}, // keeps what came before
        {"skewX(0)", {1, 1}},
        {"skewX(45)", {2, 1}},
        {"skewY(45)", {1, 2}},
        {"skewX(90.5)", {1, 1}},
        {"matrix(1 0 0 1 5 6)", {6, 7}},
        {"matrix(1 0 0 1 5)", {1, 1}},
        {"foo(1) scale(2)", {1, 1}},
        {"translate (10 20)", {1, 1}},
        {"TRANSLATE(1,1)", {2, 2}},
        {"translate(1e999)", {1, 1}},
        {"scale(1e200) scale(1e200)", {1e200, 1e200}},   // an overflowing product is not taken
        {"", {1, 1}},
    };
    for (const Case& c : cases) {
        const AffineTransform t = SVGTransformParser::parseString(QString::fromUtf8(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(t.isFinite());
        // The tolerance grows with the expected x. In the 1e200 row a fixed 1e-9 would be far
        // smaller than the spacing of doubles of that size.
        testsupport::expectPointNear(t.transformPoint({1, 1}), c.maps, 1e-9 * std::max(1.0, std::fabs(c.maps.x)));
    }
    // A quarter turn moves points only along whole axes; 45 degrees checks sine and cosine
    // together, as (1, 0) must land on (r, r).
    const AffineTransform rotated = SVGTransformParser::parseString(u"rotate(45)");
    testsupport::expectPointNear(rotated.transformPoint({1, 0}), {r, r});
}

TEST(SVGFontNameParser, PicksTheFirstGenericOrInstalledFamily)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Names are tried from left to right with quotes and outer blanks removed, and generic names
    // match in any case. When nothing matches, or the text is empty, the answer is Helvetica.
    const Case cases[] = {
        {"'Missing Font', serif", "Times"},
        {"SANS-SERIF", "Helvetica"},
        {"", "Helvetica"},
        {" monospace ", "Courier"},
        {"\"No Such\", cursive", "Comic Sans"},
        {"fantasy", "Impact"},
        {"No Such Face", "Helvetica"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SVGFontNameParser::parseFontFromFamily(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
    const QStringList families = platform::Font::availableFontFamilies();
    if (!families.isEmpty()) {
        const QString family = families.front();
        // The installed family stands before serif, so it must win over the generic name; the
        // missing one in front of it is passed over.
        EXPECT_EQ(SVGFontNameParser::parseFontFromFamily(QStringLiteral("'Missing', '%1', serif").arg(family)),
                  family);
    }
}

TEST(SVGColorParser, ByteKeywordsMatchWhatAnSVGRendererPaints)
{
    DL_REQUIRE_PROGRAM("rsvg-convert");
    // One 4 × 4 square per keyword in a row; each square's centre pixel is
    // the keyword's colour as the renderer knows it.
    const auto& keywords = SVGColorParser::byteValuedKeywords();
    const int side = 4;
    // The image is exactly as wide as the row of squares, 4 pixels per keyword, so square i covers
    // the columns from 4i to 4i + 3.
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + QByteArray::number(int(keywords.size()) * side)
                     + "\" height=\"" + QByteArray::number(side) + "\">";
    for (size_t i = 0; i < keywords.size(); ++i)
        svg += "<rect x=\"" + QByteArray::number(int(i) * side) + "\" y=\"0\" width=\"4\" height=\"4\" fill=\""
               + keywords[i].name + "\"/>";
    svg += "</svg>";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("keywords.svg"));
    const QString rendered = dir.filePath(QStringLiteral("keywords.png"));
    {
        // The inner scope destroys the QFile, which flushes and closes it, before the external
        // program reads the same path.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(svg);
    }
    QByteArray out;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), rendered, source}, &out),
              0)
        << out.toStdString();
    const auto image = platform::readImageFile(rendered);
    ASSERT_TRUE(image);
    for (size_t i = 0; i < keywords.size(); ++i) {
        // Samples column 4i + 2 in row 2, inside the square; keyword 3, for example, is read at x
        // = 14.
        const platform::RGBA8 pixel = image->bitmap.pixelRGBA8(int(i) * side + side / 2, side / 2);
        const auto parsed = SVGColorParser::parseString(QString::fromLatin1(keywords[i].name));
        ASSERT_TRUE(parsed) << keywords[i].name;
        const platform::RGBA c = parsed->srgbComponents();
        EXPECT_EQ(pixel, (platform::RGBA8{uint8_t(keywords[i].red), uint8_t(keywords[i].green),
                                          uint8_t(keywords[i].blue), 255}))
            << keywords[i].name;
        // The parsed channels are doubles, and a byte divided by 255 and multiplied back can fall
        // just below the whole number. Rounding restores the byte where a plain cast could lose
        // one. Table, parser and renderer thus have to agree.
        EXPECT_EQ(int(std::lround(c.red * 255)), pixel.r) << keywords[i].name;
        EXPECT_EQ(int(std::lround(c.green * 255)), pixel.g) << keywords[i].name;
        EXPECT_EQ(int(std::lround(c.blue * 255)), pixel.b) << keywords[i].name;
    }
}
