#include "platform/Assert.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {
void expectColor(const Color& c, ColorSpace space, std::vector<double> expected, const char* what)
{
    EXPECT_EQ(c.colorSpace(), space) << what;
    double got[4];
    c.getComponents(got);
    ASSERT_EQ(size_t(c.numberOfComponents()), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12) << what << " component " << i;
}
} // namespace

TEST(Gradient, InterpolatesStraightComponentsInItsSpace)
{
    const Gradient g({Color::colorWithSRGBRed(1, 0, 0, 1), Color::colorWithSRGBRed(0, 0, 1, 0)}, {0, 1},
                     ColorSpace::SRGB);
    // Not premultiplied: half way the colour is purple at half alpha, not a dark red.
    expectColor(g.interpolatedColorAtLocation(0.5), ColorSpace::SRGB, {0.5, 0, 0.5, 0.5}, "middle");
    expectColor(g.interpolatedColorAtLocation(0.25), ColorSpace::SRGB, {0.75, 0, 0.25, 0.75}, "quarter");
    expectColor(g.interpolatedColorAtLocation(-1), ColorSpace::SRGB, {1, 0, 0, 1}, "before");
    expectColor(g.interpolatedColorAtLocation(2), ColorSpace::SRGB, {0, 0, 1, 0}, "after");
    expectColor(g.interpolatedColorAtLocation(NAN), ColorSpace::SRGB, {1, 0, 0, 1}, "nan");
}

TEST(Gradient, StopsAreConvertedIntoTheGradientSpace)
{
    const Gradient g(Color::colorWithSRGBRed(1, 1, 1), Color::colorWithCalibratedWhite(0));
    EXPECT_EQ(g.colorSpace(), ColorSpace::GenericRGB);
    ASSERT_EQ(g.numberOfColorStops(), 2);
    Color c;
    double loc = -1;
    g.getColor(&c, &loc, 1);
    EXPECT_EQ(loc, 1);
    expectColor(c, ColorSpace::GenericRGB, {0, 0, 0, 1}, "end stop");
    EXPECT_THROW(g.getColor(&c, &loc, 2), PreconditionFailure);

    const Gradient grey({Color::whiteColor(), Color::blackColor()}, {0, 1}, ColorSpace::GenericGray);
    expectColor(grey.interpolatedColorAtLocation(0.5), ColorSpace::GenericGray, {0.5, 1}, "grey");

    // A pattern cannot be converted and becomes transparent black.
    const Gradient withPattern({Color::colorWithPatternImage(nullptr), Color::redColor()}, {0, 1},
                               ColorSpace::SRGB);
    expectColor(withPattern.stops()[0].color, ColorSpace::SRGB, {0, 0, 0, 0}, "pattern stop");
}

TEST(Gradient, ZeroAndOneStops)
{
    const Gradient none;
    EXPECT_EQ(none.numberOfColorStops(), 0);
    expectColor(none.interpolatedColorAtLocation(0.5), ColorSpace::GenericRGB, {0, 0, 0, 0}, "no stops");

    const Gradient one({Color::colorWithSRGBRed(0.2, 0.3, 0.4, 0.5)}, {0.7}, ColorSpace::SRGB);
    for (double t : {-1.0, 0.0, 0.7, 0.9, 5.0})
        expectColor(one.interpolatedColorAtLocation(t), ColorSpace::SRGB, {0.2, 0.3, 0.4, 0.5}, "one stop");
}

TEST(Gradient, EqualLocationsMakeAHardEdge)
{
    const Color a = Color::colorWithSRGBRed(0, 0, 0), b = Color::colorWithSRGBRed(1, 0, 0),
                c = Color::colorWithSRGBRed(0, 1, 0), d = Color::colorWithSRGBRed(0, 0, 1);
    const Gradient g({a, b, c, d}, {0, 0.5, 0.5, 1}, ColorSpace::SRGB);
    expectColor(g.interpolatedColorAtLocation(0.25), ColorSpace::SRGB, {0.5, 0, 0, 1}, "ramp toward b");
    expectColor(g.interpolatedColorAtLocation(std::nextafter(0.5, 0.0)), ColorSpace::SRGB, {1, 0, 0, 1},
                "just before the edge");
    expectColor(g.interpolatedColorAtLocation(0.5), ColorSpace::SRGB, {0, 1, 0, 1}, "at the edge");
    expectColor(g.interpolatedColorAtLocation(0.75), ColorSpace::SRGB, {0, 0.5, 0.5, 1}, "ramp from c");

    // Two stops at one location: a solid split.
    const Gradient split({b, d}, {0.5, 0.5}, ColorSpace::SRGB);
    expectColor(split.interpolatedColorAtLocation(0.2), ColorSpace::SRGB, {1, 0, 0, 1}, "split before");
    expectColor(split.interpolatedColorAtLocation(0.6), ColorSpace::SRGB, {0, 0, 1, 1}, "split after");
}

TEST(Gradient, StopsAreSortedByLocationAndSpreadWithoutLocations)
{
    const Gradient g({Color::blueColor(), Color::redColor()}, {1, 0}, ColorSpace::SRGB);
    EXPECT_EQ(g.stops()[0].color, Color::redColor());
    EXPECT_EQ(g.stops()[0].location, 0);

    const Gradient spread({Color::redColor(), Color::greenColor(), Color::blueColor()}, ColorSpace::SRGB);
    ASSERT_EQ(spread.numberOfColorStops(), 3);
    EXPECT_EQ(spread.stops()[1].location, 0.5);
    EXPECT_EQ(spread.stops()[2].location, 1);
}

TEST(Shadow, DefaultsAndSanitizing)
{
    Shadow s;
    ASSERT_TRUE(s.shadowColor());
    EXPECT_EQ(*s.shadowColor(), Color::blackColor().colorWithAlphaComponent(1.0 / 3.0));
    EXPECT_EQ(s.shadowBlurRadius(), 0);
    s.setShadowBlurRadius(-3);
    EXPECT_EQ(s.shadowBlurRadius(), 0);
    s.setShadowBlurRadius(NAN);
    EXPECT_EQ(s.shadowBlurRadius(), 0);
    const Shadow t(std::nullopt, {2, -3}, 4);
    EXPECT_FALSE(t.shadowColor());
    EXPECT_EQ(t.shadowOffset(), (Size{2, -3}));
    EXPECT_NE(s, t);
}
