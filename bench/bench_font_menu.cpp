// The inspector's font family pop-up: building its menu, and opening its
// "macOS Fonts" submenu (the Qt menu made from the model, shown and painted
// on Qt's offscreen platform), the first time in a process with every cache
// still cold and then warm. No goal is set for the submenu: in the program it
// opens after Qt's hover delay for submenus (about a quarter of a second,
// the same for every submenu), which its own opening is small beside.
//   bench_font_menu --benchmark_filter=First   one cold opening per process
#include "support/BenchSupport.h"
#include "platform/Font.h"
#include "platform/Menu.h"
#include "platform/ui/MenuAdapter.h"
#include "ui/inspector/DLFontSelectionController.h"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

std::shared_ptr<platform::Menu> macOSFontsSubmenu(const DLFontFamilyPopUpButton& button)
{
    if (!button.menu())
        return nullptr;
    for (const auto& item : button.menu()->items())
        if (item->title() == QLatin1String("macOS Fonts"))
            return item->submenu();
    return nullptr;
}

// A family pop-up as the inspector makes one, its menu built.
std::unique_ptr<DLFontFamilyPopUpButton> familyPopUp(DLFontSelectionController& controller)
{
    auto button = std::make_unique<DLFontFamilyPopUpButton>();
    button->setFontSelectionController(&controller);
    button->setSelectedFamily(QStringLiteral("Helvetica Neue"));
    return button;
}

// Opens the submenu as the pop-up's menu does when the pointer reaches it:
// its Qt menu is made from the model, shown and painted once.
int openSubmenu(const std::shared_ptr<platform::Menu>& submenu)
{
    platform::ui::ModelMenu menu(submenu);
    menu.popup(QPoint(0, 0));
    const QPixmap painted = menu.grab();
    const int entries = int(menu.actions().size());
    menu.hide();
    benchmark::DoNotOptimize(painted.cacheKey());
    return entries;
}

// What the program has done before anyone opens the font menu: the font
// catalogue read (every text and control draws with it) and a menu shown.
void warmUpAsTheProgramHas()
{
    benchmark::DoNotOptimize(platform::Font::availableFaces().size());
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Warm-up"));
    menu->addItem(QStringLiteral("Item"));
    platform::ui::ModelMenu shown(menu);
    shown.popup(QPoint(0, 0));
    benchmark::DoNotOptimize(shown.grab().cacheKey());
    shown.hide();
}

// The user's first opening: the menu built and the submenu opened once, in
// a process where nothing of it ran before but what the program does as it
// starts (the process's only iteration).
void BM_MacOSFontsSubmenuFirstOpening(benchmark::State& state)
{
    benchsupport::useTemporaryUserDefaults();
    warmUpAsTheProgramHas();
    DLFontSelectionController controller;
    int entries = 0;
    double buildTime = 0, openTime = 0;
    for (auto _ : state) {
        const double start = threadCpuMilliseconds();
        auto button = familyPopUp(controller);
        const double built = threadCpuMilliseconds();
        entries = openSubmenu(macOSFontsSubmenu(*button));
        buildTime = built - start;
        openTime = threadCpuMilliseconds() - built;
    }
    state.counters["families"] = entries;
    // The thread's CPU time of the two parts: the menu's model, and the Qt
    // menu made from it, shown and painted.
    state.counters["build_cpu_ms"] = buildTime;
    state.counters["open_cpu_ms"] = openTime;
}
BENCHMARK(BM_MacOSFontsSubmenuFirstOpening)->Iterations(1)->Unit(benchmark::kMillisecond);

// Building the family menu again (both submenus' models).
void BM_FontFamilyMenuBuild(benchmark::State& state)
{
    benchsupport::useTemporaryUserDefaults();
    DLFontSelectionController controller;
    for (auto _ : state) {
        auto button = familyPopUp(controller);
        benchmark::DoNotOptimize(button->menu().get());
    }
}
BENCHMARK(BM_FontFamilyMenuBuild)->Unit(benchmark::kMillisecond);

// Opening the submenu again once the process's caches are warm.
void BM_MacOSFontsSubmenuOpening(benchmark::State& state)
{
    benchsupport::useTemporaryUserDefaults();
    DLFontSelectionController controller;
    auto button = familyPopUp(controller);
    const auto submenu = macOSFontsSubmenu(*button);
    if (!submenu) {
        state.SkipWithError("no macOS Fonts submenu");
        return;
    }
    int entries = 0;
    for (auto _ : state)
        entries = openSubmenu(submenu);
    state.counters["families"] = entries;
}
BENCHMARK(BM_MacOSFontsSubmenuOpening)->Unit(benchmark::kMillisecond);

} // namespace
