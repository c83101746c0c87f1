/*
 * Derives the rows of the export table from the document and turns check-box actions into undoable
 * changes of its canvases. No row is cached: the queries rebuild the list on each call, all
 * through the same filter and sort of one desk's canvases, so the row count, the row lookup and
 * the list of canvases agree while the document stays unchanged. A row number is therefore good
 * only until the document changes. The actions gather pairs of canvas and wanted state, pass them
 * to setExported, and then call didChange, in that order, so the handler sees the new states.
 */
#include "ui/DLCanvasesForExportTableViewDataSource.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "platform/Menu.h"

#include <algorithm>

std::vector<std::shared_ptr<DLCanvas>> DLCanvasesForExportTableViewDataSource::canvasesWithExportersOfDesk(
    const DLDesk& desk)
{
    std::vector<std::shared_ptr<DLCanvas>> canvases;
    for (const auto& canvas : desk.canvases())
        if (canvas && canvas->hasValidExporters())
            canvases.push_back(canvas);
    // Plain comparison of UTF-16 code units: "Alpha", "Gamma", "beta".
    std::stable_sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) {
        // Equal names compare as not less either way, so the stable sort leaves them in the desk's
        // own order and a row number keeps meaning the same canvas between calls.
        return QString::compare(a->name(), b->name(), Qt::CaseSensitive) < 0;
    });
    return canvases;
}

std::vector<std::shared_ptr<DLDesk>> DLCanvasesForExportTableViewDataSource::desksWithExporters() const
{
    std::vector<std::shared_ptr<DLDesk>> desks;
    // The document is held weakly; once it is gone the list is empty, and the row count becomes 0.
    const auto doc = document();
    if (!doc)
        return desks;
    for (const auto& desk : doc->desks())
        if (desk && !canvasesWithExportersOfDesk(*desk).empty())
            desks.push_back(desk);
    return desks;
}

std::vector<std::shared_ptr<DLCanvas>> DLCanvasesForExportTableViewDataSource::canvasesWithExporters() const
{
    std::vector<std::shared_ptr<DLCanvas>> all;
    for (const auto& desk : desksWithExporters()) {
        const auto canvases = canvasesWithExportersOfDesk(*desk);
        all.insert(all.end(), canvases.begin(), canvases.end());
    }
    return all;
}

qsizetype DLCanvasesForExportTableViewDataSource::numberOfRows() const
{
    const auto desks = desksWithExporters();
    // One group row for each listed desk, before its canvases are added.
    qsizetype rows = qsizetype(desks.size());
    for (const auto& desk : desks)
        rows += qsizetype(canvasesWithExportersOfDesk(*desk).size());
    return rows;
}

DLCanvasesForExportTableViewDataSource::Item DLCanvasesForExportTableViewDataSource::itemAtRow(qsizetype row) const
{
    if (row < 0)
        return {};
    qsizetype index = 0;
    // With desks A (2 canvases) and B (1), row 0 is A, rows 1 and 2 its canvases, row 3 is B and
    // row 4 its canvas. For row 4, A's canvases end before row 3, B's group row moves index to 4,
    // and 4 < 4 + 1 picks canvas 0 of B.
    for (const auto& desk : desksWithExporters()) {
        if (index == row)
            return Item{desk, nullptr};
        ++index;
        const auto canvases = canvasesWithExportersOfDesk(*desk);
        // Rows before index have already returned, so row - index cannot be negative here.
        if (row < index + qsizetype(canvases.size()))
            return Item{desk, canvases[size_t(row - index)]};
        index += qsizetype(canvases.size());
    }
    return {};
}

void DLCanvasesForExportTableViewDataSource::setExported(
    const std::vector<std::pair<std::shared_ptr<DLCanvas>, bool>>& changes)
{
    // Only canvases whose state differs are kept; when none do, the return below comes before any
    // undo group is opened.
    std::vector<std::pair<std::shared_ptr<DLCanvas>, bool>> effective;
    for (const auto& change : changes)
        if (change.first && change.first->isExported() != change.second)
            effective.push_back(change);
    const auto doc = document();
    if (effective.empty() || !doc)
        return;
    // Several canvases change as one step of the user's.
    DLUndoManager& undo = doc->undoManager();
    undo.beginUndoGrouping();
    for (const auto& [canvas, state] : effective)
        canvas->setIsExported(state);
    undo.setActionName(QStringLiteral("Change Canvas Export Settings"));
    undo.endUndoGrouping();
}

void DLCanvasesForExportTableViewDataSource::didChange()
{
    if (m_didChange)
        m_didChange();
}

void DLCanvasesForExportTableViewDataSource::changeValue(qsizetype row, bool state, bool allListed)
{
    // On a group row the item has a desk but no canvas, so no state is changed.
    const Item item = itemAtRow(row);
    if (item.canvas) {
        std::vector<std::pair<std::shared_ptr<DLCanvas>, bool>> changes;
        if (allListed)
            for (const auto& canvas : canvasesWithExporters())
                changes.emplace_back(canvas, state);
        else
            changes.emplace_back(item.canvas, state);
        setExported(changes);
    }
    didChange();
}

std::shared_ptr<platform::Menu> DLCanvasesForExportTableViewDataSource::contextMenuForRow(qsizetype row)
{
    // The actions capture this, so the data source must outlive the menu.
    auto menu = std::make_shared<platform::Menu>();
    menu->addItem(QStringLiteral("Check All Canvases"), QStringLiteral("selectAllCanvases:"))
        ->setAction([this](platform::MenuItem&) { selectAllCanvases(); });
    menu->addItem(QStringLiteral("Uncheck All Canvases"), QStringLiteral("selectNoCanvases:"))
        ->setAction([this](platform::MenuItem&) { selectNoCanvases(); });
    menu->addItem(platform::MenuItem::separatorItem());
    auto only = menu->addItem(QStringLiteral("Check Only Canvases From This Tab"),
                              QStringLiteral("selectOnlyCanvasesFromThisDesk:"));
    // The tag carries only the row number; the canvas is looked up when the item is chosen, not
    // when the menu is built.
    only->setTag(row);
    only->setAction([this](platform::MenuItem& sender) { selectOnlyCanvasesFromThisDesk(sender.tag()); });
    return menu;
}

void DLCanvasesForExportTableViewDataSource::selectAllCanvases()
{
    std::vector<std::pair<std::shared_ptr<DLCanvas>, bool>> changes;
    // Without a document the list stays empty and setExported does nothing, but the handler still
    // runs.
    if (const auto doc = document())
        for (const auto& canvas : doc->allCanvases())
            changes.emplace_back(canvas, true);
    setExported(changes);
    didChange();
}

void DLCanvasesForExportTableViewDataSource::selectNoCanvases()
{
    std::vector<std::pair<std::shared_ptr<DLCanvas>, bool>> changes;
    if (const auto doc = document())
        for (const auto& canvas : doc->allCanvases())
            changes.emplace_back(canvas, false);
    setExported(changes);
    didChange();
}

void DLCanvasesForExportTableViewDataSource::selectOnlyCanvasesFromThisDesk(qsizetype row)
{
    const Item item = itemAtRow(row);
    const auto doc = document();
    if (item.canvas && doc) {
        const auto desk = item.canvas->desk();
        std::vector<std::pair<std::shared_ptr<DLCanvas>, bool>> changes;
        // Canvases of other desks are explicitly unchecked, not left as they were. If the row's
        // canvas has no desk, the test is false throughout and every canvas is unchecked.
        for (const auto& canvas : doc->allCanvases())
            changes.emplace_back(canvas, desk && canvas->desk() == desk);
        setExported(changes);
    }
    didChange();
}

void DLCanvasesForExportTableViewDataSource::selectAll()
{
    std::vector<std::pair<std::shared_ptr<DLCanvas>, bool>> changes;
    // Unlike selectAllCanvases, this leaves canvases without valid exporters as they are.
    for (const auto& canvas : canvasesWithExporters())
        changes.emplace_back(canvas, true);
    setExported(changes);
    didChange();
}

void DLCanvasesForExportTableViewDataSource::deselectAll()
{
    std::vector<std::pair<std::shared_ptr<DLCanvas>, bool>> changes;
    for (const auto& canvas : canvasesWithExporters())
        changes.emplace_back(canvas, false);
    setExported(changes);
    didChange();
}
