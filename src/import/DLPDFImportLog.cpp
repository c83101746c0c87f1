/*
 * Hands each prefixed message straight to the platform log and keeps no state.
 */
#include "import/DLPDFImportLog.h"

#include "platform/Assert.h"

void DLPDFLogImportError(const QString& message)
{
    platform::logLine(QStringLiteral("PDF Import Error: ") + message);
}
