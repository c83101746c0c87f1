/*
 * Runs a TCP listener on a port the system picks, announces that port through a publisher, and
 * turns each accepted descriptor into an open connection. Control comes back through the
 * notification centre: the handlers registered for a connection carry its raw pointer, which is
 * looked up in m_connections before anything is done with it. A received object then goes on to
 * the delegate, and a closed connection leaves the set. The publisher has to exist before start()
 * runs, and a connection has to be in the set and observed before it is opened.
 */
#include "Flickstage/FlickServer.h"

#include "platform/Assert.h"
#include "platform/ServiceDiscoveryAvahi.h"

#include <QHostAddress>
#include <QTcpServer>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <utility>

const QString FlickServer::kLoopbackAddress = QStringLiteral("127.0.0.1");

// Hands each accepted socket over as its bare descriptor: the connection's
// own thread wraps it, so no socket object lives on the main thread.
struct FlickServer::Listener : QTcpServer {
    // Set by start() once listening has succeeded.
    std::function<void(qintptr)> accepted;

protected:
    void incomingConnection(qintptr socketDescriptor) override
    {
        // The override owns the descriptor; without a handler to take it, it has to be closed here
        // or it would leak.
        if (accepted)
            accepted(socketDescriptor);
        else
            ::close(int(socketDescriptor));
    }
};

FlickServer::FlickServer(const QString& domain, const QString& type, const QString& name,
                         FlickServerDelegate* delegate, std::unique_ptr<platform::ServicePublisher> publisher,
                         const QString& listenAddress)
    : m_delegate(delegate),
      m_publisher(std::move(publisher)),
      m_domain(domain),
      m_type(type),
      m_name(name),
      m_listenAddress(listenAddress.isEmpty() ? kLoopbackAddress : listenAddress)
{
    // Settled before start(), which publishes through m_publisher without testing it.
    if (!m_publisher) {
        const bool loopbackOnly = QHostAddress(m_listenAddress).isLoopback();
        m_publisher = std::make_unique<platform::AvahiServicePublisher>(loopbackOnly ? QStringLiteral("lo")
                                                                                     : QString());
    }
    // The result is not looked at: a server that cannot listen is still constructed, but stopped,
    // and isRunning() tells the difference.
    start();
}

std::unique_ptr<FlickServer> FlickServer::serverWithDomain(const QString& domain, const QString& type,
                                                           const QString& name, FlickServerDelegate* delegate)
{
    return std::make_unique<FlickServer>(domain, type, name, delegate);
}

FlickServer::~FlickServer()
{
    NRVNotificationCenter::removeObserver(m_observer);
    stop();
}

bool FlickServer::start()
{
    if (m_listener)
        return true;
    // Kept local until listen() succeeds, so a set m_listener means a listening one and a failed
    // start can be tried again.
    auto listener = std::make_unique<Listener>();
    const QHostAddress address(m_listenAddress);
    // Port 0 lets the system choose a free port. The null test comes first because a text that is
    // no address never reaches listen() and so leaves no error string to log.
    if (address.isNull() || !listener->listen(address, 0)) {
        platform::logLine(QStringLiteral("Flickstage: Cannot listen on %1: %2")
                              .arg(m_listenAddress, address.isNull() ? QStringLiteral("not an address")
                                                                     : listener->errorString()));
        return false;
    }
    listener->accepted = [this](qintptr descriptor) { acceptConnection(descriptor); };
    m_listener = std::move(listener);
    // Publishing has to follow listen(), since the port is not known earlier.
    m_publisher->publish(m_name, m_type, m_domain, m_listener->serverPort());
    return true;
}

void FlickServer::stop()
{
    if (m_listener) {
        // Withdrawn first, so the service is not announced for a port that has already stopped
        // listening.
        m_publisher->withdraw();
        m_listener->close();
        m_listener.reset();
    }
    const auto connections = m_connections;  // closing may touch the set
    for (const auto& connection : connections)
        connection->close();
}

bool FlickServer::isRunning() const
{
    return m_listener != nullptr;
}

quint16 FlickServer::port() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

void FlickServer::sendObject(const platform::Value& object, const std::shared_ptr<FlickConnection>& connection)
{
    if (connection)
        connection->sendObject(object);
}

void FlickServer::acceptConnection(qintptr socketDescriptor)
{
    auto connection = FlickConnection::connectionWithEndpoint(FlickEndpoint::acceptedSocket(socketDescriptor));
    // Stored before any handler can run, because the handlers find the connection only through
    // this set.
    m_connections.push_back(connection);
    // The handlers capture the raw pointer as a lookup key, so the closures themselves do not own
    // the connection.
    const FlickConnection* raw = connection.get();
    NRVNotificationCenter::addObserver(m_observer, FlickConnectionDidCloseNotification, connection,
                                       [this, raw](const NRVNotification&) { connectionDidClose(raw); });
    NRVNotificationCenter::addObserver(m_observer, FlickConnectionDidReceiveObjectNotification, connection,
                                       [this, raw](const NRVNotification& n) {
                                           connectionDidReceiveObject(
                                               raw, n.userInfo.value(platform::Value(FlickReceivedObjectKey)));
                                       });
    NRVNotificationCenter::addObserver(m_observer, FlickConnectionDidReceiveInvalidObjectNotification, connection,
                                       [](const NRVNotification&) {
                                           // An undecodable message is only logged; the delegate
                                           // does not hear of it.
                                           platform::logLine(QStringLiteral("Invalid Object Received!"));
                                       });
    // Opened last, so that nothing it reports can precede the observers above.
    connection->open();
}

std::shared_ptr<FlickConnection> FlickServer::connectionFor(const FlickConnection* connection) const
{
    // Compares addresses only and never dereferences the argument, so a pointer to a connection
    // that has left the set simply gives null.
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [&](const auto& c) { return c.get() == connection; });
    return it == m_connections.end() ? nullptr : *it;
}

void FlickServer::connectionDidClose(const FlickConnection* connection)
{
    // This reference keeps the connection alive past its removal from the set.
    const std::shared_ptr<FlickConnection> closed = connectionFor(connection);
    if (!closed)
        return;
    NRVNotificationCenter::removeObserver(m_observer, QString(), std::static_pointer_cast<platform::Object>(closed));
    m_connections.erase(std::find(m_connections.begin(), m_connections.end(), closed));
}

void FlickServer::connectionDidReceiveObject(const FlickConnection* connection, const platform::Value& object)
{
    // Holds the connection for the length of the delegate call, even if the delegate causes it to
    // leave the set. An object from a connection no longer in the set is dropped.
    const std::shared_ptr<FlickConnection> from = connectionFor(connection);
    if (from && m_delegate)
        m_delegate->serverDidReceiveObject(*this, object, from);
}
