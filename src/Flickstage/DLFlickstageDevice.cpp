/*
 * Carries updates and pings for one device over a client that exists only while it is connected.
 * Objects leave through sendObject, and replies arrive in clientDidReceiveObject, where "update
 * done" or "pong" lets the waiting object go. A pong and the ping timer both end in reportPong,
 * which tells the delegate whether the answer came in time. Disconnecting clears the delegate, so
 * the owner hears nothing more until it connects the device again.
 */
#include "Flickstage/DLFlickstageDevice.h"

#include "Flickstage/DLFlickstageServiceProvider.h"
#include "Flickstage/FlickClient.h"

#include "platform/Assert.h"
#include "platform/Services.h"
#include "platform/Value.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

namespace {

const QString kFlickUpdateDone = QStringLiteral("update done");
const QString kFlickUnknownLooksmith = QStringLiteral("unknown looksmith");
const QString kFlickPong = QStringLiteral("pong");

QString flickPointerText(const void* pointer)
{
    return QString::asprintf("%p", pointer);
}

// A device may be disconnected from inside its client's report: the client
// is let go once that report has been handled (releasing it closes the
// connection), and hears nothing more meanwhile.
void releaseDeviceClientLater(std::unique_ptr<FlickClient> client)
{
    if (!client)
        return;
    // The client may outlive the device until the queued call runs, so it must not keep a pointer
    // to it.
    client->setDelegate(nullptr);
    std::shared_ptr<FlickClient> held(std::move(client));
    // The lambda does nothing; its captured pointer keeps the client alive until the event loop
    // has run it. Without an application object the client is released on return.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [held] {}, Qt::QueuedConnection);
}

} // namespace

std::shared_ptr<DLFlickstageDevice> DLFlickstageDevice::deviceWithNetService(platform::NetServicePtr service)
{
    return std::make_shared<DLFlickstageDevice>(std::move(service));
}

DLFlickstageDevice::DLFlickstageDevice(platform::NetServicePtr service) : m_netService(std::move(service)) {}

DLFlickstageDevice::~DLFlickstageDevice()
{
    invalidatePingTimer();
    releaseDeviceClientLater(std::move(m_client));
}

platform::Value DLFlickstageDevice::info() const
{
    return DLFlickstageServiceProvider::infoForService(m_netService);
}

void DLFlickstageDevice::connectWithDelegate(DLFlickstageDeviceDelegate* delegate)
{
    // A second call while connected changes nothing, not even the delegate.
    if (isConnected())
        return;
    m_didTimeOut = false;
    m_delegate = delegate;
    m_client = std::make_unique<FlickClient>(m_netService, this);
}

void DLFlickstageDevice::disconnect()
{
    m_delegate = nullptr;
    // Moving the client out makes isConnected false at once, although the connection itself closes
    // later.
    releaseDeviceClientLater(std::move(m_client));
    invalidatePingTimer();
}

void DLFlickstageDevice::sendObject(const platform::Value& object)
{
    if (m_isWaitingForClientToRespond) {
        platform::logLine(QStringLiteral("Flickstage: Waiting to update: %1").arg(description()));
        // With A in flight, B and then C are handed in: C replaces B, and the reply to A sends C
        // alone.
        m_waitingObject = object;
        return;
    }
    forceSendObject(object);
}

void DLFlickstageDevice::forceSendObject(const platform::Value& object)
{
    m_isWaitingForClientToRespond = true;
    if (m_client)
        m_client->sendObject(object);
}

bool DLFlickstageDevice::isWaitingForPing() const
{
    return m_pingTimer && !m_pingTimer->handle.isCancelled();
}

void DLFlickstageDevice::ping()
{
    if (isWaitingForPing() || !isConnected())
        return;
    m_didTimeOut = false;
    m_client->sendObject(platform::Value(QStringLiteral("ping")));
    PingTimer timer;
    timer.sentAt = platform::currentClock().timeIntervalSinceReferenceDate();
    timer.fireAt = timer.sentAt + kPingTimeout;
    // The timer reports the ping itself when no pong came first.
    timer.handle = platform::currentExecutor().postAfter(kPingTimeout, [weak = weak_from_this()] {
        if (const std::shared_ptr<DLFlickstageDevice> device = weak.lock())
            device->reportPong();
    });
    m_pingTimer = timer;
}

void DLFlickstageDevice::reportPong()
{
    if (!isWaitingForPing())
        return;
    // The delegate may let go of this device during the call.
    const std::shared_ptr<DLFlickstageDevice> keepAlive = weak_from_this().lock();
    const double elapsed = platform::currentClock().timeIntervalSinceReferenceDate() - m_pingTimer->sentAt;
    const double limit = m_pingTimer->fireAt - m_pingTimer->sentAt;
    // The times are read before the timer is dropped, and the timer is dropped before the delegate
    // is called, so a ping sent from that call is not refused as already waiting.
    invalidatePingTimer();
    // Sent at 100 s, the limit is 3 s: a pong at 101.2 s is in time, while the timer firing at 103
    // s gives 3 < 3, a time-out.
    const bool inTime = elapsed < limit;
    m_didTimeOut = !inTime;
    if (m_delegate)
        m_delegate->devicePingReturnedInTime(*this, inTime);
}

void DLFlickstageDevice::sendWaitingObjectIfAny()
{
    // Cleared first, or sendObject below would only store the object as waiting again.
    m_isWaitingForClientToRespond = false;
    if (!m_waitingObject)
        return;
    platform::logLine(QStringLiteral("Flickstage: Sending waited update: %1").arg(description()));
    const platform::Value object = std::move(*m_waitingObject);
    m_waitingObject.reset();
    sendObject(object);
}

void DLFlickstageDevice::clientDidReceiveObject(FlickClient&, const platform::Value& object)
{
    if (object.type() != platform::Value::Type::String)
        return;
    const QString message = object.toString();
    if (message == kFlickUpdateDone) {
        sendWaitingObjectIfAny();
    } else if (message == kFlickUnknownLooksmith) {
        if (m_delegate)
            m_delegate->deviceRejectedUpdate(*this);
    } else if (message == kFlickPong) {
        // reportPong holds the device only until it returns, and the call after it still needs the
        // device.
        const std::shared_ptr<DLFlickstageDevice> keepAlive = weak_from_this().lock();
        reportPong();
        // A pong also counts as an acknowledgement, so a waiting object goes out even when no
        // "update done" came.
        sendWaitingObjectIfAny();
    }
}

QString DLFlickstageDevice::description() const
{
    return QStringLiteral("<DLFlickstageDevice:%1 \u201c%2\u201d (%3)>")
        .arg(flickPointerText(this), m_netService ? m_netService->name() : QString(),
             flickPointerText(m_netService.get()));
}

void DLFlickstageDevice::invalidatePingTimer()
{
    // An old timer left running would call reportPong and end a later ping too early.
    if (m_pingTimer)
        m_pingTimer->handle.cancel();
    m_pingTimer.reset();
}
