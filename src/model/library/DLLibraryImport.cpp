// The library operations on several items at once: the candidates the
// pickers offer, the use queries of the usage and delete views, system
// colours across operating systems, importing a set of items from another
// library, and the orders in which code declares items and the sidebar
// shows colours.

#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"

#include <algorithm>
#include <unordered_set>

namespace {

using ItemList = std::vector<std::shared_ptr<DLLibraryItem>>;

// The library's colours for which the item accepts them as something it is
// built on (no system colours: they are not in the list).
DLLibrary::List<DLColor> colorsValidAsParentOf(const DLLibrary::List<DLColor>& colors, const DLLibraryItem& item,
                                               const DLLibraryItemSet& excluded)
{
    DLLibrary::List<DLColor> valid;
    for (const auto& color : colors)
        if (item.isValidParentLibraryItem(*color) && !excluded.contains(color.get()))
            valid.push_back(color);
    return valid;
}

bool sharesMember(const DLLibraryItemSet& a, const DLLibraryItemSet& b)
{
    const DLLibraryItemSet& smaller = a.count() <= b.count() ? a : b;
    const DLLibraryItemSet& larger = a.count() <= b.count() ? b : a;
    for (const auto& item : smaller)
        if (larger.contains(item.get()))
            return true;
    return false;
}

// The same-class items built directly on an item, in the order of the items
// list, found through the item's derived items and each candidate's place in
// the list (a scan of the whole list per item made the order quadratic).
// Each item's answer is kept for the walk, which may ask again.
class SameClassDependents {
public:
    explicit SameClassDependents(const ItemList& items)
    {
        m_position.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i])
                m_unique = m_position.emplace(items[i]->objectKey(), i).second && m_unique;
    }
    // False when an item is listed twice: the list scan then answers the
    // duplicate twice, which the walk depends on.
    bool listsEachItemOnce() const { return m_unique; }

    const ItemList& of(const DLLibraryItem& item, const ItemList& items)
    {
        const auto known = m_dependents.find(item.objectKey());
        if (known != m_dependents.end())
            return known->second;
        ItemList& dependents = m_dependents[item.objectKey()];
        std::vector<std::pair<size_t, std::shared_ptr<DLLibraryItem>>> found;
        for (const auto& d : item.derivedItems()) {
            if (!d || !d->isKindOf(item.classInfo()))
                continue;
            const auto at = m_position.find(d->objectKey());
            if (at != m_position.end())
                found.emplace_back(at->second, items[at->second]);
        }
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // An item derived twice from the same one is listed once, as the scan did.
        found.erase(std::unique(found.begin(), found.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    found.end());
        dependents.reserve(found.size());
        for (auto& [position, d] : found)
            dependents.push_back(std::move(d));
        return dependents;
    }

private:
    std::unordered_map<platform::ObjectKey, size_t> m_position;
    std::unordered_map<platform::ObjectKey, ItemList> m_dependents;
    bool m_unique = true;
};

// The same-class items built directly on the item, in the order of the items
// list, by a scan of the whole list (for lists that name an item twice).
ItemList sameClassDependentsByScan(const DLLibraryItem& item, const ItemList& items)
{
    ItemList dependents;
    const ItemList derived = item.derivedItems();
    if (derived.empty())
        return dependents;
    std::unordered_set<platform::ObjectKey> sameClass;
    for (const auto& d : derived)
        if (d && d->isKindOf(item.classInfo()))
            sameClass.insert(d->objectKey());
    for (const auto& candidate : items)
        if (candidate && sameClass.count(candidate->objectKey()))
            dependents.push_back(candidate);
    return dependents;
}

// Post-order over the dependents taken last to first, each item once.
void appendReversedPrefix(const std::shared_ptr<DLLibraryItem>& item, const ItemList& items,
                          SameClassDependents& index, std::unordered_set<platform::ObjectKey>& visited,
                          ItemList& reversed)
{
    if (!visited.insert(item->objectKey()).second)
        return;
    ItemList scanned;
    const ItemList& dependents = index.listsEachItemOnce()
        ? index.of(*item, items)
        : (scanned = sameClassDependentsByScan(*item, items));
    for (auto it = dependents.rbegin(); it != dependents.rend(); ++it)
        appendReversedPrefix(*it, items, index, visited, reversed);
    reversed.push_back(item);
}

// The candidates, in order, whose uses (direct or transitive) share a member with the set.
template <class Uses>
ItemList itemsUsingSomeOf(const ItemList& candidates, const DLLibraryItemSet& items, Uses uses)
{
    ItemList found;
    for (const auto& item : candidates)
        if (sharesMember(uses(*item), items))
            found.push_back(item);
    return found;
}

void appendHierarchy(const std::shared_ptr<DLColor>& color, const DLLibrary::List<DLColor>& colors,
                     std::unordered_set<platform::ObjectKey>& visited, DLLibrary::List<DLColor>& hierarchy)
{
    if (!visited.insert(color->objectKey()).second)
        return;
    hierarchy.push_back(color);
    for (const auto& candidate : colors)
        if (candidate->parentColor() == color)
            appendHierarchy(candidate, colors, visited, hierarchy);
}

} // namespace

// ---------------------------------------------------------------- pickers

DLLibrary::List<DLColor> DLLibrary::validParentColorsForColor(const DLColor& color) const
{
    return colorsValidAsParentOf(m_colors, color, color.allTransitivelyDerivedItems());
}

DLLibrary::List<DLColor> DLLibrary::validStepColorsForGradient(const DLGradient& gradient) const
{
    return colorsValidAsParentOf(m_colors, gradient, {});
}

DLLibrary::List<DLColor> DLLibrary::validColorsForShadow(const DLShadow& shadow) const
{
    return colorsValidAsParentOf(m_colors, shadow, {});
}

ItemList DLLibrary::validReplacementItemsForItem(const DLLibraryItem& item) const
{
    const DLLibraryItemSet excluded = item.allTransitivelyDerivedItems();
    ItemList valid;
    for (const auto& candidate : allItems())
        if (candidate->type() == item.type() && candidate.get() != &item && !excluded.contains(candidate.get()))
            valid.push_back(candidate);
    return valid;
}

ItemList DLLibrary::allItemsTransitivelyUsingSomeOfLibraryItems(const DLLibraryItemSet& items) const
{
    return itemsUsingSomeOf(allItems(), items,
                            [](const DLLibraryItem& item) { return item.transitivelyUsedLibraryItems(); });
}

ItemList DLLibrary::allItemsUsingSomeOfLibraryItems(const DLLibraryItemSet& items) const
{
    return itemsUsingSomeOf(allItems(), items, [](const DLLibraryItem& item) { return item.usedLibraryItems(); });
}

// ---------------------------------------------------------------- colours

std::shared_ptr<DLColor> DLLibrary::systemColorMostCompatibleWithSystemColor(const DLColor& color,
                                                                             int operatingSystems) const
{
    if (!color.isSystem())
        platform::preconditionFailed(QStringLiteral("Color must be a system color"));
    const quint64 key = color.valueKey();
    const auto group = std::find_if(m_compatibleSystemColors.begin(), m_compatibleSystemColors.end(),
                                    [key](const auto& entry) { return entry.first == key; });
    if (group == m_compatibleSystemColors.end())
        return nullptr;
    std::shared_ptr<DLColor> sameSystem;
    for (const auto& candidate : group->second) {
        if ((candidate->operatingSystem() & operatingSystems) == 0)
            continue;
        if (candidate->name() == color.name())
            return candidate;
        if (!sameSystem)
            sameSystem = candidate;
    }
    return sameSystem;
}

std::shared_ptr<DLColor> DLLibrary::basicUserColorEqualToNSColor(const platform::Color& color) const
{
    const auto srgb = color.colorUsingColorSpace(platform::ColorSpace::SRGB);
    if (!srgb)
        return nullptr;
    for (const auto& candidate : m_colors)
        if (!candidate->isSystem() && !candidate->isDerived() && candidate->nsColor() == *srgb)
            return candidate;
    return nullptr;
}

// ---------------------------------------------------------------- import

void DLLibrary::importLibraryItems(const ItemList& items, QHash<QString, QString>* nameChanges)
{
    // Variables last: their expressions may name the other incoming items.
    ItemList ordered;
    ordered.reserve(items.size());
    for (const auto& item : items)
        if (item && !std::dynamic_pointer_cast<DLVariable>(item))
            ordered.push_back(item);
    for (const auto& item : items)
        if (std::dynamic_pointer_cast<DLVariable>(item))
            ordered.push_back(item);

    QHash<QString, QString> changes;
    QStringList changedInOrder;
    ItemList kept;
    kept.reserve(ordered.size());
    for (const auto& item : ordered) {
        const QString oldIdentifier = item->identifier();
        auto imported = item->importedToLibrary(*this);
        if (!imported)
            continue;
        kept.push_back(imported);
        if (imported->identifier() != oldIdentifier) {
            if (!changes.contains(oldIdentifier))
                changedInOrder.append(oldIdentifier);
            changes.insert(oldIdentifier, imported->identifier());
        }
    }
    if (!changedInOrder.isEmpty()) {
        // A renamed identifier now names another item than when the
        // variable was added: its uses and value follow.
        libraryWillChangeUsageStructure();
        for (const QString& oldIdentifier : changedInOrder)
            for (const auto& item : kept)
                if (std::dynamic_pointer_cast<DLVariable>(item))
                    item->boundVariableDidChangeOldIdentifier(oldIdentifier, changes.value(oldIdentifier));
        invalidateDerivedItemsCache();
        libraryDidChangeUsageStructure();
        for (const auto& item : kept) {
            if (!std::dynamic_pointer_cast<DLVariable>(item))
                continue;
            item->update();
            item->updateDerivedItems();
        }
    }
    if (nameChanges)
        *nameChanges = changes;
}

// ---------------------------------------------------------------- orders

ItemList DLLibrary::itemsOptimallyOrderedForDeclarations(const ItemList& items)
{
    // Moving an item already placed to the end keeps it after everything it
    // is derived from, also when it is derived from several items. A moved
    // item leaves an empty place behind (erasing it from the middle made each
    // move cost the whole list); the empty places are dropped at the end.
    ItemList placedItems;
    std::unordered_map<platform::ObjectKey, size_t> placeOf;
    SameClassDependents index(items);
    std::unordered_set<platform::ObjectKey> visited;
    ItemList reversed;
    for (const auto& item : items) {
        if (!item || placeOf.count(item->objectKey()))
            continue;
        visited.clear();
        reversed.clear();
        appendReversedPrefix(item, items, index, visited, reversed);
        for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) {
            const auto [place, added] = placeOf.emplace((*it)->objectKey(), placedItems.size());
            if (!added) {
                placedItems[place->second] = nullptr;
                place->second = placedItems.size();
            }
            placedItems.push_back(*it);
        }
    }
    ItemList result;
    result.reserve(placeOf.size());
    for (auto& item : placedItems)
        if (item)
            result.push_back(std::move(item));
    return result;
}

ItemList DLLibrary::prefixItemsStartingInItem(const std::shared_ptr<DLLibraryItem>& item, const ItemList& items)
{
    // The depth-first walk "the item, then the walk of each dependent" meets
    // an item once per path to it, which doubles with every diamond of the
    // use graph. Only each item's last place in that walk decides the
    // declaration order, and reading the walk backwards that is its first
    // place: a post-order over the dependents taken last to first, which
    // visits each item once. The visited set also ends a derivation cycle
    // that a damaged file can hold.
    ItemList reversed;
    if (!item)
        return reversed;
    SameClassDependents index(items);
    std::unordered_set<platform::ObjectKey> visited;
    appendReversedPrefix(item, items, index, visited, reversed);
    return ItemList(reversed.rbegin(), reversed.rend());
}

ItemList DLLibrary::cachedItemsOptimallyOrderedForDeclarations(const ItemList& items) const
{
    // The order reads only the list and the items' derived items. Those of a
    // listed item come from this library when the item is listed here, and
    // change only through invalidateDerivedItemsCache, which drops what is
    // kept here, as a change of any list does.
    for (const auto& cached : m_declarationOrders)
        if (cached.items == items)
            return cached.order;
    ItemList order = itemsOptimallyOrderedForDeclarations(items);
    const bool own =
        std::all_of(items.begin(), items.end(), [this](const auto& item) { return item && item->library().get() == this; });
    if (own) {
        // One entry per list asked for (colours, variables, …).
        if (m_declarationOrders.size() >= 4)
            m_declarationOrders.erase(m_declarationOrders.begin());
        m_declarationOrders.push_back({items, order});
    }
    return order;
}

DLLibrary::List<DLColor> DLLibrary::hierarchyForColor(const std::shared_ptr<DLColor>& color)
{
    List<DLColor> hierarchy;
    if (!color)
        return hierarchy;
    const auto library = color->library();
    std::unordered_set<platform::ObjectKey> visited;
    appendHierarchy(color, library ? library->colors() : List<DLColor>(), visited, hierarchy);
    return hierarchy;
}

DLLibrary::List<DLColor> DLLibrary::colorsInPreorder(const List<DLColor>& colors)
{
    std::unordered_set<platform::ObjectKey> given;
    for (const auto& color : colors)
        if (color)
            given.insert(color->objectKey());
    List<DLColor> preorder;
    std::unordered_set<platform::ObjectKey> placed;
    for (const auto& color : colors) {
        if (!color || color->isDerived())
            continue;
        for (const auto& member : hierarchyForColor(color))
            if (given.count(member->objectKey()) && placed.insert(member->objectKey()).second)
                preorder.push_back(member);
    }
    return preorder;
}
