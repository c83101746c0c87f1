#include "foundation/BezierPathBoolean.h"

#include "foundation/BezierPathAdditions.h"
#include "foundation/CellGrid.h"
#include "foundation/FlatSegments.h"
#include "platform/AffineTransform.h"
#include "platform/Assert.h"

#include <polyclipping/clipper.hpp>

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <unordered_map>

using platform::AffineTransform;
using platform::BezierPath;
using platform::PathElement;
using platform::PathElementType;
using platform::Point;
using platform::Rect;

namespace foundation {

namespace {

// The operation works on its paths at ten times their size; the tolerances
// below are in those units. gpcPolygon flattens at kPolygonFlatness.
constexpr double kWorkingScale = 10;
constexpr double kPolygonFlatness = 0.01;
// The operation flattens ten times coarser than gpcPolygon, 0.01 in input
// units: the curves come back from the restoration, so the polygons only
// have to meet where the curves meet, and the clipper's cost grows with
// their vertices.
constexpr double kOperationFlatness = 0.1;
// Cut segments that meet no other segment are flattened coarser for the
// clipper: where nothing crosses, the polygon decides nothing but the
// points the restoration replaces by the segment's own curve. Still fine
// enough that a chord's middle lies well within kFitnessTolerance of the
// curve, as the restoration asks of a run that is a single chord.
constexpr double kLoneSegmentFlatness = 0.5;
// The finest flatness a piece is flattened at where another outline runs
// close beside it: 1/512 of the working unit.
constexpr double kFinestFlatness = 2.0 / 1024;
constexpr double kCutTolerance = 2.0;
constexpr double kFitnessTolerance = 1.0;
constexpr double kInteriorParameter = 0.001;
constexpr double kPointOfInterestRadius = 0.5;
constexpr double kEndMatchDistance = 2;
constexpr double kMissPenalty = 100;
constexpr double kDuplicateDistance = 0.001;
// A point of interest this near a curve lies on it, and the curve is cut at
// the point itself. A crossing found on both curves is nearer than 1e-9 to
// each; but where crossings of different pairs of curves lie within
// kDuplicateDistance of one another (a curve through, or beside, the
// crossing of two others), only the first of them is kept, up to
// kDuplicateDistance along each axis from the others, and every curve
// through the cluster must still end its piece there.
constexpr double kOnCurveDistance = 2 * kDuplicateDistance;
// Farther than this from the curve, a point a piece ends at bends the piece
// noticeably (crossings found on both curves lie nearer than 1e-9).
constexpr double kBentEndDistance = 1e-6;
// The farthest a piece's end may lie from where the clipped outline has it
// when the crossing it was cut at is one of the chords, off the curves: the
// chords stray up to the operation's flatness from each curve.
constexpr double kEndSlack = 2 * kOperationFlatness;
// The most pieces a run of the clipped outline is taken to span when no one
// piece runs between its ends.
constexpr size_t kLongestChain = 4;
// Result vertices standing for different points of interest are kept apart
// when they lie farther apart than this: 1/512 of the working unit.
constexpr double kDistinctVertices = 2.0 / 1024;
// Clipper works on integers: vertices are multiplied by this (a power of two,
// so the scaling is exact) and rounded. A shape and itself moved by a
// thousandth of a unit leave crescents a fraction of that wide where the
// outlines run nearly along the move: a coarser grid rounds them away.
// Working coordinates below 2^30 / 8192 (about 13,000 units of the input)
// keep the clipper on its 64-bit arithmetic; beyond, it is slower, not
// wrong.
constexpr double kClipperScale = 8192;
// Result vertices this many grid steps apart along both axes, with no piece
// between them, stand for one point (kDistinctVertices).
constexpr int64_t kOnePointSteps = int64_t(kDistinctVertices * kClipperScale);

inline double distance(Point p, Point q) { return std::hypot(p.x - q.x, p.y - q.y); }

inline double squaredDistance(Point p, Point q) { return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y); }

inline bool finitePoint(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

QString pointText(Point p) { return QStringLiteral("{%1, %2}").arg(p.x).arg(p.y); }

void curveOf(const DLCurveSegment& s, Point curve[4])
{
    curve[0] = s.start, curve[1] = s.control1, curve[2] = s.control2, curve[3] = s.end;
}

DLCurveSegment straightSegment(Point start, Point end) { return DLCurveSegment{start, end, start, end}; }

// Twice the area the segment sweeps round `about` (x dy - y dx along it,
// measured from there), exactly: three Gauss-Legendre nodes integrate its
// polynomial of degree five without error. Summed round a closed chain,
// twice the signed area it encloses, wherever `about` lies; round an open
// one, measure about a point near it, or the ends' gap weighs in by its
// distance from `about`.
double signedAreaUnder(const DLCurveSegment& s, Point about = {0, 0})
{
    Point c[4];
    curveOf(s, c);
    static const double kNodes[3] = {0.5 - 0.5 * std::sqrt(0.6), 0.5, 0.5 + 0.5 * std::sqrt(0.6)};
    static const double kWeights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const double t = kNodes[i], u = 1 - t;
        const Point p = platform::cubicPointAt(c, t);
        const double dx = 3 * (u * u * (c[1].x - c[0].x) + 2 * u * t * (c[2].x - c[1].x) + t * t * (c[3].x - c[2].x));
        const double dy = 3 * (u * u * (c[1].y - c[0].y) + 2 * u * t * (c[2].y - c[1].y) + t * t * (c[3].y - c[2].y));
        sum += kWeights[i] * ((p.x - about.x) * dy - (p.y - about.y) * dx);
    }
    return sum;
}

// The points filed by cells for the neighbourhood queries of the
// restoration; the answers are those of a plain scan in list order.
class PointIndex {
public:
    // Cells eight times the radius of the point queries (0.5): a query then
    // mostly looks at one or two cells, and a few more points in a cell cost
    // less than more cells to look up. Box queries want cells about the size
    // of a box.
    static constexpr double kIndexCellSize = 4.0;

    // Keeps a reference: the points must outlive the index.
    explicit PointIndex(const std::vector<Point>& points, double cellSize = kIndexCellSize)
        : m_points(points), m_cellSize(cellSize), m_cellsPerUnit(1 / cellSize), m_cells(points.size())
    {
        for (size_t i = 0; i < points.size(); ++i)
            if (finitePoint(points[i]))
                m_cells.add(cellOf(points[i].x), cellOf(points[i].y), Entry{points[i], int(i)});
        m_cells.finish();
    }

    const Point& point(int index) const { return m_points[size_t(index)]; }

    // The index of the nearest point, the earliest on a tie; -1 for none.
    int nearest(Point p) const
    {
        if (m_cells.occupiedCells() == 0 || !finitePoint(p))
            return -1;
        double best = std::numeric_limits<double>::infinity();
        int bestIndex = -1;
        auto consider = [&](const Point& q, int i) {
            const double d = squaredDistance(q, p);
            if (d < best || (d == best && i < bestIndex))
                best = d, bestIndex = i;
            return false;
        };
        // Rings of cells round p's cell: a point beyond ring r is farther
        // than r cells, so the search ends once the best is that near. Far
        // from every point, a scan of them all is cheaper than the rings.
        const int64_t cx = cellOf(p.x), cy = cellOf(p.y);
        for (int64_t r = 0;; ++r) {
            if ((2 * r + 1) * (2 * r + 1) > int64_t(m_cells.occupiedCells()) + 8) {
                for (size_t i = 0; i < m_points.size(); ++i)
                    if (finitePoint(m_points[i]))
                        consider(m_points[i], int(i));
                return bestIndex;
            }
            for (int64_t x = cx - r; x <= cx + r; ++x) {
                const int64_t step = (x == cx - r || x == cx + r) ? 1 : 2 * r;
                for (int64_t y = cy - r; y <= cy + r; y += std::max<int64_t>(step, 1))
                    m_cells.forEachInCell(x, y, [&](const Entry& e) { return consider(e.point, e.index); });
            }
            const double reach = double(r) * m_cellSize;
            if (bestIndex >= 0 && best <= reach * reach)
                return bestIndex;
        }
    }

    // Calls visit(point, index) for each point inside the box, borders
    // included; stops when visit returns true, and then answers true.
    template <class Visit>
    bool forEachInBox(double minX, double maxX, double minY, double maxY, Visit visit) const
    {
        const auto inBox = [&](const Point& q, int i) {
            return q.x >= minX && q.x <= maxX && q.y >= minY && q.y <= maxY && visit(q, i);
        };
        if (!(minX <= maxX && minY <= maxY))
            return false;
        const int64_t x0 = cellOf(minX), x1 = cellOf(maxX), y0 = cellOf(minY), y1 = cellOf(maxY);
        // A box over more cells than hold points: every point is looked at.
        if (double(x1 - x0 + 1) * double(y1 - y0 + 1) > double(m_cells.occupiedCells()) + 8) {
            for (size_t i = 0; i < m_points.size(); ++i)
                if (finitePoint(m_points[i]) && inBox(m_points[i], int(i)))
                    return true;
            return false;
        }
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y)
                if (m_cells.forEachInCell(x, y, [&](const Entry& e) { return inBox(e.point, e.index); }))
                    return true;
        return false;
    }

    // The index of the nearest point at a distance of `radius` or less, the
    // earliest on a tie; -1 for none. Only the points near p are looked at.
    int nearestWithin(Point p, double radius) const
    {
        double best = std::numeric_limits<double>::infinity();
        int bestIndex = -1;
        forEachInBox(p.x - radius, p.x + radius, p.y - radius, p.y + radius, [&](const Point& q, int i) {
            const double d = squaredDistance(q, p);
            if (d <= radius * radius && (d < best || (d == best && i < bestIndex)))
                best = d, bestIndex = i;
            return false;
        });
        return bestIndex;
    }

    // Some point at a distance of `radius` or less.
    bool anyWithin(Point p, double radius) const
    {
        return forEachInBox(p.x - radius, p.x + radius, p.y - radius, p.y + radius,
                            [&](const Point& q, int) { return squaredDistance(q, p) <= radius * radius; });
    }

private:
    struct Entry {
        Point point;
        int index;
    };
    int64_t cellOf(double v) const { return CellMap::cellOf(v, m_cellsPerUnit); }

    const std::vector<Point>& m_points;
    double m_cellSize;
    double m_cellsPerUnit;
    CellBuckets<Entry> m_cells;
};

std::vector<Point> segmentStarts(const std::vector<DLCurveSegment>& segments)
{
    std::vector<Point> points;
    points.reserve(segments.size());
    for (const DLCurveSegment& s : segments)
        points.push_back(s.start);
    return points;
}

// The input segments found by where they start, for choosing the segment of a run.
class SegmentIndex {
public:
    explicit SegmentIndex(const std::vector<DLCurveSegment>& segments)
        : m_segments(segments), m_startPoints(segmentStarts(segments)), m_starts(m_startPoints, 8 * kEndMatchDistance)
    {
    }
    SegmentIndex(const SegmentIndex&) = delete;
    SegmentIndex& operator=(const SegmentIndex&) = delete;

    // Segments from near start to near end, or from near end to near start,
    // in list order. The list is overwritten by the next call.
    const std::vector<int>& candidates(Point start, Point end) const
    {
        std::vector<int>& found = m_found;
        found.clear();
        const auto collect = [&](const std::vector<int>& near, Point to) {
            for (const int i : near)
                if (squaredDistance(m_segments[size_t(i)].end, to) < kEndMatchDistance * kEndMatchDistance)
                    found.push_back(i);
        };
        collect(startingNear(start, end), end);
        collect(startingNear(end, start), start);
        if (found.size() > 1) {
            std::sort(found.begin(), found.end());
            found.erase(std::unique(found.begin(), found.end()), found.end());
        }
        return found;
    }

    const DLCurveSegment& segment(int index) const { return m_segments[size_t(index)]; }

private:
    // The segments that start near `from`. A run mostly starts where the
    // one before it ended, so the answers for the last two points are kept
    // (`keep`, the other point of the same call, is not overwritten).
    const std::vector<int>& startingNear(Point from, Point keep) const
    {
        for (Near& n : m_near)
            if (n.filled && n.from == from)
                return n.segments;
        Near& n = m_near[m_near[0].filled && m_near[0].from == keep ? 1 : 0];
        n.filled = true;
        n.from = from;
        n.segments.clear();
        m_starts.forEachInBox(from.x - kEndMatchDistance, from.x + kEndMatchDistance, from.y - kEndMatchDistance,
                              from.y + kEndMatchDistance, [&](const Point& start, int i) {
                                  if (squaredDistance(start, from) < kEndMatchDistance * kEndMatchDistance)
                                      n.segments.push_back(i);
                                  return false;
                              });
        return n.segments;
    }

    struct Near {
        bool filled = false;
        Point from;
        std::vector<int> segments;
    };
    const std::vector<DLCurveSegment>& m_segments;
    std::vector<Point> m_startPoints;
    PointIndex m_starts;
    mutable std::array<Near, 2> m_near;
    mutable std::vector<int> m_found;
};

// Squared distance from p to the line segment from a to b.
double squaredDistanceToSegment(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return squaredDistance(p, Point{a.x + t * dx, a.y + t * dy});
}

// Whether p lies in the triangle abc, borders included.
bool inTriangle(Point p, Point a, Point b, Point c)
{
    const auto side = [](Point o, Point u, Point v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    const double s1 = side(a, b, p), s2 = side(b, c, p), s3 = side(c, a, p);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

// False only when p is farther than the tolerance from the hull of the
// curve's control points, and so from the curve itself: the exact nearest
// point is not worth computing then. The hull's edges are among the six
// lines between control points, and its inside is covered by four
// triangles of them.
bool mayBeWithin(const Point curve[4], Point p, double tolerance)
{
    // Farther than the tolerance from the control points' box along one
    // axis: the hull lies in the box, so that settles most points at once.
    const double slack = tolerance * (1 + 1e-9);
    const auto outside = [&](double v, double a, double b, double c, double d) {
        return v < std::min({a, b, c, d}) - slack || v > std::max({a, b, c, d}) + slack;
    };
    if (outside(p.x, curve[0].x, curve[1].x, curve[2].x, curve[3].x)
        || outside(p.y, curve[0].y, curve[1].y, curve[2].y, curve[3].y))
        return false;
    const double reach = tolerance * tolerance * (1 + 1e-9);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (squaredDistanceToSegment(p, curve[i], curve[j]) <= reach)
                return true;
    return inTriangle(p, curve[0], curve[1], curve[2]) || inTriangle(p, curve[0], curve[1], curve[3])
        || inTriangle(p, curve[0], curve[2], curve[3]) || inTriangle(p, curve[1], curve[2], curve[3]);
}

// The control points' box of a segment; its curve lies inside it.
Box controlBox(const DLCurveSegment& s)
{
    Box b{s.start.x, s.start.x, s.start.y, s.start.y};
    for (const Point& q : {s.control1, s.control2, s.end}) {
        b.minX = std::min(b.minX, q.x), b.maxX = std::max(b.maxX, q.x);
        b.minY = std::min(b.minY, q.y), b.maxY = std::max(b.maxY, q.y);
    }
    return b;
}

// Whether a cut at p leaves a piece on either side that the clipper's grid
// can tell from a point.
bool apartFromEnds(Point p, Point start, Point end)
{
    return squaredDistance(p, start) > kDistinctVertices * kDistinctVertices
        && squaredDistance(p, end) > kDistinctVertices * kDistinctVertices;
}

// A piece's end moved `off` from the point `was` on its curve (the end
// already moved) bends the whole piece: keeping the control points, it
// sweeps about a quarter of its length times the move more or less area,
// far more than the sliver between two outlines a hair apart. The control
// point next to that end is moved so that the piece encloses, with the
// short line from `was` to the new end, the area it did before. Since the
// swept area is linear in a single control point, the move is exact; it is
// left out where it would move the control point farther than a few times
// the end moved (a piece too short to matter).
void keepAreaOfBentEnd(DLCurveSegment& piece, Point was, Point off, bool atStart)
{
    Point& handle = atStart ? piece.control1 : piece.control2;
    const Point end = atStart ? piece.start : piece.end;
    DLCurveSegment original = piece;
    (atStart ? original.start : original.end) = was;
    const double line = was.x * end.y - end.x * was.y;
    // Twice the area swept by the bent piece beyond the original and the line.
    const double excess = signedAreaUnder(piece) - signedAreaUnder(original) - (atStart ? -line : line);
    const Point kept = handle;
    handle.x = kept.x + 1;
    const double wy = signedAreaUnder(piece);
    handle.x = kept.x, handle.y = kept.y + 1;
    const double wx = -signedAreaUnder(piece);
    handle = kept;
    const double base = signedAreaUnder(piece);
    const Point w{wx + base, wy - base};
    const double w2 = w.x * w.x + w.y * w.y;
    const double scale = w2 > 0 ? excess / w2 : std::numeric_limits<double>::infinity();
    const Point move{-w.y * scale, w.x * scale};
    if (std::hypot(move.x, move.y) <= 4 * std::hypot(off.x, off.y))
        handle = Point{kept.x + move.x, kept.y + move.y};
}

// The curve's derivative at t.
Point derivativeAt(const Point c[4], double t)
{
    const double u = 1 - t;
    const double a = 3 * u * u, b = 6 * u * t, d = 3 * t * t;
    return Point{a * (c[1].x - c[0].x) + b * (c[2].x - c[1].x) + d * (c[3].x - c[2].x),
                 a * (c[1].y - c[0].y) + b * (c[2].y - c[1].y) + d * (c[3].y - c[2].y)};
}

// The boxes of a curve's eighths: a point farther than a tolerance from all
// of them is farther than that from the curve, and its nearest point on the
// curve need not be looked for. A long curve's own box (and its control
// points' hull) holds many points of interest far from the curve itself,
// where other curves cross one another.
class PieceBoxes {
public:
    explicit PieceBoxes(const Point curve[4])
    {
        // Each eighth from its ends and their tangents: its control points
        // are its ends and the points a third of its parameter span along
        // the tangents; it lies in their hull, and so in their box.
        Point at[kPieces + 1], slope[kPieces + 1];
        for (int k = 0; k <= kPieces; ++k) {
            const double t = double(k) / kPieces;
            at[k] = platform::cubicPointAt(curve, t);
            slope[k] = derivativeAt(curve, t);
        }
        double extent = 0;
        for (int i = 0; i < 4; ++i)
            extent = std::max({extent, std::fabs(curve[i].x), std::fabs(curve[i].y)});
        // The rounding of the points worked out here, with room to spare.
        m_margin = 1e-9 * (1 + extent);
        constexpr double third = 1.0 / (3 * kPieces);
        for (int k = 0; k < kPieces; ++k) {
            const Point q[4] = {at[k], Point{at[k].x + third * slope[k].x, at[k].y + third * slope[k].y},
                                Point{at[k + 1].x - third * slope[k + 1].x, at[k + 1].y - third * slope[k + 1].y},
                                at[k + 1]};
            Box& b = m_boxes[size_t(k)];
            b = Box{q[0].x, q[0].x, q[0].y, q[0].y};
            for (int i = 1; i < 4; ++i) {
                b.minX = std::min(b.minX, q[i].x), b.maxX = std::max(b.maxX, q[i].x);
                b.minY = std::min(b.minY, q[i].y), b.maxY = std::max(b.maxY, q[i].y);
            }
        }
    }

    // False only when p lies farther than the tolerance from every box along
    // one axis or the other; true for a point with a NaN coordinate.
    bool mayBeWithin(Point p, double tolerance) const
    {
        const double slack = tolerance * (1 + 1e-9) + m_margin;
        for (const Box& b : m_boxes)
            if (!(p.x < b.minX - slack || p.x > b.maxX + slack || p.y < b.minY - slack || p.y > b.maxY + slack))
                return true;
        return !std::isfinite(m_margin);
    }

private:
    static constexpr int kPieces = 8;
    std::array<Box, kPieces> m_boxes;
    double m_margin = 0;
};

// Cells of the cut searches wider than this get a second index of the
// points for the nearest point to each cut.
constexpr double kFineIndexAbove = 4 * PointIndex::kIndexCellSize;

// The parameters s < t at which a cubic passes through one point twice
// (its loop), both inside the curve; none when it does not cross itself.
// Written as a t³ + b t² + c t + d, B(s) = B(t) for s ≠ t is
// a (s² + st + t²) + b (s + t) + c = 0: with σ = s + t and π = st,
// a (σ² − π) + b σ + c = 0, whose cross product with a gives σ and whose
// component along a then gives π; s and t are the roots of x² − σx + π.
std::optional<std::pair<double, double>> selfCrossingParameters(const DLCurveSegment& segment)
{
    const Point p0 = segment.start, p1 = segment.control1, p2 = segment.control2, p3 = segment.end;
    const Point a{-p0.x + 3 * p1.x - 3 * p2.x + p3.x, -p0.y + 3 * p1.y - 3 * p2.y + p3.y};
    const Point b{3 * p0.x - 6 * p1.x + 3 * p2.x, 3 * p0.y - 6 * p1.y + 3 * p2.y};
    const Point c{3 * (p1.x - p0.x), 3 * (p1.y - p0.y)};
    const auto cross = [](Point u, Point v) { return u.x * v.y - u.y * v.x; };
    const double ab = cross(a, b), a2 = a.x * a.x + a.y * a.y;
    if (!(std::fabs(ab) > 1e-12 * (a2 + b.x * b.x + b.y * b.y)) || !(a2 > 0))
        return std::nullopt;
    const double sigma = -cross(a, c) / ab;
    const Point w{a.x * sigma * sigma + b.x * sigma + c.x, a.y * sigma * sigma + b.y * sigma + c.y};
    const double pi = (a.x * w.x + a.y * w.y) / a2;
    const double discriminant = sigma * sigma - 4 * pi;
    if (!(discriminant > 0))
        return std::nullopt;
    const double root = std::sqrt(discriminant);
    const double s = (sigma - root) / 2, t = (sigma + root) / 2;
    // Whether the loop lies too near an end to be told apart is for the
    // points to say: on a long curve a pass some units from its end may
    // come at a parameter under a thousandth.
    if (!(s > 0 && t < 1))
        return std::nullopt;
    return std::make_pair(s, t);
}

void cutSegmentWithoutLoop(const PointIndex& pointsOfInterest, const PointIndex& nearIndex,
                           const DLCurveSegment& segment, std::vector<DLCurveSegment>& out, double tolerance);
bool cannotLoop(const DLCurveSegment& s);

// `nearIndex` files the same points as `pointsOfInterest`, in cells fit
// for the nearest point to a cut (a point within the tolerance of the
// curve): the cells of `pointsOfInterest` are sized for whole segments'
// boxes, and where many points lie in a few of them (long curves crossing
// one another many times) each nearest point would look at most of them.
//
// A curve that crosses itself at a point of interest is first cut at both
// of its passes through it. Cut at one alone (the nearest point to a
// crossing is one of the two), the loop's face has no piece's end where its
// outline closes: the clipped outline meets itself there at a vertex of its
// own, beside the piece's end, and the whole face would be lost.
void cutSegment(const PointIndex& pointsOfInterest, const PointIndex& nearIndex, const DLCurveSegment& segment,
                std::vector<DLCurveSegment>& out, double tolerance = kCutTolerance)
{
    const std::optional<std::pair<double, double>> loop =
        cannotLoop(segment) ? std::nullopt : selfCrossingParameters(segment);
    if (!loop) {
        cutSegmentWithoutLoop(pointsOfInterest, nearIndex, segment, out, tolerance);
        return;
    }
    const auto [s, t] = *loop;
    DLCurveSegment before, rest, inside, after;
    DLCurveSegmentSplit(segment, s, &before, &rest);
    DLCurveSegmentSplit(rest, (t - s) / (1 - s), &inside, &after);
    // The crossing is cut at where a point of interest stands for it (the
    // operation finds it among the crossings of the curves' chords): the
    // point kept for it, which the other curves through it end at too. A
    // loop too small for the clipper's grid to tell from a point, or a
    // crossing at one of the curve's ends, is left to the cuts below.
    const Point exact = before.end;
    const int nearest = nearIndex.nearest(exact);
    const Point at = nearest >= 0 ? nearIndex.point(nearest) : exact;
    const Box loopBox = controlBox(inside);
    if (nearest < 0 || squaredDistance(at, exact) > kOnCurveDistance * kOnCurveDistance
        || !apartFromEnds(at, segment.start, segment.end)
        || std::max(loopBox.maxX - loopBox.minX, loopBox.maxY - loopBox.minY) <= kDistinctVertices) {
        cutSegmentWithoutLoop(pointsOfInterest, nearIndex, segment, out, tolerance);
        return;
    }
    // The three parts meet at the kept point, bent to it without sweeping
    // more or less area; the loop's part starts and ends there.
    const Point crossingPoints[2] = {before.end, after.start};
    before.end = inside.start = at;
    inside.end = after.start = at;
    if (squaredDistance(at, exact) > kBentEndDistance * kBentEndDistance) {
        const Point off{at.x - exact.x, at.y - exact.y};
        keepAreaOfBentEnd(before, crossingPoints[0], off, false);
        keepAreaOfBentEnd(inside, crossingPoints[0], off, true);
        keepAreaOfBentEnd(inside, crossingPoints[1], off, false);
        keepAreaOfBentEnd(after, crossingPoints[1], off, true);
    }
    for (const DLCurveSegment* part : {&before, &inside, &after})
        cutSegmentWithoutLoop(pointsOfInterest, nearIndex, *part, out, tolerance);
}

// Whether a point of interest whose nearest point on the curve is `hit`
// cuts the curve inside. One at a parameter within a thousandth of an end
// stands for that end (a point of the other outline a hair beside it, where
// a shape and itself moved a little cross), unless it lies farther from the
// end than the radius a point of interest is recognised in: a crossing a
// unit from the end of a long curve with far-out control points can lie at
// such a parameter, and left uncut, the face it closes had no piece's end
// there and was lost or filled by the wrong piece. A crossing that lies on
// the curve itself (found on it and on another curve, which is cut there)
// cuts it once it lies farther from the end than the chords stray: the
// other outline ends its piece at the crossing, and this one ending its
// piece at its own end instead, a tenth of a unit away, left the clipped
// outline a vertex between the two that was no piece's end (a hole between
// two scribbles was then filled by the one piece joining the ends round it).
bool cutsInside(const platform::CurveNearestPoint& hit, const Point curve[4])
{
    if (!(hit.t > 0 && hit.t < 1))
        return false;
    if (hit.t > kInteriorParameter && 1 - hit.t > kInteriorParameter)
        return true;
    if (hit.distance <= kOnCurveDistance) {
        constexpr double apart = kOperationFlatness * kOperationFlatness;
        return squaredDistance(hit.point, curve[0]) > apart && squaredDistance(hit.point, curve[3]) > apart;
    }
    constexpr double reach = kPointOfInterestRadius * kPointOfInterestRadius;
    return squaredDistance(hit.point, curve[0]) > reach && squaredDistance(hit.point, curve[3]) > reach;
}

void cutSegmentWithoutLoop(const PointIndex& pointsOfInterest, const PointIndex& nearIndex,
                           const DLCurveSegment& segment, std::vector<DLCurveSegment>& out, double tolerance)
{
    Point curve[4];
    curveOf(segment, curve);
    // A curve lies inside the box of its control points: points farther than
    // the tolerance from the box cannot hit it.
    const Box box = controlBox(segment);
    // The parameters of the points that hit the curve inside, each with the
    // point and the hit.
    struct Cut {
        double t;
        Point at;
        platform::CurveNearestPoint hit;
    };
    std::vector<Cut> cuts;
    // Worked out for the first point that needs them.
    std::optional<PieceBoxes> pieceBoxes;
    pointsOfInterest.forEachInBox(box.minX - tolerance, box.maxX + tolerance, box.minY - tolerance,
                                  box.maxY + tolerance, [&](const Point& p, int) {
                                      // The segment's own ends lie at t = 0 and 1.
                                      if (p == curve[0] || p == curve[3])
                                          return false;
                                      if (!pieceBoxes)
                                          pieceBoxes.emplace(curve);
                                      if (!pieceBoxes->mayBeWithin(p, tolerance) || !mayBeWithin(curve, p, tolerance))
                                          return false;
                                      const auto hit =
                                          platform::hitTestCubic(curve, p, tolerance, false);
                                      if (hit && cutsInside(*hit, curve))
                                          cuts.push_back(Cut{hit->t, p, *hit});
                                      return false;
                                  });
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.t < b.t; });
    DLCurveSegment remainder = segment;
    bool whole = true; // the remainder is still the whole segment
    for (const Cut& cut : cuts) {
        const int nearest = nearIndex.nearest(DLCurveSegmentPointAt(segment, cut.t));
        if (nearest < 0)
            continue;
        // Before the first cut, the hit of the point nearest to the cut is
        // the one already found when that point made the cut.
        const Point at = nearIndex.point(nearest);
        std::optional<platform::CurveNearestPoint> hit;
        if (whole && at == cut.at) {
            hit = cut.hit;
        } else {
            Point rest[4];
            curveOf(remainder, rest);
            hit = platform::hitTestCubic(rest, at, tolerance, false);
        }
        if (!hit)
            continue;
        // A crossing lies on both curves (to the precision it was found
        // at): both are cut at the very same point, so that their pieces
        // share an end, which the clipped outline then passes exactly.
        const bool onCurve = hit->distance <= kOnCurveDistance;
        // Two points of interest that cut at one place (the nearest point
        // to both) make no piece between them.
        if (!(hit->t > 0 && hit->t < 1) || !apartFromEnds(onCurve ? at : hit->point, remainder.start, remainder.end))
            continue;
        DLCurveSegment first, second;
        DLCurveSegmentSplit(remainder, hit->t, &first, &second);
        if (onCurve) {
            // The point may lie a little beside this curve (a crossing of
            // two other curves close by, kept for all of them): the pieces
            // bend to it without sweeping more or less area.
            const Point off{at.x - hit->point.x, at.y - hit->point.y};
            first.end = second.start = at;
            if (hit->distance > kBentEndDistance) {
                keepAreaOfBentEnd(first, hit->point, off, false);
                keepAreaOfBentEnd(second, hit->point, off, true);
            }
        }
        out.push_back(first);
        remainder = second;
        whole = false;
    }
    out.push_back(remainder);
}

std::vector<DLCurveSegment> cutPath(const BezierPath& path, const std::vector<Point>& points)
{
    // Each segment asks for the points in its box grown by the tolerance:
    // cells of the mean box's size keep that to a few cells.
    double extent = 0;
    Point previous{};
    for (const PathElement& e : path.elements()) {
        double minX = previous.x, maxX = previous.x, minY = previous.y, maxY = previous.y;
        for (int k = 0; k < (e.type == PathElementType::CurveTo ? 3 : 1); ++k) {
            minX = std::min(minX, e.points[k].x), maxX = std::max(maxX, e.points[k].x);
            minY = std::min(minY, e.points[k].y), maxY = std::max(maxY, e.points[k].y);
        }
        if (e.type != PathElementType::MoveTo && std::isfinite(maxX - minX) && std::isfinite(maxY - minY))
            extent += std::max(maxX - minX, maxY - minY);
        previous = e.endPoint();
    }
    const double meanBox = path.elementCount() > 0 ? extent / path.elementCount() : 0;
    const PointIndex pointsOfInterest(points, std::max(PointIndex::kIndexCellSize, meanBox + 2 * kCutTolerance));
    std::optional<PointIndex> fineIndex;
    if (meanBox + 2 * kCutTolerance > kFineIndexAbove)
        fineIndex.emplace(points);
    const PointIndex& nearIndex = fineIndex ? *fineIndex : pointsOfInterest;
    std::vector<DLCurveSegment> out;
    Point current{};
    for (const PathElement& e : path.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            break;
        case PathElementType::LineTo:
        case PathElementType::ClosePath:
            cutSegment(pointsOfInterest, nearIndex, straightSegment(current, e.points[0]), out);
            break;
        case PathElementType::CurveTo:
            cutSegment(pointsOfInterest, nearIndex, DLCurveSegment{current, e.points[2], e.points[0], e.points[1]}, out);
            break;
        }
        current = e.endPoint();
    }
    return out;
}

// A subpath's points from its first point near a vertex round to that point
// again, each marked with whether it is near a vertex (1), or stands for one
// itself (2); subpaths of fewer than three elements are left out. nearVertex(element index, point) answers for
// each element's end point.
struct Cycle {
    std::vector<Point> points;
    std::vector<char> nearVertex;
};

template <class NearVertex>
std::vector<Cycle> cyclesOf(const BezierPath& flatPath, NearVertex&& nearVertex)
{
    std::vector<Cycle> cycles;
    std::vector<Point> list;
    std::vector<char> near;
    for (const BezierPath::Subpath& s : flatPath.subpaths()) {
        if (s.elementCount < 3)
            continue;
        list.clear();
        near.clear();
        for (int i = s.firstElement; i < s.firstElement + s.elementCount; ++i) {
            list.push_back(flatPath.element(i).endPoint());
            near.push_back(nearVertex(i, list.back()));
        }
        // A cycle starts on a vertex itself where it can: its move-to then
        // lies on the outline's point rather than on a chord point beside it.
        size_t first = size_t(std::find(near.begin(), near.end(), 2) - near.begin());
        if (first == list.size())
            first = size_t(std::find(near.begin(), near.end(), 1) - near.begin()) % list.size();
        Cycle cycle;
        cycle.points.reserve(list.size() + 1);
        cycle.nearVertex.reserve(list.size() + 1);
        for (size_t k = 0; k <= list.size(); ++k) {
            cycle.points.push_back(list[(first + k) % list.size()]);
            cycle.nearVertex.push_back(near[(first + k) % list.size()]);
        }
        cycles.push_back(std::move(cycle));
    }
    return cycles;
}

// The best-fitting segment; the straight one when no segment runs between
// start and end (then *missed is set, when given, instead of logging).
DLCurveSegment bestSegment(const std::vector<Point>& points, Point start, Point end, const SegmentIndex& segments,
                           bool* missed = nullptr)
{
    int winner = -1;
    double best = 0;
    const std::vector<int>& candidates = segments.candidates(start, end);
    // A sole candidate wins whatever its fitness.
    if (candidates.size() == 1)
        winner = candidates.front();
    else
        for (int i : candidates) {
            const double fitness = segmentFitness(segments.segment(i), points);
            if (winner < 0 || fitness < best)
                winner = i, best = fitness;
        }
    if (winner < 0) {
        if (missed)
            *missed = true;
        else
            platform::logLine(QStringLiteral("DID NOT FIND ANY MATCHING SEGMENTS! start: %1   end: %2")
                                  .arg(pointText(start), pointText(end)));
        return straightSegment(start, end);
    }
    DLCurveSegment s = segments.segment(winner);
    if (squaredDistance(s.start, start) > squaredDistance(s.start, end))
        s = DLCurveSegment{s.end, s.start, s.control2, s.control1};
    return s;
}

// The piece from start to end when one of the segments runs between them
// within kDistinctVertices at both ends (turned to run from start to end);
// else the straight segment.
DLCurveSegment shortPiece(Point start, Point end, const SegmentIndex& segments)
{
    double best = 2 * kDistinctVertices * kDistinctVertices;
    std::optional<DLCurveSegment> found;
    for (int i : segments.candidates(start, end)) {
        DLCurveSegment s = segments.segment(i);
        if (squaredDistance(s.start, start) > squaredDistance(s.start, end))
            s = DLCurveSegment{s.end, s.start, s.control2, s.control1};
        const double miss = squaredDistance(s.start, start) + squaredDistance(s.end, end);
        if (miss < best)
            best = miss, found = s;
    }
    return found.value_or(straightSegment(start, end));
}

// Whether the segment's curve comes nearer to p than the tolerance, as
// hitTestCubic answers it. The curve's middle point decides most cases (a
// lone segment flattened to one chord has it within its flatness of the
// chord's middle) without the search for the nearest point.
bool passesWithin(const DLCurveSegment& s, Point p, double tolerance)
{
    Point curve[4];
    curveOf(s, curve);
    if (squaredDistance(platform::cubicPointAt(curve, 0.5), p) < tolerance * tolerance)
        return true;
    return platform::hitTestCubic(curve, p, tolerance, false).has_value();
}

std::vector<Point> concatenated(std::initializer_list<const std::vector<Point>*> lists)
{
    std::vector<Point> all;
    for (const std::vector<Point>* l : lists)
        all.insert(all.end(), l->begin(), l->end());
    return all;
}

BezierPath unflatten(const BezierPath& flatPath, const std::vector<Point>& pointsOfInterest,
                     const std::vector<DLCurveSegment>& segments, const std::vector<char>* mayStray,
                     bool piecesEndRuns);

// ---- Clipper --------------------------------------------------------------

// std::llround without the library call, for every vertex: halves away from
// zero. The truncation's remainder is exact, so the answers are the same.
inline int64_t roundHalfAway(double v)
{
    const int64_t t = int64_t(v);
    const double rest = v - double(t);
    return rest >= 0.5 ? t + 1 : rest <= -0.5 ? t - 1 : t;
}

bool toClipper(const GPCPolygon& polygon, ClipperLib::Paths* paths)
{
    constexpr double kLimit = double(ClipperLib::hiRange) / kClipperScale;
    for (const std::vector<Point>& contour : polygon.contours) {
        ClipperLib::Path path;
        path.reserve(contour.size());
        for (const Point& p : contour) {
            if (!(std::fabs(p.x) < kLimit && std::fabs(p.y) < kLimit))
                return false; // not finite, or beyond what the clipper can hold
            path.emplace_back(ClipperLib::cInt(roundHalfAway(p.x * kClipperScale)),
                              ClipperLib::cInt(roundHalfAway(p.y * kClipperScale)));
        }
        paths->push_back(std::move(path));
    }
    return true;
}

std::optional<GPCPolygon> clipPolygons(const GPCPolygon& subject, const GPCPolygon& clip, GPCOperation operation)
{
    ClipperLib::Paths subjectPaths, clipPaths, solution;
    if (!toClipper(subject, &subjectPaths) || !toClipper(clip, &clipPaths))
        return std::nullopt;
    ClipperLib::ClipType type = ClipperLib::ctUnion;
    switch (operation) {
    case GPCOperation::Difference:
        type = ClipperLib::ctDifference;
        break;
    case GPCOperation::Intersection:
        type = ClipperLib::ctIntersection;
        break;
    case GPCOperation::ExclusiveOr:
        type = ClipperLib::ctXor;
        break;
    case GPCOperation::Union:
        type = ClipperLib::ctUnion;
        break;
    }
    try {
        ClipperLib::Clipper clipper;
        // Vertices on straight runs stay: the restoration needs the points of
        // interest that lie on them.
        clipper.PreserveCollinear(true);
        clipper.AddPaths(subjectPaths, ClipperLib::ptSubject, true);
        clipper.AddPaths(clipPaths, ClipperLib::ptClip, true);
        if (!clipper.Execute(type, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd))
            return std::nullopt;
    } catch (const ClipperLib::clipperException&) {
        return std::nullopt;
    }
    GPCPolygon result;
    result.contours.reserve(solution.size());
    for (const ClipperLib::Path& path : solution) {
        std::vector<Point> contour;
        contour.reserve(path.size());
        for (const ClipperLib::IntPoint& p : path)
            contour.push_back(Point{double(p.X) / kClipperScale, double(p.Y) / kClipperScale});
        result.contours.push_back(std::move(contour));
    }
    return result;
}

// Whether the chords of two segments with these boxes may cross. Neighbours
// along an outline always touch round the point they share: for them only
// boxes that share more than a border line count.
bool mayCross(const Box& p, const Box& q, bool neighbours)
{
    return p.meets(q)
        && (!neighbours
            || (std::min(p.maxX, q.maxX) > std::max(p.minX, q.minX)
                && std::min(p.maxY, q.maxY) > std::max(p.minY, q.minY)));
}

// A curve whose control points run one way along x or along y runs that
// way itself, so it cannot cross itself (nor can its chords).
bool cannotLoop(const DLCurveSegment& s)
{
    const auto oneWay = [](double a, double b, double c, double d) {
        return (a <= b && b <= c && c <= d) || (a >= b && b >= c && c >= d);
    };
    return oneWay(s.start.x, s.control1.x, s.control2.x, s.end.x) || oneWay(s.start.y, s.control1.y, s.control2.y, s.end.y);
}

// Which cut segments meet another one: their control boxes overlap, or
// touch, unless the two are neighbours along an outline whose boxes share
// only a border line (round the point they share). A segment's flattened
// chords lie in its control box, so those of a segment that meets no other
// can cross nothing, whatever the flatness. A curve that may loop counts
// as meeting itself.
std::vector<char> segmentsMeetingOthers(const std::vector<DLCurveSegment>& segments)
{
    std::vector<Box> boxes(segments.size());
    for (size_t i = 0; i < segments.size(); ++i)
        boxes[i] = controlBox(segments[i]);
    std::vector<char> meeting(segments.size(), 0);
    for (const auto& [i, j] : meetingBoxPairs(boxes))
        if (mayCross(boxes[size_t(i)], boxes[size_t(j)],
                     j == i + 1 && DLPointNearlyEqual(segments[size_t(i)].end, segments[size_t(j)].start)))
            meeting[size_t(i)] = meeting[size_t(j)] = 1;
    // A box with a non-finite coordinate meets nothing in the search; such
    // a segment keeps the fine flattening.
    for (size_t i = 0; i < segments.size(); ++i)
        if (!cannotLoop(segments[i]) || !std::isfinite(boxes[i].maxX - boxes[i].minX)
            || !std::isfinite(boxes[i].maxY - boxes[i].minY))
            meeting[i] = 1;
    return meeting;
}

// ---- inputs made of closed outlines ----------------------------------------
//
// Where both inputs are closed outlines with finite coordinates, one sweep
// over their segments' boxes tells which segments matter where. Only a
// segment whose box meets another's (or whose curve may loop) can cross
// anything, so only its chords are searched for crossings and flattened
// finely for the clipper; and a segment with no point to cut it at within
// the cut tolerance of its box stays whole without a search.

struct InputSegments {
    std::vector<DLCurveSegment> segments; // the first input's, then the second's
    size_t countA = 0;
    std::vector<char> straight;     // a line or a close-path
    std::vector<char> startsOutline; // the first segment of its subpath
    std::vector<char> meeting;       // may cross another segment or itself
    std::vector<char> cutNeeded;     // a point to cut it at may lie within reach
    std::vector<char> nearCut;       // within reach of a segment to cut (or one)
    std::vector<std::array<int, 2>> ends; // its ends in allPathPoints of its path
};

// Appends the path's segments, as cutPath takes them, when every subpath is
// a move-to, at least one line or curve and a close-path, with finite
// coordinates; false otherwise.
bool appendClosedOutlines(const BezierPath& path, InputSegments& in)
{
    Point current{};
    bool open = false, drawn = false;
    // The number of allPathPoints entries so far, and the subpath's first.
    int points = 0, subpathStart = 0;
    for (const PathElement& e : path.elements()) {
        for (int k = 0; k < (e.type == PathElementType::CurveTo ? 3 : 1); ++k)
            if (!finitePoint(e.points[k]))
                return false;
        switch (e.type) {
        case PathElementType::MoveTo:
            if (open)
                return false;
            open = true, drawn = false;
            subpathStart = points++;
            break;
        case PathElementType::LineTo:
        case PathElementType::CurveTo:
        case PathElementType::ClosePath: {
            if (!open || (e.type == PathElementType::ClosePath && !drawn))
                return false;
            const bool curve = e.type == PathElementType::CurveTo;
            in.segments.push_back(curve ? DLCurveSegment{current, e.points[2], e.points[0], e.points[1]}
                                        : straightSegment(current, e.points[0]));
            in.straight.push_back(!curve);
            in.startsOutline.push_back(!drawn);
            if (e.type == PathElementType::ClosePath)
                in.ends.push_back({points - 1, subpathStart});
            else
                in.ends.push_back({points - 1, points}), ++points;
            drawn = true;
            open = e.type != PathElementType::ClosePath;
            break;
        }
        }
        current = e.endPoint();
    }
    return !open;
}

std::optional<InputSegments> inputSegments(const BezierPath& a, const BezierPath& b)
{
    InputSegments in;
    const size_t elements = size_t(a.elementCount()) + size_t(b.elementCount());
    in.segments.reserve(elements), in.straight.reserve(elements), in.startsOutline.reserve(elements);
    in.ends.reserve(elements);
    if (!appendClosedOutlines(a, in))
        return std::nullopt;
    in.countA = in.segments.size();
    if (!appendClosedOutlines(b, in))
        return std::nullopt;
    const size_t n = in.segments.size();
    // Boxes grown by half the cut tolerance meet where a point of one box
    // lies within the tolerance of the other box.
    std::vector<Box> boxes(n), reach(n);
    const double half = kCutTolerance / 2;
    for (size_t i = 0; i < n; ++i) {
        const Box b = boxes[i] = controlBox(in.segments[i]);
        reach[i] = Box{b.minX - half, b.maxX + half, b.minY - half, b.maxY + half};
    }
    const auto neighbours = [&](size_t i, size_t j) { return j == i + 1 && !in.startsOutline[j]; };
    in.meeting.assign(n, 0);
    const std::vector<std::pair<int, int>> near = meetingBoxPairs(reach);
    for (const auto& [i, j] : near) {
        const size_t p = size_t(i), q = size_t(j);
        if (mayCross(boxes[p], boxes[q], neighbours(p, q)))
            in.meeting[p] = in.meeting[q] = 1;
    }
    for (size_t i = 0; i < n; ++i)
        if (!cannotLoop(in.segments[i]))
            in.meeting[i] = 1;
    // A segment is cut at its own path's points (the segments' ends) and at
    // the crossings, which lie on chords of meeting segments. A neighbour's
    // far end starts the segment after it (or is this segment's own start),
    // whose box holds it, so neighbours need not be asked for it.
    in.cutNeeded = in.meeting;
    for (const auto& [i, j] : near) {
        const size_t p = size_t(i), q = size_t(j);
        const bool ownPoints = (p < in.countA) == (q < in.countA) && !neighbours(p, q);
        in.cutNeeded[p] |= char(in.meeting[q] || ownPoints);
        in.cutNeeded[q] |= char(in.meeting[p] || ownPoints);
    }
    // The ends of these are all the path's points a cut can be made at.
    in.nearCut = in.cutNeeded;
    for (const auto& [i, j] : near) {
        in.nearCut[size_t(i)] |= in.cutNeeded[size_t(j)];
        in.nearCut[size_t(j)] |= in.cutNeeded[size_t(i)];
    }
    return in;
}

// The chords of the meeting segments among [first, last), as the path's
// polygon at the operation's flatness has them, numbered as the edges of
// that polygon are: chords next to each other along an outline differ by
// one, any others by two or more.
std::vector<LineSegment> chordsOfMeetingSegments(const InputSegments& in, size_t first, size_t last)
{
    std::vector<LineSegment> chords;
    std::vector<Point> points;
    int element = 0;
    for (size_t i = first; i < last; ++i) {
        if (in.startsOutline[i])
            ++element;
        if (!in.meeting[i]) {
            element += 2;
            continue;
        }
        const DLCurveSegment& s = in.segments[i];
        points.clear();
        if (in.straight[i]) {
            points.push_back(s.end);
        } else {
            const Point curve[4] = {s.start, s.control1, s.control2, s.end};
            platform::appendFlattenedCubic(curve, kOperationFlatness, points);
        }
        Point from = s.start;
        const double steps = double(points.size());
        for (size_t k = 0; k < points.size(); ++k) {
            chords.push_back(LineSegment{from, points[k], ++element, int(i), double(k) / steps, double(k + 1) / steps});
            from = points[k];
        }
    }
    return chords;
}

namespace crossing {

// The point where the two curves cross, found by Newton's method from the
// parameters s on p and t on q; none when it does not settle on a point of
// both curves (curves that touch rather than cross, or parameters that run
// off their ends), or, for a curve with itself, settles where s and t meet.
std::optional<Point> onBothCurves(const DLCurveSegment& p, double s, const DLCurveSegment& q, double t, bool sameCurve)
{
    Point cp[4], cq[4];
    curveOf(p, cp);
    curveOf(q, cq);
    const Box bp = controlBox(p), bq = controlBox(q);
    const double size = std::max({bp.maxX - bp.minX, bp.maxY - bp.minY, bq.maxX - bq.minX, bq.maxY - bq.minY, 1.0});
    const double settled = 1e-9 * size;
    for (int iteration = 0; iteration < 24; ++iteration) {
        const Point a = platform::cubicPointAt(cp, s), b = platform::cubicPointAt(cq, t);
        const double fx = a.x - b.x, fy = a.y - b.y;
        if (std::fabs(fx) <= settled && std::fabs(fy) <= settled) {
            if (sameCurve && std::fabs(s - t) < 1e-6)
                return std::nullopt;
            return a;
        }
        const Point da = derivativeAt(cp, s), db = derivativeAt(cq, t);
        const double det = db.x * da.y - da.x * db.y;
        if (!(std::fabs(det) > 1e-12 * (std::hypot(da.x, da.y) * std::hypot(db.x, db.y))))
            return std::nullopt;
        s += (fx * db.y - db.x * fy) / det;
        t += (da.y * fx - da.x * fy) / det;
        constexpr double kSlack = 1e-9;
        if (!(s >= -kSlack && s <= 1 + kSlack && t >= -kSlack && t <= 1 + kSlack))
            return std::nullopt;
        s = std::clamp(s, 0.0, 1.0), t = std::clamp(t, 0.0, 1.0);
    }
    return std::nullopt;
}

// The crossings of chords of `outer` with chords of `inner` (with
// selfPairs, of the list with itself), in the order of the pair search.
// Chords that know their curve give the curves' own crossing: chords cut
// across their curves within the flatness, so where two curves meet at a
// shallow angle the chords cross far from where the curves do (the
// flatness over the sine of the angle). Cut there, two outlines would end
// their pieces at different points, which the clipped outline need not
// pass near, and the pieces could not be put back.
std::vector<Point> crossingsOnCurves(const std::vector<LineSegment>& outer, const std::vector<LineSegment>& inner,
                                     bool selfPairs, const std::vector<DLCurveSegment>& curves)
{
    std::vector<Point> result;
    forEachCandidatePair(outer, inner, selfPairs, [&](const LineSegment& o, const LineSegment& i) {
        if (!DLSegmentsIntersect(o.a, o.b, i.a, i.b))
            return;
        const Point chordCrossing = DLLineIntersection(o.a, o.b, i.a, i.b);
        if (o.source >= 0 && i.source >= 0) {
            const double lo = std::hypot(o.b.x - o.a.x, o.b.y - o.a.y), li = std::hypot(i.b.x - i.a.x, i.b.y - i.a.y);
            const double u = lo > 0 ? std::hypot(chordCrossing.x - o.a.x, chordCrossing.y - o.a.y) / lo : 0;
            const double v = li > 0 ? std::hypot(chordCrossing.x - i.a.x, chordCrossing.y - i.a.y) / li : 0;
            const std::optional<Point> exact =
                onBothCurves(curves[size_t(o.source)], o.t0 + u * (o.t1 - o.t0), curves[size_t(i.source)],
                             i.t0 + v * (i.t1 - i.t0), o.source == i.source);
            if (exact) {
                result.push_back(*exact);
                return;
            }
        }
        result.push_back(chordCrossing);
    });
    return result;
}

} // namespace crossing

// cutPath for the segments [first, last) of the inputs, at their path's
// points and the crossings: a segment not marked for cutting stays whole.
// Appends to `pieceMeeting` whether each piece's segment meets another.
std::vector<DLCurveSegment> cutInputSegments(const InputSegments& in, size_t first, size_t last,
                                             const std::vector<Point>& pathPoints, const std::vector<Point>& crossings,
                                             std::vector<char>& pieceMeeting, std::vector<char>& pieceMayStray)
{
    // Only the path's points within reach of a segment to cut are filed
    // (the ends of the segments near one), in their order and before the
    // crossings as cutPath has them: every answer of the index is the same.
    std::vector<Point> points;
    std::optional<PointIndex> index, fineIndex;
    std::vector<DLCurveSegment> out;
    out.reserve(last - first);
    const size_t before = pieceMeeting.size();
    for (size_t i = first; i < last; ++i) {
        if (!in.cutNeeded[i]) {
            out.push_back(in.segments[i]);
        } else {
            if (!index) {
                std::vector<char> filed(pathPoints.size(), 0);
                // Cells of the mean reach of the segments to cut, as cutPath has them.
                double extent = 0;
                size_t count = 0;
                for (size_t k = first; k < last; ++k) {
                    if (in.nearCut[k])
                        for (const int end : in.ends[k])
                            filed[size_t(end)] = 1;
                    if (in.cutNeeded[k]) {
                        const Box b = controlBox(in.segments[k]);
                        extent += std::max(b.maxX - b.minX, b.maxY - b.minY), ++count;
                    }
                }
                for (size_t k = 0; k < pathPoints.size(); ++k)
                    if (filed[k])
                        points.push_back(pathPoints[k]);
                points.insert(points.end(), crossings.begin(), crossings.end());
                const double cellSize = std::max(PointIndex::kIndexCellSize, extent / double(count) + 2 * kCutTolerance);
                index.emplace(points, cellSize);
                if (cellSize > kFineIndexAbove)
                    fineIndex.emplace(points);
            }
            const size_t pieces = out.size();
            // The restoration finds the pieces by their ends: a piece need
            // only end where a crossing or a point of its own path lies on
            // its curve (a crossing of chords lies up to kEndSlack off it).
            cutSegment(*index, fineIndex ? *fineIndex : *index, in.segments[i], out, kEndSlack);
            // Only a piece between two cuts has no end at one of the path's
            // points.
            pieceMayStray.resize(before + pieces, 0);
            pieceMayStray.resize(before + out.size(), 1);
            pieceMayStray[before + pieces] = 0;
            pieceMayStray.back() = 0;
        }
        pieceMeeting.resize(before + out.size(), in.meeting[i]);
        pieceMayStray.resize(before + out.size(), 0);
    }
    return out;
}

// The flatness each cut piece is flattened at for the clipper. A piece that
// meets no other gets kLoneSegmentFlatness, one that does kOperationFlatness,
// unless another outline runs closer to it than that flatness allows
// (outlines a fraction of a unit apart, a shape and itself moved a little,
// the stretch beside a shallow crossing): chords that stray from their
// curves by more than the outlines lie apart cross back and forth where the
// curves do not, and the clipped outline zigzags between them, leaving
// slivers that no piece runs along. The piece is then flattened to a third
// of the narrowest gap found at its ends and three points between, but not
// below kFinestFlatness.
std::vector<double> flatnessOfPieces(const std::vector<DLCurveSegment>& pieces, size_t countA,
                                     const std::vector<char>& meeting)
{
    const size_t n = pieces.size();
    std::vector<double> flatness(n, kOperationFlatness);
    for (size_t i = 0; i < n; ++i)
        if (!meeting[i])
            flatness[i] = kLoneSegmentFlatness;
    // Neighbours along one outline share an end and run apart from it.
    const auto neighbours = [&](size_t i, size_t j) {
        if (i > j)
            std::swap(i, j);
        return (i < countA) == (j < countA) && j == i + 1 && pieces[i].end == pieces[j].start;
    };
    // Boxes grown by the reach of the gap that matters (3 times the flatness).
    constexpr double reach = 3 * kOperationFlatness;
    std::vector<Box> boxes(n), own(n);
    // The points each gap is measured from: the piece's ends and three
    // points inside, worked out once for all the pairs the piece is in.
    std::vector<std::array<Point, 5>> samples(n);
    for (size_t i = 0; i < n; ++i) {
        const Box b = own[i] = controlBox(pieces[i]);
        boxes[i] = meeting[i] ? Box{b.minX - reach / 2, b.maxX + reach / 2, b.minY - reach / 2, b.maxY + reach / 2}
                              : Box{std::nan(""), std::nan(""), std::nan(""), std::nan("")};
        if (!meeting[i])
            continue;
        Point curve[4];
        curveOf(pieces[i], curve);
        samples[i] = {curve[0], platform::cubicPointAt(curve, 0.25), platform::cubicPointAt(curve, 0.5),
                      platform::cubicPointAt(curve, 0.75), curve[3]};
    }
    const auto tighten = [&](size_t i, double f) { flatness[i] = std::min(flatness[i], std::max(f, kFinestFlatness)); };
    for (const auto& [pi, pj] : meetingBoxPairs(boxes)) {
        const size_t i = size_t(pi), j = size_t(pj);
        if (i == j || neighbours(i, j))
            continue;
        const bool sameOutline = (i < countA) == (j < countA);
        if (sameOutline && std::max(i, j) - std::min(i, j) <= 2)
            continue;
        // The gap along each one: at three points inside, and at its ends
        // when the other is of the other outline (an end the two share is
        // where they cross, not a gap). Along one outline the ends of
        // pieces one apart lie a piece's length apart by construction.
        for (int k = 0; k < 2; ++k) {
            const size_t target = k ? j : i, from = k ? i : j;
            // Only a gap under three times the piece's present flatness can
            // tighten it: nothing farther is searched for (a hair farther,
            // so that rounding never loses a hit). The piece lies in its
            // control box, so a box that far from the other's holds no
            // such gap.
            if (flatness[target] <= kFinestFlatness)
                continue;
            const double within = std::min(reach, 3 * flatness[target] * (1 + 1e-9));
            const Box& b = own[target];
            const Box& o = own[from];
            if (b.minX > o.maxX + within || o.minX > b.maxX + within || b.minY > o.maxY + within
                || o.minY > b.maxY + within)
                continue;
            Point other[4];
            curveOf(pieces[from], other);
            for (size_t s = 0; s < samples[target].size(); ++s) {
                if (sameOutline && (s == 0 || s + 1 == samples[target].size()))
                    continue;
                const double near = std::min(reach, 3 * flatness[target] * (1 + 1e-9));
                const Point p = samples[target][s];
                if (squaredDistance(p, other[0]) <= kDuplicateDistance * kDuplicateDistance
                    || squaredDistance(p, other[3]) <= kDuplicateDistance * kDuplicateDistance
                    || !mayBeWithin(other, p, near))
                    continue;
                const auto hit = platform::hitTestCubic(other, p, near, false);
                if (hit)
                    tighten(target, hit->distance / 3);
            }
        }
    }
    return flatness;
}

// What gpcPolygonWithFlatness makes of bezierPathFromSegments(segments),
// built straight from the segments: that path starts with a move to the
// zero point, moves wherever a segment does not start (nearly) where the
// one before it ended, and each contour leaves out its subpath's last point.
// With `flatnesses` given, each segment is flattened at its own there.
GPCPolygon polygonOfSegments(const DLCurveSegment* begin, const DLCurveSegment* end, double flatness,
                             const double* flatnesses = nullptr)
{
    GPCPolygon polygon;
    std::vector<Point> contour{Point{}};
    Point pen{};
    const auto finish = [&] {
        contour.pop_back();
        polygon.contours.push_back(std::move(contour));
        contour = {};
    };
    for (const DLCurveSegment* it = begin; it != end; ++it) {
        const DLCurveSegment& s = *it;
        const size_t i = size_t(it - begin);
        if (!DLPointNearlyEqual(s.start, pen)) {
            finish();
            contour.push_back(s.start);
            pen = s.start;
        }
        const Point curve[4] = {pen, s.control1, s.control2, s.end};
        platform::appendFlattenedCubic(curve, flatnesses ? flatnesses[i] : flatness, contour);
        pen = s.end;
    }
    finish();
    return polygon;
}

// The edges of bezierPathWithGPCPolygon(polygon) as lineSegmentsOfFlatPath
// gives them, element numbers included, without making the path: each
// contour is a move-to, a line-to per further point and a close-path.
std::vector<LineSegment> edgesOfPolygon(const GPCPolygon& polygon, int* elementCount)
{
    std::vector<LineSegment> edges;
    int base = 0;
    for (const std::vector<Point>& c : polygon.contours) {
        if (c.empty())
            continue;
        const int n = int(c.size());
        for (int k = 1; k < n; ++k)
            edges.push_back(LineSegment{c[size_t(k - 1)], c[size_t(k)], base + k});
        edges.push_back(LineSegment{c.back(), c.front(), base + n});
        base += n + 1;
    }
    *elementCount = base;
    return edges;
}

// ---- restoration by the pieces' ends -----------------------------------------
//
// Every piece's end is a vertex of its polygon, and the clipper hands on the
// vertices of its inputs unchanged (on its integer grid). A vertex of the
// clipped outline that is a piece's end is where one piece of the result
// may give way to another; every other vertex is a point of some piece's
// chords, or a crossing of chords where the curves need not cross (outlines
// that run closer together than their flatness). The pieces are found by
// their ends alone, so nothing near a run decides where it ends, and
// outlines however close together cannot make a run end early.

// A point on the clipper's grid.
using GridKey = std::pair<int64_t, int64_t>;
GridKey gridKey(Point p) { return {roundHalfAway(p.x * kClipperScale), roundHalfAway(p.y * kClipperScale)}; }

// The result of the clip with each run between two pieces' ends replaced by
// the piece that runs between them (the one that fits the run's points best
// where there are several). None when some run's ends are not those of a
// piece: the clipped outline then left a piece's end out, and the caller
// restores by the points of interest instead.
std::optional<BezierPath> unflattenByPieceEnds(const GPCPolygon& clipped, const std::vector<DLCurveSegment>& pieces)
{
    // The pieces by their ends, the smaller key first.
    struct Entry {
        GridKey low, high;
        int piece;
        bool operator<(const Entry& o) const { return std::tie(low, high, piece) < std::tie(o.low, o.high, o.piece); }
    };
    std::vector<Entry> byEnds;
    byEnds.reserve(pieces.size());
    std::vector<GridKey> ends;
    ends.reserve(2 * pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!finitePoint(pieces[i].start) || !finitePoint(pieces[i].end))
            return std::nullopt;
        const GridKey a = gridKey(pieces[i].start), b = gridKey(pieces[i].end);
        byEnds.push_back(Entry{std::min(a, b), std::max(a, b), int(i)});
        ends.push_back(a), ends.push_back(b);
    }
    std::sort(byEnds.begin(), byEnds.end());
    // The pieces by each of their ends, filed when a run first needs a chain
    // of pieces (rare).
    std::vector<std::pair<GridKey, int>> atEnd;
    const auto fileAtEnd = [&] {
        atEnd.reserve(2 * pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            const GridKey a = gridKey(pieces[i].start), b = gridKey(pieces[i].end);
            atEnd.emplace_back(a, int(i));
            if (b != a)
                atEnd.emplace_back(b, int(i));
        }
        std::sort(atEnd.begin(), atEnd.end());
    };
    std::sort(ends.begin(), ends.end());
    const auto piecesAt = [&](const GridKey& k) {
        if (atEnd.empty())
            fileAtEnd();
        const auto first = std::lower_bound(atEnd.begin(), atEnd.end(), std::make_pair(k, -1));
        auto last = first;
        while (last != atEnd.end() && last->first == k)
            ++last;
        return std::make_pair(first, last);
    };
    const auto piecesBetween = [&](const GridKey& a, const GridKey& b) {
        const GridKey low = std::min(a, b), high = std::max(a, b);
        auto first = std::lower_bound(byEnds.begin(), byEnds.end(), Entry{low, high, -1});
        auto last = first;
        while (last != byEnds.end() && last->low == low && last->high == high)
            ++last;
        return std::make_pair(first, last);
    };

    // Filed only when some run's ends are not a piece's own (rare).
    std::optional<SegmentIndex> index;
    int straightRuns = 0;
    std::vector<DLCurveSegment> chain, bestChain;
    std::vector<int> chainPieces; // the pieces of `chain`, by index
    BezierPath result;
    result.setWindingRule(platform::WindingRule::EvenOdd); // holes by parity, as the clip result
    std::vector<Point> pending;
    std::vector<GridKey> keys;
    std::vector<char> marked;
    for (const std::vector<Point>& contour : clipped.contours) {
        const size_t n = contour.size();
        keys.resize(n), marked.resize(n);
        size_t first = n;
        for (size_t k = 0; k < n; ++k) {
            keys[k] = gridKey(contour[k]);
            marked[k] = std::binary_search(ends.begin(), ends.end(), keys[k]);
            if (marked[k] && first == n)
                first = k;
        }
        // A contour through no piece's end is a sliver between chords that
        // cross where their curves do not.
        if (first == n)
            continue;
        result.moveToPoint(contour[first]);
        size_t previous = first;
        pending.clear();
        for (size_t step = 1; step <= n; ++step) {
            const size_t k = (first + step) % n;
            if (!marked[k]) {
                pending.push_back(contour[k]);
                continue;
            }
            const Point from = contour[previous], to = contour[k];
            const auto [begin, end] = piecesBetween(keys[previous], keys[k]);
            if (begin == end && pending.empty() && std::llabs(keys[k].first - keys[previous].first) <= kOnePointSteps
                && std::llabs(keys[k].second - keys[previous].second) <= kOnePointSteps) {
                // Vertices this close stand for one point.
                previous = k;
                continue;
            }
            // A run of one edge is judged by the edge's middle.
            const bool oneEdge = pending.empty();
            if (oneEdge)
                pending.push_back(Point{(from.x + to.x) / 2, (from.y + to.y) / 2});
            std::optional<DLCurveSegment> chosen;
            double runLength = 0;
            Point last = from;
            for (const Point& p : pending)
                runLength += distance(last, p), last = p;
            runLength += distance(last, to);
            // A piece between the run's ends that is much shorter than the
            // run cannot be it: the run is then a loop between two ends
            // that lie close together (two outlines that cross twice beside
            // them, a crescent whose tip the clipped outline turns back
            // short of), whose pieces join at an end far along it. The
            // curve is no longer than its control polygon.
            const auto canSpan = [&](const DLCurveSegment& s) {
                const double length = distance(s.start, s.control1) + distance(s.control1, s.control2)
                    + distance(s.control2, s.end);
                return runLength <= 1.1 * length + 2 * kFitnessTolerance;
            };
            // A curve whose control points stray far from its chord: it may
            // turn far away from the straight way between its ends.
            const auto mayTurnAway = [](const DLCurveSegment& s) {
                const double length = distance(s.start, s.control1) + distance(s.control1, s.control2)
                    + distance(s.control2, s.end);
                return length > 1.5 * distance(s.start, s.end);
            };
            {
                int winner = -1;
                double best = std::numeric_limits<double>::infinity();
                for (auto it = begin; it != end; ++it) {
                    const DLCurveSegment& piece = pieces[size_t(it->piece)];
                    if (!canSpan(piece))
                        continue;
                    // A sole candidate wins whatever its fitness, as long
                    // as the run passes near it (asked only of a curve
                    // that may turn away: a nearly straight piece between
                    // two ends is the only way between them); and one of
                    // several that every point of the run misses loses.
                    // Where the other outline ends its piece a little
                    // beside this one's end, the
                    // clipped outline's vertex between them is no piece's
                    // end, and a run round a whole face can then join two
                    // ends that one piece on the far side of the face joins
                    // too (the face would be filled or lost).
                    double fitness = 0;
                    if (end - begin > 1) {
                        fitness = segmentFitness(piece, pending);
                        if (fitness >= kMissPenalty * double(pending.size()))
                            continue;
                    } else if (mayTurnAway(piece)
                               && !passesWithin(piece, pending[pending.size() / 2], kCutTolerance)) {
                        continue;
                    }
                    if (winner < 0 || fitness < best)
                        best = fitness, winner = it->piece;
                }
                if (winner >= 0)
                    chosen = pieces[size_t(winner)];
            }
            if (!chosen) {
                // Two curves that cross at a very shallow angle: their chords
                // may cross far from where the curves do, and the clipped
                // outline passes from one to the other there, beside the
                // pieces' shared ends. The run is then a chain of a few
                // pieces from its start to its end, joined end to end:
                // the one whose curves the run's points lie nearest wins.
                chain.clear();
                bestChain.clear();
                double best = kMissPenalty;
                // A run that is a loop is a crescent whose two sides may lie
                // closer together than the chords stray from them, so its
                // points cannot tell one side from the other: the chain
                // that goes round it the way the clipped outline does (the
                // sign of its area) is the one.
                const bool loop = keys[previous] == keys[k];
                // Twice the area the run sweeps round its start. Measured
                // round the zero point instead, the few grid steps between
                // the run's ends and a chain's would weigh in by how far
                // the shapes lie from it, outgrowing a thin tip's sliver.
                double runArea = 0;
                {
                    Point q{0, 0};
                    for (const Point& p : pending) {
                        const Point r{p.x - from.x, p.y - from.y};
                        runArea += q.x * r.y - r.x * q.y, q = r;
                    }
                    runArea += q.x * (to.y - from.y) - (to.x - from.x) * q.y;
                }
                const double loopArea = loop ? runArea : 0;
                // A chain longer than the run may still be it where the run
                // turns back short of the chain's far end: two curves that
                // cross at so shallow an angle that, for a stretch before
                // the crossing, they lie closer together than their chords
                // stray (or the clipper's grid can tell), and the clipped
                // outline closes their crescent there. The stretch the run
                // leaves out is then a sliver no wider on average than a
                // few of the finest chords' strays; a chain round some
                // other loop adds far more area than that.
                const auto closesThinTip = [&](const std::vector<DLCurveSegment>& c, double run, double length) {
                    if (c.size() != 2)
                        return false;
                    double chainArea = 0;
                    for (const DLCurveSegment& piece : c)
                        chainArea += signedAreaUnder(piece, from);
                    // The run, the gap from its end to the chain's and the
                    // chain back close the sliver (the gap at the start,
                    // ending at `from`, sweeps nothing round it).
                    const Point chainEnd = c.back().end;
                    const double gap = (to.x - from.x) * (chainEnd.y - from.y) - (chainEnd.x - from.x) * (to.y - from.y);
                    const double sliver = std::fabs(runArea + gap - chainArea) / 2;
                    return sliver <= (length - run) / 2 * 3 * kFinestFlatness;
                };
                const std::function<void(const GridKey&)> extend = [&](const GridKey& at) {
                    if (at == keys[k] && !chain.empty()) {
                        // A chain much longer than the run (round a loop)
                        // would bring in outline the run does not have.
                        double length = 0;
                        for (const DLCurveSegment& c : chain)
                            length += distance(c.start, c.end);
                        if (length > 1.1 * runLength + 2 * kFitnessTolerance
                            && !closesThinTip(chain, runLength, length))
                            return;
                        if (loop) {
                            double area = 0;
                            for (const DLCurveSegment& c : chain)
                                area += signedAreaUnder(c, from);
                            if (area * loopArea <= 0)
                                return;
                        }
                        double fitness = 0;
                        for (const Point& p : pending) {
                            double nearest = kMissPenalty;
                            for (const DLCurveSegment& c : chain) {
                                Point curve[4];
                                curveOf(c, curve);
                                if (!mayBeWithin(curve, p, std::min(nearest, kFitnessTolerance)))
                                    continue;
                                if (const auto hit = platform::hitTestCubic(curve, p, kFitnessTolerance, false))
                                    nearest = std::min(nearest, hit->distance);
                            }
                            fitness += nearest;
                            if (fitness >= best)
                                return;
                        }
                        best = fitness;
                        bestChain = chain;
                        return;
                    }
                    if (chain.size() == kLongestChain)
                        return;
                    const auto [atBegin, atEnd] = piecesAt(at);
                    for (auto it = atBegin; it != atEnd; ++it) {
                        DLCurveSegment next = pieces[size_t(it->second)];
                        if (gridKey(next.start) != at)
                            next = DLCurveSegment{next.end, next.start, next.control2, next.control1};
                        const GridKey to = gridKey(next.end);
                        // A chain passes each end once: coming back to one
                        // adds a loop that the run does not have. The run's
                        // own end is the exception: a run that starts and
                        // ends at one vertex is itself a loop (a crescent
                        // whose far tip, where its two pieces meet, the
                        // clipped outline turns back short of).
                        // Nor does it take a piece twice, out and back
                        // again: that encloses nothing.
                        if (to == at
                            || (to != keys[k] && std::any_of(chain.begin(), chain.end(), [&](const DLCurveSegment& c) {
                                    return gridKey(c.start) == to;
                                }))
                            || std::find(chainPieces.begin(), chainPieces.end(), it->second) != chainPieces.end())
                            continue;
                        chain.push_back(next);
                        chainPieces.push_back(it->second);
                        extend(to);
                        chain.pop_back();
                        chainPieces.pop_back();
                    }
                };
                extend(keys[previous]);
            }
            if (!chosen && bestChain.empty()) {
                // Where two curves touch or cross at a very shallow angle
                // the crossing may be where their chords cross, off both
                // curves, and each is cut at its own point beside it: a
                // piece whose ends lie that near the run's ends is the run.
                double best = std::numeric_limits<double>::infinity();
                if (!index)
                    index.emplace(pieces);
                for (const int i : index->candidates(from, to)) {
                    DLCurveSegment s = pieces[size_t(i)];
                    if (squaredDistance(s.start, from) > squaredDistance(s.start, to))
                        s = DLCurveSegment{s.end, s.start, s.control2, s.control1};
                    if (squaredDistance(s.start, from) > kEndSlack * kEndSlack
                        || squaredDistance(s.end, to) > kEndSlack * kEndSlack)
                        continue;
                    const double fitness = segmentFitness(s, pending);
                    if (fitness < best && fitness < kMissPenalty)
                        best = fitness, chosen = s;
                }
            }
            if (!bestChain.empty()) {
                for (const DLCurveSegment& c : bestChain)
                    result.curveToPoint(c.end, c.control1, c.control2);
                bestChain.clear();
            } else if (chosen) {
                DLCurveSegment s = *chosen;
                if (squaredDistance(s.start, from) > squaredDistance(s.start, to))
                    s = DLCurveSegment{s.end, s.start, s.control2, s.control1};
                result.curveToPoint(s.end, s.control1, s.control2);
            } else {
                // No piece runs between these ends (the chords crossed
                // where the curves do not, and the outline switched from
                // one to the other between two pieces' ends): the clipped
                // outline stands, as fine as the pieces near another
                // outline were flattened.
                if (!oneEdge)
                    for (const Point& p : pending)
                        result.lineToPoint(p);
                result.lineToPoint(to);
                ++straightRuns;
            }
            pending.clear();
            previous = k;
        }
        result.closePath();
    }
    if (straightRuns)
        platform::logLine(QStringLiteral("Boolean operation: %1 runs between pieces of different outlines kept as "
                                         "clipped").arg(straightRuns));
    return result;
}

BezierPath appended(const BezierPath& path, const BezierPath& other)
{
    BezierPath result = path;
    result.appendBezierPath(other);
    return result;
}

// The box of the path's points on its curves (every element's end point),
// which the exact bounds hold.
Rect onCurveBounds(const BezierPath& path)
{
    if (path.isEmpty())
        return Rect();
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    for (const PathElement& e : path.elements()) {
        const Point p = e.endPoint();
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Whether the exact bounds overlap. They lie between the box of the points
// on the curves and the box of all control points, and those cheaper boxes
// mostly decide.
bool boundsOverlap(const BezierPath& path, const BezierPath& other)
{
    if (!path.controlPointBounds().intersects(other.controlPointBounds()))
        return false;
    if (onCurveBounds(path).intersects(onCurveBounds(other)))
        return true;
    return path.bounds().intersects(other.bounds());
}

// Some contour of the flat path has its first point inside the other flat
// path (read even-odd).
bool someContourInside(const BezierPath& flat, const BezierPath& otherFlat)
{
    for (const BezierPath::Subpath& s : flat.subpaths())
        if (s.elementCount > 0 && otherFlat.containsPoint(flat.element(s.firstElement).endPoint()))
            return true;
    return false;
}

// True when both paths are made of the same curve and line segments, each
// taken either way round, in any order and grouping: read even-odd, as every
// input is, they then cover the same area with coincident edges (the same
// outline run the other way or from another start point, for example).
// Coordinates are compared on a fine grid, so what a transform left a few
// units in the last place apart still counts as the same.
bool sameOutlines(const BezierPath& path, const BezierPath& other)
{
    using Key = std::array<double, 8>;
    const auto keys = [](const BezierPath& p) {
        std::vector<Key> out;
        const std::vector<Point> none;
        for (const DLCurveSegment& s : cutPath(p, none)) {
            if (DLPointNearlyEqual(s.start, s.end) && DLPointNearlyEqual(s.start, s.control1) &&
                DLPointNearlyEqual(s.start, s.control2))
                continue;  // a close onto the start point adds nothing
            const auto snap = [](double v) { return std::round(v * 1e6) / 1e6; };
            const Key forward{snap(s.start.x), snap(s.start.y), snap(s.control1.x), snap(s.control1.y),
                              snap(s.control2.x), snap(s.control2.y), snap(s.end.x), snap(s.end.y)};
            const Key backward{forward[6], forward[7], forward[4], forward[5],
                               forward[2], forward[3], forward[0], forward[1]};
            out.push_back(std::min(forward, backward));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    if (path.elementCount() > 4 * other.elementCount() + 8 || other.elementCount() > 4 * path.elementCount() + 8)
        return false;
    // The segments' count and extent, from the elements as they are: paths
    // whose keys agree agree in these too (within the grid), so most paths
    // that differ are told apart before any key is made.
    struct Extent {
        size_t count = 0;
        double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    };
    const auto extentOf = [](const BezierPath& p) {
        Extent e;
        Point current{};
        for (const PathElement& element : p.elements()) {
            const Point end = element.endPoint();
            if (element.type != PathElementType::MoveTo) {
                const bool curve = element.type == PathElementType::CurveTo;
                const Point c1 = curve ? element.points[0] : current, c2 = curve ? element.points[1] : end;
                if (!(DLPointNearlyEqual(current, end) && DLPointNearlyEqual(current, c1)
                      && DLPointNearlyEqual(current, c2))) {
                    ++e.count;
                    for (const Point& q : {current, c1, c2, end}) {
                        e.minX = std::min(e.minX, q.x), e.maxX = std::max(e.maxX, q.x);
                        e.minY = std::min(e.minY, q.y), e.maxY = std::max(e.maxY, q.y);
                    }
                }
            }
            current = end;
        }
        return e;
    };
    const Extent ea = extentOf(path), eb = extentOf(other);
    const auto apart = [](double u, double v) {
        return std::fabs(u - v) > 2e-6 + 1e-12 * std::max(std::fabs(u), std::fabs(v));
    };
    if (ea.count != eb.count || apart(ea.minX, eb.minX) || apart(ea.maxX, eb.maxX) || apart(ea.minY, eb.minY)
        || apart(ea.maxY, eb.maxY))
        return false;
    return keys(path) == keys(other);
}

} // namespace

// ---------------------------------------------------------------- the operation

bool isTrivialCaseOfBooleanOperation(const BezierPath& path, int operation, const BezierPath& other,
                                     std::optional<BezierPath>* result)
{
    std::optional<BezierPath> answer;
    switch (operation) {
    case DLBooleanOperationUnion:
        if (path.isEmpty())
            answer = other;
        else if (other.isEmpty())
            answer = path;
        else if (boundsOverlap(path, other) && intersectsPath(path, other))
            return false;
        else
            answer = appended(path, other);
        break;
    case DLBooleanOperationIntersection:
        if (!path.isEmpty() && !other.isEmpty() && boundsOverlap(path, other))
            return false;
        break; // no path
    case DLBooleanOperationDifference:
        if (path.isEmpty())
            break; // no path
        if (!other.isEmpty() && boundsOverlap(path, other))
            return false;
        answer = path;
        break;
    default:
        return false;
    }
    if (result)
        *result = std::move(answer);
    return true;
}

std::optional<BezierPath> bezierPathByApplyingOperation(const BezierPath& path, int operation,
                                                        const BezierPath& other)
{
    if (operation != DLBooleanOperationUnion && operation != DLBooleanOperationIntersection
        && operation != DLBooleanOperationDifference)
        return std::nullopt;
    // A union of overlapping bounds learns below, from the crossings it
    // needs anyway, whether the paths touch at all: the trivial-case test
    // would clip them once more just to find that out.
    const bool unionToTest = operation == DLBooleanOperationUnion && !path.isEmpty() && !other.isEmpty()
        && boundsOverlap(path, other);
    std::optional<BezierPath> trivial;
    if (!unionToTest && isTrivialCaseOfBooleanOperation(path, operation, other, &trivial))
        return trivial;
    // Inputs that coincide edge for edge: union and intersection are the
    // input itself, read even-odd as every input is, with its curves; the
    // difference is empty.
    if (path == other || sameOutlines(path, other)) {
        BezierPath same = operation == DLBooleanOperationDifference ? BezierPath() : path;
        same.setWindingRule(platform::WindingRule::EvenOdd);
        return same;
    }

    const AffineTransform scale = AffineTransform::scaling(kWorkingScale, kWorkingScale);
    const BezierPath a = path.transformedBy(scale);
    const BezierPath b = other.transformedBy(scale);
    // The crossings of the flattened inputs, found on their chords without
    // making the flattened paths: of the meeting segments only when both are
    // closed outlines, else on the edges of their whole polygons.
    const std::optional<InputSegments> input = inputSegments(a, b);
    std::optional<GPCPolygon> flatA, flatB;
    const auto flatten = [&] {
        if (!flatA)
            flatA = gpcPolygonWithFlatness(a, kOperationFlatness).value_or(GPCPolygon{});
        if (!flatB)
            flatB = gpcPolygonWithFlatness(b, kOperationFlatness).value_or(GPCPolygon{});
    };
    std::vector<LineSegment> edgesA, edgesB;
    int elementsA = 4, elementsB = 4;
    if (input) {
        edgesA = chordsOfMeetingSegments(*input, 0, input->countA);
        edgesB = chordsOfMeetingSegments(*input, input->countA, input->segments.size());
    } else {
        flatten();
        edgesA = edgesOfPolygon(*flatA, &elementsA);
        edgesB = edgesOfPolygon(*flatB, &elementsB);
    }
    const std::vector<Point> pointsA = allPathPoints(a);
    const std::vector<Point> pointsB = allPathPoints(b);

    const std::vector<DLCurveSegment> noCurves;
    const std::vector<DLCurveSegment>& curves = input ? input->segments : noCurves;
    std::vector<Point> crossings = crossing::crossingsOnCurves(edgesB, edgesA, false, curves);
    // Outlines that do not cross have each contour wholly inside or outside
    // the other path: without crossings and without a contour inside the
    // other, the union is both paths side by side.
    if (unionToTest && crossings.empty()) {
        flatten();
        const BezierPath pathA = bezierPathWithGPCPolygon(*flatA), pathB = bezierPathWithGPCPolygon(*flatB);
        if (!someContourInside(pathA, pathB) && !someContourInside(pathB, pathA))
            return appended(path, other);
    }
    // As selfIntersections: a flattened path of fewer than four elements
    // has no crossings of its own (the chords' numbering leaves none then).
    const std::vector<Point> selfA =
        elementsA < 4 ? std::vector<Point>() : crossing::crossingsOnCurves(edgesA, edgesA, true, curves);
    const std::vector<Point> selfB =
        elementsB < 4 ? std::vector<Point>() : crossing::crossingsOnCurves(edgesB, edgesB, true, curves);
    crossings.insert(crossings.end(), selfA.begin(), selfA.end());
    crossings.insert(crossings.end(), selfB.begin(), selfB.end());
    crossings = arrayOfPointsByRemovingDuplicatesFromArray(crossings);

    const std::vector<Point> pointsOfInterest =
        arrayOfPointsByRemovingDuplicatesFromArray(concatenated({&pointsA, &pointsB, &crossings}));
    std::vector<DLCurveSegment> segments, segmentsB;
    std::vector<char> meeting, mayStray;
    if (input) {
        segments = cutInputSegments(*input, 0, input->countA, pointsA, crossings, meeting, mayStray);
        segmentsB = cutInputSegments(*input, input->countA, input->segments.size(), pointsB, crossings, meeting,
                                     mayStray);
    } else {
        segments = cutPath(a, concatenated({&pointsA, &crossings}));
        segmentsB = cutPath(b, concatenated({&pointsB, &crossings}));
    }
    // The cut outlines as the clipper's polygons, clipped straight away: the
    // trivial cases are behind us (the inputs overlap), so no test for an
    // overlap (a clip of its own) comes first.
    const size_t countA = segments.size();
    segments.insert(segments.end(), segmentsB.begin(), segmentsB.end());
    if (!input)
        meeting = segmentsMeetingOthers(segments);
    const std::vector<double> flatnesses = flatnessOfPieces(segments, countA, meeting);
    const std::optional<GPCPolygon> polygonA =
        polygonOfSegments(segments.data(), segments.data() + countA, kOperationFlatness, flatnesses.data());
    const std::optional<GPCPolygon> polygonB = polygonOfSegments(segments.data() + countA,
                                                                 segments.data() + segments.size(),
                                                                 kOperationFlatness, flatnesses.data() + countA);
    if (!polygonA || !polygonB)
        return std::nullopt;
    const GPCOperation clipOperation = operation == DLBooleanOperationUnion ? GPCOperation::Union
        : operation == DLBooleanOperationIntersection                     ? GPCOperation::Intersection
                                                                          : GPCOperation::Difference;
    const std::optional<GPCPolygon> clipped = clipPolygons(*polygonA, *polygonB, clipOperation);
    if (!clipped)
        return std::nullopt;
    std::optional<BezierPath> restored = unflattenByPieceEnds(*clipped, segments);
    BezierPath result = restored ? std::move(*restored)
                                 : unflatten(bezierPathWithGPCPolygon(*clipped), pointsOfInterest, segments,
                                             input ? &mayStray : nullptr, true);
    result.transformUsingAffineTransform(scale.inverted());
    return result;
}

BezierPath bezierPathByGPCFlatteningPath(const BezierPath& path)
{
    const std::optional<GPCPolygon> polygon = gpcPolygon(path);
    return polygon ? bezierPathWithGPCPolygon(*polygon) : BezierPath();
}

std::vector<DLCurveSegment> segmentsForPointsOfInterest(const BezierPath& path,
                                                        const std::vector<Point>& pointsOfInterest)
{
    return cutPath(path, pointsOfInterest);
}

std::vector<DLCurveSegment> segmentsForPointsOfInterest(const std::vector<Point>& pointsOfInterest,
                                                        const DLCurveSegment& segment)
{
    std::vector<DLCurveSegment> out;
    const PointIndex index(pointsOfInterest);
    cutSegment(index, index, segment, out);
    return out;
}

BezierPath bezierPathFromSegments(const std::vector<DLCurveSegment>& segments)
{
    BezierPath path;
    Point pen{};
    path.moveToPoint(pen);
    for (const DLCurveSegment& s : segments) {
        if (!DLPointNearlyEqual(s.start, pen))
            path.moveToPoint(s.start);
        path.curveToPoint(s.end, s.control1, s.control2);
        pen = s.end;
    }
    return path;
}

std::vector<Point> arrayOfPointsByRemovingDuplicatesFromArray(const std::vector<Point>& points)
{
    std::vector<Point> kept;
    kept.reserve(points.size());
    // The kept points by cells eight times the tolerance wide: the kept
    // points within the tolerance of a point lie in the (at most) two by two
    // cells its tolerance box reaches, mostly one; kept points lie the
    // tolerance apart, so a cell holds at most 64. Each cell's kept points
    // are chained through `next`, newest first.
    constexpr double kCellsPerUnit = 1 / (8 * kDuplicateDistance);
    constexpr double kReach = kDuplicateDistance * (1 + 1e-9);
    CellMap cells(points.size());
    std::vector<int> head, next;
    head.reserve(points.size()), next.reserve(points.size());
    for (const Point& p : points) {
        if (!finitePoint(p)) {
            kept.push_back(p);
            next.push_back(-1);
            continue;
        }
        const int64_t x0 = CellMap::cellOf(p.x - kReach, kCellsPerUnit), x1 = CellMap::cellOf(p.x + kReach, kCellsPerUnit);
        const int64_t y0 = CellMap::cellOf(p.y - kReach, kCellsPerUnit), y1 = CellMap::cellOf(p.y + kReach, kCellsPerUnit);
        bool duplicate = false;
        for (int64_t x = x0; x <= x1 && !duplicate; ++x)
            for (int64_t y = y0; y <= y1 && !duplicate; ++y) {
                const CellMap::Slot* cell = cells.find(x, y);
                for (int k = cell ? head[size_t(cell->id)] : -1; k >= 0; k = next[size_t(k)]) {
                    const Point& q = kept[size_t(k)];
                    if (std::fabs(q.x - p.x) < kDuplicateDistance && std::fabs(q.y - p.y) < kDuplicateDistance) {
                        duplicate = true;
                        break;
                    }
                }
            }
        if (duplicate)
            continue;
        const int cell = cells.insert(CellMap::cellOf(p.x, kCellsPerUnit), CellMap::cellOf(p.y, kCellsPerUnit)).id;
        if (size_t(cell) == head.size())
            head.push_back(-1);
        next.push_back(head[size_t(cell)]);
        head[size_t(cell)] = int(kept.size());
        kept.push_back(p);
    }
    return kept;
}

std::vector<DLCurveSegment> segmentsForUnificationWithBezierPath(const BezierPath& path, const BezierPath& other)
{
    const BezierPath flatA = path.bezierPathByFlatteningPath();
    const BezierPath flatB = other.bezierPathByFlatteningPath();
    std::vector<Point> crossings = allIntersectionsWithPath(flatA, flatB);
    const std::vector<Point> selfA = selfIntersections(flatA);
    const std::vector<Point> selfB = selfIntersections(flatB);
    crossings.insert(crossings.end(), selfA.begin(), selfA.end());
    crossings.insert(crossings.end(), selfB.begin(), selfB.end());
    const std::vector<Point> pointsA = allPathPoints(path);
    const std::vector<Point> pointsB = allPathPoints(other);
    std::vector<DLCurveSegment> segments = cutPath(path, concatenated({&pointsA, &crossings}));
    const std::vector<DLCurveSegment> segmentsB = cutPath(other, concatenated({&pointsB, &crossings}));
    segments.insert(segments.end(), segmentsB.begin(), segmentsB.end());
    return segments;
}

void dumpSegments(const std::vector<DLCurveSegment>& segments)
{
    for (const DLCurveSegment& s : segments)
        platform::logLine(QString::asprintf("segment begin %3.3f %3.3f    end: %3.3f %3.3f", s.start.x, s.start.y,
                                            s.end.x, s.end.y));
}

// ---------------------------------------------------------------- points of interest

bool isPoint(Point point, const std::vector<Point>& pointsOfInterest)
{
    return PointIndex(pointsOfInterest).anyWithin(point, kPointOfInterestRadius);
}

Point nearestToPoint(Point point, const std::vector<Point>& pointsOfInterest)
{
    const PointIndex index(pointsOfInterest);
    const int nearest = index.nearest(point);
    return nearest < 0 ? Point{} : index.point(nearest);
}

double distanceOfPoint(Point point, const std::vector<Point>& pointsOfInterest)
{
    return distance(point, nearestToPoint(point, pointsOfInterest));
}

// ---------------------------------------------------------------- restoration

namespace {

// The restoration; with `mayStray` given, only the segments marked there
// can be stray (the others have an end at a point of interest).
BezierPath unflatten(const BezierPath& flatPath, const std::vector<Point>& pointsOfInterest,
                     const std::vector<DLCurveSegment>& segments, const std::vector<char>* mayStray,
                     bool piecesEndRuns)
{
    // Stray segments change nothing; one line per operation says how many
    // there were and names the first (the whole list could be megabytes).
    std::optional<PointIndex> interest;
    int strays = 0;
    const DLCurveSegment* firstStray = nullptr;
    // A segment mostly starts where the one before it ended: that answer
    // is kept rather than asked again.
    Point lastEnd{std::numeric_limits<double>::quiet_NaN(), 0};
    bool lastEndNear = false;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (mayStray && !(*mayStray)[i])
            continue;
        if (!interest)
            interest.emplace(pointsOfInterest);
        const DLCurveSegment& s = segments[i];
        const bool startNear = s.start == lastEnd ? lastEndNear : interest->anyWithin(s.start, kPointOfInterestRadius);
        lastEnd = s.end;
        lastEndNear = interest->anyWithin(s.end, kPointOfInterestRadius);
        if (startNear || lastEndNear)
            continue;
        if (!strays++)
            firstStray = &s;
    }
    // What went astray, said in one line once the operation is done.
    QStringList report;
    if (strays)
        report << QStringLiteral("Segment not in points of interest! %1 of %2 segments; the first: %3     %4")
                      .arg(strays)
                      .arg(segments.size())
                      .arg(pointText(firstStray->start), pointText(firstStray->end));

    // The vertices: the result's points that stand for a point of interest.
    // Each result point near a vertex is marked once, from the vertex,
    // instead of every point asking for vertices near it.
    const std::vector<Point> onCurve = allPathPoints(flatPath);
    const PointIndex onCurveIndex(onCurve);
    std::vector<char> isVertex(onCurve.size(), 0), nearVertex(onCurve.size(), 0);
    // Runs end where the pieces do. A piece is cut where a point of interest
    // lies within the cut tolerance of its curve, at the curve's point
    // nearest to it: up to that tolerance away, farther than the radius a
    // point of interest is recognised in. Where another outline runs
    // beside a curve, its points and crossings cut the curve at points
    // that are none of the points of interest; a run through such a cut
    // spans two pieces, and no segment would fit it.
    std::vector<Point> vertexPoints;
    if (piecesEndRuns) {
        vertexPoints.reserve(pointsOfInterest.size() + segments.size());
        vertexPoints = pointsOfInterest;
        for (const DLCurveSegment& s : segments)
            vertexPoints.push_back(s.start), vertexPoints.push_back(s.end);
        vertexPoints = arrayOfPointsByRemovingDuplicatesFromArray(vertexPoints);
    }
    for (const Point& p : piecesEndRuns ? vertexPoints : pointsOfInterest) {
        const int nearest = onCurveIndex.nearestWithin(p, kPointOfInterestRadius);
        if (nearest < 0 || isVertex[size_t(nearest)])
            continue;
        isVertex[size_t(nearest)] = 1;
        const Point v = onCurve[size_t(nearest)];
        const double r = kPointOfInterestRadius;
        onCurveIndex.forEachInBox(v.x - r, v.x + r, v.y - r, v.y + r, [&](const Point& q, int j) {
            if (squaredDistance(q, v) <= r * r)
                nearVertex[size_t(j)] = 1;
            return false;
        });
    }
    // The result's elements in the order of allPathPoints, which leaves out
    // close-paths: those (back at a subpath's start) ask the index.
    std::vector<int> onCurveOfElement(size_t(flatPath.elementCount()), -1);
    for (int i = 0, k = 0; i < flatPath.elementCount(); ++i)
        if (flatPath.elements()[size_t(i)].type != PathElementType::ClosePath)
            onCurveOfElement[size_t(i)] = k++;
    const auto elementNearVertex = [&](int element, Point p) -> char {
        const int k = onCurveOfElement[size_t(element)];
        if (k >= 0)
            return char(isVertex[size_t(k)] ? 2 : nearVertex[size_t(k)]);
        const double r = kPointOfInterestRadius;
        return onCurveIndex.forEachInBox(p.x - r, p.x + r, p.y - r, p.y + r, [&](const Point& q, int j) {
            return isVertex[size_t(j)] && squaredDistance(q, p) <= r * r;
        });
    };
    const SegmentIndex segmentIndex(segments);

    BezierPath result;
    result.setWindingRule(platform::WindingRule::EvenOdd); // holes by parity, as the clip result
    result.reserve(flatPath.elementCount());
    int unmatched = 0;
    std::pair<Point, Point> firstUnmatched;
    std::vector<Point> pending, middle;
    for (const Cycle& cycle : cyclesOf(flatPath, elementNearVertex)) {
        result.moveToPoint(cycle.points.front());
        Point previous = cycle.points.front();
        bool previousStands = cycle.nearVertex.front() == 2;
        pending.clear();
        for (size_t k = 1; k < cycle.points.size(); ++k) {
            const Point p = cycle.points[k];
            if (!cycle.nearVertex[k]) {
                pending.push_back(p);
                continue;
            }
            if (!pending.empty()) {
                bool missed = false;
                const DLCurveSegment s = bestSegment(pending, previous, p, segmentIndex, &missed);
                if (missed && !unmatched++)
                    firstUnmatched = {previous, p};
                result.curveToPoint(s.end, s.control1, s.control2);
            } else if (cycle.nearVertex[k] == 2 && previousStands
                       && squaredDistance(p, previous) > kDistinctVertices * kDistinctVertices
                       && squaredDistance(p, previous) <= kPointOfInterestRadius * kPointOfInterestRadius) {
                // Two vertices closer than the radius, each standing for a
                // point of interest or a piece's end (a corner of one outline
                // beside a crossing with the other, outlines that run close
                // together): the piece between them is kept, or the next
                // curve would start from the first and the sliver between
                // them would be lost.
                const DLCurveSegment s = shortPiece(previous, p, segmentIndex);
                if (s.control1 == s.start && s.control2 == s.end)
                    result.lineToPoint(p);
                else
                    result.curveToPoint(s.end, s.control1, s.control2);
            } else if (squaredDistance(p, previous) > kPointOfInterestRadius * kPointOfInterestRadius) {
                // A piece short or flat enough to become one polygon edge:
                // the segment whose curve passes by the edge's middle, if any.
                middle.assign(1, Point{(previous.x + p.x) / 2, (previous.y + p.y) / 2});
                bool missed = false;
                const DLCurveSegment s = bestSegment(middle, previous, p, segmentIndex, &missed);
                const bool straight = s.control1 == s.start && s.control2 == s.end;
                if (!missed && !straight && passesWithin(s, middle.front(), kFitnessTolerance))
                    result.curveToPoint(s.end, s.control1, s.control2);
                else
                    result.lineToPoint(p);
            }
            pending.clear();
            previous = p;
            previousStands = cycle.nearVertex[k] == 2;
        }
        // A contour without any vertex keeps its polygon rather than vanish.
        for (const Point& p : pending)
            result.lineToPoint(p);
        result.closePath();
    }
    if (unmatched)
        report << QStringLiteral("DID NOT FIND ANY MATCHING SEGMENTS! start: %1   end: %2 (%3 runs kept straight)")
                      .arg(pointText(firstUnmatched.first), pointText(firstUnmatched.second))
                      .arg(unmatched);
    if (!report.isEmpty())
        platform::logLine(report.join(QStringLiteral("; ")));
    return result;
}

} // namespace

BezierPath bezierPathByUnflatteningPathUsingPointsOfInterest(const BezierPath& flatPath,
                                                             const std::vector<Point>& pointsOfInterest,
                                                             const std::vector<DLCurveSegment>& segments)
{
    return unflatten(flatPath, pointsOfInterest, segments, nullptr, false);
}

std::vector<std::vector<Point>> cycledPathArraysForPointsOfInterest(const BezierPath& flatPath,
                                                                    const std::vector<Point>& vertices)
{
    const PointIndex index(vertices);
    std::vector<std::vector<Point>> cycles;
    for (Cycle& c : cyclesOf(flatPath, [&](int, Point p) -> char { return index.anyWithin(p, kPointOfInterestRadius); }))
        cycles.push_back(std::move(c.points));
    return cycles;
}

DLCurveSegment bestSegmentForPoints(const std::vector<Point>& points, Point start, Point end,
                                    const std::vector<DLCurveSegment>& segments,
                                    const std::vector<Point>& pointsOfInterest)
{
    (void)pointsOfInterest; // does not enter the choice
    return bestSegment(points, start, end, SegmentIndex(segments));
}

double segmentFitness(const DLCurveSegment& segment, const std::vector<Point>& points)
{
    Point curve[4];
    curveOf(segment, curve);
    double sum = 0;
    for (const Point& p : points) {
        const auto hit = platform::hitTestCubic(curve, p, kFitnessTolerance, false);
        sum += hit ? hit->distance : kMissPenalty;
    }
    return sum;
}

// ---------------------------------------------------------------- the polygon clipper

std::optional<GPCPolygon> gpcPolygonWithFlatness(const BezierPath& path, double flatness)
{
    // A path of the usual build (starting with a move-to, a close-path only
    // last in its subpath) is flattened straight into its contours; others
    // go through the flattened path, whose subpaths then decide.
    const std::vector<PathElement>& elements = path.elements();
    bool usual = elements.empty() || elements.front().type == PathElementType::MoveTo;
    for (size_t i = 0; usual && i + 1 < elements.size(); ++i)
        usual = elements[i].type != PathElementType::ClosePath || elements[i + 1].type == PathElementType::MoveTo;
    GPCPolygon polygon;
    if (usual) {
        std::vector<Point> contour;
        // The subpath's last element (normally its close-path) does not
        // count: an open subpath loses its last point.
        const auto finish = [&](bool closed) {
            if (!closed && !contour.empty())
                contour.pop_back();
            polygon.contours.push_back(std::move(contour));
            contour = {};
        };
        Point current{};
        bool open = false;
        for (const PathElement& e : elements) {
            switch (e.type) {
            case PathElementType::MoveTo:
                if (open)
                    finish(false);
                contour.push_back(e.points[0]);
                open = true;
                break;
            case PathElementType::LineTo:
                contour.push_back(e.points[0]);
                break;
            case PathElementType::CurveTo: {
                const Point curve[4] = {current, e.points[0], e.points[1], e.points[2]};
                platform::appendFlattenedCubic(curve, flatness, contour);
                break;
            }
            case PathElementType::ClosePath:
                finish(true);
                open = false;
                break;
            }
            current = e.endPoint();
        }
        if (open)
            finish(false);
        return polygon;
    }
    const BezierPath flat = path.flattened(flatness);
    for (const BezierPath::Subpath& s : flat.subpaths()) {
        const size_t count = size_t(s.elementCount - 1);
        std::vector<Point> contour;
        contour.reserve(count);
        for (int i = s.firstElement; i < s.firstElement + s.elementCount && contour.size() < count; ++i) {
            const PathElement& e = flat.element(i);
            if (e.type == PathElementType::CurveTo)
                return std::nullopt;
            if (e.type != PathElementType::ClosePath)
                contour.push_back(e.points[0]);
        }
        polygon.contours.push_back(std::move(contour));
    }
    return polygon;
}

std::optional<GPCPolygon> gpcPolygon(const BezierPath& path) { return gpcPolygonWithFlatness(path, kPolygonFlatness); }

BezierPath bezierPathWithGPCPolygon(const GPCPolygon& polygon)
{
    BezierPath path;
    path.setWindingRule(platform::WindingRule::EvenOdd);
    size_t elements = 0;
    for (const std::vector<Point>& contour : polygon.contours)
        elements += contour.size() + 1;
    path.reserve(int(std::min(elements, size_t(std::numeric_limits<int>::max()))));
    for (const std::vector<Point>& contour : polygon.contours) {
        if (contour.empty())
            continue;
        path.moveToPoint(contour.front());
        for (size_t i = 1; i < contour.size(); ++i)
            path.lineToPoint(contour[i]);
        path.closePath();
    }
    return path;
}

void getPathMoveToCount(const BezierPath& path, int* moveToCount, int* lineToCount, int* curveToCount,
                        int* closePathCount)
{
    int counts[4] = {0, 0, 0, 0};
    for (const PathElement& e : path.elements())
        ++counts[int(e.type)];
    if (moveToCount)
        *moveToCount = counts[int(PathElementType::MoveTo)];
    if (lineToCount)
        *lineToCount = counts[int(PathElementType::LineTo)];
    if (curveToCount)
        *curveToCount = counts[int(PathElementType::CurveTo)];
    if (closePathCount)
        *closePathCount = counts[int(PathElementType::ClosePath)];
}

int subPathCountStartingAtElement(const BezierPath& path, int index)
{
    int count = 1;
    for (int i = std::max(index, 0) + 1; i < path.elementCount(); ++i) {
        if (path.elementAtIndex(i) == PathElementType::MoveTo)
            break;
        ++count;
    }
    return count;
}

std::optional<BezierPath> pathFromPath(const BezierPath& path, const BezierPath& other, GPCOperation operation)
{
    const std::optional<GPCPolygon> subject = gpcPolygon(path);
    const std::optional<GPCPolygon> clip = gpcPolygon(other);
    if (!subject || !clip)
        return std::nullopt;
    const std::optional<GPCPolygon> result = clipPolygons(*subject, *clip, operation);
    if (!result)
        return std::nullopt;
    return bezierPathWithGPCPolygon(*result);
}

std::optional<BezierPath> pathFromUnionWithPath(const BezierPath& path, const BezierPath& other)
{
    if (path.isEmpty())
        return other;
    if (other.isEmpty())
        return path;
    if (boundsOverlap(path, other) && intersectsPath(path, other))
        return pathFromPath(path, other, GPCOperation::Union);
    return appended(path, other);
}

std::optional<BezierPath> pathFromIntersectionWithPath(const BezierPath& path, const BezierPath& other)
{
    if (path.isEmpty() || other.isEmpty() || !boundsOverlap(path, other))
        return std::nullopt;
    return pathFromPath(path, other, GPCOperation::Intersection);
}

std::optional<BezierPath> pathFromDifferenceWithPath(const BezierPath& path, const BezierPath& other)
{
    if (path.isEmpty())
        return std::nullopt;
    if (other.isEmpty() || !boundsOverlap(path, other))
        return path;
    return pathFromPath(path, other, GPCOperation::Difference);
}

std::optional<BezierPath> pathFromExclusiveOrWithPath(const BezierPath& path, const BezierPath& other)
{
    if (!path.isEmpty() && !other.isEmpty() && boundsOverlap(path, other))
        return pathFromPath(path, other, GPCOperation::ExclusiveOr);
    return appended(path, other);
}

bool intersectsPath(const BezierPath& path, const BezierPath& other)
{
    if (!boundsOverlap(path, other))
        return false;
    const std::optional<BezierPath> intersection = pathFromIntersectionWithPath(path, other);
    return intersection && !intersection->isEmpty();
}

} // namespace foundation
