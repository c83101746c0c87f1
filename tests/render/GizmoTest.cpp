// Handles: hit radii measured in view points through the graphic's canvas
// transform at the transformer's zoom and scroll.

#include "FakeTransformer.h"

#include "model/graphics/DLRectangularGraphic.h"
#include "render/DLGizmo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::shared_ptr<DLRectangularGraphic> graphicAt(double anchorX, double anchorY, double rotation = 0)
{
    auto graphic = std::make_shared<DLRectangularGraphic>();
    graphic->setAnchorX(anchorX);
    graphic->setAnchorY(anchorY);
    graphic->setRotation(rotation);
    return graphic;
}

} // namespace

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
        for (double zoom : {1.0, 4.0}) {
            view.zoom = zoom;
            EXPECT_TRUE(c.gizmo->containsPoint({c.radius - 0.01, 0}, view)) << c.gizmo->className().toStdString();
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
    EXPECT_TRUE(gizmo->containsPoint({15, 17}, view));
    EXPECT_FALSE(gizmo->containsPoint({15, 12}, view));
    EXPECT_EQ(gizmo->xOffset(), 0);
    EXPECT_EQ(gizmo->yOffset(), 1);
    // A handle whose graphic is gone is never hit.
    auto orphan = DLAnchorPositionGizmo::gizmoAtPosition({0, 0}, graphicAt(0, 0));
    EXPECT_FALSE(orphan->containsPoint({0, 0}, view));
}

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
    EXPECT_TRUE(gizmo->containsPoint({44, 0}, view));
    EXPECT_FALSE(gizmo->containsPoint({24, 0}, view));
    EXPECT_FALSE(gizmo->isStart());
    EXPECT_EQ(gizmo->radius(), 20);
}

TEST(GizmoTest, ControlPointHandles)
{
    auto graphic = graphicAt(0, 0);
    auto a = DLBezierControlPointGizmo::gizmoAtPosition({1, 1}, 3, 1, 2, graphic);
    auto b = DLBezierControlPointGizmo::gizmoAtPosition({9, 9}, 3, 1, 2, graphic);
    auto c = DLBezierControlPointGizmo::gizmoAtPosition({1, 1}, 3, 1, 1, graphic);
    EXPECT_TRUE(a->representsSameControlPointAsGizmo(*b));
    EXPECT_FALSE(a->representsSameControlPointAsGizmo(*c));
    FakeTransformer view;
    EXPECT_NEAR(DLBezierControlPointGizmo::radiusWithTransformer(view), 10 * std::sqrt(2.0), 1e-12);
    view.zoom = 100;
    EXPECT_NEAR(DLBezierControlPointGizmo::radiusWithTransformer(view), 50, 1e-12);
}

TEST(GizmoTest, BaseCursorsAreTheHands)
{
    auto gizmo = DLAnchorPositionGizmo::gizmoAtPosition({0, 0}, graphicAt(0, 0));
    FakeTransformer view;
    EXPECT_EQ(gizmo->hoverCursorForPoint({}, view).shape, platform::Cursor::Shape::OpenHand);
    EXPECT_EQ(gizmo->dragCursorForPoint({}, view).shape, platform::Cursor::Shape::ClosedHand);
}
