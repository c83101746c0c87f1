/*
 * Keeps the list of tiles the grid shows and answers the grid's requests by changing that list.
 * Where a request changes which tiles there are or their temporary state, the list is altered
 * first and `reloadData` called last, which makes the grid fetch the list again through
 * `itemsForCatalogView`. Those calls therefore re-enter the grid before they return. Counters and
 * recorded arguments stay behind for the tests to check.
 */
#pragma once
// A catalog data source for tests: it shows the tiles it is given and
// records what the grid asks of it (removals, focus, adds, drags in).

#include "ui/sidebar/DLCatalogView.h"

#include <QStringList>

#include <memory>
#include <vector>

class CatalogRecorder : public DLCatalogViewDataSource {
public:
    std::vector<DLCatalogItemPtr> tiles;
    std::vector<std::vector<DLCatalogItemPtr>> removed;
    int removals = 0;
    // When false, removed tiles are not stored in `removed`, so a test can watch a tile being
    // destroyed. `removals` counts in both cases.
    bool keepsRemovedTiles = true;
    std::vector<DLCatalogItemPtr> focused;
    std::vector<QStringList> added;
    std::vector<bool> addTilePressedDuringAdd;
    int temporaryRemovals = 0;
    int commits = 0;
    QStringList acceptable;
    // The order matters: tests offer data by index and expect the grid to try the first type
    // first.
    QStringList types{QStringLiteral("Norvane Drawlume Colors Local Drag Pasteboard Type"),
                      QStringLiteral("Norvane Drawlume Gradients Local Drag Pasteboard Type")};
    std::vector<DLCatalogItemPtr> itemsForCatalogView(DLCatalogView&) override { return tiles; }
    void removeItems(const std::vector<DLCatalogItemPtr>& items, DLCatalogView& catalog) override
    {
        ++removals;
        if (keepsRemovedTiles)
            removed.push_back(items);
        for (const auto& item : items)
            std::erase(tiles, item);
        catalog.reloadData();
    }
    void selectItem(const DLCatalogItemPtr& item, DLCatalogView&) override
    {
        for (const auto& tile : tiles)
            tile->setIsSelected(false);
        item->setIsSelected(true);
    }
    void focusOnItem(const DLCatalogItemPtr& item, DLCatalogView&) override { focused.push_back(item); }
    void addTemporaryItems(const QStringList& identifiers, DLCatalogView& catalog) override
    {
        added.push_back(identifiers);
        for (const QString& identifier : identifiers) {
            auto tile = DLCatalogItem::catalogItemWithObject<DLLibraryCatalogItem>(nullptr, identifier,
                                                                                   platform::Size(100, 100));
            tile->setIsTemporary(true);
            tiles.push_back(tile);
        }
        catalog.reloadData();
    }
    void removeTemporaryItemsFromCatalogView(DLCatalogView& catalog) override
    {
        ++temporaryRemovals;
        // Goes by the flag alone, so committed tiles stay, and a call without trial tiles only
        // counts and reloads.
        std::erase_if(tiles, [](const DLCatalogItemPtr& tile) { return tile->isTemporary(); });
        catalog.reloadData();
    }
    void commitTemporaryItemsFromCatalogView(DLCatalogView& catalog) override
    {
        ++commits;
        for (const auto& tile : tiles)
            tile->setIsTemporary(false);
        catalog.reloadData();
    }
    void addItemOfKind(const std::shared_ptr<DLAddCatalogItem>& addItem, DLCatalogView&) override
    {
        // Adds no tile; it notes the state at the moment of the call, which is gone once the click
        // is over.
        addTilePressedDuringAdd.push_back(addItem->isPressed());
    }
    bool canAddSomeOfItems(const QStringList& identifiers, DLCatalogView&) override
    {
        // One acceptable identifier is enough for the whole list, and an empty list is refused.
        for (const QString& identifier : identifiers)
            if (acceptable.contains(identifier))
                return true;
        return false;
    }
    QStringList pasteboardTypesForCatalogView(DLCatalogView&) override { return types; }
};
