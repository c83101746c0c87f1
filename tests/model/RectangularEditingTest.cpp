// Direct manipulation of a rectangular graphic: which handle a click finds,
// the drags the canvas view runs (move, resize, anchor, rotation) with the
// snapping targets each one offers, creation from two points, nudges,
// insetting, sharpening, the snapping targets a graphic offers, and the
// handles drawn for a selected graphic.

#include "DragTestSupport.h"

#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <optional>
#include <vector>

#include <QRect>

using platform::Point;
using platform::Rect;

namespace {

// Offers its anchor handle without the rotation ring.
class AnchorOnlyGraphic : public DLRectangularGraphic {
public:
    bool includeAnchorRotationInHitTesting() const override { return false; }
};

class RectangularEditing : public DragTest {
protected:
    void SetUp() override
    {
        DragTest::SetUp();
        graphic = newRect();
        // Keep every view point well inside a 400 × 400 view.
        transformer.scroll = {-100, -100};
    }

    std::shared_ptr<DLGizmo> hit(Point shapePoint, Point viewOffset = {})
    {
        const Point v = viewPoint(*graphic, shapePoint);
        return graphic->gizmoAtPoint({v.x + viewOffset.x, v.y + viewOffset.y}, transformer);
    }

    // The rect in canvas space.
    Rect canvasRect() const { return graphic->rectInCanvasSpace(); }

    std::shared_ptr<DLRectangularGraphic> graphic;
};

TEST_F(RectangularEditing, AnchorAndRotationHandlesByDistanceFromTheAnchor)
{
    graphic->setShowTransformsInterface(true);
    step();
    struct Case {
        double distance;
        const char* expected;
    };
    // Left of the anchor, away from the rect and its resize handles.
    for (const Case& c : {Case{8, "DLAnchorPositionGizmo"}, Case{12, "DLRotationGizmo"}, Case{17.9, "DLRotationGizmo"},
                          Case{20, nullptr}}) {
        auto gizmo = hit({0, 0}, {-c.distance, 0});
        if (!c.expected)
            EXPECT_FALSE(gizmo) << c.distance;
        else
            EXPECT_TRUE(gizmo && gizmo->isMemberOf(QString::fromLatin1(c.expected))) << c.distance;
    }
    // Without the transforms interface the anchor offers nothing.
    graphic->setShowTransformsInterface(false);
    EXPECT_FALSE(hit({0, 0}, {-8, 0}));
}

TEST_F(RectangularEditing, ResizeHandlesInTableOrderWithTheirOffsets)
{
    graphic->setX(10);
    graphic->setY(20);
    graphic->setWidth(100);
    graphic->setHeight(60);
    step();
    const std::vector<std::shared_ptr<DLGizmo>> gizmos = graphic->resizeGizmos();
    const int expected[8][4] = {{-1, -1, 10, 20}, {0, -1, 60, 20}, {1, -1, 110, 20}, {-1, 0, 10, 50},
                                {1, 0, 110, 50},  {-1, 1, 10, 80}, {0, 1, 60, 80},   {1, 1, 110, 80}};
    ASSERT_EQ(gizmos.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        auto handle = std::dynamic_pointer_cast<DLResizeGizmo>(gizmos[i]);
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->xOffset(), expected[i][0]) << i;
        EXPECT_EQ(handle->yOffset(), expected[i][1]) << i;
        expectPoint(handle->position(), expected[i][2], expected[i][3]);
        // Hit within 5 view points of the handle, found as that handle.
        auto found = std::dynamic_pointer_cast<DLResizeGizmo>(hit(handle->position(), {3, -3}));
        ASSERT_TRUE(found) << i;
        EXPECT_EQ(found->xOffset(), handle->xOffset());
        EXPECT_EQ(found->yOffset(), handle->yOffset());
    }
    EXPECT_FALSE(hit({60, 50}));
}

TEST_F(RectangularEditing, ResizeHandleNearTheAnchorGivesWay)
{
    // The anchor handle alone (no ring): the lower-left corner lies 9 view
    // points left of the anchor.
    auto anchored = DLGraphic::graphicWithCanvas<AnchorOnlyGraphic>(canvas);
    canvas->rootGroup()->addGraphic(anchored);
    anchored->setShowTransformsInterface(true);
    anchored->setX(-9);
    step();
    graphic = anchored;
    // 4 view points left of the corner, 13 from the anchor: without the
    // rule this would be the corner handle.
    EXPECT_FALSE(hit({-9, 0}, {-4, 0}));
    EXPECT_TRUE(DLRectangularGraphic::isAnchorPositionGizmo(hit({-9, 0}, {4, 0}).get()));
    // The other corners stay.
    EXPECT_TRUE(DLRectangularGraphic::isResizeGizmo(hit({91, 100}).get()));
}

TEST_F(RectangularEditing, CommandClickRotatesAboutTheCentreAndLeavesTheAnchorThere)
{
    const Rect before = canvasRect();
    hold(platform::ModifierFlag::Command);
    auto gizmo = hit({100, 100});
    ASSERT_TRUE(DLRectangularGraphic::isRotationGizmo(gizmo.get()));
    expectPoint(gizmo->position(), 50, 50);

    // A quarter turn: from the upper-right corner to the upper-left one.
    drag(*graphic, viewPoint(*graphic, {100, 100}), {viewPoint(*graphic, {0, 100})});
    hold(0);
    EXPECT_NEAR(graphic->rotation(), 90, 1e-9);
    EXPECT_TRUE(graphic->showTransformsInterface());
    EXPECT_FALSE(graphic->isKeepingAnchorAtDefaultPosition());
    // The anchor is the former centre, and the centre did not move.
    const Point centre = graphic->canvasFromShapeTransform().transformPoint({0, 0});
    expectPoint(centre, before.midX(), before.midY(), 1e-9);
    const Rect r = graphic->rectInShapeSpace();
    expectPoint(graphic->canvasFromShapeTransform().transformPoint({r.midX(), r.midY()}), before.midX(),
                before.midY(), 1e-9);
}

TEST_F(RectangularEditing, SideHandleMovesItsEdgeAndMirrorsPastTheOppositeOne)
{
    struct Case {
        double dx, x, width;
    };
    for (const Case& c : {Case{10, 10, 90}, Case{-30, -30, 130}, Case{120, 100, 20}}) {
        graphic->setFrame(Rect(0, 0, 100, 100));
        step();
        const Rect start = graphic->rectInGroupSpace();
        const Point handle = viewPoint(*graphic, {0, 50});
        drag(*graphic, handle, {{handle.x + c.dx / 2, handle.y}, {handle.x + c.dx, handle.y + 3}});
        const Rect r = graphic->rectInGroupSpace();
        EXPECT_NEAR(r.origin.x, start.origin.x + c.x, 1e-9) << c.dx;
        EXPECT_NEAR(r.size.width, c.width, 1e-9) << c.dx;
        // The vertical position and size stay.
        EXPECT_NEAR(r.origin.y, start.origin.y, 1e-9) << c.dx;
        EXPECT_NEAR(r.size.height, 100, 1e-9) << c.dx;
    }
}

TEST_F(RectangularEditing, CornerDragOffersTheProportionalLineFirstAndKeepsProportionsWithShift)
{
    auto guide = DLStaticMagnetPoint::staticMagnetPointWithPosition({5, 5}, nullptr, {});
    canvas->setStaticMagnets({guide});
    document->setUsePixelGrid(false);
    const Rect start = canvasRect();
    const Point corner = viewPoint(*graphic, {100, 100});
    drag(*graphic, corner, {{corner.x + 50, corner.y + 20}});
    expectRect(canvasRect(), start.origin.x, start.origin.y, 150, 120);
    ASSERT_EQ(magnets.calls.size(), 1u);
    const auto& call = magnets.calls[0];
    ASSERT_EQ(call.magnets.size(), 2u);
    auto line = std::dynamic_pointer_cast<DLStaticMagnetLineProportional>(call.magnets[0]);
    ASSERT_TRUE(line);
    // Through the dragged corner and the opposite one, in canvas space.
    expectPoint(line->line().start, start.maxX(), start.maxY());
    expectPoint(line->line().end, start.minX(), start.minY());
    EXPECT_EQ(call.magnets[1], guide);
    auto side = std::dynamic_pointer_cast<DLDynamicMagnetPointSide>(call.magnet);
    ASSERT_TRUE(side);
    EXPECT_EQ(side->pointType(), 8u);
    expectPoint(call.origin, start.maxX() + 50, start.maxY() + 20);
    EXPECT_FALSE(call.usePixelGrid);
    EXPECT_TRUE(call.useGuides);

    // With Shift the corner stays on the diagonal.
    graphic->setFrame(Rect(0, 0, 100, 100));
    step();
    hold(platform::ModifierFlag::Shift);
    drag(*graphic, corner, {{corner.x + 50, corner.y + 20}});
    EXPECT_NEAR(graphic->width(), 135, 1e-9);
    EXPECT_NEAR(graphic->height(), 135, 1e-9);

    // A side handle offers no proportional line. (The canvas view prepares
    // the canvas's magnets for each drag; the end of a drag clears them.)
    EXPECT_TRUE(canvas->staticMagnets().empty());
    canvas->setStaticMagnets({guide});
    magnets.calls.clear();
    const Point side4 = viewPoint(*graphic, {0, 67.5});
    drag(*graphic, side4, {{side4.x + 5, side4.y}});
    ASSERT_EQ(magnets.calls.size(), 1u);
    ASSERT_EQ(magnets.calls[0].magnets.size(), 1u);
    EXPECT_EQ(magnets.calls[0].magnets[0], guide);
}

TEST_F(RectangularEditing, MoveSnapsByTheAlignedRectAndNamesTheStep)
{
    const Rect start = canvasRect();
    const Point inside = viewPoint(*graphic, {50, 50});
    // The controller moves the dragged rect 2 further right.
    magnets.answer = Point{start.origin.x + 12, start.origin.y + 7};
    drag(*graphic, inside, {{inside.x + 10, inside.y + 7}}, true);
    ASSERT_EQ(magnets.calls.size(), 1u);
    auto rect = std::dynamic_pointer_cast<DLDynamicMagnetRectangle>(magnets.calls[0].magnet);
    ASSERT_TRUE(rect);
    expectRect(rect->rect(), start.origin.x + 10, start.origin.y + 7, 100, 100);
    expectRect(canvasRect(), start.origin.x + 12, start.origin.y + 7, 100, 100);
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Move Graphic"));
    // The anchor moved with the shape.
    expectRect(graphic->rectInShapeSpace(), 0, 0, 100, 100);
}

TEST_F(RectangularEditing, EachDragIsOneUndoStep)
{
    const Rect before = graphic->rectInGroupSpace();
    const Point corner = viewPoint(*graphic, {100, 100});
    drag(*graphic, corner, {{corner.x + 5, corner.y}, {corner.x + 10, corner.y + 4}, {corner.x + 20, corner.y + 8}});
    const Point inside = viewPoint(*graphic, {10, 10});
    drag(*graphic, inside, {{inside.x + 3, inside.y}, {inside.x + 6, inside.y + 1}}, true);
    const Rect moved = graphic->rectInGroupSpace();
    document->undoManager().undo();
    expectRect(graphic->rectInGroupSpace(), moved.origin.x - 6, moved.origin.y - 1, 120, 108);
    document->undoManager().undo();
    expectRect(graphic->rectInGroupSpace(), before.origin.x, before.origin.y, 100, 100);
}

TEST_F(RectangularEditing, RotationSnapsWithShiftAndWrapsPast180)
{
    graphic->setShowTransformsInterface(true);
    step();
    const Point anchor = viewPoint(*graphic, {0, 0});
    auto at = [&](double degrees) {
        const double r = degrees * M_PI / 180;
        return Point{anchor.x + 15 * std::cos(r), anchor.y + 15 * std::sin(r)};
    };
    // Pressed on the ring left of the anchor; turned by 50°.
    drag(*graphic, at(180), {at(230)});
    EXPECT_NEAR(graphic->rotation(), 50, 1e-6);
    graphic->setRotation(0);
    step();
    hold(platform::ModifierFlag::Shift);
    drag(*graphic, at(180), {at(230)});
    EXPECT_NEAR(graphic->rotation(), 45, 1e-6);
    ASSERT_FALSE(magnets.calls.empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<DLStaticMagnetCross>(magnets.calls.back().magnets.at(0)));
    hold(0);

    graphic->setRotation(170);
    step();
    drag(*graphic, at(180), {at(185), at(191)});
    EXPECT_NEAR(graphic->rotation(), -179, 1e-6);
}

TEST_F(RectangularEditing, AnchorDragMovesTheAnchorNotTheShapeAndSnapsToTheAnchorTargets)
{
    graphic->setShowTransformsInterface(true);
    step();
    const Rect before = canvasRect();
    const Point anchorView = viewPoint(*graphic, {0, 0});
    drag(*graphic, anchorView, {{anchorView.x + 30, anchorView.y + 20}});
    expectRect(canvasRect(), before.origin.x, before.origin.y, 100, 100);
    expectPoint(graphic->canvasFromShapeTransform().transformPoint({0, 0}), before.origin.x + 30,
                before.origin.y + 20);
    EXPECT_FALSE(graphic->isKeepingAnchorAtDefaultPosition());
    ASSERT_EQ(magnets.calls.size(), 1u);
    const auto& call = magnets.calls[0];
    EXPECT_FALSE(call.usePixelGrid);
    // The start rect's corners and centre come first, the grid last.
    ASSERT_GE(call.magnets.size(), 7u);
    const Point corners[5] = {{before.minX(), before.minY()},
                              {before.maxX(), before.maxY()},
                              {before.minX(), before.maxY()},
                              {before.maxX(), before.minY()},
                              {before.midX(), before.midY()}};
    for (int i = 0; i < 5; ++i) {
        auto point = std::dynamic_pointer_cast<DLStaticMagnetPoint>(call.magnets[i]);
        ASSERT_TRUE(point) << i;
        expectPoint(point->position(), corners[i].x, corners[i].y);
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<DLStaticMagnetSharpeningGrid>(call.magnets.back()));

    // Back on the default corner, the anchor is kept there again.
    const Point moved = viewPoint(*graphic, {-30, -20});
    drag(*graphic, viewPoint(*graphic, {0, 0}), {moved});
    EXPECT_TRUE(graphic->isKeepingAnchorAtDefaultPosition());
}

TEST_F(RectangularEditing, AnchorTargetsListOtherShapesAndTheCanvasOrigin)
{
    auto other = newRect();
    other->setAnchorX(300);
    step();
    const platform::ValueDictionary context = modificationContext(*graphic);
    const auto list = graphic->staticMagnetsForAnchorPositionWithContext(context);
    // 5 start points, the canvas origin, 5 + 1 points of the other shape, the grid.
    ASSERT_EQ(list.size(), 13u);
    auto origin = std::dynamic_pointer_cast<DLStaticMagnetPoint>(list[5]);
    ASSERT_TRUE(origin);
    expectPoint(origin->position(), canvas->rootGroup()->anchorX(), canvas->rootGroup()->anchorY());
    auto otherAnchor = std::dynamic_pointer_cast<DLStaticMagnetPoint>(list[6]);
    ASSERT_TRUE(otherAnchor);
    expectPoint(otherAnchor->position(), other->canvasFromShapeTransform().transformPoint({0, 0}).x,
                other->canvasFromShapeTransform().transformPoint({0, 0}).y);

    // A group adds the centre of every non-hidden descendant.
    auto group = newGroup();
    auto child = newRect(group);
    child->setWidth(40);
    step();
    const auto groupList = group->staticMagnetsForAnchorPositionWithContext(modificationContext(*group));
    auto centre = std::dynamic_pointer_cast<DLStaticMagnetPoint>(groupList.back());
    ASSERT_TRUE(centre);
    const Rect c = child->rectInCanvasSpace();
    expectPoint(centre->position(), c.midX(), c.midY());
}

TEST_F(RectangularEditing, SquareCreationFromTwoPoints)
{
    auto created = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(canvas);
    canvas->rootGroup()->addGraphic(created);
    step();
    const platform::ValueDictionary context = modificationContext(*created);
    const Point start = transformer.viewPointForModelPoint({0, 0});
    create(*created, start, {{start.x + 10, start.y - 10}, {start.x + 30, start.y - 50}}, true, context);
    // Width 30 becomes 50 (the height's magnitude); the top-left corner of
    // the y-up rect is the start point.
    expectRect(created->rectInCanvasSpace(), 0, -50, 50, 50);
    EXPECT_TRUE(created->hasDefaultOrigin());

    create(*created, start, {{start.x + 30, start.y - 50}}, false, context);
    expectRect(created->rectInCanvasSpace(), 0, -50, 30, 50);
}

TEST_F(RectangularEditing, StaticMagnetsOfVisibleGraphicsOnly)
{
    const std::vector<std::shared_ptr<DLStaticMagnet>> list = graphic->staticMagnets();
    ASSERT_EQ(list.size(), 6u);
    const quint64 types[6] = {1, 2, 1, 2, 8, 4};
    for (int i = 0; i < 6; ++i) {
        auto side = std::dynamic_pointer_cast<DLStaticMagnetLineSide>(list[i]);
        ASSERT_TRUE(side);
        EXPECT_EQ(side->lineType(), types[i]);
    }
    graphic->setIsHidden(true);
    EXPECT_TRUE(graphic->staticMagnets().empty());
}

TEST_F(RectangularEditing, InsetKeepsAnInteriorAndTheAnchorsRelativePlace)
{
    graphic->setWidth(50);
    graphic->setHeight(100);
    graphic->setAnchorWithoutMovingCanvasShapeTo({25, 50});
    step();
    graphic->insetByAmount(30);
    expectRect(graphic->rectInGroupSpace(), 0, 0, 50, 100);
    graphic->insetByAmount(10);
    expectRect(graphic->rectInGroupSpace(), 10, 10, 30, 80);
    // Still at the centre.
    expectPoint(graphic->anchor(), 25, 50);
}

TEST_F(RectangularEditing, NudgeMeasuresFromTheLockedRect)
{
    graphic->setRotation(90);
    step();
    const Rect before = canvasRect();
    canvas->lockAutoresizing();
    graphic->fineMoveByOffset({3, -2});
    canvas->unlockAutoresizing();
    step();
    expectRect(canvasRect(), before.origin.x + 3, before.origin.y - 2, before.size.width, before.size.height, 1e-9);
}

TEST_F(RectangularEditing, NudgesUnderOneLockEachStartFromTheLockedRect)
{
    // A drag places the graphic once per step under one lock, each time by
    // its whole travel: the steps must not add up.
    struct Case {
        double rotation;
        std::vector<Point> offsets;
    };
    const Case cases[] = {
        {0, {{3, -2}, {5, 1}}},
        {90, {{3, -2}, {5, 1}}},
        {30, {{4, 4}, {-1, 2}, {0, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        graphic->setRotation(c.rotation);
        step();
        const Rect before = canvasRect();
        canvas->lockAutoresizing();
        for (const Point& offset : c.offsets)
            graphic->fineMoveByOffset(offset);
        canvas->unlockAutoresizing();
        step();
        const Point last = c.offsets.back();
        expectRect(canvasRect(), before.origin.x + last.x, before.origin.y + last.y, before.size.width,
                   before.size.height, 1e-9);
    }
}

TEST_F(RectangularEditing, SharpenPutsTheCornersOnWholePoints)
{
    graphic->setFrame(Rect(0.3, 0.6, 10.1, 5.1));
    step();
    graphic->sharpen();
    const Rect r = canvasRect();
    EXPECT_DOUBLE_EQ(r.origin.x, std::round(r.origin.x));
    EXPECT_DOUBLE_EQ(r.origin.y, std::round(r.origin.y));
    EXPECT_DOUBLE_EQ(r.maxX(), std::round(r.maxX()));
    EXPECT_DOUBLE_EQ(r.maxY(), std::round(r.maxY()));
    EXPECT_NEAR(r.size.width, 10, 1e-9);
    EXPECT_NEAR(r.size.height, 5, 1e-9);
}

// The selected graphic's squares: the handle near the anchor is not drawn.
TEST_F(RectangularEditing, ResizeHandleNearTheAnchorIsNotDrawn)
{
    constexpr int kSize = 200;
    transformer.scroll = {};
    const Point origin = canvas->rootGroup()->anchor();
    graphic->setAnchorX(50 - origin.x);
    graphic->setAnchorY(50 - origin.y);
    graphic->setShowTransformsInterface(true);
    canvas->selectGraphic(graphic);
    step();
    platform::Bitmap bitmap(kSize, kSize);
    {
        auto context = platform::Context::bitmapContext(bitmap);
        platform::Context::Scope current(context.get());
        graphic->drawResizeInterfaceWithTransformer(transformer);
    }
    auto inked = [&](Point view) {
        return bitmap.pixelRGBA8(int(view.x), kSize - 1 - int(view.y)).a > 0;
    };
    // The anchor sits on the lower-left corner: that square is left out.
    EXPECT_FALSE(inked(viewPoint(*graphic, {0, 0})));
    EXPECT_TRUE(inked(viewPoint(*graphic, {100, 100})));
    EXPECT_TRUE(inked(viewPoint(*graphic, {0, 50})));
}

// Handles are left out where they cannot reach a pixel of the clip: a clip
// of one pixel line along each outer edge of the drawn squares, at both
// backing scales, gets exactly the pixels the unclipped drawing put there,
// and a line just beyond them gets none.
TEST_F(RectangularEditing, ResizeHandlesCutByTheClipKeepTheirPixelsInsideIt)
{
    constexpr int kSize = 200;
    transformer.scroll = {};
    graphic->setX(40);
    graphic->setY(50);
    graphic->setWidth(90);
    graphic->setHeight(70);
    canvas->selectGraphic(graphic);
    step();
    for (const double scale : {1.0, 2.0}) {
        const int pixels = int(kSize * scale);
        // Draws the handles into a fresh bitmap, clipped to the device rect
        // (whole pixels, rows from the top) when one is given.
        auto draw = [&](std::optional<QRect> clip) {
            platform::Bitmap bitmap(pixels, pixels);
            bitmap.fill(0);
            auto context = platform::Context::bitmapContext(bitmap, scale);
            platform::Context::Scope current(context.get());
            if (clip)
                context->clipToRect(Rect(clip->x() / scale, (pixels - clip->y() - clip->height()) / scale,
                                         clip->width() / scale, clip->height() / scale));
            graphic->drawResizeInterfaceWithTransformer(transformer);
            return bitmap;
        };
        const platform::Bitmap whole = draw(std::nullopt);
        auto inked = [](const platform::Bitmap& b, int x, int y) { return b.pixelRGBA8(x, y).a > 0; };
        int left = pixels, right = -1, top = pixels, bottom = -1;
        for (int y = 0; y < pixels; ++y)
            for (int x = 0; x < pixels; ++x)
                if (inked(whole, x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_LT(left, right) << scale;
        ASSERT_LT(top, bottom) << scale;
        struct Case {
            const char* name;
            QRect clip;
            bool inks;
        };
        const Case cases[] = {
            {"left edge", QRect(left, 0, 1, pixels), true},
            {"right edge", QRect(right, 0, 1, pixels), true},
            {"top edge", QRect(0, top, pixels, 1), true},
            {"bottom edge", QRect(0, bottom, pixels, 1), true},
            {"beyond the left edge", QRect(0, 0, left, pixels), false},
            {"beyond the bottom edge", QRect(0, bottom + 1, pixels, pixels - bottom - 1), false},
        };
        for (const Case& c : cases) {
            const platform::Bitmap cut = draw(c.clip);
            bool any = false, same = true;
            for (int y = 0; y < pixels; ++y)
                for (int x = 0; x < pixels; ++x) {
                    const platform::RGBA8 expected =
                        c.clip.contains(x, y) ? whole.pixelRGBA8(x, y) : platform::RGBA8{0, 0, 0, 0};
                    const platform::RGBA8 got = cut.pixelRGBA8(x, y);
                    any = any || got.a > 0;
                    same = same && got.r == expected.r && got.g == expected.g && got.b == expected.b
                           && got.a == expected.a;
                }
            EXPECT_EQ(any, c.inks) << c.name << " at scale " << scale;
            EXPECT_TRUE(same) << c.name << " at scale " << scale;
        }
    }
}

} // namespace
