// The path model: a platform path of 10,000 elements (lines and curves in
// several closed contours) converted to a DLPath and back (goal: 3 ms), and
// installing a path of 1,000 points in a Bézier graphic on a canvas of a
// document (goal: 0.5 ms per setPath), and the segment search of one hover
// over a path of 1,000 segments (goal: 0.5 ms).
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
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
    auto document = benchsupport::newDocumentWithoutAutomaticGrouping();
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

// A closed contour of 1,000 curved segments around a circle of radius 300:
// every point's handles lie along the tangent, a third of the chord long.
DLPathPtr thousandCurvedSegments()
{
    auto path = DLPath::path();
    path->addNewContour();
    const int n = 1000;
    const double r = 300, handle = 2 * M_PI * r / n / 3;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const platform::Point tangent{-std::sin(a) * handle, std::cos(a) * handle};
        path->addPathPoint(DLPathPoint(path->nextAvailablePathPointIdentifier(),
                                       {r + r * std::cos(a), r + r * std::sin(a)},
                                       {-tangent.x, -tangent.y}, tangent),
                           0);
    }
    path->setContourIsClosed(0, true);
    return path;
}

// One hover: the location lies on the closing segment, so every point is
// checked against the margin and every segment before it is searched; or
// just beyond the tolerance, so no segment is hit.
void BM_PathSegmentSearch(benchmark::State& state)
{
    auto path = thousandCurvedSegments();
    const double a = 2 * M_PI * 999.5 / 1000;
    const double r = state.range(0) ? 300 + 3.5 : 300 + 1;
    const platform::Point at{300 + r * std::cos(a), 300 + r * std::sin(a)};
    qint64 found = -1;
    for (auto _ : state) {
        double t = 0;
        qint64 contour = -1;
        found = path->insertionIndexForNewPathPointAtPoint(at, 3, 0.5, &t, &contour);
        benchmark::DoNotOptimize(t);
    }
    state.counters["segments"] = 1000;
    state.counters["hit"] = found == -1 ? 0 : 1;
}
BENCHMARK(BM_PathSegmentSearch)->Arg(0)->Arg(1)->ArgNames({"miss"})->Unit(benchmark::kMicrosecond);

} // namespace
