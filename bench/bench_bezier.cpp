/*
 * Times path geometry at two levels: bare BezierPath operations, and interactive editing of a path
 * held in a document. The first group strokes one long wavy path, and flattens, bounds and
 * hit-tests 10,000 small ones. The second hovers over and drags a corner of a 1,000-corner
 * polygon. Inputs are built before each timed loop, and results are summed or handed to
 * DoNotOptimize so the compiler can't drop the work. The drag needs its calls in order: open an
 * undo group, begin editing, make the steps, end editing, close the group.
 */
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
        // The end point comes first, then the two control points. Segment 1 runs from (20, 0) to
        // (40, 0) with controls (25, -30) and (35, -30). Alternating the sign makes neighbouring
        // arches meet with the same tangent, so the path has no corners.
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
        // Lays the shapes on a 100 by 100 grid with a pitch of 20. The row depends on integer
        // division: shape 257 is in column 57, row 2, at (1140, 40).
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
            // The control points lie on opposite sides and beyond the curve itself, so the true
            // bounds have to be worked out from the curve, not just from its points.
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
    // The argument's raw number picks both the join and the cap style, so each registered run
    // changes the two together.
    p.setLineJoinStyle(platform::LineJoinStyle(state.range(0)));
    p.setLineCapStyle(platform::LineCapStyle(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.strokeOutline());
}
BENCHMARK(BM_StrokeOutline100Curves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_StrokeOutline100CurvesDashed(benchmark::State& state)
{
    BezierPath p = curvedPath();
    // Dashes of 12 with gaps of 6 repeat every 18 units. Each arch rises 22.5 and comes back, so
    // it is over 45 long and the 100 arches hold at least 250 dashes.
    p.setLineDash({12, 6}, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.strokeOutline());
}
BENCHMARK(BM_StrokeOutline100CurvesDashed)->Unit(benchmark::kMillisecond);

static void BM_Flatten10000SmallPaths(benchmark::State& state)
{
    const std::vector<BezierPath> paths = smallPaths();
    for (auto _ : state) {
        // Adding up the element counts makes every flattened path contribute to the value that is
        // kept.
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
            // The middle of the control box is inside all three kinds of shape, so a quick
            // rejection by bounds can't settle the test. For the curved one it is (x + 7.5, y +
            // 4.5), between the curve at y + 3.25 and the closing side at about y + 14.1.
            const Rect b = p.controlPointBounds();
            inside += p.containsPoint({b.midX(), b.midY()});
        }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_Contains10000SmallPaths)->Unit(benchmark::kMillisecond);

// ---- point editing of a Bézier graphic: the hover over a 1,000-point path
// (the target is at most 1 ms) and one step of an edit drag of a point on
// it (at most 2 ms; each step copies the path and installs the copy).

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"

#include "support/BenchSupport.h"
#include "support/IdentityTransformer.h"

namespace {

// A closed 1,000-corner polygon of radius 6000 around (7000, 7000), being
// edited: its sides are long enough that their middles are away from the
// points by more than the insertion margin.
std::shared_ptr<DLBezier> thousandPointBezier(DLDocument& document)
{
    auto canvas = document.allCanvases().front();
    BezierPath polygon;
    for (int i = 0; i < 1000; ++i) {
        const double a = 2 * M_PI * i / 1000;
        // Corner 0 is at (13000, 7000) and corner 500 opposite it at (1000, 7000). Sides are about
        // 37.7 long, so a middle is some 18.8 from either corner.
        const Point p{7000 + 6000 * std::cos(a), 7000 + 6000 * std::sin(a)};
        if (i == 0)
            polygon.moveToPoint(p);
        else
            polygon.lineToPoint(p);
    }
    polygon.closePath();
    auto bezier = DLBezier::bezierWithBezierPath(polygon, canvas);
    canvas->rootGroup()->addGraphic(bezier);
    {
        DLChangeBracket changes(document);
        bezier->setIsBeingEdited(true);
    }
    // Runs after the inner block has closed the change bracket, and before the drag benchmark
    // opens an undo group of its own.
    document.undoManager().endAutomaticGrouping();
    return bezier;
}

} // namespace

static void BM_HoverWhileEditingAThousandPointPath(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    IdentityTransformer transformer;
    auto bezier = thousandPointBezier(*document);
    // Argument 0: over the middle of a segment (an insertion point is
    // found); 1: inside, far from the outline.
    const auto toCanvas = bezier->canvasFromShapeTransform();
    // Path points are in the shape's coordinates, while the hover takes a canvas point, so each
    // goes through the transform first.
    const Point a = toCanvas.transformPoint(bezier->path()->positionOfPathPointAtIndex(0, 0));
    const Point b = toCanvas.transformPoint(bezier->path()->positionOfPathPointAtIndex(1, 0));
    const Point c = toCanvas.transformPoint(bezier->path()->positionOfPathPointAtIndex(500, 0));
    // Corners 0 and 1 give the middle of the first side. Corners 0 and 500 give the centre, 6000
    // from every corner.
    const Point point = state.range(0) == 0 ? Point{(a.x + b.x) / 2, (a.y + b.y) / 2} : Point{(a.x + c.x) / 2, (a.y + c.y) / 2};
    for (auto _ : state) {
        auto cursor = bezier->hoverAtPointWhileEditing(point, transformer);
        // Checks that an insertion point is offered exactly when the argument is 0, so a run that
        // takes the wrong path reports an error instead of a time.
        if (bezier->insertionIsPossible() != (state.range(0) == 0)) {
            state.SkipWithError("unexpected hover");
            break;
        }
        benchmark::DoNotOptimize(cursor);
    }
}
BENCHMARK(BM_HoverWhileEditingAThousandPointPath)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_EditDragStepOnAThousandPointPath(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    IdentityTransformer transformer;
    auto bezier = thousandPointBezier(*document);
    const Point press = bezier->canvasFromShapeTransform().transformPoint(bezier->path()->positionOfPathPointAtIndex(0, 0));
    document->undoManager().beginUndoGrouping();
    transformer.modifying = true;
    // The dictionary returned here is handed unchanged to every step and to the end call.
    const platform::ValueDictionary context = bezier->beginEditingAtPoint(press, transformer);
    double dx = 3;
    for (auto _ : state) {
        bezier->makeEditAtPoint({press.x + dx, press.y}, context, transformer);
        // Offsets are taken from the press point and alternate between 3 and 5, so each step
        // really moves the corner yet the shape never drifts, however many passes run.
        dx = dx == 3 ? 5 : 3;
    }
    bezier->endEditingAtPoint(press, context, transformer);
    document->undoManager().endUndoGrouping();
}
BENCHMARK(BM_EditDragStepOnAThousandPointPath)->Unit(benchmark::kMicrosecond);
