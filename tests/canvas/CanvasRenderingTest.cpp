// What the canvas view shows: tiles of each canvas clipped to it, in the
// order that puts selected canvases on top, at the density of the display
// mode, with the interface overlay (frames, names, grid, rubber band) over
// them, at the screen's scale. Frames are composed offscreen from the raster
// store.

#include "CanvasViewHarness.h"

#include "artwork/DLStyle.h"
#include "canvas/DLCanvasFrame.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "render/DLCanvasRenderer.h"
#include "render/DLRegionManager.h"
#include "support/PixelTestSupport.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QImage>
#include <QRegion>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

struct Rgba {
    int r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

Rgba rgbaAt(const platform::Bitmap& bitmap, int x, int y)
{
    const uint32_t p = bitmap.pixelPremultiplied(x, y);
    return Rgba{int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), int(p >> 24)};
}

class CanvasRenderingTest : public CanvasViewHarness {
protected:
    CanvasRenderingTest() { followsDocument = true; }
    void prepareDocument() override
    {
        firstCanvas()->setBounds(Rect(0, 0, 200, 100));
        // Graphics are placed from the canvas's lower-left corner.
        firstCanvas()->setOrigin(Point{0, 0});
        firstCanvas()->setBackgroundColor(platform::Color::colorWithSRGBRed(1, 0, 0));
    }
    DLCanvasView* makeView() override { return scaled = new ScaledView(Rect(0, 0, 800, 600)); }

    std::shared_ptr<DLColor> colour(const QString& name, const platform::Color& value)
    {
        auto item = DLColor::colorWithName(name, value);
        document->library()->addLibraryItem(item);
        return item;
    }
    std::shared_ptr<DLOval> oval(const std::shared_ptr<DLCanvas>& canvas, const Rect& frame,
                                 const std::shared_ptr<DLColor>& fill)
    {
        auto shape = DLGraphic::graphicWithCanvas<DLOval>(canvas);
        canvas->rootGroup()->addGraphic(shape);
        shape->setAnchorX(frame.origin.x);
        shape->setAnchorY(frame.origin.y);
        shape->setX(0);
        shape->setY(0);
        shape->setWidth(frame.width());
        shape->setHeight(frame.height());
        shape->setFill(fill);
        shape->setStrokeColor(document->library()->nullItem());
        return shape;
    }
    // Shows the desk at a zoom with a desk point in the middle, tiles rendered.
    void show(double zoom, Point deskPoint)
    {
        // What came before is one change, passed on to the view.
        document->undoManager().endAutomaticGrouping();
        view->setTargetZoom(zoom);
        view->setZoom(zoom);
        const Rect d = desk->bounds();
        view->setOffset(Point{deskPoint.x - d.minX(), deskPoint.y - d.minY()});
        view->scrollToOffset();
        view->refresh();
    }
    // The frame's pixel under a view point.
    Rgba frameAt(const platform::Bitmap& frame, Point viewPoint) const
    {
        const Rect visible = view->visibleRect();
        const double s = frame.width() / visible.width();
        const int x = int(std::floor((viewPoint.x - visible.minX()) * s));
        const int y = frame.height() - 1 - int(std::floor((viewPoint.y - visible.minY()) * s));
        return rgbaAt(frame, x, y);
    }
    Point viewPointOf(const std::shared_ptr<DLCanvas>& canvas, Point canvasPoint) const
    {
        return view->viewPointForModelPoint(canvasPoint, canvas.get());
    }

    // A view on a screen whose scale factor the test chooses.
    class ScaledView : public DLCanvasView {
    public:
        using DLCanvasView::DLCanvasView;
        double backingScaleFactor() const override { return scale; }
        double scale = 1;
    };
    ScaledView* scaled = nullptr;

    static constexpr Rgba kRed{255, 0, 0, 255};
    static constexpr Rgba kGreen{0, 255, 0, 255};
    static constexpr Rgba kBlue{0, 0, 255, 255};
    static constexpr Rgba kDesk{250, 250, 250, 255};
};

TEST_F(CanvasRenderingTest, TilesShowTheCanvasClippedToIt)
{
    // The oval runs past the canvas's right edge; the tile holds it whole.
    oval(firstCanvas(), Rect(150, 20, 100, 60), colour(QStringLiteral("Green"), platform::Color::colorWithSRGBRed(0, 1, 0)));
    show(1, Point{100, 50});
    const platform::Bitmap frame = view->renderFrame();
    ASSERT_EQ(frame.width(), 800);
    ASSERT_EQ(frame.height(), 600);
    struct Case {
        Point canvasPoint;
        Rgba expected;
        const char* what;
    };
    for (const Case& c : {Case{Point{20, 50}, kRed, "the canvas's background"},
                          Case{Point{190, 50}, kGreen, "the oval inside the canvas"},
                          Case{Point{230, 50}, kDesk, "the oval beyond the canvas edge: clipped"},
                          Case{Point{100, -30}, kDesk, "below the canvas"}}) {
        EXPECT_EQ(frameAt(frame, viewPointOf(firstCanvas(), c.canvasPoint)), c.expected) << c.what;
    }
    // The scissor box is the canvas's rect in pixels.
    const DLCanvasFrame described = view->frameForVisibleRect();
    ASSERT_EQ(described.canvases.size(), 1u);
    const Rect shown = view->viewRectForModelRect(Rect(0, 0, 200, 100), firstCanvas().get());
    const Rect visible = view->visibleRect();
    EXPECT_EQ(described.canvases[0].scissor,
              QRect(int(shown.minX() - visible.minX()), int(shown.minY() - visible.minY()), 200, 100));
}

// A tile that keeps only the lower-left part of its square composes, inside
// its canvas's scissor box, as the whole square would: the same bytes at one
// to one, magnified (nearest and bilinear) and minified. At a scale whose
// inverse cairo's fixed-point matrix cannot hold, a pixel centre lying on the
// edge between two texels may go to either (both are as near), and bilinear
// weights round within one step.
TEST(CanvasFrameCompositing, ATilesPartComposesAsItsWholeSquareInsideTheCanvasBox)
{
    // The canvas covers 150 × 90 pixels of the square; beyond it (never
    // shown) the whole square holds other pixels.
    platform::Bitmap whole(512, 512, true);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const bool canvas = x < 150 && y >= 512 - 90;
            whole.setPixelPremultiplied(x, y, canvas ? 0xFF000000u | uint32_t(x * 37 % 256) << 16
                                                           | uint32_t(y * 11 % 256) << 8 | uint32_t((x ^ y) & 0xFF)
                                                     : 0x80402010u);
        }
    const platform::Bitmap part = testsupport::lowerLeftPart(whole, 192, 128);
    struct Case {
        double scale;
        bool linear;
        bool exact;
    } const cases[] = {{1, false, true},  {4, false, true},   {4, true, true},
                       {0.4, false, true}, {1.5, false, false}, {2.75, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << (c.linear ? " linear" : ""));
        DLCanvasFrame frame;
        frame.pixelsWide = 400;
        frame.pixelsHigh = 300;
        frame.clearColor = platform::Color::colorWithDeviceRed(0.98, 0.98, 0.98);
        DLCanvasFrameCanvas layer;
        const double x0 = 13.25, y0 = 7.5, side = 512 * c.scale;
        layer.scissor = QRect(int(x0), int(y0), int(150 * c.scale), int(90 * c.scale));
        layer.linearMagnification = c.linear;
        layer.tiles.push_back({1, Rect(x0, y0, side, side), QSize()});
        frame.canvases.push_back(layer);
        const platform::Bitmap fromWhole = DLCompositeCanvasFrame(frame, [&](quint32) { return whole; });
        frame.canvases.front().tiles.front().textureSize = QSize(512, 512);
        const platform::Bitmap fromPart = DLCompositeCanvasFrame(frame, [&](quint32) { return part; });
        if (c.exact) {
            EXPECT_TRUE(fromPart.hasSamePixels(fromWhole));
            continue;
        }
        if (c.linear) {
            // One step of pixman's 7-bit bilinear weights: 255 / 128.
            EXPECT_LE(testsupport::maxChannelDifference(fromPart, fromWhole), 2);
            continue;
        }
        // Where they differ, the pixel centre is on a texel edge.
        const auto onEdge = [&](double centre, double origin) {
            const double texel = (centre - origin) / c.scale;
            return std::abs(texel - std::round(texel)) < 1e-6;
        };
        const double top = frame.pixelsHigh - (y0 + side);
        int offEdge = 0;
        for (int y = 0; y < frame.pixelsHigh; ++y)
            for (int x = 0; x < frame.pixelsWide; ++x)
                if (fromPart.pixelPremultiplied(x, y) != fromWhole.pixelPremultiplied(x, y)
                    && !onEdge(x + 0.5, x0) && !onEdge(y + 0.5, top))
                    ++offEdge;
        EXPECT_EQ(offEdge, 0);
    }
}

// A quad at half a pixel puts every pixel centre on an edge between two
// texels: as OpenGL's nearest filter (the floor of the texel coordinate),
// each pixel shows the texel after the edge, rightwards and downwards.
TEST(CanvasFrameCompositing, AtHalfAPixelEachPixelShowsTheTexelAfterTheEdge)
{
    platform::Bitmap tile(64, 64, true);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            tile.setPixelPremultiplied(x, y, 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x80u);
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        DLCanvasFrame frame;
        frame.pixelsWide = 200;
        frame.pixelsHigh = 200;
        frame.clearColor = platform::Color::colorWithDeviceRed(1, 1, 1);
        DLCanvasFrameCanvas layer;
        const double x0 = 10.5, y0 = 20.5, side = 64 * scale;
        layer.scissor = QRect(11, 21, int(side) - 1, int(side) - 1);
        layer.tiles.push_back({1, Rect(x0, y0, side, side), QSize()});
        frame.canvases.push_back(layer);
        const platform::Bitmap composed = DLCompositeCanvasFrame(frame, [&](quint32) { return tile; });
        // The quad's top edge, in rows from the top.
        const double top = frame.pixelsHigh - (y0 + side);
        int wrong = 0;
        for (int y = int(top) + 1; y < int(top + side); ++y)
            for (int x = 11; x < int(x0 + side); ++x) {
                const int column = int(std::floor((x + 0.5 - x0) / scale));
                const int row = int(std::floor((y + 0.5 - top) / scale));
                wrong += composed.pixelPremultiplied(x, y) != tile.pixelPremultiplied(column, row);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(CanvasRenderingTest, APaintPutsTheFramesPixelsIntoThePaintedRegionOnly)
{
    oval(firstCanvas(), Rect(150, 20, 100, 60), colour(QStringLiteral("Green"), platform::Color::colorWithSRGBRed(0, 1, 0)));
    show(1, Point{100, 50});
    const QRect whole = view->rect();
    struct Case {
        const char* what;
        int scale;
        QRegion region;
    };
    // The first part takes in a corner of the canvas.
    const QRegion twoParts = QRegion(QRect(10, 20, 340, 300)) + QRegion(QRect(501, 399, 120, 91));
    // At scale 2 each frame pixel is one device pixel of the target, not a
    // 2x2 block of them.
    for (const Case& c : {Case{"the whole view", 1, QRegion(whole)}, Case{"two separate parts", 1, twoParts},
                          Case{"the whole view at scale 2", 2, QRegion(whole)},
                          Case{"two separate parts at scale 2", 2, twoParts}}) {
        scaled->scale = c.scale;
        view->windowDidChangeBackingProperties();
        // Pixels outside the region keep the mark they had.
        QImage painted(whole.size() * c.scale, QImage::Format_ARGB32_Premultiplied);
        painted.setDevicePixelRatio(c.scale);
        const QRgb mark = qRgba(1, 2, 3, 255);
        painted.fill(mark);
        // (Qt places the region's bounding box at the offset given.)
        view->render(&painted, c.region.boundingRect().topLeft(), c.region, QWidget::RenderFlags());
        const platform::Bitmap frame = view->renderFrame();
        ASSERT_EQ(frame.width(), painted.width()) << c.what;
        ASSERT_EQ(frame.height(), painted.height()) << c.what;
        ASSERT_TRUE(frame.isOpaque()) << c.what;
        int wrong = 0;
        QPoint firstWrong;
        for (int y = 0; y < painted.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(frame.constBits() + size_t(y) * size_t(frame.bytesPerRow()));
            const auto* got = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
            for (int x = 0; x < painted.width(); ++x)
                if (got[x] != (c.region.contains(QPoint(x / c.scale, y / c.scale)) ? row[x] : mark) && wrong++ == 0)
                    firstWrong = QPoint(x, y);
        }
        EXPECT_EQ(wrong, 0) << c.what << ", first at " << firstWrong.x() << ", " << firstWrong.y();
    }
}

TEST_F(CanvasRenderingTest, ASelectedCanvasCoversAnUnselectedOne)
{
    const auto later = addCanvas(Rect(100, 0, 200, 100));
    later->setBackgroundColor(platform::Color::colorWithSRGBRed(0, 0, 1));
    view->adaptToNewCanvases();
    view->adaptToCanvasResize();
    desk->setSelectedCanvases(DLDesk::CanvasSet());
    show(1, Point{150, 50});
    const Point overlap = viewPointOf(firstCanvas(), Point{150, 50});
    EXPECT_EQ(frameAt(view->renderFrame(), overlap), kBlue) << "desk order: the later canvas on top";
    EXPECT_EQ(view->canvasesOrderedForRendering(), (std::vector<std::shared_ptr<DLCanvas>>{firstCanvas(), later}));

    desk->setSingleSelectedCanvas(firstCanvas());
    view->refresh();
    EXPECT_EQ(view->canvasesOrderedForRendering(), (std::vector<std::shared_ptr<DLCanvas>>{later, firstCanvas()}));
    const platform::Bitmap frame = view->renderFrame();
    EXPECT_EQ(frameAt(frame, overlap), kRed) << "the selected canvas on top";
    // Its frame line is not covered by the other's decorations either.
    // The other canvas's left frame line lies inside this one.
    EXPECT_EQ(frameAt(frame, viewPointOf(firstCanvas(), Point{100.5, 50})), kRed);
}

TEST_F(CanvasRenderingTest, DisplayModesShowTheirPixelDensity)
{
    firstCanvas()->setBackgroundColor(platform::Color::colorWithSRGBRed(1, 1, 1));
    oval(firstCanvas(), Rect(10, 10, 80, 80), colour(QStringLiteral("Black"), platform::Color::colorWithSRGBRed(0, 0, 0)));
    // A square of pixels across the oval's lower-left edge, where it runs
    // diagonally.
    const auto edgeBlock = [&](int side) {
        const Point corner = viewPointOf(firstCanvas(), Point{20, 20});
        std::vector<std::vector<Rgba>> block(side, std::vector<Rgba>(side));
        const platform::Bitmap frame = view->renderFrame();
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                block[y][x] = frameAt(frame, Point{corner.x + x + 0.5, corner.y + y + 0.5});
        return block;
    };
    // Whether every aligned n × n square of the block is one colour.
    const auto inBlocksOf = [](const std::vector<std::vector<Rgba>>& block, int n) {
        for (size_t y = 0; y < block.size(); ++y)
            for (size_t x = 0; x < block.size(); ++x)
                if (!(block[y][x] == block[y - y % n][x - x % n]))
                    return false;
        return true;
    };
    const auto distinct = [](const std::vector<std::vector<Rgba>>& block) {
        std::vector<Rgba> seen;
        for (const auto& row : block)
            for (const Rgba& c : row)
                if (std::find(seen.begin(), seen.end(), c) == seen.end())
                    seen.push_back(c);
        return seen.size();
    };
    struct Case {
        qint64 mode;
        int blockSide;
    };
    for (const Case& c : {Case{0, 4}, Case{1, 2}, Case{3, 0}, Case{2, 1}}) {
        view->setDisplayMode(c.mode);
        show(4, Point{30, 30});
        const auto block = edgeBlock(48);
        EXPECT_GT(distinct(block), 2u) << "mode " << c.mode << ": the edge is in the block";
        if (c.blockSide > 1) {
            EXPECT_TRUE(inBlocksOf(block, c.blockSide)) << "mode " << c.mode << " magnifies its pixels";
        } else if (c.blockSide == 1) {
            EXPECT_FALSE(inBlocksOf(block, 2)) << "mode 2 draws at the zoom";
        }
    }
    // Below zoom 1 every mode renders at the zoom: one picture.
    platform::Bitmap first;
    for (qint64 mode : {0, 1, 2, 3}) {
        view->setDisplayMode(mode);
        show(0.5, Point{50, 50});
        const platform::Bitmap frame = view->renderFrame();
        if (first.isNull()) {
            first = frame;
            continue;
        }
        bool same = true;
        for (int y = 0; y < frame.height() && same; ++y)
            same = std::equal(frame.scanLine(y), frame.scanLine(y) + 4 * frame.width(), first.scanLine(y));
        EXPECT_TRUE(same) << "mode " << mode;
    }
}

TEST_F(CanvasRenderingTest, TheGridFollowsTheZoom)
{
    document->setDrawGrid(true);
    desk->setSingleSelectedCanvas(firstCanvas());
    firstCanvas()->setGridSize(10);
    // The origin inside the canvas, away from its frame lines.
    firstCanvas()->setBounds(Rect(0, 0, 300, 100));
    firstCanvas()->setOrigin(Point{100, 50});
    const Point origin = firstCanvas()->origin();
    // The overlay's alpha in the middle of a vertical grid line of column i.
    const auto lineAlpha = [&](const platform::Bitmap& overlay, double i) {
        const Rect visible = view->visibleRect();
        // Half a point off the rows of the horizontal lines, and below the
        // origin marker's reach.
        const Point p = viewPointOf(firstCanvas(), Point{i, 45.5});
        const double s = overlay.width() / visible.width();
        return rgbaAt(overlay, int(std::floor((p.x - visible.minX()) * s)),
                      overlay.height() - 1 - int(std::floor((p.y - visible.minY()) * s)))
            .a;
    };
    const int full = int(std::lround(0.8 * 255));
    struct Case {
        double zoom;
        double column;  // columns from the origin's
        int alpha;      // 1 point: 0.8; major 0.5 wide; minor 0.2 wide; none
    };
    const double ox = std::round(origin.x);
    for (const Case& c : {Case{8, 0, full}, Case{8, 10, full / 2}, Case{8, 1, int(std::lround(0.2 * 0.8 * 255))},
                          Case{8, 20, full / 2}, Case{6, 0, full}, Case{6, 10, int(std::lround(0.2 * 0.8 * 255))},
                          Case{6, 100, full / 2}, Case{6, 5, 0}}) {
        const double column = ox + c.column;
        if (column < 0 || column > firstCanvas()->width())
            continue;
        show(c.zoom, Point{column, 50});
        const platform::Bitmap overlay = view->renderInterfaceOverlay();
        EXPECT_NEAR(lineAlpha(overlay, column), c.alpha, 2) << "zoom " << c.zoom << ", " << c.column << " from the origin";
    }
}

TEST_F(CanvasRenderingTest, ALongNameIsCutAtTheTitleWidth)
{
    firstCanvas()->setBounds(Rect(0, 0, 40, 40));
    view->adaptToCanvasResize();
    show(1, Point{20, 20});
    // The ink of the name row above the canvas, as columns of the overlay.
    const auto inkColumns = [&]() {
        const platform::Bitmap overlay = view->renderInterfaceOverlay();
        const Rect visible = view->visibleRect();
        const Rect shown = view->viewRectForModelRect(Rect(0, 0, 40, 40), firstCanvas().get());
        const int top = overlay.height() - int(std::ceil(shown.maxY() + 18 - visible.minY()));
        const int bottom = overlay.height() - int(std::floor(shown.maxY() + 4 - visible.minY()));
        int minX = overlay.width(), maxX = -1;
        for (int y = std::max(0, top); y < bottom; ++y)
            for (int x = 0; x < overlay.width(); ++x)
                if (rgbaAt(overlay, x, y).a > 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        return std::pair{minX + visible.minX(), maxX + visible.minX()};
    };
    const Rect shown = view->viewRectForModelRect(Rect(0, 0, 40, 40), firstCanvas().get());
    // The title: the canvas's width plus the halo (3 a side) plus 3 points
    // of the zoom a side.
    const double left = std::floor(shown.minX()) + 0.5 - 3 - 3;
    const double right = left + 40 + 6 + 6;
    firstCanvas()->setName(QStringLiteral("A"));
    const auto [shortMin, shortMax] = inkColumns();
    EXPECT_GT(shortMin, left + 10) << "a short name sits in the middle";
    EXPECT_LT(shortMax, right - 10);
    firstCanvas()->setName(QStringLiteral("A canvas with a name far longer than its own narrow width"));
    const auto [longMin, longMax] = inkColumns();
    EXPECT_GE(longMin, left - 1);
    EXPECT_LE(longMax, right + 1);
    EXPECT_LT(longMin, left + 6) << "the cut name fills the title";
    // Named back: the short name again, not the long one last drawn.
    firstCanvas()->setName(QStringLiteral("A"));
    EXPECT_EQ(inkColumns(), (std::pair{shortMin, shortMax}));
}

TEST_F(CanvasRenderingTest, TheRubberBandIsDrawnInTheThemeColours)
{
    show(1, Point{100, 50});
    const Rect band(view->visibleRect().minX() + 20.3, view->visibleRect().minY() + 30.6, 100, 50);
    view->setSelectionRect(band);
    const platform::Bitmap overlay = view->renderInterfaceOverlay();
    const Rgba inside = frameAt(overlay, Point{band.midX(), band.midY()});
    const platform::Color fill = DLStyle::selectionRectangleFillColor();
    EXPECT_NEAR(inside.a, fill.alphaComponent() * 255, 2);
    EXPECT_GT(inside.b, inside.r);
    view->setSelectionRect(Rect());
    EXPECT_EQ(frameAt(view->renderInterfaceOverlay(), Point{band.midX(), band.midY()}).a, 0);
}

TEST_F(CanvasRenderingTest, AtScaleTwoTheFrameAndTilesAreInDevicePixels)
{
    show(1, Point{100, 50});
    const auto tileSide = [&]() {
        const auto& regions = view->canvasRegions().at(firstCanvas()->key());
        EXPECT_FALSE(regions.empty());
        return regions.empty() ? 0.0 : regions.front()->pointDrawingRect().width();
    };
    EXPECT_DOUBLE_EQ(tileSide(), 512);
    scaled->scale = 2;
    view->windowDidChangeBackingProperties();
    const platform::Bitmap overlay = view->renderInterfaceOverlay();
    EXPECT_EQ(overlay.width(), 1600);
    EXPECT_EQ(overlay.height(), 1200);
    // Re-rendered: a tile now covers half as many points.
    EXPECT_DOUBLE_EQ(tileSide(), 256);
    const platform::Bitmap frame = view->renderFrame();
    EXPECT_EQ(frame.width(), 1600);
    EXPECT_EQ(frameAt(frame, viewPointOf(firstCanvas(), Point{20, 50})), kRed);
}

TEST_F(CanvasRenderingTest, ACanvasOutOfSightKeepsItsTilesAndIsNotAsked)
{
    const auto far = addCanvas(Rect(3000, 0, 200, 100));
    view->adaptToNewCanvases();
    view->adaptToCanvasResize();
    show(1, Point{100, 50});
    ASSERT_TRUE(view->canvasRegions().count(firstCanvas()->key()));
    EXPECT_FALSE(view->canvasRegions().count(far->key())) << "never seen: no tiles";
    const auto firstTiles = view->canvasRegions().at(firstCanvas()->key());
    ASSERT_FALSE(firstTiles.empty());
    // Over to the far canvas: the first one's tiles stay as they were, and
    // its cache is asked nothing (its recorded rect does not move).
    auto* firstCache = view->regionManagerForCanvas(*firstCanvas());
    const auto askedBefore = firstCache->clientRects();
    show(1, Point{3100, 50});
    EXPECT_EQ(view->canvasRegions().at(firstCanvas()->key()), firstTiles);
    EXPECT_EQ(firstCache->clientRects(), askedBefore);
    EXPECT_FALSE(view->canvasRegions().at(far->key()).empty());
    // Neither is drawn from the other's place.
    const DLCanvasFrame frame = view->frameForVisibleRect();
    EXPECT_EQ(frame.canvases.size(), 1u);
}

// A canvas out of sight is drawn only when it first shows: its cache holds
// no tile and no snapshot until then, and what it shows then is what its
// renderer draws of it as it is at that moment, edits made meanwhile
// included.
TEST_F(CanvasRenderingTest, ACanvasIsDrawnWhenItFirstShowsWithTheEditsMadeWhileOutOfSight)
{
    const auto green = colour(QStringLiteral("Green"), platform::Color::colorWithSRGBRed(0, 1, 0));
    const auto blue = colour(QStringLiteral("Blue"), platform::Color::colorWithSRGBRed(0, 0, 1));
    const auto far = addCanvas(Rect(3000, 0, 200, 100));
    far->setOrigin(Point{0, 0});
    far->setBackgroundColor(platform::Color::colorWithSRGBRed(1, 0, 0));
    const auto shape = oval(far, Rect(20, 20, 160, 60), green);
    view->adaptToNewCanvases();
    view->adaptToCanvasResize();
    show(1, Point{100, 50});
    auto* cache = view->regionManagerForCanvas(*far);
    ASSERT_TRUE(cache);
    EXPECT_TRUE(cache->regions().empty()) << "nothing of it drawn before it shows";
    EXPECT_FALSE(cache->canvasRenderer()) << "nor its snapshot made";
    // An edit while it is out of sight (one change, passed on to the view)
    // draws nothing yet.
    shape->setFill(blue);
    show(1, Point{100, 50});
    EXPECT_TRUE(cache->regions().empty());

    show(1, Point{3100, 50});
    const auto tiles = view->canvasRegions().at(far->key());
    ASSERT_FALSE(tiles.empty());
    const auto renderer = DLCanvasRenderer::rendererOfCanvas(*far);
    for (const auto& tile : tiles) {
        ASSERT_TRUE(tile->bitmap());
        // The tile keeps the part of its square the canvas covers.
        const platform::Bitmap whole =
            renderer->bitmapForRect(tile->pointDrawingRect(), cache->scale(),
                                    DLCanvasRenderModeBackground | DLCanvasRenderModeContent, cache->windowColorSpace());
        EXPECT_TRUE(tile->bitmap()->hasSamePixels(
            testsupport::lowerLeftPart(whole, tile->pixelPart().width(), tile->pixelPart().height())))
            << tile->column() << "," << tile->row();
    }
    const platform::Bitmap frame = view->renderFrame();
    EXPECT_EQ(frameAt(frame, viewPointOf(far, Point{100, 50})), kBlue) << "the edit shows";
    EXPECT_EQ(frameAt(frame, viewPointOf(far, Point{5, 5})), kRed);
}

// Hit tests and selection read the model, not the tiles: a canvas out of
// sight, none of it drawn, answers a hit test at a view point of its
// graphic, and a click there once it shows selects it.
TEST_F(CanvasRenderingTest, AGraphicOfACanvasNotYetDrawnIsHitAndSelected)
{
    const auto green = colour(QStringLiteral("Green"), platform::Color::colorWithSRGBRed(0, 1, 0));
    const auto far = addCanvas(Rect(3000, 0, 200, 100));
    far->setOrigin(Point{0, 0});
    const auto shape = oval(far, Rect(20, 20, 160, 60), green);
    view->adaptToNewCanvases();
    view->adaptToCanvasResize();
    show(1, Point{100, 50});
    auto* cache = view->regionManagerForCanvas(*far);
    ASSERT_TRUE(cache);
    ASSERT_TRUE(cache->regions().empty());
    ASSERT_FALSE(cache->canvasRenderer());
    EXPECT_EQ(far->graphicAtPoint(viewPointOf(far, Point{100, 50}), false, *view->canvasViewTransformerForCanvas(far)),
              shape);
    EXPECT_FALSE(far->graphicAtPoint(viewPointOf(far, Point{5, 5}), false, *view->canvasViewTransformerForCanvas(far)));
    EXPECT_TRUE(cache->regions().empty()) << "hit testing draws nothing";
    show(1, Point{3100, 50});
    pressDragRelease({viewPointOf(far, Point{100, 50})});
    EXPECT_EQ(desk->singleSelectedCanvas(), far);
    EXPECT_EQ(far->selection(), (DLCanvas::GraphicSet{shape}));
}

// Tiles asked for while the document is being changed (as a window opening
// a document sets its desk inside the document's first change) are drawn
// once, at the change's end, from the state the change left.
TEST_F(CanvasRenderingTest, TilesAskedForDuringAChangeAreDrawnAtItsEnd)
{
    show(1, Point{100, 50});
    const auto tiles = view->canvasRegions().at(firstCanvas()->key());
    ASSERT_FALSE(tiles.empty());
    const auto before = tiles.front()->bitmap();
    const auto green = colour(QStringLiteral("Green"), platform::Color::colorWithSRGBRed(0, 1, 0));
    {
        DLChangeBracket changes(document);
        firstCanvas()->setBackgroundColor(platform::Color::colorWithSRGBRed(0, 0, 1));
        view->refresh();
        EXPECT_EQ(tiles.front()->bitmap(), before) << "nothing drawn inside the change";
        oval(firstCanvas(), Rect(20, 20, 160, 60), green);
    }
    EXPECT_NE(tiles.front()->bitmap(), before);
    const platform::Bitmap frame = view->renderFrame();
    EXPECT_EQ(frameAt(frame, viewPointOf(firstCanvas(), Point{100, 50})), kGreen);
    EXPECT_EQ(frameAt(frame, viewPointOf(firstCanvas(), Point{5, 5})), kBlue);
}

// A view whose document's changes reach it only through its own observer
// (no window passing them on) draws the held tiles once the running event
// returns.
TEST_F(CanvasRenderingTest, TilesHeldForAChangeAreDrawnWithoutAWindowToo)
{
    show(1, Point{100, 50});
    followsDocument = false;
    std::shared_ptr<DLCanvas> added;
    {
        DLChangeBracket changes(document);
        added = addCanvas(Rect(0, 150, 200, 100));
        added->setBackgroundColor(platform::Color::colorWithSRGBRed(0, 0, 1));
        view->adaptToNewCanvases();
        view->refresh();
        ASSERT_TRUE(view->regionManagerForCanvas(*added));
        EXPECT_TRUE(view->regionManagerForCanvas(*added)->regions().empty()) << "nothing drawn inside the change";
    }
    QCoreApplication::processEvents();
    const auto it = view->canvasRegions().find(added->key());
    ASSERT_NE(it, view->canvasRegions().end());
    ASSERT_FALSE(it->second.empty());
    for (const auto& tile : it->second)
        EXPECT_FALSE(tile->isEmpty());
    EXPECT_EQ(frameAt(view->renderFrame(), viewPointOf(added, Point{100, 50})), kBlue);
}

TEST_F(CanvasRenderingTest, TheOriginMarkerShowsOnTheSingleSelectedCanvas)
{
    firstCanvas()->setIsFlipped(false);
    firstCanvas()->setOrigin(Point{100, 50});
    const auto stroke = DLStyle::originStrokeColor().srgbComponents();
    const Rgba strokeRgba{int(std::lround(stroke.red * 255)), int(std::lround(stroke.green * 255)),
                          int(std::lround(stroke.blue * 255)), 255};
    const auto near = [](const Rgba& a, const Rgba& b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2 &&
               std::abs(a.a - b.a) <= 2;
    };
    struct Case {
        bool selected;
        bool hovered;
        bool marker;  // axes and dot drawn
        Rgba dot;     // the dot's middle
    };
    const Rgba white{255, 255, 255, 255};
    for (const Case& c : {Case{false, false, false, {0, 0, 0, 0}}, Case{true, false, true, white},
                          Case{true, true, true, strokeRgba}}) {
        if (c.selected)
            desk->setSingleSelectedCanvas(firstCanvas());
        else
            desk->setSelectedCanvases(DLDesk::CanvasSet());
        show(2, Point{100, 50});
        view->setIsOriginHovered(c.hovered);
        const platform::Bitmap overlay = view->renderInterfaceOverlay();
        const Point v = viewPointOf(firstCanvas(), Point{100, 50});
        const Point p{std::floor(v.x) + 0.5, std::floor(v.y) + 0.5};
        EXPECT_TRUE(near(frameAt(overlay, p), c.dot))
            << "selected " << c.selected << " hovered " << c.hovered << ": " << frameAt(overlay, p);
        // On the x axis, between the dot and the arrowhead.
        EXPECT_EQ(near(frameAt(overlay, Point{p.x + 7, p.y}), strokeRgba), c.marker);
        // The y axis points up on a canvas that is not flipped.
        EXPECT_EQ(near(frameAt(overlay, Point{p.x, p.y + 7}), strokeRgba), c.marker);
        if (!c.hovered)
            EXPECT_EQ(frameAt(overlay, Point{p.x, p.y - 10}).a, 0) << "the y axis has no tail below 5";
        // The cross-hair only while hovered, across the whole view.
        const Rect visible = view->visibleRect();
        EXPECT_EQ(near(frameAt(overlay, Point{visible.minX() + 2, p.y}), strokeRgba), c.hovered);
    }
    desk->setSingleSelectedCanvas(firstCanvas());
    view->setIsOriginHovered(false);
    firstCanvas()->setIsFlipped(true);
    show(2, Point{100, 50});
    const platform::Bitmap flipped = view->renderInterfaceOverlay();
    const Point v = viewPointOf(firstCanvas(), firstCanvas()->origin());
    const Point p{std::floor(v.x) + 0.5, std::floor(v.y) + 0.5};
    EXPECT_TRUE(near(frameAt(flipped, Point{p.x, p.y - 7}), strokeRgba)) << "a flipped canvas's y axis points down";
    EXPECT_EQ(frameAt(flipped, Point{p.x, p.y + 10}).a, 0);
}

TEST_F(CanvasRenderingTest, TheSymbolToolPreviewsItsSymbolUnderTheMouse)
{
    auto source = addCanvas(Rect(300, 0, 40, 30));
    source->setIsAvailableAsSymbol(true);
    oval(source, Rect(0, 0, 40, 30), colour(QStringLiteral("Blue"), platform::Color::colorWithSRGBRed(0, 0, 1)));
    view->adaptToNewCanvases();
    view->adaptToCanvasResize();
    ASSERT_TRUE(source->symbolProviderID());
    view->setTool(DLCanvasView::ToolSymbol);
    view->setSymbolProviderIDForNewSymbol(source->symbolProviderID()->key());
    struct Case {
        qint64 mode;  // 2 draws the symbol itself, the others its picture
        double zoom;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 2}, Case{2, 1}}) {
        view->setDisplayMode(c.mode);
        document->setDisplayMode(c.mode);
        show(c.zoom, Point{100, 50});
        const Point mouse = viewPointOf(firstCanvas(), Point{100, 50});
        pointAt(mouse);
        view->refreshHovers();
        const platform::Bitmap overlay = view->renderInterfaceOverlay();
        const Point o = view->symbolDrawingOffset();
        EXPECT_EQ(frameAt(overlay, o), kBlue) << "mode " << c.mode << " zoom " << c.zoom;
        // The symbol's frame, 40 × 30 at the zoom, centred on the offset.
        const double left = std::floor(o.x - 20 * c.zoom) + 0.5;
        EXPECT_EQ(frameAt(overlay, Point{left, o.y}).a, 255) << "mode " << c.mode;
        EXPECT_EQ(frameAt(overlay, Point{left - 3, o.y}).a, 0);
        EXPECT_EQ(frameAt(overlay, Point{std::floor(o.x + 20 * c.zoom) + 0.5, o.y}).a, 255);
    }
    // Over the provider itself nothing is previewed, there or elsewhere.
    show(1, Point{170, 50});
    const Point before = view->symbolDrawingOffset();
    const Point onSource = viewPointOf(source, Point{20, 15});
    pointAt(onSource);
    view->refreshHovers();
    const platform::Bitmap overlay = view->renderInterfaceOverlay();
    EXPECT_EQ(frameAt(overlay, onSource).a, 0);
    EXPECT_EQ(frameAt(overlay, before).a, 0);
    // Another tool shows no preview.
    pointAt(viewPointOf(firstCanvas(), Point{100, 50}));
    view->refreshHovers();
    view->setTool(DLCanvasView::ToolSelect);
    EXPECT_EQ(frameAt(view->renderInterfaceOverlay(), view->symbolDrawingOffset()).a, 0);
}

TEST_F(CanvasRenderingTest, AnotherDisplayModeRedrawsTheSymbolPicture)
{
    auto source = addCanvas(Rect(300, 0, 40, 30));
    source->setIsAvailableAsSymbol(true);
    view->setSymbolProviderIDForNewSymbol(source->symbolProviderID()->key());
    for (const auto& [mode, width] : {std::pair{qint64(0), 40}, std::pair{qint64(3), 120}, std::pair{qint64(1), 80}}) {
        document->setDisplayMode(mode);
        view->setDisplayMode(mode);
        EXPECT_EQ(view->symbolProviderImage().width(), width) << "mode " << mode;
    }
}

// A frame's overlay reuses the canvases' part drawn for the frame before
// while nothing it shows changed. Here the document's changes are not
// passed on by a window (and no refresh follows them), so only what the view
// learns by itself can tell the old pixels from the new: after each step the
// frame's overlay must be the one drawn from scratch.
class CanvasOverlayReuseTest : public CanvasRenderingTest {
protected:
    CanvasOverlayReuseTest() { followsDocument = false; }
    static bool samePixels(const platform::Bitmap& a, const platform::Bitmap& b)
    {
        if (a.width() != b.width() || a.height() != b.height())
            return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixelPremultiplied(x, y) != b.pixelPremultiplied(x, y))
                    return false;
        return true;
    }
};

TEST_F(CanvasOverlayReuseTest, EveryFrameShowsTheOverlayOfTheMoment)
{
    auto source = addCanvas(Rect(300, 0, 40, 30));
    source->setIsAvailableAsSymbol(true);
    const auto blue = colour(QStringLiteral("Blue"), platform::Color::colorWithSRGBRed(0, 0, 1));
    oval(source, Rect(0, 0, 40, 30), blue);
    auto shape = oval(firstCanvas(), Rect(20, 20, 40, 30), blue);
    desk->setSingleSelectedCanvas(firstCanvas());
    view->adaptToNewCanvases();
    view->adaptToCanvasResize();
    show(1, Point{170, 50});
    const auto middleOf = [&](const std::shared_ptr<DLCanvas>& canvas) {
        const Rect r = view->viewRectForModelRect(canvas->bounds().offsetBy(-canvas->bounds().minX(),
                                                                             -canvas->bounds().minY()),
                                                  canvas.get());
        return Point{r.midX(), r.midY()};
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"nothing changed", [] {}},
        {"a graphic selected", [&] { firstCanvas()->setSelection({shape}); }},
        {"the selected graphic moved", [&] { shape->setAnchorX(60); }},
        {"a rubber band drawn", [&] { view->setSelectionRect(Rect(inVisible(Point{10, 10}), Size{300, 200})); }},
        {"the band gone", [&] { view->setSelectionRect(Rect()); }},
        {"a band dragged over the canvas",
         [&] {
             const Point from = viewPointOf(firstCanvas(), Point{2, 2});
             const Point to = viewPointOf(firstCanvas(), Point{198, 98});
             pressDragRelease({from, Point{(from.x + to.x) / 2, (from.y + to.y) / 2}, to});
         }},
        {"the origin hovered", [&] { view->setIsOriginHovered(true); }},
        {"scrolled", [&] { show(1, Point{150, 40}); }},
        {"the symbol tool over the first canvas",
         [&] {
             view->setTool(DLCanvasView::ToolSymbol);
             view->setSymbolProviderIDForNewSymbol(source->symbolProviderID()->key());
             pointAt(middleOf(firstCanvas()));
             view->refreshHovers();
         }},
        // The preview shows on the canvas under the pointer, read as the
        // overlay is drawn.
        {"the pointer over the symbol's own canvas", [&] { pointAt(middleOf(source)); }},
        {"the selection tool again", [&] { view->setTool(DLCanvasView::ToolSelect); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        (void)view->frameForVisibleRect();
        step.change();
        const platform::Bitmap kept = view->frameForVisibleRect().overlay;
        EXPECT_TRUE(samePixels(kept, view->renderInterfaceOverlay()));
    }
    EXPECT_TRUE(firstCanvas()->selection().contains(shape)) << "the band selected the graphic";
}

// A frame's pixels are drawn over for a later frame only once nobody holds
// them, and then every old pixel is replaced.
TEST_F(CanvasOverlayReuseTest, FramesAreDrawnOverOnlyWhenReleasedAndThenWhole)
{
    auto shape = oval(firstCanvas(), Rect(20, 20, 40, 30), colour(QStringLiteral("Blue"),
                                                                   platform::Color::colorWithSRGBRed(0, 0, 1)));
    desk->setSingleSelectedCanvas(firstCanvas());
    show(1, Point{100, 50});
    const Rect band(inVisible(Point{10, 10}), Size{300, 200});
    // With a band and a selection, then without either: each frame is
    // compared with one drawn while it is held, so into new pixels.
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"a band over a selection", [&] { firstCanvas()->setSelection({shape}); view->setSelectionRect(band); }},
        {"both gone", [&] { firstCanvas()->setSelection({}); view->setSelectionRect(Rect()); }},
        {"the band again", [&] { view->setSelectionRect(band); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const platform::Bitmap drawnOver = view->renderFrame();
        const platform::Bitmap picture = drawnOver.copy();
        const platform::Bitmap fresh = view->renderFrame();
        EXPECT_FALSE(fresh.sharesPixelsWith(drawnOver));
        EXPECT_TRUE(samePixels(drawnOver, fresh));
        EXPECT_TRUE(samePixels(drawnOver, picture)) << "a held frame was drawn over";
    }
}

// A frame given again while nothing it is made of changed, and every other
// one, has the pixels of a frame composed afresh from the view's state.
TEST_F(CanvasOverlayReuseTest, EveryFrameHasThePixelsOfOneComposedAfresh)
{
    auto shape = oval(firstCanvas(), Rect(20, 20, 40, 30), colour(QStringLiteral("Blue"),
                                                                   platform::Color::colorWithSRGBRed(0, 0, 1)));
    desk->setSingleSelectedCanvas(firstCanvas());
    show(1, Point{100, 50});
    const auto composedAfresh = [&] {
        std::map<quint32, platform::Bitmap> pixels;
        for (const auto& [key, regions] : view->canvasRegions())
            for (const DLRegionPtr& region : regions)
                if (const auto bitmap = region->bitmap())
                    pixels.emplace(region->texture(), *bitmap);
        return DLCompositeCanvasFrame(view->frameForVisibleRect(), [&](quint32 texture) {
            const auto it = pixels.find(texture);
            return it == pixels.end() ? platform::Bitmap() : it->second;
        });
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        // Whether the view is refreshed after the change (a step that
        // draws the tiles itself is not: a refresh would make the overlay
        // new too).
        bool refreshed = true;
    };
    const std::vector<Step> steps = {
        {"nothing changed", [] {}},
        {"a graphic selected", [&] { firstCanvas()->setSelection({shape}); }},
        {"the graphic moved", [&] { shape->setAnchorX(80); }},
        {"nothing changed again", [] {}},
        {"the canvas's colour changed", [&] {
             firstCanvas()->setBackgroundColor(platform::Color::colorWithSRGBRed(0, 1, 0));
         }},
        {"scrolled", [&] { show(1, Point{120, 60}); }},
        {"a rubber band drawn", [&] { view->setSelectionRect(Rect(inVisible(Point{10, 10}), Size{100, 50})); }},
        {"the band gone", [&] { view->setSelectionRect(Rect()); }},
        // The end of a click beside every graphic draws the tiles again
        // while the overlay stays kept: a frame shown before it, with the
        // tiles from before a move the caches were told of, must not be
        // given again after it.
        {"the graphic moved, shown before its tiles were drawn, then a click beside it",
         [&] {
             firstCanvas()->setSelection({});
             {
                 // The caches learn of the move; their refresh waits.
                 NRVObserver passesOn;
                 NRVNotificationCenter::addObserver(passesOn, QStringLiteral("DLDocumentDidChangeNotification"),
                                                    document,
                                                    [&](const NRVNotification& n) { view->documentDidChange(n); });
                 shape->setAnchorX(20);
                 document->undoManager().endAutomaticGrouping();
             }
             (void)view->renderFrame();
             pressDragRelease({viewPointOf(firstCanvas(), Point{180, 85})});
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        document->undoManager().endAutomaticGrouping();
        if (step.refreshed)
            view->refresh();
        const uint8_t* shown = nullptr;
        {
            const platform::Bitmap frame = view->renderFrame();
            EXPECT_TRUE(samePixels(frame, composedAfresh()));
            shown = frame.constBits();
        }
        // Asked again with nothing changed and the frame released: given
        // again, with the same pixels.
        const platform::Bitmap again = view->renderFrame();
        EXPECT_EQ(again.constBits(), shown);
        EXPECT_TRUE(samePixels(again, composedAfresh()));
    }
    EXPECT_TRUE(firstCanvas()->selection().empty()) << "the click selected nothing";
}

TEST(CanvasViewColorSpace, TheWindowSurfaceSpaceOrSRGB)
{
    struct Case {
        QColorSpace surface;
        platform::ColorSpace expected;
    };
    const Case cases[] = {
        {QColorSpace(), platform::ColorSpace::SRGB},
        {QColorSpace(QColorSpace::SRgb), platform::ColorSpace::SRGB},
        {QColorSpace(QColorSpace::DisplayP3), platform::ColorSpace::DisplayP3},
        {QColorSpace(QColorSpace::SRgbLinear), platform::ColorSpace::LinearSRGB},
        {QColorSpace(QColorSpace::AdobeRgb), platform::ColorSpace::SRGB},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DLCanvasView::colorSpaceForSurface(c.surface), c.expected) << c.surface.description().toStdString();
}

} // namespace
