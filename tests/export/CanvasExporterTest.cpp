// The export rules of a canvas: kinds, sizes, names, value equality, order,
// the progress bracket and the archive.

#include "app/AppTestSupport.h"
#include "export/DLCanvasExporter.h"
#include "export/DLCanvasExporterSequence.h"
#include "platform/KeyedArchiver.h"
#include "support/TestSupport.h"
#include "model/document/DLFileTypes.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

namespace {

using Factory = std::function<DLCanvasExporterPtr(const QString&, double, qint64)>;

// Turns the static exporterWithSuffix of one class into a plain function value, so that exporters
// of different classes fit in one table. The result converts to DLCanvasExporterPtr, which means
// the tests reach every kind through its base type.
template <class T>
Factory factoryOf()
{
    return [](const QString& suffix, double size, qint64 sizeType) {
        return T::exporterWithSuffix(suffix, size, sizeType);
    };
}

// One row of expectations for an exporter class. The class name serves twice: it is compared with
// the class info, and it is searched for as raw bytes in an archive.
struct Kind {
    const char* className;
    Factory make;
    qint64 tag;
    const char* extension;
    // True where defaultSuffix follows from the size. The rows with false (PDF, SVG and vector
    // drawables) must answer an empty suffix at size 2 and at size 3 alike.
    bool followsTheSizeRule;
};

const std::vector<Kind>& kinds()
{
    // Built once, on the first call, and shared by the tests that loop over it. The first two rows
    // both have tag 0 and no extension, so neither value identifies a kind by itself; the class
    // name does. A new kind gets the looping tests by adding a row here.
    static const std::vector<Kind> all = {
        {"DLCanvasExporter", factoryOf<DLCanvasExporter>(), 0, "", true},
        {"DLCanvasExporterBitmap", factoryOf<DLCanvasExporterBitmap>(), 0, "", true},
        {"DLCanvasExporterPNG", factoryOf<DLCanvasExporterPNG>(), 1, ".png", true},
        {"DLCanvasExporterGIF", factoryOf<DLCanvasExporterGIF>(), 2, ".gif", true},
        {"DLCanvasExporterTIFF", factoryOf<DLCanvasExporterTIFF>(), 3, ".tiff", true},
        {"DLCanvasExporterPDF", factoryOf<DLCanvasExporterPDF>(), 4, ".pdf", false},
        {"DLCanvasExporterSVG", factoryOf<DLCanvasExporterSVG>(), 5, ".svg", false},
        {"DLCanvasExporterVectorDrawables", factoryOf<DLCanvasExporterVectorDrawables>(), 6, ".xml", false},
    };
    return all;
}

// Counts what an export tells its listener.
class RecordingDelegate : public DLCanvasExporterDelegate {
public:
    // One text per callback, in the order received. Tests compare the whole list, so a missing,
    // extra or misplaced call fails, and so does a changed count inside a text.
    QStringList calls;
    bool cancel = false;
    void willGenerateResourcesWithCanvases(quint64 n) override { calls << QStringLiteral("generate %1").arg(n); }
    void willExportCanvasOfName(const QString& name, quint64 n) override
    {
        calls << QStringLiteral("canvas %1 %2").arg(name).arg(n);
    }
    void willUseExporterWithFrames(quint64 n) override { calls << QStringLiteral("exporter %1").arg(n); }
    void didGenerateFrameWithinExporter() override { calls << QStringLiteral("frame"); }
    void didEndUsingExporter() override { calls << QStringLiteral("end exporter"); }
    void didEndExportingCanvas() override { calls << QStringLiteral("end canvas"); }
    void didEndGeneratingResources() override { calls << QStringLiteral("end generate"); }
    void willSaveResources(quint64 n) override { calls << QStringLiteral("save %1").arg(n); }
    void didSaveResource() override { calls << QStringLiteral("saved"); }
    void didEndSavingResources() override { calls << QStringLiteral("end save"); }
    bool exportShouldCancel() override { return cancel; }
};

// Answers one file per call, so the bracket round the hook shows.
class OneFileExporter : public DLCanvasExporterPNG {
public:
    using DLCanvasExporter::resourcesForCanvas;
    // Mutable, as is the field below, because the overridden hook is const and still has to record
    // that it ran.
    mutable int drawn = 0;
    // Starts with a made-up entry, so that finding it empty later proves the hook was called with
    // empty parameters and not that nobody wrote here.
    mutable platform::ValueDictionary lastParameters{{platform::Value(QStringLiteral("unset")), platform::Value(1)}};
    // This is the overload that draws. Declaring it would hide the base overload that takes a
    // listener, which is why the using declaration above brings the other forms back into scope.
    DLExportedResources resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer*,
                                           const platform::ValueDictionary& parameters) const override
    {
        ++drawn;
        lastParameters = parameters;
        return {{filenameForCanvasName(canvas.name()), QByteArray("png")}};
    }
};

class CanvasExporterTest : public DocumentTest {
protected:
    // The base set-up runs first, since newDocument belongs to it. A new document must come with
    // at least one canvas, because front() on an empty list is undefined.
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
    }
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

} // namespace

TEST(CanvasExporterKinds, TagsExtensionsAndDefaultSuffixes)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.className);
        // The explicit suffix "x" differs from what the size would give, so the check of
        // defaultSuffix below shows that it is computed from the size and not read from the stored
        // suffix.
        const auto exporter = kind.make(QStringLiteral("x"), 2, 0);
        ASSERT_TRUE(exporter);
        EXPECT_EQ(exporter->classInfo().name(), QLatin1String(kind.className));
        EXPECT_EQ(exporter->tag(), kind.tag);
        EXPECT_EQ(exporter->extension(), QLatin1String(kind.extension));
        EXPECT_EQ(exporter->extensionForPopover(), QLatin1String(kind.extension));
        EXPECT_TRUE(exporter->isValid());
        // The size rule gives "@2x" only to the kinds that follow it.
        EXPECT_EQ(exporter->defaultSuffix(), kind.followsTheSizeRule ? QStringLiteral("@2x") : QString());
        EXPECT_EQ(kind.make(QString(), 3, 0)->defaultSuffix(),
                  kind.followsTheSizeRule ? QStringLiteral("@3x") : QString());
    }
    EXPECT_EQ(DLCanvasExporter::classTag(), 0);
    EXPECT_EQ(DLCanvasExporterPNG::classTag(), 1);
}

TEST(CanvasExporterKinds, SequencesAddTenToTheirFrameTag)
{
    // No frame class is named here, and the tag shows that PNG is the default: 1 + 10 = 11. The
    // second sequence names the GIF class and gets 2 + 10 = 12.
    const auto png = DLCanvasExporterSequence::exporterWithSuffix(QString(), 1, 0, nullptr, 0, 1, 12, 0);
    EXPECT_EQ(png->tag(), 11);
    const auto gif = DLCanvasExporterSequence::exporterWithSuffix(QString(), 1, 0, nullptr, 0, 1, 12, 0,
                                                                  QStringLiteral("DLCanvasExporterGIF"));
    EXPECT_EQ(gif->tag(), 12);
    // The "##" belongs only to the full extension of a sequence. The form for the popover leaves
    // it out and equals that of a single PNG.
    EXPECT_EQ(png->extension(), QStringLiteral("##.png"));
    EXPECT_EQ(png->extensionForPopover(), QStringLiteral(".png"));
    EXPECT_EQ(png->defaultSuffix(), QString());
    EXPECT_FALSE(png->isValid()) << "no variable";
    // Changing a field answers a sequence with a changed frame exporter.
    const auto changed = std::dynamic_pointer_cast<DLCanvasExporterSequence>(png->exporterByChangingSize(3));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->size(), 3);
    EXPECT_EQ(png->size(), 1);
    EXPECT_FALSE(changed->isEqual(*png->copy())) << "sequences equal only themselves";
}

TEST(CanvasExporterKinds, DefaultSuffixComparesTheSizeExactly)
{
    struct Case {
        double size;
        qint64 sizeType;
        const char* suffix;
    };
    // Only size type 0 with exactly 2 or 3 earns a suffix. 2.0000001 gets none, so a comparison
    // with a tolerance would fail here, and 2 or 3 under size types 1 and 2 get none either, as
    // the number is then no scale.
    for (const Case& c : {Case{2, 0, "@2x"}, Case{3, 0, "@3x"}, Case{1, 0, ""}, Case{4, 0, ""}, Case{1.5, 0, ""},
                          Case{2.0000001, 0, ""}, Case{2, 1, ""}, Case{3, 2, ""}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(DLCanvasExporterPNG::exporterWithSuffix(QString(), c.size, c.sizeType)->defaultSuffix(),
                  QLatin1String(c.suffix));
    }
}

TEST_F(CanvasExporterTest, ExportSizeFollowsTheSizeType)
{
    struct Case {
        double width, height, size;
        qint64 sizeType;
        double pixelsWide, pixelsHigh, scale;
    };
    // Type 0 multiplies: 100x50 at 2 gives 200x100. Type 1 takes the size as the width: 300 / 100
    // = 3, so the height is 150. Type 2 takes it as the height: 25 / 50 = 0.5, so the width is 50.
    // Fractions round up, since 33 * 1.25 = 41.25 becomes 42 and 12.5 becomes 13. Types outside 0
    // to 2 give zero for everything.
    for (const Case& c : {Case{100, 50, 2, 0, 200, 100, 2}, Case{100, 50, 300, 1, 300, 150, 3},
                          Case{100, 50, 25, 2, 50, 25, 0.5}, Case{33, 10, 1.25, 0, 42, 13, 1.25},
                          Case{100, 50, 2, 3, 0, 0, 0}, Case{100, 50, 2, -1, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " size " << c.size << " type " << c.sizeType);
        canvas->setSize(platform::Size(c.width, c.height));
        const auto result = DLCanvasExporterPNG::exporterWithSuffix(QString(), c.size, c.sizeType)->getExportSize(*canvas);
        // Pixel sizes are compared exactly because they must be whole numbers. The scale comes
        // from a division, so its check allows the last few bits to differ.
        EXPECT_EQ(result.size.width, c.pixelsWide);
        EXPECT_EQ(result.size.height, c.pixelsHigh);
        EXPECT_DOUBLE_EQ(result.scale, c.scale);
    }
}

TEST_F(CanvasExporterTest, FileNamesJoinNameSuffixAndExtension)
{
    canvas->setName(QStringLiteral("Icon"));
    const auto retina = DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("@2x"), 2, 0);
    EXPECT_EQ(retina->filenameForCanvasName(canvas->name()), QStringLiteral("Icon@2x.png"));
    const auto plain = DLCanvasExporterPNG::exporterWithSuffix(QString(), 1, 0);
    // For a single image the list of paths has one entry, the same name that filenameForCanvasName
    // builds. With no suffix the name and the extension meet directly.
    EXPECT_EQ(plain->urlsForCanvas(*canvas), QStringList{QStringLiteral("Icon.png")});
    // The name is kept as typed, spaces included.
    EXPECT_EQ(DLCanvasExporterPDF::exporterWithSuffix(QStringLiteral(" dark"), 1, 0)->filenameForCanvasName(
                  QStringLiteral("My Icon")),
              QStringLiteral("My Icon dark.pdf"));
}

TEST(CanvasExporterValues, EqualityHashAndIdentity)
{
    const auto a = DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("@2x"), 2, 0);
    const auto b = DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("@2x"), 2, 0);
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    // The key belongs to the object, not to its value: two equal exporters still have different
    // keys.
    EXPECT_NE(a->key(), b->key());

    const auto gif = DLCanvasExporterGIF::exporterWithSuffix(QStringLiteral("@2x"), 2, 0);
    // Suffix, size and size type are the same in both, so only the class can make them unequal.
    EXPECT_FALSE(a->isEqual(*gif));
    const auto bitmap = DLCanvasExporterBitmap::exporterWithSuffix(QStringLiteral("@2x"), 2, 0);
    EXPECT_FALSE(bitmap->isEqual(*DLCanvasExporter::exporterWithSuffix(QStringLiteral("@2x"), 2, 0)))
        << "a subclass never equals its base";

    const auto fixedWidth = DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("@2x"), 200, 1);
    EXPECT_FALSE(a->isEqual(*fixedWidth));
    // Equal exporters must share a hash, but the reverse need not hold. This pair collides on
    // purpose: the set below has to keep both, so it cannot decide by the hash alone.
    EXPECT_EQ(a->hash(), fixedWidth->hash()) << "size and size type take no part in the hash";

    // A value set keeps one of two equal exporters.
    DLCanvasExporterSet set;
    // insert answers whether the exporter was added. The equal b is turned away and a stays, which
    // the pointer comparison with first() confirms; fixedWidth has the same hash but another value
    // and goes in.
    EXPECT_TRUE(set.insert(a));
    EXPECT_FALSE(set.insert(b));
    EXPECT_TRUE(set.insert(fixedWidth));
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.first(), a);
    // b itself was never stored. Removing it takes out the equal a, and fixedWidth is the one
    // left.
    EXPECT_TRUE(set.remove(b.get())) << "removal is by value";
    EXPECT_EQ(set.anyObject(), fixedWidth);
}

TEST(CanvasExporterValues, ChangedCopiesLeaveTheReceiver)
{
    const auto png = DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("@2x"), 2, 0);
    const auto bigger = png->exporterByChangingSize(4);
    // The changed exporter must keep its class; one of the base class would lose the PNG extension
    // and tag.
    ASSERT_TRUE(std::dynamic_pointer_cast<DLCanvasExporterPNG>(bigger));
    EXPECT_EQ(bigger->size(), 4);
    EXPECT_EQ(png->size(), 2);
    const auto renamed = png->exporterByChangingSuffix(QStringLiteral("-dark"));
    EXPECT_EQ(renamed->suffix(), QStringLiteral("-dark"));
    EXPECT_EQ(renamed->size(), 2);
    EXPECT_EQ(png->suffix(), QStringLiteral("@2x"));
    const auto wide = png->exporterByChangingSizeType(1);
    EXPECT_EQ(wide->sizeType(), 1);
    EXPECT_EQ(png->sizeType(), 0);
    // A copy is equal by value yet is a separate object with its own key.
    const auto copy = png->copy();
    EXPECT_TRUE(copy->isEqual(*png));
    EXPECT_NE(copy->key(), png->key());
}

TEST(CanvasExporterValues, SortedBySuffixInNaturalOrderThenByExtension)
{
    const auto ten = DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("_10"), 1, 0);
    const auto none = DLCanvasExporterPNG::exporterWithSuffix(QString(), 1, 0);
    const auto two = DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("_2"), 1, 0);
    const auto pdf = DLCanvasExporterPDF::exporterWithSuffix(QStringLiteral("_2"), 1, 0);
    const auto upper = DLCanvasExporterTIFF::exporterWithSuffix(QStringLiteral("_A"), 1, 0);
    const auto lower = DLCanvasExporterGIF::exporterWithSuffix(QStringLiteral("_a"), 1, 0);
    // The input is out of order and holds a null, which is dropped: seven entries go in and six
    // come out. Equal suffixes such as the two "_2" exporters are settled by the extension.
    const auto sorted = DLCanvasExporter::sortedExportersForSet(
        std::vector<DLCanvasExporterPtr>{ten, upper, two, none, lower, pdf, nullptr});
    // Must stop the test on a wrong count, because the lines below index up to 5.
    ASSERT_EQ(sorted.size(), 6u);
    EXPECT_EQ(sorted[0], none);
    EXPECT_EQ(sorted[1], pdf) << "\".pdf\" before \".png\"";
    EXPECT_EQ(sorted[2], two);
    // Digits compare as numbers, so "_2" comes before "_10"; a plain text comparison would put
    // "_10" first.
    EXPECT_EQ(sorted[3], ten);
    // Case is ignored for the suffix: the extension decides.
    EXPECT_EQ(sorted[4], lower);
    EXPECT_EQ(sorted[5], upper);
}

TEST_F(CanvasExporterTest, TheProgressBracketAnnouncesOneFrame)
{
    canvas->setName(QStringLiteral("Icon"));
    OneFileExporter exporter;
    RecordingDelegate delegate;
    // Calls the inherited overload with a listener, which announces the exporter, calls the
    // drawing hook above once, and then reports the frame and the end.
    const auto files = exporter.resourcesForCanvas(*canvas, nullptr, &delegate);
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(exporter.drawn, 1);
    EXPECT_TRUE(exporter.lastParameters.isEmpty()) << "drawn with the current values";
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("exporter 1"), QStringLiteral("frame"),
                                          QStringLiteral("end exporter")}));
    // Without a listener the files are the same.
    EXPECT_EQ(exporter.resourcesForCanvas(*canvas, nullptr, static_cast<DLCanvasExporterDelegate*>(nullptr)), files);
}

TEST_F(CanvasExporterTest, TheBaseHookAssertsAndGivesNoFiles)
{
    // Both helpers must exist before the hook is called, as the assertion fires inside that call
    // and its log line is what the test reads.
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    const auto base = DLCanvasExporter::exporterWithSuffix(QString(), 1, 0);
    EXPECT_TRUE(base->resourcesForCanvas(*canvas, nullptr, platform::ValueDictionary()).empty());
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.lines.front(), QStringLiteral("ASSERT FAILED: This method should be only called for specific "
                                                "exporter (subclass of this class)"));
}

TEST_F(CanvasExporterTest, EveryKindArchivesItsThreeFieldsUnderItsClassName)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.className);
        // 2.5 would show a size cut to an integer on the way, and size type 1 would show a lost
        // key, since a missing one reads as zero.
        const auto exporter = kind.make(QStringLiteral("_x"), 2.5, 1);
        QString error;
        const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(exporter, &error);
        ASSERT_FALSE(data.isEmpty()) << error.toStdString();
        EXPECT_TRUE(data.contains(kind.className));
        EXPECT_FALSE(data.contains("tag")) << "the tag is never written";
        // Only the general protocol class is asked for, so the concrete class has to come from the
        // name stored in the archive. Equality then covers the suffix, the size and the size type
        // in one check.
        const auto decoded = std::dynamic_pointer_cast<DLCanvasExporterProtocol>(
            platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLCanvasExporterProtocol"), data, &error));
        ASSERT_TRUE(decoded) << error.toStdString();
        EXPECT_EQ(decoded->classInfo().name(), QLatin1String(kind.className));
        EXPECT_TRUE(decoded->isEqual(*exporter));
    }
}

// Writes a PNG exporter with none of its keys; its class name has the
// length of "DLCanvasExporterPNG", so the archive can be renamed in place.
class TestKeylessExporter : public DLCanvasExporterPNG {
    DL_OBJECT(TestKeylessExporter, DLCanvasExporterPNG)
public:
    // None of these values is a default. As encodeWithCoder writes nothing, they are lost in the
    // archive, and the test can tell decoded defaults from stored values.
    TestKeylessExporter() { initWithSuffix(QStringLiteral("@2x"), 2, 1); }
    void encodeWithCoder(platform::KeyedArchiver&) const override {}
};
DL_DEFINE_CLASS(TestKeylessExporter)

TEST_F(CanvasExporterTest, AnArchiveWithoutTheKeysReadsNoSuffixAndSizeZero)
{
    QString error;
    QByteArray data =
        platform::KeyedArchiver::archivedDataWithRootObject(std::make_shared<TestKeylessExporter>(), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    // Both names have 19 characters, so the replacement moves no byte and the positions recorded
    // in the archive stay right. Decoding then creates a real PNG exporter that finds none of its
    // keys.
    data.replace("TestKeylessExporter", "DLCanvasExporterPNG");
    const auto decoded = std::dynamic_pointer_cast<DLCanvasExporterPNG>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("DLCanvasExporterProtocol"), data, &error));
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_EQ(decoded->classInfo().name(), QStringLiteral("DLCanvasExporterPNG"));
    // The suffix must be null, not merely empty: isNull is false for an empty but non-null
    // QString.
    EXPECT_TRUE(decoded->suffix().isNull());
    EXPECT_EQ(decoded->size(), 0.0);
    EXPECT_EQ(decoded->sizeType(), 0);
}

TEST_F(CanvasExporterTest, EqualExportersOfOneArchiveMergeInTheCanvas)
{
    canvas->setExporters({DLCanvasExporterPNG::exporterWithSuffix(QString(), 1, 0),
                          DLCanvasExporterPDF::exporterWithSuffix(QString(), 1, 0)});
    // Saved by this build and opened again: the kinds come back by class name.
    auto desk = document->desks().front();
    platform::Error error;
    const QByteArray data = document->dataOfType(kDLDocumentFlatType, &error);
    ASSERT_FALSE(data.isEmpty()) << error.localizedFailureReason.toStdString();
    auto reopened = DLDocument::document();
    ASSERT_TRUE(reopened->readFromData(data, kDLDocumentFlatType, &error))
        << error.localizedFailureReason.toStdString();
    const auto exporters = reopened->allCanvases().front()->exporters();
    ASSERT_EQ(exporters.size(), 2u);
    // The position matters as well as the class: the exporters come back in the order in which
    // they were set.
    EXPECT_TRUE(std::dynamic_pointer_cast<DLCanvasExporterPNG>(exporters.at(0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<DLCanvasExporterPDF>(exporters.at(1)));
    // A set made of equal exporters keeps one.
    DLCanvasExporterSet merged(exporters);
    // The reopened exporters are other objects than those of the original canvas but equal in
    // value, so uniting two with two leaves two, not four.
    merged.unite(canvas->exporters());
    EXPECT_EQ(merged.size(), 2u);
    EXPECT_EQ(desk->canvases().size(), 1u);
}
