#pragma once
// The table of the sidebar's variables section: the Delete keys, the
// context menu (a right press selects its row first), copy, cut and
// duplicate of the selected variable through the document, drags of rows
// out of the table with their drag image, and update batches that a full
// reload cannot interrupt (a library notification arriving inside the
// batch of a row move must not reload the rows under the animation).
//
// Batches: beginUpdates while a batch is open is a broken precondition
// ("can't call beginUpdates while updates are in progress"); reloadData is
// ignored inside a batch.

#include "ui/library/DLTableView.h"

#include "foundation/NRVNotificationCenter.h"

#include <QImage>

#include <memory>

class DLLibraryItem;
class DLLibrarySidebarViewController;
namespace platform {
class Menu;
}

class DLLibraryTableView : public DLTableView {
    Q_OBJECT
public:
    // Drags out of the variables table: the reorder type (an empty string)
    // and the library type (the dragged variable for merging elsewhere).
    static const QString& variablesReorderPasteboardType();

    explicit DLLibraryTableView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLLibraryTableView() override;

    DLLibrarySidebarViewController* libraryViewController() const { return m_libraryViewController; }
    void setLibraryViewController(DLLibrarySidebarViewController* controller) { m_libraryViewController = controller; }
    // Set-up once the controller is in place: the drop types (file names,
    // the reorder type, colours) and the observation of the document's
    // colour-space changes.
    void awakeFromNib();
    void colorSpaceDidChange();

    // ---- batches
    bool isBeingUpdated() const { return m_isBeingUpdated; }
    void setIsBeingUpdated(bool updating) { m_isBeingUpdated = updating; }
    void beginUpdates();
    void endUpdates();
    void reloadData() override;

    // ---- commands
    // The selected variable (the variables section's controller content).
    std::vector<std::shared_ptr<DLLibraryItem>> selection() const;
    void deleteSelection();
    void copySelection();
    void cutSelection();
    void duplicateSelection();

    // ---- drags out
    // The rows drawn as the data source shows them for a drag image (the
    // selected ones in the unselected text colours).
    QImage dragImageForRowsWithIndexes(const platform::IndexSet& rows);
    // Starts a drag of the rows from a point of the table when the data
    // source writes them to a pasteboard; the session, or null.
    std::shared_ptr<platform::ui::DraggingSession> beginDraggingRows(const platform::IndexSet& rows,
                                                                     platform::Point point);

    // ---- events
    void keyDown(platform::ui::Event& event) override;
    void doCommandBySelector(const QString& selector) override;
    std::shared_ptr<platform::Menu> menuForEvent(const platform::ui::Event& event) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseDragged(platform::ui::Event& event) override;
    void mouseUp(platform::ui::Event& event) override;

private:
    DLLibrarySidebarViewController* m_libraryViewController = nullptr;
    bool m_isBeingUpdated = false;
    qsizetype m_pressRow = -1;
    platform::Point m_pressPoint;
    bool m_dragStarted = false;
    NRVObserver m_observer;
};
