// The document file: writer, package and flat file, readers with their
// defaults and version rules, errors, atomic saving and opening.

#include "AppTestSupport.h"

#include "model/document/DLDocumentArchive.h"
#include "model/document/DLFileTypes.h"
#include "foundation/ApplicationInfo.h"
#include "import/DLImporter.h"
#include "support/ImporterTestSupport.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/Error.h"
#include "platform/FileWrapper.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <random>

using platform::FileWrapper;
using platform::KeyedArchiver;

namespace {

// A top-level archive made by hand, as older or foreign writers leave them.
QByteArray archiveWith(const std::function<void(KeyedArchiver&)>& fill)
{
    // The callback decides every top-level key, including whether there is a version at all.
    // Encoding must be finished last, because that step yields the bytes.
    KeyedArchiver a;
    fill(a);
    return a.finishEncoding();
}

// The smallest archive the reader accepts as current: only a document version of 32000, plus
// whatever the caller adds. Keys left out make the reader use its defaults, which is what several
// tests look at.
QByteArray currentArchive(const std::function<void(KeyedArchiver&)>& more = {})
{
    return archiveWith([&](KeyedArchiver& a) {
        a.encodeInteger(32000, QStringLiteral("documentVersion"));
        if (more)
            more(a);
    });
}

// A graphic as the oldest documents archived their text.
class LegacyText : public platform::Object {
    DL_OBJECT(LegacyText, platform::Object)
};

// A colour item that counts its conversions to sRGB.
class CountingColor : public DLColor {
public:
    // Counts without calling the base class, so the components stay as they are and the test sees
    // only whether a conversion was asked for.
    void migrateComponentsFromGenericRGBtoSRGB() override { ++conversions; }
    int conversions = 0;
};

// The counterpart for an item that is not a colour; its count is expected to stay at zero.
class CountingVariable : public DLVariable {
public:
    void migrateComponentsFromGenericRGBtoSRGB() override { ++conversions; }
    int conversions = 0;
};

} // namespace

// Gives the class the archive name "DLText", so that encoding an instance leaves that name in the
// data for the reader to map.
DL_DEFINE_CLASS_NAMED(LegacyText, "DLText")

namespace {

class DocumentArchiveTest : public DocumentTest {
protected:
    void TearDown() override
    {
        // The hook is static and outlives a test. A failed ASSERT leaves the test body early, and
        // without this reset the hook would go on to fail the saves of later tests.
        FileWrapper::setWriteFaultHookForTesting({});
        DocumentTest::TearDown();
    }

    // Reads the archive into a new document through the file-wrapper reader.
    std::shared_ptr<DLDocument> read(const QByteArray& data, platform::Error* error = nullptr,
                                     bool* ok = nullptr)
    {
        // The document is returned even when reading fails, so a caller must look at ok, not at
        // the pointer. A caller that passes no error still gets a valid target for it through the
        // local one.
        auto document = DLDocument::document();
        platform::Error ignored;
        const bool result = document->readFromFileWrapper(FileWrapper::regularFile(data), kDLDocumentFlatType,
                                                          error ? error : &ignored);
        if (ok)
            *ok = result;
        return document;
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
};

} // namespace

// An outside property-list reader checks the file, so a mistake that our own writer and reader
// share cannot cancel itself out. The saved settings differ from their defaults where the test
// looks for them later, such as the name "Kit".
TEST_F(DocumentArchiveTest, WritesEveryKeyInOrderReadableByAnIndependentReader)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    auto document = newDocument();
    document->setLooksmithName(QStringLiteral("Kit"));
    document->setLastExportURLBookmark(QByteArray("exports"));
    // Given out of order on purpose: the archive must list them as "a", "b".
    document->ignoredWarnings() = {QStringLiteral("b"), QStringLiteral("a")};
    const QString file = path(QStringLiteral("doc.dlvd"));
    platform::Error error;
    ASSERT_TRUE(document->writeToURL(QUrl::fromLocalFile(file), kDLDocumentFlatType, &error))
        << error.localizedFailureReason.toStdString();

    // Python's own property-list reader, resolving references by hand.
    const QByteArray script = R"(
import json, plistlib, sys
d = plistlib.load(open(sys.argv[1], 'rb'))
objs = d['$objects']
def res(v):
    return objs[v.data] if isinstance(v, plistlib.UID) else v
out = {'archiver': d['$archiver'], 'version': d['$version'], 'keys': list(d['$top'].keys()), 'values': {}}
for k, v in d['$top'].items():
    r = res(v)
    if isinstance(r, bytes):
        r = r.decode('latin-1')
    if isinstance(r, dict):
        members = [res(m) for m in r.get('NS.objects', [])]
        r = {'class': res(r['$class'])['$classname'],
             'members': [m if isinstance(m, str) else res(m['$class'])['$classname'] for m in members]}
    out['values'][k] = r
print(json.dumps(out))
)";
    QByteArray output;
    // The script follows each top-level reference one level down. Plain values pass through, byte
    // strings become text, and objects shrink to their class name and the names or strings of
    // their members. That is enough to check the structure without decoding whole desks. A
    // non-zero exit status means that Python could not read the file.
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file},
                                      &output),
              0);
    const QJsonObject json = QJsonDocument::fromJson(output).object();
    EXPECT_EQ(json[QStringLiteral("archiver")].toString(), QStringLiteral("NSKeyedArchiver"));
    EXPECT_EQ(json[QStringLiteral("version")].toInt(), 100000);

    // The comparison is between ordered lists, so a key that moves fails just like one that is
    // missing or new. Whoever adds a setting to the writer has to enter it here at the matching
    // place.
    const QStringList expectedKeys = {
        "appVersion",       "UUID",          "documentVersion",     "looksmithName",        "projectName",
        "packageName",      "authorName",    "companyName",         "desks",                "selectedDesk",
        "library",          "operatingSystem", "memoryManagement",  "iosVersion",           "osxVersion",
        "swiftVersion",     "colorPickerColorModel", "resolutionBehavior", "displayMode",   "lastExportURLBookmark",
        "lastExportWasLooksmith", "drawGrid", "drawOutlinesOnly",   "usePixelGrid",         "useGuides",
        "variableShowMode", "showCustomGuides", "showContourOrientation", "ignoredWarnings", "visibleInspectorBoxes",
        "quillbox",
    };
    QStringList keys;
    for (const auto& k : json[QStringLiteral("keys")].toArray())
        keys.append(k.toString());
    // The script sends the keys as a separate array because a QJsonObject sorts its members, so
    // the order in the file could not be seen from "values".
    EXPECT_EQ(keys, expectedKeys);

    const QJsonObject values = json[QStringLiteral("values")].toObject();
    // The portable document closes the archive.
    EXPECT_EQ(values[QStringLiteral("quillbox")].toObject()[QStringLiteral("class")].toString(),
              QStringLiteral("QBDocument"));
    EXPECT_EQ(values[QStringLiteral("appVersion")].toInteger(), DLBundleVersionNumber());
    EXPECT_EQ(values[QStringLiteral("documentVersion")].toInt(), 32000);
    EXPECT_EQ(values[QStringLiteral("looksmithName")].toString(), QStringLiteral("Kit"));
    EXPECT_EQ(values[QStringLiteral("operatingSystem")].toInt(), 128);
    EXPECT_EQ(values[QStringLiteral("drawGrid")].toBool(), false);
    EXPECT_EQ(values[QStringLiteral("usePixelGrid")].toBool(), true);
    EXPECT_EQ(values[QStringLiteral("lastExportURLBookmark")].toString(), QStringLiteral("exports"));
    const QJsonObject desks = values[QStringLiteral("desks")].toObject();
    EXPECT_EQ(desks[QStringLiteral("class")].toString(), QStringLiteral("NSArray"));
    EXPECT_EQ(desks[QStringLiteral("members")].toArray(), QJsonArray{QStringLiteral("DLDesk")});
    EXPECT_EQ(values[QStringLiteral("library")].toObject()[QStringLiteral("class")].toString(),
              QStringLiteral("DLLibrary"));
    // The two sets keep different class names in the file: NSMutableSet for the ignored warnings
    // and NSSet for the inspector boxes below.
    const QJsonObject ignored = values[QStringLiteral("ignoredWarnings")].toObject();
    EXPECT_EQ(ignored[QStringLiteral("class")].toString(), QStringLiteral("NSMutableSet"));
    EXPECT_EQ(ignored[QStringLiteral("members")].toArray(), (QJsonArray{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(values[QStringLiteral("visibleInspectorBoxes")].toObject()[QStringLiteral("class")].toString(),
              QStringLiteral("NSSet"));
}

// The package's archive and the flat file are the same bytes, so the type decides only the
// wrapping. It also means nothing that changes between two saves may be written, and that sets
// need a fixed order; three warnings are there to reveal an order that varies.
TEST_F(DocumentArchiveTest, SavingTheSameDocumentTwiceGivesTheSameBytes)
{
    auto document = newDocument();
    document->ignoredWarnings() = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    platform::Error error;
    EXPECT_EQ(document->dataOfType(kDLDocumentFlatType, &error), document->dataOfType(kDLDocumentPackageType, &error));
}

TEST_F(DocumentArchiveTest, PackageHoldsTheArchiveAndAnEmptyPreviewFolder)
{
    auto document = newDocument();
    platform::Error error;
    // The package has exactly two children: the archive, whose bytes equal dataOfType(), and the
    // preview folder.
    const auto package = document->fileWrapperOfType(kDLDocumentPackageType, &error);
    ASSERT_TRUE(package && package->isDirectory());
    ASSERT_EQ(package->fileWrappers().size(), 2u);
    EXPECT_EQ(package->childNamed(QStringLiteral("content.dldata"))->regularFileContents(),
              document->dataOfType(kDLDocumentPackageType, &error));
    EXPECT_TRUE(package->childNamed(QStringLiteral("QuickLook"))->isDirectory());
    EXPECT_TRUE(package->childNamed(QStringLiteral("QuickLook"))->fileWrappers().empty());

    const auto flat = document->fileWrapperOfType(kDLDocumentFlatType, &error);
    ASSERT_TRUE(flat && flat->isRegularFile());

    // An unsupported type is reported by an exception and not through the error argument, so
    // callers must choose one of the two document types beforehand.
    try {
        document->dataOfType(QStringLiteral("public.png"), &error);
        FAIL() << "another type is a programming error";
    } catch (const DLNamedException& e) {
        EXPECT_EQ(e.name(), QStringLiteral("UnimplementedMethod"));
        EXPECT_EQ(e.reason(), QStringLiteral("dataOfType:error: is unimplemented"));
    }
}

TEST_F(DocumentArchiveTest, MissingKeysTakeTheirDefaultsAndOldVersionsTheirLowerBounds)
{
    // The user's defaults are set to values unlike the literal ones, which shows where each
    // fallback comes from. The operating system becomes 2, from "target", while the author stays
    // "AuthorName" and ignores "Someone".
    defaults().setObject(platform::Value(qint64(2)), QStringLiteral("target"));
    defaults().setObject(platform::Value(QStringLiteral("Someone")), QStringLiteral("authorName"));
    bool ok = false;
    auto document = read(currentArchive(), nullptr, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(document->looksmithName(), QStringLiteral("LooksmithName"));
    EXPECT_EQ(document->projectName(), QStringLiteral("ProjectName"));
    EXPECT_EQ(document->packageName(), QStringLiteral("com.example.project"));
    EXPECT_EQ(document->authorName(), QStringLiteral("AuthorName")) << "the literal default, not the user's";
    EXPECT_EQ(document->companyName(), QStringLiteral("CompanyName"));
    EXPECT_EQ(document->operatingSystem(), 2u) << "the user's default target";
    EXPECT_EQ(document->memoryManagement(), 1);
    EXPECT_EQ(document->iosVersion(), 100);
    EXPECT_EQ(document->osxVersion(), 120);
    EXPECT_EQ(document->swiftVersion(), 40);
    EXPECT_EQ(document->colorPickerColorModel(), 2);
    EXPECT_EQ(document->resolutionBehavior(), 1);
    EXPECT_EQ(document->displayMode(), 2);
    EXPECT_TRUE(document->lastExportURLBookmark().isEmpty());
    EXPECT_FALSE(document->lastExportWasLooksmith());
    EXPECT_TRUE(document->drawGrid()) << "an old document shows the grid, a new one does not";
    EXPECT_FALSE(document->drawOutlinesOnly());
    EXPECT_TRUE(document->usePixelGrid());
    EXPECT_TRUE(document->useGuides());
    EXPECT_EQ(document->variableShowMode(), 1);
    EXPECT_TRUE(document->showCustomGuides());
    EXPECT_FALSE(document->showContourOrientation());
    EXPECT_TRUE(document->ignoredWarnings().isEmpty());
    EXPECT_EQ(document->visibleInspectorBoxes(), DLDocument::inspectorBoxesVisibleOnOpen());
    EXPECT_TRUE(document->visibleInspectorBoxes().contains(QStringLiteral("codeExport")));
    EXPECT_FALSE(document->isNewDocument());
    // The archive holds no identifier, yet the document must still have one.
    EXPECT_FALSE(document->UUID().isNull());
    // An archive without a library gets an empty one, observed by the document.
    ASSERT_NE(document->library(), nullptr);
    // The observer is checked because a library created by the reader needs the same link to its
    // document as one that was decoded; without it the document would not hear of changes.
    EXPECT_EQ(document->library()->observer(), document.get());
    EXPECT_TRUE(document->library()->allItems().empty());
    // Without desks the document keeps one to show.
    ASSERT_EQ(document->desks().size(), 1u);
    EXPECT_EQ(document->selectedDesk(), document->desks().front());

    // Holds a getter as a member pointer, so one loop can check three different settings.
    struct Bound {
        const char* key;
        qint64 stored;
        qint64 (DLDocument::*read)() const;
        qint64 expected;
    };
    // These are target versions, not versions of the document format. A stored value below the
    // bound is raised and others are kept: iOS 60 becomes 70 and 71 stays, macOS 85 becomes 90 and
    // 90 stays, Swift 20 becomes 30 and 50 stays.
    const Bound bounds[] = {
        {"iosVersion", 60, &DLDocument::iosVersion, 70},     {"iosVersion", 71, &DLDocument::iosVersion, 71},
        {"osxVersion", 85, &DLDocument::osxVersion, 90},     {"osxVersion", 90, &DLDocument::osxVersion, 90},
        {"swiftVersion", 20, &DLDocument::swiftVersion, 30}, {"swiftVersion", 50, &DLDocument::swiftVersion, 50},
    };
    for (const Bound& b : bounds) {
        auto d = read(currentArchive([&](KeyedArchiver& a) { a.encodeInteger(b.stored, QString::fromLatin1(b.key)); }),
                      nullptr, &ok);
        ASSERT_TRUE(ok);
        // The inner parentheses are required, since a call binds more tightly than the
        // member-pointer operator.
        EXPECT_EQ(((*d).*b.read)(), b.expected) << b.key << " " << b.stored;
    }
}

// Reading has an effect beyond the document it fills: it stores the settings as user defaults, and
// the next document() starts from them. The document that was read is dropped here, so the values
// can only have come by that way.
TEST_F(DocumentArchiveTest, ReadingMakesTheSettingsTheDefaultsOfNewDocuments)
{
    bool ok = false;
    read(currentArchive([](KeyedArchiver& a) {
             a.encodeInteger(64, QStringLiteral("operatingSystem"));
             a.encodeInteger(130, QStringLiteral("osxVersion"));
             a.encodeString(QStringLiteral("Ada"), QStringLiteral("authorName"));
         }),
         nullptr, &ok);
    ASSERT_TRUE(ok);
    auto fresh = DLDocument::document();
    EXPECT_EQ(fresh->operatingSystem(), 64u);
    EXPECT_EQ(fresh->osxVersion(), 130);
    EXPECT_EQ(fresh->authorName(), QStringLiteral("Ada"));
}

// Refusals fall into two codes: 2 for data that cannot be decoded and 3 for a format that is too
// new. The loop checks that a refusal leaves the receiving document as it was and that the user
// gets the matching text.
TEST_F(DocumentArchiveTest, DamagedAndNewerArchivesAreRefusedWithTheirErrors)
{
    auto good = newDocument();
    platform::Error error;
    const QByteArray valid = good->dataOfType(kDLDocumentFlatType, &error);
    ASSERT_FALSE(valid.isEmpty());

    struct Case {
        const char* name;
        QByteArray data;
        qint64 code;
    };
    // The cases fail at different depths. Losing a single trailing byte already breaks the
    // property list, whereas the library stored as a string is a well-formed archive that fails
    // only on the type of one value. Version 32001 is one above the current 32000, the lowest that
    // counts as newer.
    const Case cases[] = {
        {"truncated", valid.left(valid.size() / 2), 2},
        {"truncated trailer", valid.left(valid.size() - 1), 2},
        {"empty", QByteArray(), 2},
        {"not a property list", QByteArray("hello, world"), 2},
        {"library of the wrong class",
         currentArchive([](KeyedArchiver& a) { a.encodeString(QStringLiteral("x"), QStringLiteral("library")); }), 2},
        {"newer", archiveWith([](KeyedArchiver& a) { a.encodeInteger(32001, QStringLiteral("documentVersion")); }), 3},
    };
    for (const Case& c : cases) {
        auto document = DLDocument::document();
        // The message for damaged files ends with the document's path, so a URL must be set before
        // reading.
        document->setFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/broken.drawlume")));
        // Taken before the read, as the reference for the unchanged check below.
        const QUuid uuid = document->UUID();
        const QString name = document->looksmithName();
        platform::Error e;
        EXPECT_FALSE(document->readFromFileWrapper(FileWrapper::regularFile(c.data), kDLDocumentFlatType, &e)) << c.name;
        EXPECT_EQ(e.domain, QStringLiteral("com.norvane.drawlume3")) << c.name;
        EXPECT_EQ(e.code, c.code) << c.name;
        EXPECT_EQ(document->UUID(), uuid) << c.name << ": a refused archive changes nothing";
        EXPECT_EQ(document->looksmithName(), name) << c.name;
        // The two errors fill different fields. A damaged file has a description and an empty
        // reason; a newer one has an empty description and puts its message in the reason. Code
        // that displays only one field would show nothing for the other kind.
        if (c.code == 2) {
            EXPECT_EQ(e.localizedDescription, QStringLiteral("Document cannot be opened"));
            EXPECT_TRUE(e.localizedFailureReason.isEmpty());
            // Only the beginning and the end of the suggestion are compared; the contact between
            // them is left open.
            EXPECT_TRUE(e.localizedRecoverySuggestion.startsWith(QStringLiteral("Please, send the damaged document to ")));
            EXPECT_TRUE(e.localizedRecoverySuggestion.endsWith(
                QStringLiteral(", we may be able to fix it.\n\nDocument path:\n/tmp/broken.drawlume")));
        } else {
            EXPECT_EQ(e.localizedDescription, QString());
            EXPECT_EQ(e.localizedFailureReason, QStringLiteral("This document was created by a newer version of Drawlume."));
            EXPECT_EQ(e.localizedRecoverySuggestion, QStringLiteral("Please, update Drawlume to open this document."));
        }
    }

    // A package without its archive, or with a folder in its place.
    for (bool folder : {false, true}) {
        // Both forms must end in the ordinary error for damaged documents: first with no child of
        // that name, then with a child that is a directory and so has no file contents to decode.
        auto package = FileWrapper::directory();
        if (folder)
            package->addFileWrapper(QStringLiteral("content.dldata"), FileWrapper::directory());
        auto document = DLDocument::document();
        platform::Error e;
        EXPECT_FALSE(document->readFromFileWrapper(package, kDLDocumentPackageType, &e));
        EXPECT_EQ(e.code, 2);
    }
}

namespace {

// A group that archives the list it is given as its children: how a
// damaged file makes a group contain itself or one of its ancestors.
class ArchiveListingGroup : public DLGroup {
public:
    // Filled and emptied by the test. It holds strong references, so an entry that leads back to
    // this group forms an ownership cycle until the list is cleared.
    std::vector<platform::ObjectPtr> listed;
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        // The base class goes first and writes the complete group. The key is then written again,
        // so that the listed objects are what a reader finds as the children.
        DLGroup::encodeWithCoder(coder);
        coder.encodeArrayOfObjects(listed, QStringLiteral("shapesAndGroups"));
    }
};

} // namespace

TEST_F(DocumentArchiveTest, ADocumentWhoseGroupsContainThemselvesIsRefused)
{
    for (const bool rootInsideChild : {false, true}) {
        SCOPED_TRACE(rootInsideChild ? "the root group inside its own child" : "a group inside itself");
        auto written = newDocument();
        auto canvas = written->allCanvases().front();
        auto group = std::make_shared<ArchiveListingGroup>();
        canvas->rootGroup()->addGraphic(group);
        // In the first round the group lists itself. In the second it lists the canvas's root
        // group, which already contains it, so the loop is closed over two levels and a check
        // against the direct parent alone would not be enough for both.
        group->listed = {rootInsideChild ? platform::ObjectPtr(canvas->rootGroup()) : platform::ObjectPtr(group)};
        platform::Error error;
        const QByteArray data = written->dataOfType(kDLDocumentFlatType, &error);
        // Writing succeeds despite the cycle, because a keyed archive stores an object once and
        // refers to it from then on. The loop has to be noticed on reading.
        ASSERT_FALSE(data.isEmpty());
        // Breaks the ownership cycle. Otherwise the group would keep itself alive after the test.
        group->listed.clear();

        testsupport::LogCapture log;
        platform::Error e;
        bool ok = true;
        read(data, &e, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(e.code, 2);
        EXPECT_EQ(e.localizedDescription, QStringLiteral("Document cannot be opened"));
        // Code 2 covers every kind of damage, so only the log shows that the refusal came from the
        // cycle and not from some other flaw in the data.
        EXPECT_TRUE(log.lines.join(u'\n').contains(QStringLiteral("a group contains itself")))
            << log.lines.join(u'\n').toStdString();
    }
}

TEST_F(DocumentArchiveTest, MigrationConvertsColoursOfOldMacDocumentsOnly)
{
    struct Case {
        qint64 version;
        quint64 target;
        int conversions;
    };
    // Both conditions must hold for a conversion: a version below 32000 and a target of 1 or 64.
    // Version 31999 with target 64 converts; 32000 with target 1 fails on the version, and 0 with
    // target 2 or 128 fails on the target.
    const Case cases[] = {{0, 1, 1}, {31999, 64, 1}, {32000, 1, 0}, {0, 2, 0}, {0, 128, 0}};
    for (const Case& c : cases) {
        auto document = newDocument();
        document->setOperatingSystem(c.target);
        auto color = std::make_shared<CountingColor>();
        document->library()->addLibraryItem(color);
        auto variable = std::make_shared<CountingVariable>();
        document->library()->addLibraryItem(variable);
        // Called directly, without an archive, so the version can be chosen freely. The target has
        // to be set before this, because the migration depends on it.
        document->migrateFromVersion(c.version);
        EXPECT_EQ(color->conversions, c.conversions) << c.version << " " << c.target;
        EXPECT_EQ(variable->conversions, 0) << "only colours convert";
    }
}

// Saves "Saved", then makes the save of "Lost" fail, and reads the file back. Packages and flat
// files both take part, since one replaces a directory and the other a single file.
TEST_F(DocumentArchiveTest, AFailedSaveKeepsThePreviousFile)
{
    for (const QString& type : {kDLDocumentPackageType, kDLDocumentFlatType}) {
        const QUrl url = QUrl::fromLocalFile(path(type == kDLDocumentPackageType ? QStringLiteral("k.drawlume")
                                                                                  : QStringLiteral("k.dlvd")));
        auto document = newDocument();
        document->setLooksmithName(QStringLiteral("Saved"));
        platform::Error error;
        ASSERT_TRUE(document->writeToURL(url, type, &error));
        // A successful save also records the location and the type in the document.
        EXPECT_EQ(document->fileURL(), url);
        EXPECT_EQ(document->fileType(), type);

        document->setLooksmithName(QStringLiteral("Lost"));
        // Answering true for every path makes each write fail.
        FileWrapper::setWriteFaultHookForTesting([](const QString&) { return true; });
        EXPECT_FALSE(document->writeToURL(url, type, &error));
        EXPECT_FALSE(error.localizedFailureReason.isEmpty());
        // Removed at once, because the next round of the loop begins with a save that has to
        // succeed.
        FileWrapper::setWriteFaultHookForTesting({});

        auto wrapper = FileWrapper::readFromPath(url.toLocalFile());
        ASSERT_NE(wrapper, nullptr);
        // The settings tell which version is on disk.
        const QByteArray data = wrapper->isDirectory()
                                    ? wrapper->childNamed(QStringLiteral("content.dldata"))->regularFileContents()
                                    : wrapper->regularFileContents();
        // Reads the one setting straight from the archive, so neither a document nor its defaults
        // can hide what is on disk.
        platform::KeyedUnarchiver coder(data);
        EXPECT_EQ(coder.decodeString(QStringLiteral("looksmithName")), QStringLiteral("Saved")) << type.toStdString();
    }
}

TEST_F(DocumentArchiveTest, AnImportedFileOpensUntitledSoSavingNeverOverwritesIt)
{
    int imports = 0;
    importertest::ImmediateBatches batches;
    // Stands in for the SVG importer, so the test covers how an import is opened and not how
    // drawings are parsed. Its callback counts the calls and reports success.
    importertest::FakePlace svg(DLImporterPlace::SVG, QStringLiteral("DLSVGImporter"), {QStringLiteral("DLImporter")},
                                QStringLiteral("public.svg-image"), {}, [&](importertest::FakeImporter& importer) {
                                    importer.onImport = [&](importertest::FakeImporter&) {
                                        ++imports;
                                        return true;
                                    };
                                });
    const QString source = path(QStringLiteral("art.svg"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg/>");
    }
    platform::Error error;
    auto document = DLDocument::documentWithContentsOfURL(QUrl::fromLocalFile(source), QString(), &error);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(imports, 1);
    EXPECT_TRUE(document->wasReadByImport());
    // Without a URL a save has no path back to the source, and the type is already that of a
    // package and not of an SVG file.
    EXPECT_TRUE(document->fileURL().isEmpty()) << "untitled";
    EXPECT_EQ(document->fileType(), kDLDocumentPackageType);
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Opening must leave the source as it was, byte for byte.
    EXPECT_EQ(f.readAll(), QByteArray("<svg/>"));
}

// The caller learns of the failure twice: from the null document and from a reason that can be
// shown to the user.
TEST_F(DocumentArchiveTest, OpeningAMissingFileIsAnErrorNotACrash)
{
    platform::Error error;
    EXPECT_EQ(DLDocument::documentWithContentsOfURL(QUrl::fromLocalFile(path(QStringLiteral("none.drawlume"))),
                                                    QString(), &error),
              nullptr);
    EXPECT_FALSE(error.localizedFailureReason.isEmpty());
}

// Three places must agree about an extension: the program's own type lookup, the MIME description
// and the desktop entry. A new document extension has to be added to all of them and to the table
// here.
TEST_F(DocumentArchiveTest, DocumentTypesAreRegisteredForTheDesktop)
{
    const QString data = QStringLiteral(DRAWLUME_FIXTURES "/../../data/");
    QFile mime(data + QStringLiteral("com.norvane.drawlume.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(mime.readAll());
    QFile desktop(data + QStringLiteral("com.norvane.drawlume.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());

    // Every extension the program opens as a document has a MIME type that
    // the desktop entry claims.
    const std::pair<const char*, const char*> types[] = {
        {"drawlume", "application/vnd.norvane.drawlume"},
        {"dlvd", "application/vnd.norvane.dlvd"},
    };
    for (const auto& [extension, mimeType] : types) {
        EXPECT_TRUE(DLIsDocumentType(DLFileTypeForPath(QStringLiteral("x.") + QLatin1String(extension)))) << extension;
        EXPECT_TRUE(xml.contains(QStringLiteral("<glob pattern=\"*.%1\"/>").arg(QLatin1String(extension))));
        EXPECT_TRUE(xml.contains(QStringLiteral("type=\"%1\"").arg(QLatin1String(mimeType))));
        // The separator is part of the search, so a longer type that merely begins with this name
        // does not count as a match.
        EXPECT_TRUE(entry.contains(QLatin1String(mimeType) + QLatin1Char(';'))) << mimeType;
    }
    // Requested only now because just the last check needs it; the comparisons above run without
    // the tool.
    DL_REQUIRE_PROGRAM("xmllint");
    // With --noout the tool prints no document, and its exit status of 0 says that the XML is well
    // formed.
    EXPECT_EQ(testsupport::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), mime.fileName()}), 0);
}

// Damages valid archives in five ways and demands that the reader either yields a usable document
// or refuses with one of its own error codes.
TEST_F(DocumentArchiveTest, MutatedArchivesNeverCrashTheReader)
{
    auto document = newDocument();
    document->setLooksmithName(QStringLiteral("Fuzzed"));
    document->setLastExportURLBookmark("bookmark");
    document->ignoredWarnings() = {QStringLiteral("w1"), QStringLiteral("w2")};
    platform::Error error;
    // The first base is a complete document. The second is a short archive made by hand, in which
    // the settings fill a larger share of the bytes and are hit more often.
    const QByteArray bases[] = {
        document->dataOfType(kDLDocumentFlatType, &error),
        currentArchive([](KeyedArchiver& a) {
            a.encodeString(QStringLiteral("Name"), QStringLiteral("looksmithName"));
            a.encodeInteger(64, QStringLiteral("operatingSystem"));
            a.encodeBool(false, QStringLiteral("drawGrid"));
            a.encodeSet({platform::Value(QStringLiteral("a"))}, QStringLiteral("ignoredWarnings"), true);
            a.encodeData("data", QStringLiteral("lastExportURLBookmark"));
        }),
    };
    // The fixed seed gives every run of the same build the same mutations, so a failing round can
    // be repeated.
    std::mt19937 random(20261213);
    // Yields a number from 0 to n - 1. For n = 0 the divisor is raised to 1, so the result is 0
    // and there is no division by zero.
    auto below = [&](qsizetype n) { return qsizetype(random() % quint32(std::max<qsizetype>(n, 1))); };
    // This counter hides the fixture's read() inside the test, which is why the loop calls
    // readFromFileWrapper() itself.
    int read = 0, refused = 0;
    // Every refusal logs; thousands of them are not worth reading.
    const platform::LogHandler previous = platform::setLogHandler([](const QString&) {});
    // A guard and not a plain call at the end, because the assertions in the loop can return early
    // and the silent handler would then stay in place for later tests.
    platform::ScopeGuard restore([&] { platform::setLogHandler(previous); });
    for (const QByteArray& base : bases) {
        ASSERT_FALSE(base.isEmpty());
        // With 1500 rounds, each of the five kinds of damage is applied 300 times to each base.
        for (int round = 0; round < 1500; ++round) {
            QByteArray data = base;
            switch (round % 5) {
            case 0:  // flip a few bits
                // Between one and eight flips. The places are drawn independently, so two flips
                // may meet in the same byte or even undo each other.
                for (int i = 0, n = 1 + int(below(8)); i < n; ++i) {
                    const qsizetype at = below(data.size());
                    data[at] = char(data[at] ^ (1 << below(8)));
                }
                break;
            case 1:  // random bytes over a short run
                // Overwrites up to four bytes and stops at the end of the data.
                for (qsizetype at = below(data.size()), i = 0; i < 4 && at + i < data.size(); ++i)
                    data[at + i] = char(random());
                break;
            case 2:  // cut short
                // The new length is at least one byte short of the old one and may be zero.
                data.truncate(below(data.size()));
                break;
            case 3:  // large counts and offsets
                // The limit is drawn again on each pass, so a run ends at random after one to
                // eight bytes or at the end of the data.
                for (qsizetype at = below(data.size()), i = 0; i < 1 + below(8) && at + i < data.size(); ++i)
                    data[at + i] = char(0xFF);
                break;
            default:  // a run repeated elsewhere
                // Inserts up to 32 bytes copied from another place. Everything behind them shifts,
                // so offsets stored in the archive no longer point where they did.
                data.insert(below(data.size()), data.mid(below(data.size()), 1 + below(32)));
                break;
            }
            auto target = DLDocument::document();
            platform::Error e;
            if (target->readFromFileWrapper(FileWrapper::regularFile(data), kDLDocumentFlatType, &e)) {
                ++read;
                // However odd the accepted data was, the document must keep its basic promise: at
                // least one desk to show and a library. Other code uses both without asking.
                ASSERT_FALSE(target->desks().empty());
                ASSERT_NE(target->library(), nullptr);
            } else {
                ++refused;
                // Damage may also raise the stored format version, so the code for a newer
                // document is a valid refusal here too.
                ASSERT_TRUE(e.code == 2 || e.code == 3) << e.code;
            }
        }
    }
    // Both outcomes occur: the mutations reach past the first check.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(DocumentArchiveTest, OldTextGraphicsAreReadAsRectangles)
{
    // The archive holds a single graphic and no document around it, so the unarchiver is used
    // directly and the version checks play no part.
    const QByteArray data = archiveWith(
        [](KeyedArchiver& a) { a.encodeObject(std::make_shared<LegacyText>(), QStringLiteral("graphic")); });
    DLKeyedUnarchiver coder(data);
    // The library handed to the unarchiver is the one decoders see (a
    // document's, whose alert colour stands in for the missing text colour).
    auto library = newDocument()->library();
    // Must be set before decoding, because decoders ask the coder for the library while they run.
    coder.setLibrary(library);
    EXPECT_EQ(coder.library(), library);
    // Asking for NSObject leaves the class open, so the request does not itself rule out the class
    // that the old name is mapped to.
    const auto graphic = coder.decodeObjectOfClass(QStringLiteral("NSObject"), QStringLiteral("graphic"));
    // The archive is read by the rectangle class. This bare stand-in lacks
    // the stroke colour every old text object carried, so the path
    // graphic's reader refuses it with its own message.
    ASSERT_TRUE(platform::ClassRegistry::shared().classNamed(QStringLiteral("DLRectangle")));
    EXPECT_EQ(graphic, nullptr);
    // The message is the evidence for the mapping: it comes from the path graphic's reader, so the
    // old name did lead to a class that could start reading.
    EXPECT_TRUE(coder.errorMessage().contains(QStringLiteral("Font color is nil"))) << coder.errorMessage().toStdString();
    // A failed decode leaves the coder's library in place.
    EXPECT_EQ(coder.library(), library);
}
