// The library sidebar: its sections follow the document's library through
// animated batches (the shown rows and the controller's cache always equal
// the library), quick successive changes reload instead, name changes
// reload only their row; selection is exclusive across sections and the
// popovers follow it; new and requested items are selected and edited.

#include "app/AppTestSupport.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/Bitmap.h"
#include "platform/ImageRegistry.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/TouchBar.h"
#include "support/TestSupport.h"
#include "ui/library/DLLibrarySidebarSplitView.h"
#include "ui/library/DLLibrarySidebarViewController.h"
#include "ui/library/DLTableView.h"
#include "ui/inspector/DLColorViewControllerPopovers.h"
#include "ui/sidebar/DLPlainFlippedView.h"
#include "ui/sidebar/DLTableEditableTextField.h"
#include "platform/ui/Control.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using ItemPtr = std::shared_ptr<DLLibraryItem>;

// Counts which outline items had their values asked (a reload of a row asks again).
class CountingSidebar : public DLLibrarySidebarViewController {
public:
    using DLLibrarySidebarViewController::objectValueForTableColumn;
    // Both the override and the inherited call see the same item; noting it first and then
    // forwarding means the rows show their usual values while the test counts the questions.
    platform::Value objectValueForTableColumn(platform::ui::OutlineView& outline, platform::ui::TableColumn* column,
                                              const platform::ObjectPtr& item) override
    {
        asked.push_back(item);
        return DLLibrarySidebarViewController::objectValueForTableColumn(outline, column, item);
    }
    std::vector<platform::ObjectPtr> asked;
};

// Stands in for a real popover editor: it records what the sidebar tells it and answers from plain
// fields, so a test can set an error or compare the touch bar by identity.
class FakeEditor : public DLLibraryPopoverContent {
public:
    FakeEditor() : widget(new QWidget) { widget->resize(120, 40); }
    // A QPointer turns null when its widget is destroyed elsewhere, for example by a parent
    // widget. Deleting the null pointer then does nothing, so the widget is not deleted twice.
    ~FakeEditor() override { delete widget.data(); }
    QWidget* contentView() override { return widget; }
    bool hasError() const override { return error; }
    void setItemToInspect(const ItemPtr& item) override { inspected.push_back(item); }
    void setIsForcedToRemainOpen(bool forced) override { forcedHistory.push_back(forced); }
    std::shared_ptr<platform::ui::TouchBar> touchBar() override { return bar; }
    QPointer<QWidget> widget;
    std::shared_ptr<platform::ui::TouchBar> bar = std::make_shared<platform::ui::TouchBar>();
    // Read afresh at each hasError call, so a test can change it while the popover is already
    // open.
    bool error = false;
    std::vector<ItemPtr> inspected;
    // Keeps the order of the calls as well as their number, so a hold that is never released shows
    // up as a trailing true.
    std::vector<bool> forcedHistory;
};

// Gives each test a document, its library and a sidebar in a shown window, with a clock and an
// executor that move only when the test moves them. Delayed work therefore waits for runPending,
// and the time between two changes is exactly what the test chose.
class LibrarySidebarTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        clock = std::make_shared<platform::ManualClock>();
        executor = std::make_shared<platform::ManualExecutor>();
        platform::Services services;
        services.clock = clock;
        services.executor = executor;
        // The scope is entered before the document and the sidebar are made, so that they are
        // built with the manual clock and executor already in place.
        scope = std::make_unique<platform::ServicesScope>(services);
        document = newDocument();
        library = document->library();
        sidebar = std::make_unique<CountingSidebar>();
        // The document is given before the view is loaded. The opposite order has its own test
        // further down.
        sidebar->setDocument(document);
        sidebar->loadView();
        window = std::make_unique<QWidget>();
        window->resize(240, 700);
        sidebar->view()->setParent(window.get());
        sidebar->view()->setFrame(platform::Rect(0, 0, 240, 700));
        // Qt gives keyboard focus only inside an active window, and the sidebar's selection rules
        // depend on which section has the focus. Without showing and activating the window, the
        // setFocus calls in the tests would not take hold.
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override
    {
        // The sidebar goes before the window because its view is a child of that window, and Qt
        // deletes children with their parent. The services scope goes after both, so they are torn
        // down with the manual services still in place.
        sidebar.reset();
        window.reset();
        scope.reset();
        DocumentTest::TearDown();
    }
    // The pointer is dereferenced unchecked, so pass a section that has an outline. The tests use
    // it for colours, gradients and shadows, and reach the variables through variableTableView or
    // tableViewOfSection.
    DLLibraryOutlineView& outline(DLLibrarySection s) { return *sidebar->outlineView(s); }
    // Each structure change comes a second after the previous one, so it is animated.
    void later() { clock->advance(1); }
    // Adds the colour and sets its parent inside one change, so the sidebar gets a single batch in
    // which the colour already has its place. Every colour made here is red, which the replace
    // menu test relies on for its identical twin.
    std::shared_ptr<DLColor> addColor(const QString& name, const ItemPtr& parent = nullptr)
    {
        document->beginChanges();
        auto color = library->addColorWithName(name, platform::Color::redColor());
        if (parent)
            color->setParentColor(parent);
        document->endChanges();
        return color;
    }
    // The rows of the colour outline and the cached tree against the library.
    ::testing::AssertionResult colorsShownAsInLibrary()
    {
        // The flat colour list is turned into a tree and read in preorder as pairs of item and
        // level. With A, B and C in the library and B and C derived from A, this gives (A, 0), (B,
        // 1), (C, 1).
        const auto wanted = DLLibraryHierarchy::fromArray(DLLibraryItemList(library->colors().begin(),
                                                                            library->colors().end()))
                                .preorder();
        auto& view = outline(DLLibrarySection::Colors);
        std::vector<std::pair<ItemPtr, int>> shown;
        // An outline counts only the rows it shows, so a parent left collapsed gives fewer rows
        // than the tree and fails the comparison. The check therefore covers expansion as well as
        // order and level.
        for (qsizetype r = 0; r < view.numberOfRows(); ++r)
            shown.emplace_back(std::dynamic_pointer_cast<DLLibraryItem>(view.itemAtRow(r)), view.levelForRow(r));
        if (shown != wanted)
            return ::testing::AssertionFailure() << "the rows differ from the library";
        // The cache is compared separately because the rows can be right while the cache still
        // describes the state before the change, and later batches would then start from a wrong
        // base.
        if (sidebar->cachedHierarchy(DLLibrarySection::Colors).preorder() != wanted)
            return ::testing::AssertionFailure() << "the cache differs from the rows";
        return ::testing::AssertionSuccess();
    }
    // Takes the focus first, as a click would, because the focused section keeps its rows when the
    // others are cleared. The false replaces the old selection instead of extending it, so an
    // empty index set clears the section.
    void select(DLLibrarySection s, const platform::IndexSet& rows)
    {
        sidebar->tableViewOfSection(s)->setFocus();
        sidebar->tableViewOfSection(s)->selectRowIndexes(rows, false);
    }

    std::shared_ptr<platform::ManualClock> clock;
    std::shared_ptr<platform::ManualExecutor> executor;
    std::unique_ptr<platform::ServicesScope> scope;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::unique_ptr<CountingSidebar> sidebar;
    std::unique_ptr<QWidget> window;
};

// Runs one library through a series of changes, each building on the tree left by the one before.
// Inserting or reordering a step changes the levels and parents that the later steps expect.
TEST_F(LibrarySidebarTest, EveryAnimatedChangeLeavesTheRowsAndTheCacheEqualToTheLibrary)
{
    later();
    auto a = addColor(QStringLiteral("A"));
    EXPECT_TRUE(colorsShownAsInLibrary());
    later();
    // A has no derived colours until now, so this insertion also turns a plain row into a parent.
    // C then joins a parent that already has a child.
    auto b = addColor(QStringLiteral("B"), a);
    later();
    auto c = addColor(QStringLiteral("C"), a);
    EXPECT_TRUE(colorsShownAsInLibrary());
    EXPECT_EQ(outline(DLLibrarySection::Colors).levelForItem(c), 1);

    // A new parent and its new child in one change.
    later();
    // Neither P nor Q is known to the view when the batch arrives, so the parent's row must exist
    // before the child can be placed under it.
    document->beginChanges();
    auto parent = library->addColorWithName(QStringLiteral("P"), platform::Color::blueColor());
    auto child = library->addColorWithName(QStringLiteral("Q"), platform::Color::blueColor());
    child->setParentColor(parent);
    document->endChanges();
    EXPECT_TRUE(colorsShownAsInLibrary());
    EXPECT_EQ(outline(DLLibrarySection::Colors).parentForItem(child), parent);

    // An existing colour that gets its first derived colour.
    later();
    auto d = addColor(QStringLiteral("D"));
    later();
    document->beginChanges();
    // B moves from A to D without being added or removed. One batch has to take its row from one
    // parent and put it under another, and D gains its first child by it.
    b->setParentColor(d);
    document->endChanges();
    EXPECT_TRUE(colorsShownAsInLibrary());

    // Deleting a parent: its derived colours move to the top level first.
    later();
    document->beginChanges();
    // C is the one colour still under A, since B moved to D. It must survive the removal and end
    // at level 0 rather than disappear with A's row.
    library->removeLibraryItem(a);
    document->endChanges();
    EXPECT_TRUE(colorsShownAsInLibrary());
    EXPECT_EQ(outline(DLLibrarySection::Colors).levelForItem(c), 0);

    // Undo brings the parent back with its derived colour (it was remembered
    // as expanded by the view).
    later();
    // Undoes the last change, the removal of A. The rows can match only if A comes back expanded,
    // since C would otherwise have no row.
    document->undoManager().undo();
    EXPECT_TRUE(colorsShownAsInLibrary());
    later();
    document->undoManager().redo();
    EXPECT_TRUE(colorsShownAsInLibrary());

    // The other sections are flat lists.
    later();
    document->beginChanges();
    library->addGradientWithName(QStringLiteral("G"), library->blackColor(), library->whiteColor());
    document->endChanges();
    EXPECT_EQ(outline(DLLibrarySection::Gradients).numberOfRows(), qsizetype(library->gradients().size()));
}

// The gap is measured from the latest change, not from the first of a series. The second change
// comes 0.2 seconds after the first, and the third 0.5 after the first but only 0.3 after the
// second, so both fall within the 0.4 seconds.
TEST_F(LibrarySidebarTest, ASecondChangeWithinFourTenthsOfASecondReloadsAndTheCacheFollows)
{
    later();
    auto a = addColor(QStringLiteral("A"));
    const double first = sidebar->libraryStructureLastChanged();
    clock->advance(0.2);
    auto b = addColor(QStringLiteral("B"), a);
    // A change that only reloads still moves the time stamp, which is what puts the next change
    // within the limit too.
    EXPECT_DOUBLE_EQ(sidebar->libraryStructureLastChanged(), first + 0.2);
    EXPECT_TRUE(colorsShownAsInLibrary());
    clock->advance(0.3);
    document->beginChanges();
    library->removeLibraryItem(a);
    document->endChanges();
    EXPECT_TRUE(colorsShownAsInLibrary());
    // With A gone, B is the only colour left and has moved up from level 1, so it stands in row 0.
    EXPECT_EQ(outline(DLLibrarySection::Colors).rowForItem(b), 0);
}

TEST_F(LibrarySidebarTest, ARenameReloadsOnlyItsOwnRow)
{
    later();
    addColor(QStringLiteral("A"));
    later();
    auto b = addColor(QStringLiteral("B"));
    later();
    addColor(QStringLiteral("C"));
    // Let every row be asked once, as drawing does.
    auto& view = outline(DLLibrarySection::Colors);
    // Fills the view's kept values. Without this pass every row would be asked for the first time
    // after the rename, and the count could not tell a reloaded row from an untouched one.
    for (qsizetype r = 0; r < view.numberOfRows(); ++r)
        view.objectValueAt(0, r);
    sidebar->asked.clear();
    b->setName(QStringLiteral("Blue"));
    // Asks for the same cells again: rows that were not reloaded answer from the kept value and
    // never reach the sidebar, so only the renamed row is recorded.
    for (qsizetype r = 0; r < view.numberOfRows(); ++r)
        view.objectValueAt(0, r);
    ASSERT_EQ(sidebar->asked.size(), 1u);
    EXPECT_EQ(sidebar->asked.front(), platform::ObjectPtr(b));
    // B stands between A and C, hence row 1. The new text shows that the row was asked after the
    // name had changed, not before.
    EXPECT_EQ(view.objectValueAt(0, 1).toString(), QStringLiteral("Blue"));
}

// The steps share one sidebar and its selection, so each starts from the state the previous one
// left. The order of the blocks matters when adding a case.
TEST_F(LibrarySidebarTest, SelectionIsExclusiveAcrossSectionsAndThePopoversFollowIt)
{
    later();
    auto a = addColor(QStringLiteral("A"));
    later();
    auto b = addColor(QStringLiteral("B"));
    later();
    document->beginChanges();
    auto g = library->addGradientWithName(QStringLiteral("G"), library->blackColor(), library->whiteColor());
    document->endChanges();
    auto colorEditor = std::make_shared<FakeEditor>();
    auto usage = std::make_shared<FakeEditor>();
    // The colour and usage popovers get recording contents, so what the sidebar passes to them can
    // be read back at the end of the test.
    sidebar->setPopoverContent(DLLibrarySidebarViewController::ColorPopover, colorEditor);
    sidebar->setPopoverContent(DLLibrarySidebarViewController::UsagePopover, usage);

    // One colour selected: its controller holds it; its editor opens beside it.
    select(DLLibrarySection::Colors, platform::IndexSet{0});
    EXPECT_EQ(sidebar->controllerOfSection(DLLibrarySection::Colors).content().objectAs<DLLibraryItem>(), a);
    sidebar->editItem(a);
    EXPECT_TRUE(sidebar->popover(DLLibrarySidebarViewController::ColorPopover).isShown());
    // It points at the row's middle, within what the section shows.
    const platform::Rect anchor = sidebar->popover(DLLibrarySidebarViewController::ColorPopover).positioningRect();
    const platform::Rect row = outline(DLLibrarySection::Colors).rectOfRow(0);
    EXPECT_LE(anchor.width(), outline(DLLibrarySection::Colors).visibleRect().width());
    EXPECT_NEAR(anchor.midY(), row.midY(), 1e-9);
    // The rectangle is a thin strip centred on the row: with the middle at m it runs from m - 0.01
    // to m + 0.01. The popover's arrow thus meets the middle of the row whatever the row's height.
    EXPECT_NEAR(anchor.height(), 0.02, 1e-9);

    // A gradient selected (its view has the focus): the colour popover
    // closes and the colour rows are cleared.
    select(DLLibrarySection::Gradients, platform::IndexSet{0});
    EXPECT_FALSE(sidebar->popover(DLLibrarySidebarViewController::ColorPopover).isShown());
    EXPECT_TRUE(outline(DLLibrarySection::Colors).selectedRowIndexes().isEmpty());
    EXPECT_TRUE(sidebar->selectedItems(DLLibrarySection::Colors).empty());
    EXPECT_EQ(sidebar->selectedItems(DLLibrarySection::Gradients), DLLibraryItemList{g});

    // The section that has the focus keeps its rows.
    outline(DLLibrarySection::Colors).setFocus();
    outline(DLLibrarySection::Colors).selectRowIndexes(platform::IndexSet{1}, false);
    sidebar->setSelectedItem(g);
    EXPECT_EQ(outline(DLLibrarySection::Colors).selectedRowIndexes(), platform::IndexSet{1});

    // Two colours: every popover closes and the controller holds nothing.
    sidebar->editItem(b);
    ASSERT_TRUE(sidebar->popover(DLLibrarySidebarViewController::ColorPopover).isShown());
    select(DLLibrarySection::Colors, platform::IndexSet{0, 1});
    for (int k = 0; k < DLLibrarySidebarViewController::popoverCount; ++k)
        EXPECT_FALSE(sidebar->popover(DLLibrarySidebarViewController::PopoverKind(k)).isShown()) << k;
    // A controller holds content for exactly one selected item. Several selected rows give null,
    // not the first of them.
    EXPECT_TRUE(sidebar->controllerOfSection(DLLibrarySection::Colors).content().isNull());

    // The usage popover stays open and follows the selection to another item.
    select(DLLibrarySection::Colors, platform::IndexSet{0});
    sidebar->showPopover(sidebar->popover(DLLibrarySidebarViewController::UsagePopover),
                         outline(DLLibrarySection::Colors));
    ASSERT_TRUE(sidebar->popover(DLLibrarySidebarViewController::UsagePopover).isShown());
    // Moving to another section closes the colour popover but only re-anchors this one: it now
    // points at the gradient view, and its content is handed the gradient.
    select(DLLibrarySection::Gradients, platform::IndexSet{0});
    EXPECT_TRUE(sidebar->popover(DLLibrarySidebarViewController::UsagePopover).isShown());
    EXPECT_EQ(sidebar->popover(DLLibrarySidebarViewController::UsagePopover).positioningView(),
              &outline(DLLibrarySection::Gradients));
    ASSERT_FALSE(usage->inspected.empty());
    EXPECT_EQ(usage->inspected.back(), ItemPtr(g));
    // This covers the whole test: the content was told once to remain open and then released once,
    // in that order. Any further selection that holds the popover open would lengthen the list.
    EXPECT_EQ(usage->forcedHistory, (std::vector<bool>{true, false}));
}

TEST_F(LibrarySidebarTest, ClosingEveryPopoverKeepsAVariableEditorThatShowsAnError)
{
    document->beginChanges();
    library->addVariableWithName(QStringLiteral("speed"), 0);
    document->endChanges();
    auto editor = std::make_shared<FakeEditor>();
    sidebar->setPopoverContent(DLLibrarySidebarViewController::VariablePopover, editor);
    auto& variables = *sidebar->variableTableView();
    auto& popover = sidebar->popover(DLLibrarySidebarViewController::VariablePopover);
    // The failing editor comes first and leaves its popover open, so the second round starts with
    // it shown and ends with it closed. The expected state after each round equals the error flag.
    for (bool error : {true, false}) {
        SCOPED_TRACE(error);
        select(DLLibrarySection::Variables, platform::IndexSet{0});
        sidebar->showPopover(popover, variables);
        ASSERT_TRUE(popover.isShown());
        // Set after the popover is shown, so the sidebar has to ask the editor when the
        // notification arrives and not rely on an answer from the time of opening.
        editor->error = error;
        NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLClosePopoversNotification"));
        EXPECT_EQ(popover.isShown(), error);
    }
}

// Covers two requests by notification: one announces a new item, which is selected and edited
// after a delay, and the other selects an existing item at once and edits it only when asked.
TEST_F(LibrarySidebarTest, ANewItemIsSelectedAndEditedAfterTheDelayAndRequestedItemsInColourPreorder)
{
    later();
    auto a = addColor(QStringLiteral("A"));
    later();
    auto z = addColor(QStringLiteral("Z"));
    later();
    auto derived = addColor(QStringLiteral("A dark"), a);  // listed last, shown second
    auto& colors = outline(DLLibrarySection::Colors);

    // Announced for editing: the view takes the focus now, the last row is
    // selected and edited only after 0.15 seconds.
    later();
    document->beginChanges();
    auto shadow = library->addShadowWithName(QStringLiteral("S"), library->blackColor(), 3, -3, 5, 1);
    document->endChanges();
    platform::ValueDictionary info;
    info.insert(platform::Value(QStringLiteral("item")), platform::Value(platform::ObjectPtr(shadow)));
    // Posted after endChanges, so the shadow already has its row. The item travels in the
    // dictionary, while the document is the sender.
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLEditLibraryItemNotification"), document, info);
    auto& shadows = outline(DLLibrarySection::Shadows);
    EXPECT_TRUE(shadows.selectedRowIndexes().isEmpty());
    // The first run stops short of the 0.15 seconds and must change nothing; the next one reaches
    // it. Together they pin the delay from both sides.
    executor->runPending(0.1);
    EXPECT_TRUE(shadows.selectedRowIndexes().isEmpty());
    executor->runPending(0.15);
    EXPECT_EQ(shadows.selectedRow(), shadows.numberOfRows() - 1);
    EXPECT_TRUE(sidebar->popover(DLLibrarySidebarViewController::ShadowPopover).isShown());

    // Selecting by request uses the tree's row order.
    platform::ValueDictionary select;
    select.insert(platform::Value(QStringLiteral("item")), platform::Value(platform::ObjectPtr(derived)));
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLSelectLibraryItemNotification"), document, select);
    // The library lists A, Z, A dark, but the rows read A, A dark, Z. The derived colour is
    // therefore row 1 although its library index is 2, and Z is row 2 for the same reason.
    EXPECT_EQ(colors.selectedRowIndexes(), platform::IndexSet{1});
    EXPECT_FALSE(sidebar->popover(DLLibrarySidebarViewController::ColorPopover).isShown());
    // The key is already present, so this replaces the derived colour with Z, and the same
    // dictionary is sent again with the edit flag added.
    select.insert(platform::Value(QStringLiteral("item")), platform::Value(platform::ObjectPtr(z)));
    select.insert(platform::Value(QStringLiteral("edit")), platform::Value(true));
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLSelectLibraryItemNotification"), document, select);
    EXPECT_EQ(colors.selectedRowIndexes(), platform::IndexSet{2});
    EXPECT_TRUE(sidebar->popover(DLLibrarySidebarViewController::ColorPopover).isShown());

    // Items of no section have no popover to edit them in.
    EXPECT_THROW(sidebar->editItemAfterItWasAddedToLibrary(ItemPtr(library->nullItem())), platform::PreconditionFailure);
}

TEST_F(LibrarySidebarTest, AddingFromASectionNamesAndEditsTheNewItemAndTheNameFieldRenamesIt)
{
    later();
    // Indexes start at 0, so a colour appended to a list of this size gets exactly this row. The
    // same number serves as the expected size once the colour is deleted again.
    const std::size_t before = library->colors().size();
    auto color = sidebar->addNewItem(DLLibrarySection::Colors);
    ASSERT_TRUE(color);
    EXPECT_EQ(color->name(), QStringLiteral("Color"));
    executor->runPending(0.15);
    auto& colors = outline(DLLibrarySection::Colors);
    EXPECT_EQ(colors.selectedRow(), qsizetype(before));
    auto& popover = sidebar->popover(DLLibrarySidebarViewController::ColorPopover);
    ASSERT_TRUE(popover.isShown());
    // No popover content was set in this test, so the name field is looked up by its object name
    // in what the popover itself shows.
    auto* field = popover.contentView()->findChild<QLineEdit*>(QStringLiteral("name"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("Color"));
    field->setText(QStringLiteral("Brand Red"));
    // QLineEdit does not emit editingFinished for setText; it comes with Return or loss of focus.
    // Emitting it by hand stands for the user finishing the edit, which is what commits the name.
    emit field->editingFinished();
    EXPECT_EQ(color->name(), QStringLiteral("Brand Red"));
    EXPECT_EQ(colors.objectValueAt(0, qsizetype(before)).toString(), QStringLiteral("Brand Red"));

    // Deleting the selection removes it from the library and the view.
    later();
    colors.deleteSelection();
    EXPECT_EQ(library->colors().size(), before);
    EXPECT_EQ(colors.numberOfRows(), qsizetype(before));
}

TEST_F(LibrarySidebarTest, ASidebarGivenItsDocumentAfterLoadingShowsThatDocumentsLibrary)
{
    later();
    addColor(QStringLiteral("A"));
    // A second sidebar on the same document, never put in a window. Being local, it is destroyed
    // before TearDown, while the services scope still exists.
    DLLibrarySidebarViewController late;
    late.loadView();
    late.setDocument(document);
    auto* colors = late.outlineView(DLLibrarySection::Colors);
    // The rows are counted after an explicit reload, so the test checks which library the view
    // reads from, not when it refreshes by itself.
    colors->reloadData();
    EXPECT_EQ(colors->numberOfRows(), qsizetype(library->colors().size()));
    EXPECT_EQ(late.cachedItems(DLLibrarySection::Colors).size(), library->colors().size());
}

// The three variables are of kinds 0, 5 and 6, set here as a number, a boolean and a point. Each
// kind fills its row with different controls, and the order of adding is the row order.
TEST_F(LibrarySidebarTest, VariableRowsShowTheirValuesReadAsTheirType)
{
    document->beginChanges();
    auto number = library->addVariableWithName(QStringLiteral("n"), 0);
    number->setDoubleValue(2.5);
    auto condition = library->addVariableWithName(QStringLiteral("c"), 5);
    condition->setBoolValue(true);
    auto point = library->addVariableWithName(QStringLiteral("p"), 6);
    point->setPointValue({3, -4});
    document->endChanges();
    auto& table = *sidebar->variableTableView();
    ASSERT_EQ(table.numberOfRows(), 3);
    // The cast gives null for any other kind of view, so the assertion below must pass for all
    // three rows before their controls are used.
    auto row = [&](qsizetype r) { return qobject_cast<DLPlainFlippedView*>(table.viewAtColumn(0, r, true)); };
    ASSERT_TRUE(row(0) && row(1) && row(2));
    EXPECT_EQ(row(0)->nameTextField()->cell()->title(), QStringLiteral("n"));
    auto* field = dynamic_cast<DLTableEditableTextField*>(row(0)->control1());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->string(), QStringLiteral("2.5"));
    auto* box = dynamic_cast<platform::ui::Control*>(row(1)->control1());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->state(), platform::ui::ControlState::On);
    // A point needs two fields, x in the first control and y in the second. The values 3 and -4
    // must appear without decimals, so joined they read "3, -4".
    auto* x = dynamic_cast<DLTableEditableTextField*>(row(2)->control1());
    auto* y = dynamic_cast<DLTableEditableTextField*>(row(2)->control2());
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->string() + QStringLiteral(", ") + y->string(), QStringLiteral("3, -4"));
}

TEST_F(LibrarySidebarTest, EachAddedColourTakesTheNextHueInSinglePrecisionSteps)
{
    std::vector<double> hues;
    for (int press = 0; press < 6; ++press) {
        // Read before the colour is added, because the hue belongs to the next colour. Reading
        // does not advance it: the colour made right after carries this same hue.
        hues.push_back(sidebar->newColorHue());
        auto color = std::dynamic_pointer_cast<DLColor>(sidebar->addNewItem(DLLibrarySection::Colors));
        ASSERT_TRUE(color);
        double h = 0, s = 0, b = 0, a = 0;
        color->nsColor().getHue(&h, &s, &b, &a);
        EXPECT_NEAR(h, hues.back(), 1e-6);
        EXPECT_NEAR(s, 0.6, 1e-6);
        EXPECT_NEAR(b, 0.8, 1e-6);
    }
    // Each hue is 0.218 further, taken around the colour circle: 4 × 0.218 = 0.872, and the fifth
    // step gives 1.09, which wraps to 0.09. The trailing 3 in the last value comes from single
    // precision arithmetic.
    const std::vector<double> wanted = {0, 0.218, 0.436, 0.654, 0.872, 0.09000003};
    for (std::size_t i = 0; i < wanted.size(); ++i)
        EXPECT_NEAR(hues[i], wanted[i], 1e-7) << i;
}

TEST_F(LibrarySidebarTest, UsageAndStyleClassChangesRefreshRowsInPlaceKeepingSelections)
{
    later();
    addColor(QStringLiteral("A"));
    later();
    addColor(QStringLiteral("B"));
    document->beginChanges();
    library->addVariableWithName(QStringLiteral("x"), 0);
    library->addVariableWithName(QStringLiteral("y"), 0);
    document->endChanges();
    // A selection in another section, on a row other than the first, so that a reload which
    // dropped it or reset it to the top would be noticed.
    select(DLLibrarySection::Variables, platform::IndexSet{1});
    const DLLibraryItemList selected = sidebar->selectedItems(DLLibrarySection::Variables);
    ASSERT_EQ(selected.size(), 1u);
    auto& colors = outline(DLLibrarySection::Colors);
    for (qsizetype r = 0; r < colors.numberOfRows(); ++r)
        colors.objectValueAt(0, r);

    struct Case {
        const char* title;
        // A pointer to the setter lets both flags run through the same steps, so another flag
        // needs only one more entry in the list.
        void (DLDocumentChanges::*set)(bool);
    };
    for (const Case& c : {Case{"usage", &DLDocumentChanges::setLibraryChangedUsageStructure},
                          Case{"style-class mode", &DLDocumentChanges::setLooksmithModeDidChange}}) {
        SCOPED_TRACE(c.title);
        sidebar->asked.clear();
        // The change record is made by hand with a single flag and given straight to the sidebar.
        // Nothing in the library changes, so any row asked again is due to that flag alone.
        auto changes = DLDocumentChanges::documentChanges();
        ((*changes).*c.set)(true);
        sidebar->documentDidChange(*changes);
        for (qsizetype r = 0; r < colors.numberOfRows(); ++r)
            colors.objectValueAt(0, r);
        // Every colour row is asked again; the variables keep their selection.
        EXPECT_EQ(sidebar->asked.size(), std::size_t(colors.numberOfRows()));
        EXPECT_EQ(sidebar->variableTableView()->selectedRowIndexes(), platform::IndexSet{1});
        // Compares the sidebar's own list as well as the highlighted rows, as the two could part
        // if the table kept its rows while the sidebar forgot the items.
        EXPECT_EQ(sidebar->selectedItems(DLLibrarySection::Variables), selected);
        EXPECT_TRUE(colorsShownAsInLibrary());
    }
}

// Titles of a menu's items, "-" for a separator.
QStringList menuTitles(const platform::Menu& menu)
{
    QStringList titles;
    for (const auto& item : menu.items())
        titles << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    return titles;
}

TEST_F(LibrarySidebarTest, ContextMenusOfferWhatTheSelectionAllows)
{
    later();
    addColor(QStringLiteral("A"));
    later();
    addColor(QStringLiteral("B"));
    struct Case {
        const char* title;
        platform::IndexSet rows;
        QStringList titles;
    };
    const std::vector<Case> cases = {
        {"one colour", platform::IndexSet{0},
         {"Edit", "Show Usage", "-", "Replace With", "-", "Create Shadow with Selected Color",
          "Create Color Derived from Selected Color"}},
        {"two colours", platform::IndexSet{0, 1}, {"Create Gradient with Selected Colors"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The menu is built from the current selection, so the rows must be selected before it is
        // requested. Two colours leave only the gradient command, since the others act on a single
        // item.
        select(DLLibrarySection::Colors, c.rows);
        auto menu = sidebar->contextualMenuForTableView(outline(DLLibrarySection::Colors));
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title(), QStringLiteral("Library Menu"));
        EXPECT_EQ(menuTitles(*menu), c.titles);
    }
    // The gradient made from the two colours is edited after 0.15 seconds.
    auto menu = sidebar->contextualMenuForTableView(outline(DLLibrarySection::Colors));
    // The last case left both colours selected, so the menu's only item is the one that creates a
    // gradient. Reordering the cases would make this line perform another command.
    menu->items().front()->performAction();
    ASSERT_EQ(library->gradients().size(), 1u);
    EXPECT_EQ(library->gradients().front()->colors().size(), 2u);
}

// There are 12 candidates besides the chosen colour: 11 far ones and a twin. The menu shows ten of
// them, then a separator and Other, which makes 12 entries, and the remaining 2 go into the
// submenu.
TEST_F(LibrarySidebarTest, TheReplaceMenuListsTheTenClosestThenOtherAndMarksAnIdenticalOne)
{
    later();
    auto chosen = addColor(QStringLiteral("Chosen"));
    document->beginChanges();
    // The hues run from 0.3 to 0.8 and so stay away from red, which lies at 0 and 1. None of these
    // colours can compete with the twin for first place.
    for (int i = 0; i < 11; ++i)
        library->addColorWithName(QStringLiteral("Far %1").arg(i), platform::Color::colorWithHue(0.3 + i * 0.05, 1, 1));
    // Added last, so its first place in the menu can come only from sorting by closeness and not
    // from library order.
    library->addColorWithName(QStringLiteral("Twin"), platform::Color::redColor());
    document->endChanges();
    select(DLLibrarySection::Colors, platform::IndexSet{0});
    ASSERT_EQ(sidebar->selectedItem(), ItemPtr(chosen));
    auto menu = sidebar->libraryItemReplaceMenuForCurrentSelection();
    ASSERT_TRUE(menu);
    const QStringList titles = menuTitles(*menu);
    ASSERT_EQ(titles.size(), 12);
    EXPECT_EQ(titles[0], QStringLiteral("Twin (identical)"));
    ASSERT_TRUE(menu->items().front()->hasAttributedTitle());
    // The mark is a separate run at the end of the attributed title, so it can be styled apart
    // from the name; the plain title holds both joined.
    EXPECT_EQ(menu->items().front()->attributedTitle().back().text, QStringLiteral(" (identical)"));
    EXPECT_FALSE(menu->items()[1]->hasAttributedTitle());
    EXPECT_EQ(titles[10], QStringLiteral("-"));
    EXPECT_EQ(titles[11], QStringLiteral("Other"));
    ASSERT_TRUE(menu->items()[11]->submenu());
    EXPECT_EQ(menu->items()[11]->submenu()->numberOfItems(), 2);

    // Choosing replaces the selected colour throughout the library.
    later();
    menu->items().front()->performAction();
    // Compares pointers, not colour values, so the twin with the same red does not count as the
    // chosen colour still being there.
    EXPECT_TRUE(std::find(library->colors().begin(), library->colors().end(), chosen) == library->colors().end());
}

TEST_F(LibrarySidebarTest, ADoubleClickBelowTheVariablesPopsTheKindMenuAndAddsTheChosenKind)
{
    // The driver answers the pop-up menu with a scripted choice and records what was offered, so
    // no real menu waits for a click.
    auto driver = std::make_shared<platform::ui::ScriptedMenuPopUpDriver>();
    driver->scriptChoices({QStringLiteral("Boolean")});
    auto previous = platform::ui::installMenuPopUpDriver(driver);
    auto& variables = *sidebar->variableTableView();
    // Calls the table's double-click action directly. The table has no rows yet, so the click
    // counts as one on the empty area.
    variables.doubleAction()(variables);
    // Nothing may pop up within the action itself; the menu comes from delayed work. The single
    // run below covers the menu, the adding of the variable, its selection and the opening of its
    // editor.
    EXPECT_TRUE(driver->popUps().empty());
    executor->runPending(0.2);
    // The driver is installed globally, so the previous one is put back before the assertions: a
    // failing ASSERT returns at once and would leave the scripted driver to later tests.
    platform::ui::installMenuPopUpDriver(previous);
    ASSERT_EQ(driver->popUps().size(), 1u);
    // The recorded titles keep an empty string for each separator, unlike menuTitles, which writes
    // "-".
    EXPECT_EQ(driver->popUps().front().titles,
              (QStringList{"Expression", "", "Number", "Fraction", "Angle", "", "Text", "Boolean", "", "Point",
                           "Size", "Rectangle"}));
    ASSERT_EQ(library->variables().size(), 1u);
    EXPECT_EQ(library->variables().front()->name(), QStringLiteral("condition"));
    EXPECT_EQ(library->variables().front()->kind(), 5);
    EXPECT_EQ(variables.selectedRow(), 0);
    EXPECT_TRUE(sidebar->popover(DLLibrarySidebarViewController::VariablePopover).isShown());
}

TEST_F(LibrarySidebarTest, ItemsMadeFromColoursAreEditedByIdentityEvenWhenMovedBeforeTheDelay)
{
    later();
    auto a = addColor(QStringLiteral("A"));
    later();
    auto b = addColor(QStringLiteral("B"));
    later();
    document->beginChanges();
    auto first = library->addGradientWithName(QStringLiteral("First"), library->blackColor(), library->whiteColor());
    document->endChanges();
    later();
    auto made = sidebar->addGradientWithColors({a, b});
    ASSERT_TRUE(made);
    // A drop puts the new gradient first before the editor opens.
    later();
    document->beginChanges();
    // The order becomes made, first. If the pending edit went for the last row, it would pick the
    // wrong gradient here; finding the item itself gives row 0.
    library->setGradients({std::static_pointer_cast<DLGradient>(made), first});
    document->endChanges();
    executor->runPending(0.15);
    auto& gradients = outline(DLLibrarySection::Gradients);
    EXPECT_EQ(gradients.itemAtRow(gradients.selectedRow()), platform::ObjectPtr(made));
    EXPECT_TRUE(sidebar->popover(DLLibrarySidebarViewController::GradientPopover).isShown());

    // From one colour: no gradient, and the last row is edited.
    later();
    // One colour is too few for a gradient, so null comes back, yet an edit is still scheduled.
    // With no item to look for it takes the last row, which is now the other gradient and not the
    // one selected before.
    EXPECT_FALSE(sidebar->addGradientWithColors({a}));
    executor->runPending(0.15);
    EXPECT_EQ(gradients.selectedRow(), gradients.numberOfRows() - 1);

    // A shadow made from a colour, and a colour with no name of its own.
    later();
    auto shadow = sidebar->addShadowWithColor(a);
    ASSERT_TRUE(shadow);
    executor->runPending(0.15);
    EXPECT_EQ(outline(DLLibrarySection::Shadows).itemAtRow(outline(DLLibrarySection::Shadows).selectedRow()),
              platform::ObjectPtr(shadow));
    later();
    auto dropped = sidebar->addColorWithNSColor(platform::Color::greenColor());
    ASSERT_TRUE(dropped);
    // A colour added from a bare colour value is named "color" in lower case, whereas addNewItem
    // names its colour "Color".
    EXPECT_EQ(dropped->name(), QStringLiteral("color"));
}

TEST_F(LibrarySidebarTest, TheTouchBarFollowsTheSelection)
{
    later();
    addColor(QStringLiteral("A"));
    later();
    addColor(QStringLiteral("B"));
    later();
    document->beginChanges();
    library->addGradientWithName(QStringLiteral("G"), library->blackColor(), library->whiteColor());
    library->addVariableWithName(QStringLiteral("speed"), 0);
    document->endChanges();
    auto colorEditor = std::make_shared<FakeEditor>();
    auto variableEditor = std::make_shared<FakeEditor>();
    sidebar->setPopoverContent(DLLibrarySidebarViewController::ColorPopover, colorEditor);
    sidebar->setPopoverContent(DLLibrarySidebarViewController::VariablePopover, variableEditor);
    int told = 0;
    sidebar->setTouchBarChangeHandler([&told] { ++told; });

    enum class Bar { None, ColorEditor, VariableEditor, SeveralColors };
    struct Case {
        const char* name;
        DLLibrarySection section;
        platform::IndexSet rows;
        Bar bar;
    };
    // The cases run in order on one sidebar, and each starts from the bar the previous one left.
    // Neighbouring cases therefore need different bars, or the handler would not be called exactly
    // once for each.
    const Case cases[] = {
        {"one colour", DLLibrarySection::Colors, platform::IndexSet{0}, Bar::ColorEditor},
        {"two colours", DLLibrarySection::Colors, platform::IndexSet{0, 1}, Bar::SeveralColors},
        {"one variable", DLLibrarySection::Variables, platform::IndexSet{0}, Bar::VariableEditor},
        {"one gradient", DLLibrarySection::Gradients, platform::IndexSet{0}, Bar::None},
        {"two colours again", DLLibrarySection::Colors, platform::IndexSet{0, 1}, Bar::SeveralColors},
        {"nothing", DLLibrarySection::Colors, platform::IndexSet(), Bar::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = told;
        select(c.section, c.rows);
        const auto& bar = sidebar->touchBar();
        // Selecting in another section also clears the rows of the old one, which is a second
        // selection change. The handler must still hear of the new bar only once.
        EXPECT_EQ(told - before, 1) << "told once of the new bar";
        switch (c.bar) {
        case Bar::None: EXPECT_FALSE(bar); break;
        case Bar::ColorEditor: EXPECT_EQ(bar, colorEditor->bar); break;
        case Bar::VariableEditor: EXPECT_EQ(bar, variableEditor->bar); break;
        case Bar::SeveralColors: {
            ASSERT_TRUE(bar);
            EXPECT_EQ(bar->defaultItemIdentifiers(), QStringList{QStringLiteral("createColors")});
            EXPECT_EQ(bar->principalItemIdentifier(), QStringLiteral("createColors"));
            auto item = bar->itemForIdentifier(QStringLiteral("createColors"));
            ASSERT_TRUE(item);
            auto* button = dynamic_cast<platform::ui::TouchBarButton*>(item->view());
            ASSERT_TRUE(button);
            EXPECT_EQ(button->title(), QStringLiteral("Create Gradient"));
            // The button carries only an image name. The picture is looked up in the image
            // registry under that name, so the sidebar must have registered it before the bar is
            // shown.
            EXPECT_EQ(button->imageName(), sidebar->touchBarGradientImageName());
            auto image = platform::registeredImageNamed(button->imageName());
            ASSERT_TRUE(image);
            EXPECT_EQ(image->size(), platform::Size(24, 24));
            // The same colours reported again keep the bar.
            sidebar->updateTouchBarForSelection();
            EXPECT_EQ(sidebar->touchBar(), bar);
            break;
        }
        }
    }
}

TEST_F(LibrarySidebarTest, TheCreateGradientButtonShowsAndMakesTheGradientThroughTheSelectedColoursInOrder)
{
    later();
    document->beginChanges();
    // The two colours sit at opposite ends in sRGB, so the order of the gradient can be read from
    // single pixels of the picture.
    auto blue = library->addColorWithName(QStringLiteral("Blue"), platform::Color::colorWithSRGBRed(0, 0, 1));
    auto red = library->addColorWithName(QStringLiteral("Red"), platform::Color::colorWithSRGBRed(1, 0, 0));
    document->endChanges();
    select(DLLibrarySection::Colors, platform::IndexSet{0, 1});
    ASSERT_TRUE(sidebar->touchBar());
    auto item = sidebar->touchBar()->itemForIdentifier(QStringLiteral("createColors"));
    ASSERT_TRUE(item);
    // A QPointer follows the button without keeping it alive, which lets the end of the test see
    // when it is destroyed.
    QPointer<platform::ui::TouchBarButton> button = dynamic_cast<platform::ui::TouchBarButton*>(item->view());
    ASSERT_TRUE(button);

    // The picture runs from the first selected colour at the left to the last at the right.
    auto image = platform::registeredImageNamed(button->imageName());
    ASSERT_TRUE(image);
    const auto* representation = image->bestRepresentationForScale(1);
    ASSERT_TRUE(representation);
    const platform::Bitmap& bitmap = representation->bitmap;
    const int y = bitmap.height() / 2;
    // Samples lie one sixth in from each side, which is column 4 and column 20 for a width of 24.
    // In a straight blend the near colour is there about 212 and the far one about 42, well over
    // the 100 demanded.
    const platform::RGBA8 left = bitmap.pixelRGBA8(bitmap.width() / 6, y);
    const platform::RGBA8 right = bitmap.pixelRGBA8(bitmap.width() * 5 / 6, y);
    EXPECT_GT(int(left.b), int(left.r) + 100) << "blue first";
    EXPECT_GT(int(right.r), int(right.b) + 100) << "red last";

    // A press adds the gradient and edits it.
    later();
    // Gives up the test's own hold on the touch bar item, which would otherwise keep the button
    // alive past the point where it should go.
    item.reset();
    button->click();
    ASSERT_EQ(library->gradients().size(), 1u);
    const auto made = library->gradients().front();
    EXPECT_EQ(made->colors(), (std::vector<std::shared_ptr<DLColor>>{blue, red}));
    executor->runPending(0.15);
    auto& gradients = outline(DLLibrarySection::Gradients);
    EXPECT_EQ(gradients.itemAtRow(gradients.selectedRow()), platform::ObjectPtr(made));
    // The gradient alone: the bar goes, its button only once the running
    // event has returned (a press may be what replaced it).
    select(DLLibrarySection::Gradients, platform::IndexSet());
    select(DLLibrarySection::Gradients, platform::IndexSet{0});
    EXPECT_FALSE(sidebar->touchBar());
    EXPECT_TRUE(button);
    // The bar is gone from the sidebar at once, but the button waits for work queued with no
    // delay. A button that is destroyed inside its own click would leave the running handler on a
    // dead object.
    executor->runPending(0);
    EXPECT_FALSE(button);
}

TEST_F(LibrarySidebarTest, TheItemEditorsLendTheirOwnBarsForASingleColourOrVariable)
{
    later();
    addColor(QStringLiteral("A"));
    later();
    document->beginChanges();
    library->addVariableWithName(QStringLiteral("speed"), 0);
    document->endChanges();
    // Puts the real editors in place of the recording ones used in the other touch bar test, so
    // this checks the bars that the editors build themselves.
    DLInstallLibraryItemEditors(*sidebar);
    using Sidebar = DLLibrarySidebarViewController;
    const struct {
        const char* name;
        DLLibrarySection section;
        Sidebar::PopoverKind editor;
    } cases[] = {{"colour", DLLibrarySection::Colors, Sidebar::ColorPopover},
                 {"variable", DLLibrarySection::Variables, Sidebar::VariablePopover}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.section, platform::IndexSet{0});
        ASSERT_TRUE(sidebar->touchBar());
        // Compares identity: the sidebar hands on the editor's own bar and makes no copy. The
        // assertion before it rules out a match between two null pointers.
        EXPECT_EQ(sidebar->touchBar(), sidebar->popoverContent(c.editor)->touchBar());
        EXPECT_FALSE(sidebar->touchBar()->items().empty());
    }
}

} // namespace
