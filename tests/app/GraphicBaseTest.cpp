// The graphic base: names, visibility, the change bracket with its caches,
// batched key-value notices and the archive keys.

#include "CanvasTestSupport.h"

#include "support/TestSupport.h"

#include "model/providers/DLValueProvider.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLPathGraphic.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "model/editing/DLGizmo.h"
#include "render/DLGraphicRenderer.h"

namespace {

using testsupport::LogCapture;

// Every notice an observer of one key receives: "will" (prior) or "did".
struct NoticeLog {
    // The callback captures this, so a log must stay where it was built: copying or moving it
    // would leave the callback writing to the old object. With the prior option one complete
    // change gives two entries, "will" and then "did".
    NoticeLog(platform::Object* object, const QString& key)
    {
        token = platform::observe(object, key, platform::ObservePrior, [this](platform::Object*, const auto& change) {
            notices.append(change.isPrior ? QStringLiteral("will") : QStringLiteral("did"));
        });
    }
    // Declared before the token on purpose: members are destroyed in reverse order, so the token
    // goes first and the list its callback appends to is still there.
    QStringList notices;
    platform::ObservationToken token;
};

// A group in the root group holding one rectangle.
std::pair<std::shared_ptr<DLGroup>, std::shared_ptr<DLRectangularGraphic>>
groupWithChild(const std::shared_ptr<DLCanvas>& canvas)
{
    // The group joins the root group before the child is put into it, so the child hangs in the
    // canvas tree from the start.
    auto group = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(group);
    return {group, addRect(canvas, QStringLiteral("child"), 0, 0, group)};
}

// The factory only ties the graphic to the canvas; it becomes part of the tree through addGraphic.
// It keeps its default name and visibility mode 1, which several tests below start from.
std::shared_ptr<DLRectangularGraphic> newPlainRect(const std::shared_ptr<DLCanvas>& canvas)
{
    auto graphic = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(canvas);
    canvas->rootGroup()->addGraphic(graphic);
    return graphic;
}

} // namespace

TEST_F(DocumentTest, NewGraphicsTakeTheNextFreeDefaultName)
{
    // The first graphic is added to the root group before the second is made, so "Graphic" is
    // already taken and the second gets "Graphic 2". The identifier is derived from the name: the
    // space goes and the first letter is lowered, giving "graphic2".
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto first = DLGraphic::graphicWithCanvas<DLGraphic>(canvas);
    canvas->rootGroup()->addGraphic(first);
    auto second = DLGraphic::graphicWithCanvas<DLGraphic>(canvas);
    EXPECT_EQ(first->name(), QStringLiteral("Graphic"));
    EXPECT_EQ(second->name(), QStringLiteral("Graphic 2"));
    EXPECT_EQ(second->identifier(), QStringLiteral("graphic2"));
    EXPECT_EQ(second->description(), QStringLiteral("Graphic 'Graphic 2'"));
    EXPECT_EQ(first->visibilityMode(), 1);
    EXPECT_FALSE(first->isHidden());
}

TEST_F(DocumentTest, RenameAnnouncesBothIdentifiersAndUndoes)
{
    // Renames made between two calls of endAutomaticGrouping share one undo step. Here "box"
    // closes the first step and "Box" and "Big Box" share the second, so a single undo goes from
    // "Big Box" straight back to "box".
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto graphic = newPlainRect(canvas);
    graphic->setName(QStringLiteral("box"));
    document->undoManager().endAutomaticGrouping();
    // Only the case of the first letter differs, so the name changes while the identifier stays
    // "box".
    graphic->setName(QStringLiteral("Box"));
    EXPECT_EQ(graphic->identifier(), QStringLiteral("box"));
    graphic->setName(QStringLiteral("Big Box"));
    EXPECT_EQ(graphic->identifier(), QStringLiteral("bigBox"));
    // Closes the step that holds both renames before its action name is read and it is undone.
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Graphic Name"));
    document->undoManager().undo();
    EXPECT_EQ(graphic->name(), QStringLiteral("box"));
    EXPECT_EQ(graphic->identifier(), QStringLiteral("box"));
}

TEST_F(DocumentTest, VisibilityFollowsModeAndRetina)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto graphic = newPlainRect(canvas);
    struct Case {
        qint64 mode;
        double displayScale;
        bool visible;
    };
    // Mode 1 shows at both scales, mode 2 only at scale 2 and mode 3 only at scale 1. Mode 0 and
    // the values outside the known range, 4 and -1, show nothing; an unknown mode does not fall
    // back to visible.
    const Case cases[] = {
        {1, 1, true}, {1, 2, true}, {2, 2, true}, {2, 1, false}, {3, 1, true}, {3, 2, false}, {0, 1, false},
        {4, 2, false}, {-1, 1, false},
    };
    for (const Case& c : cases) {
        canvas->setDisplayScale(c.displayScale);
        graphic->setVisibilityMode(c.mode);
        EXPECT_EQ(graphic->isVisible(), c.visible) << "mode " << c.mode << " scale " << c.displayScale;
        // This query goes by the isHidden flag and not by the mode, so it stays true even in the
        // cases where the graphic is not visible.
        EXPECT_TRUE(graphic->isTransitivelyNonHidden());
    }
    // The last case left mode -1, which is invisible by itself. Mode 1 is put back so that only
    // the hidden flag can make the next expectations hold.
    graphic->setVisibilityMode(1);
    graphic->setIsHidden(true);
    EXPECT_FALSE(graphic->isVisible());
    EXPECT_FALSE(graphic->isTransitivelyNonHidden());
}

TEST_F(DocumentTest, HiddenGroupHidesItsChildren)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    // Visibility has two sources, the mode and the hidden flag, and a child inherits both from its
    // group. Mode 0 on the group makes the child transitively invisible but still counts as not
    // hidden; only the flag changes the second answer.
    auto [group, child] = groupWithChild(canvas);
    group->setVisibilityMode(0);
    EXPECT_FALSE(child->isTransitivelyVisible());
    EXPECT_TRUE(child->isTransitivelyNonHidden());
    // The mode is restored first, so that the flag alone accounts for the result below.
    group->setVisibilityMode(1);
    group->setIsHidden(true);
    EXPECT_FALSE(child->isTransitivelyNonHidden());
}

TEST_F(DocumentTest, SingleResolutionModesSwitchToResolutionIndependentDrawing)
{
    for (qint64 mode : {2, 3}) {
        // Each mode gets a document of its own: the first switch leaves the behaviour at 1, and a
        // second mode tried on the same document would pass without doing anything.
        auto document = newDocument();
        document->setResolutionBehavior(0);
        auto graphic = newPlainRect(document->allCanvases().front());
        graphic->setVisibilityMode(mode);
        EXPECT_EQ(document->resolutionBehavior(), 1) << mode;
    }
    // Mode 0 does not depend on the display scale, so it leaves the document's behaviour at 0.
    // Only modes 2 and 3 move it to 1.
    auto document = newDocument();
    document->setResolutionBehavior(0);
    newPlainRect(document->allCanvases().front())->setVisibilityMode(0);
    EXPECT_EQ(document->resolutionBehavior(), 0);
}

TEST_F(DocumentTest, SettersRegisterUndoEvenForTheSameValue)
{
    auto document = newDocument();
    auto graphic = newPlainRect(document->allCanvases().front());
    // Ends the step that created the graphic, so the next setter is recorded in a step of its own.
    document->undoManager().endAutomaticGrouping();
    // The flag is already false. The setter still registers undo, which the action name shows:
    // canUndo alone would also be true because of the earlier steps.
    graphic->setIsHidden(false);
    document->undoManager().endAutomaticGrouping();
    EXPECT_TRUE(document->undoManager().canUndo());
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Graphic Visibility"));
    graphic->setVisibilityMode(3);
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Graphic Visibility Mode"));
    // Undoes only the mode change, since the flag was closed off in an earlier step; the mode
    // returns from 3 to its default 1.
    document->undoManager().undo();
    EXPECT_EQ(graphic->visibilityMode(), 1);
}

TEST_F(DocumentTest, SelectedGraphicAnnouncesOnceAfterTheOutermostBracket)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto graphic = newPlainRect(canvas);
    // Notices go out only for a graphic that is selected or lies inside a selected group, so the
    // selection has to be set before anything is observed.
    canvas->setSelection({graphic});
    NoticeLog log(graphic.get(), QStringLiteral("x"));
    {
        DLChangeBracket outer(document);
        graphic->setX(1);
        // "will" goes out at the first change in the bracket, while "did" is put off until the
        // outermost bracket closes.
        EXPECT_EQ(log.notices, QStringList{QStringLiteral("will")});
        {
            DLChangeBracket inner(document);
            graphic->setX(2);
            graphic->setX(3);
        }
        // Closing the inner bracket flushes nothing, and the two further changes add no second
        // "will" because the key is already pending. Three changes of x therefore end as one pair.
        EXPECT_EQ(log.notices, QStringList{QStringLiteral("will")});
    }
    EXPECT_EQ(log.notices, (QStringList{QStringLiteral("will"), QStringLiteral("did")}));
    // The flush has to empty both sides, the keys kept by the graphic and the canvas's record of
    // graphics that have some. A leftover would be announced again with a later bracket.
    EXPECT_TRUE(graphic->pendingKeyChanges().empty());
    EXPECT_TRUE(canvas->graphicsWithPendingKeyChanges().empty());
}

TEST_F(DocumentTest, UnselectedGraphicAnnouncesNothing)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto graphic = newPlainRect(canvas);
    // The graphic is in the tree but not selected. Neither the deferred path inside a bracket nor
    // the immediate one outside it may reach the observer.
    NoticeLog log(graphic.get(), QStringLiteral("x"));
    {
        DLChangeBracket bracket(document);
        graphic->setX(1);
    }
    graphic->setX(2);
    EXPECT_TRUE(log.notices.isEmpty());
}

TEST_F(DocumentTest, ChildOfSelectedGroupAnnouncesAndOutsideBracketAtOnce)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto [group, child] = groupWithChild(canvas);
    // Only the group is selected. The child announces because selection is looked up through its
    // enclosing groups.
    canvas->setSelection({group});
    NoticeLog log(child.get(), QStringLiteral("x"));
    child->setX(4);  // no bracket open: at once
    EXPECT_EQ(log.notices, (QStringList{QStringLiteral("will"), QStringLiteral("did")}));
}

// The flush hands its emptied storage back: the next bracket puts the same
// keys off afresh, and each is announced once per bracket.
TEST_F(DocumentTest, EveryBracketAnnouncesItsKeysAgain)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto graphic = newPlainRect(canvas);
    canvas->setSelection({graphic});
    NoticeLog xLog(graphic.get(), QStringLiteral("x"));
    NoticeLog yLog(graphic.get(), QStringLiteral("y"));
    for (int bracket = 1; bracket <= 3; ++bracket) {
        {
            DLChangeBracket changes(document);
            // y is set twice and x once in each bracket, with x in between. Both keys must still
            // end up with exactly one pair per bracket.
            graphic->setY(bracket);
            graphic->setX(bracket);
            graphic->setY(bracket + 10);
        }
        // The logs are never cleared, so the expected list grows by one pair per round: after
        // bracket 2 it is will, did, will, did.
        QStringList expected;
        for (int i = 0; i < bracket; ++i)
            expected << QStringLiteral("will") << QStringLiteral("did");
        EXPECT_EQ(xLog.notices, expected) << bracket;
        EXPECT_EQ(yLog.notices, expected) << bracket;
        EXPECT_TRUE(graphic->pendingKeyChanges().empty());
    }
    // The last round sets x to 3 and y to 3 and then 13, so the last write within a bracket is the
    // one that stays.
    EXPECT_EQ(graphic->x(), 3);
    EXPECT_EQ(graphic->y(), 13);
}

// An observer that changes the graphic while the flush announces: those
// notices are dropped, and the set is empty afterwards.
TEST_F(DocumentTest, NoticesDuringTheFlushAreDropped)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto graphic = newPlainRect(canvas);
    canvas->setSelection({graphic});
    NoticeLog yLog(graphic.get(), QStringLiteral("y"));
    int reentered = 0;
    // Option 0 asks for no prior notice, so this callback runs once, when the closing bracket
    // announces "did" for x. The change to y therefore happens in the middle of the flush.
    auto token = platform::observe(graphic.get(), QStringLiteral("x"), 0, [&](platform::Object*, const auto&) {
        ++reentered;
        graphic->setY(graphic->y() + 1);
    });
    {
        DLChangeBracket bracket(document);
        graphic->setX(7);
    }
    EXPECT_EQ(reentered, 1);
    EXPECT_TRUE(yLog.notices.isEmpty());
    // A change of y kept as pending here would wait for a bracket that has already closed. The
    // flushing mark must be cleared as well, or later notices would be dropped like this one.
    EXPECT_TRUE(graphic->pendingKeyChanges().empty());
    EXPECT_FALSE(graphic->isFlushingPendingKeyChanges());
}

TEST_F(DocumentTest, FrameCompatibilityNoticeGoesToTheGroupFirst)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto [group, child] = groupWithChild(canvas);
    canvas->setSelection({group});
    NoticeLog groupLog(group.get(), QStringLiteral("frameCompatibility"));
    NoticeLog childLog(child.get(), QStringLiteral("frameCompatibility"));
    // The pair is sent by hand on the child only. The group's log fills because the child passes
    // notices for this key on to its enclosing group.
    child->willChangeValueForKey(QStringLiteral("frameCompatibility"));
    child->didChangeValueForKey(QStringLiteral("frameCompatibility"));
    EXPECT_EQ(groupLog.notices, (QStringList{QStringLiteral("will"), QStringLiteral("did")}));
    EXPECT_EQ(childLog.notices, (QStringList{QStringLiteral("will"), QStringLiteral("did")}));
}

TEST_F(DocumentTest, ChangeDeepInsideReplacesEveryEnclosingSnapshot)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    // Builds a chain in which groups[0] is the root group and each later one lies in the one
    // before. The leaf sits in groups[3]; the sibling sits in groups[1], next to groups[2].
    std::vector<std::shared_ptr<DLGroup>> groups{canvas->rootGroup()};
    for (int i = 0; i < 3; ++i) {
        auto g = DLGroup::groupWithCanvas(canvas);
        // The new group is added to the current last one before it is appended to the list, while
        // back() is still its parent.
        groups.back()->addGraphic(g);
        groups.push_back(g);
    }
    auto leaf = addRect(canvas, QStringLiteral("leaf"), 0, 0, groups.back());
    auto sibling = addRect(canvas, QStringLiteral("sibling"), 0, 0, groups[1]);
    // Holding the old snapshots keeps them alive, so a new one can never be given the address of a
    // freed one and compare equal by accident.
    std::vector<std::shared_ptr<const DLRenderSnapshot>> before;
    for (const auto& g : groups)
        before.push_back(g->renderer());
    const auto leafBefore = leaf->renderer();
    const auto siblingBefore = sibling->renderer();
    EXPECT_EQ(groups[0]->renderer(), before[0]);  // cached
    ASSERT_TRUE(std::dynamic_pointer_cast<const DLGroupRenderer>(before[0]));

    // One change at the bottom must replace the cached snapshot of the leaf and of all four groups
    // above it. A group that kept its own would go on holding the old leaf.
    leaf->setX(5);
    for (size_t i = 0; i < groups.size(); ++i)
        EXPECT_NE(groups[i]->renderer(), before[i]) << i;
    EXPECT_NE(leaf->renderer(), leafBefore);
    // The untouched branch keeps its snapshot, and the new group snapshot holds it.
    EXPECT_EQ(sibling->renderer(), siblingBefore);
    // The sibling was added to groups[1] after groups[2], so its snapshot is the last one in this
    // list. The same pointer as before shows it was reused and not built again.
    auto level1 = std::dynamic_pointer_cast<const DLGroupRenderer>(groups[1]->renderer());
    ASSERT_TRUE(level1);
    EXPECT_EQ(level1->shapesAndGroupsRenderers().back(), siblingBefore);
}

TEST_F(DocumentTest, RendererClassesFollowTheGraphicClass)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto frame = addFrame(canvas, QStringLiteral("f"));
    EXPECT_TRUE(std::dynamic_pointer_cast<const DLFrameRenderer>(frame->renderer()));
    // This graphic is never added to the root group; asking for its renderer does not need that.
    auto path = DLGraphic::graphicWithCanvas<DLPathGraphic>(canvas);
    EXPECT_TRUE(std::dynamic_pointer_cast<const DLPathGraphicRenderer>(path->renderer()));
    auto plain = newPlainRect(canvas);
    // The class name is compared because a cast to the base renderer would also succeed for every
    // class derived from it.
    EXPECT_EQ(DLGraphicRenderer::rendererOfGraphic(*plain)->className(), QStringLiteral("DLGraphicRenderer"));
    EXPECT_EQ(plain->miniThumbnail(), nullptr);
}

TEST_F(DocumentTest, SelectionAndHoveredHandleQueries)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto [group, child] = groupWithChild(canvas);
    auto other = newPlainRect(canvas);
    // isSelected asks only about the graphic itself, while the transitive query also accepts a
    // selected group above it.
    canvas->setSelection({group});
    EXPECT_FALSE(child->isSelected());
    EXPECT_TRUE(child->isTransitivelySelected());
    EXPECT_FALSE(other->isTransitivelySelected());
    // The canvas holds one hovered gizmo, and a graphic reports it only when the gizmo was made
    // for that graphic. The other rectangle on the same canvas gets null.
    auto gizmo = DLAnchorPositionGizmo::gizmoAtPosition({0, 0}, child);
    canvas->setHoveredGizmo(gizmo);
    EXPECT_EQ(child->hoveredGizmo(), gizmo);
    EXPECT_EQ(other->hoveredGizmo(), nullptr);
    // Without a canvas nothing is selected.
    auto loose = std::make_shared<DLRectangularGraphic>();
    EXPECT_FALSE(loose->isSelected());
    EXPECT_FALSE(loose->isTransitivelySelected());
    // The default mode 1 shows at any scale, so the answer does not depend on a canvas being
    // there.
    EXPECT_TRUE(loose->isVisible());
}

// With no selection on any canvas, a graphic is known to be unselected
// without looking at a canvas: so every way a canvas gets or loses a
// selection must be counted, or a selected graphic would read as unselected.
TEST_F(DocumentTest, ASelectionIsSeenHoweverItsCanvasGotIt)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto [group, child] = groupWithChild(canvas);
    canvas->setSelection({group});
    ASSERT_TRUE(child->isTransitivelySelected());

    // A decoded canvas brings its selection; once the original's is cleared
    // the copy holds the only selection.
    auto copy = roundTrip(canvas);
    ASSERT_TRUE(copy);
    // From here the decoded copy holds the only selection, so the checks on its child fail if
    // decoding did not count that selection.
    canvas->setSelection({});
    EXPECT_FALSE(child->isTransitivelySelected());
    ASSERT_EQ(copy->selection().size(), 1u);
    const auto copiedGroup = std::dynamic_pointer_cast<DLGroup>(copy->selection().first());
    ASSERT_TRUE(copiedGroup);
    ASSERT_EQ(copiedGroup->shapesAndGroups().size(), 1u);
    const auto copiedChild = copiedGroup->shapesAndGroups().front();
    EXPECT_TRUE(copiedChild->isTransitivelySelected());

    // Canvases going away, with and without a selection, leave it seen.
    {
        // One of these canvases dies with a selection and the other without. Only the first may
        // lower the count: if the empty one did so too, the count would reach zero while the copy
        // still has a selection.
        auto other = newDocument();
        auto otherCanvas = other->allCanvases().front();
        otherCanvas->setSelection({newPlainRect(otherCanvas)});
        auto empty = newDocument();
    }
    EXPECT_TRUE(copiedChild->isTransitivelySelected());
    // With the last selection cleared the count is back at zero. Selecting on the first canvas
    // then has to raise it again, and the copy's child must not be affected by that.
    copy->setSelection({});
    EXPECT_FALSE(copiedChild->isTransitivelySelected());
    canvas->setSelection({child});
    EXPECT_TRUE(child->isTransitivelySelected());
    EXPECT_FALSE(copiedChild->isTransitivelySelected());
}

TEST_F(DocumentTest, VisibilityArchiveKeys)
{
    using W = KeyBag::Writer;
    struct Case {
        const char* what;
        std::vector<W> writers;
        bool hidden;
        qint64 mode;
    };
    // A false isVisible is read as hidden only while isHidden is absent; when both are there,
    // isHidden decides. Without a visibilityMode key the mode is 1.
    const std::vector<Case> cases = {
        {"legacy invisible", {[](auto& c) { c.encodeBool(false, QStringLiteral("isVisible")); }}, true, 1},
        {"neither key", {}, false, 1},
        {"isHidden wins over isVisible",
         {[](auto& c) { c.encodeBool(false, QStringLiteral("isHidden")); },
          [](auto& c) { c.encodeBool(false, QStringLiteral("isVisible")); }},
         false,
         1},
        {"mode kept", {[](auto& c) { c.encodeInteger(3, QStringLiteral("visibilityMode")); }}, false, 3},
    };
    for (const Case& c : cases) {
        auto g = decodeAs<DLRectangularGraphic>(c.writers);
        ASSERT_TRUE(g) << c.what;
        EXPECT_EQ(g->isHidden(), c.hidden) << c.what;
        EXPECT_EQ(g->visibilityMode(), c.mode) << c.what;
        // A missing name stays null. Decoding does not make up a default one.
        EXPECT_TRUE(g->name().isNull()) << c.what;
        EXPECT_TRUE(g->propertyValueProviders().isEmpty()) << c.what;
    }
}

TEST_F(DocumentTest, ArchiveRoundTripKeepsKeysAndAdoptsProviders)
{
    auto document = newDocument();
    auto graphic = newPlainRect(document->allCanvases().front());
    graphic->setName(QStringLiteral("Bar"));
    graphic->setVisibilityMode(2);
    graphic->setIsHidden(true);
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(graphic, &error);
    // The keys are checked by name, apart from the round trip: a key renamed in both writing and
    // reading would survive a round trip but break documents already saved.
    const QStringList keys = keysOfArchivedRoot(data, QStringLiteral("DLRectangularGraphic"));
    for (const char* key : {"name", "isHidden", "visibilityMode", "propertyValueProviders"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key;
    auto copy = roundTrip(graphic);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("Bar"));
    EXPECT_EQ(copy->identifier(), QStringLiteral("bar"));
    EXPECT_EQ(copy->visibilityMode(), 2);
    EXPECT_TRUE(copy->isHidden());

    // A provider bound to a settable key is adopted; a non-provider and a key
    // the class cannot set are dropped with one log line each.
    LogCapture log;
    // Made without a delegate, so the delegate found after decoding can only have been set by the
    // graphic that adopted the provider.
    auto provider = DLValueProviderConstant::providerWithNumber(7, nullptr);
    auto decoded = decodeAs<DLRectangularGraphic>({[&](platform::KeyedArchiver& c) {
        c.encodeDictionary(platform::ValueDictionary{{platform::Value(QStringLiteral("rotation")), provider},
                                                     {platform::Value(QStringLiteral("x")), platform::Value(3)},
                                                     {platform::Value(QStringLiteral("noSuchKey")), provider}},
                           QStringLiteral("propertyValueProviders"));
    }});
    ASSERT_TRUE(decoded);
    // Three entries were written: "rotation" is kept, "x" holds a plain number and "noSuchKey"
    // cannot be set. The two rejected ones account for the two log lines.
    EXPECT_EQ(decoded->propertyValueProviders().keys(), QStringList{QStringLiteral("rotation")});
    EXPECT_EQ(decoded->propertyValueProviders().value(QStringLiteral("rotation"))->delegate(), decoded.get());
    EXPECT_EQ(log.lines.size(), 2);
}
