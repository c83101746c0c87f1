/*
 * Draws the Touch Bar icons into bitmaps and checks them at chosen points, over whole blocks of
 * pixels, or by the rows their ink fills. Points are in the icon's own space with y growing
 * upwards, while bitmap rows count from the top, so each loop that ties rows to heights flips
 * them. Small pixel predicates accept colours that are close enough to black, white, red or blue,
 * which leaves room for antialiasing and colour conversion. One test places text by the general
 * text rule and measures the icons' labels against it, so no font measurements are written down.
 * The last test goes through the lookup by name and checks which getters hand out the same image
 * again.
 */
#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "support/ArtworkProbeSupport.h"

#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::RGBA8;
using platform::Size;
using testsupport::ArtworkRendering;
using testsupport::artworkProbeMismatch;
using testsupport::probeArtwork;
using testsupport::renderArtwork;

namespace {

// Red and blue are inputs handed to the drawings. The violet is an expected result: the checkbox
// takes no colour and paints this one by itself.
const Color kTouchRed = Color::colorWithRed(1, 0, 0);
const Color kTouchBlue = Color::colorWithRed(0, 0, 1);
const Color kTouchViolet = Color::colorWithRed(0.773, 0.463, 1.0);

// Prints the channels as numbers for failure messages.
std::string touchDescribe(const RGBA8& p)
{
    return "rgba(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", "
        + std::to_string(p.a) + ")";
}

bool touchOpaqueBlack(const RGBA8& p)
{
    // The limits leave about a tenth of the range on each channel, enough for a slightly
    // antialiased pixel but not for a half-covered one.
    return p.a > 230 && p.r < 25 && p.g < 25 && p.b < 25;
}

bool touchOpaqueWhite(const RGBA8& p)
{
    return p.a > 230 && p.r > 230 && p.g > 230 && p.b > 230;
}

// Pure red or blue as an item gradient paints them: the gradient's stops
// are converted into its colour space, which lifts the other channels a
// little.
bool touchGradientRed(const RGBA8& p)
{
    // Green is allowed up to 80, more than the 60 allowed for either minor channel of blue, to
    // make room for the lift described above.
    return p.a > 230 && p.r > 230 && p.g < 80 && p.b < 60;
}

bool touchGradientBlue(const RGBA8& p)
{
    return p.a > 230 && p.b > 230 && p.r < 60 && p.g < 60;
}

// Rows of pixels (from the bottom, in pixels) that hold ink passing `test`.
struct TouchInkRows {
    // The start values are the wrong way round on purpose: the first matching pixel replaces both.
    // If none matches, highest stays at -1, which callers can test for.
    int lowest = 1 << 20, highest = -1;
};

// Scans columns 0 up to but not including maxX, in pixels. A maxX beyond the bitmap is cut to its
// width, so passing the full width scans everything.
TouchInkRows touchInkRows(const ArtworkRendering& r, const std::function<bool(const RGBA8&)>& test, int maxX)
{
    TouchInkRows rows;
    for (int y = 0; y < r.bitmap.height(); ++y)
        for (int x = 0; x < std::min(maxX, r.bitmap.width()); ++x)
            if (test(r.bitmap.pixelRGBA8(x, y))) {
                // Bitmap rows start at the top: in a bitmap 40 pixels high, row 0 becomes 39 and
                // row 39 becomes 0.
                const int fromBottom = r.bitmap.height() - 1 - y;
                rows.lowest = std::min(rows.lowest, fromBottom);
                rows.highest = std::max(rows.highest, fromBottom);
            }
    return rows;
}

} // namespace

// The box is checked in both states, and the mark's points must be empty when unpressed. A mark
// that is merely recoloured instead of left out would therefore fail.
TEST(TouchBarIcons, CheckboxMarkAppearsOnlyWhenPressedAndRunsPastTheBox)
{
    for (const double scale : {1.0, 2.0})
        for (const bool pressed : {false, true}) {
            SCOPED_TRACE(std::to_string(scale) + (pressed ? " YES" : " NO"));
            const auto r =
                renderArtwork({30, 30}, scale, [&] { DLLooksmith::drawTouchBarCheckboxWithIsPressed(pressed); });
            // The violet box: its left edge at 4.25, 1.5 wide.
            EXPECT_EQ(artworkProbeMismatch(r, {4.25, 15}, kTouchViolet, 3), "");
            EXPECT_EQ(probeArtwork(r, {8, 8}).a, 0) << "inside the box, away from the mark";
            // Near the mark's far end (28.23, 29.17), outside the box: the
            // violet stroke along its line, the black one beside it.
            const RGBA8 onLine = probeArtwork(r, {26.9, 27.45});
            // Just off the mark's centre line, where the wider black stroke shows from under the
            // violet one.
            const RGBA8 beside = probeArtwork(r, {20.5, 23.5});
            if (pressed) {
                EXPECT_EQ(artworkProbeMismatch(r, {26.9, 27.45}, kTouchViolet, 3), "");
                EXPECT_TRUE(touchOpaqueBlack(beside)) << touchDescribe(beside);
                EXPECT_EQ(artworkProbeMismatch(r, {15, 13}, kTouchViolet, 3), "") << "the mark's corner";
            } else {
                EXPECT_EQ(onLine.a, 0);
                EXPECT_EQ(beside.a, 0);
                // This point lies inside the box, so it also shows that the box is an outline
                // without a filling.
                EXPECT_EQ(probeArtwork(r, {15, 13}).a, 0);
            }
        }
}

TEST(TouchBarIcons, EyeIsOpenOrClosedAndNothingFallsOutsideTheAlmond)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // Takes the scale by value and the state as argument, so both pictures of one pass are
        // drawn at the same scale.
        const auto draw = [scale](bool pressed) {
            return renderArtwork({30, 20}, scale, [&] { DLLooksmith::drawTouchBarVisibilityWithIsPressed(pressed); });
        };
        const auto open = draw(false);
        const auto closed = draw(true);
        // Open: white eye, black iris (radius 6 about (15, 10)), white centre (radius 4).
        EXPECT_TRUE(touchOpaqueWhite(probeArtwork(open, {15, 10})));
        // Five points below the centre, between the white middle of radius 4 and the iris's edge
        // at radius 6, so the black ring is hit.
        EXPECT_TRUE(touchOpaqueBlack(probeArtwork(open, {15, 5})));
        // Ten points left of the centre, well outside the iris but still within the almond.
        EXPECT_TRUE(touchOpaqueWhite(probeArtwork(open, {5, 10})));
        // Closed: black almond, a thin white rim just inside its outline.
        EXPECT_TRUE(touchOpaqueBlack(probeArtwork(closed, {15, 10})));
        // The same spot is white in the open eye, so this tells the two states apart.
        EXPECT_TRUE(touchOpaqueBlack(probeArtwork(closed, {5, 10})));
        // The rim is thinner than a pixel may be, so its white mixes with the black around it; a
        // red value above 120 is taken as proof enough.
        const RGBA8 rim = probeArtwork(closed, {15, 17.6});
        EXPECT_GT(int(rim.r), 120) << touchDescribe(rim);
        // Outside the almond (whose tips are at (0, 10) and (30, 10)), nothing.
        for (const auto* r : {&open, &closed})
            for (const Point p : {Point{2, 16}, Point{28, 3}, Point{15, 19.5}, Point{15, 0.5}, Point{1, 4}})
                EXPECT_EQ(probeArtwork(*r, p).a, 0) << p.x << ", " << p.y;
    }
}

// Each colour is laid over a black half at the upper left and a white half at the lower right, so
// its opacity can be read from how much the halves differ.
TEST(TouchBarIcons, ColourThumbnailShowsTranslucencyOverBlackAndWhiteHalves)
{
    struct Case {
        const char* name;
        Color color;
        // The colour mixed with black and with white. Half-opaque red over black is (0.5, 0, 0);
        // over white each channel gains 0.5, which makes (1, 0.5, 0.5).
        Color upperLeft, lowerRight;
    };
    const Case cases[] = {
        {"clear", Color::colorWithRed(0, 0, 0, 0), Color::blackColor(), Color::whiteColor()},
        {"opaque blue", kTouchBlue, kTouchBlue, kTouchBlue},
        {"half red", Color::colorWithRed(1, 0, 0, 0.5), Color::colorWithRed(0.5, 0, 0),
         Color::colorWithRed(1, 0.5, 0.5)},
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            const auto r = renderArtwork(
                {30, 30}, scale, [&] { DLLooksmith::drawTouchBarColorThumbnailWithLibraryColor(c.color); });
            // This point and the next mirror each other about the centre (15, 15), so they fall in
            // opposite halves.
            EXPECT_EQ(artworkProbeMismatch(r, {9, 21}, c.upperLeft, 3), "");
            EXPECT_EQ(artworkProbeMismatch(r, {21, 9}, c.lowerRight, 3), "");
            // The rings: the white one outermost, the black one inside it.
            EXPECT_EQ(artworkProbeMismatch(r, {15, 29.6}, Color::whiteColor(), 8), "");
            // The ring is thin. At scale 2 the pixel at y 2.25 spans just 2 to 2.5 and lies fully
            // in the black, while at scale 1 it would span 2 to 3 and could mix with its
            // neighbours.
            if (scale == 2)
                EXPECT_TRUE(touchOpaqueBlack(probeArtwork(r, {15, 2.25})))
                    << touchDescribe(probeArtwork(r, {15, 2.25}));
            EXPECT_EQ(probeArtwork(r, {1.5, 1.5}).a, 0) << "outside the rings";
        }
}

TEST(TouchBarIcons, GradientButtonShowsTheCheckerboardOnlyThroughTranslucentColours)
{
    // Alpha 0 stands for a gradient without stops, which paints nothing.
    for (const double alpha : {1.0, 0.5, 0.0})
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE("alpha " + std::to_string(alpha) + " at " + std::to_string(scale));
            // An empty gradient paints nothing, so the bare checkerboard is left. This is a
            // separate path from a gradient whose colours are merely transparent.
            const platform::Gradient gradient =
                alpha > 0 ? platform::Gradient(Color::colorWithRed(1, 0, 0, alpha), Color::colorWithRed(0, 0, 1, alpha))
                          : platform::Gradient();
            const auto r = renderArtwork(
                {24, 24}, scale, [&] { DLLooksmith::drawTouchBarGradientButtonIconWithLibraryGradient(gradient); });
            // Pairs at one x (the gradient runs along x): a dark cell (even
            // column + row) and the light cell next to it.
            const struct {
                // The cells are 4 points wide, so (14, 14) is column 3, row 3, with an even sum
                // and therefore dark. Its partner (14, 10) is column 3, row 2, an odd sum and
                // light.
                Point dark, light;
            } pairs[] = {{{2, 2}, {2, 6}}, {{6, 6}, {6, 2}}, {{14, 14}, {14, 10}}, {{22, 22}, {22, 18}}};
            for (const auto& pair : pairs) {
                const RGBA8 dark = probeArtwork(r, pair.dark), light = probeArtwork(r, pair.light);
                // Opaque for each alpha, even with no gradient at all, because the board
                // underneath is itself opaque.
                EXPECT_EQ(dark.a, 255);
                EXPECT_EQ(light.a, 255);
                // Both points have the same x and so the same gradient colour; what remains is the
                // board showing through.
                const int difference = (int(light.r) + light.g + light.b) - (int(dark.r) + dark.g + dark.b);
                // An opaque gradient has to hide the board up to rounding. Otherwise the cells
                // must differ by more than 30 over three channels, about 10 levels each.
                if (alpha == 1)
                    EXPECT_LE(std::abs(difference), 3) << touchDescribe(dark) << " vs " << touchDescribe(light);
                else
                    EXPECT_GT(difference, 30) << touchDescribe(dark) << " vs " << touchDescribe(light);
            }
            EXPECT_EQ(probeArtwork(r, {0.2, 23.8}).a, 0) << "the rounded corner";
        }
}

TEST(TouchBarIcons, DensityIconBlocksFollowTheSampleCellsSharplyWhenScaled)
{
    // The 1× icon in a 48 × 48 frame: 12 × 12 blocks, each of its sample
    // cell's opacity, uniform to the block's edge. The label lies in the
    // lower right and the rounded corners at the top left and bottom right,
    // so the blocks checked are those clear of both.
    const auto cells = renderArtwork({4, 4}, 1, [] { DLLooksmith::drawTouchBarDensitySample1x(); });
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const auto r = renderArtwork({48, 48}, scale,
                                     [] { DLLooksmith::drawTouchBarDensity1xWithFrame(Rect(0, 0, 48, 48), 0); });
        std::vector<int> alphas;
        // Pairs of column and row, with rows counted from the bottom; the lookup into the sample
        // flips them with 3 - row.
        for (const auto& [column, row] : std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {0, 1}, {0, 2}}) {
            SCOPED_TRACE("block " + std::to_string(column) + ", " + std::to_string(row));
            const int expected = cells.bitmap.pixelRGBA8(column, 3 - row).a;
            // 48 points over 4 cells make 12 points per block: 12 pixels at scale 1 and 24 at
            // scale 2.
            const int side = int(12 * scale);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    // Finds a block's pixel, flipping rows to the bitmap's order. At scale 1, row
                    // 3 with y 0 to 11 gives 47 - 36 - y, which are bitmap rows 11 down to 0, the
                    // top block.
                    const int px = column * side + x, py = r.bitmap.height() - 1 - (row * side + y);
                    const int got = r.bitmap.pixelRGBA8(px, py).a;
                    // Each pixel is checked, up to the block's border, because smoothing while
                    // scaling would blend neighbouring cells exactly there.
                    if (std::abs(got - expected) > 2) {
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") of the block: alpha " << got << ", cell "
                                      << expected;
                        // Ends the whole test at the first wrong pixel, so that a smoothed block
                        // of up to 576 pixels doesn't flood the log.
                        return;
                    }
                }
            alphas.push_back(expected);
        }
        // Guards against a trivial pass: if the chosen cells all had one opacity, a single flat
        // area would satisfy the loop above.
        EXPECT_GT(*std::max_element(alphas.begin(), alphas.end()), *std::min_element(alphas.begin(), alphas.end()) + 40)
            << "the blocks differ: the sample's edge shows";
    }
}

TEST(TouchBarIcons, DensitySamplesHoldOneCurvedEdgeOfOpacitiesFromATenthToFull)
{
    const struct {
        const char* name;
        void (*draw)();
        // Cells along one side, which is also the size of the canvas in points. At scale 1 each
        // cell is then exactly one pixel.
        int cells;
    } cases[] = {{"1x", &DLLooksmith::drawTouchBarDensitySample1x, 4},
                 {"2x", &DLLooksmith::drawTouchBarDensitySample2x, 8},
                 {"3x", &DLLooksmith::drawTouchBarDensitySample3x, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = renderArtwork({double(c.cells), double(c.cells)}, 1, c.draw);
        int lowest = 255, highest = 0;
        for (int y = 0; y < c.cells; ++y)
            for (int x = 0; x < c.cells; ++x) {
                const RGBA8 p = r.bitmap.pixelRGBA8(x, y);
                // Colours are read back without being multiplied by alpha, so even a faint cell
                // must read as full white. A fully clear pixel has no meaningful colour and is let
                // through here.
                EXPECT_TRUE(p.a == 0 || (p.r == 255 && p.g == 255 && p.b == 255)) << touchDescribe(p);
                lowest = std::min(lowest, int(p.a));
                highest = std::max(highest, int(p.a));
            }
        // A tenth of 255 is 25.5, hence 26 give or take 1. As this is the minimum over the whole
        // sample, it also shows that no cell is empty.
        EXPECT_NEAR(lowest, 26, 1);
        EXPECT_EQ(highest, 255);
    }
}

// Text with the same font role and size is drawn once by the icon and once by the rule, then both
// are reduced to their lowest and highest inked rows. What font the machine provides therefore
// doesn't matter.
TEST(TouchBarIcons, DensityLabelsSitAPointAboveTheTextRuleAndEditExactlyAtIt)
{
    // The label's ink against the same text placed by the plain text rule:
    // the density labels one point higher (2 pixels at 2×), "Edit" level.
    const auto dark = [](const RGBA8& p) { return p.a > 200 && p.r < 60 && p.g < 60 && p.b < 60; };
    // "Edit" is white at an alpha of 0.8, about 204, so it is found by opacity; a test for dark
    // pixels would miss it.
    const auto inked = [](const RGBA8& p) { return p.a > 100; };
    struct Case {
        const char* name;
        void (*draw)();
        Size size;
        const char* text;
        platform::FontRole font;
        double fontSize;
        Rect textRect;
        qint64 alignment;
        Color color;
        double alpha;
        // How far, in points, the label sits above the plain rule. Zero also marks the "Edit" case
        // further down.
        double raisedBy;
    };
    const Case cases[] = {
        {"1×", &DLLooksmith::drawTouchBarDensity1x, {24, 24}, "1×", platform::FontRole::BoldSystem, 12,
         Rect(5.5, 0, 17.5, 18), 1, Color::blackColor(), 1, 1},
        {"3×", &DLLooksmith::drawTouchBarDensity3x, {24, 24}, "3×", platform::FontRole::BoldSystem, 12,
         Rect(5.5, 0, 17.5, 18), 1, Color::blackColor(), 1, 1},
        {"∞", &DLLooksmith::drawTouchBarDensityInfinite, {24, 24}, "∞", platform::FontRole::System, 18,
         Rect(3, 0, 20, 20), 2, Color::blackColor(), 1, 1},
        {"Edit", &DLLooksmith::drawTouchBarEditText, {40, 20}, "Edit", platform::FontRole::System, 15,
         Rect(0, 1, 30, 19), 1, Color::whiteColor(), 0.8, 0},
    };
    const double scale = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto icon = renderArtwork(c.size, scale, c.draw);
        const auto byRule = renderArtwork(c.size, scale, [&] {
            // Applies the icon's own opacity to the reference text, so that both pass the same
            // alpha limit at the same pixels.
            platform::Context::current()->setAlpha(c.alpha);
            // On one line whatever the font's width: the rule's rectangle
            // widened, raised as the icon's label should be.
            const Rect& t = c.textRect;
            // The rectangle grows by 200 but keeps its anchor. For alignment 1 it moves left by
            // the full 200, so the right edge stays at 5.5 + 17.5 = 23. Otherwise it moves by 100,
            // which keeps the centre.
            DLDrawTextBlock(QString::fromUtf8(c.text),
                            Rect(t.origin.x - (c.alignment == 1 ? 200 : 100), t.origin.y + c.raisedBy,
                                 t.size.width + 200, t.size.height),
                            platform::Font::fontForRole(c.font, c.fontSize), c.color, c.alignment);
        });
        const int textWidth = int(30 * scale); // "Edit" ends before its cursor
        // Inferred from the table, so a further case with raisedBy 0 would also be treated like
        // "Edit": found by opacity, cut at 30 points and compared exactly.
        const bool isEdit = c.raisedBy == 0;
        // The two lambdas have different types, so both branches are wrapped to give the
        // conditional one common type.
        const auto test = isEdit ? std::function<bool(const RGBA8&)>(inked) : std::function<bool(const RGBA8&)>(dark);
        const TouchInkRows got = touchInkRows(icon, test, isEdit ? textWidth : icon.bitmap.width());
        const TouchInkRows want = touchInkRows(byRule, test, isEdit ? textWidth : icon.bitmap.width());
        // If neither picture held any ink, both results would keep their start values and compare
        // as equal; this rules that out.
        ASSERT_GE(want.highest, 0) << "the text rule placed ink";
        // One pixel of slack is half of the 2-pixel raise at this scale, so a label that wasn't
        // raised would still fail. "Edit" has to match to the row.
        EXPECT_NEAR(got.highest, want.highest, isEdit ? 0 : 1);
        EXPECT_NEAR(got.lowest, want.lowest, isEdit ? 0 : 1);
    }
}

// Both colours are blue, so any green found would have to come from the drawing itself and not
// from its arguments.
TEST(TouchBarIcons, CreateToolIconsShowTheColoursTheyAreGiven)
{
    using Draw = void (*)(const Color&, const Color&);
    const struct {
        const char* name;
        Draw draw;
    } cases[] = {
        {"rectangle", &DLLooksmith::drawTouchBarCreateRectangleWithItemColor},
        {"oval", &DLLooksmith::drawTouchBarCreateOvalWithItemColor},
        {"text", &DLLooksmith::drawTouchBarCreateTextWithItemColor},
        {"polygon", &DLLooksmith::drawTouchBarCreatePolygonWithItemColor},
        {"star", &DLLooksmith::drawTouchBarCreateStarWithItemColor},
        {"bezier", &DLLooksmith::drawTouchBarCreateBezierWithItemColor},
        {"frame", &DLLooksmith::drawTouchBarCreateFrameWithItemColor},
        {"shape tile", &DLLooksmith::drawTouchBarCreateShapeWithItemColor},
    };
    for (const auto& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            const auto r = renderArtwork({30, 30}, scale, [&] { c.draw(kTouchBlue, kTouchBlue); });
            int blue = 0, green = 0;
            for (int y = 0; y < r.bitmap.height(); ++y)
                for (int x = 0; x < r.bitmap.width(); ++x) {
                    const RGBA8 p = r.bitmap.pixelRGBA8(x, y);
                    // Pixels less than half opaque are skipped, as edges and soft shadows say
                    // little about the paint.
                    if (p.a < 128)
                        continue;
                    // The comparison counts as 0 or 1. Blue has to lead by 120, while green
                    // already counts at a lead of 40, so even a weak green tint is noticed.
                    blue += p.b > p.r + 120 && p.b > p.g + 120;
                    green += p.g > p.r + 40 && p.g > p.b + 40;
                }
            // The area in pixels grows with the square of the scale: more than 20 pixels at scale
            // 1 and more than 80 at scale 2.
            EXPECT_GT(blue, int(20 * scale * scale));
            EXPECT_EQ(green, 0);
        }
}

TEST(TouchBarIcons, CreateToolIconsSitInTheirSquare)
{
    // The 32-point tool icons lose a point at each edge, the Bezier pen
    // keeps a point free at its left and top.
    for (const double scale : {1.0, 2.0}) {
        const auto rectangle = renderArtwork({30, 30}, scale, [] {
            DLLooksmith::drawTouchBarCreateRectangleWithItemColor(kTouchRed, kTouchRed);
        });
        // The tool's rounded square (4, 4, 24, 24) lands at (3, 3).
        EXPECT_TRUE(touchGradientRed(probeArtwork(rectangle, {3.25, 15}))) << scale;
        EXPECT_EQ(probeArtwork(rectangle, {2.5, 15}).a, 0) << scale;
        const auto bezier = renderArtwork({30, 30}, scale, [] {
            DLLooksmith::drawTouchBarCreateBezierWithItemColor(kTouchRed, kTouchRed);
        });
        // One point is as many columns as the scale, so 1 or 2 columns are checked over the full
        // height.
        for (int y = 0; y < bezier.bitmap.height(); ++y)
            for (int x = 0; x < int(scale); ++x)
                EXPECT_EQ(bezier.bitmap.pixelRGBA8(x, y).a, 0) << "left of x 1, row " << y;
    }
}

// The two lenses share everything but the upright bar, so the common parts are checked in one loop
// and the bar separately.
TEST(TouchBarIcons, ZoomLensesHoldTheirBars)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const auto in = renderArtwork({20, 20}, scale, &DLLooksmith::drawTouchBarZoomIn);
        const auto out = renderArtwork({20, 20}, scale, &DLLooksmith::drawTouchBarZoomOut);
        for (const auto* r : {&in, &out}) {
            EXPECT_TRUE(touchOpaqueWhite(probeArtwork(*r, {5, 12.25}))) << "the horizontal bar";
            EXPECT_TRUE(touchOpaqueWhite(probeArtwork(*r, {10.5, 12.25})));
            EXPECT_GT(probeArtwork(*r, {0.75, 12.25}).a, 100) << "the lens";
            EXPECT_TRUE(touchOpaqueWhite(probeArtwork(*r, {16, 4}))) << "the handle";
            EXPECT_EQ(probeArtwork(*r, {11, 16}).a, 0);
        }
        // The vertical bar (7, 8.5, 1.5, 7.5) of the plus only.
        EXPECT_TRUE(touchOpaqueWhite(probeArtwork(in, {7.75, 15.5})));
        EXPECT_TRUE(touchOpaqueWhite(probeArtwork(in, {7.75, 9})));
        EXPECT_EQ(probeArtwork(out, {7.75, 15.5}).a, 0);
        EXPECT_EQ(probeArtwork(out, {7.75, 9}).a, 0);
    }
}

// The two icons are probed at the same spots, (12, 22) on the frame and (9, 13) on a square. The
// item colour must be on the frame in one and on the squares in the other.
TEST(TouchBarIcons, GroupKeepsTheItemColourInTheFrameAndUngroupFadesIt)
{
    // At 2×, where the frame's 1-point bars cover whole pixels.
    for (const double scale : {2.0}) {
        SCOPED_TRACE(scale);
        const auto group = renderArtwork({24, 24}, scale, [] {
            DLLooksmith::drawTouchBarGroupWithItemColor(kTouchBlue, kTouchBlue);
        });
        const auto ungroup = renderArtwork({24, 24}, scale, [] {
            DLLooksmith::drawTouchBarUngroupWithItemColor(kTouchBlue, kTouchBlue);
        });
        // Group: a blue frame, silver squares, nothing between.
        EXPECT_TRUE(touchGradientBlue(probeArtwork(group, {12, 22})));
        EXPECT_TRUE(touchGradientBlue(probeArtwork(group, {2, 12})));
        EXPECT_EQ(probeArtwork(group, {12, 23.5}).a, 0);
        EXPECT_EQ(probeArtwork(group, {4, 12}).a, 0);
        const RGBA8 silver = probeArtwork(group, {9, 13});
        EXPECT_EQ(silver.a, 255);
        // Red and blue close together mean grey. With a blue item this excludes the item colour,
        // whose blue exceeds its red by far more than 30.
        EXPECT_LT(std::abs(int(silver.r) - int(silver.b)), 30) << touchDescribe(silver);
        // Ungroup: a faint white frame, blue squares.
        const RGBA8 faint = probeArtwork(ungroup, {12, 22});
        // 51 is a fifth of 255. The colour is read without its alpha, so white stays near 255 in
        // the next check even though it is this faint.
        EXPECT_NEAR(faint.a, 51, 3);
        EXPECT_GT(int(faint.r), 240);
        EXPECT_TRUE(touchGradientBlue(probeArtwork(ungroup, {9, 13})));
    }
}

// A getter without arguments keeps its image, while one with arguments draws afresh for each call.
// Either way the two results must look alike.
TEST(TouchBarIcons, KeptGettersAnswerOneImagePerCallGettersANewOneEachTime)
{
    struct Case {
        const char* name;
        Size size;
        // Whether a second lookup must return the very same image. In this table that holds
        // exactly for the names without parentheses.
        bool kept;
    };
    const Case cases[] = {
        {"imageOfTouchBarNewDocument", {20, 20}, true},
        {"imageOfTouchBarNewCanvas", {20, 20}, true},
        {"imageOfTouchBarZoomIn", {20, 20}, true},
        {"imageOfTouchBarDivideOperator", {20, 20}, true},
        {"imageOfTouchBarGrid", {20, 20}, true},
        {"imageOfTouchBarDensityInfinite", {24, 24}, true},
        {"imageOfTouchBarEditText", {40, 20}, true},
        {"imageOfTouchBarMagnifierIconWithLibraryColor(blueItem)", {22, 22}, false},
        {"imageOfTouchBarColorThumbnailWithLibraryColor(greenItem)", {30, 30}, false},
        {"imageOfTouchBarGradientButtonIconWithLibraryGradient(inspectorButtonGradient)", {24, 24}, false},
        {"imageOfTouchBarCheckboxWithIsPressed(YES)", {30, 30}, false},
        {"imageOfTouchBarVisibilityWithIsPressed(NO)", {30, 20}, false},
        {"imageOfTouchBarCreateBezierWithItemColor(greenItem,secondaryGreenItem)", {30, 30}, false},
        {"imageOfTouchBarCreateShapeWithItemColor(greenItem,secondaryGreenItem)", {20, 20}, false},
        {"imageOfTouchBarGroupWithItemColor(blueItem,secondaryBlueItem)", {24, 24}, false},
        {"imageOfTouchBarAlignWithItemColor(blueItem,secondaryBlueItem)", {24, 24}, false},
        {"imageOfTouchBarEditBezierWithItemColor(blueItem,secondaryBlueItem)", {20, 22}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto first = DLLooksmith::imageNamed(QString::fromUtf8(c.name));
        const auto second = DLLooksmith::imageNamed(QString::fromUtf8(c.name));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->size(), c.size);
        // Compares the handles and not the pictures, so two equal but separate images count as
        // different.
        EXPECT_EQ(first == second, c.kept);
        for (const double scale : {1.0, 2.0}) {
            const auto* a = first->bestRepresentationForScale(scale);
            const auto* b = second->bestRepresentationForScale(scale);
            ASSERT_TRUE(a && b);
            // Also needed for the images made anew: the same arguments have to give the same
            // pixels at both scales.
            EXPECT_TRUE(a->bitmap.hasSamePixels(b->bitmap)) << scale;
        }
    }
    // The toggles' two states are two pictures.
    for (const char* toggle : {"imageOfTouchBarCheckboxWithIsPressed", "imageOfTouchBarVisibilityWithIsPressed"}) {
        const auto off = DLLooksmith::imageNamed(QString::fromLatin1(toggle) + QStringLiteral("(NO)"));
        const auto on = DLLooksmith::imageNamed(QString::fromLatin1(toggle) + QStringLiteral("(YES)"));
        ASSERT_TRUE(off && on);
        // The reference points into the image that off holds, so off has to stay alive until the
        // comparison is done.
        const auto& offPixels = off->bestRepresentationForScale(1)->bitmap;
        // A getter that ignored its argument would pass the table above, since it would repeat
        // itself faithfully; here the two states have to differ.
        EXPECT_FALSE(offPixels.hasSamePixels(on->bestRepresentationForScale(1)->bitmap)) << toggle;
    }
}

