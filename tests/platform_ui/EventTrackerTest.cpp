/*
 * Checks the nested loop that a mouse handler runs while a button is held, and how the changes
 * made in it are grouped for undo. An EventTracker hands out the events that match its mask,
 * either from an EventScript while one is in scope or from the running Qt event loop. Events
 * outside the mask are kept and given back when the tracker goes out of scope. The undo tests rely
 * on the outermost user event closing the group, so all changes within one press or key become one
 * step.
 */
#include "platform/ui/EventTracker.h"

#include "platform/UndoManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

#include "SendEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

using namespace platform;
using namespace platform::ui;
using uitest::press;

namespace {

// A drag view: every press runs a tracking loop until the button goes up;
// each dragged event moves a value by one and registers its undo.
class DragView : public View {
public:
    // Only a reference is kept, so the manager must outlive the view.
    DragView(UndoManager& undo) : View(Rect(0, 0, 200, 200)), m_undo(undo) {}
    int value = 0;
    int steps = 0;
    std::vector<Event> keys;

    void setValue(int v)
    {
        const int old = value;
        // The old value is captured before the change. Undoing calls setValue again, which
        // registers the opposite step and so provides the redo.
        m_undo.registerUndo(ObjectKey(1), [this, old] { setValue(old); });
        value = v;
    }

    // The loop runs inside the handler, so the event of the press is not over until the release
    // arrives. That keeps every step of the drag in one undo group.
    void mouseDown(Event&) override
    {
        EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
        for (;;) {
            Event e = tracker.next();
            if (e.type == EventType::LeftMouseUp)
                break;
            // The mask lets through only releases and drags, so what is not a release is a drag.
            ++steps;
            setValue(value + 1);
        }
    }
    void keyDown(Event& e) override { keys.push_back(e); }
    bool acceptsFirstResponder() const override { return true; }

private:
    UndoManager& m_undo;
};

} // namespace

TEST(EventTracking, AScriptedTenStepDragInsideOnePressIsOneUndoStep)
{
    UndoManager undo;
    DragView view(undo);
    view.show();
    // Ties the manager to the window, so that the end of an event there closes this manager's
    // group.
    setUndoManagerForWindow(&view, &undo);

    std::vector<Event> script;
    for (int i = 0; i < 10; ++i)
        script.push_back(Event::mouse(EventType::LeftMouseDragged, Point{double(10 + i), 10}));
    script.push_back(Event::mouse(EventType::LeftMouseUp, Point{20, 10}));
    {
        EventScript events(script);
        // Returns only once the loop in mouseDown has seen the scripted release. In a view 200
        // high, y 190 from the top is 10 from the bottom, where the script starts.
        press(&view, QPointF(10, 190));
        EXPECT_TRUE(events.isEmpty());
    }
    EXPECT_EQ(view.steps, 10);
    EXPECT_EQ(view.value, 10);
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_EQ(undo.undoStepCount(), 1);
    undo.undo();
    // One undo takes back all ten changes, from 10 to 0.
    EXPECT_EQ(view.value, 0);

    // A second press is a second step.
    {
        EventScript events({Event::mouse(EventType::LeftMouseDragged, Point{1, 1}),
                            Event::mouse(EventType::LeftMouseUp, Point{1, 1})});
        press(&view, QPointF(10, 190));
    }
    EXPECT_EQ(view.value, 1);
    // Still one: the first drag was undone and had moved to the redo side, which the new step then
    // cleared.
    EXPECT_EQ(undo.undoStepCount(), 1);
    EXPECT_EQ(undo.redoStepCount(), 0);  // a new step replaced the redo
    setUndoManagerForWindow(&view, nullptr);
}

TEST(EventTracking, AnEmptyScriptFailsInsteadOfHanging)
{
    View view(Rect(0, 0, 10, 10));
    EventScript script;
    EventTracker tracker(&view, EventMask::LeftMouseUp);
    // With a script in scope the tracker does not wait for real events, so running out is an error
    // and not an endless wait.
    EXPECT_THROW(tracker.next(), EventScriptExhausted);
}

TEST(EventTracking, ScriptedEventsOutsideTheMaskStayQueuedAndSetTheCurrentState)
{
    View view(Rect(0, 0, 100, 100));
    view.show();
    EventScript script({
        Event::key(EventType::KeyDown, KeyCode::Escape, QStringLiteral("\x1b")),
        Event::mouse(EventType::LeftMouseDragged, Point{30, 40}, ModifierFlag::Option),
        Event::mouse(EventType::LeftMouseUp, Point{30, 40}),
    });
    {
        // The inner scope ends the tracker before the script is examined, when the kept key is
        // back in it.
        EventTracker tracker(&view, EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
        // The key-down is first in the script but outside the mask, so it is passed over and the
        // drag comes out.
        Event e = tracker.next();
        EXPECT_EQ(e.type, EventType::LeftMouseDragged);
        EXPECT_EQ(currentModifierState().modifierFlags(), ModifierFlag::Option);
        // Taking the event also moves the view's idea of the mouse to the scripted point.
        EXPECT_EQ(view.mousePosition(), (Point{30, 40}));
        EXPECT_EQ(tracker.next().type, EventType::LeftMouseUp);
    }
    ASSERT_EQ(script.remaining(), 1u);
    EXPECT_EQ(script.events().front().type, EventType::KeyDown);
}

TEST(EventTracking, TheNestedLoopTakesMatchingEventsKeepsOthersAndRunsTimers)
{
    UndoManager undo;
    DragView view(undo);
    view.show();
    view.setFocus();
    bool timerRan = false;
    std::vector<EventType> taken;
    {
        EventTracker tracker(&view, EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
        // Posted before the loop waits: a key (not in the mask), a drag.
        QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        // A move with the left button held, which the tracker sees as a drag.
        QCoreApplication::postEvent(&view, new QMouseEvent(QEvent::MouseMove, QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)),
                                                           Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
        // The release only comes from a timer, so the loop must run timers.
        QTimer::singleShot(0, &view, [&] {
            timerRan = true;
            QCoreApplication::postEvent(&view, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5),
                                                               view.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                                                               Qt::NoButton, Qt::NoModifier));
        });
        for (;;) {
            Event e = tracker.next();
            taken.push_back(e.type);
            if (e.type == EventType::LeftMouseUp)
                break;
        }
        EXPECT_TRUE(view.keys.empty());  // kept while tracking
    }
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(taken, (std::vector<EventType>{EventType::LeftMouseDragged, EventType::LeftMouseUp}));
    // The key was given back when the tracker ended, but as a posted event it reaches the view
    // only when the queue is run.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(view.keys.size(), 1u);
    EXPECT_EQ(view.keys[0].characters, QStringLiteral("a"));
}

TEST(UndoByEvent, EachTopLevelEventClosesItsGroupAndNestedScopesDoNot)
{
    UndoManager undo;
    View window(Rect(0, 0, 10, 10));
    setUndoManagerForWindow(&window, &undo);
    int value = 0;
    auto change = [&] {
        const int old = value;
        // Sets the value directly and registers nothing, so undoing here leaves no redo.
        undo.registerUndo(ObjectKey(2), [&value, old] { value = old; });
        ++value;
    };
    {
        UserEventScope outer;
        change();
        {
            UserEventScope nested;  // e.g. a context menu's click inside a press
            change();
        }
        // The end of the nested scope must leave the group open, or the change after it would
        // start a second step.
        EXPECT_TRUE(undo.isAutomaticGroupOpen());
        change();
    }
    EXPECT_FALSE(undo.isAutomaticGroupOpen());
    {
        UserEventScope next;
        change();
    }
    // The outer scope took the value from 0 to 3 in one step, and the next took it to 4 in
    // another.
    EXPECT_EQ(undo.undoStepCount(), 2);
    undo.undo();
    EXPECT_EQ(value, 3);
    undo.undo();
    // The three changes are undone last first, setting 2, 1 and 0. In the other order the value
    // would end at 2.
    EXPECT_EQ(value, 0);
    setUndoManagerForWindow(&window, nullptr);
    EXPECT_EQ(undoManagerForWindow(&window), nullptr);
}

TEST(EventTracking, AnExceptionLeavingTheLoopEndsTrackingAndGivesBackKeptEvents)
{
    View view(Rect(0, 0, 10, 10));
    EventScript script({
        Event::key(EventType::KeyDown, KeyCode::Escape, QStringLiteral("\x1b")),
        Event::mouse(EventType::LeftMouseDragged, Point{1, 1}),
        Event::mouse(EventType::LeftMouseUp, Point{1, 1}),
    });
    auto drag = [&] {
        EventTracker tracker(&view, EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
        EXPECT_TRUE(EventTracker::isTracking());
        // Takes the drag and keeps the key-down that stood before it, so the throw happens while
        // an event is held back.
        tracker.next();
        throw std::runtime_error("a step failed");
    };
    EXPECT_THROW(drag(), std::runtime_error);
    EXPECT_FALSE(EventTracker::isTracking());
    // The drag is used up; the kept key and the release remain, in their first order.
    ASSERT_EQ(script.remaining(), 2u);
    EXPECT_EQ(script.events().front().type, EventType::KeyDown);  // kept, given back first
}

namespace {
// A plain widget (not a View) that changes a value twice per key press.
class PlainEditor : public QWidget {
public:
    explicit PlainEditor(UndoManager& undo) : m_undo(undo) {}
    int value = 0;

protected:
    void keyPressEvent(QKeyEvent*) override
    {
        // Two changes for each key, so a missing group would show as four steps instead of two.
        for (int i = 0; i < 2; ++i) {
            const int old = value;
            m_undo.registerUndo(ObjectKey(3), [this, old] { value = old; });
            ++value;
        }
    }

private:
    UndoManager& m_undo;
};
} // namespace

TEST(UndoByEvent, TheApplicationGroupsEveryInputEventOfAnyWidget)
{
    // The grouping tested here is done by the platform's application object, so a plain
    // QApplication could not pass.
    ASSERT_NE(dynamic_cast<Application*>(QCoreApplication::instance()), nullptr);
    UndoManager undo;
    PlainEditor editor(undo);
    setUndoManagerForWindow(&editor, &undo);
    for (int i = 0; i < 2; ++i) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &key);
        EXPECT_FALSE(undo.isAutomaticGroupOpen());
    }
    EXPECT_EQ(editor.value, 4);
    EXPECT_EQ(undo.undoStepCount(), 2);
    undo.undo();
    // Undoing the second key takes back both its changes, from 4 to 2.
    EXPECT_EQ(editor.value, 2);
    setUndoManagerForWindow(&editor, nullptr);
}

TEST(EventTracking, AnEventPutBackIsDeliveredAsUsualAfterTheLoop)
{
    // Scripted: it goes back to the front of the script.
    {
        View view(Rect(0, 0, 100, 100));
        view.show();
        EventScript script({Event::mouse(EventType::ScrollWheel, Point{5, 5}),
                            Event::key(EventType::KeyUp, KeyCode::Space, QStringLiteral(" ")),
                            Event::mouse(EventType::LeftMouseDown, Point{5, 5})});
        {
            EventTracker tracker(&view, EventMask::Any);
            EXPECT_EQ(tracker.next().type, EventType::ScrollWheel);
            EXPECT_EQ(tracker.next().type, EventType::KeyUp);
            // Gives back only the event taken last. The scroll stays used up, so the key-up and
            // the mouse-down remain.
            tracker.putBack();
        }
        ASSERT_EQ(script.remaining(), 2u);
        EXPECT_EQ(script.events().front().type, EventType::KeyUp);
    }
    // From the window system: the widget receives it once the loop is over.
    UndoManager undo;
    DragView view(undo);
    view.show();
    view.setFocus();
    {
        EventTracker tracker(&view, EventMask::Any);
        QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
        Event e = tracker.next();
        EXPECT_EQ(e.type, EventType::KeyDown);
        tracker.putBack();
        // Putting the event back does not deliver it while the tracker still exists.
        EXPECT_TRUE(view.keys.empty());
    }
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(view.keys.size(), 1u);
    EXPECT_EQ(view.keys[0].characters, QStringLiteral("b"));
}
