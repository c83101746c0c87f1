/*
 * Keeps the table of coalesced pairs in step with the platform's undo stack: registerCoalescedUndo
 * consults and fills it, while the grouping and removal overrides drop the pairs their platform
 * call made stale.
 */
#include "model/document/DLUndoManager.h"

DL_DEFINE_CLASS(DLDummyObject)

DLUndoManager::DLUndoManager() = default;
DLUndoManager::~DLUndoManager() = default;

void DLUndoManager::beginUndoGrouping()
{
    m_coalesced.clear();
    platform::UndoManager::beginUndoGrouping();
}

void DLUndoManager::endUndoGrouping()
{
    platform::UndoManager::endUndoGrouping();
    // Closing a nested group empties the table too, so the next change in the outer group
    // registers an inverse again.
    m_coalesced.clear();
}

void DLUndoManager::removeAllActions()
{
    platform::UndoManager::removeAllActions();
    m_coalesced.clear();
}

void DLUndoManager::removeAllActionsWithTarget(platform::ObjectKey target)
{
    platform::UndoManager::removeAllActionsWithTarget(target);
    // Pairs of other objects stay, since their inverses are still registered.
    m_coalesced.removeIf([target](const std::pair<platform::ObjectKey, QString>& entry) { return entry.first == target; });
}

void DLUndoManager::coalesceObject(platform::ObjectKey object, const QString& identifier)
{
    m_coalesced.insert({object, identifier});
}

bool DLUndoManager::isCoalescingObject(platform::ObjectKey object, const QString& identifier) const
{
    return m_coalesced.contains({object, identifier});
}

bool DLUndoManager::registerCoalescedUndo(const platform::Object& object, const QString& identifier,
                                          const QString& actionName, std::function<void()> inverse)
{
    // For a value going 0, 5, 9 in one group, only the first call gets past here, so undo returns
    // to 0.
    if (isCoalescingObject(object, identifier))
        return false;
    registerUndo(object, std::move(inverse));
    setActionName(actionName);
    coalesceObject(object, identifier);
    return true;
}
