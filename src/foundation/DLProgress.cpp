/*
 * Counts work through one funnel: advanceWorkBy() and finish() move a node's milestone and end in
 * setCompletedWork(), which clamps the value, stores it, hands the parent its share by the same
 * call and then runs the callbacks. A call that brings no increase stops there, so neither
 * callbacks nor ancestors hear of it. Start and finish times come from one clock shared by all
 * nodes and guarded by its own mutex; they feed the time estimates and the log texts.
 */
#include "foundation/DLProgress.h"

#include "platform/Assert.h"
#include "platform/NumberFormat.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace {

std::mutex& clockMutex()
{
    static std::mutex m;
    return m;
}

DLProgress::Clock& clockSlot()
{
    static DLProgress::Clock clock;
    return clock;
}

QDateTime now()
{
    // The clock is copied under the lock and called after its release, so a clock that itself
    // calls setClock() does not deadlock. An empty clock means system time in UTC.
    DLProgress::Clock clock;
    {
        std::lock_guard lock(clockMutex());
        clock = clockSlot();
    }
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

// Work amounts are never negative or NaN.
double sanitizedWork(double w)
{
    // NaN needs its own test, since NaN < 0 is false and would let it through.
    return std::isnan(w) || w < 0 ? 0 : w;
}

QString addressText(const void* p)
{
    return QStringLiteral("0x%1").arg(quintptr(p), 0, 16);
}

} // namespace

DLProgress::Clock DLProgress::setClock(Clock clock)
{
    std::lock_guard lock(clockMutex());
    Clock previous = std::move(clockSlot());
    clockSlot() = std::move(clock);
    return previous;
}

std::shared_ptr<DLProgress> DLProgress::newProgress()
{
    return progressWithTotalWork(1);
}

std::shared_ptr<DLProgress> DLProgress::progressWithTotalWork(double totalWork)
{
    return std::make_shared<DLProgress>(totalWork, nullptr, 0);
}

// A node with 10 units and 7 done has 3 left, so childForWork(5, 2) makes a child that stands for
// 3.
std::shared_ptr<DLProgress> DLProgress::childForWork(double work, double totalWork)
{
    std::shared_ptr<DLProgress> self = weak_from_this().lock();
    DL_PRECONDITION(self != nullptr);
    // Several children may each claim what remains; nothing is reserved.
    return std::make_shared<DLProgress>(totalWork, std::move(self), normalizeAdvancement(work, remainingWork()));
}

// The depth is read from m_parent because the parameter has been moved from by then; this relies
// on m_parent being declared before m_depth.
DLProgress::DLProgress(double totalWork, std::shared_ptr<DLProgress> parent, double parentWork)
    : m_totalWork(sanitizedWork(totalWork))
    , m_parent(std::move(parent))
    , m_parentWork(sanitizedWork(parentWork))
    , m_dateStarted(now())
    , m_depth(m_parent ? m_parent->m_depth + 1 : 0)
{
}

double DLProgress::progress() const
{
    // With nothing to do there is nothing to divide: not started is 0, done is 1.
    if (m_totalWork <= 0)
        return m_finished ? 1 : 0;
    return m_completedWork / m_totalWork;
}

double DLProgress::normalizeAdvancement(double advancement, double maximum)
{
    if (std::isnan(advancement))
        platform::preconditionFailed(QStringLiteral("!isnan(advancement)"));
    double v = advancement < 0 ? 0 : advancement;
    if (v > maximum)
        v = maximum;
    // Turns a negative zero, which passes the test above, into plain 0.
    return std::fabs(v);
}

// With total 10 and 4 units already reported by children, a first advance by 4 moves the milestone
// from 0 to 4 and changes nothing else; 3 more gives 7, an increase of 3.
void DLProgress::advanceWorkBy(double amount)
{
    m_lastWorkMilestone += normalizeAdvancement(amount, m_totalWork - m_lastWorkMilestone);
    setCompletedWork(m_lastWorkMilestone);
}

// A child with 5 units that stands for 20 of its parent's passes an increase of 2 up as 2 / 5 * 20
// = 8.
void DLProgress::setCompletedWork(double rawCompletedWork)
{
    if (std::isnan(rawCompletedWork))
        platform::preconditionFailed(QStringLiteral("!isnan(rawCompletedWork)"));
    double value = std::max(rawCompletedWork, m_completedWork);
    value = std::min(value, m_totalWork);
    const double increase = value - m_completedWork;
    if (!(increase > 0))
        return;
    // Stored before anyone is told, because the ancestors' callbacks run first and may read this
    // node.
    m_completedWork = value;
    // increase > 0 implies a positive total, so the share is well defined.
    if (m_parent)
        m_parent->setCompletedWork(m_parent->m_completedWork + increase / m_totalWork * m_parentWork);
    invokeCallbacks(increase);
}

void DLProgress::finish()
{
    // Flag and date are set first, so callbacks run by the last increase see a finished node with
    // a fixed elapsed time. The milestone at the total makes later advances clamp to 0.
    m_finished = true;
    m_dateFinished = now();
    m_lastWorkMilestone = m_totalWork;
    setCompletedWork(m_totalWork);
}

std::shared_ptr<DLProgress> DLProgress::findUnfinishedParent() const
{
    for (std::shared_ptr<DLProgress> p = m_parent; p; p = p->m_parent) {
        if (!p->m_finished)
            return p;
    }
    return nullptr;
}

double DLProgress::timeElapsed() const
{
    const QDateTime end = m_dateFinished.isValid() ? m_dateFinished : now();
    return m_dateStarted.msecsTo(end) / 1000.0;
}

double DLProgress::timeRemaining() const
{
    // Tested before the completed work, so that a node with total 0 gives 0 and not infinity.
    if (remainingWork() <= 0)
        return 0;
    if (m_completedWork <= 0)
        return std::numeric_limits<double>::infinity();
    const double elapsed = timeElapsed();
    // 30 s spent on 3 of 12 units gives 30 / 3 * 12 - 30 = 90 s.
    return elapsed / m_completedWork * m_totalWork - elapsed;
}

void DLProgress::addCallback(Callback callback)
{
    if (callback)
        m_callbacks.push_back(std::move(callback));
}

void DLProgress::invokeCallbacks(double advance)
{
    // A copy: a callback may add callbacks without disturbing this round.
    const std::vector<Callback> callbacks = m_callbacks;
    for (const Callback& callback : callbacks)
        callback(*this, advance);
}

// The order is the reverse of an advance: here the node's own callbacks run before its ancestors'.
void DLProgress::propagateChange()
{
    invokeCallbacks(0);
    if (m_parent)
        m_parent->propagateChange();
}

void DLProgress::setTitle(const QString& title)
{
    m_title = title;
    propagateChange();
}

void DLProgress::log() const
{
    logWithRemaining(false);
}

void DLProgress::logWithRemaining(bool withRemaining) const
{
    QString line = QString(int(m_depth) * 2, QLatin1Char(' ')) + description();
    if (withRemaining)
        line += QStringLiteral(", remaining %1s").arg(platform::formatFixed(timeRemaining(), 3));
    platform::logLine(line);
}

QString DLProgress::description() const
{
    QString text = m_title.isEmpty() ? QStringLiteral("(%1)").arg(addressText(this)) : m_title;
    text += QStringLiteral(": ");
    if (m_finished) {
        text += QStringLiteral("Finished");
        if (m_totalWork != 1)
            text += QStringLiteral(" (%1 total)").arg(platform::formatG(m_totalWork));
        text += QStringLiteral(" in %1s").arg(platform::formatFixed(timeElapsed(), 3));
    } else {
        text += QStringLiteral("%1 of %2").arg(platform::formatG(m_completedWork), platform::formatG(m_totalWork));
        text += QStringLiteral(" (%1%)").arg(platform::formatFixed(progress() * 100, 0));
    }
    return text;
}

QString DLProgress::debugDescription() const
{
    // The arguments are filled in by one call, so a title that contains "%1" is shown as it is and
    // not expanded again.
    return QStringLiteral("<DLProgress %1: \"%2\"; %3/%4; %5; %6 x %7>")
        .arg(addressText(this), m_title, platform::formatG(m_completedWork), platform::formatG(m_totalWork),
             m_finished ? QStringLiteral("finished") : QStringLiteral("running"), platform::formatG(m_parentWork),
             m_parent ? m_parent->description() : QStringLiteral("(null)"));
}
