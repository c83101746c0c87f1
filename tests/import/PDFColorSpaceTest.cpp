/*
 * Checks that color spaces turn component lists into colors, comparing the results as sRGB
 * channels and opacity. Device spaces come first, then default colors, then separations that look
 * their tint up in a gradient, and indexed spaces that read a byte table. A request that cannot be
 * met gives no color or no space at all, so the tests check for missing results as well as for
 * values. Each test makes its own spaces.
 */
#include "import/DLPDFColorSpace.h"

#include "import/PDFImportTestSupport.h"

#include <gtest/gtest.h>

namespace {

platform::RGBA pdfSRGBOf(const std::optional<DLPDFColor>& color)
{
    // A missing color reads as -1 in each channel, outside the range of 0 to 1, so a comparison
    // fails cleanly instead of reading an empty optional.
    return color ? color->color().srgbComponents() : platform::RGBA{-1, -1, -1, -1};
}

} // namespace

TEST(DLPDFColorSpace, ColorsFromComponents)
{
    const DLPDFColorSpace rgb = DLPDFColorSpace::deviceRGB();
    // RGB takes three components, or four with alpha last; without the fourth, alpha is 1. Two or
    // five make no color.
    const struct {
        std::vector<double> components;
        bool made;
        double red, green, alpha;
    } cases[] = {
        {{1, 0, 0}, true, 1, 0, 1},
        {{1, 0, 0, 0.5}, true, 1, 0, 0.5},
        {{1, 0}, false, 0, 0, 0},
        {{1, 0, 0, 1, 1}, false, 0, 0, 0},
        {{2, NAN, 0}, true, 1, 0, 1}, // limited; not-a-number reads as 0
    };
    for (const auto& c : cases) {
        const std::optional<DLPDFColor> color = rgb.colorWithComponents(c.components);
        ASSERT_EQ(bool(color), c.made) << c.components.size();
        if (!color)
            continue;
        EXPECT_TRUE(color->colorSpace() == rgb);
        EXPECT_NEAR(pdfSRGBOf(color).red, c.red, 1e-6);
        EXPECT_NEAR(pdfSRGBOf(color).green, c.green, 1e-6);
        EXPECT_DOUBLE_EQ(color->alpha(), c.alpha);
        EXPECT_DOUBLE_EQ(color->color().alphaComponent(), c.alpha);
    }
    // Device CMYK goes through the CMYK profile: the same pixels Ghostscript renders.
    const platform::RGBA cmyk = pdfSRGBOf(DLPDFColorSpace::deviceCMYK().colorWithComponents({0.2, 0.4, 0.6, 0.1}));
    // The plain formula (1 - c)(1 - k) would give 0.8 * 0.9 * 255 = 184 for red and 92 for blue,
    // both outside the tolerance of 1, so these numbers tell the profile from it.
    EXPECT_NEAR(cmyk.red * 255, 187, 1);
    EXPECT_NEAR(cmyk.green * 255, 143, 1);
    EXPECT_NEAR(cmyk.blue * 255, 105, 1);
}

TEST(DLPDFColorSpace, DefaultColors)
{
    const struct {
        DLPDFColorSpace space;
        double red, alpha;
    } cases[] = {
        {DLPDFColorSpace::deviceGray(), 0, 1},
        {DLPDFColorSpace::deviceRGB(), 0, 1},
        {DLPDFColorSpace::lab(), 0, 1},
        {DLPDFColorSpace::patternWithBase(std::nullopt), 0, 0},
    };
    // A pattern space without a base still has a default color, but a fully transparent one.
    for (const auto& c : cases) {
        const std::optional<DLPDFColor> color = c.space.defaultColor();
        ASSERT_TRUE(color);
        EXPECT_NEAR(pdfSRGBOf(color).red, c.red, 1e-6);
        EXPECT_DOUBLE_EQ(color->color().alphaComponent(), c.alpha);
    }
    // CMYK (0, 0, 0, 1) is the profile's black: dark, not exactly 0.
    EXPECT_LT(pdfSRGBOf(DLPDFColorSpace::deviceCMYK().defaultColor()).red, 0.2);
    // Bare components make no color in a pattern space, even when their count fits the base space.
    EXPECT_FALSE(DLPDFColorSpace::patternWithBase(DLPDFColorSpace::deviceRGB()).colorWithComponents({1, 0, 0}));
    EXPECT_TRUE(*DLPDFColorSpace::patternWithBase(DLPDFColorSpace::deviceRGB()).baseColorSpace()
                == DLPDFColorSpace::deviceRGB());
}

TEST(DLPDFColorSpace, SeparationsShowTheirTintThroughThePalette)
{
    const platform::Gradient palette(platform::Color::colorWithSRGBRed(1, 1, 1), platform::Color::colorWithSRGBRed(0, 0, 1));
    const DLPDFColorSpace spot = DLPDFColorSpace::separation(DLPDFColorSpace::deviceRGB(), palette, "Spot Blue");
    EXPECT_TRUE(spot.isSeparation());
    EXPECT_EQ(spot.separationName(), "Spot Blue");
    EXPECT_TRUE(*spot.separationTargetColorSpace() == DLPDFColorSpace::deviceRGB());
    EXPECT_TRUE(*spot.baseColorSpace() == DLPDFColorSpace::deviceRGB());
    const std::optional<DLPDFColor> quarter = spot.colorWithComponents({0.25});
    ASSERT_TRUE(quarter);
    // The expected color comes from the gradient itself, so the check holds however the gradient
    // interpolates.
    const platform::RGBA expected = palette.interpolatedColorAtLocation(0.25).srgbComponents();
    EXPECT_NEAR(pdfSRGBOf(quarter).red, expected.red, 1e-9);
    EXPECT_NEAR(pdfSRGBOf(quarter).blue, expected.blue, 1e-9);
    EXPECT_NEAR(pdfSRGBOf(spot.colorWithComponents({0.25, 0.5})).alpha, 0.5, 1e-9);
    // Making a separation leaves device grey what it was.
    EXPECT_FALSE(DLPDFColorSpace::deviceGray().isSeparation());
    // Two separations made from the same arguments are not equal; one is equal to itself.
    EXPECT_FALSE(spot == DLPDFColorSpace::separation(DLPDFColorSpace::deviceRGB(), palette, "Spot Blue"));
    EXPECT_TRUE(spot == spot);
}

TEST(DLPDFColorSpace, IndexedSpacesReadTheirTableAndRefuseShortOnes)
{
    // The length must be given, because the table holds zero bytes and would otherwise end at the
    // first one.
    const QByteArray table("\xFF\x00\x00\x00\x00\xFF", 6); // red, blue
    const std::optional<DLPDFColorSpace> indexed = DLPDFColorSpace::deviceRGB().indexedWithCount(2, table);
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->numberOfComponents(), 1);
    EXPECT_NEAR(pdfSRGBOf(indexed->colorWithComponents({1})).blue, 1, 1e-6);
    EXPECT_NEAR(pdfSRGBOf(indexed->colorWithComponents({7})).blue, 1, 1e-6); // past the table: the last entry
    EXPECT_NEAR(pdfSRGBOf(indexed->defaultColor()).red, 1, 1e-6);          // the first entry

    EXPECT_FALSE(DLPDFColorSpace::deviceRGB().indexedWithCount(3, table)); // needs 9 bytes
    EXPECT_FALSE(DLPDFColorSpace::deviceRGB().indexedWithCount(2, QByteArray()));
    EXPECT_FALSE(DLPDFColorSpace::deviceRGB().indexedWithCount(0, table));
    // The table is long enough here, 257 * 3 = 771 bytes, so it is the count that is refused.
    EXPECT_FALSE(DLPDFColorSpace::deviceRGB().indexedWithCount(257, QByteArray(771, 'x')));
    pdftest::LogCapture log;
    const DLPDFColorSpace spot = DLPDFColorSpace::separation(DLPDFColorSpace::deviceGray(), platform::Gradient(), "S");
    EXPECT_FALSE(spot.indexedWithCount(2, table));
    EXPECT_EQ(log.count("PDF Import Error: Cannot create Indexed Color Space from Separation Color Space."), 1);
}
