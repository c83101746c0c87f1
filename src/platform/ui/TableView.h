#pragma once
// Tables and outlines of our own, with the platform's caching rules.
//
// Row cache
//   A table asks its data source for the number of rows, and an outline for
//   the children of each expanded item, only when it (re)loads: reloadData
//   (everything), reloadItem (one item, optionally its children),
//   reloadDataForRowIndexes (the values of some rows). Cell values are asked
//   lazily once per row and column and then kept. insertRows/removeRows/
//   moveRow (tables) and insertItems/removeItems/moveItem (outlines) edit
//   the cache in place, asking only for the new rows. Such edits are meant
//   to run between beginUpdates and endUpdates; reloadData during such a
//   batch is ignored, so a model notification arriving in the middle of an
//   animated change cannot reload the view under it.
//
// Columns show cells (a copy of the column's data cell per row, filled by
// the data source and offered to the delegate before drawing) or, when the
// delegate makes views, view-based rows. Group rows span all columns.
//
// Mouse: a press selects (Command toggles, Shift extends), then the action
// runs; a double click runs the double action instead. A right press asks
// menuForEvent (the table's menu, with clickedRow set). Cells that want to
// track (delegate's shouldTrackCell) track the press themselves.
//
// Drops: registerForDraggedTypes makes the table a destination of dragging
// sessions (Dragging.h); as a drag moves over it, draggingUpdated turns the
// point into a proposal (on a row, between rows, or below all rows) that the
// data source validates and may retarget with setDropRow / setDropItem, and
// a drop runs performDrop, which hands the proposal to the data source.
//
// The table is flipped (row 0 at the top) and lives in a ScrollView.

#include "platform/Color.h"
#include "platform/IndexSet.h"
#include "platform/Object.h"
#include "platform/ui/Cell.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QLineEdit;

namespace platform::ui {

class TableView;
class OutlineView;

class TableColumn {
public:
    explicit TableColumn(const QString& identifier);
    const QString& identifier() const { return m_identifier; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    double width() const { return m_width; }
    void setWidth(double width);
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double width) { m_minWidth = width; setWidth(m_width); }
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double width) { m_maxWidth = width; setWidth(m_width); }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    // Whether the user may change the column's values in place.
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    // The prototype cell: each row draws a copy of it.
    Cell& dataCell() const { return *m_dataCell; }
    void setDataCell(std::unique_ptr<Cell> cell);

private:
    QString m_identifier;
    QString m_title;
    double m_width = 100;
    double m_minWidth = 10;
    double m_maxWidth = 1e6;
    bool m_hidden = false;
    bool m_editable = true;
    std::unique_ptr<Cell> m_dataCell;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual qsizetype numberOfRowsInTableView(TableView& table) = 0;
    virtual Value objectValueForTableColumn(TableView& table, TableColumn* column, qsizetype row)
    {
        (void)table, (void)column, (void)row;
        return Value();
    }
    // A value the user entered in place (typed text, a toggled cell's state).
    virtual void setObjectValue(TableView& table, const Value& value, TableColumn* column, qsizetype row)
    {
        (void)table, (void)value, (void)column, (void)row;
    }
    virtual DragOperation validateDrop(TableView& table, DraggingInfo* info, qsizetype row, bool dropOn)
    {
        (void)table, (void)info, (void)row, (void)dropOn;
        return DragOperationFlag::None;
    }
    virtual bool acceptDrop(TableView& table, DraggingInfo* info, qsizetype row, bool dropOn)
    {
        (void)table, (void)info, (void)row, (void)dropOn;
        return false;
    }
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // Last chance to dress the cell before it draws.
    virtual void willDisplayCell(TableView& table, Cell& cell, TableColumn* column, qsizetype row)
    {
        (void)table, (void)cell, (void)column, (void)row;
    }
    // A view for the cell (view-based rows); null: the column's cell draws.
    // The table owns the view it gets.
    virtual View* viewForTableColumn(TableView& table, TableColumn* column, qsizetype row)
    {
        (void)table, (void)column, (void)row;
        return nullptr;
    }
    // Negative: the table's row height.
    virtual double heightOfRow(TableView& table, qsizetype row) { (void)table, (void)row; return -1; }
    virtual bool isGroupRow(TableView& table, qsizetype row) { (void)table, (void)row; return false; }
    virtual bool shouldSelectRow(TableView& table, qsizetype row) { (void)table, (void)row; return true; }
    virtual bool shouldTrackCell(TableView& table, Cell& cell, TableColumn* column, qsizetype row)
    {
        (void)table, (void)cell, (void)column, (void)row;
        return false;
    }
    virtual void selectionDidChange(TableView& table) { (void)table; }
    // The table stops showing a view it got from viewForTableColumn (a
    // reload, a removed row). True: the delegate keeps it for later (its
    // own row cache), so the table only hides it; false: the table deletes it.
    virtual bool keepsDiscardedView(TableView& table, View* view) { (void)table, (void)view; return false; }
};

class TableView : public View {
    Q_OBJECT
public:
    explicit TableView(const Rect& frame = Rect(), QWidget* parent = nullptr);
    ~TableView() override;

    bool isFlipped() const override { return true; }

    void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDelegate(TableViewDelegate* delegate) { m_delegate = delegate; }
    TableViewDelegate* delegate() const { return m_delegate; }

    // ---- columns --------------------------------------------------------------
    TableColumn* addTableColumn(std::unique_ptr<TableColumn> column);
    void removeTableColumn(TableColumn* column);
    const std::vector<std::unique_ptr<TableColumn>>& tableColumns() const { return m_columns; }
    TableColumn* tableColumnWithIdentifier(const QString& identifier) const;
    qsizetype columnIndex(const TableColumn* column) const;

    // ---- rows -------------------------------------------------------------------
    qsizetype numberOfRows() const { return qsizetype(m_rows.size()); }
    virtual void reloadData();
    void reloadDataForRowIndexes(const IndexSet& rows, const IndexSet& columns);
    // Asks for the row count again, keeping the cached rows it still has
    // (rows are added or dropped at the end). Tables only.
    void noteNumberOfRowsChanged();
    // Asks the delegate for these rows' heights again.
    void noteHeightOfRowsWithIndexesChanged(const IndexSet& rows);
    void beginUpdates();
    void endUpdates();
    bool isInUpdates() const { return m_updateDepth > 0; }
    void insertRowsAtIndexes(const IndexSet& rows);
    void removeRowsAtIndexes(const IndexSet& rows);
    void moveRowAtIndex(qsizetype from, qsizetype to);
    // The cached value of a cell (asked from the data source once).
    Value objectValueAt(qsizetype column, qsizetype row);
    // The view of a view-based cell, made when asked to.
    View* viewAtColumn(qsizetype column, qsizetype row, bool makeIfNecessary);

    // ---- geometry -----------------------------------------------------------------
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    Size intercellSpacing() const { return m_intercellSpacing; }
    void setIntercellSpacing(Size spacing);
    // The colour of the lines between rows, for the row views that draw them.
    const Color& gridColor() const { return m_gridColor; }
    void setGridColor(const Color& color) { m_gridColor = color; }
    Rect rectOfRow(qsizetype row) const;
    Rect rectOfColumn(qsizetype column) const;
    virtual Rect frameOfCellAtColumn(qsizetype column, qsizetype row) const;
    qsizetype rowAtPoint(Point point) const;
    qsizetype columnAtPoint(Point point) const;
    // Rows whose rectangles meet `rect` (location, length).
    Range rowsInRect(const Rect& rect) const;
    // Sizes the table to its rows and the enclosing clip's width.
    void tile();
    void scrollRowToVisible(qsizetype row);

    // ---- selection -------------------------------------------------------------------
    const IndexSet& selectedRowIndexes() const { return m_selection; }
    virtual void selectRowIndexes(const IndexSet& rows, bool extend);
    void deselectAll();
    // Drops the rows the delegate calls group rows from the selection (they
    // are titles); true when the selection changed.
    bool removeGroupRowsFromSelection();
    // The last selected row, or −1.
    qsizetype selectedRow() const { return m_selection.lastIndex(); }
    bool isRowSelected(qsizetype row) const { return m_selection.contains(row); }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }

    // ---- actions ------------------------------------------------------------------------
    using Action = std::function<void(TableView& sender)>;
    void setAction(Action action) { m_action = std::move(action); }
    void setDoubleAction(Action action) { m_doubleAction = std::move(action); }
    const Action& doubleAction() const { return m_doubleAction; }
    // The row and column of the last click (−1 outside).
    qsizetype clickedRow() const { return m_clickedRow; }
    qsizetype clickedColumn() const { return m_clickedColumn; }
    void setMenu(std::shared_ptr<Menu> menu) { m_menu = std::move(menu); }
    const std::shared_ptr<Menu>& menu() const { return m_menu; }

    // ---- cells ----------------------------------------------------------------------------
    // The column's cell for a row, filled and offered to the delegate.
    virtual Cell& preparedCellAtColumn(qsizetype column, qsizetype row);

    // ---- editing in place ----------------------------------------------------------------
    // Opens a line editor over the cell (selecting all its text when asked).
    // Return or leaving the editor commits through the data source; Escape
    // cancels. A double click on an editable cell edits it when the table
    // has no double action.
    void editColumn(qsizetype column, qsizetype row, bool selectAll);
    bool isEditing() const { return m_editedRow >= 0; }
    qsizetype editedRow() const { return m_editedRow; }
    qsizetype editedColumn() const { return m_editedColumn; }
    // The line editor while editing (for its look), else null.
    QLineEdit* fieldEditor() const { return m_fieldEditor; }
    // Ends editing, keeping (commit) or dropping what was typed.
    void endEditing(bool commit);

    // ---- drops ------------------------------------------------------------------------------
    // Takes drags whose pasteboard offers one of `types`; an empty list ends it.
    void registerForDraggedTypes(const QStringList& types);
    // Proposes a drop at a point of the table, lets the data source validate
    // it and answers the operation. The target stays for performDrop.
    virtual DragOperation draggingUpdated(DraggingInfo* info, Point point);
    virtual bool performDrop(DraggingInfo* info);
    // For the data source, while validating: retargets the drop.
    void setDropRow(qsizetype row, bool dropOn);
    qsizetype dropRow() const { return m_dropRow; }
    bool isDropOn() const { return m_dropOn; }

    // ---- drawing and events ----------------------------------------------------------------
    void drawRect(const Rect& dirtyRect) override;
    virtual void drawBackgroundInClipRect(const Rect& clipRect);
    virtual void highlightSelectionInClipRect(const Rect& clipRect);
    virtual void drawRow(qsizetype row, const Rect& clipRect);
    void mouseDown(Event& event) override;
    std::shared_ptr<Menu> menuForEvent(const Event& event) override;
    void keyDown(Event& event) override;
    bool acceptsFirstResponder() const override { return true; }

protected:
    struct Row {
        ObjectPtr item;    // outlines
        ObjectPtr parent;  // outlines; null: the root
        int level = 0;
        bool expanded = false;
        bool expandable = false;
        std::vector<std::optional<Value>> values;  // per column, lazily
        // Per column, view-based rows; guarded, since a delegate that keeps
        // its views may delete them before the table forgets them.
        std::vector<QPointer<View>> views;
    };
    // Asks the data source for what a row shows (outlines: an item's value).
    virtual Value fetchObjectValue(TableColumn* column, qsizetype row);
    // Hands a value entered in place to the data source.
    virtual void storeObjectValue(const Value& value, TableColumn* column, qsizetype row);
    // Stores an entered value and forgets the cached one.
    void commitValue(const Value& value, qsizetype column, qsizetype row);
    // Rebuilds the whole cache from the data source.
    virtual void rebuildRows();
    void discardRowViews(Row& row);
    void discardView(QPointer<View>& view);
    void rowsDidChange();
    void layoutRowViews();
    void shiftSelection(qsizetype start, qsizetype delta);
    double heightOfRowAt(qsizetype row) const;

    std::vector<Row> m_rows;
    std::vector<double> m_rowTops;  // y of each row, plus the end

private:
    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_delegate = nullptr;
    std::vector<std::unique_ptr<TableColumn>> m_columns;
    std::unique_ptr<Cell> m_preparedCell;
    IndexSet m_selection;
    qsizetype m_anchorRow = -1;
    qsizetype m_clickedRow = -1;
    qsizetype m_clickedColumn = -1;
    qsizetype m_dropRow = -1;
    bool m_dropOn = false;
    int m_updateDepth = 0;
    qsizetype m_editedRow = -1;
    qsizetype m_editedColumn = -1;
    QLineEdit* m_fieldEditor = nullptr;
    double m_rowHeight = 17;
    Size m_intercellSpacing{3, 2};
    Color m_gridColor = Color::colorWithWhite(0.9);
    bool m_allowsMultipleSelection = false;
    bool m_allowsEmptySelection = true;
    Action m_action;
    Action m_doubleAction;
    std::shared_ptr<Menu> m_menu;
    std::unique_ptr<DraggingDestination> m_dropTarget;
};

} // namespace platform::ui
