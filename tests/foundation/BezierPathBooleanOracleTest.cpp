// Boolean operations against an independent clipper: every operation on a
// table of random pairs (circles, ovals, rounded rectangles, stars, blobs,
// scribbles that cross themselves; shifted by fractions and small integers,
// rotated, scaled) has the area that shapely (GEOS, /usr/bin/python3 with
// python3-shapely) gives for the same operation on the finely flattened
// inputs, and every piece of the result lies on the inputs' outlines. All
// pairs go to one python process. Without shapely the check skips, except
// under CI=true, where it fails. The areas of the results are shapely's of
// their curves flattened as finely as the inputs.
#include "foundation/BezierPathBoolean.h"

#include "platform/AffineTransform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <functional>
#include <optional>
#include <random>
#include <vector>

using platform::AffineTransform;
using platform::BezierPath;
using platform::PathElement;
using platform::PathElementType;
using platform::Point;
using platform::Rect;

namespace {

const QString kOraclePython = QStringLiteral("/usr/bin/python3");

// Reads the pairs' polygons (a count of contours, then one contour a line of
// "x y" pairs; contours read even-odd) and prints, for each pair, the areas
// of union, intersection and difference of the inputs and the areas of our
// three results.
const char* const kShapelyAreas = R"(
import sys
from functools import reduce
from shapely.geometry import Polygon
from shapely.ops import unary_union
from shapely.validation import make_valid

def polygonal(g):
    if g.geom_type in ('Polygon', 'MultiPolygon'):
        return g
    parts = [p for p in getattr(g, 'geoms', []) if p.geom_type in ('Polygon', 'MultiPolygon')]
    return unary_union(parts) if parts else Polygon()

def read(lines):
    shapes = []
    for _ in range(int(next(lines))):
        v = [float(x) for x in next(lines).split()]
        points = list(zip(v[0::2], v[1::2]))
        if len(points) >= 3:
            shapes.append(polygonal(make_valid(Polygon(points))))
    return reduce(lambda a, b: polygonal(a.symmetric_difference(b)), shapes, Polygon())

lines = iter(sys.stdin.read().split('\n'))
for _ in range(int(next(lines))):
    a, b = read(lines), read(lines)
    ours = [read(lines) for _ in range(3)]
    truth = [a.union(b).area, a.intersection(b).area, a.difference(b).area]
    print(' '.join('%.17g' % v for v in truth + [r.area for r in ours]))
)";

// Fine enough that both sides' flattening moves an area by far less than
// the tolerance: the chords of the same curves cut the same slivers off.
constexpr double kOracleFlatness = 0.002;
// A result's crescents have their two sides cut at different places than
// the inputs' curves, so their chords do not cut the same slivers off.
// Where a shape and itself moved by a thousandth leave only crescents that
// thin, flattening at kOracleFlatness moves the result's area by a third
// of the tolerance: such pairs are flattened this much finer, both sides.
constexpr double kOracleHairlineFlatness = 0.0002;

QString oracleShapelyMissing()
{
    if (!QFileInfo::exists(kOraclePython))
        return kOraclePython;
    if (testsupport::runProgram(kOraclePython, {QStringLiteral("-c"), QStringLiteral("import shapely")}) != 0)
        return QStringLiteral("python3-shapely");
    return {};
}

void appendOraclePolygon(const BezierPath& path, QByteArray& out, double flatness = kOracleFlatness)
{
    const BezierPath flat = path.flattened(flatness);
    std::vector<QByteArray> contours;
    QByteArray current;
    for (const PathElement& e : flat.elements()) {
        if (e.type == PathElementType::MoveTo && !current.isEmpty())
            contours.push_back(current), current.clear();
        if (e.type == PathElementType::ClosePath)
            continue;
        current += QByteArray::number(e.points[0].x, 'g', 17) + ' ' + QByteArray::number(e.points[0].y, 'g', 17) + ' ';
    }
    if (!current.isEmpty())
        contours.push_back(current);
    out += QByteArray::number(qsizetype(contours.size())) + '\n';
    for (const QByteArray& c : contours)
        out += c + '\n';
}

// A closed smooth path through the points (one curve each, Catmull-Rom).
BezierPath oracleSmoothThrough(const std::vector<Point>& points)
{
    const int n = int(points.size());
    const auto at = [&](int i) { return points[size_t((i % n + n) % n)]; };
    BezierPath path;
    path.moveToPoint(at(0));
    for (int i = 0; i < n; ++i) {
        const Point p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        path.curveToPoint(p2, Point{p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6},
                          Point{p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6});
    }
    path.closePath();
    return path;
}

enum class OracleShape { Circle, Oval, RoundedRect, Star, Blob, Scribble, Count };
const char* const kOracleShapeNames[] = {"circle", "oval", "rounded rect", "star", "blob", "scribble"};

class OraclePairMaker {
public:
    explicit OraclePairMaker(uint64_t seed) : m_random(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_random); }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }

    // A shape of about 80 units round the origin.
    BezierPath shape(OracleShape kind)
    {
        switch (kind) {
        case OracleShape::Circle: {
            const double r = uniform(20, 50);
            return BezierPath::bezierPathWithOvalInRect(Rect(-r, -r, 2 * r, 2 * r));
        }
        case OracleShape::Oval: {
            const double w = uniform(30, 100), h = uniform(30, 100);
            return BezierPath::bezierPathWithOvalInRect(Rect(-w / 2, -h / 2, w, h));
        }
        case OracleShape::RoundedRect: {
            const double w = uniform(30, 100), h = uniform(30, 100), r = uniform(2, std::min(w, h) / 2);
            return BezierPath::bezierPathWithRoundedRect(Rect(-w / 2, -h / 2, w, h), r, r);
        }
        case OracleShape::Star: {
            const int points = integer(4, 9);
            const double outer = uniform(30, 50), inner = outer * uniform(0.3, 0.7);
            BezierPath p;
            for (int i = 0; i < 2 * points; ++i) {
                const double a = M_PI * i / points, radius = i % 2 ? inner : outer;
                const Point q{radius * std::cos(a), radius * std::sin(a)};
                if (i == 0)
                    p.moveToPoint(q);
                else
                    p.lineToPoint(q);
            }
            p.closePath();
            return p;
        }
        case OracleShape::Blob: {
            std::vector<Point> points(size_t(integer(6, 24)));
            double r = uniform(25, 45);
            for (size_t i = 0; i < points.size(); ++i) {
                r = std::clamp(r + uniform(-6, 6), 15.0, 50.0);
                const double a = 2 * M_PI * double(i) / double(points.size());
                points[i] = Point{r * std::cos(a), r * std::sin(a)};
            }
            return oracleSmoothThrough(points);
        }
        case OracleShape::Scribble: {
            std::vector<Point> points(size_t(integer(5, 14)));
            for (Point& q : points)
                q = Point{uniform(-40, 40), uniform(-40, 40)};
            return oracleSmoothThrough(points);
        }
        case OracleShape::Count:
            break;
        }
        return BezierPath();
    }

    // A move of a fraction of a unit or a few units, along each axis.
    double shift()
    {
        static const double kSteps[] = {0, 0.001, 0.05, 0.3, 0.5, 1, 2, 3, 4, 5, 8};
        const double step = kSteps[size_t(integer(0, int(std::size(kSteps)) - 1))];
        return integer(0, 1) ? step : -step;
    }

private:
    std::mt19937_64 m_random;
};

struct OraclePair {
    std::string what;
    BezierPath a, b;
    uint64_t seed = 0;
    double flatness = kOracleFlatness;
};

std::vector<OraclePair> oracleRandomPairs()
{
    std::vector<OraclePair> pairs;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        OraclePairMaker make(seed);
        const OracleShape kindA = OracleShape(make.integer(0, int(OracleShape::Count) - 1));
        // Half the pairs are a shape and a moved copy of itself, whose
        // outlines run close together all along.
        const bool itself = make.integer(0, 1) == 1;
        const OracleShape kindB = itself ? kindA : OracleShape(make.integer(0, int(OracleShape::Count) - 1));
        const BezierPath a = make.shape(kindA);
        const BezierPath b0 = itself ? a : make.shape(kindB);
        const double dx = make.shift(), dy = make.shift();
        AffineTransform t = AffineTransform::translation(dx, dy);
        std::string moves;
        if (make.integer(0, 3) == 0) {
            const double degrees = make.uniform(-180, 180);
            t = AffineTransform::concat(AffineTransform::rotationByDegrees(degrees), t);
            moves += " rotated " + std::to_string(degrees);
        }
        if (make.integer(0, 3) == 0) {
            const double factor = make.uniform(0.8, 1.25);
            t = AffineTransform::concat(AffineTransform::scaling(factor, factor), t);
            moves += " scaled " + std::to_string(factor);
        }
        pairs.push_back(OraclePair{"seed " + std::to_string(seed) + ": " + kOracleShapeNames[int(kindA)] + " and "
                                       + (itself ? std::string("itself") : kOracleShapeNames[int(kindB)]) + " moved ("
                                       + std::to_string(dx) + ", " + std::to_string(dy) + ")" + moves,
                                   a, b0.transformedBy(t), seed});
        if (itself && std::max(std::fabs(dx), std::fabs(dy)) <= 0.001)
            pairs.back().flatness = kOracleHairlineFlatness;
    }
    return pairs;
}

// The curves of a path as cubics (lines and closes as straight ones).
std::vector<std::array<Point, 4>> oracleCubicsOf(const BezierPath& path)
{
    std::vector<std::array<Point, 4>> out;
    Point current{}, start{};
    for (const PathElement& e : path.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            start = e.points[0];
            break;
        case PathElementType::LineTo:
            out.push_back({current, current, e.points[0], e.points[0]});
            break;
        case PathElementType::CurveTo:
            out.push_back({current, e.points[0], e.points[1], e.points[2]});
            break;
        case PathElementType::ClosePath:
            out.push_back({current, current, start, start});
            break;
        }
        current = e.type == PathElementType::ClosePath ? start : e.endPoint();
    }
    return out;
}

// The distance from p to the nearest of the curves when it is more than
// `enough`; otherwise some distance of at most `enough`. The caller keeps the
// largest distance of many points, which a point within that largest so far
// cannot change, so a curve found that near ends the search. Curves are
// tried nearest first by a cheap upper bound (the nearest of five points on
// each), and a curve whose box lies no nearer than the best so far is left
// out: the exact nearest point (a root search) is asked of one or two curves
// instead of every curve whose box holds p.
double oracleDistanceToOutlines(Point p, const std::vector<std::array<Point, 4>>& curves, double enough)
{
    struct Candidate {
        double below;  // the distance to the curve's box
        double above;  // the distance to the nearest of five points on it
        const std::array<Point, 4>* curve;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(curves.size());
    for (const auto& c : curves) {
        double minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
        for (const Point& q : c)
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x), minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
        const double ox = std::max({minX - p.x, 0.0, p.x - maxX}), oy = std::max({minY - p.y, 0.0, p.y - maxY});
        double above = std::numeric_limits<double>::infinity();
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const Point q = platform::cubicPointAt(c.data(), t);
            above = std::min(above, std::hypot(q.x - p.x, q.y - p.y));
        }
        candidates.push_back({std::hypot(ox, oy), above, &c});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& x, const Candidate& y) { return x.above < y.above; });
    double best = std::numeric_limits<double>::infinity();
    for (const Candidate& c : candidates) {
        if (c.below >= best)
            continue;
        best = std::min(best, platform::nearestPointOnCubic(c.curve->data(), p).distance);
        if (best <= enough)
            break;
    }
    return best;
}

// Compares every operation on the pairs with shapely, and checks that every
// piece of the results lies on the inputs' outlines.
void checkAgainstShapely(const std::vector<OraclePair>& pairs)
{
    QByteArray input = QByteArray::number(qsizetype(pairs.size())) + '\n';
    // Pieces of the result lie on the inputs' curves: within the flatness
    // the operation clips at (0.01), well inside the radius a point of
    // interest is recognised in (0.05).
    constexpr double kOnOutline = 0.02;
    for (const OraclePair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        appendOraclePolygon(pair.a, input, pair.flatness);
        appendOraclePolygon(pair.b, input, pair.flatness);
        std::vector<std::array<Point, 4>> outlines = oracleCubicsOf(pair.a);
        const std::vector<std::array<Point, 4>> outlinesB = oracleCubicsOf(pair.b);
        outlines.insert(outlines.end(), outlinesB.begin(), outlinesB.end());
        for (int op = 0; op < 3; ++op) {
            const std::optional<BezierPath> result = foundation::bezierPathByApplyingOperation(pair.a, op, pair.b);
            appendOraclePolygon(result.value_or(BezierPath()), input, pair.flatness);
            if (!result)
                continue;
            double worst = 0;
            for (const auto& c : oracleCubicsOf(*result))
                for (double t : {0.25, 0.5, 0.75})
                    worst = std::max(worst, oracleDistanceToOutlines(platform::cubicPointAt(c.data(), t), outlines, worst));
            EXPECT_LT(worst, kOnOutline) << "operation " << op;
        }
    }

    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(kOraclePython, {QStringLiteral("-c"), QString::fromUtf8(kShapelyAreas)}, &output,
                                      input),
              0);
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), pairs.size());
    static const char* const kNames[] = {"union", "intersection", "difference"};
    for (size_t i = 0; i < pairs.size(); ++i) {
        const QList<QByteArray> fields = lines[qsizetype(i)].split(' ');
        ASSERT_EQ(fields.size(), 6);
        for (int op = 0; op < 3; ++op) {
            const double truth = fields[op].toDouble(), ours = fields[op + 3].toDouble();
            EXPECT_NEAR(ours, truth, 1e-3 * truth + 1e-6) << pairs[i].what << " " << kNames[op];
        }
    }
}

// Pairs of scribbles of 3 to 8 curves with random control points in a
// square of 200 units, the second moved by up to 100: they cross themselves
// and each other many times, single curves among them loop, and crossings of
// different pairs of curves lie close together.
std::vector<OraclePair> oracleScribblePairs()
{
    std::vector<OraclePair> pairs;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        OraclePairMaker make(seed);
        const auto scribble = [&](Point offset) {
            const int curves = make.integer(3, 8);
            const auto point = [&] { return Point{offset.x + make.uniform(0, 200), offset.y + make.uniform(0, 200)}; };
            BezierPath p;
            const Point start = point();
            p.moveToPoint(start);
            for (int i = 0; i < curves; ++i) {
                const Point c1 = point(), c2 = point();
                p.curveToPoint(i + 1 == curves ? start : point(), c1, c2);
            }
            p.closePath();
            return p;
        };
        const BezierPath a = scribble({0, 0});
        const BezierPath b = scribble({make.uniform(-100, 100), make.uniform(-100, 100)});
        pairs.push_back(OraclePair{"scribbles of seed " + std::to_string(seed), a, b, seed});
    }
    return pairs;
}

// The curves the plain scribbles seldom make, where whole faces were once
// put on the wrong side: closed paths of 3 to 6 curves between random
// points in a square of 200 units, (a) with control points 100 to 400
// units out from their end points in any direction, so that long curves
// turn back through the crossings of others and cross another curve a
// tenth of a unit from their ends, (b) with each curve's control points
// beyond its far end, so that it loops, and (c) a shape of (a) with a copy
// of itself turned by under a degree and moved by up to two units, whose
// outlines pass each other nearly tangent all along.
enum class WildCurves { FarControls, Loops, NearTangentCopy };

std::vector<OraclePair> oracleWildPairs(WildCurves kind, uint64_t seeds)
{
    std::vector<OraclePair> pairs;
    for (uint64_t seed = 1; seed <= seeds; ++seed) {
        OraclePairMaker make(seed);
        const auto path = [&](Point offset) {
            const int curves = make.integer(3, 6);
            std::vector<Point> ends(static_cast<size_t>(curves));
            for (Point& q : ends)
                q = Point{offset.x + make.uniform(0, 200), offset.y + make.uniform(0, 200)};
            BezierPath p;
            p.moveToPoint(ends.front());
            for (size_t i = 0; i < ends.size(); ++i) {
                const Point a = ends[i], b = ends[(i + 1) % ends.size()];
                Point c1, c2;
                if (kind == WildCurves::Loops) {
                    const double beyond = make.uniform(1.5, 3.5);
                    c1 = Point{a.x + beyond * (b.x - a.x) + make.uniform(-40, 40),
                               a.y + beyond * (b.y - a.y) + make.uniform(-40, 40)};
                    c2 = Point{b.x + beyond * (a.x - b.x) + make.uniform(-40, 40),
                               b.y + beyond * (a.y - b.y) + make.uniform(-40, 40)};
                } else {
                    const double r1 = make.uniform(100, 400), r2 = make.uniform(100, 400);
                    const double t1 = make.uniform(0, 2 * M_PI), t2 = make.uniform(0, 2 * M_PI);
                    c1 = Point{a.x + r1 * std::cos(t1), a.y + r1 * std::sin(t1)};
                    c2 = Point{b.x + r2 * std::cos(t2), b.y + r2 * std::sin(t2)};
                }
                p.curveToPoint(b, c1, c2);
            }
            p.closePath();
            return p;
        };
        const BezierPath a = path({0, 0});
        BezierPath b;
        if (kind == WildCurves::NearTangentCopy) {
            const double degrees = make.uniform(-1, 1), dx = make.uniform(-2, 2), dy = make.uniform(-2, 2);
            b = a.transformedBy(
                AffineTransform::concat(AffineTransform::rotationByDegrees(degrees), AffineTransform::translation(dx, dy)));
        } else {
            b = path({make.uniform(-80, 80), make.uniform(-80, 80)});
        }
        static const char* const kNames[] = {"far controls", "loops", "a near-tangent copy"};
        pairs.push_back(OraclePair{std::string(kNames[int(kind)]) + " of seed " + std::to_string(seed), a, b, seed});
        // Loops leave faces of a fraction of a unit between their passes,
        // whose chords at the usual flatness move their area by more than
        // the tolerance.
        if (kind == WildCurves::Loops)
            pairs.back().flatness = kOracleHairlineFlatness;
    }
    return pairs;
}

// A figure eight minus itself moved 0.001 along both axes: the crescent
// between the copies' crossings, which the clipped outline turns back
// short of at its far tip, and crossings of different curves kept as one
// point a little beside some of them.
OraclePair figureEightMovedByAThousandth()
{
    const BezierPath eight = oracleSmoothThrough(
        {{-40, 0}, {-25, 22}, {0, 3}, {25, -22}, {40, 0}, {25, 22}, {0, -3}, {-25, -22}});
    return OraclePair{"a figure eight moved (0.001, 0.001)", eight,
                      eight.transformedBy(AffineTransform::translation(0.001, 0.001)), 0, kOracleHairlineFlatness};
}

} // namespace

TEST(BezierPathBooleanOracle, RandomPairsHaveShapelysAreasAndStayOnTheirOutlines)
{
    const QString missing = oracleShapelyMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    std::vector<OraclePair> pairs{figureEightMovedByAThousandth()};
    for (OraclePair& pair : oracleRandomPairs())
        pairs.push_back(std::move(pair));
    checkAgainstShapely(pairs);
}

// Scribbles that cross themselves everywhere, read even-odd: every face of
// the pair, the loops of single curves included, is kept or left out whole.
TEST(BezierPathBooleanOracle, SelfCrossingScribblesHaveShapelysAreas)
{
    const QString missing = oracleShapelyMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    checkAgainstShapely(oracleScribblePairs());
}

// Curves with far-out control points, loops and nearly tangent copies,
// read even-odd: every face is kept or left out whole.
TEST(BezierPathBooleanOracle, FarControlsLoopsAndNearTangentCopiesHaveShapelysAreas)
{
    const QString missing = oracleShapelyMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());
    std::vector<OraclePair> pairs = oracleWildPairs(WildCurves::FarControls, 40);
    for (OraclePair& pair : oracleWildPairs(WildCurves::Loops, 20))
        pairs.push_back(std::move(pair));
    for (OraclePair& pair : oracleWildPairs(WildCurves::NearTangentCopy, 40))
        pairs.push_back(std::move(pair));
    checkAgainstShapely(pairs);
}

// Where the copies cross at so shallow an angle that, for a stretch before
// the crossing, they lie closer together than the chords stray, the clipped
// outline turns back short of the crossing, between the ends of the two
// copies' pieces beside it. The crescent comes back as those two pieces,
// meeting at the crossing, not as the clipped outline's chords. Where the
// pair lies on the canvas must not matter: far from the zero point too.
TEST(BezierPathBooleanOracle, ACrescentTheClipperClosesShortOfItsTipKeepsItsCurves)
{
    const OraclePair eight = figureEightMovedByAThousandth();
    const struct {
        double dx, dy;
    } kPlaces[] = {{0, 0}, {500, 500}, {-3000, 2000}};
    for (const auto& place : kPlaces) {
        SCOPED_TRACE(std::to_string(place.dx) + ", " + std::to_string(place.dy));
        const AffineTransform there = AffineTransform::translation(place.dx, place.dy);
        const std::optional<BezierPath> result = foundation::bezierPathByApplyingOperation(
            eight.a.transformedBy(there), foundation::DLBooleanOperationDifference, eight.b.transformedBy(there));
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->isEmpty());
        EXPECT_EQ(std::count_if(result->elements().begin(), result->elements().end(),
                                [](const PathElement& e) { return e.type == PathElementType::LineTo; }),
                  0);
    }
}
