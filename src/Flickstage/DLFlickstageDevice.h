#pragma once
// One companion device a document can mirror itself to: the verified
// service it stands for and, while connected, its own client connection.
// It keeps at most one update in flight (sent, not yet acknowledged by
// "update done" or "pong") and at most one waiting, always the newest, and
// checks the connection with a "ping" that must be answered within 3 s.
//
// The ping timer goes through the installed clock and executor (fake time
// in tests) and holds the device weakly: a device gone when it fires is
// left alone. Main thread only. Always made through deviceWithNetService.

#include "Flickstage/FlickClient.h"

#include "platform/ServiceDiscovery.h"
#include "platform/Services.h"
#include "platform/Value.h"

#include <QString>

#include <memory>
#include <optional>

class DLFlickstageDevice;

class DLFlickstageDeviceDelegate {
public:
    virtual ~DLFlickstageDeviceDelegate() = default;
    // The device's app has no Looksmith of the document's name.
    virtual void deviceRejectedUpdate(DLFlickstageDevice& device) = 0;
    virtual void devicePingReturnedInTime(DLFlickstageDevice& device, bool inTime) = 0;
};

class DLFlickstageDevice : public FlickClientDelegate, public std::enable_shared_from_this<DLFlickstageDevice> {
public:
    // The longest a ping may wait for its "pong".
    static constexpr double kPingTimeout = 3.0;

    static std::shared_ptr<DLFlickstageDevice> deviceWithNetService(platform::NetServicePtr service);
    explicit DLFlickstageDevice(platform::NetServicePtr service);
    ~DLFlickstageDevice() override;
    DLFlickstageDevice(const DLFlickstageDevice&) = delete;
    DLFlickstageDevice& operator=(const DLFlickstageDevice&) = delete;

    bool didTimeOut() const { return m_didTimeOut; }
    bool isWaitingForClientToRespond() const { return m_isWaitingForClientToRespond; }
    const platform::NetServicePtr& netService() const { return m_netService; }
    DLFlickstageDeviceDelegate* delegate() const { return m_delegate; }
    FlickClient* client() const { return m_client.get(); }
    const std::optional<platform::Value>& waitingObject() const { return m_waitingObject; }
    bool isConnected() const { return m_client != nullptr; }
    // The device description of its verified service, or null.
    platform::Value info() const;

    // Opens a client connection unless connected (clears the time-out mark).
    void connectWithDelegate(DLFlickstageDeviceDelegate* delegate);
    // Drops the delegate, the client and the ping timer; the in-flight mark
    // and the waiting object stay.
    void disconnect();
    // Sends now, or (while an update is in flight) keeps it as the waiting
    // object in place of any earlier one.
    void sendObject(const platform::Value& object);
    void forceSendObject(const platform::Value& object);
    bool isWaitingForPing() const;
    // Sends "ping" and starts the 3 s timer, unless one waits or not connected.
    void ping();
    // Ends a waiting ping: in time when answered before its limit.
    void reportPong();
    // Clears the in-flight mark and sends the waiting object, if any.
    void sendWaitingObjectIfAny();

    void clientDidReceiveObject(FlickClient& client, const platform::Value& object) override;

    // "<DLFlickstageDevice:0x… “name” (0x…)>".
    QString description() const;

private:
    struct PingTimer {
        platform::Executor::Handle handle;
        double sentAt = 0;   // seconds since the reference date
        double fireAt = 0;
    };
    void invalidatePingTimer();

    bool m_didTimeOut = false;
    bool m_isWaitingForClientToRespond = false;
    platform::NetServicePtr m_netService;
    DLFlickstageDeviceDelegate* m_delegate = nullptr;
    std::unique_ptr<FlickClient> m_client;
    std::optional<PingTimer> m_pingTimer;
    std::optional<platform::Value> m_waitingObject;
};

using DLFlickstageDevicePtr = std::shared_ptr<DLFlickstageDevice>;
