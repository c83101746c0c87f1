// The bitmap image importer: names and scales from file names, the library
// image a bitmap joins (or the duplicate it reports), kept or re-encoded
// data, the rectangle a drop on a canvas places, and refused input.

#include "support/ImporterTestSupport.h"
#include "support/PNGTestSupport.h"
#include "support/TestSupport.h"

#include "import/DLImageImporter.h"
#include "import/DLImportLimits.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "platform/ImageCodecs.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

using namespace importertest;

namespace {

// A BMP file header and info header declaring the size (24 bits a pixel, a
// negative height for rows stored top down), with no pixels after them.
QByteArray bmpHeaderOnly(qint32 width, qint32 height)
{
    // Shifting picks the bytes out lowest first, whatever the byte order of the machine, and each
    // char keeps the low eight bits: 54 becomes 54, 0, 0, 0.
    const auto le32 = [](quint32 v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(b, 4);
    };
    // The file header takes 14 bytes and the info header 40, so 54 serves both as the file's
    // length and as the offset where pixels would begin.
    QByteArray bmp = "BM" + le32(54) + le32(0) + le32(54);
    // The length of 4 is spelled out because the literal holds zero bytes, at which a plain string
    // conversion would stop. The cast keeps the bits of a negative height: -40000 is stored as
    // 4294927296, which a reader taking the field as signed sees as -40000 again.
    bmp += le32(40) + le32(quint32(width)) + le32(quint32(height)) + QByteArray("\x01\x00\x18\x00", 4);
    bmp += le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
    return bmp;
}

// Encodes a picture of one solid colour, so a test controls the pixel size and the format and
// nothing else. It gives an empty array when the GIF route cannot decode its intermediate PNG.
QByteArray encodedImageOfSize(int width, int height, const char* format)
{
    if (qstrcmp(format, "GIF") == 0) { // Qt reads GIF but does not write it
        // The inner call asks for PNG and so cannot come back to this branch.
        const auto decoded = platform::decodeImage(encodedImageOfSize(width, height, "PNG"));
        return decoded ? platform::encodeGIF(decoded->bitmap) : QByteArray();
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into the byte array it points to, and has to be open for writing
    // before the image is saved to it.
    buffer.open(QIODevice::WriteOnly);
    // A fatal ASSERT would not compile here, since it returns without a value and this function
    // returns bytes.
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// One report to the delegate. The flag is false when the bitmap joined an image that was already
// in the library.
struct ImageOutcome {
    std::shared_ptr<DLImage> image;
    bool created = false;
};

// Keeps the image and its flag together in the order of the reports, so a test can tell which
// import made an image and which one joined it.
class ImageRecordingDelegate : public RecordingDelegate {
public:
    std::vector<ImageOutcome> images;
    void importResultedInImage(const std::shared_ptr<DLImage>& image, bool created) override
    {
        // The base still gets the call, so its own record of the import stays complete beside this
        // list.
        RecordingDelegate::importResultedInImage(image, created);
        images.push_back({image, created});
    }
};

class ImageImporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = DLDocument::document();
        // Relies on a new document having a selected desk with at least one canvas, as front() on
        // an empty list is undefined.
        canvas = document->selectedDesk()->canvases().front();
    }

    // Writes the bytes as a file of that name and imports it as a file.
    bool importFile(const QString& name, const QByteArray& bytes, const std::shared_ptr<DLCanvas>& preferred = nullptr,
                    platform::Point at = {})
    {
        // The file's name is part of the test input, since the importer reads the image's name and
        // scale from it. Importing the same name again in a test overwrites the earlier file.
        const QString path = testsupport::outputPath(QStringLiteral("image-import/") + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes to disk, so the importer does not read a file that is still
        // partly buffered.
        file.close();
        const bool scheduled = DLImporter::importURL(QUrl::fromLocalFile(path), document, preferred, at, &delegate);
        // The import is only scheduled above; running the batch here lets callers look at the
        // delegate and the library straight away. The returned flag therefore speaks of the
        // scheduling, not of how the import ended.
        services.runBatch();
        return scheduled;
    }

    std::vector<std::shared_ptr<DLImage>> imagesNamed(const QString& name) const
    {
        // Matches by prefix, so an image whose name had something added to it is counted too. A
        // test should not use one name that begins with another, such as "icon" and "iconic".
        std::vector<std::shared_ptr<DLImage>> found;
        for (const auto& image : document->library()->images())
            if (image->name().startsWith(name))
                found.push_back(image);
        return found;
    }

    // Declared first and so destroyed last: the batch services outlive the delegate, the document
    // and the canvas.
    BatchServices services;
    ImageRecordingDelegate delegate;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

} // namespace

TEST(ImageImporterNames, ScaleAndBaseNameComeFromTheEndOfTheFileName)
{
    // The name is read from its end: extension, then device, then scale. "photo@2x~iphone.png"
    // loses ".png", then "~iphone", then "@2x", leaving "photo" at scale 2. Only the last dot
    // starts the extension, so "my.icon" stays whole, and "@4x" is not taken as a scale but
    // remains in the name.
    const struct {
        const char* file;
        const char* base;
        double scale;
    } cases[] = {
        {"icon.png", "icon", 1},         {"icon@2x.png", "icon", 2},        {"icon_3x.tiff", "icon", 3},
        {"icon-1x.png", "icon", 1},      {"photo~ipad.jpg", "photo", 1},    {"photo@2x~iphone.png", "photo", 2},
        {"photo@3x~ipad.png", "photo", 3}, {"big@4x.png", "big@4x", 1},    {"plain", "plain", 1},
        {"my.icon@2x.gif", "my.icon", 2},
    };
    for (const auto& c : cases) {
        QString base;
        // One call gives both results: the scale is returned and the base name written through the
        // pointer, so the base is checked after it.
        EXPECT_EQ(DLImageImporter::scaleFromFilename(QString::fromUtf8(c.file), &base), c.scale) << c.file;
        EXPECT_EQ(base, QString::fromUtf8(c.base)) << c.file;
    }
}

TEST(ImageImporterNames, ReadsBitmapTypesOnlyAndIsTheRegistrysImageClass)
{
    // A data type of 0 does not mean that the type is refused: TIFF and BMP are supported and give
    // 0, just as the unsupported SVG and PDF do. Support has to be asked for separately.
    const struct {
        const char* type;
        bool supported;
        qint64 dataType;
    } cases[] = {
        {"public.png", true, 4},          {"public.jpeg", true, 3},          {"com.compuserve.gif", true, 2},
        {"public.tiff", true, 0},         {"com.microsoft.bmp", true, 0},    {"public.svg-image", false, 0},
        {"com.adobe.photoshop-image", true, 0}, {"com.adobe.pdf", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DLImageImporter::supportsUTI(QString::fromLatin1(c.type)), c.supported) << c.type;
        EXPECT_EQ(DLImageImporter::imageDataTypeForUTI(QString::fromLatin1(c.type)), c.dataType) << c.type;
    }
    const auto record = DLImporter::importerSubclassForUTI(QStringLiteral("public.png"));
    // Must stop the test when nothing is registered, because the next line dereferences the
    // record.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->className, QStringLiteral("DLImageImporter"));
}

TEST_F(ImageImporterTest, TwinFilesMakeOneImageWithTwoScales)
{
    // Both files measure 10 × 8 points, 10 × 8 pixels at scale 1 and 20 × 16 at scale 2, and that
    // equality lets the second join the first.
    ASSERT_TRUE(importFile(QStringLiteral("icon.png"), encodedImageOfSize(10, 8, "PNG")));
    ASSERT_TRUE(importFile(QStringLiteral("icon@2x.png"), encodedImageOfSize(20, 16, "PNG")));
    ASSERT_EQ(delegate.images.size(), 2u) << delegate.messages.join('\n').toStdString();
    EXPECT_TRUE(delegate.images[0].created);
    EXPECT_FALSE(delegate.images[1].created);
    // Compares the pointers: the second report must name the very same image, not an equal one.
    EXPECT_EQ(delegate.images[0].image, delegate.images[1].image);
    const auto icons = imagesNamed(QStringLiteral("icon"));
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons.front()->name(), QStringLiteral("icon"));
    EXPECT_TRUE(icons.front()->hasImageWithScale(1));
    EXPECT_TRUE(icons.front()->hasImageWithScale(2));
    // Joining a bitmap of twice the pixels leaves the size in points as it was.
    EXPECT_EQ(icons.front()->size(), (platform::Size{10, 8}));
    EXPECT_TRUE(delegate.createdCanvases.empty()) << "without a canvas only the library image is made";

    // A twin of another size in points is an image of its own.
    ASSERT_TRUE(importFile(QStringLiteral("icon@3x.png"), encodedImageOfSize(60, 60, "PNG")));
    // The delegate's list runs on through the whole test, so the third import is found at index 2.
    // Its 60 × 60 pixels at scale 3 make 20 × 20 points, which do not match 10 × 8.
    ASSERT_EQ(delegate.images.size(), 3u);
    EXPECT_TRUE(delegate.images[2].created);
    EXPECT_NE(delegate.images[2].image, icons.front());
    EXPECT_EQ(imagesNamed(QStringLiteral("icon")).size(), 2u);
}

TEST_F(ImageImporterTest, ASecondBitmapOfTheSameScaleIsReportedAsADuplicate)
{
    // Name, scale and size all agree here, so the second bitmap finds its place in the first image
    // already taken.
    ASSERT_TRUE(importFile(QStringLiteral("logo@2x.png"), encodedImageOfSize(8, 8, "PNG")));
    ASSERT_TRUE(importFile(QStringLiteral("logo@2x.png"), encodedImageOfSize(8, 8, "PNG")));
    // The two imports share one delegate, so a count of one also shows that the first import
    // raised no issue.
    ASSERT_EQ(delegate.finishedIssues.size(), 1u) << delegate.messages.join('\n').toStdString();
    const DLImportIssue& issue = delegate.finishedIssues.front();
    EXPECT_EQ(issue.level(), DLImportIssue::warningLevel);
    EXPECT_EQ(issue.type(), QStringLiteral("Duplicate"));
    EXPECT_EQ(issue.message(), QStringLiteral("Image named “logo” with scale @2x already exists in the Library."));
    ASSERT_EQ(delegate.images.size(), 2u);
    // The duplicate is a warning and not a refusal: the second bitmap still arrives, as a new
    // image of its own.
    EXPECT_TRUE(delegate.images[1].created);
    EXPECT_EQ(imagesNamed(QStringLiteral("logo")).size(), 2u);
}

TEST_F(ImageImporterTest, PNGJPEGAndGIFKeepTheirBytesOtherTypesBecomePNG)
{
    const struct {
        const char* file;
        const char* format;
        const char* name;
        double scale;
        qint64 storedType;
        // Whether the resource must hold the file's exact bytes. When false, the data must differ
        // from the file and be PNG.
        bool keepsBytes;
    } cases[] = {
        {"photo~ipad.jpg", "JPEG", "photo", 1, DLImageResource::TypeJPEG, true},
        {"anim.gif", "GIF", "anim", 1, DLImageResource::TypeGIF, true},
        {"art_3x.tiff", "TIFF", "art", 3, DLImageResource::TypePNG, false},
        {"sheet.bmp", "BMP", "sheet", 1, DLImageResource::TypePNG, false},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = encodedImageOfSize(30, 15, c.format);
        ASSERT_TRUE(importFile(QString::fromLatin1(c.file), bytes)) << c.file;
        // Guards back() below against an empty list. From the second case on, earlier images are
        // in the list as well, and the name check is what shows that this case delivered its own.
        ASSERT_FALSE(delegate.images.empty()) << c.file << delegate.messages.join('\n').toStdString();
        const auto image = delegate.images.back().image;
        EXPECT_EQ(image->name(), QString::fromLatin1(c.name)) << c.file;
        // Looked up by the scale from the file name, so a bitmap filed under another scale gives
        // null here.
        const auto resource = image->imageResourceWithScale(c.scale);
        ASSERT_NE(resource, nullptr) << c.file;
        EXPECT_EQ(resource->imageDataType(), c.storedType) << c.file;
        // Comparing the equality with the flag tests both directions: kept bytes must match and
        // re-encoded ones must not.
        EXPECT_EQ(resource->data() == bytes, c.keepsBytes) << c.file;
        EXPECT_EQ(resource->pixelsWide(), 30) << c.file;
        // The scale divides the points and leaves the pixels alone: "art_3x.tiff" keeps 30 pixels
        // across but measures 10 × 5 points.
        EXPECT_EQ(image->size(), (platform::Size{30 / c.scale, 15 / c.scale})) << c.file;
        if (!c.keepsBytes)
            EXPECT_TRUE(resource->data().startsWith("\x89PNG")) << c.file;
    }
}

TEST_F(ImageImporterTest, SizeInPointsIsThePixelSizeOverTheScale)
{
    DLImageImporter importer(encodedImageOfSize(200, 100, "PNG"), QStringLiteral("public.png"), document);
    // No file is involved here, so the title is the only source of the scale and is set before
    // setup() runs. Afterwards it has been cut down to the base name, "wide".
    importer.setTitle(QStringLiteral("wide@2x.png"));
    importer.setup();
    EXPECT_FALSE(importer.fatalIssue());
    EXPECT_EQ(importer.size(), (platform::Size{100, 50}));
    EXPECT_EQ(importer.title(), QStringLiteral("wide"));
    EXPECT_EQ(importer.typeDescription(), QStringLiteral("PNG Image"));
}

TEST_F(ImageImporterTest, ADropOnACanvasPlacesARectangleOfTheImageAtTheDropPoint)
{
    ASSERT_TRUE(importFile(QStringLiteral("badge@2x.png"), encodedImageOfSize(40, 20, "PNG"), canvas, {100, 80}));
    ASSERT_EQ(delegate.images.size(), 1u) << delegate.messages.join('\n').toStdString();
    ASSERT_EQ(delegate.finishedGraphics.size(), 1u);
    // The outer list has an entry for each finished import, the inner one the graphics that import
    // placed.
    ASSERT_EQ(delegate.finishedGraphics.front().size(), 1u);
    const auto rectangle = std::dynamic_pointer_cast<DLRectangle>(delegate.finishedGraphics.front().front());
    ASSERT_NE(rectangle, nullptr);
    // The rectangle shows the bitmap through its fill, which must be the reported library image
    // itself. The conversion gives both sides the same pointer type for the comparison.
    EXPECT_EQ(rectangle->fill(), std::shared_ptr<DLLibraryItem>(delegate.images.front().image));
    // 40 × 20 pixels at scale 2 are 20 × 10 points. Centred on (100, 80), the box starts at 100 -
    // 10 = 90 and 80 - 5 = 75.
    EXPECT_EQ(delegate.finishedBoxes.front(), platform::Rect(90, 75, 20, 10));
    EXPECT_EQ(delegate.finishedCanvases.front(), canvas);
}

TEST_F(ImageImporterTest, UnreadableOrOversizedImagesFailAndImportNothing)
{
    // Compared at the end instead of assuming that a new document's library has no images.
    const size_t imagesBefore = document->library()->images().size();
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes still declare the
    // size but hold no complete picture.
    const QByteArray truncated = encodedImageOfSize(16, 16, "PNG").left(40);
    // Two bounds are told apart by their messages. 40000 × 10 is only 400000 pixels, so the side
    // alone refuses it, while 100000 × 100000 breaks both bounds and is reported by its pixel
    // count. The negative BMP height is reported as 40000, without its sign.
    const struct {
        const char* file;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"garbage.png", QByteArray("this is not an image at all"), "Cannot open the image."},
        {"cut.png", truncated, "Cannot open the image."},
        // 20000 × 20000 pixels would take 1.6 GB to decode: the header alone refuses it.
        {"huge.png", testsupport::pngHeaderOnly(20000, 20000),
         "The image of 20000 × 20000 pixels is larger than the import limit of 64000000 pixels."},
        // Sides past what a bitmap holds are refused by their size too, not as unreadable.
        {"huger.png", testsupport::pngHeaderOnly(100000, 100000),
         "The image of 100000 × 100000 pixels is larger than the import limit of 64000000 pixels."},
        {"long.png", testsupport::pngHeaderOnly(40000, 10),
         "The image of 40000 × 10 pixels is larger than the import limit of 32768 pixels on a side."},
        // A BMP header declaring such a side is refused for it as well.
        {"long.bmp", bmpHeaderOnly(40000, 10),
         "The image of 40000 × 10 pixels is larger than the import limit of 32768 pixels on a side."},
        {"tall.bmp", bmpHeaderOnly(10, -40000),
         "The image of 10 × 40000 pixels is larger than the import limit of 32768 pixels on a side."},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the count below belongs to this file. The list of images
        // is left to grow, which lets one check after the loop cover every case.
        delegate.failedIssues.clear();
        importFile(QString::fromLatin1(c.file), c.bytes);
        ASSERT_EQ(delegate.failedIssues.size(), 1u) << c.file << delegate.messages.join('\n').toStdString();
        EXPECT_EQ(delegate.failedIssues.front().message(), QString::fromUtf8(c.message)) << c.file;
        EXPECT_TRUE(delegate.failedIssues.front().isFatal());
    }
    EXPECT_TRUE(delegate.images.empty());
    EXPECT_EQ(document->library()->images().size(), imagesBefore);

    // The bound is a setting.
    DLImportLimits limits = DLImportLimits::current();
    // The limits are shared by all importers, so the values in force are kept to be put back.
    const DLImportLimits saved = limits;
    limits.maximumPixelCount = 100;
    DLImportLimits::setCurrent(limits);
    delegate.failedIssues.clear();
    // 11 × 10 makes 110 pixels, just over the lowered bound of 100.
    importFile(QStringLiteral("small.png"), encodedImageOfSize(11, 10, "PNG"));
    // Restored before the assertions, since a failing ASSERT leaves the test at once and would
    // pass the bound of 100 on to later tests.
    DLImportLimits::setCurrent(saved);
    ASSERT_EQ(delegate.failedIssues.size(), 1u);
    EXPECT_TRUE(delegate.failedIssues.front().message().contains(QStringLiteral("import limit of 100 pixels")));
}
