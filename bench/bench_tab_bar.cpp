// The desk tab bar (offscreen widgets): the width arithmetic alone; a full
// layout of a bar with 200 desks; one animation step moving 50 tabs; and a
// drag step, a reorder of the document's desks with the relayout it causes.
// Goals: widths within 2 µs, the 200-desk layout within 0.3 ms, the
// animation step within 0.2 ms, the drag step within 1 ms.
#include "support/BenchSupport.h"

#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/editing/DLTransition.h"
#include "ui/chrome/DLTabBarLayout.h"
#include "ui/chrome/DLTabBarView.h"
#include "ui/chrome/DLTabView.h"

#include <benchmark/benchmark.h>

namespace {

class TabBarBenchTimer : public DLTransitionTimer {
public:
    void invalidate() override { m_valid = false; }
    bool isValid() const override { return m_valid; }

private:
    bool m_valid = true;
};

std::shared_ptr<DLDocument> tabBarBenchDocument(int desks)
{
    auto document = DLDocument::document();
    document->finishLoading();
    // Counts the desks already present, so a document that starts with one desk gets 199 more to
    // reach 200.
    while (int(document->desks().size()) < desks)
        document->addNewDesk();
    document->setSelectedDesk(document->desks().front());
    // Drops the undo actions left by the setup, so the timed loops start with an empty undo stack.
    document->undoManager().removeAllActions();
    return document;
}

std::unique_ptr<DLTabBarView> tabBarBenchBar(const std::shared_ptr<DLDocument>& document, double width)
{
    auto bar = std::make_unique<DLTabBarView>(platform::Rect(0, 0, width, 30));
    // Set before the document is attached, so anything that attaching animates already gets the
    // inert timer and a clock fixed at 0.
    bar->setTransitionTiming([](double, std::function<void()>) { return std::make_shared<TabBarBenchTimer>(); },
                             [] { return 0.0; });
    bar->setDocument(document);
    return bar;
}

void BM_TabBarWidths(benchmark::State& state)
{
    double width = 300;
    for (auto _ : state) {
        // A different width on each pass: 337, 374 and so on up to 3001, then back to 300.
        width = width > 3000 ? 300 : width + 37;
        bool more = false;
        benchmark::DoNotOptimize(DLTabBarWidths(width, 12, &more));
        benchmark::DoNotOptimize(more);
    }
}
BENCHMARK(BM_TabBarWidths);

void BM_TabBarRefresh(benchmark::State& state)
{
    benchsupport::useTemporaryUserDefaults();
    const auto document = tabBarBenchDocument(int(state.range(0)));
    const auto bar = tabBarBenchBar(document, 1400);
    for (auto _ : state)
        bar->refresh();
    state.SetLabel("desks: " + std::to_string(state.range(0)));
}
BENCHMARK(BM_TabBarRefresh)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_TabBarTransitionTick(benchmark::State& state)
{
    benchsupport::useTemporaryUserDefaults();
    const int moving = int(state.range(0));
    const auto document = tabBarBenchDocument(moving);
    // Wide enough that every desk has a slot.
    const auto bar = tabBarBenchBar(document, (moving + 1) * 120.0 + 26);
    DLTransitionValues start, end;
    for (const auto& desk : document->desks()) {
        // Dereferenced below without a check, so every desk needs a tab; for 50 desks the bar is
        // 51 × 120 + 26 = 6146 wide.
        const DLTabView* tab = bar->tabViewForDesk(desk.get());
        // Start and end must use the same keys, a prefix plus the desk's key, giving two values
        // per tab.
        start[QStringLiteral("x_") + desk->key()] = tab->frame().origin.x;
        start[QStringLiteral("w_") + desk->key()] = tab->frame().width();
        end[QStringLiteral("x_") + desk->key()] = tab->frame().origin.x + 120;
        end[QStringLiteral("w_") + desk->key()] = tab->frame().width() - 10;
    }
    const auto transition = DLTransition::transitionWithDuration(
        1000, start, end, 0.02, bar.get(), [](double, std::function<void()>) { return std::make_shared<TabBarBenchTimer>(); },
        [] { return 0.0; });
    double time = 0;
    for (auto _ : state) {
        // Wraps just past 900, short of the duration of 1000, so every tick falls in
        // mid-transition and none reaches the end.
        time = time > 900 ? 0.01 : time + 0.02;
        transition->tickWithTimeInterval(time);
    }
    // The delegate goes first, so stopping cannot call back into the bar.
    transition->setDelegate(nullptr);
    transition->stopTransition();
    state.SetLabel("moving tabs: " + std::to_string(moving));
}
BENCHMARK(BM_TabBarTransitionTick)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_TabBarDragStep(benchmark::State& state)
{
    benchsupport::useTemporaryUserDefaults();
    const auto document = tabBarBenchDocument(int(state.range(0)));
    const auto bar = tabBarBenchBar(document, 1400);
    std::vector<std::shared_ptr<DLDesk>> order = document->desks();
    for (auto _ : state) {
        // Swapping the same pair each time makes every order differ from the one before it.
        std::swap(order[0], order[1]);
        document->setDesks(order);
        // Clearing the undo stack keeps it from growing over the iterations, and the pause keeps
        // that cost out of the drag step.
        state.PauseTiming();
        document->undoManager().removeAllActions();
        state.ResumeTiming();
    }
    state.SetLabel("desks: " + std::to_string(state.range(0)));
}
BENCHMARK(BM_TabBarDragStep)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
