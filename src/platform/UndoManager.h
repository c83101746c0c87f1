#pragma once
// Undo manager: groups of inverse actions on an undo stack and a redo stack.
//
// Groups
//   beginUndoGrouping()/endUndoGrouping() nest to any depth. Only a top-level
//   group becomes a step on a stack; a nested group's actions join the group
//   that encloses it. Empty top-level groups are discarded when they close.
//   Both methods are virtual and the manager calls them for every group it
//   opens or closes itself (the automatic group, the group around an undo or
//   redo), so a subclass that overrides them sees every group, nested ones
//   included.
//
// Registration
//   registerUndo(target, action) adds an inverse to the innermost open group.
//   Targets are identified by serial keys (ObjectKey), never by addresses; the
//   closure must keep alive whatever it restores. While undoing, the open
//   group is the redo step being built; while redoing, it is the next undo
//   step. An ordinary registration (neither undoing nor redoing) empties the
//   redo stack at once, even if the action is removed again later. While
//   registration is disabled (counted disable/enable), nothing is recorded.
//   registerSelectionUndo() registers the same way an inverse that only
//   brings back what was selected: such a step is undone and redone like any
//   other, but a step made of nothing else leaves the content as it was
//   (undoStepChangesContent() / redoStepChangesContent() answer false), so a
//   document need not count it as an edit.
//
// Automatic group (rule of this layer)
//   There is no event loop that groups per event here. When an action is
//   registered while no group is open and groupsByEvent() is true (the
//   default), the manager opens a top-level *automatic* group through
//   beginUndoGrouping(). It stays open, collecting later registrations and
//   explicit groups nested in it, until one of:
//     - endAutomaticGrouping(): closes it when it is the only open group
//       (the application calls this at the end of each user event or
//       command; with explicit groups still open inside it, nothing happens);
//     - undo()/redo(), which close any group open at level 1 first;
//     - an explicit endUndoGrouping() at level 1.
//   canUndo() and undoActionName() count an open level-1 group holding
//   actions as the next undo step, since undo() would close and undo it.
//   With groupsByEvent() false, registering outside a group is refused (soft
//   assertion, nothing recorded).
//
// Action names
//   setActionName() names the top-level open group; the last name set in it
//   wins. While undoing, that group is the redo step, so a name set during an
//   undo names the redo step. With no group open it renames the step on top of
//   the undo stack. The redo step created by an undo starts with the undone
//   step's name, and the undo step created by a redo with the redone step's.
//
// Undo and redo
//   undo(): closes a group open at level 1, then undoNestedGroup(). More than
//   one open group is a broken precondition. undoNestedGroup() (no group
//   open): posts Checkpoint, opens the manager's own group with isUndoing()
//   true, posts WillUndoChange (undoActionName() still answers the step's
//   name), takes the step off the undo stack, performs its actions in reverse
//   order of registration, posts DidUndoChange, closes the group (pushing it
//   onto the redo stack) and clears isUndoing(). Redo is the mirror image.
//   Will/did are posted while the manager's group is open, so an observer may
//   open and close a group of its own inside it. Should an action throw, the
//   did-notification is still posted, every group opened since the start is
//   closed, the flags are reset and the exception propagates; the steps not
//   yet performed are lost.
//
// Notifications
//   Plain observer callbacks on the manager, delivered synchronously in
//   registration order; an observer may remove itself or others while being
//   called. Checkpoint is posted when a nested group opens, when any group
//   closes, and at the start of undo and redo. DidOpenUndoGroup after a group
//   opens, WillCloseUndoGroup before and DidCloseUndoGroup after a group
//   closes, at every level.
//
// Main thread only.

#include "platform/ObjectKey.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Object;

class UndoManager {
public:
    enum class Notification {
        Checkpoint,
        DidOpenUndoGroup,
        WillCloseUndoGroup,
        DidCloseUndoGroup,
        WillUndoChange,
        DidUndoChange,
        WillRedoChange,
        DidRedoChange,
    };
    using Observer = std::function<void(UndoManager&)>;
    using ObserverToken = quint64;

    UndoManager();
    virtual ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Grouping.
    virtual void beginUndoGrouping();
    // Throws PreconditionFailure when no group is open.
    virtual void endUndoGrouping();
    int groupingLevel() const;
    // Closes groups until groupingLevel() is at most `level`. Never throws:
    // observer failures are reported as soft assertions, and a group whose
    // closing an observer obstructs is dropped into its parent or onto its
    // stack without further announcements.
    void closeUndoGroupsToLevel(int level) noexcept;
    // Closes the automatic group when it is the only open group (see above).
    void endAutomaticGrouping();
    bool isAutomaticGroupOpen() const;
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool groupsByEvent) { m_groupsByEvent = groupsByEvent; }

    // Registration.
    void registerUndo(ObjectKey target, std::function<void()> action);
    void registerUndo(const Object& target, std::function<void()> action);
    void registerSelectionUndo(ObjectKey target, std::function<void()> action);
    void registerSelectionUndo(const Object& target, std::function<void()> action);
    // registerUndo() when `changesContent`, registerSelectionUndo() otherwise.
    void registerUndo(const Object& target, std::function<void()> action, bool changesContent);
    void disableUndoRegistration();
    // Throws PreconditionFailure without a matching disable.
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disableCount == 0; }

    // Undo and redo.
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    void undoNestedGroup();
    bool isUndoing() const { return m_isUndoing; }
    bool isRedoing() const { return m_isRedoing; }

    // Action names.
    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;
    // Whether the step undo() (redo()) would take back holds a change other
    // than of the selection; false when there is no such step. During
    // WillUndoChange (WillRedoChange) they still answer for the step being
    // undone (redone), which has not left its stack yet.
    bool undoStepChangesContent() const;
    bool redoStepChangesContent() const;
    // "Undo" / "Undo <name>", "Redo" / "Redo <name>".
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    // Levels: the most steps each stack keeps; 0 means no limit. Pushing a
    // step beyond the limit drops the oldest; lowering it trims both stacks.
    int levelsOfUndo() const { return m_levelsOfUndo; }
    void setLevelsOfUndo(int levels);
    // Steps on the stacks (closed groups only).
    int undoStepCount() const;
    int redoStepCount() const;

    // Removal. removeAllActions empties both stacks and the open groups (which
    // stay open, so their begin/end pairs still balance); the disable count is
    // kept. removeAllActionsWithTarget removes that target's actions
    // everywhere and drops the steps left empty.
    // Both are virtual so a subclass that keeps state about what it
    // registered can forget it with the actions.
    virtual void removeAllActions();
    virtual void removeAllActionsWithTarget(ObjectKey target);
    void removeAllActionsWithTarget(const Object& target);

    // Observers.
    ObserverToken addObserver(Notification which, Observer observer);
    void removeObserver(ObserverToken token);

private:
    struct Action {
        ObjectKey target;
        std::function<void()> perform;
        bool changesContent = true;
    };
    struct Group {
        std::vector<Action> actions;
        QString actionName;
        bool automatic = false;
        // Made by undo or redo of a step that changed content.
        bool reversesContent = false;
        bool changesContent() const;
    };
    struct ObserverEntry {
        ObserverToken token;
        Notification which;
        std::shared_ptr<Observer> callback;
    };

    void post(Notification which);
    void registerAction(ObjectKey target, std::function<void()> action, bool changesContent);
    // The innermost open group joins its parent, or becomes a step when it
    // was the outermost (an empty one is dropped).
    void popInnermostGroup();
    void pushStep(std::vector<Group>& stack, Group&& group);
    void perform(bool undoing);
    // Takes the oldest steps beyond `levels` off the stack and returns them.
    static std::vector<Group> trimmed(std::vector<Group>& stack, int levels);

    std::vector<Group> m_open;       // open groups, outermost first
    std::vector<Group> m_undoStack;  // oldest first
    std::vector<Group> m_redoStack;  // oldest first
    std::vector<ObserverEntry> m_observers;
    ObserverToken m_nextToken = 1;
    int m_disableCount = 0;
    int m_levelsOfUndo = 0;
    bool m_groupsByEvent = true;
    bool m_isUndoing = false;
    bool m_isRedoing = false;
    bool m_openingAutomatic = false;
};

// Opens a group on construction and closes it on destruction, also when an
// exception passes; groups left open inside the scope are closed as well.
class UndoGroupScope {
public:
    explicit UndoGroupScope(UndoManager& manager);
    ~UndoGroupScope();
    UndoGroupScope(const UndoGroupScope&) = delete;
    UndoGroupScope& operator=(const UndoGroupScope&) = delete;

private:
    UndoManager& m_manager;
    int m_baseLevel;
};

// Disables undo registration for its lifetime.
class UndoRegistrationDisabledScope {
public:
    explicit UndoRegistrationDisabledScope(UndoManager& manager);
    ~UndoRegistrationDisabledScope();
    UndoRegistrationDisabledScope(const UndoRegistrationDisabledScope&) = delete;
    UndoRegistrationDisabledScope& operator=(const UndoRegistrationDisabledScope&) = delete;

private:
    UndoManager& m_manager;
};

} // namespace platform
