#pragma once
// The rule engine's threads: one process-wide pool whose threads have large
// stacks (rewriting, matching and printing deep trees recurse, and a worker
// thread's default stack is a fraction of the main thread's), and serial
// queues on it, each running its tasks one after another in the order they
// were added.

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

class DGSerialQueue {
public:
    // The stack of every rule-engine thread.
    static constexpr std::size_t threadStackBytes = std::size_t(64) << 20;

    explicit DGSerialQueue(QString name);
    ~DGSerialQueue();
    DGSerialQueue(const DGSerialQueue&) = delete;
    DGSerialQueue& operator=(const DGSerialQueue&) = delete;

    const QString& name() const;
    // Runs the task after every task added before it (thread-safe). The
    // task must not throw. Tasks still waiting when the queue is destroyed
    // run all the same.
    void addTask(std::function<void()> task);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
