// The frame setter with its anchor modes, the autoresizing context and
// springs of a rectangular graphic, the frame that governs a graphic,
// mirroring and regrouping (checked against Qt's own transform arithmetic),
// dirty anchors and the canvas turning its y axis around.

#include "RectangularTestSupport.h"

#include "support/TestSupport.h"

#include "model/providers/DLValueProvider.h"
#include "platform/Assert.h"

#include <QTransform>

#include <random>

namespace {

using platform::AffineTransform;
using platform::Point;
using platform::Rect;
using platform::Value;

// Both sides hold an affine matrix in the same order: a, b, c and d are m11, m12, m21 and m22, and
// tx and ty are dx and dy. Qt treats points as row vectors, so in a product of these matrices the
// left factor acts on the point first.
QTransform qt(const AffineTransform& t)
{
    return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

// Comparing entry by entry also catches matrices that happen to map one chosen point alike. The
// tolerance is absolute; the randomised regrouping passes 1e-7 because rounding errors add up over
// several products.
void expectSameTransform(const AffineTransform& ours, const QTransform& theirs, double tolerance = 1e-9)
{
    EXPECT_NEAR(ours.a, theirs.m11(), tolerance);
    EXPECT_NEAR(ours.b, theirs.m12(), tolerance);
    EXPECT_NEAR(ours.c, theirs.m21(), tolerance);
    EXPECT_NEAR(ours.d, theirs.m22(), tolerance);
    EXPECT_NEAR(ours.tx, theirs.dx(), tolerance);
    EXPECT_NEAR(ours.ty, theirs.dy(), tolerance);
}

} // namespace

// A width of -20 from x 50 spans 30 to 50, and a height of -30 from y 0 spans -30 to 0. The stored
// rect starts at the smaller edge with a positive size, while the keep mode leaves the anchor
// where it was.
TEST_F(RectangularTest, TheFrameSetterNormalisesANegativeSize)
{
    auto g = newRect();
    g->setX(50, 0, -20, -30, DLAnchorModeKeep, modificationContext(*g));
    expectRect(g->rectInShapeSpace(), 30, -30, 20, 30);
    expectPoint(g->anchor(), 0, 0);
}

// Inside the rect the anchor keeps its fraction of the width; outside it keeps its absolute
// distance to the nearer edge. Vertically the anchor starts in the middle of -50…50, so when the
// height becomes 50 (-50…0) it has to land at -25 in each case.
TEST_F(RectangularTest, ProportionalAnchorKeepsItsPlaceOrItsDistanceOutside)
{
    struct Case {
        const char* where;
        double x;               // the rect from x to x + 100; the anchor at 0
        double expectedAnchorX; // after widening to 200 from the same left edge
    };
    const Case cases[] = {
        {"centre", -50, 50},          // stays at the centre of -50…150
        {"10 right of the rect", -110, 100},  // 10 right of the new right edge at 90
        {"10 left of the rect", 10, 0},       // 10 left of the unchanged left edge at 10
    };
    for (const Case& c : cases) {
        auto g = newRect();
        g->setX(c.x);
        g->setY(-50);
        step();
        // The comparison is made in group space because this mode moves the anchor, and x and y
        // are measured from it: they may change although the rect keeps its left and bottom edges.
        const Rect before = g->rectInGroupSpace();
        g->setX(c.x, -50, 200, 50, DLAnchorModeProportional, modificationContext(*g));
        const Rect after = g->rectInGroupSpace();
        expectRect(after, before.origin.x, before.origin.y, 200, 50);
        EXPECT_NEAR(g->anchorX(), c.expectedAnchorX, 1e-9) << c.where;
        EXPECT_NEAR(g->anchorY(), -25, 1e-9) << c.where;
    }
}

TEST_F(RectangularTest, DefaultCornerAndMoveWithShape)
{
    flip();
    auto g = newRect();
    // The requested rect has its top-left corner at (20, 30 + 50 = 80) in shape space. That corner
    // becomes the anchor, so the offset moves out of the rect into the anchor: x ends at 0 and y
    // at minus the height, -50.
    g->setX(20, 30, 40, 50, DLAnchorModeDefaultCorner, modificationContext(*g));
    EXPECT_EQ(g->x(), 0);
    EXPECT_EQ(g->y(), -50);
    // The visual top-left corner: the top edge is the maximum y in the model.
    expectPoint(g->anchor(), 20, 100 + 80);
    EXPECT_TRUE(g->hasDefaultOrigin());

    auto m = newRect();
    // The anchor has to be read before the call, since this mode shifts it by the (10, 5) that the
    // origin was asked to move. The rect then sits where it did relative to its anchor, so x and y
    // read back as 0 and -100.
    const Point anchor = m->anchor();
    m->setX(10, m->y() + 5, m->width(), m->height(), DLAnchorModeMoveWithShape, modificationContext(*m));
    expectPoint(m->anchor(), anchor.x + 10, anchor.y + 5);
    EXPECT_EQ(m->x(), 0);
    EXPECT_EQ(m->y(), -100);
}

TEST_F(RectangularTest, TheFrameSetterCompensatesAGroupThatMovedSinceTheContext)
{
    auto group = newGroup();
    auto g = newRect(group);
    // The context must be taken before the group moves, because it records the transforms the
    // setter measures the given rect against. With unchanged numbers and this older context, the
    // setter has to offset the graphic by the group's 30 points so that it returns to its former
    // place on the canvas.
    const platform::ValueDictionary context = modificationContext(*g);
    const Rect before = g->rectInCanvasSpace();
    group->setAnchorX(group->anchorX() + 30);
    g->setX(g->x(), g->y(), g->width(), g->height(), DLAnchorModeKeep, context);
    expectRect(g->rectInCanvasSpace(), before.origin.x, before.origin.y, before.size.width, before.size.height);
}

// With a fixed size at least one margin per axis must be flexible, or a change of the frame's
// extent would have nowhere to go. A new rect starts with flexible right and bottom margins; minY
// is the bottom because y points up here.
TEST_F(RectangularTest, SpringsKeepOneFlexibleMarginPerAxis)
{
    struct Case {
        const char* what;
        std::function<void(DLRectangularGraphic&)> change;
        bool minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {"clearing the right margin frees the left", [](DLRectangularGraphic& g) { g.setFlexibleMaxX(false); },
         true, false, true, false},
        {"clearing the left margin frees the right",
         [](DLRectangularGraphic& g) {
             // The left margin is already fixed on a new rect, so clearing it at once would show
             // nothing. These calls first make the left the one flexible margin, and only then
             // does clearing it have to turn the right one back on.
             g.setFlexibleMinX(true);
             g.setFlexibleMaxX(false);
             g.setFlexibleMinX(false);
         },
         false, true, true, false},
        {"clearing the bottom margin frees the top", [](DLRectangularGraphic& g) { g.setFlexibleMinY(false); },
         false, true, false, true},
        {"a flexible width lets both margins be fixed",
         [](DLRectangularGraphic& g) {
             // The width has to become flexible before the right margin is cleared. In the other
             // order the margin would be cleared while the size was still fixed, which frees the
             // left one as in the first case.
             g.setFlexibleWidth(true);
             g.setFlexibleMaxX(false);
         },
         false, false, true, false},
    };
    for (const Case& c : cases) {
        auto g = newRect();
        c.change(*g);
        EXPECT_EQ(g->flexibleMinX(), c.minX) << c.what;
        EXPECT_EQ(g->flexibleMaxX(), c.maxX) << c.what;
        EXPECT_EQ(g->flexibleMinY(), c.minY) << c.what;
        EXPECT_EQ(g->flexibleMaxY(), c.maxY) << c.what;
    }
}

// One setter call changed two springs, and a single undo has to bring back both. If the margin
// rule ran while undo put the values back one after the other, it could free a margin again
// halfway, so the exact pair of fixed left and flexible right is checked.
TEST_F(RectangularTest, UndoRestoresTheSpringsWithoutRevalidating)
{
    auto g = newRect();
    g->setFlexibleMaxX(false);
    step();
    EXPECT_TRUE(g->flexibleMinX());
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Autoresizing Behavior"));
    document->undoManager().undo();
    EXPECT_FALSE(g->flexibleMinX());
    EXPECT_TRUE(g->flexibleMaxX());
    // An equal value registers nothing.
    const int steps = document->undoManager().undoStepCount();
    g->setFlexibleMaxX(true);
    step();
    EXPECT_EQ(document->undoManager().undoStepCount(), steps);
}

// Under a plain group the margins count as flexible whatever the graphic's own springs say; under
// a frame its own springs decide, and here the left margin is fixed. Compatibility 1 takes the
// flexible width away in both situations, although the graphic asks for it.
TEST_F(RectangularTest, AnAnchorOnlyGraphicFollowsWithoutFlexibleSize)
{
    auto group = newGroup();
    auto g = newRect(group);
    g->setFlexibleWidth(true);
    auto frame = newFrame(Rect(0, 0, 300, 300));
    struct Case {
        const DLGraphic* frame;
        qint64 compatibility;
        bool all, flexibleSize;
    };
    const Case cases[] = {{group.get(), 2, true, true},
                          {group.get(), 1, true, false},
                          {frame.get(), 2, false, true},
                          {frame.get(), 1, false, false}};
    for (const Case& c : cases) {
        const auto s = DLRectangularGraphic::effectiveSprings(*g, c.compatibility, *c.frame);
        EXPECT_EQ(s.minX && s.minY && s.maxY, c.all);
        EXPECT_EQ(s.width, c.flexibleSize);
        // The graphic never made its height flexible, so a flexible height is accepted only in the
        // rows where the plain group overrides the springs.
        EXPECT_FALSE(s.height && !c.all);
    }
}

// A plain graphic has compatibility 2. Rotation, scale or a variable on the position lowers it to
// 1, where just the anchor follows the frame, and a variable that drives the anchor itself lowers
// it to 0.
TEST_F(RectangularTest, FrameCompatibilityFollowsTransformsAndBindings)
{
    struct Case {
        const char* what;
        std::function<void(DLRectangularGraphic&)> change;
        qint64 compatibility;
    };
    const Case cases[] = {
        {"plain", [](DLRectangularGraphic&) {}, 2},
        {"rotated", [](DLRectangularGraphic& g) { g.setRotation(15); }, 1},
        {"scaled", [](DLRectangularGraphic& g) { g.setScaleY(2); }, 1},
        {"bound position", [this](DLRectangularGraphic& g) { g.useVariable(variable("px", 3), "displayX"); }, 1},
        {"bound anchor", [this](DLRectangularGraphic& g) { g.useVariable(variable("ax", 3), "displayAnchorX"); }, 0},
    };
    for (const Case& c : cases) {
        auto g = newRect();
        c.change(*g);
        // The value is read straight after the change, with no step() in between, so the
        // validation is called by hand first.
        g->validateFlexibility();
        EXPECT_EQ(g->frameCompatibility(), c.compatibility) << c.what;
    }
}

TEST_F(RectangularTest, TheSmallestValidFrameGovernsAndNeverItself)
{
    auto g = newRect();
    g->setAnchorX(20);
    g->setAnchorY(20);
    g->setWidth(10);
    g->setHeight(10);
    auto large = newFrame(Rect(0, 0, 200, 200));
    auto small = newFrame(Rect(10, 10, 50, 50));
    // The graphic covers 20…30 on both axes and lies in both frames, so the smaller one wins. The
    // lookups then form a chain: the graphic to the small frame, that to the large one, and that
    // to the root group.
    EXPECT_EQ(g->autoresizingFrameIgnoringAutoresizingInProgress(), small);
    EXPECT_EQ(small->autoresizingFrameIgnoringAutoresizingInProgress(), large);
    EXPECT_EQ(large->autoresizingFrameIgnoringAutoresizingInProgress(), canvas->rootGroup());
    EXPECT_TRUE(g->hasFrame());
    // The root group is what the lookup falls back on, but it does not count as a frame. The large
    // frame therefore has a governing graphic and still reports none through hasFrame().
    EXPECT_FALSE(large->hasFrame());
    EXPECT_FALSE(canvas->rootGroup()->hasFrame());
    EXPECT_FALSE(canvas->rootGroup()->autoresizingFrameIgnoringAutoresizingInProgress());
    EXPECT_TRUE(g->transitivelyDependsOnFrameIgnoringAutoresizingInProgress(*large));

    // While autoresizing is locked the governing frame is the one at the lock.
    canvas->lockAutoresizing();
    // An anchor at 500 takes the graphic out of both frames. The live lookup loses the small frame
    // at once, while the locked answers, including the rect of 10 by 10 at (20, 20), still
    // describe the moment of the lock.
    g->setAnchorX(500);
    EXPECT_TRUE(g->dependsOnFrame(*small));
    EXPECT_FALSE(g->dependsOnFrameIgnoringAutoresizingInProgress(*small));
    EXPECT_EQ(g->lockedFrameCompatibility(), 2);
    expectRect(g->autoresizingRectInGroup(), 20, 20, 10, 10);
    canvas->unlockAutoresizing();
    // After the unlock the answers are live again: no frame reaches x 500, so the root group
    // governs, and the recorded context has been dropped.
    EXPECT_TRUE(g->dependsOnFrame(*canvas->rootGroup()));
    EXPECT_TRUE(g->lockedAutoresizingContext().isEmpty());
}

// The mark is set under the lock and nothing clears it by hand; the unlock does. A graphic that
// could not follow during a drag therefore does not stay marked once the drag is over.
TEST_F(RectangularTest, InvalidMarksLiveUntilTheUnlock)
{
    auto g = newRect();
    canvas->lockAutoresizing();
    g->setIsInvalid(true);
    EXPECT_TRUE(g->isInvalid());
    canvas->unlockAutoresizing();
    EXPECT_FALSE(g->isInvalid());
}

// From 200 to 300 in height, the bottom margin takes up the whole 100 and goes from 10 to 110. In
// width the left margin stays at 10, and the other 190 points become 290, so the graphic gets 50 *
// 290 / 190 = 76.3, rounded to 76.
TEST_F(RectangularTest, AGraphicFollowsItsFrameBySprings)
{
    struct Case {
        const char* what;
        bool flexibleWidth;
        Rect newFrame;
        Rect expected;
    };
    const Case cases[] = {
        {"taller: the flexible bottom margin grows", false, Rect(0, 0, 300, 300), Rect(10, 110, 50, 50)},
        {"wider with a flexible width", true, Rect(0, 0, 300, 200), Rect(10, 10, 76, 50)},
        {"moved frame", false, Rect(40, 30, 200, 200), Rect(50, 40, 50, 50)},
    };
    for (const Case& c : cases) {
        auto frame = newFrame(Rect(0, 0, 200, 200));
        auto g = newRect();
        g->setAnchorX(10);
        g->setAnchorY(10);
        g->setWidth(50);
        g->setHeight(50);
        g->setFlexibleWidth(c.flexibleWidth);
        step();
        // resizeWithFrame() works from the context that the lock records, so the geometry is
        // settled with step() first and the call is made between lock and unlock.
        canvas->lockAutoresizing();
        g->resizeWithFrame(frame, Rect(0, 0, 200, 200), c.newFrame);
        canvas->unlockAutoresizing();
        const Rect r = c.expected;
        expectRect(g->rectInGroupSpace(), r.origin.x, r.origin.y, r.size.width, r.size.height);
        // Each case adds a frame with the same rect. Taking the pair out again keeps an earlier
        // frame from governing the graphic of the next case.
        canvas->rootGroup()->removeGraphics({frame, g});
        step();
    }
}

// The graphic's own width is fixed, but a plain group scales its content. The group doubles from
// 100 to 200 in width, so the graphic goes from 50…100 to 100…200, and its height stays because
// the group's does.
TEST_F(RectangularTest, InsideAPlainGroupAGraphicScalesWithIt)
{
    auto group = newGroup();
    // The group's anchor stays put, so the rects below are the group's own.
    group->setIsKeepingAnchorAtDefaultPosition(false);
    auto g = newRect(group);
    g->setAnchorX(50);
    g->setAnchorY(0);
    g->setWidth(50);
    step();
    canvas->lockAutoresizing();
    g->resizeWithFrame(group, Rect(0, 0, 100, 100), Rect(0, 0, 200, 100));
    canvas->unlockAutoresizing();
    expectRect(g->rectInGroupSpace(), 100, 0, 100, 100);
}

TEST_F(RectangularTest, FollowingAFrameWithoutALockedContextIsRefused)
{
    auto frame = newFrame(Rect(0, 0, 200, 200));
    auto g = newRect();
    const Rect before = g->rectInGroupSpace();
    {
        // The failed precondition is expected only within this block. The rect is compared after
        // it and exactly, since a refused call must not have changed the geometry at all.
        testsupport::ExpectSoftAssertions missing;
        g->resizeWithFrame(frame, Rect(0, 0, 200, 200), Rect(0, 0, 400, 400));
    }
    EXPECT_EQ(g->rectInGroupSpace(), before);
}

TEST_F(RectangularTest, MirroringKeepsTheCentreAndTheAnchor)
{
    struct Case {
        bool vertical, horizontal;
        double rotation;
    };
    const Case cases[] = {{true, false, 30}, {false, true, 30}, {true, true, 30}, {true, false, -75}};
    for (const Case& c : cases) {
        auto g = newRect();
        g->setAnchorX(10);
        g->setAnchorY(20);
        g->setX(-30);
        g->setRotation(c.rotation);
        g->setScaleX(1.5);
        const Rect r = g->rectInShapeSpace();
        // The centre is taken to group space before the flip, because shape-space numbers cannot
        // be compared across it: the anchor stays and the matrix is mirrored, so the rect has to
        // shift relative to the anchor. That is why its rect is read again afterwards.
        const Point centre = g->groupFromShapeTransform().transformPoint({r.midX(), r.midY()});
        const QTransform f = QTransform::fromScale(c.vertical ? -1 : 1, c.horizontal ? -1 : 1);
        // Mirroring before and after the matrix gives its mirrored counterpart. With both axes f
        // is minus the identity, the two factors cancel, and the scale and rotation part comes
        // back unchanged.
        const QTransform mirrored = f * qt(g->groupFromShapeTransform()) * f;
        g->flipVertical(c.vertical, c.horizontal);
        expectPoint(g->anchor(), 10, 20);
        const Rect s = g->rectInShapeSpace();
        expectPoint(g->groupFromShapeTransform().transformPoint({s.midX(), s.midY()}), centre.x, centre.y, 1e-9);
        // The stored scale and rotation recompose the mirrored matrix.
        const AffineTransform linear = g->groupFromShapeTransform();
        // Only the four linear entries are compared. The translation in the Qt product mirrors
        // about the group's origin, whereas the graphic is mirrored about its own centre, which
        // the check above covers.
        EXPECT_NEAR(linear.a, mirrored.m11(), 1e-9);
        EXPECT_NEAR(linear.b, mirrored.m12(), 1e-9);
        EXPECT_NEAR(linear.c, mirrored.m21(), 1e-9);
        EXPECT_NEAR(linear.d, mirrored.m22(), 1e-9);
        // Mirroring one axis reverses the sense of rotation, so 30 degrees must be stored as -30.
        if (c.vertical && !c.horizontal && c.rotation == 30)
            EXPECT_NEAR(g->rotation(), -30, 1e-9);
    }
}

TEST_F(RectangularTest, RegroupingReexpressesScaleAndRotation)
{
    auto group = newGroup();
    group->setScaleX(0.5);
    group->setScaleY(0.5);
    group->setAnchorX(40);
    auto g = newRect();
    g->setScaleX(2);
    g->setScaleY(2);
    step();
    const Rect before = g->rectInCanvasSpace();
    // The transform of the old group has to be saved before the graphic leaves it, since
    // afterwards the graphic answers for its new group. Inside a group scaled by 0.5, the
    // graphic's scale of 2 has to become 2 / 0.5 = 4 to look the same on the canvas.
    const AffineTransform oldCanvasFromGroup = g->canvasFromGroupTransform();
    canvas->rootGroup()->removeGraphics({g});
    group->addGraphic(g);
    g->changeTransformationUsingCanvasFromOldGroupTransform(oldCanvasFromGroup, group);
    EXPECT_NEAR(g->scaleX(), 4, 1e-9);
    EXPECT_NEAR(g->scaleY(), 4, 1e-9);
    expectRect(g->rectInCanvasSpace(), before.origin.x, before.origin.y, before.size.width, before.size.height, 1e-9);

    // Shear-free combinations recompose exactly what Qt computes.
    std::mt19937 random(11);
    // The lower bound of 0.2 keeps the scales away from 0, where a group's matrix could not be
    // inverted.
    std::uniform_real_distribution<double> angle(-180, 180), scale(0.2, 3);
    for (int i = 0; i < 25; ++i) {
        auto target = newGroup();
        // The target has the same scale on both axes apart from the sign, so taking it out of the
        // graphic's matrix leaves a rotation and a scale without shear. The signs cover each mix
        // of mirroring: at i = 0 both are mirrored, at 1 neither, at 2 the graphic alone, at 3 the
        // target alone.
        const double s = scale(random);
        target->setScaleX(s);
        target->setScaleY(i % 3 ? s : -s);
        target->setRotation(angle(random));
        auto h = newRect();
        h->setRotation(angle(random));
        h->setScaleX(scale(random));
        h->setScaleY(i % 2 ? scale(random) : -scale(random));
        step();
        const QTransform expected = qt(h->canvasFromShapeTransform());
        const AffineTransform old = h->canvasFromGroupTransform();
        canvas->rootGroup()->removeGraphics({h});
        target->addGraphic(h);
        h->changeTransformationUsingCanvasFromOldGroupTransform(old, target);
        expectSameTransform(h->canvasFromShapeTransform(), expected, 1e-7);
    }
}

TEST_F(RectangularTest, DirtyAnchorsMoveToTheDefaultCorner)
{
    for (bool flipped : {false, true}) {
        canvas->setIsFlipped(flipped);
        step();
        auto g = newRect();
        g->setX(20);
        // Both values describe the same offset from the top or bottom side. With a height of 100,
        // a rect that starts at 30 on one canvas is its mirror image from -130 to -30 on the
        // flipped one, so the default corner is not yet the anchor in either case.
        g->setY(flipped ? -130 : 30);
        const Rect before = g->rectInCanvasSpace();
        g->setHasDirtyAnchor(true);
        g->updateDirtyAnchors();
        EXPECT_TRUE(g->hasDefaultOrigin()) << flipped;
        EXPECT_FALSE(g->hasDirtyAnchor());
        expectRect(g->rectInCanvasSpace(), before.origin.x, before.origin.y, before.size.width, before.size.height);

        // A rotated graphic keeps its anchor where the user left it.
        auto turned = newRect();
        // The rotation is what exempts this graphic: it carries the same dirty mark and the same x
        // of 20, but its x must not be folded into the anchor.
        turned->setRotation(45);
        turned->setX(20);
        turned->setHasDirtyAnchor(true);
        turned->updateDirtyAnchors();
        EXPECT_EQ(turned->x(), 20);
    }
}

TEST_F(RectangularTest, ImportedGraphicsGetTheirAnchorUpdatedAtTheEndOfTheChange)
{
    auto g = newRect();
    g->setX(25);
    step();
    canvas->rootGroup()->removeGraphics({g});
    g->setGroup(nullptr);
    {
        // The bracket holds the change open. Importing marks the anchor as dirty, and the mark is
        // still there inside the block; when the bracket is destroyed at its end, the pending
        // update runs and moves the x of 25 into the anchor.
        DLChangeBracket changes(document);
        g->importToCanvas(canvas, document->library(), canvas->rootGroup(), {});
        canvas->rootGroup()->addGraphic(g);
        EXPECT_TRUE(g->hasDirtyAnchor());
    }
    EXPECT_FALSE(g->hasDirtyAnchor());
    EXPECT_EQ(g->x(), 0);
}

// The variable drives what is displayed, not the stored y. On a flipped canvas the displayed 5 is
// measured from the top with the sign reversed, so the stored y becomes -(5 + 100) = -105 for a
// height of 100.
TEST_F(RectangularTest, ABoundDisplayYKeepsItsMeaningWhenTheCanvasFlips)
{
    auto g = newRect();
    g->useVariable(variable(QStringLiteral("offset"), 5), QStringLiteral("displayY"));
    step();
    EXPECT_EQ(g->displayY(), 5);
    canvas->setIsFlipped(true);
    step();
    EXPECT_EQ(g->displayY(), 5);
    EXPECT_EQ(g->y(), -105);
}

TEST_F(RectangularTest, TheAutoresizingContextRecordsTheRectAnchorAndTransforms)
{
    auto g = newRect();
    g->setAnchorX(7);
    const platform::ValueDictionary context = g->autoresizingContext();
    QStringList keys;
    for (const auto& [key, value] : context.entries())
        keys.append(key.toString());
    // The order of the keys is part of the check, because the dictionary is compared as a list.
    EXPECT_EQ(keys, (QStringList{"autoresizing", "rectInShapeSpace", "frame", "frameCompatibility",
                                 "canvasFromShapeTransform", "shapeFromCanvasTransform", "canvasFromGroupTransform",
                                 "groupFromCanvasTransform", "anchor", "rectInGroupSpace"}));
    const auto recorded = g->recordedStateOfContext(context);
    EXPECT_TRUE(recorded.isAutoresizing);
    expectPoint(recorded.anchor, 7, 0);
    EXPECT_EQ(recorded.canvasFromShapeTransform, g->canvasFromShapeTransform());
    // Keys that only equal the names (their own copies of the characters),
    // in another order: the same state is read.
    platform::ValueDictionary copied;
    const auto& entries = context.entries();
    // Walking backwards rules out a reader that relies on the position of an entry, and building
    // each key from its raw characters rules out one that relies on shared string storage. Only
    // comparison by content finds the values.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const QString name = it->first.toString();
        copied.insert(Value(QString(name.constData(), name.size())), it->second);
    }
    const auto fromCopies = g->recordedStateOfContext(copied);
    EXPECT_EQ(fromCopies.isAutoresizing, recorded.isAutoresizing);
    EXPECT_EQ(fromCopies.anchor, recorded.anchor);
    EXPECT_EQ(fromCopies.rectInShapeSpace, recorded.rectInShapeSpace);
    EXPECT_EQ(fromCopies.canvasFromShapeTransform, recorded.canvasFromShapeTransform);
    EXPECT_EQ(fromCopies.shapeFromCanvasTransform, recorded.shapeFromCanvasTransform);
    EXPECT_EQ(fromCopies.canvasFromGroupTransform, recorded.canvasFromGroupTransform);
    EXPECT_EQ(fromCopies.groupFromCanvasTransform, recorded.groupFromCanvasTransform);
    // The root group has no governing frame and no group transforms.
    EXPECT_EQ(canvas->rootGroup()->autoresizingContext().count(), 6);
}

TEST_F(RectangularTest, TheLockKeepsWhatItsContextRecordsAsTheContextReadsBack)
{
    // The lock keeps the frame setter's state beside the context instead of
    // decoding the context at the first step: read through the locked context
    // it must be what a copy of that context (read entry by entry) gives, and
    // stay as it was while the graphic and its group move under the lock.
    struct Case {
        const char* name;
        bool flipped;
        double groupRotation, groupScale;
        double rotation, scaleX;
        bool inFrame;
    };
    const Case cases[] = {
        {"plain", false, 0, 1, 0, 1, false},
        {"turned and scaled", false, 0, 1, 30, 2, false},
        {"in a turned and scaled group", false, 45, 0.5, 10, 1, false},
        {"on a flipped canvas", true, 20, 1, -15, 1, false},
        {"laid out by a frame", false, 0, 1, 0, 1, true},
        {"squeezed flat", false, 0, 1, 0, 0, false},
    };
    const auto expectReadBack = [](const DLRectangularGraphic& g) {
        // The copy is a different dictionary object with equal entries, so it has to be decoded,
        // while the next line passes the locked context itself. The results are compared without a
        // tolerance: keeping the state must not differ from decoding it in even the last bit.
        const platform::ValueDictionary copy = g.lockedAutoresizingContext();
        const auto kept = g.recordedStateOfContext(g.lockedAutoresizingContext());
        const auto decoded = g.recordedStateOfContext(copy);
        EXPECT_EQ(kept.isAutoresizing, decoded.isAutoresizing);
        EXPECT_EQ(kept.anchor, decoded.anchor);
        EXPECT_EQ(kept.rectInShapeSpace, decoded.rectInShapeSpace);
        EXPECT_EQ(kept.canvasFromShapeTransform, decoded.canvasFromShapeTransform);
        EXPECT_EQ(kept.shapeFromCanvasTransform, decoded.shapeFromCanvasTransform);
        EXPECT_EQ(kept.canvasFromGroupTransform, decoded.canvasFromGroupTransform);
        EXPECT_EQ(kept.groupFromCanvasTransform, decoded.groupFromCanvasTransform);
        return kept;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The canvas is shared by the cases, so the flip is set in each of them; otherwise the
        // flipped case would carry over into those after it.
        canvas->setIsFlipped(c.flipped);
        step();
        auto group = newGroup();
        // The frame spans -50…350 and so encloses the graphic of 40 by 20 at (12, -7), which makes
        // it the governing one. The group owns it, so the returned pointer is not needed.
        if (c.inFrame)
            newFrame(Rect(-50, -50, 400, 400), group);
        auto g = newRect(group);
        g->setWidth(40);
        g->setHeight(20);
        g->setAnchorX(12);
        g->setAnchorY(-7);
        g->setRotation(c.rotation);
        // In the last case this scale is 0. The matrix then has no inverse, yet both ways of
        // reading must still agree on what was recorded for it.
        g->setScaleX(c.scaleX);
        group->setRotation(c.groupRotation);
        group->setScaleX(c.groupScale);
        group->setScaleY(c.groupScale);
        step();

        canvas->lockAutoresizing();
        const auto atLock = expectReadBack(*g);
        EXPECT_EQ(atLock.anchor, g->anchor());
        EXPECT_EQ(atLock.canvasFromShapeTransform, g->canvasFromShapeTransform());
        // Moved under the lock: what was recorded stays.
        g->setAnchorX(g->anchorX() + 30);
        // Turning the group changes the live group transform, and the line above changed the live
        // anchor. The state read now must still equal that of the lock, so neither may be looked
        // up again from the graphic.
        group->setRotation(c.groupRotation + 10);
        const auto moved = expectReadBack(*g);
        EXPECT_EQ(moved.anchor, atLock.anchor);
        EXPECT_EQ(moved.canvasFromGroupTransform, atLock.canvasFromGroupTransform);
        // The root group has no group: it reads its group transforms live.
        expectReadBack(*canvas->rootGroup());
        canvas->unlockAutoresizing();

        // The next lock records where the graphic stands now.
        canvas->lockAutoresizing();
        // Kept state from the previous lock would show here as the old anchor, 30 points off, and
        // the old rotation of the group.
        const auto relocked = expectReadBack(*g);
        EXPECT_EQ(relocked.anchor, g->anchor());
        EXPECT_EQ(relocked.canvasFromGroupTransform, g->canvasFromGroupTransform());
        canvas->unlockAutoresizing();
        step();
    }
}
