// The catalog grid (offscreen widgets): 1,000 tiles (a section title before
// every 50, library tiles of 100 × 140 and canvas tiles of mixed heights)
// reflowed by a change of the grid's width, every tile's view moving; and
// the flow layout's arithmetic alone for the same tiles.
// Goal: 1,000 tiles laid out within 0.5 ms.
#include "ui/sidebar/DLCatalogItemView.h"
#include "ui/sidebar/DLCatalogView.h"

#include <benchmark/benchmark.h>

namespace {

// Builds `count` tiles in a fixed order without randomness, so both benchmarks lay out the same
// mix. For 1,000 tiles that is 20 titles, 327 canvas tiles and 653 library tiles, each made with a
// null object.
std::vector<DLCatalogItemPtr> catalogBenchTiles(int count)
{
    std::vector<DLCatalogItemPtr> tiles;
    tiles.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString title = QStringLiteral("Tile %1").arg(i);
        // This test must come before the one for 3: indexes such as 0 and 150 divide by both, and
        // they have to become titles.
        if (i % 50 == 0)
            tiles.push_back(
                DLCatalogItem::catalogItemWithObject<DLTitleCatalogItem>(nullptr, title, platform::Size(1000, 50)));
        else if (i % 3 == 0)
            tiles.push_back(DLCatalogItem::catalogItemWithObject<DLCanvasCatalogItem>(
                nullptr, title, platform::Size(320, 40 + (i % 7) * 25)));
        else
            tiles.push_back(DLCatalogItem::catalogItemWithObject<DLLibraryCatalogItem>(nullptr, title,
                                                                                        platform::Size(100, 100)));
    }
    return tiles;
}

// Every editing callback does nothing, so the tile set stays the same however often the grid asks
// for it.
class CatalogBenchSource : public DLCatalogViewDataSource {
public:
    std::vector<DLCatalogItemPtr> tiles;
    std::vector<DLCatalogItemPtr> itemsForCatalogView(DLCatalogView&) override { return tiles; }
    void removeItems(const std::vector<DLCatalogItemPtr>&, DLCatalogView&) override {}
    void selectItem(const DLCatalogItemPtr&, DLCatalogView&) override {}
    void focusOnItem(const DLCatalogItemPtr&, DLCatalogView&) override {}
    void addTemporaryItems(const QStringList&, DLCatalogView&) override {}
    void removeTemporaryItemsFromCatalogView(DLCatalogView&) override {}
    void commitTemporaryItemsFromCatalogView(DLCatalogView&) override {}
    void addItemOfKind(const std::shared_ptr<DLAddCatalogItem>&, DLCatalogView&) override {}
    bool canAddSomeOfItems(const QStringList&, DLCatalogView&) override { return false; }
    QStringList pasteboardTypesForCatalogView(DLCatalogView&) override { return {}; }
};

// The grid made wider and narrower in turn: every row reflows.
void BM_CatalogGridReflow(benchmark::State& state)
{
    // Declared before the grid, which is given its plain address, so that it is destroyed after
    // the grid.
    CatalogBenchSource source;
    source.tiles = catalogBenchTiles(int(state.range(0)));
    DLCatalogView catalog(platform::Rect(0, 0, 800, 600));
    catalog.setDataSource(&source);
    // Loads the tiles ahead of the loop, keeping that cost out of the timing.
    catalog.reloadData();
    bool wide = false;
    for (auto _ : state) {
        // Flipped before use: the first pass goes from the initial 800 to 1000, so no pass sets
        // the width it already has.
        wide = !wide;
        catalog.setFrameSize(platform::Size(wide ? 1000 : 800, catalog.frame().size.height));
        benchmark::DoNotOptimize(catalog.frame());
    }
    // Reports tiles per second; 1,000 tiles in 0.5 ms would show as 2 million.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CatalogGridReflow)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CatalogFlowLayoutArithmetic(benchmark::State& state)
{
    const auto tiles = catalogBenchTiles(int(state.range(0)));
    std::vector<platform::Size> sizes;
    // Sizes are read from the tiles once, outside the timed loop, which then builds a new layout
    // at the constant width 800 on every pass.
    for (const auto& tile : tiles)
        sizes.push_back(tile->size());
    for (auto _ : state)
        benchmark::DoNotOptimize(DLCatalogFlowLayout(sizes, 800));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CatalogFlowLayoutArithmetic)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
