#pragma once
// The client side of a live-preview exchange: opens a connection to a
// discovered service and reports what arrives on it to a delegate.

#include "Flickstage/FlickConnection.h"

#include "foundation/NRVNotificationCenter.h"

#include "platform/ServiceDiscovery.h"
#include "platform/Value.h"

#include <QString>

#include <memory>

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
    // Opens a connection to the service (none when it is not resolved to an
    // address and port: that is logged, and the client then sends and
    // receives nothing). The
    // delegate is not owned and must outlive the client or be cleared.
    FlickClient(platform::NetServicePtr service, FlickClientDelegate* delegate,
                quint64 maximumPayloadLength = FlickDefaultMaximumPayloadLength);
    static std::unique_ptr<FlickClient> clientWithService(platform::NetServicePtr service,
                                                          FlickClientDelegate* delegate);
    // Stops observing and releases the connection, which closes it.
    ~FlickClient();
    FlickClient(const FlickClient&) = delete;
    FlickClient& operator=(const FlickClient&) = delete;

    FlickClientDelegate* delegate() const { return m_delegate; }
    void setDelegate(FlickClientDelegate* delegate) { m_delegate = delegate; }
    const platform::NetServicePtr& netService() const { return m_service; }
    const std::shared_ptr<FlickConnection>& connection() const { return m_connection; }

    // Forwards to the connection; does nothing without one.
    void sendObject(const platform::Value& object);

private:
    FlickClientDelegate* m_delegate = nullptr;
    platform::NetServicePtr m_service;
    std::shared_ptr<FlickConnection> m_connection;
    NRVObserver m_observer;  // last: no notification reaches a client being torn down
};
