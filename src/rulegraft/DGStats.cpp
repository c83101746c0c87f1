/*
 * Measures how long labelled pieces of work run and how many trees and bytes they make, and
 * reports it as text or CSV. Resuming an object pushes an entry on its thread's stack and starts
 * its clock; pausing removes the topmost entry and stops the clock once no other entry of the
 * object is left. Since the stack is thread-local, an object's resumes and pauses have to pair on
 * one thread. The registry is shared between threads under a mutex, which guards the list but not
 * the counters of the objects in it.
 */
#include "rulegraft/DGStats.h"

#include "rulegraft/core/DGSerialization.h"
#include "rulegraft/core/DGTree.h"

#include "platform/Assert.h"
#include "platform/MonotonicClock.h"
#include "platform/NumberFormat.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

// ---- the running stack ------------------------------------------------------------

// The statistics running on one thread, which is also that thread's tree
// accounting while it holds any. A tree accounting installed before (a
// benchmark's counter) keeps receiving the trees.
//
// Every tree made counts once in the stack's running totals; an entry
// remembers the totals at its push and settles the difference into its
// object when it is removed (an object on the stack twice has two entries,
// so it counts the trees made meanwhile twice). So a tree costs two
// additions however many statistics run.
class DGStatsStack : public DGTreeAccounting {
public:
    static DGStatsStack& current()
    {
        static thread_local DGStatsStack stack;
        return stack;
    }

    // Entries still open when the thread ends are settled here, so their trees are not lost.
    ~DGStatsStack()
    {
        for (Entry& entry : m_entries)
            settle(entry);
        // Another accounting may have been installed since; it is then left in place.
        if (DGTreeAccounting::current() == this)
            DGTreeAccounting::setCurrent(m_previous);
    }

    void push(DGStatsPtr stats)
    {
        // Only the first entry installs the stack as accounting; later ones just record the totals
        // at their push.
        if (m_entries.empty()) {
            m_previous = DGTreeAccounting::setCurrent(this);
            // The stack can be empty and still be the installed accounting. Kept as its own
            // predecessor, it would make treeMade call itself without end.
            if (m_previous == this)
                m_previous = nullptr;
        }
        m_entries.push_back({std::move(stats), m_trees, m_bytes});
    }

    // Removes the topmost occurrence; answers whether the object is still on
    // the stack below it.
    bool removeTopmost(const DGStats* stats)
    {
        // The entry need not be the last one: with its own totals from the push, it can leave the
        // middle of the stack without disturbing the others.
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            if (it->stats.get() == stats) {
                settle(*it);
                // A reverse iterator's base() lies one past its element, so the step by next()
                // gives the element itself.
                m_entries.erase(std::next(it).base());
                break;
            }
        }
        const bool stillThere =
            std::any_of(m_entries.begin(), m_entries.end(), [stats](const Entry& entry) { return entry.stats.get() == stats; });
        if (m_entries.empty()) {
            if (DGTreeAccounting::current() == this)
                DGTreeAccounting::setCurrent(m_previous);
            m_previous = nullptr;
        }
        return stillThere;
    }

    std::size_t depth() const { return m_entries.size(); }
    const DGStats& at(std::size_t index) const { return *m_entries[index].stats; }

    // Trees and bytes made since the object's entries were pushed, not yet
    // settled into it.
    std::pair<std::uint64_t, std::uint64_t> unsettled(const DGStats* stats) const
    {
        // With entries pushed at 10 and 20 trees and a running total of 25, the object has 15 + 5
        // = 20 unsettled trees.
        std::pair<std::uint64_t, std::uint64_t> made{0, 0};
        for (const Entry& entry : m_entries) {
            if (entry.stats.get() == stats) {
                made.first += m_trees - entry.treesAtPush;
                made.second += m_bytes - entry.bytesAtPush;
            }
        }
        return made;
    }

    void treeMade(std::size_t bytes) override
    {
        ++m_trees;
        m_bytes += bytes;
        if (m_previous)
            m_previous->treeMade(bytes);
    }

private:
    // Holds a reference, so a running object lives at least until its entry is removed.
    struct Entry {
        DGStatsPtr stats;
        std::uint64_t treesAtPush;
        std::uint64_t bytesAtPush;
    };
    // Leaves the entry's starting totals as they are, so the entry must go right afterwards;
    // otherwise unsettled() would count the same trees again.
    void settle(const Entry& entry) const
    {
        entry.stats->m_trees += m_trees - entry.treesAtPush;
        entry.stats->m_bytes += m_bytes - entry.bytesAtPush;
    }

    std::vector<Entry> m_entries;
    // Not owned; null while the stack is empty or when it replaced no accounting.
    DGTreeAccounting* m_previous = nullptr;
    // Made on this thread while the stack was its accounting.
    std::uint64_t m_trees = 0;
    std::uint64_t m_bytes = 0;
};

// ---- clock --------------------------------------------------------------------

namespace {

// Null selects the platform's monotonic clock.
std::atomic<DGStatsClock> g_dgStatsClock{nullptr};

struct DGStatsRegistry {
    std::mutex mutex;
    QList<DGStatsPtr> stats;
};

DGStatsRegistry& dgStatsRegistry()
{
    static DGStatsRegistry registry;
    return registry;
}

const QString& dgUntitled()
{
    static const QString untitled = QStringLiteral("(Untitled)");
    return untitled;
}

} // namespace

DGStatsClock DGStats::setClock(DGStatsClock clock) { return g_dgStatsClock.exchange(clock); }

double DGStats::now()
{
    // Relaxed order is enough, as no other data is published through the pointer.
    const DGStatsClock clock = g_dgStatsClock.load(std::memory_order_relaxed);
    return clock ? clock() : platform::monotonicSeconds();
}

// ---- life -----------------------------------------------------------------------

DGStats::DGStats(Token, const QString& label) : m_label(label) {}

DGStatsPtr DGStats::create(const QString& label) { return std::make_shared<DGStats>(Token{}, label); }

DGStatsPtr DGStats::start(const QString& label)
{
    DGStatsPtr stats = create(label);
    stats->resume();
    return stats;
}

// Adds what open entries on the calling thread have not settled yet; entries on other threads are
// not seen.
std::uint64_t DGStats::bytes() const { return m_bytes + DGStatsStack::current().unsettled(this).second; }

std::uint64_t DGStats::trees() const { return m_trees + DGStatsStack::current().unsettled(this).first; }

DGStats& DGStats::resume()
{
    // Zero marks a timestamp as unset: no resume time means never started, a resume time alone
    // means running, both mean paused. A replacement clock therefore has to give nonzero readings.
    const bool running = m_pauseTimestamp == 0 && m_resumeTimestamp != 0;
    m_pauseTimestamp = 0;
    DGStatsStack& stack = DGStatsStack::current();
    stack.push(shared_from_this());
    ++m_resumeCount;
    // A nested resume adds an entry but keeps the first start time, so the overlapping time is
    // counted once.
    if (running) {
        ++m_recursiveResumeCount;
        return *this;
    }
    m_resumeTimestamp = now();
    // Recorded at the first start only. Resuming C while A and B run gives depth 3 and the path of
    // A and B; the loop stops before the last entry, which is C itself.
    if (!m_stackPath) {
        m_stackDepth = stack.depth();
        QStringList labels;
        for (std::size_t i = 0; i + 1 < stack.depth(); ++i)
            labels.append(stack.at(i).m_label.isEmpty() ? dgUntitled() : stack.at(i).m_label);
        m_stackPath = labels.join(QStringLiteral(" \u276F "));
    }
    return *this;
}

DGStats& DGStats::pause()
{
    // A pause without a running clock does nothing, so finish() may follow a pause.
    if (m_pauseTimestamp != 0 || m_resumeTimestamp == 0)
        return *this;
    // Only the outermost pause gets past here. Resumed at 10 s and again at 12 s, then paused
    // twice, the second time at 15 s, the object gains 5 s and one positive pause.
    if (DGStatsStack::current().removeTopmost(this))
        return *this;
    ++m_positivePauseCount;
    m_pauseTimestamp = now();
    m_cumulatedSeconds += m_pauseTimestamp - m_resumeTimestamp;
    return *this;
}

DGStats& DGStats::finish()
{
    pause();
    m_isFinished = true;
    return *this;
}

double DGStats::currentSeconds() const
{
    // Covers the open span only, hence 0 before the first resume and while paused.
    if (m_resumeTimestamp == 0 || m_pauseTimestamp != 0)
        return 0;
    return now() - m_resumeTimestamp;
}

// ---- reports ---------------------------------------------------------------------

QString DGStats::numberPaddedToLength(double value, const QString& suffix, int width)
{
    // + 0.0 turns a negative zero into zero.
    QString text = platform::formatFixed(platform::roundHalfEven(value, 0) + 0.0, 0) + suffix;
    // The suffix counts towards the width: 12.3 with " ms" and width 8 gives "12 ms" after three
    // spaces. Longer text is kept whole, so the width is a minimum.
    if (text.size() < width)
        text.prepend(QString(width - text.size(), u' '));
    return text;
}

QString DGStats::labelPaddedToLength(int width) const
{
    // Two spaces per stack level show the nesting. At depth 1 a five-letter label takes 2 + 5 + 2
    // = 9 characters, and width 15 adds six spaces; unlike the numbers, a longer text is cut to
    // the width.
    QString text = QString(qsizetype(2 * m_stackDepth), u' ') + m_label + QStringLiteral(": ");
    if (text.size() > width) {
        text.truncate(width);
        // Never half a surrogate pair.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.back() = u' ';
    }
    if (text.size() < width)
        text.append(QString(width - text.size(), u' '));
    return text;
}

QString DGStats::milisecondsPaddedToLength(int width) const
{
    return numberPaddedToLength(seconds() * 1000, QStringLiteral(" ms"), width);
}

QString DGStats::bytesPaddedToLength(int width) const
{
    const std::uint64_t bytes = this->bytes();
    // Units are decimal, and the unit is chosen before rounding, so 999999 bytes print as 1000 KB.
    // The extra space before B lines its digits up with the two-letter units.
    if (bytes >= 1000000)
        return numberPaddedToLength(double(bytes) * 0.000001, QStringLiteral(" MB"), width);
    if (bytes < 1000)
        return numberPaddedToLength(double(bytes), QStringLiteral("  B"), width);
    return numberPaddedToLength(double(bytes) * 0.001, QStringLiteral(" KB"), width);
}

QString DGStats::treesPaddedToLength(int width) const
{
    return numberPaddedToLength(double(trees()), QStringLiteral(" trees"), width);
}

QString DGStats::description() const
{
    return labelPaddedToLength(15) + milisecondsPaddedToLength(8) + QStringLiteral(", ") + bytesPaddedToLength(6)
           + QStringLiteral(", ") + treesPaddedToLength(12);
}

void DGStats::log() const { platform::logLine(QStringLiteral("DGStats::log: ") + description()); }

// ---- registry ---------------------------------------------------------------------

QList<DGStatsPtr> DGStats::registeredStats()
{
    DGStatsRegistry& registry = dgStatsRegistry();
    std::lock_guard lock(registry.mutex);
    // The caller gets a list of its own to walk without the lock, but the objects in it are
    // shared.
    return registry.stats;
}

void DGStats::registerStats(DGStatsPtr stats)
{
    if (!stats)
        return;
    DGStatsRegistry& registry = dgStatsRegistry();
    std::lock_guard lock(registry.mutex);
    registry.stats.append(std::move(stats));
}

void DGStats::clearRegisteredStats()
{
    DGStatsRegistry& registry = dgStatsRegistry();
    std::lock_guard lock(registry.mutex);
    registry.stats.clear();
}

QString DGStats::CSV(const QString& fileName)
{
    const QList<DGStatsPtr> stats = registeredStats();
    if (stats.isEmpty())
        return QStringLiteral("No rule stats.");
    return DGWriteDesktopFile(fileName, QStringLiteral("csv"), [&stats](QString*) -> std::optional<QByteArray> {
        QStringList lines;
        lines.append(QStringLiteral("Rule;Parents;Count (#);Recursive (#);Matches (#);Time (\u00B5s);Memory (KB);"
                                    "Allocations (Trees)"));
        for (const DGStatsPtr& entry : stats) {
            // Objects that never ran get no row, so the file may hold just the heading.
            if (entry->m_resumeCount == 0)
                continue;
            const double microseconds = std::round(entry->seconds() * 1000000);
            lines.append(QStringList{entry->m_label.isEmpty() ? dgUntitled() : entry->m_label,
                                     entry->m_stackPath.value_or(QString()),
                                     QString::number(entry->m_resumeCount),
                                     QString::number(entry->m_recursiveResumeCount),
                                     QString::number(entry->m_positivePauseCount),
                                     platform::formatFixed(microseconds + 0.0, 0),
                                     QString::number(entry->bytes() / 1000),
                                     QString::number(entry->trees())}
                             .join(u';'));
        }
        return lines.join(u'\n').toUtf8();
    });
}
