/*
 * Reads a service address from the user defaults and passes it through one check, so callers get
 * either an allowed address or an empty QUrl.
 */
#include "foundation/ServiceAddress.h"

#include "platform/UserDefaults.h"

#include <QHostAddress>

bool DLServiceAddressIsAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // QHostAddress parses literal addresses only, so plain http to the name "localhost" is
    // refused.
    const QHostAddress host(url.host());
    return host == QHostAddress(QHostAddress::LocalHost) || host == QHostAddress(QHostAddress::LocalHostIPv6);
}

QUrl DLServiceAddressForKey(const QString& key)
{
    const QString text = platform::UserDefaults::standardUserDefaults().objectForKey(key).toString().trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    return DLServiceAddressIsAllowed(url) ? url : QUrl();
}
