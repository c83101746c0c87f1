/*
 * Draws a catalog tile's view, passes mouse events to the tile, and turns a press that moves into
 * a drag out of the grid. The view holds a plain back pointer to its tile, and handlers that may
 * lose the tile midway take a shared reference first and count themselves as running. A press runs
 * a nested event loop that ends in a click or in a drag session, whose callbacks then arrive here
 * as the dragging source. Frame changes, including the steps of a glide, refresh the hover state
 * of a tracking tile.
 */
#include "ui/sidebar/DLCatalogItemView.h"

#include "model/document/DLCanvas.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Pasteboard.h"
#include "platform/Services.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/UiServices.h"
#include "ui/sidebar/DLCatalogItem.h"
#include "ui/sidebar/DLCatalogView.h"

#include <memory>

using platform::Cursor;
using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventType;
namespace DragOperationFlag = platform::ui::DragOperationFlag;

// Counts the view's running handlers, so that a tile removed from inside one
// (a drag that ends outside the grid) lets its view go only afterwards.
class DLCatalogItemView::HandlingScope {
public:
    explicit HandlingScope(DLCatalogItemView& view) : m_view(&view) { ++view.m_handling; }
    ~HandlingScope()
    {
        // The view can be destroyed while its handler runs; the guarded pointer is then null and
        // the count is left alone.
        if (m_view)
            --m_view->m_handling;
    }
    HandlingScope(const HandlingScope&) = delete;
    HandlingScope& operator=(const HandlingScope&) = delete;

private:
    QPointer<DLCatalogItemView> m_view;
};

namespace {

// What a dragged tile says as text: the identifier of what it shows.
QString dlCatalogDragText(const platform::ObjectPtr& object)
{
    // The casts also accept a null object, which, like an object of another kind, yields an empty
    // string.
    if (auto item = std::dynamic_pointer_cast<DLLibraryItem>(object))
        return item->identifier();
    if (auto canvas = std::dynamic_pointer_cast<DLCanvas>(object))
        return canvas->identifier();
    return QString();
}

} // namespace

DLCatalogItemView::DLCatalogItemView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    m_glideTarget = frame;
}

DLCatalogItemView::~DLCatalogItemView() = default;

// Tracking and cursor rects both depend on the tile, so both are renewed here; a null tile
// switches tracking off and leaves no cursor rect.
void DLCatalogItemView::setCatalogItem(DLCatalogItem* item)
{
    m_item = item;
    updateTrackingAreas();
    invalidateCursorRects();
}

DLCatalogView* DLCatalogItemView::grid() const
{
    return m_item ? m_item->catalog() : nullptr;
}

void DLCatalogItemView::setFrame(const Rect& frame)
{
    const bool moved = frame != this->frame();
    View::setFrame(frame);
    // Each step of a glide comes through here too, and must not overwrite the final target with an
    // intermediate frame.
    if (!m_glide.isRunning())
        m_glideTarget = frame;
    if (moved && m_tracking)
        updateTrackingAreas();
}

void DLCatalogItemView::glideToFrame(const Rect& frame, double seconds)
{
    // Stopping first makes the setFrame call below record the new target, and lets a new glide
    // start from wherever the old one had got to.
    m_glide.stop();
    m_glideTarget = frame;
    if (seconds <= 0 || !isVisible() || frame == this->frame()) {
        setFrame(frame);
        return;
    }
    const Rect from = this->frame();
    // Each edge and side is interpolated linearly from the starting frame: from x = 20 to x = 120,
    // t = 0.25 gives 20 + 100 × 0.25 = 45.
    m_glide.run(seconds, [this, from, frame](double t) {
        setFrame(Rect(from.minX() + (frame.minX() - from.minX()) * t, from.minY() + (frame.minY() - from.minY()) * t,
                      from.size.width + (frame.size.width - from.size.width) * t,
                      from.size.height + (frame.size.height - from.size.height) * t));
    });
}

Rect DLCatalogItemView::targetFrame() const
{
    return m_glide.isRunning() ? m_glideTarget : frame();
}

void DLCatalogItemView::drawRect(const Rect&)
{
    if (m_item)
        m_item->draw();
}

void DLCatalogItemView::resetCursorRects()
{
    discardCursorRects();
    if (!m_item)
        return;
    // Limited to the visible part, so that the cursor does not change over an area that is
    // scrolled out of sight.
    if (const auto cursor = m_item->hoverCursor())
        addCursorRect(bounds().intersected(visibleRect()), *cursor);
}

void DLCatalogItemView::updateTrackingAreas()
{
    // Must be set before the calls below, since mouseEntered and mouseExited drop the event while
    // the view is not tracking.
    m_tracking = m_item && m_item->wantsMouseMovedEvents();
    setMouseTracking(m_tracking);
    if (!m_tracking)
        return;
    // A tile that moved under a resting pointer learns at once.
    Event event = Event::mouse(EventType::MouseMoved, convertPointToView(mousePosition(), nullptr), 0, 0, window());
    if (bounds().containsPoint(mousePosition()))
        mouseEntered(event);
    else
        mouseExited(event);
}

QImage DLCatalogItemView::makeImageSnapshot() const
{
    return renderedImage(devicePixelRatioF());
}

void DLCatalogItemView::mouseDown(Event& event)
{
    if (!m_item)
        return;
    HandlingScope scope(*this);
    // Keeps the tile alive to the end of the handler, even if its own mouseDown gets it removed.
    // Declared after the scope, it is released first, so the view still counts as handling at that
    // moment.
    const std::shared_ptr<DLCatalogItem> item = m_item->shared_from_this();
    item->mouseDown(event);
    // The tile's mouseDown may have detached or replaced the tile, so the pointer is compared
    // again before a drag is considered.
    if (m_item != item.get() || !item->isDraggable())
        return;
    // Wait for the pointer to move (a drag) or the button to go up (a click).
    {
        platform::ui::EventTracker tracker(window(), platform::ui::EventMask::LeftMouseUp
                                                         | platform::ui::EventMask::LeftMouseDragged);
        for (;;) {
            Event next = tracker.next();
            setNeedsDisplay(true);
            if (next.type == EventType::LeftMouseUp)
                break;
            // If the tile has changed or is no longer draggable, movement is ignored and the loop
            // goes on until the button is released.
            if (next.type == EventType::LeftMouseDragged && m_item == item.get() && item->isDraggable()) {
                startDrag(next);
                break;
            }
        }
    }
    setNeedsDisplay(true);
}

// Needs a tile to be set; mouseDown checks this just before the call.
void DLCatalogItemView::startDrag(const Event& event)
{
    const std::shared_ptr<DLCatalogItem> item = m_item->shared_from_this();
    // Plain UTF-8 text: what another program's text field takes in.
    platform::Pasteboard pasteboard;
    pasteboard.declareTypes({platform::PasteboardType::string});
    pasteboard.setString(dlCatalogDragText(item->object()));
    // The picture shows the tile unselected while the tile stays selected.
    item->setIsSelected(false);
    // The snapshot has to be taken between the two selection changes, because the tile draws from
    // its current flag.
    platform::ui::DraggingImage image{makeImageSnapshot(), QPoint()};
    item->setIsSelected(true);
    const QPointF where = widgetPointForPoint(convertPointFromView(event.locationInWindow, nullptr));
    // The hot spot is in whole pixels, so (12.6, 30.2) becomes (13, 30), while the session gets
    // the exact point.
    image.hotSpot = where.toPoint();
    platform::ui::beginDraggingSession(this, this, pasteboard, where, image);
}

void DLCatalogItemView::mouseDragged(Event& event)
{
    if (m_item)
        m_item->mouseDragged(event);
}

void DLCatalogItemView::mouseUp(Event& event)
{
    if (m_item)
        m_item->mouseUp(event);
}

void DLCatalogItemView::mouseMoved(Event& event)
{
    if (m_item && m_tracking)
        m_item->mouseMoved(event);
}

void DLCatalogItemView::mouseEntered(Event& event)
{
    if (m_item && m_tracking)
        m_item->mouseEntered(event);
}

void DLCatalogItemView::mouseExited(Event& event)
{
    if (m_item && m_tracking)
        m_item->mouseExited(event);
}

void DLCatalogItemView::keyDown(Event& event)
{
    // Goes to the direct superview, whatever it is; without one the base class handles the key.
    if (View* super = superview())
        super->keyDown(event);
    else
        View::keyDown(event);
}

platform::ui::DragOperation DLCatalogItemView::sourceOperationMaskForDraggingContext(
    platform::ui::DraggingSession&, platform::ui::DraggingContext context)
{
    // Inside the application a drop may move or delete; other programs are offered only a copy.
    if (context == platform::ui::DraggingContext::WithinApplication)
        return DragOperationFlag::Move | DragOperationFlag::Delete;
    return DragOperationFlag::Copy;
}

bool DLCatalogItemView::screenPointIsInGrid(const QPointF& screenPoint) const
{
    DLCatalogView* catalog = grid();
    // Without a grid every point counts as outside, which is why the end of a drag checks for a
    // grid separately before removing anything.
    if (!catalog)
        return false;
    const Point point = catalog->pointForWidgetPoint(catalog->mapFromGlobal(screenPoint));
    return catalog->bounds().containsPoint(point);
}

void DLCatalogItemView::draggingSessionWillBeginAtPoint(platform::ui::DraggingSession&, const QPointF&)
{
    platform::currentCursorSink().setCursor(Cursor::standard(Cursor::Shape::ClosedHand));
}

void DLCatalogItemView::draggingSessionMovedToPoint(platform::ui::DraggingSession&, const QPointF& screenPoint)
{
    platform::currentCursorSink().setCursor(Cursor::standard(
        screenPointIsInGrid(screenPoint) ? Cursor::Shape::ClosedHand : Cursor::Shape::DisappearingItem));
}

// The reported operation is ignored: only the release position decides whether the tile is
// removed.
void DLCatalogItemView::draggingSessionEndedAtPoint(platform::ui::DraggingSession&, const QPointF& screenPoint,
                                                    platform::ui::DragOperation)
{
    HandlingScope scope(*this);
    setAlphaValue(1.0);
    setNeedsDisplay(true);
    if (m_item && grid() && !screenPointIsInGrid(screenPoint)) {
        // The data source may drop the tile (and so this view) while removing.
        const std::shared_ptr<DLCatalogItem> item = m_item->shared_from_this();
        item->remove();
        platform::ui::currentDisappearingItemEffect().showAtGlobalPoint(screenPoint.toPoint());
    }
    // Reached on both paths, so the drag cursor does not outlast the session.
    platform::currentCursorSink().setCursor(Cursor::standard(Cursor::Shape::Arrow));
}
