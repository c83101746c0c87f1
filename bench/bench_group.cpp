// Groups: one change moving all 1,000 children of a group, closed by a single
// refresh of the group's bounds (the target is at most 2 ms per move); one
// drag step resizing a group of 1,000 children (at most 5 ms).
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"


#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

namespace {

// A group of 1,000 squares of 100 × 100 on a 40-column grid, 20 apart.
std::shared_ptr<DLGroup> thousandChildren(DLDocument& document)
{
    auto canvas = document.allCanvases().front();
    auto group = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(group);
    std::vector<DLGraphicPtr> children;
    for (int i = 0; i < 1000; ++i) {
        auto child = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(canvas);
        child->setAnchor(platform::Point{double(i % 40) * 20, double(i / 40) * 20});
        children.push_back(child);
    }
    group->setShapesAndGroups(children);
    document.undoManager().endAutomaticGrouping();
    return group;
}

void BM_OneBracketMovesAThousandChildren(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    auto group = thousandChildren(*document);
    // With argument 1 the group's anchor follows its content back to the
    // box's default corner when the change closes (a second move of every
    // child); with 0 it stays, and the change is the one move alone.
    const bool anchorFollows = state.range(0) != 0;
    group->setIsKeepingAnchorAtDefaultPosition(anchorFollows);
    document->undoManager().endAutomaticGrouping();
    // Where the content's box lies on the canvas (when the anchor follows,
    // the group's own x stays 0).
    auto contentOnCanvas = [&] { return group->canvasFromShapeTransform().transformPoint(group->position()).x; };
    double step = 1;
    for (auto _ : state) {
        const double before = contentOnCanvas();
        group->moveRelativeToAnchorByOffset(platform::Point{step, 0});
        document->undoManager().endAutomaticGrouping();
        if (group->dimensionsChangeDepth() != 0 || contentOnCanvas() != before + step) {
            state.SkipWithError("the bounds were not refreshed");
            break;
        }
        step = -step;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_OneBracketMovesAThousandChildren)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OneDragStepResizesAThousandChildren(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    auto group = thousandChildren(*document);
    auto canvas = group->canvas();
    // What a drag of the right handle records when it starts.
    platform::ValueDictionary context;
    context.insert(platform::Value(DLContextKey::rectInShapeSpace), platform::Value(group->rectInShapeSpace()));
    context.insert(platform::Value(DLContextKey::anchor), platform::Value(group->anchor()));
    for (const auto& [name, transform] : group->transformations())
        context.insert(platform::Value(name), DLValueWithTransform(transform));
    const platform::Rect start = group->rectInShapeSpace();
    canvas->lockAutoresizing();
    double extra = 100;
    for (auto _ : state) {
        group->setX(start.origin.x, start.origin.y, start.size.width + extra, start.size.height, DLAnchorModeKeep,
                    context);
        if (group->width() != start.size.width + extra) {
            state.SkipWithError("the group was not resized");
            break;
        }
        extra = extra == 100 ? 50 : 100;
    }
    canvas->unlockAutoresizing();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_OneDragStepResizesAThousandChildren)->Unit(benchmark::kMillisecond);

} // namespace
