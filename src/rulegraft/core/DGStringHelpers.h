#pragma once
// String helpers of the rule engine shared by tree descriptions and the
// printer. The rest of the engine's string helpers, in the same namespace,
// are in rulegraft/DGStringAdditions.h.

#include <QString>
#include <QStringView>

namespace DGStringHelpers {

// The length of the line terminator starting at `index` (2 for CR LF, 1 for
// LF, CR, U+0085, U+2028 and U+2029), 0 when none starts there. Every
// helper that splits or escapes lines uses this one definition.
inline qsizetype lineTerminatorLength(QStringView text, qsizetype index)
{
    switch (text[index].unicode()) {
    case u'\r':
        return index + 1 < text.size() && text[index + 1] == u'\n' ? 2 : 1;
    case u'\n':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return 1;
    default:
        return 0;
    }
}

// The text as the inside of a string literal: backslashes doubled, double
// quotes and tabs escaped, then the lines (split at LF, CR, CR LF, U+0085,
// U+2028, U+2029; a final break gives a last empty line) joined by "\n"
// written as a backslash and "n". Nothing else is escaped.
QString escapedStringForObjectiveC(QStringView text);

} // namespace DGStringHelpers
