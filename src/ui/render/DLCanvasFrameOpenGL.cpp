/*
 * Renders a described frame with OpenGL: clear, then each canvas's tiles inside its scissor box,
 * then an optional overlay image across the whole viewport. The renderer works in whatever context
 * is current, and its texture belongs to the context that was current at construction. The widget
 * at the end ties the two together, asking its source callback for a new frame at each render and
 * creating the renderer on the first one.
 */
#include "ui/render/DLCanvasFrameOpenGL.h"

#include "ui/render/DLOpenGL.h"
#include "ui/render/DLOpenGLLayer.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

DLCanvasFrameRenderer::DLCanvasFrameRenderer() : m_quads(std::make_unique<DLOpenGLQuadRenderer>())
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return;
    m_overlayTexture = DLNewClampedTexture(*context->functions(), GL_NEAREST);
}

// Deleting the texture needs a current context, so the owner must make the right one current
// before destroying the renderer.
DLCanvasFrameRenderer::~DLCanvasFrameRenderer()
{
    if (QOpenGLContext* context = QOpenGLContext::currentContext(); context && m_overlayTexture) {
        const GLuint name = m_overlayTexture;
        context->functions()->glDeleteTextures(1, &name);
    }
}

void DLCanvasFrameRenderer::draw(const DLCanvasFrame& frame)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || frame.pixelsWide <= 0 || frame.pixelsHigh <= 0)
        return;
    QOpenGLFunctions& gl = *context->functions();
    const platform::Size viewport{double(frame.pixelsWide), double(frame.pixelsHigh)};
    gl.glViewport(0, 0, frame.pixelsWide, frame.pixelsHigh);
    // The colour is converted to sRGB before its components are read; if the conversion yields
    // nothing, the original colour is used.
    const platform::Color clear =
        frame.clearColor.colorUsingColorSpace(platform::ColorSpace::SRGB).value_or(frame.clearColor);
    gl.glClearColor(float(clear.redComponent()), float(clear.greenComponent()), float(clear.blueComponent()),
                    float(clear.alphaComponent()));
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glDisable(GL_DEPTH_TEST);

    for (const DLCanvasFrameCanvas& canvas : frame.canvases) {
        if (canvas.scissor.isEmpty())
            continue;
        // Tiles are clipped to their canvas.
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(canvas.scissor.x(), canvas.scissor.y(), canvas.scissor.width(), canvas.scissor.height());
        for (const DLCanvasFrameTile& tile : canvas.tiles)
            m_quads->drawTexture(tile.texture, tile.quad, viewport, canvas.linearMagnification, true);
        // The scissor test also limits glClear, so leaving it on would confine the next frame's
        // clear, as well as the overlay, to the last canvas.
        gl.glDisable(GL_SCISSOR_TEST);
    }

    if (!frame.overlay.isNull() && m_overlayTexture) {
        // The overlay's pixels are premultiplied B, G, R, A bytes, first row on top.
        gl.glBindTexture(GL_TEXTURE_2D, m_overlayTexture);
        // GL counts the row length in pixels, hence the division by 4 bytes. An image 100 wide
        // with 416 bytes per row gives 104, and the 4 padding pixels are skipped.
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, frame.overlay.bytesPerRow() / 4);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frame.overlay.width(), frame.overlay.height(), 0, GL_BGRA,
                        GL_UNSIGNED_BYTE, frame.overlay.constBits());
        // Puts back GL's default unpack settings, since they are context state and would skew
        // later uploads that expect them.
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        m_quads->drawTexture(m_overlayTexture, platform::Rect(0, 0, viewport.width, viewport.height), viewport, false,
                             true);
    }
    gl.glFlush();
}

namespace {

class CanvasFrameLayer : public DLOpenGLLayer, private DLOpenGLLayerClient {
public:
    CanvasFrameLayer(QWidget* parent, std::function<DLCanvasFrame()> source)
        : DLOpenGLLayer(parent), m_source(std::move(source))
    {
        setCanvasView(this);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    ~CanvasFrameLayer() override
    {
        // The renderer's texture goes in the context that made it.
        if (m_renderer) {
            makeCurrent();
            // Reset explicitly, since automatic member destruction would come only after
            // doneCurrent().
            m_renderer.reset();
            doneCurrent();
        }
    }

private:
    void renderOpenGLLayer() override
    {
        // Created here and not in the constructor, because the renderer makes its texture in the
        // context current at that moment.
        if (!m_renderer)
            m_renderer = std::make_unique<DLCanvasFrameRenderer>();
        if (m_source)
            m_renderer->draw(m_source());
    }
    std::function<DLCanvasFrame()> m_source;
    std::unique_ptr<DLCanvasFrameRenderer> m_renderer;
};

} // namespace

// The source is kept for the widget's lifetime, so whatever it captures must live as long. An
// empty function is allowed and draws nothing.
QWidget* DLCreateCanvasFrameLayer(QWidget* parent, std::function<DLCanvasFrame()> source)
{
    return new CanvasFrameLayer(parent, std::move(source));
}
