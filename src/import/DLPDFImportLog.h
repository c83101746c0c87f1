#pragma once
// The PDF importer's error line in the system log.

#include <QString>

// Writes "PDF Import Error: " followed by the message as one log line. Never fails.
void DLPDFLogImportError(const QString& message);
