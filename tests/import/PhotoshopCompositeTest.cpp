// The composite image of a Photoshop document, read by the image codecs for
// documents without layers: raw and run-length planes, refused and damaged
// files, and the import that hands such a document to the bitmap importer.

#include "import/DLImageImporter.h"
#include "import/DLImportLimits.h"
#include "import/photoshop/DLPSDImporter.h"

#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "platform/ImageCodecs.h"
#include "support/ImporterTestSupport.h"
#include "support/PSDWriter.h"
#include "support/TestSupport.h"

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
