// A Bézier's handles and whole-graphic drags: which handles take part in
// hit tests, the rubber-band selection of points, the end points of a
// straight line with their snapping targets, the first rotation about the
// bounds' centre, frame resizing with mirroring, moving, one undo step per
// drag, and the drawn interface (arrows, clip, drag).
#include "BezierDragTestSupport.h"

#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "artwork/DLIcons.h"

#include <algorithm>
#include <functional>

using platform::BezierPath;
using platform::Point;
using platform::Rect;
using platform::Value;

namespace {

BezierPath handlesLine(Point a, Point b)
{
    return polyline({a, b}, false);
}

bool handlesHasMagnet(const std::vector<DLStaticMagnetPtr>& magnets, const std::function<bool(const DLStaticMagnet&)>& test)
{
    // Null entries count as no match, so the tests passed in can dereference their argument. An
    // empty list gives false.
    return std::any_of(magnets.begin(), magnets.end(), [&](const DLStaticMagnetPtr& m) { return m && test(*m); });
}

} // namespace

class BezierHandlesTest : public BezierDragTest {};

TEST_F(BezierHandlesTest, InclusionFlagsFollowEditingAndStraightLines)
{
    auto line = newBezier(handlesLine({10, 10}, {60, 40}));
    auto square = newBezier(polyline({{100, 100}, {150, 100}, {150, 150}, {100, 150}}));
    // A straight line is handled by its end points, so it offers no resize handles, while the
    // square does until it is edited.
    EXPECT_FALSE(line->includeResizeGizmosInHitTesting());
    EXPECT_TRUE(square->includeResizeGizmosInHitTesting());
    startEditing(*square);
    EXPECT_FALSE(square->includeResizeGizmosInHitTesting());
    EXPECT_FALSE(square->includeGradientGizmosInHitTesting());
    // Untransformed: no anchor handle while editing, and no rotation without the transforms interface.
    EXPECT_FALSE(square->includeAnchorPositionInHitTesting());
    EXPECT_FALSE(square->includeAnchorRotationInHitTesting());
    // A rotated shape shows its anchor handle even while editing, because the anchor is then the
    // point it turns about.
    square->setRotation(30);
    EXPECT_TRUE(square->includeAnchorPositionInHitTesting());
    square->setShowTransformsInterface(true);
    EXPECT_FALSE(square->includeAnchorRotationInHitTesting()) << "the anchor handle takes its place";
}

TEST_F(BezierHandlesTest, AStraightLineOffersItsEndPointsAsHandles)
{
    auto line = newBezier(handlesLine({10, 10}, {60, 40}));
    // The hit needs no exact position: (61, 41) still finds the end at (60, 40).
    auto end = std::dynamic_pointer_cast<DLBezierControlPointGizmo>(line->gizmoAtPoint({61, 41}, transformer));
    ASSERT_TRUE(end);
    // Type 0 is the path point itself; tangent handles have other types.
    EXPECT_EQ(end->type(), 0);
    expectPoint(line->canvasFromShapeTransform().transformPoint(end->position()), {60, 40});
    EXPECT_FALSE(line->gizmoAtPoint({35, 25}, transformer)) << "the middle of the line is no handle";
}

TEST_F(BezierHandlesTest, DraggingAnEndPointSnapsToGridOtherBeziersAndTheCrossWithShift)
{
    auto line = newBezier(handlesLine({10.5, 10.5}, {60.5, 10.5}));
    auto other = newBezier(polyline({{200, 200}, {220, 200}, {220, 230}}));
    const Point grab = transformer.viewPointForModelPoint({60.5, 10.5});
    canvas->setHoveredGizmo(line->gizmoAtPoint(grab, transformer));

    // Drops the calls recorded so far, so the targets examined below belong to this drag.
    magnets.calls.clear();
    drag(*line, grab, {{80, 31}});
    ASSERT_FALSE(magnets.calls.empty());
    const auto& targets = lastTargets();
    EXPECT_TRUE(handlesHasMagnet(targets, [](const DLStaticMagnet& m) {
        return dynamic_cast<const DLStaticMagnetSharpeningGrid*>(&m) && m.userInfo() == Value(QStringLiteral("point"));
    }));
    // The points of other Béziers are offered as targets. The last point of the neighbour stands
    // for them, matched by graphic and by position.
    EXPECT_TRUE(handlesHasMagnet(targets, [&](const DLStaticMagnet& m) {
        auto p = dynamic_cast<const DLStaticMagnetPoint*>(&m);
        return p && p->graphic() == other && DLPointNearlyEqual(p->position(), Point{220, 230});
    }));
    EXPECT_TRUE(handlesHasMagnet(targets, [](const DLStaticMagnet& m) {
        auto c = dynamic_cast<const DLStaticMagnetCross*>(&m);
        return c && DLPointNearlyEqual(c->center(), Point{10.5, 10.5});
    })) << "the cross sits on the other end";
    // Only the grabbed end follows the pointer to (80, 31); the other end stays at its place on
    // the canvas.
    expectPoint(canvasPosition(*line, 1), {80, 31});
    expectPoint(canvasPosition(*line, 0), {10.5, 10.5});

    // With Shift the cross turns the line to a multiple of 45°.
    step();
    canvas->setHoveredGizmo(line->gizmoAtPoint(transformer.viewPointForModelPoint({80, 31}), transformer));
    hold(platform::ModifierFlag::Shift);
    // From the fixed end at (10.5, 10.5) the pointer at (90, 12) lies about 1° above the
    // horizontal. The nearest multiple of 45° is 0°, so the end lands at y = 10.5.
    drag(*line, transformer.viewPointForModelPoint({80, 31}), {{90, 12}});
    hold(0);
    const Point far = canvasPosition(*line, 1);
    EXPECT_NEAR(far.y, 10.5, 1e-6);
    expectPoint(canvasPosition(*line, 0), {10.5, 10.5}, 1e-6);
}

TEST_F(BezierHandlesTest, TheFirstRotationMovesTheAnchorToTheCentre)
{
    auto square = newBezier(polyline({{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
    ASSERT_FALSE(square->showTransformsInterface());
    hold(platform::ModifierFlag::Command); // a Command-click on a resize handle rotates
    const Point corner = transformer.viewPointForModelPoint({100, 50});
    // The bounds are 100 by 50, so the anchor has to land at (50, 25). The drag starts at the
    // corner, where without Command it would resize.
    drag(*square, corner, {{100, 60}});
    hold(0);
    EXPECT_TRUE(square->showTransformsInterface());
    // The anchor is given in the group's space, hence the group's transform and not the shape's.
    const Point anchorOnCanvas = square->canvasFromGroupTransform().transformPoint(square->anchor());
    expectPoint(anchorOnCanvas, {50, 25}, 1e-6);
    EXPECT_NE(square->rotation(), 0);
    // A later rotation keeps the anchor.
    const Point anchorView = transformer.viewPointForModelPoint(anchorOnCanvas);
    // The drag runs from 15 to the right of the anchor to 15 above it, a quarter turn about the
    // anchor, which may not move this time.
    drag(*square, {anchorView.x + 15, anchorView.y}, {{anchorView.x, anchorView.y + 15}});
    expectPoint(square->canvasFromGroupTransform().transformPoint(square->anchor()), {50, 25}, 1e-6);
}

TEST_F(BezierHandlesTest, ResizingByTheLeftMiddleHandleMirrorsPastTheOtherSide)
{
    struct Case {
        double by;
        Rect bounds;
        Point formerTopLeft; // where the point at (0, 50) lands
    };
    // The right edge at 100 stays. Moving the left edge by 10 leaves 10 to 100, a width of 90.
    // Moving it by 150 carries it past the right edge, so the bounds run from 100 to 150 and the
    // former left corner becomes the right one.
    const Case cases[] = {{10, Rect(10, 0, 90, 50), {10, 50}}, {150, Rect(100, 0, 50, 50), {150, 50}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        auto shape = newBezier(polyline({{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
        // The handle is at the middle of the left edge, so the drag changes the width and leaves
        // the height at 50.
        const Point handle = transformer.viewPointForModelPoint({0, 25});
        drag(*shape, handle, {{handle.x + c.by, handle.y}});
        const Rect bounds = shape->canvasFromShapeTransform().transformRect(shape->rectInShapeSpace());
        EXPECT_NEAR(bounds.origin.x, c.bounds.origin.x, 1e-6);
        EXPECT_NEAR(bounds.origin.y, c.bounds.origin.y, 1e-6);
        EXPECT_NEAR(bounds.size.width, c.bounds.size.width, 1e-6);
        EXPECT_NEAR(bounds.size.height, c.bounds.size.height, 1e-6);
        // The bounds alone would not tell a mirrored shape from a shifted one; the position of a
        // known point does.
        expectPoint(canvasPosition(*shape, 3), c.formerTopLeft, 1e-6);
    }
}

TEST_F(BezierHandlesTest, MovingSnapsTheBoundsAndUndoesInOneStep)
{
    auto shape = newBezier(polyline({{0, 0}, {40, 0}, {40, 20}}));
    // At x = 30 the slanted side of the triangle is at y = 15, so (30, 5) is inside the shape and
    // away from its outline.
    const Point inside = transformer.viewPointForModelPoint({30, 5});
    // The scripted magnet answers (12, 7), while the pointer's own offset of (10, 6) would put the
    // corner at (10, 6). The result therefore shows that the snap is used.
    magnets.answer = Point{12, 7};
    drag(*shape, inside, {{inside.x + 3, inside.y + 3}, {inside.x + 10, inside.y + 6}}, true);
    magnets.answer.reset();
    ASSERT_FALSE(magnets.calls.empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<DLDynamicMagnetRectangle>(magnets.calls.back().magnet));
    expectPoint(canvasPosition(*shape, 0), {12, 7}, 1e-6);
    // The drag had two moves, yet a single undo returns to the starting position.
    document->undoManager().undo();
    expectPoint(canvasPosition(*shape, 0), {0, 0}, 1e-6);
}

TEST_F(BezierHandlesTest, TheRubberBandSelectsOnlyCentralPoints)
{
    auto shape = newBezier(polyline({{0, 0}, {40, 0}, {40, 20}, {0, 20}}));
    startEditing(*shape);
    shape->setSelection({shape->controlPointGizmos()[1]});
    step();
    // Give the selected point tangent handles inside the band.
    shape->makePointsRound();
    step();
    bool sawTangent = false;
    for (const auto& h : shape->controlPointGizmos())
        sawTangent = sawTangent || h->type() != 0;
    // Without tangent handles the test would prove nothing about leaving them out.
    ASSERT_TRUE(sawTangent);
    // The band covers x from -5 to 55 and y from -5 to 10, which takes in the points at (0, 0) and
    // (40, 0) and leaves out the two at y = 20.
    const BezierPath band = BezierPath::bezierPathWithRect(Rect(transformer.viewPointForModelPoint({-5, -5}), platform::Size{60, 15}));
    const auto chosen = shape->selectionInBezierPath(band, transformer);
    ASSERT_EQ(chosen.size(), 2u);
    for (const auto& h : chosen)
        EXPECT_EQ(h->type(), 0);
}

namespace {

// The painted pixels of the interface inside the region (view space, y up).
int handlesInk(DLBezier& bezier, const ScriptedTransformer& transformer, Rect region)
{
    constexpr int size = 128;
    platform::Bitmap bitmap(size, size);
    {
        auto context = platform::Context::bitmapContext(bitmap);
        // The drawing goes to the current context. The block ends the scope and releases the
        // context before the pixels are read.
        platform::Context::Scope current(context.get());
        bezier.drawInterfaceWithTransformer(transformer);
    }
    int ink = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (bitmap.pixelRGBA8(x, y).a >= 128 && region.containsPoint(Point{x + 0.5, size - y - 0.5}))
                ++ink;
    return ink;
}

// What the contour orientation adds to the region.
int handlesArrowInk(DLBezier& bezier, DLDocument& document, const ScriptedTransformer& transformer, Rect region)
{
    // Outline and handles are drawn both times and cancel in the difference. The orientation flag
    // is left on, so later drawings of the document include the arrows.
    document.setShowContourOrientation(false);
    const int without = handlesInk(bezier, transformer, region);
    document.setShowContourOrientation(true);
    return handlesInk(bezier, transformer, region) - without;
}

} // namespace

TEST_F(BezierHandlesTest, OneArrowPerContourAtItsLastPointAndNothingButMagnetsWhileDragged)
{
    BezierPath two = polyline({{10, 10}, {50, 10}}, false);
    two.appendBezierPath(polyline({{10, 80}, {10, 110}}, false));
    auto shape = newBezier(two);
    canvas->setSelection({shape});
    // The regions surround the last point of each contour. A lower limit is used because the exact
    // number of pixels depends on how the edges are smoothed.
    EXPECT_GT(handlesArrowInk(*shape, *document, transformer, Rect(38, 2, 14, 16)), 15)
        << "arrives at (50, 10) going right";
    EXPECT_GT(handlesArrowInk(*shape, *document, transformer, Rect(2, 96, 16, 16)), 15)
        << "arrives at (10, 110) going up";
    EXPECT_EQ(handlesArrowInk(*shape, *document, transformer, Rect(0, 0, 20, 20)), 0) << "none at a first point";
    EXPECT_EQ(handlesArrowInk(*shape, *document, transformer, Rect(0, 70, 20, 20)), 0) << "none at a first point";

    transformer.modifying = true;
    // The orientation flag is still on here, so the empty result covers the arrows as well as the
    // outline and the handles.
    EXPECT_EQ(handlesInk(*shape, transformer, Rect(0, 0, 128, 128)), 0) << "only magnets (none here) while dragged";
    transformer.modifying = false;

    // The group's clipping graphic draws neither outline nor arrows (away
    // from its frame handles, an edge shows no ink).
    auto group = newGroup();
    auto clip = newBezier(polyline({{10, 10}, {50, 10}, {50, 50}}), group);
    canvas->setSelection({clip});
    // Lies across the edge from (10, 10) to (50, 10), between its corner at x = 10 and its middle
    // at x = 30.
    const Rect edge(15, 5, 10, 10);
    EXPECT_GT(handlesInk(*clip, transformer, edge), 0) << "the outline, before it clips";
    group->setClip(clip);
    step();
    EXPECT_EQ(handlesInk(*clip, transformer, edge), 0);
    EXPECT_EQ(handlesArrowInk(*clip, *document, transformer, Rect(40, 40, 20, 20)), 0);
}
