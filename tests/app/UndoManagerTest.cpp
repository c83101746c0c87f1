// Per-group coalescing of the document's undo manager, and undo/redo of a
// document as one change notification that keeps the action's name.

#include "AppTestSupport.h"

#include "model/document/DLDesk.h"

namespace {

// A stand-in for a graphic with coalescing setters of its position.
struct Movable : platform::Object {
    double x = 0;
    double y = 0;
};

// The inverse is registered before x is assigned, because it must hold the position from before
// the change. It holds both coordinates, since a later setY in the same group shares the
// identifier and registers nothing of its own.
void setX(DLUndoManager& um, const std::shared_ptr<Movable>& m, double x)
{
    um.registerCoalescedUndo(*m, QStringLiteral("DLPosition"), QStringLiteral("Change Origin"),
                             [&um, m, old = platform::Point(m->x, m->y)] {
                                 // Going back through the setter registers the opposite inverse,
                                 // which becomes the redo. The setter must run before y is put
                                 // back: from (9, 3) it captures (9, 3) for the redo, whereas with
                                 // y restored first it would capture (9, 0).
                                 setX(um, m, old.x);
                                 m->y = old.y;
                             });
    m->x = x;
}

// Mirror of setX with the same identifier, so in one group whichever setter comes first stores the
// whole old point for both.
void setY(DLUndoManager& um, const std::shared_ptr<Movable>& m, double y)
{
    um.registerCoalescedUndo(*m, QStringLiteral("DLPosition"), QStringLiteral("Change Origin"),
                             [&um, m, old = platform::Point(m->x, m->y)] {
                                 setY(um, m, old.y);
                                 m->x = old.x;
                             });
    m->y = y;
}

TEST(DLUndoManagerTest, OnlyTheFirstChangeOfAnObjectAndIdentifierRegistersInAGroup)
{
    DLUndoManager um;
    auto a = std::make_shared<Movable>();
    auto b = std::make_shared<Movable>();
    EXPECT_FALSE(um.isCoalescingObject(*a, QStringLiteral("DLPosition")));

    um.beginUndoGrouping();
    // This first call stores (0, 0) for a. The next two find the pair already marked and only
    // assign, leaving a at (9, 3).
    setX(um, a, 5);
    setX(um, a, 9);
    setY(um, a, 3);  // shares "DLPosition" with x
    setX(um, b, 1);  // another object registers its own inverse
    EXPECT_TRUE(um.isCoalescingObject(*a, QStringLiteral("DLPosition")));
    EXPECT_FALSE(um.isCoalescingObject(*a, QStringLiteral("DLRotation")));
    um.endUndoGrouping();
    EXPECT_TRUE(um.coalescedSelectorsForObjects().isEmpty());
    ASSERT_EQ(um.undoStepCount(), 1);
    EXPECT_EQ(um.undoActionName(), QStringLiteral("Change Origin"));
    um.undo();
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(a->y, 0);
    EXPECT_EQ(b->x, 0);
    um.redo();
    EXPECT_EQ(a->x, 9);
    EXPECT_EQ(a->y, 3);
    EXPECT_EQ(b->x, 1);

    // After the group closed, the next change registers again.
    um.beginUndoGrouping();
    // Stores (9, 3), the position after the redo, so the undo below stops at 9 and not at 0.
    setX(um, a, 20);
    um.endUndoGrouping();
    um.undo();
    EXPECT_EQ(a->x, 9);
}

TEST(DLUndoManagerTest, ANestedGroupRegistersAgain)
{
    DLUndoManager um;
    auto a = std::make_shared<Movable>();
    um.beginUndoGrouping();
    setX(um, a, 1);
    um.beginUndoGrouping();
    EXPECT_FALSE(um.isCoalescingObject(*a, QStringLiteral("DLPosition")));
    // The nested group starts without marks, so this stores x = 1 although the outer group already
    // stored x = 0.
    setX(um, a, 2);
    EXPECT_TRUE(um.isCoalescingObject(*a, QStringLiteral("DLPosition")));
    um.endUndoGrouping();
    // The end of the nested group does not bring the outer group's marks back.
    EXPECT_FALSE(um.isCoalescingObject(*a, QStringLiteral("DLPosition")));
    setX(um, a, 3);  // registers once more after the nested group
    um.endUndoGrouping();
    // One undo takes back the outer group with the nested one in it. The three inverses run from
    // last to first, setting x to 2, 1 and then 0.
    um.undo();
    EXPECT_EQ(a->x, 0);
}

TEST(DLUndoManagerTest, ADragOfAHundredStepsIsOneUndoStep)
{
    DLUndoManager um;
    auto a = std::make_shared<Movable>();
    auto b = std::make_shared<Movable>();
    // A start other than 0 shows that undo returns to the stored position and not to a default.
    a->x = 10;
    um.beginUndoGrouping();
    // Of the 300 setter calls only the first for a and the first for b register. The inverse of a
    // holds (10, 0), which also covers the setY calls, while the values reach (110, 100) for a and
    // -100 for b.
    for (int i = 1; i <= 100; ++i) {
        setX(um, a, 10 + i);
        setY(um, a, i);
        setX(um, b, -i);
    }
    um.endUndoGrouping();
    EXPECT_EQ(um.undoStepCount(), 1);
    um.undo();
    EXPECT_EQ(a->x, 10);
    EXPECT_EQ(a->y, 0);
    EXPECT_EQ(b->x, 0);
    EXPECT_FALSE(um.canUndo());
}

TEST(DLUndoManagerTest, ChangesAfterTheActionsWereRemovedRegisterAgain)
{
    // The table must not outlive the inverses it stands for: with the group
    // still open, the next change of the same object is the first again.
    struct Case {
        const char* name;
        bool everything;
    };
    for (const Case& c : {Case{"all actions", true}, Case{"the object's actions", false}}) {
        SCOPED_TRACE(c.name);
        DLUndoManager um;
        auto a = std::make_shared<Movable>();
        setX(um, a, 5);  // opens the automatic group
        if (c.everything)
            um.removeAllActions();
        else
            um.removeAllActionsWithTarget(*a);
        EXPECT_FALSE(um.isCoalescingObject(*a, QStringLiteral("DLPosition")));
        // Must store x = 5. If the mark had survived the removal, this change would register
        // nothing and there would be nothing to undo.
        setX(um, a, 8);
        um.endAutomaticGrouping();
        ASSERT_TRUE(um.canUndo());
        um.undo();
        EXPECT_EQ(a->x, 5);
    }
}

TEST(DLUndoManagerTest, RemovingOneObjectsActionsLeavesTheOthersCoalesced)
{
    // Each (object, identifier) pair is marked on its own: removing the
    // actions of one object forgets its marks only, under every identifier.
    DLUndoManager um;
    auto a = std::make_shared<Movable>();
    auto b = std::make_shared<Movable>();
    um.beginUndoGrouping();
    // coalesceObject sets the mark by itself, without registering an inverse, so the test looks at
    // the table alone.
    um.coalesceObject(*a, QStringLiteral("DLPosition"));
    um.coalesceObject(*a, QStringLiteral("DLRotation"));
    um.coalesceObject(*b, QStringLiteral("DLPosition"));
    um.coalesceObject(*b, QStringLiteral("DLPosition"));
    EXPECT_TRUE(um.isCoalescingObject(*a, QStringLiteral("DLRotation")));
    EXPECT_FALSE(um.isCoalescingObject(*b, QStringLiteral("DLRotation")));
    um.removeAllActionsWithTarget(*a);
    EXPECT_FALSE(um.isCoalescingObject(*a, QStringLiteral("DLPosition")));
    EXPECT_FALSE(um.isCoalescingObject(*a, QStringLiteral("DLRotation")));
    EXPECT_TRUE(um.isCoalescingObject(*b, QStringLiteral("DLPosition")));
    um.endUndoGrouping();
    EXPECT_FALSE(um.isCoalescingObject(*b, QStringLiteral("DLPosition")));
}

TEST(DLUndoManagerTest, KeysAreSerialNotAddresses)
{
    DLUndoManager um;
    um.beginUndoGrouping();
    platform::ObjectKey first;
    {
        auto a = std::make_shared<Movable>();
        first = a->objectKey();
        um.coalesceObject(*a, QStringLiteral("DLPosition"));
    }
    // A new object, possibly at the same address, is not the coalesced one.
    auto b = std::make_shared<Movable>();
    EXPECT_NE(b->objectKey(), first);
    EXPECT_FALSE(um.isCoalescingObject(*b, QStringLiteral("DLPosition")));
    um.endUndoGrouping();
}

TEST_F(DocumentTest, UndoAndRedoAreOneNotificationAndKeepTheirName)
{
    auto document = newDocument();
    auto& um = document->undoManager();
    auto desk = document->desks().front();
    auto canvas = desk->canvases().front();
    um.beginUndoGrouping();
    for (int i = 0; i < 3; ++i) {
        auto added = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(added);
    }
    canvas->setName(QStringLiteral("Renamed"));
    um.setActionName(QStringLiteral("Paste"));
    um.endUndoGrouping();

    // Attached after the group is closed, so it counts the undo and redo only.
    ChangeRecorder recorder(document);
    um.undo();
    EXPECT_EQ(recorder.count(), 1);
    EXPECT_EQ(desk->canvases().size(), 1u);
    EXPECT_EQ(canvas->name(), QStringLiteral("Canvas 1"));
    EXPECT_TRUE(recorder.last()->desksWithChangedStructure().contains(desk));
    EXPECT_EQ(um.redoActionName(), QStringLiteral("Paste"));
    EXPECT_EQ(document->changeDepth(), 0u);

    um.redo();
    EXPECT_EQ(recorder.count(), 2);
    EXPECT_EQ(desk->canvases().size(), 4u);
    EXPECT_EQ(canvas->name(), QStringLiteral("Renamed"));
    EXPECT_EQ(um.undoActionName(), QStringLiteral("Paste"));
    EXPECT_EQ(um.groupingLevel(), 0);
}

TEST_F(DocumentTest, PurgeRedoEmptiesRedoAndKeepsUndo)
{
    auto document = newDocument();
    auto& um = document->undoManager();
    document->setSwiftVersion(50);
    // Ends the automatic group so that the two settings become separate undo steps.
    um.endAutomaticGrouping();
    document->setIosVersion(110);
    um.endAutomaticGrouping();
    um.undo();
    ASSERT_TRUE(um.canRedo());
    document->purgeRedo();
    // A step that the purge itself left in an open group would be closed here and show up in the
    // count below.
    um.endAutomaticGrouping();
    EXPECT_FALSE(um.canRedo());
    EXPECT_EQ(um.undoStepCount(), 1);
    EXPECT_EQ(um.undoActionName(), QStringLiteral("Change Swift Version"));
}

} // namespace
