/*
 * Keeps a list of preview devices in step with the verified services and sends document payloads
 * to the connected ones. Notifications drive it: a change of services rebuilds the list through
 * setDevices, at once or, while the document is busy, at its next change notification. A document
 * change sends each connected device its own incremental payload. Connecting starts a chain of
 * pings whose results come back through the delegate methods, which post the next ping or
 * disconnect the device. The document has to be set before awakeFromNib, which does the
 * subscribing.
 */
#include "Flickstage/DLFlickstageController.h"

#include "Flickstage/DLFlickstageDevice.h"
#include "Flickstage/DLFlickstageServiceProvider.h"

#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "platform/Assert.h"
#include "platform/Services.h"
#include "platform/Value.h"

#include <QString>

#include <algorithm>

DLFlickstageController::DLFlickstageController() = default;

// The observer goes first, so no notification arrives during the teardown. Devices hold a plain
// pointer to this controller as their delegate and may be shared elsewhere, so each one is
// disconnected to clear it.
DLFlickstageController::~DLFlickstageController()
{
    NRVNotificationCenter::removeObserver(m_observer);
    for (const DLFlickstageDevicePtr& device : m_devices)
        device->disconnect();
}

void DLFlickstageController::awakeFromNib()
{
    // The document is looked up once, here: with none set, its change notifications are not
    // observed, even if a document is set later.
    if (const std::shared_ptr<DLDocument> document = m_document.lock())
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                           [this](const NRVNotification& n) { documentDidChange(n); });
    NRVNotificationCenter::addGlobalObserver(m_observer, DLFlickstageServiceProviderDidChangeServicesNotification,
                                             [this](const NRVNotification&) { serviceProviderDidChangeServices(); });
    // Any document's: a device shows one Looksmith at a time.
    NRVNotificationCenter::addGlobalObserver(m_observer, QStringLiteral("DLDocumentDidChangeLooksmithNameNotification"),
                                             [this](const NRVNotification&) { documentChangedLooksmithName(); });
    // Services verified before the observers were added send no notification of their own, so the
    // first list is built by hand.
    serviceProviderDidChangeServices();
}

std::vector<DLFlickstageDevicePtr> DLFlickstageController::connectedDevices() const
{
    std::vector<DLFlickstageDevicePtr> connected;
    for (const DLFlickstageDevicePtr& device : m_devices)
        if (device->isConnected())
            connected.push_back(device);
    return connected;
}

void DLFlickstageController::setDevices(std::vector<DLFlickstageDevicePtr> devices)
{
    // Devices are matched by pointer. With A and B listed and B and C coming in, only A is
    // disconnected, and B keeps its open connection.
    for (const DLFlickstageDevicePtr& old : m_devices)
        if (std::find(devices.begin(), devices.end(), old) == devices.end())
            old->disconnect();
    m_devices = std::move(devices);
    reconnectDevicesAsNeeded();
    refreshViews();
}

void DLFlickstageController::reconnectDevicesAsNeeded()
{
    // A copy: connecting may rebuild nothing, but sends and logs.
    const std::vector<DLFlickstageDevicePtr> devices = m_devices;
    for (const DLFlickstageDevicePtr& device : devices) {
        if (device->isConnected())
            continue;
        const QString name = device->netService() ? device->netService()->name() : QString();
        // The name outlives the device object, so a service that vanished and came back as a new
        // object is connected again. The time-out mark belongs to the device itself.
        if (m_manuallyConnectedServiceNames.contains(name) || device->didTimeOut()) {
            platform::logLine(QStringLiteral("Flickstage: Reconnecting: %1").arg(device->description()));
            connectDevice(device);
        }
    }
}

void DLFlickstageController::connectDevice(const DLFlickstageDevicePtr& device)
{
    if (!device)
        return;
    m_manuallyConnectedServiceNames.insert(device->netService() ? device->netService()->name() : QString());
    // The order matters: the payload is built only for a connected device, so connecting comes
    // first. The ping goes out ahead of the payload.
    device->connectWithDelegate(this);
    device->ping();
    if (const std::optional<platform::ValueDictionary> payload = fullPayloadForDevice(*device))
        device->sendObject(platform::Value(*payload));
    refreshViews();
}

void DLFlickstageController::disconnectDevice(const DLFlickstageDevicePtr& device)
{
    if (!device)
        return;
    // Forgetting the name keeps reconnectDevicesAsNeeded from connecting the device again by name
    // at the next change of the list.
    m_manuallyConnectedServiceNames.remove(device->netService() ? device->netService()->name() : QString());
    device->disconnect();
    refreshViews();
}

DLFlickstageDevicePtr DLFlickstageController::deviceForService(const platform::NetServicePtr& service) const
{
    // Reusing the listed device is what carries its connection and waiting update over a rebuild
    // of the list.
    for (const DLFlickstageDevicePtr& device : m_devices)
        if (device->netService() == service)
            return device;
    return DLFlickstageDevice::deviceWithNetService(service);
}

void DLFlickstageController::refreshDevicesFromAvailableServices()
{
    std::vector<DLFlickstageDevicePtr> devices;
    for (const platform::NetServicePtr& service : DLFlickstageServiceProvider::services())
        devices.push_back(deviceForService(service));
    setDevices(std::move(devices));
}

void DLFlickstageController::serviceProviderDidChangeServices()
{
    const std::shared_ptr<DLDocument> document = m_document.lock();
    // A refresh may connect devices and send them full payloads at once, so it waits for a
    // document that is loaded and not in the middle of a change. With no document, only the flag
    // is set.
    if (document && !document->isBeingChanged() && document->isDoneLoading())
        refreshDevicesFromAvailableServices();
    else
        m_shouldRefreshDevicesAsSoonAsDocumentFinishesChanging = true;
}

void DLFlickstageController::documentDidChange(const NRVNotification& notification)
{
    // The postponed refresh comes before the check for connected devices, because it may itself
    // connect some.
    if (m_shouldRefreshDevicesAsSoonAsDocumentFinishesChanging) {
        refreshDevicesFromAvailableServices();
        m_shouldRefreshDevicesAsSoonAsDocumentFinishesChanging = false;
    }
    if (connectedDevices().empty())
        return;
    const std::shared_ptr<DLDocumentChanges> changes =
        notification.userInfo.value(platform::Value(QStringLiteral("changes"))).objectAs<DLDocumentChanges>();
    // The loop runs over a copy, so it stays valid if the list is replaced during a send.
    const std::vector<DLFlickstageDevicePtr> devices = m_devices;
    for (const DLFlickstageDevicePtr& device : devices)
        if (const std::optional<platform::ValueDictionary> payload = incrementalPayloadForDevice(*device, changes.get()))
            device->sendObject(platform::Value(*payload));
}

std::optional<platform::ValueDictionary> DLFlickstageController::fullPayloadForDevice(
    const DLFlickstageDevice& device) const
{
    // Null changes stand for the whole document.
    return incrementalPayloadForDevice(device, nullptr);
}

std::optional<platform::ValueDictionary> DLFlickstageController::incrementalPayloadForDevice(
    const DLFlickstageDevice& device, const DLDocumentChanges* changes) const
{
    const std::shared_ptr<DLDocument> document = m_document.lock();
    if (!document || !device.isConnected())
        return std::nullopt;
    const platform::Value info = device.info();
    const platform::Value scale = info.type() == platform::Value::Type::Dictionary
                                    ? info.toDictionary().value(platform::Value(QStringLiteral("screenScale")))
                                    : platform::Value();
    // A scale of 0.0 is passed when the device info is absent, is no dictionary or has no numeric
    // screenScale.
    return document->flickstageDictionaryForChanges(changes, scale.isNumber() ? scale.toDouble() : 0.0);
}

void DLFlickstageController::documentChangedLooksmithName()
{
    // Each device's name is forgotten too, so a later change of the services does not bring it
    // back by name.
    const std::vector<DLFlickstageDevicePtr> devices = m_devices;
    for (const DLFlickstageDevicePtr& device : devices)
        disconnectDevice(device);
}

void DLFlickstageController::deviceRejectedUpdate(DLFlickstageDevice& device)
{
    // The shared pointer is needed for disconnectDevice and also keeps the device alive for the
    // lines below.
    const DLFlickstageDevicePtr listed = listedDevice(device);
    if (listed)
        disconnectDevice(listed);
    else
        device.disconnect();
    // The info can still be read after disconnecting, since it is looked up by service and not
    // through the connection.
    const platform::Value info = device.info();
    const QString deviceName = info.type() == platform::Value::Type::Dictionary
                                 ? info.toDictionary().value(platform::Value(QStringLiteral("deviceName"))).toString()
                                 : QString();
    const std::shared_ptr<DLDocument> document = m_document.lock();
    if (m_presenter)
        m_presenter->showAlert(QStringLiteral("\u201c%1\u201d is not compatible").arg(deviceName),
                               QStringLiteral("There is no Looksmith named \u201c%1\u201d in the running app.")
                                   .arg(document ? document->looksmithIdentifier() : QString()));
}

void DLFlickstageController::devicePingReturnedInTime(DLFlickstageDevice& device, bool inTime)
{
    if (inTime) {
        // The delay counts from the answer: a pong after 0.5 s puts 3.5 s between two pings. A
        // device gone by then is skipped, and one disconnected by then ignores the ping.
        platform::currentExecutor().postAfter(kPingInterval, [weak = device.weak_from_this()] {
            if (const DLFlickstageDevicePtr held = weak.lock())
                held->ping();
        });
        return;
    }
    platform::logLine(QStringLiteral("Flickstage: Timed out %1").arg(device.description()));
    // Unlike disconnectDevice, this leaves the service name remembered and the time-out mark set,
    // which is how reconnectDevicesAsNeeded finds the device again.
    device.disconnect();
    refreshViews();
}

DLFlickstageDevicePtr DLFlickstageController::listedDevice(const DLFlickstageDevice& device) const
{
    for (const DLFlickstageDevicePtr& listed : m_devices)
        if (listed.get() == &device)
            return listed;
    return nullptr;
}

void DLFlickstageController::refreshViews()
{
    if (m_presenter)
        m_presenter->refreshViews();
}
