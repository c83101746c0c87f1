/*
 * Checks two small value types that paints build on: the natural name of a colour, found from
 * coarsely rounded components, and the end point of a gradient, which is axial until it gets a
 * radius. Both tests call them directly, without a paint or a document.
 */
#include "import/DLPDFColorNames.h"
#include "import/DLPDFGradientEndpoint.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DLPDFColorNames, NamesByQuantisedComponents)
{
    // A component times 4, rounded, gives its level: 0.5 gives 2, and 0.1 gives 0.4 and so level
    // 0, which is why 0.1 grey is black.
    const struct {
        platform::Color color;
        const char* name;
    } cases[] = {
        {platform::Color::colorWithSRGBRed(1, 0.5, 0), "orange"},
        {platform::Color::colorWithSRGBRed(0.5, 0.5, 0.5), "gray"},
        {platform::Color::colorWithSRGBRed(0.1, 0.1, 0.1), "black"},
        {platform::Color::colorWithSRGBRed(1, 1, 1), "white"},
        {platform::Color::colorWithSRGBRed(0, 0, 1), "blue"},
        {platform::Color::colorWithSRGBRed(0.5, 0.1, 0), "brown"},
        // The table is coarse: the platform's brown (0.6, 0.4, 0.2) falls on levels (2, 2, 1).
        {platform::Color::brownColor(), "green"},
        {platform::Color::colorWithSRGBRed(1, 1, 0), "yellow"},
        {platform::Color::colorWithSRGBRed(0.5, 0, 0.5), "purple"},
        // 0.125 × 4 = 0.5 rounds away from zero, to level 1: (1, 1, 1) is gray.
        {platform::Color::colorWithSRGBRed(0.125, 0.125, 0.125), "gray"},
        // Outside 0…1 takes the nearest level.
        {platform::Color::colorWithSRGBRed(2, -1, NAN), "red"},
        {platform::Color::colorWithDeviceWhite(1), "white"},
        {platform::Color::colorWithPatternImage(nullptr), "image"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DLPDFNaturalName(c.color), QString::fromLatin1(c.name)) << c.name;
}

TEST(DLPDFGradientEndpoint, AxialUntilGivenARadiusAndTransformed)
{
    DLPDFGradientEndpoint end;
    EXPECT_TRUE(end.isAxial());
    EXPECT_FALSE(end.extends());
    end.setPoint({1, 1});
    // The point (1, 1) goes to (2 × 1 + 10, -2 × 1) = (12, -2), and the end stays axial.
    end.transform(platform::AffineTransform(2, 0, 0, -2, 10, 0));
    EXPECT_TRUE(end.isAxial());
    EXPECT_EQ(end.point().x, 12);
    EXPECT_EQ(end.point().y, -2);

    DLPDFGradientEndpoint radial;
    radial.setRadius(2);
    EXPECT_TRUE(radial.isRadial());
    // The radius grows with the scale and ignores the mirroring: 2 becomes 4, not -4.
    radial.transform(platform::AffineTransform(2, 0, 0, -2, 0, 0));
    EXPECT_DOUBLE_EQ(radial.radius(), 4);
    // A copy is its own value.
    DLPDFGradientEndpoint copy = radial;
    copy.setRadius(1);
    EXPECT_DOUBLE_EQ(radial.radius(), 4);
}
