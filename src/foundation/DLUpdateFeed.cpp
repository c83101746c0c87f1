/*
 * Turns JSON bytes into a feed by checking version, build and download page in turn and giving up
 * at the first failure, so the caller gets a completely filled value or none.
 */
#include "foundation/DLUpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

std::optional<DLUpdateFeed> DLParseUpdateFeed(const QByteArray& data)
{
    if (data.size() > 64 * 1024)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    DLUpdateFeed feed;
    const QJsonValue version = object.value(QStringLiteral("version"));
    if (!version.isString())
        return std::nullopt;
    // Trimmed before the checks, so a version of blanks alone counts as empty.
    feed.version = version.toString().trimmed();
    if (feed.version.isEmpty() || feed.version.size() > 64)
        return std::nullopt;
    const QJsonValue build = object.value(QStringLiteral("build"));
    if (build.isDouble()) {
        const double number = build.toDouble();
        // Up to 9.0e15, below 2^53, a double holds every integer exactly, so the conversion to
        // qint64 loses nothing; 3300.5 fails the floor test.
        if (!std::isfinite(number) || number < 1 || number > 9.0e15 || std::floor(number) != number)
            return std::nullopt;
        feed.build = qint64(number);
    } else if (build.isString()) {
        const QString text = build.toString();
        bool ok = false;
        feed.build = text.toLongLong(&ok);
        if (!ok || feed.build < 1 || text.size() > 18)
            return std::nullopt;
        // toLongLong() also accepts a sign and surrounding spaces, so "+3300" gets this far and is
        // refused here.
        for (QChar c : text)
            if (!c.isDigit())
                return std::nullopt;
    } else {
        return std::nullopt;
    }
    const QJsonValue download = object.value(QStringLiteral("download"));
    if (!download.isString())
        return std::nullopt;
    feed.downloadPage = QUrl(download.toString(), QUrl::StrictMode);
    if (!feed.downloadPage.isValid() || feed.downloadPage.scheme() != QLatin1String("https")
        || feed.downloadPage.host().isEmpty())
        return std::nullopt;
    return feed;
}
