// Canvas graphic listing, grouping, ungrouping, stacking order, deletion,
// moving and the active group.

#include "CanvasTestSupport.h"

namespace {

using platform::Point;
using platform::Rect;

// Builds small trees of shapes, groups and frames on the first canvas of a fresh document and
// checks what the canvas's commands make of them. A test fills the tree, runs a command such as
// grouping, stacking or deleting, and compares the names left in a group, which run from back to
// front. Several tests also check the selection, which many of these commands replace, and the
// undo stack. For the undo checks the order matters: endStep closes the step that is being
// gathered, so it comes between the setup and the command, and again before the action name is
// read.
class CanvasStructureTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
    }
    // Shapes named by the letters, back to front in the root group.
    std::vector<std::shared_ptr<DLRectangularGraphic>> shapes(const QString& letters)
    {
        std::vector<std::shared_ptr<DLRectangularGraphic>> made;
        double x = 0;
        // The offset grows before it is passed on, so "ABC" gives anchors at x 30, 60 and 90, all
        // at y 5. With a width of 20 the shapes never overlap.
        for (QChar letter : letters)
            made.push_back(addRect(canvas, QString(letter), x += 30, 5));
        return made;
    }
    QStringList rootNames() const { return namesOf(canvas->rootGroup()->shapesAndGroups()); }
    // Changes gather in one automatic undo group until it is ended. Without this call the setup
    // and the command under test could fall into the same step.
    void endStep() { document->undoManager().endAutomaticGrouping(); }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

TEST_F(CanvasStructureTest, AllGraphicsIsBreadthFirstWithFramesAfterTheirGroup)
{
    auto a = addRect(canvas, QStringLiteral("A"), 0, 0);
    auto g = DLGroup::groupWithCanvas(canvas);
    g->setName(QStringLiteral("G"));
    canvas->rootGroup()->addGraphic(g);
    addRect(canvas, QStringLiteral("B"), 0, 0, g);
    addFrame(canvas, QStringLiteral("F"), g);
    // The root level comes first, as A and G. F follows its group at once, ahead of B, although B
    // was added before it and is a child of the same group.
    EXPECT_EQ(namesOf(canvas->allGraphics()), (QStringList{"A", "G", "F", "B"}));
    EXPECT_EQ(namesOf(canvas->allShapes()), (QStringList{"A", "B"}));
    EXPECT_EQ(namesOf(canvas->allGroups()), (QStringList{"G"}));
    EXPECT_EQ(namesOf(canvas->allFrames()), (QStringList{"F"}));
    // Only the group's own flag is set, yet its child B and its frame F drop out of both lists as
    // well, because a hidden group hides what it holds.
    g->setIsHidden(true);
    EXPECT_EQ(namesOf(canvas->allNonHiddenGraphics()), (QStringList{"A"}));
    EXPECT_EQ(namesOf(canvas->allVisibleGraphics()), (QStringList{"A"}));
}

// Each group's frames follow it at every depth, and the root group's frames
// follow its shapes and groups, before anything inside a group.
TEST_F(CanvasStructureTest, AllGraphicsPutsEveryGroupsFramesRightAfterItInNestedGroups)
{
    addRect(canvas, QStringLiteral("A"), 0, 0);
    auto g = DLGroup::groupWithCanvas(canvas);
    g->setName(QStringLiteral("G"));
    canvas->rootGroup()->addGraphic(g);
    addFrame(canvas, QStringLiteral("FR"));
    addRect(canvas, QStringLiteral("B"), 0, 0, g);
    auto h = DLGroup::groupWithCanvas(canvas);
    h->setName(QStringLiteral("H"));
    g->addGraphic(h);
    addFrame(canvas, QStringLiteral("FG"), g);
    addRect(canvas, QStringLiteral("C"), 0, 0, h);
    addFrame(canvas, QStringLiteral("FH1"), h);
    addFrame(canvas, QStringLiteral("FH2"), h);
    // Level by level: A, then G with its frame FG, then the root's own frame FR. Next come the
    // contents of G, which are B and H with H's frames FH1 and FH2, and last C from inside H.
    EXPECT_EQ(namesOf(canvas->allGraphics()), (QStringList{"A", "G", "FG", "FR", "B", "H", "FH1", "FH2", "C"}));
}

TEST_F(CanvasStructureTest, GroupingPutsTheGroupAtTheTopmostMembersPlace)
{
    struct Case {
        const char* grouped;
        QStringList expected;
    };
    // The group takes the topmost member's place, counted after the members have left. For "BD"
    // that is D's place above C. For "AB" it is B's place, which becomes the bottom once A is
    // gone, so the group ends up below C.
    const std::vector<Case> cases = {
        {"BD", {"A", "C", "Group"}},
        {"A", {"Group", "B", "C", "D"}},
        {"AB", {"Group", "C", "D"}},
        {"CD", {"A", "B", "Group"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.grouped);
        // All cases share the fixture's canvas, so the shapes and the group of the case before
        // must go first or their names would show up in this result.
        canvas->rootGroup()->setShapesAndGroups({});
        auto made = shapes(QStringLiteral("ABCD"));
        DLCanvas::GraphicSet set;
        for (const auto& s : made)
            if (QString::fromLatin1(test.grouped).contains(s->name()))
                set.insert(s);
        canvas->groupGraphics(set);
        QStringList names = rootNames();
        // A group's name may carry more text after "Group". It is cut to the bare word because the
        // case is about the place, not the name.
        for (QString& n : names)
            if (n.startsWith(QStringLiteral("Group")))
                n = QStringLiteral("Group");
        EXPECT_EQ(names, test.expected);
        // Grouping leaves the new group as the whole selection, which is also how the test gets
        // hold of it. The assertion stops the test before first() is used on a selection of the
        // wrong size.
        ASSERT_EQ(canvas->selection().count(), 1);
        auto group = std::dynamic_pointer_cast<DLGroup>(canvas->selection().first());
        ASSERT_TRUE(group);
        EXPECT_EQ(int(group->shapesAndGroups().size()), int(set.count()));
        // The link from member to group is checked apart from the group's list, as both have to
        // agree after the move.
        for (const auto& member : set)
            EXPECT_EQ(member->group(), group);
    }
}

TEST_F(CanvasStructureTest, GroupSelectionIsOneUndoStepThatRestoresTheTree)
{
    auto made = shapes(QStringLiteral("ABC"));
    const Rect before = made[1]->rectInCanvasSpace();
    canvas->setSelection({made[0], made[1]});
    // Closes the step holding the new shapes and the selection, so that the single undo below
    // takes back the grouping and leaves A, B and C in place.
    endStep();
    // Created after the setup, so the one expected record belongs to the grouping alone, with the
    // structure change and the selection change both in it.
    ChangeRecorder recorder(document);
    canvas->groupSelection();
    endStep();
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_TRUE(recorder.last()->canvasesWithChangedStructure().contains(canvas));
    EXPECT_TRUE(recorder.last()->changedSelectionInCanvases().contains(canvas->key()));
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Group Selection"));
    // B now lives in the group's space instead of the root's, but its place on the canvas must not
    // shift.
    EXPECT_EQ(made[1]->rectInCanvasSpace(), before);
    document->undoManager().undo();
    EXPECT_EQ(rootNames(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(made[0]->group(), canvas->rootGroup());
    document->undoManager().redo();
    // Redo brings the group back, so the root holds two entries, the group and C.
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 2u);
}

TEST_F(CanvasStructureTest, UngroupingKeepsPlacesOrderAndFrames)
{
    auto a = addRect(canvas, QStringLiteral("A"), 0, 0);
    addFrame(canvas, QStringLiteral("RootFrame"));
    auto g = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(g);
    // Z goes in after the group, so the group sits between A and Z. The children must land in that
    // gap, not at the front.
    addRect(canvas, QStringLiteral("Z"), 0, 0);
    auto x = addRect(canvas, QStringLiteral("X"), 10, 20, g);
    auto y = addRect(canvas, QStringLiteral("Y"), 30, 40, g);
    auto f = addFrame(canvas, QStringLiteral("F"), g);
    // A moved and turned group: its children must keep their canvas places.
    g->setAnchorX(50);
    g->setAnchorY(60);
    g->setRotation(90);
    // Measured after the group is moved and turned. These are the places that ungrouping has to
    // carry over into the root's space.
    const Rect xBefore = x->rectInCanvasSpace();
    const Rect yBefore = y->rectInCanvasSpace();
    canvas->ungroupGroup(g);
    EXPECT_EQ(rootNames(), (QStringList{"A", "X", "Y", "Z"}));
    // Frames are kept in a list of their own, so F joins the root's frames behind RootFrame and
    // does not appear among the shapes.
    EXPECT_EQ(namesOf(canvas->rootGroup()->frames()), (QStringList{"RootFrame", "F"}));
    EXPECT_TRUE(g->isEmpty());
    EXPECT_EQ(x->group(), canvas->rootGroup());
    // Taking over a rotation of 90 degrees goes through floating-point arithmetic, so the
    // rectangles are compared within a small tolerance and not for equality.
    for (const auto& [graphic, before] : {std::pair{x, xBefore}, std::pair{y, yBefore}}) {
        const Rect after = graphic->rectInCanvasSpace();
        EXPECT_NEAR(after.origin.x, before.origin.x, 1e-9);
        EXPECT_NEAR(after.origin.y, before.origin.y, 1e-9);
        EXPECT_NEAR(after.size.width, before.size.width, 1e-9);
        EXPECT_NEAR(after.size.height, before.size.height, 1e-9);
    }
    // The freed frame is selected along with the two shapes.
    EXPECT_EQ(canvas->selection(), (DLCanvas::GraphicSet{x, y, f}));
    (void)a;
}

TEST_F(CanvasStructureTest, DeletingNamesTheUndoStep)
{
    auto made = shapes(QStringLiteral("ABC"));
    made[0]->setName(QStringLiteral("Oval"));
    // A single graphic lends its name to the undo step, while the deletion of two below gets the
    // general name.
    canvas->deleteGraphics({made[0]});
    endStep();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Delete Oval"));
    canvas->deleteGraphics({made[1], made[2]});
    endStep();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Delete Graphics"));
    // Takes back the deletion of B and C, so that B can be selected and deleted again. Oval was
    // deleted in an earlier step and stays away, which is why C alone is left at the end.
    document->undoManager().undo();
    canvas->setSelection({made[1]});
    canvas->deleteSelection();
    endStep();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Delete Selection"));
    EXPECT_EQ(rootNames(), (QStringList{"C"}));
    EXPECT_TRUE(canvas->selection().isEmpty());
}

TEST_F(CanvasStructureTest, DeletingTheLiveSelectionDeletesItsGraphics)
{
    auto made = shapes(QStringLiteral("ABC"));
    canvas->setSelection({made[0], made[2]});
    canvas->deleteGraphics(canvas->selection());  // the set empties while it is deleted
    endStep();
    // C must be gone too. A loop running over the live set could lose its place once A's removal
    // changes the selection.
    EXPECT_EQ(rootNames(), (QStringList{"B"}));
    EXPECT_TRUE(canvas->selection().isEmpty());
}

TEST_F(CanvasStructureTest, StackingCommandsMoveTheGivenGraphics)
{
    struct Case {
        const char* command;
        void (DLCanvas::*run)(const DLCanvas::GraphicSet&);
        const char* moved;
        QStringList expected;
    };
    // Moved graphics keep their order among themselves. Forward and backward shift neighbours as a
    // block by one place: B and C pass D together, and C and D pass B. E is already frontmost and
    // A already at the back, so those two cases leave the order as it was.
    const std::vector<Case> cases = {
        {"Bring to Front", &DLCanvas::bringToFront, "BD", {"A", "C", "E", "B", "D"}},
        {"Send to Back", &DLCanvas::sendToBack, "BD", {"B", "D", "A", "C", "E"}},
        {"Bring Forward", &DLCanvas::bringForward, "BC", {"A", "D", "B", "C", "E"}},
        {"Bring Forward", &DLCanvas::bringForward, "E", {"A", "B", "C", "D", "E"}},
        {"Send Backward", &DLCanvas::sendBackward, "CD", {"A", "C", "D", "B", "E"}},
        {"Send Backward", &DLCanvas::sendBackward, "A", {"A", "B", "C", "D", "E"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.command) + " " + test.moved);
        canvas->rootGroup()->setShapesAndGroups({});
        DLCanvas::GraphicSet set;
        for (const auto& s : shapes(QStringLiteral("ABCDE")))
            if (QString::fromLatin1(test.moved).contains(s->name()))
                set.insert(s);
        endStep();
        // Empties the undo stack after the setup step is closed, so that canUndo below can be true
        // only because of the command itself.
        document->undoManager().removeAllActions();
        (canvas.get()->*test.run)(set);
        endStep();
        EXPECT_EQ(rootNames(), test.expected);
        // The group stores its list even when nothing moves: every command
        // is a step to undo.
        EXPECT_TRUE(document->undoManager().canUndo());
        EXPECT_EQ(document->undoManager().undoActionName(), QString::fromLatin1(test.command));
    }
}

TEST_F(CanvasStructureTest, StackingReachesNestedGroups)
{
    auto g = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(g);
    auto inner1 = addRect(canvas, QStringLiteral("P"), 0, 0, g);
    addRect(canvas, QStringLiteral("Q"), 0, 0, g);
    // Stacking works within the graphic's own group: P passes its sibling Q and stays inside g.
    canvas->bringToFront({inner1});
    EXPECT_EQ(namesOf(g->shapesAndGroups()), (QStringList{"Q", "P"}));
}

TEST_F(CanvasStructureTest, MovingOnlyMovesRootLevelMembers)
{
    auto a = addRect(canvas, QStringLiteral("A"), 0, 0);
    auto g = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(g);
    auto nested = addRect(canvas, QStringLiteral("N"), 1, 1, g);
    const Rect nestedBefore = nested->rectInCanvasSpace();
    // N's parent is g and not the root group, so a move that names N alone does nothing.
    canvas->moveGraphics({nested}, Point{5, 5});
    EXPECT_EQ(nested->rectInCanvasSpace(), nestedBefore);
    canvas->moveGraphics({a, g, nested}, Point{5, 7});
    EXPECT_EQ(a->anchor(), (Point{5, 7}));
    // N is named together with its group but moves once, by (5, 7), carried along by g. Counting
    // it a second time would give (10, 14).
    EXPECT_EQ(nested->rectInCanvasSpace(), nestedBefore.offsetBy(5, 7));
}

TEST_F(CanvasStructureTest, ActiveGroupCollapsesGroupsOpenedForEditing)
{
    auto g1 = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(g1);
    auto g2 = DLGroup::groupWithCanvas(canvas);
    g1->addGraphic(g2);
    auto leaf = addRect(canvas, QStringLiteral("L"), 0, 0, g2);
    // Both groups start collapsed, so an expanded state seen later comes from setActiveGroup.
    g1->setIsExpanded(false);
    g2->setIsExpanded(false);
    canvas->setActiveGroup(g1);
    EXPECT_TRUE(g1->isExpanded());
    EXPECT_EQ(canvas->selection(), (DLCanvas::GraphicSet{g2}));
    // Going deeper keeps g1 open, because it encloses the group now being edited. The selection
    // moves to the contents of the new active group.
    canvas->setActiveGroup(g2);
    EXPECT_TRUE(g1->isExpanded());
    EXPECT_TRUE(g2->isExpanded());
    EXPECT_EQ(canvas->selection(), (DLCanvas::GraphicSet{leaf}));
    endStep();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Active Group"));
    // Returning to the root collapses both groups that were opened on the way, and none may be
    // left waiting for it.
    canvas->setActiveGroup(canvas->rootGroup());
    EXPECT_FALSE(g1->isExpanded());
    EXPECT_FALSE(g2->isExpanded());
    EXPECT_TRUE(canvas->groupsWaitingForContraction().isEmpty());
}

TEST_F(CanvasStructureTest, AnEmptyGroupCannotBecomeActive)
{
    auto empty = DLGroup::groupWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(empty);
    endStep();
    // Counted after the setup step is closed, so an equal count later shows that the refused call
    // left no step behind.
    const int steps = document->undoManager().undoStepCount();
    canvas->setActiveGroup(empty);
    endStep();
    EXPECT_EQ(canvas->activeGroup(), canvas->rootGroup());
    EXPECT_EQ(document->undoManager().undoStepCount(), steps);
}

TEST_F(CanvasStructureTest, ReplacingAShapeKeepsItsPlaceAndSelection)
{
    auto made = shapes(QStringLiteral("ABC"));
    canvas->setSelection({made[1]});
    auto x = std::make_shared<DLRectangularGraphic>();
    x->setName(QStringLiteral("X"));
    auto y = std::make_shared<DLRectangularGraphic>();
    y->setName(QStringLiteral("Y"));
    // X and Y were never given a canvas, so the replacement has to set it. They take B's place in
    // the order given, and its selected state passes to both.
    canvas->replaceShape(made[1], {x, y});
    EXPECT_EQ(rootNames(), (QStringList{"A", "X", "Y", "C"}));
    EXPECT_EQ(canvas->selection(), (DLCanvas::GraphicSet{x, y}));
    EXPECT_EQ(x->canvas(), canvas);
}

} // namespace
