#pragma once
// The serving side of a live-preview exchange, the role a companion device
// plays: listens on a free port, publishes a network service of a given
// type and name there, accepts every incoming connection as a framed
// object connection, reports each received object to its delegate with the
// connection it came from, and sends objects back to a chosen connection.
//
// Connections their clients close leave the set through the connection's
// close notification. `stop` withdraws the service and closes every
// connection (they stay in the set, closed). Destroying the server stops
// observing its connections before it closes them, so no notification of
// theirs reaches a server that is going away. Main thread only.

#include "Flickstage/FlickConnection.h"

#include "foundation/NRVNotificationCenter.h"

#include "platform/ServiceDiscovery.h"
#include "platform/Value.h"

#include <QString>

#include <memory>
#include <vector>

class FlickServer;

class FlickServerDelegate {
public:
    virtual ~FlickServerDelegate() = default;
    virtual void serverDidReceiveObject(FlickServer& server, const platform::Value& object,
                                        const std::shared_ptr<FlickConnection>& connection) = 0;
};

class FlickServer {
public:
    // The address listened on unless another is given: this computer only.
    static const QString kLoopbackAddress;

    // Starts at once. Without a publisher the service is announced through
    // the discovery daemon, on the loopback interface alone when the server
    // listens on the loopback address. `listenAddress` is an IP address
    // ("0.0.0.0": every interface); empty means the loopback address.
    FlickServer(const QString& domain, const QString& type, const QString& name, FlickServerDelegate* delegate,
                std::unique_ptr<platform::ServicePublisher> publisher = nullptr,
                const QString& listenAddress = QString());
    static std::unique_ptr<FlickServer> serverWithDomain(const QString& domain, const QString& type,
                                                         const QString& name, FlickServerDelegate* delegate);
    ~FlickServer();
    FlickServer(const FlickServer&) = delete;
    FlickServer& operator=(const FlickServer&) = delete;

    FlickServerDelegate* delegate() const { return m_delegate; }
    void setDelegate(FlickServerDelegate* delegate) { m_delegate = delegate; }
    const QString& domain() const { return m_domain; }
    const QString& type() const { return m_type; }
    const QString& name() const { return m_name; }
    const QString& listenAddress() const { return m_listenAddress; }
    platform::ServicePublisher* publisher() const { return m_publisher.get(); }

    // Listens on a free port and publishes the service there. False only
    // when nothing can listen on the address (logged); a failure to publish
    // is logged and not reported, since the daemon may come up later.
    // Starting a running server changes nothing.
    bool start();
    // Withdraws the service, stops listening and closes every connection.
    void stop();
    bool isRunning() const;
    // The port listened on; 0 while stopped.
    quint16 port() const;

    // The accepted connections that are still open (and, after `stop`, the
    // ones it closed), in the order they came.
    const std::vector<std::shared_ptr<FlickConnection>>& connections() const { return m_connections; }

    // The connection's own sendObject, whichever server accepted it; nothing
    // for no connection.
    void sendObject(const platform::Value& object, const std::shared_ptr<FlickConnection>& connection);

    struct Listener;

private:
    void acceptConnection(qintptr socketDescriptor);
    void connectionDidClose(const FlickConnection* connection);
    void connectionDidReceiveObject(const FlickConnection* connection, const platform::Value& object);
    std::shared_ptr<FlickConnection> connectionFor(const FlickConnection* connection) const;

    FlickServerDelegate* m_delegate = nullptr;
    std::unique_ptr<platform::ServicePublisher> m_publisher;
    std::unique_ptr<Listener> m_listener;  // absent while stopped
    std::vector<std::shared_ptr<FlickConnection>> m_connections;
    QString m_domain;
    QString m_type;
    QString m_name;
    QString m_listenAddress;
    NRVObserver m_observer;  // last: no notification reaches a server being torn down
};
