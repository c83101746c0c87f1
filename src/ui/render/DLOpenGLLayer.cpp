/*
 * Passes a widget's OpenGL paint on to its client, if one is set.
 */
#include "ui/render/DLOpenGLLayer.h"

#include "ui/render/DLOpenGL.h"

DLOpenGLLayer::DLOpenGLLayer(QWidget* parent) : QOpenGLWidget(parent) { setFormat(DLOpenGLPixelFormat()); }

void DLOpenGLLayer::paintGL()
{
    if (m_canvasView)
        m_canvasView->renderOpenGLLayer();
}
