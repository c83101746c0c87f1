#include "foundation/BezierPathBoolean.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <vector>

using platform::BezierPath;
using platform::Point;

namespace {

// A closed wavy ring of `segments` curve segments (Catmull-Rom through points
// on r(θ) = radius + 6·sin(9θ)), centred on `centre`.
BezierPath wavyPath(Point centre, double radius, int segments)
{
    std::vector<Point> points;
    points.reserve(size_t(segments));
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * M_PI * i / segments;
        const double r = radius + 6 * std::sin(9 * a);
        points.push_back(Point{centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    auto at = [&](int i) { return points[size_t((i + segments) % segments)]; };
    BezierPath p;
    p.moveToPoint(at(0));
    for (int i = 0; i < segments; ++i) {
        const Point p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        p.curveToPoint(p2, Point{p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6},
                       Point{p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6});
    }
    p.closePath();
    return p;
}

} // namespace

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
    int curves = 0, lines = 0;
    if (result)
        for (const platform::PathElement& e : result->elements()) {
            curves += e.type == platform::PathElementType::CurveTo;
            lines += e.type == platform::PathElementType::LineTo;
        }
    state.counters["curves"] = curves;
    state.counters["lines"] = lines;
}
BENCHMARK(BM_UnionOfTwo1000SegmentPaths)->Unit(benchmark::kMillisecond);
