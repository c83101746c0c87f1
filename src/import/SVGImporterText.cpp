// Text runs of the SVG reader: every text node inside a text
// element becomes one text rectangle. Runs of one text follow each other
// along the baseline, each starting where the previous one's measured text
// ended, unless an element places itself.
#include "import/SVGImporter.h"

#include "import/DLImportLimits.h"
#include "import/SVGCoordinateParser.h"
#include "import/SVGFontNameParser.h"
#include "import/SVGTransformParser.h"
#include "model/library/DLFont.h"
#include "platform/Assert.h"
#include "platform/Font.h"
#include "platform/StackSpace.h"
#include "platform/TextLayout.h"

#include <QSet>

#include <cmath>

using platform::AffineTransform;
using platform::Point;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;
using platform::XMLNode;

namespace {

// "bold" and "bolder" are 700, "lighter" 100, "normal" and none 400; any
// other text its leading integer (0 when it starts with none).
long svgTextWeight(const QString* text)
{
    if (!text || *text == u"normal")
        return 400;
    if (*text == u"bold" || *text == u"bolder")
        return 700;
    if (*text == u"lighter")
        return 100;
    qsizetype i = 0;
    while (i < text->size() && text->at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text->size() && (text->at(i) == u'-' || text->at(i) == u'+'))
        negative = text->at(i++) == u'-';
    long value = 0;
    for (; i < text->size() && text->at(i) >= u'0' && text->at(i) <= u'9'; ++i)
        value = std::min(value * 10 + (text->at(i).unicode() - u'0'), 1000000L);
    return negative ? -value : value;
}

// The advance of the text on one line in the catalogue font of the family,
// weight and style words at the size. Very large sizes are measured at a
// size the text layer handles and scaled, as advances grow with the size.
double svgTextAdvance(const QString& text, const QString& family, const QString& weight, const QString& style,
                      double size)
{
    if (text.isEmpty())
        return 0;
    const std::shared_ptr<DLFont> font = SVGImporter::fontOfTextRun(family, weight, style);
    if (!font)
        return 0;
    const double measuredSize = std::min(size, 1000.0);
    const platform::Font platformFont = platform::Font::fontWithName(font->fontName(), measuredSize);
    platform::ParagraphStyle paragraph;
    paragraph.alignment = platform::TextAlignment::Left;
    const platform::TextLayout layout(text, platformFont, platform::Color::blackColor(), paragraph, 0);
    return layout.usedRect().size.width * (size / measuredSize);
}

bool svgTextIsFinite(const ValueDictionary& object)
{
    for (const char* key : {"x", "y", "width", "height", "fontSize"})
        if (!std::isfinite(object.value(QString::fromLatin1(key)).toDouble()))
            return false;
    return true;
}

} // namespace

std::shared_ptr<DLFont> SVGImporter::fontOfTextRun(const QString& family, const QString& weight, const QString& style)
{
    if (!weight.isEmpty())
        return DLFont::fontByName(family, weight, style);
    // Without a weight word the lookup would take the first face holding the
    // style; a face named after the plain weight (or the style alone) comes
    // first, and the lookup's own fallbacks stay as they were.
    return DLFont::fontByName(family, style.isEmpty() ? QStringLiteral("Regular") : style, style);
}

ValueArray SVGImporter::parseTextNode(XMLNode node, const SVGAttributes& attributes, Point& origin,
                                      const AffineTransform& transformation)
{
    if (m_stopped)
        return {};
    if (node.kind() == platform::XMLNodeKind::Text) {
        const SVGAttributes& q = attributes;
        const QString family = SVGFontNameParser::parseFontFromFamily(q.value(u"font-family"));
        double fontSize =
            averageScale(transformation) * SVGCoordinateParser::parseStringResultInPercentFor(q.value(u"font-size"), 12);
        if (fontSize < 0 || std::fabs(fontSize) < 0.001)
            fontSize = 12;
        const long weight = svgTextWeight(q.find(u"font-weight"));
        const QString style = q.value(u"font-style").toLower();
        const QString text = node.value();

        double width =
            SVGCoordinateParser::parseStringResultInPercentFor(q.value(u"textlength"), m_currentSize.width);
        if (width < 0 || std::fabs(width) < 0.001)
            width = std::max(double(text.size()) * fontSize, 1.0);
        // Heavy weights are wider than their character count suggests.
        if (weight > 700)
            width *= 1.5;

        Point start = origin;
        if (const QString* dx = q.find(u"dx"))
            start.x += SVGCoordinateParser::parseStringResultInPercentFor(*dx, m_currentSize.width);
        if (const QString* dy = q.find(u"dy"))
            start.y += SVGCoordinateParser::parseStringResultInPercentFor(*dy, m_currentSize.height);
        start = transformation.transformPoint(start);

        ValueDictionary object;
        object.insert(QStringLiteral("class"), QStringLiteral("DLRectangle"));
        object.insert(QStringLiteral("id"), q.value(u"id"));
        object.insert(QStringLiteral("text"), text);
        object.insert(QStringLiteral("x"), start.x);
        object.insert(QStringLiteral("y"), start.y);
        object.insert(QStringLiteral("font"), family);
        object.insert(QStringLiteral("fontSize"), fontSize);
        if (const QString* anchor = q.find(u"text-anchor"))
            object.insert(QStringLiteral("alignment"), *anchor);
        object.insert(QStringLiteral("width"), width);
        object.insert(QStringLiteral("height"), 2 * fontSize);
        QString styleWord;
        if (style == u"italic")
            styleWord = QStringLiteral("Italic");
        else if (style == u"oblique")
            styleWord = QStringLiteral("Oblique");
        if (!styleWord.isEmpty())
            object.insert(QStringLiteral("font_style"), styleWord);
        QString weightWord;
        if (weight <= 399)
            weightWord = QStringLiteral("Light");
        else if (weight >= 401)
            weightWord = QStringLiteral("Bold");
        if (!weightWord.isEmpty())
            object.insert(QStringLiteral("font_weight"), weightWord);
        if (!svgTextIsFinite(object))
            return {};

        ValueArray objects = parseAttributes(q, std::move(object), transformation);
        // dx and dy shift this run only; the next one starts after the text.
        const double advance = svgTextAdvance(text, family, weightWord, styleWord, fontSize);
        if (std::isfinite(origin.x + advance))
            origin.x += advance;
        return objects;
    }
    if (!node.isElement())
        return {};

    const int maximumDepth = DLImportLimits::current().maximumXMLDepth;
    if (m_depth >= maximumDepth || !platform::stackHasRoom()) {
        recordLimit(QStringLiteral("Elements nested deeper than %1 levels were left out.").arg(maximumDepth));
        return {};
    }
    if (!admitElement())
        return {};
    ++m_depth;
    m_textPath.push_back(node);
    const auto leave = platform::ScopeGuard([this] {
        --m_depth;
        m_textPath.pop_back();
    });

    resolveTextReference(node);
    resolveTextReferencesIn(node);
    SVGAttributes element = attributes;
    element.insertAll(SVGCSSStyleParser::parseInlineCSS(attributes.value(u"style")));
    AffineTransform inner = transformation.prepended(SVGTransformParser::parseString(element.value(u"transform")));
    if (!inner.isFinite())
        inner = transformation;
    // Only the element's own position moves the origin, not an inherited one.
    const auto own = attributesFromNode(node);
    if (own && own->contains(u"x"))
        origin.x = SVGCoordinateParser::parseStringResultInPercentFor(element.value(u"x"), m_currentSize.width);
    if (own && own->contains(u"y"))
        origin.y = SVGCoordinateParser::parseStringResultInPercentFor(element.value(u"y"), m_currentSize.height);

    ValueArray objects;
    for (XMLNode child = node.firstChild(); child && !m_stopped; child = child.nextSibling()) {
        SVGAttributes childAttributes = element;
        if (const auto childOwn = attributesFromNode(child))
            childAttributes.insertAll(*childOwn);
        ValueArray childObjects = parseTextNode(child, childAttributes, origin, inner);
        for (Value& object : childObjects)
            objects.push_back(std::move(object));
    }
    return objects;
}

void SVGImporter::resolveTextReferencesIn(XMLNode element)
{
    for (XMLNode child = element.firstChild(); child && !m_stopped; child = child.nextSibling())
        resolveTextReference(child);
}

void SVGImporter::resolveTextReference(XMLNode tref)
{
    if (!tref.isElement() || tref.name().compare(u"tref", Qt::CaseInsensitive) != 0 || !m_xmlDocument)
        return;
    // Each reference is resolved once: one that comes back to itself, or to
    // a text that holds it, takes the text as it stands.
    if (m_resolvedTextReferences.contains(tref.identity()))
        return;
    const auto attributes = attributesFromNode(tref);
    const QString href = attributes ? attributes->value(u"href") : QString();
    if (href.size() <= 2)
        return;
    m_resolvedTextReferences.insert(tref.identity());
    const XMLNode target = nodeWithID(href.mid(1));

    QString text;
    if (target) {
        // The references inside the target first, so that chains carry their
        // text; long chains stop at the bound.
        const int maximumChain = DLImportLimits::current().maximumReferenceChain;
        if (m_referenceDepth >= maximumChain) {
            recordLimit(QStringLiteral("References chained deeper than %1 levels were left out.").arg(maximumChain));
            return;
        }
        ++m_referenceDepth;
        std::vector<XMLNode> inner;
        XMLNode node = target;
        while (node && admitElement()) {
            if (node != target && node.isElement() && node.name().compare(u"tref", Qt::CaseInsensitive) == 0)
                inner.push_back(node);
            if (XMLNode child = node.firstChild()) {
                node = child;
                continue;
            }
            while (node && node != target && !node.nextSibling())
                node = node.parent();
            if (!node || node == target)
                break;
            node = node.nextSibling();
        }
        for (const XMLNode& reference : inner)
            resolveTextReference(reference);
        --m_referenceDepth;
        if (m_stopped)
            return;
        text = target.textContent();
        const long long maximumText = DLImportLimits::current().maximumReferencedTextLength;
        if (m_referencedTextLength + text.size() > maximumText) {
            recordLimit(QStringLiteral("Text copied by references beyond %1 characters was left out.").arg(maximumText));
            return;
        }
        m_referencedTextLength += text.size();
    }

    // The content is replaced in the tree, so later readings see the text.
    // Content that holds an element being read, or that another element
    // refers to by identifier, must not disappear under the reader.
    QSet<const void*> removed;
    std::vector<XMLNode> removedElements;
    std::vector<XMLNode> pending = tref.children();
    while (!pending.empty()) {
        const XMLNode node = pending.back();
        pending.pop_back();
        removed.insert(node.identity());
        if (node.isElement())
            removedElements.push_back(node);
        for (const XMLNode& child : node.children())
            pending.push_back(child);
    }
    for (const auto* path : {&m_walkPath, &m_textPath})
        for (const XMLNode& node : *path)
            if (removed.contains(node.identity()))
                return;
    for (const XMLNode& element : removedElements)
        if (const auto identifier = element.attribute(QStringLiteral("id"));
            identifier && m_nodesForIDs.value(*identifier) == element)
            m_nodesForIDs.remove(*identifier);
    m_xmlDocument->replaceChildrenWithText(tref, text);
}
