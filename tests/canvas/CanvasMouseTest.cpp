// What a press, a hover and the view's keys do: which drag a press reaches
// (a view that records the drag entries instead of running them), the
// cursor per tool, nudges, Return, deleting canvases and tool changes.

#include "CanvasViewHarness.h"

#include "canvas/DLCanvasViewTransformers.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLCanvasMenuItems.h"
#include "model/editing/DLGizmo.h"
#include "artwork/DLIcons.h"
#include "artwork/DLLooksmith.h"
#include "platform/ArchivedObjects.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLSymbolProviderID.h"
#include "render/DLCanvasRenderer.h"

#include <cmath>
#include <set>
#include <string>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
namespace Modifier = platform::ModifierFlag;

namespace {

// Records which drag or action a press reaches, instead of running it.
class RecordingCanvasView : public DLCanvasView {
public:
    using DLCanvasView::DLCanvasView;
    // Entries are kept in the order they were reached. A press that starts no drag leaves this
    // empty, which the tests check as a result of its own.
    std::vector<std::string> reached;

    // The inherited mouseDown still makes the decision and changes selection and tool; the
    // overrides only replace what it would start. Without them a drag would run on the single
    // press given here.
    void rightMouseDown(Event&) override { reached.push_back("context menu"); }
    void moveDesk(Event&) override { reached.push_back("moveDesk"); }
    void moveCapInset(Event&) override { reached.push_back("moveCapInset"); }
    void moveCustomLineMagnet(Event&) override { reached.push_back("moveCustomLineMagnet"); }
    void moveOrigin(Event&) override { reached.push_back("moveOrigin"); }
    void resizeVariable(Event&, Point) override { reached.push_back("resizeVariable"); }
    void moveVariable(Event&, Point) override { reached.push_back("moveVariable"); }
    void editGraphicWithEvent(Event&, Point) override { reached.push_back("editGraphic"); }
    void subselectByDragging(Event&, Point) override { reached.push_back("subselectByDragging"); }
    void resizeCanvas(Event&, Point) override { reached.push_back("resizeCanvas"); }
    void moveCanvas(Event&, Point) override { reached.push_back("moveCanvas"); }
    void createCanvasByDragging(Event&, Point) override { reached.push_back("createCanvasByDragging"); }
    void selectCanvasesByDragging(Event&, Point) override { reached.push_back("selectCanvasesByDragging"); }
    void selectByDragging(Event&, Point) override { reached.push_back("selectByDragging"); }
    void createByDragging(Event&, Point) override { reached.push_back("createByDragging"); }
    // Whether the graphic may only be moved is part of the record, since it tells a press on an
    // unselected graphic from one on a graphic already selected alone.
    void modifyGraphicWithEvent(Event&, bool allowSelectionChange, bool onlyAllowMoving, Point,
                                const std::shared_ptr<DLGizmo>&) override
    {
        reached.push_back(onlyAllowMoving ? "modifyGraphic (move only)" : "modifyGraphic");
        (void)allowSelectionChange;
    }
    void modifyMultiselectionWithEvent(Event&, bool, Point) override { reached.push_back("modifyMultiselection"); }
};

} // namespace

class CanvasMouseTest : public CanvasViewHarness {
protected:
    // Keeps the view under its own type as well, so that press() can read the record while the
    // harness works with the base class.
    DLCanvasView* makeView() override { return recorder = new RecordingCanvasView(Rect(0, 0, 800, 600)); }

    // Builds a 300 by 300 canvas with a rectangle at (20, 20, 40, 40) and a group of two smaller
    // ones from (120, 120) to (180, 180). The harness must have made document and view first, and
    // the view is adapted, focused and refreshed last, once the contents it lays out are in place.
    void SetUp() override
    {
        CanvasViewHarness::SetUp();
        canvas = firstCanvas();
        canvas->setSize(platform::Size{300, 300});
        // y up, as the view: model points are laid out as written.
        canvas->setIsFlipped(false);
        rect = rectangle(Rect(20, 20, 40, 40), canvas->rootGroup());
        group = DLGroup::groupWithCanvas(canvas);
        canvas->rootGroup()->addGraphic(group);
        member = rectangle(Rect(120, 120, 30, 30), group);
        rectangle(Rect(160, 160, 20, 20), group);
        desk->setSingleSelectedCanvas(canvas);
        view->setZoom(1);
        view->adaptToCanvasResize();
        // A duration of 0 still goes through the animation, so it is finished explicitly before
        // positions are read.
        view->focusOnCanvas(canvas, 0);
        finishAnimation();
        view->refresh();
    }

    // The shape joins its group before it gets its position. The frame's origin goes into the
    // anchors while x and y stay 0.
    std::shared_ptr<DLRoundedRectangle> rectangle(const Rect& frame, const std::shared_ptr<DLGroup>& into)
    {
        auto shape = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
        into->addGraphic(shape);
        shape->setAnchorX(frame.origin.x);
        shape->setAnchorY(frame.origin.y);
        shape->setX(0);
        shape->setY(0);
        shape->setWidth(frame.width());
        shape->setHeight(frame.height());
        return shape;
    }
    Point viewPointOf(Point modelPoint, const std::shared_ptr<DLCanvas>& in) const
    {
        return view->viewPointForModelPoint(modelPoint, in.get());
    }
    // The middle of a graphic, in view space.
    Point viewPointOn(const std::shared_ptr<DLGraphic>& graphic) const
    {
        // Uses canvas space, so it serves a member of the group as well as a graphic at the top
        // level. For the rectangle the middle is (40, 40).
        const Rect r = graphic->rectInCanvasSpace();
        return viewPointOf(Point{r.midX(), r.midY()}, canvas);
    }
    // A point inside the canvas that no graphic covers.
    Point emptyCanvasPoint() const
    {
        // Near the lower right corner, 10 units in from both edges and far from all the graphics.
        // Both conditions are checked on each call, so a changed layout fails here and not in some
        // later press.
        const Point point = viewPointOf(Point{290, 10}, canvas);
        EXPECT_FALSE(canvas->graphicAtPoint(point, false, *view->canvasViewTransformerForCanvas(canvas)));
        EXPECT_EQ(view->canvasAtPoint(point, false), canvas);
        return point;
    }
    // A view point over a handle that the predicate accepts (searched near
    // the canvas with the select tool), inside the canvas's area if asked.
    Point pointOverHandle(bool (*predicate)(const DLGizmo*), bool insideCanvas = false) const
    {
        // Reaches 30 units beyond the canvas on every side, because handles such as the title
        // strip need not lie inside it. The predicate is also called with null wherever there is
        // no handle and has to reject that.
        const Rect area = view->viewRectForModelRect(Rect(-30, -30, 360, 360), canvas.get());
        return searchPointIn(area, [&](Point p) {
            return predicate(view->gizmoAtPoint(p).get()) && (!insideCanvas || view->canvasAtPoint(p, false) == canvas);
        });
    }
    // One press at the point: what it reached.
    std::vector<std::string> press(Point viewPoint, quint64 modifiers = 0, int clicks = 1)
    {
        // Clears the record, moves the mouse to the point and then sends one mouse-down inside a
        // user event scope. The event carries window coordinates, so the view point is converted
        // first. No mouse-up follows, and selection and tool stay as the press left them.
        recorder->reached.clear();
        pointAt(viewPoint, modifiers);
        platform::ui::UserEventScope scope;
        auto event = Event::mouse(platform::ui::EventType::LeftMouseDown, view->convertPointToView(viewPoint, nullptr),
                                  modifiers, clicks, view);
        view->mouseDown(event);
        return recorder->reached;
    }
    Event key(platform::ui::EventType type, const QString& characters)
    {
        // The key code is left unknown, so the view can go by the characters only.
        return Event::key(type, platform::ui::KeyCode::Unknown, characters, 0, view);
    }

    RecordingCanvasView* recorder = nullptr;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLRoundedRectangle> rect;
    std::shared_ptr<DLGroup> group;
    std::shared_ptr<DLRoundedRectangle> member;
};

using Reached = std::vector<std::string>;

TEST_F(CanvasMouseTest, APressReachesOneDragByToolKeysAndWhatLiesUnderIt)
{
    // The points are found while the select tool is active: the view reports no handles under a
    // creation tool, so a search inside the loop would fail for some cases.
    const Point onRect = viewPointOn(rect);
    const Point onEmptyCanvas = emptyCanvasPoint();
    const Point onEmptyDesk = viewPointOf(Point{-150, -150}, canvas);
    // Asked to lie inside the canvas, so the creation tool case below presses on the canvas and
    // the handle both.
    const Point onResize = pointOverHandle(&DLCanvasView::isResizeCanvasGizmo, true);
    const Point onTitle = pointOverHandle(&DLCanvasView::isMoveCanvasGizmo);
    struct Case {
        const char* what;
        qint64 tool;
        Point point;
        quint64 modifiers;
        bool space;
        Reached reached;
        // After a drag that creates something the tool is 0 again, while a press that does nothing
        // with the canvas tool, panning and the edit tool leave it as it was.
        qint64 toolAfter;
    } cases[] = {
        {"Control-click", 0, onRect, Modifier::Control, false, {"context menu"}, 0},
        {"space over a handle pans", 0, onResize, 0, true, {"moveDesk"}, 0},
        {"space over a graphic pans", 1, onRect, 0, true, {"moveDesk"}, 1},
        {"a resize handle resizes", 0, onResize, 0, false, {"resizeCanvas"}, 0},
        {"a creation tool on a resize handle creates", 1, onResize, 0, false, {"createByDragging"}, 0},
        {"the title strip moves the canvas", 0, onTitle, 0, false, {"moveCanvas"}, 0},
        {"the canvas tool on a canvas stays", 12, onEmptyCanvas, 0, false, {}, 12},
        {"the canvas tool on empty desk draws a canvas", 12, onEmptyDesk, 0, false, {"createCanvasByDragging"}, 0},
        {"empty desk rubber-bands canvases", 0, onEmptyDesk, 0, false, {"selectCanvasesByDragging"}, 0},
        {"empty canvas space rubber-bands graphics", 0, onEmptyCanvas, 0, false, {"selectByDragging"}, 0},
        {"a creation tool on a graphic creates", 3, onRect, 0, false, {"createByDragging"}, 0},
        {"an unselected graphic is selected and may move", 0, onRect, 0, false, {"modifyGraphic (move only)"}, 0},
        {"the edit tool rubber-bands points", 6, onRect, 0, false, {"subselectByDragging"}, 6},
    };
    for (const auto& c : cases) {
        // Presses change selection, selected canvas and tool, so every case starts from the same
        // state.
        SCOPED_TRACE(c.what);
        canvas->setSelection({});
        desk->setSingleSelectedCanvas(canvas);
        // The edit tool needs something to edit; it stands here for a tool
        // chosen while a Bézier is edited.
        if (c.tool == DLCanvasView::ToolEdit) {
            auto bezier = DLBezier::bezierWithBezierPath(
                platform::BezierPath::bezierPathWithRect(Rect(0, 0, 10, 10)), canvas);
            ASSERT_TRUE(bezier);
            canvas->rootGroup()->addGraphic(bezier);
            // The selection comes before the tool, because the edit tool is refused when nothing
            // editable is selected.
            canvas->setSelection({bezier});
        }
        view->setTool(c.tool);
        ASSERT_EQ(view->tool(), c.tool);
        // Space is held through a real key-down, so the test also covers how the view notes it,
        // and it is released below so that the next case does not pan.
        if (c.space) {
            auto down = key(platform::ui::EventType::KeyDown, QStringLiteral(" "));
            view->keyDown(down);
        }
        // The record must match as a whole: a press reaching two drags fails as much as one
        // reaching the wrong drag.
        EXPECT_EQ(press(c.point, c.modifiers), c.reached);
        EXPECT_EQ(view->tool(), c.toolAfter);
        if (c.space) {
            auto up = key(platform::ui::EventType::KeyUp, QStringLiteral(" "));
            view->keyUp(up);
            EXPECT_FALSE(view->isSpacePressed());
        }
        // Also ends the edit tool, which does not switch back by itself.
        view->setTool(0);
    }
}

TEST_F(CanvasMouseTest, ClicksOnGraphicsSelectToggleAndDrag)
{
    // Both points are computed once, which holds because the recorded drags move nothing.
    const Point onRect = viewPointOn(rect);
    const Point onMember = viewPointOn(member);
    // Selected alone: the press drags it with its handles.
    canvas->setSelection({rect});
    EXPECT_EQ(press(onRect), (Reached{"modifyGraphic"}));
    // Two selected: the press drags them together.
    canvas->setSelection({rect, group});
    // The record alone differs here: both graphics stay selected, where a press on an unselected
    // one would have replaced the selection.
    EXPECT_EQ(press(onRect), (Reached{"modifyMultiselection"}));
    // Shift-click toggles the graphic out; what is left is no single graphic.
    EXPECT_EQ(press(onRect, Modifier::Shift), (Reached{"modifyGraphic (move only)"}));
    EXPECT_EQ(canvas->selection(), (DLCanvas::GraphicSet{group}));
    // The second Shift-click puts the rectangle back. Nothing is dragged this time, unlike when it
    // was taken out.
    EXPECT_EQ(press(onRect, Modifier::Shift), Reached{});
    EXPECT_EQ(canvas->selection().size(), 2u);

    // A double click on a non-empty group enters it and selects the member
    // under the mouse in one change.
    canvas->setSelection({});
    int changes = 0;
    NRVObserver observer;
    // Counts the document's change notifications, to show that entering the group and selecting
    // the member are announced together.
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                       [&](const NRVNotification&) { ++changes; });
    // With Command held it does not.
    press(onMember, Modifier::Command, 2);
    EXPECT_EQ(canvas->activeGroup(), canvas->rootGroup());
    canvas->setSelection({});
    // Clearing the selection may itself be announced, so counting starts after it.
    changes = 0;
    EXPECT_EQ(press(onMember, 0, 2), Reached{});
    EXPECT_EQ(canvas->activeGroup(), group);
    EXPECT_EQ(canvas->selection(), (DLCanvas::GraphicSet{member}));
    EXPECT_EQ(changes, 1);
}

TEST_F(CanvasMouseTest, ShiftClickOnEmptyCanvasSpaceTogglesTheCanvas)
{
    // Placed 20 units right of the first canvas, so its middle is still in the visible area; the
    // check below guards that, as a press outside it would prove nothing.
    auto second = addCanvas(Rect(canvas->bounds().maxX() + 20, canvas->bounds().minY(), 100, 100));
    view->adaptToCanvasResize();
    view->refresh();
    const Point onSecond = viewPointOf(Point{50, 50}, second);
    ASSERT_TRUE(view->visibleViewRect().containsPoint(onSecond));
    canvas->setSelection({rect});
    EXPECT_EQ(press(onSecond, Modifier::Shift), Reached{});
    EXPECT_EQ(desk->selectedCanvases(), (DLDesk::CanvasSet{canvas, second}));
    EXPECT_EQ(canvas->selection(), (DLCanvas::GraphicSet{rect})) << "graphics untouched";
    // The same press again takes the canvas out, leaving the first one selected.
    press(onSecond, Modifier::Shift);
    EXPECT_EQ(desk->selectedCanvases(), (DLDesk::CanvasSet{canvas}));
}

TEST_F(CanvasMouseTest, CanvasAreasHoldTheirLowerEdgesOnly)
{
    // At zoom 1 a model unit is a view point: the lower left corner is in,
    // the upper right one is out.
    EXPECT_EQ(view->canvasAtPoint(viewPointOf(Point{0, 0}, canvas), false), canvas);
    // Right and upper edge are tried one at a time, each with the other coordinate well inside, so
    // either comparison being wrong shows. A point half a unit within both edges still belongs to
    // the canvas.
    EXPECT_FALSE(view->canvasAtPoint(viewPointOf(Point{300, 100}, canvas), false));
    EXPECT_FALSE(view->canvasAtPoint(viewPointOf(Point{100, 300}, canvas), false));
    EXPECT_EQ(view->canvasAtPoint(viewPointOf(Point{299.5, 299.5}, canvas), false), canvas);
}

TEST_F(CanvasMouseTest, TheHoverCursorFollowsTheTool)
{
    const Point onEmptyCanvas = emptyCanvasPoint();
    // Found before a creation tool is chosen, since the loop then asks at this very point and
    // expects no handle.
    const Point onResize = pointOverHandle(&DLCanvasView::isResizeCanvasGizmo);
    // The edit tool, 6, is missing from the list because it cannot be chosen with nothing editable
    // selected.
    for (qint64 tool : {1, 2, 3, 4, 5, 7, 8, 9, 12}) {
        SCOPED_TRACE(tool);
        view->setTool(tool);
        // The mouse is placed after the tool change and the hovers are refreshed by hand, so the
        // cursor read below belongs to this tool and not to the previous one.
        pointAt(onEmptyCanvas);
        view->refreshHovers();
        ASSERT_TRUE(view->hoverCursor());
        EXPECT_EQ(*view->hoverCursor(), *DLCanvasView::cursorForTool(tool));
        EXPECT_FALSE(view->gizmoAtPoint(onResize))
            << "no handles with a creation tool";
    }
    // Compared by name with the artwork, since the loop only shows that view and lookup agree with
    // each other.
    EXPECT_EQ(DLCanvasView::cursorForTool(1)->name, DLIcons::cursorRectangle().name);
    EXPECT_EQ(DLCanvasView::cursorForTool(5)->name, DLIcons::cursorPen().name);
    EXPECT_EQ(DLCanvasView::cursorForTool(12)->name, DLIcons::cursorCanvas().name);
    view->setTool(0);
    pointAt(onEmptyCanvas);
    view->refreshHovers();
    EXPECT_FALSE(view->hoverCursor()) << "the select tool over nothing";
    pointAt(viewPointOn(rect));
    view->refreshHovers();
    EXPECT_EQ(view->hoveredGraphic(), rect);
    // Inside an entered group a graphic outside it is still highlighted.
    canvas->setActiveGroup(group);
    view->refreshHovers();
    EXPECT_EQ(view->hoveredGraphic(), rect);
    canvas->setActiveGroup(canvas->rootGroup());
    canvas->setSelection({});
    // The search works again because the select tool is back. The handle under the mouse is noted
    // on the canvas, and its cursor becomes the view's.
    pointAt(pointOverHandle(&DLCanvasView::isResizeCanvasGizmo));
    view->refreshHovers();
    EXPECT_TRUE(view->hoverCursor()) << "a handle's own cursor";
    EXPECT_TRUE(canvas->hoveredGizmo());
}

TEST_F(CanvasMouseTest, ToolChangesAreAnnouncedOnce)
{
    std::vector<qint64> announced;
    NRVObserver observer;
    // Observes this document as the sender and records the tool number each notification carries.
    NRVNotificationCenter::addObserver(
        observer, QStringLiteral("DLCanvasViewToolDidChangeNotification"), document,
        [&](const NRVNotification& n) { announced.push_back(n.userInfo.value(QStringLiteral("tool")).toInteger()); });
    view->setTool(3);
    // Choosing the current tool again announces nothing, so the list holds 3 once.
    view->setTool(3);
    view->setTool(0);
    EXPECT_EQ(announced, (std::vector<qint64>{3, 0}));
    // The edit tool without a Bézier or text graphic selected is refused.
    canvas->setSelection({group});
    // A refused tool leaves both the tool and the count of announcements alone.
    view->setTool(DLCanvasView::ToolEdit);
    EXPECT_EQ(view->tool(), 0);
    EXPECT_EQ(announced.size(), 2u);
}

TEST_F(CanvasMouseTest, ReturnEntersASelectedGroupAsOneUndoStep)
{
    // Return acts on key-up; the same event serves both halves of the test.
    auto up = key(platform::ui::EventType::KeyUp, QStringLiteral("\r"));
    // A rectangle without text is neither opened nor entered.
    canvas->setSelection({rect});
    document->undoManager().endAutomaticGrouping();
    view->keyUp(up);
    EXPECT_EQ(view->tool(), 0);
    EXPECT_EQ(canvas->activeGroup(), canvas->rootGroup());
    EXPECT_EQ(canvas->selection(), (DLCanvas::GraphicSet{rect}));

    canvas->setSelection({group});
    // Closes the undo group holding the setup and the selection change. Left open, it would take
    // in the key's changes, and the undo below would revert more than the one step.
    document->undoManager().endAutomaticGrouping();
    {
        // The scope makes the key-up count as one user event, so entering the group and clearing
        // the selection undo together.
        platform::ui::UserEventScope scope;
        view->keyUp(up);
    }
    EXPECT_EQ(canvas->activeGroup(), group);
    EXPECT_TRUE(canvas->selection().empty());
    document->undoManager().undo();
    EXPECT_EQ(canvas->activeGroup(), canvas->rootGroup()) << "one step leaves the group again";
    EXPECT_FALSE(canvas->selection().empty());
}

TEST_F(CanvasMouseTest, ArrowsNudgeByTheHeldKeys)
{
    // Option halves the step to 0.5 and wins over Shift, which would make it 10. A group moves by
    // whole units, so Option has no effect on it.
    struct Case {
        const char* what;
        bool onGroup;
        quint64 modifiers;
        double moved;
    } cases[] = {
        {"plain", false, 0, 1},
        {"Option on a rectangle", false, Modifier::Option, 0.5},
        {"Option on a group: whole units", true, Modifier::Option, 1},
        {"Shift", false, Modifier::Shift, 10},
        {"Option and Shift", false, Modifier::Option | Modifier::Shift, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<DLGraphic> target = c.onGroup ? std::shared_ptr<DLGraphic>(group) : rect;
        canvas->setSelection({target});
        const double before = target->rectInCanvasSpace().origin.x;
        // A command arrives without an event, so the nudge reads the held keys from the shared
        // modifier state. That state outlives the test's own objects and is set back to 0 after
        // the loop.
        platform::currentModifierState().setModifierFlags(c.modifiers);
        view->doCommandBySelector(QStringLiteral("moveRight:"));
        EXPECT_DOUBLE_EQ(target->rectInCanvasSpace().origin.x - before, c.moved);
    }
    platform::currentModifierState().setModifierFlags(0);
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Move Selection"));
    // The arrow keys themselves reach the nudges.
    canvas->setSelection({rect});
    const double before = rect->rectInCanvasSpace().origin.y;
    auto up = Event::key(platform::ui::EventType::KeyDown, platform::ui::KeyCode::Unknown,
                         QString(QChar(platform::ui::KeyCharacter::UpArrow)), 0, view);
    view->keyDown(up);
    EXPECT_DOUBLE_EQ(rect->rectInCanvasSpace().origin.y - before, 1);
    // The keys go into the event and into the shared state alike, as they would with a real key
    // press. The total is then 1 from the plain arrow and 10 from the shifted one. Up adds to y
    // because the canvas is not flipped.
    auto shiftedUp = Event::key(platform::ui::EventType::KeyDown, platform::ui::KeyCode::Unknown,
                                QString(QChar(platform::ui::KeyCharacter::UpArrow)), Modifier::Shift, view);
    platform::currentModifierState().setModifierFlags(Modifier::Shift);
    view->keyDown(shiftedUp);
    platform::currentModifierState().setModifierFlags(0);
    EXPECT_DOUBLE_EQ(rect->rectInCanvasSpace().origin.y - before, 11);
}

TEST_F(CanvasMouseTest, ANudgedFrameCarriesItsDependantsItself)
{
    // The frame covers (0, 0) to (100, 100) and so the rectangle at (20, 20, 40, 40), which makes
    // the rectangle depend on it. The assertion below confirms that before anything is moved.
    auto frame = DLGraphic::graphicWithCanvas<DLFrame>(canvas);
    canvas->rootGroup()->addGraphic(frame);
    frame->setAnchorX(0);
    frame->setAnchorY(0);
    frame->setX(0);
    frame->setY(0);
    frame->setWidth(100);
    frame->setHeight(100);
    ASSERT_TRUE(rect->transitivelyDependsOnFrame(*frame));
    const double start = rect->rectInCanvasSpace().origin.x;
    // Both are selected. A nudge sent to each would move the rectangle twice, once with the frame
    // and once by itself, so the dependant is left out of the plain nudge.
    canvas->setSelection({frame, rect});
    view->doCommandBySelector(QStringLiteral("moveRight:"));
    EXPECT_EQ(frame->rectInCanvasSpace().origin.x, 1);
    EXPECT_LE(rect->rectInCanvasSpace().origin.x - start, 1) << "moved once at most, by the frame";
    // Measured anew, since the first nudge may have moved the rectangle.
    const double middle = rect->rectInCanvasSpace().origin.x;
    platform::currentModifierState().setModifierFlags(Modifier::Command);
    view->doCommandBySelector(QStringLiteral("moveRight:"));
    platform::currentModifierState().setModifierFlags(0);
    EXPECT_EQ(frame->rectInCanvasSpace().origin.x, 2);
    EXPECT_GE(rect->rectInCanvasSpace().origin.x - middle, 1) << "with Command both are sent the nudge";
}

TEST_F(CanvasMouseTest, DeletingCanvasesNamesThemAndUndoesAsOne)
{
    auto beeper = std::make_shared<platform::Beeper>();
    // The beeper replaces the real service while the scope lives, so the beep can be counted at
    // the end.
    platform::ServicesScope services({nullptr, nullptr, nullptr, nullptr, beeper, nullptr});
    auto a = addCanvas(Rect(400, 0, 50, 50));
    a->setName(QStringLiteral("A"));
    auto b = addCanvas(Rect(500, 0, 50, 50));
    b->setName(QStringLiteral("B"));
    // Ends the group that adding the canvases opened, so that the undo below brings them back and
    // does not remove them as well.
    document->undoManager().endAutomaticGrouping();
    // Answers are scripted before the call that asks: the first button confirms the deletion, the
    // second one further down declines it.
    sheets->scriptResponses({platform::ui::ModalResponseCode::AlertFirstButton});
    view->deleteCanvases({a, b});
    ASSERT_EQ(sheets->requests().size(), 1u);
    EXPECT_EQ(sheets->requests().back().informativeText,
              QStringLiteral("Are you sure you want to delete canvases \"A\", \"B\"?"));
    EXPECT_EQ(desk->canvases().size(), 1u);
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Delete Canvas"));
    // One undo restores both canvases, taking the desk from 1 to 3.
    document->undoManager().undo();
    EXPECT_EQ(desk->canvases().size(), 3u);

    sheets->scriptResponses({platform::ui::ModalResponseCode::AlertSecondButton});
    // With a single canvas the wording changes to the singular. Declined, the deletion leaves
    // three canvases, which the last count confirms.
    view->deleteCanvases({a});
    EXPECT_EQ(sheets->requests().back().informativeText,
              QStringLiteral("Are you sure you want to delete canvas \"A\"?"));
    // The delete key with nothing selected inside the canvas asks about the
    // selected canvases; all of them would leave the desk empty: a beep.
    DLDesk::CanvasSet all;
    for (const auto& canvas : desk->canvases())
        all.insert(canvas);
    // The new selection covers every canvas of the desk. The request is turned down with the beep
    // and nothing is deleted.
    desk->setSelectedCanvases(all);
    view->deleteSelection();
    EXPECT_EQ(beeper->beepCount(), 1);
    EXPECT_EQ(desk->canvases().size(), 3u);
}

TEST_F(CanvasMouseTest, ANewCanvasGoesOnlyToADeskThatTakesIt)
{
    auto ordinary = desk;
    // Adding the desk also selects it, so the ordinary desk is selected again before the counts
    // are taken.
    document->addNewDeskForControl(1);
    auto control = document->selectedDesk();
    ASSERT_NE(control, ordinary);
    document->setSelectedDesk(ordinary);
    const size_t controlCount = control->canvases().size();
    const size_t ordinaryCount = ordinary->canvases().size();
    DLMenuItemCanvasSize item;
    item.setCanvasWidth(50);
    item.setCanvasHeight(50);
    // The item's represented object names the desk meant to receive the canvas. If that desk
    // refuses, the call ends there and does not fall back to another.
    item.setRepresentedObject(platform::Value(std::static_pointer_cast<platform::Object>(control)));
    view->addNewCanvas(item);
    EXPECT_EQ(control->canvases().size(), controlCount) << "the control desk takes no canvas";
    EXPECT_EQ(ordinary->canvases().size(), ordinaryCount) << "nor does the selected desk instead";

    // With no desk named, the selected one receives the canvas. It is appended at the end and
    // becomes the only selected canvas.
    item.setRepresentedObject(platform::Value());
    view->addNewCanvas(item);
    EXPECT_EQ(ordinary->canvases().size(), ordinaryCount + 1);
    EXPECT_EQ(desk->singleSelectedCanvas(), ordinary->canvases().back());
}

TEST_F(CanvasMouseTest, ThePreviewCanvasIsTheNearestToTheMiddle)
{
    auto far = addCanvas(Rect(canvas->bounds().maxX() + 1000, canvas->bounds().minY(), 100, 100));
    view->adaptToCanvasResize();
    // A selected canvas takes precedence, so the selection is cleared to let the distance to the
    // middle decide.
    desk->setSelectedCanvases({});
    view->focusOnCanvas(far, 0);
    // The middle is where the view has scrolled to, so the animation has to be over before the
    // canvas is asked for.
    finishAnimation();
    EXPECT_EQ(view->updateCanvasForPreview(), far);
    view->focusOnCanvas(canvas, 0);
    finishAnimation();
    EXPECT_EQ(view->updateCanvasForPreview(), canvas);
    desk->setSingleSelectedCanvas(far);
    EXPECT_EQ(view->updateCanvasForPreview(), far) << "the selected canvas wins";
}

TEST_F(CanvasMouseTest, TheSymbolToolShowsWhereTheSymbolCanGo)
{
    auto source = addCanvas(Rect(canvas->bounds().maxX() + 20, canvas->bounds().minY(), 40, 30));
    // Only a canvas offered as a symbol has a provider ID, whose key the tool needs to know what
    // it places.
    source->setIsAvailableAsSymbol(true);
    view->adaptToCanvasResize();
    view->refresh();
    ASSERT_TRUE(source->symbolProviderID());
    view->setTool(DLCanvasView::ToolSymbol);
    view->setSymbolProviderIDForNewSymbol(source->symbolProviderID()->key());

    // Over its own canvas the symbol cannot go.
    const Point onSource = viewPointOf(Point{20, 15}, source);
    ASSERT_EQ(view->canvasAtPoint(onSource, true), source);
    pointAt(onSource);
    view->refreshHovers();
    ASSERT_TRUE(view->hoverCursor());
    // The artwork's missing-symbol sign, held by the hot spot near its centre.
    EXPECT_EQ(view->hoverCursor()->shape, platform::Cursor::Shape::Custom);
    EXPECT_EQ(view->hoverCursor()->hotSpot, (Point{20, 12}));
    const auto* sign = dynamic_cast<const platform::ImageObject*>(view->hoverCursor()->image.get());
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->image(), DLLooksmith::imageOfIconNoSymbol());

    // Elsewhere the preview sits at the centre the pixel grid snaps to.
    pointAt(viewPointOf(Point{100.3, 200.3}, canvas));
    view->refreshHovers();
    ASSERT_TRUE(view->hoverCursor());
    EXPECT_EQ(*view->hoverCursor(), *DLCanvasView::cursorForTool(DLCanvasView::ToolSymbol));
    const Point expected = viewPointOf(Point{100, 200}, canvas);
    EXPECT_NEAR(view->symbolDrawingOffset().x, expected.x, 1e-9);
    EXPECT_NEAR(view->symbolDrawingOffset().y, expected.y, 1e-9);
}

TEST_F(CanvasMouseTest, TheSymbolPreviewIsDrawnAtTheDisplayScale)
{
    auto source = addCanvas(Rect(canvas->bounds().maxX() + 20, canvas->bounds().minY(), 40, 30));
    source->setIsAvailableAsSymbol(true);
    view->setTool(DLCanvasView::ToolSymbol);
    view->setSymbolProviderIDForNewSymbol(source->symbolProviderID()->key());
    // Mode 3 draws at three pixels per point: 40 · 3 = 120 by 30 · 3 = 90.
    document->setDisplayMode(3);
    const platform::Bitmap small = view->symbolProviderImage();
    EXPECT_EQ(small.width(), 120);
    EXPECT_EQ(small.height(), 90);

    // A change to the whole content of a canvas drops the kept preview:
    // the next one is drawn afresh, at the new size.
    followsDocument = true;
    {
        // The bracket closes at the end of the block, so both changes are complete before the
        // preview is asked for again. The new width is 20 · 3 = 60; a kept preview would still
        // report 120.
        DLChangeBracket bracket(*document);
        source->setBackgroundColor(platform::Color::colorWithSRGBRed(1, 0, 0));
        source->setSize(platform::Size{20, 10});
    }
    EXPECT_EQ(view->symbolProviderImage().width(), 60);
    // A canvas that stopped providing a symbol has no preview.
    source->setIsAvailableAsSymbol(false);
    // Erased by hand, so that the next call has to look for the provider anew and finds none.
    view->eraseSymbolProviderImage();
    EXPECT_TRUE(view->symbolProviderImage().isNull());
}

TEST(CanvasSymbolPreviewSize, StaysWithinTheRenderersPixelLimit)
{
    // Sizes are rounded up so that no part of the symbol is cut off: 40.2 · 3 = 120.6 becomes 121.
    // An empty or NaN extent gives 0 by 0, with the requested scale returned unchanged.
    struct Case {
        const char* what;
        platform::Size symbol;
        double scale;
        platform::Size pixels;
    } cases[] = {
        {"rounded up", {40.2, 30}, 3, {121, 90}},
        {"one to one", {40, 30}, 1, {40, 30}},
        {"nothing to draw", {0, 30}, 3, {0, 0}},
        {"not a number", {std::nan(""), 30}, 3, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [pixels, scale] = DLCanvasView::symbolPreviewPixelSize(c.symbol, c.scale);
        EXPECT_EQ(pixels.width, c.pixels.width);
        EXPECT_EQ(pixels.height, c.pixels.height);
        EXPECT_EQ(scale, c.scale);
    }
    // 20,000 points at 3× would be 60,000 pixels square: drawn smaller, as
    // large as the limit allows.
    const auto [pixels, scale] = DLCanvasView::symbolPreviewPixelSize({20000, 20000}, 3);
    EXPECT_LE(pixels.width * pixels.height, DLCanvasRenderer::kMaximumPixelCount);
    EXPECT_GT(pixels.width, 16000);
    EXPECT_NEAR(scale * 20000, pixels.width, 1);
    // A long thin one is held to the bitmap's longest side as well.
    const auto [thin, thinScale] = DLCanvasView::symbolPreviewPixelSize({100000, 1}, 1);
    EXPECT_LE(thin.width, platform::Bitmap::kMaxDimension);
    // Scaled down along with the length, a height of 1 would fall below one pixel; it is held at 1
    // so that a bitmap remains.
    EXPECT_GE(thin.height, 1);
}

TEST_F(CanvasMouseTest, APressAmongSelectedGraphicsReachesWhatLiesUnderIt)
{
    // The press looks for a handle first; where it finds none, its hit test
    // skips the selected graphics' handles (with Command held it still
    // favours the selected graphics). Over points on, between and beside the
    // graphics (two unselected graphics over parts of a selected one, one
    // of them over its left half), and close around the rectangle's
    // handles, the press must reach what a full hit test finds there.
    auto front = rectangle(Rect(40, 40, 40, 40), canvas->rootGroup());
    auto onOutline = rectangle(Rect(20, 20, 20, 40), canvas->rootGroup());
    // Points every 10 over each graphic and around it, and close around
    // each of the rectangle's handles (its corners and the middles of its
    // sides), where the handle search finds none.
    std::vector<Point> points;
    for (const std::shared_ptr<DLGraphic>& graphic : std::vector<std::shared_ptr<DLGraphic>>{rect, front, group}) {
        // Starting 8 units outside and going in steps of 10 gives points beside, on and within
        // each graphic. For the rectangle they run from 12 to 62 both ways, 36 in all.
        const Rect area = graphic->rectInCanvasSpace().insetBy(-8, -8);
        for (double x = area.minX(); x <= area.maxX(); x += 10)
            for (double y = area.minY(); y <= area.maxY(); y += 10)
                points.push_back(Point{x, y});
    }
    const Rect r = rect->rectInCanvasSpace();
    // Eight handles, the centre being left out, with eight points around each make 64 more. The
    // handle positions themselves are skipped, as a press there would find the handle.
    for (const double hx : {r.minX(), r.midX(), r.maxX()})
        for (const double hy : {r.minY(), r.midY(), r.maxY()})
            for (const double dx : {-5.0, 0.0, 5.0})
                for (const double dy : {-5.0, 0.0, 5.0})
                    if ((hx != r.midX() || hy != r.midY()) && (dx != 0 || dy != 0))
                        points.push_back(Point{hx + dx, hy + dy});
    struct Case {
        const char* what;
        DLCanvas::GraphicSet selection;
        quint64 modifiers;
    } cases[] = {
        {"a rectangle and a group", {rect, group}, 0},
        {"a rectangle alone", {rect}, 0},
        {"a rectangle and a group, Command held", {rect, group}, Modifier::Command},
        {"a rectangle alone, Command held", {rect}, Modifier::Command},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool command = c.modifiers & Modifier::Command;
        int checked = 0;
        // What the points reached: the selected graphics and the unselected
        // one in front, each somewhere.
        std::set<const DLGraphic*> found;
        for (const Point model : points) {
            const Point p = viewPointOf(model, canvas);
            // A press beside the canvas deselects it: selected again.
            desk->setSingleSelectedCanvas(canvas);
            canvas->setSelection(c.selection);
            // Set before the handle search and the hit test, so that both see the same keys as the
            // press.
            platform::currentModifierState().setModifierFlags(c.modifiers);
            // Over a handle the press starts that handle's drag, which the hit test says nothing
            // about.
            if (view->gizmoAtPoint(p))
                continue;
            ++checked;
            // The expectation is worked out before the press, because the press may change the
            // selection that both depend on.
            const auto expected = canvas->graphicAtPoint(p, command, *view->canvasViewTransformerForCanvas(canvas));
            found.insert(expected.get());
            const Reached reached = press(p, c.modifiers);
            const auto where = testing::Message() << model.x << ", " << model.y;
            if (!expected) {
                // Nothing is hit: the press draws a selection rectangle, over graphics when it is
                // on a canvas and over canvases when it is on the desk.
                EXPECT_EQ(reached, (Reached{view->canvasAtPoint(p, true) ? "selectByDragging"
                                                                         : "selectCanvasesByDragging"}))
                    << where;
            } else if (c.selection.contains(expected)) {
                // On a selected graphic the selection stays and the press drags all of it, by one
                // entry for a single graphic and by another for several.
                EXPECT_EQ(reached,
                          (Reached{c.selection.size() == 1 ? "modifyGraphic" : "modifyMultiselection"}))
                    << where;
                EXPECT_EQ(canvas->selection(), c.selection) << where;
            } else {
                // An unselected graphic replaces the selection, whatever was selected before.
                EXPECT_EQ(reached, (Reached{"modifyGraphic (move only)"})) << where;
                EXPECT_EQ(canvas->selection(), (DLCanvas::GraphicSet{expected})) << where;
            }
        }
        // Guards against a loop that skips nearly every point and passes without having tested
        // anything.
        EXPECT_GT(checked, 100);
        for (const auto& graphic : c.selection)
            EXPECT_TRUE(found.contains(graphic.get()));
        // Part of the front rectangle lies beyond the selected one, so it is reached with Command
        // held too. The one over the left half lies wholly on the selected rectangle and can only
        // be reached without Command.
        EXPECT_TRUE(found.contains(front.get()));
        // With Command held the selected rectangle wins over the graphic
        // lying on it.
        EXPECT_EQ(found.contains(onOutline.get()), !command);
    }
    // The modifier state is shared, so it is cleared for the tests that run afterwards.
    platform::currentModifierState().setModifierFlags(0);
}
