#include "foundation/BezierPathBoolean.h"

#include "platform/AffineTransform.h"
#include "platform/NumberFormat.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <vector>

using platform::BezierPath;
using platform::Point;

namespace {

// A closed Catmull-Rom path through the points, one curve segment each.
void appendSmoothContour(BezierPath& p, const std::vector<Point>& points)
{
    const int n = int(points.size());
    auto at = [&](int i) { return points[size_t((i % n + n) % n)]; };
    p.moveToPoint(at(0));
    for (int i = 0; i < n; ++i) {
        const Point p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        p.curveToPoint(p2, Point{p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6},
                       Point{p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6});
    }
    p.closePath();
}

// `segments` points on r(θ) around the centre, θ running over `turns` turns.
std::vector<Point> polarPoints(Point centre, int segments, double turns, const std::function<double(double)>& r)
{
    std::vector<Point> points;
    points.reserve(size_t(segments));
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * M_PI * turns * i / segments, radius = r(a);
        points.push_back(Point{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}

// A closed wavy ring of `segments` curves: r(θ) = radius + 6·sin(9θ).
BezierPath wavyPath(Point centre, double radius, int segments)
{
    BezierPath p;
    appendSmoothContour(p, polarPoints(centre, segments, 1, [&](double a) { return radius + 6 * std::sin(9 * a); }));
    return p;
}

// The inputs each operation is measured on, `curves` curve segments each.
enum class Inputs { Random, SelfCrossing, Nested, Identical, Scribbles, ShiftedCircles, BlobMoved };

std::pair<BezierPath, BezierPath> inputsFor(Inputs kind, int curves)
{
    switch (kind) {
    case Inputs::Random: {
        // Star-shaped outlines whose radius wanders at random from point to
        // point (a random walk between 60 and 100).
        std::mt19937 random(7);
        std::uniform_real_distribution<double> step(-4, 4);
        auto make = [&](Point centre) {
            std::vector<double> radii(static_cast<size_t>(curves));
            double r = 80;
            for (double& each : radii)
                each = r = std::clamp(r + step(random), 60.0, 100.0);
            BezierPath p;
            int i = 0;
            appendSmoothContour(p, polarPoints(centre, curves, 1, [&](double) { return radii[size_t(i++)]; }));
            return p;
        };
        BezierPath a = make({0, 0});
        return {a, make({50, 20})};
    }
    case Inputs::SelfCrossing: {
        // Each path winds twice round its centre with a radius that differs
        // between the turns, so it crosses itself.
        auto make = [&](Point centre) {
            BezierPath p;
            appendSmoothContour(p, polarPoints(centre, curves, 2, [](double a) {
                return 80 + 25 * std::sin(1.5 * a) + 4 * std::sin(17 * a);
            }));
            return p;
        };
        return {make({0, 0}), make({45, 15})};
    }
    case Inputs::Nested: {
        // Ten wavy rings inside one another (holes and islands by parity).
        auto make = [&](Point centre) {
            BezierPath p;
            const int rings = 10;
            for (int k = 0; k < rings; ++k)
                appendSmoothContour(p, polarPoints(centre, curves / rings, 1, [&](double a) {
                    return 12.0 * (k + 1) + 3 * std::sin(7 * a + k);
                }));
            return p;
        };
        return {make({0, 0}), make({17, 9})};
    }
    case Inputs::Identical:
        break;
    case Inputs::Scribbles: {
        // Random points in a square joined by one smooth closed path: it
        // crosses itself at nearly every pair of its curves.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> coordinate(-100, 100);
        auto make = [&](Point offset) {
            std::vector<Point> points(static_cast<size_t>(curves));
            for (Point& p : points)
                p = Point{offset.x + coordinate(random), offset.y + coordinate(random)};
            BezierPath p;
            appendSmoothContour(p, points);
            return p;
        };
        BezierPath a = make({0, 0});
        return {a, make({30, 20})};
    }
    case Inputs::ShiftedCircles:
        // Circles of diameter 100, the second 3 lower: near the crossings
        // the outlines run within a fraction of a unit of each other.
        return {BezierPath::bezierPathWithOvalInRect(platform::Rect(-50, -50, 100, 100)),
                BezierPath::bezierPathWithOvalInRect(platform::Rect(-50, -47, 100, 100))};
    case Inputs::BlobMoved: {
        // A blob of many small curves and itself moved by a fraction of a unit.
        std::mt19937 random(5);
        std::uniform_real_distribution<double> step(-2, 2);
        double r = 80;
        std::vector<double> radii(static_cast<size_t>(curves));
        for (double& each : radii)
            each = r = std::clamp(r + step(random), 60.0, 100.0);
        int i = 0;
        BezierPath a;
        appendSmoothContour(a, polarPoints({0, 0}, curves, 1, [&](double) { return radii[size_t(i++)]; }));
        return {a, a.transformedBy(platform::AffineTransform::translation(0.3, 0.2))};
    }
    }
    const BezierPath a = wavyPath({0, 0}, 100, curves);
    return {a, wavyPath({0, 0}, 100, curves)};
}

// The flatness the operation flattens its inputs at, in their own units.
constexpr double kPolygonFlatness = 0.01;

// The curves and lines of a result, as counters.
void countElements(benchmark::State& state, const std::optional<BezierPath>& result)
{
    int curves = 0, lines = 0;
    if (result)
        for (const platform::PathElement& e : result->elements()) {
            curves += e.type == platform::PathElementType::CurveTo;
            lines += e.type == platform::PathElementType::LineTo;
        }
    state.counters["curves"] = curves;
    state.counters["lines"] = lines;
}

const char* const kInputNames[] = {"random", "self-crossing", "nested", "identical", "scribbles", "shifted-circles", "blob-moved"};
const char* const kOperationNames[] = {"union", "intersection", "difference"};

// With DRAWLUME_BOOLEAN_POLYGONS set to a folder, the inputs are also written
// there as the polygons the clipper is given (one contour a line, "x y"
// pairs), for comparing with another polygon library on the same vertices.
void writePolygons(Inputs kind, int curves, const BezierPath& a, const BezierPath& b)
{
    const char* folder = std::getenv("DRAWLUME_BOOLEAN_POLYGONS");
    if (!folder || !*folder)
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    const BezierPath* paths[] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        const std::optional<foundation::GPCPolygon> polygon =
            foundation::gpcPolygonWithFlatness(*paths[i], kPolygonFlatness);
        QFile file(QStringLiteral("%1/%2-%3-%4.txt")
                       .arg(QString::fromLocal8Bit(folder), QString::fromLatin1(kInputNames[int(kind)]))
                       .arg(curves)
                       .arg(i == 0 ? QLatin1Char('a') : QLatin1Char('b')));
        if (!polygon || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        for (const std::vector<Point>& contour : polygon->contours) {
            QString line;
            for (const Point& p : contour)
                line += platform::formatRoundTrip(p.x) + QLatin1Char(' ') + platform::formatRoundTrip(p.y) + QLatin1Char(' ');
            file.write(line.trimmed().toUtf8() + '\n');
        }
    }
}

} // namespace

// Union, intersection and difference of two paths of 100 or 1,000 curves:
// random star shapes, paths that cross themselves, nested rings, and two
// identical paths. Counters: the curves and lines that came back.
static void BM_BooleanOperation(benchmark::State& state)
{
    const Inputs kind = Inputs(state.range(0));
    const int curves = int(state.range(1));
    const int operation = int(state.range(2));
    const auto [a, b] = inputsFor(kind, curves);
    if (operation == 0)
        writePolygons(kind, curves, a, b);
    std::optional<BezierPath> result;
    for (auto _ : state) {
        result = foundation::bezierPathByApplyingOperation(a, operation, b);
        benchmark::DoNotOptimize(result);
    }
    countElements(state, result);
    state.SetLabel(std::string(kInputNames[int(kind)]) + " " + kOperationNames[operation]);
    // DRAWLUME_BENCH_OUTPUT=<prefix> keeps each result (every element's
    // points, exactly), to compare the output of two builds.
    if (const QByteArray prefix = qgetenv("DRAWLUME_BENCH_OUTPUT"); !prefix.isEmpty() && result) {
        QFile file(QString::fromLocal8Bit(prefix) + QStringLiteral("%1-%2-%3.txt")
                                                        .arg(QString::fromLatin1(kInputNames[int(kind)]))
                                                        .arg(curves)
                                                        .arg(QString::fromLatin1(kOperationNames[operation])));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            for (const platform::PathElement& e : result->elements()) {
                QByteArray line = QByteArray::number(int(e.type));
                for (int k = 0; k < (e.type == platform::PathElementType::CurveTo ? 3 : 1); ++k)
                    line += ' ' + platform::formatRoundTrip(e.points[k].x).toUtf8() + ' '
                        + platform::formatRoundTrip(e.points[k].y).toUtf8();
                file.write(line + '\n');
            }
    }
}
BENCHMARK(BM_BooleanOperation)
    ->ArgsProduct({{int(Inputs::Random), int(Inputs::SelfCrossing), int(Inputs::Nested), int(Inputs::Identical)},
                   {100, 1000},
                   {foundation::DLBooleanOperationUnion, foundation::DLBooleanOperationIntersection,
                    foundation::DLBooleanOperationDifference}})
    ->ArgNames({"inputs", "curves", "operation"})
    ->Unit(benchmark::kMillisecond);
// Scribbles of 100 curves that cross themselves everywhere, two circles
// that cross at a shallow angle, and a 10,000-curve blob with itself moved
// by (0.3, 0.2).
BENCHMARK(BM_BooleanOperation)
    ->ArgsProduct({{int(Inputs::Scribbles)},
                   {100},
                   {foundation::DLBooleanOperationUnion, foundation::DLBooleanOperationIntersection,
                    foundation::DLBooleanOperationDifference}})
    ->ArgsProduct({{int(Inputs::ShiftedCircles)},
                   {4},
                   {foundation::DLBooleanOperationUnion, foundation::DLBooleanOperationIntersection,
                    foundation::DLBooleanOperationDifference}})
    ->ArgsProduct({{int(Inputs::BlobMoved)},
                   {10000},
                   {foundation::DLBooleanOperationUnion, foundation::DLBooleanOperationIntersection,
                    foundation::DLBooleanOperationDifference}})
    ->ArgNames({"inputs", "curves", "operation"})
    ->Unit(benchmark::kMillisecond);

static void BM_UnionOfTwo1000SegmentPaths(benchmark::State& state)
{
    const BezierPath a = wavyPath({0, 0}, 100, 1000);
    const BezierPath b = wavyPath({90, 20}, 100, 1000);
    std::optional<BezierPath> result;
    for (auto _ : state) {
        result = foundation::bezierPathByApplyingOperation(a, foundation::DLBooleanOperationUnion, b);
        benchmark::DoNotOptimize(result);
    }
    // What came back: the curves restored and the lines left.
    countElements(state, result);
}
BENCHMARK(BM_UnionOfTwo1000SegmentPaths)->Unit(benchmark::kMillisecond);
