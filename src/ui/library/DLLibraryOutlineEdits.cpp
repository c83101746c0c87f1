/*
 * Keeps a section's items as a tree held in maps by key, and works out the edits that turn one
 * such tree into another. fromArray builds a tree from a flat list; insertItem and removeItem
 * change it in place and keep the child lists and parent keys in step. libraryOutlineEdits walks
 * the new tree from its roots and applies each edit to the old tree as soon as it is recorded, so
 * the next indexes are read from the state the view will then be in. Removals come last, once the
 * kept items have left the removed parents.
 */
#include "ui/library/DLLibraryOutlineEdits.h"

#include "model/library/DLColor.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"

#include <algorithm>
#include <unordered_set>

using platform::ObjectKey;
using ItemPtr = std::shared_ptr<DLLibraryItem>;

std::shared_ptr<DLLibraryItem> DLLibraryHierarchy::sectionParent(const DLLibraryItem& item)
{
    const auto* color = dynamic_cast<const DLColor*>(&item);
    if (!color)
        return nullptr;
    // A parent that is itself a null item counts as no parent, so the colour becomes a root.
    const ItemPtr& parent = color->parentColor();
    return parent && !parent->isNull() ? parent : nullptr;
}

DLLibraryHierarchy DLLibraryHierarchy::fromArray(const DLLibraryItemList& items, const ParentFunction& parentOf)
{
    DLLibraryHierarchy h;
    // Creates the root list even for empty input, so that childrenOfKey(rootKey) then gives an
    // empty list and not null.
    h.m_children[rootKey];
    h.m_children.reserve(items.size() + 1);
    h.m_parentKeys.reserve(items.size());
    h.m_items.reserve(items.size());
    // All items are registered before a parent is looked up, because a child may stand before its
    // parent in the list; in a single pass such a child would be taken for a root.
    for (const ItemPtr& item : items) {
        if (!item)
            continue;
        h.m_children[item->key()];
        h.m_items[item->key()] = item;
    }
    for (const ItemPtr& item : items) {
        if (!item)
            continue;
        const ItemPtr parent = parentOf ? parentOf(*item) : sectionParent(*item);
        ObjectKey parentKey = parent ? parent->key() : rootKey;
        // A parent that is not listed cannot be shown: the item is a root.
        if (parentKey != rootKey && !h.m_items.contains(parentKey))
            parentKey = rootKey;
        h.m_children[parentKey].push_back(item);
        h.m_parentKeys[item->key()] = parentKey;
    }
    return h;
}

const DLLibraryItemList* DLLibraryHierarchy::childrenOfKey(ObjectKey key) const
{
    const auto it = m_children.find(key);
    return it == m_children.end() ? nullptr : &it->second;
}

const DLLibraryItemList* DLLibraryHierarchy::childrenOfItem(const DLLibraryItem* item) const
{
    return childrenOfKey(item ? item->key() : rootKey);
}

std::shared_ptr<DLLibraryItem> DLLibraryHierarchy::itemWithKey(ObjectKey key) const
{
    const auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : it->second;
}

// Asks the parent keys and not m_items, because an item taken out without its subtree stays in
// m_items.
bool DLLibraryHierarchy::contains(const DLLibraryItem& item) const { return m_parentKeys.contains(item.key()); }

ObjectKey DLLibraryHierarchy::parentKeyOfItem(const DLLibraryItem& item) const
{
    const auto it = m_parentKeys.find(item.key());
    if (it == m_parentKeys.end())
        throw platform::PreconditionFailure(
            QStringLiteral("You shouldn't use this method to test whether hierarchy contains the item"));
    return it->second;
}

std::shared_ptr<DLLibraryItem> DLLibraryHierarchy::parentOfItem(const DLLibraryItem& item) const
{
    const auto it = m_parentKeys.find(item.key());
    if (it == m_parentKeys.end() || it->second == rootKey)
        return nullptr;
    const auto parent = m_items.find(it->second);
    return parent == m_items.end() ? nullptr : parent->second;
}

qsizetype DLLibraryHierarchy::indexOfItem(const DLLibraryItem& item) const
{
    // An item that is not held throws in parentKeyOfItem; the throw below covers a parent list
    // without this very object.
    const DLLibraryItemList* list = childrenOfKey(parentKeyOfItem(item));
    if (list)
        for (qsizetype i = 0; i < qsizetype(list->size()); ++i)
            if ((*list)[std::size_t(i)].get() == &item)
                return i;
    throw platform::PreconditionFailure(
        QStringLiteral("You shouldn't use this method to test whether hierarchy contains the item"));
}

// Does not take the item out of an earlier place, so a move has to call removeItem first. The
// index is clamped: 5 in a list of two items appends at 2.
void DLLibraryHierarchy::insertItem(const ItemPtr& item, ObjectKey parentKey, qsizetype index)
{
    DLLibraryItemList& list = m_children[parentKey];
    index = std::clamp<qsizetype>(index, 0, qsizetype(list.size()));
    list.insert(list.begin() + index, item);
    m_parentKeys[item->key()] = parentKey;
    m_items[item->key()] = item;
}

void DLLibraryHierarchy::removeItem(const DLLibraryItem& item, bool withSubtree)
{
    const ObjectKey key = item.key();
    const auto parent = m_parentKeys.find(key);
    if (parent == m_parentKeys.end())
        return;
    if (auto list = m_children.find(parent->second); list != m_children.end())
        std::erase_if(list->second, [&](const ItemPtr& p) { return p.get() == &item; });
    m_parentKeys.erase(parent);
    // The item's child list and its entry in m_items stay, so that a following insertItem puts it
    // back with its descendants.
    if (!withSubtree)
        return;
    std::vector<ObjectKey> pending{key};
    while (!pending.empty()) {
        const ObjectKey k = pending.back();
        pending.pop_back();
        if (auto kids = m_children.find(k); kids != m_children.end()) {
            // The children's keys are queued before their list is erased, as that list is the only
            // way down to them.
            for (const ItemPtr& child : kids->second) {
                m_parentKeys.erase(child->key());
                pending.push_back(child->key());
            }
            m_children.erase(kids);
        }
        m_items.erase(k);
    }
}

std::vector<std::pair<ItemPtr, int>> DLLibraryHierarchy::preorder() const
{
    std::vector<std::pair<ItemPtr, int>> out;
    struct Frame {
        const DLLibraryItemList* list;
        std::size_t next;
    };
    std::vector<Frame> stack;
    if (const auto* roots = childrenOfKey(rootKey))
        stack.push_back({roots, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.list->size()) {
            stack.pop_back();
            continue;
        }
        // The reference points into a child list and not into the stack, so it survives the
        // push_back below; top does not and must not be used after it.
        const ItemPtr& item = (*top.list)[top.next++];
        // The stack's height gives the depth: a root is recorded with one frame (depth 0), its
        // child with two (depth 1).
        out.emplace_back(item, int(stack.size()) - 1);
        const auto* kids = childrenOfKey(item->key());
        if (kids && !kids->empty())
            stack.push_back({kids, 0});
    }
    return out;
}

// Equal means the same item objects in the same order at the same depths; items merely remembered
// in m_items play no part.
bool DLLibraryHierarchy::operator==(const DLLibraryHierarchy& other) const { return preorder() == other.preorder(); }

std::vector<DLLibraryOutlineEdit> libraryOutlineEdits(const DLLibraryItemList& oldItems, DLLibraryHierarchy& old,
                                                      const DLLibraryItemList& newItems,
                                                      const DLLibraryHierarchy::ParentFunction& parentOf)
{
    using Kind = DLLibraryOutlineEdit::Kind;
    constexpr ObjectKey root = DLLibraryHierarchy::rootKey;
    std::vector<DLLibraryOutlineEdit> edits;
    const DLLibraryHierarchy fresh = DLLibraryHierarchy::fromArray(newItems, parentOf);

    std::unordered_set<ObjectKey> oldKeys;
    oldKeys.reserve(oldItems.size());
    for (const ItemPtr& item : oldItems)
        if (item)
            oldKeys.insert(item->key());

    // Depth-first walk of the new tree: each frame is a parent and the
    // index of the child to look at next.
    struct Cursor {
        ObjectKey parent;
        ItemPtr parentItem;
        qsizetype index;
    };
    std::vector<Cursor> stack{{root, nullptr, 0}};
    while (!stack.empty()) {
        Cursor& cursor = stack.back();
        const DLLibraryItemList* kids = fresh.childrenOfKey(cursor.parent);
        if (!kids || cursor.index >= qsizetype(kids->size())) {
            stack.pop_back();
            // The parent's index moves on only when the child's whole subtree has been walked.
            if (!stack.empty())
                ++stack.back().index;
            continue;
        }
        const ItemPtr& item = (*kids)[std::size_t(cursor.index)];
        // An item in oldItems that is still wanted must be held by the old tree, or indexOfItem
        // throws in the other branch.
        if (!oldKeys.contains(item->key()) && !old.contains(*item)) {
            edits.push_back({Kind::Insert, item, nullptr, -1, cursor.parentItem, cursor.index});
            old.insertItem(item, cursor.parent, cursor.index);
        } else {
            // The places before cursor.index already match the new tree, so one comparison is
            // enough. Turning roots A, B, C into C, A, B gives a single move of C from 2 to 0; A
            // and B are then found in place at 1 and 2.
            const DLLibraryItemList* shown = old.childrenOfKey(cursor.parent);
            const bool inPlace = shown && cursor.index < qsizetype(shown->size())
                                 && (*shown)[std::size_t(cursor.index)] == item;
            if (!inPlace) {
                // The origin counts with the item still in its list, the target with the item
                // already taken out.
                const qsizetype fromIndex = old.indexOfItem(*item);
                edits.push_back({Kind::Move, item, old.parentOfItem(*item), fromIndex, cursor.parentItem, cursor.index});
                old.removeItem(*item, false);
                old.insertItem(item, cursor.parent, cursor.index);
            }
        }
        const DLLibraryItemList* grandchildren = fresh.childrenOfKey(item->key());
        if (grandchildren && !grandchildren->empty())
            stack.push_back({item->key(), item, 0});
        else
            ++cursor.index;
    }

    // Removals in old-list order; an item below a removed ancestor goes
    // with that ancestor's rows.
    std::unordered_set<ObjectKey> removed;
    for (const ItemPtr& item : oldItems)
        if (item && !fresh.contains(*item))
            removed.insert(item->key());
    for (const ItemPtr& item : oldItems) {
        if (!item || !removed.contains(item->key()) || !old.contains(*item))
            continue;
        bool underRemoved = false;
        for (ObjectKey up = old.parentKeyOfItem(*item); up != root;) {
            if (removed.contains(up)) {
                underRemoved = true;
                break;
            }
            const ItemPtr upItem = old.itemWithKey(up);
            if (!upItem || !old.contains(*upItem))
                break;
            up = old.parentKeyOfItem(*upItem);
        }
        if (underRemoved)
            continue;
        // The index is read just before the item goes, so removing the third and fourth of four
        // roots gives index 2 twice.
        edits.push_back({Kind::Remove, item, old.parentOfItem(*item), old.indexOfItem(*item), nullptr, -1});
        old.removeItem(*item, true);
    }
    return edits;
}
