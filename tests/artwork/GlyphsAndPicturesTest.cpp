// Command and tool glyphs, library thumbnails and table items, and the
// inspector and library pictures: which flags change which pixels, where
// placed parts land, and the texts handed on to the text layer.

#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithInspectorPictures.h"
#include "artwork/DLLooksmithToolbarFinishes.h"
#include "support/ArtworkProbeSupport.h"

#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Gradient.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::Gradient;
using platform::Point;
using platform::Rect;
using platform::RGBA8;
using platform::Size;
using testsupport::ArtworkRendering;
using testsupport::artworkProbeMismatch;
using testsupport::probeArtwork;
using testsupport::renderArtwork;

namespace {

// Pixels per point. At 2× a pixel is half a point wide, so an edge at x 15.5 falls between two
// pixel columns there but halves a column at 1×.
constexpr double kGlyphScales[] = {1, 2};
const Size kGlyphBox{32, 32};

// Compares exactly, alpha included and with no tolerance. The scales are not compared, only the
// pixel sizes.
bool sameBitmaps(const ArtworkRendering& a, const ArtworkRendering& b)
{
    // Must come before the loops: they take their limits from `a` alone and read `b` at the same
    // places.
    if (a.bitmap.width() != b.bitmap.width() || a.bitmap.height() != b.bitmap.height())
        return false;
    for (int y = 0; y < a.bitmap.height(); ++y)
        for (int x = 0; x < a.bitmap.width(); ++x) {
            const RGBA8 p = a.bitmap.pixelRGBA8(x, y), q = b.bitmap.pixelRGBA8(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a)
                return false;
        }
    return true;
}

// The pixel rectangles (in points, y up) where two renderings differ.
std::vector<Rect> differingPixels(const ArtworkRendering& a, const ArtworkRendering& b)
{
    // The result is empty when nothing differs, so a caller that only loops over it checks nothing
    // in that case and needs another check that a change took place.
    std::vector<Rect> pixels;
    // Both renderings must have the same scale and pixel size: only `a` is asked for them, and `b`
    // is read at the same indices.
    const double s = a.scale;
    for (int y = 0; y < a.bitmap.height(); ++y)
        for (int x = 0; x < a.bitmap.width(); ++x) {
            const RGBA8 p = a.bitmap.pixelRGBA8(x, y), q = b.bitmap.pixelRGBA8(x, y);
            // Bitmap rows count down from the top while points count up, hence the flip. In a
            // bitmap 64 pixels high at 2×, row 0 becomes (64 - 1 - 0) / 2 = 31.5, the rectangle
            // from y 31.5 to 32.
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a)
                pixels.push_back(Rect(x / s, (a.bitmap.height() - 1 - y) / s, 1 / s, 1 / s));
        }
    return pixels;
}

// A pixel counts only when a single area holds it whole; one lying across two adjoining areas does
// not. Shared edges are allowed. With an area from x 15.5 to 17.5, only the column 16 to 17 fits
// at 1×, while four half-point columns fit at 2×.
bool insideAny(const Rect& pixel, const std::vector<Rect>& areas)
{
    return std::any_of(areas.begin(), areas.end(), [&](const Rect& area) {
        return pixel.minX() >= area.minX() && pixel.maxX() <= area.maxX() && pixel.minY() >= area.minY()
            && pixel.maxY() <= area.maxY();
    });
}

// Sums the three channel differences, giving 0 for a match and at most 765. Alpha is left out, so
// a caller that cares about coverage must check it separately.
int colorDistance(const RGBA8& pixel, const Color& color)
{
    const platform::RGBA c = color.srgbComponents();
    // Clamps before scaling so that a component outside 0 to 1 still gives a byte, then rounds to
    // the nearest: 0.422 becomes 107.61 and so 108.
    const auto level = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return std::abs(pixel.r - level(c.red)) + std::abs(pixel.g - level(c.green)) + std::abs(pixel.b - level(c.blue));
}

// An unweighted sum from 0 to 765, good for comparing neighbouring pixels of one rendering. Alpha
// has no part in it.
int lightness(const RGBA8& p)
{
    return p.r + p.g + p.b;
}

Color glyphLineGrey()
{
    // Derived from the toolbar colour on each call, so the expected grey follows a change to
    // tbNormalColor() instead of needing a second edit here.
    return DLToolbarFinishes::highlighted(DLLooksmith::tbNormalColor(), 0.8);
}
// What a switching stroke must show when its flag is true; glyphLineGrey() is its counterpart for
// false.
const Color kGlyphHighlightBlue = Color::colorWithRed(0.422, 0.641, 0.85);
const Color kRed = Color::colorWithRed(1, 0, 0);
const Color kBlue = Color::colorWithRed(0, 0, 1);

} // namespace

// ---- glyphs

TEST(CommandGlyphs, FlagsWithoutEffectDrawTheSamePixels)
{
    // The glyphs here take a flag that must not alter a single pixel. One that gains a highlighted
    // look fails here and belongs in the table of the next test, with its strokes described.
    const struct {
        const char* name;
        void (*draw)(bool);
    } glyphs[] = {
        {"union", &DLLooksmith::drawIconUnionWithIsHighlighted},
        {"intersection", &DLLooksmith::drawIconIntersectionWithIsHighlighted},
        {"difference", &DLLooksmith::drawIconDifferenceWithIsHighlighted},
        {"back", &DLLooksmith::drawIconBackWithIsHighlighted},
        {"front", &DLLooksmith::drawIconFrontWithIsHighlighted},
        {"boolean", &DLLooksmith::drawIconBooleanWithIsHighlighted},
        {"rectangle with diagonal", &DLLooksmith::drawIconRectangle2WithIsHighlighted},
        {"vertical align", &DLLooksmith::drawIconVAlignWithIsHighlighted},
        {"horizontal align", &DLLooksmith::drawIconHAlignWithIsHighlighted},
        {"align", &DLLooksmith::drawIconAlignWithIsHighlighted},
    };
    for (const auto& glyph : glyphs)
        for (const double scale : kGlyphScales) {
            // Only the flag differs between the two renderings; box and scale are shared, as
            // sameBitmaps needs equal pixel sizes.
            const auto yes = renderArtwork(kGlyphBox, scale, [&] { glyph.draw(true); });
            const auto no = renderArtwork(kGlyphBox, scale, [&] { glyph.draw(false); });
            EXPECT_TRUE(sameBitmaps(yes, no)) << glyph.name << " at " << scale << "×";
        }
}

// Works from two sides. Probes show that the named stroke turns from grey to blue and that a fixed
// part keeps its colour; the pixel comparison then shows that nothing outside the listed areas
// moved, which a few probes could not prove.
TEST(CommandGlyphs, SwitchingGlyphsChangeOnlyTheirNamedStrokes)
{
    const struct {
        const char* name;
        void (*draw)(bool);
        Point onStroke;            // a point of a switching stroke
        // Outer limits rather than exact shapes: pixels inside them may change or stay. The share
        // glyph needs two, as its strokes do not fit one tight rectangle.
        std::vector<Rect> strokes; // where the switching strokes lie
        Point kept;                // a point of a part that stays
        // A clear colour here means the point must stay empty in both states.
        Color keptColor;
    } glyphs[] = {
        {"group", &DLLooksmith::drawIconGroupWithIsHighlighted, {8.5, 20}, {Rect(7.5, 8.5, 17, 17)}, {15, 28.5},
         Color::colorWithRed(0.453, 0.773, 0.951)},
        {"expand", &DLLooksmith::drawIconExpandWithIsHighlighted, {8.5, 12}, {Rect(7.5, 7.5, 18, 18)}, {3, 3},
         Color::clearColor()},
        {"flip horizontal", &DLLooksmith::drawIconFlipHorizontalWithIsHighlighted, {16.5, 10}, {Rect(15.5, 5, 2, 23)},
         {16.5, 3}, Color::clearColor()},
        {"flip vertical", &DLLooksmith::drawIconFlipVerticalWithIsHighlighted, {10, 16.5}, {Rect(5, 15.5, 23, 2)},
         {3, 16.5}, Color::clearColor()},
        {"share", &DLLooksmith::drawIconShareWithIsHighlighted, {8.5, 14},
         {Rect(7.5, 6.5, 18, 16), Rect(10, 22, 13, 9)}, {16.5, 18}, Color::whiteColor()},
    };
    for (const auto& glyph : glyphs)
        for (const double scale : kGlyphScales) {
            const auto yes = renderArtwork(kGlyphBox, scale, [&] { glyph.draw(true); });
            const auto no = renderArtwork(kGlyphBox, scale, [&] { glyph.draw(false); });
            // These two probes also prove that the flag has an effect. Without them a glyph that
            // ignored it would pass, since the loop over differing pixels would have nothing to
            // check.
            EXPECT_EQ(artworkProbeMismatch(yes, glyph.onStroke, kGlyphHighlightBlue, 2), "") << glyph.name;
            EXPECT_EQ(artworkProbeMismatch(no, glyph.onStroke, glyphLineGrey(), 2), "") << glyph.name;
            for (const auto* rendering : {&yes, &no})
                EXPECT_EQ(artworkProbeMismatch(*rendering, glyph.kept, glyph.keptColor, 2), "") << glyph.name;
            // Each stray pixel is reported by its lower left corner in points, which can be
            // compared directly with the rectangles in the table.
            for (const Rect& pixel : differingPixels(yes, no))
                EXPECT_TRUE(insideAny(pixel, glyph.strokes))
                    << glyph.name << " at " << scale << "× changes (" << pixel.minX() << ", " << pixel.minY() << ")";
        }
}

TEST(CommandGlyphs, PanelTogglesUseTheirColoursOnlyWhenPressedAndRunUpwards)
{
    // Points low and high in the left border or band, clear of the bevel's edges.
    const struct {
        const char* name;
        void (*draw)(const Color&, const Color&, bool);
        // `low` is nearer the bottom of the 25 × 20 box, since y runs up. The order matters: the
        // checks below expect the gradient's start at `low` and its end at `high`.
        Point low, high;
    } toggles[] = {
        {"bottom view", &DLLooksmith::drawBottomViewWithItemColor, {1.5, 4.5}, {12, 16}},
        {"left view", &DLLooksmith::drawLeftViewWithItemColor, {4, 4.5}, {4, 15.5}},
    };
    for (const auto& toggle : toggles)
        for (const double scale : kGlyphScales) {
            const Size box{25, 20};
            // Two unrelated colour pairs must give equal bitmaps when idle, which shows that
            // neither argument reaches the pixels in that state.
            const auto idleRedBlue = renderArtwork(box, scale, [&] { toggle.draw(kRed, kBlue, false); });
            const auto idleOthers = renderArtwork(
                box, scale, [&] { toggle.draw(Color::greenColor(), Color::yellowColor(), false); });
            EXPECT_TRUE(sameBitmaps(idleRedBlue, idleOthers)) << toggle.name;
            // Idle, the light colour must be nearer at the bottom. The two distances are compared
            // with each other instead of with a limit, because neither probe sits at the very end
            // of the gradient.
            const Color light = DLLooksmith::colorGrT();
            EXPECT_LT(colorDistance(probeArtwork(idleRedBlue, toggle.low), light),
                      colorDistance(probeArtwork(idleRedBlue, toggle.high), light))
                << toggle.name;
            // Red goes in first and blue second, so red must lead at the bottom and blue at the
            // top. Swapping the arguments or turning the gradient over makes both checks fail.
            const auto pressed = renderArtwork(box, scale, [&] { toggle.draw(kRed, kBlue, true); });
            const RGBA8 bottom = probeArtwork(pressed, toggle.low), top = probeArtwork(pressed, toggle.high);
            EXPECT_GT(bottom.r, bottom.b) << toggle.name << " at " << scale << "×";
            EXPECT_GT(top.b, top.r) << toggle.name << " at " << scale << "×";
        }
}

// Checks the extent of the change, then the empty strip at the left. The strip has to be clear in
// both states, so a half signal that is merely the same in both would still be caught.
TEST(CommandGlyphs, LivePreviewStatesDifferOnlyInTheSignalAndNothingShowsLeftOfItsCentre)
{
    for (const double scale : kGlyphScales) {
        const auto on = renderArtwork(kGlyphBox, scale, [] { DLLooksmith::drawIconFlickstageWithIsPressed(true); });
        const auto off = renderArtwork(kGlyphBox, scale, [] { DLLooksmith::drawIconFlickstageWithIsPressed(false); });
        const auto changed = differingPixels(on, off);
        // Needed because the loop below would pass without a single check if both states drew
        // alike.
        EXPECT_FALSE(changed.empty());
        // The left limit gives one pixel of leeway: 1.5 at 1× and 2.0 at 2×. The leftmost columns
        // that may change are therefore the ones starting at x 2 in both cases.
        for (const Rect& pixel : changed)
            EXPECT_TRUE(pixel.minX() >= 2.5 - 1 / scale && pixel.maxX() <= 16)
                << scale << "× changes (" << pixel.minX() << ", " << pixel.minY() << ")";
        // Visits only columns lying wholly left of 2.5: x 0 and 1 at 1×, and x 0 to 4 at 2×, where
        // column 4 ends exactly at 2.5. At 1× the column from 2 to 3 straddles the centre and is
        // skipped.
        for (const auto* rendering : {&on, &off})
            for (int y = 0; y < rendering->bitmap.height(); ++y)
                for (int x = 0; (x + 1) / scale <= 2.5; ++x)
                    EXPECT_EQ(rendering->bitmap.pixelRGBA8(x, y).a, 0) << scale << "× pixel " << x << ", " << y;
    }
}

TEST(CommandGlyphs, PressedStatesKeepTheirFixedParts)
{
    const struct {
        const char* name;
        void (*draw)(bool);
        Point kept;
        Point changed;
    } glyphs[] = {
        // The turned-down corner against the sheet.
        {"new canvas", &DLLooksmith::drawCreateCanvasWithIsPressed, {26.5, 23.5}, {5, 10}},
        // The nib against the holder and the curve.
        {"pen", &DLLooksmith::drawIconBezierWithIsPressed, {17, 17}, {20, 5}},
    };
    for (const auto& glyph : glyphs)
        for (const double scale : kGlyphScales) {
            const auto pressed = renderArtwork(kGlyphBox, scale, [&] { glyph.draw(true); });
            const auto idle = renderArtwork(kGlyphBox, scale, [&] { glyph.draw(false); });
            // The fixed part is compared byte for byte between the states, alpha included, so no
            // expected colour has to be written down for it.
            const RGBA8 a = probeArtwork(pressed, glyph.kept), b = probeArtwork(idle, glyph.kept);
            EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << glyph.name;
            // The pressed colour is tested by its character, with green leading red by more than
            // 40, so its shade can shift a little without breaking the test.
            const RGBA8 green = probeArtwork(pressed, glyph.changed);
            EXPECT_GT(green.g, green.r + 40) << glyph.name;
            EXPECT_GT(colorDistance(green, Color::colorWithRed(0, 0, 0)), 0);
            const RGBA8 other = probeArtwork(idle, glyph.changed);
            // A total over the three channels, so the press must be visible and not a rounding
            // difference. It also rejects a glyph that is green in both states.
            EXPECT_GT(std::abs(green.r - other.r) + std::abs(green.g - other.g) + std::abs(green.b - other.b), 30)
                << glyph.name;
        }
    // The corner stays in the glyph line grey under its bevel.
    const auto canvas = renderArtwork(kGlyphBox, 2, [] { DLLooksmith::drawCreateCanvasWithIsPressed(true); });
    // Allows 24 over three channels, or 8 each on average, because the bevel tints the grey. The
    // probe is the centre of a half-point pixel, which is why the rendering is at 2×.
    EXPECT_LT(colorDistance(probeArtwork(canvas, {26.25, 22.75}), glyphLineGrey()), 24);
}

TEST(CommandGlyphs, TextGlyphHasASharpBevelAndASoftShadow)
{
    // At 2× the three heights 11.75, 11.25 and 10.75 are the centres of successive pixel rows, so
    // a step between two of them can be told from a gradual fade.
    const auto text = renderArtwork(kGlyphBox, 2, [] { DLLooksmith::drawIconTextWithIsPressed(false); });
    // Under the counter's base (y 12.5) the bevel lights one point and stops.
    const int lit = lightness(probeArtwork(text, {15.5, 11.75}));
    const int below = lightness(probeArtwork(text, {15.5, 11.25}));
    const int further = lightness(probeArtwork(text, {15.5, 10.75}));
    EXPECT_GT(lit - below, 40);
    // Beyond the step the rows must be nearly equal. A blurred bevel would go on darkening from
    // row to row and fail here even if it passed the check above.
    EXPECT_LE(std::abs(below - further), 8);
    // Under the left foot (y 4) the shadow fades over two points.
    const int near = probeArtwork(text, {6.5, 3.25}).a;
    // The probes sit 0.75 and 2.75 points below the foot. Alpha is read instead of colour because
    // the glyph is drawn over nothing, so the shadow shows as partial coverage.
    const int far = probeArtwork(text, {6.5, 1.25}).a;
    EXPECT_GT(far, 0);
    EXPECT_LT(far, near);
    // Keeps the shadow translucent close to the letter as well: 155 of 255 is about 61 per cent.
    EXPECT_LE(near, 155);
}

// ---- thumbnails and table items

namespace {

// A flat image of `size` points in one colour, or a 4 × 4 checker of blue
// and white in 2 × 2 squares.
std::shared_ptr<platform::Image> flatImage(Size size, const Color& color)
{
    // Captures by copy, so the callback does not depend on this function's parameters still being
    // alive whenever it is run.
    return DLLooksmith::imageDrawnBy(size, [=] {
        auto* context = platform::Context::current();
        context->setFillColor(color);
        context->fillRect(Rect(0, 0, size.width, size.height));
    });
}

std::shared_ptr<platform::Image> checkerImage()
{
    return DLLooksmith::imageDrawnBy({4, 4}, [] {
        auto* context = platform::Context::current();
        // The white ground has to come first; painted later it would cover the blue squares.
        context->setFillColor(Color::whiteColor());
        context->fillRect(Rect(0, 0, 4, 4));
        context->setFillColor(kBlue);
        // Blue lies at the lower left and upper right, y up. Turning the image upside down swaps
        // the colours at every point, so the probes also catch a flipped image.
        context->fillRect(Rect(0, 0, 2, 2));
        context->fillRect(Rect(2, 2, 2, 2));
    });
}

} // namespace

TEST(LibraryThumbnails, ImageTilesFromTheOriginAndBadImagesDrawNothing)
{
    for (const double scale : kGlyphScales) {
        const auto tiled = renderArtwork({14, 14}, scale, [] {
            DLLooksmith::drawImageThumbnailWithLibraryImage(checkerImage());
        });
        // Each point is read modulo 4: (13, 13) falls on (1, 1), blue, and (13, 11) on (1, 3),
        // white. As 14 is not a multiple of 4, tiling from the top edge would shift the squares by
        // two points and swap these colours.
        const struct {
            Point at;
            Color color;
        } probes[] = {{{1, 1}, kBlue}, {{3, 1}, Color::whiteColor()}, {{5, 1}, kBlue},
                      {{13, 13}, kBlue}, {{13, 11}, Color::whiteColor()}};
        for (const auto& probe : probes)
            EXPECT_EQ(artworkProbeMismatch(tiled, probe.at, probe.color, 2), "");
    }
    // Three kinds of unusable image: no object at all, one of zero size, and one that has a size
    // but was never drawn into.
    const std::shared_ptr<platform::Image> bad[] = {nullptr, std::make_shared<platform::Image>(Size{0, 0}),
                                                    std::make_shared<platform::Image>(Size{3, 3})};
    for (const auto& image : bad) {
        const auto nothing = renderArtwork({14, 14}, 1, [&] { DLLooksmith::drawImageThumbnailWithLibraryImage(image); });
        EXPECT_EQ(probeArtwork(nothing, {7, 7}).a, 0);
    }
}

TEST(LibraryTableItems, ThumbnailAndDotLandAtTheFramesUpperCorners)
{
    // The offsets from zero make sure the item is placed by its frame's origin. The thumbnail
    // starts 8 points in from the left edge, and its top at y 25 is 5 points below the frame's top
    // at y 30.
    const Rect frame(10, 5, 200, 25);
    // A flat image stretched over the thumbnail square (18, 11, 14 × 14).
    const auto item = renderArtwork({220, 40}, 2, [&] {
        // The null title keeps text out of the picture, so the clear probes around the thumbnail
        // see only what the image itself covers.
        DLLooksmith::drawImageTableItemWithFrame(frame, flatImage({2, 2}, kRed), QString());
    });
    // The probes come a quarter point either side of an edge, the centres of neighbouring pixels
    // at 2×. An error of half a point in place or size therefore turns at least one of them.
    const struct {
        Point at;
        bool inside;
    } edges[] = {{{18.25, 11.25}, true}, {{17.75, 11.25}, false}, {{31.75, 24.75}, true},
                 {{32.25, 24.75}, false}, {{18.25, 10.75}, false}, {{31.75, 25.25}, false}};
    for (const auto& edge : edges)
        EXPECT_EQ(artworkProbeMismatch(item, edge.at, edge.inside ? kRed : Color::clearColor(), 2), "");
    // With neither title nor thumbnail an item is its connection dot alone.
    const auto variable = renderArtwork({220, 40}, 2, [&] { DLLooksmith::drawVariableTableItemWithFrame(frame, {}); });
    // The expected dot is drawn directly at its place in the frame: its right edge, 203, is 7
    // points from the frame's, 210, and its top, 23, is 7 points below the frame's, 30.
    const auto dot = renderArtwork({220, 40}, 2, [&] {
        DLLooksmith::drawConnectionDotWithFrame(Rect(193, 13, 10, 10), true, true, true);
    });
    EXPECT_TRUE(sameBitmaps(variable, dot));
    // Two empty bitmaps would also compare equal, so the dot's centre must really hold ink.
    EXPECT_GT(probeArtwork(dot, {198, 18}).a, 0);
}

// ---- pictures

namespace {

// Runs a drawing for the texts it hands on and discards the pixels. The texts come back in drawing
// order, with repeats and line feeds kept.
QStringList textsOf(const std::function<void()>& draw)
{
    QStringList texts;
    dlpictures::setPictureTextWitness([&](const QString& text) { texts << text; });
    renderArtwork({260, 669}, 1, draw);
    // Must happen before returning: the witness holds a reference to the local list, and a later
    // drawing would otherwise write to it after its end.
    dlpictures::setPictureTextWitness({});
    return texts;
}

Gradient twoColours(const Color& a, const Color& b)
{
    return Gradient(a, b);
}

} // namespace

TEST(InspectorPictures, TitlesKeepTheirLineFeedsAndTheirOrder)
{
    // Has to outlive the table, because the lambda that draws the gradients library captures it by
    // reference and runs only in the loop below.
    const Gradient gradient = twoColours(kRed, kBlue);
    // The lists hold drawing order, not reading order, which is why "Color 9" stands before "Color
    // 8". They are compared whole, so a missing, extra or moved text fails, as does a lost
    // trailing line feed.
    const struct {
        const char* name;
        std::function<void()> draw;
        QStringList expected;
    } cases[] = {
        {"gradients library",
         [&] { DLLooksmith::drawGradientsLibraryWithFrame(Rect(0, 0, 260, 148), gradient); },
         {"Title", "Gradient 1", "Gradient 2", "Gradient 3", "Gradient 4\n", "Gradient 5"}},
        {"images library",
         [&] { DLLooksmith::drawImagesLibraryWithFrame(Rect(0, 0, 260, 148), checkerImage()); },
         {"Title", "Image 1", "Image 2", "Image 3", "Image 4\n", "Image 5"}},
        {"colours library",
         [&] { DLLooksmith::drawColorsLibraryWithFrame(Rect(0, 0, 260, 248), kRed); },
         {"Title", "Color 1", "Color 2", "Color 3", "Color 4", "Color 5", "Color 6", "Color 7", "Color 9", "Color 8"}},
        {"position inspector",
         [] { DLLooksmith::drawPositionInspectorWithFrame(Rect(0, 0, 260, 79)); },
         {"X\n", "Label", "W\n", "Label", "Y\n", "Label", "H\n", "Label"}},
        {"transforms inspector",
         [] { DLLooksmith::drawTransformsInspectorWithFrame(Rect(0, 0, 260, 133)); },
         {"X\n", "Label", "X", "Label", "Y\n", "Label", "Transforms", "X\n", "Label", "Y\n", "Label", "Rotation",
          "Offset", "Scale"}},
        {"fill inspector",
         [] { DLLooksmith::drawFillInspectorWithFrame(Rect(0, 0, 260, 107)); },
         {"\n", "Label", "Fill", "Gradient"}},
        {"stroke inspector",
         [] { DLLooksmith::drawStrokeInspectorWithFrame(Rect(0, 0, 260, 137)); },
         {"Stroke", "Width", "\n", "Label", "Pattern"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textsOf(c.draw), c.expected) << c.name;
}

TEST(InspectorPictures, ColoursLibraryShowsTheLibraryColourInRowsOneAndEight)
{
    // The row tops follow from the probes: 213 + 19 - 7 = 225 for row one and 38 + 19 - 7 = 50 for
    // row eight, seven steps of 25 points.
    const auto library = renderArtwork({260, 248}, 1, [] {
        DLLooksmith::drawColorsLibraryWithFrame(Rect(0, 0, 260, 248), kRed);
    });
    // Thumbnail centres: 8 + 7 across, the row's top less 19 plus 7 up.
    EXPECT_EQ(artworkProbeMismatch(library, {15, 213}, kRed, 2), "");
    EXPECT_EQ(artworkProbeMismatch(library, {15, 38}, kRed, 2), "");
    // Row nine, 25 points lower, keeps a blue of its own, so the library colour must not spread to
    // the row beneath.
    EXPECT_EQ(artworkProbeMismatch(library, {15, 13}, Color::colorWithRed(0.065, 0.199, 1.0), 2), "");
}

TEST(InspectorPictures, LibraryPictureShowsOnlyTheShadowsHeader)
{
    // Only the shadow gradient varies between the two calls. The other arguments are equal each
    // time, so a differing pixel could come only from the shadow.
    const auto draw = [](const Gradient& shadow) {
        return renderArtwork({260, 635}, 1, [&] {
            DLLooksmith::drawLibraryWithFrame(Rect(0, 0, 260, 635), kRed, twoColours(kRed, kBlue), shadow,
                                              checkerImage());
        });
    };
    EXPECT_TRUE(sameBitmaps(draw(twoColours(kRed, kBlue)), draw(twoColours(Color::greenColor(), kRed))));
}

TEST(InspectorPictures, InspectorSwatchesSitAtTheirPlaces)
{
    // Serves for two places: the right end of the wide swatch, loosely, as the gradient is not
    // quite finished there, and a flat spot further down, within 2.
    const Color orange = Color::colorWithRed(1.0, 0.816, 0.415);
    for (const double scale : kGlyphScales) {
        const Rect frame(0, 0, 260, 669);
        const auto inspector = renderArtwork(frame.size, scale, [&] { DLLooksmith::drawInspectorWithFrame(frame); });
        // The wide swatch (191.5, 321.5, 48 × 13): bordered, green to orange.
        EXPECT_EQ(artworkProbeMismatch(inspector, {191.5, 328}, DLLooksmith::borderColor(), 3), "");
        // Both probes are 1.5 points inside the swatch, at 191.5 + 1.5 and 239.5 - 1.5, clear of
        // the border and close to the ends of the gradient.
        const RGBA8 left = probeArtwork(inspector, {193, 328}), right = probeArtwork(inspector, {238, 328});
        EXPECT_GT(left.g, left.r + 150);
        EXPECT_GT(right.r, right.g);
        EXPECT_LT(colorDistance(right, orange), 24);
        EXPECT_EQ(artworkProbeMismatch(inspector, {215, 221}, orange, 2), "");
        // The small one (21.5, 290.5, 13 × 13).
        EXPECT_EQ(artworkProbeMismatch(inspector, {21.5, 297}, DLLooksmith::borderColor(), 3), "");
        // Again 1.5 points in from the border, but that is about 12 per cent of a 13-point width
        // against 3 per cent of 48, and the margin asked for is 100 instead of 150.
        const RGBA8 small = probeArtwork(inspector, {23, 297});
        EXPECT_GT(small.g, small.r + 100);
    }
}
