#pragma once
// Profiling statistics of the rule engine: how long a labelled piece of
// work ran, how often it was entered and re-entered, and how many trees (and
// bytes of them) were made while it ran.
//
// Statistics nest. Each thread has a running stack of the statistics it has
// resumed (an object resumed while running is on it once more per such
// resume); an object's depth and path are those of its first resume. The
// stack is the tree accounting of its thread (DGTreeAccounting): every tree
// made there is counted for every entry, so an object on the stack twice
// counts it twice. A process-wide registry (locked) collects statistics for
// the CSV report.
//
// One object is used by one thread at a time.

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class DGStats;
using DGStatsPtr = std::shared_ptr<DGStats>;

// Seconds on a clock that never reads 0 and never goes back.
using DGStatsClock = double (*)();

class DGStats : public std::enable_shared_from_this<DGStats> {
    struct Token {};

public:
    DGStats(Token, const QString& label);

    // A new object with every count and time 0.
    static DGStatsPtr create(const QString& label);
    // create() then resume().
    static DGStatsPtr start(const QString& label);

    // Starts the run, or re-enters it when already running.
    DGStats& resume();
    // Leaves the run; the clock stops when the last re-entry is left. Nothing
    // happens for an object already paused or never resumed.
    DGStats& pause();
    // pause(), then marks the object finished (later resumes still count).
    DGStats& finish();

    bool isPaused() const { return m_pauseTimestamp != 0; }
    // 0 when never resumed or paused; else the time of the current run.
    double currentSeconds() const;
    // Time of all finished runs plus the current one.
    double seconds() const { return m_cumulatedSeconds + currentSeconds(); }

    // One report line: label (15 wide), milliseconds (8), bytes (6), trees
    // (12), e.g. "  Generation:   1500 ms,   3 MB,     12 trees".
    QString description() const;
    QString labelPaddedToLength(int width) const;
    QString milisecondsPaddedToLength(int width) const;
    QString bytesPaddedToLength(int width) const;
    QString treesPaddedToLength(int width) const;
    // The value rounded half to even to a whole number, the suffix appended
    // and the whole padded on the left with spaces to the width.
    static QString numberPaddedToLength(double value, const QString& suffix, int width);
    // Writes "DGStats::log: <description>" to the system log.
    void log() const;

    const QString& label() const { return m_label; }
    bool isFinished() const { return m_isFinished; }
    // Counted so far (on the calling thread's stack, up to now).
    std::uint64_t bytes() const;
    std::uint64_t trees() const;
    double cumulatedSeconds() const { return m_cumulatedSeconds; }
    std::uint64_t stackDepth() const { return m_stackDepth; }
    // The labels of the objects it first ran inside, outermost first, joined
    // by " ❯ " ("" when outermost); none before the first resume.
    const std::optional<QString>& stackPath() const { return m_stackPath; }
    std::uint64_t resumeCount() const { return m_resumeCount; }
    std::uint64_t recursiveResumeCount() const { return m_recursiveResumeCount; }
    std::uint64_t positivePauseCount() const { return m_positivePauseCount; }
    double resumeTimestamp() const { return m_resumeTimestamp; }
    double pauseTimestamp() const { return m_pauseTimestamp; }

    // The registry, in registration order.
    static QList<DGStatsPtr> registeredStats();
    static void registerStats(DGStatsPtr stats);
    static void clearRegisteredStats();
    // Writes the registry as "<fileName>.csv" to the Desktop and answers the
    // path or a "Failed: " message; "No rule stats." when it is empty.
    static QString CSV(const QString& fileName);

    // Replaces the clock of every statistics object (tests); null restores
    // the monotonic clock. Answers the previous clock.
    static DGStatsClock setClock(DGStatsClock clock);

private:
    friend class DGStatsStack;
    static double now();

    QString m_label;
    double m_resumeTimestamp = 0;
    double m_pauseTimestamp = 0;
    std::uint64_t m_stackDepth = 0;
    std::optional<QString> m_stackPath;
    std::uint64_t m_resumeCount = 0;
    std::uint64_t m_recursiveResumeCount = 0;
    std::uint64_t m_positivePauseCount = 0;
    double m_cumulatedSeconds = 0;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_trees = 0;
    bool m_isFinished = false;
};
