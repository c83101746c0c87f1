// Groups: one change moving all 1,000 children of a group, closed by a single
// refresh of the group's bounds (the target is at most 2 ms per move).
#include "app/DLCanvas.h"
#include "app/DLDocument.h"
#include "app/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"


#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

namespace {

void BM_OneBracketMovesAThousandChildren(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    auto canvas = document->allCanvases().front();
    auto group = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(group);
    std::vector<DLGraphicPtr> children;
    for (int i = 0; i < 1000; ++i) {
        auto child = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(canvas);
        child->setAnchor(platform::Point{double(i % 40) * 20, double(i / 40) * 20});
        children.push_back(child);
    }
    group->setShapesAndGroups(children);
    document->undoManager().endAutomaticGrouping();
    double step = 1;
    for (auto _ : state) {
        const double before = group->x();
        group->moveRelativeToAnchorByOffset(platform::Point{step, 0});
        document->undoManager().endAutomaticGrouping();
        if (group->dimensionsChangeDepth() != 0 || group->x() == before) {
            state.SkipWithError("the bounds were not refreshed");
            break;
        }
        step = -step;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_OneBracketMovesAThousandChildren)->Unit(benchmark::kMillisecond);

} // namespace
