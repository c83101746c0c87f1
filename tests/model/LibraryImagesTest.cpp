// Library images: bitmaps per scale, the best-available rule, the shared
// placeholder, undoable resource sets, files and the archive.

#include "app/AppTestSupport.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "platform/Bitmap.h"
#include "platform/ImageCodecs.h"
#include "platform/KeyedArchiver.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// A resource of one colour at a scale, `pixels` wide and high (10 per point
// by default).
std::shared_ptr<DLImageResource> resource(double scale, int pixels = 0, bool opaque = true)
{
    // A side of 10 pixels per point makes resource(1), resource(2) and resource(3) 10, 20 and 30
    // pixels wide, which is 10 points at their own scale, so sets built from them agree in size.
    // An explicit pixel count breaks that link on purpose.
    const int side = pixels > 0 ? pixels : int(10 * scale);
    platform::Bitmap bitmap(side, side, true);
    // Alpha is the top byte: 0xFF gives a solid bitmap, 0x80 a half transparent one, which isSolid
    // answers with false.
    bitmap.fill(opaque ? 0xFF336699u : 0x80000000u);
    return DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, scale), scale);
}

// The order of the scales is kept, so a test can address a resource by its position: two[1] of
// resources({1, 2}) is the 2x one.
DLImage::Resources resources(std::initializer_list<double> scales)
{
    DLImage::Resources out;
    for (double s : scales)
        out.push_back(resource(s));
    return out;
}

// Archives the object and reads it back as the same type. The error string must be empty on entry,
// because any text in it after archiving is taken as a failure. The result is null when archiving
// or decoding fails, or when the decoded object has another type.
template <class T>
std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& object, QString* error)
{
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(object, error);
    if (!error->isEmpty())
        return nullptr;
    return std::dynamic_pointer_cast<T>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(T::staticClassInfo().name(), data, error));
}

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(LibraryImages, BestAvailableScaleAndExactLookups)
{
    // The rows spell out the rule: the largest held scale not above the asked one, otherwise the
    // smallest held scale, and 0 for an empty set. For {1, 3}, asking 2 gives 1 and asking 4 gives
    // 3; for {2, 3}, asking 1 gives 2. The row {3, 1} shows that the order of the set does not
    // matter.
    const struct {
        std::vector<double> have;
        double asked;
        double answer;
    } cases[] = {
        {{1, 3}, 1, 1},   {{1, 3}, 2, 1},   {{1, 3}, 3, 3},   {{1, 3}, 1.5, 1}, {{1, 3}, 4, 3},
        {{2, 3}, 1, 2},   {{1, 2}, 3, 2},   {{1, 2}, 1.5, 1}, {{3}, 1, 3},      {{3}, 2, 3},
        {{3}, 7, 3},      {{}, 2, 0},       {{1, 2, 3}, 2.5, 2}, {{3, 1}, 2, 1},
        // A scale nearly equal to a held one is answered as asked.
        {{2}, 2.0005, 2.0005},
    };
    for (const auto& c : cases) {
        DLImage::Resources set;
        for (double s : c.have)
            set.push_back(resource(s));
        // Names the failing row, since all rows share the one expectation below.
        SCOPED_TRACE(testing::Message() << "asked " << c.asked << " of " << c.have.size() << " bitmaps");
        EXPECT_DOUBLE_EQ(DLImage::scaleOfBestAvailableImageWithScale(c.asked, set), c.answer);
    }

    // Exact lookups allow a small difference in scale: 0.0005 and 0.0009 still match, 0.002 does
    // not.
    const auto two = resources({1, 2});
    EXPECT_EQ(DLImage::imageResourceWithScale(2.0005, two), two[1]);
    EXPECT_FALSE(DLImage::imageResourceWithScale(2.002, two));
    EXPECT_TRUE(DLImage::hasImageWithScale(1.0009, two));
    // Pointers are compared, so the lookup has to hand out the image the resource holds, not an
    // equal copy.
    EXPECT_EQ(DLImage::nsImageWithScale(2, two), two[1]->bitmapImage());
    EXPECT_FALSE(DLImage::nsImageWithScale(3, two));
    // The best image for 3 is the 2x one; an exact miss with a default is the placeholder.
    EXPECT_EQ(DLImage::bestAvailableNSImageWithScale(3, true, two), two[1]->bitmapImage());
    // This pointer comparison works because the placeholder for a scale is made once and then
    // shared.
    EXPECT_EQ(DLImage::imageResourceWithScale(3, true, two), DLImage::defaultImageWithScale(3));
}

TEST(LibraryImages, AnImageWithoutBitmapsAnswersThePlaceholder)
{
    const auto image = DLImage::imageWithName(QStringLiteral("Empty"));
    EXPECT_TRUE(image->imageResources().empty());
    // Zero means that there is no bitmap at all, as in the empty row of the scale table above.
    EXPECT_EQ(image->scaleOfBestAvailableImageWithScale(2), 0);
    EXPECT_EQ(image->extension(), QStringLiteral("png"));
    EXPECT_EQ(image->extensionForScale(3), QStringLiteral("png"));
    // With no bitmap to show a transparent pixel, an image counts as solid.
    EXPECT_TRUE(image->isSolid());

    // Placeholders are compared by pointer: a second request, even at 2.0004, must find the
    // resource kept for scale 2 instead of drawing a new one.
    const auto first = DLImage::defaultImageWithScale(2);
    ASSERT_TRUE(first);
    EXPECT_EQ(DLImage::defaultImageWithScale(2), first);
    EXPECT_EQ(DLImage::defaultImageWithScale(2.0004), first);
    EXPECT_EQ(image->bestAvailableNSImageWithScale(2, true), first->bitmapImage());
    // Without the default flag an empty image answers null, so callers choose between a
    // placeholder and nothing.
    EXPECT_FALSE(image->bestAvailableNSImageWithScale(2, false));
    // The placeholder is 100 pixels wide at 2x, which is the 50 points that the image without
    // bitmaps reports as its own size further down.
    EXPECT_EQ(first->pixelsWide(), 100);
    EXPECT_EQ(first->imageDataType(), DLImageResource::TypePNG);
    EXPECT_EQ(image->imageDataWithScale(2), first->data());
    EXPECT_DOUBLE_EQ(image->size().width, 50);
    EXPECT_DOUBLE_EQ(image->size().height, 50);
    // The warning sign fills the upper part, the label the bottom strip
    // (pixel rows count from the top), whichever fonts are installed.
    const auto& pixels = first->bitmapImage()->representations().front().bitmap;
    // Counts the pixels with any alpha in rows from (included) to to (excluded), over the full
    // width.
    auto inkInRows = [&pixels](int from, int to) {
        int ink = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < pixels.pixelsWide(); ++x)
                ink += pixels.pixelRGBA8(x, y).a != 0;
        return ink;
    };
    // At 2x the placeholder is 100 by 100 pixels. The first 60 rows hold 6000 pixels, of which
    // more than 300 must be drawn; the last 18 hold 1800, of which more than 50 must be. The low
    // limits leave room for different glyph shapes.
    EXPECT_GT(inkInRows(0, 60), 300);
    EXPECT_GT(inkInRows(82, 100), 50);

    // Scales no bitmap can serve give no placeholder rather than a crash.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e9})
        EXPECT_FALSE(DLImage::defaultImageWithScale(bad)) << bad;
}

TEST(LibraryImages, DrawingThreadsShareOnePlaceholderPerScale)
{
    // Render snapshots ask from several threads at once; each gets the same resource.
    constexpr int kThreads = 4;
    // The vector has its full size before the threads start, and each thread writes its own slot,
    // so the results need no lock. Growing it meanwhile would move the slots under the threads.
    std::vector<std::shared_ptr<DLImageResource>> got(kThreads);
    std::vector<std::thread> threads;
    // The other tests here do not ask for 1.25, so the threads can meet while this placeholder is
    // first being made, not after it is already kept.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&got, i] { got[i] = DLImage::defaultImageWithScale(1.25); });
    // Joining comes before reading, as it makes the writes of the threads visible here.
    for (auto& t : threads)
        t.join();
    // Checked on its own, because four null results would also be equal to each other.
    ASSERT_TRUE(got[0]);
    for (const auto& r : got)
        EXPECT_EQ(r, got[0]);
}

// These tests need a document, since adding, replacing and undoing resources goes through its
// library and its undo manager.
class LibraryImageEdits : public DocumentTest {};

TEST_F(LibraryImageEdits, ANewBitmapOfAScaleReplacesTheOldInOneUndoStep)
{
    auto document = newDocument();
    const auto image = document->library()->addImageWithName(QStringLiteral("Logo"));
    const auto old1x = resource(1);
    const auto old2x = resource(2);
    image->addImageResource(old1x);
    image->addImageResource(old2x);
    // Closes the undo group holding the two additions, so that the replacement below forms a step
    // of its own and a single undo does not also take back the setup.
    document->undoManager().endAutomaticGrouping();
    // Asking for the thumbnail fills the cache; the next line confirms that it is filled, without
    // which the later checks for an empty cache would show nothing.
    ASSERT_TRUE(image->thumbnail());
    ASSERT_TRUE(image->cachedThumbnail());

    const auto new2x = resource(2);
    // The set already has a 2x resource, so the new one takes its place: the count stays at 2 and
    // the cached thumbnail, drawn from the old set, is dropped.
    image->addImageResource(new2x);
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(image->imageResources().size(), 2u);
    EXPECT_EQ(image->imageResourceWithScale(2), new2x);
    EXPECT_FALSE(image->cachedThumbnail());
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Low Resolution Image"));

    // Fills the cache again, so that the check after the undo shows that undoing drops it as well.
    ASSERT_TRUE(image->thumbnail());
    document->undoManager().undo();
    // Undo brings back the very objects held before, not copies of them.
    EXPECT_EQ(image->imageResourceWithScale(2), old2x);
    EXPECT_EQ(image->imageResourceWithScale(1), old1x);
    EXPECT_FALSE(image->cachedThumbnail());

    // Adding the same resource again changes nothing in the set.
    image->addImageResource(old1x);
    EXPECT_EQ(image->imageResources().size(), 2u);
    image->removeImageResource(old1x);
    EXPECT_FALSE(image->hasImageWithScale(1));
    // Removing null is accepted and leaves the remaining 2x resource in place.
    image->removeImageResource(nullptr);
    EXPECT_EQ(image->imageResources().size(), 1u);
}

TEST_F(LibraryImageEdits, RefusedAndInconsistentBitmapsAreLogged)
{
    auto document = newDocument();
    const auto image = document->library()->addImageWithName(QStringLiteral("Logo"));
    // Both objects must live to the end of the test: the calls below fail soft assertions on
    // purpose, and their messages are read from log.lines.
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;

    // A null resource is refused with one logged assertion, and the set stays empty.
    image->addImageResource(nullptr);
    EXPECT_TRUE(image->imageResources().empty());
    EXPECT_EQ(log.lines.filter(QStringLiteral("ASSERT FAILED: New resource shouldn't be nil.")).size(), 1);

    // 100 × 100 pixels at 2x is 50 points; 60 × 60 at 1x is 60: reported once, both kept.
    image->setImageResources({resource(2, 100), resource(1, 60)});
    EXPECT_EQ(log.lines.filter(QStringLiteral("ASSERT FAILED: Resolutions of image resources are not consistent"))
                  .size(),
              1);
    EXPECT_EQ(image->imageResources().size(), 2u);

    // Consistent sizes log nothing more.
    log.lines.clear();
    // 100 / 2, 50 / 1 and 150 / 3 are all 50 points, so these three belong together. The log was
    // cleared first, because the message of the previous set would still match the filter.
    image->setImageResources({resource(2, 100), resource(1, 50), resource(3, 150)});
    EXPECT_TRUE(log.lines.filter(QStringLiteral("not consistent")).isEmpty());
}

TEST(LibraryImages, FilesKeepTheirEncodingOrBecomePNG)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Width and height differ, and the width of 4 pixels is what the size checks on the TIFF start
    // from.
    platform::Bitmap bitmap(4, 3, true);
    bitmap.fill(0xFF204080u);
    // The upper-case suffix tells two answers apart: filename keeps the name as given, while
    // pathExtension comes from the data type and is lower case.
    const QString jpeg = dir.filePath(QStringLiteral("photo.JPG"));
    const QString gif = dir.filePath(QStringLiteral("anim.gif"));
    const QString tiff = dir.filePath(QStringLiteral("scan.tiff"));
    ASSERT_TRUE(platform::writeImageFile(jpeg, bitmap, platform::ImageFileType::JPEG));
    ASSERT_TRUE(platform::writeImageFile(gif, bitmap, platform::ImageFileType::GIF));
    ASSERT_TRUE(platform::writeImageFile(tiff, bitmap, platform::ImageFileType::TIFF));

    const auto fromJpeg = DLImageResource::imageWithUrl(jpeg, 1);
    ASSERT_TRUE(fromJpeg);
    EXPECT_EQ(fromJpeg->imageDataType(), DLImageResource::TypeJPEG);
    EXPECT_EQ(fromJpeg->pathExtension(), QStringLiteral("jpg"));
    EXPECT_EQ(fromJpeg->UTI(), QStringLiteral("public.jpeg"));
    // The bytes of the file are kept as they are. Encoding a JPEG again would lose quality and
    // change the bytes.
    EXPECT_EQ(fromJpeg->data(), fileBytes(jpeg));
    EXPECT_EQ(fromJpeg->filename(), QStringLiteral("photo.JPG"));
    EXPECT_TRUE(fromJpeg->isSolid());

    const auto fromGif = DLImageResource::imageWithUrl(gif, 2);
    EXPECT_EQ(fromGif->imageDataType(), DLImageResource::TypeGIF);
    EXPECT_EQ(fromGif->pathExtension(), QStringLiteral("gif"));
    EXPECT_EQ(fromGif->data(), fileBytes(gif));

    // TIFF is not kept as a data type: the picture is decoded and its data become PNG. The
    // filename still ends in tiff, so the format has to be taken from imageDataType or
    // pathExtension, not from the name.
    const auto fromTiff = DLImageResource::imageWithUrl(tiff, 2);
    ASSERT_TRUE(fromTiff);
    EXPECT_EQ(fromTiff->imageDataType(), DLImageResource::TypePNG);
    EXPECT_EQ(fromTiff->pathExtension(), QStringLiteral("png"));
    EXPECT_EQ(platform::imageFileTypeOfData(fromTiff->data()), platform::ImageFileType::PNG);
    EXPECT_EQ(fromTiff->filename(), QStringLiteral("scan.tiff"));
    EXPECT_EQ(fromTiff->pixelsWide(), 4);
    // 4 pixels at 2x are 2 points; the variant without scaling counts one point per pixel and
    // answers 4.
    EXPECT_DOUBLE_EQ(fromTiff->bitmapImage()->size().width, 2);
    EXPECT_DOUBLE_EQ(fromTiff->bitmapImageWithoutScaling()->size().width, 4);
    EXPECT_TRUE(fromTiff->patternColor().has_value());

    // A missing file or bytes that do not decode give a resource without a bitmap.
    for (const QString& name : {QStringLiteral("missing.png"), QStringLiteral("missing.bmp")}) {
        // The resource itself is not null even when the file is missing, so a caller has to look
        // at bitmapImage to learn whether there is a picture. Without one the width is 0 and the
        // resource counts as solid.
        const auto none = DLImageResource::imageWithUrl(dir.filePath(name), 1);
        ASSERT_TRUE(none) << name.toStdString();
        EXPECT_FALSE(none->bitmapImage());
        EXPECT_FALSE(none->patternColor().has_value());
        EXPECT_TRUE(none->isSolid());
        EXPECT_EQ(none->pixelsWide(), 0);
    }
    // The declared type does not make the bytes a picture: the resource is made, but has no
    // bitmap.
    const auto garbage = DLImageResource::imageWithFilename(QStringLiteral("x.png"), "not a picture",
                                                            DLImageResource::TypePNG, 1);
    EXPECT_FALSE(garbage->bitmapImage());
}

TEST(LibraryImages, WrittenPNGsAreNotInterlaced)
{
    DL_REQUIRE_PROGRAM("pngcheck");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::Bitmap bitmap(7, 5, true);
    bitmap.fill(0x80402010u);
    const QString tiff = dir.filePath(QStringLiteral("scan.tif"));
    ASSERT_TRUE(platform::writeImageFile(tiff, bitmap, platform::ImageFileType::TIFF));
    // Covers three ways to a PNG: a converted TIFF, a half transparent bitmap encoded from memory,
    // and the drawn placeholder at two scales.
    const QByteArray pngs[] = {DLImageResource::imageWithUrl(tiff, 1)->data(), resource(2, 0, false)->data(),
                               DLImage::defaultImageWithScale(1)->data(), DLImage::defaultImageWithScale(3)->data()};
    int index = 0;
    for (const QByteArray& png : pngs) {
        const QString path = dir.filePath(QStringLiteral("written%1.png").arg(index++));
        ASSERT_TRUE(platform::writeDataAtomically(path, png));
        QByteArray out;
        // Exit code 0 means that pngcheck found the file well formed; with -v it also prints
        // whether the image is interlaced, which the next check reads.
        EXPECT_EQ(testsupport::runProgram(QStringLiteral("pngcheck"), {QStringLiteral("-v"), path}, &out), 0)
            << out.toStdString();
        EXPECT_TRUE(out.contains("non-interlaced")) << out.toStdString();
    }
}

TEST(LibraryImages, BitmapsAreMadeFromTheWidestRepresentation)
{
    // Two representations of one width: the first is kept (a later one
    // replaces it only when strictly wider); a wider third wins.
    platform::Bitmap red(8, 8, true), green(8, 8, true), blue(16, 16, true);
    // Three plain colours, so that one pixel of the result tells which representation was taken.
    red.fill(0xFFFF0000u);
    green.fill(0xFF00FF00u);
    blue.fill(0xFF0000FFu);
    auto image = std::make_shared<platform::Image>(platform::Size{8, 8});
    image->addRepresentation(red);
    image->addRepresentation(green);
    auto made = DLImageResource::imageWithBitmapRepresentationFrom(image, 2);
    ASSERT_TRUE(made);
    // The result is sized from the pixels and the asked scale: 8 pixels at 2x are 4 points,
    // although the source image is 8 points wide.
    EXPECT_DOUBLE_EQ(made->size().width, 4);
    ASSERT_EQ(made->representations().size(), 1u);
    EXPECT_EQ(made->representations()[0].bitmap.pixelRGBA8(3, 3), (platform::RGBA8{255, 0, 0, 255}));
    // The pixels are copied, so drawing into the source later cannot change the result.
    EXPECT_FALSE(made->representations()[0].bitmap.sharesPixelsWith(red));
    // Blue is declared 8 by 8 points like the image itself, so it wins by its 16 pixels and not by
    // its size in points.
    image->addRepresentation(blue, platform::Size{8, 8});
    made = DLImageResource::imageWithBitmapRepresentationFrom(image, 1);
    EXPECT_EQ(made->representations()[0].bitmap.pixelsWide(), 16);
    EXPECT_EQ(made->representations()[0].bitmap.pixelRGBA8(3, 3), (platform::RGBA8{0, 0, 255, 255}));

    // A null image is passed on as a null result by both functions.
    EXPECT_FALSE(DLImageResource::imageWithBitmapRepresentationFrom(nullptr, 1));
    EXPECT_FALSE(DLImageResource::imageWithImage(nullptr, 1));
    // A picture without pixels and a size past what bitmaps hold gives none.
    auto huge = std::make_shared<platform::Image>(platform::Size{1e12, 1e12});
    huge->addRepresentation(platform::Image::Representation{platform::Bitmap(), {1e12, 1e12}});
    EXPECT_FALSE(DLImageResource::imageWithBitmapRepresentationFrom(huge, 1));
}

TEST(LibraryImages, SolidityFollowsTheAlphaOfEveryPixel)
{
    platform::Bitmap bitmap(5, 5, true);
    bitmap.fill(0xFF102030u);
    auto solid = DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap), 1);
    EXPECT_TRUE(solid->isSolid());
    // One pixel in the last corner, one step below full alpha: a scan that stops early or rounds
    // 254 up to opaque would miss it. The change must not reach the resource made before, which is
    // still expected to be solid below.
    bitmap.setPixelRGBA8(4, 4, {10, 20, 30, 254});
    auto holed = DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap), 1);
    EXPECT_FALSE(holed->isSolid());

    auto image = DLImage::imageWithName(QStringLiteral("I"));
    image->setImageResources({solid});
    EXPECT_TRUE(image->isSolid());
    // One resource with a transparent pixel is enough to make the whole image not solid.
    image->setImageResources({solid, holed});
    EXPECT_FALSE(image->isSolid());
}

TEST(LibraryImages, ArchivesKeepBitmapsAndSolidity)
{
    auto image = DLImage::imageWithName(QStringLiteral("Photo"));
    // The two resources differ in solidity, so the checks after decoding would notice if the
    // values were swapped or lost.
    image->setImageResources({resource(1, 10, false), resource(2, 20, true)});
    EXPECT_FALSE(image->isSolid());
    QString error;
    const auto back = roundTrip(image, &error);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_EQ(back->imageResources().size(), 2u);
    EXPECT_FALSE(back->imageResourceWithScale(1)->isSolid());
    EXPECT_TRUE(back->imageResourceWithScale(2)->isSolid());
    EXPECT_EQ(back->imageResourceWithScale(2)->pixelsWide(), 20);
    // 20 pixels at 2x are 10 points: the scale has to survive the archive for this size to come
    // out.
    EXPECT_DOUBLE_EQ(back->imageResourceWithScale(2)->bitmapImage()->size().width, 10);
    EXPECT_TRUE(back->isEquivalentTo(*image));
    // These resources were made from images and have no filename. It must come back as a null
    // string, which Qt tells apart from an empty one.
    EXPECT_TRUE(back->imageResourceWithScale(1)->filename().isNull());

    // Equivalence compares the bytes and the scales, not the objects.
    auto other = DLImage::imageWithName(QStringLiteral("Photo 2"));
    // The scales match those of the original, but the 2x bitmap is half transparent here, so its
    // bytes differ. The set after it lacks the 2x resource altogether.
    other->setImageResources({back->imageResourceWithScale(1), resource(2, 20, false)});
    EXPECT_FALSE(other->isEquivalentTo(*image));
    other->setImageResources({back->imageResourceWithScale(1)});
    EXPECT_FALSE(other->isEquivalentTo(*image));
    // The same resources under another name are equivalent, so the name takes no part in the
    // comparison.
    other->setImageResources(image->imageResources());
    EXPECT_TRUE(other->isEquivalentTo(*image));
}

TEST(LibraryImages, ResourcesWithUnusableScalesAreRefusedWhenDecoding)
{
    // A valid PNG, so that in the cases below the scale alone is what makes a resource unusable.
    const QByteArray png = resource(1)->data();
    for (double scale : {0.0, -2.0, double(std::numeric_limits<float>::quiet_NaN()),
                         double(std::numeric_limits<float>::infinity())}) {
        SCOPED_TRACE(scale);
        const auto damaged = DLImageResource::imageWithFilename(QStringLiteral("a.png"), png,
                                                                DLImageResource::TypePNG, scale);
        // The bytes would decode, but a zero, negative, infinite or not-a-number scale gives no
        // size in points, and so no bitmap is made.
        EXPECT_FALSE(damaged->bitmapImage());
        auto image = DLImage::imageWithName(QStringLiteral("Damaged"));
        image->setImageResources({damaged});
        QString error;
        // The image accepts the damaged resource in memory; it is the archive round trip that
        // fails, with a null result and a reason in error. The string is new for each scale, as
        // roundTrip needs it empty.
        EXPECT_FALSE(roundTrip(image, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// An image as documents before resource sets stored it: a low and a high
// resolution resource, each possibly absent.
class OldFormatImage : public DLLibraryItem {
    DL_OBJECT(OldFormatImage, DLLibraryItem)

public:
    // Null stands for an absent resolution and is encoded under its key all the same.
    std::shared_ptr<DLImageResource> low, high;
    // Writes the fields of the base class first, which carry the name, and then the two old keys
    // that DLImage must still understand when it decodes them.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        DLLibraryItem::encodeWithCoder(coder);
        coder.encodeObject(low, QStringLiteral("lowResImageResource"));
        coder.encodeObject(high, QStringLiteral("highResImageResource"));
    }
};

TEST(LibraryImages, OlderDocumentsStoreALowAndAHighResolutionResource)
{
    const struct {
        bool low, high;
        std::vector<double> scales;
    } cases[] = {{true, true, {1, 2}}, {false, true, {2}}, {true, false, {1}}, {false, false, {}}};
    for (const auto& c : cases) {
        auto old = std::make_shared<OldFormatImage>();
        old->initWithName(QStringLiteral("Old"));
        old->low = c.low ? resource(1) : nullptr;
        old->high = c.high ? resource(2) : nullptr;
        // The root is archived under the class name OldFormatImage. The mapping below makes the
        // decoder build a DLImage for that name, and it has to be set before the root is decoded.
        platform::KeyedUnarchiver coder(platform::KeyedArchiver::archivedDataWithRootObject(old));
        coder.setClass(QStringLiteral("DLImage"), QStringLiteral("OldFormatImage"));
        const auto image = coder.decodeObjectOfClass<DLImage>(QStringLiteral("root"));
        ASSERT_FALSE(coder.hasError()) << coder.errorMessage().toStdString();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->name(), QStringLiteral("Old"));
        // An absent resource leaves no null entry behind: a high one alone gives a set of one at
        // scale 2. When both exist, the low one comes first.
        ASSERT_EQ(image->imageResources().size(), c.scales.size());
        for (std::size_t i = 0; i < c.scales.size(); ++i)
            EXPECT_DOUBLE_EQ(image->imageResources()[i]->scale(), c.scales[i]);
    }
}

} // namespace

DL_DEFINE_CLASS(OldFormatImage)

TEST(LibraryImages, ResourceFromAnImageEncodesItsPNGWhenFirstAsked)
{
    platform::Bitmap bitmap(6, 4, true);
    bitmap.fill(0xFF336699u);
    bitmap.setPixelRGBA8(5, 3, {200, 10, 20, 255});
    // Each call gives a new resource whose data have not been asked for, which the cases below
    // depend on.
    const auto made = [&] { return DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap), 1); };

    // A bitmap replaced before the first request does not change the bytes.
    auto replaced = made();
    platform::Bitmap other(2, 2, true);
    other.fill(0xFF000000u);
    // The bytes belong to the picture the resource was made from. Replacing the bitmap before
    // data() runs must not make the PNG show the 2 by 2 black one, so the decoded picture is 6
    // wide and has the marked corner pixel.
    replaced->setBitmapImage(platform::Image::imageWithBitmap(other));
    const auto decoded = platform::decodeImage(replaced->data());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bitmap.width(), 6);
    EXPECT_EQ(decoded->bitmap.pixelRGBA8(5, 3), (platform::RGBA8{200, 10, 20, 255}));
    EXPECT_EQ(replaced->imageDataType(), DLImageResource::TypePNG);

    // Several threads asking at once all get the same bytes.
    auto shared = made();
    // One slot per thread, sized beforehand, so that the threads share nothing but the resource
    // under test.
    std::vector<QByteArray> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = shared->data(); });
    for (auto& thread : threads)
        thread.join();
    // Compared with a resource encoded separately, so the same pixels must also give the same
    // bytes on every encoding.
    for (const QByteArray& bytes : seen)
        EXPECT_EQ(bytes, made()->data());

    // The archive holds the encoded bytes.
    auto image = DLImage::imageWithName(QStringLiteral("Lazy"));
    // Nothing has asked this resource for its data yet, so archiving has to trigger the encoding
    // itself.
    image->setImageResources({made()});
    QString error;
    const auto back = roundTrip(image, &error);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_EQ(back->imageResources().size(), 1u);
    EXPECT_EQ(back->imageResources().front()->data(), made()->data());
    // Needed beside the comparison above, which two empty arrays would also pass.
    EXPECT_FALSE(back->imageResources().front()->data().isEmpty());
}
