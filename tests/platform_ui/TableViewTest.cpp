/*
 * Checks table, outline and scroll views against small in-memory models, mostly by counting how
 * often a view asks its data source. A view caches counts, values and tree items after reloadData,
 * so a test changes the model and then tells the view of the same change, with indexes that fit
 * the state at that moment. Mouse tests send widget events straight to the view, and cell tracking
 * takes its later events from an EventScript queued before the press. Data sources and delegates
 * are passed by address, so they are declared before the view and outlive it.
 */
#include "platform/ui/OutlineView.h"

#include "platform/Menu.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/ScrollView.h"

#include "SendEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

using namespace platform;
using namespace platform::ui;

namespace {

// The counters are public so that a test can tell a cached answer from a new question to the
// model.
class Rows : public TableViewDataSource {
public:
    QStringList rows;
    int countCalls = 0;
    int valueCalls = 0;
    qsizetype numberOfRowsInTableView(TableView&) override
    {
        ++countCalls;
        return rows.size();
    }
    Value objectValueForTableColumn(TableView&, TableColumn*, qsizetype row) override
    {
        ++valueCalls;
        // QStringList::value gives an empty string for a row out of range, so a stale index shows
        // up as a wrong value and not as a crash.
        return Value(rows.value(row));
    }
};

// One name column over the rows, loaded.
void showRows(TableView& table, TableViewDataSource& source)
{
    table.addTableColumn(std::make_unique<TableColumn>(QStringLiteral("name")));
    table.setDataSource(&source);
    table.reloadData();
}

// Reading goes through the table's cache, so a call also fills it. Some tests call this just for
// that effect and ignore the result.
QStringList shownValues(TableView& table)
{
    QStringList values;
    for (qsizetype r = 0; r < table.numberOfRows(); ++r)
        values << table.objectValueAt(0, r).toString();
    return values;
}

// Nodes hold their children by shared pointer and have no link to the parent, so there is no cycle
// and a node is freed once its last holder lets go.
struct Node : Object {
    explicit Node(const QString& n) : name(n) {}
    QString name;
    std::vector<std::shared_ptr<Node>> children;
};
using NodePtr = std::shared_ptr<Node>;

NodePtr node(const QString& name, std::vector<NodePtr> children = {})
{
    auto n = std::make_shared<Node>(name);
    n->children = std::move(children);
    return n;
}

class Tree : public OutlineViewDataSource {
public:
    NodePtr root = node(QStringLiteral("root"));
    int childrenCalls = 0;
    int childCalls = 0;
    struct Proposal {
        ObjectPtr item;
        qsizetype index;
    };
    // Optional because a null item is a valid proposal meaning the root; an empty optional means
    // validateDrop was not called.
    std::optional<Proposal> lastProposal;

    // A null item stands for the root, which is not shown as a row. The cast relies on this source
    // handing out nothing but Nodes.
    Node& nodeOf(const ObjectPtr& item) { return item ? static_cast<Node&>(*item) : *root; }
    qsizetype numberOfChildrenOfItem(OutlineView&, const ObjectPtr& item) override
    {
        ++childrenCalls;
        return qsizetype(nodeOf(item).children.size());
    }
    ObjectPtr childOfItem(OutlineView&, qsizetype index, const ObjectPtr& item) override
    {
        ++childCalls;
        // at() throws for a bad index, so an outline that asks past the child count fails the test
        // at once.
        return nodeOf(item).children.at(std::size_t(index));
    }
    bool isItemExpandable(OutlineView&, const ObjectPtr& item) override { return !nodeOf(item).children.empty(); }
    Value objectValueForTableColumn(OutlineView&, TableColumn*, const ObjectPtr& item) override
    {
        return Value(nodeOf(item).name);
    }
    DragOperation validateDrop(OutlineView&, DraggingInfo*, const ObjectPtr& item, qsizetype index) override
    {
        lastProposal = Proposal{item, index};
        // The drop test expects draggingUpdated to return this same value, which shows that the
        // answer is passed on unchanged.
        return 4;
    }
};

// One name column over the tree, loaded.
void showTree(OutlineView& outline, Tree& tree)
{
    outline.addTableColumn(std::make_unique<TableColumn>(QStringLiteral("name")));
    outline.setOutlineDataSource(&tree);
    outline.reloadData();
}

// "name@level" for every row.
QStringList shownTree(OutlineView& outline)
{
    QStringList rows;
    // Rows and levels are read from the outline and not from the tree, so the list shows what the
    // outline has cached.
    for (qsizetype r = 0; r < outline.numberOfRows(); ++r)
        rows << QStringLiteral("%1@%2").arg(static_cast<Node&>(*outline.itemAtRow(r)).name).arg(outline.levelForRow(r));
    return rows;
}

} // namespace

TEST(TableViews, ReloadDataIsIgnoredInsideABatchAndEditsKeepTheRowCache)
{
    Rows source;
    source.rows = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    TableView table(Rect(0, 0, 200, 100));
    showRows(table, source);
    EXPECT_EQ(source.countCalls, 1);
    EXPECT_EQ(shownValues(table), source.rows);
    EXPECT_EQ(source.valueCalls, 3);
    EXPECT_EQ(shownValues(table), source.rows);
    EXPECT_EQ(source.valueCalls, 3);  // cached
    table.selectRowIndexes(IndexSet{1}, false);

    // Each edit uses indexes as they stand after the one before. From a, b, c: x goes in at 1 (a,
    // x, b, c), index 3 drops c (a, x, b), and moving 0 to 2 gives x, b, a.
    table.beginUpdates();
    source.rows.insert(1, QStringLiteral("x"));
    table.insertRowsAtIndexes(IndexSet{1});
    table.reloadData();  // a model notification inside the batch
    source.rows.removeAt(3);
    table.removeRowsAtIndexes(IndexSet{3});
    source.rows.move(0, 2);
    table.moveRowAtIndex(0, 2);
    table.endUpdates();

    // Still 1: the row count came from the edits, and the reload inside the batch did not ask for
    // it.
    EXPECT_EQ(source.countCalls, 1);
    EXPECT_EQ(table.numberOfRows(), 3);
    EXPECT_EQ(shownValues(table), (QStringList{"x", "b", "a"}));
    EXPECT_EQ(source.valueCalls, 4);  // only the new row was asked
    // The selection follows the row through the batch: b goes from 1 to 2 at the insert, stays
    // there at the removal, and comes back to 1 at the move.
    EXPECT_EQ(table.selectedRowIndexes(), IndexSet{1});  // "b" stays selected

    // Outside a batch, reloading asks again.
    table.reloadData();
    EXPECT_EQ(source.countCalls, 2);
    shownValues(table);
    // The full reload dropped the cache, so all three rows are asked again: 4 + 3 = 7.
    EXPECT_EQ(source.valueCalls, 7);
    source.rows[2] = QStringLiteral("z");
    table.reloadDataForRowIndexes(IndexSet{2}, IndexSet{0});
    EXPECT_EQ(shownValues(table), (QStringList{"x", "b", "z"}));
    // Reloading one cell adds a single call; x and b still come from the cache.
    EXPECT_EQ(source.valueCalls, 8);
}

TEST(TableViews, ClicksSelectAndRunTheSingleOrDoubleAction)
{
    Rows source;
    source.rows = {"a", "b", "c", "d"};
    TableView table(Rect(0, 0, 200, 200));
    table.addTableColumn(std::make_unique<TableColumn>(QStringLiteral("name")));
    table.setDataSource(&source);
    table.setAllowsMultipleSelection(true);
    table.reloadData();
    table.show();
    int single = 0, twice = 0;
    resetClickCounting();
    table.setAction([&](TableView&) { ++single; });
    table.setDoubleAction([&](TableView&) { ++twice; });
    const double h = table.rectOfRow(0).height();
    // Multiplying by the height of row 0 works because no delegate is set here to give rows
    // different heights.
    auto rowCenter = [&](int row) { return QPointF(20, h * row + h / 2); };

    uitest::sendMouse(&table, QEvent::MouseButtonPress, rowCenter(1));
    uitest::sendMouse(&table, QEvent::MouseButtonRelease, rowCenter(1));
    EXPECT_EQ(table.selectedRowIndexes(), IndexSet{1});
    EXPECT_EQ(table.clickedRow(), 1);
    EXPECT_EQ(single, 1);
    uitest::sendMouse(&table, QEvent::MouseButtonDblClick, rowCenter(1));
    uitest::sendMouse(&table, QEvent::MouseButtonRelease, rowCenter(1));
    EXPECT_EQ(twice, 1);
    // The second click of the pair ran the double action in place of the single one, so single
    // stays at 1.
    EXPECT_EQ(single, 1);

    uitest::sendMouse(&table, QEvent::MouseButtonPress, rowCenter(3), Qt::LeftButton, Qt::ShiftModifier);
    uitest::sendMouse(&table, QEvent::MouseButtonRelease, rowCenter(3));
    // Shift extends from the row clicked before, so 1 to 3 are selected, row 2 included.
    EXPECT_EQ(table.selectedRowIndexes(), (IndexSet{1, 2, 3}));
    uitest::sendMouse(&table, QEvent::MouseButtonPress, rowCenter(2), Qt::LeftButton, Qt::ControlModifier);  // Command
    uitest::sendMouse(&table, QEvent::MouseButtonRelease, rowCenter(2));
    // The modified click switches one row: row 2 leaves and the rest of the selection stays.
    EXPECT_EQ(table.selectedRowIndexes(), (IndexSet{1, 3}));
    // Below the rows: nothing selected.
    uitest::sendMouse(&table, QEvent::MouseButtonPress, QPointF(20, h * 10));
    uitest::sendMouse(&table, QEvent::MouseButtonRelease, QPointF(20, h * 10));
    EXPECT_TRUE(table.selectedRowIndexes().isEmpty());
    EXPECT_EQ(table.clickedRow(), -1);

    // Menus for events know the row.
    table.setMenu(std::make_shared<Menu>(QStringLiteral("context")));
    // Events carry window points, so the view point is converted first. One point below the top of
    // row 2 is inside that row.
    Event right = Event::mouse(EventType::RightMouseDown, table.convertPointToView(Point{20, h * 2 + 1}, nullptr));
    EXPECT_EQ(table.menuForEvent(right), table.menu());
    EXPECT_EQ(table.clickedRow(), 2);
}

namespace {
// Makes row 0 a group row and supplies views for the "view" column in the other rows. The made
// list keeps them in order of creation, so a test can check that the table uses these very
// objects.
class Decorations : public TableViewDelegate {
public:
    std::vector<View*> made;
    bool isGroupRow(TableView&, qsizetype row) override { return row == 0; }
    View* viewForTableColumn(TableView&, TableColumn* column, qsizetype row) override
    {
        // The column is tested for null before its identifier is read.
        if (!column || column->identifier() != QStringLiteral("view") || row == 0)
            return nullptr;
        made.push_back(new View());
        return made.back();
    }
};
} // namespace

TEST(TableViews, GroupRowsSpanTheColumnsAndViewBasedCellsAreSubviews)
{
    Rows source;
    source.rows = {"group", "a", "b"};
    Decorations delegate;
    ScrollView scroll(Rect(0, 0, 300, 200));
    auto* table = new TableView();
    table->addTableColumn(std::make_unique<TableColumn>(QStringLiteral("name")))->setWidth(100);
    table->addTableColumn(std::make_unique<TableColumn>(QStringLiteral("view")));
    table->setDelegate(&delegate);
    table->setDataSource(&source);
    scroll.setDocumentView(table);
    table->reloadData();
    EXPECT_EQ(table->frame().width(), 300);
    EXPECT_EQ(table->rectOfColumn(1).width(), 200);  // the last column fills

    const Rect group = table->frameOfCellAtColumn(1, 0);
    // The group cell starts at column 0 although column 1 was asked for. It keeps half the spacing
    // free at each end, so its width is 300 less one whole spacing.
    EXPECT_EQ(group.minX(), table->intercellSpacing().width / 2);
    EXPECT_NEAR(group.width(), 300 - table->intercellSpacing().width, 1e-9);
    // One view each for rows 1 and 2, so made[1] belongs to row 2, the row holding "b".
    ASSERT_EQ(delegate.made.size(), 2u);
    EXPECT_EQ(table->viewAtColumn(1, 2, false), delegate.made[1]);
    EXPECT_EQ(delegate.made[1]->superview(), table);
    EXPECT_EQ(delegate.made[1]->frame(), table->frameOfCellAtColumn(1, 2));
    // Removing a row moves the views of the rows below it.
    table->removeRowsAtIndexes(IndexSet{1});
    // The same view object now answers for row 1; it was moved and not made again.
    EXPECT_EQ(table->viewAtColumn(1, 1, false), delegate.made[1]);
    EXPECT_EQ(delegate.made[1]->frame(), table->frameOfCellAtColumn(1, 1));
}

TEST(OutlineViews, InsertRemoveAndMoveInsideABatchKeepTheCachedTree)
{
    Tree tree;
    NodePtr a = node("A", {node("A1"), node("A2")});
    NodePtr b = node("B", {node("B1")});
    NodePtr c = node("C");
    tree.root->children = {a, b, c};
    OutlineView outline(Rect(0, 0, 200, 200));
    showTree(outline, tree);
    EXPECT_EQ(shownTree(outline), (QStringList{"A@0", "B@0", "C@0"}));
    // A null item with true opens everything below the root, so all the children are loaded before
    // the calls are counted.
    outline.expandItem(nullptr, true);
    EXPECT_EQ(shownTree(outline), (QStringList{"A@0", "A1@1", "A2@1", "B@0", "B1@1", "C@0"}));
    outline.selectRowIndexes(IndexSet{outline.rowForItem(c)}, false);

    // Loading and expanding have already asked the tree, so the batch is measured from these
    // values and not from zero.
    const int childrenCalls = tree.childrenCalls;
    const int childCalls = tree.childCalls;
    outline.beginUpdates();
    a->children.push_back(node("A3"));
    outline.insertItemsAtIndexes(IndexSet{2}, a);
    outline.reloadData();  // ignored
    // The tree and the outline change in step. Erasing index 1 takes out B and leaves A, C; C is
    // then at index 1 itself, so the same erase takes it out before it goes in as the first child
    // of A.
    tree.root->children.erase(tree.root->children.begin() + 1);
    outline.removeItemsAtIndexes(IndexSet{1}, nullptr);
    tree.root->children.erase(tree.root->children.begin() + 1);
    a->children.insert(a->children.begin(), c);
    outline.moveItemAtIndex(1, nullptr, 0, a);
    outline.endUpdates();

    EXPECT_EQ(tree.childrenCalls, childrenCalls);  // no child counts asked again
    EXPECT_EQ(tree.childCalls, childCalls + 1);    // only the new item
    EXPECT_EQ(shownTree(outline), (QStringList{"A@0", "C@1", "A1@1", "A2@1", "A3@1"}));
    EXPECT_EQ(outline.parentForItem(c), a);
    // C was selected in row 5 and is now in row 1; the selection went with the item to its new
    // parent.
    EXPECT_EQ(outline.selectedRowIndexes(), IndexSet{outline.rowForItem(c)});

    // A fresh load of the same model shows the same tree.
    outline.reloadData();
    // The edited cache and a full load must agree; a difference would mean that the batch and the
    // tree had come apart.
    EXPECT_EQ(shownTree(outline), (QStringList{"A@0", "C@1", "A1@1", "A2@1", "A3@1"}));
    outline.collapseItem(a);
    EXPECT_EQ(shownTree(outline), (QStringList{"A@0"}));
    EXPECT_FALSE(outline.isItemExpanded(a));
}

TEST(OutlineViews, DropProposalsOnRowsBetweenRowsAndBelowTheRows)
{
    Tree tree;
    NodePtr a = node("A", {node("A1"), node("A2")});
    NodePtr b = node("B");
    tree.root->children = {a, b};
    OutlineView outline(Rect(0, 0, 200, 300));
    showTree(outline, tree);
    outline.expandItem(nullptr, true);  // A, A1, A2, B
    const double h = outline.rectOfRow(0).height();
    struct Case {
        const char* name;
        double y;
        ObjectPtr item;
        qsizetype index;
    };
    // Rows 0 to 3 are A, A1, A2, B. An index of -1 means on the item itself. Just inside the top
    // of A2 means before it, so child 1 of A; just above the bottom of the expanded A means its
    // first child, 0; the bottom of B means after it in the root, so 2.
    const Case cases[] = {
        {"on a row", h * 1.5, a->children[0], -1},
        {"upper edge of a child row", h * 2 + 1, a, 1},
        {"lower edge of an expanded row", h * 1 - 1, a, 0},
        {"lower edge of the last row", h * 4 - 1, nullptr, 2},
        {"below every row: the root at its count", h * 10, nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dragging info can be null because Tree::validateDrop does not use it.
        EXPECT_EQ(outline.draggingUpdated(nullptr, Point{20, c.y}), 4u);
        ASSERT_TRUE(tree.lastProposal.has_value());
        EXPECT_EQ(tree.lastProposal->item, c.item);
        EXPECT_EQ(tree.lastProposal->index, c.index);
        EXPECT_EQ(outline.dropItem(), c.item);
        EXPECT_EQ(outline.dropChildIndex(), c.index);
    }
    // The data source may retarget.
    outline.setDropItem(b, -1);
    EXPECT_EQ(outline.dropItem(), b);
}

TEST(OutlineViews, DisclosureClicksAndIndentation)
{
    Tree tree;
    NodePtr a = node("A", {node("A1")});
    tree.root->children = {a};
    OutlineView outline(Rect(0, 0, 200, 100));
    showTree(outline, tree);
    outline.show();
    const Rect disclosure = outline.frameOfOutlineCellAtRow(0);
    // An empty frame would leave nothing to click, so the test stops here.
    ASSERT_FALSE(disclosure.isEmpty());
    uitest::sendMouse(&outline, QEvent::MouseButtonPress, QPointF(disclosure.midX(), disclosure.midY()));
    uitest::sendMouse(&outline, QEvent::MouseButtonRelease, QPointF(disclosure.midX(), disclosure.midY()));
    EXPECT_EQ(shownTree(outline), (QStringList{"A@0", "A1@1"}));
    EXPECT_TRUE(outline.frameOfOutlineCellAtRow(1).isEmpty());  // a leaf
    // A1 is one level deeper than A, so its cell starts exactly one indentation further right.
    EXPECT_NEAR(outline.frameOfCellAtColumn(0, 1).minX() - outline.frameOfCellAtColumn(0, 0).minX(),
                outline.indentationPerLevel(), 1e-9);
}

TEST(OutlineViews, RemovedItemsForgetTheirExpansion)
{
    Tree tree;
    NodePtr a = node("A", {node("A1")});
    tree.root->children = {a};
    OutlineView outline(Rect(0, 0, 200, 100));
    showTree(outline, tree);
    outline.expandItem(a);
    EXPECT_TRUE(outline.isItemExpanded(a));
    // A weak pointer can show whether the outline still holds the node without keeping it alive
    // itself.
    std::weak_ptr<Node> weak = a;
    tree.root->children.clear();
    outline.removeItemsAtIndexes(IndexSet{0}, nullptr);
    // This has to be asked while a still holds the node; the next step gives up that reference.
    EXPECT_FALSE(outline.isItemExpanded(a));
    a.reset();
    // The tree and the test have both let go, so expiry shows that the outline kept no reference
    // in its rows or its expansion state.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(outline.numberOfRows(), 0);
}

TEST(ScrollViews, ScrollingIsKeptInsideTheDocumentAndAnnounced)
{
    Rows source;
    for (int i = 0; i < 40; ++i)
        source.rows << QString::number(i);
    ScrollView scroll(Rect(0, 0, 200, 100));
    auto* table = new TableView();
    table->addTableColumn(std::make_unique<TableColumn>(QStringLiteral("name")));
    table->setDataSource(&source);
    scroll.setDocumentView(table);
    table->reloadData();
    EXPECT_EQ(table->enclosingScrollView(), &scroll);
    int announced = 0;
    QObject::connect(scroll.contentView(), &ClipView::boundsDidChange, [&] { ++announced; });

    const double rowHeight = table->rectOfRow(0).height();
    table->scrollRowToVisible(20);
    const Rect visible = scroll.documentVisibleRect();
    // Scrolling down goes just far enough: the bottom of row 20 meets the bottom of the visible
    // part.
    EXPECT_NEAR(visible.maxY(), table->rectOfRow(20).maxY(), 1e-9);
    // The exact number of announcements is left open; one scroll may announce more than once.
    EXPECT_GT(announced, 0);
    scroll.contentView()->scrollToPoint(Point{0, 1e6});
    // A target far past the end stops where the last of the 40 rows ends.
    EXPECT_NEAR(scroll.documentVisibleRect().maxY(), 40 * rowHeight, 1e-9);
    scroll.contentView()->scrollToPoint(Point{-50, -50});
    // A negative target stops at the origin in both directions.
    EXPECT_EQ(scroll.documentVisibleRect().origin, (Point{0, 0}));
    // The clip leaves room for the vertical scroller.
    EXPECT_LT(scroll.contentSize().width, 200);
}

namespace {
// A height of -1 leaves the row at the table's own height; row 1 gets the public field, which a
// test can change between layouts.
class TallRows : public TableViewDelegate {
public:
    double height = 30;
    double heightOfRow(TableView&, qsizetype row) override { return row == 1 ? height : -1; }
};
} // namespace

TEST(TableViews, NotedCountsAndHeightsAreAskedAgainKeepingCachedValues)
{
    Rows source;
    source.rows = {"a", "b"};
    TallRows delegate;
    TableView table(Rect(0, 0, 100, 100));
    table.addTableColumn(std::make_unique<TableColumn>(QStringLiteral("name")));
    table.setDelegate(&delegate);
    table.setDataSource(&source);
    table.reloadData();
    shownValues(table);
    // The delegate's height is the full height of the row rectangle, with no spacing added, unlike
    // the default height checked next.
    EXPECT_EQ(table.rectOfRow(1).height(), 30);
    EXPECT_EQ(table.rectOfRow(0).height(), table.rowHeight() + table.intercellSpacing().height);

    source.rows << "c";
    table.noteNumberOfRowsChanged();
    EXPECT_EQ(shownValues(table), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(source.valueCalls, 3);  // a and b stayed cached
    delegate.height = 40;
    // The table keeps the heights it has been given, so a changed delegate answer counts only
    // after this call.
    table.noteHeightOfRowsWithIndexesChanged(IndexSet{1});
    EXPECT_EQ(table.rectOfRow(1).height(), 40);
    // Row 2 has moved down by the 10 points that row 1 gained, and the hit test must use the new
    // positions too.
    EXPECT_EQ(table.rectOfRow(2).minY(), table.rectOfRow(1).maxY());
    EXPECT_EQ(table.rowAtPoint(Point{5, table.rectOfRow(2).minY() + 1}), 2);
}

namespace {
class EditableRows : public Rows {
public:
    std::vector<std::pair<qsizetype, Value>> stored;
    void setObjectValue(TableView&, const Value& value, TableColumn*, qsizetype row) override
    {
        stored.push_back({row, value});
        // A value whose text is "1" is recorded but does not replace the row's name, so a stored
        // check state need not overwrite it.
        if (value.toString() != QStringLiteral("1"))
            rows[row] = value.toString();
    }
};

class TracksChecks : public TableViewDelegate {
public:
    bool shouldTrackCell(TableView&, Cell&, TableColumn* column, qsizetype) override
    {
        // Tracking is allowed for the "check" column alone. The column is tested for null first.
        return column && column->identifier() == QStringLiteral("check");
    }
};

void key(QWidget* w, int qtKey)
{
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    // sendEvent handles the key before it returns, so a test can check the result on its next
    // line.
    QApplication::sendEvent(w, &press);
}
} // namespace

TEST(TableViews, EditingInPlaceCommitsOnReturnAndCancelsOnEscape)
{
    EditableRows source;
    source.rows = {"a", "b"};
    TableView table(Rect(0, 0, 200, 100));
    showRows(table, source);
    table.show();

    // The column comes first, then the row: this edits "b" in row 1.
    table.editColumn(0, 1, true);
    ASSERT_NE(table.fieldEditor(), nullptr);
    EXPECT_EQ(table.fieldEditor()->text(), QStringLiteral("b"));
    EXPECT_EQ(table.editedRow(), 1);
    table.fieldEditor()->setText(QStringLiteral("renamed"));
    key(table.fieldEditor(), Qt::Key_Return);
    EXPECT_FALSE(table.isEditing());
    ASSERT_EQ(source.stored.size(), 1u);
    EXPECT_EQ(source.stored[0].first, 1);
    // The table shows the new text without a reload, so committing also renewed the cached value
    // of that cell.
    EXPECT_EQ(table.objectValueAt(0, 1).toString(), QStringLiteral("renamed"));

    table.editColumn(0, 0, false);
    table.fieldEditor()->setText(QStringLiteral("dropped"));
    key(table.fieldEditor(), Qt::Key_Escape);
    EXPECT_FALSE(table.isEditing());
    // The count is still 1 from the first edit: Escape closed the editor without a call to the
    // data source.
    EXPECT_EQ(source.stored.size(), 1u);
    EXPECT_EQ(table.objectValueAt(0, 0).toString(), QStringLiteral("a"));

    // Not editable: nothing opens.
    table.tableColumns()[0]->setEditable(false);
    table.editColumn(0, 0, true);
    EXPECT_FALSE(table.isEditing());
}

TEST(TableViews, ADoubleClickOnASelectedRowEditsWhenThereIsNoDoubleAction)
{
    EditableRows source;
    source.rows = {"a", "b"};
    TableView table(Rect(0, 0, 200, 100));
    showRows(table, source);
    table.show();
    resetClickCounting();
    const QPointF p(20, table.rectOfRow(0).midY());
    // The first click selects row 0, so the second one lands on a selected row. No double action
    // is set, so it opens the editor.
    uitest::sendMouse(&table, QEvent::MouseButtonPress, p);
    uitest::sendMouse(&table, QEvent::MouseButtonRelease, p);
    uitest::sendMouse(&table, QEvent::MouseButtonDblClick, p);
    uitest::sendMouse(&table, QEvent::MouseButtonRelease, p);
    EXPECT_TRUE(table.isEditing());
    EXPECT_EQ(table.editedRow(), 0);
    table.reloadData();  // a reload abandons the edit
    EXPECT_FALSE(table.isEditing());
    EXPECT_TRUE(source.stored.empty());
}

TEST(TableViews, ToggledCellsGiveTheirStateToTheDataSource)
{
    EditableRows source;
    source.rows = {"a", "b"};
    TracksChecks delegate;
    TableView table(Rect(0, 0, 200, 100));
    table.addTableColumn(std::make_unique<TableColumn>(QStringLiteral("name")))->setWidth(100);
    auto* check = table.addTableColumn(std::make_unique<TableColumn>(QStringLiteral("check")));
    auto cell = std::make_unique<Cell>();
    // This cell turns its state over when clicked; TracksChecks must also let it track, or the
    // press would be handled as a click on the row.
    cell->setChangesStateOnClick(true);
    check->setDataCell(std::move(cell));
    table.setDelegate(&delegate);
    table.setDataSource(&source);
    table.reloadData();
    table.show();
    const Rect frame = table.frameOfCellAtColumn(1, 1);
    // One point in two systems: the scripted release needs window points, while the press below is
    // sent in widget points. Both lie in the middle of the cell, so the release counts as a click
    // inside it.
    const Point inWindow = table.convertPointToView(Point{frame.midX(), frame.midY()}, nullptr);
    {
        EventScript script({Event::mouse(EventType::LeftMouseUp, inWindow)});
        uitest::press(&table, table.widgetPointForPoint(Point{frame.midX(), frame.midY()}));
        EXPECT_TRUE(script.isEmpty());
    }
    // One click gives one store, for row 1.
    ASSERT_EQ(source.stored.size(), 1u);
    EXPECT_EQ(source.stored[0].first, 1);
    EXPECT_EQ(source.stored[0].second.toInteger(), ControlState::On);
    EXPECT_TRUE(table.selectedRowIndexes().isEmpty());  // tracking a cell does not select
}
