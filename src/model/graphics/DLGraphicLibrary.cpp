// The graphic's side of the library: the items it uses, their replacement
// and removal, value and identifier changes, moving a graphic into another
// canvas, and copying the style bindings of another graphic.

#include "model/graphics/DLGraphic.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/providers/DLValueProvider.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"

#include <utility>

// Gathers the union of the items its bound properties' providers use and keeps it until the cache
// is invalidated, so a change to what a provider uses must drop the cache. The caller gets its own
// copy, which stays usable when that happens.
DLLibraryItemSet DLGraphic::usedLibraryItems()
{
    if (!m_cachedUsedLibraryItems) {
        DLLibraryItemSet items;
        for (const auto& [key, provider] : m_propertyValueProviders)
            for (const auto& item : provider->usedLibraryItems())
                items.insert(item);
        m_cachedUsedLibraryItems = std::move(items);
    }
    return *m_cachedUsedLibraryItems;
}

// Hands out a reference into the cache, sparing a copy per lookup. It must not be held across
// anything that can drop the cache, such as a change of bindings.
const DLLibraryItemSet& DLGraphic::cachedUsedLibraryItems()
{
    // Kept as usedLibraryItems() answers it.
    if (!m_cachedUsedLibraryItems)
        m_cachedUsedLibraryItems = usedLibraryItems();
    return *m_cachedUsedLibraryItems;
}

bool DLGraphic::usesLibraryItem(const std::shared_ptr<DLLibraryItem>& item)
{
    return cachedUsedLibraryItems().contains(item);
}

void DLGraphic::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                   const std::shared_ptr<DLLibraryItem>& replacement)
{
    // A graphic that doesn't use the item leaves without opening a change group on its canvas.
    if (!usesLibraryItem(item))
        return;
    auto canvas = this->canvas();
    if (canvas)
        canvas->beginChanges();
    // Balances beginChanges() on both ways out, the early return after a replacement included.
    platform::ScopeGuard close([&canvas] {
        if (canvas)
            canvas->endChanges();
    });
    if (replacement) {
        // Walks a copy of the bindings, so the loop stays valid if replacing a variable touches
        // the graphic's own map.
        for (const auto& [key, provider] : DLPropertyValueProviders(m_propertyValueProviders))
            if (provider->usedLibraryItems().contains(item))
                if (auto expression = std::dynamic_pointer_cast<DLValueProviderExpression>(provider))
                    expression->replaceVariable(item, replacement);
        // The expressions were altered in place and the map was not set anew, so the cached set,
        // which still names the old item, is dropped here.
        invalidateUsedLibraryItemsCache();
        return;
    }
    // Every property using the removed item is unbound in one replacement.
    DLPropertyValueProviders remaining;
    for (const auto& [key, provider] : m_propertyValueProviders)
        if (!provider->usedLibraryItems().contains(item))
            remaining.set(key, provider);
    setPropertyValueProviders(remaining);
}

void DLGraphic::libraryDidChangeValuesOfItems(const DLLibraryItemSet& items)
{
    bool uses = false;
    const DLLibraryItemSet& used = cachedUsedLibraryItems();
    for (const auto& item : items)
        if (used.contains(item)) {
            uses = true;
            break;
        }
    // Without a used item among the changed ones, the providers are still told, but the graphic
    // announces no change of its own.
    if (!uses) {
        updateValueProvidersForChangedLibraryItems(items);
        return;
    }
    // Only the bound values follow; which items are used stays, so the
    // cached sets here and in the enclosing groups are kept. A binding
    // dropped or replaced meanwhile still drops them itself.
    const bool wasUpdating = std::exchange(m_isUpdatingBoundValues, true);
    willChange();
    // didChange() runs while the flag is still set, so it also counts as part of the value update.
    // Putting back the earlier value, not false, keeps an enclosing update's flag intact.
    platform::ScopeGuard close([this, wasUpdating] {
        didChange();
        m_isUpdatingBoundValues = wasUpdating;
    });
    updateValueProvidersForChangedLibraryItems(items);
}

void DLGraphic::libraryItemDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier)
{
    updateValueProvidersWithOldVariableIdentifier(oldIdentifier, newIdentifier);
}

void DLGraphic::importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>&,
                               const std::shared_ptr<DLGroup>& group,
                               const std::vector<std::pair<QString, QString>>& libraryItemNameChanges)
{
    // A graphic still inside a group would end up in two groups; refused
    // before anything (the rename included) happens.
    if (this->group())
        platform::preconditionFailed(QStringLiteral("Cannot import a graphic that is already in a group"));
    DL_PRECONDITION(canvas && group);
    // The name is settled against the target canvas before the graphic joins it; an unnamed
    // graphic proposes its default name.
    if (auto doc = canvas->document()) {
        const QString proposed = m_name.isEmpty() ? defaultName() : m_name;
        setName(doc->firstAvailableNameForProposedName(proposed, defaultName(), canvas.get()));
    }
    setCanvas(canvas);
    // Identifiers are renamed before the providers update below, so that they evaluate under the
    // names used in the target library.
    for (const auto& [oldIdentifier, newIdentifier] : libraryItemNameChanges)
        updateValueProvidersWithOldVariableIdentifier(oldIdentifier, newIdentifier);
    group->addGraphic(selfGraphic());
    // Comes last, when canvas, group and identifiers are all in place; a copy is walked because an
    // update may change the bindings.
    for (const auto& [key, provider] : DLPropertyValueProviders(m_propertyValueProviders))
        provider->update();
}

// Merges rather than replaces: bindings this graphic has and the source lacks stay. A style
// binding is taken only if an attribute here has the same name and accepts the provider's type.
void DLGraphic::takeStyleFromGraphic(const DLGraphic& source)
{
    const QStringList style = styleProperties();
    DLPropertyValueProviders next = m_propertyValueProviders;
    const DLGraphicAttributeList attributes = this->attributes();
    for (const auto& [key, provider] : source.m_propertyValueProviders) {
        if (!style.contains(key))
            continue;
        for (const auto& attribute : attributes) {
            if (attribute->name() != key || !attribute->acceptsType(provider->type()))
                continue;
            // The copy has this graphic as its delegate, not the source. If no copy can be made,
            // the present binding stays.
            if (auto copy = provider->copyWithDelegate(this))
                next.set(key, copy);
            break;
        }
    }
    setPropertyValueProviders(next);
}

// Scales a shadow for display, or answers none when its scaled blur exceeds the limit. With a
// limit of 16 and a scale of 2, a blur of 10 gives 20 and no shadow; a blur of 8 gives exactly 16
// and is kept.
std::optional<platform::Shadow> DLGraphic::shadow(const platform::Shadow& shadow, double displayScale,
                                                  double blurRadiusLimit)
{
    if (shadow.shadowBlurRadius() * displayScale > blurRadiusLimit)
        return std::nullopt;
    if (DLNearlyEqual(displayScale, 1))
        return shadow;
    // Starting from a copy keeps whatever isn't scaled. At scale 2, an offset of (3, -2) with blur
    // 4 becomes (6, -4) with blur 8.
    platform::Shadow scaled = shadow;
    const platform::Size offset = shadow.shadowOffset();
    scaled.setShadowOffset(platform::Size(offset.width * displayScale, offset.height * displayScale));
    scaled.setShadowBlurRadius(shadow.shadowBlurRadius() * displayScale);
    return scaled;
}
