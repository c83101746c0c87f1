#pragma once
// Named timing measurements on the clock service, for finding slow spots by
// hand. Main thread only; not locked.

#include <QString>

#include <vector>

class DLStopWatch {
public:
    // Starting a name that is running is a broken precondition ("Already measuring this!").
    static void beginMeasuring(const QString& name);
    // Ending a name that is not running is a broken precondition
    // ("Not measuring event with this name!").
    static void endMeasuring(const QString& name);
    // Per name: "--------------------\n<name>:\n", "SUM: %g", "AVERAGE: %g".
    static void logMeasurements();
    // Forgets the finished measurements; running ones stay.
    static void clearMeasurements();

    // The finished durations of a name, in seconds (empty when none).
    static std::vector<double> durations(const QString& name);
    static bool isMeasuring(const QString& name);
};
