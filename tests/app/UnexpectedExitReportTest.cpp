// A run that ends unexpectedly (a crash through DLCrasher) is reported at
// the next start-up.

#include "AppTestSupport.h"

#include "foundation/ApplicationInfo.h"
#include "foundation/DLCrasher.h"
#include "platform/Assert.h"
#include "platform/CrashReporter.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

namespace {

struct CrashUsageEvents {
    std::vector<std::pair<QString, platform::ValueDictionary>> events;
    DLAppDelegate::UsageEventSender sender()
    {
        // The lambda keeps a pointer to this object, so the object must stay in place for as long
        // as the delegate may send.
        return [this](const QString& name, const platform::ValueDictionary& data) { events.emplace_back(name, data); };
    }
};

// The start-up's crash-reporting step with the real reporter; the handlers it
// installs are taken back afterwards so later tests keep the sanitizer's own.
std::pair<bool, QStringList> crashStartUp(const QString& path, CrashUsageEvents& usage)
{
    QStringList lines;
    // Installed before the delegate exists, so that lines logged by the start-up step are caught.
    // It writes into a local list, which is why the previous handler is put back before the
    // return.
    auto previous = platform::setLogHandler([&](const QString& line) { lines.append(line); });
    DLHeadlessDocumentHost host;
    DLSignalCrashReporter reporter(path);
    DLAppDelegate delegate({&host, &reporter, usage.sender()});
    const bool enabled = delegate.initializeCrashReporting();
    platform::CrashReporter::disable();
    platform::setLogHandler(previous);
    return {enabled, lines};
}

} // namespace

TEST(CrashReportingDeathTest, AbortIsReportedAtTheNextStartUp)
{
    // The fast style forks the running test, so the child writes to this very path. The threadsafe
    // style would run the test anew in the child, with another temporary directory, and the parent
    // would find no report.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CrashReport.txt"));
    // The child must die from SIGABRT itself, so the reporter has to let the signal end the
    // process after writing. If the reporter can't be enabled, the child exits with 3 and the
    // expectation fails.
    EXPECT_EXIT(
        {
            DLSignalCrashReporter reporter(path);
            if (reporter.enableCrashReporter())
                DLCrasher::abortProcess();
            std::_Exit(3);
        },
        ::testing::KilledBySignal(SIGABRT), "");
    ASSERT_TRUE(QFile::exists(path));

    CrashUsageEvents usage;
    const auto [enabled, lines] = crashStartUp(path, usage);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(usage.events.size(), 1u);
    EXPECT_EQ(usage.events[0].first, QStringLiteral("crash_report"));
    const platform::ValueDictionary& fields = usage.events[0].second;
    EXPECT_EQ(fields.value(QStringLiteral("reason")).toString(), QStringLiteral("SIGABRT"));
    EXPECT_EQ(fields.value(QStringLiteral("app_version")).toString(),
              QStringLiteral("%1 (%2)").arg(DLBundleShortVersionString(), DLBundleVersionString()));
    EXPECT_EQ(fields.value(QStringLiteral("os_version")).toString(), DLOperatingSystemVersionString());
    const QString text = fields.value(QStringLiteral("report")).toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Signal: SIGABRT (6)"))) << text.toStdString();
    // The crashing call is named once addresses are resolved (needs a symbolizer).
    if (!qEnvironmentVariableIsEmpty("CI") || !QStandardPaths::findExecutable(QStringLiteral("addr2line")).isEmpty())
        EXPECT_TRUE(text.contains(QStringLiteral("DLCrasher::abortProcess"))) << text.toStdString();
    // Removing the file once it is reported keeps the same crash from being sent at each later
    // start.
    EXPECT_FALSE(QFile::exists(path));

    // A second start-up finds nothing more to send.
    CrashUsageEvents again;
    crashStartUp(path, again);
    EXPECT_TRUE(again.events.empty());
}

TEST(CrashReportingDeathTest, DamagedReportsAreLoggedPurgedAndTheLaunchGoesOn)
{
    // The first sample is no report from its first byte; the second looks like one but breaks off
    // after SIG.
    const QByteArray damaged[] = {QByteArray("\xde\xad\xbe\xef not a report"), QByteArray("DLCrashReport 1\nsignal 6 SIG")};
    for (const QByteArray& data : damaged) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("CrashReport.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        // Closing flushes the bytes to the file before the start-up reads the path.
        file.close();
        CrashUsageEvents usage;
        const auto [enabled, lines] = crashStartUp(path, usage);
        EXPECT_TRUE(enabled);
        EXPECT_EQ(lines, QStringList{QStringLiteral("Could not parse crash report.")});
        EXPECT_TRUE(usage.events.empty());
        // A report that can't be parsed is removed too, or the same message would come back at
        // each start.
        EXPECT_FALSE(QFile::exists(path));
    }
}
