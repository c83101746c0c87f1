#pragma once
// The object browser: a pop-up choosing which canvas of the shown desk the
// graphics hierarchy outline below it lists (the desk's own item shows
// none). It follows the document: a new selected desk is shown, and the
// outline, its row selection and the canvas menu are refreshed when
// canvases, graphics, names or selections change. The document reaches it
// through DLDocumentWindowSupport::setObjectsBrowserDesk.

#include "foundation/NRVNotificationCenter.h"
#include "platform/Geometry.h"
#include "platform/Object.h"

#include <QPointer>

#include <memory>

class DLDesk;
class DLDocument;
class DLDocumentChanges;
class DLGroupsCanvasView;
class DLGroupsController;
class DLGroupsOutlineView;
class QWidget;
namespace platform {
class Menu;
class MenuItem;
namespace ui {
class PopUpButton;
}
} // namespace platform

class DLObjectBrowserViewController {
public:
    DLObjectBrowserViewController();
    ~DLObjectBrowserViewController();

    const std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }
    DLGroupsCanvasView* canvasView() const { return m_canvasView; }
    void setCanvasView(DLGroupsCanvasView* view);
    // Builds the pop-up over the outline, observes the document and hands
    // the groups controller the desk and the canvas view.
    void loadView();
    QWidget* view() const { return m_view; }

    const std::shared_ptr<DLDesk>& desk() const { return m_desk; }
    void setDesk(const std::shared_ptr<DLDesk>& desk);
    DLGroupsController& groupsController() { return *m_groupsController; }
    DLGroupsOutlineView* groupsOutlineView() const;
    platform::ui::PopUpButton* canvasPopUpButton() const;

    std::shared_ptr<platform::MenuItem> canvasMenuItemWithTitle(const QString& title, const platform::ObjectPtr& object);
    void updateCanvasMenu();
    // The chosen item's canvas becomes the single selected one (the desk's
    // own item clears the canvas selection), and the canvas view focuses on it.
    void didChangeCanvasListSelection(platform::MenuItem& item);
    void refresh();
    void documentDidChange(const DLDocumentChanges& changes);

private:
    std::weak_ptr<DLDocument> m_document;
    std::shared_ptr<DLDesk> m_desk;
    DLGroupsCanvasView* m_canvasView = nullptr;
    std::unique_ptr<DLGroupsController> m_groupsController;
    QPointer<QWidget> m_view;
    QPointer<DLGroupsOutlineView> m_outline;
    QPointer<platform::ui::PopUpButton> m_popUp;
    NRVObserver m_observer;  // last: no notification during teardown
};
