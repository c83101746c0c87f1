// The tile cache: a full pass over a 2560 × 1440-point view at 2x (60 tiles
// of 512 × 512 pixels) with 1 to 8 render threads (goal: under 100 ms on 8
// threads, speed-up at least 0.7 × the threads used), and the request and
// pass after one graphic moved (goal: under 16 ms). Tiles go to the raster
// store, so the figures are the rendering and the cache's own work.
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "render/DLRegionManager.h"
#include "render/DLTextureStore.h"

#include <QThreadPool>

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

} // namespace
