// Shape recognition as the importer runs it: every path becomes a
// polybezier and meets the recognisers in the importer's order (rectangle,
// ellipse, rounded rectangle, polygon, star), the first result rounded to 0.05.
#include "../tests/model/ShapeRecognitionTestSupport.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using platform::BezierPath;
using platform::Point;

namespace {

// 10,000 paths, an even mix of rectangles, ellipses, rounded rectangles,
// polygons, stars and free curved shapes (which every recogniser refuses),
// under random rotations and offsets.
std::vector<BezierPath> mixedPaths()
{
    std::mt19937_64 engine(42);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); };
    std::vector<BezierPath> paths;
    paths.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        const Point center{uniform(-1000, 1000), uniform(-1000, 1000)};
        const double angle = uniform(0, 2 * std::numbers::pi);
        const double size = uniform(20, 300);
        switch (i % 6) {
        case 0:
            paths.push_back(shapetest::roundedRectPath(size, size * 0.6, {0, 0, 0, 0}, angle, center));
            break;
        case 1:
            paths.push_back(shapetest::ellipsePath(center, size, size * uniform(0.3, 1), angle));
            break;
        case 2: {
            const double r = size * 0.15;
            paths.push_back(shapetest::roundedRectPath(size, size * 0.7, {r, r, r, r}, angle, center));
            break;
        }
        case 3:
            paths.push_back(shapetest::polygonPath(3 + i % 7, size, center, angle));
            break;
        case 4:
            paths.push_back(shapetest::polygonPath(3 + i % 7, size, center, angle, 40));
            break;
        default:
            // A free shape: an ellipse with one point pulled out.
            BezierPath p = shapetest::ellipsePath(center, size, size * 0.5, angle, 5);
            platform::Point moved[3];
            p.elementAtIndex(2, moved);
            moved[2] = GMPointAdd(moved[2], {size * 0.3, size * 0.2});
            p.setAssociatedPoints(moved, 2);
            paths.push_back(p);
            break;
        }
    }
    return paths;
}

} // namespace

static void BM_RecognizeShapesInImporterOrder(benchmark::State& state)
{
    const std::vector<BezierPath> paths = mixedPaths();
    int recognized = 0;
    for (auto _ : state) {
        recognized = 0;
        for (const BezierPath& path : paths) {
            auto polybezier = GMPolybezier::polybezierFromNSBezierPath(path);
            if (polybezier && shapetest::recognizeAsImporter(*polybezier))
                ++recognized;
        }
        benchmark::DoNotOptimize(recognized);
    }
    state.counters["paths"] = double(paths.size());
    state.counters["recognized"] = recognized;
}
BENCHMARK(BM_RecognizeShapesInImporterOrder)->Unit(benchmark::kMillisecond);
