#include "platform/ui/Application.h"

#include "platform/Assert.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "platform/ui/Event.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace platform::ui {

namespace {

int g_depth = 0;
std::optional<Point> g_pointer;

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
    if (--g_depth > 0)
        return;
    prune();
    // Copy: closing a group may run observers that register windows.
    const auto list = windowUndoManagers();
    for (const auto& w : list) {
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
    if (event.type != EventType::ApplicationDefined)
        currentModifierState().setModifierFlags(event.modifierFlags);
    if (event.globalPosition) {
        setPointerGlobalPosition(*event.globalPosition);
    } else if (event.isMouseEvent() && event.window) {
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
        if (quint64 own = modifierFlagOfQtKey(ke->key()))
            flags = event.type() == QEvent::KeyPress ? (flags | own) : (flags & ~own);
        currentModifierState().setModifierFlags(flags);
    } else if (auto* ie = dynamic_cast<const QInputEvent*>(&event)) {
        currentModifierState().setModifierFlags(modifierFlagsFromQt(ie->modifiers().toInt()));
    }
    if (auto* pe = dynamic_cast<const QSinglePointEvent*>(&event))
        setPointerGlobalPosition(Point{pe->globalPosition().x(), pe->globalPosition().y()});
}

QCursor qtCursor(const Cursor& cursor)
{
    switch (cursor.shape) {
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
        return Qt::ForbiddenCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QtCursorSink::~QtCursorSink()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    for (; m_pushed > 0; --m_pushed)
        QGuiApplication::restoreOverrideCursor();
}

void QtCursorSink::setCursor(const Cursor& cursor)
{
    // Like the platform's: shown until the pointer moves over cursor
    // rectangles that say otherwise; given to the widget under the pointer.
    const Point p = pointerGlobalPosition();
    if (QWidget* w = QApplication::widgetAt(QPoint(int(p.x), int(p.y))))
        w->setCursor(qtCursor(cursor));
}

void QtCursorSink::pushCursor(const Cursor& cursor)
{
    ++m_pushed;
    QGuiApplication::setOverrideCursor(qtCursor(cursor));
}

void QtCursorSink::popCursor()
{
    if (m_pushed == 0)
        return;
    --m_pushed;
    QGuiApplication::restoreOverrideCursor();
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event)
{
    if (!event || !isUserInputEvent(*event))
        return QApplication::notify(receiver, event);
    if (receiver && receiver->isWidgetType())
        adoptQtEventState(*event);
    UserEventScope scope;
    return QApplication::notify(receiver, event);
}

} // namespace platform::ui
