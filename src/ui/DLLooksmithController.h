#pragma once
// The style-class panel: the document's style-class members as a catalog.
// A library item is a member when its usage is 4; a canvas of an ordinary
// desk is a drawing method when its usage is not 0. The panel lists the
// members section by section (colours, gradients, shadows, images, drawing
// canvases) with an add tile per section, takes library items dragged in
// from the library sidebar (showing them as members while the drag hovers),
// removes members and jumps to a canvas. Every change goes through the
// items' and canvases' own undoable setters.

#include "foundation/NRVNotificationCenter.h"
#include "foundation/ObjectSet.h"
#include "platform/ObjectKey.h"
#include "ui/sidebar/DLCatalogView.h"

#include <QHash>

#include <memory>

class DLCanvas;
class DLDocument;
class DLLibraryItem;

namespace platform {
class Menu;
}

// A plain view whose only behaviour is being flipped (y grows downwards).
class DLLooksmithFlippedView : public platform::ui::View {
    Q_OBJECT
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

class DLLooksmithController : public DLCatalogViewDataSource {
public:
    DLLooksmithController();
    ~DLLooksmithController() override;

    // Outlets.
    void setDocument(const std::shared_ptr<DLDocument>& document);
    void setColorCatalog(DLCatalogView* catalog);
    DLCatalogView* colorCatalog() const { return m_catalog; }

    // After the outlets are set: empty cache, titles and add tiles, reload.
    void awakeFromNib();
    // Starts observing the document's changes.
    void loadView();
    void refresh();

    // The drag types the panel accepts, in order.
    static QStringList acceptedPasteboardTypes();

    // ---- data source
    std::vector<DLCatalogItemPtr> itemsForCatalogView(DLCatalogView& catalog) override;
    void removeItems(const std::vector<DLCatalogItemPtr>& items, DLCatalogView& catalog) override;
    void selectItem(const DLCatalogItemPtr& item, DLCatalogView& catalog) override;
    void focusOnItem(const DLCatalogItemPtr& item, DLCatalogView& catalog) override;
    void addTemporaryItems(const QStringList& identifiers, DLCatalogView& catalog) override;
    void removeTemporaryItemsFromCatalogView(DLCatalogView& catalog) override;
    void commitTemporaryItemsFromCatalogView(DLCatalogView& catalog) override;
    void addItemOfKind(const std::shared_ptr<DLAddCatalogItem>& addItem, DLCatalogView& catalog) override;
    bool canAddSomeOfItems(const QStringList& identifiers, DLCatalogView& catalog) override;
    QStringList pasteboardTypesForCatalogView(DLCatalogView& catalog) override;

    // ---- the add menus (made by addItemOfKind, exposed for tests)
    std::shared_ptr<platform::Menu> addMenuForLibraryItems(const std::vector<std::shared_ptr<DLLibraryItem>>& items,
                                                           const platform::ClassInfo& itemClass);
    std::shared_ptr<platform::Menu> addMenuForCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases);
    // Menu actions.
    void didSelectLibraryItem(const std::shared_ptr<DLLibraryItem>& item);
    void didSelectCanvas(const std::shared_ptr<DLCanvas>& canvas);
    void didAddLibraryItem(const platform::ClassInfo& itemClass);

    // The ordinary desks' canvases that are drawing methods, in order.
    std::vector<std::shared_ptr<DLCanvas>> drawingCanvases() const;
    const DLObjectSet<DLLibraryItem>& temporaryItems() const { return m_temporaryItems; }
    // The cached tile of an object, or none.
    DLCatalogItemPtr cachedItemForKey(platform::ObjectKey key) const { return m_cache.value(key); }

private:
    void documentDidChange(const NRVNotification& notification);
    void trimCache();
    DLCatalogItemPtr tileForLibraryItem(const std::shared_ptr<DLLibraryItem>& item);
    DLCatalogItemPtr tileForCanvas(const std::shared_ptr<DLCanvas>& canvas);
    void popUp(const std::shared_ptr<platform::Menu>& menu, const std::shared_ptr<DLAddCatalogItem>& addItem);
    void selectTileOf(platform::ObjectKey key);

    std::weak_ptr<DLDocument> m_document;
    DLCatalogView* m_catalog = nullptr;
    QHash<platform::ObjectKey, DLCatalogItemPtr> m_cache;
    DLObjectSet<DLLibraryItem> m_temporaryItems;
    std::shared_ptr<DLTitleCatalogItem> m_colorsTitle, m_gradientsTitle, m_shadowsTitle, m_imagesTitle,
        m_drawingsTitle;
    std::shared_ptr<DLAddCatalogItem> m_colorsAdd, m_gradientsAdd, m_shadowsAdd, m_imagesAdd, m_drawingsAdd;
    NRVObserver m_observer;
};
