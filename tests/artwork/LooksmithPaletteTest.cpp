/*
 * Checks the shared palette behind DLLooksmith's colour, gradient and shadow accessors. Identity
 * tests compare addresses, including from several threads that ask for the palette at once. Value
 * tests pass colours through expectRGBA, with the expected numbers written out as arithmetic on
 * the base colours. The selection colour is instead checked against Python's colorsys, so that
 * test needs python3.
 */
#include "artwork/DLLooksmith.h"
#include "support/TestSupport.h"

#include "platform/Color.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>
#include <vector>

using platform::Color;

namespace {

// Converts to sRGB first, so colours stored in different spaces are compared on one scale. Each
// component is an EXPECT, so one failure does not hide the others, and the label tells which table
// row failed.
void expectRGBA(const Color& color, double red, double green, double blue, double alpha, const char* what,
                double tolerance = 1e-6)
{
    const platform::RGBA c = color.srgbComponents();
    EXPECT_NEAR(c.red, red, tolerance) << what;
    EXPECT_NEAR(c.green, green, tolerance) << what;
    EXPECT_NEAR(c.blue, blue, tolerance) << what;
    EXPECT_NEAR(c.alpha, alpha, tolerance) << what;
}

} // namespace

TEST(LooksmithPalette, TableTextColorIsTheStaticTextColorObject)
{
    // Addresses are compared, so two separate colours of equal value would fail.
    EXPECT_EQ(&DLLooksmith::tableTextColor(), &DLLooksmith::staticTextColor());
}

TEST(LooksmithPalette, EveryAccessorReturnsOneObject)
{
// Calls the accessor twice and compares addresses. The lists below expand it once for each name,
// so an accessor added to a list is covered without a change here. It has to return a reference,
// since the address of a temporary does not compile.
#define DL_CHECK_SAME(name) EXPECT_EQ(&DLLooksmith::name(), &DLLooksmith::name()) << #name;
    DL_LOOKSMITH_COLORS(DL_CHECK_SAME)
    DL_LOOKSMITH_GRADIENTS(DL_CHECK_SAME)
    DL_LOOKSMITH_SHADOWS(DL_CHECK_SAME)
#undef DL_CHECK_SAME
    EXPECT_EQ(&DLLooksmith::tableTextColor(), &DLLooksmith::tableTextColor());
}

TEST(LooksmithPalette, DrawingThreadsSeeTheSameFinishedPalette)
{
    // Threads that meet the palette first at the same time all wait for one
    // build and read the same finished objects.
    std::vector<const DLLooksmithPalette*> seen(6, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes its own element and the vector is not resized while they run, so no lock
    // is needed. The index is captured by value because the loop goes on changing it.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &DLLooksmithPalette::shared(); });
    // Joining before the results are read makes the threads' writes visible to this one.
    for (std::thread& thread : threads)
        thread.join();
    for (const DLLooksmithPalette* palette : seen) {
        EXPECT_EQ(palette, &DLLooksmithPalette::shared());
        // A field read straight from the palette must agree with the static accessor of the same
        // name.
        EXPECT_EQ(palette->strokeMenu, DLLooksmith::strokeMenu());
    }
}

TEST(LooksmithPalette, DerivedColours)
{
    // Lightening by f is base + (1 - base) × f: 0.147 + 0.853 × 0.04 = 0.18112. Darkening by f is
    // base × (1 - f): 0.543 × 0.8 = 0.4344. Writing the sums out shows which base and level each
    // row expects.
    const struct {
        const char* name;
        // A reference, so the row names the accessor's own object and takes no copy.
        const Color& color;
        double red, green, blue, alpha;
    } cases[] = {
        // A grey keeps hue and saturation 0: only the brightness changes.
        {"buttonSymbolColor", DLLooksmith::buttonSymbolColor(), 0.348, 0.348, 0.348, 1},
        // Half-way to white.
        {"lighterStaticTextColor", DLLooksmith::lighterStaticTextColor(), 0.306 + 0.694 * 0.5,
         0.306 + 0.694 * 0.5, 0.306 + 0.694 * 0.5, 1},
        // Highlighted by 0: the base itself.
        {"toolbarGradientColor", DLLooksmith::toolbarGradientColor(), 0.147, 0.146, 0.146, 1},
        {"toolbarGradientColor2", DLLooksmith::toolbarGradientColor2(), 0.147, 0.146, 0.146, 1},
        {"centerHeaderToolbarGradientColor", DLLooksmith::centerHeaderToolbarGradientColor(),
         0.147 + 0.853 * 0.04, 0.146 + 0.854 * 0.04, 0.146 + 0.854 * 0.04, 1},
        {"tbAccOver", DLLooksmith::tbAccOver(), 0.543 * 0.8, 0.545 * 0.8, 0.543 * 0.8, 1},
        {"tbAccHighlight", DLLooksmith::tbAccHighlight(), 0.543 * 0.7, 0.545 * 0.7, 0.543 * 0.7, 1},
        {"backgroundGradientBottom2", DLLooksmith::backgroundGradientBottom2(), 0.148 * 0.8, 0.163 * 0.8,
         0.173 * 0.8, 1},
        // The earlier stand-ins, now with the palette's values.
        {"connectionColor", DLLooksmith::connectionColor(), 0.545, 0.3, 0.725, 1},
        {"separatorColor", DLLooksmith::separatorColor(), 0.675, 0.675, 0.675, 1},
        {"tableTextColor", DLLooksmith::tableTextColor(), 0.306, 0.306, 0.306, 1},
        {"darkHighlightOverlay", DLLooksmith::darkHighlightOverlay(), 0, 0, 0, 0.158},
        {"tabTitleColor", DLLooksmith::tabTitleColor(), 1, 1, 1, 0.83},
    };
    for (const auto& c : cases)
        expectRGBA(c.color, c.red, c.green, c.blue, c.alpha, c.name);
    // Equality of value here, not of address: the two names may be separate objects.
    EXPECT_EQ(DLLooksmith::centerHeaderToolbarGradientColor(), DLLooksmith::centerHeaderToolbarGradientColor1());
}

TEST(LooksmithPalette, SelectionBottomKeepsTheTopsHueAndBrightness)
{
    DL_REQUIRE_PROGRAM("python3");
    const platform::RGBA top = DLLooksmith::tableSelectionColorTop().srgbComponents();
    // Takes hue and value from the top colour and sets saturation to 0.935. Seventeen significant
    // digits carry a double through text without loss, so the input to Python is exact.
    const QString script = QStringLiteral("import colorsys\n"
                                          "h, s, v = colorsys.rgb_to_hsv(%1, %2, %3)\n"
                                          "print(' '.join(repr(x) for x in colorsys.hsv_to_rgb(h, 0.935, v)))\n")
                               .arg(top.red, 0, 'g', 17)
                               .arg(top.green, 0, 'g', 17)
                               .arg(top.blue, 0, 'g', 17);
    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("python3"), {QStringLiteral("-c"), script}, &output), 0);
    const QStringList parts = QString::fromUtf8(output).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Guards the three index accesses below against missing output.
    ASSERT_EQ(parts.size(), 3);
    expectRGBA(DLLooksmith::tableSelectionColorBottom(), parts[0].toDouble(), parts[1].toDouble(),
               parts[2].toDouble(), 1, "tableSelectionColorBottom");
}

TEST(LooksmithPalette, GradientsAndShadows)
{
    // The centre stripe is one colour end to end.
    const platform::Gradient& stripe = DLLooksmith::centerStripeGradient();
    // An assertion, since the next line indexes both stops.
    ASSERT_EQ(stripe.numberOfColorStops(), 2);
    EXPECT_EQ(stripe.stops()[0].color, stripe.stops()[1].color);
    // Three-stop ramps: the middle stop is the half-way mix at its location.
    const struct {
        const char* name;
        const platform::Gradient& gradient;
        // Where the middle stop lies between the ends, with 0 at the top and 1 at the bottom.
        double middle;
        const Color& top;
        const Color& bottom;
    } ramps[] = {
        {"backgroundGradient", DLLooksmith::backgroundGradient(), 0.5, DLLooksmith::backgroundGradientTop(),
         DLLooksmith::backgroundGradientBottom()},
        {"inspectorButtonGradient", DLLooksmith::inspectorButtonGradient(), 0.43,
         DLLooksmith::inspectorButtonGradientColor1(), DLLooksmith::inspectorButtonGradientColor2()},
        {"backgroundGradient2", DLLooksmith::backgroundGradient2(), 0.5, DLLooksmith::backgroundGradientTop2(),
         DLLooksmith::backgroundGradientBottom2()},
    };
    for (const auto& ramp : ramps) {
        // Ends the test on a wrong count, before stops 1 and 2 are indexed.
        ASSERT_EQ(ramp.gradient.numberOfColorStops(), 3) << ramp.name;
        EXPECT_DOUBLE_EQ(ramp.gradient.stops()[1].location, ramp.middle) << ramp.name;
        const platform::RGBA top = ramp.top.srgbComponents();
        const platform::RGBA bottom = ramp.bottom.srgbComponents();
        // The tolerance is wider than the default: 0.002 is about half of one 8-bit step (1/255 ≈
        // 0.0039). Both ends must also be opaque.
        expectRGBA(ramp.gradient.stops()[0].color, top.red, top.green, top.blue, 1, ramp.name, 2e-3);
        expectRGBA(ramp.gradient.stops()[2].color, bottom.red, bottom.green, bottom.blue, 1, ramp.name, 2e-3);
    }
    const struct {
        const char* name;
        const platform::Shadow& shadow;
        // One grey value stands for red, green and blue alike, since these shadows are black or
        // white.
        double grey, alpha, dx, dy, blur;
    } shadows[] = {
        {"windowHighlight", DLLooksmith::windowHighlight(), 1, 0.2, 0, -1, 0},
        {"toolbarTextShadow", DLLooksmith::toolbarTextShadow(), 0, 0.36, 0, 1, 0},
        {"headerTextShadow", DLLooksmith::headerTextShadow(), 1, 0.6, 0, -1, 0},
        {"exportIconShadow", DLLooksmith::exportIconShadow(), 0, 0.51, 0, -1, 1.5},
        {"cursorIconShadow", DLLooksmith::cursorIconShadow(), 0, 0.65, 0, 0, 2},
    };
    for (const auto& s : shadows) {
        // The shadow's colour can be absent, so it is tested before being dereferenced.
        ASSERT_TRUE(s.shadow.shadowColor()) << s.name;
        expectRGBA(*s.shadow.shadowColor(), s.grey, s.grey, s.grey, s.alpha, s.name);
        EXPECT_EQ(s.shadow.shadowOffset(), (platform::Size{s.dx, s.dy})) << s.name;
        // The radius is compared exactly, unlike the colour components, which have a tolerance.
        EXPECT_EQ(s.shadow.shadowBlurRadius(), s.blur) << s.name;
    }
}
