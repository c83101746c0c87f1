// The variables table of the library sidebar: rows built by the variable's
// value type and kept per variable across reloads, value fields dragged by
// the mouse and written into the model, a row dragged within the table
// reorders the library in one batch, a variable dragged from another
// document's table is merged, and the keys, context menu and drag image.

#include "app/AppTestSupport.h"
#include "artwork/DLLooksmith.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/Pasteboard.h"
#include "platform/Services.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/UiServices.h"
#include "support/TestSupport.h"
#include "ui/library/DLLibrarySidebarViewController.h"
#include "ui/library/DLTableView.h"
#include "ui/sidebar/DLLibraryTableView.h"
#include "ui/sidebar/DLPlainFlippedView.h"
#include "ui/sidebar/DLTableCheckBoxButton.h"
#include "ui/sidebar/DLTableEditableTextField.h"
#include "ui/sidebar/DLVariableCells.h"
#include "ui/sidebar/DLVariablesTableDataSource.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;
using VariablePtr = std::shared_ptr<DLVariable>;
namespace Op = platform::ui::DragOperationFlag;

// A sidebar of one document in its own window.
struct SidebarWindow {
    // The controller gets its document before its view is loaded, and the view exists only from
    // loadView on, so it is put into the window after that. The window is shown last, with the
    // sidebar already at its full size.
    explicit SidebarWindow(std::shared_ptr<DLDocument> doc) : document(std::move(doc))
    {
        sidebar = std::make_unique<DLLibrarySidebarViewController>();
        sidebar->setDocument(document);
        sidebar->loadView();
        window = std::make_unique<QWidget>();
        window->resize(240, 700);
        sidebar->view()->setParent(window.get());
        sidebar->view()->setFrame(Rect(0, 0, 240, 700));
        window->show();
    }
    // The members would otherwise be destroyed in reverse order, the window first, and a Qt widget
    // deletes its children, here the view that the controller still uses. Resetting the controller
    // first avoids that.
    ~SidebarWindow()
    {
        sidebar.reset();
        window.reset();
    }
    DLLibraryTableView& table() const { return *qobject_cast<DLLibraryTableView*>(sidebar->variableTableView()); }
    DLVariablesTableDataSource& source() const { return *sidebar->variablesDataSource(); }
    DLPlainFlippedView* row(qsizetype r) const
    {
        // The result is null when the cell's view is of another class, which control() below
        // passes on as a null control.
        return qobject_cast<DLPlainFlippedView*>(table().viewAtColumn(0, r, true));
    }
    // The middle of a row's top quarter (a drop between it and the row above)
    // or of the row (a drop on it), in the table's widget pixels.
    QPointF gapAbove(qsizetype r) const
    {
        // A row index equal to the number of rows means the gap after the last row, which has no
        // rectangle of its own; the bottom edge of the row before it stands in. The table
        // therefore needs at least one row. With two rows, gapAbove(2) lies one point below row 1.
        const Rect rect = r < table().numberOfRows() ? table().rectOfRow(r)
                                                     : Rect(0, table().rectOfRow(r - 1).maxY(), 10, 10);
        return table().widgetPointForPoint(Point(20, rect.minY() + 1));
    }
    QPointF middleOf(qsizetype r) const
    {
        const Rect rect = table().rectOfRow(r);
        return table().widgetPointForPoint(Point(20, rect.midY()));
    }

    std::shared_ptr<DLDocument> document;
    std::unique_ptr<DLLibrarySidebarViewController> sidebar;
    std::unique_ptr<QWidget> window;
};

// Runs the sidebar under a manual clock, a manual executor and a scripted drag driver, so time and
// drags advance only when a test says so. The tests change the model or send events to the table,
// then compare the library with the rows shown.
class VariablesTableTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        clock = std::make_shared<platform::ManualClock>();
        executor = std::make_shared<platform::ManualExecutor>();
        platform::Services services;
        services.clock = clock;
        services.executor = executor;
        // The service scopes are installed before the document and the sidebar are created, so
        // both are built under the manual services.
        scope = std::make_unique<platform::ServicesScope>(services);
        uiScope = std::make_unique<platform::ui::UiServicesScope>(platform::ui::UiServices{nullptr, nullptr, drags});
        document = newDocument();
        library = document->library();
        main = std::make_unique<SidebarWindow>(document);
    }
    void TearDown() override
    {
        // The sidebar goes first, while the scopes it was built under are still installed; these
        // are then removed in the reverse order of their set-up.
        main.reset();
        uiScope.reset();
        scope.reset();
        DocumentTest::TearDown();
    }
    VariablePtr add(const QString& name, int kind, const std::shared_ptr<DLDocument>& in = nullptr)
    {
        // Without a document argument the variable goes into the fixture's own document.
        const auto& doc = in ? in : document;
        // The manual clock stands still by itself, so without this step successive additions would
        // carry the same time.
        clock->advance(1);
        doc->beginChanges();
        auto variable = doc->library()->addVariableWithName(name, kind);
        // Closing the change is enough for the table to show the new row: the tests use it right
        // after add() without a reload.
        doc->endChanges();
        return variable;
    }
    DLLibraryTableView& table() { return main->table(); }
    template <class T>
    T* control(qsizetype r, int n)
    {
        // Controls are numbered from 1 in the row's value order, for a rectangle x, y, width,
        // height. A missing row and a control of another class both give null, so the tests assert
        // the pointer before using it.
        DLPlainFlippedView* row = main->row(r);
        return row ? dynamic_cast<T*>(row->control(n)) : nullptr;
    }
    QStringList variableNames() const
    {
        QStringList names;
        // The names come from the library, not from the rows, so the comparisons check the model's
        // order.
        for (const auto& v : library->variables())
            names << v->name();
        return names;
    }
    // A press on the field, drags to the given heights above the press (in
    // points, window coordinates) and the release at the last one.
    void dragField(DLTableEditableTextField& field, const std::vector<double>& heights)
    {
        const Point press = field.convertPointToView(Point(5, 5), nullptr);
        std::vector<Event> events;
        for (double h : heights)
            events.push_back(Event::mouse(EventType::LeftMouseDragged, Point(press.x, press.y + h), 0, 1,
                                          field.window()));
        // With no heights the release falls on the press, which makes the gesture a plain click.
        const double last = heights.empty() ? 0 : heights.back();
        events.push_back(Event::mouse(EventType::LeftMouseUp, Point(press.x, press.y + last), 0, 1, field.window()));
        // The script must be active before mouseDown, which takes the drags and the release from
        // it before returning.
        platform::ui::EventScript script(events);
        Event down = Event::mouse(EventType::LeftMouseDown, press, 0, 1, field.window());
        field.mouseDown(down);
    }

    std::shared_ptr<platform::ManualClock> clock;
    std::shared_ptr<platform::ManualExecutor> executor;
    std::shared_ptr<platform::ui::ScriptedDragDriver> drags = std::make_shared<platform::ui::ScriptedDragDriver>();
    std::unique_ptr<platform::ServicesScope> scope;
    std::unique_ptr<platform::ui::UiServicesScope> uiScope;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::unique_ptr<SidebarWindow> main;
};

TEST_F(VariablesTableTest, RowsAreBuiltByValueTypeWithTheirFramesAndFormats)
{
    // The order of these calls fixes the row numbers used below, from 0 for the rectangle to 7 for
    // the text.
    add(QStringLiteral("rect"), DLVariable::KindRectangle);
    add(QStringLiteral("point"), DLVariable::KindPoint);
    add(QStringLiteral("percent"), DLVariable::KindPercent);
    add(QStringLiteral("angle"), DLVariable::KindAngle);
    add(QStringLiteral("sum"), DLVariable::KindExpression);
    add(QStringLiteral("func"), DLVariable::KindFunction);
    add(QStringLiteral("flag"), DLVariable::KindCondition);
    add(QStringLiteral("text"), DLVariable::KindText);
    ASSERT_EQ(table().numberOfRows(), 8);

    // A rectangle: 35 points high, x over width at the left of y over height.
    EXPECT_EQ(table().rectOfRow(0).height(), 35);
    EXPECT_EQ(table().rectOfRow(1).height(), 20);
    auto* x = control<DLTableEditableTextField>(0, 1);
    auto* y = control<DLTableEditableTextField>(0, 2);
    auto* w = control<DLTableEditableTextField>(0, 3);
    auto* h = control<DLTableEditableTextField>(0, 4);
    ASSERT_TRUE(x && y && w && h);
    EXPECT_EQ(x->title(), QStringLiteral("x"));
    EXPECT_EQ(x->frame().minY(), 2);
    EXPECT_EQ(w->frame().minY(), 17);
    EXPECT_EQ(x->frame().minX(), w->frame().minX());
    EXPECT_EQ(y->frame().minX(), h->frame().minX());
    EXPECT_DOUBLE_EQ(x->frame().maxX(), y->frame().minX());
    // The style follows the field's place in the block: 5 top left, 9 top right, 6 bottom left, 10
    // bottom right. It decides which corners are drawn square and where a joint replaces the
    // border.
    EXPECT_EQ(x->style(), 5);
    EXPECT_EQ(y->style(), 9);
    EXPECT_EQ(w->style(), 6);
    EXPECT_EQ(h->style(), 10);
    // A width cannot be dragged below zero.
    EXPECT_EQ(w->min(), 0);
    EXPECT_EQ(x->string(), QStringLiteral("10"));

    // A point: x and y side by side on one line.
    auto* px = control<DLTableEditableTextField>(1, 1);
    auto* py = control<DLTableEditableTextField>(1, 2);
    ASSERT_TRUE(px && py);
    EXPECT_EQ(px->frame().minY(), py->frame().minY());
    EXPECT_DOUBLE_EQ(px->frame().maxX(), py->frame().minX());
    // The link lets a growing y push x to the left, so the two stay joined.
    EXPECT_EQ(py->leftTextField(), px);

    // Percent and angle number formats.
    auto* percent = control<DLTableEditableTextField>(2, 1);
    ASSERT_TRUE(percent);
    EXPECT_EQ(percent->string(), QStringLiteral("50 %"));
    EXPECT_EQ(percent->min(), 0);
    EXPECT_EQ(percent->max(), 100);
    auto* angle = control<DLTableEditableTextField>(3, 1);
    ASSERT_TRUE(angle);
    EXPECT_EQ(angle->string(), QStringLiteral("90°"));
    // With infinite limits a drag changes the angle by one degree per point; the slider length of
    // 360 does not scale it.
    EXPECT_TRUE(std::isinf(angle->min()) && std::isinf(angle->max()));
    EXPECT_EQ(angle->sliderLength(), 360);

    // An expression shows its value disabled; a function no dot, no value.
    auto* sum = control<DLTableEditableTextField>(4, 1);
    ASSERT_TRUE(sum);
    EXPECT_FALSE(sum->isEditable());
    EXPECT_FALSE(main->row(4)->isEditable());
    EXPECT_NE(main->row(4)->connectionSourceView(), nullptr);
    EXPECT_EQ(main->row(5)->connectionSourceView(), nullptr);
    // The row has no first value control at all, so code that walks the controls must expect null.
    EXPECT_EQ(main->row(5)->control1(), nullptr);
    // A function's name shows its arguments, also once the row is refreshed.
    const QString function = library->variables()[5]->name() + QStringLiteral(" (");
    EXPECT_TRUE(main->row(5)->nameTextField()->cell()->title().startsWith(function));
    // The reload takes the other path, refreshing the cached row instead of building it, and must
    // set the same title with arguments rather than the bare name.
    table().reloadData();
    EXPECT_TRUE(main->row(5)->nameTextField()->cell()->title().startsWith(function));

    // A condition's check box and a text's badge.
    auto* box = control<DLTableCheckBoxButton>(6, 1);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->state(), platform::ui::ControlState::On);
    // The box keeps the variable it stands for, which is the one a click has to change.
    EXPECT_EQ(box->variable(), library->variables()[6]);
    auto* badge = control<platform::ui::Control>(7, 1);
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->tag(), 1);
    EXPECT_EQ(badge->cell()->title(), QStringLiteral("Hello, World!"));

    // The name ends 10 points before the leftmost value control.
    EXPECT_DOUBLE_EQ(main->row(1)->nameTextField()->frame().maxX(), px->frame().minX() - 10 + 2);
}

TEST_F(VariablesTableTest, CachedRowsAreKeptPerVariableAndReplacedWhenTheTypeChanges)
{
    auto a = add(QStringLiteral("a"), DLVariable::KindNumber);
    add(QStringLiteral("b"), DLVariable::KindPoint);
    // The tests compare view addresses: the same pointer after a reload means that the row was
    // reused, not rebuilt to look the same.
    DLPlainFlippedView* first = main->row(0);
    DLPlainFlippedView* second = main->row(1);
    ASSERT_TRUE(first && second);

    table().reloadData();
    EXPECT_EQ(main->row(0), first);
    EXPECT_EQ(main->row(1), second);
    // The cache is looked up by the variable's key, not by its row number, which is what lets a
    // view follow its variable to another row.
    EXPECT_EQ(main->source().cachedVariableView(a->key()), first);

    // A value change refreshes the cached row in place.
    document->beginChanges();
    a->setDoubleValue(7);
    document->endChanges();
    table().reloadData();
    ASSERT_EQ(main->row(0), first);
    EXPECT_EQ(control<DLTableEditableTextField>(0, 1)->value(), 7);

    // Another kind with another value type: a new row under the same key.
    document->beginChanges();
    // A text needs a badge instead of a number field, so the cached view cannot be refreshed for
    // it and has to be replaced.
    a->setKind(DLVariable::KindText);
    document->endChanges();
    table().reloadData();
    DLPlainFlippedView* rebuilt = main->row(0);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, first);
    EXPECT_EQ(rebuilt->type(), 3);
    // The cache must hand out the new view, or the next reload would bring back the row of the old
    // type.
    EXPECT_EQ(main->source().cachedVariableView(a->key()), rebuilt);
}

TEST_F(VariablesTableTest, DraggedFieldsWriteTheModelAndAClickWithoutMovementSelectsTheRow)
{
    auto number = add(QStringLiteral("n"), DLVariable::KindNumber);
    auto size = add(QStringLiteral("s"), DLVariable::KindSize);
    auto sum = add(QStringLiteral("e"), DLVariable::KindExpression);

    auto* field = control<DLTableEditableTextField>(0, 1);
    ASSERT_TRUE(field);
    // The drag counts from 11, where it leaves the dead zone, so it adds 15 - 11 = 4 units, and
    // 127 means that the new number started at 123.
    dragField(*field, {11, 11 + 4});
    EXPECT_EQ(number->doubleValue(), 127);

    auto* height = control<DLTableEditableTextField>(1, 2);
    ASSERT_TRUE(height);
    dragField(*height, {-11, -11 - 50});
    EXPECT_EQ(size->sizeValue().height, 0);  // stops at its minimum
    // Only the dragged part of the size is written; the width keeps its value.
    EXPECT_EQ(size->sizeValue().width, 30);

    // A plain click selects the row, also on a disabled field.
    table().deselectAll();
    field = control<DLTableEditableTextField>(0, 1);
    dragField(*field, {});
    EXPECT_EQ(table().selectedRowIndexes(), platform::IndexSet{0});
    auto* disabled = control<DLTableEditableTextField>(2, 1);
    ASSERT_TRUE(disabled);
    const double before = sum->doubleValue();
    // This gesture moves 30 points, yet on a disabled field it still counts as a click: the row is
    // selected and the expression keeps its value.
    dragField(*disabled, {30});
    EXPECT_EQ(table().selectedRowIndexes(), platform::IndexSet{2});
    EXPECT_EQ(sum->doubleValue(), before);
    // A drag changes the value without touching the selection.
    field = control<DLTableEditableTextField>(0, 1);
    // Row 2 is still selected from the step before. Had the drag been taken for a click, the
    // selection would have moved to row 0.
    dragField(*field, {20});
    EXPECT_EQ(table().selectedRowIndexes(), platform::IndexSet{2});

    // The check box writes the condition.
    auto flag = add(QStringLiteral("f"), DLVariable::KindCondition);
    auto* box = control<DLTableCheckBoxButton>(3, 1);
    ASSERT_TRUE(box);
    // A new condition starts switched on, so one click must turn it off in the model, not just in
    // the box.
    box->performClick();
    EXPECT_FALSE(flag->boolValue());
}

TEST_F(VariablesTableTest, ALongerXWidensYEquallyAndYKeepsItsRightEdge)
{
    auto rect = add(QStringLiteral("r"), DLVariable::KindRectangle);
    auto* x = control<DLTableEditableTextField>(0, 1);
    auto* y = control<DLTableEditableTextField>(0, 2);
    ASSERT_TRUE(x && y);
    // Both measures are taken before the change, because the reload alters the frames of these
    // same field objects.
    const double right = y->frame().maxX();
    const double oldWidth = y->frame().width();

    document->beginChanges();
    rect->setRectValue(Rect(123456789.25, 20, 30, 40));
    document->endChanges();
    table().reloadData();
    // The row must have been refreshed in place; otherwise x and y would no longer be the fields
    // shown and the checks below would measure the wrong ones.
    ASSERT_EQ(control<DLTableEditableTextField>(0, 1), x);
    // Only x has a long value, but the columns share one width, so y grows as well. With y's right
    // edge fixed, x's left edge moves by twice the growth: if both become 30 points wider, x
    // starts 60 points further left.
    EXPECT_GT(x->frame().width(), oldWidth);
    EXPECT_DOUBLE_EQ(x->frame().width(), y->frame().width());
    EXPECT_DOUBLE_EQ(y->frame().maxX(), right);
    EXPECT_DOUBLE_EQ(x->frame().maxX(), y->frame().minX());
}

TEST_F(VariablesTableTest, AVariableDroppedBetweenRowsMovesInOneBatchAndItsOwnGapChangesNothing)
{
    add(QStringLiteral("one"), DLVariable::KindNumber);
    add(QStringLiteral("two"), DLVariable::KindNumber);
    add(QStringLiteral("three"), DLVariable::KindNumber);
    DLPlainFlippedView* third = main->row(2);
    ASSERT_TRUE(third);

    // Onto its own gaps (above and below itself): nothing moves, nothing to undo.
    for (qsizetype gap : {qsizetype(2), qsizetype(3)}) {
        // Adding the variables left undo actions behind. Clearing them makes canUndo() answer for
        // this drop alone.
        document->undoManager().removeAllActions();
        auto session = table().beginDraggingRows(platform::IndexSet{2}, Point(20, table().rectOfRow(2).midY()));
        ASSERT_TRUE(session);
        // The table still accepts the drop at the row's own gaps, so the drag does not look
        // refused; it just must not touch the model or the undo stack.
        EXPECT_EQ(session->moveTo(&table(), main->gapAbove(gap)), Op::Generic) << gap;
        EXPECT_NE(session->drop(&table(), main->gapAbove(gap)), Op::None);
        EXPECT_EQ(variableNames(), QStringList({"one", "two", "three"}));
        EXPECT_FALSE(document->undoManager().canUndo()) << gap;
    }

    // Between the first and the second: 1, 3, 2, the same row view moved.
    auto session = table().beginDraggingRows(platform::IndexSet{2}, Point(20, table().rectOfRow(2).midY()));
    ASSERT_TRUE(session);
    // Starting the drag selects the dragged row, even though nothing was selected before.
    EXPECT_EQ(table().selectedRowIndexes(), platform::IndexSet{2});
    EXPECT_EQ(session->moveTo(&table(), main->middleOf(0)), Op::None);  // onto a row
    EXPECT_EQ(session->moveTo(&table(), main->gapAbove(1)), Op::Generic);
    EXPECT_NE(session->drop(&table(), main->gapAbove(1)), Op::None);
    EXPECT_EQ(variableNames(), QStringList({"one", "three", "two"}));
    // The drop moves the row inside a beginUpdates and endUpdates pair, which must be closed again
    // once the drop returns.
    EXPECT_FALSE(table().isBeingUpdated());
    // The view that was at row 2 is now at row 1, so the move kept it, and the selection went
    // along from 2 to 1.
    EXPECT_EQ(main->row(1), third);
    EXPECT_EQ(table().selectedRowIndexes(), platform::IndexSet{1});
    // One undo restores the old order, so the whole move is a single undo step.
    document->undoManager().undo();
    EXPECT_EQ(variableNames(), QStringList({"one", "two", "three"}));

    // A nested batch is a broken precondition.
    table().beginUpdates();
    EXPECT_THROW(table().beginUpdates(), platform::PreconditionFailure);
    // The refused call leaves the first batch open, so one endUpdates() is still due.
    table().endUpdates();
}

TEST_F(VariablesTableTest, AnotherTablesVariableIsCopiedBetweenRowsAndRefusedOnARowOrWithFiles)
{
    add(QStringLiteral("here"), DLVariable::KindNumber);
    auto otherDocument = newDocument();
    // The variable is added before the second sidebar exists, so its table has to pick the row up
    // while loading.
    add(QStringLiteral("there"), DLVariable::KindPoint, otherDocument);
    SidebarWindow other(otherDocument);
    ASSERT_EQ(other.table().numberOfRows(), 1);

    auto session = other.table().beginDraggingRows(platform::IndexSet{0}, Point(20, 10));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->moveTo(&table(), main->middleOf(0)), Op::None);
    // Within one table the same gap gives a Generic move; a row from another table is offered as a
    // copy instead.
    EXPECT_EQ(session->moveTo(&table(), main->gapAbove(1)), Op::Copy);
    EXPECT_EQ(session->drop(&table(), main->gapAbove(1)), Op::Copy);
    EXPECT_EQ(variableNames(), QStringList({"here", "there"}));
    EXPECT_EQ(library->variables()[1]->kind(), DLVariable::KindPoint);
    // The source library keeps its variable, as a copy must not take it away.
    EXPECT_EQ(otherDocument->library()->variables().size(), 1u);

    // Files are refused, between rows too.
    platform::Pasteboard files(QStringLiteral("files"));
    files.setFilePaths({QStringLiteral("/tmp/a.png")});
    // The pasteboard also carries the table's own reorder type, so the refusal must come from the
    // files and not from a missing type.
    files.addTypes({DLLibraryTableView::variablesReorderPasteboardType()});
    auto fileDrag = platform::ui::beginDraggingSession(other.window.get(), nullptr, files, QPointF(1, 1));
    EXPECT_EQ(fileDrag->moveTo(&table(), main->gapAbove(1)), Op::None);
    EXPECT_EQ(fileDrag->drop(&table(), main->gapAbove(1)), Op::None);
    EXPECT_EQ(library->variables().size(), 2u);
}

TEST_F(VariablesTableTest, RightClickSelectsTheRowAndDeleteRemovesTheVariable)
{
    add(QStringLiteral("a"), DLVariable::KindNumber);
    add(QStringLiteral("b"), DLVariable::KindNumber);
    // The first row is selected beforehand, so the right click has to move the selection and not
    // merely set one.
    table().selectRowIndexes(platform::IndexSet{0}, false);

    const Point inSecond = table().convertPointToView(Point(20, table().rectOfRow(1).midY()), nullptr);
    const Event right = Event::mouse(EventType::RightMouseDown, inSecond, 0, 1, main->window.get());
    EXPECT_NE(table().menuForEvent(right), nullptr);
    EXPECT_EQ(table().selectedRowIndexes(), platform::IndexSet{1});
    // 40 points below the last row there is no row to act on, so no menu may open.
    const Point below = table().convertPointToView(Point(20, table().rectOfRow(1).maxY() + 40), nullptr);
    EXPECT_EQ(table().menuForEvent(Event::mouse(EventType::RightMouseDown, below, 0, 1, main->window.get())),
              nullptr);

    clock->advance(1);
    Event del = Event::key(EventType::KeyDown, platform::ui::KeyCode::Delete, QString(QChar(127)), 0,
                           main->window.get());
    // The key acts on the selection, still row 1 from the right click, so "b" goes and "a" stays.
    // The click below the rows has not changed that.
    table().keyDown(del);
    EXPECT_EQ(variableNames(), QStringList({"a"}));
}

TEST_F(VariablesTableTest, TheDragImageShowsTheSelectedNameInTheUnselectedColour)
{
    add(QStringLiteral("a"), DLVariable::KindNumber);
    table().selectRowIndexes(platform::IndexSet{0}, false);
    // The colour is read through the table on each call, so it comes from the row currently shown
    // and not from a cell kept from before a reload.
    auto color = [&] {
        auto* cell = dynamic_cast<DLTextFieldCell*>(main->row(0)->nameTextField()->cell());
        return cell->textColor();
    };
    EXPECT_EQ(color(), DLLooksmith::tableTextColorSelected());
    main->source().setDragImageIsBeingGenerated(true);
    // The flag takes effect when a row is refreshed, so the reload is needed before the colour
    // changes.
    table().reloadData();
    EXPECT_EQ(color(), DLLooksmith::tableTextColor());
    // No reload follows here, so the row keeps the unselected colour for now. The last check
    // therefore also shows that making the drag image brings the selected colour back.
    main->source().setDragImageIsBeingGenerated(false);

    const QImage image = table().dragImageForRowsWithIndexes(platform::IndexSet{0});
    EXPECT_EQ(image.height(), 20);
    // Making the image uses the same flag and must clear it again, or later reloads would draw
    // selected rows as unselected.
    EXPECT_FALSE(main->source().dragImageIsBeingGenerated());
    EXPECT_EQ(color(), DLLooksmith::tableTextColorSelected());
}

} // namespace
