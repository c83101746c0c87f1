// The document's registry of symbol providers: look-up by provider key with
// a lazily built key cache, the cycle guard and the providers menu.

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/library/DLSymbolProviderID.h"
#include "platform/ImageRegistry.h"
#include "platform/Menu.h"

std::vector<std::shared_ptr<DLCanvas>> DLDocument::allSymbolProviders() const
{
    std::vector<std::shared_ptr<DLCanvas>> providers;
    for (const auto& desk : m_desks)
        for (const auto& canvas : desk->canvases())
            if (canvas->isAvailableAsSymbol())
                providers.push_back(canvas);
    return providers;
}

std::shared_ptr<DLCanvas> DLDocument::symbolProviderWithIDKey(const QString& key)
{
    // The cache is filled on the first look-up and answers later ones until it is reset. Canvases
    // without a provider ID are left out, so no key can find them.
    if (!m_symbolProviderCache) {
        SymbolProviderCache cache;
        for (const auto& provider : allSymbolProviders())
            if (const auto id = provider->symbolProviderID())
                cache.insert(id->key(), provider);
        m_symbolProviderCache = std::move(cache);
    }
    // The entry is locked on the way out, so a canvas that has since been destroyed gives null,
    // just as an unknown key does.
    const auto it = m_symbolProviderCache->constFind(key);
    return it == m_symbolProviderCache->constEnd() ? nullptr : it->lock();
}

std::shared_ptr<DLCanvas> DLDocument::symbolProviderWithID(const std::shared_ptr<const DLSymbolProviderID>& providerID)
{
    return providerID ? symbolProviderWithIDKey(providerID->key()) : nullptr;
}

DLObjectSet<DLCanvas> DLDocument::validSymbolProvidersForCanvas(const std::shared_ptr<DLCanvas>& canvas) const
{
    DLObjectSet<DLCanvas> valid;
    // A provider is refused when it is the canvas itself or already uses the canvas. If A uses B,
    // offering A to B would let B contain itself through A.
    for (const auto& provider : allSymbolProviders())
        if (provider != canvas && !provider->usedSymbolProviders().contains(canvas))
            valid.insert(provider);
    return valid;
}

QHash<platform::ObjectKey, DLObjectSet<DLCanvas>> DLDocument::validSymbolProvidersForCanvases(
    const std::vector<std::shared_ptr<DLCanvas>>& canvases) const
{
    QHash<platform::ObjectKey, DLObjectSet<DLCanvas>> valid;
    for (const auto& provider : allSymbolProviders()) {
        // Asked once per provider rather than once per pair: 10 providers and 5 canvases take 10
        // calls, not 50. A canvas for which no provider is valid gets no entry in the result, not
        // an empty set.
        const auto used = provider->usedSymbolProviders();
        for (const auto& canvas : canvases)
            if (provider != canvas && !used.contains(canvas))
                valid[canvas->key()].insert(provider);
    }
    return valid;
}

namespace {

// The canvas's symbol picture under a name of its own, registered anew each
// time a menu is built, so the menu shows the canvas as it looks now.
QString symbolThumbnailImageName(DLCanvas& canvas)
{
    const QString name = QStringLiteral("DLSymbolThumbnail.%1").arg(quint64(canvas.key()));
    platform::registerImageNamed(name, canvas.symbolThumbnail());
    return name;
}

} // namespace

// A null set means no filter, whereas an empty set gives an empty menu.
std::shared_ptr<platform::Menu> DLDocument::menuWithSymbolProviders(const DLObjectSet<DLCanvas>* providers) const
{
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Symbol Providers Menu"));
    menu->setShowsStateColumn(false);
    for (const auto& desk : m_desks) {
        std::shared_ptr<platform::Menu> submenu;
        for (const auto& canvas : desk->canvases()) {
            if (providers && !providers->contains(canvas))
                continue;
            // The submenu is made at the desk's first accepted canvas, so a desk with none adds no
            // item.
            if (!submenu) {
                submenu = std::make_shared<platform::Menu>(QStringLiteral("Desk Submenu"));
                submenu->setShowsStateColumn(false);
                auto deskItem = menu->addItem(desk->name());
                deskItem->setSubmenu(submenu);
            }
            auto item = submenu->addItem(canvas->name());
            if (const auto id = canvas->symbolProviderID())
                item->setRepresentedObject(platform::Value(std::const_pointer_cast<DLSymbolProviderID>(id)));
            item->setIconName(symbolThumbnailImageName(*canvas));
        }
    }
    // With a single desk listed, its submenu is returned in place of the outer menu, sparing the
    // user one level. It is detached first because the outer menu and its item are dropped here.
    // With three desks of which one has matches, the result is that desk's canvases directly.
    if (menu->numberOfItems() == 1) {
        const auto only = menu->itemAtIndex(0);
        auto submenu = only->submenu();
        only->setSubmenu(nullptr);
        return submenu;
    }
    return menu;
}
