// The program itself, driven from outside with real X input (xdotool): File >
// Quit chosen with the mouse and File > Close chosen from the keyboard in the
// open menu end the program with status 0 and without a soft assertion (a
// menu or window destroyed inside its own action reports one). The same quit
// runs once under valgrind's memcheck on the program built without the
// sanitizers, where a use of freed memory inside Qt shows. Without a display
// the program runs headlessly: a file that does not open makes the exit
// status non-zero, with the reason on stderr.

#include "platform_ui_display/ProgramDriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace programdriver;

TEST(QuitThroughMenus, FileQuitChosenWithTheMouseEndsTheProgramWithStatus0)
{
    DL_REQUIRE_TOOL(programDisplayAvailable(), "an X display");
    DL_REQUIRE_PROGRAM("xdotool");
    ProgramRun run(programPath(), {}, true);
    const auto window = waitForDocumentWindow(run, 120000);
    ASSERT_TRUE(window) << "the untitled document's window showed";
    chooseQuit(run, *window, 20000);
    ASSERT_TRUE(run.finish(60000)) << "the program ended";
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QLatin1String("ASSERT FAILED"))) << run.errors.toStdString();
}

TEST(QuitThroughMenus, FileCloseOfTheOnlyWindowEndsTheProgramWithStatus0)
{
    DL_REQUIRE_TOOL(programDisplayAvailable(), "an X display");
    DL_REQUIRE_PROGRAM("xdotool");
    ProgramRun run(programPath(), {}, true);
    const auto window = waitForDocumentWindow(run, 120000);
    ASSERT_TRUE(window) << "the untitled document's window showed";
    const auto menu = openFileMenu(run, *window, 20000);
    ASSERT_TRUE(menu) << "the File menu opened";
    // New, Open…, Open Recent, then Close (the separator is skipped).
    xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
             QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(run.finish(60000)) << "the program ended with its last window";
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QLatin1String("ASSERT FAILED"))) << run.errors.toStdString();
}

TEST(QuitThroughMenus, FileQuitUnderValgrindShowsNoInvalidAccess)
{
    DL_REQUIRE_TOOL(programDisplayAvailable(), "an X display");
    DL_REQUIRE_PROGRAM("xdotool");
    DL_REQUIRE_PROGRAM("valgrind");
    const QString plain = QStringLiteral(DRAWLUME_UNSANITIZED_PROGRAM);
    ASSERT_TRUE(QFile::exists(plain))
        << plain.toStdString()
        << " is missing: build it with the target drawlume_unsanitized (it is built with everything)";
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("memcheck.log"));
    ProgramRun run(QStringLiteral("valgrind"),
                   // Uses of undefined values are left out: the software
                   // OpenGL and the X libraries report them by design.
                   {QStringLiteral("--tool=memcheck"), QStringLiteral("--error-exitcode=1"),
                    QStringLiteral("--leak-check=no"), QStringLiteral("--undef-value-errors=no"),
                    QStringLiteral("--suppressions=") + QStringLiteral(DRAWLUME_FIXTURES) +
                        QStringLiteral("/memcheck.supp"),
                    QStringLiteral("--log-file=") + log, plain},
                   true);
    const auto window = waitForDocumentWindow(run, 300000);
    ASSERT_TRUE(window) << "the untitled document's window showed";
    chooseQuit(run, *window, 60000);
    ASSERT_TRUE(run.finish(180000)) << "the program ended";
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromLocal8Bit(file.readAll());
    EXPECT_FALSE(report.contains(QLatin1String("Invalid read"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QLatin1String("Invalid write"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QLatin1String("Invalid free"))) << report.toStdString();
    EXPECT_EQ(run.process.exitCode(), 0) << report.right(4000).toStdString();
}

// Qt's windowless platforms count as no display: a window there would wait
// for ever on an alert nobody sees.
TEST(HeadlessProgram, TheOffscreenAndMinimalPlatformsRunHeadlesslyAndExit)
{
    struct Case {
        const char* name;
        bool display;  // DISPLAY kept
        QString platform;
    };
    const Case cases[] = {
        {"offscreen without a display", false, QStringLiteral("offscreen")},
        {"offscreen beside a display", true, QStringLiteral("offscreen")},
        {"offscreen with an option", false, QStringLiteral("offscreen:fontengine=freetype")},
        {"minimal", false, QStringLiteral("minimal")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.pdf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\nnot really\n");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(programPath(), {path}, c.display, {{QStringLiteral("QT_QPA_PLATFORM"), c.platform}});
        ASSERT_TRUE(run.finish(60000)) << "the program ended by itself";
        const QString out = QString::fromLocal8Bit(run.process.readAllStandardOutput());
        EXPECT_NE(run.process.exitCode(), 0);
        EXPECT_TRUE(out.contains(QLatin1String("opened 0 of 1 files"))) << out.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String("Could not open the file as PDF"))) << run.errors.toStdString();
    }
}

TEST(HeadlessProgram, AFileThatDoesNotOpenMakesTheExitStatusNonZeroAndSaysWhy)
{
    struct Case {
        QString file;
        QByteArray contents;  // empty: the file does not exist
        QString reason;
    };
    const Case cases[] = {
        {QStringLiteral("missing.drawlume"), {}, QStringLiteral("Could not open the document")},
        {QStringLiteral("damaged.pdf"), QByteArray("%PDF-1.4\nnot really\n"),
         QStringLiteral("Could not open the file as PDF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath(c.file);
        if (!c.contents.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        ProgramRun run(programPath(), {path}, false);
        ASSERT_TRUE(run.finish(120000));
        const QString out = QString::fromLocal8Bit(run.process.readAllStandardOutput());
        EXPECT_NE(run.process.exitCode(), 0);
        EXPECT_TRUE(out.contains(QLatin1String("opened 0 of 1 files"))) << out.toStdString();
        EXPECT_TRUE(run.errors.contains(c.reason)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.file)) << run.errors.toStdString();
    }
}

} // namespace
