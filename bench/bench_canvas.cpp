// A canvas of 5,000 rectangles in 50 groups: archiving and reading it back,
// listing its graphics breadth first, and grouping then ungrouping half of
// the root level (canvas without a document: the model work alone).
#include "model/document/DLCanvas.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "platform/KeyedArchiver.h"

#include <benchmark/benchmark.h>

namespace {

// Builds two levels below the root: 50 groups of 100 rectangles. Names run on across groups, so
// child 7 of group 2 is "Rect 207", anchored at (21, 10).
std::shared_ptr<DLCanvas> makeCanvas()
{
    auto canvas = DLCanvas::canvasWithDesk(nullptr);
    std::vector<DLGraphicPtr> groups;
    for (int g = 0; g < 50; ++g) {
        auto group = DLGroup::groupWithCanvas(canvas);
        std::vector<DLGraphicPtr> children;
        for (int i = 0; i < 100; ++i) {
            auto rect = std::make_shared<DLRectangularGraphic>();
            rect->setName(QStringLiteral("Rect %1").arg(g * 100 + i));
            rect->setAnchorX(i * 3);
            rect->setAnchorY(g * 5);
            children.push_back(rect);
        }
        group->setShapesAndGroups(children);
        groups.push_back(group);
    }
    canvas->rootGroup()->setShapesAndGroups(groups);
    return canvas;
}

void BM_CanvasArchiveRoundTrip(benchmark::State& state)
{
    auto canvas = makeCanvas();
    for (auto _ : state) {
        // Both directions are timed together, and the bytes and the copy are released within each
        // pass as well.
        const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(canvas);
        auto copy = platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLCanvas"), data);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CanvasArchiveRoundTrip)->Unit(benchmark::kMillisecond);

void BM_CanvasAllGraphics(benchmark::State& state)
{
    auto canvas = makeCanvas();
    for (auto _ : state)
        benchmark::DoNotOptimize(canvas->allGraphics());
}
BENCHMARK(BM_CanvasAllGraphics)->Unit(benchmark::kMicrosecond);

void BM_CanvasGroupAndUngroup(benchmark::State& state)
{
    auto canvas = makeCanvas();
    DLCanvas::GraphicSet half;
    // Every second child goes into the set, which gives 25 groups. The set is filled before the
    // loop because grouping changes the root's children.
    const auto& top = canvas->rootGroup()->shapesAndGroups();
    for (size_t i = 0; i < top.size(); i += 2)
        half.insert(top[i]);
    for (auto _ : state) {
        canvas->groupGraphics(half);
        // Relies on groupGraphics leaving the new group first in the selection, as the static cast
        // checks nothing. Ungrouping puts the 25 groups back at the root level, so the same set
        // can be grouped again in the next pass.
        canvas->ungroupGroup(std::static_pointer_cast<DLGroup>(canvas->selection().first()));
    }
}
BENCHMARK(BM_CanvasGroupAndUngroup)->Unit(benchmark::kMicrosecond);

} // namespace
