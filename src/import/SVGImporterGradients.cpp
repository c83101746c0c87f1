// Gradient fills of the SVG reader: a fill that refers to a linear or radial
// gradient gets the gradient's geometry for that one object, in output
// coordinates; the gradient's stops are registered once per identifier, the
// first user fixing them (its fill opacity included).
#include "import/SVGImporter.h"

#include "import/DLImportLimits.h"
#include "import/SVGCoordinateParser.h"
#include "import/SVGTransformParser.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>

using platform::AffineTransform;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;
using platform::XMLNode;

namespace {

// The frame coordinates of a gradient: in bounding-box units every value
// is a fraction of the element box; in user space only percentages are.
struct SVGGradientFrame {
    // Box units are the default and hold when the gradient names no units. In user space the
    // origin stays at zero and the size is that of the viewport.
    bool boundingBox = true;
    Point origin;
    Size size;

    // With a box that starts at x = 10 and is 200 wide, 0.25 maps to 10 + 0.25 × 200 = 60. In user
    // space 30 stays 30, while 50 percent of a viewport 400 wide gives 200.
    double map(double value, bool percent, bool horizontal) const
    {
        if (!boundingBox && !percent)
            return value;
        return horizontal ? origin.x + value * size.width : origin.y + value * size.height;
    }
};

// A percentage is held as a fraction with the flag set, so 50 percent is {0.5, true}. The flag has
// to travel with the number, because in user space map treats the two kinds differently.
struct SVGGradientValue {
    double value = 0;
    bool percent = false;
};

// The replacement for a missing attribute goes through the same parser, so a default such as
// "100%" sets the percent flag just as text from the file would.
SVGGradientValue svgGradientValue(const SVGAttributes& attributes, QStringView key, QStringView missing)
{
    SVGGradientValue result;
    const QString* text = attributes.find(key);
    result.value = SVGCoordinateParser::parseString(text ? QStringView(*text) : missing, &result.percent);
    return result;
}

// A radius has no direction, so it is measured along both axes and the mean is taken. Scaling by 2
// and 4 turns a radius of 10 into (20 + 40) / 2 = 30. Subtracting the moved zero point keeps a
// translation out of the length.
double svgGradientLength(const AffineTransform& transform, double radius)
{
    const Point zero = transform.transformPoint({0, 0});
    const Point x = transform.transformPoint({radius, 0});
    const Point y = transform.transformPoint({0, radius});
    return (std::hypot(x.x - zero.x, x.y - zero.y) + std::hypot(y.x - zero.x, y.y - zero.y)) / 2;
}

// Used for the log line only, in the form {x1 = 0; x2 = 1}.
QString svgGradientDescription(const SVGAttributes& attributes)
{
    QStringList entries;
    for (const auto& [key, value] : attributes.entries())
        entries << key + QStringLiteral(" = ") + value;
    return QStringLiteral("{") + entries.join(QStringLiteral("; ")) + QStringLiteral("}");
}

} // namespace

// Leaves the object untouched unless the fill is a reference that leads to a linear or radial
// gradient with children. The geometry goes into the object, and the colours go into the shared
// table under the gradient's identifier.
void SVGImporter::parseGradient(const QString* fill, ValueDictionary& object, double opacity)
{
    const std::optional<QString> reference = urlReference(fill);
    if (!reference)
        return;
    const XMLNode element = nodeWithID(*reference);
    SVGAttributes attributes;
    // This fills the attributes with inherited and own values, and it may copy stops into the
    // element. Both have to happen before the test for children and before either parse method
    // reads them.
    const XMLNode resolved = resolveGradientDependences(element, attributes);
    if (resolved && resolved.hasChildren()) {
        const QString name = resolved.name().toLower();
        if (name == u"lineargradient")
            parseLinearGradient(resolved, attributes, object, opacity);
        else if (name == u"radialgradient")
            parseRadialGradient(resolved, attributes, object, opacity);
        return;
    }
    const size_t childCount = resolved ? resolved.children().size() : 0;
    platform::logLine(QStringLiteral("%1 no attributes(%2) or 0 childs(%3)")
                          .arg(*fill, svgGradientDescription(attributes))
                          .arg(childCount));
}

// Collects the attributes along the chain of references, the farthest gradient first, and returns
// the element itself, now with stops borrowed from its target if it had no children.
XMLNode SVGImporter::resolveGradientDependences(XMLNode element, SVGAttributes& attributes)
{
    const auto own = attributesFromNode(element);
    if (!own)
        return element;
    const QString href = own->value(u"href");
    // Only the part after the first # is used, and it is looked up in this document. A reference
    // without a # counts as none.
    const qsizetype hash = href.indexOf(u'#');
    if (hash < 0) {
        attributes.insertAll(*own);
        return element;
    }
    // A gradient that comes back to one being resolved gives nothing more;
    // long chains stop at the bound, counted with the other references.
    const QString targetIdentifier = href.mid(hash + 1);
    const QString identifier = own->value(u"id");
    XMLNode target;
    const int maximumChain = DLImportLimits::current().maximumReferenceChain;
    // The gradient's own identifier is not in the chain yet, so a direct reference to itself needs
    // its own test. With a → b → a, the chain holds a while b is read, so the way back to a is
    // left out and b adds only its own attributes.
    const bool repeat = targetIdentifier == identifier
                        || std::find(m_gradientChain.begin(), m_gradientChain.end(), targetIdentifier)
                               != m_gradientChain.end();
    if (repeat) {
        // the repeated reference is left out
    } else if (m_referenceDepth >= maximumChain) {
        recordLimit(QStringLiteral("References chained deeper than %1 levels were left out.").arg(maximumChain));
    } else {
        // Chain and depth are raised and lowered by hand around this one call. Keep any early
        // return out of this stretch, or later references would be refused without cause.
        m_gradientChain.push_back(identifier);
        ++m_referenceDepth;
        target = resolveGradientDependences(nodeWithID(targetIdentifier), attributes);
        --m_referenceDepth;
        m_gradientChain.pop_back();
    }
    // The own attributes go in after the target's, so a value given on this element takes the
    // place of an inherited one. That includes the id under which the stops are registered.
    attributes.insertAll(*own);
    // Stops are borrowed only by an element that has no children at all; they are never mixed with
    // its own.
    if (element.hasChildren() || !target || !target.hasChildren() || !m_xmlDocument)
        return element;
    // The element takes the target's stops for good. Copies are bounded with
    // the elements of the file, as references can ask for them again and again.
    std::vector<XMLNode> pending = target.children();
    // The target's whole subtree is counted before anything is copied, so reaching the limit
    // leaves the element without stops and not with some of them. A target with three plain stops
    // costs three.
    while (!pending.empty()) {
        const XMLNode node = pending.back();
        pending.pop_back();
        if (!admitElement())
            return element;
        for (const XMLNode& child : node.children())
            pending.push_back(child);
    }
    // Once copied, the children make the test above return early, so further uses of this gradient
    // copy nothing again. In a chain a → b → c the stops of c are copied into b first and from
    // there into a.
    m_xmlDocument->appendCopiesOfChildren(target, element);
    return element;
}

namespace {

// Any units text other than "objectboundingbox" selects user space. The viewport matters only
// there, for percentages.
SVGGradientFrame svgGradientFrame(const SVGAttributes& attributes, const ValueDictionary& object, Size viewport)
{
    SVGGradientFrame frame;
    if (const QString* units = attributes.find(u"gradientunits"))
        frame.boundingBox = units->toLower() == u"objectboundingbox";
    if (frame.boundingBox) {
        // The outline in the element's own coordinates.
        Rect box;
        if (const auto path = object.value(QStringLiteral("bezierPath")).objectAs<platform::BezierPathObject>()) {
            platform::BezierPath outline = path->bezierPath();
            // The object's outline already has its transform applied, so the inverse is used to
            // get back to the element's own coordinates. The box of a turned shape would otherwise
            // be too large, and the parse methods apply the transform to the mapped points later.
            if (const auto transform = object.value(QStringLiteral("transform")).objectAs<SVGTransformObject>())
                outline.transformUsingAffineTransform(transform->transform().inverted());
            box = outline.bounds();
        }
        frame.origin = box.origin;
        frame.size = box.size;
    } else {
        frame.size = viewport;
    }
    return frame;
}

// None means that the object carries no transform, and the gradient's points then stay as they
// are.
std::optional<AffineTransform> svgObjectTransform(const ValueDictionary& object)
{
    if (const auto transform = object.value(QStringLiteral("transform")).objectAs<SVGTransformObject>())
        return transform->transform();
    return std::nullopt;
}

} // namespace

// Points pass through three steps whose order matters: the frame, then the gradient's transform,
// then the object's transform. With the defaults and a box at (10, 20) of 100 × 50, the start is
// (10, 20) and the end (110, 20), a run from left to right.
void SVGImporter::parseLinearGradient(XMLNode element, const SVGAttributes& attributes, ValueDictionary& object,
                                      double opacity)
{
    const SVGGradientFrame frame = svgGradientFrame(attributes, object, m_currentSize);
    const SVGGradientValue x1 = svgGradientValue(attributes, u"x1", u"0");
    const SVGGradientValue y1 = svgGradientValue(attributes, u"y1", u"0");
    const SVGGradientValue x2 = svgGradientValue(attributes, u"x2", u"100%");
    const SVGGradientValue y2 = svgGradientValue(attributes, u"y2", u"0");
    Point start{frame.map(x1.value, x1.percent, true), frame.map(y1.value, y1.percent, false)};
    Point end{frame.map(x2.value, x2.percent, true), frame.map(y2.value, y2.percent, false)};
    const AffineTransform gradientTransform = SVGTransformParser::parseString(attributes.value(u"gradienttransform"));
    start = gradientTransform.transformPoint(start);
    end = gradientTransform.transformPoint(end);
    if (const auto transform = svgObjectTransform(object)) {
        start = transform->transformPoint(start);
        end = transform->transformPoint(end);
    }
    // This stands before the first insert, so geometry that cannot be drawn leaves the object's
    // entries as they were and registers no stops.
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) || !std::isfinite(end.y))
        return;
    object.insert(QStringLiteral("startX"), start.x);
    object.insert(QStringLiteral("startY"), start.y);
    object.insert(QStringLiteral("endX"), end.x);
    object.insert(QStringLiteral("endY"), end.y);
    // The fill now holds the gradient's identifier, which is the key of its entry in
    // m_gradientNames. The "gradient" entry tells readers of the list to look there and not among
    // the colours.
    object.insert(QStringLiteral("fill"), attributes.value(u"id"));
    object.insert(QStringLiteral("gradient"), QStringLiteral("linear"));
    registerGradientStops(element, attributes, opacity);
}

void SVGImporter::parseRadialGradient(XMLNode element, const SVGAttributes& attributes, ValueDictionary& object,
                                      double opacity)
{
    const SVGGradientFrame frame = svgGradientFrame(attributes, object, m_currentSize);
    // A missing centre or radius is a half (exactly, not the capped "50%").
    const auto valueOr = [&](QStringView key, SVGGradientValue missing) {
        return attributes.contains(key) ? svgGradientValue(attributes, key, u"") : missing;
    };
    const SVGGradientValue ccx = valueOr(u"cx", {0.5, true});
    const SVGGradientValue ccy = valueOr(u"cy", {0.5, true});
    const SVGGradientValue rr = valueOr(u"r", {0.5, true});
    // The focus falls back to the centre, so the centre has to be read first.
    const SVGGradientValue ffx = valueOr(u"fx", ccx);
    const SVGGradientValue ffy = valueOr(u"fy", ccy);
    Point centre{frame.map(ccx.value, ccx.percent, true), frame.map(ccy.value, ccy.percent, false)};
    Point focus{frame.map(ffx.value, ffx.percent, true), frame.map(ffy.value, ffy.percent, false)};
    double radius = rr.value;
    // The radius is a length, so the frame's origin is not added. It is scaled by the longer side:
    // in a box of 100 × 50, a radius of 0.5 becomes 50.
    if (frame.boundingBox || rr.percent)
        radius *= std::max(frame.size.width, frame.size.height);
    const AffineTransform gradientTransform = SVGTransformParser::parseString(attributes.value(u"gradienttransform"));
    centre = gradientTransform.transformPoint(centre);
    focus = gradientTransform.transformPoint(focus);
    // The output has room for one radius only, so a transform that would make an ellipse of the
    // circle is reduced to the mean of its two lengths.
    radius = svgGradientLength(gradientTransform, radius);
    if (const auto transform = svgObjectTransform(object)) {
        centre = transform->transformPoint(centre);
        focus = transform->transformPoint(focus);
        radius = svgGradientLength(*transform, radius);
    }
    // One value that is not finite is enough to give up, again before the object is changed.
    for (double value : {centre.x, centre.y, focus.x, focus.y, radius})
        if (!std::isfinite(value))
            return;
    object.insert(QStringLiteral("centerX"), centre.x);
    object.insert(QStringLiteral("centerY"), centre.y);
    object.insert(QStringLiteral("focusX"), focus.x);
    object.insert(QStringLiteral("focusY"), focus.y);
    object.insert(QStringLiteral("radius"), radius);
    object.insert(QStringLiteral("fill"), attributes.value(u"id"));
    object.insert(QStringLiteral("gradient"), QStringLiteral("radial"));
    registerGradientStops(element, attributes, opacity);
}

// Turns the stop children into two lists of equal length, colours and offsets, and registers them
// under the gradient's id. If the id is already there, nothing is read, and the opacity passed in
// has no effect.
void SVGImporter::registerGradientStops(XMLNode element, const SVGAttributes& attributes, double opacity)
{
    const QString identifier = attributes.value(u"id");
    if (m_gradientNames.contains(identifier) || !element.hasChildren())
        return;
    ValueArray colors;
    ValueArray stops;
    for (XMLNode child = element.firstChild(); child; child = child.nextSibling()) {
        if (!child.isElement() || child.name().compare(u"stop", Qt::CaseInsensitive) != 0)
            continue;
        const SVGAttributes stop = *attributesFromNode(child);
        const SVGAttributes style = SVGCSSStyleParser::parseInlineCSS(stop.value(u"style"));
        // As with clip paths, an attribute wins over the style text.
        const auto lookUp = [&](QStringView key) -> const QString* {
            if (const QString* value = stop.find(key))
                return value;
            return style.find(key);
        };
        // Offsets outside 0 … 1 have no place in a gradient: they are held
        // at its ends.
        const double offset = std::clamp(SVGCoordinateParser::parseString(stop.value(u"offset")), 0.0, 1.0);
        const QString* opacityText = lookUp(u"stop-opacity");
        double stopOpacity = opacityText ? SVGCoordinateParser::parseString(*opacityText) : 1;
        // A number above 1 is read as a percentage written without its sign: "80" becomes 0.8, and
        // with a fill opacity of 0.5 the stop ends at 0.4. A value of exactly 1 stays fully
        // opaque.
        if (stopOpacity > 1)
            stopOpacity /= 100;
        stopOpacity *= opacity;
        const QString* colorText = lookUp(u"stop-color");
        if (!colorText)
            continue;
        // Colour and offset are added together or not at all, because readers of the table match
        // the two lists by index.
        if (const auto color = parseColor(*colorText, stopOpacity)) {
            colors.push_back(Value(*color));
            stops.push_back(Value(offset));
        }
    }
    // This runs even when no stop gave a colour. The name is then taken with empty lists, and
    // later users do not read the stops again.
    registerGradientID(identifier, std::move(colors), std::move(stops));
}

void SVGImporter::registerGradientID(const QString& identifier, ValueArray colors, ValueArray stops)
{
    // One stop is a plain colour from end to end.
    if (colors.size() == 1) {
        // The stop's own offset is dropped: one colour at 0.3 becomes the same colour at 0 and at
        // 1.
        colors.push_back(colors.front());
        stops = {Value(qint64(0)), Value(qint64(1))};
    }
    ValueDictionary entry;
    entry.insert(QStringLiteral("colors"), Value(std::move(colors)));
    entry.insert(QStringLiteral("stops"), Value(std::move(stops)));
    // The entry is a dictionary with "colors" and "stops", the form in which createImageFrom reads
    // it back.
    m_gradientNames.insert(identifier, Value(std::move(entry)));
}
