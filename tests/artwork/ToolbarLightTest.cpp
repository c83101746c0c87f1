/*
 * Draws the light toolbar's icons into bitmaps, mostly at scales 1 and 2, and judges them by
 * single pixels and by how far their ink reaches, not against stored pictures. The usual path is a
 * table of cases naming a drawing function, a render of that function, and probes at points given
 * in the icon's own space, where y grows upwards from the bottom left corner. Strongly differing
 * item and secondary colours let a probe tell which of the two painted a pixel. The closing tests
 * turn to the tables that map tool names, flip orientations and panel sides to an icon and its
 * colours. Nothing but the constant colours is shared between tests, so they can run in any order.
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
#include <tuple>
#include <utility>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::RGBA8;
using platform::Size;
using testsupport::artworkProbeMismatch;
using testsupport::ArtworkRendering;
using testsupport::describePixel;
using testsupport::InkedExtent;
using testsupport::inkedExtent;
using testsupport::probeArtwork;
using testsupport::renderArtwork;

namespace {

// Red and blue share no channel, so in a gradient between them the ratio of p.r to p.b shows which
// end a pixel is nearer to. Black serves where any added white has to stand out.
const Color kLightRed = Color::colorWithRed(1, 0, 0);
const Color kLightBlue = Color::colorWithRed(0, 0, 1);
const Color kLightBlack = Color::colorWithRed(0, 0, 0);

using LightIcon = void (*)(const Color&, const Color&);
using AlignIcon = void (*)(const Color&, const Color&, bool);

// Unweighted sum of the three channels, from 0 to 765. Alpha is left out, so two results compare
// fairly only where both pixels have the same opacity. A difference of 45 means 15 levels per
// channel on average.
int brightness(const RGBA8& p)
{
    return int(p.r) + int(p.g) + int(p.b);
}

// Covers the common case of a two-colour icon drawn at the origin of a 32-point square. Tests that
// need margins, a shifted origin or a drawing with other arguments call renderArtwork themselves.
ArtworkRendering renderLight(LightIcon draw, const Color& item, const Color& secondary, double scale,
                             Size size = {32, 32})
{
    return renderArtwork(size, scale, [&] { draw(item, secondary); });
}

} // namespace

// Each icon has two parts to place: the picture, whose right edge is bracketed by one inked and
// one empty point, and the marker, which is found by its tip and its right end.
TEST(ToolbarLightIcons, PullDownsReachTheirWidthAndEndInADarkGreyMarkerAtTheBaseline)
{
    // Drawn 2 points up, so that anything below the icon's y 0 would show.
    struct Case {
        const char* name;
        LightIcon draw;
        // The x the marker is measured from: its tip lies 3.5 further right and its end 7 further.
        // For "combine" that is 37, 40.5 and 44.
        double marker;
        // Given without the 2-point shift, which is added when probing. For "symbol" the two
        // points differ in height as well, because its marker starts at x 27, left of the
        // picture's right edge, and the outside point has to clear it.
        Point pictureEdgeInside, pictureEdgeOutside; // the picture's own right edge
    };
    const Case cases[] = {
        {"combine", &DLLooksmith::drawMCombineWithItemColor, 37, {34.25, 10}, {35.25, 10}},
        {"shapes", &DLLooksmith::drawMShapesWithItemColor, 35, {33.25, 15}, {34.25, 15}},
        {"align", &DLLooksmith::drawMAlignWithItemColor, 33, {30.5, 10}, {31.5, 10}},
        {"symbol", &DLLooksmith::drawMSymbolWithItemColor, 27, {29.75, 16}, {30.5, 22}},
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            // The canvas is larger than the icon on purpose. The furthest marker ends at 37 + 7 =
            // 44, so 48 points leave room for ink that runs too far to be measured instead of cut
            // off.
            const auto r = renderArtwork({48, 36}, scale, [&] {
                platform::Context::current()->translateCTM(0, 2);
                c.draw(DLLooksmith::blueItem(), DLLooksmith::secondaryBlueItem());
            });
            const InkedExtent ink = inkedExtent(r);
            // Ink is measured in whole pixels, so at scale 1 one surplus column moves maxX by a
            // full point. The tolerance of 0.6 still catches that.
            EXPECT_NEAR(ink.maxX, c.marker + 7, 0.6);
            // The tiny allowance absorbs floating-point rounding; a real row of ink below the
            // baseline would lower minY by at least half a point.
            EXPECT_GE(ink.minY, 2 - 1e-9) << "nothing below the baseline";
            // The leading 2 undoes the shift, so this is y 2.75 of the icon, in the body of the
            // marker where the grey is solid.
            EXPECT_EQ(artworkProbeMismatch(r, {c.marker + 3.5, 2 + 2.75}, Color::darkGrayColor(), 3), "");
            // A quarter point above the baseline the marker has narrowed to its tip and may cover
            // its pixel just partly. That is why the alpha alone is tested here and not the
            // colour.
            EXPECT_GT(probeArtwork(r, {c.marker + 3.5, 2.25}).a, 0) << "the apex reaches y 0";
            const Point in{c.pictureEdgeInside.x, c.pictureEdgeInside.y + 2};
            const Point out{c.pictureEdgeOutside.x, c.pictureEdgeOutside.y + 2};
            EXPECT_GT(probeArtwork(r, in).a, 0);
            EXPECT_EQ(probeArtwork(r, out).a, 0);
        }
}

// The image is 37 points wide where the other shape tools have 32, yet its ink has to end by x 27.
// The bounds on both sides pin that edge down.
TEST(ToolbarLightIcons, BezierPenStaysLeftOfItsHolderInItsWideImage)
{
    // The text in parentheses names the colours to draw with, so the lookup both finds the drawing
    // and supplies its arguments.
    const auto image =
        DLLooksmith::imageNamed(QStringLiteral("imageOfMBezierWithItemColor(greenItem,secondaryGreenItem)"));
    // An ASSERT, because the pointer is dereferenced on the next line; a failed EXPECT would carry
    // on into it.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{37, 32}));
    for (const double scale : {1.0, 2.0}) {
        // Reads the bitmap the image itself holds for this scale, so the getter's own rendering is
        // tested and not a fresh drawing.
        const auto* rep = image->bestRepresentationForScale(scale);
        ASSERT_TRUE(rep);
        // Packs the bitmap with its scale and size in points as a rendering, so that the same
        // measuring helper works on it. The scale must match the representation, or the extents
        // come out in the wrong unit.
        const InkedExtent ink = inkedExtent({rep->bitmap, scale, {37, 32}});
        // Together with the next check this leaves a window from 26.5 to 27. In whole pixels that
        // means exactly 27 at scale 1, and 26.5 or 27 at scale 2.
        EXPECT_LE(ink.maxX, 27) << scale;
        EXPECT_GE(ink.maxX, 26.5) << "the holder's outline" << scale;
    }
}

// The secondary colour is blue while the arcs are expected in pure red, so a stroke in the wrong
// colour fails at once.
TEST(ToolbarLightIcons, LivePreviewBroadcastIsClippedToItsWedgeAndStrokedInTheItemColour)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const auto r = renderLight(&DLLooksmith::drawMFlickstageWithItemColor, kLightRed, kLightBlue, scale);
        // The clip starts at x 1.5, which falls inside a pixel at scale 1. Rounding down to the
        // pixel grid allows for that partly covered column: the limit is 1 at scale 1 and 1.5 at
        // scale 2.
        EXPECT_GE(inkedExtent(r).minX, std::floor(1.5 * scale) / scale);
        // Both arcs where they cross y 16: the item colour itself, not its
        // darker outline shade.
        EXPECT_EQ(artworkProbeMismatch(r, {9.5, 16}, kLightRed, 2), "");
        EXPECT_EQ(artworkProbeMismatch(r, {5.5, 16}, kLightRed, 2), "");
    }
}

TEST(ToolbarLightIcons, ExportHidesItsUpperArrowAndKeepsItsShadowOnTheTrayFace)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // This drawing takes a single colour and so doesn't fit renderLight. The height of 56
        // leaves room above y 51.5, so the upper arrow would be seen if it were painted.
        const auto r =
            renderArtwork({32, 56}, scale, [] { DLLooksmith::drawMExportNewWithItemColor(DLLooksmith::whiteItem()); });
        EXPECT_LE(inkedExtent(r).maxY, 32) << "the copy at y 34 to 51.5 never shows";
        // Above the tray beside the shaft, clear of the halo: where the
        // shadow of the arrow's head would reach unclipped.
        EXPECT_EQ(probeArtwork(r, {12, 22.75}).a, 0);
        // The visible arrow in the item colour, over its halo.
        EXPECT_EQ(artworkProbeMismatch(r, {16, 20}, DLLooksmith::whiteItem(), 2), "");
        // Just under the arrow's foot the shadow's soft edge adds to the
        // halo: darker than the halo beside it, away from the shaft.
        const RGBA8 underFoot = probeArtwork(r, {16, 12.6});
        // Compared with a neighbouring pixel of the same picture, so the check doesn't depend on
        // the halo's exact shade.
        const RGBA8 haloOnly = probeArtwork(r, {14.25, 12.25});
        // The margin of 6 on the summed channels is two levels per channel, more than rounding
        // alone would bring about.
        EXPECT_LT(brightness(underFoot) + 6, brightness(haloOnly))
            << describePixel(underFoot) << " vs " << describePixel(haloOnly);
    }
}

// With red as item colour and blue as secondary, the direction of the gradient shows in which of
// the two prevails at the upper point and which at the lower.
TEST(ToolbarLightIcons, ItemGradientRunsDownFromTheItemColourExceptOnThePanelToggles)
{
    struct Case {
        const char* name;
        LightIcon draw;
        // The points need not share an x, since the gradient is judged by height. For "union" they
        // lie in opposite corners, one in the upper left and one in the lower right.
        Point top, bottom;
        // True for the two panel toggles, whose gradient runs the other way round, with the
        // secondary colour at the upper end.
        bool secondaryOnTop;
    };
    const Case cases[] = {
        {"left panel", &DLLooksmith::drawMLeftViewWithItemColor, {4, 22}, {4, 10}, true},
        {"bottom panel", &DLLooksmith::drawMBottomViewWithItemColor, {12, 22}, {2, 10}, true},
        {"rectangle", &DLLooksmith::drawMRectWithItemColor, {16, 24}, {16, 6}, false},
        {"union", &DLLooksmith::drawMUnionWithItemColor, {8, 25}, {25, 7}, false},
        {"horizontal flip", &DLLooksmith::drawMHorizontalFlipWithItemColor, {7, 21}, {7, 11}, false},
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            const auto r = renderLight(c.draw, kLightRed, kLightBlue, scale);
            EXPECT_EQ(testsupport::itemGradientDirectionMismatch(r, c.top, c.bottom, c.secondaryOnTop), "");
        }
}

// Both colours are black, so the gradient adds no light of its own and whatever red is measured
// comes from something painted over it.
TEST(ToolbarLightIcons, OnlyTheTextToolAmongTheShapesHasAnInnerShadowAndItIsFaint)
{
    // On black the brightest opaque pixel is an inner shadow's white.
    struct Case {
        const char* name;
        LightIcon draw;
        // Bounds on the red channel of the brightest opaque pixel. For "text" they work out as
        // int(76.5) + 3 = 79 and 51, a white of roughly 20 to 30 percent. The others may reach 3,
        // which leaves room for rounding, and their lower bound of 0 asks for nothing.
        int most, least;
    };
    const Case cases[] = {
        {"text", &DLLooksmith::drawMTextWithItemColor, int(0.3 * 255) + 3, int(0.2 * 255)},
        {"rectangle", &DLLooksmith::drawMRectWithItemColor, 3, 0},
        {"oval", &DLLooksmith::drawMOvalWithItemColor, 3, 0},
        {"polygon", &DLLooksmith::drawMPolygonWithItemColor, 3, 0},
        {"star", &DLLooksmith::drawMStarWithItemColor, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One channel is enough, as white over black gives equal red, green and blue.
        const int most = testsupport::brightestOpaqueRed(renderLight(c.draw, kLightBlack, kLightBlack, 2));
        EXPECT_LE(most, c.most);
        EXPECT_GE(most, c.least);
    }
}

TEST(ToolbarLightIcons, FrontHighlightsEveryFaceAndBackAllButTheMiddle)
{
    // A highlighted face is lighter just under its top edge than a point and
    // a half lower. On the item faces that shows plainly; the silver faces
    // are nearly white already, so there the middle face of the two icons
    // (the same silver with the same shadows around it) is compared.
    struct Face {
        Point underTop, lower;
    };
    // In each pair the second point lies exactly 1.5 below the first at the same x, so the
    // difference between them comes from the height alone.
    const Face rear{{27.5, 19.6}, {27.5, 18.1}}, middle{{23.5, 23.6}, {23.5, 22.1}}, front{{12, 27.6}, {12, 26.1}};
    const Color item = DLLooksmith::blueItem(), secondary = DLLooksmith::secondaryBlueItem();
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const auto toFront = renderLight(&DLLooksmith::drawMFrontWithItemColor, item, secondary, scale);
        const auto toBack = renderLight(&DLLooksmith::drawMBackWithItemColor, item, secondary, scale);
        // Positive where the face is lighter near its top edge. Both points come from one
        // rendering, so the face's base colour largely cancels out.
        const auto lift = [](const ArtworkRendering& r, const Face& face) {
            return brightness(probeArtwork(r, face.underTop)) - brightness(probeArtwork(r, face.lower));
        };
        // 45 on the summed channels is 15 levels each. The silver faces below are asked for just
        // 12, or 4 levels each, because they have little room left before white.
        EXPECT_GT(lift(toFront, front), 45) << "the front icon's item face";
        EXPECT_GT(lift(toBack, rear), 45) << "the back icon's item face";
        // The list leaves out the back icon's middle face, the one without a highlight, which is
        // compared with its counterpart next. Pointers in the pairs avoid copying the renderings.
        for (const auto& [r, face] :
             {std::pair{&toFront, rear}, std::pair{&toFront, middle}, std::pair{&toBack, front}})
            EXPECT_GT(lift(*r, face), 12);
        // The same point in both icons: only the front icon's middle face is lit there, so it must
        // be the brighter one. The pixels are nearly white, which keeps the required gain small.
        EXPECT_GT(brightness(probeArtwork(toFront, middle.underTop)),
                  brightness(probeArtwork(toBack, middle.underTop)) + 1);
        // Away from the top edge the two middle faces are alike.
        EXPECT_NEAR(brightness(probeArtwork(toFront, {15, 10})), brightness(probeArtwork(toBack, {15, 10})), 2);
    }
}

// Both icons are probed at the same points, so the table holds just what sets them apart: the
// rim's colour, what fills the faces, and how strongly the lower right face covers its rim.
TEST(ToolbarLightIcons, GroupAndUngroupRimFadeAndBoxTheirSquaresDifferently)
{
    const Color item = kLightRed;
    // shadowWithLevel yields an optional colour; when there is none, value_or falls back to the
    // item colour itself.
    const Color outline = item.shadowWithLevel(0.5).value_or(item);
    struct Case {
        const char* name;
        LightIcon draw;
        Color rim;
        bool itemFaces;
        // The share of the face in the mix with the rim beneath it. At 0.7, a face channel of 255
        // over a rim channel of 128 gives 0.7 * 255 + 0.3 * 128, or about 217.
        double fade;
    };
    const Case cases[] = {
        {"group", &DLLooksmith::drawMGroupWithItemColor, DLLooksmith::strokeMenu(), false, 0.8},
        {"ungroup", &DLLooksmith::drawMUngroupWithItemColor, outline, true, 0.7},
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            // The item colour is passed twice so that the item gradient is flat. Otherwise the two
            // faces, probed at different heights, would differ by more than the fade.
            const auto r = renderLight(c.draw, item, item, scale);
            // The lower right square's rim along its bottom.
            EXPECT_EQ(artworkProbeMismatch(r, {18, 8.5}, c.rim, 2), "");
            // Its face, faded over its own rim: the same spot of the upper
            // left face mixed with the rim colour.
            const RGBA8 full = probeArtwork(r, {17, 15});
            const RGBA8 faded = probeArtwork(r, {22, 10});
            const RGBA8 rim = probeArtwork(r, {18, 8.5});
            // The mix checked below presumes an opaque rim under the whole face. A translucent
            // result would mean the face had faded into the empty background instead.
            EXPECT_EQ(faded.a, 255);
            // Goes through the channels one at a time, each as faded, full and rim value. The
            // tolerance of 8 leaves room for rounding and for slight shading across the faces.
            for (const auto& [f, u, m] : {std::tuple{faded.r, full.r, rim.r}, std::tuple{faded.g, full.g, rim.g},
                                          std::tuple{faded.b, full.b, rim.b}})
                EXPECT_NEAR(int(f), c.fade * u + (1 - c.fade) * m, 8)
                    << describePixel(faded) << " from " << describePixel(full) << " and " << describePixel(rim);
            const bool red = full.r > 200 && full.g < 90;
            // Red close to blue is taken as grey. With a red item this can't be confused with the
            // item colour, whose red is far above its blue.
            const bool grey = std::abs(int(full.r) - int(full.b)) < 12;
            EXPECT_TRUE(c.itemFaces ? red : grey) << describePixel(full);
            // The box's top side: the item gradient, or a thin opaque line.
            if (c.itemFaces)
                EXPECT_EQ(artworkProbeMismatch(r, {16, 27.5}, DLLooksmith::tbNormalColor(), 2), "");
            else
                EXPECT_TRUE(probeArtwork(r, {16, 27.5}).r > 200 && probeArtwork(r, {16, 27.5}).a == 255);
        }
}

// Two points are probed, the middle of the plus and one 3 points to its left, so that its
// horizontal arm is covered too.
TEST(ToolbarLightIcons, NewCanvasPlusIsBlackWhateverTheColours)
{
    // A black item alone would pass even if the plus took the item colour; white and red are what
    // prove that it doesn't.
    for (const Color& item : {DLLooksmith::whiteItem(), kLightRed, kLightBlack})
        for (const double scale : {1.0, 2.0}) {
            const auto r = renderLight(&DLLooksmith::drawMCreateCanvasWithItemColor, item, item, scale);
            EXPECT_EQ(artworkProbeMismatch(r, {16, 15}, kLightBlack, 2), "") << scale;
            EXPECT_EQ(artworkProbeMismatch(r, {13, 15}, kLightBlack, 2), "") << scale;
        }
}

// Looks each getter up by its full name with arguments, then again with too few arguments.
TEST(ToolbarLightIcons, PerCallGettersAnswerByNameWithTheWholePicture)
{
    struct Case {
        const char* getter;
        // Two colour names, and for the aligning icons a YES or NO after them that fills their
        // third, boolean parameter.
        const char* arguments;
        Size size;
    };
    const Case cases[] = {
        {"imageOfMRectWithItemColor", "(greenItem,secondaryGreenItem)", {32, 32}},
        {"imageOfMOvalWithItemColor", "(greenItem,secondaryGreenItem)", {32, 32}},
        {"imageOfMTextWithItemColor", "(greenItem,secondaryGreenItem)", {32, 32}},
        {"imageOfMPolygonWithItemColor", "(greenItem,secondaryGreenItem)", {32, 32}},
        {"imageOfMStarWithItemColor", "(greenItem,secondaryGreenItem)", {32, 32}},
        {"imageOfMBezierWithItemColor", "(greenItem,secondaryGreenItem)", {37, 32}},
        {"imageOfMUnionWithItemColor", "(blueItem,secondaryBlueItem)", {32, 32}},
        {"imageOfMIntersectionWithItemColor", "(blueItem,secondaryBlueItem)", {32, 32}},
        {"imageOfMDifferenceWithItemColor", "(blueItem,secondaryBlueItem)", {32, 32}},
        {"imageOfMVerticalFlipWithItemColor", "(blueItem,secondaryBlueItem)", {32, 32}},
        {"imageOfMHorizontalFlipWithItemColor", "(blueItem,secondaryBlueItem)", {32, 32}},
        {"imageOfMAlignVDistributeWithItemColor", "(blueItem,secondaryBlueItem)", {32, 32}},
        {"imageOfMAlignHDistributeWithItemColor", "(blueItem,secondaryBlueItem)", {32, 32}},
        {"imageOfMAlignVTopWithItemColor", "(blueItem,secondaryBlueItem,YES)", {32, 32}},
        {"imageOfMAlignHCenterWithItemColor", "(blueItem,secondaryBlueItem,NO)", {32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.getter);
        const QString name = QString::fromLatin1(c.getter);
        const auto image = DLLooksmith::imageNamed(name + QString::fromLatin1(c.arguments));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.size);
        // One argument is too few for these getters, so the lookup must give no image instead of
        // filling in the missing colour.
        EXPECT_FALSE(DLLooksmith::imageNamed(name + QStringLiteral("(blueItem)")));
    }
    // The flips' images hold all of the drawing: drawn 4 points in, the
    // drawing inks nothing outside the image's square.
    for (const LightIcon draw :
         {&DLLooksmith::drawMVerticalFlipWithItemColor, &DLLooksmith::drawMHorizontalFlipWithItemColor})
        for (const double scale : {1.0, 2.0}) {
            // The image's 32-point square lands at 4 to 36 with a 4-point margin around it. Ink
            // that the image would cut off shows up in that margin.
            const auto r = renderArtwork({40, 40}, scale, [&] {
                platform::Context::current()->translateCTM(4, 4);
                draw(DLLooksmith::blueItem(), DLLooksmith::secondaryBlueItem());
            });
            const InkedExtent ink = inkedExtent(r);
            EXPECT_GE(ink.minX, 4);
            EXPECT_GE(ink.minY, 4);
            EXPECT_LE(ink.maxX, 36);
            EXPECT_LE(ink.maxY, 36);
        }
    // No pull-down icon has a getter.
    for (const char* name : {"imageOfMCombineWithItemColor(blueItem,secondaryBlueItem)",
                             "imageOfMShapesWithItemColor(greenItem,secondaryGreenItem)"})
        EXPECT_FALSE(DLLooksmith::imageNamed(QString::fromLatin1(name))) << name;
}

TEST(ToolbarLightAlignIcons, TheCanvasOutlineIsTheOnlyDifferenceHasCanvasMakes)
{
    // About half transparent, so a probe matches this colour only where the outline lies on an
    // empty background. That is why each case brings its own uncovered point.
    const Color canvasGrey = Color::colorWithRed(0.713, 0.713, 0.713, 0.499);
    struct Case {
        const char* name;
        AlignIcon draw;
        Point onOutline; // a point of the outline nothing else covers
    };
    const Case cases[] = {
        {"top", &DLLooksmith::drawMAlignVTopWithItemColor, {16, 2.5}},
        {"vertical centre", &DLLooksmith::drawMAlignVCenterWithItemColor, {29.5, 24}},
        {"bottom", &DLLooksmith::drawMAlignVBottomWithItemColor, {16, 28.5}},
        {"left", &DLLooksmith::drawMAlignHLeftWithItemColor, {29.5, 24}},
        {"horizontal centre", &DLLooksmith::drawMAlignHCenterWithItemColor, {2.5, 24}},
        {"right", &DLLooksmith::drawMAlignHRightWithItemColor, {2.5, 24}},
    };
    // On the outline's 1-point band around (2.5, 2.5, 27, 26).
    const auto onBand = [](double x, double y) {
        // The band is half a point to each side of the rectangle's edges. These lie at x 2.5 and
        // 2.5 + 27 = 29.5, and at y 2.5 and 2.5 + 26 = 28.5, so the outer corners reach from (2,
        // 2) to (30, 29).
        const bool nearVertical = (std::abs(x - 2.5) <= 0.5 || std::abs(x - 29.5) <= 0.5) && y >= 2 && y <= 29;
        const bool nearHorizontal = (std::abs(y - 2.5) <= 0.5 || std::abs(y - 28.5) <= 0.5) && x >= 2 && x <= 30;
        return nearVertical || nearHorizontal;
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            // Starts at -1 so that a drawing that was never run can't pass for one that left the
            // state stack balanced, which gives 0.
            int depth[2] = {-1, -1};
            // Indexed by hasCanvas: element 0 is drawn without the outline, element 1 with it.
            ArtworkRendering r[2];
            for (const bool hasCanvas : {false, true})
                r[hasCanvas] = renderArtwork({32, 32}, scale, [&] {
                    platform::Context& context = *platform::Context::current();
                    // The depth is compared before and after the call, whatever the render has
                    // already pushed. A drawing that saves the graphics state without restoring
                    // it, on either path, ends above 0.
                    const int before = context.gStateDepth();
                    c.draw(DLLooksmith::blueItem(), DLLooksmith::secondaryBlueItem(), hasCanvas);
                    depth[hasCanvas] = context.gStateDepth() - before;
                });
            EXPECT_EQ(depth[0], 0);
            EXPECT_EQ(depth[1], 0);
            int differing = 0;
            const int h = r[0].bitmap.height();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < r[0].bitmap.width(); ++x) {
                    const RGBA8 a = r[0].bitmap.pixelRGBA8(x, y), b = r[1].bitmap.pixelRGBA8(x, y);
                    if (a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                        continue;
                    ++differing;
                    // Turns the pixel's centre into points. Bitmap rows count from the top and
                    // points from the bottom, hence the flip: at scale 2 with 64 rows, row 0 lies
                    // at (64 - 0 - 0.5) / 2 = 31.75.
                    const double px = (x + 0.5) / scale, py = (h - y - 0.5) / scale;
                    EXPECT_TRUE(onBand(px, py)) << "differs at (" << px << ", " << py << ")";
                }
            // Without this, two identical pictures would pass the loop above, as it looks only at
            // pixels that differ.
            EXPECT_GT(differing, 0);
            EXPECT_EQ(artworkProbeMismatch(r[1], c.onOutline, canvasGrey, 2), "");
            EXPECT_EQ(probeArtwork(r[0], c.onOutline).a, 0);
        }
}

// Probes each icon at points where a guide, a bar or nothing must be. Points just inside and just
// outside an end fix its position to within about half a point.
TEST(ToolbarLightAlignIcons, GuidesBarsAndSquaresWhereTheyBelong)
{
    // Demands full opacity and almost pure red, so a guide seen through a translucent bar, or an
    // antialiased end, doesn't count.
    const auto red = [](const RGBA8& p) { return p.a == 255 && p.r > 240 && p.g < 20 && p.b < 20; };
    struct Probe {
        Point at;
        enum { Red, Bar, Clear } expect;
    };
    struct Case {
        const char* name;
        // A std::function, because the aligning icons take a canvas flag and the distributing ones
        // don't; each lambda binds its own arguments.
        std::function<void()> draw;
        std::vector<Probe> probes;
    };
    // The lambdas in the table capture these two by reference, so they must outlive the table.
    const Color item = DLLooksmith::blueItem(), secondary = DLLooksmith::secondaryBlueItem();
    const std::vector<Case> cases = {
        // The bars cover the guide where they cross it.
        {"vertical centre",
         [&] { DLLooksmith::drawMAlignVCenterWithItemColor(item, secondary, false); },
         {{{9.5, 15.5}, Probe::Bar}, {{22.5, 15.5}, Probe::Bar}, {{16, 15.5}, Probe::Red}, {{2.25, 15.5}, Probe::Red}}},
        // Long bar 5.5 to 26.5 (centre 16), short bar 10.5 to 20.5 (centre
        // 15.5), guide on 15.5; butt caps end the guide at y 29.
        {"horizontal centre",
         [&] { DLLooksmith::drawMAlignHCenterWithItemColor(item, secondary, false); },
         {{{15.5, 9.5}, Probe::Bar},
          {{15.5, 28}, Probe::Red},
          {{15.5, 29.3}, Probe::Clear},
          {{5.25, 9.5}, Probe::Bar},
          {{26.75, 9.5}, Probe::Bar},
          {{4.75, 9.5}, Probe::Clear},
          {{27.25, 9.5}, Probe::Clear},
          {{10.25, 21.5}, Probe::Bar},
          {{20.75, 21.5}, Probe::Bar},
          {{9.75, 21.5}, Probe::Clear},
          {{21.25, 21.5}, Probe::Clear}}},
        {"left without canvas",
         [&] { DLLooksmith::drawMAlignHLeftWithItemColor(item, secondary, false); },
         {{{2.5, 28.5}, Probe::Red}, {{2.5, 29.3}, Probe::Clear}, {{2.5, 1.7}, Probe::Clear}}},
        {"top",
         [&] { DLLooksmith::drawMAlignVTopWithItemColor(item, secondary, false); },
         {{{16, 28.5}, Probe::Red}, {{9.5, 6}, Probe::Bar}, {{22.5, 14.75}, Probe::Clear}, {{22.5, 16}, Probe::Bar}}},
        // Square caps: half a point past both ends; the squares centre on
        // the guides; never a canvas.
        {"distribute horizontally",
         [&] { DLLooksmith::drawMAlignHDistributeWithItemColor(item, secondary); },
         {{{24.5, 29.8}, Probe::Red},
          {{6.5, 2.2}, Probe::Red},
          {{15.5, 15.5}, Probe::Bar},
          {{24.5, 12.25}, Probe::Bar},
          {{20, 2.5}, Probe::Clear},
          {{29.5, 20}, Probe::Clear}}},
        {"distribute vertically",
         [&] { DLLooksmith::drawMAlignVDistributeWithItemColor(item, secondary); },
         {{{29.8, 7.5}, Probe::Red},
          {{2.2, 25.5}, Probe::Red},
          {{15.5, 16.5}, Probe::Bar},
          {{2.5, 20}, Probe::Clear},
          {{20, 28.5}, Probe::Clear}}},
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            const auto r = renderArtwork({32, 32}, scale, c.draw);
            for (const Probe& p : c.probes) {
                const RGBA8 got = probeArtwork(r, p.at);
                const std::string where =
                    "(" + std::to_string(p.at.x) + ", " + std::to_string(p.at.y) + ") " + describePixel(got);
                switch (p.expect) {
                case Probe::Red:
                    EXPECT_TRUE(red(got)) << where;
                    break;
                case Probe::Bar:
                    // The bars are painted with blue colours, hence more blue than red. The low
                    // alpha limit lets a partly covered pixel at a bar's end still count as bar.
                    EXPECT_TRUE(got.a > 100 && !red(got) && got.b > got.r) << where;
                    break;
                case Probe::Clear:
                    EXPECT_EQ(got.a, 0) << where;
                    break;
                }
            }
        }
}

// The colours are passed as red and blue, and the probes lie some way in from the ends. There the
// gradient is already mixed, so the test asks which channel prevails, not for a pure colour.
TEST(ToolbarLightAlignIcons, UprightShapesPutTheItemColourAtTheirUpperEnd)
{
    // Item red, secondary blue: red near each shape's top, blue near its foot.
    struct Case {
        const char* name;
        std::function<void()> draw;
        Point top, foot;
    };
    const std::vector<Case> cases = {
        {"top's long bar",
         [] { DLLooksmith::drawMAlignVTopWithItemColor(kLightRed, kLightBlue, true); },
         {9.5, 24},
         {9.5, 7}},
        {"distributed square",
         [] { DLLooksmith::drawMAlignVDistributeWithItemColor(kLightRed, kLightBlue); },
         {15.5, 27.5},
         {15.5, 23.5}},
        {"left's long bar",
         [] { DLLooksmith::drawMAlignHLeftWithItemColor(kLightRed, kLightBlue, false); },
         {16, 12.5},
         {16, 6.5}},
    };
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            const auto r = renderArtwork({32, 32}, scale, c.draw);
            const RGBA8 top = probeArtwork(r, c.top), foot = probeArtwork(r, c.foot);
            EXPECT_GT(top.r, top.b) << describePixel(top);
            EXPECT_GT(foot.b, foot.r) << describePixel(foot);
        }
}

TEST(ToolbarLightToolTable, EveryToolHasALightIconInItsLightColours)
{
    // Gathered up front so that each tool's selector can be looked up; an icon naming a drawing
    // missing from the table is caught.
    QSet<QString> drawings;
    for (const auto& entry : DLLooksmith::drawingTable())
        drawings.insert(QString::fromLatin1(entry.selector));
    for (const auto& row : DLLooksmith::toolbarToolTable()) {
        SCOPED_TRACE(row.tool);
        const auto icon = DLLooksmith::lightToolbarIconForTool(QString::fromLatin1(row.tool));
        // Stops the test, since an absent icon has no drawing to call below.
        ASSERT_TRUE(icon);
        EXPECT_TRUE(QString::fromLatin1(icon.selector).startsWith(QStringLiteral("drawM")));
        EXPECT_TRUE(drawings.contains(QString::fromLatin1(icon.selector))) << icon.selector;
        // icon.draw takes two colours whichever drawing is behind it. Even "export", whose
        // selector has a single argument, is called this way, with an empty second colour.
        const auto r = renderArtwork(icon.designSize, 1, [&] { icon.draw(icon.itemColor, icon.secondaryItemColor); });
        // Merely shows that something was painted; shapes and colours are left to the other tests.
        EXPECT_GT(inkedExtent(r).maxX, 0);
    }
    struct Case {
        const char* tool;
        const char* selector;
        Color item, secondary;
    };
    const Case cases[] = {
        {"canvas", "drawMCreateCanvasWithItemColor:secondaryItemColor:", DLLooksmith::whiteItem(),
         DLLooksmith::secondaryWhiteItem()},
        {"rect", "drawMRectWithItemColor:secondaryItemColor:", DLLooksmith::greenItem(),
         DLLooksmith::secondaryGreenItem()},
        {"circle", "drawMOvalWithItemColor:secondaryItemColor:", DLLooksmith::greenItem(),
         DLLooksmith::secondaryGreenItem()},
        {"export", "drawMExportNewWithItemColor:", DLLooksmith::whiteItem(), Color()},
        {"flickstage", "drawMFlickstageWithItemColor:secondaryItemColor:", DLLooksmith::strokeMenu(),
         DLLooksmith::secondaryYellowItem()},
        {"symbol", "drawMSymbolWithItemColor:secondaryItemColor:", DLLooksmith::whiteItem(),
         DLLooksmith::secondaryWhiteItem()},
        {"align", "drawMAlignWithItemColor:secondaryItemColor:", DLLooksmith::blueItem(),
         DLLooksmith::secondaryBlueItem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const auto icon = DLLooksmith::lightToolbarIconForTool(QString::fromLatin1(c.tool));
        ASSERT_TRUE(icon);
        // Compares the characters, as two equal selectors may well be stored at different
        // addresses.
        EXPECT_STREQ(icon.selector, c.selector);
        EXPECT_EQ(icon.itemColor, c.item);
        EXPECT_EQ(icon.secondaryItemColor, c.secondary);
    }
    // Near misses: nothing at all, a capital letter, a trailing space, and a panel side that isn't
    // a tool. Names have to match exactly.
    for (const char* unknown : {"", "Rect", "shapes ", "left"})
        EXPECT_FALSE(DLLooksmith::lightToolbarIconForTool(QString::fromLatin1(unknown))) << unknown;
}

TEST(ToolbarLightToolTable, FlipAndPanelToggleRules)
{
    struct FlipCase {
        const char* orientation;
        const char* selector;
    };
    // An empty orientation gives the vertical flip, so the lookup yields an icon even when no
    // direction has been chosen.
    for (const FlipCase c : {FlipCase{"horizontal", "drawMHorizontalFlipWithItemColor:secondaryItemColor:"},
                             FlipCase{"vertical", "drawMVerticalFlipWithItemColor:secondaryItemColor:"},
                             FlipCase{"", "drawMVerticalFlipWithItemColor:secondaryItemColor:"}}) {
        const auto icon = DLLooksmith::lightToolbarFlipIcon(QString::fromLatin1(c.orientation));
        EXPECT_STREQ(icon.selector, c.selector) << c.orientation;
        EXPECT_EQ(icon.itemColor, DLLooksmith::blueItem());
    }
    struct SplitCase {
        const char* side;
        bool on;
        const char* selector; // null: no icon
        Color item;
    };
    // The flag picks the item colour: blue for a panel that is on, silver for one that is off. A
    // side without a toggle gives no icon, even when on.
    const SplitCase cases[] = {
        {"left", true, "drawMLeftViewWithItemColor:secondaryItemColor:", DLLooksmith::blueItem()},
        {"bottom", false, "drawMBottomViewWithItemColor:secondaryItemColor:", DLLooksmith::silverItem()},
        {"top", true, nullptr, {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.side);
        const auto icon = DLLooksmith::lightToolbarSplitToggleIcon(QString::fromLatin1(c.side), c.on);
        // Checks presence and absence alike. Where no icon is expected the loop moves on, as there
        // are no further fields to compare.
        ASSERT_EQ(bool(icon), c.selector != nullptr);
        if (!c.selector)
            continue;
        EXPECT_STREQ(icon.selector, c.selector);
        EXPECT_EQ(icon.itemColor, c.item);
    }
}
