#pragma once
// The one data source of the sidebar's four library outlines (colours,
// gradients, shadows, images) and the source of every drag out of them.
//
// The rows come from the sidebar controller, which keeps the tree it last
// showed so that animated batches stay in step. What this object adds is
// drag and drop:
// - writing: a drag out of a view carries the identifier array under the
//   view's local drag type (DLLibraryDragTypes.h), the library archive of
//   the items and all they use, the first colour as a platform colour, and
//   (unless Command is held) the colours' code expressions as text, one per
//   line after a leading line feed;
// - validation: which drops a view takes (reorder, re-parent a colour,
//   colours into a new gradient or shadow, Option copies, items from
//   another document, a platform colour, image and swatch files), with the
//   proposal retargeted beside a colour row or between root rows;
// - acceptance: the drop as one change of the library.
//
// "From self" is decided by the dragging session's source, never by what
// a drop event says. The library archive on a drag is decoded once per
// session (by sequence number), defensively: bad bytes count as no items.

#include "platform/Color.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/OutlineView.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class DLColor;
class DLDocument;
class DLLibraryItem;
class DLLibraryOutlineView;
class DLLibrarySidebarViewController;

class DLLibraryOutlineViewDataSource : public platform::ui::OutlineViewDataSource,
                                       public platform::ui::DraggingSource {
public:
    using ItemList = std::vector<std::shared_ptr<DLLibraryItem>>;

    explicit DLLibraryOutlineViewDataSource(DLLibrarySidebarViewController* controller = nullptr);
    ~DLLibraryOutlineViewDataSource() override;

    DLLibrarySidebarViewController* libraryViewController() const { return m_controller; }
    void setLibraryViewController(DLLibrarySidebarViewController* controller) { m_controller = controller; }
    std::shared_ptr<DLDocument> document() const;

    // ---- flags (the views' drop indicators ask them)
    bool isDragging() const { return m_isDragging; }
    bool isColorDropAcceptable() const { return m_isColorDropAcceptable; }
    bool isGradientDropAcceptable() const { return m_isGradientDropAcceptable; }
    bool isShadowDropAcceptable() const { return m_isShadowDropAcceptable; }
    bool isImageDropAcceptable() const { return m_isImageDropAcceptable; }
    // The flag of the view's kind; NO for a view of no kind.
    bool isDropAcceptable(const platform::ui::OutlineView& view) const;
    const ItemList& draggedItems() const { return m_draggedItems; }
    void setDraggedItems(ItemList items) { m_draggedItems = std::move(items); }

    bool isColorOutlineView(const platform::ui::OutlineView& view) const;
    bool isGradientOutlineView(const platform::ui::OutlineView& view) const;
    bool isShadowOutlineView(const platform::ui::OutlineView& view) const;
    bool isImageOutlineView(const platform::ui::OutlineView& view) const;

    // ---- tree
    qsizetype numberOfChildrenOfItem(platform::ui::OutlineView& outline, const platform::ObjectPtr& item) override;
    platform::ObjectPtr childOfItem(platform::ui::OutlineView& outline, qsizetype index,
                                    const platform::ObjectPtr& item) override;
    bool isItemExpandable(platform::ui::OutlineView& outline, const platform::ObjectPtr& item) override;
    platform::Value objectValueForTableColumn(platform::ui::OutlineView& outline, platform::ui::TableColumn* column,
                                              const platform::ObjectPtr& item) override;
    void setObjectValue(platform::ui::OutlineView& outline, const platform::Value& value,
                        platform::ui::TableColumn* column, const platform::ObjectPtr& item) override;
    // −1 when absent.
    qsizetype indexOfChild(platform::ui::OutlineView& outline, const platform::ObjectPtr& child,
                           const platform::ObjectPtr& item);
    // The item's last descendant in row order (the item itself without children).
    platform::ObjectPtr lastItemOfTree(platform::ui::OutlineView& outline, const platform::ObjectPtr& item);

    // The colours of the array whose parent is `color` (null: the basic colours).
    static qsizetype numberOfChildrenOfColor(const DLLibraryItem* color, const ItemList& array);
    static std::shared_ptr<DLLibraryItem> childOfColor(const DLLibraryItem* color, qsizetype index,
                                                       const ItemList& array);

    // ---- drags
    // Puts the items on the pasteboard (see above); always true.
    bool writeItems(platform::ui::OutlineView& view, const ItemList& items, platform::Pasteboard& pasteboard);
    // Writes the items and starts a session from the view with this object
    // as its source.
    std::shared_ptr<platform::ui::DraggingSession> beginDraggingItems(platform::ui::OutlineView& view,
                                                                      const ItemList& items,
                                                                      const platform::Point& point);
    platform::ui::DragOperation validateDrop(platform::ui::OutlineView& outline, platform::ui::DraggingInfo* info,
                                             const platform::ObjectPtr& item, qsizetype childIndex) override;
    bool acceptDrop(platform::ui::OutlineView& outline, platform::ui::DraggingInfo* info,
                    const platform::ObjectPtr& item, qsizetype childIndex) override;

    // ---- DraggingSource
    platform::ui::DragOperation sourceOperationMaskForDraggingContext(platform::ui::DraggingSession& session,
                                                                      platform::ui::DraggingContext context) override;
    void draggingSessionWillBeginAtPoint(platform::ui::DraggingSession& session, const QPointF& point) override;
    void draggingSessionEndedAtPoint(platform::ui::DraggingSession& session, const QPointF& point,
                                     platform::ui::DragOperation operation) override;

    // A platform colour on a pasteboard: in-process the exact sRGB
    // components, for other programs four 16-bit channels (RGBA) under the
    // colour type. Reading takes either; other bytes give none.
    static void writeColor(const platform::Color& color, platform::Pasteboard& pasteboard);
    static std::optional<platform::Color> readColor(const platform::Pasteboard& pasteboard);

    // What a drop offers, as validation and acceptance read it.
    struct DropFacts {
        bool platformColor = false;
        bool fromSelf = false;
        bool libraryFromOutside = false;
        int colors = 0, gradients = 0, shadows = 0, images = 0;
        bool localColors = false, localGradients = false, localShadows = false, localImages = false;
        bool imageFiles = false, swatchFiles = false;
    };
    DropFacts dropFacts(platform::ui::OutlineView& view, platform::ui::DraggingInfo& info);

private:
    enum class Kind { None, Colors, Gradients, Shadows, Images };
    Kind kindOfView(const platform::ui::OutlineView& view) const;
    ItemList listOfKind(Kind kind) const;
    void setFlagsForKind(Kind kind);
    // Item counts of the library archive on the drag, decoded once per session.
    void countLibraryItems(platform::ui::DraggingInfo& info, DropFacts& facts);

    DLLibrarySidebarViewController* m_controller;
    bool m_isDragging = false;
    bool m_isColorDropAcceptable = false;
    bool m_isGradientDropAcceptable = false;
    bool m_isShadowDropAcceptable = false;
    bool m_isImageDropAcceptable = false;
    ItemList m_draggedItems;
    int m_countedSequence = -1;
    std::array<int, 4> m_counts{};
};
