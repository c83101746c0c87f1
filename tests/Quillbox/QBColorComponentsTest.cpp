// Colour-space kinds and the conversions of the portable colours.

#include "Quillbox/QBColorComponents.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

TEST(QBColorComponents, KindsAndConversions)
{
    EXPECT_EQ(QBColorSpaceForKind(1), platform::ColorSpace::GenericRGB);
    EXPECT_EQ(QBColorSpaceForKind(2), platform::ColorSpace::SRGB);
    EXPECT_EQ(QBColorSpaceForKind(3), platform::ColorSpace::DisplayP3);
    EXPECT_EQ(QBColorSpaceForKind(4), platform::ColorSpace::LinearSRGB);
    // Kinds outside 1 to 4 don't fail but fall back to device RGB, as 0 and 99 show.
    EXPECT_EQ(QBColorSpaceForKind(0), platform::ColorSpace::DeviceRGB);
    EXPECT_EQ(QBColorSpaceForKind(99), platform::ColorSpace::DeviceRGB);

    // Into its own space: the values as given, not even rounded to floats.
    const QBColorComponents same = QBColorComponentsConvert(platform::ColorSpace::SRGB, 2, 1, 0, 0.1);
    EXPECT_EQ(same, (QBColorComponents{2, 1, 0, 0.1}));

    // sRGB red in Display P3 (published: 0.9175, 0.2003, 0.1386).
    const QBColorComponents p3 = QBColorComponentsConvert(platform::ColorSpace::SRGB, 3, 1, 0, 0);
    EXPECT_EQ(p3.kind, 3u);
    EXPECT_NEAR(p3.c0, 0.9175, 0.002);
    EXPECT_NEAR(p3.c1, 0.2003, 0.002);
    EXPECT_NEAR(p3.c2, 0.1386, 0.002);
    // The comparison is exact on purpose: it holds only if the value has no more digits than a
    // float can carry.
    EXPECT_EQ(p3.c0, double(float(p3.c0)));  // through single precision

    // The round trip gets back to red only within a tolerance, since each conversion rounds.
    const QBColorComponents back = QBColorComponentsConvertFromKind(p3, 2);
    EXPECT_NEAR(back.c0, 1, 0.001);
    EXPECT_NEAR(back.c1, 0, 0.001);
    EXPECT_NEAR(back.c2, 0, 0.001);

    // Linear sRGB: mid grey 0.5 is about 0.214 in linear light.
    const QBColorComponents linear = QBColorComponentsConvert(platform::ColorSpace::SRGB, 4, 0.5, 0.5, 0.5);
    EXPECT_NEAR(linear.c0, 0.214, 0.002);

    // The alpha of 0.3 is dropped. The components have no place for it, so the result equals the
    // one converted from plain red above.
    const QBColorComponents fromColor =
        QBColorComponentsFromCGColor(platform::Color::colorWithSRGBRed(1, 0, 0, 0.3), 3);
    EXPECT_EQ(fromColor, p3);
    // A grey-scale colour is not converted: the answer is black of kind 2 whatever its white value
    // and whichever kind was asked for, as white 1 shows next.
    EXPECT_EQ(QBColorComponentsFromCGColor(platform::Color::colorWithWhite(0.5), 3), (QBColorComponents{2, 0, 0, 0}));
    EXPECT_EQ(QBColorComponentsFromCGColor(platform::Color::colorWithWhite(1), 2), (QBColorComponents{2, 0, 0, 0}));

    const platform::Color made = QBCGColorFromColorComponents({3, 0.25, 0.5, 0.75});
    EXPECT_EQ(made.colorSpace(), platform::ColorSpace::DisplayP3);
    // The components carry no alpha, so the colour made from them is opaque.
    EXPECT_EQ(made.alphaComponent(), 1.0);
    EXPECT_EQ(made.greenComponent(), 0.5);
}

TEST(QBColorComponents, HueWrapsIntoOneTurn)
{
    // -0.25 plus one whole turn is 0.75, so both calls must give the same colour.
    const QBColorComponents a = QBColorComponentsFromHSB({2, -0.25, 0.8, 0.6});
    const QBColorComponents b = QBColorComponentsFromHSB({2, 0.75, 0.8, 0.6});
    EXPECT_EQ(a.kind, 2u);
    EXPECT_NEAR(a.c0, b.c0, 1e-12);
    EXPECT_NEAR(a.c1, b.c1, 1e-12);
    EXPECT_NEAR(a.c2, b.c2, 1e-12);
    const QBColorComponents whole = QBColorComponentsFromHSB({2, 3.0, 1, 1});  // a whole number of turns: red
    EXPECT_EQ(whole, (QBColorComponents{2, 1, 0, 0}));

    // Grey has no hue of its own; it gets hue 0 and saturation 0, and its level becomes the
    // brightness.
    const QBColorComponents grey = QBColorComponentsToHSB({2, 0.4, 0.4, 0.4});
    EXPECT_EQ(grey, (QBColorComponents{2, 0, 0, 0.4}));
    // Saturation divides by the largest channel, which is 0 for black, so this case must answer 0
    // and not NaN.
    EXPECT_EQ(QBColorComponentsToHSB({2, 0, 0, 0}), (QBColorComponents{2, 0, 0, 0}));
}

// The hexcone model both ways against Python's colorsys.
TEST(QBColorComponents, HSBAgreesWithPythonColorsys)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    // Besides ordinary colours the table has the ties and edges of the model: two equal largest
    // channels, three equal channels, black and white.
    const double rgb[][3] = {{1, 0, 0},     {0, 1, 0},       {0, 0, 1},   {1, 1, 0},    {0.2, 0.4, 0.6},
                             {0.9, 0.1, 0.5}, {0.5, 0.5, 0.5}, {0, 0, 0},   {1, 1, 1},    {0.3, 0.2, 0.25},
                             {0.7, 0.7, 0.2}, {0.123, 0.456, 0.789}};
    const double hsb[][3] = {{0, 1, 1}, {0.1, 0.5, 0.9}, {0.5, 0.25, 0.5}, {0.99, 1, 1}, {0.6, 0.3, 0.2}, {0.35, 0.8, 1}};
    QStringList lines;
    // 17 significant digits are enough for a double to survive the trip through text unchanged.
    for (const auto& c : rgb)
        lines << QStringLiteral("rgb %1 %2 %3").arg(c[0], 0, 'g', 17).arg(c[1], 0, 'g', 17).arg(c[2], 0, 'g', 17);
    for (const auto& c : hsb)
        lines << QStringLiteral("hsv %1 %2 %3").arg(c[0], 0, 'g', 17).arg(c[1], 0, 'g', 17).arg(c[2], 0, 'g', 17);
    const QByteArray script = R"(
import colorsys, sys
for line in sys.stdin:
    kind, a, b, c = line.split()
    f = colorsys.rgb_to_hsv if kind == 'rgb' else colorsys.hsv_to_rgb
    print('%.17g %.17g %.17g' % f(float(a), float(b), float(c)))
)";
    QByteArray out;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script)},
                                      &out, lines.join(u'\n').toUtf8() + '\n'),
              0);
    // Trimming removes the newline after the last result, which would otherwise split off as an
    // empty extra entry and upset the count.
    const QList<QByteArray> results = out.trimmed().split('\n');
    ASSERT_EQ(results.size(), lines.size());
    int row = 0;
    // Each call takes the next result by the shared row counter, so the two loops below must go
    // through the tables in the order the lines were written.
    auto check = [&](const QBColorComponents& got) {
        const QList<QByteArray> want = results[row].split(' ');
        SCOPED_TRACE(lines[row].toStdString());
        EXPECT_NEAR(got.c0, want[0].toDouble(), 1e-9);
        EXPECT_NEAR(got.c1, want[1].toDouble(), 1e-9);
        EXPECT_NEAR(got.c2, want[2].toDouble(), 1e-9);
        ++row;
    };
    for (const auto& c : rgb)
        check(QBColorComponentsToHSB({2, c[0], c[1], c[2]}));
    for (const auto& c : hsb)
        check(QBColorComponentsFromHSB({2, c[0], c[1], c[2]}));
}
