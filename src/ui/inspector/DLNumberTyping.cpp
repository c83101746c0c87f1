/*
 * Turns keystrokes, steps and drags into a number held between a minimum and a maximum, with no
 * drawing and no window. Text and value are kept apart: typing changes only m_edited, and the
 * value follows when setBeingEdited(false) parses that text, clamps the result and calls onCommit.
 * Steps and drags take the same road, by printing the new value into m_edited through
 * setObjectValue and then calling commit. That call has to come second, because commit reads the
 * text and not the value.
 */
#include "ui/inspector/DLNumberTyping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Minus infinity rather than NaN, because it compares equal to itself and lies below every finite
// minimum. If such a result reaches setValue, the clamp turns it into the minimum.
constexpr double kInvalid = -std::numeric_limits<double>::infinity();

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(QChar c) { return isDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }
bool isSeparator(QChar c) { return c == u'.' || c == u','; }

// Rounded to the nearest whole number, halves away from zero, kept in range
// of the integer the text is printed from.
qint64 roundedInteger(double value)
{
    // Infinity and NaN have no integer counterpart, and casting them to qint64 would be undefined,
    // so they print as 0.
    if (!std::isfinite(value))
        return 0;
    const double r = std::round(value);
    // The bound lies a little under 2^63 (about 9.223e18), so the cast below only sees values that
    // fit; anything from 9.2e18 up becomes the largest qint64.
    if (r >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

} // namespace

QString DLNumberTyping::stringFromValue(double value, int format)
{
    switch (format) {
    case Integer: return QString::number(roundedInteger(value));
    case Real: return QString::asprintf("%1.3f", value);  // Qt's asprintf ignores the C locale
    case Hexadecimal: {
        const qint64 n = roundedInteger(value);
        // A negative number is printed as its unsigned 64-bit pattern, so -1 gives sixteen F
        // digits.
        QString hex = n < 0 ? QString::number(quint64(n), 16) : QString::number(n, 16);
        hex = hex.toUpper();
        // Padding on the left keeps a colour at six digits: 255 becomes "FF" and then "0000FF".
        return hex.size() < 6 ? QString(6 - hex.size(), u'0') + hex : hex;
    }
    default: return QStringLiteral("error");
    }
}

double DLNumberTyping::valueFromString(const QString& string, int format)
{
    switch (format) {
    case Integer: {
        for (QChar c : string)
            if (!isDigit(c))
                return kInvalid;
        // A lone "0" is fine, but "05" is refused, so typing after a zero does not pile up digits.
        if (string.size() > 1 && string.front() == u'0')
            return kInvalid;
        return string.isEmpty() ? 0 : string.toDouble();
    }
    case Real: {
        if (!isValidRealString(string))
            return kInvalid;
        if (string.isEmpty())
            return 0;
        QString normalised = string;
        normalised.replace(u',', u'.');
        // Both separators are "." by now, so ",5" has become ".5" and leaves here as "0.5".
        if (normalised.front() == u'.')
            normalised.prepend(u'0');
        return normalised.toDouble();  // QString::toDouble reads "." whatever the locale
    }
    case Hexadecimal: {
        // The length is tested on the whole text, so the largest number that can be read is
        // FFFFFF, 16777215.
        if (string.size() > 6)
            return kInvalid;
        // The leading hexadecimal digits; none gives 0.
        qsizetype end = 0;
        while (end < string.size() && isHexDigit(string.at(end)))
            ++end;
        bool ok = false;
        const qulonglong n = string.left(end).toULongLong(&ok, 16);
        return ok ? double(n) : 0;
    }
    default: return kInvalid;
    }
}

bool DLNumberTyping::isValidRealString(const QString& string)
{
    if (string.isEmpty())
        return true;
    QString s = string;
    // This has to run before a zero is put in front of a leading separator below: "05" is refused
    // here, while ".5" passes and is then checked as "0.5".
    if (s.front() == u'0') {
        if (s.size() == 1)
            return true;
        if (!isSeparator(s.at(1)))
            return false;
    }
    if (isSeparator(s.front()))
        s.prepend(u'0');
    qsizetype i = 0;
    while (i < s.size() && isDigit(s.at(i)))
        ++i;
    // The text starts with something that is neither digit nor separator, such as "-1".
    if (i == 0)
        return false;
    if (i == s.size())
        return true;
    if (!isSeparator(s.at(i)))
        return false;
    // One separator has been used up, so only digits may follow; the second point of "1.2.3" fails
    // in this loop.
    ++i;
    for (; i < s.size(); ++i)
        if (!isDigit(s.at(i)))
            return false;
    return true;
}

bool DLNumberTyping::realStringIsTooLong(const QString& string)
{
    if (string.size() > 5)
        return true;
    qsizetype separator = string.indexOf(u'.');
    if (separator < 0)
        separator = string.indexOf(u',');
    // With "0.500" the separator is at 1, which leaves 5 - 1 - 1 = 3 decimals, just allowed.
    return separator >= 0 && string.size() - separator - 1 > 3;
}

QString DLNumberTyping::prefix() const
{
    return m_unit == HexadecimalColor ? QStringLiteral("#") : QString();
}

QString DLNumberTyping::suffix() const
{
    switch (m_unit) {
    case Percent: return QStringLiteral("\u2009%");
    case Degrees: return QStringLiteral("\u2009\u00B0");
    default: return QString();
    }
}

QString DLNumberTyping::string() const
{
    return prefix() + stringFromValue(m_value, m_format) + suffix();
}

QString DLNumberTyping::editedStringForCopy() const
{
    // The copied percentage leaves out the thin space that suffix() shows, and degrees are copied
    // as the bare number.
    switch (m_unit) {
    case Percent: return m_edited + u'%';
    case HexadecimalColor: return u'#' + m_edited;
    default: return m_edited;
    }
}

// std::clamp needs a lower bound no greater than the upper one. Taking the larger of the two
// limits ensures that, and a maximum below the minimum makes every value the minimum.
void DLNumberTyping::setValue(double value)
{
    // A NaN never enters: it reads as the minimum.
    m_value = std::isnan(value) ? m_min : std::clamp(value, m_min, std::max(m_min, m_max));
}

void DLNumberTyping::setObjectValue(double value)
{
    setValue(double(float(value)));
    // Printed from m_value, so the text shows the clamped number. setEditedString also drops the
    // selection, which is why the flag is set after it.
    setEditedString(stringFromValue(m_value, m_format));
    // A field being edited shows the new value selected, so typing replaces it.
    m_everythingSelected = m_editing;
}

void DLNumberTyping::setBeingEdited(bool editing)
{
    // Stored before onCommit runs, so the callback sees a field that is no longer being edited,
    // already holding the new value.
    m_editing = editing;
    if (editing) {
        setEditedString(stringFromValue(m_value, m_format));
        m_everythingSelected = true;
    } else {
        setValue(valueFromString(m_edited, m_format));
        if (onCommit)
            onCommit();
    }
}

void DLNumberTyping::setEditedString(const QString& string)
{
    m_edited = string;
    m_everythingSelected = false;
}

// The restart prints the value afresh, so a typed "0.5" turns into "0.500" and an out-of-range
// text into the limit it was clamped to.
void DLNumberTyping::commit()
{
    setBeingEdited(false);
    setBeingEdited(true);
}

void DLNumberTyping::endEditing()
{
    if (!m_editing)
        return;
    // An emptied field left alone keeps its value, and a text that reads as
    // the value ("0.5" for "0.500") writes nothing: a first write gives a
    // shared colour's holder a colour of its own.
    const QString shown = stringFromValue(m_value, m_format);
    // Printed forms are compared, not doubles, so a value of 1/3 shown as "0.333" is not cut down
    // to 0.333 merely because the focus passed through.
    if (!m_edited.isEmpty() && stringFromValue(valueFromString(m_edited, m_format), m_format) != shown) {
        setBeingEdited(false);
        return;
    }
    // Ends the editing without setBeingEdited(false), which would store the parsed text and call
    // onCommit.
    m_editing = false;
    setEditedString(shown);
}

// The range is checked on each partial text: with a maximum of 255, "25" takes a "5" but refuses a
// "6". While everything is selected the candidate starts from nothing, so the key replaces the
// text.
bool DLNumberTyping::appendCharacter(QChar character)
{
    const QString candidate = (m_everythingSelected ? QString() : m_edited) + character;
    const double parsed = valueFromString(candidate, m_format);
    if (parsed == kInvalid || parsed < m_min || parsed > m_max)
        return false;
    if (m_format == Real && realStringIsTooLong(candidate))
        return false;
    setEditedString(candidate);
    return true;
}

void DLNumberTyping::backwardDelete()
{
    if (m_edited.isEmpty())
        return;
    // The shortened text is not checked against the range; the clamp on commit takes care of that.
    setEditedString(m_everythingSelected ? QString() : m_edited.chopped(1));
}

DLNumberTyping::KeyResult DLNumberTyping::keyDown(Key key, QChar character, bool shift, bool option)
{
    if (key == Key::Up || key == Key::Down) {
        step(key == Key::Up, shift, option);
        return KeyResult::Handled;
    }
    if (key == Key::Left || character == QChar(25))
        return KeyResult::PreviousKeyView;
    if (key == Key::Right || character == QChar(9))
        return KeyResult::NextKeyView;
    const char16_t c = character.unicode();
    if (c == 3 || c == 10 || c == 13) {
        commit();
        return KeyResult::Handled;
    }
    if (c == 0xF728) {
        forwardDelete();
        return KeyResult::Handled;
    }
    if (c == 127) {
        backwardDelete();
        return KeyResult::Handled;
    }
    // The field already shows the colour's "#" before the digits, and people
    // type "#RRGGBB" as they write it: a "#" before any digit starts the text
    // afresh instead of being refused.
    if (c == u'#' && m_format == Hexadecimal && (m_everythingSelected || m_edited.isEmpty())) {
        setEditedString(QString());
        return KeyResult::Handled;
    }
    // Upper case matches what stringFromValue prints. In the Integer and Real formats the letters
    // A to F also get this far, and valueFromString then refuses them, which gives the beep.
    if (isDigit(character) || QStringLiteral("ABCDEFabcdef,.").contains(character))
        return appendCharacter(character.toUpper()) ? KeyResult::Handled : KeyResult::Beep;
    return KeyResult::Beep;
}

double DLNumberTyping::stepSize(bool shift, bool option) const
{
    double step = 0;
    if (m_format == Integer)
        step = 1;
    else if (m_format == Real)
        step = 0.01;
    // Shift wins when both are held. The finest real step, 0.01 / 10 = 0.001, is still visible in
    // the three printed decimals.
    if (shift)
        step *= 10;
    else if (option)
        step /= 10;
    return step;
}

void DLNumberTyping::step(bool up, bool shift, bool option)
{
    // Leaves before commit, so a hexadecimal field does not call onCommit for an arrow key.
    if (m_format == Hexadecimal)
        return;
    const double size = stepSize(shift, option);
    setObjectValue(up ? m_value + size : m_value - size);
    commit();
}

void DLNumberTyping::scroll(double deltaY, bool shift)
{
    if (shift)
        return;
    // Only the sign of the delta counts; one event is one step however large it is.
    step(deltaY >= 0);
}

void DLNumberTyping::beginDrag(double y)
{
    // Hexadecimal fields never start a drag, and dragTo then ignores the moves. Every press sets
    // the state anew.
    m_dragging = m_format != Hexadecimal;
    m_dragAnchored = false;
    m_dragStartValue = m_value;
    m_dragStartY = y;
}

void DLNumberTyping::dragTo(double y)
{
    if (!m_dragging)
        return;
    if (!m_dragAnchored) {
        if (std::abs(y - m_dragStartY) <= 10)
            return;
        m_dragAnchored = true;
        // The anchor is the point where the drag took hold, not the press, so the value does not
        // jump by the 10 points already travelled.
        m_dragAnchor = y;
    }
    // Counted from the value at the press, so rounding does not add up from move to move. With a
    // range of 0 to 100, a start value of 50 and an anchor at 211, y = 275 gives 50 + 64 * 100 /
    // 256 = 75.
    setObjectValue(m_dragStartValue + (y - m_dragAnchor) * (m_max - m_min) / 256);
    commit();
}
