// The library sidebar's handling of a document change (offscreen widgets):
// an animated structure update of a 1,000-colour section (a derived colour
// and a basic colour come and go, every other colour stays), the first
// animated showing of 1,000 colours, and one renamed colour or gradient.
// The library is changed outside the timing; only the sidebar's handling of
// the change record is timed.
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "platform/Services.h"
#include "support/BenchSupport.h"
#include "ui/library/DLLibrarySidebarViewController.h"

#include <benchmark/benchmark.h>

namespace {

struct SidebarBench {
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::unique_ptr<platform::ServicesScope> scope;
    std::shared_ptr<DLDocument> document = benchsupport::newDocument();
    DLLibrary& library = *document->library();
    DLLibrarySidebarViewController sidebar;

    explicit SidebarBench(int colors)
    {
        platform::Services services;
        services.clock = clock;
        scope = std::make_unique<platform::ServicesScope>(services);
        document->beginChanges();
        std::shared_ptr<DLColor> root;
        for (int i = 0; i < colors; ++i) {
            auto color = library.addColorWithName(QStringLiteral("c%1").arg(i),
                                                  platform::Color::colorWithHue(i / double(colors), 0.6, 0.8));
            // Every fifth colour starts a family of four derived colours.
            if (i % 5 == 0)
                root = color;
            else
                color->setParentColor(root);
        }
        library.addGradientWithName(QStringLiteral("g"), library.blackColor(), library.whiteColor());
        document->endChanges();
        // The sidebar does not observe this document: the benchmark hands
        // it the change records itself.
        sidebar.loadView();
        sidebar.setDocument(document);
    }
    void showAll()
    {
        for (int s = 0; s < DLLibraryOutlineSectionCount; ++s)
            sidebar.outlineView(DLLibrarySection(s))->reloadData();
    }
    void structureChanged()
    {
        clock->advance(1);
        auto changes = DLDocumentChanges::documentChanges();
        changes->mutableLibraryClassesWithChangedStructure().insert(DLColor::staticClassInfo().name());
        changes->setLibraryChangedColorsHierarchy(true);
        sidebar.documentDidChange(*changes);
    }
};

void BM_LibrarySidebarStructureUpdate(benchmark::State& state)
{
    SidebarBench bench(int(state.range(0)));
    bench.showAll();
    const auto colors = bench.library.colors();
    const auto parent = colors[colors.size() / 2 - colors.size() / 2 % 5];
    bool added = false;
    std::shared_ptr<DLColor> derived, basic;
    for (auto _ : state) {
        state.PauseTiming();
        bench.document->beginChanges();
        if (!added) {
            derived = bench.library.addColorWithName(QStringLiteral("new derived"), platform::Color::redColor());
            derived->setParentColor(parent);
            basic = bench.library.addColorWithName(QStringLiteral("new basic"), platform::Color::blueColor());
        } else {
            bench.library.removeLibraryItem(derived);
            bench.library.removeLibraryItem(basic);
        }
        bench.document->endChanges();
        added = !added;
        state.ResumeTiming();
        bench.structureChanged();
    }
    const auto* view = bench.sidebar.outlineView(DLLibrarySection::Colors);
    if (view->numberOfRows() != qsizetype(bench.library.colors().size()))
        state.SkipWithError("the outline does not show the library");
}
BENCHMARK(BM_LibrarySidebarStructureUpdate)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LibrarySidebarFirstShowing(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<SidebarBench>(int(state.range(0)));
        state.ResumeTiming();
        // An empty view animates every colour in.
        bench->structureChanged();
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibrarySidebarFirstShowing)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LibrarySidebarRename(benchmark::State& state)
{
    SidebarBench bench(1000);
    bench.showAll();
    const std::shared_ptr<DLLibraryItem> item =
        state.range(0) == 0 ? std::shared_ptr<DLLibraryItem>(bench.library.colors()[500])
                            : std::shared_ptr<DLLibraryItem>(bench.library.gradients().front());
    item->setName(QStringLiteral("renamed"));
    auto changes = DLDocumentChanges::documentChanges();
    changes->mutableLibraryItemsWithChangedName().insert(item);
    for (auto _ : state)
        bench.sidebar.documentDidChange(*changes);
}
// 0: a colour row, 1: a gradient row.
BENCHMARK(BM_LibrarySidebarRename)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
