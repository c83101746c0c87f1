// Handles of a canvas: their zones in view space (title strip, resize
// handles, cap lines, user guides, variables) and their cursors.

#include "CanvasEditingTestSupport.h"

#include "platform/ArchivedObjects.h"
#include "artwork/DLIcons.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Point;
using platform::Rect;

namespace {

// Probes the canvas handles point by point: each test builds gizmos for the fixture's canvas, asks
// containsPoint whether a view point grabs them, and compares the cursors offered for hovering and
// dragging. Points sit just inside and just outside a limit, so a zone that grows or shrinks by a
// fraction of a point is noticed. Gizmos take canvas coordinates, while the probed points are in
// view coordinates; the two agree until a test changes the zoom. The last test leaves the canvas
// aside and checks the turned cursors themselves.
QString handlesCursorName(const platform::Cursor& cursor)
{
    return cursor.shape == platform::Cursor::Shape::Custom ? cursor.name : platform::Cursor::shapeName(cursor.shape);
}

// One probe: the handle, the view point and whether the point must hit. The row carries its own
// gizmo so that one table can mix handles, and the text in what names the row when it fails.
struct HandlesZoneCase {
    const char* what;
    DLGizmoPtr gizmo;
    Point point;
    bool hit;
};

} // namespace

using CanvasHandles = CanvasEditingTest;

TEST_F(CanvasHandles, TitleStripAndResizeHandleZones)
{
    // The corner square reaches 5 points each way from (240, 120): 244.9 is in, 245 is out. The
    // top side's strip also runs a little past its ends, so x = -4 hits and x = -6 misses.
    const HandlesZoneCase cases[] = {
        {"strip above the top edge", DLMoveCanvasGizmo::gizmoWithCanvas(canvas), {10, 125}, true},
        {"strip's top", DLMoveCanvasGizmo::gizmoWithCanvas(canvas), {10, 133.9}, true},
        {"above the strip", DLMoveCanvasGizmo::gizmoWithCanvas(canvas), {10, 134}, false},
        {"inside the canvas", DLMoveCanvasGizmo::gizmoWithCanvas(canvas), {10, 119}, false},
        {"left of the strip", DLMoveCanvasGizmo::gizmoWithCanvas(canvas), {-1, 125}, false},
        {"corner square", DLResizeCanvasGizmo::gizmoAtPosition({240, 120}, 1, 1, canvas), {244.9, 115.1}, true},
        {"beside the corner square", DLResizeCanvasGizmo::gizmoAtPosition({240, 120}, 1, 1, canvas), {245, 120}, false},
        {"corner is not a side", DLResizeCanvasGizmo::gizmoAtPosition({240, 120}, 1, 1, canvas), {230, 120}, false},
        {"top side near its left end", DLResizeCanvasGizmo::gizmoAtPosition({120, 120}, 0, 1, canvas), {-4, 124}, true},
        {"top side beyond its end", DLResizeCanvasGizmo::gizmoAtPosition({120, 120}, 0, 1, canvas), {-6, 120}, false},
        {"top side too far up", DLResizeCanvasGizmo::gizmoAtPosition({120, 120}, 0, 1, canvas), {120, 125}, false},
        {"left side low", DLResizeCanvasGizmo::gizmoAtPosition({0, 60}, -1, 0, canvas), {3, 1}, true},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the results of the rows after it.
    for (const auto& c : cases)
        EXPECT_EQ(c.gizmo->containsPoint(c.point, view), c.hit) << c.what;

    // The side strip covers the whole side at any zoom, 10 view points thick.
    view.zoom = 2;
    auto top = DLResizeCanvasGizmo::gizmoAtPosition({120, 120}, 0, 1, canvas);
    // At zoom 2 the top right corner lies at (480, 240) in the view. This point is 4 beyond it
    // both ways and still hits, so the margin is not scaled with the canvas.
    EXPECT_TRUE(top->containsPoint({484, 244}, view));
    EXPECT_FALSE(top->containsPoint({486, 240}, view));
    EXPECT_FALSE(top->containsPoint({240, 246}, view));
    EXPECT_EQ(top->canvas(), canvas);
    EXPECT_EQ(top->graphic(), nullptr);
}

TEST_F(CanvasHandles, CanvasResizeCursorFollowsTheNearestMirrorImage)
{
    // The gizmo stays the top right one throughout; only the mouse moves. The change from 315 to
    // 45 therefore comes from the point passed in, not from the offsets (1, 1).
    auto corner = DLResizeCanvasGizmo::gizmoAtPosition({240, 120}, 1, 1, canvas);
    EXPECT_EQ(handlesCursorName(corner->hoverCursorForPoint({239, 119}, view)), "resize 315");
    // Nearer the top-left corner's place: the other diagonal.
    EXPECT_EQ(handlesCursorName(corner->hoverCursorForPoint({1, 119}, view)), "resize 45");
    EXPECT_EQ(handlesCursorName(corner->dragCursorForPoint({1, 119}, view)), "resize 45");
    auto side = DLResizeCanvasGizmo::gizmoAtPosition({240, 60}, 1, 0, canvas);
    EXPECT_EQ(handlesCursorName(side->hoverCursorForPoint({239, 60}, view)), "resize 270");
}

TEST_F(CanvasHandles, CapLinesAreGrabbedOnlyOutsideTheCanvas)
{
    // With a non-zero origin the cap positions must be added to it: 20 + 10 gives x = 30 and 10 +
    // 50 gives y = 60.
    canvas->setOrigin({20, 10});
    auto vertical = DLMoveCapInsetGizmo::gizmoWithCanvas(canvas, true, 10);   // x = 30
    auto horizontal = DLMoveCapInsetGizmo::gizmoWithCanvas(canvas, false, 50); // y = 60
    // The reach is not the same on all sides: 24 points still hit below the canvas, but 21 already
    // miss above it and to its left. Across the line the limit is 5 points.
    const HandlesZoneCase cases[] = {
        {"24 below the bottom edge", vertical, {30, -24}, true},
        {"26 below", vertical, {30, -26}, false},
        {"19 above the top edge", vertical, {30, 139}, true},
        {"21 above", vertical, {30, 141}, false},
        {"on the line inside the canvas", vertical, {30, 60}, false},
        {"just on the canvas's bottom edge", vertical, {30, 0}, false},
        {"4.9 beside, below", vertical, {34.9, -10}, true},
        {"5.1 beside, below", vertical, {35.1, -10}, false},
        {"19 left of the canvas", horizontal, {-19, 60}, true},
        {"21 left", horizontal, {-21, 60}, false},
        {"19 right", horizontal, {259, 60}, true},
        {"inside", horizontal, {100, 60}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.gizmo->containsPoint(c.point, view), c.hit) << c.what;
    EXPECT_EQ(handlesCursorName(vertical->hoverCursorForPoint({30, -10}, view)), "resize 90");
    EXPECT_EQ(handlesCursorName(horizontal->dragCursorForPoint({-10, 60}, view)), "resize 0");
    // The gizmo reports (0, 0) although its line runs at x = 30, so position() does not tell where
    // a cap line is.
    EXPECT_EQ(vertical->position(), Point(0, 0));
}

TEST_F(CanvasHandles, GuideBandAndTheCursorOfAGuideLeavingItsCanvas)
{
    // A guide is given by two points on it; a step of 1 along x makes it horizontal, along y
    // vertical.
    auto horizontal = canvas->addCustomLineMagnetWithLine(DLLine{{0, 60}, {1, 60}});
    auto vertical = canvas->addCustomLineMagnetWithLine(DLLine{{30, 0}, {30, 1}});
    auto h = DLMoveCustomLineMagnetGizmo::gizmoWithMagnet(horizontal, canvas);
    auto v = DLMoveCustomLineMagnetGizmo::gizmoWithMagnet(vertical, canvas);
    EXPECT_EQ(h->position(), Point(0, 60));
    // The band follows the infinite line, far beyond the canvas too.
    EXPECT_TRUE(h->containsPoint({500, 64.9}, view));
    EXPECT_FALSE(h->containsPoint({500, 65.1}, view));
    // 30 - 25.1 = 4.9, inside the 5 point band, even 300 points below the canvas.
    EXPECT_TRUE(v->containsPoint({25.1, -300}, view));
    EXPECT_EQ(handlesCursorName(h->hoverCursorForPoint({10, 60}, view)), "up-down 0");
    EXPECT_EQ(handlesCursorName(v->hoverCursorForPoint({30, 10}, view)), "up-down 90");
    EXPECT_EQ(handlesCursorName(h->dragCursorForPoint({10, 60}, view)), "up-down 0");

    // Dragged above the canvas: letting go would remove it.
    horizontal->setLine(DLLine{{0, 130}, {1, 130}});
    // The gizmo was made before setLine, so it must read the guide's present line. At y = 130 that
    // is above the canvas height of 120; only the drag cursor warns, the hover cursor stays as it
    // was.
    EXPECT_EQ(h->dragCursorForPoint({10, 130}, view).shape, platform::Cursor::Shape::DisappearingItem);
    EXPECT_EQ(handlesCursorName(h->hoverCursorForPoint({10, 130}, view)), "up-down 0");

    // The guide lives in canvas space: where the canvas sits on the desk
    // does not matter.
    horizontal->setLine(DLLine{{0, 60}, {1, 60}});
    // Compared with the desk position, y = 60 would seem to lie outside the canvas and wrongly
    // give the disappearing cursor.
    canvas->setPosition({500, 700});
    EXPECT_EQ(handlesCursorName(h->dragCursorForPoint({10, 60}, view)), "up-down 0");
}

TEST_F(CanvasHandles, PointVariableByItsDiscOrItsLabel)
{
    auto spot = pointVariable(QStringLiteral("spot"), {30, 40});
    auto gizmo = DLMovePointVariableGizmo::gizmoWithVariable(spot, canvas);
    // The label is measured instead of assumed, so the rows below hold whatever size its text
    // takes.
    const platform::Size label = gizmo->labelSize();
    ASSERT_GT(label.width, 5);
    ASSERT_GT(label.height, 5);
    EXPECT_EQ(gizmo->position(), Point(30, 40));
    // The disc's limit is 5: (33, 37) is about 4.2 away and hits, (30, 35) is exactly 5 away and
    // misses. The label is centred on x = 30; were it 40 by 12, its far corner row would probe
    // (49.9, 58.9).
    const HandlesZoneCase cases[] = {
        {"in the disc", gizmo, {33, 37}, true},
        {"below the disc", gizmo, {30, 35}, false},
        {"label's lower edge", gizmo, {30, 42}, true},
        {"label's far corner", gizmo, {30 + label.width / 2 - 0.1, 42 + label.height + 4.9}, true},
        {"above the label", gizmo, {30, 42 + label.height + 5.1}, false},
        {"beside the label", gizmo, {30 + label.width / 2 + 0.1, 44}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.gizmo->containsPoint(c.point, view), c.hit) << c.what;

    // On a flipped canvas the value's y points down from the origin.
    canvas->setOrigin({10, 120});
    flip();
    // x = 10 + 30 = 40 and y = 120 - 40 = 80. The gizmo is the one made before the flip, so it
    // works out its place on each call.
    EXPECT_EQ(gizmo->position(), Point(40, 80));
    EXPECT_TRUE(gizmo->containsPoint({40, 78}, view));
}

TEST_F(CanvasHandles, RectangleVariableByItsLabelAndItsSidesButNotItsBody)
{
    auto area = rectVariable(QStringLiteral("area"), Rect(20, 30, 100, 50));
    // The template argument picks the rectangle's own move gizmo from the factory it shares with
    // point variables.
    auto move = DLMovePointVariableGizmo::gizmoWithVariable<DLMoveRectVariableGizmo>(area, canvas);
    EXPECT_EQ(move->originAwareRect(), Rect(20, 30, 100, 50));
    EXPECT_FALSE(move->containsPoint({70, 55}, view));
    EXPECT_TRUE(move->containsPoint({70, 83}, view));
    // All eight resize handles must refuse the centre (70, 55); the pair (0, 0) is skipped because
    // it names no side or corner.
    for (qint64 x : {-1, 0, 1})
        for (qint64 y : {-1, 0, 1})
            if (x || y)
                EXPECT_FALSE(DLResizeRectVariableGizmo::gizmoWithVariable(area, x, y, canvas)->containsPoint({70, 55}, view))
                    << x << ", " << y;
    auto corner = DLResizeRectVariableGizmo::gizmoWithVariable(area, 1, 1, canvas);
    auto right = DLResizeRectVariableGizmo::gizmoWithVariable(area, 1, 0, canvas);
    auto bottom = DLResizeRectVariableGizmo::gizmoWithVariable(area, 0, -1, canvas);
    EXPECT_TRUE(corner->containsPoint({124, 84}, view));
    EXPECT_TRUE(right->containsPoint({121, 34}, view));
    // The side ends at y = 80, so 86 is 6 past its end and misses, while 34 near the lower end
    // hits.
    EXPECT_FALSE(right->containsPoint({121, 86}, view));
    EXPECT_TRUE(bottom->containsPoint({22, 27}, view));

    // Corner cursors by the mouse's quadrant around the centre; sides fixed.
    EXPECT_EQ(handlesCursorName(corner->hoverCursorForPoint({124, 84}, view)), "resize 315");
    // The centre is (70, 55), so (10, 10) is in the lower left quadrant. 135 is 315 turned by 180,
    // the same diagonal.
    EXPECT_EQ(handlesCursorName(corner->hoverCursorForPoint({10, 10}, view)), "resize 135");
    EXPECT_EQ(handlesCursorName(right->hoverCursorForPoint({121, 55}, view)), "resize 90");
    EXPECT_EQ(handlesCursorName(bottom->hoverCursorForPoint({70, 30}, view)), "resize 0");
    // Unlike a canvas corner, which keeps its resize cursor in a drag, a variable's corner shows
    // the closed hand.
    EXPECT_EQ(corner->dragCursorForPoint({124, 84}, view).shape, platform::Cursor::Shape::ClosedHand);

    // Flipped: the rectangle's y runs down from the origin (120 - 30 - 50).
    canvas->setOrigin({0, 120});
    flip();
    // The height is subtracted as well because the result's origin is still its lower edge: the
    // rectangle spans y 40 to 90, and its top is 30 below the origin.
    EXPECT_EQ(move->originAwareRect(), Rect(20, 40, 100, 50));
}

TEST(CanvasHandlesCursors, TurnedCursorsHaveTheirSizeAndHotSpot)
{
    struct Case {
        platform::Cursor cursor;
        const char* name;
    };
    // Angles are brought into one turn and rounded before they name the cursor: -90 becomes 270,
    // and 720.04 leaves 0.04, which becomes 0. NaN falls back to 0 and must not reach the name.
    const Case cases[] = {
        {DLIcons::cursorRotateWithAngle(-90), "rotate 270"},
        {DLIcons::cursorResizeWithAngle(720.04), "resize 0"},
        {DLIcons::cursorUpDownWithAngle(45), "up-down 45"},
        {DLIcons::cursorResizeWithAngle(std::nan("")), "resize 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.cursor.shape, platform::Cursor::Shape::Custom);
        EXPECT_EQ(c.cursor.name, QString::fromLatin1(c.name));
        EXPECT_EQ(c.cursor.hotSpot, Point(7, 7));
        auto image = std::dynamic_pointer_cast<platform::ImageObject>(c.cursor.image);
        // ASSERT, because the next line dereferences the image and a failed cast leaves it null.
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->image()->size(), platform::Size(16, 16)) << c.name;
    }
    EXPECT_EQ(DLIcons::cursorPen().hotSpot, Point(7, 3));
}
