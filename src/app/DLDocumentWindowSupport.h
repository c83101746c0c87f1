#pragma once
// What the document asks of its window. The model half of the document never
// needs a display: until a window has been set up (and always when running
// headless) these calls go to a default that does nothing. The UI side
// registers a factory; the document creates its window support lazily on
// first use.

#include <QString>

#include <functional>
#include <memory>

class DLDocument;

class DLDocumentWindowSupport {
public:
    virtual ~DLDocumentWindowSupport() = default;

    // The canvas view redraws everything.
    virtual void refreshCanvasView() {}
    // The canvas view shows canvases at the scale of the display mode.
    virtual void setCanvasViewDisplayMode(qint64 displayMode) {}
    // The code toolbar re-reads target, versions and other settings.
    virtual void refreshToolbar() {}
    // Switches the code area between the canvas (true) and the style-class panel.
    virtual void showCanvas(bool showCanvas) {}
    // The document's progress window: shown with a text and a fraction, hidden.
    virtual void showProgress(const QString& text, double fraction) {}
    virtual void hideProgress() {}

    using Factory = std::function<std::unique_ptr<DLDocumentWindowSupport>(DLDocument& document)>;
    // Installs the factory the documents use (the UI does so at start-up);
    // an empty factory restores the default that does nothing.
    static void setFactory(Factory factory);
    static std::unique_ptr<DLDocumentWindowSupport> make(DLDocument& document);
};
