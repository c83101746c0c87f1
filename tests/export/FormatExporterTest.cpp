// The format exporters draw real files: each is read back by the format's
// own tool (pngcheck, tiffinfo, gifsicle, pdfinfo, Ghostscript).

#include "render/RenderTestSupport.h"

#include "export/DLCanvasExporter.h"
#include "export/DLRenderingView.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "platform/ImageCodecs.h"
#include "support/TestSupport.h"
#include "render/DLCanvasRenderer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test one canvas named "Icon" with its background left out of exports, so the pixels
// come from the shapes alone. Files go to a temporary folder of the test's own, where the outside
// tools can open them.
class FormatExporterTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        canvas->setName(QStringLiteral("Icon"));
        canvas->setIsBackgroundExported(false);
        red = color(QStringLiteral("Red"), platform::Color::colorWithSRGBRed(0.9, 0.1, 0.1));
    }
    // Adds a red rectangle without a stroke, so the ink ends at the frame. The tests on alpha and
    // on ink boxes count on that: a frame equal to the canvas covers it fully, a smaller one
    // leaves the rest clear.
    std::shared_ptr<DLRectangle> filled(const platform::Rect& frame)
    {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        canvas->rootGroup()->addGraphic(shape);
        place(*shape, frame);
        shape->setFill(red);
        shape->setStrokeColor(document->library()->nullItem());
        step();
        return shape;
    }
    // The one file of the exporter, written into the temporary folder.
    QString written(const DLCanvasExporter& exporter)
    {
        // The exporter returns file names mapped to their bytes. Anything but exactly one file, or
        // a failed write, gives an empty path, which callers notice when they check the path or
        // its ending.
        const auto files = exporter.resourcesForCanvas(*canvas, document->renderer().get(), platform::ValueDictionary());
        if (files.size() != 1)
            return QString();
        const QString path = m_out.filePath(files.begin()->first);
        QFile file(path);
        // A short write counts as a failure too. On success the QFile goes out of scope at the
        // return, which flushes and closes it, so a tool started afterwards reads the whole file.
        if (!file.open(QIODevice::WriteOnly) || file.write(files.begin()->second) != files.begin()->second.size())
            return QString();
        return path;
    }
    // Returns what the program printed, which the tests also use as their failure message. The
    // exit code goes to status only if the caller passes one.
    static QString run(const char* program, const QStringList& arguments, int* status = nullptr)
    {
        QByteArray out;
        const int code = testsupport::runProgram(QLatin1String(program), arguments, &out);
        if (status)
            *status = code;
        return QString::fromUtf8(out);
    }

    std::shared_ptr<DLColor> red;
    QTemporaryDir m_out;
};

} // namespace

TEST_F(FormatExporterTest, AnOpaqueBitmapHasNoAlphaChannelAndATransparentOneKeepsIt)
{
    DL_REQUIRE_PROGRAM("pngcheck");
    canvas->setSize(platform::Size(10, 10));
    filled(platform::Rect(0, 0, 10, 10));
    // Size 2 with size type 0 is a factor: the 10 × 10 canvas becomes 20 × 20 pixels.
    const auto png = DLCanvasExporterPNG::exporterWithSuffix(QString(), 2, 0);
    const auto bitmap = png->bitmapImageRepForCanvas(*canvas, document->renderer().get(), {});
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 20);
    EXPECT_EQ(bitmap->height(), 20);
    // The shape covers every pixel, so the bitmap has no alpha channel. The pngcheck report below
    // shows that the written file follows suit with 24-bit RGB.
    EXPECT_FALSE(bitmap->hasAlpha());
    QString path = written(*png);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("Icon.png")));
    int status = 0;
    QString report = run("pngcheck", {QStringLiteral("-v"), path}, &status);
    EXPECT_EQ(status, 0) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("20 x 20 image, 24-bit RGB, non-interlaced"))) << report.toStdString();

    // The shape stays 10 wide, so at factor 2 the last 4 of 24 pixel columns are transparent and
    // the file has to keep its alpha channel.
    canvas->setSize(platform::Size(12, 10)); // two columns stay clear
    step();
    path = written(*png);
    report = run("pngcheck", {QStringLiteral("-v"), path}, &status);
    EXPECT_TRUE(report.contains(QStringLiteral("24 x 20 image, 32-bit RGB+alpha, non-interlaced")))
        << report.toStdString();
}

TEST_F(FormatExporterTest, TheContentFillsTheRoundedSizeAndTheBackgroundTheExactOne)
{
    canvas->setSize(platform::Size(33, 10));
    canvas->setIsBackgroundExported(true);
    canvas->setBackgroundColor(platform::Color::colorWithSRGBRed(0, 0, 1));
    step();
    // 33 × 1.25 = 41.25 and 10 × 1.25 = 12.5, so both sides end on a part of a pixel. The bitmap
    // is 42 × 13: 41.25 goes up to 42, which rounding to the nearest would not give.
    const auto png = DLCanvasExporterPNG::exporterWithSuffix(QString(), 1.25, 0);
    const auto bitmap = png->bitmapImageRepForCanvas(*canvas, document->renderer().get(), {});
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->width(), 42);
    ASSERT_EQ(bitmap->height(), 13);
    ASSERT_TRUE(bitmap->hasAlpha()) << "the background covers 41.25 × 12.5 pixels";
    // Column 40 lies fully inside the 41.25 covered columns. Column 41 is covered only from 41 to
    // 41.25 and so must come out partly transparent.
    EXPECT_EQ(bitmap->pixelRGBA8(40, 5).a, 255);
    EXPECT_GT(bitmap->pixelRGBA8(41, 5).a, 0) << "a quarter of the last column";
    EXPECT_LT(bitmap->pixelRGBA8(41, 5).a, 255);
    // y up: the half-covered row is the top one.
    EXPECT_GT(bitmap->pixelRGBA8(5, 0).a, 0);
    EXPECT_LT(bitmap->pixelRGBA8(5, 0).a, 255);
    // Row 12 is the bottom row and is fully covered; the missing half pixel is all at the top.
    EXPECT_EQ(bitmap->pixelRGBA8(5, 12).a, 255);

    // The content alone is stretched over all 42 × 13 pixels.
    canvas->setIsBackgroundExported(false);
    filled(platform::Rect(0, 0, 33, 10));
    const auto content = png->bitmapImageRepForCanvas(*canvas, document->renderer().get(), {});
    ASSERT_TRUE(content);
    // Had the content kept the exact factor of 1.25, its last column and top row would be partly
    // clear, as with the background above, and the bitmap would need alpha.
    EXPECT_FALSE(content->hasAlpha());
}

TEST_F(FormatExporterTest, TheBitmapAgreesWithTheCanvasSnapshotFlippedOrNot)
{
    canvas->setSize(platform::Size(40, 30));
    // Placed off centre on purpose: it leaves 4 points on one side and 30 - 4 - 9 = 17 on the
    // other. An export mirrored top to bottom would move the ink box and differ from the snapshot.
    filled(platform::Rect(5, 4, 12, 9));
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        canvas->setIsFlipped(flipped);
        step();
        const auto png = DLCanvasExporterPNG::exporterWithSuffix(QString(), 2, 0);
        const auto bitmap = png->bitmapImageRepForCanvas(*canvas, document->renderer().get(), {});
        ASSERT_TRUE(bitmap);
        // The snapshot uses the same factor, 2, and the content mode without the background, so
        // both ink boxes are in the same pixels and can be compared directly.
        const auto snapshot = DLCanvasRenderer::rendererOfCanvas(*canvas)->bitmapForRect(
            platform::Rect(0, 0, 40, 30), 2, DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
        ASSERT_FALSE(snapshot.isNull());
        EXPECT_EQ(rendertest::inkBox(*bitmap), rendertest::inkBox(snapshot));
    }
}

TEST_F(FormatExporterTest, BitmapsPastTheLargestSizeAreRefusedBeforeDrawing)
{
    // One canvas size with the exporter's size and size type, and whether an export is possible.
    struct Case {
        double width, height, size;
        qint64 sizeType;
        bool makes;
    };
    // Type 0 multiplies: 100 × 200 = 20000 pixels a side is refused although a side of 32767
    // passes below, so the side length is not the only limit. Type 1 gives the width itself, with
    // 32767 as the last accepted value here. Type 7 is refused as unknown. NaN needs care because
    // every ordering comparison with it is false, so a plain "size <= 0" test would let it
    // through. The tiny factor 1e-9 is still accepted.
    for (const Case& c : {Case{100, 100, 1, 0, true}, Case{100, 100, 0, 0, false}, Case{100, 100, -2, 0, false},
                          Case{100, 100, 200, 0, false}, Case{1000, 10, 32768, 1, false},
                          Case{1000, 10, 32767, 1, true}, Case{10, 1000, 40000, 2, false},
                          Case{100, 100, 2, 7, false}, Case{100, 100, std::nan(""), 0, false},
                          Case{100, 100, 1e-9, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " size " << c.size << " type " << c.sizeType);
        canvas->setSize(platform::Size(c.width, c.height));
        const auto tiff = DLCanvasExporterTIFF::exporterWithSuffix(QString(), c.size, c.sizeType);
        QString reason;
        EXPECT_EQ(tiff->canExportCanvas(*canvas, &reason), c.makes) << reason.toStdString();
        if (!c.makes) {
            EXPECT_FALSE(reason.isEmpty());
            // The renderer is null here, so the refusal has to come before anything is drawn with
            // it.
            EXPECT_TRUE(tiff->resourcesForCanvas(*canvas, nullptr, platform::ValueDictionary()).empty());
        }
    }
}

TEST_F(FormatExporterTest, TIFFAndGIFAreReadByTheirTools)
{
    DL_REQUIRE_PROGRAM("tiffinfo");
    DL_REQUIRE_PROGRAM("gifsicle");
    canvas->setSize(platform::Size(16, 8));
    // Only the left half is filled. The clear right half is what makes the TIFF carry a fourth
    // sample and the GIF a transparent colour.
    filled(platform::Rect(0, 0, 8, 8));
    int status = 0;
    const QString tiff = written(*DLCanvasExporterTIFF::exporterWithSuffix(QStringLiteral("@2x"), 2, 0));
    // The suffix goes between the canvas name and the extension. It is only text: the 32 × 16
    // pixels come from the factor 2 passed beside it.
    ASSERT_TRUE(tiff.endsWith(QStringLiteral("Icon@2x.tiff")));
    QString report = run("tiffinfo", {tiff}, &status);
    EXPECT_EQ(status, 0) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Image Width: 32 Image Length: 16"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Samples/Pixel: 4"))) << report.toStdString();

    const QString gif = written(*DLCanvasExporterGIF::exporterWithSuffix(QString(), 1, 0));
    report = run("gifsicle", {QStringLiteral("--info"), gif}, &status);
    EXPECT_EQ(status, 0) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("logical screen 16x8"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("transparent"))) << report.toStdString();
}

TEST_F(FormatExporterTest, PDFIsTheCanvasInPointsWithItsInformation)
{
    DL_REQUIRE_PROGRAM("pdfinfo");
    canvas->setSize(platform::Size(120, 45));
    filled(platform::Rect(0, 0, 60, 45));
    // Exported with size 3, yet the page stays 120 × 45 points: the PDF exporter does not scale
    // the page as the bitmap exporters do.
    const QString pdf = written(*DLCanvasExporterPDF::exporterWithSuffix(QString(), 3, 0));
    ASSERT_TRUE(pdf.endsWith(QStringLiteral("Icon.pdf")));
    int status = 0;
    const QString report = run("pdfinfo", {pdf}, &status);
    EXPECT_EQ(status, 0) << report.toStdString();
    EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("Page size:\\s+120 x 45 pts"))))
        << report.toStdString();
    // The line break in the pattern ties the match to the end of the line, so a title that merely
    // begins with "Icon" fails.
    EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("Title:\\s+Icon\\n")))) << report.toStdString();
    EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("Creator:\\s+Drawlume ")))) << report.toStdString();
    // Only the presence of the field is checked, not its value.
    EXPECT_TRUE(report.contains(QStringLiteral("Author:"))) << report.toStdString();
}

TEST_F(FormatExporterTest, EPSIsReadByGhostscript)
{
    DL_REQUIRE_PROGRAM("gs");
    canvas->setSize(platform::Size(30, 20));
    filled(platform::Rect(0, 0, 30, 20));
    // EPS is asked for through the document's canvas data here, not through a format exporter, so
    // the file is written by hand below.
    const auto eps = document->dataOfCanvas(*canvas, DLDocument::CanvasDataEPS, 1);
    ASSERT_TRUE(eps);
    EXPECT_TRUE(eps->startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    const QString path = m_out.filePath(QStringLiteral("Icon.eps"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*eps);
    // The file object lives on to the end of the test, so without this close the last bytes could
    // still sit in its buffer while Ghostscript reads the file.
    file.close();
    int status = 0;
    // The bbox device runs the whole file and reports only the area it marks, so no output image
    // is needed. With dBATCH and dNOPAUSE the program exits by itself instead of waiting for
    // input. The test looks at the exit code alone, not at the reported box.
    const QString report = run("gs", {QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                      QStringLiteral("-sDEVICE=bbox"), path},
                               &status);
    EXPECT_EQ(status, 0) << report.toStdString();
}

TEST_F(FormatExporterTest, CanvasDataOfAnUnknownTypeIsNone)
{
    canvas->setSize(platform::Size(10, 10));
    for (const qint64 type : {0, 4, 6, -1}) {
        SCOPED_TRACE(type);
        // Both helpers are made anew for each type, so the exact comparison of the log proves one
        // message per call.
        testsupport::ExpectSoftAssertions expected;
        testsupport::LogCapture log;
        EXPECT_FALSE(document->dataOfCanvas(*canvas, type, 1));
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("ASSERT FAILED: export type not implemented")});
    }
    // A known type on the same canvas still works, at twice the size: 10 points become 20 pixels.
    const auto png = document->dataOfCanvas(*canvas, DLDocument::CanvasDataPNG, 2);
    ASSERT_TRUE(png);
    const auto decoded = platform::decodeImage(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bitmap.width(), 20);
}

TEST(RenderingView, AFrameLosesItsOriginAndDrawsNothing)
{
    const DLRenderingView view(platform::Rect(5, 5, 30, 20));
    EXPECT_EQ(view.frame(), platform::Rect(0, 0, 30, 20));
    EXPECT_FALSE(view.block());
    // A view made from a frame alone has no drawing block, and drawing it must be a harmless
    // no-op. Calling an empty std::function would throw.
    view.drawRect(view.bounds());
    int calls = 0;
    DLRenderingView drawing(platform::Size(30, 20), [&](const platform::Rect& rect) {
        ++calls;
        EXPECT_EQ(rect, platform::Rect(0, 0, 30, 20));
    });
    // Making the PDF is what runs the block, once and with the full bounds. The count is taken
    // before the zero-width call below, so that call's effect on the block is not tested.
    EXPECT_FALSE(drawing.dataWithPDFInsideRect(drawing.bounds()).isEmpty());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(drawing.dataWithPDFInsideRect(platform::Rect(0, 0, 0, 20)).isEmpty()) << "no empty page";
}

TEST_F(FormatExporterTest, SVGRenamesTheGeneratedMainFileAndKeepsTheImages)
{
    canvas->setName(QStringLiteral("Badge"));
    step();
    const auto svg = DLCanvasExporterSVG::exporterWithSuffix(QStringLiteral("-dark"), 1, 0);
    // The main file is recognised by its name, the canvas identifier plus ".svg", and becomes the
    // canvas name with the suffix. Other files pass through under their own names, since the
    // document refers to its images by name.
    const auto files = svg->resourcesFromGeneratedFiles(
        *canvas, {{canvas->identifier() + QStringLiteral(".svg"), QByteArray("<svg/>")},
                  {QStringLiteral("photo.png"), QByteArray("png")}});
    EXPECT_EQ(files, (DLExportedResources{{QStringLiteral("Badge-dark.svg"), QByteArray("<svg/>")},
                                          {QStringLiteral("photo.png"), QByteArray("png")}}));
    // Without the main file only the images remain.
    EXPECT_EQ(svg->resourcesFromGeneratedFiles(*canvas, {{QStringLiteral("photo.png"), QByteArray("png")}}).size(), 1u);
}

TEST_F(FormatExporterTest, SVGExportWritesTheGeneratedDocumentWithItsImages)
{
    DL_REQUIRE_PROGRAM("rsvg-convert");
    canvas->setName(QStringLiteral("Badge"));
    canvas->setSize(platform::Size(40, 30));
    filled(platform::Rect(0, 0, 40, 30));
    // The picture covers x 20 to 36 and y 10 to 26, counted upwards. In the 30 pixel high output,
    // counted downwards, that is rows 4 to 20, which is where the pixel checks at the end look.
    auto photo = rectangle(platform::Rect(20, 10, 16, 16));
    photo->setFill(checkerImage(QStringLiteral("photo"), 16));
    step();
    const auto svg = DLCanvasExporterSVG::exporterWithSuffix(QStringLiteral("-dark"), 1, 0);
    QString reason;
    EXPECT_TRUE(svg->canExportCanvas(*canvas, &reason)) << reason.toStdString();
    const auto files = svg->resourcesForCanvas(*canvas, document->renderer().get(), platform::ValueDictionary());
    QStringList names;
    for (const auto& [name, data] : files)
        names << name;
    // The canvas's own name with the suffix; no file under the identifier.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Badge-dark.svg"), QStringLiteral("images/photo.png")}));
    // The names announced for a canvas must equal the exported ones, order included.
    EXPECT_EQ(svg->urlsForCanvas(*canvas), names);
    // QFile does not create folders, so "images" has to exist before "images/photo.png" can be
    // opened. Keeping the relative path lets rsvg-convert find the picture beside the document.
    ASSERT_TRUE(QDir(m_out.path()).mkpath(QStringLiteral("images")));
    for (const auto& [name, data] : files) {
        QFile file(m_out.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    const QString png = m_out.filePath(QStringLiteral("rendered.png"));
    // Starts as a failure, so only a real exit code of 0 passes the check below.
    int status = -1;
    const QString output = run("rsvg-convert", {QStringLiteral("-o"), png, m_out.filePath(QStringLiteral("Badge-dark.svg"))},
                               &status);
    ASSERT_EQ(status, 0) << output.toStdString();
    const auto image = platform::readImageFile(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap.width(), 40);
    EXPECT_EQ(image->bitmap.height(), 30);
    // The red fill in the picture's lower-left part, the image at its place.
    const auto corner = image->bitmap.pixelRGBA8(5, 25);
    // The red of 0.9, 0.1, 0.1 is about 230, 26, 26 in bytes. The bounds leave room for small
    // differences in the converter's rounding.
    EXPECT_TRUE(corner.r > 200 && corner.g < 60 && corner.a == 255) << int(corner.r) << " " << int(corner.g);
    const auto checker = image->bitmap.pixelRGBA8(24, 8);
    EXPECT_EQ(checker.b, 128) << "the image's blue channel";
}

TEST(VectorDrawableNames, ResourceNamesComeFromTheCanvasName)
{
    // A canvas name and suffix, with the file name expected from them. Android resource names
    // allow only lower-case letters, digits and underscores, so the name has to be converted.
    struct Case {
        const char* canvasName;
        const char* suffix;
        const char* file;
    };
    // "My Icon 2" turns into my_icon_2 before the suffix is added. Names with no letter or digit
    // left, such as "", "_" and "!!", become "canvas". That is decided before the suffix is added:
    // "_" with "_dark" gives canvas_dark.
    for (const Case& c : {Case{"My Icon 2", "_large", "my_icon_2_large.xml"}, Case{"Play Button", "", "play_button.xml"},
                          Case{"", "", "canvas.xml"}, Case{"_", "_dark", "canvas_dark.xml"},
                          Case{"!!", "", "canvas.xml"}}) {
        SCOPED_TRACE(c.canvasName);
        const auto exporter = DLCanvasExporterVectorDrawables::exporterWithSuffix(QLatin1String(c.suffix), 1, 0);
        EXPECT_EQ(exporter->filenameForCanvasName(QString::fromUtf8(c.canvasName)), QLatin1String(c.file));
        const QStringList parts = exporter->fileNamePartsForCanvasName(QString::fromUtf8(c.canvasName));
        EXPECT_EQ(parts.join(QString()), QLatin1String(c.file)) << "the generated file's name parts agree";
    }
    // The identifier alone has neither suffix nor extension.
    EXPECT_EQ(DLCanvasExporterVectorDrawables::drawablesIdentifierFromString(QStringLiteral("My Icon 2")),
              QStringLiteral("my_icon_2"));
}
