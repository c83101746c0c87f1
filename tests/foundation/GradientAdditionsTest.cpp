/*
 * Checks how gradients are built from colours and locations, how two colours are blended, and how
 * shadow, highlight, saturation and opacity variants are derived from a gradient. The
 * derived-gradient and saturation tests start from the shared three-stop gradient and read the
 * result back through colors() and locations(). Component values go through one helper that
 * compares within a tolerance, since the blends and the hue conversions are floating-point sums.
 */
#include "foundation/GradientAdditions.h"

#include <gtest/gtest.h>

using namespace foundation;
using platform::Color;
using platform::ColorSpace;
using platform::Gradient;

namespace {

// The count is asserted before the loop because the loop indexes both lists by it. A failed ASSERT
// leaves only this helper, so the calling test carries on with its next check.
void expectComponents(const Color& c, std::vector<double> expected, double tolerance = 1e-9)
{
    ASSERT_EQ(c.numberOfComponents(), int(expected.size())) << c.description().toStdString();
    double got[4];
    c.getComponents(got);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], tolerance) << c.description().toStdString() << " component " << i;
}

// The middle stop has an uneven location and an alpha of 0.2, so a derivation that respaces the
// stops or resets alpha gives visibly different values.
Gradient threeStops()
{
    return Gradient({Color::colorWithSRGBRed(1, 0, 0, 1), Color::colorWithSRGBRed(0, 0.5, 1, 0.2),
                     Color::colorWithSRGBRed(0.2, 0.4, 0.6, 1)},
                    {0, 0.3, 1}, ColorSpace::SRGB);
}

} // namespace

TEST(GradientAdditions, MakingAndReading)
{
    const Gradient two = gradientWithColor1(Color::blackColor(), Color::whiteColor());
    EXPECT_EQ(colors(two).size(), 2u);
    EXPECT_EQ(locations(two), (std::vector<double>{0, 1}));

    // The middle location is 0.25 rather than 0.5, which tells the passed locations from evenly
    // spread ones.
    const Gradient g = gradientWithColors({Color::colorWithSRGBRed(1, 0, 0), Color::colorWithSRGBRed(0, 1, 0),
                                           Color::colorWithSRGBRed(0, 0, 1)},
                                          {0, 0.25, 1});
    EXPECT_EQ(g.colorSpace(), ColorSpace::SRGB); // the first colour's space
    EXPECT_EQ(locations(g), (std::vector<double>{0, 0.25, 1}));
    ASSERT_EQ(colors(g).size(), 3u);
    EXPECT_EQ(colors(g)[1], Color::colorWithSRGBRed(0, 1, 0));

    // With no colours there is no first colour to take a space from; the result must still be a
    // gradient, with zero stops.
    EXPECT_EQ(gradientWithColors({}, {}).numberOfColorStops(), 0);
}

TEST(GradientAdditions, Interpolation)
{
    const Color black = Color::colorWithSRGBRed(0, 0, 0, 1);
    const Color white = Color::colorWithSRGBRed(1, 1, 1, 1);
    // Each component is a + (b - a) · t, so 0 + (1 - 0) · 0.5 = 0.5, and alpha stays 1 because
    // both ends have 1.
    expectComponents(interpolatedColorForColor1(black, white, 0.5), {0.5, 0.5, 0.5, 1});
    expectComponents(interpolatedColorForColor1(black, white, 0), {0, 0, 0, 1});
    expectComponents(interpolatedColorForColor1(black, white, 1), {1, 1, 1, 1});
    // Not clamped.
    expectComponents(interpolatedColorForColor1(black, Color::colorWithSRGBRed(0.5, 0, 0, 0), 2), {1, 0, 0, -1});
    // Made in the first colour's space.
    const Color generic = Color::colorWithCalibratedRed(0.2, 0.4, 0.6, 1);
    EXPECT_EQ(interpolatedColorForColor1(generic, white, 0.5).colorSpace(), ColorSpace::GenericRGB);
    // A grey first colour gives an sRGB result.
    EXPECT_EQ(interpolatedColorForColor1(Color::colorWithWhite(0), white, 0.5).colorSpace(), ColorSpace::SRGB);
}

TEST(GradientAdditions, DerivedGradientsKeepLocationsAndSpace)
{
    const Gradient g = threeStops();
    const std::pair<const char*, Gradient> derived[] = {
        {"shadow", shadowWithLevel(g, 0.5)},
        {"highlight", highlightWithLevel(g, 0.5)},
        {"saturate", saturateWithLevel(g, 0.5)},
        {"opacity", copyWithOpacity(g, 0.5)},
    };
    for (const auto& [name, d] : derived) {
        EXPECT_EQ(d.colorSpace(), ColorSpace::SRGB) << name;
        EXPECT_EQ(locations(d), locations(g)) << name;
    }
    // Toward black / white by half, alpha blended too (black and white are opaque).
    expectComponents(colors(shadowWithLevel(g, 0.5))[1], {0, 0.25, 0.5, 0.6});
    // For the middle stop, green goes 0.5 + (1 - 0.5) · 0.5 = 0.75 and alpha 0.2 + (1 - 0.2) · 0.5
    // = 0.6.
    expectComponents(colors(highlightWithLevel(g, 0.5))[1], {0.5, 0.75, 1, 0.6});
}

TEST(GradientAdditions, Opacity)
{
    const Gradient g = gradientWithColors({Color::colorWithSRGBRed(1, 0, 0, 1), Color::colorWithSRGBRed(0, 0, 1, 0.2)},
                                          {0, 1});
    const Gradient half = copyWithOpacity(g, 0.5);
    expectComponents(colors(half)[0], {1, 0, 0, 0.5});
    // Opacity replaces a stop's alpha instead of scaling it: 0.2 becomes 0.5, where multiplying
    // would give 0.1.
    expectComponents(colors(half)[1], {0, 0, 1, 0.5});
}

TEST(GradientAdditions, Saturation)
{
    const Gradient g = threeStops();
    // Level 0: greys of the stops' brightness, alpha kept.
    const std::vector<Color> grey = colors(saturateWithLevel(g, 0));
    expectComponents(grey[0], {1, 1, 1, 1});
    expectComponents(grey[1], {1, 1, 1, 0.2});
    // Brightness is the largest component, so (0.2, 0.4, 0.6) turns into a grey of 0.6.
    expectComponents(grey[2], {0.6, 0.6, 0.6, 1});
    // Level 1: the same colours.
    const std::vector<Color> same = colors(saturateWithLevel(g, 1));
    const std::vector<Color> original = colors(g);
    for (size_t i = 0; i < same.size(); ++i) {
        double o[4];
        original[i].getComponents(o);
        expectComponents(same[i], {o[0], o[1], o[2], o[3]});
    }
    // Half: saturation halved, hue and brightness kept.
    double h, s, b, a;
    colors(saturateWithLevel(g, 0.5))[2].getHue(&h, &s, &b, &a);
    double h0, s0, b0, a0;
    original[2].getHue(&h0, &s0, &b0, &a0);
    EXPECT_NEAR(h, h0, 1e-9);
    // The third stop's saturation is (0.6 - 0.2) / 0.6 = 2/3, so 1/3 is expected here.
    EXPECT_NEAR(s, s0 / 2, 1e-9);
    EXPECT_NEAR(b, b0, 1e-9);
}
