#pragma once
// The outline of one of the sidebar's library sections (colours, gradients,
// shadows, images): one visible column of icon cells (thumbnail and name),
// every item always expanded and no disclosure triangles, the theme's
// background, selection and drop indicator, the Delete keys and the edit
// commands handed to the sidebar, and update batches that a full reload
// cannot interrupt.
//
// Batches: beginUpdates while a batch is open is a broken precondition
// ("can't call beginUpdates while updates are in progress"); reloadData is
// ignored inside a batch; after endUpdates and after every reload the owner
// re-caches what the view shows (syncCachedContentHierarchiesForOutlineView).
//
// applyLibraryEdits applies the insert, move and remove edits of one
// animated structure change (DLLibraryOutlineEdits.h) to the rows.

#include "ui/library/DLLibraryOutlineEdits.h"
#include "ui/library/DLTableView.h"

#include "platform/ui/OutlineView.h"

class DLDocument;
class DLLibraryOutlineView;
namespace platform {
class Image;
class Menu;
}

// What the view asks of the sidebar controller.
class DLLibraryOutlineViewOwner {
public:
    virtual ~DLLibraryOutlineViewOwner() = default;
    virtual void removeItemFromTableView(platform::ui::TableView& view) = 0;
    virtual std::shared_ptr<platform::Menu> contextualMenuForTableView(platform::ui::TableView& view) = 0;
    virtual void syncCachedContentHierarchiesForOutlineView(DLLibraryOutlineView& view) = 0;
    virtual std::shared_ptr<DLDocument> document() const = 0;
    // A drag that started in one of the sidebar's sections is under way.
    virtual bool isLibraryDragInProgress() const { return false; }
    // The running drag may be dropped on this view.
    virtual bool isDropAcceptable(const DLLibraryOutlineView& view) const { (void)view; return false; }
};

// A text cell with a thumbnail before the text.
class DLIconTextFieldCell : public DLTextFieldCell {
public:
    DLIconTextFieldCell() = default;
    std::unique_ptr<platform::ui::Cell> copy() const override;

    // The copy shares the image.
    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<platform::Image> image) { m_image = std::move(image); }
    platform::Point imageOffset() const { return m_imageOffset; }
    void setImageOffset(platform::Point offset) { m_imageOffset = offset; }

    // Where the thumbnail and the text go in a cell frame.
    platform::Rect imageRectForFrame(const platform::Rect& frame) const;
    platform::Rect textRectForFrame(const platform::Rect& frame) const;
    void drawInteriorWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;

private:
    std::shared_ptr<platform::Image> m_image;
    platform::Point m_imageOffset;
};

class DLLibraryOutlineView : public platform::ui::OutlineView {
    Q_OBJECT
public:
    static constexpr double rowHeightPoints = 24;
    static constexpr double indentationPoints = 21;

    explicit DLLibraryOutlineView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLLibraryOutlineView() override;

    DLLibraryOutlineViewOwner* libraryViewController() const { return m_owner; }
    void setLibraryViewController(DLLibraryOutlineViewOwner* owner) { m_owner = owner; }
    // Set-up once the data source is in place: expands everything, sets the
    // row metrics and reloads.
    void awakeFromNib();

    // ---- batches and reloads
    bool isBeingUpdated() const { return m_isBeingUpdated; }
    void beginUpdates();
    void endUpdates();
    void reloadData() override;
    // Inside a batch: the edits in order (each asks the data source for the
    // rows it inserts).
    void applyLibraryEdits(const std::vector<DLLibraryOutlineEdit>& edits);

    // ---- geometry
    platform::Rect frameOfOutlineCellAtRow(qsizetype row) const override;
    platform::Rect frameOfCellAtColumn(qsizetype column, qsizetype row) const override;
    double emptyRowHeight() const { return rowHeight(); }
    platform::Range rangeOfEmptyRowsInClipRect(const platform::Rect& clipRect) const;
    platform::Rect rectOfEmptyRow(qsizetype row) const;
    bool isValidRowUnderMouse() const;

    // ---- selection and cells
    void selectRowIndexes(const platform::IndexSet& rows, bool extend) override;
    // The items of the selected rows.
    std::vector<platform::ObjectPtr> selection() const;
    platform::ui::Cell& preparedCellAtColumn(qsizetype column, qsizetype row) override;
    // Full-strength selection: first responder of the key window. Tests
    // may pin the answer.
    virtual bool isSelectionActive() const;
    void setSelectionActiveOverride(std::optional<bool> active) { m_activeOverride = active; update(); }

    // ---- drops
    // Sets the drop target; the view redraws when it moved.
    void refreshAndSetDropItem(const platform::ObjectPtr& item, qsizetype childIndex);
    qsizetype dropRowForIndicator() const { return m_dropRow; }
    qsizetype dropIndexForIndicator() const { return m_dropIndex; }
    bool isDropExited() const { return m_isDropExited; }
    void setDropExited(bool exited);
    bool isValidDrop() const;
    // The indicator's line (and, inside a parent, its circle) for the
    // current drop target; empty when none is drawn.
    struct DropIndicator {
        bool shown = false;
        platform::Point lineStart;
        platform::Point lineEnd;
        platform::Rect circle;  // empty at the root
    };
    DropIndicator dropIndicator() const;
    void drawDraggingDestination();

    // ---- drawing and events
    void drawBackgroundInClipRect(const platform::Rect& clipRect) override;
    void highlightSelectionInClipRect(const platform::Rect& clipRect) override;
    // A press on a row that moves more than a few points drags the selected
    // rows (the pressed row alone when it was not selected) through the data
    // source; a press on one of several selected rows keeps them until the
    // release shows it was no drag.
    void mouseDown(platform::ui::Event& event) override;
    void mouseDragged(platform::ui::Event& event) override;
    void mouseUp(platform::ui::Event& event) override;
    // The drop indicator shows while a drag is over the view.
    platform::ui::DragOperation draggingUpdated(platform::ui::DraggingInfo* info, platform::Point point) override;
    bool performDrop(platform::ui::DraggingInfo* info) override;
    void mouseMoved(platform::ui::Event& event) override;
    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;
    void keyDown(platform::ui::Event& event) override;
    void doCommandBySelector(const QString& selector) override;
    std::shared_ptr<platform::Menu> menuForEvent(const platform::ui::Event& event) override;
    // Delete keys and the edit menu's commands.
    void deleteSelection();
    void copySelection();
    void cutSelection();
    void duplicateSelection();

    bool isDragImageBeingGenerated() const { return m_dragImageIsBeingGenerated; }
    void setDragImageBeingGenerated(bool generating) { m_dragImageIsBeingGenerated = generating; }
    // The row after the last row of an item's subtree (the root: the end).
    qsizetype rowAfterSubtreeOfItem(const platform::ObjectPtr& item) const;

private:
    // A parent that gets its first shown child: its row becomes expandable
    // and expanded, with no rows below it yet.
    void openParentForChildren(const platform::ObjectPtr& parent);
    // Opens every row that has children and is not open (all items of a
    // section are always expanded).
    void expandAllRows();
    // A row just inserted shows no children of its own yet.
    void closeInsertedRow(const platform::ObjectPtr& item);

    DLLibraryOutlineViewOwner* m_owner = nullptr;
    bool m_isBeingUpdated = false;
    qsizetype m_dropRow = -1;
    qsizetype m_dropIndex = -1;
    bool m_isDropExited = true;
    bool m_dragImageIsBeingGenerated = false;
    std::optional<bool> m_activeOverride;
    // The press that may become a drag.
    std::optional<platform::Point> m_pressPoint;
    std::optional<platform::ui::Event> m_deferredPress;
};
