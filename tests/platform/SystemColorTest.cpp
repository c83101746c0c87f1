// The desktop platform's named colours: a fixed table of light-appearance
// values in sRGB, independent of the palette of the desktop the tests run on.

#include "platform/Color.h"

#include <gtest/gtest.h>

using platform::Color;
using platform::ColorSpace;

namespace {

// Each listed name is looked up twice, once to check that it exists and is held in sRGB, and once
// more to check that the answer is stable. Near misses are then tried and must give no colour.
TEST(SystemColor, EveryNameHasAFixedSRGBValue)
{
    const char* names[] = {
        "blackColor", "darkGrayColor", "lightGrayColor", "whiteColor", "grayColor", "redColor", "greenColor",
        "blueColor", "cyanColor", "yellowColor", "magentaColor", "orangeColor", "purpleColor", "brownColor",
        "clearColor", "textColor", "textBackgroundColor", "selectedTextColor", "selectedTextBackgroundColor",
        "gridColor", "keyboardFocusIndicatorColor", "scrollBarColor", "knobColor", "selectedKnobColor",
        "windowFrameColor", "windowFrameTextColor", "selectedMenuItemTextColor", "highlightColor", "shadowColor",
        "headerColor", "headerTextColor",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto color = Color::systemColorNamed(QString::fromLatin1(name));
        // The colour is dereferenced next, so a missing name has to end the test here; the names
        // after it are then not checked.
        ASSERT_TRUE(color);
        EXPECT_EQ(color->colorSpace(), ColorSpace::SRGB);
        EXPECT_EQ(Color::systemColorNamed(QString::fromLatin1(name)), color) << "the same every time";
    }
    // Lookup is by exact spelling: "BlackColor" differs from a known name only in case, and
    // "black" only lacks the suffix.
    for (const char* unknown : {"", "BlackColor", "black", "lightTextColor", "controlAccentColor"})
        EXPECT_FALSE(Color::systemColorNamed(QString::fromLatin1(unknown))) << unknown;
}

// Both sides are compared as sRGB components rather than as Color objects, so the expected colour
// need not be stored in the same colour space.
TEST(SystemColor, ValuesFollowTheDocumentedColours)
{
    // Channels are written as n / 255.0 because integer division would give 0: 179 / 255.0 is
    // about 0.702.
    const struct {
        const char* name;
        Color documented;
    } cases[] = {
        {"blackColor", Color::blackColor()},
        {"grayColor", Color::grayColor()},
        {"clearColor", Color::clearColor()},
        {"orangeColor", Color::orangeColor()},
        {"brownColor", Color::brownColor()},
        {"textColor", Color::colorWithSRGBRed(0, 0, 0)},
        {"textBackgroundColor", Color::colorWithSRGBRed(1, 1, 1)},
        {"selectedTextBackgroundColor", Color::colorWithSRGBRed(179 / 255.0, 215 / 255.0, 1)},
        {"keyboardFocusIndicatorColor", Color::colorWithSRGBRed(0, 122 / 255.0, 1, 0.5)},
        {"highlightColor", Color::colorWithSRGBRed(1, 1, 1)},
        {"shadowColor", Color::colorWithSRGBRed(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto color = Color::systemColorNamed(QString::fromLatin1(c.name));
        ASSERT_TRUE(color);
        const auto got = color->srgbComponents();
        const auto want = c.documented.srgbComponents();
        // The tolerance absorbs floating-point rounding but is far below one 8-bit step (1 / 255,
        // about 0.0039), so 179 in place of 180 still fails.
        EXPECT_NEAR(got.red, want.red, 1e-9);
        EXPECT_NEAR(got.green, want.green, 1e-9);
        EXPECT_NEAR(got.blue, want.blue, 1e-9);
        // Alpha gets no tolerance; the 0.5 of the focus indicator is exact in binary.
        EXPECT_EQ(got.alpha, want.alpha);
    }
}

} // namespace
