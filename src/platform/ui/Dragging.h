#pragma once
// Drag and drop with the platform's model: a source starts a dragging
// session with a pasteboard; destinations registered for pasteboard types
// are asked, as the drag moves over them, which operation they would do and
// finally to perform the drop; the source is told how the drag ended.
//
// Sessions are registered in-process, so a drop that comes from this
// application reaches the destination with the session's source and its
// full pasteboard (in-process values included), and so drop logic can be
// tested without the window system: the installed DragDriver decides how a
// session runs. The application's driver hands it to QDrag; tests install a
// ScriptedDragDriver and move and drop the session themselves
// (DraggingSession::moveTo, drop).
//
// Main thread only.

#include "platform/Pasteboard.h"

#include <QImage>
#include <QPointer>
#include <QPointF>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class QDropEvent;

namespace platform::ui {

// The platform's drag operations (a mask).
using DragOperation = unsigned;
namespace DragOperationFlag {
constexpr DragOperation None = 0;
constexpr DragOperation Copy = 1;
constexpr DragOperation Link = 2;
constexpr DragOperation Generic = 4;
constexpr DragOperation Private = 8;
constexpr DragOperation Move = 16;
constexpr DragOperation Delete = 32;
constexpr DragOperation Every = ~0u;
} // namespace DragOperationFlag

enum class DraggingContext { OutsideApplication = 0, WithinApplication = 1 };

class DraggingSession;

// The picture that follows the pointer during a drag, and the point of it
// that the pointer holds (y down, in the image's device-independent pixels,
// as its device pixel ratio gives them).
struct DraggingImage {
    QImage image;
    QPoint hotSpot;
};

class DraggingSource {
public:
    virtual ~DraggingSource() = default;
    // The operations the source allows for destinations in or out of the application.
    virtual DragOperation sourceOperationMaskForDraggingContext(DraggingSession& session,
                                                                DraggingContext context) = 0;
    virtual void draggingSessionWillBeginAtPoint(DraggingSession& session, const QPointF& screenPoint) {}
    virtual void draggingSessionMovedToPoint(DraggingSession& session, const QPointF& screenPoint) {}
    // `operation` is what the destination did, None when nothing took the drop.
    virtual void draggingSessionEndedAtPoint(DraggingSession& session, const QPointF& screenPoint,
                                             DragOperation operation) {}
};

// What a destination learns of the drag under it.
class DraggingInfo {
public:
    DraggingInfo(Pasteboard& pasteboard, DraggingSource* source, DragOperation sourceMask, QWidget* destination,
                 const QPointF& location, int sequenceNumber)
        : m_pasteboard(pasteboard)
        , m_source(source)
        , m_mask(sourceMask)
        , m_destination(destination)
        , m_location(location)
        , m_sequence(sequenceNumber)
    {
    }
    Pasteboard& draggingPasteboard() const { return m_pasteboard; }
    // The source when the drag came from this application, else null.
    DraggingSource* draggingSource() const { return m_source; }
    // The source's mask narrowed by the modifier keys held (Option: copy,
    // Command: generic, Control: link).
    DragOperation draggingSourceOperationMask() const { return m_mask; }
    // The destination widget and the drag's place in its (Qt) coordinates.
    QWidget* destinationWidget() const { return m_destination; }
    QPointF draggingLocation() const { return m_location; }
    int draggingSequenceNumber() const { return m_sequence; }

private:
    Pasteboard& m_pasteboard;
    DraggingSource* m_source;
    DragOperation m_mask;
    QWidget* m_destination;
    QPointF m_location;
    int m_sequence;
};

class DraggingDestination {
public:
    virtual ~DraggingDestination() = default;
    virtual DragOperation draggingEntered(DraggingInfo& info) { return DragOperationFlag::None; }
    // Default: what draggingEntered answers.
    virtual DragOperation draggingUpdated(DraggingInfo& info) { return draggingEntered(info); }
    virtual void draggingExited(DraggingInfo* info) {}
    virtual bool prepareForDragOperation(DraggingInfo& info) { return true; }
    virtual bool performDragOperation(DraggingInfo& info) = 0;
    virtual void concludeDragOperation(DraggingInfo& info) {}
};

// Registers `destination` (not owned) for drags over `widget` that offer one
// of `types`; replaces an earlier registration of the widget. The
// registration ends with unregisterDraggedTypes or the widget's destruction.
void registerForDraggedTypes(QWidget* widget, DraggingDestination* destination, const QStringList& types);
void unregisterDraggedTypes(QWidget* widget);
QStringList registeredDraggedTypes(const QWidget* widget);

class DraggingSession : public std::enable_shared_from_this<DraggingSession> {
public:
    DraggingSession(QWidget* sourceWidget, DraggingSource* source, Pasteboard pasteboard, const QPointF& startPoint);
    ~DraggingSession();

    Pasteboard& draggingPasteboard() { return m_pasteboard; }
    DraggingSource* source() const { return m_source; }
    QWidget* sourceWidget() const { return m_sourceWidget; }
    int draggingSequenceNumber() const { return m_sequence; }
    bool hasEnded() const { return m_ended; }
    // The operation the drag ended with (None until it has).
    DragOperation endedOperation() const { return m_endedOperation; }
    // The widget currently under the drag with a destination, or null.
    QWidget* currentDestinationWidget() const { return m_current; }
    // The last answer of the destination under the drag.
    DragOperation currentOperation() const { return m_currentOperation; }
    // The picture shown under the pointer (none: the window system's own).
    const DraggingImage& draggingImage() const { return m_image; }
    void setDraggingImage(const DraggingImage& image) { m_image = image; }

    // The session with that sequence number while it runs, or null.
    static DraggingSession* sessionWithSequenceNumber(int sequence);
    // The most recent session that has not ended, or null.
    static DraggingSession* currentSession();

    // ---- driving the drag (the scripted driver and tests; the Qt driver
    // goes through the same paths) ----------------------------------------
    // Moves the drag over `widget` at `point` (its coordinates): finds the
    // registered destination at or above the widget that takes a type on
    // the pasteboard, tells the old one it was exited and the new one it was
    // entered or updated. Returns the destination's operation (None when
    // there is none or it refuses).
    DragOperation moveTo(QWidget* widget, const QPointF& point);
    // Drops at `point` of `widget`: moves there, and when the destination
    // accepts, prepares, performs and concludes; then ends the session.
    // Returns the operation done (None when refused).
    DragOperation drop(QWidget* widget, const QPointF& point);
    // Ends without a drop (the drag went nowhere or was cancelled).
    void cancel();

private:
    friend class QtDragDriver;
    friend struct DropEventFilter;
    DragOperation mask(DraggingContext context);
    DraggingInfo infoFor(QWidget* widget, const QPointF& point);
    void end(const QPointF& screenPoint, DragOperation operation);

    QPointer<QWidget> m_sourceWidget;
    DraggingSource* m_source;
    Pasteboard m_pasteboard;
    QPointF m_startPoint;
    QPointer<QWidget> m_current;
    DraggingDestination* m_currentDestination = nullptr;
    DragOperation m_currentOperation = DragOperationFlag::None;
    DragOperation m_endedOperation = DragOperationFlag::None;
    int m_sequence;
    bool m_ended = false;
    DraggingImage m_image;
};

// Runs sessions. run() is called once the source was told the drag began.
class DragDriver {
public:
    virtual ~DragDriver() = default;
    virtual void run(const std::shared_ptr<DraggingSession>& session) = 0;
};

// Hands the session to QDrag (whose exec runs its own loop); drops from it
// land through the destinations' event filters.
class QtDragDriver : public DragDriver {
public:
    void run(const std::shared_ptr<DraggingSession>& session) override;
};

// Keeps sessions until the test moves, drops or cancels them.
class ScriptedDragDriver : public DragDriver {
public:
    void run(const std::shared_ptr<DraggingSession>& session) override { m_sessions.push_back(session); }
    const std::vector<std::shared_ptr<DraggingSession>>& sessions() const { return m_sessions; }
    DraggingSession* lastSession() const { return m_sessions.empty() ? nullptr : m_sessions.back().get(); }

private:
    std::vector<std::shared_ptr<DraggingSession>> m_sessions;
};

// Starts a drag from `sourceWidget` at `point` (its coordinates) with the
// pasteboard's contents; the source is told it began, then the installed
// driver runs it. Returns the session.
std::shared_ptr<DraggingSession> beginDraggingSession(QWidget* sourceWidget, DraggingSource* source,
                                                      const Pasteboard& pasteboard, const QPointF& point);
// The same with a picture under the pointer.
std::shared_ptr<DraggingSession> beginDraggingSession(QWidget* sourceWidget, DraggingSource* source,
                                                      const Pasteboard& pasteboard, const QPointF& point,
                                                      const DraggingImage& image);

} // namespace platform::ui
