#pragma once
// Progress of a long operation as a tree: a root for the whole job, children
// for its phases, grandchildren for the items of a phase. Each node counts
// work in its own units; completed work only grows and never exceeds the
// node's total; every increase passes up to the parent in proportion to the
// share of the parent's work the child stands for. Callbacks on any node hear
// every increase of that node (ancestors first, then the node itself).
//
//     auto root = DLProgress::progressWithTotalWork(10);
//     auto page = root->childForWork(4, 2);   // 4 of the root's units, 2 of its own
//     page->advanceWorkBy(1);                  // root now at 2
//     page->finish();                          // root now at 4
//     root->advanceWorkBy(4);                  // catches up: no change
//
// Nodes are held by std::shared_ptr; a child keeps its parent alive, a parent
// does not hold its children. Not locked: one tree is used from one thread.

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DLProgress : public std::enable_shared_from_this<DLProgress> {
public:
    // Called with the node and the size of the advance (0 for a title change).
    using Callback = std::function<void(DLProgress& node, double advance)>;
    // The time source for dateStarted/dateFinished; replaceable for tests.
    using Clock = std::function<QDateTime()>;

    // A root with total work 1. (Named so because progress() is the fraction done.)
    static std::shared_ptr<DLProgress> newProgress();
    static std::shared_ptr<DLProgress> progressWithTotalWork(double totalWork);
    // A child standing for `work` of this node's units (at most what remains),
    // counting `totalWork` of its own. This node must be held by a shared_ptr.
    std::shared_ptr<DLProgress> childForWork(double work, double totalWork);

    DLProgress(double totalWork, std::shared_ptr<DLProgress> parent, double parentWork);
    DLProgress(const DLProgress&) = delete;
    DLProgress& operator=(const DLProgress&) = delete;

    // completedWork / totalWork. A node with no work to do (total 0) reports
    // 0 until it is finished and 1 afterwards, never NaN.
    double progress() const;
    double remainingWork() const { return m_totalWork - m_completedWork; }

    // The advancement clamped to [0, maximum]; NaN is a broken precondition.
    static double normalizeAdvancement(double advancement, double maximum);
    // Adds to the node's own milestone and completes up to it. An advance that
    // only catches up with work reported by children changes nothing.
    void advanceWorkBy(double amount);
    // Raises completed work to the value (clamped to the total); lower values
    // do nothing. NaN is a broken precondition.
    void setCompletedWork(double rawCompletedWork);
    void finish();
    // The nearest ancestor that is not finished, or null.
    std::shared_ptr<DLProgress> findUnfinishedParent() const;

    // Seconds from creation to finish (or to now while running).
    double timeElapsed() const;
    // Linear estimate of the seconds left: 0 when no work remains, +infinity
    // while work remains but none is completed yet.
    double timeRemaining() const;

    void addCallback(Callback callback);
    void invokeCallbacks(double advance);
    // Runs this node's callbacks with advance 0, then each ancestor's.
    void propagateChange();

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);

    void log() const;
    void logWithRemaining(bool withRemaining) const;
    QString description() const;
    QString debugDescription() const;

    double totalWork() const { return m_totalWork; }
    double completedWork() const { return m_completedWork; }
    double lastWorkMilestone() const { return m_lastWorkMilestone; }
    bool isFinished() const { return m_finished; }
    const std::shared_ptr<DLProgress>& parent() const { return m_parent; }
    double parentWork() const { return m_parentWork; }
    const QDateTime& dateStarted() const { return m_dateStarted; }
    const QDateTime& dateFinished() const { return m_dateFinished; } // invalid while running
    unsigned depth() const { return m_depth; }

    // Replaces the clock of all nodes; returns the previous one.
    static Clock setClock(Clock clock);

private:
    double m_totalWork = 0;
    double m_completedWork = 0;
    double m_lastWorkMilestone = 0;
    bool m_finished = false;
    std::shared_ptr<DLProgress> m_parent;
    double m_parentWork = 0;
    QString m_title;
    QDateTime m_dateStarted;
    QDateTime m_dateFinished;
    std::vector<Callback> m_callbacks;
    unsigned m_depth = 0;
};
