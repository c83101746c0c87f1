// The variables table and the usage popover (offscreen widgets): 500 mixed
// variable rows reloaded when every row is already cached (the rows are
// asked for again and refreshed in place), and the usage list of a colour
// that 10,000 rectangles fill, spread over ten canvases.
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "support/BenchSupport.h"
#include "ui/library/DLLibrarySidebarViewController.h"
#include "ui/sidebar/DLUsageViewController.h"

#include <benchmark/benchmark.h>

namespace {

// Times reloads of a table whose rows already exist: one untimed pass builds the views, then each
// iteration reloads the table and asks for every row again. The checks after the loop turn a table
// with missing rows into an error instead of a misleadingly short time.
void BM_VariablesTableReloadFromCachedRows(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto document = benchsupport::newDocument();
    // The index i % 6 below relies on this array having exactly six entries. With 500 variables
    // the first two kinds get 84 rows each and the other four 83.
    const int kinds[] = {DLVariable::KindNumber, DLVariable::KindPercent, DLVariable::KindPoint,
                         DLVariable::KindRectangle, DLVariable::KindCondition, DLVariable::KindText};
    document->beginChanges();
    for (int i = 0; i < count; ++i)
        document->library()->addVariableWithName(QStringLiteral("v%1").arg(i), kinds[i % 6]);
    document->endChanges();
    DLLibrarySidebarViewController sidebar;
    // The document is set and the view loaded before the table is taken. The reference stays in
    // use to the end of the function, so the sidebar has to live as long as the loop.
    sidebar.setDocument(document);
    sidebar.loadView();
    platform::ui::TableView& table = *sidebar.variableTableView();
    auto showAll = [&] {
        table.reloadData();
        // Reloading alone does not ask for the views, so each row is requested here, and true lets
        // the table make one that it does not have yet.
        for (qsizetype r = 0; r < table.numberOfRows(); ++r)
            benchmark::DoNotOptimize(table.viewAtColumn(0, r, true));
    };
    showAll();  // builds and caches every row
    for (auto _ : state)
        showAll();
    // With false the table makes no view, so null means that the last row, 499 of 500, was never
    // built.
    if (table.numberOfRows() != count || !table.viewAtColumn(0, count - 1, false))
        state.SkipWithError("the table does not show every variable");
}
BENCHMARK(BM_VariablesTableReloadFromCachedRows)->Arg(500)->Unit(benchmark::kMillisecond);

// Returns the document and hands its colour back through the reference, since the callers need
// that same item to ask for its uses.
std::shared_ptr<DLDocument> documentWithFilledRectangles(int count, std::shared_ptr<DLColor>& color)
{
    auto document = benchsupport::newDocument();
    document->beginChanges();
    color = document->library()->addColorWithName(QStringLiteral("Ink"), platform::Color::redColor());
    auto desk = document->selectedDesk();
    // The size is read before each canvas is added, so it serves as the new one's index: with one
    // canvas present the next lies at x = 200, then 400, which leaves gaps of 100 between them.
    while (desk->canvases().size() < 10)
        desk->addCanvasWithSize(platform::Size(100, 100), platform::Point(200.0 * double(desk->canvases().size()), 0));
    const auto canvases = document->allCanvases();
    for (int i = 0; i < count; ++i) {
        // Deals the rectangles out in turn: with ten canvases, 0, 10 and 20 go to the first, and
        // 10,000 rectangles make 1,000 on each.
        const auto& canvas = canvases[std::size_t(i) % canvases.size()];
        auto shape = std::make_shared<DLRectangle>();
        shape->setCanvas(canvas);
        shape->setName(QStringLiteral("r%1").arg(i));
        shape->setFill(color);
        canvas->rootGroup()->addGraphic(shape);
    }
    document->endChanges();
    return document;
}

void BM_UsageListOfAColourFillingManyGraphics(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::shared_ptr<DLColor> color;
    auto document = documentWithFilledRectangles(count, color);
    const auto canvases = document->allCanvases();
    DLUsageViewController usage;
    usage.setDocument(document);
    // Declared outside the loop so that the last list's length can be checked: 10,000 rectangles
    // on ten canvases give 3 + 1 + 10 + 10,000 = 10,014 rows.
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto list = usage.usageArrayForItem(color);
        rows = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    // Tabs, Canvases and Shapes with their rows.
    if (rows != std::size_t(3 + 1 + canvases.size() + count))
        state.SkipWithError("the list does not hold every graphic");
}
BENCHMARK(BM_UsageListOfAColourFillingManyGraphics)->Arg(10000)->Unit(benchmark::kMillisecond);

// For comparison: the canvases' use queries alone, which the list is built on.
void BM_UsageQueriesOfTheCanvases(benchmark::State& state)
{
    std::shared_ptr<DLColor> color;
    auto document = documentWithFilledRectangles(int(state.range(0)), color);
    DLLibraryItemSet items;
    items.insert(color);
    for (auto _ : state)
        for (const auto& canvas : document->allCanvases()) {
            // Only the sizes are kept, but both queries still build their full results for each
            // canvas.
            benchmark::DoNotOptimize(canvas->allShapesOrFramesUsingSomeOfLibraryItems(items).size());
            benchmark::DoNotOptimize(canvas->allGroupsUsingSomeOfLibraryItems(items).size());
        }
}
BENCHMARK(BM_UsageQueriesOfTheCanvases)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
