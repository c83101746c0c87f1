// The style step of the SVG reader: presentation attributes and CSS
// properties become the style keys of an object, colours go into the
// colour table once each and objects refer to them by identifier.
#include "import/SVGImporter.h"

#include "foundation/StringAdditions.h"
#include "import/SVGColorParser.h"
#include "import/SVGCoordinateParser.h"
#include "import/SVGScanner.h"
#include "platform/ArchivedObjects.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using platform::AffineTransform;
using platform::Color;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

bool svgStyleNearlyEqual(double a, double b)
{
    return std::fabs(a - b) < 0.001;
}

// At single precision, as the list stores widths and limits; values past
// its range are held at its largest.
double svgStyleSingle(double value)
{
    if (!std::isfinite(value))
        return 0;
    return double(float(std::clamp(value, -double(FLT_MAX), double(FLT_MAX))));
}

} // namespace

double SVGImporter::averageScale(const AffineTransform& transform)
{
    // m11 = a, m12 = b, m21 = c, m22 = d.
    return (std::sqrt(transform.a * transform.a + transform.c * transform.c)
            + std::sqrt(transform.b * transform.b + transform.d * transform.d))
           / 2;
}

std::optional<QString> SVGImporter::urlReference(const QString* text)
{
    if (!text)
        return std::nullopt;
    const qsizetype hash = text->indexOf(u'#');
    if (hash < 0)
        return std::nullopt;
    qsizetype end = text->indexOf(u')', hash + 1);
    if (end < 0)
        end = text->size();
    if (end == hash + 1)
        return std::nullopt;
    return text->mid(hash + 1, end - hash - 1);
}

std::optional<QString> SVGImporter::registerColor(const std::optional<Color>& color)
{
    if (!color)
        return std::nullopt;
    if (const auto known = m_colorIdentifiers.find(*color); known != m_colorIdentifiers.end())
        return known->second;
    const QString identifier = QStringLiteral("color%1").arg(m_colorCounter++);
    m_colorIdentifiers.emplace(*color, identifier);
    m_colorNames.insert(identifier, Value(std::make_shared<platform::ColorObject>(*color)));
    return identifier;
}

std::optional<QString> SVGImporter::parseColor(const QString& text, double opacity)
{
    // Keywords at full opacity keep their name, unless an equal colour is
    // already in the table: then they share its identifier.
    if (const auto keyword = SVGColorParser::parseSystemColorString(text);
        keyword && svgStyleNearlyEqual(opacity, 1) && !m_colorIdentifiers.contains(*keyword)) {
        const QString identifier = text + QStringLiteral("Color");
        m_colorIdentifiers.emplace(*keyword, identifier);
        m_colorNames.insert(identifier, Value(std::make_shared<platform::ColorObject>(*keyword)));
        return identifier;
    }
    if (text.startsWith(u"url"))
        return std::nullopt;
    const auto color = SVGColorParser::parseString(text);
    if (!color)
        return std::nullopt;
    return registerColor(color->colorWithAlphaComponent(opacity));
}

ValueArray SVGImporter::parseAttributes(const SVGAttributes& attributes, ValueDictionary object,
                                        const AffineTransform& transformation)
{
    if (!admitDrawnElement())
        return {};
    // An inline style (the element's own, or inherited as text from its
    // nearest ancestor with one) is asked first, the merged attributes second.
    const SVGAttributes inlineStyle = SVGCSSStyleParser::parseInlineCSS(attributes.value(u"style"));
    const auto lookUp = [&](QStringView key) -> const QString* {
        if (const QString* value = inlineStyle.find(key))
            return value;
        return attributes.find(key);
    };

    const QString* fillText = lookUp(u"fill");
    QString fill;
    bool wantsFill = false;
    if (!object.contains(QStringLiteral("fill-image"))) {
        fill = fillText && !fillText->isEmpty() ? *fillText : QStringLiteral("black");
        wantsFill = fill.compare(u"none", Qt::CaseInsensitive) != 0;
    }
    const double fillOpacity = opacityFromString(lookUp(u"fill-opacity"));

    const QString* strokeText = lookUp(u"stroke");
    const QString* strokeWidthText = lookUp(u"stroke-width");
    const bool wantsStroke =
        strokeText && !strokeText->isEmpty() && strokeText->compare(u"none", Qt::CaseInsensitive) != 0;
    const double strokeOpacity = opacityFromString(lookUp(u"stroke-opacity"));

    object.insert(QStringLiteral("opacity"), opacityFromString(lookUp(u"opacity")));
    object.insert(QStringLiteral("blendMode"), blendModeFromCSSName(lookUp(u"mix-blend-mode")));

    std::optional<QString> fillIdentifier;
    if (wantsFill)
        fillIdentifier = parseColor(foundation::stringForComparision(fill), fillOpacity);
    std::optional<QString> strokeIdentifier;
    if (wantsStroke)
        strokeIdentifier = parseColor(foundation::stringForComparision(*strokeText), strokeOpacity);

    for (const char16_t* key : {u"fill-rule", u"stroke-linecap", u"stroke-linejoin"})
        if (const QString* value = lookUp(key))
            object.insert(QString::fromUtf16(key), value->toLower());

    double miterLimit = 4;
    if (const QString* text = lookUp(u"stroke-miterlimit")) {
        double value = 0;
        SVGScanner scanner(*text, u" \t\n\r");
        if (scanner.scanDouble(&value))
            miterLimit = svgStyleSingle(value);
    }
    object.insert(QStringLiteral("stroke-miterlimit"), miterLimit);

    double strokeWidth = strokeWidthText ? SVGCoordinateParser::parseString(*strokeWidthText) : 0;
    const std::optional<QString> clip = urlReference(attributes.find(u"clip-path"));

    // A fill that is no colour may refer to a gradient.
    if (!fillIdentifier)
        parseGradient(fillText, object, fillOpacity);

    if (strokeIdentifier)
        object.insert(QStringLiteral("stroke"), *strokeIdentifier);
    if (fillIdentifier)
        object.insert(QStringLiteral("fill"), *fillIdentifier);

    if (strokeWidthText) {
        if (const auto transform = object.value(QStringLiteral("transform")).objectAs<SVGTransformObject>()) {
            // Thin strokes stay visible when the drawing is scaled down.
            strokeWidth = std::max(0.5, strokeWidth * averageScale(transform->transform()));
        }
        strokeWidth = svgStyleSingle(strokeWidth);
        object.insert(QStringLiteral("strokeWidth"), strokeWidth);
    }
    if (strokeText && (strokeWidth < 0 || svgStyleNearlyEqual(strokeWidth, 0)))
        object.insert(QStringLiteral("strokeWidth"), 1.0);

    // Markers dropped at the file's bound leave the runs as they were, so
    // starts and ends still pair.
    const std::optional<QString> savedClip = m_currentClipPath;
    const bool savedInClippingGroup = m_isInClippingGroup;
    ValueArray objects = setClipTo(clip, &object, transformation);
    if (!admitEntries(int(objects.size()) + 1)) {
        m_currentClipPath = savedClip;
        m_isInClippingGroup = savedInClippingGroup;
        return {};
    }
    objects.push_back(Value(std::move(object)));
    return objects;
}
