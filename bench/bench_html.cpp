// The HTML and CSS target (16) writing both files of a canvas of 2,000
// shapes of the kinds CSS draws (rectangles, rounded rectangles, ovals) with
// colour fills, half of them with a border, from a fresh generator each time
// (goal: at most 5 ms). The same shapes in groups of ten, each then placed
// by a transform, are timed as well.
#include "codegen/DLCode.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace {

std::shared_ptr<DLPathGraphic> htmlBenchShape(const std::shared_ptr<DLCanvas>& canvas, int index)
{
    switch (index % 3) {
    case 0: return DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    case 1: {
        auto rounded = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
        rounded->setCornerRadius(4);
        return rounded;
    }
    default: return DLGraphic::graphicWithCanvas<DLOval>(canvas);
    }
}

void buildHtmlBenchCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library, int count,
                          bool grouped)
{
    canvas->setWidth(2000);
    canvas->setHeight(4000);
    std::vector<std::shared_ptr<DLLibraryItem>> fills;
    for (int i = 0; i < 8; ++i)
        fills.push_back(library->addColorWithName(QStringLiteral("fill %1").arg(i),
                                                  platform::Color::colorWithRed(0.1 * i, 0.5, 1 - 0.1 * i, i % 2 ? 1 : 0.5)));
    const auto ink = library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.1));
    std::shared_ptr<DLGroup> group;
    for (int index = 0; index < count; ++index) {
        if (grouped && index % 10 == 0) {
            group = DLGroup::groupWithCanvas(canvas);
            group->setName(QStringLiteral("Group %1").arg(index / 10));
            canvas->rootGroup()->addGraphic(group);
        }
        auto shape = htmlBenchShape(canvas, index);
        shape->setName(QStringLiteral("Shape %1").arg(index));
        shape->setAnchorX(10 + (index % 40) * 48);
        shape->setAnchorY(10 + (index / 40) * 36);
        shape->setWidth(40);
        shape->setHeight(30);
        shape->setFill(fills[size_t(index) % fills.size()]);
        if (index % 2) {
            shape->setStrokeColor(ink);
            shape->setStrokeWidth(2);
        }
        (grouped ? group : canvas->rootGroup())->addGraphic(shape);
    }
}

void BM_HTMLOfCanvas(benchmark::State& state)
{
    const auto document = benchsupport::newDocument();
    const auto canvas = document->allCanvases().front();
    buildHtmlBenchCanvas(canvas, document->library(), 2000, state.range(0) != 0);
    DLCode::Selection selection;
    for (const auto& graphic : canvas->allNonHiddenGraphics())
        selection.insert(graphic);
    qsizetype length = 0;
    for (auto _ : state) {
        const auto code = DLCode::codeForCanvas(canvas, selection, document->library(), 16, 0, 0, 0, 0, 0, {});
        if (!code) {
            state.SkipWithError("no generator for the target");
            return;
        }
        code->generate();
        length = code->resources().value(platform::Value(QStringLiteral("index.html"))).toString().size() +
                 code->resources().value(platform::Value(QStringLiteral("style.css"))).toString().size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["characters"] = double(length);
    state.counters["graphics"] = double(canvas->allGraphics().size());
    // DRAWLUME_BENCH_OUTPUT=<prefix> keeps the two files of the last run, to
    // compare the generator's output before and after a change.
    if (const QByteArray prefix = qgetenv("DRAWLUME_BENCH_OUTPUT"); !prefix.isEmpty()) {
        const auto code = DLCode::codeForCanvas(canvas, selection, document->library(), 16, 0, 0, 0, 0, 0, {});
        code->generate();
        for (const char* name : {"index.html", "style.css"}) {
            QFile file(QString::fromUtf8(prefix) + QString::number(state.range(0)) + QLatin1Char('-') +
                       QLatin1String(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(code->resources().value(platform::Value(QLatin1String(name))).toString().toUtf8());
        }
    }
}
// 0: the shapes directly on the canvas; 1: in groups of ten.
BENCHMARK(BM_HTMLOfCanvas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
