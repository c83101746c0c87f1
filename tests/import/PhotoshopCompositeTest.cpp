// The composite image of a Photoshop document, read by the image codecs for
// documents without layers: raw and run-length planes, refused and damaged
// files, and the import that hands such a document to the bitmap importer.

#include "import/DLImageImporter.h"
#include "import/DLImportLimits.h"
#include "import/photoshop/DLPSDImporter.h"
#include "import/photoshop/DLPhotoshopDocument.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "platform/ImageCodecs.h"
#include "support/ImporterTestSupport.h"
#include "support/PSDWriter.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A document without layers of `channels` composite planes; pixel (x, y) is
// red 10x, green 20y, blue x + y, the extra planes all 7.
psdwriter::Document psdCompositeDocument(std::uint32_t width, std::uint32_t height, unsigned compression,
                                         unsigned channels = 3)
{
    psdwriter::Document doc;
    doc.width = width;
    doc.height = height;
    doc.channels = channels;
    doc.compositeCompression = compression;
    for (unsigned c = 0; c < channels; ++c) {
        QByteArray plane(qsizetype(width) * height, '\0');
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                plane[qsizetype(y * width + x)] = char(c == 0 ? 10 * x : c == 1 ? 20 * y : c == 2 ? x + y : 7);
        doc.compositePlanes.push_back(plane);
    }
    return doc;
}

} // namespace

TEST(PhotoshopComposite, RawAndRunLengthPlanesDecode)
{
    struct Case {
        const char* what;
        unsigned compression;
        unsigned channels;
    };
    const Case cases[] = {{"raw", 0, 3}, {"run-length", 1, 3}, {"raw with alpha", 0, 4}, {"run-length with alpha", 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = psdwriter::writeDocument(psdCompositeDocument(9, 5, c.compression, c.channels));
        QString error;
        const auto size = platform::imagePixelSizeOfData(bytes, &error);
        ASSERT_TRUE(size) << error.toStdString();
        EXPECT_EQ(*size, QSize(9, 5));
        const auto decoded = platform::decodeImage(bytes, &error);
        ASSERT_TRUE(decoded) << error.toStdString();
        EXPECT_EQ(decoded->pointSize, (platform::Size{9, 5}));
        ASSERT_EQ(decoded->bitmap.width(), 9);
        ASSERT_EQ(decoded->bitmap.height(), 5);
        int mismatches = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x)
                if (decoded->bitmap.pixelRGBA8(x, y)
                    != (platform::RGBA8{std::uint8_t(10 * x), std::uint8_t(20 * y), std::uint8_t(x + y), 255}))
                    ++mismatches;
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(platform::decodeImageFrames(bytes).size(), 1u);
    }
}

TEST(PhotoshopComposite, RefusedAndDamagedFilesGiveAnError)
{
    const QByteArray raw = psdwriter::writeDocument(psdCompositeDocument(9, 5, 0));
    const QByteArray packed = psdwriter::writeDocument(psdCompositeDocument(9, 5, 1));
    const auto changed = [](psdwriter::Document doc, const std::function<void(psdwriter::Document&)>& change) {
        change(doc);
        return psdwriter::writeDocument(doc);
    };
    const psdwriter::Document base = psdCompositeDocument(9, 5, 0);
    // The composite starts 2 + 3 × 45 bytes before the end of the raw file.
    const qsizetype rawComposite = raw.size() - 2 - 3 * 45;
    QByteArray overlongRow = packed;
    // The first row's first run claims more bytes than the row holds.
    overlongRow[rawComposite + 2 + 3 * 5 * 2] = char(0x7F);
    QByteArray unknownCompression = raw;
    unknownCompression[rawComposite + 1] = 2;
    struct Case {
        const char* what;
        QByteArray bytes;
        bool sizeReads; // the header alone is fine
    };
    const Case cases[] = {
        {"cut in the header", raw.left(20), false},
        {"cut before the composite", raw.left(rawComposite), true},
        {"cut in the raw planes", raw.left(raw.size() - 1), true},
        {"cut in the row counts", packed.left(rawComposite + 2 + 7), true},
        {"cut in the rows", packed.left(packed.size() - 1), true},
        {"a run past its row", overlongRow, true},
        {"an unknown compression", unknownCompression, true},
        {"version 2", changed(base, [](auto& d) { d.version = 2; }), false},
        {"16 bits", changed(base, [](auto& d) { d.depth = 16; }), false},
        {"CMYK", changed(base, [](auto& d) { d.colorMode = 4; }), false},
        {"two channels", changed(base, [](auto& d) { d.channels = 2; d.compositePlanes.resize(2); }), false},
        {"no width", changed(psdCompositeDocument(0, 5, 0), [](auto&) {}), false},
        {"wider than the format allows", changed(psdCompositeDocument(1, 1, 0), [](auto& d) { d.width = 30001; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(platform::decodeImage(c.bytes, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(platform::decodeImageFrames(c.bytes).empty());
        EXPECT_EQ(platform::imagePixelSizeOfData(c.bytes).has_value(), c.sizeReads);
    }
}

TEST(PhotoshopComposite, ACompositeOfMorePixelsThanAPictureMayHaveIsRefusedForItsSize)
{
    // Sides the format allows, 72 million pixels: refused before the planes
    // are unpacked, naming the size, though the header alone reads.
    psdwriter::Document doc = psdCompositeDocument(1, 1, 0);
    doc.width = 9000;
    doc.height = 8000;
    const QByteArray bytes = psdwriter::writeDocument(doc);
    QString error;
    EXPECT_FALSE(platform::decodeImage(bytes, &error));
    EXPECT_EQ(error.toStdString(), "The image is too large: 9000 \u00D7 8000 pixels, more than the 64 million pixels "
                                  "a picture may have.");
    EXPECT_TRUE(platform::decodeImageFrames(bytes).empty());
    EXPECT_EQ(platform::imagePixelSizeOfData(bytes), QSize(9000, 8000));
}

TEST(PhotoshopComposite, DocumentWithoutLayersImportsItsCompositeAsABitmap)
{
    importertest::BatchServices services;
    auto document = DLDocument::document();
    importertest::RecordingDelegate delegate;
    const QByteArray bytes = psdwriter::writeDocument(psdCompositeDocument(9, 5, 1));
    auto importer = DLImporter::importerForData(bytes, DLPSDImporter::mainUTI(), document);
    ASSERT_TRUE(importer);
    EXPECT_TRUE(std::dynamic_pointer_cast<DLPSDImporter>(importer)) << "the Photoshop importer comes first";
    ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
    services.runBatch();
    bool fallback = false;
    for (const auto& issue : delegate.finishedIssues)
        fallback |= issue.level() == 2 && issue.message() == QStringLiteral("Imported as bitmap image.");
    EXPECT_TRUE(fallback) << delegate.messages.join('|').toStdString();
    EXPECT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('|').toStdString();
    std::shared_ptr<DLImage> image;
    for (const auto& item : document->library()->images())
        if (item && !item->imageResources().empty())
            image = item;
    ASSERT_TRUE(image) << delegate.messages.join('|').toStdString();
    const auto picture = image->imageResources().front()->bitmapImage();
    ASSERT_TRUE(picture && !picture->representations().empty());
    EXPECT_EQ(picture->representations().front().bitmap.pixelRGBA8(3, 2), (platform::RGBA8{30, 40, 5, 255}));

}

TEST(PhotoshopComposite, UnreadableCompositeFailsTheImportNamingWhy)
{
    // The bitmap import would run after the Photoshop import has ended, so
    // its failure would go unseen: the Photoshop import fails itself.
    const QByteArray bytes = psdwriter::writeDocument(psdCompositeDocument(9, 5, 1));
    DLImportLimits small = DLImportLimits::current();
    const DLImportLimits saved = small;
    small.maximumPixelCount = 40;
    struct Case {
        const char* what;
        QByteArray bytes;
        DLImportLimits limits;
        const char* message;
    };
    const Case cases[] = {
        {"damaged", bytes.left(bytes.size() - 3), saved,
         "The document has no layers, and its composite image cannot be read."},
        {"past the pixel bound", bytes, small,
         "The document has no layers, and its composite image of 9 × 5 pixels is larger than the import limit of 40 "
         "pixels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        importertest::BatchServices services;
        importertest::RecordingDelegate damaged;
        DLImportLimits::setCurrent(c.limits);
        auto document = DLDocument::document();
        auto importer = DLImporter::importerForData(c.bytes, DLPSDImporter::mainUTI(), document);
        ASSERT_TRUE(importer);
        DLImporter::runImporters({importer}, nullptr, {}, &damaged);
        services.runBatch();
        services.runBatch();
        DLImportLimits::setCurrent(saved);
        ASSERT_EQ(damaged.failedIssues.size(), 1u) << damaged.messages.join('|').toStdString();
        EXPECT_EQ(damaged.failedIssues.front().message(), QString::fromUtf8(c.message));
        EXPECT_TRUE(document->library()->images().empty() || document->library()->images().front()->imageResources().empty());
    }
}

namespace {

// Samples as a deep document stores them, and the 8-bit values they show:
// 16-bit words rounded (0x10F0 is 17, where its high byte alone is 16),
// 32-bit linear-light floats on the sRGB curve, clamped to 0…1.
struct DeepSamples {
    unsigned depth;
    std::vector<QByteArray> stored; // one sample each
    std::vector<std::uint8_t> shown;
};

DeepSamples deepSamples(unsigned depth)
{
    DeepSamples s{depth, {}, {}};
    if (depth == 16) {
        for (const char* hex : {"10F0", "8040", "FFFF", "0000", "0081"})
            s.stored.push_back(QByteArray::fromHex(hex));
        s.shown = {17, 128, 255, 0, 1};
    } else {
        // 0.18, 0.75, 2.5, -0.5, 1.0
        for (const char* hex : {"3E3851EC", "3F400000", "40200000", "BF000000", "3F800000"})
            s.stored.push_back(QByteArray::fromHex(hex));
        s.shown = {118, 225, 255, 0, 255};
    }
    return s;
}

// A deep document without layers, 5 × 2 pixels: red takes sample x, green
// sample (x + y) mod 5, blue sample 4 − x; a fourth plane (an extra
// channel, left out of the opaque composite) takes sample 3.
psdwriter::Document deepCompositeDocument(const DeepSamples& samples, unsigned compression)
{
    psdwriter::Document doc;
    doc.width = 5;
    doc.height = 2;
    doc.depth = samples.depth;
    doc.channels = 4;
    doc.compositeCompression = compression;
    doc.compositePlanes.resize(4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) {
            doc.compositePlanes[0] += samples.stored[std::size_t(x)];
            doc.compositePlanes[1] += samples.stored[std::size_t((x + y) % 5)];
            doc.compositePlanes[2] += samples.stored[std::size_t(4 - x)];
            doc.compositePlanes[3] += samples.stored[3];
        }
    return doc;
}

platform::RGBA8 deepCompositePixel(const DeepSamples& samples, int x, int y)
{
    return {samples.shown[std::size_t(x)], samples.shown[std::size_t((x + y) % 5)], samples.shown[std::size_t(4 - x)],
            255};
}

// Runs the Photoshop importer on the bytes into a new document; the library
// image made, if any.
struct DeepImport {
    std::shared_ptr<DLImage> image;
    importertest::RecordingDelegate delegate;
};

std::unique_ptr<DeepImport> importDeepComposite(const QByteArray& bytes)
{
    auto result = std::make_unique<DeepImport>();
    importertest::BatchServices services;
    auto document = DLDocument::document();
    auto importer = DLImporter::importerForData(bytes, DLPSDImporter::mainUTI(), document);
    if (!importer)
        return result;
    DLImporter::runImporters({importer}, nullptr, {}, &result->delegate);
    services.runBatch();
    services.runBatch();
    for (const auto& item : document->library()->images())
        if (item && !item->imageResources().empty())
            result->image = item;
    return result;
}

} // namespace

// A document of 16 or 32 bits per channel without layers (a flattened
// photo) imports its merged image, raw or run-length, with the colours its
// samples show, as a bitmap like an 8-bit one.
TEST(PhotoshopComposite, DeepDocumentWithoutLayersImportsItsComposite)
{
    struct Compression {
        const char* what;
        unsigned code;
    };
    for (unsigned depth : {16u, 32u}) {
        const DeepSamples samples = deepSamples(depth);
        for (const Compression& compression : {Compression{"raw", 0}, Compression{"run-length", 1}}) {
            SCOPED_TRACE(std::to_string(depth) + " bits, " + compression.what);
            const QByteArray bytes = psdwriter::writeDocument(deepCompositeDocument(samples, compression.code));
            testsupport::LogCapture log;
            const DLPhotoshopDocument read(bytes);
            ASSERT_TRUE(read.isValid()) << log.lines.join('|').toStdString();
            const auto composite = read.compositeImage();
            ASSERT_TRUE(composite && !composite->representations().empty()) << log.lines.join('|').toStdString();
            const platform::Bitmap& bitmap = composite->representations().front().bitmap;
            ASSERT_EQ(bitmap.width(), 5);
            ASSERT_EQ(bitmap.height(), 2);
            EXPECT_FALSE(bitmap.hasAlpha()) << "the extra channel is not transparency";
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(bitmap.pixelRGBA8(x, y), deepCompositePixel(samples, x, y)) << x << ", " << y;

            const auto imported = importDeepComposite(bytes);
            const std::string messages = imported->delegate.messages.join('|').toStdString();
            EXPECT_TRUE(imported->delegate.failedIssues.empty()) << messages;
            bool fallback = false;
            for (const auto& issue : imported->delegate.finishedIssues)
                fallback |= issue.level() == 2 && issue.message() == QStringLiteral("Imported as bitmap image.");
            EXPECT_TRUE(fallback) << messages;
            ASSERT_TRUE(imported->image) << messages;
            const auto picture = imported->image->imageResources().front()->bitmapImage();
            ASSERT_TRUE(picture && !picture->representations().empty());
            const platform::Bitmap& placed = picture->representations().front().bitmap;
            EXPECT_EQ(placed.width(), 5);
            EXPECT_EQ(placed.pixelRGBA8(3, 1), deepCompositePixel(samples, 3, 1));
        }
    }
    // A document with layers keeps reading its layers only.
    psdwriter::Document layered = deepCompositeDocument(deepSamples(16), 0);
    psdwriter::Layer layer;
    layer.right = 1;
    layer.bottom = 1;
    layer.channels = {{0, {}, 0, QByteArray::fromHex("FFFF")}};
    layered.layers = {layer};
    layered.deepLayersKey = "Lr16";
    const DLPhotoshopDocument withLayers(psdwriter::writeDocument(layered));
    EXPECT_EQ(withLayers.layers().size(), 1u);
    EXPECT_FALSE(withLayers.compositeImage());
}

// A deep composite that is cut short, damaged, of an unknown compression,
// past the pixel bound or the decoding budget, or of a size the file has no
// data for, fails the import naming why; nothing is allocated for a size
// the file cannot hold.
TEST(PhotoshopComposite, UnreadableDeepCompositeFailsTheImportNamingWhy)
{
    const DeepSamples samples = deepSamples(16);
    const QByteArray raw = psdwriter::writeDocument(deepCompositeDocument(samples, 0));
    const QByteArray packed = psdwriter::writeDocument(deepCompositeDocument(samples, 1));
    // The composite starts 2 + 4 × 10 × 2 bytes before the end of the raw file.
    const qsizetype rawComposite = raw.size() - 2 - 4 * 20;
    QByteArray unknownCompression = raw;
    unknownCompression[rawComposite + 1] = 2;
    QByteArray huge = raw;
    // 30000 × 30000 pixels declared over a file of ten.
    for (int at : {14, 18})
        huge.replace(at, 4, QByteArray::fromHex("00007530"));
    const DLImportLimits saved = DLImportLimits::current();
    DLImportLimits smallBudget = saved;
    smallBudget.maximumDecodedPlaneBytes = 5 * 2 * 4 + 2 * 10 + 20 - 1; // the bitmap, two kept planes, one stored
    DLImportLimits noPixelBound = saved;
    noPixelBound.maximumPixelCount = std::int64_t(30000) * 30000;
    const char* unreadable = "The document has no layers, and its composite image cannot be read.";
    struct Case {
        const char* what;
        QByteArray bytes;
        DLImportLimits limits;
        const char* message;
    };
    const Case cases[] = {
        {"cut in the raw planes", raw.left(rawComposite + 2 + 3 * 20 - 1), saved, unreadable},
        {"cut in the row counts", packed.left(rawComposite + 2 + 7), saved, unreadable},
        // The extra plane's two rows take the last 4 bytes; the cut is in the blue plane's.
        {"cut in the rows", packed.left(packed.size() - 4 - 1), saved, unreadable},
        {"an unknown compression", unknownCompression, saved, unreadable},
        {"past the decoding budget", raw, smallBudget, unreadable},
        {"past the pixel bound", huge, saved,
         "The document has no layers, and its composite image of 30000 × 30000 pixels is larger than the import "
         "limit of 64000000 pixels."},
        {"a size the file has no data for", huge, noPixelBound, unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DLImportLimits::setCurrent(c.limits);
        testsupport::LogCapture log;
        const auto imported = importDeepComposite(c.bytes);
        DLImportLimits::setCurrent(saved);
        ASSERT_EQ(imported->delegate.failedIssues.size(), 1u) << imported->delegate.messages.join('|').toStdString();
        EXPECT_EQ(imported->delegate.failedIssues.front().message(), QString::fromUtf8(c.message));
        EXPECT_FALSE(imported->image);
    }
    // Within the budget the same document reads.
    DLImportLimits enough = saved;
    enough.maximumDecodedPlaneBytes = smallBudget.maximumDecodedPlaneBytes + 1;
    DLImportLimits::setCurrent(enough);
    const DLPhotoshopDocument withinBudget(raw);
    DLImportLimits::setCurrent(saved);
    EXPECT_TRUE(withinBudget.compositeImage());
}

// A document without layers dropped or imported onto a canvas: the importer
// is not kept by anyone once its batch has run (as in the program), its
// picture stands alone on the canvas without an empty import group beside
// it, and one undo takes the picture and the library image back.
TEST(PhotoshopComposite, CompositeImportOntoACanvasIsOneStepOfItsOwn)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"8 bits", psdwriter::writeDocument(psdCompositeDocument(9, 5, 1))},
        {"16 bits", psdwriter::writeDocument(deepCompositeDocument(deepSamples(16), 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        importertest::BatchServices services;
        importertest::RecordingDelegate delegate;
        auto document = DLDocument::document();
        const auto canvas = document->selectedDesk()->canvases().front();
        const qsizetype before = qsizetype(canvas->rootGroup()->shapesAndGroups().size());
        ASSERT_TRUE(DLImporter::runImporters({DLImporter::importerForData(c.bytes, DLPSDImporter::mainUTI(), document)},
                                             canvas, {0, 0}, &delegate));
        services.runBatch();
        services.runBatch();
        const std::string messages = delegate.messages.join('|').toStdString();
        EXPECT_TRUE(delegate.failedIssues.empty()) << messages;
        const auto graphics = canvas->rootGroup()->shapesAndGroups();
        ASSERT_EQ(qsizetype(graphics.size()), before + 1) << messages;
        EXPECT_FALSE(std::dynamic_pointer_cast<DLGroup>(graphics.back())) << graphics.back()->name().toStdString();
        ASSERT_EQ(document->library()->images().size(), 1u);
        EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Import"));
        document->undoManager().undo();
        EXPECT_EQ(qsizetype(canvas->rootGroup()->shapesAndGroups().size()), before);
        EXPECT_TRUE(document->library()->images().empty());
    }
}

// The library image a layerless document's picture becomes is named after
// the file, as the picture of a PNG file of the same name is: "photo" for
// photo.psd, not a generic name that tells several such imports apart only
// by a number.
TEST(PhotoshopComposite, CompositeImageIsNamedAfterTheFile)
{
    const QByteArray flat = psdwriter::writeDocument(psdCompositeDocument(9, 5, 1));
    const auto decoded = platform::decodeImage(flat);
    ASSERT_TRUE(decoded);
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* name;
        double scale;  // a scale suffix of the file's name gives the picture's scale, as for a PNG
    };
    const Case cases[] = {
        {"photo.png", platform::encodePNG(decoded->bitmap), "photo", 1},
        {"photo.psd", flat, "photo", 1},
        {"deep photo.psd", psdwriter::writeDocument(deepCompositeDocument(deepSamples(16), 0)), "deep photo", 1},
        {"icon@2x.psd", flat, "icon", 2},
        {"icon@2x.png", platform::encodePNG(decoded->bitmap), "icon", 2},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        importertest::BatchServices services;
        importertest::RecordingDelegate delegate;
        auto document = DLDocument::document();
        ASSERT_TRUE(DLImporter::importURL(QUrl::fromLocalFile(path), document, nullptr, {}, &delegate));
        services.runBatch();
        services.runBatch();
        const std::string messages = delegate.messages.join('|').toStdString();
        EXPECT_TRUE(delegate.failedIssues.empty()) << messages;
        ASSERT_EQ(document->library()->images().size(), 1u) << messages;
        const auto& image = document->library()->images().front();
        EXPECT_EQ(image->name().toStdString(), std::string(c.name));
        ASSERT_EQ(image->imageResources().size(), 1u);
        EXPECT_EQ(image->imageResources().front()->scale(), c.scale);
    }
}
