// EPS files imported through Ghostscript's PDF conversion and the PDF
// importer: the bounding box becomes the canvas, the conversion stays
// inside its bounds (time, cancellation, -dSAFER), and illustration
// clipboard data is routed here before the bitmap importer.

#include "support/ImporterTestSupport.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

#include "import/DLBuiltInImporters.h"
#include "import/DLEPSImporter.h"
#include "import/DLImportLimits.h"
#include "model/graphics/DLGroup.h"
#include "platform/ImageCodecs.h"
#include "render/DLCanvasRenderer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace importertest;

namespace {

const QString kEPSType = QStringLiteral("com.adobe.encapsulated-postscript");

QByteArray epsWithBody(const QByteArray& body, const QByteArray& box = "0 0 200 100")
{
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: " + box + "\n%%EndComments\n" + body + "\n%%EOF\n";
}

// The bounds a test sets for the scope's lifetime.
class EPSLimitsScope {
public:
    explicit EPSLimitsScope(const DLImportLimits& limits) : m_previous(DLImportLimits::current())
    {
        DLImportLimits::setCurrent(limits);
    }
    ~EPSLimitsScope() { DLImportLimits::setCurrent(m_previous); }

private:
    DLImportLimits m_previous;
};

class PDFImporterEPS : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerBuiltInImporterClasses();
        document = DLDocument::document();
    }

    std::shared_ptr<DLEPSImporter> run(const QByteArray& bytes)
    {
        auto importer = std::make_shared<DLEPSImporter>(bytes, kEPSType, document);
        importer->setTitle(QStringLiteral("picture.eps"));
        EXPECT_TRUE(DLImporter::runImporters({importer}, nullptr, {0, 0}, &delegate));
        services.runBatch();
        return importer;
    }

    // The text poppler reads from the converted PDF.
    QString convertedText(const DLEPSImporter& importer)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("converted.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(importer.PDFData());
        file.close();
        QByteArray out;
        testsupport::runProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}, &out);
        return QString::fromUtf8(out);
    }

    BatchServices services;
    RecordingDelegate delegate;
    std::shared_ptr<DLDocument> document;
};

} // namespace

TEST_F(PDFImporterEPS, TypesAndRegistryPlace)
{
    EXPECT_TRUE(DLEPSImporter::supportsUTI(kEPSType));
    EXPECT_TRUE(DLEPSImporter::supportsUTI(QStringLiteral("com.adobe.illustrator.aicb")));
    EXPECT_FALSE(DLEPSImporter::supportsUTI(QStringLiteral("com.adobe.pdf")));
    const auto record = DLImporter::importerSubclassForUTI(QStringLiteral("com.adobe.illustrator.aicb"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->className, QStringLiteral("DLEPSImporter"));
    EXPECT_TRUE(record->isSubclassOf(QStringLiteral("DLPDFImporter")));
}

TEST_F(PDFImporterEPS, TheBoundingBoxBecomesTheCanvas)
{
    DL_REQUIRE_PROGRAM("gs");
    auto importer = run(epsWithBody("0.2 0.4 0.8 setrgbcolor 20 20 120 60 rectfill\n"
                                    "/Helvetica findfont 12 scalefont setfont 0 setgray 10 5 moveto (Boxed) show"));
    EXPECT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('\n').toStdString();
    EXPECT_EQ(importer->typeDescription(), QStringLiteral("EPS Image"));
    ASSERT_EQ(delegate.createdCanvases.size(), 1u);
    EXPECT_EQ(delegate.createdCanvases.front()->size(), (platform::Size{200, 100}));
    EXPECT_FALSE(delegate.createdCanvases.front()->rootGroup()->shapesAndGroups().empty());
    EXPECT_TRUE(convertedText(*importer).contains(QStringLiteral("Boxed")));
}

TEST_F(PDFImporterEPS, ConversionStaysWithinItsBounds)
{
    DL_REQUIRE_PROGRAM("gs");
    DLImportLimits limits = DLImportLimits::current();
    limits.helperWallSeconds = 2;
    {
        EPSLimitsScope scope(limits);
        run(epsWithBody("{ } loop"));
        ASSERT_EQ(delegate.failedIssues.size(), 1u) << delegate.messages.join('\n').toStdString();
        EXPECT_TRUE(delegate.failedIssues.front().message().contains(QStringLiteral("longer than 2 seconds")));
        EXPECT_TRUE(delegate.createdCanvases.empty());
    }

    // Files outside the conversion's folder are not readable.
    delegate = RecordingDelegate();
    auto importer = run(epsWithBody("/Helvetica findfont 8 scalefont setfont 5 50 moveto "
                                    "(/etc/passwd) (r) file 200 string readline pop show"));
    EXPECT_FALSE(convertedText(*importer).contains(QStringLiteral("root")));

    // Cancelled while gs runs: the conversion ends with the import, long before its time bound.
    limits.helperWallSeconds = 600;
    EPSLimitsScope scope(limits);
    delegate = RecordingDelegate();
    delegate.cancelAtQuestion = 3;
    run(epsWithBody("{ } loop"));
    EXPECT_TRUE(delegate.messages.contains(QStringLiteral("cancelled"))) << delegate.messages.join('\n').toStdString();
    EXPECT_TRUE(delegate.createdCanvases.empty());
}

// Whatever gs cannot read fails the import with gs's own error line; a
// conversion that draws nothing is no picture either. None of them leaves
// a canvas behind (the crafted files are the EPS fuzz target's seeds).
TEST_F(PDFImporterEPS, DamagedOrEmptyFilesFailWithTheReason)
{
    DL_REQUIRE_PROGRAM("gs");
    struct Case {
        const char* file;
        const char* reason; // the failure's message contains it
    };
    const Case cases[] = {
        {"random-bytes.eps", "Ghostscript could not read the EPS file (exit status 1): Error: "},
        {"plain-text.eps", "Ghostscript could not read the EPS file (exit status 1): Error: /undefined in These"},
        // What gs drew before its error is not the file's picture.
        {"postscript-error.eps", "Error: /undefined in nosuchoperator"},
        // The first byte of an EPS file: gs reads it without complaint and draws nothing.
        {"first-byte.eps", "The EPS file draws nothing"},
        {"nothing-drawn.eps", "The EPS file draws nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(testsupport::fixturePath(QStringLiteral("eps/") + QString::fromLatin1(c.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        delegate = RecordingDelegate();
        run(file.readAll());
        ASSERT_EQ(delegate.failedIssues.size(), 1u) << delegate.messages.join('\n').toStdString();
        EXPECT_TRUE(delegate.failedIssues.front().message().contains(QString::fromUtf8(c.reason)))
            << delegate.failedIssues.front().message().toStdString();
        EXPECT_TRUE(delegate.finishedIssues.empty());
        EXPECT_EQ(document->allCanvases().size(), 1u) << "only the document's own canvas";
    }
    // The well-formed fixture beside them imports.
    QFile drawing(testsupport::fixturePath(QStringLiteral("eps/drawing.eps")));
    ASSERT_TRUE(drawing.open(QIODevice::ReadOnly));
    delegate = RecordingDelegate();
    run(drawing.readAll());
    EXPECT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('\n').toStdString();
    ASSERT_EQ(delegate.createdCanvases.size(), 1u);
    EXPECT_FALSE(delegate.createdCanvases.front()->rootGroup()->shapesAndGroups().empty());
}

// The imported canvas drawn by our renderer looks as Ghostscript draws the
// EPS itself; antialiased edges may differ, areas may not.
TEST_F(PDFImporterEPS, TheCanvasLooksAsGhostscriptDrawsTheFile)
{
    DL_REQUIRE_PROGRAM("gs");
    const QByteArray eps = epsWithBody("0.95 0.9 0.8 setrgbcolor 0 0 200 100 rectfill\n"
                                       "0.7 0.1 0.2 setrgbcolor 60 50 35 0 360 arc fill\n"
                                       "0.1 0.3 0.9 setrgbcolor 110 20 70 50 rectfill\n"
                                       "0.1 setgray 4 setlinewidth 10 90 moveto 190 10 lineto stroke");
    auto importer = run(eps);
    ASSERT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('\n').toStdString();
    ASSERT_EQ(delegate.createdCanvases.size(), 1u);
    const auto canvas = delegate.createdCanvases.front();
    canvas->setIsBackgroundExported(false);

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.eps")), out = dir.filePath(QStringLiteral("gs.png"));
    QFile file(in);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(eps);
    file.close();
    QByteArray messages;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("gs"),
                                      {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                       QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop"),
                                       QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r72"),
                                       QStringLiteral("-sOutputFile=") + out, in},
                                      &messages),
              0)
        << messages.toStdString();
    const auto theirs = platform::readImageFile(out);
    ASSERT_TRUE(theirs);
    const platform::Bitmap ours = DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(
        platform::Rect({0, 0}, canvas->size()), 1, DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
    ASSERT_EQ(ours.width(), theirs->bitmap.width());
    ASSERT_EQ(ours.height(), theirs->bitmap.height());
    const testsupport::OverWhiteDifference difference = testsupport::compareOverWhite(ours, theirs->bitmap);
    EXPECT_LE(difference.differingFraction, 0.02);
    EXPECT_LE(difference.meanDifference, 6);
}
