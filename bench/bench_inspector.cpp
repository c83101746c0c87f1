// The inspector panel's selection pass and layout for 1,000 selected
// rectangles against the 45 attribute sections (offscreen widgets), and the
// pure layout of 45 section views alone.
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "platform/MemoryPolicy.h"
#include "support/BenchSupport.h"
#include "ui/inspector/DLInspectorLayout.h"
#include "ui/inspector/DLInspectorViewController.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_InspectorSelectionPassAndLayout(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    auto canvas = document->allCanvases().front();
    std::vector<DLGraphicPtr> graphics;
    DLCanvas::GraphicSet selection;
    for (int i = 0; i < state.range(0); ++i) {
        auto rect = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        // Evaluated from left to right, in whole numbers: i = 83 lies in column 3 and row 2, at
        // (30, 20). Squares of 8 on a step of 10 leave gaps of 2.
        rect->setAnchorX(i % 40 * 10);
        rect->setAnchorY(i / 40 * 10);
        rect->setWidth(8);
        rect->setHeight(8);
        graphics.push_back(rect);
        selection.insert(rect);
    }
    // Children and selection change inside one bracket, and the graphics join the root group
    // before they are selected.
    canvas->beginChanges();
    canvas->rootGroup()->setShapesAndGroups(graphics);
    canvas->setSelection(selection);
    canvas->endChanges();

    auto panel = std::make_shared<DLInspectorViewController>();
    panel->setDocument(document);
    panel->loadView();
    // Guards against timing a panel that inspects fewer graphics than asked for. An error set
    // before the loop makes the library run no iterations.
    if (panel->items()->selectedObjects().size() != size_t(state.range(0)))
        state.SkipWithError("the selection did not reach the panel");
    for (auto _ : state) {
        panel->inspectCurrentSelection();
        benchmark::DoNotOptimize(panel->layoutCount());
    }
    state.counters["shown"] = double(panel->shownInspectors().size());
}
BENCHMARK(BM_InspectorSelectionPassAndLayout)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_InspectorLayoutOnly(benchmark::State& state)
{
    std::vector<DLInspectorLayoutItem> items;
    // Four items in a row share a title, and the third value is true for the first of them; the
    // last title, Box 11, has one item. The second value is false for every seventh item. For i =
    // 28 this gives Box 7, false, true and 23.
    for (int i = 0; i < 45; ++i)
        items.push_back({QStringLiteral("Box %1").arg(i / 4), i % 7 != 0, i % 4 == 0, 20.0 + i % 5});
    // The layout is built anew in each iteration from the same items.
    for (auto _ : state)
        benchmark::DoNotOptimize(DLInspectorLayout(items).height);
}
BENCHMARK(BM_InspectorLayoutOnly);

} // namespace
