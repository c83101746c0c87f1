// Library usage counted over a document of 100 canvases of 100 filled shapes
// each (the sum the library's use counts take), and copy then paste of 1,000
// filled shapes through the graphics archive into another document.
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "platform/UndoManager.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

// Gives the canvas `count` rectangles in rows of 50, spaced 4 apart: shape 57 gets x 28 and y 4.
// The library must hold at least one colour, since the number of colours is the divisor that
// cycles the fills.
void fill(const std::shared_ptr<DLDocument>& document, const std::shared_ptr<DLCanvas>& canvas, int count)
{
    const auto& library = *document->library();
    std::vector<DLGraphicPtr> shapes;
    for (int i = 0; i < count; ++i) {
        auto shape = std::make_shared<DLRectangle>();
        shape->setCanvas(canvas);
        shape->setName(QStringLiteral("Shape %1").arg(i));
        shape->setAnchorX(i % 50 * 4);
        shape->setAnchorY(i / 50 * 4);
        shape->setFill(library.colors()[size_t(i) % library.colors().size()]);
        shapes.push_back(shape);
    }
    canvas->rootGroup()->setShapesAndGroups(shapes);
}

// Ten colours that differ only in red, from 0 to 0.9. Source and target of the paste are both
// built here, so their libraries start with the same colours.
std::shared_ptr<DLDocument> documentWithColors()
{
    auto document = benchsupport::newDocument();
    for (int i = 0; i < 10; ++i)
        document->library()->addColorWithName(QStringLiteral("Color %1").arg(i),
                                              platform::Color::colorWithSRGBRed(i / 10.0, 0.5, 0.5, 1));
    return document;
}

void BM_CountedSetOverADocument(benchmark::State& state)
{
    auto document = documentWithColors();
    auto desk = document->selectedDesk();
    // Counts up from however many canvases the desk starts with, so it ends with 100 in either
    // case.
    while (desk->canvases().size() < 100)
        desk->addCanvas(DLCanvas::canvasWithDesk(desk));
    for (const auto& canvas : desk->canvases())
        fill(document, canvas, 100);
    // Drops the undo actions left by the set-up before the timing starts.
    document->undoManager().removeAllActions();
    for (auto _ : state) {
        // A new set for each iteration, so the counts do not pile up from one to the next.
        DLCountedObjectSet<DLLibraryItem> counts;
        for (const auto& canvas : document->allCanvases())
            counts.unite(canvas->countedSetOfUsedLibraryItems());
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_CountedSetOverADocument)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CopyAndPasteThousandGraphics(benchmark::State& state)
{
    auto source = documentWithColors();
    auto canvas = source->allCanvases().front();
    fill(source, canvas, 1000);
    const auto graphics = canvas->allGraphics();
    for (auto _ : state) {
        state.PauseTiming();
        // Each paste goes into a new document, so the target does not grow over the iterations;
        // making it is kept out of the timing.
        auto target = documentWithColors();
        state.ResumeTiming();
        const QByteArray data = DLDocument::pasteboardDataWithGraphics(graphics, source->library());
        benchmark::DoNotOptimize(target->addGraphicsWithPasteboardData(data, true, 10, false));
        state.PauseTiming();
        // Released while the timing is paused; left to the end of the scope, the document would be
        // destroyed after the timing had resumed.
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyAndPasteThousandGraphics)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
