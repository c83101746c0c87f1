/*
 * Checks recognition of image formats by their bytes, the encoders, drawing into bitmap images,
 * rotation and scaling, the choice among an image's bitmaps, and removal of the alpha channel.
 * Encoder tests build a sample picture, encode it, write the bytes to the test output folder and
 * let the programs `file` and `pngcheck` judge them, so the encoders are not only checked against
 * this library's own decoder. The other tests mostly read single pixels, with row 0 at the top of
 * the bitmap even though drawing has y growing upwards.
 */
#include "foundation/ImageAdditions.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cairo.h>

using namespace foundation;
using platform::Bitmap;
using platform::Image;
using platform::RGBA8;
using platform::Size;

namespace {

// A small picture with a gradient of colours and alphas.
Bitmap samplePicture(int w, int h, bool opaque)
{
    // Red follows x and green follows y, each from 0 to 255; max(1, ...) avoids a division by zero
    // for one-pixel widths and heights. Translucent alpha is 0 at the top left and stays below
    // 255, since x + y is at most w + h - 2: at 37 × 23 the last pixel gets 58 · 255 / 60 = 246.
    Bitmap b(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixelRGBA8(x, y, RGBA8{uint8_t(x * 255 / std::max(1, w - 1)), uint8_t(y * 255 / std::max(1, h - 1)),
                                        uint8_t((x * y) % 256), uint8_t(opaque ? 255 : (x + y) * 255 / (w + h))});
    return b;
}

// Replaces any earlier file of that name. The QFile is closed, and so flushed, when the function
// returns, which lets another program read the complete data from the returned path.
QString writeOutput(const QString& name, const QByteArray& data)
{
    const QString path = testsupport::outputPath(QStringLiteral("image-additions/") + name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    return path;
}

// The -b option leaves the file name out of the answer, so callers can match the text from its
// first character.
QString describe(const QString& path)
{
    QByteArray out;
    testsupport::runProgram(QStringLiteral("file"), {QStringLiteral("-b"), path}, &out);
    return QString::fromUtf8(out).trimmed();
}

} // namespace

TEST(ImageAdditions, FileTypesByTheirBytes)
{
    struct Case {
        const char* name;
        QByteArray data;
        bool jpeg, png, gif, tiff, pdf;
    };
    // Samples with a zero byte need the explicit length: built from a plain C string, the TIFF
    // ones would end at the \0 and lose part of their signature.
    const Case cases[] = {
        {"jpeg", QByteArray("\xFF\xD8\xFF\xE0 body \xFF\xD9", 12), true, false, false, false, false},
        {"jpeg, minimal", QByteArray("\xFF\xD8\xFF\xD9", 4), true, false, false, false, false},
        {"jpeg without end marker", QByteArray("\xFF\xD8\xFF\xE0 body", 9), false, false, false, false, false},
        {"jpeg start only", QByteArray("\xFF\xD8", 2), false, false, false, false, false},
        {"png", QByteArray("\x89PNG\r\n\x1a\n....", 12), false, true, false, false, false},
        {"png, truncated signature", QByteArray("\x89PNG\r\n\x1a", 7), false, false, false, false, false},
        {"gif87a", QByteArray("GIF87a..."), false, false, true, false, false},
        {"gif89a", QByteArray("GIF89a"), false, false, true, false, false},
        {"gif other version", QByteArray("GIF88a..."), false, false, false, false, false},
        {"tiff little-endian", QByteArray("II*\0....", 8), false, false, false, true, false},
        {"tiff big-endian", QByteArray("MM\0*....", 8), false, false, false, true, false},
        {"tiff mixed", QByteArray("II\0*....", 8), false, false, false, false, false},
        {"pdf", QByteArray("%PDF-1.7\n"), false, false, false, false, true},
        {"pdf lower case", QByteArray("%pdf-1.7\n"), false, false, false, false, false},
        {"empty", QByteArray(), false, false, false, false, false},
        {"text", QByteArray("hello"), false, false, false, false, false},
    };
    // Every recogniser runs on every sample, so a sample claimed by a second format fails as well
    // as one missed by its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isJPEG(c.data), c.jpeg);
        EXPECT_EQ(isPNG(c.data), c.png);
        EXPECT_EQ(isGIF(c.data), c.gif);
        EXPECT_EQ(isTIFF(c.data), c.tiff);
        EXPECT_EQ(isPDF(c.data), c.pdf);
    }

    // An empty prefix or suffix matches anything, empty data included, while one longer than the
    // data never matches.
    EXPECT_TRUE(hasPrefix(QByteArray(), QByteArray()));
    EXPECT_TRUE(hasSuffix(QByteArray(), QByteArray()));
    EXPECT_TRUE(hasPrefix("abc", QByteArray()));
    EXPECT_TRUE(hasPrefix("abc", "ab"));
    EXPECT_FALSE(hasPrefix("ab", "abc"));
    EXPECT_FALSE(hasPrefix("abc", "bc"));
    EXPECT_TRUE(hasSuffix("abc", "bc"));
    EXPECT_FALSE(hasSuffix("bc", "abc"));
    EXPECT_TRUE(hasSuffix("abc", "abc"));
}

// The encoders' output is what `file` and pngcheck say it is, and the
// recognisers agree.
TEST(ImageAdditions, EncodersCheckedByExternalTools)
{
    DL_REQUIRE_PROGRAM("file");
    // Width and height differ so that swapping them would show in the sizes `file` reports.
    const Bitmap picture = samplePicture(37, 23, false);
    struct Case {
        const char* name;
        QByteArray data;
        const char* fileSays;
        bool (*recognise)(QByteArrayView);
    };
    const Case cases[] = {
        {"plain.png", PNGData(picture), "PNG image data, 37 x 23, 8-bit/color RGBA, non-interlaced", isPNG},
        {"interlaced.png", PNGDataWithInterlacing(picture, true), "PNG image data, 37 x 23, 8-bit/color RGBA, interlaced",
         isPNG},
        {"plain.tiff", TIFFData(picture), "TIFF image data", isTIFF},
        {"lzw.tiff", TIFFDataWithCompression(picture, platform::TIFFCompression::LZW, 0), "TIFF image data", isTIFF},
        {"default.jpg", JPEGData(picture), "JPEG image data", isJPEG},
        {"low.jpg", JPEGDataWithCompression(picture, 0.1), "JPEG image data", isJPEG},
        {"plain.gif", GIFData(picture), "GIF image data, version 89a, 37 x 23", isGIF},
        {"dithered.gif", GIFDataWithDithering(picture, true), "GIF image data, version 89a, 37 x 23", isGIF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test on an encoder that produced nothing, before an empty file is written and
        // described.
        ASSERT_FALSE(c.data.isEmpty());
        EXPECT_TRUE(c.recognise(c.data));
        const QString path = writeOutput(QString::fromLatin1(c.name), c.data);
        // Only the start is compared, because `file` may add further details after the expected
        // text.
        EXPECT_TRUE(describe(path).startsWith(QString::fromLatin1(c.fileSays))) << describe(path).toStdString();
    }
    // Lower JPEG quality gives fewer bytes.
    EXPECT_LT(JPEGDataWithCompression(picture, 0.1).size(), JPEGDataWithCompression(picture, 1.0).size());
    // TIFF: the compression tag (259) says none (1) or LZW (5).
    const auto compressionTag = [](const QByteArray& tiff) {
        // Each call overwrites the same tag.tiff, which works because the file is written and
        // described before the call returns.
        QByteArray out;
        const QString path = writeOutput(QStringLiteral("tag.tiff"), tiff);
        testsupport::runProgram(QStringLiteral("file"), {QStringLiteral("-b"), path}, &out);
        return QString::fromUtf8(out);
    };
    EXPECT_TRUE(compressionTag(TIFFData(picture)).contains(QLatin1String("compression=none")))
        << compressionTag(TIFFData(picture)).toStdString();
    EXPECT_TRUE(compressionTag(TIFFDataWithCompression(picture, platform::TIFFCompression::LZW, 0.5))
                    .contains(QLatin1String("compression=LZW")));
}

TEST(ImageAdditions, InterlacedPNGIsValidAndKeepsPixels)
{
    DL_REQUIRE_PROGRAM("pngcheck");
    // Sizes that leave some of the seven passes empty, and odd ones.
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 1}, {1, 5}, {3, 3}, {8, 8}, {37, 23}, {64, 9}};
    for (const auto& [w, h] : sizes) {
        for (bool opaque : {false, true}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << (opaque ? " opaque" : ""));
            Bitmap picture = samplePicture(w, h, opaque);
            // An opaque samplePicture still has an alpha channel filled with 255. Removing it
            // gives the encoder a bitmap without the channel, so both pixel layouts are covered at
            // each size.
            if (opaque)
                picture = bitmapImageRepWithoutAlphaChannel(picture);
            const QByteArray png = PNGDataWithInterlacing(picture, true);
            ASSERT_TRUE(isPNG(png));
            const QString path = writeOutput(QStringLiteral("check-%1x%2-%3.png").arg(w).arg(h).arg(opaque), png);
            QByteArray report;
            // pngcheck exits with 0 only if it finds no error in the file.
            EXPECT_EQ(testsupport::runProgram(QStringLiteral("pngcheck"), {QStringLiteral("-v"), path}, &report), 0)
                << report.toStdString();
            // The text "non-interlaced" also contains "interlaced", so the second condition is
            // what tells the two reports apart.
            EXPECT_TRUE(report.contains("interlaced") && !report.contains("non-interlaced")) << report.toStdString();
            const auto decoded = platform::decodeImage(png);
            ASSERT_TRUE(decoded.has_value());
            // The comparison is with the decoded plain PNG, not with the picture itself: PNG
            // stores colours without premultiplied alpha, so both sides have to go through the
            // same rounding to match exactly.
            EXPECT_TRUE(decoded->bitmap.hasSamePixels(platform::decodeImage(PNGData(picture))->bitmap));
        }
    }
    // The plain encoder's output passes too.
    const QString plain = writeOutput(QStringLiteral("plain-check.png"), PNGData(samplePicture(10, 10, false)));
    EXPECT_EQ(testsupport::runProgram(QStringLiteral("pngcheck"), {plain}), 0);
    // A null bitmap has nothing to encode and must give empty data from both PNG encoders.
    EXPECT_TRUE(PNGData(Bitmap()).isEmpty());
    EXPECT_TRUE(PNGDataWithInterlacing(Bitmap(), true).isEmpty());
}

TEST(ImageAdditions, DrawingIntoABitmapImage)
{
    int calls = 0;
    // The callback draws in points: at factor 2 its 10 × 10 rectangle has to cover all 20 × 20
    // pixels, which the loop below confirms. The image's own size stays 10 × 10.
    const auto image = bitmapImageWithSize({10, 10}, 2, [&](cairo_t* cr) {
        ++calls;
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_rectangle(cr, 0, 0, 10, 10);
        cairo_fill(cr);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(image->size(), (Size{10, 10}));
    ASSERT_EQ(image->representations().size(), 1u);
    // The expected 0xFF0000FF reads as alpha, red, green, blue, which is opaque blue.
    const Bitmap b = image->representations().front().bitmap;
    EXPECT_EQ(b.width(), 20);
    EXPECT_EQ(b.height(), 20);
    EXPECT_EQ(b.colorSpace(), platform::ColorSpace::SRGB);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(b.pixelPremultiplied(x, y), 0xFF0000FFu) << x << "," << y;

    // y grows upwards, in points: a square at the lower-left point corner.
    const auto corner = bitmapImageWithSize({10, 10}, 2, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 1, 1);
        cairo_fill(cr);
    });
    const Bitmap c = *bitmap(*corner);
    // One point is 2 × 2 pixels, so the square fills columns 0 and 1 of rows 18 and 19, the lowest
    // two. Pixel (2, 17) is the first one diagonally outside it.
    EXPECT_EQ(c.pixelRGBA8(0, 19), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(c.pixelRGBA8(1, 18), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(c.pixelRGBA8(2, 17).a, 0);
    EXPECT_EQ(c.pixelRGBA8(0, 0).a, 0);

    // Factor 1: one pixel per point; fractional sizes round down.
    const auto one = bitmapImageWithSize({10.7, 3.2}, 1, {});
    // The image was made with an empty drawing function, which has to be accepted; 10.7 × 3.2
    // points then give 10 × 3 pixels.
    EXPECT_EQ(bitmap(*one)->width(), 10);
    EXPECT_EQ(bitmap(*one)->height(), 3);

    // Nothing to draw into: no representation and no call.
    calls = 0;
    // Zero, negative, not-a-number and far too large sizes (1e9 × 1e9 is 1e18 pixels) each have to
    // return an image object that is merely invalid, since the result is dereferenced.
    for (Size empty : {Size{0, 10}, Size{10, -1}, Size{std::nan(""), 4}, Size{1e9, 1e9}}) {
        const auto none = bitmapImageWithSize(empty, 1, [&](cairo_t*) { ++calls; });
        EXPECT_FALSE(none->isValid());
    }
    // A factor of 0 leaves no pixels even for a good size, so it counts as empty too.
    EXPECT_FALSE(bitmapImageWithSize({10, 10}, 0, [&](cairo_t*) { ++calls; })->isValid());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(defaultRetinaFactor(), 1); // no GUI in the core tests
}

TEST(ImageAdditions, CheckerboardAndHueRamp)
{
    const auto board = checkerboardImageWithSize(8);
    const Bitmap b = *bitmap(*board);
    ASSERT_EQ(b.width(), 8);
    // 10 % black over white: 255 · 0.9 ≈ 229 or 230.
    const auto isShaded = [](RGBA8 p) { return p.r >= 229 && p.r <= 230 && p.a == 255; };
    const auto isWhite = [](RGBA8 p) { return p == RGBA8{255, 255, 255, 255}; };
    EXPECT_TRUE(isShaded(b.pixelRGBA8(0, 7)));  // lower left
    EXPECT_TRUE(isShaded(b.pixelRGBA8(7, 0)));  // upper right
    EXPECT_TRUE(isWhite(b.pixelRGBA8(0, 0)));   // upper left
    EXPECT_TRUE(isWhite(b.pixelRGBA8(7, 7)));   // lower right
    // The tile holds four squares of 4 pixels. Columns 3 and 4 of row 4 lie on either side of the
    // vertical boundary, which pins its position.
    EXPECT_TRUE(isShaded(b.pixelRGBA8(3, 4)));
    EXPECT_TRUE(isWhite(b.pixelRGBA8(4, 4)));

    for (bool vertical : {false, true}) {
        const auto ramp = hueImageVertical(vertical);
        const Bitmap h = *bitmap(*ramp);
        EXPECT_EQ(ramp->size(), (Size{vertical ? 1.0 : 256.0, vertical ? 256.0 : 1.0}));
        EXPECT_FALSE(h.hasAlpha());
        // Reads along the ramp in either orientation, so one set of expected colours serves both;
        // index 0 is the left or the top pixel.
        const auto at = [&](int i) { return vertical ? h.pixelRGBA8(0, i) : h.pixelRGBA8(i, 0); };
        EXPECT_EQ(at(0), (RGBA8{255, 0, 0, 255}));
        // Hue 255/255 = 1 wraps round to red, so the ramp starts and ends with the same colour.
        EXPECT_EQ(at(255), (RGBA8{255, 0, 0, 255}));
        // Hue 85/255 = 1/3 is green; truncation, not rounding.
        EXPECT_EQ(at(85), (RGBA8{0, 255, 0, 255}));
        // Hue 170/255 = 2/3 is blue.
        EXPECT_EQ(at(170), (RGBA8{0, 0, 255, 255}));
        // 1/255 of the way: green 6 · 255/255 = 6.
        EXPECT_EQ(at(1), (RGBA8{255, 6, 0, 255}));
    }
}

TEST(ImageAdditions, RotatedAndResizedCopies)
{
    // A 4 × 2 image: left half red, right half blue.
    Bitmap source(4, 2, true);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixelRGBA8(x, y, x < 2 ? RGBA8{255, 0, 0, 255} : RGBA8{0, 0, 255, 255});
    const auto image = Image::imageWithBitmap(source, 1);

    // 90° counter-clockwise: the left (red) half goes to the bottom.
    const auto rotated = imageRotatedByDegrees(*image, 90);
    // A quarter turn swaps the sides, 4 × 2 to 2 × 4. Red then fills rows 2 and 3 and blue rows 0
    // and 1.
    EXPECT_EQ(rotated->size(), (Size{2, 4}));
    const Bitmap r = *bitmap(*rotated);
    ASSERT_EQ(r.width(), 2);
    ASSERT_EQ(r.height(), 4);
    EXPECT_EQ(r.pixelRGBA8(0, 3), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(r.pixelRGBA8(1, 2), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(r.pixelRGBA8(0, 0), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(r.pixelRGBA8(1, 1), (RGBA8{0, 0, 255, 255}));

    // Pixels are copied, not blended: a half-transparent pixel stays so.
    Bitmap translucent(2, 2, true);
    translucent.fill(0x80800000u); // red at alpha 128, premultiplied
    const Bitmap t = *bitmap(*imageRotatedByDegrees(*Image::imageWithBitmap(translucent), 180));
    // One pixel is enough, as the bitmap is filled evenly and a half turn moves equal pixels onto
    // each other.
    EXPECT_EQ(t.pixelPremultiplied(0, 0), 0x80800000u);

    // Scaled to fill.
    const auto big = imageWithSize(*image, {8, 4});
    const Bitmap s = *bitmap(*big);
    ASSERT_EQ(s.width(), 8);
    // Only opposite corners are read; near the seam at column 4 a smoothing scaler could mix red
    // and blue.
    EXPECT_EQ(s.pixelRGBA8(0, 0), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(s.pixelRGBA8(7, 3), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(big->size(), (Size{8, 4}));
}

TEST(ImageAdditions, FindingBitmaps)
{
    Image image(Size{100, 50});
    EXPECT_FALSE(bitmap(image).has_value());
    EXPECT_TRUE(bitmaps(image).empty());
    EXPECT_EQ(scaleForSize(image, {200, 200}), 2);
    EXPECT_EQ(scaleForSize(image, {50, 200}), 0.5);
    // A zero width has no ratio, so the scale is 0 instead of the result of a division by zero.
    EXPECT_EQ(scaleForSize(Image(Size{0, 10}), {10, 10}), 0);

    const Bitmap one(100, 50), two(200, 100), odd(150, 50);
    image.addRepresentation(one);
    image.addRepresentation(two);
    image.addRepresentation(odd);
    // Sharing pixels identifies the very bitmap that was added, which equal contents would not.
    // The first representation added is the one returned.
    EXPECT_TRUE(bitmap(image)->sharesPixelsWith(one));
    ASSERT_EQ(bitmaps(image).size(), 3u);
    EXPECT_TRUE(bitmaps(image)[1].sharesPixelsWith(two));
    EXPECT_TRUE(bitmapForScale(image, 2)->sharesPixelsWith(two));
    EXPECT_TRUE(bitmapForScale(image, 1)->sharesPixelsWith(one)); // 150 × 50 fits at 1 too, but comes later
    // The odd bitmap is 1.5 times as wide but only 1 time as high, and the smaller ratio counts,
    // so no bitmap has scale 1.5.
    EXPECT_FALSE(bitmapForScale(image, 1.5).has_value());
}

// Opaque bitmaps are recognised whatever their row padding, and lose their
// alpha channel without changing a colour.
TEST(ImageAdditions, OpaqueBitmapsAndAlphaRemoval)
{
    // Rows padded to 64 bytes for 5 pixels (20 bytes): padding left transparent.
    Bitmap padded(5, 3, true, 64);
    // The memset below depends on this row length: 5 pixels take 20 bytes, leaving 64 - 20 = 44 of
    // padding.
    ASSERT_EQ(padded.bytesPerRow(), 64);
    padded.fill(0xFF204060u);
    for (int y = 0; y < 3; ++y)
        std::memset(padded.scanLine(y) + 20, 0, 44);
    EXPECT_TRUE(padded.isOpaque());
    // Changing the very last pixel makes sure the check reaches the end of the last row, and 254
    // that it accepts nothing below 255.
    padded.setPixelPremultiplied(4, 2, 0xFE204060u); // alpha 254 in the last pixel
    EXPECT_FALSE(padded.isOpaque());
    padded.setPixelPremultiplied(4, 2, 0xFF204060u);

    // A space other than sRGB shows that the flattened copy takes over its source's space.
    padded.setColorSpace(platform::ColorSpace::DisplayP3);
    const Bitmap flat = bitmapImageRepWithoutAlphaChannel(padded);
    EXPECT_FALSE(flat.hasAlpha());
    EXPECT_EQ(flat.width(), 5);
    EXPECT_EQ(flat.height(), 3);
    EXPECT_EQ(flat.colorSpace(), platform::ColorSpace::DisplayP3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(flat.pixelRGBA8(x, y), (RGBA8{0x20, 0x40, 0x60, 255}));

    // Colour values are copied as stored: a translucent pixel shows over black.
    Bitmap translucent(1, 1, true);
    translucent.setPixelPremultiplied(0, 0, 0x80400000u);
    // The stored, premultiplied red 0x40 = 64 is kept. Dividing by alpha first would give 64 · 255
    // / 128, about 128.
    EXPECT_EQ(bitmapImageRepWithoutAlphaChannel(translucent).pixelRGBA8(0, 0), (RGBA8{0x40, 0, 0, 255}));
    EXPECT_TRUE(bitmapImageRepWithoutAlphaChannel(Bitmap()).isNull());

    // Written without alpha, the PNG is RGB.
    DL_REQUIRE_PROGRAM("file");
    const QString path = writeOutput(QStringLiteral("flat.png"), PNGData(flat));
    // The comma matters: without it the text would also match "RGBA".
    EXPECT_TRUE(describe(path).contains(QLatin1String("8-bit/color RGB,"))) << describe(path).toStdString();
}
