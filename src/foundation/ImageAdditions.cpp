/*
 * Draws into new bitmaps through cairo, looks up the bitmaps of images, and turns bitmaps into
 * file bytes. The checkerboard, rotated and resized pictures hand a block to bitmapImageWithSize,
 * which prepares the context, runs the block before returning and attaches the bitmap; rotating
 * and resizing call drawImageInRect inside that block. Encoding is left to the platform codecs,
 * but an interlaced PNG is taken apart again: split into chunks, unpacked, unfiltered, reordered
 * into seven passes and repacked. Failures come back as an image without representations, empty
 * bytes or an empty optional.
 */
#include "foundation/ImageAdditions.h"

#include "foundation/DLGeometry.h"
#include "platform/CairoBitmap.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using platform::Bitmap;
using platform::Image;
using platform::Rect;
using platform::Size;

namespace foundation {

namespace {

// Rejects NaN and infinity as well as zero and negative lengths.
bool usableLength(double v)
{
    return std::isfinite(v) && v > 0;
}

// Pixels for `points` at `factor`, none when it is empty or too large.
std::optional<int> pixelCount(double points, double factor)
{
    // 10.5 points at factor 1.5 are 15.75, so 15 pixels; 0.4 points at factor 2 floor to 0 and
    // give none. The range is tested before the cast because converting an out-of-range double to
    // int is undefined.
    const double pixels = std::floor(points * factor);
    if (!std::isfinite(pixels) || pixels < 1 || pixels > Bitmap::kMaxDimension)
        return std::nullopt;
    return int(pixels);
}

// ---- PNG interlacing --------------------------------------------------------

const std::array<uint32_t, 256>& crcTable()
{
    // Built once, on the first call. Entry n is the CRC remainder of the single byte n, worked out
    // bit by bit with the lowest bit first, so crc32Of can take a whole byte per step.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t crc32Of(const QByteArray& bytes)
{
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes)
        c = crcTable()[(c ^ uint8_t(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t readBE32(const char* p)
{
    // Each byte passes through uint8_t first: where char is signed, a byte such as 0x89 would
    // otherwise be sign-extended and overwrite the higher bits.
    return (uint32_t(uint8_t(p[0])) << 24) | (uint32_t(uint8_t(p[1])) << 16) | (uint32_t(uint8_t(p[2])) << 8) |
           uint32_t(uint8_t(p[3]));
}

void appendBE32(QByteArray& out, uint32_t v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void appendChunk(QByteArray& out, const QByteArray& type, const QByteArray& data)
{
    // The length counts the data alone, while the CRC covers the type and the data.
    appendBE32(out, uint32_t(data.size()));
    const QByteArray typed = type + data;
    out.append(typed);
    appendBE32(out, crc32Of(typed));
}

// One PNG chunk without its length and CRC, which appendChunk works out anew when the chunk is
// written.
struct Chunk {
    QByteArray type;
    QByteArray data;
};

std::optional<std::vector<Chunk>> parseChunks(const QByteArray& png)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 8 || std::memcmp(png.constData(), signature, 8) != 0)
        return std::nullopt;
    std::vector<Chunk> chunks;
    // Chunks start after the 8-byte signature. Each takes 12 bytes besides its data: length 4,
    // type 4 and CRC 4. Fewer than 12 bytes left over at the end are ignored.
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = readBE32(png.constData() + at);
        // The loop condition keeps this subtraction from going negative. Comparing with the bytes
        // left, rather than adding length to the position, rejects a chunk that claims more data
        // than the buffer holds.
        if (length > uint32_t(png.size() - at - 12))
            return std::nullopt;
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, qsizetype(length))});
        at += 12 + qsizetype(length);
    }
    return chunks;
}

// Picks the neighbour closest to a + b − c: left 10, up 20 and upper left 12 give 18, so 20 is
// chosen. The order on a tie (left, up, upper left) is part of the PNG format and must stay.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Undoes the per-row filters in place; false for an unknown filter type.
bool unfilter(QByteArray& raw, int height, qsizetype rowBytes, int bpp)
{
    auto* data = reinterpret_cast<uint8_t*>(raw.data());
    const uint8_t* previous = nullptr;
    for (int y = 0; y < height; ++y) {
        // Each row is one filter byte followed by rowBytes of pixels. The caller must have checked
        // that the buffer holds height such rows, as nothing here tests its size.
        uint8_t* row = data + size_t(y) * size_t(rowBytes + 1);
        const int filter = row[0];
        uint8_t* px = row + 1;
        for (qsizetype i = 0; i < rowBytes; ++i) {
            // Left means the same byte of the previous pixel, bpp bytes back, not the adjacent
            // byte. Working from left to right and top to bottom, the neighbours read here are
            // already restored; those outside the image count as 0.
            const int left = i >= bpp ? px[i - bpp] : 0;
            const int up = previous ? previous[i] : 0;
            const int upLeft = previous && i >= bpp ? previous[i - bpp] : 0;
            switch (filter) {
            case 0: break;
            case 1: px[i] = uint8_t(px[i] + left); break;
            case 2: px[i] = uint8_t(px[i] + up); break;
            // The sum is taken as int, so 200 and 100 average to 150 instead of wrapping. Adding
            // the result to the pixel does wrap at 256, as the filters require.
            case 3: px[i] = uint8_t(px[i] + ((left + up) >> 1)); break;
            case 4: px[i] = uint8_t(px[i] + paeth(left, up, upLeft)); break;
            default: return false;
            }
        }
        row[0] = 0;
        previous = px;
    }
    return true;
}

// The PNG rewritten with Adam7 interlacing; every other chunk (profile,
// resolution, …) is kept as the encoder wrote it. Empty on failure.
QByteArray interlacedPNG(const QByteArray& png)
{
    const auto chunks = parseChunks(png);
    // The header must come first with exactly 13 bytes, since the fixed offsets up to 12 below are
    // read without another check.
    if (!chunks || chunks->empty() || chunks->front().type != "IHDR" || chunks->front().data.size() != 13)
        return {};
    const QByteArray& ihdr = chunks->front().data;
    const uint32_t width = readBE32(ihdr.constData());
    const uint32_t height = readBE32(ihdr.constData() + 4);
    const int bitDepth = uint8_t(ihdr[8]);
    const int colorType = uint8_t(ihdr[9]);
    if (uint8_t(ihdr[12]) == 1)
        return png; // already interlaced
    int channels = 0;
    // Samples per pixel for each PNG colour type. Type 3 has one because its pixels are palette
    // indexes.
    switch (colorType) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return {};
    }
    // Sub-byte pixels would need bit packing per pass; our encoder never writes them.
    if ((bitDepth != 8 && bitDepth != 16) || width == 0 || height == 0 || width > uint32_t(Bitmap::kMaxDimension) ||
        height > uint32_t(Bitmap::kMaxDimension))
        return {};
    // Bytes per pixel: 4 for 8-bit RGBA, 6 for 16-bit RGB.
    const int bpp = channels * bitDepth / 8;
    const qsizetype rowBytes = qsizetype(width) * bpp;
    const qsizetype rawSize = (rowBytes + 1) * qsizetype(height);

    // The IDAT chunks are consecutive pieces of one zlib stream and can only be unpacked once
    // joined in file order.
    QByteArray compressed;
    for (const Chunk& c : *chunks)
        if (c.type == "IDAT")
            compressed += c.data;
    // qUncompress wants the expected size in front of the zlib stream.
    QByteArray sized;
    appendBE32(sized, uint32_t(rawSize));
    sized += compressed;
    QByteArray raw = qUncompress(sized);
    // The size test has to stay in front of unfilter, which relies on it for its row offsets.
    if (raw.size() != rawSize || !unfilter(raw, int(height), rowBytes, bpp))
        return {};

    // Each pass is first column, first row, column step, row step. Together the passes take every
    // pixel exactly once, so only the number of filter bytes grows: an 8 × 8 image has 15 pass
    // rows instead of 8.
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray interlaced;
    interlaced.reserve(rawSize + qsizetype(height) * 2);
    const auto* src = reinterpret_cast<const uint8_t*>(raw.constData());
    for (const auto& p : passes) {
        // Division rounded up: at width 10 the first pass takes (10 + 7) / 8 = 2 columns, 0 and 8,
        // and the second (10 − 4 + 7) / 8 = 1, column 4. The comparison in front keeps the
        // unsigned subtraction from wrapping in images narrower than the pass's first column.
        const uint32_t pw = width > uint32_t(p[0]) ? (width - uint32_t(p[0]) + uint32_t(p[2]) - 1) / uint32_t(p[2]) : 0;
        const uint32_t ph = height > uint32_t(p[1]) ? (height - uint32_t(p[1]) + uint32_t(p[3]) - 1) / uint32_t(p[3]) : 0;
        if (pw == 0 || ph == 0)
            continue; // an empty pass has no rows, not even filter bytes
        for (uint32_t py = 0; py < ph; ++py) {
            const uint32_t y = uint32_t(p[1]) + py * uint32_t(p[3]);
            const uint8_t* row = src + size_t(y) * size_t(rowBytes + 1) + 1;
            // Filter type 0: the pass rows are stored unfiltered, so the restored pixel bytes can
            // be copied as they are.
            interlaced.append(char(0));
            for (uint32_t px = 0; px < pw; ++px) {
                const uint32_t x = uint32_t(p[0]) + px * uint32_t(p[2]);
                interlaced.append(reinterpret_cast<const char*>(row + size_t(x) * size_t(bpp)), bpp);
            }
        }
    }
    // qCompress puts the length in front of the zlib stream; IDAT holds the stream.
    const QByteArray stream = qCompress(interlaced, 9).mid(4);
    if (stream.isEmpty())
        return {};

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    // Only the interlace byte differs from the old header; appendChunk computes the matching CRC.
    QByteArray newHeader = ihdr;
    newHeader[12] = char(1);
    appendChunk(out, "IHDR", newHeader);
    bool wroteData = false;
    // Starts at 1 because the header is already written. The new stream goes where the first IDAT
    // stood and the later ones are dropped, so the other chunks keep their order around the image
    // data.
    for (size_t i = 1; i < chunks->size(); ++i) {
        const Chunk& c = (*chunks)[i];
        if (c.type == "IDAT") {
            if (!wroteData)
                appendChunk(out, "IDAT", stream);
            wroteData = true;
            continue;
        }
        appendChunk(out, c.type, c.data);
    }
    return wroteData ? out : QByteArray();
}

} // namespace

// ---- drawing into images ----------------------------------------------------

double defaultRetinaFactor()
{
    // The cast gives null without an application object or with one that is not a GUI application,
    // and a GUI application may have no screen; each case falls through to 1.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen())
            return screen->devicePixelRatio();
    return 1;
}

std::shared_ptr<Image> bitmapImageWithSize(Size size, double retinaFactor, const ImageDrawingBlock& block)
{
    auto image = std::make_shared<Image>(size);
    // Checked separately from the size, because a negative factor and a negative length would
    // multiply to a positive pixel count. The result is never a null pointer, even when nothing
    // can be drawn.
    if (!usableLength(retinaFactor))
        return image;
    const auto pw = pixelCount(size.width, retinaFactor);
    const auto ph = pixelCount(size.height, retinaFactor);
    if (!pw || !ph)
        return image;
    // The tightest rows: cairo wants a stride that is a multiple of 4 and
    // covers the pixels, which ⌊4·width·factor⌋ need not be.
    Bitmap bitmap(*pw, *ph, true);
    if (bitmap.isNull())
        return image;
    bitmap.setColorSpace(platform::ColorSpace::SRGB);
    if (block) {
        cairo_surface_t* surface = platform::createCairoSurface(bitmap);
        cairo_t* cr = cairo_create(surface);
        // y-up with the origin at the bottom-left, in points.
        cairo_translate(cr, 0, *ph);
        // A point lands at pixel row ph − y·factor, so y = 0 is exactly the bottom edge and a
        // fraction lost to rounding is cut at the top: 10.5 points at 1.5 reach 15.75 rows up in a
        // bitmap of 15.
        const double factor = DLNearlyEqual(retinaFactor, 1) ? 1.0 : retinaFactor;
        cairo_scale(cr, factor, -factor);
        block(cr);
        cairo_destroy(cr);
        // Finishes pending drawing, so the bitmap holds all of it before it is added to the image.
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    }
    image->addRepresentation(bitmap, size);
    return image;
}

std::shared_ptr<Image> bitmapImageWithSize(Size size, const ImageDrawingBlock& block)
{
    return bitmapImageWithSize(size, defaultRetinaFactor(), block);
}

std::shared_ptr<Image> checkerboardImageWithSize(double side, double retinaFactor)
{
    return bitmapImageWithSize({side, side}, retinaFactor, [side](cairo_t* cr) {
        // For a side of 16 the dark squares run from 0 to 8 and from 8 to 16 on both axes and
        // touch only at the centre.
        const double half = side / 2;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, side, side);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.1);
        cairo_rectangle(cr, 0, 0, half, half);       // lower left
        cairo_rectangle(cr, half, half, half, half); // upper right
        cairo_fill(cr);
    });
}

std::shared_ptr<Image> hueImageVertical(bool vertical)
{
    Bitmap bitmap(vertical ? 1 : 256, vertical ? 256 : 1, false);
    bitmap.setColorSpace(platform::ColorSpace::SRGB);
    for (int i = 0; i < 256; ++i) {
        double r = 0, g = 0, b = 0;
        // Dividing by 255 rather than 256 makes the last pixel hue 1 exactly; pixel 51 is hue 0.2.
        platform::hsbToRGB(i / 255.0, 1, 1, &r, &g, &b);
        const platform::RGBA8 px{uint8_t(r * 255), uint8_t(g * 255), uint8_t(b * 255), 255};
        bitmap.setPixelRGBA8(vertical ? 0 : i, vertical ? i : 0, px);
    }
    return Image::imageWithBitmap(bitmap, 1);
}

void drawImageInRect(cairo_t* cr, const Image& image, Rect rect, int cairoOperator)
{
    // Measures how long one horizontal point is on the device. Taking the length of the vector
    // keeps the answer right under rotation: a scale of 2 turned by 90° gives (0, 2), still 2.
    double sx = 1, sy = 0;
    cairo_user_to_device_distance(cr, &sx, &sy);
    const double deviceScale = std::hypot(sx, sy);
    const Image::Representation* rep = image.bestRepresentationForScale(deviceScale > 0 ? deviceScale : 1);
    // The absolute values let a rect with negative width or height through; it is drawn mirrored
    // on that axis. Zero or non-finite sizes draw nothing.
    if (!rep || rep->bitmap.isNull() || !usableLength(std::fabs(rect.size.width)) ||
        !usableLength(std::fabs(rect.size.height)))
        return;
    const Bitmap& bitmap = rep->bitmap;
    cairo_surface_t* surface = platform::createCairoSurface(bitmap);
    cairo_save(cr);
    // The bitmap's top row goes to the top (max y) of the rect.
    cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
    // From here on one unit is one bitmap pixel: 200 pixels across a 50-point rect give a scale of
    // 0.25. The minus sign makes bitmap rows run downwards in the y-up context.
    cairo_scale(cr, rect.size.width / bitmap.width(), -rect.size.height / bitmap.height());
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    // Repeats the edge pixels outwards, so the filter does not mix transparency into the border of
    // a scaled image.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, cairo_operator_t(cairoOperator));
    cairo_rectangle(cr, 0, 0, bitmap.width(), bitmap.height());
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

std::shared_ptr<Image> imageRotatedByDegrees(const Image& image, double degrees)
{
    const Size size = image.size();
    // Starts at 1, so the result has at least one pixel per point even if the bitmaps are coarser.
    double scale = 1;
    for (const Image::Representation& rep : image.representations())
        if (std::isfinite(rep.scale()) && rep.scale() > scale)
            scale = rep.scale();
    // The exchanged size fits quarter turns: 30 × 20 turned by 90° fills 20 × 30. At other angles,
    // whatever turns past these bounds is clipped.
    const Size rotatedSize{size.height, size.width};
    return bitmapImageWithSize(rotatedSize, scale, [&](cairo_t* cr) {
        // Order matters: the origin moves to the centre of the new image first, then the axes
        // turn, and the image is drawn centred on that origin. The block may capture by reference
        // because it runs before this function returns.
        cairo_translate(cr, rotatedSize.width / 2, rotatedSize.height / 2);
        cairo_rotate(cr, degrees * M_PI / 180.0);
        drawImageInRect(cr, image, Rect(-size.width / 2, -size.height / 2, size.width, size.height),
                        CAIRO_OPERATOR_SOURCE);
    });
}

std::shared_ptr<Image> imageWithSize(const Image& image, Size size, double retinaFactor)
{
    return bitmapImageWithSize(size, retinaFactor, [&](cairo_t* cr) {
        drawImageInRect(cr, image, Rect(0, 0, size.width, size.height), CAIRO_OPERATOR_OVER);
    });
}

// ---- an image's bitmaps ---------------------------------------------------

std::optional<Bitmap> bitmap(const Image& image)
{
    for (const Image::Representation& rep : image.representations())
        if (!rep.bitmap.isNull())
            return rep.bitmap;
    return std::nullopt;
}

std::vector<Bitmap> bitmaps(const Image& image)
{
    std::vector<Bitmap> out;
    for (const Image::Representation& rep : image.representations())
        if (!rep.bitmap.isNull())
            out.push_back(rep.bitmap);
    return out;
}

double scaleForSize(const Image& image, Size size)
{
    const Size own = image.size();
    // Written as negated comparisons so that a NaN size also gives 0.
    if (!(own.width > 0) || !(own.height > 0))
        return 0;
    // An image of 100 × 50 in a size of 200 × 150 gives min(2, 3) = 2.
    return std::min(size.width / own.width, size.height / own.height);
}

std::optional<Bitmap> bitmapForScale(const Image& image, double scale)
{
    // The comparison is exact, so a bitmap whose pixel size was rounded down may not be found
    // under the factor it was made with: 15 pixels for 10.5 points are a scale of about 1.43, not
    // 1.5.
    for (const Image::Representation& rep : image.representations())
        if (!rep.bitmap.isNull() &&
            scaleForSize(image, Size{double(rep.bitmap.width()), double(rep.bitmap.height())}) == scale)
            return rep.bitmap;
    return std::nullopt;
}

// ---- bitmaps ----------------------------------------------------------------

Bitmap bitmapImageRepWithoutAlphaChannel(const Bitmap& bitmap)
{
    if (bitmap.isNull())
        return {};
    Bitmap out(bitmap.width(), bitmap.height(), false);
    if (out.isNull())
        return {};
    out.setColorSpace(bitmap.colorSpace());
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(bitmap.scanLine(y));
        auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
        // Sets the top byte, alpha, to 255 and leaves the colour bytes alone: 0x80402010 becomes
        // 0xFF402010.
        for (int x = 0; x < bitmap.width(); ++x)
            dst[x] = src[x] | 0xFF000000u;
    }
    return out;
}

// ---- encoders ---------------------------------------------------------------

QByteArray PNGData(const Bitmap& bitmap)
{
    return PNGDataWithInterlacing(bitmap, false);
}

QByteArray PNGDataWithInterlacing(const Bitmap& bitmap, bool interlaced)
{
    const QByteArray png = platform::encodePNG(bitmap);
    // If the rewriting below fails, the result is empty; the plain PNG is not returned in its
    // place.
    if (!interlaced || png.isEmpty())
        return png;
    return interlacedPNG(png);
}

QByteArray TIFFData(const Bitmap& bitmap)
{
    return platform::encodeTIFF(bitmap, platform::TIFFCompression::None);
}

QByteArray TIFFDataWithCompression(const Bitmap& bitmap, platform::TIFFCompression compression, double factor)
{
    Q_UNUSED(factor);
    return platform::encodeTIFF(bitmap, compression);
}

QByteArray JPEGData(const Bitmap& bitmap)
{
    return JPEGDataWithCompression(bitmap, 0.8);
}

QByteArray JPEGDataWithCompression(const Bitmap& bitmap, double compression)
{
    // 1.5 is held at 1, while NaN and both infinities fall back to 0.8, the quality JPEGData uses.
    const double quality = std::isfinite(compression) ? std::clamp(compression, 0.0, 1.0) : 0.8;
    return platform::encodeJPEG(bitmap, quality);
}

QByteArray GIFData(const Bitmap& bitmap)
{
    return GIFDataWithDithering(bitmap, false);
}

QByteArray GIFDataWithDithering(const Bitmap& bitmap, bool dither)
{
    return platform::encodeGIF(bitmap, dither);
}

// ---- file types -------------------------------------------------------------

bool hasPrefix(QByteArrayView data, QByteArrayView prefix)
{
    // The length is compared first because first() must not be asked for more bytes than there
    // are.
    return prefix.isEmpty() || (data.size() >= prefix.size() && data.first(prefix.size()) == prefix);
}

bool hasSuffix(QByteArrayView data, QByteArrayView suffix)
{
    return suffix.isEmpty() || (data.size() >= suffix.size() && data.last(suffix.size()) == suffix);
}

bool isJPEG(QByteArrayView data)
{
    // Both ends must match, so a JPEG that is cut short or followed by extra bytes is not
    // recognised.
    return hasPrefix(data, QByteArrayView("\xFF\xD8", 2)) && hasSuffix(data, QByteArrayView("\xFF\xD9", 2));
}

bool isPNG(QByteArrayView data)
{
    return hasPrefix(data, QByteArrayView("\x89PNG\r\n\x1a\n", 8));
}

bool isGIF(QByteArrayView data)
{
    return hasPrefix(data, "GIF87a") || hasPrefix(data, "GIF89a");
}

bool isTIFF(QByteArrayView data)
{
    // The length is passed explicitly because each mark contains a zero byte, where a plain
    // literal would end.
    return hasPrefix(data, QByteArrayView("II*\0", 4)) || hasPrefix(data, QByteArrayView("MM\0*", 4));
}

bool isPDF(QByteArrayView data)
{
    return hasPrefix(data, "%PDF");
}

} // namespace foundation
