#pragma once
// A grid of catalog tiles fed by a data source: section titles across the
// whole width, item tiles flowing in rows, and add tiles drawn as a plus.
// The view asks its data source for the tiles in order (reloadData) and
// hands selection, removal, focus (double click), add-tile clicks and drags
// of the data source's pasteboard types back to it.

#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/ui/View.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DLCatalogView;

// One tile. Its object is the library item or canvas it stands for (none
// for titles; add tiles name an item class instead).
class DLCatalogItem {
public:
    virtual ~DLCatalogItem() = default;

    // A tile of the class T.
    template <class T>
    static std::shared_ptr<T> catalogItemWithObject(const platform::ObjectPtr& object, const QString& title,
                                                   platform::Size contentSize)
    {
        auto item = std::make_shared<T>();
        item->m_object = object;
        item->m_title = title;
        item->m_contentSize = contentSize;
        return item;
    }

    const platform::ObjectPtr& object() const { return m_object; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    platform::Size contentSize() const { return m_contentSize; }
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected) { m_isSelected = selected; }
    bool isTemporary() const { return m_isTemporary; }
    void setIsTemporary(bool temporary) { m_isTemporary = temporary; }
    // Asks for a redraw; counted so that callers can tell a tile was redrawn.
    void setNeedsDisplay(bool flag = true);
    int displayRequestCount() const { return m_displayRequests; }
    // The catalog view showing the tile, set while it is laid out.
    DLCatalogView* view() const { return m_view; }
    // Where the tile lies in the view.
    platform::Rect frame() const { return m_frame; }

private:
    friend class DLCatalogView;
    platform::ObjectPtr m_object;
    QString m_title;
    platform::Size m_contentSize;
    bool m_isSelected = false;
    bool m_isTemporary = false;
    int m_displayRequests = 0;
    DLCatalogView* m_view = nullptr;
    platform::Rect m_frame;
};

class DLTitleCatalogItem : public DLCatalogItem {};
class DLLibraryCatalogItem : public DLCatalogItem {};
class DLCanvasCatalogItem : public DLCatalogItem {};

// An add tile: a circular or rounded plus; its object is the class of the
// items it adds.
class DLAddCatalogItem : public DLCatalogItem {
public:
    static std::shared_ptr<DLAddCatalogItem> addCatalogItemWithObject(const platform::ClassInfo* itemClass,
                                                                      const QString& title,
                                                                      platform::Size contentSize, bool circular);
    const platform::ClassInfo* itemClass() const { return m_itemClass; }
    bool isCircular() const { return m_circular; }

private:
    const platform::ClassInfo* m_itemClass = nullptr;
    bool m_circular = false;
};

using DLCatalogItemPtr = std::shared_ptr<DLCatalogItem>;

class DLCatalogViewDataSource {
public:
    virtual ~DLCatalogViewDataSource() = default;
    virtual std::vector<DLCatalogItemPtr> itemsForCatalogView(DLCatalogView& catalog) = 0;
    virtual void removeItems(const std::vector<DLCatalogItemPtr>& items, DLCatalogView& catalog) = 0;
    virtual void selectItem(const DLCatalogItemPtr& item, DLCatalogView& catalog) = 0;
    virtual void focusOnItem(const DLCatalogItemPtr& item, DLCatalogView& catalog) = 0;
    // Identifiers of dragged library items.
    virtual void addTemporaryItems(const QStringList& identifiers, DLCatalogView& catalog) = 0;
    virtual void removeTemporaryItemsFromCatalogView(DLCatalogView& catalog) = 0;
    virtual void commitTemporaryItemsFromCatalogView(DLCatalogView& catalog) = 0;
    virtual void addItemOfKind(const std::shared_ptr<DLAddCatalogItem>& addItem, DLCatalogView& catalog) = 0;
    virtual bool canAddSomeOfItems(const QStringList& identifiers, DLCatalogView& catalog) = 0;
    virtual QStringList pasteboardTypesForCatalogView(DLCatalogView& catalog) = 0;
};

class DLCatalogView : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLCatalogView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLCatalogView() override;

    bool isFlipped() const override { return true; }
    void setDataSource(DLCatalogViewDataSource* dataSource) { m_dataSource = dataSource; }
    DLCatalogViewDataSource* dataSource() const { return m_dataSource; }

    // Asks the data source for the tiles and lays them out in that order.
    void reloadData();
    const std::vector<DLCatalogItemPtr>& items() const { return m_items; }
    // The tile at a point of the view, or none.
    DLCatalogItemPtr itemAtPoint(platform::Point point) const;

    // A press on a tile: selects it; a double press focuses it; a press on
    // an add tile asks to add.
    void clickItem(const DLCatalogItemPtr& item, int clickCount);
    // Removes the selected tiles of library items and canvases.
    void deleteSelectedItems();
    // A drag carrying `types` (and the identifiers under the first accepted
    // type) entered, left, or was dropped.
    bool dragEntered(const QStringList& types, const QStringList& identifiers);
    void dragExited();
    void dragDropped();

    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(platform::ui::Event& event) override;
    void keyDown(platform::ui::Event& event) override;

private:
    void layoutItems();

    DLCatalogViewDataSource* m_dataSource = nullptr;
    std::vector<DLCatalogItemPtr> m_items;
    bool m_dragAccepted = false;
};
