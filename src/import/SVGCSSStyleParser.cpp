/*
 * Turns CSS text into rules and declarations, and tests whether a rule applies to an element.
 * parseCSS cuts a sheet into blocks and makes one rule per comma-separated selector; each rule
 * splits its selector once, on construction, and matching then only compares the stored parts.
 * Sheets and inline styles share parseCSSProperties, so both get the same lower-casing and the
 * same treatment of url references.
 */
#include "import/SVGCSSStyleParser.h"

#include "import/SVGScanner.h"

SVGCSSStyle::SVGCSSStyle(const QString& pattern, const SVGAttributes& properties)
    : m_pattern(pattern), m_properties(properties)
{
    m_isSupported = parsePatternToIvars();
}

bool SVGCSSStyle::parsePatternToIvars()
{
    if (m_pattern.isEmpty())
        return true;
    for (QChar c : m_pattern)
        if (c.isSpace() || c == u'>' || c == u'+' || c == u':' || c == u'[')
            return false;
    // name, then ".class" and "#identifier" parts, at most one of each.
    qsizetype i = 0;
    // For "rect.big#a1" the name stops at the dot, giving "rect"; the loop below then takes "big"
    // as the class and "a1" as the identifier. The two parts may come in either order.
    const qsizetype n = m_pattern.size();
    while (i < n && m_pattern[i] != u'.' && m_pattern[i] != u'#')
        ++i;
    const QString name = m_pattern.first(i);
    // "*" is stored as an empty type, which matchesElementType reads as no condition, just as for
    // ".big" without a name.
    m_type = name == u"*" ? QString() : name;
    bool haveClass = false;
    bool haveIdentifier = false;
    while (i < n) {
        const QChar separator = m_pattern[i++];
        const qsizetype start = i;
        while (i < n && m_pattern[i] != u'.' && m_pattern[i] != u'#')
            ++i;
        const QString part = m_pattern.mid(start, i - start);
        if (separator == u'.') {
            if (haveClass)
                return false;
            haveClass = true;
            m_elementClass = part;
        } else {
            if (haveIdentifier)
                return false;
            haveIdentifier = true;
            m_identifier = part;
        }
    }
    return true;
}

bool SVGCSSStyle::matchesElementType(QStringView type, const QStringList& classes, QStringView identifier) const
{
    if (!m_isSupported)
        return false;
    if (!m_type.isEmpty() && m_type != type)
        return false;
    if (!m_elementClass.isEmpty() && !classes.contains(m_elementClass))
        return false;
    if (!m_identifier.isEmpty() && m_identifier != identifier)
        return false;
    return true;
}

std::vector<SVGCSSStyle> SVGCSSStyleParser::parseCSS(QStringView text)
{
    std::vector<SVGCSSStyle> rules;
    SVGScanner scanner(text, u" \t\n\r\f\v");
    QStringView selectors;
    if (!scanner.scanUpToAnyOf(u"{", &selectors))
        return rules;
    while (true) {
        if (scanner.isAtEnd())
            break;
        scanner.advance(); // "{"
        QStringView declarations;
        scanner.scanUpToAnyOf(u"}", &declarations);
        scanner.advance(); // "}"
        // "a, .b { fill: red }" gives the rules "a" and ".b", each with its own copy of the
        // declarations.
        for (QStringView piece : selectors.split(u','))
            rules.emplace_back(canonizedString(piece), parseCSSProperties(declarations));
        if (!scanner.scanUpToAnyOf(u"{", &selectors))
            break;
    }
    return rules;
}

SVGAttributes SVGCSSStyleParser::parseInlineCSS(QStringView text)
{
    return parseCSSProperties(text);
}

SVGAttributes SVGCSSStyleParser::parseCSSProperties(QStringView text)
{
    SVGAttributes properties;
    for (QStringView piece : text.split(u';')) {
        if (canonizedString(piece).isEmpty())
            continue;
        const qsizetype colon = piece.indexOf(u':');
        if (colon < 0 || piece.indexOf(u':', colon + 1) >= 0)
            continue;
        properties.insert(canonizedString(piece.first(colon)), canonizedValue(piece.mid(colon + 1)));
    }
    return properties;
}

QString SVGCSSStyleParser::canonizedString(QStringView text)
{
    return text.toString().toLower().trimmed();
}

QString SVGCSSStyleParser::canonizedValue(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    QString result;
    result.reserve(trimmed.size());
    qsizetype i = 0;
    // " URL(#GradA) RED " becomes "url(#GradA) red": the text up to and including "url(" is
    // lower-cased, "#GradA" is copied as it stands, and the next pass lower-cases ") RED".
    while (i < trimmed.size()) {
        const qsizetype url = trimmed.indexOf(u"url(", i, Qt::CaseInsensitive);
        if (url < 0) {
            result += trimmed.mid(i).toString().toLower();
            break;
        }
        result += trimmed.mid(i, url + 4 - i).toString().toLower();
        qsizetype close = trimmed.indexOf(u')', url + 4);
        if (close < 0)
            close = trimmed.size();
        result += trimmed.mid(url + 4, close - (url + 4));
        // Left on the ")" itself, which the next pass copies. Since close is at least url + 4,
        // each pass moves forward and the loop ends.
        i = close;
    }
    return result;
}
