#pragma once
// String helpers of the rule engine shared by tree descriptions and the printer.

#include <QString>
#include <QStringView>

namespace DGStringHelpers {

// The text as the inside of a string literal: backslashes doubled, double
// quotes and tabs escaped, then the lines (split at LF, CR, CR LF, U+0085,
// U+2028, U+2029; a final break gives a last empty line) joined by "\n"
// written as a backslash and "n". Nothing else is escaped.
QString escapedStringForObjectiveC(QStringView text);

} // namespace DGStringHelpers
