// Desks: naming, control kinds, canvas list and selection, bounds, archive
// and the identity registry; the document's desk commands.

#include "CanvasTestSupport.h"

#include "foundation/NRVNotificationCenter.h"
#include "support/TestSupport.h"

namespace {

using platform::Point;
using platform::Rect;

// Each test gets a document of its own together with that document's selected desk. The base SetUp
// has to run before newDocument() is called. Most tests then rely on the desk already holding a
// canvas, which they reach through canvases().front().
class DeskTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        desk = document->selectedDesk();
    }
    // Closes the undo group that collects changes automatically. Tests call it between preparing
    // and acting, so that a later undo() takes back only the action, and again before they read
    // the undo state.
    void endStep() { document->undoManager().endAutomaticGrouping(); }
    // The canvas gets its name and bounds before it joins the desk, so the desk never lists a
    // half-prepared one. The desk does not select it here; tests that need a selection set it
    // themselves.
    std::shared_ptr<DLCanvas> addCanvas(const QString& name, Rect bounds = Rect(0, 0, 240, 120))
    {
        auto canvas = DLCanvas::canvasWithDesk(desk);
        canvas->setName(name);
        canvas->setBounds(bounds);
        desk->addCanvas(canvas);
        return canvas;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
};

// Kinds without a control of their own share one fallback: 0, 14 and -1 all give "!BadClass!" and
// "Tab", so an out-of-range number behaves like a plain desk. Kinds 12 and 13 share a class and
// differ only in name, so the class string cannot be turned back into a kind.
TEST_F(DeskTest, ControlKindsNameTheirClassAndDesk)
{
    struct Case {
        qint64 kind;
        const char* className;
        const char* name;
    };
    const std::vector<Case> cases = {
        {0, "!BadClass!", "Tab"},         {1, "UIButton", "Button"},
        {4, "UISwitch", "Switch Control"}, {12, "UIBarButtonItem", "Bar Button Item"},
        {13, "UIBarButtonItem", "Back Bar Button Item"}, {14, "!BadClass!", "Tab"},
        {-1, "!BadClass!", "Tab"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(DLDesk::classStringFromControl(test.kind), QString::fromLatin1(test.className)) << test.kind;
        EXPECT_EQ(DLDesk::defaultNameFromControl(test.kind), QString::fromLatin1(test.name)) << test.kind;
    }
    EXPECT_EQ(desk->defaultDisplayName(), QStringLiteral("Tab"));
    // A desk made for a control shows the class string, here "UISlider" for kind 5, where a plain
    // desk shows "Tab". Its name is locked and its canvases are fixed, while the plain desk lets
    // the user add and remove them.
    auto slider = DLDesk::deskWithDocument(document, 5);
    EXPECT_EQ(slider->defaultDisplayName(), QStringLiteral("UISlider"));
    EXPECT_TRUE(slider->isNameLocked());
    EXPECT_FALSE(slider->canUserAddOrRemoveCanvases());
    EXPECT_TRUE(desk->canUserAddOrRemoveCanvases());
}

// Numbering starts at 2 because the document already has its first desk, and it runs separately
// for each base name: after "Tab 2" and "Tab 3" the first button desk is plain "Button". Each new
// desk also becomes the selected one, which is how the test reaches it.
TEST_F(DeskTest, NewDesksTakeTheNextFreeName)
{
    document->addNewDesk();
    EXPECT_EQ(document->selectedDesk()->name(), QStringLiteral("Tab 2"));
    document->addNewDesk();
    EXPECT_EQ(document->selectedDesk()->name(), QStringLiteral("Tab 3"));
    document->addNewDeskForControl(1);
    EXPECT_EQ(document->selectedDesk()->name(), QStringLiteral("Button"));
    EXPECT_EQ(document->selectedDesk()->control(), 1);
}

// Deleting the unselected first canvas leaves the selection on the second. Deleting the second
// then moves the selection to the third, the only one left. Both deletions leave canvases behind,
// so the notification arrives twice.
TEST_F(DeskTest, DeletingCanvasesKeepsASelection)
{
    auto first = desk->canvases().front();
    auto second = addCanvas(QStringLiteral("Second"));
    auto third = addCanvas(QStringLiteral("Third"));
    int notifications = 0;
    // Declared after the counter that its callback writes to, so it is destroyed before the
    // counter.
    NRVObserver observer;
    NRVNotificationCenter::addGlobalObserver(observer, QStringLiteral("DLCanvasesDeletedWithCanvasesLeft"),
                                             [&](const NRVNotification&) { ++notifications; });
    desk->setSingleSelectedCanvas(second);
    desk->deleteCanvas(first);
    EXPECT_EQ(desk->selectedCanvases(), (DLDesk::CanvasSet{second}));
    desk->deleteCanvas(second);
    EXPECT_EQ(desk->selectedCanvases(), (DLDesk::CanvasSet{third}));
    EXPECT_EQ(desk->canvases().size(), 1u);
    EXPECT_EQ(notifications, 2);
    endStep();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Canvases"));
}

// With three canvases and the first selected, deletion picks the third, the end of the list, and
// not the neighbour that moves into the freed place.
TEST_F(DeskTest, DeletingTheOnlySelectedCanvasSelectsTheLastRemaining)
{
    auto first = desk->canvases().front();
    auto second = addCanvas(QStringLiteral("Second"));
    auto third = addCanvas(QStringLiteral("Third"));
    desk->setSingleSelectedCanvas(first);
    desk->deleteCanvas(first);
    EXPECT_EQ(desk->selectedCanvases(), (DLDesk::CanvasSet{third}));
    // singleSelectedCanvas() answers only for a selection of exactly one. Two selected canvases
    // give null just as none do, so a null result does not mean that the selection is empty.
    desk->setSelectedCanvases({second, third});
    EXPECT_EQ(desk->singleSelectedCanvas(), nullptr);
    desk->setSelectedCanvases({});
    EXPECT_EQ(desk->singleSelectedCanvas(), nullptr);
}

// The union spans x from 0 to 200 + 10 = 210. Its height stays 100, because the second canvas ends
// at 50 + 40 = 90, inside the first one's extent.
TEST_F(DeskTest, BoundsUniteCanvasesAndCanBeLocked)
{
    auto first = desk->canvases().front();
    first->setBounds(Rect(0, 0, 100, 100));
    auto other = addCanvas(QStringLiteral("Other"), Rect(200, 50, 10, 40));
    EXPECT_EQ(desk->bounds(), Rect(0, 0, 210, 100));
    // While locked, the desk keeps answering with the old rectangle although a canvas moves far
    // away. Unlocking brings in the move made meanwhile: 5000 + 10 = 5010 wide and 5000 + 40 =
    // 5040 high.
    desk->lockBounds();
    other->setPosition(Point{5000, 5000});
    EXPECT_EQ(desk->bounds(), Rect(0, 0, 210, 100));
    desk->unlockBounds();
    EXPECT_EQ(desk->bounds(), Rect(0, 0, 5010, 5040));

    // A desk without canvases has nothing to unite and answers with the default rectangle.
    auto empty = DLDesk::deskWithDocument(document);
    EXPECT_EQ(empty->bounds(), Rect());
}

// References are compared with the copy's own canvases, by index. Selection, special canvases and
// bounded sets must point at the very objects in the copied list, not at second copies with equal
// contents.
TEST_F(DeskTest, DeskArchiveRoundTrips)
{
    auto first = desk->canvases().front();
    auto second = addCanvas(QStringLiteral("Second"));
    auto third = addCanvas(QStringLiteral("Third"));
    desk->setName(QStringLiteral("Screens"));
    desk->setSelectedCanvases({second, third});
    auto settings = document->viewSettingsForDesk(desk);
    settings->setZoom(2.5);
    settings->setOffset(Point{12, -4});
    desk->setControl(3);
    desk->setSpecialCanvases({{QStringLiteral("normal"), first}, {QStringLiteral("selected"), second}});
    desk->setSetsOfBoundedCanvases({DLDesk::CanvasSet{first, second}});

    auto copy = roundTrip(desk);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("Screens"));
    EXPECT_EQ(copy->identifier(), desk->identifier());
    ASSERT_EQ(copy->canvases().size(), 3u);
    EXPECT_EQ(copy->canvases()[1]->name(), QStringLiteral("Second"));
    EXPECT_EQ(copy->selectedCanvases(), (DLDesk::CanvasSet{copy->canvases()[1], copy->canvases()[2]}));
    ASSERT_TRUE(copy->viewSettings());
    EXPECT_EQ(copy->viewSettings()->zoom(), 2.5);
    EXPECT_EQ(copy->viewSettings()->offset(), (Point{12, -4}));
    EXPECT_EQ(copy->control(), 3);
    ASSERT_EQ(copy->specialCanvases().size(), 2u);
    EXPECT_EQ(copy->specialCanvases()[1].first, QStringLiteral("selected"));
    EXPECT_EQ(copy->specialCanvases()[1].second, copy->canvases()[1]);
    ASSERT_EQ(copy->setsOfBoundedCanvases().size(), 1u);
    EXPECT_EQ(copy->setsOfBoundedCanvases().front(), (DLDesk::CanvasSet{copy->canvases()[0], copy->canvases()[1]}));
    // Pins the number of keys a desk writes, so a key added or dropped in the encoder shows up
    // here even when the round trip still succeeds.
    EXPECT_EQ(keysOfArchivedRoot(platform::KeyedArchiver::archivedDataWithRootObject(desk), QStringLiteral("DLDesk")).size(), 7);
}

TEST_F(DeskTest, DeskArchiveReadsOlderAndDamagedForms)
{
    // The writers below capture these pointers by value, so both must be assigned before those
    // lambdas are made. The inner block limits the expected assertions to the two desk-less
    // creations; an assertion during decoding is not covered by it.
    std::shared_ptr<DLCanvas> canvas, stranger;
    {
        testsupport::ExpectSoftAssertions deskless;  // a canvas made without a desk says so
        canvas = DLCanvas::canvasWithDesk(nullptr);
        stranger = DLCanvas::canvasWithDesk(nullptr);
    }
    using W = KeyBag::Writer;
    // Lists the same canvas twice on purpose; the first case checks that decoding keeps one entry.
    const W canvases = [=](platform::KeyedArchiver& c) {
        c.encodeArrayOfObjects(std::vector<std::shared_ptr<DLCanvas>>{canvas, canvas}, QStringLiteral("canvases"));
    };
    struct Case {
        const char* what;
        std::vector<W> keys;
        std::function<void(const DLDesk&)> check;
    };
    // Each case writes only the keys it names, so whatever the others would hold must come from
    // the decoder's fallbacks. The first uses the old key "selectedCanvas", which holds one object
    // where the current key holds a set.
    const std::vector<Case> cases = {
        {"legacy single selection",
         {canvases, [=](platform::KeyedArchiver& c) { c.encodeObject(canvas, QStringLiteral("selectedCanvas")); }},
         [](const DLDesk& d) {
             ASSERT_EQ(d.canvases().size(), 1u);  // listed twice, kept once
             EXPECT_EQ(d.singleSelectedCanvas(), d.canvases().front());
         }},
        {"no selection at all", {canvases},
         [](const DLDesk& d) {
             EXPECT_TRUE(d.selectedCanvases().isEmpty());
             EXPECT_EQ(d.control(), 0);
             EXPECT_TRUE(d.specialCanvases().empty());
             EXPECT_TRUE(d.setsOfBoundedCanvases().empty());
             EXPECT_EQ(d.viewSettings(), nullptr);
         }},
        {"selection of a canvas from elsewhere",
         {canvases,
          [=](platform::KeyedArchiver& c) {
              // The selected canvas is missing from the "canvases" list. The decoder drops it,
              // which keeps the rule that a desk selects only canvases it owns.
              c.encodeSetOfObjects(std::vector<std::shared_ptr<DLCanvas>>{stranger}, QStringLiteral("selectedCanvases"));
          }},
         [](const DLDesk& d) { EXPECT_TRUE(d.selectedCanvases().isEmpty()); }},
        {"no canvases key", {}, [](const DLDesk& d) { EXPECT_TRUE(d.canvases().empty()); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        auto decoded = decodeAs<DLDesk>(test.keys);
        ASSERT_TRUE(decoded);
        test.check(*decoded);
    }
}

// The archive holds the zoom as a float while the getter returns a double; 2.5 is exact in both,
// so comparing for equality is sound. Zero, a missing key and a value as small as 0.0004 all read
// as 1, so a decoded desk never gets a vanishing scale from them.
TEST_F(DeskTest, ViewSettingsZoomSurvivesNarrowingAndZeroReadsAsOne)
{
    struct Case {
        std::vector<KeyBag::Writer> keys;
        double zoom;
    };
    const std::vector<Case> cases = {
        {{[](platform::KeyedArchiver& c) { c.encodeFloat(0, QStringLiteral("zoom")); }}, 1.0},
        {{}, 1.0},
        {{[](platform::KeyedArchiver& c) { c.encodeFloat(2.5f, QStringLiteral("zoom")); }}, 2.5},
        {{[](platform::KeyedArchiver& c) { c.encodeFloat(0.0004f, QStringLiteral("zoom")); }}, 1.0},
    };
    for (const Case& test : cases) {
        auto settings = decodeAs<DLDeskViewSettings>(test.keys);
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->zoom(), test.zoom);
        EXPECT_EQ(settings->offset(), (Point{0, 0}));
    }
}

TEST_F(DeskTest, TwoRenamesInOneGroupUndoTogether)
{
    const QString original = desk->name();
    {
        // The scope must end before undo() is called, hence the inner block. Both renames then
        // form one step, and a single undo goes straight back to the original name without
        // stopping at "One".
        platform::UndoGroupScope group(document->undoManager());
        desk->setName(QStringLiteral("One"));
        desk->setName(QStringLiteral("Two"));
    }
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Desk Name"));
    document->undoManager().undo();
    EXPECT_EQ(desk->name(), original);
}

// The registry finds a desk by key without keeping it alive: once the inner block drops the last
// owner, the same key gives null. Callers must therefore be ready for null even with a key that
// used to work.
TEST_F(DeskTest, DeskForKeyAnswersNoneOnceTheDeskIsGone)
{
    QString key;
    {
        auto temporary = DLDesk::deskWithDocument(nullptr);
        key = temporary->key();
        EXPECT_EQ(DLDesk::deskForKey(key), temporary);
    }
    EXPECT_EQ(DLDesk::deskForKey(key), nullptr);
    // Text that is no number is answered with null like an unknown key.
    EXPECT_EQ(DLDesk::deskForKey(QStringLiteral("not a number")), nullptr);
    // A key of another kind of object is not a desk.
    EXPECT_EQ(DLDesk::deskForKey(QString::number(desk->canvases().front()->key())), nullptr);
}

// ---- the document's desks ----------------------------------------------------------------

TEST_F(DeskTest, RemovingTheOnlyDeskChangesNothing)
{
    // Closes whatever the setup left open, so the step count taken next can change only through
    // the removal.
    endStep();
    const int steps = document->undoManager().undoStepCount();
    document->removeDesk(desk);
    endStep();
    EXPECT_EQ(document->desks().size(), 1u);
    EXPECT_EQ(document->undoManager().undoStepCount(), steps);
}

// The recorder looks at the document at the moment of each announcement, and the flag only ever
// turns on, so a passing bad state is caught even if it is put right later. The count of 1 means
// that list and selection are announced together.
TEST_F(DeskTest, RemovingTheSelectedDeskNeverAnnouncesASelectionOutsideTheList)
{
    document->addNewDesk();
    auto second = document->selectedDesk();
    endStep();
    bool outside = false;
    ChangeRecorder recorder(document, [&](const DLDocumentChangesPtr&) {
        const auto& desks = document->desks();
        outside |= std::find(desks.begin(), desks.end(), document->selectedDesk()) == desks.end();
    });
    document->removeDesk(second);
    EXPECT_EQ(recorder.count(), 1);
    EXPECT_FALSE(outside);
    EXPECT_EQ(document->selectedDesk(), desk);
    endStep();
    // Undo must restore the selection along with the list; otherwise the desk would return while
    // the first one stayed selected.
    document->undoManager().undo();
    EXPECT_EQ(document->desks().size(), 2u);
    EXPECT_EQ(document->selectedDesk(), second);
}

TEST_F(DeskTest, DeskListAndSelectionStayConsistent)
{
    // This desk is built outside the document and gets two canvases, so that the last canvas can
    // be told from the first when the selection is checked.
    auto other = DLDesk::deskWithDocument(document);
    auto canvas = DLCanvas::canvasWithDesk(other);
    other->addCanvas(canvas);
    auto extra = DLCanvas::canvasWithDesk(other);
    other->addCanvas(extra);
    // A list without the selected desk selects its first desk.
    document->setDesks({other});
    EXPECT_EQ(document->selectedDesk(), other);
    // Selecting a desk without selected canvases selects its last canvas.
    EXPECT_EQ(other->singleSelectedCanvas(), extra);
    // A desk outside the list is never selected (damaged files).
    document->setSelectedDesk(desk);
    EXPECT_EQ(document->selectedDesk(), other);
    // An empty list (damaged files) becomes one new desk with one canvas.
    document->setDesks({});
    ASSERT_EQ(document->desks().size(), 1u);
    EXPECT_EQ(document->desks().front()->canvases().size(), 1u);
    EXPECT_EQ(document->selectedDesk(), document->desks().front());
}

// The document's selection passes on the desk's only while canvases are shown. With
// setShowCanvas(false) all three queries answer as if nothing were selected, so callers need not
// ask for the mode first.
TEST_F(DeskTest, SelectedCanvasesFollowTheCanvasMode)
{
    auto canvas = desk->canvases().front();
    desk->setSingleSelectedCanvas(canvas);
    EXPECT_EQ(document->singleSelectedCanvas(), canvas);
    EXPECT_TRUE(document->hasSingleSelectedCanvas());
    document->setShowCanvas(false);
    EXPECT_TRUE(document->selectedCanvases().isEmpty());
    EXPECT_EQ(document->singleSelectedCanvas(), nullptr);
    EXPECT_FALSE(document->hasSingleSelectedCanvas());
}

TEST_F(DeskTest, ViewSettingsAreMadeOnceAtTheDesksCentre)
{
    // The offset counts from the bounds' origin, so a desk away from (0, 0)
    // still starts at half its width and height.
    desk->canvases().front()->setBounds(Rect(40, 20, 200, 100));
    // Half of 200 by 100 is (100, 50); counting the origin in would give (140, 70).
    auto settings = document->viewSettingsForDesk(desk);
    EXPECT_EQ(settings->zoom(), 1.0);
    EXPECT_EQ(settings->offset(), (Point{100, 50}));
    // Compares pointers: the second call has to return the same object, or changes made through an
    // earlier result would be lost.
    EXPECT_EQ(document->viewSettingsForDesk(desk), settings);
}

TEST_F(DeskTest, UndoingANewDeskRemovesItsCanvasFromTheSymbolRegistry)
{
    // A canvas on the same desk that records which providers it is told have gone.
    struct Registry : DLCanvas {
        DLObjectSet<DLCanvas> removed;
        void didRemoveSymbolProvider(const std::shared_ptr<DLCanvas>& provider) override { removed.insert(provider); }
    };
    auto watcher = DLCanvas::make<Registry>(desk);
    desk->addCanvas(watcher);
    QStringList events;
    // The sender is static and its callback refers to a local list, so it is replaced by an empty
    // function as soon as the one call of interest is over.
    DLDocument::setUsageEventSender([&](const QString& name, const platform::ValueDictionary&) { events.append(name); });
    document->addNewDesk();
    DLDocument::setUsageEventSender({});
    EXPECT_EQ(events, (QStringList{QStringLiteral("add_new_desk")}));
    endStep();
    ASSERT_EQ(document->desks().size(), 2u);
    // Taken before the undo, since afterwards the desk is no longer in the list to ask. Holding
    // the pointer also keeps the canvas alive for the comparison.
    auto added = document->desks().back()->canvases().front();
    document->undoManager().undo();
    EXPECT_EQ(document->desks().size(), 1u);
    EXPECT_EQ(document->selectedDesk(), desk);
    EXPECT_EQ(watcher->removed, (DLObjectSet<DLCanvas>{added}));
}

} // namespace
