#pragma once
// Small services that model code uses instead of asking the window system
// directly, so that it runs and is tested headlessly: the modifier keys held
// now, cursor requests, the time, and running work later on the main thread.
// The UI installs implementations backed by Qt at start-up; tests install
// settable or recording ones (ServicesScope). Menus are a plain model in
// platform/Menu.h.
//
// The services are reached through services(); every slot always holds an
// implementation (headless defaults until something else is installed).
// Main thread only, except Executor::post, which any thread may call.

#include "platform/Geometry.h"
#include "platform/Object.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// MARK: Modifier keys

// The platform's modifier masks (device-independent bits).
namespace ModifierFlag {
constexpr quint64 CapsLock = 0x10000;
constexpr quint64 Shift = 0x20000;
constexpr quint64 Control = 0x40000;
constexpr quint64 Option = 0x80000;
constexpr quint64 Command = 0x100000;
constexpr quint64 NumericPad = 0x200000;
constexpr quint64 Help = 0x400000;
constexpr quint64 Function = 0x800000;
constexpr quint64 DeviceIndependentMask = 0xffff0000;
} // namespace ModifierFlag

// The modifier keys held at the moment of asking. This base class answers
// what was set with setModifierFlags (tests, scripted events); the UI's
// subclass reads the keyboard.
class ModifierState {
public:
    virtual ~ModifierState() = default;
    virtual quint64 modifierFlags() const { return m_flags; }
    void setModifierFlags(quint64 flags) { m_flags = flags; }

    bool isShiftDown() const { return (modifierFlags() & ModifierFlag::Shift) != 0; }
    bool isControlDown() const { return (modifierFlags() & ModifierFlag::Control) != 0; }
    bool isOptionDown() const { return (modifierFlags() & ModifierFlag::Option) != 0; }
    bool isCommandDown() const { return (modifierFlags() & ModifierFlag::Command) != 0; }

private:
    quint64 m_flags = 0;
};

// MARK: Cursors

// A cursor request: one of the standard shapes, or a custom image with a hot
// spot (image and hot spot in points, y down from the image's top-left as the
// window system expects). `name` identifies custom cursors in logs and tests
// ("rotate 45") and is informational for standard ones.
struct Cursor {
    enum class Shape {
        Arrow,
        IBeam,
        Crosshair,
        OpenHand,
        ClosedHand,
        PointingHand,
        ResizeLeft,
        ResizeRight,
        ResizeLeftRight,
        ResizeUp,
        ResizeDown,
        ResizeUpDown,
        ResizeDiagonalNWSE, // top-left / bottom-right
        ResizeDiagonalNESW, // top-right / bottom-left
        DragCopy,
        DragLink,
        OperationNotAllowed,
        DisappearingItem,
        Custom,
    };

    Shape shape = Shape::Arrow;
    QString name;
    ObjectPtr image; // custom cursors only
    Point hotSpot;

    static Cursor standard(Shape shape);
    static Cursor custom(const QString& name, ObjectPtr image, Point hotSpot);
    // Stable English name of a standard shape ("arrow", "crosshair", …).
    static QString shapeName(Shape shape);

    // Same shape and, for custom cursors, same name, image and hot spot.
    friend bool operator==(const Cursor& a, const Cursor& b);
};

// Where cursor requests go. set() replaces the current cursor; push()/pop()
// keep a stack, as the window system does for temporary cursors.
class CursorSink {
public:
    virtual ~CursorSink() = default;
    virtual void setCursor(const Cursor& cursor) = 0;
    virtual void pushCursor(const Cursor& cursor) = 0;
    virtual void popCursor() = 0;
    // Hides the cursor until the matching unhide (drags that move a spot of
    // their own, such as the colour ramp's); requests nest. The default does
    // nothing.
    virtual void hideCursor() {}
    virtual void unhideCursor() {}
};

// Keeps the current cursor and a log of requests; the headless default and
// the sink tests inspect.
class RecordingCursorSink : public CursorSink {
public:
    struct Request {
        enum class Kind { Set, Push, Pop };
        Kind kind;
        Cursor cursor; // the popped-to cursor for Pop
    };

    void setCursor(const Cursor& cursor) override;
    void pushCursor(const Cursor& cursor) override;
    void popCursor() override;
    void hideCursor() override { ++m_hidden; }
    void unhideCursor() override { m_hidden = m_hidden > 0 ? m_hidden - 1 : 0; }
    bool isCursorHidden() const { return m_hidden > 0; }

    // The cursor showing now: the top of the stack, else the last set one.
    Cursor currentCursor() const;
    const std::vector<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    Cursor m_set;
    std::vector<Cursor> m_stack;
    std::vector<Request> m_requests;
    int m_hidden = 0;
};

// MARK: Clock

class Clock {
public:
    virtual ~Clock() = default;
    // The current date and time (UTC).
    virtual QDateTime now() const;
    // Seconds since 1 January 2001 00:00:00 UTC, the platform's reference date.
    double timeIntervalSinceReferenceDate() const;
};

// A clock that stands still until told otherwise.
class ManualClock : public Clock {
public:
    // Starts at the reference date unless given another start.
    ManualClock();
    explicit ManualClock(const QDateTime& start);
    QDateTime now() const override { return m_now; }
    void setNow(const QDateTime& now) { m_now = now.toUTC(); }
    void advance(double seconds);

private:
    QDateTime m_now;
};

// MARK: Executor

// Runs closures later on the main thread. A posted task can be cancelled
// through its handle until it starts.
class Executor {
public:
    using Task = std::function<void()>;

    class Handle {
    public:
        Handle() = default;
        void cancel();
        bool isCancelled() const;

    private:
        friend class Executor;
        std::shared_ptr<std::atomic<bool>> m_cancelled;
    };

    virtual ~Executor() = default;
    // Runs the task on the main thread after the current event (thread-safe).
    Handle post(Task task);
    // Runs the task on the main thread after at least `seconds`.
    Handle postAfter(double seconds, Task task);

protected:
    // Schedules a task (already wrapped for cancellation).
    virtual void schedule(double delaySeconds, Task task) = 0;
};

// The application's executor: queued onto the QCoreApplication's event loop.
// Without an application object the task runs at once.
class MainThreadExecutor : public Executor {
protected:
    void schedule(double delaySeconds, Task task) override;
};

// Runs every task at once, delays ignored.
class ImmediateExecutor : public Executor {
protected:
    void schedule(double delaySeconds, Task task) override;
};

// Collects tasks until the test runs them.
class ManualExecutor : public Executor {
public:
    int pendingCount() const { return int(m_queue.size()); }
    // Runs the pending tasks whose delay is at most `maxDelaySeconds`, in
    // order of delay then posting, including tasks they post that qualify.
    // Returns how many ran (cancelled ones count as run).
    int runPending(double maxDelaySeconds = 1e300);

protected:
    void schedule(double delaySeconds, Task task) override;

private:
    struct Entry {
        double delay;
        quint64 sequence;
        Task task;
    };
    std::deque<Entry> m_queue;
    quint64 m_sequence = 0;
};

// MARK: Beep

// The system beep that refusals sound. This base class only counts (the
// headless default, and what tests read); the UI's subclass also sounds it.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() { ++m_count; }
    int beepCount() const { return m_count; }
    void resetBeepCount() { m_count = 0; }

private:
    int m_count = 0;
};

// MARK: URL opener
// Opens an address in the user's default browser. This base class only
// records what it was asked to open (the headless default, and what tests
// read); the UI's subclass also hands the address to the desktop.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether the address was handed on (an empty or invalid one is not).
    virtual bool openUrl(const QUrl& url);
    const std::vector<QUrl>& openedUrls() const { return m_opened; }

private:
    std::vector<QUrl> m_opened;
};

// MARK: Access

struct Services {
    std::shared_ptr<ModifierState> modifierState;
    std::shared_ptr<CursorSink> cursorSink;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Executor> executor;
    std::shared_ptr<Beeper> beeper;
    std::shared_ptr<UrlOpener> urlOpener;
};

// The installed services (headless defaults: a settable modifier state, a
// recording cursor sink, the system clock, the main-thread executor, a
// counting beeper, a recording URL opener).
const Services& services();
// Installs services; empty slots keep what is installed. Returns the
// previous set.
Services installServices(const Services& replacement);

inline ModifierState& currentModifierState() { return *services().modifierState; }
inline CursorSink& currentCursorSink() { return *services().cursorSink; }
inline Clock& currentClock() { return *services().clock; }
inline Executor& currentExecutor() { return *services().executor; }
inline Beeper& currentBeeper() { return *services().beeper; }
inline UrlOpener& currentUrlOpener() { return *services().urlOpener; }
// Sounds the system beep through the installed service.
inline void beep() { currentBeeper().beep(); }

// Installs services for its lifetime (tests), then restores the previous ones.
class ServicesScope {
public:
    explicit ServicesScope(const Services& replacement) : m_previous(installServices(replacement)) {}
    ~ServicesScope() { installServices(m_previous); }
    ServicesScope(const ServicesScope&) = delete;
    ServicesScope& operator=(const ServicesScope&) = delete;

private:
    Services m_previous;
};

} // namespace platform
