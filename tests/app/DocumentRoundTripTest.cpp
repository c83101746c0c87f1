// Whole documents through the file: several desks and canvases with their
// settings, both document types, legacy canvas forms, opening as one change.

#include "AppTestSupport.h"

#include "model/document/DLDocumentArchive.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "platform/Error.h"
#include "platform/FileWrapper.h"

namespace {

// Builds a richly filled document, sends it through a file or archive and compares what comes back
// with the source, desk by desk and canvas by canvas. richDocument makes the source and expectSame
// does the comparing, while the tests differ in the route between them: writing and reading by
// URL, finishing a load under a change recorder, decoding a hand-made archive, and opening through
// the app delegate. Files go into the m_dir directory. Graphics are compared by their number per
// canvas, not by their content.
class DocumentRoundTripTest : public DocumentTest {
protected:
    // Three desks (2, 3 and 1 canvases, some graphics), the second selected
    // with its middle canvas, and every setting away from its default.
    std::shared_ptr<DLDocument> richDocument()
    {
        auto document = newDocument();
        std::vector<std::shared_ptr<DLDesk>> desks;
        const int counts[] = {2, 3, 1};
        for (int d = 0; d < 3; ++d) {
            // The document comes with one desk already, so the first pass reuses it; the desks
            // made later are collected and handed over together by setDesks.
            auto desk = d == 0 ? document->desks().front() : DLDesk::deskWithDocument(document);
            desk->setName(QStringLiteral("Desk %1").arg(d));
            // Tops the desk up to the wanted number instead of adding a fixed count, because a
            // desk may already hold canvases. The reused desk starts with one, so it gains one to
            // reach 2.
            while (int(desk->canvases().size()) < counts[d])
                desk->addCanvas(DLCanvas::canvasWithDesk(desk));
            for (size_t c = 0; c < desk->canvases().size(); ++c) {
                const auto& canvas = desk->canvases()[c];
                canvas->setName(QStringLiteral("C%1.%2").arg(d).arg(c));
                // No two canvases share the same bounds, so a swapped pair would be noticed: desk
                // 1, canvas 2 gets Rect(10, 40, 101, 52) and the name C1.2.
                canvas->setBounds(platform::Rect(10.0 * d, 20.0 * c, 100 + d, 50 + c));
                // Canvas c gets c + 1 graphics, so the three canvases of desk 1 get 1, 2 and 3 and
                // can be told apart by count.
                for (int g = 0; g < int(c) + 1; ++g)
                    canvas->rootGroup()->addShapeOrGroup(std::make_shared<DLGraphic>(), g);
            }
            desks.push_back(desk);
        }
        // The desks are handed over before one is selected, so the selection names a desk the
        // document already holds.
        document->setDesks(desks);
        document->setSelectedDesk(desks[1]);
        // The middle canvas is neither first nor last, so a reader that merely fell back to the
        // first one would yield C1.0 instead of C1.1 and fail.
        desks[1]->setSingleSelectedCanvas(desks[1]->canvases()[1]);

        document->setLooksmithName(QStringLiteral("Kit"));
        document->setProjectName(QStringLiteral("Project"));
        document->setPackageName(QStringLiteral("org.example.kit"));
        document->setAuthorName(QStringLiteral("Ada"));
        document->setCompanyName(QStringLiteral("Engines"));
        document->setOperatingSystem(DLDocument::TargetOSXSwift);
        document->setMemoryManagement(0);
        document->setIosVersion(110);
        document->setOsxVersion(130);
        document->setSwiftVersion(50);
        document->setColorPickerColorModel(1);
        document->setResolutionBehavior(2);
        document->setDisplayMode(1);
        document->setLastExportURLBookmark("../exports");
        document->setLastExportWasLooksmith(true);
        document->setDrawGrid(true);
        document->setDrawOutlinesOnly(true);
        document->setUsePixelGrid(false);
        document->setUseGuides(false);
        document->setVariableShowMode(0);
        document->setShowCustomGuides(false);
        document->setShowContourOrientation(true);
        document->ignoredWarnings() = {QStringLiteral("w1"), QStringLiteral("w2")};
        // Left out of expectSame, because a document that has been read holds more boxes than were
        // stored; the package and flat file test compares them separately.
        document->setVisibleInspectorBoxes({QStringLiteral("shadow")});
        return document;
    }

    // Takes the expected document first and the one read second. It must return void because the
    // ASSERT macros leave the function with a plain return; such a failure ends only this helper,
    // and the calling test runs on.
    static void expectSame(const DLDocument& a, const DLDocument& b)
    {
        EXPECT_EQ(a.UUID(), b.UUID());
        EXPECT_EQ(a.looksmithName(), b.looksmithName());
        EXPECT_EQ(a.projectName(), b.projectName());
        EXPECT_EQ(a.packageName(), b.packageName());
        EXPECT_EQ(a.authorName(), b.authorName());
        EXPECT_EQ(a.companyName(), b.companyName());
        EXPECT_EQ(a.operatingSystem(), b.operatingSystem());
        EXPECT_EQ(a.memoryManagement(), b.memoryManagement());
        EXPECT_EQ(a.iosVersion(), b.iosVersion());
        EXPECT_EQ(a.osxVersion(), b.osxVersion());
        EXPECT_EQ(a.swiftVersion(), b.swiftVersion());
        EXPECT_EQ(a.colorPickerColorModel(), b.colorPickerColorModel());
        EXPECT_EQ(a.resolutionBehavior(), b.resolutionBehavior());
        EXPECT_EQ(a.displayMode(), b.displayMode());
        EXPECT_EQ(a.lastExportURLBookmark(), b.lastExportURLBookmark());
        EXPECT_EQ(a.lastExportWasLooksmith(), b.lastExportWasLooksmith());
        EXPECT_EQ(a.drawGrid(), b.drawGrid());
        EXPECT_EQ(a.drawOutlinesOnly(), b.drawOutlinesOnly());
        EXPECT_EQ(a.usePixelGrid(), b.usePixelGrid());
        EXPECT_EQ(a.useGuides(), b.useGuides());
        EXPECT_EQ(a.variableShowMode(), b.variableShowMode());
        EXPECT_EQ(a.showCustomGuides(), b.showCustomGuides());
        EXPECT_EQ(a.showContourOrientation(), b.showContourOrientation());
        // The cast reaches the non-const accessor that richDocument also assigns through; nothing
        // is modified here.
        EXPECT_EQ(const_cast<DLDocument&>(a).ignoredWarnings(), const_cast<DLDocument&>(b).ignoredWarnings());
        // This has to be fatal: the loop uses one index for both lists and would run past the end
        // of a shorter one. The canvas counts are asserted for the same reason.
        ASSERT_EQ(a.desks().size(), b.desks().size());
        for (size_t d = 0; d < a.desks().size(); ++d) {
            const auto& da = a.desks()[d];
            const auto& db = b.desks()[d];
            EXPECT_EQ(da->name(), db->name());
            // The desk must point back to the document that was read, not to the source; the
            // canvases are checked against their desk in the same way.
            EXPECT_EQ(db->document().get(), &b);
            ASSERT_EQ(da->canvases().size(), db->canvases().size());
            for (size_t c = 0; c < da->canvases().size(); ++c) {
                EXPECT_EQ(da->canvases()[c]->name(), db->canvases()[c]->name());
                EXPECT_EQ(da->canvases()[c]->bounds(), db->canvases()[c]->bounds());
                EXPECT_EQ(da->canvases()[c]->allGraphics().size(), db->canvases()[c]->allGraphics().size());
                EXPECT_EQ(db->canvases()[c]->desk(), db);
            }
            // Selected canvases are matched by name, since the two documents hold different
            // objects. A desk without a single selected canvas gives an empty name, so two such
            // desks count as equal and null is not dereferenced.
            auto selectedName = [](const std::shared_ptr<DLDesk>& desk) {
                const auto canvas = desk->singleSelectedCanvas();
                return canvas ? canvas->name() : QString();
            };
            EXPECT_EQ(selectedName(da), selectedName(db));
        }
        // The selected desk is compared by position, again because the objects differ. For
        // richDocument both sides must give 1; a selection not found in its list would give the
        // list's size, 3.
        const auto selected = std::find(b.desks().begin(), b.desks().end(), b.selectedDesk());
        EXPECT_EQ(selected - b.desks().begin(),
                  std::find(a.desks().begin(), a.desks().end(), a.selectedDesk()) - a.desks().begin());
    }
};

} // namespace

TEST_F(DocumentRoundTripTest, PackageAndFlatFileKeepTheWholeDocument)
{
    auto original = richDocument();
    for (const QString& type : {kDLDocumentPackageType, kDLDocumentFlatType}) {
        SCOPED_TRACE(type.toStdString());
        const QUrl url = QUrl::fromLocalFile(m_dir.filePath(type == kDLDocumentPackageType ? QStringLiteral("d.drawlume")
                                                                                          : QStringLiteral("d.dlvd")));
        platform::Error error;
        ASSERT_TRUE(original->writeToURL(url, type, &error)) << error.localizedFailureReason.toStdString();
        // No type is passed, yet fileType() must afterwards report the type that was written.
        auto read = DLDocument::documentWithContentsOfURL(url, QString(), &error);
        ASSERT_NE(read, nullptr) << error.localizedRecoverySuggestion.toStdString();
        expectSame(*original, *read);
        EXPECT_EQ(read->visibleInspectorBoxes(),
                  (QSet<QString>{QStringLiteral("shadow")} + DLDocument::inspectorBoxesVisibleOnOpen()))
            << "the boxes visible on open join the stored ones";
        EXPECT_EQ(read->fileURL(), url);
        EXPECT_EQ(read->fileType(), type);
        EXPECT_FALSE(read->isNewDocument());

        // Saved again, the document reads back the same once more.
        const QUrl again = QUrl::fromLocalFile(url.toLocalFile() + QStringLiteral(".again"));
        ASSERT_TRUE(read->writeToURL(again, type, &error));
        // The name now ends in ".again", as in d.drawlume.again, and this time the type is passed
        // explicitly.
        auto third = DLDocument::documentWithContentsOfURL(again, type, &error);
        ASSERT_NE(third, nullptr);
        // Compared with the first source rather than with the intermediate document, so a loss in
        // either pass shows up.
        expectSame(*original, *third);
    }
}

TEST_F(DocumentRoundTripTest, OpeningPostsExactlyOneChangeListingEverything)
{
    auto original = richDocument();
    const QUrl url = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("one.drawlume")));
    platform::Error error;
    ASSERT_TRUE(original->writeToURL(url, kDLDocumentPackageType, &error));

    auto read = DLDocument::documentWithContentsOfURL(url, QString(), &error);
    ASSERT_NE(read, nullptr);
    // The recorder is attached after reading but before finishLoading, which is what releases the
    // pending change.
    ChangeRecorder recorder(read);
    read->finishLoading();
    ASSERT_EQ(recorder.count(), 1);
    const auto record = recorder.last();
    EXPECT_EQ(record->desksWithChangedStructure().count(), 3);
    // The canvases of the three desks add up: 2 + 3 + 1 = 6.
    EXPECT_EQ(record->canvasesWithChangedStructure().count(), 6);
    EXPECT_EQ(record->libraryClassesWithChangedStructure().count(), 5);
    EXPECT_FALSE(read->undoManager().canUndo());
}

TEST_F(DocumentRoundTripTest, LegacyCanvasesOpenInOneDesk)
{
    auto source = richDocument();
    // A reference into the source document, which the case lambdas capture in turn, so source has
    // to stay alive and unchanged until the loop is done.
    const auto& canvases = source->desks()[1]->canvases();
    // One old archive form: fill writes its canvas keys, names lists the canvases expected in
    // order, and selected is the name of the one expected to be selected.
    struct Case {
        const char* name;
        std::function<void(platform::KeyedArchiver&)> fill;
        QStringList names;
        QString selected;
    };
    const Case cases[] = {
        {"canvases with a selection",
         [&](platform::KeyedArchiver& a) {
             a.encodeArrayOfObjects(canvases, QStringLiteral("canvases"));
             a.encodeObject(canvases[2], QStringLiteral("selectedCanvas"));
         },
         {"C1.0", "C1.1", "C1.2"},
         "C1.2"},
        {"a selection that is not among them",
         [&](platform::KeyedArchiver& a) {
             a.encodeArrayOfObjects(canvases, QStringLiteral("canvases"));
             // This canvas, C0.0, belongs to another desk and is missing from the encoded array,
             // so the selection falls back to the first canvas read, C1.0.
             a.encodeObject(source->desks()[0]->canvases()[0], QStringLiteral("selectedCanvas"));
         },
         {"C1.0", "C1.1", "C1.2"},
         "C1.0"},
        {"the oldest single canvas",
         [&](platform::KeyedArchiver& a) { a.encodeObject(canvases[1], QStringLiteral("canvas")); },
         {"C1.1"},
         "C1.1"},
    };
    for (const Case& c : cases) {
        platform::KeyedArchiver a;
        a.encodeInteger(31000, QStringLiteral("documentVersion"));
        c.fill(a);
        const QByteArray data = a.finishEncoding();
        // A fresh document already has a desk with a canvas named "Canvas 1". The checks on desk
        // count and names therefore also prove that reading replaces this content instead of
        // adding to it.
        auto document = DLDocument::document();
        platform::Error error;
        ASSERT_TRUE(document->readFromFileWrapper(platform::FileWrapper::regularFile(data), kDLDocumentFlatType, &error))
            << c.name << ": " << error.localizedRecoverySuggestion.toStdString();
        ASSERT_EQ(document->desks().size(), 1u) << c.name;
        const auto& desk = document->desks().front();
        EXPECT_EQ(document->selectedDesk(), desk);
        QStringList names;
        for (const auto& canvas : desk->canvases())
            names << canvas->name();
        EXPECT_EQ(names, c.names) << c.name;
        ASSERT_NE(desk->singleSelectedCanvas(), nullptr) << c.name;
        EXPECT_EQ(desk->singleSelectedCanvas()->name(), c.selected) << c.name;
    }
}

TEST_F(DocumentRoundTripTest, TheHeadlessHostOpensSavedDocuments)
{
    auto original = richDocument();
    const QString path = m_dir.filePath(QStringLiteral("host.drawlume"));
    platform::Error error;
    ASSERT_TRUE(original->writeToURL(QUrl::fromLocalFile(path), kDLDocumentPackageType, &error));
    // Declared before the delegate that receives its address, so it is destroyed after the
    // delegate.
    DLHeadlessDocumentHost host;
    DLAppDelegate delegate({&host, nullptr, {}});
    EXPECT_TRUE(delegate.openFile(path));
    ASSERT_EQ(host.documents().size(), 1u);
    expectSame(*original, *host.documents().front());
    EXPECT_TRUE(host.documents().front()->hasLoadedNib());
}
