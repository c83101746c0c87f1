/*
 * Runs one update check at a time, from the menu command to one alert that answers it.
 * checkForUpdates sends the feed request and returns; feedFinished later judges the reply, and
 * present shows the result over the window the check was started from. m_reply links the two
 * halves: it is set when the request goes out and cleared when the answer is handled, and
 * isChecking reads it to turn away a second check in between. The usage events run beside this
 * path, one sent directly and one through a global notification that awakeFromNib must first
 * subscribe to.
 */
#include "ui/foundation/DLUpdateController.h"

#include "foundation/ApplicationInfo.h"
#include "foundation/NRVAnalytics.h"
#include "foundation/ServiceAddress.h"
#include "platform/Assert.h"
#include "platform/Services.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWidget>

DLUpdateController::DLUpdateController() = default;

DLUpdateController::~DLUpdateController()
{
    // The registered lambda captures this, so the registration has to end before the object does.
    NRVNotificationCenter::removeObserver(m_observer);
    if (m_reply)
        static_cast<QNetworkReply*>(m_reply.data())->abort();
}

DLUpdateController& DLUpdateController::shared()
{
    // Held by pointer and never deleted, so no destructor runs for the shared controller at exit.
    // The initializer runs once, and callers get the controller already registered.
    static DLUpdateController* controller = [] {
        auto* made = new DLUpdateController;
        made->awakeFromNib();
        return made;
    }();
    return *controller;
}

void DLUpdateController::awakeFromNib()
{
    if (m_awake)
        return;
    m_awake = true;
    NRVNotificationCenter::addGlobalObserver(m_observer, updaterWillInstallNotification,
                                             [this](const NRVNotification&) { appWillUpdate(); });
}

void DLUpdateController::appWillUpdate() { NRVAnalytics::sendEventWithName(QStringLiteral("app_will_update")); }

DLAlert DLUpdateController::notSetUpAlert()
{
    DLAlert alert;
    alert.setAlertStyle(DLAlert::Style::Informational);
    alert.setMessageText(QStringLiteral("Update checks are not set up."));
    alert.setInformativeText(QStringLiteral("Set the address of an update feed in the settings to check for new versions."));
    alert.addButtonWithTitle(QStringLiteral("OK"));
    return alert;
}

DLAlert DLUpdateController::updateAvailableAlert(const DLUpdateFeed& feed)
{
    DLAlert alert;
    alert.setAlertStyle(DLAlert::Style::Informational);
    alert.setMessageText(QStringLiteral("A new version of Drawlume is available!"));
    // Each arg call fills the lowest-numbered marker still left, so the calls must follow the
    // text: feed version, feed build, then the running version and build together.
    alert.setInformativeText(QStringLiteral("Drawlume %1 (%2) is now available; you have %3 (%4). Would you like to download it now?")
                                 .arg(feed.version)
                                 .arg(feed.build)
                                 .arg(DLBundleShortVersionString(), DLBundleVersionString()));
    // Download must stay the first button: feedFinished recognizes consent by comparing the
    // response with AlertFirstButton.
    alert.addButtonWithTitle(QStringLiteral("Download"));
    alert.addButtonWithTitle(QStringLiteral("Later"));
    return alert;
}

DLAlert DLUpdateController::upToDateAlert()
{
    DLAlert alert;
    alert.setAlertStyle(DLAlert::Style::Informational);
    alert.setMessageText(QStringLiteral("You\u2019re up to date!"));
    alert.setInformativeText(
        QStringLiteral("Drawlume %1 is currently the newest version available.").arg(DLBundleShortVersionString()));
    alert.addButtonWithTitle(QStringLiteral("OK"));
    return alert;
}

DLAlert DLUpdateController::errorAlert()
{
    DLAlert alert;
    alert.setAlertStyle(DLAlert::Style::Warning);
    alert.setMessageText(QStringLiteral("Update Error!"));
    alert.setInformativeText(QStringLiteral("An error occurred in retrieving update information. Please try again later."));
    alert.addButtonWithTitle(QStringLiteral("OK"));
    return alert;
}

void DLUpdateController::present(const DLAlert& alert, std::function<void(long)> completion)
{
    DLAlert shown = alert;
    // Calling an empty std::function throws, and the alerts with just an OK button pass no
    // completion, hence the test inside the wrapper.
    shown.beginSheetModalForWindow(m_window, [completion](platform::ui::ModalResponse response) {
        if (completion)
            completion(response);
    });
}

void DLUpdateController::checkForUpdates(QWidget* window)
{
    // Sent before the early return, so a click during a running check is counted too.
    NRVAnalytics::sendEventWithName(QStringLiteral("click_check_for_updates"));
    if (isChecking())
        return;  // the running check answers
    // Set once the check is accepted, so a click that is turned away does not move the pending
    // answer to another window. The QPointer becomes null if the window is destroyed while the
    // request runs.
    m_window = window;
    const QUrl feed = DLServiceAddressForKey(DLUpdateFeedAddressKey);
    if (feed.isEmpty()) {
        present(notSetUpAlert());
        return;
    }
    // Created on the first check that has an address and reused afterwards; as a child of this
    // controller it is deleted with it.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(feed);
    // A stalled transfer ends in an error and still emits finished. Without this limit m_reply
    // could stay set, and every later check would be turned away.
    request.setTransferTimeout(m_timeoutMilliseconds);
    // A cached feed could hide a newer build, so the cache is bypassed.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Certificates are checked by the network library's default validation.
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, &DLUpdateController::feedFinished);
}

void DLUpdateController::feedFinished()
{
    auto* reply = static_cast<QNetworkReply*>(m_reply.data());
    // Cleared before any alert appears, so a new check can start as soon as this one has its
    // answer.
    m_reply = nullptr;
    if (!reply)
        return;
    // This runs inside the reply's own signal, where deleting it directly is not allowed. Deferred
    // deletion keeps it readable for the lines below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::optional<DLUpdateFeed> feed;
    // A reply without an HTTP status gives 0 and counts as a failure. The read stops one byte past
    // 64 KiB: a body of 65536 bytes arrives whole, while a longer one arrives as 65537 and can be
    // told apart.
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        feed = DLParseUpdateFeed(reply->read(64 * 1024 + 1));
    if (!feed) {
        platform::logLine(QStringLiteral("Update check failed: %1").arg(reply->errorString()));
        present(errorAlert());
        return;
    }
    // The build number alone decides; the version text is just shown. With build 210 running, a
    // feed offering 210 or 209 means up to date, and 211 is offered.
    if (feed->build <= DLBundleVersionNumber()) {
        present(upToDateAlert());
        return;
    }
    // Copied out of the local feed because the completion may run after this function has
    // returned.
    const QUrl page = feed->downloadPage;
    present(updateAvailableAlert(*feed), [page](long response) {
        if (response != platform::ui::ModalResponseCode::AlertFirstButton)
            return;
        NRVNotificationCenter::postGlobalNotificationName(updaterWillInstallNotification);
        platform::currentUrlOpener().openUrl(page);
    });
}
