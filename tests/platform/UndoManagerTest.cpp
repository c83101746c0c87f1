/*
 * Exercises UndoManager through its public calls, checking stack counts, step names, grouping
 * levels and the values that undo and redo restore. Most tests change a Cell, whose setter
 * registers its own inverse. Undoing therefore runs the same setter again, and what it registers
 * then becomes the redo step. The actions and observers capture test locals by reference or
 * pointer, so those locals have to be alive whenever the manager runs a callback. Two helpers
 * watch from outside: UndoRecorder logs notifications together with the grouping level, and
 * LogCapture collects assertion messages for as long as it is in scope.
 */
#include "platform/UndoManager.h"

#include "platform/Assert.h"
#include "platform/Object.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace platform;

namespace {

// A value with an undoable setter, the way model objects register inverses.
struct Cell {
    // Held by reference, so the manager has to outlive every call to set().
    UndoManager& undo;
    // A distinct key per Cell lets removeAllActionsWithTarget drop one cell's inverses and keep
    // another's, even when both sit in the same step.
    ObjectKey key = nextObjectKey();
    int value = 0;

    void set(int v, const QString& name = QString())
    {
        const int old = value;
        // The inverse calls set() again instead of writing the field, so running it registers the
        // opposite change. With value 5, set(9) registers set(5); undoing that registers set(9)
        // for redo. The closure holds this, so the Cell must stay at the same address while the
        // action can still run.
        undo.registerUndo(key, [this, old, name] { set(old, name); });
        // Naming comes after registering because the registration may be what opens the automatic
        // group. With no group open, the name would land on the step already on top of the undo
        // stack. An empty name is skipped so that it cannot overwrite an earlier one.
        if (!name.isEmpty())
            undo.setActionName(name);
        value = v;
    }
};

// Records the notifications of a manager as short tags.
struct UndoRecorder {
    QStringList events;
    std::vector<UndoManager::ObserverToken> tokens;

    explicit UndoRecorder(UndoManager& m)
    {
        const std::pair<UndoManager::Notification, const char*> all[] = {
            {UndoManager::Notification::Checkpoint, "checkpoint"},
            {UndoManager::Notification::DidOpenUndoGroup, "open"},
            {UndoManager::Notification::WillCloseUndoGroup, "willClose"},
            {UndoManager::Notification::DidCloseUndoGroup, "didClose"},
            {UndoManager::Notification::WillUndoChange, "willUndo"},
            {UndoManager::Notification::DidUndoChange, "didUndo"},
            {UndoManager::Notification::WillRedoChange, "willRedo"},
            {UndoManager::Notification::DidRedoChange, "didRedo"},
        };
        for (const auto& [which, tag] : all) {
            const QString name = QString::fromLatin1(tag);
            // The lambda copies the tag name but reaches events through this, so the recorder must
            // not move while it is subscribed. The level is read at delivery time, which lets a
            // tag such as "didClose@0" show whether the group had already been popped.
            tokens.push_back(m.addObserver(which, [this, name](UndoManager& um) {
                events << name + QLatin1Char('@') + QString::number(um.groupingLevel());
            }));
        }
    }
};

// Collects soft assertions for the test's duration.
struct LogCapture {
    QStringList lines;
    LogHandler previous;
    // The replaced handler is kept so the destructor can put it back. Captures must therefore end
    // in reverse order of creation, which block scoping gives. The installed lambda points at this
    // object and must not outlast it.
    LogCapture() { previous = setLogHandler([this](const QString& l) { lines << l; }); }
    ~LogCapture() { setLogHandler(previous); }
};

} // namespace

// Registers a, then b one level down, c two levels down, and d back at the top. One undo has to
// walk the nested groups in place and backwards, giving d, c, b, a.
TEST(UndoManager, NestedGroupsFormOneStepUndoneInReverseOrder)
{
    UndoManager um;
    QStringList order;
    um.beginUndoGrouping();
    um.registerUndo(1, [&] { order << "a"; });
    um.beginUndoGrouping();
    EXPECT_EQ(um.groupingLevel(), 2);
    um.registerUndo(2, [&] { order << "b"; });
    um.beginUndoGrouping();
    um.registerUndo(3, [&] { order << "c"; });
    um.endUndoGrouping();
    um.endUndoGrouping();
    um.registerUndo(1, [&] { order << "d"; });
    EXPECT_EQ(um.undoStepCount(), 0) << "nested groups never become steps of their own";
    um.endUndoGrouping();

    EXPECT_EQ(um.groupingLevel(), 0);
    EXPECT_EQ(um.undoStepCount(), 1);
    um.undo();
    EXPECT_EQ(order, (QStringList{"d", "c", "b", "a"}));
    EXPECT_FALSE(um.canUndo());
}

// Neither an empty nested group nor an action name counts as content. A group holding just these
// two leaves no step when it closes.
TEST(UndoManager, EmptyTopLevelGroupsAreDiscarded)
{
    UndoManager um;
    um.beginUndoGrouping();
    um.beginUndoGrouping();
    um.endUndoGrouping();
    um.setActionName("Nothing");
    um.endUndoGrouping();
    EXPECT_FALSE(um.canUndo());
    EXPECT_EQ(um.undoStepCount(), 0);
}

// Closing a group or enabling registration without a matching earlier call throws. So does undoing
// with two groups open, and the final check shows that the refused calls left the level at 2.
TEST(UndoManager, UnbalancedCallsAreBrokenPreconditions)
{
    UndoManager um;
    EXPECT_THROW(um.endUndoGrouping(), PreconditionFailure);
    EXPECT_THROW(um.enableUndoRegistration(), PreconditionFailure);
    um.beginUndoGrouping();
    um.beginUndoGrouping();
    EXPECT_THROW(um.undo(), PreconditionFailure) << "two open groups";
    EXPECT_THROW(um.undoNestedGroup(), PreconditionFailure);
    EXPECT_EQ(um.groupingLevel(), 2);
}

// Two steps take the value from 0 to 5 to 9. Each undo moves one step to the redo stack and each
// redo moves it back, names included, because the inverse passes its name on to set(). Calls on an
// exhausted stack change nothing.
TEST(UndoManager, UndoAndRedoRoundTrip)
{
    UndoManager um;
    Cell cell{um};
    {
        UndoGroupScope g(um);
        cell.set(5, "Change Value");
    }
    {
        UndoGroupScope g(um);
        cell.set(9, "Change Again");
    }
    ASSERT_EQ(um.undoStepCount(), 2);
    EXPECT_EQ(um.undoActionName(), "Change Again");
    EXPECT_EQ(um.undoMenuItemTitle(), "Undo Change Again");
    EXPECT_EQ(um.redoMenuItemTitle(), "Redo");

    um.undo();
    EXPECT_EQ(cell.value, 5);
    EXPECT_TRUE(um.canRedo());
    EXPECT_EQ(um.redoActionName(), "Change Again");
    um.undo();
    EXPECT_EQ(cell.value, 0);
    EXPECT_FALSE(um.canUndo());
    EXPECT_EQ(um.redoStepCount(), 2);

    um.redo();
    EXPECT_EQ(cell.value, 5);
    EXPECT_EQ(um.undoActionName(), "Change Value") << "redo keeps the name";
    um.redo();
    EXPECT_EQ(cell.value, 9);
    EXPECT_FALSE(um.canRedo());
    EXPECT_EQ(um.undoStepCount(), 2);

    um.undo();
    um.undo();
    um.undo(); // nothing left: no-op
    um.redo();
    um.redo();
    um.redo(); // nothing left: no-op
    EXPECT_EQ(cell.value, 9);
}

// Covers three ways a step gets its name: from the last setActionName in its group, from an
// observer while undo still has its group open, and from a call made with no group open.
TEST(UndoManager, ActionNamesLastSetWinsAndUndoNamesTheRedoStep)
{
    UndoManager um;
    Cell cell{um};
    um.beginUndoGrouping();
    cell.set(1, "First");
    um.beginUndoGrouping();
    cell.set(2, "Nested");
    um.endUndoGrouping();
    cell.set(3, "Paste");
    um.endUndoGrouping();
    EXPECT_EQ(um.undoActionName(), "Paste");

    // Setters running during the undo name their own action; the redo step
    // takes the last name set while the undo runs.
    um.undo();
    // The inverses run as set(2, "Paste"), set(1, "Nested"), set(0, "First"). The last name set is
    // therefore "First", although the undone step was called "Paste".
    EXPECT_EQ(cell.value, 0);
    EXPECT_EQ(um.redoActionName(), "First");

    // Restoring the name in the did-undo notification (as a document does)
    // names the redo step after the undone step.
    um.redo();
    QString saved;
    // The name has to be read in the will-notification, while the step is still the one
    // undoActionName() reports. Setting it again in the did-notification comes after the inverses
    // have named themselves, so it wins.
    um.addObserver(UndoManager::Notification::WillUndoChange, [&](UndoManager& m) { saved = m.undoActionName(); });
    um.addObserver(UndoManager::Notification::DidUndoChange, [&](UndoManager& m) { m.setActionName(saved); });
    um.setActionName("Paste");
    um.undo();
    EXPECT_EQ(saved, "Paste");
    EXPECT_EQ(um.redoActionName(), "Paste");

    // With no group open, the name goes to the step on top of the undo stack.
    Cell other{um};
    {
        UndoGroupScope g(um);
        other.set(4);
    }
    um.setActionName("Import");
    EXPECT_EQ(um.undoActionName(), "Import");
}

// When nothing sets a name during an undo or redo, the new step inherits the name of the step it
// reverses.
TEST(UndoManager, UnnamedUndoPassesItsNameToTheRedoStepAndBack)
{
    UndoManager um;
    const ObjectKey key = nextObjectKey();
    // An inverse that registers its own inverse and never names anything.
    std::function<void()> flip = [&] { um.registerUndo(key, flip); };
    um.beginUndoGrouping();
    um.registerUndo(key, flip);
    um.setActionName("Move");
    um.endUndoGrouping();
    um.undo();
    EXPECT_EQ(um.redoActionName(), "Move");
    um.redo();
    EXPECT_EQ(um.undoActionName(), "Move");
}

// The direction of a registration depends on what the manager is doing at that moment. Both cells'
// inverses, registered during one undo, end up together in a single redo step.
TEST(UndoManager, RegistrationsDuringUndoGoToRedoAndDuringRedoToUndo)
{
    UndoManager um;
    Cell a{um};
    Cell b{um};
    {
        UndoGroupScope g(um);
        a.set(1);
        b.set(2);
    }
    bool sawUndoing = false;
    um.registerUndo(99, [] {}); // opens the automatic group
    um.undo();                  // closes it, then undoes it (nothing to do)
    EXPECT_EQ(um.redoStepCount(), 0) << "an undo registering nothing leaves no redo step";

    um.addObserver(UndoManager::Notification::DidUndoChange, [&](UndoManager& m) { sawUndoing = m.isUndoing(); });
    um.undo();
    EXPECT_TRUE(sawUndoing);
    EXPECT_FALSE(um.isUndoing());
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(um.undoStepCount(), 0);
    EXPECT_EQ(um.redoStepCount(), 1) << "the inverses registered while undoing form one redo step";

    um.redo();
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(b.value, 2);
    EXPECT_EQ(um.undoStepCount(), 1);
    EXPECT_EQ(um.redoStepCount(), 0);
}

// A redo registers inverses too, but it must keep the remaining redo steps. After three steps and
// two undos, one redo leaves one redo step and two undo steps.
TEST(UndoManager, OrdinaryRegistrationClearsRedoButUndoAndRedoDoNot)
{
    UndoManager um;
    Cell cell{um};
    for (int v : {1, 2, 3}) {
        UndoGroupScope g(um);
        cell.set(v);
    }
    um.undo();
    um.undo();
    ASSERT_EQ(um.redoStepCount(), 2);
    um.redo(); // registers onto the undo stack while redoing
    EXPECT_EQ(um.redoStepCount(), 1);

    // Clearing the redo stack with a throw-away registration that is removed
    // again leaves the undo stack as it was.
    const int before = um.undoStepCount();
    const ObjectKey dummy = nextObjectKey();
    // The registration empties the redo stack at once and opens an automatic group. Removing the
    // dummy target leaves that group empty, so ending it adds no step and the undo count stays at
    // 2.
    um.registerUndo(dummy, [] {});
    EXPECT_EQ(um.redoStepCount(), 0);
    um.removeAllActionsWithTarget(dummy);
    um.endAutomaticGrouping();
    EXPECT_EQ(um.undoStepCount(), before);
    EXPECT_EQ(cell.value, 2);
}

// Selection inverses are undone like others but do not mark a step as changing content. One
// ordinary inverse in the same step is enough to mark it.
TEST(UndoManager, AStepOfSelectionInversesAloneLeavesTheContent)
{
    UndoManager um;
    Cell cell{um};
    int selected = 0;
    const ObjectKey selection = nextObjectKey();
    // Works like Cell::set() but registers through registerSelectionUndo. The closure copies old
    // and refers to select by reference, so undoing registers the opposite selection as well.
    std::function<void(int)> select = [&](int s) {
        const int old = selected;
        um.registerSelectionUndo(selection, [&, old] { select(old); });
        selected = s;
    };
    EXPECT_FALSE(um.undoStepChangesContent()) << "no step";
    EXPECT_FALSE(um.redoStepChangesContent());

    // Open and closed steps; a step with any ordinary inverse changes content.
    struct Case {
        const char* name;
        bool selects;
        bool sets;
        bool changesContent;
    };
    const Case cases[] = {
        {"selection alone", true, false, false},
        {"value alone", false, true, true},
        {"selection and value", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selects)
            select(selected + 1);
        // The three rounds leave selected and the cell value at 2 each: the first round selects,
        // the second sets the value, the third does both. The later undos walk back through these
        // steps.
        if (c.sets)
            cell.set(cell.value + 1);
        EXPECT_TRUE(um.isAutomaticGroupOpen());
        EXPECT_EQ(um.undoStepChangesContent(), c.changesContent) << "open";
        um.endAutomaticGrouping();
        EXPECT_EQ(um.undoStepChangesContent(), c.changesContent) << "closed";
    }

    // The answer for the step being undone or redone holds in the will-notifications.
    std::vector<bool> seen;
    um.addObserver(UndoManager::Notification::WillUndoChange,
                   [&](UndoManager& m) { seen.push_back(m.undoStepChangesContent()); });
    um.addObserver(UndoManager::Notification::WillRedoChange,
                   [&](UndoManager& m) { seen.push_back(m.redoStepChangesContent()); });
    um.undo();
    um.undo();
    um.undo();
    // Undo takes the newest step first: selection and value, then value alone, then selection
    // alone. That yields true, true, false. Redo starts from the selection step, hence false, then
    // true.
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(cell.value, 0);
    EXPECT_FALSE(um.redoStepChangesContent()) << "the selection step's redo selects again";
    seen.clear();
    um.redo();
    um.redo();
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(cell.value, 1);

    // A selection inverse empties the redo stack as any registration does.
    select(5);
    EXPECT_FALSE(um.canRedo());
}

// What a step changes is carried to the step that reverses it, whatever its
// inverse registers: a content step whose inverse comes back through a
// selection inverse alone still undoes and redoes as content, round after round.
TEST(UndoManager, AStepThatChangedContentStillDoesAfterUndoAndRedo)
{
    UndoManager um;
    int value = 0;
    const ObjectKey key = nextObjectKey();
    std::function<void()> toOne, toZero;
    // The two closures refer to each other by reference, so toOne may still be empty here. It
    // needs to be assigned before toZero first runs, which happens in the first undo.
    toZero = [&] {
        value = 0;
        um.registerSelectionUndo(key, toOne);
    };
    toOne = [&] {
        value = 1;
        um.registerSelectionUndo(key, toZero);
    };
    // Only this first inverse is an ordinary one. All later ones are registered as selection
    // inverses, so the content mark seen in the loop can only have been carried over from the step
    // being reversed.
    um.registerUndo(key, toZero);
    value = 1;
    um.endAutomaticGrouping();
    ASSERT_TRUE(um.undoStepChangesContent());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        um.undo();
        EXPECT_EQ(value, 0);
        EXPECT_TRUE(um.redoStepChangesContent());
        um.redo();
        EXPECT_EQ(value, 1);
        EXPECT_TRUE(um.undoStepChangesContent());
    }
}

// Each disable needs its own enable: after two disables and one enable, registration is still
// refused. Values change meanwhile, but no group opens and no step appears.
TEST(UndoManager, DisableIsCounted)
{
    UndoManager um;
    Cell cell{um};
    um.disableUndoRegistration();
    um.disableUndoRegistration();
    EXPECT_FALSE(um.isUndoRegistrationEnabled());
    cell.set(1);
    um.enableUndoRegistration();
    EXPECT_FALSE(um.isUndoRegistrationEnabled());
    cell.set(2);
    EXPECT_EQ(um.groupingLevel(), 0) << "a refused registration opens no group";
    um.enableUndoRegistration();
    EXPECT_TRUE(um.isUndoRegistrationEnabled());
    EXPECT_FALSE(um.canUndo());

    // A registration while disabled does not clear the redo stack either.
    cell.set(3);
    // Undoes the change from 2 to 3, giving a redo step that the refused registration in the block
    // below must leave alone.
    um.undo();
    ASSERT_TRUE(um.canRedo());
    {
        UndoRegistrationDisabledScope off(um);
        cell.set(4);
    }
    EXPECT_TRUE(um.isUndoRegistrationEnabled());
    EXPECT_TRUE(um.canRedo());
}

// Removal by target reaches closed steps, the open group and the redo stack. A step that loses its
// last action disappears, while a mixed step keeps its other actions and its name.
TEST(UndoManager, RemoveAllActionsWithTargetDropsEmptiedSteps)
{
    UndoManager um;
    Cell a{um};
    Cell b{um};
    {
        UndoGroupScope g(um);
        a.set(1, "A only");
    }
    {
        UndoGroupScope g(um);
        a.set(2);
        b.set(3, "A and B");
    }
    {
        UndoGroupScope g(um);
        b.set(4, "B only");
    }
    um.undo(); // "B only" onto the redo stack
    um.beginUndoGrouping();
    a.set(5);
    b.set(6);

    // The first step held only a's inverse and goes away. The second keeps the inverse that sets b
    // to 0, and the open group keeps the one that sets b to 3. Since a has no inverse left, it
    // stays at 5 through both undos.
    um.removeAllActionsWithTarget(a.key);
    um.endUndoGrouping();
    // "A only" is gone; "A and B" keeps only B's action; the open group kept B's.
    ASSERT_EQ(um.undoStepCount(), 2);
    EXPECT_EQ(um.undoActionName(), QString());
    EXPECT_EQ(um.redoStepCount(), 0) << "the new registration cleared redo";
    um.undo();
    EXPECT_EQ(b.value, 3);
    EXPECT_EQ(a.value, 5);
    EXPECT_EQ(um.undoActionName(), "A and B");
    um.undo();
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(a.value, 5);
    EXPECT_FALSE(um.canUndo());

    // Removing a target from the redo stack as well.
    um.redo();
    // At this point one step for b sits on each stack, because just one of the two undone steps
    // was redone. The single call has to empty both.
    um.removeAllActionsWithTarget(b.key);
    EXPECT_FALSE(um.canRedo());
    EXPECT_FALSE(um.canUndo());
}

// Clearing drops the closed step and the contents of the open group, but not the group itself. The
// matching endUndoGrouping() stays legal and then discards the empty group.
TEST(UndoManager, RemoveAllActionsKeepsOpenGroupsBalanced)
{
    UndoManager um;
    Cell cell{um};
    cell.set(1);
    um.endAutomaticGrouping();
    um.beginUndoGrouping();
    cell.set(2);
    um.removeAllActions();
    EXPECT_EQ(um.groupingLevel(), 1);
    um.endUndoGrouping();
    EXPECT_FALSE(um.canUndo());
    EXPECT_FALSE(um.canRedo());
}

// With a limit of 3, setting 1 to 5 keeps the steps for 3, 4 and 5. Undoing them all stops at 2,
// the value from before the oldest kept step.
TEST(UndoManager, LevelsDropTheOldestSteps)
{
    UndoManager um;
    Cell cell{um};
    um.setLevelsOfUndo(3);
    for (int v = 1; v <= 5; ++v) {
        UndoGroupScope g(um);
        cell.set(v, QString::number(v));
    }
    EXPECT_EQ(um.undoStepCount(), 3);
    while (um.canUndo())
        um.undo();
    EXPECT_EQ(cell.value, 2) << "steps 1 and 2 were dropped";
    EXPECT_EQ(um.redoStepCount(), 3);

    um.setLevelsOfUndo(1);
    // The last step undone is the newest on the redo stack, so trimming to one keeps "3", the next
    // one to redo.
    EXPECT_EQ(um.redoStepCount(), 1);
    EXPECT_EQ(um.redoActionName(), "3") << "lowering the limit keeps the newest";
    // A limit of 0 means no limit: the values 6 to 20 give 15 steps and all of them remain.
    um.setLevelsOfUndo(0);
    for (int v = 6; v <= 20; ++v) {
        UndoGroupScope g(um);
        cell.set(v);
    }
    EXPECT_EQ(um.undoStepCount(), 15);
}

// A registration outside any group opens an automatic group that gathers further changes until
// endAutomaticGrouping() or undo() closes it. The changes to 1, 2 and 3 thus form one step, named
// "Two" because the third change sets no name.
TEST(UndoManager, AutomaticGroupCollectsUntilEnded)
{
    UndoManager um;
    Cell cell{um};
    cell.set(1, "One");
    EXPECT_TRUE(um.isAutomaticGroupOpen());
    EXPECT_EQ(um.groupingLevel(), 1);
    EXPECT_TRUE(um.canUndo()) << "the open automatic group counts as the next step";
    EXPECT_EQ(um.undoActionName(), "One");
    cell.set(2, "Two");
    {
        // An explicit group nests in the automatic one; ending the automatic
        // group while it is open changes nothing.
        UndoGroupScope drag(um);
        cell.set(3);
        um.endAutomaticGrouping();
        EXPECT_EQ(um.groupingLevel(), 2);
    }
    um.endAutomaticGrouping();
    EXPECT_EQ(um.groupingLevel(), 0);
    EXPECT_FALSE(um.isAutomaticGroupOpen());
    EXPECT_EQ(um.undoStepCount(), 1);
    EXPECT_EQ(um.undoActionName(), "Two");

    // An explicit top-level group is not ended by endAutomaticGrouping.
    um.beginUndoGrouping();
    cell.set(4);
    um.endAutomaticGrouping();
    EXPECT_EQ(um.groupingLevel(), 1);
    um.endUndoGrouping();

    // Undo closes an automatic group and undoes it.
    cell.set(5);
    um.undo();
    EXPECT_EQ(cell.value, 4);
    EXPECT_EQ(um.groupingLevel(), 0);
    um.undo();
    // The steps are 0 to 3, 3 to 4 and 4 to 5. This last undo runs three inverses at once and
    // passes through 2 and 1 on the way to 0.
    um.undo();
    EXPECT_EQ(cell.value, 0);
}

// With grouping by event off, no automatic group is opened. A registration outside a group is then
// reported as a soft assertion and dropped, without throwing.
TEST(UndoManager, WithoutGroupsByEventRegistrationOutsideAGroupIsRefused)
{
    UndoManager um;
    um.setGroupsByEvent(false);
    LogCapture log;
    Cell cell{um};
    cell.set(1);
    EXPECT_EQ(um.groupingLevel(), 0);
    EXPECT_FALSE(um.canUndo());
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("ASSERT FAILED: "));
}

// Pins down the order of notifications and the level seen by each. Observers of will- and did-undo
// run at level 1, inside the group that collects the redo step, so they can still name it or add
// to it.
TEST(UndoManager, NotificationsArriveWhileTheManagersGroupIsOpen)
{
    UndoManager um;
    Cell cell{um};
    {
        UndoGroupScope g(um);
        cell.set(1);
    }
    // Created after the first group has closed, so that group's own notifications stay out of the
    // expected lists.
    UndoRecorder rec(um);
    um.undo();
    EXPECT_EQ(rec.events, (QStringList{"checkpoint@0", "open@1", "willUndo@1", "didUndo@1", "checkpoint@1",
                                       "willClose@1", "didClose@0"}));
    rec.events.clear();
    um.redo();
    EXPECT_EQ(rec.events, (QStringList{"checkpoint@0", "open@1", "willRedo@1", "didRedo@1", "checkpoint@1",
                                       "willClose@1", "didClose@0"}));
    rec.events.clear();
    um.beginUndoGrouping();
    um.beginUndoGrouping();
    um.endUndoGrouping();
    um.endUndoGrouping();
    // A nested begin posts a checkpoint before its open notification, with the level already
    // raised to 2, while the top-level begin posts none. The level drops between willClose and
    // didClose.
    EXPECT_EQ(rec.events, (QStringList{"open@1", "checkpoint@2", "open@2", "checkpoint@2", "willClose@2",
                                       "didClose@1", "checkpoint@1", "willClose@1", "didClose@0"}));
}

TEST(UndoManager, ObserverGroupInsideUndoJoinsTheRedoStep)
{
    // The document pattern: open a nested group in will-undo, close it in
    // did-undo after restoring the name.
    UndoManager um;
    Cell cell{um};
    QString saved;
    um.addObserver(UndoManager::Notification::WillUndoChange, [&](UndoManager& m) {
        saved = m.undoActionName();
        m.beginUndoGrouping();
    });
    // The inverses register inside the nested group, so it has to be closed here, before the
    // manager closes its own group around it. The name set inside it still reaches the whole redo
    // step.
    um.addObserver(UndoManager::Notification::DidUndoChange, [&](UndoManager& m) {
        m.setActionName(saved);
        m.endUndoGrouping();
    });
    {
        UndoGroupScope g(um);
        cell.set(7, "Paste");
    }
    um.undo();
    EXPECT_EQ(um.groupingLevel(), 0);
    EXPECT_EQ(um.redoStepCount(), 1);
    EXPECT_EQ(um.undoStepCount(), 0);
    EXPECT_EQ(um.redoActionName(), "Paste");
    um.redo();
    EXPECT_EQ(cell.value, 7);
}

TEST(UndoManager, ObserversMayRemoveThemselvesDuringDelivery)
{
    UndoManager um;
    QStringList calls;
    // Declared ahead of the first observer because that lambda captures it by reference. The real
    // token is stored before any group opens, so the callback sees the right value.
    UndoManager::ObserverToken second = 0;
    UndoManager::ObserverToken first = um.addObserver(UndoManager::Notification::DidOpenUndoGroup, [&](UndoManager& m) {
        calls << "first";
        m.removeObserver(first);
        m.removeObserver(second);
    });
    second = um.addObserver(UndoManager::Notification::DidOpenUndoGroup, [&](UndoManager&) { calls << "second"; });
    um.beginUndoGrouping();
    um.beginUndoGrouping();
    // The first observer removes both while the notification is being delivered. The second must
    // be skipped in that same round, and the next group opening calls neither.
    EXPECT_EQ(calls, QStringList{"first"});
}

// The scope guard returns to the level at which it was created, closing groups left open inside it
// too. Changes made before the exception remain as one undoable step.
TEST(UndoManager, ScopeGuardClosesGroupsWhenAnExceptionPasses)
{
    UndoManager um;
    Cell cell{um};
    try {
        UndoGroupScope outer(um);
        cell.set(1, "Half Done");
        um.beginUndoGrouping(); // left open by the failing code
        cell.set(2);
        throw std::runtime_error("command failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(um.groupingLevel(), 0);
    ASSERT_EQ(um.undoStepCount(), 1);
    EXPECT_EQ(um.undoActionName(), "Half Done");
    um.undo();
    EXPECT_EQ(cell.value, 0);

    // A scope inside an open group closes only what it opened.
    um.beginUndoGrouping();
    try {
        UndoGroupScope inner(um);
        throw std::runtime_error("again");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(um.groupingLevel(), 1);
    um.endUndoGrouping();
}

// An exception from a will-close observer is logged and does not leave the scope. The group still
// closes and its step is kept.
TEST(UndoManager, ObserverFailureStillClosesTheGroup)
{
    UndoManager um;
    LogCapture log;
    um.addObserver(UndoManager::Notification::WillCloseUndoGroup,
                   [](UndoManager&) { throw std::runtime_error("observer failed"); });
    {
        UndoGroupScope g(um);
        um.registerUndo(1, [] {});
    }
    EXPECT_EQ(um.groupingLevel(), 0);
    EXPECT_EQ(um.undoStepCount(), 1);
    EXPECT_FALSE(log.lines.isEmpty());
}

// A failing action ends the undo early, but the manager still posts did-undo, closes its group and
// lets the exception through.
TEST(UndoManager, ActionThrowingDuringUndoLeavesNoGroupOpen)
{
    UndoManager um;
    Cell cell{um};
    int didUndo = 0;
    um.addObserver(UndoManager::Notification::DidUndoChange, [&](UndoManager&) { ++didUndo; });
    {
        UndoGroupScope g(um);
        cell.set(1);
        // Placed between the two changes so that undo gets exactly one inverse done. The value
        // goes from 2 back to 1, the failure follows, and the inverse that would restore 0 is not
        // reached. The redo step holds just the change back to 2.
        um.registerUndo(cell.key, [] { DL_PRECONDITION(false); });
        cell.set(2);
    }
    // Reverse order: the inverse of set(2) runs, then the failing action.
    EXPECT_THROW(um.undo(), PreconditionFailure);
    EXPECT_EQ(didUndo, 1) << "will/did stay balanced";
    EXPECT_FALSE(um.isUndoing());
    EXPECT_EQ(um.groupingLevel(), 0);
    EXPECT_EQ(cell.value, 1);
    EXPECT_EQ(um.redoStepCount(), 1) << "what was undone can be redone";
    um.redo();
    EXPECT_EQ(cell.value, 2);
}

// The inner undo() throws from within an action, and the outer call passes the exception on after
// resetting its undoing state and closing its group.
TEST(UndoManager, UndoInsideUndoIsRefused)
{
    UndoManager um;
    um.registerUndo(1, [&] { um.undo(); });
    EXPECT_THROW(um.undo(), PreconditionFailure);
    EXPECT_FALSE(um.isUndoing());
    EXPECT_EQ(um.groupingLevel(), 0);
}

// The manager may hold the last reference to a target. Dropping a closure can then run a
// destructor that calls back into the manager, so both undo() and removeAllActions() must tolerate
// that call while they release actions.
TEST(UndoManager, ClosuresKeepTargetsAliveAndDestructorsMayCallBack)
{
    auto um = std::make_unique<UndoManager>();
    struct Model : Object {
        // A plain pointer used by the destructor, so the manager has to be alive when the last
        // closure holding the model is dropped.
        UndoManager* manager = nullptr;
        bool* destroyed = nullptr;
        ~Model() override
        {
            *destroyed = true;
            manager->removeAllActionsWithTarget(*this);
        }
    };
    bool destroyed = false;
    {
        auto model = std::make_shared<Model>();
        model->manager = um.get();
        model->destroyed = &destroyed;
        // The captured shared_ptr becomes the model's only owner once the block ends, tying its
        // lifetime to the registered action.
        um->registerUndo(*model, [model] {});
        um->endAutomaticGrouping();
    }
    EXPECT_FALSE(destroyed) << "the closure keeps the model alive";
    um->undo(); // registers nothing: the closure dies with the performed step
    EXPECT_TRUE(destroyed);

    destroyed = false;
    {
        auto model = std::make_shared<Model>();
        model->manager = um.get();
        model->destroyed = &destroyed;
        um->registerUndo(*model, [model] {});
        um->endAutomaticGrouping();
    }
    um->removeAllActions();
    EXPECT_TRUE(destroyed);
}

namespace {
// A subclass that tracks nesting through the virtual grouping methods, as a
// coalescing undo manager does.
class CountingManager : public UndoManager {
public:
    QStringList log;
    void beginUndoGrouping() override
    {
        // Logged before the base call, whereas "end" is logged after it. An end that throws in the
        // base class would therefore leave no entry.
        log << QStringLiteral("begin");
        UndoManager::beginUndoGrouping();
    }
    void endUndoGrouping() override
    {
        UndoManager::endUndoGrouping();
        log << QStringLiteral("end");
    }
};
} // namespace

// The manager must open and close its own groups through the virtual methods, or a subclass would
// lose count. The log splits into the automatic begin, the nested pair, the end made by undo(),
// and the pair for undo's own group.
TEST(UndoManager, SubclassSeesEveryGroupIncludingTheManagersOwn)
{
    CountingManager um;
    um.registerUndo(1, [] {}); // automatic group
    um.beginUndoGrouping();    // nested
    um.endUndoGrouping();
    um.undo(); // closes the automatic group, then opens and closes its own
    EXPECT_EQ(um.log, (QStringList{"begin", "begin", "end", "end", "begin", "end"}));
}
