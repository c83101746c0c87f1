// Clip paths of the SVG reader. The drawing model clips groups only, so
// consecutive objects that share a clip are wrapped in one extra group, a
// clip run, whose start marker is followed by the clip; a group whose
// children share one clip carries it itself.
#include "import/SVGImporter.h"

#include "foundation/BezierPathBoolean.h"
#include "import/DLImportLimits.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"

#include <algorithm>

using platform::AffineTransform;
using platform::BezierPath;
using platform::Rect;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;
using platform::XMLNode;

namespace {

// A marker is an entry of class "DLGroup" whose type is "start" or "end". It holds no outline, and
// setClipTo adds an "id" to the start marker only.
ValueDictionary svgClipMarker(const char* type)
{
    ValueDictionary marker;
    marker.insert(QStringLiteral("class"), QStringLiteral("DLGroup"));
    marker.insert(QStringLiteral("type"), QString::fromLatin1(type));
    return marker;
}

// The intersection, none where the outlines do not overlap or one is empty.
BezierPath svgClipIntersection(const BezierPath& outline, const BezierPath& other)
{
    // An empty operand is answered here, before the boolean operation runs. A nested clip that
    // gives no outline therefore clips everything away; it does not leave the shape unclipped.
    if (outline.isEmpty() || other.isEmpty())
        return BezierPath();
    return foundation::pathFromIntersectionWithPath(outline, other).value_or(BezierPath());
}

} // namespace

// Returns the entries that have to stand in the list before the object, and moves the clip state
// on to match. With clip A open, a call without a clip gives an end marker. A call with clip B
// gives an end marker, a start marker and the "DLClip" entry of B. A call with A again gives
// nothing.
ValueArray SVGImporter::setClipTo(const std::optional<QString>& clip, const ValueDictionary* object,
                                  const AffineTransform& transformation)
{
    ValueArray markers;
    if (!clip && !m_currentClipPath)
        return markers;
    if (clip == m_currentClipPath)
        return markers; // the object joins the open run or the clipped group
    // Only a run opened by this method gets an end marker. While m_isInClippingGroup is false, no
    // marker is owed, and m_currentClipPath stays as it is unless a new clip replaces it below.
    if (m_currentClipPath && m_isInClippingGroup) {
        markers.push_back(Value(svgClipMarker("end")));
        m_currentClipPath.reset();
        m_isInClippingGroup = false;
    }
    if (!clip)
        return markers;
    ValueDictionary start = svgClipMarker("start");
    start.insert(QStringLiteral("id"), *clip);
    markers.push_back(Value(std::move(start)));

    // The bounds matter only to a clip in bounding-box units. Without an object, or with one that
    // has no outline, the whole current size stands in for the box.
    Rect bounds(0, 0, m_currentSize.width, m_currentSize.height);
    if (object)
        if (const auto path = object->value(QStringLiteral("bezierPath")).objectAs<platform::BezierPathObject>())
            bounds = path->bezierPath().bounds();
    ValueDictionary entry;
    entry.insert(QStringLiteral("class"), QStringLiteral("DLClip"));
    entry.insert(QStringLiteral("name"), *clip);
    // The entry is added even when parseClip gives an empty outline, so a start marker from here
    // is followed by its clip in every case.
    entry.insert(QStringLiteral("bezierPath"),
                 Value(std::make_shared<platform::BezierPathObject>(parseClip(*clip, bounds, transformation))));
    markers.push_back(Value(std::move(entry)));
    // From here the run counts as open: objects with the same clip text join it, and a later call
    // with another clip or none emits its end marker.
    m_currentClipPath = clip;
    m_isInClippingGroup = true;
    return markers;
}

// The outline is the union of what the children give, cut by the clip path that the element itself
// may refer to. An element without attributes gives an empty outline, as do a repeated reference
// and a chain that is too long.
BezierPath SVGImporter::parseClip(const QString& identifier, const Rect& bounds, const AffineTransform& transformation)
{
    const XMLNode element = nodeWithID(identifier);
    const auto attributes = attributesFromNode(element);
    if (!attributes)
        return BezierPath();
    const SVGAttributes style = SVGCSSStyleParser::parseInlineCSS(attributes->value(u"style"));
    // An attribute wins over a declaration of the same name in the style text.
    const auto lookUp = [&](QStringView key) -> const QString* {
        if (const QString* value = attributes->find(key))
            return value;
        return style.find(key);
    };
    const QString* unitsText = lookUp(u"clippathunits");
    const bool boundingBox = unitsText && unitsText->toLower() == u"objectboundingbox";
    // An outline in bounding-box units depends on the object it clips, so it is worked out anew
    // for each call. Only the other kind is taken from the table.
    if (!boundingBox)
        if (const auto cached = m_clipPathNames.constFind(identifier); cached != m_clipPathNames.constEnd())
            return cached.value();

    // A clip that comes back to one being read gives nothing; long chains
    // stop at the bound, counted with the other references.
    if (std::find(m_clipChain.begin(), m_clipChain.end(), identifier) != m_clipChain.end())
        return BezierPath();
    const int maximumChain = DLImportLimits::current().maximumReferenceChain;
    if (m_referenceDepth >= maximumChain) {
        recordLimit(QStringLiteral("References chained deeper than %1 levels were left out.").arg(maximumChain));
        return BezierPath();
    }
    // Depth, chain and size are changed only after the early returns above, and the guard undoes
    // all three on every way out from here. A return placed between these lines and the guard
    // would leave the counters wrong for later references.
    ++m_referenceDepth;
    m_clipChain.push_back(identifier);
    const platform::Size savedSize = m_currentSize;
    const auto restore = platform::ScopeGuard([&] {
        m_currentSize = savedSize;
        m_clipChain.pop_back();
        --m_referenceDepth;
    });

    AffineTransform inner = transformation;
    // For a box at (10, 20), a child point (5, 5) lands on (15, 25) before the outer
    // transformation applies.
    if (boundingBox) {
        // Percentages refer to the box and coordinates start at its corner.
        m_currentSize = bounds.size;
        inner = transformation.prepended(AffineTransform::translation(bounds.origin.x, bounds.origin.y));
    }
    BezierPath outline;
    for (XMLNode child = element.firstChild(); child && !m_stopped; child = child.nextSibling()) {
        // Each child counts towards the element limit, whether or not it gives an outline. When
        // the limit is reached, the parts read so far are kept and still go through the steps
        // below.
        if (!admitElement())
            break;
        const std::optional<BezierPath> part = parseClipNode(child, inner);
        if (!part || part->isEmpty())
            continue;
        // The first part is taken as it is, because there is nothing to unite it with. If a later
        // union fails, that part is dropped and the outline so far stands.
        if (outline.isEmpty())
            outline = *part;
        else
            outline = foundation::pathFromUnionWithPath(outline, *part).value_or(outline);
    }
    // The referenced clip gets the outline's bounds as its box and the outer transformation, not
    // the shifted one, since it works out its own shift when it uses box units.
    if (const auto clip = urlReference(lookUp(u"clip-path")))
        outline = svgClipIntersection(outline, parseClip(*clip, outline.bounds(), transformation));

    // An empty outline is not stored, so the next use reads the element again. The first outline
    // takes the plain identifier, while later ones in box units get a numbered name: with
    // m_clipCounter at 3, a second "logo" is stored as "logo 3" and the counter goes to 4.
    if (!outline.isEmpty()) {
        if (!m_clipPathNames.contains(identifier)) {
            m_clipPathNames.insert(identifier, outline);
        } else {
            m_clipPathNames.insert(identifier + QStringLiteral(" %1").arg(m_clipCounter), outline);
            ++m_clipCounter;
        }
    }
    return outline;
}

// Gives the outline of one child of a clip path, or none when the child is of no use there. The
// caller then goes on to the next child.
std::optional<BezierPath> SVGImporter::parseClipNode(XMLNode node, const AffineTransform& transformation)
{
    const auto attributes = attributesFromNode(node);
    if (!attributes)
        return std::nullopt;
    const QString name = node.name().toLower();
    // These are the reader's ordinary shape methods. Each builds a whole object, of which only the
    // "bezierPath" is used here.
    static const QHash<QString, Reader> readers = {
        {QStringLiteral("circle"), &SVGImporter::parseCircleNode},
        {QStringLiteral("ellipse"), &SVGImporter::parseEllipseNode},
        {QStringLiteral("line"), &SVGImporter::parseLineNode},
        {QStringLiteral("path"), &SVGImporter::parsePathNode},
        {QStringLiteral("polygon"), &SVGImporter::parsePolygonNode},
        {QStringLiteral("polyline"), &SVGImporter::parsePolylineNode},
        {QStringLiteral("rect"), &SVGImporter::parseRectNode},
        {QStringLiteral("image"), &SVGImporter::parseImageNode},
    };
    std::optional<BezierPath> outline;
    if (const auto reader = readers.constFind(name); reader != readers.constEnd()) {
        const auto object = (this->*reader.value())(node, *attributes, transformation);
        if (!object)
            return std::nullopt;
        const auto path = object->value(QStringLiteral("bezierPath")).objectAs<platform::BezierPathObject>();
        if (!path)
            return std::nullopt;
        outline = path->bezierPath();
    } else if (name == u"use") {
        // The drawn element's outline; the use's own place and transform
        // have no effect, and groups or further references give nothing.
        const QString href = attributes->value(u"href");
        if (href.size() <= 2)
            return std::nullopt;
        const XMLNode target = nodeWithID(href.mid(1));
        if (!target)
            return std::nullopt;
        const QString targetName = target.name().toLower();
        // As the target can be neither a group nor another use, the call below goes just one level
        // deeper and needs no entry in the reference chain.
        if (targetName == u"g" || targetName == u"use")
            return std::nullopt;
        outline = parseClipNode(target, transformation);
        if (!outline)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // For a use, this runs for the target first and then for the use itself, so the rule of the
    // use is the one that stays. Any text other than exactly "evenodd" means nonzero.
    outline->setWindingRule(attributes->value(u"clip-rule") == u"evenodd" ? platform::WindingRule::EvenOdd
                                                                          : platform::WindingRule::NonZero);
    // A clip on the target and a clip on the use both take effect, one after the other.
    if (const auto clip = urlReference(attributes->find(u"clip-path")))
        outline = svgClipIntersection(*outline, parseClip(*clip, outline->bounds(), transformation));
    return outline;
}

// The text is returned as written, without taking the identifier out of it. An attribute that is
// present wins, even over a clip in the style text.
std::optional<QString> SVGImporter::clipOfNode(XMLNode node)
{
    if (!node.isElement())
        return std::nullopt;
    if (auto clip = node.attribute(QStringLiteral("clip-path")))
        return clip;
    const SVGAttributes style =
        SVGCSSStyleParser::parseInlineCSS(node.attribute(QStringLiteral("style")).value_or(QString()));
    if (const QString* clip = style.find(u"clip-path"))
        return *clip;
    return std::nullopt;
}

// Two children with "url(#a)" give "url(#a)". A child with "url(#b)", one without a clip or a node
// that is not an element makes the answer none, and so does an empty group.
std::optional<QString> SVGImporter::getCommonClipNameInGroup(XMLNode group) const
{
    XMLNode child = group.firstChild();
    if (!child)
        return std::nullopt;
    std::optional<QString> candidate;
    for (bool first = true; child; child = child.nextSibling(), first = false) {
        // A nested group rules out a common clip even if it carries the same one.
        if (child.name().compare(u"g", Qt::CaseInsensitive) == 0)
            return std::nullopt;
        const std::optional<QString> clip = clipOfNode(child);
        if (!clip)
            return std::nullopt;
        // The first child always sets the candidate or leaves the method, so it can be read
        // without a test for the later children.
        if (first)
            candidate = clip;
        else if (*clip != *candidate)
            return std::nullopt;
    }
    return candidate;
}

bool SVGImporter::validUseInClipPath(const QString& name)
{
    // The comparison is exact, so the name has to come in lower case: "Rect" is not found.
    static const QSet<QString> names = {"text", "use", "path", "rect", "circle", "ellipse", "line", "polyline",
                                        "polygon"};
    return names.contains(name);
}

void SVGImporter::addClipRule(const QString* rule, ValueDictionary& dictionary)
{
    // The text is stored unchecked, and a missing rule is written out as "nonzero", so the entry
    // is always there.
    dictionary.insert(QStringLiteral("clip-rule"), rule ? *rule : QStringLiteral("nonzero"));
}
