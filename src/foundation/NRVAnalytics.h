#pragma once
// Usage events. A caller names an event and may attach a small dictionary of
// details; the event is numbered and queued in the user defaults
// ("NRVAnalyticsEvents", the next number under "NRVAnalyticsEventNumber") for
// a later batched upload. Recording never fails towards the caller and may
// happen on any thread. The upload itself is not part of this class yet:
// events wait in the queue.

#include "platform/Value.h"

#include <QString>

class NRVAnalytics {
public:
    static void sendEventWithName(const QString& name, const platform::ValueDictionary& data = {});

    // The waiting queue, oldest first (empty when nothing is stored).
    static platform::ValueArray eventsWaitingToBeSent();
    static void setEventsWaitingToBeSent(const platform::ValueArray& events);
    // The number the next event receives; stores it plus one.
    static qint64 nextEventNumber();
};
