/*
 * Checks the conversion of colours to source code and from hex text or names, along with
 * compositing, comparison and the replacement of single HSB components. Most expected values are
 * written out in tables, and computed colours go through one helper that compares them in sRGB.
 * Two tests lean on outside references instead: a list of CSS names read from a fixture and
 * cross-checked with Qt, and Python's colorsys, run as a separate process whose printed numbers
 * are read back by position.
 */
#include "foundation/ColorAdditions.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QStringList>

#include <map>
#include <set>

using namespace foundation;
using platform::Color;
using platform::RGBA;

namespace {

// Compares after conversion to sRGB, so a colour made in another space can be held against plain
// r, g, b numbers. The default tolerance absorbs floating-point noise only; callers pass a wider
// one where a conversion is involved.
void expectRGBA(const Color& c, RGBA expected, double tolerance = 1e-9)
{
    const RGBA got = c.srgbComponents();
    EXPECT_NEAR(got.red, expected.red, tolerance) << c.description().toStdString();
    EXPECT_NEAR(got.green, expected.green, tolerance) << c.description().toStdString();
    EXPECT_NEAR(got.blue, expected.blue, tolerance) << c.description().toStdString();
    EXPECT_NEAR(got.alpha, expected.alpha, tolerance) << c.description().toStdString();
}

} // namespace

// Every target's literal for a handful of colours, in one table.
TEST(ColorAdditions, CodeExpressionPerTarget)
{
    // Red gives whole numbers and halfOrange gives decimals that need no rounding. The components
    // of odd force rounding to three places: 0.0015 becomes 0.002, 0.9999 becomes 1 and 0.3333
    // becomes 0.333.
    const Color red = Color::colorWithRed(1, 0, 0, 1);
    const Color halfOrange = Color::colorWithRed(1, 0.5, 0.25, 0.5);
    const Color odd = Color::colorWithRed(0.123, 0.0015, 0.9999, 0.3333);
    const Color grey = Color::colorWithWhite(0.25, 1); // grey: white level read for r, g and b
    struct Case {
        Color color;
        // Targets are powers of two, and each row passes a single one.
        int target;
        const char* expected;
    };
    // Two number styles meet here: the bracketed literals and the CSS alpha use the shortest
    // decimal, such as 0.5, while the literals with commas between NSColor or UIColor components
    // always show three places, such as 0.500. Targets 8 and 16 switch from rgb to rgba when the
    // colour is not opaque; target 32 writes rgb even for halfOrange, whose alpha is 0.5.
    const Case cases[] = {
        {red, 1, "[NSColor colorWithRed: 1 green: 0 blue: 0 alpha: 1]"},
        {red, 2, "[UIColor colorWithRed: 1 green: 0 blue: 0 alpha: 1]"},
        {red, 4, "UIColor.FromRGBA(1.000f, 0.000f, 0.000f, 1.000f)"},
        {red, 8, "rgb(255, 0, 0)"},
        {red, 16, "rgb(255, 0, 0)"},
        {red, 32, "rgb(255, 0, 0)"},
        {red, 64, "NSColor(red: 1.000, green: 0.000, blue: 0.000, alpha: 1.000)"},
        {red, 128, "UIColor(red: 1.000, green: 0.000, blue: 0.000, alpha: 1.000)"},
        {red, 256, "[NSColor colorWithRed: 1 green: 0 blue: 0 alpha: 1]"},
        {red, 512, "[NSColor colorWithRed: 1 green: 0 blue: 0 alpha: 1]"},
        {halfOrange, 1, "[NSColor colorWithRed: 1 green: 0.5 blue: 0.25 alpha: 0.5]"},
        {halfOrange, 2, "[UIColor colorWithRed: 1 green: 0.5 blue: 0.25 alpha: 0.5]"},
        {halfOrange, 4, "UIColor.FromRGBA(1.000f, 0.500f, 0.250f, 0.500f)"},
        // 0.5·255 = 127.5 and 0.25·255 = 63.75: halves round away from zero.
        {halfOrange, 8, "rgba(255, 128, 64, 0.5)"},
        {halfOrange, 16, "rgba(255, 128, 64, 0.5)"},
        {halfOrange, 32, "rgb(255, 128, 64)"},
        {halfOrange, 64, "NSColor(red: 1.000, green: 0.500, blue: 0.250, alpha: 0.500)"},
        {halfOrange, 128, "UIColor(red: 1.000, green: 0.500, blue: 0.250, alpha: 0.500)"},
        {halfOrange, 256, "[NSColor colorWithRed: 1 green: 0.5 blue: 0.25 alpha: 0.5]"},
        {halfOrange, 512, "[NSColor colorWithRed: 1 green: 0.5 blue: 0.25 alpha: 0.5]"},
        {odd, 1, "[NSColor colorWithRed: 0.123 green: 0.002 blue: 1 alpha: 0.333]"},
        {odd, 2, "[UIColor colorWithRed: 0.123 green: 0.002 blue: 1 alpha: 0.333]"},
        {odd, 4, "UIColor.FromRGBA(0.123f, 0.002f, 1.000f, 0.333f)"},
        {odd, 8, "rgba(31, 0, 255, 0.333)"},
        {odd, 16, "rgba(31, 0, 255, 0.333)"},
        {odd, 32, "rgb(31, 0, 255)"},
        {odd, 64, "NSColor(red: 0.123, green: 0.002, blue: 1.000, alpha: 0.333)"},
        {odd, 128, "UIColor(red: 0.123, green: 0.002, blue: 1.000, alpha: 0.333)"},
        {odd, 256, "[NSColor colorWithRed: 0.123 green: 0.002 blue: 1 alpha: 0.333]"},
        {odd, 512, "[NSColor colorWithRed: 0.123 green: 0.002 blue: 1 alpha: 0.333]"},
        {grey, 1, "[NSColor colorWithRed: 0.25 green: 0.25 blue: 0.25 alpha: 1]"},
        {grey, 8, "rgb(64, 64, 64)"},
        {grey, 64, "NSColor(red: 0.250, green: 0.250, blue: 0.250, alpha: 1.000)"},
        // Alpha within 0.001 of 1 counts as opaque.
        {Color::colorWithRed(0, 0, 1, 0.9995), 8, "rgb(0, 0, 255)"},
        {Color::colorWithRed(0, 0, 1, 0.998), 16, "rgba(0, 0, 255, 0.998)"},
        // Tiny negative components never print as "-0".
        {Color::colorWithRed(-0.0001, 0, 0, 1), 1, "[NSColor colorWithRed: 0 green: 0 blue: 0 alpha: 1]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codeExpressionForTarget(c.color, c.target), QString::fromLatin1(c.expected))
            << "target " << c.target << " colour " << c.color.description().toStdString();
}

TEST(ColorAdditions, CompactDecimalString)
{
    // The value is rounded to three places and then loses its trailing zeros, so 0.0004 ends as 0
    // and 0.9996 as 1. The rows for 10 and 100 guard the zeros before the decimal point, which
    // must stay.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1"}, {0.5, "0.5"}, {0.25, "0.25"}, {0.123, "0.123"}, {10.0, "10"}, {0.1, "0.1"},
        {0.0, "0"}, {100.0, "100"}, {-0.5, "-0.5"}, {0.0004, "0"}, {0.9996, "1"}, {2.5, "2.5"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(DLCompactDecimalString(value), QString::fromLatin1(expected)) << value;
}

TEST(ColorAdditions, Compositing)
{
    // Blue at half alpha, so that a result shows both how much of the background's hue survives
    // and what becomes of its alpha.
    const Color background = Color::colorWithRed(0, 0, 1, 0.5);
    // An opaque colour covers the background completely.
    expectRGBA(colorOverColor(Color::colorWithRed(1, 0, 0, 1), background), {1, 0, 0, 1});
    // A clear colour leaves the background as it was.
    expectRGBA(colorOverColor(Color::colorWithRed(1, 0, 0, 0), background), {0, 0, 1, 0.5});
    // Half over half: rgb mixes 50/50, alpha 0.5·0.5 + 0.5.
    expectRGBA(colorOverColor(Color::colorWithRed(1, 0, 0, 0.5), background), {0.5, 0, 0.5, 0.75});
    // Different colour spaces are compared in sRGB.
    expectRGBA(colorOverColor(Color::colorWithWhite(1, 1), background), {1, 1, 1, 1}, 1e-6);
}

TEST(ColorAdditions, Comparison)
{
    // Alpha plays no part: 1 against 0.1 still counts as the same RGB colour.
    EXPECT_TRUE(isEqualRGBColor(Color::colorWithRed(0.2, 0.4, 0.6, 1), Color::colorWithRed(0.2, 0.4, 0.6, 0.1)));
    // The limit lies between these two cases: green 0.002 apart is different, green 0.0005 apart
    // is the same.
    EXPECT_FALSE(isEqualRGBColor(Color::colorWithRed(0.2, 0.4, 0.6, 1), Color::colorWithRed(0.2, 0.402, 0.6, 1)));
    EXPECT_TRUE(isEqualRGBColor(Color::colorWithRed(0.2, 0.4, 0.6, 1), Color::colorWithRed(0.2, 0.4005, 0.6, 1)));
    // Same look in another space.
    EXPECT_TRUE(isEqualRGBColor(Color::colorWithWhite(0.5), *Color::colorWithWhite(0.5).colorUsingColorSpace(
                                                               platform::ColorSpace::SRGB)));

    EXPECT_TRUE(isGrayScale(Color::colorWithWhite(0.3)));
    // Components may stray slightly from each other: green and blue are 0.001 apart here. In the
    // next two lines one component is off by 0.002 and by 0.01, first green and then blue, so
    // neither may be ignored.
    EXPECT_TRUE(isGrayScale(Color::colorWithRed(0.3, 0.3005, 0.2995)));
    EXPECT_FALSE(isGrayScale(Color::colorWithRed(0.3, 0.302, 0.3)));
    EXPECT_FALSE(isGrayScale(Color::colorWithRed(0.3, 0.3, 0.31)));
}

TEST(ColorAdditions, HexText)
{
    struct Case {
        const char* text;
        // Expected bytes from 0 to 255, divided by 255 before the comparison.
        int r, g, b, a;
    };
    // Characters such as # and x are dropped at both ends before the digits are counted. Six
    // digits give an opaque colour; with eight, the last two are the alpha, so 80 becomes 128. Any
    // other count here gives clear black, which differs from the opaque black of six characters
    // that are not hex digits.
    const Case cases[] = {
        {"#FF8000", 255, 128, 0, 255},
        {"FF800080", 255, 128, 0, 128},
        {"#ff8000", 255, 128, 0, 255},
        {"##FF8000#", 255, 128, 0, 255},
        {"x00FF00x", 0, 255, 0, 255},
        {"#12345678", 0x12, 0x34, 0x56, 0x78},
        {"#FFF", 0, 0, 0, 0},      // three digits: not a supported form
        {"", 0, 0, 0, 0},
        {"#", 0, 0, 0, 0},
        {"#FF80001", 0, 0, 0, 0},  // seven digits
        {"#GGGGGG", 0, 0, 0, 255}, // six characters without digits: value 0, opaque black
    };
    for (const Case& c : cases) {
        const Color color = colorWithHexRGBAColor(QString::fromLatin1(c.text));
        // The space is checked for unsupported text as well, since that also yields a real colour.
        EXPECT_EQ(color.colorSpace(), platform::ColorSpace::SRGB);
        expectRGBA(color, {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0});
    }
    // A null string behaves like the empty one in the table.
    expectRGBA(colorWithHexRGBAColor(QString()), {0, 0, 0, 0});
    // 51 / 255 is exactly the 0.2 expected, and alpha is opaque when it is not given.
    expectRGBA(colorWithByteRed(255, 51, 0), {1, 0.2, 0, 1});
}

// The table against the published list in the fixture (CSS Color Module
// Level 4), which also has the "grey" spellings and rebeccapurple.
TEST(ColorAdditions, CSSNamesAgainstPublishedList)
{
    QFile file(testsupport::fixturePath(QStringLiteral("colors/css-colors.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::map<QString, QString> published;
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromLatin1(rawLine).trimmed();
        // A # at the start of a line marks a comment. Colour lines begin with the name and carry
        // their # in the second field, so they are not skipped.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Must stop the test on a malformed line, because the next line reads both fields.
        ASSERT_EQ(fields.size(), 2) << line.toStdString();
        published[fields[0]] = fields[1].toUpper();
    }
    // 148 is the 140 names of the table, seven grey spellings and rebeccapurple. Checking it first
    // keeps a truncated fixture from weakening the comparisons below.
    ASSERT_EQ(published.size(), 148u);

    // Every table entry is a published name with the published value.
    const auto& table = htmlNameAndHexDictionary();
    // Holds lower-case names, so two entries that differ only in case show up as duplicates, and
    // the loop over the published names can look them up directly.
    std::set<QString> tableNames;
    for (const auto& [name, hex] : table) {
        const QString lower = name.toLower();
        EXPECT_TRUE(tableNames.insert(lower).second) << "duplicate " << name.toStdString();
        // Has to come before published[lower]: operator[] on a std::map inserts a missing key,
        // which would add a bogus name to the list that is walked again below.
        ASSERT_TRUE(published.count(lower)) << name.toStdString();
        EXPECT_EQ(hex, published[lower]) << name.toStdString();
        // The lookup ignores case: the table's own spelling, all capitals and all lower case must
        // find the same value.
        EXPECT_EQ(rgbHexForHTMLColorName(name), hex);
        EXPECT_EQ(rgbHexForHTMLColorName(name.toUpper()), hex);
        EXPECT_EQ(rgbHexForHTMLColorName(lower), hex);
    }
    // Every published name but the grey spellings and the Level 4 addition is in the table.
    for (const auto& [name, hex] : published) {
        const bool left = name.contains(QLatin1String("grey")) || name == QLatin1String("rebeccapurple");
        // Checks both directions at once: a name that should be left out must be missing, and any
        // other name must be present.
        EXPECT_EQ(tableNames.count(name) == 0, left) << name.toStdString();
        if (left) {
            EXPECT_FALSE(rgbHexForHTMLColorName(name).has_value()) << name.toStdString();
        }
    }
    EXPECT_EQ(table.size(), 140u);

    // Qt knows the same keywords; a second, independent source for the fixture.
    for (const auto& [name, hex] : published) {
        if (name == QLatin1String("rebeccapurple"))
            continue;
        const QColor q = QColor::fromString(name);
        ASSERT_TRUE(q.isValid()) << name.toStdString();
        // Qt writes its hex digits in lower case, so they are raised to match the fixture values,
        // which were raised when read.
        EXPECT_EQ(q.name(QColor::HexRgb).toUpper(), hex) << name.toStdString();
    }

    EXPECT_EQ(rgbHexForHTMLColorName(QStringLiteral("cornflowerblue")), QStringLiteral("#6495ED"));
    EXPECT_EQ(rgbHexForHTMLColorName(QStringLiteral("CORNFLOWERBLUE")), QStringLiteral("#6495ED"));
    EXPECT_EQ(rgbHexForHTMLColorName(QStringLiteral("IndianRed")), QStringLiteral("#CD5C5C"));
    EXPECT_EQ(rgbHexForHTMLColorName(QStringLiteral("Indigo")), QStringLiteral("#4B0082"));
    // Names must match in full apart from case: the British spelling, a null string and a trailing
    // space find nothing, and the caller gets an empty optional rather than a default colour.
    EXPECT_FALSE(rgbHexForHTMLColorName(QStringLiteral("grey")).has_value());
    EXPECT_FALSE(rgbHexForHTMLColorName(QString()).has_value());
    EXPECT_FALSE(rgbHexForHTMLColorName(QStringLiteral("red ")).has_value());
}

// Replacing one HSB component, against Python's colorsys on a table of colours.
TEST(ColorAdditions, HSBAgainstPythonColorsys)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    // One starting colour and three replacement values. Each replacement is applied on its own to
    // the starting colour, not one after another.
    struct Case {
        double r, g, b;
        double newHue, newSaturation, newBrightness;
    };
    // Besides ordinary colours the rows hold a grey, black and white, where the hue is undefined,
    // a new saturation and a new brightness of 0, and a hue of 0.999 just before the circle
    // closes.
    const Case cases[] = {
        {1, 0, 0, 0.5, 0.5, 0.5},       {0.2, 0.4, 0.6, 0.1, 0.9, 0.3},   {0.9, 0.9, 0.1, 0.75, 0.0, 1.0},
        {0.5, 0.5, 0.5, 0.3, 0.8, 0.2}, {0.0, 0.0, 0.0, 0.6, 1.0, 0.7},   {0.1, 0.8, 0.35, 0.999, 0.25, 0.9},
        {1, 1, 1, 0.0, 0.5, 0.0},       {0.3, 0.05, 0.7, 0.45, 0.6, 0.55},
    };
    // The cases are written into the script as Python tuples. Seventeen significant digits are
    // enough for Python to read back the very same doubles.
    QByteArray script = "import colorsys\ncases = [\n";
    for (const Case& c : cases)
        script += QStringLiteral("(%1, %2, %3, %4, %5, %6),\n")
                      .arg(c.r, 0, 'g', 17).arg(c.g, 0, 'g', 17).arg(c.b, 0, 'g', 17)
                      .arg(c.newHue, 0, 'g', 17).arg(c.newSaturation, 0, 'g', 17).arg(c.newBrightness, 0, 'g', 17)
                      .toLatin1();
    // Each case prints one line of twelve numbers: h, s, v, then the RGB triple after replacing
    // hue, after saturation and after brightness. repr keeps full precision, and the order must
    // match the indexes into v below.
    script += "]\n"
              "for r, g, b, nh, ns, nv in cases:\n"
              "    h, s, v = colorsys.rgb_to_hsv(r, g, b)\n"
              "    out = [h, s, v]\n"
              "    for hsv in ((nh, s, v), (h, ns, v), (h, s, nv)):\n"
              "        out += list(colorsys.hsv_to_rgb(*hsv))\n"
              "    print(' '.join(repr(x) for x in out))\n";
    QByteArray output;
    // The argument "-" makes Python read its program from standard input, where the script is
    // passed.
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-")}, &output, script), 0);
    const QList<QByteArray> lines = output.trimmed().split('\n');
    // Lines are matched to cases by position, so a count that is off must end the test before
    // indexing.
    ASSERT_EQ(size_t(lines.size()), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QList<QByteArray> f = lines[qsizetype(i)].split(' ');
        ASSERT_EQ(f.size(), 12);
        std::vector<double> v;
        for (const QByteArray& x : f)
            v.push_back(x.toDouble());
        // Alpha 0.75 is unknown to colorsys; it is there to show that replacing a component
        // carries the alpha over unchanged.
        const Color color = Color::colorWithRed(c.r, c.g, c.b, 0.75);
        double h, s, b, a;
        color.getHue(&h, &s, &b, &a);
        // Adds the row index to failure messages, including those raised inside expectRGBA.
        SCOPED_TRACE(i);
        // Hue of a grey is undefined; colorsys and we both say 0.
        EXPECT_NEAR(h, v[0], 1e-12);
        EXPECT_NEAR(s, v[1], 1e-12);
        EXPECT_NEAR(b, v[2], 1e-12);
        // For the first row, pure red has h 0, s 1 and v 1. Hue 0.5 turns it into cyan (0, 1, 1),
        // saturation 0.5 gives (1, 0.5, 0.5) and brightness 0.5 gives (0.5, 0, 0). For the grey
        // row the hue of 0 matters: saturation 0.8 yields the reddish (0.5, 0.1, 0.1).
        expectRGBA(colorWithHueComponent(color, c.newHue), {v[3], v[4], v[5], 0.75}, 1e-9);
        expectRGBA(colorWithSaturationComponent(color, c.newSaturation), {v[6], v[7], v[8], 0.75}, 1e-9);
        expectRGBA(colorWithBrightnessComponent(color, c.newBrightness), {v[9], v[10], v[11], 0.75}, 1e-9);
    }
}
