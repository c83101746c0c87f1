// Looking a symbol provider up by its ID in a document of 200 canvases once
// the registry's key cache is built: what every symbol draw, hit test and
// inspector refresh pays.
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/library/DLSymbolProviderID.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SymbolProviderLookupByID(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    auto desk = document->selectedDesk();
    std::vector<DLSymbolProviderIDPtr> ids;
    for (int i = 0; i < 200; ++i) {
        auto canvas = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(canvas);
        canvas->setName(QStringLiteral("Provider %1").arg(i));
        ids.push_back(canvas->symbolProviderID());
    }
    benchmark::DoNotOptimize(document->symbolProviderWithID(ids.front()));  // builds the cache
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(document->symbolProviderWithID(ids[i]));
        i = (i + 37) % ids.size();
    }
}
BENCHMARK(BM_SymbolProviderLookupByID);

} // namespace
