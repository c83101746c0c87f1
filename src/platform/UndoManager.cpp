/*
 * Collects closures that reverse changes into nested groups and replays them as undo and redo
 * steps. A registration goes to the innermost open group; a closing group hands its actions to its
 * parent, and the outermost one becomes a step on the undo stack, or on the redo stack while an
 * undo runs. Performing a step first opens a group, so the inverses registered by its actions form
 * the step for the opposite direction. Observers run synchronously and may call back into the
 * manager, so the code checks its stacks again after announcements.
 */
#include "platform/UndoManager.h"

#include "platform/Assert.h"
#include "platform/Object.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace platform {

// Steps and actions that leave the manager are destroyed only after the
// manager's state is consistent again: a closure may own the last reference
// to an object whose destructor calls back into the manager (for instance to
// remove its own actions).

UndoManager::UndoManager() = default;

UndoManager::~UndoManager()
{
    // Destroy the closures while the manager is still in one piece and empty,
    // for the same reason as above.
    auto open = std::move(m_open);
    auto undoStack = std::move(m_undoStack);
    auto redoStack = std::move(m_redoStack);
    m_open.clear();
    m_undoStack.clear();
    m_redoStack.clear();
}

// MARK: Grouping

void UndoManager::beginUndoGrouping()
{
    const bool nested = !m_open.empty();
    Group group;
    // Only an outermost group can be automatic. The request is used up before any observer runs,
    // so a group opened from an observer does not inherit it.
    group.automatic = m_openingAutomatic && !nested;
    m_openingAutomatic = false;
    m_open.push_back(std::move(group));
    if (nested)
        post(Notification::Checkpoint);
    post(Notification::DidOpenUndoGroup);
}

void UndoManager::endUndoGrouping()
{
    DL_PRECONDITION(!m_open.empty());
    // Remembered because the observers called next may themselves open or close groups.
    const size_t level = m_open.size();
    // The group closes even when an observer of the announcements throws, so
    // that a failure never leaves it open.
    std::exception_ptr failure;
    try {
        post(Notification::Checkpoint);
        post(Notification::WillCloseUndoGroup);
    } catch (...) {
        failure = std::current_exception();
    }
    // Pops only if the depth is unchanged; otherwise the innermost group may not be the one this
    // call set out to close.
    if (m_open.size() == level) {
        popInnermostGroup();
    } else {
        softAssertionFailed(QStringLiteral("undo grouping level changed while a group was closing"));
    }
    // The group is already closed here. After a failure the exception goes on to the caller and
    // DidCloseUndoGroup is not posted.
    if (failure)
        std::rethrow_exception(failure);
    post(Notification::DidCloseUndoGroup);
}

// Closes groups one at a time until at most `level` remain open. It lets no exception out, so
// destructors and catch blocks can call it; observer failures are reported once per call, however
// many groups fail.
void UndoManager::closeUndoGroupsToLevel(int level) noexcept
{
    level = std::max(level, 0);
    bool reported = false;
    while (int(m_open.size()) > level) {
        const size_t before = m_open.size();
        try {
            endUndoGrouping();
        } catch (...) {
            if (!reported)
                softAssertionFailed(QStringLiteral("an observer failed while an undo group was closing"));
            reported = true;
        }
        if (m_open.size() >= before) {
            // An observer keeps the level from falling: drop the group quietly.
            popInnermostGroup();
        }
    }
}

void UndoManager::popInnermostGroup()
{
    Group group = std::move(m_open.back());
    m_open.pop_back();
    if (!m_open.empty()) {
        auto& parent = m_open.back();
        parent.reversesContent = parent.reversesContent || group.reversesContent;
        // Appending keeps the order of registration, which the backwards replay relies on: a
        // parent with a and a child with b, c becomes a, b, c and is undone as c, b, a. An
        // outermost group without actions leaves no step.
        parent.actions.insert(parent.actions.end(), std::make_move_iterator(group.actions.begin()),
                              std::make_move_iterator(group.actions.end()));
    } else if (!group.actions.empty()) {
        // During a redo this picks the undo stack, as for an ordinary change.
        pushStep(m_isUndoing ? m_redoStack : m_undoStack, std::move(group));
    }
}

int UndoManager::groupingLevel() const
{
    return int(m_open.size());
}

void UndoManager::endAutomaticGrouping()
{
    // Closes nothing while a nested group is open, while a step is being performed, or when the
    // group was opened explicitly.
    if (m_open.size() == 1 && m_open.front().automatic && !m_isUndoing && !m_isRedoing)
        endUndoGrouping();
}

bool UndoManager::isAutomaticGroupOpen() const
{
    return !m_open.empty() && m_open.front().automatic;
}

// MARK: Registration

void UndoManager::registerUndo(ObjectKey target, std::function<void()> action)
{
    registerAction(target, std::move(action), true);
}

void UndoManager::registerSelectionUndo(ObjectKey target, std::function<void()> action)
{
    registerAction(target, std::move(action), false);
}

void UndoManager::registerSelectionUndo(const Object& target, std::function<void()> action)
{
    registerAction(target.objectKey(), std::move(action), false);
}

void UndoManager::registerUndo(const Object& target, std::function<void()> action, bool changesContent)
{
    registerAction(target.objectKey(), std::move(action), changesContent);
}

void UndoManager::registerAction(ObjectKey target, std::function<void()> action, bool changesContent)
{
    // With registration disabled the action is dropped silently, before the checks that would
    // report a missing action or group.
    if (!isUndoRegistrationEnabled())
        return;
    if (!action) {
        softAssertionFailed(QStringLiteral("undo registration without an action"));
        return;
    }
    if (m_open.empty()) {
        if (!m_groupsByEvent) {
            softAssertionFailed(QStringLiteral("undo registration outside of an undo group"));
            return;
        }
        m_openingAutomatic = true;
        beginUndoGrouping();
        m_openingAutomatic = false;
        // An observer of the opening may have closed the new group again; the action then has
        // nowhere to go and is dropped.
        if (m_open.empty())
            return;
    }
    // A fresh change makes the redo steps obsolete, while inverses registered during an undo or
    // redo must leave them alone. The old steps are destroyed when the function returns, after the
    // new action is in place.
    std::vector<Group> doomed;
    if (!m_isUndoing && !m_isRedoing)
        doomed.swap(m_redoStack);
    m_open.back().actions.push_back(Action{target, std::move(action), changesContent});
}

void UndoManager::registerUndo(const Object& target, std::function<void()> action)
{
    registerUndo(target.objectKey(), std::move(action));
}

void UndoManager::disableUndoRegistration()
{
    ++m_disableCount;
}

void UndoManager::enableUndoRegistration()
{
    DL_PRECONDITION(m_disableCount > 0);
    --m_disableCount;
}

// MARK: Undo and redo

bool UndoManager::canUndo() const
{
    if (!m_undoStack.empty())
        return true;
    // The single open group counts because undo() closes it into a step first. With deeper nesting
    // undo() may not be called, so only finished steps count.
    return m_open.size() == 1 && !m_isUndoing && !m_isRedoing && !m_open.front().actions.empty();
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

void UndoManager::undo()
{
    DL_PRECONDITION(!m_isUndoing && !m_isRedoing);
    DL_PRECONDITION(m_open.size() <= 1);
    if (m_open.size() == 1)
        endUndoGrouping();
    undoNestedGroup();
}

void UndoManager::redo()
{
    DL_PRECONDITION(!m_isUndoing && !m_isRedoing);
    DL_PRECONDITION(m_open.size() <= 1);
    if (m_open.size() == 1)
        endUndoGrouping();
    // Posted before the stack is tested, since an observer may register a change that empties the
    // redo stack.
    post(Notification::Checkpoint);
    if (!m_redoStack.empty())
        perform(false);
}

void UndoManager::undoNestedGroup()
{
    DL_PRECONDITION(!m_isUndoing && !m_isRedoing);
    DL_PRECONDITION(m_open.empty());
    post(Notification::Checkpoint);
    if (!m_undoStack.empty())
        perform(true);
}

void UndoManager::perform(bool undoing)
{
    std::vector<Group>& source = undoing ? m_undoStack : m_redoStack;
    bool& flag = undoing ? m_isUndoing : m_isRedoing;
    const Notification will = undoing ? Notification::WillUndoChange : Notification::WillRedoChange;
    const Notification did = undoing ? Notification::DidUndoChange : Notification::DidRedoChange;

    const size_t baseLevel = m_open.size();
    bool didPosted = false;
    // Holds the step's closures until the function is left, by which time the flag is reset and
    // the groups are closed.
    Group step;
    // Must be set before the group opens and stay set until it closes: it keeps registrations from
    // clearing the redo stack and tells popInnermostGroup which stack receives the inverses.
    flag = true;
    try {
        beginUndoGrouping();
        // The new step carries the name of the one it reverses until someone
        // names it otherwise, and changes content if that one did, whatever
        // its inverses register.
        if (m_open.size() > baseLevel && !source.empty()) {
            m_open[baseLevel].actionName = source.back().actionName;
            m_open[baseLevel].reversesContent = source.back().changesContent();
        }
        post(will);
        // Tested again because a WillUndoChange or WillRedoChange observer may have removed the
        // steps. The step leaves its stack before its actions run, so they can change the stack
        // freely.
        if (!source.empty()) {
            step = std::move(source.back());
            source.pop_back();
        }
        // Newest first. Actions A, B, C run as C, B, A and register their inverses in that order,
        // so the opposite step runs them as A, B, C again.
        for (auto it = step.actions.rbegin(); it != step.actions.rend(); ++it)
            it->perform();
        // Set before posting, so that an observer throwing from this announcement does not cause a
        // second one.
        didPosted = true;
        post(did);
        // Also closes groups the actions left open.
        while (m_open.size() > baseLevel)
            endUndoGrouping();
    } catch (...) {
        if (!didPosted) {
            try {
                post(did);
            } catch (...) {
            }
        }
        // Closing while the flag is still set sends inverses registered before the failure to the
        // opposite stack.
        closeUndoGroupsToLevel(int(baseLevel));
        flag = false;
        throw;
    }
    flag = false;
}

// MARK: Action names

void UndoManager::setActionName(const QString& name)
{
    // Names the outermost open group, whatever the nesting, so the last call before it closes
    // wins. With no group open, the latest undo step is renamed.
    if (!m_open.empty())
        m_open.front().actionName = name;
    else if (!m_undoStack.empty())
        m_undoStack.back().actionName = name;
}

QString UndoManager::undoActionName() const
{
    if (m_open.size() == 1 && !m_isUndoing && !m_isRedoing && !m_open.front().actions.empty())
        return m_open.front().actionName;
    return m_undoStack.empty() ? QString() : m_undoStack.back().actionName;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back().actionName;
}

bool UndoManager::Group::changesContent() const
{
    return reversesContent
        || std::any_of(actions.begin(), actions.end(), [](const Action& a) { return a.changesContent; });
}

bool UndoManager::undoStepChangesContent() const
{
    if (m_open.size() == 1 && !m_isUndoing && !m_isRedoing && !m_open.front().actions.empty())
        return m_open.front().changesContent();
    return !m_undoStack.empty() && m_undoStack.back().changesContent();
}

bool UndoManager::redoStepChangesContent() const
{
    return !m_redoStack.empty() && m_redoStack.back().changesContent();
}

QString UndoManager::undoMenuItemTitle() const
{
    const QString name = undoActionName();
    return name.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + name;
}

QString UndoManager::redoMenuItemTitle() const
{
    const QString name = redoActionName();
    return name.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + name;
}

// MARK: Levels

void UndoManager::setLevelsOfUndo(int levels)
{
    // Zero means no limit, and negative values are treated as zero.
    m_levelsOfUndo = std::max(levels, 0);
    std::vector<Group> doomedUndo = trimmed(m_undoStack, m_levelsOfUndo);
    std::vector<Group> doomedRedo = trimmed(m_redoStack, m_levelsOfUndo);
}

int UndoManager::undoStepCount() const
{
    return int(m_undoStack.size());
}

int UndoManager::redoStepCount() const
{
    return int(m_redoStack.size());
}

void UndoManager::pushStep(std::vector<Group>& stack, Group&& group)
{
    stack.push_back(std::move(group));
    std::vector<Group> doomed = trimmed(stack, m_levelsOfUndo);
}

std::vector<UndoManager::Group> UndoManager::trimmed(std::vector<Group>& stack, int levels)
{
    std::vector<Group> removed;
    if (levels > 0 && int(stack.size()) > levels) {
        // Steps are pushed at the back, so the oldest are at the front: with 12 steps and a limit
        // of 10, the first 2 go. They are returned, so the caller destroys them once the stack is
        // consistent.
        const auto excess = std::ptrdiff_t(stack.size()) - levels;
        removed.assign(std::make_move_iterator(stack.begin()), std::make_move_iterator(stack.begin() + excess));
        stack.erase(stack.begin(), stack.begin() + excess);
    }
    return removed;
}

// MARK: Removal

void UndoManager::removeAllActions()
{
    std::vector<Group> doomedUndo;
    std::vector<Group> doomedRedo;
    std::vector<std::vector<Action>> doomedOpen;
    doomedUndo.swap(m_undoStack);
    doomedRedo.swap(m_redoStack);
    // Open groups lose their actions but stay open, so the grouping level and pending
    // endUndoGrouping calls still match.
    for (auto& group : m_open) {
        doomedOpen.emplace_back();
        doomedOpen.back().swap(group.actions);
    }
}

void UndoManager::removeAllActionsWithTarget(ObjectKey target)
{
    std::vector<Action> doomed;
    auto strip = [&](std::vector<Action>& actions) {
        // The partition must be stable: the remaining actions are replayed in reverse order of
        // registration.
        auto keep = std::stable_partition(actions.begin(), actions.end(),
                                          [&](const Action& a) { return a.target != target; });
        doomed.insert(doomed.end(), std::make_move_iterator(keep), std::make_move_iterator(actions.end()));
        actions.erase(keep, actions.end());
    };
    for (auto& group : m_open)
        strip(group.actions);
    for (auto* stack : {&m_undoStack, &m_redoStack}) {
        for (auto& group : *stack)
            strip(group.actions);
        // Steps left without actions would make an undo or redo that does nothing. Open groups are
        // kept even when emptied.
        stack->erase(std::remove_if(stack->begin(), stack->end(),
                                    [](const Group& g) { return g.actions.empty(); }),
                     stack->end());
    }
}

void UndoManager::removeAllActionsWithTarget(const Object& target)
{
    removeAllActionsWithTarget(target.objectKey());
}

// MARK: Observers

UndoManager::ObserverToken UndoManager::addObserver(Notification which, Observer observer)
{
    // An empty observer also gets a token, though nothing is stored; removing that token has no
    // effect.
    const ObserverToken token = m_nextToken++;
    if (observer)
        m_observers.push_back(ObserverEntry{token, which, std::make_shared<Observer>(std::move(observer))});
    return token;
}

void UndoManager::removeObserver(ObserverToken token)
{
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [&](const ObserverEntry& e) { return e.token == token; }),
                      m_observers.end());
}

void UndoManager::post(Notification which)
{
    if (m_observers.empty())
        return;
    // Works on a snapshot, as observers may add or remove observers while being called. One added
    // meanwhile waits for the next announcement, one removed meanwhile is skipped, and the shared
    // pointer keeps a callback alive while it removes itself.
    std::vector<std::pair<ObserverToken, std::shared_ptr<Observer>>> targets;
    for (const auto& e : m_observers) {
        if (e.which == which)
            targets.emplace_back(e.token, e.callback);
    }
    for (const auto& [token, callback] : targets) {
        const bool stillRegistered = std::any_of(m_observers.begin(), m_observers.end(),
                                                 [&](const ObserverEntry& e) { return e.token == token; });
        if (stillRegistered)
            (*callback)(*this);
    }
}

// MARK: Scopes

UndoGroupScope::UndoGroupScope(UndoManager& manager)
    : m_manager(manager)
    , m_baseLevel(manager.groupingLevel())
{
    try {
        m_manager.beginUndoGrouping();
    } catch (...) {
        // The destructor does not run when the constructor throws, so a group opened before an
        // observer failed is closed here.
        m_manager.closeUndoGroupsToLevel(m_baseLevel);
        throw;
    }
}

UndoGroupScope::~UndoGroupScope()
{
    // Returns to the level found at construction, which also closes groups left open inside the
    // scope.
    m_manager.closeUndoGroupsToLevel(m_baseLevel);
}

UndoRegistrationDisabledScope::UndoRegistrationDisabledScope(UndoManager& manager)
    : m_manager(manager)
{
    m_manager.disableUndoRegistration();
}

UndoRegistrationDisabledScope::~UndoRegistrationDisabledScope()
{
    // Checked first because enableUndoRegistration requires a positive disable count.
    if (!m_manager.isUndoRegistrationEnabled())
        m_manager.enableUndoRegistration();
    else
        softAssertionFailed(QStringLiteral("undo registration enabled more often than disabled"));
}

} // namespace platform
