#pragma once
// Removal of library items. Items that nothing else touches go at once;
// otherwise a sheet on the document window lists the items to delete and
// everything their removal affects (the shapes, frames and groups using
// them or items built on them, those library items, and the document when
// an item belongs to its style class), and removes them only when the user
// confirms with Delete. Selecting a listed graphic shows it behind the
// sheet. The document controller keeps one controller per document.
//
// Main thread only.

#include "platform/Object.h"
#include "platform/ui/TableView.h"
#include "ui/library/DLTableView.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <vector>

class DLDocument;
class DLLibraryItem;
class DLAuxiliaryTableView;
class QPushButton;
namespace platform::ui {
class ScrollView;
class TouchBar;
}

// The sheet's list: group rows painted as grey bands, the selection drawn in
// runs of consecutive rows.
class DLLibraryItemDeleteTableView : public DLTableView {
    Q_OBJECT
public:
    explicit DLLibraryItemDeleteTableView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    void drawBackgroundInClipRect(const platform::Rect& clipRect) override;
};

class DLLibraryItemDeleteWindowController : public platform::ui::TableViewDataSource,
                                            public platform::ui::TableViewDelegate {
public:
    static constexpr double groupRowHeight = 25;
    static constexpr double rowHeight = 18;

    DLLibraryItemDeleteWindowController();
    ~DLLibraryItemDeleteWindowController() override;

    // Removes the items at once when nothing else is affected, else shows
    // the sheet on `window` (the document's window for sheets).
    void beginSheetOrRemoveRightAwayForDocument(const std::shared_ptr<DLDocument>& document,
                                                const std::vector<std::shared_ptr<DLLibraryItem>>& items,
                                                QWidget* window);
    // The sheet's buttons.
    void deleteClicked();
    void cancelClicked();
    // Ends the sheet and forgets the pending removal.
    void endSheet();
    void resizeSheetWindowToMatchContentSize();
    // The sheet's content height for a list of n rows.
    static double sheetHeightForRowCount(qsizetype rows);

    // The rows for removing `items` from the document: group entries
    // (DLGroupTableItem), the items, the affected graphics and library items,
    // and the document itself when the style class changes.
    static std::vector<platform::ObjectPtr> affectedThingsForRemoval(const DLDocument& document,
                                                           const std::vector<std::shared_ptr<DLLibraryItem>>& items);

    std::shared_ptr<DLDocument> documentForSheet() const { return m_documentForSheet.lock(); }
    const std::vector<std::shared_ptr<DLLibraryItem>>& itemsToRemove() const { return m_itemsToRemove; }
    const std::vector<platform::ObjectPtr>& affectedThings() const { return m_affectedThings; }
    QDialog* window() const { return m_window; }
    DLLibraryItemDeleteTableView* tableView() const { return m_tableView; }
    // The sheet's strip items (Cancel and Delete), for a touch-bar strip.
    const std::shared_ptr<platform::ui::TouchBar>& makeTouchBar();
    // What a row shows: its name (a group's title) and its note.
    QString nameOfRow(qsizetype row) const;
    QString infoOfRow(qsizetype row) const;

    // ---- the list
    qsizetype numberOfRowsInTableView(platform::ui::TableView& table) override;
    platform::Value objectValueForTableColumn(platform::ui::TableView& table, platform::ui::TableColumn* column,
                                              qsizetype row) override;
    double heightOfRow(platform::ui::TableView& table, qsizetype row) override;
    bool isGroupRow(platform::ui::TableView& table, qsizetype row) override;
    bool shouldSelectRow(platform::ui::TableView& table, qsizetype row) override;
    platform::ui::View* viewForTableColumn(platform::ui::TableView& table, platform::ui::TableColumn* column,
                                           qsizetype row) override;
    void willDisplayCell(platform::ui::TableView& table, platform::ui::Cell& cell, platform::ui::TableColumn* column,
                         qsizetype row) override;
    void selectionDidChange(platform::ui::TableView& table) override;

private:
    void loadWindow(QWidget* parent);
    bool isGroupEntry(qsizetype row) const;
    void clearPending();

    std::weak_ptr<DLDocument> m_documentForSheet;
    std::vector<std::shared_ptr<DLLibraryItem>> m_itemsToRemove;
    std::vector<platform::ObjectPtr> m_affectedThings;
    QPointer<QDialog> m_window;
    QPointer<QWidget> m_parentWindow;
    QPointer<platform::ui::ScrollView> m_scrollView;
    QPointer<DLLibraryItemDeleteTableView> m_tableView;
    std::shared_ptr<platform::ui::TouchBar> m_touchBar;
    bool m_sheetShown = false;
};
