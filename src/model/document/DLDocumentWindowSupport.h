#pragma once
// What the document asks of its window. The model half of the document never
// needs a display: until a window has been set up (and always when running
// headless) these calls go to a default that does nothing. The UI side
// registers a factory; the document creates its window support lazily on
// first use. Tests install fakes through the same factory.

#include "platform/Geometry.h"
#include "platform/Value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class DLCanvas;
class DLCodeWarning;
class DLDesk;
class DLDocument;
class DLMenuItemCanvasSize;
struct NRVNotification;

class DLDocumentWindowSupport {
public:
    virtual ~DLDocumentWindowSupport() = default;

    // ---- canvas view ----
    // The canvas view redraws everything.
    virtual void refreshCanvasView() {}
    // The canvas view shows canvases at the scale of the display mode.
    virtual void setCanvasViewDisplayMode(qint64 displayMode) {}
    // The canvas view shows the desk.
    virtual void setCanvasViewDesk(const std::shared_ptr<DLDesk>& desk) {}
    virtual void zoomCanvasViewToFitDesk(const std::shared_ptr<DLDesk>& desk) {}
    virtual void adaptCanvasViewToCanvasResize() {}
    virtual void adaptCanvasViewToNewCanvases() {}
    virtual void adaptCanvasViewToNewDeskDisplaySize() {}
    // The canvas the preview shows when no single canvas is selected,
    // recomputed by the canvas view; null without one.
    virtual std::shared_ptr<DLCanvas> updateCanvasForPreview() { return nullptr; }
    virtual void makeCanvasViewFirstResponder() {}
    virtual void canvasViewDocumentDidChange(const NRVNotification& notification) {}
    // The canvas view brings the canvas into view, animated over `duration` seconds.
    virtual void focusOnCanvas(const std::shared_ptr<DLCanvas>& canvas, double duration) {}

    // ---- preview ----
    virtual void refreshCanvasPreview() {}
    virtual void previewDocumentDidChange(const NRVNotification& notification) {}

    // ---- code area, toolbar, warnings, objects browser, window ----
    // The code toolbar re-reads target, versions and other settings.
    virtual void refreshToolbar() {}
    // Switches the code area between the canvas (true) and the style-class panel.
    virtual void showCanvas(bool showCanvas) {}
    // Whether the code part of the canvas-and-code split view is collapsed.
    virtual bool isCodePartCollapsed() const { return false; }
    // Whether a code panel shows the generated code: when it does, every
    // change regenerates the code and hands it over (setCodeResources,
    // setWarnings); when not, the document regenerates it only when asked.
    // Without a window nothing shows it.
    virtual bool showsGeneratedCode() const { return true; }
    // The code panel shows the generated files.
    virtual void setCodeResources(const platform::ValueDictionary& resources, const QString& mainResource,
                                  const QStringList& identifiers) {}
    virtual void setWarnings(const std::vector<std::shared_ptr<DLCodeWarning>>& warnings) {}
    virtual void setObjectsBrowserDesk(const std::shared_ptr<DLDesk>& desk) {}
    // The window's inspector panel; null without a window.
    virtual std::shared_ptr<platform::Object> inspectorController() { return nullptr; }
    // Each document keeps its own window frame under this name.
    virtual void setWindowFrameAutosaveName(const QString& name) {}

    // The document's progress window: shown with a text and a fraction, hidden.
    // Shown while hidden, it starts with its cancel button not pressed; at a
    // fraction of 1 the bar turns indeterminate and cancel is disabled; after
    // cancel, updates are ignored until it is hidden.
    virtual void showProgress(const QString& text, double fraction) {}
    virtual void hideProgress() {}
    // Whether the user pressed the progress window's cancel button since it was shown.
    virtual bool progressDidClickCancel() { return false; }
    // A critical alert as a sheet of the document window; nothing follows its dismissal.
    virtual void showCriticalAlert(const QString& messageText, const QString& informativeText) {}
    // The canvas view shows the rectangle of the canvas (the whole canvas for
    // an empty one) without zooming in, or the union of the canvases,
    // animated over `duration` seconds.
    virtual void focusOnCanvasRect(const std::shared_ptr<DLCanvas>& canvas, const platform::Rect& rect,
                                   double duration) {}
    virtual void focusOnCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases, double duration) {}

    // ---- paste placement ----
    // The canvas the canvas view shows as the preview canvas; null without one.
    virtual std::shared_ptr<DLCanvas> canvasForPreview() { return nullptr; }
    // The canvas view's visible rect in the canvas's model coordinates; the
    // zero rect without a view.
    virtual platform::Rect visibleRectInCanvas(const std::shared_ptr<DLCanvas>& canvas) { return {}; }

    // ---- what menu validation and the editing commands read of the window ----
    // The canvas view's tool (6: Bézier editing); 0 without a view.
    virtual qint64 canvasViewTool() const { return 0; }
    // Whether the code area and the library pane are shown.
    virtual bool isCodeVisible() const { return false; }
    virtual bool isLibraryVisible() const { return false; }
    // Whether the preview window is shown, and locked to its canvas.
    virtual bool isPreviewVisible() const { return false; }
    virtual bool isPreviewLocked() const { return false; }
    // Whether the keyboard focus is in the code panel (a text view or field).
    virtual bool isCodePanelFirstResponder() const { return false; }

    // ---- what the document's menu commands ask of the window ----
    // The canvas view chooses the tool (as its own tool choice does).
    virtual void setCanvasViewTool(qint64 tool) {}
    // The canvas the symbol tool places, by its provider key; empty: none.
    virtual QString canvasViewSymbolProviderIDForNewSymbol() const { return {}; }
    virtual void setCanvasViewSymbolProviderIDForNewSymbol(const QString& key) {}
    // What the delete key means in the canvas view now.
    virtual void deleteCanvasViewSelection() {}
    // The canvas view adds a canvas of the item's size.
    virtual void addNewCanvas(const DLMenuItemCanvasSize& item) {}
    // Collapse or expand the code area and the library pane.
    virtual void toggleCodePart() {}
    virtual void toggleLibraryPart() {}
    // The preview window: show or hide it, lock it to its canvas or let it
    // follow the selection, and show it as the application icon (answers
    // the state now).
    virtual void togglePreviewWindow() {}
    virtual void togglePreviewLock() {}
    virtual bool togglePreviewAsDockTile(bool on) { return false; }

    using Factory = std::function<std::unique_ptr<DLDocumentWindowSupport>(DLDocument& document)>;
    // Installs the factory the documents use (the UI does so at start-up);
    // an empty factory restores the default that does nothing.
    static void setFactory(Factory factory);
    static std::unique_ptr<DLDocumentWindowSupport> make(DLDocument& document);
};
