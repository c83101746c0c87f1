/*
 * Checks how crash reports are written, found again and parsed. The parser is fed a hand-written
 * sample and damaged variants of it, and must refuse a damaged one whole rather than return part
 * of it. The file handling is tried with that same sample stored at the reporter's path. The last
 * tests enable the reporter in a child process, let that process die or exit, and then read from
 * the parent what it left on disk.
 */
#include "platform/CrashReporter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>

using platform::CrashReporter;

namespace {

// Text passed as middle lands between the last frame and the memory map, so a case can add a line
// there while the rest of the report stays well formed.
QByteArray crashReportSample(const QByteArray& middle = {})
{
    return QByteArray("DLCrashReport 1\n"
                      "signal 11 SIGSEGV\n"
                      "app 3.2.0 (3200)\n"
                      "os Example OS 1 (Linux 6.1)\n"
                      "frame 0x0000000000401234\n"
                      "frame 0x00007f0000001010\n")
           + middle
           + "maps\n"
             "00400000-00500000 r-xp 00000000 08:01 1234 /opt/app/drawlume\n"
             "7f0000000000-7f0000100000 r-xp 00002000 08:01 99 /usr/lib/lib with space.so\n"
             "endmaps\n"
             "end\n";
}

} // namespace

TEST(CrashReporterParse, CompleteReportGivesSignalVersionsAndModules)
{
    const auto report = CrashReporter::parseReport(crashReportSample(), false);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->signalNumber, SIGSEGV);
    EXPECT_EQ(report->signalName, QStringLiteral("SIGSEGV"));
    EXPECT_EQ(report->applicationVersion, QStringLiteral("3.2.0 (3200)"));
    EXPECT_EQ(report->systemVersion, QStringLiteral("Example OS 1 (Linux 6.1)"));
    ASSERT_EQ(report->frames.size(), 2u);
    EXPECT_EQ(report->frames[0].module, QStringLiteral("/opt/app/drawlume"));
    EXPECT_EQ(report->frames[0].offset, 0x1234u);
    // Offset within the file: address - mapping start + mapping file offset.
    EXPECT_EQ(report->frames[1].module, QStringLiteral("/usr/lib/lib with space.so"));
    // The second frame lies 0x1010 past its mapping's start at 0x7f0000000000, and that mapping
    // begins 0x2000 into the file, which gives 0x3010. The first mapping has file offset 0, so
    // there 0x401234 - 0x400000 is already the answer.
    EXPECT_EQ(report->frames[1].offset, 0x3010u);
    EXPECT_TRUE(report->text.startsWith(QStringLiteral("Signal: SIGSEGV (11)\nApplication: 3.2.0 (3200)\n")));
    EXPECT_TRUE(report->text.contains(QStringLiteral("drawlume+0x1234")));
    EXPECT_TRUE(report->text.contains(QStringLiteral("lib with space.so+0x3010")));
}

TEST(CrashReporterParse, DamagedReportsAreRefused)
{
    const QByteArray whole = crashReportSample();
    // Each case spoils one thing in a report that otherwise parses. replace() edits in place,
    // hence the copies that keep whole intact. Cutting 4 bytes removes exactly "end\n", and the
    // garbage is given a length because its first byte is zero and would end a C string.
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("\x00\x01\xff garbage\nend\n", 16)},
        {"truncated before the end line", whole.left(whole.size() - 4)},
        {"truncated in the frames", whole.left(whole.indexOf("frame 0x00007f"))},
        {"truncated in the memory map", whole.left(whole.indexOf("endmaps"))},
        {"wrong first line", QByteArray(whole).replace("DLCrashReport 1", "DLCrashReport 9")},
        {"no signal", QByteArray(whole).replace("signal 11 SIGSEGV\n", "")},
        {"signal out of range", QByteArray(whole).replace("signal 11", "signal 999")},
        {"two signals", crashReportSample("signal 6 SIGABRT\n")},
        {"bad address", QByteArray(whole).replace("frame 0x0000000000401234", "frame 0xZZ")},
        {"unknown line", crashReportSample("something else\n")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(CrashReporter::parseReport(c.data, false)) << c.what;
}

TEST(CrashReporterFiles, PendingLoadAndPurge)
{
    QTemporaryDir dir;
    CrashReporter reporter(dir.filePath(QStringLiteral("reports/crash.txt")), QStringLiteral("1"), QStringLiteral("os"));
    EXPECT_FALSE(reporter.hasPendingReport());
    EXPECT_FALSE(reporter.loadPendingReport());
    // Until here even the report's folder was missing, and both queries above had to cope with
    // that.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("reports"))));
    QFile file(reporter.reportPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(crashReportSample());
    file.close();
    EXPECT_TRUE(reporter.hasPendingReport());
    EXPECT_EQ(reporter.loadPendingReport(), crashReportSample());
    reporter.purgePendingReport();
    EXPECT_FALSE(reporter.hasPendingReport());
}

// Each fatal signal, raised in a child process with the reporter enabled,
// leaves a complete report that names it; the child still dies of the signal.
TEST(CrashReporterDeathTest, FatalSignalsLeaveAReport)
{
    // The fast style forks and carries on from the statement, so the child shares the temporary
    // folder chosen below. A style that runs the test afresh would pick another folder, and the
    // parent would find no report.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("crash.txt"));
        // The report is made of lines, so a line break inside the system name has to become a
        // space, as the check on systemVersion below expects.
        CrashReporter reporter(path, QStringLiteral("3.2.0 (3200)"), QStringLiteral("Test OS\nwith a line break"));
        // Enabling happens inside the statement, so the handlers are set in the child and not in
        // the test process. Exit code 3 is reached if enabling fails or the raise returns, and it
        // fails the KilledBySignal check.
        EXPECT_EXIT(
            {
                if (reporter.enable())
                    std::raise(signalNumber);
                std::_Exit(3);
            },
            ::testing::KilledBySignal(signalNumber), "");
        ASSERT_TRUE(reporter.hasPendingReport()) << signalNumber;
        const auto data = reporter.loadPendingReport();
        ASSERT_TRUE(data);
        const auto report = CrashReporter::parseReport(*data, false);
        ASSERT_TRUE(report) << data->toStdString();
        EXPECT_EQ(report->signalNumber, signalNumber);
        EXPECT_EQ(report->signalName, CrashReporter::signalName(signalNumber));
        EXPECT_EQ(report->applicationVersion, QStringLiteral("3.2.0 (3200)"));
        EXPECT_EQ(report->systemVersion, QStringLiteral("Test OS with a line break"));
        EXPECT_FALSE(report->frames.empty());
        reporter.purgePendingReport();
        EXPECT_FALSE(reporter.hasPendingReport());
    }
}

// A run that ends normally leaves no report behind, only the scratch file,
// which the next purge removes.
TEST(CrashReporterDeathTest, NormalExitLeavesNoReport)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    CrashReporter reporter(dir.filePath(QStringLiteral("crash.txt")), QStringLiteral("1"), QStringLiteral("os"));
    // The exit code carries the result of enable() to the parent: 0 if it worked, 1 if not.
    EXPECT_EXIT(std::_Exit(reporter.enable() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(reporter.hasPendingReport());
    reporter.purgePendingReport();
    EXPECT_FALSE(QFile::exists(reporter.reportPath() + QStringLiteral(".partial")));
}
