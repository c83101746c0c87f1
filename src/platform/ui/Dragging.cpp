/*
 * Carries a drag from its source to the widgets under the pointer and back. Starting one makes a
 * session, tells the source, then passes the session to the installed driver. The Qt driver puts
 * the session's number into the drag's data, and an event filter on registered widgets reads it
 * back to call moveTo or drop on that session; a drag from another program gets a session made by
 * the filter. Two process-wide maps, of registrations and of live sessions, tie the steps together
 * without owning destinations or sessions. Once a session has ended, further moves and drops on it
 * do nothing.
 */
#include "platform/ui/Dragging.h"

#include "platform/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiServices.h"

#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

#include <map>

namespace platform::ui {

namespace {

const QString sessionMimeType = QStringLiteral("application/x-drawlume-drag-session");

// The destination is a borrowed pointer that moveTo calls without further checks, so it must stay
// alive until the widget is unregistered or destroyed.
struct Registration {
    DraggingDestination* destination = nullptr;
    QStringList types;
};

std::map<const QWidget*, Registration>& registrations()
{
    static std::map<const QWidget*, Registration> map;
    return map;
}

// Ended sessions stay in here until they are destroyed. Keys rise with time, so walking backwards
// meets the newest first.
std::map<int, DraggingSession*>& sessions()
{
    static std::map<int, DraggingSession*> map;
    return map;
}

// Starts at 1, which leaves 0 free: toInt gives 0 for text that is no number, and that finds no
// session.
int nextSequenceNumber()
{
    static int sequence = 0;
    return ++sequence;
}

bool offersAny(const Pasteboard& pasteboard, const QStringList& types)
{
    for (const QString& type : types) {
        if (pasteboard.hasType(type))
            return true;
    }
    return false;
}

// The registered widget at or above `widget` that takes a type on the pasteboard.
QWidget* destinationWidgetFor(QWidget* widget, const Pasteboard& pasteboard)
{
    // A registered widget whose types don't match is passed over rather than ending the search, so
    // its parent can still take the drag.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        const auto it = registrations().find(w);
        if (it != registrations().end() && offersAny(pasteboard, it->second.types))
            return w;
    }
    return nullptr;
}

// Reduces a mask to the one action Qt wants as an answer, copy before move before link: Copy|Move
// (1|16 = 17) becomes CopyAction.
Qt::DropAction qtAction(DragOperation operation)
{
    using namespace DragOperationFlag;
    if (operation & Copy)
        return Qt::CopyAction;
    if (operation & (Move | Generic | Delete))
        return Qt::MoveAction;
    if (operation & Link)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// Keeps each match instead of the first: Copy|Delete (1|32 = 33) gives CopyAction and MoveAction
// together.
Qt::DropActions qtActions(DragOperation mask)
{
    Qt::DropActions actions;
    if (mask & DragOperationFlag::Copy)
        actions |= Qt::CopyAction;
    if (mask & (DragOperationFlag::Move | DragOperationFlag::Generic | DragOperationFlag::Delete))
        actions |= Qt::MoveAction;
    if (mask & DragOperationFlag::Link)
        actions |= Qt::LinkAction;
    return actions;
}

// One MoveAction widens to Move|Generic (16|4 = 20), so a destination that answers with either
// survives the masking in moveTo.
DragOperation operationsOf(Qt::DropActions actions)
{
    DragOperation mask = DragOperationFlag::None;
    if (actions & Qt::CopyAction)
        mask |= DragOperationFlag::Copy;
    if (actions & Qt::MoveAction)
        mask |= DragOperationFlag::Move | DragOperationFlag::Generic;
    if (actions & Qt::LinkAction)
        mask |= DragOperationFlag::Link;
    return mask;
}

// Source of drags that come from another program: every operation Qt offers.
class ForeignSource : public DraggingSource {
public:
    explicit ForeignSource(DragOperation mask) : m_mask(mask) {}
    DragOperation sourceOperationMaskForDraggingContext(DraggingSession&, DraggingContext) override { return m_mask; }

private:
    DragOperation m_mask;
};

} // namespace

// Turns Qt's drag events over registered widgets into the session's calls.
struct DropEventFilter : QObject {
    // Sessions of drags from other programs, made at enter, per widget.
    struct Foreign {
        // Declared before the session, which holds a plain pointer to it: members are destroyed in
        // reverse order, so the session goes first.
        std::unique_ptr<ForeignSource> source;
        std::shared_ptr<DraggingSession> session;
    };
    std::map<const QWidget*, Foreign> foreign;

    static DropEventFilter& shared()
    {
        // Allocated once and not deleted, so a widget destroyed late in shutdown can still reach
        // it from its destroyed handler.
        static auto* filter = new DropEventFilter;
        return *filter;
    }

    DraggingSession* sessionFor(QWidget* widget, QDropEvent* event, bool create)
    {
        const QMimeData* mime = event->mimeData();
        // Tried first, so a drag of this application keeps its own session. An ended or unknown
        // number falls through to the foreign handling below.
        if (mime && mime->hasFormat(sessionMimeType)) {
            if (auto* s = DraggingSession::sessionWithSequenceNumber(mime->data(sessionMimeType).toInt()))
                return s;
        }
        // Later events of a foreign drag reuse the session made at the first one, which lets
        // moveTo tell an update from an entry.
        auto it = foreign.find(widget);
        if (it != foreign.end())
            return it->second.session.get();
        if (!create || !mime)
            return nullptr;
        Pasteboard pasteboard(QStringLiteral("drag"));
        pasteboard.readMimeData(*mime, registeredDraggedTypes(widget));
        Foreign f;
        f.source = std::make_unique<ForeignSource>(operationsOf(event->possibleActions()));
        f.session = std::make_shared<DraggingSession>(nullptr, f.source.get(), pasteboard, QPointF());
        // Taken before f is moved from; moving a shared_ptr leaves the session where it is, so the
        // pointer stays good.
        auto* raw = f.session.get();
        foreign[widget] = std::move(f);
        return raw;
    }

    static void answer(QDropEvent& event, DragOperation op)
    {
        if (op != DragOperationFlag::None) {
            event.setDropAction(qtAction(op));
            event.accept();
        } else {
            event.ignore();
        }
    }

    // Returning true keeps the four drag events from the widget's own handlers; other events pass
    // through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDropEvent*>(event);
            DraggingSession* session = sessionFor(widget, e, true);
            answer(*e, session ? session->moveTo(widget, e->position()) : DragOperationFlag::None);
            return true;
        }
        case QEvent::DragLeave:
            // A leave event carries no mime data, so the session is recognized by the widget it is
            // over, not by its number.
            for (auto& [sequence, session] : sessions()) {
                if (session->currentDestinationWidget() == widget)
                    session->moveTo(nullptr, QPointF());
            }
            // Must follow the loop: erasing destroys the foreign session and its entry in
            // sessions(), and done earlier the destination would not hear of the exit.
            foreign.erase(widget);
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            DraggingSession* session = sessionFor(widget, e, true);
            const DragOperation op = session ? session->drop(widget, e->position()) : DragOperationFlag::None;
            // The operation was copied out first, because this destroys a foreign session.
            foreign.erase(widget);
            answer(*e, op);
            return true;
        }
        default:
            return false;
        }
    }
};

void registerForDraggedTypes(QWidget* widget, DraggingDestination* destination, const QStringList& types)
{
    if (!widget)
        return;
    // Checked before the entry is written. Registering again swaps destination and types, but must
    // not connect the destroyed handler a second time.
    const bool isNew = registrations().count(widget) == 0;
    registrations()[widget] = Registration{destination, types};
    widget->setAcceptDrops(true);
    if (isNew) {
        widget->installEventFilter(&DropEventFilter::shared());
        // When destroyed is emitted the widget part of the object is already gone, so the pointer
        // serves as a map key and is not dereferenced.
        QObject::connect(widget, &QObject::destroyed, [widget] {
            registrations().erase(widget);
            DropEventFilter::shared().foreign.erase(widget);
        });
    }
}

void unregisterDraggedTypes(QWidget* widget)
{
    // Null or an unregistered widget removes no entry and is left alone, its acceptDrops setting
    // included.
    if (registrations().erase(widget)) {
        widget->removeEventFilter(&DropEventFilter::shared());
        widget->setAcceptDrops(false);
    }
}

QStringList registeredDraggedTypes(const QWidget* widget)
{
    const auto it = registrations().find(widget);
    return it == registrations().end() ? QStringList() : it->second.types;
}

// MARK: DraggingSession

DraggingSession::DraggingSession(QWidget* sourceWidget, DraggingSource* source, Pasteboard pasteboard,
                                 const QPointF& startPoint)
    : m_sourceWidget(sourceWidget)
    , m_source(source)
    , m_pasteboard(std::move(pasteboard))
    , m_startPoint(startPoint)
    , m_sequence(nextSequenceNumber())
{
    sessions()[m_sequence] = this;
}

DraggingSession::~DraggingSession()
{
    sessions().erase(m_sequence);
}

DraggingSession* DraggingSession::sessionWithSequenceNumber(int sequence)
{
    const auto it = sessions().find(sequence);
    return it == sessions().end() || it->second->m_ended ? nullptr : it->second;
}

DraggingSession* DraggingSession::currentSession()
{
    for (auto it = sessions().rbegin(); it != sessions().rend(); ++it) {
        if (!it->second->m_ended)
            return it->second;
    }
    return nullptr;
}

// The first modifier held wins, Option before Command before Control, and it can only take
// operations away. With a source mask of Copy|Move (17), Option leaves 17 & 1 = Copy, while
// Command leaves 17 & 4 = None, a refusal. The keys are read at each call, so the result can
// change during a drag.
DragOperation DraggingSession::mask(DraggingContext context)
{
    DragOperation mask = m_source ? m_source->sourceOperationMaskForDraggingContext(*this, context)
                                  : DragOperationFlag::Every;
    const ModifierState& modifiers = currentModifierState();
    if (modifiers.isOptionDown())
        mask &= DragOperationFlag::Copy;
    else if (modifiers.isCommandDown())
        mask &= DragOperationFlag::Generic;
    else if (modifiers.isControlDown())
        mask &= DragOperationFlag::Link;
    return mask;
}

DraggingInfo DraggingSession::infoFor(QWidget* widget, const QPointF& point)
{
    // Drags from this application's own widgets are "within"; the foreign
    // sessions made for other programs have no source widget.
    const DraggingContext context =
        m_sourceWidget ? DraggingContext::WithinApplication : DraggingContext::OutsideApplication;
    DraggingSource* source = m_sourceWidget ? m_source : nullptr;
    // The info refers to this session's own pasteboard, so it must not be kept beyond the session.
    return DraggingInfo(m_pasteboard, source, mask(context), widget, point, m_sequence);
}

DragOperation DraggingSession::moveTo(QWidget* widget, const QPointF& point)
{
    if (m_ended)
        return DragOperationFlag::None;
    QWidget* target = widget ? destinationWidgetFor(widget, m_pasteboard) : nullptr;
    // mapTo needs an ancestor, which target is, since the search walked up from widget.
    const QPointF local = target && target != widget ? widget->mapTo(target, point) : point;
    DraggingDestination* destination = target ? registrations()[target].destination : nullptr;

    DragOperation op = DragOperationFlag::None;
    // Both are compared, so a new destination registered for the same widget counts as a change.
    // So does a target destroyed during the drag: its guarded pointer is null while the
    // destination pointer is not, and then no exit is sent.
    if (target != m_current.data() || destination != m_currentDestination) {
        if (m_currentDestination && m_current) {
            DraggingInfo old = infoFor(m_current, QPointF());
            m_currentDestination->draggingExited(&old);
        }
        m_current = target;
        m_currentDestination = destination;
        if (destination) {
            DraggingInfo info = infoFor(target, local);
            op = destination->draggingEntered(info);
            // The destination cannot get more than the source allows: answering Copy|Link (3) to a
            // mask of Copy (1) yields 1.
            op &= info.draggingSourceOperationMask();
        }
    } else if (destination) {
        DraggingInfo info = infoFor(target, local);
        op = destination->draggingUpdated(info) & info.draggingSourceOperationMask();
    }
    m_currentOperation = op;
    if (m_source && widget)
        m_source->draggingSessionMovedToPoint(*this, QPointF(widget->mapToGlobal(point.toPoint())));
    return op;
}

DragOperation DraggingSession::drop(QWidget* widget, const QPointF& point)
{
    if (m_ended)
        return DragOperationFlag::None;
    // Gives the destination an enter or update at the drop point, and so a fresh answer, even when
    // no move came before.
    DragOperation op = moveTo(widget, point);
    QWidget* target = m_current;
    if (m_currentDestination && op != DragOperationFlag::None) {
        const QPointF local = target != widget ? widget->mapTo(target, point) : point;
        DraggingInfo info = infoFor(target, local);
        // If either step refuses, concludeDragOperation is skipped and the source is told None.
        if (m_currentDestination->prepareForDragOperation(info) && m_currentDestination->performDragOperation(info))
            m_currentDestination->concludeDragOperation(info);
        else
            op = DragOperationFlag::None;
    } else if (m_currentDestination && target) {
        DraggingInfo info = infoFor(target, QPointF());
        m_currentDestination->draggingExited(&info);
        op = DragOperationFlag::None;
    }
    m_current = nullptr;
    m_currentDestination = nullptr;
    end(widget ? QPointF(widget->mapToGlobal(point.toPoint())) : point, op);
    return op;
}

void DraggingSession::cancel()
{
    if (m_ended)
        return;
    if (m_currentDestination && m_current) {
        DraggingInfo info = infoFor(m_current, QPointF());
        m_currentDestination->draggingExited(&info);
    }
    m_current = nullptr;
    m_currentDestination = nullptr;
    const Point pointer = pointerGlobalPosition();
    end(QPointF(pointer.x, pointer.y), DragOperationFlag::None);
}

void DraggingSession::end(const QPointF& screenPoint, DragOperation operation)
{
    // Set before the source is told, so its callback can already read hasEnded and endedOperation.
    // With no source widget, or one destroyed meanwhile, no callback is made.
    m_ended = true;
    m_endedOperation = operation;
    m_currentOperation = DragOperationFlag::None;
    if (m_source && m_sourceWidget)
        m_source->draggingSessionEndedAtPoint(*this, screenPoint, operation);
}

// MARK: drivers

void QtDragDriver::run(const std::shared_ptr<DraggingSession>& session)
{
    QWidget* source = session->sourceWidget();
    if (!source) {
        session->cancel();
        return;
    }
    // Qt deletes the QDrag after exec, and the QDrag owns the mime data, so neither is deleted
    // here.
    auto* drag = new QDrag(source);
    QMimeData* mime = session->draggingPasteboard().toMimeData();
    mime->setData(sessionMimeType, QByteArray::number(session->draggingSequenceNumber()));
    drag->setMimeData(mime);
    if (!session->draggingImage().image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(session->draggingImage().image));
        drag->setHotSpot(session->draggingImage().hotSpot);
    }
    // Qt takes one set of actions for the whole drag, so both contexts are offered together;
    // infoFor applies the matching one when a destination here is asked.
    const DragOperation inside = session->mask(DraggingContext::WithinApplication);
    const DragOperation outside = session->mask(DraggingContext::OutsideApplication);
    const Qt::DropAction result = drag->exec(qtActions(inside | outside));
    // A drop in this application ended the session already; anything else
    // (another program took it, or nothing did) ends it here.
    if (!session->hasEnded())
        session->end(QPointF(QCursor::pos()), result == Qt::IgnoreAction ? DragOperationFlag::None
                                                                        : operationsOf(result) & outside);
}

std::shared_ptr<DraggingSession> beginDraggingSession(QWidget* sourceWidget, DraggingSource* source,
                                                      const Pasteboard& pasteboard, const QPointF& point)
{
    return beginDraggingSession(sourceWidget, source, pasteboard, point, DraggingImage());
}

std::shared_ptr<DraggingSession> beginDraggingSession(QWidget* sourceWidget, DraggingSource* source,
                                                      const Pasteboard& pasteboard, const QPointF& point,
                                                      const DraggingImage& image)
{
    auto session = std::make_shared<DraggingSession>(sourceWidget, source, pasteboard, point);
    // Has to precede run, which reads the image while building the drag.
    session->setDraggingImage(image);
    if (source)
        source->draggingSessionWillBeginAtPoint(
            *session, sourceWidget ? QPointF(sourceWidget->mapToGlobal(point.toPoint())) : point);
    // The Qt driver returns after the drag is over, so the caller then gets an ended session; the
    // scripted one returns at once with it still running.
    currentDragDriver().run(session);
    return session;
}

} // namespace platform::ui
