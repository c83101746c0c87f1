// The document's import progress controller: the progress sheet and its
// cancel button, the arrangement of imported canvases in grids, the removal
// of the initial canvas, the image editor, the failure alert and the focus.
// Headless: the window half is a recording window support.

#include "support/ImporterTestSupport.h"

#include "foundation/NRVNotificationCenter.h"
#include "import/DLImportProgressController.h"
#include "import/DLMultipageImporter.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"

#include <gtest/gtest.h>

using namespace importertest;

namespace {

// Records what the controller asks of the window, in order, as lines
// ("show", "hide", "alert …", "focus rect", "focus canvases").
class RecordingProgressWindow : public DLDocumentWindowSupport {
public:
    // Holds only the turning points in their order. Repeated progress updates go to
    // `progressTexts` and `fractions`, so one sheet gives one "show" however many updates it
    // receives.
    QStringList log;
    QStringList progressTexts;
    std::vector<double> fractions;
    bool cancelPressed = false;
    bool shown = false;
    // One record for both kinds of focus request. `onRect` tells them apart; `rect` stays empty
    // when whole canvases were asked for.
    struct Focus {
        std::vector<std::shared_ptr<DLCanvas>> canvases;
        platform::Rect rect;
        double duration = 0;
        bool onRect = false;
    };
    std::vector<Focus> focuses;

    void showProgress(const QString& text, double fraction) override
    {
        // Only the first update after a hide opens the sheet. Clearing `cancelPressed` here keeps
        // a press in one batch from cancelling the next, and it also means that a test must press
        // after the sheet is up.
        if (!shown) {
            shown = true;
            cancelPressed = false;
            log << QStringLiteral("show");
        }
        progressTexts << text;
        fractions.push_back(fraction);
    }
    void hideProgress() override
    {
        shown = false;
        log << QStringLiteral("hide");
    }
    // A press counts only while the sheet is visible.
    bool progressDidClickCancel() override { return shown && cancelPressed; }
    void showCriticalAlert(const QString& message, const QString& informative) override
    {
        log << QStringLiteral("alert %1|%2").arg(message, informative);
    }
    void focusOnCanvasRect(const std::shared_ptr<DLCanvas>& canvas, const platform::Rect& rect,
                           double duration) override
    {
        log << QStringLiteral("focus rect");
        focuses.push_back({{canvas}, rect, duration, true});
    }
    void focusOnCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases, double duration) override
    {
        log << QStringLiteral("focus canvases");
        focuses.push_back({canvases, platform::Rect(), duration, false});
    }
    QStringList alerts() const { return log.filter(QStringLiteral("alert ")); }
};

// A document importer of several pages, one canvas each.
class FakeDocumentPages : public DLMultipageImporter {
public:
    using DLMultipageImporter::DLMultipageImporter;
    qsizetype pages = 3;
    platform::Size pageSize{100, 50};

    qsizetype numberOfPages() const override { return pages; }
    platform::Size size() const override { return pageSize; }
    bool importPageAtIndex(qsizetype) override
    {
        addGraphicToCanvas(createRectangleWithBounds(platform::Rect(0, 0, 10, 10), 0));
        return true;
    }
};

const QString kSVGType = QStringLiteral("public.svg-image");

class ImportProgressControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the document is made, so that its window support comes from here. The
        // document's side owns the recorder; `window` merely points at it and is overwritten
        // whenever another document asks for its support.
        DLDocumentWindowSupport::setFactory([this](DLDocument&) {
            auto made = std::make_unique<RecordingProgressWindow>();
            window = made.get();
            return made;
        });
        document = DLDocument::document();
        desk = document->selectedDesk();
        // The window support is made on first use.
        document->windowSupport();
    }
    // The factory captures this fixture, so it must be removed before the fixture is gone.
    void TearDown() override { DLDocumentWindowSupport::setFactory({}); }

    DLImportProgressController& controller() { return document->importProgressController(); }

    // A canvas on the desk, as an importer would have made it.
    std::shared_ptr<DLCanvas> makeCanvas(platform::Size size, platform::Point position = {0, 0})
    {
        auto canvas = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(canvas);
        canvas->setSize(size);
        canvas->setPosition(position);
        return canvas;
    }

    // One importer's messages: its canvases finished, then a clean outcome.
    std::vector<std::shared_ptr<DLCanvas>> importCanvases(std::vector<platform::Size> sizes,
                                                          platform::Rect box = platform::Rect(1, 2, 3, 4))
    {
        // Follows the order of messages of a real import: begin, each finished canvas, then the
        // outcome. With an empty `sizes` it is an import that ends well without a canvas.
        std::vector<std::shared_ptr<DLCanvas>> made;
        controller().importWillBeginWithType(QStringLiteral("SVG Image"), QStringLiteral("x.svg"));
        for (const auto& size : sizes) {
            // All canvases start at the same spot, so different positions at the end can only come
            // from the arrangement.
            made.push_back(makeCanvas(size, {-500, 300}));
            controller().importFinishedCanvas(made.back(), {}, box);
        }
        controller().importFinishedWithIssues({});
        return made;
    }
    std::shared_ptr<DLCanvas> importOne(platform::Size size) { return importCanvases({size}).front(); }

    // The importers' canvases through the whole batch, the clean-up included.
    void endBatch()
    {
        // Ending the sequence only schedules the clean-up; `runBatch` carries it out. A test calls
        // `importWillStartSequence` before its imports and this after them.
        controller().importDidEndSequence();
        services.runBatch();
    }

    // A fake SVG importer adding one rectangle to a canvas of its own.
    std::shared_ptr<FakeImporter> svg(const QString& title, platform::Size size = {100, 50})
    {
        auto importer = std::make_shared<FakeImporter>("<svg/>", kSVGType, document);
        importer->setTitle(title);
        importer->fakeSize = size;
        // The default is a successful import. Tests replace `onImport` to fail, warn or cancel,
        // while the title and size stay as given.
        importer->onImport = [](FakeImporter& self) {
            self.addGraphicToCanvas(self.createRectangleWithBounds(platform::Rect(5, 6, 20, 10), 0));
            return true;
        };
        return importer;
    }
    void runBatch(const std::vector<DLImporterPtr>& importers, const std::shared_ptr<DLCanvas>& preferred = nullptr)
    {
        // The controller is the importers' delegate here, so its messages come from the import run
        // itself and not from the test, as they do with `importCanvases`.
        ASSERT_TRUE(DLImporter::runImporters(importers, preferred, {0, 0}, &controller()));
        services.runBatch();
    }

    // Built before the document and destroyed after it, since the controller's delayed tasks go
    // through these services.
    BatchServices services;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    RecordingProgressWindow* window = nullptr;
};

// The top-left corner of a grid cell, given the grid's first top-left.
platform::Point cellTopLeft(platform::Point origin, platform::Size first, int column, int row)
{
    // Columns are 7 points apart and rows 16, and the whole grid begins 7 points right of the
    // origin. Rows go down by subtracting because y grows upwards. For 100 by 50 canvases, column
    // 1 in row 1 is at origin.x + 114 and origin.y - 66.
    return {origin.x + 7 + column * (first.width + 7), origin.y - row * (first.height + 16)};
}

platform::Point topLeft(const DLCanvas& canvas)
{
    // A canvas's position is its bottom-left corner, so the height is added to reach the top.
    // Grids are aligned by their tops, which matters once canvases of different heights stand side
    // by side.
    return {canvas.position().x, canvas.position().y + canvas.height()};
}

} // namespace

// ---- arrangement ---------------------------------------------------------------------------------

TEST_F(ImportProgressControllerTest, CanvasesOfOneSizeFillAGridWithFewerColumnsForLandscapeCanvases)
{
    struct Case {
        const char* name;
        platform::Size size;
        int count;
        int columns;
    };
    // The same count gives different grids by shape: five landscape canvases take 2 columns and 3
    // rows, five portrait ones 3 columns and 2 rows. Three landscape canvases become a single
    // column, three portrait ones a single row.
    const Case cases[] = {
        {"five landscape", {100, 50}, 5, 2},  {"five portrait", {50, 100}, 5, 3},
        {"three landscape", {100, 50}, 3, 1}, {"three portrait", {50, 100}, 3, 3},
        {"four square", {60, 60}, 4, 2},      {"ten landscape", {100, 50}, 10, 3},
        {"one", {100, 50}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one controller and one desk, so each also shows that the batch before it
        // left nothing behind that disturbs the next grid.
        controller().importWillStartSequence(c.count);
        std::vector<std::shared_ptr<DLCanvas>> canvases;
        for (int i = 0; i < c.count; ++i)
            canvases.push_back(importOne(c.size));
        // Read before the batch ends, because the arrangement moves the first canvas too, by the 7
        // points that `cellTopLeft` adds.
        const platform::Point origin = topLeft(*canvases.front());
        endBatch();
        for (int k = 0; k < c.count; ++k) {
            SCOPED_TRACE(k);
            // Canvases fill the grid row by row in import order. With 3 columns, the fifth canvas
            // (k = 4) lands in column 1 of row 1.
            const platform::Point expected = cellTopLeft(origin, c.size, k % c.columns, k / c.columns);
            EXPECT_EQ(topLeft(*canvases[std::size_t(k)]), expected);
        }
    }
}

TEST_F(ImportProgressControllerTest, CanvasesOfTwoSizesFormTwoGroupsSideBySide)
{
    const platform::Size wide{100, 50}, tall{40, 80};
    controller().importWillStartSequence(4);
    // The sizes alternate, so the groups cannot come from the order of arrival: a1 and a2 belong
    // together although b1 was imported between them.
    auto a1 = importOne(wide);
    auto b1 = importOne(tall);
    auto a2 = importOne(wide);
    auto b2 = importOne(tall);
    const platform::Point origin = topLeft(*a1);
    endBatch();

    // The wide ones stack in one column; the tall ones stand in one row to its right.
    EXPECT_EQ(topLeft(*a1), cellTopLeft(origin, wide, 0, 0));
    EXPECT_EQ(topLeft(*a2), cellTopLeft(origin, wide, 0, 1));
    // The first group is one column wide and takes 7 + 107 points, so the second group's origin is
    // 114 points to the right. Its own 7 points follow, which puts b1 at origin.x + 121 and b2, 47
    // points further, at origin.x + 168. The tops stay level.
    const platform::Point second{origin.x + 7 + (wide.width + 7), origin.y};
    EXPECT_EQ(topLeft(*b1), cellTopLeft(second, tall, 0, 0));
    EXPECT_EQ(topLeft(*b2), cellTopLeft(second, tall, 1, 0));
}

TEST_F(ImportProgressControllerTest, ThePagesOfOneImportAreAGroupOfTheirOwnAndAnImportWithoutCanvasTakesNoPlace)
{
    const platform::Size page{100, 50};
    // The sequence counts imports, not canvases: the three pages are one of the four, and the
    // import without a canvas is another.
    controller().importWillStartSequence(4);
    auto pages = importCanvases({page, page, page});
    importCanvases({}); // a bitmap into the library: no canvas
    auto single1 = importOne(page);
    auto single2 = importOne(page);
    const platform::Point origin = topLeft(*pages.front());
    endBatch();

    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(topLeft(*pages[std::size_t(k)]), cellTopLeft(origin, page, 0, k)) << k;
    // The single canvases of equal size are the next group, in one column too.
    const platform::Point second{origin.x + 7 + (page.width + 7), origin.y};
    // These have the same size as the pages, yet they do not continue the pages' column. Size
    // joins canvases of separate single-canvas imports; several canvases of one import keep to
    // themselves.
    EXPECT_EQ(topLeft(*single1), cellTopLeft(second, page, 0, 0));
    EXPECT_EQ(topLeft(*single2), cellTopLeft(second, page, 0, 1));
}

TEST_F(ImportProgressControllerTest, ImportingIntoAnExistingCanvasMovesIt7PointsRight)
{
    auto existing = desk->canvases().front();
    existing->setPosition({30, 40});
    runBatch({svg(QStringLiteral("a.svg"))}, existing);
    EXPECT_EQ(existing->position(), platform::Point(37, 40));
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Import"));
    // A batch that imports no canvas moves nothing.
    auto nothing = svg(QStringLiteral("swatches.aco"));
    // Without a wanted canvas and without an `onImport`, this importer brings nothing that could
    // be arranged.
    nothing->fakeWantsCanvas = false;
    nothing->onImport = {};
    runBatch({nothing});
    EXPECT_EQ(existing->position(), platform::Point(37, 40));
}

// The move belongs to the import: its undo puts the canvas back where it
// was, its redo moves it again.
TEST_F(ImportProgressControllerTest, UndoingAnImportIntoAnExistingCanvasPutsItBack)
{
    auto existing = desk->canvases().front();
    existing->setPosition({30, 40});
    DLUndoManager& undoManager = document->undoManager();
    // Closes the current undo group, so that setting the position above is not part of the
    // import's step. Otherwise the undo below could go back past (30, 40).
    undoManager.endAutomaticGrouping();
    const int before = undoManager.undoStepCount();
    // Uses the importer that the type lookup returns for real SVG data instead of the fake, so the
    // move is checked against the undo step of an actual import.
    auto real = DLImporter::importerForData(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\"><rect width=\"10\" height=\"10\"/></svg>",
        kSVGType, document);
    ASSERT_TRUE(real);
    runBatch({real}, existing);
    ASSERT_EQ(existing->position(), platform::Point(37, 40));
    // One step for both the graphics and the move, although the move is made only when the batch
    // is cleaned up.
    EXPECT_EQ(undoManager.undoStepCount(), before + 1);
    undoManager.undo();
    EXPECT_EQ(existing->position(), platform::Point(30, 40));
    undoManager.redo();
    EXPECT_EQ(existing->position(), platform::Point(37, 40));
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Import"));
}

TEST_F(ImportProgressControllerTest, AnArrangedImportIsStillOneUndoStep)
{
    DLUndoManager& undoManager = document->undoManager();
    const int before = undoManager.undoStepCount();
    runBatch({svg(QStringLiteral("a.svg")), svg(QStringLiteral("b.svg"))});
    ASSERT_EQ(desk->canvases().size(), 3u);
    // Taken after the clean-up, so this is the place in the grid and not the one the importer gave
    // the canvas.
    const platform::Point arranged = desk->canvases().back()->position();
    EXPECT_EQ(undoManager.undoStepCount(), before + 2); // one per importer, none for the arrangement
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Import"));
    undoManager.undo();
    undoManager.undo();
    EXPECT_EQ(desk->canvases().size(), 1u);
    // Redo has to restore the arranged positions. As the arrangement has no step of its own, they
    // must have become part of the importers' two steps.
    undoManager.redo();
    undoManager.redo();
    ASSERT_EQ(desk->canvases().size(), 3u);
    EXPECT_EQ(desk->canvases().back()->position(), arranged);
}

TEST_F(ImportProgressControllerTest, CanvasesOfAFailedImportAreNotArrangedOrFocused)
{
    auto good = svg(QStringLiteral("a.svg"));
    auto broken = svg(QStringLiteral("b.svg"));
    // Adds a graphic before failing, so that its canvas really exists and has to be taken back. It
    // also runs first, which shows that a failure does not keep the next importer from its turn.
    broken->onImport = [](FakeImporter& self) {
        self.addGraphicToCanvas(self.createRectangleWithBounds(platform::Rect(0, 0, 5, 5), 0));
        self.registerImportFailure(QStringLiteral("Broken."));
        return false;
    };
    runBatch({broken, good});
    ASSERT_EQ(desk->canvases().size(), 2u); // the initial canvas and a.svg's
    // Only a.svg's canvas is still there to be shown.
    ASSERT_EQ(window->focuses.size(), 1u);
    EXPECT_EQ(window->focuses.front().canvases, std::vector<std::shared_ptr<DLCanvas>>{desk->canvases().back()});
}

// ---- progress sheet ------------------------------------------------------------------------------

TEST_F(ImportProgressControllerTest, TheProgressTextNamesTheImportAndItsPlaceInTheBatch)
{
    struct Case {
        qsizetype index, count;
        QString title;
        QString expected;
    };
    // The index counts from 0 and the text from 1, so index 1 of 3 reads "2 of 3". A batch of one
    // leaves the place out, and without a title the ellipsis follows directly, with no space
    // before it.
    const Case cases[] = {
        {0, 1, QStringLiteral("a.svg"), QStringLiteral("Importing a.svg \u2026")},
        {1, 3, QStringLiteral("b.svg"), QStringLiteral("Importing 2 of 3: b.svg \u2026")},
        {0, 1, QString(), QStringLiteral("Importing\u2026")},
        {2, 3, QString(), QStringLiteral("Importing 3 of 3:\u2026")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DLImportProgressController::progressText(c.index, c.count, c.title), c.expected) << c.expected.toStdString();
}

TEST_F(ImportProgressControllerTest, ABatchShowsTheSheetWithEachImportersTextAndHidesIt)
{
    runBatch({svg(QStringLiteral("a.svg")), svg(QStringLiteral("b.svg")), svg(QStringLiteral("c.svg"))});
    EXPECT_TRUE(window->progressTexts.contains(QStringLiteral("Importing 1 of 3: a.svg \u2026")));
    EXPECT_TRUE(window->progressTexts.contains(QStringLiteral("Importing 2 of 3: b.svg \u2026")));
    EXPECT_TRUE(window->progressTexts.contains(QStringLiteral("Importing 3 of 3: c.svg \u2026")));
    // The bar starts empty and ends full, whatever the steps between report.
    EXPECT_EQ(window->fractions.front(), 0.0);
    EXPECT_EQ(window->fractions.back(), 1.0);
    // One sheet serves all three importers; it is not closed and reopened between them.
    EXPECT_EQ(window->log.count(QStringLiteral("show")), 1);
    EXPECT_EQ(window->log.count(QStringLiteral("hide")), 1);
    EXPECT_FALSE(window->shown);

    window->progressTexts.clear();
    runBatch({svg(QStringLiteral("one.svg"))});
    EXPECT_TRUE(window->progressTexts.contains(QStringLiteral("Importing one.svg \u2026")));
}

TEST_F(ImportProgressControllerTest, PressingCancelOnTheSheetStopsTheBatch)
{
    auto first = svg(QStringLiteral("a.svg"));
    // The press comes from inside the first import, when the sheet is already up. The import
    // itself returns true, so what takes its canvas back is the cancel and not a failure.
    first->onImport = [this](FakeImporter& self) {
        self.addGraphicToCanvas(self.createRectangleWithBounds(platform::Rect(0, 0, 5, 5), 0));
        window->cancelPressed = true;
        return true;
    };
    auto second = svg(QStringLiteral("b.svg"));
    runBatch({first, second});
    EXPECT_EQ(second->importRuns, 0);
    EXPECT_EQ(desk->canvases().size(), 1u); // the cancelled import is taken back
    // A cancel is the user's own choice and not a failure, so it raises no alert.
    EXPECT_TRUE(window->alerts().isEmpty());
    EXPECT_FALSE(window->shown);
    // The next batch starts with the button not pressed.
    runBatch({svg(QStringLiteral("c.svg"))});
    // The initial canvas and that of c.svg: the earlier press no longer has an effect.
    EXPECT_EQ(desk->canvases().size(), 2u);
}

// ---- alert ---------------------------------------------------------------------------------------

TEST_F(ImportProgressControllerTest, AFailedImportShowsOneAlertAfterTheSheetHidesAndWarningsNone)
{
    auto broken = svg(QStringLiteral("b.svg"));
    broken->onImport = [](FakeImporter& self) {
        self.registerImportFailure(QStringLiteral("The file is broken."));
        return false;
    };
    auto warned = svg(QStringLiteral("w.svg"));
    // Registers a warning and still succeeds, so this import counts as finished and not as failed.
    warned->onImport = [](FakeImporter& self) {
        self.registerIssue(DLImportIssue(DLImportIssue::warningLevel, QStringLiteral("Unsupported Feature"),
                                         QStringLiteral("filter"), QStringLiteral("w.svg"), QString()));
        return true;
    };
    // The warning comes first in the batch, yet the one alert is about the failure after it.
    ASSERT_TRUE(DLImporter::runImporters({warned, broken}, nullptr, {0, 0}, &controller()));
    services.runBatch();
    ASSERT_EQ(window->alerts().size(), 1);
    // The alert's title is the issue's type, and its text is the subject, a colon and the message.
    EXPECT_EQ(window->alerts().front(), QStringLiteral("alert Import Failure|b.svg: The file is broken."));
    EXPECT_LT(window->log.indexOf(QStringLiteral("hide")), window->log.indexOf(window->alerts().front()));
    // Showing the alert uses the issue up, so a later batch cannot show it again.
    EXPECT_FALSE(controller().issueToAlert());

    // A batch of warnings alone alerts nothing.
    window->log.clear();
    runBatch({warned});
    EXPECT_TRUE(window->alerts().isEmpty());
}

TEST_F(ImportProgressControllerTest, AFailureOutsideABatchIsAlertedAtOnceAndAMissingPlaceLeavesTheMessageAlone)
{
    // The issue has no subject, so the text is the message alone, without a leading colon.
    controller().importFailedWithIssue(DLImportIssue(DLImportIssue::fatalLevel, QStringLiteral("Unsupported File"),
                                                     QString(), QString(), QStringLiteral("Cannot read this.")));
    EXPECT_TRUE(window->alerts().isEmpty()); // scheduled, not shown inside the caller
    services.executor->runPending(0);
    EXPECT_EQ(window->alerts(), QStringList{QStringLiteral("alert Unsupported File|Cannot read this.")});
    EXPECT_FALSE(controller().issueToAlert());

    // A refusal reported just before its batch starts is shown once, at the batch's end.
    window->log.clear();
    controller().importFailedWithIssue(DLImportIssue(DLImportIssue::fatalLevel, QStringLiteral("Refused File"),
                                                     QString(), QStringLiteral("big.svg"), QStringLiteral("Too big.")));
    // The importer in this batch succeeds, so the alert at its end can only be the refusal
    // reported before it.
    ASSERT_TRUE(DLImporter::runImporters({svg(QStringLiteral("a.svg"))}, nullptr, {0, 0}, &controller()));
    services.runBatch();
    EXPECT_EQ(window->alerts(), QStringList{QStringLiteral("alert Refused File|big.svg: Too big.")});

    // A caller that reports the failure itself takes the issue: no alert follows.
    window->log.clear();
    controller().importFailedWithIssue(DLImportIssue(DLImportIssue::fatalLevel, QStringLiteral("Unsupported File"),
                                                     QString(), QString(), QStringLiteral("No.")));
    // Taking the issue removes it from the controller, so the alert already scheduled finds
    // nothing to show.
    ASSERT_TRUE(controller().takeIssueToAlert());
    services.runBatch();
    EXPECT_TRUE(window->alerts().isEmpty());
}

// ---- initial canvas ------------------------------------------------------------------------------

TEST_F(ImportProgressControllerTest, AFileOpenedIntoANewDocumentLeavesOnlyTheImportedCanvasesUnlessItFailedOrWasCancelled)
{
    enum class Outcome { Imported, Failed, Cancelled };
    // Every outcome gets a new document, because the mark concerns the untouched canvas a document
    // starts with. Asking for the window support again also points `window` at the new document's
    // recorder.
    for (Outcome outcome : {Outcome::Imported, Outcome::Failed, Outcome::Cancelled}) {
        SCOPED_TRACE(int(outcome));
        document = DLDocument::document();
        desk = document->selectedDesk();
        document->windowSupport();
        const auto initial = desk->canvases().front();
        // The mark is set before the import starts and acted on only when the batch ends, once it
        // is known whether anything was imported.
        controller().deleteInitialCanvasAfterImport();
        ASSERT_EQ(controller().canvasToDelete(), initial);

        auto importer = svg(QStringLiteral("drawing.svg"));
        if (outcome == Outcome::Failed)
            importer->onImport = [](FakeImporter& self) {
                self.registerImportFailure(QStringLiteral("Broken."));
                return false;
            };
        if (outcome == Outcome::Cancelled)
            importer->onImport = [this](FakeImporter&) {
                window->cancelPressed = true;
                return true;
            };
        runBatch({importer});
        ASSERT_EQ(desk->canvases().size(), 1u);
        // All three outcomes leave exactly one canvas, so the count cannot tell them apart. After
        // a success it is the imported canvas; after a failure or a cancel it is still the initial
        // one, so the document never ends up without a canvas.
        EXPECT_EQ(desk->canvases().front() == initial, outcome != Outcome::Imported);
        // The mark is dropped whatever the outcome, so that a later import cannot remove a canvas
        // the user has kept.
        EXPECT_FALSE(controller().canvasToDelete());
    }
}

TEST_F(ImportProgressControllerTest, ACanvasWithGraphicsIsNotMarkedAndAnImportIntoTheMarkedCanvasKeepsIt)
{
    auto initial = desk->canvases().front();
    runBatch({svg(QStringLiteral("a.svg"))}, initial); // fills the initial canvas
    // The canvas now holds the imported rectangle. Marking it would throw away content, so the
    // request is ignored.
    controller().deleteInitialCanvasAfterImport();
    EXPECT_FALSE(controller().canvasToDelete());

    document = DLDocument::document();
    desk = document->selectedDesk();
    document->windowSupport();
    initial = desk->canvases().front();
    // A second canvas, so the desk would not be empty even if the initial one were removed. The
    // two canvases counted below are this one and the initial one, as importing into an existing
    // canvas adds none.
    makeCanvas({10, 10});
    controller().deleteInitialCanvasAfterImport();
    runBatch({svg(QStringLiteral("b.svg"))}, initial);
    EXPECT_EQ(desk->canvases().size(), 2u);
    EXPECT_EQ(desk->canvases().front(), initial);
}

// ---- image editor and focus ----------------------------------------------------------------------

TEST_F(ImportProgressControllerTest, AnImportedImageOpensItsEditorOnceTheLastImageWinning)
{
    auto first = document->library()->addImageWithName(QStringLiteral("First"));
    auto last = document->library()->addImageWithName(QStringLiteral("Last"));
    std::vector<std::shared_ptr<DLImage>> edited;
    NRVObserver observer;
    // Only this document's requests are observed. The handler keeps each requested item, so the
    // test sees both how many editors were asked for and for which image.
    NRVNotificationCenter::addObserver(observer, QStringLiteral("DLEditLibraryItemNotification"),
                                       std::static_pointer_cast<platform::Object>(document),
                                       [&](const NRVNotification& n) {
                                           edited.push_back(
                                               n.userInfo.value(platform::Value(QStringLiteral("item"))).objectAs<DLImage>());
                                       });
    controller().importWillStartSequence(2);
    // Both images are reported within one sequence. The second replaces the first, so a batch of
    // many images does not open an editor for each.
    controller().importResultedInImage(first, true);
    controller().importResultedInImage(last, false);
    controller().importDidEndSequence();
    EXPECT_TRUE(edited.empty()); // 1/60 s later, after the sheet
    services.runBatch();
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited.front(), last);
    // A further run of the tasks brings no second request: the remembered image is used once.
    services.runBatch();
    EXPECT_EQ(edited.size(), 1u);
}

TEST_F(ImportProgressControllerTest, TheFocusGoesToTheSingleCanvasesImportedRectElseToAllImportedCanvases)
{
    controller().importWillStartSequence(1);
    // The box handed over with the finished canvas is what the view goes to, so a single import
    // shows the imported graphics and not just the canvas around them.
    auto single = importCanvases({{100, 50}}, platform::Rect(5, 6, 20, 10)).front();
    endBatch();
    ASSERT_EQ(window->focuses.size(), 1u);
    EXPECT_TRUE(window->focuses[0].onRect);
    EXPECT_EQ(window->focuses[0].canvases, std::vector<std::shared_ptr<DLCanvas>>{single});
    EXPECT_EQ(window->focuses[0].rect, platform::Rect(5, 6, 20, 10));
    EXPECT_DOUBLE_EQ(window->focuses[0].duration, 0.3);

    controller().importWillStartSequence(2);
    // With two canvases the boxes play no part: the focus takes in both canvases, in import order.
    auto pages = importCanvases({{100, 50}, {100, 50}});
    endBatch();
    ASSERT_EQ(window->focuses.size(), 2u);
    EXPECT_FALSE(window->focuses[1].onRect);
    EXPECT_EQ(window->focuses[1].canvases, pages);
    // The list is emptied after the focus, or the next batch would count these canvases among its
    // own.
    EXPECT_TRUE(controller().importedCanvases().empty());

    // A batch that imported no canvas moves the view nowhere.
    controller().importWillStartSequence(1);
    importCanvases({});
    endBatch();
    EXPECT_EQ(window->focuses.size(), 2u);
}

// ---- lifetime ------------------------------------------------------------------------------------

TEST_F(ImportProgressControllerTest, ADocumentClosedBeforeTheCleanUpRunsLeavesNothingToRun)
{
    controller().importWillStartSequence(1);
    importOne({100, 50});
    // Leaves an alert waiting besides the clean-up, so the document is closed with both still to
    // come.
    controller().importFailedWithIssue(DLImportIssue(DLImportIssue::fatalLevel, QStringLiteral("X"), QString(),
                                                     QString(), QStringLiteral("Y")));
    controller().importDidEndSequence();
    // Makes sure the clean-up really is outstanding; otherwise closing the document would prove
    // nothing.
    EXPECT_TRUE(controller().isFinishPending());
    // Ends the document with its controller and window support. The desk is released as well, and
    // `window` is cleared because it would point at a destroyed recorder. `controller()` must not
    // be called from here on, since it goes through the document.
    document.reset();
    desk.reset();
    window = nullptr;
    services.runBatch(); // the cancelled tasks run as nothing
}
