// Canvas setters: undo names, change-record entries, clamping, derived
// values and the guide and export operations.

#include "CanvasTestSupport.h"

#include "export/DLCanvasExporter.h"
#include "platform/Bitmap.h"
#include "model/editing/DLStaticMagnetLineCustom.h"

namespace {

using platform::Point;
using platform::Size;
using Field = const DLObjectSet<DLCanvas>& (DLDocumentChanges::*)() const;

// Runs one table row at a time through the same steps: read the value, change it, check the undo
// name and the change record, undo, and read again. A new setter needs only a new row, unless it
// reports its change in some other way.
TEST_F(DocumentTest, EachCanvasSetterNamesItsUndoAndRecordsItsChange)
{
    struct Case {
        // The name must match the undo action word for word. Several rows share one, such as the
        // two background offsets.
        const char* actionName;
        std::function<void(DLCanvas&)> change;
        // Gives the value as text so that rows with numbers, flags, colours and names can share
        // one comparison.
        std::function<QString(const DLCanvas&)> read;
        Field recorded;  // null: no canvas set to check
        // Says whether the change record must report that generated code is affected. It is
        // checked in both directions, so a setter that reports this needlessly fails too.
        bool codeGeneration = false;
        int notifications = 1;  // the export flags are plain stores without a change
    };
    auto str = [](auto v) { return QString::number(v); };
    const std::vector<Case> cases = {
        {"Change Canvas Name", [](DLCanvas& c) { c.setName(QStringLiteral("Other")); },
         [](const DLCanvas& c) { return c.name(); }, &DLDocumentChanges::canvasesWithChangedName},
        {"Change Background Image Offset", [](DLCanvas& c) { c.setBackgroundOffsetX(4); },
         [=](const DLCanvas& c) { return str(c.backgroundOffsetX()); }, &DLDocumentChanges::canvasesWithChangedEntireContent},
        {"Toggle Background Image", [](DLCanvas& c) { c.setUseBackgroundImage(true); },
         [=](const DLCanvas& c) { return str(c.useBackgroundImage()); }, &DLDocumentChanges::canvasesWithChangedBackgroundImage},
        {"Change Canvas Usage", [](DLCanvas& c) { c.setUsage(2); }, [=](const DLCanvas& c) { return str(c.usage()); },
         &DLDocumentChanges::canvasesWithChangedUsage, true},
        {"Change Canvas Scaling Preference", [](DLCanvas& c) { c.setScaling(0); },
         [=](const DLCanvas& c) { return str(c.scaling()); }, nullptr, true},
        {"Change Canvas Symbol Support", [](DLCanvas& c) { c.setIsAvailableAsSymbol(false); },
         [=](const DLCanvas& c) { return str(c.isAvailableAsSymbol()); }, nullptr},
        {"Change Gutter Width", [](DLCanvas& c) { c.setLayoutMagnetGutterWidth(30); },
         [=](const DLCanvas& c) { return str(c.layoutMagnetGutterWidth()); }, &DLDocumentChanges::canvasesWithChangedInterfaces},
        {"Change Row Height", [](DLCanvas& c) { c.setLayoutMagnetRowHeight(30); },
         [=](const DLCanvas& c) { return str(c.layoutMagnetRowHeight()); }, &DLDocumentChanges::canvasesWithChangedInterfaces},
        {"Change Background Image Offset", [](DLCanvas& c) { c.setBackgroundOffsetY(-4); },
         [=](const DLCanvas& c) { return str(c.backgroundOffsetY()); }, &DLDocumentChanges::canvasesWithChangedEntireContent},
        {"Change Gutter Height", [](DLCanvas& c) { c.setLayoutMagnetGutterHeight(31); },
         [=](const DLCanvas& c) { return str(c.layoutMagnetGutterHeight()); }, &DLDocumentChanges::canvasesWithChangedInterfaces},
        {"Change Column Width", [](DLCanvas& c) { c.setLayoutMagnetColumnWidth(32); },
         [=](const DLCanvas& c) { return str(c.layoutMagnetColumnWidth()); }, &DLDocumentChanges::canvasesWithChangedInterfaces},
        {"Change Outlet Customization Setting", [](DLCanvas& c) { c.setWantsOutletImageCustomization(false); },
         [=](const DLCanvas& c) { return str(c.wantsOutletImageCustomization()); }, nullptr, true},
        {"Change Image Customization Selector", [](DLCanvas& c) { c.setImageCustomizationSelector(1); },
         [=](const DLCanvas& c) { return str(c.imageCustomizationSelector()); }, nullptr, true},
        {"Change Selection",
         [](DLCanvas& c) {
             // Adding the graphic and selecting it are two changes. The bracket joins them into
             // the single notification the row expects, and it closes when the lambda returns,
             // before the recorder is read.
             DLChangeBracket bracket(c.document());
             auto g = std::make_shared<DLRectangularGraphic>();
             c.rootGroup()->addGraphic(g);
             c.setSelection({g});
         },
         [=](const DLCanvas& c) { return str(c.selection().count()); }, nullptr},
        {"Change Canvas Export Settings", [](DLCanvas& c) { c.setIsBackgroundExported(true); },
         [=](const DLCanvas& c) { return str(c.isBackgroundExported()); }, nullptr, false, 0},
        {"Change Canvas Export Settings", [](DLCanvas& c) { c.setIsExported(false); },
         [=](const DLCanvas& c) { return str(c.isExported()); }, nullptr, false, 0},
        {"Change Canvas Export Settings",
         [](DLCanvas& c) { c.setExporters({DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("@3x"), 3, 0)}); },
         [](const DLCanvas& c) { return c.exporters().first()->suffix(); }, nullptr},
        {"Change Scissors Mode", [](DLCanvas& c) { c.setScissorsMode(1); },
         [=](const DLCanvas& c) { return str(c.scissorsMode()); }, &DLDocumentChanges::canvasesWithChangedInterfaces, true},
        {"Change Resizing Mode", [](DLCanvas& c) { c.setResizingMode(0); },
         [=](const DLCanvas& c) { return str(c.resizingMode()); }, nullptr, true},
        {"Change Image Rendering Mode", [](DLCanvas& c) { c.setImageRenderingMode(2); },
         [=](const DLCanvas& c) { return str(c.imageRenderingMode()); }, nullptr, true},
        {"Change Background Color", [](DLCanvas& c) { c.setBackgroundColor(platform::Color::blackColor()); },
         [](const DLCanvas& c) { return c.backgroundColor().description(); }, &DLDocumentChanges::canvasesWithChangedContent},
        {"Change Custom Line Guides", [](DLCanvas& c) { c.addCustomLineMagnetAtPosition(Point{3, 4}, false); },
         [=](const DLCanvas& c) { return str(c.customLineMagnets().size()); }, &DLDocumentChanges::canvasesWithChangedInterfaces},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.actionName);
        // A new document for each row gives it default values and an undo history that no earlier
        // row has touched.
        auto document = newDocument();
        auto canvas = document->allCanvases().front();
        const QString before = test.read(*canvas);
        // Made after the document is set up and just before the change, so that only the change
        // under test is counted.
        ChangeRecorder recorder(document);
        test.change(*canvas);
        // Ends the open undo group so that the change is a finished step before its name is read
        // and it is undone.
        document->undoManager().endAutomaticGrouping();
        // Must stop the test on a mismatch, because the lines below read the last record and need
        // one to be there.
        ASSERT_EQ(recorder.count(), test.notifications);
        EXPECT_EQ(document->undoManager().undoActionName(), QString::fromLatin1(test.actionName));
        // The member pointer picks the set of canvases to look in for this row. Rows with a null
        // pointer skip the check.
        if (test.recorded)
            EXPECT_TRUE((recorder.last().get()->*test.recorded)().contains(canvas));
        // The rows for the two export flags expect no notification, so there is no last record to
        // ask.
        if (recorder.count())
            EXPECT_EQ(recorder.last()->codeGenerationAttributeDidChange(), test.codeGeneration);
        // Guards the row itself: if the new value equalled the default, the comparison after the
        // undo would pass without proving anything.
        EXPECT_NE(test.read(*canvas), before);
        document->undoManager().undo();
        EXPECT_EQ(test.read(*canvas), before);
    }
}

TEST_F(DocumentTest, CanvasSettersClampTheirValues)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    // Setter and getter both work in double so that the unsigned grid size and the fractional
    // layout sizes fit in one table.
    struct Case {
        std::function<void(double)> set;
        std::function<double()> get;
        double in;
        double stored;
    };
    // The grid size is held between 2 and 500, the layout sizes between 1 and 500, and 250 passes
    // through unchanged. The negative input goes to a layout size because casting -4 to the
    // unsigned grid type would be undefined.
    const std::vector<Case> cases = {
        {[&](double v) { canvas->setGridSize(quint64(v)); }, [&] { return double(canvas->gridSize()); }, 0, 2},
        {[&](double v) { canvas->setGridSize(quint64(v)); }, [&] { return double(canvas->gridSize()); }, 1, 2},
        {[&](double v) { canvas->setGridSize(quint64(v)); }, [&] { return double(canvas->gridSize()); }, 1000, 500},
        {[&](double v) { canvas->setLayoutMagnetGutterWidth(v); }, [&] { return canvas->layoutMagnetGutterWidth(); }, 0.5, 1},
        {[&](double v) { canvas->setLayoutMagnetGutterWidth(v); }, [&] { return canvas->layoutMagnetGutterWidth(); }, 501, 500},
        {[&](double v) { canvas->setLayoutMagnetColumnWidth(v); }, [&] { return canvas->layoutMagnetColumnWidth(); }, -4, 1},
        {[&](double v) { canvas->setLayoutMagnetGutterHeight(v); }, [&] { return canvas->layoutMagnetGutterHeight(); }, 250, 250},
    };
    for (const Case& test : cases) {
        test.set(test.in);
        EXPECT_EQ(test.get(), test.stored) << test.in;
    }
}

TEST_F(DocumentTest, BackgroundColourSetsAContrastingGridColour)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    canvas->setBackgroundColor(platform::Color::blackColor());
    // The grid has to stand out from the background: black gives a light 0.75 and white a dark
    // 0.25. Going to black first makes the later switch to white a real change.
    EXPECT_NEAR(canvas->gridColor().whiteComponent(), 0.75, 1e-9);
    canvas->setBackgroundColor(platform::Color::whiteColor());
    EXPECT_NEAR(canvas->gridColor().whiteComponent(), 0.25, 1e-9);
    EXPECT_EQ(canvas->gridColor().alphaComponent(), 1.0);
}

TEST_F(DocumentTest, BackgroundImageGrowsTheCanvasAndUndoesAsOneStep)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    // Larger than the 240 by 120 canvas in both directions, so both sides have to grow. The pixels
    // are left as they are because only the size counts.
    platform::Bitmap bitmap(500, 400);
    auto image = platform::Image::imageWithBitmap(bitmap);
    // This one call changes three things: the image, the canvas size and the flag that turns the
    // image on.
    canvas->setBackgroundImage(image);
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(canvas->size(), (Size{500, 400}));
    EXPECT_TRUE(canvas->useBackgroundImage());
    // A single undo has to take back all three. If the size or the flag were a step of its own,
    // one of the checks below would still see the new value.
    document->undoManager().undo();
    EXPECT_EQ(canvas->backgroundImage(), nullptr);
    EXPECT_EQ(canvas->size(), (Size{240, 120}));
    EXPECT_FALSE(canvas->useBackgroundImage());
    document->undoManager().redo();
    // Compares pointers: redo brings back the same image object, not a copy.
    EXPECT_EQ(canvas->backgroundImage(), image);
    EXPECT_EQ(canvas->size(), (Size{500, 400}));
    EXPECT_TRUE(canvas->useBackgroundImage());
}

TEST_F(DocumentTest, EnableMagnetKeepsLayoutBitsTogether)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    canvas->setEnabledMagnets(1 | 2);
    // The mask goes from 1 | 2 = 3 to 2 | 4 = 6. Enabling one layout bit keeps the other and drops
    // bit 1.
    canvas->enableMagnet(4);
    EXPECT_EQ(canvas->enabledMagnets(), 6u);
    EXPECT_TRUE(canvas->areLayoutMagnetsEnabled());
    // Passing 8 leaves the mask at 6.
    canvas->enableMagnet(8);
    EXPECT_EQ(canvas->enabledMagnets(), 6u);
    // The exclusion works the other way too: enabling bit 1 clears both layout bits, and 6 becomes
    // 1.
    canvas->enableMagnet(1);
    EXPECT_EQ(canvas->enabledMagnets(), 1u);
    EXPECT_TRUE(canvas->isIconMagnetEnabled());
}

TEST_F(DocumentTest, SelectionSetterSkipsAnEqualSetButNameSetterDoesNot)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    auto a = addRect(canvas, QStringLiteral("A"), 0, 0);
    auto& um = document->undoManager();
    // Closes the step that added the rectangle, so that it is already part of the starting count
    // below.
    um.endAutomaticGrouping();
    const int steps = um.undoStepCount();
    canvas->setSelection({a});
    um.endAutomaticGrouping();
    canvas->setSelection({a});
    um.endAutomaticGrouping();
    // Two calls but one new step: the second set equals the first and leaves nothing to undo.
    EXPECT_EQ(um.undoStepCount(), steps + 1);
    EXPECT_EQ(canvas->templateGraphic(), a);
    canvas->setName(QStringLiteral("Same"));
    um.endAutomaticGrouping();
    canvas->setName(QStringLiteral("Same"));
    um.endAutomaticGrouping();
    // Both name calls add a step although the second changes nothing, so the total is 1 for the
    // selection plus 2 for the names.
    EXPECT_EQ(um.undoStepCount(), steps + 3);
}

TEST_F(DocumentTest, RenamingACanvasTellsEveryCanvasItsNewSymbolID)
{
    // A canvas that writes down each rename it is told about as "old->new", so that one string
    // shows both keys.
    struct Watcher : DLCanvas {
        QStringList renames;
        void didChangeSymbolProviderOldID(const DLSymbolProviderIDPtr& oldID,
                                          const DLSymbolProviderIDPtr& newID) override
        {
            renames.append(oldID->key() + QStringLiteral("->") + newID->key());
        }
    };
    auto document = newDocument();
    auto desk = document->selectedDesk();
    auto watcher = DLCanvas::make<Watcher>(desk);
    // Put on the desk before the rename, so that it is one of the canvases to be told.
    desk->addCanvas(watcher);
    auto canvas = desk->canvases().front();
    // Has to be read before the rename, because the canvas gives a different key afterwards.
    const QString oldKey = canvas->symbolProviderID()->key();
    canvas->setName(QStringLiteral("Big Icon"));
    // After the rename the key is a dot followed by the canvas identifier. Comparing the whole
    // list also shows that the watcher was told exactly once.
    EXPECT_EQ(watcher->renames, (QStringList{oldKey + QStringLiteral("->.") + canvas->identifier()}));
    // Makes sure the key really changed. Had it been in the new form from the start, the entry
    // above would show the same key on both sides.
    EXPECT_NE(oldKey, QStringLiteral(".") + canvas->identifier());
}

// Counts only the start and the end of a canvas export and answers the cancel question from a flag
// the test can flip. The other callbacks are empty because the interface asks for them.
class CountingDelegate : public DLCanvasExporterDelegate {
public:
    bool cancel = false;
    int began = 0;
    int ended = 0;
    void willGenerateResourcesWithCanvases(quint64) override {}
    void willExportCanvasOfName(const QString&, quint64) override { ++began; }
    void willUseExporterWithFrames(quint64) override {}
    void didGenerateFrameWithinExporter() override {}
    void didEndUsingExporter() override {}
    void didEndExportingCanvas() override { ++ended; }
    void didEndGeneratingResources() override {}
    void willSaveResources(quint64) override {}
    void didSaveResource() override {}
    void didEndSavingResources() override {}
    bool exportShouldCancel() override { return cancel; }
};

TEST_F(DocumentTest, ExportStopsWhenTheDelegateCancels)
{
    auto document = newDocument();
    auto canvas = document->allCanvases().front();
    CountingDelegate delegate;
    delegate.cancel = true;
    // The flag is already set when the export starts. The canvas is still announced, so began is
    // 1, but the export stops before the end is reported and gives back nothing.
    EXPECT_TRUE(canvas->exportedResourcesUsingRenderer(nullptr, &delegate).empty());
    EXPECT_EQ(delegate.began, 1);
    EXPECT_EQ(delegate.ended, 0);
    delegate.cancel = false;
    canvas->exportedResourcesUsingRenderer(nullptr, &delegate);
    // Still 1 after two runs, since only the second one got as far as the end.
    EXPECT_EQ(delegate.ended, 1);
    EXPECT_TRUE(canvas->hasValidExporters());
    ASSERT_EQ(canvas->exportedURLs().size(), 1u);
    // The file name is the canvas name, the exporter's suffix and the extension. The default
    // exporter has an empty suffix, which leaves "Canvas 1.png".
    EXPECT_TRUE(canvas->exportedURLs().front() == QStringLiteral("Canvas 1.png"));
}

TEST_F(DocumentTest, CapPositionsTravelToTheCanvasesSharingThem)
{
    auto document = newDocument();
    auto desk = document->selectedDesk();
    auto a = desk->canvases().front();
    auto b = DLCanvas::canvasWithDesk(desk);
    auto c = DLCanvas::canvasWithDesk(desk);
    auto lone = DLCanvas::canvasWithDesk(desk);
    desk->setCanvases({a, b, c, lone});
    // Only a, b and c share their caps. The fourth canvas is on the same desk but in no set, which
    // shows that the set decides and not the desk.
    desk->setSetsOfBoundedCanvases({DLDesk::CanvasSet{a, b, c}});
    a->setCapLeftPosition(33);
    for (const auto& other : {b, c}) {
        EXPECT_EQ(other->capLeftPosition(), 33);
        // The cap that was not touched is compared as well, so the canvases must agree on more
        // than the value just set.
        EXPECT_EQ(other->capRightPosition(), a->capRightPosition());
    }
    EXPECT_EQ(lone->capLeftPosition(), 10);
    // The flag must be down again once the positions have been passed on.
    EXPECT_FALSE(desk->updatingCanvasCapPositions());
    const double top = a->capTopPosition();
    // The other direction: a change on the canvas outside the set must not reach the ones inside
    // it. The old value is read first because a's top cap has to stay where it was.
    lone->setCapTopPosition(50);
    EXPECT_EQ(a->capTopPosition(), top);
}

} // namespace
