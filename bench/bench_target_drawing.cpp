// The drawing method of a canvas of 200 shapes, 50 of them with text, in
// each of the drawing-API targets and in C#: every shape kind, colour fills
// (local, derived, system), strokes and dashes, text at every vertical
// alignment with insets, turned and faded graphics, generated from a fresh
// generator each time (goal: under 25 ms per target). The C# drawing of a
// canvas twice as full (400 shapes, 100 with text) is timed as well (goal:
// at most 2.2 times the 200). The HTML and CSS target writes the same canvas
// as a page and a style sheet. The JavaScript canvas target (8) writes its
// script for 200 and for 1,000 graphics (goals: under 25 ms and 150 ms).
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "codegen/DLCode.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<DLPathGraphic> newShape(const std::shared_ptr<DLCanvas>& canvas, int index)
{
    switch (index % 6) {
    case 0: return DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    case 1: {
        auto r = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
        r->setCornerRadius(5);
        r->setIsTopRightCornerRounded(index % 4 != 1);
        return r;
    }
    case 2: {
        auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
        if (index % 4 == 0) {
            oval->setStartAngle(20);
            oval->setEndAngle(250);
        }
        return oval;
    }
    case 3: return DLGraphic::graphicWithCanvas<DLPolygon>(canvas);
    case 4: return DLGraphic::graphicWithCanvas<DLStar>(canvas);
    default: {
        platform::BezierPath path;
        path.moveToPoint({0, 0});
        path.curveToPoint({30, 20}, {10, 0}, {30, 10});
        path.lineToPoint({0, 20});
        path.closePath();
        return DLBezier::bezierWithBezierPath(path, canvas);
    }
    }
}

void buildStyledCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library, int count = 200)
{
    canvas->setIsFlipped(false);
    const auto base = library->addColorWithName(QStringLiteral("base"), platform::Color::colorWithRed(0.8, 0.4, 0.2));
    std::vector<std::shared_ptr<DLLibraryItem>> fills = {base, library->systemColorWithName(QStringLiteral("blackColor"))};
    for (int operation = 0; operation < 6; ++operation) {
        auto derived = library->addColorWithName(QStringLiteral("derived %1").arg(operation),
                                                 platform::Color::colorWithWhite(0));
        derived->setParentColor(base);
        derived->setOperation(operation);
        derived->setOperationAmount(0.3);
        fills.push_back(derived);
    }
    const auto ink = library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.1));
    const auto root = canvas->rootGroup();
    for (int index = 0; index < count; ++index) {
        auto shape = newShape(canvas, index);
        shape->setName(QStringLiteral("Shape %1").arg(index));
        shape->setAnchorX(10 + (index % 20) * 50);
        shape->setAnchorY(10 + (index / 20) * 40);
        shape->setWidth(40);
        shape->setHeight(30);
        shape->setFill(fills[size_t(index) % fills.size()]);
        shape->setStrokeColor(index % 3 == 0 ? std::shared_ptr<DLLibraryItem>(library->nullItem())
                                             : std::shared_ptr<DLLibraryItem>(ink));
        if (index % 5 == 0) {
            shape->setHasStrokePattern(true);
            shape->setLineCapStyle(1);
        }
        if (index % 4 == 0) {
            shape->setText(QStringLiteral("Text %1").arg(index));
            shape->setVerticalAlignment(index % 3);
            shape->setTextInsetHorizontal(index % 8 == 0 ? 3 : 0);
        }
        if (index % 7 == 0)
            shape->setRotation(15);
        if (index % 9 == 0)
            shape->setAlpha(0.5);
        root->addGraphic(shape);
    }
}

void timeMainResource(benchmark::State& state, quint64 target, int count)
{
    const auto document = benchsupport::newDocument();
    const auto canvas = document->allCanvases().front();
    buildStyledCanvas(canvas, document->library(), count);
    DLCode::Selection selection;
    for (const auto& graphic : canvas->allGraphics())
        selection.insert(graphic);
    qsizetype length = 0;
    for (auto _ : state) {
        const auto code = DLCode::codeForCanvas(canvas, selection, document->library(), target, 1, 90, 120, 40, 0,
                                                QStringLiteral("Looksmith"));
        if (!code) {
            state.SkipWithError("no generator for the target");
            return;
        }
        code->generate();
        length = code->resources().value(platform::Value(code->mainResource())).toString().size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["characters"] = double(length);
    state.counters["graphics"] = double(canvas->allGraphics().size());
}

void BM_TargetMainResourceOf200Graphics(benchmark::State& state)
{
    timeMainResource(state, quint64(state.range(0)), 200);
}
// Target codes: macOS Objective-C, iOS Objective-C, iOS C#, JavaScript canvas,
// macOS Swift, iOS Swift.
BENCHMARK(BM_TargetMainResourceOf200Graphics)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(64)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond);

void BM_TargetMainResourceOf400Graphics(benchmark::State& state)
{
    timeMainResource(state, quint64(state.range(0)), 400);
}
BENCHMARK(BM_TargetMainResourceOf400Graphics)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_JavaScriptTargetOf1000Graphics(benchmark::State& state)
{
    timeMainResource(state, 8, 1000);
}
BENCHMARK(BM_JavaScriptTargetOf1000Graphics)->Unit(benchmark::kMillisecond);

// The HTML and CSS target (16): both files of a canvas of 200 and of 1,000
// such graphics (goals: under 25 ms and 150 ms).
void BM_HTMLCSSTargetOfGraphics(benchmark::State& state)
{
    const auto document = benchsupport::newDocument();
    const auto canvas = document->allCanvases().front();
    buildStyledCanvas(canvas, document->library(), int(state.range(0)));
    DLCode::Selection selection;
    for (const auto& graphic : canvas->allGraphics())
        selection.insert(graphic);
    qsizetype length = 0;
    for (auto _ : state) {
        const auto code = DLCode::codeForCanvas(canvas, selection, document->library(), 16, 0, 0, 0, 0, 0, {});
        if (!code) {
            state.SkipWithError("no generator for the target");
            return;
        }
        code->generate();
        length = code->resources().value(platform::Value(QStringLiteral("style.css"))).toString().size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["characters"] = double(length);
    state.counters["graphics"] = double(canvas->allGraphics().size());
}
BENCHMARK(BM_HTMLCSSTargetOfGraphics)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
