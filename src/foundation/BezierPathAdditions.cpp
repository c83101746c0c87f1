/*
 * Measures paths, derives new ones from them, or edits one in place, keeping nothing between
 * calls. Measurements at an angle turn the path by the negative angle, take its upright box there
 * and turn the midpoints of the box's sides back. The crossing queries break flat paths into line
 * segments and compare them in pairs; intersectsWithPath flattens its inputs itself, while
 * selfIntersections and allIntersectionsWithPath expect flat ones. Only drawInnerShadow draws, and
 * it restores the context's state afterwards.
 */
#include "foundation/BezierPathAdditions.h"

#include "foundation/DLGeometry.h"
#include "foundation/FlatSegments.h"
#include "platform/AffineTransform.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "platform/TextLayout.h"

#include <cmath>

using platform::AffineTransform;
using platform::BezierPath;
using platform::PathElement;
using platform::PathElementType;
using platform::Point;
using platform::Rect;

namespace foundation {

void drawInnerShadow(const BezierPath& path, const std::optional<platform::Shadow>& shadow, double displayScale)
{
    (void)displayScale;
    platform::Context* context = platform::Context::current();
    // The colour is tested here because it is dereferenced for the fill below.
    if (!shadow || !context || !shadow->shadowColor() || path.isEmpty())
        return;
    // Everything outside the shape casts the shadow, and only what falls
    // inside the shape shows: a frame around the shape with the shape as its
    // hole is filled with the shadow set, clipped to the shape. The frame
    // reaches far enough that its edge casts nothing into the shape.
    const Rect bounds = path.bounds();
    const platform::Size offset = shadow->shadowOffset();
    // With blur 4, offset (3, -2) and bounds 10 by 20, this gives 12 + 3 + 2 + 10 + 20 + 1 = 48.
    const double reach = 3 * shadow->shadowBlurRadius() + std::fabs(offset.width) + std::fabs(offset.height)
        + bounds.width() + bounds.height() + 1;
    // The root of the determinant is the matrix's mean scale: at a scale of 2, a reach of 48
    // becomes 24 user units. The floor of 1e-6 prevents a division by zero under a singular
    // matrix.
    const double userReach = reach / std::max(std::sqrt(std::fabs(context->ctm().determinant())), 1e-6);
    BezierPath frame = BezierPath::bezierPathWithRect(bounds.insetBy(-userReach, -userReach));
    frame.appendBezierPath(path);
    // A point inside a simple shape is enclosed twice, by the rectangle and by the path, so
    // even-odd leaves it unfilled whichever way the path runs.
    frame.setWindingRule(platform::WindingRule::EvenOdd);

    context->saveGState();
    context->clipToPath(path);
    context->setShadow(*shadow);
    // The fill is opaque so that a translucent shadow colour does not also make the shape casting
    // it translucent.
    context->setFillColor(shadow->shadowColor()->colorWithAlphaComponent(1));
    context->fillPath(frame);
    context->restoreGState();
}

void angleGradientPoints(const BezierPath& path, double degrees, Point* start, Point* end)
{
    // For a box from (0, 0) to (10, 20) at 90 degrees, the turned box spans x 0 to 20 and y -10 to
    // 0; its side midpoints (0, -5) and (20, -5) turn back to (5, 0) and (5, 20). Both output
    // pointers are written unconditionally, so neither may be null.
    const AffineTransform rotation = AffineTransform::rotationByDegrees(-degrees);
    const AffineTransform back = AffineTransform::rotationByDegrees(degrees);
    const Rect box = path.transformedBy(rotation).controlPointBounds();
    *start = back.transformPoint({box.minX(), box.midY()});
    *end = back.transformPoint({box.maxX(), box.midY()});
}

std::vector<Point> allPathPoints(const BezierPath& path)
{
    std::vector<Point> points;
    points.reserve(path.elements().size());
    for (const PathElement& e : path.elements())
        if (e.type != PathElementType::ClosePath)
            points.push_back(e.endPoint());
    return points;
}

bool intersectsWithPath(const BezierPath& path, const BezierPath& other)
{
    const BezierPath flatSelf = path.bezierPathByFlatteningPath();
    const BezierPath flatOther = other.bezierPathByFlatteningPath();
    // Finds a path lying wholly inside the other, where no segments cross.
    for (const Point& p : allPathPoints(flatSelf))
        if (flatOther.containsPoint(p))
            return true;
    const std::vector<LineSegment> selfSegments = lineSegmentsOfFlatPath(flatSelf, nullptr);
    const std::vector<LineSegment> otherSegments = lineSegmentsOfFlatPath(flatOther, nullptr);
    // Containment of every end point first is what a segment-by-segment walk
    // would find before any crossing at the same segment; either answers YES.
    for (const LineSegment& s : otherSegments)
        if (flatSelf.containsPoint(s.b))
            return true;
    // The visitor returns nothing, so it cannot end the walk; once this is set, the remaining
    // pairs skip the intersection test.
    bool crossed = false;
    forEachCandidatePair(otherSegments, selfSegments, false, [&](const LineSegment& o, const LineSegment& s) {
        if (!crossed && DLSegmentsIntersect(o.a, o.b, s.a, s.b))
            crossed = true;
    });
    return crossed;
}

std::vector<Point> selfIntersections(const BezierPath& flatPath)
{
    // A move-to and two more elements make at most two segments, which are neighbours and so are
    // not paired.
    if (flatPath.elementCount() < 4)
        return {};
    return selfCrossingPoints(
        lineSegmentsOfFlatPath(flatPath, "selfIntersections method called with non-flattened path"));
}

std::vector<Point> allIntersectionsWithPath(const BezierPath& flatPath, const BezierPath& other)
{
    const std::vector<LineSegment> otherSegments =
        lineSegmentsOfFlatPath(other, "allIntersectionsWithPath method called with non-flattened path (other)");
    const std::vector<LineSegment> selfSegments =
        lineSegmentsOfFlatPath(flatPath, "allIntersectionsWithPath method called with non-flattened path (self)");
    return crossingPoints(otherSegments, selfSegments);
}

BezierPath bezierPathOfStroke(const BezierPath& path)
{
    // Works on a copy, so the caller's path keeps its own dash.
    BezierPath solid = path;
    solid.setLineDash({}, 0);
    return solid.strokeOutline();
}

BezierPath bezierPathOfStrokeUsingDash(const BezierPath& path, double dash, double gap, double phase)
{
    BezierPath dashed = path;
    dashed.setLineDash({dash, gap}, phase);
    return dashed.strokeOutline();
}

void curveOrLineToPoint(BezierPath& path, Point end, Point control1, Point control2)
{
    // Only controls sitting on the two ends count as a line: from (0, 0) to (9, 0), controls at
    // (3, 0) and (6, 0) still add a curve-to, though it runs straight.
    if (DLPointNearlyEqual(control2, end) && DLPointNearlyEqual(control1, path.currentPoint()))
        path.lineToPoint(end);
    else
        path.curveToPoint(end, control1, control2);
}

BezierPath bezierPathWithCircleAtCenter(Point centre, double radius)
{
    return BezierPath::bezierPathWithOvalInRect(Rect(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius));
}

std::optional<BezierPath> bezierPathWithAttributedString(const platform::AttributedString& text, const Rect& rect,
                                                         int typesetterBehavior)
{
    (void)typesetterBehavior;
    if (text.isEmpty())
        return std::nullopt;
    // Only the width enters the layout. The rect's height merely places the top edge, so longer
    // text runs on below the rect.
    const platform::TextLayout layout(text, rect.size.width);
    // Layout space is y-down from the box top; in a y-up space whose origin is
    // the rect's top-left corner, a layout point (x, y) lands on
    // (rect.x + x, rect.y + rect.height − y).
    return layout.glyphOutlines(Point{rect.origin.x, rect.origin.y + rect.size.height}, false);
}

void sharpen(BezierPath& path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const PathElement& e = path.element(i);
        switch (e.type) {
        case PathElementType::ClosePath:
            break; // follows its subpath's start
        case PathElementType::MoveTo:
        case PathElementType::LineTo: {
            const Point p = DLPointOnHalfPixel(e.points[0]);
            path.setAssociatedPoints(&p, i);
            break;
        }
        case PathElementType::CurveTo: {
            const Point end = DLPointOnHalfPixel(e.points[2]);
            // If the end moves from (10.2, 5.7) to (10.5, 5.5), both controls shift by (0.3,
            // -0.2). The first control follows this end too, not the curve's start, which its own
            // element has already snapped.
            const Point offset{end.x - e.points[2].x, end.y - e.points[2].y};
            const Point points[3] = {DLPointAdd(e.points[0], offset), DLPointAdd(e.points[1], offset), end};
            path.setAssociatedPoints(points, i);
            break;
        }
        }
    }
}

void getLeftMostPoint(const BezierPath& path, double angleDegrees, Point* leftMost, Point* rightMost)
{
    Point left, right;
    if (!path.isEmpty()) {
        // Uses the curve's bounds, not the control points' as angleGradientPoints does. The
        // results are midpoints of the box's sides and need not lie on the path: at 0 degrees, a
        // box from (0, 0) to (10, 4) gives (0, 2) and (10, 2).
        const Rect b = path.transformedBy(AffineTransform::rotationByDegrees(-angleDegrees)).bounds();
        const AffineTransform back = AffineTransform::rotationByDegrees(angleDegrees);
        left = back.transformPoint({b.minX(), b.midY()});
        right = back.transformPoint({b.maxX(), b.midY()});
    }
    // Either pointer may be null when the caller wants just one side.
    if (leftMost)
        *leftMost = left;
    if (rightMost)
        *rightMost = right;
}

} // namespace foundation
