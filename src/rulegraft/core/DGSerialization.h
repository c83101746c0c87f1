#pragma once
// Trees as property-list values, XML property lists and JSON, and the
// Desktop writer of debugging output (tree exports, profiling reports). The
// serialised forms are for inspection only: nothing in the system reads
// them back but the tests.

#include "rulegraft/core/DGTree.h"

#include "platform/Value.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Gives the bytes to write, or sets the error message (a text starting
// "Failed: ") and gives nothing.
using DGDesktopFileProducer = std::function<std::optional<QByteArray>(QString* error)>;

// Writes <name>.<extension> into the Desktop folder atomically and answers
// its path with the home folder shown as "~", or a "Failed: ..." text. An
// empty name becomes a fresh identifier, an empty extension "data"; an
// existing file is never overwritten.
QString DGWriteDesktopFile(const QString& name, const QString& extension, const DGDesktopFileProducer& producer);

// The Desktop folder: the one set here, else the user's desktop location
// when it exists; none when there is none.
std::optional<QString> DGDesktopFolder();
// Replaces the Desktop folder (tests); none goes back to the user's.
void DGSetDesktopFolder(const std::optional<QString>& folder);
