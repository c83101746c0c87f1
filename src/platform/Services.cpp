/*
 * Supplies the process-wide services for cursors, time, deferred tasks and opening URLs, along
 * with variants that record requests or are driven by hand. Callers reach the current set through
 * services(), and installServices swaps single members of it. A posted task is wrapped with its
 * cancel flag in postAfter and then handed to the executor's schedule, which decides when and on
 * which thread it runs.
 */
#include "platform/Services.h"

#include "platform/Assert.h"
#include "platform/MonotonicClock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

namespace platform {

// MARK: Cursor

Cursor Cursor::standard(Shape shape)
{
    Cursor cursor;
    cursor.shape = shape;
    cursor.name = shapeName(shape);
    return cursor;
}

Cursor Cursor::custom(const QString& name, ObjectPtr image, Point hotSpot)
{
    Cursor cursor;
    cursor.shape = Shape::Custom;
    cursor.name = name;
    cursor.image = std::move(image);
    cursor.hotSpot = hotSpot;
    return cursor;
}

QString Cursor::shapeName(Shape shape)
{
    // Without a default case the compiler can warn when a new shape has no name here.
    switch (shape) {
    case Shape::Arrow: return QStringLiteral("arrow");
    case Shape::IBeam: return QStringLiteral("I-beam");
    case Shape::Crosshair: return QStringLiteral("crosshair");
    case Shape::OpenHand: return QStringLiteral("open hand");
    case Shape::ClosedHand: return QStringLiteral("closed hand");
    case Shape::PointingHand: return QStringLiteral("pointing hand");
    case Shape::ResizeLeft: return QStringLiteral("resize left");
    case Shape::ResizeRight: return QStringLiteral("resize right");
    case Shape::ResizeLeftRight: return QStringLiteral("resize left-right");
    case Shape::ResizeUp: return QStringLiteral("resize up");
    case Shape::ResizeDown: return QStringLiteral("resize down");
    case Shape::ResizeUpDown: return QStringLiteral("resize up-down");
    case Shape::ResizeDiagonalNWSE: return QStringLiteral("resize diagonal NW-SE");
    case Shape::ResizeDiagonalNESW: return QStringLiteral("resize diagonal NE-SW");
    case Shape::DragCopy: return QStringLiteral("drag copy");
    case Shape::DragLink: return QStringLiteral("drag link");
    case Shape::OperationNotAllowed: return QStringLiteral("operation not allowed");
    case Shape::DisappearingItem: return QStringLiteral("disappearing item");
    case Shape::Custom: return QStringLiteral("custom");
    }
    return QString();
}

bool operator==(const Cursor& a, const Cursor& b)
{
    if (a.shape != b.shape)
        return false;
    // Standard cursors are equal by shape alone; custom ones must also match in name, image and
    // hot spot.
    if (a.shape != Cursor::Shape::Custom)
        return true;
    return a.name == b.name && a.image == b.image && a.hotSpot.x == b.hotSpot.x && a.hotSpot.y == b.hotSpot.y;
}

void RecordingCursorSink::setCursor(const Cursor& cursor)
{
    m_set = cursor;
    m_requests.push_back(Request{Request::Kind::Set, cursor});
}

void RecordingCursorSink::pushCursor(const Cursor& cursor)
{
    m_stack.push_back(cursor);
    m_requests.push_back(Request{Request::Kind::Push, cursor});
}

void RecordingCursorSink::popCursor()
{
    // Popping an empty stack is harmless, as with the window system.
    if (!m_stack.empty())
        m_stack.pop_back();
    // Recorded even for an empty stack, with the cursor that shows after the pop.
    m_requests.push_back(Request{Request::Kind::Pop, currentCursor()});
}

Cursor RecordingCursorSink::currentCursor() const
{
    // Pushed cursors cover the set one: set arrow, push I-beam, and the I-beam shows until the pop
    // brings back the arrow.
    return m_stack.empty() ? m_set : m_stack.back();
}

// MARK: Clock

QDateTime Clock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

double Clock::timeIntervalSinceReferenceDate() const
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Whole milliseconds are counted, so 1500 ms give 1.5; times before 2001 are negative.
    return double(reference.msecsTo(now())) / 1000.0;
}

double monotonicSeconds()
{
    // Only differences between two readings mean anything; changes to the system time do not
    // affect them.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock()
    : m_now(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc())
{
}

ManualClock::ManualClock(const QDateTime& start)
    : m_now(start.toUTC())
{
}

void ManualClock::advance(double seconds)
{
    // Rounds to the nearest millisecond: 0.25 adds 250 ms, 0.0004 adds nothing. Negative values
    // move the clock back; infinity and NaN are ignored.
    if (std::isfinite(seconds))
        m_now = m_now.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

// MARK: Executor

void Executor::Handle::cancel()
{
    if (m_cancelled)
        *m_cancelled = true;
}

bool Executor::Handle::isCancelled() const
{
    // A default-made handle has no flag and reports false.
    return m_cancelled && *m_cancelled;
}

Executor::Handle Executor::post(Task task)
{
    return postAfter(0, std::move(task));
}

Executor::Handle Executor::postAfter(double seconds, Task task)
{
    Handle handle;
    // Shared by the handle and the wrapped task, so cancelling works from any copy of the handle
    // and after the handle's own scope has ended.
    handle.m_cancelled = std::make_shared<std::atomic<bool>>(false);
    if (!task)
        return handle;
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    schedule(seconds, [cancelled = handle.m_cancelled, task = std::move(task)] {
        // Checked when the task is due: cancelling later does not stop a task already running.
        if (!*cancelled)
            task();
    });
    return handle;
}

void MainThreadExecutor::schedule(double delaySeconds, Task task)
{
    QCoreApplication* app = QCoreApplication::instance();
    // With no application there is no event loop to wait on, so the task runs at once on the
    // calling thread, whatever its delay.
    if (!app) {
        task();
        return;
    }
    // Queue onto the application's thread first (safe from any thread); the
    // timer for a delay is then made there.
    const int ms = int(std::min(std::ceil(delaySeconds * 1000.0), double(std::numeric_limits<int>::max())));
    QMetaObject::invokeMethod(
        app,
        [app, ms, task = std::move(task)]() mutable {
            // The delay was rounded up, so 0.0002 s gives 1 ms and takes the timer; only a zero
            // delay runs directly.
            if (ms <= 0)
                task();
            else
                QTimer::singleShot(ms, app, std::move(task));
        },
        Qt::QueuedConnection);
}

void ImmediateExecutor::schedule(double, Task task)
{
    // Runs inside post, before the caller has the handle, so the caller cannot cancel it.
    task();
}

namespace {
// Posting is thread-safe for every executor: background work hands its
// results to a manual main executor from worker threads while the test's
// thread runs the queue.
std::mutex& manualExecutorMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

void ManualExecutor::schedule(double delaySeconds, Task task)
{
    const std::lock_guard lock(manualExecutorMutex());
    m_queue.push_back(Entry{delaySeconds, m_sequence++, std::move(task)});
}

// Runs tasks by delay, then by order of posting. Delays are only compared with the limit, no time
// passes: with A at 2 s and B and C at 0, runPending(1) runs B and C, returns 2 and leaves A
// queued.
int ManualExecutor::runPending(double maxDelaySeconds)
{
    int ran = 0;
    for (;;) {
        std::unique_lock lock(manualExecutorMutex());
        auto next = m_queue.end();
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (it->delay > maxDelaySeconds)
                continue;
            if (next == m_queue.end() || it->delay < next->delay
                || (it->delay == next->delay && it->sequence < next->sequence))
                next = it;
        }
        if (next == m_queue.end())
            return ran;
        Task task = std::move(next->task);
        m_queue.erase(next);
        // Released before the task runs, because the task may post again and would block on this
        // mutex. What it posts is considered in the next round of the same call.
        lock.unlock();
        // Cancelled tasks count too, since their wrapper still runs.
        ++ran;
        task();
    }
}

// MARK: URL opener

bool UrlOpener::openUrl(const QUrl& url)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    // The URL is only recorded here.
    m_opened.push_back(url);
    return true;
}

// MARK: Access

namespace {

Services& installed()
{
    // Built on the first call, so the defaults exist however early services are used.
    static Services s{std::make_shared<ModifierState>(), std::make_shared<RecordingCursorSink>(),
                      std::make_shared<Clock>(), std::make_shared<MainThreadExecutor>(),
                      std::make_shared<Beeper>(), std::make_shared<UrlOpener>()};
    return s;
}

} // namespace

const Services& services()
{
    return installed();
}

Services installServices(const Services& replacement)
{
    Services& s = installed();
    // The full set is copied before any change, so passing the result back to installServices
    // restores it. Null members of `replacement` keep the current service.
    Services previous = s;
    if (replacement.modifierState)
        s.modifierState = replacement.modifierState;
    if (replacement.cursorSink)
        s.cursorSink = replacement.cursorSink;
    if (replacement.clock)
        s.clock = replacement.clock;
    if (replacement.executor)
        s.executor = replacement.executor;
    if (replacement.beeper)
        s.beeper = replacement.beeper;
    if (replacement.urlOpener)
        s.urlOpener = replacement.urlOpener;
    return previous;
}

} // namespace platform
