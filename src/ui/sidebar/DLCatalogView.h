#pragma once
// A white, flipped grid of catalog tiles (DLCatalogItem.h) flowing in rows,
// left to right and top to bottom. It knows nothing of what the tiles stand
// for: it gets them from a data source and hands every user action on them
// back to it (selection, removal with Delete or by dragging a tile out,
// focusing with a double click, the add tiles, and library items dragged in
// from the sidebar, shown as half-transparent tiles while the drag hovers).
// Section titles are tiles as wide as the grid less its margins, so each
// stands in a row of its own.
//
// The grid never reloads by itself: every data-source method that changes
// the collection ends by sending reloadData.
//
// Main thread only.

#include "platform/Geometry.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/View.h"
#include "ui/sidebar/DLCatalogItem.h"

#include <QStringList>

#include <memory>
#include <vector>

class DLCatalogView;

class DLCatalogViewDataSource {
public:
    virtual ~DLCatalogViewDataSource() = default;
    // The tiles in display order; the same tile objects for unchanged model
    // objects (kept tiles keep their selection, new ones start deselected).
    virtual std::vector<DLCatalogItemPtr> itemsForCatalogView(DLCatalogView& catalog) = 0;
    // Delete with the selected tiles (possibly none), or one tile dragged out.
    virtual void removeItems(const std::vector<DLCatalogItemPtr>& items, DLCatalogView& catalog) = 0;
    // Makes this tile the only selected one and redraws what changed.
    virtual void selectItem(const DLCatalogItemPtr& item, DLCatalogView& catalog) = 0;
    virtual void focusOnItem(const DLCatalogItemPtr& item, DLCatalogView& catalog) = 0;
    // Identifiers of dragged library items, put in on trial while the drag
    // hovers; taken out when it leaves, kept when it is dropped.
    virtual void addTemporaryItems(const QStringList& identifiers, DLCatalogView& catalog) = 0;
    virtual void removeTemporaryItemsFromCatalogView(DLCatalogView& catalog) = 0;
    virtual void commitTemporaryItemsFromCatalogView(DLCatalogView& catalog) = 0;
    // A press on an add tile (the tile names the kind).
    virtual void addItemOfKind(const std::shared_ptr<DLAddCatalogItem>& addItem, DLCatalogView& catalog) = 0;
    // Whether one of the identifiers names an item not yet in the collection.
    virtual bool canAddSomeOfItems(const QStringList& identifiers, DLCatalogView& catalog) = 0;
    // The drag types to accept, in order of preference.
    virtual QStringList pasteboardTypesForCatalogView(DLCatalogView& catalog) = 0;
};

// Where the flow layout puts tiles of the given sizes in a grid `width`
// wide: 30-point margins at the left and top, 10 points between tiles and
// rows; a tile joins a row only while its right edge stays strictly left of
// width − 40; tiles are centred vertically in their row, tops rounded to
// whole points. `height` is at least 100: the bottom of the last row plus 10.
struct DLCatalogLayout {
    std::vector<platform::Rect> frames;
    double height = 100;
};
DLCatalogLayout DLCatalogFlowLayout(const std::vector<platform::Size>& sizes, double width);

class DLCatalogView : public platform::ui::View, public platform::ui::DraggingDestination {
    Q_OBJECT
public:
    // How long kept tiles take to glide to their new places (on screen).
    static constexpr double kGlideSeconds = 0.2;

    explicit DLCatalogView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLCatalogView() override;

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    // Registers the grid for the data source's drag types (connect the data
    // source first).
    void awakeFromNib();
    void drawRect(const platform::Rect& dirtyRect) override;
    void resizeSubviewsWithOldSize(platform::Size oldSize) override;

    // Places the tiles' views and sets the grid's height.
    void updateItemLayout();
    // Replaces the tiles: views of tiles that left are removed, new tiles
    // start deselected, kept tiles keep their state; then the layout runs.
    void setItems(const std::vector<DLCatalogItemPtr>& items);
    void reloadData();
    const std::vector<DLCatalogItemPtr>& items() const { return m_items; }

    // Tile actions, handed to the data source.
    void removeItem(const DLCatalogItemPtr& item);
    void selectItem(const DLCatalogItemPtr& item);
    void addItemOfKind(const std::shared_ptr<DLAddCatalogItem>& addItem);
    // The selected tiles in display order, also when there are none.
    void removeSelectedItems();
    void focusOnItem(const DLCatalogItemPtr& item);

    // Delete and Forward Delete remove the selected tiles; other keys go on.
    void keyDown(platform::ui::Event& event) override;
    void doCommandBySelector(const QString& selector) override;

    // ---- drag destination
    platform::ui::DragOperation draggingEntered(platform::ui::DraggingInfo& info) override;
    // The answer given on entry holds while the drag moves inside.
    platform::ui::DragOperation draggingUpdated(platform::ui::DraggingInfo& info) override;
    void draggingExited(platform::ui::DraggingInfo* info) override;
    bool performDragOperation(platform::ui::DraggingInfo& info) override;

    void setDataSource(DLCatalogViewDataSource* dataSource) { m_dataSource = dataSource; }
    DLCatalogViewDataSource* dataSource() const { return m_dataSource; }

private:
    DLCatalogViewDataSource* m_dataSource = nullptr;
    std::vector<DLCatalogItemPtr> m_items;
    platform::ui::DragOperation m_entryOperation = platform::ui::DragOperationFlag::None;
    bool m_layingOut = false;
};
