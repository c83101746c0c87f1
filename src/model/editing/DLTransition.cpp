/*
 * Steps named numbers along cubic curves and reports each step to a delegate. Creation stores the
 * times and start values first, because setEndValues builds the curve segments from them, and then
 * either finishes at once or starts a timer that calls tick. Each step in tickWithTimeInterval
 * shifts the current values to the previous ones and records the time between steps; from these
 * setEndValues derives the velocity with which a new segment starts.
 */
#include "model/editing/DLTransition.h"

#include "platform/MonotonicClock.h"

#include <cmath>

namespace {

// Phases this close to 1 count as the end.
constexpr double kPhaseTolerance = 0.001;
constexpr int kNewtonSteps = 5;

// The function-local static is built on first use, so it can be set or read during static
// initialization too.
DLTransitionTimerFactory& defaultFactory()
{
    static DLTransitionTimerFactory factory;
    return factory;
}

} // namespace

double DLTransitionEasedProgress(double x, const DLCurveSegment& s)
{
    const double x0 = s.start.x, x1 = s.control1.x, x2 = s.control2.x, x3 = s.end.x;
    const double y0 = s.start.y, y1 = s.control1.y, y2 = s.control2.y, y3 = s.end.y;
    // Time as a polynomial x0 + a*u + b*u² + c*u³. For the control points setEndValues places,
    // with x0 = 0 and D = 1, this gives a = 0.6, b = 1.2, c = -0.8; the derivative stays at 0.6 or
    // more on 0…1, so each time has one u there.
    const double a = 3 * (x1 - x0);
    const double b = 3 * (x0 - 2 * x1 + x2);
    const double c = x3 - x0 + 3 * x1 - 3 * x2;
    double u = (x - x0) / (x3 - x0);
    for (int i = 0; i < kNewtonSteps; ++i) {
        const double derivative = a + 2 * b * u + 3 * c * u * u;
        // Where the curve's time stands still a step would divide by zero.
        if (derivative == 0 || !std::isfinite(derivative))
            break;
        u -= (x0 + a * u + b * u * u + c * u * u * u - x) / derivative;
    }
    return y0 + 3 * (y1 - y0) * u + 3 * (y0 - 2 * y1 + y2) * u * u + (y3 - y0 + 3 * y1 - 3 * y2) * u * u * u;
}

void DLTransition::setDefaultTimerFactory(DLTransitionTimerFactory factory)
{
    defaultFactory() = std::move(factory);
}

const DLTransitionTimerFactory& DLTransition::defaultTimerFactory()
{
    return defaultFactory();
}

std::shared_ptr<DLTransition> DLTransition::transitionWithDuration(double duration,
                                                                   const DLTransitionValues& startValues,
                                                                   const DLTransitionValues& endValues,
                                                                   double refreshRate, DLTransitionDelegate* delegate,
                                                                   DLTransitionTimerFactory timerFactory,
                                                                   DLTransitionClock clock)
{
    std::shared_ptr<DLTransition> transition(new DLTransition());
    transition->m_clock = std::move(clock);
    transition->m_duration = duration;
    transition->m_refreshRate = refreshRate;
    transition->m_startTime = transition->now();
    transition->m_previousTime = transition->m_startTime;
    transition->m_previousTimeDelta = refreshRate;
    transition->m_previousValues = startValues;
    transition->m_currentValues = startValues;
    // Neither timer nor delegate is set yet, so this takes no step and tells nobody; it only
    // builds the segments. Previous and current values are equal here, so each number starts at
    // rest.
    transition->setEndValues(endValues);
    transition->m_delegate = delegate;
    if (!(duration > 0)) {
        // Nothing to animate: deliver the end at once rather than divide by
        // a zero duration on every step.
        transition->tickWithTimeInterval(transition->m_startTime);
        return transition;
    }
    const DLTransitionTimerFactory& factory = timerFactory ? timerFactory : defaultFactory();
    if (factory) {
        std::weak_ptr<DLTransition> weak = transition;
        // The action holds the transition weakly because the transition owns the timer.
        // stopTransition keeps the timer pointer, so a strong capture could keep a stopped
        // transition alive for good.
        transition->m_timer = factory(refreshRate, [weak] {
            if (auto strong = weak.lock())
                strong->tick();
        });
        if (transition->m_timer)
            transition->m_selfWhileRunning = transition;
    }
    return transition;
}

DLTransition::~DLTransition()
{
    if (m_timer)
        m_timer->invalidate();
}

double DLTransition::now() const
{
    return m_clock ? m_clock() : platform::monotonicSeconds();
}

double DLTransition::phaseForStartTime(double startTime, double duration, double nowTime)
{
    if (!(duration > 0))
        return 1;
    const double phase = (nowTime - startTime) / duration;
    // Infinite or NaN times can give NaN, which clamp would pass on; as 1 it ends the transition.
    if (std::isnan(phase))
        return 1;
    return std::clamp(phase, 0.0, 1.0);
}

void DLTransition::setEndValues(const DLTransitionValues& endValues)
{
    const double time = now();
    // The step brings value and velocity up to now. Within the tolerance of the end it is left
    // out, as it would finish the transition and release the timer just as a new target arrives.
    if (m_timer && std::abs(phaseForStartTime(m_startTime, m_duration, time) - 1) >= kPhaseTolerance)
        tickWithTimeInterval(time);
    m_endValues = endValues;
    m_startTime = time;
    std::map<QString, DLCurveSegment> segments;
    const double D = m_duration;
    // Only names with a current value get a segment. A name found in endValues alone is first
    // reported with the end values at the finish.
    for (const auto& [name, current] : m_currentValues) {
        const auto previous = m_previousValues.find(name);
        const double p = previous != m_previousValues.end() ? previous->second : current;
        const auto end = endValues.find(name);
        const double e = end != endValues.end() ? end->second : 0;
        // Two steps at one time (or a clock gone back) give no velocity.
        const double v = m_previousTimeDelta > 0 && std::isfinite(m_previousTimeDelta)
                             ? (current - p) / m_previousTimeDelta
                             : 0;
        // The first control point lies on the tangent, so the slope at the start is v. From 3 to 4
        // in 0.1 s gives v = 10; with D = 1 that control point is at value 4 + 0.2 * 10 = 6. The
        // second shares the value e with the end, which makes the arrival flat.
        segments[name] = DLCurveSegment{{time, current}, {time + D, e}, {time + 0.2 * D, current + 0.2 * D * v},
                                        {time + 0.8 * D, e}};
    }
    m_segments = std::move(segments);
}

void DLTransition::updateStartValues(const DLTransitionValues& startValues, const DLTransitionValues& endValues)
{
    for (const auto& [name, value] : startValues) {
        m_previousValues[name] = value;
        m_currentValues[name] = value;
    }
    // Earlier targets are carried over, since setEndValues sends names missing from its map to 0.
    DLTransitionValues merged = m_endValues;
    for (const auto& [name, value] : endValues)
        merged[name] = value;
    setEndValues(merged);
}

void DLTransition::releaseTimer()
{
    if (m_timer)
        m_timer->invalidate();
    // Unlike after stopTransition, no timer remains set, so a later setEndValues does not step
    // first.
    m_timer.reset();
}

void DLTransition::stopTransition()
{
    if (m_timer)
        m_timer->invalidate();
    // This may drop the last reference and destroy the transition, so no member may be touched
    // after it.
    m_selfWhileRunning.reset();
}

void DLTransition::tick()
{
    tickWithTimeInterval(now());
}

void DLTransition::tickWithTimeInterval(double time)
{
    // The delegate may let go of this transition while it is told.
    const std::shared_ptr<DLTransition> keepAlive = m_selfWhileRunning;
    if (std::abs(phaseForStartTime(m_startTime, m_duration, time) - 1) < kPhaseTolerance) {
        // Timer and self reference go before the delegate is told, so a setEndValues call from the
        // delegate does not step again.
        releaseTimer();
        m_selfWhileRunning.reset();
        if (m_delegate)
            m_delegate->transitionDidChangeValues(*this, m_endValues);
        if (m_delegate)
            m_delegate->transitionDidFinish(*this);
    } else {
        DLTransitionValues values;
        for (const auto& [name, current] : m_currentValues) {
            const auto segment = m_segments.find(name);
            values[name] = segment != m_segments.end() ? DLTransitionEasedProgress(time, segment->second) : current;
        }
        // The new values are complete before this move, because the loop above reads the map that
        // is emptied here.
        m_previousValues = std::move(m_currentValues);
        m_currentValues = std::move(values);
        if (m_delegate)
            m_delegate->transitionDidChangeValues(*this, m_currentValues);
    }
    m_previousTimeDelta = time - m_previousTime;
    m_previousTime = time;
}
