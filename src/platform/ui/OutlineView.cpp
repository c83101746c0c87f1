/*
 * Shows a tree of items as the rows of a table. The visible part of the tree is kept flat in
 * m_rows, in depth-first order: each row knows its level and parent, and an item's shown
 * descendants are the run of deeper rows right after it. m_expandedItems separately remembers
 * which items are expanded, so that rows built anew from the data source open the same way.
 * Expanding, collapsing, reloading, inserting, removing and moving splice runs in m_rows, shift
 * the selection to match and finish with rowsDidChange. Geometry, drawing, clicks and drops are
 * then worked out from the levels.
 */
#include "platform/ui/OutlineView.h"

#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"

#include <algorithm>
#include <iterator>

namespace platform::ui {

namespace {
// Room the outline column keeps for the disclosure triangle.
constexpr double kDisclosureWidth = 12;
} // namespace

OutlineView::OutlineView(const Rect& frame, QWidget* parent) : TableView(frame, parent) {}

OutlineView::~OutlineView() = default;

// ---- items ----------------------------------------------------------------------

ObjectPtr OutlineView::itemAtRow(qsizetype row) const
{
    return row >= 0 && row < numberOfRows() ? m_rows[std::size_t(row)].item : nullptr;
}

// A linear search, so the row number holds only until the next splice of m_rows. Should an item be
// listed twice, the first row wins. The null item (the root) has no row and gives -1.
qsizetype OutlineView::rowForItem(const ObjectPtr& item) const
{
    if (!item)
        return -1;
    for (qsizetype r = 0; r < numberOfRows(); ++r)
        if (m_rows[std::size_t(r)].item == item)
            return r;
    return -1;
}

int OutlineView::levelForRow(qsizetype row) const
{
    return row >= 0 && row < numberOfRows() ? m_rows[std::size_t(row)].level : -1;
}

int OutlineView::levelForItem(const ObjectPtr& item) const { return levelForRow(rowForItem(item)); }

// Null means either a top-level item or one that has no row; rowForItem tells the two apart.
ObjectPtr OutlineView::parentForItem(const ObjectPtr& item) const
{
    const qsizetype r = rowForItem(item);
    return r >= 0 ? m_rows[std::size_t(r)].parent : nullptr;
}

// Returns the row after the last descendant, found by levels alone, so it works whatever the
// expanded flags say. With levels 0, 1, 2, 1, 0, row 1 gives 3 and row 0 gives 4. The row must be
// a valid one.
qsizetype OutlineView::endOfSubtree(qsizetype row) const
{
    qsizetype r = row + 1;
    while (r < numberOfRows() && m_rows[std::size_t(r)].level > m_rows[std::size_t(row)].level)
        ++r;
    return r;
}

// Whether the item's children have rows now. This differs from isItemExpanded, which also holds
// for a remembered item that is hidden under a collapsed parent.
bool OutlineView::isShownExpanded(const ObjectPtr& item) const
{
    if (!item)
        return m_rootExpanded;
    const qsizetype r = rowForItem(item);
    return r >= 0 && m_rows[std::size_t(r)].expanded;
}

std::vector<qsizetype> OutlineView::childRows(const ObjectPtr& parent) const
{
    std::vector<qsizetype> rows;
    if (!isShownExpanded(parent))
        return rows;
    qsizetype start = 0, end = numberOfRows();
    int level = 0;
    if (parent) {
        // The row exists here: isShownExpanded has already turned away a parent without one.
        const qsizetype pr = rowForItem(parent);
        start = pr + 1;
        end = endOfSubtree(pr);
        level = m_rows[std::size_t(pr)].level + 1;
    }
    // Deeper rows in the range are grandchildren and beyond, so the level test passes over them.
    for (qsizetype r = start; r < end; ++r)
        if (m_rows[std::size_t(r)].level == level)
            rows.push_back(r);
    return rows;
}

// The position among the siblings, not the row: with top-level items at rows 0, 3 and 4, the item
// at row 3 has index 1.
qsizetype OutlineView::childIndexForItem(const ObjectPtr& item) const
{
    const qsizetype r = rowForItem(item);
    if (r < 0)
        return -1;
    const auto rows = childRows(m_rows[std::size_t(r)].parent);
    const auto it = std::find(rows.begin(), rows.end(), r);
    return it == rows.end() ? -1 : qsizetype(it - rows.begin());
}

// Counts child rows in m_rows without asking the data source, so a collapsed item gives 0 even if
// it has children.
qsizetype OutlineView::numberOfCachedChildren(const ObjectPtr& item) const { return qsizetype(childRows(item).size()); }

// The row where a child with this index belongs, or -1 when the parent's children are not shown.
// An index outside the present children, negative ones included, means after the last child and
// its whole subtree.
qsizetype OutlineView::insertionRow(const ObjectPtr& parent, qsizetype index) const
{
    if (!isShownExpanded(parent))
        return -1;
    const auto rows = childRows(parent);
    if (index >= 0 && index < qsizetype(rows.size()))
        return rows[std::size_t(index)];
    return parent ? endOfSubtree(rowForItem(parent)) : numberOfRows();
}

// ---- loading ----------------------------------------------------------------------

void OutlineView::appendChildren(std::vector<Row>& out, const ObjectPtr& item, int level)
{
    if (!m_outlineDataSource)
        return;
    const qsizetype n = m_outlineDataSource->numberOfChildrenOfItem(*this, item);
    for (qsizetype i = 0; i < n; ++i) {
        Row row;
        row.item = m_outlineDataSource->childOfItem(*this, i, item);
        row.parent = item;
        row.level = level;
        row.expandable = row.item && m_outlineDataSource->isItemExpandable(*this, row.item);
        row.expanded = row.expandable && isItemExpanded(row.item);
        // Copied out because the row is moved away next, and because the recursion grows the
        // vector, which could leave a reference into it dangling.
        const ObjectPtr child = row.item;
        const bool expanded = row.expanded;
        out.push_back(std::move(row));
        if (expanded)
            appendChildren(out, child, level + 1);
    }
}

// Leaves m_expandedItems alone, so expansion survives as long as the data source hands back equal
// ObjectPtrs. Calling rowsDidChange is left to the caller.
void OutlineView::rebuildRows()
{
    for (Row& row : m_rows)
        discardRowViews(row);
    m_rows.clear();
    appendChildren(m_rows, nullptr, 0);
}

Value OutlineView::fetchObjectValue(TableColumn* column, qsizetype row)
{
    return m_outlineDataSource ? m_outlineDataSource->objectValueForTableColumn(*this, column, itemAtRow(row))
                               : Value();
}

void OutlineView::storeObjectValue(const Value& value, TableColumn* column, qsizetype row)
{
    if (m_outlineDataSource)
        m_outlineDataSource->setObjectValue(*this, value, column, itemAtRow(row));
}

void OutlineView::reloadItem(const ObjectPtr& item, bool reloadChildren)
{
    if (!item) {
        // The root: everything (also inside a batch, as the caller asked for it).
        rebuildRows();
        rowsDidChange();
        return;
    }
    // An item without a row has nothing loaded to refresh; its data is read when its parent is
    // expanded.
    const qsizetype r = rowForItem(item);
    if (r < 0)
        return;
    Row& row = m_rows[std::size_t(r)];
    for (auto& v : row.values)
        v.reset();
    discardRowViews(row);
    if (m_outlineDataSource)
        row.expandable = m_outlineDataSource->isItemExpandable(*this, item);
    if (reloadChildren && row.expanded) {
        const qsizetype end = endOfSubtree(r);
        for (qsizetype i = r + 1; i < end; ++i)
            discardRowViews(m_rows[std::size_t(i)]);
        m_rows.erase(m_rows.begin() + r + 1, m_rows.begin() + end);
        // The old children leave and the new ones arrive as two separate shifts. If the item is at
        // row 2 and its subtree ends at 6, rows 3 to 5 go (-3 from row 6); four new rows then
        // shift by +4 from row 3.
        shiftSelection(end, -(end - r - 1));
        std::vector<Row> children;
        appendChildren(children, item, m_rows[std::size_t(r)].level + 1);
        shiftSelection(r + 1, qsizetype(children.size()));
        m_rows.insert(m_rows.begin() + r + 1, std::make_move_iterator(children.begin()),
                      std::make_move_iterator(children.end()));
    }
    rowsDidChange();
}

// The data source must already contain the new items, since they are asked for by their final
// indexes. Under a collapsed parent nothing is done: expanding it reads the children afresh.
void OutlineView::insertItemsAtIndexes(const IndexSet& indexes, const ObjectPtr& parent)
{
    if (!m_outlineDataSource || !isShownExpanded(parent))
        return;
    const int level = parent ? levelForItem(parent) + 1 : 0;
    for (qsizetype index : indexes) {
        // Worked out again for each index, because the rows inserted before it already count as
        // children. Inserting 1 and 2 under a parent with two children puts the second new item
        // right after the first, ahead of the old second child.
        const qsizetype at = insertionRow(parent, index);
        if (at < 0)
            break;
        std::vector<Row> block(1);
        block[0].item = m_outlineDataSource->childOfItem(*this, index, parent);
        block[0].parent = parent;
        block[0].level = level;
        block[0].expandable = block[0].item && m_outlineDataSource->isItemExpandable(*this, block[0].item);
        block[0].expanded = block[0].expandable && isItemExpanded(block[0].item);
        if (block[0].expanded)
            appendChildren(block, block[0].item, level + 1);
        shiftSelection(at, qsizetype(block.size()));
        m_rows.insert(m_rows.begin() + at, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    }
    rowsDidChange();
}

void OutlineView::removeItemsAtIndexes(const IndexSet& indexes, const ObjectPtr& parent)
{
    // Empty when the parent is collapsed or hidden, so no row is removed then.
    const auto rows = childRows(parent);
    const IndexSet before = selectedRowIndexes();
    // From the highest index down: removing a subtree moves only the rows after it, so the lower
    // row numbers in `rows` stay valid.
    for (auto it = indexes.indexes().rbegin(); it != indexes.indexes().rend(); ++it) {
        if (*it >= qsizetype(rows.size()))
            continue;
        const qsizetype r = rows[std::size_t(*it)];
        const qsizetype end = endOfSubtree(r);
        for (qsizetype i = r; i < end; ++i) {
            discardRowViews(m_rows[std::size_t(i)]);
            // Removed items forget their expansion (and are not kept alive by it).
            std::erase(m_expandedItems, m_rows[std::size_t(i)].item);
        }
        m_rows.erase(m_rows.begin() + r, m_rows.begin() + end);
        shiftSelection(end, -(end - r));
    }
    rowsDidChange();
    // The comparison is of row numbers, not items, so a selection that merely moved to other rows
    // is reported too.
    if (!(before == selectedRowIndexes()) && delegate())
        delegate()->selectionDidChange(*this);
}

// `to` counts among the children left after the item was taken out: moving 0 to 2 among A, B, C
// gives B, C, A. The data source is not asked, as the rows themselves move along with their
// subtree.
void OutlineView::moveItemAtIndex(qsizetype from, const ObjectPtr& oldParent, qsizetype to, const ObjectPtr& newParent)
{
    const auto rows = childRows(oldParent);
    if (from < 0 || from >= qsizetype(rows.size()))
        return;
    const qsizetype r = rows[std::size_t(from)];
    const qsizetype end = endOfSubtree(r);
    // Offsets from the moved row, noted before the rows are taken out, so the selection can be put
    // back wherever the block lands.
    std::vector<qsizetype> selectedOffsets;
    for (qsizetype i = r; i < end; ++i)
        if (isRowSelected(i))
            selectedOffsets.push_back(i - r);
    std::vector<Row> block(std::make_move_iterator(m_rows.begin() + r), std::make_move_iterator(m_rows.begin() + end));
    m_rows.erase(m_rows.begin() + r, m_rows.begin() + end);
    shiftSelection(end, -(end - r));

    const qsizetype at = insertionRow(newParent, to);
    if (at < 0) {
        // Moved under a collapsed (or hidden) parent: no longer shown.
        for (Row& row : block)
            discardRowViews(row);
        rowsDidChange();
        return;
    }
    // Worked out after the removal, when newParent may have another row. The whole block shifts by
    // the same amount: an item of level 3 moved under a level 0 parent gets -2, and its children
    // go from 4 to 2.
    const int delta = (newParent ? levelForItem(newParent) + 1 : 0) - block.front().level;
    // Just the top row changes parent; the rows below it still hang from items inside the block.
    block.front().parent = newParent;
    for (Row& row : block)
        row.level += delta;
    const qsizetype count = qsizetype(block.size());
    shiftSelection(at, count);
    m_rows.insert(m_rows.begin() + at, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    for (qsizetype off : selectedOffsets)
        selectRowIndexes(IndexSet{at + off}, true);
    rowsDidChange();
}

// ---- expansion ------------------------------------------------------------------------

bool OutlineView::isItemExpanded(const ObjectPtr& item) const
{
    if (!item)
        return true;
    const auto& list = m_expandedItems;
    return std::find(list.begin(), list.end(), item) != list.end();
}

void OutlineView::expandItem(const ObjectPtr& item, bool expandChildren)
{
    if (item) {
        const qsizetype r = rowForItem(item);
        const bool expandable = r >= 0 ? m_rows[std::size_t(r)].expandable
                                       : (m_outlineDataSource && m_outlineDataSource->isItemExpandable(*this, item));
        if (!expandable)
            return;
        // Remembered even if the item has no row yet, so that it opens as soon as its parent's
        // children are built.
        auto& list = m_expandedItems;
        if (std::find(list.begin(), list.end(), item) == list.end())
            list.push_back(item);
        // The flag check keeps the children from being inserted twice when the item is already
        // open.
        if (r >= 0 && !m_rows[std::size_t(r)].expanded) {
            m_rows[std::size_t(r)].expanded = true;
            std::vector<Row> children;
            appendChildren(children, item, m_rows[std::size_t(r)].level + 1);
            shiftSelection(r + 1, qsizetype(children.size()));
            m_rows.insert(m_rows.begin() + r + 1, std::make_move_iterator(children.begin()),
                          std::make_move_iterator(children.end()));
        }
    }
    if (expandChildren) {
        // Collected as items first, because each expansion inserts rows and would make the
        // remaining row numbers wrong.
        std::vector<ObjectPtr> children;
        for (qsizetype r : childRows(item))
            children.push_back(m_rows[std::size_t(r)].item);
        for (const ObjectPtr& child : children)
            expandItem(child, true);
    }
    rowsDidChange();
}

void OutlineView::collapseItem(const ObjectPtr& item, bool collapseChildren)
{
    if (!item)
        return;
    auto& list = m_expandedItems;
    const qsizetype r = rowForItem(item);
    // Descendants are read from the rows, so this must come before the rows are erased. Without
    // collapseChildren they stay remembered, and expanding the item again restores the subtree as
    // it was.
    if (collapseChildren && r >= 0) {
        const qsizetype end = endOfSubtree(r);
        for (qsizetype i = r + 1; i < end; ++i)
            std::erase(list, m_rows[std::size_t(i)].item);
    }
    std::erase(list, item);
    if (r >= 0 && m_rows[std::size_t(r)].expanded) {
        m_rows[std::size_t(r)].expanded = false;
        const qsizetype end = endOfSubtree(r);
        for (qsizetype i = r + 1; i < end; ++i)
            discardRowViews(m_rows[std::size_t(i)]);
        m_rows.erase(m_rows.begin() + r + 1, m_rows.begin() + end);
        shiftSelection(end, -(end - r - 1));
    }
    rowsDidChange();
}

// ---- geometry ---------------------------------------------------------------------------

void OutlineView::setIndentationPerLevel(double points)
{
    // Negative values become 0, so deeper rows never start left of their parents.
    m_indentation = std::max(0.0, points);
    rowsDidChange();
}

Rect OutlineView::frameOfCellAtColumn(qsizetype column, qsizetype row) const
{
    Rect f = TableView::frameOfCellAtColumn(column, row);
    // Just the outline column is indented; group rows keep the full width.
    if (column != 0 || f.isEmpty() || (delegate() && delegate()->isGroupRow(const_cast<OutlineView&>(*this), row)))
        return f;
    // The cell starts where the triangle's room ends: at level 2 with 10 points per level, 2 * 10
    // + 12 = 32. The width is cut by the same amount, down to 0 in a narrow column.
    const double indent = levelForRow(row) * m_indentation + kDisclosureWidth;
    return Rect(f.minX() + indent, f.minY(), std::max(0.0, f.width() - indent), f.height());
}

// Empty for rows that cannot expand and for rows out of range; mouseDown and drawRow rely on this
// to skip the triangle.
Rect OutlineView::frameOfOutlineCellAtRow(qsizetype row) const
{
    if (row < 0 || row >= numberOfRows() || !m_rows[std::size_t(row)].expandable)
        return Rect();
    const Rect r = rectOfRow(row);
    const Rect c = rectOfColumn(0);
    return Rect(c.minX() + levelForRow(row) * m_indentation, r.minY(), kDisclosureWidth, r.height());
}

// ---- drops ---------------------------------------------------------------------------------

DragOperation OutlineView::draggingUpdated(DraggingInfo* info, Point p)
{
    // A pointer left of the view is treated as at its left edge, so it still finds the row at its
    // height.
    const qsizetype row = rowAtPoint(Point{std::max(0.0, p.x), p.y});
    if (row < 0) {
        // Above or below every row: the root, at its start or its end.
        m_dropItem = nullptr;
        m_dropChildIndex = p.y < 0 ? 0 : numberOfCachedChildren(nullptr);
    } else {
        const Row& r = m_rows[std::size_t(row)];
        const Rect rect = rectOfRow(row);
        // The height within the row, from 0 to 1, picks the target. In a row of height 20 starting
        // at 40, y = 44 gives 0.2 (before the item), 50 gives 0.5 (onto it) and 56 gives 0.8
        // (after it).
        const double f = (p.y - rect.minY()) / std::max(1.0, rect.height());
        if (f >= 0.25 && f < 0.75) {
            m_dropItem = r.item;
            // -1 stands for a drop on the item itself rather than between its children.
            m_dropChildIndex = -1;
        } else if (f < 0.25) {
            m_dropItem = r.parent;
            m_dropChildIndex = childIndexForItem(r.item);
        } else if (r.expanded && numberOfCachedChildren(r.item) > 0) {
            m_dropItem = r.item;
            m_dropChildIndex = 0;
        } else {
            m_dropItem = r.parent;
            m_dropChildIndex = childIndexForItem(r.item) + 1;
        }
    }
    const DragOperation op =
        m_outlineDataSource ? m_outlineDataSource->validateDrop(*this, info, m_dropItem, m_dropChildIndex) : 0;
    update();
    return op;
}

bool OutlineView::performDrop(DraggingInfo* info)
{
    const bool accepted =
        m_outlineDataSource && m_outlineDataSource->acceptDrop(*this, info, m_dropItem, m_dropChildIndex);
    // The target is cleared whether or not the drop was accepted.
    m_dropItem = nullptr;
    m_dropChildIndex = -1;
    update();
    return accepted;
}

void OutlineView::setDropItem(const ObjectPtr& item, qsizetype childIndex)
{
    m_dropItem = item;
    m_dropChildIndex = childIndex;
    update();
}

// ---- events and drawing ----------------------------------------------------------------------

void OutlineView::mouseDown(Event& event)
{
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    const qsizetype row = rowAtPoint(p);
    if (row >= 0 && frameOfOutlineCellAtRow(row).containsPoint(p)) {
        // Held by value, as expanding or collapsing changes m_rows. With Option the whole subtree
        // follows. A click on the triangle ends here and does not reach the table's own handling.
        const ObjectPtr item = itemAtRow(row);
        if (isItemExpanded(item))
            collapseItem(item, (event.modifierFlags & ModifierFlag::Option) != 0);
        else
            expandItem(item, (event.modifierFlags & ModifierFlag::Option) != 0);
        return;
    }
    TableView::mouseDown(event);
}

void OutlineView::drawRow(qsizetype row, const Rect& clipRect)
{
    const Rect d = frameOfOutlineCellAtRow(row);
    Context* c = Context::current();
    if (c && !d.isEmpty()) {
        // A small triangle: pointing right when collapsed, down when expanded.
        BezierPath triangle;
        const double cx = d.midX(), cy = d.midY();
        // A non-empty frame means the row is in range, so it can be indexed directly.
        if (m_rows[std::size_t(row)].expanded) {
            triangle.moveToPoint(Point{cx - 4, cy - 2});
            triangle.lineToPoint(Point{cx + 4, cy - 2});
            triangle.lineToPoint(Point{cx, cy + 3});
        } else {
            triangle.moveToPoint(Point{cx - 2, cy - 4});
            triangle.lineToPoint(Point{cx + 3, cy});
            triangle.lineToPoint(Point{cx - 2, cy + 4});
        }
        triangle.closePath();
        c->setFillColor(Color::colorWithWhite(0.45));
        c->fillPath(triangle);
    }
    TableView::drawRow(row, clipRect);
}

} // namespace platform::ui
