// The colour picker's arithmetic: the single-precision HSV conversion
// against python's colorsys and QColor, the ramp's two planes, the six
// colour models' field values and reading them back, and pasted colour text.

#include "foundation/ColorPickerModels.h"
#include "platform/Color.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Hue and saturation are kept as float, so the rounded number handed to the conversion is the same
// one printed into the Python script; value stays a double.
struct HsvSample {
    float hue; // degrees
    float saturation;
    double value;
};

// Makes 209 samples: 200 random ones, 7 at full saturation and value on the sextant borders, and 2
// degenerate ones. The fixed seed makes each run see the same numbers, so a failure can be
// repeated.
std::vector<HsvSample> fixedSeedHsvSamples()
{
    QRandomGenerator random(20261215);
    std::vector<HsvSample> samples;
    for (int i = 0; i < 200; ++i)
        samples.push_back({float(random.bounded(360.0)), float(random.generateDouble()), random.generateDouble()});
    // Sextant borders and the ends.
    for (float hue : {0.0f, 60.0f, 120.0f, 180.0f, 240.0f, 300.0f, 359.999f})
        samples.push_back({hue, 1.0f, 1.0});
    // A grey and a black: with saturation or value at zero the hue must have no influence on the
    // result.
    samples.push_back({200.0f, 0.0f, 0.5});
    samples.push_back({17.0f, 1.0f, 0.0});
    return samples;
}

TEST(ColourPickerHsv, AgreesWithPythonColorsysWithinSinglePrecision)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    const auto samples = fixedSeedHsvSamples();
    // One script holds the whole sample list, so Python starts once and prints one line per
    // sample, in the order of the list.
    QByteArray script = "import colorsys\nfor h, s, v in [\n";
    for (const auto& sample : samples)
        script += QStringLiteral("(%1, %2, %3),\n")
                      .arg(double(sample.hue), 0, 'g', 17)
                      .arg(double(sample.saturation), 0, 'g', 17)
                      .arg(sample.value, 0, 'g', 17)
                      .toUtf8();
    // colorsys expects the hue as a fraction of a turn, so the degrees are divided by 360 here,
    // while DLColorHSVToRGB below takes them as they are.
    script += "]:\n    print('%.17g %.17g %.17g' % colorsys.hsv_to_rgb(h / 360.0, s, v))\n";
    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-")}, &output, script), 0);
    // Trimming drops the newline after the last print; without it split would add an empty line
    // and the count would not match the samples.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const QList<QByteArray> f = lines[qsizetype(i)].split(' ');
        ASSERT_EQ(f.size(), 3);
        double rgb[3];
        DLColorHSVToRGB(samples[i].hue, samples[i].saturation, samples[i].value, &rgb[0], &rgb[1], &rgb[2]);
        // The tolerance of 4e-7 is a little over three steps of a float near 1 (about 1.2e-7
        // each), which leaves room for single-precision arithmetic against Python's doubles.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[c], f[c].toDouble(), 4e-7)
                << "hue " << samples[i].hue << " saturation " << samples[i].saturation << " value " << samples[i].value;
    }
}

TEST(ColourPickerHsv, AgreesWithQColorWithinItsPrecision)
{
    for (const auto& sample : fixedSeedHsvSamples()) {
        double r, g, b;
        DLColorHSVToRGB(sample.hue, sample.saturation, sample.value, &r, &g, &b);
        // QColor keeps the hue in hundredths of a degree (and wraps 360 to 0).
        const float hue = std::fmod(sample.hue, 360.0f) / 360.0f;
        // A random double just below 360 can become 360.0f when stored as float. The fmod above
        // turns that into 0, and the check here keeps the hue below 1 as well.
        const QColor q = QColor::fromHsvF(hue >= 1 ? 0 : hue, sample.saturation, float(sample.value));
        // A hue rounded to a hundredth of a degree is off by up to 0.005 degrees. A channel
        // crosses its whole range in 60 degrees, so it moves by up to 0.005 / 60, about 8.3e-5,
        // which stays under the 1e-4 allowed.
        EXPECT_NEAR(r, q.redF(), 1e-4) << sample.hue;
        EXPECT_NEAR(g, q.greenF(), 1e-4) << sample.hue;
        EXPECT_NEAR(b, q.blueF(), 1e-4) << sample.hue;
    }
}

// Drops the alpha byte and leaves red, green and blue as 0xRRGGBB. For an opaque plane the
// premultiplied value equals the plain colour.
uint32_t rgbAt(const platform::Bitmap& plane, int column, int row)
{
    return plane.pixelPremultiplied(column, row) & 0xFFFFFF;
}

TEST(ColourPickerRampPlane, SaturationBrightnessPlaneOfRed)
{
    platform::Bitmap plane;
    // Mode 1 with hue 0: saturation grows with the column from left to right, and brightness falls
    // with the row from top to bottom.
    DLColorPickerFillRampPlane(plane, 1, 0);
    ASSERT_EQ(plane.width(), 256);
    ASSERT_EQ(plane.height(), 256);
    EXPECT_EQ(plane.colorSpace(), platform::ColorSpace::SRGB);
    EXPECT_TRUE(plane.isOpaque());
    // The top row is not quite full: 255 · (255 − 0) ÷ 256 cuts to 254, hence FE where FF might be
    // expected.
    EXPECT_EQ(rgbAt(plane, 255, 0), 0xFE0000u);
    EXPECT_EQ(rgbAt(plane, 0, 0), 0xFEFEFEu);
    for (int column = 0; column < 256; ++column)
        ASSERT_EQ(rgbAt(plane, column, 255), 0u) << column;
    // Half way along and down: the row value m·(255 − k) ÷ 256 in integers.
    const int m = 255 - (128 * 255) / 255;
    // Column 128 gives m = 127. Red is 255 · 127 ÷ 256 = 126 and the other two are 127 · 127 ÷ 256
    // = 63, both cut, so the pixel is 0x7E3F3F.
    EXPECT_EQ(rgbAt(plane, 128, 128), uint32_t((255 * 127 / 256) << 16 | (m * 127 / 256) << 8 | (m * 127 / 256)));
}

TEST(ColourPickerRampPlane, RegeneratingForAnotherHueReusesThePixels)
{
    platform::Bitmap plane;
    DLColorPickerFillRampPlane(plane, 1, 0);
    // The copy holds on to the first pixel storage, so that the test can tell whether the second
    // fill wrote into it or allocated a new one. A refill therefore also changes what such a copy
    // shows.
    const platform::Bitmap first = plane;
    DLColorPickerFillRampPlane(plane, 1, 1.0 / 3); // green
    EXPECT_TRUE(plane.sharesPixelsWith(first));
    EXPECT_EQ(rgbAt(plane, 255, 0), 0x00FE00u);
}

TEST(ColourPickerRampPlane, HueSaturationPlaneWrapsToRed)
{
    platform::Bitmap plane;
    // Mode 0 has the hue along the columns and saturation falling down the rows. The 0.7 must
    // leave no trace in the pixels checked here: they come out at full brightness, with plain FF
    // where mode 1 had FE.
    DLColorPickerFillRampPlane(plane, 0, 0.7);
    EXPECT_EQ(rgbAt(plane, 0, 0), 0xFF0000u);
    EXPECT_EQ(rgbAt(plane, 255, 0), 0xFF0000u);
    // Bottom row: no saturation, full brightness.
    for (int column : {0, 100, 255})
        EXPECT_EQ(rgbAt(plane, column, 255), 0xFFFFFFu) << column;
    // A third of the way along: green at full saturation.
    EXPECT_EQ(rgbAt(plane, 85, 0), 0x00FF00u);
}

// ---- models ------------------------------------------------------------------------

TEST(ColourPickerModels, FieldValuesPerModel)
{
    // Components go in as hue, saturation, brightness and alpha, each from 0 to 1. The expected
    // values are those of the four fields in order, with 0 for a field the model does not use.
    struct Case {
        int model;
        DLColorComponents components;
        std::array<double, 4> expected;
    };
    const Case cases[] = {
        // Cyan at half alpha: the hash of 00FFFF and 50 %.
        {3, {0.5, 1, 1, 0.5}, {0x00FFFF, 0, 0, 50}},
        // Alpha 0.999 shows 99, cut, not rounded.
        {3, {0, 1, 1, 0.999}, {0xFF0000, 0, 0, 99}},
        // 127.5 rounds away from zero.
        {2, {0, 0, 0.5, 0.5}, {128, 128, 128, 128}},
        {1, {0, 1, 1, 0.25}, {1, 0, 0, 0.25}},
        {4, {0, 0, 0.5, 1}, {50, 50, 50, 100}},
        {5, {0.25, 0.5, 0.75, 1}, {0.25, 0.5, 0.75, 1}},
        {6, {0.5, 0.25, 1, 0.5}, {180, 25, 100, 50}},
        // An unknown model shows the default one.
        {9, {0, 1, 1, 1}, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        // For model 6 the components are scaled by 360, 100, 100 and 100: {0.5, 0.25, 1, 0.5}
        // gives 180, 25, 100 and 50. Model 3 packs red, green and blue into field 0 as one number
        // and leaves fields 1 and 2 at zero.
        const auto values = DLColorFieldValues(c.model, c.components);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-9) << "model " << c.model << " field " << i;
    }
}

TEST(ColourPickerModels, FormatsAndCaptions)
{
    const auto hex = DLColorModelFieldFormats(3);
    EXPECT_TRUE(hex[0].visible);
    EXPECT_EQ(hex[0].unit, 4);
    EXPECT_EQ(hex[0].format, 3);
    // The largest hash, FFFFFF: 255 · 65536 + 255 · 256 + 255.
    EXPECT_EQ(hex[0].maximum, 16777215);
    EXPECT_FALSE(hex[1].visible);
    EXPECT_FALSE(hex[2].visible);
    EXPECT_EQ(hex[3].unit, 2);
    EXPECT_EQ(hex[3].maximum, 100);
    const auto degrees = DLColorModelFieldFormats(6);
    EXPECT_EQ(degrees[0].unit, 3);
    EXPECT_EQ(degrees[0].maximum, 360);
    EXPECT_EQ(degrees[1].caption, QStringLiteral("S"));
    EXPECT_EQ(DLColorModelFieldFormats(2)[0].caption, QStringLiteral("R"));
    EXPECT_EQ(DLColorModelFieldFormats(1)[3].format, 2);
}

TEST(ColourPickerModels, SwitchingModelsKeepsTheComponents)
{
    // The components are never rounded; only what is read from fields is.
    const DLColorComponents c{0.123, 0.456, 0.789, 0.321};
    const auto before = DLColorFieldValues(2, c);
    (void)DLColorFieldValues(6, c);
    // Compared exactly, without a tolerance: the same components must give identical fields
    // whatever other model was read in between.
    EXPECT_EQ(DLColorFieldValues(2, c), before);
}

TEST(ColourPickerModels, ReadingFieldsBackAgreesWithColorsys)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    QRandomGenerator random(9512);
    std::vector<std::array<int, 4>> bytes;
    for (int i = 0; i < 60; ++i)
        bytes.push_back({int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256)),
                         int(random.bounded(256))});
    // A grey has no hue of its own; colorsys reports hue 0 and saturation 0, and the field
    // conversion has to settle on the same.
    bytes.push_back({128, 128, 128, 255}); // grey
    QByteArray script = "import colorsys\nfor r, g, b in [\n";
    for (const auto& c : bytes)
        script += QStringLiteral("(%1, %2, %3),\n").arg(c[0]).arg(c[1]).arg(c[2]).toUtf8();
    script += "]:\n    print('%.17g %.17g %.17g' % colorsys.rgb_to_hsv(r / 255.0, g / 255.0, b / 255.0))\n";
    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-")}, &output, script), 0);
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto& c = bytes[i];
        const QList<QByteArray> f = lines[qsizetype(i)].split(' ');
        // The same colour through the byte fields, the percentage fields and the hash.
        const DLColorComponents viaBytes = DLColorComponentsFromFieldValues(2, {double(c[0]), double(c[1]), double(c[2]), double(c[3])});
        // Dividing by 2.55 turns a byte into a percentage, so 255 becomes 100 and 128 about 50.2.
        // The fractions are passed on unrounded, or the result would miss the tolerance.
        const DLColorComponents viaPercent = DLColorComponentsFromFieldValues(
            4, {c[0] / 2.55, c[1] / 2.55, c[2] / 2.55, c[3] / 2.55});
        // The hash carries no alpha, so the alpha field is a constant 50 percent here and is
        // checked against 0.5 instead of the random byte.
        const DLColorComponents viaHex
            = DLColorComponentsFromFieldValues(3, {double(c[0] * 65536 + c[1] * 256 + c[2]), 0, 0, 50});
        for (const DLColorComponents& got : {viaBytes, viaPercent, viaHex}) {
            EXPECT_NEAR(got.h, f[0].toDouble(), 1e-6) << i;
            EXPECT_NEAR(got.s, f[1].toDouble(), 1e-6) << i;
            EXPECT_NEAR(got.b, f[2].toDouble(), 1e-6) << i;
        }
        EXPECT_NEAR(viaBytes.a, c[3] / 255.0, 1e-6);
        EXPECT_NEAR(viaHex.a, 0.5, 1e-9);
        // And back: the byte fields show the bytes again.
        const auto shown = DLColorFieldValues(2, viaBytes);
        // Equality can be exact because the byte fields show whole numbers: rounding removes the
        // small error of the trip through hue, saturation and brightness.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(shown[size_t(k)], c[size_t(k)]) << i << " field " << k;
    }
}

TEST(ColourPickerModels, HsbFieldsAreDividedByTheirMaximum)
{
    // The maximum is 360 for the hue and 100 for the others: 90 / 360 = 0.25, 50 / 100 = 0.5, 25 /
    // 100 = 0.25 and 100 / 100 = 1.
    const DLColorComponents c = DLColorComponentsFromFieldValues(6, {90, 50, 25, 100});
    EXPECT_NEAR(c.h, 0.25, 1e-7);
    EXPECT_NEAR(c.s, 0.5, 1e-7);
    EXPECT_NEAR(c.b, 0.25, 1e-7);
    EXPECT_NEAR(c.a, 1, 1e-7);
}

// ---- pasted text ---------------------------------------------------------------------

TEST(ColourPickerPaste, Parser)
{
    // The model decides how the text is read: model 3 looks for hexadecimal digits, the others for
    // decimal numbers within the model's range. An empty list means there was nothing usable.
    struct Case {
        const char* text;
        int model;
        std::vector<const char*> expected;
    };
    // A number out of range is dropped and the later ones move up: 400 is over the 360 of model 6,
    // so "400, 50, 50" leaves two fifties. In "0x1a2b3c" the first hexadecimal run is the lone 0
    // before the x, which is padded to 000000.
    const Case cases[] = {
        {"255 0 0", 2, {"255.000000", "0.000000", "0.000000"}},
        {"1 0 0 0.5", 1, {"1.000000", "0.000000", "0.000000", "0.500000"}},
        {"rgba(255, 128, 0, 0.5)", 2, {"255.000000", "128.000000", "0.000000", "0.500000"}},
        {"UIColor(red: 0.5, green: 0.2, blue: 1.0, alpha: 1.0)", 1,
         {"0.500000", "0.200000", "1.000000", "1.000000"}},
        // Digits glued to a letter are part of a word.
        {"#FF8800", 2, {}},
        {"color2 = 12", 2, {"12.000000"}},
        {"_7 8", 2, {"8.000000"}},
        // No sign: "-0.5" reads 0.5.
        {"-0.5", 1, {"0.500000"}},
        {"150", 4, {}},
        {"50", 4, {"50.000000"}},
        {"400, 50, 50", 6, {"50.000000", "50.000000"}},
        {"no digits here", 2, {}},
        {"", 5, {}},
        {"99999999999999999999999999999999999999 3", 2, {"3.000000"}},
        // Hexadecimal: the first run, six digits, padded, upper case.
        {"#ff8800", 3, {"FF8800"}},
        {"FF8800CC", 3, {"FF8800"}},
        {"0x1a2b3c", 3, {"000000"}},
        {"abc", 3, {"000ABC"}},
        {"#12", 3, {"000012"}},
        {"--- ", 3, {}},
    };
    for (const Case& c : cases) {
        std::vector<QString> expected;
        for (const char* e : c.expected)
            expected.push_back(QString::fromLatin1(e));
        // The strings are compared as they stand, so the six decimals, the padding and the upper
        // case are part of what is checked, as is the number of entries.
        EXPECT_EQ(DLColorComponentsFromPastedText(QString::fromUtf8(c.text), c.model), expected)
            << c.text << " in model " << c.model;
    }
}

TEST(ColourPickerPaste, ComponentsLandInTheFields)
{
    // The sender is the index of the field that received the paste; changes is the expected return
    // value, and before and after are the four fields around the call.
    struct Case {
        const char* text;
        int model;
        int sender;
        std::array<double, 4> before;
        bool changes;
        std::array<double, 4> after;
    };
    // The count that matters is the one left after parsing. "400, 50, 50" has two numbers left, so
    // they fill fields 0 and 1 although the sender is 3, while a single number goes to the
    // sender's field. The hash "#12" is padded to 000012, which is 18.
    const Case cases[] = {
        // Three numbers: A, B and C; alpha as it was.
        {"255 0 0", 2, 3, {10, 20, 30, 200}, true, {255, 0, 0, 200}},
        {"1 0 0 0.5", 1, 0, {0.2, 0.2, 0.2, 1}, true, {1, 0, 0, 0.5}},
        // One number: the field that received it.
        {"128", 2, 1, {10, 20, 30, 40}, true, {10, 128, 30, 40}},
        {"50", 4, 2, {1, 2, 3, 4}, true, {1, 2, 50, 4}},
        {"150", 4, 2, {1, 2, 3, 4}, false, {1, 2, 3, 4}},
        {"400, 50, 50", 6, 3, {1, 2, 3, 4}, true, {50, 50, 3, 4}},
        {"nothing", 2, 0, {1, 2, 3, 4}, false, {1, 2, 3, 4}},
        // Extra numbers are dropped.
        {"1 2 3 4 5 6", 2, 0, {0, 0, 0, 0}, true, {1, 2, 3, 4}},
        {"#12", 3, 0, {0, 0, 0, 100}, true, {18, 0, 0, 100}},
        {"#FF8800", 3, 0, {0, 0, 0, 100}, true, {0xFF8800, 0, 0, 100}},
    };
    for (const Case& c : cases) {
        std::array<double, 4> values = c.before;
        const auto parsed = DLColorComponentsFromPastedText(QString::fromUtf8(c.text), c.model);
        // The fields are edited in place, so they start as a copy of before; where the call
        // returns false they must come out untouched.
        EXPECT_EQ(DLColorDistributePastedComponents(c.model, parsed, c.sender, values), c.changes) << c.text;
        EXPECT_EQ(values, c.after) << c.text;
    }
}

} // namespace
