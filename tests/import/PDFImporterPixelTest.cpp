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

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace importertest;

namespace {

// Checks the PDF importer against outside programs: each case gets a PDF from a fixture, our own
// context, cairo or Ghostscript, imports it into a new document and renders the resulting canvases
// at one pixel per point. The same pages go through poppler's command-line tools, and the two
// bitmaps are compared. Shapes are compared pixel by pixel over white, text by where its ink lies
// and how far it spreads. Imports follow one order: make the importer, queue it with runImporters,
// run the batch, and only then read the delegate's canvases and issues. Generated PDFs and
// poppler's images share the fixture's temporary directory.
const QString kPixelPDFType = QStringLiteral("com.adobe.pdf");

// Paths, a clip, opacity, a blend mode and a dashed stroke through our own PDF context.
QByteArray pixelPdfOfOurContext()
{
    QByteArray bytes;
    {
        auto context = platform::Context::pdfContext(&bytes, platform::Size{200, 120});
        context->setFillColor(platform::Color::colorWithSRGBRed(0.95, 0.9, 0.8));
        context->fillRect(platform::Rect(0, 0, 200, 120));
        context->saveGState();
        // The clip spans x 20 to 100 and y 20 to 80, the oval x 0 to 110 and y 0 to 90. The corner
        // at 20, 20 lies inside the oval and the one at 100, 80 outside it, so the result has both
        // straight clip edges and a curved edge. Restoring the state afterwards frees the later
        // shapes from the clip.
        context->clipToRect(platform::Rect(20, 20, 80, 60));
        context->setFillColor(platform::Color::colorWithSRGBRed(0.7, 0.1, 0.2));
        context->fillPath(platform::BezierPath::bezierPathWithOvalInRect(platform::Rect(0, 0, 110, 90)));
        context->restoreGState();
        context->saveGState();
        context->setAlpha(0.5);
        context->setFillColor(platform::Color::colorWithSRGBRed(0.1, 0.3, 0.9));
        // Spans x 70 to 170, so the half-transparent blue covers part of the clipped oval as well
        // as the plain background, and both mixtures get compared.
        context->fillRect(platform::Rect(70, 40, 100, 60));
        context->restoreGState();
        context->saveGState();
        context->setBlendMode(platform::BlendMode::Multiply);
        context->setFillColor(platform::Color::colorWithSRGBRed(0.9, 0.8, 0.1));
        // Spans x 130 to 180, so it multiplies with the blue rectangle up to 170 and with the
        // background beyond it.
        context->fillRect(platform::Rect(130, 10, 50, 100));
        context->restoreGState();
        platform::BezierPath line;
        line.moveToPoint({10, 110});
        line.lineToPoint({190, 100});
        line.setLineWidth(4);
        context->setStrokeColor(platform::Color::colorWithSRGBRed(0.1, 0.1, 0.1));
        context->setLineWidth(4);
        context->strokePath(line);
        // The context is finished and then leaves its scope before the bytes are returned, because
        // it writes into that array through a pointer.
        context->finish();
    }
    return bytes;
}

// The lowest dark row (over white) of the first glyph's left stem, among the
// rows from `top` to `bottom`: the left-most dark column there, and the
// `stem` columns from it.
std::optional<int> bottomOfFirstStem(const platform::Bitmap& bitmap, int top, int bottom, int stem)
{
    // Works in units of 255 times 255 to stay in integers, and takes the colour as not yet
    // multiplied by its alpha. Black with alpha 128 gives 127 * 255 and counts as dark; with alpha
    // 127 it gives 128 * 255 and does not. A fully transparent pixel comes out as white.
    const auto dark = [&](int x, int y) {
        const platform::RGBA8 p = bitmap.pixelRGBA8(x, y);
        // Over white: a pixel is dark when more than half covered.
        const int over = (p.r + p.g + p.b) * p.a / 3 + 255 * (255 - p.a);
        return over < 128 * 255;
    };
    // A band that reaches over the edge of the bitmap is cut to it. If nothing is left of the
    // band, the loops do not run and the answer is empty.
    top = std::max(top, 0);
    bottom = std::min(bottom, bitmap.height() - 1);
    // Columns are the outer loop, so the first hit is the left-most dark column whatever its row.
    // Both loop conditions test `left`, which ends the whole search at that hit.
    std::optional<int> left;
    for (int x = 0; x < bitmap.width() && !left; ++x)
        for (int y = top; y <= bottom && !left; ++y)
            if (dark(x, y))
                left = x;
    if (!left)
        return std::nullopt;
    // Rows go upwards from the bottom, so the first dark one is the lowest. Staying within the
    // stem's columns keeps the following letters out, above all a descender, which would reach
    // below the baseline.
    for (int y = bottom; y >= top; --y)
        for (int x = *left; x < std::min(*left + stem, bitmap.width()); ++x)
            if (dark(x, y))
                return y;
    return std::nullopt;
}

class PDFImporterPixels : public ::testing::Test {
protected:
    // The tests look their importer up by type through importerForData, so the built-in classes
    // have to be registered first.
    void SetUp() override { registerBuiltInImporterClasses(); }

    // Imports the file and compares every page with pdftocairo's drawing.
    void compareEveryPage(const QString& name, const QString& path)
    {
        // A failed ASSERT below leaves only this helper, so the calling test goes on with its next
        // file. The trace puts the file's name into each message.
        SCOPED_TRACE(name.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto document = DLDocument::document();
        RecordingDelegate delegate;
        auto importer = DLImporter::importerForData(file.readAll(), kPixelPDFType, document);
        ASSERT_TRUE(importer);
        ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
        // runImporters only has to accept the importer; the delegate's lists are read after the
        // batch has run.
        services.runBatch();
        ASSERT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('\n').toStdString();
        ASSERT_FALSE(delegate.createdCanvases.empty());
        document->undoManager().endAutomaticGrouping();
        for (size_t page = 0; page < delegate.createdCanvases.size(); ++page) {
            SCOPED_TRACE(page + 1);
            const auto canvas = delegate.createdCanvases[page];
            // Without the background, unpainted areas stay out of our drawing, and
            // compareOverWhite puts white behind both bitmaps.
            canvas->setIsBackgroundExported(false);
            // With -singlefile the program adds just the extension to this name, giving for
            // example painted-shapes.pdf-1.png. The page number in the name keeps the pages of one
            // file apart.
            const QString stem = dir.filePath(QStringLiteral("%1-%2").arg(name).arg(page + 1));
            const QString number = QString::number(page + 1);
            QByteArray out;
            // 72 dots per inch is one pixel per PDF point, which matches the scale of 1 given to
            // our renderer. The tool counts pages from 1, hence the same number for first and last
            // page.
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
            // The sizes must agree before the comparison, since pixels are matched by position. A
            // page box read wrongly shows up here.
            ASSERT_EQ(ours.width(), theirs->bitmap.width());
            ASSERT_EQ(ours.height(), theirs->bitmap.height());
            const testsupport::OverWhiteDifference difference = testsupport::compareOverWhite(ours, theirs->bitmap);
            // Either limit alone fails the page: the fraction catches areas that differ, the mean
            // catches a difference spread over the page. Values exactly at a limit still pass.
            if (difference.differingFraction > 0.02 || difference.meanDifference > 6) {
                // Goes to the test output directory, because the temporary directory is deleted
                // along with the fixture.
                const QString kept = testsupport::outputPath(QStringLiteral("pdf-import/%1-%2.png").arg(name, number));
                platform::writeImageFile(kept, ours, platform::ImageFileType::PNG);
                // Records the failure without returning, so the remaining pages are still
                // compared.
                ADD_FAILURE() << "ours kept in " << kept.toStdString() << ", differing "
                              << difference.differingFraction << ", mean " << difference.meanDifference;
            }
        }
    }

    BatchServices services;
    // Removed with its contents when the fixture is destroyed. Creating it can fail, which is why
    // the tests that write into it check isValid first.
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
    file.write(pixelPdfOfOurContext());
    // Closing writes out what QFile still buffers. The path is then read by another process and by
    // a second QFile.
    file.close();
    compareEveryPage(QStringLiteral("our-context.pdf"), ours);
}

TEST_F(PDFImporterPixels, EveryFixtureImportsWithoutACrash)
{
    const QDir fixtures(testsupport::fixturePath(QStringLiteral("pdf")));
    const QStringList files = fixtures.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    // Without this check a wrong fixture path would give an empty list, and the loop would pass
    // without importing anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(fixtures.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto document = DLDocument::document();
        // The document and the delegate are new for each file, so canvases or issues of one file
        // cannot count for the next.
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

// Text made by cairo stands on the baseline the PDF gives it: the bottom of
// each line's "H" lies where poppler draws it, at sizes from body text to a
// headline, not above it by part of the size.
// Turned text lands where pdftoppm draws it, the same size: lines at 0°,
// 30°, 90° and −45° written by cairo (a TrueType face) and by Ghostscript
// (the standard Type 1 Helvetica). Compared by the ink of each line: its
// centre and the spread of its dark pixels along and across the line.
TEST_F(PDFImporterPixels, TurnedTextLandsWherePdftoppmDrawsIt)
{
    DL_REQUIRE_PROGRAM("pdftoppm");
    DL_REQUIRE_PROGRAM("ps2pdf");
    ASSERT_TRUE(dir.isValid());
    const double angles[] = {0, 30, 90, -45};
    const double size = 24;
    // The page is 300 by 300, so text starting in its middle has 150 points of room whichever way
    // it is turned.
    const platform::Point origin{150, 150}; // from the top left, y down
    const auto cairoPDF = [&](double degrees) {
        const QString path = dir.filePath(QStringLiteral("cairo-%1.pdf").arg(degrees));
        cairo_surface_t* surface = cairo_pdf_surface_create(path.toUtf8().constData(), 300, 300);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
        cairo_translate(cr, origin.x, origin.y);
        // The translation comes first so that the text turns about its own starting point. With
        // the order reversed, the starting point itself would swing around the page corner.
        // Cairo's y axis points down and its positive angles turn clockwise, hence the minus sign.
        cairo_rotate(cr, -degrees * M_PI / 180); // counter-clockwise on the page
        cairo_move_to(cr, 0, 0);
        cairo_show_text(cr, "Turned HEAT");
        cairo_destroy(cr);
        // Finishing writes the end of the PDF. The status is read after that, to include write
        // errors, and before the surface is released. EXPECT is used because the lambda returns a
        // path, and ASSERT would need a plain return.
        cairo_surface_finish(surface);
        EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
        return path;
    };
    const auto ghostscriptPDF = [&](double degrees) {
        const QString ps = dir.filePath(QStringLiteral("gs-%1.ps").arg(degrees));
        const QString path = dir.filePath(QStringLiteral("gs-%1.pdf").arg(degrees));
        QFile file(ps);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Each arg call fills the lowest numbered marker left, so the order is size, x, y, angle.
        // The leading percent sign is followed by no digit and stays as it is. PostScript's y axis
        // points up, so y is taken from the page height, and a positive angle already turns
        // counter-clockwise.
        file.write(QStringLiteral("%!PS\n<< /PageSize [300 300] >> setpagedevice\n/Helvetica findfont %1 scalefont setfont\n"
                                  "%2 %3 translate %4 rotate 0 0 moveto (Turned HEAT) show showpage\n")
                       .arg(size)
                       .arg(origin.x)
                       .arg(300 - origin.y)
                       .arg(degrees)
                       .toLatin1());
        file.close();
        QByteArray out;
        // Ghostscript may otherwise turn a page to suit the direction of its text, which would
        // undo the very rotation under test.
        EXPECT_EQ(testsupport::runProgram(QStringLiteral("ps2pdf"), {QStringLiteral("-dAutoRotatePages=/None"), ps, path}, &out), 0) << out.toStdString();
        return path;
    };
    // The ink's centre and its spread (standard deviation) along and across
    // the line's direction.
    struct Ink {
        double x = 0, y = 0, along = 0, across = 0;
    };
    const auto inkOf = [](const platform::Bitmap& bitmap, double degrees) {
        // The unit vector of the line's direction in bitmap coordinates. At 90 degrees it is (0,
        // -1), pointing up the image.
        const double a = degrees * M_PI / 180, ux = std::cos(a), uy = -std::sin(a); // y down
        double n = 0, sx = 0, sy = 0;
        std::vector<std::pair<double, double>> points;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) {
                const platform::RGBA8 p = bitmap.pixelRGBA8(x, y);
                const double over = ((p.r + p.g + p.b) * p.a / 3.0 + 255.0 * (255 - p.a)) / 255.0;
                // The weight runs from 0 for white to 1 for black, so antialiased edge pixels
                // count in part: an opaque grey of 128 weighs about 0.5. Weights up to 0.01 are
                // dropped, so that nearly white pixels far from the text do not stretch the
                // spread.
                const double w = (255 - over) / 255;
                if (w <= 0.01)
                    continue;
                n += w, sx += w * x, sy += w * y;
                points.emplace_back(x, y);
            }
        Ink ink;
        // A blank bitmap keeps the zeros of Ink and avoids the division below. The checks on
        // `along` then fail for it.
        if (n <= 0)
            return ink;
        ink.x = sx / n, ink.y = sy / n;
        double along = 0, across = 0, m = 0;
        // The spread needs the finished centre, hence a second pass. It has to weigh and skip
        // pixels exactly as the first one does; then `m` equals `n` and is above zero.
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) {
                const platform::RGBA8 p = bitmap.pixelRGBA8(x, y);
                const double over = ((p.r + p.g + p.b) * p.a / 3.0 + 255.0 * (255 - p.a)) / 255.0;
                const double w = (255 - over) / 255;
                if (w <= 0.01)
                    continue;
                const double dx = x - ink.x, dy = y - ink.y;
                // Splits the offset from the centre into a part along the line and a part across
                // it. At 90 degrees a pixel 10 rows above the centre gives u = 10 and v = 0.
                const double u = dx * ux + dy * uy, v = -dx * uy + dy * ux;
                along += w * u * u, across += w * v * v, m += w;
            }
        ink.along = std::sqrt(along / m), ink.across = std::sqrt(across / m);
        return ink;
    };
    for (const bool cairoMade : {true, false}) {
        for (const double degrees : angles) {
            SCOPED_TRACE(std::string(cairoMade ? "cairo " : "Ghostscript ") + std::to_string(degrees));
            const QString path = cairoMade ? cairoPDF(degrees) : ghostscriptPDF(degrees);
            // Drops the four characters of ".pdf", so the image lands beside the PDF under the
            // same name.
            const QString stem = path.chopped(4);
            QByteArray out;
            ASSERT_EQ(testsupport::runProgram(QStringLiteral("pdftoppm"),
                                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                               QStringLiteral("-singlefile"), path, stem},
                                              &out),
                      0)
                << out.toStdString();
            const auto theirs = platform::readImageFile(stem + QStringLiteral(".png"));
            ASSERT_TRUE(theirs);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            auto document = DLDocument::document();
            RecordingDelegate delegate;
            auto importer = DLImporter::importerForData(file.readAll(), kPixelPDFType, document);
            ASSERT_TRUE(importer);
            ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
            services.runBatch();
            ASSERT_EQ(delegate.createdCanvases.size(), 1u) << delegate.messages.join('\n').toStdString();
            const auto canvas = delegate.createdCanvases.front();
            canvas->setIsBackgroundExported(false);
            const platform::Bitmap ours = DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(
                platform::Rect({0, 0}, canvas->size()), 1, DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
            ASSERT_EQ(ours.width(), theirs->bitmap.width());
            ASSERT_EQ(ours.height(), theirs->bitmap.height());
            const Ink want = inkOf(theirs->bitmap, degrees), got = inkOf(ours, degrees);
            // Makes sure that the reference really shows a line of text, and that the ratio below
            // does not divide by zero.
            ASSERT_GT(want.along, 10);
            EXPECT_NEAR(got.x, want.x, 1.5);
            EXPECT_NEAR(got.y, want.y, 1.5);
            EXPECT_NEAR(got.along / want.along, 1, 0.02);
            // A single line spreads far less across than along, so an edge difference of the same
            // size weighs more here. Of a spread of 50 pixels, 2 percent is 1 pixel; of 7 pixels,
            // 6 percent is only about 0.4.
            EXPECT_NEAR(got.across / want.across, 1, 0.06);
            // HasFailure looks at the whole test so far, so after one failing angle the drawings
            // of the later ones are kept too.
            if (HasFailure()) {
                const QString kept = testsupport::outputPath(
                    QStringLiteral("pdf-import/turned-%1-%2.png").arg(cairoMade ? "cairo" : "gs").arg(degrees));
                platform::writeImageFile(kept, ours, platform::ImageFileType::PNG);
            }
        }
    }
}

TEST_F(PDFImporterPixels, TextStandsOnItsBaselineAsPdftoppmDrawsIt)
{
    DL_REQUIRE_PROGRAM("pdftoppm");
    ASSERT_TRUE(dir.isValid());
    struct Line {
        double size;
        double baseline; // from the top of the page
    };
    // The search bands reach from 1.5 sizes above the baseline to 0.4 below it: rows 42 to 64, 108
    // to 161 and 170 to 284. They must not overlap, or the stem of one line could be taken for
    // that of another.
    const Line lines[] = {{12, 60}, {28, 150}, {60, 260}};
    const QString path = dir.filePath(QStringLiteral("baselines.pdf"));
    {
        cairo_surface_t* surface = cairo_pdf_surface_create(path.toUtf8().constData(), 200, 300);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_select_font_face(cr, "Nimbus Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        for (const Line& line : lines) {
            cairo_set_font_size(cr, line.size);
            cairo_move_to(cr, 20, line.baseline);
            // The H comes first because its left stem is what the search finds. The g reaches
            // below the baseline, which shows that the search is not misled by a descender.
            cairo_show_text(cr, "Hxg");
        }
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
    }
    const QString stem = dir.filePath(QStringLiteral("baselines"));
    QByteArray out;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("pdftoppm"),
                                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                       QStringLiteral("-singlefile"), path, stem},
                                      &out),
              0)
        << out.toStdString();
    const auto theirs = platform::readImageFile(stem + QStringLiteral(".png"));
    ASSERT_TRUE(theirs);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto document = DLDocument::document();
    RecordingDelegate delegate;
    auto importer = DLImporter::importerForData(file.readAll(), kPixelPDFType, document);
    ASSERT_TRUE(importer);
    ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
    services.runBatch();
    ASSERT_EQ(delegate.createdCanvases.size(), 1u) << delegate.messages.join('\n').toStdString();
    const auto canvas = delegate.createdCanvases.front();
    const platform::Bitmap ours = DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(
        platform::Rect({0, 0}, canvas->size()), 1, DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
    // Rows are compared by number, so both bitmaps need the same height.
    ASSERT_EQ(ours.height(), theirs->bitmap.height());

    for (const Line& line : lines) {
        SCOPED_TRACE(line.size);
        // A band from well above the line's capitals to below its descender,
        // apart from the other lines' bands.
        const int top = int(line.baseline - 1.5 * line.size);
        const int bottom = int(line.baseline + 0.4 * line.size);
        // Six percent of the size, rounded down but at least one column: 1, 1 and 3 columns for
        // the sizes 12, 28 and 60.
        const int stem = std::max(1, int(line.size * 0.06));
        const std::optional<int> want = bottomOfFirstStem(theirs->bitmap, top, bottom, stem);
        const std::optional<int> got = bottomOfFirstStem(ours, top, bottom, stem);
        ASSERT_TRUE(want);
        ASSERT_TRUE(got);
        // Pixel row 59 covers the space from 59 to 60, so an H standing on a baseline of 60 ends
        // in row 59. Checking poppler's drawing first shows that the search found the H before our
        // drawing is measured against it.
        EXPECT_NEAR(*want, line.baseline - 1, 1) << "pdftoppm's H";
        EXPECT_NEAR(*got, *want, 1) << "ours";
    }
}
