// Line magnets: segments and infinite lines, side lines of rectangles, the
// canvas lines of the desk, the proportional line and the squaring line, and
// the guides they draw.

#include "model/editing/DLMagnet.h"

#include "model/document/DLCanvas.h"
#include "foundation/BezierPathAdditions.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/NumberFormat.h"
#include "model/editing/DLMagnetDrawing.h"
#include "model/editing/DLModelViewTransformer.h"
#include "model/editing/DLMagnetHelpers.h"

#include <cmath>
#include <limits>

// Lets dragged points snap to straight lines and paints the guide that shows the snap. A line
// magnet measures how far a dragged point is from it, builds a new point moved onto the line, and
// can report where it crosses another line. For the guide, the line is cut to the visible canvas
// area, the graphics on both sides of the snap choose the stretch to emphasise, and the result is
// converted to view space before painting. A zero line means there is nothing to draw. The derived
// classes filter unsuitable pairings or change priority, tolerance and drawing, and leave the
// geometry to the plain line.
DL_DEFINE_CLASS(DLStaticMagnetLine)
DL_DEFINE_CLASS(DLStaticMagnetLineSide)
DL_DEFINE_CLASS(DLStaticMagnetLineForMovingCanvas)
DL_DEFINE_CLASS(DLStaticMagnetLineProportional)
DL_DEFINE_CLASS(DLStaticMagnetLineForSquaringCanvas)

using platform::Point;
using platform::Value;

namespace {

using dlmagnet::kInfinity;
using dlmagnet::distanceBetween;

const DLDynamicMagnetPoint* asPoint(const DLDynamicMagnet& magnet)
{
    return magnet.asPoint();
}

// The graphic's outline in canvas space, when it has one.
std::optional<platform::BezierPath> outlineInCanvasSpace(const std::shared_ptr<DLGraphic>& graphic)
{
    // Graphics of another kind, and a null pointer, fail this cast and give no outline, which
    // makes appendExtremePoints use its fallback points.
    auto rectangular = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic);
    if (!rectangular)
        return std::nullopt;
    auto path = rectangular->drawingPathInShape();
    if (!path)
        return std::nullopt;
    // The path arrives in the shape's own space. Without this step it could not be intersected
    // with the guide line, which is in canvas space.
    path->transformUsingAffineTransform(rectangular->canvasFromShapeTransform());
    return path;
}

// The points of a graphic (or of the magnet's own ends) along the clipped line.
void appendExtremePoints(std::vector<Point>& points, const DLLine& clipped, const std::shared_ptr<DLGraphic>& graphic,
                         const std::vector<Point>& fallback)
{
    // The fallback serves two cases: no graphic at all, and a graphic without an outline. With an
    // outline at least one point is added, because intersectionsOfLine does not return an empty
    // list.
    if (graphic) {
        if (auto outline = outlineInCanvasSpace(graphic)) {
            const auto found = DLStaticMagnetLine::intersectionsOfLine(clipped, *outline);
            points.insert(points.end(), found.begin(), found.end());
            return;
        }
    }
    points.insert(points.end(), fallback.begin(), fallback.end());
}

} // namespace

// ---- plain lines -------------------------------------------------------------------

void DLStaticMagnetLine::setUpLine(const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic,
                                   const Value& userInfo)
{
    m_line = line;
    m_infinite = infinite;
    // A new line starts out unused, so it asks for no guide until something snaps to it.
    setIsUsed(false);
    setUp(graphic, userInfo);
}

std::shared_ptr<DLStaticMagnetLine> DLStaticMagnetLine::staticMagnetLineWithLine(
    const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetLine>();
    magnet->setUpLine(line, infinite, graphic, userInfo);
    return magnet;
}

// The infinite flag decides whether the line counts beyond its ends. For a line from (0,0) to
// (10,0) and a point at (13,4), the distance is 4 when infinite, but 5 as a segment, measured to
// the end at (10,0). Dragged magnets that are not points are left to the base class.
double DLStaticMagnetLine::distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const
{
    const auto point = asPoint(magnet);
    if (!point)
        return DLStaticMagnet::distanceFromDynamicMagnet(magnet);
    return m_infinite ? DLLineDistanceToPoint(point->position(), m_line)
                      : DLSegmentDistanceToPoint(point->position(), m_line);
}

// Makes the same choice between line and segment as distanceFromDynamicMagnet, so the point moves
// by exactly the distance reported there: (13,4) goes to (13,0) on the infinite line and to (10,0)
// on the segment. The two must be changed together.
DLDynamicMagnetPtr DLStaticMagnetLine::alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const
{
    const auto point = std::dynamic_pointer_cast<DLDynamicMagnetPoint>(magnet);
    if (!point)
        return DLStaticMagnet::alignedDynamicMagnet(magnet);
    const Point p = point->position();
    const Point aligned =
        m_infinite ? DLLineClosestPoint(p, m_line) : DLSegmentClosestPoint(p, m_line.start, m_line.end);
    // The dragged magnet is left as it was; the new point takes over its graphic and user info,
    // which the guide drawing and later snaps can still read.
    return DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(aligned, magnet->graphic(), magnet->userInfo());
}

bool DLStaticMagnetLine::intersectionWithMagnetLine(const DLStaticMagnetLine& other, Point* intersection) const
{
    // The output is optional and is cleared first, so on a false result the caller finds (0,0)
    // there and not an old value.
    if (intersection)
        *intersection = Point();
    // Parallel lines have no single crossing point, and this includes two lines lying on top of
    // each other. They have to be ruled out before the intersection is computed.
    if (DLLinesParallel(m_line, other.m_line))
        return false;
    const DLPoint x = DLLineIntersection(m_line.start, m_line.end, other.m_line.start, other.m_line.end);
    // The crossing is computed as if both lines had no ends, so each finite one must then confirm
    // that it contains the point. A segment from (0,0) to (10,0) and an infinite vertical line at
    // x = 15 meet at (15,0), which is rejected here.
    if (!m_infinite && !DLSegmentContainsPoint(x, m_line.start, m_line.end))
        return false;
    if (!other.m_infinite && !DLSegmentContainsPoint(x, other.m_line.start, other.m_line.end))
        return false;
    if (intersection)
        *intersection = x;
    return true;
}

// Gives the places where the line meets the path, or, when it misses, one substitute: the path's
// corner nearest to the line, projected onto the line. Callers can therefore count on at least one
// point, and a guide still reaches the level of a graphic it passes by.
std::vector<Point> DLStaticMagnetLine::intersectionsOfLine(const DLLine& line, const platform::BezierPath& path)
{
    // Flattening turns curves into short straight pieces, so the search below can treat the path
    // as a list of corner points.
    const platform::BezierPath flat = path.bezierPathByFlatteningPath();
    platform::BezierPath segment;
    segment.moveToPoint(line.start);
    segment.lineToPoint(line.end);
    std::vector<Point> found = foundation::allIntersectionsWithPath(flat, segment);
    if (!found.empty())
        return found;
    Point nearest;
    double nearestDistance = kInfinity;
    for (const platform::PathElement& element : flat.elements()) {
        // Flattening should leave no curves. If one does turn up, it is reported and skipped, and
        // the search goes on with the other elements.
        if (element.type == platform::PathElementType::CurveTo) {
            platform::softAssertionFailed(QStringLiteral("Unexpected bezier curve element."));
            continue;
        }
        // Closing a path adds no corner of its own; it returns to a point already measured.
        if (element.type == platform::PathElementType::ClosePath)
            continue;
        const double distance = DLLineDistanceToPoint(element.points[0], line);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = element.points[0];
        }
    }
    // For a path without usable elements the nearest point is still (0,0), so its projection onto
    // the line is returned.
    return {DLLineClosestPoint(nearest, line)};
}

// Finds the stretch between the outermost points of interest: where the line meets this magnet's
// graphic and where it meets the dragged one. A null transformer or a line outside the visible
// area gives a zero line, which the drawing methods take as a sign to stop.
DLLine DLStaticMagnetLine::viewLineForDrawingWithTransformer(const DLModelViewTransformer* transformer) const
{
    if (!transformer)
        return {};
    // The clipping happens in canvas space because the line and the graphics' outlines are given
    // there.
    const platform::Rect visible = transformer->modelRectForViewRect(transformer->viewBounds());
    DLPoint a, b;
    if (!DLLineClippedToRect(m_line, visible, &a, &b))
        return {};
    const DLLine clipped{a, b};
    std::vector<Point> points;
    // Without a usable outline, the line's own two defining points stand in for this magnet's
    // graphic.
    appendExtremePoints(points, clipped, graphic(), {m_line.start, m_line.end});
    const DLDynamicMagnetPtr& aligned = alignedDynamicMagnetForDrawing();
    // The dragged side adds its outline crossings or, failing that, the snapped point itself, so
    // the stretch extends to what is being dragged.
    if (aligned)
        appendExtremePoints(points, clipped, aligned->graphic(), {aligned->origin()});
    // This happens when this magnet's outline gave a single point and no dragged magnet has been
    // aligned. One point spans nothing, so the defining line is used whole.
    if (points.size() < 2)
        return transformer->viewLineForModelLine(m_line);
    // The two ends start as the last two points; every other point widens the
    // stretch when it lies beyond one of them.
    Point first = points[points.size() - 1];
    Point second = points[points.size() - 2];
    // The two starting ends are taken off the list so that the loop does not compare them with
    // themselves.
    points.resize(points.size() - 2);
    for (const Point r : points) {
        // Keeps the widest pair among first, second and r. Positions along the line show it: with
        // ends 0 and 4, r = 10 makes k = 10, and since 10 to 4 is only 6, the pair becomes 0 and
        // 10. With r = -3, k stays 4, the distance 7 from r to 4 beats 4, and the pair becomes 4
        // and -3. With r = 2 nothing changes.
        const Point k = distanceBetween(r, first) > distanceBetween(second, first) ? r : second;
        // The order of the two assignments matters: first must take the old second before r
        // overwrites it.
        if (distanceBetween(r, second) > distanceBetween(k, first))
            first = second, second = r;
        else
            second = k;
    }
    return transformer->viewLineForModelLine(DLLine{first, second});
}

// Works in view coordinates throughout, so the dots and line widths keep their size at every zoom.
// The strong stretch is painted first; with infinite set, a faint line across the bounds follows.
void DLStaticMagnetLine::drawLine(const DLLine& viewLine, bool infinite, const platform::Rect& bounds)
{
    platform::Context* context = platform::Context::current();
    if (!context || DLLineIsZero(viewLine))
        return;
    context->saveGState();
    const platform::Color color = dlmagnet::guideColor(0.8);
    Point s = viewLine.start, e = viewLine.end;
    // When the ends nearly coincide, a segment would be too short to see, so a circle of radius 8
    // marks the place.
    if (DLPointNearlyEqual(s, e)) {
        context->setStrokeColor(color);
        context->setLineWidth(1);
        context->strokePath(platform::BezierPath::bezierPathWithOvalInRect(platform::Rect(s.x - 8, s.y - 8, 16, 16)));
    } else {
        // Both ends are aligned for a line of width 1 before the path is built, so the segment,
        // its end dots and the faint line below share the same coordinates.
        s = DLPointAlignedForLineWidth(s, 1);
        e = DLPointAlignedForLineWidth(e, 1);
        platform::BezierPath path;
        path.moveToPoint(s);
        path.lineToPoint(e);
        path.appendBezierPathWithOvalInRect(platform::Rect(s.x - 2, s.y - 2, 4, 4));
        path.appendBezierPathWithOvalInRect(platform::Rect(e.x - 2, e.y - 2, 4, 4));
        context->setStrokeColor(color);
        context->setFillColor(color);
        context->setLineWidth(1);
        context->strokePath(path);
        // Filling makes the two end dots solid; the straight segment encloses no area and gains
        // nothing from it.
        context->fillPath(path);
    }
    if (infinite) {
        DLPoint a, b;
        if (DLLineClippedToRect(DLLine{s, e}, bounds, &a, &b)) {
            platform::BezierPath chord;
            chord.moveToPoint(a);
            chord.lineToPoint(b);
            dlmagnet::strokeGuidePath(*context, chord, dlmagnet::guideColor(0.2));
        }
    }
    context->restoreGState();
}

void DLStaticMagnetLine::drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid,
                                             bool useGuides)
{
    if (!transformer || !shouldDrawLineGuide(usePixelGrid, useGuides))
        return;
    // The faint continuation is requested here whatever m_infinite says: that flag governs
    // snapping, not how far the guide is drawn.
    drawLine(viewLineForDrawingWithTransformer(transformer), true, transformer->viewBounds());
}

QString DLStaticMagnetLine::description() const
{
    // The last four values go in with one call, so a percent sign followed by a digit in the user
    // info text is not mistaken for a placeholder.
    return QStringLiteral("%1 (%2) isInfinite: %3 p%4 %5, (%6 %7)")
        .arg(className(), graphic() ? graphic()->className() : QStringLiteral("(null)"))
        .arg(m_infinite ? 1 : 0)
        .arg(platform::formatFixed(priority(), 6), userInfo().toString(),
             platform::KeyedUnarchiver::stringFromPoint(m_line.start),
             platform::KeyedUnarchiver::stringFromPoint(m_line.end));
}

// The keys and value kinds must match initWithCoder, or existing archives can no longer be read.
// Priority and the used flag are not written here.
void DLStaticMagnetLine::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeBool(m_infinite, QStringLiteral("isInfinite"));
    coder.encodeObject(platform::ObjectPtr(graphic()), QStringLiteral("graphic"));
    coder.encodeObject(userInfo(), QStringLiteral("userInfo"));
    coder.encodePoint(m_line.start, QStringLiteral("lineFrom"));
    coder.encodePoint(m_line.end, QStringLiteral("lineTo"));
}

void DLStaticMagnetLine::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // Whether a line is in use belongs to a running drag and is not part of the archive, so a
    // decoded line starts unused.
    setIsUsed(false);
    m_infinite = coder.decodeBool(QStringLiteral("isInfinite"));
    m_archivedGraphic = coder.decodeObjectOfClass<DLGraphic>(QStringLiteral("graphic"));
    setGraphic(m_archivedGraphic);
    // The list names the classes expected for user info. A new kind of value stored there has to
    // be added to it.
    setUserInfo(coder.decodeObjectOfClasses({QStringLiteral("NSString"), QStringLiteral("NSNumber"),
                                             QStringLiteral("NSArray"), QStringLiteral("NSDictionary"),
                                             QStringLiteral("NSValue")},
                                            QStringLiteral("userInfo")));
    m_line.start = coder.decodePoint(QStringLiteral("lineFrom"));
    m_line.end = coder.decodePoint(QStringLiteral("lineTo"));
}

// ---- side lines --------------------------------------------------------------------

void DLStaticMagnetLineSide::setUpSide(const DLLine& line, bool infinite, quint64 type,
                                       const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    setUpLine(line, infinite, graphic, userInfo);
    m_lineType = type;
}

std::shared_ptr<DLStaticMagnetLineSide> DLStaticMagnetLineSide::staticMagnetLineWithLine(
    const DLLine& line, bool infinite, quint64 type, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetLineSide>();
    magnet->setUpSide(line, infinite, type, graphic, userInfo);
    return magnet;
}

// An incompatible magnet gets an infinite distance, so it loses any comparison for the nearest
// line without a special case in the caller.
double DLStaticMagnetLineSide::distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const
{
    if (!isCompatibleWith(magnet))
        return kInfinity;
    return DLStaticMagnetLine::distanceFromDynamicMagnet(magnet);
}

// Filters pairings of point type and line type that make no sense as a snap. Magnets that are not
// side points have no such type and go straight to the base class, which also has the last word on
// the pairs that pass here.
bool DLStaticMagnetLineSide::isCurrentlyCompatibleWith(const DLDynamicMagnet& magnet) const
{
    auto side = magnet.asPointSide();
    if (!side)
        return DLStaticMagnetLine::isCurrentlyCompatibleWith(magnet);
    const quint64 t = side->pointType();
    const quint64 l = m_lineType;
    // A corner does not catch on a centre line of either direction.
    if ((t & DLMagnetPointTypeCorner) && (l & (DLMagnetLineTypeCenterHorizontal | DLMagnetLineTypeCenterVertical)))
        return false;
    // The centre line is found by testing a bit, but the edge type must match exactly. A line type
    // that combines the vertical edge with further bits is not refused by this second half. The
    // next test mirrors the rule for the other direction.
    if ((t & DLMagnetPointTypeSideVertical) &&
        ((l & DLMagnetLineTypeCenterHorizontal) || l == DLMagnetLineTypeEdgeVertical))
        return false;
    if ((t & DLMagnetPointTypeSideHorizontal) &&
        ((l & DLMagnetLineTypeCenterVertical) || l == DLMagnetLineTypeEdgeHorizontal))
        return false;
    // The counterpart of the corner rule: a centre point does not catch on edge lines.
    if ((t & DLMagnetPointTypeCenter) && (l & (DLMagnetLineTypeEdgeHorizontal | DLMagnetLineTypeEdgeVertical)))
        return false;
    return DLStaticMagnetLine::isCurrentlyCompatibleWith(magnet);
}

DLLine DLStaticMagnetLineSide::viewLineForDrawingWithTransformer(const DLModelViewTransformer* transformer) const
{
    const DLDynamicMagnetPtr& aligned = alignedDynamicMagnetForDrawing();
    const auto own = graphic();
    const auto other = aligned ? aligned->graphic() : nullptr;
    // The special drawing needs a centre line and a graphic on both sides; in other cases there
    // are no two centres to connect.
    if (!(m_lineType & (DLMagnetLineTypeCenterHorizontal | DLMagnetLineTypeCenterVertical)) || !own || !other)
        return DLStaticMagnetLine::viewLineForDrawingWithTransformer(transformer);
    if (!transformer)
        return {};
    // A centre line spans from this graphic's centre to the dragged one's.
    const DLPoint from = DLRectCenter(own->rectInCanvasSpace());
    // The dragged centre is projected onto the line, so the guide stays straight even if that
    // centre is slightly off. For a line at y = 50 and a centre at (200,53), the guide ends at
    // (200,50).
    const DLPoint to = DLLineClosestPoint(DLRectCenter(other->rectInCanvasSpace()), m_line);
    return transformer->viewLineForModelLine(DLLine{from, to});
}

// ---- canvas lines on the desk ------------------------------------------------------

std::shared_ptr<DLStaticMagnetLineForMovingCanvas> DLStaticMagnetLineForMovingCanvas::staticMagnetLineWithLine(
    const DLLine& line, bool infinite, quint64 type, bool isBottomOrLeft, const std::shared_ptr<DLGraphic>& graphic,
    const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetLineForMovingCanvas>();
    magnet->setUpSide(line, infinite, type, graphic, userInfo);
    magnet->m_isBottomOrLeft = isBottomOrLeft;
    return magnet;
}

// Adds a rule for points with an offset, then applies the side rules. On a vertical edge line
// marked as bottom or left, an x offset of 1 is refused while -1 passes on; for the opposite edge
// the signs are swapped. Horizontal edges use the y offset in the same way.
bool DLStaticMagnetLineForMovingCanvas::isCurrentlyCompatibleWith(const DLDynamicMagnet& magnet) const
{
    if (auto point = magnet.asPointWithOffset()) {
        const bool vertical = lineType() & DLMagnetLineTypeEdgeVertical;
        const bool horizontal = lineType() & DLMagnetLineTypeEdgeHorizontal;
        const qint64 x = point->xOffset(), y = point->yOffset();
        if ((x == 1 && m_isBottomOrLeft && vertical) || (y == 1 && m_isBottomOrLeft && horizontal) ||
            (x == -1 && !m_isBottomOrLeft && vertical) || (y == -1 && !m_isBottomOrLeft && horizontal))
            return false;
    }
    return DLStaticMagnetLineSide::isCurrentlyCompatibleWith(magnet);
}

void DLStaticMagnetLineForMovingCanvas::drawWithTransformer(const DLModelViewTransformer* transformer,
                                                            bool usePixelGrid, bool useGuides)
{
    platform::Context* context = platform::Context::current();
    if (!context || !transformer || !shouldDrawLineGuide(usePixelGrid, useGuides))
        return;
    // The stretch serves only to place and direct the line here. It is drawn at one strength
    // across the view, without the end dots and circle of drawLine.
    const DLLine stretch = viewLineForDrawingWithTransformer(transformer);
    if (DLLineIsZero(stretch))
        return;
    dlmagnet::strokeChord(*context, stretch, transformer->viewBounds(), 0.8);
}

// ---- proportional lines ------------------------------------------------------------

std::shared_ptr<DLStaticMagnetLineProportional> DLStaticMagnetLineProportional::staticMagnetLineWithLine(
    const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetLineProportional>();
    magnet->setUpLine(line, infinite, graphic, userInfo);
    // Set after setUpLine so that this value replaces whatever the shared set-up leaves.
    magnet->setPriority(10);
    return magnet;
}

// A dragged rectangle is judged by its origin point alone. Without one the distance is infinite,
// so the rectangle is not drawn to this line.
double DLStaticMagnetLineProportional::distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const
{
    if (auto rectangle = magnet.asRectangle()) {
        const auto origin = rectangle->originMagnet();
        return origin ? DLStaticMagnetLine::distanceFromDynamicMagnet(*origin) : kInfinity;
    }
    return DLStaticMagnetLine::distanceFromDynamicMagnet(magnet);
}

// For a rectangle the result is the aligned origin point, not a moved rectangle, so callers must
// be ready for a different kind of magnet than they passed in. A rectangle without an origin comes
// back unchanged.
DLDynamicMagnetPtr DLStaticMagnetLineProportional::alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const
{
    if (auto rectangle = std::dynamic_pointer_cast<DLDynamicMagnetRectangle>(magnet)) {
        const auto origin = rectangle->originMagnet();
        return origin ? DLStaticMagnetLine::alignedDynamicMagnet(origin) : magnet;
    }
    return DLStaticMagnetLine::alignedDynamicMagnet(magnet);
}

bool DLStaticMagnetLineProportional::attracts(const DLDynamicMagnet& magnet,
                                              const DLModelViewTransformer* transformer) const
{
    // With this restriction switched on, single points are turned away before the usual test runs.
    if (onlyForDynamicMagnetRectangle() && !magnet.asRectangle())
        return false;
    return DLStaticMagnetLine::attracts(magnet, transformer);
}

double DLStaticMagnetLineProportional::snapTolerance() const
{
    // No finite distance exceeds this tolerance, so the line can hold a drag however far the
    // pointer strays.
    return kInfinity;
}

// ---- squaring line -----------------------------------------------------------------

std::shared_ptr<DLStaticMagnetLineForSquaringCanvas> DLStaticMagnetLineForSquaringCanvas::staticMagnetLineWithLine(
    const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetLineForSquaringCanvas>();
    magnet->setUpLine(line, infinite, graphic, userInfo);
    return magnet;
}

void DLStaticMagnetLineForSquaringCanvas::drawWithTransformer(const DLModelViewTransformer* transformer,
                                                              bool usePixelGrid, bool useGuides)
{
    if (!transformer || !shouldDrawLineGuide(usePixelGrid, useGuides))
        return;
    // The canvas to mark travels in the user info. The type is checked before the object is read,
    // and without a canvas nothing is drawn.
    const auto canvas = userInfo().type() == Value::Type::Object ? userInfo().objectAs<DLCanvas>() : nullptr;
    if (!canvas)
        return;
    const platform::Rect r = transformer->viewRectForModelRect(canvas->bounds());
    // Draws both middle lines of the canvas instead of the magnet's own line. Passing false leaves
    // out the faint continuation, so the guides end at the canvas edges.
    drawLine(DLRectLineMidX(r), false, transformer->viewBounds());
    drawLine(DLRectLineMidY(r), false, transformer->viewBounds());
}
