#pragma once
// Two strengths of internal failure:
//  - a soft assertion logs "ASSERT FAILED: <message>" and the program goes on;
//  - a broken precondition throws PreconditionFailure, caught at the nearest
//    command boundary so the document stays as it was.
// ScopeGuard closes brackets and undo groups even when an exception passes.

#include <QString>

#include <functional>
#include <stdexcept>
#include <utility>

namespace platform {

// Logs "ASSERT FAILED: <message>" through the log handler and continues.
void softAssertionFailed(const QString& message);

// Replaces where log lines go (default: qWarning). Returns the previous handler.
using LogHandler = std::function<void(const QString& line)>;
LogHandler setLogHandler(LogHandler handler);
// Writes one line to the system log (through the handler).
void logLine(const QString& line);

class PreconditionFailure : public std::logic_error {
public:
    explicit PreconditionFailure(const QString& condition);
    const QString& condition() const { return m_condition; }

private:
    QString m_condition;
};

// Throws PreconditionFailure("Invalid parameter not satisfying: <condition>").
[[noreturn]] void preconditionFailed(const QString& condition);

template <class F>
class ScopeGuard {
public:
    explicit ScopeGuard(F&& f) : m_f(std::forward<F>(f)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard()
    {
        if (m_active)
            m_f();
    }
    void dismiss() { m_active = false; }

private:
    F m_f;
    bool m_active = true;
};

template <class F>
ScopeGuard(F&&) -> ScopeGuard<F>;

} // namespace platform

#define DL_SOFT_ASSERT(cond, message)                                   \
    do {                                                                \
        if (!(cond))                                                    \
            ::platform::softAssertionFailed(message);                   \
    } while (0)

#define DL_PRECONDITION(cond)                                           \
    do {                                                                \
        if (!(cond))                                                    \
            ::platform::preconditionFailed(QStringLiteral(#cond));      \
    } while (0)
