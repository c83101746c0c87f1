#pragma once
// The canvas list of the export sheet's image tab, as data: for each desk (in
// desk order) that has a canvas with a valid exporter, a group row for the
// desk followed by its canvases with valid exporters, sorted by name with a
// plain comparison (case-sensitive, not localised: upper case first). A row
// of a canvas holds a check box for the canvas's isExported; no row can be
// selected.
//
// Every check-box action changes the canvases in one undo step ("Change
// Canvas Export Settings") and then asks the sheet to reload the table and
// update its export buttons.
//
// Main thread only.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DLCanvas;
class DLDesk;
class DLDocument;

namespace platform {
class Menu;
}

class DLCanvasesForExportTableViewDataSource {
public:
    static constexpr double kCanvasRowHeight = 29;
    static constexpr double kDeskRowHeight = 20;

    // A desk (group row) or a canvas.
    struct Item {
        std::shared_ptr<DLDesk> desk;
        std::shared_ptr<DLCanvas> canvas;
        bool isDesk() const { return desk && !canvas; }
        explicit operator bool() const { return desk || canvas; }
    };

    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    // Called after every check-box action: the sheet reloads the table and
    // updates its export buttons.
    void setDidChangeHandler(std::function<void()> handler) { m_didChange = std::move(handler); }

    // ---- the rows
    std::vector<std::shared_ptr<DLDesk>> desksWithExporters() const;
    // Every listed canvas, in row order.
    std::vector<std::shared_ptr<DLCanvas>> canvasesWithExporters() const;
    // The desk's canvases with valid exporters, sorted by name.
    static std::vector<std::shared_ptr<DLCanvas>> canvasesWithExportersOfDesk(const DLDesk& desk);
    qsizetype numberOfRows() const;
    // The desk or canvas at the row; an empty item past the end.
    Item itemAtRow(qsizetype row) const;
    bool isGroupRow(qsizetype row) const { return itemAtRow(row).isDesk(); }
    double heightOfRow(qsizetype row) const { return isGroupRow(row) ? kDeskRowHeight : kCanvasRowHeight; }
    // No row is ever selected.
    std::vector<qsizetype> selectionIndexesForProposedSelection(const std::vector<qsizetype>&) const { return {}; }

    // ---- the actions
    // The check box of the row now shows `state`: the row's canvas takes it,
    // or with the Option key (`allListed`) every listed canvas. A row that is
    // not a canvas changes nothing (the table still reloads).
    void changeValue(qsizetype row, bool state, bool allListed);
    // The right-click menu of a canvas row: "Check All Canvases", "Uncheck
    // All Canvases", a separator, "Check Only Canvases From This Tab" (its
    // tag the row).
    std::shared_ptr<platform::Menu> contextMenuForRow(qsizetype row);
    // Every canvas of the document, listed or not.
    void selectAllCanvases();
    void selectNoCanvases();
    // Every canvas of the document: checked exactly when it lies on the desk
    // of the row's canvas.
    void selectOnlyCanvasesFromThisDesk(qsizetype row);
    // Every listed canvas (the touch bar's segments).
    void selectAll();
    void deselectAll();

private:
    // Sets isExported of each canvas (those that differ) in one undo step.
    void setExported(const std::vector<std::pair<std::shared_ptr<DLCanvas>, bool>>& changes);
    void didChange();

    std::weak_ptr<DLDocument> m_document;
    std::function<void()> m_didChange;
};
