// The program itself, driven from outside with real X input (xdotool): File >
// Quit chosen with the mouse and File > Close chosen from the keyboard in the
// open menu end the program with status 0 and without a soft assertion (a
// menu or window destroyed inside its own action reports one). The same quit
// runs once under valgrind's memcheck on the program built without the
// sanitizers, where a use of freed memory inside Qt shows. Without a display
// the program runs headlessly: a file that does not open makes the exit
// status non-zero, with the reason on stderr.

#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

bool programDisplayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") && QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs a tool to its end; answers its standard output, or none when it failed.
std::optional<QString> runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000)) {
        tool.kill();
        tool.waitForFinished();
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

struct WindowFrame {
    QString id;
    QRect rect;
};

std::optional<QRect> frameOfWindow(const QString& id)
{
    const auto shell = runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    if (!shell)
        return std::nullopt;
    QRect rect;
    for (const QString& line : shell->split(QLatin1Char('\n'))) {
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QLatin1String("X=")))
            rect.moveLeft(value.toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            rect.moveTop(value.toInt());
        else if (line.startsWith(QLatin1String("WIDTH=")))
            rect.setWidth(value.toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            rect.setHeight(value.toInt());
    }
    return rect;
}

// The visible windows of the process, with their frames on the screen.
std::vector<WindowFrame> visibleWindowsOf(qint64 pid)
{
    std::vector<WindowFrame> windows;
    const auto ids = runTool(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                              QString::number(pid)});
    if (!ids)
        return windows;
    for (const QString& id : ids->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (const auto rect = frameOfWindow(id); rect && rect->width() > 1 && rect->height() > 1)
            windows.push_back({id, *rect});
    return windows;
}

void xdotool(const QStringList& arguments)
{
    EXPECT_TRUE(runTool(QStringLiteral("xdotool"), arguments)) << arguments.join(QLatin1Char(' ')).toStdString();
}

void clickAt(const QPoint& point)
{
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    QThread::msleep(150);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// Polls until `found` answers a window or the time is up.
template <typename Find>
std::optional<WindowFrame> waitForWindow(QProcess& program, int milliseconds, Find found)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds && program.state() == QProcess::Running) {
        if (auto window = found(visibleWindowsOf(program.processId())))
            return window;
        QThread::msleep(200);
    }
    return std::nullopt;
}

// One run of the program with a fresh home (no kept defaults or recent documents).
class ProgramRun {
public:
    ProgramRun(const QString& program, const QStringList& arguments, bool withDisplay)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        if (withDisplay) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        } else {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        }
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_home.path());
        process.start(program, arguments);
        process.waitForStarted();
    }
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QString home() const { return m_home.path(); }
    // Waits for the end; answers whether it came in time.
    bool finish(int milliseconds)
    {
        const bool ended = process.waitForFinished(milliseconds);
        errors += QString::fromLocal8Bit(process.readAllStandardError());
        return ended;
    }

    QProcess process;
    QString errors;

private:
    QTemporaryDir m_home;
};

// The document window of the run, once it shows.
std::optional<WindowFrame> waitForDocumentWindow(ProgramRun& run, int milliseconds)
{
    return waitForWindow(run.process, milliseconds, [](const std::vector<WindowFrame>& windows) -> std::optional<WindowFrame> {
        for (const WindowFrame& window : windows)
            if (window.rect.width() >= 400 && window.rect.height() >= 300)
                return window;
        return std::nullopt;
    });
}

// Clicks the menu bar's first menu (File) and answers its open menu.
std::optional<WindowFrame> openFileMenu(ProgramRun& run, const WindowFrame& window, int milliseconds)
{
    // The menu bar runs along the window's top; "File" is its first title.
    clickAt(window.rect.topLeft() + QPoint(18, 11));
    return waitForWindow(run.process, milliseconds, [&](const std::vector<WindowFrame>& windows) -> std::optional<WindowFrame> {
        for (const WindowFrame& shown : windows)
            if (shown.id != window.id && shown.rect.top() > window.rect.top() && shown.rect.height() > 100)
                return shown;
        return std::nullopt;
    });
}

// Chooses File > Quit with the mouse: Quit is the menu's last item.
void chooseQuit(ProgramRun& run, const WindowFrame& window, int milliseconds)
{
    const auto menu = openFileMenu(run, window, milliseconds);
    ASSERT_TRUE(menu) << "the File menu opened";
    clickAt(QPoint(menu->rect.left() + 40, menu->rect.bottom() - 12));
}

QString programPath()
{
    return QStringLiteral(DRAWLUME_PROGRAM);
}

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
