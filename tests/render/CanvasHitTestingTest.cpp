// What the canvas answers under a view point: the handle by its order of
// precedence, which variables show handles, and graphics of the active group only.

#include "CanvasEditingTestSupport.h"

#include "model/providers/DLValueProvider.h"
#include "model/graphics/DLGroup.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::Point;
using platform::Rect;

namespace {

template <class T>
bool hitIsA(const DLGizmoPtr& gizmo)
{
    return std::dynamic_pointer_cast<T>(gizmo) != nullptr;
}

} // namespace

using CanvasHitTesting = CanvasEditingTest;

TEST_F(CanvasHitTesting, VariableHandlesComeBeforeTheSelectedGraphicsHandles)
{
    auto graphic = rectAt(Rect(50, 30, 100, 50));
    selectGraphic(graphic);
    // The graphic's top-right resize handle lies at (150, 80).
    EXPECT_TRUE(hitIsA<DLResizeGizmo>(canvas->gizmoAtPoint({150, 80}, view)));

    auto spot = pointVariable(QStringLiteral("spot"), {150, 80});
    auto hit = canvas->gizmoAtPoint({150, 80}, view);
    ASSERT_TRUE(hitIsA<DLMovePointVariableGizmo>(hit));
    EXPECT_EQ(std::static_pointer_cast<DLMovePointVariableGizmo>(hit)->variable(), spot);

    // Hidden variables offer nothing.
    document->setVariableShowMode(0);
    EXPECT_TRUE(hitIsA<DLResizeGizmo>(canvas->gizmoAtPoint({150, 80}, view)));
}

TEST_F(CanvasHitTesting, RectangleVariableLabelBeforeItsCornersBeforeItsSides)
{
    auto area = rectVariable(QStringLiteral("area"), Rect(20, 30, 100, 50));
    // Label over the top side's zone.
    auto label = canvas->gizmoAtPoint({70, 83}, view);
    EXPECT_TRUE(hitIsA<DLMoveRectVariableGizmo>(label) && !hitIsA<DLResizeRectVariableGizmo>(label));
    // The top-right corner's square overlaps the top and right side strips.
    auto corner = std::dynamic_pointer_cast<DLResizeRectVariableGizmo>(canvas->gizmoAtPoint({121, 81}, view));
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->xOffset(), 1);
    EXPECT_EQ(corner->yOffset(), 1);
    auto side = std::dynamic_pointer_cast<DLResizeRectVariableGizmo>(canvas->gizmoAtPoint({121, 60}, view));
    ASSERT_TRUE(side);
    EXPECT_EQ(side->xOffset(), 1);
    EXPECT_EQ(side->yOffset(), 0);
    // The body is not grabbable (the canvas is not selected: nothing else there).
    EXPECT_EQ(canvas->gizmoAtPoint({70, 55}, view), nullptr);
}

TEST_F(CanvasHitTesting, GuidesCapsResizeHandlesAndTheTitleStripInOrder)
{
    auto guide = canvas->addCustomLineMagnetWithLine(DLLine{{0, 126}, {1, 126}});
    document->setShowCustomGuides(true);
    ASSERT_TRUE(canvas->areCustomLineMagnetsEnabled());
    EXPECT_TRUE(hitIsA<DLMoveCustomLineMagnetGizmo>(canvas->gizmoAtPoint({100, 126}, view)));
    // The edit and pen tools hide the guides: the title strip below answers.
    view.editingOrPen = true;
    EXPECT_TRUE(hitIsA<DLMoveCanvasGizmo>(canvas->gizmoAtPoint({100, 126}, view)));
    view.editingOrPen = false;
    canvas->removeCustomLineMagnet(guide);

    // Cap lines: the left one before the right one.
    canvas->setScissorsMode(1);
    canvas->setCapLeftPosition(100);
    canvas->setCapRightPosition(102);
    auto cap = std::dynamic_pointer_cast<DLMoveCapInsetGizmo>(canvas->gizmoAtPoint({101, 130}, view));
    ASSERT_TRUE(cap);
    EXPECT_TRUE(cap->isVertical());
    EXPECT_EQ(cap->positionFromOrigin(), 100);
    canvas->setScissorsMode(0);

    // Resize handles only while the canvas is the only selected one and no
    // graphic is selected.
    EXPECT_TRUE(hitIsA<DLMoveCanvasGizmo>(canvas->gizmoAtPoint({239, 121}, view)));
    selectCanvas();
    ASSERT_TRUE(canvas->isBeingEdited());
    auto resize = std::dynamic_pointer_cast<DLResizeCanvasGizmo>(canvas->gizmoAtPoint({239, 121}, view));
    ASSERT_TRUE(resize);
    EXPECT_EQ(resize->xOffset(), 1);
    EXPECT_EQ(resize->yOffset(), 1);
    EXPECT_EQ(resize->position(), Point(240, 120));
    auto graphic = rectAt(Rect(10, 10, 20, 20));
    selectGraphic(graphic);
    EXPECT_TRUE(hitIsA<DLMoveCanvasGizmo>(canvas->gizmoAtPoint({239, 121}, view)));
    EXPECT_EQ(canvas->gizmoAtPoint({200, 100}, view), nullptr);
}

TEST_F(CanvasHitTesting, VariableShowModes)
{
    auto a = pointVariable(QStringLiteral("a"), {1, 2});
    auto unused = pointVariable(QStringLiteral("unused"), {3, 4});
    auto n = document->library()->addVariableWithName(QStringLiteral("n"), DLVariable::KindNumber);
    auto e = document->library()->addVariableWithName(QStringLiteral("e"), DLVariable::KindExpression);
    KXError error;
    auto* expression = dynamic_cast<DLValueProviderExpression*>(e->valueProvider().get());
    ASSERT_TRUE(expression);
    ASSERT_TRUE(expression->setExpression(QStringLiteral("a.x + 1"), {}, &error)) << error.message().toStdString();
    // A graphic's width follows e, which reads a.
    auto graphic = rectAt(Rect(10, 10, 20, 20));
    auto provider = DLValueProviderExpression::providerWithExpression(QStringLiteral("e"), graphic.get(), &error);
    ASSERT_TRUE(provider) << error.message().toStdString();
    graphic->setPropertyValueProviders({{QStringLiteral("width"), provider}});
    step();

    struct Case {
        qint64 mode;
        std::shared_ptr<DLVariable> variable;
        bool visible;
    };
    const Case cases[] = {
        {1, e, true},       // used by the graphic
        {1, a, true},       // used through e
        {1, unused, false},
        {1, n, false},
        {2, unused, true},
        {0, e, false},
        {3, e, false},
    };
    for (const Case& c : cases) {
        document->setVariableShowMode(c.mode);
        EXPECT_EQ(canvas->isVariableVisible(c.variable), c.visible)
            << c.variable->name().toStdString() << " in mode " << c.mode;
    }
}

TEST_F(CanvasHitTesting, GraphicQuestionsGoToTheActiveGroupOnly)
{
    auto group = newGroup();
    auto inside = rectAt(Rect(10, 10, 50, 50), group);
    auto onTop = rectAt(Rect(10, 10, 50, 50));
    canvas->setActiveGroup(group);
    step();
    const Point p{30, 30};
    EXPECT_EQ(canvas->graphicAtPoint(p, false, view), group->graphicAtPoint(p, false, view));
    EXPECT_NE(canvas->graphicAtPoint(p, false, view), onTop);
    EXPECT_NE(canvas->nextGraphicAtPoint(p, view), onTop);
    platform::BezierPath marquee = platform::BezierPath::bezierPathWithRect(Rect(0, 0, 100, 100));
    const auto touched = canvas->graphicsIntersectingWithBezierPath(marquee, view);
    EXPECT_EQ(touched, group->graphicsIntersectingWithBezierPath(marquee, view));
    EXPECT_EQ(std::count(touched.begin(), touched.end(), onTop), 0);
    (void)inside;
}
