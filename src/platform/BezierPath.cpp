/*
 * Builds, edits, measures and converts paths held as a flat list of elements. An element stores
 * only its own points, so a segment starts where the element before it ends, and loops over the
 * list carry that point along. A close element stores the start of its subpath, which must follow
 * when the move-to changes. The shape builders go through the move, line, curve and close methods,
 * which keep m_lastMoveIndex right; code that copies elements directly has to set it itself.
 * Bounds, winding, flattening and nearest-point search rest on shared helpers that take a cubic as
 * four points.
 */
#include "platform/BezierPath.h"

#include "platform/AffineTransform.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Cubic elements allowed per flattened curve: keeps a path with enormous
// coordinates or a silly flatness from eating the memory.
constexpr int kMaxFlatteningSteps = 4096;

inline Point lerp(Point a, Point b, double t) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Roots in [0, 1] of a·t² + b·t + c (derivative of a cubic coordinate).
int quadraticRootsInUnit(double a, double b, double c, double roots[2])
{
    int n = 0;
    // Keeps only roots strictly between 0 and 1, since the callers handle both ends of the curve
    // themselves.
    auto add = [&](double t) {
        if (t > 0 && t < 1 && std::isfinite(t))
            roots[n++] = t;
    };
    const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    if (scale == 0)
        return 0;
    // Judged relative to the largest coefficient, so the size of the coordinates does not matter.
    // Dividing by so small a leading term would be useless, so the equation is solved as a linear
    // one.
    if (std::fabs(a) <= 1e-12 * scale) {
        if (b != 0)
            add(-c / b);
        return n;
    }
    const double disc = b * b - 4 * a * c;
    if (disc < 0)
        return 0;
    const double sq = std::sqrt(disc);
    // Numerically stable pair.
    const double q = -0.5 * (b + (b >= 0 ? sq : -sq));
    // q adds two terms of the same sign, so no digits cancel, and the second root follows from the
    // product c/a. For a = 1, b = -0.7, c = 0.1: the square root is 0.3, q is 0.5, and the roots
    // are 0.5 and 0.1/0.5 = 0.2.
    add(q / a);
    if (q != 0)
        add(c / q);
    // Ascending order matters to curveWinding, which uses the roots as successive piece
    // boundaries.
    if (n == 2 && roots[0] > roots[1])
        std::swap(roots[0], roots[1]);
    return n;
}

// Parameters in (0, 1) where one coordinate of the cubic has an extremum.
int cubicExtrema(double p0, double p1, double p2, double p3, double roots[2])
{
    // Coefficients of the derivative divided by 3, which leaves its zeros in place. For
    // coordinates 0, 1, 1, 0 they are 0, -2 and 1, giving the extremum at t = 0.5.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    return quadraticRootsInUnit(a, b, c, roots);
}

double cubicCoord(double p0, double p1, double p2, double p3, double t)
{
    const double mt = 1 - t;
    return mt * mt * mt * p0 + 3 * mt * mt * t * p1 + 3 * mt * t * t * p2 + t * t * t * p3;
}

// Grows a box around the points it is given. The flag tells "no point yet" from a point at the
// origin: the first point sets both corners, and with none the result is a default Rect.
struct BoundsAccumulator {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void add(Point p)
    {
        if (!any) {
            any = true;
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            return;
        }
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    Rect rect() const { return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect(); }
};

// Steps for flattening a cubic so that no chord strays more than flatness
// from the curve: the deviation of uniform steps is at most max|B''|/(8n²).
int flatteningSteps(const Point c[4], double flatness)
{
    // The second derivative of a cubic is at most 6 times the larger second difference of its
    // control points. Taking x and y maxima separately can only overestimate it, which errs
    // towards more steps.
    const double ddx = std::max(std::fabs(c[0].x - 2 * c[1].x + c[2].x), std::fabs(c[1].x - 2 * c[2].x + c[3].x));
    const double ddy = std::max(std::fabs(c[0].y - 2 * c[1].y + c[2].y), std::fabs(c[1].y - 2 * c[2].y + c[3].y));
    const double dd = std::hypot(ddx, ddy);
    // Written as a negation so that NaN also falls back to the default.
    if (!(flatness > 0) || !std::isfinite(flatness))
        flatness = BezierPath::kDefaultFlatness;
    // Solves 6·dd/(8n²) <= flatness for n. For (0,0), (0,30), (30,30), (30,0), dd is about 42.4;
    // with flatness 0.5 the root is 7.98, so 8 steps.
    const double n = std::ceil(std::sqrt(0.75 * dd / flatness));
    // Tested before the conversion to int, which is undefined for NaN, infinity or values too
    // large.
    if (!std::isfinite(n) || n > kMaxFlatteningSteps)
        return kMaxFlatteningSteps;
    // A curve with evenly spaced control points on a line has dd = 0 and still needs one step to
    // reach its end.
    return std::max(1, int(n));
}

} // namespace

// Compares only the points that the element type uses; whatever lies in the remaining slots is
// ignored.
bool operator==(const PathElement& x, const PathElement& y)
{
    if (x.type != y.type)
        return false;
    const int n = associatedPointCount(x.type);
    for (int i = 0; i < n; ++i)
        if (!(x.points[i] == y.points[i]))
            return false;
    return true;
}

int associatedPointCount(PathElementType type)
{
    switch (type) {
    case PathElementType::MoveTo:
    case PathElementType::LineTo:
    // A close counts one point, the start of its subpath, so loops over the associated points also
    // transform and measure it.
    case PathElementType::ClosePath:
        return 1;
    case PathElementType::CurveTo:
        return 3;
    }
    return 0;
}

// ---------------------------------------------------------------- building

BezierPath BezierPath::bezierPathWithRect(const Rect& rect)
{
    BezierPath p;
    p.appendBezierPathWithRect(rect);
    return p;
}

BezierPath BezierPath::bezierPathWithOvalInRect(const Rect& rect)
{
    BezierPath p;
    p.appendBezierPathWithOvalInRect(rect);
    return p;
}

BezierPath BezierPath::bezierPathWithRoundedRect(const Rect& rect, double xRadius, double yRadius)
{
    BezierPath p;
    p.appendBezierPathWithRoundedRect(rect, xRadius, yRadius);
    return p;
}

void BezierPath::appendElement(PathElementType type, Point p0, Point p1, Point p2)
{
    PathElement e;
    e.type = type;
    e.points[0] = p0;
    e.points[1] = p1;
    e.points[2] = p2;
    m_elements.push_back(e);
}

// Falls back to the origin when no move-to has been recorded.
Point BezierPath::subpathStart() const
{
    return m_lastMoveIndex >= 0 ? m_elements[size_t(m_lastMoveIndex)].points[0] : Point{};
}

// After a close the pen is back at the subpath's start. Drawing on from there gets an explicit
// move-to, so each subpath begins with one, as subpaths and bezierPathByReversingPath expect.
void BezierPath::beginSubpathIfClosed()
{
    if (!m_elements.empty() && m_elements.back().type == PathElementType::ClosePath)
        moveToPoint(m_elements.back().points[0]);
}

void BezierPath::moveToPoint(Point p)
{
    // Taken before appending, when the size is the index the new element will get.
    m_lastMoveIndex = int(m_elements.size());
    appendElement(PathElementType::MoveTo, p);
}

void BezierPath::lineToPoint(Point p)
{
    // With no point to draw from, the failure is logged and the target becomes the start of a new
    // subpath, so the path stays well formed.
    if (m_elements.empty()) {
        DL_SOFT_ASSERT(false, QStringLiteral("BezierPath: line-to without a current point"));
        moveToPoint(p);
        return;
    }
    beginSubpathIfClosed();
    appendElement(PathElementType::LineTo, p);
}

void BezierPath::curveToPoint(Point end, Point control1, Point control2)
{
    if (m_elements.empty()) {
        DL_SOFT_ASSERT(false, QStringLiteral("BezierPath: curve-to without a current point"));
        moveToPoint(end);
        return;
    }
    beginSubpathIfClosed();
    // The end point comes first in the parameters but last in storage: control1, control2, end.
    appendElement(PathElementType::CurveTo, control1, control2, end);
}

void BezierPath::closePath()
{
    // Nothing to close on an empty path or right after another close.
    if (m_elements.empty() || m_elements.back().type == PathElementType::ClosePath)
        return;
    // Storing the start here makes the close element's end point the current point for whatever
    // follows.
    appendElement(PathElementType::ClosePath, subpathStart());
}

// On an empty path the current point is the origin, so the offset acts as an absolute position.
void BezierPath::relativeMoveToPoint(Point d)
{
    const Point c = currentPoint();
    moveToPoint({c.x + d.x, c.y + d.y});
}

void BezierPath::relativeLineToPoint(Point d)
{
    const Point c = currentPoint();
    lineToPoint({c.x + d.x, c.y + d.y});
}

void BezierPath::relativeCurveToPoint(Point end, Point c1, Point c2)
{
    // All three offsets count from this one point, not from each other.
    const Point c = currentPoint();
    curveToPoint({c.x + end.x, c.y + end.y}, {c.x + c1.x, c.y + c1.y}, {c.x + c2.x, c.y + c2.y});
}

void BezierPath::removeAllPoints()
{
    m_elements.clear();
    // Reset along with the list, or subpathStart would index an element that is gone.
    m_lastMoveIndex = -1;
}

// Replays the elements through the building methods, so move indexes and closing points are worked
// out afresh for this path. Only geometry is taken; line width, dash and the other settings stay
// as they are.
void BezierPath::appendBezierPath(const BezierPath& other)
{
    for (const PathElement& e : other.m_elements) {
        switch (e.type) {
        case PathElementType::MoveTo:
            moveToPoint(e.points[0]);
            break;
        case PathElementType::LineTo:
            lineToPoint(e.points[0]);
            break;
        case PathElementType::CurveTo:
            // Stored order is control, control, end, while curveToPoint wants the end first.
            curveToPoint(e.points[2], e.points[0], e.points[1]);
            break;
        case PathElementType::ClosePath:
            closePath();
            break;
        }
    }
}

void BezierPath::appendBezierPathWithPoints(const Point* points, int count)
{
    if (!points || count <= 0)
        return;
    // On a path that already has elements, the points continue it with a line rather than starting
    // a new subpath.
    if (m_elements.empty())
        moveToPoint(points[0]);
    else
        lineToPoint(points[0]);
    for (int i = 1; i < count; ++i)
        lineToPoint(points[i]);
}

// The rectangle is used as given, so a negative width or height changes the direction in which the
// corners are traced, and with it the sign of the winding.
void BezierPath::appendBezierPathWithRect(const Rect& r)
{
    const double x0 = r.origin.x, y0 = r.origin.y, x1 = r.origin.x + r.size.width, y1 = r.origin.y + r.size.height;
    moveToPoint({x0, y0});
    lineToPoint({x1, y0});
    lineToPoint({x1, y1});
    lineToPoint({x0, y1});
    closePath();
}

namespace {
// Control-point distance for a quarter circle of radius 1.
constexpr double kQuarterKappa = 0.55228474983079339840;
} // namespace

void BezierPath::appendBezierPathWithOvalInRect(const Rect& r)
{
    const double x0 = r.origin.x, y0 = r.origin.y, x1 = r.origin.x + r.size.width, y1 = r.origin.y + r.size.height;
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    // The unit-circle distance is scaled by each half axis: an oval 200 wide has kx = 100 ·
    // 0.5523, about 55.2.
    const double kx = (x1 - x0) / 2 * kQuarterKappa, ky = (y1 - y0) / 2 * kQuarterKappa;
    // Starts at the middle of the x1 side and goes through y1, x0 and y0 in four quarter curves,
    // ending on the starting point itself.
    moveToPoint({x1, my});
    curveToPoint({mx, y1}, {x1, my + ky}, {mx + kx, y1});
    curveToPoint({x0, my}, {mx - kx, y1}, {x0, my + ky});
    curveToPoint({mx, y0}, {x0, my - ky}, {mx - kx, y0});
    curveToPoint({x1, my}, {mx + kx, y0}, {x1, my - ky});
    closePath();
}

void BezierPath::appendBezierPathWithRoundedRect(const Rect& rect, double xRadius, double yRadius)
{
    // Gives non-negative sides, which std::clamp needs here: its upper limit must not be below 0.
    const Rect r = rect.standardized();
    // Radii stop at half the side, so opposite corners meet but never overlap: radii of 30 on a
    // 100 by 40 rectangle become 30 and 20. A radius that is not finite counts as 0.
    double rx = std::isfinite(xRadius) ? std::clamp(xRadius, 0.0, r.size.width / 2) : 0;
    double ry = std::isfinite(yRadius) ? std::clamp(yRadius, 0.0, r.size.height / 2) : 0;
    if (rx <= 0 || ry <= 0) {
        appendBezierPathWithRect(r);
        return;
    }
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    const double kx = rx * kQuarterKappa, ky = ry * kQuarterKappa;
    // Starts just past the corner at (x0, y0), then alternates a side with the corner that follows
    // it.
    moveToPoint({x0 + rx, y0});
    lineToPoint({x1 - rx, y0});
    curveToPoint({x1, y0 + ry}, {x1 - rx + kx, y0}, {x1, y0 + ry - ky});
    lineToPoint({x1, y1 - ry});
    curveToPoint({x1 - rx, y1}, {x1, y1 - ry + ky}, {x1 - rx + kx, y1});
    lineToPoint({x0 + rx, y1});
    curveToPoint({x0, y1 - ry}, {x0 + rx - kx, y1}, {x0, y1 - ry + ky});
    lineToPoint({x0, y0 + ry});
    curveToPoint({x0 + rx, y0}, {x0, y0 + ry - ky}, {x0 + rx - kx, y0});
    closePath();
}

// Expects the current point to be on the arc's start already, as each curve begins wherever the
// path stands. A negative sweep runs towards decreasing angles.
void BezierPath::appendArcCurves(Point center, double radius, double startRadians, double sweepRadians)
{
    // Pieces span at most 90 degrees: a sweep of 100 gives two of 50. The small slack stops a
    // rounded quarter turn from becoming two pieces.
    const int n = std::max(1, int(std::ceil(std::fabs(sweepRadians) / (M_PI / 2) - 1e-9)));
    const double step = sweepRadians / n;
    // Control distance for a piece on the unit circle; at 90 degrees it is the 0.5523 of the
    // quarter constant. It takes the sign of the step, so the control points fall on the right
    // side in both directions.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double a0 = startRadians;
    double s0 = std::sin(a0), c0 = std::cos(a0);
    for (int i = 0; i < n; ++i) {
        // Computed from the start each time rather than added up, so rounding errors do not build
        // up.
        const double a1 = startRadians + step * (i + 1);
        double s1 = std::sin(a1), c1 = std::cos(a1);
        const Point p0{center.x + radius * c0, center.y + radius * s0};
        Point p3{center.x + radius * c1, center.y + radius * s1};
        // Control points lie on the tangents at both ends: forward from p0, backward from p3.
        const Point q1{p0.x - k * radius * s0, p0.y + k * radius * c0};
        const Point q2{p3.x + k * radius * s1, p3.y - k * radius * c1};
        curveToPoint(p3, q1, q2);
        a0 = a1, s0 = s1, c0 = c1;
    }
}

void BezierPath::appendBezierPathWithArcWithCenter(Point center, double radius, double startAngle, double endAngle,
                                                   bool clockwise)
{
    // Checked before anything is appended, so a bad number leaves the path unchanged.
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(radius) || !std::isfinite(startAngle)
        || !std::isfinite(endAngle))
        return;
    double sweep = endAngle - startAngle;
    // A difference of a full turn or more draws exactly one circle in the asked direction.
    if (std::fabs(sweep) >= 360) {
        sweep = clockwise ? -360 : 360;
    } else {
        sweep = std::fmod(sweep, 360.0);
        // Brings the sweep to the sign of the direction. From 350 to 10 degrees the difference is
        // -340: counter-clockwise it becomes 20, clockwise it stays -340.
        if (!clockwise && sweep < 0)
            sweep += 360;
        if (clockwise && sweep > 0)
            sweep -= 360;
    }
    double s, c;
    sinCosDegrees(startAngle, &s, &c);
    const Point start{center.x + radius * c, center.y + radius * s};
    // An arc continues an existing path with a line to its start, and begins a subpath only when
    // there is nothing to join.
    if (hasCurrentPoint())
        lineToPoint(start);
    else
        moveToPoint(start);
    if (sweep == 0)
        return;
    // The elements from here on are this arc's curves, whose end points are corrected below.
    const size_t firstCurve = m_elements.size();
    appendArcCurves(center, radius, startAngle * M_PI / 180, sweep * M_PI / 180);
    // End on the exact point of the end angle (exact at quadrant angles).
    double se, ce;
    sinCosDegrees(startAngle + sweep, &se, &ce);
    const Point end{center.x + radius * ce, center.y + radius * se};
    PathElement& last = m_elements.back();
    if (m_elements.size() > firstCurve && last.type == PathElementType::CurveTo)
        last.points[2] = end;
    // Interior quadrant points exact as well.
    for (size_t i = firstCurve; i + 1 < m_elements.size(); ++i) {
        // The pieces are equal, so piece i ends at a matching share of the sweep: a half circle
        // from 0 has two, and the first ends at 90 degrees.
        const double a = startAngle + sweep * double(i - firstCurve + 1) / double(m_elements.size() - firstCurve);
        double sa, ca;
        sinCosDegrees(a, &sa, &ca);
        m_elements[i].points[2] = Point{center.x + radius * ca, center.y + radius * sa};
    }
}

// Rounds the corner at p1 between the current point and p2. For current point (0,0), p1 (10,0), p2
// (10,10) and radius 2, the line runs to (8,0), and the arc about (8,2) ends at (10,2).
void BezierPath::appendBezierPathWithArcFromPoint(Point p1, Point p2, double radius)
{
    if (!hasCurrentPoint()) {
        DL_SOFT_ASSERT(false, QStringLiteral("BezierPath: arc from point without a current point"));
        return;
    }
    const Point p0 = currentPoint();
    const double v1x = p0.x - p1.x, v1y = p0.y - p1.y, v2x = p2.x - p1.x, v2y = p2.y - p1.y;
    const double l1 = std::hypot(v1x, v1y), l2 = std::hypot(v2x, v2y);
    // Without a positive finite radius or two real legs there is no corner to round, so the path
    // just goes to p1.
    if (!(radius > 0) || !std::isfinite(radius) || l1 == 0 || l2 == 0) {
        lineToPoint(p1);
        return;
    }
    const double u1x = v1x / l1, u1y = v1y / l1, u2x = v2x / l2, u2y = v2y / l2;
    const double cross = u1x * u2y - u1y * u2x;
    const double dot = u1x * u2x + u1y * u2y;
    // The legs lie on one line, so no circle touches both at a finite, non-zero distance. The
    // cross product is of unit vectors, so the limit does not depend on leg length.
    if (std::fabs(cross) < 1e-12) {
        lineToPoint(p1);
        return;
    }
    const double theta = std::acos(std::clamp(dot, -1.0, 1.0)); // angle at p1 between the legs
    // Distance from the corner to each tangent point; a sharper corner pushes them further out.
    const double dist = radius / std::tan(theta / 2);
    const Point t1{p1.x + u1x * dist, p1.y + u1y * dist};
    const Point t2{p1.x + u2x * dist, p1.y + u2y * dist};
    // The sum of two unit vectors points along the bisector, where the centre lies. It cannot be
    // zero, as opposite legs were ruled out above.
    double bx = u1x + u2x, by = u1y + u2y;
    const double bl = std::hypot(bx, by);
    bx /= bl, by /= bl;
    const double cd = radius / std::sin(theta / 2);
    const Point center{p1.x + bx * cd, p1.y + by * cd};
    lineToPoint(t1);
    const double a0 = std::atan2(t1.y - center.y, t1.x - center.x);
    const double a1 = std::atan2(t2.y - center.y, t2.x - center.x);
    // Both angles come from atan2, so their difference may be off by a full turn; the loops below
    // give it the sign of the turn.
    double sweep = a1 - a0;
    // The arc turns the way the path turns: left turn (p0→p1→p2) counter-clockwise.
    const double turn = (p1.x - p0.x) * (p2.y - p1.y) - (p1.y - p0.y) * (p2.x - p1.x);
    if (turn > 0) {
        while (sweep < 0)
            sweep += 2 * M_PI;
    } else {
        while (sweep > 0)
            sweep -= 2 * M_PI;
    }
    appendArcCurves(center, radius, a0, sweep);
    // Replaces the computed end by the tangent point itself, so a line towards p2 starts exactly
    // there.
    m_elements.back().points[2] = t2;
}

// ---------------------------------------------------------------- elements

const PathElement& BezierPath::element(int index) const
{
    // An index out of range throws PreconditionFailure rather than reading past the list.
    DL_PRECONDITION(index >= 0 && index < elementCount());
    return m_elements[size_t(index)];
}

// `points` may be null when only the type is wanted; otherwise it needs room for three points, as
// a curve fills that many.
PathElementType BezierPath::elementAtIndex(int index, Point* points) const
{
    const PathElement& e = element(index);
    if (points)
        for (int i = 0; i < associatedPointCount(e.type); ++i)
            points[i] = e.points[i];
    return e.type;
}

void BezierPath::setAssociatedPoints(const Point* points, int index)
{
    DL_PRECONDITION(index >= 0 && index < elementCount());
    if (!points)
        return;
    PathElement& e = m_elements[size_t(index)];
    switch (e.type) {
    case PathElementType::ClosePath:
        // The point of a close is derived from the move-to, so it cannot be set by itself.
        return;
    case PathElementType::CurveTo:
        e.points[0] = points[0], e.points[1] = points[1], e.points[2] = points[2];
        return;
    case PathElementType::LineTo:
        e.points[0] = points[0];
        return;
    case PathElementType::MoveTo:
        e.points[0] = points[0];
        // Closes of the same subpath hold a copy of its start and must move with it. The next
        // move-to ends the search.
        for (size_t i = size_t(index) + 1; i < m_elements.size(); ++i) {
            if (m_elements[i].type == PathElementType::MoveTo)
                break;
            if (m_elements[i].type == PathElementType::ClosePath)
                m_elements[i].points[0] = points[0];
        }
        return;
    }
}

Point BezierPath::currentPoint() const
{
    return m_elements.empty() ? Point{} : m_elements.back().endPoint();
}

// Cuts the list at each move-to. Move, line, line, close, move, line gives {0, 4, closed} and {4,
// 2, open}; a trailing move-to forms a subpath of one element.
std::vector<BezierPath::Subpath> BezierPath::subpaths() const
{
    std::vector<Subpath> result;
    for (int i = 0; i < elementCount(); ++i) {
        const PathElement& e = m_elements[size_t(i)];
        if (e.type == PathElementType::MoveTo || result.empty())
            result.push_back(Subpath{i, 0, false});
        Subpath& s = result.back();
        ++s.elementCount;
        if (e.type == PathElementType::ClosePath)
            s.closed = true;
    }
    return result;
}

BezierPath BezierPath::subpathAt(const Subpath& s) const
{
    BezierPath p;
    p.copySettingsFrom(*this);
    // The range is clamped to the list, so a Subpath taken before elements were removed cannot
    // read beyond the end.
    const int end = std::min(elementCount(), s.firstElement + s.elementCount);
    for (int i = std::max(0, s.firstElement); i < end; ++i) {
        // Elements are copied without moveToPoint, so the index of the last move has to be
        // recorded here.
        if (m_elements[size_t(i)].type == PathElementType::MoveTo)
            p.m_lastMoveIndex = int(p.m_elements.size());
        p.m_elements.push_back(m_elements[size_t(i)]);
    }
    return p;
}

// ---------------------------------------------------------------- measuring

Rect BezierPath::bounds() const
{
    BoundsAccumulator acc;
    Point cur{};
    for (const PathElement& e : m_elements) {
        switch (e.type) {
        case PathElementType::MoveTo:
        case PathElementType::LineTo:
        case PathElementType::ClosePath:
            acc.add(e.points[0]);
            break;
        case PathElementType::CurveTo: {
            const Point c[4] = {cur, e.points[0], e.points[1], e.points[2]};
            // Uses the curve's own extent, so control points lying off the curve do not enlarge
            // the result.
            const Rect r = cubicBounds(c);
            acc.add(r.origin);
            acc.add({r.maxX(), r.maxY()});
            break;
        }
        }
        cur = e.endPoint();
    }
    return acc.rect();
}

// A cheaper box than bounds, and never smaller apart from rounding, because a Bézier curve stays
// within the hull of its control points.
Rect BezierPath::controlPointBounds() const
{
    BoundsAccumulator acc;
    for (const PathElement& e : m_elements)
        for (int i = 0; i < associatedPointCount(e.type); ++i)
            acc.add(e.points[i]);
    return acc.rect();
}

namespace {

// Winding contribution of a line a→b to a ray from p towards +x. Edges are
// half-open in y so a vertex on the ray is counted once.
int lineWinding(Point a, Point b, Point p)
{
    // Upward edges count 1 and downward edges -1, if they pass to the right of p. At p.y = 5 an
    // edge from y 0 to 5 does not count and the next from 5 to 10 does, so their shared vertex
    // counts once.
    if (a.y <= p.y) {
        if (b.y > p.y) {
            // Positive when p lies left of the upward edge. For a = (10,0), b = (10,10) and p =
            // (0,5) it is 100, so the ray meets the edge.
            const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            if (side > 0)
                return 1;
        }
    } else if (b.y <= p.y) {
        const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        if (side < 0)
            return -1;
    }
    return 0;
}

int curveWinding(const Point c[4], Point p)
{
    // Quick rejections: entirely above, below or left of the point.
    const double ymin = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    const double ymax = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    // The upper limit is excluded, in keeping with the half-open rule for lines.
    if (p.y < ymin || p.y >= ymax)
        return 0;
    const double xmax = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    if (xmax < p.x)
        return 0;
    const double xmin = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
    // With all control points to the right of p, each crossing lies on the ray and opposite ones
    // cancel, so the chord gives the same sum. The x passed only has to be left of the chord.
    if (xmin > p.x)
        return lineWinding(c[0], c[3], Point{xmin - 1, p.y}); // only the net crossing matters
    // Split into pieces monotonic in y and count each piece's crossing.
    double ts[4] = {0, 0, 0, 1};
    double roots[2];
    const int n = cubicExtrema(c[0].y, c[1].y, c[2].y, c[3].y, roots);
    int count = 1;
    for (int i = 0; i < n; ++i)
        ts[count++] = roots[i];
    ts[count++] = 1;
    int winding = 0;
    for (int i = 0; i + 1 < count; ++i) {
        double t0 = ts[i], t1 = ts[i + 1];
        const double y0 = cubicCoord(c[0].y, c[1].y, c[2].y, c[3].y, t0);
        const double y1 = cubicCoord(c[0].y, c[1].y, c[2].y, c[3].y, t1);
        int dir = 0;
        // The same half-open test as lineWinding, so a joint between a line and a curve is not
        // counted twice.
        if (y0 <= p.y && y1 > p.y)
            dir = 1;
        else if (y1 <= p.y && y0 > p.y)
            dir = -1;
        if (dir == 0)
            continue;
        // Bisection on the monotonic piece for y(t) = p.y.
        double lo = t0, hi = t1;
        const bool increasing = y1 > y0;
        // Starting from a width of at most 1, about 50 halvings reach the 1e-15 limit; the count
        // of 60 bounds the loop.
        for (int k = 0; k < 60; ++k) {
            const double mid = (lo + hi) / 2;
            const double ym = cubicCoord(c[0].y, c[1].y, c[2].y, c[3].y, mid);
            // Keeps the crossing between lo and hi whether y rises or falls along the piece.
            if ((ym <= p.y) == increasing)
                lo = mid;
            else
                hi = mid;
            if (hi - lo < 1e-15)
                break;
        }
        const double x = cubicCoord(c[0].x, c[1].x, c[2].x, c[3].x, (lo + hi) / 2);
        // Only crossings to the right of p lie on the ray.
        if (x > p.x)
            winding += dir;
    }
    return winding;
}

} // namespace

int BezierPath::windingNumberAtPoint(Point p) const
{
    int winding = 0;
    Point start{}, cur{};
    bool open = false;
    // An open subpath counts as if a line led back to its start, as filling needs an enclosed
    // area. Clearing the flag keeps a closed one from being counted again at the next move-to.
    auto closeSubpath = [&]() {
        if (open)
            winding += lineWinding(cur, start, p);
        open = false;
    };
    for (const PathElement& e : m_elements) {
        switch (e.type) {
        case PathElementType::MoveTo:
            closeSubpath();
            start = cur = e.points[0];
            open = true;
            break;
        case PathElementType::LineTo:
            winding += lineWinding(cur, e.points[0], p);
            cur = e.points[0];
            break;
        case PathElementType::CurveTo: {
            const Point c[4] = {cur, e.points[0], e.points[1], e.points[2]};
            winding += curveWinding(c, p);
            cur = e.points[2];
            break;
        }
        case PathElementType::ClosePath:
            closeSubpath();
            cur = start;
            break;
        }
    }
    closeSubpath();
    return winding;
}

bool BezierPath::containsPoint(Point p, WindingRule rule) const
{
    if (m_elements.empty() || !std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
    const int w = windingNumberAtPoint(p);
    // Inside two nested circles drawn the same way the number is 2: inside by the non-zero rule,
    // outside by even-odd. The bit test also holds for negative odd numbers.
    return rule == WindingRule::EvenOdd ? (w & 1) != 0 : w != 0;
}

// ---------------------------------------------------------------- deriving

BezierPath BezierPath::flattened(double flatness) const
{
    BezierPath out;
    out.copySettingsFrom(*this);
    // Room for every line at once: a flattened path is many times its input.
    size_t lines = 0;
    Point cur{};
    for (const PathElement& e : m_elements) {
        if (e.type == PathElementType::CurveTo) {
            const Point c[4] = {cur, e.points[0], e.points[1], e.points[2]};
            // The same step count that appendFlattenedCubic uses, so the reservation matches what
            // gets appended.
            lines += size_t(flatteningSteps(c, flatness));
        } else {
            ++lines;
        }
        cur = e.endPoint();
    }
    out.m_elements.reserve(lines);
    cur = Point{};
    std::vector<Point> points;
    for (const PathElement& e : m_elements) {
        if (e.type != PathElementType::CurveTo) {
            // Elements are pushed directly, so the move index is kept by hand for later calls on
            // the result.
            if (e.type == PathElementType::MoveTo)
                out.m_lastMoveIndex = int(out.m_elements.size());
            out.m_elements.push_back(e);
            cur = e.endPoint();
            continue;
        }
        const Point c[4] = {cur, e.points[0], e.points[1], e.points[2]};
        points.clear();
        appendFlattenedCubic(c, flatness, points);
        for (const Point& p : points)
            out.appendElement(PathElementType::LineTo, p);
        // The next segment starts from the original end point, so flattening errors do not carry
        // over.
        cur = c[3];
    }
    return out;
}

// Appends to `out` without clearing it and leaves out the curve's start, which the caller already
// has. With 4 steps it adds the points at 0.25, 0.5 and 0.75, then the end.
void appendFlattenedCubic(const Point c[4], double flatness, std::vector<Point>& out)
{
    const int n = flatteningSteps(c, flatness);
    for (int i = 1; i < n; ++i)
        out.push_back(cubicPointAt(c, double(i) / n));
    out.push_back(c[3]); // the on-curve end point, exactly
}

// Reverses each subpath in place and keeps their order. Move A, line B, line C, close becomes move
// C, line B, line A, close, whose closing edge runs from A to C.
BezierPath BezierPath::bezierPathByReversingPath() const
{
    BezierPath out;
    out.copySettingsFrom(*this);
    for (const Subpath& s : subpaths()) {
        const int first = s.firstElement, end = s.firstElement + s.elementCount;
        if (m_elements[size_t(first)].type != PathElementType::MoveTo)
            continue; // cannot happen: every subpath starts with a move-to
        // The drawing elements (no close) and the point each one starts from.
        int lastDraw = end - 1;
        // The close is left out of the walk and added again at the end; its edge is implied by the
        // new start and end.
        if (m_elements[size_t(lastDraw)].type == PathElementType::ClosePath)
            --lastDraw;
        out.moveToPoint(m_elements[size_t(lastDraw)].endPoint());
        for (int i = lastDraw; i > first; --i) {
            const PathElement& e = m_elements[size_t(i)];
            const Point from = m_elements[size_t(i - 1)].endPoint();
            // Run backwards, a curve meets its second control point first, so the two trade
            // places.
            if (e.type == PathElementType::CurveTo)
                out.curveToPoint(from, e.points[1], e.points[0]);
            else
                out.lineToPoint(from);
        }
        if (s.closed)
            out.closePath();
    }
    return out;
}

void BezierPath::transformUsingAffineTransform(const AffineTransform& t)
{
    // An affine map of the control points gives the mapped curve exactly, so no curve needs
    // splitting. Closing points move along with their move-to; line width and dash lengths are not
    // scaled.
    for (PathElement& e : m_elements)
        for (int i = 0; i < associatedPointCount(e.type); ++i)
            e.points[i] = t.transformPoint(e.points[i]);
}

BezierPath BezierPath::transformedBy(const AffineTransform& t) const
{
    BezierPath p = *this;
    p.transformUsingAffineTransform(t);
    return p;
}

// ---------------------------------------------------------------- settings

void BezierPath::setLineDash(const std::vector<double>& pattern, double phase)
{
    m_dashPattern = pattern;
    // Without a pattern the phase means nothing; zeroing it keeps two solid paths from comparing
    // unequal over it.
    m_dashPhase = pattern.empty() ? 0 : phase;
}

// Single zero lengths are allowed, so {0, 4} is usable. A pattern with a sum of zero is refused,
// since walking along it would make no progress.
bool BezierPath::hasUsableLineDash() const
{
    if (m_dashPattern.empty() || !std::isfinite(m_dashPhase))
        return false;
    double sum = 0;
    for (double v : m_dashPattern) {
        if (!std::isfinite(v) || v < 0)
            return false;
        sum += v;
    }
    // Finite lengths can still add up to infinity, hence the second test.
    return sum > 0 && std::isfinite(sum);
}

// Copies the settings but neither the elements nor the move index. A new setting belongs both here
// and in the equality operator below.
void BezierPath::copySettingsFrom(const BezierPath& o)
{
    m_lineWidth = o.m_lineWidth;
    m_lineCap = o.m_lineCap;
    m_lineJoin = o.m_lineJoin;
    m_miterLimit = o.m_miterLimit;
    m_windingRule = o.m_windingRule;
    m_flatness = o.m_flatness;
    m_dashPattern = o.m_dashPattern;
    m_dashPhase = o.m_dashPhase;
}

bool operator==(const BezierPath& x, const BezierPath& y)
{
    // m_lastMoveIndex is left out because it follows from the elements.
    return x.m_elements == y.m_elements && x.m_lineWidth == y.m_lineWidth && x.m_lineCap == y.m_lineCap
        && x.m_lineJoin == y.m_lineJoin && x.m_miterLimit == y.m_miterLimit && x.m_windingRule == y.m_windingRule
        && x.m_flatness == y.m_flatness && x.m_dashPattern == y.m_dashPattern && x.m_dashPhase == y.m_dashPhase;
}

// ---------------------------------------------------------------- cubic segments

Point cubicPointAt(const Point c[4], double t)
{
    // de Casteljau: stable for every t.
    const Point a = lerp(c[0], c[1], t), b = lerp(c[1], c[2], t), d = lerp(c[2], c[3], t);
    const Point e = lerp(a, b, t), f = lerp(b, d, t);
    return lerp(e, f, t);
}

// A coordinate is extreme at an end or where its derivative is zero. For y values 0, 1, 1, 0 the
// root 0.5 gives a height of 0.75, less than the control points' 1.
Rect cubicBounds(const Point c[4])
{
    BoundsAccumulator acc;
    acc.add(c[0]);
    acc.add(c[3]);
    double roots[2];
    int n = cubicExtrema(c[0].x, c[1].x, c[2].x, c[3].x, roots);
    for (int i = 0; i < n; ++i)
        acc.add(cubicPointAt(c, roots[i]));
    n = cubicExtrema(c[0].y, c[1].y, c[2].y, c[3].y, roots);
    for (int i = 0; i < n; ++i)
        acc.add(cubicPointAt(c, roots[i]));
    return acc.rect();
}

// ---------------------------------------------------------------- nearest point
//
// The curve point nearest to P is at a zero of f(t) = (B(t) − P)·B′(t), or at
// an end. f is a polynomial of degree 5; written in Bernstein–Bézier form its
// control points are (i/5, w_i), and its zeros in [0, 1] are where that control
// polygon's curve crosses y = 0. They are isolated by recursive subdivision:
// a piece whose control polygon crosses the axis once and is flat enough gives
// one root at the chord's intercept.

namespace {

// The cubic B(t) − P times its quadratic derivative has degree 3 + 2.
constexpr int kNearestDegree = 5;
constexpr int kNearestMaxDepth = 64;
// Flatness at which a piece is solved by its chord: 2^-(depth+1).
const double kNearestEpsilon = std::ldexp(1.0, -kNearestMaxDepth - 1);

struct BernsteinPoint {
    double x, y;
};

// The number of sign changes bounds the number of zeros from above, so 0 rules a piece out. An
// exact zero counts as positive.
int signChanges(const BernsteinPoint* w)
{
    int n = 0;
    int sign = w[0].y < 0 ? -1 : 1;
    for (int i = 1; i <= kNearestDegree; ++i) {
        const int s = w[i].y < 0 ? -1 : 1;
        if (s != sign)
            ++n;
        sign = s;
    }
    return n;
}

bool controlPolygonFlatEnough(const BernsteinPoint* w)
{
    // Line through the first and last control points: a·x + b·y + c = 0.
    const double a = w[0].y - w[kNearestDegree].y;
    const double b = w[kNearestDegree].x - w[0].x;
    const double c = w[0].x * w[kNearestDegree].y - w[kNearestDegree].x * w[0].y;
    double above = 0, below = 0;
    for (int i = 1; i < kNearestDegree; ++i) {
        // Proportional to the distance from the chord; the sign tells the side.
        const double v = a * w[i].x + b * w[i].y + c;
        above = std::max(above, v);
        below = std::min(below, v);
    }
    // A chord level with the axis gives no crossing to compute, and the divisions below need a
    // non-zero a.
    if (a == 0)
        return false;
    // The lines parallel to the chord through the extreme control points cut
    // y = 0 at x = (v − c)/a; the piece is flat when they cut close together.
    const double x1 = (above - c) / a;
    const double x2 = (below - c) / a;
    return std::fabs(x1 - x2) < kNearestEpsilon;
}

double chordIntercept(const BernsteinPoint* w)
{
    const double dx = w[kNearestDegree].x - w[0].x;
    const double dy = w[kNearestDegree].y - w[0].y;
    if (dy == 0)
        return (w[0].x + w[kNearestDegree].x) / 2;
    // From (0, -1) to (0.5, 1) this gives 0 + 0.5 · 1 / 2 = 0.25.
    return w[0].x - dx * w[0].y / dy;
}

// Halves the piece by repeated midpoints. The x values keep the parameter on the whole curve, so
// roots found in a half need no mapping back.
void subdivideBernstein(const BernsteinPoint* w, BernsteinPoint* left, BernsteinPoint* right)
{
    BernsteinPoint tri[kNearestDegree + 1][kNearestDegree + 1];
    for (int j = 0; j <= kNearestDegree; ++j)
        tri[0][j] = w[j];
    for (int i = 1; i <= kNearestDegree; ++i)
        for (int j = 0; j <= kNearestDegree - i; ++j)
            tri[i][j] = BernsteinPoint{(tri[i - 1][j].x + tri[i - 1][j + 1].x) / 2,
                                       (tri[i - 1][j].y + tri[i - 1][j + 1].y) / 2};
    for (int j = 0; j <= kNearestDegree; ++j) {
        // The left half is the first column and the right half the last entry of each row; both
        // contain tri[5][0], the point at the split.
        left[j] = tri[j][0];
        right[j] = tri[kNearestDegree - j][j];
    }
}

void findRoots(const BernsteinPoint* w, int depth, std::vector<double>& roots)
{
    switch (signChanges(w)) {
    case 0:
        return;
    case 1:
        // After 64 halvings the piece is 2^-64 wide, so its middle serves as the root. This also
        // ends the recursion for pieces that never pass the flatness test.
        if (depth >= kNearestMaxDepth) {
            roots.push_back((w[0].x + w[kNearestDegree].x) / 2);
            return;
        }
        if (controlPolygonFlatEnough(w)) {
            roots.push_back(chordIntercept(w));
            return;
        }
        break;
    default:
        // Sign changes that no split has separated, as near a multiple root, yield one value for
        // the piece.
        if (depth >= kNearestMaxDepth) {
            roots.push_back((w[0].x + w[kNearestDegree].x) / 2);
            return;
        }
        break;
    }
    BernsteinPoint left[kNearestDegree + 1], right[kNearestDegree + 1];
    subdivideBernstein(w, left, right);
    // Left before right, so roots come out in ascending order.
    findRoots(left, depth + 1, roots);
    findRoots(right, depth + 1, roots);
}

} // namespace

CurveNearestPoint nearestPointOnCubic(const Point v[4], Point p)
{
    auto candidate = [&](double t) {
        const Point q = cubicPointAt(v, t);
        return CurveNearestPoint{t, q, std::hypot(q.x - p.x, q.y - p.y)};
    };
    // The ends are tried first, since the nearest point may be one where the derivative test finds
    // no zero. The strict comparison lets the start win a tie.
    CurveNearestPoint best = candidate(0);
    const CurveNearestPoint atEnd = candidate(1);
    if (atEnd.distance < best.distance)
        best = atEnd;
    // A point that is not finite has no meaningful polynomial, so the best end is the answer.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return best;

    // (B(t) − P)·B′(t) as a degree-5 Bernstein polynomial.
    Point c[4], d[3];
    for (int i = 0; i < 4; ++i)
        c[i] = Point{v[i].x - p.x, v[i].y - p.y};
    for (int i = 0; i < 3; ++i)
        d[i] = Point{3 * (v[i + 1].x - v[i].x), 3 * (v[i + 1].y - v[i].y)};
    // Products of the Bernstein coefficients C(3,i)·C(2,j)/C(5,i+j).
    static const double z[3][4] = {{1.0, 0.6, 0.3, 0.1}, {0.4, 0.6, 0.6, 0.4}, {0.1, 0.3, 0.6, 1.0}};
    BernsteinPoint w[kNearestDegree + 1];
    // Evenly spaced x values make the control polygon a graph over t, so a crossing's x is the
    // parameter itself.
    for (int k = 0; k <= kNearestDegree; ++k)
        w[k] = BernsteinPoint{double(k) / kNearestDegree, 0};
    // Coefficient i of the cubic and j of the quadratic contribute to coefficient i + j. For i =
    // 1, j = 0 the weight is 3 · 1 / 5 = 0.6.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            w[i + j].y += (d[j].x * c[i].x + d[j].y * c[i].y) * z[j][i];

    std::vector<double> roots;
    roots.reserve(kNearestDegree);
    findRoots(w, 0, roots);
    for (double t : roots) {
        // Rounding can push a root just outside the range; the negated test drops NaN too.
        if (!(t >= 0 && t <= 1))
            continue;
        // Zeros also occur at points locally farthest from P, so each one is measured before it
        // can replace the best.
        const CurveNearestPoint r = candidate(t);
        if (r.distance < best.distance)
            best = r;
    }
    return best;
}

std::optional<CurveNearestPoint> hitTestCubic(const Point v[4], Point p, double tolerance, bool rejectNearEnds)
{
    // With rejectNearEnds, a point within tolerance of either end is a miss even if it lies on the
    // curve.
    if (rejectNearEnds
        && (std::hypot(p.x - v[0].x, p.y - v[0].y) < tolerance || std::hypot(p.x - v[3].x, p.y - v[3].y) < tolerance))
        return std::nullopt;
    const CurveNearestPoint r = nearestPointOnCubic(v, p);
    // Strict, so a distance equal to the tolerance misses and a tolerance of 0 never hits; a NaN
    // distance is refused as well.
    if (!(r.distance < tolerance))
        return std::nullopt;
    return r;
}

} // namespace platform
