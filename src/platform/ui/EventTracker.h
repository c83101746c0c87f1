#pragma once
// Modal tracking loops: a drag asks for the next event of a window that
// matches a mask and handles it itself until the button goes up.
//
//   EventTracker tracker(window(), EventMask::LeftMouseUp | EventMask::LeftMouseDragged);
//   for (;;) {
//       Event e = tracker.next();
//       if (e.type == EventType::LeftMouseUp) break;
//       …
//   }
//
// next() runs a nested event loop until a matching input event arrives for
// the window, removes it and returns it, after making its modifier keys and
// pointer position the current ones. Input that does not match (or is for
// another window) is kept and delivered, in order, once the tracker is gone;
// timers, painting and other non-input events go on meanwhile. The
// destructor gives the kept events back, also when an exception leaves the
// loop.
//
// Tests feed scripted events: while an EventScript is alive, next() takes
// events from it instead (non-matching ones are kept and stay at the front
// of the script afterwards) and lets pending timers and painting run between
// them. A tracker that waits on an empty script throws EventScriptExhausted,
// so a test with a short script fails instead of hanging.
//
// Gates: a tracker made with TrackerDelivery::Pass takes nothing for
// next() (its mask plays no part, and it does not count as tracking); input
// for its window reaches its widgets as usual, while
// the rest of the application's input, its commands (shortcuts sent to
// actions), window close requests and quit requests are kept and delivered
// once the tracker is gone (a kept close request closes its window then).
// A modal sheet whose owner keeps the main thread busy lets only its own
// window live so, while nothing else can re-enter a half-changed document.
//
// Periodic events: between startPeriodicEvents and stopPeriodicEvents a
// tracker whose mask takes EventMask::Periodic receives an event of type
// Periodic after the delay and then once per period (auto-repeating
// buttons). Under a script they are scripted like any other event; the
// start and stop are still recorded so tests can check them.

#include "platform/ui/Event.h"

#include <deque>
#include <optional>
#include <memory>
#include <stdexcept>
#include <vector>

class QWidget;

namespace platform::ui {

class EventScriptExhausted : public std::runtime_error {
public:
    EventScriptExhausted();
};

class EventScript {
public:
    explicit EventScript(std::vector<Event> events = {});
    ~EventScript();
    EventScript(const EventScript&) = delete;
    EventScript& operator=(const EventScript&) = delete;

    void append(const Event& event) { m_events.push_back(event); }
    std::size_t remaining() const { return m_events.size(); }
    bool isEmpty() const { return m_events.empty(); }
    // The events not taken yet, front first.
    const std::deque<Event>& events() const { return m_events; }
    // The script trackers read now (the innermost alive), or null.
    static EventScript* current();

private:
    friend class EventTracker;
    std::deque<Event> m_events;
    EventScript* m_previous;
};

enum class TrackerDelivery { Take, Pass };

class EventTracker {
public:
    EventTracker(QWidget* window, quint64 mask, TrackerDelivery delivery = TrackerDelivery::Take);
    ~EventTracker();
    EventTracker(const EventTracker&) = delete;
    EventTracker& operator=(const EventTracker&) = delete;

    // The next matching event (waits without a time limit).
    Event next();
    // Gives the event next() returned last back: it is delivered as usual
    // once the tracker is gone, after the events kept before it (scripted:
    // it goes back to the front of the script). A loop that ends on an
    // event it does not handle itself puts that event back, so it is not lost.
    void putBack();
    quint64 mask() const { return m_mask; }
    // Whether a tracker is waiting or handling events now.
    static bool isTracking();

    // ---- periodic events ----------------------------------------------------
    // Starts (or restarts) the periodic events; seconds.
    static void startPeriodicEvents(double delay, double period);
    static void stopPeriodicEvents();
    static bool arePeriodicEventsRunning();
    // ----

private:
    class Filter;
    Event nextScripted(EventScript& script);

    QWidget* m_window;
    quint64 m_mask;
    TrackerDelivery m_delivery;
    std::unique_ptr<Filter> m_filter;
    std::vector<Event> m_keptScripted;
    std::optional<Event> m_lastScripted;
};

} // namespace platform::ui
