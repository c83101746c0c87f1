// The canvas snapshot: background and content drawn apart or together,
// the outline mode's faded background image, bitmap sizes, the origin
// tolerance, images at a backing scale, tiles that join seamlessly, and the
// refusal of bitmaps beyond the pixel limit.

#include "RenderTestSupport.h"

#include "model/document/DLDocument.h"
#include "model/graphics/DLOval.h"
#include "render/DLCanvasRenderer.h"
#include "support/TestSupport.h"

#include <cmath>

using platform::Bitmap;
using platform::Color;
using platform::Rect;

namespace {

// Renders a small canvas to bitmaps through DLCanvasRenderer and checks pixels, sizes and colour
// spaces. Tests that change the canvas call step() before asking rendererOfCanvas for a renderer,
// since a renderer is a snapshot and one obtained earlier keeps the old state. Mode, scale and
// colour space are given with each drawing call, so one snapshot can serve many bitmaps. Canvas y
// points up while bitmap rows count from the top, so pixel reads turn y over.
constexpr uint32_t kCanvasRed = 0xFFFF0000;
constexpr uint32_t kShapeBlue = 0xFF0000FF;

class CanvasRendererTest : public RenderTest {
protected:
    // A 100 × 50 canvas with a red background and a blue square at (10, 10, 20, 20).
    void SetUp() override
    {
        RenderTest::SetUp();
        canvas->setBounds(Rect(0, 0, 100, 50));
        canvas->setBackgroundColor(Color::colorWithSRGBRed(1, 0, 0));
        auto square = rectangle(Rect(10, 10, 20, 20));
        square->setFill(color(QStringLiteral("Blue"), Color::colorWithSRGBRed(0, 0, 1)));
        step();
    }
    // The pixel under canvas point (x, y) of a bitmap of the whole canvas at scale 1.
    static uint32_t at(const Bitmap& bitmap, int x, int y) { return bitmap.pixelPremultiplied(x, 50 - 1 - y); }
};

TEST_F(CanvasRendererTest, ModesDrawBackgroundAndContentApart)
{
    // The outside colour is read at (60, 40) and the inside one at (20, 20), within the square.
    // Content alone must leave 0, fully transparent, where no shape lies; a background drawn by
    // mistake would show there as red.
    struct Case {
        unsigned mode;
        uint32_t outside, inside;
    } const cases[] = {
        {DLCanvasRenderModeBackground, kCanvasRed, kCanvasRed},
        {DLCanvasRenderModeContent, 0, kShapeBlue},
        {DLCanvasRenderModeBackground | DLCanvasRenderModeContent, kCanvasRed, kShapeBlue},
        {0, 0, 0},
    };
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const Bitmap bitmap = renderer->bitmapForRect(Rect(0, 0, 100, 50), 1, c.mode, platform::ColorSpace::SRGB);
        // Stops the test if no proper bitmap came back, before its pixels are read.
        ASSERT_EQ(bitmap.width(), 100);
        EXPECT_EQ(at(bitmap, 60, 40), c.outside);
        EXPECT_EQ(at(bitmap, 20, 20), c.inside);
    }
}

TEST_F(CanvasRendererTest, OutlineModeFadesTheBackgroundImageOverTheFullColour)
{
    Bitmap green(10, 10, true);
    green.fill(0xFF00FF00);
    canvas->setBackgroundImage(platform::Image::imageWithBitmap(green, 1));
    canvas->setUseBackgroundImage(true);
    // The 10 by 10 image is placed by these offsets, so (55, 25) falls in its middle and (40, 25)
    // beside it, on the plain background.
    canvas->setBackgroundOffsetX(50);
    canvas->setBackgroundOffsetY(20);
    step();
    struct Case {
        bool outlines;
        uint8_t red, green;
    } const cases[] = {{false, 0, 255}, {true, 153, 102}};
    // In outline mode the green is laid over the red at 40 percent: 255 × 0.4 = 102 green, with
    // 255 × 0.6 = 153 red showing through. The colour beside the image must stay at full strength,
    // so the fading belongs to the image alone.
    for (const Case& c : cases) {
        document->setDrawOutlinesOnly(c.outlines);
        step();
        const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
        // Confirms that the new snapshot took over the setting; otherwise a wrong pixel below
        // could come from a stale renderer.
        ASSERT_EQ(renderer->drawOutlinesOnly(), c.outlines);
        const Bitmap bitmap =
            renderer->bitmapForRect(Rect(0, 0, 100, 50), 1, DLCanvasRenderModeBackground, platform::ColorSpace::SRGB);
        const platform::RGBA8 inImage = bitmap.pixelRGBA8(55, 50 - 1 - 25);
        EXPECT_NEAR(inImage.r, c.red, 1) << c.outlines;
        EXPECT_NEAR(inImage.g, c.green, 1) << c.outlines;
        EXPECT_EQ(inImage.a, 255);
        EXPECT_EQ(at(bitmap, 40, 25), kCanvasRed) << "beside the image";
    }
}

TEST_F(CanvasRendererTest, BitmapSizeRoundsUpEachSide)
{
    // 100.2 × 2 = 200.4 needs 201 pixels, or the last part of the rect would be cut off. A tenth
    // of a point still gives one pixel, not an empty bitmap.
    struct Case {
        Rect rect;
        double scale;
        int width, height;
    } const cases[] = {
        {Rect(0, 0, 100.2, 50), 2, 201, 100},
        {Rect(3, 4, 10, 10), 1.5, 15, 15},
        {Rect(0, 0, 0.1, 0.1), 1, 1, 1},
    };
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
    for (const Case& c : cases) {
        const Bitmap bitmap = renderer->bitmapForRect(c.rect, c.scale, 3, platform::ColorSpace::DisplayP3);
        EXPECT_EQ(bitmap.width(), c.width);
        EXPECT_EQ(bitmap.height(), c.height);
        EXPECT_EQ(bitmap.colorSpace(), platform::ColorSpace::DisplayP3);
    }
}

TEST_F(CanvasRendererTest, OriginWithinToleranceIsNotMoved)
{
    // A shape edge at x = 0.5, drawn at scale 100: a shift of 0.04 pixels
    // would change its soft edge.
    auto edge = rectangle(Rect(0.5, 0, 5, 5));
    edge->setFill(color(QStringLiteral("Black"), Color::colorWithSRGBRed(0, 0, 0)));
    step();
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
    // One canvas unit at scale 100 gives 100 by 100 pixels, so the shape's edge at 0.5 falls in
    // the middle of the bitmap.
    auto bitmapAt = [&](double x) { return renderer->bitmapForRect(Rect(x, 0, 1, 1), 100, 3, platform::ColorSpace::SRGB); };
    // The clip still follows the exact rect, so the first pixel column is
    // left out of the comparison.
    auto sameBeyondFirstColumn = [](const Bitmap& a, const Bitmap& b) {
        // Both bitmaps come from rects of the same size, so the bounds of the first serve for
        // both.
        for (int y = 0; y < a.height(); ++y)
            for (int x = 1; x < a.width(); ++x)
                if (a.pixelPremultiplied(x, y) != b.pixelPremultiplied(x, y))
                    return false;
        return true;
    };
    const Bitmap origin = bitmapAt(0);
    EXPECT_TRUE(sameBeyondFirstColumn(origin, bitmapAt(0.0004)));
    // 0.002 × 100 is a fifth of a pixel, enough to change the pixels at the edge. This also proves
    // that the comparison can see such a small shift.
    EXPECT_FALSE(sameBeyondFirstColumn(origin, bitmapAt(0.002))) << "beyond the tolerance the rect moves";
}

TEST_F(CanvasRendererTest, TilesJoinWithoutSeams)
{
    // An oval across the tile boundary, drawn whole and as two halves.
    auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
    canvas->rootGroup()->addGraphic(oval);
    // The oval spans x from 23.3 to 64.4 and so crosses the tile boundary at 32. The fractional
    // frame gives soft edges, where a misplaced tile shows most clearly.
    place(*oval, Rect(23.3, 5.7, 41.1, 37.9));
    oval->setFill(color(QStringLiteral("Green"), Color::colorWithSRGBRed(0, 0.6, 0.2, 0.7)));
    step();
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
    const Bitmap whole = renderer->bitmapForRect(Rect(0, 0, 64, 48), 2, 3, platform::ColorSpace::SRGB);
    const Bitmap left = renderer->bitmapForRect(Rect(0, 0, 32, 48), 2, 3, platform::ColorSpace::SRGB);
    const Bitmap right = renderer->bitmapForRect(Rect(32, 0, 32, 48), 2, 3, platform::ColorSpace::SRGB);
    // At scale 2 the boundary at x = 32 becomes pixel column 64: columns 0 to 63 come from the
    // left tile, and the right tile starts again at its own column 0.
    Bitmap stitched(whole.width(), whole.height(), true);
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            stitched.setPixelPremultiplied(x, y, x < 64 ? left.pixelPremultiplied(x, y)
                                                        : right.pixelPremultiplied(x - 64, y));
    // The rasteriser's coverage where the soft edge meets the tile's clip
    // differs by a few levels (cairo takes another path for clipped spans);
    // a tile shifted by one pixel differs far more.
    EXPECT_LE(rendertest::maxChannelDifference(whole, stitched), 12);
    // The counter-check: starting at 31.5 instead of 32 moves the tile by 0.5 × 2 = 1 pixel.
    // Without it, the limit of 12 above could be too loose to notice anything.
    const Bitmap shifted = renderer->bitmapForRect(Rect(31.5, 0, 32, 48), 2, 3, platform::ColorSpace::SRGB);
    Bitmap wrong(whole.width(), whole.height(), true);
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            wrong.setPixelPremultiplied(x, y, x < 64 ? left.pixelPremultiplied(x, y)
                                                     : shifted.pixelPremultiplied(x - 64, y));
    EXPECT_GT(rendertest::maxChannelDifference(whole, wrong), 40) << "the comparison sees a misplaced tile";
}

TEST_F(CanvasRendererTest, ImagePointSizeFollowsTheBackingScale)
{
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
    // The point size is derived from the rounded pixels, not from the rect: 100.2 × 2 rounds up to
    // 201 pixels, and 201 / 2.0 = 100.5 points.
    const auto image = renderer->imageForRect(Rect(0, 0, 100.2, 50), 2, 2, 2.0);
    ASSERT_TRUE(image);
    EXPECT_DOUBLE_EQ(image->size().width, 100.5);
    EXPECT_DOUBLE_EQ(image->size().height, 50);
    // ASSERT guards the front() calls that follow, which need at least one representation.
    ASSERT_EQ(image->representations().size(), 1u);
    EXPECT_EQ(image->representations().front().bitmap.colorSpace(), platform::ColorSpace::SRGB);
    EXPECT_EQ(image->representations().front().bitmap.width(), 201);
}

TEST_F(CanvasRendererTest, NoBitmapBeyondThePixelLimit)
{
    // A size × scale from a damaged file: nothing is allocated, nothing crashes.
    const double inf = std::numeric_limits<double>::infinity();
    // The rows fail for different reasons: too many pixels in all, one side too long (40000 by 1
    // is only 40000 pixels), a scale that is no finite number, and a negative width. NaN compares
    // false with every limit, so a plain "greater than" check would let it through.
    struct Case {
        Rect rect;
        double scale;
    } const cases[] = {
        {Rect(0, 0, 1e6, 1e6), 2},
        {Rect(0, 0, 20000, 20000), 1},
        {Rect(0, 0, 40000, 1), 1},
        {Rect(0, 0, 100, 100), std::nan("")},
        {Rect(0, 0, 100, 100), inf},
        {Rect(0, 0, -5, 100), 1},
    };
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.size.width);
        EXPECT_TRUE(renderer->bitmapForRect(c.rect, c.scale, 3, platform::ColorSpace::SRGB).isNull());
        // A refused bitmap must give no image at all, not an image without pixels.
        EXPECT_FALSE(renderer->imageForRect(c.rect, c.scale, 3, 1.0));
    }
    // 4000 × 4 by 1 × 4 is 16000 by 4 pixels, which shows that the limit on a side does not refuse
    // every long shape.
    EXPECT_FALSE(renderer->bitmapForRect(Rect(0, 0, 4000, 1), 4, 1, platform::ColorSpace::SRGB).isNull())
        << "a long strip within the limits is made";
}

TEST_F(CanvasRendererTest, MissingColorSpaceIsASoftAssertion)
{
    // Declared before the call so that it is in force while the missing colour space is reported.
    // The call must still deliver a bitmap, in DeviceRGB.
    testsupport::ExpectSoftAssertions expected;
    const Bitmap bitmap = DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(Rect(0, 0, 10, 10), 1, 1, std::nullopt);
    EXPECT_EQ(bitmap.width(), 10);
    EXPECT_EQ(bitmap.colorSpace(), platform::ColorSpace::DeviceRGB);
}

TEST_F(CanvasRendererTest, CanvasKeepsItsSnapshotUntilTheNextChange)
{
    const auto first = DLCanvasRenderer::rendererOfCanvas(*canvas);
    // Without a change in between, the same renderer is handed out again instead of a new snapshot
    // being built.
    EXPECT_EQ(DLCanvasRenderer::rendererOfCanvas(*canvas), first);
    EXPECT_EQ(first->size(), platform::Size(100, 50));
    canvas->setBackgroundColor(Color::colorWithSRGBRed(0, 1, 0));
    step();
    const auto second = DLCanvasRenderer::rendererOfCanvas(*canvas);
    EXPECT_NE(second, first);
    // Code still drawing with the first renderer keeps seeing red although the canvas is now
    // green, so a snapshot must hold its own values and not read them from the canvas.
    EXPECT_EQ(first->backgroundColor(), Color::colorWithSRGBRed(1, 0, 0)) << "an old snapshot never changes";
    EXPECT_EQ(second->backgroundColor(), Color::colorWithSRGBRed(0, 1, 0));
}

} // namespace
