#pragma once
// Animates named numbers from start values to end values over a duration.
// Each number follows its own cubic curve in (time, value) space that leaves
// the current value with the current velocity and arrives flat at its end
// value, so new end values can be set while it runs without a jump or a kink.
// A repeating timer steps it; each step is reported to the delegate.
//
// Time is read from a monotonic clock (wall time can go back); the clock and
// the timer are injected, so tests step a transition by hand. The window
// layer installs a timer over the event loop as the default.

#include "foundation/DLGeometry.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class DLTransition;

using DLTransitionValues = std::map<QString, double>;

class DLTransitionDelegate {
public:
    virtual ~DLTransitionDelegate() = default;
    virtual void transitionDidChangeValues(DLTransition&, const DLTransitionValues&) {}
    virtual void transitionDidFinish(DLTransition&) {}
};

// A repeating timer that calls its action until invalidated.
class DLTransitionTimer {
public:
    virtual ~DLTransitionTimer() = default;
    // Stops for good; the action is not called any more.
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

// Starts a repeating timer with the interval (seconds) calling the action.
using DLTransitionTimerFactory =
    std::function<std::shared_ptr<DLTransitionTimer>(double interval, std::function<void()> action)>;
// Seconds on a monotonic clock.
using DLTransitionClock = std::function<double()>;

// The value of the segment (start, end, control 1, control 2 in (time,
// value) space) at time x: five Newton steps find the curve parameter whose
// time is x (starting from the linear guess, not clamped; a step stops
// early where the curve's time stands still), then the value there.
double DLTransitionEasedProgress(double x, const DLCurveSegment& segment);

class DLTransition : public std::enable_shared_from_this<DLTransition> {
public:
    // A running transition: timer and clock default to the installed ones
    // (defaultTimerFactory, the services' monotonic clock). Without a timer
    // factory nothing steps it but calls of tickWithTimeInterval. A duration
    // of 0 or less (or not a number) finishes at once: the delegate gets the
    // end values and the finish before this returns.
    static std::shared_ptr<DLTransition> transitionWithDuration(double duration, const DLTransitionValues& startValues,
                                                                const DLTransitionValues& endValues,
                                                                double refreshRate, DLTransitionDelegate* delegate,
                                                                DLTransitionTimerFactory timerFactory = nullptr,
                                                                DLTransitionClock clock = nullptr);
    ~DLTransition();
    DLTransition(const DLTransition&) = delete;
    DLTransition& operator=(const DLTransition&) = delete;

    static void setDefaultTimerFactory(DLTransitionTimerFactory factory);
    static const DLTransitionTimerFactory& defaultTimerFactory();

    // (now − start) / duration clamped to 0…1; 1 for a duration of 0 or less.
    static double phaseForStartTime(double startTime, double duration, double nowTime);

    // Retargets: steps to now first while running, then starts new segments
    // from the current value and velocity. Names missing from the map head for 0.
    void setEndValues(const DLTransitionValues& endValues);
    // Adds names (start values win over current ones) and targets, then retargets.
    void updateStartValues(const DLTransitionValues& startValues, const DLTransitionValues& endValues);
    // Stops the timer (it stays set, invalidated).
    void stopTransition();
    // The timer's action: a step to the clock's time.
    void tick();
    // A step to time T (seconds on the transition's clock).
    void tickWithTimeInterval(double time);

    const DLTransitionValues& endValues() const { return m_endValues; }
    const std::shared_ptr<DLTransitionTimer>& timer() const { return m_timer; }
    double duration() const { return m_duration; }
    double refreshRate() const { return m_refreshRate; }
    double startTime() const { return m_startTime; }
    double previousTime() const { return m_previousTime; }
    double previousTimeDelta() const { return m_previousTimeDelta; }
    const DLTransitionValues& previousValues() const { return m_previousValues; }
    const DLTransitionValues& currentValues() const { return m_currentValues; }
    const std::map<QString, DLCurveSegment>& segments() const { return m_segments; }
    DLTransitionDelegate* delegate() const { return m_delegate; }
    void setDelegate(DLTransitionDelegate* delegate) { m_delegate = delegate; }

private:
    DLTransition() = default;
    double now() const;
    void releaseTimer();

    DLTransitionValues m_endValues;
    std::shared_ptr<DLTransitionTimer> m_timer;
    double m_duration = 0;
    double m_refreshRate = 0;
    double m_startTime = 0;
    double m_previousTime = 0;
    double m_previousTimeDelta = 0;
    DLTransitionValues m_previousValues;
    DLTransitionValues m_currentValues;
    std::map<QString, DLCurveSegment> m_segments;
    DLTransitionDelegate* m_delegate = nullptr;
    DLTransitionClock m_clock;
    // The running timer keeps its transition alive, as the creator may let go.
    std::shared_ptr<DLTransition> m_selfWhileRunning;
};
