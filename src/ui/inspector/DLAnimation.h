#pragma once
// A short animation of one number of an object, written by key path: the
// value moves from what the object holds now to the target over 0.1 seconds
// along an ease-in-out curve. A run blocks the event that started it (a
// nested wait that takes no user input), so every step lands in that event's
// undo group: undo takes the whole animation back at once. When both ends
// are whole numbers every step is rounded, so an integral value never shows
// a fraction on its way.
//
// Time comes from the installed clock (platform::currentClock()); the wait
// between steps is replaceable, so tests step a manual clock instead of
// sleeping. A clock that does not move ends the run after a bounded number
// of steps, at the target.
//
// Main thread only.

#include "platform/Object.h"

#include <QString>

#include <functional>
#include <memory>

class DLAnimation {
public:
    static constexpr double kDuration = 0.1;
    static constexpr double kFrameInterval = 1.0 / 60;

    // Waits about `seconds` between two steps.
    using FrameWait = std::function<void(double seconds)>;
    // Empty: the default wait (a nested loop without user input).
    static void setFrameWait(FrameWait wait);

    // Runs the animation of the object's number at the key path to `toValue`
    // and returns when it has ended. Nothing happens for a null object or a
    // target that is not a finite number.
    static void animateObject(const std::shared_ptr<platform::Object>& object, const QString& keyPath, double toValue);
    // The ease-in-out curve over 0..1.
    static double easeInOut(double progress);

    DLAnimation(std::shared_ptr<platform::Object> target, QString keyPath, double fromValue, double toValue);
    bool shouldRound() const { return m_shouldRound; }
    const std::shared_ptr<platform::Object>& target() const { return m_target; }
    const QString& keyPath() const { return m_keyPath; }
    double fromValue() const { return m_fromValue; }
    double toValue() const { return m_toValue; }
    // Writes the value at `progress` (0..1, already on the curve).
    void setCurrentProgress(double progress);
    // Runs the steps until the end.
    void run();

private:
    bool m_shouldRound = false;
    std::shared_ptr<platform::Object> m_target;
    QString m_keyPath;
    double m_fromValue = 0;
    double m_toValue = 0;
};
