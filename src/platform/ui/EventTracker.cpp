/*
 * Runs modal tracking loops on top of Qt's event dispatch. A taking tracker installs an
 * application-wide filter that queues matching input, and next() spins a nested event loop until
 * that queue has something to return. While a script is current, next() reads the script's queue
 * instead. Input held back is released when the tracker is destroyed. The current script and the
 * innermost taking filter are file-level pointers that each restore their predecessor, so scripts
 * and trackers must be destroyed in reverse order of creation.
 */
#include "platform/ui/EventTracker.h"

#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace platform::ui {

namespace {
EventScript* g_script = nullptr;
// Live trackers made with Take; gates are not counted, so isTracking() stays false for them.
int g_trackers = 0;
} // namespace

namespace {
// The innermost live filter (an EventTracker::Filter): periodic events go
// to its tracker.
QObject* g_innermostFilter = nullptr;

// The running flag is separate from the timer because a scripted start records the flag but
// creates no timer.
struct PeriodicEvents {
    bool running = false;
    QTimer* timer = nullptr; // real (unscripted) runs only
};
PeriodicEvents& periodicEvents()
{
    static PeriodicEvents p;
    return p;
}
} // namespace

EventScriptExhausted::EventScriptExhausted()
    : std::runtime_error("the event script ran out while a tracking loop waited for an event")
{
}

// m_previous reads g_script in the initializer list, before the body replaces it; that is what
// lets scripts nest.
EventScript::EventScript(std::vector<Event> events) : m_events(events.begin(), events.end()), m_previous(g_script)
{
    g_script = this;
}

EventScript::~EventScript() { g_script = m_previous; }

EventScript* EventScript::current() { return g_script; }

// Takes the window's input while the tracker lives: matching events go to
// the tracker, everything else is kept for later.
class EventTracker::Filter : public QObject {
public:
    Filter(QWidget* window, quint64 mask, TrackerDelivery delivery)
        : m_window(window), m_mask(mask), m_delivery(delivery), m_outer(g_innermostFilter)
    {
        QCoreApplication::instance()->installEventFilter(this);
        // A gate takes no events itself, periodic ones neither.
        if (delivery == TrackerDelivery::Take)
            g_innermostFilter = this;
    }

    // A gate never became the innermost filter, so the check leaves the pointer alone for it. Kept
    // events are posted, not sent: they arrive on a later pass of the event loop, and postEvent
    // takes ownership, hence release(). Receivers deleted meanwhile are skipped.
    ~Filter() override
    {
        if (g_innermostFilter == this)
            g_innermostFilter = m_outer;
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto& k : m_kept) {
            if (k.receiver)
                QCoreApplication::postEvent(k.receiver, k.event.release());
        }
        for (const auto& window : m_closeRequests)
            if (window)
                QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }

    // A gate holds what is not its window's: commands, close and quit requests.
    bool gateHolds(QObject* receiver, QEvent* event)
    {
        const auto type = event->type();
        if ((type == QEvent::Quit || type == QEvent::Shortcut) && !receiver->isWidgetType()) {
            m_kept.push_back({QPointer<QObject>(receiver), std::unique_ptr<QEvent>(event->clone())});
            return true;
        }
        if (type == QEvent::Close && receiver->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(receiver);
            if (widget->isWindow() && widget != m_window) {
                // A window asked to close several times is remembered once. Ignoring the event
                // makes Qt leave the window open for now.
                if (std::find(m_closeRequests.begin(), m_closeRequests.end(), widget) == m_closeRequests.end())
                    m_closeRequests.push_back(widget);
                event->ignore();
                return true;
            }
        }
        return false;
    }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (m_delivery == TrackerDelivery::Pass && gateHolds(receiver, event))
            return true;
        const bool input =
            isUserInputEvent(*event) || event->type() == QEvent::Enter || event->type() == QEvent::Leave;
        // Only what reaches widgets: the window has done its own bookkeeping
        // (button grabs, focus) by then.
        if (!input || !receiver->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(receiver);
        if (m_delivery == TrackerDelivery::Pass && m_window && widget->window() == m_window)
            return false;
        // A null m_window accepts matching input from every window. The event is cloned because Qt
        // keeps ownership of the one being dispatched.
        if (auto e = Event::fromQt(*event, widget)) {
            if (e->matches(m_mask) && (!m_window || widget->window() == m_window)) {
                m_received.push_back(*e);
                m_receivedOriginals.push_back({QPointer<QObject>(receiver), std::unique_ptr<QEvent>(event->clone())});
                // Without a running loop the event simply waits in m_received, and the next call
                // of next() returns it at once.
                if (m_loop)
                    m_loop->quit();
                event->accept();
                return true;
            }
        }
        // Enter and Leave that do not match are swallowed rather than kept. Accepting the event
        // stops Qt from offering the same key or mouse event to the parent widget, which would
        // bring it through this filter again.
        if (event->type() != QEvent::Enter && event->type() != QEvent::Leave)
            m_kept.push_back({QPointer<QObject>(receiver), std::unique_ptr<QEvent>(event->clone())});
        event->accept();
        return true;
    }

    // A periodic event for the tracker, when it takes them.
    void deliverPeriodic()
    {
        if (!(m_mask & EventMask::Periodic))
            return;
        Event e;
        e.type = EventType::Periodic;
        e.window = m_window;
        m_received.push_back(e);
        // An empty entry keeps both queues the same length, since next() pops them in step.
        m_receivedOriginals.push_back({});
        if (m_loop)
            m_loop->quit();
    }

    QWidget* m_window;
    quint64 m_mask;
    TrackerDelivery m_delivery;
    QObject* m_outer;
    std::vector<QPointer<QWidget>> m_closeRequests;
    QEventLoop* m_loop = nullptr;
    std::deque<Event> m_received;
    struct Kept {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Kept> m_kept;
    // The Qt events behind m_received, in the same order (none for periodic ones).
    std::deque<Kept> m_receivedOriginals;
    // The original of the event next() returned last.
    Kept m_lastTaken;
};

// The window is normalized to its top-level widget, because the filter compares it with
// widget->window(). Under a script a taking tracker gets no filter, while a gate still does.
EventTracker::EventTracker(QWidget* window, quint64 mask, TrackerDelivery delivery)
    : m_window(window ? window->window() : nullptr), m_mask(mask), m_delivery(delivery)
{
    if (delivery == TrackerDelivery::Take)
        ++g_trackers;
    if (!EventScript::current() || delivery == TrackerDelivery::Pass)
        m_filter = std::make_unique<Filter>(m_window, mask, delivery);
}

EventTracker::~EventTracker()
{
    // Skipped events go in front of the unread ones. With a mask of LeftMouseUp and a script of
    // MouseMoved, KeyDown, LeftMouseUp, next() returns the last and the script then holds
    // MouseMoved, KeyDown again.
    if (EventScript* script = EventScript::current())
        script->m_events.insert(script->m_events.begin(), m_keptScripted.begin(), m_keptScripted.end());
    m_filter.reset();
    if (m_delivery == TrackerDelivery::Take)
        --g_trackers;
}

bool EventTracker::isTracking() { return g_trackers > 0; }

void EventTracker::startPeriodicEvents(double delay, double period)
{
    stopPeriodicEvents();
    PeriodicEvents& p = periodicEvents();
    p.running = true;
    if (EventScript::current() || !QCoreApplication::instance())
        return;
    p.timer = new QTimer();
    // Rounded to whole milliseconds and at least 1: a period of 0.0004 s gives 0, raised to 1, as
    // a zero interval would fire on every pass of the event loop.
    const int periodMs = std::max(1, int(period * 1000 + 0.5));
    // The timer starts with the delay as its interval and its first timeout switches to the
    // period: 0.4 and 0.075 give one tick after 400 ms, then one every 75 ms. Ticks with no taking
    // filter alive are dropped.
    QObject::connect(p.timer, &QTimer::timeout, p.timer, [timer = p.timer, periodMs] {
        if (timer->interval() != periodMs)
            timer->setInterval(periodMs);
        if (g_innermostFilter)
            static_cast<Filter*>(g_innermostFilter)->deliverPeriodic();
    });
    p.timer->start(std::max(0, int(delay * 1000 + 0.5)));
}

void EventTracker::stopPeriodicEvents()
{
    PeriodicEvents& p = periodicEvents();
    p.running = false;
    delete p.timer;
    p.timer = nullptr;
}

bool EventTracker::arePeriodicEventsRunning() { return periodicEvents().running; }

Event EventTracker::nextScripted(EventScript& script)
{
    for (;;) {
        // Timers and painting go on between scripted events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Checked after the pending work has run, so a timer or posted event may still append to
        // the script in time.
        if (script.m_events.empty())
            throw EventScriptExhausted();
        Event e = script.m_events.front();
        script.m_events.pop_front();
        if (!e.window)
            e.window = m_window;
        // Only the mask decides here; unlike the filter, a script's event is not compared with the
        // tracker's window.
        if (e.matches(m_mask)) {
            adoptEventState(e);
            m_lastScripted = e;
            return e;
        }
        m_keptScripted.push_back(e);
    }
}

Event EventTracker::next()
{
    if (EventScript* script = EventScript::current())
        return nextScripted(*script);
    // Reached without a filter when the tracker was made under a script that has since ended.
    if (!m_filter)
        m_filter = std::make_unique<Filter>(m_window, m_mask, m_delivery);
    // The nested loop can also end without a matching event, so the queue is tested again. m_loop
    // is cleared because it points at a local object.
    while (m_filter->m_received.empty()) {
        QEventLoop loop;
        m_filter->m_loop = &loop;
        loop.exec(QEventLoop::AllEvents);
        m_filter->m_loop = nullptr;
    }
    Event e = m_filter->m_received.front();
    m_filter->m_received.pop_front();
    m_filter->m_lastTaken = std::move(m_filter->m_receivedOriginals.front());
    m_filter->m_receivedOriginals.pop_front();
    adoptEventState(e);
    return e;
}

// Works once per event returned: the remembered event is cleared, so a second call does nothing. A
// periodic event has no Qt original and is dropped.
void EventTracker::putBack()
{
    if (m_lastScripted) {
        m_keptScripted.push_back(*m_lastScripted);
        m_lastScripted.reset();
        return;
    }
    if (m_filter && m_filter->m_lastTaken.event)
        m_filter->m_kept.push_back(std::move(m_filter->m_lastTaken));
    if (m_filter)
        m_filter->m_lastTaken = {};
}

} // namespace platform::ui
