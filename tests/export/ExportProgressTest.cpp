// The export run's progress: the nested tree the callbacks build, the texts
// and fractions the progress sheet shows, the latched cancel and the
// unbalanced-call report; and the canvas thumbnail the export sheet lists.

#include "app/AppTestSupport.h"
#include "export/DLCanvasExporter.h"
#include "export/DLExportProgressController.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "platform/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records what the document asks of its progress sheet.
class ProgressSheetRecorder : public DLDocumentWindowSupport {
public:
    // One showProgress call, with text and fraction kept together so that a test can look up how
    // full the bar was when a given text appeared.
    struct Shown {
        QString text;
        double fraction;
    };
    // The recorder owns nothing: these pointers lead to members of the fixture, because the
    // recorder itself is handed over to whoever calls the factory. The fixture must therefore
    // outlive every recorder, and the factory must set all three before any call, since none of
    // the overrides checks for null.
    std::vector<Shown>* shown = nullptr;
    int* hides = nullptr;
    // Answers of progressDidClickCancel, in order; false once used up.
    std::vector<bool>* cancelAnswers = nullptr;

    void showProgress(const QString& text, double fraction) override { shown->push_back({text, fraction}); }
    void hideProgress() override { ++*hides; }
    bool progressDidClickCancel() override
    {
        // front() and erase() on an empty vector are undefined, so running out of answers has to
        // be handled first. It counts as "not cancelled", which lets tests that never fill the
        // list run to their end.
        if (cancelAnswers->empty())
            return false;
        const bool answer = cancelAnswers->front();
        cancelAnswers->erase(cancelAnswers->begin());
        return answer;
    }
};

class ExportProgressTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Installed before newDocument(), so the document gets a recorder at whatever moment it
        // asks for its window support. The lambda captures this, which is why TearDown has to take
        // the factory out again.
        DLDocumentWindowSupport::setFactory([this](DLDocument&) {
            auto support = std::make_unique<ProgressSheetRecorder>();
            support->shown = &shown;
            support->hides = &hides;
            support->cancelAnswers = &cancelAnswers;
            return support;
        });
        document = newDocument();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the fixture's hold on the document goes first, while the lists its
        // recorder writes to still exist. Then the factory is cleared, as a document created later
        // would otherwise call into a destroyed fixture.
        document.reset();
        DLDocumentWindowSupport::setFactory({});
        DocumentTest::TearDown();
    }
    // The texts in the order shown, with neighbouring repeats merged: ten frames under "Exporting
    // Spinner" give one entry. A text that returns after a different one is listed again, so a
    // jump back between canvases would still be seen.
    QStringList texts() const
    {
        QStringList list;
        for (const auto& each : shown)
            if (list.isEmpty() || list.last() != each.text)
                list << each.text;
        return list;
    }

    std::vector<ProgressSheetRecorder::Shown> shown;
    int hides = 0;
    std::vector<bool> cancelAnswers;
    std::shared_ptr<DLDocument> document;
};

// What an export of two canvases reports: one PNG exporter (one frame) and
// one sequence of 10 frames.
void generateTwoCanvases(DLExportProgressController& progress, double* fractionAfterGenerating)
{
    // The will/did calls nest: resources, then canvas, then exporter, then frames. Each level has
    // to be closed before its parent is, and the counts passed here must match the calls that
    // follow.
    progress.willGenerateResourcesWithCanvases(2);
    progress.willExportCanvasOfName(QStringLiteral("Icon"), 1);
    progress.willUseExporterWithFrames(1);
    progress.didGenerateFrameWithinExporter();
    progress.didEndUsingExporter();
    progress.didEndExportingCanvas();
    progress.willExportCanvasOfName(QStringLiteral("Spinner"), 1);
    // Ten frames against one for the first canvas, so the test can tell a bar that weighs canvases
    // equally from one that counts frames.
    progress.willUseExporterWithFrames(10);
    for (int frame = 0; frame < 10; ++frame)
        progress.didGenerateFrameWithinExporter();
    progress.didEndUsingExporter();
    progress.didEndExportingCanvas();
    progress.didEndGeneratingResources();
    *fractionAfterGenerating = progress.rootProgress()->progress();
}

TEST_F(ExportProgressTest, MakingTheFilesFillsHalfTheBarThenSavingTheRest)
{
    DLExportProgressController progress(document);
    double fraction = -1;
    generateTwoCanvases(progress, &fraction);
    EXPECT_DOUBLE_EQ(fraction, 0.5);
    progress.willSaveResources(11);
    for (int file = 0; file < 11; ++file)
        progress.didSaveResource();
    progress.didEndSavingResources();

    // The leading empty text is what the sheet shows before the first canvas is named.
    EXPECT_EQ(texts(), (QStringList{QString(), QStringLiteral("Exporting Icon"), QStringLiteral("Exporting Spinner"),
                                    QStringLiteral("Saving files")}));
    ASSERT_FALSE(shown.empty());
    EXPECT_DOUBLE_EQ(shown.back().fraction, 1.0);
    // The bar never goes back.
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i].fraction, shown[i - 1].fraction) << i;
    // The first canvas is one of two: its end puts the making half at a half.
    const auto spinner = std::find_if(shown.begin(), shown.end(),
                                      [](const auto& s) { return s.text == QStringLiteral("Exporting Spinner"); });
    // Has to stop the test here, because the next line dereferences the iterator. find_if gives
    // the first entry with this text, so its fraction is the one at the moment the second canvas
    // starts.
    ASSERT_NE(spinner, shown.end());
    // One of two canvases done in a half worth 0.5 gives 0.25, although only 1 of the 11 frames
    // has been made by then.
    EXPECT_DOUBLE_EQ(spinner->fraction, 0.25);
    // One hide for both phases: the sheet stays up between making the files and saving them.
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(progress.rootProgress()->isFinished());
}

TEST_F(ExportProgressTest, CancelStaysLatchedWhateverTheSheetSaysLater)
{
    DLExportProgressController progress(document);
    // Two answers more than the test should use up. The first two calls take false and true; if a
    // later call still asked the sheet, it would get false and shorten the list below the two
    // checked at the end.
    cancelAnswers = {false, true, false, false};
    EXPECT_FALSE(progress.exportShouldCancel());
    EXPECT_TRUE(progress.exportShouldCancel());
    // The sheet's own state is reset (shown again): the run stays cancelled.
    EXPECT_TRUE(progress.exportShouldCancel());
    EXPECT_TRUE(progress.exportShouldCancel());
    EXPECT_EQ(cancelAnswers.size(), 2u) << "once latched the sheet is not asked again";
}

TEST_F(ExportProgressTest, UnbalancedCallsAreReportedAndTheSheetStillGoes)
{
    DLExportProgressController progress(document);
    // A balanced saving phase on its own, without a generating phase before it, already hides the
    // sheet once. The extra didEnd call below then has no partner.
    progress.willSaveResources(1);
    progress.didSaveResource();
    progress.didEndSavingResources();
    ASSERT_EQ(hides, 1);
    testsupport::LogCapture log;
    {
        // The scope covers just the unmatched call, so a soft assertion raised elsewhere in the
        // test is not expected. The log capture sits outside it and can still be read afterwards.
        testsupport::ExpectSoftAssertions expected;
        progress.didEndSavingResources();
    }
    EXPECT_EQ(hides, 2);
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_TRUE(log.lines.last().contains(QStringLiteral("unballanced will/did pairs")));
}

class ExportRunTest : public ExportProgressTest {
protected:
    void SetUp() override
    {
        ExportProgressTest::SetUp();
        // A fatal check, since each export of these tests writes into this folder.
        ASSERT_TRUE(m_out.isValid());
        folder = QUrl::fromLocalFile(m_out.path());
        first = document->allCanvases().front();
        first->setName(QStringLiteral("Icon"));
        first->setSize(platform::Size(8, 8));
        second = document->selectedDesk()->addCanvasWithSize(platform::Size(6, 6), platform::Point(100, 0));
        second->setName(QStringLiteral("Badge"));
        document->undoManager().endAutomaticGrouping();
        // Drops anything shown while the canvases were set up, so that the tests see only the
        // texts of their own run. The count of hides is not reset; the tests rely on it still
        // being 0.
        shown.clear();
    }
    QTemporaryDir m_out;
    QUrl folder;
    std::shared_ptr<DLCanvas> first;
    std::shared_ptr<DLCanvas> second;
};

TEST_F(ExportRunTest, EachRunHasItsOwnProgressShownAndHidden)
{
    platform::Error error;
    ASSERT_TRUE(document->exportImagesWithDestinationURL(folder, &error)) << error.localizedFailureReason.toStdString();
    // Holding the first controller keeps it alive through the second run. The pointer comparison
    // below therefore cannot be misled by a new controller placed at a freed address.
    const auto firstRun = document->exportProgressController();
    ASSERT_TRUE(std::dynamic_pointer_cast<DLExportProgressController>(firstRun));
    // QDir sorts by name, so the list does not tell which canvas was exported first.
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files), (QStringList{"Badge.png", "Icon.png"}));
    const QStringList runTexts = texts();
    ASSERT_FALSE(runTexts.isEmpty());
    EXPECT_TRUE(runTexts.contains(QStringLiteral("Exporting Icon")));
    EXPECT_TRUE(runTexts.contains(QStringLiteral("Exporting Badge")));
    EXPECT_EQ(runTexts.last(), QStringLiteral("Saving files"));
    EXPECT_DOUBLE_EQ(shown.back().fraction, 1.0);
    EXPECT_EQ(hides, 1);

    ASSERT_TRUE(document->exportImagesWithDestinationURL(folder, &error));
    EXPECT_NE(document->exportProgressController(), firstRun);
    EXPECT_EQ(hides, 2);
}

TEST_F(ExportRunTest, ACancelledRunStopsMakingCanvasesAndTheSheetGoes)
{
    // Asked before the first canvas's exporter: cancelled there.
    cancelAnswers = {false, true};
    platform::Error error;
    EXPECT_FALSE(document->exportImagesWithDestinationURL(folder, &error));
    EXPECT_EQ(error.localizedDescription, QStringLiteral("The export was cancelled."));
    // Not even the canvas that was announced before the cancel leaves a file behind.
    EXPECT_TRUE(QDir(m_out.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(hides, 1);
    const QStringList runTexts = texts();
    // The sum is checked instead of one name, so the test does not depend on which canvas comes
    // first.
    EXPECT_EQ(runTexts.count(QStringLiteral("Exporting Icon")) + runTexts.count(QStringLiteral("Exporting Badge")), 1)
        << "no canvas is made after the cancel";
}

TEST_F(ExportRunTest, TheThumbnailFitsTheCanvasIntoFortyByEighteenAndIsKeptUntilAChange)
{
    // The tighter side sets the scale: min(40 / 80, 18 / 18) = 0.5, which makes 80 × 18 into 40 ×
    // 9.
    first->setSize(platform::Size(80, 18));
    const platform::Bitmap wide = first->thumbnail();
    EXPECT_EQ(wide.width(), 40);
    EXPECT_EQ(wide.height(), 9);
    // Equal addresses mean both bitmaps share one pixel buffer, so the second call did not draw
    // again. Comparing pixels would not show that.
    EXPECT_EQ(first->thumbnail().constBits(), wide.constBits()) << "kept";
    // Now the height decides: min(40 / 9, 18 / 36) = 0.5 gives 4.5 × 18. The new size also has to
    // drop the kept bitmap, or the 40 × 9 one would come back.
    first->setSize(platform::Size(9, 36));
    const platform::Bitmap tall = first->thumbnail();
    EXPECT_EQ(tall.width(), 5);  // 4.5 rounded up
    EXPECT_EQ(tall.height(), 18);
}

} // namespace
