/*
 * Runs closures on Qt's global thread pool, lowering the worker's priority and sleeping out any
 * delay there first.
 */
#include "platform/BackgroundExecutor.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace platform {

void BackgroundExecutor::schedule(double delaySeconds, Task task)
{
    QThreadPool::globalInstance()->start([delaySeconds, task = std::move(task)] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        // A delay occupies its worker, for at most an hour (3.6e6 ms).
        if (delaySeconds > 0)
            QThread::msleep(quint64(std::min(delaySeconds * 1000.0, 3.6e6)));
        task();
    });
}

std::shared_ptr<Executor> lowPriorityBackgroundExecutor()
{
    static const std::shared_ptr<Executor> executor = std::make_shared<BackgroundExecutor>();
    return executor;
}

} // namespace platform
