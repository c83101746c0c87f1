/*
 * Checks the icons of DLIcons, DLLooksmithExtras and DLExportFormatIcons: the geometry of paths,
 * the colour sets behind control icons, and the pixels of finished images. Image tests follow one
 * route: ask for the image, pick its representation for a scale, wrap that bitmap in an
 * ArtworkRendering and probe it in points. Some tests also compare image pointers, to tell images
 * that are kept from those made anew on each call. One test replaces a colour shared by all of
 * DLIcons and has to put it back before it ends.
 */
#include "artwork/DLExportFormatIcons.h"
#include "artwork/DLIcons.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithExtras.h"
#include "artwork/DLStyle.h"
#include "platform/ArchivedObjects.h"
#include "platform/Bitmap.h"
#include "support/ArtworkProbeSupport.h"

#include <gtest/gtest.h>

using platform::Color;
using platform::Rect;

TEST(ControlIcons, TextAlignmentPathsStartOnWholeXAndHalfPointY)
{
    using Path = platform::BezierPath (*)(const Rect&);
    struct Case {
        const char* name;
        Path path;
        // Start of the 1st, 3rd and 5th lines, each 23 long.
        double x0;
        double oddStart, oddEnd;  // the 2nd and 4th lines
    };
    // The numbers show the alignment. For left, all lines start at 27; for right, they all end at
    // 53, as 30 + 23 = 53; for middle, the spans 28 to 51 and 24 to 55 share the midpoint 39.5.
    const Case cases[] = {
        {"left", &DLIcons::pathForLeftAlignTextIconForRect, 27, 27, 54},
        {"middle", &DLIcons::pathForMiddleAlignTextIconForRect, 28, 24, 55},
        {"right", &DLIcons::pathForRightAlignTextIconForRect, 30, 26, 53},
    };
    // Fractional on purpose: the expected coordinates are still whole in x and on a half in y, so
    // the rounding of the centre is tested too.
    const Rect rect(0, 0, 81.4, 41.8);  // centre (40.7, 20.9)
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const platform::BezierPath path = test.path(rect);
        // Five lines of one move and one line each. Stops on any other count, since the loop reads
        // elements up to index 9.
        ASSERT_EQ(path.elementCount(), 10);
        for (int line = 0; line < 5; ++line) {
            platform::Point start, end;
            EXPECT_EQ(path.elementAtIndex(2 * line, &start), platform::PathElementType::MoveTo);
            EXPECT_EQ(path.elementAtIndex(2 * line + 1, &end), platform::PathElementType::LineTo);
            const bool odd = line % 2 == 1;
            EXPECT_EQ(start, (platform::Point{odd ? test.oddStart : test.x0, 16.5 + 2 * line}));
            EXPECT_EQ(end, (platform::Point{odd ? test.oddEnd : test.x0 + 23, 16.5 + 2 * line}));
        }
    }
}

TEST(ControlIcons, ControlColourSetAndItsInnerGradientByStateAndHighlight)
{
    const Color base = Color::colorWithCalibratedRed(0.2, 0.4, 0.8);
    const Color on = Color::colorWithCalibratedRed(0.9, 0.5, 0.1);
    const platform::ValueDictionary colors = DLIcons::controlColorsForBaseColor(base, on);
    QStringList keys;
    for (const auto& [key, value] : colors.entries())
        keys << key.toString();
    // Compares the whole list, so an added, missing or reordered key fails.
    EXPECT_EQ(keys, (QStringList{"frameColor", "frameColorHi", "frameColorLighter", "innerGradient",
                                 "innerGradientHi", "innerLighterGradient", "frameColorOn", "frameColorOnHi",
                                 "frameColorOnLighter", "innerGradientOn", "innerGradientOnHi",
                                 "innerLighterGradientOn", "lineColor"}));
    const auto frame = colors.value(QStringLiteral("frameColorOn")).objectAs<platform::ColorObject>();
    // Both the object and the colour in it may be absent, and the next line dereferences them.
    ASSERT_TRUE(frame && frame->color());
    // The key ending in On is derived from the second colour, not from the base.
    EXPECT_EQ(*frame->color(), *on.shadowWithLevel(0.3));

    struct Case {
        qint64 state;
        bool highlight;
        const char* key;
    };
    // Any state other than 0 takes the On set, as 5 and -1 show, and the highlight then picks the
    // Hi variant within that set.
    const Case cases[] = {{1, true, "innerGradientOnHi"},
                          {0, true, "innerGradientHi"},
                          {5, false, "innerGradientOn"},
                          {-1, false, "innerGradientOn"},
                          {0, false, "innerGradient"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        const auto expected = colors.value(QString::fromLatin1(test.key)).objectAs<DLGradientObject>();
        ASSERT_TRUE(expected);
        const auto gradient = DLIcons::innerGradientForState(test.state, test.highlight, colors);
        ASSERT_TRUE(gradient);
        // Compared by the colours at both ends, so the returned gradient needn't be the very
        // object held in the dictionary.
        for (const double at : {0.0, 1.0})
            EXPECT_EQ(gradient->interpolatedColorAtLocation(at), expected->gradient().interpolatedColorAtLocation(at));
        // An empty dictionary gives no gradient, whatever the state, rather than some default.
        EXPECT_FALSE(DLIcons::innerGradientForState(test.state, test.highlight, platform::ValueDictionary()));
    }
}

TEST(ControlIcons, KeptColoursAreReplaceable)
{
    // Kept for the restore at the end. The check below expects the initial yellow, so it relies on
    // earlier tests leaving this colour alone.
    const Color original = DLIcons::triangleColor();
    EXPECT_EQ(original, Color::colorWithCalibratedRed(1, 1, 0, 1));
    EXPECT_EQ(DLIcons()._triangleColor(), original);
    const Color other = Color::colorWithCalibratedRed(0, 1, 1, 1);
    // Set through a temporary instance and read back through the class, which shows that the
    // colour belongs to all instances.
    DLIcons().set_triangleColor(other);
    EXPECT_EQ(DLIcons::triangleColor(), other);
    // Without this, later tests in the same process would draw with the replaced colour, and a
    // repeated run would fail its first check.
    DLIcons().set_triangleColor(original);
    EXPECT_EQ(DLIcons::cursorPenShadow().shadowColor(), DLIcons::iconShadowDarkerColor());
}

TEST(ControlIcons, ActiveDisclosureTrianglesAreOneFlatColourAndKept)
{
    struct Case {
        const char* name;
        std::shared_ptr<platform::Image> (*image)(bool);
        platform::Point a, b; // two inside points far apart
    };
    const Case cases[] = {{"closed", &DLIcons::disclosureTriangleClosedAndActive, {5, 5.75}, {5, 8.75}},
                          {"open", &DLIcons::disclosureTriangleOpenAndActive, {6.5, 7}, {6.5, 9.25}}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto image = test.image(true);
        ASSERT_TRUE(image);
        // Pointer equality: the second request returns the kept image. The other flag value has an
        // image of its own.
        EXPECT_EQ(test.image(true), image);
        EXPECT_NE(test.image(false), image);
        const auto* representation = image->bestRepresentationForScale(2);
        ASSERT_TRUE(representation);
        // Takes the scale from the representation itself, as the best match for 2 might have
        // another one, and probing with the wrong scale would read the wrong pixels.
        const testsupport::ArtworkRendering rendering{representation->bitmap, representation->scale(), {16, 16}};
        const platform::RGBA8 first = testsupport::probeArtwork(rendering, test.a);
        // Exact equality between two distant points rules out a gradient; the next check then ties
        // that one colour to the selection colour.
        EXPECT_EQ(testsupport::probeArtwork(rendering, test.b), first);
        EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, test.a, DLStyle::tableViewSelectionColor1(), 2), "");
    }
}

TEST(ControlIcons, AttributeIconHasTheConnectionDotOnlyWhenConnected)
{
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected);
        const auto image = DLIcons::attributeIconConnected(connected);
        ASSERT_TRUE(image);
        // The first image is still held here, so a new one can't reuse its address and the
        // comparison is reliable.
        EXPECT_NE(DLIcons::attributeIconConnected(connected), image) << "a new image on each call";
        EXPECT_EQ(image->size(), (platform::Size{16, 16}));
        const auto* representation = image->bestRepresentationForScale(1);
        ASSERT_TRUE(representation);
        const testsupport::ArtworkRendering rendering{representation->bitmap, 1, {16, 16}};
        // The same point is probed in both states: the connection colour when connected, and
        // otherwise an alpha of exactly 0, so not even a trace of the dot may be left.
        if (connected)
            EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, {8, 7}, DLLooksmith::connectionColor(), 2), "");
        else
            EXPECT_EQ(testsupport::probeArtwork(rendering, {8, 7}).a, 0);
        // The ring: its left edge at x 3.5, halfway up.
        EXPECT_GT(testsupport::probeArtwork(rendering, {3.5, 7}).a, 100);
    }
}

TEST(ControlIcons, ExtrasTriangleColoursFollowActiveAndSelected)
{
    struct Case {
        bool selected, active;
        Color fill, outline;
    };
    // The fill follows active alone, while the outline also depends on selected: the first two
    // rows share a fill and differ in their outline.
    const Case cases[] = {
        {true, true, DLLooksmith::tableSelectionColorTop(), Color::whiteColor()},
        {false, true, DLLooksmith::tableSelectionColorTop(), DLLooksmith::tableSelectionColorBottom()},
        {false, false, DLLooksmith::lighterStaticTextColor(), DLLooksmith::staticTextColor()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << test.selected << ", active " << test.active);
        const auto image = DLLooksmithExtras::imageOfDisclosureTriangleOpen(false, test.selected, test.active);
        ASSERT_TRUE(image);
        EXPECT_NE(DLLooksmithExtras::imageOfDisclosureTriangleOpen(false, test.selected, test.active), image);
        const auto* representation = image->bestRepresentationForScale(2);
        ASSERT_TRUE(representation);
        const testsupport::ArtworkRendering rendering{representation->bitmap, representation->scale(), {16, 16}};
        // Closed: inside near (5.5, 8.5); the left edge runs along x 3.5.
        EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, {5.5, 8.5}, test.fill, 2), "");
        // At scale 2, x 3.25 is the centre of a pixel column just left of the edge at 3.5, so the
        // outline is read there without the fill.
        EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, {3.25, 8.5}, test.outline, 2), "");
    }
}

TEST(ExportFormatIcons, PngIconByNameIsAPageInItsGradientWithTheDogEar)
{
    const auto image = DLExportFormatIcons::toolbarIconUsingSelector(QStringLiteral("pngToolBarIcon"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (platform::Size{32, 32}));
    // Each call makes a new image, even for the same name.
    EXPECT_NE(DLExportFormatIcons::toolbarIconUsingSelector(QStringLiteral("pngToolBarIcon")), image);
    const auto* representation = image->bestRepresentationForScale(1);
    ASSERT_TRUE(representation);
    const testsupport::ArtworkRendering rendering{representation->bitmap, 1, {32, 32}};
    // Left of the caption: near the gradient's bottom colour low, its top colour high.
    EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, {6, 3.5}, DLStyle::pngTColor(), 10), "");
    // Neither point is at the very end of the gradient: on a page from y 2 to 31 they lie about 5%
    // and 91% of the way up, hence the tolerance of 10.
    EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, {6, 28.5}, DLStyle::pngBColor(), 10), "");
    // The dog-ear lies between the page gradient's two greys.
    const platform::RGBA8 ear = testsupport::probeArtwork(rendering, {21, 25});
    EXPECT_EQ(ear.a, 255);
    EXPECT_EQ(ear.r, ear.g);
    // 0.62 × 255 is cut to 158, so with 3 to spare the grey must be at least 155.
    EXPECT_GE(ear.r, int(0.62 * 255) - 3);
    // Outside the dog-ear's triangle, right of the cut corner: clear.
    EXPECT_LT(testsupport::probeArtwork(rendering, {26, 30}).a, 60);

    for (const char* name : {"svgToolBarIcon", "pdfToolBarIcon", "tiffToolBarIcon", "srcToolBarIcon"})
        EXPECT_TRUE(DLExportFormatIcons::toolbarIconUsingSelector(QString::fromLatin1(name))) << name;
    // The name has to match in full: an empty name, another picture's name and a known name with a
    // trailing colon all give no image.
    for (const char* name : {"", "imageOfLooksmith", "pngToolBarIcon:"})
        EXPECT_FALSE(DLExportFormatIcons::toolbarIconUsingSelector(QString::fromLatin1(name))) << name;
}

TEST(ExportFormatIcons, EachPageIsInItsGradientUnderItsCaptionWithTheDogEar)
{
    // Probes in points: `low` and `high` lie on the page (the front page of
    // the source icon) left of the caption, where the page's gradient runs
    // from its first colour at the bottom to its last at the top.
    struct Case {
        const char* selector;
        // Points at the gradient DLStyle returns by reference, so nothing is copied and the table
        // doesn't own it.
        const platform::Gradient* gradient;
        double bottom, top; // the page's extent, over which the gradient runs
        platform::Point low, high;
        platform::Point ear; // inside the dog-ear
        bool darkCaption;    // the source icon's caption is dark, the others' white
    };
    // The source icon's front page is shorter and lower, from 1.5 to 25.5, so it needs its own
    // extent and probe points.
    const Case cases[] = {
        {"pngToolBarIcon", &DLStyle::pngGradient(), 2, 31, {6, 3.5}, {6, 28.5}, {21, 25}, false},
        {"svgToolBarIcon", &DLStyle::svgGradient(), 2, 31, {6, 3.5}, {6, 28.5}, {21, 25}, false},
        {"pdfToolBarIcon", &DLStyle::pdfGradient(), 2, 31, {6, 3.5}, {6, 28.5}, {21, 25}, false},
        {"tiffToolBarIcon", &DLStyle::tiffGradient(), 2, 31, {6, 3.5}, {6, 28.5}, {21, 25}, false},
        {"srcToolBarIcon", &DLStyle::srcGradient(), 1.5, 25.5, {6, 13.5}, {6, 23.5}, {17.5, 20.5}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.selector);
        const auto image = DLExportFormatIcons::toolbarIconUsingSelector(QString::fromLatin1(test.selector));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (platform::Size{32, 32}));
        const auto* representation = image->bestRepresentationForScale(2);
        ASSERT_TRUE(representation);
        const testsupport::ArtworkRendering rendering{representation->bitmap, 2, {32, 32}};
        for (const platform::Point at : {test.low, test.high}) {
            // Turns the height into a location from 0 to 1 along the page. For png, y 3.5 gives
            // 1.5 / 29, about 0.05; for the source page, y 13.5 gives 12 / 24 = 0.5.
            const Color expected = test.gradient->interpolatedColorAtLocation((at.y - test.bottom) / (test.top - test.bottom));
            EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, at, expected, 4), "");
        }
        // The dog-ear: an opaque grey of the page gradient's range.
        const platform::RGBA8 ear = testsupport::probeArtwork(rendering, test.ear);
        EXPECT_EQ(ear.a, 255);
        // Allows a difference of one between the channels, which rounding alone can cause in a
        // grey.
        EXPECT_NEAR(ear.r, ear.g, 1);
        EXPECT_GE(ear.r, int(0.62 * 255) - 3);
        // The cut corner right of the dog-ear stays clear but for the shadow.
        EXPECT_LT(testsupport::probeArtwork(rendering, {26.5, 30.5}).a, 60);
        // The caption: text ink across the middle of the page, white on the
        // coloured pages, dark on the source page.
        int ink = 0;
        // Steps of half a point are one pixel at scale 2, so the area is sampled 28 × 16 = 448
        // times, and more than 8 of these must be ink.
        for (double x = 8; x < 22; x += 0.5)
            for (double y = 6; y < 14; y += 0.5) {
                const platform::RGBA8 pixel = testsupport::probeArtwork(rendering, {x, y});
                // The comparison adds 1 or 0. The dark test leaves blue out, so a dark bluish ink
                // counts too.
                ink += test.darkCaption ? (pixel.r < 110 && pixel.g < 110) : (pixel.r > 235 && pixel.g > 235 && pixel.b > 235);
            }
        EXPECT_GT(ink, 8);
    }
}

TEST(ControlIcons, PlainControlBackgroundIsAPaleFillUnderAWhiteFrameWithARingShadow)
{
    // rect (0, 0, 40, 20): r = (2, 2, 36, 16); the fill covers (1, 2, 37, 17),
    // the white frame strokes r moved by (-0.5, 0.5).
    const auto rendering = testsupport::renderArtwork({40, 22}, 2, [] {
        platform::Context* context = platform::Context::current();
        // Read before drawing, so that the check afterwards shows each saved graphics state was
        // restored and the shadow did not outlast the call.
        const int depth = context->gStateDepth();
        DLIcons::drawPlainControlBackground(Rect(0, 0, 40, 20));
        EXPECT_EQ(context->gStateDepth(), depth);
        EXPECT_FALSE(context->shadow());
    });
    // Derived from the ring colour in DLStyle, so the expected fill follows a change to it.
    const Color fill = *DLStyle::pickerRingColor().highlightWithLevel(0.85);
    EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, {20, 10}, fill, 2), "");
    struct Probe {
        platform::Point at;
        const char* where;
    };
    // The points lie on the moved frame's four edges: left 2 - 0.5 = 1.5, right 1.5 + 36 = 37.5,
    // bottom 2 + 0.5 = 2.5 and top 2.5 + 16 = 18.5.
    for (const Probe& frame : {Probe{{1.5, 10}, "left"}, Probe{{37.5, 10}, "right"}, Probe{{20, 2.5}, "bottom"},
                               Probe{{20, 18.5}, "top"}}) {
        SCOPED_TRACE(frame.where);
        EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, frame.at, Color::whiteColor(), 2), "");
    }
    // Outside the fill, left of it and above it: the grey ring shadow only.
    for (const platform::Point outside : {platform::Point{0.25, 10}, platform::Point{20, 19.75}}) {
        // The fill ends at x 1 on the left and at y 19 on top, so both points are just outside it.
        // An alpha between the two bounds means that a shadow is there but nothing solid.
        const platform::RGBA8 pixel = testsupport::probeArtwork(rendering, outside);
        EXPECT_GT(pixel.a, 10);
        EXPECT_LT(pixel.a, 200);
        EXPECT_NEAR(pixel.r, 102, 4);
    }
}

TEST(ControlIcons, DummyIconIsAPaleLabelWithItsText)
{
    const auto rendering = testsupport::renderArtwork({32, 23}, 2, &DLIcons::drawPNGToolIcon);
    EXPECT_EQ(testsupport::artworkProbeMismatch(rendering, {3.5, 21.5}, Color::colorWithCalibratedRed(1, 0.933, 0.8), 2),
              "");
    // Left of the label the canvas must stay fully clear, so the pale fill is not a background
    // over the whole icon.
    EXPECT_EQ(testsupport::probeArtwork(rendering, {1, 21.5}).a, 0);
    // Some dark text ink inside the label.
    int dark = 0;
    for (int y = 0; y < rendering.bitmap.height(); ++y)
        for (int x = 0; x < rendering.bitmap.width(); ++x) {
            const platform::RGBA8 pixel = rendering.bitmap.pixelRGBA8(x, y);
            // The alpha condition matters: a fully clear pixel may have a red of 0 and would
            // otherwise count as dark ink.
            dark += pixel.a > 200 && pixel.r < 100;
        }
    EXPECT_GT(dark, 10);
}
