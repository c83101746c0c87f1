#pragma once
// The live-preview side of one document window: one device per verified
// service, in the services' order, kept across rebuilds of the list while
// the service stays verified. Devices the user connects get the full
// payload at once and an update after every change of the document, built
// for each device's screen scale. Devices that time out are disconnected
// and reconnected at the next change of the verified services; a change of
// any document's Looksmith name disconnects them all.
//
// What the window shows (the toolbar button's state, the device popover,
// the alert sheet) goes through the presenter the window installs.
// Main thread only.

#include "Flickstage/DLFlickstageDevice.h"

#include "foundation/NRVNotificationCenter.h"
#include "platform/ServiceDiscovery.h"
#include "platform/Value.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DLDocument;
class DLDocumentChanges;

class DLFlickstagePresenter {
public:
    virtual ~DLFlickstagePresenter() = default;
    // The device list or a connection state changed.
    virtual void refreshViews() = 0;
    // An alert as a sheet on the document's window, without a completion action.
    virtual void showAlert(const QString& messageText, const QString& informativeText) = 0;
};

class DLFlickstageController : public DLFlickstageDeviceDelegate {
public:
    // Delay between a ping answered in time and the next one.
    static constexpr double kPingInterval = 3.0;

    DLFlickstageController();
    ~DLFlickstageController() override;
    DLFlickstageController(const DLFlickstageController&) = delete;
    DLFlickstageController& operator=(const DLFlickstageController&) = delete;

    const std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }
    DLFlickstagePresenter* presenter() const { return m_presenter; }
    // Not owned; the presenter clears itself before it goes away.
    void setPresenter(DLFlickstagePresenter* presenter) { m_presenter = presenter; }

    // Once the document is set: observes its changes, the verified services
    // and every document's Looksmith name, and builds the device list.
    void awakeFromNib();

    bool shouldRefreshDevicesAsSoonAsDocumentFinishesChanging() const
    {
        return m_shouldRefreshDevicesAsSoonAsDocumentFinishesChanging;
    }
    const std::vector<DLFlickstageDevicePtr>& devices() const { return m_devices; }
    std::vector<DLFlickstageDevicePtr> connectedDevices() const;
    const QSet<QString>& manuallyConnectedServiceNames() const { return m_manuallyConnectedServiceNames; }

    // Disconnects the devices left out, stores the list, reconnects the
    // devices asked for, refreshes the views.
    void setDevices(std::vector<DLFlickstageDevicePtr> devices);
    void reconnectDevicesAsNeeded();
    // By the user: remembered by service name, pinged, sent the full payload.
    void connectDevice(const DLFlickstageDevicePtr& device);
    void disconnectDevice(const DLFlickstageDevicePtr& device);
    // The listed device of that very service, else a new one (not listed).
    DLFlickstageDevicePtr deviceForService(const platform::NetServicePtr& service) const;
    void refreshDevicesFromAvailableServices();
    void serviceProviderDidChangeServices();
    void documentDidChange(const NRVNotification& notification);
    std::optional<platform::ValueDictionary> fullPayloadForDevice(const DLFlickstageDevice& device) const;
    // None for a device not connected, or a change the preview ignores.
    std::optional<platform::ValueDictionary> incrementalPayloadForDevice(const DLFlickstageDevice& device,
                                                                         const DLDocumentChanges* changes) const;
    void documentChangedLooksmithName();

    void deviceRejectedUpdate(DLFlickstageDevice& device) override;
    void devicePingReturnedInTime(DLFlickstageDevice& device, bool inTime) override;

private:
    DLFlickstageDevicePtr listedDevice(const DLFlickstageDevice& device) const;
    void refreshViews();

    bool m_shouldRefreshDevicesAsSoonAsDocumentFinishesChanging = false;
    std::weak_ptr<DLDocument> m_document;
    DLFlickstagePresenter* m_presenter = nullptr;
    std::vector<DLFlickstageDevicePtr> m_devices;
    QSet<QString> m_manuallyConnectedServiceNames;
    NRVObserver m_observer;  // last: no notification reaches a controller being torn down
};
