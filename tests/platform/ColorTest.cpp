/*
 * Checks colour construction, conversion between colour spaces, HSB, blending, equality and use
 * from several threads. Conversions and HSB values are compared with a Python process that
 * receives one case per line on standard input and prints one result per line, so results are
 * matched to cases by position. Operations that can fail return an optional, which is asserted
 * before it is dereferenced wherever a pattern or a conversion may leave it empty. Exact equality
 * is used where components should pass through untouched, and a tolerance where arithmetic lies
 * between input and result.
 */
#include "platform/Bitmap.h"
#include "platform/Color.h"

#include "support/TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Expected values include alpha as the last entry, so an RGB colour needs four numbers and a grey
// two.
void expectComponentsNear(const Color& c, const std::vector<double>& expected, double tolerance,
                          const std::string& what)
{
    double got[4];
    c.getComponents(got);
    // The size check comes first because the loop reads as many entries of got as there are
    // expected values. A failed ASSERT only leaves this helper; the calling test goes on.
    ASSERT_EQ(size_t(c.numberOfComponents()), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], tolerance) << what << " component " << i << " of "
                                                    << c.description().toStdString();
}

// Independent reference: RGB↔XYZ matrices derived from the primaries and
// white point, the published transfer curves, no chromatic adaptation (all
// spaces share the D65 white). Reads lines "from to c0 c1 c2", writes the
// converted components (limited to 0…1).
const char* kReferenceScript = R"PY(
import sys
def mat(prim, white=(0.3127, 0.3290)):
    def xyz(x, y): return [x / y, 1.0, (1 - x - y) / y]
    P = [xyz(*p) for p in prim]
    M = [[P[j][i] for j in range(3)] for i in range(3)]
    W = xyz(*white)
    S = solve(M, W)
    return [[M[i][j] * S[j] for j in range(3)] for i in range(3)]
def solve(M, v):
    import copy
    A = [row[:] + [v[i]] for i, row in enumerate(M)]
    for c in range(3):
        p = max(range(c, 3), key=lambda r: abs(A[r][c])); A[c], A[p] = A[p], A[c]
        for r in range(3):
            if r != c:
                f = A[r][c] / A[c][c]
                A[r] = [A[r][k] - f * A[c][k] for k in range(4)]
    return [A[i][3] / A[i][i] for i in range(3)]
def inv(M):
    cols = [solve(M, [1 if i == j else 0 for i in range(3)]) for j in range(3)]
    return [[cols[j][i] for j in range(3)] for i in range(3)]
def mul(M, v): return [sum(M[i][k] * v[k] for k in range(3)) for i in range(3)]
def srgb_dec(v): return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
def srgb_enc(v): return 12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055
def pw(g): return (lambda v: max(v, 0.0) ** g, lambda v: max(v, 0.0) ** (1 / g))
SRGB = [(0.64, 0.33), (0.30, 0.60), (0.15, 0.06)]
P3 = [(0.680, 0.320), (0.265, 0.690), (0.150, 0.060)]
GEN = [(0.625, 0.340), (0.280, 0.595), (0.155, 0.070)]
spaces = {
    'sRGB': (SRGB, srgb_dec, srgb_enc),
    'DisplayP3': (P3, srgb_dec, srgb_enc),
    'GenericRGB': (GEN,) + pw(1.8),
    'LinearSRGB': (SRGB,) + pw(1.0),
}
gray = {'GenericGray': pw(2.2), 'DeviceGray': (srgb_dec, srgb_enc)}
clamp = lambda v: min(1.0, max(0.0, v))
for line in sys.stdin:
    f = line.split()
    if not f: continue
    src, dst, c = f[0], f[1], [float(x) for x in f[2:]]
    if src in gray:
        Y = gray[src][0](c[0]); XYZ = [0.3127 / 0.3290 * Y, Y, (1 - 0.3127 - 0.3290) / 0.3290 * Y]
    else:
        prim, dec, enc = spaces[src]
        XYZ = mul(mat(prim), [dec(v) for v in c])
    if dst in gray:
        out = [gray[dst][1](XYZ[1])]
    else:
        prim, dec, enc = spaces[dst]
        out = [enc(v) for v in mul(inv(mat(prim)), XYZ)]
    print(' '.join('%.9f' % clamp(v) for v in out))
)PY";

} // namespace

TEST(Color, SRGBToDisplayP3MatchesPublishedValues)
{
    struct {
        double r, g, b;
        std::vector<double> p3;
    } cases[] = {
        {1, 0, 0, {0.9175, 0.2003, 0.1386, 1}},
        {0, 1, 0, {0.4584, 0.9853, 0.2983, 1}},
        {0, 0, 1, {0.0000, 0.0000, 0.9596, 1}},
        {1, 1, 1, {1, 1, 1, 1}},
    };
    // sRGB lies inside Display P3, so nothing is cut off on the way there and the way back can
    // recover the input. The table has four decimals, so its comparison is looser than the one for
    // the round trip.
    for (const auto& c : cases) {
        auto p3 = Color::colorWithSRGBRed(c.r, c.g, c.b).colorUsingColorSpace(ColorSpace::DisplayP3);
        ASSERT_TRUE(p3);
        EXPECT_EQ(p3->colorSpace(), ColorSpace::DisplayP3);
        expectComponentsNear(*p3, c.p3, 5e-4, "sRGB→P3");
        // And back.
        auto back = p3->colorUsingColorSpace(ColorSpace::SRGB);
        ASSERT_TRUE(back);
        expectComponentsNear(*back, {c.r, c.g, c.b, 1}, 1e-4, "P3→sRGB");
    }
}

TEST(Color, ConversionsMatchIndependentMatrixComputation)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    struct Case {
        ColorSpace from, to;
        std::vector<double> c;
    };
    std::vector<Case> cases;
    const std::vector<std::vector<double>> rgbs = {
        {0.2, 0.4, 0.6}, {1, 0.5, 0}, {0.9, 0.9, 0.1}, {0.05, 0.02, 0.01}, {0.5, 0.5, 0.5}, {0.3, 0.8, 0.7}};
    // Four spaces give 12 ordered pairs, and with six colours each that makes 72 cases; the grey
    // loop below adds 20 more.
    const ColorSpace rgbSpaces[] = {ColorSpace::SRGB, ColorSpace::GenericRGB, ColorSpace::DisplayP3,
                                    ColorSpace::LinearSRGB};
    for (ColorSpace from : rgbSpaces)
        for (ColorSpace to : rgbSpaces)
            if (from != to)
                for (const auto& c : rgbs)
                    cases.push_back({from, to, c});
    for (double w : {0.0, 0.18, 0.5, 0.8, 1.0}) {
        cases.push_back({ColorSpace::GenericGray, ColorSpace::SRGB, {w}});
        cases.push_back({ColorSpace::GenericGray, ColorSpace::GenericRGB, {w}});
        cases.push_back({ColorSpace::DeviceGray, ColorSpace::GenericGray, {w}});
        cases.push_back({ColorSpace::SRGB, ColorSpace::GenericGray, {w, w, w}});
    }
    QByteArray input;
    for (const auto& c : cases) {
        // The names sent here must equal the keys in the script's dictionaries, such as sRGB or
        // GenericGray. An unknown name raises an error in Python and the run fails.
        input += colorSpaceName(c.from).toUtf8() + ' ' + colorSpaceName(c.to).toUtf8();
        // Seventeen significant digits let Python read back exactly the same double.
        for (double v : c.c)
            input += ' ' + QByteArray::number(v, 'g', 17);
        input += '\n';
    }
    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                      {QStringLiteral("-c"), QString::fromUtf8(kReferenceScript)}, &output, input),
              0);
    // The final newline is trimmed first; otherwise split would add an empty last entry and the
    // count below would be one too high.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::vector<double> comps = c.c;
        // Alpha is not sent to the script. It is added to the source and to the expected result
        // alike, which checks that a conversion leaves it at 0.75. For a grey source the array is
        // then white and alpha.
        comps.push_back(0.75);
        const Color source = Color::colorWithColorSpace(c.from, comps.data());
        auto converted = source.colorUsingColorSpace(c.to);
        ASSERT_TRUE(converted);
        std::vector<double> expected;
        for (const QByteArray& f : lines[qsizetype(i)].split(' '))
            expected.push_back(f.toDouble());
        expected.push_back(0.75);
        expectComponentsNear(*converted, expected, 2e-4,
                             (colorSpaceName(c.from) + QStringLiteral("→") + colorSpaceName(c.to)).toStdString());
    }
}

TEST(Color, GenericRGBIsNotSRGB)
{
    // The same numbers look different in the two spaces: gamma 1.8 encodes
    // mid tones lighter than sRGB's curve.
    auto s = Color::colorWithCalibratedRed(0.5, 0.5, 0.5).srgbComponents();
    // 0.5^1.8 is about 0.287, and the sRGB curve turns that into 1.055·0.287^(1/2.4) − 0.055,
    // about 0.572.
    EXPECT_NEAR(s.red, 0.572, 0.002); // 0.5^1.8 linear, sRGB-encoded
    // Equal components must stay equal, since both spaces have the same white point.
    EXPECT_NEAR(s.red, s.green, 1e-6);
    EXPECT_NEAR(s.green, s.blue, 1e-6);
}

TEST(Color, DeviceSpacesAreSRGB)
{
    auto c = Color::colorWithDeviceRed(0.3, 0.6, 0.9, 0.5).colorUsingColorSpace(ColorSpace::SRGB);
    ASSERT_TRUE(c);
    // The comparison is exact, so going from device RGB to sRGB may not disturb the numbers at
    // all. Device white spreads into three equal components just as exactly, while the way back to
    // grey is allowed a small error.
    EXPECT_EQ(*c, Color::colorWithSRGBRed(0.3, 0.6, 0.9, 0.5));
    auto g = Color::colorWithDeviceWhite(0.3, 0.5).colorUsingColorSpace(ColorSpace::SRGB);
    ASSERT_TRUE(g);
    EXPECT_EQ(*g, Color::colorWithSRGBRed(0.3, 0.3, 0.3, 0.5));
    auto back = Color::colorWithSRGBRed(0.3, 0.3, 0.3).colorUsingColorSpace(ColorSpace::DeviceGray);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->whiteComponent(), 0.3, 1e-6);
}

TEST(Color, OutOfGamutConversionsAreLimitedToTheUnitRange)
{
    // In linear sRGB this red is roughly 1.22, −0.04, −0.02, so every component lies outside the
    // range and is cut to 1, 0, 0.
    auto s = Color::colorWithDisplayP3Red(1, 0, 0).colorUsingColorSpace(ColorSpace::SRGB);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->redComponent(), 1);
    EXPECT_DOUBLE_EQ(s->greenComponent(), 0);
    EXPECT_DOUBLE_EQ(s->blueComponent(), 0);
}

TEST(Color, HSBMatchesPythonColorsys)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    // The list covers black, white and grey, where hue has no meaning, the six pure hues, and a
    // red with a trace of blue. For that last one the hue is −0.0001/6 and has to wrap to just
    // under 1 instead of staying negative.
    const std::vector<std::vector<double>> rgbs = {
        {0, 0, 0},       {1, 1, 1},     {0.5, 0.5, 0.5}, {1, 0, 0},       {0, 1, 0},   {0, 0, 1},
        {1, 1, 0},       {0, 1, 1},     {1, 0, 1},       {1, 0, 0.0001},  {0.2, 0.4, 0.6},
        {0.9, 0.1, 0.3}, {0.3, 0.3, 0.2}, {0.01, 0.02, 0.005}, {0.75, 0.5, 0.25}, {0.1, 0.9, 0.9}};
    QByteArray input;
    for (const auto& c : rgbs)
        input += QByteArray::number(c[0], 'g', 17) + ' ' + QByteArray::number(c[1], 'g', 17) + ' ' +
                 QByteArray::number(c[2], 'g', 17) + '\n';
    QByteArray output;
    const QString script = QStringLiteral(
        "import sys, colorsys\n"
        "for line in sys.stdin:\n"
        "    r, g, b = map(float, line.split())\n"
        "    h, s, v = colorsys.rgb_to_hsv(r, g, b)\n"
        "    print('%.12f %.12f %.12f' % (h, s, v))\n");
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, &output,
                                      input),
              0);
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), rgbs.size());
    for (size_t i = 0; i < rgbs.size(); ++i) {
        const auto f = lines[qsizetype(i)].split(' ');
        // For 0.2, 0.4, 0.6 the largest is blue and the spread is 0.4, so the hue is (4 − 0.5)/6 ≈
        // 0.583, saturation 0.4/0.6 ≈ 0.667 and brightness 0.6. The script prints 12 decimals,
        // well inside the 1e-9 tolerance.
        const double h = f[0].toDouble(), s = f[1].toDouble(), v = f[2].toDouble();
        const Color c = Color::colorWithSRGBRed(rgbs[i][0], rgbs[i][1], rgbs[i][2]);
        double ch, cs, cv, ca;
        c.getHue(&ch, &cs, &cv, &ca);
        EXPECT_NEAR(ch, h, 1e-9) << c.description().toStdString();
        EXPECT_NEAR(cs, s, 1e-9) << c.description().toStdString();
        EXPECT_NEAR(cv, v, 1e-9) << c.description().toStdString();
        // Hue is kept in a half-open range: a full turn is reported as 0, not 1.
        EXPECT_GE(ch, 0);
        EXPECT_LT(ch, 1);
        // And back through the HSB constructor.
        const Color round = Color::colorWithHue(ch, cs, cv);
        EXPECT_EQ(round.colorSpace(), ColorSpace::SRGB);
        EXPECT_NEAR(round.redComponent(), rgbs[i][0], 1e-9);
        EXPECT_NEAR(round.greenComponent(), rgbs[i][1], 1e-9);
        EXPECT_NEAR(round.blueComponent(), rgbs[i][2], 1e-9);
    }
}

TEST(Color, HSBOfGreysAndHueWrap)
{
    // HSB is taken from the colour's own components without converting to sRGB first, so
    // brightness is exactly the white value of 0.4.
    const Color grey = Color::colorWithCalibratedWhite(0.4, 0.5);
    EXPECT_EQ(grey.hueComponent(), 0);
    EXPECT_EQ(grey.saturationComponent(), 0);
    EXPECT_EQ(grey.brightnessComponent(), 0.4);
    // Hue 1 is a full turn and lands on the same red as hue 0.
    EXPECT_EQ(Color::colorWithHue(1.0, 1, 1), Color::redColor());
    EXPECT_EQ(Color::colorWithHue(0, 1, 1), Color::redColor());
    EXPECT_EQ(Color::colorWithCalibratedHue(0.5, 1, 1).colorSpace(), ColorSpace::GenericRGB);
    // Saturation and brightness are limited to the unit range.
    EXPECT_EQ(Color::colorWithHue(0, 2, 1.5), Color::redColor());
}

TEST(Color, EqualityIsSameSpaceAndComponents)
{
    EXPECT_EQ(Color::colorWithSRGBRed(1, 0, 0), Color::redColor());
    // The space is part of the identity. Device red converts to sRGB with unchanged numbers and
    // still is not equal to sRGB red.
    EXPECT_NE(Color::colorWithCalibratedRed(1, 0, 0), Color::redColor());
    EXPECT_NE(Color::colorWithDeviceRed(1, 0, 0), Color::redColor());
    EXPECT_NE(Color::colorWithSRGBRed(1, 0, 0, 0.5), Color::redColor());
    // There is no tolerance in equality, so even a difference of 1e-12 counts. Compare computed
    // colours by component instead.
    EXPECT_NE(Color::colorWithSRGBRed(1, 1e-12, 0), Color::redColor());
    EXPECT_EQ(Color::colorWithSRGBRed(-0.0, 0, 0), Color::colorWithSRGBRed(0, 0, 0));
    // Negative and positive zero compare equal, so they must hash alike too, or equal colours
    // could land in different hash buckets.
    EXPECT_EQ(Color::colorWithSRGBRed(-0.0, 0, 0).hash(), Color::colorWithSRGBRed(0, 0, 0).hash());
    EXPECT_NE(Color::colorWithCalibratedWhite(0), Color::colorWithDeviceWhite(0));
    EXPECT_EQ(Color(), Color::clearColor());
    // Non-finite input reads as 0.
    EXPECT_EQ(Color::colorWithSRGBRed(NAN, 0, 0), Color::colorWithSRGBRed(0, 0, 0));

    auto image = std::make_shared<Image>(Size{4, 4});
    const Color p1 = Color::colorWithPatternImage(image, {1, 2});
    EXPECT_EQ(p1, Color::colorWithPatternImage(image, {1, 2}));
    EXPECT_NE(p1, Color::colorWithPatternImage(image, {0, 0}));
    // Another image of the same size makes a different pattern, so size alone does not decide
    // equality; the point passed with the image counts as well.
    EXPECT_NE(p1, Color::colorWithPatternImage(std::make_shared<Image>(Size{4, 4}), {1, 2}));
    EXPECT_EQ(p1.numberOfComponents(), 1);
    EXPECT_EQ(p1.alphaComponent(), 1);
}

TEST(Color, HighlightShadowAndBlend)
{
    const Color c = Color::colorWithSRGBRed(0.2, 0.4, 0.6, 0.5);
    auto hi = c.highlightWithLevel(0.25);
    ASSERT_TRUE(hi);
    EXPECT_EQ(hi->colorSpace(), ColorSpace::SRGB);
    // Each component moves a quarter of the way to 1: 0.2 + 0.8·0.25 = 0.4, and alpha 0.5 +
    // 0.5·0.25 = 0.625.
    expectComponentsNear(*hi, {0.4, 0.55, 0.7, 0.625}, 1e-12, "highlight");
    auto sh = c.shadowWithLevel(0.25);
    ASSERT_TRUE(sh);
    // A shadow scales colour by 0.75, so 0.2 becomes 0.15, but alpha still moves towards 1 and
    // ends at 0.625 as in the highlight.
    expectComponentsNear(*sh, {0.15, 0.3, 0.45, 0.625}, 1e-12, "shadow");
    // Levels 0 and 1 (and beyond, limited).
    EXPECT_EQ(*c.highlightWithLevel(0), c);
    expectComponentsNear(*c.highlightWithLevel(1), {1, 1, 1, 1}, 1e-12, "highlight 1");
    // Level 3 is cut to 1, which gives opaque black; unlimited, the components would go negative.
    expectComponentsNear(*c.shadowWithLevel(3), {0, 0, 0, 1}, 1e-12, "shadow 3");

    // The other colour is converted into the receiver's space first.
    auto blend = Color::colorWithSRGBRed(0, 0, 0).blendedColorWithFraction(
        0.5, *Color::colorWithSRGBRed(0.6, 0.2, 0.4).colorUsingColorSpace(ColorSpace::DisplayP3));
    ASSERT_TRUE(blend);
    EXPECT_EQ(blend->colorSpace(), ColorSpace::SRGB);
    // Halfway from black to 0.6, 0.2, 0.4 is 0.3, 0.1, 0.2. The tolerance is wider here because
    // the other colour has been through Display P3 and back.
    expectComponentsNear(*blend, {0.3, 0.1, 0.2, 1}, 1e-4, "blend");

    // Grey with grey stays grey; grey with colour goes to the matching RGB space.
    auto greyHi = Color::colorWithCalibratedWhite(0.2).highlightWithLevel(0.5);
    ASSERT_TRUE(greyHi);
    EXPECT_EQ(greyHi->colorSpace(), ColorSpace::GenericGray);
    // 0.2 + 0.8·0.5 = 0.6, computed on the grey value itself.
    EXPECT_DOUBLE_EQ(greyHi->whiteComponent(), 0.6);
    auto greyRed = Color::colorWithCalibratedWhite(1).blendedColorWithFraction(1, Color::redColor());
    ASSERT_TRUE(greyRed);
    EXPECT_EQ(greyRed->colorSpace(), ColorSpace::GenericRGB);
    // Device grey pairs with sRGB, where calibrated grey above pairs with generic RGB. Halfway
    // from black to red then gives 0.5, 0, 0.
    auto deviceGreyRed = Color::colorWithDeviceWhite(0).blendedColorWithFraction(0.5, Color::redColor());
    ASSERT_TRUE(deviceGreyRed);
    EXPECT_EQ(deviceGreyRed->colorSpace(), ColorSpace::SRGB);
    expectComponentsNear(*deviceGreyRed, {0.5, 0, 0, 1}, 1e-9, "device grey blend");

    // A pattern has no components to mix or convert, so these calls return an empty optional,
    // whether it is the receiver or the argument. srgbComponents() cannot signal failure that way
    // and returns a default RGBA.
    const Color pattern = Color::colorWithPatternImage(std::make_shared<Image>(), {});
    EXPECT_FALSE(pattern.highlightWithLevel(0.5));
    EXPECT_FALSE(c.blendedColorWithFraction(0.5, pattern));
    EXPECT_FALSE(pattern.colorUsingColorSpace(ColorSpace::SRGB));
    EXPECT_EQ(pattern.srgbComponents(), RGBA{});
}

TEST(Color, ComponentAccessors)
{
    const Color grey = Color::colorWithCalibratedWhite(0.25, 0.5);
    // A grey counts white and alpha. Its red and blue accessors still work and return the white
    // value.
    EXPECT_EQ(grey.numberOfComponents(), 2);
    EXPECT_EQ(grey.redComponent(), 0.25);
    EXPECT_EQ(grey.blueComponent(), 0.25);
    const Color c = Color::colorWithCalibratedRed(0.1, 0.2, 0.3, 0.4);
    double comps[4];
    c.getComponents(comps);
    // Components are written in the order red, green, blue, alpha.
    EXPECT_EQ(comps[2], 0.3);
    EXPECT_EQ(comps[3], 0.4);
    EXPECT_EQ(c.colorWithAlphaComponent(1).alphaComponent(), 1);
    EXPECT_EQ(c.colorWithAlphaComponent(1).redComponent(), 0.1);
    EXPECT_EQ(colorSpaceFromName(QStringLiteral("DisplayP3")), ColorSpace::DisplayP3);
    // An unknown name yields an empty optional, not a default space.
    EXPECT_FALSE(colorSpaceFromName(QStringLiteral("CMYK")));
    EXPECT_EQ(Color::redColor().description(), QStringLiteral("sRGB 1 0 0 1"));
}

TEST(Color, ConversionsAreThreadSafe)
{
    const ColorSpace spaces[] = {ColorSpace::DisplayP3, ColorSpace::GenericRGB, ColorSpace::LinearSRGB,
                                 ColorSpace::GenericGray};
    // Adding t to i makes threads at the same step work on different spaces, so conversions of
    // different kinds overlap. Grey loses the colour on the way, which does no harm because the
    // result is compared with the same trip made on one thread, not with the input.
    auto convert = [&spaces](int t, int i) {
        const Color c = Color::colorWithSRGBRed(i / 200.0, 0.5, 1 - i / 200.0);
        auto there = c.colorUsingColorSpace(spaces[(t + i) % 4]);
        auto back = there ? there->colorUsingColorSpace(ColorSpace::SRGB) : std::nullopt;
        return back ? *back : Color();
    };
    // Results on one thread first, then the same work on eight at once.
    std::vector<std::vector<Color>> expected(8);
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 200; ++i)
            expected[size_t(t)].push_back(convert(t, i));
    // Each thread writes only its own element, so no lock is needed, and the checks themselves run
    // on the main thread.
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while the threads run; the rest is
        // captured by reference and must outlive them.
        threads.emplace_back([t, &failures, &expected, &convert] {
            for (int i = 0; i < 200; ++i)
                if (convert(t, i) != expected[size_t(t)][size_t(i)])
                    ++failures[size_t(t)];
        });
    }
    // Joining first makes the counters final before they are read, and ends the threads before the
    // locals they refer to go away.
    for (auto& t : threads)
        t.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}
