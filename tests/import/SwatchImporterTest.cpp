// Colour swatch files (.aco sections, .ase blocks) read into library
// colours with their names; damaged files import nothing; undoing an import
// gives a colour it renamed its name back.

#include "support/ImporterTestSupport.h"

#include "import/DLColorImporter.h"
#include "import/DLImportLimits.h"
#include "model/document/DLUndoManager.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/DeviceColor.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

using namespace importertest;

namespace {

// Big-endian fields of a swatch file, written as the formats lay them out.
class SwatchWriter {
public:
    // Writes the high byte first whatever the host's byte order, so 0xC001 becomes C0 01. Like the
    // other writers it returns the object itself, which lets a record be written as one chain in
    // file order.
    SwatchWriter& u16(quint16 value)
    {
        char bytes[2];
        qToBigEndian(value, bytes);
        m_bytes.append(bytes, 2);
        return *this;
    }
    SwatchWriter& u32(quint32 value)
    {
        char bytes[4];
        qToBigEndian(value, bytes);
        m_bytes.append(bytes, 4);
        return *this;
    }
    SwatchWriter& f32(float value)
    {
        // Copies the bit pattern of the float into an integer, which u32() then writes in
        // big-endian order: 1.0f becomes 3F 80 00 00.
        quint32 bits;
        std::memcpy(&bits, &value, 4);
        return u32(bits);
    }
    SwatchWriter& raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    // UTF-16 units with a final zero unit, after a count of the given width.
    SwatchWriter& name(const QString& text, bool wideCount)
    {
        // The count includes the final zero unit, so "Red" is written with a count of 4.
        const quint32 units = quint32(text.size() + 1);
        // The tests write .aco names with a 32-bit count and .ase names with a 16-bit one; mixing
        // them up would shift everything that follows by two bytes.
        wideCount ? u32(units) : u16(quint16(units));
        for (QChar c : text)
            u16(c.unicode());
        return u16(0);
    }
    // One .aco entry.
    SwatchWriter& acoEntry(qint16 space, quint16 w, quint16 x, quint16 y, quint16 z)
    {
        return u16(quint16(space)).u16(w).u16(x).u16(y).u16(z);
    }
    // One .ase colour block of an RGB entry; `extra` bytes past the body are
    // counted in its length (and written, as a writer padding it would).
    SwatchWriter& aseRGB(const QString& entryName, float r, float g, float b, quint32 extra = 0)
    {
        // The body is built in a writer of its own because its length has to be written in front
        // of it. For "Sky" that is 10 bytes of name, 4 of model, 12 of floats and 2 of type: 28,
        // or 34 with 6 extra bytes.
        SwatchWriter body;
        body.name(entryName, false).raw("RGB ").f32(r).f32(g).f32(b).u16(2);
        u16(0x0001).u32(quint32(body.bytes().size()) + extra).raw(body.bytes());
        // The filler is not zero, so a reader that went on from the end of the body, instead of
        // skipping by the stated length, would meet 0x7F7F where it expects the next block type.
        return raw(QByteArray(int(extra), '\x7f'));
    }
    SwatchWriter& aseCMYK(const QString& entryName)
    {
        // Same layout as an RGB block but with four floats, so a reader that skips it has to use
        // the block length to find the next one.
        SwatchWriter body;
        body.name(entryName, false).raw("CMYK").f32(0.1f).f32(0.2f).f32(0.3f).f32(0.4f).u16(2);
        return u16(0x0001).u32(quint32(body.bytes().size())).raw(body.bytes());
    }
    SwatchWriter& aseGroup(const QString& groupName)
    {
        SwatchWriter body;
        body.name(groupName, false);
        return u16(0xC001).u32(quint32(body.bytes().size())).raw(body.bytes());
    }
    // The end marker has no body, only its type and a length of zero.
    SwatchWriter& aseGroupEnd() { return u16(0xC002).u32(0); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

const QString kACOType = QStringLiteral("dyn.ah62d4rv4ge80c25t");
const QString kASEType = QStringLiteral("dyn.ah62d4rv4ge80c65f");

// Puts the header before the blocks: signature, two version words and a 32-bit block count. The
// count is taken from the caller and not checked against the body, so a test can make the header
// claim more blocks than follow.
QByteArray aseFile(quint32 blocks, const QByteArray& body)
{
    return SwatchWriter().raw("ASEF").u16(1).u16(0).u32(blocks).raw(body).bytes();
}

class SwatchImporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = DLDocument::document();
        document->finishLoading(); // as the window does, so the import's own bracket can be checked
    }

    // Imports the data; the library colours it added, in library order.
    std::vector<std::shared_ptr<DLColor>> importSwatches(const QByteArray& bytes, const QString& type)
    {
        // Remembers the colours present beforehand, so that the loop below can pick out the new
        // ones.
        const auto before = document->library()->colors();
        // Damaged files are also sent through this helper, and true is expected for them too:
        // their failure shows up in the delegate's failedIssues, not in this return value.
        EXPECT_TRUE(DLImporter::importData(bytes, type, document, nullptr, {}, &delegate));
        services.runBatch();
        EXPECT_FALSE(document->isBeingChanged()) << "the import closes its change bracket";
        std::vector<std::shared_ptr<DLColor>> added;
        // Compares pointers, not colour values. A library colour that the import reuses or renames
        // is therefore not reported as added.
        for (const auto& color : document->library()->colors())
            if (std::find(before.begin(), before.end(), color) == before.end())
                added.push_back(color);
        return added;
    }

    // Members are built in this order and destroyed in reverse, so the services exist before the
    // delegate and the document and outlast both.
    BatchServices services;
    RecordingDelegate delegate;
    std::shared_ptr<DLDocument> document;
};

platform::RGBA srgbOf(const std::shared_ptr<DLColor>& color)
{
    return color->nsColor().srgbComponents();
}

void expectNearColor(const platform::RGBA& got, const platform::RGBA& expected, const char* what)
{
    // A tolerance of 1e-6 leaves room for rounding in conversions but is far finer than one 8-bit
    // colour step, which is about 0.004.
    EXPECT_NEAR(got.red, expected.red, 1e-6) << what;
    EXPECT_NEAR(got.green, expected.green, 1e-6) << what;
    EXPECT_NEAR(got.blue, expected.blue, 1e-6) << what;
    EXPECT_NEAR(got.alpha, expected.alpha, 1e-6) << what;
}

} // namespace

TEST_F(SwatchImporterTest, ColorSectionGivesItsRGBEntriesWithDefaultNames)
{
    // A section is a version word, a count and entries of five words each: the space and four
    // values. In space 0 the value 65535 is full intensity, so the two entries are red and blue.
    const auto bytes = SwatchWriter().u16(1).u16(2).acoEntry(0, 65535, 0, 0, 0).acoEntry(0, 0, 0, 65535, 0).bytes();
    const auto added = importSwatches(bytes, kACOType);
    ASSERT_EQ(added.size(), 2u) << delegate.messages.join('\n').toStdString();
    expectNearColor(srgbOf(added[0]), {1, 0, 0, 1}, "red");
    expectNearColor(srgbOf(added[1]), {0, 0, 1, 1}, "blue");
    // Entries of a version 1 section carry no names, so only the start of the default name is
    // checked.
    EXPECT_TRUE(added[0]->name().startsWith(QStringLiteral("Color")));
    EXPECT_TRUE(added[1]->name().startsWith(QStringLiteral("Color")));
    EXPECT_TRUE(delegate.createdCanvases.empty());
}

TEST(SwatchColorSpaces, EntriesTurnIntoColoursBySpace)
{
    // Has to come before the table, which dereferences results of the same function; without this
    // check a missing profile would mean reading an empty optional.
    ASSERT_TRUE(platform::srgbFromDeviceCMYK(0, 0, 0, 0)) << "the CMYK profile is missing";
    // The value ranges depend on the space. Space 2 stores ink inverted, so 65535 means none,
    // while space 9 counts upwards to 10000 for full ink. Space 8 uses the same range of 10000, so
    // 5000 is a grey of 0.5. Rows with read set to false must yield no colour.
    const struct {
        int space;
        quint16 w, x, y, z;
        bool read;
        platform::RGBA srgb;
    } cases[] = {
        {0, 65535, 0, 0, 0, true, {1, 0, 0, 1}},
        {1, 0, 65535, 65535, 0, true, {1, 0, 0, 1}},                      // hue 0: red
        {2, 65535, 65535, 65535, 65535, true, *platform::srgbFromDeviceCMYK(0, 0, 0, 0)}, // no ink
        {8, 5000, 0, 0, 0, true, {0.5, 0.5, 0.5, 1}},
        {9, 10000, 0, 0, 0, true, *platform::srgbFromDeviceCMYK(1, 0, 0, 0)}, // full cyan
        {7, 100, 0, 0, 0, false, {}},                                      // L*a*b*: skipped
        {3, 1, 2, 3, 4, false, {}},
        {-1, 1, 2, 3, 4, false, {}},
        {10, 1, 2, 3, 4, false, {}},
    };
    for (const auto& c : cases) {
        const auto color = DLAdobeColorImporter::nsColorInSpace(c.space, c.w, c.x, c.y, c.z);
        ASSERT_EQ(color.has_value(), c.read) << c.space;
        if (!color)
            continue;
        const auto srgb = DLImporter::assignColorToSRGB(*color);
        ASSERT_TRUE(srgb) << c.space;
        const std::string label = "space " + std::to_string(c.space);
        expectNearColor(srgb->srgbComponents(), c.srgb, label.c_str());
    }
    // Looks at the colour before its conversion to sRGB: it must still be CMYK, with the inversion
    // already done, so four values of 65535 become exactly four zeros.
    const auto white = DLAdobeColorImporter::nsColorInSpace(2, 65535, 65535, 65535, 65535);
    ASSERT_EQ(white->model(), DLImportColor::Model::DeviceCMYK);
    EXPECT_EQ(white->components(), (std::array<double, 4>{0, 0, 0, 0}));
}

TEST_F(SwatchImporterTest, BothSectionsOfAVersionOneAndTwoFileAreRead)
{
    SwatchWriter writer;
    // The first section has no names; the second repeats the same swatches and adds them. The
    // reader must step over the skipped space 7 entry in full, or the second section would be read
    // from the wrong offset.
    writer.u16(1).u16(2).acoEntry(0, 65535, 0, 0, 0).acoEntry(7, 1, 2, 3, 4);
    writer.u16(2).u16(2).acoEntry(0, 65535, 0, 0, 0).name(QStringLiteral("Brick"), true);
    writer.acoEntry(7, 1, 2, 3, 4).name(QStringLiteral("Lab"), true);
    // Runs the importer directly instead of through importSwatches(), so its list of colours can
    // be seen as read, before the library folds equal ones together.
    DLAdobeColorImporter importer(writer.bytes(), kACOType, document);
    importer.setup();
    ASSERT_FALSE(importer.fatalIssue());
    // Each section contributes its red and drops its space 7 entry, which makes two equal colours.
    ASSERT_EQ(importer.nsColors().size(), 2u) << "each readable swatch once per section";
    // The first colour comes from the section without names, so its name has to be found through
    // the equal colour in the second section.
    EXPECT_EQ(importer.nameOfColor(importer.nsColors()[0]), QStringLiteral("Brick"));
}

TEST_F(SwatchImporterTest, ASwatchListedTwiceKeepsItsName)
{
    SwatchWriter writer;
    writer.u16(2).u16(2).acoEntry(0, 65535, 0, 0, 0).name(QStringLiteral("Brick"), true);
    writer.acoEntry(0, 65535, 0, 0, 0).name(QStringLiteral("Brick"), true);
    const auto added = importSwatches(writer.bytes(), kACOType);
    // Both entries lead to one library colour, and the repeated name must not be altered to make
    // it unique.
    ASSERT_EQ(added.size(), 1u) << delegate.messages.join('\n').toStdString();
    EXPECT_EQ(added[0]->name(), QStringLiteral("Brick"));
}

TEST_F(SwatchImporterTest, ExchangeGroupGivesNamedRGBEntriesAndSkipsOthers)
{
    SwatchWriter body;
    // The block count passed below is 5, because the group start and end count as blocks just like
    // the three colours.
    body.aseGroup(QStringLiteral("Brand"))
        .aseRGB(QStringLiteral("Red"), 1, 0, 0)
        .aseCMYK(QStringLiteral("Ink"))
        .aseRGB(QStringLiteral("Sky"), 0.2f, 0.4f, 0.8f, 6) // its length runs 6 bytes past the body
        .aseGroupEnd();
    const auto added = importSwatches(aseFile(5, body.bytes()), kASEType);
    ASSERT_EQ(added.size(), 2u) << delegate.messages.join('\n').toStdString();
    EXPECT_EQ(added[0]->name(), QStringLiteral("Red"));
    EXPECT_EQ(added[1]->name(), QStringLiteral("Sky"));
    expectNearColor(srgbOf(added[0]), {1, 0, 0, 1}, "Red");
    expectNearColor(srgbOf(added[1]), {0.2f, 0.4f, 0.8f, 1}, "Sky");
}

TEST(SwatchRecordNames, CountedUnitsWithAFinalZero)
{
    // The final zero is removed when present, but a name without one keeps its last letter: "OK"
    // with a count of 2 stays whole. A count of 0 means no name, which differs from an empty
    // string.
    const struct {
        QByteArray bytes;
        std::optional<QString> name;
    } cases[] = {
        {SwatchWriter().u16(4).u16('R').u16('e').u16('d').u16(0).bytes(), QStringLiteral("Red")},
        {SwatchWriter().u16(2).u16('O').u16('K').bytes(), QStringLiteral("OK")},
        {SwatchWriter().u16(0).bytes(), std::nullopt},
    };
    for (const auto& c : cases) {
        DLData data(c.bytes);
        EXPECT_EQ(DLAdobeSwatchExchangeImporter::readRecordNameFromData(data), c.name);
        // The whole record has to be consumed, zero unit included, since the next field is read
        // from where this one ends.
        EXPECT_TRUE(data.isAtEnd());
    }
    // Promises five units but holds one, so reading must throw rather than return a shortened
    // name.
    DLData cut(SwatchWriter().u16(5).u16('a').bytes());
    EXPECT_THROW(DLAdobeSwatchExchangeImporter::readRecordNameFromData(cut), DLDataError);
}

TEST_F(SwatchImporterTest, DamagedFilesFailAndImportNothing)
{
    const QByteArray aco = SwatchWriter().u16(1).u16(2).acoEntry(0, 65535, 0, 0, 0).acoEntry(0, 0, 0, 65535, 0).bytes();
    SwatchWriter exchangeBody;
    exchangeBody.aseRGB(QStringLiteral("Red"), 1, 0, 0).aseRGB(QStringLiteral("Blue"), 0, 0, 1);
    const QByteArray ase = aseFile(2, exchangeBody.bytes());
    // In the two cut files the first colour is complete, and still nothing may be imported: it is
    // all or nothing. The false counts ask for far more than the bytes can hold; 30000 entries of
    // 10 bytes would need 300000.
    const struct {
        const char* what;
        QByteArray bytes;
        QString type;
    } cases[] = {
        {"colour file cut inside an entry", aco.left(aco.size() - 3), kACOType},
        {"colour count past the file", SwatchWriter().u16(1).u16(30000).acoEntry(0, 1, 2, 3, 4).bytes(), kACOType},
        {"exchange file cut inside a block", ase.left(ase.size() - 5), kASEType},
        {"block count past the file", aseFile(4000000000u, exchangeBody.bytes()), kASEType},
        {"exchange header only", QByteArray("ASEF"), kASEType},
    };
    for (const auto& c : cases) {
        // The delegate is shared by all cases, so its list is emptied to let the check below count
        // one failure per case.
        delegate.failedIssues.clear();
        const auto added = importSwatches(c.bytes, c.type);
        EXPECT_TRUE(added.empty()) << c.what;
        ASSERT_EQ(delegate.failedIssues.size(), 1u) << c.what;
        // Said as damage, not as an error of the program's own.
        EXPECT_EQ(delegate.failedIssues.front().message(), QStringLiteral("The file appears to be damaged.")) << c.what;
    }

    DLImportLimits limits = DLImportLimits::current();
    const DLImportLimits saved = limits;
    limits.maximumSwatchColors = 1;
    DLImportLimits::setCurrent(limits);
    delegate.failedIssues.clear();
    const auto added = importSwatches(aco, kACOType);
    // The limits are global, so they are put back before any check: a failing ASSERT leaves the
    // test at once and would keep the limit of 1 for later tests.
    DLImportLimits::setCurrent(saved);
    EXPECT_TRUE(added.empty());
    ASSERT_EQ(delegate.failedIssues.size(), 1u);
    EXPECT_EQ(delegate.failedIssues.front().message(),
              QStringLiteral("The file holds more than 1 colours, the import limit."));
}

TEST_F(SwatchImporterTest, UndoingAnImportGivesARenamedColourItsNameBack)
{
    // The library already holds this red under the default name, so the
    // import reuses it and renames it after the swatch.
    FakeImporter earlier("x", kACOType, document);
    const auto existing = std::dynamic_pointer_cast<DLColor>(earlier.libraryColorForNSColor(platform::Color::colorWithSRGBRed(1, 0, 0, 1),
                                                                 DLImporter::IntentOther));
    ASSERT_NE(existing, nullptr);
    // The default name is taken from the colour itself, so the test does not depend on how that
    // name is formed.
    const QString before = existing->name();
    // Closes the undo group that holds the creation of this colour, so the single undo() further
    // down takes back the import and not the colour itself.
    document->undoManager().endAutomaticGrouping();

    const auto bytes = SwatchWriter().u16(2).u16(1).acoEntry(0, 65535, 0, 0, 0).name(QStringLiteral("Brick"), true).bytes();
    // The returned list is ignored: the red already exists, so the import renames it and it does
    // not count as added.
    importSwatches(bytes, kACOType);
    ASSERT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('\n').toStdString();
    EXPECT_EQ(existing->name(), QStringLiteral("Brick"));

    document->undoManager().undo();
    EXPECT_EQ(existing->name(), before);
}
