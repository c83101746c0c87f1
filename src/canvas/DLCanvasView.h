#pragma once
// The canvas view: shows the selected desk of a document, each canvas as its
// background colour with its name above it, at the desk's zoom and offset,
// and runs the desk's menus and the zoom commands. Until the canvas
// renderer exists the canvases show no content of their own.
//
// Geometry: desk space has y up, as the view's own space; the desk's view
// settings hold the zoom (1 is 100 %) and the desk point shown at the centre
// of the visible rect (the offset).

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/ui/View.h"

#include <memory>

class DLCanvas;
class DLDesk;
class DLDocument;
class DLMenuItemCanvasSize;
struct NRVNotification;

class DLCanvasView : public platform::ui::View {
    Q_OBJECT

public:
    explicit DLCanvasView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLCanvasView() override;

    // The zoom steps of zoomIn and zoomOut, and their limits.
    static constexpr double kZoomStep = 2.0;
    static constexpr double kMinimumZoom = 1.0 / 64;
    static constexpr double kMaximumZoom = 64;
    // The margin that zoomToFitDesk keeps around the desk, room for the names.
    static constexpr double kFitMargin = 30;

    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document);
    std::shared_ptr<DLDesk> desk() const { return m_desk.lock(); }
    void setDesk(const std::shared_ptr<DLDesk>& desk);
    qint64 displayMode() const { return m_displayMode; }
    void setDisplayMode(qint64 mode);

    // ---- zoom and position (the desk's view settings) ----
    double zoom() const;
    void setZoom(double zoom);
    platform::Point offset() const;
    void setOffset(platform::Point offset);
    void zoomIn();
    void zoomOut();
    void zoomActual();
    // Fits the desk's bounds into the visible rect (less the margin) and
    // centres them; nothing for a desk whose bounds have no width or height.
    void zoomToFitDesk();
    // Brings the canvas to the centre of the visible rect at the present zoom,
    // showing its desk first when another one is shown.
    void focusOnCanvas(const std::shared_ptr<DLCanvas>& canvas);

    // ---- conversions ----
    platform::Point viewPointForDeskPoint(platform::Point point) const;
    platform::Point deskPointForViewPoint(platform::Point point) const;
    platform::Rect viewRectForDeskRect(const platform::Rect& rect) const;
    // A rect of the view in the canvas's model coordinates (y up from its origin).
    platform::Rect modelRectForViewRect(const platform::Rect& rect, const DLCanvas& canvas) const;
    // The topmost canvas of the desk under a view point, or null.
    std::shared_ptr<DLCanvas> canvasAtViewPoint(platform::Point point) const;

    // ---- what the document asks ----
    void refresh() { setNeedsDisplay(); }
    // Redraws, following the document's selected desk.
    void documentDidChange(const NRVNotification& notification);
    void adaptToCanvasResize() { refresh(); }
    void adaptToNewCanvases() { refresh(); }
    void adaptToNewDeskDisplaySize() { refresh(); }
    // The canvas graphics go to when no single canvas is selected: the
    // single selected one, else the first of the desk.
    std::shared_ptr<DLCanvas> canvasForPreview() const { return m_canvasForPreview.lock(); }
    std::shared_ptr<DLCanvas> updateCanvasForPreview();

    // ---- commands ----
    // A new canvas of the item's size on the selected desk, unless the desk
    // refuses changes to its canvas list; one change, the new canvas selected.
    void addNewCanvas(const DLMenuItemCanvasSize& item);
    // Asks "Delete Canvas?" and deletes the canvases on confirmation, when
    // fewer than all are given and the desk allows it; otherwise beeps.
    void deleteCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases);

    // ---- events and drawing ----
    void mouseDown(platform::ui::Event& event) override;
    std::shared_ptr<platform::Menu> menuForEvent(const platform::ui::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;
    bool isOpaque() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    // Presses handled by mouseDown, for those who watch the view (tests, tools).
    int mouseDownCount() const { return m_mouseDownCount; }

    // The colour around the canvases.
    static platform::Color deskBackgroundColor();

private:
    // Gives the creation menu's items their action on this view.
    void attachCanvasCreationActions(platform::Menu& menu);

    std::weak_ptr<DLDocument> m_document;
    std::weak_ptr<DLDesk> m_desk;
    std::weak_ptr<DLCanvas> m_canvasForPreview;
    qint64 m_displayMode = 2;
    int m_mouseDownCount = 0;
};
