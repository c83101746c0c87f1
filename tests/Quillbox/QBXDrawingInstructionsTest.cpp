// The instructions that paint and draw: colours and their derivations,
// gradients, shadows, images, fonts and text, paths and rounded rectangles,
// the graphics state and nested symbols.

#include "QBXTestSupport.h"

#include "Quillbox/QBX/QBXPaint.h"
#include "Quillbox/QBX/QBXPaths.h"

#include "foundation/NRVTextStoragePool.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/CairoBitmap.h"
#include "platform/CairoPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include <cairo.h>

#include <cmath>
#include <numbers>

using namespace qbxtest;
using platform::Bitmap;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Ends the calling test when a helper program is not installed: a failure where CI is "true", a
// skip elsewhere, so a build server cannot pass by quietly leaving the check out. FAIL and
// GTEST_SKIP return from the function they stand in, so the macro belongs directly in a test body;
// inside a helper it would only leave the helper. The path must be a string literal because
// QStringLiteral takes nothing else.
#define REQUIRE_TOOL(path)                                                                 \
    do {                                                                                   \
        if (!QFile::exists(QStringLiteral(path))) {                                        \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                       \
                FAIL() << path << " is missing";                                           \
            GTEST_SKIP() << path << " is missing";                                         \
        }                                                                                  \
    } while (0)

// The item left on top after the program (without its Halt) ran.
template <class Check>
void withResult(const QByteArray& program, Check check, const char* name, QBXInterpreterContext* host = nullptr,
                bool flipped = false)
{
    // The context is created before the machine, so it outlives the machine that was given it. The
    // program must come without its own Halt and must leave at least one item on the stack.
    auto context = scratchContext();
    QBXMachine::Arguments a = arguments(*context, nullptr, host);
    a.flipped = flipped;
    QBXMachine m(program + QByteArray(1, char(QBXInstructionHalt)), a);
    // The appended Halt sits at offset program.size(), so stepping to that offset runs the whole
    // program but not the Halt. The machine is then still unfinished and its stack can be read. A
    // failed assertion here returns from this helper alone, and the check is not called.
    stepTo(m, quint64(program.size()));
    ASSERT_FALSE(m.isFinished()) << name;
    ASSERT_GE(m.top(), 0) << name;
    check(m.stackItem(m.top()));
}

// The item type and the colour pointer are asserted separately because an item can lack a colour,
// as the missing-name case below shows. Wanted components may lie outside 0 to 1, since MakeColor
// keeps them unclamped. Callers pass a wider tolerance where a colour space conversion is
// involved.
void expectRGBA(const QBXStackItem& item, std::array<double, 4> want, const char* name, double tolerance = 1e-12)
{
    ASSERT_EQ(item.itemType, QBXStackItemTypeColor) << name;
    ASSERT_TRUE(item.color()) << name;
    double c[4];
    item.color()->getComponents(c);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(c[i], want[size_t(i)], tolerance) << name << " component " << i;
}

Bitmap render(int w, int h, const std::function<void(platform::Context&)>& draw, bool flipped = false)
{
    // Pixel row 0 of the bitmap is the top of the picture in both orientations; flipped only
    // decides which way y runs for the drawing code. A caller that runs a program must give the
    // interpreter the same flipped value, or the two would disagree about which way is up.
    Bitmap b(w, h);
    auto c = platform::Context::bitmapContext(b, 1, flipped);
    draw(*c);
    // The context is finished before the bitmap is returned, so callers compare pixels only once
    // drawing is over.
    c->finish();
    return b;
}

quint64 runInto(platform::Context& c, const QByteArray& program, QBXInterpreterContext* host = nullptr,
                bool flipped = false, bool isIOS7 = false)
{
    // Runs a complete program, Halt included, in sRGB at display scale 1 and returns the
    // interpreter's result flags. Tests that need another scale build a QBXMachine themselves, as
    // StateClamps does.
    return QBXInterpret(program, c, platform::ColorSpace::SRGB, {}, 1, flipped, host, isIOS7);
}

} // namespace

// ---- colours ----------------------------------------------------------------

TEST(QBXPaintInstructions, ColorDerivations)
{
    struct Case {
        const char* name;
        std::function<void(Program&)> build;
        std::array<double, 4> want;
    };
    // Highlight moves each component toward 1 by the fraction: 0.2 becomes 0.2 + 0.8 × 0.5 = 0.6,
    // and alpha 0.5 becomes 0.75. Shadow multiplies the colour by 1 − 0.5, giving 0.1 from 0.2,
    // yet still moves alpha toward 1. Blend takes 0.75 of the first colour and 0.25 of the second.
    // A hue above 1 wraps round, while a negative one gives black with the alpha kept.
    const Case cases[] = {
        {"MakeColor unclamped", [](Program& p) { p.color(1.5, -0.5, 0.25, 1); }, {1.5, -0.5, 0.25, 1}},
        {"highlight", [](Program& p) { p.color(0.2, 0.4, 0.6, 0.5).num(0.5).op(QBXInstructionColorWithHighlight); },
         {0.6, 0.7, 0.8, 0.75}},
        {"shadow", [](Program& p) { p.color(0.2, 0.4, 0.6, 0.5).num(0.5).op(QBXInstructionColorWithShadow); },
         {0.1, 0.2, 0.3, 0.75}},
        {"alpha", [](Program& p) { p.color(0.2, 0.4, 0.6, 0.5).num(0.25).op(QBXInstructionColorWithAlpha); },
         {0.2, 0.4, 0.6, 0.25}},
        {"blend", [](Program& p) { p.color(1, 0, 0, 1).num(0.25).color(0, 0, 1, 1).op(QBXInstructionColorBlend); },
         {0.75, 0, 0.25, 1}},
        {"hue 1.25 is hue 0.25",
         [](Program& p) { p.color(1, 0, 0, 0.5).num(1.25).op(QBXInstructionColorWithHue); }, {0.5, 1, 0, 0.5}},
        {"hue 0.25", [](Program& p) { p.color(1, 0, 0, 0.5).num(0.25).op(QBXInstructionColorWithHue); },
         {0.5, 1, 0, 0.5}},
        {"hue -0.1 is black", [](Program& p) { p.color(1, 0, 0, 0.5).num(-0.1).op(QBXInstructionColorWithHue); },
         {0, 0, 0, 0.5}},
        {"saturation", [](Program& p) { p.color(1, 0, 0, 1).num(0.5).op(QBXInstructionColorWithSaturation); },
         {1, 0.5, 0.5, 1}},
        {"brightness", [](Program& p) { p.color(1, 0, 0, 1).num(0.5).op(QBXInstructionColorWithBrightness); },
         {0.5, 0, 0, 1}},
        {"shadow colour", [](Program& p) {
             // MakeShadow takes the colour from below the three numbers, so reading the colour
             // back checks that the numbers were not mixed up with it.
             p.color(0.1, 0.2, 0.3, 1).num(1).num(2).num(3).op(QBXInstructionMakeShadow).op(QBXInstructionShadowAccessColor);
         },
         {0.1, 0.2, 0.3, 1}},
    };
    // Every case gets a fresh Program, so offsets and operands of one case cannot leak into the
    // next.
    for (const Case& c : cases) {
        Program p;
        c.build(p);
        withResult(p.bytes(), [&](const QBXStackItem& item) { expectRGBA(item, c.want, c.name); }, c.name);
    }
    // The alpha accessor leaves a number instead of a colour, so expectRGBA cannot be used. The
    // comparison is exact because 0.4 is only stored and read back, with no arithmetic on the way.
    Program alpha;
    alpha.color(0.1, 0.2, 0.3, 0.4).op(QBXInstructionColorAccessAlpha);
    withResult(alpha.bytes(), [](const QBXStackItem& item) { EXPECT_EQ(item.num(), 0.4); }, "ColorAccessAlpha");
}

TEST(QBXPaintInstructions, DerivationsOfGreyAndPatternColours)
{
    // The fake host answers name lookups from its maps, so each program below reaches its colour
    // or image through the same instructions a real document would use.
    FakeHost host;
    host.colors[QStringLiteral("grey")] = std::make_shared<const Color>(Color::colorWithDeviceWhite(0.5, 1));
    Bitmap tile(2, 2);
    tile.fill(0xFF00FF00);
    host.images[QStringLiteral("tile")] = tile;
    // A grey colour is converted into the run's space before it is derived from.
    Program grey;
    // A highlight of 0 leaves the components as they are, so a difference from 0.5 could only come
    // from the conversion out of grey. That conversion is why the tolerance is 1e-6 here.
    grey.string(QStringLiteral("grey")).op(QBXInstructionColorWithName).num(0).op(QBXInstructionColorWithHighlight);
    withResult(grey.bytes(), [](const QBXStackItem& item) { expectRGBA(item, {0.5, 0.5, 0.5, 1}, "grey", 1e-6); }, "grey",
               &host);
    // A pattern colour has no components to derive from: it passes unchanged.
    Program pattern;
    pattern.string(QStringLiteral("tile")).op(QBXInstructionImageWithName).op(QBXInstructionMakePatternColor)
        .num(0.5).op(QBXInstructionColorWithHue);
    withResult(pattern.bytes(), [](const QBXStackItem& item) {
        // The pointer is asserted first because the next line dereferences it; the pattern must
        // survive as a pattern, not turn into an empty colour.
        ASSERT_TRUE(item.color());
        EXPECT_TRUE(item.color()->isPattern());
    }, "pattern", &host);
    // A missing colour stays missing.
    Program missing;
    // The name "nope" has no entry in the host's map. The derivation must still take its number
    // off the stack and must not invent a colour such as black.
    missing.string(QStringLiteral("nope")).op(QBXInstructionColorWithName).num(0.5).op(QBXInstructionColorWithShadow);
    withResult(missing.bytes(), [](const QBXStackItem& item) { EXPECT_FALSE(item.color()); }, "missing", &host);
}

TEST(QBXPaintInstructions, HSBOfNamedColours)
{
    struct Case {
        double r, g, b;
        double hue, saturation, brightness;
    };
    // Pure blue lies at 4/6 of the colour circle, hence hue 2/3. For grey the largest and smallest
    // components are equal, so hue and saturation are 0 and only the brightness 0.5 remains. Black
    // is the case where dividing by the largest component would be a division by zero. Only the
    // hue needs a tolerance, since 2/3 has no exact double.
    const Case cases[] = {{1, 0, 0, 0, 1, 1}, {0, 0, 1, 2.0 / 3, 1, 1}, {0.5, 0.5, 0.5, 0, 0, 0.5}, {0, 0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        const QBXHSBA hsba = QBXColorGetHSBA(c.r, c.g, c.b, 0.7);
        EXPECT_NEAR(hsba.hue, c.hue, 1e-12);
        EXPECT_EQ(hsba.saturation, c.saturation);
        EXPECT_EQ(hsba.brightness, c.brightness);
        EXPECT_EQ(hsba.alpha, 0.7);
    }
}

TEST(QBXPaintInstructions, HSBAgreesWithPythonColorsys)
{
    REQUIRE_TOOL("/usr/bin/python3");
    // The fixed seed gives the same colours on every run, so a failing index can be reproduced.
    // generateDouble stays in the range from 0 up to but not including 1, so no new hue needs
    // wrapping here; ColorDerivations covers hues outside that range.
    QRandomGenerator random(122);
    std::vector<std::array<double, 4>> cases;  // r, g, b, new hue
    for (int i = 0; i < 200; ++i)
        cases.push_back({random.generateDouble(), random.generateDouble(), random.generateDouble(),
                         random.generateDouble()});
    // Random triples hardly ever have equal components, so a pure red and an exact grey are added
    // by hand. The grey has no hue of its own, and a new hue must leave it grey.
    cases.push_back({1, 0, 0, 0.5});
    cases.push_back({0.3, 0.3, 0.3, 0.1});
    QByteArray input;
    // Seventeen significant digits are enough for a double to survive the trip through text, so
    // Python starts from exactly the same values.
    for (const auto& c : cases)
        input += QByteArray::number(c[0], 'g', 17) + ' ' + QByteArray::number(c[1], 'g', 17) + ' '
                 + QByteArray::number(c[2], 'g', 17) + ' ' + QByteArray::number(c[3], 'g', 17) + '\n';
    // For each input line the script prints six fields: hue, saturation and value of the colour,
    // then red, green and blue after the hue is replaced by the fourth input. repr prints enough
    // digits to read the same double back.
    const QString script = QStringLiteral(
        "import colorsys, sys\n"
        "for line in sys.stdin:\n"
        "    r, g, b, nh = map(float, line.split())\n"
        "    h, s, v = colorsys.rgb_to_hsv(r, g, b)\n"
        "    print(repr(h), repr(s), repr(v), *map(repr, colorsys.hsv_to_rgb(nh, s, v)))\n");
    QByteArray out;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, &out, input),
              0);
    // Trimming drops the final newline, which split would otherwise turn into an extra empty line.
    // The size check after it protects the indexing in the loop.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const QList<QByteArray> f = lines[qsizetype(i)].split(' ');
        ASSERT_EQ(f.size(), 6);
        QBXHSBA hsba = QBXColorGetHSBA(c[0], c[1], c[2], 1);
        EXPECT_NEAR(hsba.hue, f[0].toDouble(), 1e-9) << i;
        EXPECT_NEAR(hsba.saturation, f[1].toDouble(), 1e-9) << i;
        EXPECT_NEAR(hsba.brightness, f[2].toDouble(), 1e-12) << i;
        // Only the hue is replaced; saturation and brightness stay as computed above. This mirrors
        // the script's hsv_to_rgb(nh, s, v), so the conversion back is tested on the same inputs.
        hsba.hue = c[3];
        double rgb[4];
        QBXColorCreateWithHSBA(platform::ColorSpace::SRGB, hsba).getComponents(rgb);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rgb[k], f[3 + k].toDouble(), 1e-9) << i;
    }
}

// ---- gradients -----------------------------------------------------------------

TEST(QBXPaintInstructions, MakeGradientAndTheResultFlag)
{
    struct Case {
        const char* name;
        double secondAlpha;
        quint64 flag;
    };
    // The result flag reports a gradient stop that is not fully opaque. Alpha 0.999 is included
    // because even a slight transparency has to count, with no rounding up to opaque.
    const Case cases[] = {{"opaque stops", 1, 0}, {"alpha 0.999", 0.999, 1}, {"alpha 0", 0, 1}};
    for (const Case& c : cases) {
        Program p;
        // All colours are pushed first, then all locations in the same order, and the count says
        // how many of each to take. Set then removes the gradient, so the stack is empty at Halt.
        p.color(1, 0, 0, 1).color(0, 0, 1, c.secondAlpha).num(0).num(1).count(QBXInstructionMakeGradient, 2)
            .id(QBXInstructionSet, 0).halt();
        auto context = scratchContext();
        EXPECT_EQ(runInto(*context, p.bytes()), c.flag) << c.name;
    }
    // The middle stop sits at 0.25 instead of halfway, so locations that were ignored and spread
    // evenly would show up as 0.5.
    Program g;
    g.color(1, 0, 0, 1).color(0, 1, 0, 1).color(0, 0, 1, 1).num(0).num(0.25).num(1)
        .count(QBXInstructionMakeGradient, 3);
    withResult(g.bytes(), [](const QBXStackItem& item) {
        ASSERT_TRUE(item.gradient());
        ASSERT_EQ(item.gradient()->numberOfColorStops(), 3);
        EXPECT_EQ(item.gradient()->stops()[1].location, 0.25);
    }, "three stops");
    // No stops: a clear gradient.
    Program none;
    // A count of 0 takes nothing from the stack. The result must be a real gradient object without
    // stops, not a missing one.
    none.count(QBXInstructionMakeGradient, 0);
    withResult(none.bytes(), [](const QBXStackItem& item) {
        ASSERT_TRUE(item.gradient());
        EXPECT_EQ(item.gradient()->numberOfColorStops(), 0);
    }, "no stops");
}

TEST(QBXPaintInstructions, AngleGradientSpansTheClipPath)
{
    struct Case {
        double angle;
        Point start, end;
    };
    // The clip box has its centre at (60, 45). At 0 degrees the line runs through the centre from
    // the left edge, x = 10, to the right edge, x = 110; at 90 degrees it runs from y = 20 to y =
    // 70; 180 degrees swaps the ends of the first case. The tolerance absorbs the rounding of sine
    // and cosine.
    const Case cases[] = {{0, {10, 45}, {110, 45}}, {90, {60, 20}, {60, 70}}, {180, {110, 45}, {10, 45}}};
    const platform::BezierPath clip = platform::BezierPath::bezierPathWithRect(Rect(10, 20, 100, 50));
    for (const Case& c : cases) {
        Point start, end;
        QBXAngleGradientPoints(clip, c.angle, &start, &end);
        EXPECT_NEAR(start.x, c.start.x, 1e-9) << c.angle;
        EXPECT_NEAR(start.y, c.start.y, 1e-9) << c.angle;
        EXPECT_NEAR(end.x, c.end.x, 1e-9) << c.angle;
        EXPECT_NEAR(end.y, c.end.y, 1e-9) << c.angle;
    }
    // Through a program: the same pixels as the two-point gradient between those ends.
    const platform::Gradient gradient(Color::blackColor(), Color::whiteColor());
    FakeHost host;
    host.gradients[QStringLiteral("g")] = std::make_shared<const platform::Gradient>(gradient);
    Program p;
    // The clip instruction leaves its path on the stack, so Set 0 removes it before the gradient
    // and its angle are pushed.
    p.rect(10, 20, 100, 50).op(QBXInstructionMakePathRect).op(QBXInstructionContextClip).id(QBXInstructionSet, 0)
        .string(QStringLiteral("g")).op(QBXInstructionGradientWithName).num(90).op(QBXInstructionGradientDrawAngle).halt();
    const Bitmap viaProgram = render(120, 80, [&](platform::Context& c) { runInto(c, p.bytes(), &host); });
    // The reference uses the end points worked out above for 90 degrees. Its clip is a plain
    // rectangle, which covers the same pixels as the program's clip path because every edge lies
    // on a whole pixel.
    const Bitmap direct = render(120, 80, [&](platform::Context& c) {
        c.clipToRect(Rect(10, 20, 100, 50));
        c.drawLinearGradient(gradient, {60, 20}, {60, 70},
                             platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    });
    EXPECT_TRUE(viaProgram.hasSamePixels(direct));
    // Without a clip path nothing is drawn.
    Program noClip;
    // The angle gradient takes its end points from the clip path, so with no clip path there is no
    // line to draw along. A new bitmap is fully transparent, and equality with one shows that no
    // pixel was touched.
    noClip.string(QStringLiteral("g")).op(QBXInstructionGradientWithName).num(0).op(QBXInstructionGradientDrawAngle).halt();
    const Bitmap empty = render(20, 20, [&](platform::Context& c) { runInto(c, noClip.bytes(), &host); });
    EXPECT_TRUE(empty.hasSamePixels(Bitmap(20, 20)));
}

// ---- images ---------------------------------------------------------------------

TEST(QBXPaintInstructions, ImageDrawSingleSnapsAndFlips)
{
    FakeHost host;
    Bitmap red(1, 1);
    red.fill(0xFFFF0000);
    host.images[QStringLiteral("red")] = red;
    host.densities[QStringLiteral("red")] = 1;
    struct Case {
        bool flipped;
        int pixelX, pixelRow;
    };
    // (10.2, 5.7) draws at (11, 5) in y-up space (row 20 − 1 − 5 of a 20-high bitmap) and at (11, 6) flipped.
    const Case cases[] = {{false, 11, 14}, {true, 11, 6}};
    for (const Case& c : cases) {
        Program p;
        p.string(QStringLiteral("red")).op(QBXInstructionImageWithName).num(10.2).num(5.7).num(1).num(1)
            .op(QBXInstructionImageDrawSingle).halt();
        // The same flipped value goes to the interpreter and to the context. The interpreter picks
        // the rounding direction from it, the context the direction of y.
        const Bitmap out = render(20, 20, [&](platform::Context& ctx) {
            QBXInterpret(p.bytes(), ctx, platform::ColorSpace::SRGB, {}, 1, c.flipped, &host, false);
        }, c.flipped);
        EXPECT_EQ(out.pixelPremultiplied(c.pixelX, c.pixelRow), 0xFFFF0000u) << c.flipped;
        // Counting the painted pixels shows that the image was snapped to the grid. Drawn at 10.2
        // and 5.7 without snapping, it would spill faintly into neighbouring pixels and the count
        // would exceed one.
        int painted = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                painted += out.pixelPremultiplied(x, y) != 0;
        EXPECT_EQ(painted, 1) << c.flipped;
    }
}

TEST(QBXPaintInstructions, ImagesTileAndMeasure)
{
    FakeHost host;
    Bitmap blue(40, 40);
    blue.fill(0xFF0000FF);
    host.images[QStringLiteral("b")] = blue;
    host.densities[QStringLiteral("b")] = 2;
    Program size;
    // The size accessor answers the pixel size, 40 by 40. The density of 2 set above does not
    // halve it.
    size.string(QStringLiteral("b")).op(QBXInstructionMakeImage).op(QBXInstructionImageAccessSize);
    withResult(size.bytes(), [](const QBXStackItem& item) { EXPECT_EQ(item.size(), (platform::Size{40, 40})); },
               "size", &host);
    // Density 2, origin x 5: 20-unit tiles from x = 5; the clip limits the tiling.
    Program tiled;
    // The clip ends at x = 30 while the image rectangle reaches x = 45. Pixel 10 lies in the first
    // tile, and pixel 35 would be covered by a later tile if the clip did not hold.
    tiled.rect(0, 0, 30, 10).op(QBXInstructionContextClipRect).string(QStringLiteral("b"))
        .op(QBXInstructionImageWithName).num(5).num(0).num(40).num(40).op(QBXInstructionImageDrawTiled).halt();
    const Bitmap out = render(40, 10, [&](platform::Context& c) { runInto(c, tiled.bytes(), &host); });
    EXPECT_EQ(out.pixelPremultiplied(10, 5), 0xFF0000FFu);
    EXPECT_EQ(out.pixelPremultiplied(35, 5), 0u);  // outside the clip
    // A density of 0 or less counts as 1; a missing image draws nothing.
    host.densities[QStringLiteral("b")] = -3;
    // With density 1 the image covers 40 units, columns 0 to 39 of the bottom rows, so pixel 39 is
    // blue and 41 is empty. Had the earlier density of 2 stayed in force, the image would end at
    // column 19. The missing image is drawn last in the same program, which must run on without
    // it.
    Program single;
    single.string(QStringLiteral("b")).op(QBXInstructionImageWithName).num(0).num(0).num(40).num(40)
        .op(QBXInstructionImageDrawSingle).string(QStringLiteral("none")).op(QBXInstructionImageWithName).num(0).num(0)
        .num(4).num(4).op(QBXInstructionImageDrawSingle).halt();
    const Bitmap s = render(50, 50, [&](platform::Context& c) { runInto(c, single.bytes(), &host); });
    EXPECT_EQ(s.pixelPremultiplied(39, 49), 0xFF0000FFu);
    EXPECT_EQ(s.pixelPremultiplied(41, 49), 0u);
}

// ---- fonts and text ------------------------------------------------------------

TEST(QBXDrawingInstructions, MakeFontSizes)
{
    struct Case {
        const char* name;
        double size;
        double want;
    };
    // A NaN size is 0: the platform's default size.
    const Case cases[] = {{"below 3", 1, 3}, {"normal", 14, 14}, {"NaN", std::nan(""), -1}};
    for (const Case& c : cases) {
        // The second name stands for a font that is not installed. The instruction must still
        // deliver a usable font, and with the same size rules as for a known name.
        for (const QString& name : {QStringLiteral("Helvetica"), QStringLiteral("NoSuchFont-Regular")}) {
            Program p;
            p.string(name).exactDouble(c.size).op(QBXInstructionMakeFont);
            withResult(p.bytes(), [&](const QBXStackItem& item) {
                ASSERT_EQ(item.itemType, QBXStackItemTypeFont);
                ASSERT_TRUE(item.font());
                EXPECT_FALSE(item.font()->isNull()) << c.name;
                if (c.want > 0) {
                    EXPECT_EQ(item.font()->pointSize(), c.want) << c.name;
                } else {
                    EXPECT_GT(item.font()->pointSize(), 3) << c.name;
                }
            }, c.name);
        }
    }
}

TEST(QBXDrawingInstructions, TextIsDrawnAsTheLayoutPlacesIt)
{
    const platform::Font font = platform::Font::fontWithName(QStringLiteral("Helvetica"), 14);
    const Rect box(4, 6, 80, 30);
    const Color ink = Color::colorWithRed(0.1, 0.3, 0.7, 1);
    for (bool flipped : {false, true}) {
        Program p;
        // StringDraw takes its operands in the order text, box, font, alignment, colour. Alignment
        // value 2 is centred, matching the alignment used for the direct drawing below.
        p.string(QStringLiteral("Hello world")).rect(box.origin.x, box.origin.y, box.size.width, box.size.height)
            .string(QStringLiteral("Helvetica")).num(14).op(QBXInstructionMakeFont)
            .byteOp(QBXInstructionEnumHorizontalTextAlignment, 2).color(0.1, 0.3, 0.7, 1).op(QBXInstructionStringDraw)
            .halt();
        const Bitmap viaProgram =
            render(100, 50, [&](platform::Context& c) { runInto(c, p.bytes(), nullptr, flipped); }, flipped);
        const Bitmap direct = render(100, 50, [&](platform::Context& c) {
            NRVTextStoragePool::useTextStorageWithWithText(
                QStringLiteral("Hello world"), ink, font, platform::TextAlignment::Center,
                platform::LineBreakMode::WordWrapping, box.size, [&](const platform::TextLayout& layout) {
                    // The layout is placed by its top edge. In a flipped context that is the box's
                    // origin, y = 6; with y pointing up it is the upper edge of the box, 6 + 30 =
                    // 36.
                    c.drawText(layout, flipped ? box.origin : Point{box.origin.x, box.maxY()}, flipped);
                });
        }, flipped);
        EXPECT_TRUE(viaProgram.hasSamePixels(direct)) << flipped;
        // Two blank bitmaps would pass the comparison above, so this line makes sure that some
        // text was really drawn.
        EXPECT_FALSE(viaProgram.hasSamePixels(Bitmap(100, 50))) << flipped;
    }
    Program measure;
    // An empty string must measure as a rectangle of width 0 even though 100 by 40 is available.
    // The height is left unchecked.
    measure.string(QString()).size(100, 40).string(QStringLiteral("Helvetica")).num(12).op(QBXInstructionMakeFont)
        .byteOp(QBXInstructionEnumHorizontalTextAlignment, 0).op(QBXInstructionStringBoundingRect);
    withResult(measure.bytes(), [](const QBXStackItem& item) {
        ASSERT_EQ(item.itemType, QBXStackItemTypeRect);
        EXPECT_EQ(item.rect().size.width, 0);
    }, "empty text");
}

// ---- paths ------------------------------------------------------------------------

TEST(QBXDrawingInstructions, PathMakersSanitise)
{
    struct Case {
        const char* name;
        std::function<void(Program&)> build;
        Rect bounds;
    };
    const double nan = std::nan("");
    // A negative width becomes 0 and the origin stays where it was. A NaN coordinate becomes 0
    // while its neighbours are kept, so the path moved to (NaN, 3) starts at (0, 3), and with the
    // line to (4, 5) its box is (0, 3, 4, 2).
    const Case cases[] = {
        {"negative width", [](Program& p) { p.rect(10, 10, -5, 20).op(QBXInstructionMakePathRect); }, Rect(10, 10, 0, 20)},
        {"NaN origin", [&](Program& p) { p.exactDouble(nan).num(1).num(4).num(4).op(QBXInstructionMakeRect).op(QBXInstructionMakePathOval); },
         Rect(0, 1, 4, 4)},
        {"move to NaN x", [&](Program& p) {
             p.op(QBXInstructionMakePath).exactDouble(nan).num(3).op(QBXInstructionPathMoveTo).num(4).num(5)
                 .op(QBXInstructionPathAddLineTo);
         },
         Rect(0, 3, 4, 2)},
        {"curve", [](Program& p) {
             // Both control points lie at y = 10, so the curve's height is 30·t·(1 − t), which
             // peaks at 7.5 for t = 0.5. The box must follow the curve itself and not the control
             // points.
             p.op(QBXInstructionMakePath).num(0).num(0).op(QBXInstructionPathMoveTo).num(0).num(10).num(10).num(10)
                 .num(10).num(0).op(QBXInstructionPathAddCurveTo).op(QBXInstructionPathClose);
         },
         Rect(0, 0, 10, 7.5)},
    };
    for (const Case& c : cases) {
        Program p;
        c.build(p);
        p.op(QBXInstructionPathGetPathBoundingBox);
        withResult(p.bytes(), [&](const QBXStackItem& item) {
            ASSERT_EQ(item.itemType, QBXStackItemTypeRect) << c.name;
            const Rect r = item.rect();
            EXPECT_NEAR(r.origin.x, c.bounds.origin.x, 1e-9) << c.name;
            EXPECT_NEAR(r.origin.y, c.bounds.origin.y, 1e-9) << c.name;
            EXPECT_NEAR(r.size.width, c.bounds.size.width, 1e-9) << c.name;
            EXPECT_NEAR(r.size.height, c.bounds.size.height, 1e-9) << c.name;
        }, c.name);
    }
    // The same curve measured with PathGetBoundingBox includes the control points, so the height
    // is 10 where the path bounding box above gives 7.5. Swapping the two instructions would
    // change program results.
    Program control;
    control.op(QBXInstructionMakePath).num(0).num(0).op(QBXInstructionPathMoveTo).num(0).num(10).num(10).num(10)
        .num(10).num(0).op(QBXInstructionPathAddCurveTo).op(QBXInstructionPathGetBoundingBox);
    withResult(control.bytes(), [](const QBXStackItem& item) { EXPECT_EQ(item.rect(), Rect(0, 0, 10, 10)); },
               "control points");
}

// A path built in place stays on the stack through fill and stroke and is
// shared with the variable that holds it.
TEST(QBXDrawingInstructions, PathsStayOnTopAndAreShared)
{
    Program p;
    // Set 0 takes the empty path off the stack and Id 0 pushes it back, so from here on the
    // variable and the stack refer to the same path. The drawing instructions consume their colour
    // but leave the path.
    p.op(QBXInstructionMakePath).id(QBXInstructionSet, 0).id(QBXInstructionId, 0).num(1).num(1)
        .op(QBXInstructionPathMoveTo).num(9).num(1).op(QBXInstructionPathAddLineTo).num(9).num(9)
        .op(QBXInstructionPathAddLineTo).op(QBXInstructionPathClose).color(1, 0, 0, 1).op(QBXInstructionPathDrawFill)
        .color(0, 0, 1, 1).op(QBXInstructionPathDrawStroke);
    const quint64 stop = p.length();
    // Set 1 removes the finished path, and Id 0 reads the first variable. If Set or Id made a
    // copy, that variable would still hold the empty path; instead its corners (1, 1) and (9, 9)
    // give the box (1, 1, 8, 8).
    p.id(QBXInstructionSet, 1).id(QBXInstructionId, 0).op(QBXInstructionPathGetBoundingBox);
    const quint64 end = p.length();
    p.id(QBXInstructionSet, 2).halt();
    auto context = scratchContext(10, 10);
    QBXMachine m(p.bytes(), arguments(*context));
    stepTo(m, stop);
    ASSERT_EQ(m.top(), 0);
    EXPECT_EQ(m.stackItem(0).itemType, QBXStackItemTypePath);
    stepTo(m, end);
    EXPECT_EQ(m.stackItem(0).rect(), Rect(1, 1, 8, 8));  // the variable's path was built on
    m.run();
    EXPECT_FALSE(m.stoppedOnFailure());
}

TEST(QBXDrawingInstructions, ArcFollowsTheEllipse)
{
    // (0, 0, 100, 50), 0 to 180 counter-clockwise: the upper half from (100, 25) through (50, 50) to (0, 25).
    const platform::BezierPath open = QBXPathWithArc(Rect(0, 0, 100, 50), 0, 180, false, false);
    ASSERT_GT(open.elementCount(), 1);
    EXPECT_EQ(open.element(0).type, platform::PathElementType::MoveTo);
    EXPECT_NEAR(open.element(0).points[0].x, 100, 1e-9);
    EXPECT_NEAR(open.element(0).points[0].y, 25, 1e-9);
    EXPECT_NEAR(open.currentPoint().x, 0, 1e-9);
    EXPECT_NEAR(open.currentPoint().y, 25, 1e-9);
    EXPECT_NEAR(open.bounds().maxY(), 50, 1e-9);
    // Closing adds two elements to the open arc, a line to the ellipse's centre (50, 25) and a
    // ClosePath, so the result is a pie slice rather than a chord.
    const platform::BezierPath closed = QBXPathWithArc(Rect(0, 0, 100, 50), 0, 180, false, true);
    ASSERT_EQ(closed.elementCount(), open.elementCount() + 2);
    EXPECT_EQ(closed.element(closed.elementCount() - 2).points[0], (Point{50, 25}));
    EXPECT_EQ(closed.element(closed.elementCount() - 1).type, platform::PathElementType::ClosePath);
    // An ellipse without width yields an empty path, which keeps a degenerate rectangle from
    // producing stray geometry.
    EXPECT_TRUE(QBXPathWithArc(Rect(0, 0, 0, 50), 0, 180, false, false).isEmpty());

    // cairo_arc of the same ellipse: every flattened point of ours lies on
    // cairo's curve (and cairo's on ours) within a small distance, and both
    // run the same way.
    struct Case {
        double start, end;
        bool clockwise;
    };
    // The sweeps go both ways and include one longer than half a turn and one that starts below 0,
    // where a wrong choice of direction or a missing wrap of the angle would show.
    const Case cases[] = {{0, 180, false}, {30, 300, false}, {0, 90, true}, {-45, 200, true}};
    for (const Case& c : cases) {
        const Rect r(10, 20, 80, 40);
        // Flattening leaves only points that lie on the curve, so each can be measured against the
        // ellipse. Control points of curve segments would lie off it.
        const platform::BezierPath ours = QBXPathWithArc(r, c.start, c.end, c.clockwise, false).flattened(0.01);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(s);
        cairo_set_tolerance(cr, 0.01);
        cairo_translate(cr, r.midX(), r.midY());
        // cairo draws circles only. A radius of 40 scaled by 40 / 80 = 0.5 in y becomes an ellipse
        // with half-axes 40 and 20, centred on the rectangle.
        cairo_scale(cr, 1, r.size.height / r.size.width);
        // cairo's angles increase from +x toward +y, as the platform's counter-clockwise ones do.
        const double a0 = c.start * std::numbers::pi / 180, a1 = c.end * std::numbers::pi / 180;
        if (c.clockwise)
            cairo_arc_negative(cr, 0, 0, r.size.width / 2, a0, a1);
        else
            cairo_arc(cr, 0, 0, r.size.width / 2, a0, a1);
        // cairo returns path points in the current user space. Resetting the matrix first yields
        // the final coordinates; otherwise they would come back relative to the scaled circle and
        // could not be compared with ours.
        cairo_identity_matrix(cr);
        const platform::BezierPath theirs = platform::fromCairoPath(cairo_copy_path_flat(cr));
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        ASSERT_GT(theirs.elementCount(), 2);
        // The point is scaled to a unit circle, where points of the ellipse have length 1, and the
        // deviation is turned back into units with the half-height of 20. For example, (90, 40)
        // gives u = 1 and v = 0, hence distance 0. The result is an estimate, good enough for the
        // small deviations tested.
        const auto distanceToEllipse = [&](Point p) {
            const double u = (p.x - r.midX()) / (r.size.width / 2), v = (p.y - r.midY()) / (r.size.height / 2);
            return std::fabs(std::hypot(u, v) - 1) * r.size.height / 2;
        };
        for (const auto& e : ours.elements())
            EXPECT_LT(distanceToEllipse(e.points[0]), 0.05) << c.start << " " << c.end;
        // Equal start and end points do not prove an equal direction, since both arcs between two
        // points share them. That is why the midpoint is compared as well.
        const Point ourStart = ours.element(0).points[0], theirStart = theirs.element(0).points[0];
        // cairo hands its path back in 1/256 units.
        EXPECT_NEAR(ourStart.x, theirStart.x, 0.005);
        EXPECT_NEAR(ourStart.y, theirStart.y, 0.005);
        EXPECT_NEAR(ours.currentPoint().x, theirs.currentPoint().x, 0.005) << c.start << " " << c.end;
        EXPECT_NEAR(ours.currentPoint().y, theirs.currentPoint().y, 0.005) << c.start << " " << c.end;
        // The same way round: the midpoints of both runs agree.
        const Point ourMid = ours.element(ours.elementCount() / 2).points[0];
        // The two flattenings place their points differently, so the midpoint is compared with the
        // nearest of cairo's points and may be up to 1 unit away. An arc running the other way
        // round would have its middle on the opposite part of the ellipse.
        double best = 1e9;
        for (const auto& e : theirs.elements())
            best = std::min(best, std::hypot(e.points[0].x - ourMid.x, e.points[0].y - ourMid.y));
        EXPECT_LT(best, 1.0);
    }
}

// Path boxes agree with cairo's extents of the same path.
TEST(QBXDrawingInstructions, BoundingBoxesAgreeWithCairo)
{
    const platform::BezierPath paths[] = {
        platform::BezierPath::bezierPathWithOvalInRect(Rect(3, 4, 50, 20)),
        QBXPathWithArc(Rect(0, 0, 100, 50), 20, 250, false, true),
        QBXPathAddRoundedRectWithCorners(QBXCornerAll, true, 12, Rect(5, 5, 90, 60)),
        QBXPathAddRoundedRectWithCorners(QBXCornerTopLeft | QBXCornerBottomRight, false, 30, Rect(5, 5, 90, 60)),
    };
    for (const platform::BezierPath& path : paths) {
        // The surface is only needed to create a context. cairo's path extents ignore the surface
        // size and the clip, so one pixel is enough for paths far larger than that.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(s);
        // cairo measures curves through straight segments; a tolerance of 0.001 keeps that error
        // well below the 0.01 allowed by the checks.
        cairo_set_tolerance(cr, 0.001);
        platform::appendToCairo(cr, path);
        double x0, y0, x1, y1;
        cairo_path_extents(cr, &x0, &y0, &x1, &y1);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        const Rect box = path.bounds();  // what PathGetPathBoundingBox answers
        EXPECT_NEAR(box.minX(), x0, 0.01);
        EXPECT_NEAR(box.minY(), y0, 0.01);
        EXPECT_NEAR(box.maxX(), x1, 0.01);
        EXPECT_NEAR(box.maxY(), y1, 0.01);
    }
}

// ---- rounded rectangles -------------------------------------------------------------

TEST(QBXRoundedRect, ContinuousBuilders)
{
    struct Case {
        const char* builder;
        Rect rect;
        int elements;
    };
    // With radius 10 a full continuous corner takes up 15.2866483 along each side, so two of them
    // need about 30.57. A has that room in both directions, B only in width, C only in height, and
    // D and E in neither. The element count tells which construction was used, although D and E
    // share the count of 26.
    const Case cases[] = {{"A", Rect(0, 0, 100, 100), 22},
                          {"B", Rect(0, 0, 100, 20), 24},
                          {"C", Rect(0, 0, 20, 100), 23},
                          {"D", Rect(0, 0, 20, 30), 26},
                          {"E", Rect(0, 0, 30, 30), 26}};
    for (const Case& c : cases) {
        const platform::BezierPath path = QBXPathAddRoundedRectWithCorners(QBXCornerAll, true, 10, c.rect);
        EXPECT_EQ(path.elementCount(), c.elements) << c.builder;
        EXPECT_EQ(path.element(path.elementCount() - 1).type, platform::PathElementType::ClosePath) << c.builder;
    }
    // Builder A: the top side starts at (15.2866483, 100) and the corner at (100, 100) ends at (100, 84.7133517).
    const platform::BezierPath a = QBXPathAddRoundedRectWithCorners(QBXCornerAll, true, 10, Rect(0, 0, 100, 100));
    // The numbers belong together: 100 − 15.2866483 = 84.7133517, so the corner uses the same
    // length on the top side as on the right side. Elements 0 to 5 run from the start of the top
    // side to the end of that first corner.
    EXPECT_NEAR(a.element(0).points[0].x, 15.2866483, 1e-9);
    EXPECT_EQ(a.element(0).points[0].y, 100);
    EXPECT_EQ(a.element(5).endPoint().x, 100);
    EXPECT_NEAR(a.element(5).endPoint().y, 84.7133517, 1e-9);
    // Flags 0: each corner becomes a line to the corner point.
    const platform::BezierPath square = QBXPathAddRoundedRectWithCorners(0, true, 10, Rect(0, 0, 100, 100));
    EXPECT_EQ(square.bounds(), Rect(0, 0, 100, 100));
    // The point (0.5, 99.5) lies close to a corner: inside when the corner is square, outside when
    // it is rounded. The test uses it and its mirror images to tell which corners were cut.
    EXPECT_TRUE(square.containsPoint({0.5, 99.5}));
    EXPECT_FALSE(a.containsPoint({0.5, 99.5}));
    // Only the named corner is rounded: flag 8 is (minX, minY).
    const platform::BezierPath one = QBXPathAddRoundedRectWithCorners(QBXCornerBottomLeft, true, 10, Rect(0, 0, 100, 100));
    EXPECT_FALSE(one.containsPoint({0.5, 0.5}));
    EXPECT_TRUE(one.containsPoint({99.5, 0.5}));
    EXPECT_TRUE(one.containsPoint({0.5, 99.5}));
    // A NaN radius is 0.
    EXPECT_EQ(QBXPathAddRoundedRectWithCorners(QBXCornerAll, false, std::nan(""), Rect(0, 0, 10, 10)).bounds(),
              Rect(0, 0, 10, 10));
}

TEST(QBXRoundedRect, ClassicCorners)
{
    // Radius 40 on (0, 0, 100, 50) is limited to 25: the short sides are half circles.
    const platform::BezierPath p = QBXPathAddRoundedRectWithCorners(QBXCornerAll, false, 40, Rect(0, 0, 100, 50));
    EXPECT_EQ(p.element(0).type, platform::PathElementType::MoveTo);
    EXPECT_NEAR(p.element(0).points[0].x, 0, 1e-9);
    EXPECT_NEAR(p.element(0).points[0].y, 25, 1e-9);
    EXPECT_TRUE(p.containsPoint({25, 25}));
    // The limited radius puts the corner's centre at (25, 25). The point (2, 2) is about 32.5 away
    // from it, more than 25, and so lies outside the rounded shape.
    EXPECT_FALSE(p.containsPoint({2, 2}));
    const Rect b = p.bounds();
    EXPECT_NEAR(b.size.width, 100, 1e-9);
    EXPECT_NEAR(b.size.height, 50, 1e-9);
    // Flags 0: the plain rectangle from (0, 0), counter-clockwise.
    const platform::BezierPath plain = QBXPathAddRoundedRectWithCorners(0, false, 10, Rect(0, 0, 100, 50));
    ASSERT_EQ(plain.elementCount(), 5);
    const Point want[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(plain.element(i).points[0], want[i]) << i;
    // A positive winding number at the centre confirms that the outline runs counter-clockwise.
    // This matters once the path is combined with others under the non-zero rule.
    EXPECT_GT(plain.windingNumberAtPoint({50, 25}), 0);
}

TEST(QBXRoundedRect, FlippedRunsMirrorTheCorners)
{
    // Flag 1 (top-left) in a flipped run is still the top-left corner on screen.
    Program p;
    // The program names the corner as seen on screen. With y pointing up the top-left corner is at
    // (minX, maxY), in a flipped run at (minX, minY), so the same program must build a different
    // path in each run.
    p.rect(0, 0, 20, 20).byteOp(QBXInstructionEnumCorners, QBXCornerTopLeft).num(10)
        .op(QBXInstructionMakePathRoundedRectCorners).color(0, 0, 0, 1).op(QBXInstructionPathDrawFill)
        .id(QBXInstructionSet, 0).halt();
    for (bool flipped : {false, true}) {
        const Bitmap out = render(20, 20, [&](platform::Context& c) { runInto(c, p.bytes(), nullptr, flipped); }, flipped);
        // Even the inner corner of pixel (0, 0) is about 12.7 from the arc's centre, more than the
        // radius of 10. The pixel is therefore entirely outside and its alpha is exactly 0, with
        // no antialiasing to allow for.
        EXPECT_EQ(out.pixelRGBA8(0, 0).a, 0) << flipped;          // the screen's top-left is rounded
        EXPECT_EQ(out.pixelRGBA8(19, 19).a, 255) << flipped;      // the others are square
        EXPECT_EQ(out.pixelRGBA8(0, 19).a, 255) << flipped;
    }
}

// ---- graphics state ---------------------------------------------------------------------

TEST(QBXDrawingInstructions, StateClamps)
{
    struct Case {
        const char* name;
        std::function<void(Program&)> build;
        std::function<void(platform::Context&)> check;
    };
    // Each check reads the context itself, because these instructions change state and leave no
    // result on the stack. Scales are kept away from 0, where the matrix could not be inverted:
    // both 0 and −0 become 0.001, and NaN becomes −0.001.
    const Case cases[] = {
        {"ContextScale (0, -0)", [](Program& p) { p.num(0).exactDouble(-0.0).op(QBXInstructionContextScale); },
         [](platform::Context& c) {
             EXPECT_DOUBLE_EQ(c.ctm().a, 0.001);
             EXPECT_DOUBLE_EQ(c.ctm().d, -0.001);  // the bitmap's own y flip times 0.001
         }},
        {"ContextScale NaN, inf", [](Program& p) { p.exactDouble(std::nan("")).num(2).op(QBXInstructionContextScale); },
         [](platform::Context& c) { EXPECT_DOUBLE_EQ(c.ctm().a, -0.001); }},
        {"alpha 1.5", [](Program& p) { p.num(1.5).op(QBXInstructionContextSetAlpha); },
         [](platform::Context& c) { EXPECT_EQ(c.alpha(), 1); }},
        {"alpha -2", [](Program& p) { p.num(-2).op(QBXInstructionContextSetAlpha); },
         [](platform::Context& c) { EXPECT_EQ(c.alpha(), 0); }},
        {"line width -3", [](Program& p) { p.num(-3).op(QBXInstructionContextSetLineWidth); },
         [](platform::Context& c) { EXPECT_EQ(c.lineWidth(), 0); }},
        {"translate NaN", [](Program& p) { p.exactDouble(std::nan("")).num(2).op(QBXInstructionContextTranslate); },
         [](platform::Context& c) {
             // The NaN offset counts as 0, and the valid offset beside it must not be spoiled, so
             // the matrix stays finite in y too.
             EXPECT_EQ(c.ctm().tx, 0);
             EXPECT_TRUE(std::isfinite(c.ctm().ty));
         }},
        {"shadow scaled", [](Program& p) {
             p.color(0, 0, 0, 1).num(2).num(-3).num(4).op(QBXInstructionMakeShadow).op(QBXInstructionContextSetShadow);
         },
         [](platform::Context& c) {
             // Shadow values are stored in program units and scaled when they are set on the
             // context. At display scale 2 the offset (2, −3) becomes (4, −6) and the blur 4
             // becomes 8.
             ASSERT_TRUE(c.shadow());
             EXPECT_EQ(c.shadow()->shadowOffset(), (platform::Size{4, -6}));
             EXPECT_EQ(c.shadow()->shadowBlurRadius(), 8);
         }},
        {"blend mode", [](Program& p) { p.byteOp(QBXInstructionEnumBlendMode, 16).op(QBXInstructionContextSetBlendMode); },
         [](platform::Context& c) { EXPECT_EQ(c.blendMode(), platform::BlendMode::Clear); }},
    };
    for (const Case& c : cases) {
        Program p;
        c.build(p);
        // The offset is taken before Halt is appended. The run is stopped there, so the state is
        // inspected while it is still in force.
        const quint64 stop = p.length();
        p.halt();
        auto context = scratchContext();
        QBXMachine::Arguments a = arguments(*context);
        a.displayScale = 2;
        QBXMachine m(p.bytes(), a);
        stepTo(m, stop);
        ASSERT_FALSE(m.isFinished()) << c.name;
        c.check(*context);
    }
    // The number of the blend mode also decides the result flag: 16 and 27 set it, 0 and 15 leave
    // it clear. Testing 15 and 16 side by side pins the change between them.
    for (const auto& [mode, flag] : {std::pair{16, 1u}, {15, 0u}, {27, 1u}, {0, 0u}}) {
        Program p;
        p.byteOp(QBXInstructionEnumBlendMode, unsigned(mode)).op(QBXInstructionContextSetBlendMode).halt();
        auto context = scratchContext();
        EXPECT_EQ(runInto(*context, p.bytes()), flag) << mode;
    }
    // A program can ask for the scale it is drawn at; the display scale of 3 given to the machine
    // must come back unchanged.
    Program scale;
    scale.op(QBXInstructionContextAccessScaleRatio);
    auto context = scratchContext();
    QBXMachine::Arguments a = arguments(*context);
    a.displayScale = 3;
    QBXMachine m(scale.bytes() + QByteArray(1, char(QBXInstructionHalt)), a);
    stepTo(m, scale.length());
    EXPECT_EQ(m.stackItem(0).num(), 3);
}

// A coordinate that is not finite draws nothing, and the context can still
// draw afterwards (cairo would otherwise stop drawing the whole tile).
TEST(QBXDrawingInstructions, NonFiniteValuesDrawNothing)
{
    const double nan = std::nan("");
    Program p;
    // The NaN enters through the transform, so a valid rectangle turns into a path with unusable
    // points. That path is filled and used as a clip; then a shadow and a two-point gradient with
    // NaN values follow. The shadow sits between Save and Restore so that it cannot affect the red
    // square.
    p.rect(0, 0, 10, 10).op(QBXInstructionMakePathRect).exactDouble(nan).num(0).num(0).num(1).num(0).num(0)
        .op(QBXInstructionMakeTransform).op(QBXInstructionMakePathByTransformingPath).color(0, 0, 1, 1)
        .op(QBXInstructionPathDrawFill).op(QBXInstructionContextClip).id(QBXInstructionSet, 0)
        .op(QBXInstructionContextSave).color(0, 0, 0, 1).num(1).exactDouble(nan).num(1).op(QBXInstructionMakeShadow)
        .op(QBXInstructionContextSetShadow).op(QBXInstructionContextRestore)
        .count(QBXInstructionMakeGradient, 0).exactDouble(nan).num(0).num(1).num(1).op(QBXInstructionGradientDrawTwoPoint)
        .rect(0, 0, 10, 10).op(QBXInstructionMakePathRect).color(1, 0, 0, 1).op(QBXInstructionPathDrawFill)
        .id(QBXInstructionSet, 1).halt();
    testsupport::LogCapture log;
    const Bitmap out = render(10, 10, [&](platform::Context& c) {
        runInto(c, p.bytes());
        // A cairo context keeps its first error and ignores drawing from then on, so a single look
        // at the status after the run covers every instruction in it.
        EXPECT_EQ(cairo_status(c.cairoContext()), CAIRO_STATUS_SUCCESS);
    });
    // The NaN path clipped everything away, so the red square is not visible either.
    EXPECT_TRUE(out.hasSamePixels(Bitmap(10, 10)));
    // Without the clip the red square draws.
    Program q;
    // This program fills and strokes the same unusable path but does not clip to it. The red pixel
    // then shows two things: the blue drawing left no trace, and drawing still works afterwards.
    q.rect(0, 0, 10, 10).op(QBXInstructionMakePathRect).exactDouble(nan).num(0).num(0).num(1).num(0).num(0)
        .op(QBXInstructionMakeTransform).op(QBXInstructionMakePathByTransformingPath).color(0, 0, 1, 1)
        .op(QBXInstructionPathDrawFill).color(0, 0, 1, 1).op(QBXInstructionPathDrawStroke).id(QBXInstructionSet, 0)
        .rect(0, 0, 10, 10).op(QBXInstructionMakePathRect).color(1, 0, 0, 1).op(QBXInstructionPathDrawFill)
        .id(QBXInstructionSet, 1).halt();
    const Bitmap red = render(10, 10, [&](platform::Context& c) { runInto(c, q.bytes()); });
    EXPECT_EQ(red.pixelPremultiplied(5, 5), 0xFFFF0000u);
}

// ---- nested symbols -----------------------------------------------------------------------

TEST(QBXDrawingInstructions, SymbolDrawPassesParameters)
{
    FakeHost host;
    platform::ValueDictionary seen;
    platform::Context* seenContext = nullptr;
    host.drawSymbol = [&](const QString&, platform::Context& c, const platform::ValueDictionary& parameters) {
        seen = parameters;
        seenContext = &c;
        c.translateCTM(5, 5);  // the caller's state is restored after
        return quint64(1);
    };
    Program p;
    // Three key and value pairs lie deepest on the stack, followed by a flag, a number and the
    // symbol's key on top; the count 3 refers to the pairs. Two pairs share the key "w", so the
    // map ends up with two entries and "w" keeps 7, the value pushed first.
    p.string(QStringLiteral("w")).num(7).string(QStringLiteral("c")).color(1, 0, 0, 1).string(QStringLiteral("w"))
        .num(9).op(QBXInstructionYes).num(2).string(QStringLiteral("symbol-key")).count(QBXInstructionSymbolDraw, 3)
        .halt();
    auto context = scratchContext();
    const platform::AffineTransform before = context->ctm();
    // The nested drawing returned 1, and that flag must appear in the outer result, so a caller
    // learns of it however deep the symbol was.
    EXPECT_EQ(runInto(*context, p.bytes(), &host), 1u);
    EXPECT_EQ(host.asked, QStringList{QStringLiteral("symbol symbol-key")});
    EXPECT_EQ(seenContext, context.get());
    EXPECT_EQ(context->ctm(), before);
    EXPECT_EQ(seen.count(), 2);
    EXPECT_EQ(seen.value(platform::Value(QStringLiteral("w"))).toDouble(), 7);  // the deeper pair wins
    auto color = seen.value(platform::Value(QStringLiteral("c"))).objectAs<platform::ColorObject>();
    ASSERT_TRUE(color);
    EXPECT_EQ(*color->color(), Color::colorWithSRGBRed(1, 0, 0, 1));
    // No pairs: an empty map; a nested result without the flag leaves it clear.
    host.drawSymbol = [&](const QString&, platform::Context&, const platform::ValueDictionary& parameters) {
        seen = parameters;
        // The value 2 has the lowest bit clear, and the outer result is expected to be 0, so other
        // bits of a nested result are not passed on.
        return quint64(2);
    };
    Program none;
    none.op(QBXInstructionNo).num(1).string(QStringLiteral("k")).count(QBXInstructionSymbolDraw, 0).halt();
    EXPECT_EQ(runInto(*context, none.bytes(), &host), 0u);
    // The map still held two entries from the first run, so finding it empty shows that the second
    // call really received a map without parameters.
    EXPECT_TRUE(seen.isEmpty());
}

// A damaged document whose symbol draws itself, once or twice over, still ends.
TEST(QBXDrawingInstructions, SelfDrawingSymbolsEnd)
{
    // A smaller shared pool keeps the fan-out of the two-copy case short here.
    const quint64 limit = QBXMachine::setNestedStepLimit(quint64(1) << 16);
    platform::ScopeGuard restore([&] { QBXMachine::setNestedStepLimit(limit); });
    for (int copies : {1, 2}) {
        Program p;
        for (int i = 0; i < copies; ++i)
            p.op(QBXInstructionNo).num(1).string(QStringLiteral("self")).count(QBXInstructionSymbolDraw, 0);
        p.halt();
        const QByteArray program = p.bytes();
        FakeHost host;
        int calls = 0;
        int deepest = 0;
        host.drawSymbol = [&](const QString&, platform::Context& c, const platform::ValueDictionary&) {
            // The host answers by running the same program again in the same context, which makes
            // the symbol draw itself. The nesting depth is read before that inner run begins.
            ++calls;
            deepest = std::max(deepest, QBXMachine::nestingDepth());
            return quint64(QBXInterpret(program, c, platform::ColorSpace::SRGB, {}, 1, false, &host, false));
        };
        testsupport::LogCapture log;
        auto context = scratchContext();
        runInto(*context, program, &host);
        // Runs nest 32 deep; the deepest draws no further symbol.
        EXPECT_EQ(deepest, QBXMachine::kMaximumNesting - 1) << copies;
        // Runs that end early have to unwind as well: every saved graphics state must be popped
        // and the nesting counter must return to 0, or the next program would start with less
        // depth to use.
        EXPECT_EQ(context->gStateDepth(), 0);
        EXPECT_EQ(QBXMachine::nestingDepth(), 0);
        // With one copy, each run but the innermost draws one symbol, so 32 nested runs make 31
        // calls. With two copies the number depends on when the shared step limit is reached, so
        // it is not checked.
        if (copies == 1) {
            EXPECT_EQ(calls, QBXMachine::kMaximumNesting - 1);
        }
    }
}

// ---- a whole program ------------------------------------------------------------------------

namespace {

// One program that uses every family, and the same calls made on a Context.
struct Scene {
    // The host and the values below serve both ways of drawing. program() looks them up by name,
    // while direct() uses the members or repeats their numbers, so a changed colour or density has
    // to be changed in both places.
    FakeHost host;
    platform::Gradient gradient{std::vector<Color>{Color::colorWithSRGBRed(1, 0.8, 0, 1),
                                                   Color::colorWithSRGBRed(0, 0.4, 1, 1)},
                                std::vector<double>{0, 1}, platform::ColorSpace::SRGB};
    Bitmap image{6, 4};

    Scene()
    {
        image.fill(0xFF20A040);
        host.images[QStringLiteral("img")] = image;
        host.densities[QStringLiteral("img")] = 2;
        host.colors[QStringLiteral("ink")] = std::make_shared<const Color>(Color::colorWithSRGBRed(0.1, 0.1, 0.4, 1));
        host.gradients[QStringLiteral("grad")] = std::make_shared<const platform::Gradient>(gradient);
    }

    // The blocks come in the same order as the calls in direct(), and each one leaves the stack
    // empty and the graphics state restored. A block added or changed here needs its counterpart
    // there, since the two pictures are compared pixel by pixel.
    QByteArray program() const
    {
        Program p;
        p.num(0).string(QStringLiteral("Drawlume 1")).string(QStringLiteral("Scene")).op(QBXInstructionVersion);
        // background
        p.rect(0, 0, 120, 90).op(QBXInstructionMakePathRect).color(1, 1, 1, 1).op(QBXInstructionPathDrawFill)
            .id(QBXInstructionSet, 0);
        // a rounded rect filled with a gradient inside its clip
        p.op(QBXInstructionContextSave).rect(10, 10, 50, 30).num(8).op(QBXInstructionMakePathRoundedRect)
            .op(QBXInstructionContextClip).id(QBXInstructionSet, 1).string(QStringLiteral("grad"))
            .op(QBXInstructionGradientWithName).num(10).num(10).num(60).num(40).op(QBXInstructionGradientDrawTwoPoint)
            .op(QBXInstructionContextRestore);
        // a stroked oval with dash, join and cap, in a translated and scaled space
        p.op(QBXInstructionContextSave).num(70).num(10).op(QBXInstructionContextTranslate).num(1).num(1)
            .op(QBXInstructionContextScale).num(3).op(QBXInstructionContextSetLineWidth)
            .num(0).num(6).num(3).op(QBXInstructionContextSetLineDash).byteOp(QBXInstructionEnumLineCap, 1)
            .op(QBXInstructionContextSetLineCap).byteOp(QBXInstructionEnumLineJoin, 1).op(QBXInstructionContextSetLineJoin)
            .rect(0, 0, 40, 30).op(QBXInstructionMakePathOval).string(QStringLiteral("ink"))
            .op(QBXInstructionColorWithName).op(QBXInstructionPathDrawStroke).id(QBXInstructionSet, 2)
            .op(QBXInstructionContextRestore);
        // a half-transparent layer with a blended colour
        p.op(QBXInstructionContextSave).num(0.5).op(QBXInstructionContextSetAlpha)
            .op(QBXInstructionContextBeginTransparencyLayer).rect(20, 50, 40, 30).op(QBXInstructionMakePathOval)
            .color(1, 0, 0, 1).num(0.5).color(0, 0, 1, 1).op(QBXInstructionColorBlend).op(QBXInstructionPathDrawFill)
            .id(QBXInstructionSet, 3).op(QBXInstructionContextEndTransparencyLayer).op(QBXInstructionContextRestore);
        // an image, once
        p.string(QStringLiteral("img")).op(QBXInstructionImageWithName).num(80).num(60).num(6).num(4)
            .op(QBXInstructionImageDrawSingle);
        return p.halt().bytes();
    }

    void direct(platform::Context& c) const
    {
        c.setFillAndStrokeColor(Color::colorWithSRGBRed(1, 1, 1, 1));
        c.fillPath(platform::BezierPath::bezierPathWithRect(Rect(0, 0, 120, 90)), platform::WindingRule::NonZero);
        c.saveGState();
        // The clip path is built by the function that the program's rounded rectangle stands for,
        // with circular corners of radius 8. A change in that function therefore alters both
        // pictures alike; the QBXRoundedRect tests check the shape itself.
        c.clipToPath(QBXPathAddRoundedRectWithCorners(QBXCornerAll, false, 8, Rect(10, 10, 50, 30)),
                     platform::WindingRule::NonZero);
        c.drawLinearGradient(gradient, {10, 10}, {60, 40},
                             platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
        c.restoreGState();
        c.saveGState();
        c.translateCTM(70, 10);
        c.scaleCTM(1, 1);
        c.setLineWidth(3);
        // The program pushes 0, 6 and 3 for this call: phase 0, then dashes of 6 with gaps of 3.
        // Its value 1 for cap and for join stands for the round styles set below.
        c.setLineDash(0, {6, 3});
        c.setLineCap(platform::LineCapStyle::Round);
        c.setLineJoin(platform::LineJoinStyle::Round);
        c.setFillAndStrokeColor(Color::colorWithSRGBRed(0.1, 0.1, 0.4, 1));
        c.strokePath(platform::BezierPath::bezierPathWithOvalInRect(Rect(0, 0, 40, 30)));
        c.restoreGState();
        c.saveGState();
        // The alpha is set before the layer begins, so it applies once to the finished layer and
        // not to each shape drawn inside it.
        c.setAlpha(0.5);
        c.beginTransparencyLayer();
        // This is the program's blend worked out by hand: red and blue mixed at 0.5 give (0.5, 0,
        // 0.5).
        c.setFillColor(Color::colorWithSRGBRed(0.5, 0, 0.5, 1));
        c.fillPath(platform::BezierPath::bezierPathWithOvalInRect(Rect(20, 50, 40, 30)), platform::WindingRule::NonZero);
        c.endTransparencyLayer();
        c.restoreGState();
        c.saveGState();
        c.translateCTM(80, 60);
        // The image has density 2, so its 6 by 4 pixels cover only 3 by 2 units. Scaling by 0.5
        // after the move to (80, 60) reproduces that size.
        c.scaleCTM(0.5, 0.5);
        c.drawImage(image, Rect(0, 0, 6, 4));
        c.restoreGState();
    }
};

} // namespace

TEST(QBXDrawingInstructions, ProgramDrawsAsTheSameCalls)
{
    Scene scene;
    const QByteArray program = scene.program();
    const Bitmap viaProgram = render(120, 90, [&](platform::Context& c) {
        EXPECT_EQ(runInto(c, program, &scene.host), 0u);
    });
    // Both pictures go through the same Context class, so they must match exactly and no tolerance
    // is needed.
    const Bitmap direct = render(120, 90, [&](platform::Context& c) { scene.direct(c); });
    EXPECT_TRUE(viaProgram.hasSamePixels(direct));
    // Row 29 counted from the top of a 90-high bitmap is y = 60 counted from below. With x = 81
    // the pixel lies inside the image, which covers x from 80 to 83 and y from 60 to 62. Two
    // pictures that both lacked the image would pass the line above but fail here.
    EXPECT_EQ(viaProgram.pixelPremultiplied(81, 29), 0xFF20A040u);  // the image landed
}

// The same program into a PDF, rasterised by pdftoppm, matches the image render.
TEST(QBXDrawingInstructions, PdfOutputMatchesTheImageRender)
{
    REQUIRE_TOOL("/usr/bin/pdftoppm");
    Scene scene;
    const QByteArray program = scene.program();
    const Bitmap image = render(120, 90, [&](platform::Context& c) { runInto(c, program, &scene.host); });
    QByteArray pdf;
    {
        // The inner scope ends the PDF context before the buffer is used, because a PDF is
        // complete only after its closing part has been written.
        auto c = platform::Context::pdfContext(&pdf, platform::Size{120, 90});
        EXPECT_EQ(runInto(*c, program, &scene.host), 0u);
    }
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString pdfPath = testsupport::outputPath(QStringLiteral("qbx-scene.pdf"));
    QFile f(pdfPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    // The file is closed before pdftoppm starts, so no part of the PDF is still waiting in a write
    // buffer.
    f.close();
    const QString prefix = testsupport::outputPath(QStringLiteral("qbx-scene"));
    // At 72 dots per inch one PDF point becomes one pixel, so the page comes out as 120 by 90, the
    // size of the direct render. The option -singlefile keeps a page number out of the file name,
    // which is why prefix + ".png" can be opened below.
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/pdftoppm"),
                                      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), pdfPath, prefix}),
              0);
    cairo_surface_t* png = cairo_image_surface_create_from_png(QFile::encodeName(prefix + ".png").constData());
    // cairo reports a missing or unreadable PNG through the status of the surface it returns, not
    // through a null pointer, so the status is checked before the pixels are read.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const Bitmap raster = platform::bitmapFromCairoSurface(png);
    cairo_surface_destroy(png);
    ASSERT_EQ(raster.width(), 120);
    ASSERT_EQ(raster.height(), 90);
    double total = 0;
    int bad = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const platform::RGBA8 a = image.pixelRGBA8(x, y), b = raster.pixelRGBA8(x, y);
            // The difference at a pixel is that of its worst channel; alpha is left out. For
            // example, differences of 3, 70 and 10 count as 70 and mark the pixel as bad.
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            total += d;
            bad += d > 64;  // antialiasing and image sampling differ along edges only
        }
    // Two limits work together. The mean over all 10,800 pixels catches a slight shift in colour
    // everywhere, and the limit of fewer than 120 bad pixels, about one percent, catches a missing
    // or displaced shape that the mean could hide.
    EXPECT_LT(total / (120 * 90), 4.0);
    EXPECT_LT(bad, 120);
}
