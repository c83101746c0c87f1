#pragma once
// The update command. A stand-in for a software-update framework: it reads
// a small JSON feed (see DLUpdateFeed.h) from the update-feed address (a
// setting, see ServiceAddress.h) and answers in its own alert: a newer build
// offers its download page, otherwise the user is told the version is
// current. While no address is set, the command says that update checks are
// not set up. The command and an imminent update are recorded as usage events.
//
// Main thread only.

#include "foundation/DLUpdateFeed.h"
#include "foundation/NRVNotificationCenter.h"
#include "ui/foundation/DLAlert.h"

#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

class DLUpdateController : public QObject {
public:
    // Posted (globally) just before the user is sent to install an update.
    static inline const QString updaterWillInstallNotification = QStringLiteral("DLUpdaterWillInstallUpdateNotification");

    DLUpdateController();
    ~DLUpdateController() override;
    // The application's controller, made on first use.
    static DLUpdateController& shared();

    // Registers for the updater's will-install notification (once).
    void awakeFromNib();
    // Records "app_will_update".
    void appWillUpdate();
    // The menu command: records "click_check_for_updates" and checks; the
    // answer comes as an alert (a sheet of `window` when given).
    void checkForUpdates(QWidget* window = nullptr);
    bool isChecking() const { return m_reply != nullptr; }

    // How long the feed may take (15 s unless a test shortens it).
    void setTimeoutMilliseconds(int milliseconds) { m_timeoutMilliseconds = milliseconds; }

    // The alerts, for the answers the command gives.
    static DLAlert notSetUpAlert();
    static DLAlert updateAvailableAlert(const DLUpdateFeed& feed);
    static DLAlert upToDateAlert();
    static DLAlert errorAlert();

private:
    void feedFinished();
    void present(const DLAlert& alert, std::function<void(long)> completion = {});

    NRVObserver m_observer;
    bool m_awake = false;
    int m_timeoutMilliseconds = 15000;
    QNetworkAccessManager* m_network = nullptr;
    // The running feed request (as its QObject: no network headers here).
    QPointer<QObject> m_reply;
    QPointer<QWidget> m_window;
};
