// One drag step over 1,000 selected graphics: each is moved through the frame
// setter from the context recorded when the drag began, inside the
// document's outermost change bracket, whose end runs the dirty-anchor
// update, the key-notice flush and the binding consistency check over the
// canvas. Autoresizing stays locked and one undo group stays open for the
// whole drag, as in the canvas view. The goal is 3 ms per step.

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"


#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

namespace {

platform::ValueDictionary modificationContext(const DLRectangularGraphic& g)
{
    platform::ValueDictionary context;
    context.insert(platform::Value(DLContextKey::rectInShapeSpace), platform::Value(g.rectInShapeSpace()));
    context.insert(platform::Value(DLContextKey::anchor), platform::Value(g.anchor()));
    for (const auto& [name, transform] : g.transformations())
        context.insert(platform::Value(name), DLValueWithTransform(transform));
    return context;
}

void BM_DragStepMovingSelectedGraphicsThroughTheFrameSetter(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    document->undoManager().endAutomaticGrouping();
    auto canvas = document->allCanvases().front();
    const int count = int(state.range(0));
    std::vector<std::shared_ptr<DLRectangularGraphic>> graphics;
    DLCanvas::GraphicSet selection;
    {
        DLChangeBracket creation(document);
        for (int i = 0; i < count; ++i) {
            auto g = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(canvas);
            g->setAnchorX(i % 40 * 25);
            g->setAnchorY(i / 40 * 25);
            g->setWidth(20);
            g->setHeight(20);
            canvas->rootGroup()->addGraphic(g);
            graphics.push_back(g);
            selection.insert(g);
        }
        canvas->setSelection(selection);
    }
    document->undoManager().endAutomaticGrouping();

    canvas->lockAutoresizing();
    document->undoManager().beginUndoGrouping();
    std::vector<platform::ValueDictionary> contexts;
    for (const auto& g : graphics)
        contexts.push_back(modificationContext(*g));
    double offset = 0;
    // Arg 1: the step also holds the enclosing group's dimension change open,
    // so the group's bounds are refreshed once per step instead of once per
    // moved graphic (each refresh is a union over every child).
    const bool groupBracket = state.range(1) != 0;
    for (auto _ : state) {
        offset = offset >= 50 ? 0 : offset + 1;
        DLChangeBracket step(document);
        DLGroup::DimensionsChange dimensions(groupBracket ? canvas->rootGroup() : nullptr);
        for (std::size_t i = 0; i < graphics.size(); ++i) {
            const platform::Rect r = contexts[i].value(platform::Value(DLContextKey::rectInShapeSpace)).toRect();
            graphics[i]->setX(r.origin.x + offset, r.origin.y + offset / 2, r.size.width, r.size.height,
                              DLAnchorModeMoveWithShape, contexts[i]);
        }
    }
    document->undoManager().endUndoGrouping();
    canvas->unlockAutoresizing();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DragStepMovingSelectedGraphicsThroughTheFrameSetter)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
