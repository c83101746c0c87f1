/*
 * Turns a Value tree into XML property list text in two passes. plistValid first walks the whole
 * tree and refuses anything the format cannot hold; only then does plistWrite append the elements
 * to one buffer, recursing with a growing indent. The writer makes no checks of its own, so it
 * must be given validated values only.
 */
#include "platform/PropertyListXML.h"

#include "platform/NumberFormat.h"
#include "platform/StackSpace.h"

#include <cmath>

namespace platform {

namespace {

// XML 1.0 holds tab, line feed, carriage return and the characters from
// U+0020 on, except the surrogate code units standing alone and U+FFFE/FFFF.
bool plistTextIsValid(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            // Steps over the low half of the pair, which the next round would otherwise reject as
            // standing alone. U+1F600, stored as D83D DE00, thus passes as one character.
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

QByteArray plistEscaped(const QString& text)
{
    QString escaped = text;
    // The ampersand goes first, or the entities added below would be escaped again: "<" would end
    // as "&amp;lt;". Quotes can stay, since the text is only placed between tags, never in an
    // attribute.
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    return escaped.toUtf8();
}

bool plistValid(const Value& value)
{
    // Checked on every level, so nesting too deep for the stack makes the value invalid instead of
    // overflowing.
    if (!stackHasRoom())
        return false;
    switch (value.type()) {
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::Data:
        return true;
    case Value::Type::String:
        return plistTextIsValid(value.toString());
    case Value::Type::Array:
        for (const Value& element : value.toArray()) {
            if (!plistValid(element))
                return false;
        }
        return true;
    case Value::Type::Dictionary:
        for (const auto& [key, element] : value.toDictionary().entries()) {
            // Keys are written as text in a key element, so a key of another type fails the whole
            // tree.
            if (key.type() != Value::Type::String || !plistTextIsValid(key.toString()) || !plistValid(element))
                return false;
        }
        return true;
    // One unsupported value anywhere makes the entire tree invalid; nothing is dropped silently.
    default:
        return false;
    }
}

// Infinities and NaN have no digits to print and get fixed words; finite numbers go through
// formatRoundTrip.
QByteArray plistReal(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "+infinity" : "-infinity";
    return formatRoundTrip(value).toLatin1();
}

// Each call writes complete lines, starting at `depth` tabs. A dictionary at depth 0 puts its keys
// and their values at one tab, and the elements of an array under a key at two.
void plistWrite(QByteArray& out, const Value& value, int depth)
{
    const QByteArray indent(depth, '\t');
    out += indent;
    switch (value.type()) {
    case Value::Type::Bool:
        out += value.toBool() ? "<true/>\n" : "<false/>\n";
        break;
    case Value::Type::Integer:
        out += "<integer>" + QByteArray::number(value.toInteger()) + "</integer>\n";
        break;
    case Value::Type::Real:
        out += "<real>" + plistReal(value.toDouble()) + "</real>\n";
        break;
    case Value::Type::String:
        out += "<string>" + plistEscaped(value.toString()) + "</string>\n";
        break;
    case Value::Type::Data:
        // Base64 contains no markup characters, so it needs no escaping.
        out += "<data>" + value.toData().toBase64() + "</data>\n";
        break;
    case Value::Type::Array:
        if (value.toArray().empty()) {
            out += "<array/>\n";
            break;
        }
        out += "<array>\n";
        for (const Value& element : value.toArray())
            plistWrite(out, element, depth + 1);
        out += indent + "</array>\n";
        break;
    case Value::Type::Dictionary:
        if (value.toDictionary().isEmpty()) {
            out += "<dict/>\n";
            break;
        }
        out += "<dict>\n";
        for (const auto& [key, element] : value.toDictionary().entries()) {
            out += indent + "\t<key>" + plistEscaped(key.toString()) + "</key>\n";
            plistWrite(out, element, depth + 1);
        }
        out += indent + "</dict>\n";
        break;
    // Not reached after plistValid, which rejects these types.
    default:
        break;
    }
}

} // namespace

bool isValidPropertyList(const Value& value) { return plistValid(value); }

std::optional<QByteArray> writeXMLPropertyList(const Value& value)
{
    // Validating before the first byte means a refused value gives nullopt, never partial output.
    if (!plistValid(value))
        return std::nullopt;
    // No document type line: readers of the format do not need it, and it
    // would only point at an outside file.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<plist version=\"1.0\">\n";
    plistWrite(out, value, 0);
    out += "</plist>\n";
    return out;
}

} // namespace platform
