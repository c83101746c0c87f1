// The drags a press starts on existing things, run through the view's real
// loops with scripted events: graphics moved, copied and carried to another
// canvas, a selection moved as one box, canvases moved and resized on the
// desk, the pan, the origin with its question, and user guides. Each drag
// that changes something is exactly one undo step.

#include "CanvasViewHarness.h"

#include "canvas/DLCanvasViewTransformers.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLStaticMagnetLineCustom.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/ui/CursorRects.h"

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;
namespace Modifier = platform::ModifierFlag;

// Fixture with one 300 by 300 canvas, y up, its origin at the lower left corner, and one 40 by 40
// shape at (20, 20). A test finds a press point through the helpers, hands drag() the later
// events, then compares model state, undo steps and notifications. At zoom 1 a view point is one
// canvas unit, so travel in the tests can be read as model distance.
class CanvasDragTest : public CanvasViewHarness {
protected:
    void SetUp() override
    {
        CanvasViewHarness::SetUp();
        // The recording effect is installed for the life of the fixture, so that the guide test
        // can count the effects shown when a guide is dragged off.
        m_effectScope = std::make_unique<platform::ui::UiServicesScope>(
            platform::ui::UiServices{nullptr, nullptr, nullptr, puffs});
        canvas = firstCanvas();
        canvas->setSize(platform::Size{300, 300});
        canvas->setIsFlipped(false);
        // Unflipping keeps the origin where the document's canvas had it (its
        // top left corner); at the lower left corner the graphics lie on the
        // canvas where their anchors say. Presses and expectations still go
        // by where a graphic lies in canvas space.
        canvas->setOrigin(Point{0, 0});
        shape = rectangle(Rect(20, 20, 40, 40));
        desk->setSingleSelectedCanvas(canvas);
        showAtZoom(1);
        // Building the canvas and the shape may leave undo steps of its own; they are dropped so
        // that undoSteps() counts what the test does.
        document->undoManager().removeAllActions();
    }
    void TearDown() override
    {
        // The scope goes first, the reverse of the order in SetUp, while the harness it was
        // installed on top of still stands.
        m_effectScope.reset();
        CanvasViewHarness::TearDown();
    }
    // The canvas in the middle of the view at this zoom (focusing picks a
    // zoom of its own, so the zoom is set after it).
    void showAtZoom(double zoom)
    {
        view->adaptToCanvasResize();
        view->focusOnCanvas(canvas, 0);
        // Focusing runs as an animation. It is brought to its end before the zoom is set, or a
        // later frame of it could overwrite the zoom asked for.
        finishAnimation();
        view->setZoom(zoom);
        view->refresh();
        // Presses and expected distances depend on the exact zoom. A failed ASSERT returns from
        // this helper alone, so a test body that called it runs on, already marked as failed;
        // called from SetUp, it keeps the body from running.
        ASSERT_EQ(view->zoom(), zoom);
    }
    // Makes a rectangle covering `frame` on a canvas whose origin is at its lower left corner. The
    // place is carried by the anchor, with x and y at 0, so moving the anchor moves the whole
    // shape. Rect(20, 20, 40, 40) thus spans 20 to 60 both ways. Without a canvas argument it goes
    // to the fixture's canvas.
    std::shared_ptr<DLRoundedRectangle> rectangle(const Rect& frame, std::shared_ptr<DLCanvas> in = nullptr)
    {
        if (!in)
            in = canvas;
        auto graphic = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(in);
        in->rootGroup()->addGraphic(graphic);
        graphic->setAnchorX(frame.origin.x);
        graphic->setAnchorY(frame.origin.y);
        graphic->setX(0);
        graphic->setY(0);
        graphic->setWidth(frame.width());
        graphic->setHeight(frame.height());
        return graphic;
    }
    Point onCanvas(Point model, const std::shared_ptr<DLCanvas>& in = nullptr) const
    {
        return view->viewPointForModelPoint(model, (in ? in : canvas).get());
    }
    static Point plus(Point p, double dx, double dy) { return Point{p.x + dx, p.y + dy}; }
    // The middle of a graphic as it lies in canvas space, in view space.
    Point middleOf(const std::shared_ptr<DLGraphic>& graphic, const std::shared_ptr<DLCanvas>& in = nullptr) const
    {
        // Measured at the time of the call: a point taken before a drag goes stale once the
        // graphic has moved, unless an undo brought it back.
        const Rect r = graphic->rectInCanvasSpace();
        return onCanvas(Point{r.midX(), r.midY()}, in);
    }
    static Point originOf(const std::shared_ptr<DLGraphic>& graphic) { return graphic->rectInCanvasSpace().origin; }
    // Where a graphic lies on the desk (the view may scroll as canvases change).
    static Point deskPlaceOf(const std::shared_ptr<DLGraphic>& graphic)
    {
        // Adds the canvas's position to the place within the canvas, so the result stays equal
        // when a resize shifts the canvas one way and its content the other.
        return plus(originOf(graphic), graphic->canvas()->position().x, graphic->canvas()->position().y);
    }
    // A view point over a handle the predicate accepts, searched near the canvas.
    Point handlePoint(const std::function<bool(const DLGizmo*)>& predicate) const
    {
        // The search reaches 30 units beyond the canvas on each side, because handles sit on its
        // border and partly outside it. The width grows by 60 to make up for the start at -30.
        const Rect area = view->viewRectForModelRect(Rect(-30, -30, canvas->width() + 60, canvas->height() + 60),
                                                     canvas.get());
        // The predicate is handed a null pointer where no handle lies under the point, so it has
        // to cope with null; a dynamic_cast does.
        return searchPointIn(area, [&](Point p) { return predicate(view->gizmoAtPoint(p).get()); });
    }
    // The middle of a resize handle: the dragged edge follows the mouse, so
    // a press off the middle moves the edge by the difference.
    Point resizeCanvasHandle(qint64 xo, qint64 yo) const
    {
        // The offsets name the side: (-1, 0) is the left edge, (1, 0) the right, (0, 1) the top
        // and (0, -1) the bottom.
        const Point over = handlePoint([&](const DLGizmo* g) {
            auto* r = dynamic_cast<const DLResizeCanvasGizmo*>(g);
            return r && r->xOffset() == xo && r->yOffset() == yo;
        });
        // The search may stop at the handle's rim, so the handle is fetched again and its own
        // position converted to view space. If there is none, the searched point is returned and
        // the caller's expectations fail.
        auto handle = std::dynamic_pointer_cast<DLResizeCanvasGizmo>(view->gizmoAtPoint(over));
        return handle ? view->canvasViewTransformerForCanvas(canvas)->viewPointForModelPoint(handle->position()) : over;
    }
    Point titleOf(const std::shared_ptr<DLCanvas>& in) const
    {
        // Six view points above the middle of the top edge. The offset is added after the
        // conversion, so it stays six points on screen at whatever zoom.
        return plus(onCanvas(Point{in->width() / 2, in->height()}, in), 0, 6);
    }
    // A script of drags (each with its own keys) and the release, after a
    // press at `from` with `pressKeys`.
    void drag(Point from, const std::vector<std::pair<Point, quint64>>& steps, quint64 pressKeys = 0, int clicks = 1)
    {
        // The events are queued before the press, because mouseDown() runs the drag's loop itself
        // and does not return until that loop has taken its events.
        platform::ui::EventScript script;
        for (const auto& [point, keys] : steps)
            script.append(mouseAt(EventType::LeftMouseDragged, point, keys));
        // The release repeats the place and keys of the last step, or those of the press if there
        // are no steps. A drag with an empty list is therefore a plain click.
        const auto& last = steps.empty() ? std::pair<Point, quint64>{from, pressKeys} : steps.back();
        script.append(mouseAt(EventType::LeftMouseUp, last.first, last.second));
        // Press, drags and release form one user event, which lets the tests expect a single undo
        // step for the whole gesture.
        platform::ui::UserEventScope scope;
        // The pointer is put at the press point before the press is sent, so code that asks for
        // the current mouse position agrees with the event.
        pointAt(from, pressKeys);
        auto press = platform::ui::Event::mouse(EventType::LeftMouseDown, view->convertPointToView(from, nullptr),
                                                pressKeys, clicks, view);
        view->mouseDown(press);
        // Events left over mean that the loop ended early or never began, in which case the checks
        // that follow would judge a drag that did not run.
        EXPECT_TRUE(script.isEmpty()) << script.remaining() << " events left";
    }
    // Counts by undoing until nothing is left and then redoing as many steps, so the document ends
    // as it was. The undos and redos notify observers too, so a test must read its notification
    // count before calling this. The count stops at 20, which keeps a stack that never empties
    // from hanging the test.
    int undoSteps()
    {
        int steps = 0;
        auto& undo = document->undoManager();
        while (undo.canUndo() && steps < 20) {
            undo.undo();
            ++steps;
        }
        for (int i = 0; i < steps; ++i)
            undo.redo();
        return steps;
    }

    // Held by the fixture as well as by the installed services, so a test can still read what was
    // shown.
    std::shared_ptr<platform::ui::RecordingDisappearingItemEffect> puffs =
        std::make_shared<platform::ui::RecordingDisappearingItemEffect>();
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLRoundedRectangle> shape;

private:
    std::unique_ptr<platform::ui::UiServicesScope> m_effectScope;
};

// ---- one graphic ---------------------------------------------------------------------------------------------

TEST_F(CanvasDragTest, DraggingAGraphicMovesItInOneUndoStepWithOneNotificationAtTheEnd)
{
    canvas->setSelection(DLCanvas::GraphicSet{shape});
    const Point at = originOf(shape);
    const Point start = middleOf(shape);
    int notifications = 0;
    NRVObserver observer;
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                       [&](const NRVNotification&) { ++notifications; });
    // The second step is measured from the press, not from the first step: (20, 20) ends at (51,
    // 37), not at (61, 42).
    drag(start, {{plus(start, 10, 5), 0}, {plus(start, 31, 17), 0}});
    EXPECT_EQ(originOf(shape), plus(at, 31, 17));
    // The loop has to undo its own temporary state on the way out: the modifying flag, the target
    // canvas and the disabled cursor rectangles. Any of them left behind would affect the next
    // press.
    EXPECT_FALSE(view->isModifyingGraphics());
    EXPECT_FALSE(view->targetCanvas());
    EXPECT_TRUE(platform::ui::areCursorRectsEnabled(view->window()));
    // Read before undoSteps(), whose undos and redos would add to the count. Two steps and the end
    // make three.
    EXPECT_EQ(notifications, 3) << "one per step and one for the end";
    EXPECT_EQ(undoSteps(), 1);
    document->undoManager().undo();
    EXPECT_EQ(originOf(shape), at);

    // The press on a graphic that is not selected selects it first.
    canvas->setSelection(DLCanvas::GraphicSet{shape});
    notifications = 0;
    // The undo above put the shape back, so the old start point is over its middle again.
    drag(start, {});
    EXPECT_EQ(notifications, 1) << "a click ends with one notification too";
}

// The keys at the press and the keys at the first drag event are given separately. Holding Option
// at the press is not enough: the copy is made when the first drag event still carries it.
TEST_F(CanvasDragTest, OptionDecidesOnTheFirstEventWhetherACopyIsDragged)
{
    canvas->setSelection(DLCanvas::GraphicSet{shape});
    const Point at = originOf(shape);
    const Point body = middleOf(shape);
    struct Case {
        const char* name;
        quint64 pressKeys;
        quint64 dragKeys;
        // The count of graphics on the canvas after the drag: 2 when a copy was made, 1 when the
        // original itself was moved.
        size_t graphicsAfter;
        bool originalMoved;
    };
    for (const Case& c : {Case{"option held", Modifier::Option, Modifier::Option, 2, false},
                          Case{"option let go before the first drag", Modifier::Option, 0, 1, true},
                          Case{"no option", 0, 0, 1, true}}) {
        SCOPED_TRACE(c.name);
        shape->setAnchorX(20);
        shape->setAnchorY(20);
        canvas->setSelection(DLCanvas::GraphicSet{shape});
        drag(body, {{plus(body, 20, 0), c.dragKeys}}, c.pressKeys);
        EXPECT_EQ(canvas->allGraphics().size(), c.graphicsAfter);
        // With a copy the original stays at x 20 and the copy travels; without one the original
        // goes to 40.
        EXPECT_EQ(originOf(shape).x, c.originalMoved ? at.x + 20 : at.x);
        EXPECT_EQ(undoSteps(), 1);
        // Undoing takes the copy away and returns the original, so the next case starts with one
        // graphic and `body` is over it again. Clearing afterwards also drops the redo steps this
        // leaves.
        while (document->undoManager().canUndo())
            document->undoManager().undo();
        document->undoManager().removeAllActions();
    }
}

TEST_F(CanvasDragTest, OptionOnAResizeHandleResizesTheOriginal)
{
    canvas->setSelection(DLCanvas::GraphicSet{shape});
    const Rect r = shape->rectInCanvasSpace();
    const Point corner = onCanvas(Point{r.maxX(), r.maxY()});
    // The press must land on a resize handle. On the body of the shape the same keys would drag a
    // copy, and the test would be about something else.
    ASSERT_TRUE(dynamic_cast<DLResizeGizmo*>(view->gizmoAtPoint(corner).get()));
    drag(corner, {{plus(corner, 20, 10), Modifier::Option}}, Modifier::Option);
    EXPECT_EQ(canvas->allGraphics().size(), 1u);
    // The corner moved 20 to the right while the opposite one stayed, so 40 becomes 60. A resize
    // about the middle would give 80.
    EXPECT_EQ(shape->rectInCanvasSpace().size.width, 60);
}

TEST_F(CanvasDragTest, CommandClickSelectsTheGraphicBeneath)
{
    auto above = rectangle(Rect(30, 30, 40, 40));
    canvas->setSelection(DLCanvas::GraphicSet{above});
    // The middle of the lower one lies under the upper one too.
    const Point both = middleOf(shape);
    // The upper rectangle spans 30 to 70 and the lower one 20 to 60, so the lower one's middle,
    // (40, 40), is inside both. Without that overlap the Command click would have nothing to reach
    // beneath.
    ASSERT_TRUE(above->rectInCanvasSpace().containsPoint(view->modelPointForViewPoint(both, canvas.get())));
    drag(both, {}, Modifier::Command);
    EXPECT_TRUE(canvas->selection().contains(shape));
    EXPECT_EQ(canvas->selection().size(), 1u);

    canvas->setSelection(DLCanvas::GraphicSet{above});
    drag(both, {});
    EXPECT_TRUE(canvas->selection().contains(above)) << "a plain click changes nothing";
}

TEST_F(CanvasDragTest, DroppingOnAnotherCanvasMovesTheGraphicThere)
{
    auto other = addCanvas(Rect(canvas->bounds().maxX() + 40, canvas->bounds().minY(), 200, 300));
    other->setIsFlipped(false);
    view->adaptToNewCanvases();
    view->adaptToCanvasResize();
    // At half size both canvases and the gap between them take 270 view points, which brings the
    // drop point on the second one within reach.
    showAtZoom(0.5);
    canvas->setSelection(DLCanvas::GraphicSet{shape});
    const Point body = middleOf(shape);
    const Point inOther = onCanvas(Point{50, 50}, other);
    // The first step begins the drag inside the old canvas; the second carries the pointer over
    // the other one, and the release there decides the new owner.
    drag(body, {{plus(body, 5, 0), 0}, {inOther, 0}});
    EXPECT_EQ(shape->canvas(), other);
    EXPECT_EQ(desk->singleSelectedCanvas(), other);
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Move Graphics Between Canvases"));
    // Leaving one canvas and joining another are two changes to the model, yet they have to be
    // taken back together. The redo inside undoSteps() also leaves the graphic in the new canvas
    // for the part below.
    EXPECT_EQ(undoSteps(), 1);

    // Over empty desk it stays in its canvas.
    const Point again = middleOf(shape, other);
    other->setSelection(DLCanvas::GraphicSet{shape});
    // The release is 150 view points below the other canvas's lower edge, where there is no canvas
    // to take the graphic.
    drag(again, {{plus(onCanvas(Point{0, 0}, other), 0, -150), 0}});
    EXPECT_EQ(shape->canvas(), other);
}

// ---- several graphics ---------------------------------------------------------------------------------------

TEST_F(CanvasDragTest, ASelectionMovesAsOneBoxFromItsStartAtEveryStep)
{
    auto second = rectangle(Rect(100, 100, 30, 30));
    canvas->setSelection(DLCanvas::GraphicSet{shape, second});
    const Point at = originOf(shape), secondAt = originOf(second);
    const Point start = middleOf(shape);
    // Offsets count from where the box stood at the press. Adding them up step by step would give
    // 10 + 23 + 31 = 64 across instead of 31.
    drag(start, {{plus(start, 10, 0), 0}, {plus(start, 23, 0), 0}, {plus(start, 31, 12), 0}});
    EXPECT_EQ(originOf(shape), plus(at, 31, 12));
    EXPECT_EQ(originOf(second), plus(secondAt, 31, 12));
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_FALSE(view->isModifyingGraphics());
}

TEST_F(CanvasDragTest, ASelectionDragIsOneUndoStepThatRestoresEveryGraphicAndTellsObserversAsOften)
{
    // Graphic by graphic: undo returns each to where the drag found it and
    // redo to where the drag left it, with the graphics a selected frame lays
    // out and the children of a selected group; the document tells its
    // observers once per step, once at the end, and once per undo or redo.
    struct Placed {
        Point anchor;
        Rect frame;
        Rect inCanvas;
        Point startCenter;
        // The comparison is exact, without a tolerance: undo and redo must bring back the stored
        // numbers themselves, not values worked out again with rounding.
        bool operator==(const Placed&) const = default;
    };
    struct Case {
        const char* what;
        bool radial;     // the selection carries radial gradients (their snapshot is in the context)
        bool withFrame;  // a frame and the graphic it lays out are selected
        bool grouped;    // a group with two children is selected
    };
    const Case cases[] = {{"plain shapes", false, false, false},
                          {"radial gradients", true, false, false},
                          {"a frame and its dependant", false, true, false},
                          {"a group with its children", true, false, true},
                          {"everything", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on an empty canvas with fresh shapes, so no case
        // drags a shape an earlier one made radial or left elsewhere.
        DLObjectSet<DLGraphic> earlier;
        // The graphics are gathered in a set of their own first, so that removal does not change
        // the list being walked. The first pass also takes out the fixture's `shape`, which is why
        // the rest of the loop works with `first`.
        for (const auto& g : canvas->rootGroup()->shapesAndGroupsAndFrames())
            earlier.insert(g);
        canvas->rootGroup()->removeGraphics(earlier);
        auto first = rectangle(Rect(20, 20, 40, 40));
        // What is checked, as opposed to what is selected: the children of a group are watched
        // here though the selection holds just the group.
        std::vector<std::shared_ptr<DLGraphic>> watched{first};
        DLCanvas::GraphicSet selection{first};
        auto second = rectangle(Rect(100, 40, 30, 30));
        watched.push_back(second);
        selection.insert(second);
        // A move changes no size, so it never looks up the gradient's keys
        // in the context; that lookup is a resize's (the gradient handle
        // tests resize radial shapes). Here the snapshot must still come
        // back whole on undo and redo.
        if (c.radial)
            for (const auto& r : {first, second}) {
                r->setFillGradientType(2);
                r->setFillGradientStartCenter(Point{3, 4});
            }
        if (c.withFrame) {
            auto frame = DLGraphic::graphicWithCanvas<DLFrame>(canvas);
            canvas->rootGroup()->addGraphic(frame);
            frame->setAnchorX(150);
            frame->setAnchorY(150);
            frame->setX(0);
            frame->setY(0);
            frame->setWidth(80);
            frame->setHeight(80);
            auto laidOut = rectangle(Rect(160, 160, 20, 20));
            // The frame spans 150 to 230 and the rectangle 160 to 180, so it lies inside and
            // depends on the frame. Both are selected, so the drag must not move the rectangle
            // twice, once for itself and once with its frame.
            ASSERT_TRUE(laidOut->transitivelyDependsOnFrame(*frame));
            watched.push_back(frame);
            watched.push_back(laidOut);
            selection.insert(frame);
            selection.insert(laidOut);
        }
        if (c.grouped) {
            auto a = rectangle(Rect(30, 200, 20, 20));
            auto b = rectangle(Rect(70, 220, 20, 20));
            canvas->groupGraphics(DLCanvas::GraphicSet{a, b});
            // Grouping puts the two children in a new group, which is reached through one of them.
            auto group = a->group();
            ASSERT_TRUE(group && group != canvas->rootGroup());
            watched.push_back(group);
            watched.push_back(a);
            watched.push_back(b);
            selection.insert(group);
        }
        canvas->setSelection(selection);
        document->undoManager().removeAllActions();
        // Takes the places in the order of `watched`, so that index i means the same graphic in
        // the lists before, after, undone and redone. What is watched must be a
        // DLRectangularGraphic, as the cast is used without a check; one that is no DLPathGraphic
        // gets a zero gradient centre in both lists being compared.
        const auto placed = [&] {
            std::vector<Placed> all;
            for (const auto& g : watched) {
                auto r = std::dynamic_pointer_cast<DLRectangularGraphic>(g);
                auto p = std::dynamic_pointer_cast<DLPathGraphic>(g);
                all.push_back(Placed{r->anchor(), Rect(r->x(), r->y(), r->width(), r->height()),
                                     g->rectInCanvasSpace(), p ? p->fillGradientStartCenter() : Point{}});
            }
            return all;
        };
        const std::vector<Placed> before = placed();
        int notifications = 0;
        NRVObserver observer;
        NRVNotificationCenter::addObserver(observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                           [&](const NRVNotification&) { ++notifications; });
        const Point start = middleOf(first);
        drag(start, {{plus(start, 7, 0), 0}, {plus(start, 13, 5), 0}, {plus(start, 21, 9), 0}});
        EXPECT_EQ(notifications, 4) << "one per step and one for the end";
        const std::vector<Placed> after = placed();
        // The box may snap (the tall ones to the canvas's middle, keeping
        // their y): every graphic travels as the first shape did.
        const Point travel{after[0].inCanvas.origin.x - before[0].inCanvas.origin.x,
                           after[0].inCanvas.origin.y - before[0].inCanvas.origin.y};
        // The pointer went 21 to the right. This bound leaves room for snapping, yet rules out
        // that nothing moved, which the loop below would accept as equal travel of zero.
        EXPECT_GT(travel.x, 15);
        for (size_t i = 0; i < watched.size(); ++i) {
            EXPECT_NEAR(after[i].inCanvas.origin.x - before[i].inCanvas.origin.x, travel.x, 1e-9) << "graphic " << i;
            EXPECT_NEAR(after[i].inCanvas.origin.y - before[i].inCanvas.origin.y, travel.y, 1e-9) << "graphic " << i;
        }
        EXPECT_EQ(undoSteps(), 1);
        // Reset after undoSteps(), since its own undo and redo have notified the observer
        // meanwhile.
        notifications = 0;
        document->undoManager().undo();
        EXPECT_EQ(notifications, 1) << "undo";
        const std::vector<Placed> undone = placed();
        for (size_t i = 0; i < watched.size(); ++i)
            EXPECT_EQ(undone[i], before[i]) << "undone graphic " << i;
        notifications = 0;
        document->undoManager().redo();
        EXPECT_EQ(notifications, 1) << "redo";
        const std::vector<Placed> redone = placed();
        for (size_t i = 0; i < watched.size(); ++i)
            EXPECT_EQ(redone[i], after[i]) << "redone graphic " << i;
        // The callback refers to the counter of this pass, and the next pass registers an observer
        // of its own.
        NRVNotificationCenter::removeObserver(observer);
    }
}

// The press cannot yet tell a click from a drag, so it must leave the selection of two alone; it
// is narrowed to the pressed graphic once the release shows that nothing was dragged. Narrowing at
// the press would make the drag move one graphic.
TEST_F(CanvasDragTest, APlainClickOnOneOfASelectionLeavesJustThatOneWhileADragMovesThemAll)
{
    // Far enough from the first shape that a press on the middle of that one, (40, 40), hits
    // nothing else.
    auto second = rectangle(Rect(100, 100, 30, 30));
    const Point on = middleOf(shape);
    struct Case {
        const char* what;
        std::vector<std::pair<Point, quint64>> steps;
        quint64 keys;
        DLCanvas::GraphicSet after;
    };
    const std::vector<Case> cases{
        {"a click without a drag", {}, 0, {shape}},
        {"a drag event that stays at the press", {{on, 0}}, 0, {shape}},
        {"a drag", {{plus(on, 5, 0), 0}, {plus(on, 9, 3), 0}}, 0, {shape, second}},
        {"a drag back to where it began", {{plus(on, 5, 0), 0}, {on, 0}}, 0, {shape, second}},
        // A Shift click keeps its own meaning, decided by the press: it
        // takes the graphic out. A Command click leaves the selection as it is.
        {"a Shift click", {}, Modifier::Shift, {second}},
        {"a Command click", {}, Modifier::Command, {shape, second}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->setSelection(DLCanvas::GraphicSet{shape, second});
        drag(middleOf(shape), c.steps, c.keys);
        EXPECT_EQ(canvas->selection(), c.after);
    }
}

TEST_F(CanvasDragTest, AClickOnAnotherCanvasSelectsJustTheGraphicClickedNotWhatThatCanvasKept)
{
    auto other = addCanvas(Rect(canvas->bounds().maxX() + 40, canvas->bounds().minY(), 200, 300));
    other->setIsFlipped(false);
    other->setOrigin(Point{0, 0});
    auto first = rectangle(Rect(20, 20, 40, 40), other);
    auto kept = rectangle(Rect(100, 100, 40, 40), other);
    view->adaptToNewCanvases();
    view->adaptToCanvasResize();
    showAtZoom(0.5);
    // The other canvas kept a selection of two from before; this one is selected.
    other->setSelection(DLCanvas::GraphicSet{first, kept});
    canvas->setSelection(DLCanvas::GraphicSet{shape});
    // The press has two things to do here, switch the canvas and choose the graphic. The two
    // graphics the other canvas kept must not be taken for a selection the user is about to drag.
    desk->setSingleSelectedCanvas(canvas);
    const Point onFirst = middleOf(first, other);
    drag(onFirst, {});
    EXPECT_EQ(desk->singleSelectedCanvas(), other);
    EXPECT_EQ(other->selection(), (DLCanvas::GraphicSet{first}));
    EXPECT_EQ(originOf(first), (Point{20, 20})) << "a click moves nothing";

    // Dragging one of what the other canvas kept moves that one alone.
    other->setSelection(DLCanvas::GraphicSet{first, kept});
    // The click above made the other canvas the selected one. Going back makes this press cross
    // canvases as well.
    desk->setSingleSelectedCanvas(canvas);
    const Point keptAt = originOf(kept);
    const Point onKept = middleOf(kept, other);
    drag(onKept, {{plus(onKept, 10, 0), 0}, {plus(onKept, 20, 0), 0}});
    EXPECT_EQ(other->selection(), (DLCanvas::GraphicSet{kept}));
    EXPECT_EQ(originOf(first), (Point{20, 20}));
    // At zoom 0.5 the 20 view points of travel stand for 40 units. The exact landing place is left
    // open; what matters is that this one moved and the other did not.
    EXPECT_NE(originOf(kept), keptAt);
}

TEST_F(CanvasDragTest, ASelectionInsideAGroupMovesAndTheGroupsMeasureTheirBoundsAfterTheStep)
{
    // The graphics of an entered group, with a third one that stays, and
    // a group inside it that moves as one of the selection (all far enough
    // apart that nothing snaps to what stays).
    auto second = rectangle(Rect(100, 100, 30, 30));
    auto staying = rectangle(Rect(300, 300, 10, 10));
    auto inner = rectangle(Rect(140, 200, 10, 10));
    // The inner group is made first, so that the outer one can take it in as a member like the
    // shapes.
    canvas->groupGraphics(DLCanvas::GraphicSet{inner});
    auto innerGroup = inner->group();
    canvas->groupGraphics(DLCanvas::GraphicSet{shape, second, staying, innerGroup});
    auto group = shape->group();
    ASSERT_TRUE(group && group != canvas->rootGroup() && innerGroup->group() == group);
    // Entering the group makes its members selectable one by one; otherwise a drag would concern
    // the group as a whole.
    canvas->setActiveGroup(group);
    canvas->setSelection(DLCanvas::GraphicSet{shape, second, innerGroup});
    document->undoManager().removeAllActions();
    const Point at = originOf(shape), secondAt = originOf(second), innerAt = originOf(inner),
                stayingAt = originOf(staying);
    const Point start = middleOf(shape);
    drag(start, {{plus(start, 10, 0), 0}, {plus(start, 31, 12), 0}});
    EXPECT_EQ(originOf(shape), plus(at, 31, 12));
    EXPECT_EQ(originOf(second), plus(secondAt, 31, 12));
    EXPECT_EQ(originOf(inner), plus(innerAt, 31, 12));
    EXPECT_EQ(originOf(staying), stayingAt);
    for (const auto& g : {group, innerGroup, canvas->rootGroup()}) {
        // The leftmost member goes from x 20 to 51, so bounds kept from before the step would be
        // out of date. The cached value must match a fresh measurement in the inner group, the
        // entered one and the root.
        EXPECT_EQ(g->cachedBounds(), g->bounds());
        // Groups count nested changes of dimension. A depth other than zero after the drag would
        // mean a change that was begun and not ended.
        EXPECT_EQ(g->dimensionsChangeDepth(), 0);
    }
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(CanvasDragTest, ASelectionSnapsToTheEdgesOfOtherGraphicsButNotToItsOwn)
{
    // The box (20, 20)–(130, 130) passes an edge within snapping distance:
    // one of a graphic left out of the selection pulls it there, one where a
    // selected graphic stood at the press does not.
    auto second = rectangle(Rect(100, 100, 30, 30));
    auto staying = rectangle(Rect(200, 20, 30, 30));
    struct Case {
        const char* name;
        double dx;
        double moved;
    };
    // The box spans 20 to 130. Moved by 68 its right side is at 198, two short of the edge at 200,
    // so it is pulled on to 70. Moved by 38 its left side is at 58, two short of 60, where the
    // selected shape's right edge stood at the press; that edge must not pull, and the travel
    // stays 38.
    for (const Case& c : {Case{"right side 2 short of the other graphic's left edge", 68, 70},
                          Case{"left side 2 short of its own member's right edge", 38, 38}}) {
        canvas->setSelection(DLCanvas::GraphicSet{shape, second});
        document->undoManager().removeAllActions();
        const Point at = originOf(shape), secondAt = originOf(second), stayingAt = originOf(staying);
        const Point start = middleOf(shape);
        drag(start, {{plus(start, c.dx / 2, 0), 0}, {plus(start, c.dx, 0), 0}});
        EXPECT_EQ(originOf(shape), plus(at, c.moved, 0)) << c.name;
        EXPECT_EQ(originOf(second), plus(secondAt, c.moved, 0)) << c.name;
        EXPECT_EQ(originOf(staying), stayingAt) << c.name;
        EXPECT_EQ(undoSteps(), 1) << c.name;
        // Both graphics go back, so the second case starts with the box at (20, 20) and its
        // numbers hold.
        document->undoManager().undo();
        EXPECT_EQ(originOf(shape), at) << c.name;
        EXPECT_EQ(originOf(second), secondAt) << c.name;
    }
}

// ---- canvases -------------------------------------------------------------------------------------------------

TEST_F(CanvasDragTest, CanvasTravelIsScreenPointsOverTheZoomRounded)
{
    showAtZoom(2);
    const Point bounds0 = canvas->bounds().origin;
    struct Case {
        double travel;
        double expected;
    };
    // At zoom 2, 10 view points are 5 units, and 3 are 1.5, rounded to 2. The canvas lands on a
    // whole unit.
    for (const Case& c : {Case{10, 5}, Case{3, 2}}) {
        SCOPED_TRACE(c.travel);
        desk->setSingleSelectedCanvas(canvas);
        // Found anew for each case, as the view may have scrolled with the canvas.
        const Point title = titleOf(canvas);
        ASSERT_TRUE(DLCanvasView::isMoveCanvasGizmo(view->gizmoAtPoint(title).get()));
        drag(title, {{plus(title, c.travel, 0), 0}});
        EXPECT_EQ(canvas->bounds().origin.x, bounds0.x + c.expected);
        // The lines that canvases snap to on the desk belong to one drag and are gone when it
        // ends.
        EXPECT_TRUE(view->deskStaticMagnets().empty());
        EXPECT_EQ(undoSteps(), 1);
        document->undoManager().undo();
        document->undoManager().removeAllActions();
    }
}

TEST_F(CanvasDragTest, DeskMagnetsAlignEdgesAndKeepTheGaps)
{
    auto other = addCanvas(Rect(0, 0, 100, 100));
    const auto magnets = DLCanvasView::staticMagnetsForCanvases({other});
    // Eight lines for one canvas: four upright and four level. In both directions two lie on its
    // edges and two a fixed gap outside them.
    ASSERT_EQ(magnets.size(), 8u);
    std::vector<double> xs, ys;
    for (const auto& magnet : magnets) {
        auto* line = dynamic_cast<DLStaticMagnetLineForMovingCanvas*>(magnet.get());
        ASSERT_TRUE(line);
        // An upright line has the same x at both ends, which tells the two kinds apart. The values
        // are sorted afterwards, so the order in which the magnets are made does not matter.
        if (line->line().start.x == line->line().end.x)
            xs.push_back(line->line().start.x);
        else
            ys.push_back(line->line().start.y);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // For a canvas from 0 to 100 the gap is 7 to the left and right, giving -7 and 107, and 16
    // below and above, giving -16 and 116.
    EXPECT_EQ(xs, (std::vector<double>{-7, 0, 100, 107}));
    EXPECT_EQ(ys, (std::vector<double>{-16, 0, 100, 116}));
}

TEST_F(CanvasDragTest, ResizingLeavesAtLeastOneUnitAndKeepsTheContentOnTheDesk)
{
    const Rect before = canvas->bounds();
    const Point left = resizeCanvasHandle(-1, 0);
    // The left edge is pulled 50 units past the right one. The width would come to -50; it stops
    // at 1, and the right edge stays where it was.
    drag(left, {{plus(left, before.width() + 50, 0), 0}});
    EXPECT_EQ(canvas->bounds().width(), 1);
    EXPECT_EQ(canvas->bounds().maxX(), before.maxX());
    EXPECT_EQ(undoSteps(), 1);
    document->undoManager().undo();

    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        canvas->setIsFlipped(flipped);
        view->refresh();
        // Cleared after the flip, so that the undo loop at the end of the pass takes back the two
        // resizes and not the flip.
        document->undoManager().removeAllActions();
        const Point deskBefore = deskPlaceOf(shape);
        const Point top = resizeCanvasHandle(0, 1);
        drag(top, {{plus(top, 0, 30), 0}});
        EXPECT_EQ(canvas->bounds().height(), before.height() + 30);
        // Compared on the desk and not within the canvas: growing a canvas changes where its
        // content lies relative to an edge, but on the desk the content must stand still,
        // whichever way y runs.
        EXPECT_EQ(deskPlaceOf(shape), deskBefore);
        const Point bottom = resizeCanvasHandle(0, -1);
        drag(bottom, {{plus(bottom, 0, -20), 0}});
        EXPECT_EQ(deskPlaceOf(shape), deskBefore);
        // Both resizes are undone, because the next pass again expects the height measured before
        // the loop plus 30.
        while (document->undoManager().canUndo())
            document->undoManager().undo();
    }
}

TEST_F(CanvasDragTest, ASideHandleSnapsWhereTheCanvasIsSquare)
{
    canvas->setSize(platform::Size{100, 60});
    view->adaptToCanvasResize();
    showAtZoom(1);
    const Point right = resizeCanvasHandle(1, 0);
    // 38 points in, the square line (width 60) is 2 points away.
    drag(right, {{plus(right, -38, 0), 0}});
    // Without the pull the width would be 100 - 38 = 62.
    EXPECT_EQ(canvas->bounds().width(), 60);
}

// ---- the desk, the origin and guides ----------------------------------------------------------------------

TEST_F(CanvasDragTest, PanningAtZoomTwoMovesHalfTheTravelAndLeavesNoUndoStep)
{
    showAtZoom(2);
    const Point offset0 = view->offset();
    const Point from = onCanvas(Point{150, 150});
    platform::ui::Event space = platform::ui::Event::key(EventType::KeyDown, platform::ui::KeyCode::Space,
                                                         QStringLiteral(" "), 0, view);
    // The space bar turns the following drag into a pan, so the press must come while the view
    // counts the key as held.
    view->keyDown(space);
    ASSERT_TRUE(view->isSpacePressed());
    drag(from, {{plus(from, -20, 10), 0}, {plus(from, -40, 20), 0}});
    // The offset goes against the hand and is divided by the zoom: 40 points to the left add 20,
    // and 20 points up take off 10.
    EXPECT_DOUBLE_EQ(view->offset().x, offset0.x + 20);
    EXPECT_DOUBLE_EQ(view->offset().y, offset0.y - 10);
    EXPECT_FALSE(document->undoManager().canUndo());
    platform::ui::Event up = platform::ui::Event::key(EventType::KeyUp, platform::ui::KeyCode::Space,
                                                      QStringLiteral(" "), 0, view);
    view->keyUp(up);
}

TEST_F(CanvasDragTest, TheOriginAsksAccordingToWhereItIsDropped)
{
    canvas->setSelection(DLCanvas::GraphicSet());
    // The pixel grid and the guides are off so that they do not pull the origin away from the
    // points the test drops it on.
    document->setUsePixelGrid(false);
    document->setUseGuides(false);
    struct Case {
        const char* name;
        bool flipped;
        quint64 target;
        Point drop;
        QString message;
        platform::ui::ModalResponse answer;
        bool flippedAfter;
        QString actionName;
    };
    const QString flipQuestion = QStringLiteral("Are you sure you want to move the origin and flip the Y axis?");
    const QString plainQuestion = QStringLiteral("Are you sure you want to move the origin?");
    using platform::ui::ModalResponseCode::AlertFirstButton;
    using platform::ui::ModalResponseCode::AlertSecondButton;
    // Which question is asked depends on the drop, the present direction of y and the target: the
    // same drop at the bottom of a flipped canvas offers the flip for macOS but not for SVG. In
    // the flip question the second button still moves the origin and leaves the axis alone, as the
    // last case shows.
    for (const Case& c :
         {Case{"flipped, bottom, macOS", true, DLDocument::TargetOSXObjectiveC, Point{0, 0}, flipQuestion,
               AlertFirstButton, false, QStringLiteral("Move Origin and Flip Y Axis")},
          Case{"flipped, bottom, SVG", true, DLDocument::TargetSVG, Point{0, 0}, plainQuestion, AlertFirstButton,
               true, QStringLiteral("Move Origin")},
          Case{"unflipped, top", false, DLDocument::TargetOSXObjectiveC, Point{0, 300}, flipQuestion,
               AlertSecondButton, false, QStringLiteral("Move Origin")}}) {
        SCOPED_TRACE(c.name);
        document->setOperatingSystem(c.target);
        canvas->setIsFlipped(c.flipped);
        // The drag starts in the middle of the canvas, away from the edges the cases drop on. It
        // is set after the flip, which may itself change the origin.
        canvas->setOrigin(Point{150, 150});
        view->refresh();
        document->undoManager().removeAllActions();
        const Point origin = onCanvas(canvas->origin());
        ASSERT_TRUE(view->isOriginVisible());
        // The answer must be waiting before the drag, because the question comes up while drag()
        // is still running.
        sheets->scriptResponses({c.answer});
        drag(origin, {{onCanvas(Point{60, 60}), 0}, {onCanvas(c.drop), 0}});
        ASSERT_FALSE(sheets->requests().empty());
        EXPECT_EQ(sheets->requests().back().messageText, c.message);
        EXPECT_EQ(canvas->isFlipped(), c.flippedAfter);
        EXPECT_EQ(document->undoManager().undoActionName(), c.actionName);
        // The move and the flip, when both happen, are taken back by one undo.
        EXPECT_EQ(undoSteps(), 1);
        EXPECT_FALSE(view->isOriginHovered());
    }
}

TEST_F(CanvasDragTest, TheOriginCancelledIsARedoStepAndDroppedBackAsksNothing)
{
    canvas->setSelection(DLCanvas::GraphicSet());
    document->setUsePixelGrid(false);
    document->setUseGuides(false);
    canvas->setOrigin(Point{150, 150});
    document->undoManager().removeAllActions();
    const Point origin = onCanvas(canvas->origin());
    sheets->scriptResponses({platform::ui::ModalResponseCode::AlertSecondButton});
    drag(origin, {{onCanvas(Point{100, 120}), 0}});
    ASSERT_FALSE(sheets->requests().empty());
    EXPECT_EQ(sheets->requests().back().buttonTitles, (QStringList{"Move", "Cancel"}));
    EXPECT_EQ(canvas->origin(), (Point{150, 150}));
    // Cancelling takes the move back by undoing it, so the step can be redone and nothing is left
    // to undo.
    EXPECT_TRUE(document->undoManager().canRedo());
    EXPECT_FALSE(document->undoManager().canUndo());

    const size_t asked = sheets->requests().size();
    document->undoManager().removeAllActions();
    // The pointer leaves and comes back to the press before the release. The origin has not moved
    // in the end, so there is nothing to ask and no undo step. The start point still holds, since
    // the cancelled move was taken back.
    drag(origin, {{onCanvas(Point{100, 120}), 0}, {origin, 0}});
    EXPECT_EQ(sheets->requests().size(), asked);
    EXPECT_EQ(canvas->origin(), (Point{150, 150}));
    EXPECT_FALSE(document->undoManager().canUndo());
}

TEST_F(CanvasDragTest, OptionDraggedGuideLeavesACopyAndOneDraggedOffIsRemoved)
{
    // The two points give the guide's direction and not its length: the press at y 150, far beyond
    // the second point, still finds it.
    auto guide = canvas->addCustomLineMagnetWithLine(DLLine{{100, 0}, {100, 1}});
    view->refresh();
    document->undoManager().removeAllActions();
    const Point on = onCanvas(Point{100, 150});
    ASSERT_TRUE(DLCanvasView::isMoveCustomLineMagnetGizmo(view->gizmoAtPoint(on).get()));
    drag(on, {{plus(on, 30, 0), Modifier::Option}}, Modifier::Option);
    ASSERT_EQ(canvas->customLineMagnets().size(), 2u);
    std::vector<double> xs;
    // Collected and sorted because the test does not care whether the original or the copy comes
    // first in the list. One guide must be at 100 and one at 100 + 30.
    for (const auto& g : canvas->customLineMagnets())
        xs.push_back(g->line().start.x);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double>{100, 130}));
    EXPECT_EQ(undoSteps(), 1);

    const Point moved = onCanvas(Point{130, 150});
    // From 130 the guide is pulled to 530, well outside the canvas 300 wide. Dropping it there
    // deletes it and shows the disappearing effect once.
    drag(moved, {{plus(moved, 400, 0), 0}});
    EXPECT_EQ(canvas->customLineMagnets().size(), 1u);
    EXPECT_EQ(puffs->shown().size(), 1u);
}

// ---- variables and cap insets -------------------------------------------------------------------------------

TEST_F(CanvasDragTest, ARectangleVariableEdgeFollowsTheMouseAndStopsAtTheOppositeEdge)
{
    document->setVariableShowMode(2);
    auto area = document->library()->addVariableWithName(QStringLiteral("area"), DLVariable::KindRectangle);
    struct Case {
        const char* name;
        Point edge;  // the middle of the dragged edge, in canvas space
        double travel;
        Rect expected;
    };
    // The rectangle spans 100 to 180. The left edge moved by 130 would reach 230 and stops at 180;
    // the right one moved by -130 would reach 50 and stops at 100. Both leave a width of 0, so
    // unlike a canvas a rectangle variable may become empty, but it does not turn inside out.
    for (const Case& c : {Case{"left edge right by 10", Point{100, 125}, 10, Rect(110, 100, 70, 50)},
                          Case{"right edge right by 10", Point{180, 125}, 10, Rect(100, 100, 90, 50)},
                          Case{"left edge past the right one", Point{100, 125}, 130, Rect(180, 100, 0, 50)},
                          Case{"right edge past the left one", Point{180, 125}, -130, Rect(100, 100, 0, 50)}}) {
        SCOPED_TRACE(c.name);
        area->setRectValue(Rect(100, 100, 80, 50));
        view->refresh();
        // The automatic group is closed before the stack is cleared; a group left open by the
        // changes above could otherwise mix with the step of the drag.
        document->undoManager().endAutomaticGrouping();
        document->undoManager().removeAllActions();
        const Point edge = onCanvas(c.edge);
        auto handle = std::dynamic_pointer_cast<DLResizeRectVariableGizmo>(view->gizmoAtPoint(edge));
        ASSERT_TRUE(handle);
        // A vertical offset of 0 marks the handle of a side. A corner handle would change the
        // height too.
        ASSERT_EQ(handle->yOffset(), 0);
        drag(edge, {{plus(edge, c.travel / 2, 0), 0}, {plus(edge, c.travel, 0), 0}});
        EXPECT_EQ(area->rectValue(), c.expected);
        EXPECT_EQ(undoSteps(), 1);
    }
}

TEST_F(CanvasDragTest, APointVariableMovesByWholeUnitsOfTheHandsTravel)
{
    document->setVariableShowMode(2);
    auto spot = document->library()->addVariableWithName(QStringLiteral("spot"), DLVariable::KindPoint);
    showAtZoom(2);
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        // The origin at the corner its y axis starts from.
        canvas->setIsFlipped(flipped);
        // The flipped canvas measures down from 300, so y 150 is the same spot in both passes and
        // one press point serves both.
        canvas->setOrigin(Point{0, flipped ? 300.0 : 0.0});
        spot->setPointValue(Point{150, 150});
        view->refresh();
        document->undoManager().endAutomaticGrouping();
        document->undoManager().removeAllActions();
        const Point at = onCanvas(Point{150, 150});
        ASSERT_TRUE(std::dynamic_pointer_cast<DLMovePointVariableGizmo>(view->gizmoAtPoint(at)));
        // 10 and 5 screen points at zoom 2: 5 and 2.5, rounded away from zero.
        drag(at, {{plus(at, 10, 5), 0}});
        // Moving the hand up adds to y on the unflipped canvas, 150 + 3, and takes from it on the
        // flipped one, 150 - 3.
        EXPECT_EQ(spot->pointValue(), (Point{155, flipped ? 147.0 : 153.0}));
        EXPECT_EQ(undoSteps(), 1);
    }
}

TEST_F(CanvasDragTest, ACapDroppedOnTheOtherStaysOneApartInOneUndoStep)
{
    canvas->setScissorsMode(1);
    canvas->setCapLeftPosition(100);
    canvas->setCapRightPosition(150);
    view->refresh();
    document->undoManager().endAutomaticGrouping();
    document->undoManager().removeAllActions();
    // The handle is a tab beside the canvas, on the line's continuation.
    Point left;
    // Goes up the line x = 100 one unit at a time, from 60 below the canvas to 60 above it, until
    // the point taken last lies over a cap handle. If none is found, the ASSERT below ends the
    // test.
    for (double y = -60; y < 360 && !DLCanvasView::isMoveCapInsetGizmo(view->gizmoAtPoint(left).get()); y += 1)
        left = onCanvas(Point{100, y});
    auto handle = std::dynamic_pointer_cast<DLMoveCapInsetGizmo>(view->gizmoAtPoint(left));
    ASSERT_TRUE(handle);
    ASSERT_TRUE(handle->isVertical());
    drag(left, {{plus(left, 20, 0), 0}, {plus(left, 50, 0), 0}});
    // The cap it was dropped on stays; the dragged one keeps 1 beyond it.
    EXPECT_EQ(canvas->capLeftPosition(), 150);
    // The two trade places: the position reported as left is now that of the former right cap, and
    // the dragged cap is reported as right. That way left stays less than right.
    EXPECT_EQ(canvas->capRightPosition(), 151);
    EXPECT_FALSE(canvas->draggedCapInsetGizmo());
    EXPECT_EQ(undoSteps(), 1);
}

// ---- Bézier points ------------------------------------------------------------------------------------------

class CanvasBezierDragTest : public CanvasDragTest {
protected:
    // Adds a square Bézier from 150 to 290 to the fixture and opens it for point editing. It must
    // be selected before the edit tool is set, since the tool takes the Bézier to edit from the
    // selection. The undo stack is cleared last, so the tests start without a step.
    void SetUp() override
    {
        CanvasDragTest::SetUp();
        // Nothing but the Bézier and, where a case asks, layout columns to snap to.
        document->setUsePixelGrid(false);
        bezier = DLBezier::bezierWithBezierPath(platform::BezierPath::bezierPathWithRect(Rect(150, 150, 140, 140)),
                                                canvas);
        ASSERT_TRUE(bezier);
        canvas->rootGroup()->addGraphic(bezier);
        canvas->setSelection(DLCanvas::GraphicSet{bezier});
        view->setTool(DLCanvasView::ToolEdit);
        ASSERT_EQ(view->editedBezier(), bezier);
        view->refresh();
        document->undoManager().endAutomaticGrouping();
        document->undoManager().removeAllActions();
    }
    // The lower left point of the square, in view space.
    Point corner() const
    {
        // The origin of the Bézier's rectangle is one of its points while the square is untouched.
        // The check inside catches a call made after the outline has changed, when a point need
        // not lie there.
        const Point p = onCanvas(bezier->rectInCanvasSpace().origin);
        EXPECT_TRUE(DLBezier::isPathControlPointGizmo(view->gizmoAtPoint(p).get()));
        return p;
    }
    // The selected point, in canvas space.
    Point selectedPoint() const
    {
        // The gizmo's position is in the shape's own space and is converted to canvas space. The
        // rectangle's origin would not do after a drag: with the corner at (175, 187) the
        // neighbouring points still hold that origin at (150, 150).
        return bezier->canvasFromShapeTransform().transformPoint(bezier->positionOfSelectedControlPointGizmo());
    }
    std::shared_ptr<DLBezier> bezier;
};

TEST_F(CanvasBezierDragTest, DraggingAPointIsOneStepNamedAfterTheBezier)
{
    const Point from = corner();
    const Point start = originOf(bezier);
    // Away from the lines through the other points, which it would snap to.
    drag(from, {{plus(from, 10, 12), 0}, {plus(from, 25, 37), 0}});
    EXPECT_EQ(selectedPoint(), plus(start, 25, 37));
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Edit %1").arg(bezier->name()));
    // The two drag events and the end of the gesture share one step.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(view->tool(), DLCanvasView::ToolEdit);
}

TEST_F(CanvasBezierDragTest, ShiftClickOnlyTogglesAPoint)
{
    const Point at = corner();
    // Whether the press adds the point or takes it out depends on the selection the edit tool
    // began with, so the test asks for a different count and then for the old one again.
    const size_t before = bezier->selection().size();
    const Point start = originOf(bezier);
    // The press does no more than toggle: its release is left to the window.
    pressDragRelease({at}, Modifier::Shift);
    EXPECT_NE(bezier->selection().size(), before);
    pressDragRelease({at}, Modifier::Shift);
    EXPECT_EQ(bezier->selection().size(), before);
    EXPECT_EQ(originOf(bezier), start);
}

TEST_F(CanvasBezierDragTest, ADoubleClickEditsOnceAtThePressAndLeavesPointEditing)
{
    const Point at = corner();
    const Point start = originOf(bezier);
    // The click count of 2 makes the press a double click. Nothing is dragged, so the outline must
    // stay put while the view leaves the edit tool.
    drag(at, {}, 0, 2);
    EXPECT_EQ(originOf(bezier), start);
    EXPECT_NE(view->tool(), DLCanvasView::ToolEdit);
    EXPECT_FALSE(view->editedBezier());
}

TEST_F(CanvasBezierDragTest, APointSnapsToTheCanvasLayoutColumns)
{
    // Columns of 100 with gutters of 20 from the origin: lines at 0, 100, 120,
    // 220 and 240; the square's own lines at 150 and 290 are far.
    struct Case {
        const char* name;
        quint64 magnets;
        double x;
    };
    for (const Case& c : {Case{"no layout", 0, 218}, Case{"layout columns", 4, 220}}) {
        SCOPED_TRACE(c.name);
        canvas->setEnabledMagnets(c.magnets);
        view->refresh();
        const Point from = corner();
        const Point start = originOf(bezier);
        drag(from, {{plus(from, 34, 0), 0}, {plus(from, c.x - start.x, 0), 0}});
        EXPECT_EQ(selectedPoint().x, c.x);
        // The editing targets hold the column line itself.
        bool columnLine = false;
        // Both ends are compared, so that a slanted line that merely touches x 220 is not taken
        // for the column's edge.
        for (const auto& magnet : bezier->staticMagnetsForEditing())
            if (auto* line = dynamic_cast<const DLStaticMagnetLine*>(magnet.get()))
                columnLine = columnLine || (line->line().start.x == 220 && line->line().end.x == 220);
        EXPECT_EQ(columnLine, c.magnets != 0);
        // Brings the point back, so that corner() finds it at the lower left of the square again
        // in the next case.
        document->undoManager().undo();
        document->undoManager().removeAllActions();
        EXPECT_EQ(originOf(bezier), start);
    }
}

