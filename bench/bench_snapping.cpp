// One drag step of a moving rectangle snapping among 1,000 offered magnets
// (the target is below 1 ms per step): the side and centre lines of 166
// graphics' frames laid out on a grid plus the pixel grid, with the pointer
// among them; and the crowded case where every line attracts, so collection
// stops at the candidate limit and crossings are formed between all
// candidate pairs.
#include "model/editing/DLMagnet.h"
#include "model/editing/DLMagnetController.h"
#include "model/editing/DLModelViewTransformer.h"

#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"
#include "support/IdentityTransformer.h"

namespace {

// Edges and centre lines of a frame, as a graphic offers them.
void appendFrameLines(std::vector<DLStaticMagnetPtr>& magnets, const platform::Rect& r)
{
    auto side = [&](platform::Point a, platform::Point b, quint64 type) {
        magnets.push_back(
            DLStaticMagnetLineSide::staticMagnetLineWithLine(DLLine{a, b}, true, type, nullptr, platform::Value()));
    };
    side({r.minX(), r.minY()}, {r.maxX(), r.minY()}, DLMagnetLineTypeEdgeHorizontal);
    side({r.minX(), r.maxY()}, {r.maxX(), r.maxY()}, DLMagnetLineTypeEdgeHorizontal);
    side({r.minX(), r.minY()}, {r.minX(), r.maxY()}, DLMagnetLineTypeEdgeVertical);
    side({r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, DLMagnetLineTypeEdgeVertical);
    side({r.midX(), r.minY()}, {r.midX(), r.maxY()}, DLMagnetLineTypeCenterVertical);
    side({r.minX(), r.midY()}, {r.maxX(), r.midY()}, DLMagnetLineTypeCenterHorizontal);
}

std::vector<DLStaticMagnetPtr> offeredMagnets(bool crowded)
{
    std::vector<DLStaticMagnetPtr> magnets;
    for (int i = 0; i < 166; ++i) {
        // Spread on a 13-column grid 150 apart, or all within a few points
        // of the dragged rectangle.
        const double x = crowded ? 100 + (i % 7) : double(i % 13) * 150;
        const double y = crowded ? 100 + (i % 5) : double(i / 13) * 150;
        appendFrameLines(magnets, platform::Rect(x, y, 40 + (i % 3), 30 + (i % 4)));
    }
    magnets.push_back(DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
        1, {0, 0}, nullptr, platform::Value(QStringLiteral("rect"))));
    magnets.push_back(DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
        1, {0, 0}, nullptr, platform::Value(QStringLiteral("point"))));
    return magnets;
}

void snapRectangle(benchmark::State& state, bool crowded)
{
    const std::vector<DLStaticMagnetPtr> magnets = offeredMagnets(crowded);
    IdentityTransformer transformer;
    double shift = 0;
    const platform::Point origin = crowded ? platform::Point{102, 101} : platform::Point{303, 296};
    for (auto _ : state) {
        // A new dynamic magnet per step, as the dragging code makes one.
        shift = shift > 3 ? 0 : shift + 0.37;
        auto dragged = DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(
            platform::Rect(origin.x + shift, origin.y - shift, 44, 33), nullptr, platform::Value());
        auto aligned = DLMagnetController::shared().alignedDynamicMagnet(dragged, magnets, true, true, &transformer);
        benchmark::DoNotOptimize(aligned);
    }
    state.counters["magnets"] = double(magnets.size());
}

void BM_SnapRectangleAmong1000Magnets(benchmark::State& state)
{
    snapRectangle(state, false);
}
BENCHMARK(BM_SnapRectangleAmong1000Magnets)->Unit(benchmark::kMicrosecond);

void BM_SnapRectangleAmong1000CrowdedMagnets(benchmark::State& state)
{
    snapRectangle(state, true);
}
BENCHMARK(BM_SnapRectangleAmong1000CrowdedMagnets)->Unit(benchmark::kMicrosecond);

} // namespace
