#pragma once
// Drives the program itself from outside, as a user would: it runs with a
// fresh home, its windows are found with xdotool, and clicks, keys and the
// wheel go to the X server with xdotool. Shared by the tests that run the
// program under the test command's Xvfb.

#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace programdriver {

inline bool programDisplayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") && QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs a tool to its end; answers its standard output, or none when it failed.
inline std::optional<QString> runTool(const QString& program, const QStringList& arguments)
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

inline std::optional<QRect> frameOfWindow(const QString& id)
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
inline std::vector<WindowFrame> visibleWindowsOf(qint64 pid)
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

inline void xdotool(const QStringList& arguments)
{
    EXPECT_TRUE(runTool(QStringLiteral("xdotool"), arguments)) << arguments.join(QLatin1Char(' ')).toStdString();
}

inline void clickAt(const QPoint& point)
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
    // `environment` adds to (or, with an empty value, takes out of) the
    // program's environment after the display is set up.
    // `home` (when given) is a home kept from an earlier run, so this run
    // finds that run's defaults.
    ProgramRun(const QString& program, const QStringList& arguments, bool withDisplay,
               const std::vector<std::pair<QString, QString>>& extra = {}, const QString& home = {})
        : m_homePath(home.isEmpty() ? m_home.path() : home)
    {
        const QDir homeDir(m_homePath);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_homePath);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), homeDir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), homeDir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), homeDir.filePath(QStringLiteral("cache")));
        if (withDisplay) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        } else {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        }
        for (const auto& [name, value] : extra) {
            if (value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_homePath);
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
    QString home() const { return m_homePath; }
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
    QString m_homePath;
};

// The document window of the run, once it shows.
inline std::optional<WindowFrame> waitForDocumentWindow(ProgramRun& run, int milliseconds)
{
    return waitForWindow(run.process, milliseconds, [](const std::vector<WindowFrame>& windows) -> std::optional<WindowFrame> {
        for (const WindowFrame& window : windows)
            if (window.rect.width() >= 400 && window.rect.height() >= 300)
                return window;
        return std::nullopt;
    });
}

// Clicks the menu bar's first menu (File) and answers its open menu.
inline std::optional<WindowFrame> openFileMenu(ProgramRun& run, const WindowFrame& window, int milliseconds)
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
inline void chooseQuit(ProgramRun& run, const WindowFrame& window, int milliseconds)
{
    const auto menu = openFileMenu(run, window, milliseconds);
    ASSERT_TRUE(menu) << "the File menu opened";
    clickAt(QPoint(menu->rect.left() + 40, menu->rect.bottom() - 12));
}

// The program built with the tests; DRAWLUME_TEST_PROGRAM names another
// build of it (an older one, to see a test fail without a fix).
inline QString programPath()
{
    const QString other = qEnvironmentVariable("DRAWLUME_TEST_PROGRAM");
    return other.isEmpty() ? QStringLiteral(DRAWLUME_PROGRAM) : other;
}

} // namespace programdriver
