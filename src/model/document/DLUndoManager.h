#pragma once
// The document's undo manager. Within one undo group, and inside every nested
// group anew, only the first change of each (object, coalescing identifier)
// registers an inverse, so a drag inside one group leaves one undo step that
// returns to the state before the drag. Objects are keyed by their serial
// identity keys, never by address.
//
// The protocol of a coalescing setter:
//     if (um.registerCoalescedUndo(*this, "DLPosition", "Change Origin", [old, self] { self->setPosition(old); }))
//         ... (registered: first change in this group)
//     ... announce and perform the change inside the change bracket.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/UndoManager.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <utility>

class DLUndoManager : public platform::UndoManager {
public:
    DLUndoManager();
    ~DLUndoManager() override;

    // Empties the coalescing table, then opens a group.
    void beginUndoGrouping() override;
    // Closes the group, then empties the coalescing table.
    void endUndoGrouping() override;
    // The inverses the table stands for are gone with the actions: a later
    // change in the still open group must register its own again.
    void removeAllActions() override;
    void removeAllActionsWithTarget(platform::ObjectKey target) override;
    using platform::UndoManager::removeAllActionsWithTarget;

    void coalesceObject(platform::ObjectKey object, const QString& identifier);
    void coalesceObject(const platform::Object& object, const QString& identifier)
    {
        coalesceObject(object.objectKey(), identifier);
    }
    bool isCoalescingObject(platform::ObjectKey object, const QString& identifier) const;
    bool isCoalescingObject(const platform::Object& object, const QString& identifier) const
    {
        return isCoalescingObject(object.objectKey(), identifier);
    }

    // Steps 1 and 2 of a coalescing setter: unless the object already
    // registered for the identifier in the open group, registers the inverse,
    // sets the action name and marks the pair. Answers whether it registered.
    bool registerCoalescedUndo(const platform::Object& object, const QString& identifier, const QString& actionName,
                               std::function<void()> inverse);

    // One flat set of (object, identifier) pairs: a drag of many graphics
    // marks each once, and a set per object cost allocations for each.
    using CoalescingTable = QSet<std::pair<platform::ObjectKey, QString>>;
    const CoalescingTable& coalescedSelectorsForObjects() const { return m_coalesced; }
    void setCoalescedSelectorsForObjects(const CoalescingTable& table) { m_coalesced = table; }

private:
    CoalescingTable m_coalesced;
};

// The throw-away undo target used to clear the redo stack.
class DLDummyObject : public platform::Object {
    DL_OBJECT(DLDummyObject, platform::Object)

public:
    static std::shared_ptr<DLDummyObject> dummyObject() { return std::make_shared<DLDummyObject>(); }
    void dummyMethod() {}
};
