/*
 * Works out what removing library items would touch, then either removes them at once or lists the
 * consequences in a sheet and waits for an answer. The row list built at the start both decides
 * between the two and feeds the table, whose callbacks index straight into it. Document, items and
 * rows belong to one pending removal, and clearPending() drops them together when the sheet ends.
 * The dialog is built the first time it is needed and then reused, with m_sheetShown telling
 * whether a removal is being asked about.
 */
#include "ui/DLLibraryItemDeleteWindowController.h"

#include "artwork/DLLooksmith.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Color.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/TouchBar.h"
#include "ui/DLRevealGraphic.h"
#include "ui/library/DLAuxiliaryTableView.h"
#include "ui/library/DLLibraryOutlineView.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Color;
using platform::Rect;

namespace {

const QString kNameColumn = QStringLiteral("name");
const QString kInfoColumn = QStringLiteral("info");
const QString kDeleteTouchBarButtonsIdentifier = QStringLiteral("buttons");
constexpr double kSheetWidth = 420;

} // namespace

// ---- the list's table --------------------------------------------------------------------------------

DLLibraryItemDeleteTableView::DLLibraryItemDeleteTableView(const Rect& frame, QWidget* parent)
    : DLTableView(frame, parent)
{
    // Without spacing the rows touch, so the group bands painted behind them meet their neighbours
    // edge to edge.
    setIntercellSpacing(platform::Size(0, 0));
}

void DLLibraryItemDeleteTableView::drawBackgroundInClipRect(const Rect& clipRect)
{
    DLTableView::drawBackgroundInClipRect(clipRect);
    // The delegate is what tells group rows from others, so without one there are no bands to
    // paint.
    if (!delegate())
        return;
    // The slots cover the whole bounds, not just the clip, and need not match real rows, so the
    // loop checks r against numberOfRows() before asking the delegate. The band gets an empty
    // title because the header view from viewForTableColumn() carries the text.
    const platform::Range rowSlots = rangeOfEmptyRowsInClipRect(bounds());
    for (qsizetype r = rowSlots.location; r < rowSlots.end(); ++r)
        if (r < numberOfRows() && delegate()->isGroupRow(*this, r))
            DLGroupTableHeader::drawPlainHeaderWithFrame(rectOfEmptyRow(r), QString(), r != 0, true);
}

// ---- the controller ------------------------------------------------------------------------------------

DLLibraryItemDeleteWindowController::DLLibraryItemDeleteWindowController() = default;

DLLibraryItemDeleteWindowController::~DLLibraryItemDeleteWindowController()
{
    // The table refers back to this object as data source and delegate. Both links are cut before
    // the sheet ends and the window goes, so that teardown cannot ask a dying controller for rows.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    if (m_window && m_sheetShown)
        platform::ui::endSheet(m_window, platform::ui::ModalResponseCode::Stop);
    // The QPointer is null if a parent widget has already destroyed the dialog, and deleting null
    // does nothing.
    delete m_window.data();
}

// Nine rows give 204 + 17 * 9 = 357, while ten rows or two hundred give 363. Group rows count the
// same as ordinary ones here, although the table draws them taller.
double DLLibraryItemDeleteWindowController::sheetHeightForRowCount(qsizetype rows)
{
    // Past ten rows the list scrolls inside a sheet of fixed height.
    return rows < 10 ? 204 + 17 * double(rows) : 193 + 170;
}

// Builds the rows in a fixed order: title, items to delete, title, affected graphics canvas by
// canvas, dependent library items by class, and last perhaps the document. The second title is
// added even when nothing follows it, and beginSheetOrRemoveRightAwayForDocument() relies on that
// to see that nothing else is affected.
std::vector<platform::ObjectPtr> DLLibraryItemDeleteWindowController::affectedThingsForRemoval(
    const DLDocument& document, const std::vector<std::shared_ptr<DLLibraryItem>>& items)
{
    std::vector<platform::ObjectPtr> rows;
    rows.push_back(DLGroupTableItem::groupItemWithName(QStringLiteral("These items will be deleted:")));
    DLLibraryItemSet removed;
    // insert() is true just for the first occurrence, so an item passed twice gets one row.
    for (const auto& item : items)
        if (removed.insert(item))
            rows.push_back(item);
    rows.push_back(DLGroupTableItem::groupItemWithName(QStringLiteral("These items will be affected:")));

    const auto library = document.library();
    // Transitive users count too: deleting a colour also brings in a gradient built on it and
    // whatever is built on that gradient. A document without a library yields none.
    const std::vector<std::shared_ptr<DLLibraryItem>> using_ =
        library ? library->allItemsTransitivelyUsingSomeOfLibraryItems(removed)
                : std::vector<std::shared_ptr<DLLibraryItem>>();
    // The canvases are searched for the deleted items and their dependents together, so a shape
    // filled with a gradient that uses a deleted colour is found even though it never refers to
    // the colour itself.
    DLCanvas::LibraryItemSet used;
    for (const auto& item : removed)
        used.insert(item);
    for (const auto& item : using_)
        used.insert(item);
    for (const auto& canvas : document.allCanvases()) {
        for (const auto& graphic : canvas->allShapesOrFramesUsingSomeOfLibraryItems(used))
            rows.push_back(graphic);
        for (const auto& group : canvas->allGroupsUsingSomeOfLibraryItems(used))
            rows.push_back(group);
    }
    // Class by class, each in the library's order.
    const auto appendUsing = [&](auto isOfClass) {
        // A dependent that is itself being deleted already stands under the first title and must
        // not appear again as merely affected.
        for (const auto& item : using_)
            if (!removed.contains(item.get()) && isOfClass(item.get()))
                rows.push_back(item);
    };
    // Each call makes one pass over the dependents, which sets the order colours, gradients,
    // shadows, variables. A dependent of none of these classes gets no row.
    appendUsing([](const DLLibraryItem* item) { return dynamic_cast<const DLColor*>(item) != nullptr; });
    appendUsing([](const DLLibraryItem* item) { return dynamic_cast<const DLGradient*>(item) != nullptr; });
    appendUsing([](const DLLibraryItem* item) { return dynamic_cast<const DLShadow*>(item) != nullptr; });
    appendUsing([](const DLLibraryItem* item) { return dynamic_cast<const DLVariable*>(item) != nullptr; });

    // An item of the style class changes the generated style class.
    for (const auto& row : rows)
        if (auto item = std::dynamic_pointer_cast<DLLibraryItem>(row); item && item->usage() == 4) {
            // The rows hold non-const objects while the document arrives as const, hence the cast;
            // the row serves for display.
            rows.push_back(std::static_pointer_cast<DLDocument>(
                std::const_pointer_cast<platform::Object>(document.shared_from_this())));
            // The push_back may have reallocated rows and invalidated this loop's iterators, so
            // the loop has to end here. It also keeps the document to a single row however many
            // items match.
            break;
        }
    return rows;
}

void DLLibraryItemDeleteWindowController::beginSheetOrRemoveRightAwayForDocument(
    const std::shared_ptr<DLDocument>& document, const std::vector<std::shared_ptr<DLLibraryItem>>& items,
    QWidget* window)
{
    // With no items there would be two bare titles and nothing to ask about.
    if (!document || items.empty())
        return;
    if (m_sheetShown)
        return;  // one removal at a time: the sheet already asks
    m_documentForSheet = document;
    m_itemsToRemove = items;
    m_affectedThings = affectedThingsForRemoval(*document, items);
    // Index of the last row, whatever it holds. One unused item gives title, item, title, so index
    // 2 is a group entry and the removal needs no question; if a gradient uses the item, index 3
    // is that gradient and the sheet opens.
    const qsizetype firstAffected = qsizetype(m_affectedThings.size()) - 1;
    // Nothing but the items: the second group row is the last row.
    if (!m_affectedThings.empty()
        && std::dynamic_pointer_cast<DLGroupTableItem>(m_affectedThings[std::size_t(firstAffected)])) {
        document->removeItemsFromLibrary(m_itemsToRemove);
        return;
    }
    // Kept for makeTouchBar(), which may have to build the window later without being handed a
    // parent.
    m_parentWindow = window;
    if (!m_window)
        loadWindow(window);
    // The table must take in the new rows before it is shown. The old selection is dropped because
    // its row number would now point at a different thing.
    m_tableView->reloadData();
    m_tableView->deselectAll();
    resizeSheetWindowToMatchContentSize();
    // Raised before the sheet begins, since the completion handler reads it to tell whether the
    // removal is still pending.
    m_sheetShown = true;
    // endSheet() lowers m_sheetShown before ending the sheet, so after a button click this handler
    // finds it false and does nothing. When the sheet ends some other way, the pending removal is
    // dropped here.
    platform::ui::beginSheet(m_window, window, [this](platform::ui::ModalResponse) {
        // Escape or closing the sheet's window ends it like Cancel.
        if (m_sheetShown) {
            m_sheetShown = false;
            clearPending();
        }
    });
}

void DLLibraryItemDeleteWindowController::deleteClicked()
{
    // Both are copied out first because endSheet() clears the members. The sheet is thus closed
    // and its rows forgotten before the document starts to change.
    const auto document = m_documentForSheet.lock();
    const auto items = m_itemsToRemove;
    endSheet();
    // The document is held weakly and may have gone while the sheet was up; then there is nothing
    // to remove from.
    if (document && !items.empty())
        document->removeItemsFromLibrary(items);
}

void DLLibraryItemDeleteWindowController::cancelClicked() { endSheet(); }

void DLLibraryItemDeleteWindowController::endSheet()
{
    if (m_window && m_sheetShown) {
        // Must precede the call below, whose completion handler would otherwise treat this as an
        // outside cancel and clear the state itself.
        m_sheetShown = false;
        platform::ui::endSheet(m_window, platform::ui::ModalResponseCode::Stop);
        m_window->hide();
    }
    // Runs even when no sheet is open, so a call at any time leaves no removal pending.
    clearPending();
}

void DLLibraryItemDeleteWindowController::clearPending()
{
    m_documentForSheet.reset();
    m_itemsToRemove.clear();
    m_affectedThings.clear();
    // The table has to learn that its row count fell to zero, or it would go on showing rows that
    // no longer exist. Before the first loadWindow() there is no table yet.
    if (m_tableView)
        m_tableView->reloadData();
}

void DLLibraryItemDeleteWindowController::resizeSheetWindowToMatchContentSize()
{
    if (!m_window)
        return;
    const double height = sheetHeightForRowCount(qsizetype(m_affectedThings.size()));
    // The current width is kept and just the height follows the rows; kSheetWidth is the fallback
    // for a window with no width.
    m_window->resize(m_window->width() > 0 ? m_window->width() : int(kSheetWidth), int(height));
}

void DLLibraryItemDeleteWindowController::loadWindow(QWidget* parent)
{
    m_window = new QDialog(parent);
    m_window->setObjectName(QStringLiteral("DLLibraryItemDeleteWindow"));
    m_window->setWindowTitle(QStringLiteral("Delete"));
    // A provisional size for an empty list; resizeSheetWindowToMatchContentSize() sets the real
    // height before the sheet is shown.
    m_window->resize(int(kSheetWidth), int(sheetHeightForRowCount(0)));
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(16, 14, 16, 12);
    auto* message = new QLabel(QStringLiteral("Do you want to delete these library items?"), m_window);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    auto* note = new QLabel(QStringLiteral("What uses them will lose them. You can undo the deletion."), m_window);
    note->setWordWrap(true);
    layout->addWidget(note);

    // The 32 is the layout's left and right margins, 16 each. That leaves 388 of the 420 for the
    // list, split into 258 for the name and 130 for the note.
    m_scrollView = new platform::ui::ScrollView(Rect(0, 0, kSheetWidth - 32, 100), m_window);
    m_tableView = new DLLibraryItemDeleteTableView(Rect(0, 0, kSheetWidth - 32, 0));
    auto name = std::make_unique<platform::ui::TableColumn>(kNameColumn);
    name->setWidth(kSheetWidth - 32 - 130);
    name->setEditable(false);
    // willDisplayCell() finds the icon cell by this type, so another cell class here would leave
    // the rows without thumbnails.
    name->setDataCell(std::make_unique<DLIconTextFieldCell>());
    m_tableView->addTableColumn(std::move(name));
    auto info = std::make_unique<platform::ui::TableColumn>(kInfoColumn);
    info->setWidth(130);
    info->setEditable(false);
    info->setDataCell(std::make_unique<DLTextFieldCell>());
    m_tableView->addTableColumn(std::move(info));
    m_tableView->setRowHeight(rowHeight);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_scrollView->setDocumentView(m_tableView);
    layout->addWidget(m_scrollView, 1);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_window);
    auto* remove = new QPushButton(QStringLiteral("Delete"), m_window);
    cancel->setObjectName(QStringLiteral("cancel"));
    remove->setObjectName(QStringLiteral("delete"));
    // Return in the dialog therefore confirms the deletion, while Escape cancels it.
    remove->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    // The dialog is the context object of both connections, so they vanish with it.
    QObject::connect(cancel, &QPushButton::clicked, m_window, [this] { cancelClicked(); });
    QObject::connect(remove, &QPushButton::clicked, m_window, [this] { deleteClicked(); });

}

// Built once and then handed out again. The strip's buttons call the same two methods as the
// sheet's own, so both routes end in endSheet().
const std::shared_ptr<platform::ui::TouchBar>& DLLibraryItemDeleteWindowController::makeTouchBar()
{
    if (m_touchBar)
        return m_touchBar;
    // The strip needs the dialog as its parent, so the window is built here if no sheet has
    // required it yet.
    if (!m_window)
        loadWindow(m_parentWindow);
    m_touchBar = std::make_shared<platform::ui::TouchBar>();
    auto* strip = new QWidget(m_window);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), strip);
    auto* remove = new QPushButton(QStringLiteral("Delete"), strip);
    row->addWidget(cancel);
    row->addWidget(remove);
    QObject::connect(cancel, &QPushButton::clicked, strip, [this] { cancelClicked(); });
    QObject::connect(remove, &QPushButton::clicked, strip, [this] { deleteClicked(); });
    // Shown only where the strip places it.
    strip->hide();
    auto buttons = std::make_shared<platform::ui::TouchBarItem>(kDeleteTouchBarButtonsIdentifier);
    buttons->setView(strip);
    m_touchBar->addTemplateItem(buttons);
    m_touchBar->setDefaultItemIdentifiers({platform::ui::TouchBar::fixedSpaceSmallIdentifier, kDeleteTouchBarButtonsIdentifier});
    return m_touchBar;
}

// ---- what the rows show --------------------------------------------------------------------------------

bool DLLibraryItemDeleteWindowController::isGroupEntry(qsizetype row) const
{
    // A row outside the list counts as no group entry, which lets callers pass row numbers
    // unchecked.
    return row >= 0 && row < qsizetype(m_affectedThings.size())
        && std::dynamic_pointer_cast<DLGroupTableItem>(m_affectedThings[std::size_t(row)]) != nullptr;
}

QString DLLibraryItemDeleteWindowController::nameOfRow(qsizetype row) const
{
    if (row < 0 || row >= qsizetype(m_affectedThings.size()))
        return QString();
    // The first matching class wins. A document row shows its looksmithName() because it stands
    // for the generated style class, not for the document's file.
    const platform::ObjectPtr& thing = m_affectedThings[std::size_t(row)];
    if (auto group = std::dynamic_pointer_cast<DLGroupTableItem>(thing))
        return group->name();
    if (auto graphic = std::dynamic_pointer_cast<DLGraphic>(thing))
        return graphic->name();
    if (auto item = std::dynamic_pointer_cast<DLLibraryItem>(thing))
        return item->name();
    if (auto document = std::dynamic_pointer_cast<DLDocument>(thing))
        return document->looksmithName();
    return QString();
}

QString DLLibraryItemDeleteWindowController::infoOfRow(qsizetype row) const
{
    if (row < 0 || row >= qsizetype(m_affectedThings.size()) || isGroupEntry(row))
        return QString();
    const platform::ObjectPtr& thing = m_affectedThings[std::size_t(row)];
    if (std::dynamic_pointer_cast<DLDocument>(thing))
        return QStringLiteral("(may be affected)");
    // Matched by object identity, not by name, so a dependent that shares its name with a deleted
    // item still reads as possibly changing.
    for (const auto& item : m_itemsToRemove)
        if (item == thing)
            return QStringLiteral("(will be deleted)");
    return QStringLiteral("(may change)");
}

qsizetype DLLibraryItemDeleteWindowController::numberOfRowsInTableView(platform::ui::TableView&)
{
    return qsizetype(m_affectedThings.size());
}

platform::Value DLLibraryItemDeleteWindowController::objectValueForTableColumn(platform::ui::TableView&,
                                                                               platform::ui::TableColumn* column,
                                                                               qsizetype row)
{
    // Group rows give no cell value, since their title comes from the header view; a value here
    // would be drawn as well.
    if (!column || isGroupEntry(row))
        return platform::Value();
    if (column->identifier() == kNameColumn)
        return platform::Value(nameOfRow(row));
    if (column->identifier() == kInfoColumn)
        return platform::Value(infoOfRow(row));
    return platform::Value();
}

double DLLibraryItemDeleteWindowController::heightOfRow(platform::ui::TableView&, qsizetype row)
{
    return isGroupEntry(row) ? groupRowHeight : rowHeight;
}

bool DLLibraryItemDeleteWindowController::isGroupRow(platform::ui::TableView&, qsizetype row)
{
    return isGroupEntry(row);
}

bool DLLibraryItemDeleteWindowController::shouldSelectRow(platform::ui::TableView&, qsizetype row)
{
    return row >= 0 && row < qsizetype(m_affectedThings.size()) && !isGroupEntry(row);
}

platform::ui::View* DLLibraryItemDeleteWindowController::viewForTableColumn(platform::ui::TableView& table,
                                                                            platform::ui::TableColumn* column,
                                                                            qsizetype row)
{
    // Group rows span the table: one header, made for the first column.
    if (!isGroupEntry(row) || table.columnIndex(column) != 0)
        return nullptr;
    auto* header = new DLGroupTableHeader(Rect(0, 0, table.bounds().width(), groupRowHeight));
    header->setObjectValue(platform::Value(nameOfRow(row)));
    return header;
}

void DLLibraryItemDeleteWindowController::willDisplayCell(platform::ui::TableView& table, platform::ui::Cell& cell,
                                                          platform::ui::TableColumn* column, qsizetype row)
{
    // One data cell serves its whole column, so colour and image are set afresh for each row;
    // otherwise a selected row's colour would carry over to the next.
    auto* text = dynamic_cast<DLTextFieldCell*>(&cell);
    if (text)
        text->setTextColor(table.isRowSelected(row) ? DLLooksmith::tableTextColorSelected()
                                                    : DLLooksmith::tableTextColor());
    auto* icon = dynamic_cast<DLIconTextFieldCell*>(&cell);
    if (!icon || !column || column->identifier() != kNameColumn || row < 0
        || row >= qsizetype(m_affectedThings.size()))
        return;
    const platform::ObjectPtr& thing = m_affectedThings[std::size_t(row)];
    std::shared_ptr<platform::Image> image;
    if (auto graphic = std::dynamic_pointer_cast<DLGraphic>(thing))
        image = graphic->miniThumbnail();
    else if (auto item = std::dynamic_pointer_cast<DLLibraryItem>(thing))
        image = item->thumbnail();
    else if (std::dynamic_pointer_cast<DLDocument>(thing))
        image = DLLooksmith::imageNamed(QStringLiteral("imageOfIconOutlineLooksmith"));
    // Assigned even when null, to clear the picture left by the row drawn before.
    icon->setImage(image);
}

void DLLibraryItemDeleteWindowController::selectionDidChange(platform::ui::TableView& table)
{
    // Group rows are titles: never part of the selection.
    if (table.removeGroupRowsFromSelection())
        return;
    // The row is negative when nothing is selected, as after deselectAll(), and then nothing is
    // revealed.
    const qsizetype row = table.selectedRow();
    const auto document = m_documentForSheet.lock();
    if (!document || row < 0 || row >= qsizetype(m_affectedThings.size()))
        return;
    // Library items and the document row have no place on a canvas, so selecting them changes
    // nothing behind the sheet.
    if (auto graphic = std::dynamic_pointer_cast<DLGraphic>(m_affectedThings[std::size_t(row)]))
        revealGraphicInDocument(graphic, *document);
}
