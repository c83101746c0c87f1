// The tile cache on a recording texture store: the render scale per display
// mode and zoom, which zoom changes re-render, tile order, the tiles an edit,
// a deletion (also among many graphics) or a group change touches, tiles
// dropped when scrolled out, the rendering pass (bitmaps equal to the canvas
// snapshot's, uploads in order, no store call when nothing waits) and a
// canvas change.

#include "RecordingTextureStore.h"
#include "RenderTestSupport.h"

#include "model/document/DLDocumentChanges.h"
#include "foundation/NRVNotificationCenter.h"
#include "render/DLCanvasRenderer.h"
#include "render/DLRegionManager.h"

#include <QThreadPool>

using platform::Color;
using platform::Rect;

namespace {

using TileList = std::vector<std::pair<int, int>>;

// Keeps the order the manager gave, so tests about tile order can compare the result as it is;
// tests that only care which tiles were touched sort it first.
TileList tilesOf(const std::vector<DLRegionPtr>& regions)
{
    TileList tiles;
    for (const auto& region : regions)
        tiles.emplace_back(region->column(), region->row());
    return tiles;
}

// Fixture with one cache on a recording store and a 2048 × 2048 canvas. In mode 0 at zoom 1 a tile
// covers 512 points, so the canvas has 4 × 4 tiles, columns and rows 0 to 3, and a point's tile is
// its coordinate divided by 512, rounded down. Most expected tile lists below rest on this.
class RegionManagerTest : public RenderTest {
protected:
    // The base goes first because the lines after it use its canvas. The cache is made, and the
    // observer registered, after step(), so the set-up of bounds and background is not forwarded
    // to the cache as a change.
    void SetUp() override
    {
        RenderTest::SetUp();
        canvas->setBounds(Rect(0, 0, 2048, 2048));
        canvas->setBackgroundColor(Color::colorWithSRGBRed(1, 1, 1));
        step();
        store = std::make_shared<RecordingTextureStore>();
        manager = std::make_unique<DLRegionManager>(store);
        manager->setCanvas(canvas);
        // A new cache starts in mode 2, where the scale follows the zoom. Mode 0 holds it at 1 for
        // zooms from 1 up, which keeps tiles at 512 points.
        manager->setDisplayMode(0);
        // Views forward every document change to their caches.
        NRVNotificationCenter::addObserver(observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                           [this](const NRVNotification& n) { manager->documentDidChange(n); });
    }

    // One request of the client, then one pass; answers the tiles the pass rendered.
    TileList requestAndRender(const Rect& rect, DLRegionManager::ClientKey key = 1)
    {
        // The order matters: the request creates missing tiles and tells the cache what this
        // client sees, and the waiting list has to be read before the pass, which empties it. An
        // empty answer therefore means that the request found all its tiles already drawn.
        lastRegions = manager->regionsInRect(rect, key);
        TileList rendered = waiting();
        DLRegionManager::renderRegionsOfManagers({manager.get()});
        return rendered;
    }
    TileList waiting() const
    {
        TileList tiles = tilesOf(manager->regionsWaitingForUpdate());
        // Pairs sort by column, then row, so expected lists are written in that order whatever
        // order the manager keeps its waiting tiles in.
        std::sort(tiles.begin(), tiles.end());
        return tiles;
    }
    // Both ends are included: square(0, 1) gives (0,0), (0,1), (1,0), (1,1), already in the order
    // waiting() sorts to.
    static TileList square(int from, int to)
    {
        TileList tiles;
        for (int c = from; c <= to; ++c)
            for (int r = from; r <= to; ++r)
                tiles.emplace_back(c, r);
        return tiles;
    }

    std::shared_ptr<RecordingTextureStore> store;
    std::unique_ptr<DLRegionManager> manager;
    // Declared after the manager, so it is destroyed before it; its callback uses the manager
    // through the captured fixture.
    NRVObserver observer;
    // Holds the whole answer to the latest request, in the manager's order, including tiles that
    // needed no drawing. The next requestAndRender() replaces it, so a test that compares across
    // requests copies it or takes the texture names first.
    std::vector<DLRegionPtr> lastRegions;
};

// Modes 0, 1 and 3 hold the scale at 1, 2 and 3 when the zoom is 1 or more, and take the zoom
// itself below that: mode 1 gives 2 at zoom 4 but 0.5 at zoom 0.5. Mode 2 takes the zoom
// throughout the table.
TEST_F(RegionManagerTest, ScaleFollowsDisplayModeAndZoom)
{
    struct Case {
        qint64 mode;
        double zoom, scale;
    } const cases[] = {
        {0, 4, 1}, {1, 4, 2}, {3, 4, 3}, {2, 4, 4}, {0, 1, 1}, {1, 1, 2},
        {0, 0.5, 0.5}, {1, 0.5, 0.5}, {3, 0.25, 0.25}, {2, 0.5, 0.5}, {2, 1.5, 1.5},
    };
    for (const Case& c : cases) {
        manager->setDisplayMode(c.mode);
        manager->setZoom(c.zoom);
        EXPECT_DOUBLE_EQ(manager->scale(), c.scale) << c.mode << " " << c.zoom;
    }
}

// Checks the values of a cache that has been given neither canvas nor mode. Passing no colour
// space returns it to sRGB instead of keeping the one set before.
TEST_F(RegionManagerTest, NewCacheShowsScreenDensityAndIsDirty)
{
    DLRegionManager fresh(store);
    EXPECT_EQ(fresh.displayMode(), 2);
    EXPECT_DOUBLE_EQ(fresh.zoom(), 1);
    EXPECT_TRUE(fresh.isCanvasDirty());
    EXPECT_EQ(fresh.windowColorSpace(), platform::ColorSpace::SRGB);
    fresh.setWindowColorSpace(platform::ColorSpace::DisplayP3);
    EXPECT_EQ(fresh.windowColorSpace(), platform::ColorSpace::DisplayP3);
    fresh.setWindowColorSpace(std::nullopt);
    EXPECT_EQ(fresh.windowColorSpace(), platform::ColorSpace::SRGB);
}

// Tiles are redrawn when the scale changes, not when the zoom does. In mode 0, going from 2 to 4
// leaves the scale at 1, while 0.8 to 1.2 moves it from 0.8 to 1. In mode 2 each real zoom change
// counts, and setting the same zoom again does not.
TEST_F(RegionManagerTest, ZoomChangesReRenderOnlyAcrossOnePixelPerPoint)
{
    struct Case {
        qint64 mode;
        double from, to;
        bool rerenders;
    } const cases[] = {
        {0, 2.0, 4.0, false}, {0, 0.5, 0.6, true}, {0, 0.8, 1.2, true}, {0, 1.2, 0.8, true},
        {1, 1.0, 3.0, false}, {3, 2.0, 1.0, false}, {2, 2.0, 4.0, true}, {2, 1.0, 1.5, true},
        {2, 2.0, 2.0, false}, {0, 0.5, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << ": " << c.from << " → " << c.to);
        manager->setDisplayMode(c.mode);
        manager->setZoom(c.from);
        const Rect visible(0, 0, 600, 600);
        requestAndRender(visible);
        // The cache must be settled before the zoom changes; otherwise tiles left waiting by the
        // new mode or the starting zoom would be counted as the work of the change under test.
        ASSERT_TRUE(requestAndRender(visible).empty()) << "a repeated request renders nothing";
        const auto before = lastRegions;
        manager->setZoom(c.to);
        const TileList rendered = requestAndRender(visible);
        if (c.rerenders) {
            // The expected tiles come from the new request because their number can change with
            // the scale: 600 points at 0.8 are 480 pixels, one tile, but at scale 1 they need two
            // columns and two rows.
            TileList all = tilesOf(lastRegions);
            std::sort(all.begin(), all.end());
            EXPECT_EQ(rendered, all);
        } else {
            EXPECT_TRUE(rendered.empty());
            EXPECT_EQ(tilesOf(lastRegions), tilesOf(before));
            for (size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ(lastRegions[i], before[i]) << "the same tile objects stay";
        }
    }
}

TEST_F(RegionManagerTest, TilesComeColumnByColumnFromTheLowest)
{
    manager->setZoom(1);
    // 513 reaches one point into the second column and row, so four tiles are needed. No pass runs
    // here: the tiles are still empty, yet each already has a texture, whose name is not 0 because
    // the recording store counts from 1.
    const auto regions = manager->regionsInRect(Rect(0, 0, 513, 513), 1);
    EXPECT_EQ(tilesOf(regions), (TileList{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    for (const auto& region : regions) {
        EXPECT_TRUE(region->isEmpty());
        EXPECT_TRUE(region->isVisited());
        EXPECT_NE(region->texture(), 0u);
    }
    EXPECT_EQ(regions[3]->pointDrawingRect(), Rect(512, 512, 512, 512));
    manager->setDisplayMode(1);
    // A tile is a fixed 512 pixels wide, and its rect in points is worked out from the manager's
    // present scale. Tile (1,1) thus goes from origin 512 and size 512 to origin 256 and size 256
    // without being requested again.
    EXPECT_EQ(regions[3]->pointDrawingRect(), Rect(256, 256, 256, 256)) << "the same tile covers less at 2x";
    // A rect beyond the canvas is cut to it; a maximum edge on a tile
    // boundary (the canvas's 2048, a tile's 512) ends in the tile before it:
    // no tile lies outside the rectangle.
    manager->setDisplayMode(0);
    // Traced examples: x from 1800 to 2700 is cut to 2048, and as that edge is a tile boundary
    // only column 3 remains. x from 1023.5 to 1024.5 straddles the boundary at 1024 and needs
    // columns 1 and 2, while its height of 1024 ends exactly after row 1.
    struct Case {
        Rect rect;
        TileList tiles;
    } const cases[] = {
        {Rect(0, 0, 512, 512), {{0, 0}}},
        {Rect(1800, -300, 900, 400), {{3, 0}}},
        {Rect(1800, 10, 100, 90), {{3, 0}}},
        {Rect(1023.5, 0, 1, 1024), {{1, 0}, {1, 1}, {2, 0}, {2, 1}}},
        {Rect(512, 512, 0.25, 0.25), {{1, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tilesOf(manager->regionsInRect(c.rect, 1)), c.tiles) << c.rect.minX() << ", " << c.rect.minY();
    manager->setDisplayMode(1);
    manager->setZoom(2);
    EXPECT_EQ(manager->regionsInRect(Rect(0, 0, 2048, 1536), 1).size(), 8u * 6u)
        << "a 2048 × 1536-point view at 2x takes 48 tiles of 256 points";
}

TEST_F(RegionManagerTest, PassRendersTheSnapshotIntoEveryWaitingTile)
{
    // The rectangle spans 500 to 530 both ways and so crosses the boundary at 512 in both
    // directions; each of the four tiles holds a piece of it, and a wrongly placed tile would show
    // in its pixels.
    auto shape = rectangle(Rect(500, 500, 30, 30));
    shape->setFill(color(QStringLiteral("Ink"), Color::colorWithSRGBRed(0.1, 0.2, 0.3)));
    step();
    manager->setWindowColorSpace(platform::ColorSpace::DisplayP3);
    // Clears the call log and the upload list only. The store's images and live names stay, so
    // images can still hold bitmaps from earlier passes.
    store->forget();
    const auto regions = manager->regionsInRect(Rect(0, 0, 600, 600), 1);
    DLRegionManager::renderRegionsOfManagers({manager.get()});
    ASSERT_EQ(store->uploads.size(), 4u);
    EXPECT_EQ(store->calls.back(), QStringLiteral("finish"));
    // The store is waited for once per pass, after the last upload, not once per tile.
    EXPECT_EQ(store->calls.count(QStringLiteral("finish")), 1);
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
    for (const auto& region : regions) {
        EXPECT_FALSE(region->isEmpty());
        // The reference is drawn straight from a renderer of the same canvas, with the tile's own
        // rect, scale 1 and the window's colour space, so any difference comes from how the pass
        // prepares a tile.
        const platform::Bitmap expected =
            renderer->bitmapForRect(region->pointDrawingRect(), 1, 3, platform::ColorSpace::DisplayP3);
        ASSERT_TRUE(store->images.count(region->texture()));
        const platform::Bitmap& uploaded = store->images[region->texture()];
        EXPECT_EQ(uploaded.width(), 512);
        EXPECT_EQ(uploaded.colorSpace(), platform::ColorSpace::DisplayP3);
        EXPECT_TRUE(uploaded.hasSamePixels(expected)) << region->column() << "," << region->row();
    }
    // Outline mode renders the background alone.
    document->setDrawOutlinesOnly(true);
    // step() lets the document's change reach the cache through the observer. The zoom of 0.5 then
    // changes the scale, so the tiles are drawn again in any case.
    step();
    manager->setZoom(0.5);
    requestAndRender(Rect(0, 0, 600, 600));
    EXPECT_TRUE(manager->drawOutlinesOnly());
    // At 0.5 the first tile covers 1024 points and so contains the whole rectangle at 500; the
    // comparison with a background-only bitmap would fail if the rectangle were still drawn.
    const auto tile = lastRegions.front();
    EXPECT_TRUE(store->images[tile->texture()].hasSamePixels(
        DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(tile->pointDrawingRect(), 0.5, 1, platform::ColorSpace::DisplayP3)));
}

// A tile reaching beyond its canvas keeps the part of its square the canvas
// covers (with a margin, in whole blocks), anchored at the square's lower-left
// corner, and that part has the pixels of the whole square drawn there:
// gradients, shadows and images crossing the part's edges included.
TEST_F(RegionManagerTest, TilesKeepThePartOfTheirSquareTheCanvasCovers)
{
    canvas->setBounds(Rect(0, 0, 700, 300));
    canvas->setBackgroundColor(Color::colorWithSRGBRed(0.9, 0.85, 0.7, 0.6));
    // The shapes are placed to cross edges: the gradient runs over the tile boundary at 512 and
    // the canvas edge at 700, the shadowed one over the right and top edges, and the image over
    // the top edge at 300. The translucent background makes double or missing painting visible as
    // well.
    auto wide = rectangle(Rect(480, 20, 300, 150));
    wide->setFill(gradient(QStringLiteral("Sky"), color(QStringLiteral("From"), Color::colorWithSRGBRed(0.1, 0.3, 0.9)),
                           color(QStringLiteral("To"), Color::colorWithSRGBRed(1, 0.5, 0.2, 0.4))));
    auto shaded = rectangle(Rect(600, 240, 120, 80));
    shaded->setFill(color(QStringLiteral("Ink"), Color::colorWithSRGBRed(0.2, 0.6, 0.3)));
    shaded->setFillOuterShadow(shadow(QStringLiteral("Drop"), color(QStringLiteral("Dark"), Color::colorWithSRGBRed(0, 0, 0, 0.7)),
                             6, -6, 12));
    auto picture = rectangle(Rect(20, 250, 100, 100));
    picture->setFill(checkerImage(QStringLiteral("Checker"), 64));
    step();
    // A part's side is the covered pixels plus a margin of 16, rounded up to a multiple of 64 and
    // capped at 512. For example 376 + 16 = 392 gives 448, 88 + 16 = 104 gives 128, and 450 + 16 =
    // 466 gives the full 512. The lists name chosen tiles, not every tile of the request.
    struct Case {
        qint64 mode;
        double zoom;
        // Tile (column, row) → its part.
        std::vector<std::pair<std::pair<int, int>, QSize>> parts;
    } const cases[] = {
        // 700 × 300 pixels: the second column covers 188 (+16) → 256, the row 300 (+16) → 320.
        {0, 1, {{{0, 0}, QSize(512, 320)}, {{1, 0}, QSize(256, 320)}}},
        // A quarter: 175 × 75 pixels.
        {2, 0.25, {{{0, 0}, QSize(192, 128)}}},
        // 2×: 1400 × 600; the third column covers 376, the second row 88.
        {1, 1, {{{0, 0}, QSize(512, 512)}, {{1, 1}, QSize(512, 128)}, {{2, 0}, QSize(448, 512)},
                {{2, 1}, QSize(448, 128)}}},
        // 1050 × 450: the third column covers 26 → one block; the row 450 + 16 → the whole square.
        {2, 1.5, {{{2, 0}, QSize(64, 512)}, {{0, 0}, QSize(512, 512)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " zoom " << c.zoom);
        manager->setDisplayMode(c.mode);
        manager->setZoom(c.zoom);
        store->forget();
        requestAndRender(Rect(0, 0, 700, 300));
        const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
        for (const auto& [tile, part] : c.parts) {
            // Looked up by column and row because the lists are neither complete nor in request
            // order. The assertion that follows must stop the test when nothing is found, since
            // the iterator is dereferenced next.
            const auto region = std::find_if(lastRegions.begin(), lastRegions.end(), [&](const DLRegionPtr& r) {
                return r->column() == tile.first && r->row() == tile.second;
            });
            ASSERT_NE(region, lastRegions.end()) << tile.first << "," << tile.second;
            EXPECT_EQ((*region)->pixelPart(), part) << tile.first << "," << tile.second;
            ASSERT_TRUE(store->images.count((*region)->texture()));
            const platform::Bitmap& uploaded = store->images[(*region)->texture()];
            EXPECT_EQ(QSize(uploaded.width(), uploaded.height()), part);
            // The tile keeps its bitmap after the upload, and shares the pixels with the uploaded
            // one instead of holding a second copy.
            EXPECT_TRUE((*region)->bitmap() && (*region)->bitmap()->sharesPixelsWith(uploaded));
            // pointDrawingRect() still describes the full square even when the bitmap is smaller.
            // The reference is therefore drawn whole and then cut to its lower-left part.
            const platform::Bitmap whole = renderer->bitmapForRect((*region)->pointDrawingRect(), manager->scale(), 3,
                                                                   manager->windowColorSpace());
            EXPECT_TRUE(uploaded.hasSamePixels(testsupport::lowerLeftPart(whole, part.width(), part.height())))
                << tile.first << "," << tile.second;
        }
    }
}

TEST_F(RegionManagerTest, PassWithNothingToDrawMakesNoSnapshotAndTheNextDrawsTheModelOfNow)
{
    // The shape stays in tile (2,2) through both moves: 1100, 1300 and 1400 all lie between 1024
    // and 1536. The corner tile (0,0) is never touched by it.
    auto shape = rectangle(Rect(1100, 1100, 50, 50));
    shape->setFill(color(QStringLiteral("Ink"), Color::colorWithSRGBRed(0.9, 0.1, 0.1)));
    step();
    const Rect corner(0, 0, 100, 100);
    requestAndRender(corner);
    ASSERT_TRUE(manager->canvasRenderer());
    // A change far from the one tile asked for: nothing to draw, so no
    // snapshot of the changed canvas is made, and the old one is let go.
    shape->setAnchorX(1300);
    step();
    EXPECT_TRUE(requestAndRender(corner).empty());
    EXPECT_FALSE(manager->canvasRenderer());
    // The canvas must hold no renderer either; otherwise the pass would have made a snapshot of
    // the changed canvas without needing one.
    EXPECT_FALSE(canvas->cachedRenderer());
    // Tiles drawn later show the canvas as it is then.
    shape->setAnchorY(1400);
    step();
    store->forget();
    // Fifteen tiles are new here, while the corner tile keeps its bitmap from the first pass. That
    // bitmap is compared too, since forget() leaves the images, and it must still match because
    // nothing changed under it.
    requestAndRender(Rect(0, 0, 2048, 2048));
    ASSERT_FALSE(store->images.empty());
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
    for (const auto& region : lastRegions) {
        const auto uploaded = store->images.find(region->texture());
        if (uploaded == store->images.end())
            continue;
        EXPECT_TRUE(uploaded->second.hasSamePixels(
            renderer->bitmapForRect(region->pointDrawingRect(), manager->scale(), 3, manager->windowColorSpace())))
            << region->column() << "," << region->row();
    }
}

// A cache named twice in one pass draws its tiles once, from its snapshot.
TEST_F(RegionManagerTest, CacheNamedTwiceInAPassDrawsItsTilesFromItsSnapshot)
{
    auto shape = rectangle(Rect(500, 500, 30, 30));
    shape->setFill(color(QStringLiteral("Ink"), Color::colorWithSRGBRed(0.1, 0.2, 0.3)));
    step();
    store->forget();
    const auto regions = manager->regionsInRect(Rect(0, 0, 600, 600), 1);
    DLRegionManager::renderRegionsOfManagers({manager.get(), manager.get()});
    // A pass with nothing to draw lets a cache's snapshot go, as the test before this shows. Being
    // named a second time must not have that effect on a cache whose tiles were just drawn.
    EXPECT_TRUE(manager->canvasRenderer());
    // 600 points need 2 × 2 tiles; drawing them once per mention would give eight uploads.
    ASSERT_EQ(store->uploads.size(), 4u);
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*canvas);
    for (const auto& region : regions) {
        ASSERT_TRUE(store->images.count(region->texture()));
        EXPECT_TRUE(store->images[region->texture()].hasSamePixels(
            renderer->bitmapForRect(region->pointDrawingRect(), manager->scale(), 3, manager->windowColorSpace())))
            << region->column() << "," << region->row();
    }
}

TEST_F(RegionManagerTest, EditReRendersTilesUnderOldAndNewRect)
{
    auto shape = rectangle(Rect(100, 100, 50, 50));
    const Rect visible(0, 0, 2048, 2048);
    requestAndRender(visible);
    ASSERT_TRUE(requestAndRender(visible).empty());
    // Both anchors move before one step(), so the cache sees a single move from (100, 100) to
    // (1100, 1600), tile (0,0) to tile (2,3). The place in between, at (1100, 100), was never
    // drawn and its tile (2,0) must not appear.
    shape->setAnchorX(1100);
    shape->setAnchorY(1600);
    step();
    EXPECT_EQ(requestAndRender(visible), (TileList{{0, 0}, {2, 3}}));
    // Across a tile boundary: both tiles under the new rect, and the old one.
    shape->setAnchorX(1000);
    step();
    // The new rect runs from 1000 to 1050 and crosses 1024, so it needs columns 1 and 2. The old
    // rect lay in column 2, which is why that tile is listed only once.
    EXPECT_EQ(requestAndRender(visible), (TileList{{1, 3}, {2, 3}}));
}

// When the change arrives the graphic is no longer in the canvas, so its tile has to come from the
// rect the cache recorded while it was there: 1400 / 512 gives column 2, and 300 gives row 0.
TEST_F(RegionManagerTest, DeletedGraphicDirtiesWhereItWas)
{
    auto shape = rectangle(Rect(1400, 300, 50, 50));
    const Rect visible(0, 0, 2048, 2048);
    requestAndRender(visible);
    canvas->rootGroup()->removeGraphics(DLObjectSet<DLGraphic>{shape});
    step();
    EXPECT_EQ(requestAndRender(visible), (TileList{{2, 0}}));
}

TEST_F(RegionManagerTest, AmongManyGraphicsEachRemovalOrEditDirtiesItsOwnOldPlace)
{
    // One rectangle in each of the 16 tiles, each alone in a plain group (a
    // removal then touches no sibling), made in an order unlike their tiles'
    // (the cache records the graphics by key, not by place): removing some,
    // or moving some, re-renders their old tiles (and the new ones), and no
    // other; those of the first and the last made count as the others.
    std::vector<std::shared_ptr<DLRectangle>> shapes;
    std::vector<std::shared_ptr<DLGroup>> groups;
    std::vector<std::pair<int, int>> tiles;
    for (int k = 0; k < 16; ++k) {
        // 5 and 16 share no factor, so k * 5 modulo 16 takes each value from 0 to 15 once and each
        // shape gets its own tile. For k = 7 the value is 35 % 16 = 3, which is column 0, row 3;
        // for k = 1 it is 5, column 1, row 1.
        const int column = (k * 5) % 16 / 4, row = (k * 5) % 4;
        groups.push_back(newGroup());
        shapes.push_back(rectangle(Rect(column * 512 + 100, row * 512 + 100, 50, 50), groups.back()));
        tiles.emplace_back(column, row);
    }
    const Rect visible(0, 0, 2048, 2048);
    // Moved one tile to the right (to the left from the last column).
    const auto movedTile = [&](int k) {
        const auto [column, row] = tiles[size_t(k)];
        return std::make_pair(column == 3 ? 2 : column + 1, row);
    };
    struct Case {
        bool remove;
        std::vector<int> shapes;
    };
    // The cases run in order on the same shapes and build on each other: shape 1 is moved by the
    // fourth case and removed by the last. A removed shape must not be named again later.
    const std::vector<Case> cases = {{true, {0}},         {true, {15}},     {true, {7}},
                                     {false, {1, 14}},    {false, {10}},    {true, {3, 4, 5}},
                                     {true, {1, 2, 6, 9}}, {false, {8, 11, 12}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.remove ? "removing " : "moving ") << c.shapes.size() << " from "
                                        << c.shapes.front());
        requestAndRender(visible);
        ASSERT_TRUE(requestAndRender(visible).empty());
        TileList expected;
        for (int k : c.shapes) {
            expected.push_back(tiles[size_t(k)]);
            if (c.remove) {
                groups[size_t(k)]->removeGraphics(DLObjectSet<DLGraphic>{shapes[size_t(k)]});
            } else {
                expected.push_back(movedTile(k));
                const int columns = movedTile(k).first - tiles[size_t(k)].first;
                shapes[size_t(k)]->setAnchorX(shapes[size_t(k)]->anchorX() + columns * 512);
                // Must come after the other uses of movedTile(), which reads this entry: updating
                // it earlier would make the expected tile and the distance refer to a second move.
                tiles[size_t(k)] = movedTile(k);
            }
        }
        // One step for all shapes of the case, so their edits are handled together before the next
        // request.
        step();
        std::sort(expected.begin(), expected.end());
        // Shapes can trade places. In the last case shape 8 goes from (2,0) to (3,0) and shape 12
        // from (3,0) to (2,0), so both tiles are listed twice, but a tile waits only once.
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(requestAndRender(visible), expected);
    }
}

TEST_F(RegionManagerTest, GroupAddsItsRectOnlyWithShadowOrWholeCanvasBlend)
{
    auto group = newGroup();
    auto child = rectangle(Rect(1100, 1100, 50, 50), group);
    const Rect visible(0, 0, 2048, 2048);
    requestAndRender(visible);
    // Reports a change of the group alone, handed straight to the cache. A real edit made through
    // the document could also report the child, whose own tile would then hide what the group
    // contributes.
    auto groupChanged = [&] {
        auto changes = DLDocumentChanges::documentChanges();
        changes->mutableGraphicsWithChangedAppearanceInCanvases().addGraphic(canvas->key(), group);
        NRVNotification notification;
        notification.userInfo.insert(QStringLiteral("changes"), platform::Value(changes));
        manager->documentDidChange(notification);
        return requestAndRender(visible);
    };
    EXPECT_TRUE(groupChanged().empty()) << "a plain group leaves it to its children";
    group->setShadow(shadow(QStringLiteral("Drop"), color(QStringLiteral("Shade"), Color::colorWithSRGBRed(0, 0, 0)),
                            0, 0, 4));
    step();
    // Draws whatever the real shadow edit made dirty, so that the next answer is due to the
    // handmade change only. The same is done after the blend mode is set.
    requestAndRender(visible);
    EXPECT_EQ(groupChanged(), (TileList{{2, 2}}));
    // The shadow is removed first, so the result for the blend mode cannot come from the shadow's
    // rule.
    group->setShadow(document->library()->nullItem());
    group->setBlendMode(17); // copy: reaches the whole canvas
    step();
    requestAndRender(visible);
    EXPECT_EQ(groupChanged(), square(0, 3)) << "every tile of the client up to the canvas edge";
    // The root group never counts.
    auto changes = DLDocumentChanges::documentChanges();
    // Checked while nothing else waits: the root group is reported in the same way as the group
    // above, but adds no rect of its own.
    changes->mutableGraphicsWithChangedAppearanceInCanvases().addGraphic(canvas->key(), canvas->rootGroup());
    NRVNotification notification;
    notification.userInfo.insert(QStringLiteral("changes"), platform::Value(changes));
    manager->documentDidChange(notification);
    EXPECT_TRUE(requestAndRender(visible).empty());
    (void)child;
}

TEST_F(RegionManagerTest, WholeContentChangeReRendersEveryTileOfTheClient)
{
    requestAndRender(Rect(0, 0, 700, 700), 2);
    requestAndRender(Rect(0, 0, 600, 600), 1);
    auto changes = DLDocumentChanges::documentChanges();
    changes->mutableCanvasesWithChangedEntireContent().insert(canvas);
    NRVNotification notification;
    notification.userInfo.insert(QStringLiteral("changes"), platform::Value(changes));
    manager->documentDidChange(notification);
    // The change sets the flag at once, without drawing. It stays set until the client's next
    // request and pass have dealt with its tiles.
    EXPECT_TRUE(manager->isCanvasDirty());
    EXPECT_EQ(requestAndRender(Rect(0, 0, 600, 600), 1), square(0, 1)) << "only the requesting client's tiles";
    EXPECT_FALSE(manager->isCanvasDirty());
}

TEST_F(RegionManagerTest, ScrolledOutTilesAreDroppedAndComeBackEmpty)
{
    requestAndRender(Rect(0, 0, 100, 100));
    // The name is taken now because the next request replaces lastRegions.
    const quint32 first = lastRegions.front()->texture();
    requestAndRender(Rect(1100, 1100, 100, 100));
    EXPECT_EQ(tilesOf(lastRegions), (TileList{{2, 2}}));
    EXPECT_EQ(manager->regions().size(), 1u);
    EXPECT_FALSE(store->live.count(first)) << "the dropped tile deleted its texture";
    EXPECT_TRUE(store->calls.contains(QStringLiteral("destroy %1").arg(first)));
    // Another client keeps its tiles alive.
    requestAndRender(Rect(0, 0, 100, 100), 2);
    EXPECT_EQ(manager->regions().size(), 2u);
    // Client 1's tile (2,2) outlived the request of client 2 and kept its content, so repeating
    // the request draws nothing. Each client's rect counts until that client asks for another.
    EXPECT_EQ(requestAndRender(Rect(1100, 1100, 100, 100)), TileList{});
    // Back in view after every client left: a new, empty tile.
    requestAndRender(Rect(1100, 1100, 100, 100), 2);
    EXPECT_EQ(requestAndRender(Rect(0, 0, 100, 100), 1), (TileList{{0, 0}}));
    EXPECT_NE(lastRegions.front()->texture(), first) << "with a new texture";
}

TEST_F(RegionManagerTest, PassWithNothingWaitingCallsNoStore)
{
    requestAndRender(Rect(0, 0, 600, 600));
    store->forget();
    // This cache has a canvas but no client request, hence no tiles. It shares the store, so a
    // texture made too early or a needless wait on its behalf would show up in the same log.
    DLRegionManager other(store);
    other.setCanvas(canvas);
    DLRegionManager::renderRegionsOfManagers({});
    manager->regionsInRect(Rect(0, 0, 600, 600), 1);
    DLRegionManager::renderRegionsOfManagers({manager.get(), &other});
    EXPECT_TRUE(store->calls.isEmpty()) << store->calls.join(QStringLiteral(", ")).toStdString();
}

TEST_F(RegionManagerTest, PassUploadsInListOrderAcrossCaches)
{
    auto secondStore = std::make_shared<RecordingTextureStore>();
    // Starts the second store's names at 100, so they cannot be mistaken for those of the first.
    secondStore->nextName = 100;
    DLRegionManager other(secondStore);
    other.setCanvas(canvas);
    other.setDisplayMode(0);
    const auto mine = manager->regionsInRect(Rect(0, 0, 600, 100), 1);
    const auto theirs = other.regionsInRect(Rect(0, 0, 100, 600), 1);
    // Has to follow the requests, since they already logged the creation of the textures.
    store->forget();
    secondStore->forget();
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    DLRegionManager::renderRegionsOfManagers({manager.get(), &other}, &pool);
    // Each cache has two tiles, one pair side by side and the other one above the other. Two
    // uploads and one finish per store make 3 + 3 = 6 calls, and the wait comes last in each store
    // even though a pool of three threads is passed in.
    EXPECT_EQ(store->calls.size() + secondStore->calls.size(), 6);
    EXPECT_EQ(store->calls.back(), QStringLiteral("finish"));
    EXPECT_EQ(secondStore->calls.back(), QStringLiteral("finish"));
    EXPECT_EQ(store->uploads.size(), 2u);
    EXPECT_EQ(secondStore->uploads.size(), 2u);
}

// Setting the canvas the cache already has is not a shortcut: tiles, client rects and the recorded
// rects of graphics are all discarded. As the store never hands out a name twice, a name outside
// the old set proves that a texture is new.
TEST_F(RegionManagerTest, SetCanvasStartsAfresh)
{
    requestAndRender(Rect(0, 0, 600, 600));
    const auto before = lastRegions;
    std::set<quint32> oldNames;
    for (const auto& r : before)
        oldNames.insert(r->texture());
    manager->setCanvas(canvas);
    EXPECT_TRUE(manager->regions().empty());
    EXPECT_TRUE(manager->clientRects().empty());
    EXPECT_TRUE(manager->oldCleanedGraphicDrawingRects().empty());
    const TileList rendered = requestAndRender(Rect(0, 0, 600, 600));
    EXPECT_EQ(rendered, square(0, 1));
    for (const auto& r : lastRegions)
        EXPECT_FALSE(oldNames.count(r->texture())) << "a new texture for every tile";
}

TEST_F(RegionManagerTest, DamagedClientRectsCreateNoTiles)
{
    const double nan = std::nan("");
    manager->setZoom(1);
    // One rect has a NaN origin and the other a NaN size; both must give an empty answer instead
    // of a tile index computed from NaN.
    for (const Rect& rect : {Rect(nan, 0, 100, 100), Rect(0, 0, nan, nan)})
        EXPECT_TRUE(manager->regionsInRect(rect, 1).empty());
    // A tiny zoom on a huge canvas stays within reach; a scale far beyond the limits is refused.
    canvas->setBounds(Rect(0, 0, 1e7, 1e7));
    step();
    // Mode 2 is needed for the scale to reach 64; mode 0 would hold it at 1. The request would
    // then span 1e7 × 64 / 512 = 1,250,000 tiles per side, and it is refused as a whole, leaving
    // no tile behind.
    manager->setDisplayMode(2);
    manager->setZoom(64);
    EXPECT_TRUE(manager->regionsInRect(Rect(0, 0, 1e7, 1e7), 1).empty());
    EXPECT_TRUE(manager->regions().empty());
}

} // namespace
