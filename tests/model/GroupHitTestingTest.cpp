// How a group answers hit tests for its children and itself: the six steps
// of graphicAtPoint, click-through, containment through the clip, the
// group's handles and anchor, rubber bands, and the interface it draws.

#include "DragTestSupport.h"

#include "platform/Bitmap.h"
#include "platform/Context.h"

using platform::Point;
using platform::Rect;

namespace {

class GroupHitTesting : public DragTest {
protected:
    void SetUp() override
    {
        DragTest::SetUp();
        transformer.scroll = {-50, -50};
        root = canvas->rootGroup();
    }

    // A rectangle with its rect at the given place in the parent's space.
    std::shared_ptr<DLRectangularGraphic> rectAt(const Rect& r, const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto g = newRect(parent);
        g->setAnchorX(r.origin.x);
        g->setAnchorY(r.origin.y);
        g->setWidth(r.size.width);
        g->setHeight(r.size.height);
        step();
        return g;
    }

    // The view point of a point of the root group's space.
    Point view(Point p) const { return viewPoint(*root, p); }

    std::shared_ptr<DLGraphic> at(Point p, bool favour = false)
    {
        return root->graphicAtPoint(view(p), favour, transformer);
    }

    std::shared_ptr<DLGroup> root;
};

TEST_F(GroupHitTesting, SelectedChildWinsWithFavourOrByItsHandle)
{
    auto back = rectAt(Rect(0, 0, 100, 100));
    auto front = rectAt(Rect(50, 0, 100, 100));
    canvas->selectGraphic(back);
    step();
    EXPECT_EQ(at({75, 30}, true), back);
    EXPECT_EQ(at({75, 30}, false), front);
    // On the selected graphic's right-middle handle.
    EXPECT_EQ(at({100, 50}, false), back);
}

TEST_F(GroupHitTesting, FramesByOutlineThenContentThenTheSmallestFrame)
{
    auto inner = newFrame(Rect(200, 0, 100, 100));
    auto outer = newFrame(Rect(150, -50, 300, 300));
    auto content = rectAt(Rect(220, 20, 20, 20));
    struct Case {
        Point point;
        std::shared_ptr<DLGraphic> expected;
    };
    for (const Case& c : {Case{{196, 50}, inner},   // 4 outside the inner frame's edge
                          Case{{230, 30}, content}, // content inside the frame
                          Case{{280, 80}, inner},   // no content: the smaller frame
                          Case{{170, 150}, outer}, Case{{600, 600}, nullptr}})
        EXPECT_EQ(at(c.point), c.expected) << c.point.x << ", " << c.point.y;

    // Equal areas: the earlier frame.
    auto first = newFrame(Rect(0, 400, 100, 100));
    auto second = newFrame(Rect(50, 400, 100, 100));
    EXPECT_EQ(at({75, 450}), first);
    (void)second;
}

TEST_F(GroupHitTesting, ClickThroughCyclesFramesFirstThenChildrenFrontToBack)
{
    auto frame = newFrame(Rect(0, 0, 200, 200));
    auto back = rectAt(Rect(10, 10, 100, 100));
    auto front = rectAt(Rect(20, 20, 100, 100));
    rectAt(Rect(300, 300, 10, 10)); // elsewhere
    const Point p = view({50, 50});
    // Without a single selection: the plain answer.
    EXPECT_EQ(root->nextGraphicAtPoint(p, transformer), front);
    auto select = [&](const std::shared_ptr<DLGraphic>& g) { canvas->setSelection(DLCanvas::GraphicSet{g}); };
    select(front);
    std::vector<std::shared_ptr<DLGraphic>> seen;
    for (int i = 0; i < 4; ++i) {
        auto next = root->nextGraphicAtPoint(p, transformer);
        ASSERT_TRUE(next);
        seen.push_back(next);
        select(next);
    }
    const std::vector<std::shared_ptr<DLGraphic>> expected = {back, frame, front, back};
    EXPECT_EQ(seen, expected);
    // Alone under the point, the selected graphic answers itself.
    auto lone = rectAt(Rect(500, 500, 10, 10));
    select(lone);
    EXPECT_EQ(root->nextGraphicAtPoint(view({505, 505}), transformer), lone);
}

TEST_F(GroupHitTesting, ClipHidesContentUntilTheGroupIsEdited)
{
    auto group = newGroup();
    auto content = rectAt(Rect(0, 0, 100, 100), group);
    auto clip = rectAt(Rect(0, 0, 50, 50), group);
    group->setClip(clip);
    step();
    const Point outsideClip = view({75, 75});
    EXPECT_FALSE(group->containsPoint(outsideClip, transformer));
    EXPECT_FALSE(at({75, 75}));
    EXPECT_EQ(at({25, 25}), group);
    canvas->setActiveGroup(group);
    EXPECT_TRUE(group->containsPoint(outsideClip, transformer));
    EXPECT_EQ(group->graphicAtPoint(outsideClip, false, transformer), content);

    // A rubber band asks the clip.
    canvas->setActiveGroup(root);
    auto band = [&](const Rect& r) {
        return platform::BezierPath::bezierPathWithRect(transformer.viewRectForModelRect(
            root->canvasFromShapeTransform().transformRect(r)));
    };
    EXPECT_FALSE(group->intersectsWithBezierPath(band(Rect(70, 70, 5, 5)), transformer));
    EXPECT_TRUE(group->intersectsWithBezierPath(band(Rect(20, 20, 5, 5)), transformer));
    const auto touched = group->graphicsIntersectingWithBezierPath(band(Rect(70, 70, 5, 5)), transformer);
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0], content);
}

TEST_F(GroupHitTesting, HiddenContentIsHitButNeverAnswered)
{
    auto group = newGroup();
    auto hidden = rectAt(Rect(0, 0, 100, 100), group);
    hidden->setIsHidden(true);
    step();
    EXPECT_TRUE(group->containsPoint(view({50, 50}), transformer));
    EXPECT_EQ(at({50, 50}), group);
    EXPECT_FALSE(group->graphicAtPoint(view({50, 50}), true, transformer));
}

TEST_F(GroupHitTesting, EmptyGroupHasNoResizeHandles)
{
    auto group = newGroup();
    canvas->selectGraphic(group);
    step();
    for (const auto& handle : group->resizeGizmos())
        EXPECT_FALSE(group->gizmoAtPoint(viewPoint(*group, handle->position()), transformer));
    platform::Bitmap bitmap(64, 64);
    {
        auto context = platform::Context::bitmapContext(bitmap);
        platform::Context::Scope current(context.get());
        transformer.scroll = {-32, -32};
        group->drawResizeInterfaceWithTransformer(transformer);
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(bitmap.pixelRGBA8(x, y).a, 0) << x << ", " << y;
}

TEST_F(GroupHitTesting, GroupAnchorWhileAChildIsSelectedNeverForTheRoot)
{
    auto group = newGroup();
    auto child = rectAt(Rect(0, 0, 20, 20), group);
    rectAt(Rect(100, 100, 20, 20), group);
    // The anchor in the empty middle of the content, away from every handle.
    group->setIsKeepingAnchorAtDefaultPosition(false);
    group->setAnchorWithoutMovingCanvasShapeTo(
        group->groupFromShapeTransform().transformPoint({group->rectInShapeSpace().midX(), group->rectInShapeSpace().midY()}));
    canvas->setSelection(DLCanvas::GraphicSet{child});
    step();
    const Point anchor = viewPoint(*group, {0, 0});
    EXPECT_TRUE(DLRectangularGraphic::isAnchorPositionGizmo(group->gizmoAtPoint(anchor, transformer).get()));
    // Nothing of the content there: the group itself is the answer.
    EXPECT_EQ(group->graphicAtPoint(anchor, false, transformer), group);
    // Without a selected child, no anchor handle.
    canvas->setSelection({});
    EXPECT_FALSE(group->gizmoAtPoint(anchor, transformer));

    // The root group never offers its anchor, even for a top-level selection.
    auto top = rectAt(Rect(300, 300, 10, 10));
    canvas->setSelection(DLCanvas::GraphicSet{top});
    EXPECT_FALSE(root->gizmoAtPoint(viewPoint(*root, {0, 0}), transformer));
    EXPECT_FALSE(root->includeAnchorPositionInHitTesting());
}

TEST_F(GroupHitTesting, EditedGroupShowsItsClipAndWhatTheClipHides)
{
    auto group = newGroup();
    auto content = rectAt(Rect(0, 0, 100, 60), group);
    auto clip = rectAt(Rect(0, 0, 50, 50), group);
    group->setClip(clip);
    step();
    // The content's top-left corner 20 view points inside the bitmap, wherever
    // the canvas places the group.
    const Point corner = content->canvasFromShapeTransform().transformPoint({0, 0});
    transformer.scroll = {corner.x - 20, corner.y - 20};
    constexpr int kSize = 160;
    auto draw = [&] {
        platform::Bitmap bitmap(kSize, kSize);
        {
            auto context = platform::Context::bitmapContext(bitmap);
            platform::Context::Scope current(context.get());
            group->drawContentInterfaceWithTransformer(transformer);
        }
        return bitmap;
    };
    auto inked = [&](const platform::Bitmap& bitmap, Point shapePoint) {
        const Point v = viewPoint(*content, shapePoint);
        int alpha = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                alpha = std::max<int>(alpha, bitmap.pixelRGBA8(int(v.x) + dx, kSize - 1 - int(v.y) + dy).a);
        return alpha > 0;
    };
    // Not being edited: no interface of its own.
    platform::Bitmap plain = draw();
    EXPECT_FALSE(inked(plain, {50, 25}));
    canvas->setActiveGroup(group);
    platform::Bitmap edited = draw();
    // The clip's dashed outline, and the content's outline beyond the clip.
    EXPECT_TRUE(inked(edited, {50, 25}));
    EXPECT_TRUE(inked(edited, {100, 30}));
    EXPECT_TRUE(inked(edited, {75, 60}));
}

TEST_F(GroupHitTesting, GroupHasNoOutlineOfItsOwn)
{
    auto group = newGroup();
    rectAt(Rect(0, 0, 10, 10), group);
    EXPECT_TRUE(group->boundaryInCanvasSpace().isEmpty());
}

} // namespace

TEST_F(GroupHitTesting, KnownMissedHandlesGiveTheSameAnswer)
{
    // The press searches the selected graphics' handles first; where it
    // found none, the hit test may skip them. Over a grid of points, wherever
    // no visible selected child has a handle, the answer must not change,
    // with favour or without, for every selection of overlapping shapes, a
    // group and a frame.
    auto frame = newFrame(Rect(0, 0, 160, 120));
    auto back = rectAt(Rect(10, 10, 80, 60));
    auto front = rectAt(Rect(50, 30, 80, 60));
    auto group = newGroup();
    auto inGroup = rectAt(Rect(100, 0, 40, 40), group);
    auto hidden = rectAt(Rect(20, 20, 30, 30));
    hidden->setIsHidden(true);
    step();
    (void)inGroup;
    const std::vector<std::vector<std::shared_ptr<DLGraphic>>> selections{
        {}, {back}, {front}, {back, front}, {group}, {frame}, {back, group, frame}, {hidden, front}};
    int compared = 0;
    for (const auto& chosen : selections) {
        DLCanvas::GraphicSet selection;
        for (const auto& g : chosen)
            selection.insert(g);
        canvas->setSelection(selection);
        step();
        for (double x = -10; x <= 170; x += 5)
            for (double y = -10; y <= 130; y += 5) {
                const Point p = view({x, y});
                bool handle = false;
                for (const auto& child : root->visibleShapesAndGroupsAndFrames())
                    if (child->isSelected() && child->gizmoAtPoint(p, transformer))
                        handle = true;
                if (handle)
                    continue;
                ++compared;
                for (bool favour : {false, true})
                    EXPECT_EQ(root->graphicAtPoint(p, favour, transformer, true),
                              root->graphicAtPoint(p, favour, transformer))
                        << chosen.size() << " selected at " << x << ", " << y << (favour ? " with favour" : "");
            }
    }
    // The grid is not all handles.
    EXPECT_GT(compared, 1000);
}
