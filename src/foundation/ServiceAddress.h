#pragma once
// The addresses of the maker's online services (usage events, feedback,
// update feed) are user settings, empty by default: while a setting is empty
// the service is simply not used. Only https addresses are accepted; plain
// http only to this machine's loopback addresses (127.0.0.1 and ::1).

#include <QString>
#include <QUrl>

// The settings keys.
inline const QString DLUsageEventsAddressKey = QStringLiteral("DLUsageEventsAddress");
inline const QString DLFeedbackAddressKey = QStringLiteral("DLFeedbackAddress");
inline const QString DLUpdateFeedAddressKey = QStringLiteral("DLUpdateFeedAddress");

// Whether the address may be contacted (see above).
bool DLServiceAddressIsAllowed(const QUrl& url);
// The address stored under the key in the standard user defaults; an empty
// URL when the setting is empty or the address is not allowed.
QUrl DLServiceAddressForKey(const QString& key);
