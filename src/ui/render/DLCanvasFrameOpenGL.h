#pragma once
// Draws a canvas frame (canvas/DLCanvasFrame.h) with OpenGL into the current
// context's framebuffer: the same picture the raster compositor makes. The
// tile textures are the tile cache's (its store shares them with this
// context); the overlay goes into a texture of the renderer's own.

#include "canvas/DLCanvasFrame.h"

#include <functional>
#include <memory>

class DLOpenGLQuadRenderer;
class QWidget;

class DLCanvasFrameRenderer {
public:
    // Needs a current context; the renderer is used in that context only.
    DLCanvasFrameRenderer();
    ~DLCanvasFrameRenderer();
    DLCanvasFrameRenderer(const DLCanvasFrameRenderer&) = delete;
    DLCanvasFrameRenderer& operator=(const DLCanvasFrameRenderer&) = delete;

    // The whole viewport: cleared, the canvases' tiles, then the overlay.
    void draw(const DLCanvasFrame& frame);

private:
    std::unique_ptr<DLOpenGLQuadRenderer> m_quads;
    quint32 m_overlayTexture = 0;
};

// The canvas view's OpenGL layer: a child widget of `parent` that draws,
// whenever it is painted, the frame `source` gives (the parent keeps the
// layer's geometry; mouse events go through it to the parent).
QWidget* DLCreateCanvasFrameLayer(QWidget* parent, std::function<DLCanvasFrame()> source);
