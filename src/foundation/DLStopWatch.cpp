/*
 * Times named events with two maps that last for the whole run: start times of running names and
 * lists of finished durations. endMeasuring() moves a name from the first to the second, so a name
 * can be timed repeatedly and collects one duration per round. Begin and end must alternate for a
 * name, while different names may overlap.
 */
#include "foundation/DLStopWatch.h"

#include "platform/Assert.h"
#include "platform/Services.h"

#include <map>

namespace {

std::map<QString, double>& runningMeasurements()
{
    static std::map<QString, double> running;
    return running;
}

std::map<QString, std::vector<double>>& finishedMeasurements()
{
    static std::map<QString, std::vector<double>> finished;
    return finished;
}

double secondsNow() { return platform::currentClock().timeIntervalSinceReferenceDate(); }

} // namespace

void DLStopWatch::beginMeasuring(const QString& name)
{
    // Checked before the assignment below, which would overwrite the earlier start time.
    if (runningMeasurements().count(name))
        platform::preconditionFailed(QStringLiteral("Already measuring this!"));
    runningMeasurements()[name] = secondsNow();
}

void DLStopWatch::endMeasuring(const QString& name)
{
    const auto it = runningMeasurements().find(name);
    if (it == runningMeasurements().end())
        platform::preconditionFailed(QStringLiteral("Not measuring event with this name!"));
    finishedMeasurements()[name].push_back(secondsNow() - it->second);
    runningMeasurements().erase(it);
}

void DLStopWatch::logMeasurements()
{
    for (const auto& [name, durations] : finishedMeasurements()) {
        double sum = 0;
        for (double duration : durations)
            sum += duration;
        platform::logLine(QStringLiteral("--------------------\n%1:\n").arg(name));
        platform::logLine(QStringLiteral("SUM: %1").arg(sum, 0, 'g', 6));
        // The list is never empty, since endMeasuring() adds a duration whenever it creates an
        // entry. Durations of 2 and 4 give sum 6 and average 3.
        platform::logLine(QStringLiteral("AVERAGE: %1").arg(sum / double(durations.size()), 0, 'g', 6));
    }
}

void DLStopWatch::clearMeasurements() { finishedMeasurements().clear(); }

std::vector<double> DLStopWatch::durations(const QString& name)
{
    // find() is used because operator[] would add an empty list, and logMeasurements() would then
    // divide by zero.
    const auto it = finishedMeasurements().find(name);
    return it == finishedMeasurements().end() ? std::vector<double>{} : it->second;
}

bool DLStopWatch::isMeasuring(const QString& name) { return runningMeasurements().count(name) > 0; }
