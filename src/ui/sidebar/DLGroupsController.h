#pragma once
// The graphics hierarchy outline's data source and delegate: the graphics
// of the desk's single selected canvas as a tree whose one top row is the
// canvas (its root group), groups expandable, every child listed frontmost
// first (frames last to first, then shapes and groups last to first).
//
// Selection runs both ways: rows chosen by the user become the canvas's
// selection (keeping only rows of the active group when rows of several
// groups are chosen, or making the group of an outside row active when all
// are outside), and refreshSelection shows the model's selection in the
// rows inside a model-initiated change, so that notice is not written back.
// Double click enters a group or edits a Bézier path; Delete removes the
// selected graphics (or, for the canvas row, asks the canvas view to delete
// the canvas); the eye column hides and shows graphics. Rows drag out as
// graphics plus the generated code as text and reorder or regroup within
// the outline; graphics dragged from elsewhere are copied into the canvas.
//
// The canvas view is reached through DLGroupsCanvasView, so tests use a fake.

#include "foundation/ObjectSet.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/OutlineView.h"

#include <QPointer>

#include <memory>
#include <vector>

class DLCanvas;
class DLCanvasView;
class DLDesk;
class DLDocument;
class DLGraphic;
class DLGroup;
class DLGroupsOutlineView;

// What the outline asks of the document window's canvas view.
class DLGroupsCanvasView {
public:
    virtual ~DLGroupsCanvasView() = default;
    // 0 the arrow tool, 6 Bézier point editing.
    virtual void setTool(qint64 tool) = 0;
    // Confirms with the user first.
    virtual void deleteCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases) = 0;
    virtual void focusOnCanvas(const std::shared_ptr<DLCanvas>& canvas, double duration) = 0;
    // Keys typed while the outline has focus act on the canvas.
    virtual void keyDown(platform::ui::Event& event) = 0;
};

// The real canvas view behind the interface.
class DLCanvasViewForGroups : public DLGroupsCanvasView {
public:
    explicit DLCanvasViewForGroups(DLCanvasView* view);
    void setTool(qint64 tool) override;
    void deleteCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases) override;
    void focusOnCanvas(const std::shared_ptr<DLCanvas>& canvas, double duration) override;
    void keyDown(platform::ui::Event& event) override;

private:
    QPointer<DLCanvasView> m_view;
};

// The row and reorder index arithmetic of a group with `frames` frames and
// `shapes` shapes and groups (rows list the front first).
namespace DLGroupsRows {
struct Child {
    bool isFrame = false;
    qsizetype index = -1;  // into frames or into shapesAndGroups
};
// The model place of row child i; index −1 when i is outside.
Child childAtRow(qsizetype i, qsizetype frames, qsizetype shapes);
// The row child index of a graphic at `index` of shapesAndGroupsAndFrames.
inline qsizetype rowOfModelIndex(qsizetype index, qsizetype count) { return count - 1 - index; }
// Where graphics dropped before row child c go.
struct Insertion {
    qsizetype shapes = 0;
    qsizetype frames = 0;
};
Insertion insertionForDropIndex(qsizetype c, qsizetype frames, qsizetype shapes);
} // namespace DLGroupsRows

class DLGroupsController : public platform::ui::OutlineViewDataSource,
                           public platform::ui::TableViewDelegate,
                           public platform::ui::DraggingSource {
public:
    static inline const QString nameColumn = QStringLiteral("name");
    static inline const QString visibleColumn = QStringLiteral("visible");
    static inline const QString lockedColumn = QStringLiteral("locked");
    static inline const QString reorderType = QStringLiteral("Norvane Drawlume Graphics Local Reorder Pasteboard Type");
    static inline const QString graphicsType = QStringLiteral("Norvane Drawlume 3 Pasteboard Type");
    static inline const QString canvasesType = QStringLiteral("Norvane Drawlume 3 Canvases Pasteboard Type");

    DLGroupsController();
    ~DLGroupsController() override;

    // Wires the outline: double action, drag types, this as data source and delegate.
    void awakeFromNib();

    const std::shared_ptr<DLDesk>& desk() const { return m_desk; }
    void setDesk(const std::shared_ptr<DLDesk>& desk);
    DLGroupsOutlineView* groupsOutlineView() const { return m_outline; }
    void setGroupsOutlineView(DLGroupsOutlineView* outline) { m_outline = outline; }
    DLGroupsCanvasView* canvasView() const { return m_canvasView; }
    void setCanvasView(DLGroupsCanvasView* view) { m_canvasView = view; }
    const std::vector<std::shared_ptr<DLGraphic>>& draggedItems() const { return m_draggedItems; }

    bool isDragging() const { return m_isDragging; }
    bool isDropAcceptable() const { return m_isDropAcceptable; }
    bool isModelChangingSelection() const { return m_isModelChangingSelection; }

    // ---- selection
    bool itemIsSelected(const platform::ObjectPtr& item) const;
    platform::IndexSet selectionIndexes() const;
    void beginModelInitiatedSelectionChange();
    void endModelInitiatedSelectionChange();
    void refreshSelection();
    void refresh();
    void selectionDidChangeInOutlineView();
    std::shared_ptr<DLGroup> rootItem() const;

    // ---- tree and cells
    qsizetype numberOfChildrenOfItem(platform::ui::OutlineView& outline, const platform::ObjectPtr& item) override;
    platform::ObjectPtr childOfItem(platform::ui::OutlineView& outline, qsizetype index,
                                    const platform::ObjectPtr& item) override;
    bool isItemExpandable(platform::ui::OutlineView& outline, const platform::ObjectPtr& item) override;
    platform::Value objectValueForTableColumn(platform::ui::OutlineView& outline, platform::ui::TableColumn* column,
                                              const platform::ObjectPtr& item) override;
    void setObjectValue(platform::ui::OutlineView& outline, const platform::Value& value,
                        platform::ui::TableColumn* column, const platform::ObjectPtr& item) override;
    // Rows with no eye: frames and the canvas row.
    bool hasNoEye(const platform::ObjectPtr& item) const;
    platform::ObjectPtr lastItemOfTree(const platform::ObjectPtr& item);
    void ensureCorrectItemExpansion(const platform::ObjectPtr& item);
    void didExpandItem(const platform::ObjectPtr& item);
    void didCollapseItem(const platform::ObjectPtr& item);

    // ---- TableViewDelegate
    void willDisplayCell(platform::ui::TableView& table, platform::ui::Cell& cell, platform::ui::TableColumn* column,
                         qsizetype row) override;
    bool shouldSelectRow(platform::ui::TableView& table, qsizetype row) override;
    bool shouldTrackCell(platform::ui::TableView& table, platform::ui::Cell& cell, platform::ui::TableColumn* column,
                         qsizetype row) override;
    void selectionDidChange(platform::ui::TableView& table) override;

    // ---- commands
    void doubleClick();
    void deleteSelection();

    // ---- drags
    bool writeItems(const std::vector<std::shared_ptr<DLGraphic>>& items, platform::Pasteboard& pasteboard);
    std::shared_ptr<platform::ui::DraggingSession> beginDraggingItems(const std::vector<platform::ObjectPtr>& items,
                                                                      const platform::Point& point);
    platform::ui::DragOperation validateDrop(platform::ui::OutlineView& outline, platform::ui::DraggingInfo* info,
                                             const platform::ObjectPtr& item, qsizetype childIndex) override;
    bool acceptDrop(platform::ui::OutlineView& outline, platform::ui::DraggingInfo* info,
                    const platform::ObjectPtr& item, qsizetype childIndex) override;
    platform::ui::DragOperation sourceOperationMaskForDraggingContext(platform::ui::DraggingSession& session,
                                                                      platform::ui::DraggingContext context) override;
    void draggingSessionWillBeginAtPoint(platform::ui::DraggingSession& session, const QPointF& point) override;
    void draggingSessionEndedAtPoint(platform::ui::DraggingSession& session, const QPointF& point,
                                     platform::ui::DragOperation operation) override;

    // Whether the outline's rows show the model's tree as it is (children of
    // every expanded group, in row order).
    bool rowsMatchModel();

private:
    // Ends the outline's batch of row edits; reads the tree again only when
    // the rows no longer match the model.
    void endUpdatesKeepingRowsTrue();
    std::shared_ptr<DLCanvas> canvas() const;
    std::shared_ptr<DLDocument> document() const;

    bool m_isModelChangingSelection = false;
    bool m_isDragging = false;
    bool m_isDropAcceptable = false;
    std::shared_ptr<DLDesk> m_desk;
    QPointer<DLGroupsOutlineView> m_outline;
    DLGroupsCanvasView* m_canvasView = nullptr;
    std::vector<std::shared_ptr<DLGraphic>> m_draggedItems;
};
