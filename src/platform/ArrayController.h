#pragma once
// Array controller: content array, arranged objects (filtered and sorted
// content), selection by arranged indexes, and the selection proxy of
// ObjectController over the selected objects.
//
// Options (defaults as given): selectsInsertedObjects (true) selects what
// addObject/insert add; preservesSelection (true) keeps the selected objects
// selected when the content or the arrangement changes; avoidsEmptySelection
// (true) selects the first arranged object whenever the selection would
// otherwise be empty while there are objects.
//
// Observable keys: "content"/"contentArray", "arrangedObjects",
// "selectionIndexes" (array of integers), "selectionIndex" (-1 for none),
// "selectedObjects", "selection", "canAdd", "canRemove", "canInsert",
// "canSelectNext", "canSelectPrevious".
//
// When "contentArray" of the controller is bound (Binding.h), additions and
// removals write the new content array back through the binding.

#include "platform/IndexSet.h"
#include "platform/ObjectController.h"

#include <functional>

namespace platform {

struct SortDescriptor {
    QString keyPath;
    bool ascending = true;
};

// Numbers numerically, strings case-insensitively (then exactly), null first;
// values of other kinds compare equal. -1, 0 or 1.
int compareValues(const Value& a, const Value& b);

class ArrayController : public ObjectController {
    DL_OBJECT(ArrayController, ObjectController)
public:
    ArrayController();
    ~ArrayController() override;

    // Content is an array (a null value empties it).
    Value content() const override { return Value(m_content); }
    void setContent(const Value& content) override;
    const ValueArray& contentArray() const { return m_content; }

    const ValueArray& arrangedObjects() const { return m_arranged; }
    // The object of the arranged value at `index` (null for other values),
    // for reads that walk the arrangement without taking a reference to
    // each object: they open a ReadHold first, so an arrangement replaced
    // while they read (by a getter, say) and its objects stay alive until
    // they finish.
    Object* arrangedObjectAt(std::size_t index) const { return m_arrangedObjects[index]; }
    class ReadHold {
    public:
        explicit ReadHold(const ArrayController& controller);
        ~ReadHold();
        ReadHold(const ReadHold&) = delete;
        ReadHold& operator=(const ReadHold&) = delete;

    private:
        ObjectPtr m_keep;  // the controller itself, when shared-owned
        const ArrayController& m_controller;
    };
    // Re-filters and re-sorts the content.
    void rearrangeObjects();
    const std::vector<SortDescriptor>& sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(std::vector<SortDescriptor> descriptors);
    // Objects for which the predicate answers false are not arranged. Empty: all.
    void setFilterPredicate(std::function<bool(const Value&)> predicate);

    // ---- selection ---------------------------------------------------------
    IndexSet selectionIndexes() const { return m_selection; }
    // Out-of-range indexes are dropped. Returns true when the selection changed.
    bool setSelectionIndexes(const IndexSet& indexes);
    qsizetype selectionIndex() const { return m_selection.firstIndex(); }
    bool setSelectionIndex(qsizetype index);
    bool addSelectionIndexes(const IndexSet& indexes);
    bool removeSelectionIndexes(const IndexSet& indexes);
    // In arranged order.
    ValueArray selectedObjects() const override;
    // Selects the arranged objects equal to the given ones; objects not
    // arranged are ignored. Returns true when the selection changed.
    bool setSelectedObjects(const ValueArray& objects) override;
    bool addSelectedObjects(const ValueArray& objects);
    bool removeSelectedObjects(const ValueArray& objects);
    bool canSelectNext() const;
    bool canSelectPrevious() const;
    void selectNext();
    void selectPrevious();

    bool selectsInsertedObjects() const { return m_selectsInsertedObjects; }
    void setSelectsInsertedObjects(bool flag) { m_selectsInsertedObjects = flag; }
    bool preservesSelection() const { return m_preservesSelection; }
    void setPreservesSelection(bool flag) { m_preservesSelection = flag; }
    bool avoidsEmptySelection() const { return m_avoidsEmptySelection; }
    void setAvoidsEmptySelection(bool flag) { m_avoidsEmptySelection = flag; }

    // ---- adding and removing -------------------------------------------------
    bool canRemove() const override;
    bool canInsert() const;
    // Appends a new object (newObject()).
    void add() override;
    // Inserts a new object at the selection index (or at the end).
    void insert();
    // Removes the selected objects.
    void remove() override;
    void addObject(const Value& object) override;
    void addObjects(const ValueArray& objects);
    void insertObjectAtArrangedObjectIndex(const Value& object, qsizetype index);
    void removeObject(const Value& object) override;
    void removeObjects(const ValueArray& objects);
    void removeObjectAtArrangedObjectIndex(qsizetype index);
    void removeObjectsAtArrangedObjectIndexes(const IndexSet& indexes);

protected:
    QStringList selectionKeys() const override;

private:
    // Sets content, re-arranges and fixes the selection: `select` objects when
    // given (else the preserved or kept indexes), announcing every key once.
    void replaceContent(ValueArray content, const ValueArray* select, bool writeBack);
    ValueArray arranged(const ValueArray& content) const;
    IndexSet indexesOfObjects(const ValueArray& objects) const;
    IndexSet fixedSelection(IndexSet indexes) const;
    void writeContentBack();

    ValueArray m_content;
    ValueArray m_arranged;
    std::vector<Object*> m_arrangedObjects;  // in step with m_arranged
    mutable int m_openReads = 0;
    mutable std::vector<ValueArray> m_keptForReads;  // arrangements replaced during a read
    IndexSet m_selection;
    std::vector<SortDescriptor> m_sortDescriptors;
    std::function<bool(const Value&)> m_filter;
    bool m_selectsInsertedObjects = true;
    bool m_preservesSelection = true;
    bool m_avoidsEmptySelection = true;
};

} // namespace platform
