/*
 * Checks how a gradient blends its stops, how it keeps an sRGB ramp, and how patterns built from
 * that ramp are kept, with a short check of a shadow's defaults at the end. The early tests ask
 * for a colour at a location and compare it through expectColor. Later ones take the ramp itself,
 * then draw through a Context into small bitmaps and compare pixels, and one calls
 * GradientPatterns directly. Ramps and patterns outlive a single call, so those tests copy,
 * reassign and drop gradients in a chosen order: a stale one would show as another gradient's
 * colours.
 */
#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/GradientPatterns.h"
#include "platform/Shadow.h"

#include <gtest/gtest.h>

#include <memory>

#include <cairo.h>

#include <cmath>

using namespace platform;

namespace {
void expectColor(const Color& c, ColorSpace space, std::vector<double> expected, const char* what)
{
    EXPECT_EQ(c.colorSpace(), space) << what;
    double got[4];
    c.getComponents(got);
    // A grey colour has two components and an RGB one four. A wrong count leaves the helper before
    // the loop can pair unrelated values; it leaves only the helper, so the calling test goes on
    // with its next probe.
    ASSERT_EQ(size_t(c.numberOfComponents()), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12) << what << " component " << i;
}
} // namespace

TEST(Gradient, InterpolatesStraightComponentsInItsSpace)
{
    // Alpha changes along with the hue, which tells straight from premultiplied blending:
    // premultiplied, the clear blue end would add no blue at all.
    const Gradient g({Color::colorWithSRGBRed(1, 0, 0, 1), Color::colorWithSRGBRed(0, 0, 1, 0)}, {0, 1},
                     ColorSpace::SRGB);
    // Not premultiplied: half way the colour is purple at half alpha, not a dark red.
    expectColor(g.interpolatedColorAtLocation(0.5), ColorSpace::SRGB, {0.5, 0, 0.5, 0.5}, "middle");
    // Each component moves on its own: red 1 + 0.25 × (0 − 1) = 0.75, blue 0.25, alpha 0.75.
    expectColor(g.interpolatedColorAtLocation(0.25), ColorSpace::SRGB, {0.75, 0, 0.25, 0.75}, "quarter");
    // Outside the stops the nearest end colour holds; extrapolating to 2 would give red −1.
    expectColor(g.interpolatedColorAtLocation(-1), ColorSpace::SRGB, {1, 0, 0, 1}, "before");
    expectColor(g.interpolatedColorAtLocation(2), ColorSpace::SRGB, {0, 0, 1, 0}, "after");
    // NaN compares false with any location, so it needs a defined result of its own: the first
    // stop.
    expectColor(g.interpolatedColorAtLocation(NAN), ColorSpace::SRGB, {1, 0, 0, 1}, "nan");
}

TEST(Gradient, StopsAreConvertedIntoTheGradientSpace)
{
    // Neither colour is given in generic RGB: the two-colour form picks that space by itself and
    // converts both.
    const Gradient g(Color::colorWithSRGBRed(1, 1, 1), Color::colorWithCalibratedWhite(0));
    EXPECT_EQ(g.colorSpace(), ColorSpace::GenericRGB);
    ASSERT_EQ(g.numberOfColorStops(), 2);
    Color c;
    double loc = -1;
    g.getColor(&c, &loc, 1);
    EXPECT_EQ(loc, 1);
    expectColor(c, ColorSpace::GenericRGB, {0, 0, 0, 1}, "end stop");
    // Valid indexes are 0 and 1; an index equal to the count throws and is not read past the end.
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
    // Without stops there is no end colour to hold, so the answer is transparent black in the
    // default space.
    const Gradient none;
    EXPECT_EQ(none.numberOfColorStops(), 0);
    expectColor(none.interpolatedColorAtLocation(0.5), ColorSpace::GenericRGB, {0, 0, 0, 0}, "no stops");

    const Gradient one({Color::colorWithSRGBRed(0.2, 0.3, 0.4, 0.5)}, {0.7}, ColorSpace::SRGB);
    // The probes lie before, on and after 0.7 and outside 0 to 1. One stop leaves no interval to
    // divide by, so its colour holds at each of them, alpha included.
    for (double t : {-1.0, 0.0, 0.7, 0.9, 5.0})
        expectColor(one.interpolatedColorAtLocation(t), ColorSpace::SRGB, {0.2, 0.3, 0.4, 0.5}, "one stop");
}

TEST(Gradient, EqualLocationsMakeAHardEdge)
{
    const Color a = Color::colorWithSRGBRed(0, 0, 0), b = Color::colorWithSRGBRed(1, 0, 0),
                c = Color::colorWithSRGBRed(0, 1, 0), d = Color::colorWithSRGBRed(0, 0, 1);
    // Two stops share 0.5, so this is two ramps, a to b and c to d, and b is never blended with c.
    const Gradient g({a, b, c, d}, {0, 0.5, 0.5, 1}, ColorSpace::SRGB);
    expectColor(g.interpolatedColorAtLocation(0.25), ColorSpace::SRGB, {0.5, 0, 0, 1}, "ramp toward b");
    // The nearest double below 0.5 still belongs to the first ramp, at a fraction so close to 1
    // that the result is b within the tolerance.
    expectColor(g.interpolatedColorAtLocation(std::nextafter(0.5, 0.0)), ColorSpace::SRGB, {1, 0, 0, 1},
                "just before the edge");
    // At the shared location itself the later stop wins.
    expectColor(g.interpolatedColorAtLocation(0.5), ColorSpace::SRGB, {0, 1, 0, 1}, "at the edge");
    expectColor(g.interpolatedColorAtLocation(0.75), ColorSpace::SRGB, {0, 0.5, 0.5, 1}, "ramp from c");

    // Two stops at one location: a solid split.
    const Gradient split({b, d}, {0.5, 0.5}, ColorSpace::SRGB);
    // The interval between the stops has no width to interpolate over; a location only chooses a
    // side.
    expectColor(split.interpolatedColorAtLocation(0.2), ColorSpace::SRGB, {1, 0, 0, 1}, "split before");
    expectColor(split.interpolatedColorAtLocation(0.6), ColorSpace::SRGB, {0, 0, 1, 1}, "split after");
}

TEST(Gradient, StopsAreSortedByLocationAndSpreadWithoutLocations)
{
    // Given back to front: sorting has to move each colour with its location, or blue would end up
    // at 0.
    const Gradient g({Color::blueColor(), Color::redColor()}, {1, 0}, ColorSpace::SRGB);
    EXPECT_EQ(g.stops()[0].color, Color::redColor());
    EXPECT_EQ(g.stops()[0].location, 0);

    // Colours without locations are spread evenly, i / (n − 1): here 0, 0.5 and 1.
    const Gradient spread({Color::redColor(), Color::greenColor(), Color::blueColor()}, ColorSpace::SRGB);
    ASSERT_EQ(spread.numberOfColorStops(), 3);
    EXPECT_EQ(spread.stops()[1].location, 0.5);
    EXPECT_EQ(spread.stops()[2].location, 1);
}

TEST(Gradient, RampFollowsTheStopsInSRGB)
{
    const Color red = Color::colorWithSRGBRed(1, 0, 0, 1), blue = Color::colorWithSRGBRed(0, 0, 1, 0.5);
    struct Case {
        const char* what;
        Gradient gradient;
        double lo, hi;
        size_t samples;
    };
    // The range is the stops' own, clipped to 0 and 1: −0.5 and 1.5 become 0 and 1, while 0.25 and
    // 0.75 stay. A range with width gets 65 samples, a single stop one, and two stops at one place
    // two, one for each side of the edge.
    const Case cases[] = {
        {"two stops", Gradient({red, blue}, {0, 1}, ColorSpace::SRGB), 0, 1, 65},
        {"generic space", Gradient(red, blue), 0, 1, 65},
        {"stops past the ends", Gradient({red, blue}, {-0.5, 1.5}, ColorSpace::SRGB), 0, 1, 65},
        {"inner stops", Gradient({red, blue}, {0.25, 0.75}, ColorSpace::SRGB), 0.25, 0.75, 65},
        {"one stop", Gradient({red}, {0.3}, ColorSpace::SRGB), 0.3, 0.3, 1},
        {"split", Gradient({red, blue}, {0.5, 0.5}, ColorSpace::SRGB), 0.5, 0.5, 2},
    };
    for (const Case& c : cases) {
        const GradientRamp& ramp = c.gradient.srgbRamp();
        // The end colours come from the outer stops, not from the clipped range: with stops at
        // −0.5 and 1.5 the colour at 0 is already a quarter of the way to blue, while `first` is
        // still pure red.
        EXPECT_EQ(ramp.first, c.gradient.stops().front().color.srgbComponents()) << c.what;
        EXPECT_EQ(ramp.last, c.gradient.stops().back().color.srgbComponents()) << c.what;
        EXPECT_EQ(ramp.lo, c.lo) << c.what;
        EXPECT_EQ(ramp.hi, c.hi) << c.what;
        ASSERT_EQ(ramp.samples.size(), c.samples) << c.what;
        // The split is left out because its two colours share location 0.5, where a lookup gives
        // just the later one.
        if (c.samples > 2)
            for (const GradientSample& s : ramp.samples)
                EXPECT_EQ(s.color, c.gradient.interpolatedColorAtLocation(s.location).srgbComponents())
                    << c.what << " at " << s.location;
        // Asked again, the same table.
        EXPECT_EQ(&c.gradient.srgbRamp(), &ramp) << c.what;
    }
    EXPECT_TRUE(Gradient().srgbRamp().samples.empty());
}

// The ramp is kept with the gradient: a gradient given other stops must be
// drawn from its new stops, and a copy kept from before from its old ones.
TEST(Gradient, AGradientGivenOtherStopsIsNeverDrawnFromItsOldRamp)
{
    // Paints one cleared row of eight pixels along the whole length of the gradient, and finishes
    // the context before reading the pixels back.
    const auto draw = [](const Gradient& g) {
        Bitmap bitmap(8, 1, true);
        bitmap.fill(0);
        auto context = Context::bitmapContext(bitmap, 1);
        context->drawLinearGradient(g, {0, 0}, {8, 0}, GradientDrawsBeforeStart | GradientDrawsAfterEnd);
        context->finish();
        std::vector<RGBA8> row;
        for (int x = 0; x < 8; ++x)
            row.push_back(bitmap.pixelRGBA8(x, 0));
        return row;
    };
    const Gradient redToBlue(Color::colorWithSRGBRed(1, 0, 0), Color::colorWithSRGBRed(0, 0, 1));
    const Gradient greenToWhite(Color::colorWithSRGBRed(0, 1, 0), Color::colorWithSRGBRed(1, 1, 1));
    // Reference rows from gradients that are not changed afterwards. If the two looked alike, the
    // comparisons below would prove nothing.
    const auto expectedRedToBlue = draw(redToBlue), expectedGreenToWhite = draw(greenToWhite);
    ASSERT_NE(expectedRedToBlue, expectedGreenToWhite);

    Gradient g = redToBlue;
    EXPECT_EQ(draw(g), expectedRedToBlue);
    // `g` has been drawn by now, so the copy is taken from a gradient already in use; reassigning
    // `g` next must not reach into it.
    const Gradient kept = g;
    g = greenToWhite;
    EXPECT_EQ(draw(g), expectedGreenToWhite);
    EXPECT_EQ(draw(kept), expectedRedToBlue);
    g = Gradient({Color::colorWithSRGBRed(0, 1, 0), Color::colorWithSRGBRed(1, 1, 1)}, {0, 1});
    EXPECT_EQ(draw(g), expectedGreenToWhite);
    EXPECT_TRUE(g == greenToWhite); // the kept ramp takes no part in equality
}

// Drawing threads keep the patterns of the gradients they drew: gradients
// made and dropped one after another (a ramp often takes the place of the
// one before it in memory) each draw their own colours, at the same
// geometry, linear and radial, with and without padding.
TEST(Gradient, GradientsMadeOneAfterAnotherDrawTheirOwnColours)
{
    // The linear axis runs from 1 to 7 in a bitmap 8 wide, so the outer columns lie beyond the
    // stops and show whether padding was asked for.
    const auto draw = [](const Gradient& g, bool radial, unsigned options) {
        Bitmap bitmap(8, 8, true);
        bitmap.fill(0);
        auto context = Context::bitmapContext(bitmap, 1);
        if (radial)
            context->drawRadialGradient(g, {4, 4}, 0, {4, 4}, 6, options);
        else
            context->drawLinearGradient(g, {1, 0}, {7, 0}, options);
        context->finish();
        return bitmap;
    };
    const double levels[] = {0.1, 0.5, 0.9, 0.3};
    for (bool radial : {false, true})
        for (unsigned options : {0u, unsigned(GradientDrawsBeforeStart | GradientDrawsAfterEnd)}) {
            // Starts null for each geometry and padding, so a picture is compared only with one
            // drawn the same way.
            Bitmap before;
            for (double level : levels) {
                SCOPED_TRACE(testing::Message() << "radial " << radial << " options " << options << " level " << level);
                const auto gradient = [&] {
                    return std::make_unique<Gradient>(Color::colorWithSRGBRed(level, 0, 1 - level),
                                                      Color::colorWithSRGBRed(1 - level, level, 0));
                };
                Bitmap expected;
                {
                    // Drawn twice from one gradient: the second from the kept pattern.
                    auto g = gradient();
                    expected = draw(*g, radial, options);
                    EXPECT_TRUE(draw(*g, radial, options).hasSamePixels(expected));
                }
                // The first gradient is gone by now, so this one may take its memory; equal values
                // must draw equal pixels whether or not a kept pattern is used.
                auto again = gradient();
                EXPECT_TRUE(draw(*again, radial, options).hasSamePixels(expected));
                // Never the colours of the gradient drawn before.
                if (!before.isNull())
                    EXPECT_FALSE(expected.hasSamePixels(before));
                before = expected;
            }
        }
}

// A ramp at the address of one drawn before (the ramp of a gradient made
// where a dropped one lay) with other values gets a pattern of its own.
TEST(Gradient, KeptPatternsAreForTheRampsValuesNotOnlyItsPlace)
{
    GradientPatterns patterns;
    const auto firstStop = [](cairo_pattern_t* p) {
        double offset = 0, r = 0, g = 0, b = 0, a = 0;
        cairo_pattern_get_color_stop_rgba(p, 0, &offset, &r, &g, &b, &a);
        return RGBA{r, g, b, a};
    };
    const unsigned padded = GradientDrawsBeforeStart | GradientDrawsAfterEnd;
    const std::array<double, 6> geometry{0, 0, 8, 0, 0, 0};
    // Copied, not bound by reference: the ramp is kept with a temporary gradient that is gone
    // after this statement.
    GradientRamp ramp = Gradient(Color::colorWithSRGBRed(1, 0, 0), Color::colorWithSRGBRed(0, 0, 1)).srgbRamp();
    const RGBA redFirst = ramp.first;
    cairo_pattern_t* red = patterns.pattern(ramp, GradientPatterns::Linear, geometry, padded);
    cairo_pattern_t* again = patterns.pattern(ramp, GradientPatterns::Linear, geometry, padded);
    EXPECT_EQ(again, red);  // the same ramp at the same place: kept
    EXPECT_EQ(firstStop(red), redFirst);
    // Assignment changes the values and keeps the address, as when a new ramp lies where an old
    // one was; a lookup by address alone would return the red pattern.
    ramp = Gradient(Color::colorWithSRGBRed(0, 1, 0), Color::colorWithSRGBRed(1, 1, 1)).srgbRamp();
    ASSERT_NE(ramp.first, redFirst);
    cairo_pattern_t* green = patterns.pattern(ramp, GradientPatterns::Linear, geometry, padded);
    EXPECT_NE(green, red);
    EXPECT_EQ(firstStop(green), ramp.first);
    EXPECT_EQ(firstStop(red), redFirst);  // a pattern handed out is never changed
    // Another geometry or padding: a pattern of its own.
    cairo_pattern_t* unpadded = patterns.pattern(ramp, GradientPatterns::Linear, geometry, 0);
    EXPECT_NE(unpadded, green);
    // Without padding the pattern opens with a clear stop, so nothing is painted before the start.
    EXPECT_EQ(firstStop(unpadded).alpha, 0);
    // Each call to pattern() gave the caller a reference to release, also when it returned a kept
    // pattern: `red` and `again` are one pattern, released twice.
    for (cairo_pattern_t* p : {red, again, green, unpadded})
        cairo_pattern_destroy(p);
    patterns.clear();
    EXPECT_EQ(patterns.count(), 0u);
}

TEST(Shadow, DefaultsAndSanitizing)
{
    Shadow s;
    ASSERT_TRUE(s.shadowColor());
    EXPECT_EQ(*s.shadowColor(), Color::blackColor().colorWithAlphaComponent(1.0 / 3.0));
    EXPECT_EQ(s.shadowBlurRadius(), 0);
    s.setShadowBlurRadius(-3);
    EXPECT_EQ(s.shadowBlurRadius(), 0);
    // NaN is not less than zero, so a plain check for negative values would let it through; both
    // end as 0.
    s.setShadowBlurRadius(NAN);
    EXPECT_EQ(s.shadowBlurRadius(), 0);
    // An explicit nullopt means no colour and is kept, not replaced by the default black.
    const Shadow t(std::nullopt, {2, -3}, 4);
    EXPECT_FALSE(t.shadowColor());
    EXPECT_EQ(t.shadowOffset(), (Size{2, -3}));
    EXPECT_NE(s, t);
}
