/*
 * Exercises parsed PDF documents and their pages: box geometry, information strings, inherited
 * resources, recorded issues, page scanning, stream bounds and constructor preconditions. Input
 * comes from stored fixtures, from small documents assembled in memory and from files drawn by our
 * own PDF context. Page geometry is also held against pdfinfo, whose text output is parsed into
 * one record per page. The page scanner is static state of DLPDFPage, so a test that replaces it
 * has to put the previous one back. Tests that count log lines create their LogCapture before the
 * calls that write them.
 */
#include "import/DLImportLimits.h"
#include "import/DLPDFDocument.h"
#include "import/DLPDFStream.h"

#include "platform/Color.h"
#include "platform/Context.h"

#include "import/PDFImportTestSupport.h"
#include "support/PDFTestFiles.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <numeric>

#include <gtest/gtest.h>

using platform::Rect;
using platform::Value;

namespace {

// A document of `count` pages drawn by our own PDF context, page n being n points wider than the first.
QByteArray pdfOfOurContext(int count)
{
    QByteArray bytes;
    {
        // The context writes through the pointer to `bytes`, so it lives in a block of its own and
        // is released before the array is returned.
        auto context = platform::Context::pdfContext(&bytes, platform::Size{200, 100});
        for (int page = 1; page <= count; ++page) {
            // The new context already stands on its first page, so a document of 3 pages takes
            // only two calls of beginNewPage.
            if (page > 1)
                context->beginNewPage();
            // The page number goes into the rectangle's width, 21 points on page 1 and 33 on page
            // 13, so that the pages differ in what they draw.
            context->setFillColor(platform::Color::colorWithSRGBRed(0.2, 0.4, 0.6));
            context->fillRect(Rect(10, 10, 20 + page, 20));
        }
        context->finish();
    }
    return bytes;
}

// One page as pdfinfo describes it. The boxes are kept as origin and size, the form rectForBox
// gives, although pdfinfo prints two corners. The rotation stays 0 for a page without a "rot"
// line.
struct PdfinfoPage {
    Rect media, crop;
    int rotation = 0;
};

// What pdfinfo reports of every page.
std::vector<PdfinfoPage> pdfinfoPages(const QString& path, QString* version)
{
    // Without a page range pdfinfo describes the first page only, in lines that carry no page
    // number. The range up to 100000 makes it print numbered lines for every page, which the
    // patterns below rely on.
    QByteArray out;
    // A failed run gives an empty list and leaves *version untouched; callers notice it when they
    // compare the page counts.
    if (testsupport::runProgram(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), QStringLiteral("-f"),
                                                          QStringLiteral("1"), QStringLiteral("-l"),
                                                          QStringLiteral("100000"), path},
                                &out) != 0)
        return {};
    std::vector<PdfinfoPage> pages;
    // Captures the page number, which box it is, and the four coordinates of two opposite corners.
    // The lines of the other boxes match none of the three patterns and are passed over.
    const QRegularExpression box(QStringLiteral(R"(^Page\s+(\d+) (MediaBox|CropBox):\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+))"));
    const QRegularExpression rot(QStringLiteral(R"(^Page\s+(\d+) rot:\s+(-?\d+))"));
    const QRegularExpression ver(QStringLiteral(R"(^PDF version:\s+(\S+))"));
    for (const QString& line : QString::fromUtf8(out).split(u'\n')) {
        // Finds the record of the page a match names, growing the list as needed. pdfinfo counts
        // from 1, so page n is at index n - 1. The reference holds only until the next resize, so
        // each use assigns through it at once.
        auto pageOf = [&](const QRegularExpressionMatch& m) -> PdfinfoPage& {
            const size_t n = m.captured(1).toUInt();
            if (pages.size() < n)
                pages.resize(n);
            return pages[n - 1];
        };
        if (auto m = box.match(line); m.hasMatch()) {
            const double x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
            // Turns corners into a size: a crop box printed as 10 20 510 720 becomes Rect(10, 20,
            // 500, 700).
            const Rect r(x1, y1, m.captured(5).toDouble() - x1, m.captured(6).toDouble() - y1);
            (m.captured(2) == u"MediaBox" ? pageOf(m).media : pageOf(m).crop) = r;
        } else if (auto m = rot.match(line); m.hasMatch()) {
            pageOf(m).rotation = m.captured(2).toInt();
        } else if (auto m = ver.match(line); m.hasMatch()) {
            *version = m.captured(1);
        }
    }
    return pages;
}

} // namespace

// Bounds are the crop box moved to the origin, and the frame is placed relative to the crop box's
// corner. With the crop box at (10, 20), the 612 by 792 frame therefore starts at (-10, -20). The
// document reports the same rectangles as its single page.
TEST(DLPDFDocument, CropBoxGivesBoundsAndFrame)
{
    auto document = DLPDFDocument::documentWithData(pdftest::fixtureBytes("crop-box.pdf"));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pages().size(), 1u);
    const auto& page = document->pages()[0];
    EXPECT_EQ(page->number(), 1u);
    EXPECT_EQ(page->document(), document.get());
    EXPECT_EQ(page->bounds(), Rect(0, 0, 500, 700));
    EXPECT_EQ(page->frame(), Rect(-10, -20, 612, 792));
    EXPECT_EQ(page->rectForBox(platform::PDFBox::Crop), Rect(10, 20, 500, 700));
    EXPECT_EQ(document->bounds(), Rect(0, 0, 500, 700));
    EXPECT_EQ(document->frame(), Rect(-10, -20, 612, 792));
    EXPECT_EQ(document->versionString(), "1.4");
    EXPECT_TRUE(document->allowsCopying());
    EXPECT_TRUE(document->allowsPrinting());
    EXPECT_FALSE(document->isEncrypted());
    EXPECT_TRUE(document->isUnlocked());
}

// A string that is absent or can't be read comes back as a null QString, so the checks ask isNull;
// an empty but non-null string would fail them.
TEST(DLPDFDocument, InformationStringsAndDates)
{
    auto document = DLPDFDocument::documentWithData(pdftest::fixtureBytes("crop-box.pdf"));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->title(), QString::fromUtf8("Caf\u00e9 \u2013 Men\u00fc")); // FE FF: UTF-16
    EXPECT_EQ(document->author(), "Plain Author");
    EXPECT_TRUE(document->subject().isNull());  // empty
    EXPECT_TRUE(document->keywords().isNull()); // FE FF and nothing after
    EXPECT_TRUE(document->creator().isNull());  // a byte above 0x7F
    EXPECT_EQ(document->producer(), "Hand written");
    EXPECT_EQ(document->creationDate().toUTC(), QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(document->modificationDate().toUTC(), QDateTime(QDate(2024, 3, 15), QTime(7, 30), Qt::UTC));

    // Byte strings holding zeros pass their length, because building a QByteArray from a C string
    // would stop at the first zero. After the FE FF mark come big-endian UTF-16 units: 00 48 00 69
    // reads as "Hi". Without the mark only plain ASCII is taken, so the byte E9 makes the whole
    // string null.
    const struct {
        Value object;
        const char* text; // null: none
    } cases[] = {
        {Value(QStringLiteral("name text")), "name text"},
        {Value(QByteArray("ascii")), "ascii"},
        {Value(QByteArray("\xFE\xFF\x00\x48\x00\x69", 6)), "Hi"},
        {Value(QByteArray("\xFE\xFF\x00", 3)), nullptr}, // one odd byte after the mark: nothing
        {Value(QByteArray("\xFE\xFF", 2)), nullptr},
        {Value(QByteArray("caf\xE9")), nullptr},
        {Value(QByteArray()), nullptr},
        {Value(QString()), nullptr},
        {Value(qint64(12)), nullptr},
        {Value(), nullptr},
    };
    for (const auto& c : cases) {
        const QString s = DLPDFDocument::stringFromObject(c.object);
        if (!c.text)
            EXPECT_TRUE(s.isNull()) << s.toStdString();
        else
            EXPECT_EQ(s, QString::fromUtf8(c.text));
    }
}

// Opening reports failure with a null pointer, not an exception: for garbage, empty data, a
// PostScript file, a missing path and a directory alike.
TEST(DLPDFDocument, RefusesWhatIsNoDocument)
{
    EXPECT_FALSE(DLPDFDocument::documentWithData(QByteArray("garbage, not a PDF file")));
    EXPECT_FALSE(DLPDFDocument::documentWithData(QByteArray()));
    EXPECT_FALSE(DLPDFDocument::documentWithURL(testsupport::fixturePath(QStringLiteral("pdf/two-pages.ps"))));
    EXPECT_FALSE(DLPDFDocument::documentWithURL(testsupport::fixturePath(QStringLiteral("pdf/no-such-file.pdf"))));
    EXPECT_FALSE(DLPDFDocument::documentWithURL(testsupport::fixturePath(QStringLiteral("pdf"))));
    // A document opened by path remembers the path and leaves data() empty.
    auto fromFile = DLPDFDocument::documentWithURL(testsupport::fixturePath(QStringLiteral("pdf/crop-box.pdf")));
    ASSERT_TRUE(fromFile);
    EXPECT_TRUE(fromFile->URL().endsWith(QStringLiteral("crop-box.pdf")));
    EXPECT_TRUE(fromFile->data().isEmpty());
}

// In a PDF page tree, resources may stand on an ancestor node and hold for the pages below it. The
// font is looked up through the page's own resources(), which has to have followed that
// inheritance.
TEST(DLPDFDocument, PageInheritingResourcesFindsItsFont)
{
    auto document = DLPDFDocument::documentWithData(pdftest::fixtureBytes("inherited-resources.pdf"));
    ASSERT_TRUE(document);
    const auto& page = document->pages().at(0);
    ASSERT_TRUE(page->resources());
    const Value font = page->resources()->value(u"Font").toDictionary().value(u"F1");
    EXPECT_EQ(font.toDictionary().value(u"BaseFont").toString(), "Helvetica");
    EXPECT_EQ(page->rotation(), 90);
    EXPECT_EQ(page->bounds(), Rect(0, 0, 400, 300));
}

TEST(DLPDFDocument, IssuesAreRecordedAndLoggedOncePerKind)
{
    auto document = DLPDFDocument::documentWithData(pdftest::fixtureBytes("boxes-and-rotations.pdf"));
    ASSERT_TRUE(document);
    const auto& pages = document->pages();
    ASSERT_EQ(pages.size(), 5u);
    pdftest::LogCapture log;
    // Ten equal reports on one page leave one recorded issue and one log line.
    for (int i = 0; i < 10; ++i)
        pages[0]->reportLimitedSupport(QStringLiteral("Tiling Patterns"));
    EXPECT_EQ(pages[0]->issues().size(), 1u);
    EXPECT_EQ(log.count("PDF Import Error: Some Tiling Patterns on page 1 are not supported."), 1);

    // These calls and the loop above leave six issues on five pages. Collecting them merges the
    // two about tiling patterns into one that names both pages, which makes five.
    pages[1]->reportMissingFont(QStringLiteral("Helvetica"));
    pages[2]->reportLimitedSupport(QStringLiteral("Tiling Patterns"));
    pages[2]->reportUnsupportedFeature();
    pages[3]->reportParseFailure();
    pages[4]->reportMissingFont();
    const std::vector<DLPDFIssue> issues = document->collectIssues();
    ASSERT_EQ(issues.size(), 5u);
    // The issue of pages 1 and 3 keeps the place of its first appearance.
    EXPECT_EQ(issues[0].message(), "Some Tiling Patterns on pages 1 and 3 are not supported.");
    EXPECT_EQ(issues[1].message(), "Font Helvetica is missing on page 2.");
    EXPECT_EQ(issues[2].message(), "Unspecified feature on page 3 is not supported.");
    EXPECT_EQ(issues[3].message(), "Failed to parse page 4.");
    EXPECT_EQ(issues[4].message(), "Font ??? is missing on page 5.");
}

// Both values of scanConcurrently's argument have to call the scanner once for each page. The
// numbers go into a plain vector without a lock and are compared in order, so the test counts on
// calls coming one at a time from page 1 up.
TEST(DLPDFDocument, ScansEveryPageOnce)
{
    auto document = DLPDFDocument::documentWithData(pdfOfOurContext(13));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pages().size(), 13u);
    std::vector<quint64> scanned;
    // Kept so that it can be put back: the replacement captures the local vector by reference and
    // must not stay installed after the test returns.
    const DLPDFPage::ContentScanner previous = DLPDFPage::contentScanner();
    DLPDFPage::setContentScanner([&](DLPDFPage& page) {
        scanned.push_back(page.number());
        return std::shared_ptr<DLPDFGroupLayer>();
    });
    pdftest::LogCapture log;
    const auto layers = document->scanConcurrently(true);
    DLPDFPage::setContentScanner(previous);
    // The scanner returned null for each page, and the result still has an entry per page.
    EXPECT_EQ(layers.size(), 13u);
    std::vector<quint64> expected(13);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(scanned, expected);
    EXPECT_EQ(log.count("  Page 13"), 1);

    // Emptied before the second run; otherwise the vector would end with 26 numbers instead of 13.
    scanned.clear();
    DLPDFPage::setContentScanner([&](DLPDFPage& page) {
        scanned.push_back(page.number());
        return std::shared_ptr<DLPDFGroupLayer>();
    });
    EXPECT_EQ(document->scanConcurrently(false).size(), 13u);
    DLPDFPage::setContentScanner(previous);
    EXPECT_EQ(scanned, expected);
}

TEST(DLPDFDocument, PagesAgreeWithPdfinfo)
{
    DL_REQUIRE_PROGRAM("pdfinfo");
    QStringList files{QStringLiteral("crop-box.pdf"), QStringLiteral("inherited-resources.pdf"),
                      QStringLiteral("boxes-and-rotations.pdf"), QStringLiteral("ps2pdf-two-pages.pdf"),
                      QStringLiteral("rsvg-drawing.pdf"), QStringLiteral("jpeg-image.pdf"),
                      QStringLiteral("self-reference.pdf")};
    // And a file of our own PDF context, written at test time.
    {
        // The QFile closes at the end of the block, which flushes the bytes before pdfinfo reads
        // the file.
        QFile ours(testsupport::outputPath(QStringLiteral("pdf-context-three-pages.pdf")));
        ASSERT_TRUE(ours.open(QIODevice::WriteOnly));
        ours.write(pdfOfOurContext(3));
    }
    for (const QString& name : files) {
        const QString path = testsupport::fixturePath(QStringLiteral("pdf/") + name);
        QString version;
        const std::vector<PdfinfoPage> expected = pdfinfoPages(path, &version);
        auto document = DLPDFDocument::documentWithURL(path);
        ASSERT_TRUE(document) << name.toStdString();
        // Stops here on a mismatch, because the loop below uses indexes of `expected` on the
        // document's pages.
        ASSERT_EQ(document->pages().size(), expected.size()) << name.toStdString();
        EXPECT_EQ(document->versionString(), version) << name.toStdString();
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto& page = document->pages()[i];
            EXPECT_EQ(page->rectForBox(platform::PDFBox::Media), expected[i].media) << name.toStdString() << i;
            EXPECT_EQ(page->rectForBox(platform::PDFBox::Crop), expected[i].crop) << name.toStdString() << i;
            EXPECT_EQ(page->rotation(), expected[i].rotation) << name.toStdString() << i;
        }
    }
    const QString ours = testsupport::outputPath(QStringLiteral("pdf-context-three-pages.pdf"));
    QString version;
    const std::vector<PdfinfoPage> expected = pdfinfoPages(ours, &version);
    auto document = DLPDFDocument::documentWithURL(ours);
    ASSERT_TRUE(document);
    // An empty list from a failed pdfinfo run ends the test here instead of being indexed below.
    ASSERT_EQ(expected.size(), 3u);
    ASSERT_EQ(document->pages().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(document->pages()[i]->rectForBox(platform::PDFBox::Media), expected[i].media);
}

TEST(DLPDFDocument, InflationBombStopsAtTheStreamBound)
{
    // 510 KB stored, 512 MiB of zeros when inflated.
    auto document = DLPDFDocument::documentWithData(pdftest::fixtureBytes("inflation-bomb.pdf"));
    ASSERT_TRUE(document);
    const auto& page = document->pages().at(0);
    pdftest::LogCapture log;
    // A stream past the bound gives no content at all, not a cut-off beginning. This read comes
    // first because the byte count and the issue below are examined as its results.
    EXPECT_TRUE(page->contentData().isEmpty());
    // 1 << 20 allows the decoder to overshoot the bound by 1 MiB, which is still far below the 512
    // MiB the stream would inflate to.
    EXPECT_LE(document->underlying()->decodedByteCount(), DLImportLimits::current().maximumStreamBytes + (1 << 20));
    ASSERT_EQ(page->issues().size(), 1u);
    EXPECT_EQ(page->issues()[0].message(), "Some streams over 256 MB on page 1 are not supported.");
    EXPECT_EQ(log.lines().size(), 1);
}

// The middle stream can't be inflated, so it is left out and reported, while its neighbours are
// still used. The newline between the parts keeps the last token of one stream from running into
// the first of the next.
TEST(DLPDFDocument, ContentDataJoinsStreamsAndReportsDamage)
{
    auto document = DLPDFDocument::documentWithData(testsupport::pdfWithPage(
        "/MediaBox [0 0 10 10] /Contents [4 0 R 5 0 R 6 0 R]",
        {testsupport::pdfStream("", "0 g"), testsupport::pdfStream("/Filter /FlateDecode", "damaged"),
         testsupport::pdfStream("/Filter /FlateDecode", testsupport::zlibCompressed("0 0 5 5 re f"))}));
    ASSERT_TRUE(document);
    const auto& page = document->pages().at(0);
    EXPECT_EQ(page->contentData(), "0 g\n0 0 5 5 re f");
    ASSERT_EQ(page->issues().size(), 1u);
    EXPECT_EQ(page->issues()[0].message(), "Failed to parse page 1.");
}

TEST(DLPDFDocument, PreconditionsOfThePage)
{
    auto document = DLPDFDocument::documentWithData(pdftest::fixtureBytes("crop-box.pdf"));
    ASSERT_TRUE(document);
    EXPECT_THROW(DLPDFPage(platform::PDFPage(), document.get()), platform::PreconditionFailure);
    // The page passed here is a real one, so the null document alone has to cause the throw.
    EXPECT_THROW(DLPDFPage(document->underlying()->page(1), nullptr), platform::PreconditionFailure);
    EXPECT_THROW(DLPDFDocument(nullptr), platform::PreconditionFailure);
}
