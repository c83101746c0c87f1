#pragma once
// A Bézier path value: a sequence of move-to, line-to, curve-to and
// close-path elements plus the stroke settings that travel with it (line
// width, cap, join, miter limit, winding rule, flatness, dash).
//
// Conventions, as drawing code expects them:
//  - a curve-to carries three points in the order control1, control2, end;
//  - a close-path reports one point: the start of the subpath it closes;
//  - a line-to or curve-to after a close-path starts a new subpath at the
//    closed subpath's start, with an explicit move-to element inserted;
//  - angles are degrees, counter-clockwise in y-up space;
//  - containment treats open subpaths as closed.
// Copying is cheap enough for value use (one vector of elements).

#include "platform/Geometry.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace platform {

struct AffineTransform;

enum class PathElementType { MoveTo = 0, LineTo = 1, CurveTo = 2, ClosePath = 3 };
enum class LineCapStyle { Butt = 0, Round = 1, Square = 2 };
enum class LineJoinStyle { Miter = 0, Round = 1, Bevel = 2 };
enum class WindingRule { NonZero = 0, EvenOdd = 1 };

struct PathElement {
    PathElementType type = PathElementType::MoveTo;
    // move/line: points[0]; curve: control1, control2, end; close: points[0] = subpath start.
    Point points[3];
    // The point the pen is at after this element.
    Point endPoint() const { return type == PathElementType::CurveTo ? points[2] : points[0]; }
    friend bool operator==(const PathElement& x, const PathElement& y);
};

// Number of associated points an element type carries (close-path reports 1).
int associatedPointCount(PathElementType type);

class BezierPath {
public:
    static constexpr double kDefaultFlatness = 0.6;
    static constexpr double kDefaultMiterLimit = 10.0;
    // Flatness used for stroke outlines unless the caller asks otherwise.
    static constexpr double kDefaultStrokeTolerance = 0.02;

    BezierPath() = default;

    static BezierPath bezierPathWithRect(const Rect& rect);
    static BezierPath bezierPathWithOvalInRect(const Rect& rect);
    static BezierPath bezierPathWithRoundedRect(const Rect& rect, double xRadius, double yRadius);

    // ---- building ----
    void moveToPoint(Point p);
    // Without a current point there is nothing to draw from: the point starts a
    // subpath instead (a soft assertion is logged).
    void lineToPoint(Point p);
    void curveToPoint(Point end, Point control1, Point control2);
    void closePath();
    void relativeMoveToPoint(Point delta);
    void relativeLineToPoint(Point delta);
    void relativeCurveToPoint(Point end, Point control1, Point control2);
    void removeAllPoints();
    // Room for this many elements in all, so a path built element by element
    // is not copied as it grows.
    void reserve(int elementCount) { m_elements.reserve(size_t(std::max(elementCount, 0))); }

    // Appends the other path's elements (not its settings).
    void appendBezierPath(const BezierPath& other);
    void appendBezierPathWithPoints(const Point* points, int count);
    // Move to origin, lines counter-clockwise (for a positive size), close.
    void appendBezierPathWithRect(const Rect& rect);
    // Starts at (maxX, midY) and runs counter-clockwise through (midX, maxY):
    // a move-to, four curves and a close.
    void appendBezierPathWithOvalInRect(const Rect& rect);
    // Radii are clamped to half the width and height; a zero radius gives the
    // plain rect. Starts at (minX + xRadius, minY), counter-clockwise.
    void appendBezierPathWithRoundedRect(const Rect& rect, double xRadius, double yRadius);
    // An arc of the circle about center from startAngle to endAngle (degrees),
    // counter-clockwise unless clockwise. With a current point a line is drawn
    // to the arc's start, otherwise the arc starts with a move-to. The sweep is
    // the difference reduced into [0, 360) counter-clockwise or (-360, 0]
    // clockwise; a difference of 360 or more in magnitude is a full circle; equal
    // angles give the start point only. Split into curves of at most 90°.
    void appendBezierPathWithArcWithCenter(Point center, double radius, double startAngle, double endAngle,
                                           bool clockwise = false);
    // The arc of the given radius tangent to the lines current→point1 and
    // point1→point2, preceded by a line from the current point to its first
    // tangent point. Collinear points or a zero radius give a line to point1.
    // Needs a current point (otherwise nothing is appended, with a soft assertion).
    void appendBezierPathWithArcFromPoint(Point point1, Point point2, double radius);

    // ---- elements ----
    int elementCount() const { return int(m_elements.size()); }
    const std::vector<PathElement>& elements() const { return m_elements; }
    const PathElement& element(int index) const;
    PathElementType elementAtIndex(int index) const { return element(index).type; }
    // Copies the element's associated points (1 or 3) into points when not null.
    PathElementType elementAtIndex(int index, Point* points) const;
    // Replaces the associated points of an element; moving a move-to also
    // moves the reported point of the close-paths of its subpath. Close-path
    // points cannot be set (they follow the subpath's start).
    void setAssociatedPoints(const Point* points, int index);
    // No elements.
    bool isEmpty() const { return m_elements.empty(); }
    bool hasCurrentPoint() const { return !m_elements.empty(); }
    // The zero point when there is none.
    Point currentPoint() const;

    struct Subpath {
        int firstElement = 0; // its move-to
        int elementCount = 0;
        bool closed = false;
    };
    std::vector<Subpath> subpaths() const;
    BezierPath subpathAt(const Subpath& subpath) const; // keeps the settings

    // ---- measuring ----
    // Exact bounds of the drawn outline (curve extrema, not control points);
    // the zero rect for an empty path.
    Rect bounds() const;
    // Bounds of every associated point, control points included.
    Rect controlPointBounds() const;
    // Fill test under the path's winding rule (or the given one); open
    // subpaths count as closed.
    bool containsPoint(Point p) const { return containsPoint(p, m_windingRule); }
    bool containsPoint(Point p, WindingRule rule) const;
    // The winding number at p (counter-clockwise loops count +1).
    int windingNumberAtPoint(Point p) const;

    // ---- deriving ----
    // Curves replaced by line-tos within flatness; on-curve points are kept.
    BezierPath bezierPathByFlatteningPath() const { return flattened(m_flatness); }
    BezierPath flattened(double flatness) const;
    // Each subpath traversed backwards, starting at its last point; closed
    // subpaths stay closed.
    BezierPath bezierPathByReversingPath() const;
    void transformUsingAffineTransform(const AffineTransform& transform);
    BezierPath transformedBy(const AffineTransform& transform) const;
    // The dash applied: one open subpath per dash (flattened at tolerance).
    // Without a usable dash, the flattened path itself.
    BezierPath bezierPathByDashingPath(double tolerance = kDefaultStrokeTolerance) const;
    // The area covered when the path is stroked with its width, cap, join,
    // miter limit and dash, as closed polygons under the non-zero rule. Empty
    // for a line width of 0 or less. Curves are flattened within tolerance.
    BezierPath strokeOutline(double tolerance = kDefaultStrokeTolerance) const;

    // ---- settings ----
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    LineCapStyle lineCapStyle() const { return m_lineCap; }
    void setLineCapStyle(LineCapStyle cap) { m_lineCap = cap; }
    LineJoinStyle lineJoinStyle() const { return m_lineJoin; }
    void setLineJoinStyle(LineJoinStyle join) { m_lineJoin = join; }
    double miterLimit() const { return m_miterLimit; }
    void setMiterLimit(double limit) { m_miterLimit = limit; }
    WindingRule windingRule() const { return m_windingRule; }
    void setWindingRule(WindingRule rule) { m_windingRule = rule; }
    double flatness() const { return m_flatness; }
    void setFlatness(double flatness) { m_flatness = flatness; }
    // An empty pattern removes the dash.
    void setLineDash(const std::vector<double>& pattern, double phase);
    const std::vector<double>& lineDashPattern() const { return m_dashPattern; }
    double lineDashPhase() const { return m_dashPhase; }
    // A dash that can be drawn: lengths finite and ≥ 0 with a positive sum, and
    // a finite phase. Anything else (an all-zero dash included) draws solid.
    bool hasUsableLineDash() const;
    // Line width, cap, join, miter limit, winding rule, flatness and dash of other.
    void copySettingsFrom(const BezierPath& other);

    // Same elements and same settings, exactly.
    friend bool operator==(const BezierPath& x, const BezierPath& y);

private:
    void appendElement(PathElementType type, Point p0, Point p1 = {}, Point p2 = {});
    void beginSubpathIfClosed();
    void appendArcCurves(Point center, double radius, double startRadians, double sweepRadians);
    Point subpathStart() const;

    std::vector<PathElement> m_elements;
    int m_lastMoveIndex = -1;
    double m_lineWidth = 1.0;
    LineCapStyle m_lineCap = LineCapStyle::Butt;
    LineJoinStyle m_lineJoin = LineJoinStyle::Miter;
    double m_miterLimit = kDefaultMiterLimit;
    WindingRule m_windingRule = WindingRule::NonZero;
    double m_flatness = kDefaultFlatness;
    std::vector<double> m_dashPattern;
    double m_dashPhase = 0;
};

// ---- single cubic segments: {start, control1, control2, end} ----

Point cubicPointAt(const Point curve[4], double t);
// The points BezierPath::flattened() puts after the curve's start: uniform
// steps whose chords stray no more than `flatness` from the curve, the last
// one the curve's end point exactly.
void appendFlattenedCubic(const Point curve[4], double flatness, std::vector<Point>& out);
// Exact bounds through the extrema of the curve.
Rect cubicBounds(const Point curve[4]);

struct CurveNearestPoint {
    double t = 0;       // curve parameter in [0, 1]
    Point point;        // the curve point at t
    double distance = 0;
};
// The curve point nearest to p, by the root-finding method of Graphics Gems
// ("Solving the Nearest-Point-on-Curve Problem"): the zeros of
// (B(t) − p)·B′(t), a degree-5 Bernstein polynomial, found by recursive
// subdivision up to depth 64, compared with both end points.
CurveNearestPoint nearestPointOnCubic(const Point curve[4], Point p);
// A hit when the nearest curve point is closer than tolerance. With
// rejectNearEnds, points closer than tolerance to either end point of the
// curve are no hit (they belong to the end points).
std::optional<CurveNearestPoint> hitTestCubic(const Point curve[4], Point p, double tolerance,
                                              bool rejectNearEnds);

} // namespace platform
