// The document's export commands and the writer: paths stay inside the chosen
// folder, what cannot be made stops the export before anything is generated,
// and the listener hears the progress.

#include "app/AppTestSupport.h"
#include "export/DLCanvasExporter.h"
#include "export/DLCanvasExporterSequenceGIF.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/Error.h"
#include "support/TestSupport.h"
#include "platform/ImageCodecs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives files under the given paths for every canvas.
class PathsExporter : public DLCanvasExporterPNG {
public:
    using DLCanvasExporter::resourcesForCanvas;
    // The tests create this class directly, not through exporterWithSuffix, so the constructor has
    // to set the three fields itself.
    PathsExporter() { initWithSuffix(QString(), 1, 0); }
    QStringList paths;
    // Counts the calls that make files. A test that expects a refusal checks that it is still
    // zero.
    mutable int generated = 0;
    // The announced paths and the keys of the generated files come from the same list, so the
    // names checked beforehand are the names written later.
    QStringList urlsForCanvas(DLCanvas&) const override { return paths; }
    DLExportedResources resourcesForCanvas(DLCanvas&, DLDocumentRenderer*,
                                           const platform::ValueDictionary&) const override
    {
        ++generated;
        DLExportedResources files;
        // Each file holds its own path as its contents, so a test can read a file back and know
        // that the right data landed under the right name.
        for (const QString& path : paths)
            files[path] = path.toUtf8();
        return files;
    }
};

class Listener : public DLCanvasExporterDelegate {
public:
    QStringList calls;
    // A negative value means never cancel. Otherwise exportShouldCancel answers true once that
    // many files have been reported as saved; with 1, the first file passes and the next question
    // stops the export.
    int cancelAfterSaves = -1;
    int saves = 0;
    void willGenerateResourcesWithCanvases(quint64 n) override { calls << QStringLiteral("generate %1").arg(n); }
    void willExportCanvasOfName(const QString&, quint64) override { calls << QStringLiteral("canvas"); }
    // The callbacks for single exporters and frames record nothing, which keeps the expected lists
    // down to canvases and saving.
    void willUseExporterWithFrames(quint64) override {}
    void didGenerateFrameWithinExporter() override {}
    void didEndUsingExporter() override {}
    void didEndExportingCanvas() override { calls << QStringLiteral("end canvas"); }
    void didEndGeneratingResources() override { calls << QStringLiteral("end generate"); }
    void willSaveResources(quint64 n) override { calls << QStringLiteral("save %1").arg(n); }
    void didSaveResource() override
    {
        ++saves;
        calls << QStringLiteral("saved");
    }
    void didEndSavingResources() override { calls << QStringLiteral("end save"); }
    bool exportShouldCancel() override { return cancelAfterSaves >= 0 && saves >= cancelAfterSaves; }
};

class DocumentExportTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(m_out.isValid());
        // The target is a folder inside the temporary one, so a test can keep other things beside
        // it and can check that the target itself is empty.
        folder = QUrl::fromLocalFile(m_out.filePath(QStringLiteral("out")));
        ASSERT_TRUE(QDir(m_out.path()).mkdir(QStringLiteral("out")));
        document = newDocument();
        canvas = document->allCanvases().front();
        // Later numbers rest on this size: scale 2 gives an image 20 pixels wide, and the vector
        // drawable has a width of 10dp.
        canvas->setSize(platform::Size(10, 10));
        // The sender is shared by all documents and captures this fixture, so it must not outlive
        // the test. TearDown clears it.
        DLDocument::setUsageEventSender([this](const QString& name, const platform::ValueDictionary& data) {
            events.emplace_back(name, data);
        });
    }
    void TearDown() override
    {
        // Both hooks are static and would otherwise carry over into the next test, holding a
        // pointer to this fixture or a reference to a listener on a finished test's stack. They
        // are cleared before the base class tears down its part.
        DLDocument::setUsageEventSender(nullptr);
        DLDocument::setExportProgressFactory(nullptr);
        DocumentTest::TearDown();
    }
    // Replaces all exporters of the canvas with a single one, so an export writes exactly the
    // given paths, and hands it back so that the test can read its counter.
    std::shared_ptr<PathsExporter> givePaths(const QStringList& paths)
    {
        auto exporter = std::make_shared<PathsExporter>();
        exporter->paths = paths;
        canvas->setExporters({exporter});
        return exporter;
    }
    QString out(const QString& path) const { return QDir(folder.toLocalFile()).filePath(path); }
    // Every export run of the test reports to the listener.
    void listenTo(Listener& listener)
    {
        // The listener lives on the test's stack, so the shared pointer gets a deleter that does
        // nothing; the usual one would delete an object that was never allocated with new. The
        // listener must outlive every export that the test starts.
        DLDocument::setExportProgressFactory([&listener](const std::shared_ptr<DLDocument>&) {
            return std::shared_ptr<DLCanvasExporterDelegate>(&listener, [](auto*) {});
        });
    }
    // Looks only at the latest event. If there is none, or if it has another name than
    // "export_images", the answer is an empty value.
    platform::Value lastEventValue(const QString& key) const
    {
        if (events.empty() || events.back().first != QStringLiteral("export_images"))
            return {};
        return events.back().second.value(platform::Value(key));
    }

    std::vector<std::pair<QString, platform::ValueDictionary>> events;
    // Removes the folder and its contents when the fixture is destroyed, so files written by a
    // test need no clean-up of their own.
    QTemporaryDir m_out;
    QUrl folder;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

} // namespace

TEST_F(DocumentExportTest, PathsThatLeaveTheFolderAreRefusedBeforeAnythingIsGenerated)
{
    // Covers a climb out of the folder, an absolute path, a climb hidden behind a first component,
    // a "." component, an empty component and an empty path. Even "./x.png" and "a//x.png" are
    // refused, though they would end up inside the folder.
    for (const QString& bad : {QStringLiteral("../../x.png"), QStringLiteral("/tmp/x.png"), QStringLiteral("a/../../x"),
                               QStringLiteral("./x.png"), QStringLiteral("a//x.png"), QString()}) {
        SCOPED_TRACE(bad.toStdString());
        // The good path comes first. With one bad path in the list the whole export is refused, so
        // "fine.png" must not appear either.
        const auto exporter = givePaths({QStringLiteral("fine.png"), bad});
        platform::Error error;
        EXPECT_FALSE(document->exportImagesWithDestinationURL(folder, &error));
        EXPECT_EQ(error.localizedDescription, QStringLiteral("Unable to create file."));
        EXPECT_EQ(exporter->generated, 0);
        EXPECT_TRUE(QDir(folder.toLocalFile()).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(m_out.filePath(QStringLiteral("x.png"))));
}

TEST_F(DocumentExportTest, AFolderLinkThatLeadsOutsideIsNeverWrittenThrough)
{
    QTemporaryDir elsewhere;
    // As text, "link/x.png" stays inside the folder. Only following the link shows that it leads
    // to the other directory, so a check of the path's components alone would let it pass.
    ASSERT_TRUE(QFile::link(elsewhere.path(), out(QStringLiteral("link"))));
    givePaths({QStringLiteral("link/x.png")});
    platform::Error error;
    EXPECT_FALSE(document->exportImagesWithDestinationURL(folder, &error));
    EXPECT_EQ(error.localizedDescription, QStringLiteral("Unable to create file."));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(DocumentExportTest, OneFolderComponentIsCreatedAndAPlainNameCreatesNone)
{
    givePaths({QStringLiteral("icons/Canvas.png"), QStringLiteral("Canvas@2x.png")});
    Listener listener;
    listenTo(listener);
    platform::Error error;
    ASSERT_TRUE(document->exportImagesWithDestinationURL(folder, &error)) << error.localizedFailureReason.toStdString();
    QFile file(out(QStringLiteral("icons/Canvas.png")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("icons/Canvas.png"));
    // The first path needs the folder "icons"; the second has no folder component and must not
    // cause another to be made.
    EXPECT_EQ(QDir(folder.toLocalFile()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"icons"});
    EXPECT_EQ(document->lastExportURL(), folder);
    EXPECT_FALSE(document->lastExportWasLooksmith());
    // One canvas is announced, but two files are saved, so the two counts measure different
    // things. All generating ends before the first file is saved.
    EXPECT_EQ(listener.calls, (QStringList{"generate 1", "canvas", "end canvas", "end generate", "save 2", "saved",
                                           "saved", "end save"}));
    EXPECT_EQ(lastEventValue(QStringLiteral("numberOfImages")).toInteger(), 2);
}

TEST_F(DocumentExportTest, CancellingStopsBeforeTheNextFile)
{
    givePaths({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
    Listener listener;
    // After "a.png" the listener has counted one save and answers yes to the next question, so
    // "b.png" and "c.png" are never written.
    listener.cancelAfterSaves = 1;
    listenTo(listener);
    platform::Error error;
    EXPECT_FALSE(document->exportImagesWithDestinationURL(folder, &error));
    EXPECT_EQ(QDir(folder.toLocalFile()).entryList(QDir::Files), QStringList{"a.png"}) << "what was written stays";
    ASSERT_FALSE(listener.calls.isEmpty());
    // Saving is closed for the listener even after a cancel, so a progress display that opened
    // with the saving always gets its end.
    EXPECT_EQ(listener.calls.last(), QStringLiteral("end save"));
}

TEST_F(DocumentExportTest, NoExportedCanvasWritesNothingAndCountsNoImages)
{
    canvas->setIsExported(false);
    platform::Error error;
    // Having nothing to export counts as a failure with its own message, and a usage event with
    // zero images is still expected.
    EXPECT_FALSE(document->exportImagesWithDestinationURL(folder, &error));
    EXPECT_EQ(error.localizedDescription, QStringLiteral("Nothing was exported."));
    EXPECT_TRUE(QDir(folder.toLocalFile()).isEmpty());
    EXPECT_EQ(lastEventValue(QStringLiteral("numberOfImages")).toInteger(), 0);
}

TEST_F(DocumentExportTest, WhatCannotBeMadeStopsTheExportAtItsFirstFile)
{
    struct Case {
        const char* what;
        DLCanvasExporterPtr exporter;
        const char* file;
    };
    canvas->setName(QStringLiteral("Huge"));
    // 40000 as a width is beyond the 32767 pixels that cairo allows for a side. Scale 1700 makes
    // 17000 pixels a side, which cairo would accept, but 17000 * 17000 is 289 million pixels, so
    // the limit on the total has to catch it. Size 0 leaves no pixels, and size type 3 is not one
    // of the known types 0 to 2.
    std::vector<Case> cases = {
        {"a side past cairo's bound", DLCanvasExporterPNG::exporterWithSuffix(QString(), 40000, 1), "Huge.png"},
        {"more pixels than allowed", DLCanvasExporterPNG::exporterWithSuffix(QString(), 1700, 0), "Huge.png"},
        {"an empty bitmap", DLCanvasExporterGIF::exporterWithSuffix(QString(), 0, 0), "Huge.gif"},
        {"an unknown size type", DLCanvasExporterTIFF::exporterWithSuffix(QStringLiteral("_t"), 2, 3), "Huge_t.tiff"},
    };
    // Sequences: a frame count past the bound is refused under the first
    // file before a single name past it is made, and so are frames that
    // cannot be drawn and an animation without frames.
    auto n = document->library()->addVariableWithName(QStringLiteral("n"), DLVariable::KindNumber);
    n->setUsage(DLLibraryItem::UsageParameter);
    // Frames are numbered from 0 and the number follows the canvas name, so the first file is
    // "Huge0.png". With a suffix it is "Huge0_s.png", as in the last case.
    cases.push_back({"a million frames", DLCanvasExporterSequence::exporterWithSuffix(QString(), 1, 0, n, 0, 1,
                                                                                      1000000, 0),
                     "Huge0.png"});
    // An animation puts its frames into one file, so the name carries no number however many
    // frames are asked for.
    cases.push_back({"an animation past the frame bound",
                     DLCanvasExporterSequenceGIF::exporterWithSuffix(QString(), 1, 0, n, 0, 1, 10001, 0), "Huge.gif"});
    cases.push_back({"an animation without frames",
                     DLCanvasExporterSequenceGIF::exporterWithSuffix(QString(), 1, 0, n, 0, 1, 0, 0), "Huge.gif"});
    cases.push_back({"frames past cairo's bound",
                     DLCanvasExporterSequence::exporterWithSuffix(QStringLiteral("_s"), 40000, 1, n, 0, 1, 2, 0),
                     "Huge0_s.png"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The "_ok" exporter could be written by itself. The folder staying empty therefore shows
        // that one impossible exporter stops the whole export before the good one is made.
        canvas->setExporters({DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("_ok"), 1, 0), c.exporter});
        platform::Error error;
        EXPECT_FALSE(document->exportImagesWithDestinationURL(folder, &error));
        EXPECT_EQ(error.localizedDescription, QStringLiteral("Unable to create file."));
        // The reason has to name the file concerned, which tells the user which of the exporters
        // to change.
        EXPECT_TRUE(error.localizedFailureReason.contains(QLatin1String(c.file))) << error.localizedFailureReason.toStdString();
        EXPECT_TRUE(QDir(folder.toLocalFile()).isEmpty()) << "nothing was generated or written";
        // The stored exporter is left as it is.
        EXPECT_TRUE(canvas->exporters().contains(c.exporter.get()));
    }
}

TEST_F(DocumentExportTest, RealImagesAreWrittenUnderTheirNames)
{
    canvas->setName(QStringLiteral("Icon"));
    canvas->setExporters({DLCanvasExporterPNG::exporterWithSuffix(QString(), 1, 0),
                          DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("@2x"), 2, 0),
                          DLCanvasExporterPDF::exporterWithSuffix(QString(), 1, 0)});
    platform::Error error;
    ASSERT_TRUE(document->exportImagesWithDestinationURL(folder, &error)) << error.localizedFailureReason.toStdString();
    // Sorted by name, so the check does not depend on the order in which the files were written.
    EXPECT_EQ(QDir(folder.toLocalFile()).entryList(QDir::Files, QDir::Name),
              (QStringList{"Icon.pdf", "Icon.png", "Icon@2x.png"}));
    // Reads the file back as an image, so that the content is checked and not just the name: 10
    // points at scale 2 make 20 pixels.
    const auto retina = platform::readImageFile(out(QStringLiteral("Icon@2x.png")));
    ASSERT_TRUE(retina);
    EXPECT_EQ(retina->bitmap.width(), 20);
}

// The vector-drawable exporter writes the engine's document under the
// canvas name's lower-cased identifier and its suffix; xmllint reads it.
TEST_F(DocumentExportTest, VectorDrawablesAreWrittenAsXML)
{
    canvas->setName(QStringLiteral("My Icon 2"));
    canvas->setExporters({DLCanvasExporterVectorDrawables::exporterWithSuffix(QStringLiteral("_large"), 1, 0)});
    platform::Error error;
    ASSERT_TRUE(document->exportImagesWithDestinationURL(folder, &error)) << error.localizedFailureReason.toStdString();
    // Spaces become underscores and letters are lower-cased, so "My Icon 2" gives "my_icon_2";
    // then come the suffix "_large" and ".xml". The name as typed survives only in the comment
    // inside the document.
    EXPECT_EQ(QDir(folder.toLocalFile()).entryList(QDir::Files), QStringList{"my_icon_2_large.xml"});
    QFile written(out(QStringLiteral("my_icon_2_large.xml")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<!-- My Icon 2 -->"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("android:width=\"10dp\""))) << text.toStdString();
    // The checks above need no outside program; only the rest of the test depends on xmllint.
    DL_REQUIRE_PROGRAM("xmllint");
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), out(QStringLiteral("my_icon_2_large.xml"))});
    // The exit code means something only once the process has ended, so the test stops if that
    // takes more than a minute. xmllint ends with a code other than 0 when the document is not
    // well formed, and its messages are shown with the failure.
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
}

TEST(DocumentExportQuestions, ReplaceQuestionListsUpToFourPathsThenCounts)
{
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/exports"));
    // The caller supplies the existing paths, and the question is built from that list alone, so
    // "/exports" need not exist. One path gives the singular title and wording.
    auto [one, oneText] = DLDocument::replaceQuestionForExistingPaths({"a.png"}, folder);
    EXPECT_EQ(one, QStringLiteral("The file already exists."));
    EXPECT_EQ(oneText, QStringLiteral("The file “a.png” already exists in directory “/exports”. Do you want to replace it?"));
    auto [four, fourText] = DLDocument::replaceQuestionForExistingPaths({"a", "b", "c", "d"}, folder);
    EXPECT_EQ(four, QStringLiteral("Files already exist."));
    EXPECT_EQ(fourText, QStringLiteral("The files “a”, “b”, “c”, “d” already exist in directory “/exports”. Do you want "
                                       "to replace them?"));
    // A fifth path switches from listing to counting: no name appears any more and the number
    // moves into the question.
    auto [five, fiveText] = DLDocument::replaceQuestionForExistingPaths({"a", "b", "c", "d", "e"}, folder);
    EXPECT_EQ(fiveText, QStringLiteral("The files already exist in directory “/exports”. Do you want to replace 5 files?"));
}
