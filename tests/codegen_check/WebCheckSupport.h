#pragma once
// Helpers of the checks that load written web pages in headless Chromium
// (the JavaScript canvas and HTML/CSS checks and their seeded-document
// runners): the code's files written as the export writes them, a harness
// page that shows pages in frames, and one Chromium run over a harness,
// either probed (the harness puts its result, Base64-encoded JSON, in the
// body's "data-probe" attribute) or photographed.

#include "platform/Value.h"
#include "PictureCheckSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace webcheck {

// Every resource under the folder, texts as UTF-8; the path of a file that
// could not be written, or empty.
inline QString writeResources(const platform::ValueDictionary& resources, const QString& folder)
{
    for (const auto& [key, value] : resources.entries()) {
        const QString path = folder + QLatin1Char('/') + key.toString();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return path;
        file.write(value.type() == platform::Value::Type::String ? value.toString().toUtf8() : value.toData());
    }
    return {};
}

// The console messages Chromium logged (run with logging to standard
// error): a resource that did not load, a script error.
inline QStringList consoleMessagesOf(const QString& output)
{
    QStringList messages;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral(":CONSOLE")))
            messages << line;
    return messages;
}

// A page shown in a frame of its size at (left, top) of the harness.
struct FramedPage {
    QString path;  // relative to the harness
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
};

// Places the pages in rows no wider than `width` (a page wider than that
// gets a row of its own); answers the harness's height.
inline int arrangeInRows(std::vector<FramedPage>& pages, int width)
{
    int x = 0, y = 0, rowHeight = 0;
    for (FramedPage& page : pages) {
        if (x > 0 && x + page.width > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        page.left = x;
        page.top = y;
        x += page.width;
        rowHeight = std::max(rowHeight, page.height);
    }
    return y + rowHeight;
}

// The harness page: every page in a frame of its size at its place, and
// `script` (run once everything has loaded) after them.
inline QString harnessOf(const std::vector<FramedPage>& pages, const QString& script = {})
{
    QString page = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n"
                                  "<body style=\"margin: 0px;\">\n");
    for (const FramedPage& framed : pages)
        page += QStringLiteral("<iframe src=\"%1\" width=\"%2\" height=\"%3\" style=\"border: 0; display: block; "
                               "position: absolute; left: %4px; top: %5px;\"></iframe>\n")
                    .arg(framed.path)
                    .arg(framed.width)
                    .arg(framed.height)
                    .arg(framed.left)
                    .arg(framed.top);
    if (!script.isEmpty())
        page += QStringLiteral("<script>\n") + script + QStringLiteral("</script>\n");
    return page + QStringLiteral("</body>\n</html>\n");
}

inline bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(text.toUtf8()) >= 0;
}

// Chromium's arguments for a run at the device scale, with file access
// between the harness's frames and console messages on standard error.
inline QStringList webArguments(const QString& profile, int scale)
{
    QStringList arguments = chromiumArguments(profile);
    arguments.replaceInStrings(QStringLiteral("--force-device-scale-factor=1"),
                               QStringLiteral("--force-device-scale-factor=%1").arg(scale));
    arguments << QStringLiteral("--allow-file-access-from-files") << QStringLiteral("--enable-logging=stderr")
              << QStringLiteral("--v=0");
    return arguments;
}

struct ProbeRun {
    QJsonObject probe;
    QStringList consoleMessages;
    // Empty when Chromium ran and the harness left its result.
    QString failure;
};

// Loads the harness at the device scale, lets its scripts run (virtual time)
// and reads its result.
inline ProbeRun probeInChromium(const QString& harnessPath, const QString& profile, int scale)
{
    QStringList arguments = webArguments(profile, scale);
    arguments << QStringLiteral("--virtual-time-budget=10000") << QStringLiteral("--dump-dom")
              << QUrl::fromLocalFile(harnessPath).toString();
    const ToolRun run = runTool(chromiumProgram(), arguments);
    ProbeRun result;
    result.consoleMessages = consoleMessagesOf(run.output);
    if (run.exitCode != 0) {
        result.failure = QStringLiteral("chromium exited with %1: %2").arg(run.exitCode).arg(run.output.left(2000));
        return result;
    }
    static const QRegularExpression probe(QStringLiteral("data-probe=\"([A-Za-z0-9+/=]+)\""));
    const auto match = probe.match(run.output);
    if (!match.hasMatch()) {
        result.failure = QStringLiteral("the harness left no result: ") + run.output.left(2000);
        return result;
    }
    result.probe = QJsonDocument::fromJson(QByteArray::fromBase64(match.captured(1).toLatin1())).object();
    return result;
}

struct ScreenshotRun {
    QImage picture;
    QStringList consoleMessages;
    QString failure;
};

// A screenshot over white of the harness in a window of the size (in CSS
// pixels) at the device scale.
inline ScreenshotRun screenshotInChromium(const QString& harnessPath, const QString& profile, int width, int height,
                                          int scale)
{
    const QString png = QFileInfo(harnessPath).absolutePath() + QStringLiteral("/chromium-%1x.png").arg(scale);
    QStringList arguments = webArguments(profile, scale);
    arguments << QStringLiteral("--window-size=%1,%2").arg(width).arg(height)
              << QStringLiteral("--default-background-color=ffffffff") << QStringLiteral("--screenshot=") + png
              << QUrl::fromLocalFile(harnessPath).toString();
    const ToolRun shot = runTool(chromiumProgram(), arguments);
    ScreenshotRun result;
    result.consoleMessages = consoleMessagesOf(shot.output);
    if (shot.exitCode != 0) {
        result.failure = QStringLiteral("chromium exited with %1: %2").arg(shot.exitCode).arg(shot.output.left(2000));
        return result;
    }
    result.picture = QImage(png);
    if (result.picture.isNull())
        result.failure = QStringLiteral("chromium wrote no screenshot");
    return result;
}

} // namespace webcheck
