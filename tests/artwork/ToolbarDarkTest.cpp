/*
 * Renders dark toolbar icons through DLLooksmith into bitmaps and judges them by a few chosen
 * pixels and by how far the ink reaches, not by reference images. A test passes renderArtwork a
 * canvas size, a scale and a drawing callback, then reads the result back with probeArtwork or
 * inkedExtent in the design's points, y up, so the same coordinates hold at scale 1 and 2. The
 * later tests cover the lookups from tool, flip and panel names to a selector, a draw function and
 * two colours, and the named image getters. The probe points depend on the geometry of the
 * drawings, so moving a shape means moving its probes as well.
 */
#include "artwork/DLLooksmith.h"
#include "support/ArtworkProbeSupport.h"

#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include <algorithm>
#include <cmath>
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
using testsupport::describePixel;
using testsupport::InkedExtent;
using testsupport::inkedExtent;
using testsupport::probeArtwork;
using testsupport::renderArtwork;

namespace {

// Pure primaries keep the item and secondary colours in separate channels, so comparing red with
// blue tells which one painted a pixel, and extra green on red betrays a white highlight.
const Color kToolbarRed = Color::colorWithRed(1, 0, 0);
const Color kToolbarBlue = Color::colorWithRed(0, 0, 1);
const Color kBlack = Color::colorWithRed(0, 0, 0);

bool opaqueBlack(const RGBA8& p)
{
    // The alpha test matters as much as the colours: an untouched pixel of 0, 0, 0, 0 is dark too,
    // and only its alpha keeps it from passing as a shadow.
    return p.a > 200 && p.r < 20 && p.g < 20 && p.b < 20;
}

// Red as the item gradient paints it: the gradient's stops are converted
// into its colour space, which lifts the green a little.
bool gradientRed(const RGBA8& p)
{
    // Alpha is left out on purpose of use: the ungroup test passes a square of alpha near 178 and
    // still needs red above 200, so the channels must not be scaled down by alpha. Callers check
    // opacity themselves.
    return p.r > 200 && p.g < 80 && p.b < 50;
}

} // namespace

// Checks the pen icon's horizontal reach, then that its named image keeps the full design width of
// 37 points although the ink ends near 26.
TEST(ToolbarDarkIcons, BezierPenDrawsIntoItsWideDesignButNotPastTheHolder)
{
    for (const double scale : {1.0, 2.0}) {
        // The canvas is 3 points wider and 2 taller than the 37 by 32 design, so ink that strays
        // past the design's edge is measured instead of being cut off by the bitmap.
        const auto r = renderArtwork({40, 34}, scale, [] {
            DLLooksmith::drawTbBezierWithItemColor(DLLooksmith::greenItem(), DLLooksmith::secondaryGreenItem());
        });
        const InkedExtent extent = inkedExtent(r);
        // Together the two bounds pin the right edge between 25.5 and 26: the upper one catches a
        // lost clip, the lower one a drawing that was cut too early or shrunk.
        EXPECT_LE(extent.maxX, 26) << scale;
        EXPECT_GE(extent.maxX, 25.5) << scale;
        EXPECT_GE(extent.minX, 1) << "the left handle's stroke starts at 1" << scale;
        EXPECT_LE(extent.maxY, 32) << scale;
    }
    const auto image =
        DLLooksmith::imageNamed(QStringLiteral("imageOfTbBezierWithItemColor(greenItem,secondaryGreenItem)"));
    // An assertion rather than an expectation, because the next line dereferences the image.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{37, 32}));
}

TEST(ToolbarDarkIcons, FrameVariantScalesItsShadowsWithTheFrameUnlessStretched)
{
    // The pentagon's base lies at y 4.03 of the design; its apex at (16.25, 28).
    struct Case {
        Rect frame;
        // Passed straight to the drawing. In the cases below, 0 goes with equal scales on both
        // axes and 2 with a frame filled independently in x and y.
        qint64 resizing;
        double sx, sy;        // the design's scale in the frame
        double shadowPoints;  // the edge shadow's drop and the highlight's offset
    };
    // The scales are the frame's sides over the 32-point design. The 64 by 32 frame gives sx 2 and
    // sy 1, and its shadow stays at 1, the smaller of the two. A fitted pentagon would be at most
    // 32 points wide there, while the stretched one must still have ink at x 55.
    const Case cases[] = {
        {Rect(0, 0, 32, 32), 0, 1, 1, 1},
        {Rect(0, 0, 64, 64), 0, 2, 2, 2},
        {Rect(0, 0, 64, 32), 2, 2, 1, 1},
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::to_string(c.frame.size.width) + "x" + std::to_string(c.frame.size.height) + " at "
                         + std::to_string(scale));
            const auto r = renderArtwork(c.frame.size, scale, [&] {
                DLLooksmith::drawTbPolygonWithFrame(c.frame, c.resizing, kToolbarRed, kToolbarRed);
            });
            // At double size baseY is 8.06 and midX 32.5. The shadow is then probed at 8.06 − 1.5
            // = 6.56, inside its 2-point drop, and the empty spot at 8.06 − 2.6 = 5.46, just below
            // it.
            const double baseY = 4.03 * c.sy, midX = 16.25 * c.sx;
            // The hard black edge shadow under the base, as deep as the shadow scale.
            EXPECT_TRUE(opaqueBlack(probeArtwork(r, {midX, baseY - c.shadowPoints * 0.75})));
            EXPECT_EQ(probeArtwork(r, {midX, baseY - c.shadowPoints - 0.6}).a, 0);
            // The top highlight lightens the red just under the apex, down to
            // about its offset and blur, and no further.
            const double apexY = 28 * c.sy;
            // For the 32-point frame these are y 27.25 and y 23; for the 64-point frame, 54.5 and
            // 46. Both distances grow with the shadow scale, so the first probe stays in the
            // highlight and the second stays clear of it.
            const RGBA8 lit = probeArtwork(r, {midX, apexY - 0.75 * c.shadowPoints});
            const RGBA8 plain = probeArtwork(r, {midX, apexY - 5 * c.shadowPoints});
            EXPECT_TRUE(gradientRed(plain)) << describePixel(plain);
            // Pure red has little green, so white laid over it shows up as a rise in green. The
            // casts to int keep the sums signed and let failures print as numbers.
            EXPECT_GT(int(lit.g), int(plain.g) + 30) << describePixel(lit) << " vs " << describePixel(plain);
            // Stretched, the pentagon reaches past where a fitted one would end.
            if (c.sx != c.sy)
                EXPECT_GT(probeArtwork(r, {55, 15}).a, 0);
        }
}

// These four icons are wider than the 32-point square, with a white marker to the right of the
// symbol. The marker is located by its fill, its right edge and an empty corner.
TEST(ToolbarDarkIcons, PullDownsReachPastTheSquareToTheirWhiteMarker)
{
    struct Case {
        const char* name;
        void (*draw)(const Color&, const Color&);
        // The x of the marker's left edge. The marker is 7 points wide, so for shapes it runs from
        // 35 to 42 with its middle at 38.5.
        double marker;
    };
    const Case cases[] = {
        {"shapes", &DLLooksmith::drawTbShapesWithItemColor, 35},
        {"symbol", &DLLooksmith::drawTbSymbolWithItemColor, 27},
        {"combine", &DLLooksmith::drawTbCombineWithItemColor, 37},
        {"align", &DLLooksmith::drawTbAlignWithItemColor, 33},
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            const auto r = renderArtwork({48, 32}, scale, [&] { c.draw(kToolbarBlue, kToolbarBlue); });
            // With the marker as the rightmost ink, the extent gives its right edge: 34 for symbol
            // and 44 for combine, both inside the 48-point canvas. The 0.6 allows for an edge
            // pixel that is only partly covered.
            EXPECT_NEAR(inkedExtent(r).maxX, c.marker + 7, 0.6);
            EXPECT_EQ(testsupport::artworkProbeMismatch(r, {c.marker + 3.5, 2.75}, Color::whiteColor(), 3), "");
            // Half a point in from the left edge and close to the bottom: a rectangular marker
            // would be inked here, one that narrows downwards is not.
            EXPECT_EQ(probeArtwork(r, {c.marker + 0.5, 0.25}).a, 0) << "the marker narrows to its apex";
        }
}

TEST(ToolbarDarkIcons, LivePreviewBroadcastStaysInsideItsWedge)
{
    for (const double scale : {1.0, 2.0}) {
        const auto r = renderArtwork({32, 32}, scale, [] {
            DLLooksmith::drawTbFlickstageWithItemColor(DLLooksmith::greenItem(), DLLooksmith::secondaryWhiteItem());
        });
        // Ink is found in whole pixels, so the limit of 2.5 is rounded outwards to the pixel grid:
        // floor(2.5) / 1 = 2 at scale 1, and floor(5) / 2 = 2.5 at scale 2.
        EXPECT_GE(inkedExtent(r).minX, std::floor(2.5 * scale) / scale) << scale;
        EXPECT_GT(probeArtwork(r, {3.5, 16}).a, 0) << "the dot at the wedge's tip";
    }
}

TEST(ToolbarDarkIcons, ExportShowsOnlyTheUpperArrowsShadowAndOnlyInTheTray)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // The canvas is 56 points tall, not 32, so that the arrow copy above the icon would land
        // in the bitmap and be measured if its clip were lost.
        const auto r = renderArtwork({32, 56}, scale,
                                     [] { DLLooksmith::drawTbExportNewWithItemColor(DLLooksmith::yellowItem()); });
        EXPECT_LE(inkedExtent(r).maxY, 32) << "the copy at y 34 to 51.5 never shows";
        // Above the tray, beside the lower arrow's head, where the shadow
        // would fall unclipped.
        EXPECT_EQ(probeArtwork(r, {11.8, 24.3}).a, 0);
        // In the tray just under the arrow: the shadow darkens the silver.
        const RGBA8 shaded = probeArtwork(r, {16, 13.5});
        // Same height as the shaded probe but 7 points to the left, so both read the tray's silver
        // at the same level and differ by the arrow's shadow alone. Red must drop by more than 40.
        const RGBA8 plain = probeArtwork(r, {9, 13.5});
        EXPECT_LT(int(shaded.r) + 40, int(plain.r)) << describePixel(shaded) << " vs " << describePixel(plain);
        // The lower arrow itself in the item colour.
        EXPECT_EQ(testsupport::artworkProbeMismatch(r, {16, 20}, DLLooksmith::yellowItem(), 2), "");
    }
}

TEST(ToolbarDarkIcons, ShareTrayKeepsItsGreyWhateverTheItemColour)
{
    // Two item colours are needed: a tray that wrongly took the item colour would fail the grey
    // probe, while the arrow probe shows that the colour did arrive.
    for (const Color& item : {kToolbarRed, kToolbarBlue})
        for (const double scale : {1.0, 2.0}) {
            const auto r = renderArtwork({32, 32}, scale, [&] { DLLooksmith::drawTbShareWithItemColor(item); });
            EXPECT_EQ(testsupport::artworkProbeMismatch(r, {8.5, 14}, DLLooksmith::colorGrT(), 2), "");
            EXPECT_EQ(testsupport::artworkProbeMismatch(r, {16.5, 20}, item, 2), "");
            // Both probes lie at y 21.5, one on the shaft and one 1.5 points to its left, so they
            // prove that the gap is open and that only the shaft bridges it.
            EXPECT_EQ(probeArtwork(r, {16.5, 21.5}).a, 255) << "the shaft crosses the gap";
            EXPECT_EQ(probeArtwork(r, {15, 21.5}).a, 0) << "the tray's gap";
        }
}

TEST(ToolbarDarkIcons, ItemGradientPutsTheItemColourOnTopExceptOnThePanelToggles)
{
    // Item colour red, secondary blue: which one dominates near the top and
    // the bottom of the fill says the gradient's direction.
    struct Case {
        const char* name;
        void (*draw)(const Color&, const Color&);
        Point top, bottom;
        // True for the two panel toggles, where blue must dominate at the upper probe and red at
        // the lower; false where the item's red comes first.
        bool secondaryOnTop;
    };
    // Points are y up, so each top probe has the larger y. The x may differ within a pair, as for
    // union, because both points have to fall on the icon's fill.
    const Case cases[] = {
        {"left panel", &DLLooksmith::drawTbLeftViewWithItemColor, {4, 22}, {4, 10}, true},
        {"bottom panel", &DLLooksmith::drawTbBottomViewWithItemColor, {12, 22}, {2, 10}, true},
        {"rectangle", &DLLooksmith::drawTbRectangleWithItemColor, {16, 24}, {16, 7}, false},
        {"feedback", &DLLooksmith::drawTbFeedbackWithItemColor, {10, 22}, {12, 8}, false},
        {"union", &DLLooksmith::drawTbUnionWithItemColor, {8, 25}, {25, 7}, false},
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            const auto r = renderArtwork({32, 32}, scale, [&] { c.draw(kToolbarRed, kToolbarBlue); });
            EXPECT_EQ(testsupport::itemGradientDirectionMismatch(r, c.top, c.bottom, c.secondaryOnTop), "");
        }
}

TEST(ToolbarDarkIcons, TextIconsInnerShadowIsFainterThanTheTopHighlight)
{
    // On a black fill the brightest opaque pixel is the inner shadow's white:
    // 0.3 for the letter, 0.44 for the raised rectangle.
    const auto brightest = [](void (*draw)(const Color&, const Color&)) {
        // With both colours black, the fill adds no red of its own, so the brightest red that
        // remains comes from the white effects drawn over it.
        return testsupport::brightestOpaqueRed(renderArtwork({32, 32}, 2, [&] { draw(kBlack, kBlack); }));
    };
    const int text = brightest(&DLLooksmith::drawTbTextWithItemColor);
    const int rectangle = brightest(&DLLooksmith::drawTbRectangleWithItemColor);
    // The limits are 79 and 51 for the letter and 96 for the rectangle. Since the rectangle's
    // floor lies above the letter's ceiling, passing all three also proves the order named in the
    // test.
    EXPECT_LE(text, int(0.3 * 255) + 3);
    EXPECT_GE(text, int(0.2 * 255));
    EXPECT_GE(rectangle, int(0.38 * 255));
}

TEST(ToolbarDarkIcons, FrontAndBackColourAndHighlightTheirOwnSquares)
{
    // Red squares carry the item colour; silver ones are grey. A highlighted
    // red square turns pinker just under its top edge.
    struct Square {
        Point inside;  // a point only this square covers
        Point underTop;
    };
    // The squares step from lower right to upper left and overlap, so each inside point is chosen
    // where neither neighbour covers it.
    const Square rear{{28.5, 5}, {28.5, 20.6}}, middle{{23.5, 17}, {23.5, 24.6}}, front{{8, 20}, {10, 28.6}};
    struct Case {
        const char* name;
        void (*draw)(const Color&, const Color&);
        // The one square expected in the item colour; the squares in the silver list must stay
        // grey though both colours passed in are red.
        Square itemSquare;
        std::vector<Square> silver;
    };
    const Case cases[] = {
        {"front", &DLLooksmith::drawTbFrontWithItemColor, front, {rear, middle}},
        {"back", &DLLooksmith::drawTbBackWithItemColor, rear, {middle, front}},
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            const auto r = renderArtwork({32, 32}, scale, [&] { c.draw(kToolbarRed, kToolbarRed); });
            const RGBA8 item = probeArtwork(r, c.itemSquare.inside);
            EXPECT_TRUE(gradientRed(item)) << describePixel(item);
            EXPECT_GT(int(probeArtwork(r, c.itemSquare.underTop).g), int(item.g) + 40) << "highlighted";
            for (const Square& s : c.silver) {
                const RGBA8 p = probeArtwork(r, s.inside);
                // Grey is tested as red and blue within 12 of each other, which a red square
                // misses by far; the floor of 120 keeps a black shadow, equally neutral, from
                // passing as silver.
                EXPECT_TRUE(p.a == 255 && std::abs(int(p.r) - int(p.b)) < 12 && p.r > 120) << describePixel(p);
            }
            // The layer's edge shadow under the stack, and none of a square's
            // own where the front square ends over the middle one.
            EXPECT_TRUE(opaqueBlack(probeArtwork(r, {20, 3.5}))) << describePixel(probeArtwork(r, {20, 3.5}));
            EXPECT_GT(probeArtwork(r, {15, 11.6}).r, 60) << describePixel(probeArtwork(r, {15, 11.6}));
        }
}

TEST(ToolbarDarkIcons, GroupAndUngroupFadeTheirSquaresAndDrawTheirBoxes)
{
    struct Case {
        const char* name;
        void (*draw)(const Color&, const Color&);
        // Also decides the box: where the squares take the item colour the box is a faint grey,
        // and where they are grey the box is painted in the item colour.
        bool itemSquares;
        double fadedAlpha;
        double boxAlpha;
    };
    const Case cases[] = {
        {"group", &DLLooksmith::drawTbGroupWithItemColor, false, 0.8, 1},
        {"ungroup", &DLLooksmith::drawTbUngroupWithItemColor, true, 0.7, 0.13},
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            const auto r = renderArtwork({32, 32}, scale, [&] { c.draw(kToolbarRed, kToolbarRed); });
            // One point for each square: the first lies on the translucent one, the second on the
            // opaque one. Both must have the same kind of colour, so only the alpha tells them
            // apart.
            const RGBA8 faded = probeArtwork(r, {21, 11.5});
            const RGBA8 full = probeArtwork(r, {11, 20});
            // For group this means 204 give or take 4, for ungroup about 178.5. The box is held to
            // the same margin below, near 255 and near 33.
            EXPECT_NEAR(faded.a, c.fadedAlpha * 255, 4) << describePixel(faded);
            EXPECT_EQ(full.a, 255);
            for (const RGBA8& p : {faded, full}) {
                const bool red = gradientRed(p);
                const bool grey = std::abs(int(p.r) - int(p.b)) < 12;
                EXPECT_TRUE(c.itemSquares ? red : grey) << describePixel(p);
            }
            const RGBA8 box = probeArtwork(r, {16, 27.5});
            EXPECT_NEAR(box.a, c.boxAlpha * 255, 4) << describePixel(box);
            if (c.itemSquares)
                EXPECT_EQ(testsupport::artworkProbeMismatch(r, {16, 27.5},
                                                            DLLooksmith::colorGrT().colorWithAlphaComponent(0.13), 8),
                          "");
            else
                EXPECT_TRUE(gradientRed(box)) << describePixel(box);
            EXPECT_EQ(probeArtwork(r, {4.5, 4.5}).a, 0) << "the corner ring's hole";
        }
}

TEST(ToolbarDarkIcons, ExpandAndContractShadowTheirTrianglesButNotTheRing)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const auto expand = renderArtwork({32, 32}, scale, [] { DLLooksmith::drawTbExpandWithItemColor(kToolbarRed, kToolbarRed); });
        // Under the top triangle, above the ring: the triangle's edge shadow.
        EXPECT_TRUE(opaqueBlack(probeArtwork(expand, {16.5, 25.5}))) << describePixel(probeArtwork(expand, {16.5, 25.5}));
        // Under the ring, beside the bottom triangle: no shadow of the ring.
        EXPECT_EQ(probeArtwork(expand, {11, 7.5}).a, 0);
        // The ring's top is highlighted, its left side is plain red.
        EXPECT_GT(int(probeArtwork(expand, {11, 24.6}).g), int(probeArtwork(expand, {9, 16}).g) + 40);

        // The shadow inside the ring's opening is probed at scale 2 only; at scale 1 a pixel spans
        // a full point, too coarse for a probe at x 12.25. The empty spot under the ring is
        // checked at both scales.
        const auto contract =
            renderArtwork({32, 32}, scale, [] { DLLooksmith::drawTbContractWithItemColor(kToolbarRed, kToolbarRed); });
        // The left triangle's edge shadow falls inside the ring's opening.
        if (scale == 2)
            EXPECT_TRUE(opaqueBlack(probeArtwork(contract, {12.25, 14})))
                << describePixel(probeArtwork(contract, {12.25, 14}));
        EXPECT_EQ(probeArtwork(contract, {11, 7.5}).a, 0);
    }
}

TEST(ToolbarToolTable, EveryToolNameResolvesToADrawnIconInItsColours)
{
    // Every selector in the drawing table, gathered first so that each tool row can be checked
    // against drawings that are really listed there.
    QSet<QString> drawings;
    for (const auto& entry : DLLooksmith::drawingTable())
        drawings.insert(QString::fromLatin1(entry.selector));
    const auto& table = DLLooksmith::toolbarToolTable();
    // Adding or removing a toolbar tool has to change this count as well.
    EXPECT_EQ(table.size(), 26u);
    for (const auto& row : table) {
        SCOPED_TRACE(row.tool);
        const auto icon = DLLooksmith::toolbarIconForTool(QString::fromLatin1(row.tool), true);
        ASSERT_TRUE(icon);
        EXPECT_TRUE(drawings.contains(QString::fromLatin1(icon.selector))) << icon.selector;
        // The draw function takes two colours for every row, even for export, whose selector names
        // only one and whose secondary colour is a default Color.
        const auto r = renderArtwork(icon.designSize, 1, [&] { icon.draw(icon.itemColor, icon.secondaryItemColor); });
        EXPECT_GT(inkedExtent(r).maxX, 0);
    }
    struct Case {
        const char* tool;
        bool on;
        const char* selector;
        Color item, secondary;
    };
    // Flickstage appears on and off because the state changes its item colour from green to yellow
    // while the selector and the secondary colour stay the same.
    const Case cases[] = {
        {"canvas", true, "drawTbCreateCanvasWithItemColor:secondaryItemColor:", DLLooksmith::silverItem(),
         DLLooksmith::secondaryWhiteItem()},
        {"circle", true, "drawTbOvalWithItemColor:secondaryItemColor:", DLLooksmith::greenItem(),
         DLLooksmith::secondaryGreenItem()},
        {"symbol", false, "drawTbSymbolWithItemColor:secondaryItemColor:", DLLooksmith::whiteItem(),
         DLLooksmith::secondaryWhiteItem()},
        {"flickstage", true, "drawTbFlickstageWithItemColor:secondaryItemColor:", DLLooksmith::greenItem(),
         DLLooksmith::secondaryWhiteItem()},
        {"flickstage", false, "drawTbFlickstageWithItemColor:secondaryItemColor:", DLLooksmith::yellowItem(),
         DLLooksmith::secondaryWhiteItem()},
        {"export", false, "drawTbExportNewWithItemColor:", DLLooksmith::yellowItem(), Color()},
        {"feedback", true, "drawTbFeedbackWithItemColor:secondaryItemColor:", DLLooksmith::yellowItem(),
         DLLooksmith::secondaryYellowItem()},
        {"ungroup", true, "drawTbUngroupWithItemColor:secondaryItemColor:", DLLooksmith::blueItem(),
         DLLooksmith::secondaryBlueItem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + (c.on ? " on" : " off"));
        const auto icon = DLLooksmith::toolbarIconForTool(QString::fromLatin1(c.tool), c.on);
        ASSERT_TRUE(icon);
        EXPECT_STREQ(icon.selector, c.selector);
        EXPECT_EQ(icon.itemColor, c.item);
        EXPECT_EQ(icon.secondaryItemColor, c.secondary);
    }
    // Lookup is exact: "rect" is a tool, but a capital letter or a trailing space makes it
    // unknown. "left" is a side for the split toggle lookup, not a tool. An unknown name yields an
    // icon that converts to false.
    for (const char* unknown : {"", "Rect", "rect ", "flipv", "left"})
        EXPECT_FALSE(DLLooksmith::toolbarIconForTool(QString::fromLatin1(unknown), true)) << unknown;
}

TEST(ToolbarToolTable, FlipAndPanelToggleRules)
{
    struct FlipCase {
        const char* orientation;
        const char* selector;
    };
    // Only the exact word "horizontal" selects the horizontal flip. Other text, a capitalised or
    // an empty orientation included, falls back to vertical, so this lookup has no unknown case,
    // unlike the tool lookup.
    for (const FlipCase c : {FlipCase{"horizontal", "drawTbHorizontalFlipWithItemColor:secondaryItemColor:"},
                             FlipCase{"vertical", "drawTbVerticalFlipWithItemColor:secondaryItemColor:"},
                             FlipCase{"Horizontal", "drawTbVerticalFlipWithItemColor:secondaryItemColor:"},
                             FlipCase{"", "drawTbVerticalFlipWithItemColor:secondaryItemColor:"}}) {
        const auto icon = DLLooksmith::toolbarFlipIcon(QString::fromLatin1(c.orientation));
        EXPECT_STREQ(icon.selector, c.selector) << c.orientation;
        EXPECT_EQ(icon.itemColor, DLLooksmith::blueItem());
        EXPECT_EQ(icon.secondaryItemColor, DLLooksmith::secondaryBlueItem());
    }
    struct SplitCase {
        const char* side;
        bool on;
        const char* selector; // null: no icon
        Color item, secondary;
    };
    const SplitCase cases[] = {
        {"left", true, "drawTbLeftViewWithItemColor:secondaryItemColor:", DLLooksmith::blueItem(),
         DLLooksmith::secondaryBlueItem()},
        {"left", false, "drawTbLeftViewWithItemColor:secondaryItemColor:", DLLooksmith::silverItem(),
         DLLooksmith::secondaryWhiteItem()},
        {"bottom", true, "drawTbBottomViewWithItemColor:secondaryItemColor:", DLLooksmith::blueItem(),
         DLLooksmith::secondaryBlueItem()},
        {"right", true, nullptr, {}, {}},
        {"", false, nullptr, {}, {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(std::string(c.side) + (c.on ? " on" : " off"));
        const auto icon = DLLooksmith::toolbarSplitToggleIcon(QString::fromLatin1(c.side), c.on);
        // Asserts that an icon exists exactly when a selector is expected; the rows without one
        // then skip the comparisons, which have nothing to compare.
        ASSERT_EQ(bool(icon), c.selector != nullptr);
        if (!c.selector)
            continue;
        EXPECT_STREQ(icon.selector, c.selector);
        EXPECT_EQ(icon.itemColor, c.item);
        EXPECT_EQ(icon.secondaryItemColor, c.secondary);
    }
}

TEST(ToolbarToolTable, CellsDrawTheIconUprightAndFittedIntoTheirFlippedFrame)
{
    // A 32-point icon in a 32-point frame at design size; in a 24-point
    // frame shrunk to fit. The context is flipped as a view's is.
    struct Case {
        Rect frame;
        Point itemTop, secondaryBottom; // in the flipped view's coordinates
    };
    // In the second row the icon shrinks by 24 / 32 = 0.75 and starts at 4, so design height 6
    // lands at 4 + 4.5 = 8.5, beside the probe at 9. The horizontal centre stays at 4 + 12 = 16.
    const Case cases[] = {
        {Rect(0, 0, 32, 32), {16, 6}, {16, 27}},
        {Rect(4, 4, 24, 24), {16, 9}, {16, 23}},
    };
    const auto icon = DLLooksmith::toolbarIconForTool(QStringLiteral("rect"), true);
    for (const Case& c : cases) {
        const auto r = renderArtwork({32, 32}, 2, [&] {
            platform::Context& context = *platform::Context::current();
            // Translating before flipping maps the view's y to 32 − y, so 6 lands at 26. In the
            // other order it would become −32 − y and fall outside the bitmap.
            context.translateCTM(0, 32);
            context.scaleCTM(1, -1);
            // Keeps the looked-up drawing and design size but swaps in red and blue. An icon drawn
            // upside down would exchange the colours at the two probes and fail both.
            DLLooksmith::drawToolbarIconInFlippedFrame({icon.selector, icon.draw, icon.designSize, kToolbarRed, kToolbarBlue},
                                                       c.frame);
        });
        // Probes are y up: the view's y becomes 32 − y.
        const RGBA8 top = probeArtwork(r, {c.itemTop.x, 32 - c.itemTop.y});
        const RGBA8 bottom = probeArtwork(r, {c.secondaryBottom.x, 32 - c.secondaryBottom.y});
        EXPECT_GT(top.r, top.b) << describePixel(top);
        EXPECT_GT(bottom.b, bottom.r) << describePixel(bottom);
        const InkedExtent extent = inkedExtent(r);
        // The ink must stay between the frame's left and right edges, which for the smaller frame
        // are 4 and 28; an icon left at 32 points would spill over.
        EXPECT_GE(extent.minX, c.frame.origin.x);
        EXPECT_LE(extent.maxX, c.frame.maxX());
    }
}

TEST(ToolbarDarkIcons, PerCallGettersAnswerByNameAtTheDrawingsDesignSize)
{
    struct Case {
        const char* getter;
        Size size;
    };
    // The bezier is the exception at 37 points wide; the others have the square 32-point design.
    const Case cases[] = {
        {"imageOfTbRectangleWithItemColor", {32, 32}},  {"imageOfTbOvalWithItemColor", {32, 32}},
        {"imageOfTbPolygonWithItemColor", {32, 32}},    {"imageOfTbStarWithItemColor", {32, 32}},
        {"imageOfTbTextWithItemColor", {32, 32}},       {"imageOfTbBezierWithItemColor", {37, 32}},
        {"imageOfTbVerticalFlipWithItemColor", {32, 32}}, {"imageOfTbHorizontalFlipWithItemColor", {32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.getter);
        const QString name = QString::fromLatin1(c.getter);
        // The colours are part of the image name, given as colour names in parentheses, separated
        // by a comma without a space.
        const auto image = DLLooksmith::imageNamed(name + QStringLiteral("(blueItem,secondaryBlueItem)"));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.size);
        const auto* rep = image->bestRepresentationForScale(2);
        ASSERT_TRUE(rep);
        // Wraps the stored bitmap with its scale and point size so that the extent helper can read
        // it like a fresh rendering; a right size alone would not show that anything was drawn.
        EXPECT_GT(inkedExtent({rep->bitmap, 2, c.size}).maxX, 0);
        // One colour is not enough.
        EXPECT_FALSE(DLLooksmith::imageNamed(name + QStringLiteral("(blueItem)")));
    }
}
