#include "ui/sidebar/DLConnectionSource.h"

#include "artwork/DLLooksmith.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLDocument.h"
#include "model/library/DLLibraryItem.h"
#include "platform/AffineTransform.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/View.h"
#include "ui/library/DLConnectionSourceView.h"
#include "ui/sidebar/DLConnectionDestination.h"
#include "ui/sidebar/DLConnectionDestinationViewProtocol.h"
#include "ui/sidebar/DLOverlayWindow.h"

#include <QPointer>

#include <climits>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::ui::View;

namespace {

using CableDestination = DLConnectionDestinationViewProtocol;

platform::ValueArray cableTypesValue(const std::vector<int>& types)
{
    platform::ValueArray array;
    array.reserve(types.size());
    for (int type : types)
        array.emplace_back(type);
    return array;
}

// A point of `parent`'s bounds space in `child`'s, through widget pixels
// (no walk to the screen).
Point cablePointInSubview(const View& parent, const View& child, Point point)
{
    return child.pointForWidgetPoint(parent.widgetPointForPoint(point) - QPointF(child.pos()));
}

// Hidden as the user set it: a widget inside a window not shown yet is
// hidden to Qt until the window shows, but counts as hidden here only when
// it was hidden on purpose (or its shown parent did not show it).
bool cableWidgetIsHidden(const QWidget& widget)
{
    if (!widget.isHidden())
        return false;
    if (widget.testAttribute(Qt::WA_WState_ExplicitShowHide))
        return true;
    const QWidget* parent = widget.parentWidget();
    return parent && parent->isVisible();
}

bool cableViewIsHidden(const QWidget& widget)
{
    // The window itself does not count: it may not be shown (offscreen).
    for (const QWidget* w = &widget; w && !w->isWindow(); w = w->parentWidget())
        if (cableWidgetIsHidden(*w))
            return true;
    return false;
}

// Rectangle first, then point and size, then everything else: the
// narrowest binding the mouse is over wins over a wider one around it.
int cableRankOfType(int type)
{
    if (type == 10)
        return 3;
    if (type == 9 || type == 11)
        return 2;
    return 1;
}

// Keeps the best-ranked of candidates met in order.
struct CableCandidateChoice {
    View* best = nullptr;
    int bestRank = INT_MAX;
    void consider(View* candidate, const std::vector<int>& types)
    {
        if (!candidate)
            return;
        auto* destination = dynamic_cast<CableDestination*>(candidate);
        const int rank = cableRankOfType(destination->preferredTypeFromTypes(types, candidate->mousePosition()));
        if (rank < bestRank) {
            best = candidate;
            bestRank = rank;
        }
    }
};

// The outermost views inside a plain widget tree (a main window's content),
// in child order, skipping hidden widgets and the overlay.
void collectCableRootViews(QWidget& widget, std::vector<View*>& roots)
{
    for (QObject* child : widget.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || cableWidgetIsHidden(*w) || w->isWindow() || qobject_cast<DLOverlayWindowView*>(w))
            continue;
        if (auto* view = qobject_cast<View*>(w))
            roots.push_back(view);
        else
            collectCableRootViews(*w, roots);
    }
}

} // namespace

View* DLConnectionSource::depthFirstViewForView(View& view, Point point, const ItemPtr& item,
                                               const std::vector<int>& types)
{
    CableCandidateChoice choice;
    for (QObject* child : view.children()) {
        auto* subview = qobject_cast<View*>(child);
        // A hidden subtree yields nothing: every view in it has a hidden ancestor.
        if (!subview || cableWidgetIsHidden(*subview))
            continue;
        choice.consider(depthFirstViewForView(*subview, cablePointInSubview(view, *subview, point), item, types), types);
    }
    if (choice.best)
        return choice.best;
    auto* destination = dynamic_cast<CableDestination*>(&view);
    if (!destination || !view.bounds().insetBy(4, 4).containsPoint(point) || cableViewIsHidden(view))
        return nullptr;
    return destination->canUseLibraryItemOfTypes(types, point) ? &view : nullptr;
}

View* DLConnectionSource::viewUnderMouseInWindow(QWidget* window, const ItemPtr& item, const std::vector<int>& types)
{
    DL_SOFT_ASSERT(!types.empty(), QStringLiteral("Nil promised types"));
    if (!window)
        return nullptr;
    if (auto* content = qobject_cast<View*>(window))
        return depthFirstViewForView(*content, content->mousePosition(), item, types);
    std::vector<View*> roots;
    collectCableRootViews(*window, roots);
    CableCandidateChoice choice;
    for (View* root : roots)
        choice.consider(depthFirstViewForView(*root, root->mousePosition(), item, types), types);
    return choice.best;
}

void DLConnectionSource::drawConnectionSourceInRect(const Rect& rect, bool connected, bool hovered, bool selected)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    c->saveGState();
    c->clipToPath(platform::BezierPath::bezierPathWithRect(rect), platform::WindingRule::NonZero);
    DLConnectionSourceCell::drawConnectionDot(rect, connected, hovered, selected);
    c->restoreGState();
}

platform::BezierPath DLConnectionSource::connectionPathForHostView(View& host, View& destination)
{
    auto* target = dynamic_cast<CableDestination*>(&destination);
    if (!target)
        return platform::BezierPath();
    const platform::BezierPath path = target->connectionDestinationPathAtPoint(destination.mousePosition());
    const Rect b = path.isEmpty() ? Rect() : path.bounds();
    const Rect r = destination.convertRectToView(b, &host);
    const double dx = r.minX() - b.minX();
    const double dy = r.minY() - b.minY();
    // A flip between the two mirrors the outline about its own middle.
    const platform::AffineTransform move =
        destination.isFlipped() != host.isFlipped() ? platform::AffineTransform(1, 0, 0, -1, dx, 2 * b.midY() + dy)
                                                    : platform::AffineTransform::translation(dx, dy);
    return path.transformedBy(move);
}

void DLConnectionSource::drawConnectionOverlayWindowForView(View& host, const Rect& rect, const ItemPtr& item,
                                                            const std::vector<int>& types)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    View* destination = viewUnderMouseInWindow(host.window(), item, types);
    platform::BezierPath outline = destination ? connectionPathForHostView(host, *destination) : platform::BezierPath();
    const Point s{double(std::lround(rect.midX())), double(std::lround(rect.midY()))};
    const Point mouse = host.mousePosition();
    Point e{double(std::lround(mouse.x)), double(std::lround(mouse.y))};
    if (destination) {
        // Anything but an inspector attribute (the canvas) gets a ring around the mouse.
        if (!dynamic_cast<DLConnectionDestinationView*>(destination))
            outline = platform::BezierPath::bezierPathWithOvalInRect(Rect(e.x - 4, e.y - 4, 8, 8));
        const Rect b = outline.bounds();
        e = Point{double(std::lround(b.minX())), double(std::lround(b.midY()))};
    }
    const Point control{(s.x + e.x) / 2, e.y};
    // The shadow hangs 50 points lower on screen, whichever way y runs.
    const double drop = host.isFlipped() ? 50 : -50;
    platform::BezierPath shadow;
    shadow.moveToPoint(s);
    shadow.curveToPoint(e, s, Point{control.x, control.y + drop});
    c->saveGState();
    c->setStrokeColor(platform::Color::colorWithDeviceRed(0, 0, 0, 0.012));
    for (double width : {11.0, 9.0, 7.0, 5.0, 3.0, 1.0}) {
        c->setLineWidth(width);
        c->strokePath(shadow);
    }
    platform::BezierPath cable;
    cable.moveToPoint(s);
    cable.curveToPoint(e, s, control);
    c->setLineWidth(2);
    c->setStrokeColor(DLLooksmith::connectionColor());
    c->strokePath(cable);
    auto* target = dynamic_cast<CableDestination*>(destination);
    if (target && target->overlayWindowShouldDrawDestinationPath())
        c->strokePath(outline);
    c->restoreGState();
}

Rect DLConnectionSource::overlayWindowRectForView(View& host, const Rect& rect, const ItemPtr&,
                                                  const std::vector<int>&)
{
    const Point mouse = host.mousePosition();
    return rect.united(Rect(mouse.x, mouse.y, 1, 1)).integral().insetBy(-20, -20);
}

void DLConnectionSource::processMouseConnectActionForView(View& host, const ItemPtr& item,
                                                          const std::vector<int>& promisedTypes,
                                                          const std::shared_ptr<DLDocument>& document)
{
    if (!document) {
        // Every source has a document; without one nothing can be told or bound.
        platform::softAssertionFailed(QStringLiteral(
            "Document is nil in processMouseConnectActionForView:item:promisedTypes:document: method call"));
        return;
    }
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLClosePopoversNotification"));
    const platform::Value types(cableTypesValue(promisedTypes));
    platform::ValueDictionary begin;
    begin.insert(QStringLiteral("libraryItem"), item ? platform::Value(item) : platform::Value());
    begin.insert(QStringLiteral("promisedTypes"), types);
    NRVNotificationCenter::postNotificationName(CableDestination::beginNotificationName(), document, begin);

    DLOverlayWindow overlay(&host);
    // End closes the bracket on every path, also when a binding throws.
    platform::ScopeGuard end([&] {
        overlay.orderOut();
        platform::ValueDictionary info;
        info.insert(QStringLiteral("promisedTypes"), types);
        NRVNotificationCenter::postNotificationName(CableDestination::endNotificationName(), document, info);
    });

    QPointer<View> destination;
    {
        platform::ui::EventTracker tracker(host.window(), platform::ui::EventMask::LeftMouseDragged
                                                              | platform::ui::EventMask::LeftMouseUp);
        for (;;) {
            const platform::ui::Event event = tracker.next();
            destination = viewUnderMouseInWindow(host.window(), item, promisedTypes);
            if (event.type == platform::ui::EventType::LeftMouseUp)
                break;
            platform::ValueDictionary update =
                CableDestination::updateUserInfo(dynamic_cast<CableDestination*>(destination.data()));
            update.insert(QStringLiteral("promisedTypes"), types);
            NRVNotificationCenter::postNotificationName(CableDestination::updateNotificationName(), document, update);
            overlay.refreshOverlay();
        }
    }
    if (auto* target = dynamic_cast<CableDestination*>(destination.data()))
        target->useLibraryItem(item, promisedTypes, destination->mousePosition());
}
