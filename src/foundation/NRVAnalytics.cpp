/*
 * Queues usage events in the user defaults and posts them in batches to the service.
 * sendEventWithName stamps an event and queues it; once a full batch is waiting,
 * sendAllWaitingEvents empties the queue into a new NRVAnalytics object, which owns that one
 * upload and deletes itself when it ends. If the connection fails, the batch goes back to the
 * front of the queue. At quit, applicationWillTerminate sends what is waiting and pumps the event
 * loop for a limited time. One mutex guards the queue and the event counter.
 */
#include "foundation/NRVAnalytics.h"

#include "foundation/ApplicationInfo.h"
#include "foundation/ServiceAddress.h"
#include "foundation/StringAdditions.h"
#include "platform/Assert.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace {

const QString kEvents = QStringLiteral("NRVAnalyticsEvents");
const QString kEventNumber = QStringLiteral("NRVAnalyticsEventNumber");

// Raised when a request is posted and lowered in connectionFinished; applicationWillTerminate
// waits for it to reach zero.
std::atomic<int> g_uploadsInProgress{0};

// The queue is read, extended and written back as one step.
std::recursive_mutex& queueMutex()
{
    // Recursive because sendEventWithName holds it while calling sendEvent, which locks it again.
    static std::recursive_mutex mutex;
    return mutex;
}

platform::ValueArray storedEvents()
{
    return platform::UserDefaults::standardUserDefaults().objectForKey(kEvents).toArray();
}

void storeEvents(const platform::ValueArray& events)
{
    platform::UserDefaults::standardUserDefaults().setObject(platform::Value(events), kEvents);
}

// Keeps the newest `maximumWaitingEvents`.
void trimQueue(platform::ValueArray& events)
{
    const size_t limit = size_t(NRVAnalytics::maximumWaitingEvents);
    if (events.size() <= limit)
        return;
    // New events are appended at the end, so the oldest are at the front: three over the limit
    // means the first three go.
    const size_t dropped = events.size() - limit;
    events.erase(events.begin(), events.begin() + std::ptrdiff_t(dropped));
    platform::logLine(QStringLiteral("Usage events: the queue is full; dropped the %1 oldest.").arg(dropped));
}

// The caller must hold queueMutex, or two threads could read the same number before either writes
// the next.
qint64 takeEventNumber()
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const qint64 number = defaults.integerForKey(kEventNumber);
    defaults.setObject(platform::Value(number + 1), kEventNumber);
    return number;
}

// JSON of a property-list value; throws for what JSON cannot carry.
QJsonValue jsonFromValue(const platform::Value& value)
{
    using Type = platform::Value::Type;
    switch (value.type()) {
    case Type::Null: return QJsonValue(QJsonValue::Null);
    case Type::Bool: return QJsonValue(value.toBool());
    case Type::Integer: return QJsonValue(value.toInteger());
    case Type::Real:
        // JSON has no form for NaN or infinity.
        if (!std::isfinite(value.toDouble()))
            throw std::invalid_argument("a number that is not finite cannot be written as JSON");
        return QJsonValue(value.toDouble());
    case Type::String: return QJsonValue(value.toString());
    case Type::Array: {
        QJsonArray array;
        for (const platform::Value& element : value.toArray())
            array.append(jsonFromValue(element));
        return array;
    }
    case Type::Dictionary: {
        QJsonObject object;
        for (const auto& [key, element] : value.toDictionary().entries()) {
            if (key.type() != Type::String)
                throw std::invalid_argument("a dictionary key that is not a string cannot be written as JSON");
            object.insert(key.toString(), jsonFromValue(element));
        }
        return object;
    }
    default: throw std::invalid_argument("a value of this kind cannot be written as JSON");
    }
}

QUrl endpoint() { return DLServiceAddressForKey(DLUsageEventsAddressKey); }

// Expects an event that jsonFromValue accepts, as sendEventWithName has already checked.
void sendEvent(const platform::Value& event)
{
    bool full = false;
    {
        std::lock_guard lock(queueMutex());
        // Appended in place: reading and writing back the whole queue made
        // every event cost as much as the queue is long.
        size_t dropped = 0;
        const size_t waiting = platform::UserDefaults::standardUserDefaults().appendToArray(
            event, kEvents, size_t(NRVAnalytics::maximumWaitingEvents), &dropped);
        if (dropped)
            platform::logLine(QStringLiteral("Usage events: the queue is full; dropped the %1 oldest.").arg(dropped));
        full = waiting >= size_t(NRVAnalytics::batchSize);
    }
    // Posted, not called, because sendEventWithName still holds the mutex here. Several events may
    // each post a call before the first one runs; the later calls find the queue empty and return.
    if (full)
        platform::currentExecutor().post([] { NRVAnalytics::sendAllWaitingEvents(); });
}

// Arms itself again after each tick, so ticks cannot pile up and the interval counts from the end
// of the last one.
void scheduleTick()
{
    platform::currentExecutor().postAfter(NRVAnalytics::tickSeconds, [] {
        NRVAnalytics::timerTick();
        scheduleTick();
    });
}

} // namespace

void NRVAnalytics::initialize()
{
    static bool initialized = false;
    // A second run would start a second chain of ticks and connect the quit handler twice.
    if (initialized)
        return;
    initialized = true;
    scheduleTick();
    // The quit handler is connected just once, here, so the application object must exist before
    // the first call.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] { applicationWillTerminate(); });
}

platform::ValueArray NRVAnalytics::eventsWaitingToBeSent()
{
    std::lock_guard lock(queueMutex());
    return storedEvents();
}

void NRVAnalytics::setEventsWaitingToBeSent(const platform::ValueArray& events)
{
    std::lock_guard lock(queueMutex());
    storeEvents(events);
}

// Each call uses up a number, so one taken here leaves a gap in the numbers of the queued events.
qint64 NRVAnalytics::nextEventNumber()
{
    std::lock_guard lock(queueMutex());
    return takeEventNumber();
}

QString NRVAnalytics::stringFromCurrentTime()
{
    // The C locale keeps the digits independent of the user's settings. The text carries no zone
    // mark, so a reader has to know that it is UTC.
    return QLocale::c().toString(platform::currentClock().now().toUTC(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

void NRVAnalytics::sendEventWithName(const QString& name, const platform::ValueDictionary& data)
{
    // Only a null name is refused; an empty one passes.
    if (name.isNull()) {
        platform::softAssertionFailed(QStringLiteral("eventName must not be nil"));
        return;
    }
    try {
        // Details that cannot be written as JSON would make every later
        // upload of the queue fail: refuse them now.
        jsonFromValue(platform::Value(data));
        platform::ValueDictionary event;
        event.insert(QStringLiteral("platform"), DLOperatingSystemVersionString());
        event.insert(QStringLiteral("name"), name);
        event.insert(QStringLiteral("product"),
                     QStringLiteral("%1 %2").arg(DLBundleIdentifier()).arg(DLBundleVersionNumber()));
        event.insert(QStringLiteral("id"), DLPlatformUUID());
        event.insert(QStringLiteral("data"), platform::Value(data));
        event.insert(QStringLiteral("time"), stringFromCurrentTime());
        {
            // The number is taken and the event queued under one lock, so the queue's order
            // follows the numbers. A refused event never gets this far and uses no number.
            std::lock_guard lock(queueMutex());
            event.insert(QStringLiteral("number"), QString::number(takeEventNumber()));
            sendEvent(platform::Value(event));
        }
    } catch (const std::exception& exception) {
        platform::logLine(QStringLiteral("EXCEPTION: %1").arg(QString::fromUtf8(exception.what())));
    } catch (...) {
        platform::logLine(QStringLiteral("EXCEPTION: unknown"));
    }
}

void NRVAnalytics::sendAllWaitingEvents()
{
    platform::ValueArray batch;
    {
        // Reading and emptying under one lock keeps two callers from sending the same events and
        // keeps an event added meanwhile from being wiped.
        std::lock_guard lock(queueMutex());
        batch = storedEvents();
        storeEvents({});
    }
    if (batch.empty())
        return;
    // Once the request has started, the object deletes itself in connectionFinished, so it is
    // deleted here only when nothing was started.
    auto* upload = new NRVAnalytics(std::move(batch));
    if (!upload->trySendingEvents())
        delete upload;  // no address: the batch is dropped
}

void NRVAnalytics::applicationWillTerminate(int waitMilliseconds)
{
    platform::ValueArray events = eventsWaitingToBeSent();
    if (events.empty())
        return;
    auto* upload = new NRVAnalytics(std::move(events), true);
    if (!upload->trySendingEvents()) {
        delete upload;
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // The reply's signals arrive through the event loop, so it has to run while waiting. The count
    // also covers uploads started before the quit.
    while (g_uploadsInProgress > 0 && clock.elapsed() < waitMilliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

QByteArray NRVAnalytics::bodyForEvents(const platform::ValueArray& events)
{
    QJsonArray array;
    for (const platform::Value& event : events) {
        try {
            // An event that cannot be written is left out and the rest still go.
            array.append(jsonFromValue(event));
        } catch (const std::exception& exception) {
            // Only a queue written by an older program can hold such an event.
            platform::logLine(QStringLiteral("EXCEPTION: %1").arg(QString::fromUtf8(exception.what())));
        }
    }
    const QString json = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    // The JSON is one form field, so it is encoded to keep a & or = inside an event from splitting
    // it.
    return (QStringLiteral("events=") + foundation::stringEncodedForURL(json)).toUtf8();
}

int NRVAnalytics::uploadsInProgress() { return g_uploadsInProgress; }

NRVAnalytics::NRVAnalytics(platform::ValueArray events, bool isBackground)
    : m_eventsToSend(std::move(events)), m_isBackground(isBackground)
{
}

NRVAnalytics::~NRVAnalytics() = default;

bool NRVAnalytics::trySendingEvents()
{
    const QUrl url = endpoint();
    // Returns before anything is created, so the caller can simply delete the object.
    if (url.isEmpty())
        return false;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // A stalled transfer ends with an error and so still reaches connectionFinished.
    request.setTransferTimeout(timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Certificates are checked by the network library's default validation.
    m_network = new QNetworkAccessManager(this);
    m_receivedData.clear();
    QNetworkReply* reply = m_network->post(request, bodyForEvents(m_eventsToSend));
    m_connectionObject = reply;
    ++g_uploadsInProgress;
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        if (QNetworkReply* running = connection())
            m_receivedData += running->readAll();
    });
    connect(reply, &QNetworkReply::finished, this, &NRVAnalytics::connectionFinished);
    return true;
}

void NRVAnalytics::connectionFinished()
{
    QNetworkReply* reply = connection();
    const bool failed = !reply || reply->error() != QNetworkReply::NoError;
    // An answer from the server, even an error status, delivers the batch:
    // the service has seen it. Only a failed connection keeps it.
    const bool answered = reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // The error and the status had to be read first, as this call lets go of the reply. A status
    // 500 counts as answered and is not queued again; a refused connection has no status and is.
    finishConnection();
    // An upload made at quit is left out: its events were read without emptying the queue, so
    // putting them back would store them twice.
    if (failed && !answered && !m_isBackground)
        addEventsThatWereNotSentBackToWaitingQueue();
    // Lowered after the events are back, so whoever sees zero finds the queue complete.
    --g_uploadsInProgress;
    // Deferred because this slot runs inside a signal of the reply.
    deleteLater();
}

void NRVAnalytics::finishConnection()
{
    m_receivedData.clear();
    if (m_connectionObject)
        m_connectionObject->deleteLater();
    m_connectionObject = nullptr;
}

// The cast holds because trySendingEvents stores nothing but a QNetworkReply there.
QNetworkReply* NRVAnalytics::connection() const { return static_cast<QNetworkReply*>(m_connectionObject.data()); }

void NRVAnalytics::addEventsThatWereNotSentBackToWaitingQueue()
{
    std::lock_guard lock(queueMutex());
    // The failed batch is older than what has been queued since, so it goes in front: 1, 2, 3
    // returned to a queue of 4, 5 gives 1 to 5. If that is too many, trimQueue drops from this
    // older end.
    platform::ValueArray events = m_eventsToSend;
    const platform::ValueArray waiting = storedEvents();
    events.insert(events.end(), waiting.begin(), waiting.end());
    trimQueue(events);
    storeEvents(events);
}
