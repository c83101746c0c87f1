/*
 * Compares two paths element by element within a tolerance, and recognises axis-aligned rectangles
 * by their vertices. The point, size and rect helpers build on each other and give
 * isEqualToBezierPath its tolerant tests, which run from whole-path properties down to single
 * points and stop at the first difference. The rectangle test is separate and exact:
 * rectangleVertexes collects the corners and isRectangle holds them against the bounds.
 */
#include "foundation/BezierPathEquality.h"

#include <cmath>

using platform::BezierPath;
using platform::PathElement;
using platform::PathElementType;
using platform::Point;

bool DLPointEqualWithTolerance(Point p, Point q, double tolerance)
{
    return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance;
}

bool DLSizeEqualWithTolerance(platform::Size s, platform::Size t, double tolerance)
{
    return std::fabs(s.width - t.width) <= tolerance && std::fabs(s.height - t.height) <= tolerance;
}

bool DLRectEqualWithTolerance(double tolerance, const platform::Rect& r, const platform::Rect& s)
{
    return DLPointEqualWithTolerance(r.origin, s.origin, tolerance) && DLSizeEqualWithTolerance(r.size, s.size, tolerance);
}

namespace foundation {

bool isEqualToBezierPath(const BezierPath& path, const BezierPath& other, unsigned options)
{
    // A path equals itself whatever the options, even with NaN coordinates, which would fail every
    // tolerance test below.
    if (&path == &other)
        return true;
    if ((options & DLBezierPathEqualityWindingRule) && path.windingRule() != other.windingRule())
        return false;
    if (options & DLBezierPathEqualityStrokeSettings) {
        // Stroke settings are compared exactly: widths 1.0 and 1.00005 differ here, though
        // coordinates that far apart count as equal.
        if (path.lineCapStyle() != other.lineCapStyle() || path.lineJoinStyle() != other.lineJoinStyle()
            || path.lineWidth() != other.lineWidth() || path.miterLimit() != other.miterLimit()
            || path.flatness() != other.flatness())
            return false;
        if (path.lineDashPattern() != other.lineDashPattern() || path.lineDashPhase() != other.lineDashPhase())
            return false;
    }
    if (!DLRectEqualWithTolerance(kDLPathEqualityTolerance, path.bounds(), other.bounds())
        || !DLRectEqualWithTolerance(kDLPathEqualityTolerance, path.controlPointBounds(), other.controlPointBounds()))
        return false;
    if (path.elementCount() != other.elementCount())
        return false;
    // The element counts agree by now, so this one check covers both paths.
    if (path.isEmpty())
        return true;
    if (!DLPointEqualWithTolerance(path.currentPoint(), other.currentPoint(), kDLPathEqualityTolerance))
        return false;
    for (int i = 0; i < path.elementCount(); ++i) {
        const PathElement& e = path.element(i);
        const PathElement& f = other.element(i);
        if (e.type != f.type)
            return false;
        // Only the points the type carries are compared; for a close-path there are none, so
        // matching types are enough.
        for (int k = 0; k < pointCountForElement(int(e.type)); ++k)
            if (!DLPointEqualWithTolerance(e.points[k], f.points[k], kDLPathEqualityTolerance))
                return false;
    }
    return true;
}

int pointCountForElement(int elementType)
{
    switch (elementType) {
    case int(PathElementType::MoveTo):
    case int(PathElementType::LineTo):
        return 1;
    case int(PathElementType::CurveTo):
        return 3;
    default:
        return 0;
    }
}

std::optional<std::set<DLRectangleVertex>> rectangleVertexes(const BezierPath& path)
{
    if (path.isEmpty())
        return std::nullopt;
    std::set<DLRectangleVertex> vertices;
    std::optional<Point> start, previous;
    const int last = path.elementCount() - 1;
    for (int i = 0; i <= last; ++i) {
        const PathElement& e = path.element(i);
        switch (e.type) {
        case PathElementType::MoveTo:
            // A move-to in between would begin a second subpath; one as the last element draws
            // nothing and is let through.
            if (i != 0 && i != last)
                return std::nullopt;
            start = previous = e.points[0];
            break;
        case PathElementType::LineTo: {
            if (!previous)
                return std::nullopt;
            const Point p = e.points[0];
            // Exactly one coordinate stays: horizontal or vertical, not a point.
            if ((p.x == previous->x) == (p.y == previous->y))
                return std::nullopt;
            // The set drops repeats, so a final line back to the start adds that corner once.
            vertices.insert({p.x, p.y});
            previous = p;
            break;
        }
        case PathElementType::CurveTo:
            return std::nullopt;
        // The move-to stores no vertex, so closing adds the start unless a line already returned
        // there. Three lines from (0,0) through (1,0), (1,1) and (0,1) give the fourth corner only
        // here; without the close-path they yield three vertices and no result.
        case PathElementType::ClosePath:
            if (start && !(previous && *previous == *start))
                vertices.insert({start->x, start->y});
            break;
        }
    }
    if (vertices.size() != 4)
        return std::nullopt;
    return vertices;
}

bool isRectangle(const BezierPath& path)
{
    const std::optional<std::set<DLRectangleVertex>> vertices = rectangleVertexes(path);
    if (!vertices)
        return false;
    const platform::Rect b = path.bounds();
    // Four vertices need not form a box: (0,0), (2,0), (2,1), (3,1) pass the collection, but the
    // bounds have a corner (3,0) that is not among them.
    const std::set<DLRectangleVertex> corners = {
        {b.minX(), b.minY()}, {b.minX(), b.maxY()}, {b.maxX(), b.maxY()}, {b.maxX(), b.minY()}};
    return *vertices == corners;
}

} // namespace foundation
