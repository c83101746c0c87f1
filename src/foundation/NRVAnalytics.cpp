#include "foundation/NRVAnalytics.h"

#include "platform/UserDefaults.h"

#include <mutex>

namespace {

const QString kEvents = QStringLiteral("NRVAnalyticsEvents");
const QString kEventNumber = QStringLiteral("NRVAnalyticsEventNumber");

// The queue is read, extended and written back as one step.
std::mutex& queueMutex()
{
    static std::mutex mutex;
    return mutex;
}

platform::ValueArray storedEvents()
{
    return platform::UserDefaults::standardUserDefaults().objectForKey(kEvents).toArray();
}

qint64 takeEventNumber()
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const qint64 number = defaults.integerForKey(kEventNumber);
    defaults.setObject(platform::Value(number + 1), kEventNumber);
    return number;
}

} // namespace

platform::ValueArray NRVAnalytics::eventsWaitingToBeSent()
{
    std::lock_guard lock(queueMutex());
    return storedEvents();
}

void NRVAnalytics::setEventsWaitingToBeSent(const platform::ValueArray& events)
{
    std::lock_guard lock(queueMutex());
    platform::UserDefaults::standardUserDefaults().setObject(platform::Value(events), kEvents);
}

qint64 NRVAnalytics::nextEventNumber()
{
    std::lock_guard lock(queueMutex());
    return takeEventNumber();
}

void NRVAnalytics::sendEventWithName(const QString& name, const platform::ValueDictionary& data)
{
    try {
        std::lock_guard lock(queueMutex());
        platform::ValueDictionary event;
        event.insert(QStringLiteral("name"), platform::Value(name));
        event.insert(QStringLiteral("number"), platform::Value(takeEventNumber()));
        if (!data.isEmpty())
            event.insert(QStringLiteral("data"), platform::Value(data));
        platform::ValueArray events = storedEvents();
        events.push_back(platform::Value(event));
        platform::UserDefaults::standardUserDefaults().setObject(platform::Value(events), kEvents);
    } catch (...) {
        // A usage event is never worth a failed user action.
    }
}
