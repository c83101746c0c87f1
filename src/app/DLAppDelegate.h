#pragma once
// The application's spine before any document exists: the registered user
// defaults, the application-wide event monitor, crash-report hand-off, usage
// events of the application's life, live-preview discovery, the untitled
// document after launch and the opening of files that are not documents.
//
// Everything the delegate needs from the platform comes through small
// interfaces so the same logic runs with a window and without one.

#include "foundation/NRVNotificationCenter.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DLCanvas;
class DLDocument;
class DLImportIssue;

namespace platform {
class CrashReporter;
class UserDefaults;
}

// A platform-neutral input event, as the event monitor sees it.
struct DLEvent {
    enum Type : int { LeftMouseDown = 1, KeyDown = 10 };
    int type = 0;
    int keyCode = -1;  // key events only
};

// Records a crash in the crashing process and offers the report at the next launch.
class DLCrashReporter {
public:
    struct Report {
        QString exceptionName;  // empty when the crash had none
        QString signalName;
        QString applicationVersion;
        QString systemVersion;
        QString text;  // the report as plain text, with only the first loaded image
    };
    virtual ~DLCrashReporter() = default;
    virtual bool hasPendingCrashReport() = 0;
    // No value: the report could not be loaded.
    virtual std::optional<QByteArray> loadPendingCrashReportData() = 0;
    // No value: the data is not a report.
    virtual std::optional<Report> parseCrashReport(const QByteArray& data) = 0;
    virtual void purgePendingCrashReport() = 0;
    virtual bool enableCrashReporter() = 0;
};

// The crash reporter over the platform's signal handlers: reports are kept
// at `reportPath` and carry this application's and system's versions.
class DLSignalCrashReporter : public DLCrashReporter {
public:
    explicit DLSignalCrashReporter(const QString& reportPath = {});
    ~DLSignalCrashReporter() override;
    bool hasPendingCrashReport() override;
    std::optional<QByteArray> loadPendingCrashReportData() override;
    std::optional<Report> parseCrashReport(const QByteArray& data) override;
    void purgePendingCrashReport() override;
    bool enableCrashReporter() override;

private:
    std::unique_ptr<platform::CrashReporter> m_reporter;
};

// The platform's document controller as the delegate uses it.
class DLDocumentHost {
public:
    virtual ~DLDocumentHost() = default;
    // A new untitled document, shown when a display exists.
    virtual std::shared_ptr<DLDocument> openUntitledDocument() = 0;
    // Opens the document at the URL; answers whether it opened. Failures are
    // presented by the host, and `failure` (when given) learns why.
    virtual bool openDocument(const QUrl& url, QString* failure = nullptr) = 0;
};

// Without a window: documents are kept in a list; a new one announces its
// initial state at once (there is no window set-up to wait for).
class DLHeadlessDocumentHost : public DLDocumentHost {
public:
    std::shared_ptr<DLDocument> openUntitledDocument() override;
    bool openDocument(const QUrl& url, QString* failure = nullptr) override;
    const std::vector<std::shared_ptr<DLDocument>>& documents() const { return m_documents; }

private:
    std::vector<std::shared_ptr<DLDocument>> m_documents;
};

class DLAppDelegate : public platform::Object {
    DL_OBJECT(DLAppDelegate, platform::Object)

public:
    using UsageEventSender = std::function<void(const QString& name, const platform::ValueDictionary& data)>;
    struct Services {
        DLDocumentHost* documentHost = nullptr;    // required for documents
        DLCrashReporter* crashReporter = nullptr;  // none: no crash reporting
        UsageEventSender sendUsageEvent;           // none: events are dropped
    };

    explicit DLAppDelegate(Services services);
    ~DLAppDelegate() override;

    // The defaults every new document takes its code-generation settings from:
    // "target" 128, "memoryManagement" 1, "iosVersion" 100, "swiftVersion" 40,
    // "resolutionBehavior" 1, "colorPickerColorModel" 2, "visibleInspectorBoxes" [].
    static platform::ValueDictionary registeredDefaults();
    static void registerDefaults(platform::UserDefaults& defaults);

    // The start-up of the program entry: registers the defaults with the
    // standard user defaults, installs the event monitor and runs the launch
    // steps (the caller then opens the untitled document).
    void launch();
    // Installs the event monitor (once), and the notification trace when it
    // is asked for.
    void awakeFromNib();
    bool isEventMonitorInstalled() const { return m_eventMonitorInstalled; }

    // A diagnostic trace of every notification, off unless the environment
    // variable "DRAWLUME_DUMP_NOTIFICATIONS" is set (to anything but "0") or
    // the user default "DLDumpNotifications" is on.
    static const QString kDumpNotificationsEnvironmentVariable;
    static const QString kDumpNotificationsDefaultsKey;
    static bool isNotificationDumpRequested();
    bool isDumpingNotifications() const { return m_notificationDump.isObserving(); }
    // Logs the notification in four lines ("----------", its name, its
    // object's class and its object) unless it is left out: the objects of
    // menus, the application, user defaults, views, windows, threads and
    // toolbars, and the chatter of the text system and font manager.
    static void dumpNotification(const NRVNotification& notification);
    static bool isLeftOutOfNotificationDump(const NRVNotification& notification);
    // The monitor: a left mouse down posts "DLLeftMouseDownObservingContext"
    // (object: the application), Escape (key code 53) the global
    // "DLEscapeObservingContext". The event is always returned unchanged.
    const DLEvent& handleEvent(const DLEvent& event);

    // Sends a pending crash report as a usage event, purges it and enables the
    // reporter; answers whether enabling succeeded.
    bool initializeCrashReporting();
    // Crash reporting, the "app_launch" usage event, live-preview discovery.
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    // The platform opens one untitled document after launching when no
    // document was opened.
    bool applicationShouldOpenUntitledFile() const { return true; }
    std::shared_ptr<DLDocument> openUntitledDocument();
    // Opens a document, or imports any other file into a new untitled document
    // whose initial canvas is removed after the import when still empty.
    // Answers whether the file opened; when not, `failure` (when given)
    // learns why, as a sentence naming the file. `issues` (when given)
    // receives the import's issues that still left a result.
    bool openFile(const QString& path, QString* failure = nullptr, std::vector<DLImportIssue>* issues = nullptr);

private:
    void sendUsageEvent(const QString& name, const platform::ValueDictionary& data = {});

    Services m_services;
    bool m_eventMonitorInstalled = false;
    // Last: no notification reaches the trace while the rest is torn down.
    NRVObserver m_notificationDump;
};

// The program started without a display, as its entry point and the window
// benchmark's headless side both start it: documents kept by a headless host,
// usage events sent through the analytics, crashes reported by the signal
// reporter, the delegate launched. Keep it alive while documents are open.
class DLHeadlessLaunch {
public:
    DLHeadlessLaunch();
    DLHeadlessLaunch(const DLHeadlessLaunch&) = delete;
    DLHeadlessLaunch& operator=(const DLHeadlessLaunch&) = delete;
    DLAppDelegate& delegate() { return m_delegate; }

private:
    DLHeadlessDocumentHost m_host;
    DLSignalCrashReporter m_crashReporter;
    DLAppDelegate m_delegate;
};

// Why the file at the path cannot be imported, known without reading it (a
// document, a kind of file no importer takes, a missing or unreadable file);
// nothing when an import may be tried.
std::optional<QString> DLReasonFileCannotBeImported(const QString& path);

// Imports the file into the document at the zero point (into `canvas`, or
// canvases of the import's own when none is given), reporting to the
// document's import progress controller, and waits on the event loop of the
// calling thread for the import's end. Answers why the file did not come in,
// or nothing when it did; the failure is then the caller's to report (the
// document shows no alert for it). `issues` (when given) receives the
// issues of an import that came in with some (parts left out, features not
// supported), for a caller without a window to tell the user.
std::optional<QString> DLImportFileAndWait(const QString& path, const std::shared_ptr<DLDocument>& document,
                                           const std::shared_ptr<DLCanvas>& canvas,
                                           std::vector<DLImportIssue>* issues = nullptr);
