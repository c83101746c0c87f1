#pragma once
// The widget through which a view draws with OpenGL: its paint calls the
// client's renderOpenGLLayer in the widget's context, made with the shared
// surface format.

#include <QOpenGLWidget>

class DLOpenGLLayerClient {
public:
    virtual ~DLOpenGLLayerClient() = default;
    virtual void renderOpenGLLayer() = 0;
};

class DLOpenGLLayer : public QOpenGLWidget {
public:
    explicit DLOpenGLLayer(QWidget* parent = nullptr);
    DLOpenGLLayerClient* canvasView() const { return m_canvasView; }
    void setCanvasView(DLOpenGLLayerClient* view) { m_canvasView = view; }

protected:
    void paintGL() override;

private:
    DLOpenGLLayerClient* m_canvasView = nullptr;
};
