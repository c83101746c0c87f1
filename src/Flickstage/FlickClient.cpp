#include "Flickstage/FlickClient.h"

#include "platform/Assert.h"

#include <utility>

bool FlickNetService::flickEndpoint(FlickEndpoint* endpoint) const
{
    if (m_hostAddress.isEmpty() || m_port == 0)
        return false;
    if (endpoint)
        *endpoint = FlickEndpoint::toHost(m_hostAddress, m_port);
    return true;
}

QString FlickNetService::description() const
{
    QString text = QStringLiteral("%1.%2%3").arg(m_name, m_type, m_domain);
    if (!m_hostAddress.isEmpty())
        text += QStringLiteral(" (%1:%2)").arg(m_hostAddress).arg(m_port);
    return text;
}

FlickClient::FlickClient(std::shared_ptr<FlickNetService> service, FlickClientDelegate* delegate,
                         quint64 maximumPayloadLength)
    : m_delegate(delegate), m_service(std::move(service))
{
    FlickEndpoint endpoint;
    if (!m_service || !m_service->flickEndpoint(&endpoint)) {
        platform::logLine(QStringLiteral("Failed to get input stream and output stream for net service: %1")
                              .arg(m_service ? m_service->description() : QStringLiteral("(null)")));
        return;
    }
    m_connection = FlickConnection::connectionWithEndpoint(endpoint, maximumPayloadLength);
    NRVNotificationCenter::addObserver(m_observer, FlickConnectionDidReceiveObjectNotification, m_connection,
                                       [this](const NRVNotification& n) {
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

std::unique_ptr<FlickClient> FlickClient::clientWithService(std::shared_ptr<FlickNetService> service,
                                                            FlickClientDelegate* delegate)
{
    return std::make_unique<FlickClient>(std::move(service), delegate);
}

FlickClient::~FlickClient()
{
    NRVNotificationCenter::removeObserver(m_observer);
    m_connection.reset();
}

void FlickClient::sendObject(const platform::Value& object)
{
    if (m_connection)
        m_connection->sendObject(object);
}
