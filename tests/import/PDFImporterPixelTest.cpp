// PDF files imported and drawn by our renderer look like the same pages
// drawn by pdftocairo: text-free files with paths, clips, strokes, opacity
// and blend modes, made by our own PDF context, by ps2pdf, by rsvg-convert
// and by hand. Edges are antialiased differently, so a few pixels may
// differ; areas may not. Every PDF fixture imports without a crash.

#include "support/ImporterTestSupport.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

#include "import/DLBuiltInImporters.h"
#include "import/DLPDFImporter.h"
#include "platform/Context.h"
#include "platform/ImageCodecs.h"
#include "render/DLCanvasRenderer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace importertest;

namespace {

const QString kPixelPDFType = QStringLiteral("com.adobe.pdf");

// Paths, a clip, opacity, a blend mode and a dashed stroke through our own PDF context.
QByteArray pdfOfOurContext()
{
    QByteArray bytes;
    {
        auto context = platform::Context::pdfContext(&bytes, platform::Size{200, 120});
        context->setFillColor(platform::Color::colorWithSRGBRed(0.95, 0.9, 0.8));
        context->fillRect(platform::Rect(0, 0, 200, 120));
        context->saveGState();
        context->clipToRect(platform::Rect(20, 20, 80, 60));
        context->setFillColor(platform::Color::colorWithSRGBRed(0.7, 0.1, 0.2));
        context->fillPath(platform::BezierPath::bezierPathWithOvalInRect(platform::Rect(0, 0, 110, 90)));
        context->restoreGState();
        context->saveGState();
        context->setAlpha(0.5);
        context->setFillColor(platform::Color::colorWithSRGBRed(0.1, 0.3, 0.9));
        context->fillRect(platform::Rect(70, 40, 100, 60));
        context->restoreGState();
        context->saveGState();
        context->setBlendMode(platform::BlendMode::Multiply);
        context->setFillColor(platform::Color::colorWithSRGBRed(0.9, 0.8, 0.1));
        context->fillRect(platform::Rect(130, 10, 50, 100));
        context->restoreGState();
        platform::BezierPath line;
        line.moveToPoint({10, 110});
        line.lineToPoint({190, 100});
        line.setLineWidth(4);
        context->setStrokeColor(platform::Color::colorWithSRGBRed(0.1, 0.1, 0.1));
        context->setLineWidth(4);
        context->strokePath(line);
        context->finish();
    }
    return bytes;
}

class PDFImporterPixels : public ::testing::Test {
protected:
    void SetUp() override { registerBuiltInImporterClasses(); }

    // Imports the file and compares every page with pdftocairo's drawing.
    void compareEveryPage(const QString& name, const QString& path)
    {
        SCOPED_TRACE(name.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto document = DLDocument::document();
        RecordingDelegate delegate;
        auto importer = DLImporter::importerForData(file.readAll(), kPixelPDFType, document);
        ASSERT_TRUE(importer);
        ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
        services.runBatch();
        ASSERT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('\n').toStdString();
        ASSERT_FALSE(delegate.createdCanvases.empty());
        document->undoManager().endAutomaticGrouping();
        for (size_t page = 0; page < delegate.createdCanvases.size(); ++page) {
            SCOPED_TRACE(page + 1);
            const auto canvas = delegate.createdCanvases[page];
            canvas->setIsBackgroundExported(false);
            const QString stem = dir.filePath(QStringLiteral("%1-%2").arg(name).arg(page + 1));
            const QString number = QString::number(page + 1);
            QByteArray out;
            ASSERT_EQ(testsupport::runProgram(QStringLiteral("pdftocairo"),
                                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                               QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                                               QStringLiteral("-singlefile"), path, stem},
                                              &out),
                      0)
                << out.toStdString();
            const auto theirs = platform::readImageFile(stem + QStringLiteral(".png"));
            ASSERT_TRUE(theirs);
            const platform::Bitmap ours = DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(
                platform::Rect({0, 0}, canvas->size()), 1, DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
            ASSERT_EQ(ours.width(), theirs->bitmap.width());
            ASSERT_EQ(ours.height(), theirs->bitmap.height());
            const testsupport::OverWhiteDifference difference = testsupport::compareOverWhite(ours, theirs->bitmap);
            if (difference.differingFraction > 0.02 || difference.meanDifference > 6) {
                const QString kept = testsupport::outputPath(QStringLiteral("pdf-import/%1-%2.png").arg(name, number));
                platform::writeImageFile(kept, ours, platform::ImageFileType::PNG);
                ADD_FAILURE() << "ours kept in " << kept.toStdString() << ", differing "
                              << difference.differingFraction << ", mean " << difference.meanDifference;
            }
        }
    }

    BatchServices services;
    QTemporaryDir dir;
};

} // namespace

TEST_F(PDFImporterPixels, TextFreePagesLookAsPdftocairoDrawsThem)
{
    DL_REQUIRE_PROGRAM("pdftocairo");
    ASSERT_TRUE(dir.isValid());
    for (const QString& name : {QStringLiteral("painted-shapes.pdf"), QStringLiteral("ps2pdf-shapes.pdf"),
                                QStringLiteral("rsvg-shapes.pdf"), QStringLiteral("two-sizes.pdf")})
        compareEveryPage(name, testsupport::fixturePath(QStringLiteral("pdf/") + name));

    const QString ours = dir.filePath(QStringLiteral("our-context.pdf"));
    QFile file(ours);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdfOfOurContext());
    file.close();
    compareEveryPage(QStringLiteral("our-context.pdf"), ours);
}

TEST_F(PDFImporterPixels, EveryFixtureImportsWithoutACrash)
{
    const QDir fixtures(testsupport::fixturePath(QStringLiteral("pdf")));
    const QStringList files = fixtures.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(fixtures.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto document = DLDocument::document();
        RecordingDelegate delegate;
        auto importer = DLImporter::importerForData(file.readAll(), kPixelPDFType, document);
        ASSERT_TRUE(importer);
        ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
        services.runBatch();
        // Canvases, or a reason why there are none (a failure, or a file
        // without pages), never both a failure and canvases.
        const bool explained = !delegate.failedIssues.empty() || !delegate.finishedIssues.empty();
        EXPECT_TRUE(!delegate.createdCanvases.empty() || explained) << delegate.messages.join('\n').toStdString();
        EXPECT_FALSE(!delegate.createdCanvases.empty() && !delegate.failedIssues.empty());
    }
}
