#pragma once
// The preview window's OpenGL view and the scroll area's content that keeps
// it centred (see DLPreviewController.h).
//
// View coordinates follow the rest of the program: y up from the bottom-left
// of the view (Qt's widget coordinates are converted at the edges).

#include "platform/Geometry.h"
#include "model/editing/DLModelViewTransformer.h"
#include "render/DLRegionManager.h"
#include "ui/render/DLPreviewController.h"

#include <QOpenGLWidget>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class DLOpenGLQuadRenderer;
class DLTextureStore;
class QScrollArea;

class DLPreviewView : public QOpenGLWidget, public DLModelViewTransformer {
public:
    // Makes the texture store of each new view's tile cache (the OpenGL store
    // sharing with the views by default; tests hand in recording stores).
    using StoreFactory = std::function<std::shared_ptr<DLTextureStore>()>;
    static void setStoreFactory(StoreFactory factory);

    explicit DLPreviewView(QWidget* parent = nullptr);
    ~DLPreviewView() override;

    DLPreviewController* previewController() const { return m_previewController; }
    void setPreviewController(DLPreviewController* controller) { m_previewController = controller; }
    std::shared_ptr<DLCanvas> canvas() const { return m_canvas.lock(); }
    void setCanvas(const std::shared_ptr<DLCanvas>& canvas);
    // 0 1x, 1 2x, 2 the screen's density, 3 3x.
    qint64 displayMode() const { return m_displayMode; }
    void setDisplayMode(qint64 mode);
    // View points per canvas point.
    double targetZoom() const { return m_targetZoom; }
    void setTargetZoom(double zoom);
    DLRegionManager* regionManager() const { return m_regionManager.get(); }
    const std::vector<DLRegionPtr>& regions() const { return m_regions; }

    void documentDidChange(const NRVNotification& notification);
    // Asks the cache for the visible tiles and renders them (nothing while
    // the user hides the preview or its window is off screen).
    void refreshRegions();
    void refreshFrameSize();
    void setFrameSize(platform::Size size);
    void windowDidChangeVisibility() { refreshRegions(); }
    // The view point → the fraction of the view (0…1 each) sent to the
    // controller's focusOnNormalizedPoint.
    void focusOnViewPoint(platform::Point viewPoint);
    // The visible part of the view (y up); the zero rect when it shows nothing.
    platform::Rect visibleViewRect() const override;
    // The magnification filter of the tiles: linear only when the screen's
    // density is shown enlarged.
    bool drawsTilesWithLinearFilter() const { return m_targetZoom > 1.0 && m_displayMode == 2; }

    // ---- DLModelViewTransformer: view = model × targetZoom ----
    platform::Point viewPointForModelPoint(platform::Point point) const override;
    platform::Point modelPointForViewPoint(platform::Point point) const override;
    platform::Rect viewRectForModelRect(const platform::Rect& rect) const override;
    platform::BezierPath viewBezierPathForModelBezierPath(const platform::BezierPath& path) const override;
    platform::BezierPath modelBezierPathForViewBezierPath(const platform::BezierPath& path) const override;
    double viewLengthForModelLength(double length) const override { return length * m_targetZoom; }
    double modelLengthForViewLength(double length) const override { return length / m_targetZoom; }
    platform::Point viewPointForMouse() const override;
    platform::Rect viewBounds() const override;
    std::shared_ptr<DLGraphic> hoveredGraphic() const override { return nullptr; }
    bool isModifyingGraphics() const override { return false; }
    bool isCreatingGraphics() const override { return false; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double backingScaleFactor() const;
    bool isOnScreen() const;

    DLPreviewController* m_previewController = nullptr;
    std::weak_ptr<DLCanvas> m_canvas;
    qint64 m_displayMode = 0;
    double m_targetZoom = 1.0;
    std::unique_ptr<DLRegionManager> m_regionManager;
    std::vector<DLRegionPtr> m_regions;
    DLRegionManager::ClientKey m_clientKey;
    std::unique_ptr<DLOpenGLQuadRenderer> m_quads;
};

// The scroll area's content: as large as the visible area or the preview
// view, whichever is larger, with the preview view centred on whole points;
// the scroll position keeps its relative place when the size changes.
class DLPreviewCenterView : public QWidget {
public:
    explicit DLPreviewCenterView(QScrollArea* scrollArea, QWidget* parent = nullptr);
    QScrollArea* scrollView() const { return m_scrollView; }
    DLPreviewView* previewView() const { return m_previewView; }
    void setPreviewView(DLPreviewView* view) { m_previewView = view; }
    // Lays itself out anew; the size given is ignored.
    void setFrameSize(platform::Size ignored = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QScrollArea> m_scrollView;
    DLPreviewView* m_previewView = nullptr;
};
