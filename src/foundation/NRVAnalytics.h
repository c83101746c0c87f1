#pragma once
// Usage events. A caller names an event and may attach a small dictionary of
// details; the event is stamped with the time, a sequence number and the
// installation's identity, queued in the user defaults ("NRVAnalyticsEvents",
// the next number under "NRVAnalyticsEventNumber") and posted in batches to
// the usage-events address (a setting, see ServiceAddress.h): when 100 have
// gathered, every ten minutes, and once more when the application quits.
// Nothing waits for the service or learns whether delivery succeeded.
//
// Recording may happen on any thread and never fails towards the caller;
// uploads run on the main thread (posted through the executor service).
// While no address is set, the batches that would go out are dropped.

#include "platform/Value.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class NRVAnalytics : public QObject {
public:
    // At most this many events wait; beyond it the oldest are dropped.
    static constexpr int maximumWaitingEvents = 1000;
    // A batch goes out as soon as this many events wait.
    static constexpr int batchSize = 100;
    static constexpr double tickSeconds = 600;
    static constexpr int timeoutMilliseconds = 15000;

    // Starts the ten-minute tick on the executor and the upload at quit
    // (once; later calls do nothing).
    static void initialize();

    // Records an event. A null name logs "ASSERT FAILED: eventName must not be
    // nil"; details that cannot be written as JSON are refused with a log line
    // "EXCEPTION: ..." (so they cannot block every later upload).
    static void sendEventWithName(const QString& name, const platform::ValueDictionary& data = {});

    // The waiting queue, oldest first (empty when nothing is stored).
    static platform::ValueArray eventsWaitingToBeSent();
    static void setEventsWaitingToBeSent(const platform::ValueArray& events);
    // The number the next event receives; stores it plus one.
    static qint64 nextEventNumber();
    // "yyyy-MM-dd HH:mm:ss.zzz" of the clock service's now, in UTC.
    static QString stringFromCurrentTime();

    // Takes the whole waiting queue and uploads it (nothing when empty).
    static void sendAllWaitingEvents();
    static void timerTick() { sendAllWaitingEvents(); }
    // The quit-time upload: sends the waiting queue and waits for the answer
    // up to `waitMilliseconds`; the queue itself is not emptied, so the
    // events go out again after the next start.
    static void applicationWillTerminate(int waitMilliseconds = 3000);

    // The form body of a batch: "events=" and the compact JSON array, form-encoded.
    static QByteArray bodyForEvents(const platform::ValueArray& events);
    // Uploads still running (tests wait for zero).
    static int uploadsInProgress();

    // One upload of one batch.
    // A background upload (the one at quit) never puts its batch back: the
    // events stayed in the queue.
    explicit NRVAnalytics(platform::ValueArray events, bool isBackground = false);
    ~NRVAnalytics() override;
    const platform::ValueArray& eventsToSend() const { return m_eventsToSend; }
    // Starts the post; false when there is no address to post to (the
    // batch is then dropped).
    bool trySendingEvents();

private:
    void finishConnection();
    void addEventsThatWereNotSentBackToWaitingQueue();
    void connectionFinished();

    platform::ValueArray m_eventsToSend;
    bool m_isBackground = false;
    QByteArray m_receivedData;
    QNetworkAccessManager* m_network = nullptr;
    // The running reply (held as its QObject so this header needs no network headers).
    QPointer<QObject> m_connectionObject;
    QNetworkReply* connection() const;
};
