// OpenGL on the X display (Mesa's software renderer under Xvfb): a tile of
// the tile cache drawn 1:1 and read back equals its bitmap byte for byte; an
// overlay bitmap whose width is no multiple of four uploads row for row, and
// a new bitmap of another size replaces it whole; a canvas frame drawn with
// OpenGL is the frame the raster compositor draws.

#include "render/RenderTestSupport.h"

#include "canvas/CanvasViewHarness.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"

#include "render/DLCanvasRenderer.h"
#include "render/DLRegionManager.h"
#include "support/TestSupport.h"
#include "canvas/DLCanvasFrame.h"
#include "ui/render/DLCanvasFrameOpenGL.h"
#include "ui/render/DLOpenGL.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Looks only at the environment and the platform plugin and creates no context. Whether OpenGL
// itself works shows later, when a test asks the texture store for its context or makes it
// current.
bool haveOpenGLDisplay()
{
    return qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY")
        && QGuiApplication::platformName() == QLatin1String("xcb");
}

// Draws the texture 1:1 into a framebuffer of its size and reads it back as
// B, G, R, A bytes, top row first (as the bitmap keeps them).
QByteArray drawnAndReadBack(DLOpenGLTextureStore& store, quint32 texture, int width, int height)
{
    // The store's context must be current before the framebuffer is made, as the framebuffer and
    // the GL calls below act on the current context.
    EXPECT_TRUE(store.makeCurrent());
    QOpenGLFramebufferObject framebuffer(width, height, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                         GL_RGBA8);
    EXPECT_TRUE(framebuffer.bind());
    QOpenGLFunctions& gl = *store.context()->functions();
    gl.glViewport(0, 0, width, height);
    // Half grey with half alpha is a background that neither an opaque nor a clear pixel matches.
    // A part the quad misses shows up in the comparison, and so does a clear texel that is blended
    // over the background instead of replacing it.
    gl.glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    {
        // The block destroys the quad renderer while the context is still current and before the
        // pixels are read.
        DLOpenGLQuadRenderer quads;
        quads.drawTexture(texture, platform::Rect(0, 0, width, height), platform::Size(width, height), false, false);
    }
    QByteArray bottomUp(width * height * 4, '\0');
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // BGRA in unsigned bytes gives the byte order of the bitmap's rows, so the two can be compared
    // without converting channels.
    gl.glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    framebuffer.release();
    QByteArray topDown(bottomUp.size(), '\0');
    // OpenGL returns the bottom row first, so the rows are turned over: with a height of 9, row 0
    // of the result comes from row 8 of the read pixels.
    for (int y = 0; y < height; ++y)
        std::memcpy(topDown.data() + y * width * 4, bottomUp.constData() + (height - 1 - y) * width * 4, width * 4);
    return topDown;
}

// Copies width * 4 bytes from each scan line, so any padding at the end of the bitmap's rows stays
// out of the comparison.
QByteArray packedBytes(const platform::Bitmap& bitmap)
{
    QByteArray bytes(bitmap.width() * bitmap.height() * 4, '\0');
    for (int y = 0; y < bitmap.height(); ++y)
        std::memcpy(bytes.data() + y * bitmap.width() * 4, bitmap.scanLine(y), bitmap.width() * 4);
    return bytes;
}

class OpenGLTileTest : public RenderTest {};

TEST_F(OpenGLTileTest, TileDrawnOneToOneEqualsItsBitmap)
{
    DL_REQUIRE_TOOL(haveOpenGLDisplay(), "an X display with OpenGL");
    // The canvas is larger than a 512 pixel tile, so the first tile is a full square. The
    // translucent background and gradient bring alpha into the comparison, and the shape's
    // fractional edges give partly covered pixels.
    canvas->setBounds(platform::Rect(0, 0, 700, 700));
    canvas->setBackgroundColor(platform::Color::colorWithSRGBRed(0.9, 0.85, 0.7, 0.6));
    auto shape = rectangle(platform::Rect(40.3, 60.7, 300, 200));
    shape->setFill(gradient(QStringLiteral("Sky"), color(QStringLiteral("From"), platform::Color::colorWithSRGBRed(0.1, 0.3, 0.9, 0.8)),
                            color(QStringLiteral("To"), platform::Color::colorWithSRGBRed(1, 0.5, 0.2, 0.3))));
    step();
    auto store = std::make_shared<DLOpenGLTextureStore>(nullptr);
    ASSERT_TRUE(store->context());
    DLRegionManager manager(store);
    manager.setCanvas(canvas);
    manager.setDisplayMode(0);
    // The small rectangle at the origin touches a single tile, which the test relies on when it
    // takes regions.front().
    const auto regions = manager.regionsInRect(platform::Rect(0, 0, 100, 100), DLRegionManager::newClientKey());
    ASSERT_EQ(regions.size(), 1u);
    // Asking for regions does not stand in for drawing them: this call comes before the bitmap and
    // the texture are read, so that both hold the finished tile.
    DLRegionManager::renderRegionsOfManagers({&manager});
    const auto bitmap = regions.front()->bitmap();
    ASSERT_TRUE(bitmap && bitmap->width() == 512);
    const QByteArray expected = packedBytes(*bitmap);
    const QByteArray read = drawnAndReadBack(*store, regions.front()->texture(), 512, 512);
    // Compared as a bool because a failure would otherwise print both arrays of 512 * 512 * 4 =
    // 1048576 bytes. The message gives the byte offset instead: 2052 is pixel 513, which is column
    // 1 of row 1 in a 512 pixel wide tile.
    EXPECT_TRUE(read == expected) << "the first differing byte: "
                                  << std::mismatch(read.begin(), read.end(), expected.begin()).first - read.begin();
}

// A tile of a canvas smaller than the square keeps its part; its texture is
// still the whole square, with the part's pixels in the lower-left corner
// (the bottom rows of the texture) and the rest transparent.
TEST_F(OpenGLTileTest, ATilesPartUploadsIntoTheLowerLeftOfAWholeSquare)
{
    DL_REQUIRE_TOOL(haveOpenGLDisplay(), "an X display with OpenGL");
    canvas->setBounds(platform::Rect(0, 0, 150, 90));
    canvas->setBackgroundColor(platform::Color::colorWithSRGBRed(0.9, 0.85, 0.7, 0.6));
    auto shape = rectangle(platform::Rect(10.3, 20.7, 300, 30));
    shape->setFill(color(QStringLiteral("Ink"), platform::Color::colorWithSRGBRed(0.1, 0.3, 0.9)));
    step();
    auto store = std::make_shared<DLOpenGLTextureStore>(nullptr);
    ASSERT_TRUE(store->context());
    DLRegionManager manager(store);
    manager.setCanvas(canvas);
    manager.setDisplayMode(0);
    const auto regions = manager.regionsInRect(platform::Rect(0, 0, 150, 90), DLRegionManager::newClientKey());
    ASSERT_EQ(regions.size(), 1u);
    DLRegionManager::renderRegionsOfManagers({&manager});
    const auto bitmap = regions.front()->bitmap();
    ASSERT_TRUE(bitmap);
    // The part is larger than the canvas: 150 by 90 becomes 192 by 128, in both directions the
    // next multiple of 64.
    ASSERT_EQ(QSize(bitmap->width(), bitmap->height()), QSize(192, 128));
    // Builds the expected square by hand. Only the part's pixels are copied in, so the comparison
    // relies on a new bitmap starting out clear.
    platform::Bitmap whole(512, 512, true);
    // With a part 128 rows high, its rows 0 to 127 go to rows 384 to 511 of the square and fill
    // columns 0 to 191. Rows count from the top here, so the last ones are the lower edge.
    for (int y = 0; y < bitmap->height(); ++y)
        std::memcpy(whole.scanLine(512 - bitmap->height() + y), bitmap->scanLine(y), size_t(bitmap->width()) * 4);
    const QByteArray read = drawnAndReadBack(*store, regions.front()->texture(), 512, 512);
    const QByteArray expected = packedBytes(whole);
    EXPECT_TRUE(read == expected) << "the first differing byte: "
                                  << std::mismatch(read.begin(), read.end(), expected.begin()).first - read.begin();
}

TEST_F(OpenGLTileTest, OverlayOfOddWidthUploadsAndIsReplacedWhole)
{
    DL_REQUIRE_TOOL(haveOpenGLDisplay(), "an X display with OpenGL");
    auto store = std::make_shared<DLOpenGLTextureStore>(nullptr);
    // One texture object serves all the cases below, so each upload after the first has to replace
    // a bitmap of another size.
    DLOpenGLTexture texture(store);
    ASSERT_NE(texture.texture(), 0u);
    // Every pixel different, so a row read with the wrong length shows.
    auto pattern = [](int width, int height, int seed) {
        // Red steps by 7 a column and repeats after 256 columns; x / 256 in green then tells the
        // repeats apart. With seed 1, columns 0 and 256 of row 0 both have red 1, but green 0 and
        // 1. Green also steps by 13 a row, and blue is the seed. Alpha is full, so the values are
        // valid premultiplied pixels.
        platform::Bitmap bitmap(width, height, true);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.setPixelPremultiplied(x, y, 0xFF000000u | uint32_t((x * 7 + seed) & 0xFF) << 16
                                                       | uint32_t((y * 13 + x / 256) & 0xFF) << 8 | uint32_t(seed));
        return bitmap;
    };
    // None of the widths is a multiple of four. The order shrinks the texture twice and then grows
    // it beyond its first width, so both directions of replacement are covered.
    struct Case {
        int width, height;
    } const cases[] = {{513, 9}, {3, 2}, {1, 1}, {514, 5}};
    int seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The new seed changes blue in every pixel, so a pixel left over from the previous case
        // cannot pass for a new one.
        const platform::Bitmap bitmap = pattern(c.width, c.height, seed++);
        texture.setBitmap(bitmap);
        EXPECT_EQ(texture.size(), platform::Size(c.width, c.height));
        EXPECT_TRUE(drawnAndReadBack(*store, texture.texture(), c.width, c.height) == packedBytes(bitmap));
    }
}

// The frame through OpenGL into a framebuffer of its size, read back top row first.
platform::Bitmap drawnFrame(DLOpenGLTextureStore& store, const DLCanvasFrame& frame)
{
    // As with a single texture, the store's context has to be current before the framebuffer and
    // the renderer are created.
    EXPECT_TRUE(store.makeCurrent());
    QOpenGLFramebufferObject framebuffer(frame.pixelsWide, frame.pixelsHigh,
                                         QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    EXPECT_TRUE(framebuffer.bind());
    {
        // The renderer is gone before the pixels are read, while its context is still current.
        DLCanvasFrameRenderer renderer;
        renderer.draw(frame);
    }
    QOpenGLFunctions& gl = *store.context()->functions();
    platform::Bitmap result(frame.pixelsWide, frame.pixelsHigh, true);
    QByteArray bottomUp(frame.pixelsWide * frame.pixelsHigh * 4, '\0');
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, frame.pixelsWide, frame.pixelsHigh, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    framebuffer.release();
    // Turns the bottom-up rows over into the bitmap, scan line by scan line, so that the bitmap
    // may have a row length of its own.
    for (int y = 0; y < frame.pixelsHigh; ++y)
        std::memcpy(result.scanLine(y), bottomUp.constData() + (frame.pixelsHigh - 1 - y) * frame.pixelsWide * 4,
                    frame.pixelsWide * 4);
    return result;
}

// Compares all four channels, alpha included, and returns the worst difference: 0 means identical
// pixels, 255 is the maximum. The loops follow the size of a, so b must be at least as large. The
// channels become signed ints first, so that 0x10 against 0x13 gives 3 and does not wrap.
int largestChannelDifference(const platform::Bitmap& a, const platform::Bitmap& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t p = a.pixelPremultiplied(x, y);
            const uint32_t q = b.pixelPremultiplied(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        }
    return largest;
}

TEST_F(OpenGLTileTest, ACanvasFrameDrawnWithOpenGLIsTheRasterFrame)
{
    DL_REQUIRE_TOOL(haveOpenGLDisplay(), "an X display with OpenGL");
    canvas->setBounds(platform::Rect(0, 0, 300, 300));
    canvas->setBackgroundColor(platform::Color::colorWithSRGBRed(0.9, 0.85, 0.7));
    auto shape = rectangle(platform::Rect(10.3, 20.7, 40, 30));
    shape->setFill(color(QStringLiteral("Ink"), platform::Color::colorWithSRGBRed(0.1, 0.3, 0.9)));
    step();
    auto store = std::make_shared<DLOpenGLTextureStore>(nullptr);
    ASSERT_TRUE(store->context());
    DLRegionManager manager(store);
    manager.setCanvas(canvas);
    manager.setDisplayMode(0);
    manager.setZoom(4);
    const auto regions = manager.regionsInRect(platform::Rect(0, 0, 100, 100), DLRegionManager::newClientKey());
    ASSERT_FALSE(regions.empty());
    DLRegionManager::renderRegionsOfManagers({&manager});

    // 1x tiles magnified 4 times, clipped to a box that cuts the shape, and
    // an overlay of opaque and clear pixels with a translucent band.
    DLCanvasFrame frame;
    // Odd sizes, so the overlay's width is again no multiple of four and the frame's centre falls
    // inside a pixel.
    frame.pixelsWide = 301;
    frame.pixelsHigh = 203;
    frame.clearColor = platform::Color::colorWithDeviceRed(0.98, 0.98, 0.98);
    DLCanvasFrameCanvas layer;
    layer.scissor = QRect(7, 5, 250, 180);
    for (const auto& region : regions) {
        // Places each tile by its rectangle in points, 4 pixels to the point, and shifts the whole
        // by 33 and 71 pixels. A left edge at point 20 lands at 20 * 4 - 33 = 47.
        const platform::Rect square = region->pointDrawingRect();
        layer.tiles.push_back({region->texture(),
                               platform::Rect(square.minX() * 4 - 33, square.minY() * 4 - 71, square.width() * 4,
                                              square.height() * 4),
                               QSize(DLRegion::pixelSize(), DLRegion::pixelSize())});
    }
    frame.canvases.push_back(layer);
    frame.overlay = platform::Bitmap(frame.pixelsWide, frame.pixelsHigh, true);
    // Opaque blocks 9 pixels wide and 7 high, one in five along each row of blocks: x = 0 to 8 is
    // filled in the top row, 9 to 44 is clear, and 45 starts the next filled block.
    for (int y = 0; y < frame.pixelsHigh; ++y)
        for (int x = 0; x < frame.pixelsWide; ++x)
            frame.overlay.setPixelPremultiplied(x, y, (x / 9 + y / 7) % 5 == 0 ? 0xFF20A040u : 0u);
    // Gives the raster compositor the pixels behind a texture name, so both ways of drawing start
    // from the same tiles. A name that belongs to no region yields an empty bitmap. The regions
    // are captured by reference and must outlive the lookup.
    const DLTextureLookup bitmaps = [&](quint32 texture) {
        for (const auto& region : regions)
            if (region->texture() == texture && region->bitmap())
                return *region->bitmap();
        return platform::Bitmap();
    };

    // The raster frame is the reference. Without linear magnification both sides pick whole
    // texels, and the overlay is fully opaque or fully clear so far, so no rounding excuses a
    // difference.
    const platform::Bitmap raster = DLCompositeCanvasFrame(frame, bitmaps);
    EXPECT_EQ(largestChannelDifference(drawnFrame(*store, frame), raster), 0) << "nearest pixel: the same bytes";
    // At half a pixel every pixel centre lies on an edge between texels
    // (canvases placed at odd multiples of two points, shown at 25 %).
    DLCanvasFrame half = frame;
    // Only the tiles change; the clip box, the clear colour and the overlay stay as in the first
    // frame.
    half.canvases.front().tiles.clear();
    for (const auto& region : regions) {
        const platform::Rect square = region->pointDrawingRect();
        // The half pixel in the shift makes the ties: for a square that begins at 0, the pixel
        // centre 0.5 falls at 0.5 + 32.5 = 33.0 in the tile, exactly between texels 32 and 33.
        // Both renderers must choose the same side.
        half.canvases.front().tiles.push_back({region->texture(),
                                               platform::Rect(square.minX() - 32.5, square.minY() - 70.5,
                                                              square.width(), square.height()),
                                               QSize(DLRegion::pixelSize(), DLRegion::pixelSize())});
    }
    EXPECT_EQ(largestChannelDifference(drawnFrame(*store, half), DLCompositeCanvasFrame(half, bitmaps)), 0)
        << "half a pixel, one to one";

    // Linear magnification and a translucent overlay: within rounding.
    frame.canvases.front().linearMagnification = true;
    // Rows 50 to 59 of the overlay become one translucent band that replaces the blocks there. The
    // colour is premultiplied: its channels 0x40, 0x20 and 0x10 stay below the alpha of 0x80.
    for (int y = 50; y < 60; ++y)
        for (int x = 0; x < frame.pixelsWide; ++x)
            frame.overlay.setPixelPremultiplied(x, y, 0x80402010u);
    // Interpolation and blending may round differently on the two sides, so up to 3 steps of 255
    // in a channel are accepted here.
    EXPECT_LE(largestChannelDifference(drawnFrame(*store, frame), DLCompositeCanvasFrame(frame, bitmaps)), 3);
}

// The canvas view drawing through its OpenGL layer on the screen.
class CanvasViewOpenGLTest : public CanvasViewHarness {
protected:
    // Set in the constructor, so the flag is in place before the test framework calls SetUp().
    CanvasViewOpenGLTest() { followsDocument = true; }
    void prepareDocument() override
    {
        firstCanvas()->setBounds(platform::Rect(0, 0, 200, 100));
        firstCanvas()->setOrigin({0, 0});
        firstCanvas()->setBackgroundColor(platform::Color::colorWithSRGBRed(1, 0.9, 0.2));
    }
};

TEST_F(CanvasViewOpenGLTest, TheLayerShowsTheFrameTheRasterCompositorDraws)
{
    DL_REQUIRE_TOOL(haveOpenGLDisplay(), "an X display with OpenGL");
    // OpenGL is switched on before any content is added, so every frame below is built for the
    // OpenGL layer.
    view->setUsesOpenGL(true);
    auto oval = DLGraphic::graphicWithCanvas<DLOval>(firstCanvas());
    firstCanvas()->rootGroup()->addGraphic(oval);
    oval->setAnchorX(150);
    oval->setAnchorY(20);
    oval->setX(0);
    oval->setY(0);
    oval->setWidth(100);
    oval->setHeight(60);
    auto fill = DLColor::colorWithName(QStringLiteral("Ink"), platform::Color::colorWithSRGBRed(0.1, 0.3, 0.9));
    document->library()->addLibraryItem(fill);
    oval->setFill(fill);
    document->undoManager().endAutomaticGrouping();
    for (qint64 mode : {qint64(0), qint64(2)}) {
        SCOPED_TRACE(mode);
        view->setDisplayMode(mode);
        // The target zoom and the current zoom get the same value, so the two agree when the frame
        // is drawn.
        view->setTargetZoom(3);
        view->setZoom(3);
        view->setOffset(platform::Point{150, 50});
        view->scrollToOffset();
        // The refresh comes last, after mode, zoom and offset are set, so the layer and the raster
        // frame below both start from this state.
        view->refresh();
        auto* layer = qobject_cast<QOpenGLWidget*>(view->openGLLayer());
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->size(), view->size()) << "the layer covers the visible area";
        // Reads the layer's own framebuffer and not the screen, so windows lying over the view do
        // not matter. The conversion to premultiplied ARGB gives the same pixel layout as the
        // raster bitmap.
        const QImage shown = layer->grabFramebuffer().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const platform::Bitmap raster = view->renderFrame();
        // The sizes must agree before the loop, which reads both images at the raster frame's
        // coordinates.
        ASSERT_EQ(shown.width(), raster.width());
        ASSERT_EQ(shown.height(), raster.height());
        int largest = 0;
        for (int y = 0; y < raster.height(); ++y)
            for (int x = 0; x < raster.width(); ++x) {
                const uint32_t p = raster.pixelPremultiplied(x, y);
                const QRgb q = shown.pixel(x, y);
                // Only red, green and blue are compared; the alpha of the grabbed framebuffer
                // plays no part.
                largest = std::max({largest, std::abs(int((p >> 16) & 0xFF) - qRed(q)),
                                    std::abs(int((p >> 8) & 0xFF) - qGreen(q)), std::abs(int(p & 0xFF) - qBlue(q))});
            }
        // The overlay's soft text edges blend with rounding of their own.
        EXPECT_LE(largest, 2);
    }
}

// Switched to OpenGL, the view lets the tiles of the old store go, and with
// them the last raster frame and the tile pixels it was composed from.
TEST_F(CanvasViewOpenGLTest, SwitchingToOpenGLLetsTheOldTilesPixelsGo)
{
    DL_REQUIRE_TOOL(haveOpenGLDisplay(), "an X display with OpenGL");
    view->refresh();
    // Weak pointers watch the tile bitmaps without keeping them alive; a shared pointer held here
    // would defeat the test.
    std::vector<std::weak_ptr<const platform::Bitmap>> tiles;
    for (const auto& [key, regions] : view->canvasRegions())
        for (const DLRegionPtr& region : regions)
            if (auto bitmap = region->bitmap())
                tiles.push_back(bitmap);
    // Without a single tile the loop at the end would check nothing and pass.
    ASSERT_FALSE(tiles.empty());
    (void)view->renderFrame();
    // The raster frame composed just before gives the view a last frame to let go of. No events
    // are handled between the switch and the checks, so the bitmaps must be released within this
    // call.
    view->setUsesOpenGL(true);
    for (const auto& tile : tiles)
        EXPECT_TRUE(tile.expired());
}

} // namespace
