/*
 * Fills a catalog with what belongs to the document's style class: colours, gradients, shadows and
 * images, then the canvases used as drawing methods. Membership lives in each model object's
 * usage; the actions here change that usage and call refresh(), which makes the catalog ask
 * itemsForCatalogView() for its tiles again. Tiles are cached by object key, so the same tile
 * survives reloads along with its selection. awakeFromNib() has to run before any tiles appear,
 * and loadView() after setDocument(), because it observes the document set at that moment.
 */
#include "ui/DLLooksmithController.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "foundation/MenuAdditions.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLShadow.h"
#include "platform/Menu.h"
#include "platform/ui/MenuAdapter.h"
#include "ui/library/DLLibraryItemMenus.h"
#include "ui/sidebar/DLCatalogItemView.h"

using platform::Size;
using platform::Value;

namespace {

constexpr Size kLooksmithTileSize(100, 100);
constexpr Size kLooksmithTitleSize(1000, 50);

// A title tile wraps no model object, so the casts in removeItems() and focusOnItem() pass it by.
std::shared_ptr<DLTitleCatalogItem> dlLooksmithTitle(const char* title)
{
    return DLCatalogItem::catalogItemWithObject<DLTitleCatalogItem>(nullptr, QString::fromLatin1(title),
                                                                    kLooksmithTitleSize);
}

} // namespace

DLLooksmithController::DLLooksmithController() = default;

DLLooksmithController::~DLLooksmithController()
{
    // The observer's callback captures this object, so it must be gone before the members are
    // destroyed.
    NRVNotificationCenter::removeObserver(m_observer);
    // Cleared only if it still points here, so a data source installed since then by someone else
    // is left in place.
    if (m_catalog && m_catalog->dataSource() == this)
        m_catalog->setDataSource(nullptr);
}

void DLLooksmithController::setDocument(const std::shared_ptr<DLDocument>& document)
{
    // Held weakly, so each method locks it and copes with a document that has closed. The change
    // observer does not move along; loadView() attaches it.
    m_document = document;
}

void DLLooksmithController::setColorCatalog(DLCatalogView* catalog)
{
    m_catalog = catalog;
    if (m_catalog)
        m_catalog->setDataSource(this);
}

void DLLooksmithController::awakeFromNib()
{
    // Cached tiles and temporary marks belong to an earlier run and are dropped before the fixed
    // tiles are made anew.
    m_cache.clear();
    m_temporaryItems = {};
    // A set m_colorsTitle is also the sign that itemsForCatalogView() may produce tiles; until
    // then it returns an empty list.
    m_colorsTitle = dlLooksmithTitle("Looksmith Colors");
    m_gradientsTitle = dlLooksmithTitle("Looksmith Gradients");
    m_shadowsTitle = dlLooksmithTitle("Looksmith Shadows");
    m_imagesTitle = dlLooksmithTitle("Looksmith Images");
    m_drawingsTitle = dlLooksmithTitle("Looksmith Drawing Methods");
    // The class info passed to each add tile is what addItemOfKind() later compares by address to
    // choose the menu.
    m_colorsAdd = DLAddCatalogItem::addCatalogItemWithObject(&DLColor::staticClassInfo(), QStringLiteral("Add Color"),
                                                             kLooksmithTileSize, true);
    m_gradientsAdd = DLAddCatalogItem::addCatalogItemWithObject(&DLGradient::staticClassInfo(),
                                                                QStringLiteral("Add Gradient"), kLooksmithTileSize,
                                                                false);
    m_shadowsAdd = DLAddCatalogItem::addCatalogItemWithObject(&DLShadow::staticClassInfo(),
                                                              QStringLiteral("Add Shadow"), kLooksmithTileSize, true);
    m_imagesAdd = DLAddCatalogItem::addCatalogItemWithObject(&DLImage::staticClassInfo(), QStringLiteral("Add Image"),
                                                             kLooksmithTileSize, false);
    m_drawingsAdd = DLAddCatalogItem::addCatalogItemWithObject(&DLCanvas::staticClassInfo(),
                                                               QStringLiteral("Add Drawing"), kLooksmithTileSize,
                                                               false);
    refresh();
}

void DLLooksmithController::loadView()
{
    // Dropping the old registration first keeps a repeated call from being notified twice, and
    // detaches from a document that has been replaced.
    NRVNotificationCenter::removeObserver(m_observer);
    if (auto document = m_document.lock())
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                           [this](const NRVNotification& n) { documentDidChange(n); });
}

void DLLooksmithController::refresh()
{
    if (m_catalog)
        m_catalog->reloadData();
}

QStringList DLLooksmithController::acceptedPasteboardTypes()
{
    // Canvases have no type here, which fits addTemporaryItems(): it looks dropped identifiers up
    // among library items alone.
    return {QStringLiteral("Norvane Drawlume Colors Local Drag Pasteboard Type"),
            QStringLiteral("Norvane Drawlume Gradients Local Drag Pasteboard Type"),
            QStringLiteral("Norvane Drawlume Shadows Local Drag Pasteboard Type"),
            QStringLiteral("Norvane Drawlume Images Local Drag Pasteboard Type")};
}

// Collects the canvases whose usage is not 0, in desk order and then canvas order within each
// desk. The result is empty once the document is gone.
std::vector<std::shared_ptr<DLCanvas>> DLLooksmithController::drawingCanvases() const
{
    std::vector<std::shared_ptr<DLCanvas>> canvases;
    auto document = m_document.lock();
    if (!document)
        return canvases;
    for (const auto& desk : document->desks()) {
        if (desk->control() != 0)
            continue; // control template desks are never drawing methods here
        for (const auto& canvas : desk->canvases())
            if (canvas->usage() != 0)
                canvases.push_back(canvas);
    }
    return canvases;
}

// Gathers the keys of what the document still holds and drops the tiles of everything else.
// Library items keep their tile even when not in the style class, but a canvas keeps it only while
// it is a drawing method. Without a document the cache empties completely.
void DLLooksmithController::trimCache()
{
    auto document = m_document.lock();
    QSet<platform::ObjectKey> live;
    if (document) {
        const auto& library = *document->library();
        for (const auto& item : library.colors())
            live.insert(item->key());
        for (const auto& item : library.gradients())
            live.insert(item->key());
        for (const auto& item : library.shadows())
            live.insert(item->key());
        for (const auto& item : library.images())
            live.insert(item->key());
    }
    for (const auto& canvas : drawingCanvases())
        live.insert(canvas->key());
    // The iterator moves on by itself only when the tile stays; erase() already returns the next
    // position, and the erased one is no longer valid.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (live.contains(it.key()))
            ++it;
        else
            it = m_cache.erase(it);
    }
}

DLCatalogItemPtr DLLooksmithController::tileForLibraryItem(const std::shared_ptr<DLLibraryItem>& item)
{
    // value() gives a null pointer for an unknown key, which is the cue to make the tile. Name and
    // size are taken at that moment; documentDidChange() brings later renames into the cached
    // tile.
    DLCatalogItemPtr tile = m_cache.value(item->key());
    if (!tile) {
        tile = DLCatalogItem::catalogItemWithObject<DLLibraryCatalogItem>(item, item->name(), kLooksmithTileSize);
        m_cache.insert(item->key(), tile);
    }
    // Set on every request because the tile outlives the drag that made the item temporary.
    tile->setIsTemporary(m_temporaryItems.contains(item.get()));
    return tile;
}

DLCatalogItemPtr DLLooksmithController::tileForCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLCatalogItemPtr tile = m_cache.value(canvas->key());
    if (!tile) {
        // A canvas tile takes the canvas's own size, where library items share one fixed tile
        // size.
        tile = DLCatalogItem::catalogItemWithObject<DLCanvasCatalogItem>(canvas, canvas->name(), canvas->size());
        m_cache.insert(canvas->key(), tile);
    }
    tile->setIsTemporary(false);
    return tile;
}

std::vector<DLCatalogItemPtr> DLLooksmithController::itemsForCatalogView(DLCatalogView&)
{
    std::vector<DLCatalogItemPtr> tiles;
    auto document = m_document.lock();
    // Without a document, or before awakeFromNib() has made the titles, the catalog stays empty.
    if (!document || !m_colorsTitle)
        return tiles;
    const auto& library = *document->library();
    // Adds one kind's run of tiles. With three colours of which one is in the style class, it
    // yields the title, one colour tile and the add tile; with none, title and add tile still
    // show.
    auto section = [&](const DLCatalogItemPtr& title, const auto& items, const DLCatalogItemPtr& add) {
        tiles.push_back(title);
        trimCache();
        for (const auto& item : items)
            if (item->usage() == DLLibraryItem::UsageStyleClass)
                tiles.push_back(tileForLibraryItem(item));
        tiles.push_back(add);
    };
    section(m_colorsTitle, library.colors(), m_colorsAdd);
    section(m_gradientsTitle, library.gradients(), m_gradientsAdd);
    section(m_shadowsTitle, library.shadows(), m_shadowsAdd);
    section(m_imagesTitle, library.images(), m_imagesAdd);
    tiles.push_back(m_drawingsTitle);
    trimCache();
    const auto drawings = drawingCanvases();
    for (const auto& canvas : drawings)
        tiles.push_back(tileForCanvas(canvas));
    // The add tile is offered while the two counts differ: with five canvases and three drawings
    // it shows, with five and five it does not.
    if (drawings.size() != document->allCanvases().size())
        tiles.push_back(m_drawingsAdd);
    return tiles;
}

void DLLooksmithController::removeItems(const std::vector<DLCatalogItemPtr>& items, DLCatalogView&)
{
    // Taking a tile out just resets its object's usage; the colour or canvas itself stays in the
    // document. Tiles that wrap neither kind are ignored.
    for (const auto& tile : items) {
        if (auto item = std::dynamic_pointer_cast<DLLibraryItem>(tile->object()))
            item->setUsage(DLLibraryItem::UsageLocal);
        else if (auto canvas = std::dynamic_pointer_cast<DLCanvas>(tile->object()))
            canvas->setUsage(0);
    }
    refresh();
}

void DLLooksmithController::selectItem(const DLCatalogItemPtr& item, DLCatalogView& catalog)
{
    // Rebuilding the list reaches the tiles on screen because the cache returns the same objects.
    // All are deselected before one is chosen, so at most one stays selected, and a null item
    // simply clears the selection.
    for (const auto& tile : itemsForCatalogView(catalog)) {
        tile->setIsSelected(false);
        tile->setNeedsDisplay(true);
    }
    if (item) {
        item->setIsSelected(true);
        item->setNeedsDisplay(true);
    }
}

void DLLooksmithController::focusOnItem(const DLCatalogItemPtr& item, DLCatalogView&)
{
    // Only canvas tiles can be focused on; for a library item or a missing tile the cast gives
    // null and nothing happens.
    auto canvas = item ? std::dynamic_pointer_cast<DLCanvas>(item->object()) : nullptr;
    auto document = m_document.lock();
    if (!canvas || !document)
        return;
    auto desk = canvas->desk();
    if (!desk)
        return;
    // From the outside in: the desk is selected first, then the canvas within it, and the canvas
    // area is shown before the window is asked to focus there.
    document->setSelectedDesk(desk);
    desk->setSelectedCanvases(DLDesk::CanvasSet{canvas});
    document->setShowCanvas(true);
    document->windowSupport().focusOnCanvas(canvas, 0.1);
}

bool DLLooksmithController::canAddSomeOfItems(const QStringList& identifiers, DLCatalogView&)
{
    auto document = m_document.lock();
    if (!document)
        return false;
    // One item that would really join is enough. Identifiers unknown to this library are skipped,
    // so with one item already in the style class and one local item the answer is true.
    for (const QString& identifier : identifiers) {
        auto item = document->library()->itemWithIdentifier(identifier);
        if (item && item->usage() != DLLibraryItem::UsageStyleClass)
            return true;
    }
    return false;
}

void DLLooksmithController::addTemporaryItems(const QStringList& identifiers, DLCatalogView&)
{
    auto document = m_document.lock();
    if (!document)
        return;
    // A set, because two dropped gradients may share a colour, which should be handled once.
    DLObjectSet<DLLibraryItem> collected;
    for (const QString& identifier : identifiers) {
        auto item = document->library()->itemWithIdentifier(identifier);
        if (!item)
            continue;
        collected.insert(item);
        // Whatever an item is built on joins the style class with it, so a gradient does not
        // arrive without its colours.
        for (const auto& used : item->transitivelyUsedLibraryItems())
            collected.insert(used);
    }
    // Must be worked out before the usages change below, as afterwards no item would still be
    // local. Dropping a local gradient whose colour is already in the style class records only the
    // gradient, so cancelling leaves the colour where it was.
    m_temporaryItems = {};
    for (const auto& item : collected)
        if (item->usage() == DLLibraryItem::UsageLocal)
            m_temporaryItems.insert(item);
    for (const auto& item : collected)
        item->setUsage(DLLibraryItem::UsageStyleClass);
    refresh();
}

void DLLooksmithController::removeTemporaryItemsFromCatalogView(DLCatalogView&)
{
    // The member is emptied before the usages change, so that any tile requested in the meantime
    // is no longer marked temporary.
    const auto items = m_temporaryItems;
    m_temporaryItems = {};
    for (const auto& item : items)
        item->setUsage(DLLibraryItem::UsageLocal);
    refresh();
}

void DLLooksmithController::commitTemporaryItemsFromCatalogView(DLCatalogView&)
{
    // The items already joined the style class in addTemporaryItems(); keeping them just means
    // forgetting that they were provisional.
    m_temporaryItems = {};
    refresh();
}

QStringList DLLooksmithController::pasteboardTypesForCatalogView(DLCatalogView&)
{
    return acceptedPasteboardTypes();
}

// MARK: add menus

std::shared_ptr<platform::Menu>
DLLooksmithController::addMenuForLibraryItems(const std::vector<std::shared_ptr<DLLibraryItem>>& items,
                                              const platform::ClassInfo& itemClass)
{
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Library Item Add Menu"));
    menu->setShowsStateColumn(true);
    menu->setFont(QString(), 11);
    // Offers the items not yet in the style class, since the others already have a tile.
    for (const auto& item : items) {
        if (item->usage() == DLLibraryItem::UsageStyleClass)
            continue;
        auto entry = menu->addItem(item->name());
        entry->setRepresentedObject(Value(std::static_pointer_cast<platform::Object>(item)));
        // Each entry shows what it adds, as the library's own menus do.
        entry->setIconName(DLLibraryItemMenus::thumbnailImageNameForLibraryItem(*item));
        // The action holds its item weakly, and a choice whose item has since gone is ignored.
        std::weak_ptr<DLLibraryItem> weak = item;
        entry->setAction([this, weak](platform::MenuItem&) {
            if (auto chosen = weak.lock())
                didSelectLibraryItem(chosen);
        });
    }
    foundation::addSeparatorItemIfNeeded(*menu);
    QString kind;
    // Classes are told apart by the address of their class info. Anything that is not one of the
    // first three is labelled an image, so a new kind needs its own branch here as well as in
    // addItemOfKind() and didAddLibraryItem().
    if (&itemClass == &DLColor::staticClassInfo())
        kind = QStringLiteral("Color");
    else if (&itemClass == &DLGradient::staticClassInfo())
        kind = QStringLiteral("Gradient");
    else if (&itemClass == &DLShadow::staticClassInfo())
        kind = QStringLiteral("Shadow");
    else
        kind = QStringLiteral("Image");
    auto add = menu->addItem(QStringLiteral("Add New %1...").arg(kind));
    // Captured as a pointer because the action runs after this call has returned, when the
    // reference parameter is out of scope.
    const platform::ClassInfo* cls = &itemClass;
    add->setAction([this, cls](platform::MenuItem&) { didAddLibraryItem(*cls); });
    return menu;
}

std::shared_ptr<platform::Menu>
DLLooksmithController::addMenuForCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases)
{
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Canvas Add Menu"));
    menu->setShowsStateColumn(true);
    menu->setFont(QString(), 11);
    // Lists only canvases that are not drawing methods yet. Unlike the library menus there is no
    // entry for making a new one.
    for (const auto& canvas : canvases) {
        if (canvas->usage() != 0)
            continue;
        auto entry = menu->addItem(canvas->name());
        entry->setRepresentedObject(Value(std::static_pointer_cast<platform::Object>(canvas)));
        std::weak_ptr<DLCanvas> weak = canvas;
        entry->setAction([this, weak](platform::MenuItem&) {
            if (auto chosen = weak.lock())
                didSelectCanvas(chosen);
        });
    }
    return menu;
}

void DLLooksmithController::popUp(const std::shared_ptr<platform::Menu>& menu,
                                  const std::shared_ptr<DLAddCatalogItem>& addItem)
{
    if (!m_catalog)
        return;
    // Centred across the add tile, its top half its own height below the
    // tile's centre, so it hangs below the tile as a pop-up does (the catalog
    // view is flipped, as Qt's coordinates are: down is +y).
    const platform::Rect frame = addItem->view() ? addItem->view()->frame() : platform::Rect();
    const QPoint centre(int(frame.midX()), int(frame.midY()));
    // The position depends on the menu's size, so it is given as a function. For a tile centred at
    // (150, 250) and a menu of 80 by 60 it returns (110, 280).
    platform::ui::popUpMenu(
        menu, nullptr,
        [centre](const QSize& size) { return centre + QPoint(-size.width() / 2, size.height() / 2); },
        m_catalog);
}

void DLLooksmithController::addItemOfKind(const std::shared_ptr<DLAddCatalogItem>& addItem, DLCatalogView&)
{
    auto document = m_document.lock();
    if (!document || !addItem || !addItem->itemClass())
        return;
    const platform::ClassInfo* cls = addItem->itemClass();
    const auto& library = *document->library();
    // A vector of colour pointers does not convert to a vector of base-class pointers, so the list
    // is copied element by element; the items themselves stay shared.
    auto asItems = [](const auto& list) {
        return std::vector<std::shared_ptr<DLLibraryItem>>(list.begin(), list.end());
    };
    if (cls == &DLColor::staticClassInfo())
        popUp(addMenuForLibraryItems(asItems(library.colors()), *cls), addItem);
    else if (cls == &DLGradient::staticClassInfo())
        popUp(addMenuForLibraryItems(asItems(library.gradients()), *cls), addItem);
    else if (cls == &DLShadow::staticClassInfo())
        popUp(addMenuForLibraryItems(asItems(library.shadows()), *cls), addItem);
    else if (cls == &DLImage::staticClassInfo())
        popUp(addMenuForLibraryItems(asItems(library.images()), *cls), addItem);
    else if (cls == &DLCanvas::staticClassInfo())
        popUp(addMenuForCanvases(document->allCanvases()), addItem);
}

void DLLooksmithController::selectTileOf(platform::ObjectKey key)
{
    if (!m_catalog)
        return;
    // Finds a tile only once itemsForCatalogView() has made it, which is why callers refresh
    // first. A missing tile leaves the current selection alone.
    if (auto tile = m_cache.value(key))
        selectItem(tile, *m_catalog);
}

void DLLooksmithController::didSelectLibraryItem(const std::shared_ptr<DLLibraryItem>& item)
{
    // The usage has to change before the reload, because itemsForCatalogView() picks its tiles by
    // it.
    item->setUsage(DLLibraryItem::UsageStyleClass);
    refresh();
    selectTileOf(item->key());
}

void DLLooksmithController::didSelectCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    // drawingCanvases() accepts any usage other than 0, so this is enough to give the canvas a
    // tile.
    canvas->setUsage(1);
    refresh();
    selectTileOf(canvas->key());
}

void DLLooksmithController::didAddLibraryItem(const platform::ClassInfo& itemClass)
{
    auto document = m_document.lock();
    if (!document)
        return;
    auto& library = *document->library();
    // Stays null for a class outside the four below, DLCanvas included, and the method then ends
    // without changing anything.
    std::shared_ptr<DLLibraryItem> item;
    if (&itemClass == &DLColor::staticClassInfo())
        item = library.addColorWithName(QStringLiteral("Color"), platform::Color::blackColor());
    else if (&itemClass == &DLGradient::staticClassInfo())
        item = library.addGradientWithName(QStringLiteral("Gradient"), library.blackColor(), library.whiteColor());
    else if (&itemClass == &DLShadow::staticClassInfo())
        item = library.addShadowWithName(QStringLiteral("Shadow"), library.blackColor(), 3, -3, 5, 1);
    else if (&itemClass == &DLImage::staticClassInfo())
        item = library.addImageWithName(QStringLiteral("Image"));
    if (!item)
        return;
    // Set before the notification goes out, so whoever opens an editor for the item already finds
    // it in the style class.
    item->setUsage(DLLibraryItem::UsageStyleClass);
    platform::ValueDictionary info;
    info.insert(Value(QStringLiteral("item")), Value(std::static_pointer_cast<platform::Object>(item)));
    // Posted with the document as its object, so observers can listen for one document alone; the
    // new item travels under the key "item".
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLEditLibraryItemNotification"),
                                                std::static_pointer_cast<platform::Object>(document), info);
    refresh();
    selectTileOf(item->key());
}

// MARK: document changes

void DLLooksmithController::documentDidChange(const NRVNotification& notification)
{
    auto changes = notification.userInfo.value(QStringLiteral("changes")).objectAs<DLDocumentChanges>();
    if (!changes)
        return;
    // These changes can alter which tiles exist or their order, so the whole list is rebuilt. A
    // library item's new name or value, or a canvas's new content, needs no reload and is applied
    // to the cached tile below.
    if (!changes->libraryClassesWithChangedStructure().isEmpty() || !changes->libraryItemsWithChangedUsage().isEmpty()
        || !changes->canvasesWithChangedStructure().isEmpty() || !changes->desksWithChangedStructure().isEmpty()
        || changes->desksStructureDidChange() || !changes->canvasesWithChangedName().isEmpty()
        || !changes->canvasesWithChangedUsage().isEmpty())
        refresh();
    // Updates a tile in place if one is cached; items without a tile, or of other classes such as
    // variables, are passed over.
    auto retitle = [this](const std::shared_ptr<DLLibraryItem>& item) {
        if (!item->isKindOf(DLColor::staticClassInfo()) && !item->isKindOf(DLGradient::staticClassInfo())
            && !item->isKindOf(DLShadow::staticClassInfo()) && !item->isKindOf(DLImage::staticClassInfo()))
            return;
        if (auto tile = m_cache.value(item->key())) {
            tile->setNeedsDisplay(true);
            tile->setTitle(item->name());
        }
    };
    for (const auto& item : changes->libraryItemsWithChangedName())
        retitle(item);
    // A changed value leaves the name alone, but the tile's picture is out of date and has to be
    // redrawn.
    for (const auto& item : changes->libraryItemsWithChangedValue())
        retitle(item);
    auto retitleCanvas = [this](const std::shared_ptr<DLCanvas>& canvas) {
        // Unlike retitle, this makes a tile when none is cached. One made for a canvas that is not
        // a drawing method stays off the catalog, and trimCache() drops it at the next reload.
        const auto tile = tileForCanvas(canvas);
        tile->setNeedsDisplay(true);
        tile->setTitle(canvas->name());
    };
    for (const auto& canvas : changes->canvasesWithChangedName())
        retitleCanvas(canvas);
    for (const auto& canvas : changes->canvasesWithChangedContent())
        retitleCanvas(canvas);
}
