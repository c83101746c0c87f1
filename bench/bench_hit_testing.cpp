// Hit testing and dragging in a group of 1,000 stroked rectangles: what lies
// under the mouse, with the outlines already built (the target is at most
// 0.2 ms per question), and one drag step of a child through the
// modification protocol (the step holds the group's dimension change open,
// so the group's bounds are refreshed once per step, not once per setter).
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLModelViewTransformer.h"

#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"
#include "support/IdentityTransformer.h"

namespace {

// 1,000 stroked 15 × 15 rectangles on a 40-column grid, 20 apart, inside one
// group; their outlines are built once.
std::shared_ptr<DLGroup> thousandRectangles(DLDocument& document, const DLModelViewTransformer& transformer)
{
    auto canvas = document.allCanvases().front();
    auto group = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(group);
    std::vector<DLGraphicPtr> children;
    for (int i = 0; i < 1000; ++i) {
        auto child = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        child->setFrame(platform::Rect(0, 0, 15, 15));
        child->setAnchor(platform::Point{double(i % 40) * 20, double(i / 40) * 20});
        child->setStrokeColor(document.library()->blackColor());
        children.push_back(child);
    }
    group->setShapesAndGroups(children);
    document.undoManager().endAutomaticGrouping();
    for (const auto& child : children)
        child->containsPoint({-1000, -1000}, transformer);
    return group;
}

void BM_GraphicAtPointOverAThousandChildren(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    IdentityTransformer transformer;
    auto group = thousandRectangles(*document, transformer);
    auto canvas = group->canvas();
    canvas->setActiveGroup(group);
    // Argument 0: a point between the children (every child is asked);
    // 1: a point on the backmost child (the last one asked).
    const auto backmost = std::static_pointer_cast<DLRectangularGraphic>(group->shapesAndGroups().front());
    const platform::Point point = state.range(0) == 0
                                      ? group->canvasFromShapeTransform().transformPoint({797.5, 497.5})
                                      : backmost->canvasFromShapeTransform().transformPoint({7.5, 7.5});
    for (auto _ : state) {
        auto found = group->graphicAtPoint(point, false, transformer);
        if ((found != nullptr) != (state.range(0) == 1)) {
            state.SkipWithError("unexpected answer");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GraphicAtPointOverAThousandChildren)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OneDragStepOfAChildAmongAThousand(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    IdentityTransformer transformer;
    auto group = thousandRectangles(*document, transformer);
    auto canvas = group->canvas();
    auto child = std::static_pointer_cast<DLRectangularGraphic>(group->shapesAndGroups().back());
    const platform::Point press = child->canvasFromShapeTransform().transformPoint({7.5, 7.5});
    document->undoManager().beginUndoGrouping();
    canvas->lockAutoresizing();
    transformer.modifying = true;
    const platform::ValueDictionary context = child->beginModificationAtPoint(press, true, transformer);
    double dx = 3;
    for (auto _ : state) {
        child->makeModificationAtPoint({press.x + dx, press.y}, context, transformer);
        dx = dx == 3 ? 5 : 3;
    }
    child->endModificationAtPoint(press, transformer);
    canvas->unlockAutoresizing();
    document->undoManager().endUndoGrouping();
}
BENCHMARK(BM_OneDragStepOfAChildAmongAThousand)->Unit(benchmark::kMicrosecond);

// The handle under the mouse on a canvas holding the 1,000 rectangles, ten
// of them selected, with shown point and rectangle variables, two user
// guides and both pairs of cap lines: a point where no handle lies, so that
// every candidate is built and asked (what every mouse move pays).
void BM_GizmoAtPointOnACanvasOfAThousandGraphics(benchmark::State& state)
{
    auto document = benchsupport::newDocument();
    IdentityTransformer transformer;
    auto group = thousandRectangles(*document, transformer);
    auto canvas = group->canvas();
    canvas->setBounds(platform::Rect(0, 0, 1000, 1000));
    canvas->setActiveGroup(group);
    DLCanvas::GraphicSet selection;
    for (int i = 0; i < 10; ++i)
        selection.insert(group->shapesAndGroups()[size_t(i * 97)]);
    canvas->setSelection(selection);
    document->setVariableShowMode(2);
    document->library()->addVariableWithName(QStringLiteral("spot"), DLVariable::KindPoint);
    document->library()->addVariableWithName(QStringLiteral("area"), DLVariable::KindRectangle);
    document->setShowCustomGuides(true);
    canvas->addCustomLineMagnetWithLine(DLLine{{0, 333}, {1, 333}});
    canvas->addCustomLineMagnetWithLine(DLLine{{333, 0}, {333, 1}});
    canvas->setScissorsMode(3);
    document->undoManager().endAutomaticGrouping();
    const platform::Point point{817.5, 917.5};
    for (auto _ : state) {
        auto found = canvas->gizmoAtPoint(point, transformer);
        if (found) {
            state.SkipWithError("unexpected handle");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_GizmoAtPointOnACanvasOfAThousandGraphics)->Unit(benchmark::kMicrosecond);

} // namespace
