/*
 * Joins a FlickConnection to a delegate for one resolved service. The constructor makes the
 * connection, subscribes to its received-object and invalid-object notifications and then opens
 * it; each notification becomes one delegate call. Outgoing messages take the opposite way through
 * sendObject. The connection's close notification is not observed here.
 */
#include "Flickstage/FlickClient.h"

#include "platform/Assert.h"

#include <utility>

FlickClient::FlickClient(platform::NetServicePtr service, FlickClientDelegate* delegate,
                         quint64 maximumPayloadLength)
    : m_delegate(delegate), m_service(std::move(service))
{
    if (!m_service || !m_service->isResolved()) {
        platform::logLine(QStringLiteral("Failed to get input stream and output stream for net service: %1")
                              .arg(m_service ? m_service->description() : QStringLiteral("(null)")));
        return;
    }
    m_connection = FlickConnection::connectionWithEndpoint(
        FlickEndpoint::toHost(m_service->hostAddress(), m_service->port()), maximumPayloadLength);
    // Both observers are in place before open(), so the first message can't arrive unheard.
    // Passing the connection as the object limits them to this client's own traffic.
    NRVNotificationCenter::addObserver(m_observer, FlickConnectionDidReceiveObjectNotification, m_connection,
                                       [this](const NRVNotification& n) {
                                           // The delegate is looked up at delivery, so setDelegate
                                           // also affects observers already registered, and a null
                                           // delegate drops the message.
                                           if (m_delegate)
                                               m_delegate->clientDidReceiveObject(
                                                   *this, n.userInfo.value(platform::Value(FlickReceivedObjectKey)));
                                       });
    NRVNotificationCenter::addObserver(m_observer, FlickConnectionDidReceiveInvalidObjectNotification, m_connection,
                                       [this](const NRVNotification&) {
                                           if (m_delegate)
                                               m_delegate->clientDidReceiveInvalidObject(*this);
                                       });
    m_connection->open();
}

std::unique_ptr<FlickClient> FlickClient::clientWithService(platform::NetServicePtr service,
                                                            FlickClientDelegate* delegate)
{
    return std::make_unique<FlickClient>(std::move(service), delegate);
}

FlickClient::~FlickClient()
{
    // The handlers capture this, so they go first. connection() shares ownership, so the reset
    // closes the connection only when no one else holds it.
    NRVNotificationCenter::removeObserver(m_observer);
    m_connection.reset();
}

void FlickClient::sendObject(const platform::Value& object)
{
    if (m_connection)
        m_connection->sendObject(object);
}
