// Resizing groups: stretching the content with the box (snapped to whole
// points, rotated children by two corners, children of frames left to their
// frame), pure moves, the smallest box, the inspector's width and height,
// frame compatibility and frames above the group.

#include "RectangularTestSupport.h"

#include "support/TestSupport.h"

#include <QPointF>
#include <QTransform>

using platform::Point;
using platform::Rect;
using platform::Size;

// Drives group resizing from outside: fixedGroup and child build a group with a known content box,
// drag proposes a new rect, and the tests compare where the box and its children end up. Both
// builders and drag finish with step(), so assertions read the state after that change. A test
// that changes a child directly, for example by rotating it, has to call step() itself.
class GroupResizingTest : public RectangularTest {
protected:
    // A group that keeps its anchor where it is, so its box stays put.
    std::shared_ptr<DLGroup> fixedGroup()
    {
        // With the default setting the group's anchor would follow its content's corner, and the
        // expected child coordinates would shift along with it.
        auto group = newGroup();
        group->setIsKeepingAnchorAtDefaultPosition(false);
        step();
        return group;
    }
    template <class T = DLRectangularGraphic>
    std::shared_ptr<T> child(const std::shared_ptr<DLGroup>& group, const Rect& r)
    {
        auto g = DLGraphic::graphicWithCanvas<T>(canvas);
        // The position goes into the anchor and the frame starts at zero: Rect(50, 0, 50, 50)
        // becomes anchor (50, 0) with frame (0, 0, 50, 50). An untransformed child's
        // rectInGroupSpace() then equals r.
        g->setAnchor(r.origin);
        g->setFrame(Rect(0, 0, r.size.width, r.size.height));
        group->addGraphic(g);
        step();
        return g;
    }
    // One drag step proposing the rect for the group (its shape space).
    void drag(DLGroup& group, const Rect& to, qint64 anchorMode = DLAnchorModeKeep)
    {
        // The context is taken before setX changes the group, so it describes the start of the
        // drag. A new one is made per call, which makes two calls two separate drags.
        const auto context = modificationContext(group);
        canvas->lockAutoresizing();
        group.setX(to.origin.x, to.origin.y, to.size.width, to.size.height, anchorMode, context);
        canvas->unlockAutoresizing();
        step();
    }
};

TEST_F(GroupResizingTest, TheContentStretchesWithTheBoxOnWholePoints)
{
    // The box starts 100 wide. A half rounds up, so 110.5 gives 111 while 110.4 gives 110;
    // shrinking to 89.6 gives 90.
    struct Case {
        double proposedWidth, width;
    } cases[] = {{200, 200}, {110.4, 110}, {110.5, 111}, {89.6, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposedWidth);
        auto group = fixedGroup();
        auto left = child(group, Rect(0, 0, 50, 50));
        auto right = child(group, Rect(50, 0, 50, 50));
        drag(*group, Rect(0, 0, c.proposedWidth, 50));
        EXPECT_EQ(group->width(), c.width);
        // At 111 the halves would be 55.5, so the shared edge may land half a point to either
        // side. The two exact checks below are the real rule: the children meet without gap or
        // overlap and end at the box's edge.
        expectRect(left->rectInGroupSpace(), 0, 0, c.width / 2, 50, 0.5);
        EXPECT_EQ(right->rectInGroupSpace().maxX(), c.width);
        EXPECT_EQ(left->rectInGroupSpace().size.width + right->rectInGroupSpace().size.width, c.width);
    }
    auto group = fixedGroup();
    auto left = child(group, Rect(0, 0, 50, 50));
    auto right = child(group, Rect(50, 0, 50, 50));
    drag(*group, Rect(0, 0, 200, 50));
    expectRect(left->rectInGroupSpace(), 0, 0, 100, 50);
    expectRect(right->rectInGroupSpace(), 100, 0, 100, 50);
}

TEST_F(GroupResizingTest, KeepingTheSizeIsAPureMove)
{
    // The box is 50 by 20 and the drag proposes the same size 10 further right. Moving with the
    // shape puts the anchor at 110 and leaves the children at 0 and 30; the other modes keep the
    // anchor at 100 and put the children at 10 and 40.
    struct Case {
        qint64 mode;
        double anchorDx, childDx;
    } cases[] = {{DLAnchorModeMoveWithShape, 10, 0}, {DLAnchorModeKeep, 0, 10}, {DLAnchorModeProportional, 0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto group = fixedGroup();
        group->setAnchor(Point{100, 100});
        auto a = child(group, Rect(0, 0, 20, 20));
        auto b = child(group, Rect(30, 0, 20, 20));
        drag(*group, Rect(10, 0, 50, 20), c.mode);
        expectPoint(group->anchor(), 100 + c.anchorDx, 100);
        expectRect(a->rectInGroupSpace(), c.childDx, 0, 20, 20);
        expectRect(b->rectInGroupSpace(), 30 + c.childDx, 0, 20, 20);
        // Either way the content moved by 10 on the canvas.
        EXPECT_NEAR(a->rectInCanvasSpace().origin.x, 110, 1e-9);
    }
}

TEST_F(GroupResizingTest, AChildOfAFrameIsLeftToItsFrame)
{
    auto group = fixedGroup();
    auto frame = newFrame(Rect(0, 0, 100, 100), group);
    auto inFrame = child(group, Rect(10, 10, 20, 20)); // fixed size, fixed left margin
    auto plain = child(group, Rect(100, 0, 100, 100));
    // The box doubles from 200 to 400, so frame and plain double too. Stretched by the group as
    // well, inFrame would become (20, 10, 40, 20); it stays put because its frame places it.
    drag(*group, Rect(0, 0, 400, 100));
    expectRect(frame->rectInGroupSpace(), 0, 0, 200, 100);
    expectRect(inFrame->rectInGroupSpace(), 10, 10, 20, 20);
    expectRect(plain->rectInGroupSpace(), 200, 0, 200, 100);
}

TEST_F(GroupResizingTest, TheBoxStopsAtTheContentsMinimum)
{
    // The minimum limits shrinking but does not enlarge a box that starts below it: from 30 with a
    // minimum of 60, a proposed 20 leaves 30, neither 20 nor 60.
    struct Case {
        const char* what;
        double startWidth, minimum, proposed, width;
    } cases[] = {
        {"stops at the minimum", 100, 40, 20, 40},
        {"free above it", 100, 40, 60, 60},
        {"narrower than the minimum at the start", 30, 60, 20, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto group = fixedGroup();
        auto stiff = child<StiffGraphic>(group, Rect(0, 0, c.startWidth, 50));
        stiff->minimum = Size{c.minimum, 1};
        drag(*group, Rect(0, 0, c.proposed, 50));
        EXPECT_NEAR(group->width(), c.width, 1e-9);
    }
    // Transformed children do not count.
    auto group = fixedGroup();
    auto stiff = child<StiffGraphic>(group, Rect(0, 0, 100, 50));
    stiff->minimum = Size{80, 1};
    stiff->setRotation(90);
    step();
    EXPECT_EQ(group->minimalValidSizeForProposedRect(Rect(0, 0, 10, 10), false, false).width, 0.001);
}

TEST_F(GroupResizingTest, RotatedChildrenMoveTwoCornersWithTheBox)
{
    auto group = fixedGroup();
    auto turned = child(group, Rect(40, 10, 30, 20));
    turned->setRotation(30);
    turned->setScaleX(1.5);
    step();
    auto square = child(group, Rect(0, 0, 10, 10));
    const Rect box = group->cachedBounds();
    // QTransform takes its coefficients in this same order, so the corners can be mapped by Qt
    // independently of the platform's own transform code.
    auto qt = [](const platform::AffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); };
    const Rect own = turned->rectInShapeSpace();
    const QTransform before = qt(turned->groupFromShapeTransform());
    const Rect target(box.origin.x, box.origin.y, box.size.width * 2, box.size.height);
    // Gives the place a corner should reach: a point 15 right of the box's left edge goes to 30,
    // and its y is unchanged.
    auto stretched = [&](QPointF p) {
        const QPointF g = before.map(p);
        return QPointF((g.x() - box.origin.x) * 2 + box.origin.x, g.y());
    };
    const QPointF p = stretched(QPointF(own.minX(), own.minY()));
    const QPointF q = stretched(QPointF(own.maxX(), own.maxY()));

    drag(*group, target);
    EXPECT_NEAR(turned->rotation(), 30, 1e-9);
    EXPECT_NEAR(turned->scaleX(), 1.5, 1e-9);
    const Rect now = turned->rectInShapeSpace();
    const QTransform after = qt(turned->groupFromShapeTransform());
    // A turned rectangle stretched sideways would become a parallelogram, so its four corners
    // cannot all follow. Two opposite corners give four coordinates, just enough to fix position,
    // width and height while rotation and scale stay.
    const QPointF p1 = after.map(QPointF(now.minX(), now.minY()));
    const QPointF q1 = after.map(QPointF(now.maxX(), now.maxY()));
    EXPECT_NEAR(p1.x(), p.x(), 1e-6);
    EXPECT_NEAR(p1.y(), p.y(), 1e-6);
    EXPECT_NEAR(q1.x(), q.x(), 1e-6);
    EXPECT_NEAR(q1.y(), q.y(), 1e-6);
    // The plain square follows the box snapped to whole points.
    EXPECT_NEAR(square->rectInGroupSpace().size.width, 20, 0.5);
}

TEST_F(GroupResizingTest, InspectorWidthAndHeight)
{
    auto group = fixedGroup();
    child(group, Rect(0, 0, 100, 50));
    group->setDisplayWidth(150);
    step();
    EXPECT_EQ(group->width(), 150);

    flip();
    auto flipped = fixedGroup();
    child(flipped, Rect(0, 0, 100, 50));
    // Growing from 50 to 80 on a flipped canvas takes the extra 30 from y, which keeps the upper
    // edge on the canvas in place.
    const double y = flipped->y();
    const double top = flipped->rectInCanvasSpace().maxY();
    flipped->setDisplayHeight(80);
    step();
    EXPECT_NEAR(flipped->height(), 80, 1e-9);
    EXPECT_NEAR(flipped->y(), y - 30, 1e-9);
    EXPECT_NEAR(flipped->rectInCanvasSpace().maxY(), top, 1e-9);
}

TEST_F(GroupResizingTest, InsetShrinksTheContentInPlace)
{
    // The content is 100 by 50. An inset of 25 would leave a height of 50 - 2 * 25 = 0, so nothing
    // changes; a negative amount grows the box.
    struct Case {
        double amount;
        Rect box;
    } cases[] = {{10, Rect(10, 10, 80, 30)}, {-5, Rect(-5, -5, 110, 60)}, {25, Rect(0, 0, 100, 50)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        auto group = fixedGroup();
        child(group, Rect(0, 0, 50, 50));
        child(group, Rect(50, 0, 50, 50));
        group->insetByAmount(c.amount);
        step();
        expectRect(group->cachedBounds(), c.box.origin.x, c.box.origin.y, c.box.size.width, c.box.size.height);
    }
}

TEST_F(GroupResizingTest, FrameCompatibilityIsTheLowestOfTheTree)
{
    auto plainAndTurned = fixedGroup();
    child(plainAndTurned, Rect(0, 0, 10, 10));
    auto turned = child(plainAndTurned, Rect(20, 0, 10, 10));
    turned->setRotation(10);
    turned->validateFlexibility();
    EXPECT_EQ(plainAndTurned->calculatedFrameCompatibility(), 1);

    auto withBoundAnchor = fixedGroup();
    child(withBoundAnchor, Rect(0, 0, 10, 10));
    auto bound = child(withBoundAnchor, Rect(20, 0, 10, 10));
    // The binding alone lowers this child to 0, below the 1 of a rotated child, and the group
    // takes that lowest value.
    bound->useVariable(variable(QStringLiteral("ax"), 3), QStringLiteral("displayAnchorX"));
    bound->validateFlexibility();
    EXPECT_EQ(withBoundAnchor->calculatedFrameCompatibility(), 0);

    auto plain = fixedGroup();
    child(plain, Rect(0, 0, 10, 10));
    EXPECT_EQ(plain->calculatedFrameCompatibility(), 2);
}

TEST_F(GroupResizingTest, AFrameAboveTheGroupOrItsParent)
{
    auto outer = fixedGroup();
    child(outer, Rect(0, 0, 300, 300));
    newFrame(Rect(0, 0, 200, 200), outer);
    // The content of framed and the groups in it spans 0 to 30, well inside the 200 by 200 frame,
    // which belongs to outer. The lookup runs upwards, so outer itself has no frame above it.
    auto framed = DLGroup::groupWithCanvas(canvas);
    outer->addGraphic(framed);
    child(framed, Rect(10, 10, 20, 20));
    auto inner = DLGroup::groupWithCanvas(canvas);
    framed->addGraphic(inner);
    child(inner, Rect(0, 0, 5, 5));
    auto deeper = DLGroup::groupWithCanvas(canvas);
    inner->addGraphic(deeper);
    child(deeper, Rect(0, 0, 5, 5));
    step();
    EXPECT_TRUE(framed->hasFrame());
    EXPECT_TRUE(framed->hasTransitiveFrame());
    EXPECT_TRUE(inner->hasTransitiveFrame());
    EXPECT_FALSE(deeper->hasTransitiveFrame()); // only the group and its parent count
    EXPECT_FALSE(outer->hasTransitiveFrame());
}
