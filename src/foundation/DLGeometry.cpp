/*
 * Computes alignment, distances, crossings and curve points for 2D drawing, as functions whose
 * results depend on their arguments alone. Larger answers are built from smaller ones: point and
 * rect alignment ends in the number rounders. A point's distance to a segment runs from the
 * clamped parameter to the closest point to a length, and the hit tests and the line clipping rest
 * on that distance. The line crossing formula has no way to report parallel input, so the
 * functions that use it here test for that first. Some tests are exact and others tolerant, so
 * swapping one for the other changes which input counts as touching, aligned or degenerate.
 */
#include "foundation/DLGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Edges as the rect comes, never standardized.
inline double minX(const DLRect& r) { return r.origin.x; }
inline double minY(const DLRect& r) { return r.origin.y; }
// With a negative width this lies left of minX. Functions that need ordered edges must be given a
// standardized rect.
inline double maxX(const DLRect& r) { return r.origin.x + r.size.width; }
inline double maxY(const DLRect& r) { return r.origin.y + r.size.height; }
inline double midX(const DLRect& r) { return r.origin.x + r.size.width * 0.5; }
inline double midY(const DLRect& r) { return r.origin.y + r.size.height * 0.5; }

inline DLPoint sub(DLPoint a, DLPoint b) { return {a.x - b.x, a.y - b.y}; }
inline double dot(DLPoint a, DLPoint b) { return a.x * b.x + a.y * b.y; }

// A coordinate passes a bound it misses by less than the tolerance.
inline bool withinInclusive(double v, double lo, double hi)
{
    // Widens the range by just under 0.001 at both ends: for 0 … 10, both -0.0005 and 10.0005
    // pass, while 10.002 fails.
    return (v >= lo || DLNearlyEqual(v, lo)) && (v <= hi || DLNearlyEqual(v, hi));
}

} // namespace

// ---- numbers ---------------------------------------------------------------

bool DLLessThanOrNearlyEqual(double a, double b)
{
    return a < b || DLNearlyEqual(a, b);
}

double DLSign(double x)
{
    // The zero band is tested first, so rounding noise such as -0.0004 gives 0 and not -1.
    if (std::fabs(x) < kDLGeometryTolerance)
        return 0;
    return x < 0 ? -1 : 1;
}

bool DLFractionIsNearlyZero(double x)
{
    // Looks only upwards from the floor: 3.0005 passes, but 2.9995 has the fraction 0.9995 and
    // does not.
    return x - std::floor(x) < kDLGeometryTolerance;
}

double DLRoundToHalf(double x)
{
    // Ties go away from zero on the half grid: 1.25 doubles to 2.5, rounds to 3 and gives 1.5;
    // -1.25 gives -1.5.
    return std::round(2 * x) * 0.5;
}

double DLRoundHalfAwayFromZero(double x)
{
    // Rounds the magnitude and puts the sign back afterwards. Flooring -2.5 + 0.5 directly would
    // give -2, whereas this gives -3.
    double r = std::floor(std::fabs(x) + 0.5);
    return x < 0 ? -r : r;
}

double DLRoundToDecimalPlaces(double x, unsigned places)
{
    // Ties go up here, not away from zero: to one place, 0.25 becomes 0.3 but -0.25 becomes -0.2,
    // because the floor is taken on the signed value.
    const double scale = std::pow(10.0, double(places));
    return std::floor(x * scale + 0.5) / scale;
}

double DLValueOnHalfPixel(double x)
{
    // Five-decimal pre-rounding: 2.9999999 is taken as 3, not as 2.something.
    return std::floor(std::floor(x * 100000 + 0.5) / 100000) + 0.5;
}

double DLSnapToHalf(double x)
{
    // Ties lean towards the half, unlike in DLRoundToHalf: 2.75 gives 2.5 here and 3 there. The
    // tolerance widens the middle band to fractions from about 0.249 to 0.751, so 2.2495 gives 2.5
    // while 2.24 gives 2. Flooring first keeps the fraction non-negative for negative x as well.
    const double base = std::floor(x);
    const double f = x - base;
    if (f < 0.25 && !DLNearlyEqual(f, 0.25))
        return base;
    if (f < 0.75 || DLNearlyEqual(f, 0.75))
        return base + 0.5;
    return base + 1;
}

double DLValueAlignedForLineWidth(double value, double lineWidth)
{
    // Picks the grid from the width. The value 10.3 goes to 10.5 for width 1, to 10 for width 2,
    // and to the nearest half, 10.5, for width 1.5. A width within 0.001 of a whole number counts
    // as whole.
    const double r = std::round(lineWidth);
    if (!DLNearlyEqual(r, lineWidth))
        return DLRoundToHalf(value);
    // Whole widths: odd ones are centred on pixels, even ones sit on edges.
    // Negative odd widths count as odd (the lowest bit of the whole number).
    const bool odd = std::fabs(r) < 9.0e18 && (static_cast<long long>(r) & 1) != 0;
    // The magnitude limit on `odd` keeps the cast within long long's range, outside which the
    // conversion is undefined. Doubles that large are even anyway.
    return odd ? DLValueOnHalfPixel(value) : std::round(value);
}

// ---- points and vectors ------------------------------------------------------

DLPoint DLPointAdd(DLPoint p, DLPoint q) { return {p.x + q.x, p.y + q.y}; }
DLPoint DLPointOffset(DLPoint p, DLPoint offset) { return DLPointAdd(p, offset); }
DLPoint DLPointMidpoint(DLPoint p, DLPoint q) { return {(p.x + q.x) * 0.5, (p.y + q.y) * 0.5}; }
DLPoint DLPointScale(DLPoint p, double factor) { return {p.x * factor, p.y * factor}; }
DLPoint DLPointMultiply(DLPoint p, DLPoint q) { return {p.x * q.x, p.y * q.y}; }
DLPoint DLPointDivide(DLPoint p, DLPoint q) { return {p.x / q.x, p.y / q.y}; }
DLPoint DLPointNegate(DLPoint p) { return {-p.x, -p.y}; }

DLPoint DLPointInterpolate(DLPoint a, DLPoint b, double t)
{
    // A t outside 0 … 1 runs on past a or b. DLLineIntersection and DLLineClosestPoint depend on
    // this to reach points beyond the two given ones, so t must not be clamped here.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

DLPoint DLPointRound(DLPoint p) { return {std::round(p.x), std::round(p.y)}; }
DLPoint DLPointFloor(DLPoint p) { return {std::floor(p.x), std::floor(p.y)}; }
DLPoint DLPointRoundToHalf(DLPoint p) { return {DLRoundToHalf(p.x), DLRoundToHalf(p.y)}; }
DLPoint DLPointSnapToHalf(DLPoint p) { return {DLSnapToHalf(p.x), DLSnapToHalf(p.y)}; }
DLPoint DLPointOnHalfPixel(DLPoint p) { return {DLValueOnHalfPixel(p.x), DLValueOnHalfPixel(p.y)}; }

DLPoint DLPointAlignedForLineWidth(DLPoint p, double lineWidth)
{
    return {DLValueAlignedForLineWidth(p.x, lineWidth), DLValueAlignedForLineWidth(p.y, lineWidth)};
}

bool DLPointIsAlignedForLineWidth(DLPoint p, double lineWidth)
{
    // Aligned means that aligning would move neither coordinate by 0.001 or more, so a point
    // carrying small rounding errors still passes.
    return DLPointNearlyEqual(DLPointAlignedForLineWidth(p, lineWidth), p);
}

bool DLPointIsOnHalfGrid(DLPoint p)
{
    // Compares exactly, so 0.5 passes and 0.5001 fails, although the tolerant comparisons would
    // take the two as equal.
    return std::round(2 * p.x) * 0.5 == p.x && std::round(2 * p.y) * 0.5 == p.y;
}

bool DLPointNearlyEqual(DLPoint p, DLPoint q) { return DLNearlyEqual(p.x, q.x) && DLNearlyEqual(p.y, q.y); }
bool DLPointIsNearlyZero(DLPoint p) { return DLPointNearlyEqual(p, DLPoint{}); }
bool DLPoint::isEqual(const DLPoint& other) const { return DLPointNearlyEqual(*this, other); }

double DLVectorLength(DLPoint v) { return std::sqrt(v.x * v.x + v.y * v.y); }

DLPoint DLVectorNormalize(DLPoint v)
{
    const double length = DLVectorLength(v);
    // Stops a tiny length from being used as a divisor, which would turn noise into a full unit
    // vector or, for zero, into NaN.
    if (length < kDLGeometryTolerance)
        return {};
    return {v.x / length, v.y / length};
}

bool DLVectorsParallel(DLPoint u, DLPoint v)
{
    // The cross product is |u|·|v|·sin of the angle between them, so the tolerance bounds an area
    // and not an angle. Opposite directions count as parallel, and a zero vector is parallel to
    // everything.
    return std::fabs(u.x * v.y - u.y * v.x) < kDLGeometryTolerance;
}

DLPoint DLPointOnCircle(double radius, double angleDegrees, DLPoint centre)
{
    // cos and sin take radians. An angle of 90 degrees adds the radius to y.
    const double theta = angleDegrees * M_PI / 180;
    return {centre.x + radius * std::cos(theta), centre.y + radius * std::sin(theta)};
}

DLPoint DLPointFromSize(DLSize s) { return {s.width, s.height}; }
DLSize DLSizeFromPoint(DLPoint p) { return {p.x, p.y}; }

// ---- sizes -----------------------------------------------------------------

DLSize DLSizeRound(DLSize s) { return {std::round(s.width), std::round(s.height)}; }
DLSize DLSizeFloor(DLSize s) { return {std::floor(s.width), std::floor(s.height)}; }
DLSize DLSizeScale(DLSize s, double factor) { return {s.width * factor, s.height * factor}; }

bool DLSizeNearlyEqual(DLSize s, DLSize t)
{
    return DLNearlyEqual(s.width, t.width) && DLNearlyEqual(s.height, t.height);
}

double DLAspectFitScale(DLSize size, DLSize boundingSize)
{
    // The smaller ratio wins so that both sides fit: 200 × 100 in 100 × 100 gives min(0.5, 1) =
    // 0.5. The sides of `size` are divisors and should not be zero.
    return std::min(boundingSize.width / size.width, boundingSize.height / size.height);
}

// ---- rects -----------------------------------------------------------------

DLRect DLRectWithSize(DLSize s) { return DLRect(0, 0, s.width, s.height); }
DLPoint DLRectCenter(const DLRect& r) { return {midX(r), midY(r)}; }

DLRect DLRectCenteredOnPoint(const DLRect& r, DLPoint p)
{
    return DLRect(p.x - r.size.width * 0.5, p.y - r.size.height * 0.5, r.size.width, r.size.height);
}

DLRect centeredRectOfSize(DLSize size, const DLRect& r)
{
    // Half the spare space goes to each side: a width of 4 in a rect 10 wide insets by 3. A size
    // larger than r makes the inset negative.
    return r.insetBy((r.size.width - size.width) * 0.5, (r.size.height - size.height) * 0.5);
}

DLRect DLRectStandardize(const DLRect& r)
{
    // A negative side moves the origin to the other edge before its sign is dropped: x = 5 with
    // width -3 becomes x = 2 with width 3, covering the same span.
    return DLRect(r.origin.x + std::min(0.0, r.size.width), r.origin.y + std::min(0.0, r.size.height),
                  std::fabs(r.size.width), std::fabs(r.size.height));
}

DLRect DLRectScale(const DLRect& r, double factor)
{
    // The origin is scaled too, so the rect moves towards or away from the zero point instead of
    // growing in place.
    return DLRect(r.origin.x * factor, r.origin.y * factor, r.size.width * factor, r.size.height * factor);
}

double DLRectArea(const DLRect& r) { return r.size.width * r.size.height; }

DLRect pixelAlignedRect(const DLRect& r)
{
    // Rounds the edges and derives the size from them, so rects that share an edge still share it
    // afterwards. For x = 0.4 and width 1.2 the edges 0.4 and 1.6 become 0 and 2, giving x = 0.5
    // and width 2; rounding the width by itself would give 1.
    const double x0 = std::round(minX(r));
    const double y0 = std::round(minY(r));
    const double x1 = std::round(maxX(r));
    const double y1 = std::round(maxY(r));
    return DLRect(x0 + 0.5, y0 + 0.5, x1 - x0, y1 - y0);
}

bool DLRectIsZero(const DLRect& r)
{
    return r.origin.x == 0 && r.origin.y == 0 && r.size.width == 0 && r.size.height == 0;
}

bool DLRectNearlyEqual(const DLRect& r, const DLRect& s)
{
    return DLPointNearlyEqual(r.origin, s.origin) && DLSizeNearlyEqual(r.size, s.size);
}

DLRect DLRectEnsuringMinimumSize(const DLRect& reference, const DLRect& r, DLSize minimumSize)
{
    const double width = std::max(minimumSize.width, r.size.width);
    const double height = std::max(minimumSize.height, r.size.height);
    double x = r.origin.x;
    double y = r.origin.y;
    // Example: the reference ends at 10, and r has x = 8, width 2 and a minimum width of 5. Both
    // right edges are at 10, so x becomes 8 - 3 = 5 and the right edge stays put. Otherwise x is
    // kept and the right edge moves.
    if (DLNearlyEqual(maxX(r), maxX(reference)))
        x = r.origin.x - (width - r.size.width);
    if (DLNearlyEqual(maxY(r), maxY(reference)))
        y = r.origin.y - (height - r.size.height);
    return DLRect(x, y, width, height);
}

DLRect DLRectAspectFillInRect(const DLRect& content, const DLRect& target)
{
    // The scale is content per target, hence the divisions below. A relatively wider target is
    // matched by width, otherwise by height, so the result covers the target and may overhang it.
    // Content 100 × 100 in target 200 × 100 gives 0.5 and a size of 200 × 200, with 50 over at top
    // and bottom. Heights must not be zero.
    const double scale = target.size.width / target.size.height > content.size.width / content.size.height
        ? content.size.width / target.size.width
        : content.size.height / target.size.height;
    const DLSize size{content.size.width / scale, content.size.height / scale};
    return DLRect(midX(target) - size.width * 0.5, midY(target) - size.height * 0.5, size.width, size.height);
}

bool DLPointInRectInclusive(DLPoint p, const DLRect& r)
{
    return withinInclusive(p.x, minX(r), maxX(r)) && withinInclusive(p.y, minY(r), maxY(r));
}

bool DLPointInRectInterior(DLPoint p, const DLRect& r)
{
    if (!r.containsPoint(p))
        return false;
    // Being inside is not enough: a point within 0.001 of an edge belongs to the outline and is
    // rejected.
    for (const DLLine& edge : {DLRectLineMinX(r), DLRectLineMaxX(r), DLRectLineMinY(r), DLRectLineMaxY(r)}) {
        if (DLSegmentContainsPoint(p, edge.start, edge.end))
            return false;
    }
    return true;
}

double DLRectDistanceToPoint(DLPoint p, const DLRect& r)
{
    if (DLPointInRectInclusive(p, r))
        return 0;
    // From outside, the nearest of the four edges decides. Corners need no case of their own,
    // because segment distance stops at the end points: (13, 14) is 5 away from a 10 × 10 rect at
    // zero, measured to (10, 10).
    double best = DLSegmentDistanceToPoint(p, DLRectLineMinX(r));
    best = std::min(best, DLSegmentDistanceToPoint(p, DLRectLineMaxX(r)));
    best = std::min(best, DLSegmentDistanceToPoint(p, DLRectLineMinY(r)));
    best = std::min(best, DLSegmentDistanceToPoint(p, DLRectLineMaxY(r)));
    return best;
}

std::vector<DLPoint> DLRectEdgeIntersections(const DLRect& r, const DLRect& s)
{
    std::vector<DLPoint> points;
    // Pairs one rect's horizontal edges with the other's vertical ones, so both orders of the
    // rects are needed. Squares 0 … 10 and 5 … 15 give (5, 10) from the first pass and (10, 5)
    // from the second. Edges lying along each other are never paired.
    auto cross = [&points](const DLRect& horizontal, const DLRect& vertical) {
        const DLLine hs[] = {DLRectLineMinY(horizontal), DLRectLineMaxY(horizontal)};
        const DLLine vs[] = {DLRectLineMaxX(vertical), DLRectLineMinX(vertical)};
        for (const DLLine& h : hs) {
            for (const DLLine& v : vs) {
                if (!DLSegmentsIntersect(h.start, h.end, v.start, v.end))
                    continue;
                const DLPoint p = DLLineIntersection(h.start, h.end, v.start, v.end);
                // Corners can be met by several edge pairs. This comparison is exact, so only
                // identical coordinates are dropped.
                if (std::find(points.begin(), points.end(), p) == points.end())
                    points.push_back(p);
            }
        }
    };
    cross(r, s);
    cross(s, r);
    return points;
}

DLPoint DLRectPointMinXMinY(const DLRect& r) { return {minX(r), minY(r)}; }
DLPoint DLRectPointMinXMaxY(const DLRect& r) { return {minX(r), maxY(r)}; }
DLPoint DLRectPointMaxXMinY(const DLRect& r) { return {maxX(r), minY(r)}; }
DLPoint DLRectPointMaxXMaxY(const DLRect& r) { return {maxX(r), maxY(r)}; }
DLPoint DLRectPointMidXMinY(const DLRect& r) { return {midX(r), minY(r)}; }
DLPoint DLRectPointMidXMaxY(const DLRect& r) { return {midX(r), maxY(r)}; }
DLPoint DLRectPointMinXMidY(const DLRect& r) { return {minX(r), midY(r)}; }
DLPoint DLRectPointMaxXMidY(const DLRect& r) { return {maxX(r), midY(r)}; }
DLLine DLRectLineMinX(const DLRect& r) { return {{minX(r), minY(r)}, {minX(r), maxY(r)}}; }
DLLine DLRectLineMaxX(const DLRect& r) { return {{maxX(r), minY(r)}, {maxX(r), maxY(r)}}; }
DLLine DLRectLineMinY(const DLRect& r) { return {{minX(r), minY(r)}, {maxX(r), minY(r)}}; }
DLLine DLRectLineMaxY(const DLRect& r) { return {{minX(r), maxY(r)}, {maxX(r), maxY(r)}}; }
DLLine DLRectLineMidX(const DLRect& r) { return {{midX(r), minY(r)}, {midX(r), maxY(r)}}; }
DLLine DLRectLineMidY(const DLRect& r) { return {{minX(r), midY(r)}, {maxX(r), midY(r)}}; }

// ---- lines and segments ----------------------------------------------------

DLLine DLLineMake(DLPoint start, DLPoint end) { return {start, end}; }

bool DLLineIsZero(const DLLine& line)
{
    return line.start.x == 0 && line.start.y == 0 && line.end.x == 0 && line.end.y == 0;
}

bool DLLinesParallel(const DLLine& l1, const DLLine& l2)
{
    // The same area-based test as DLVectorsParallel. Both differences are taken start minus end,
    // so the signs cancel out.
    const double cross = (l1.start.x - l1.end.x) * (l2.start.y - l2.end.y)
        - (l1.start.y - l1.end.y) * (l2.start.x - l2.end.x);
    return std::fabs(cross) < kDLGeometryTolerance;
}

namespace {
// Cross product of the directions ab and cd. It is zero when they are parallel or either has no
// length, and both crossing functions divide by it.
inline double denominator(DLPoint a, DLPoint b, DLPoint c, DLPoint d)
{
    return (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
}
} // namespace

DLPoint DLLineIntersection(DLPoint a, DLPoint b, DLPoint c, DLPoint d)
{
    const double D = denominator(a, b, c, d);
    if (D == 0)
        return {};
    // t is the crossing's position along ab. For (0, 0)–(10, 0) and (5, -5)–(5, 5), D is 100 and t
    // is 50 ÷ 100, giving (5, 0). The zero point returned above can also be a real crossing, so
    // callers must rule out parallel lines beforehand.
    const double t = ((d.x - c.x) * (a.y - c.y) - (a.x - c.x) * (d.y - c.y)) / D;
    return DLPointInterpolate(a, b, t);
}

bool DLSegmentsIntersect(DLPoint a, DLPoint b, DLPoint c, DLPoint d)
{
    const double D = denominator(a, b, c, d);
    if (D == 0)
        return false;
    // t and u are the crossing's positions along ab and cd, and both must lie in 0 … 1. The bounds
    // have no tolerance, unlike DLSegmentContainsPoint.
    const double t = ((d.x - c.x) * (a.y - c.y) - (a.x - c.x) * (d.y - c.y)) / D;
    const double u = ((b.x - a.x) * (a.y - c.y) - (b.y - a.y) * (a.x - c.x)) / D;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

DLPoint DLLineClosestPoint(DLPoint p, const DLLine& line)
{
    const DLPoint dir = sub(line.end, line.start);
    const double lengthSquared = dot(dir, dir);
    if (lengthSquared == 0)
        return line.start;
    // t is left unclamped, so the result may lie beyond start or end. DLSegmentClosestParameter is
    // the bounded counterpart.
    const double t = dot(sub(p, line.start), dir) / lengthSquared;
    return DLPointInterpolate(line.start, line.end, t);
}

double DLLineDistanceToPoint(DLPoint p, const DLLine& line)
{
    return DLVectorLength(sub(p, DLLineClosestPoint(p, line)));
}

double DLSegmentClosestParameter(DLPoint p, DLPoint a, DLPoint b)
{
    const DLPoint dir = sub(b, a);
    const double lengthSquared = dot(dir, dir);
    // Coincident end points would divide zero by zero. Parameter 0 makes the closest point a, so
    // distances to such a segment are distances to that point.
    if (lengthSquared == 0)
        return 0;
    return std::clamp(dot(sub(p, a), dir) / lengthSquared, 0.0, 1.0);
}

DLPoint DLSegmentClosestPoint(DLPoint p, DLPoint a, DLPoint b)
{
    return DLPointInterpolate(a, b, DLSegmentClosestParameter(p, a, b));
}

double DLSegmentDistanceToPoint(DLPoint p, const DLLine& segment)
{
    return DLVectorLength(sub(p, DLSegmentClosestPoint(p, segment.start, segment.end)));
}

bool DLSegmentContainsPoint(DLPoint p, DLPoint a, DLPoint b)
{
    // Tolerance applies all round, so points just under 0.001 past either end also count.
    return DLSegmentDistanceToPoint(p, DLLine{a, b}) < kDLGeometryTolerance;
}

bool DLLineClippedToRect(const DLLine& line, const DLRect& r, DLPoint* firstPoint, DLPoint* secondPoint)
{
    if (DLPointNearlyEqual(line.start, line.end))
        return false;
    const DLPoint direction = sub(line.start, line.end);
    // This order decides which output is first, whatever the line's own direction: a horizontal
    // line yields its minX crossing first, a vertical one its maxY crossing.
    const DLLine edges[] = {
        {{minX(r), minY(r)}, {minX(r), maxY(r)}},
        {{maxX(r), maxY(r)}, {maxX(r), minY(r)}},
        {{minX(r), maxY(r)}, {maxX(r), maxY(r)}},
        {{maxX(r), minY(r)}, {minX(r), minY(r)}},
    };
    DLPoint found[2];
    int count = 0;
    for (const DLLine& edge : edges) {
        // Skipping parallel edges keeps DLLineIntersection from returning its zero point, which
        // could pass for a hit on a rect touching the origin.
        if (DLVectorsParallel(direction, sub(edge.end, edge.start)))
            continue;
        const DLPoint p = DLLineIntersection(line.start, line.end, edge.start, edge.end);
        // The count test keeps writes within the two slots. A line through opposite corners fills
        // both on the first two edges and then ignores the other two.
        if (count >= 2 || !DLSegmentContainsPoint(p, edge.start, edge.end))
            continue;
        found[count++] = p;
        // A crossing through a corner is met on two edges; count it once.
        if (count == 2 && DLPointNearlyEqual(found[0], found[1]))
            count = 1;
    }
    // A line that only touches one corner ends with a count of 1 and so is not clipped.
    if (count != 2)
        return false;
    if (firstPoint)
        *firstPoint = found[0];
    if (secondPoint)
        *secondPoint = found[1];
    return true;
}

double DLProjectedDistanceBeyond(DLPoint a, DLPoint b, DLPoint p, double offset)
{
    const DLPoint d = sub(b, a);
    // A zero direction for coinciding a and b avoids dividing by their length; the projection is
    // then 0. Otherwise, with a = (0, 0), b = (10, 0), p = (7, 3) and offset 5, the projection is
    // 7 and the result 2. Points short of the offset give 0.
    const DLPoint u = DLPointNearlyEqual(a, b) ? DLPoint{} : DLPointScale(d, 1 / DLVectorLength(d));
    return std::max(0.0, dot(sub(p, a), u) - offset);
}

// ---- cubic segments --------------------------------------------------------

DLCurveSegment DLCurveSegmentMake(DLPoint start, DLPoint control1, DLPoint control2, DLPoint end)
{
    // The arguments follow the curve's path, but the struct stores both end points before the
    // controls, so the order changes here.
    return {start, end, control1, control2};
}

DLPoint DLCurveSegmentPointAt(const DLCurveSegment& s, double t)
{
    // De Casteljau's scheme: three rounds of interpolation reduce four points to one.
    // DLCurveSegmentSplit repeats these steps because it needs the intermediate points too.
    const DLPoint a = DLPointInterpolate(s.start, s.control1, t);
    const DLPoint b = DLPointInterpolate(s.control1, s.control2, t);
    const DLPoint c = DLPointInterpolate(s.control2, s.end, t);
    return DLPointInterpolate(DLPointInterpolate(a, b, t), DLPointInterpolate(b, c, t), t);
}

void DLCurveSegmentSplit(const DLCurveSegment& s, double t, DLCurveSegment* firstHalf, DLCurveSegment* secondHalf)
{
    const DLPoint a = DLPointInterpolate(s.start, s.control1, t);
    const DLPoint b = DLPointInterpolate(s.control1, s.control2, t);
    const DLPoint c = DLPointInterpolate(s.control2, s.end, t);
    const DLPoint d = DLPointInterpolate(a, b, t);
    const DLPoint e = DLPointInterpolate(b, c, t);
    // f is the curve's point at t and ends one part and starts the other, so they join without a
    // gap. With coordinates 0, 10, 20, 30 and t = 0.5, the parts are 0, 5, 10, 15 and 15, 20, 25,
    // 30.
    const DLPoint f = DLPointInterpolate(d, e, t);
    if (firstHalf)
        *firstHalf = DLCurveSegment{s.start, f, a, d};
    // s.end is read after firstHalf has been written, so firstHalf must not point at s when both
    // parts are wanted.
    if (secondHalf)
        *secondHalf = DLCurveSegment{f, s.end, e, c};
}

// ---- angles and stroke styles ----------------------------------------------

double DLClockwiseAngleFromAngle(double angleDegrees)
{
    // 90 gives 270, and 0 gives 360, which the remainder turns into 0. fmod keeps the sign of its
    // first operand, so 450 gives -90 and not 270. An infinite value comes out as NaN.
    const double wide = 360.0 - angleDegrees;
    // Narrowing a double beyond float's range is undefined; such angles are infinite.
    const float turned = std::fabs(wide) <= std::numeric_limits<float>::max()
        ? static_cast<float>(wide)
        : (wide < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity());
    return static_cast<double>(std::fmod(turned, 360.0f));
}

double DLAngleFromClockwiseAngle(double clockwiseAngleDegrees)
{
    return DLClockwiseAngleFromAngle(clockwiseAngleDegrees);
}

int DLCGLineJoinFromLineJoinStyle(long long lineJoinStyle)
{
    // The range is checked on the full long long before narrowing; cast first, a large value such
    // as 4294967297 could turn into 1 and pass.
    return lineJoinStyle >= 0 && lineJoinStyle <= 2 ? int(lineJoinStyle) : 0;
}

int DLCGLineCapFromLineCapStyle(long long lineCapStyle)
{
    return lineCapStyle >= 0 && lineCapStyle <= 2 ? int(lineCapStyle) : 0;
}
