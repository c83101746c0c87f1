#pragma once
// The rule engine's string helpers: used by the printer, by tree
// descriptions and by the rule modules when they build identifiers and
// string literals. Each returns a new text and never changes its argument.
//
// Lines end at LF, CR, CR LF, U+0085 (next line), U+2028 (line separator)
// and U+2029 (paragraph separator); the literal escaping shared with tree
// descriptions lives in core (rulegraft/core/DGStringHelpers.h) and is
// reachable here under the same namespace.

#include "rulegraft/core/DGStringHelpers.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

namespace DGStringHelpers {

// The lines of the text, terminators removed; a text ending in a terminator
// has an empty last line; the empty text has no lines.
QStringList lines(QStringView text);
// The lines joined by single spaces.
QString singleLineString(QStringView text);
// The text `count` times; 0 gives the empty text. A negative count (or one
// too large for a text to hold) is reported as "Repeat count <n> is
// ridiculous." and gives the empty text.
QString stringByRepeating(QStringView text, std::int64_t count);
// The first UTF-16 unit replaced by its title-case (lower-case) mapping, the
// rest unchanged; the empty text stays empty. Unlike foundation's
// capitalisation this maps by Unicode's title case ("ǆa" gives "ǅa").
QString stringWithCapitalizedFirstLetter(QStringView text);
QString stringWithDecapitalizedFirstLetter(QStringView text);
// Unpaired surrogates, non-characters and unassigned code points of the BMP
// become U+FFFD; a valid surrogate pair is kept as it is.
QString stringWithFixedCharacters(QStringView text);
// Every backslash doubled.
QString stringWithEscapedBackslash(QStringView text);
// Every double quote preceded by a backslash.
QString stringWithEscapedQuotes(QStringView text);
// Every tab written as a backslash and "t".
QString stringWithEscapedTabs(QStringView text);
// The lines joined by a backslash and "n" (a CR LF pair gives one escape).
QString stringWithEscapedNewLines(QStringView text);
// Swift string literals escape exactly as Objective-C ones.
inline QString escapedStringForSwift(QStringView text) { return escapedStringForObjectiveC(text); }

} // namespace DGStringHelpers
