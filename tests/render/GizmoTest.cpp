// Handles: hit radii measured in view points through the graphic's canvas
// transform at the transformer's zoom and scroll.

#include "FakeTransformer.h"

#include "model/graphics/DLRectangularGraphic.h"
#include "model/editing/DLGizmo.h"
#include "artwork/DLIcons.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// The caller has to hold on to the returned pointer: a handle does not keep its graphic alive, as
// the orphan check further down shows.
std::shared_ptr<DLRectangularGraphic> graphicAt(double anchorX, double anchorY, double rotation = 0)
{
    auto graphic = std::make_shared<DLRectangularGraphic>();
    graphic->setAnchorX(anchorX);
    graphic->setAnchorY(anchorY);
    graphic->setRotation(rotation);
    return graphic;
}

} // namespace

// Shape point (0, 0) of this graphic falls on view point (0, 0) at both zooms, so the checks
// measure the radius alone.
TEST(GizmoTest, HitRadiiInViewPoints)
{
    auto graphic = graphicAt(0, 0);
    FakeTransformer view;
    struct Case {
        DLGizmoPtr gizmo;
        double radius;
    };
    const Case cases[] = {
        {DLAnchorPositionGizmo::gizmoAtPosition({0, 0}, graphic), 10},
        {DLRotationGizmo::gizmoAtPosition({0, 0}, graphic), 18},
        {DLResizeGizmo::gizmoAtPosition({0, 0}, 1, -1, graphic), 5},
        {DLGradientEndpointGizmo::gizmoAtPosition({0, 0}, true, graphic), 5},
        {DLBezierControlPointGizmo::gizmoAtPosition({0, 0}, 0, 0, 0, graphic), 5},
    };
    for (const Case& c : cases) {
        // The same limits hold at zoom 1 and 4, so a handle keeps its size on screen while the
        // drawing grows.
        for (double zoom : {1.0, 4.0}) {
            view.zoom = zoom;
            EXPECT_TRUE(c.gizmo->containsPoint({c.radius - 0.01, 0}, view)) << c.gizmo->className().toStdString();
            // The limit itself is outside: a resize handle with radius 5 is hit at 4.99 and missed
            // at 5.
            EXPECT_FALSE(c.gizmo->containsPoint({c.radius, 0}, view)) << c.gizmo->className().toStdString();
        }
    }
}

TEST(GizmoTest, PositionIsMappedThroughTheGraphicAndTheView)
{
    // Shape point (1, 0) of a graphic turned 90° about (10, 10) lies at (10, 11).
    auto graphic = graphicAt(10, 10, 90);
    auto gizmo = DLResizeGizmo::gizmoAtPosition({1, 0}, 0, 1, graphic);
    FakeTransformer view;
    view.zoom = 2;
    view.scroll = {5, 5};
    // Canvas point (10, 11) lands at (10 × 2 − 5, 11 × 2 − 5) = (15, 17), so this is a hit on the
    // very centre. The miss on the next line is 5 points below, exactly the radius of a resize
    // handle.
    EXPECT_TRUE(gizmo->containsPoint({15, 17}, view));
    EXPECT_FALSE(gizmo->containsPoint({15, 12}, view));
    EXPECT_EQ(gizmo->xOffset(), 0);
    EXPECT_EQ(gizmo->yOffset(), 1);
    // A handle whose graphic is gone is never hit.
    auto orphan = DLAnchorPositionGizmo::gizmoAtPosition({0, 0}, graphicAt(0, 0));
    EXPECT_FALSE(orphan->containsPoint({0, 0}, view));
}

// This handle is a circle line, not a disc. With radius 20 and a band 10 points wide, hits lie
// between 15 and 25 from the centre: 24 and 16 are in, 26 and the centre itself are out.
TEST(GizmoTest, RadiusHandleIsHitOnItsWidenedOutline)
{
    auto graphic = graphicAt(0, 0);
    auto gizmo = DLGradientEndpointRadiusGizmo::gizmoAtPosition({0, 0}, 20, false, graphic);
    FakeTransformer view;
    EXPECT_TRUE(gizmo->containsPoint({24, 0}, view));
    EXPECT_TRUE(gizmo->containsPoint({0, -16}, view));
    EXPECT_FALSE(gizmo->containsPoint({0, 0}, view));
    EXPECT_FALSE(gizmo->containsPoint({26, 0}, view));
    view.zoom = 2;  // the circle grows in the view, the band stays 10 points wide
    // At zoom 2 the circle has radius 40 in the view and the band covers 35 to 45, so 44 is now a
    // hit and 24, a hit before, is a miss.
    EXPECT_TRUE(gizmo->containsPoint({44, 0}, view));
    EXPECT_FALSE(gizmo->containsPoint({24, 0}, view));
    EXPECT_FALSE(gizmo->isStart());
    // Stays 20 after the zoom change, since the handle stores its radius in model units.
    EXPECT_EQ(gizmo->radius(), 20);
}

// Identity rests on the indices and not on the place: a and b differ in position and count as the
// same control point, while a and c share a position and differ in the last index.
TEST(GizmoTest, ControlPointHandles)
{
    auto graphic = graphicAt(0, 0);
    auto a = DLBezierControlPointGizmo::gizmoAtPosition({1, 1}, 3, 1, 2, graphic);
    auto b = DLBezierControlPointGizmo::gizmoAtPosition({9, 9}, 3, 1, 2, graphic);
    auto c = DLBezierControlPointGizmo::gizmoAtPosition({1, 1}, 3, 1, 1, graphic);
    EXPECT_TRUE(a->representsSameControlPointAsGizmo(*b));
    EXPECT_FALSE(a->representsSameControlPointAsGizmo(*c));
    FakeTransformer view;
    // About 14.14 at zoom 1 and 50 at zoom 100, so the radius grows far more slowly than the zoom;
    // in proportion it would be about 1414.
    EXPECT_NEAR(DLBezierControlPointGizmo::radiusWithTransformer(view), 10 * std::sqrt(2.0), 1e-12);
    view.zoom = 100;
    EXPECT_NEAR(DLBezierControlPointGizmo::radiusWithTransformer(view), 50, 1e-12);
}

// The anchor handle shows the plain pair of cursors: an open hand while hovering, a closed one
// while dragging. Resize, rotation and control point handles answer with others in the tests
// below.
TEST(GizmoTest, BaseCursorsAreTheHands)
{
    auto gizmo = DLAnchorPositionGizmo::gizmoAtPosition({0, 0}, graphicAt(0, 0));
    FakeTransformer view;
    EXPECT_EQ(gizmo->hoverCursorForPoint({}, view).shape, platform::Cursor::Shape::OpenHand);
    EXPECT_EQ(gizmo->dragCursorForPoint({}, view).shape, platform::Cursor::Shape::ClosedHand);
}

TEST(GizmoTest, ResizeCursorPointsTowardTheNearestMirrorImage)
{
    // A 100 × 50 graphic at the origin; the handle at its top-right corner.
    auto graphic = graphicAt(0, 0);
    graphic->setWidth(100);
    graphic->setHeight(50);
    auto corner = DLResizeGizmo::gizmoAtPosition({100, 50}, 1, 1, graphic);
    FakeTransformer view;
    struct Case {
        platform::Point mouse;
        const char* cursor;
    };
    // The number in the name is an angle counted counterclockwise from up: 0 up, 90 left, 180
    // down, 270 right. Up-right is therefore 315 and down-left 135. The handle stays the same in
    // the four cases; the mouse position alone picks the corner.
    const Case cases[] = {
        {{99, 49}, "resize 315"}, // on the handle: the up-right diagonal
        {{1, 49}, "resize 45"},   // nearer its mirror image across the vertical centre line
        {{1, 1}, "resize 135"},   // nearer the opposite corner: the same diagonal, drawn from there
        {{99, 1}, "resize 225"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(corner->hoverCursorForPoint(c.mouse, view).name, QString::fromLatin1(c.cursor));
        // Dragging gives the same arrow as hovering, unlike the hands of the base handle.
        EXPECT_EQ(corner->dragCursorForPoint(c.mouse, view).name, QString::fromLatin1(c.cursor));
    }
    // A side handle shows the arrow across its side.
    auto right = DLResizeGizmo::gizmoAtPosition({100, 25}, 1, 0, graphic);
    EXPECT_EQ(right->hoverCursorForPoint({99, 25}, view).name, QStringLiteral("resize 270"));

    // Turned by the graphic's rotation: the handle moves to (-50, 100).
    auto turned = graphicAt(0, 0, 90);
    turned->setWidth(100);
    turned->setHeight(50);
    auto turnedCorner = DLResizeGizmo::gizmoAtPosition({100, 50}, 1, 1, turned);
    // The unturned corner gives 315; adding the rotation of 90 makes 405, which is 45 after a full
    // turn.
    EXPECT_EQ(turnedCorner->hoverCursorForPoint({-49, 99}, view).name, QStringLiteral("resize 45"));
}

TEST(GizmoTest, ZeroWidthCornerShowsTheUpDownArrow)
{
    // The setters keep a width of at least 1; a line collapsed to zero
    // width (as a vertical line is) answers its rectangle directly.
    struct GizmoZeroWidthGraphic : DLRectangularGraphic {
        platform::Rect rectInShapeSpace() const override { return platform::Rect(0, 0, 0, 50); }
    };
    // With zero width the left and right corners coincide, so the corner has no sideways direction
    // left and the arrow falls back to the vertical. Near the handle at y 50 it points up; near
    // the mirror image at y 0 it points down.
    auto graphic = std::make_shared<GizmoZeroWidthGraphic>();
    auto corner = DLResizeGizmo::gizmoAtPosition({0, 50}, 1, 1, graphic);
    FakeTransformer view;
    EXPECT_EQ(corner->hoverCursorForPoint({0, 49}, view).name, QStringLiteral("resize 0"));
    EXPECT_EQ(corner->hoverCursorForPoint({0, 1}, view).name, QStringLiteral("resize 180"));
}

TEST(GizmoTest, RotationCursorTurnsTowardTheMouse)
{
    auto owner = graphicAt(10, 10);
    auto gizmo = DLRotationGizmo::gizmoAtPosition({0, 0}, owner);
    FakeTransformer view;
    // The angle is taken from (10, 10), where both anchor and handle lie, to the mouse, and uses
    // the same count as the resize arrows: right is 270, up is 0, left is 90.
    EXPECT_EQ(gizmo->hoverCursorForPoint({20, 10}, view).name, QStringLiteral("rotate 270"));
    EXPECT_EQ(gizmo->dragCursorForPoint({10, 20}, view).name, QStringLiteral("rotate 0"));
    EXPECT_EQ(gizmo->hoverCursorForPoint({0, 10}, view).name, QStringLiteral("rotate 90"));
    // A control point handle has the pen cursor even on a graphic whose rotation handle turns its
    // arrow.
    auto pen = DLBezierControlPointGizmo::gizmoAtPosition({0, 0}, 0, 0, 0, owner);
    EXPECT_EQ(pen->hoverCursorForPoint({}, view), DLIcons::cursorPen());
}

// ---- square handle pixels ---------------------------------------------------------

namespace {

struct SquareHandle {
    platform::Point at;
    bool hovered;
};

// Draws the handles into a 120 × 120 bitmap over a grey-blue ground, through
// `transform` and in the state `prepare` sets, one at a time or gathered in
// a batch.
platform::Bitmap drawSquares(const std::vector<SquareHandle>& handles, const platform::AffineTransform& transform,
                             bool batched, const std::function<void(platform::Context&)>& prepare = {})
{
    platform::Bitmap bitmap(120, 120);
    // An opaque ground makes blending and multiplying visible in the pixels. The comparison at the
    // end uses this same value to tell drawn pixels from untouched ones, so the two must change
    // together.
    bitmap.fill(0xFF406080);
    auto context = platform::Context::bitmapContext(bitmap);
    {
        // The handle drawing calls take no context, so they need this one to be current while they
        // run.
        platform::Context::Scope current(context.get());
        // The transform goes in before `prepare`, so clips set there are given in the handles' own
        // coordinates and get scaled or turned along with them.
        context->concatCTM(transform);
        if (prepare)
            prepare(*context);
        if (batched) {
            // Nothing here tells the batch to draw, so whatever it gathers has to reach the bitmap
            // by the time it is destroyed. That happens at the end of this block, while the
            // context is still current.
            DLGizmo::SquareBatch batch;
            for (const SquareHandle& h : handles)
                batch.add(h.at, h.hovered);
        } else {
            for (const SquareHandle& h : handles)
                DLGizmo::drawSquareGizmoAtPoint(h.at, h.hovered);
        }
    }
    context.reset();
    return bitmap;
}

// The eight handles of a frame: corners and side middles.
std::vector<SquareHandle> frameHandles(platform::Rect r, int hoveredIndex = -1)
{
    const double xs[3] = {r.minX(), r.midX(), r.maxX()}, ys[3] = {r.minY(), r.midY(), r.maxY()};
    std::vector<SquareHandle> handles;
    // Runs row by row and leaves out the centre, which gives indices 0 to 2 for the first row, 3
    // and 4 for the left and right middles, and 5 to 7 for the last row. The index compared is the
    // size before the handle is added, so the default of −1 marks none as hovered.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (i != 1 || j != 1)
                handles.push_back({{xs[i], ys[j]}, int(handles.size()) == hoveredIndex});
    return handles;
}

} // namespace

// Draws the same handles twice, one by one and batched, and demands identical pixels with no
// tolerance. The single handles are the reference.
TEST(GizmoTest, BatchedSquareHandlesHaveTheSamePixelsAsHandlesDrawnOneByOne)
{
    struct Case {
        const char* name;
        std::vector<SquareHandle> handles;
        platform::AffineTransform transform;
        std::function<void(platform::Context&)> prepare;
    };
    // The frames span x 10 to 26 and 30 to 46, so handles of the one sit 4 points from handles of
    // the other. The second frame's handles come later in the list and belong on top.
    std::vector<SquareHandle> neighbours = frameHandles({10, 10, 16, 16});
    for (const SquareHandle& h : frameHandles({30, 10, 16, 16}, 3))
        neighbours.push_back(h);
    // An entry that gives no `prepare` leaves the function empty, and drawSquares then skips it.
    const Case cases[] = {
        {"spread frame", frameHandles({20, 20, 60, 40}), {}},
        {"one hovered", frameHandles({20, 20, 60, 40}, 4), {}},
        // Handles 2 points apart cover each other: later ones on top.
        {"crowded frame", frameHandles({40, 40, 4, 4}, 2), {}},
        {"same point twice", {{{50, 50}, false}, {{50, 50}, true}, {{50, 50}, false}}, {}},
        {"neighbouring frames", neighbours, {}},
        {"off the pixel grid", frameHandles({20.3, 20.7, 33.2, 17.9}, 1), {}},
        {"scaled", frameHandles({10, 10, 12, 12}), platform::AffineTransform::scaling(2, 2)},
        {"scaled by a fraction", frameHandles({10, 10, 30, 20}, 0), platform::AffineTransform::scaling(1.5, 1.5)},
        {"turned", frameHandles({40, 10, 20, 10}, 5), platform::AffineTransform::rotationByRadians(0.5)},
        {"flipped", frameHandles({20, 20, 30, 30}),
         platform::AffineTransform(1, 0, 0, -1, 0, 120)},
        // States in which the handles' pixels also depend on what lies below
        // or on the stroke's shape: a batch must draw them as strokes do.
        {"clipped on whole pixels", frameHandles({20, 20, 60, 40}, 2), {},
         [](platform::Context& c) { c.clipToRect({17, 17, 40, 40}); }},
        {"clipped across pixels", frameHandles({20, 20, 60, 40}, 2), {},
         [](platform::Context& c) { c.clipToRect({17.5, 17.25, 40, 40}); }},
        {"clipped to an oval", frameHandles({20, 20, 60, 40}), {},
         [](platform::Context& c) {
             c.clipToPath(platform::BezierPath::bezierPathWithOvalInRect({15, 15, 70, 50}));
         }},
        {"half transparent", frameHandles({20, 20, 60, 40}, 1), {}, [](platform::Context& c) { c.setAlpha(0.5); }},
        {"multiplied", frameHandles({20, 20, 60, 40}, 1), {},
         [](platform::Context& c) { c.setBlendMode(platform::BlendMode::Multiply); }},
        {"round joins", frameHandles({20, 20, 60, 40}), {},
         [](platform::Context& c) { c.setLineJoin(platform::LineJoinStyle::Round); }},
        {"dashed", frameHandles({20, 20, 60, 40}), {}, [](platform::Context& c) { c.setLineDash(0, {2, 1}); }},
        {"scaled in a transparent layer", frameHandles({10, 10, 12, 12}, 3), platform::AffineTransform::scaling(2, 2),
         [](platform::Context& c) { c.beginTransparencyLayer(); }},
    };
    for (const Case& c : cases) {
        const platform::Bitmap single = drawSquares(c.handles, c.transform, false, c.prepare);
        const platform::Bitmap batched = drawSquares(c.handles, c.transform, true, c.prepare);
        int differing = 0, drawn = 0;
        for (int y = 0; y < single.height(); ++y)
            for (int x = 0; x < single.width(); ++x) {
                // The comparison adds 1 for a pixel that differs and 0 otherwise.
                differing += single.pixelPremultiplied(x, y) != batched.pixelPremultiplied(x, y);
                drawn += single.pixelPremultiplied(x, y) != 0xFF406080;
            }
        EXPECT_EQ(differing, 0) << c.name;
        // Two untouched bitmaps would agree as well, so a case also has to change at least one
        // pixel of the ground.
        EXPECT_GT(drawn, 0) << c.name << ": nothing drawn";
    }
}
