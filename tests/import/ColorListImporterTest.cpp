// Colour lists (.clr): archived lists read into library colours named after
// their keys, in the list's order; anything that is not an archived list of
// RGB, grey and CMYK colours is the fatal "Wrong file format.".

#include "support/ImporterTestSupport.h"
#include "support/TypedStreamWriter.h"

#include "import/DLBuiltInImporters.h"
#include "import/DLColorImporter.h"
#include "import/DLImportLimits.h"
#include "import/DLTypedStream.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/DeviceColor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace importertest;
using namespace typedstreamtest;

namespace {

const QString kCLRType = QStringLiteral("dyn.ah62d4rv4ge80g5dw");

// Each test gets its own document, delegate and services; importList takes bytes through a whole
// import and hands back the colours it added, while the delegate keeps the reported failures.
class ColorListImporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = DLDocument::document();
        document->finishLoading();
    }

    // Finds the new colours by comparing shared pointers with the library's state before the
    // import, so an added colour counts even if it equals an older one. They come back in library
    // order, which lets a test check that order.
    std::vector<std::shared_ptr<DLColor>> importList(const QByteArray& bytes)
    {
        const auto before = document->library()->colors();
        delegate.failedIssues.clear();
        // importData must return true for damaged bytes as well, since the failure tests come
        // through here; the failure itself arrives in delegate.failedIssues, emptied above so that
        // it holds just this import's.
        EXPECT_TRUE(DLImporter::importData(bytes, kCLRType, document, nullptr, {}, &delegate));
        services.runBatch();
        std::vector<std::shared_ptr<DLColor>> added;
        for (const auto& color : document->library()->colors())
            if (std::find(before.begin(), before.end(), color) == before.end())
                added.push_back(color);
        return added;
    }

    BatchServices services;
    RecordingDelegate delegate;
    std::shared_ptr<DLDocument> document;
};

void expectNear(const platform::RGBA& got, const platform::RGBA& expected, const QString& what)
{
    EXPECT_NEAR(got.red, expected.red, 1e-6) << what.toStdString();
    EXPECT_NEAR(got.green, expected.green, 1e-6) << what.toStdString();
    EXPECT_NEAR(got.blue, expected.blue, 1e-6) << what.toStdString();
    EXPECT_NEAR(got.alpha, expected.alpha, 1e-6) << what.toStdString();
}

} // namespace

TEST(ColorListRegistry, TheListTypeIsAColourImporter)
{
    registerBuiltInImporterClasses();
    const auto importerClass = DLImporterFamily(QStringLiteral("DLColorImporter")).importerSubclassForUTI(kCLRType);
    ASSERT_TRUE(importerClass);
    EXPECT_EQ(importerClass->className, QStringLiteral("DLAppleColorListImporter"));
    EXPECT_EQ(importerClass->place, DLImporterPlace::AppleColorList);
    // Built from empty bytes, so neither answer below can depend on a list having been read.
    DLAppleColorListImporter importer(QByteArray(), kCLRType, DLDocument::document());
    EXPECT_EQ(importer.typeDescription(), QStringLiteral("Apple Color List"));
    EXPECT_FALSE(importer.wantsCanvas());
}

TEST_F(ColorListImporterTest, KeysNameTheColoursInListOrder)
{
    // The conversion can come back empty, so stop before the next line dereferences it. The
    // expected cyan is computed, not written out, because its value depends on the CMYK profile.
    ASSERT_TRUE(platform::srgbFromDeviceCMYK(1, 0, 0, 0)) << "the CMYK profile is missing";
    const platform::RGBA cyan = *platform::srgbFromDeviceCMYK(1, 0, 0, 0);
    for (const bool bigEndian : {false, true}) {
        document = DLDocument::document();
        document->finishLoading();
        // The number after the name sets the colour kind and with it the components: 1 takes red,
        // green, blue and alpha, 3 takes grey and alpha, 5 takes four inks and alpha. The names
        // are not in alphabetical order, so a result sorted by name would fail.
        const QByteArray archive = colorListArchive({{QStringLiteral("Zinnober"), 1, {1, 0.25f, 0, 1}},
                                                     {QStringLiteral("Ash"), 3, {0.5f, 0.75f}},
                                                     {QStringLiteral("Cyan ink"), 5, {1, 0, 0, 0, 1}},
                                                     {QStringLiteral("Ärmelblau"), 1, {0, 0, 1, 0.5f}}},
                                                    bigEndian);
        const auto added = importList(archive);
        ASSERT_EQ(added.size(), 4u) << delegate.messages.join('\n').toStdString();
        const QString order = bigEndian ? QStringLiteral("big-endian") : QStringLiteral("little-endian");
        EXPECT_EQ(added[0]->name(), QStringLiteral("Zinnober")) << order.toStdString();
        EXPECT_EQ(added[1]->name(), QStringLiteral("Ash"));
        EXPECT_EQ(added[2]->name(), QStringLiteral("Cyan ink"));
        EXPECT_EQ(added[3]->name(), QStringLiteral("Ärmelblau"));
        expectNear(added[0]->nsColor().srgbComponents(), {1, 0.25, 0, 1}, order + " RGB");
        expectNear(added[1]->nsColor().srgbComponents(), {0.5, 0.5, 0.5, 0.75}, order + " grey");
        expectNear(added[2]->nsColor().srgbComponents(), cyan, order + " CMYK");
        expectNear(added[3]->nsColor().srgbComponents(), {0, 0, 1, 0.5}, order + " alpha");
        EXPECT_TRUE(delegate.failedIssues.empty());
        EXPECT_TRUE(delegate.createdCanvases.empty());
    }
}

TEST(ColorListReading, KeysAndColoursInCollectionsAndSharedColours)
{
    // The list's name first (a text no colour follows), then an array
    // holding key, colour, key and a reference to the same colour.
    TypedStreamWriter writer;
    writer.types("@").beginObject({QStringLiteral("NSColorList"), QStringLiteral("NSObject")});
    writer.stringObject(QStringLiteral("My list"));
    writer.types("@").beginObject({QStringLiteral("NSArray"), QStringLiteral("NSObject")});
    writer.stringObject(QStringLiteral("First"));
    // objectCount is the number the next object will get, so it must be taken before the colour is
    // written; taken afterwards, the reference would miss the colour.
    const int colorNumber = writer.objectCount();
    writeColor(writer, 2, {0, 1, 0, 1});
    writer.stringObject(QStringLiteral("Again"));
    writer.types("@").reference(colorNumber);
    writer.end().end();
    // A colour takes the text nearest before it as its key, so "My list", followed by "First",
    // makes no entry, and the shared colour appears twice under two keys.
    const auto list = DLAppleColorListImporter::readColorList(writer.bytes());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].key, QStringLiteral("First"));
    EXPECT_EQ((*list)[1].key, QStringLiteral("Again"));
    const auto second = DLImporter::assignColorToSRGB((*list)[1].color);
    ASSERT_TRUE(second);
    expectNear(second->srgbComponents(), {0, 1, 0, 1}, QStringLiteral("shared colour"));

    // An empty list is a list: nothing to import, no failure.
    const auto empty = DLAppleColorListImporter::readColorList(colorListArchive({}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(ColorListImporterTest, DamagedOrForeignDataIsTheWrongFormat)
{
    // Two colours, so a cut near the end leaves Red whole: the import must still add nothing,
    // which means a list is taken completely or not at all.
    const QByteArray good = colorListArchive({{QStringLiteral("Red"), 1, {1, 0, 0, 1}},
                                              {QStringLiteral("Blue"), 1, {0, 0, 0.75f, 1}}});
    auto archiveWith = [](const std::function<void(TypedStreamWriter&)>& body) {
        TypedStreamWriter writer;
        writer.types("@").beginObject({QStringLiteral("NSColorList"), QStringLiteral("NSObject")});
        body(writer);
        writer.end();
        return writer.bytes();
    };
    TypedStreamWriter otherRoot;
    otherRoot.types("@").beginObject({QStringLiteral("NSImage"), QStringLiteral("NSObject")}).end();
    QByteArray wrongSignature = good;
    // Counted from 0, bytes 2 to 12 hold the 11-character signature; a replacement of equal length
    // leaves everything after it in place. The signature thus ends at offset 13, where the row
    // with good.left(13) cuts.
    wrongSignature.replace(2, 11, "streamtypex");

    // Several rows are well-formed up to one false claim: a reference to object 40 when far fewer
    // exist, a string of 30000 bytes that are not there, an RGB colour with two of its four
    // components. The last row is a complete list plus one byte, so reading must also end exactly
    // where the bytes do.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"swatch file bytes", QByteArray::fromHex("000100010000FFFF000000000000")},
        {"signature only", good.left(13)},
        {"cut inside a colour", good.left(good.size() - 6)},
        {"cut before the list's end", good.left(good.size() - 1)},
        {"wrong signature", wrongSignature},
        {"another class at the root", otherRoot.bytes()},
        {"a named colour", archiveWith([](TypedStreamWriter& w) {
             w.stringObject(QStringLiteral("Label"));
             writeColor(w, 6, {0, 0});
         })},
        {"a colour without its components", archiveWith([](TypedStreamWriter& w) {
             w.stringObject(QStringLiteral("Short"));
             writeColor(w, 1, {1, 0});
         })},
        {"a colour without a key", archiveWith([](TypedStreamWriter& w) { writeColor(w, 1, {1, 0, 0, 1}); })},
        {"a type the reader does not know", archiveWith([](TypedStreamWriter& w) { w.types("{ff}").integer(1); })},
        {"a reference to nothing", archiveWith([](TypedStreamWriter& w) { w.types("@").reference(40); })},
        {"a string longer than the file", archiveWith([](TypedStreamWriter& w) { w.types("+").integer(30000); })},
        {"an integer where a tag belongs", archiveWith([](TypedStreamWriter& w) { w.types("i").raw("\x84"); })},
        {"trailing bytes after the list", good + QByteArray("\x01", 1)},
    };
    for (const auto& c : cases) {
        const auto added = importList(c.bytes);
        EXPECT_TRUE(added.empty()) << c.what;
        // One issue per import, with the same message whatever the damage; the assertion also
        // keeps front() from being called on an empty list.
        ASSERT_EQ(delegate.failedIssues.size(), 1u) << c.what;
        EXPECT_EQ(delegate.failedIssues.front().message(), QStringLiteral("Wrong file format.")) << c.what;
    }
}

TEST_F(ColorListImporterTest, ImportLimitsBoundColoursAndNesting)
{
    // The limits are shared state outside the fixture, so they are saved here and put back before
    // the first ASSERT below: a failing ASSERT returns at once and would leave the tight limits to
    // later tests.
    const DLImportLimits saved = DLImportLimits::current();
    DLImportLimits limits = saved;
    limits.maximumSwatchColors = 1;
    limits.maximumNestingDepth = 8;
    DLImportLimits::setCurrent(limits);

    // Two colours against a limit of 1: the import is refused as a whole, not shortened to the
    // first colour.
    const auto tooMany = importList(colorListArchive({{QStringLiteral("Red"), 1, {1, 0, 0, 1}},
                                                      {QStringLiteral("Blue"), 1, {0, 0, 1, 1}}}));
    // Copied, because the next importList empties the delegate's list.
    const auto manyIssues = delegate.failedIssues;

    // Arrays nested past the depth bound.
    TypedStreamWriter writer;
    writer.types("@").beginObject({QStringLiteral("NSColorList"), QStringLiteral("NSObject")});
    for (int i = 0; i < 20; ++i)
        writer.types("@").beginObject({QStringLiteral("NSArray"), QStringLiteral("NSObject")});
    for (int i = 0; i < 21; ++i)
        writer.end();
    const auto deep = importList(writer.bytes());
    const auto deepIssues = delegate.failedIssues;

    // Arrays archived flat inside a text, each referring to the one before:
    // followed from the last, they nest past the bound.
    TypedStreamWriter chain;
    chain.types("@").beginObject({QStringLiteral("NSColorList"), QStringLiteral("NSObject")});
    chain.types("@").beginObject({QStringLiteral("NSString"), QStringLiteral("NSObject")});
    int previous = -1;
    // Each array is closed before the next begins, so the archive itself is just three objects
    // deep (list, text, array). Depth appears when references are followed: the last array leads
    // through 19 others, past the bound of 8.
    for (int i = 0; i < 20; ++i) {
        const int number = chain.objectCount();
        chain.types("@").beginObject({QStringLiteral("NSArray"), QStringLiteral("NSObject")});
        if (previous >= 0)
            chain.types("@").reference(previous);
        chain.end();
        previous = number;
    }
    chain.types("+").integer(1).raw("x");
    chain.end();
    // Back in the list, this reference is the way into the chain from its last array.
    chain.types("@").reference(previous);
    chain.end();
    const auto chained = importList(chain.bytes());
    const auto chainIssues = delegate.failedIssues;
    DLImportLimits::setCurrent(saved);

    EXPECT_TRUE(tooMany.empty());
    ASSERT_EQ(manyIssues.size(), 1u);
    EXPECT_EQ(manyIssues.front().message(), QStringLiteral("The file holds more than 1 colours, the import limit."));
    EXPECT_TRUE(deep.empty());
    ASSERT_EQ(deepIssues.size(), 1u);
    EXPECT_EQ(deepIssues.front().message(), QStringLiteral("Wrong file format."));
    EXPECT_TRUE(chained.empty());
    ASSERT_EQ(chainIssues.size(), 1u);
    EXPECT_EQ(chainIssues.front().message(), QStringLiteral("Wrong file format."));
}

TEST(TypedStreamReading, IntegersRealsAndSharedTypesInBothByteOrders)
{
    for (const bool bigEndian : {false, true}) {
        TypedStreamWriter writer(bigEndian);
        // 5 fits in a byte, -300 needs 16 bits and 70000 needs more, so the three values cover
        // different widths, and the wider ones depend on the byte order.
        writer.types("iii").integer(5).integer(-300).integer(70000);
        writer.types("f").real(0.125f);
        // -111 fits a signed byte too, but typed streams keep the lowest byte values for tags, so
        // it cannot be stored as a single byte, while -110 can.
        writer.types("iii").integer(-110).integer(127).integer(-111); // the type string is now a reference
        // The reader is not told the byte order; it has to find it from the stream itself.
        const DLTypedStream stream = DLTypedStream::read(writer.bytes());
        EXPECT_EQ(stream.isBigEndian, bigEndian);
        // Values from all groups form one flat sequence in writing order: 3 + 1 + 3 = 7, with the
        // float at index 3.
        ASSERT_EQ(stream.values.size(), 7u);
        const std::int64_t integers[] = {5, -300, 70000};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(stream.values[std::size_t(i)].integer, integers[i]) << i;
        EXPECT_DOUBLE_EQ(stream.values[3].real, 0.125);
        EXPECT_EQ(stream.values[4].integer, -110);
        EXPECT_EQ(stream.values[5].integer, 127);
        EXPECT_EQ(stream.values[6].integer, -111);
    }
}
