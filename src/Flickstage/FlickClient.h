#pragma once
// The client side of a live-preview exchange: opens a connection to a
// discovered service and reports what arrives on it to a delegate.

#include "Flickstage/FlickConnection.h"

#include "foundation/NRVNotificationCenter.h"

#include "platform/Value.h"

#include <QString>

#include <memory>

// A live-preview service seen on the local network: its name, type and
// domain, and the address and port it was resolved to (none until then).
class FlickNetService {
public:
    FlickNetService(const QString& name, const QString& type, const QString& domain)
        : m_name(name), m_type(type), m_domain(domain)
    {
    }

    const QString& name() const { return m_name; }
    const QString& type() const { return m_type; }
    const QString& domain() const { return m_domain; }

    const QString& hostAddress() const { return m_hostAddress; }
    quint16 port() const { return m_port; }
    void setResolvedAddress(const QString& hostAddress, quint16 port)
    {
        m_hostAddress = hostAddress;
        m_port = port;
    }

    // Where a connection to the service goes; false while it is not resolved.
    bool flickEndpoint(FlickEndpoint* endpoint) const;
    // "name.type.domain" with the resolved address, for log lines.
    QString description() const;

private:
    QString m_name;
    QString m_type;
    QString m_domain;
    QString m_hostAddress;
    quint16 m_port = 0;
};

class FlickClient;

class FlickClientDelegate {
public:
    virtual ~FlickClientDelegate() = default;
    virtual void clientDidReceiveObject(FlickClient& client, const platform::Value& object) = 0;
    // Optional: a frame that decoded to no message.
    virtual void clientDidReceiveInvalidObject(FlickClient& client) {}
};

class FlickClient {
public:
    // Opens a connection to the service (none when it has no endpoint: that
    // is logged, and the client then sends and receives nothing). The
    // delegate is not owned and must outlive the client or be cleared.
    FlickClient(std::shared_ptr<FlickNetService> service, FlickClientDelegate* delegate,
                quint64 maximumPayloadLength = FlickDefaultMaximumPayloadLength);
    static std::unique_ptr<FlickClient> clientWithService(std::shared_ptr<FlickNetService> service,
                                                          FlickClientDelegate* delegate);
    // Stops observing and releases the connection, which closes it.
    ~FlickClient();
    FlickClient(const FlickClient&) = delete;
    FlickClient& operator=(const FlickClient&) = delete;

    FlickClientDelegate* delegate() const { return m_delegate; }
    void setDelegate(FlickClientDelegate* delegate) { m_delegate = delegate; }
    const std::shared_ptr<FlickNetService>& netService() const { return m_service; }
    const std::shared_ptr<FlickConnection>& connection() const { return m_connection; }

    // Forwards to the connection; does nothing without one.
    void sendObject(const platform::Value& object);

private:
    FlickClientDelegate* m_delegate = nullptr;
    std::shared_ptr<FlickNetService> m_service;
    std::shared_ptr<FlickConnection> m_connection;
    NRVObserver m_observer;  // last: no notification reaches a client being torn down
};
