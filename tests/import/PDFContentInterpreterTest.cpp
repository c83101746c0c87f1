/*
 * Runs the content interpreter over small generated pages and fixture files, then looks at the
 * layers, issues and operand values it leaves. Most tests build a page with pageWithContent and
 * scan it; the operand test does its checks inside a probe operator, and others call the lookups
 * or the deferred operations directly. What was drawn is judged by the path layers under the root
 * group, and what was refused by the page's issue messages. The import limits are shared state, so
 * the test that lowers them does so through a scoped object.
 */
#include "import/DLImportLimits.h"
#include "import/DLPDFBridge.h"
#include "import/DLPDFContent.h"
#include "import/DLPDFStream.h"

#include "import/PDFContentTestSupport.h"
#include "import/PDFImportTestSupport.h"
#include "support/PDFTestFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using pdfcontenttest::pageWithContent;

// Sets the import limits for the test's scope.
class ScopedContentLimits {
public:
    // The old limits are copied in the initializer list, before the body replaces them; read any
    // later, the copy would hold the new ones.
    explicit ScopedContentLimits(const DLImportLimits& limits) : m_saved(DLImportLimits::current())
    {
        DLImportLimits::setCurrent(limits);
    }
    // This also runs when an ASSERT returns early from the test, so lowered limits do not reach
    // the tests that follow.
    ~ScopedContentLimits() { DLImportLimits::setCurrent(m_saved); }

private:
    DLImportLimits m_saved;
};

// Callers compare the whole list, which also catches a repeated or an unexpected issue that a
// search for one message would miss.
QStringList issueMessages(const DLPDFPage& page)
{
    QStringList out;
    for (const DLPDFIssue& issue : page.issues())
        out << issue.message();
    return out;
}

} // namespace

TEST(DLPDFContent, OperandStackPopsInStreamOrder)
{
    // Each case is a content stream that ends in the operator probe, with a check that runs when
    // the scan reaches it and its operands are still waiting to be popped.
    struct Case {
        const char* content;
        std::function<void(DLPDFContent&)> check;
    };
    const Case cases[] = {
        {"1 2 probe",
         [](DLPDFContent& c) {
             // Pushed operands come first, last pushed first; then the stream's, last first.
             c.pushObject(QStringLiteral("a"));
             c.pushObject(QStringLiteral("b"));
             EXPECT_EQ(c.popObject(), platform::Value(QStringLiteral("b")));
             EXPECT_EQ(c.popObject(), platform::Value(QStringLiteral("a")));
             EXPECT_EQ(c.popNumber(), 2);
             EXPECT_EQ(c.popNumber(), 1);
             // With nothing left, popObject gives none but popNumber gives 0, so a caller that
             // must tell a missing number from a zero needs popObject.
             EXPECT_FALSE(c.popObject().has_value());
             EXPECT_EQ(c.popNumber(), 0);
         }},
        {"7 /Name probe",
         [](DLPDFContent& c) {
             // A name read as a number is 0, and it is consumed.
             EXPECT_EQ(c.popNumber(), 0);
             EXPECT_EQ(c.popNumber(), 7);
         }},
        {"10 20 30 40 probe",
         [](DLPDFContent& c) { EXPECT_EQ(c.popRect(), platform::Rect(10, 20, 30, 40)); }},
        {"1 0 0 1 5 6 probe",
         [](DLPDFContent& c) { EXPECT_EQ(c.popTransform(), platform::AffineTransform::translation(5, 6)); }},
        {"1 /Name 2 probe",
         [](DLPDFContent& c) {
             // The result is in stream order, 1 before 2. The count of 3 covers the objects taken,
             // not the numbers returned: the name is consumed and left out, so nothing remains.
             EXPECT_EQ(c.popObjects(3, DLPDFOperandClass::Number), (platform::ValueArray{qint64(1), qint64(2)}));
             EXPECT_FALSE(c.popObject().has_value());
         }},
        {"(Hello) /Hello (D:20240101120000Z) probe",
         [](DLPDFContent& c) {
             // The last operand comes off first. The two others spell the same word, and only
             // their kind decides whether popName or popString accepts them.
             const std::optional<platform::Value> date = c.popObject();
             ASSERT_TRUE(date);
             EXPECT_TRUE(date->objectAs<DLPDFDate>());
             EXPECT_EQ(c.popName(), QStringLiteral("Hello"));
             EXPECT_EQ(c.popString(), QByteArray("Hello"));
         }},
        {"/Name (text) probe",
         [](DLPDFContent& c) {
             // The wrong kind reads as none and is consumed.
             EXPECT_FALSE(c.popName().has_value());
             EXPECT_FALSE(c.popString().has_value());
         }},
        {"0.25 0.5 1 probe",
         [](DLPDFContent& c) {
             const std::optional<DLPDFColor> color = c.popColorWithColorSpace(DLPDFColorSpace::deviceRGB());
             ASSERT_TRUE(color);
             // The three numbers reach the color in stream order, although they are popped from
             // the end.
             EXPECT_EQ(color->components(), (std::vector<double>{0.25, 0.5, 1}));
             EXPECT_FALSE(c.popColorWithColorSpace(std::nullopt).has_value());
         }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.content);
        auto file = pageWithContent(testCase.content);
        ASSERT_TRUE(file.page);
        // The checks sit in a callback, so without this flag a probe that is not reached would let
        // the case pass unchecked.
        bool ran = false;
        pdfcontenttest::scannedWithProbe(file, [&](DLPDFContent& c) {
            ran = true;
            testCase.check(c);
        });
        EXPECT_TRUE(ran);
        // Operands of the wrong kind, or too few of them, record no issue on the page.
        EXPECT_TRUE(file.page->issues().empty());
    }
}

TEST(DLPDFContent, RectanglesMatricesAndMergedResources)
{
    using platform::Value;
    // The array holds two corners, so the size is 110 - 10 = 100 by 60 - 10 = 50. popRect differs:
    // it reads its four numbers as origin and size.
    EXPECT_EQ(DLPDFContent::rectFromArray(platform::ValueArray{qint64(10), qint64(10), qint64(110), qint64(60)}),
              platform::Rect(10, 10, 100, 50));
    // Missing entries read as 0, which puts the second corner at (0, 0). The width is then 0 - 5 =
    // -5, and it is not normalized.
    EXPECT_EQ(DLPDFContent::rectFromArray(platform::ValueArray{qint64(5)}), platform::Rect(5, 0, -5, 0));
    EXPECT_EQ(DLPDFContent::transformFromArray(Value()), platform::AffineTransform());
    // An element that is no number reads as 0 and the other five keep their values.
    EXPECT_EQ(DLPDFContent::transformFromArray(
                  platform::ValueArray{qint64(2), qint64(0), qint64(0), qint64(3), qint64(4), QStringLiteral("x")}),
              platform::AffineTransform(2, 0, 0, 3, 4, 0));

    // A form without resources sees the page's; one that redefines F1 keeps its
    // own F1 and still sees the page's F2; entries that are no dictionary are not taken.
    auto file = pageWithContent("", "/Font << /F1 5 0 R /F2 6 0 R >> /ExtGState << /G 7 0 R >>",
                                {"<< /Type /Font /Name /PageOne >>", "<< /Type /Font /Name /PageTwo >>", "<< /LW 3 >>"});
    ASSERT_TRUE(file.page);
    auto page = DLPDFContent::contentWithPage(file.page);
    // Makes a stream by placing it as the /Contents of a file of its own, so the form and the page
    // it is drawn on come from different documents.
    auto xobject = [&](const char* entries) {
        return DLPDFStream::streamWithUnderlying(
            platform::PDFDocument::fromData(testsupport::pdfWithPage(
                                                "/Contents 4 0 R", {testsupport::pdfStream(entries, "")}))
                ->page(1)
                .dictionary()
                .value("Contents"));
    };
    // The form has no resources, so F1 can only be found through the page's interpreter, passed as
    // the third argument. Its rectangle comes from the /BBox corners.
    auto plain = DLPDFContent::contentWithPage(file.page, xobject("/Subtype /Form /BBox [10 10 110 60]"), page.get(), false);
    EXPECT_EQ(plain->rect(), platform::Rect(10, 10, 100, 50));
    ASSERT_TRUE(plain->fontDictionaryForName(QStringLiteral("F1")));
    EXPECT_EQ(plain->fontDictionaryForName(QStringLiteral("F1"))->value(QStringLiteral("Name")), Value(QStringLiteral("PageOne")));

    auto own = DLPDFContent::contentWithPage(
        file.page,
        xobject("/Subtype /Form /BBox [0 0 1 1] /Resources << /Font << /F1 << /Name /FormOne >> >> /ExtGState 3 >>"),
        page.get(), false);
    // Resources merge name by name inside a category: the form's F1 hides the page's, while F2
    // beside it is still the page's.
    EXPECT_EQ(own->fontDictionaryForName(QStringLiteral("F1"))->value(QStringLiteral("Name")), Value(QStringLiteral("FormOne")));
    EXPECT_EQ(own->fontDictionaryForName(QStringLiteral("F2"))->value(QStringLiteral("Name")), Value(QStringLiteral("PageTwo")));
    // The form's /ExtGState is the number 3, so it does not replace the page's dictionary and G
    // stays visible.
    EXPECT_TRUE(own->externalGraphicsStateForName(QStringLiteral("G")));
    EXPECT_FALSE(own->fontDictionaryForName(QStringLiteral("F3")));
    EXPECT_FALSE(own->fontDictionaryForName(std::nullopt));
    // A name counts only within its own category: F1 is a font, and looking it up as properties
    // finds nothing.
    EXPECT_FALSE(own->propertiesForName(QStringLiteral("F1")));
}

TEST(DLPDFContent, DeferredOperationsQueuedByOthersRunInTheSameCall)
{
    auto file = pageWithContent("");
    ASSERT_TRUE(file.page);
    auto content = DLPDFContent::contentWithPage(file.page);
    QStringList ran;
    content->addOperation([&](DLPDFContent& c) {
        ran << QStringLiteral("first");
        // Queued while the list is being run, this goes behind the second operation, which was
        // already waiting.
        c.addOperation([&](DLPDFContent&) { ran << QStringLiteral("queued by first"); });
    });
    content->addOperation([&](DLPDFContent&) { ran << QStringLiteral("second"); });
    content->executePendingOperations();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("queued by first")}));
    // The queue was emptied by the first call, so each operation has run just once and the count
    // stays at 3.
    content->executePendingOperations();
    EXPECT_EQ(ran.size(), 3);
}

TEST(DLPDFContent, PageScanClipsToTheCropBox)
{
    auto file = pageWithContent("1 0 0 rg 0 0 10 10 re f", {}, {}, "/CropBox [5 5 100 50]");
    ASSERT_TRUE(file.page);
    auto content = pdfcontenttest::scanned(file);
    const auto& root = content->rootGroupLayer();
    auto clip = std::dynamic_pointer_cast<DLPDFBezierLayer>(root->clip());
    ASSERT_TRUE(clip);
    // /CropBox holds corners, so the clip is 100 - 5 = 95 wide and 50 - 5 = 45 high.
    EXPECT_EQ(clip->bezierPath().bounds(), platform::Rect(5, 5, 95, 45));
    // The rectangle starts at (0, 0), outside the crop box, and still becomes a layer.
    ASSERT_EQ(root->sublayers().size(), 1u);
    EXPECT_TRUE(file.page->issues().empty());
    // The page's default scanner is this interpreter.
    EXPECT_EQ(pdfcontenttest::pathLayers(file.page->scan()).size(), 1u);
}

TEST(DLPDFContent, FormMatrixFollowsTheTransformInEffect)
{
    auto file = pageWithContent(
        "2 0 0 2 0 0 cm /Fm Do", "/XObject << /Fm 5 0 R >>",
        {testsupport::pdfStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 100 0]",
                                "0 0 10 10 re f")});
    ASSERT_TRUE(file.page);
    auto content = pdfcontenttest::scanned(file);
    const auto paths = pdfcontenttest::pathLayers(content->rootGroupLayer());
    ASSERT_EQ(paths.size(), 1u);
    // The form's matrix applies first and the page's scale after it: (0, 0) goes to (100, 0) and
    // then (200, 0), and (10, 10) goes to (110, 10) and then (220, 20). In the other order the
    // path would start at x = 100.
    EXPECT_EQ(paths[0]->bezierPath().bounds(), platform::Rect(200, 0, 20, 20));
}

TEST(DLPDFContent, DamagedStreamKeepsTheLayersBeforeTheDamage)
{
    // The first path is complete; the second half of the stream's deflated bytes is garbage.
    QByteArray drawing = "0 0 10 10 re f\n";
    QByteArray rest;
    for (int i = 0; i < 20000; ++i)
        rest += QByteArray::number(i % 97) + " " + QByteArray::number(i % 89) + " 3 3 re f\n";
    QByteArray compressed = testsupport::zlibCompressed(drawing + rest);
    // Overwrites the compressed bytes from three quarters of the length on. The start still
    // inflates, and the pattern depends only on the index, so the damage is the same in each run.
    for (qsizetype i = compressed.size() * 3 / 4; i < compressed.size(); ++i)
        compressed[i] = char(0xA5 ^ (i * 7));
    const QByteArray bytes = testsupport::pdfWithPage(
        "/MediaBox [0 0 200 100] /Contents 4 0 R",
        {testsupport::pdfStream("/Filter /FlateDecode", compressed)});
    auto document = DLPDFDocument::documentWithData(bytes);
    ASSERT_TRUE(document);
    // This refers to a page held by the document, which must stay alive as long as the page is
    // used.
    DLPDFPage& page = *document->pages().front();
    pdftest::LogCapture log;
    auto content = DLPDFContent::contentWithPage(&page);
    content->scan();
    const auto paths = pdfcontenttest::pathLayers(content->rootGroupLayer());
    ASSERT_GE(paths.size(), 1u);
    // The undamaged stream would draw 20000 rectangles after the first, 20001 in all, so a smaller
    // count shows that the scan ended at the damage.
    EXPECT_LT(paths.size(), 20001u);
    EXPECT_EQ(paths[0]->bezierPath().bounds(), platform::Rect(0, 0, 10, 10));
    EXPECT_EQ(issueMessages(page), QStringList{QStringLiteral("Failed to parse page 1.")});

    // Syntax the parser stumbles over: what came before stays, one issue.
    auto garbled = pageWithContent("0 0 10 10 re f\n<< /A ] >> 0 0 5 5 re f\n");
    ASSERT_TRUE(garbled.page);
    auto second = pdfcontenttest::scanned(garbled);
    // Only the first rectangle is required; whether the parser recovers far enough to draw the
    // second is left open.
    EXPECT_GE(pdfcontenttest::pathLayers(second->rootGroupLayer()).size(), 1u);
    EXPECT_EQ(issueMessages(*garbled.page), QStringList{QStringLiteral("Failed to parse page 1.")});
}

TEST(DLPDFContent, BoundsEndThePageScanWithOneIssue)
{
    struct Case {
        const char* name;
        QByteArray content;
        std::function<void(DLImportLimits&)> limit;
        QString issue;
    };
    const QByteArray operands = QByteArray("1 ").repeated(100000) + "w 0 0 1 1 re f";
    // Ten million unmatched saves, in 20 MB of content, go far past the bound of 256.
    const QByteArray saves = QByteArray("q ").repeated(10 * 1000 * 1000);
    // Each repeat holds two operators, re and f, so the page has 200 of them against the lowered
    // limit of 30.
    const QByteArray paths = QByteArray("0 0 1 1 re f ").repeated(100);
    // No q and Q surround the clips, so each one nests inside those before it: 20 levels against
    // the lowered limit of 6.
    const QByteArray clips = QByteArray("0 0 1 1 re W n 0 0 1 1 re f ").repeated(20);
    // None of these 300 sequences is closed by an EMC, so they pass the bound of 256.
    const QByteArray marks = QByteArray("/Tag BMC ").repeated(300);
    const Case cases[] = {
        {"operands", operands, nullptr, QStringLiteral("Some operators with over 10000 operands on page 1 are not supported.")},
        {"saves", saves, nullptr, QStringLiteral("Some graphics states saved over 256 deep on page 1 are not supported.")},
        {"operators", paths, [](DLImportLimits& l) { l.maximumPDFOperators = 30; },
         QStringLiteral("Some pages of over 30 operators on page 1 are not supported.")},
        {"groups", clips, [](DLImportLimits& l) { l.maximumPDFGroupDepth = 6; },
         QStringLiteral("Some groups nested over 6 deep on page 1 are not supported.")},
        {"marks", marks, nullptr,
         QStringLiteral("Some marked-content sequences nested over 256 deep on page 1 are not supported.")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Starts from the current limits and changes one field at most, so the other bounds stay
        // as they are. Cases without a function run into the default bounds.
        DLImportLimits limits = DLImportLimits::current();
        if (testCase.limit)
            testCase.limit(limits);
        // Must come before the page is built and scanned, so that both see the case's limits. It
        // ends with each round of the loop, and the next case starts from the original ones.
        ScopedContentLimits scoped(limits);
        auto file = pageWithContent(testCase.content);
        ASSERT_TRUE(file.page);
        pdftest::LogCapture log;
        auto content = pdfcontenttest::scanned(file);
        // The content goes on well past the bound in each case, yet the page gets a single issue.
        EXPECT_EQ(issueMessages(*file.page), QStringList{testCase.issue});
        EXPECT_LE(content->nestedGroups().size(), size_t(std::max(limits.maximumPDFGroupDepth, 1)));
    }
}

TEST(DLPDFContent, FormsThatDrawThemselvesAreRefused)
{
    // Directly, and through a second form; the page's other drawing stays.
    auto file = pageWithContent(
        "/A Do 0 0 5 5 re f", "/XObject << /A 5 0 R /B 6 0 R >>",
        {testsupport::pdfStream("/Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /A 5 0 R /B 6 0 R >> >>",
                                "/A Do /B Do 0 0 1 1 re f"),
         testsupport::pdfStream("/Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /A 5 0 R >> >>",
                                "/A Do 0 0 2 2 re f")});
    ASSERT_TRUE(file.page);
    auto content = pdfcontenttest::scanned(file);
    // The scan refuses twice, the /A Do inside A and the one inside B, but the page reports it
    // once.
    EXPECT_EQ(issueMessages(*file.page),
              QStringList{QStringLiteral("Some forms and patterns that draw themselves on page 1 are not supported.")});
    // One path comes from the page, one from A and one from B. Only the Do that would enter A
    // again is skipped; the drawing after it in the same form still happens.
    EXPECT_EQ(pdfcontenttest::pathLayers(content->rootGroupLayer()).size(), 3u);

    // A chain of distinct forms deeper than the nesting bound.
    QList<QByteArray> forms;
    // Form i is object 5 + i and draws object 6 + i, down to the last, which only fills a
    // rectangle. The 20 forms are all different, so it is the depth bound of 16 that stops them
    // and not the check for forms drawing themselves.
    for (int i = 0; i < 20; ++i) {
        const QByteArray next = QByteArray::number(i + 6);
        forms << testsupport::pdfStream("/Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /N " + next
                                            + " 0 R >> >>",
                                        i + 1 < 20 ? "/N Do" : "0 0 1 1 re f");
    }
    auto deep = pageWithContent("/N Do", "/XObject << /N 5 0 R >>", forms);
    ASSERT_TRUE(deep.page);
    (void)pdfcontenttest::scanned(deep);
    EXPECT_EQ(issueMessages(*deep.page),
              QStringList{QStringLiteral("Some forms and patterns nested over 16 deep on page 1 are not supported.")})
        << issueMessages(*deep.page).join(QLatin1Char('|')).toStdString();
}

TEST(DLPDFContent, FixtureFilesScanIntoLayers)
{
    // Files of other producers scan to their end, without a broken precondition.
    for (const char* name : {"rsvg-drawing.pdf", "ps2pdf-two-pages.pdf", "crop-box.pdf", "inherited-resources.pdf",
                             "boxes-and-rotations.pdf", "self-reference.pdf", "jpeg-image.pdf"}) {
        SCOPED_TRACE(name);
        auto document = DLPDFDocument::documentWithData(pdftest::fixtureBytes(QString::fromLatin1(name)));
        ASSERT_TRUE(document);
        pdftest::LogCapture log;
        // Each page is scanned before its issues are read, since scanning is what records them.
        // Other kinds of issue are accepted here; a parse failure is not.
        for (const auto& page : document->pages()) {
            EXPECT_NO_THROW((void)page->scan());
            for (const DLPDFIssue& issue : page->issues())
                EXPECT_NE(issue.type(), DLPDFIssue::kParseFailure);
        }
    }
    // The circle of the drawing: stroked, 6 pixels wide at 0.75 points a pixel, in dark green.
    auto document = DLPDFDocument::documentWithData(pdftest::fixtureBytes(QStringLiteral("rsvg-drawing.pdf")));
    ASSERT_TRUE(document);
    pdftest::LogCapture log;
    std::shared_ptr<DLPDFBezierLayer> circle;
    // Keeps the last stroked path found, so this relies on the circle being the last one stroked
    // in the file.
    for (const auto& path : pdfcontenttest::pathLayers(document->pages().front()->scan())) {
        if (path->stroke())
            circle = path;
    }
    ASSERT_TRUE(circle);
    const platform::Rect bounds = circle->bezierPath().bounds();
    EXPECT_NEAR(bounds.midX(), 135, 0.01);
    // PDF coordinates run upwards and those of the drawing downwards: 110 pixels are 82.5 points,
    // and 120 - 82.5 = 37.5.
    EXPECT_NEAR(bounds.midY(), 120 - 110 * 0.75, 0.01);
    // The bounds are those of the path without its stroke, so 60 points is the circle's diameter,
    // 80 pixels at 0.75.
    EXPECT_NEAR(bounds.width(), 60, 0.01);
    EXPECT_NEAR(circle->bezierPath().lineWidth(), 4.5, 0.001);
    ASSERT_TRUE(circle->stroke()->solidColor());
    const std::vector<double>& components = circle->stroke()->solidColor()->components();
    ASSERT_EQ(components.size(), 3u);
    // The tolerance is about half a step of 1/255, enough for a color written with rounded
    // decimals but not for the neighboring 8-bit value.
    EXPECT_NEAR(components[0], 0x20 / 255.0, 0.002);
    EXPECT_NEAR(components[1], 0x60 / 255.0, 0.002);
}
