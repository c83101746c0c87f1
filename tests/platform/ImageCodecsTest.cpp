/*
 * Encodes small pictures, decodes them again and compares the result with the source, using
 * outside readers (Qt, `file`, `pngcheck`) as a second opinion. testBitmap gives ramps and partial
 * alpha, flatBitmap a few flat colours that a GIF palette holds exactly, so lossless paths are
 * compared pixel by pixel and lossy ones by their mean. Where an encoder would not produce the
 * input needed, such as a foreign colour profile, a huge declared size or an inflating chunk, the
 * tests put the PNG, JPEG or BMP bytes together by hand. Refused input has to give an error text
 * as well as no picture.
 */
#include "platform/ImageCodecs.h"

#include "support/PNGTestSupport.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>

#include <dlfcn.h>

using namespace platform;

namespace {

// A picture with smooth ramps, flat areas and (optionally) partial alpha.
Bitmap testBitmap(int w, int h, bool withAlpha)
{
    // Width and height must be at least 2, since the ramps divide by w − 1 and h − 1 to reach
    // exactly 255 in the last column and row.
    Bitmap b(w, h, withAlpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA8 p{uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t(x < w / 2 ? 40 : 220), 255};
            // Three bands of alpha: opaque, then 128, then 64 and 0 in alternating columns. With h
            // = 21 they are rows 0 to 6, 7 to 13 and 14 to 20.
            if (withAlpha)
                p.a = uint8_t(y < h / 3 ? 255 : (y < 2 * h / 3 ? 128 : (x % 2 ? 0 : 64)));
            b.setPixelRGBA8(x, y, p);
        }
    return b;
}

// A picture of few flat colours, exactly representable in a GIF palette.
Bitmap flatBitmap(int w, int h, int shift)
{
    // Tiles of 5 by 5 pixels step through the colours, the fourth being transparent. A shift of 5
    // moves the pattern by one colour, so pixel (0, 0) is red, blue and yellow for shifts 0, 5 and
    // 10, which tells animation frames apart.
    const RGBA8 colors[] = {{255, 0, 0, 255}, {0, 128, 255, 255}, {250, 250, 20, 255}, {0, 0, 0, 0}};
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixelRGBA8(x, y, colors[((x + shift) / 5 + y / 5) % 4]);
    return b;
}

using testsupport::maxChannelDifference;
using testsupport::pngChunkCRC;

// Averages the colour differences and leaves alpha out. The loops run over the size of `a`, so `b`
// must be at least as large.
double meanChannelDifference(const Bitmap& a, const Bitmap& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const RGBA8 p = a.pixelRGBA8(x, y), q = b.pixelRGBA8(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return sum / (3.0 * a.width() * a.height());
}

QString fileDescription(const QString& path)
{
    QByteArray out;
    // -b leaves the file name out of the output, so callers can match the description from its
    // first character.
    testsupport::runProgram(QStringLiteral("file"), {QStringLiteral("-b"), path}, &out);
    return QString::fromUtf8(out).trimmed();
}

} // namespace

TEST(ImageCodecs, LosslessRoundTrips)
{
    const Bitmap alpha = testBitmap(37, 21, true);
    const Bitmap opaque = testBitmap(37, 21, false);
    // Opaque pictures must come back exactly and must not gain an alpha channel on the way; with
    // partial alpha one step of difference is allowed.
    struct Case {
        const char* name;
        ImageFileType type;
        const Bitmap* bitmap;
        int tolerance; // premultiplied ↔ straight rounding
        bool keepsAlpha;
    } cases[] = {
        {"png alpha", ImageFileType::PNG, &alpha, 1, true},
        {"png opaque", ImageFileType::PNG, &opaque, 0, false},
        {"tiff alpha", ImageFileType::TIFF, &alpha, 1, true},
        {"tiff opaque", ImageFileType::TIFF, &opaque, 0, false},
        {"bmp opaque", ImageFileType::BMP, &opaque, 0, false},
    };
    for (const Case& c : cases) {
        QString error;
        const QByteArray data = encodeImage(*c.bitmap, c.type, {}, &error);
        ASSERT_FALSE(data.isEmpty()) << c.name << ": " << error.toStdString();
        // The type is told from the bytes alone, with no file name to go by.
        EXPECT_EQ(imageFileTypeOfData(data), c.type) << c.name;
        auto decoded = decodeImage(data, &error);
        ASSERT_TRUE(decoded) << c.name << ": " << error.toStdString();
        EXPECT_EQ(decoded->bitmap.hasAlpha(), c.keepsAlpha) << c.name;
        EXPECT_LE(maxChannelDifference(decoded->bitmap, *c.bitmap), c.tolerance) << c.name;
        // No resolution was given, so one pixel counts as one point.
        EXPECT_EQ(decoded->pointSize, (Size{37, 21})) << c.name;
    }
    // Uncompressed TIFF is readable too, and larger.
    const QByteArray lzw = encodeTIFF(opaque, TIFFCompression::LZW);
    const QByteArray raw = encodeTIFF(opaque, TIFFCompression::None);
    EXPECT_GT(raw.size(), lzw.size());
    auto rawDecoded = decodeImage(raw);
    ASSERT_TRUE(rawDecoded);
    EXPECT_EQ(maxChannelDifference(rawDecoded->bitmap, opaque), 0);
}

TEST(ImageCodecs, PNGIsValidAndNotInterlaced)
{
    const QString path = testsupport::outputPath(QStringLiteral("codecs/alpha.png"));
    QString error;
    ASSERT_TRUE(writeImageFile(path, testBitmap(40, 30, true), ImageFileType::PNG, {}, &error))
        << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    // 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 of length, 4 of type, 13 of
    // data and 4 of CRC. Past this check the fixed offsets are in range: the type starts at 8 + 4
    // = 12 and the data at 16, so its last byte, the interlace method, is at 28.
    ASSERT_GT(data.size(), 33);
    EXPECT_EQ(data.mid(12, 4), QByteArray("IHDR"));
    EXPECT_EQ(int(uint8_t(data[28])), 0); // interlace method: none
    // The checks on the bytes come first, so they run even where the outside programs are not
    // installed.
    DL_REQUIRE_PROGRAM("file");
    EXPECT_TRUE(fileDescription(path).startsWith(QStringLiteral("PNG image data, 40 x 30")));
    DL_REQUIRE_PROGRAM("pngcheck");
    QByteArray out;
    EXPECT_EQ(testsupport::runProgram(QStringLiteral("pngcheck"), {path}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("non-interlaced")) << out.toStdString();
}

TEST(ImageCodecs, JPEGQualityAndLoss)
{
    const Bitmap opaque = testBitmap(64, 48, false);
    const QByteArray high = encodeJPEG(opaque, 0.95);
    const QByteArray low = encodeJPEG(opaque, 0.1);
    ASSERT_FALSE(high.isEmpty());
    ASSERT_FALSE(low.isEmpty());
    EXPECT_GT(high.size(), low.size());
    auto decoded = decodeImage(high);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->bitmap.hasAlpha());
    // JPEG may change single pixels a good deal, above all at the hard step of blue from 40 to 220
    // in the middle, so the mean is bounded and not the largest difference.
    EXPECT_LT(meanChannelDifference(decoded->bitmap, opaque), 3.0);
    const QString path = testsupport::outputPath(QStringLiteral("codecs/q.jpg"));
    ASSERT_TRUE(writeDataAtomically(path, high));
    DL_REQUIRE_PROGRAM("file");
    EXPECT_TRUE(fileDescription(path).startsWith(QStringLiteral("JPEG image data")));
}

TEST(ImageCodecs, EmbeddedProfilesAreConvertedToSRGB)
{
    // An sRGB colour written as its Display P3 (or generic RGB) equivalent,
    // tagged with that space, reads back as the sRGB colour.
    const Color srgb = Color::colorWithSRGBRed(200 / 255.0, 100 / 255.0, 50 / 255.0);
    for (ColorSpace space : {ColorSpace::DisplayP3, ColorSpace::GenericRGB}) {
        const Color there = *srgb.colorUsingColorSpace(space);
        Bitmap b(4, 4, false);
        // The converted components are rounded to 8 bits here and the decoded ones once more,
        // hence the tolerance of 2 below.
        b.fill(Bitmap::premultiply({uint8_t(std::lround(there.redComponent() * 255)),
                                    uint8_t(std::lround(there.greenComponent() * 255)),
                                    uint8_t(std::lround(there.blueComponent() * 255)), 255}));
        // The fill already holds values of `space`, so the bitmap has only to be told so; decoding
        // must then undo the conversion made above.
        b.setColorSpace(space);
        for (ImageFileType type : {ImageFileType::PNG, ImageFileType::TIFF}) {
            auto decoded = decodeImage(encodeImage(b, type));
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->bitmap.colorSpace(), ColorSpace::SRGB);
            const RGBA8 p = decoded->bitmap.pixelRGBA8(1, 1);
            EXPECT_NEAR(p.r, 200, 2) << colorSpaceName(space).toStdString();
            EXPECT_NEAR(p.g, 100, 2) << colorSpaceName(space).toStdString();
            EXPECT_NEAR(p.b, 50, 2) << colorSpaceName(space).toStdString();
        }
    }
}

namespace {

// A grey profile with gamma 1.0, far enough from the sRGB curve that a profile left unapplied
// shows at once in the decoded value.
QByteArray linearGrayProfile()
{
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    // The profile keeps its own copy of the curve, so this one can be freed.
    cmsFreeToneCurve(linear);
    cmsUInt32Number size = 0;
    // Called without a buffer, lcms2 reports the size needed; the second call fills a buffer of
    // that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), 0);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// A table-based (A2B0) RGB profile equal to linear sRGB, a kind Qt's colour
// spaces cannot represent.
QByteArray linearSRGBTableProfile()
{
    // A placeholder starts without tags, so version, class, colour space, connection space and
    // white point are set by hand. The connection space is XYZ because that is what the matrix
    // below produces.
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(h, 4.3);
    cmsSetDeviceClass(h, cmsSigDisplayClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigXYZData);
    cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    // One straight curve serves the three channels; a stage copies the curves it is given, so this
    // one is freed once, at the end.
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
    // Linear sRGB to D50 XYZ, then scaled to lcms2's XYZ encoding (1 + 32767/32768 full scale).
    const double k = 1.0 / (1.0 + 32767.0 / 32768.0);
    // The rows give X, Y and Z. The middle row adds up to 1 before scaling, so white gets Y = 1,
    // and k turns that into the encoded value 32768/65535, about 0.50001.
    const cmsFloat64Number m[9] = {0.4360747 * k, 0.3850649 * k, 0.1430804 * k, 0.2225045 * k, 0.7168786 * k,
                                   0.0606169 * k, 0.0139322 * k, 0.0971045 * k, 0.7141733 * k};
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, m, nullptr));
    // A second set of straight curves completes the order curves, matrix, curves, a form in which
    // a version 4 table tag can be stored. The matrix alone changes the values.
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
    // Writing the tag stores a copy, so the pipeline can be freed next, together with the stages
    // it took over.
    cmsWriteTag(h, cmsSigAToB0Tag, lut);
    cmsPipelineFree(lut);
    cmsFreeToneCurve(linear);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(h, nullptr, &size);
    QByteArray bytes(qsizetype(size), 0);
    cmsSaveProfileToMem(h, bytes.data(), &size);
    cmsCloseProfile(h);
    return bytes;
}

QByteArray bigEndian32(quint32 v)
{
    // PNG stores lengths and checksums high byte first: 0x01020304 becomes 01 02 03 04.
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

QByteArray grayImageData(const char* format, QImage::Format imageFormat = QImage::Format_Grayscale8)
{
    QImage gray(6, 4, imageFormat);
    gray.fill(QColor(128, 128, 128));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // The highest quality keeps JPEG close to grey 128, which leaves the tolerance of the tests to
    // the profile conversion.
    writer.setQuality(100);
    writer.write(gray);
    return data;
}

} // namespace

TEST(ImageCodecs, EmbeddedProfilesOfEveryKindAreApplied)
{
    // Linear grey 128/255 is sRGB ≈ 188/255; without the profile it would stay 128.
    // A grey matrix profile Qt handles itself; the table-based RGB profile goes through lcms2.
    for (bool table : {false, true}) {
        const QByteArray icc = table ? linearSRGBTableProfile() : linearGrayProfile();
        ASSERT_FALSE(icc.isEmpty());
        // The picture's channels have to match the profile's: an RGB profile goes with an RGB
        // picture, a grey one with a grey picture.
        const QImage::Format format = table ? QImage::Format_RGB32 : QImage::Format_Grayscale8;

        // PNG: an iCCP chunk right after IHDR.
        QByteArray png = grayImageData("png", format);
        ASSERT_TRUE(png.startsWith("\x89PNG"));
        // Chunk type, a profile name of 11 characters, its zero terminator, compression method 0,
        // then the zlib stream. qCompress puts a 4-byte size of its own in front, which is no part
        // of that stream, hence mid(4).
        QByteArray body = QByteArray("iCCP") + QByteArray("grey linear", 11) + QByteArray(2, 0) + qCompress(icc).mid(4);
        // The length counts the data without the 4 type bytes, while the checksum covers the type
        // too.
        const QByteArray chunk = bigEndian32(quint32(body.size() - 4)) + body + bigEndian32(pngChunkCRC(body));
        // 8 bytes of signature and 25 of IHDR: the chunk goes in at offset 33, ahead of the image
        // data, where a profile has to stand.
        png.insert(8 + 25, chunk);

        // JPEG: one APP2 ICC_PROFILE segment right after SOI.
        QByteArray jpeg = grayImageData("jpeg", format);
        ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
        // The identifier is 11 characters and a zero byte; then come this segment's number and the
        // count of segments, 1 of 1.
        const QByteArray payload = QByteArray("ICC_PROFILE", 12) + QByteArray("\x01\x01", 2) + icc;
        // A JPEG segment's length includes its own two bytes but not the marker. It has 16 bits,
        // so the profile must stay below 65520 bytes to fit in one segment.
        const int length = int(payload.size()) + 2;
        const char lengthBytes[2] = {char(length >> 8), char(length & 0xFF)};
        jpeg.insert(2, QByteArray("\xFF\xE2", 2) + QByteArray(lengthBytes, 2) + payload);

        for (const auto& [name, data] : {std::pair{"png", png}, std::pair{"jpeg", jpeg}}) {
            QString error;
            auto decoded = decodeImage(data, &error);
            ASSERT_TRUE(decoded) << name << ": " << error.toStdString();
            const RGBA8 p = decoded->bitmap.pixelRGBA8(2, 2);
            EXPECT_NEAR(p.r, 188, 2) << name;
            // The channels are compared exactly: a neutral grey has to stay neutral, even where
            // its level may be off by 2.
            EXPECT_EQ(p.r, p.g) << name;
            EXPECT_EQ(p.g, p.b) << name;
            EXPECT_EQ(p.a, 255) << name;
        }
    }
}

TEST(ImageCodecs, ResolutionGivesThePointSize)
{
    QImage q(100, 50, QImage::Format_RGB32);
    q.fill(Qt::red);
    // PNG keeps the resolution in whole dots per metre: 144 per inch is 5669.3, stored as 5669.
    // The width therefore comes out near 50.003 points and the scale just under 2, which is why
    // the checks below have tolerances.
    q.setDotsPerMeterX(qRound(144 / 0.0254));
    q.setDotsPerMeterY(qRound(144 / 0.0254));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(q.save(&buffer, "png"));
    auto image = imageWithData(data);
    ASSERT_TRUE(image);
    EXPECT_NEAR(image->size().width, 50, 0.01);
    EXPECT_NEAR(image->size().height, 25, 0.01);
    ASSERT_EQ(image->representations().size(), 1u);
    EXPECT_NEAR(image->representations()[0].scale(), 2, 0.001);
}

TEST(ImageCodecs, GIFKeepsFlatColoursAndOneTransparentIndex)
{
    // Three opaque colours and one transparent entry fit into the palette, so nothing has to be
    // approximated and the difference can be zero.
    const Bitmap flat = flatBitmap(40, 30, 0);
    QString error;
    const QByteArray gif = encodeGIF(flat, false, &error);
    ASSERT_FALSE(gif.isEmpty()) << error.toStdString();
    EXPECT_TRUE(gif.startsWith("GIF89a"));
    auto decoded = decodeImage(gif);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(maxChannelDifference(decoded->bitmap, flat), 0);

    const QString path = testsupport::outputPath(QStringLiteral("codecs/flat.gif"));
    ASSERT_TRUE(writeDataAtomically(path, gif));
    EXPECT_TRUE(fileDescription(path).startsWith(QStringLiteral("GIF image data, version 89a, 40 x 30")))
        << fileDescription(path).toStdString();
}

TEST(ImageCodecs, GIFTransparencyThresholdOrDither)
{
    // Half-transparent grey: a threshold keeps every pixel, dithering about half.
    Bitmap half(32, 32);
    half.fill(Bitmap::premultiply({100, 100, 100, 128}));
    Bitmap quarter(32, 32);
    quarter.fill(Bitmap::premultiply({100, 100, 100, 64}));
    auto countOpaque = [](const QByteArray& gif) {
        auto d = decodeImage(gif);
        // −1 means the GIF did not decode, which keeps a failure from passing for the 0 opaque
        // pixels expected below.
        int n = -1;
        if (d) {
            n = 0;
            for (int y = 0; y < d->bitmap.height(); ++y)
                for (int x = 0; x < d->bitmap.width(); ++x) {
                    const RGBA8 p = d->bitmap.pixelRGBA8(x, y);
                    EXPECT_TRUE(p.a == 0 || p.a == 255);
                    if (p.a == 255) {
                        EXPECT_NEAR(p.r, 100, 2);
                        ++n;
                    }
                }
        }
        return n;
    };
    // Alpha 128 counts as opaque and 64 as clear, so under a threshold a flat area goes wholly one
    // way.
    EXPECT_EQ(countOpaque(encodeGIF(half, false)), 32 * 32);
    EXPECT_EQ(countOpaque(encodeGIF(quarter, false)), 0);
    // Dithering turns alpha into density: 128/255 of 1024 pixels is about 514, 64/255 about 257.
    // The 32 either way leaves room for the scatter of the dither.
    EXPECT_NEAR(countOpaque(encodeGIF(half, true)), 32 * 32 / 2, 32);
    EXPECT_NEAR(countOpaque(encodeGIF(quarter, true)), 32 * 32 / 4, 32);
}

TEST(ImageCodecs, GIFWithManyColoursIsQuantized)
{
    const Bitmap b = testBitmap(64, 64, true);
    auto decoded = decodeImage(encodeGIF(b));
    ASSERT_TRUE(decoded);
    // Opaque regions stay close to the original after quantizing.
    double sum = 0;
    // Rows 0 to 20 are the opaque third of the picture (y < 64 / 3). Below them alpha is 128, 64
    // or 0, and partial alpha cannot be stored in a GIF, so those rows are not compared.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 64; ++x) {
            const RGBA8 p = decoded->bitmap.pixelRGBA8(x, y), q = b.pixelRGBA8(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    EXPECT_LT(sum / (21 * 64 * 3), 6.0);
}

TEST(ImageCodecs, AnimatedGIFFramesDelaysAndLoops)
{
    // Both the delays, in seconds, and the first pixels differ from frame to frame, so frames out
    // of order show in either check.
    std::vector<GIFFrame> frames = {
        {flatBitmap(30, 20, 0), 0.1}, {flatBitmap(30, 20, 5), 0.25}, {flatBitmap(30, 20, 10), 0.5}};
    for (int loops : {0, 3}) {
        QString error;
        const QByteArray gif = encodeAnimatedGIF(frames, loops, false, &error);
        ASSERT_FALSE(gif.isEmpty()) << error.toStdString();
        EXPECT_TRUE(gif.contains("NETSCAPE2.0"));

        // Qt's reader as the independent oracle.
        QBuffer buffer;
        buffer.setData(gif);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "gif");
        EXPECT_EQ(reader.imageCount(), 3);
        // A count of 0 means looping without end, for which Qt reports −1.
        EXPECT_EQ(reader.loopCount(), loops == 0 ? -1 : loops);
        const int expectedDelays[] = {100, 250, 500};
        for (int i = 0; i < 3; ++i) {
            QImage frame;
            // The frame is read first; nextImageDelay() then gives the time to show that frame, in
            // milliseconds.
            ASSERT_TRUE(reader.read(&frame));
            EXPECT_EQ(reader.nextImageDelay(), expectedDelays[i]);
            const QColor c = frame.pixelColor(0, 0);
            const RGBA8 e = frames[size_t(i)].bitmap.pixelRGBA8(0, 0);
            EXPECT_EQ(c.alpha(), e.a);
            if (e.a) {
                EXPECT_EQ(c.red(), e.r);
            }
        }

        // −2 is a value no check below expects, so a match shows that the decoder wrote the count.
        int loopCount = -2;
        const auto decoded = decodeImageFrames(gif, &loopCount, &error);
        ASSERT_EQ(decoded.size(), 3u) << error.toStdString();
        // Unlike Qt, this decoder keeps 0 for endless looping; its −1, further down, stands for an
        // image that does not loop.
        EXPECT_EQ(loopCount, loops);
        EXPECT_DOUBLE_EQ(decoded[1].delay, 0.25);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(maxChannelDifference(decoded[i].bitmap, frames[i].bitmap), 0) << i;
    }
    const QString path = testsupport::outputPath(QStringLiteral("codecs/anim.gif"));
    ASSERT_TRUE(writeDataAtomically(path, encodeAnimatedGIF(frames)));
    EXPECT_TRUE(fileDescription(path).startsWith(QStringLiteral("GIF image data, version 89a, 30 x 20")));

    // A still image reads as one frame that does not loop.
    int loopCount = -2;
    EXPECT_EQ(decodeImageFrames(encodeGIF(frames[0].bitmap), &loopCount).size(), 1u);
    EXPECT_EQ(loopCount, -1);

    QString error;
    EXPECT_TRUE(encodeAnimatedGIF({}, 0, false, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(encodeAnimatedGIF({{Bitmap(), 0.1}}).isEmpty());
}

TEST(ImageCodecs, AnimatedGIFWriterTakesFramesOneByOne)
{
    AnimatedGIFWriter writer(0);
    QString error;
    const Bitmap first = flatBitmap(30, 20, 0);
    ASSERT_TRUE(writer.addFrame(first, 0.05, &error)) << error.toStdString();
    // Frames after the first fit into its size: a smaller one sits at the
    // top-left, a larger one is refused and the file goes on without it.
    const Bitmap small = flatBitmap(10, 10, 5);
    EXPECT_TRUE(writer.addFrame(small, 0.05, &error)) << error.toStdString();
    EXPECT_FALSE(writer.addFrame(flatBitmap(31, 20, 0), 0.05, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("larger"))) << error.toStdString();
    EXPECT_FALSE(writer.addFrame(Bitmap(), 0.05, &error));
    EXPECT_FALSE(writer.setScreenSize(40, 40, &error)) << "only before the first frame";
    ASSERT_TRUE(writer.addFrame(flatBitmap(30, 20, 10), 0.25, &error)) << error.toStdString();
    // Five frames were offered and two refused; the count covers the accepted ones only.
    EXPECT_EQ(writer.frameCount(), 3);
    EXPECT_GT(writer.byteCount(), 0);

    const QByteArray gif = writer.finish(&error);
    ASSERT_FALSE(gif.isEmpty()) << error.toStdString();
    int loopCount = -2;
    const auto decoded = decodeImageFrames(gif, &loopCount, &error);
    ASSERT_EQ(decoded.size(), 3u) << error.toStdString();
    EXPECT_EQ(loopCount, 0);
    EXPECT_DOUBLE_EQ(decoded[0].delay, 0.05);
    EXPECT_DOUBLE_EQ(decoded[2].delay, 0.25);
    // The 10 by 10 frame comes back on the full screen, whose width of 30 was set by the first
    // frame.
    EXPECT_EQ(decoded[1].bitmap.width(), 30);
    EXPECT_EQ(maxChannelDifference(decoded[0].bitmap, first), 0);
    // At (4, 4) the small frame is blue where the first one is red, so this shows the later frame
    // and not a leftover.
    EXPECT_EQ(decoded[1].bitmap.pixelRGBA8(4, 4), small.pixelRGBA8(4, 4));
    EXPECT_EQ(decoded[1].bitmap.pixelRGBA8(20, 15).a, 0) << "outside the small frame";

    // Done: nothing more goes in, and no second file comes out.
    EXPECT_FALSE(writer.addFrame(first, 0.05, &error));
    EXPECT_TRUE(writer.finish(&error).isEmpty());
}

TEST(ImageCodecs, AnimatedGIFWriterRefusesEmptyAnimations)
{
    // `sized` tells whether the screen size itself is accepted. The first case has a valid size
    // and fails only at finish(), because no frame was added.
    struct Case {
        const char* what;
        int width, height;
        bool sized;
    };
    // GIF stores a side in 16 bits, so 65535 is the most and 70000 does not fit.
    for (const Case& c : {Case{"no frame", 8, 8, true}, Case{"zero width", 0, 8, false},
                          Case{"negative height", 8, -1, false}, Case{"past the format", 70000, 8, false}}) {
        SCOPED_TRACE(c.what);
        AnimatedGIFWriter writer;
        QString error;
        EXPECT_EQ(writer.setScreenSize(c.width, c.height, &error), c.sized);
        EXPECT_EQ(error.isEmpty(), c.sized);
        // Cleared so that the text found after finish() has to be its own and not left from the
        // refused size.
        error.clear();
        EXPECT_TRUE(writer.finish(&error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ImageCodecs, GIFEncodingLeavesTheCallersOpenMPSettingAlone)
{
    // The quantizer runs on one thread while it works; the calling thread's
    // own setting must come back afterwards.
    const auto getMax = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
    const auto setNum = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    if (!getMax || !setNum)
        GTEST_SKIP() << "libimagequant runs without OpenMP here";
    const int before = getMax();
    // Three differs from the single thread the quantizer works with, so a setting left behind
    // would show as 1.
    setNum(3);
    EXPECT_FALSE(encodeGIF(testBitmap(64, 64, true)).isEmpty());
    EXPECT_EQ(getMax(), 3);
    // Put back for the tests that follow in the same process.
    setNum(before);
}

TEST(ImageCodecs, TruncatedAndBadInputGiveErrors)
{
    const Bitmap b = testBitmap(48, 40, true);
    const Bitmap opaque = testBitmap(48, 40, false);
    // One sample for each format or variant, used by the truncation loop and again by the
    // corruption loop. JPEG and BMP get the opaque picture.
    const struct {
        const char* name;
        QByteArray data;
    } encoded[] = {
        {"png", encodePNG(b)},          {"jpeg", encodeJPEG(opaque, 0.9)}, {"tiff", encodeTIFF(b)},
        {"tiff raw", encodeTIFF(b, TIFFCompression::None)}, {"bmp", encodeBMP(opaque)}, {"gif", encodeGIF(b)},
        {"animated gif", encodeAnimatedGIF({{b, 0.1}, {opaque, 0.1}})},
    };
    for (const auto& e : encoded) {
        ASSERT_FALSE(e.data.isEmpty()) << e.name;
        for (double fraction : {0.5, 0.9}) {
            QString error;
            // Cut in the middle and near the end: a picture with its last rows missing must be
            // refused, not handed out half filled. The frame reader gives an empty list too, even
            // if early frames of the animation are whole.
            const QByteArray cut = e.data.left(qsizetype(e.data.size() * fraction));
            EXPECT_FALSE(decodeImage(cut, &error)) << e.name << " cut at " << fraction;
            EXPECT_FALSE(error.isEmpty()) << e.name;
            EXPECT_TRUE(decodeImageFrames(cut).empty()) << e.name << " frames cut at " << fraction;
        }
    }
    QString error;
    EXPECT_FALSE(decodeImage(QByteArray(), &error));
    EXPECT_FALSE(decodeImage(QByteArray("not an image at all"), &error));
    // A complete PNG signature with nothing behind it: the type can be recognised, but there is no
    // picture.
    EXPECT_FALSE(decodeImage(QByteArray("\x89PNG\r\n\x1a\n", 8), &error));
    EXPECT_FALSE(readImageFile(QStringLiteral("/nonexistent/file.png"), &error));
    EXPECT_TRUE(encodePNG(Bitmap(), &error).isEmpty());

    // Corrupted bytes never crash: decoding either fails or gives a bitmap.
    QRandomGenerator rng(1234);
    for (const auto& e : encoded) {
        for (int round = 0; round < 20; ++round) {
            QByteArray bad = e.data;
            // Up to eight bytes change in a round, as a position may be drawn twice.
            for (int k = 0; k < 8; ++k)
                bad[qsizetype(rng.bounded(int(bad.size())))] = char(rng.bounded(256));
            auto d = decodeImage(bad);
            if (d) {
                EXPECT_FALSE(d->bitmap.isNull());
            }
        }
    }
}

TEST(ImageCodecs, DeclaredSizesBeyondThePixelLimitAreRefused)
{
    // 64 bytes declaring 0x7fffffff x 0x7fffffff pixels at 32 bits: the size
    // products overflow a signed 64-bit integer unless refused first.
    const auto le32 = [](quint32 v) {
        // BMP numbers are stored low byte first: 54 becomes 36 00 00 00 in hexadecimal.
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(b, 4);
    };
    const auto bmp = [&](quint32 width, quint32 height, quint16 bits) {
        // The file header takes 14 bytes: the file size 64, a reserved field, and the pixel data
        // at 54, which is 14 plus the 40-byte info header that follows.
        QByteArray d = "BM" + le32(64) + le32(0) + le32(54);
        d += le32(40) + le32(width) + le32(height) + QByteArray("\x01\x00", 2);
        d += QByteArray(1, char(bits)) + QByteArray(1, char(bits >> 8)) + le32(0) + le32(0);
        d += le32(2835) + le32(2835) + le32(0) + le32(0);
        // The headers take 54 bytes, and ten zeros fill up the 64. That is far less than the
        // declared pixels need, so the exact message below shows that the size was judged from the
        // header and not from missing data.
        return d + QByteArray(64 - d.size(), 0);
    };
    // The refusal names the declared size and the side a bitmap may have,
    // and the header's size is given to callers that judge it themselves
    // (a negative height: rows stored top down).
    struct Case {
        QByteArray data;
        QSize size;
    };
    // Height is signed in a BMP: 0x80000001 reads as −2147483647, whose absolute value is
    // 0x7fffffff. A picture of 40000 by 1 has few pixels but a side over 32768, so the side needs
    // a check of its own beside the area.
    const Case cases[] = {
        {bmp(0x7fffffff, 0x7fffffff, 32), QSize(0x7fffffff, 0x7fffffff)},
        {bmp(0x7fffffff, 0x80000001, 0xffff), QSize(0x7fffffff, 0x7fffffff)},
        {bmp(1, 0x7fffffff, 32), QSize(1, 0x7fffffff)},
        {bmp(40000, 1, 24), QSize(40000, 1)},
        {bmp(1, quint32(-40000), 24), QSize(1, 40000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        SCOPED_TRACE(c.size.height());
        ASSERT_EQ(c.data.size(), 64);
        QString error;
        EXPECT_FALSE(decodeImage(c.data, &error));
        EXPECT_EQ(error, QStringLiteral("The image is too large: %1 \u00D7 %2 pixels, larger than 32768 pixels on a "
                                        "side.")
                             .arg(c.size.width())
                             .arg(c.size.height()));
        EXPECT_TRUE(decodeImageFrames(c.data).empty());
        EXPECT_EQ(imagePixelSizeOfData(c.data), c.size);
    }
}

TEST(ImageCodecs, PicturesUpToThePixelBoundAreReadWhateverTheirFormatsBytes)
{
    // A PNG of black rows (8-bit RGB or 16-bit RGBA): `rows` rows are stored
    // (a header may declare more, which are never reached when the size is
    // refused first).
    const auto png = [](int width, int height, int rows, bool wide) {
        const auto chunk = [](const char* type, const QByteArray& data) {
            const QByteArray body = QByteArray(type) + data;
            return bigEndian32(quint32(data.size())) + body + bigEndian32(pngChunkCRC(body));
        };
        QByteArray header = bigEndian32(quint32(width)) + bigEndian32(quint32(height));
        // Bit depth and colour type, 16 and 6 for RGBA or 8 and 2 for RGB, followed by zeros for
        // compression, filter and interlace method.
        header += wide ? QByteArray("\x10\x06\x00\x00\x00", 5) : QByteArray("\x08\x02\x00\x00\x00", 5);
        // Each row starts with a filter byte, 0 for none: 8192 RGB pixels take 1 + 3 × 8192 =
        // 24577 bytes. Zeros compress to very little, so the file stays small though the picture
        // is large.
        const QByteArray pixels(qsizetype(rows) * (1 + (wide ? 8 : 3) * qsizetype(width)), 0);
        return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
               chunk("IDAT", qCompress(pixels, 9).mid(4)) + chunk("IEND", QByteArray());
    };
    struct Case {
        const char* what;
        int width, height;
        bool wide;         // 16-bit RGBA, eight bytes a pixel once read
        const char* error; // empty when the picture is read
    };
    // The refused sizes lie just past each limit: 8001 × 8000 is 64,008,000 pixels, and 32769 is
    // one more than the longest side.
    const Case cases[] = {
        // 34 million pixels: beyond the 128 MB Qt allows of its own accord at
        // four bytes a pixel, within the 64 million of the pixel bound.
        {"within the bound", 8192, 4100, false, ""},
        // 34 million pixels of eight bytes: past a bound raised for four.
        {"within the bound, 16 bits a channel", 5800, 5800, true, ""},
        {"past the bound", 8001, 8000, false,
         "The image is too large: 8001 \u00D7 8000 pixels, more than the 64 million pixels a picture may have."},
        {"a side past a bitmap's", Bitmap::kMaxDimension + 1, 1, false,
         "The image is too large: 32769 \u00D7 1 pixels, larger than 32768 pixels on a side."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty error text marks a case that must decode. For the others a single row is
        // stored, as the pixels should not be reached.
        const bool read = !*c.error;
        const QByteArray data = png(c.width, c.height, read ? c.height : 1, c.wide);
        {
            QString error;
            const auto decoded = decodeImage(data, &error);
            EXPECT_EQ(error.toStdString(), std::string(c.error));
            ASSERT_EQ(bool(decoded), read);
            if (decoded) {
                EXPECT_EQ(decoded->bitmap.width(), c.width);
                EXPECT_EQ(decoded->bitmap.height(), c.height);
            }
        }
        // One picture at a time in memory: the frames are read once the first is gone.
        EXPECT_EQ(decodeImageFrames(data).size(), read ? 1u : 0u);
        // The header gives its size whatever the size: callers with bounds
        // of their own (the importers') judge it themselves.
        EXPECT_EQ(imagePixelSizeOfData(data), QSize(c.width, c.height));
    }
}

TEST(ImageCodecs, QtsAllocationBoundHoldsThePixelBoundInTheWidestFormatItsReadersGive)
{
    // Qt reads a float TIFF as 16 bytes a pixel and a 16-bit PNG as eight:
    // the bound Qt keeps on a reader's allocation, raised by the first
    // decoding, must hold that many bytes for every picture within the pixel
    // bound, or a large float TIFF is refused as damaged.
    struct Case {
        const char* what;
        QImage::Format format;
        const char* fileFormat;
    };
    const Case cases[] = {
        {"16-bit PNG", QImage::Format_RGBA64, "png"},
        {"float TIFF", QImage::Format_RGBA32FPx4, "tiff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Six pixels are enough, since the limit is worked out per pixel and no picture of the
        // full size has to be built.
        QImage picture(3, 2, c.format);
        picture.fill(QColor(10, 200, 30));
        QByteArray data;
        {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(picture.save(&buffer, c.fileFormat));
        }
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, c.fileFormat);
        // Asks Qt which format it will read the file into, because its allocation depends on that
        // and not on the layout in the file.
        const int bytesPerPixel = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel() / 8;
        // Makes sure the file kept its wide pixels; had saving narrowed them, the bound below
        // would be tested for too few bytes.
        EXPECT_GE(bytesPerPixel, c.format == QImage::Format_RGBA32FPx4 ? 16 : 8);
        QString error;
        const auto decoded = decodeImage(data, &error);
        ASSERT_TRUE(decoded) << error.toStdString();
        EXPECT_EQ(decoded->bitmap.pixelRGBA8(2, 1), (RGBA8{10, 200, 30, 255}));
        // The limit is in megabytes and is read after decodeImage() has raised it. For 64 million
        // pixels of 16 bytes it has to cover 1,024 million bytes. The product is taken in 64 bits
        // because an int would overflow from 2048 MB on.
        EXPECT_GE(std::int64_t(QImageReader::allocationLimit()) * 1024 * 1024,
                  kMaximumDecodedPixels * bytesPerPixel);
    }
}

TEST(ImageCodecs, JPEG2000IsReadAsTheOtherFormatsAre)
{
    const Bitmap original = testBitmap(9, 6, true);
    QString error;
    const QByteArray data = encodeJPEG2000(original, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    const auto decoded = decodeImage(data, &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    // No tolerance even with partial alpha, where the PNG and TIFF round trips are allowed one
    // step.
    EXPECT_EQ(maxChannelDifference(decoded->bitmap, original), 0);
    EXPECT_EQ(decodeImageFrames(data).size(), 1u);
    // Cut short, it is refused as the others are.
    EXPECT_FALSE(decodeImage(data.left(data.size() / 2), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ImageCodecs, ColourProfileAboveTheCapIsIgnoredWithoutInflatingIt)
{
    // An iCCP chunk of a few kilobytes that inflates to 64 MB: the profile is
    // refused once 4 MB have come out, and the image decodes unconverted.
    QByteArray png = grayImageData("png");
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    // 64 << 20 equal bytes shrink to a short stream; the 4 bytes qCompress adds in front are
    // dropped, as for the valid profile chunk earlier.
    const QByteArray bomb = qCompress(QByteArray(64 << 20, 'a'), 9).mid(4);
    // The chunk itself is small, so what follows concerns the inflated size and not the size of
    // the file.
    ASSERT_LT(bomb.size(), 512 * 1024);
    const QByteArray body = QByteArray("iCCP") + QByteArray("bomb", 4) + QByteArray(2, 0) + bomb;
    png.insert(8 + 25, bigEndian32(quint32(body.size() - 4)) + body + bigEndian32(pngChunkCRC(body)));
    QString error;
    auto decoded = decodeImage(png, &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    // Grey 128 comes back unchanged: the picture is kept and only its profile is dropped.
    EXPECT_EQ(decoded->bitmap.pixelRGBA8(2, 2).r, 128);
}

TEST(ImageCodecs, WritesAreAtomic)
{
    const QString path = testsupport::outputPath(QStringLiteral("codecs/atomic.png"));
    // Known bytes that are no picture stand at the path first, which tells an untouched file from
    // an emptied or replaced one.
    ASSERT_TRUE(writeDataAtomically(path, QByteArray("old contents")));
    QString error;
    // A failed encode leaves the old file alone.
    EXPECT_FALSE(writeImageFile(path, Bitmap(), ImageFileType::PNG, {}, &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    f.close();
    ASSERT_TRUE(writeImageFile(path, testBitmap(8, 8, false), ImageFileType::PNG, {}, &error));
    EXPECT_TRUE(readImageFile(path));
    // The directory does not exist, so the write has to fail and say so, not return quietly.
    EXPECT_FALSE(writeDataAtomically(QStringLiteral("/nonexistent-dir/x.png"), QByteArray("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}
