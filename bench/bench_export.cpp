// Image export: a 1,024 × 1,024-point canvas of 200 shapes (filled and
// stroked rectangles and ovals) written as PNG at scale 3, a 3,072-pixel
// square: drawing, the opacity check and the encoding. Target: at most 1 s.
// The drawing alone is measured beside it, so a slow encoder shows.
//
// Animated GIF of a frame sequence: 30 frames of a 256 × 256 canvas whose
// shapes fade with a parameter variable, drawn and written one by one.
// Target: at most 1 s, with the memory held during the export independent
// of the frame count (heldBytes, sampled after every frame, less the file's
// own bytes, stays level from 10 to 90 frames). The same frames as PNG
// files encoded into a GIF are measured beside it; with
// DRAWLUME_GIF_BENCH_FRAMES set to a folder those PNG files are written
// there, for bench/gif_vs_imagemagick.py to hand to ImageMagick.
#include "export/DLCanvasExporter.h"
#include "export/DLCanvasExporterSequenceGIF.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/ImageCodecs.h"
#include "render/DLDocumentRenderer.h"

#include <QDir>
#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>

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

// ---- animated GIF of a frame sequence

// A 256-point square canvas with a background, a ring of 24 coloured
// rounded squares whose opacity is the parameter "progress", and a bar.
std::shared_ptr<DLCanvas> spinnerCanvas(DLDocument& document, std::shared_ptr<DLVariable>* progressOut)
{
    auto canvas = document.allCanvases().front();
    canvas->setName(QStringLiteral("Spinner"));
    canvas->setBounds(platform::Rect(0, 0, 256, 256));
    canvas->setOrigin({0, 0});
    canvas->setIsBackgroundExported(true);
    const auto library = document.library();
    auto progress = library->addVariableWithName(QStringLiteral("progress"), DLVariable::KindNumber);
    progress->setUsage(DLLibraryItem::UsageParameter);
    for (int i = 0; i < 24; ++i) {
        auto fill = DLColor::colorWithName(QStringLiteral("Spoke %1").arg(i),
                                           platform::Color::colorWithSRGBRed(0.3 + 0.03 * i, 0.8 - 0.02 * i, 0.5));
        library->addLibraryItem(fill);
        auto shape = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
        canvas->rootGroup()->addGraphic(shape);
        const double angle = i * 2 * M_PI / 24;
        shape->setAnchorX(128 + 96 * std::cos(angle) - 12);
        shape->setAnchorY(128 + 96 * std::sin(angle) - 12);
        shape->setX(0);
        shape->setY(0);
        shape->setWidth(24);
        shape->setHeight(24);
        shape->setFill(fill);
        shape->setStrokeColor(library->blackColor());
        if (i % 2 == 0)
            shape->useVariable(progress, QStringLiteral("alpha"));
    }
    auto bar = DLGraphic::graphicWithCanvas<DLOval>(canvas);
    canvas->rootGroup()->addGraphic(bar);
    bar->setAnchorX(64);
    bar->setAnchorY(64);
    bar->setX(0);
    bar->setY(0);
    bar->setWidth(128);
    bar->setHeight(128);
    bar->setFill(library->blackColor());
    bar->useVariable(progress, QStringLiteral("alpha"));
    document.undoManager().endAutomaticGrouping();
    *progressOut = progress;
    return canvas;
}

// Heap in use: small blocks and the large ones mapped on their own.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Samples the heap in use after every frame.
class HeapSampler : public DLCanvasExporterDelegate {
public:
    explicit HeapSampler(size_t baseline) : m_baseline(baseline) {}
    size_t held = 0;
    void willGenerateResourcesWithCanvases(quint64) override {}
    void willExportCanvasOfName(const QString&, quint64) override {}
    void willUseExporterWithFrames(quint64) override {}
    void didGenerateFrameWithinExporter() override
    {
        const size_t now = heapInUse();
        held = std::max(held, now > m_baseline ? now - m_baseline : 0);
    }
    void didEndUsingExporter() override {}
    void didEndExportingCanvas() override {}
    void didEndGeneratingResources() override {}
    void willSaveResources(quint64) override {}
    void didSaveResource() override {}
    void didEndSavingResources() override {}
    bool exportShouldCancel() override { return false; }

private:
    size_t m_baseline;
};

void BM_AnimatedGIFSequence(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    std::shared_ptr<DLVariable> progress;
    auto canvas = spinnerCanvas(*document, &progress);
    const auto sequence =
        DLCanvasExporterSequenceGIF::exporterWithSuffix(QString(), 1, 0, progress, 0, 1, state.range(0), 3);
    const auto renderer = document->renderer();
    qint64 bytes = 0;
    size_t held = 0;
    for (auto _ : state) {
        HeapSampler sampler(heapInUse());
        const auto files = sequence->resourcesForCanvas(*canvas, renderer.get(), &sampler);
        if (files.size() != 1) {
            state.SkipWithError("no animated GIF was made");
            break;
        }
        bytes = files.begin()->second.size();
        held = std::max(held, sampler.held);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
    state.counters["heldBytes"] = double(held);
    // What the export holds beyond the file it is writing.
    state.counters["heldBeyondFile"] = double(held) - double(bytes);
}
BENCHMARK(BM_AnimatedGIFSequence)->Arg(30)->Arg(10)->Arg(90)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PNG frames of the same sequence, decoded and written as an animated
// GIF: the counterpart of ImageMagick's "convert -delay 5 -loop 0".
void BM_AnimatedGIFFromPNGFrames(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    std::shared_ptr<DLVariable> progress;
    auto canvas = spinnerCanvas(*document, &progress);
    const auto sequence = DLCanvasExporterSequence::exporterWithSuffix(QString(), 1, 0, progress, 0, 1, 30, 3);
    const auto frames = sequence->resourcesForCanvas(*canvas, document->renderer().get(), nullptr);
    if (frames.size() != 30) {
        state.SkipWithError("the PNG frames were not made");
        return;
    }
    // In frame order (the names sort "Spinner10" before "Spinner2").
    std::vector<QByteArray> pngs;
    for (int i = 0; i < 30; ++i)
        pngs.push_back(frames.at(QStringLiteral("Spinner%1.png").arg(i)));
    if (const char* folder = std::getenv("DRAWLUME_GIF_BENCH_FRAMES")) {
        const QDir dir(QString::fromLocal8Bit(folder));
        for (size_t i = 0; i < pngs.size(); ++i) {
            QFile file(dir.filePath(QStringLiteral("frame%1.png").arg(i, 2, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly) || file.write(pngs[i]) != pngs[i].size()) {
                state.SkipWithError("the PNG frames could not be written");
                return;
            }
        }
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        platform::AnimatedGIFWriter writer(0);
        for (const QByteArray& png : pngs) {
            const auto decoded = platform::decodeImage(png);
            if (!decoded || !writer.addFrame(decoded->bitmap, double(DLCanvasExporterSequenceGIF::kFrameDelay))) {
                state.SkipWithError("a frame was not written");
                return;
            }
        }
        bytes = writer.finish().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_AnimatedGIFFromPNGFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
