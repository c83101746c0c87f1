// The tile cache: a full pass over a 2560 × 1440-point view at 2x (60 tiles
// of 512 × 512 pixels) with 1 to 8 render threads (goal: under 100 ms on 8
// threads, speed-up at least 0.7 × the threads used), and the request and
// pass after one graphic moved (goal: under 16 ms). Tiles go to the raster
// store, so the figures are the rendering and the cache's own work.
// The fullest 512² tile of the 1,000-graphic canvas against the same
// drawing replayed by cairo alone (goal: at most 1.3 × cairo).
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ShadowMaskCache.h"
#include "render/DLCanvasRenderer.h"
#include "render/DLGraphicRenderer.h"
#include "render/DLRegionManager.h"
#include "render/DLTextureStore.h"

#include <QFile>
#include <QThreadPool>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

namespace {

const platform::Rect kView(0, 0, 2560, 1440);

// 240 filled and stroked shapes of 90 × 60 points spread over the view.
std::vector<std::shared_ptr<DLPathGraphic>> fillCanvas(DLDocument& document)
{
    auto canvas = document.allCanvases().front();
    canvas->setBounds(kView);
    canvas->setOrigin({0, 0});
    const auto library = document.library();
    auto fill = DLColor::colorWithName(QStringLiteral("Fill"), platform::Color::colorWithSRGBRed(0.2, 0.5, 0.8, 0.8));
    library->addLibraryItem(fill);
    std::vector<std::shared_ptr<DLPathGraphic>> shapes;
    for (int i = 0; i < 240; ++i) {
        std::shared_ptr<DLPathGraphic> shape;
        if (i % 2)
            shape = DLGraphic::graphicWithCanvas<DLOval>(canvas);
        else
            shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        canvas->rootGroup()->addGraphic(shape);
        shape->setAnchorX(double(i % 20) * 128 + 10);
        shape->setAnchorY(double(i / 20) * 120 + 20);
        shape->setX(0);
        shape->setY(0);
        shape->setWidth(90);
        shape->setHeight(60);
        shape->setFill(fill);
        shape->setStrokeColor(library->blackColor());
        shapes.push_back(shape);
    }
    document.undoManager().endAutomaticGrouping();
    return shapes;
}

void BM_FullPassOfA2xView(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    fillCanvas(*document);
    auto canvas = document->allCanvases().front();
    QThreadPool pool;
    pool.setMaxThreadCount(int(state.range(0)));
    DLRegionManager manager(std::make_shared<DLRasterTextureStore>());
    manager.setDisplayMode(2);
    manager.setZoom(2);
    size_t tiles = 0;
    for (auto _ : state) {
        manager.setCanvas(canvas);  // every tile anew
        tiles = manager.regionsInRect(kView, 1).size();
        DLRegionManager::renderRegionsOfManagers({&manager}, &pool);
    }
    state.counters["tiles"] = double(tiles);
}
BENCHMARK(BM_FullPassOfA2xView)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RequestAndPassAfterOneGraphicMoved(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    const auto shapes = fillCanvas(*document);
    auto canvas = document->allCanvases().front();
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    DLRegionManager manager(std::make_shared<DLRasterTextureStore>());
    manager.setCanvas(canvas);
    manager.setDisplayMode(2);
    manager.setZoom(2);
    NRVObserver observer;
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                       [&](const NRVNotification& n) { manager.documentDidChange(n); });
    manager.regionsInRect(kView, 1);
    DLRegionManager::renderRegionsOfManagers({&manager}, &pool);
    const auto& moving = shapes[47];
    double x = moving->anchorX();
    size_t rendered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        x = x > 1000 ? 300 : x + 7;
        moving->setAnchorX(x);
        document->undoManager().endAutomaticGrouping();
        state.ResumeTiming();
        manager.regionsInRect(kView, 1);
        rendered = manager.regionsWaitingForUpdate().size();
        DLRegionManager::renderRegionsOfManagers({&manager}, &pool);
    }
    state.counters["tiles"] = double(rendered);
}
BENCHMARK(BM_RequestAndPassAfterOneGraphicMoved)->UseRealTime()->Unit(benchmark::kMillisecond);

// The 512² tile of the grid (at scale 1, in canvas points) that the most
// graphics' drawing rects meet.
platform::Rect fullestTile(DLCanvas& canvas, int* graphicsMet)
{
    std::vector<platform::Rect> rects;
    for (const auto& graphic : canvas.allNonHiddenGraphics())
        if (const auto snapshot = DLGraphicRenderer::rendererOfGraphic(*graphic))
            if (!snapshot->drawingRectInCanvasSpace().isEmpty())
                rects.push_back(snapshot->drawingRectInCanvasSpace());
    platform::Rect best;
    int most = -1;
    for (int row = -4; row < 4; ++row)
        for (int column = -4; column < 4; ++column) {
            const platform::Rect tile(column * 512.0, row * 512.0, 512, 512);
            const int met = int(std::count_if(rects.begin(), rects.end(),
                                              [&](const platform::Rect& r) { return r.intersects(tile); }));
            if (met > most)
                most = met, best = tile;
        }
    *graphicsMet = most;
    return best;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The tile as the cache draws it (the canvas's snapshot into a new bitmap,
// background and content) against the floor: the same tile drawn once
// through the same context into a cairo recording, whose fills, strokes,
// masks and groups cairo then replays into a 512² image on its own, with
// none of our code between. The two alternate in every iteration, each
// timed on the thread's CPU clock; the ratio is that of their medians (the
// replay also pays a copy of the recording's image into the target, about
// a 512² composite).
//
// The replay draws each translucent graphic's group as large as the tile
// (what cairo does with a group pushed under the tile's clip), where the
// tile composites it only over the pixels it reaches: the translucent
// graphics make the floor higher than the least cairo must do. The second
// argument 0 leaves them opaque, a floor without that doubt.
//
// The first argument 1 draws the tile alone, 2 the replay alone (for
// profiles). The third argument 1 drops the shadow masks the drawing thread
// kept before each drawing of the tile: a tile drawn for the first time
// (the figure without it is a tile drawn again, as the cache redraws them). With DRAWLUME_TILE_DUMP set, the tile's bytes are written to
// that file, and those of a second drawing to that file with ".again" (to
// compare two builds byte for byte, and a first drawing with one from what
// the drawing thread kept).
void BM_FullestTileAgainstPlainCairo(benchmark::State& state)
{
    const benchsupport::MixedCanvas m = benchsupport::mixedCanvas(1000, state.range(1) != 0);
    int graphicsMet = 0;
    const platform::Rect tile = fullestTile(*m.canvas, &graphicsMet);
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*m.canvas);
    const unsigned mode = DLCanvasRenderModeBackground | DLCanvasRenderModeContent;

    // The recording, made as bitmapForRect draws: y up, moved to the tile.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    {
        cairo_t* cr = cairo_create(recording);
        cairo_matrix_t base;
        cairo_matrix_init(&base, 1, 0, 0, -1, 0, 512);
        cairo_set_matrix(cr, &base);
        {
            auto context = platform::Context::wrapping(cr);
            platform::Context::Scope current(context.get());
            context->translateCTM(-tile.origin.x, -tile.origin.y);
            renderer->renderInRect(tile, mode, 1);
        }
        cairo_destroy(cr);
    }
    const auto replay = [&] {
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 512, 512);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_surface(cr, recording, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(image);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(image));
        return image;
    };
    // How far the replay's pixels are from the tile's (a channel apart at
    // most is rounding in another order).
    {
        const platform::Bitmap ours = renderer->bitmapForRect(tile, 1, mode, platform::ColorSpace::SRGB);
        // Drawn again, as the iterations draw it (from what the drawing
        // thread kept of the first drawing): the same bytes.
        const platform::Bitmap again = renderer->bitmapForRect(tile, 1, mode, platform::ColorSpace::SRGB);
        int redrawnDiffering = 0;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512 * 4; ++x)
                redrawnDiffering += ours.scanLine(y)[x] != again.scanLine(y)[x];
        state.counters["redrawnDifferingBytes"] = redrawnDiffering;
        if (const char* dump = std::getenv("DRAWLUME_TILE_DUMP")) {
            const QString name = QString::fromLocal8Bit(dump) + (state.range(1) ? QString() : QStringLiteral(".opaque"));
            for (const auto& [suffix, bitmap] : {std::pair{QString(), &ours}, std::pair{QStringLiteral(".again"), &again}}) {
                QFile file(name + suffix);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    file.write(reinterpret_cast<const char*>(bitmap->constBits()), qint64(bitmap->byteCount()));
            }
        }
        cairo_surface_t* image = replay();
        const unsigned char* theirs = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        int differing = 0, largest = 0;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512 * 4; ++x) {
                const int d = std::abs(int(ours.scanLine(y)[x]) - int(theirs[size_t(y) * size_t(stride) + size_t(x)]));
                differing += d != 0;
                largest = std::max(largest, d);
            }
        state.counters["differingBytes"] = differing;
        state.counters["largestDifference"] = largest;
        cairo_surface_destroy(image);
    }
    // The thread's CPU clock: what other work on the machine does to the
    // wall clock stays out of both sides.
    using Clock = benchsupport::ThreadCPUClock;
    std::vector<double> tileTimes, cairoTimes;
    const int sides = int(state.range(0));
    const bool cold = state.range(2) != 0;
    for (auto _ : state) {
        if (cold)
            platform::ShadowMaskCache::onThisThread().clear();
        const auto t0 = Clock::now();
        if (sides != 2) {
            const platform::Bitmap bitmap = renderer->bitmapForRect(tile, 1, mode, platform::ColorSpace::SRGB);
            benchmark::DoNotOptimize(bitmap.constBits());
        }
        const auto t1 = Clock::now();
        if (sides != 1)
            cairo_surface_destroy(replay());
        const auto t2 = Clock::now();
        tileTimes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        cairoTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    cairo_surface_destroy(recording);
    const double ours = median(tileTimes), floor = median(cairoTimes);
    state.counters["graphics"] = graphicsMet;
    state.counters["tile_ms"] = ours;
    state.counters["cairo_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}
BENCHMARK(BM_FullestTileAgainstPlainCairo)
    ->Args({0, 1, 0})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullestTileAgainstPlainCairo)
    ->Args({1, 1, 0})
    ->Args({1, 0, 0})
    ->Args({2, 1, 0})
    ->Args({2, 0, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
