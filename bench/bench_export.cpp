// Image export: a 1,024 × 1,024-point canvas of 200 shapes (filled and
// stroked rectangles and ovals) written as PNG at scale 3, a 3,072-pixel
// square: drawing, the opacity check and the encoding. Target: at most 1 s.
// The drawing alone is measured beside it, so a slow encoder shows.
#include "export/DLCanvasExporter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "render/DLDocumentRenderer.h"

#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

namespace {

std::shared_ptr<DLCanvas> canvasOfShapes(DLDocument& document)
{
    auto canvas = document.allCanvases().front();
    canvas->setBounds(platform::Rect(0, 0, 1024, 1024));
    canvas->setOrigin({0, 0});
    canvas->setIsBackgroundExported(true);
    const auto library = document.library();
    auto fill = DLColor::colorWithName(QStringLiteral("Fill"), platform::Color::colorWithSRGBRed(0.2, 0.5, 0.8));
    library->addLibraryItem(fill);
    for (int i = 0; i < 200; ++i) {
        std::shared_ptr<DLPathGraphic> shape;
        if (i % 2)
            shape = DLGraphic::graphicWithCanvas<DLOval>(canvas);
        else
            shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        canvas->rootGroup()->addGraphic(shape);
        shape->setAnchorX(double(i % 14) * 72 + 4);
        shape->setAnchorY(double(i / 14) * 68 + 8);
        shape->setX(0);
        shape->setY(0);
        shape->setWidth(64);
        shape->setHeight(48);
        shape->setFill(fill);
        shape->setStrokeColor(library->blackColor());
    }
    document.undoManager().endAutomaticGrouping();
    return canvas;
}

void BM_ExportPNGAtScale3(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    auto canvas = canvasOfShapes(*document);
    const auto exporter = DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("@3x"), 3, 0);
    const auto renderer = document->renderer();
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto files = exporter->resourcesForCanvas(*canvas, renderer.get(), platform::ValueDictionary());
        if (files.size() != 1) {
            state.SkipWithError("no PNG was made");
            break;
        }
        bytes = files.begin()->second.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportPNGAtScale3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawBitmapAtScale3(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    auto canvas = canvasOfShapes(*document);
    const auto exporter = DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("@3x"), 3, 0);
    const auto renderer = document->renderer();
    for (auto _ : state) {
        const auto bitmap = exporter->bitmapImageRepForCanvas(*canvas, renderer.get(), platform::ValueDictionary());
        if (!bitmap) {
            state.SkipWithError("no bitmap was made");
            break;
        }
        benchmark::DoNotOptimize(bitmap->width());
    }
}
BENCHMARK(BM_DrawBitmapAtScale3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
