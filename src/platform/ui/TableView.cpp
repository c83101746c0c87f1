/*
 * Keeps a cached list of rows in step with a data source and turns it into geometry, drawing,
 * selection, editing and drops. Structural changes end in rowsDidChange, which recomputes the row
 * tops, trims the selection, resizes the table and then places the row views; hit testing, drawing
 * and drops read those tops. Values and views are fetched when first needed, through objectValueAt
 * and viewAtColumn, and emptying a slot is what makes them be asked for again. Callers change
 * their model first and then tell the table, since heights and views may be asked for during the
 * call itself.
 */
#include "platform/ui/TableView.h"

#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Menu.h"
#include "platform/ui/ScrollView.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace platform::ui {

// ---- columns ------------------------------------------------------------------

TableColumn::TableColumn(const QString& identifier) : m_identifier(identifier), m_dataCell(std::make_unique<Cell>()) {}

// The upper limit is raised to the minimum because std::clamp needs low <= high. With a minimum of
// 50 and a maximum of 20, any width becomes 50: the minimum wins.
void TableColumn::setWidth(double width) { m_width = std::clamp(width, m_minWidth, std::max(m_minWidth, m_maxWidth)); }

// Null puts a plain Cell in place, since dataCell() dereferences the pointer unchecked.
void TableColumn::setDataCell(std::unique_ptr<Cell> cell) { m_dataCell = cell ? std::move(cell) : std::make_unique<Cell>(); }

// ---- table --------------------------------------------------------------------

TableView::TableView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    setAutoresizingMask(Autoresizing::WidthSizable);
    // An empty table still has one top, the end at 0, so m_rowTops.back() is valid before any row
    // exists.
    m_rowTops.push_back(0);
}

TableView::~TableView()
{
    // The drop target exists exactly while the table is registered. The registration goes first,
    // because the target is destroyed with the members after this body.
    if (m_dropTarget)
        ui::unregisterDraggedTypes(this);
}

TableColumn* TableView::addTableColumn(std::unique_ptr<TableColumn> column)
{
    // Taken before the move empties `column`. The pointer stays valid when m_columns grows, since
    // the vector holds owners and not the columns themselves.
    TableColumn* c = column.get();
    m_columns.push_back(std::move(column));
    // The new slots start empty, so the new column's values and views are asked for when first
    // needed; what the other columns have cached stays.
    for (Row& row : m_rows) {
        row.values.resize(m_columns.size());
        row.views.resize(m_columns.size());
    }
    rowsDidChange();
    return c;
}

// Destroys the column, so pointers to it are dead afterwards; a column that is not in the table is
// ignored. The later columns move down by one, and so must their slots in each row.
void TableView::removeTableColumn(TableColumn* column)
{
    const qsizetype index = columnIndex(column);
    if (index < 0)
        return;
    for (Row& row : m_rows) {
        // A row's arrays may be shorter than the column list: a fresh Row has empty ones, which
        // grow when a cell is first asked for.
        if (qsizetype(row.views.size()) > index && row.views[index]) {
            discardView(row.views[index]);
        }
        if (qsizetype(row.values.size()) > index)
            row.values.erase(row.values.begin() + index);
        if (qsizetype(row.views.size()) > index)
            row.views.erase(row.views.begin() + index);
    }
    m_columns.erase(m_columns.begin() + index);
    rowsDidChange();
}

TableColumn* TableView::tableColumnWithIdentifier(const QString& identifier) const
{
    for (const auto& c : m_columns)
        if (c->identifier() == identifier)
            return c.get();
    return nullptr;
}

qsizetype TableView::columnIndex(const TableColumn* column) const
{
    for (qsizetype i = 0; i < qsizetype(m_columns.size()); ++i)
        if (m_columns[i].get() == column)
            return i;
    return -1;
}

// ---- rows -------------------------------------------------------------------------

void TableView::discardView(QPointer<View>& view)
{
    if (!view)
        return;
    // Hidden in either case, as a view the delegate keeps stays a child of the table and would
    // otherwise remain on screen.
    view->hide();
    // Later: the view may be handling the event that caused this.
    if (!m_delegate || !m_delegate->keepsDiscardedView(*this, view))
        view->deleteLater();
    // Empties the caller's slot, so that viewAtColumn asks the delegate again instead of handing
    // out the discarded view.
    view = nullptr;
}

void TableView::discardRowViews(Row& row)
{
    for (QPointer<View>& v : row.views)
        discardView(v);
}

void TableView::rebuildRows()
{
    // The rows hold guarded pointers that do not own the views, so dropping the rows alone would
    // leave the views as visible children of the table.
    for (Row& row : m_rows)
        discardRowViews(row);
    const qsizetype n = m_dataSource ? std::max<qsizetype>(0, m_dataSource->numberOfRowsInTableView(*this)) : 0;
    m_rows.assign(std::size_t(n), Row());
}

void TableView::reloadData()
{
    // The skipped reload is not queued: endUpdates merely lowers the count. A caller that needs
    // one must ask again after the outermost endUpdates.
    if (m_updateDepth > 0)
        return;
    // As on the platform, a reload abandons editing in place.
    endEditing(false);
    rebuildRows();
    // The selection is kept by index, not by content, across a reload; rowsDidChange cuts off what
    // lies past the new end without telling the delegate.
    rowsDidChange();
}

void TableView::reloadDataForRowIndexes(const IndexSet& rows, const IndexSet& columns)
{
    for (qsizetype r : rows) {
        // Leaving the loop here relies on the set giving its rows in ascending order.
        if (r >= numberOfRows())
            break;
        Row& row = m_rows[std::size_t(r)];
        for (qsizetype c : columns) {
            if (c < qsizetype(row.values.size()))
                row.values[std::size_t(c)].reset();
            if (c < qsizetype(row.views.size()))
                discardView(row.views[std::size_t(c)]);
        }
    }
    // Makes new views at once for the visible rows. The row heights are not asked again here;
    // noteHeightOfRowsWithIndexesChanged does that.
    layoutRowViews();
    update();
}

void TableView::noteNumberOfRowsChanged()
{
    const qsizetype n = m_dataSource ? std::max<qsizetype>(0, m_dataSource->numberOfRowsInTableView(*this)) : 0;
    // Going from 10 rows to 7 discards the views of rows 7 to 9 before resize drops their slots.
    // When the count grows, the loop does nothing and resize appends empty rows.
    for (qsizetype r = n; r < numberOfRows(); ++r)
        discardRowViews(m_rows[std::size_t(r)]);
    m_rows.resize(std::size_t(n));
    rowsDidChange();
}

void TableView::noteHeightOfRowsWithIndexesChanged(const IndexSet&)
{
    // Heights are asked afresh for every row when the rows are laid out.
    rowsDidChange();
}

// A depth rather than a flag, so that batches can nest. Row edits inside a batch still take effect
// immediately; it is reloadData that the depth holds back.
void TableView::beginUpdates() { ++m_updateDepth; }

void TableView::endUpdates()
{
    if (m_updateDepth > 0)
        --m_updateDepth;
}

// Carries the selection and the Shift anchor along when row numbers change. For a row inserted at
// 3 (start 3, delta 1), an anchor at 5 becomes 6 and one at 2 stays.
void TableView::shiftSelection(qsizetype start, qsizetype delta)
{
    m_selection.shiftIndexesStartingAtIndex(start, delta);
    if (m_anchorRow >= start)
        m_anchorRow = delta < 0 && m_anchorRow < start - delta ? -1 : m_anchorRow + delta;
}

// The indexes are positions in the finished table: {2, 3} inserts at 2 and then at 3, leaving the
// new rows side by side. An index past the end appends, so 9 in a table of 3 rows becomes 3. The
// data source must already hold the new rows, because rowsDidChange may ask for heights and views
// by the new numbers.
void TableView::insertRowsAtIndexes(const IndexSet& rows)
{
    for (qsizetype r : rows) {
        const qsizetype at = std::min(r, numberOfRows());
        m_rows.insert(m_rows.begin() + at, Row());
        shiftSelection(at, 1);
    }
    rowsDidChange();
}

void TableView::removeRowsAtIndexes(const IndexSet& rows)
{
    const IndexSet before = m_selection;
    // From the highest index down, so that erasing a row does not renumber those still to be
    // removed. The indexes therefore all refer to the table as it was before the call.
    for (auto it = rows.indexes().rbegin(); it != rows.indexes().rend(); ++it) {
        if (*it >= numberOfRows())
            continue;
        discardRowViews(m_rows[std::size_t(*it)]);
        m_rows.erase(m_rows.begin() + *it);
        shiftSelection(*it + 1, -1);
    }
    rowsDidChange();
    // Compares row numbers, so the delegate is also told when a selected row merely moved up. It
    // is told after rowsDidChange, when the tops and the cache agree again.
    if (!(before == m_selection) && m_delegate)
        m_delegate->selectionDidChange(*this);
}

// `to` is the row's index once the move is done: moving 1 to 3 in A B C D gives A C D B. The
// cached values and views travel with the row, so nothing is asked for again on account of the
// move.
void TableView::moveRowAtIndex(qsizetype from, qsizetype to)
{
    if (from < 0 || from >= numberOfRows() || to < 0 || to >= numberOfRows() || from == to)
        return;
    Row row = std::move(m_rows[std::size_t(from)]);
    m_rows.erase(m_rows.begin() + from);
    m_rows.insert(m_rows.begin() + to, std::move(row));
    // The moved row's own selection is set aside while the shifts close the gap at `from` and open
    // one at `to`, then put back at its new place.
    const bool selected = m_selection.contains(from);
    m_selection.remove(from);
    shiftSelection(from + 1, -1);
    shiftSelection(to, 1);
    if (selected)
        m_selection.add(to);
    rowsDidChange();
}

// With no data source a null Value is returned, and objectValueAt caches it like any other answer.
Value TableView::fetchObjectValue(TableColumn* column, qsizetype row)
{
    return m_dataSource ? m_dataSource->objectValueForTableColumn(*this, column, row) : Value();
}

void TableView::storeObjectValue(const Value& value, TableColumn* column, qsizetype row)
{
    if (m_dataSource)
        m_dataSource->setObjectValue(*this, value, column, row);
}

// The entered value is not put in the cache. The slot is emptied instead, so the next draw shows
// what the data source really kept, which may be a corrected value or the old one.
void TableView::commitValue(const Value& value, qsizetype column, qsizetype row)
{
    if (row < 0 || row >= numberOfRows() || column < 0 || column >= qsizetype(m_columns.size()))
        return;
    storeObjectValue(value, m_columns[std::size_t(column)].get(), row);
    // The data source may have changed the rows; ask for the value again.
    if (row < numberOfRows()) {
        Row& r = m_rows[std::size_t(row)];
        if (std::size_t(column) < r.values.size())
            r.values[std::size_t(column)].reset();
    }
    update();
}

// ---- editing in place ---------------------------------------------------------------

namespace {
// Escape on the line editor cancels editing.
class EscapeFilter : public QObject {
public:
    // Owned by the editor it watches, through the QObject parent, so it goes away together with
    // it.
    explicit EscapeFilter(std::function<void()> cancel, QObject* parent) : QObject(parent), m_cancel(std::move(cancel)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_cancel();
            // Swallows the key, so the editor and the widgets above it do not also act on Escape.
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_cancel;
};
} // namespace

void TableView::editColumn(qsizetype column, qsizetype row, bool selectAll)
{
    if (row < 0 || row >= numberOfRows() || column < 0 || column >= qsizetype(m_columns.size())
        || !m_columns[std::size_t(column)]->isEditable())
        return;
    // An edit already open is committed first, as there is one field editor and one pair of edited
    // indexes.
    endEditing(true);
    m_editedRow = row;
    m_editedColumn = column;
    auto* editor = new QLineEdit(this);
    m_fieldEditor = editor;
    editor->setFrame(false);
    editor->setText(objectValueAt(column, row).isNull() ? QString() : objectValueAt(column, row).toString());
    editor->setGeometry(widgetRectForRect(frameOfCellAtColumn(column, row)).toAlignedRect());
    editor->installEventFilter(new EscapeFilter([this] { endEditing(false); }, editor));
    // Qt emits editingFinished both on Return and when the editor loses focus, so clicking
    // elsewhere commits too.
    connect(editor, &QLineEdit::editingFinished, this, [this] { endEditing(true); });
    if (selectAll)
        editor->selectAll();
    else
        editor->setCursorPosition(int(editor->text().size()));
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

// Does nothing when no edit is open, so callers need not check. A commit hands over the text as a
// string, whatever type of value the cell showed before.
void TableView::endEditing(bool commit)
{
    QLineEdit* editor = m_fieldEditor;
    if (!editor)
        return;
    const qsizetype row = m_editedRow;
    const qsizetype column = m_editedColumn;
    // Cleared first: committing may reload or edit again.
    m_fieldEditor = nullptr;
    m_editedRow = m_editedColumn = -1;
    // Hiding a focused editor takes its focus away, which can emit editingFinished; without this,
    // a cancelled edit could come back here through the signal.
    disconnect(editor, nullptr, this, nullptr);
    const QString text = editor->text();
    editor->hide();
    // Deferred because this may be running inside the editor's own signal or event filter.
    editor->deleteLater();
    if (commit)
        commitValue(Value(text), column, row);
    update();
}

Value TableView::objectValueAt(qsizetype column, qsizetype row)
{
    if (row < 0 || row >= numberOfRows() || column < 0 || column >= qsizetype(m_columns.size()))
        return Value();
    Row& r = m_rows[std::size_t(row)];
    if (r.values.size() < m_columns.size())
        r.values.resize(m_columns.size());
    auto& slot = r.values[std::size_t(column)];
    // An empty optional means "not asked yet", while a null Value is an answer. A cell without a
    // value is thus asked for once and not at every draw.
    if (!slot)
        slot = fetchObjectValue(m_columns[std::size_t(column)].get(), row);
    return *slot;
}

// A slot is empty when no view was made, when it was discarded, or when the view was deleted
// elsewhere, since QPointer then clears itself. A null answer from the delegate is not remembered,
// so it is asked again the next time a view is wanted.
View* TableView::viewAtColumn(qsizetype column, qsizetype row, bool makeIfNecessary)
{
    if (row < 0 || row >= numberOfRows() || column < 0 || column >= qsizetype(m_columns.size()))
        return nullptr;
    Row& r = m_rows[std::size_t(row)];
    if (r.views.size() < m_columns.size())
        r.views.resize(m_columns.size());
    QPointer<View>& slot = r.views[std::size_t(column)];
    if (!slot && makeIfNecessary && m_delegate) {
        slot = m_delegate->viewForTableColumn(*this, m_columns[std::size_t(column)].get(), row);
        if (slot) {
            addSubview(slot);
            // Needed for a view the delegate kept and hands out again: discardView had hidden it.
            slot->show();
        }
    }
    return slot;
}

// The delegate's height is the full row, spacing included, and 0 is accepted. Otherwise the
// spacing is added: 17 + 2 = 19 with the defaults.
double TableView::heightOfRowAt(qsizetype row) const
{
    if (m_delegate) {
        const double h = m_delegate->heightOfRow(const_cast<TableView&>(*this), row);
        if (h >= 0)
            return h;
    }
    return m_rowHeight + m_intercellSpacing.height;
}

void TableView::rowsDidChange()
{
    // Leaves one entry more than there are rows. Three rows of 19 give 0, 19, 38, 57, where the
    // last is the end of the table.
    m_rowTops.assign(1, 0);
    for (qsizetype i = 0; i < numberOfRows(); ++i)
        m_rowTops.push_back(m_rowTops.back() + heightOfRowAt(i));
    IndexSet outOfRange = m_selection;
    // With rows present, what remains after taking out the valid range is the part past the end;
    // with no rows, the whole selection goes.
    if (numberOfRows() > 0)
        outOfRange.remove(IndexSet::fromRange(0, numberOfRows()));
    m_selection.remove(outOfRange);
    // The order matters: tile needs the new tops for the height, and layoutRowViews needs the
    // width that tile sets.
    tile();
    layoutRowViews();
    update();
}

void TableView::layoutRowViews()
{
    // An empty visible rectangle falls back to the whole bounds, so views can be placed before the
    // table is on screen.
    const Range visible = rowsInRect(visibleRect().isEmpty() ? bounds() : visibleRect());
    for (qsizetype r = 0; r < numberOfRows(); ++r) {
        const bool shown = visible.contains(r);
        for (qsizetype c = 0; c < qsizetype(m_columns.size()); ++c) {
            if (m_columns[std::size_t(c)]->isHidden())
                continue;
            // Views are made for visible rows alone, but those that already exist elsewhere are
            // moved as well, or they would stay at their old places.
            if (View* v = viewAtColumn(c, r, shown))
                v->setFrame(frameOfCellAtColumn(c, r));
        }
    }
}

// ---- geometry ---------------------------------------------------------------------

void TableView::setRowHeight(double height)
{
    m_rowHeight = std::max(0.0, height);
    rowsDidChange();
}

void TableView::setIntercellSpacing(Size spacing)
{
    m_intercellSpacing = spacing;
    rowsDidChange();
}

Rect TableView::rectOfRow(qsizetype row) const
{
    if (row < 0 || row >= numberOfRows())
        return Rect();
    const double top = m_rowTops[std::size_t(row)];
    // row + 1 is valid for the last row too, thanks to the extra end entry.
    return Rect(0, top, bounds().width(), m_rowTops[std::size_t(row) + 1] - top);
}

// Hidden columns take no space and have an empty rectangle. Columns of 100 and 50 in a table 200
// wide give the second x 100 and width 100, as it stretches to the right edge. The height covers
// the empty area below the rows too.
Rect TableView::rectOfColumn(qsizetype column) const
{
    if (column < 0 || column >= qsizetype(m_columns.size()) || m_columns[std::size_t(column)]->isHidden())
        return Rect();
    double x = 0;
    qsizetype lastVisible = -1;
    for (qsizetype i = 0; i < qsizetype(m_columns.size()); ++i)
        if (!m_columns[std::size_t(i)]->isHidden())
            lastVisible = i;
    for (qsizetype i = 0; i < column; ++i)
        if (!m_columns[std::size_t(i)]->isHidden())
            x += m_columns[std::size_t(i)]->width();
    double w = m_columns[std::size_t(column)]->width();
    // The last column takes what is left of the width.
    if (column == lastVisible)
        w = std::max(w, bounds().width() - x);
    const double height = std::max(m_rowTops.back(), bounds().height());
    return Rect(x, 0, w, height);
}

// Insets the cell by half the spacing on each side. With spacing 3 by 2, a column at x 100 of
// width 100 and a row at y 19 of height 19 give x 101.5, y 20, width 97, height 17. A group row's
// frame is the same for every column, as it spans the table.
Rect TableView::frameOfCellAtColumn(qsizetype column, qsizetype row) const
{
    const Rect r = rectOfRow(row);
    if (r.isEmpty())
        return Rect();
    const double sw = m_intercellSpacing.width;
    const double sh = m_intercellSpacing.height;
    if (m_delegate && m_delegate->isGroupRow(const_cast<TableView&>(*this), row))
        return Rect(r.minX() + sw / 2, r.minY() + sh / 2, r.width() - sw, r.height() - sh);
    const Rect c = rectOfColumn(column);
    if (c.isEmpty())
        return Rect();
    return Rect(c.minX() + sw / 2, r.minY() + sh / 2, std::max(0.0, c.width() - sw), std::max(0.0, r.height() - sh));
}

qsizetype TableView::rowAtPoint(Point p) const
{
    if (p.y < 0 || p.y >= m_rowTops.back() || p.x < 0 || p.x >= bounds().width())
        return -1;
    // Finds the first top beyond y; the row before it holds the point. With tops 0, 19, 38, a y of
    // 19 finds index 2 and so row 1: a shared edge belongs to the lower row. Rows of zero height
    // are passed over.
    const auto it = std::upper_bound(m_rowTops.begin(), m_rowTops.end(), p.y);
    return qsizetype(it - m_rowTops.begin()) - 1;
}

qsizetype TableView::columnAtPoint(Point p) const
{
    for (qsizetype i = 0; i < qsizetype(m_columns.size()); ++i) {
        const Rect c = rectOfColumn(i);
        if (!c.isEmpty() && p.x >= c.minX() && p.x < c.maxX())
            return i;
    }
    return -1;
}

// Rows that merely touch the bottom edge are left out: with tops 0, 19, 38, 57, a rectangle from y
// 10 to 38 gives location 0, length 2.
Range TableView::rowsInRect(const Rect& rect) const
{
    const Rect r = rect.standardized();
    if (numberOfRows() == 0 || r.maxY() <= 0 || r.minY() >= m_rowTops.back())
        return Range{0, 0};
    const auto first = std::upper_bound(m_rowTops.begin(), m_rowTops.end(), std::max(0.0, r.minY())) - 1;
    const auto last = std::lower_bound(m_rowTops.begin(), m_rowTops.end(), r.maxY());
    const qsizetype a = qsizetype(first - m_rowTops.begin());
    // For a rectangle reaching below the table, lower_bound returns the end, one past the number
    // of rows, so the count is capped.
    const qsizetype b = std::min(numberOfRows(), qsizetype(last - m_rowTops.begin()));
    return Range{a, std::max<qsizetype>(0, b - a)};
}

void TableView::tile()
{
    double columnsWidth = 0;
    for (const auto& c : m_columns)
        if (!c->isHidden())
            columnsWidth += c->width();
    double width = std::max(columnsWidth, frame().width());
    double height = m_rowTops.back();
    // In a clip view the table fills at least the visible area, so presses below the rows still
    // reach it, and it can shrink again with the clip. Without one, the current width is a lower
    // bound and the height is just that of the rows.
    if (auto* clip = qobject_cast<ClipView*>(parentWidget())) {
        width = std::max(columnsWidth, clip->frame().width());
        height = std::max(height, clip->frame().height());
    }
    setFrameSize(Size{width, height});
    if (ScrollView* s = enclosingScrollView())
        s->tile();
}

void TableView::scrollRowToVisible(qsizetype row)
{
    if (ScrollView* s = enclosingScrollView())
        s->scrollRectToVisible(rectOfRow(row));
}

// ---- selection ----------------------------------------------------------------------

bool TableView::removeGroupRowsFromSelection()
{
    if (!m_delegate)
        return false;
    // A copy, because the loop below walks m_selection. A delegate that calls this from
    // selectionDidChange does not loop for ever: the nested call finds no group rows left and
    // returns false.
    IndexSet rows = m_selection;
    for (qsizetype r : m_selection)
        if (m_delegate->isGroupRow(*this, r))
            rows.remove(r);
    if (rows == m_selection)
        return false;
    if (rows.isEmpty())
        deselectAll();
    else
        selectRowIndexes(rows, false);
    return true;
}

// Rows past the end are skipped. When multiple selection is off, the newly named row wins over the
// old one: extending {2} with {5} leaves {5}. An unchanged selection returns early, leaving the
// anchor alone and the delegate untold. The delegate's shouldSelectRow is not asked here;
// mouseDown asks it beforehand.
void TableView::selectRowIndexes(const IndexSet& rows, bool extend)
{
    IndexSet next = extend ? m_selection : IndexSet();
    for (qsizetype r : rows)
        if (r < numberOfRows())
            next.add(r);
    if (!m_allowsMultipleSelection && next.count() > 1)
        next = IndexSet{rows.isEmpty() ? next.lastIndex() : rows.lastIndex()};
    if (next == m_selection)
        return;
    m_selection = next;
    if (!rows.isEmpty())
        m_anchorRow = rows.lastIndex();
    update();
    if (m_delegate)
        m_delegate->selectionDidChange(*this);
}

void TableView::deselectAll()
{
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    update();
    if (m_delegate)
        m_delegate->selectionDidChange(*this);
}

// ---- cells -----------------------------------------------------------------------------

Cell& TableView::preparedCellAtColumn(qsizetype column, qsizetype row)
{
    TableColumn* c = column >= 0 && column < qsizetype(m_columns.size()) ? m_columns[std::size_t(column)].get() : nullptr;
    // One prepared cell is kept, so the returned reference lasts until the next call. Working on a
    // copy keeps what the delegate changes for this row out of the column's prototype.
    m_preparedCell = c ? c->dataCell().copy() : std::make_unique<Cell>();
    m_preparedCell->setObjectValue(objectValueAt(column, row));
    m_preparedCell->setHighlighted(isRowSelected(row));
    // Called after the value and highlight are set, so the delegate can override both. The column
    // it receives is null when the index is out of range.
    if (m_delegate)
        m_delegate->willDisplayCell(*this, *m_preparedCell, c, row);
    return *m_preparedCell;
}

// ---- drops -------------------------------------------------------------------------------

namespace {

// Hands a dragging session's calls over the table to its drop methods, with
// the drag's place turned from Qt's coordinates into the table's.
class TableDropTarget : public DraggingDestination {
public:
    explicit TableDropTarget(TableView& table) : m_table(table) {}
    DragOperation draggingEntered(DraggingInfo& info) override
    {
        return m_table.draggingUpdated(&info, m_table.pointForWidgetPoint(info.draggingLocation()));
    }
    void draggingExited(DraggingInfo*) override { m_table.setDropRow(-1, false); }
    bool performDragOperation(DraggingInfo& info) override { return m_table.performDrop(&info); }

private:
    TableView& m_table;
};

} // namespace

void TableView::registerForDraggedTypes(const QStringList& types)
{
    if (types.isEmpty()) {
        // Unregistered before the target is destroyed, so that the registration does not outlive
        // the object it points to.
        ui::unregisterDraggedTypes(this);
        m_dropTarget.reset();
        return;
    }
    if (!m_dropTarget)
        m_dropTarget = std::make_unique<TableDropTarget>(*this);
    ui::registerForDraggedTypes(this, m_dropTarget.get(), types);
}

DragOperation TableView::draggingUpdated(DraggingInfo* info, Point p)
{
    // A drag left of the table still counts for the row beside it.
    const qsizetype row = rowAtPoint(Point{std::max(0.0, p.x), p.y});
    if (row < 0) {
        m_dropRow = p.y < 0 ? 0 : numberOfRows();
        m_dropOn = false;
    } else {
        const Rect r = rectOfRow(row);
        // The top quarter proposes a drop above the row, the middle half on it, the bottom quarter
        // below it. For row 2 at y 40, 20 high: y 43 gives between at 2, y 50 gives on 2, and y 56
        // gives between at 3. The max avoids dividing by zero.
        const double f = (p.y - r.minY()) / std::max(1.0, r.height());
        m_dropOn = f >= 0.25 && f < 0.75;
        m_dropRow = (!m_dropOn && f >= 0.75) ? row + 1 : row;
    }
    // The proposal is stored before the call, so a retarget through setDropRow overwrites it and
    // remains for performDrop.
    const DragOperation op = m_dataSource ? m_dataSource->validateDrop(*this, info, m_dropRow, m_dropOn) : 0;
    update();
    return op;
}

bool TableView::performDrop(DraggingInfo* info)
{
    const bool accepted = m_dataSource && m_dataSource->acceptDrop(*this, info, m_dropRow, m_dropOn);
    // Cleared after the data source has used it, whether or not it took the drop.
    m_dropRow = -1;
    update();
    return accepted;
}

void TableView::setDropRow(qsizetype row, bool dropOn)
{
    m_dropRow = row;
    m_dropOn = dropOn;
    update();
}

// ---- drawing --------------------------------------------------------------------------------

void TableView::drawRect(const Rect& dirtyRect)
{
    // Back to front: the selection goes over the background and the cells over both.
    drawBackgroundInClipRect(dirtyRect);
    highlightSelectionInClipRect(dirtyRect);
    const Range rows = rowsInRect(dirtyRect);
    for (qsizetype r = rows.location; r < rows.end(); ++r)
        drawRow(r, dirtyRect);
}

void TableView::drawBackgroundInClipRect(const Rect& clipRect)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->setFillColor(Color::colorWithWhite(1));
    c->fillRect(clipRect);
}

void TableView::highlightSelectionInClipRect(const Rect& clipRect)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->setFillColor(hasFocus() ? Color::colorWithSRGBRed(0.2, 0.45, 0.85) : Color::colorWithWhite(0.8));
    for (qsizetype r : m_selection) {
        const Rect rr = rectOfRow(r);
        if (rr.intersects(clipRect))
            c->fillRect(rr);
    }
}

void TableView::drawRow(qsizetype row, const Rect& clipRect)
{
    if (m_delegate && m_delegate->isGroupRow(*this, row)) {
        // A row view paints itself as a child widget, so the cell is skipped. Passing false keeps
        // drawing from creating views.
        if (viewAtColumn(0, row, false))
            return;
        const Rect f = frameOfCellAtColumn(0, row);
        preparedCellAtColumn(0, row).drawWithFrame(f, *this);
        return;
    }
    for (qsizetype c = 0; c < qsizetype(m_columns.size()); ++c) {
        if (m_columns[std::size_t(c)]->isHidden() || viewAtColumn(c, row, false))
            continue;
        const Rect f = frameOfCellAtColumn(c, row);
        // Tested before the cell is prepared, which spares a copy, a possible data source call and
        // a delegate call.
        if (!f.intersects(clipRect))
            continue;
        preparedCellAtColumn(c, row).drawWithFrame(f, *this);
    }
}

// ---- events --------------------------------------------------------------------------------------

void TableView::mouseDown(Event& event)
{
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    const qsizetype row = rowAtPoint(p);
    const qsizetype column = columnAtPoint(p);
    // Stored before any callback runs, so delegates and actions can read clickedRow and
    // clickedColumn.
    m_clickedRow = row;
    m_clickedColumn = column;
    if (row >= 0 && column >= 0 && m_delegate) {
        Cell& prepared = preparedCellAtColumn(column, row);
        const Rect frame = frameOfCellAtColumn(column, row);
        if ((prepared.hitTestForEvent(event, frame, *this) & CellHit::TrackableArea)
            && m_delegate->shouldTrackCell(*this, prepared, m_columns[std::size_t(column)].get(), row)) {
            // The cell tracks the press on its own copy (preparing another
            // cell meanwhile must not pull it away).
            std::unique_ptr<Cell> cell = prepared.copy();
            if (cell->trackMouse(event, frame, *this, true) && frame.containsPoint(mousePosition())) {
                // A toggled cell (a check box) gives its new state to the data source.
                if (cell->changesStateOnClick()) {
                    // The state moves on before both the commit and the action, so the action sees
                    // the new state. In a column that is not editable the action still runs, but
                    // nothing is stored.
                    cell->setNextState();
                    if (m_columns[std::size_t(column)]->isEditable())
                        commitValue(Value(qint64(cell->state())), column, row);
                }
                cell->sendAction();
            }
            // A tracked press ends here even if it was released outside the cell: it neither
            // changes the selection nor runs the table's action.
            return;
        }
    }
    const quint64 mods = event.modifierFlags;
    if (row < 0) {
        if (m_allowsEmptySelection)
            deselectAll();
    } else if (!m_delegate || m_delegate->shouldSelectRow(*this, row)) {
        if ((mods & ModifierFlag::Command) && m_allowsMultipleSelection) {
            // Edits the set directly, since selectRowIndexes can replace or extend but not take a
            // row away. The last selected row stays when an empty selection is not allowed.
            IndexSet next = m_selection;
            if (next.contains(row)) {
                if (next.count() > 1 || m_allowsEmptySelection)
                    next.remove(row);
            } else {
                next.add(row);
            }
            m_anchorRow = row;
            if (!(next == m_selection)) {
                m_selection = next;
                update();
                if (m_delegate)
                    m_delegate->selectionDidChange(*this);
            }
        } else if ((mods & ModifierFlag::Shift) && m_allowsMultipleSelection && m_anchorRow >= 0) {
            const qsizetype a = std::min(m_anchorRow, row);
            const qsizetype b = std::max(m_anchorRow, row);
            // selectRowIndexes moves the anchor to the last row of the range, so it is saved and
            // restored. From an anchor at 5, Shift at 8 selects 5 to 8, and Shift at 2 afterwards
            // selects 2 to 5.
            const qsizetype anchor = m_anchorRow;
            selectRowIndexes(IndexSet::fromRange(a, b - a + 1), false);
            m_anchorRow = anchor;
        } else {
            selectRowIndexes(IndexSet{row}, false);
        }
    }
    // The first press of a double click has already run the plain action. Without a double action,
    // the second one tries to edit a selected row's cell; editColumn turns down columns that are
    // not editable, and the action does not run in that case either.
    if (event.clickCount == 2 && m_doubleAction)
        m_doubleAction(*this);
    else if (event.clickCount == 2 && row >= 0 && column >= 0 && isRowSelected(row))
        editColumn(column, row, true);
    else if (m_action)
        m_action(*this);
}

std::shared_ptr<Menu> TableView::menuForEvent(const Event& event)
{
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    // Records the place for the menu's handlers and leaves the selection as it is.
    m_clickedRow = rowAtPoint(p);
    m_clickedColumn = columnAtPoint(p);
    return m_menu;
}

void TableView::keyDown(Event& event)
{
    if (event.keyCode == KeyCode::UpArrow || event.keyCode == KeyCode::DownArrow) {
        if (numberOfRows() == 0)
            return;
        const qsizetype current = selectedRow();
        // With nothing selected, Up starts at the last row and Down at the first (-1 + 1 = 0).
        // Otherwise the step starts from the last selected row, and the clamp below stops it at
        // either end.
        qsizetype next = event.keyCode == KeyCode::UpArrow ? (current < 0 ? numberOfRows() - 1 : current - 1)
                                                            : current + 1;
        next = std::clamp<qsizetype>(next, 0, numberOfRows() - 1);
        selectRowIndexes(IndexSet{next}, false);
        scrollRowToVisible(next);
        return;
    }
    View::keyDown(event);
}

} // namespace platform::ui
