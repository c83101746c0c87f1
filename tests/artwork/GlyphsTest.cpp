// Small glyphs of the artwork probed at 1× and 2×: where their lines,
// points and marks fall and in which colours.

#include "artwork/DLLooksmith.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "support/ArtworkProbeSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;
using testsupport::artworkProbeMismatch;
using testsupport::renderArtwork;

namespace {

// One expected colour at one point, in points with y up. Short brace lists leave the tolerance at
// its default.
struct GlyphProbe {
    Point at;
    Color expected;
    // Enough for rounding on flat areas. Probes on curved edges or within gradients pass a larger
    // value.
    int tolerance = 2;
};

// Every probe of the glyph at 1× and 2×.
void expectGlyphProbes(platform::Size size, void (*draw)(), const std::vector<GlyphProbe>& probes)
{
    // One list serves both scales, so each point must be chosen to fall on a fully covered or
    // fully empty pixel at 1× as well as at 2×.
    for (const double scale : {1.0, 2.0}) {
        const auto rendering = renderArtwork(size, scale, draw);
        for (const GlyphProbe& probe : probes)
            EXPECT_EQ(artworkProbeMismatch(rendering, probe.at, probe.expected, probe.tolerance), "");
    }
}

const Color kClear = Color::clearColor();

Color glyphPointBlue()
{
    return Color::colorWithRed(0.057, 0.739, 0.948, 1);
}

// Ink box of a rendering in points, y up.
Rect glyphInkBounds(const testsupport::ArtworkRendering& rendering)
{
    const platform::Bitmap& bitmap = rendering.bitmap;
    // The limits start inside out, so the first pixel with ink sets all four, and maxX stays at -1
    // when there is none.
    int minX = bitmap.width(), maxX = -1, minY = bitmap.height(), maxY = -1;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixelRGBA8(x, y).a > 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // Without this an empty rendering would give a box of negative size, made from the starting
    // values.
    if (maxX < 0)
        return Rect();
    const double s = rendering.scale;
    // Rows are flipped to y up, and the + 1 takes in the last pixel whole. With 40 rows at 2× and
    // ink in rows 10 to 29, the box starts at (40 - 1 - 29) / 2 = 5 and is (29 + 1 - 10) / 2 = 10
    // points high.
    return Rect(minX / s, (bitmap.height() - 1 - maxY) / s, (maxX + 1 - minX) / s, (maxY + 1 - minY) / s);
}

} // namespace

TEST(Glyphs, TextAlignmentLinesAlternateLongAndShortFlushLeftCentredOrRight)
{
    struct Case {
        const char* name;
        void (*draw)();
        // Only the short lines differ between the glyphs, as the long ones run from 2 to 17 in
        // each. The centred pair, 5 and 14, has the same middle as the long line: 9.5.
        double shortStart, shortEnd;
    };
    const Case cases[] = {
        {"left", &DLLooksmith::drawTextAlignLeft, 2, 14},
        {"centre", &DLLooksmith::drawTextAlignCenter, 5, 14},
        {"right", &DLLooksmith::drawTextAlignRight, 5, 17},
    };
    const Color ink = DLLooksmith::buttonSymbolColor();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<GlyphProbe> probes;
        for (int line = 0; line < 5; ++line) {
            // Goes down from the top line: 13.5, 11.5, 9.5, 7.5 and 5.5. Each is the centre of a
            // line one point high.
            const double y = 13.5 - 2 * line;
            const bool isLong = line % 2 == 0;
            const double start = isLong ? 2 : test.shortStart, end = isLong ? 17 : test.shortEnd;
            // Each end is pinned by a pair of probes a quarter point inside and outside it. For a
            // start at 2 these are 2.25 and 1.75, which lie in neighbouring pixels at both scales.
            probes.push_back({{start + 0.25, y}, ink});
            probes.push_back({{start - 0.25, y}, kClear});
            probes.push_back({{end - 0.25, y}, ink});
            probes.push_back({{end + 0.25, y}, kClear});
            // Looks into the gap below the line, at an x that even the short lines cross, so a
            // line drawn too thick is noticed.
            probes.push_back({{9.5, y - 1}, kClear});
        }
        probes.push_back({{9.5, 15.5}, kClear});
        expectGlyphProbes({19, 19}, test.draw, probes);
    }
}

TEST(Glyphs, VerticalAlignmentArrowsPointAtTheirLine)
{
    struct Case {
        const char* name;
        void (*draw)();
        double lineY;
        std::vector<Point> ink, clear;
    };
    // The second ink point of "top" and "bottom", and the last two of "middle", lie 3 points from
    // the line and one point left of the shaft at 9.5. Only an arrowhead reaches there, so they
    // show which way the arrow points.
    const std::vector<Case> cases = {
        {"top", &DLLooksmith::drawTextAlignTop, 13.5, {{9.5, 5}, {8.5, 10.5}}, {{9.5, 3.5}, {9.5, 15}}},
        {"middle", &DLLooksmith::drawTextAlignVerticalCenter, 9.5, {{9.5, 15}, {9.5, 4}, {8.5, 12.5}, {8.5, 6.5}},
         {{9.5, 16.5}, {9.5, 2.5}}},
        {"bottom", &DLLooksmith::drawTextAlignBottom, 5.5, {{9.5, 14}, {8.5, 8.5}}, {{9.5, 15.5}, {9.5, 3.5}}},
    };
    const Color ink = DLLooksmith::buttonSymbolColor();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Pins the line's ends to x 4 and 15, with the same quarter-point pairs for all three
        // glyphs.
        std::vector<GlyphProbe> probes = {{{4.25, test.lineY}, ink}, {{14.75, test.lineY}, ink},
                                          {{3.75, test.lineY}, kClear}, {{15.25, test.lineY}, kClear}};
        for (const Point& p : test.ink)
            probes.push_back({p, ink});
        for (const Point& p : test.clear)
            probes.push_back({p, kClear});
        expectGlyphProbes({19, 19}, test.draw, probes);
    }
}

TEST(Glyphs, CapInsetCutLinesShowRedDashesWithTintedGaps)
{
    // A gap shows the tint over nothing; a dash the tint over opaque red.
    const Color tint = Color::colorWithRed(1.0, 0.149, 0.0, 0.212);
    // The tint laid over opaque red leaves red at 1 and adds green of 0.149 × 0.212, about 0.032
    // or 8 of 255.
    const Color dash = Color::colorWithRed(1.0, 0.149 * 0.212, 0.0, 1);
    const Color frame = DLLooksmith::lighterStaticTextColor();
    struct Case {
        const char* name;
        void (*draw)();
        std::vector<Point> dashes, gaps;
    };
    // Traced for "horizontal": dashes cover 3 to 5, 6 to 8 and on to 15 to 17, so x 4, 7 and 15.5
    // are red and 5.5, 8.5 and 14.5 are gaps. For "vertical" the offset of 2 puts a gap at 3 to 4,
    // then a dash from 4 to 6.
    const std::vector<Case> cases = {
        // 2 on, 1 off from x 3.
        {"horizontal", &DLLooksmith::drawIconScissorsHorizontal, {{4, 6.5}, {7, 12.5}, {15.5, 6.5}},
         {{5.5, 6.5}, {8.5, 12.5}, {14.5, 6.5}}},
        // 2 on, 1 off from y 3, starting 2 into the pattern: a gap first.
        {"vertical", &DLLooksmith::drawIconScissorsVertical, {{6.5, 5}, {12.5, 8}}, {{6.5, 3.5}, {12.5, 6.5}}},
        // 1 on, 1 off, starting 1 into the pattern: a gap first.
        {"both", &DLLooksmith::drawIconScissorsVerticalAndHorizontal, {{6.5, 4.5}, {4.5, 12.5}, {12.5, 8.5}},
         {{6.5, 3.5}, {3.5, 12.5}, {12.5, 9.5}}},
        {"none", &DLLooksmith::drawIconScissorsNone, {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The surrounding frame is expected in all four glyphs, whichever cut lines they have.
        std::vector<GlyphProbe> probes = {{{2.5, 9.5}, frame}, {{16.5, 9.5}, frame}, {{9.5, 16.5}, frame}};
        for (const Point& p : test.dashes)
            probes.push_back({p, dash, 3});
        for (const Point& p : test.gaps)
            probes.push_back({p, tint, 3});
        // With no cut lines, the point where the lines at x 6.5 and y 6.5 would cross must be
        // empty.
        if (test.dashes.empty())
            probes.push_back({{6.5, 6.5}, kClear});
        expectGlyphProbes({19, 19}, test.draw, probes);
    }
}

TEST(Glyphs, ScissorsMarkPointsItsBladesByTheAngleAroundItsCentre)
{
    // Blades along +x at 0; the mark turned clockwise by the angle, so 270
    // points them along +y and 90 along −y. Bounds relative to the centre,
    // and one ring's hole (clear) with the band of fill beside it.
    struct Case {
        double angle;
        Rect bounds;
        Point hole, band;
    };
    // The rows follow from the first: a clockwise quarter turn takes (x, y) to (y, -x), so the
    // hole (-4.2, 1.85) becomes (1.85, 4.2) at 90. The mark reaches 6.31 behind its centre but
    // 5.35 ahead, so opposite angles have different bounds.
    const Case cases[] = {
        {0, Rect(-6.31, -3.47, 11.66, 6.91), {-4.2, 1.85}, {-4.2, 3.05}},
        {270, Rect(-3.44, -6.31, 6.91, 11.66), {-1.85, -4.2}, {-3.05, -4.2}},
        {90, Rect(-3.47, -5.35, 6.91, 11.66), {1.85, 4.2}, {3.05, 4.2}},
    };
    const Point centre{10, 10};
    for (const Case& test : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "angle " << test.angle << ", " << scale << "×");
            const auto rendering = renderArtwork(
                {20, 20}, scale, [&] { DLLooksmith::drawIconScissorsWithCenter(centre, test.angle); });
            const Rect ink = glyphInkBounds(rendering);
            // One pixel, because the ink box grows to whole pixels, plus a quarter point: 1.25 at
            // 1× and 0.75 at 2×. Only the latter is below the 0.96 by which the two ends of the
            // mark differ.
            const double slack = 1 / scale + 0.25;
            EXPECT_NEAR(ink.minX() - centre.x, test.bounds.minX(), slack);
            EXPECT_NEAR(ink.maxX() - centre.x, test.bounds.maxX(), slack);
            EXPECT_NEAR(ink.minY() - centre.y, test.bounds.minY(), slack);
            EXPECT_NEAR(ink.maxY() - centre.y, test.bounds.maxY(), slack);
            const Point hole{centre.x + test.hole.x, centre.y + test.hole.y};
            const Point band{centre.x + test.band.x, centre.y + test.band.y};
            EXPECT_LT(testsupport::probeArtwork(rendering, hole).a, 40);
            // Left out at 1×, where the band's pixel runs from 3 to 4 points off the centre while
            // the ink ends near 3.44, so it is only partly covered.
            if (scale == 2)
                EXPECT_EQ(artworkProbeMismatch(rendering, band, Color::blackColor(), 64), "");
        }
}

TEST(Glyphs, LockStandsClosedOverItsBodyOrOpenFourPointsLeft)
{
    struct Case {
        bool locked;
        // The only measure that moves between the states; the right leg is taken to be 4 points
        // further on. The body probes below are the same for both.
        double leftLeg;
        Color shackle, bodyTop, bodyBottom;
    };
    const Case cases[] = {
        {true, 8.5, DLLooksmith::tableSelectionColorTop(), DLLooksmith::tableSelectionColorTop(),
         DLLooksmith::tableSelectionColorBottom()},
        {false, 4.5, DLLooksmith::centerHeaderToolbarGradientColor(), DLLooksmith::centerHeaderToolbarGradientColor(),
         DLLooksmith::centerHeaderToolbarGradientColor1()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.locked ? "locked" : "open");
        for (const double scale : {1.0, 2.0}) {
            const auto rendering =
                renderArtwork({16, 16}, scale, [&] { DLLooksmith::drawLockSmallWithLocked(test.locked); });
            // Legs at 8.5 and 12.5 when locked, at 4.5 and 8.5 when open. As 8.5 belongs to both
            // states, the other leg and the clear probes tell them apart.
            for (const double leg : {test.leftLeg, test.leftLeg + 4})
                EXPECT_EQ(artworkProbeMismatch(rendering, {leg, 10.25}, test.shackle, 6), "");
            // Inside the arch, and beside the legs.
            EXPECT_EQ(artworkProbeMismatch(rendering, {test.leftLeg + 2, 9.75}, kClear), "");
            EXPECT_EQ(artworkProbeMismatch(rendering, {test.leftLeg - 1.75, 10.25}, kClear), "");
            // The body from x 7 to 14, its gradient's first colour at the top.
            EXPECT_EQ(artworkProbeMismatch(rendering, {10.5, 8.75}, test.bodyTop, 12), "");
            // The body's two probes sit a little inside the ends of its gradient, hence the
            // tolerance of 12 in place of the default.
            EXPECT_EQ(artworkProbeMismatch(rendering, {10.5, 3.25}, test.bodyBottom, 12), "");
            EXPECT_EQ(artworkProbeMismatch(rendering, {5.75, 6}, kClear), "");
            EXPECT_EQ(artworkProbeMismatch(rendering, {15.25, 6}, kClear), "");
            // The white shadow a point below the body.
            const platform::RGBA8 shadow = testsupport::probeArtwork(rendering, {10.5, 2.25});
            // The shadow is translucent, so its coverage needs only a low limit, while its colour
            // must still read as near white in the weakest channel.
            EXPECT_GT(shadow.a, 20);
            EXPECT_GT(std::min({shadow.r, shadow.g, shadow.b}), 200);
        }
    }
    // The lookup name carries the argument as text, "(YES)", so this spelling has to stay as it is
    // for the image to be found.
    const auto image = DLLooksmith::imageNamed(QStringLiteral("imageOfLockSmallWithLocked(YES)"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (platform::Size{16, 16}));
    // Two calls with the same argument must return separate images, so returning one stored image
    // for both would fail here.
    EXPECT_NE(DLLooksmith::imageOfLockSmallWithLocked(true), DLLooksmith::imageOfLockSmallWithLocked(true));
}

TEST(Glyphs, OutlineIconHoldsTwoCirclesAndTwoSquaresInAWhiteSquare)
{
    const Color gray = Color::grayColor(), light = Color::lightGrayColor(), white = Color::whiteColor();
    // The four shapes are centred at 4.5 and 11.5 each way, with light and white fills crosswise.
    // The two probes with a tolerance of 40 lie on the outlines of the upper shapes, 2 points from
    // their centres; the straight sides below are matched closely.
    expectGlyphProbes({16, 16}, &DLLooksmith::drawIconOutlineLooksmith,
                      {{{4.5, 11.5}, light},
                       {{11.5, 11.5}, white},
                       {{4.5, 4.5}, white},
                       {{11.5, 4.5}, light},
                       {{2.5, 4.5}, gray},
                       {{6.5, 4.5}, gray},
                       {{9.5, 4.5}, gray},
                       {{4.5, 13.5}, gray, 40},
                       {{11.5, 9.5}, gray, 40},
                       {{0.5, 8}, gray},
                       {{15.5, 8}, gray},
                       {{8, 8}, white},
                       {{8, 14.5}, white}});
}

TEST(Glyphs, PointCommandRingsSitOnTheirPointsInPointBlue)
{
    // The sharp point's ring on the apex, the dash's gap about it.
    const auto sharp = renderArtwork({23, 15}, 2, &DLLooksmith::drawBezierIconSharpPoint);
    // The ring must be present at the apex and the area 1.75 points below it empty, so a filled
    // disc or a dash running up to the point would fail.
    EXPECT_EQ(artworkProbeMismatch(sharp, {11.5, 13.25}, glyphPointBlue(), 8), "");
    EXPECT_EQ(artworkProbeMismatch(sharp, {11.5, 11.5}, kClear), "");
    EXPECT_EQ(artworkProbeMismatch(sharp, {4.5, 4.5}, glyphPointBlue(), 8), "");

    // Merging: the rings fade from the middle outwards, 1, 0.4 and 0.2.
    struct Ring {
        double x;
        double alpha;
    };
    // The centres are symmetrical about x 11.5, at 4 and 7 points to either side, and so are the
    // strengths. A lopsided fade fails on one side only, and the message names the x.
    const Ring rings[] = {{4.5, 0.2}, {7.5, 0.4}, {11.5, 1}, {15.5, 0.4}, {18.5, 0.2}};
    for (const double scale : {1.0, 2.0}) {
        const auto merge = renderArtwork({23, 15}, scale, &DLLooksmith::drawBezierIconMergePoints);
        for (const Ring& ring : rings) {
            // Only alpha is checked: 0.2, 0.4 and 1 should give 51, 102 and 255, each within 12.
            const platform::RGBA8 top = testsupport::probeArtwork(merge, {ring.x, 9.25});
            EXPECT_NEAR(top.a, ring.alpha * 255, 12) << "ring at x " << ring.x << ", " << scale << "×";
        }
    }
}

TEST(Glyphs, WarningImageShowsTheColourSignBelowItsTop)
{
    // Stops here with an instruction for the reader. Without the face, the yellow count below
    // could fail with nothing to point at the cause.
    ASSERT_TRUE(platform::Font::isInstalled(QStringLiteral("NotoColorEmoji")))
        << "the colour emoji face is missing: install fonts-noto-color-emoji";
    const auto image = DLLooksmith::imageOfWarningIcon();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (platform::Size{40, 40}));
    for (const double scale : {1.0, 2.0}) {
        const auto* representation = image->bestRepresentationForScale(scale);
        ASSERT_TRUE(representation);
        // Wraps the image's own bitmap as a rendering, so that probeArtwork can be given points.
        // The scale must be that of the representation asked for.
        const testsupport::ArtworkRendering rendering{representation->bitmap, scale, {40, 40}};
        int yellow = 0;
        for (int y = 0; y < rendering.bitmap.height(); ++y)
            for (int x = 0; x < rendering.bitmap.width(); ++x) {
                const platform::RGBA8 p = rendering.bitmap.pixelRGBA8(x, y);
                // Each comparison chain adds 0 or 1, so this counts nearly opaque yellow pixels.
                yellow += p.a > 200 && p.r > 200 && p.g > 150 && p.b < 100;
            }
        // Drawn in its own colours, not in the text's black.
        EXPECT_GT(yellow, 300 * scale * scale) << scale;
        // The sign runs on above the image's top edge; its foot is well
        // above the bottom.
        int topRowInk = 0;
        // Row 0 is the top of the bitmap. Solid ink there means the sign is cut off by the edge,
        // not merely close to it.
        for (int x = 0; x < rendering.bitmap.width(); ++x)
            topRowInk += rendering.bitmap.pixelRGBA8(x, 0).a > 200;
        EXPECT_GT(topRowInk, 4 * scale) << scale;
        EXPECT_EQ(testsupport::probeArtwork(rendering, {20, 3}).a, 0);
    }
}
