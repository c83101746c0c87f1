// The SVG target's generation: a canvas of 2,000 shapes (100 of them with
// text) and one of twice as many, to see that the time grows in step.
// Goal: 2,000 shapes within 15 ms; 4,000 within 2.2 times that.
// BM_SVGCanvasCodeDoubling gives that ratio from the two generations taken
// in turn, each timed on the thread's CPU clock: on a machine whose clock
// speed drifts between runs, the two sizes' separate runs can differ by
// more than the growth they are meant to show.

#include "support/BenchSupport.h"

#include "codegen/targets/DLCodeSVG.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <ctime>

namespace {

struct SVGBenchCanvas {
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

// Rectangles, rounded rectangles, ovals and stars in rows of groups, every
// twentieth with a line of text; fills of colours, a gradient and a shared
// shadow.
SVGBenchCanvas svgBenchCanvas(int shapes)
{
    SVGBenchCanvas made;
    made.document = benchsupport::newDocument();
    made.document->setOperatingSystem(DLDocument::TargetSVG);
    made.canvas = made.document->allCanvases().front();
    made.canvas->setSize({1000, 1000});
    const auto library = made.document->library();
    const auto red = DLColor::colorWithName(QStringLiteral("red"), platform::Color::colorWithSRGBRed(0.9, 0.1, 0.1));
    const auto blue = DLColor::colorWithName(QStringLiteral("blue"), platform::Color::colorWithSRGBRed(0.1, 0.2, 0.8, 0.7));
    library->addLibraryItem(red);
    library->addLibraryItem(blue);
    const auto gradient = DLGradient::gradientWithName(QStringLiteral("sky"), {red, blue}, {0, 1});
    library->addLibraryItem(gradient);
    const auto shadow = DLShadow::shadowWithName(QStringLiteral("drop"), blue, 2, -2, 3, 1);
    library->addLibraryItem(shadow);
    std::shared_ptr<DLGroup> row;
    // One change for the whole build: the canvas settles once.
    DLChangeBracket changes(made.document);
    for (int i = 0; i < shapes; ++i) {
        if (i % 50 == 0) {
            row = DLGroup::groupWithCanvas(made.canvas);
            made.canvas->rootGroup()->addGraphic(row);
        }
        std::shared_ptr<DLPathGraphic> shape;
        switch (i % 4) {
        case 0: shape = DLGraphic::graphicWithCanvas<DLRectangle>(made.canvas); break;
        case 1: shape = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(made.canvas); break;
        case 2: shape = DLGraphic::graphicWithCanvas<DLOval>(made.canvas); break;
        default: shape = DLGraphic::graphicWithCanvas<DLStar>(made.canvas); break;
        }
        row->addGraphic(shape);
        shape->setAnchorX((i % 50) * 20);
        shape->setAnchorY(-(i / 50) * 20);
        shape->setWidth(18);
        shape->setHeight(18);
        shape->setFill(i % 7 == 0 ? std::static_pointer_cast<DLLibraryItem>(gradient)
                                  : std::static_pointer_cast<DLLibraryItem>(i % 2 ? red : blue));
        if (i % 5 == 0)
            shape->setStrokeColor(blue);
        if (i % 11 == 0)
            shape->setFillOuterShadow(shadow);
        if (i % 20 == 0)
            shape->setText(QStringLiteral("Label %1").arg(i));
    }
    return made;
}

void BM_SVGCanvasCode(benchmark::State& state)
{
    const SVGBenchCanvas made = svgBenchCanvas(int(state.range(0)));
    made.document->undoManager().endAutomaticGrouping();
    const auto library = made.document->library();
    qsizetype size = 0;
    for (auto _ : state) {
        auto code = DLCodeSVG::codeForCanvas(made.canvas, {}, library);
        code->generate();
        size = code->resources().value(platform::Value(code->mainResource())).toString().size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["characters"] = double(size);
    // DRAWLUME_BENCH_OUTPUT=<prefix> keeps the document of the last run, to
    // compare the generator's output before and after a change.
    if (const QByteArray prefix = qgetenv("DRAWLUME_BENCH_OUTPUT"); !prefix.isEmpty()) {
        auto code = DLCodeSVG::codeForCanvas(made.canvas, {}, library);
        code->generate();
        QFile file(QString::fromUtf8(prefix) + QString::number(state.range(0)) + QStringLiteral(".svg"));
        if (file.open(QIODevice::WriteOnly))
            file.write(code->resources().value(platform::Value(code->mainResource())).toString().toUtf8());
    }
}
BENCHMARK(BM_SVGCanvasCode)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

double threadCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Seconds of CPU one generation of `made`'s canvas takes.
double timedGeneration(const SVGBenchCanvas& made)
{
    const double start = threadCPUSeconds();
    auto code = DLCodeSVG::codeForCanvas(made.canvas, {}, made.document->library());
    code->generate();
    benchmark::DoNotOptimize(code->resources().value(platform::Value(code->mainResource())).toString().size());
    code.reset();
    return threadCPUSeconds() - start;
}

// Each iteration generates both canvases, the smaller first in one
// iteration and second in the next, so a drift of the clock or a cache left
// warm by the previous generation weighs on both sizes alike.
void BM_SVGCanvasCodeDoubling(benchmark::State& state)
{
    const SVGBenchCanvas small = svgBenchCanvas(2000);
    const SVGBenchCanvas large = svgBenchCanvas(4000);
    small.document->undoManager().endAutomaticGrouping();
    large.document->undoManager().endAutomaticGrouping();
    double smallTotal = 0;
    double largeTotal = 0;
    long iterations = 0;
    for (auto _ : state) {
        if (iterations % 2 == 0) {
            smallTotal += timedGeneration(small);
            largeTotal += timedGeneration(large);
        } else {
            largeTotal += timedGeneration(large);
            smallTotal += timedGeneration(small);
        }
        ++iterations;
    }
    if (iterations == 0 || smallTotal <= 0)
        return;
    state.counters["ms_2000"] = smallTotal / double(iterations) * 1e3;
    state.counters["ms_4000"] = largeTotal / double(iterations) * 1e3;
    state.counters["doubling"] = largeTotal / smallTotal;
}
BENCHMARK(BM_SVGCanvasCodeDoubling)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
