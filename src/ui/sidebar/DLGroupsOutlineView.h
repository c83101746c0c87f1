#pragma once
// The graphics hierarchy outline: rows of the groups controller with the
// theme's background, selection and drop indicator, a hovered row for the
// eyes, leaves using the space of the disclosure triangle, no reload inside
// a batch, expansion written back to the groups, and keys: Delete removes
// the selection, other keys (without Command) act on the canvas.

#include "platform/ui/OutlineView.h"

#include <memory>
#include <optional>

class DLGroupsController;

class DLGroupsOutlineView : public platform::ui::OutlineView {
    Q_OBJECT
public:
    static constexpr double rowHeightPoints = 24;
    static constexpr double indentationPoints = 16;

    explicit DLGroupsOutlineView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLGroupsOutlineView() override;

    DLGroupsController* groupsController() const { return m_controller; }
    void setGroupsController(DLGroupsController* controller) { m_controller = controller; }
    // Row metrics and the three columns (name, visible, locked).
    void awakeFromNib();

    bool isBeingUpdated() const { return m_isBeingUpdated; }
    void beginUpdates();
    void endUpdates();
    void reloadData() override;
    // Expansion also reaches the model (the groups' expanded flags).
    void expandGroup(const platform::ObjectPtr& item);
    void collapseGroup(const platform::ObjectPtr& item);

    qsizetype hoveredRow() const { return m_hoveredRow; }
    void setHoveredRow(qsizetype row);
    qsizetype dropRowForIndicator() const { return m_dropRow; }
    qsizetype dropIndexForIndicator() const { return m_dropIndex; }
    void refreshAndSetDropItem(const platform::ObjectPtr& item, qsizetype childIndex);
    // The indicator's rectangle for the current drop (empty: none drawn).
    platform::Rect dropIndicatorRect() const;
    void drawDraggingDestination();

    platform::Rect frameOfCellAtColumn(qsizetype column, qsizetype row) const override;
    platform::Rect frameOfOutlineCellAtRow(qsizetype row) const override;
    platform::ui::Cell& preparedCellAtColumn(qsizetype column, qsizetype row) override;
    void drawBackgroundInClipRect(const platform::Rect& clipRect) override;
    void highlightSelectionInClipRect(const platform::Rect& clipRect) override;
    void selectRowIndexes(const platform::IndexSet& rows, bool extend) override;
    platform::Rect rectOfEmptyRow(qsizetype row) const;

    void keyDown(platform::ui::Event& event) override;
    void doCommandBySelector(const QString& selector) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseDragged(platform::ui::Event& event) override;
    void mouseUp(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;

private:
    DLGroupsController* m_controller = nullptr;
    bool m_isBeingUpdated = false;
    qsizetype m_hoveredRow = -1;
    qsizetype m_dropRow = -1;
    qsizetype m_dropIndex = -1;
    std::optional<platform::Point> m_pressPoint;
    // A plain press on one of several selected rows, run at the release
    // unless the press became a drag of them all. The pressed item is kept
    // with it: by the release the rows may have changed under the press
    // point (rows deleted, the list reloaded), and then the press is dropped.
    std::optional<platform::ui::Event> m_deferredPress;
    std::weak_ptr<platform::Object> m_deferredItem;
    std::unique_ptr<platform::ui::Cell> m_emptyCell;
};
