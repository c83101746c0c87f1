// What the document, its library and canvases send through the root group:
// library usage and replacement over the whole subtree (the group's own item
// is its shadow), forwarded notices, and key notices reaching every graphic.

#include "model/graphics/DLGroup.h"

#include "model/providers/DLValueProvider.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLNullItem.h"
#include "expressions/KXValueType.h"

namespace {
const QString kShadow = QStringLiteral("shadow");
} // namespace

// Visits direct children only. Depth comes from the operation itself: when it calls a method that
// DLGroup overrides, a nested group runs the same loop over its own children.
template <class Op>
void DLGroup::forEachChild(Op op)
{
    for (const auto& child : shapesAndGroupsAndFrames())
        op(*child);
}

// Merges the base class's items, the group's shadow and each child's set. The result is kept, and
// later calls return it without looking at the children, so it stays as it is until
// m_cachedUsedLibraryItems is cleared.
DLLibraryItemSet DLGroup::usedLibraryItems()
{
    if (m_cachedUsedLibraryItems)
        return *m_cachedUsedLibraryItems;
    DLLibraryItemSet items = DLRectangularGraphic::usedLibraryItems();
    // m_shadow counts only while no variable supplies the shadow; a variable value takes its
    // place.
    if (!hasVariableValueForProperty(kShadow) && m_shadow)
        items.insert(m_shadow);
    forEachChild([&](DLGraphic& child) {
        for (const auto& item : child.cachedUsedLibraryItems())
            items.insert(item);
    });
    m_cachedUsedLibraryItems = items;
    return items;
}

// Answers by elimination: the item must be in the group's whole set and in no direct child's set.
// With item A used only by a child and B only as the group's shadow, A gives false and B gives
// true.
bool DLGroup::usesLibraryItemNonRecursive(const std::shared_ptr<DLLibraryItem>& item)
{
    if (!cachedUsedLibraryItems().contains(item))
        return false;
    for (const auto& child : shapesAndGroupsAndFrames())
        if (child->cachedUsedLibraryItems().contains(item))
            return false;
    return true;
}

void DLGroup::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                 const std::shared_ptr<DLLibraryItem>& replacement)
{
    // Skips the whole subtree when nothing in it uses the item; nested groups repeat this check
    // for their own part.
    if (!usedLibraryItems().contains(item))
        return;
    forEachChild([&](DLGraphic& child) { child.replaceLibraryItem(item, replacement); });
    // The shadow may be held directly or through a variable, so both are compared. A null
    // replacement becomes the null item here, while the children and the base class receive the
    // null pointer unchanged.
    if (m_shadow == item || (hasVariableValueForProperty(kShadow) && variableForProperty(kShadow) == item))
        useLibraryItem(replacement ? replacement : DLNullItem::nullItem(), kShadow);
    DLRectangularGraphic::replaceLibraryItem(item, replacement);
}

void DLGroup::libraryDidChangeValuesOfItems(const DLLibraryItemSet& items)
{
    DLRectangularGraphic::libraryDidChangeValuesOfItems(items);
    forEachChild([&](DLGraphic& child) { child.libraryDidChangeValuesOfItems(items); });
}

void DLGroup::libraryItemDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier)
{
    DLRectangularGraphic::libraryItemDidChangeOldIdentifier(oldIdentifier, newIdentifier);
    forEachChild([&](DLGraphic& child) { child.libraryItemDidChangeOldIdentifier(oldIdentifier, newIdentifier); });
}

// Unlike the library notices above, the symbol provider notices do nothing for the group itself
// and are only handed on to the children.
void DLGroup::symbolProvidersDidChange(const DLObjectSet<DLCanvas>& providers)
{
    forEachChild([&](DLGraphic& child) { child.symbolProvidersDidChange(providers); });
}

void DLGroup::didAddSymbolProvider(const std::shared_ptr<DLCanvas>& provider)
{
    forEachChild([&](DLGraphic& child) { child.didAddSymbolProvider(provider); });
}

void DLGroup::didRemoveSymbolProvider(const std::shared_ptr<DLCanvas>& provider)
{
    forEachChild([&](DLGraphic& child) { child.didRemoveSymbolProvider(provider); });
}

void DLGroup::didChangeSymbolProviderOldParameterIdentifier(const QString& oldIdentifier,
                                                            const QString& newIdentifier)
{
    forEachChild([&](DLGraphic& child) {
        child.didChangeSymbolProviderOldParameterIdentifier(oldIdentifier, newIdentifier);
    });
}

void DLGroup::didChangeSymbolProviderOldID(const std::shared_ptr<const DLSymbolProviderID>& oldID, const std::shared_ptr<const DLSymbolProviderID>& newID)
{
    forEachChild([&](DLGraphic& child) { child.didChangeSymbolProviderOldID(oldID, newID); });
}

void DLGroup::documentDidChangeCodeGenSetting()
{
    forEachChild([](DLGraphic& child) { child.documentDidChangeCodeGenSetting(); });
}

// Announces the change from the outside in: the group, its frames, then its shapes from first to
// last. It must be paired with didChangeValueInAllGraphicsRecursiveForKey for the same key, with
// the same children in the same order in between, or some graphic gets one notice without the
// other.
void DLGroup::willChangeValueInAllGraphicsRecursiveForKey(const QString& key)
{
    willChangeValueForKey(key);
    for (const auto& frame : m_frames)
        frame->willChangeValueForKey(key);
    for (const auto& child : m_shapesAndGroups) {
        // A nested group is not notified here, because its recursive call starts by notifying
        // itself; doing both would announce the change twice.
        if (auto group = std::dynamic_pointer_cast<DLGroup>(child))
            group->willChangeValueInAllGraphicsRecursiveForKey(key);
        else
            child->willChangeValueForKey(key);
    }
}

// Runs the exact reverse of the will notices, so that the pairs nest. For a group G with frame F
// and shapes A and B, the will order is G, F, A, B and the did order is B, A, F, G.
void DLGroup::didChangeValueInAllGraphicsRecursiveForKey(const QString& key)
{
    for (auto it = m_shapesAndGroups.rbegin(); it != m_shapesAndGroups.rend(); ++it) {
        if (auto group = std::dynamic_pointer_cast<DLGroup>(*it))
            group->didChangeValueInAllGraphicsRecursiveForKey(key);
        else
            (*it)->didChangeValueForKey(key);
    }
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it)
        (*it)->didChangeValueForKey(key);
    didChangeValueForKey(key);
}

// Takes the base class's attributes in their order, drops those whose name is in the position and
// size list, and appends the shadow last.
DLGraphicAttributeList DLGroup::attributes() const
{
    static const QStringList positionAndSize = {
        QStringLiteral("displayHeight"), QStringLiteral("displayWidth"), QStringLiteral("displayY"),
        QStringLiteral("displayX"),      QStringLiteral("displayFrame"), QStringLiteral("displayFrameSize"),
        QStringLiteral("position")};
    DLGraphicAttributeList list;
    for (const auto& attribute : DLRectangularGraphic::attributes())
        if (!positionAndSize.contains(attribute->name()))
            list.push_back(attribute);
    list.push_back(DLGraphicAttribute::graphicAttributeWithName(kShadow, QStringLiteral("Shadow"), KXTypeShadow));
    return list;
}
