// OpenGL on the X display (Mesa's software renderer under Xvfb): a tile of
// the tile cache drawn 1:1 and read back equals its bitmap byte for byte; an
// overlay bitmap whose width is no multiple of four uploads row for row, and
// a new bitmap of another size replaces it whole.

#include "render/RenderTestSupport.h"

#include "render/DLCanvasRenderer.h"
#include "render/DLRegionManager.h"
#include "support/TestSupport.h"
#include "ui/render/DLOpenGL.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool haveOpenGLDisplay()
{
    return qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY")
        && QGuiApplication::platformName() == QLatin1String("xcb");
}

// Draws the texture 1:1 into a framebuffer of its size and reads it back as
// B, G, R, A bytes, top row first (as the bitmap keeps them).
QByteArray drawnAndReadBack(DLOpenGLTextureStore& store, quint32 texture, int width, int height)
{
    EXPECT_TRUE(store.makeCurrent());
    QOpenGLFramebufferObject framebuffer(width, height, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                         GL_RGBA8);
    EXPECT_TRUE(framebuffer.bind());
    QOpenGLFunctions& gl = *store.context()->functions();
    gl.glViewport(0, 0, width, height);
    gl.glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    {
        DLOpenGLQuadRenderer quads;
        quads.drawTexture(texture, platform::Rect(0, 0, width, height), platform::Size(width, height), false, false);
    }
    QByteArray bottomUp(width * height * 4, '\0');
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    framebuffer.release();
    QByteArray topDown(bottomUp.size(), '\0');
    for (int y = 0; y < height; ++y)
        std::memcpy(topDown.data() + y * width * 4, bottomUp.constData() + (height - 1 - y) * width * 4, width * 4);
    return topDown;
}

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
    const auto regions = manager.regionsInRect(platform::Rect(0, 0, 100, 100), DLRegionManager::newClientKey());
    ASSERT_EQ(regions.size(), 1u);
    DLRegionManager::renderRegionsOfManagers({&manager});
    const auto bitmap = regions.front()->bitmap();
    ASSERT_TRUE(bitmap && bitmap->width() == 512);
    const QByteArray expected = packedBytes(*bitmap);
    const QByteArray read = drawnAndReadBack(*store, regions.front()->texture(), 512, 512);
    EXPECT_TRUE(read == expected) << "the first differing byte: "
                                  << std::mismatch(read.begin(), read.end(), expected.begin()).first - read.begin();
}

TEST_F(OpenGLTileTest, OverlayOfOddWidthUploadsAndIsReplacedWhole)
{
    DL_REQUIRE_TOOL(haveOpenGLDisplay(), "an X display with OpenGL");
    auto store = std::make_shared<DLOpenGLTextureStore>(nullptr);
    DLOpenGLTexture texture(store);
    ASSERT_NE(texture.texture(), 0u);
    // Every pixel different, so a row read with the wrong length shows.
    auto pattern = [](int width, int height, int seed) {
        platform::Bitmap bitmap(width, height, true);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.setPixelPremultiplied(x, y, 0xFF000000u | uint32_t((x * 7 + seed) & 0xFF) << 16
                                                       | uint32_t((y * 13 + x / 256) & 0xFF) << 8 | uint32_t(seed));
        return bitmap;
    };
    struct Case {
        int width, height;
    } const cases[] = {{513, 9}, {3, 2}, {1, 1}, {514, 5}};
    int seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const platform::Bitmap bitmap = pattern(c.width, c.height, seed++);
        texture.setBitmap(bitmap);
        EXPECT_EQ(texture.size(), platform::Size(c.width, c.height));
        EXPECT_TRUE(drawnAndReadBack(*store, texture.texture(), c.width, c.height) == packedBytes(bitmap));
    }
}

} // namespace
