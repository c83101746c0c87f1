/*
 * PDF bytes, built in memory or read from fixture files, go through PDFDocument::fromData, and the
 * tests then walk from document to page to object to stream data, comparing the answers with known
 * values. Bytes that are no document give a null pointer, while damage further in shows as an
 * invalid page, a neutral value or a failed status. Decode limits belong to a document and are set
 * before its streams are read. Date parsing is static and needs no document.
 */
#include "platform/PDFDocument.h"

#include "support/PDFTestFiles.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::PDFBox;
using platform::PDFDocument;
using platform::PDFObject;
using platform::PDFStreamData;
using platform::Rect;

namespace {

// A file that cannot be opened gives an empty array, which fromData refuses, so a missing boxes
// fixture stops its test at ASSERT_TRUE(document).
QByteArray pdfFixtureBytes(const char* name)
{
    QFile file(testsupport::fixturePath(QStringLiteral("pdf/") + QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A page whose content stream (object 4) has the given filter entries and stored bytes.
std::shared_ptr<PDFDocument> pdfWithContent(const QByteArray& filterEntries, const QByteArray& stored)
{
    // The extra objects are numbered from 4, so the first one must be the stream that /Contents 4
    // 0 R names.
    return PDFDocument::fromData(testsupport::pdfWithPage(
        "/MediaBox [0 0 10 10] /Contents 4 0 R", {testsupport::pdfStream(filterEntries, stored)}));
}

} // namespace

TEST(PDFDocument, RefusesWhatIsNoDocument)
{
    // The inputs fail at different depths: nothing at all, no header, a header with nothing after
    // it, a long run of 0xFF bytes, and the first 40 bytes of a real file, which lack its objects
    // and trailer.
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("not a pdf at all"),
        QByteArray("%PDF-1.4\n"),
        QByteArray(4096, '\xff'),
        pdfFixtureBytes("crop-box.pdf").left(40),
    };
    // Only the first 20 bytes go into the failure message, so the 4096-byte input does not flood
    // the log.
    for (const QByteArray& bytes : inputs)
        EXPECT_EQ(PDFDocument::fromData(bytes), nullptr) << bytes.left(20).toStdString();
}

TEST(PDFDocument, ReadsVersionBoxesAndRotation)
{
    auto document = PDFDocument::fromData(pdfFixtureBytes("boxes-and-rotations.pdf"));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->majorVersion(), 1);
    EXPECT_EQ(document->minorVersion(), 6);
    // Page numbers start at 1, so 0 and 6 lie just outside the five pages. Both must give an
    // invalid page object that can still be asked isValid().
    ASSERT_EQ(document->pageCount(), 5);
    EXPECT_FALSE(document->page(0).isValid());
    EXPECT_FALSE(document->page(6).isValid());

    // The file writes boxes in every way: inherited, reversed corners, a crop
    // box past the media box, rotations negative and past a full turn.
    const struct {
        int page;
        // Rect takes origin and size, whereas a PDF box lists two corners. Page 3's media box
        // spans (100, 200) to (300, 400), and its trim box lies 20 inside on every side: 300 - 20
        // - 120 = 160 wide. On pages 2 and 5 the trim box equals the smaller crop box, not the
        // media box.
        Rect media, crop, trim;
        // Expected as a clockwise angle from 0 to 270, whatever the file writes; a /Rotate of -90,
        // for instance, means 270.
        int rotation;
    } cases[] = {
        {1, Rect(0, 0, 595, 842), Rect(0, 0, 595, 842), Rect(0, 0, 595, 842), 0},
        {2, Rect(0, 0, 612, 792), Rect(0, 0, 612, 500), Rect(0, 0, 612, 500), 90},
        {3, Rect(100, 200, 200, 200), Rect(100, 200, 200, 200), Rect(120, 220, 160, 160), 270},
        {4, Rect(0, 0, 500, 600), Rect(0, 0, 500, 600), Rect(0, 0, 500, 600), 180},
        {5, Rect(0, 0, 300, 300), Rect(0, 0, 200, 100), Rect(0, 0, 200, 100), 0},
    };
    for (const auto& c : cases) {
        const platform::PDFPage page = document->page(c.page);
        EXPECT_EQ(page.number(), c.page);
        EXPECT_EQ(page.boxRect(PDFBox::Media), c.media) << c.page;
        EXPECT_EQ(page.boxRect(PDFBox::Crop), c.crop) << c.page;
        EXPECT_EQ(page.boxRect(PDFBox::Trim), c.trim) << c.page;
        EXPECT_EQ(page.rotation(), c.rotation) << c.page;
    }
}

TEST(PDFDocument, DrawingTransformTurnsAndFitsTheBox)
{
    auto document = PDFDocument::fromData(testsupport::pdfWithPage("/MediaBox [0 0 200 100] /Rotate 90"));
    ASSERT_TRUE(document);
    const platform::PDFPage page = document->page(1);
    // Turned a quarter clockwise the page stands 100 wide and 200 high; fitted
    // into 50 × 400 it is halved and centred, its top-left corner now top right.
    const platform::AffineTransform t = page.drawingTransform(PDFBox::Media, Rect(0, 0, 50, 400), 0, true);
    // Multiplies out the matrix by hand, with a and c feeding x and b and d feeding y, so the test
    // does not lean on the transform's own point mapping.
    const auto apply = [&](double x, double y) {
        return platform::Point{t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty};
    };
    // PDF's y axis points up, so the unrotated page's top-left corner is (0, 100). The scale is
    // min(50/100, 400/200) = 0.5, which draws the page 50 by 100. Centring leaves (400 - 100) / 2
    // = 150 below it, so the page fills y 150 to 250.
    const platform::Point topLeft = apply(0, 100);
    const platform::Point bottomRight = apply(200, 0);
    EXPECT_NEAR(topLeft.x, 50, 1e-9);
    EXPECT_NEAR(topLeft.y, 250, 1e-9);
    EXPECT_NEAR(bottomRight.x, 0, 1e-9);
    EXPECT_NEAR(bottomRight.y, 150, 1e-9);
    // Without fitting the size stays; a further quarter turn gives the page upside down.
    const platform::AffineTransform u = page.drawingTransform(PDFBox::Media, Rect(0, 0, 200, 100), 90, false);
    // The extra 90 adds to the page's own 90. At 180 degrees both a and d are the cosine, -1, with
    // no scaling mixed in.
    EXPECT_NEAR(u.a, -1, 1e-12);
    EXPECT_NEAR(u.d, -1, 1e-12);
}

TEST(PDFDocument, LoadsStreamsWithinTheirBounds)
{
    const QByteArray content = "0 0 1 rg 0 0 5 5 re f";
    // Begins and ends with JPEG's start and end markers but holds no image between them, so it can
    // only come back intact if nobody tries to decode it. The space after \xE0 also ends the hex
    // escape.
    const QByteArray jpegLike = "\xFF\xD8\xFF\xE0 not decoded here \xFF\xD9";
    // Filters are undone in the order listed, so the "hex then flate" bytes are made in reverse:
    // deflated first, then written as hex and closed with the > end mark. A lone image filter
    // leaves the bytes encoded and is reported through the format. A failure gives no data and the
    // Raw format.
    const struct {
        const char* what;
        QByteArray filters;
        QByteArray stored;
        PDFStreamData::Status status;
        PDFStreamData::Format format;
        QByteArray data;
    } cases[] = {
        {"plain", "", content, PDFStreamData::Status::Loaded, PDFStreamData::Format::Raw, content},
        {"flate", "/Filter /FlateDecode", testsupport::zlibCompressed(content), PDFStreamData::Status::Loaded,
         PDFStreamData::Format::Raw, content},
        {"hex then flate", "/Filter [/ASCIIHexDecode /FlateDecode]", testsupport::zlibCompressed(content).toHex() + ">",
         PDFStreamData::Status::Loaded, PDFStreamData::Format::Raw, content},
        {"lone JPEG", "/Filter /DCTDecode", jpegLike, PDFStreamData::Status::Loaded, PDFStreamData::Format::JPEG,
         jpegLike},
        {"lone JPEG 2000", "/Filter [/JPXDecode]", jpegLike, PDFStreamData::Status::Loaded,
         PDFStreamData::Format::JPEG2000, jpegLike},
        {"damaged flate", "/Filter /FlateDecode", "this is not deflate data", PDFStreamData::Status::Failed,
         PDFStreamData::Format::Raw, {}},
        {"unknown filter", "/Filter /NoSuchDecode", content, PDFStreamData::Status::Failed, PDFStreamData::Format::Raw,
         {}},
    };
    for (const auto& c : cases) {
        // The document must load even when its stream is damaged or its filter unknown; the
        // failure belongs to streamData() alone.
        auto document = pdfWithContent(c.filters, c.stored);
        ASSERT_TRUE(document) << c.what;
        const std::vector<PDFObject> streams = document->page(1).contentStreams();
        ASSERT_EQ(streams.size(), 1u) << c.what;
        const PDFStreamData data = streams[0].streamData();
        EXPECT_EQ(data.status, c.status) << c.what;
        EXPECT_EQ(data.format, c.format) << c.what;
        EXPECT_EQ(data.data, c.data) << c.what;
    }
}

TEST(PDFDocument, StopsDecodingAtEachBound)
{
    const QByteArray zeros(3 * 1024 * 1024, '\0');
    const QByteArray stored = testsupport::zlibCompressed(zeros); // about 3 KB: inflating a thousandfold
    // The limits are, in order, bytes per stream, bytes per document, inflation ratio, and the
    // output size up to which the ratio is not applied. Every failing case tightens one of them
    // against the same 3 MiB of output. A ratio near 1000 breaks the limit of 500 when the
    // allowance is 1 MiB, but passes when it is 4 MiB.
    const struct {
        const char* what;
        platform::PDFDecodeLimits limits;
        PDFStreamData::Status status;
    } cases[] = {
        {"within", {64ll << 20, 64ll << 20, 1e9, 1 << 20}, PDFStreamData::Status::Loaded},
        {"stream", {2ll << 20, 64ll << 20, 1e9, 1 << 20}, PDFStreamData::Status::OverStreamLimit},
        {"document", {64ll << 20, 2ll << 20, 1e9, 1 << 20}, PDFStreamData::Status::OverDocumentLimit},
        {"inflation", {64ll << 20, 64ll << 20, 500, 1 << 20}, PDFStreamData::Status::OverInflationLimit},
        // Small streams may inflate as they like.
        {"allowance", {64ll << 20, 64ll << 20, 500, 4 << 20}, PDFStreamData::Status::Loaded},
    };
    for (const auto& c : cases) {
        auto document = pdfWithContent("/Filter /FlateDecode", stored);
        ASSERT_TRUE(document);
        // Must come before streamData(), because decoding happens there and not while the document
        // loads.
        document->setDecodeLimits(c.limits);
        const PDFStreamData data = document->page(1).contentStreams().at(0).streamData();
        EXPECT_EQ(data.status, c.status) << c.what;
        // A stream stopped at a bound yields nothing, not the part decoded so far.
        EXPECT_EQ(data.data.size(), c.status == PDFStreamData::Status::Loaded ? zeros.size() : 0) << c.what;
        // One decoding accounts for 3 MiB, so counting the stream twice, 6 MiB, would break this
        // mark.
        EXPECT_LE(document->decodedByteCount(), 4ll << 20) << c.what;
    }

    // The document's bound covers all its streams together.
    auto document = pdfWithContent("/Filter /FlateDecode", stored);
    // Leaves room for one decoding but not two: 3 MiB fit into 5, 6 MiB do not.
    document->setDecodeLimits({64ll << 20, 5ll << 20, 1e9, 1 << 20});
    const PDFObject stream = document->page(1).contentStreams().at(0);
    // Reading the same stream again decodes and counts it again, so the identical second call
    // meets the document's bound. The order of these two checks matters.
    EXPECT_EQ(stream.streamData().status, PDFStreamData::Status::Loaded);
    EXPECT_EQ(stream.streamData().status, PDFStreamData::Status::OverDocumentLimit);
}

TEST(PDFDocument, ReadsObjectsOfEveryKindAndNothingForDamage)
{
    auto document = PDFDocument::fromData(testsupport::pdfWithPage(
        "/MediaBox [0 0 10 10] /Resources 4 0 R /Missing 99 0 R",
        {"<< /Name /A#20B /Str (a\\(b\\)) /Int -7 /Real 2.5 /True true /Null null /Arr [1 /x (y)] >>"}));
    ASSERT_TRUE(document);
    const platform::PDFPage page = document->page(1);
    const PDFObject resources = page.resources();
    ASSERT_TRUE(resources.isDictionary());
    // An object with its own number has a non-zero identity. The array below is written in place
    // inside the dictionary, so its identity is 0.
    EXPECT_NE(resources.identity(), 0u);
    // In a PDF name #20 is a hex escape for a space, and in a string a backslash keeps a
    // parenthesis literal; both are resolved before the value is returned.
    EXPECT_EQ(resources.value("Name").name(), QByteArray("A B"));
    EXPECT_EQ(resources.value("Str").stringBytes(), QByteArray("a(b)"));
    EXPECT_EQ(resources.value("Int").integerValue(), -7);
    EXPECT_EQ(resources.value("Real").numberValue(), 2.5);
    EXPECT_TRUE(resources.value("True").boolValue());
    EXPECT_TRUE(resources.value("Null").isNone()); // a null entry is no entry
    EXPECT_EQ(resources.value("Arr").count(), 3);
    EXPECT_EQ(resources.value("Arr").at(1).name(), QByteArray("x"));
    // Index 3 is one past the last of three elements and reads as none.
    EXPECT_TRUE(resources.value("Arr").at(3).isNone());
    EXPECT_EQ(resources.value("Arr").identity(), 0u);
    // Reading an object as another kind gives the neutral value.
    EXPECT_EQ(resources.value("Name").integerValue(), 0);
    EXPECT_TRUE(resources.value("Int").stringBytes().isEmpty());
    EXPECT_EQ(resources.value("Int").count(), 0);
    EXPECT_TRUE(resources.value("Int").entries().empty());
    EXPECT_EQ(resources.value("Int").streamData().status, PDFStreamData::Status::Failed);
    // A reference to an object the file lacks reads as null.
    EXPECT_EQ(page.dictionary().value("Missing").type(), PDFObject::Type::None);
    // This page has no /Contents, which gives an empty list and not a list holding a null object.
    EXPECT_TRUE(page.contentStreams().empty());
}

TEST(PDFDocument, ParsesDates)
{
    // Missing parts default to January, the first day and midnight, and a missing offset means
    // UTC. An offset is subtracted: 08:30 at +01'00' is 07:30 UTC, and at -05'30 it is 14:00, with
    // the last apostrophe optional. Month 13, 30 February, a missing D: prefix and a stray letter
    // after the time are refused.
    const struct {
        const char* text;
        const char* isoUTC; // null: not a date
    } cases[] = {
        {"D:20240101120000Z", "2024-01-01T12:00:00Z"},
        {"D:20240315083000+01'00'", "2024-03-15T07:30:00Z"},
        {"D:20240315083000-05'30", "2024-03-15T14:00:00Z"},
        {"D:2024", "2024-01-01T00:00:00Z"},
        {"D:202402", "2024-02-01T00:00:00Z"},
        {"D:20241301", nullptr},
        {"D:20240230", nullptr},
        {"D:abcd", nullptr},
        {"20240101", nullptr},
        {"D:20240101120000X", nullptr},
    };
    for (const auto& c : cases) {
        // Compared in UTC, so the outcome does not hang on the time zone of the machine running
        // the test.
        const QDateTime d = PDFDocument::dateFromString(c.text);
        if (!c.isoUTC)
            EXPECT_FALSE(d.isValid()) << c.text;
        else
            EXPECT_EQ(d.toUTC().toString(Qt::ISODate), QString::fromLatin1(c.isoUTC)) << c.text;
    }
}
