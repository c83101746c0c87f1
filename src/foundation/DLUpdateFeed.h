#pragma once
// The update feed: a small JSON object naming the newest release,
//   {"version": "3.3.0", "build": 3300, "download": "https://..."}
// "build" is a positive integer (a number, or text of digits); "download"
// is the page where the release can be fetched (https only).

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

struct DLUpdateFeed {
    QString version;
    qint64 build = 0;
    QUrl downloadPage;
};

// No value: the data is not such a feed (bad JSON, missing or wrong fields,
// more than 64 KiB).
std::optional<DLUpdateFeed> DLParseUpdateFeed(const QByteArray& data);
