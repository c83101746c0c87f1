// Window set-up, the replay of the whole state, the document's own change
// consumer and the code update, observed through a fake window.

#include "AppTestSupport.h"
#include "support/TestSupport.h"

#include "model/document/DLDocumentArchive.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLFileTypes.h"
#include "codegen/DLCode.h"
#include "codegen/DLCodeWarning.h"
#include "codegen/looksmith/DLCodeLooksmith.h"
#include "platform/Error.h"
#include "platform/FileWrapper.h"
#include "platform/KeyValue.h"
#include "model/graphics/DLGraphic.h"

#include "rulegraft/DGModule.h"
#include "rulegraft/core/DGRule.h"

#include <QFile>

#include <atomic>
#include <mutex>

namespace {

// While on, the Android style class's generation gives no files: the
// document's tree is discarded before composing, as a target whose modules
// write nothing would leave it.
std::atomic<bool> g_androidWithoutFiles{false};

class AndroidWithoutFilesModule : public DGModule {
public:
    QString name() const override { return QStringLiteral("Window setup test: Android without files"); }
    // The flag is tested first, so outside the tests that set it the module stays unloaded
    // whatever the configuration is. The configuration is checked for null before it is asked for
    // its target.
    bool shouldLoad() const override { return g_androidWithoutFiles.load() && configuration() && configuration()->isAndroid(); }
    // The rule discards the Looksmith node at the pruning stage, which leaves nothing to compose
    // into files.
    DGRuleList pruningRules() const override { return {DGRule::discard(DGNode::createWithChildren(u"Looksmith", {}))}; }
};

// Switches the module on for its life.
struct AndroidWithoutFiles {
    AndroidWithoutFiles()
    {
        // Registration happens once per process and isn't taken back here; the flag alone turns
        // the module on and off afterwards.
        static std::once_flag registered;
        std::call_once(registered, [] { DGModule::registerClass<AndroidWithoutFilesModule>(QStringLiteral("AndroidWithoutFilesModule")); });
        g_androidWithoutFiles = true;
    }
    // The flag is a plain on/off value and not a count, so two objects must not overlap: the first
    // one destroyed switches the module off for both.
    ~AndroidWithoutFiles() { g_androidWithoutFiles = false; }
    AndroidWithoutFiles(const AndroidWithoutFiles&) = delete;
    AndroidWithoutFiles& operator=(const AndroidWithoutFiles&) = delete;
};

// Records what the document asks of its window.
class FakeWindow : public DLDocumentWindowSupport {
public:
    // Calls are logged as short words in the order they arrive, so a test can check presence,
    // absence and order.
    void refreshCanvasView() override { log << QStringLiteral("refresh"); }
    void setCanvasViewDesk(const std::shared_ptr<DLDesk>& desk) override { log << QStringLiteral("desk"); }
    void zoomCanvasViewToFitDesk(const std::shared_ptr<DLDesk>&) override { log << QStringLiteral("zoomToFit"); }
    void adaptCanvasViewToCanvasResize() override { log << QStringLiteral("adaptToResize"); }
    void adaptCanvasViewToNewCanvases() override { log << QStringLiteral("adaptToNewCanvases"); }
    void refreshCanvasPreview() override { log << QStringLiteral("refreshPreview"); }
    void refreshToolbar() override { log << QStringLiteral("toolbar"); }
    void canvasViewDocumentDidChange(const NRVNotification&) override { log << QStringLiteral("canvasView"); }
    void previewDocumentDidChange(const NRVNotification&) override { log << QStringLiteral("preview"); }
    bool isCodePartCollapsed() const override { return collapsed; }
    void setCodeResources(const platform::ValueDictionary& resources, const QString& main,
                          const QStringList&) override
    {
        // Each call replaces what was shown before, so empty resources empty the panel. codeShown
        // also counts such calls, which tells an emptied panel from one that was not touched.
        shownResources = resources;
        shownMain = main;
        ++codeShown;
    }
    void setWarnings(const DLCodeWarnings& list) override { warnings = list; }
    void setObjectsBrowserDesk(const std::shared_ptr<DLDesk>& desk) override { browserDesk = desk; }
    void setWindowFrameAutosaveName(const QString& name) override { autosaveName = name; }

    QStringList log;
    bool collapsed = false;
    platform::ValueDictionary shownResources;
    QString shownMain;
    int codeShown = 0;
    DLCodeWarnings warnings;
    std::shared_ptr<DLDesk> browserDesk;
    QString autosaveName;
};

// A generator that names the canvas it was made for and counts its runs.
class FakeCode : public DLCode {
public:
    // The counter belongs to the caller and must outlive the generator, which writes through the
    // pointer on each run.
    explicit FakeCode(QString main, int* runs) : m_main(std::move(main)), m_runs(runs) {}
    // Results appear only through a run: the main name, one resource under that name and one
    // warning that repeats it, so a test can tell from the window which generator's output it
    // shows.
    void generate() override
    {
        ++*m_runs;
        m_mainResource = m_main;
        m_resources.insert(m_main, platform::Value(QStringLiteral("// code")));
        m_warnings.push_back(DLCodeWarning::warningWithMessage(QStringLiteral("from ") + m_main, {}));
    }

private:
    QString m_main;
    int* m_runs;
};

class WindowSetupTest : public DocumentTest {
protected:
    // The factory and the generators are in place before a test makes its first document, so its
    // window is a FakeWindow and its iOS Swift code comes from FakeCode.
    void SetUp() override
    {
        DocumentTest::SetUp();
        DLDocumentWindowSupport::setFactory([this](DLDocument&) {
            auto window = std::make_unique<FakeWindow>();
            // Set before the document gets the window, so that the document finds the panel
            // collapsed while it loads.
            window->collapsed = startCollapsed;
            // Ownership goes to the caller with the return; the vector keeps a plain pointer that
            // is valid only while that window lives.
            windows.push_back(window.get());
            return window;
        });
        // The program's own generator comes back after the test.
        savedIOSSwift = DLCode::targetFactories().iosSwift;
        // The main name is the canvas name plus .swift, so "Canvas 1" gives "Canvas 1.swift". The
        // lambda also notes the size of the selection it was given.
        DLCode::targetFactories().iosSwift = [this](const auto& canvas, const auto& selection, const auto&,
                                                    const QString&, qint64, qint64) -> DLCodePtr {
            lastSelectionSize = selection.count();
            return std::make_shared<FakeCode>(canvas->name() + QStringLiteral(".swift"), &canvasRuns);
        };
        // Style class code is named after the request's identifier and has its own counter, which
        // keeps its runs apart from the canvas runs.
        DLCodeLooksmith::registerGeneratorForTarget(8, [this](const DLCodeLooksmith::Request& r) {
            return std::make_shared<FakeCode>(r.identifier + QStringLiteral(".js"), &looksmithRuns);
        });
    }
    void TearDown() override
    {
        // These hooks are shared by the whole process and their lambdas hold this fixture, so they
        // must be taken out before it is destroyed.
        DLDocumentWindowSupport::setFactory({});
        DLCode::targetFactories().iosSwift = savedIOSSwift;
        DLCodeLooksmith::registerGeneratorForTarget(8, {});
        DocumentTest::TearDown();
    }

    // The window of the document opened last. Needs at least one window, since back() on an empty
    // vector is undefined.
    FakeWindow& window() { return *windows.back(); }

    std::vector<FakeWindow*> windows;
    bool startCollapsed = false;
    int canvasRuns = 0;
    int looksmithRuns = 0;
    // -1 stands for no call yet, as 0 is a real answer for an empty selection.
    qsizetype lastSelectionSize = -1;
    decltype(DLCodeTargetFactories::iosSwift) savedIOSSwift;
};

} // namespace

TEST_F(WindowSetupTest, OpeningPostsOneChangeThatRebuildsEveryView)
{
    auto document = DLDocument::document();
    auto second = DLDesk::deskWithDocument(document);
    second->addCanvas(DLCanvas::canvasWithDesk(second));
    second->addCanvas(DLCanvas::canvasWithDesk(second));
    document->setDesks({document->desks().front(), second});
    // Attached after the desks are set up and before loading, so the loading is the only change
    // counted.
    ChangeRecorder recorder(document);

    document->windowControllerDidLoadNib();
    ASSERT_EQ(recorder.count(), 1);
    const auto record = recorder.last();
    EXPECT_EQ(record->desksWithChangedStructure().count(), 2);
    EXPECT_EQ(record->desksWithChangedSelectedCanvas().count(), 2);
    // One canvas of the desk the document starts with and the two added to the second desk.
    EXPECT_EQ(record->canvasesWithChangedStructure().count(), 3);
    QStringList classes = record->libraryClassesWithChangedStructure().names();
    classes.sort();
    EXPECT_EQ(classes, (QStringList{"DLColor", "DLGradient", "DLImage", "DLShadow", "DLVariable"}));
    EXPECT_TRUE(record->desksStructureDidChange());
    EXPECT_TRUE(record->selectedDeskDidChange());
    EXPECT_TRUE(record->codeGenerationAttributeDidChange());
    EXPECT_TRUE(document->hasLoadedNib());
    EXPECT_EQ(document->changeDepth(), 0u);
    EXPECT_EQ(window().autosaveName, document->UUID().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(window().browserDesk, document->selectedDesk());

    // A new document zooms to fit its desk; the code of its canvas is shown.
    EXPECT_TRUE(window().log.contains(QStringLiteral("zoomToFit")));
    EXPECT_EQ(window().shownMain, document->singleSelectedCanvas()->name() + QStringLiteral(".swift"));

    // Loading again changes nothing.
    document->windowControllerDidLoadNib();
    // The unchanged count shows that a second load is ignored and doesn't replay the state again.
    EXPECT_EQ(recorder.count(), 1);
}

TEST_F(WindowSetupTest, AReadDocumentAdaptsToItsCanvasesInsteadOfZooming)
{
    auto document = DLDocument::document();
    platform::Error error;
    const QByteArray archive = [] {
        platform::KeyedArchiver a;
        // The archive holds nothing but a version, so the read must cope with every other key
        // being absent.
        a.encodeInteger(32000, QStringLiteral("documentVersion"));
        return a.finishEncoding();
    }();
    ASSERT_TRUE(document->readFromFileWrapper(platform::FileWrapper::regularFile(archive), kDLDocumentFlatType, &error));
    ChangeRecorder recorder(document);
    document->finishLoading();
    EXPECT_EQ(recorder.count(), 1) << "what was read and the replay are one change";
    EXPECT_FALSE(window().log.contains(QStringLiteral("zoomToFit")));
    EXPECT_TRUE(window().log.contains(QStringLiteral("adaptToResize")));
    EXPECT_FALSE(document->undoManager().canUndo()) << "neither reading nor the replay leaves anything to undo";
}

TEST_F(WindowSetupTest, CollapsingTheCodeAreaStopsGenerationAndExpandingRegenerates)
{
    auto document = newDocument();
    // The number of runs during loading is left open; later checks compare with this baseline.
    const int runsAfterLoading = canvasRuns;
    EXPECT_GT(runsAfterLoading, 0);
    EXPECT_EQ(lastSelectionSize, 0) << "a new canvas has no graphics";

    // The window's state is changed before the document is told, so both agree if the document
    // asks the window.
    window().collapsed = true;
    document->didCollapseCodePart();
    EXPECT_FALSE(document->shouldGenerateCode());
    document->setLooksmithName(QStringLiteral("Other"));
    EXPECT_EQ(canvasRuns, runsAfterLoading) << "nothing generated while collapsed";

    window().collapsed = false;
    document->didExpandCodePart();
    EXPECT_TRUE(document->shouldGenerateCode());
    EXPECT_EQ(canvasRuns, runsAfterLoading + 1) << "expanding regenerates at once";
    ASSERT_NE(document->code(), nullptr);
    // The list is replaced on each run and each FakeCode run adds one warning, so earlier runs
    // leave nothing behind.
    ASSERT_EQ(window().warnings.size(), 1u);
    EXPECT_EQ(window().warnings.front()->message(), QStringLiteral("from ") + window().shownMain);

    // A document whose window opens with the code area collapsed never generates.
    startCollapsed = true;
    // The counter is shared by the documents of the fixture, so it starts over for the second one.
    canvasRuns = 0;
    auto collapsed = newDocument();
    EXPECT_FALSE(collapsed->shouldGenerateCode());
    EXPECT_EQ(canvasRuns, 0);
}

TEST_F(WindowSetupTest, StyleClassTargetsShowTheStyleClassEvenWithTheCanvasShown)
{
    auto document = newDocument();
    document->setOperatingSystem(DLDocument::TargetJavaScript);
    // The canvas setting stays on; it is the target that makes the panel show the style class.
    EXPECT_TRUE(document->showCanvas());
    EXPECT_GT(looksmithRuns, 0);
    EXPECT_EQ(window().shownMain, document->looksmithIdentifier() + QStringLiteral(".js"));
    EXPECT_EQ(document->code(), nullptr) << "no canvas code while the style class is shown";

    // A target whose generation gives no files keeps going and shows no
    // code, not the code of the target chosen before it. Android Java's
    // style class is made to give none here, so the rule engine's
    // processor reports that nothing composed to a result.
    const int shown = window().codeShown;
    // Takes in the report the engine raises when nothing composes, which is expected here.
    testsupport::ExpectSoftAssertions engineReports;
    const AndroidWithoutFiles withoutFiles;
    document->setOperatingSystem(DLDocument::TargetAndroidJava);
    // The window must be given an empty result. If the document skipped the call, the JavaScript
    // code would stay on view.
    EXPECT_EQ(window().codeShown, shown + 1);
    EXPECT_TRUE(window().shownResources.isEmpty());
    EXPECT_TRUE(window().shownMain.isEmpty());
    EXPECT_EQ(document->code(), nullptr);
    EXPECT_TRUE(window().warnings.empty());
}

// Switching from a target with code to one whose generation gives no files
// (Android Java, made to give none here), in either part of the code panel
// (a canvas's code or the style class), empties the panel.
TEST_F(WindowSetupTest, ATargetWithoutFilesShowsNoCodeOfTheTargetBefore)
{
    testsupport::ExpectSoftAssertions engineReports;
    const AndroidWithoutFiles withoutFiles;
    struct Case {
        const char* name;
        quint64 before;
        quint64 after;
    };
    for (const Case& test : {Case{"canvas code", DLDocument::TargetIOSSwift, DLDocument::TargetAndroidJava},
                             Case{"style class", DLDocument::TargetJavaScript, DLDocument::TargetAndroidJava}}) {
        SCOPED_TRACE(test.name);
        auto document = newDocument();
        document->setOperatingSystem(test.before);
        // Without code on view first, the checks for emptiness below would prove nothing.
        ASSERT_FALSE(window().shownResources.isEmpty());
        ASSERT_FALSE(window().shownMain.isEmpty());
        document->setOperatingSystem(test.after);
        EXPECT_TRUE(window().shownResources.isEmpty());
        EXPECT_TRUE(window().shownMain.isEmpty());
        EXPECT_TRUE(window().warnings.empty()) << "nor the warnings of the target before";
    }
}

// The vector-drawable target's canvas code is the drawable the engine writes.
TEST_F(WindowSetupTest, TheVectorDrawableTargetShowsTheCanvasDrawable)
{
    auto document = newDocument();
    // Starts from a target whose main name ends in .swift, so the .xml below can only come from
    // the switch.
    document->setOperatingSystem(DLDocument::TargetIOSSwift);
    document->setOperatingSystem(DLDocument::TargetAndroidDrawables);
    EXPECT_TRUE(window().shownMain.endsWith(QStringLiteral(".xml"))) << window().shownMain.toStdString();
    EXPECT_EQ(window().shownResources.count(), 1);
}

TEST_F(WindowSetupTest, TheConsumerActsOnWhatTheRecordSays)
{
    auto document = newDocument();
    struct Predicates : platform::KeyValueObserver {
        void observeValueForKeyPath(const QString& keyPath, platform::Object*, const platform::KeyValueChange&,
                                    void*) override
        {
            seen << keyPath;
        }
        QStringList seen;
    } predicates;
    for (const QString& key : DLDocument::selectionPredicateKeys())
        document->addObserver(&predicates, key);
    document->addObserver(&predicates, QStringLiteral("singleSelectedCanvas"));

    struct Case {
        const char* name;
        std::function<void()> change;
        QStringList expectedCalls;
        QStringList absentCalls;
        // Tells whether the change must announce both canGroupSelection and singleSelectedCanvas;
        // false means that neither may be announced.
        bool predicatesAnnounced;
    };
    const auto desk = document->selectedDesk();
    // The cases run in order on one document, so the second starts with the canvas that the first
    // one added.
    const Case cases[] = {
        {"a canvas added to the shown desk",
         [&] { desk->addCanvas(DLCanvas::canvasWithDesk(desk)); },
         {"adaptToNewCanvases", "adaptToResize", "refresh", "refreshPreview", "canvasView", "preview"},
         {},
         false},
        {"another canvas selected",
         [&] { desk->setSingleSelectedCanvas(desk->canvases().front()); },
         {"toolbar", "refresh", "canvasView", "preview"},
         {"adaptToNewCanvases"},
         true},
        {"a setting without views", [&] { document->setMemoryManagement(0); }, {"toolbar", "canvasView"},
         {"refresh", "adaptToResize"}, false},
    };
    for (const Case& c : cases) {
        // Both records are emptied so that calls from loading or from the case before don't count
        // for this one.
        window().log.clear();
        predicates.seen.clear();
        c.change();
        for (const QString& call : c.expectedCalls)
            EXPECT_TRUE(window().log.contains(call)) << c.name << ": " << call.toStdString();
        for (const QString& call : c.absentCalls)
            EXPECT_FALSE(window().log.contains(call)) << c.name << ": " << call.toStdString();
        EXPECT_EQ(predicates.seen.contains(QStringLiteral("canGroupSelection")), c.predicatesAnnounced) << c.name;
        EXPECT_EQ(predicates.seen.contains(QStringLiteral("singleSelectedCanvas")), c.predicatesAnnounced) << c.name;
        // The canvas view hears of each change before the preview does.
        EXPECT_LT(window().log.indexOf(QStringLiteral("canvasView")), window().log.indexOf(QStringLiteral("preview")));
    }
    // The observer is a local declared after the document and so destroyed before it. It must be
    // removed from each key it was added to, or the document could notify an object that is gone.
    for (const QString& key : DLDocument::selectionPredicateKeys())
        document->removeObserver(&predicates, key);
    document->removeObserver(&predicates, QStringLiteral("singleSelectedCanvas"));
}

TEST_F(WindowSetupTest, WarningsWithEqualMessagesCoalesce)
{
    const auto a = std::make_shared<DLGraphic>();
    const auto b = std::make_shared<DLGraphic>();
    // Builds a new warning on each call, so two warnings can be equal by message only.
    auto warning = [](const char* message, const std::shared_ptr<DLGraphic>& graphic) {
        DLCodeWarning::Objects objects;
        objects.insert(graphic);
        return DLCodeWarning::warningWithMessage(QString::fromLatin1(message), objects);
    };
    DLCodeWarnings list;
    list = DLCodeWarning::coalesceWarning(warning("Font 'X' is missing", a), list);
    list = DLCodeWarning::coalesceWarning(warning("Other", a), list);
    // The message is already in the list, so b joins the first entry and no third entry appears.
    // The list goes from X{a}, Other{a} to X{a, b}, Other{a}.
    list = DLCodeWarning::coalesceWarning(warning("Font 'X' is missing", b), list);
    list = DLCodeWarning::coalesceWarning(warning("Font 'X' is missing", a), list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->affectedObjects().count(), 2) << "one warning for both graphics, each once";
    EXPECT_EQ(list[1]->affectedObjects().count(), 1);
}

TEST_F(WindowSetupTest, AFailedRevertLeavesTheDocumentAsItWas)
{
    auto document = newDocument();
    const QString file = m_dir.filePath(QStringLiteral("r.dlvd"));
    platform::Error error;
    document->setLooksmithName(QStringLiteral("OnDisk"));
    ASSERT_TRUE(document->writeToURL(QUrl::fromLocalFile(file), kDLDocumentFlatType, &error));
    document->setLooksmithName(QStringLiteral("Edited"));
    {
        // The scope closes the file, so the damaged bytes are written out before the revert reads
        // them.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("damaged");
    }
    ChangeRecorder recorder(document);
    EXPECT_FALSE(document->revertToContentsOfURL(QUrl::fromLocalFile(file), kDLDocumentFlatType, &error));
    EXPECT_EQ(error.code, 2);
    // A failed read must leave no partly read state: the name is still the edit and not what the
    // file held.
    EXPECT_EQ(document->looksmithName(), QStringLiteral("Edited"));
    EXPECT_TRUE(document->undoManager().canUndo()) << "the edits stay undoable";
    // A depth of 0 shows that the failing path leaves no change open.
    EXPECT_EQ(document->changeDepth(), 0u);
}

TEST_F(WindowSetupTest, RevertReadsTheFileAgainAsOneChange)
{
    auto document = newDocument();
    const QUrl url = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("ok.drawlume")));
    platform::Error error;
    document->setLooksmithName(QStringLiteral("OnDisk"));
    ASSERT_TRUE(document->writeToURL(url, kDLDocumentPackageType, &error));
    document->setLooksmithName(QStringLiteral("Edited"));
    // A second desk makes the state differ in structure too, so falling back to one desk shows
    // that the desks come from the file.
    auto extra = DLDesk::deskWithDocument(document);
    extra->addCanvas(DLCanvas::canvasWithDesk(extra));
    document->setDesks({document->desks().front(), extra});

    ChangeRecorder recorder(document);
    ASSERT_TRUE(document->revertToContentsOfURL(url, kDLDocumentPackageType, &error));
    // Throwing away the two desks and reading the saved state are posted together.
    EXPECT_EQ(recorder.count(), 1);
    EXPECT_EQ(document->looksmithName(), QStringLiteral("OnDisk"));
    EXPECT_EQ(document->desks().size(), 1u);
    EXPECT_EQ(recorder.last()->desksWithChangedStructure().count(), 1) << "the replay lists the desks read";
    EXPECT_FALSE(document->undoManager().canUndo()) << "edits of the discarded state are not undoable";
    EXPECT_EQ(document->fileURL(), url);
}
