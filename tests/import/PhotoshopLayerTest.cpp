/*
 * Checks how a Photoshop channel decodes its sample bytes and how a layer turns its channels,
 * rectangle and mask into a picture. Small helpers build channels and layers straight from bytes
 * and numbers, so no PSD file is involved and a test sets just the fields it is about. The channel
 * tests feed row counts and packed runs through a DLData reader and look both at the samples and
 * at where the reader stops. The layer tests fill in channels, masks and blocks before they first
 * ask for the picture, because a layer makes it once and then hands out the same one.
 */
#include "import/DLData.h"
#include "import/DLImportLimits.h"
#include "import/photoshop/DLPhotoshopChannel.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"
#include "import/photoshop/DLPhotoshopLayer.h"

#include "support/PSDWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The bytes start at the row counts, while the length given to the channel is 2 larger, since a
// channel's length in a PSD also counts its two-byte compression code. `position` receives the
// reader's offset after the last row; when decoding throws, it is left as it was.
QByteArray decodePSDRunLength(const QByteArray& bytes, std::int64_t height, std::int64_t width,
                           std::uint64_t* position = nullptr)
{
    DLData data(bytes);
    auto channel = DLPhotoshopChannel::channelWithID(0, std::uint64_t(bytes.size()) + 2);
    channel->loadFromRLEData(data, height, width);
    if (position)
        *position = data.position();
    return channel->rawData();
}

// Takes one byte per pixel, row by row. The samples may be fewer than the layer's area, which
// several tests below use on purpose.
std::shared_ptr<DLPhotoshopChannel> rawPSDChannel(std::int64_t id, const QByteArray& samples)
{
    auto channel = DLPhotoshopChannel::channelWithID(id, std::uint64_t(samples.size()) + 2);
    channel->loadFromRawData(samples);
    return channel;
}

// The arguments run left, top, right, bottom, but DLPhotoshopDimensions holds top, left, bottom,
// right, so they are reordered here. Code that sets maskDimensions directly has to use the second
// order.
std::shared_ptr<DLPhotoshopLayer> psdLayerAt(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    auto layer = DLPhotoshopLayer::layerWithDocumentSize({100, 100});
    layer->dimensions = {top, left, bottom, right};
    return layer;
}

// Needs a layer with an area: an empty one has a picture without representations, and front() on
// that list is undefined.
platform::RGBA8 psdLayerPixel(DLPhotoshopLayer& layer, int x, int y)
{
    const auto image = layer.image();
    return image->representations().front().bitmap.pixelRGBA8(x, y);
}

} // namespace

TEST(PhotoshopChannel, RunLengthRows)
{
    struct Case {
        const char* what;
        const char* hex; // row counts, then the rows
        std::int64_t height, width;
        QByteArray expected;
        std::uint64_t consumed;
    };
    // The two-byte counts of all rows come first, then the rows. A header byte from 81 to FF
    // repeats the next byte 257 minus header times, so FE07 gives 07 three times; 00 to 7F copies
    // header plus one bytes. Output is one continuous buffer: in the short row case FF07 yields 07
    // 07, FE08 follows directly with 08 08 08, and the last byte stays 0. In the case of the run
    // reading past its count, 01 0102 takes three bytes although the count says 1, so the next row
    // starts at offset 7 and ends at 9.
    const Case cases[] = {
        {"repeat run", "0002 FE07", 1, 3, QByteArray::fromHex("070707"), 4},
        {"literal run", "0004 02010203", 1, 3, QByteArray::fromHex("010203"), 6},
        {"80 between runs is skipped", "0005 0001 80 FF02", 1, 3, QByteArray::fromHex("010202"), 7},
        {"two rows", "0002 0002 FE07 FE08", 2, 3, QByteArray::fromHex("070707080808"), 8},
        {"a short row shifts the next one up", "0002 0002 FF07 FE08", 2, 3, QByteArray::fromHex("070708080800"), 8},
        {"a long row is cut at the end of the output", "0002 0002 FE07 FD08", 2, 3,
         QByteArray::fromHex("070707080808"), 8},
        {"a run reading past its count moves the next row", "0001 0002 01 0102 FE09", 2, 2,
         QByteArray::fromHex("01020909"), 9},
        {"128-byte repeat", "0002 817F", 1, 130, QByteArray(128, 0x7F) + QByteArray(2, 0), 4},
        {"negative extent counts as 0", "", -2, 3, QByteArray(), 0},
        {"zero rows", "", 0, 5, QByteArray(), 0},
    };
    for (const Case& c : cases) {
        std::uint64_t position = 0;
        EXPECT_EQ(decodePSDRunLength(QByteArray::fromHex(c.hex), c.height, c.width, &position), c.expected) << c.what;
        EXPECT_EQ(position, c.consumed) << c.what;
    }
}

TEST(PhotoshopChannel, RunLengthMatchesTheWriterOnRandomRows)
{
    // The generator is seeded with a constant and mt19937's sequence is fixed by the standard, so
    // a failing round number names the same rows on each run.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        const int width = 1 + int(random() % 300);
        const int height = 1 + int(random() % 20);
        QByteArray samples(width * height, '\0');
        for (int i = 0; i < samples.size();) {
            const int run = 1 + int(random() % 40);
            // Odd rounds draw from three values, so neighbouring runs often join into longer ones;
            // even rounds draw from all 256. About a quarter of the samples are then replaced by
            // noise, which breaks the runs up and brings in literals.
            const char value = char(random() % (round % 2 ? 3 : 256));
            for (int k = 0; k < run && i < samples.size(); ++k, ++i)
                samples[i] = random() % 4 ? value : char(random());
        }
        const QByteArray packed = psdwriter::packBitsRows(samples, width, height);
        std::uint64_t position = 0;
        EXPECT_EQ(decodePSDRunLength(packed, height, width, &position), samples) << "round " << round;
        EXPECT_EQ(position, std::uint64_t(packed.size())) << "round " << round;
    }
}

TEST(PhotoshopChannel, RunLengthRefusesWhatTheDataLacks)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::int64_t height, width;
    };
    // In the literal case header 05 asks for six bytes and one is left; in the row count case 0010
    // announces 16 bytes and two follow. The bytes of the last case decode well at width 3 in the
    // test above, so there the side of 30001 alone causes the refusal.
    const Case cases[] = {
        {"row counts cut", QByteArray::fromHex("0002"), 2, 3},
        {"literal past the end", QByteArray::fromHex("0004 0501"), 1, 6},
        {"repeat without its byte", QByteArray::fromHex("0001 FE"), 1, 3},
        {"row count beyond the data", QByteArray::fromHex("0010 FE07"), 1, 3},
        {"side beyond the limit", QByteArray::fromHex("0002 FE07"), 1, 30001},
    };
    for (const Case& c : cases)
        EXPECT_THROW(decodePSDRunLength(QByteArray(c.bytes.constData(), c.bytes.size()), c.height, c.width), DLDataError)
            << c.what;
}

TEST(PhotoshopChannel, IdentifierNames)
{
    // Ids 0 to 2 are the colour planes and the negative ones the transparency and masks. An id
    // outside the table, such as 5, still gets a name instead of failing.
    const std::pair<std::int64_t, const char*> names[] = {
        {0, "red channel"},
        {1, "green channel"},
        {2, "blue channel"},
        {-1, "transparency mask"},
        {-2, "user supplied layer mask"},
        {-3, "real user supplied layer mask"},
        {5, "undefined channel name"},
    };
    for (const auto& [id, name] : names)
        EXPECT_EQ(DLPhotoshopChannel::channelWithID(id, 2)->channelIDName(), QString::fromLatin1(name));
}

TEST(PhotoshopLayer, Geometry)
{
    struct Case {
        const char* what;
        std::int64_t left, top, right, bottom;
        std::int64_t width, height;
        platform::Rect bounds;
    };
    // A reversed side counts as 0 rather than as a negative length, and the origin stays at left
    // and top: from 30 to 10 the width is 0, not -20, and the bounds still start at x 30.
    const Case cases[] = {
        {"plain", 10, 20, 30, 25, 20, 5, {10, 20, 20, 5}},
        {"right before left", 30, 20, 10, 25, 0, 5, {30, 20, 0, 5}},
        {"bottom above top", 10, 25, 30, 20, 20, 0, {10, 25, 20, 0}},
    };
    for (const Case& c : cases) {
        auto layer = psdLayerAt(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(layer->width(), c.width) << c.what;
        EXPECT_EQ(layer->height(), c.height) << c.what;
        EXPECT_EQ(layer->bounds(), c.bounds) << c.what;
    }
    auto fresh = DLPhotoshopLayer::layerWithDocumentSize({100, 50});
    EXPECT_EQ(fresh->name, QString());
    EXPECT_TRUE(fresh->isFillEnabled);
    EXPECT_EQ(fresh->documentSize(), (platform::Size{100, 50}));
}

TEST(PhotoshopLayer, ImageFromChannels)
{
    auto opaque = psdLayerAt(0, 0, 2, 1);
    // The blue plane has one sample for two pixels, so the second pixel has to take 0 for blue
    // instead of reading past the plane. Without a channel -1 the bitmap has no alpha and reads as
    // 255.
    opaque->channels = {rawPSDChannel(0, "\x10\x20"), rawPSDChannel(1, "\x30\x40"), rawPSDChannel(2, "\x50")};
    const auto image = opaque->image();
    ASSERT_EQ(image->representations().size(), 1u);
    const platform::Bitmap& bitmap = image->representations().front().bitmap;
    EXPECT_FALSE(bitmap.hasAlpha());
    EXPECT_EQ(image->size(), (platform::Size{2, 1}));
    EXPECT_EQ(bitmap.pixelRGBA8(0, 0), (platform::RGBA8{0x10, 0x30, 0x50, 255}));
    EXPECT_EQ(bitmap.pixelRGBA8(1, 0), (platform::RGBA8{0x20, 0x40, 0, 255})) << "a short plane reads 0";
    EXPECT_EQ(opaque->image(), image) << "made once";

    auto withAlpha = psdLayerAt(0, 0, 1, 1);
    // Channel samples are straight, while the bitmap holds premultiplied ones: under alpha 0x80
    // red 0xFF becomes 0x80 and blue 0x80 becomes about 0x40. The literal "\x00" gives an empty
    // QByteArray, since the constructor stops at the NUL, so green's 0 comes from the rule for
    // short planes.
    withAlpha->channels = {rawPSDChannel(0, "\xFF"), rawPSDChannel(1, "\x00"), rawPSDChannel(2, "\x80"), rawPSDChannel(-1, "\x80")};
    const platform::Bitmap alphaBitmap = withAlpha->image()->representations().front().bitmap;
    EXPECT_TRUE(alphaBitmap.hasAlpha());
    EXPECT_EQ(alphaBitmap.pixelPremultiplied(0, 0), platform::Bitmap::premultiply({0xFF, 0, 0x80, 0x80}));

    // The capture has to exist before the picture is made, since the line about channel -3 is
    // logged while the channels are gone through.
    testsupport::LogCapture log;
    auto other = psdLayerAt(0, 0, 1, 1);
    other->channels = {rawPSDChannel(0, "\x01"), rawPSDChannel(-3, "\x00"), rawPSDChannel(0, "\x09")};
    EXPECT_EQ(psdLayerPixel(*other, 0, 0).r, 9) << "the later of two channels counts";
    EXPECT_TRUE(log.lines.contains(QStringLiteral("other channel -3")));

    // Zero width, right before left, and bottom above top. The channel does hold a sample, so it
    // is the rectangle that makes the picture empty; the caller still gets an image object, of
    // size 0 × 0.
    for (auto empty : {psdLayerAt(5, 5, 5, 9), psdLayerAt(9, 5, 5, 9), psdLayerAt(0, 9, 4, 5)}) {
        empty->channels = {rawPSDChannel(0, "\x01")};
        EXPECT_EQ(empty->image()->size(), (platform::Size{0, 0}));
        EXPECT_TRUE(empty->image()->representations().empty());
    }
}

TEST(PhotoshopLayer, UserMaskScalesTransparency)
{
    // The mask rectangle is in document coordinates, in the order top, left, bottom, right. {0, 2,
    // 1, 6} covers x 2 to 5, so its first two samples fall on the layer's x 2 and 3, and x 0 and
    // 1, outside the mask, keep 255. With `transparency` false, expectedAlpha is not looked at.
    struct Case {
        const char* what;
        DLPhotoshopDimensions mask;
        QByteArray maskBytes;
        QByteArray expectedAlpha; // the layer's 4 × 1 pixels
        bool transparency = true;
    };
    // The layer covers x 0…3 of row 0.
    const Case cases[] = {
        {"255 under 128 gives 128", {0, 0, 1, 4}, QByteArray(4, char(128)), QByteArray(4, char(128))},
        {"half-overlapping mask masks its half", {0, 2, 1, 6}, QByteArray(4, char(0)),
         QByteArray::fromHex("FFFF0000")},
        {"mask data shorter than its rectangle reads 0", {0, 0, 1, 4}, QByteArray::fromHex("FF80"),
         QByteArray::fromHex("FF800000")},
        {"mask with a negative extent masks nothing", {0, 4, 1, 0}, QByteArray(), QByteArray(4, char(255))},
        {"no transparency channel: the mask changes nothing", {0, 0, 1, 4}, QByteArray(4, char(0)), QByteArray(),
         false},
    };
    for (const Case& c : cases) {
        auto layer = psdLayerAt(0, 0, 4, 1);
        layer->maskDimensions = c.mask;
        layer->channels = {rawPSDChannel(0, QByteArray(4, char(255))), rawPSDChannel(1, QByteArray(4, char(255))),
                           rawPSDChannel(2, QByteArray(4, char(255))), rawPSDChannel(-2, c.maskBytes)};
        // Here the transparency channel follows the mask channel, while `partial` below has them
        // the other way round, so the result must not depend on which comes first.
        if (c.transparency)
            layer->channels.push_back(rawPSDChannel(-1, QByteArray(4, char(255))));
        const platform::Bitmap bitmap = layer->image()->representations().front().bitmap;
        EXPECT_EQ(bitmap.hasAlpha(), c.transparency) << c.what;
        for (int x = 0; x < 4; ++x) {
            const unsigned expected = c.transparency ? std::uint8_t(c.expectedAlpha[x]) : 255u;
            // The top byte of a premultiplied pixel is its alpha.
            EXPECT_EQ(bitmap.pixelPremultiplied(x, 0) >> 24, expected) << c.what << " x " << x;
        }
    }

    auto partial = psdLayerAt(0, 0, 1, 1);
    partial->maskDimensions = {0, 0, 1, 1};
    partial->channels = {rawPSDChannel(0, "\x10"), rawPSDChannel(-1, QByteArray(1, char(200))),
                         rawPSDChannel(-2, QByteArray(1, char(100)))};
    // 200 × 100 / 255 is 78.4, which becomes 78.
    EXPECT_EQ(psdLayerPixel(*partial, 0, 0).a, 78) << "200 under 100";
}

TEST(PhotoshopLayer, KindTests)
{
    // Stands in the form the layer reads a parsed divider block in: a dictionary with the number
    // under "type".
    const auto dictionary = [](std::uint64_t type) {
        platform::ValueDictionary d;
        d.insert(QStringLiteral("type"), qint64(type));
        return platform::Value(d);
    };
    auto divider = psdLayerAt(0, 0, 1, 1);
    EXPECT_EQ(divider->sectionDividerType(), 0u);
    EXPECT_FALSE(divider->isSectionDivider());
    // Type 1 opens a group and type 3 is the marker that bounds one; a layer without either block
    // answers 0. Both blocks are then present together, with different types, to show which one is
    // read.
    divider->additionalInformation.insert(QStringLiteral("lsct"), dictionary(1));
    EXPECT_EQ(divider->sectionDividerType(), 1u);
    divider->additionalInformation.insert(QStringLiteral("lsdk"), dictionary(3));
    EXPECT_EQ(divider->sectionDividerType(), 3u) << "lsdk wins over lsct";
    EXPECT_TRUE(divider->isSectionDivider());

    auto gradient = psdLayerAt(0, 0, 1, 1);
    gradient->additionalInformation.insert(QStringLiteral("GdFl"), std::make_shared<DLPhotoshopDescriptor>());
    EXPECT_TRUE(gradient->isFilledByGradient());
    EXPECT_FALSE(gradient->isFilledByRaster());
    // Turning the fill off does not make the layer a raster one: the block is still there, so both
    // questions answer no.
    gradient->isFillEnabled = false;
    EXPECT_FALSE(gradient->isFilledByGradient());
    EXPECT_FALSE(gradient->isFilledByRaster());

    auto plain = psdLayerAt(0, 0, 1, 1);
    EXPECT_TRUE(plain->isFilledByRaster());
    EXPECT_TRUE(plain->isVisible());
    // Bit 2 of the flags means hidden, so visible is the state with the bit clear.
    plain->flags = 2;
    EXPECT_FALSE(plain->isVisible());
    // An empty dictionary is enough: the key's presence decides the kind, not what the block
    // holds.
    plain->additionalInformation.insert(QStringLiteral("TySh"), platform::ValueDictionary());
    EXPECT_TRUE(plain->isTextLayer());
    EXPECT_FALSE(plain->isFilledByRaster());
    plain->additionalInformation.insert(QStringLiteral("vmsk"), platform::ValueDictionary());
    EXPECT_TRUE(plain->containsVectorMask());
    for (const char* key : {"SoCo", "PtFl"}) {
        auto filled = psdLayerAt(0, 0, 1, 1);
        filled->additionalInformation.insert(QString::fromLatin1(key), std::make_shared<DLPhotoshopDescriptor>());
        EXPECT_EQ(filled->isFilledByColor(), QByteArray(key) == "SoCo") << key;
        EXPECT_EQ(filled->isFilledByPattern(), QByteArray(key) == "PtFl") << key;
        EXPECT_FALSE(filled->isFilledByRaster()) << key;
    }
}
