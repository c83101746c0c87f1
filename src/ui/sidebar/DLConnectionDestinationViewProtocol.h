#pragma once
// A view that takes connection cables. The cable source (a drag from a
// library item or a variable across the document window) looks for the
// view under the mouse, depth first, among views that adopt this class and
// answer true to canUseLibraryItemOfTypes; it draws the cable and, when the
// destination asks for it, the destination's outline in its overlay. While
// the drag runs it posts "DLConnectionBeginNotification",
// "DLConnectionUpdateNotification" (user info "hoveredView": the view under
// the mouse) and "DLConnectionEndNotification" with the document as object;
// on release over a destination it calls useLibraryItem with the carried
// item (or none), the value types it promises and the mouse position in the
// destination's coordinates.
//
// Value types are the library's codes (2 number, 3 string, 4 boolean,
// 5 colour, 6 gradient, 7 shadow, 8 image, 9 point, 10 rectangle, 11 size).
//
// Main thread only.

#include "platform/BezierPath.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>

#include <memory>
#include <vector>

class DLLibraryItem;

class DLConnectionDestinationViewProtocol {
public:
    virtual ~DLConnectionDestinationViewProtocol() = default;

    // The outline to draw around the cable's target, in view coordinates.
    virtual platform::BezierPath connectionDestinationPathAtPoint(platform::Point point) = 0;
    // The value type to connect with (the first of `types` the target
    // takes), or 0 for none.
    virtual int preferredTypeFromTypes(const std::vector<int>& types, platform::Point point) = 0;
    // Whether the cable may end here.
    virtual bool canUseLibraryItemOfTypes(const std::vector<int>& types, platform::Point point) = 0;
    // The cable was released here carrying `item` (none: the source offers
    // only its types).
    virtual void useLibraryItem(const std::shared_ptr<DLLibraryItem>& item, const std::vector<int>& types,
                                platform::Point point) = 0;
    // Whether the source draws connectionDestinationPathAtPoint.
    virtual bool overlayWindowShouldDrawDestinationPath() { return false; }

    // The notifications the cable source posts (object: the document).
    static QString beginNotificationName() { return QStringLiteral("DLConnectionBeginNotification"); }
    static QString updateNotificationName() { return QStringLiteral("DLConnectionUpdateNotification"); }
    static QString endNotificationName() { return QStringLiteral("DLConnectionEndNotification"); }
    // The update's user-info key naming the view under the mouse.
    static QString hoveredViewKey() { return QStringLiteral("hoveredView"); }
    // The user info of an update naming `view` (none: no destination under
    // the mouse), and the destination an update names.
    static platform::ValueDictionary updateUserInfo(DLConnectionDestinationViewProtocol* view);
    static DLConnectionDestinationViewProtocol* hoveredView(const platform::ValueDictionary& userInfo);
};

// How an update carries the destination under the mouse: only compared
// with the receiver, never called through.
class DLConnectionHoveredView : public platform::Object {
public:
    explicit DLConnectionHoveredView(DLConnectionDestinationViewProtocol* view) : m_view(view) {}
    DLConnectionDestinationViewProtocol* view() const { return m_view; }

private:
    DLConnectionDestinationViewProtocol* m_view;
};

inline platform::ValueDictionary
DLConnectionDestinationViewProtocol::updateUserInfo(DLConnectionDestinationViewProtocol* view)
{
    platform::ValueDictionary info;
    if (view)
        info.insert(hoveredViewKey(), platform::Value(std::make_shared<DLConnectionHoveredView>(view)));
    return info;
}

inline DLConnectionDestinationViewProtocol*
DLConnectionDestinationViewProtocol::hoveredView(const platform::ValueDictionary& userInfo)
{
    const auto hovered = userInfo.value(hoveredViewKey()).objectAs<DLConnectionHoveredView>();
    return hovered ? hovered->view() : nullptr;
}
