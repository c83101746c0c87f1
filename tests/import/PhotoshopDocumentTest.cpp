/*
 * Tests the Photoshop document reader by building small files in memory, reading them back and
 * comparing layers, channels, masks, paths, patterns and log lines with values worked out by hand.
 * A test fills in the writer's structures, turns them into bytes, in some cases damages those
 * bytes, and hands them to the reader. Two outcomes of bad input are kept apart: a document that
 * reports itself not valid, and a DLDataError thrown out of the constructor. Tests that change the
 * import limits alter a static setting that later tests share, so they save it first and put it
 * back.
 */
#include "import/DLData.h"
#include "import/DLImportLimits.h"
#include "import/photoshop/DLPhotoshopDocument.h"

#include "support/PSDWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include <zlib.h>

using psdwriter::Channel;
using psdwriter::Document;
using psdwriter::Layer;

namespace {

// A layer of w × h pixels at (left, top) with flat red, green and blue planes.
Layer flatPSDLayer(const QByteArray& name, int left, int top, int w, int h, unsigned compression = 1)
{
    // The rectangle is kept as edges, so right and bottom are one past the last pixel. Tests that
    // need other channels overwrite or replace the three made here.
    Layer layer;
    layer.left = left;
    layer.top = top;
    layer.right = left + w;
    layer.bottom = top + h;
    layer.name = name;
    for (std::int16_t id = 0; id < 3; ++id) {
        Channel channel;
        channel.id = id;
        // The planes hold 40, 80 and 120, so a swapped channel shows up as a wrong value. All
        // three are below 128 and read the same whether char is signed or not.
        channel.samples = QByteArray(qsizetype(w) * h, char(40 * (id + 1)));
        channel.compression = compression;
        layer.channels.push_back(channel);
    }
    return layer;
}

// Wraps layers in a document of 20 × 10 pixels unless told otherwise. The path bounds and the size
// of the composite image expected further down depend on these defaults.
Document psdDocumentOf(std::vector<Layer> layers, std::uint32_t width = 20, std::uint32_t height = 10)
{
    Document doc;
    doc.width = width;
    doc.height = height;
    doc.layers = std::move(layers);
    return doc;
}

// The document is held by pointer and kept together with the lines logged while it was read, so a
// test can check a refusal and its message side by side.
struct PSDReadResult {
    std::unique_ptr<DLPhotoshopDocument> document;
    QStringList log;
};

// Reads the bytes while a log capture is alive and copies its lines out before the capture ends. A
// DLDataError from the constructor passes through to the caller, in which case there is no result
// and no log to inspect.
PSDReadResult readPSDDocument(const QByteArray& bytes)
{
    testsupport::LogCapture log;
    PSDReadResult result;
    result.document = std::make_unique<DLPhotoshopDocument>(bytes);
    result.log = log.lines;
    return result;
}

// Big-endian 16-bit samples.
QByteArray psdWords(std::initializer_list<unsigned> values)
{
    psdwriter::Bytes b;
    for (unsigned v : values)
        b.u16(v);
    return b.data;
}

// Big-endian 32-bit float samples.
QByteArray psdFloats(std::initializer_list<float> values)
{
    psdwriter::Bytes b;
    for (float v : values) {
        // The float's bits are copied into an integer first, so that the writer can put them out
        // in big-endian order whatever the byte order of the machine. 1.0 becomes 3F 80 00 00.
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        b.u32(bits);
    }
    return b.data;
}

QByteArray zlibCompressed(const QByteArray& bytes)
{
    // compressBound gives the largest size the output can need. compress2 takes that as the room
    // available and overwrites it with the length actually used, which the resize below then cuts
    // the buffer to.
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
              uLong(bytes.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

// Rows of `width` samples of `sampleBytes` bytes as "ZIP with prediction"
// stores them: differences of bytes, of 16-bit words, or, for 32 bits, of
// the bytes of the row split into planes (all first bytes, then all second
// bytes …).
QByteArray psdPredicted(const QByteArray& stored, int width, int height, int sampleBytes)
{
    // The copy only provides a buffer of the right size. Calling data() on it detaches it from the
    // input, so the differences are taken from the untouched samples and not from values already
    // replaced.
    QByteArray out = stored;
    const int rowBytes = width * sampleBytes;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(stored.constData()) + y * rowBytes;
        auto* target = reinterpret_cast<std::uint8_t*>(out.data()) + y * rowBytes;
        if (sampleBytes == 2) {
            for (int x = width - 1; x >= 0; --x) {
                // Works on whole big-endian words so that a borrow passes from the low byte to the
                // high one. For 0x7FC0 followed by 0x8040 the stored difference is 0x0080, while
                // separate byte differences would give 0x0180. The first word of a row is stored
                // as it is, and the mask wraps negative results to 16 bits.
                const unsigned value = (unsigned(row[2 * x]) << 8) | row[2 * x + 1];
                const unsigned before = x ? (unsigned(row[2 * x - 2]) << 8) | row[2 * x - 1] : 0;
                const unsigned difference = (value - before) & 0xFFFF;
                target[2 * x] = std::uint8_t(difference >> 8);
                target[2 * x + 1] = std::uint8_t(difference);
            }
            continue;
        }
        // Handles 8-bit and 32-bit rows alike. With one byte per sample there is a single plane
        // equal to the row, and the result is plain byte differences.
        std::vector<std::uint8_t> planes(static_cast<std::size_t>(rowBytes));
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < sampleBytes; ++k)
                planes[std::size_t(k * width + x)] = row[x * sampleBytes + k];
        // The differences run through the whole row of planes without restarting at a plane's
        // edge. For 0.0 and 1.0 the planes are 00 3F, 00 80, 00 00, 00 00, which become 00 3F C1
        // 80 80 00 00 00.
        for (int i = rowBytes - 1; i >= 0; --i)
            target[i] = std::uint8_t(planes[std::size_t(i)] - (i ? planes[std::size_t(i - 1)] : 0));
    }
    return out;
}

// A path resource: the fill rule record, one open subpath of two knots.
QByteArray twoKnotPSDPath()
{
    psdwriter::Bytes b;
    // Each record takes 26 bytes: a two-byte selector and 24 bytes of content. The zeros fill the
    // first two records up to that size, and a test relies on it when it drops the first record
    // with mid(26).
    b.u16(6).zeros(24).u16(3).u16(2).zeros(22);
    // Each knot has three points, here all equal, with two coordinates each. They are fixed-point
    // numbers with 24 fractional bits, so 0x00800000 is 0.5: the path goes from the corner at (0,
    // 0) to the middle of the document.
    for (int i = 0; i < 2; ++i) {
        b.u16(2);
        for (int p = 0; p < 3; ++p)
            b.u32(i ? 0x00800000 : 0).u32(i ? 0x00800000 : 0);
    }
    return b.data;
}

} // namespace

TEST(PhotoshopDocument, HeaderRefusals)
{
    // A case damages the file in one of two ways: `change` edits the document before it is
    // written, `patch` edits the finished bytes for things set by position. `rgb` is what isRGB()
    // must say afterwards: true for the cases refused at a point after the colour mode has been
    // accepted.
    struct Case {
        const char* what;
        std::function<void(Document&)> change;
        std::function<void(QByteArray&)> patch;
        bool rgb;
        const char* log;
    };
    // The patched positions follow from the layout: the signature is bytes 0 to 3, the version 4
    // and 5, the reserved bytes 6 to 11, and the header ends at 26. Two four-byte lengths follow,
    // for the colour mode data and the image resources, so byte 34 starts the signature of the
    // first resource.
    const Case cases[] = {
        {"version 2", [](Document& d) { d.version = 2; }, nullptr, false, "bad version"},
        {"greyscale", [](Document& d) { d.colorMode = 1; }, nullptr, false, "image is not in RGB mode, but in mode: 1"},
        {"CMYK", [](Document& d) { d.colorMode = 4; }, nullptr, false, "image is not in RGB mode, but in mode: 4"},
        {"signature", nullptr, [](QByteArray& b) { b[3] = 'X'; }, false, "bad signature"},
        {"reserved word", nullptr, [](QByteArray& b) { b[9] = 1; }, false, "reserved is not 0"},
        {"colour mode data of 4 bytes", [](Document& d) { d.colorModeData = QByteArray(4, '\0'); }, nullptr, true,
         "probably invalid color mode"},
        {"image resource without 8BIM", nullptr, [](QByteArray& b) { b[34] = 'X'; }, true,
         "wrong image resource block signature"},
        {"depth 7", [](Document& d) { d.depth = 7; }, nullptr, true, "unsupported depth of 7 bits per channel"},
        {"depth 1 (bitmap documents only)", [](Document& d) { d.depth = 1; }, nullptr, true,
         "unsupported depth of 1 bits per channel"},
        {"depth 64", [](Document& d) { d.depth = 64; }, nullptr, true, "unsupported depth of 64 bits per channel"},
    };
    for (const Case& c : cases) {
        Document doc = psdDocumentOf({flatPSDLayer("A", 0, 0, 2, 2)});
        // Without a resource there would be no resource signature at byte 34 for the patch above
        // to spoil.
        doc.resources.push_back({1000, "", QByteArray(2, '\0')});
        if (c.change)
            c.change(doc);
        QByteArray bytes = psdwriter::writeDocument(doc);
        if (c.patch)
            c.patch(bytes);
        const PSDReadResult r = readPSDDocument(bytes);
        EXPECT_FALSE(r.document->isValid()) << c.what;
        EXPECT_EQ(r.document->isRGB(), c.rgb) << c.what;
        EXPECT_TRUE(r.log.contains(QString::fromLatin1(c.log))) << c.what << ": " << r.log.join('|').toStdString();
        // The file does contain a layer, so an empty list shows that a refused document exposes
        // none of its content.
        EXPECT_TRUE(r.document->layers().empty()) << c.what;
    }
}

TEST(PhotoshopDocument, ReadsHeaderAndLayers)
{
    // The two layers differ in position, size and compression, and the lower one also sets
    // opacity, clipping, flags and blend mode, so that values read from the wrong record would not
    // match.
    Layer bottom = flatPSDLayer("Bottom", 1, 2, 4, 3);
    bottom.opacity = 128;
    bottom.clipping = 1;
    // Bit 1 of the flags marks a hidden layer, which is why isVisible() is expected to be false
    // below.
    bottom.flags = 2;
    bottom.blendModeKey = "mul ";
    Layer top = flatPSDLayer("Top", 0, 0, 2, 2, 0);
    const PSDReadResult r = readPSDDocument(psdwriter::writeDocument(psdDocumentOf({bottom, top})));
    ASSERT_TRUE(r.document->isValid()) << r.log.join('|').toStdString();
    EXPECT_TRUE(r.document->isRGB());
    EXPECT_EQ(r.document->size(), (platform::Size{20, 10}));
    const platform::ValueDictionary& p = r.document->properties();
    EXPECT_EQ(p.value(QStringLiteral("number_channels")).toInteger(), 3);
    EXPECT_EQ(p.value(QStringLiteral("depth")).toInteger(), 8);
    EXPECT_EQ(p.value(QStringLiteral("color_mode")).toInteger(), 3);
    EXPECT_EQ(p.value(QStringLiteral("layer count")).toInteger(), 2);
    ASSERT_EQ(r.document->layers().size(), 2u);
    const DLPhotoshopLayer& first = *r.document->layers()[0];
    EXPECT_EQ(first.name, QStringLiteral("Bottom"));
    // The file stores edges, while bounds() gives origin and size: left 1, top 2, right 5 and
    // bottom 5 come back as 1, 2, 4, 3.
    EXPECT_EQ(first.bounds(), (platform::Rect{1, 2, 4, 3}));
    EXPECT_EQ(first.blendModeKey, QStringLiteral("mul "));
    EXPECT_EQ(first.opacity, 128u);
    EXPECT_EQ(first.clipping, 1u);
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(first.documentSize(), (platform::Size{20, 10}));
    ASSERT_EQ(first.channels.size(), 3u);
    EXPECT_EQ(first.channels[1]->compression(), 1u);
    // 4 × 3 pixels give 12 samples after the run-length rows are unpacked. The other layer is
    // stored raw and gives its 4 samples directly.
    EXPECT_EQ(first.channels[1]->rawData(), QByteArray(12, char(80)));
    EXPECT_EQ(first.channels[0]->blendingDestination, (DLPhotoshopBlendRange{0, 0, 255, 255}));
    EXPECT_EQ(first.grayBlendingSource, (DLPhotoshopBlendRange{0, 0, 255, 255}));
    const DLPhotoshopLayer& second = *r.document->layers()[1];
    EXPECT_EQ(second.channels[2]->compression(), 0u);
    EXPECT_EQ(second.channels[2]->rawData(), QByteArray(4, char(120)));
    auto image = r.document->layers()[1]->image();
    // The layer has no transparency channel, so the image is expected to be opaque, with alpha
    // 255.
    EXPECT_EQ(image->representations().front().bitmap.pixelRGBA8(1, 1), (platform::RGBA8{40, 80, 120, 255}));
    EXPECT_EQ(r.document->compositeImage(), nullptr);
}

TEST(PhotoshopDocument, LayerSectionEdgeCases)
{
    {
        Document doc = psdDocumentOf({});
        doc.layerSection = false;
        const PSDReadResult r = readPSDDocument(psdwriter::writeDocument(doc));
        EXPECT_TRUE(r.document->isValid());
        EXPECT_TRUE(r.document->layers().empty());
        // With no layer section the property is absent, not zero, so a caller has to allow for the
        // missing key.
        EXPECT_FALSE(r.document->properties().contains(QStringLiteral("layer count")));
    }
    {
        Document doc = psdDocumentOf({flatPSDLayer("A", 0, 0, 1, 1), flatPSDLayer("B", 0, 0, 1, 1), flatPSDLayer("C", 0, 0, 1, 1)});
        // The sign of the stored count is a flag and not part of the number. Three layers written
        // as -3 must still be read as three, and the property must show the positive count.
        doc.negativeLayerCount = true;
        const PSDReadResult r = readPSDDocument(psdwriter::writeDocument(doc));
        EXPECT_TRUE(r.document->isValid());
        EXPECT_EQ(r.document->layers().size(), 3u);
        EXPECT_EQ(r.document->properties().value(QStringLiteral("layer count")).toInteger(), 3);
    }
}

TEST(PhotoshopDocument, LayerMasks)
{
    struct Case {
        const char* what;
        int size;
        bool valid;
    };
    // 20 bytes hold the rectangle (16), default colour, flags and two bytes of padding. 36 bytes
    // hold the same first 18 and then a second set of flags, background and rectangle. A size of
    // 28 fits neither form, and the document is refused.
    const Case cases[] = {{"20 bytes", 20, true}, {"36 bytes", 36, true}, {"28 bytes", 28, false}};
    for (const Case& c : cases) {
        Layer layer = flatPSDLayer("Masked", 0, 0, 4, 1);
        psdwriter::Mask mask;
        // The mask covers columns 2 and 3 of a layer four pixels wide, so the layer has columns
        // both outside and inside it. The second rectangle gets four distinct values to reveal
        // edges read in the wrong order.
        mask.top = 0;
        mask.left = 2;
        mask.bottom = 1;
        mask.right = 4;
        mask.defaultColor = 255;
        mask.flags = 1;
        mask.size = c.size;
        mask.realTop = 5;
        mask.realLeft = 6;
        mask.realBottom = 7;
        mask.realRight = 8;
        layer.mask = mask;
        layer.channels.push_back({-1, QByteArray(4, char(200)), 1, {}});
        layer.channels.push_back({-2, QByteArray(2, char(100)), 1, {}}); // run-length at the mask's 2 × 1
        const PSDReadResult r = readPSDDocument(psdwriter::writeDocument(psdDocumentOf({layer})));
        EXPECT_EQ(r.document->isValid(), c.valid) << c.what;
        // A refused document has no layers to index, so the checks below apply to the accepted
        // sizes alone.
        if (!c.valid)
            continue;
        const DLPhotoshopLayer& read = *r.document->layers()[0];
        EXPECT_EQ(read.maskDimensions, (DLPhotoshopDimensions{0, 2, 1, 4})) << c.what;
        EXPECT_EQ(read.maskDefaultColor, 255u) << c.what;
        EXPECT_EQ(read.maskFlags, 1u) << c.what;
        if (c.size == 36) {
            EXPECT_EQ(read.maskDimensions2, (DLPhotoshopDimensions{5, 6, 7, 8})) << c.what;
            EXPECT_EQ(read.maskRealUserBackground, 255u) << c.what;
        }
        // Index 4 is the mask channel, after three colours and the transparency. Its two samples
        // come from the mask's rectangle; the layer's own 4 × 1 size would call for four.
        EXPECT_EQ(read.channels[4]->rawData(), QByteArray(2, char(100))) << c.what << ": the mask's own size";
        const platform::Bitmap bitmap = r.document->layers()[0]->image()->representations().front().bitmap;
        // The top byte of the premultiplied pixel is its alpha. Column 0 lies outside the mask,
        // where the default colour 255 leaves the transparency of 200 as it is.
        EXPECT_EQ(bitmap.pixelPremultiplied(0, 0) >> 24, 200u) << c.what;
        // Inside the mask the two values multiply: 200 × 100 / 255 is 78.4, which gives 78.
        EXPECT_EQ(bitmap.pixelPremultiplied(3, 0) >> 24, 78u) << c.what;
    }
}

TEST(PhotoshopDocument, NamesAndUnicodeNames)
{
    Layer unnamed = flatPSDLayer("", 0, 0, 1, 1);
    Layer renamed = flatPSDLayer("", 0, 0, 1, 1);
    renamed.blocks.push_back(psdwriter::unicodeNameBlock(QStringLiteral("Ünïcode name")));
    // A Unicode name block without text must not erase the name from the layer record, so "Kept"
    // has to survive.
    Layer emptyUnicode = flatPSDLayer("Kept", 0, 0, 1, 1);
    emptyUnicode.blocks.push_back(psdwriter::unicodeNameBlock(QString()));
    Layer wrongSignature = flatPSDLayer("Old", 0, 0, 1, 1);
    psdwriter::TaggedBlock block = psdwriter::unicodeNameBlock(QStringLiteral("New"));
    block.signature = "";
    wrongSignature.blocks.push_back(block);
    const PSDReadResult r = readPSDDocument(psdwriter::writeDocument(psdDocumentOf({unnamed, renamed, emptyUnicode, wrongSignature})));
    ASSERT_TRUE(r.document->isValid()) << r.log.join('|').toStdString();
    EXPECT_EQ(r.document->layers()[0]->name, QStringLiteral("Unnamed layer"));
    EXPECT_EQ(r.document->layers()[1]->name, QStringLiteral("Ünïcode name"));
    EXPECT_EQ(r.document->layers()[2]->name, QStringLiteral("Kept"));
    EXPECT_EQ(r.document->layers()[3]->name, QStringLiteral("New")) << "dispatched by the bytes at its position";
    // The odd signature costs a single log line, and the block's name still replaces "Old".
    // Exactly one match also shows that the blocks of the other layers are read without this
    // message.
    EXPECT_EQ(r.log.filter(QStringLiteral("Additional Layer Information has wrong signature at position")).size(), 1);
}

TEST(PhotoshopDocument, PathResources)
{
    Document doc = psdDocumentOf({});
    doc.layerSection = false;
    // The identifiers sit on both sides of a boundary: 2000 and 2997 are taken as paths, 2998 is
    // not. The data for 1025 is a complete path followed by a second subpath without another fill
    // rule record, which makes four knots in all.
    doc.resources = {{2998, "Skipped", twoKnotPSDPath()}, {2000, "First", twoKnotPSDPath()},
                     {2997, "Last", twoKnotPSDPath()},    {2001, "", twoKnotPSDPath()},
                     {1025, "", twoKnotPSDPath() + twoKnotPSDPath().mid(26)}, {2999, "", QByteArray(3, 'x')}};
    const PSDReadResult r = readPSDDocument(psdwriter::writeDocument(doc));
    ASSERT_TRUE(r.document->isValid()) << r.log.join('|').toStdString();
    QStringList names;
    for (const auto& [name, path] : r.document->paths())
        names << name;
    EXPECT_EQ(names, (QStringList{"First", "Last", "Nameless path"}));
    const platform::BezierPath& first = r.document->paths().at(QStringLiteral("First"));
    EXPECT_EQ(first.elementCount(), 2);
    // The knots are at (0, 0) and (0.5, 0.5), measured from the top left. Scaled to 20 × 10 that
    // is 10 across and 5 down; in the path's upward y axis the points have y 10 and y 5, so the
    // bounds start at y 5.
    EXPECT_EQ(first.bounds(), (platform::Rect{0, 5, 10, 5})) << "fractions of the 20 × 10 document";
    // Both 2001 and 1025 end up under this key. Four elements instead of two show that the one
    // stored later in the file replaced the earlier one.
    EXPECT_EQ(r.document->paths().at(QStringLiteral("Nameless path")).elementCount(), 4) << "the later unnamed path";
    EXPECT_TRUE(r.log.contains(QStringLiteral("Name of clipping path")));
}

TEST(PhotoshopDocument, ChannelData)
{
    Layer layer = flatPSDLayer("Channels", 0, 0, 2, 2);
    layer.channels[0].data = QByteArray(); // only the compression code
    // An unknown compression code costs this channel its samples but does not invalidate the
    // document. The reader has to step over the four bytes by the channel's declared length, which
    // the two channels after it confirm.
    layer.channels[1].compression = 4;
    layer.channels[1].data = QByteArray(4, 'x');
    layer.channels.push_back({-3, QByteArray(4, char(9)), 0, {}});
    const PSDReadResult r = readPSDDocument(psdwriter::writeDocument(psdDocumentOf({layer})));
    ASSERT_TRUE(r.document->isValid());
    const DLPhotoshopLayer& read = *r.document->layers()[0];
    EXPECT_FALSE(read.channels[0]->hasRawData()) << "length 2";
    // The declared length includes the two-byte compression code, so a channel with no samples at
    // all has length 2 and not 0.
    EXPECT_EQ(read.channels[0]->length(), 2u);
    EXPECT_FALSE(read.channels[1]->hasRawData()) << "unknown compression";
    EXPECT_TRUE(r.log.contains(QStringLiteral("unimplemented compression")));
    EXPECT_EQ(read.channels[2]->rawData(), QByteArray(4, char(120))) << "framing kept after the unknown one";
    EXPECT_EQ(read.channels[3]->rawData(), QByteArray(4, char(9)));
}

// Channels compressed with zlib ("ZIP", and "ZIP with prediction", which
// tools other than Photoshop write for 8-bit layers too) give the samples a
// raw channel would; the plane bounds what a stream may inflate to.
TEST(PhotoshopDocument, ZipChannels)
{
    const int w = 5, h = 3;
    // The first row is 0, 11, 24, 32, 42. Its steps are uneven, so a decoder that skipped the
    // prediction, or applied it twice, would give other values.
    QByteArray samples; // rising along each row, so that the prediction matters
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            samples.append(char(10 * x + 50 * y + (x * x) % 7));
    // The loop stops before column 0, so each row begins with an absolute value. The first row
    // becomes 0, 11, 13, 8, 10. The casts to unsigned bytes keep samples above 127 from being
    // taken as negative.
    QByteArray differences = samples;
    for (int y = 0; y < h; ++y)
        for (int x = w - 1; x > 0; --x)
            differences[y * w + x] = char(std::uint8_t(samples[y * w + x]) - std::uint8_t(samples[y * w + x - 1]));
    struct Case {
        const char* name;
        unsigned compression;
        QByteArray data;
        std::optional<QByteArray> samples; // none: nothing loaded
    };
    // In the long stream 100000 more bytes follow the 15 samples of the plane. The reader must
    // stop at 15 and still accept them. The damaged stream is no zlib data, and it costs that one
    // channel, not the document.
    const Case cases[] = {
        {"zip", 2, zlibCompressed(samples), samples},
        {"zip with prediction", 3, zlibCompressed(differences), samples},
        {"a stream longer than the plane", 2, zlibCompressed(samples + QByteArray(100000, 'z')), samples},
        {"a damaged stream", 2, QByteArray(12, 'x'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer layer = flatPSDLayer("Zipped", 0, 0, w, h);
        layer.channels[1].compression = c.compression;
        layer.channels[1].data = c.data;
        const PSDReadResult r = readPSDDocument(psdwriter::writeDocument(psdDocumentOf({layer})));
        ASSERT_TRUE(r.document->isValid()) << r.log.join('|').toStdString();
        const DLPhotoshopLayer& read = *r.document->layers()[0];
        // For the damaged stream hasRawData() must be false, so that a caller sees a missing
        // channel and not a partly filled one.
        EXPECT_EQ(read.channels[1]->hasRawData(), c.samples.has_value());
        if (c.samples)
            EXPECT_EQ(read.channels[1]->rawData(), *c.samples);
        else
            EXPECT_TRUE(r.log.contains(QStringLiteral("damaged compressed green channel"))) << r.log.join('|').toStdString();
        EXPECT_EQ(read.channels[2]->rawData(), QByteArray(w * h, char(120))) << "the channel after it";
    }
}

// Documents of 16 and 32 bits per channel keep their layers in an "Lr16"
// or "Lr32" block; their samples, stored raw, run-length or
// zlib-compressed (with or without prediction), become the 8-bit samples
// the layer's image is made of, and the channel after each is framed right.
TEST(PhotoshopDocument, DeepChannels)
{
    const int w = 3, h = 2;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Chosen for the edges of the conversion: 0.001 lies on the straight part near black of the
    // sRGB curve and gives 3, 2.5 and -0.5 lie outside the range, and NaN has to come out as 0.
    const QByteArray floatSamples = psdFloats({0.18f, 0.001f, 2.5f, -0.5f, nan, 0.75f});
    // One set of samples in its file form, with the 8-bit values the reader must produce from it.
    // The same set is run through all four storages below, so the expected bytes must not depend
    // on the compression.
    struct Samples {
        const char* what;
        unsigned depth;
        std::int16_t id;
        QByteArray stored;
        QByteArray expected;
        QByteArray deepLayersKey;
    };
    // 16-bit values are scaled by 255 / 65535, which is a division by 257. 0x7FC0 gives 127.25 and
    // becomes 7F, 0x8040 gives 127.75 and becomes 80, and 0x0081 gives 0.502 and becomes 01,
    // though its high byte is 0.
    const Samples sampleSets[] = {
        {"8 bits", 8, 1, QByteArray::fromHex("0A1428FF0100"), QByteArray::fromHex("0A1428FF0100"), ""},
        // Rounded, not the high byte (0x10F0 is 17, not 16); the first row's
        // differences carry from the low byte into the high one.
        {"16 bits", 16, 1, psdWords({0x7FC0, 0x8040, 0x10F0, 0xFFFF, 0x0081, 0}), QByteArray::fromHex("7F8011FF0100"),
         "Lr16"},
        {"16 bits in the layer info part", 16, 1, psdWords({0x7FC0, 0x8040, 0x10F0, 0xFFFF, 0x0081, 0}),
         QByteArray::fromHex("7F8011FF0100"), ""},
        // Linear light, encoded with the sRGB curve (0.18 is 118, 0.75 is
        // 225); past 0…1 and NaN clamped.
        {"32-bit colour", 32, 1, floatSamples, QByteArray::fromHex("7603FF0000E1"), "Lr32"},
        // Coverage has no curve: 0.18 is 46, 0.75 is 191.
        {"32-bit transparency", 32, -1, floatSamples, QByteArray::fromHex("2E00FF0000BF"), "Lr32"},
    };
    struct Storage {
        const char* what;
        unsigned compression;
    };
    const Storage storages[] = {{"raw", 0}, {"run-length", 1}, {"zip", 2}, {"zip with prediction", 3}};
    for (const Samples& set : sampleSets) {
        const int sampleBytes = int(set.depth / 8);
        for (const Storage& storage : storages) {
            SCOPED_TRACE(std::string(set.what) + ", " + storage.what);
            QByteArray data;
            // The test encodes the data itself and passes the finished bytes to the writer. Rows
            // are measured in bytes, so the run-length case needs the width times the sample size:
            // 6 bytes for a 16-bit row of three samples.
            switch (storage.compression) {
            case 0: data = set.stored; break;
            case 1: data = psdwriter::packBitsRows(set.stored, w * sampleBytes, h); break;
            case 2: data = zlibCompressed(set.stored); break;
            default: data = zlibCompressed(psdPredicted(set.stored, w, h, sampleBytes)); break;
            }
            // After it a raw red channel: a middle value, then white.
            QByteArray after;
            // This channel is raw, so a read starting a few bytes early or late would shift its
            // samples. The first sample differs from the rest to make such a shift visible. 0x8080
            // is exactly 128 × 257 and becomes 128.
            for (int i = 0; i < w * h; ++i)
                after += set.depth == 8 ? QByteArray(1, char(i ? 0xFF : 0x80))
                    : set.depth == 16   ? psdWords({i ? 0xFFFFu : 0x8080u})
                                        : psdFloats({i ? 1.0f : 0.05f});
            Layer layer = flatPSDLayer("Deep", 0, 0, w, h);
            // Replaces the three flat channels. The samples field is left empty because the fourth
            // field already holds the bytes to store.
            layer.channels = {{set.id, {}, storage.compression, data}, {0, {}, 0, after}};
            Document doc = psdDocumentOf({layer});
            doc.depth = set.depth;
            doc.deepLayersKey = set.deepLayersKey;
            const PSDReadResult r = readPSDDocument(psdwriter::writeDocument(doc));
            ASSERT_TRUE(r.document->isValid()) << r.log.join('|').toStdString();
            ASSERT_EQ(r.document->layers().size(), 1u);
            const DLPhotoshopLayer& read = *r.document->layers()[0];
            ASSERT_EQ(read.channels.size(), 2u);
            EXPECT_EQ(read.channels[0]->rawData().toHex(), set.expected.toHex());
            QByteArray afterExpected(w * h, char(0xFF));
            afterExpected[0] = char(set.depth == 32 ? 63 : 128); // linear 0.05 is sRGB 63.2
            EXPECT_EQ(read.channels[1]->rawData().toHex(), afterExpected.toHex()) << "the channel after it";
            // The decoding budget counts the narrow samples as what is kept,
            // so no channel may keep the room of its wide ones.
            if (sampleBytes > 1)
                for (const auto& channel : read.channels)
                    EXPECT_LT(channel->rawData().capacity(), qsizetype(w * h * sampleBytes))
                        << "the wide samples' room is kept";
        }
    }

    // Streams written out by hand.
    struct Stream {
        const char* what;
        unsigned depth;
        int width;
        std::int16_t id;
        unsigned compression;
        QByteArray data;
        QByteArray expected;
    };
    // These bytes do not come from the helpers above, so an error made in the same way by a helper
    // and by the reader cannot hide. In the run-length row 0002 is the packed byte count, and FD
    // means four copies of 80, which is two samples of 0x8080. The raw channel FFFF80 holds one
    // whole sample and half of another, and the half is dropped.
    const Stream streams[] = {
        // 0x1000 and 0x2000 stored as the word differences 0x1000, 0x1000.
        {"16-bit word differences", 16, 2, 0, 3, zlibCompressed(QByteArray::fromHex("10001000")),
         QByteArray::fromHex("1020")},
        // 0.0 and 1.0: the planes 00 3F, 00 80, 00 00, 00 00 as byte differences.
        {"32-bit byte planes", 32, 2, 0, 3, zlibCompressed(QByteArray::fromHex("003FC18080000000")),
         QByteArray::fromHex("00FF")},
        {"16-bit run-length rows of twice the width", 16, 2, 0, 1, QByteArray::fromHex("0002 FD80"),
         QByteArray::fromHex("8080")},
        {"a raw channel ending inside a sample", 16, 2, 0, 0, QByteArray::fromHex("FFFF80"), QByteArray::fromHex("FF")},
    };
    for (const Stream& stream : streams) {
        SCOPED_TRACE(stream.what);
        Layer layer = flatPSDLayer("Deep", 0, 0, stream.width, 1);
        layer.channels = {{stream.id, {}, stream.compression, stream.data}};
        Document doc = psdDocumentOf({layer});
        doc.depth = stream.depth;
        doc.deepLayersKey = stream.depth == 16 ? "Lr16" : "Lr32";
        const PSDReadResult r = readPSDDocument(psdwriter::writeDocument(doc));
        ASSERT_TRUE(r.document->isValid()) << r.log.join('|').toStdString();
        ASSERT_EQ(r.document->layers().size(), 1u);
        EXPECT_EQ(r.document->layers()[0]->channels[0]->rawData().toHex(), stream.expected.toHex());
    }
}

// The layers of an "Lr16" or "Lr32" block are read within the block's
// declared length: a damaged length of the block, of a channel or of a
// run-length row ends the read with the reader's error instead of taking
// the bytes that follow (the composite image) as the layer's samples.
TEST(PhotoshopDocument, DeepLayerBlocksAreReadWithinTheirLength)
{
    // A 2 × 1 layer, a raw red channel and a run-length green one last.
    const auto document = [](unsigned depth, const QByteArray& green) {
        // The run-length channel is last, so a block that ends early cuts into its data. Behind
        // the block comes the composite image, which would supply plausible bytes to a reader that
        // ran on.
        Layer layer = flatPSDLayer("Deep", 0, 0, 2, 1);
        const QByteArray red = depth == 16 ? psdWords({0xFFFF, 0x8080}) : psdFloats({1.0f, 0.5f});
        layer.channels = {{0, {}, 0, red}, {1, {}, 1, green}};
        Document doc = psdDocumentOf({layer});
        doc.depth = depth;
        doc.deepLayersKey = depth == 16 ? "Lr16" : "Lr32";
        return psdwriter::writeDocument(doc);
    };
    // Big-endian 32-bit value at `at`, changed by `delta`.
    const auto changedLength = [](QByteArray bytes, qsizetype at, int delta) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | std::uint8_t(bytes[at + i]);
        // The arithmetic is unsigned, so adding a negative delta such as -4 wraps round and gives
        // the smaller length.
        value += std::uint32_t(delta);
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        // The block's start (its signature) in the bytes → the damaged bytes.
        std::function<QByteArray(const QByteArray&, qsizetype)> damage;
        bool valid;
    };
    // A tagged block is its signature (4 bytes), key (4) and length (4), so its length is at
    // offset 8 and its content at 12. The first channel's length then lies at 12 + 2 + 16 + 2 + 2
    // = 34. The last case leaves the bytes alone here, because its long row is already written
    // into the green channel below.
    const Case cases[] = {
        {"undamaged", [](const QByteArray& bytes, qsizetype) { return bytes; }, true},
        // The padding the writer adds makes up at most one byte.
        {"the block 4 bytes short", [&](const QByteArray& bytes, qsizetype at) { return changedLength(bytes, at + 8, -4); },
         false},
        // Count, rectangle, channel count and the first channel's identifier come before its length.
        {"a channel longer than the block",
         [&](const QByteArray& bytes, qsizetype at) { return changedLength(bytes, at + 12 + 2 + 16 + 2 + 2, 100); },
         false},
        {"a row longer than the block", [](const QByteArray& bytes, qsizetype) { return bytes; }, false},
    };
    for (unsigned depth : {16u, 32u}) {
        const QByteArray key = depth == 16 ? "8BIMLr16" : "8BIMLr32";
        const int sampleBytes = int(depth / 8);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(depth) + " bits, " + c.what);
            const bool longRow = QByteArray(c.what) == "a row longer than the block";
            // One row of two samples as a run: its byte count 2, or 100.
            const QByteArray green = psdwriter::Bytes()
                                         .u16(longRow ? 100 : 2)
                                         .u8(std::uint8_t(1 - 2 * sampleBytes))
                                         .u8(0x40)
                                         .data;
            const QByteArray whole = document(depth, green);
            // Signature and key are searched for together, so the position found is the start of
            // the block, from which the offsets in the cases are counted.
            const qsizetype at = whole.indexOf(key);
            ASSERT_GT(at, 0);
            const QByteArray bytes = c.damage(whole, at);
            bool threw = false;
            // Stays empty when the read throws. The failure message and the check after it
            // therefore test it before use.
            std::optional<PSDReadResult> r;
            try {
                r = readPSDDocument(bytes);
            } catch (const DLDataError&) {
                threw = true;
            }
            EXPECT_EQ(threw, !c.valid) << (r ? r->log.join('|').toStdString() : std::string());
            if (!c.valid || !r)
                continue;
            ASSERT_TRUE(r->document->isValid()) << r->log.join('|').toStdString();
            ASSERT_EQ(r->document->layers().size(), 1u);
            const auto& channels = r->document->layers()[0]->channels;
            ASSERT_EQ(channels.size(), 2u);
            // Red was 0xFFFF and 0x8080, or 1.0 and 0.5. On the sRGB curve 0.5 gives 187.5, which
            // becomes 188, or BC.
            EXPECT_EQ(channels[0]->rawData().toHex(), QByteArray(depth == 16 ? "ff80" : "ffbc"));
            EXPECT_EQ(channels[1]->rawData().size(), 2);
        }
    }
}

// The decoding budget holds the stored samples of a deep channel while it
// is decoded and keeps only the 8-bit ones afterwards.
TEST(PhotoshopDocument, DeepChannelsWithinTheDecodingBudget)
{
    // 10 × 10 pixels at 16 bits: the image's four 8-bit planes (400 bytes)
    // from the record on, then three channels of 200 stored bytes, each
    // kept as 100: the peak is 400 + 2 × 100 + 200 = 800 bytes.
    Layer layer = flatPSDLayer("Deep", 0, 0, 10, 10);
    // Ten rows of 20 bytes each, since a row has ten samples of two bytes.
    for (auto& channel : layer.channels)
        channel.data = psdwriter::packBitsRows(QByteArray(200, char(0xFF)), 20, 10);
    Document doc = psdDocumentOf({layer});
    doc.depth = 16;
    doc.deepLayersKey = "Lr16";
    const QByteArray bytes = psdwriter::writeDocument(doc);
    const DLImportLimits saved = DLImportLimits::current();
    struct Case {
        std::int64_t limit;
        bool valid;
    };
    // The two limits sit on either side of the computed peak, so the check is exact: using the
    // whole budget is allowed, and one byte less refuses the document. A reader that kept the
    // stored samples, or did not count them while decoding, would fail one of the two.
    for (const Case& c : {Case{800, true}, Case{799, false}}) {
        SCOPED_TRACE(c.limit);
        DLImportLimits limits = saved;
        limits.maximumDecodedPlaneBytes = c.limit;
        DLImportLimits::setCurrent(limits);
        const PSDReadResult r = readPSDDocument(bytes);
        // Restored straight after the read and before the expectation, so a failed check cannot
        // leave the small limit in place for later tests.
        DLImportLimits::setCurrent(saved);
        EXPECT_EQ(r.document->isValid(), c.valid) << r.log.join('|').toStdString();
    }
}

TEST(PhotoshopDocument, Patterns)
{
    const auto plane = [](char v, int n) { return QByteArray(n, v); };
    Document doc = psdDocumentOf({flatPSDLayer("A", 0, 0, 1, 1)});
    QByteArray patt = psdwriter::patternRecord("rgb", 2, 2, {plane(10, 4), plane(20, 4), plane(30, 4)});
    patt += QByteArray(6, '\0'); // padding the next record is found past
    // The planes are 255, 0, 0 and 128: three planes give an opaque pattern, and a fourth becomes
    // its alpha.
    patt += psdwriter::patternRecord("rgba", 2, 1, {plane(char(0xFF), 2), plane(0, 2), plane(0, 2), plane(char(128), 2)});
    // A record with five planes is not accepted, nor is the one with version 2 further down. Good
    // records follow both, so the reader has to find its way past a refused record and go on.
    patt += psdwriter::patternRecord("five", 1, 1, {plane(1, 1), plane(1, 1), plane(1, 1), plane(1, 1), plane(1, 1)});
    patt += psdwriter::patternRecord("short", 2, 2, {plane(10, 4), plane(20, 1), plane(30, 4)});
    patt += psdwriter::patternRecord("v2", 2, 2, {plane(10, 4), plane(20, 4), plane(30, 4)}, 2);
    patt += psdwriter::patternRecord("16 bits", 1, 1, {psdWords({0x10F0}), psdWords({0x8040}), psdWords({0xFFFF})}, 1, 16);
    patt += psdwriter::patternRecord("32 bits", 1, 1,
                                     {psdFloats({0.18f}), psdFloats({0.0f}), psdFloats({1.0f}), psdFloats({0.75f})}, 1, 32);
    doc.documentBlocks.push_back({"Patt", patt});
    doc.documentBlocks.push_back({"Lr16", QByteArray(4, '\0')});
    const PSDReadResult r = readPSDDocument(psdwriter::writeDocument(doc));
    ASSERT_TRUE(r.document->isValid()) << r.log.join('|').toStdString();
    const auto& patterns = r.document->patterns();
    // Seven records are written, and "five" and "v2" are left out. "short" counts, because a plane
    // with too few bytes still makes a pattern.
    EXPECT_EQ(patterns.size(), 5u);
    ASSERT_TRUE(patterns.count(QStringLiteral("rgb")));
    const platform::Bitmap rgb = patterns.at(QStringLiteral("rgb"))->representations().front().bitmap;
    EXPECT_FALSE(rgb.hasAlpha());
    EXPECT_EQ(rgb.pixelRGBA8(1, 1), (platform::RGBA8{10, 20, 30, 255}));
    ASSERT_TRUE(patterns.count(QStringLiteral("rgba"))) << "found past 6 bytes of padding";
    const platform::Bitmap rgba = patterns.at(QStringLiteral("rgba"))->representations().front().bitmap;
    EXPECT_TRUE(rgba.hasAlpha());
    EXPECT_EQ(rgba.pixelPremultiplied(0, 0), platform::Bitmap::premultiply({255, 0, 0, 128}));
    EXPECT_FALSE(patterns.count(QStringLiteral("five")));
    ASSERT_TRUE(patterns.count(QStringLiteral("short")));
    const platform::Bitmap shortPlane = patterns.at(QStringLiteral("short"))->representations().front().bitmap;
    EXPECT_EQ(shortPlane.pixelRGBA8(0, 0).g, 20);
    // Green has one byte for four pixels, so it covers pixel (0, 0) alone.
    EXPECT_EQ(shortPlane.pixelRGBA8(1, 1).g, 0) << "what the channel lacks is zero";
    ASSERT_TRUE(patterns.count(QStringLiteral("16 bits")));
    EXPECT_EQ(patterns.at(QStringLiteral("16 bits"))->representations().front().bitmap.pixelRGBA8(0, 0),
              (platform::RGBA8{17, 128, 255, 255}));
    ASSERT_TRUE(patterns.count(QStringLiteral("32 bits")));
    EXPECT_EQ(patterns.at(QStringLiteral("32 bits"))->representations().front().bitmap.pixelPremultiplied(0, 0),
              platform::Bitmap::premultiply({118, 0, 255, 191}))
        << "colour on the sRGB curve, the fourth channel coverage";
}

TEST(PhotoshopDocument, ImportLimits)
{
    // The limits are static and outlive this test. The saved copy is the starting point for each
    // case and is put back at the end.
    const DLImportLimits saved = DLImportLimits::current();
    struct Case {
        const char* what;
        Document doc;
        std::function<void(DLImportLimits&)> limit;
    };
    Layer wideMask = flatPSDLayer("A", 0, 0, 1, 1);
    // The mask's edges are top, left, bottom and right, so this one is 40000 wide on a layer of a
    // single pixel: a mask has to be checked for itself and not through its layer.
    wideMask.mask = psdwriter::Mask{0, 0, 1, 40000};
    Document patternDoc = psdDocumentOf({});
    patternDoc.documentBlocks.push_back(
        {"Patt", psdwriter::patternRecord("big", 40000, 1, {QByteArray(1, 'x'), QByteArray(1, 'x'), QByteArray(1, 'x')})});
    // The rectangle alone promises 30000 × 30000 pixels, which at four bytes per pixel is 3.6
    // billion bytes. The layer has no channels, so the refusal has to come from the declared size
    // and not from the amount of data in the file.
    psdwriter::Layer hugeWithoutData;
    hugeWithoutData.right = 30000;
    hugeWithoutData.bottom = 30000;
    // A case without a function runs under the limits in force when the test started. For the
    // decoded planes, two layers of 10 × 10 pixels need 400 bytes each for their images, well
    // above the 500 allowed.
    const Case cases[] = {
        {"document side", psdDocumentOf({}, 30001, 10), nullptr},
        {"planes of an image the file has no data for", psdDocumentOf({hugeWithoutData}), nullptr},
        {"layer side", psdDocumentOf({flatPSDLayer("A", -20000, 0, 10, 1), flatPSDLayer("B", -20000, 0, 40000, 1)}), nullptr},
        {"mask side", psdDocumentOf({wideMask}), nullptr},
        {"pattern side", patternDoc, nullptr},
        {"decoded planes", psdDocumentOf({flatPSDLayer("A", 0, 0, 10, 10), flatPSDLayer("B", 0, 0, 10, 10)}),
         [](DLImportLimits& l) { l.maximumDecodedPlaneBytes = 500; }},
        {"lowered side", psdDocumentOf({flatPSDLayer("A", 0, 0, 10, 1)}), [](DLImportLimits& l) { l.maximumImageSide = 9; }},
    };
    for (const Case& c : cases) {
        DLImportLimits limits = saved;
        if (c.limit)
            c.limit(limits);
        DLImportLimits::setCurrent(limits);
        const PSDReadResult r = readPSDDocument(psdwriter::writeDocument(c.doc));
        // The colour mode has been accepted by the time the limit applies, which tells this
        // refusal from a bad header. EXPECT is used here because a failed ASSERT would leave the
        // test at once and skip the restoring of the limits below.
        EXPECT_TRUE(r.document->isRGB()) << c.what;
        EXPECT_FALSE(r.document->isValid()) << c.what;
    }
    DLImportLimits::setCurrent(saved);
}

TEST(PhotoshopDocument, CutFilesThrowTheReadersError)
{
    Layer layer = flatPSDLayer("A", 0, 0, 3, 3);
    layer.blocks.push_back(psdwriter::unicodeNameBlock(QStringLiteral("Name")));
    const QByteArray whole = psdwriter::writeDocument(psdDocumentOf({layer}));
    // The whole file must be readable, or the exceptions below would prove nothing about the cuts.
    ASSERT_TRUE(DLPhotoshopDocument(whole).isValid());
    // Every cut inside the header, resources, records and channels (the composite starts 2 + 3 × 20 × 10 bytes before the end).
    const qsizetype layersEnd = whole.size() - 2 - 3 * 200;
    for (qsizetype cut = 4; cut < layersEnd; cut += 1) {
        // Copies exactly `cut` bytes, so the cut file has a buffer of its own and is not a view
        // into the whole one.
        const QByteArray bytes(whole.constData(), cut);
        bool threw = false;
        try {
            DLPhotoshopDocument document(bytes);
        } catch (const DLDataError&) {
            threw = true;
        }
        EXPECT_TRUE(threw) << "cut at " << cut;
    }
}

TEST(PhotoshopDocument, DamagedFilesEndInAResultOrTheReadersError)
{
    // A document using most of the reader, damaged at random places (fixed
    // seed): every read must end in a result or DLDataError, never touch
    // memory outside the data (AddressSanitizer) or take long.
    Layer layer = flatPSDLayer("Damaged", 1, 1, 6, 4);
    layer.channels.push_back({-1, QByteArray(24, char(200)), 1, {}});
    layer.channels.push_back({-2, QByteArray(6, char(90)), 1, {}});
    // Top 1, left 2, bottom 3 and right 5 make a mask of 3 × 2 pixels, which matches the six
    // samples of channel -2 above.
    layer.mask = psdwriter::Mask{1, 2, 3, 5};
    layer.blocks.push_back(psdwriter::unicodeNameBlock(QStringLiteral("Name")));
    psdwriter::Descriptor fill;
    fill.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(1, 2, 3)))
        .add("Lst ", psdwriter::listItem({psdwriter::longItem(1), psdwriter::textItem(QStringLiteral("t"))}));
    layer.blocks.push_back(psdwriter::descriptorBlock("SoCo", fill));
    layer.blocks.push_back(psdwriter::sectionDividerBlock(1));
    Document doc = psdDocumentOf({layer, flatPSDLayer("Second", 0, 0, 3, 3, 0)});
    doc.resources.push_back({2000, "Path", twoKnotPSDPath()});
    doc.documentBlocks.push_back(
        {"Patt", psdwriter::patternRecord("p", 2, 2, {QByteArray(4, 'r'), QByteArray(4, 'g'), QByteArray(4, 'b')})});
    const QByteArray original = psdwriter::writeDocument(doc);
    ASSERT_TRUE(DLPhotoshopDocument(original).isValid());

    testsupport::LogCapture quiet;
    // The generator's sequence is fixed by the C++ standard, and its values are reduced with %
    // instead of a distribution, whose results may differ between standard libraries. A failing
    // round can therefore be repeated elsewhere.
    std::mt19937 random(1234);
    int results = 0, errors = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(original.constData(), original.size());
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) {
            const qsizetype at = qsizetype(random() % std::uint32_t(bytes.size()));
            switch (random() % 3) {
            case 0: bytes[at] = char(random()); break;
            case 1: bytes[at] = char(random() % 2 ? 0xFF : 0x00); break;
            default: bytes.truncate(at); break;
            }
            // A truncation at position 0 leaves nothing, and the next change would then take a
            // remainder by a size of zero.
            if (bytes.isEmpty())
                break;
        }
        try {
            // truncate() may leave the old bytes in the buffer behind the new end. A fresh copy of
            // the exact size lets AddressSanitizer notice a read past the data.
            DLPhotoshopDocument document(QByteArray(bytes.constData(), bytes.size()));
            for (const auto& read : document.layers())
                read->image();
            ++results;
        } catch (const DLDataError&) {
            ++errors;
        }
    }
    // Both counters must have moved. If all rounds ended the same way, the damage would be too
    // mild or too heavy to exercise both outcomes.
    EXPECT_GT(results, 0);
    EXPECT_GT(errors, 0);
}
