#pragma once
// The view of one catalog tile: draws the tile, hands it the mouse, and
// drags a draggable tile out of the grid. A press on a draggable tile runs
// a short loop until the mouse moves (a drag starts) or goes up (nothing
// more happens). The dragged tile carries its object's identifier as plain
// text and its own picture, drawn unselected; a drag that ends outside the
// grid removes the tile with the disappearing-item effect.
//
// Only tiles that want mouse-move events track the pointer (hover colours);
// a tracking tile that moves under a resting pointer updates its hover state
// at once. The tile owns the view; the view points back to it.

#include "platform/ui/Dragging.h"
#include "platform/ui/View.h"
#include "ui/expressions/DLArgumentList.h"

#include <QImage>
#include <QPointer>

class DLCatalogItem;
class DLCatalogView;

class DLCatalogItemView : public platform::ui::View, public platform::ui::DraggingSource {
    Q_OBJECT
public:
    explicit DLCatalogItemView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLCatalogItemView() override;

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    void setFrame(const platform::Rect& frame) override;
    void drawRect(const platform::Rect& dirtyRect) override;
    void resetCursorRects() override;

    // Moves the view to `frame` over `seconds` (at once when 0 or while the
    // view is not on screen); a later move replaces a running one.
    void glideToFrame(const platform::Rect& frame, double seconds);
    // Where the view is or is gliding to.
    platform::Rect targetFrame() const;

    // Starts or stops following the pointer by whether the tile wants
    // mouse-move events; a tracking view then tells the tile whether the
    // pointer is over it now.
    void updateTrackingAreas();
    bool hasTrackingArea() const { return m_tracking; }

    // The view's current picture at the screen's scale.
    QImage makeImageSnapshot() const;

    void mouseDown(platform::ui::Event& event) override;
    void mouseDragged(platform::ui::Event& event) override;
    void mouseUp(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override;
    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;
    // Hands keys to the grid, so its keys work while a tile has the focus.
    void keyDown(platform::ui::Event& event) override;

    // ---- dragging source
    platform::ui::DragOperation sourceOperationMaskForDraggingContext(platform::ui::DraggingSession& session,
                                                                      platform::ui::DraggingContext context) override;
    void draggingSessionWillBeginAtPoint(platform::ui::DraggingSession& session, const QPointF& screenPoint) override;
    void draggingSessionMovedToPoint(platform::ui::DraggingSession& session, const QPointF& screenPoint) override;
    void draggingSessionEndedAtPoint(platform::ui::DraggingSession& session, const QPointF& screenPoint,
                                     platform::ui::DragOperation operation) override;

    DLCatalogItem* catalogItem() const { return m_item; }
    void setCatalogItem(DLCatalogItem* item);
    // Whether one of the view's handlers is running (the tile then lets the
    // view go once the handler has returned instead of at once).
    bool isHandlingEvent() const { return m_handling > 0; }

private:
    class HandlingScope;
    void startDrag(const platform::ui::Event& event);
    DLCatalogView* grid() const;
    // A screen point (Qt's global coordinates) in the grid's space, and
    // whether it lies within the grid.
    bool screenPointIsInGrid(const QPointF& screenPoint) const;

    DLCatalogItem* m_item = nullptr;
    bool m_tracking = false;
    int m_handling = 0;
    DLViewAnimation m_glide;
    platform::Rect m_glideTarget;
};
