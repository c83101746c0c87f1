// The progress sheet's update as an import calls it between units of work
// (offscreen widgets): the sheet shown, the status text unchanged, the
// fraction creeping up, and the calls closer together than 1/30 s, so all
// but one call in each 1/30 s hand no event on (the clock is the real one;
// the counter shows the few dispatches, which count a no-op pump).
// Goal: a throttled update within 100 ns.
#include "ui/chrome/DLProgressWindowController.h"

#include "platform/MonotonicClock.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/UiServices.h"

#include <benchmark/benchmark.h>

#include <QWidget>

namespace {

void BM_ThrottledProgressUpdate(benchmark::State& state)
{
    auto sheets = std::make_shared<platform::ui::ScriptedSheetPresenter>();
    platform::ui::UiServicesScope scope(platform::ui::UiServices{sheets, nullptr, nullptr});
    QWidget window;
    DLProgressWindowController controller(&platform::monotonicSeconds);
    int pumped = 0;
    controller.setEventPump([&pumped] { ++pumped; });
    controller.showProgressPanelOnWindow(&window);
    const QString text = QStringLiteral("Importing 12 of 400 files");
    double fraction = 0.1;
    for (auto _ : state) {
        controller.updateProgress(text, fraction);
        fraction += 1e-9;
    }
    state.counters["dispatches"] = pumped;
    controller.hideProgressPanel();
}
BENCHMARK(BM_ThrottledProgressUpdate);

} // namespace
