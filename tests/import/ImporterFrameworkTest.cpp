// The importer registry, the batch run, issues and progress phases, and the
// checks on outside files before anything is read.

#include "support/ImporterTestSupport.h"

#include "foundation/DLProgress.h"
#include "import/DLImportLimits.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/document/DLUndoManager.h"
#include "platform/Pasteboard.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>

using namespace importertest;

namespace {

// Runs the importer entry points against fake importer classes, so that type selection, the batch
// run, issue reports and file checks are tested without parsing a real format. The fixture puts
// the fakes in the registry, and an entry point that accepts its input leaves the importers it
// made in madeImporters(). A test gives those fakes their behaviour through onSetup and onImport
// and then calls services.runBatch(), since the imports do not run before that. The delegate
// records what the run reports, while the document's canvases and undo steps show what stayed. The
// tests without the fixture work directly on issue values and progress phases.
const QString kPDF = QStringLiteral("com.adobe.pdf");
const QString kTIFF = QStringLiteral("public.tiff");
const QString kSVG = QStringLiteral("public.svg-image");

// Matches exact identifiers only. The fake image place needs this because its own type,
// public.image, is broader than the formats it should take: public.tiff passes, while
// public.svg-image is not in the list and stays with the SVG place.
bool isBitmapType(const QString& type)
{
    static const QStringList readable = {QStringLiteral("public.png"), QStringLiteral("public.jpeg"),
                                         QStringLiteral("public.tiff"), QStringLiteral("com.compuserve.gif"),
                                         QStringLiteral("com.microsoft.bmp")};
    return readable.contains(type);
}

// Fakes in the places of the PDF, SVG, swatch and bitmap classes; the other
// places empty.
struct FakeRegistry {
    // The vacant places matter to the tests that compare whole type lists, such as
    // supportedBaseUTIs(): a class left in one of them could add its own type to the answer.
    VacantPlace psd{DLImporterPlace::PSD};
    VacantPlace eps{DLImporterPlace::EPS};
    VacantPlace exchange{DLImporterPlace::AdobeSwatchExchange};
    VacantPlace colorList{DLImporterPlace::AppleColorList};
    // The list of names holds the families the fake belongs to. Standing under DLMultipageImporter
    // as well as DLImporter is what lets that family accept PDF while it refuses SVG.
    FakePlace pdf{DLImporterPlace::PDF, QStringLiteral("DLPDFImporter"),
                  {QStringLiteral("DLMultipageImporter"), QStringLiteral("DLImporter")}, kPDF};
    FakePlace svg{DLImporterPlace::SVG, QStringLiteral("DLSVGImporter"), {QStringLiteral("DLImporter")}, kSVG};
    // The only fake under DLColorImporter, so that family supports just this type besides file
    // URLs.
    FakePlace aco{DLImporterPlace::AdobeColor, QStringLiteral("DLAdobeColorImporter"),
                  {QStringLiteral("DLColorImporter"), QStringLiteral("DLImporter")},
                  QStringLiteral("dyn.ah62d4rv4ge80c25t")};
    // The type and the predicate do different jobs: public.image is what the place shows in the
    // list of base types, while isBitmapType decides whether a concrete type is supported.
    FakePlace image{DLImporterPlace::Image, QStringLiteral("DLImageImporter"), {QStringLiteral("DLImporter")},
                    QStringLiteral("public.image"), isBitmapType};
};

// GoogleTest builds a new object of this class for each test, so the folder, the document and the
// delegate's records start afresh. The fake places are members, which keeps them registered for
// the whole test body.
class ImporterFramework : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Members are constructed before SetUp runs, so the services and the fake places already
        // exist when the document is made.
        document = DLDocument::document();
        desk = document->selectedDesk();
    }

    // Returns the full path of a new file in the fixture's temporary folder, which is deleted with
    // the fixture. The QFile closes in its destructor, so the bytes are written out before the
    // caller can use the path. A failed open is recorded as a test failure but does not stop the
    // test.
    QString writeFile(const QString& name, const QByteArray& contents)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    // A fake importer that adds one rectangle to its current canvas.
    static bool addRectangle(FakeImporter& importer)
    {
        auto rectangle = importer.createRectangleWithBounds(platform::Rect(0, 0, 20, 10), 0);
        importer.addGraphicToCanvas(rectangle);
        // True reports success. Tests that need a rollback call this function for its change to
        // the document and then answer false or throw themselves.
        return true;
    }

    // Members are destroyed in reverse order, so the fixture lets go of its document before the
    // registry and the services, and the folder goes last.
    QTemporaryDir dir;
    BatchServices services;
    FakeRegistry registry;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    RecordingDelegate delegate;
};

} // namespace

TEST_F(ImporterFramework, TheClassOrderWinsOverTheOrderOfTheOfferedTypes)
{
    // Walking the offered types would give TIFF, the first in the list. Walking the classes
    // reaches the PDF place before the image place, so PDF is the answer.
    EXPECT_EQ(DLImporter::firstSupportedUTIFrom({kTIFF, kPDF}, true), kPDF);
    EXPECT_EQ(DLImporter::importerSubclassForUTI(kTIFF)->className, QStringLiteral("DLImageImporter"));
    // A file URL goes before the data types offered with it, here again from the second position.
    EXPECT_EQ(DLImporter::firstSupportedUTIFrom({kTIFF, DLImporter::fileURLUTI()}, true), DLImporter::fileURLUTI());
    // When no place takes an offered type the answer is an empty string, not the first type
    // offered.
    EXPECT_EQ(DLImporter::firstSupportedUTIFrom({QStringLiteral("public.text")}, true), QString());
    // Vector images are no bitmaps: the image class narrows to readable types.
    EXPECT_FALSE(DLImporterFamily(QStringLiteral("DLImageImporter")).isUTISupported(kSVG));

    platform::Pasteboard pasteboard;
    pasteboard.declareTypes({platform::PasteboardType::tiff, kPDF});
    pasteboard.setData("tiff bytes", platform::PasteboardType::tiff);
    pasteboard.setData("pdf bytes", kPDF);
    const auto importers = DLImporter::importersFromPasteboard(pasteboard, document);
    // Two forms on one pasteboard stand for the same content, so one importer must come out. One
    // for each form would import the content twice.
    ASSERT_EQ(importers.size(), 1u);
    EXPECT_EQ(importers.front()->UTI(), kPDF);
    EXPECT_EQ(importers.front()->data(), QByteArray("pdf bytes"));
    // Pasteboard data starts without colour matching, the opposite of a file import.
    EXPECT_FALSE(importers.front()->shouldColorMatch());
}

TEST_F(ImporterFramework, APasteboardFileIsImportedFromTheFileWhateverElseIsOffered)
{
    const QString path = writeFile(QStringLiteral("drawing.svg"), "<svg/>");
    platform::Pasteboard pasteboard;
    pasteboard.declareTypes({kPDF});
    pasteboard.setData("pdf bytes", kPDF);
    pasteboard.setFilePaths({path});
    EXPECT_TRUE(DLImporter::isPasteboardSupported(pasteboard));
    const auto importers = DLImporter::importersFromPasteboard(pasteboard, document);
    // Only the front importer is pinned down. The check allows further importers behind it.
    ASSERT_GE(importers.size(), 1u);
    EXPECT_EQ(importers.front()->UTI(), kSVG);
    EXPECT_EQ(importers.front()->data(), QByteArray("<svg/>"));
    EXPECT_EQ(importers.front()->title(), QStringLiteral("drawing.svg"));
    EXPECT_TRUE(importers.front()->shouldColorMatch()) << "file imports colour-match";

    // A file URL as data goes to the file's importer too.
    const auto viaData = DLImporter::importerForData(QUrl::fromLocalFile(path).toString().toUtf8(),
                                                     DLImporter::fileURLUTI(), document);
    ASSERT_NE(viaData, nullptr);
    EXPECT_EQ(viaData->UTI(), kSVG);
}

TEST_F(ImporterFramework, FamiliesIgnoreTypesOfOtherFamilies)
{
    struct Case {
        QString family;
        QString type;
        bool supported;
    };
    // The refusing rows use types that another family does support, so they would fail if a family
    // asked the whole registry instead of its own places.
    const Case cases[] = {
        {QStringLiteral("DLColorImporter"), QStringLiteral("dyn.ah62d4rv4ge80c25t"), true},
        {QStringLiteral("DLColorImporter"), kPDF, false},
        {QStringLiteral("DLColorImporter"), kTIFF, false},
        {QStringLiteral("DLImageImporter"), kTIFF, true},
        {QStringLiteral("DLImageImporter"), kPDF, false},
        {QStringLiteral("DLImageImporter"), QStringLiteral("dyn.ah62d4rv4ge80c25t"), false},
        {QStringLiteral("DLImporter"), kPDF, true},
        {QStringLiteral("DLMultipageImporter"), kPDF, true},
        {QStringLiteral("DLMultipageImporter"), kSVG, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DLImporterFamily(c.family).isUTISupported(c.type), c.supported)
            << c.family.toStdString() << " " << c.type.toStdString();
    // The file URL type heads a family's list too, followed by the types of the family's own
    // places.
    EXPECT_EQ(DLImporterFamily(QStringLiteral("DLColorImporter")).supportedBaseUTIs(),
              QStringList({DLImporter::fileURLUTI(), QStringLiteral("dyn.ah62d4rv4ge80c25t")}));
    // The list follows the order of the places, and the vacant ones add nothing to it. The image
    // place appears as public.image, although it accepts only the bitmap types of isBitmapType.
    EXPECT_EQ(DLImporter::supportedBaseUTIs(),
              QStringList({DLImporter::fileURLUTI(), kPDF, kSVG, QStringLiteral("dyn.ah62d4rv4ge80c25t"),
                           QStringLiteral("public.image")}));

    platform::Pasteboard pasteboard;
    pasteboard.declareTypes({kPDF});
    pasteboard.setData("pdf bytes", kPDF);
    EXPECT_FALSE(DLImporterFamily(QStringLiteral("DLColorImporter")).isPasteboardSupported(pasteboard));
    EXPECT_FALSE(DLImporterFamily(QStringLiteral("DLImageImporter")).importPasteboard(pasteboard, document, nullptr,
                                                                                      {}, &delegate));
    // A family that does not take the pasteboard answers false and sends the delegate no message,
    // not even a start.
    EXPECT_TRUE(delegate.messages.isEmpty());
}

TEST_F(ImporterFramework, OneImporterReportsInOrderInsideOneSequence)
{
    const QString path = writeFile(QStringLiteral("art.svg"), "<svg/>");
    // The import opens a change bracket that must be closed again when the batch ends. Comparing
    // with a saved depth works whatever the depth was at the start.
    const quint64 depth = document->changeDepth();
    QStringList events;
    DLDocument::setUsageEventSender([&](const QString& name, const platform::ValueDictionary& data) {
        // Each event becomes one string of name, type and count. One SVG file gives "import SVG
        // 1", so the uti value is the short name here and not the full identifier.
        events << name + QLatin1Char(' ') + data.value(QStringLiteral("uti")).toString() + QLatin1Char(' ')
                      + QString::number(data.value(QStringLiteral("count")).toInteger());
    });
    ASSERT_TRUE(DLImporter::importURL(QUrl::fromLocalFile(path), document, nullptr, {}, &delegate));
    // The sender is static and refers to the local events list, so it has to be removed before
    // that list goes out of scope.
    DLDocument::setUsageEventSender({});
    EXPECT_EQ(delegate.messages, QStringList({"start 1"})) << "the batch runs later";
    // The usage event is sent when the import is queued: it is already here although the batch has
    // not run.
    EXPECT_EQ(events, QStringList({"import SVG 1"}));
    ASSERT_EQ(madeImporters().size(), 1u);
    madeImporters().front()->fakeTypeDescription = QStringLiteral("SVG Image");
    madeImporters().front()->onImport = addRectangle;
    services.runBatch();
    // The begin message joins the type description and the title with a bar. The issues are
    // reported even when there are none, as "issues 0", and "end" comes last, so the delegate can
    // rely on a closing message for each start.
    EXPECT_EQ(delegate.messages, QStringList({"start 1", "begin SVG Image|art.svg", "created", "finished canvas",
                                              "issues 0", "end"}));
    EXPECT_FALSE(delegate.progressTitles.empty());
    EXPECT_EQ(delegate.progressTitles.back(), QStringLiteral("art.svg"));
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Import"));
    // The canvas takes its name from the title without the extension: art.svg gives "art Canvas".
    EXPECT_EQ(desk->canvases().back()->name(), QStringLiteral("art Canvas"));
    EXPECT_EQ(document->changeDepth(), depth) << "the change bracket is closed";
    // Grouping by event must be on after the run, or later edits would no longer be grouped into
    // undo steps by themselves.
    EXPECT_TRUE(document->undoManager().groupsByEvent());
}

TEST_F(ImporterFramework, OptionHeldAtTheStartInvertsColourMatching)
{
    const QString path = writeFile(QStringLiteral("art.svg"), "<svg/>");
    platform::Pasteboard pasteboard;
    pasteboard.declareTypes({kPDF});
    pasteboard.setData("pdf bytes", kPDF);
    // Option inverts the default of each source. Files match by default, so true becomes false,
    // and pasteboard data does not, so false becomes true.
    struct Case {
        bool option;
        bool fileMatches;
        bool pasteboardMatches;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, false, true}}) {
        // The list keeps the importers of earlier runs. It is emptied so that index 0 is this
        // round's file and index 1 this round's pasteboard.
        madeImporters().clear();
        services.modifiers->setModifierFlags(c.option ? platform::ModifierFlag::Option : 0);
        ASSERT_TRUE(DLImporter::importURL(QUrl::fromLocalFile(path), document, nullptr, {}, &delegate));
        ASSERT_TRUE(DLImporter::importPasteboard(pasteboard, document, nullptr, {}, &delegate));
        // Letting go of the key before the batch runs changes nothing.
        services.modifiers->setModifierFlags(0);
        services.runBatch();
        ASSERT_EQ(madeImporters().size(), 2u);
        EXPECT_EQ(madeImporters()[0]->shouldColorMatch(), c.fileMatches) << c.option;
        EXPECT_EQ(madeImporters()[1]->shouldColorMatch(), c.pasteboardMatches) << c.option;
    }
}

TEST_F(ImporterFramework, AFatalIssueInSetupSkipsTheImport)
{
    ASSERT_TRUE(DLImporter::importData("x", kSVG, document, nullptr, {}, &delegate));
    auto importer = madeImporters().front();
    // Bare data brings no file name, so the title is set by hand. It comes back below as the place
    // of the issue.
    importer->setTitle(QStringLiteral("bad.svg"));
    importer->onSetup = [](FakeImporter& self) { self.registerImportFailure(QStringLiteral("Cannot open the file.")); };
    testsupport::LogCapture log;
    services.runBatch();
    EXPECT_EQ(importer->importRuns, 0);
    // The failure takes the position of the usual "issues" message, and "end" still follows, so a
    // failed import closes its sequence like a successful one.
    EXPECT_EQ(delegate.messages.last(2), QStringList({"failed Cannot open the file.", "end"}));
    ASSERT_EQ(delegate.failedIssues.size(), 1u);
    EXPECT_EQ(delegate.failedIssues[0].type(), QStringLiteral("Import Failure"));
    EXPECT_EQ(delegate.failedIssues[0].place(), QStringLiteral("bad.svg"));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Import Failed: Cannot open the file.")));
    // A new document has one canvas, so a count of one means that the failed import left none
    // behind.
    EXPECT_EQ(desk->canvases().size(), 1u);
}

TEST_F(ImporterFramework, CancellingTheSecondOfThreeUndoesItAndStopsTheBatch)
{
    const QStringList paths = {writeFile(QStringLiteral("a.svg"), "a"), writeFile(QStringLiteral("b.svg"), "b"),
                               writeFile(QStringLiteral("c.svg"), "c")};
    ASSERT_TRUE(DLImporter::importPaths(paths, document, nullptr, {}, &delegate));
    ASSERT_EQ(madeImporters().size(), 3u);
    for (const auto& importer : madeImporters())
        importer->onImport = addRectangle;
    const int stepsBefore = document->undoManager().undoStepCount();
    // The first import asks once (in run) and once after its import; the
    // second's import itself sees the answer change.
    madeImporters()[1]->onImport = [this](FakeImporter& self) {
        addRectangle(self);
        // Makes the very next question the one answered with cancel, however many were asked
        // before: after three questions the fourth is chosen. The isCancelled() call on the next
        // line asks it.
        delegate.cancelAtQuestion = delegate.questions + 1;
        return !self.isCancelled();
    };
    services.runBatch();
    EXPECT_EQ(madeImporters()[2]->importRuns, 0);
    // The cancellation is told once, not once more for the importer that never ran.
    EXPECT_EQ(delegate.messages.filter(QStringLiteral("cancelled")).size(), 1);
    EXPECT_EQ(delegate.messages.last(), QStringLiteral("end"));
    EXPECT_EQ(desk->canvases().size(), 2u) << "the first import's canvas stays, the second's is undone";
    // The step of the first import is the one that is added. The second import's changes are
    // rolled back and must not leave a step of their own.
    EXPECT_EQ(document->undoManager().undoStepCount(), stepsBefore + 1);
    // The rolled back work must not be offered as a redo, or the user could bring a cancelled
    // import back.
    EXPECT_FALSE(document->undoManager().canRedo());
}

TEST_F(ImporterFramework, AnExceptionBecomesTheUnexpectedErrorIssueWithTwoLogLines)
{
    ASSERT_TRUE(DLImporter::importData("x", kSVG, document, nullptr, {}, &delegate));
    const quint64 depth = document->changeDepth();
    // The rectangle is added before the throw, so there is a change to take back. The return type
    // is written out because a lambda without a return statement would be deduced as void, and the
    // handler has to answer a bool.
    madeImporters().front()->onImport = [](FakeImporter& self) -> bool {
        addRectangle(self);
        throw std::runtime_error("boom");
    };
    testsupport::LogCapture log;
    services.runBatch();
    ASSERT_EQ(delegate.failedIssues.size(), 1u);
    EXPECT_EQ(delegate.failedIssues[0].message(), QStringLiteral("Unexpected error happened."));
    // The text of the exception goes to the log only; the delegate gets the general message
    // checked above.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Exception encountered during import: boom")));
    EXPECT_EQ(log.lines.filter(QStringLiteral("report this incident")).size(), 1);
    EXPECT_EQ(desk->canvases().size(), 1u) << "the failed import is undone";
    EXPECT_FALSE(document->undoManager().canRedo());
    // The change bracket must be closed on this way out too, although the import left it by an
    // exception.
    EXPECT_EQ(document->changeDepth(), depth);
}

TEST_F(ImporterFramework, TwoFilesDroppedOnACanvasMakeTwoCanvasesOneFileGoesIntoIt)
{
    auto canvas = desk->canvases().front();
    const QStringList two = {writeFile(QStringLiteral("a.svg"), "a"), writeFile(QStringLiteral("b.svg"), "b")};
    ASSERT_TRUE(DLImporter::importPaths(two, document, canvas, {50, 50}, &delegate));
    for (const auto& importer : madeImporters())
        importer->onImport = addRectangle;
    services.runBatch();
    // The canvas that was there plus one for each file makes three. The canvas passed as the
    // target stays empty, because two files are not merged into it.
    EXPECT_EQ(desk->canvases().size(), 3u);
    EXPECT_TRUE(canvas->rootGroup()->shapesAndGroups().empty());

    // Without this, front() would still be the importer of a.svg from the first batch, and the new
    // one would get no import handler.
    madeImporters().clear();
    ASSERT_TRUE(DLImporter::importPaths({two[0]}, document, canvas, {50, 50}, &delegate));
    madeImporters().front()->onImport = addRectangle;
    services.runBatch();
    // A single file makes no canvas of its own: the count stays at three and the rectangle lands
    // in the target.
    EXPECT_EQ(desk->canvases().size(), 3u);
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
}

TEST_F(ImporterFramework, ImportAnsweringNoWithoutAnIssueLeavesTheDocumentUnchanged)
{
    // An earlier edit the failed import must not take back.
    auto canvas = desk->canvases().front();
    canvas->setName(QStringLiteral("Kept"));
    // Closes the undo group that holds the rename. If it stayed open, the import's changes could
    // join it, and taking them back would undo the rename as well.
    document->undoManager().endAutomaticGrouping();
    const int stepsBefore = document->undoManager().undoStepCount();

    ASSERT_TRUE(DLImporter::importData("x", kSVG, document, nullptr, {}, &delegate));
    madeImporters().front()->onImport = [](FakeImporter& self) {
        addRectangle(self);
        // An issue of level 2 registered this way is not fatal. The delegate therefore gets
        // "issues 1" and a list of finished issues instead of a failure, even though the import
        // answers false.
        self.registerIssue(DLImportIssue(2, QStringLiteral("Duplicate"), QStringLiteral("Image"), QString(), QString()));
        return false;
    };
    services.runBatch();
    EXPECT_EQ(delegate.messages.last(2), QStringList({"issues 1", "end"}));
    ASSERT_EQ(delegate.finishedIssues.size(), 1u);
    EXPECT_EQ(desk->canvases().size(), 1u);
    EXPECT_EQ(canvas->name(), QStringLiteral("Kept"));
    // The count must match exactly: one more would mean that the import's step stayed, one fewer
    // that the rename was undone with it.
    EXPECT_EQ(document->undoManager().undoStepCount(), stepsBefore);
    EXPECT_FALSE(document->undoManager().canRedo());

    // An import that did nothing undoable and failed takes nothing back either.
    madeImporters().clear();
    ASSERT_TRUE(DLImporter::importData("x", kSVG, document, nullptr, {}, &delegate));
    // Without a canvas, and with a handler that does nothing, the import leaves no undo step. A
    // rollback that undid a step regardless would hit the rename here.
    madeImporters().front()->fakeWantsCanvas = false;
    madeImporters().front()->onImport = [](FakeImporter&) { return false; };
    services.runBatch();
    EXPECT_EQ(canvas->name(), QStringLiteral("Kept"));
    EXPECT_EQ(document->undoManager().undoStepCount(), stepsBefore);
}

TEST_F(ImporterFramework, UnsupportedDataIsReportedAtOnceWithoutASequence)
{
    EXPECT_FALSE(DLImporter::importData("x", QStringLiteral("public.text"), document, nullptr, {}, &delegate));
    ASSERT_EQ(delegate.failedIssues.size(), 1u);
    EXPECT_EQ(delegate.failedIssues[0].type(), QStringLiteral("Unsupported File Type"));
    // The refusal is complete when the call returns. Nothing was queued, so no batch has to run
    // before the delegate hears of it.
    EXPECT_EQ(services.executor->pendingCount(), 0);
    // The message is put together from the short name of the type and the file name without its
    // folder, which gives "Cannot import PDF (x.pdf)".
    const auto issue = DLImporter::issueOfUnsupportedFile(QUrl::fromLocalFile(QStringLiteral("/tmp/x.pdf")), kPDF);
    EXPECT_EQ(issue.message(), QStringLiteral("Cannot import PDF (x.pdf)"));
    EXPECT_EQ(issue.subject(), QStringLiteral("x.pdf"));
    EXPECT_EQ(issue.level(), 4u);
}

TEST(ImporterIssue, MessagesAreBuiltFromTheFieldsWhenNoneIsGiven)
{
    struct Case {
        DLImportIssue issue;
        QString message;
    };
    // Type and subject are joined by a space, and a place follows in brackets. A given message
    // replaces all of that. With neither type nor subject the text is "Unknown Issue", which still
    // gets the place when there is one.
    const Case cases[] = {
        {DLImportIssue(2, QStringLiteral("Duplicate"), QStringLiteral("Logo"), QString(), QString()),
         QStringLiteral("Duplicate Logo")},
        {DLImportIssue(2, QStringLiteral("Duplicate"), QStringLiteral("Logo"), QStringLiteral("a.svg"), QString()),
         QStringLiteral("Duplicate Logo (a.svg)")},
        {DLImportIssue(2, QStringLiteral("Duplicate"), QStringLiteral("Logo"), QString(), QStringLiteral("Given.")),
         QStringLiteral("Given.")},
        {DLImportIssue(), QStringLiteral("Unknown Issue")},
        {DLImportIssue(0, QString(), QString(), QStringLiteral("p"), QString()), QStringLiteral("Unknown Issue (p)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.issue.message(), c.message);
    EXPECT_EQ(DLImportIssue().level(), 0u);
}

TEST(ImporterIssue, EqualityIgnoresTheMessageAndTellsMissingFromEmpty)
{
    const DLImportIssue a(2, QStringLiteral("T"), QStringLiteral("S"), QString(), QStringLiteral("one"));
    const DLImportIssue b(2, QStringLiteral("T"), QStringLiteral("S"), QString(), QStringLiteral("two"));
    // This place is empty but present, while the other issues have a null string there. QString's
    // own comparison calls the two equal, so the issue has to look at the null state itself.
    const DLImportIssue emptyPlace(2, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral(""), QString());
    const DLImportIssue otherLevel(4, QStringLiteral("T"), QStringLiteral("S"), QString(), QString());
    EXPECT_TRUE(a == b);
    // Issues that compare equal must hash alike, or a hashed collection could hold both.
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a == emptyPlace);
    EXPECT_FALSE(a == otherLevel);
    EXPECT_TRUE(DLObjectsEqual(QString(), QString()));
    EXPECT_FALSE(DLObjectsEqual(QString(), QStringLiteral("")));

    auto document = DLDocument::document();
    FakeImporter importer("x", kSVG, document);
    importer.registerIssue(a);
    importer.registerIssue(b);
    importer.registerIssue(std::nullopt);
    importer.registerIssue(emptyPlace);
    // Four registrations leave two issues. The second equals the first and is dropped, so the
    // message "one" survives; nullopt is ignored; the empty place makes the last one a different
    // issue.
    ASSERT_EQ(importer.issues().size(), 2u);
    EXPECT_EQ(importer.issues()[0].message(), QStringLiteral("one"));
    EXPECT_FALSE(importer.fatalIssue());
}

TEST(ImporterProgress, AFinishedPhaseHandsTheCurrentProgressBackToItsParent)
{
    auto document = DLDocument::document();
    FakeImporter importer("x", kSVG, document);
    // With a total of 1, the size of a phase is directly its fraction of the whole import.
    auto main = DLProgress::progressWithTotalWork(1);
    importer.setMainProgress(main);
    EXPECT_EQ(importer.currentProgress(), main);
    auto parsing = importer.startProgressPhase(QStringLiteral("Parsing"), 0.25);
    EXPECT_EQ(importer.currentProgress(), parsing);
    parsing->finish();
    EXPECT_EQ(importer.currentProgress(), main);
    EXPECT_DOUBLE_EQ(main->progress(), 0.25);

    // The split takes what is left of the parent, here 1 - 0.25 = 0.75, and measures it in 4 units
    // of its own.
    auto pages = importer.splitProgressTo(QStringLiteral("Pages"), 4);
    auto page = importer.startProgressPhase(QStringLiteral("Page"), 0.5);
    page->finish();
    EXPECT_EQ(importer.currentProgress(), pages);
    // The page was worth 0.5 of 4 units, so pages stands at 0.5 / 4 = 0.125.
    EXPECT_DOUBLE_EQ(pages->progress(), 0.125);
    pages->finish();
    EXPECT_EQ(importer.currentProgress(), main);
    // Finishing pages counts its whole share, although only an eighth of its work was done: 0.25 +
    // 0.75 = 1.
    EXPECT_DOUBLE_EQ(main->progress(), 1.0);
}

TEST_F(ImporterFramework, OnlyRegularFilesWithinTheSizeLimitAreRead)
{
    // A named pipe with an importable extension. Opening one for reading blocks until a writer
    // appears, so the kind of file has to be known before an ordinary open.
    const QString fifo = dir.filePath(QStringLiteral("pipe.svg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = writeFile(QStringLiteral("big.svg"), QByteArray(2048, 'x'));
    // Exactly as large as the limit set below, which shows that the limit itself is still allowed.
    const QString small = writeFile(QStringLiteral("small.svg"), QByteArray(1024, 'x'));
    const QString empty = writeFile(QStringLiteral("empty.svg"), QByteArray());
    DLImportLimits limits = DLImportLimits::current();
    const DLImportLimits saved = limits;
    limits.maximumFileBytes = 1024;
    DLImportLimits::setCurrent(limits);
    // The limits apply to the whole process. The guard puts the old ones back even when an ASSERT
    // leaves the test early, so later tests do not run with a limit of 1024 bytes.
    platform::ScopeGuard restore([&] { DLImportLimits::setCurrent(saved); });

    struct Case {
        QString path;
        bool read;
        QString reason;
    };
    const Case cases[] = {
        {fifo, false, QStringLiteral("Only regular files")},
        {QStringLiteral("/dev/zero"), false, QStringLiteral("Only regular files")},
        {dir.path(), false, QStringLiteral("Only regular files")},
        {big, false, QStringLiteral("1 kB")},
        {small, true, QString()},
        {dir.filePath(QStringLiteral("missing.svg")), false, QStringLiteral("cannot be opened")},
        {empty, false, QStringLiteral("The file is empty.")},
    };
    for (const Case& c : cases) {
        QString failure;
        const auto data = DLImporter::readFileForImport(c.path, &failure);
        EXPECT_EQ(data.has_value(), c.read) << c.path.toStdString();
        // The reason is only part of the message, such as the limit of 1024 bytes written as "1
        // kB". For the file that is read it is empty, and contains() accepts an empty string, so
        // that row checks only that data came back.
        EXPECT_TRUE(failure.contains(c.reason)) << failure.toStdString();
    }

    // Through the entry points: a refusal is an issue, never a silent skip.
    EXPECT_FALSE(DLImporter::importURL(QUrl::fromLocalFile(fifo), document, nullptr, {}, &delegate));
    EXPECT_FALSE(DLImporter::importPaths({big}, document, nullptr, {}, &delegate));
    EXPECT_FALSE(DLImporter::importPaths({empty}, document, nullptr, {}, &delegate));
    // One issue for each refused call, in the order of the calls: the pipe, the large file, the
    // empty file.
    ASSERT_EQ(delegate.failedIssues.size(), 3u);
    EXPECT_EQ(delegate.failedIssues[1].place(), QStringLiteral("big.svg"));
    EXPECT_TRUE(delegate.failedIssues[1].message().contains(QStringLiteral("1 kB")));
    EXPECT_EQ(delegate.failedIssues[2].place(), QStringLiteral("empty.svg"));
    EXPECT_TRUE(delegate.failedIssues[2].message().contains(QStringLiteral("The file is empty.")));
    EXPECT_TRUE(madeImporters().empty());
    // The size limit also holds for data handed over directly: 2048 bytes are refused and no
    // importer is made.
    EXPECT_FALSE(DLImporter::importData(QByteArray(2048, 'x'), kSVG, document, nullptr, {}, &delegate));
    EXPECT_TRUE(madeImporters().empty());
}

// Files of a type no importer takes: skipped beside importable ones, but
// said when they are all there is, so an import never does nothing without
// a word.
TEST_F(ImporterFramework, UnsupportedFilesAreSaidWhenNothingElseIsImported)
{
    const QString palette = writeFile(QStringLiteral("palette.gpl"), "GIMP Palette\n");
    const QString notes = writeFile(QStringLiteral("notes.txt"), "text");
    const QString drawing = writeFile(QStringLiteral("a.svg"), "a");

    EXPECT_FALSE(DLImporter::importPaths({palette, notes}, document, nullptr, {}, &delegate));
    ASSERT_EQ(delegate.failedIssues.size(), 2u);
    EXPECT_EQ(delegate.failedIssues[0].type(), QStringLiteral("Unsupported File Type"));
    EXPECT_EQ(delegate.failedIssues[0].subject(), QStringLiteral("palette.gpl"));
    EXPECT_EQ(delegate.failedIssues[1].subject(), QStringLiteral("notes.txt"));
    // There is no short type name in this message, unlike "Cannot import PDF", so it speaks of
    // files of this kind and tells them apart by file name.
    EXPECT_EQ(delegate.failedIssues[0].message(), QStringLiteral("Cannot import files of this kind (palette.gpl)"));

    // The two issues of the first call are removed, so that an empty list below speaks for the
    // second call alone.
    delegate.failedIssues.clear();
    EXPECT_TRUE(DLImporter::importPaths({palette, drawing}, document, nullptr, {}, &delegate));
    EXPECT_TRUE(delegate.failedIssues.empty()) << "skipped beside a file that imports";
    EXPECT_EQ(madeImporters().size(), 1u);
}
