// Groups: content setters and their order of effects, the clip and shadow,
// the child views and predicates, the archive, bounds and the dimension
// bracket, the anchor, mirroring, and what travels through the subtree.

#include "RectangularTestSupport.h"

#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "support/TestSupport.h"

using platform::Point;
using platform::Rect;

namespace {

// Graphics that write the key notices they receive into one shared log.
std::vector<QString>* noticeLog = nullptr;

// Adds logging to a graphic class without altering its behaviour, since both overrides pass the
// call on to Base. Filtering on one key keeps out the notices that building the tree may send, and
// nothing is logged while noticeLog is null.
template <class Base>
class Noting : public Base {
public:
    QString tag;
    void willChangeValueForKey(const QString& key) override
    {
        if (noticeLog && key == QStringLiteral("probe"))
            noticeLog->push_back(QStringLiteral("will ") + tag);
        Base::willChangeValueForKey(key);
    }
    void didChangeValueForKey(const QString& key) override
    {
        if (noticeLog && key == QStringLiteral("probe"))
            noticeLog->push_back(QStringLiteral("did ") + tag);
        Base::didChangeValueForKey(key);
    }
};

} // namespace

// Covers a group's state beyond resizing, mostly by building a small tree, calling step() and
// comparing the result. newGroup() puts a group under the canvas's root group unless a parent is
// passed, so changes inside it also reach the root. Such a group keeps its anchor at the default
// position; tests that need fixed coordinates switch that off first.
class GroupTest : public RectangularTest {
protected:
    // A 10 × 10 rectangle at the point in the group's space.
    std::shared_ptr<DLRectangularGraphic> square(const std::shared_ptr<DLGroup>& group, Point at, double size = 10)
    {
        auto g = newRect(group);
        g->setFrame(Rect(0, 0, size, size));
        g->setAnchor(at);
        step();
        return g;
    }
    std::vector<DLGraphicPtr> list(std::initializer_list<DLGraphicPtr> graphics) { return graphics; }
};

TEST_F(GroupTest, AGraphicOfAnotherGroupIsRefusedBeforeAnythingChanges)
{
    auto a = newGroup();
    auto b = newGroup();
    auto g = newRect(a);
    // Both counters are read before the refused call. Had the check come after the dimension
    // bracket was opened, the depth would stay raised; had it come after undo registration, the
    // step count would differ.
    const int steps = document->undoManager().undoStepCount();
    const qint64 depth = b->dimensionsChangeDepth();
    EXPECT_THROW(b->setShapesAndGroups({g}), platform::PreconditionFailure);
    step();
    EXPECT_EQ(document->undoManager().undoStepCount(), steps);
    EXPECT_EQ(b->dimensionsChangeDepth(), depth);
    EXPECT_TRUE(b->shapesAndGroups().empty());
    EXPECT_EQ(g->group(), a);
}

TEST_F(GroupTest, AnUnchangedStackingOrderStillRegistersUndo)
{
    auto group = newGroup();
    std::vector<DLGraphicPtr> children;
    for (int i = 0; i < 6; ++i)
        children.push_back(newRect(group));
    const int steps = document->undoManager().undoStepCount();
    // The last two children are already in front, so the order cannot change, yet the call still
    // has to add one undo step.
    group->bringForward(DLObjectSet<DLGraphic>{children[4], children[5]});
    step();
    EXPECT_EQ(group->shapesAndGroups(), children);
    EXPECT_EQ(document->undoManager().undoStepCount(), steps + 1);
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Group Shapes and Subgroups"));

    EXPECT_TRUE(group->areFrontmostShapesAndGroups(DLObjectSet<DLGraphic>{children[4], children[5]}));
    // Frontmost means the last positions without a gap: with child 4 left out, children 3 and 5 do
    // not qualify. The order inside the set plays no part, as the backmost check with 1 and 0
    // shows.
    EXPECT_FALSE(group->areFrontmostShapesAndGroups(DLObjectSet<DLGraphic>{children[3], children[5]}));
    EXPECT_TRUE(group->areBackmostShapesAndGroups(DLObjectSet<DLGraphic>{children[1], children[0]}));
    EXPECT_TRUE(group->areBackmostShapesAndGroups(DLObjectSet<DLGraphic>{}));
    // Six children and one rectangle from outside make seven, more than the group holds. The
    // answer must be false even though the group's whole content is in the set.
    DLObjectSet<DLGraphic> seven(children.begin(), children.end());
    seven.insert(newRect());
    EXPECT_FALSE(group->areFrontmostShapesAndGroups(seven));
}

TEST_F(GroupTest, ClipsAndTheirRemoval)
{
    auto group = newGroup();
    auto frame = newFrame(Rect(0, 0, 50, 50), group);
    auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
    group->addGraphic(oval);
    auto subgroup = newGroup(group);
    auto plain = newRect(group);
    auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
    group->addGraphic(symbol);
    // Frames come ahead of the group's members in this list. The subgroup, the plain rectangular
    // graphic and the symbol are not offered as clips.
    EXPECT_EQ(group->validClips(), (std::vector<DLGraphicPtr>{frame, oval}));

    group->setClip(oval);
    EXPECT_FALSE(group->isSimpleGroup());
    EXPECT_TRUE(oval->isClipOfGroup());
    // The clip has to be one of the group's own graphics, so whatever takes that graphic out must
    // clear the clip too. The test goes through three ways: removing it, emptying the frames and
    // replacing the shape, where the replacement does not inherit the role.
    group->removeGraphics(DLObjectSet<DLGraphic>{oval});
    EXPECT_EQ(group->clip(), nullptr);
    EXPECT_EQ(oval->group(), nullptr);

    group->setClip(frame);
    group->setFrames({});
    EXPECT_EQ(group->clip(), nullptr);

    auto oval2 = DLGraphic::graphicWithCanvas<DLOval>(canvas);
    group->addGraphic(oval2);
    group->setClip(oval2);
    group->replaceShape(oval2, {DLGraphic::graphicWithCanvas<DLRectangle>(canvas)});
    EXPECT_EQ(group->clip(), nullptr);
}

TEST_F(GroupTest, HiddenSubgroupsAreSkippedButHiddenFramesAreNot)
{
    auto group = newGroup();
    auto visible = newRect(group);
    auto hidden = newGroup(group);
    auto inside = newRect(hidden);
    hidden->setIsHidden(true);
    auto frame = newFrame(Rect(0, 0, 20, 20), group);
    frame->setIsHidden(true);
    // The hidden subgroup drops out together with inside, which is not hidden itself. The hidden
    // frame stays in the list.
    const auto all = group->allNonHiddenGraphicsRecursive();
    EXPECT_EQ(all, (std::vector<DLGraphicPtr>{visible, frame}));

    auto big = newFrame(Rect(0, 0, 100, 100), group);
    auto small = newFrame(Rect(0, 0, 5, 5), group);
    // The frames were added with sides of 20, 100 and 5 but come back from smallest to largest,
    // the hidden one included.
    EXPECT_EQ(group->orderedFrames(), (std::vector<DLGraphicPtr>{small, frame, big}));
}

// Depth first through nested groups of mixed classes: each group's members
// in order, a subgroup's content right after the subgroup, every group's
// frames after its own members, a hidden subgroup skipped with its content.
TEST_F(GroupTest, NonHiddenMembersComeDepthFirstWithEachGroupsFramesAfterItsMembers)
{
    const auto addOval = [&](const std::shared_ptr<DLGroup>& parent) {
        auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
        parent->addGraphic(oval);
        step();
        return std::static_pointer_cast<DLGraphic>(oval);
    };
    auto group = newGroup();
    auto a = newRect(group);
    auto inner = newGroup(group);
    auto b = newRect(inner);
    auto c = addOval(inner);
    auto deeper = newGroup(inner);
    auto d = addOval(deeper);
    auto innerFrame = newFrame(Rect(0, 0, 20, 20), inner);
    auto e = addOval(group);
    auto hidden = newGroup(group);
    newRect(hidden);
    addOval(hidden);
    hidden->setIsHidden(true);
    auto f = newRect(group);
    auto outerFrame = newFrame(Rect(0, 0, 30, 30), group);
    // The group asked is not in its own list. The whole of inner, up to innerFrame, is finished
    // before e follows, and outerFrame closes the list.
    EXPECT_EQ(group->allNonHiddenGraphicsRecursive(),
              (std::vector<DLGraphicPtr>{a, inner, b, c, deeper, d, innerFrame, e, f, outerFrame}));
    EXPECT_EQ(inner->allNonHiddenGraphicsRecursive(), (std::vector<DLGraphicPtr>{b, c, deeper, d, innerFrame}));
}

TEST_F(GroupTest, IsolationFollowsOpacityBlendingAndShadow)
{
    struct Case {
        // Opacity is compared with a tolerance: 0.9995 still counts as opaque, while 0.998
        // isolates the group.
        double alpha;
        bool isolated;
    } cases[] = {{1, false}, {0.9995, false}, {0.998, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        auto group = newGroup();
        group->setAlpha(c.alpha);
        EXPECT_EQ(group->isIsolated(), c.isolated);
    }
    auto group = newGroup();
    auto child = newRect(group);
    EXPECT_TRUE(group->isSimpleGroup());
    // The blend mode is set on the child, but it is the parent that becomes isolated.
    child->setBlendMode(3);
    EXPECT_TRUE(group->isIsolated());
    // An opacity of 0.5 would isolate an ordinary group, as the cases above show; the root group
    // is exempt.
    canvas->rootGroup()->setAlpha(0.5);
    EXPECT_FALSE(canvas->rootGroup()->isIsolated());
    auto other = newGroup();
    other->setShadow(DLShadow::shadowWithName(QStringLiteral("s"), nullptr, 1, 1, 1, 1));
    EXPECT_TRUE(other->isIsolated());
}

TEST_F(GroupTest, ArchiveKeepsTheClipChildAndDefaultsTheShadow)
{
    auto group = newGroup();
    auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
    group->addGraphic(oval);
    newRect(group);
    group->setClip(oval);
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(group, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    auto back = std::dynamic_pointer_cast<DLGroup>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(DLGroup::staticClassInfo().name(), data, &error));
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_EQ(back->shapesAndGroups().size(), 2u);
    // This compares pointers: the clip must be the very child that was read, not a second copy of
    // the oval.
    EXPECT_EQ(back->clip(), back->shapesAndGroups().front());
    // The group was never given a shadow. Reading still yields an object, one whose isNull() is
    // true, so callers can use shadow() without testing the pointer here.
    ASSERT_TRUE(back->shadow());
    EXPECT_TRUE(back->shadow()->isNull());
    // The cached bounds must already match a fresh calculation right after reading, with no change
    // to trigger a refresh.
    EXPECT_EQ(back->cachedBounds(), back->bounds());
}

namespace {

// A group archive whose clip names a graphic outside it, without a shadow.
class StrayClipGroup : public DLGroup {
public:
    DLGraphicPtr stray;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        // Calls the grandparent's encoder and leaves out DLGroup's, so this class decides which
        // group keys are written: the children and the clip, but no shadow.
        DLRectangularGraphic::encodeWithCoder(coder);
        coder.encodeArrayOfObjects(shapesAndGroups(), QStringLiteral("shapesAndGroups"));
        coder.encodeObject(stray, QStringLiteral("clip"));
    }
};

} // namespace

TEST_F(GroupTest, AClipThatIsNoChildReadsAsNoClip)
{
    auto group = std::make_shared<StrayClipGroup>();
    // The rectangle is set as stray and not added to the children, so the archive's clip refers to
    // a graphic the group does not hold.
    group->stray = std::make_shared<DLRectangle>();
    auto back = std::dynamic_pointer_cast<DLGroup>(platform::KeyedUnarchiver::unarchivedObjectOfClass(
        DLGroup::staticClassInfo().name(), platform::KeyedArchiver::archivedDataWithRootObject(group)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->clip(), nullptr);
    EXPECT_TRUE(back->shadow()->isNull());
}

namespace {

// A child whose box in the group is a horizontal line.
class LineGraphic : public DLGraphic {
public:
    // The height of zero is the point: a union that drops empty rectangles would lose this child,
    // though it is 10 wide.
    Rect rectInGroupSpace() const override { return Rect(5, 5, 10, 0); }
};

} // namespace

TEST_F(GroupTest, BoundsCountLinesAndSkipEmptySubgroups)
{
    auto group = newGroup();
    group->setIsKeepingAnchorAtDefaultPosition(false);
    auto line = std::make_shared<LineGraphic>();
    line->setCanvas(canvas);
    group->addGraphic(line);
    step();
    expectRect(group->bounds(), 5, 5, 10, 0);
    expectRect(group->cachedBounds(), 5, 5, 10, 0);

    auto other = newGroup();
    other->setIsKeepingAnchorAtDefaultPosition(false);
    // The empty subgroup has no content to measure. Counted as a point at the origin, it would
    // stretch the expected box from (20, 20, 10, 10) to (0, 0, 30, 30).
    newGroup(other);
    square(other, Point{20, 20});
    expectRect(other->bounds(), 20, 20, 10, 10);
    EXPECT_EQ(other->x(), 20);
}

TEST_F(GroupTest, NestedChangesRefreshTheBoundsOnceAtTheOuterClose)
{
    auto group = newGroup();
    group->setIsKeepingAnchorAtDefaultPosition(false);
    auto child = square(group, Point{0, 0});
    // Keeps the document's change open until the end of the test, which is why the anchor is still
    // waiting to be moved at the last check.
    DLChangeBracket changes(document);
    // This outer bracket holds back the refresh while both setX calls run inside it. It also holds
    // one level open on the root group, and the matching close releases both.
    group->willChangeDimensions();
    child->setX(5);
    child->setX(8);
    EXPECT_EQ(group->x(), 0); // still the previous bounds
    EXPECT_EQ(canvas->rootGroup()->dimensionsChangeDepth(), 1);
    group->didChangeDimensions();
    EXPECT_EQ(group->x(), 8);
    EXPECT_EQ(canvas->rootGroup()->dimensionsChangeDepth(), 0);
    // The anchor moves at the end of the document's change.
    EXPECT_TRUE(group->hasDirtyAnchor());
}

TEST_F(GroupTest, AnUnpairedCloseChangesNothing)
{
    auto group = newGroup();
    {
        // The inner scope limits the expected assertion to the unpaired close; the calls after it
        // run without that allowance.
        testsupport::ExpectSoftAssertions unpaired;
        group->didChangeDimensions();
    }
    // The depth must stay at 0. If it fell to -1, the next open and close would go to 0 and back
    // to -1, and the count would no longer match the open brackets.
    EXPECT_EQ(group->dimensionsChangeDepth(), 0);
    auto child = square(group, Point{3, 4});
    EXPECT_EQ(group->width(), 10); // later closes still refresh
}

TEST_F(GroupTest, TheAnchorFollowsTheContentUnlessRotated)
{
    auto group = newGroup();
    auto child = square(group, Point{0, 0});
    // The child's offset of (30, 40) passes to the group's anchor at step() and the child returns
    // to (0, 0), so the sum on the canvas is the same. The rect is read before step() to prove
    // that.
    child->setAnchor(Point{30, 40});
    const Rect moved = child->rectInCanvasSpace();
    step();
    // The group's anchor moved to the new corner; nothing moved on the canvas.
    expectPoint(group->anchor(), 30, 40);
    expectPoint(child->anchor(), 0, 0);
    EXPECT_EQ(child->rectInCanvasSpace(), moved);
    EXPECT_FALSE(group->isLocallyTransformed());

    group->setRotation(30);
    step();
    // Once the group is rotated, its anchor no longer follows the content: the child moves to (10,
    // 0) and the anchor stays at (30, 40).
    child->setAnchor(Point{10, 0});
    step();
    expectPoint(group->anchor(), 30, 40);
    EXPECT_TRUE(group->needsTransformation());
}

TEST_F(GroupTest, DisplayedAnchorsMoveTheAnchorButNotTheContent)
{
    // On a flipped canvas the displayed y runs against the stored one: showing 5 more lowers the
    // anchor's y by 5, and showing 3 less raises it by 3. The x axis is unaffected.
    struct Case {
        bool flipped;
        double dx, dy, anchorDx, anchorDy;
    } cases[] = {{false, 5, 5, 5, 5}, {true, 5, 5, 5, -5}, {true, -2, -3, -2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipped " << c.flipped << " by " << c.dx << ", " << c.dy);
        canvas->setIsFlipped(c.flipped);
        step();
        auto group = newGroup();
        group->setIsKeepingAnchorAtDefaultPosition(false);
        square(group, Point{10, 20});
        const Point anchor = group->anchor();
        const Rect content = group->cachedBounds();
        const Point shown{group->displayAnchorX(), group->displayAnchorY()};
        group->setDisplayAnchorX(shown.x + c.dx);
        group->setDisplayAnchorY(shown.y + c.dy);
        step();
        expectPoint(group->anchor(), anchor.x + c.anchorDx, anchor.y + c.anchorDy);
        EXPECT_EQ(group->cachedBounds(), content);
        EXPECT_NEAR(group->displayAnchorX(), shown.x + c.dx, 1e-9);
        EXPECT_NEAR(group->displayAnchorY(), shown.y + c.dy, 1e-9);
    }
}

TEST_F(GroupTest, BoundAnchorsButNotPositionsNeedATransformation)
{
    auto group = newGroup();
    square(group, Point{0, 0});
    EXPECT_FALSE(group->needsTransformation());
    auto v = variable(QStringLiteral("v"), 3);
    // Nothing is rotated or scaled here; binding the displayed anchor to a variable is enough to
    // change the answer.
    group->useVariable(v, QStringLiteral("displayAnchorX"));
    EXPECT_TRUE(group->needsTransformation());
}

TEST_F(GroupTest, MirroringSwapsVisibleCentres)
{
    auto group = newGroup();
    group->setIsKeepingAnchorAtDefaultPosition(false);
    auto left = square(group, Point{-5, 0});
    auto right = square(group, Point{5, 0});
    auto hidden = square(group, Point{0, 0});
    hidden->setIsHidden(true);
    step();
    // The two visible squares span -5 to 15, so the mirror axis is at 5. The left centre goes from
    // 0 to 10 and the right one from 10 to 0, which gives left edges of 5 and -5.
    group->flipVertical(true, false);
    step();
    expectRect(left->rectInGroupSpace(), 5, 0, 10, 10);
    expectRect(right->rectInGroupSpace(), -5, 0, 10, 10);
    expectRect(hidden->rectInGroupSpace(), 0, 0, 10, 10);
}

TEST_F(GroupTest, TurningTheCanvasKeepsThePicture)
{
    auto group = newGroup();
    auto child = square(group, Point{10, 20});
    auto placed = square(group, Point{50, 50});
    // The default position is switched off before the anchor is set, so that (52, 53) stands as
    // the user's choice and is not pulled back to a corner.
    placed->setIsKeepingAnchorAtDefaultPosition(false);
    placed->setAnchorWithoutMovingCanvasShapeTo(Point{52, 53});
    step();
    const Rect before = child->rectInCanvasSpace();
    const Rect placedBefore = placed->rectInCanvasSpace();
    // Anchors are stored in the group's space, which the flip may change. Converted to the canvas,
    // the values before and after can be compared.
    auto anchorOnCanvas = [](const DLRectangularGraphic& g) {
        return g.canvasFromGroupTransform().transformPoint(g.anchor());
    };
    const Point userAnchor = anchorOnCanvas(*placed);
    const Point defaultAnchor = anchorOnCanvas(*child);
    flip();
    expectRect(child->rectInCanvasSpace(), before.origin.x, before.origin.y, 10, 10);
    expectRect(placed->rectInCanvasSpace(), placedBefore.origin.x, placedBefore.origin.y, 10, 10);
    // The user's anchor stays where it was; the default one moved to the
    // other default corner (10 up on the canvas).
    expectPoint(anchorOnCanvas(*placed), userAnchor.x, userAnchor.y);
    const Point moved = anchorOnCanvas(*child);
    EXPECT_NEAR(moved.x, defaultAnchor.x, 1e-9);
    // The square is 10 high, so the opposite default corner lies 10 away. Just the distance is
    // checked, not the direction.
    EXPECT_NEAR(std::abs(moved.y - defaultAnchor.y), 10, 1e-9);
}

TEST_F(GroupTest, OldGroupsMoveTheirOriginIntoTheAnchor)
{
    // The child spans 20 to 50 in y. The default corner is at 20 on an unflipped canvas and at 20
    // + 30 = 50 on a flipped one, while x is 10 in both.
    struct Case {
        bool flipped;
        double anchorY;
    } cases[] = {{false, 20}, {true, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flipped);
        canvas->setIsFlipped(c.flipped);
        step();
        auto group = newGroup();
        group->setIsKeepingAnchorAtDefaultPosition(false);
        group->setAnchor(Point{0, 0});
        auto child = newRect(group);
        child->setIsKeepingAnchorAtDefaultPosition(false);
        child->setFrame(Rect(0, 0, 10, 30));
        child->setAnchor(Point{10, 20});
        step();
        const Rect before = child->rectInCanvasSpace();
        group->migrateFromVersion(150);
        expectPoint(group->anchor(), 10, c.anchorY);
        // The content moved back by the same amount: nothing moved on the canvas.
        EXPECT_EQ(child->rectInCanvasSpace(), before);
        EXPECT_TRUE(group->hasDefaultOrigin());
    }
}

TEST_F(GroupTest, DrawingRectAddsTheShadow)
{
    auto group = newGroup();
    square(group, Point{0, 0});
    group->setShadow(DLShadow::shadowWithName(QStringLiteral("s"), nullptr, 3, -3, 2, 1));
    step();
    const Rect r = group->shapesAndGroups().front()->rectInCanvasSpace();
    // Moved by (3, -3) and grown by 2, the 10 by 10 square covers 1 to 15 across and -5 to 9 down,
    // relative to its corner. Joined with the square itself that is 0 to 15 and -5 to 10, hence 15
    // by 15 starting 5 lower in y.
    expectRect(group->drawingRectInCanvasSpace(), r.origin.x, r.origin.y - 5, 15, 15);
    // With this blend mode the drawing rect has no finite width, so code using it must cope with
    // infinity.
    group->setBlendMode(17);
    EXPECT_TRUE(std::isinf(group->drawingRectInCanvasSpace().size.width));
}

TEST_F(GroupTest, KeyNoticesReachEveryGraphicInPreOrderAndBack)
{
    std::vector<QString> log;
    noticeLog = &log;
    // Returns the pointer in its concrete type, so a graphic can be created and tagged in one
    // expression and still be passed to the typed setters.
    auto tagged = [&](auto graphic, const char* tag) {
        graphic->tag = QString::fromLatin1(tag);
        return graphic;
    };
    auto g = tagged(std::make_shared<Noting<DLGroup>>(), "G");
    g->setCanvas(canvas);
    auto s1 = tagged(std::make_shared<Noting<DLRectangularGraphic>>(), "S1");
    auto s2 = tagged(std::make_shared<Noting<DLRectangularGraphic>>(), "S2");
    auto h = tagged(std::make_shared<Noting<DLGroup>>(), "H");
    auto s3 = tagged(std::make_shared<Noting<DLRectangularGraphic>>(), "S3");
    auto f = tagged(std::make_shared<Noting<DLFrame>>(), "F");
    h->setShapesAndGroups({s3});
    g->setShapesAndGroups({s1, s2, h});
    g->setFrames({f});
    g->willChangeValueInAllGraphicsRecursiveForKey(QStringLiteral("probe"));
    g->didChangeValueInAllGraphicsRecursiveForKey(QStringLiteral("probe"));
    // The log is a local variable, so the global pointer would dangle once the test returns.
    noticeLog = nullptr;
    // The closing notices are the exact reverse of the opening ones, which nests each pair inside
    // its parent's. Frames come before members here, unlike in allNonHiddenGraphicsRecursive().
    const std::vector<QString> expected = {"will G",  "will F",  "will S1", "will S2", "will H", "will S3",
                                           "did S3",  "did H",   "did S2",  "did S1",  "did F",  "did G"};
    EXPECT_EQ(log, expected);
}

TEST_F(GroupTest, LibraryItemsOfTheSubtreeAndTheShadow)
{
    auto group = newGroup();
    auto inner = newGroup(group);
    auto shadow = DLShadow::shadowWithName(QStringLiteral("s"), nullptr, 1, 1, 1, 1, document->library());
    group->setShadow(shadow);
    EXPECT_TRUE(group->usedLibraryItems().contains(shadow));
    EXPECT_TRUE(group->usesLibraryItemNonRecursive(shadow));
    inner->setShadow(shadow);
    // The answer turns false although the group still uses the shadow: the call asks whether the
    // group uses the item without any use further down the tree.
    EXPECT_FALSE(group->usesLibraryItemNonRecursive(shadow));
    EXPECT_TRUE(inner->cachedUsedLibraryItems().contains(shadow)) << "the child's kept set follows its change";

    // The replacement reaches the subgroup too. Passing null leaves a null shadow object in both
    // groups, and that null item then counts among the used library items.
    group->replaceLibraryItem(shadow, nullptr);
    EXPECT_TRUE(group->shadow()->isNull());
    EXPECT_TRUE(inner->shadow()->isNull());
    EXPECT_TRUE(group->usedLibraryItems().contains(DLNullItem::nullItem()));

    const auto attributes = group->attributes();
    EXPECT_EQ(attributes.back()->name(), QStringLiteral("shadow"));
    for (const auto& a : attributes)
        EXPECT_NE(a->name(), QStringLiteral("displayX"));
}

TEST_F(GroupTest, APastedGroupKeepsItsClipChild)
{
    auto otherDocument = newDocument();
    auto other = otherDocument->allCanvases().front();
    auto group = newGroup();
    auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
    group->addGraphic(oval);
    auto rect = newRect(group);
    group->setClip(oval);
    // The group leaves its old parent before it is imported; the local pointer keeps it alive in
    // between.
    canvas->rootGroup()->removeGraphics(DLObjectSet<DLGraphic>{group});
    group->importToCanvas(other, otherDocument->library(), other->rootGroup(), {});
    EXPECT_EQ(group->canvas(), other);
    // The children are the same objects as before the import, in the same order, which is why the
    // clip still points at a member of the group.
    EXPECT_EQ(group->shapesAndGroups(), (std::vector<DLGraphicPtr>{oval, rect}));
    EXPECT_EQ(group->clip(), oval);
    EXPECT_EQ(oval->group(), group);
    EXPECT_EQ(rect->canvas(), other);
}

TEST_F(GroupTest, AGroupWithoutDocumentIsACanvasGroup)
{
    auto group = std::make_shared<DLGroup>();
    EXPECT_EQ(group->nextAvailableName(), QStringLiteral("Canvas Group"));
    // Just the first five letters are compared, which leaves open what follows them in the name.
    EXPECT_EQ(newGroup()->nextAvailableName().left(5), QStringLiteral("Group"));
}
