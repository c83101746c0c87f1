// The path model: a platform path of 10,000 elements (lines and curves in
// several closed contours) converted to a DLPath and back (goal: 3 ms), and
// installing a path of 1,000 points in a Bézier graphic on a canvas of a
// document (goal: 0.5 ms per setPath).
#include "app/DLCanvas.h"
#include "app/DLDocument.h"
#include "app/DLUndoManager.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/paths/DLPath.h"


#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

#include <cmath>

namespace {

platform::BezierPath tenThousandElements()
{
    platform::BezierPath path;
    int elements = 0;
    for (int contour = 0; elements < 10000; ++contour) {
        const double cx = 100.0 * (contour % 20), cy = 100.0 * (contour / 20);
        path.moveToPoint({cx, cy});
        ++elements;
        for (int i = 1; i < 99 && elements < 9999; ++i, ++elements) {
            const double a = i * 0.0634;
            const platform::Point p{cx + 40 * std::cos(a), cy + 40 * std::sin(a)};
            if (i % 2)
                path.lineToPoint(p);
            else
                path.curveToPoint(p, {p.x + 3, p.y - 2}, {p.x - 1, p.y + 4});
        }
        path.closePath();
        ++elements;
    }
    return path;
}

void BM_PathFromPlatformPathAndBack(benchmark::State& state)
{
    const platform::BezierPath source = tenThousandElements();
    for (auto _ : state) {
        auto path = DLPath::pathFromBezierPath(source);
        platform::BezierPath back = path->bezierPath();
        benchmark::DoNotOptimize(back);
    }
    state.counters["elements"] = double(source.elementCount());
}
BENCHMARK(BM_PathFromPlatformPathAndBack)->Unit(benchmark::kMillisecond);

void BM_PathBounds(benchmark::State& state)
{
    auto path = DLPath::pathFromBezierPath(tenThousandElements());
    for (auto _ : state)
        benchmark::DoNotOptimize(path->bounds());
}
BENCHMARK(BM_PathBounds)->Unit(benchmark::kMillisecond);

std::shared_ptr<DLDocument> newDocument()
{
    auto document = benchsupport::newDocument();
    document->undoManager().endAutomaticGrouping();
    return document;
}

// A closed contour of n points on a circle, its bounds starting at (0, 0).
DLPathPtr circleOfPoints(int n, double radius)
{
    platform::BezierPath source;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const platform::Point p{radius * (1 + std::cos(a)), radius * (1 + std::sin(a))};
        if (i == 0)
            source.moveToPoint(p);
        else if (i % 3)
            source.lineToPoint(p);
        else
            source.curveToPoint(p, {p.x + 1, p.y}, {p.x, p.y + 1});
    }
    source.closePath();
    return DLPath::pathFromBezierPath(source);
}

void BM_SetPathOfThousandPoints(benchmark::State& state)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto bezier = DLGraphic::graphicWithCanvas<DLBezier>(canvas);
    canvas->rootGroup()->addGraphic(bezier);
    const DLPathPtr paths[2] = {circleOfPoints(1000, 100), circleOfPoints(1000, 120)};
    platform::UndoGroupScope group(document->undoManager());
    bezier->setPath(paths[1]);
    size_t i = 0;
    for (auto _ : state)
        bezier->setPath(paths[i++ % 2]);
    state.counters["points"] = double(paths[0]->numberOfPathPointsInAllContours());
}
BENCHMARK(BM_SetPathOfThousandPoints)->Unit(benchmark::kMicrosecond);

} // namespace
