// SVG files imported and drawn by our renderer look like the same files
// drawn by rsvg-convert: one hand-written file per feature (shapes, paths,
// transforms, viewBox, use, classes and inline styles, gradients in both
// unit modes, clips, opacity, nested viewports, an embedded PNG). Edges are
// antialiased differently, so a few pixels may differ; areas may not.
// Every icon of the desktop's icon theme imports without a crash.

#include "support/ImporterTestSupport.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

#include "import/DLSVGImporter.h"
#include "platform/ImageCodecs.h"
#include "render/DLCanvasRenderer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace importertest;

namespace {

// Given to importerForData together with the bytes, which come without a file name, so this string
// is the only word the importer gets on the format.
const QString kSVGFileType = QStringLiteral("public.svg-image");


class SVGImportPixels : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the two tests below don't share
    // batch state. Each calls runBatch() after runImporters() and reads its delegate only after
    // that.
    BatchServices services;
};

} // namespace

TEST_F(SVGImportPixels, ImportedFilesLookAsAnSVGRendererDrawsThem)
{
    DL_REQUIRE_PROGRAM("rsvg-convert");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir fixtures(testsupport::fixturePath(QStringLiteral("svg/import")));
    const QStringList files = fixtures.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    // Without this check an empty or misplaced fixture directory would let the loop pass with
    // nothing compared.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString source = fixtures.filePath(name);
        const QString rendered = dir.filePath(name + QStringLiteral(".png"));
        QByteArray out;
        ASSERT_EQ(testsupport::runProgram(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), rendered, source},
                                          &out),
                  0)
            << out.toStdString();
        const auto theirs = platform::readImageFile(rendered);
        ASSERT_TRUE(theirs);

        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto document = DLDocument::document();
        RecordingDelegate delegate;
        auto importer = DLImporter::importerForData(file.readAll(), kSVGFileType, document);
        ASSERT_TRUE(importer);
        ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
        services.runBatch();
        // The canvas is looked for only after the batch has run. Exactly one is expected per file,
        // and the delegate's messages are printed when there is none or more than one.
        ASSERT_EQ(delegate.createdCanvases.size(), 1u) << delegate.messages.join('\n').toStdString();
        const auto canvas = delegate.createdCanvases.front();
        // rsvg-convert leaves undrawn areas transparent by default, so our background has to stay
        // out of the bitmap as well.
        canvas->setIsBackgroundExported(false);
        document->undoManager().endAutomaticGrouping();
        // At scale 1 one canvas unit becomes one pixel, so the size checks below also compare the
        // imported canvas size with the one rsvg-convert chose.
        const platform::Bitmap ours = DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(
            platform::Rect({0, 0}, canvas->size()), 1, DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
        ASSERT_EQ(ours.width(), theirs->bitmap.width());
        ASSERT_EQ(ours.height(), theirs->bitmap.height());
        const testsupport::OverWhiteDifference difference = testsupport::compareOverWhite(ours, theirs->bitmap);
        // The first limit bounds how much of the picture may differ, the second how strongly on
        // average. Both are expectations, so a bad file doesn't keep the following ones from being
        // compared; a failed ASSERT above ends the whole test.
        EXPECT_LE(difference.differingFraction, 0.02);
        EXPECT_LE(difference.meanDifference, 6);
        // Repeats the two limits above. Change them together, or a failing file leaves no picture
        // behind.
        if (difference.differingFraction > 0.02 || difference.meanDifference > 6) {
            // The full name is kept, so a.svg ends up as svg-import/a.svg.png.
            const QString kept = testsupport::outputPath(QStringLiteral("svg-import/") + name + QStringLiteral(".png"));
            platform::writeImageFile(kept, ours, platform::ImageFileType::PNG);
            ADD_FAILURE() << "ours kept in " << kept.toStdString() << ", differing " << difference.differingFraction
                          << ", mean " << difference.meanDifference;
        }
    }
}

TEST_F(SVGImportPixels, EveryIconOfTheIconThemeImports)
{
    const QString theme = QStringLiteral("/usr/share/icons/Adwaita");
    DL_REQUIRE_TOOL(QDir(theme).exists(), "the icon theme (adwaita-icon-theme)");
    int imported = 0;
    QDirIterator it(theme, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A new document and delegate for each icon keep one icon's issues from being counted
        // against the next.
        auto document = DLDocument::document();
        RecordingDelegate delegate;
        auto importer = DLImporter::importerForData(file.readAll(), kSVGFileType, document);
        ASSERT_TRUE(importer);
        ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
        services.runBatch();
        // Only failed issues matter here; what was created is not looked at.
        EXPECT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('\n').toStdString();
        ++imported;
    }
    // The theme directory may exist and hold no SVG file, in which case the loop above would have
    // tested nothing.
    EXPECT_GT(imported, 0);
}
