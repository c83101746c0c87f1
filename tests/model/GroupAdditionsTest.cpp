// Many additions to one group as one change: each script runs once with one
// change per addition and once through a batch, and both must leave the same
// list, children, bounds, record of the enclosing change bracket, and the
// same states after undo and redo.

#include "RectangularTestSupport.h"

#include "model/document/DLDocumentChanges.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Assert.h"

#include <functional>
#include <set>

using platform::Point;
using platform::Rect;

namespace {

// What one run of a script leaves behind. Graphics are kept by name, not by pointer, because each
// run creates its own graphics and pointers could never match between two runs.
struct Outcome {
    std::vector<QString> list;          // the group's children by name
    // In the order the script added them. A graphic whose group is no longer the group when the
    // script has ended is left out.
    std::vector<QString> grouped;       // the added graphics whose group is the group
    std::set<QString> changed;          // graphics with changed appearance in the record
    bool structureChanged = false;
    Rect cachedBounds;
    // The growth in the undo step count during the run, not the total.
    int undoSteps = 0;
    std::vector<QString> afterUndo;
    std::vector<QString> afterRedo;
    // Read while the enclosing bracket is still open. Only the batched run's value is checked, and
    // it must be 0.
    qint64 dimensionsDepth = 0;
};

std::vector<QString> namesOf(const std::vector<DLGraphicPtr>& graphics)
{
    std::vector<QString> names;
    for (const auto& g : graphics)
        names.push_back(g->name());
    return names;
}

} // namespace

class GroupAdditionsTest : public RectangularTest {
protected:
    // The graphic is 10 by 10 and not yet in any group, so the script decides how and when it is
    // added.
    std::shared_ptr<DLRectangularGraphic> named(const QString& name, Point at)
    {
        auto g = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(canvas);
        g->setName(name);
        g->setFrame(Rect(0, 0, 10, 10));
        g->setAnchor(at);
        return g;
    }

    // Runs the script on a group holding "old" inside one change bracket
    // and one undo step; with a batch open on the group when asked.
    using Script = std::function<void(DLGroup&, std::vector<DLGraphicPtr>& added)>;
    // Calls SetUp itself, on top of the call the framework makes before the test body, so two runs
    // in one test each begin with their own setup.
    Outcome run(bool batched, const Script& script)
    {
        SetUp();
        auto group = newGroup();
        group->addGraphic(named(QStringLiteral("old"), {0, 0}));
        step();
        Outcome outcome;
        std::vector<DLDocumentChangesPtr> records;
        // Registered after "old" is in place, so the records cover only the script's bracket. The
        // callback holds a reference to the records, which are declared first and so outlive the
        // observer.
        NRVObserver observer;
        NRVNotificationCenter::addObserver(observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                           [&](const NRVNotification& n) {
                                               records.push_back(n.userInfo.value(QStringLiteral("changes"))
                                                                     .objectAs<DLDocumentChanges>());
                                           });
        const int steps = document->undoManager().undoStepCount();
        std::vector<DLGraphicPtr> added;
        {
            DLChangeBracket changes(document);
            // Declared after the bracket, so it is destroyed first even if the script throws: the
            // batch always nests inside the bracket.
            std::optional<DLGroupAdditions> additions;
            if (batched)
                additions.emplace(group);
            script(*group, added);
            if (additions)
                additions->finish();
            outcome.dimensionsDepth = group->dimensionsChangeDepth();
        }
        step();
        outcome.list = namesOf(group->shapesAndGroups());
        for (const auto& g : added)
            if (g->group() == group)
                outcome.grouped.push_back(g->name());
        // The whole script must give exactly one record, batched or not. This is checked before
        // the undo and redo below, which may post records of their own.
        EXPECT_EQ(records.size(), 1u);
        if (!records.empty()) {
            for (const auto& g : records.back()->graphicsWithChangedAppearanceInCanvases().value(canvas->key()))
                outcome.changed.insert(g->name());
            outcome.structureChanged = records.back()->canvasesWithChangedStructure().contains(canvas);
        }
        outcome.cachedBounds = group->cachedBounds();
        EXPECT_EQ(group->cachedBounds(), group->bounds());
        // Counted before undo() is called, since undoing could alter the count.
        outcome.undoSteps = document->undoManager().undoStepCount() - steps;
        document->undoManager().undo();
        outcome.afterUndo = namesOf(group->shapesAndGroups());
        document->undoManager().redo();
        outcome.afterRedo = namesOf(group->shapesAndGroups());
        return outcome;
    }

    // The run without a batch serves as the reference, so a script needs no expected values of its
    // own, only the same result both ways.
    void expectSameOutcome(const Script& script)
    {
        const Outcome single = run(false, script);
        const Outcome batched = run(true, script);
        EXPECT_EQ(batched.list, single.list);
        EXPECT_EQ(batched.grouped, single.grouped);
        EXPECT_EQ(batched.changed, single.changed);
        EXPECT_EQ(batched.structureChanged, single.structureChanged);
        EXPECT_EQ(batched.cachedBounds, single.cachedBounds);
        EXPECT_EQ(batched.undoSteps, single.undoSteps);
        EXPECT_EQ(batched.afterUndo, single.afterUndo);
        EXPECT_EQ(batched.afterRedo, single.afterRedo);
        EXPECT_EQ(batched.dimensionsDepth, 0);
    }
};

TEST_F(GroupAdditionsTest, ABatchEndsLikeOneChangePerAddition)
{
    struct Case {
        const char* name;
        Script script;
    };
    // A negative index appends through addGraphic, any other goes through addShapeOrGroup, so the
    // scripts exercise both ways in.
    auto add = [this](DLGroup& group, std::vector<DLGraphicPtr>& added, const char* name, Point at,
                      qsizetype index = -1) {
        auto g = named(QString::fromLatin1(name), at);
        added.push_back(g);
        index < 0 ? group.addGraphic(g) : group.addShapeOrGroup(g, index);
    };
    const std::vector<Case> cases = {
        {"appends widen the bounds",
         [&](DLGroup& group, auto& added) {
             add(group, added, "a", {40, 5});
             add(group, added, "b", {-20, 30});
         }},
        {"insertions keep their places",
         [&](DLGroup& group, auto& added) {
             add(group, added, "a", {5, 5}, 0);
             add(group, added, "b", {15, 5}, 1);
             // Index 99 lies far past the end: the group holds only three children here, a, b and
             // "old".
             add(group, added, "c", {25, 5}, 99);
         }},
        {"a removal between additions",
         [&](DLGroup& group, auto& added) {
             add(group, added, "a", {5, 5});
             DLObjectSet<DLGraphic> old;
             // "old" is still the first child, because a was appended behind it. Its removal comes
             // while the batch is open, and b must then join a list that has shrunk.
             old.insert(group.shapesAndGroups().front());
             group.removeGraphics(old);
             add(group, added, "b", {50, 50});
         }},
        {"a clip set between additions",
         [&](DLGroup& group, auto& added) {
             add(group, added, "a", {5, 5});
             group.setClip(group.shapesAndGroups().front());
             add(group, added, "b", {50, 50});
         }},
        {"undo registration off for some additions",
         [&](DLGroup& group, auto& added) {
             add(group, added, "a", {5, 5});
             document->undoManager().disableUndoRegistration();
             // Only b is added with registration off, between two registered additions. What undo
             // and redo leave of it is taken from the unbatched run.
             add(group, added, "b", {50, 50});
             document->undoManager().enableUndoRegistration();
             add(group, added, "c", {-50, 50});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameOutcome(c.script);
    }
}

TEST_F(GroupAdditionsTest, AGraphicOfAnotherGroupIsRefusedAndTheBatchStaysUsable)
{
    auto other = newGroup();
    auto taken = newRect(other);
    auto group = newGroup();
    DLGroupAdditions additions(group);
    // The refusal must leave the graphic in its own group and the batch open, so that the next
    // addition succeeds and ends up as the only child.
    EXPECT_THROW(group->addGraphic(taken), platform::PreconditionFailure);
    EXPECT_EQ(taken->group(), other);
    auto fresh = named(QStringLiteral("fresh"), {0, 0});
    group->addGraphic(fresh);
    additions.finish();
    EXPECT_EQ(group->shapesAndGroups(), std::vector<DLGraphicPtr>{fresh});
    EXPECT_EQ(group->dimensionsChangeDepth(), 0);
    // Finished, later additions are single changes again.
    auto later = named(QStringLiteral("later"), {30, 0});
    // No finish follows this addition, so the cached bounds must already include the graphic at x
    // 30.
    group->addGraphic(later);
    EXPECT_EQ(group->cachedBounds(), group->bounds());
}

TEST_F(GroupAdditionsTest, OneBatchAtATimePerGroup)
{
    auto group = newGroup();
    DLGroupAdditions first(group);
    // The first batch is still open here, as nothing has finished it. It ends only when it goes
    // out of scope.
    EXPECT_THROW(DLGroupAdditions second(group), platform::PreconditionFailure);
}
