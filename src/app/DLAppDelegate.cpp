/*
 * Starts the application, opens or imports files, and passes on usage events and crash reports
 * through services handed to the delegate. Launching runs in a fixed order: defaults, then the
 * event monitor flag with the optional notification dump, then crash reporting, the launch event
 * and the service provider. A file to open is sorted by its type: a document goes to the document
 * host, while another supported file is imported into a new untitled document, and the call waits
 * for that import to end. Failures come back as text for the caller to show. The headless launch
 * at the end wires all this to its own document host and crash reporter.
 */
#include "app/DLAppDelegate.h"

#include "Flickstage/DLFlickstageServiceProvider.h"
#include "app/DLApplication.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "foundation/ApplicationInfo.h"
#include "foundation/NRVAnalytics.h"
#include "foundation/NRVNotificationCenter.h"
#include "import/DLImportProgressController.h"
#include "import/DLImporter.h"
#include "platform/Assert.h"
#include "platform/CrashReporter.h"
#include "platform/Error.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

DL_DEFINE_CLASS(DLAppDelegate)

// ---- headless host -------------------------------------------------------------------------

std::shared_ptr<DLDocument> DLHeadlessDocumentHost::openUntitledDocument()
{
    auto document = DLDocument::document();
    document->finishLoading();
    // The host keeps a shared reference, so the document stays alive when the caller drops the
    // returned pointer.
    m_documents.push_back(document);
    return document;
}

// Returns false with the reason in `failure`, which may be null. A document that could not be read
// is never added to the host's list.
bool DLHeadlessDocumentHost::openDocument(const QUrl& url, QString* failure)
{
    platform::Error error;
    auto document = DLDocument::documentWithContentsOfURL(url, QString(), &error);
    if (!document) {
        // All four values go into one arg() call, so a path that itself contains "%2" is not taken
        // for a placeholder. simplified() then closes the gaps left by empty error fields: with no
        // failure reason, the two blanks around it become one.
        if (failure)
            *failure = QStringLiteral("Could not open the document %1: %2 %3 %4")
                           .arg(url.toLocalFile(), error.localizedDescription, error.localizedFailureReason,
                                error.localizedRecoverySuggestion)
                           .simplified();
        return false;
    }
    document->finishLoading();
    m_documents.push_back(document);
    return true;
}

// ---- delegate --------------------------------------------------------------------------------

DLAppDelegate::DLAppDelegate(Services services) : m_services(std::move(services)) {}

DLAppDelegate::~DLAppDelegate() = default;

platform::ValueDictionary DLAppDelegate::registeredDefaults()
{
    platform::ValueDictionary defaults;
    defaults.insert(QStringLiteral("target"), platform::Value(qint64(128)));
    defaults.insert(QStringLiteral("memoryManagement"), platform::Value(qint64(1)));
    defaults.insert(QStringLiteral("iosVersion"), platform::Value(qint64(100)));
    defaults.insert(QStringLiteral("swiftVersion"), platform::Value(qint64(40)));
    defaults.insert(QStringLiteral("resolutionBehavior"), platform::Value(qint64(1)));
    defaults.insert(QStringLiteral("colorPickerColorModel"), platform::Value(qint64(2)));
    defaults.insert(QStringLiteral("visibleInspectorBoxes"), platform::Value(platform::ValueArray()));
    return defaults;
}

// Runs as the first step of launch(), so the later steps already find these values registered.
void DLAppDelegate::registerDefaults(platform::UserDefaults& defaults)
{
    defaults.registerDefaults(registeredDefaults());
}

void DLAppDelegate::launch()
{
    registerDefaults(platform::UserDefaults::standardUserDefaults());
    awakeFromNib();
    applicationDidFinishLaunching();
}

// May be called more than once: the flag keeps a second call from adding a second dump observer,
// which would log each notification twice. The same flag opens handleEvent(), which posts nothing
// before this has run.
void DLAppDelegate::awakeFromNib()
{
    if (m_eventMonitorInstalled)
        return;
    m_eventMonitorInstalled = true;
    // The request is read once, here. Changing the variable or the stored default afterwards does
    // not start or stop the dump in this run.
    if (isNotificationDumpRequested())
        NRVNotificationCenter::addObserverOfEveryNotification(m_notificationDump, &DLAppDelegate::dumpNotification);
}

// ---- notification trace ------------------------------------------------------------------------

const QString DLAppDelegate::kDumpNotificationsEnvironmentVariable = QStringLiteral("DRAWLUME_DUMP_NOTIFICATIONS");
const QString DLAppDelegate::kDumpNotificationsDefaultsKey = QStringLiteral("DLDumpNotifications");

bool DLAppDelegate::isNotificationDumpRequested()
{
    // The Latin-1 copy is a temporary that lives until the end of this statement, so the pointer
    // into it is valid for the length of the call.
    const QByteArray variable = qgetenv(kDumpNotificationsEnvironmentVariable.toLatin1().constData());
    // Unset, empty and "0" all fall through to the user default. So "0" does not overrule a stored
    // default of true, while "1" or any other text turns the dump on by itself.
    if (!variable.isEmpty() && variable != "0")
        return true;
    return platform::UserDefaults::standardUserDefaults().boolForKey(kDumpNotificationsDefaultsKey);
}

bool DLAppDelegate::isLeftOutOfNotificationDump(const NRVNotification& notification)
{
    // The classes whose objects post too often to follow: menus, the
    // application, user defaults, views (the controls are this platform's
    // views that are objects), windows, threads and toolbars.
    static const QStringList quietClasses = {
        QStringLiteral("Menu"),        QStringLiteral("MenuItem"),     QStringLiteral("DLApplication"),
        QStringLiteral("UserDefaults"), QStringLiteral("View"),        QStringLiteral("Control"),
        QStringLiteral("PopUpButton"), QStringLiteral("TextField"),    QStringLiteral("RotatedView"),
        QStringLiteral("Window"),      QStringLiteral("Thread"),       QStringLiteral("Toolbar"),
    };
    static const QStringList quietNames = {
        QStringLiteral("NSWillBecomeMultiThreadedNotification"),
        QStringLiteral("NSAppleEventManagerWillProcessFirstEvent"),
        QStringLiteral("NSTextStorageWillProcessEditingNotification"),
        QStringLiteral("CTFontManagerFontChangedNotification"),
        QStringLiteral("NSTextViewWillChangeNotifyingTextViewNotification"),
        QStringLiteral("NSTextStorageDidProcessEditingNotification"),
    };
    // A notification without an object can be left out by its name alone.
    if (const platform::Object* object = notification.object.get()) {
        // This compares the exact class name, whereas the list below goes through isKindOf().
        if (object->className() == QStringLiteral("NSSurface"))
            return true;
        for (const QString& quiet : quietClasses)
            if (object->isKindOf(quiet))
                return true;
    }
    return quietNames.contains(notification.name);
}

void DLAppDelegate::dumpNotification(const NRVNotification& notification)
{
    if (isLeftOutOfNotificationDump(notification))
        return;
    const platform::Object* object = notification.object.get();
    const QString className = object ? object->className() : QStringLiteral("(null)");
    QString description = QStringLiteral("(null)");
    // Three forms are possible: "<View #7>" for an object with key 7, "<#7>" when there is a key
    // but no object, and "(null)" when there is neither.
    if (object)
        description = QStringLiteral("<%1 #%2>").arg(className).arg(notification.objectKey);
    else if (notification.objectKey != 0)
        description = QStringLiteral("<#%1>").arg(notification.objectKey);
    platform::logLine(QStringLiteral("----------"));
    platform::logLine(notification.name);
    platform::logLine(className);
    platform::logLine(description);
}

// Hands back the very event it was given, whether or not a notification was posted, so the
// reference is valid just as long as the caller's event.
const DLEvent& DLAppDelegate::handleEvent(const DLEvent& event)
{
    if (!m_eventMonitorInstalled)
        return event;
    // The mouse notification names the application as its object; the key one is posted globally,
    // without an object. Other events pass through silently.
    if (event.type == DLEvent::LeftMouseDown)
        NRVNotificationCenter::postNotificationName(QStringLiteral("DLLeftMouseDownObservingContext"),
                                                    DLApplication::sharedApplication());
    else if (event.type == DLEvent::KeyDown && event.keyCode == 53)
        NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLEscapeObservingContext"));
    return event;
}

void DLAppDelegate::sendUsageEvent(const QString& name, const platform::ValueDictionary& data)
{
    // The sender is optional: without one the event is dropped and callers need no check of their
    // own.
    if (m_services.sendUsageEvent)
        m_services.sendUsageEvent(name, data);
}

// An empty path selects the platform's default report location. The application version is passed
// as one text, such as "1.2 (34)" for short version 1.2 and bundle version 34.
DLSignalCrashReporter::DLSignalCrashReporter(const QString& reportPath)
    : m_reporter(std::make_unique<platform::CrashReporter>(
          reportPath.isEmpty() ? platform::CrashReporter::defaultReportPath() : reportPath,
          QStringLiteral("%1 (%2)").arg(DLBundleShortVersionString(), DLBundleVersionString()),
          DLOperatingSystemVersionString()))
{
}

// Defined here, where platform::CrashReporter is a complete type, because destroying the
// unique_ptr has to delete it.
DLSignalCrashReporter::~DLSignalCrashReporter() = default;

bool DLSignalCrashReporter::hasPendingCrashReport() { return m_reporter->hasPendingReport(); }

std::optional<QByteArray> DLSignalCrashReporter::loadPendingCrashReportData() { return m_reporter->loadPendingReport(); }

std::optional<DLCrashReporter::Report> DLSignalCrashReporter::parseCrashReport(const QByteArray& data)
{
    const std::optional<platform::CrashReporter::Report> parsed = platform::CrashReporter::parseReport(data);
    if (!parsed)
        return std::nullopt;
    // exceptionName is not filled in, as this reporter supplies a signal name;
    // initializeCrashReporting() then uses the signal name as the reason.
    Report report;
    report.signalName = parsed->signalName;
    report.applicationVersion = parsed->applicationVersion;
    report.systemVersion = parsed->systemVersion;
    report.text = parsed->text;
    return report;
}

void DLSignalCrashReporter::purgePendingCrashReport() { m_reporter->purgePendingReport(); }

bool DLSignalCrashReporter::enableCrashReporter() { return m_reporter->enable(); }

// Sends the report left by an earlier run, clears it, then turns the reporter on for this run.
// Returns whether the reporter is on, and false when the services hold none. A report that cannot
// be loaded or parsed is logged and does not stop the rest.
bool DLAppDelegate::initializeCrashReporting()
{
    DLCrashReporter* reporter = m_services.crashReporter;
    if (!reporter)
        return false;
    if (reporter->hasPendingCrashReport()) {
        const std::optional<QByteArray> data = reporter->loadPendingCrashReportData();
        if (!data) {
            platform::logLine(QStringLiteral("Could not load crash report."));
        } else if (const std::optional<DLCrashReporter::Report> report = reporter->parseCrashReport(*data); !report) {
            platform::logLine(QStringLiteral("Could not parse crash report."));
        } else {
            // `report` is still in scope because a name declared in an else-if condition lives
            // through the else that follows, and it holds a value here. Empty fields are sent as
            // "?": with no exception name and the signal name "SIGSEGV" the reason is "SIGSEGV",
            // and with both empty it is "?".
            auto orUnknown = [](const QString& s) { return s.isEmpty() ? QStringLiteral("?") : s; };
            platform::ValueDictionary fields;
            fields.insert(QStringLiteral("reason"),
                          orUnknown(report->exceptionName.isEmpty() ? report->signalName : report->exceptionName));
            fields.insert(QStringLiteral("app_version"), orUnknown(report->applicationVersion));
            fields.insert(QStringLiteral("os_version"), orUnknown(report->systemVersion));
            fields.insert(QStringLiteral("report"), orUnknown(report->text));
            sendUsageEvent(QStringLiteral("crash_report"), fields);
        }
    }
    // This must come after the report has been read and sent. It also runs after a failed load or
    // parse, so an unreadable report is not tried again at the next launch.
    reporter->purgePendingCrashReport();
    const bool enabled = reporter->enableCrashReporter();
    if (!enabled)
        platform::logLine(QStringLiteral("Warning: Could not enable crash reporter."));
    return enabled;
}

void DLAppDelegate::applicationDidFinishLaunching()
{
    // Comes first so that a crash in the steps below can already be caught. The result is ignored:
    // launching goes on without a crash reporter.
    initializeCrashReporting();
    sendUsageEvent(QStringLiteral("app_launch"));
    DLFlickstageServiceProvider::launch();
}

void DLAppDelegate::applicationDidBecomeActive()
{
    sendUsageEvent(QStringLiteral("app_did_become_active"));
}

void DLAppDelegate::applicationWillResignActive()
{
    sendUsageEvent(QStringLiteral("app_will_resign_active"));
}

std::shared_ptr<DLDocument> DLAppDelegate::openUntitledDocument()
{
    DL_PRECONDITION(m_services.documentHost != nullptr);
    return m_services.documentHost->openUntitledDocument();
}

// Returns true once the document is open or the import has ended without failure. `failure` and
// `issues` may both be null; `issues` is written only by a successful import, not when a document
// is opened.
bool DLAppDelegate::openFile(const QString& path, QString* failure, std::vector<DLImportIssue>* issues)
{
    DL_PRECONDITION(m_services.documentHost != nullptr);
    const QString type = DLFileTypeForPath(path);
    if (DLIsDocumentType(type))
        return m_services.documentHost->openDocument(QUrl::fromLocalFile(path), failure);
    // Returns false so that each early exit can set the text and leave in one statement.
    auto fail = [&](const QString& reason) {
        if (failure)
            *failure = QStringLiteral("Could not import %1: %2").arg(path, reason);
        return false;
    };
    // Why a file cannot be imported is known before any document is made.
    if (const auto reason = DLReasonFileCannotBeImported(path))
        return fail(*reason);
    std::shared_ptr<DLDocument> document = m_services.documentHost->openUntitledDocument();
    if (!document)
        return fail(QStringLiteral("no document could be made for it."));
    // Has to be requested before the import starts, because the call below returns only when the
    // import is over.
    document->importProgressController().deleteInitialCanvasAfterImport();
    if (const auto reason = DLImportFileAndWait(path, document, nullptr, issues))
        return fail(*reason);
    return true;
}

// ---- importing a file and waiting for its end ----------------------------------------------

std::optional<QString> DLReasonFileCannotBeImported(const QString& path)
{
    // An empty result means the file can be imported. The type is checked before the disk, so a
    // missing file of an unsupported kind is reported for its kind, not for being missing.
    const QString type = DLFileTypeForPath(path);
    const QString name = QFileInfo(path).fileName();
    if (DLIsDocumentType(type))
        return QStringLiteral("%1 is a Drawlume document, which is opened, not imported.").arg(name);
    if (type.isEmpty())
        return QStringLiteral("Drawlume neither opens nor imports files of this kind.");
    if (!DLImporter::isUTISupported(type))
        return QStringLiteral("importing %1 files is not available yet.").arg(QFileInfo(path).suffix().toUpper());
    if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable())
        return QStringLiteral("the file %1 does not exist or cannot be read.").arg(name);
    return std::nullopt;
}

// An empty result means success; otherwise it holds the message. While it waits it runs the event
// loop, so timers, input and other handlers can run before it returns, and callers must not rely
// on their state staying unchanged across the call. `canvas` may be null, as openFile() passes it.
std::optional<QString> DLImportFileAndWait(const QString& path, const std::shared_ptr<DLDocument>& document,
                                           const std::shared_ptr<DLCanvas>& canvas, std::vector<DLImportIssue>* issues)
{
    DL_PRECONDITION(document != nullptr);
    DLImportProgressController& progress = document->importProgressController();
    const bool started =
        DLImporter::importURL(QUrl::fromLocalFile(path), document, canvas, platform::Point(0, 0), &progress);
    // The import runs as a batch on the event loop: wait for its end, so the
    // answer says whether the file came in (a damaged file fails only there).
    while (started && progress.isImporting() && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // The issues belong to an import that did succeed, so they are handed over on this path alone.
    if (started && !progress.lastFailure()) {
        if (issues)
            *issues = progress.lastIssues();
        return std::nullopt;
    }
    // The failure is reported by the caller, so the document shows no alert of its own.
    progress.takeIssueToAlert();
    const auto& issue = progress.lastFailure();
    // The general text covers an import that did not start and left no failure behind.
    return issue ? issue->message() : QStringLiteral("the import failed.");
}

// The delegate keeps the addresses of the host and the crash reporter held in this object, so both
// must outlive it and stay where they are.
DLHeadlessLaunch::DLHeadlessLaunch()
    : m_delegate({&m_host, &m_crashReporter, &NRVAnalytics::sendEventWithName})
{
    // Documents get the sender separately, as they do not go through the delegate's services. It
    // is set before launch(), so it is in place for any document made from then on.
    DLDocument::setUsageEventSender(&NRVAnalytics::sendEventWithName);
    m_delegate.launch();
}
