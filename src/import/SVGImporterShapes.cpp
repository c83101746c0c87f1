// The element readers of the SVG reader: circles, ellipses, lines, paths,
// polygons, polylines, rectangles and embedded images as drawable objects
// in output coordinates.
#include "import/SVGImporter.h"

#include "foundation/StringAdditions.h"
#include "import/DLImportLimits.h"
#include "import/SVGCoordinateParser.h"
#include "import/SVGPointParser.h"
#include "import/SVGTransformParser.h"
#include "platform/ArchivedObjects.h"
#include "platform/ImageCodecs.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

using platform::AffineTransform;
using platform::BezierPath;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using platform::ValueDictionary;
using platform::XMLNode;

namespace {

// Builds a dictionary for one drawable object from the attributes of one SVG element. Each reader
// resolves its numbers against m_currentSize and joins the element's own transform to the one
// passed in. Circles, ellipses and rectangles go through ovalOrRectangleObject, which keeps them
// as simple shapes where it can; lines, paths, polygons and polylines go straight to bezierObject.
// Images skip both and store a frame with a decoded picture. An empty result means the element
// yields no object, be it for a zero size, unusable input, a limit or numbers that overflow.
bool svgShapeNearlyEqual(double a, double b)
{
    return std::fabs(a - b) < 0.001;
}

bool svgShapeRectNearlyEqual(const Rect& a, const Rect& b)
{
    return svgShapeNearlyEqual(a.origin.x, b.origin.x) && svgShapeNearlyEqual(a.origin.y, b.origin.y)
           && svgShapeNearlyEqual(a.size.width, b.size.width) && svgShapeNearlyEqual(a.size.height, b.size.height);
}

// The element's transformation: its own transform first, then its
// ancestors'. None when composing overflowed.
std::optional<AffineTransform> svgElementTransformation(const SVGAttributes& attributes,
                                                        const AffineTransform& transformation)
{
    // With translate(10,0) on the element and a scale of 2 from its ancestors, x = 1 becomes 11
    // and then 22.
    const AffineTransform t = transformation.prepended(SVGTransformParser::parseString(attributes.value(u"transform")));
    if (!t.isFinite())
        return std::nullopt;
    return t;
}

// The coordinates callers add are already in output space. The transform is stored beside them
// because parseAttributes reads it back to scale the stroke width; without the entry the width
// stays as written.
ValueDictionary svgDrawable(const char* className, const SVGAttributes& attributes, const AffineTransform& transform)
{
    ValueDictionary object;
    object.insert(QStringLiteral("class"), QString::fromLatin1(className));
    object.insert(QStringLiteral("id"), attributes.value(u"id"));
    object.insert(QStringLiteral("transform"), Value(std::make_shared<SVGTransformObject>(transform)));
    return object;
}

Value svgShapePathValue(BezierPath path)
{
    return Value(std::make_shared<platform::BezierPathObject>(std::move(path)));
}

// Control points are checked as well as end points. A path without elements passes.
bool svgPathIsFinite(const BezierPath& path)
{
    for (const auto& element : path.elements())
        for (const Point& p : element.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
    return true;
}

} // namespace

std::optional<ValueDictionary> SVGImporter::bezierObject(const SVGAttributes& attributes,
                                                         const AffineTransform& transformation, BezierPath path)
{
    // The path arrives in the element's own coordinates and must not be transformed beforehand, or
    // the transformation would count twice.
    path.transformUsingAffineTransform(transformation);
    // Finiteness is tested first, so a path that overflowed never reaches admitPathSegments.
    if (!svgPathIsFinite(path) || !admitPathSegments(path))
        return std::nullopt;
    ValueDictionary object = svgDrawable("DLBezier", attributes, transformation);
    object.insert(QStringLiteral("bezierPath"), svgShapePathValue(std::move(path)));
    return object;
}

// Expects rect and outline to describe the same shape, both in the element's own coordinates. The
// shape keeps its class with a frame if it stays upright, else it is handed to bezierObject. Only
// one of the two routes calls admitPathSegments for a given shape, so its segments are not
// presented twice.
std::optional<ValueDictionary> SVGImporter::ovalOrRectangleObject(const char* className,
                                                                  const SVGAttributes& attributes,
                                                                  const AffineTransform& t, const Rect& rect,
                                                                  const BezierPath& outline, double cornerRadius)
{
    // A transformed copy, because the fallback to bezierObject needs the untransformed outline.
    BezierPath transformed = outline.transformedBy(t);
    if (!svgPathIsFinite(transformed))
        return std::nullopt;
    const Point origin = t.transformPoint(rect.origin);
    const Size size = t.transformSize(rect.size);
    // Origin and size are mapped separately, which matches the real bounds only for upright
    // results. Scaling (1, 1, 10, 20) by 2 gives (2, 2, 20, 40) both ways. Mirroring a 10 wide
    // rectangle at x = 0 leaves the mapped origin at 0 while the outline now begins at -10, so the
    // comparison below fails.
    const Rect frame(origin, size);
    const Rect bounds = SVGTransformedRectBounds(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, t);
    // Kept only while the transformation maps the rectangle onto an upright
    // one without a flip or a quarter turn; otherwise a free outline.
    if (svgShapeRectNearlyEqual(bounds, Rect()) || !svgShapeRectNearlyEqual(frame, transformed.bounds()))
        return bezierObject(attributes, t, outline);
    // Compares the text, not the pointer. Any class name other than DLOval takes the rectangle
    // branch.
    const bool oval = qstrcmp(className, "DLOval") == 0;
    ValueDictionary object = svgDrawable(className, attributes, t);
    object.insert(QStringLiteral("x"), origin.x);
    object.insert(QStringLiteral("y"), origin.y);
    object.insert(QStringLiteral("width"), size.width);
    object.insert(QStringLiteral("height"), size.height);
    if (!oval) {
        // The horizontal result is used for the whole corner: radius 3 under a scale of 2 across
        // and 1 down is stored as 6. A radius of zero leaves the key out.
        const double radius = t.transformSize({cornerRadius, cornerRadius}).width;
        if (radius != 0)
            object.insert(QStringLiteral("cornerRadius"), radius);
    }
    // The rectangle's outline is moved out of transformed, so nothing after this line may read it.
    // The oval is drawn afresh so that it fits the stored frame exactly.
    BezierPath outlineInFrame = oval ? BezierPath::bezierPathWithOvalInRect(frame) : std::move(transformed);
    // An oval rebuilt in a frame at the edge of the doubles can overflow
    // where the transformed outline did not.
    if (!svgPathIsFinite(outlineInFrame) || !admitPathSegments(outlineInFrame))
        return std::nullopt;
    object.insert(QStringLiteral("bezierPath"), svgShapePathValue(std::move(outlineInFrame)));
    return object;
}

std::optional<ValueDictionary> SVGImporter::parseCircleNode(XMLNode, const SVGAttributes& attributes,
                                                            const AffineTransform& transformation)
{
    const double cx = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"cx"), m_currentSize.width);
    const double cy = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"cy"), m_currentSize.height);
    // A circle has one radius but two sides to measure against; the larger is the reference, which
    // is 200 in a 200 by 100 area.
    const double r = SVGCoordinateParser::parseStringResultInPercentFor(
        attributes.value(u"r"), std::max(m_currentSize.width, m_currentSize.height));
    const auto t = svgElementTransformation(attributes, transformation);
    if (r == 0 || !t)
        return std::nullopt;
    // The square around the circle: centre (50, 40) with radius 10 gives (40, 30, 20, 20).
    const Rect rect(cx - r, cy - r, 2 * r, 2 * r);
    return ovalOrRectangleObject("DLOval", attributes, *t, rect, BezierPath::bezierPathWithOvalInRect(rect), 0);
}

std::optional<ValueDictionary> SVGImporter::parseEllipseNode(XMLNode, const SVGAttributes& attributes,
                                                             const AffineTransform& transformation)
{
    const double cx = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"cx"), m_currentSize.width);
    const double cy = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"cy"), m_currentSize.height);
    // Unlike the circle's radius, each radius here has its own axis as reference.
    const double rx = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"rx"), m_currentSize.width);
    const double ry = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"ry"), m_currentSize.height);
    const auto t = svgElementTransformation(attributes, transformation);
    // One zero radius is enough to drop the ellipse, as it would have no area.
    if (rx == 0 || ry == 0 || !t)
        return std::nullopt;
    const Rect rect(cx - rx, cy - ry, 2 * rx, 2 * ry);
    return ovalOrRectangleObject("DLOval", attributes, *t, rect, BezierPath::bezierPathWithOvalInRect(rect), 0);
}

std::optional<ValueDictionary> SVGImporter::parseLineNode(XMLNode, const SVGAttributes& attributes,
                                                          const AffineTransform& transformation)
{
    const double x1 = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"x1"), m_currentSize.width);
    const double y1 = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"y1"), m_currentSize.height);
    const double x2 = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"x2"), m_currentSize.width);
    const double y2 = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"y2"), m_currentSize.height);
    const auto t = svgElementTransformation(attributes, transformation);
    if (!t)
        return std::nullopt;
    // Two points and no closing segment. A line whose ends coincide is not filtered out here.
    BezierPath path;
    path.moveToPoint({x1, y1});
    path.lineToPoint({x2, y2});
    return bezierObject(attributes, *t, std::move(path));
}

std::optional<ValueDictionary> SVGImporter::parsePathNode(XMLNode, const SVGAttributes& attributes,
                                                          const AffineTransform& transformation)
{
    const auto t = svgElementTransformation(attributes, transformation);
    // The result is a pointer, null when there is no path to use. Passing *path on below copies it
    // into bezierObject's by-value parameter, so the transformation does not alter the parser's
    // own path.
    const BezierPath* path = m_pathParser.parseString(attributes.value(u"d"));
    if (!path || !t)
        return std::nullopt;
    return bezierObject(attributes, *t, *path);
}

std::optional<ValueDictionary> SVGImporter::parsePolygonNode(XMLNode, const SVGAttributes& attributes,
                                                             const AffineTransform& transformation)
{
    const auto t = svgElementTransformation(attributes, transformation);
    auto path = SVGPointParser::parseString(attributes.value(u"points"));
    if (!path || !t)
        return std::nullopt;
    // Closing is the one difference from parsePolylineNode: points (0,0), (10,0), (10,10) gain an
    // edge back to (0,0).
    path->closePath();
    return bezierObject(attributes, *t, std::move(*path));
}

std::optional<ValueDictionary> SVGImporter::parsePolylineNode(XMLNode, const SVGAttributes& attributes,
                                                              const AffineTransform& transformation)
{
    const auto t = svgElementTransformation(attributes, transformation);
    auto path = SVGPointParser::parseString(attributes.value(u"points"));
    if (!path || !t)
        return std::nullopt;
    // The path is left open, so no edge joins the last point to the first.
    return bezierObject(attributes, *t, std::move(*path));
}

std::optional<ValueDictionary> SVGImporter::parseRectNode(XMLNode, const SVGAttributes& attributes,
                                                          const AffineTransform& transformation)
{
    const double w = m_currentSize.width;
    const double h = m_currentSize.height;
    double x = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"x"), w);
    double rx = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"rx"), w);
    const double width = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"width"), w);
    double y = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"y"), h);
    // Used only when rx is practically zero: rx 0 and ry 4 give corners of 4, while rx 6 and ry 4
    // give 6.
    const double ry = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"ry"), h);
    double height = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"height"), h);
    const auto t = svgElementTransformation(attributes, transformation);
    if (width == 0 || height == 0 || !t)
        return std::nullopt;
    // Elliptic corners become circular with the horizontal radius.
    if (std::fabs(rx) < 0.001)
        rx = ry;
    // A negative height extends the rectangle towards smaller y. With y = 50 and height = -20 the
    // result is height 20 at y = 30; the sign must change first, since y is moved by the positive
    // height.
    if (height < 0) {
        height = -height;
        y -= height;
    }
    const Rect rect(x, y, width, height);
    // The same rx shapes the outline and is passed as the corner radius, so the two stored values
    // agree.
    return ovalOrRectangleObject("DLRectangle", attributes, *t, rect,
                                 BezierPath::bezierPathWithRoundedRect(rect, rx, rx), rx);
}

// The checks run from cheap to costly: prefix, encoded length, pixel size from the header, then
// the full decode. Keep that order, as each one spares the next step work on input that is too
// large.
std::optional<ValueDictionary> SVGImporter::parseImageNode(XMLNode, const SVGAttributes& attributes,
                                                           const AffineTransform& transformation)
{
    // Only embedded images: a file named by the reference is never read.
    const QString href = attributes.value(u"href");
    if (!href.startsWith(u"data:image/"))
        return std::nullopt;
    const qsizetype marker = href.indexOf(u"base64,");
    if (marker < 0)
        return std::nullopt;
    const DLImportLimits& limits = DLImportLimits::current();
    // Skips the seven characters of the marker itself. A view avoids copying the text before its
    // length has been checked.
    const QStringView encoded = QStringView(href).mid(marker + 7);
    // Four base64 characters carry three bytes, so 4000 characters count as 3000 bytes. This is an
    // estimate from the length alone, before any memory is spent on decoding.
    if (encoded.size() / 4 * 3 > limits.maximumEmbeddedDataBytes) {
        recordLimit(QStringLiteral("Embedded images larger than %1 were left out.")
                        .arg(DLImportLimits::byteCountDescription(limits.maximumEmbeddedDataBytes)));
        return std::nullopt;
    }
    const QByteArray bytes = foundation::dataUsingBase64Decoding(encoded.toString());
    if (bytes.isEmpty())
        return std::nullopt;
    // The pixel count from the image's header, before anything is decoded.
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize pixels = reader.size();
        // Widened before multiplying, since 70000 by 70000 is 4.9 billion and overflows 32 bits.
        // If the header yields no valid size, the check is passed over and imageWithData decides.
        if (pixels.isValid() && qint64(pixels.width()) * qint64(pixels.height()) > limits.maximumPixelCount) {
            recordLimit(QStringLiteral("Embedded images of more than %1 pixels were left out.")
                            .arg(limits.maximumPixelCount));
            return std::nullopt;
        }
    }
    const std::shared_ptr<platform::Image> image = platform::imageWithData(bytes);
    if (!image)
        return std::nullopt;

    const double w = m_currentSize.width;
    const double h = m_currentSize.height;
    const double x = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"x"), w);
    double y = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"y"), h);
    const double width = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"width"), w);
    double height = SVGCoordinateParser::parseStringResultInPercentFor(attributes.value(u"height"), h);
    const auto t = svgElementTransformation(attributes, transformation);
    if (width == 0 || height == 0 || !t)
        return std::nullopt;
    // Same turn as in parseRectNode, and it has to happen before the origin is transformed.
    if (height < 0) {
        height = -height;
        y -= height;
    }
    // The frame is the transformed origin and size, under rotations too.
    const Point origin = t->transformPoint({x, y});
    const Size size = t->transformSize({width, height});
    // There is no path to test here, so the four frame numbers are checked directly.
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(size.width)
        || !std::isfinite(size.height))
        return std::nullopt;
    ValueDictionary object = svgDrawable("DLRectangle", attributes, *t);
    object.insert(QStringLiteral("x"), origin.x);
    object.insert(QStringLiteral("y"), origin.y);
    object.insert(QStringLiteral("width"), size.width);
    object.insert(QStringLiteral("height"), size.height);
    // parseAttributes looks for this key and then looks up no fill colour, not even the default
    // black.
    object.insert(QStringLiteral("fill-image"), Value(std::make_shared<platform::ImageObject>(image)));
    return object;
}
