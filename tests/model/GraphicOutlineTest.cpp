// The hover and selection outline drawn into a small bitmap: black in
// outlines-only drawing, the theme's selection colour when hovered, nothing
// when neither, and for a selected graphic on a selected canvas only the
// part beyond the canvas; the selection outline under a clip. Also the hit
// tests against the outline.

#include "RectangularTestSupport.h"

#include "render/FakeTransformer.h"

#include "foundation/BezierPathAdditions.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLStar.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "artwork/DLStyle.h"

#include <cstring>

namespace {

class HoverTransformer : public FakeTransformer {
public:
    std::shared_ptr<DLGraphic> hovered;
    bool modifying = false;
    std::shared_ptr<DLGraphic> hoveredGraphic() const override { return hovered; }
    bool isModifyingGraphics() const override { return modifying; }
};

struct Ink {
    int black = 0;
    int selection = 0;
    int other = 0;
    // Painted pixels by view x (column) and y (up from the bottom row).
    std::vector<platform::Point> points;
};

constexpr int kSize = 64;

Ink drawOutline(DLGraphic& graphic, const DLModelViewTransformer& transformer)
{
    platform::Bitmap bitmap(kSize, kSize);
    {
        auto context = platform::Context::bitmapContext(bitmap);
        platform::Context::Scope current(context.get());
        graphic.drawOutlineWithTransformer(transformer);
    }
    Ink ink;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const platform::RGBA8 p = bitmap.pixelRGBA8(x, y);
            if (p.a < 128)
                continue;
            ink.points.push_back({double(x), double(kSize - 1 - y)});
            if (p.r < 40 && p.g < 40 && p.b < 40)
                ++ink.black;
            else if (std::abs(p.r - 14) < 30 && std::abs(p.g - 174) < 30 && std::abs(p.b - 240) < 30)
                ++ink.selection;
            else
                ++ink.other;
        }
    return ink;
}

class Outline : public RectangularTest {
protected:
    void SetUp() override
    {
        RectangularTest::SetUp();
        graphic = newRect();
        graphic->setWidth(20);
        graphic->setHeight(20);
        // The canvas's lower-left corner lands at view (20, 20); the graphic
        // straddles its left edge.
        const platform::Point origin = canvas->rootGroup()->anchor();
        graphic->setAnchorX(-10 - origin.x);
        graphic->setAnchorY(10 - origin.y);
        transformer.scroll = {-20, -20};
        step();
    }
    // A star of 20 × 20 with 30 % inner radius (its sharp points' mitred
    // tips reach past its path), turned by `rotation`.
    std::shared_ptr<DLStar> newStar(double rotation)
    {
        auto star = DLGraphic::graphicWithCanvas<DLStar>(canvas);
        canvas->rootGroup()->addGraphic(star);
        star->setWidth(20);
        star->setHeight(20);
        star->setInnerRadiusPercentage(30);
        star->setRotation(rotation);
        return star;
    }
    // An oval of 20 × 14, where its curves meet.
    std::shared_ptr<DLOval> newOval()
    {
        auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
        canvas->rootGroup()->addGraphic(oval);
        oval->setWidth(20);
        oval->setHeight(14);
        return oval;
    }
    // A square of 14 turned by 45°: its mitred corners reach past its path
    // by less than the star's, more than half the line's width.
    std::shared_ptr<DLRectangularGraphic> newDiamond()
    {
        auto diamond = newRect();
        diamond->setWidth(14);
        diamond->setHeight(14);
        diamond->setRotation(45);
        return diamond;
    }
    HoverTransformer transformer;
    std::shared_ptr<DLRectangularGraphic> graphic;
};

} // namespace

TEST_F(Outline, OutlinesOnlyDrawsBlackAndHoverTheSelectionColour)
{
    Ink none = drawOutline(*graphic, transformer);
    EXPECT_TRUE(none.points.empty());

    document->setDrawOutlinesOnly(true);
    Ink black = drawOutline(*graphic, transformer);
    EXPECT_GT(black.black, 40);
    EXPECT_EQ(black.selection, 0);

    document->setDrawOutlinesOnly(false);
    transformer.hovered = graphic;
    Ink hovered = drawOutline(*graphic, transformer);
    EXPECT_GT(hovered.selection, 40);
    EXPECT_EQ(hovered.black, 0);
    EXPECT_EQ(hovered.other, 0);

    // A hovered graphic shows no hover outline while a drag modifies graphics.
    transformer.modifying = true;
    EXPECT_TRUE(drawOutline(*graphic, transformer).points.empty());

    // The children of a hovered group are highlighted too, even then.
    auto group = newGroup();
    auto child = newRect(group);
    child->setFrame(graphic->frame());
    child->setAnchor(graphic->anchor());
    transformer.hovered = group;
    EXPECT_GT(drawOutline(*child, transformer).selection, 0);

    graphic->setIsHidden(true);
    transformer.modifying = false;
    transformer.hovered = graphic;
    EXPECT_TRUE(drawOutline(*graphic, transformer).points.empty());
}

TEST_F(Outline, ASelectedGraphicOnASelectedCanvasShowsOnlyWhatLiesOutsideIt)
{
    canvas->desk()->setSelectedCanvases({canvas});
    canvas->setSelection({graphic});
    step();
    transformer.hovered = graphic;
    Ink ink = drawOutline(*graphic, transformer);
    ASSERT_FALSE(ink.points.empty());
    for (const platform::Point& p : ink.points)
        EXPECT_LT(p.x, 20.5) << p.x << "," << p.y;  // the canvas's left edge is at view x 20
    EXPECT_GT(ink.selection, 10);
}

TEST_F(Outline, ADraggedSelectionNearTheCanvasEdgeShowsEveryPixelBeyondIt)
{
    // While dragged, a selected graphic's outline is drawn only where it
    // leaves the canvas. Whatever the distance to the edge (inside, on it,
    // a fraction of a pixel away, at zoom 2, at a backing scale of 1.5, 2
    // or 3, or scrolled by part of a pixel), the pixels must be those of
    // the outline stroked under a clip that leaves the canvas out: none
    // lost where it almost reaches the edge, also where a sharp star
    // point's mitred join reaches past its path, where a corner's miter
    // reaches farther than a right angle's but short of the limit, where an
    // oval's curves meet, or where the outline also crosses the edge of the
    // pixels drawn into.
    // One of the star's points down, towards the canvas's lower edge.
    auto star = newStar(270);
    auto oval = newOval();
    auto diamond = newDiamond();
    // A rhombus wider than high: its side corners turn by about 118°, so
    // their miters reach about 1.94 times half the line's width past the
    // path, farther than a right angle's, short of the limit.
    auto rhombus = DLGraphic::graphicWithCanvas<DLPolygon>(canvas);
    canvas->rootGroup()->addGraphic(rhombus);
    rhombus->setNumberOfSides(4);
    rhombus->setWidth(20);
    rhombus->setHeight(12);
    canvas->desk()->setSelectedCanvases({canvas});
    transformer.modifying = true;
    const platform::Point origin = canvas->rootGroup()->anchor();
    enum class Shape { Rectangle, Star, Oval, Diamond, Rhombus };
    struct Case {
        Shape shape;
        platform::Point anchor;  // canvas space (the star's anchor is its centre)
        double zoom;
        double scrollX;
        double backingScale = 1;
        double scrollY = -20;
    };
    const Shape R = Shape::Rectangle;
    std::vector<Case> cases = {Case{R, {-5, 10}, 1, -20},   Case{R, {-0.6, 10}, 1, -20},
                               Case{R, {-0.25, 10}, 2, -20.5}, Case{R, {0, 10}, 1, -20},
                               Case{R, {0.3, 10}, 1, -20},   Case{R, {1, 10}, 1, -20},
                               Case{R, {6, 10}, 1, -20},     Case{R, {2, 10}, 1, -20.5},
                               Case{R, {2.25, 10}, 2, -20},  Case{R, {3, 10}, 2, -20.5},
                               // Beyond the canvas and across or past the
                               // edges of the pixels drawn into.
                               Case{R, {-39.6, 10}, 1, -20}, Case{R, {-44.5, 10}, 1, -20.5},
                               Case{R, {-60, 10}, 1, -20},   Case{R, {-5, 33.6}, 1, -20},
                               Case{R, {-5, 44.5}, 1, -20},  Case{R, {-5, 60}, 2, -20},
                               // The canvas's left edge out of the pixels
                               // drawn into: the outline crosses their edge
                               // on the canvas, near or across its lower edge.
                               Case{R, {2, 10}, 1, 10},      Case{R, {5, 10}, 1, 10.5},
                               Case{R, {2, 0.5}, 1, 10},     Case{R, {2, 1.6}, 1, 10},
                               Case{R, {2, -1}, 1, 10},      Case{R, {2, 2.5}, 2, 10}};
    // Near the canvas's lower edge, at a backing scale of 1 and 2.
    for (const Shape shape : {Shape::Rectangle, Shape::Oval})
        for (const double y : {0.0, 0.3, 0.6, 0.75, 1.2, 2.0, 2.6, 4.0})
            for (const double backing : {1.0, 2.0})
                cases.push_back(Case{shape, {24, y}, 1, int(y * 10) % 2 ? -20.5 : -20, backing});
    for (const double y : {-0.5, 0.0, 0.2, 0.5, 0.7, 0.9, 1.2, 1.5, 2.2, 3.0})
        for (const double backing : {1.0, 2.0})
            cases.push_back(Case{Shape::Diamond, {30, y}, 1, int(y * 10) % 2 ? -20.5 : -20, backing});
    // The star's lower point a little above the canvas's lower edge: only
    // its mitred tip reaches beyond the edge, until it is high enough.
    for (const double y : {20.0, 20.25, 20.75, 21.5, 23.0})
        for (const double backing : {1.0, 2.0})
            cases.push_back(Case{Shape::Star, {12, y}, 1, int(y * 4) % 2 ? -20.5 : -20, backing});
    // The rhombus's left corner just inside the canvas's left edge, at
    // backing scales that put the edge inside a device pixel.
    for (const double x : {0.4, 0.5, 0.6})
        for (const double backing : {1.5, 3.0})
            cases.push_back(Case{Shape::Rhombus, {x, 8}, 1, -2.6, backing, 0});
    int drawn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.shape) << " at " << c.anchor.x << "," << c.anchor.y << ", zoom "
                                        << c.zoom << ", scroll " << c.scrollX << "," << c.scrollY << ", backing scale "
                                        << c.backingScale);
        const std::shared_ptr<DLRectangularGraphic> dragged =
            c.shape == Shape::Star      ? star
            : c.shape == Shape::Oval    ? std::shared_ptr<DLRectangularGraphic>(oval)
            : c.shape == Shape::Diamond ? diamond
            : c.shape == Shape::Rhombus ? std::shared_ptr<DLRectangularGraphic>(rhombus)
                                        : graphic;
        canvas->setSelection({dragged});
        dragged->setAnchorX(c.anchor.x - origin.x);
        dragged->setAnchorY(c.anchor.y - origin.y);
        step();
        transformer.zoom = c.zoom;
        transformer.scroll = {c.scrollX, c.scrollY};
        // The bitmaps cover the same view rect at every backing scale.
        const int pixels = int(kSize * c.backingScale);
        platform::Bitmap shown(pixels, pixels);
        {
            auto context = platform::Context::bitmapContext(shown, c.backingScale);
            platform::Context::Scope current(context.get());
            dragged->drawOutlineWithTransformer(transformer);
        }
        platform::Bitmap expected(pixels, pixels);
        {
            auto context = platform::Context::bitmapContext(expected, c.backingScale);
            platform::Context::Scope current(context.get());
            platform::BezierPath outline = transformer.viewBezierPathForModelBezierPath(dragged->boundaryInCanvasSpace());
            foundation::sharpen(outline);
            platform::BezierPath outside =
                platform::BezierPath::bezierPathWithRect(
                    transformer.viewRectForModelRect(platform::Rect(0, 0, canvas->width(), canvas->height())))
                    .bezierPathByReversingPath();
            outside.appendBezierPathWithRect(transformer.visibleViewRect());
            outside.setWindingRule(platform::WindingRule::NonZero);
            context->clipToPath(outside);
            context->setStrokeColor(DLStyle::selectedGraphicOutlineColor());
            context->setLineWidth(1);
            context->strokePath(outline);
        }
        int differingRows = 0;
        for (int y = 0; y < pixels; ++y) {
            differingRows += std::memcmp(shown.scanLine(y), expected.scanLine(y), size_t(pixels) * 4) != 0;
            for (int x = 0; x < pixels * 4; ++x)
                drawn += expected.scanLine(y)[x] != 0;
        }
        EXPECT_EQ(differingRows, 0);
    }
    // Some cases reach beyond the edge.
    EXPECT_GT(drawn, 0);
}

TEST_F(Outline, SelectionOutlinesUnderAClipShowEveryPixelTheyReach)
{
    // The selection outline is drawn under whatever clip the view sets (the
    // pixels drawn into). Wherever the graphic lies (inside the clip, across
    // its edge, beside it on any side with only its stroke, a corner's miter
    // or a sharp star point's mitred tip reaching in, or far away), the
    // pixels must be those of its outline stroked under that clip, at a
    // backing scale of 1 and 2.
    auto star = newStar(180);
    auto oval = newOval();
    auto diamond = newDiamond();
    transformer.scroll = {};
    // The clip, in view points (here canvas points too).
    const platform::Rect clip(24, 24, 16, 16);
    const std::shared_ptr<DLRectangularGraphic> shapes[] = {graphic, oval, star, diamond};
    enum class Side { Left, Right, Below, Above, Inside };
    // How far the graphic's outline path lies from the clip's edge, outwards
    // (negative: across it), in view points.
    const double gaps[] = {-4, -0.6, -0.2, 0.1, 0.3, 0.5, 0.7, 0.9, 1.2, 1.6, 2.0, 2.5, 3.2, 4.5, 6, 9, 30};
    int drawn = 0;
    int blank = 0;
    for (const auto& selected : shapes)
        for (const Side side : {Side::Left, Side::Right, Side::Below, Side::Above, Side::Inside})
            for (const double gap : gaps)
                for (const double backing : {1.0, 2.0}) {
                    if (side == Side::Inside && (gap != gaps[0] || backing != 1))
                        continue;
                    SCOPED_TRACE(testing::Message() << selected->className().toStdString() << ", side " << int(side)
                                                    << ", gap " << gap << ", backing scale " << backing);
                    canvas->setSelection({selected});
                    step();
                    // The path's box now, and the move that puts it in place.
                    const platform::Rect box = selected->boundaryInCanvasSpace().controlPointBounds();
                    platform::Point to{clip.midX() - box.width() / 2, clip.midY() - box.height() / 2};
                    if (side == Side::Left)
                        to.x = clip.minX() - gap - box.width();
                    else if (side == Side::Right)
                        to.x = clip.maxX() + gap;
                    else if (side == Side::Below)
                        to.y = clip.minY() - gap - box.height();
                    else if (side == Side::Above)
                        to.y = clip.maxY() + gap;
                    selected->setAnchorX(selected->anchorX() + to.x - box.minX());
                    selected->setAnchorY(selected->anchorY() + to.y - box.minY());
                    step();
                    const int pixels = int(kSize * backing);
                    platform::Bitmap shown(pixels, pixels);
                    {
                        auto context = platform::Context::bitmapContext(shown, backing);
                        platform::Context::Scope current(context.get());
                        context->clipToRect(clip);
                        selected->drawSelectionPathInterfaceWithTransformer(transformer);
                    }
                    platform::Bitmap expected(pixels, pixels);
                    {
                        auto context = platform::Context::bitmapContext(expected, backing);
                        platform::Context::Scope current(context.get());
                        context->clipToRect(clip);
                        auto path = selected->drawingPathInShape();
                        ASSERT_TRUE(path);
                        path->transformUsingAffineTransform(selected->canvasFromShapeTransform());
                        platform::BezierPath outline = transformer.viewBezierPathForModelBezierPath(*path);
                        foundation::sharpen(outline);
                        context->setStrokeColor(DLStyle::selectedGraphicOutlineColor());
                        context->setLineWidth(1);
                        context->strokePath(outline);
                    }
                    int differingRows = 0;
                    bool any = false;
                    for (int y = 0; y < pixels; ++y) {
                        differingRows +=
                            std::memcmp(shown.scanLine(y), expected.scanLine(y), size_t(pixels) * 4) != 0;
                        for (int x = 0; x < pixels * 4; ++x)
                            any = any || expected.scanLine(y)[x] != 0;
                    }
                    EXPECT_EQ(differingRows, 0);
                    (any ? drawn : blank) += 1;
                }
    // Both kinds of case occur: some outlines show, some lie wholly away.
    EXPECT_GT(drawn, 0);
    EXPECT_GT(blank, 0);
}

TEST_F(Outline, HitTestsUseTheOutlineInViewSpace)
{
    transformer.zoom = 2;
    transformer.scroll = {};
    const platform::Rect r = graphic->rectInCanvasSpace();
    const platform::Point inside = transformer.viewPointForModelPoint({r.midX(), r.midY()});
    const platform::Point outside = transformer.viewPointForModelPoint({r.maxX() + 5, r.midY()});
    EXPECT_TRUE(graphic->containsPoint(inside, transformer));
    EXPECT_FALSE(graphic->containsPoint(outside, transformer));
    EXPECT_TRUE(graphic->willMoveIfDraggedByPoint(inside, transformer));

    platform::BezierPath band = platform::BezierPath::bezierPathWithRect(
        platform::Rect(inside.x - 1, inside.y - 100, 2, 200));
    EXPECT_TRUE(graphic->intersectsWithBezierPath(band, transformer));
    platform::BezierPath away = platform::BezierPath::bezierPathWithRect(
        platform::Rect(outside.x + 50, outside.y, 10, 10));
    EXPECT_FALSE(graphic->intersectsWithBezierPath(away, transformer));
}
