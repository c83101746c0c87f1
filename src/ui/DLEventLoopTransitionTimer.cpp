#include "ui/DLEventLoopTransitionTimer.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

DLEventLoopTransitionTimer::DLEventLoopTransitionTimer(double interval, std::function<void()> action)
    : m_timer(new QTimer()), m_action(std::move(action))
{
    // A refresh rate below a millisecond (or not a number) runs at 1 ms.
    const double milliseconds = std::isfinite(interval) ? std::round(interval * 1000) : 1;
    m_timer->setInterval(int(std::clamp(milliseconds, 1.0, 3600000.0)));
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer, &QTimer::timeout, [this] {
        // The action may invalidate this timer (the transition finished):
        // run a copy so the callable outlives its own call.
        if (auto action = m_action)
            action();
    });
    m_timer->start();
}

DLEventLoopTransitionTimer::~DLEventLoopTransitionTimer()
{
    invalidate();
    if (m_timer)
        m_timer->deleteLater();
}

void DLEventLoopTransitionTimer::invalidate()
{
    if (m_timer)
        m_timer->stop();
    m_action = nullptr;
}

bool DLEventLoopTransitionTimer::isValid() const
{
    return m_timer && m_timer->isActive();
}

int DLEventLoopTransitionTimer::intervalMilliseconds() const
{
    return m_timer ? m_timer->interval() : 0;
}

void DLEventLoopTransitionTimer::install()
{
    DLTransition::setDefaultTimerFactory([](double interval, std::function<void()> action) {
        return std::make_shared<DLEventLoopTransitionTimer>(interval, std::move(action));
    });
}
