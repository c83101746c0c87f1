#pragma once
// The small CSS of SVG files: "style" attributes (declarations) and the text
// of "style" elements (rules of one simple selector each: an element name,
// a class, an identifier, or one of each combined). Nothing fails: text that
// does not fit gives fewer rules or declarations, and selectors beyond the
// simple forms give rules that never match.

#include "import/SVGAttributes.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// One rule of a style sheet; immutable.
class SVGCSSStyle {
public:
    SVGCSSStyle(const QString& pattern, const SVGAttributes& properties);

    const QString& pattern() const { return m_pattern; }
    bool isSupported() const { return m_isSupported; }
    // The element name required, or empty for any element.
    const QString& type() const { return m_type; }
    const QString& elementClass() const { return m_elementClass; }
    const QString& identifier() const { return m_identifier; }
    const SVGAttributes& properties() const { return m_properties; }

    // Names, classes and identifiers compare exactly; the selector was
    // lower-cased, so only lower-case names can match by name, class or id.
    bool matchesElementType(QStringView type, const QStringList& classes, QStringView identifier) const;

private:
    bool parsePatternToIvars();

    QString m_pattern;
    SVGAttributes m_properties;
    QString m_type;
    QString m_elementClass;
    QString m_identifier;
    bool m_isSupported = false;
};

class SVGCSSStyleParser {
public:
    // One rule per selector of each "selectors { declarations }" block, in
    // the order of the text.
    static std::vector<SVGCSSStyle> parseCSS(QStringView text);
    // The declarations of a "style" attribute.
    static SVGAttributes parseInlineCSS(QStringView text);
    // "property: value; …": names and values canonized; the text inside
    // "url(…)" keeps its case, since it names an element by identifier.
    // A later declaration replaces an earlier one; pieces with no ":" or
    // more than one are dropped.
    static SVGAttributes parseCSSProperties(QStringView text);
    // Lower-cased, then trimmed of white space and line breaks.
    static QString canonizedString(QStringView text);
    // As canonizedString, but the references inside "url(…)" keep their case.
    static QString canonizedValue(QStringView text);
};
