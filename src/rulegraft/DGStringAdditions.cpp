/*
 * Splits, joins, repeats and escapes text by scanning its UTF-16 units and building a new string.
 * Splitting and joining use the same scan, which takes terminator lengths from the core helpers,
 * while the single-character escapes and the first-letter functions each pass their difference to
 * a shared static helper. No state is kept between calls. When escapes are combined, backslashes
 * must be doubled first, or those added by the other escapes would be doubled too.
 */
#include "rulegraft/DGStringAdditions.h"

#include "rulegraft/core/DGLog.h"

#include <QChar>

#include <limits>

namespace DGStringHelpers {

QStringList lines(QStringView text)
{
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A nonzero length means a line ends at i. Moving i to the terminator's last unit lets the
        // loop's ++i step past it, so CR LF ends one line: in "a\r\nb", i goes from 1 to 2, start
        // becomes 3 and the lines are "a" and "b".
        if (const qsizetype terminator = lineTerminatorLength(text, i)) {
            result.append(text.mid(start, i - start).toString());
            i += terminator - 1;
            start = i + 1;
        }
    }
    if (!text.isEmpty())
        result.append(text.mid(start).toString());
    return result;
}

// Joins the lines with a separator in one pass, without the list.
static QString dgJoinLines(QStringView text, QStringView separator)
{
    QString joined;
    joined.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const qsizetype terminator = lineTerminatorLength(text, i)) {
            joined += text.mid(start, i - start);
            joined += separator;
            i += terminator - 1;
            start = i + 1;
        }
    }
    joined += text.mid(start);
    return joined;
}

QString singleLineString(QStringView text) { return dgJoinLines(text, u" "); }

QString stringWithEscapedNewLines(QStringView text) { return dgJoinLines(text, u"\\n"); }

QString stringByRepeating(QStringView text, std::int64_t count)
{
    // A count beyond what a text can hold would fail the allocation; it is
    // as unreasonable as a negative one.
    // (A text holds fewer than 2^62 UTF-16 units on a 64-bit system.)
    constexpr std::int64_t largestText = std::int64_t(1) << 62;
    // Dividing the limit avoids a product that could overflow; a 4-unit text may repeat up to 2^60
    // times. The empty text has no size limit, so for it the test below rejects just negative
    // counts and the largest integer.
    const std::int64_t limit = text.isEmpty() ? std::numeric_limits<std::int64_t>::max()
                                              : largestText / std::int64_t(text.size());
    if (count < 0 || count == std::numeric_limits<std::int64_t>::max() || count > limit) {
        DGLogAssertionFailure(u"DGStringHelpers::stringByRepeating",
                              QStringLiteral("Repeat count %1 is ridiculous.").arg(count));
        return QString();
    }
    if (text.isEmpty() || count == 0)
        return QString();
    return text.toString().repeated(qsizetype(count));
}

static QString dgWithFirstUnit(QStringView text, char32_t (*map)(char32_t))
{
    if (text.isEmpty())
        return QString();
    QString result = text.toString();
    // One unit replaces one unit, so the length stays the same; half of a surrogate pair has no
    // case mapping and is kept.
    result[0] = QChar(char16_t(map(text[0].unicode())));
    return result;
}

QString stringWithCapitalizedFirstLetter(QStringView text)
{
    return dgWithFirstUnit(text, [](char32_t unit) { return QChar::toTitleCase(unit); });
}

QString stringWithDecapitalizedFirstLetter(QStringView text)
{
    return dgWithFirstUnit(text, [](char32_t unit) { return QChar::toLower(unit); });
}

QString stringWithFixedCharacters(QStringView text)
{
    QString fixed = text.toString();
    const qsizetype size = fixed.size();
    QChar* units = fixed.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i].unicode();
        // A valid pair is stepped over as a whole, otherwise its low half would look unpaired on
        // the next turn. D83D DE00 is kept, while DE00 alone becomes FFFD.
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < size && QChar::isLowSurrogate(units[i + 1].unicode()))
                ++i;
            else
                units[i] = QChar(QChar::ReplacementCharacter);
        } else if (QChar::isLowSurrogate(unit) || QChar::isNonCharacter(unit)
                   || QChar::category(char32_t(unit)) == QChar::Other_NotAssigned) {
            units[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return fixed;
}

// The text with every `character` preceded by a backslash (or, with a
// letter, replaced by a backslash and the letter).
static QString dgEscapeCharacter(QStringView text, QChar character, QStringView replacement)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (QChar c : text) {
        if (c == character)
            escaped += replacement;
        else
            escaped += c;
    }
    return escaped;
}

QString stringWithEscapedBackslash(QStringView text) { return dgEscapeCharacter(text, u'\\', u"\\\\"); }

QString stringWithEscapedQuotes(QStringView text) { return dgEscapeCharacter(text, u'"', u"\\\""); }

QString stringWithEscapedTabs(QStringView text) { return dgEscapeCharacter(text, u'\t', u"\\t"); }

} // namespace DGStringHelpers
