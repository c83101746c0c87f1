// Outline code of a path graphic: the path variable written point by point
// for a 1,000-point Bézier graphic (goal: under 5 ms), with its points as
// numbers, and with every point resized in a frame. The procedural base
// writes the target's pieces as error markers, so what is measured is the
// walk, the point bookkeeping and the number and resizing expressions.
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "platform/BezierPath.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A closed zigzag of lines and curves with 1,000 points inside (0, 0, 400, 300).
platform::BezierPath thousandPoints()
{
    platform::BezierPath path;
    path.moveToPoint({10, 150});
    for (int i = 1; i < 1000; ++i) {
        const double x = 10 + 380.0 * i / 1000;
        const double y = 150 + 100 * std::sin(i * 0.1);
        if (i % 2)
            path.lineToPoint({x, y});
        else
            path.curveToPoint({x, y}, {x - 0.1, y + 3}, {x - 0.2, y - 3});
    }
    path.closePath();
    return path;
}

void outlineCode(benchmark::State& state, bool inFrame)
{
    const auto document = benchsupport::newDocument();
    const auto canvas = document->allCanvases().front();
    canvas->setIsFlipped(false);
    DLObjectSet<DLGraphic> selection;
    if (inFrame) {
        auto frame = DLGraphic::graphicWithCanvas<DLFrame>(canvas);
        frame->setName(QStringLiteral("panel"));
        frame->setWidth(400);
        frame->setHeight(300);
        canvas->rootGroup()->addGraphic(frame);
        selection.insert(frame);
    }
    const platform::BezierPath path = thousandPoints();
    auto bezier = DLBezier::bezierWithBezierPath(path, canvas);
    bezier->setName(QStringLiteral("wave"));
    canvas->rootGroup()->addGraphic(bezier);
    selection.insert(bezier);

    auto code = std::make_shared<DLCodeProcedural>();
    code->initWithCanvas(canvas, selection, document->library(), QString());
    const auto outline = bezier->drawingPathInOutermostUntransformedGraphicSpace();
    if (!outline) {
        state.SkipWithError("no outline");
        return;
    }
    auto& visitor = proceduralVisitor<DLCodeProcedural_Bezier>();
    qsizetype length = 0;
    for (auto _ : state) {
        const QString text = visitor.declarationOfBezierPathForBezierPath(*outline, bezier, *code);
        length = text.size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["characters"] = double(length);
    state.counters["points"] = double(bezier->path()->numberOfPathPointsInAllContours());
}

void BM_OutlineCodeOf1000PointBezier(benchmark::State& state)
{
    outlineCode(state, false);
}
BENCHMARK(BM_OutlineCodeOf1000PointBezier)->Unit(benchmark::kMillisecond);

void BM_OutlineCodeOf1000PointBezierInAFrame(benchmark::State& state)
{
    outlineCode(state, true);
}
BENCHMARK(BM_OutlineCodeOf1000PointBezierInAFrame)->Unit(benchmark::kMillisecond);

} // namespace
