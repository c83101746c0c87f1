// Gradient handles of a path graphic: when they are offered, which one a
// click finds, how centre and radius drags change the gradient (with the
// centre's snapping targets), and how the gradient follows a resize.

#include "DragTestSupport.h"

#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"

using platform::Point;
using platform::Rect;

namespace {

// Fixture with one selected rectangle whose fill is a gradient of type 1, with the fill box
// showing so that its handles are offered. Gradient centres are stored as offsets from the middle
// of the shape, whereas the tests press and drag at shape points: with the middle at (50, 50), the
// start centre {5, 5} is found at (55, 55). Points go through view() before they reach the
// graphic.
class GradientHandles : public DragTest {
protected:
    void SetUp() override
    {
        DragTest::SetUp();
        transformer.scroll = {-100, -100};
        graphic = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        canvas->rootGroup()->addGraphic(graphic);
        graphic->setFill(document->library()->addGradientWithName(QStringLiteral("G"), document->library()->blackColor(),
                                                                  document->library()->grayColor()));
        graphic->setFillGradientType(1);
        document->setVisibleInspectorBoxes({QStringLiteral("fill")});
        canvas->selectGraphic(graphic);
        step();
    }

    Point view(Point shapePoint) const { return viewPoint(*graphic, shapePoint); }
    // 100 × 50 with a gradient of the type: centres (10, 10) and (-10, -10),
    // radii 10 and 30; no gradient handles shown.
    void resetTo100By50(qint64 type)
    {
        // The resize tests reuse one graphic for several cases, so everything a previous drag may
        // have changed is written again, starting with the frame.
        graphic->setFrame(Rect(0, 0, 100, 50));
        graphic->setFillGradientType(type);
        graphic->setFillGradientStartCenter({10, 10});
        graphic->setFillGradientEndCenter({-10, -10});
        graphic->setFillGradientStartRadius(10);
        graphic->setFillGradientEndRadius(30);
        // With the fill box hidden no gradient handle is offered, so a press meant for a side
        // handle or the body cannot pick one up.
        document->setVisibleInspectorBoxes({});
        step();
    }
    std::shared_ptr<DLGizmo> hit(Point shapePoint) { return graphic->gizmoAtPoint(view(shapePoint), transformer); }

    std::shared_ptr<DLRectangle> graphic;
};

TEST_F(GradientHandles, OfferedOnlyWithTheFillBoxAndByGradientType)
{
    // Centres (70, 50) and (30, 50); radii 10 and 30.
    graphic->setFillGradientStartCenter({20, 0});
    graphic->setFillGradientEndCenter({-20, 0});
    struct Case {
        qint64 type;
        bool fillBox;
        bool centres;
        bool radii;
    };
    // Type 1 has centres and radii, type 2 centres alone and type 0 neither. The last case repeats
    // type 1 with the box hidden, which takes all the handles away.
    for (const Case& c : {Case{1, true, true, true}, Case{2, true, true, false}, Case{0, true, false, false},
                          Case{1, false, false, false}}) {
        graphic->setFillGradientType(c.type);
        document->setVisibleInspectorBoxes(c.fillBox ? QSet<QString>{QStringLiteral("fill")} : QSet<QString>{});
        step();
        EXPECT_EQ(DLPathGraphic::isStartCenterGizmo(hit({70, 50}).get()), c.centres) << c.type << c.fillBox;
        EXPECT_EQ(DLPathGraphic::isEndCenterGizmo(hit({30, 50}).get()), c.centres) << c.type << c.fillBox;
        // On the end circle, away from both centres.
        EXPECT_EQ(DLPathGraphic::isEndRadiusGizmo(hit({30, 80}).get()), c.radii) << c.type << c.fillBox;
    }
}

// Painted pixels of the graphic's special interface in a 300 × 300 view.
int inkOfSpecialInterface(DLPathGraphic& graphic, const DLModelViewTransformer& transformer)
{
    platform::Bitmap bitmap(300, 300);
    {
        // The inner block ends the scope and then the context, in reverse order of their
        // declaration, before any pixel is read.
        auto context = platform::Context::bitmapContext(bitmap);
        platform::Context::Scope current(context.get());
        graphic.drawSpecialInterfaceWithTransformer(transformer);
    }
    // Counts pixels with any alpha at all, so faint antialiased edges are included. The tests
    // compare the count with zero and do not depend on its size.
    int ink = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            ink += bitmap.pixelRGBA8(x, y).a > 0;
    return ink;
}

TEST_F(GradientHandles, DrawnForASelectedGraphicWithTheFillBoxAndWhileItsHandleIsDragged)
{
    transformer.scroll = {-50, -50};
    EXPECT_GT(inkOfSpecialInterface(*graphic, transformer), 0);
    // While something else of the graphic is dragged, nothing.
    transformer.modifying = true;
    // A resize handle stands for a drag that has nothing to do with the gradient. The graphic is
    // still selected and the fill box still shown, so the dragged handle alone hides the drawing.
    graphic->setDraggedGizmo(graphic->resizeGizmos().front());
    EXPECT_EQ(inkOfSpecialInterface(*graphic, transformer), 0);
    // (55, 55) is the start centre. Dragging a gradient handle keeps the gradient interface on
    // screen.
    graphic->setDraggedGizmo(hit({55, 55}));
    EXPECT_GT(inkOfSpecialInterface(*graphic, transformer), 0);
    // The drag state is cleared first, so that each remaining check has a single reason for
    // drawing nothing: the hidden fill box, then the empty selection.
    graphic->setDraggedGizmo(nullptr);
    transformer.modifying = false;
    document->setVisibleInspectorBoxes({});
    EXPECT_EQ(inkOfSpecialInterface(*graphic, transformer), 0);
    document->setVisibleInspectorBoxes({QStringLiteral("fill")});
    canvas->setSelection({});
    EXPECT_EQ(inkOfSpecialInterface(*graphic, transformer), 0);
}

TEST_F(GradientHandles, RadiusCircleBeforeCentreUnlessAModifierIsHeld)
{
    // The end centre lies on the start circle.
    graphic->setFillGradientStartCenter({-20, 0});
    // The start circle has its centre at (30, 50) and radius 10, so it passes through (40, 50),
    // where the end centre lies. Both handles are under the same click.
    graphic->setFillGradientStartRadius(10);
    graphic->setFillGradientEndCenter({-10, 0});
    step();
    EXPECT_TRUE(DLPathGraphic::isStartRadiusGizmo(hit({40, 50}).get()));
    // Holding Option reverses the preference, which keeps a centre reachable when a circle runs
    // across it.
    hold(platform::ModifierFlag::Option);
    EXPECT_TRUE(DLPathGraphic::isEndCenterGizmo(hit({40, 50}).get()));
}

TEST_F(GradientHandles, CentreDragSnapsToTheCanvasRectWithoutThePixelGrid)
{
    const Rect r = graphic->rectInCanvasSpace();
    // The controller snaps onto the upper-right corner.
    magnets.answer = Point{r.maxX(), r.maxY()};
    // The release point (97, 96) is close to the corner but not on it. The expected offset {50,
    // 50} is the corner itself, so the centre must take the controller's answer and not the
    // pointer position.
    drag(*graphic, view({55, 55}), {view({97, 96})});
    expectPoint(graphic->fillGradientStartCenter(), 50, 50);
    ASSERT_EQ(magnets.calls.size(), 1u);
    const auto& call = magnets.calls[0];
    EXPECT_FALSE(call.usePixelGrid);
    // The targets are compared by index, so their order is part of the expectation: four corners,
    // four side middles, then the middle of the rect.
    const Point expected[9] = {{r.minX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()},
                               {r.maxX(), r.minY()}, {r.minX(), r.midY()}, {r.maxX(), r.midY()},
                               {r.midX(), r.minY()}, {r.midX(), r.maxY()}, {r.midX(), r.midY()}};
    ASSERT_EQ(call.magnets.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        auto point = std::dynamic_pointer_cast<DLStaticMagnetPoint>(call.magnets[i]);
        ASSERT_TRUE(point);
        expectPoint(point->position(), expected[i].x, expected[i].y);
    }
    // One undo step for the drag.
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Move Gradient Start Center"));
    // The start centre returns to the {5, 5} it had before the press.
    document->undoManager().undo();
    expectPoint(graphic->fillGradientStartCenter(), 5, 5);
}

TEST_F(GradientHandles, RadiusDragMeasuresFromItsCentreWhereverPressed)
{
    // Pressed on the start circle below its centre (55, 55), released 25 from it.
    drag(*graphic, view({55, 45}), {view({60, 50}), view({55 + 15, 55 + 20})});
    // The release point is 15 and 20 away from the centre, which makes 25. The radius is that
    // distance itself; the press position and the intermediate point do not enter into it.
    EXPECT_NEAR(graphic->fillGradientStartRadius(), 25, 1e-9);
    // Unlike a centre, a radius asks for no snapping.
    EXPECT_TRUE(magnets.calls.empty());
}

TEST_F(GradientHandles, GradientFollowsAResize)
{
    struct Case {
        qint64 type;
        Point start, end;
        double startRadius, endRadius;
    };
    // The ratio of the diagonals, about 206.16 / 111.80. Type 1 scales centres and radii alike by
    // this one number, so its circles stay circles.
    const double s = std::sqrt(200.0 * 200 + 50 * 50) / std::sqrt(100.0 * 100 + 50 * 50);
    EXPECT_NEAR(s, 1.8439, 1e-4);
    // Type 2 scales each axis by itself: the width doubles and the height stays, so {10, 10}
    // becomes {20, 10} while the radii keep their values.
    for (const Case& c : {Case{2, {20, 10}, {-20, -10}, 10, 30}, Case{1, {10 * s, 10 * s}, {-10 * s, -10 * s}, 10 * s, 30 * s}}) {
        resetTo100By50(c.type);
        // The right side handle, dragged 100 to the right in two steps.
        const Point handle = view({100, 25});
        // Two steps show that scaling does not pile up. If the second step applied the full ratio
        // of 2 to the result of the first, which had scaled x by 1.4, type 2 would end at 28
        // instead of 20.
        drag(*graphic, handle, {{handle.x + 40, handle.y}, {handle.x + 100, handle.y}});
        EXPECT_NEAR(graphic->width(), 200, 1e-9);
        expectPoint(graphic->fillGradientStartCenter(), c.start.x, c.start.y, 1e-9);
        expectPoint(graphic->fillGradientEndCenter(), c.end.x, c.end.y, 1e-9);
        EXPECT_NEAR(graphic->fillGradientStartRadius(), c.startRadius, 1e-9);
        EXPECT_NEAR(graphic->fillGradientEndRadius(), c.endRadius, 1e-9);
    }
}

TEST_F(GradientHandles, AMoveOrAResizeBackToTheStartSizeKeepsTheGradient)
{
    // A step that leaves the size as it was sets nothing of the gradient;
    // one that comes back to it after a resize puts the snapshot back.
    struct Case {
        qint64 type;
        bool resizes;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{1, true}, Case{2, true}}) {
        resetTo100By50(c.type);
        // The right side handle out by 60 and back; or the body moved twice.
        const Point press = view(c.resizes ? Point{100, 25} : Point{50, 25});
        drag(*graphic, press,
             {{press.x + 60, press.y + (c.resizes ? 0 : 7)}, {press.x + (c.resizes ? 0 : 30), press.y}});
        EXPECT_NEAR(graphic->width(), 100, 1e-9) << c.type << c.resizes;
        // At the width of 160 the start centre's x had become 16 for type 2 and about 15 for type
        // 1, so the resizing cases prove that the old values are restored.
        expectPoint(graphic->fillGradientStartCenter(), 10, 10, 1e-9);
        expectPoint(graphic->fillGradientEndCenter(), -10, -10, 1e-9);
        EXPECT_NEAR(graphic->fillGradientStartRadius(), 10, 1e-9) << c.type << c.resizes;
        EXPECT_NEAR(graphic->fillGradientEndRadius(), 30, 1e-9) << c.type << c.resizes;
    }
}

TEST_F(GradientHandles, ResizeFromADegenerateRectLeavesThatAxisUnscaled)
{
    graphic->setFillGradientStartCenter({10, 10});
    graphic->setFillGradientEndCenter({-10, -10});
    graphic->setFillGradientStartRadius(10);
    step();
    graphic->setFillGradientType(2);
    // The old width is 0, so there is no ratio for x and it keeps its 10. The height goes from 50
    // to 100, which doubles y to 20.
    graphic->resizeRadialGradientWithOldRect(Rect(0, 0, 0, 50), Rect(0, 0, 100, 100), graphic->radialGradientInfo());
    expectPoint(graphic->fillGradientStartCenter(), 10, 20);
    expectPoint(graphic->fillGradientEndCenter(), -10, -20);
    graphic->setFillGradientType(1);
    // Type 1 needs the old diagonal, which is 0 here, so nothing is scaled. The snapshot is taken
    // afresh for this call, hence y is still the 20 from the call before.
    graphic->resizeRadialGradientWithOldRect(Rect(0, 0, 0, 0), Rect(0, 0, 100, 100), graphic->radialGradientInfo());
    expectPoint(graphic->fillGradientStartCenter(), 10, 20);
    EXPECT_DOUBLE_EQ(graphic->fillGradientStartRadius(), 10);
}

TEST_F(GradientHandles, TheSnapshotIsReadWhereverTheContextHoldsIt)
{
    // The snapshot's entries as the graphic writes them, and the same values
    // in another order with other keys between, under keys that only equal
    // the graphic's: every entry is read under its own key.
    graphic->setFillGradientStartCenter({10, 10});
    graphic->setFillGradientEndCenter({-10, -20});
    graphic->setFillGradientStartRadius(10);
    graphic->setFillGradientEndRadius(30);
    step();
    const platform::ValueDictionary written = graphic->radialGradientInfo();
    auto key = [](const char* name) { return platform::Value(QString::fromLatin1(name)); };
    // The extra 1 × 1 rect must not influence the scale, which comes from the two rects passed to
    // the resize; measured against it the gradient would grow far more than twofold.
    const platform::ValueDictionary shuffled{
        {key("endRadius"), written.value(key("endRadius"))},
        {key("startCenter"), written.value(key("startCenter"))},
        {key("rectInShapeSpace"), platform::Value(Rect(0, 0, 1, 1))},
        {key("startRadius"), written.value(key("startRadius"))},
        {key("endCenter"), written.value(key("endCenter"))}};
    for (const platform::ValueDictionary& context : {written, shuffled}) {
        for (qint64 type : {1, 2}) {
            graphic->setFillGradientType(type);
            // Both sides double, and so does the diagonal, so types 1 and 2 must agree on the
            // centres: {-10, -20} becomes {-20, -40}. They differ in the radii alone.
            graphic->resizeRadialGradientWithOldRect(Rect(0, 0, 100, 50), Rect(0, 0, 200, 100), context);
            expectPoint(graphic->fillGradientStartCenter(), 20, 20);
            expectPoint(graphic->fillGradientEndCenter(), -20, -40);
            // Radii scale with the diagonal (here twice as long), and only for a radial gradient.
            EXPECT_DOUBLE_EQ(graphic->fillGradientStartRadius(), type == 1 ? 20 : 10) << type;
            EXPECT_DOUBLE_EQ(graphic->fillGradientEndRadius(), type == 1 ? 60 : 30) << type;
            // Equal rects after a resize: the values come from the context again, so the doubled
            // centre returns to 10 without any division by the earlier factor.
            graphic->resizeRadialGradientWithOldRect(Rect(0, 0, 100, 50), Rect(0, 0, 100, 50), context);
            expectPoint(graphic->fillGradientStartCenter(), 10, 10);
            EXPECT_DOUBLE_EQ(graphic->fillGradientEndRadius(), 30) << type;
        }
    }
}

TEST_F(GradientHandles, SnapshotTravelsInTheDragAndAutoresizingContexts)
{
    // Elements in braces are evaluated in order, so the drag begins first and the autoresizing
    // context is made while it is still open. Both must carry the gradient as it was set up, with
    // centres {5, 5} and {-5, -5} and radii 10 and 30.
    for (const platform::ValueDictionary& context :
         {graphic->beginModificationAtPoint(view({50, 50}), true, transformer), graphic->autoresizingContext()}) {
        expectPoint(context.value(platform::Value(QStringLiteral("startCenter"))).toPoint(), 5, 5);
        expectPoint(context.value(platform::Value(QStringLiteral("endCenter"))).toPoint(), -5, -5);
        EXPECT_DOUBLE_EQ(context.value(platform::Value(QStringLiteral("startRadius"))).toDouble(), 10);
        EXPECT_DOUBLE_EQ(context.value(platform::Value(QStringLiteral("endRadius"))).toDouble(), 30);
        // The gradient's entries are added beside the shape's rect and must not displace it.
        EXPECT_TRUE(context.contains(platform::Value(DLContextKey::rectInShapeSpace)));
    }
    // Ends the drag that was begun in the loop header.
    graphic->endModificationAtPoint(view({50, 50}), transformer);
}

} // namespace
