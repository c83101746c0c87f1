/*
 * Finds services on the local network, greets each one and publishes those that answer with their
 * device info. FlickBrowser resolves what the platform browser finds and reports its whole list
 * after each change. The provider then drops verified services that are gone and opens one
 * handshake client for each new one. A "deviceInfo" reply from a pending client stores the info,
 * adds the service to the verified list and posts the global notification. All of this state sits
 * in one static ProviderState, and browsing begins with launch.
 */
#include "Flickstage/DLFlickstageServiceProvider.h"

#include "foundation/ApplicationInfo.h"
#include "foundation/NRVNotificationCenter.h"

#include "platform/Assert.h"
#include "platform/ServiceDiscoveryAvahi.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace {

const QString kFlickstageDomain = QStringLiteral("local");

// Services are compared by pointer, so two objects describing the same service count as different.
bool containsService(const std::vector<platform::NetServicePtr>& list, const platform::NetServicePtr& service)
{
    return std::find(list.begin(), list.end(), service) != list.end();
}

QString describeServices(const std::vector<platform::NetServicePtr>& services)
{
    if (services.empty())
        return QStringLiteral("(empty)");
    QStringList parts;
    for (const platform::NetServicePtr& s : services)
        parts.append(s->description());
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The provider's hands: it is the delegate of the browser and of every
// handshake client.
struct ProviderDelegate : FlickBrowserDelegate, FlickClientDelegate {
    void browserDidChangeAvailableServices(FlickBrowser&, const std::vector<platform::NetServicePtr>& services) override
    {
        DLFlickstageServiceProvider::browserDidChangeAvailableServices(services);
    }
    void clientDidReceiveObject(FlickClient& client, const platform::Value& object) override
    {
        DLFlickstageServiceProvider::clientDidReceiveObject(client, object);
    }
};

// Members are destroyed in reverse order, so the delegate outlives the browser and the clients
// that point to it.
struct ProviderState {
    DLFlickstageServiceProvider::BrowserFactory factory;
    ProviderDelegate delegate;
    bool launched = false;
    std::vector<platform::NetServicePtr> services;
    std::map<quint64, platform::Value> info;
    // Unset until the first round of greetings; set but empty once all clients of a round have
    // verified their service.
    std::optional<std::vector<std::unique_ptr<FlickClient>>> verifyingClients;
    std::unique_ptr<FlickBrowser> browser;
};

ProviderState& providerState()
{
    static ProviderState s;
    return s;
}

// A client is let go once the notification being delivered has been
// handled; releasing it closes its connection. A reply it reports until then
// comes from a client no longer pending and is refused.
void releaseLater(std::unique_ptr<FlickClient> client)
{
    std::shared_ptr<FlickClient> held(std::move(client));
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [held] {}, Qt::QueuedConnection);
}

} // namespace

// ---- FlickBrowser -----------------------------------------------------------

FlickBrowser::FlickBrowser(std::unique_ptr<platform::ServiceBrowser> serviceBrowser, const QString& domain,
                           const QString& type, FlickBrowserDelegate* delegate)
    : m_serviceBrowser(std::move(serviceBrowser)), m_delegate(delegate)
{
    // The callbacks hold a plain pointer to this object, which owns the service browser they are
    // given to.
    m_serviceBrowser->browse(
        type, domain, [this](const platform::NetServicePtr& s) { serviceFound(s); },
        [this](const platform::NetServicePtr& s) { serviceRemoved(s); });
    // The list as browsing starts (empty without devices) is the first change.
    setServices(m_services);
}

FlickBrowser::~FlickBrowser()
{
    *m_alive = false;
}

void FlickBrowser::setServices(std::vector<platform::NetServicePtr> services)
{
    // The list is stored before the delegate hears of it, and the delegate gets the full list, not
    // the difference.
    m_services = std::move(services);
    if (m_delegate)
        m_delegate->browserDidChangeAvailableServices(*this, m_services);
}

void FlickBrowser::serviceFound(const platform::NetServicePtr& service)
{
    // Both lists are checked, so a service reported twice is neither resolved twice nor listed
    // twice.
    if (!service || containsService(m_services, service) || containsService(m_resolving, service))
        return;
    m_resolving.push_back(service);
    // The answer may come after this object is gone. The lambda therefore checks the flag before
    // it touches any member.
    std::weak_ptr<bool> alive = m_alive;
    m_serviceBrowser->resolve(service, [this, alive, service](bool resolved) {
        const auto living = alive.lock();
        if (!living || !*living)
            return;
        const auto it = std::find(m_resolving.begin(), m_resolving.end(), service);
        if (it == m_resolving.end())
            return;  // removed meanwhile
        // Taken out before the result is looked at, so a service that failed to resolve can be
        // tried again when it is next found.
        m_resolving.erase(it);
        if (!resolved) {
            platform::logLine(QStringLiteral("Flickstage: Cannot resolve %1").arg(service->description()));
            return;
        }
        std::vector<platform::NetServicePtr> services = m_services;
        services.push_back(service);
        setServices(std::move(services));
    });
}

void FlickBrowser::serviceRemoved(const platform::NetServicePtr& service)
{
    // A service still being resolved is just forgotten: it was not yet listed, so there is no
    // change to report. Its late answer then finds no entry and is ignored.
    m_resolving.erase(std::remove(m_resolving.begin(), m_resolving.end(), service), m_resolving.end());
    if (!containsService(m_services, service))
        return;
    std::vector<platform::NetServicePtr> services = m_services;
    services.erase(std::remove(services.begin(), services.end(), service), services.end());
    setServices(std::move(services));
}

// ---- DLFlickstageServiceProvider ----------------------------------------

void DLFlickstageServiceProvider::launch()
{
    ProviderState& s = providerState();
    if (s.launched)
        return;
    s.launched = true;
    s.services.clear();
    s.info.clear();
    // An installed factory replaces the Avahi browser; without one, or when it returns null, Avahi
    // is used.
    std::unique_ptr<platform::ServiceBrowser> serviceBrowser = s.factory ? s.factory() : nullptr;
    if (!serviceBrowser)
        serviceBrowser = std::make_unique<platform::AvahiNetServiceBrowser>();
    // A service type stored in the user defaults takes precedence over the default one, unless it
    // is empty.
    QString type = platform::UserDefaults::standardUserDefaults().stringForKey(DLFlickstageServiceTypeKey);
    if (type.isEmpty())
        type = DLFlickstageDefaultServiceType;
    // The constructor already reports a first list, so browserDidChangeAvailableServices runs
    // before s.browser is assigned and must not rely on it.
    s.browser = std::make_unique<FlickBrowser>(std::move(serviceBrowser), kFlickstageDomain, type, &s.delegate);
}

bool DLFlickstageServiceProvider::isLaunched()
{
    return providerState().launched;
}

const std::vector<platform::NetServicePtr>& DLFlickstageServiceProvider::services()
{
    return providerState().services;
}

void DLFlickstageServiceProvider::setServices(std::vector<platform::NetServicePtr> services)
{
    providerState().services = std::move(services);
    // Posted after the list is stored, because observers read services() while they handle the
    // notification.
    NRVNotificationCenter::postGlobalNotificationName(DLFlickstageServiceProviderDidChangeServicesNotification);
}

platform::Value DLFlickstageServiceProvider::infoForService(const platform::NetServicePtr& service)
{
    const auto& info = providerState().info;
    const auto it = info.find(keyForNetService(service));
    return it == info.end() ? platform::Value() : it->second;
}

void DLFlickstageServiceProvider::setInfoForService(const platform::NetServicePtr& service, const platform::Value& info)
{
    if (!service)
        return;
    // Null is not stored but removes the entry; infoForService gives null for a service without
    // one.
    if (info.isNull())
        providerState().info.erase(keyForNetService(service));
    else
        providerState().info[keyForNetService(service)] = info;
}

quint64 DLFlickstageServiceProvider::keyForNetService(const platform::NetServicePtr& service)
{
    return service ? service->key() : 0;
}

std::vector<FlickClient*> DLFlickstageServiceProvider::verifyingClients()
{
    // The pointers are not owned and hold only until a reply, a new round of greetings or a reset
    // releases the client.
    std::vector<FlickClient*> out;
    if (const auto& pending = providerState().verifyingClients)
        for (const auto& client : *pending)
            out.push_back(client.get());
    return out;
}

FlickBrowser* DLFlickstageServiceProvider::browser()
{
    return providerState().browser.get();
}

void DLFlickstageServiceProvider::browserDidChangeAvailableServices(const std::vector<platform::NetServicePtr>& visible)
{
    ProviderState& s = providerState();
    platform::logLine(QStringLiteral("Flickstage: Visible Services: %1").arg(describeServices(visible)));
    std::vector<platform::NetServicePtr> gone, fresh, kept;
    // With A and B verified and B and C visible, kept is B, gone is A and fresh is C. Kept
    // services stay in the order in which they were verified.
    for (const platform::NetServicePtr& service : s.services)
        (containsService(visible, service) ? kept : gone).push_back(service);
    for (const platform::NetServicePtr& service : visible)
        if (!containsService(s.services, service))
            fresh.push_back(service);
    platform::logLine(QStringLiteral("Flickstage: Already verified: %1").arg(describeServices(kept)));
    // The notification goes out before the info of the gone services is erased, so observers can
    // still read it while they drop those devices.
    setServices(std::move(kept));
    for (const platform::NetServicePtr& service : gone)
        s.info.erase(keyForNetService(service));
    // Called even when nothing is fresh, since it also releases pending clients whose services are
    // no longer visible.
    verifyServices(fresh);
}

void DLFlickstageServiceProvider::verifyServices(const std::vector<platform::NetServicePtr>& services)
{
    ProviderState& s = providerState();
    if (s.verifyingClients) {
        // A service still being greeted is part of the new set when it is
        // still visible, and is greeted again.
        for (std::unique_ptr<FlickClient>& client : *s.verifyingClients) {
            s.info.erase(keyForNetService(client->netService()));
            releaseLater(std::move(client));
        }
    }
    // Starts a new round with an empty list. If B was still pending and C now appears, both are
    // greeted with new clients, and a late reply from B's old client is refused.
    s.verifyingClients.emplace();
    const platform::Value hello = helloMessage();
    for (const platform::NetServicePtr& service : services) {
        auto client = std::make_unique<FlickClient>(service, &s.delegate);
        client->sendObject(hello);
        s.verifyingClients->push_back(std::move(client));
    }
}

void DLFlickstageServiceProvider::clientDidReceiveObject(FlickClient& client, const platform::Value& reply)
{
    if (reply.isNull())
        return;
    QString type;
    if (reply.type() == platform::Value::Type::String) {
        type = reply.toString();
    } else if (reply.type() == platform::Value::Type::Dictionary) {
        // A "messageType" that is no string leaves the reply without a type.
        const platform::Value t = reply.toDictionary().value(platform::Value(QStringLiteral("messageType")));
        // A plain string serves as its own type, while a dictionary names it under "messageType".
        // Any other reply keeps an empty type and matches neither case below.
        if (t.type() == platform::Value::Type::String)
            type = t.toString();
    }
    ProviderState& s = providerState();
    const platform::NetServicePtr service = client.netService();
    if (type == QLatin1String("deviceInfo")) {
        auto& pending = s.verifyingClients;
        // Clients are matched by address, so only a client of the current round that has not been
        // answered yet is accepted.
        const auto isThisClient = [&client](const std::unique_ptr<FlickClient>& c) { return c.get() == &client; };
        const auto it = pending ? std::find_if(pending->begin(), pending->end(), isThisClient)
                                : std::vector<std::unique_ptr<FlickClient>>::iterator();
        // The pending test comes first, because without a list the iterator is only a placeholder
        // and must not be compared.
        if (!pending || it == pending->end()) {
            platform::logLine(QStringLiteral("Flickstage: Received object from invalid service!"));
            return;
        }
        // The info is stored before setServices posts, so observers that connect at once find the
        // device's screen scale. The whole reply is kept, even a bare string, so readers have to
        // check its type.
        s.info[keyForNetService(service)] = reply;
        std::vector<platform::NetServicePtr> services = s.services;
        services.push_back(service);
        // This client is still delivering its reply. Erasing the entry without moving the client
        // out first would destroy it in the middle of its own call.
        std::unique_ptr<FlickClient> answered = std::move(*it);
        // Erased before the notification, since observers may change the list and leave the
        // iterator invalid.
        pending->erase(it);
        setServices(std::move(services));
        platform::logLine(QStringLiteral("Flickstage: Verified: %1").arg(service->description()));
        releaseLater(std::move(answered));
    } else if (type == QLatin1String("incompatible")) {
        // The service is not verified, and its client stays pending until the next round or a
        // reset.
        platform::logLine(QStringLiteral("Flickstage: %1 is not compatible.").arg(service ? service->name() : QString()));
    }
}

platform::Value DLFlickstageServiceProvider::helloMessage()
{
    return platform::Value(platform::ValueDictionary{
        {platform::Value(QStringLiteral("messageType")), platform::Value(QStringLiteral("hello"))},
        {platform::Value(QStringLiteral("compatibilityVersion")), platform::Value(DLFlickstageCompatibilityVersion)},
        {platform::Value(QStringLiteral("versionString")), platform::Value(DLBundleShortVersionString())},
        {platform::Value(QStringLiteral("computer")), platform::Value(DLComputerName())},
        {platform::Value(QStringLiteral("user")), platform::Value(DLLoggedInUserFullName())},
    });
}

void DLFlickstageServiceProvider::setBrowserFactory(BrowserFactory factory)
{
    // Takes effect at the next launch; a browser already running is kept.
    providerState().factory = std::move(factory);
}

void DLFlickstageServiceProvider::reset()
{
    ProviderState& s = providerState();
    // The browser goes first, so it can report no services while the rest is cleared. Resolve
    // answers that arrive later find its alive flag gone and do nothing.
    s.browser.reset();
    if (s.verifyingClients)
        for (std::unique_ptr<FlickClient>& client : *s.verifyingClients)
            client.reset();
    s.verifyingClients.reset();
    s.services.clear();
    s.info.clear();
    // Allows another launch. The browser factory is kept, and no notification tells observers that
    // the list is now empty.
    s.launched = false;
}
