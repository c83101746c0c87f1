// Views working through the window-system services: drops from dragging
// sessions, context menus through the menu adapter, popovers anchored in a
// view's own coordinates.
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/UiServices.h"

#include "SendEvents.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <optional>

using namespace platform;
using namespace platform::ui;

namespace {

// The type the pasteboard offers and the views register for; a drop is proposed only where the two
// match.
const QString kRowsType = QStringLiteral("application/x-drawlume-rows");

// What a data source was told about a drop: the row, whether the drop is on it or in the gap above
// it, and the dragged bytes. The defaulted comparison lets a test check a whole proposal at once.
struct Proposal {
    qsizetype row = -1;
    bool dropOn = false;
    QByteArray data;
    bool operator==(const Proposal&) const = default;
};

// A table of empty rows that records the latest proposal it was asked about and the latest it was
// given. The answer to validation can be set, so a test can refuse a drop.
class DropRows : public TableViewDataSource {
public:
    qsizetype count = 4;
    DragOperation answer = DragOperationFlag::Copy;
    std::optional<Proposal> validated;
    std::optional<Proposal> accepted;
    qsizetype numberOfRowsInTableView(TableView&) override { return count; }
    DragOperation validateDrop(TableView&, DraggingInfo* info, qsizetype row, bool dropOn) override
    {
        // Reads the dragged data during validation already, so a test sees that the pasteboard is
        // within reach before anything is dropped.
        validated = Proposal{row, dropOn, info ? info->draggingPasteboard().dataForType(kRowsType) : QByteArray()};
        return answer;
    }
    bool acceptDrop(TableView&, DraggingInfo* info, qsizetype row, bool dropOn) override
    {
        accepted = Proposal{row, dropOn, info ? info->draggingPasteboard().dataForType(kRowsType) : QByteArray()};
        return true;
    }
};

struct TreeNode : Object {
    std::vector<std::shared_ptr<TreeNode>> children;
};

// An outline's data source over a small tree that records the item and child index of each
// proposal; a null item stands for the root.
class DropTree : public OutlineViewDataSource {
public:
    std::shared_ptr<TreeNode> root = std::make_shared<TreeNode>();
    std::optional<std::pair<ObjectPtr, qsizetype>> validated;
    std::optional<std::pair<ObjectPtr, qsizetype>> accepted;
    // The cast holds because childOfItem() hands out nothing but TreeNode objects.
    TreeNode& nodeOf(const ObjectPtr& item) { return item ? static_cast<TreeNode&>(*item) : *root; }
    qsizetype numberOfChildrenOfItem(OutlineView&, const ObjectPtr& item) override
    {
        return qsizetype(nodeOf(item).children.size());
    }
    ObjectPtr childOfItem(OutlineView&, qsizetype index, const ObjectPtr& item) override
    {
        return nodeOf(item).children.at(std::size_t(index));
    }
    // No item opens, so the rows are just the root's children: three children make rows 0 to 2.
    bool isItemExpandable(OutlineView&, const ObjectPtr&) override { return false; }
    DragOperation validateDrop(OutlineView&, DraggingInfo*, const ObjectPtr& item, qsizetype index) override
    {
        validated = {item, index};
        return DragOperationFlag::Generic;
    }
    bool acceptDrop(OutlineView&, DraggingInfo*, const ObjectPtr& item, qsizetype index) override
    {
        accepted = {item, index};
        return true;
    }
};

// Sets up a one-column table with four rows, registered for the rows type, and a pasteboard
// carrying that type. The tests move and drop by calling the session directly, so no real pointer
// is involved.
class TableDrops : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.addTableColumn(std::make_unique<TableColumn>(QStringLiteral("name")));
        table.setDataSource(&rows);
        table.reloadData();
        table.registerForDraggedTypes({kRowsType});
        pasteboard.setData("rows 7 and 8", kRowsType);
    }
    std::shared_ptr<DraggingSession> begin()
    {
        return beginDraggingSession(&sourceWidget, nullptr, pasteboard, QPointF(1, 1));
    }
    // A point of the table (flipped: y down from the first row) in Qt's terms.
    QPointF at(double y) const { return table.widgetPointForPoint(Point{20, y}); }

    // Must stay above the scope, whose initialiser uses it: members are initialised in the order
    // they are declared.
    std::shared_ptr<ScriptedDragDriver> driver = std::make_shared<ScriptedDragDriver>();
    UiServicesScope scope{UiServices{nullptr, nullptr, driver}};
    QWidget sourceWidget;
    // Declared before the table, so the table is destroyed first and never outlives the data
    // source it points to.
    DropRows rows;
    TableView table{Rect(0, 0, 200, 300)};
    Pasteboard pasteboard{QStringLiteral("drag")};
};

} // namespace

TEST_F(TableDrops, ASessionDroppingOnTheTableReachesItsDataSource)
{
    const Rect row2 = table.rectOfRow(2);
    struct Case {
        const char* name;
        double y;
        Proposal proposal;
    };
    // The height within a row decides. Its middle means on row 2, a point inside its top edge the
    // gap above row 2, and a point inside its bottom edge the gap above row 3. Below the last row,
    // number 3, the gap is 4, the row count.
    const Case cases[] = {
        {"on row 2", row2.midY(), {2, true, "rows 7 and 8"}},
        {"above row 2", row2.minY() + 1, {2, false, "rows 7 and 8"}},
        {"below row 2", row2.maxY() - 1, {3, false, "rows 7 and 8"}},
        {"below every row: after the last", table.rectOfRow(3).maxY() + 40, {4, false, "rows 7 and 8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so a call that never came shows as missing and not as the
        // previous proposal.
        rows.validated.reset();
        rows.accepted.reset();
        auto session = begin();
        EXPECT_EQ(session->moveTo(&table, at(c.y)), DragOperationFlag::Copy);
        // Checked before the drop, so this proposal can only come from the move.
        EXPECT_EQ(rows.validated, c.proposal);
        EXPECT_EQ(session->drop(&table, at(c.y)), DragOperationFlag::Copy);
        EXPECT_EQ(rows.accepted, c.proposal);
        EXPECT_EQ(session->endedOperation(), DragOperationFlag::Copy);
        EXPECT_EQ(table.dropRow(), -1) << "the proposal is spent";
    }
}

TEST_F(TableDrops, ARefusedProposalIsNotDroppedAndOtherTypesAreNotOffered)
{
    rows.answer = DragOperationFlag::None;
    auto refused = begin();
    // There is no move first: the drop alone brings the proposal to the data source, whose refusal
    // keeps acceptDrop() from being called.
    EXPECT_EQ(refused->drop(&table, at(table.rectOfRow(1).midY())), DragOperationFlag::None);
    EXPECT_TRUE(rows.validated.has_value());
    EXPECT_FALSE(rows.accepted.has_value());
    EXPECT_EQ(table.dropRow(), -1) << "leaving forgets the proposal";

    rows.validated.reset();
    Pasteboard text(QStringLiteral("drag"));
    text.setData("words", QStringLiteral("text/plain"));
    auto other = beginDraggingSession(&sourceWidget, nullptr, text, QPointF());
    EXPECT_EQ(other->drop(&table, at(5)), DragOperationFlag::None);
    // The data source still answers None, so the result alone would prove nothing; that it was not
    // asked shows that the type was turned away earlier.
    EXPECT_FALSE(rows.validated.has_value());

    // An empty list ends the registration, so even the rows type, offered again by begin(), no
    // longer reaches the data source.
    table.registerForDraggedTypes({});
    auto afterwards = begin();
    EXPECT_EQ(afterwards->drop(&table, at(5)), DragOperationFlag::None);
    EXPECT_FALSE(rows.validated.has_value());
}

TEST_F(TableDrops, ADropBelowAnOutlinesRowsProposesTheRootAtItsCount)
{
    DropTree tree;
    tree.root->children = {std::make_shared<TreeNode>(), std::make_shared<TreeNode>(), std::make_shared<TreeNode>()};
    OutlineView outline(Rect(0, 0, 200, 300));
    outline.addTableColumn(std::make_unique<TableColumn>(QStringLiteral("name")));
    outline.setOutlineDataSource(&tree);
    outline.reloadData();
    outline.registerForDraggedTypes({kRowsType});

    auto session = begin();
    // Fifty points below row 2, the last of the three rows, where no item lies under the pointer.
    const QPointF below = outline.widgetPointForPoint(Point{20, outline.rectOfRow(2).maxY() + 50});
    EXPECT_EQ(session->drop(&outline, below), DragOperationFlag::Generic);
    ASSERT_TRUE(tree.validated.has_value());
    EXPECT_EQ(tree.validated->first, nullptr);
    // One past the children 0 to 2 of the root, so the dropped rows would be appended.
    EXPECT_EQ(tree.validated->second, 3);
    EXPECT_EQ(tree.accepted, tree.validated);
}

namespace {

// Answers every event with the menu it was given; a null one means the view has no menu.
class MenuView : public View {
public:
    using View::View;
    std::shared_ptr<Menu> menu;
    std::shared_ptr<Menu> menuForEvent(const Event&) override { return menu; }
};

} // namespace

TEST(ContextMenus, ARightClickOnAViewWithAMenuPopsTheModelMenu)
{
    auto driver = std::make_shared<ScriptedMenuPopUpDriver>();
    // The driver picks Paste by itself, so nothing waits for a user.
    driver->scriptChoices({QStringLiteral("Paste")});
    auto previous = installMenuPopUpDriver(driver);
    installContextMenuPresenter();

    QStringList ran;
    auto menu = std::make_shared<Menu>();
    // The title is captured by value because the loop variable is gone by the time an action runs.
    for (const QString& title : {QStringLiteral("Copy"), QStringLiteral("Paste")})
        menu->addItem(title)->setAction([&ran, title](MenuItem&) { ran << title; });

    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto* parent = new MenuView(Rect(0, 0, 300, 200), &window);
    auto* view = new MenuView(Rect(20, 30, 100, 50), nullptr);
    parent->addSubview(view);
    view->menu = menu;
    uitest::press(view, QPointF(12, 8), Qt::RightButton);
    uitest::press(parent, QPointF(200, 10), Qt::RightButton);  // no menu there

    // The presenter and the driver are shared by the whole process. Both are put back before the
    // first assertion, so a failing one cannot leave them to later tests.
    View::setMenuPresenter(nullptr);
    installMenuPopUpDriver(previous);

    // One menu from two presses: the second landed on the parent, whose menu is null.
    ASSERT_EQ(driver->popUps().size(), 1u);
    EXPECT_EQ(driver->popUps()[0].titles, (QStringList{"Copy", "Paste"}));
    EXPECT_EQ(driver->popUps()[0].globalPoint, view->mapToGlobal(QPoint(12, 8))) << "at the pointer";
    EXPECT_EQ(ran, (QStringList{"Paste"}));
}

TEST(PopoversInViews, TheAnchorIsTakenInTheViewsOwnCoordinates)
{
    installViewRectConverter();
    QWidget window;
    window.setGeometry(200, 150, 400, 300);
    auto* view = new View(Rect(0, 0, 400, 300), &window);
    window.show();
    auto* content = new QLabel(QStringLiteral("content"));
    Popover popover;
    popover.setContentView(content);
    popover.setContentSize(QSizeF(120, 80));

    // A 40×20 anchor 10 points in from the origin corner: the bottom-left
    // corner of an unflipped view, the top-left of a flipped one.
    const Rect anchor(10, 10, 40, 20);
    // Unflipped, the anchor covers 10 to 30 up from the bottom of a view 300 high, so in Qt's
    // downward coordinates its top is at 300 - 30 = 270.
    const QRect nearBottom(window.mapToGlobal(QPoint(10, 300 - 30)), QSize(40, 20));
    const QRect nearTop(window.mapToGlobal(QPoint(10, 10)), QSize(40, 20));
    struct Case {
        const char* name;
        bool flipped;
        RectEdge edge;
        QRect anchorOnScreen;
        bool above;
    };
    // The larger y is the upper edge of an unflipped view and the lower edge of a flipped one, so
    // the same edge puts the popover on opposite sides.
    const Case cases[] = {
        {"unflipped, max y", false, RectEdge::MaxY, nearBottom, true},
        {"unflipped, min y", false, RectEdge::MinY, nearBottom, false},
        {"flipped, max y", true, RectEdge::MaxY, nearTop, false},
        {"flipped, min y", true, RectEdge::MinY, nearTop, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setFlipped(c.flipped);
        popover.showRelativeToRect(anchor, view, c.edge);
        ASSERT_TRUE(popover.isShown());
        EXPECT_EQ(popover.effectiveEdge(), c.edge);
        const QRect placed = popover.window()->geometry();
        // Half of the content width of 120 is 60. For an anchor from 210 to 249, QRect's centre
        // rounds down to 229 and the popover starts at 169.
        EXPECT_EQ(placed.left(), c.anchorOnScreen.center().x() - 60) << "centred on the anchor";
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. A
        // gap of 4 is left: an anchor from 420 to 440 puts the popover's lower edge at 416 or its
        // top at 444.
        if (c.above)
            EXPECT_EQ(placed.bottom() + 1, c.anchorOnScreen.top() - 4);
        else
            EXPECT_EQ(placed.top(), c.anchorOnScreen.bottom() + 1 + 4);
        // Closed each time, so the next case's isShown() cannot be satisfied by this one.
        popover.close();
    }
    // The converter is global as well and would otherwise stay in place for the tests that follow.
    setViewRectConverter(nullptr);
}
