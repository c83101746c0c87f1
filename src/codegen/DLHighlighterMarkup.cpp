// The markup (XML, HTML, SVG) and style-sheet scanners. Unlike the C-like
// scanner they start a step on the character at the scan position; each step
// leaves the position past what it consumed, or at the last character when
// the text ends inside a token (which is then mostly left uncoloured).
#include "codegen/DLHighlighter.h"

#include <algorithm>
#include <vector>

// MARK: XML

namespace {

// ASCII letters, digits, "_" and "-" count, so "stroke-width" is one name. A colon does not: the
// attribute "xlink:href" gives two name spans, "xlink" and "href", and the colon between them
// keeps the tag colour.
bool dlXmlNameCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
        || c == u'-';
}

} // namespace

DLHighlighter_XML::DLHighlighter_XML(const QString& source, const QSet<QString>& identifiers)
    : DLHighlighter(source, identifiers)
{
    const ColorTable& colors = colorDictionary();
    // The slots are looked up once here, which is why a token step can ignore the table passed to
    // it. The keys have to match the entries of colorDictionary() letter for letter.
    m_tag = slotForKey(colors, QStringLiteral("TAG_COLOR"));
    m_attribute = slotForKey(colors, QStringLiteral("ATTRIBUTE_COLOR"));
    m_value = slotForKey(colors, QStringLiteral("VALUE_COLOR"));
    m_doctype = slotForKey(colors, QStringLiteral("DOCTYPE_COLOR"));
    m_item = slotForKey(colors, QStringLiteral("INATTRIBUTEVALUE_COLOR"));
}

const DLHighlighter::ColorTable& DLHighlighter_XML::colorDictionary()
{
    static const ColorTable table = {
        {QStringLiteral("TAG_COLOR"), colorWith255(2, 69, 170)},
        {QStringLiteral("ATTRIBUTE_COLOR"), colorWith255(0, 127, 183)},
        {QStringLiteral("VALUE_COLOR"), colorWith255(93, 143, 1)},
        {QStringLiteral("DOCTYPE_COLOR"), colorWith255(153, 153, 153)},
        {QStringLiteral("INATTRIBUTEVALUE_COLOR"), colorWith255(201, 26, 55)},
    };
    return table;
}

// One step handles one tag or declaration, after passing over the text before it. An ordinary tag
// is coloured only when its ">" is found or its attribute list runs to the end of the text, so the
// early returns leave the tag in the base colour.
void DLHighlighter_XML::colorNextTokenWithColors(const ColorTable&)
{
    const qint64 last = m_count - 1;
    if (m_index < 0)
        m_index = 0;
    while (at(m_index) != u'<') {
        if (m_index >= last)
            return;
        ++m_index;
    }
    const qint64 start = m_index;

    // Declarations, comments and document types: up to the first ">".
    if (at(m_index + 1) == u'?' || at(m_index + 1) == u'!') {
        // "<!-- a > b -->" is coloured as far as "<!-- a >", and the rest is then passed over as
        // text between tags. The character is tested before the end of the text, so a ">" in the
        // last position still counts.
        while (at(m_index) != u'>') {
            if (m_index >= last)
                return;
            ++m_index;
        }
        ++m_index;
        colorSpan(start, m_index, m_doctype);
        return;
    }

    // Kept across tags so that a long file does not allocate per tag.
    std::vector<Span>& names = m_names;
    std::vector<Span>& values = m_values;
    std::vector<Span>& items = m_items;
    names.clear();
    values.clear();
    items.clear();
    // The tag name; the "/" of a closing tag is passed over.
    while (!dlXmlNameCharacter(at(m_index))) {
        if (m_index >= last)
            return;
        ++m_index;
    }
    // Taking "/" along with the name brings "<br/>" straight to its ">" without a pass through the
    // attribute loop.
    while (dlXmlNameCharacter(at(m_index)) || at(m_index) == u'/') {
        if (m_index >= last)
            return;
        ++m_index;
    }

    bool closed = at(m_index) == u'>';
    // Each turn first steps over one separator, then takes a name and, after "=", a quoted value.
    // In <a id="x"> the name ends at 2; the turn moves to 3, takes the name [3, 5) and the value
    // [6, 9) with both quotes, and finds ">" at 9.
    while (!closed) {
        if (m_index >= last)
            break; // the attribute list runs to the end of the text
        ++m_index;
        if (dlXmlNameCharacter(at(m_index))) {
            const qint64 nameStart = m_index;
            while (dlXmlNameCharacter(at(m_index)))
                ++m_index;
            names.push_back({nameStart, m_index});
        }
        if (at(m_index) == u'=') {
            ++m_index;
            while (at(m_index) != u'"') {
                if (m_index >= last)
                    return;
                ++m_index;
            }
            const qint64 valueStart = m_index;
            // With the opening quote at 0, "translate(10, 20)" has "(" at 10, so the first item
            // starts at 11 and ends at the comma, [11, 13). The next starts after the comma and
            // space, [15, 17). A comma without a space does not split.
            qint64 itemStart = -1; // inside "(…)": where the current item began
            for (;;) {
                if (m_index >= last)
                    return;
                ++m_index;
                const char16_t c = at(m_index);
                if (c == u'"')
                    break;
                if (c == u'(') {
                    itemStart = m_index + 1;
                } else if (itemStart >= 0 && c == u',' && at(m_index + 1) == u' ') {
                    items.push_back({itemStart, m_index});
                    itemStart = m_index + 2;
                } else if (itemStart >= 0 && c == u')') {
                    items.push_back({itemStart, m_index});
                    itemStart = -1;
                }
            }
            ++m_index;
            values.push_back({valueStart, m_index});
        }
        closed = at(m_index) == u'>';
    }

    if (closed)
        ++m_index; // past the ">"
    // Later spans paint over earlier ones, so the order has to stay tag, names, values, items.
    // Without a closing ">" the tag colour runs to the end of the text.
    colorSpan(start, closed ? m_index : m_count, m_tag);
    for (const auto& span : names)
        colorSpan(span.start, span.end, m_attribute);
    for (const auto& span : values)
        colorSpan(span.start, span.end, m_value);
    for (const auto& span : items)
        colorSpan(span.start, span.end, m_item);
}

// MARK: CSS

DLHighlighter_CSS::DLHighlighter_CSS(const QString& source, const QSet<QString>& identifiers)
    : DLHighlighter(source, identifiers)
{
    const ColorTable& colors = colorDictionary();
    m_number = slotForKey(colors, QStringLiteral("NUMBER_COLOR"));
    m_attribute = slotForKey(colors, QStringLiteral("ATTRIBUTE_COLOR"));
    m_query = slotForKey(colors, QStringLiteral("QUERY_COLOR"));
    m_querySelector = slotForKey(colors, QStringLiteral("QUERY_SELECTOR_COLOR"));
    m_parameter = slotForKey(colors, QStringLiteral("PARAMETER_COLOR"));
    m_unit = slotForKey(colors, QStringLiteral("UNIT_COLOR"));
    m_comment = slotForKey(colors, QStringLiteral("COMMENT_COLOR"));
}

const DLHighlighter::ColorTable& DLHighlighter_CSS::colorDictionary()
{
    static const ColorTable table = {
        {QStringLiteral("NUMBER_COLOR"), colorWith255(221, 36, 0)},
        {QStringLiteral("ATTRIBUTE_COLOR"), colorWith255(2, 69, 170)},
        {QStringLiteral("QUERY_COLOR"), colorWith255(222, 122, 49)},
        {QStringLiteral("QUERY_SELECTOR_COLOR"), colorWith255(90, 90, 90)},
        {QStringLiteral("PARAMETER_COLOR"), colorWith255(0, 116, 0)},
        {QStringLiteral("UNIT_COLOR"), colorWith255(100, 100, 100)},
        {QStringLiteral("COMMENT_COLOR"), colorWith255(100, 100, 100)},
    };
    return table;
}

// The first character after the blanks decides the kind of token. Branches that must hand over to
// another one stop on its first character: a property name stops on ":", and a value stops on ";".
void DLHighlighter_CSS::colorNextTokenWithColors(const ColorTable&)
{
    const qint64 last = m_count - 1;
    if (m_index < 0)
        m_index = 0;
    // Other blanks, such as tabs, fall to the last branch and take one step each, with the same
    // uncoloured result.
    while (at(m_index) == u' ' || at(m_index) == u'\n' || at(m_index) == u'\0') {
        if (m_index >= last)
            return;
        ++m_index;
    }
    const char16_t ch = at(m_index);
    const qint64 start = m_index;
    if (ch == u';' || ch == u'{' || ch == u'}') {
        ++m_index;
    } else if (ch == u'#') {
        // Passing over an id selector as a whole keeps its letters from being taken for a property
        // name. The position stops on the "{" or line feed, which the next step consumes.
        while (at(m_index) != u'{' && at(m_index) != u'\n') {
            if (m_index >= last)
                return;
            ++m_index;
        }
    } else if (ch == u'/' && at(m_index + 1) == u'*') {
        // The star of the opening may serve for the closing: "/*/" is whole.
        qint64 p = m_index + 1;
        while (!(at(p) == u'*' && at(p + 1) == u'/')) {
            if (p >= last) {
                m_index = last; // unterminated: left uncoloured
                return;
            }
            ++p;
        }
        m_index = p + 2;
        colorSpan(start, m_index, m_comment);
    } else if (isLetter(ch) || ch == u'_') {
        // In "color: red;" this colours "color" and leaves the position on ":", so the next step
        // goes to colorValue(). With no ":" before the end of the text nothing is coloured.
        while (at(m_index) != u':') {
            if (m_index >= last)
                return;
            ++m_index;
        }
        colorSpan(start, m_index, m_attribute);
    } else if (ch == u'@') {
        ++m_index;
        // No end test is needed, since at() yields a space past the text. A hyphen ends the
        // keyword: in "@font-face {" the query colour covers "@font" and the selector colour
        // "-face ".
        while (isLetter(at(m_index)) || at(m_index) == u'_')
            ++m_index;
        colorSpan(start, m_index, m_query);
        const qint64 keywordEnd = m_index;
        while (at(m_index) != u'{' && m_index < last)
            ++m_index;
        colorSpan(keywordEnd, at(m_index) == u'{' ? m_index : m_count, m_querySelector);
    } else if (ch == u':') {
        colorValue();
    } else {
        ++m_index;
    }
}

// Called on a digit or "-", both of which the loop accepts, so at least one character is consumed
// and looking back at m_index - 1 stays inside the number. The pending parameter text before the
// number is coloured first; on success the segment restarts after the number.
bool DLHighlighter_CSS::colorNumberAt(qint64* segmentStart)
{
    const qint64 last = m_count - 1;
    colorSpan(*segmentStart, m_index, m_parameter);
    const qint64 start = m_index;
    for (;;) {
        const char16_t c = at(m_index);
        if (!(isDigit(c) || isLetter(c) || c == u'%' || c == u'-' || c == u'.'))
            break;
        if (m_index >= last)
            return false;
        ++m_index;
    }
    colorSpan(start, m_index, m_number);
    // The unit is painted over the number: in "12px" the last two characters change colour, in
    // "50%" the last one. Other units, as in "2em", keep the number colour.
    if (m_index - start >= 2 && at(m_index - 2) == u'p' && at(m_index - 1) == u'x')
        colorSpan(m_index - 2, m_index, m_unit);
    if (at(m_index - 1) == u'%')
        colorSpan(m_index - 1, m_index, m_unit);
    *segmentStart = m_index;
    return true;
}

// segmentStart marks the beginning of parameter text not yet coloured. A separator, a number or
// the final ";" colours what has gathered and moves the mark. The ";" is tested before the end of
// the text, so one in the last position still closes the value.
void DLHighlighter_CSS::colorValue()
{
    const qint64 last = m_count - 1;
    ++m_index; // past the ":"
    qint64 segmentStart = m_index;
    for (;;) {
        const char16_t ch = at(m_index);
        if (ch == u';') {
            colorSpan(segmentStart, m_index, m_parameter);
            return;
        }
        if (m_index >= last)
            return;
        // The comma and the space keep the base colour. Stepping by two may land just past the
        // text, where at() yields a space and the end test returns.
        if (ch == u',' && at(m_index + 1) == u' ') {
            colorSpan(segmentStart, m_index, m_parameter);
            m_index += 2;
            segmentStart = m_index;
            continue;
        }
        // A "-" starts a number only with no letter on either side: "-5px" is a number, while the
        // hyphens of "sans-serif" and "-webkit-box" stay parameter text.
        if (isDigit(ch) || (ch == u'-' && !isLetter(at(m_index + 1)) && !isLetter(at(m_index - 1)))) {
            if (!colorNumberAt(&segmentStart))
                return;
        } else if (ch == u'(' || ch == u')') {
            colorSpan(segmentStart, m_index, m_parameter);
            ++m_index;
            segmentStart = m_index;
        } else if (ch == u'\'') {
            // A quoted string is stepped over whole; an unterminated one
            // stops at the last character like every other scan.
            ++m_index;
            // Inside the quotes a ";" does not end the value and a digit does not start a number;
            // the string stays part of the current parameter.
            while (at(m_index) != u'\'' && m_index < last)
                ++m_index;
            if (at(m_index) == u'\'')
                ++m_index;
        } else {
            ++m_index;
        }
    }
}
