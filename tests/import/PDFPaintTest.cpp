/*
 * Checks how a paint moves between solid colour, pattern and gradient, and what it carries across:
 * opacity, colour space, frames and gradient ends. A table of small changes runs on fresh paints,
 * and two helpers reduce the result to one kind and one sRGB value. The later tests work on one
 * paint step by step, so the order of their calls matters: an opacity set early must show up in
 * the pattern cell or gradient set afterwards. The last test changes copies and looks at the
 * originals.
 */
#include "import/DLPDFLayer.h"
#include "import/DLPDFPaint.h"

#include "import/PDFImportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A paint without a solid colour gives -1 in the four channels. No expected colour lies near that,
// so a missing colour fails the comparison instead of dereferencing an empty optional.
platform::RGBA pdfPaintSRGB(const DLPDFPaint& paint)
{
    return paint.solidColor() ? paint.solidColor()->color().srgbComponents() : platform::RGBA{-1, -1, -1, -1};
}

DLPDFColor pdfPaintRed()
{
    return *DLPDFColorSpace::deviceRGB().colorWithComponents({1, 0, 0});
}

enum class Kind { Solid, Pattern, Gradient, None };

Kind pdfPaintKind(const DLPDFPaint& paint)
{
    // The three flags are added up so that a paint claiming two kinds at once is reported. The
    // expectation does not stop the test, and the first matching kind is still returned.
    const int kinds = int(paint.isSolidColor()) + int(paint.isPattern()) + int(paint.isGradient());
    EXPECT_LE(kinds, 1) << "one kind at a time";
    return paint.isSolidColor() ? Kind::Solid : paint.isPattern() ? Kind::Pattern : paint.isGradient() ? Kind::Gradient : Kind::None;
}

} // namespace

TEST(DLPDFPaint, KindsColoursAndOpacity)
{
    const platform::Gradient spotPalette(platform::Color::colorWithSRGBRed(1, 1, 1),
                                         platform::Color::colorWithSRGBRed(0, 0, 1));
    // White at tint 0 and blue at tint 1, over a device RGB base. The expected tint colour below
    // is read from this same palette, so the two cannot drift apart.
    const DLPDFColorSpace spot = DLPDFColorSpace::separation(DLPDFColorSpace::deviceRGB(), spotPalette, "Spot");
    const struct {
        const char* name;
        std::function<void(DLPDFPaint&)> change;
        Kind kind;
        platform::RGBA color; // of a solid paint
        // Empty means that the paint must have no space. For a gradient an empty value is not
        // checked.
        std::optional<DLPDFColorSpace> space;
    } cases[] = {
        {"new paint", [](DLPDFPaint&) {}, Kind::Solid, {0, 0, 0, 1}, DLPDFColorSpace::deviceGray()},
        {"pattern space",
         [](DLPDFPaint& p) { p.setColorSpace(DLPDFColorSpace::patternWithBase(DLPDFColorSpace::deviceRGB())); },
         Kind::Pattern, {}, DLPDFColorSpace::deviceRGB()},
        {"coloured pattern space",
         [](DLPDFPaint& p) { p.setColorSpace(DLPDFColorSpace::patternWithBase(std::nullopt)); }, Kind::Pattern, {},
         std::nullopt},
        {"half opacity on red",
         [](DLPDFPaint& p) {
             // The space has to come before the colour. On a new paint, which is grey, the same
             // red would turn into black, as the grey paint case below shows.
             p.setColorSpace(DLPDFColorSpace::deviceRGB());
             p.setSolidColor(pdfPaintRed());
             p.setOpacity(0.5);
         },
         Kind::Solid, {1, 0, 0, 0.5}, DLPDFColorSpace::deviceRGB()},
        // Not converted to grey: the space's own black, with the paint's opacity.
        {"RGB colour on a grey paint",
         [](DLPDFPaint& p) {
             // The opacity is set first here, so the black that replaces the red must still pick
             // it up: alpha 0.25, not 1.
             p.setOpacity(0.25);
             p.setSolidColor(pdfPaintRed());
         },
         Kind::Solid, {0, 0, 0, 0.25}, DLPDFColorSpace::deviceGray()},
        {"no colour given", [](DLPDFPaint& p) { p.setSolidColor(std::nullopt); }, Kind::Solid, {0, 0, 0, 1},
         DLPDFColorSpace::deviceGray()},
        {"no space", [](DLPDFPaint& p) { p.setColorSpace(std::nullopt); }, Kind::None, {}, std::nullopt},
        {"separation tint",
         [&](DLPDFPaint& p) {
             p.setColorSpace(spot);
             p.setSolidColor(spot.colorWithComponents({0.25}));
         },
         Kind::Solid, spotPalette.interpolatedColorAtLocation(0.25).srgbComponents(), spot},
        {"separation target colour",
         [&](DLPDFPaint& p) {
             // Red is not a tint of the spot space but a colour of its device RGB base. It is kept
             // as it is, and the paint stays in the spot space.
             p.setColorSpace(spot);
             p.setSolidColor(pdfPaintRed());
         },
         Kind::Solid, {1, 0, 0, 1}, spot},
        {"solid colour after a pattern",
         [](DLPDFPaint& p) {
             // A solid colour ends the pattern, and the space falls back from the pattern space to
             // its base, device RGB. Red belongs to that base and is kept.
             p.setColorSpace(DLPDFColorSpace::patternWithBase(DLPDFColorSpace::deviceRGB()));
             p.setSolidColor(pdfPaintRed());
         },
         Kind::Solid, {1, 0, 0, 1}, DLPDFColorSpace::deviceRGB()},
        {"gradient after a colour",
         [](DLPDFPaint& p) {
             p.setGradient(platform::Gradient(platform::Color::colorWithDeviceRed(1, 0, 0, 1),
                                              platform::Color::colorWithDeviceRed(0, 0, 1, 1)));
         },
         Kind::Gradient, {}, std::nullopt},
        {"colour space after a gradient",
         [](DLPDFPaint& p) {
             // Setting a space drops the gradient and leaves a solid black in the new space;
             // neither end colour of the gradient survives.
             p.setGradient(platform::Gradient(platform::Color::redColor(), platform::Color::blueColor()));
             p.setColorSpace(DLPDFColorSpace::deviceRGB());
         },
         Kind::Solid, {0, 0, 0, 1}, DLPDFColorSpace::deviceRGB()},
    };
    for (const auto& c : cases) {
        DLPDFPaint paint;
        c.change(paint);
        // A wrong kind ends the test here, because the checks below choose what to compare by the
        // expected kind.
        ASSERT_EQ(pdfPaintKind(paint), c.kind) << c.name;
        if (c.space)
            EXPECT_TRUE(paint.colorSpace() && *paint.colorSpace() == *c.space) << c.name;
        else if (c.kind != Kind::Gradient)
            EXPECT_FALSE(paint.colorSpace()) << c.name;
        if (c.kind != Kind::Solid)
            continue;
        const platform::RGBA rgba = pdfPaintSRGB(paint);
        // Colours pass through a conversion to sRGB and get a tolerance of 0.01. The opacity is
        // compared far more tightly, to 1e-9.
        EXPECT_NEAR(rgba.red, c.color.red, 0.01) << c.name;
        EXPECT_NEAR(rgba.green, c.color.green, 0.01) << c.name;
        EXPECT_NEAR(rgba.blue, c.color.blue, 0.01) << c.name;
        EXPECT_NEAR(rgba.alpha, c.color.alpha, 1e-9) << c.name;
    }
}

TEST(DLPDFPaint, PatternsAndGradientsCarryTheOpacity)
{
    DLPDFPaint paint;
    paint.setColorSpace(DLPDFColorSpace::patternWithBase(DLPDFColorSpace::deviceRGB()));
    // The pattern space alone already provides a cell, an empty one, before a pattern layer is
    // given.
    ASSERT_TRUE(paint.patternLayer());
    EXPECT_TRUE(paint.patternLayer()->sublayers().empty());
    EXPECT_FALSE(paint.solidColor());
    EXPECT_EQ(paint.description(), "pattern");

    // A cell that is one image is a pattern image; the cell takes the opacity.
    auto cell = DLPDFGroupLayer::layer();
    auto image = DLPDFImageLayer::layer();
    cell->mutableSublayers().push_back(image);
    paint.setOpacity(0.5);
    paint.setPatternLayer(cell);
    EXPECT_EQ(paint.patternImageLayer(), image);
    EXPECT_EQ(cell->opacity(), 0.5);
    // Copies share the cell.
    DLPDFPaint copy = paint;
    EXPECT_EQ(copy.patternLayer(), cell);

    paint.setPatternFrame({0, 0, 4, 4});
    paint.setPatternStep({4, 4});
    // The matrix doubles and then shifts by 1. The frame goes from (0, 0, 4, 4) to (1, 1, 8, 8);
    // the step is mapped like a point, shift included: 2 × 4 + 1 = 9.
    paint.transform(platform::AffineTransform(2, 0, 0, 2, 1, 1));
    EXPECT_EQ(paint.patternFrame(), platform::Rect(1, 1, 8, 8));
    EXPECT_EQ(paint.patternStep(), (platform::Point{9, 9}));

    // A gradient after a half opacity has half-opaque stops, and follows later changes.
    paint.setGradient(platform::Gradient(platform::Color::colorWithSRGBRed(1, 0.5, 0), platform::Color::colorWithSRGBRed(0, 0, 1)));
    EXPECT_EQ(pdfPaintKind(paint), Kind::Gradient);
    // Taking a gradient also resets the pattern's frame and step, which the lines above had
    // filled.
    EXPECT_TRUE(paint.patternFrame().isNull());
    EXPECT_EQ(paint.patternStep(), (platform::Point{0, 0}));
    for (const platform::GradientStop& stop : paint.gradient()->stops())
        EXPECT_DOUBLE_EQ(stop.color.alphaComponent(), 0.5);
    EXPECT_EQ(paint.description(), "orange|blue");
    // The new opacity replaces the old one in the stops: 0.25, not 0.5 × 0.25 = 0.125.
    paint.setOpacity(0.25);
    for (const platform::GradientStop& stop : paint.gradient()->stops())
        EXPECT_DOUBLE_EQ(stop.color.alphaComponent(), 0.25);

    // A rotated frame is only enclosed, and says so.
    pdftest::LogCapture log;
    paint.setGradientFrame({0, 0, 2, 2});
    paint.transform(platform::AffineTransform::rotationByDegrees(45));
    // The box around a 2 by 2 square turned by 45 degrees is as wide as its diagonal, 2√2 or about
    // 2.83.
    EXPECT_NEAR(paint.gradientFrame().width(), 2 * std::sqrt(2.0), 1e-9);
    EXPECT_EQ(log.count("PDF Import Error: Rotating a rectangle may have unexpected result."), 1);

    // Clearing restores the empty gradient: everywhere, fresh ends.
    DLPDFGradientEndpoint end;
    // The radius makes the start radial, so finding it axial after the clearing proves that the
    // end was replaced.
    end.setRadius(3);
    paint.setGradientStart(end);
    paint.clearGradient();
    EXPECT_FALSE(paint.isGradient());
    EXPECT_EQ(paint.gradientFrame(), DLPDFPaint::infiniteRect());
    EXPECT_TRUE(paint.gradientStart().isAxial());
    EXPECT_EQ(paint.description(), "empty");
    // Nothing changes an unlimited area.
    paint.transform(platform::AffineTransform::scaling(2, 2));
    EXPECT_EQ(paint.gradientFrame(), DLPDFPaint::infiniteRect());
}

TEST(DLPDFPaint, CopiesKeepTheirKindAndAreIndependent)
{
    DLPDFPaint red;
    red.setColorSpace(DLPDFColorSpace::deviceRGB());
    red.setSolidColor(pdfPaintRed());
    DLPDFPaint copy = red;
    copy.setOpacity(0.1);
    EXPECT_EQ(red.description(), "red");
    EXPECT_DOUBLE_EQ(pdfPaintSRGB(red).alpha, 1);
    EXPECT_DOUBLE_EQ(pdfPaintSRGB(copy).alpha, 0.1);

    DLPDFPaint radial;
    DLPDFGradientEndpoint end;
    end.setRadius(2);
    radial.setGradient(platform::Gradient(platform::Color::redColor(), platform::Color::blueColor()));
    radial.setGradientStart(end);
    DLPDFPaint radialCopy = radial;
    // The mirrored axis must not give a negative radius: 2 becomes 4. The original keeps its 2, so
    // the ends are not shared between copies.
    radialCopy.transform(platform::AffineTransform::scaling(2, -2));
    EXPECT_DOUBLE_EQ(radialCopy.gradientStart().radius(), 4);
    EXPECT_DOUBLE_EQ(radial.gradientStart().radius(), 2);
    EXPECT_TRUE(radialCopy.isGradient());
}
