/*
 * Sends log lines through one replaceable handler guarded by a mutex, and turns broken
 * preconditions into exceptions. Both statics are made on first use, so logging works during
 * static initialisation.
 */
#include "platform/Assert.h"

#include <QDebug>
#include <QMutex>

namespace platform {

namespace {
QMutex& logMutex()
{
    static QMutex m;
    return m;
}
LogHandler& handlerSlot()
{
    static LogHandler h;
    return h;
}
} // namespace

LogHandler setLogHandler(LogHandler handler)
{
    QMutexLocker lock(&logMutex());
    LogHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

void logLine(const QString& line)
{
    LogHandler h;
    {
        QMutexLocker lock(&logMutex());
        // Copied under the lock but called after its release, so a handler may itself log or
        // replace the handler without deadlock.
        h = handlerSlot();
    }
    if (h)
        h(line);
    else
        qWarning().noquote() << line;
}

void softAssertionFailed(const QString& message)
{
    logLine(QStringLiteral("ASSERT FAILED: ") + message);
}

PreconditionFailure::PreconditionFailure(const QString& condition)
    : std::logic_error(("Invalid parameter not satisfying: " + condition).toStdString())
    , m_condition(condition)
{
}

void preconditionFailed(const QString& condition)
{
    throw PreconditionFailure(condition);
}

} // namespace platform
