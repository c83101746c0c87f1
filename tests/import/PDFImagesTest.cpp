// The sampled images of PDF content and the colour spaces they are read in:
// sample layouts and decode lists, masks, colour keys, JPEG pass-through,
// the layers' placement, the import limits, and the fixtures' images
// against poppler's pdfimages.
#include "import/DLImportLimits.h"
#include "import/DLPDFContentImages.h"
#include "import/DLPDFStream.h"

#include "platform/ImageCodecs.h"

#include "PDFContentTestSupport.h"
#include "PDFImportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using pdfcontenttest::pageWithContent;
using platform::RGBA8;

namespace {

// Two hex digits make one byte, so sample data can be written in the layout of its rows.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// An image XObject as an object of a test page.
QByteArray imageObject(const QByteArray& entries, const QByteArray& data)
{
    // The data goes in as given: a caller that names a /Filter in the entries has to pass data
    // already encoded for it.
    return testsupport::pdfStream("/Type /XObject /Subtype /Image " + entries, data);
}

// The image layers of a tree, depth first.
void collectImages(const std::shared_ptr<DLPDFLayer>& layer, std::vector<std::shared_ptr<DLPDFImageLayer>>& out)
{
    // Visits children in drawing order, so the index of a collected image follows the order of the
    // Do operators in the content. Unlike the shared walk for path layers, this one also enters a
    // group's mask, after the group's children.
    if (auto image = std::dynamic_pointer_cast<DLPDFImageLayer>(layer)) {
        out.push_back(image);
    } else if (auto group = std::dynamic_pointer_cast<DLPDFGroupLayer>(layer)) {
        for (const auto& child : group->sublayers())
            collectImages(child, out);
        if (group->mask())
            collectImages(group->mask(), out);
    }
}

// Tests index the result by drawing position, so they assert its size before using it.
std::vector<std::shared_ptr<DLPDFImageLayer>> imageLayers(const DLPDFContent& content)
{
    std::vector<std::shared_ptr<DLPDFImageLayer>> out;
    collectImages(content.rootGroupLayer(), out);
    return out;
}

// Returns an empty bitmap when the layer, its image or the representation is missing. Tests can
// then check isNull or the width without a chain of pointer checks of their own.
platform::Bitmap bitmapOf(const std::shared_ptr<DLPDFImageLayer>& layer)
{
    if (!layer || !layer->image() || layer->image()->representations().empty())
        return {};
    return layer->image()->representations().front().bitmap;
}

// Compares the label alone and exactly, whatever the kind of issue or the wording of its full
// message.
bool hasIssue(const DLPDFPage& page, const QString& label)
{
    for (const DLPDFIssue& issue : page.issues())
        if (issue.label() == label)
            return true;
    return false;
}

// Replaces the import limits for the length of a scope. They are shared static state, so the
// destructor puts the saved ones back even when a failed ASSERT leaves the test early.
class ScopedLimits {
public:
    explicit ScopedLimits(const DLImportLimits& limits) : m_saved(DLImportLimits::current())
    {
        DLImportLimits::setCurrent(limits);
    }
    ~ScopedLimits() { DLImportLimits::setCurrent(m_saved); }

private:
    // A copy taken in the initializer list, before the constructor body replaces the current
    // limits.
    DLImportLimits m_saved;
};

} // namespace

TEST(DLPDFImageSamples, RowsAndMaskDecodeLists)
{
    struct Row {
        int width, bits, components;
        std::int64_t bytes;
    };
    // A row takes width × bits × components, rounded up to whole bytes: 10 one-bit samples need 2
    // bytes, and 3 pixels of three 4-bit components are 36 bits, so 5 bytes.
    for (const Row& row : std::vector<Row>{{10, 1, 1, 2}, {8, 1, 1, 1}, {3, 8, 3, 9}, {3, 16, 1, 6}, {3, 4, 3, 5},
                                           {5, 2, 1, 2}}) {
        DLPDFImageGeometry geometry{row.width, 7, row.bits, row.components};
        EXPECT_EQ(geometry.bytesPerRow(), row.bytes) << row.width << " × " << row.bits << " × " << row.components;
        // The padding belongs to each row, not to the image as a whole: 7 rows of 10 bits take 14
        // bytes, although 70 bits would fit in 9.
        EXPECT_EQ(geometry.byteCount(), row.bytes * 7);
    }
    // 3 is no sample depth PDF knows, and an image without width has no samples.
    EXPECT_FALSE((DLPDFImageGeometry{4, 4, 3, 1}).isValid());
    EXPECT_FALSE((DLPDFImageGeometry{0, 4, 8, 1}).isValid());

    using platform::Value;
    // Builds an image dictionary whose only entry is the given Decode array.
    auto withDecode = [](std::vector<double> numbers) {
        platform::ValueDictionary dictionary;
        platform::ValueArray array;
        for (double n : numbers)
            array.push_back(Value(n));
        dictionary.insert(QStringLiteral("Decode"), Value(array));
        return dictionary;
    };
    // In an image mask a sample that decodes to 0 paints, so the list comes back turned round to
    // give coverage. The default [0 1] becomes {1, 0}, where sample 0 covers fully, and [1 0]
    // becomes {0, 1}.
    EXPECT_EQ(DLPDFImageMaskDecodeList({}), (std::vector<double>{1, 0}));
    EXPECT_EQ(DLPDFImageMaskDecodeList(withDecode({1, 0})), (std::vector<double>{0, 1}));
    EXPECT_EQ(DLPDFImageMaskDecodeList(withDecode({0, 1})), (std::vector<double>{1, 0}));
}

TEST(DLPDFImageSamples, DecodeSamplesOfEveryDepthAndSpace)
{
    // A palette of four entries with three bytes each: red, green, blue and white.
    const DLPDFColorSpace indexed = *DLPDFColorSpace::deviceRGB().indexedWithCount(4, hex("ff000000ff000000ffffffff"));
    // An empty `decode` stands for the default range of the colour space.
    struct Case {
        const char* name;
        QByteArray data;
        DLPDFImageGeometry geometry;
        DLPDFColorSpace space;
        std::vector<double> decode;
        std::vector<RGBA8> pixels; // the first row, left to right
    };
    // Samples are read from the high bits down: 1b is 00 01 10 11, which is grey 0, 85, 170 and
    // 255 at two bits, or palette entries 0 to 3. The 16-bit sample 8000 rounds to 128. The RGB
    // data has seven bytes where six are needed, and the extra one is ignored. With the decode
    // list {3, 0}, index sample 0 becomes entry 3, which is white.
    const std::vector<Case> cases{
        {"grey 1 bit", hex("a0"), {3, 1, 1, 1}, DLPDFColorSpace::deviceGray(), {}, {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"grey 2 bits", hex("1b"), {4, 1, 2, 1}, DLPDFColorSpace::deviceGray(), {}, {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}},
        {"grey 4 bits inverted", hex("0f"), {2, 1, 4, 1}, DLPDFColorSpace::deviceGray(), {1, 0}, {{255, 255, 255, 255}, {0, 0, 0, 255}}},
        {"grey 16 bits", hex("8000ffff"), {2, 1, 16, 1}, DLPDFColorSpace::deviceGray(), {}, {{128, 128, 128, 255}, {255, 255, 255, 255}}},
        {"RGB 8 bits", hex("ff800001020304"), {2, 1, 8, 3}, DLPDFColorSpace::deviceRGB(), {}, {{255, 128, 0, 255}, {1, 2, 3, 255}}},
        {"indexed 2 bits", hex("1b"), {4, 1, 2, 1}, indexed, {}, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}},
        {"indexed with decode", hex("00"), {1, 1, 8, 1}, indexed, {3, 0}, {{255, 255, 255, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<platform::Bitmap> bitmap = DLPDFDecodeImageSamples(c.data, c.geometry, c.space, c.decode);
        ASSERT_TRUE(bitmap);
        // Without a colour key or mask the picture is opaque and carries no alpha.
        EXPECT_FALSE(bitmap->hasAlpha());
        for (size_t x = 0; x < c.pixels.size(); ++x)
            EXPECT_EQ(bitmap->pixelRGBA8(int(x), 0), c.pixels[x]) << "pixel " << x;
    }
    // CMYK goes through the CMYK profile: full cyan is a cyan, black is dark.
    const std::optional<platform::Bitmap> cmyk =
        DLPDFDecodeImageSamples(hex("ff000000000000ff"), {2, 1, 8, 4}, DLPDFColorSpace::deviceCMYK(), {});
    ASSERT_TRUE(cmyk);
    // These are limits and not exact values, because the colours depend on the conversion through
    // the profile.
    EXPECT_LT(cmyk->pixelRGBA8(0, 0).r, 60);
    EXPECT_GT(cmyk->pixelRGBA8(0, 0).b, 180);
    EXPECT_LT(cmyk->pixelRGBA8(1, 0).g, 60);

    // Data short of the geometry, a space without components, a wrong component count.
    pdftest::LogCapture log;
    // The first call has two bytes where one RGB pixel needs three. The last has bytes enough, but
    // its geometry states one component while RGB has three.
    EXPECT_FALSE(DLPDFDecodeImageSamples(hex("ff80"), {1, 1, 8, 3}, DLPDFColorSpace::deviceRGB(), {}));
    EXPECT_FALSE(DLPDFDecodeImageSamples(hex("ff"), {1, 1, 8, 1}, DLPDFColorSpace::patternWithBase(std::nullopt), {}));
    EXPECT_FALSE(DLPDFDecodeImageSamples(hex("ffffff"), {1, 1, 8, 1}, DLPDFColorSpace::deviceRGB(), {}));
}

TEST(DLPDFImageSamples, ColourKeysAndMasks)
{
    // Near-white pixels of the key's ranges are hidden; the others stay opaque.
    const std::optional<platform::Bitmap> keyed =
        DLPDFDecodeImageSamples(hex("fcfbff0a141efafafaf9ffff"), {4, 1, 8, 3}, DLPDFColorSpace::deviceRGB(), {},
                                {250, 255, 250, 255, 250, 255});
    // The key is a low and a high bound for each component, both included, and a pixel is hidden
    // only if all three components lie inside. 250 250 250 is hidden; 249 255 255 stays because of
    // its red alone.
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->pixelRGBA8(0, 0).a, 0);
    EXPECT_EQ(keyed->pixelRGBA8(1, 0), (RGBA8{10, 20, 30, 255}));
    EXPECT_EQ(keyed->pixelRGBA8(2, 0).a, 0);
    EXPECT_EQ(keyed->pixelRGBA8(3, 0).a, 255); // 249 is outside

    // A mask's samples are its coverage through the decode list.
    const std::optional<platform::Bitmap> mask = DLPDFDecodeMaskSamples(hex("4000"), {10, 1, 1, 1}, {1, 0});
    // The data starts with the bits 0 1 0, and the list {1, 0} turns a 0 into full coverage. Pixel
    // 9 lies in the row's second byte, so it also checks that reading goes on past the first.
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->pixelRGBA8(0, 0).a, 255);
    EXPECT_EQ(mask->pixelRGBA8(1, 0).a, 0);
    EXPECT_EQ(mask->pixelRGBA8(9, 0), (RGBA8{0, 0, 0, 255}));

    // Clipping multiplies the coverage into the picture, a smaller mask stretched.
    platform::Bitmap picture(4, 2, false);
    picture.fill(0xFF336699);
    // Two mask samples over a picture four pixels wide: each covers two columns, so column 1 is
    // hidden and column 2 keeps its colour.
    const std::optional<platform::Bitmap> soft = DLPDFDecodeMaskSamples(hex("00ff"), {2, 1, 8, 1}, {0, 1});
    ASSERT_TRUE(soft);
    const platform::Bitmap clipped = DLPDFBitmapClippedByMask(picture, *soft);
    EXPECT_EQ(clipped.pixelRGBA8(1, 1).a, 0);
    EXPECT_EQ(clipped.pixelRGBA8(2, 0), (RGBA8{0x33, 0x66, 0x99, 255}));
}

TEST(DLPDFContentImages, JPEGFiltersAndTheirData)
{
    using platform::Value;
    struct Case {
        Value filter;
        bool jpeg;
    };
    // What counts is the last filter in the list, since that one yields the picture after the
    // others are undone. DCTDecode followed by FlateDecode is therefore no JPEG, and neither is an
    // empty array or a missing entry.
    const std::vector<Case> cases{
        {Value(QStringLiteral("DCTDecode")), true},
        {Value(platform::ValueArray{Value(QStringLiteral("DCTDecode"))}), true},
        {Value(QStringLiteral("JPXDecode")), true},
        {Value(platform::ValueArray{Value(QStringLiteral("FlateDecode")), Value(QStringLiteral("DCTDecode"))}), true},
        {Value(platform::ValueArray{Value(QStringLiteral("DCTDecode")), Value(QStringLiteral("FlateDecode"))}), false},
        {Value(platform::ValueArray{}), false},
        {Value(QStringLiteral("FlateDecode")), false},
        {Value(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DLPDFContent::isJPEGFilter(c.filter), c.jpeg) << c.filter.toString().toStdString();

    platform::ValueDictionary jpeg;
    jpeg.insert(QStringLiteral("Filter"), Value(QStringLiteral("DCTDecode")));
    EXPECT_TRUE(DLPDFContent::isJPEGDataAssociatedWithImageDictionary(jpeg));
    // Any of these keys rules out passing the JPEG through, because the file's bytes alone would
    // no longer show the masked picture.
    for (const char* key : {"SMask", "Mask", "ImageMask"}) {
        platform::ValueDictionary masked = jpeg;
        masked.insert(QString::fromLatin1(key), Value(true));
        EXPECT_FALSE(DLPDFContent::isJPEGDataAssociatedWithImageDictionary(masked)) << key;
    }

    // The fixture's JPEG keeps the file's bytes; with an "SMask" it does not.
    const QByteArray file = platform::encodeJPEG(platform::Bitmap(8, 8, false), 0.9);
    // Both images share the same JPEG bytes and differ only in /SMask, so a difference in the
    // result comes from the mask.
    auto page = pageWithContent(
        "q 10 0 0 10 0 0 cm /J Do /M Do Q", "/XObject << /J 5 0 R /M 6 0 R >>",
        {imageObject("/Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode", file),
         imageObject("/Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /SMask 7 0 R", file),
         imageObject("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", hex("80"))});
    ASSERT_TRUE(page.page);
    auto content = pdfcontenttest::scanned(page);
    const auto layers = imageLayers(*content);
    // The soft mask goes into its image's alpha and gives no layer of its own.
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0]->JPEGData(), file);
    EXPECT_EQ(bitmapOf(layers[0]).width(), 8);
    EXPECT_FALSE(layers[1]->JPEGData());
    // The mask is a single pixel of 80, stretched over the 8 by 8 picture, so each pixel gets
    // alpha 128.
    EXPECT_EQ(bitmapOf(layers[1]).pixelRGBA8(3, 3).a, 128);
}

// A CMYK JPEG's stored samples go through its eight-entry Decode array, as
// pdftoppm takes them: the fixture stores inverted samples (as Photoshop and
// ImageMagick write CMYK JPEGs) of pure red, so with [1 0 1 0 1 0 1 0] it
// is red and without it nearly black. Behind a chain of filters ending in
// DCTDecode, the same JPEG decodes, and its bytes are kept.
TEST(DLPDFContentImages, CMYKJPEGsTakeTheirDecodeAndChainedFiltersDecode)
{
    const QByteArray jpeg = pdftest::fixtureBytes(QStringLiteral("cmyk-inverted-red.jpg"));
    ASSERT_FALSE(jpeg.isEmpty());
    // The three images have these entries in common; only the filter chain and the Decode array
    // differ. The trailing space separates them from what is appended.
    const QByteArray entries = "/Width 16 /Height 16 /ColorSpace /DeviceCMYK /BitsPerComponent 8 ";
    auto page = pageWithContent(
        "/Plain Do /Inverted Do /Chained Do", "/XObject << /Plain 5 0 R /Inverted 6 0 R /Chained 7 0 R >>",
        {imageObject(entries + "/Filter /DCTDecode", jpeg),
         imageObject(entries + "/Filter /DCTDecode /Decode [1 0 1 0 1 0 1 0]", jpeg),
         imageObject(entries + "/Filter [/FlateDecode /DCTDecode] /DecodeParms [null null] /Decode [1 0 1 0 1 0 1 0]",
                     testsupport::zlibCompressed(jpeg))});
    ASSERT_TRUE(page.page);
    auto content = pdfcontenttest::scanned(page);
    const auto layers = imageLayers(*content);
    ASSERT_EQ(layers.size(), 3u);
    const RGBA8 plain = bitmapOf(layers[0]).pixelRGBA8(5, 5);
    // Nearly black means that even the brightest of the three channels stays low.
    EXPECT_LT(std::max({plain.r, plain.g, plain.b}), 60) << int(plain.r) << " " << int(plain.g) << " " << int(plain.b);
    // The direct and the chained image carry the same Decode array, so both have to come out red.
    for (size_t i : {1u, 2u}) {
        SCOPED_TRACE(i);
        const platform::Bitmap bitmap = bitmapOf(layers[i]);
        ASSERT_FALSE(bitmap.isNull());
        const RGBA8 red = bitmap.pixelRGBA8(5, 5);
        EXPECT_GT(red.r, 200);
        EXPECT_LT(std::max(red.g, red.b), 70);
    }
    // The stored CMYK file does not show what the page shows: its bytes are not kept.
    for (const auto& layer : layers)
        EXPECT_FALSE(layer->JPEGData());
}

// A soft mask with a Matte colour: the image was premultiplied with it, and
// the colours come back whole where the mask is partly covering.
TEST(DLPDFContentImages, ASoftMasksMatteIsTakenOut)
{
    // White matte, red at half coverage premultiplied: 1 + 0.5 (c − 1) gives (255, 128, 128).
    auto page = pageWithContent(
        "/Soft Do", "/XObject << /Soft 5 0 R >>",
        {imageObject("/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R", hex("ff8080")),
         imageObject("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Matte [1 1 1]", hex("80"))});
    ASSERT_TRUE(page.page);
    auto content = pdfcontenttest::scanned(page);
    const auto layers = imageLayers(*content);
    ASSERT_EQ(layers.size(), 1u);
    const RGBA8 pixel = bitmapOf(layers[0]).pixelRGBA8(0, 0);
    EXPECT_EQ(pixel.a, 0x80);
    // Taking the matte out of 80 gives 1 + (128/255 − 1) / (128/255) = 1/128, about 2 of 255.
    // Rounding in 8 bits keeps it from being exactly 0, hence the limit of 2.
    EXPECT_GE(pixel.r, 254);
    EXPECT_LE(std::max(pixel.g, pixel.b), 2);
}

TEST(DLPDFContentImages, LayersArePlacedOnTheUnitSquare)
{
    // 400 one-bit pixels make a row of 50 bytes, and there are 100 rows. The picture's size
    // differs from the 200 by 100 units it is drawn in, so the scale from pixels to page shows.
    auto page = pageWithContent("200 0 0 100 50 50 cm /I Do", "/XObject << /I 5 0 R >>",
                                {imageObject("/Width 400 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 1"
                                             " /Filter /FlateDecode",
                                             testsupport::zlibCompressed(QByteArray(50 * 100, '\x55')))});
    ASSERT_TRUE(page.page);
    auto content = pdfcontenttest::scanned(page);
    const auto layers = imageLayers(*content);
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_TRUE(layers[0]->image());
    // The layer's transform takes pixel coordinates, while the content's matrix places a unit
    // square. It has to include the division by the pixel size: 400 pixels across 200 units is a
    // scale of 0.5, so the corner (400, 100) lands at (250, 150).
    const platform::AffineTransform& t = layers[0]->imageTransform();
    const platform::Point origin = t.transformPoint({0, 0});
    const platform::Point corner = t.transformPoint({400, 100});
    EXPECT_NEAR(origin.x, 50, 1e-9);
    EXPECT_NEAR(origin.y, 50, 1e-9);
    EXPECT_NEAR(corner.x, 250, 1e-9);
    EXPECT_NEAR(corner.y, 150, 1e-9);
}

TEST(DLPDFContentImages, MasksSoftMasksAndInlineImages)
{
    // An image mask is black where it paints, whatever the fill colour; an
    // RGB image takes its alpha from the grey soft mask; an inline image is
    // decoded through its abbreviated filter.
    auto page = pageWithContent(
        "1 0 0 rg /Stencil Do /Soft Do BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx ID ff000000ff00> EI",
        "/XObject << /Stencil 5 0 R /Soft 6 0 R >>",
        {imageObject("/Width 10 /Height 1 /ImageMask true", hex("4000")),
         imageObject("/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 7 0 R", hex("0000ff0000ff")),
         imageObject("/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", hex("ff40"))});
    ASSERT_TRUE(page.page);
    auto content = pdfcontenttest::scanned(page);
    const auto layers = imageLayers(*content);
    // One layer for each drawing in the content, with the inline image last; the soft mask is
    // again no layer.
    ASSERT_EQ(layers.size(), 3u);
    const platform::Bitmap stencil = bitmapOf(layers[0]);
    ASSERT_FALSE(stencil.isNull());
    EXPECT_EQ(stencil.pixelRGBA8(0, 0), (RGBA8{0, 0, 0, 255}));
    // The second bit of 40 is set, and a set sample leaves the page unpainted under the default
    // Decode.
    EXPECT_EQ(stencil.pixelRGBA8(1, 0).a, 0);
    const platform::Bitmap soft = bitmapOf(layers[1]);
    ASSERT_FALSE(soft.isNull());
    EXPECT_EQ(soft.pixelRGBA8(0, 0), (RGBA8{0, 0, 255, 255}));
    // Both pixels are the same blue; the mask's second sample, 40, becomes the alpha unchanged.
    EXPECT_EQ(soft.pixelRGBA8(1, 0).a, 0x40);
    const platform::Bitmap inlined = bitmapOf(layers[2]);
    ASSERT_FALSE(inlined.isNull());
    EXPECT_EQ(inlined.pixelRGBA8(0, 0), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(inlined.pixelRGBA8(1, 0), (RGBA8{0, 255, 0, 255}));
}

TEST(DLPDFContentImages, ImagesPastTheLimitsOrUndecodableGiveNoPicture)
{
    // Starts from the current limits and changes one field, so the other bounds stay as they are.
    DLImportLimits limits = DLImportLimits::current();
    limits.maximumPixelCount = 99;
    // Has to be in force before the scan, which is when the images are decoded and measured.
    ScopedLimits scoped(limits);
    pdftest::LogCapture log;
    // Four ways to fail. Big has 100 pixels, one more than allowed; Fax is within the limit, but
    // its data is no fax image; Short has 15 bytes for 16 pixels; NoSpace names a colour space
    // that the page doesn't define.
    auto page = pageWithContent(
        "/Big Do /Fax Do /Short Do /NoSpace Do", "/XObject << /Big 5 0 R /Fax 6 0 R /Short 7 0 R /NoSpace 8 0 R >>",
        {imageObject("/Width 10 /Height 10 /ColorSpace /DeviceGray /BitsPerComponent 8", QByteArray(100, '\0')),
         imageObject("/Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode", "xyz"),
         imageObject("/Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8", QByteArray(15, '\0')),
         imageObject("/Width 1 /Height 1 /ColorSpace /Unknown /BitsPerComponent 8", hex("00"))});
    ASSERT_TRUE(page.page);
    auto content = pdfcontenttest::scanned(page);
    const auto layers = imageLayers(*content);
    // A drawing whose image can't be had still makes a layer, so the tree keeps its structure. The
    // layer has no image and reports itself as not visible.
    ASSERT_EQ(layers.size(), 4u);
    for (const auto& layer : layers) {
        EXPECT_FALSE(layer->image());
        EXPECT_FALSE(layer->detectVisibility());
    }
    // The label contains the limit in force, which is the 99 set above.
    EXPECT_TRUE(hasIssue(*page.page, QStringLiteral("images of over 99 pixels")));
    EXPECT_TRUE(hasIssue(*page.page, QStringLiteral("Images")));
}

TEST(DLPDFContentImages, JPEG2000ImagesDecodeButKeepNoData)
{
    platform::Bitmap source(3, 2, false);
    source.setPixelRGBA8(0, 0, {255, 0, 0, 255});
    source.setPixelRGBA8(2, 1, {0, 10, 250, 255});
    const QByteArray codestream = platform::encodeJPEG2000(source);
    ASSERT_TRUE(platform::isJPEG2000Data(codestream));
    // There is no /ColorSpace entry: a JPEG 2000 image may leave it out, as its data describes its
    // own colours.
    auto page = pageWithContent("/J Do", "/XObject << /J 5 0 R >>",
                                {imageObject("/Width 3 /Height 2 /BitsPerComponent 8 /Filter /JPXDecode", codestream)});
    ASSERT_TRUE(page.page);
    auto content = pdfcontenttest::scanned(page);
    const auto layers = imageLayers(*content);
    ASSERT_EQ(layers.size(), 1u);
    // An exact comparison works only because the encoder loses nothing.
    EXPECT_TRUE(bitmapOf(layers[0]).hasSamePixels(source));
    // Although JPXDecode counts as a JPEG filter, the layer keeps no original bytes for it.
    EXPECT_FALSE(layers[0]->JPEGData());

    // Bad data is an error, never a crash; the pixel bound is checked on the header.
    QString error;
    for (const QByteArray& bad : {QByteArray("not an image"), codestream.left(codestream.size() / 2),
                                  codestream.left(4), QByteArray()}) {
        // Cleared for each input, so that a message left by the one before can't pass for this
        // one's.
        error.clear();
        EXPECT_FALSE(platform::decodeJPEG2000(bad, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // 3 by 2 is 6 pixels, one more than the bound of 5, in data that decodes when no bound is
    // given.
    EXPECT_FALSE(platform::decodeJPEG2000(codestream, &error, 5));
    EXPECT_TRUE(error.contains(QStringLiteral("larger than 5 pixels"))) << error.toStdString();
}

TEST(DLPDFColorSpaceResolution, FamiliesNamesAndFallbacks)
{
    // The test reads a profile installed with Ghostscript and stops here on a system without it.
    QFile profileFile(QStringLiteral("/usr/share/color/icc/ghostscript/default_rgb.icc"));
    ASSERT_TRUE(profileFile.open(QIODevice::ReadOnly));
    const QByteArray profile = profileFile.readAll();
    // 256 entries of three bytes, the full table for the highest index, 255, that /Palette
    // declares.
    const QByteArray lookup = QByteArray(256 * 3, '\x7f');
    // The extra objects are numbered from 5: a working profile, two that aren't profiles, the
    // palette's table, and the function for /Inks. The content stream stays empty because the
    // spaces are asked for by name and nothing is drawn.
    auto page = pageWithContent(
        "", "/ColorSpace << /CS0 [/ICCBased 5 0 R] /Broken [/ICCBased 6 0 R] /BrokenGrey [/ICCBased 7 0 R]"
            " /Palette [/Indexed /DeviceRGB 255 8 0 R] /Huge [/Indexed /DeviceRGB 256 8 0 R]"
            " /Cal [/CalRGB << /WhitePoint [0.9505 1 1.089] /Matrix [1 0 0 0 1 0 0 0 1] >>] /CalG [/CalGray << >>]"
            " /Lab [/Lab << /WhitePoint [1 1 1] >>] /Spot [/Separation /Spot /DeviceCMYK << /FunctionType 2"
            " /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>] /Inks [/DeviceN [/A /B /C] /DeviceRGB 9 0 R]"
            " /Deep [/Pattern [/Pattern [/Pattern [/Pattern [/Pattern [/Pattern [/Pattern [/Pattern [/Pattern"
            " /DeviceRGB]]]]]]]]] /GreyPattern [/Pattern /DeviceGray] >>",
        {testsupport::pdfStream("/N 3", profile), testsupport::pdfStream("/N 3", "not a profile"),
         testsupport::pdfStream("/N 3 /Alternate /DeviceGray", "not a profile"), testsupport::pdfStream("", lookup),
         testsupport::pdfStream("/FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1]", "{}")});
    ASSERT_TRUE(page.page);
    auto content = DLPDFContent::contentWithPage(page.page);
    auto named = [&](const char* name) { return content->colorSpaceForName(QString::fromLatin1(name)); };

    const auto icc = named("CS0");
    ASSERT_TRUE(icc);
    EXPECT_EQ(icc->model(), DLPDFColorSpace::Model::RGB);
    EXPECT_EQ(icc->iccProfile(), profile);
    // A profile that can't be read is replaced according to its component count, three giving RGB.
    EXPECT_TRUE(named("Broken") == DLPDFColorSpace::deviceRGB());
    // /Alternate goes before the count: this stream also says /N 3, yet it falls back to grey.
    EXPECT_TRUE(named("BrokenGrey") == DLPDFColorSpace::deviceGray());
    const auto palette = named("Palette");
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->model(), DLPDFColorSpace::Model::Indexed);
    EXPECT_EQ(palette->indexedTable().size(), 256 * 3);
    EXPECT_TRUE(*palette->baseColorSpace() == DLPDFColorSpace::deviceRGB());
    // The number in an Indexed space is the highest index, not the count. 256 would mean 257
    // colours, so the space is refused and reported, while 255 in /Palette is accepted.
    EXPECT_FALSE(named("Huge"));
    EXPECT_TRUE(hasIssue(*page.page, QStringLiteral("indexed colour spaces of over 256 colours")));
    // Calibrated spaces are mapped to the generic ones, without regard to the white point and
    // matrix given here.
    EXPECT_TRUE(named("Cal") == DLPDFColorSpace::genericRGB());
    EXPECT_TRUE(named("CalG") == DLPDFColorSpace::genericGray());
    EXPECT_TRUE(named("Lab") == DLPDFColorSpace::lab());
    const auto spot = named("Spot");
    // A separation keeps its ink name and the space its tint is converted to, so both can be read
    // back.
    ASSERT_TRUE(spot);
    EXPECT_TRUE(spot->isSeparation());
    EXPECT_EQ(spot->separationName(), "Spot");
    EXPECT_TRUE(*spot->separationTargetColorSpace() == DLPDFColorSpace::deviceCMYK());
    EXPECT_FALSE(spot->separationTintPalette());
    // Three inks over RGB read through RGB, and are reported.
    EXPECT_TRUE(named("Inks") == DLPDFColorSpace::deviceRGB());
    EXPECT_TRUE(hasIssue(*page.page, QStringLiteral("DeviceN Color Space")));
    (void)named("Deep");
    // /Deep nests nine pattern spaces, one more than allowed. Its result is dropped, as only the
    // report matters here.
    EXPECT_TRUE(hasIssue(*page.page, QStringLiteral("colour spaces nested over 8 deep")));
    const auto greyPattern = named("GreyPattern");
    ASSERT_TRUE(greyPattern && greyPattern->baseColorSpace());
    EXPECT_TRUE(*greyPattern->baseColorSpace() == DLPDFColorSpace::deviceGray());

    // A resource name is found through colorSpaceForName only, never read as a space object.
    EXPECT_FALSE(content->colorSpaceFromObject(platform::Value(QStringLiteral("CS0"))));
    // DefaultCMYK is accepted as a space object although the page's resources define no entry of
    // that name; it reads as device CMYK.
    EXPECT_TRUE(content->colorSpaceFromObject(platform::Value(QStringLiteral("DefaultCMYK"))) == DLPDFColorSpace::deviceCMYK());
    EXPECT_FALSE(named("Missing"));
}

// The fixture's images against poppler's pdfimages: the list's sizes,
// components and bits, the lossless images' pixels and the JPEG's bytes.
TEST(DLPDFContentImages, FixtureImagesMatchPdfimages)
{
    const QString fixture = testsupport::fixturePath(QStringLiteral("pdf/images.pdf"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Runs pdfimages and returns what it prints. The wait is checked with EXPECT because ASSERT
    // can be used only in functions returning void, and this lambda returns a string.
    auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("pdfimages"), arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    // The first two lines are the column titles and the rule beneath them.
    const QStringList listing = run({QStringLiteral("-list"), fixture}).split('\n', Qt::SkipEmptyParts).mid(2);
    // Both runs write files named by prefix and image number, such as png-005.png. With -j, JPEG
    // images are written with their stored bytes, which the comparison further down needs.
    run({QStringLiteral("-png"), fixture, dir.filePath(QStringLiteral("png"))});
    run({QStringLiteral("-j"), fixture, dir.filePath(QStringLiteral("j"))});

    auto document = DLPDFDocument::documentWithData(pdftest::fixtureBytes(QStringLiteral("images.pdf")));
    ASSERT_TRUE(document && !document->pages().empty());
    DLPDFPage* page = document->pages().front().get();
    auto content = DLPDFContent::contentWithPage(page);
    content->scan();
    const auto layers = imageLayers(*content);
    ASSERT_EQ(layers.size(), 13u);

    // pdfimages lists masks as entries of their own, after their image.
    struct Row {
        QString type;
        int width, height, components, bits;
        QString number;
    };
    std::vector<Row> rows;
    for (const QString& line : listing) {
        // Columns are padded with blanks, so they are first reduced to single spaces. The fields
        // used are 1 number, 2 type, 3 width, 4 height, 6 components and 7 bits; 0 is the page and
        // 5 the colour.
        const QStringList f = line.simplified().split(' ');
        ASSERT_GE(f.size(), 9);
        rows.push_back({f[2], f[3].toInt(), f[4].toInt(), f[6].toInt(), f[7].toInt(), f[1]});
    }
    // Mask and smask entries are dropped, since the importer merges masks into their image. What
    // remains lines up one to one with the layers, and the loop below relies on that.
    std::vector<Row> images;
    for (const Row& row : rows)
        if (row.type == QLatin1String("image") || row.type == QLatin1String("stencil"))
            images.push_back(row);
    ASSERT_EQ(images.size(), layers.size());
    // Lossless images whose pixels pdfimages writes as they are stored.
    const QStringList lossless{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("14")};
    for (size_t i = 0; i < layers.size(); ++i) {
        const Row& row = images[i];
        SCOPED_TRACE(QStringLiteral("image %1").arg(row.number).toStdString());
        const platform::Bitmap bitmap = bitmapOf(layers[i]);
        ASSERT_FALSE(bitmap.isNull());
        EXPECT_EQ(bitmap.width(), row.width);
        EXPECT_EQ(bitmap.height(), row.height);
        // row.number is the number pdfimages gave, which also counts mask entries, so it can run
        // ahead of the layer's index i. File names pad it to three digits.
        if (lossless.contains(row.number)) {
            const auto png = platform::readImageFile(dir.filePath(QStringLiteral("png-%1.png").arg(row.number, 3, '0')));
            ASSERT_TRUE(png);
            for (int y = 0; y < bitmap.height(); ++y)
                for (int x = 0; x < bitmap.width(); ++x)
                    EXPECT_EQ(bitmap.pixelRGBA8(x, y), png->bitmap.pixelRGBA8(x, y)) << x << ", " << y;
        }
    }
    // Components and bits as the importer reads them from the dictionaries.
    const QStringList names{"RGB", "Grey", "Indexed", "Stencil", "Soft", "Keyed", "JPEG", "Explicit", "ICC", "CMYK",
                            "Grey16", "Grey4"};
    // The names stand in the order in which the page draws them, so names[i] belongs to images[i].
    // There are twelve names for thirteen layers; the last layer isn't looked up by name.
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        auto stream = content->XObjectForName(names[i]).objectAs<DLPDFStream>();
        ASSERT_TRUE(stream);
        const platform::ValueDictionary& dictionary = stream->dictionary();
        const bool mask = dictionary.value(QStringLiteral("ImageMask")).toBool();
        const auto space = content->colorSpaceFromObject(dictionary.value(QStringLiteral("ColorSpace")));
        // A stencil has no colour space of its own and is one component of one bit by definition,
        // so those numbers are used in place of its entries.
        EXPECT_EQ(mask ? 1 : (space ? space->numberOfComponents() : 0), images[size_t(i)].components);
        EXPECT_EQ(mask ? 1 : int(dictionary.value(QStringLiteral("BitsPerComponent")).toInteger()), images[size_t(i)].bits);
    }
    // The JPEG keeps exactly the bytes pdfimages extracts.
    QFile jpeg(dir.filePath(QStringLiteral("j-007.jpg")));
    // Number 007 is layer 6: the soft mask of the image before it is listed as an entry of its
    // own, number 5, and moves the later numbers up by one.
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    EXPECT_EQ(layers[6]->JPEGData(), jpeg.readAll());
    // Of all the layers only the plain JPEG keeps its file bytes.
    for (size_t i = 0; i < layers.size(); ++i)
        EXPECT_EQ(bool(layers[i]->JPEGData()), i == 6) << i;

    // The soft mask's grey is the image's alpha; the colour key hides the near-white.
    const auto smask = platform::readImageFile(dir.filePath(QStringLiteral("png-005.png")));
    // Entry 5 is the mask that belongs to layer 4. It was written as a grey picture, so its red
    // channel alone gives the mask value to compare with the alpha.
    ASSERT_TRUE(smask);
    const platform::Bitmap soft = bitmapOf(layers[4]);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(soft.pixelRGBA8(x, 1).a, smask->bitmap.pixelRGBA8(x, 1).r) << x;
    const platform::Bitmap keyed = bitmapOf(layers[5]);
    EXPECT_EQ(keyed.pixelRGBA8(0, 0).a, 0);
    EXPECT_EQ(keyed.pixelRGBA8(1, 0).a, 255);
    EXPECT_EQ(keyed.pixelRGBA8(2, 0).a, 0);
    EXPECT_EQ(keyed.pixelRGBA8(0, 1).a, 255);
    // Masks paint where their samples are 0, as poppler renders them: the
    // explicit mask's even columns, the stencil's every third column hidden.
    const platform::Bitmap explicitMask = bitmapOf(layers[7]);
    const platform::Bitmap stencil = bitmapOf(layers[3]);
    // x % 2 is 0 for columns 0 and 2, which are painted; 1 and 3 are hidden.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(explicitMask.pixelRGBA8(x, 0).a, x % 2 ? 0 : 255) << x;
    // Here the remainder 0 marks the hidden columns: 0, 3, 6 and 9.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(stencil.pixelRGBA8(x, 0).a, x % 3 ? 255 : 0) << x;
}
