#pragma once
// The preview window of a document: a small floating tool window that shows
// one canvas live through its own tile cache, at a zoom of its own and in one
// of the cache's display modes, while the user edits. It follows the canvas
// the canvas view offers for preview unless locked to the canvas it shows;
// clicking or dragging in it moves the canvas view to the same spot. The
// same canvas can be mirrored into the application's window icon.
//
// DLPreviewController (one per document) owns the window; DLPreviewView
// (DLPreviewView.h) is the OpenGL view drawing the tiles; DLPreviewCenterView
// is the scroll area's content, keeping the preview view centred. This
// header needs no OpenGL module headers.

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class DLCanvas;
class DLDocument;
class DLPreviewView;
class NRVObserver;
class QComboBox;
class QPushButton;
struct NRVNotification;

class DLPreviewController {
public:
    // One item of the zoom menu: its title ("150 %", a thin space before the
    // sign) and tag (the rounded percentage).
    struct ZoomItem {
        QString title;
        int tag;
        double zoom;
    };
    // The menu for a zoom: 25 % … 3200 %, the zoom itself inserted after the
    // step below it when it lies between two steps; `selected` gets the index
    // of the item showing the zoom, -1 when none does.
    static std::vector<ZoomItem> zoomItems(double zoom, int* selected);
    static ZoomItem itemWithZoom(double zoom);

    explicit DLPreviewController(const std::shared_ptr<DLDocument>& document);
    ~DLPreviewController();

    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    QWidget* window() const { return m_window; }
    QWidget* previewWindow() const { return m_window; }
    DLPreviewView* previewView() const { return m_previewView; }
    QComboBox* zoomPopUpButton() const { return m_zoomPopUpButton; }
    QPushButton* lockButton() const { return m_lockButton; }

    bool hasMainWindow() const { return m_hasMainWindow; }
    void setHasMainWindow(bool value);
    bool isVisible() const { return m_isVisible; }
    void setIsVisible(bool value);
    bool shouldShowDockTilePreview() const { return m_shouldShowDockTilePreview; }
    bool isLocked() const { return m_lockedCanvas != nullptr; }
    std::shared_ptr<DLCanvas> lockedCanvas() const { return m_lockedCanvas; }
    void setLockedCanvas(const std::shared_ptr<DLCanvas>& canvas);
    std::shared_ptr<DLCanvas> defaultCanvas() const { return m_defaultCanvas; }
    void setDefaultCanvas(const std::shared_ptr<DLCanvas>& canvas);
    double zoom() const;
    void setZoom(double zoom);
    qint64 displayMode() const;
    void setDisplayMode(qint64 mode);

    // ---- actions ----
    void togglePreviewWindow() { setIsVisible(!m_isVisible); }
    void toggleLock();
    // Mirrors the canvas into the window icon when `senderIsOn` is false,
    // stops when it is true; answers the new state for the sender.
    bool togglePreviewAsDockTile(bool senderIsOn);

    void refreshCanvasPreview();
    void documentDidChange(const NRVNotification& notification);
    void canvasForPreviewDidChange();
    void windowWillClose() { setIsVisible(false); }
    // x, y in 0…1 of the preview's canvas go to the handler (the canvas view).
    void focusOnNormalizedPoint(double x, double y);
    using FocusHandler = std::function<void(double x, double y, const std::shared_ptr<DLCanvas>& canvas,
                                            double duration)>;
    void setFocusHandler(FocusHandler handler) { m_focusHandler = std::move(handler); }

    void updateZoomButtons();
    void refreshWindowVisibility();
    void refreshDockTile();
    void refreshEffectiveCanvas();
    void refreshLockButton();

private:
    bool m_hasMainWindow = true;
    bool m_isVisible = false;
    bool m_shouldShowDockTilePreview = false;
    QPointer<QWidget> m_window;
    std::weak_ptr<DLDocument> m_document;
    // Views of the window, which owns them (the window goes with the controller).
    DLPreviewView* m_previewView = nullptr;
    QComboBox* m_zoomPopUpButton = nullptr;
    QComboBox* m_displayModePopUpButton = nullptr;
    QPushButton* m_lockButton = nullptr;
    std::shared_ptr<DLCanvas> m_lockedCanvas;
    std::shared_ptr<DLCanvas> m_defaultCanvas;
    FocusHandler m_focusHandler;
    QIcon m_ordinaryIcon;
    std::unique_ptr<NRVObserver> m_observer;
};
