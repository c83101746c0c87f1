#pragma once
// The OpenGL pieces under the accelerated drawing of the preview view and
// the tile cache: the one surface format every OpenGL view and context uses,
// the texture store of the tile cache over its own context (sharing its
// textures with the views), a texture made from a bitmap for overlays, a
// tiny shader that draws textured quads in pixel coordinates, and the fatal
// alert when no context can be had (the layer widget is DLOpenGLLayer.h).
// Only Qt Gui here: files that include this need no OpenGL module headers.
//
// Pixels: bitmaps are cairo's ARGB32, premultiplied and native-endian, so
// on little-endian machines their bytes are B, G, R, A: they upload as
// GL_BGRA / GL_UNSIGNED_BYTE without conversion, and a texture drawn 1:1
// and read back as GL_BGRA gives the bitmap's bytes.

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "render/DLTextureStore.h"

#include <QSurfaceFormat>

#include <functional>
#include <memory>

class DLRegionManager;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFunctions;
class QOpenGLShaderProgram;

// Double buffer, colour 24 bits, alpha 8, depth 24 (a renderer without
// hardware acceleration is accepted: Mesa's llvmpipe runs the tests).
QSurfaceFormat DLOpenGLPixelFormat();

// Whether OpenGL here draws on a graphics processor. A software renderer
// (Mesa's llvmpipe, softpipe or swrast) draws the same textured quads on
// the processor, at the cost of a compiler (LLVM) loaded for its shaders and
// a mipmapped second copy of every tile in the process's memory: the canvas
// view then composites its frames with cairo instead. Answered without
// loading OpenGL where no graphics device can be there (no /dev/dri or
// NVIDIA device node, or Mesa told to draw in software), otherwise from the
// renderer name of a context made once; the answer is kept.
bool DLOpenGLIsHardwareAccelerated();
// Whether a graphics processor can be there at all: a graphics device node
// and Mesa not told to draw in software (loads nothing).
bool DLOpenGLMayBeHardwareAccelerated();
// Makes Qt's global share context when there is none yet, so that a tile
// cache's context and the OpenGL views drawing its textures share them.
// The desktop program has Qt make it as the application starts only where
// the canvas view may draw with OpenGL; elsewhere OpenGL (and a software
// renderer's compiler) is loaded when a view first needs it. Call it before
// the window of such a view is shown. False when no context can be made.
bool DLEnsureGlobalShareContext();
// Whether a GL_RENDERER string names a software renderer.
bool DLOpenGLRendererIsSoftware(const QString& renderer);

// Shown when no OpenGL context can be had: the critical alert ("Quit",
// "Support"; "Support" opens the support mail address), then, as a normal
// quit does, a Save / Don't Save question for each edited document; answers
// the status the process ends with (never 0: the program did not run).
int DLRunOpenGLFailureAlert();
constexpr int kDLOpenGLFailureExitStatus = 3;
// DLRunOpenGLFailureAlert, then ends the process with its status.
[[noreturn]] void DLShowOpenGLFailureAlertAndQuit();
// What ends the process (std::exit by default); tests install their own.
void DLSetOpenGLFailureExit(std::function<void(int)> exitFunction);

// A new 2D texture in the current context, clamped at its edges, magnified
// by nearest pixels and minified by `minFilter` (a GL filter constant).
quint32 DLNewClampedTexture(QOpenGLFunctions& gl, int minFilter);

// The tile cache's store: its own context, made current on an offscreen
// surface, sharing objects with the context given (Qt's global share
// context when none), so the views sharing it draw the textures.
class DLOpenGLTextureStore : public DLTextureStore {
public:
    // No context created: the fatal alert.
    explicit DLOpenGLTextureStore(QOpenGLContext* shareContext = nullptr);
    ~DLOpenGLTextureStore() override;

    quint32 createTileTexture() override;
    // A bitmap smaller than a tile is the tile's lower-left part (see
    // DLRegion::pixelPart): the texture stays a whole tile, transparent
    // elsewhere, so the views draw it over the tile's square as before.
    void uploadTileTexture(quint32 texture, const platform::Bitmap& bitmap) override;
    void destroyTexture(quint32 texture) override;
    void finish() override;

    QOpenGLContext* context() const { return m_context.get(); }
    bool makeCurrent();

    // Makes context creation fail, as on a machine without OpenGL.
    static void setContextCreationFails(bool fails);

private:
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
};

// A tile cache whose store shares objects with the context.
std::unique_ptr<DLRegionManager> DLRegionManagerWithSharedOpenGLContext(QOpenGLContext* context);

// A texture made from a bitmap (an overlay above the tiles): no mipmaps,
// linear minification, nearest magnification, clamped; each setBitmap
// replaces the whole image, whatever its size. A 2D texture: its
// coordinates run from 0 to 1, not in pixels.
class DLOpenGLTexture {
public:
    // A store is required: none (or one without a context) is the fatal alert.
    explicit DLOpenGLTexture(std::shared_ptr<DLOpenGLTextureStore> store);
    ~DLOpenGLTexture();
    DLOpenGLTexture(const DLOpenGLTexture&) = delete;
    DLOpenGLTexture& operator=(const DLOpenGLTexture&) = delete;

    quint32 texture() const { return m_texture; }
    const platform::Bitmap& bitmap() const { return m_bitmap; }
    platform::Size size() const { return {double(m_bitmap.width()), double(m_bitmap.height())}; }
    void setBitmap(const platform::Bitmap& bitmap);
    void updateTextureWithCurrentBitmap();

private:
    void createTexture();
    void destroyTexture();

    quint32 m_texture = 0;
    platform::Bitmap m_bitmap;
    std::shared_ptr<DLOpenGLTextureStore> m_store;
};

// Draws textured quads in the current context, in pixels of a viewport of
// the given size with y up: the stand-in for fixed-function quads.
class DLOpenGLQuadRenderer {
public:
    DLOpenGLQuadRenderer();
    ~DLOpenGLQuadRenderer();
    // The texture over `rect`, its row 0 at the rect's top (maxY), its
    // magnification filter linear or nearest; blending for premultiplied
    // pixels when `blend`.
    void drawTexture(quint32 texture, const platform::Rect& rect, platform::Size viewport, bool linear, bool blend);

private:
    std::unique_ptr<QOpenGLShaderProgram> m_program;
};
