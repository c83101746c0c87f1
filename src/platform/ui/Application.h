#pragma once
// The application object of the windowed program and what it does around
// every input event:
//
// - It keeps the current modifier keys (the installed ModifierState) and
//   the pointer position in step with each input event, so code that asks
//   "what is held now" gets the state of the event being handled, also
//   inside tracking loops and with scripted events in tests.
// - Undo by event: each top-level input event (mouse, key, wheel, shortcut,
//   context menu) runs inside a UserEventScope. Model code registers undo
//   actions as usual; the undo manager opens its automatic group lazily on
//   the first registration, and the end of the outermost scope closes the
//   automatic group of every window's undo manager. Events handled inside a
//   nested loop (a tracking loop, a context menu) are nested scopes, so a
//   drag tracked inside one press undoes in one step. Work that does not
//   come from an input event (timers, animations) opens explicit groups
//   (platform::UndoGroupScope).
//
// A plain QApplication works too: View wraps the events it receives in the
// same scope; Application adds menus, shortcuts and non-View widgets.

#include "platform/Geometry.h"
#include "platform/Services.h"

#include <QApplication>
#include <QCursor>

#include <functional>

namespace platform {
class UndoManager;
}

namespace platform::ui {

class Event;

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    ~Application() override;
    bool notify(QObject* receiver, QEvent* event) override;
};

// True for the Qt events that count as user input for undo grouping.
bool isUserInputEvent(const QEvent& event);

// The local event monitor (the platform's): told of every input event the
// Application is about to deliver to a widget, once per event, before the
// widget and any event filter see it (so also keys a popover takes for
// itself). One monitor at a time; an empty function removes it.
using LocalEventMonitor = std::function<void(const Event& event)>;
void setLocalEventMonitor(LocalEventMonitor monitor);

// Marks the handling of one input event, menu action or shortcut. Scopes
// nest; when the outermost ends, the automatic undo group of every
// registered window's undo manager is closed.
class UserEventScope {
public:
    UserEventScope();
    ~UserEventScope();
    UserEventScope(const UserEventScope&) = delete;
    UserEventScope& operator=(const UserEventScope&) = delete;
    // How many scopes are open now.
    static int depth();
};

// The undo manager of the document shown in a window (not owned; the
// window's owner clears it, or it goes with the window).
void setUndoManagerForWindow(QWidget* window, UndoManager* manager);
UndoManager* undoManagerForWindow(const QWidget* window);

// The pointer position in Qt's global coordinates (y down). Follows input
// events; tests and tracking loops set it. Before any event, Qt's cursor.
Point pointerGlobalPosition();
void setPointerGlobalPosition(Point position);
// Forgets a set position, so the window system's cursor answers again.
void resetPointerGlobalPosition();

// The Qt cursor of a cursor request. A custom cursor is made from its
// image's representation for the device pixel ratio (the one the ratio
// rounds up to, else the largest) and kept while the image lives; one
// without an image shows the arrow. Without a ratio, the ratio of the
// screen under the pointer.
QCursor qtCursor(const Cursor& cursor, qreal devicePixelRatio);
QCursor qtCursor(const Cursor& cursor);

// Shows cursor requests of model code (the installed CursorSink): a set
// cursor goes to the widget under the pointer (cursor rectangles replace it
// as the pointer moves, as on the platform); pushed cursors stack on Qt's
// application-wide override cursor, above every widget's, until popped.
class QtCursorSink : public CursorSink {
public:
    ~QtCursorSink() override;
    void setCursor(const Cursor& cursor) override;
    void pushCursor(const Cursor& cursor) override;
    void popCursor() override;
    // Qt's blank cursor, above every other override while hidden.
    void hideCursor() override;
    void unhideCursor() override;

private:
    int m_pushed = 0;
    int m_hidden = 0;
};

// Makes the event's modifier flags and position the current ones
// (the installed ModifierState and the pointer).
void adoptEventState(const Event& event);

} // namespace platform::ui
