// The application delegate: registered defaults, the event monitor, crash
// reports, launch, and opening files that are not documents.

#include "AppTestSupport.h"

#include "Flickstage/DLFlickstageServiceProvider.h"
#include "app/DLApplication.h"
#include "model/document/DLDesk.h"
#include "import/DLImportProgressController.h"
#include "import/DLImporter.h"
#include "support/ImporterTestSupport.h"
#include "support/TestSupport.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Collects the events a delegate sends, in the order they were sent, so that tests can check both
// names and fields.
struct UsageEvents {
    std::vector<std::pair<QString, platform::ValueDictionary>> events;
    DLAppDelegate::UsageEventSender sender()
    {
        // The returned function captures this object by address. The recorder must therefore stay
        // where it is and outlive the delegate, which is why the tests declare it first.
        return [this](const QString& name, const platform::ValueDictionary& data) { events.emplace_back(name, data); };
    }
    QStringList names() const
    {
        QStringList list;
        for (const auto& e : events)
            list.append(e.first);
        return list;
    }
};

TEST_F(DocumentTest, RegisteredDefaults)
{
    // The store is backed by a file of its own in the test's directory, so that values seen below
    // come from registerDefaults and not from the defaults the other tests use.
    platform::UserDefaults fresh(m_dir.filePath(QStringLiteral("fresh.cbor")));
    DLAppDelegate::registerDefaults(fresh);
    EXPECT_EQ(fresh.integerForKey(QStringLiteral("target")), 128);
    EXPECT_EQ(fresh.integerForKey(QStringLiteral("memoryManagement")), 1);
    EXPECT_EQ(fresh.integerForKey(QStringLiteral("iosVersion")), 100);
    EXPECT_EQ(fresh.integerForKey(QStringLiteral("swiftVersion")), 40);
    EXPECT_EQ(fresh.integerForKey(QStringLiteral("resolutionBehavior")), 1);
    EXPECT_EQ(fresh.integerForKey(QStringLiteral("colorPickerColorModel")), 2);
    EXPECT_EQ(fresh.objectForKey(QStringLiteral("visibleInspectorBoxes")).type(), platform::Value::Type::Array);
    // These two keys are deliberately checked as absent: a null value shows that nothing was
    // registered for them.
    EXPECT_TRUE(fresh.objectForKey(QStringLiteral("osxVersion")).isNull());
    EXPECT_TRUE(fresh.objectForKey(QStringLiteral("authorName")).isNull());
}

TEST(DLAppDelegateTest, EscapePostsOnceAndEveryEventPassesThrough)
{
    DLHeadlessDocumentHost host;
    // The delegate gets the host, a crash reporter and a usage event sender. The last two may be
    // left out, as with the null pointer and the empty function here.
    DLAppDelegate delegate({&host, nullptr, {}});
    int escapes = 0;
    int mouseDowns = 0;
    // Declared after the counters, so it is destroyed before them. The callbacks hold references
    // to both counters.
    NRVObserver observer;
    // Escape is posted without a sender object, so it needs a global observer, while the mouse
    // notification is observed for the shared application alone.
    NRVNotificationCenter::addGlobalObserver(observer, QStringLiteral("DLEscapeObservingContext"),
                                             [&](const NRVNotification& n) {
                                                 EXPECT_TRUE(n.isGlobal());
                                                 ++escapes;
                                             });
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLLeftMouseDownObservingContext"),
                                       DLApplication::sharedApplication(),
                                       [&](const NRVNotification&) { ++mouseDowns; });

    const DLEvent escape{DLEvent::KeyDown, 53};
    // The addresses are compared, because the monitor has to pass on the very event it was given
    // and not a copy.
    EXPECT_EQ(&delegate.handleEvent(escape), &escape);  // nothing before the monitor is installed
    EXPECT_EQ(escapes, 0);

    // Installs the monitor. From here on the same Escape event that went unnoticed above is
    // posted.
    delegate.awakeFromNib();
    EXPECT_EQ(&delegate.handleEvent(escape), &escape);
    EXPECT_EQ(escapes, 1);
    const DLEvent otherKey{DLEvent::KeyDown, 36};
    EXPECT_EQ(&delegate.handleEvent(otherKey), &otherKey);
    const DLEvent mouse{DLEvent::LeftMouseDown, -1};
    EXPECT_EQ(&delegate.handleEvent(mouse), &mouse);
    // Carries the key code of Escape but is a mouse event. The type must be checked before the key
    // code, so this counts as the second mouse press and not as a second Escape.
    const DLEvent escapeNotKeyDown{DLEvent::LeftMouseDown, 53};
    delegate.handleEvent(escapeNotKeyDown);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(mouseDowns, 2);
}

// Stands in for the crash reporter and answers from its public fields, which a test sets before
// the delegate asks. An empty data means that loading fails, an empty report that parsing fails.
class FakeCrashReporter : public DLCrashReporter {
public:
    bool pending = true;
    std::optional<QByteArray> data = QByteArray("report");
    // Empty unless a test fills it, so a fake left as it is has data that loads but cannot be
    // parsed.
    std::optional<Report> report;
    bool enables = true;
    int purges = 0;

    bool hasPendingCrashReport() override { return pending; }
    std::optional<QByteArray> loadPendingCrashReportData() override { return data; }
    std::optional<Report> parseCrashReport(const QByteArray&) override { return report; }
    void purgePendingCrashReport() override
    {
        // Counts the call and clears the pending state, so that a later question about pending
        // reports gets the answer no.
        ++purges;
        pending = false;
    }
    bool enableCrashReporter() override { return enables; }
};

TEST(DLAppDelegateTest, PendingCrashReportIsSentAsAUsageEvent)
{
    DLHeadlessDocumentHost host;
    FakeCrashReporter reporter;
    // Two of the texts are left empty. The reason sent is still the signal name, and app_version
    // is sent as "?" and not as an empty text.
    reporter.report = DLCrashReporter::Report{QString(), QStringLiteral("SIGSEGV"), QString(), QStringLiteral("6.1"),
                                              QStringLiteral("text")};
    UsageEvents usage;
    DLAppDelegate delegate({&host, &reporter, usage.sender()});
    // The result tells whether the reporter could be enabled, not whether a report was found. The
    // fake enables by default.
    EXPECT_TRUE(delegate.initializeCrashReporting());
    ASSERT_EQ(usage.events.size(), 1u);
    EXPECT_EQ(usage.events[0].first, QStringLiteral("crash_report"));
    const platform::ValueDictionary& fields = usage.events[0].second;
    EXPECT_EQ(fields.value(QStringLiteral("reason")).toString(), QStringLiteral("SIGSEGV"));
    EXPECT_EQ(fields.value(QStringLiteral("app_version")).toString(), QStringLiteral("?"));
    EXPECT_EQ(fields.value(QStringLiteral("os_version")).toString(), QStringLiteral("6.1"));
    EXPECT_EQ(fields.value(QStringLiteral("report")).toString(), QStringLiteral("text"));
    // The report must be purged once it has been handed on, or it would still be pending and be
    // sent again.
    EXPECT_EQ(reporter.purges, 1);
}

TEST(DLAppDelegateTest, UnreadableCrashReportsAreLoggedAndPurged)
{
    QStringList lines;
    // The handler is global to the process and captures a local list, so the previous one has to
    // be put back before this test ends.
    auto previous = platform::setLogHandler([&](const QString& line) { lines.append(line); });
    DLHeadlessDocumentHost host;
    UsageEvents usage;
    FakeCrashReporter unparsable;  // no report parsed
    DLAppDelegate a({&host, &unparsable, usage.sender()});
    a.initializeCrashReporting();
    FakeCrashReporter unloadable;
    // Two failures in one fake: the pending data cannot be loaded, and enabling the reporter fails
    // as well, which is what makes the result false.
    unloadable.data.reset();
    unloadable.enables = false;
    DLAppDelegate b({&host, &unloadable, usage.sender()});
    EXPECT_FALSE(b.initializeCrashReporting());
    platform::setLogHandler(previous);
    EXPECT_TRUE(usage.events.empty());
    // Reports that cannot be read are purged too. Otherwise the same failure would come back on
    // each later start.
    EXPECT_EQ(unparsable.purges, 1);
    EXPECT_EQ(unloadable.purges, 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("Could not parse crash report.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Could not load crash report.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Warning: Could not enable crash reporter.")));
}

TEST_F(DocumentTest, LaunchSendsItsEventsAndOpensOneUntitledDocument)
{
    // Whether the provider has launched is state shared across tests. Without the reset, an
    // earlier launch could make the isLaunched() check below pass by itself.
    DLFlickstageServiceProvider::reset();
    DLHeadlessDocumentHost host;
    FakeCrashReporter reporter;
    // With no report pending, no crash_report event can come in among the three events expected
    // below.
    reporter.pending = false;
    UsageEvents usage;
    DLAppDelegate delegate({&host, &reporter, usage.sender()});
    delegate.applicationDidFinishLaunching();
    delegate.applicationDidBecomeActive();
    delegate.applicationWillResignActive();
    EXPECT_EQ(usage.names(), (QStringList{QStringLiteral("app_launch"), QStringLiteral("app_did_become_active"),
                                          QStringLiteral("app_will_resign_active")}));
    EXPECT_TRUE(DLFlickstageServiceProvider::isLaunched());
    ASSERT_TRUE(delegate.applicationShouldOpenUntitledFile());
    auto document = delegate.openUntitledDocument();
    ASSERT_EQ(host.documents().size(), 1u);
    // An untitled document starts with one canvas, and making that canvas leaves the change depth
    // at 0.
    EXPECT_EQ(document->allCanvases().size(), 1u);
    EXPECT_EQ(document->changeDepth(), 0u);
}

// An SVG importer that puts one graphic on a canvas of its own; it fails on
// a file holding only a blank. Batches run at once.
class FakeSvgImporter {
public:
    // Sets up a place for SVG importers and gives each importer made through it the import step
    // below. The steps capture this object, so it must stay alive while a test opens files.
    FakeSvgImporter()
        : m_place(DLImporterPlace::SVG, QStringLiteral("DLSVGImporter"), {QStringLiteral("DLImporter")},
                  QStringLiteral("public.svg-image"), {}, [this](importertest::FakeImporter& importer) {
                      importer.onImport = [this](importertest::FakeImporter& self) {
                          // Counted before the blank check, so failed imports are included and a
                          // test can tell a refused file from one whose import did not run.
                          ++runs;
                          if (self.data().trimmed().isEmpty())
                              return false;
                          self.addGraphicToCanvas(self.createRectangleWithBounds(platform::Rect(0, 0, 10, 10), 0));
                          return true;
                      };
                  })
    {
    }
    int runs = 0;

private:
    // Declared before the place, so the batches are set up first and taken down last.
    importertest::ImmediateBatches m_batches;
    importertest::FakePlace m_place;
};

TEST_F(DocumentTest, OpeningAFileThatIsNotADocumentImportsItIntoANewDocument)
{
    FakeSvgImporter importer;
    DLHeadlessDocumentHost host;
    DLAppDelegate delegate({&host, nullptr, {}});
    const QString path = m_dir.filePath(QStringLiteral("drawing.svg"));
    {
        // The inner block closes the file and writes out its contents before openFile reads it.
        // Without it, the importer could find an empty file.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg/>");
    }
    EXPECT_TRUE(delegate.openFile(path));
    EXPECT_EQ(importer.runs, 1);
    ASSERT_EQ(host.documents().size(), 1u);
    auto document = host.documents().front();
    ASSERT_EQ(document->allCanvases().size(), 1u);  // the empty initial canvas is gone
    // The canvas takes its name from the file name without its extension, followed by "Canvas":
    // drawing.svg gives "drawing Canvas".
    EXPECT_EQ(document->allCanvases().front()->name(), QStringLiteral("drawing Canvas"));
    EXPECT_EQ(document->desks().front()->selectedCanvases().count(), 1);

    // A failed import leaves the initial canvas, the only one of its desk.
    const QString empty = m_dir.filePath(QStringLiteral("blank.svg"));
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A single blank is not an empty file, so it gets as far as the importer, which then
        // refuses it. An empty file is turned down with a reason of its own, as the next test
        // shows.
        file.write(" ");
    }
    EXPECT_TRUE(delegate.openFile(empty)) << "the import is under way";
    // Two runs show that the second file did reach the importer, although its result was a
    // failure.
    EXPECT_EQ(importer.runs, 2);
    EXPECT_EQ(host.documents().back()->allCanvases().size(), 1u);

}

TEST_F(DocumentTest, AFileThatDoesNotOpenSaysWhy)
{
    FakeSvgImporter importer;
    DLHeadlessDocumentHost host;
    DLAppDelegate delegate({&host, nullptr, {}});
    // Writes a file into the test's directory and returns its full path. The file is closed when
    // the function returns, so each case opens finished contents.
    auto write = [&](const QString& name, const QByteArray& contents) {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return file.fileName();
    };
    // Besides the reason, each row gives the number of documents that remain after the failure: 1
    // where the import got as far as making a document, 0 where the file was refused earlier.
    struct Case {
        QString path;
        QString reason;
        size_t documentsMade;
    };
    const Case cases[] = {
        {m_dir.filePath(QStringLiteral("missing.drawlume")), QStringLiteral("Could not open the document"), 0},
        {write(QStringLiteral("damaged.drawlume"), "not a document"), QStringLiteral("Could not open the document"), 0},
        // The PDF importer refuses damaged data while its batch runs: the
        // answer waits for it. Its document stays, as for an empty file.
        {write(QStringLiteral("damaged.pdf"), "%PDF-1.4\nnot really\n"),
         QStringLiteral("Could not open the file as PDF"), 1},
        {write(QStringLiteral("notes.txt"), "text"), QStringLiteral("neither opens nor imports"), 0},
        {m_dir.filePath(QStringLiteral("missing.svg")), QStringLiteral("does not exist or cannot be read"), 0},
        // An empty file is refused saying so: its document stays, with the initial canvas.
        {write(QStringLiteral("empty.svg"), ""), QStringLiteral("The file is empty."), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // One host serves all rows and keeps the documents of earlier ones, so the difference is
        // checked and not the total.
        const size_t before = host.documents().size();
        QString failure;
        EXPECT_FALSE(delegate.openFile(c.path, &failure));
        EXPECT_TRUE(failure.contains(c.reason)) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QFileInfo(c.path).fileName())) << "names the file";
        EXPECT_EQ(host.documents().size() - before, c.documentsMade);
    }
}

TEST_F(DocumentTest, AFileImportedWithIssuesOpensAndHandsThemToTheCaller)
{
    // Opened without a window (as the program without a display does), a
    // file whose import left parts out opens, and the caller learns what
    // was left out to tell the user.
    DLHeadlessDocumentHost host;
    // No fake importer is set up in this test, so the nested file from the fixtures is really read
    // and the issue comes from the import itself.
    DLAppDelegate delegate({&host, nullptr, {}});
    QString failure;
    std::vector<DLImportIssue> issues;
    EXPECT_TRUE(delegate.openFile(testsupport::fixturePath(QStringLiteral("svg/hostile/deep-nesting.svg")), &failure,
                                  &issues))
        << failure.toStdString();
    // A success that leaves something out fills the issue list, while failure is printed just if
    // the open is refused. The caller has to look at the list even when the result is true.
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues.front().message(),
              QStringLiteral("Part of the file was left out: Elements nested deeper than 256 levels were left out."));
    EXPECT_EQ(host.documents().size(), 1u);
}

TEST(DLApplicationTest, ReportedExceptionsAreLoggedAndRaisedAgain)
{
    QStringList lines;
    auto previous = platform::setLogHandler([&](const QString& line) { lines.append(line); });
    // The exception is logged and then raised again with its type unchanged, so a caller can still
    // catch it as a runtime_error.
    EXPECT_THROW(DLApplication::reportException(std::make_exception_ptr(std::runtime_error("boom"))),
                 std::runtime_error);
    platform::setLogHandler(previous);
    ASSERT_EQ(lines.size(), 1);
    // Only the start is compared, which leaves open what follows the first line of the log entry.
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("CRASH due to this exception: boom\n")));
}

} // namespace

// The notification trace is off unless our environment variable or user
// default asks for it; it writes four lines per notification and leaves out
// the application's own objects and the text system's chatter.
TEST_F(DocumentTest, TheNotificationTraceRunsOnlyWhenAskedForAndLeavesOutTheNoisyOnes)
{
    const QByteArray variable = DLAppDelegate::kDumpNotificationsEnvironmentVariable.toLatin1();
    const QByteArray saved = qgetenv(variable.constData());
    // qgetenv gives an empty result both for an unset variable and for one set to nothing. This
    // flag keeps the two apart, so that the end of the test restores exactly what was there.
    const bool wasSet = qEnvironmentVariableIsSet(variable.constData());
    struct Switch {
        const char* what;
        const char* environment;  // null: unset
        bool defaultOn;
        bool dumps;
    };
    // The second row shows that the value counts and not just the presence of the variable. In the
    // last row the variable is unset, so the user default alone turns the trace on.
    const Switch switches[] = {
        {"nothing set", nullptr, false, false},
        {"the variable at 0", "0", false, false},
        {"the variable at 1", "1", false, true},
        {"the user default", nullptr, true, true},
    };
    const auto document = newDocument();
    const QString name = QStringLiteral("DLTraceTestNotification");
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.what);
        if (s.environment)
            qputenv(variable.constData(), s.environment);
        else
            qunsetenv(variable.constData());
        // Written on every pass, off as well as on, so that no row inherits the setting of the one
        // before. Both switches must be in place before the delegate is made.
        defaults().setBool(s.defaultOn, DLAppDelegate::kDumpNotificationsDefaultsKey);
        QStringList lines;
        auto previous = platform::setLogHandler([&](const QString& line) { lines.append(line); });
        {
            // The block ends the delegate's life before the second notification is posted. If its
            // observer outlived it, the log would hold eight lines instead of four.
            DLHeadlessDocumentHost host;
            DLAppDelegate delegate({&host, nullptr, {}});
            delegate.awakeFromNib();
            EXPECT_EQ(delegate.isDumpingNotifications(), s.dumps);
            NRVNotificationCenter::postNotificationName(name, document);
        }
        // Gone with the delegate.
        NRVNotificationCenter::postNotificationName(name, document);
        platform::setLogHandler(previous);
        // The four lines are a separator, the name of the notification, the class of the sender
        // and the sender with its object key.
        if (s.dumps)
            EXPECT_EQ(lines, (QStringList{QStringLiteral("----------"), name, QStringLiteral("DLDocument"),
                                          QStringLiteral("<DLDocument #%1>").arg(document->objectKey())}));
        else
            EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    }
    // The defaults and the environment outlive this loop, so both are put back before the filter
    // is checked.
    defaults().setBool(false, DLAppDelegate::kDumpNotificationsDefaultsKey);
    if (wasSet)
        qputenv(variable.constData(), saved);
    else
        qunsetenv(variable.constData());

    // Checks the filter directly, without a running trace. An entry is left out either for its
    // sender, the shared application, or for its name, as the two system notifications have no
    // sender at all.
    struct Case {
        const char* what;
        NRVNotification notification;
        bool leftOut;
    };
    const Case cases[] = {
        {"a document's", {name, document, document->objectKey(), {}}, false},
        {"a global one", {name, nullptr, 0, {}}, false},
        {"the application's",
         {name, DLApplication::sharedApplication(), DLApplication::sharedApplication()->objectKey(), {}},
         true},
        {"the text system's", {QStringLiteral("NSTextStorageDidProcessEditingNotification"), nullptr, 0, {}}, true},
        {"the font manager's", {QStringLiteral("CTFontManagerFontChangedNotification"), nullptr, 0, {}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DLAppDelegate::isLeftOutOfNotificationDump(c.notification), c.leftOut) << c.what;
}
