// Graphics in a document: 10,000 setter calls on a selected graphic inside
// one change bracket (the key notices batched and flushed once at its end),
// and one variable change re-evaluating 1,000 graphics bound to it, in a
// document without a window (the code is regenerated only when read) and in
// one whose window shows the code (regenerated at the end of every change).
// The first two also hand the change to every graphic themselves, as the
// figures of earlier rounds did, before the document delivers it again at
// the end of the change; the last leaves it to the document alone, as an
// edit in the program does.
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"


#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

namespace {

void BM_SelectedGraphicSettersInOneBracket(benchmark::State& state)
{
    auto document = benchsupport::newDocumentWithoutAutomaticGrouping();
    auto canvas = document->allCanvases().front();
    auto graphic = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(canvas);
    canvas->rootGroup()->addGraphic(graphic);
    canvas->setSelection({graphic});
    constexpr int kCalls = 10000;
    for (auto _ : state) {
        {
            DLChangeBracket bracket(document);
            for (int i = 0; i < kCalls; ++i)
                graphic->setX(i);
        }
        document->undoManager().endAutomaticGrouping();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_SelectedGraphicSettersInOneBracket)->Unit(benchmark::kMillisecond);

// A window whose code panel shows the generated code.
class CodeShowingWindow : public DLDocumentWindowSupport {
public:
    void setCodeResources(const platform::ValueDictionary& resources, const QString&, const QStringList&) override
    {
        benchmark::DoNotOptimize(resources.count());
    }
};

void variableChangeReevaluatesBoundGraphics(benchmark::State& state, bool codeShown, bool tellEachGraphic = true)
{
    if (codeShown)
        DLDocumentWindowSupport::setFactory([](DLDocument&) { return std::make_unique<CodeShowingWindow>(); });
    auto document = benchsupport::newDocumentWithoutAutomaticGrouping();
    DLDocumentWindowSupport::setFactory({});
    auto canvas = document->allCanvases().front();
    auto shown = document->library()->addVariableWithName(QStringLiteral("shown"), DLVariable::KindCondition);
    std::vector<DLGraphicPtr> graphics;
    for (int i = 0; i < 1000; ++i) {
        auto graphic = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(canvas);
        graphic->useVariable(shown, QStringLiteral("visibilityMode"));
        graphics.push_back(graphic);
    }
    canvas->rootGroup()->setShapesAndGroups(graphics);
    document->undoManager().endAutomaticGrouping();
    const DLLibraryItemSet changed{shown};
    bool value = true;
    for (auto _ : state) {
        value = !value;
        {
            DLChangeBracket bracket(document);
            shown->valueProvider()->setBoolValue(value);
            if (tellEachGraphic)
                for (const auto& graphic : graphics)
                    graphic->libraryDidChangeValuesOfItems(changed);
        }
        document->undoManager().endAutomaticGrouping();
        if (graphics.front()->visibilityMode() != (value ? 1 : 0)) {
            state.SkipWithError("the bound graphics did not follow the variable");
            break;
        }
    }
}

void BM_VariableChangeReevaluatesBoundGraphics(benchmark::State& state)
{
    variableChangeReevaluatesBoundGraphics(state, false);
}
BENCHMARK(BM_VariableChangeReevaluatesBoundGraphics)->Unit(benchmark::kMillisecond);

void BM_VariableChangeReevaluatesBoundGraphicsWithCodeShown(benchmark::State& state)
{
    variableChangeReevaluatesBoundGraphics(state, true);
}
BENCHMARK(BM_VariableChangeReevaluatesBoundGraphicsWithCodeShown)->Unit(benchmark::kMillisecond);

void BM_VariableChangeDeliveredByTheDocumentToBoundGraphics(benchmark::State& state)
{
    variableChangeReevaluatesBoundGraphics(state, false, false);
}
BENCHMARK(BM_VariableChangeDeliveredByTheDocumentToBoundGraphics)->Unit(benchmark::kMillisecond);

} // namespace
