/*
 * Checks the artwork drawing helpers by rendering small pictures into bitmaps and comparing chosen
 * points with expected colours. renderArtwork makes a context current and runs a closure; the
 * closure calls a helper or a probe drawing, and artworkProbeMismatch then returns an empty string
 * where the colour fits. The probe drawings set up a DLArtworkFrame, ask canDraw() and only then
 * use its context. Points are given in the drawing's own units with y growing upwards, so the same
 * points serve at device scales 1 and 2. Resizing rectangles and font choices are checked
 * directly, without rendering.
 */
#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "support/ArtworkProbeSupport.h"

#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Shadow;
using platform::Size;
using testsupport::artworkProbeMismatch;
using testsupport::renderArtwork;

TEST(ArtworkResizing, ResizingRectCases)
{
    const Rect design(0, 0, 32, 32);
    // For the 64 × 32 target the axis scales are 2 and 1. Fit takes the smaller, giving 32 × 32 at
    // x = 10 + (64 - 32) / 2 = 26. Fill takes the larger, giving 64 × 64 at y = 10 + (32 - 64) / 2
    // = -6. Centre keeps the design size, which here happens to equal the fitted result.
    const struct {
        const char* what;
        qint64 resizing;
        Rect target;
        Rect expected;
    } cases[] = {
        {"aspect fit", 0, Rect(10, 10, 64, 32), Rect(26, 10, 32, 32)},
        {"aspect fill", 1, Rect(10, 10, 64, 32), Rect(10, -6, 64, 64)},
        {"stretch", 2, Rect(10, 10, 64, 32), Rect(10, 10, 64, 32)},
        {"centre", 3, Rect(10, 10, 64, 32), Rect(26, 10, 32, 32)},
        {"unknown value stretches", 7, Rect(10, 10, 64, 32), Rect(10, 10, 64, 32)},
        {"negative value stretches", -1, Rect(10, 10, 64, 32), Rect(10, 10, 64, 32)},
        {"target equal to the design", 1, design, design},
        {"zero target", 0, Rect(), design},
        // Negative extents give positive scales; centred on the stated
        // origin and size.
        {"negative width", 2, Rect(10, 10, -64, 32), Rect(10 + (-64 - 64) * 0.5, 10, 64, 32)},
        {"negative height, fit", 0, Rect(0, 0, 64, -32), Rect(16, -32, 32, 32)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DLResizingRect(c.resizing, design, c.target), c.expected) << c.what;
}

namespace {

// Built on first use, so it does not depend on the initialisation order of statics in other files.
const Color& probeRed()
{
    static const Color red = Color::colorWithRed(1, 0, 0, 1);
    return red;
}

// A 32 × 32 frame variant: a red square (8, 8, 16, 16) casting an opaque
// black shadow 4 points down without blur.
void drawShadowProbe(const Rect& frame, qint64 resizing)
{
    // The frame object lives until the function returns, and by then the graphics state has to be
    // back at its earlier depth, which the singular-scale test measures.
    DLArtworkFrame space(Size{32, 32}, frame, resizing);
    // Has to come before context(): the tests also call this with zero, infinite and NaN extents
    // and with no current context at all.
    if (!space.canDraw())
        return;
    Context& context = space.context();
    // The square spans y 8 to 24 and its shadow y 4 to 20, so only the strip from 4 to 8 shows
    // below the square.
    const Shadow shadow(Color::blackColor(), Size{0, -4}, 0);
    // The frame's scale is passed in separately so that the shadow offset grows with the artwork:
    // at scale 2 the 4 points become 8.
    DLDrawWithOuterShadow(shadow, space.shadowScale(), [&] {
        context.setFillColor(probeRed());
        context.fillRect(Rect(8, 8, 16, 16));
    });
}

} // namespace

TEST(ArtworkFrame, ShadowsScaleWithTheSmallerAxisInPointsAtEveryDeviceScale)
{
    const struct {
        const char* what;
        Size canvas;
        Rect frame;
        qint64 resizing;
        // One point in the square, one in the visible shadow strip and one just below it. In the
        // fitted case the square starts at y 16 and the shadow at y 8, so the points lie at 20, 10
        // and 7.
        Point red, shadow, clear;
    } cases[] = {
        // Stretched 2 × 1: the smaller scale is 1, the shadow stays 4 points.
        {"stretched", {64, 32}, Rect(0, 0, 64, 32), 2, {32, 10}, {32, 5}, {32, 3}},
        // Fitted 2 × 2: the shadow doubles to 8 points.
        {"fitted", {64, 64}, Rect(0, 0, 64, 64), 0, {32, 20}, {32, 10}, {32, 7}},
        // A zero frame draws at design size at the origin.
        {"zero frame", {32, 32}, Rect(), 0, {16, 10}, {16, 5}, {16, 3}},
    };
    for (const auto& c : cases)
        for (const double scale : {1.0, 2.0}) {
            const auto rendering = renderArtwork(c.canvas, scale, [&] { drawShadowProbe(c.frame, c.resizing); });
            SCOPED_TRACE(std::string(c.what) + (scale == 1 ? " 1×" : " 2×"));
            EXPECT_EQ(artworkProbeMismatch(rendering, c.red, probeRed()), "");
            EXPECT_EQ(artworkProbeMismatch(rendering, c.shadow, Color::blackColor()), "");
            EXPECT_EQ(artworkProbeMismatch(rendering, c.clear, Color::clearColor()), "");
        }
}

TEST(ArtworkFrame, SingularScaleDrawsNothingAndLeavesTheStateAsFound)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Only some values are singular here. A rectangle that is zero throughout is a different case
    // and draws at design size.
    const Rect frames[] = {Rect(0, 0, 0, 32), Rect(0, 0, 32, 0), Rect(0, 0, nan, 32), Rect(0, 0, inf, 32),
                           Rect(nan, 0, 32, 32)};
    for (const Rect& frame : frames) {
        // The start values differ, so the comparison fails if the closure is never run.
        int depthBefore = -1, depthAfter = -2;
        const auto rendering = renderArtwork({32, 32}, 1, [&] {
            depthBefore = Context::current()->gStateDepth();
            drawShadowProbe(frame, 2);
            depthAfter = Context::current()->gStateDepth();
        });
        EXPECT_EQ(depthBefore, depthAfter);
        // These would lie in the red square, in its shadow and outside both if the probe were
        // drawn at design size.
        for (const Point p : {Point{16, 16}, Point{16, 5}, Point{1, 1}})
            EXPECT_EQ(artworkProbeMismatch(rendering, p, Color::clearColor()), "") << frame.size.width;
    }
    // Without a current context nothing happens at all.
    drawShadowProbe(Rect(0, 0, 32, 32), 0);
}

namespace {

const Color& probeBlue()
{
    static const Color blue = Color::colorWithRed(0, 0, 1, 1);
    return blue;
}

// A 32 × 32 frame variant that paints well past its design rectangle.
void drawOverflowingProbe(const Rect& frame, qint64 resizing)
{
    DLArtworkFrame space(Size{32, 32}, frame, resizing);
    if (!space.canDraw())
        return;
    space.context().setFillColor(probeBlue());
    // Reaches 8 units past the design rectangle on every side, so missing clipping becomes
    // visible.
    space.context().fillRect(Rect(-8, -8, 48, 48));
}

} // namespace

TEST(ArtworkFrame, EmbeddedDrawingIsStretchedAndClippedToItsRectangle)
{
    for (const double scale : {1.0, 2.0}) {
        const auto rendering = renderArtwork({40, 40}, scale, [&] {
            // Measured inside the closure, because the context is current only while the closure
            // runs.
            const int depth = Context::current()->gStateDepth();
            DLDrawEmbedded(Rect(10, 10, 20, 10), &drawOverflowingProbe);
            EXPECT_EQ(Context::current()->gStateDepth(), depth);
        });
        SCOPED_TRACE(scale);
        // Two of the points sit close to opposite corners of the 20 × 10 rectangle. An
        // aspect-fitted drawing would be 10 wide and centred, and even its overflow would not
        // reach them.
        for (const Point p : {Point{10.2, 10.2}, Point{20, 15}, Point{29.8, 19.8}})
            EXPECT_EQ(artworkProbeMismatch(rendering, p, probeBlue()), "");
        // The axis scales are 20 / 32 and 10 / 32, so the overflow of 8 units is 5 points across
        // and 2.5 points up and down. Unclipped paint would span x 5 to 35 and y 7.5 to 22.5 and
        // cover all four points.
        for (const Point p : {Point{9.5, 15}, Point{30.5, 15}, Point{20, 9.5}, Point{20, 20.5}})
            EXPECT_EQ(artworkProbeMismatch(rendering, p, Color::clearColor()), "");
    }
    // The frame-less twin draws at design size at the origin.
    const auto twin = renderArtwork({40, 40}, 1, [] { DLDrawAtDesignSize({32, 32}, &drawShadowProbe); });
    // The same positions as in the zero-frame case above, since both draw the 32 × 32 design
    // unscaled at the origin.
    EXPECT_EQ(artworkProbeMismatch(twin, {16, 10}, probeRed()), "");
    EXPECT_EQ(artworkProbeMismatch(twin, {16, 5}, Color::blackColor()), "");
    EXPECT_EQ(artworkProbeMismatch(twin, {30, 30}, Color::clearColor()), "");
}

TEST(ArtworkShadows, InnerGlowLiftsOnlyTheTopRow)
{
    const Color grey = Color::colorWithRed(0.5, 0.5, 0.5, 1);
    // White at 11 % over mid grey: 0.5 × 0.89 + 0.11 = 0.555.
    const double lifted = 0.5 * (1 - 0.11) + 0.11;
    const Color top = Color::colorWithRed(lifted, lifted, lifted, 1);
    // One point down without blur, so the glow fills exactly the top point of the shape: y 19 to
    // 20 for a rectangle spanning 4 to 20.
    const Shadow glow(Color::colorWithRed(1, 1, 1, 0.11), Size{0, -1}, 0);
    for (const double scale : {1.0, 2.0}) {
        const auto rendering = renderArtwork({24, 24}, scale, [&] {
            const auto rect = platform::BezierPath::bezierPathWithRect(Rect(4, 4, 16, 16));
            Context::current()->setFillColor(grey);
            Context::current()->fillPath(rect);
            // Drawn after the fill, because the glow has to blend over the grey.
            DLDrawInnerShadow(rect, glow);
        });
        SCOPED_TRACE(scale);
        // The top point of the rectangle, at every device scale.
        EXPECT_EQ(artworkProbeMismatch(rendering, {12, 19.9}, top, 2), "");
        // At scale 1 this falls in the same pixel row as the point above; at scale 2 it is the
        // lower of the two rows that make up the point.
        EXPECT_EQ(artworkProbeMismatch(rendering, {12, 19.1}, top, 2), "");
        // The glow must reach the left edge too, not just the middle of the row.
        EXPECT_EQ(artworkProbeMismatch(rendering, {4.2, 19.5}, top, 2), "");
        // Just below the lifted row and beside the other three edges the grey must stay as it was
        // filled.
        for (const Point p : {Point{12, 18.5}, Point{12, 4.2}, Point{4.2, 12}, Point{19.8, 12}})
            EXPECT_EQ(artworkProbeMismatch(rendering, p, grey, 1), "");
        // Above the rectangle nothing may be painted, so the glow has to stay inside the path.
        EXPECT_EQ(artworkProbeMismatch(rendering, {12, 21}, Color::clearColor()), "");
    }
}

TEST(ArtworkGradients, AngleNamesWhereTheFirstColourGoes)
{
    const platform::Gradient ramp(Color::colorWithRed(0, 0, 0, 1), Color::colorWithRed(1, 1, 1, 1));
    // The ramp runs in the direction of the angle: at 90 black is at the bottom and white at the
    // top, at 0 black is on the left and white on the right.
    const struct {
        double degrees;
        Point first, last;
    } cases[] = {
        {90, {10, 0.5}, {10, 19.5}},
        {-90, {10, 19.5}, {10, 0.5}},
        {0, {0.5, 10}, {19.5, 10}},
        {180, {19.5, 10}, {0.5, 10}},
    };
    for (const auto& c : cases) {
        const auto rendering = renderArtwork({20, 20}, 1, [&] {
            DLFillWithGradient(platform::BezierPath::bezierPathWithRect(Rect(0, 0, 20, 20)), ramp, c.degrees);
        });
        const platform::RGBA8 first = testsupport::probeArtwork(rendering, c.first);
        const platform::RGBA8 last = testsupport::probeArtwork(rendering, c.last);
        // Half a point from the edge of 20 the ramp is at 2.5 %, about 6 of 255, and at the far
        // end about 249. The limits leave room for rounding but still catch a reversed ramp.
        EXPECT_LT(first.r, 20) << c.degrees;
        EXPECT_GT(last.r, 235) << c.degrees;
    }
}

namespace {

// The columns [first, last] of pixels with any ink, or (-1, -1).
std::pair<int, int> inkColumns(const platform::Bitmap& bitmap)
{
    int first = -1, last = -1;
    for (int x = 0; x < bitmap.width(); ++x)
        for (int y = 0; y < bitmap.height(); ++y)
            if (bitmap.pixelRGBA8(x, y).a > 0) {
                // Set once, by the leftmost inked column, while `last` moves on with each further
                // one. A single inked pixel settles a column, and faint antialiased edges count as
                // ink.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

TEST(ArtworkText, BlockIsAlignedCentredAndClipped)
{
    const platform::Font font = DLArtworkFont(platform::FontRole::System, DLArtworkFontSize::Label);
    ASSERT_FALSE(font.isNull());
    EXPECT_EQ(font.pointSize(), 10);
    const Rect block(0, 0, 120, 20);
    const struct {
        qint64 alignment;
        // Loose bounds instead of exact columns, because the glyph widths depend on the font. In a
        // block 120 wide, 0 keeps the ink in the left half, 1 in the right half and 2 within the
        // middle 60.
        int minFirst, maxLast;
    } cases[] = {{0, 0, 60}, {1, 60, 119}, {2, 30, 90}};
    for (const auto& c : cases) {
        double height = 0;
        const auto rendering = renderArtwork({120, 20}, 1, [&] {
            height = DLDrawTextBlock(QStringLiteral("Wm"), block, font, Color::blackColor(), c.alignment);
        });
        const auto [first, last] = inkColumns(rendering.bitmap);
        // The returned height must fit one line of the 10-point font and stay below the block's 20
        // points.
        EXPECT_GT(height, 8) << c.alignment;
        EXPECT_LT(height, 20) << c.alignment;
        EXPECT_GE(first, c.minFirst) << c.alignment;
        EXPECT_LE(last, c.maxLast) << c.alignment;
        EXPECT_GT(last, first) << c.alignment;
    }
    // Taller text than the rectangle stays inside it; no text draws nothing.
    const auto clipped = renderArtwork({60, 40}, 1, [&] {
        DLDrawTextBlock(QStringLiteral("Wm Wm Wm Wm Wm Wm Wm Wm"), Rect(0, 15, 60, 10), font, Color::blackColor(), 0);
    });
    // The allowed band, rows 15 to 24 of 40, lies symmetrically in the bitmap, so the check holds
    // whether rows are counted from the top or the bottom. The assertion stops at the first stray
    // pixel instead of reporting each one.
    for (int y = 0; y < clipped.bitmap.height(); ++y)
        for (int x = 0; x < clipped.bitmap.width(); ++x)
            if (y < 15 || y >= 25)
                ASSERT_EQ(clipped.bitmap.pixelRGBA8(x, y).a, 0) << x << ", " << y;
    // Starts at a value other than the expected 0, so the 0 has to come from the call.
    double none = -1;
    const auto empty = renderArtwork({20, 20}, 1, [&] {
        none = DLDrawTextBlock(QString(), Rect(0, 0, 20, 20), font, Color::blackColor(), 0);
    });
    EXPECT_EQ(none, 0);
    EXPECT_EQ(inkColumns(empty.bitmap).first, -1);
}

TEST(ArtworkText, FontSizesAndTitleFaces)
{
    const struct {
        DLArtworkFontSize size;
        double points;
    } sizes[] = {{DLArtworkFontSize::Regular, 13}, {DLArtworkFontSize::Small, 11}, {DLArtworkFontSize::Label, 10},
                 {DLArtworkFontSize::Mini, 9}};
    for (const auto& s : sizes)
        EXPECT_EQ(DLArtworkFontPoints(s.size), s.points);
    // Both requested names must resolve to the same substitute face. The null check comes first
    // because face() is dereferenced right after it.
    for (const char* name : {"AvenirNext-DemiBold", "Avenir-Black"}) {
        const platform::Font font = platform::Font::fontWithName(QString::fromLatin1(name), 12);
        ASSERT_FALSE(font.isNull()) << name;
        EXPECT_EQ(font.face()->postScriptName, QStringLiteral("URWGothic-Demi")) << name;
    }
}
