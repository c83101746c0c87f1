// A new document's defaults, the settings with their undo names and
// user-defaults write-back, the target change and the menu toggles.

#include "AppTestSupport.h"

#include "model/document/DLDesk.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"

namespace {

// Creates a fresh document, changes settings on it and checks the effect through the getters, the
// undo manager, the user defaults and the changes a recorder collects. Tests of the initial state
// call DLDocument::document(), whose first change is still pending; the others start from the
// fixture's newDocument(), which is ready for edits. Setters and target changes are driven by case
// tables with a new document per row. Where a test depends on separate undo steps, it calls
// endAutomaticGrouping between the edits.
TEST_F(DocumentTest, NewDocumentTakesTheRegisteredDefaults)
{
    auto document = DLDocument::document();
    // The same value serves as the iOS target in the target change cases further down.
    EXPECT_EQ(document->operatingSystem(), 128u);
    EXPECT_EQ(document->memoryManagement(), 1);
    EXPECT_EQ(document->iosVersion(), 100);
    EXPECT_EQ(document->osxVersion(), 120);
    EXPECT_EQ(document->swiftVersion(), 40);
    EXPECT_EQ(document->resolutionBehavior(), 1);
    EXPECT_EQ(document->colorPickerColorModel(), 2);
    EXPECT_EQ(document->authorName(), QStringLiteral("AuthorName"));
    EXPECT_EQ(document->companyName(), QStringLiteral("CompanyName"));
    EXPECT_EQ(document->looksmithName(), QStringLiteral("LooksmithName"));
    EXPECT_EQ(document->packageName(), QStringLiteral("com.example.project"));
    EXPECT_EQ(document->looksmithIdentifier(), QStringLiteral("LooksmithName"));
    // The export boxes, and every box with a toggle header that the user has not closed.
    EXPECT_EQ(document->visibleInspectorBoxes(),
              (QSet<QString>{QStringLiteral("codeExport"), QStringLiteral("imageExport"), QStringLiteral("background"),
                             QStringLiteral("guides"), QStringLiteral("transformation"), QStringLiteral("text"),
                             QStringLiteral("fill"), QStringLiteral("stroke"), QStringLiteral("shadows")}));
    EXPECT_TRUE(document->isNewDocument());
    EXPECT_TRUE(document->shouldGenerateCode());
    EXPECT_EQ(document->displayMode(), 2);
    EXPECT_TRUE(document->showCanvas());
    EXPECT_TRUE(document->usePixelGrid());
    EXPECT_FALSE(document->drawGrid());
    EXPECT_EQ(document->variableShowMode(), 1);

    ASSERT_NE(document->library(), nullptr);
    // The library reports its changes to the document that owns this pointer's target, so the
    // observer has to be this very document.
    EXPECT_EQ(document->library()->observer(), document.get());
    ASSERT_EQ(document->desks().size(), 1u);
    const auto& desk = document->desks().front();
    EXPECT_EQ(document->selectedDesk(), desk);
    EXPECT_EQ(desk->name(), QStringLiteral("Tab"));
    ASSERT_EQ(desk->canvases().size(), 1u);
    const auto& canvas = desk->canvases().front();
    EXPECT_EQ(canvas->name(), QStringLiteral("Canvas 1"));
    EXPECT_EQ(document->singleSelectedCanvas(), canvas);
    EXPECT_EQ(canvas->originType(), 1);
    // Follows from display mode 2, checked above, which stands for a scale of 3.
    EXPECT_EQ(canvas->displayScale(), 3.0);
    // Nothing of the set-up is undoable.
    EXPECT_FALSE(document->undoManager().canUndo());
    // The initial state waits in one open bracket for the window set-up.
    EXPECT_EQ(document->changeDepth(), 1u);
}

// While the bracket from the set-up is open, changes are only collected. finishLoading closes it,
// taking changeDepth from 1 to 0, and the collected changes go out as a single record.
TEST_F(DocumentTest, NewDocumentAnnouncesItsInitialStateOnceWhenLoaded)
{
    auto document = DLDocument::document();
    ChangeRecorder recorder(document);
    EXPECT_EQ(recorder.count(), 0);
    document->finishLoading();
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_TRUE(recorder.last()->desksStructureDidChange());
    EXPECT_TRUE(recorder.last()->codeGenerationAttributeDidChange());
    EXPECT_EQ(recorder.last()->desksWithChangedStructure().count(), 1);
    EXPECT_TRUE(document->isDoneLoading());
    EXPECT_EQ(document->changeDepth(), 0u);
    // A second call finds the document already loaded and posts nothing, so the count stays at 1.
    document->finishLoading();
    EXPECT_EQ(recorder.count(), 1);
}

TEST_F(DocumentTest, DefaultsFallBackWhereTheUserDefaultsSaySo)
{
    // The values must be in the user defaults before the document is created, since they are taken
    // up at that point. A target of 0 is not accepted and becomes 2, which is not the registered
    // default of 128; Swift version 30 is raised to 40; the author name is used as stored.
    defaults().setObject(platform::Value(qint64(0)), QStringLiteral("target"));
    defaults().setObject(platform::Value(qint64(30)), QStringLiteral("swiftVersion"));
    defaults().setObject(platform::Value(QStringLiteral("Ada")), QStringLiteral("authorName"));
    auto document = DLDocument::document();
    EXPECT_EQ(document->operatingSystem(), 2u);
    EXPECT_EQ(document->swiftVersion(), 40);
    EXPECT_EQ(document->authorName(), QStringLiteral("Ada"));
}

struct SetterCase {
    const char* name;
    std::function<void(DLDocument&)> set;
    // Wraps the getter's result in a Value, so numbers, strings and flags can go through the same
    // isEqual comparison.
    std::function<platform::Value(const DLDocument&)> read;
    platform::Value expected;
    const char* undoName;    // "" when the setter registers no undo
    const char* defaultKey;  // "" when nothing is written back
    // Kept apart from expected because the stored form can differ from what read returns, as it
    // does for the inspector boxes.
    platform::Value written;
};

// Runs each row through the same course: set, compare, check the user defaults, then undo and redo
// if the setter registers an undo step. A new setter needs only a new row.
TEST_F(DocumentTest, SettersStoreRegisterUndoAndWriteBack)
{
    using V = platform::Value;
    // The inspector boxes row reads back just the number of boxes, 2, while the user defaults must
    // hold them as a sorted array: the set {b, a} is written as [a, b].
    const std::vector<SetterCase> cases = {
        {"target", [](DLDocument& d) { d.setOperatingSystem(64); },
         [](const DLDocument& d) { return V(qint64(d.operatingSystem())); }, V(qint64(64)), "Change Operating System",
         "target", V(qint64(64))},
        {"memory", [](DLDocument& d) { d.setMemoryManagement(0); },
         [](const DLDocument& d) { return V(d.memoryManagement()); }, V(qint64(0)), "Change Memory Management",
         "memoryManagement", V(qint64(0))},
        {"ios", [](DLDocument& d) { d.setIosVersion(110); }, [](const DLDocument& d) { return V(d.iosVersion()); },
         V(qint64(110)), "Change Minimal Supported iOS Version", "iosVersion", V(qint64(110))},
        {"osx", [](DLDocument& d) { d.setOsxVersion(130); }, [](const DLDocument& d) { return V(d.osxVersion()); },
         V(qint64(130)), "Change Minimal Supported macOS Version", "osxVersion", V(qint64(130))},
        {"swift", [](DLDocument& d) { d.setSwiftVersion(50); },
         [](const DLDocument& d) { return V(d.swiftVersion()); }, V(qint64(50)), "Change Swift Version",
         "swiftVersion", V(qint64(50))},
        {"colour model", [](DLDocument& d) { d.setColorPickerColorModel(3); },
         [](const DLDocument& d) { return V(d.colorPickerColorModel()); }, V(qint64(3)), "",
         "colorPickerColorModel", V(qint64(3))},
        {"resolution", [](DLDocument& d) { d.setResolutionBehavior(2); },
         [](const DLDocument& d) { return V(d.resolutionBehavior()); }, V(qint64(2)),
         "Change Retina Resolution Setting", "resolutionBehavior", V(qint64(2))},
        {"looksmith", [](DLDocument& d) { d.setLooksmithName(QStringLiteral("Style Kit")); },
         [](const DLDocument& d) { return V(d.looksmithName()); }, V(QStringLiteral("Style Kit")),
         "Change Looksmith Name", "", V()},
        {"project", [](DLDocument& d) { d.setProjectName(QStringLiteral("P")); },
         [](const DLDocument& d) { return V(d.projectName()); }, V(QStringLiteral("P")), "Change Project Name", "",
         V()},
        {"package", [](DLDocument& d) { d.setPackageName(QStringLiteral("org.p")); },
         [](const DLDocument& d) { return V(d.packageName()); }, V(QStringLiteral("org.p")), "Change Package Name",
         "", V()},
        {"author", [](DLDocument& d) { d.setAuthorName(QStringLiteral("Ada")); },
         [](const DLDocument& d) { return V(d.authorName()); }, V(QStringLiteral("Ada")), "Change Author Name",
         "authorName", V(QStringLiteral("Ada"))},
        {"company", [](DLDocument& d) { d.setCompanyName(QStringLiteral("Acme")); },
         [](const DLDocument& d) { return V(d.companyName()); }, V(QStringLiteral("Acme")), "Change Company Name",
         "companyName", V(QStringLiteral("Acme"))},
        {"inspector boxes", [](DLDocument& d) { d.setVisibleInspectorBoxes({QStringLiteral("b"), QStringLiteral("a")}); },
         [](const DLDocument& d) { return V(qint64(d.visibleInspectorBoxes().size())); }, V(qint64(2)), "",
         "visibleInspectorBoxes", V(platform::ValueArray{V(QStringLiteral("a")), V(QStringLiteral("b"))})},
        {"grid", [](DLDocument& d) { d.setDrawGrid(true); }, [](const DLDocument& d) { return V(d.drawGrid()); },
         V(true), "", "", V()},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document per row starts with an empty undo stack, which the canUndo checks rely
        // on.
        auto document = newDocument();
        // Read from the document instead of being written into the table, because earlier rows
        // leave values in the user defaults that a later document may start with.
        const platform::Value before = c.read(*document);
        // Clears the key first, so a value found afterwards can only come from the setter. An
        // empty key string starts with the terminating zero, which makes the condition false.
        if (*c.defaultKey)
            defaults().removeObjectForKey(QString::fromLatin1(c.defaultKey));
        c.set(*document);
        EXPECT_TRUE(c.read(*document).isEqual(c.expected));
        if (*c.defaultKey) {
            EXPECT_TRUE(defaults().hasStoredValueForKey(QString::fromLatin1(c.defaultKey)));
            EXPECT_TRUE(defaults().objectForKey(QString::fromLatin1(c.defaultKey)).isEqual(c.written));
        }
        auto& um = document->undoManager();
        if (*c.undoName) {
            ASSERT_TRUE(um.canUndo());
            EXPECT_EQ(um.undoActionName(), QString::fromLatin1(c.undoName));
            um.undo();
            EXPECT_TRUE(c.read(*document).isEqual(before));
            ASSERT_TRUE(um.canRedo());
            // Redo must carry the same name as undo, which shows that undoing registers its
            // counterpart under that name.
            EXPECT_EQ(um.redoActionName(), QString::fromLatin1(c.undoName));
            um.redo();
            EXPECT_TRUE(c.read(*document).isEqual(c.expected));
        } else {
            EXPECT_FALSE(um.canUndo());
        }
    }
}

TEST_F(DocumentTest, SettingTheSameVersionAgainChangesNothing)
{
    auto document = newDocument();
    document->setIosVersion(110);
    // Closes the first edit's undo step. Were it left open, a second edit could join it and the
    // step count would not reveal the difference.
    document->undoManager().endAutomaticGrouping();
    // The first call wrote this key; with it removed, its continued absence proves that the
    // repeated call writes nothing back.
    defaults().removeObjectForKey(QStringLiteral("iosVersion"));
    const int steps = document->undoManager().undoStepCount();
    // Attached after the first edit, so only the repeated one could be recorded.
    ChangeRecorder recorder(document);
    document->setIosVersion(110);
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(recorder.count(), 0);
    EXPECT_EQ(document->undoManager().undoStepCount(), steps);
    EXPECT_FALSE(defaults().hasStoredValueForKey(QStringLiteral("iosVersion")));
}

TEST_F(DocumentTest, VersionChangesAnnounceEveryCanvasAsEntirelyChanged)
{
    auto document = newDocument();
    // Attached once the document is ready, so the announcement of its initial state is not
    // counted. One version change then gives one record carrying both the code generation flag and
    // the changed canvas.
    ChangeRecorder recorder(document);
    document->setIosVersion(120);
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_TRUE(recorder.last()->codeGenerationAttributeDidChange());
    EXPECT_TRUE(recorder.last()->canvasesWithChangedEntireContent().contains(document->allCanvases().front()));
}

TEST_F(DocumentTest, UndoingSwiftVersionLeavesTheIOSVersionAlone)
{
    auto document = newDocument();
    document->setIosVersion(110);
    // Splits the two edits into separate undo steps. In a shared step, the single undo below would
    // take the iOS version back as well.
    document->undoManager().endAutomaticGrouping();
    document->setSwiftVersion(50);
    document->undoManager().endAutomaticGrouping();
    document->undoManager().undo();
    EXPECT_EQ(document->swiftVersion(), 40);
    EXPECT_EQ(document->iosVersion(), 110);
}

// Observers of this notification still read the old name from the document: seen ends up as
// "LooksmithName", although the call sets "Kit". Code that needs the new name has to read it after
// the setter has returned.
TEST_F(DocumentTest, LooksmithNameIsAnnouncedBeforeItIsStored)
{
    auto document = newDocument();
    QString seen;
    // Declared after seen, so it is destroyed before the string that its callback writes to.
    NRVObserver observer;
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLDocumentDidChangeLooksmithNameNotification"),
                                       document, [&](const NRVNotification&) { seen = document->looksmithName(); });
    document->setLooksmithName(QStringLiteral("Kit"));
    EXPECT_EQ(seen, QStringLiteral("LooksmithName"));
    EXPECT_EQ(document->looksmithIdentifier(), QStringLiteral("Kit"));
}

// Where each canvas's origin is: (flipped, origin y relative to the height).
struct Corner {
    bool flipped;
    bool top;
};

// An origin with y exactly 0 gives top = false and any other y gives true; the flipped flag is
// taken over as it is.
Corner cornerOf(const DLCanvas& canvas)
{
    return {canvas.isFlipped(), canvas.origin().y != 0};
}

TEST_F(DocumentTest, TargetChangesSwapOriginTypesAcrossThePlatformBorder)
{
    struct Case {
        const char* name;
        quint64 from;
        quint64 to;
        // Differs from the requested target when that one is not supported: asking for 1000 stores
        // 1.
        quint64 stored;
        qint64 typeAfter;       // origin type of a type-1 canvas afterwards
        bool cornerChanges;     // whether that canvas's corner moved
    };
    // Origin type 1 names a different corner depending on the target. Going from 64 to 128 keeps
    // the number 1 but changes isFlipped, whereas going from 128 to 8 keeps both.
    const Case cases[] = {
        {"macOS to macOS keeps", 1, 64, 64, 1, false},
        {"macOS to iOS swaps", 64, 128, 128, 1, true},
        {"iOS to JavaScript keeps the corner", 128, 8, 8, 1, false},
        {"unsupported target is macOS", 128, 1000, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = newDocument();
        document->setOperatingSystem(c.from);
        auto canvas = document->allCanvases().front();
        // Set after the starting target, because a target change can itself rewrite origin types;
        // this way the canvas has type 1 under c.from.
        canvas->setOriginType(1);
        // Ends the preparation as its own undo step, so the undo further down returns to c.from
        // and not to the new document's target.
        document->undoManager().endAutomaticGrouping();
        const Corner before = cornerOf(*canvas);
        document->setOperatingSystem(c.to);
        EXPECT_EQ(document->operatingSystem(), c.stored);
        // The user defaults receive the target that was accepted, not the one that was asked for.
        EXPECT_EQ(defaults().integerForKey(QStringLiteral("target")), qint64(c.stored));
        EXPECT_EQ(canvas->originType(), c.typeAfter);
        const Corner after = cornerOf(*canvas);
        EXPECT_EQ(before.flipped != after.flipped, c.cornerChanges);
        EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Operating System"));
        document->undoManager().undo();
        EXPECT_EQ(document->operatingSystem(), c.from);
        // A single undo takes back the target and the canvas's origin type together.
        EXPECT_EQ(canvas->originType(), 1);
    }
}

// Three canvases cover the three kinds of origin: type 2, type 1 and a custom point. Switching to
// target 16 turns type 2 into 1, leaves type 1 as it is, and makes the custom one flipped.
TEST_F(DocumentTest, WebTargetsTurnOtherCornerIntoNativeAndFlipCustomOrigins)
{
    auto document = newDocument();
    auto desk = document->desks().front();
    auto other = DLCanvas::canvasWithDesk(desk);
    desk->addCanvas(other);
    auto custom = DLCanvas::canvasWithDesk(desk);
    desk->addCanvas(custom);
    document->allCanvases().front()->setOriginType(2);
    other->setOriginType(1);
    // Giving an explicit point drops the canvas out of the numbered corners: its origin type
    // becomes 0, which the assertion confirms before the target changes.
    custom->setOrigin(platform::Point(5, 5));
    ASSERT_EQ(custom->originType(), 0);
    document->setOperatingSystem(16);
    EXPECT_EQ(document->allCanvases().front()->originType(), 1);
    EXPECT_EQ(other->originType(), 1);
    EXPECT_TRUE(custom->isFlipped());
}

TEST_F(DocumentTest, DisplayModeSetsRetinaConstantAndCanvasScales)
{
    auto document = newDocument();
    ChangeRecorder recorder(document);
    document->setDisplayMode(0);
    // The library constant and the canvas scale both follow from the mode, yet the call must come
    // out as one change.
    EXPECT_EQ(recorder.count(), 1);
    EXPECT_FALSE(document->library()->valueForConstant(QStringLiteral("IS_RETINA")).toBool());
    EXPECT_EQ(document->allCanvases().front()->displayScale(), 1.0);
    document->setDisplayMode(1);
    EXPECT_TRUE(document->library()->valueForConstant(QStringLiteral("IS_RETINA")).toBool());
    EXPECT_TRUE(document->allCanvases().front()->isRetina());
    // Indexed by display mode: 0 gives 1, 1 gives 2, and both 2 and 3 give 3.
    const double scales[] = {1, 2, 3, 3};
    for (int mode = 0; mode < 4; ++mode) {
        document->setDisplayMode(mode);
        EXPECT_EQ(document->scaleAccordingToDisplayMode(), scales[mode]);
    }
}

// Each toggle returns the state after the switch, which is what a menu check mark shows. A setting
// that is on by default therefore answers false on its first toggle, as the pixel grid does, and
// one that is off answers true, as the grid does.
TEST_F(DocumentTest, MenuTogglesFlipTheirSettingAndAnswerTheCheckState)
{
    auto document = newDocument();
    EXPECT_FALSE(document->toggleVariables());
    EXPECT_EQ(document->variableShowMode(), 0);
    EXPECT_TRUE(document->toggleVariables());
    EXPECT_EQ(document->variableShowMode(), 1);
    document->setVariableShowMode(2);
    EXPECT_TRUE(document->toggleVariables());  // any mode but 1 turns into 1
    EXPECT_EQ(document->variableShowMode(), 1);

    // Attached only now, so the variable toggles above do not count towards the single change
    // expected next.
    ChangeRecorder recorder(document);
    EXPECT_TRUE(document->toggleShowContourOrientation());
    ASSERT_EQ(recorder.count(), 1);
    // Contour orientation marks just the canvas interfaces as changed, while drawing outlines
    // only, further down, marks the entire content.
    EXPECT_TRUE(recorder.last()->canvasesWithChangedInterfaces().contains(document->singleSelectedCanvas()));

    EXPECT_TRUE(document->toggleGrid());
    EXPECT_FALSE(document->toggleCustomGuides());
    EXPECT_FALSE(document->toggleUsePixelGrid());
    EXPECT_FALSE(document->toggleUseGuides());
    EXPECT_TRUE(document->toggleDrawOutlinesOnly());
    EXPECT_TRUE(recorder.last()->canvasesWithChangedEntireContent().contains(document->singleSelectedCanvas()));
    // None of these toggles leaves an undo step; they are view settings and not edits.
    EXPECT_FALSE(document->undoManager().canUndo());
}

TEST_F(DocumentTest, HidingTheCanvasEmptiesTheSelectedCanvases)
{
    auto document = newDocument();
    ChangeRecorder recorder(document);
    // A new document starts with its canvas shown and selected, so the empty results below come
    // from this call. Callers have to be ready for a null singleSelectedCanvas while the canvas is
    // hidden.
    document->setShowCanvas(false);
    EXPECT_TRUE(recorder.last()->looksmithModeDidChange());
    EXPECT_TRUE(document->selectedCanvases().isEmpty());
    EXPECT_EQ(document->singleSelectedCanvas(), nullptr);
    EXPECT_FALSE(document->hasSingleSelectedCanvas());
}

TEST_F(DocumentTest, TargetQueries)
{
    auto document = newDocument();
    int packageNotices = 0;
    int originNotices = 0;
    // No setter is called for this property; its notice has to follow from the change of operating
    // system it depends on.
    auto packageToken = platform::observe(document.get(), QStringLiteral("prefersPackageOverProject"), 0,
                                          [&](platform::Object*, const platform::KeyValueChange&) { ++packageNotices; });
    auto originToken = platform::observe(document->allCanvases().front().get(), QStringLiteral("originType"), 0,
                                         [&](platform::Object*, const platform::KeyValueChange&) { ++originNotices; });
    document->setOperatingSystem(256);
    EXPECT_TRUE(document->prefersPackageOverProject());
    EXPECT_EQ(packageNotices, 1);
    // At least one notice is required but no exact number, as a target change may touch the origin
    // type more than once.
    EXPECT_GE(originNotices, 1);
    EXPECT_TRUE(document->supportsLooksmith());
    document->setOperatingSystem(512);
    EXPECT_FALSE(document->supportsLooksmith());
    EXPECT_FALSE(document->isIOS7());
    document->setOperatingSystem(4);
    EXPECT_TRUE(document->isIOS7());
    // Zero is not taken over; the getter still answers 1.
    document->setExportResolutionType(0);
    EXPECT_EQ(document->exportResolutionType(), 1);
}

TEST_F(DocumentTest, LastExportLocationFollowsTheDocumentFile)
{
    auto document = newDocument();
    // The file location has to be set first, because the export location is stored relative to the
    // document's directory: a/out seen from a/doc.drawlume becomes "out".
    document->setFileURL(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("a/doc.drawlume"))));
    document->setLastExportURL(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("a/out"))));
    EXPECT_EQ(QString::fromUtf8(document->lastExportURLBookmark()), QStringLiteral("out"));
    // A reopened document resolves the bookmark against its own location.
    auto moved = newDocument();
    moved->setFileURL(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("b/doc.drawlume"))));
    moved->setLastExportURLBookmark(document->lastExportURLBookmark());
    // The same "out", resolved from b/doc.drawlume, gives b/out, so an export folder that moves
    // along with its document is still found.
    EXPECT_EQ(moved->lastExportURL(), QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("b/out"))));
}

} // namespace
