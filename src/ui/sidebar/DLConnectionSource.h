#pragma once
// The connection gesture: the user presses a connection dot (a library row,
// a section header, a variable row), drags a cable across the document
// window and lets go over a destination (an inspector attribute or the
// canvas), which binds the carried item. While the button is down the
// gesture runs its own tracking loop: it takes only left-drag and left-up
// events of the window (the rest stays queued), finds the destination under
// the mouse on each, posts "DLConnectionUpdateNotification" and redraws the
// cable in an overlay laid over the window's content.
//
// Notifications (object: the document): "DLConnectionBeginNotification"
// (user info "libraryItem", null for a source without item, and
// "promisedTypes") once before the overlay is made; one Update per drag
// event ("hoveredView", none when no destination, and "promisedTypes");
// "DLConnectionEndNotification" ("promisedTypes") once, after the binding
// and after the overlay is gone — on every path, also when the binding
// throws. "DLClosePopoversNotification" goes out first.
//
// The destination search is depth first over the window's views: within a
// view, the candidates its subviews yield are ranked by the type each would
// bind (rectangle 3, point or size 2, anything else 1) and the lowest rank
// wins, the earlier subview on ties; a view is itself the result only when
// no subview yields one, it adopts DLConnectionDestinationViewProtocol,
// accepts the types at the point, the point lies inside its bounds inset by
// 4 points, and neither it nor an ancestor is hidden.
//
// Main thread only. A class of class operations only.

#include "platform/BezierPath.h"
#include "platform/Geometry.h"

#include <memory>
#include <vector>

class DLDocument;
class DLLibraryItem;
class QWidget;
namespace platform::ui {
class View;
}

class DLConnectionSource {
public:
    DLConnectionSource() = delete;

    using ItemPtr = std::shared_ptr<DLLibraryItem>;

    // The destination in `view`'s subtree for a point in `view`'s
    // coordinates, or null. The item is passed on and not used.
    static platform::ui::View* depthFirstViewForView(platform::ui::View& view, platform::Point point,
                                                     const ItemPtr& item, const std::vector<int>& types);
    // The destination under the mouse in the window, or null. Empty types
    // are a broken precondition, logged; nothing accepts them.
    static platform::ui::View* viewUnderMouseInWindow(QWidget* window, const ItemPtr& item,
                                                      const std::vector<int>& types);
    // A connection dot in `rect` of the current context.
    static void drawConnectionSourceInRect(const platform::Rect& rect, bool connected, bool hovered, bool selected);
    // The destination's outline (at its mouse position) in the host's coordinates.
    static platform::BezierPath connectionPathForHostView(platform::ui::View& host, platform::ui::View& destination);
    // Draws the cable from the centre of `rect` (host coordinates) to the
    // mouse, or to the left middle of the destination under it.
    static void drawConnectionOverlayWindowForView(platform::ui::View& host, const platform::Rect& rect,
                                                   const ItemPtr& item, const std::vector<int>& types);
    // What the overlay must cover: the source rectangle and the mouse, grown by 20.
    static platform::Rect overlayWindowRectForView(platform::ui::View& host, const platform::Rect& rect,
                                                   const ItemPtr& item, const std::vector<int>& types);
    // Runs the whole gesture with `host` (which adopts DLOverlayWindowHostView)
    // and returns when the button goes up.
    static void processMouseConnectActionForView(platform::ui::View& host, const ItemPtr& item,
                                                  const std::vector<int>& promisedTypes,
                                                  const std::shared_ptr<DLDocument>& document);
};
