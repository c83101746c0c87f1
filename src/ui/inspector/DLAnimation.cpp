/*
 * Moves a number to its target by repeated key-path writes inside one blocking call. animateObject
 * reads the starting value and calls run, which turns elapsed clock time into eased progress and
 * hands it to setCurrentProgress for the write. Progress follows time and not the step count, so
 * slow frames make the steps coarser, not the animation longer.
 */
#include "ui/inspector/DLAnimation.h"

#include "platform/Services.h"
#include "platform/Value.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

DLAnimation::FrameWait& installedFrameWait()
{
    static DLAnimation::FrameWait wait;
    return wait;
}

void defaultFrameWait(double seconds)
{
    QEventLoop loop;
    // A frame of 1/60 s becomes 17 ms. The minimum of 1 keeps a tiny interval from rounding to a
    // zero timeout.
    QTimer::singleShot(std::max(1, int(std::lround(seconds * 1000))), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool isWhole(double value) { return std::isfinite(value) && value == std::floor(value); }

} // namespace

void DLAnimation::setFrameWait(FrameWait wait) { installedFrameWait() = std::move(wait); }

double DLAnimation::easeInOut(double progress)
{
    const double t = std::clamp(progress, 0.0, 1.0);
    // Two parabolas that meet at 0.5: progress 0.25 gives 0.125, and 0.75 gives 0.875.
    return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

DLAnimation::DLAnimation(std::shared_ptr<platform::Object> target, QString keyPath, double fromValue, double toValue)
    : m_shouldRound(isWhole(fromValue) && isWhole(toValue)),
      m_target(std::move(target)),
      m_keyPath(std::move(keyPath)),
      m_fromValue(fromValue),
      m_toValue(toValue)
{
}

void DLAnimation::animateObject(const std::shared_ptr<platform::Object>& object, const QString& keyPath, double toValue)
{
    if (!object || !std::isfinite(toValue))
        return;
    double from = object->valueForKeyPath(keyPath).toDouble();
    // Without a usable start the run begins at the target, so no NaN or infinity is written on the
    // way.
    if (!std::isfinite(from))
        from = toValue;
    DLAnimation animation(object, keyPath, from, toValue);
    animation.run();
}

void DLAnimation::setCurrentProgress(double progress)
{
    if (!m_target)
        return;
    double value = m_fromValue + progress * (m_toValue - m_fromValue);
    // The sum above can miss the target by a rounding error, so the last step writes it exactly.
    if (progress >= 1)
        value = m_toValue;
    if (m_shouldRound)
        value = std::round(value);
    m_target->setValueForKeyPath(platform::Value(value), m_keyPath);
}

void DLAnimation::run()
{
    const platform::Clock& clock = platform::currentClock();
    const double start = clock.timeIntervalSinceReferenceDate();
    // A clock that stands still must not hold the event forever.
    const int maximumSteps = int(std::ceil(kDuration / kFrameInterval)) * 20;
    // A copy, so replacing the installed wait during a run does not destroy the function being
    // called.
    const FrameWait wait = installedFrameWait() ? installedFrameWait() : FrameWait(&defaultFrameWait);
    for (int step = 0;; ++step) {
        const double elapsed = clock.timeIntervalSinceReferenceDate() - start;
        // The clamp also holds progress at 0 if the clock steps backwards. At 0.025 s linear is
        // 0.25 and the eased progress is 0.125.
        const double linear = step >= maximumSteps ? 1 : std::clamp(elapsed / kDuration, 0.0, 1.0);
        setCurrentProgress(linear >= 1 ? 1 : easeInOut(linear));
        if (linear >= 1)
            break;
        wait(kFrameInterval);
    }
    // Releases the object; setCurrentProgress writes nothing from here on.
    m_target.reset();
}
