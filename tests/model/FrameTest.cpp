// Resizing frames: which graphics a frame governs, the springs-and-struts
// arithmetic, points and minimum sizes, the frame's resize that its content
// follows (and the limits the content sets), strictness, moving to another
// group and the archive.

#include "RectangularTestSupport.h"

#include "support/TestSupport.h"

#include "render/FakeTransformer.h"

#include "model/graphics/DLBezier.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/KeyedArchiver.h"
#include "platform/Services.h"

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

} // namespace

// Builds graphics with a given rect and springs and plays a drag of a frame. drag() leaves the
// canvas locked so that a test can look at the invalid marks in the middle of it, and endDrag()
// must follow to unlock and finish the change. The setup helpers end with their own step(), which
// keeps the setup apart from the drag when it is undone.
class FrameTest : public RectangularTest {
protected:
    std::shared_ptr<DLRectangularGraphic> rect(const Rect& r, const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto g = newRect(parent);
        place(*g, r);
        step();
        return g;
    }
    void springs(DLRectangularGraphic& g, bool minX, bool width, bool maxX)
    {
        // Flexible ones first: validation keeps one margin flexible.
        g.setFlexibleMinX(true);
        g.setFlexibleMaxX(true);
        // The width is set before the margins are cleared: with a flexible width both may be
        // fixed, with a fixed one the validation would free the other margin again.
        g.setFlexibleWidth(width);
        g.setFlexibleMinX(minX);
        g.setFlexibleMaxX(maxX);
        step();
    }
    // One drag step of the frame to the rect (shape space of the frame).
    void drag(DLFrame& frame, const Rect& to)
    {
        // The context is taken before the lock and the setter, so it holds the frame as it was
        // before this step, which is what the new rect is measured against.
        const auto context = modificationContext(frame);
        canvas->lockAutoresizing();
        frame.setX(to.origin.x, to.origin.y, to.size.width, to.size.height, DLAnchorModeKeep, context);
    }
    void endDrag()
    {
        canvas->unlockAutoresizing();
        step();
    }
};

// A loose frame needs only an overlap, so 99…149 against 0…100 is enough; a strict one must
// contain the graphic. A graphic that covers the frame is refused once it sticks out by a quarter
// point on each side, while 0.2 still counts as the same size.
TEST_F(FrameTest, WhichGraphicsAFrameGoverns)
{
    struct Case {
        const char* what;
        Rect graphic;
        bool strict;
        bool governed;
    } cases[] = {
        {"inside", Rect(10, 10, 20, 20), true, true},
        {"overlapping by a point, loose", Rect(99, 10, 50, 20), false, true},
        {"overlapping by a point, strict", Rect(99, 10, 50, 20), true, false},
        {"apart", Rect(150, 10, 20, 20), false, false},
        {"covering it by a quarter point", Rect(-0.25, -0.25, 100.5, 100.5), false, false},
        {"covering it by less", Rect(-0.2, -0.2, 100.4, 100.4), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own group, so that frames from earlier rows cannot win the lookup.
        auto group = newGroup();
        auto frame = newFrame(Rect(0, 0, 100, 100), group);
        frame->setIsStrict(c.strict);
        auto g = rect(c.graphic, group);
        EXPECT_EQ(frame->isValidForGraphic(*g), c.governed);
        // The predicate and the lookup have to agree. Where the frame does not govern, the lookup
        // returns something else, so the comparison is false.
        EXPECT_EQ(g->autoresizingFrameIgnoringAutoresizingInProgress() == frame, c.governed);
    }

    auto group = newGroup();
    auto a = newFrame(Rect(0, 0, 100, 100), group);
    auto b = newFrame(Rect(0, 0, 100, 100), group);
    auto inner = newFrame(Rect(50, 50, 30, 30), group);
    // Of two frames with equal rects neither governs the other. If both did, following governing
    // frames upwards would go round in a circle.
    EXPECT_FALSE(a->isValidForGraphic(*b));
    EXPECT_FALSE(b->isValidForGraphic(*a));
    EXPECT_TRUE(a->isValidForGraphic(*inner));
    EXPECT_FALSE(inner->isValidForGraphic(*a));

    // While it is being created a frame governs nothing.
    auto g = rect(Rect(10, 10, 20, 20), group);
    a->setIsBeingCreated(true);
    EXPECT_FALSE(a->isValidForGraphic(*g));
    a->setIsBeingCreated(false);
}

TEST_F(FrameTest, SpringsAndStrutsKeepEdgesOnTheirFraction)
{
    // The graphic spans 10.5 … 70.5 in a frame from 100 to 200 (margins
    // 10.5 and 29.5), and the frame widens to 200: every rounded edge stays
    // on a half point.
    struct Row {
        bool minX, width, maxX;
        double x, w;
    } rows[] = {
        {true, true, true, 21.5, 120},  {false, true, true, 10.5, 127}, {true, true, false, 25.5, 145},
        {false, true, false, 10.5, 160}, {true, false, true, 36.5, 60},  {false, false, true, 10.5, 60},
        {true, false, false, 110.5, 60}, {false, false, false, 10.5, 60},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "min " << r.minX << " width " << r.width << " max " << r.maxX);
        // The margins are passed before the sizes, unlike the order in the rows. The resulting x
        // is measured from the new frame's left edge: 21.5, not 321.5. With only the left fixed,
        // the flexible 89.5 becomes 189.5, so the width is 60 * 189.5 / 89.5 = 127.04, rounded to
        // 127.
        const Rect result = DLFrame::rectForGraphicRect(Rect(110.5, 5, 60, 20), Rect(100, 0, 100, 40),
                                                        Rect(300, 0, 200, 40), r.minX, r.maxX, false, false,
                                                        r.width, false);
        EXPECT_DOUBLE_EQ(result.origin.x, r.x);
        EXPECT_DOUBLE_EQ(result.size.width, r.w);
        // The vertical axis, all fixed, keeps its margin and size.
        EXPECT_DOUBLE_EQ(result.origin.y, 5);
        EXPECT_DOUBLE_EQ(result.size.height, 20);
    }

    double margin = 0, size = 0;
    // With everything flexible the parts 10, 60 and 30 fill 100, and at 200 each one doubles.
    DLFrame::getNewMinMargin(&margin, &size, 10, 30, 60, 200, true, true, true, 0, 0);
    EXPECT_EQ(margin, 20);
    EXPECT_EQ(size, 120);
    // Fixed size, flexible margins summing to 0: centred.
    DLFrame::getNewMinMargin(&margin, &size, 0, 0, 100, 150, true, true, false, 0, 0);
    // Margins of 0 and 0 give no ratio to share the 50 spare points by, so each side gets half.
    EXPECT_EQ(margin, 25);
    EXPECT_EQ(size, 100);
}

// Each row would divide by zero somewhere: in the first two the parts add up to an extent of 0, in
// the third the flexible parts alone do. The old margin and size must come back, whatever the new
// extent of 50.
TEST_F(FrameTest, AFrameWithoutExtentKeepsTheOldMarginsAndPoints)
{
    struct Case {
        const char* what;
        double m, M, I;
        bool minX, width, maxX;
    } cases[] = {
        {"all flexible", 0, 0, 0, true, true, true},
        {"flexible size and max margin", 5, -5, 0, false, true, true},
        {"flexible min margin and size", 0, 5, 0, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from NAN proves that both results are written, because NAN does not compare
        // equal to any expected value.
        double margin = NAN, size = NAN;
        DLFrame::getNewMinMargin(&margin, &size, c.m, c.M, c.I, 50, c.minX, c.maxX, c.width, 0, 0);
        EXPECT_EQ(margin, c.m);
        EXPECT_EQ(size, c.I);
    }
    // The old rect has no extent, so there is no fraction to scale. The point keeps its offset of
    // (20, 50) from the old origin, now measured from (20, 0).
    const Point p = DLFrame::newPointForOldPoint(Point{30, 60}, Rect(10, 10, 0, 0), Rect(20, 0, 200, 50), 2, 2);
    expectPoint(p, 40, 50);
    // Each axis is treated on its own: x has no extent and keeps its offset of 20, while y is
    // halfway up the old rect and so lands halfway up 50, at 25.
    const Point q = DLGroup::scalePoint(Point{30, 60}, Rect(10, 10, 0, 100), Rect(20, 0, 200, 50));
    expectPoint(q, 40, 25);
}

// The point is 20 from the left and 80 from the right edge. Alignment 0 keeps the distance to the
// maximum edge (220 - 80 = 140), 1 the distance to the minimum edge (20 + 20 = 40), and 2 the
// fraction (20 + 0.2 * 200 = 60). A value of 7 gives the same as 2.
TEST_F(FrameTest, PointsFollowByTheirAlignment)
{
    struct Case {
        qint64 alignment;
        Point expected;
    } cases[] = {{0, {140, 0}}, {1, {40, 50}}, {2, {60, 25}}, {7, {60, 25}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        const Point p = DLFrame::newPointForOldPoint(Point{30, 60}, Rect(10, 10, 100, 100), Rect(20, 0, 200, 50),
                                                     c.alignment, c.alignment);
        expectPoint(p, c.expected.x, c.expected.y);
    }
}

// The graphic is 40 wide with margins of 10 and 30 and may shrink to 20. If all is flexible, the
// 80 in total halves to 40; fixed margins add up to 10 + 20 + 30 = 60; with only the left fixed it
// is 10 + 70 / 2 = 45. A fixed width sets no such limit, and the tiny floor remains.
TEST_F(FrameTest, TheSmallestFrameDimensionForAGraphic)
{
    struct Case {
        bool minX, width, maxX;
        double expected;
    } cases[] = {{true, true, true, 40}, {false, true, false, 60}, {false, true, true, 45}, {true, false, true, 0.001}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(DLFrame::minimalDimensionForInnerMinimum(20, 10, 40, 30, c.minX, c.width, c.maxX),
                         c.expected);
}

// The margins and width of 10, 60 and 30 double with the frame. The graphic at 300 lies outside it
// and must not move.
TEST_F(FrameTest, TheContentFollowsAResizedFrame)
{
    auto frame = newFrame(Rect(0, 0, 100, 100));
    auto g = rect(Rect(10, 10, 60, 50));
    springs(*g, true, true, true);
    auto outside = rect(Rect(300, 300, 10, 10));
    drag(*frame, Rect(0, 0, 200, 100));
    endDrag();
    expectRect(frame->rectInGroupSpace(), 0, 0, 200, 100);
    expectRect(g->rectInGroupSpace(), 20, 10, 120, 50);
    expectRect(outside->rectInGroupSpace(), 300, 300, 10, 10);
    // One undo restores both the content and the frame, so the content's changes belong to the
    // same step as the drag.
    document->undoManager().undo();
    expectRect(g->rectInGroupSpace(), 10, 10, 60, 50);
    expectRect(frame->rectInGroupSpace(), 0, 0, 100, 100);
}

TEST_F(FrameTest, AFrameStopsWhereItsContentCannotShrink)
{
    // Fixed margins of 10 and 40 leave the graphic no room below 50.
    auto frame = newFrame(Rect(0, 0, 100, 100));
    auto g = rect(Rect(10, 10, 50, 50));
    springs(*g, false, true, false);
    drag(*frame, Rect(0, 0, 30, 100));
    // A width of 30 was asked for and 50 is what the two margins need. The looser tolerance leaves
    // room for the small minimum the graphic itself keeps.
    EXPECT_NEAR(frame->width(), 50, 0.01);
    // Both marks are read before endDrag(), because the unlock clears them.
    EXPECT_TRUE(frame->isInvalid());
    EXPECT_TRUE(g->isInvalid());
    endDrag();
    EXPECT_FALSE(frame->isInvalid());
    EXPECT_FALSE(g->isInvalid());

    // A frame already smaller than its content allows may stay as small.
    auto small = newFrame(Rect(200, 0, 40, 100));
    auto stiff = DLGraphic::graphicWithCanvas<StiffGraphic>(canvas);
    // The graphic needs 60 plus its margins of 5 and 5, so 70, but the frame has only 40. The
    // limit must not push the frame wider than it was, so the drag to 30 leaves it at 40 and the
    // content is marked.
    stiff->minimum = Size{60, 10};
    place(*stiff, Rect(205, 10, 30, 10));
    canvas->rootGroup()->addGraphic(stiff);
    springs(*stiff, false, true, false);
    drag(*small, Rect(0, 0, 30, 100));
    EXPECT_NEAR(small->width(), 40, 1e-9);
    EXPECT_TRUE(stiff->isInvalid());
    endDrag();
}

// The command key separates the frame from its content only if the frame is selected. A frame that
// is being created governs nothing, so its content stays as well. The frame itself reaches 200 in
// each case.
TEST_F(FrameTest, CommandOrCreationResizesTheFrameAlone)
{
    struct Case {
        const char* what;
        bool command, selected, creating, contentFollows;
    } cases[] = {
        {"command on a selected frame", true, true, false, false},
        {"command on an unselected frame", true, false, false, true},
        {"while it is created", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto group = newGroup();
        group->setIsKeepingAnchorAtDefaultPosition(false);
        auto frame = newFrame(Rect(0, 0, 100, 100), group);
        auto g = rect(Rect(10, 10, 60, 50), group);
        springs(*g, true, true, true);
        canvas->setSelection(c.selected ? DLCanvas::GraphicSet{frame} : DLCanvas::GraphicSet{});
        platform::currentModifierState().setModifierFlags(c.command ? platform::ModifierFlag::Command : 0);
        frame->setIsBeingCreated(c.creating);
        drag(*frame, Rect(0, 0, 200, 100));
        endDrag();
        // The modifier state is shared by the whole process, so it is reset here before it can
        // affect the next row or another test.
        platform::currentModifierState().setModifierFlags(0);
        frame->setIsBeingCreated(false);
        expectRect(frame->rectInGroupSpace(), 0, 0, 200, 100);
        EXPECT_EQ(g->rectInGroupSpace().size.width, c.contentFollows ? 120 : 60);
    }
}

// The path and the rect cover the same 50 points and get the same springs, fixed margins around a
// flexible width. Any difference in the limit therefore comes from the kind of graphic.
TEST_F(FrameTest, BeziersNeverLimitAFrame)
{
    auto frame = newFrame(Rect(0, 0, 100, 100));
    platform::BezierPath path;
    path.moveToPoint(Point{10, 10});
    path.lineToPoint(Point{60, 10});
    path.lineToPoint(Point{60, 60});
    path.closePath();
    auto bezier = DLBezier::bezierWithBezierPath(path, canvas);
    ASSERT_TRUE(bezier);
    canvas->rootGroup()->addGraphic(bezier);
    auto g = rect(Rect(10, 10, 50, 50));
    springs(*g, false, true, false);
    springs(*bezier, false, true, false);
    step();
    const std::vector<DLGraphicPtr> onlyBezier = {bezier};
    const std::vector<DLGraphicPtr> both = {bezier, g};
    // Alone, the path leaves just the floor of 0.001; together with the rect, the limit is that of
    // the rect's margins, 10 + 40 = 50.
    const Size free = DLFrame::minimalValidSizeOfFrame(*frame, frame->rectInGroupSpace(), Rect(0, 0, 20, 100),
                                                       onlyBezier, false, false);
    EXPECT_EQ(free.width, 0.001);
    const Size limited = DLFrame::minimalValidSizeOfFrame(*frame, frame->rectInGroupSpace(), Rect(0, 0, 20, 100),
                                                          both, false, false);
    EXPECT_NEAR(limited.width, 50, 0.01);
    // With both trailing flags set, the same two graphics no longer limit the width.
    EXPECT_EQ(DLFrame::minimalValidSizeOfFrame(*frame, frame->rectInGroupSpace(), Rect(0, 0, 20, 100), both, true,
                                               true)
                  .width,
              0.001);
}

// Unlike other graphics, a frame does not take on a rotation or scale that would cancel the new
// group's: its own stay 0 and 1. The group's turn and stretch therefore show on the canvas, and
// only the centre can be compared with the old place.
TEST_F(FrameTest, AFrameMovedToAnotherGroupKeepsItsPlaceAndDoesNotTurn)
{
    auto target = newGroup();
    target->setRotation(30);
    target->setScaleX(2);
    target->setAnchor(Point{40, -20});
    step();
    auto frame = newFrame(Rect(10, 20, 60, 40));
    const Rect before = frame->rectInCanvasSpace();
    const auto old = frame->canvasFromGroupTransform();
    canvas->rootGroup()->removeGraphics({frame});
    target->addGraphic(frame);
    frame->changeTransformationUsingCanvasFromOldGroupTransform(old, target);
    EXPECT_EQ(frame->rotation(), 0);
    EXPECT_EQ(frame->scaleX(), 1);
    const Rect r = frame->rectInShapeSpace();
    const Point centre = frame->canvasFromShapeTransform().transformPoint(Point{r.midX(), r.midY()});
    expectPoint(centre, before.midX(), before.midY(), 1e-9);
}

TEST_F(FrameTest, StrictnessUndoArchiveAndAttributes)
{
    auto frame = newFrame(Rect(0, 0, 100, 100));
    // The count is taken before an equal value is set. A new frame is not strict, so setting false
    // must not register an undo step.
    const int steps = document->undoManager().undoStepCount();
    frame->setIsStrict(false);
    step();
    EXPECT_EQ(document->undoManager().undoStepCount(), steps);
    frame->setIsStrict(true);
    step();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Frame Strictness"));

    QString error;
    // The archive is written while the frame is strict and before the undo below, so the flag read
    // back can only come from the archive.
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(frame, &error);
    auto back = std::dynamic_pointer_cast<DLFrame>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(DLFrame::staticClassInfo().name(), data, &error));
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(back->isStrict());
    EXPECT_FALSE(back->isBeingCreated());

    document->undoManager().undo();
    EXPECT_FALSE(frame->isStrict());

    QStringList names;
    for (const auto& attribute : frame->attributes())
        names << attribute->name();
    EXPECT_TRUE(names.contains(QStringLiteral("displayWidth")));
    // These attributes must not be offered for binding to a variable, while the width still is.
    for (const char* unbindable : {"displayRotation", "displayX", "displayY", "displayScaleX", "displayScaleY",
                                   "position", "visibilityMode", "alpha"})
        EXPECT_FALSE(names.contains(QLatin1String(unbindable))) << unbindable;
}

TEST_F(FrameTest, TheDashedOutlineShowsInTheActiveGroupAndRedWhenInvalid)
{
    struct Ink {
        int red = 0, other = 0;
    };
    auto draw = [](DLFrame& frame) {
        constexpr int size = 64;
        // The bitmap is read after the inner block has closed, when the context that draws into it
        // is gone.
        platform::Bitmap bitmap(size, size);
        {
            auto context = platform::Context::bitmapContext(bitmap);
            platform::Context::Scope current(context.get());
            FakeTransformer transformer;
            frame.drawInterfaceWithTransformer(transformer);
        }
        Ink ink;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const platform::RGBA8 p = bitmap.pixelRGBA8(x, y);
                // Pixels that are less than half covered are skipped, so the soft edges of the
                // dashes count as neither colour.
                if (p.a < 128)
                    continue;
                (p.r > 200 && p.g < 60 && p.b < 60 ? ink.red : ink.other)++;
            }
        return ink;
    };
    auto group = newGroup();
    auto frame = newFrame(Rect(10, 10, 30, 30), group);
    const Point origin = frame->canvasFromGroupTransform().transformPoint(Point{0, 0});
    // The group's origin on the canvas origin: the frame lies at (10, 10) of the view.
    group->setAnchor(Point{group->anchorX() - origin.x, group->anchorY() - origin.y});
    step();

    Ink ink = draw(*frame);
    EXPECT_EQ(ink.red + ink.other, 0); // not the active group

    canvas->setActiveGroup(group);
    ink = draw(*frame);
    EXPECT_GT(ink.other, 20);
    EXPECT_EQ(ink.red, 0);
    // A solid outline two pixels wide would ink about 4 * 30 * 2 = 240 pixels, so staying below
    // that shows the gaps.
    EXPECT_LT(ink.other, 4 * 30 * 2); // dashed: about half of the outline

    canvas->lockAutoresizing();
    // The mark is set under the lock because the unlock clears it; the outline has to change
    // colour completely, with no other ink left.
    frame->setIsInvalid(true);
    ink = draw(*frame);
    EXPECT_GT(ink.red, 20);
    EXPECT_EQ(ink.other, 0);
    canvas->unlockAutoresizing();
}
