#pragma once
// The application-wide discovery of live-preview companion devices: a
// FlickBrowser follows the services of the live-preview type on the local
// network; every newly seen one is greeted with a "hello" over a short-lived
// FlickClient, and moves to the verified services once it answers with its
// device description ("deviceInfo"). Every replacement of the verified list
// is announced with the global notification
// DLFlickstageServiceProviderDidChangeServicesNotification.

#include "Flickstage/FlickClient.h"

#include "platform/ServiceDiscovery.h"
#include "platform/Value.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

inline const QString DLFlickstageServiceProviderDidChangeServicesNotification =
    QStringLiteral("DLFlickstageServiceProviderDidChangeServicesNotification");
// The user-defaults key of the service type browsed for, and its default
// (discovery daemons accept only "_name._tcp"-shaped types).
inline const QString DLFlickstageServiceTypeKey = QStringLiteral("DLFlickstageServiceType");
inline const QString DLFlickstageDefaultServiceType = QStringLiteral("_drawlume._tcp");
inline constexpr qint64 DLFlickstageCompatibilityVersion = 30000;

class FlickBrowser;

class FlickBrowserDelegate {
public:
    virtual ~FlickBrowserDelegate() = default;
    virtual void browserDidChangeAvailableServices(FlickBrowser& browser,
                                                   const std::vector<platform::NetServicePtr>& services) = 0;
};

// The services of one type currently seen, in the order found. A found
// service is resolved first and joins the list once it has an address; every
// single change replaces the list and tells the delegate.
class FlickBrowser {
public:
    FlickBrowser(std::unique_ptr<platform::ServiceBrowser> serviceBrowser, const QString& domain, const QString& type,
                 FlickBrowserDelegate* delegate);
    ~FlickBrowser();
    FlickBrowser(const FlickBrowser&) = delete;
    FlickBrowser& operator=(const FlickBrowser&) = delete;

    const std::vector<platform::NetServicePtr>& services() const { return m_services; }
    void setServices(std::vector<platform::NetServicePtr> services);
    platform::ServiceBrowser& serviceBrowser() const { return *m_serviceBrowser; }

private:
    void serviceFound(const platform::NetServicePtr& service);
    void serviceRemoved(const platform::NetServicePtr& service);

    std::vector<platform::NetServicePtr> m_services;
    std::vector<platform::NetServicePtr> m_resolving;  // found, not resolved yet
    std::unique_ptr<platform::ServiceBrowser> m_serviceBrowser;
    FlickBrowserDelegate* m_delegate;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // for resolutions that end after this
};

class DLFlickstageServiceProvider {
public:
    DLFlickstageServiceProvider() = delete;

    // Starts discovery: the empty verified list and info, and the one browser
    // kept for the application's life (once; later calls do nothing).
    static void launch();
    static bool isLaunched();

    // The verified services, in the order verified; replacing them posts the
    // change notification.
    static const std::vector<platform::NetServicePtr>& services();
    static void setServices(std::vector<platform::NetServicePtr> services);
    // The device description ("deviceInfo" reply) of a verified service, or null.
    static platform::Value infoForService(const platform::NetServicePtr& service);
    // Records a service's device description as a "deviceInfo" reply does
    // (tests give their devices descriptions this way); null forgets it.
    static void setInfoForService(const platform::NetServicePtr& service, const platform::Value& info);
    static quint64 keyForNetService(const platform::NetServicePtr& service);
    // The handshake clients not yet answered (none before the first pass).
    static std::vector<FlickClient*> verifyingClients();
    static FlickBrowser* browser();

    // The steps of discovery (called by the browser and the handshake clients).
    static void browserDidChangeAvailableServices(const std::vector<platform::NetServicePtr>& visible);
    static void verifyServices(const std::vector<platform::NetServicePtr>& services);
    static void clientDidReceiveObject(FlickClient& client, const platform::Value& reply);

    // The "hello" greeting sent to every new service.
    static platform::Value helloMessage();

    // Replaces how the platform browser is made (by default, through the
    // Avahi daemon; without a daemon it finds nothing).
    using BrowserFactory = std::function<std::unique_ptr<platform::ServiceBrowser>()>;
    static void setBrowserFactory(BrowserFactory factory);
    // Drops all discovery state (tests; the application keeps it until it quits).
    static void reset();
};
