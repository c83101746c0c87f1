/*
 * Turns an SVG document into a flat list of entries, in which start and end markers enclose the
 * contents of groups and nested viewports. parseXMLData resets the counters, indexes elements by
 * identifier and hands over to parseDocument, which settles the viewport and root transformation
 * and starts the walk. parseNode merges attributes and dispatches on the element name; containers
 * and references lead back into it. The current viewport size and clip state are members, so
 * methods that change them for their children restore them afterwards. Once m_stopped is set, no
 * further element is read.
 */
#include "import/SVGImporter.h"

#include "import/DLImportLimits.h"
#include "import/SVGCoordinateParser.h"
#include "import/SVGScanner.h"
#include "import/SVGTransformParser.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/StackSpace.h"


#include <cmath>

DL_DEFINE_CLASS(SVGTransformObject)

using platform::AffineTransform;
using platform::BezierPath;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;
using platform::XMLNode;

namespace {

const QString kSVGClass = QStringLiteral("class");

bool svgNearlyEqual(double a, double b)
{
    return std::fabs(a - b) < 0.001;
}

Value svgPathValue(BezierPath path)
{
    return Value(std::make_shared<platform::BezierPathObject>(std::move(path)));
}

ValueDictionary svgGroupMarker(const char* type)
{
    ValueDictionary marker;
    marker.insert(kSVGClass, QStringLiteral("DLGroup"));
    marker.insert(QStringLiteral("type"), QString::fromLatin1(type));
    return marker;
}

// Everything in the list is finite, so a transformation that overflowed
// while composing is refused where it is made.
bool svgFiniteTransform(const AffineTransform& transform)
{
    return transform.isFinite();
}

} // namespace

// A transformed rectangle is a parallelogram, and it is still a rectangle exactly when its corners
// are equally far from the centre. A skew fails that test and gives a default Rect. A rotation
// passes, but the result is the upright box around it: a 10 by 10 square turned by 45 degrees
// gives about 14.14 by 14.14.
Rect SVGTransformedRectBounds(double x, double y, double width, double height, const AffineTransform& transform)
{
    const Point corners[4] = {transform.transformPoint({x, y}), transform.transformPoint({x + width, y}),
                              transform.transformPoint({x, y + height}),
                              transform.transformPoint({x + width, y + height})};
    Point centre{0, 0};
    for (const Point& p : corners) {
        centre.x += p.x / 4;
        centre.y += p.y / 4;
    }
    const auto squaredDistance = [&](const Point& p) {
        return (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y);
    };
    const double d1 = squaredDistance(corners[0]);
    // The tolerance of 0.001 applies to squared distances, so it tightens as shapes grow: at a
    // distance of 50 from the centre, corners may differ by about 0.00001.
    for (int i = 1; i < 4; ++i)
        if (!svgNearlyEqual(squaredDistance(corners[i]), d1))
            return Rect();
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

SVGImporter::SVGImporter() = default;

// ---- bounds -----------------------------------------------------------------

void SVGImporter::recordLimit(const QString& line)
{
    // The same bound can be met by many elements in turn; its line is listed once.
    if (!m_limitsReached.contains(line))
        m_limitsReached.append(line);
}

// Callers ask for all the entries of a unit at once, such as both markers of a group, so a start
// is not listed without room for its end. With 999 of 1000 entries used, a request for 2 is
// refused and stops the walk. This is recorded as a reached limit and does not set m_failure.
bool SVGImporter::admitEntries(int count)
{
    if (m_stopped)
        return false;
    const long long limit = DLImportLimits::current().maximumObjectEntries;
    if (m_entryCount + count > limit) {
        recordLimit(QStringLiteral("The file lists more than %1 objects.").arg(limit));
        m_stopped = true;
        return false;
    }
    m_entryCount += count;
    return true;
}

bool SVGImporter::admitElement()
{
    if (m_stopped)
        return false;
    // Elements read count against the same bound as entries: references can
    // make a small file read the same elements again and again, listing
    // nothing, and that work must end too.
    const long long limit = DLImportLimits::current().maximumObjectEntries;
    // The count rises before the test: with a limit of 5 the fifth element is read and the sixth
    // stops the walk. Entries have a counter of their own, so the two do not eat into each other's
    // allowance.
    if (++m_elementCount > limit) {
        recordLimit(QStringLiteral("The file lists more than %1 objects.").arg(limit));
        m_stopped = true;
        return false;
    }
    return true;
}

// Unlike the entry bound, passing this one sets m_failure. Groups and nested viewports ask here
// too, so each counts as one graphic besides whatever it contains.
bool SVGImporter::admitDrawnElement()
{
    if (m_stopped)
        return false;
    const long long limit = DLImportLimits::current().maximumGraphicCount;
    if (++m_drawnCount > limit) {
        failAtBound(QStringLiteral("The file draws more than %1 graphics, the most one import takes.").arg(limit));
        return false;
    }
    return true;
}

bool SVGImporter::admitPathSegments(const BezierPath& path)
{
    if (m_stopped)
        return false;
    const long long limit = DLImportLimits::current().maximumPathSegments;
    // The total runs over the paths of the whole file, not over one path. It is raised before the
    // test, so the path that crosses the bound is itself refused.
    m_segmentCount += path.elementCount();
    if (m_segmentCount > limit) {
        failAtBound(QStringLiteral("The file's paths hold more than %1 segments, the most one import takes.").arg(limit));
        return false;
    }
    return true;
}

void SVGImporter::failAtBound(const QString& sentence)
{
    // The first failure is the one kept; later ones would only be consequences of going on.
    if (!m_failure)
        m_failure = sentence;
    m_stopped = true;
}

// ---- the document ------------------------------------------------------------

std::optional<ValueArray> SVGImporter::parseXMLData(const QByteArray& data, Size minimumSize)
{
    platform::XMLParseError error;
    m_xmlDocument = platform::XMLDocument::documentWithData(data, &error);
    // Both tables start with just their class entry. parseDocument puts them at the head of the
    // result.
    m_colorNames = ValueDictionary{{kSVGClass, QStringLiteral("DLColor")}};
    m_gradientNames = ValueDictionary{{kSVGClass, QStringLiteral("DLGradient")}};
    m_colorIdentifiers.clear();
    m_currentClipPath.reset();
    m_isInClippingGroup = false;
    m_textPath.clear();
    m_resolvedTextReferences.clear();
    m_referencedTextLength = 0;
    m_gradientChain.clear();
    m_clipChain.clear();
    m_clipPathNames.clear();
    m_nodesForIDs.clear();
    // parseNode does not descend into elements with these names once it reaches its last step,
    // whereas other unrecognised elements are walked through. The names are compared as written in
    // the file, not lower-cased, so their spelling matters here.
    m_knownNodes = {QStringLiteral("linearGradient"), QStringLiteral("radialGradient"), QStringLiteral("defs"),
                    QStringLiteral("clipPath")};
    m_clipCounter = 0;
    m_svgSize = minimumSize;
    m_svgTitle.reset();
    m_rootTransformation = AffineTransform();
    m_depth = 0;
    m_referenceDepth = 0;
    m_walkPath.clear();
    m_entryCount = 0;
    m_elementCount = 0;
    m_drawnCount = 0;
    m_segmentCount = 0;
    m_failure.reset();
    m_stopped = false;
    m_limitsReached.clear();
    // Tested only after the reset, so that a file that does not parse leaves no title, failure or
    // reached limits from the one before it.
    if (!m_xmlDocument) {
        platform::logLine(platform::XMLDocument::errorText(error));
        return std::nullopt;
    }
    // The index must be complete before the walk begins, since a reference may point to an element
    // further down the file.
    registerNodesWithIDsFrom(m_xmlDocument->rootElement());
    return parseDocument();
}

void SVGImporter::registerNodesWithIDsFrom(XMLNode top)
{
    // In document order without recursion: files may nest deeply. A later
    // element of the same identifier replaces an earlier one.
    XMLNode node = top;
    while (node) {
        if (node.isElement())
            if (const auto identifier = node.attribute(QStringLiteral("id")))
                m_nodesForIDs.insert(*identifier, node);
        if (XMLNode child = node.firstChild()) {
            node = child;
            continue;
        }
        // After a leaf, climb until an ancestor has a next sibling. With b holding c, and d after
        // b, the walk goes from c up to b and on to d. Reaching top ends it, so siblings of top
        // are not visited.
        while (node && node != top && !node.nextSibling())
            node = node.parent();
        if (!node || node == top)
            break;
        node = node.nextSibling();
    }
}

XMLNode SVGImporter::nodeWithID(const QString& identifier) const
{
    return m_nodesForIDs.value(identifier);
}

std::optional<SVGAttributes> SVGImporter::attributesFromNode(XMLNode node) const
{
    if (!node || !node.isElement())
        return std::nullopt;
    SVGAttributes attributes;
    // Empty values are placed first so that they replace inherited ones when parseNode merges.
    // Without them, a child with no transform of its own would take over its parent's and apply it
    // a second time.
    attributes.insert(QStringLiteral("transform"), QString());
    attributes.insert(QStringLiteral("id"), QString());
    for (const auto& [name, value] : node.attributes()) {
        QString key = name.toLower();
        // References may be written with a namespace prefix, as in "xlink:href". Both spellings
        // end up under one key, the one parseUseNode looks up.
        if (key.endsWith(u"href"))
            key = QStringLiteral("href");
        attributes.insert(key, value);
    }
    return attributes;
}

SVGAttributes SVGImporter::globalCSSAttributesForNode(XMLNode node) const
{
    SVGAttributes properties;
    if (m_globalStyles.empty())
        return properties;
    const QString name = node.name();
    const QStringList classes = node.attribute(QStringLiteral("class")).value_or(QString()).split(u' ');
    const QString identifier = node.attribute(QStringLiteral("id")).value_or(QString());
    // Rules are applied in list order, so where two matching rules set the same property the later
    // one's value stands.
    for (const SVGCSSStyle& rule : m_globalStyles)
        if (rule.matchesElementType(name, classes, identifier))
            properties.insertAll(rule.properties());
    return properties;
}

std::optional<ValueArray> SVGImporter::parseDocument()
{
    const XMLNode root = m_xmlDocument->rootElement();
    const auto rootAttributes = attributesFromNode(root);
    if (!rootAttributes)
        return std::nullopt;
    // The fallback size when the root has neither a viewBox nor lengths of its own. A viewBox
    // replaces it, and percentages are then taken of the viewBox size: with a 100 by 50 box, a
    // width of "50%" is 50 and a missing height is 50.
    double w0 = 240;
    double h0 = 120;
    if (const auto viewBox = SVGCoordinateParser::parseViewBoxNumbersForAttributes(*rootAttributes)) {
        w0 = float((*viewBox)[2]);
        h0 = float((*viewBox)[3]);
    }
    const QString widthText = rootAttributes->value(u"width");
    const QString heightText = rootAttributes->value(u"height");
    const double w = widthText.isEmpty() ? w0 : SVGCoordinateParser::parseStringResultInPercentFor(widthText, w0);
    const double h = heightText.isEmpty() ? h0 : SVGCoordinateParser::parseStringResultInPercentFor(heightText, h0);
    std::optional<AffineTransform> viewBox;
    if (w > 0 && h > 0)
        viewBox = SVGCoordinateParser::parseViewBoxForAttributes(*rootAttributes, w, h);
    // Each axis is raised separately to at least the minimum size given to parseXMLData.
    m_svgSize = Size{std::max(w, m_svgSize.width), std::max(h, m_svgSize.height)};
    m_currentSize = m_svgSize;
    AffineTransform rootTransformation;
    if (viewBox) {
        // Percentages inside the document are resolved in viewBox units, so the size is carried
        // back through the inverse: 200 wide at scale 2 becomes 100. Size and transformation are
        // adopted together or not at all; taking just one would mix two unit systems.
        const AffineTransform inverse = viewBox->inverted();
        const Size size = inverse.transformSize(m_currentSize);
        if (std::isfinite(size.width) && std::isfinite(size.height)) {
            m_currentSize = size;
            rootTransformation = *viewBox;
        }
    }
    m_rootTransformation = rootTransformation;

    ValueArray objects = parseNodeWithChildren(root, *rootAttributes, rootTransformation);
    ValueArray result;
    result.reserve(objects.size() + 2);
    // Copied after the walk, so names added during it are included. The two tables take the first
    // two places, and the drawn objects begin at index 2.
    result.push_back(Value(m_colorNames));
    result.push_back(Value(m_gradientNames));
    for (Value& object : objects)
        result.push_back(std::move(object));
    return result;
}

// ---- the walk --------------------------------------------------------------

ValueArray SVGImporter::parseNodeWithChildren(XMLNode node, const SVGAttributes& attributes,
                                              const AffineTransform& transformation)
{
    ValueArray objects;
    for (XMLNode child = node.firstChild(); child && !m_stopped; child = child.nextSibling()) {
        // Symbols met in the ordinary walk are ignored; parseUseNode passes false to have its
        // target symbol read.
        ValueArray childObjects = parseNode(child, attributes, transformation, true);
        for (Value& object : childObjects)
            objects.push_back(std::move(object));
    }
    // A clip run still open after the last child ends with the children.
    ValueArray closing = setClipTo(std::nullopt, nullptr, transformation);
    for (Value& object : closing)
        objects.push_back(std::move(object));
    return objects;
}

ValueArray SVGImporter::parseNode(XMLNode node, const SVGAttributes& inherited, const AffineTransform& transformation,
                                  bool ignoreSymbols)
{
    if (!node.isElement() || m_stopped)
        return {};
    // Deep files end in a recorded bound, never in an exhausted stack.
    const int maximumDepth = DLImportLimits::current().maximumXMLDepth;
    if (m_depth >= maximumDepth || !platform::stackHasRoom()) {
        recordLimit(QStringLiteral("Elements nested deeper than %1 levels were left out.").arg(maximumDepth));
        return {};
    }
    if (!admitElement())
        return {};
    // Depth and path change only after every refusal above, so the guard undoes exactly what was
    // done here. parseUseNode relies on the path holding the elements currently being read.
    ++m_depth;
    m_walkPath.push_back(node);
    const auto leave = platform::ScopeGuard([this] {
        --m_depth;
        m_walkPath.pop_back();
    });

    const QString name = node.name().toLower();
    SVGAttributes merged = inherited;
    // These stay with the element that sets them. A group already carries its opacity on the start
    // marker; a child that took over the same 0.5 would end up at 0.25.
    for (const char16_t* dropped : {u"opacity", u"mix-blend-mode", u"fill-opacity", u"clip-path"})
        merged.remove(QStringView(dropped));
    if (const auto own = attributesFromNode(node))
        merged.insertAll(*own);
    if (const QString* style = merged.find(u"style"))
        merged.insertAll(SVGCSSStyleParser::parseInlineCSS(*style));
    merged.insertAll(globalCSSAttributesForNode(node));

    AffineTransform current = transformation;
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
    if (const auto reader = readers.constFind(name); reader != readers.constEnd()) {
        // A reader that gives nothing does not end the matter: control goes on to the last step,
        // where the element's children may still be read in its place.
        if (auto object = (this->*reader.value())(node, merged, current))
            return parseAttributes(merged, std::move(*object), current);
    } else if (name == u"text") {
        platform::Point origin{0, 0};
        return parseTextNode(node, merged, origin, current);
    } else if (name == u"g") {
        return parseGroupNode(node, merged, current);
    } else if (name == u"use") {
        return parseUseNode(node, merged, current);
    } else if (name == u"svg") {
        // A nested viewport establishes its own coordinate system: its
        // place, size and viewBox are its own, never an ancestor's.
        SVGAttributes viewport = merged;
        const std::optional<SVGAttributes> own = attributesFromNode(node);
        for (const char16_t* key : {u"x", u"y", u"width", u"height", u"viewbox", u"preserveaspectratio"}) {
            const QStringView k(key);
            viewport.remove(k);
            if (const QString* value = own ? own->find(k) : nullptr)
                viewport.insert(k.toString(), *value);
        }
        return parseNestedSVG(node, viewport, current);
    } else if (name == u"symbol") {
        // A symbol is drawn only through a reference.
        if (ignoreSymbols)
            return {};
        // A viewport of 0 by 0 asks for the shift alone. A viewBox starting at 10, 20 moves the
        // contents by -10, -20 and leaves their scale as it is.
        if (const auto viewBox = SVGCoordinateParser::parseViewBoxForAttributes(merged, 0, 0))
            current = current.prepended(*viewBox);
    } else if (name == u"defs") {
        // Read for what it defines (styles, title, colours); nothing inside
        // is drawn, so the clip runs of the drawn objects around it go on
        // as if it were not there.
        const std::optional<QString> savedClip = m_currentClipPath;
        const bool savedInClippingGroup = m_isInClippingGroup;
        parseNodeWithChildren(node, merged, current);
        m_currentClipPath = savedClip;
        m_isInClippingGroup = savedInClippingGroup;
        return {};
    } else if (name == u"title") {
        m_svgTitle = node.textContent();
    } else if (name == u"style") {
        // Appended in document order, which globalCSSAttributesForNode depends on to let later
        // rules win.
        for (SVGCSSStyle& rule : SVGCSSStyleParser::parseCSS(node.textContent()))
            m_globalStyles.push_back(std::move(rule));
    }

    // Anything else is transparent: its children stand in its place, with
    // its parent's attributes and transformation.
    if (!m_knownNodes.contains(node.name()) && node.hasChildren())
        return parseNodeWithChildren(node, inherited, current);
    return {};
}

ValueArray SVGImporter::parseGroupNode(XMLNode node, const SVGAttributes& attributes,
                                       const AffineTransform& transformation)
{
    const AffineTransform own = SVGTransformParser::parseString(attributes.value(u"transform"));
    // The group's own transformation acts on its children first, then those of its ancestors. If
    // the product overflows, the group's own part is dropped and the children are still read under
    // the parent's transformation.
    AffineTransform group = transformation.prepended(own);
    if (!svgFiniteTransform(group))
        group = transformation;
    const SVGAttributes inlineStyle = SVGCSSStyleParser::parseInlineCSS(attributes.value(u"style"));
    SVGAttributes children = attributes;
    children.insertAll(inlineStyle);
    const auto lookUp = [&](QStringView key) -> const QString* {
        if (const QString* value = attributes.find(key))
            return value;
        return inlineStyle.find(key);
    };

    // The two entries are the start and end markers. They are reserved before anything is listed,
    // so the end can be written even if the walk stops among the children; a clip asks for its own
    // entry further down.
    if (!admitDrawnElement() || !admitEntries(2))
        return {};
    ValueDictionary start = svgGroupMarker("start");
    start.insert(QStringLiteral("id"), children.value(u"id"));
    const QString* opacity = lookUp(u"opacity");
    if (!opacity)
        opacity = lookUp(u"fill-opacity");
    if (opacity)
        start.insert(QStringLiteral("opacity"), opacityFromString(opacity));
    start.insert(QStringLiteral("blendMode"), blendModeFromCSSName(lookUp(u"mix-blend-mode")));

    ValueArray objects;
    objects.push_back(Value(std::move(start)));

    // The group's clip, or the one all its children share, is carried by the
    // group itself; the children's equal clips then add nothing.
    const std::optional<QString> savedClip = m_currentClipPath;
    const bool savedInClippingGroup = m_isInClippingGroup;
    const auto restoreClip = platform::ScopeGuard([&] {
        m_currentClipPath = savedClip;
        m_isInClippingGroup = savedInClippingGroup;
    });
    std::optional<QString> clipText;
    if (const QString* own = lookUp(u"clip-path")) {
        clipText = *own;
    } else {
        clipText = getCommonClipNameInGroup(node);
        if (clipText)
            children.insert(QStringLiteral("clip-path"), *clipText);
    }
    const std::optional<QString> clip = urlReference(clipText ? &*clipText : nullptr);
    // A clip equal to the one around the group is already in force and needs no entry. If the
    // entry is refused, m_stopped is set and the children are skipped, but the end marker still
    // follows.
    if (clip && clip != savedClip && admitEntries(1)) {
        ValueDictionary entry;
        entry.insert(kSVGClass, QStringLiteral("DLClip"));
        entry.insert(QStringLiteral("id"), children.value(u"id"));
        entry.insert(QStringLiteral("name"), *clip);
        entry.insert(QStringLiteral("bezierPath"),
                     svgPathValue(parseClip(*clip, Rect(0, 0, m_currentSize.width, m_currentSize.height), group)));
        objects.push_back(Value(std::move(entry)));
        m_currentClipPath = clip;
    }
    // Cleared so that a set flag after the children can only mean a run opened inside this group.
    m_isInClippingGroup = false;

    ValueArray inner = parseNodeWithChildren(node, children, group);
    for (Value& object : inner)
        objects.push_back(std::move(object));
    // A run left open by the children has to close before the end marker, or the two pairs would
    // cross.
    if (m_isInClippingGroup) {
        ValueArray closing = setClipTo(std::nullopt, nullptr, group);
        for (Value& object : closing)
            objects.push_back(std::move(object));
    }
    ValueDictionary end = svgGroupMarker("end");
    end.insert(QStringLiteral("id"), children.value(u"id"));
    objects.push_back(Value(std::move(end)));
    // The list already contains the markers of inner groups and clip runs, so the check covers the
    // whole subtree.
    DL_SOFT_ASSERT(checkObjects(objects), QStringLiteral("SVG imported group starts and ends are not paired well"));
    return objects;
}

ValueArray SVGImporter::parseUseNode(XMLNode node, const SVGAttributes& attributes,
                                     const AffineTransform& transformation)
{
    const double x = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"x"), m_currentSize.width);
    const double y = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"y"), m_currentSize.height);
    const Size savedSize = m_currentSize;
    // Restores the size on each way out, including the early returns for a missing target, a loop
    // or an overflow.
    const auto restore = platform::ScopeGuard([&] { m_currentSize = savedSize; });
    // The reference's width and height become the viewport that percentages in the target are
    // taken of. A width of "50%" in a viewport 300 wide makes it 150 while the target is read.
    if (const QString* width = attributes.find(u"width"))
        m_currentSize.width = SVGCoordinateParser::parseStringResultInPercentFor(*width, m_currentSize.width);
    if (const QString* height = attributes.find(u"height"))
        m_currentSize.height = SVGCoordinateParser::parseStringResultInPercentFor(*height, m_currentSize.height);
    AffineTransform use = transformation.prepended(SVGTransformParser::parseString(node.attribute(
        QStringLiteral("transform")).value_or(QString())));

    const QString href = attributes.value(u"href");
    // A reference needs its leading mark and at least one character: "#a" looks up "a", while a
    // lone "#" gives nothing.
    if (href.size() < 2)
        return {};
    const XMLNode target = nodeWithID(href.mid(1));
    if (!target)
        return {};
    // A reference back into an element being read would never end: it
    // gives nothing. Long chains of references stop at the bound.
    if (std::find(m_walkPath.begin(), m_walkPath.end(), target) != m_walkPath.end())
        return {};
    const int maximumChain = DLImportLimits::current().maximumReferenceChain;
    if (m_referenceDepth >= maximumChain) {
        recordLimit(QStringLiteral("References chained deeper than %1 levels were left out.").arg(maximumChain));
        return {};
    }
    SVGAttributes passed = attributes;
    // The offset moves into the transformation and is then passed on as 0. The target inherits x
    // and y, so an x of 10 left in place could shift it by 20. The offset acts before the
    // reference's own transformation: under a scale of 2 it moves the target by 20.
    if (x != 0 || y != 0) {
        use = use.prepended(AffineTransform::translation(x, y));
        passed.insert(QStringLiteral("x"), QStringLiteral("0"));
        passed.insert(QStringLiteral("y"), QStringLiteral("0"));
    }
    if (!svgFiniteTransform(use))
        return {};
    ++m_referenceDepth;
    // The target is read as if it stood here, with the attributes of the reference as its
    // inherited ones; its own values replace them.
    ValueArray objects = parseNode(target, passed, use, false);
    --m_referenceDepth;
    return objects;
}

ValueArray SVGImporter::parseNestedSVG(XMLNode node, const SVGAttributes& attributes,
                                       const AffineTransform& transformation)
{
    // A missing width or height is the whole of the viewport it stands in;
    // percentages are of that viewport.
    const QString widthText = attributes.value(u"width"), heightText = attributes.value(u"height");
    const double w = widthText.isEmpty()
        ? m_currentSize.width
        : SVGCoordinateParser::parseStringResultInPercentFor(widthText, m_currentSize.width);
    const double h = heightText.isEmpty()
        ? m_currentSize.height
        : SVGCoordinateParser::parseStringResultInPercentFor(heightText, m_currentSize.height);
    std::optional<AffineTransform> viewBox;
    if (w > 0 && h > 0)
        viewBox = SVGCoordinateParser::parseViewBoxForAttributes(attributes, w, h);
    const Size savedSvgSize = m_svgSize;
    const Size savedCurrentSize = m_currentSize;
    const auto restore = platform::ScopeGuard([&] {
        m_svgSize = savedSvgSize;
        m_currentSize = savedCurrentSize;
    });
    m_svgSize = Size{std::max(w, m_svgSize.width), std::max(h, m_svgSize.height)};
    // The children's percentages are of this viewport, in its own units.
    m_currentSize = viewBox ? viewBox->inverted().transformSize({w, h}) : Size{w, h};

    // Only the leading numbers of x and y count; their units do not.
    double x = 0;
    double y = 0;
    QString unit;
    SVGSplitLength(attributes.value(u"x"), &x, &unit);
    SVGSplitLength(attributes.value(u"y"), &y, &unit);
    AffineTransform nested = transformation.prepended(AffineTransform::translation(x, y));
    // Place and size are taken before the viewBox is applied, because the clip rectangle outlines
    // the viewport itself. Afterwards the viewBox scale would be counted in as well.
    const Point origin = nested.transformPoint({0, 0});
    const Size size = nested.transformSize({w, h});
    if (viewBox)
        nested = nested.prepended(*viewBox);
    if (!svgFiniteTransform(nested) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return {};

    // Three entries: the start marker, the clip rectangle and the end marker. Nothing is listed
    // unless all of them fit.
    if (!admitDrawnElement() || !admitEntries(3))
        return {};
    ValueArray objects;
    objects.push_back(Value(svgGroupMarker("start")));
    ValueDictionary clip;
    clip.insert(kSVGClass, QStringLiteral("DLClip"));
    clip.insert(QStringLiteral("bezierPath"), svgPathValue(BezierPath::bezierPathWithRect(Rect(origin, size))));
    objects.push_back(Value(std::move(clip)));
    // Like a group, the viewport keeps the clip runs of its children inside
    // it and those around it outside, so its markers pair.
    const std::optional<QString> savedClip = m_currentClipPath;
    const bool savedInClippingGroup = m_isInClippingGroup;
    const auto restoreClip = platform::ScopeGuard([&] {
        m_currentClipPath = savedClip;
        m_isInClippingGroup = savedInClippingGroup;
    });
    m_isInClippingGroup = false;
    ValueArray inner = parseNodeWithChildren(node, SVGAttributes(), nested);
    for (Value& object : inner)
        objects.push_back(std::move(object));
    // As in parseGroupNode, a run opened by the children ends ahead of the end marker.
    if (m_isInClippingGroup) {
        ValueArray closing = setClipTo(std::nullopt, nullptr, nested);
        for (Value& object : closing)
            objects.push_back(std::move(object));
    }
    objects.push_back(Value(svgGroupMarker("end")));
    return objects;
}

// Counts open groups along the list, passing over entries that are not group markers. An end with
// nothing open fails at once: end followed by start would sum to 0, yet it is not a pair.
bool SVGImporter::checkObjects(const ValueArray& objects)
{
    long long open = 0;
    for (const Value& entry : objects) {
        if (entry.type() != Value::Type::Dictionary)
            continue;
        const ValueDictionary& dictionary = entry.toDictionary();
        if (dictionary.value(kSVGClass).toString() != u"DLGroup")
            continue;
        const QString type = dictionary.value(QStringLiteral("type")).toString();
        if (type == u"start") {
            ++open;
        } else if (type == u"end") {
            if (open < 1)
                return false;
            --open;
        }
    }
    return open == 0;
}

// A missing value means fully opaque. Numbers above 1 are read as percentages, so "50" and "50%"
// both give 0.5, the same as "0.5".
double SVGImporter::opacityFromString(const QString* text)
{
    if (!text)
        return 1;
    double value = 0;
    SVGScanner scanner(*text, u" \t\n\r");
    if (!scanner.scanDouble(&value))
        return 0;
    return value > 1 ? value / 100 : value;
}

// The result is the name's position in the table, from 0 for normal to 15 for luminosity, so the
// order of the names fixes the stored numbers. A missing or unknown name gives normal. The loop
// bound must follow the length of the table.
int SVGImporter::blendModeFromCSSName(const QString* name)
{
    if (!name)
        return 0;
    static const char16_t* const kNames[] = {u"normal",     u"multiply",   u"screen",     u"overlay",
                                             u"darken",     u"lighten",    u"color-dodge", u"color-burn",
                                             u"soft-light", u"hard-light", u"difference", u"exclusion",
                                             u"hue",        u"saturation", u"color",      u"luminosity"};
    for (int i = 0; i < 16; ++i)
        if (*name == QStringView(kNames[i]))
            return i;
    return 0;
}
