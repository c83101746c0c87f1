#include "rulegraft/DGQueue.h"

#include <QThreadPool>

#include <deque>
#include <mutex>
#include <utility>

namespace {

QThreadPool& ruleEngineThreadPool()
{
    // Never destroyed: a generation may still run while the process exits,
    // and the pool must not be torn down under it.
    static QThreadPool* const pool = [] {
        auto* threadPool = new QThreadPool;
        threadPool->setObjectName(QStringLiteral("Rulegraft"));
        threadPool->setStackSize(uint(DGSerialQueue::threadStackBytes));
        return threadPool;
    }();
    return *pool;
}

} // namespace

struct DGSerialQueue::State {
    QString name;
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    // A pool thread is working through `tasks`.
    bool isDraining = false;
};

DGSerialQueue::DGSerialQueue(QString name) : m_state(std::make_shared<State>())
{
    m_state->name = std::move(name);
}

DGSerialQueue::~DGSerialQueue() = default;

const QString& DGSerialQueue::name() const { return m_state->name; }

void DGSerialQueue::addTask(std::function<void()> task)
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->tasks.push_back(std::move(task));
        if (m_state->isDraining)
            return;
        m_state->isDraining = true;
    }
    // The drain holds the state, so the queue's tasks outlive the queue.
    ruleEngineThreadPool().start([state = m_state] {
        for (;;) {
            std::function<void()> next;
            {
                const std::lock_guard lock(state->mutex);
                if (state->tasks.empty()) {
                    state->isDraining = false;
                    return;
                }
                next = std::move(state->tasks.front());
                state->tasks.pop_front();
            }
            next();
        }
    });
}
