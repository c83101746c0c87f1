#include "platform/BezierPath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {

// A wavy open path of 100 curve segments.
BezierPath curvedPath()
{
    BezierPath p;
    p.moveToPoint({0, 0});
    for (int i = 0; i < 100; ++i) {
        const double x = i * 20.0;
        const double s = (i % 2 == 0) ? 1 : -1;
        p.curveToPoint({x + 20, 0}, {x + 5, 30 * s}, {x + 15, 30 * s});
    }
    p.setLineWidth(6);
    return p;
}

std::vector<BezierPath> smallPaths()
{
    std::vector<BezierPath> paths;
    paths.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        const double x = (i % 100) * 20.0, y = (i / 100) * 20.0;
        switch (i % 3) {
        case 0:
            paths.push_back(BezierPath::bezierPathWithOvalInRect(Rect(x, y, 15, 11)));
            break;
        case 1:
            paths.push_back(BezierPath::bezierPathWithRoundedRect(Rect(x, y, 16, 12), 3, 3));
            break;
        default: {
            BezierPath p;
            p.moveToPoint({x, y});
            p.curveToPoint({x + 15, y + 2}, {x + 3, y + 14}, {x + 12, y - 6});
            p.lineToPoint({x + 8, y + 15});
            p.closePath();
            paths.push_back(p);
        }
        }
    }
    return paths;
}

} // namespace

static void BM_StrokeOutline100Curves(benchmark::State& state)
{
    BezierPath p = curvedPath();
    p.setLineJoinStyle(platform::LineJoinStyle(state.range(0)));
    p.setLineCapStyle(platform::LineCapStyle(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.strokeOutline());
}
BENCHMARK(BM_StrokeOutline100Curves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_StrokeOutline100CurvesDashed(benchmark::State& state)
{
    BezierPath p = curvedPath();
    p.setLineDash({12, 6}, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.strokeOutline());
}
BENCHMARK(BM_StrokeOutline100CurvesDashed)->Unit(benchmark::kMillisecond);

static void BM_Flatten10000SmallPaths(benchmark::State& state)
{
    const std::vector<BezierPath> paths = smallPaths();
    for (auto _ : state) {
        size_t n = 0;
        for (const BezierPath& p : paths)
            n += size_t(p.bezierPathByFlatteningPath().elementCount());
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Flatten10000SmallPaths)->Unit(benchmark::kMillisecond);

static void BM_Bounds10000SmallPaths(benchmark::State& state)
{
    const std::vector<BezierPath> paths = smallPaths();
    for (auto _ : state) {
        double w = 0;
        for (const BezierPath& p : paths)
            w += p.bounds().size.width;
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_Bounds10000SmallPaths)->Unit(benchmark::kMillisecond);

static void BM_Contains10000SmallPaths(benchmark::State& state)
{
    const std::vector<BezierPath> paths = smallPaths();
    for (auto _ : state) {
        int inside = 0;
        for (const BezierPath& p : paths) {
            const Rect b = p.controlPointBounds();
            inside += p.containsPoint({b.midX(), b.midY()});
        }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_Contains10000SmallPaths)->Unit(benchmark::kMillisecond);
