// The multipage importer: one canvas per page, titles and progress per page,
// and an empty or cancelled document undone as a whole.

#include "support/ImporterTestSupport.h"

#include "foundation/DLProgress.h"
#include "import/DLMultipageImporter.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"

#include <gtest/gtest.h>

using namespace importertest;

namespace {

// A document of `pages` pages without any parsing behind it. Each page adds one 10 by 10
// rectangle, so a test can tell from a canvas's graphics how many pages went into it, and records
// its index and the progress title shown at that moment.
class FakePages : public DLMultipageImporter {
public:
    using DLMultipageImporter::DLMultipageImporter;
    qsizetype pages = 3;
    std::vector<qsizetype> imported;
    std::vector<QString> titlesWhileImporting;
    // Runs last in a page, after the records and the rectangle. A test uses it to cancel or throw
    // in the middle of a document; left empty, pages simply succeed.
    std::function<void(qsizetype)> duringPage;

    qsizetype numberOfPages() const override { return pages; }
    platform::Size size() const override { return {100, 50}; }
    bool importPageAtIndex(qsizetype index) override
    {
        // Recorded before `duringPage` can throw, so a page that fails still appears in
        // `imported`.
        imported.push_back(index);
        titlesWhileImporting.push_back(mainProgress()->title());
        addGraphicToCanvas(createRectangleWithBounds(platform::Rect(0, 0, 10, 10), 0));
        if (duringPage)
            duringPage(index);
        return true;
    }
};

class ImporterMultipage : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = DLDocument::document();
        desk = document->selectedDesk();
    }

    std::shared_ptr<FakePages> pages(qsizetype count)
    {
        auto importer = std::make_shared<FakePages>("x", QStringLiteral("com.adobe.pdf"), document);
        importer->pages = count;
        importer->setTitle(QStringLiteral("doc.pdf"));
        return importer;
    }

    // Starting the importers does not finish them: the outcome can be checked only after
    // `runBatch` has worked through the scheduled tasks.
    void run(const std::shared_ptr<FakePages>& importer, const std::shared_ptr<DLCanvas>& preferred = nullptr)
    {
        ASSERT_TRUE(DLImporter::runImporters({importer}, preferred, {5, 5}, &delegate));
        services.runBatch();
    }

    // Declared first and so destroyed last: the document and the desk go away while the services
    // still exist.
    BatchServices services;
    RecordingDelegate delegate;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
};

} // namespace

TEST_F(ImporterMultipage, EveryPageGetsATitledCanvasAndAProgressTitle)
{
    auto importer = pages(3);
    EXPECT_EQ(importer->titleForPageAtIndex(1), QStringLiteral("doc.pdf (Page 2)"));
    run(importer);
    // The document starts with one canvas, which stays at index 0, so pages 1 to 3 are at indexes
    // 1 to 3.
    ASSERT_EQ(desk->canvases().size(), 4u);
    EXPECT_EQ(desk->canvases()[1]->name(), QStringLiteral("doc.pdf (Page 1) Canvas"));
    EXPECT_EQ(desk->canvases()[3]->name(), QStringLiteral("doc.pdf (Page 3) Canvas"));
    EXPECT_EQ(importer->titlesWhileImporting[1], QStringLiteral("doc.pdf (Page 2 of 3)"));
    // All canvases are announced before the first page is imported.
    EXPECT_EQ(delegate.messages.mid(1, 4), QStringList({"begin PDF|doc.pdf", "created", "created", "created"}));
    EXPECT_EQ(delegate.finishedCanvases.size(), 3u);
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Import"));

    // The page part stands alone when there is no title, and the title stands alone when there is
    // only one page.
    auto untitled = pages(2);
    untitled->setTitle(QString());
    EXPECT_EQ(untitled->titleForPageAtIndex(0), QStringLiteral("Page 1"));
    EXPECT_EQ(pages(1)->titleForPageAtIndex(0), QStringLiteral("doc.pdf"));
}

TEST_F(ImporterMultipage, OnePageGoesIntoTheCallersCanvasTwoMakeCanvasesOfTheirOwn)
{
    auto canvas = desk->canvases().front();
    canvas->setSize({200, 200});
    run(pages(1), canvas);
    EXPECT_EQ(desk->canvases().size(), 1u);
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);

    // The same canvas is offered again, but two pages do not share it: 1 + 2 canvases are on the
    // desk, and the offered one still holds just the rectangle of the first run.
    run(pages(2), canvas);
    EXPECT_EQ(desk->canvases().size(), 3u);
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
}

TEST_F(ImporterMultipage, CancellingInPageTwoOfFiveFinishesThatPageAndUndoesEverything)
{
    auto importer = pages(5);
    importer->duringPage = [this](qsizetype index) {
        // Index 1 is page 2. The cancel is set for the next question after this point, so the page
        // already under way is completed and page 3 never starts.
        if (index == 1)
            delegate.cancelAtQuestion = delegate.questions + 1;
    };
    run(importer);
    EXPECT_EQ(importer->imported, (std::vector<qsizetype>{0, 1}));
    EXPECT_EQ(delegate.finishedCanvases.size(), 2u) << "page 2's canvas was finished";
    EXPECT_TRUE(delegate.messages.contains(QStringLiteral("cancelled")));
    EXPECT_EQ(desk->canvases().size(), 1u);
    // The undone import must not remain as a redo step, or the user could bring back a cancelled
    // import.
    EXPECT_FALSE(document->undoManager().canRedo());
}

TEST_F(ImporterMultipage, NoPagesFailsTheImportAsAnEmptyDocument)
{
    // An import that yields no page is a failure with its reason, never an
    // empty success.
    run(pages(0));
    EXPECT_TRUE(delegate.finishedIssues.empty());
    ASSERT_EQ(delegate.failedIssues.size(), 1u);
    const DLImportIssue& issue = delegate.failedIssues[0];
    EXPECT_EQ(issue.type(), QStringLiteral("Empty Document"));
    EXPECT_EQ(issue.subject(), QStringLiteral("doc.pdf"));
    EXPECT_EQ(issue.message(), QStringLiteral("Document is empty."));
    EXPECT_TRUE(issue.isFatal());
    EXPECT_EQ(desk->canvases().size(), 1u);
    EXPECT_FALSE(document->undoManager().canRedo());
}

TEST_F(ImporterMultipage, AFailingPageDoesNotStopTheOthersButUndoesAll)
{
    auto importer = pages(3);
    importer->duringPage = [](qsizetype index) {
        // Thrown after the rectangle was added, so there is page content to take back. The text
        // "bad page" does not reach the issue, which carries a general message instead.
        if (index == 1)
            throw std::runtime_error("bad page");
    };
    run(importer);
    EXPECT_EQ(importer->imported, (std::vector<qsizetype>{0, 1, 2}));
    ASSERT_EQ(delegate.failedIssues.size(), 1u);
    EXPECT_EQ(delegate.failedIssues[0].message(), QStringLiteral("Unexpected error happened."));
    EXPECT_EQ(desk->canvases().size(), 1u);
}
