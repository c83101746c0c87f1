#pragma once
// An outline: a table whose rows are the flattened tree of a data source's
// items (model objects compared by identity; the root is null). Children are
// asked only for expanded items, and only when the outline (re)loads; see
// TableView.h for the caching rules and batches.

#include "platform/ui/TableView.h"

namespace platform::ui {

class OutlineViewDataSource {
public:
    virtual ~OutlineViewDataSource() = default;
    virtual qsizetype numberOfChildrenOfItem(OutlineView& outline, const ObjectPtr& item) = 0;
    virtual ObjectPtr childOfItem(OutlineView& outline, qsizetype index, const ObjectPtr& item) = 0;
    virtual bool isItemExpandable(OutlineView& outline, const ObjectPtr& item) = 0;
    virtual Value objectValueForTableColumn(OutlineView& outline, TableColumn* column, const ObjectPtr& item)
    {
        (void)outline, (void)column, (void)item;
        return Value();
    }
    virtual void setObjectValue(OutlineView& outline, const Value& value, TableColumn* column, const ObjectPtr& item)
    {
        (void)outline, (void)value, (void)column, (void)item;
    }
    // childIndex −1: a drop on `item` itself.
    virtual DragOperation validateDrop(OutlineView& outline, DraggingInfo* info, const ObjectPtr& item,
                                       qsizetype childIndex)
    {
        (void)outline, (void)info, (void)item, (void)childIndex;
        return 0;
    }
    virtual bool acceptDrop(OutlineView& outline, DraggingInfo* info, const ObjectPtr& item, qsizetype childIndex)
    {
        (void)outline, (void)info, (void)item, (void)childIndex;
        return false;
    }
};

class OutlineView : public TableView {
    Q_OBJECT
public:
    explicit OutlineView(const Rect& frame = Rect(), QWidget* parent = nullptr);
    ~OutlineView() override;

    void setOutlineDataSource(OutlineViewDataSource* dataSource) { m_outlineDataSource = dataSource; }
    OutlineViewDataSource* outlineDataSource() const { return m_outlineDataSource; }

    // ---- items --------------------------------------------------------------
    ObjectPtr itemAtRow(qsizetype row) const;
    // −1 when the item is not shown.
    qsizetype rowForItem(const ObjectPtr& item) const;
    int levelForRow(qsizetype row) const;
    int levelForItem(const ObjectPtr& item) const;
    ObjectPtr parentForItem(const ObjectPtr& item) const;
    // The item's index among its parent's shown children, or −1.
    qsizetype childIndexForItem(const ObjectPtr& item) const;
    // Children of an item as cached (the root: null).
    qsizetype numberOfCachedChildren(const ObjectPtr& item) const;

    // ---- expansion --------------------------------------------------------------
    bool isItemExpanded(const ObjectPtr& item) const;
    // Null: the root (always expanded); expandChildren: the whole subtree.
    void expandItem(const ObjectPtr& item, bool expandChildren = false);
    void collapseItem(const ObjectPtr& item, bool collapseChildren = false);

    // ---- loading ------------------------------------------------------------------
    // Re-asks the item's own value, and with reloadChildren its children.
    void reloadItem(const ObjectPtr& item, bool reloadChildren = false);
    // Inside a batch: children at `indexes` (after insertion) of `parent`.
    void insertItemsAtIndexes(const IndexSet& indexes, const ObjectPtr& parent);
    void removeItemsAtIndexes(const IndexSet& indexes, const ObjectPtr& parent);
    void moveItemAtIndex(qsizetype from, const ObjectPtr& oldParent, qsizetype to, const ObjectPtr& newParent);

    // ---- geometry -------------------------------------------------------------------
    double indentationPerLevel() const { return m_indentation; }
    void setIndentationPerLevel(double points);
    // The outline column's cells move right by their level's indentation.
    Rect frameOfCellAtColumn(qsizetype column, qsizetype row) const override;
    // Where the disclosure triangle of a row is (empty: none).
    virtual Rect frameOfOutlineCellAtRow(qsizetype row) const;

    // ---- drops --------------------------------------------------------------------------
    // Proposals: the middle half of a row is a drop on its item; the edges
    // are between rows (at the level of the row below, or of the upper row);
    // below every row is the root at its child count.
    DragOperation draggingUpdated(DraggingInfo* info, Point point) override;
    bool performDrop(DraggingInfo* info) override;
    void setDropItem(const ObjectPtr& item, qsizetype childIndex);
    const ObjectPtr& dropItem() const { return m_dropItem; }
    qsizetype dropChildIndex() const { return m_dropChildIndex; }

    void mouseDown(Event& event) override;
    void drawRow(qsizetype row, const Rect& clipRect) override;

protected:
    Value fetchObjectValue(TableColumn* column, qsizetype row) override;
    void storeObjectValue(const Value& value, TableColumn* column, qsizetype row) override;
    void rebuildRows() override;

private:
    // Appends `item`'s children (when expanded) and their subtrees to `out`.
    void appendChildren(std::vector<Row>& out, const ObjectPtr& item, int level);
    // The row just past the subtree of `row`.
    qsizetype endOfSubtree(qsizetype row) const;
    // Rows of `parent`'s direct children (parent null: the root's).
    std::vector<qsizetype> childRows(const ObjectPtr& parent) const;
    // Row at which `parent`'s child number `index` goes (end of children
    // when index is past them); −1 when the parent is not shown expanded.
    qsizetype insertionRow(const ObjectPtr& parent, qsizetype index) const;
    bool isShownExpanded(const ObjectPtr& item) const;

    OutlineViewDataSource* m_outlineDataSource = nullptr;
    double m_indentation = 16;
    ObjectPtr m_dropItem;
    qsizetype m_dropChildIndex = -1;
    bool m_rootExpanded = true;
    // Expanded items, also those not shown now (they come back expanded).
    std::vector<ObjectPtr> m_expandedItems;
};

} // namespace platform::ui
