/*
 * Wraps the delivery of input events: notify takes over the modifier keys and pointer position,
 * opens a UserEventScope, tells the monitor and only then lets Qt deliver. When the outermost
 * scope ends, the automatic undo groups of the registered windows are closed. The same pointer
 * position serves the cursor code, which turns cursor requests into Qt cursors and picks the
 * screen and the widget they are meant for. Scope depth, pointer, window list, kept cursors and
 * monitor are shared by the whole process without locks.
 */
#include "platform/ui/Application.h"

#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/QImageBitmap.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "platform/ui/Event.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

namespace {

int g_depth = 0;
// Empty until an event or a caller sets it; while empty, pointerGlobalPosition asks Qt for the
// cursor.
std::optional<Point> g_pointer;

// The window pointer clears itself when the window is destroyed, but the manager's is plain:
// whoever destroys a manager before its window must first unregister it.
struct WindowUndo {
    QPointer<QWidget> window;
    UndoManager* manager;
};

std::vector<WindowUndo>& windowUndoManagers()
{
    static std::vector<WindowUndo> list;
    return list;
}

void prune()
{
    auto& list = windowUndoManagers();
    std::erase_if(list, [](const WindowUndo& w) { return w.window.isNull() || !w.manager; });
}

} // namespace

bool isUserInputEvent(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::NativeGesture:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

UserEventScope::UserEventScope() { ++g_depth; }

UserEventScope::~UserEventScope()
{
    // An inner scope leaves the groups open, so a drag tracked in a nested loop stays one undo
    // step: depth goes 1, 2, back to 1, and only the step to 0 closes them.
    if (--g_depth > 0)
        return;
    prune();
    // Copy: closing a group may run observers that register windows.
    const auto list = windowUndoManagers();
    for (const auto& w : list) {
        // Checked again for each entry, as an observer run for an earlier one may have destroyed
        // this window since the copy was made.
        if (!w.window || !w.manager)
            continue;
        // A destructor must not throw: a failing observer is reported.
        try {
            w.manager->endAutomaticGrouping();
        } catch (const std::exception& e) {
            DL_SOFT_ASSERT(false, QStringLiteral("closing the undo group of an event failed: %1").arg(QString::fromUtf8(e.what())));
        } catch (...) {
            DL_SOFT_ASSERT(false, QStringLiteral("closing the undo group of an event failed"));
        }
    }
}

int UserEventScope::depth() { return g_depth; }

void setUndoManagerForWindow(QWidget* window, UndoManager* manager)
{
    if (!window)
        return;
    prune();
    auto& list = windowUndoManagers();
    // The old entry goes first, so a window has at most one manager; passing a null manager just
    // unregisters the window.
    std::erase_if(list, [&](const WindowUndo& w) { return w.window == window; });
    if (manager)
        list.push_back({window, manager});
}

UndoManager* undoManagerForWindow(const QWidget* window)
{
    for (const auto& w : windowUndoManagers())
        if (w.window == window)
            return w.manager;
    return nullptr;
}

Point pointerGlobalPosition()
{
    if (g_pointer)
        return *g_pointer;
    const QPoint p = QCursor::pos();
    return Point{double(p.x()), double(p.y())};
}

void setPointerGlobalPosition(Point position) { g_pointer = position; }

void resetPointerGlobalPosition() { g_pointer.reset(); }

void adoptEventState(const Event& event)
{
    // An application-defined event leaves the held modifiers alone, though a global position it
    // carries is still adopted below.
    if (event.type != EventType::ApplicationDefined)
        currentModifierState().setModifierFlags(event.modifierFlags);
    if (event.globalPosition) {
        setPointerGlobalPosition(*event.globalPosition);
    } else if (event.isMouseEvent() && event.window) {
        // Window locations have y going up from the bottom, Qt's go down from the top: in a window
        // 400 high, y 100 becomes 300.
        const QPointF local(event.locationInWindow.x, event.window->height() - event.locationInWindow.y);
        const QPointF global = event.window->mapToGlobal(local);
        setPointerGlobalPosition(Point{global.x(), global.y()});
    }
}

// The state an input event reports, without translating it (translation
// counts clicks, which the receiving view does).
static void adoptQtEventState(const QEvent& event)
{
    if (auto* ke = dynamic_cast<const QKeyEvent*>(&event)) {
        quint64 flags = modifierFlagsFromQt(ke->modifiers().toInt());
        // A modifier key's own flag is forced on at its press and off at its release, whatever
        // modifiers() reports, so the state is the one after the event.
        if (quint64 own = modifierFlagOfQtKey(ke->key()))
            flags = event.type() == QEvent::KeyPress ? (flags | own) : (flags & ~own);
        currentModifierState().setModifierFlags(flags);
    } else if (auto* ie = dynamic_cast<const QInputEvent*>(&event)) {
        currentModifierState().setModifierFlags(modifierFlagsFromQt(ie->modifiers().toInt()));
    }
    // Not part of the chain above: a mouse event is both an input event and a single-point event,
    // and must update modifiers and position alike.
    if (auto* pe = dynamic_cast<const QSinglePointEvent*>(&event))
        setPointerGlobalPosition(Point{pe->globalPosition().x(), pe->globalPosition().y()});
}

namespace {

// The Qt cursors made from custom cursor images, one per image, device
// pixel ratio and hot spot. An entry goes when its image does; a handle's
// turned cursors are new images at each angle, so the list is also capped.
struct KeptQtCursor {
    // Weak, so that a kept cursor does not keep its image alive; expired entries are dropped at
    // the next custom cursor request.
    std::weak_ptr<Image> image;
    qreal ratio;
    Point hotSpot;
    QCursor cursor;
};

std::vector<KeptQtCursor>& keptQtCursors()
{
    static std::vector<KeptQtCursor> list;
    return list;
}

constexpr std::size_t kMaxKeptQtCursors = 64;

std::optional<QCursor> customQtCursor(const Cursor& cursor, qreal ratio)
{
    const auto object = std::dynamic_pointer_cast<ImageObject>(cursor.image);
    if (!object || !object->image())
        return std::nullopt;
    const std::shared_ptr<Image>& image = object->image();
    // Zero, negative, NaN and infinite ratios become 1 before the search. A NaN left in place
    // would equal no kept entry, not even its own.
    if (!(ratio > 0) || !std::isfinite(ratio))
        ratio = 1;
    auto& kept = keptQtCursors();
    std::erase_if(kept, [](const KeptQtCursor& k) { return k.image.expired(); });
    for (const KeptQtCursor& k : kept)
        if (k.ratio == ratio && k.hotSpot == cursor.hotSpot && k.image.lock() == image)
            return k.cursor;
    const Image::Representation* representation = image->bestRepresentationForScale(ratio);
    if (!representation || representation->bitmap.width() <= 0 || representation->bitmap.height() <= 0)
        return std::nullopt;
    const double scale = representation->scale();
    // copy() gives the QImage pixels of its own, so the cursor does not depend on the bitmap's
    // memory.
    QPixmap pixmap = QPixmap::fromImage(qimageOverBitmap(representation->bitmap).copy());
    if (pixmap.isNull())
        return std::nullopt;
    // Makes the pixmap appear at its size in points: a bitmap 32 pixels wide with scale 2 shows 16
    // wide, and a hot spot at 8 is passed as pixel 16.
    pixmap.setDevicePixelRatio(scale);
    // The window system takes the hot spot in the bitmap's own pixels.
    const QCursor made(pixmap, int(std::lround(cursor.hotSpot.x * scale)), int(std::lround(cursor.hotSpot.y * scale)));
    // The entry added first goes, not the one unused longest, since a hit does not move its entry.
    if (kept.size() >= kMaxKeptQtCursors)
        kept.erase(kept.begin());
    kept.push_back({image, ratio, cursor.hotSpot, made});
    return made;
}

// The device pixel ratio of the screen under the pointer.
qreal pointerScreenRatio()
{
    // Screens can be asked for only while a QGuiApplication exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1;
    const Point p = pointerGlobalPosition();
    QScreen* screen = QGuiApplication::screenAt(QPoint(int(p.x), int(p.y)));
    // A position outside all screens, as a scripted event may set, falls back to the primary
    // screen.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1;
}

} // namespace

QCursor qtCursor(const Cursor& cursor, qreal devicePixelRatio)
{
    switch (cursor.shape) {
    case Cursor::Shape::Custom:
        if (std::optional<QCursor> custom = customQtCursor(cursor, devicePixelRatio))
            return *custom;
        return Qt::ArrowCursor;
    case Cursor::Shape::IBeam:
        return Qt::IBeamCursor;
    case Cursor::Shape::Crosshair:
        return Qt::CrossCursor;
    case Cursor::Shape::OpenHand:
        return Qt::OpenHandCursor;
    case Cursor::Shape::ClosedHand:
        return Qt::ClosedHandCursor;
    case Cursor::Shape::PointingHand:
        return Qt::PointingHandCursor;
    // Qt has no one-sided resize cursors here, so left and right share the two-way horizontal
    // shape, as up and down share the vertical one below.
    case Cursor::Shape::ResizeLeft:
    case Cursor::Shape::ResizeRight:
    case Cursor::Shape::ResizeLeftRight:
        return Qt::SizeHorCursor;
    case Cursor::Shape::ResizeUp:
    case Cursor::Shape::ResizeDown:
    case Cursor::Shape::ResizeUpDown:
        return Qt::SizeVerCursor;
    case Cursor::Shape::ResizeDiagonalNWSE:
        return Qt::SizeFDiagCursor;
    case Cursor::Shape::ResizeDiagonalNESW:
        return Qt::SizeBDiagCursor;
    case Cursor::Shape::DragCopy:
        return Qt::DragCopyCursor;
    case Cursor::Shape::DragLink:
        return Qt::DragLinkCursor;
    case Cursor::Shape::OperationNotAllowed:
    case Cursor::Shape::DisappearingItem:
        return Qt::ForbiddenCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QCursor qtCursor(const Cursor& cursor)
{
    // The screen is looked up only for custom cursors, as the other shapes ignore the ratio.
    return qtCursor(cursor, cursor.shape == Cursor::Shape::Custom ? pointerScreenRatio() : 1);
}

QtCursorSink::~QtCursorSink()
{
    // The sink may outlive the application object, after which there is no override stack to
    // restore.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Takes off one override for each push and each hide still open. Only m_pushed is counted
    // down, going below zero for the hidden ones: with 1 pushed and 2 hidden it runs 1, 0, -1 and
    // stops at -2.
    for (; m_pushed + m_hidden > 0; --m_pushed)
        QGuiApplication::restoreOverrideCursor();
}

void QtCursorSink::setCursor(const Cursor& cursor)
{
    // Like the platform's: shown until the pointer moves over cursor
    // rectangles that say otherwise; given to the widget under the pointer.
    const Point p = pointerGlobalPosition();
    // Does nothing when no widget of this application lies under the pointer.
    if (QWidget* w = QApplication::widgetAt(QPoint(int(p.x), int(p.y))))
        w->setCursor(qtCursor(cursor, w->devicePixelRatioF()));
}

void QtCursorSink::pushCursor(const Cursor& cursor)
{
    ++m_pushed;
    QGuiApplication::setOverrideCursor(qtCursor(cursor));
}

void QtCursorSink::popCursor()
{
    // A pop without a matching push is ignored, so it cannot remove an override cursor that other
    // code put on Qt's stack.
    if (m_pushed == 0)
        return;
    --m_pushed;
    QGuiApplication::restoreOverrideCursor();
}

void QtCursorSink::hideCursor()
{
    ++m_hidden;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

void QtCursorSink::unhideCursor()
{
    if (m_hidden == 0)
        return;
    --m_hidden;
    QGuiApplication::restoreOverrideCursor();
}

namespace {
LocalEventMonitor& localEventMonitor()
{
    static LocalEventMonitor monitor;
    return monitor;
}
} // namespace

void setLocalEventMonitor(LocalEventMonitor monitor) { localEventMonitor() = std::move(monitor); }

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application::~Application() = default;

// Events that are not user input pass straight through, so timers and paints neither open a scope
// nor close undo groups.
bool Application::notify(QObject* receiver, QEvent* event)
{
    if (!event || !isUserInputEvent(*event))
        return QApplication::notify(receiver, event);
    // Qt delivers an input event to the native window object first and then to a widget. Testing
    // for a widget skips the first delivery, so the monitor is not told twice.
    if (receiver && receiver->isWidgetType())
        adoptQtEventState(*event);
    // Opened before the monitor and held until delivery returns, so undo actions registered by
    // either fall into the same group.
    UserEventScope scope;
    if (receiver && receiver->isWidgetType() && localEventMonitor()) {
        // A copy: the monitor may replace itself while it runs.
        const LocalEventMonitor monitor = localEventMonitor();
        auto* widget = static_cast<QWidget*>(receiver);
        // Only key presses and left button presses reach the monitor; a key press that has no
        // translation is passed over.
        if (event->type() == QEvent::KeyPress) {
            if (const auto translated = Event::fromQt(*event, widget))
                monitor(*translated);
        } else if (event->type() == QEvent::MouseButtonPress
                   && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Not translated: that would count the press twice towards a double click.
            Event press;
            // This event carries just its type and window; a monitor cannot read a location or
            // click count from it.
            press.type = EventType::LeftMouseDown;
            press.window = widget->window();
            monitor(press);
        }
    }
    return QApplication::notify(receiver, event);
}

} // namespace platform::ui
