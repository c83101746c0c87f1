#pragma once
// The export sheet of a document window. Two tabs, chosen by the items of the
// sheet's own toolbar: the style-class export (tab 0, toolbar item
// "DLToolbarItemExportLooksmith", shown only when the document's target has
// a style class) and the image export (tab 1, "DLToolbarItemExportPNG"),
// which lists the canvases with valid exporters under their desks, each with
// a check box for whether it is exported. The export button (and its twin on
// the sheet's touch-bar strip) is enabled on the style-class tab, and on the
// image tab while some canvas is checked. Exporting ends the sheet, asks for
// a folder (and whether to replace files that exist there) and runs the
// document's command of the selected tab; a failure is shown.
//
// The sheet is 310 points wide and 230 (style class) or 350 (images) high;
// the first showing adds 22 points and does not animate, later tab switches
// animate. The selected tab persists between showings. The table follows
// changes of the document (an undo, a renamed canvas).
//
// Main thread only. The document controller keeps one sheet per document.

#include "foundation/NRVNotificationCenter.h"
#include "platform/ui/Toolbar.h"
#include "ui/DLCanvasesForExportTableViewDataSource.h"
#include "ui/DLExportButton.h"

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QStackedWidget>
#include <QUrl>
#include <QWidget>

#include <memory>

class DLDocument;
class DLExportButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QAbstractButton;

namespace platform::ui {
class TouchBar;
class ToolbarWidget;
} // namespace platform::ui

class DLCanvasExportWindowController : public platform::ui::ToolbarDelegate {
public:
    static const QString kLooksmithItemIdentifier;  // "DLToolbarItemExportLooksmith"
    static const QString kImagesItemIdentifier;     // "DLToolbarItemExportPNG"
    static constexpr double kSheetWidth = 310;
    static constexpr double kLooksmithTabHeight = 230;
    static constexpr double kImagesTabHeight = 350;
    static constexpr double kFirstShowingExtraHeight = 22;

    DLCanvasExportWindowController();
    ~DLCanvasExportWindowController() override;
    DLCanvasExportWindowController(const DLCanvasExportWindowController&) = delete;
    DLCanvasExportWindowController& operator=(const DLCanvasExportWindowController&) = delete;

    // Shows the sheet on the window.
    void beginSheetForDocument(const std::shared_ptr<DLDocument>& document, QWidget* window);
    // Tabs, toolbar items and the export buttons' state.
    void update();
    // Ends the sheet (any field being edited commits first) with the response.
    void closeExportSheet(long response);
    // Ends the sheet and exports the selected tab, asking for the folder.
    void exportSelectedTab();
    // Sizes the sheet for the selected tab (see above).
    void resizeExportSheetInitial(bool initial);
    // The toolbar items' action: the tab of the sender's tag.
    void selectTabAtIndex(qint64 index);
    // The touch bar, made on first use: a small space and "buttons" by default.
    const std::shared_ptr<platform::ui::TouchBar>& makeTouchBar();
    // The touch bar's segments: 0 checks every listed canvas, 1 none.
    void touchBarSelectAllTapped(int segment);

    // Asks for a folder (and whether to replace existing files) and runs the
    // document's command of the tab into it; failures are shown.
    void exportWithoutFolder(const std::shared_ptr<DLDocument>& document, qint64 tab, QWidget* window);
    // Exports the document's images into the folder; failures are presented.
    bool exportToFolder(const std::shared_ptr<DLDocument>& document, const QUrl& folder, QWidget* window);

    // ---- state, for the document controller and tests
    QDialog* sheet() const { return m_sheet; }
    int sheetCount() const { return m_sheetCount; }
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    qint64 selectedTabIndex() const { return m_selectedTabIndex; }
    void setSelectedTabIndex(qint64 index) { m_selectedTabIndex = index; }
    bool wasSheetShownBefore() const { return m_wasSheetShownBefore; }
    // The size the last resize gave the sheet, and whether it animated.
    QSize sheetSize() const { return m_sheetSize; }
    bool lastResizeAnimated() const { return m_lastResizeAnimated; }
    const std::shared_ptr<platform::ui::Toolbar>& toolbar() const { return m_toolbar; }
    DLCanvasesForExportTableViewDataSource& dataSource() { return m_dataSource; }
    DLExportButton* exportButton() const { return m_exportButton; }
    QAbstractButton* touchBarExportButton() const { return m_touchBarExportButton; }
    QStackedWidget* tabView() const { return m_tabView; }
    // The canvas table's check box of a row (null for group rows).
    QAbstractButton* checkBoxOfRow(qsizetype row) const;
    // Rebuilds the canvas table from the data source.
    void reloadTable();

    // ---- the toolbar's delegate
    std::shared_ptr<platform::ui::ToolbarItem> itemForItemIdentifier(platform::ui::Toolbar& toolbar,
                                                                     const QString& identifier,
                                                                     bool willBeInsertedIntoToolbar) override;
    QStringList toolbarDefaultItemIdentifiers(platform::ui::Toolbar&) override;

private:
    void loadWindow(QWidget* parent);
    void setTouchBarDefaultItemsForTab();
    void showContextMenuOfRow(qsizetype row, QWidget* button);
    void runCommand(const std::shared_ptr<DLDocument>& document, qint64 tab, const QUrl& folder, QWidget* window);

    std::weak_ptr<DLDocument> m_document;
    QPointer<QDialog> m_sheet;
    QPointer<QWidget> m_parentWindow;
    std::shared_ptr<platform::ui::Toolbar> m_toolbar;
    QPointer<platform::ui::ToolbarWidget> m_toolbarWidget;
    QPointer<QStackedWidget> m_tabView;
    QPointer<QScrollArea> m_tableScroll;
    QPointer<QWidget> m_table;
    std::vector<QPointer<QAbstractButton>> m_rowCheckBoxes;
    QPointer<DLExportButton> m_exportButton;
    std::shared_ptr<platform::ui::TouchBar> m_touchBar;
    QPointer<QAbstractButton> m_touchBarExportButton;
    QPointer<QWidget> m_touchBarButtons;
    QPointer<QWidget> m_touchBarSelectAll;
    DLCanvasesForExportTableViewDataSource m_dataSource;
    qint64 m_selectedTabIndex = 1;
    bool m_wasSheetShownBefore = false;
    bool m_lastResizeAnimated = false;
    QSize m_sheetSize;
    int m_sheetCount = 0;
    // The table follows the document (an undo, a rename) while shown.
    NRVObserver m_documentObserver;
};
