#pragma once
// The shown tree of a library section and the edits that turn one shown
// tree into the next.
//
// A section hierarchy maps an item's identity key to the ordered list of its
// children; the roots are listed under key 0. A colour's parent is the
// colour it is derived from; every other item is a root.
//
// libraryOutlineEdits walks the new tree depth first, parents before
// children, and answers the insert and move operations that put each item
// at its new (parent, child index), then the removals; each operation's
// place is valid at the moment it is applied, in order, to a view that
// showed the old tree. The old hierarchy is edited along, so that it always
// describes what such a view shows. An item removed together with an
// ancestor gets no removal of its own: its row goes with the ancestor's.

#include "platform/ObjectKey.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class DLLibraryItem;

using DLLibraryItemList = std::vector<std::shared_ptr<DLLibraryItem>>;

class DLLibraryHierarchy {
public:
    static constexpr platform::ObjectKey rootKey = 0;
    // The parent an item is listed under (null: a root).
    using ParentFunction = std::function<std::shared_ptr<DLLibraryItem>(const DLLibraryItem&)>;

    DLLibraryHierarchy() = default;
    // An empty list for the roots and for every item, then each item, in
    // list order, appended to its parent's list. An item whose parent is not
    // in the list is a root.
    static DLLibraryHierarchy fromArray(const DLLibraryItemList& items, const ParentFunction& parentOf = {});
    // A colour's parent colour; no parent for the other kinds.
    static std::shared_ptr<DLLibraryItem> sectionParent(const DLLibraryItem& item);

    // The children of an item (null: the roots); null when the hierarchy
    // holds no list for it.
    const DLLibraryItemList* childrenOfItem(const DLLibraryItem* item) const;
    const DLLibraryItemList* childrenOfKey(platform::ObjectKey key) const;
    bool contains(const DLLibraryItem& item) const;
    // An item the hierarchy has held (null for the root key).
    std::shared_ptr<DLLibraryItem> itemWithKey(platform::ObjectKey key) const;
    // The parent's key (rootKey for a root); a broken precondition when the
    // hierarchy does not hold the item.
    platform::ObjectKey parentKeyOfItem(const DLLibraryItem& item) const;
    std::shared_ptr<DLLibraryItem> parentOfItem(const DLLibraryItem& item) const;
    // The item's place in its parent's list; a broken precondition when the
    // hierarchy does not hold the item.
    qsizetype indexOfItem(const DLLibraryItem& item) const;

    // Edits (the item's own child list stays with it).
    void insertItem(const std::shared_ptr<DLLibraryItem>& item, platform::ObjectKey parentKey, qsizetype index);
    // Takes the item out of its parent's list; with its subtree, also
    // forgets the item and every descendant.
    void removeItem(const DLLibraryItem& item, bool withSubtree);

    // The items in pre-order (parents before children) with their depth.
    std::vector<std::pair<std::shared_ptr<DLLibraryItem>, int>> preorder() const;
    bool operator==(const DLLibraryHierarchy& other) const;

private:
    std::unordered_map<platform::ObjectKey, DLLibraryItemList> m_children;
    std::unordered_map<platform::ObjectKey, platform::ObjectKey> m_parentKeys;
    std::unordered_map<platform::ObjectKey, std::shared_ptr<DLLibraryItem>> m_items;
};

struct DLLibraryOutlineEdit {
    enum class Kind { Insert, Move, Remove };
    Kind kind = Kind::Insert;
    std::shared_ptr<DLLibraryItem> item;
    // Move and Remove: where the item is before the edit (null parent: root).
    std::shared_ptr<DLLibraryItem> fromParent;
    qsizetype fromIndex = -1;
    // Insert and Move: where the item goes.
    std::shared_ptr<DLLibraryItem> toParent;
    qsizetype toIndex = -1;

    bool operator==(const DLLibraryOutlineEdit& other) const = default;
};

// The edits from the shown state (oldItems as listed, oldHierarchy as shown)
// to newItems; oldHierarchy ends up describing the new tree.
std::vector<DLLibraryOutlineEdit> libraryOutlineEdits(const DLLibraryItemList& oldItems,
                                                      DLLibraryHierarchy& oldHierarchy,
                                                      const DLLibraryItemList& newItems,
                                                      const DLLibraryHierarchy::ParentFunction& parentOf = {});
