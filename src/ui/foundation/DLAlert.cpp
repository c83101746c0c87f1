/*
 * Builds a critical alert from an error; an empty reason or suggestion is left out before joining,
 * so no stray space is added to the informative text.
 */
#include "ui/foundation/DLAlert.h"

#include <QStringList>

DLAlert DLAlert::alertWithError(const platform::Error& error)
{
    DLAlert alert;
    alert.setAlertStyle(Style::Critical);
    alert.setMessageText(error.localizedDescription);
    QStringList parts;
    if (!error.localizedFailureReason.isEmpty())
        parts << error.localizedFailureReason;
    if (!error.localizedRecoverySuggestion.isEmpty())
        parts << error.localizedRecoverySuggestion;
    alert.setInformativeText(parts.join(QLatin1Char(' ')));
    alert.addButtonWithTitle(QStringLiteral("OK"));
    return alert;
}
