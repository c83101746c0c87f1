// The graphics hierarchy outline and the object browser: the tree of the
// single selected canvas (frontmost first), selection both ways without
// feedback, the eye, double click, delete, reorder and regroup drops, and
// drags carrying the generated code; the browser's canvas menu and its
// following of the document. A fake canvas view records what is asked of it.

#include "app/AppTestSupport.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "platform/Assert.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/UiServices.h"
#include "support/TestSupport.h"
#include "ui/sidebar/DLEyeButtonCell.h"
#include "ui/sidebar/DLGroupsController.h"
#include "ui/sidebar/DLGroupsOutlineView.h"
#include "ui/sidebar/DLObjectBrowserViewController.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using GraphicPtr = std::shared_ptr<DLGraphic>;
namespace Op = platform::ui::DragOperationFlag;

// Stands in for the canvas view the browser calls back into. Each override appends its arguments
// to a list and does nothing else, so a test sees both the calls and their order, and a request
// such as deleting a canvas leaves the document as it was.
class FakeCanvasView : public DLGroupsCanvasView {
public:
    void setTool(qint64 t) override { tools.push_back(t); }
    void deleteCanvases(const std::vector<std::shared_ptr<DLCanvas>>& c) override { deleted.push_back(c); }
    void focusOnCanvas(const std::shared_ptr<DLCanvas>& c, double d) override { focused.emplace_back(c, d); }
    void keyDown(platform::ui::Event& e) override { keys.push_back(e.characters); }
    std::vector<qint64> tools;
    std::vector<std::vector<std::shared_ptr<DLCanvas>>> deleted;
    std::vector<std::pair<std::shared_ptr<DLCanvas>, double>> focused;
    QStringList keys;
};

// Builds a real document, desk and browser inside a shown window, with the fake canvas view and a
// scripted drag driver in place of the outside world. Tests change the model through add and
// addGroup, call browser->refresh(), and then look rows up through rowOf.
class GroupsOutlineTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        driver = std::make_shared<platform::ui::ScriptedDragDriver>();
        // The scope takes the scripted driver before the browser is built, and the fixture keeps
        // its own pointer to the driver so that tests can count and inspect the drag sessions
        // started by the outline.
        uiScope = std::make_unique<platform::ui::UiServicesScope>(platform::ui::UiServices{nullptr, nullptr, driver});
        document = newDocument();
        desk = document->selectedDesk();
        // The tests work on the first canvas, so a new document has to come with at least one;
        // front() on an empty list would be undefined.
        canvas = document->allCanvases().front();
        browser = std::make_unique<DLObjectBrowserViewController>();
        browser->setDocument(document);
        browser->setCanvasView(&canvasView);
        // The view exists from here on. The document and canvas view are handed over before it,
        // the desk after it, and view() is used below.
        browser->loadView();
        browser->setDesk(desk);
        window = std::make_unique<QWidget>();
        window->resize(240, 420);
        // The window becomes the Qt parent of the browser's view. Hit testing and the conversions
        // to window and global coordinates in the mouse tests need the view to sit in a shown
        // window of a known size.
        browser->view()->setParent(window.get());
        window->show();
    }
    void TearDown() override
    {
        // The browser goes before the window: a QWidget deletes its children, so the opposite
        // order would take the view away from under a living browser. The service scope is
        // released after both, and the document's own teardown comes last.
        browser.reset();
        window.reset();
        uiScope.reset();
        DocumentTest::TearDown();
    }
    DLGroupsController& controller() { return browser->groupsController(); }
    DLGroupsOutlineView& outline() { return *browser->groupsOutlineView(); }

    // Creates a graphic on the test canvas and adds it to the given group, or to the root group
    // when none is given. Later additions end up in front of earlier ones, so adding A and then B
    // gives the rows B, A; many expectations below rest on that.
    template <class T>
    std::shared_ptr<T> add(const QString& name, const std::shared_ptr<DLGroup>& group = nullptr)
    {
        // Naming, placing and adding happen within one bracket, which closes when the function
        // returns. The caller therefore sees a finished change and can refresh at once.
        DLChangeBracket bracket(document);
        auto graphic = DLGraphic::graphicWithCanvas<T>(canvas);
        graphic->setName(name);
        // The branch is dropped at compile time for types not derived from DLRectangularGraphic,
        // so place need not accept them.
        if constexpr (std::is_base_of_v<DLRectangularGraphic, T>)
            place(*graphic, platform::Rect(10, 10, 20, 20));
        (group ? group : canvas->rootGroup())->addGraphic(graphic);
        return graphic;
    }
    // Same as add, but for a group. It starts without children, and its row reads "(empty)" after
    // the name until something is added to it.
    std::shared_ptr<DLGroup> addGroup(const QString& name, const std::shared_ptr<DLGroup>& into = nullptr)
    {
        DLChangeBracket bracket(document);
        auto group = DLGroup::groupWithCanvas(canvas);
        group->setName(name);
        (into ? into : canvas->rootGroup())->addGraphic(group);
        return group;
    }
    // Row names below the canvas row, indented by level.
    QStringList rows()
    {
        QStringList out;
        // Walks the rows the outline has now, so children of a collapsed group do not appear in
        // the result.
        for (qsizetype r = 0; r < outline().numberOfRows(); ++r) {
            const auto* column = outline().tableColumnWithIdentifier(DLGroupsController::nameColumn);
            // The level becomes that many leading spaces: the canvas row is level 0 and has none,
            // a graphic in the root group has one. The text comes from the controller, as the
            // outline would ask for it, and the cast is needed because the controller takes a
            // non-const column.
            out.push_back(QString(outline().levelForRow(r), QLatin1Char(' '))
                          + controller()
                                .objectValueForTableColumn(outline(), const_cast<platform::ui::TableColumn*>(column),
                                                           outline().itemAtRow(r))
                                .toString());
        }
        return out;
    }
    // Acts as a user's choice of rows: it replaces the selected rows and then calls the
    // controller's handler directly, which carries the choice into the canvas selection. Using
    // selectRowIndexes alone leaves out that explicit call.
    void selectRows(const platform::IndexSet& rows)
    {
        outline().selectRowIndexes(rows, false);
        controller().selectionDidChangeInOutlineView();
    }
    // The result is negative when the graphic has no visible row, for example inside a collapsed
    // group. Rows shift with each edit, so look them up again after a change instead of keeping
    // the number.
    qsizetype rowOf(const GraphicPtr& g) { return outline().rowForItem(g); }

    std::shared_ptr<platform::ui::ScriptedDragDriver> driver;
    std::unique_ptr<platform::ui::UiServicesScope> uiScope;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    std::shared_ptr<DLCanvas> canvas;
    // Declared before the browser, which holds a plain pointer to it, so that member destruction
    // also ends the browser first.
    FakeCanvasView canvasView;
    std::unique_ptr<DLObjectBrowserViewController> browser;
    std::unique_ptr<QWidget> window;
};

// Checks the row arithmetic alone, without a document. Frames take the first rows and shapes the
// rest, each list running backwards because index 0 is the backmost entry.
TEST(GroupsRows, RowsListTheFrontFirstAndDropsLandInFrontOfTheirRow)
{
    // Two frames F0, F1 and two shapes S0, S1 (back to front): rows F1, F0, S1, S0.
    const struct {
        qsizetype row;
        bool isFrame;
        qsizetype index;
    } rowsCases[] = {{0, true, 1}, {1, true, 0}, {2, false, 1}, {3, false, 0}, {4, false, -1}, {-1, false, -1}};
    // With two of each, row 1 is the second frame from the front, index 2 - 1 - 1 = 0, and row 2
    // is the first shape row, index 1. Rows past the end and row -1 give index -1, for which
    // isFrame carries no meaning and is not compared.
    for (const auto& c : rowsCases) {
        const auto child = DLGroupsRows::childAtRow(c.row, 2, 2);
        EXPECT_EQ(child.index, c.index) << c.row;
        if (c.index >= 0)
            EXPECT_EQ(child.isFrame, c.isFrame) << c.row;
    }
    // One drop index yields an insertion position for both lists, since a drag may hold frames and
    // shapes together. Drop 1 lies between F1 and F0: frames go in at 1, shapes at 2, in front of
    // all shapes. Drop 3 lies between S1 and S0: shapes at 1, frames at 0, behind all frames. An
    // index beyond the end, such as 9, acts like 4.
    const struct {
        qsizetype drop;
        qsizetype shapes, frames;
    } dropCases[] = {{0, 2, 2}, {1, 2, 1}, {2, 2, 0}, {3, 1, 0}, {4, 0, 0}, {9, 0, 0}};
    for (const auto& c : dropCases) {
        const auto at = DLGroupsRows::insertionForDropIndex(c.drop, 2, 2);
        EXPECT_EQ(at.shapes, c.shapes) << c.drop;
        EXPECT_EQ(at.frames, c.frames) << c.drop;
    }
}

TEST_F(GroupsOutlineTest, TheTreeShowsTheSingleSelectedCanvasFrontFirst)
{
    add<DLFrame>(QStringLiteral("F1"));
    add<DLFrame>(QStringLiteral("F2"));
    add<DLRoundedRectangle>(QStringLiteral("R1"));
    add<DLRoundedRectangle>(QStringLiteral("R2"));
    auto group = addGroup(QStringLiteral("Group"));
    browser->refresh();
    // Frames come before shapes although they were added first; within each kind the latest
    // addition is on top. A group counts among the shapes, so the last one added heads that part.
    EXPECT_EQ(rows(), QStringList({canvas->name(), " F2", " F1", " Group (empty)", " R2", " R1"}));

    // No canvas or several canvases selected: nothing to list.
    for (const bool several : {false, true}) {
        DLChangeBracket bracket(document);
        if (several) {
            // The second canvas is added and selected in the same bracket, so the selection holds
            // two canvases when the bracket closes.
            auto other = desk->addCanvasWithSize(platform::Size(50, 50), platform::Point(500, 0));
            desk->setSelectedCanvases({canvas, other});
        } else {
            desk->setSelectedCanvases({});
        }
    }
    browser->refresh();
    EXPECT_EQ(outline().numberOfRows(), 0);
    (void)group;
}

TEST_F(GroupsOutlineTest, RowSelectionBecomesTheCanvasSelectionByTheActiveGroup)
{
    auto inner = addGroup(QStringLiteral("Inner"));
    auto a = add<DLRoundedRectangle>(QStringLiteral("A"));
    auto b = add<DLRoundedRectangle>(QStringLiteral("B"), inner);
    auto c = add<DLRoundedRectangle>(QStringLiteral("C"), inner);
    // The rows of b and c are used below without an explicit expand, so the test relies on Inner
    // showing its children after this refresh.
    browser->refresh();
    ASSERT_EQ(canvas->activeGroup(), canvas->rootGroup());

    // Rows in two groups: only those of the active group are kept.
    selectRows(platform::IndexSet{rowOf(a), rowOf(b)});
    // The root group is active and holds a but not b, so b is dropped from the choice. The outline
    // is then corrected to match, which is why the row selection is checked as well as the
    // model's.
    EXPECT_EQ(canvas->selection(), DLObjectSet<DLGraphic>{a});
    EXPECT_EQ(outline().selectedRowIndexes(), platform::IndexSet{rowOf(a)});
    // A choice made in the rows also asks the canvas view for tool 0. Other tests use this request
    // as the sign that a row selection was handled as the user's.
    EXPECT_EQ(canvasView.tools.back(), 0);

    // All outside the active group: the group of the first row becomes active.
    selectRows(platform::IndexSet{rowOf(b), rowOf(c)});
    // Neither row lies in the active root group, so keeping just the active group's rows would
    // leave nothing. The active group changes to Inner instead, and both graphics can stay
    // selected.
    EXPECT_EQ(canvas->activeGroup(), inner);
    EXPECT_EQ(canvas->selection().size(), 2u);

    // The canvas row alone: the root group active, nothing selected.
    selectRows(platform::IndexSet{0});
    // Row 0 stands for the canvas and its item is the root group. It stays selected in the outline
    // while the canvas selection is empty, so an empty selection still has a visible row.
    EXPECT_EQ(canvas->activeGroup(), canvas->rootGroup());
    EXPECT_TRUE(canvas->selection().empty());
    EXPECT_EQ(outline().selectedRowIndexes(), platform::IndexSet{0});
}

TEST_F(GroupsOutlineTest, ACanvasSelectionShowsInTheRowsWithoutBeingWrittenBack)
{
    auto a = add<DLRoundedRectangle>(QStringLiteral("A"));
    auto b = add<DLRoundedRectangle>(QStringLiteral("B"));
    browser->refresh();
    {
        // The selection changes in the model this time. The rows are compared after the bracket
        // has closed, with no refresh in between.
        DLChangeBracket bracket(document);
        canvas->setSelection({b});
    }
    EXPECT_EQ(outline().selectedRowIndexes(), platform::IndexSet{rowOf(b)});
    // The change notice of the rows ran no selection back into the model.
    EXPECT_TRUE(canvasView.tools.empty());
    // The flag must be down again after the model's change, or later clicks in the rows would be
    // taken for the model's own.
    EXPECT_FALSE(controller().isModelChangingSelection());
    // Begin and end must pair strictly and do not nest: an end without a begin fails its
    // precondition, and so does a second begin. The refused begin adds nothing, so one end is
    // enough to close the pair.
    EXPECT_THROW(controller().endModelInitiatedSelectionChange(), platform::PreconditionFailure);
    controller().beginModelInitiatedSelectionChange();
    EXPECT_THROW(controller().beginModelInitiatedSelectionChange(), platform::PreconditionFailure);
    controller().endModelInitiatedSelectionChange();
    (void)a;
}

TEST_F(GroupsOutlineTest, TheEyeHidesWithoutSelectingAndOnlyGraphicsWithAnEyeHaveOne)
{
    auto frame = add<DLFrame>(QStringLiteral("F"));
    auto shape = add<DLRoundedRectangle>(QStringLiteral("S"));
    browser->refresh();
    auto* visible = outline().tableColumnWithIdentifier(DLGroupsController::visibleColumn);
    const qsizetype visibleIndex = 1;
    // The canvas row and frame rows get an empty cell in the visible column, so there is nothing
    // in them to toggle.
    EXPECT_TRUE(dynamic_cast<DLEmptyCell*>(&outline().preparedCellAtColumn(visibleIndex, 0))) << "canvas row";
    EXPECT_TRUE(dynamic_cast<DLEmptyCell*>(&outline().preparedCellAtColumn(visibleIndex, rowOf(frame))));
    // The hovered row is set before the cell is prepared, because the cell takes its hover state
    // from the outline and the open eye below depends on it.
    outline().setHoveredRow(rowOf(shape));
    auto* eye = dynamic_cast<DLEyeButtonCell*>(&outline().preparedCellAtColumn(visibleIndex, rowOf(shape)));
    ASSERT_TRUE(eye);
    // A visible graphic shows the open eye while hovered and nothing otherwise. A hidden one shows
    // the closed eye even without hover, so that it can be found and shown again.
    eye->setState(platform::ui::ControlState::On);
    EXPECT_EQ(eye->glyph(), DLEyeButtonCell::Glyph::OpenEye);
    eye->setIsHovered(false);
    EXPECT_EQ(eye->glyph(), DLEyeButtonCell::Glyph::None);
    eye->setState(platform::ui::ControlState::Off);
    EXPECT_EQ(eye->glyph(), DLEyeButtonCell::Glyph::ClosedEye);

    // A click on the eye of the hovered, visible row hides the graphic and
    // leaves the row unselected.
    outline().selectRowIndexes(platform::IndexSet(), false);
    outline().setHoveredRow(rowOf(shape));
    const platform::Rect eyeFrame = outline().frameOfCellAtColumn(visibleIndex, rowOf(shape));
    const platform::Point eyeCentre{eyeFrame.midX(), eyeFrame.midY()};
    // Mouse events carry window coordinates; a null target view converts to those.
    const platform::Point inWindow = outline().convertPointToView(eyeCentre, nullptr);
    // The release is inside the eye.
    const QPointF global = outline().mapToGlobal(outline().widgetPointForPoint(eyeCentre));
    // Sets the global pointer position that goes with the scripted release. It is process-wide
    // state, so it is reset after the click to keep later tests from inheriting it.
    platform::ui::setPointerGlobalPosition(platform::Point{global.x(), global.y()});
    {
        // The release is queued before the press is sent, since the whole click has to finish
        // inside the one mouseDown call. The script lives in its own scope and ends with the
        // click.
        platform::ui::EventScript script(
            {platform::ui::Event::mouse(platform::ui::EventType::LeftMouseUp, inWindow, 0, 1, window.get())});
        platform::ui::Event press =
            platform::ui::Event::mouse(platform::ui::EventType::LeftMouseDown, inWindow, 0, 1, window.get());
        outline().mouseDown(press);
    }
    platform::ui::resetPointerGlobalPosition();
    EXPECT_TRUE(shape->isHidden());
    EXPECT_FALSE(outline().isRowSelected(rowOf(shape)));
    EXPECT_TRUE(canvas->selection().empty());
    // The visible column's value follows the model: false for the hidden graphic.
    EXPECT_FALSE(controller().objectValueForTableColumn(outline(), visible, shape).toBool());
    // One undo brings the graphic back, so hiding it by the eye is a single undoable step.
    document->undoManager().undo();
    EXPECT_FALSE(shape->isHidden());
}

TEST_F(GroupsOutlineTest, AClickInTheVisibleColumnSelectsAFrameRowButNotTheCanvasRow)
{
    auto frame = add<DLFrame>(QStringLiteral("F"));
    auto shape = add<DLRoundedRectangle>(QStringLiteral("S"));
    browser->refresh();
    const qsizetype visibleIndex = 1;
    // Sends a press in the middle of the visible column's cell in the given row, with no release
    // after it. The frame case therefore shows that the selection is made on the press itself.
    const auto clickBesideName = [&](const GraphicPtr& row) {
        const platform::Rect cell = outline().frameOfCellAtColumn(visibleIndex, rowOf(row));
        platform::ui::Event press = platform::ui::Event::mouse(
            platform::ui::EventType::LeftMouseDown,
            outline().convertPointToView(platform::Point{cell.midX(), cell.midY()}, nullptr), 0, 1, window.get());
        outline().mouseDown(press);
    };
    // The shape is selected first in both halves, so a click that selects and a click that is
    // ignored leave different results.
    selectRows(platform::IndexSet{rowOf(shape)});
    ASSERT_EQ(canvas->selection(), DLObjectSet<DLGraphic>{shape});
    clickBesideName(frame);
    EXPECT_EQ(outline().selectedRowIndexes(), platform::IndexSet{rowOf(frame)});
    EXPECT_EQ(canvas->selection(), DLObjectSet<DLGraphic>{frame});

    // The canvas row's empty cell is not a place to select it from.
    selectRows(platform::IndexSet{rowOf(shape)});
    clickBesideName(canvas->rootGroup());
    EXPECT_EQ(outline().selectedRowIndexes(), platform::IndexSet{rowOf(shape)});
    EXPECT_EQ(canvas->selection(), DLObjectSet<DLGraphic>{shape});
}

// Line breaks and tabs are replaced for display, one space for each character: "\r\n" therefore
// gives two spaces. The Unicode line separator U+2028 counts as a break too. The "(empty)" suffix
// is added to the cleaned name.
TEST_F(GroupsOutlineTest, NamesWithLineBreaksShowOnOneLine)
{
    auto shape = add<DLRoundedRectangle>(QStringLiteral("first\nsecond\r\nthird\tfourth"));
    auto group = addGroup(QStringLiteral("group\nname"));
    canvas->setName(QStringLiteral("canvas\u2028name"));
    browser->refresh();
    auto* name = outline().tableColumnWithIdentifier(DLGroupsController::nameColumn);
    const struct {
        const char* what;
        GraphicPtr item;
        QString shown;
    } cases[] = {
        {"a graphic", shape, QStringLiteral("first second  third fourth")},
        {"an empty group", group, QStringLiteral("group name (empty)")},
        {"the canvas", canvas->rootGroup(), QStringLiteral("canvas name")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(controller().objectValueForTableColumn(outline(), name, c.item).toString().toStdString(),
                  c.shown.toStdString());
    }
    // The names themselves stay as they are.
    EXPECT_EQ(shape->name(), QStringLiteral("first\nsecond\r\nthird\tfourth"));
}

TEST_F(GroupsOutlineTest, DoubleClickEntersGroupsAndEditsPaths)
{
    auto group = addGroup(QStringLiteral("G"));
    add<DLRoundedRectangle>(QStringLiteral("in G"), group);
    auto path = add<DLBezier>(QStringLiteral("Path"));
    browser->refresh();
    // The first click selects the row (the arrow tool); the second acts.
    const struct {
        GraphicPtr row;
        std::shared_ptr<DLGroup> activeAfter;
        std::vector<qint64> tools;
    } cases[] = {
        {group, group, {0}},
        {path, canvas->rootGroup(), {0, 6}},
    };
    // The cases share one document and build on each other. The first leaves G active; the path
    // lies in the root group, so selecting its row in the second makes the root active again
    // before the double click acts on the path.
    for (const auto& c : cases) {
        canvasView.tools.clear();
        // One press with a click count of 2 stands for the whole double click. The offset moves
        // the point from the row's origin to a place inside the row.
        platform::ui::Event click = platform::ui::Event::mouse(
            platform::ui::EventType::LeftMouseDown,
            outline().convertPointToView(outline().rectOfRow(rowOf(c.row)).offsetBy(30, 5).origin, nullptr), 0, 2);
        outline().mouseDown(click);
        EXPECT_EQ(canvas->activeGroup(), c.activeAfter);
        // The order matters: tool 0 comes from selecting the row, and for the path tool 6 follows.
        // A double-clicked group asks for no further tool.
        EXPECT_EQ(canvasView.tools, c.tools);
    }
    EXPECT_EQ(canvas->selection(), DLObjectSet<DLGraphic>{path});

    // A double click on the empty space below the last row does nothing.
    canvasView.tools.clear();
    // Three row heights below the origin of the last row is clear of its bottom edge, so the point
    // hits no row and clickedRow is -1.
    const platform::Rect last = outline().rectOfRow(outline().numberOfRows() - 1);
    platform::ui::Event below = platform::ui::Event::mouse(
        platform::ui::EventType::LeftMouseDown,
        outline().convertPointToView(last.offsetBy(30, 3 * last.height()).origin, nullptr), 0, 2);
    outline().mouseDown(below);
    EXPECT_EQ(outline().clickedRow(), -1);
    EXPECT_EQ(canvas->activeGroup(), canvas->rootGroup());
    EXPECT_TRUE(canvasView.tools.empty());
}

TEST_F(GroupsOutlineTest, DeleteRemovesSelectedGraphicsOrAsksForTheCanvas)
{
    auto a = add<DLRoundedRectangle>(QStringLiteral("A"));
    add<DLRoundedRectangle>(QStringLiteral("B"));
    browser->refresh();
    selectRows(platform::IndexSet{rowOf(a)});
    controller().deleteSelection();
    // Deleting a graphic goes straight to the model, and the rows follow without a refresh: the
    // canvas row and B remain. The canvas view is not asked.
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
    EXPECT_EQ(rows().size(), 2);
    EXPECT_TRUE(canvasView.deleted.empty());

    // With the canvas row selected the controller does not remove the canvas itself but passes it
    // to the canvas view, which here just records the request.
    selectRows(platform::IndexSet{0});
    controller().deleteSelection();
    ASSERT_EQ(canvasView.deleted.size(), 1u);
    EXPECT_EQ(canvasView.deleted.front(), std::vector<std::shared_ptr<DLCanvas>>{canvas});
}

TEST_F(GroupsOutlineTest, ReorderDropsPlaceGraphicsFrontmostInTheirOwnLists)
{
    auto f1 = add<DLFrame>(QStringLiteral("F1"));
    auto s1 = add<DLRoundedRectangle>(QStringLiteral("S1"));
    auto s2 = add<DLRoundedRectangle>(QStringLiteral("S2"));
    auto group = addGroup(QStringLiteral("G"));
    auto inG = add<DLRoundedRectangle>(QStringLiteral("in G"), group);
    browser->refresh();
    // A shape dropped at index 0 of the root is frontmost.
    auto session = controller().beginDraggingItems({s1}, outline().rectOfRow(rowOf(s1)).origin);
    ASSERT_TRUE(session);
    EXPECT_TRUE(controller().isDragging());
    outline().setDropItem(nullptr, -1);
    EXPECT_EQ(controller().validateDrop(outline(), nullptr, canvas->rootGroup(), 0), Op::None);  // no info
    controller().acceptDrop(outline(), nullptr, canvas->rootGroup(), 0);
    session->cancel();

    // Through a scripted session: a frame and a shape dropped into the group.
    auto drag = controller().beginDraggingItems({f1, s2}, outline().rectOfRow(rowOf(f1)).origin);
    // The info is built by hand from the session's own pasteboard and sequence number, with the
    // controller as the source, so that validateDrop and acceptDrop can be called directly without
    // a simulated pointer.
    const auto info = platform::ui::DraggingInfo(drag->draggingPasteboard(), &controller(), Op::Every, &outline(),
                                                 QPointF(5, 5), drag->draggingSequenceNumber());
    // The controller takes a pointer to a non-const info, hence the copy.
    auto infoCopy = info;
    // A position among the group's children is accepted as a move. The same group with child index
    // -1, which names no position, is refused.
    EXPECT_EQ(controller().validateDrop(outline(), &infoCopy, group, 0), Op::Generic);
    EXPECT_EQ(controller().validateDrop(outline(), &infoCopy, group, -1), Op::None);
    controller().acceptDrop(outline(), &infoCopy, group, 0);
    drag->cancel();
    // One drop fills two lists: F1 goes to the group's frames, and S2 to its shapes. The lists run
    // back to front, so S2, dropped at row 0, ends last, in front of "in G".
    EXPECT_EQ(group->frames(), std::vector<GraphicPtr>({f1}));
    EXPECT_EQ(group->shapesAndGroups(), std::vector<GraphicPtr>({inG, s2}));
    // The target group becomes the active one and the moved graphics are its selection, so they
    // stay selected after changing groups.
    EXPECT_EQ(canvas->activeGroup(), group);
    EXPECT_EQ(canvas->selection().size(), 2u);

    // A group refuses to go into itself.
    auto self = controller().beginDraggingItems({group}, outline().rectOfRow(rowOf(group)).origin);
    auto selfInfo = platform::ui::DraggingInfo(self->draggingPasteboard(), &controller(), Op::Every, &outline(),
                                               QPointF(5, 5), self->draggingSequenceNumber());
    // Accepting this would make the group its own ancestor and cut it off from the canvas.
    EXPECT_EQ(controller().validateDrop(outline(), &selfInfo, group, 0), Op::None);
    self->cancel();

    // Shapes dropped at index 0 of the root: frontmost.
    auto front = controller().beginDraggingItems({s1}, outline().rectOfRow(rowOf(s1)).origin);
    auto frontInfo = platform::ui::DraggingInfo(front->draggingPasteboard(), &controller(), Op::Every, &outline(),
                                                QPointF(5, 5), front->draggingSequenceNumber());
    controller().acceptDrop(outline(), &frontInfo, canvas->rootGroup(), 0);
    front->cancel();
    // S1 was added before G and so lay behind it; the drop at row 0 takes it to the end of the
    // list, which is the front.
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().back(), GraphicPtr(s1));
}

// Forwards to the outline's controller and counts the full reloads (a
// reload is the only time the outline asks for the root's children).
class ReloadCountingSource : public platform::ui::OutlineViewDataSource {
public:
    // Keeps a reference and owns nothing, so the controller must outlive this object.
    explicit ReloadCountingSource(DLGroupsController& real) : m_real(real) {}
    // A null item means the level above the canvas row. Requests for the children of real items,
    // such as a group being expanded, are passed on without being counted.
    qsizetype numberOfChildrenOfItem(platform::ui::OutlineView& o, const platform::ObjectPtr& item) override
    {
        if (!item)
            ++reloads;
        return m_real.numberOfChildrenOfItem(o, item);
    }
    platform::ObjectPtr childOfItem(platform::ui::OutlineView& o, qsizetype index,
                                    const platform::ObjectPtr& item) override
    {
        return m_real.childOfItem(o, index, item);
    }
    bool isItemExpandable(platform::ui::OutlineView& o, const platform::ObjectPtr& item) override
    {
        return m_real.isItemExpandable(o, item);
    }
    platform::Value objectValueForTableColumn(platform::ui::OutlineView& o, platform::ui::TableColumn* column,
                                              const platform::ObjectPtr& item) override
    {
        return m_real.objectValueForTableColumn(o, column, item);
    }
    int reloads = 0;

private:
    DLGroupsController& m_real;
};

// Reordering and deleting edit the rows in place inside one batch: no
// reload, the expanded groups stay expanded, the moved rows stay selected
// and the rows end as a reload would show them.
TEST_F(GroupsOutlineTest, ReorderAndDeleteMoveAndRemoveRowsWithoutReloading)
{
    // The starting rows under the canvas are F, Closed, Open and its contents, B, A. The graphics
    // are held in variables because the steps below move them and their rows change.
    auto a = add<DLRoundedRectangle>(QStringLiteral("A"));
    auto b = add<DLRoundedRectangle>(QStringLiteral("B"));
    auto frame = add<DLFrame>(QStringLiteral("F"));
    auto open = addGroup(QStringLiteral("Open"));
    auto inOpen = add<DLRoundedRectangle>(QStringLiteral("in Open"), open);
    auto nested = addGroup(QStringLiteral("Nested"), open);
    auto deep = add<DLRoundedRectangle>(QStringLiteral("deep"), nested);
    auto closed = addGroup(QStringLiteral("Closed"));
    add<DLRoundedRectangle>(QStringLiteral("in Closed"), closed);
    browser->refresh();
    // The open and closed states are set explicitly, with one group nested in another, so that a
    // step that loses either state is caught.
    outline().expandGroup(open);
    outline().expandGroup(nested);
    outline().collapseGroup(closed);
    // The outline is given the address of this local, so the controller is put back as its data
    // source before the test ends.
    ReloadCountingSource counting(controller());
    outline().setOutlineDataSource(&counting);

    // The expected selection is given as graphics, not row numbers, because their rows are known
    // only after the step has run.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<GraphicPtr> selected;  // the rows selected afterwards
    };
    // Performs a whole drop the way the outline would: start the drag, validate, accept, end the
    // session. An ASSERT failing in here leaves this lambda, not the test.
    const auto drop = [this](const std::vector<GraphicPtr>& items, const std::shared_ptr<DLGroup>& into,
                             qsizetype index) {
        auto drag = controller().beginDraggingItems(std::vector<platform::ObjectPtr>(items.begin(), items.end()),
                                                    outline().rectOfRow(rowOf(items.front())).origin);
        auto info = platform::ui::DraggingInfo(drag->draggingPasteboard(), &controller(), Op::Every, &outline(),
                                               QPointF(5, 5), drag->draggingSequenceNumber());
        ASSERT_NE(controller().validateDrop(outline(), &info, into, index), Op::None);
        controller().acceptDrop(outline(), &info, into, index);
        drag->cancel();
    };
    // The steps run in order on one tree. In the second, Open shows Nested and "in Open", so index
    // 1 falls between them: B is inserted at 2 - 1 = 1 in the shapes, while the frame goes to the
    // frames list and heads the group. By the last step Open holds just the frame and B, so
    // deleting them empties it.
    const Step steps[] = {
        {"a shape moved to the front of its own group", [&] { drop({a}, canvas->rootGroup(), 0); }, {a}},
        {"a shape and a frame into the open group", [&] { drop({frame, b}, open, 1); }, {frame, b}},
        {"a group with its open subgroup moved to the root's back",
         [&] { drop({nested}, canvas->rootGroup(), outline().numberOfCachedChildren(canvas->rootGroup())); },
         {nested}},
        {"a shape into the closed group (its row goes out of sight)", [&] { drop({inOpen}, closed, 1); }, {inOpen}},
        {"a frame and a shape deleted",
         [&] {
             // Choosing rows outside the active group reads the tree again
             // (the group becomes active); the deleting that follows does not.
             selectRows(platform::IndexSet{rowOf(frame), rowOf(b)});
             ASSERT_EQ(canvas->selection().size(), 2u);
             counting.reloads = 0;
             controller().deleteSelection();
         },
         // An empty selection shows as the canvas row.
         {canvas->rootGroup()}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The count is not cleared between steps, so it must stay 0 from the start; the last step
        // alone clears it, after its row selection.
        EXPECT_EQ(counting.reloads, 0) << "rows edited in place, not reloaded";
        EXPECT_TRUE(controller().rowsMatchModel()) << rows().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(outline().isItemExpanded(open));
        EXPECT_TRUE(outline().isItemExpanded(nested));
        EXPECT_FALSE(outline().isItemExpanded(closed));
        // Rows are looked up after the step. A graphic now inside the collapsed group has no row
        // and is left out, so for that step the expected row selection is empty.
        platform::IndexSet expected;
        for (const GraphicPtr& g : step.selected)
            if (rowOf(g) >= 0)
                expected.add(rowOf(g));
        EXPECT_EQ(outline().selectedRowIndexes(), expected);
    }
    // The deleted graphics are still alive through the test's own pointers, but no longer belong
    // to a group.
    EXPECT_EQ(b->group(), nullptr);
    EXPECT_EQ(frame->group(), nullptr);
    // An emptied group reads so at once.
    const QStringList shown = rows();
    EXPECT_TRUE(shown.contains(QStringLiteral(" Open (empty)"))) << shown.join(QLatin1Char('|')).toStdString();
    // What a reload shows now is what the edited rows show.
    outline().setOutlineDataSource(&controller());
    browser->refresh();
    EXPECT_EQ(rows(), shown);
}

TEST_F(GroupsOutlineTest, PressingOnOneOfSeveralSelectedRowsAndMovingDragsThemAll)
{
    auto a = add<DLRoundedRectangle>(QStringLiteral("A"));
    auto b = add<DLRoundedRectangle>(QStringLiteral("B"));
    auto c = add<DLRoundedRectangle>(QStringLiteral("C"));
    browser->refresh();
    // Aims at the middle of the graphic's name cell, moved down by dy. The row is looked up on
    // each call, so an event made after a drop uses the new position.
    const auto event = [&](platform::ui::EventType type, const GraphicPtr& on, double dy) {
        const platform::Rect row = outline().frameOfCellAtColumn(0, rowOf(on));
        return platform::ui::Event::mouse(
            type, outline().convertPointToView(platform::Point{row.midX(), row.midY() + dy}, nullptr), 0, 1,
            window.get());
    };
    selectRows(platform::IndexSet{rowOf(b), rowOf(c)});
    ASSERT_EQ(canvas->selection().size(), 2u);

    // B is already one of two selected rows, so the press must not reduce the selection yet: that
    // would leave a single row to drag.
    auto press = event(platform::ui::EventType::LeftMouseDown, b, 0);
    outline().mouseDown(press);
    // Both rows, and both graphics, stay selected while the press may become a drag.
    EXPECT_EQ(outline().selectedRowIndexes().count(), 2);
    EXPECT_EQ(canvas->selection().size(), 2u);
    // Moving 30 down from the press point is enough to turn the held press into a drag.
    auto far = event(platform::ui::EventType::LeftMouseDragged, b, 30);
    outline().mouseDragged(far);
    ASSERT_EQ(driver->sessions().size(), 1u);
    // The drag takes both selected graphics, though the pointer is on one of them.
    EXPECT_EQ(controller().draggedItems().size(), 2u);
    auto* session = driver->lastSession();
    const auto info = platform::ui::DraggingInfo(session->draggingPasteboard(), &controller(), Op::Every, &outline(),
                                                 QPointF(5, 5), session->draggingSequenceNumber());
    auto dropInfo = info;
    // Dropped behind everything: both go back, keeping their order.
    controller().acceptDrop(outline(), &dropInfo, canvas->rootGroup(), 3);
    session->cancel();
    // The release after a drag must not count as the end of a plain click, or it would select B
    // alone; the two selected graphics checked below show that it does not.
    auto release = event(platform::ui::EventType::LeftMouseUp, b, 30);
    outline().mouseUp(release);
    QStringList backToFront;
    for (const auto& g : canvas->rootGroup()->shapesAndGroups())
        backToFront << g->name();
    // The list was A, B, C from back to front. Drop index 3 is below the last of three rows, so
    // the pair goes in at position 0 and keeps its inner order: B, C, A.
    EXPECT_EQ(backToFront, QStringList({"B", "C", "A"}));
    EXPECT_EQ(canvas->selection().size(), 2u);

    // Without a drag, the release selects the pressed row alone.
    selectRows(platform::IndexSet{rowOf(b), rowOf(c)});
    auto again = event(platform::ui::EventType::LeftMouseDown, b, 0);
    outline().mouseDown(again);
    auto up = event(platform::ui::EventType::LeftMouseUp, b, 0);
    outline().mouseUp(up);
    EXPECT_EQ(outline().selectedRowIndexes(), platform::IndexSet{rowOf(b)});
    EXPECT_EQ(canvas->selection(), DLObjectSet<DLGraphic>{b});
    // Still the one session from the first half: a press and release in the same place starts no
    // drag.
    EXPECT_EQ(driver->sessions().size(), 1u);
}

TEST_F(GroupsOutlineTest, AHeldBackPressActsAtTheReleaseOnlyWhileItsRowIsUnchanged)
{
    auto a = add<DLRoundedRectangle>(QStringLiteral("A"));
    auto b = add<DLRoundedRectangle>(QStringLiteral("B"));
    auto c = add<DLRoundedRectangle>(QStringLiteral("C"));
    browser->refresh();
    // Takes a row number and not a graphic, because the release has to land where the press was
    // even when another graphic has moved into that row.
    const auto event = [&](platform::ui::EventType type, qsizetype row) {
        const platform::Rect cell = outline().frameOfCellAtColumn(0, row);
        return platform::ui::Event::mouse(
            type, outline().convertPointToView(platform::Point{cell.midX(), cell.midY()}, nullptr), 0, 1,
            window.get());
    };
    // Each case presses on B with B and C selected, then changes the list
    // before the release; the cases run in this order on the same rows.
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        bool acts;
    } cases[] = {
        {"a plain release", [] {}, true},
        {"the pressed row deselected and the list reloaded",
         [&] {
             {
                 DLChangeBracket bracket(document);
                 canvas->setSelection(DLObjectSet<DLGraphic>{a, c});
             }
             browser->refresh();
         },
         false},
        {"a row above removed, so another row is under the press",
         [&] {
             {
                 DLChangeBracket bracket(document);
                 canvas->rootGroup()->removeGraphics(DLObjectSet<DLGraphic>{c});
             }
             browser->refresh();
         },
         false},
    };
    // In the last case the rows are canvas, C, B, A and the press is on row 2. Removing C moves B
    // to row 1 and puts A under the pointer, so the release belongs to neither and must change
    // nothing.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        selectRows(platform::IndexSet{rowOf(b), rowOf(c)});
        ASSERT_EQ(outline().selectedRowIndexes().count(), 2);
        const qsizetype pressedRow = rowOf(b);
        auto press = event(platform::ui::EventType::LeftMouseDown, pressedRow);
        outline().mouseDown(press);
        k.meanwhile();
        // Taken after the change to the list and before the release, so the comparison shows the
        // effect of the release alone.
        const platform::IndexSet rowsBefore = outline().selectedRowIndexes();
        const auto selectionBefore = canvas->selection();
        auto release = event(platform::ui::EventType::LeftMouseUp, pressedRow);
        outline().mouseUp(release);
        if (k.acts) {
            EXPECT_EQ(outline().selectedRowIndexes(), platform::IndexSet{rowOf(b)});
            EXPECT_EQ(canvas->selection(), DLObjectSet<DLGraphic>{b});
        } else {
            EXPECT_EQ(outline().selectedRowIndexes(), rowsBefore);
            EXPECT_EQ(canvas->selection(), selectionBefore);
        }
    }
    EXPECT_EQ(driver->sessions().size(), 0u);
}

TEST_F(GroupsOutlineTest, DraggedRowsCarryGraphicsAndTheGeneratedCodeAsText)
{
    auto a = add<DLRoundedRectangle>(QStringLiteral("A"));
    browser->refresh();
    platform::Pasteboard pasteboard;
    EXPECT_TRUE(controller().writeItems({a}, pasteboard));
    // A dragged graphic is written in several forms at once: the reorder type, the graphics data
    // and plain text. Different receivers can each take the form they understand.
    EXPECT_TRUE(pasteboard.hasType(DLGroupsController::reorderType));
    EXPECT_FALSE(pasteboard.dataForType(DLGroupsController::graphicsType).isEmpty());
    EXPECT_FALSE(pasteboard.stringForType().isEmpty());

    platform::Pasteboard canvasBoard;
    // The canvas row writes the canvases type and no graphics data, so a receiver can tell a
    // dragged canvas from dragged graphics.
    controller().writeItems({canvas->rootGroup()}, canvasBoard);
    EXPECT_TRUE(canvasBoard.hasType(DLGroupsController::canvasesType));
    EXPECT_FALSE(canvasBoard.hasType(DLGroupsController::graphicsType));

    // Graphics from elsewhere are copied into the canvas wherever dropped.
    QWidget outside(window.get());
    platform::Pasteboard external;
    // Just the graphics data is carried over, without the reorder type, and the session's source
    // is another widget. The drop is therefore a copy, not a move within the outline, and the
    // original A stays beside the new graphic.
    external.setData(pasteboard.dataForType(DLGroupsController::graphicsType), DLGroupsController::graphicsType);
    auto session = platform::ui::beginDraggingSession(&outside, nullptr, external, QPointF(1, 1));
    EXPECT_EQ(session->drop(&outline(), QPointF(10, 5)), Op::Copy);
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 2u);
}

TEST_F(GroupsOutlineTest, TheBrowserMenuFollowsDesksCanvasesAndNames)
{
    auto* popUp = browser->canvasPopUpButton();
    ASSERT_TRUE(popUp);
    // Two items come before the canvases: the desk's own at index 0 and one more, so the first
    // canvas is at index 2.
    ASSERT_EQ(popUp->menu()->numberOfItems(), 2 + int(desk->canvases().size()));
    EXPECT_EQ(popUp->menu()->title(), QStringLiteral("Canvas Selection Menu"));
    // Each canvas is tied to its item by the represented object, so the check does not depend on
    // the title.
    EXPECT_EQ(popUp->selectedItem()->representedObject().toObject(), platform::ObjectPtr(canvas));

    // A rename rebuilds the menu, the outline and the row selection.
    add<DLRoundedRectangle>(QStringLiteral("A"));
    {
        DLChangeBracket bracket(document);
        canvas->setName(QStringLiteral("Renamed"));
    }
    // No refresh is called: the browser picks the new name up by itself once the bracket closes.
    EXPECT_EQ(popUp->selectedItem()->title(), QStringLiteral("Renamed"));
    EXPECT_EQ(rows().front(), QStringLiteral("Renamed"));

    // Several canvases: the desk's own item.
    {
        DLChangeBracket bracket(document);
        auto other = desk->addCanvasWithSize(platform::Size(50, 50), platform::Point(500, 0));
        desk->setSelectedCanvases({canvas, other});
    }
    // With two canvases selected no single canvas item fits, so the menu shows index 0 and the
    // outline, which needs exactly one canvas, has no rows.
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
    EXPECT_EQ(outline().numberOfRows(), 0);

    // Choosing a canvas selects it and focuses the canvas view on it; the
    // desk item empties the outline.
    browser->didChangeCanvasListSelection(*popUp->menu()->itemAtIndex(2));
    // Choosing one item replaces the earlier selection of two canvases, so the outline has a
    // single canvas to list again.
    EXPECT_EQ(desk->singleSelectedCanvas(), canvas);
    ASSERT_EQ(canvasView.focused.size(), 1u);
    // The second argument is compared exactly, so the value must reach the canvas view unchanged.
    EXPECT_EQ(canvasView.focused.front().second, 0.3);
    EXPECT_GT(outline().numberOfRows(), 0);
    browser->didChangeCanvasListSelection(*popUp->menu()->itemAtIndex(0));
    // The desk item clears the canvas selection in the model as well, and the outline is empty as
    // a result.
    EXPECT_TRUE(desk->selectedCanvases().empty());
    EXPECT_EQ(outline().numberOfRows(), 0);
}

} // namespace
