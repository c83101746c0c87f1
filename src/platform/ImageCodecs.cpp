#include "platform/ImageCodecs.h"

#include "platform/QImageBitmap.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <gif_lib.h>
#include <lcms2.h>
#include <libimagequant.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include <dlfcn.h>

namespace platform {

namespace {

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

bool startsWith(const QByteArray& data, const char* bytes, int n)
{
    return data.size() >= n && std::memcmp(data.constData(), bytes, size_t(n)) == 0;
}

// A JPEG cut short still decodes (the decoder pads the missing data with
// grey), so look for the end-of-image marker after the first scan begins.
bool jpegLooksComplete(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    const qsizetype n = data.size();
    qsizetype pos = 2;
    while (pos + 4 <= n) {
        if (p[pos] != 0xFF)
            return false;
        const uint8_t marker = p[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9)
            return false; // end before any scan
        const qsizetype length = (qsizetype(p[pos + 2]) << 8) | p[pos + 3];
        if (marker == 0xDA)
            break;
        pos += 2 + length;
    }
    if (pos + 4 > n)
        return false;
    for (qsizetype i = n - 2; i > pos; --i)
        if (p[i] == 0xFF && p[i + 1] == 0xD9)
            return true;
    return false;
}

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A picture with a side past what a bitmap holds, whatever its pixel count.
QString tooLongSideError(std::int64_t width, std::int64_t height)
{
    return QStringLiteral("%1: %2 \u00D7 %3 pixels, larger than %4 pixels on a side.")
        .arg(QLatin1String(kImageTooLargeError))
        .arg(width)
        .arg(height)
        .arg(Bitmap::kMaxDimension);
}

// The width and height a BMP header declares when either is beyond a
// bitmap's side (a negative height: rows stored top down); none otherwise,
// and for an old OS/2 header, whose 16-bit sizes cannot be.
std::optional<QSize> bmpDeclaredSizeTooLarge(const QByteArray& data)
{
    if (data.size() < 14 + 40)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    if (le32(p + 14) < 40)
        return std::nullopt;
    const qint64 width = int32_t(le32(p + 18));
    const qint64 height = std::abs(qint64(int32_t(le32(p + 22))));
    if (width <= Bitmap::kMaxDimension && height <= Bitmap::kMaxDimension)
        return std::nullopt;
    const auto side = [](qint64 v) { return int(std::clamp<qint64>(v, 0, std::numeric_limits<int>::max())); };
    return QSize(side(width), side(height));
}

// Qt's BMP reader fills missing rows instead of failing; compare the size
// the header promises with the data.
bool bmpLooksComplete(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    const qint64 n = data.size();
    if (n < 26)
        return false;
    const qint64 fileSize = le32(p + 2);
    const qint64 pixelOffset = le32(p + 10);
    const uint32_t headerSize = le32(p + 14);
    if (fileSize > n || pixelOffset > n)
        return false;
    if (headerSize < 40 || n < 14 + 40)
        return true; // old OS/2 header: nothing more to check
    const qint64 width = int32_t(le32(p + 18));
    const qint64 height = std::abs(qint64(int32_t(le32(p + 22))));
    const int bitCount = p[28] | p[29] << 8;
    const uint32_t compression = le32(p + 30);
    // Sizes beyond the pixel limit are refused before the products below,
    // which could then overflow.
    if (width <= 0 || width > Bitmap::kMaxDimension || height > Bitmap::kMaxDimension || bitCount > 64)
        return false;
    if (compression != 0 && compression != 3 && compression != 6)
        return true; // run-length data: its size is not implied by the header
    const qint64 stride = ((width * bitCount + 31) / 32) * 4;
    return pixelOffset + stride * height <= n;
}

// Qt's GIF reader shows the decoded part of a cut image; walk the block
// structure and refuse data that ends inside a block.
bool gifLooksComplete(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    const qsizetype n = data.size();
    if (n < 13)
        return false;
    qsizetype pos = 13;
    if (p[10] & 0x80)
        pos += qsizetype(3) << ((p[10] & 7) + 1);
    auto skipSubBlocks = [&](qsizetype at) -> qsizetype {
        while (at < n) {
            const int len = p[at];
            if (len == 0)
                return at + 1;
            at += 1 + len;
        }
        return -1;
    };
    bool sawImage = false;
    while (pos < n) {
        const uint8_t block = p[pos];
        if (block == 0x3B)
            return sawImage;
        if (block == 0x21) {
            if (pos + 2 > n)
                return false;
            pos = skipSubBlocks(pos + 2);
        } else if (block == 0x2C) {
            if (pos + 10 > n)
                return false;
            const uint8_t flags = p[pos + 9];
            pos += 10;
            if (flags & 0x80)
                pos += qsizetype(3) << ((flags & 7) + 1);
            pos = pos + 1 <= n ? skipSubBlocks(pos + 1) : -1; // after the LZW code size
            sawImage = true;
        } else {
            return false;
        }
        if (pos < 0 || pos > n)
            return false;
    }
    return sawImage; // no trailer, but every block is whole
}

// The resolution a PNG, JPEG or BMP file states, in pixels per inch. Qt
// cannot tell a stated resolution from its own default, so read it here.
std::optional<double> statedPixelsPerInch(const QByteArray& data, ImageFileType type)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    const qsizetype n = data.size();
    auto be32 = [p](qsizetype at) {
        return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | uint32_t(p[at + 3]);
    };
    switch (type) {
    case ImageFileType::PNG:
        for (qsizetype pos = 8; pos + 12 <= n;) {
            const qint64 length = be32(pos);
            if (std::memcmp(p + pos + 4, "pHYs", 4) == 0 && length == 9 && pos + 8 + 9 <= n) {
                if (p[pos + 16] == 1) // unit: metre
                    return be32(pos + 8) * 0.0254;
                return std::nullopt;
            }
            if (std::memcmp(p + pos + 4, "IDAT", 4) == 0)
                break;
            pos += 12 + length;
        }
        return std::nullopt;
    case ImageFileType::JPEG:
        if (n >= 18 && p[2] == 0xFF && p[3] == 0xE0 && std::memcmp(p + 6, "JFIF\0", 5) == 0) {
            const int units = p[13];
            const int density = p[14] << 8 | p[15];
            if (units == 1)
                return double(density);
            if (units == 2)
                return density * 2.54;
        }
        return std::nullopt;
    case ImageFileType::BMP:
        if (n >= 42 && le32(p + 14) >= 40 && int32_t(le32(p + 38)) > 0)
            return int32_t(le32(p + 38)) * 0.0254;
        return std::nullopt;
    default: return std::nullopt;
    }
}

constexpr qsizetype kMaxProfile = 4 << 20;

// Inflates a zlib stream, stopping as soon as the output would exceed
// `limit` bytes (a small input can expand a thousandfold). Empty when the
// stream is damaged, incomplete or too large.
QByteArray inflateLimited(const char* input, qsizetype size, qsizetype limit)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
    zs.avail_in = uInt(size);
    QByteArray out;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        status = inflate(&zs, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof chunk - zs.avail_out);
        if (out.size() + produced > limit) {
            status = Z_MEM_ERROR;
            break;
        }
        out.append(chunk, produced);
        if (status == Z_OK && produced == 0 && zs.avail_in == 0)
            status = Z_BUF_ERROR; // the stream ends early
    }
    inflateEnd(&zs);
    return status == Z_STREAM_END ? out : QByteArray();
}

// The ICC profile embedded in a PNG (iCCP) or JPEG (APP2 "ICC_PROFILE"
// segments); empty when there is none, it is damaged or larger than the cap.
QByteArray embeddedICCProfile(const QByteArray& data, ImageFileType type)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    const qsizetype n = data.size();
    if (type == ImageFileType::PNG) {
        for (qsizetype pos = 8; pos + 12 <= n;) {
            const qint64 length = qint64(p[pos]) << 24 | qint64(p[pos + 1]) << 16 | qint64(p[pos + 2]) << 8 | p[pos + 3];
            if (pos + 12 + length > n)
                break;
            if (std::memcmp(p + pos + 4, "iCCP", 4) == 0) {
                const QByteArray chunk = data.mid(pos + 8, length);
                const qsizetype nul = chunk.indexOf('\0');
                if (nul < 0 || nul + 2 > chunk.size() || chunk[nul + 1] != 0)
                    return {};
                return inflateLimited(chunk.constData() + nul + 2, chunk.size() - nul - 2, kMaxProfile);
            }
            if (std::memcmp(p + pos + 4, "IDAT", 4) == 0)
                break;
            pos += 12 + length;
        }
        return {};
    }
    if (type == ImageFileType::JPEG) {
        std::vector<QByteArray> parts;
        for (qsizetype pos = 2; pos + 4 <= n;) {
            if (p[pos] != 0xFF)
                break;
            const uint8_t marker = p[pos + 1];
            if (marker == 0xDA || marker == 0xD9)
                break;
            const qsizetype length = qsizetype(p[pos + 2]) << 8 | p[pos + 3];
            if (length < 2 || pos + 2 + length > n)
                break;
            if (marker == 0xE2 && length >= 16 && std::memcmp(p + pos + 4, "ICC_PROFILE\0", 12) == 0) {
                const int seq = p[pos + 16], count = p[pos + 17];
                if (seq < 1 || seq > count)
                    return {};
                parts.resize(size_t(count));
                parts[size_t(seq - 1)] = data.mid(pos + 18, length - 16);
            }
            pos += 2 + length;
        }
        QByteArray profile;
        for (const QByteArray& part : parts) {
            if (part.isEmpty())
                return {};
            profile += part;
        }
        return profile.size() <= kMaxProfile ? profile : QByteArray();
    }
    return {};
}

// Converts to sRGB with lcms2 an image whose embedded profile Qt could not
// use (table-based profiles, which Qt cannot represent). The result is straight
// ARGB32; an unusable profile leaves the image as it is.
void convertWithProfile(QImage& image, const QByteArray& icc)
{
    cmsHPROFILE source = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!source)
        return;
    const cmsColorSpaceSignature space = cmsGetColorSpace(source);
    if (space != cmsSigRgbData && space != cmsSigGrayData) {
        cmsCloseProfile(source);
        return;
    }
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    constexpr cmsUInt32Number kARGB32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TYPE_BGRA_8 : TYPE_ARGB_8;
    const bool gray = space == cmsSigGrayData;
    cmsHTRANSFORM transform = srgb ? cmsCreateTransform(source, gray ? TYPE_GRAYA_8 : kARGB32, srgb, kARGB32,
                                                        INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA)
                                   : nullptr;
    if (transform) {
        QImage straight = image.convertToFormat(QImage::Format_ARGB32);
        if (!straight.isNull()) {
            std::vector<uint8_t> grayRow(gray ? size_t(straight.width()) * 2 : 0);
            for (int y = 0; y < straight.height(); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(straight.scanLine(y));
                if (gray) {
                    // The grey level is in every colour channel of the decoded image.
                    for (int x = 0; x < straight.width(); ++x) {
                        grayRow[size_t(x) * 2] = uint8_t(qGreen(row[x]));
                        grayRow[size_t(x) * 2 + 1] = uint8_t(qAlpha(row[x]));
                    }
                    cmsDoTransform(transform, grayRow.data(), row, cmsUInt32Number(straight.width()));
                } else {
                    cmsDoTransform(transform, row, row, cmsUInt32Number(straight.width()));
                }
            }
            straight.setColorSpace(QColorSpace(QColorSpace::SRgb));
            image = std::move(straight);
        }
        cmsDeleteTransform(transform);
    }
    if (srgb)
        cmsCloseProfile(srgb);
    cmsCloseProfile(source);
}

// Copies a decoded frame into a bitmap, in sRGB.
std::optional<DecodedImage> toDecoded(QImage image, std::optional<double> pixelsPerInch, const QByteArray& icc,
                                      QString* error)
{
    if (image.isNull()) {
        setError(error, QStringLiteral("The image could not be decoded."));
        return std::nullopt;
    }
    if (image.width() > Bitmap::kMaxDimension || image.height() > Bitmap::kMaxDimension) {
        setError(error, tooLongSideError(image.width(), image.height()));
        return std::nullopt;
    }
    const QColorSpace cs = image.colorSpace();
    if (cs.isValid()) {
        if (cs != QColorSpace(QColorSpace::SRgb))
            image.convertToColorSpace(QColorSpace::SRgb);
    } else if (!icc.isEmpty()) {
        convertWithProfile(image, icc);
    }
    DecodedImage out;
    out.bitmap = bitmapFromQImage(image);
    if (out.bitmap.isNull()) {
        setError(error, QStringLiteral("Out of memory while decoding the image."));
        return std::nullopt;
    }
    // Resolutions are stored in whole units per metre or inch: snap to the
    // nearest whole number of pixels per inch when that is what was meant.
    double dpi = pixelsPerInch.value_or(72.0);
    if (std::abs(dpi - std::round(dpi)) < 0.05)
        dpi = std::round(dpi);
    if (!(dpi >= 1) || !std::isfinite(dpi))
        dpi = 72;
    out.pointSize = Size{image.width() * 72.0 / dpi, image.height() * 72.0 / dpi};
    return out;
}

std::optional<double> pixelsPerInch(const QByteArray& data, const QImage& decoded)
{
    const auto type = imageFileTypeOfData(data);
    if (!type)
        return std::nullopt;
    if (*type != ImageFileType::TIFF)
        return statedPixelsPerInch(data, *type);
    // TIFF: Qt's reader sets the resolution only when the file has one.
    static const int defaultDotsPerMeter = QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
    if (decoded.dotsPerMeterX() > 0 && decoded.dotsPerMeterX() != defaultDotsPerMeter)
        return decoded.dotsPerMeterX() * 0.0254;
    return std::nullopt;
}

// Qt refuses by itself to allocate an image of more than 128 MB (32 million
// pixels of four bytes), a bound of its own below the pixels a decoded picture
// may have here, as in JPEG 2000. Its bound is raised once to hold that many
// pixels at the widest format its readers give (a float TIFF is read as 32
// bits a channel, 16 bytes a pixel), so a picture within the bound is read
// whatever its format. The bound is Qt's for the whole process.
constexpr std::int64_t kWidestDecodedPixelBytes = 16;

void admitDecodedPixels()
{
    static const bool admitted = [] {
        const int megabytes = int(kMaximumDecodedPixels * kWidestDecodedPixelBytes / (1024 * 1024) + 1);
        const int current = QImageReader::allocationLimit();
        if (current != 0 && current < megabytes)
            QImageReader::setAllocationLimit(megabytes);
        return true;
    }();
    (void)admitted;
}

QString tooLargeError(std::int64_t width, std::int64_t height)
{
    return QStringLiteral("%1: %2 \u00D7 %3 pixels, more than the %4 million pixels a picture may have.")
        .arg(QLatin1String(kImageTooLargeError))
        .arg(width)
        .arg(height)
        .arg(kMaximumDecodedPixels / 1000000);
}

// `toDecode` false: only the header is asked (its size), which it gives
// whatever the pixel count and sides, so callers with bounds of their own
// (the importers') judge it; only a BMP header declaring sides past the
// bitmap's is refused first, as its reader is not trusted with them.
bool prepareReader(QImageReader& reader, const QByteArray& data, QString* error, bool toDecode = true)
{
    if (data.isEmpty()) {
        setError(error, QStringLiteral("The image data is empty."));
        return false;
    }
    const auto type = imageFileTypeOfData(data);
    if (!type) {
        setError(error, QStringLiteral("The data is not an image in a known format."));
        return false;
    }
    if (*type == ImageFileType::BMP) {
        if (const std::optional<QSize> declared = bmpDeclaredSizeTooLarge(data)) {
            setError(error, tooLongSideError(declared->width(), declared->height()));
            return false;
        }
    }
    if ((*type == ImageFileType::JPEG && !jpegLooksComplete(data)) ||
        (*type == ImageFileType::BMP && !bmpLooksComplete(data)) ||
        (*type == ImageFileType::GIF && !gifLooksComplete(data))) {
        setError(error, QStringLiteral("The image data is truncated or damaged."));
        return false;
    }
    static const char* const formats[] = {"png", "jpeg", "tiff", "bmp", "gif"};
    reader.setFormat(formats[int(*type)]);
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead()) {
        setError(error, QStringLiteral("The image cannot be read: %1").arg(reader.errorString()));
        return false;
    }
    if (!toDecode)
        return true;
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > Bitmap::kMaxDimension || size.height() > Bitmap::kMaxDimension)) {
        setError(error, tooLongSideError(size.width(), size.height()));
        return false;
    }
    if (size.isValid() && std::int64_t(size.width()) * size.height() > kMaximumDecodedPixels) {
        setError(error, tooLargeError(size.width(), size.height()));
        return false;
    }
    admitDecodedPixels();
    return true;
}

// ---- writing through Qt -----------------------------------------------------

QColorSpace qtColorSpace(ColorSpace space)
{
    switch (space) {
    case ColorSpace::DisplayP3: return QColorSpace(QColorSpace::DisplayP3);
    case ColorSpace::LinearSRGB: return QColorSpace(QColorSpace::SRgbLinear);
    case ColorSpace::GenericRGB:
        return QColorSpace(QPointF(0.3127, 0.3290), QPointF(0.625, 0.340), QPointF(0.280, 0.595),
                           QPointF(0.155, 0.070), QColorSpace::TransferFunction::Gamma, 1.8f);
    default: return {};
    }
}

// A QImage over the bitmap's pixels (no copy), or a fixed-up copy for an
// opaque bitmap whose alpha bytes cairo may have left undefined.
QImage qimageForWriting(const Bitmap& bitmap)
{
    QImage image = bitmap.hasAlpha() ? qimageOverBitmap(bitmap) : opaqueQImage(bitmap);
    const QColorSpace cs = qtColorSpace(bitmap.colorSpace());
    if (cs.isValid())
        image.setColorSpace(cs);
    return image;
}

QByteArray writeWithQt(const Bitmap& bitmap, const char* format, int quality, int compression, double pixelsPerInch,
                       QString* error)
{
    if (bitmap.isNull()) {
        setError(error, QStringLiteral("There is no image to write."));
        return {};
    }
    QImage image = qimageForWriting(bitmap);
    if (image.isNull()) {
        setError(error, QStringLiteral("Out of memory while encoding the image."));
        return {};
    }
    const double ppi = std::isfinite(pixelsPerInch) && pixelsPerInch >= 1 ? pixelsPerInch : 72.0;
    image.setDotsPerMeterX(int(std::lround(ppi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(ppi / 0.0254)));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    if (!writer.write(image)) {
        setError(error, QStringLiteral("The image could not be encoded: %1").arg(writer.errorString()));
        return {};
    }
    return out;
}

// ---- GIF through libimagequant and giflib -------------------------------------

struct IndexedFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> indices;
    std::vector<GifColorType> palette; // ≤ 256
    int transparentIndex = NO_TRANSPARENT_COLOR;
    int delayCentiseconds = 0;
};

// Straight RGBA with alpha made all-or-nothing: a threshold at 50 %, or
// Floyd–Steinberg error diffusion of the alpha channel.
std::vector<uint8_t> binaryAlphaRGBA(const Bitmap& bitmap, bool dither, bool* anyTransparent)
{
    const int w = bitmap.width(), h = bitmap.height();
    const QByteArray straight = bitmap.toRGBA8();
    std::vector<uint8_t> rgba(straight.begin(), straight.end());
    std::vector<float> err(dither ? size_t(w + 2) * 2 : 0, 0.0f);
    *anyTransparent = false;
    for (int y = 0; y < h; ++y) {
        float* cur = dither ? &err[size_t(y % 2) * size_t(w + 2) + 1] : nullptr;
        float* next = dither ? &err[size_t((y + 1) % 2) * size_t(w + 2) + 1] : nullptr;
        if (dither)
            std::fill(next - 1, next + w + 1, 0.0f);
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const float a = p[3] + (dither ? cur[x] : 0.0f);
            const bool opaque = a >= 127.5f;
            if (dither) {
                const float e = a - (opaque ? 255.0f : 0.0f);
                cur[x + 1] += e * 7 / 16;
                next[x - 1] += e * 3 / 16;
                next[x] += e * 5 / 16;
                next[x + 1] += e * 1 / 16;
            }
            if (opaque) {
                p[3] = 255;
            } else {
                p[0] = p[1] = p[2] = p[3] = 0;
                *anyTransparent = true;
            }
        }
    }
    return rgba;
}

// libimagequant runs its loops on an OpenMP team of one thread per core. On
// a busy machine the team's threads wait on each other and one small frame
// takes several times longer (and far more CPU) than on a single thread, so
// the quantizer runs on the calling thread alone while this scope lasts. The
// thread count is the calling thread's own setting (OpenMP keeps it per
// thread) and is put back afterwards. The functions are looked up at run
// time: the OpenMP runtime comes in with libimagequant, and a build of the
// library without OpenMP has no team to limit.
class QuantizerOnOneThread {
public:
    QuantizerOnOneThread()
    {
        const Runtime& omp = runtime();
        if (!omp.getMaxThreads || !omp.setNumThreads)
            return;
        m_previous = omp.getMaxThreads();
        if (m_previous != 1)
            omp.setNumThreads(1);
    }
    ~QuantizerOnOneThread()
    {
        if (m_previous > 1)
            runtime().setNumThreads(m_previous);
    }
    QuantizerOnOneThread(const QuantizerOnOneThread&) = delete;
    QuantizerOnOneThread& operator=(const QuantizerOnOneThread&) = delete;

private:
    struct Runtime {
        int (*getMaxThreads)() = nullptr;
        void (*setNumThreads)(int) = nullptr;
    };
    static const Runtime& runtime()
    {
        static const Runtime found = [] {
            Runtime r;
            r.getMaxThreads = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
            r.setNumThreads = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
            return r;
        }();
        return found;
    }
    int m_previous = 0;
};

bool quantize(const Bitmap& bitmap, bool ditherTransparency, IndexedFrame* out, QString* error)
{
    const int w = bitmap.width(), h = bitmap.height();
    bool anyTransparent = false;
    const std::vector<uint8_t> rgba = binaryAlphaRGBA(bitmap, ditherTransparency, &anyTransparent);

    const QuantizerOnOneThread oneThread;
    liq_attr* attr = liq_attr_create();
    if (!attr) {
        setError(error, QStringLiteral("The colour quantizer could not start."));
        return false;
    }
    // Leave room for the transparent entry when the image needs one.
    liq_set_max_colors(attr, anyTransparent ? 255 : 256);
    liq_set_speed(attr, 4);
    liq_image* image = liq_image_create_rgba(attr, rgba.data(), w, h, 0);
    liq_result* result = nullptr;
    const bool ok = image && liq_image_quantize(image, attr, &result) == LIQ_OK && result;
    bool written = false;
    if (ok) {
        liq_set_dithering_level(result, 1.0f);
        out->indices.assign(size_t(w) * size_t(h), 0);
        written = liq_write_remapped_image(result, image, out->indices.data(), out->indices.size()) == LIQ_OK;
    }
    std::vector<liq_color> colors;
    if (written) {
        const liq_palette* palette = liq_get_palette(result);
        colors.assign(palette->entries, palette->entries + std::min(palette->count, 256u));
    }
    if (result)
        liq_result_destroy(result);
    if (image)
        liq_image_destroy(image);
    liq_attr_destroy(attr);
    if (!written || colors.empty()) {
        setError(error, QStringLiteral("The colours of the image could not be reduced to a palette."));
        return false;
    }

    // Opaque palette entries keep their colour; every transparent pixel goes
    // to one transparent index, and an opaque pixel that the quantizer put on
    // a transparent entry moves to the nearest opaque one.
    std::vector<int> remap(colors.size(), -1);
    out->palette.clear();
    for (size_t i = 0; i < colors.size(); ++i) {
        if (colors[i].a >= 128) {
            remap[i] = int(out->palette.size());
            out->palette.push_back({colors[i].r, colors[i].g, colors[i].b});
        }
    }
    if (anyTransparent) {
        out->transparentIndex = int(out->palette.size());
        out->palette.push_back({0, 0, 0});
    }
    if (out->palette.empty())
        out->palette.push_back({0, 0, 0});
    for (size_t i = 0; i < colors.size(); ++i) {
        if (remap[i] >= 0)
            continue;
        int best = 0;
        long bestDistance = -1;
        for (size_t j = 0; j < colors.size(); ++j) {
            if (colors[j].a < 128)
                continue;
            const long dr = long(colors[i].r) - colors[j].r, dg = long(colors[i].g) - colors[j].g,
                       db = long(colors[i].b) - colors[j].b;
            const long d = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || d < bestDistance)
                bestDistance = d, best = remap[j];
        }
        remap[i] = best;
    }
    for (size_t p = 0; p < out->indices.size(); ++p) {
        const uint8_t idx = out->indices[p];
        if (rgba[p * 4 + 3] == 0)
            out->indices[p] = uint8_t(out->transparentIndex);
        else
            out->indices[p] = uint8_t(idx < remap.size() ? remap[idx] : 0);
    }
    out->width = w;
    out->height = h;
    return true;
}

int writeToByteArray(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// The logical screen, and for an animation the NETSCAPE2.0 block with its
// loop count (0: forever).
bool putGIFScreen(GifFileType* gif, int width, int height, bool animated, int loopCount)
{
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK;
    if (ok && animated) {
        const int loops = std::clamp(loopCount, 0, 65535);
        const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        const GifByteType sub[] = {1, GifByteType(loops & 0xFF), GifByteType((loops >> 8) & 0xFF)};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof app, app) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof sub, sub) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    return ok;
}

// One image at the top-left with its own colour table; giflib compresses the
// rows into the output as they are put.
bool putGIFFrame(GifFileType* gif, const IndexedFrame& f, bool animated)
{
    bool ok = true;
    if (animated || f.transparentIndex != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock gcb;
        gcb.DisposalMode = animated ? DISPOSE_BACKGROUND : DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        gcb.DelayTime = f.delayCentiseconds;
        gcb.TransparentColor = f.transparentIndex;
        GifByteType ext[4];
        const size_t n = EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK;
    }
    int mapSize = 2;
    while (mapSize < int(f.palette.size()))
        mapSize *= 2;
    std::vector<GifColorType> colors(size_t(mapSize), GifColorType{0, 0, 0});
    std::copy(f.palette.begin(), f.palette.end(), colors.begin());
    ColorMapObject* map = ok ? GifMakeMapObject(mapSize, colors.data()) : nullptr;
    ok = ok && map && EGifPutImageDesc(gif, 0, 0, f.width, f.height, false, map) == GIF_OK;
    for (int y = 0; ok && y < f.height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[size_t(y) * size_t(f.width)]), f.width) == GIF_OK;
    if (map)
        GifFreeMapObject(map);
    return ok;
}

// Closes the file; on any failure before or in closing, *error names the
// encoder's error and the answer is false.
bool closeGIF(GifFileType* gif, bool ok, QString* error)
{
    int gifError = 0;
    const int lastError = gif->Error;
    if (EGifCloseFile(gif, &gifError) != GIF_OK)
        ok = false;
    if (!ok)
        setError(error, QStringLiteral("GIF encoder error %1.").arg(lastError ? lastError : gifError));
    return ok;
}

constexpr int kGIFMaximumSide = 65535;

QByteArray writeGIF(const std::vector<IndexedFrame>& frames, bool animated, int loopCount, QString* error)
{
    int width = 0, height = 0;
    for (const IndexedFrame& f : frames)
        width = std::max(width, f.width), height = std::max(height, f.height);
    if (width > kGIFMaximumSide || height > kGIFMaximumSide) {
        setError(error, QStringLiteral("The image is too large for GIF."));
        return {};
    }
    QByteArray out;
    int gifError = 0;
    GifFileType* gif = EGifOpen(&out, writeToByteArray, &gifError);
    if (!gif) {
        setError(error, QStringLiteral("GIF encoder error %1.").arg(gifError));
        return {};
    }
    bool ok = putGIFScreen(gif, width, height, animated, loopCount);
    for (const IndexedFrame& f : frames) {
        if (!ok)
            break;
        ok = putGIFFrame(gif, f, animated);
    }
    if (!closeGIF(gif, ok, error))
        return {};
    return out;
}

// ---- Photoshop composite images ------------------------------------------------
// Qt reads no Photoshop documents, so the merged image a layered document
// stores after its layers is read here: version 1, 8 bits, RGB, raw or
// run-length planes; extra channels are left out and the image is opaque.
// Every count is checked against the bytes left and every run-length row
// must fill exactly its width.

constexpr std::uint32_t kPSDMaximumSide = 30000; // the format's own bound for version 1

bool isPSDData(const QByteArray& data)
{
    return startsWith(data, "8BPS", 4);
}

// Big-endian fields read within the data; a read past the end fails.
struct PSDReader {
    const QByteArray& data;
    qsizetype at = 0;
    bool failed = false;

    qsizetype left() const { return data.size() - at; }
    std::uint32_t read(int bytes)
    {
        if (failed || left() < bytes) {
            failed = true;
            return 0;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | std::uint8_t(data[at + i]);
        at += bytes;
        return value;
    }
    void skip(std::uint64_t bytes)
    {
        if (failed || std::uint64_t(left()) < bytes)
            failed = true;
        else
            at += qsizetype(bytes);
    }
};

struct PSDHeader {
    std::uint32_t channels = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The header, checked: version 1, 8 bits per channel, RGB, at least three
// channels, sides within the format's bound.
std::optional<PSDHeader> readPSDHeader(PSDReader& reader, QString* error)
{
    reader.skip(4);
    const std::uint32_t version = reader.read(2);
    reader.skip(6);
    PSDHeader header;
    header.channels = reader.read(2);
    header.height = reader.read(4);
    header.width = reader.read(4);
    const std::uint32_t depth = reader.read(2);
    const std::uint32_t mode = reader.read(2);
    if (reader.failed) {
        setError(error, QStringLiteral("The Photoshop document is cut short in its header."));
        return std::nullopt;
    }
    if (version != 1 || depth != 8 || mode != 3 || header.channels < 3 || header.channels > 56) {
        setError(error, QStringLiteral("Only Photoshop documents of version 1 with 8-bit RGB channels are read."));
        return std::nullopt;
    }
    if (header.width == 0 || header.height == 0 || header.width > kPSDMaximumSide || header.height > kPSDMaximumSide) {
        setError(error, QStringLiteral("The Photoshop document's size of %1 × %2 pixels cannot be read.")
                            .arg(header.width)
                            .arg(header.height));
        return std::nullopt;
    }
    return header;
}

// One PackBits row into `row` of exactly `width` bytes.
bool unpackPSDRow(const std::uint8_t* in, qsizetype length, std::uint8_t* row, std::uint32_t width)
{
    std::uint32_t written = 0;
    qsizetype i = 0;
    while (i < length && written < width) {
        const int n = std::int8_t(in[i++]);
        if (n >= 0) {
            const std::uint32_t count = std::uint32_t(n) + 1;
            if (count > width - written || qsizetype(count) > length - i)
                return false;
            std::memcpy(row + written, in + i, count);
            i += count;
            written += count;
        } else if (n != -128) {
            const std::uint32_t count = std::uint32_t(1 - n);
            if (count > width - written || i >= length)
                return false;
            std::memset(row + written, in[i++], count);
            written += count;
        }
    }
    return written == width;
}

std::optional<DecodedImage> decodePSDComposite(const QByteArray& data, QString* error)
{
    PSDReader reader{data};
    const std::optional<PSDHeader> header = readPSDHeader(reader, error);
    if (!header)
        return std::nullopt;
    for (int section = 0; section < 3; ++section) // colour mode data, image resources, layers and masks
        reader.skip(reader.read(4));
    const std::uint32_t compression = reader.read(2);
    if (reader.failed) {
        setError(error, QStringLiteral("The Photoshop document is cut short before its composite image."));
        return std::nullopt;
    }
    if (compression != 0 && compression != 1) {
        setError(error, QStringLiteral("The Photoshop composite image's compression %1 is not read.").arg(compression));
        return std::nullopt;
    }
    const std::uint32_t w = header->width;
    const std::uint32_t h = header->height;
    if (std::int64_t(w) * h > kMaximumDecodedPixels) {
        setError(error, tooLargeError(w, h));
        return std::nullopt;
    }
    const std::size_t plane = std::size_t(w) * h;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    std::vector<std::uint8_t> planes;
    if (compression == 0) {
        // Only the three colour planes are needed; they come first.
        if (std::uint64_t(reader.left()) < std::uint64_t(plane) * 3) {
            setError(error, QStringLiteral("The Photoshop composite image is cut short."));
            return std::nullopt;
        }
        planes.assign(bytes + reader.at, bytes + reader.at + qsizetype(plane * 3));
    } else {
        // Row byte counts of every channel first, then the rows.
        const std::uint64_t rows = std::uint64_t(header->channels) * h;
        if (std::uint64_t(reader.left()) < rows * 2) {
            setError(error, QStringLiteral("The Photoshop composite image is cut short."));
            return std::nullopt;
        }
        const qsizetype countsAt = reader.at;
        std::uint64_t offset = std::uint64_t(countsAt) + rows * 2;
        planes.resize(plane * 3);
        for (std::uint64_t r = 0; r < std::uint64_t(h) * 3; ++r) {
            const std::uint32_t length = (std::uint32_t(bytes[countsAt + qsizetype(2 * r)]) << 8)
                                       | bytes[countsAt + qsizetype(2 * r + 1)];
            if (offset + length > std::uint64_t(data.size())
                || !unpackPSDRow(bytes + offset, length, planes.data() + r * w, w)) {
                setError(error, QStringLiteral("The Photoshop composite image has a damaged row."));
                return std::nullopt;
            }
            offset += length;
        }
    }
    DecodedImage out;
    out.bitmap = Bitmap(int(w), int(h), false);
    if (out.bitmap.isNull()) {
        setError(error, QStringLiteral("Out of memory while decoding the image."));
        return std::nullopt;
    }
    out.bitmap.setColorSpace(ColorSpace::SRGB);
    for (std::uint32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(out.bitmap.scanLine(int(y)));
        const std::size_t start = std::size_t(y) * w;
        for (std::uint32_t x = 0; x < w; ++x)
            row[x] = 0xFF000000u | (std::uint32_t(planes[start + x]) << 16)
                   | (std::uint32_t(planes[plane + start + x]) << 8) | planes[2 * plane + start + x];
    }
    out.pointSize = Size{double(w), double(h)};
    return out;
}

} // namespace

std::optional<ImageFileType> imageFileTypeOfData(const QByteArray& data)
{
    if (startsWith(data, "\x89PNG\r\n\x1a\n", 8))
        return ImageFileType::PNG;
    if (startsWith(data, "\xFF\xD8\xFF", 3))
        return ImageFileType::JPEG;
    if (startsWith(data, "GIF87a", 6) || startsWith(data, "GIF89a", 6))
        return ImageFileType::GIF;
    if (startsWith(data, "II*\0", 4) || startsWith(data, "MM\0*", 4))
        return ImageFileType::TIFF;
    if (startsWith(data, "BM", 2))
        return ImageFileType::BMP;
    return std::nullopt;
}

std::optional<DecodedImage> decodeImage(const QByteArray& data, QString* error)
{
    if (isPSDData(data))
        return decodePSDComposite(data, error);
    if (isJPEG2000Data(data))
        return decodeJPEG2000(data, error);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!prepareReader(reader, data, error))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image)) {
        setError(error, QStringLiteral("The image could not be decoded: %1").arg(reader.errorString()));
        return std::nullopt;
    }
    const std::optional<double> dpi = pixelsPerInch(data, image);
    const auto type = imageFileTypeOfData(data);
    return toDecoded(std::move(image), dpi, type ? embeddedICCProfile(data, *type) : QByteArray(), error);
}

std::optional<DecodedImage> readImageFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("The file could not be opened: %1").arg(file.errorString()));
        return std::nullopt;
    }
    return decodeImage(file.readAll(), error);
}

std::vector<DecodedImage> decodeImageFrames(const QByteArray& data, int* loopCount, QString* error)
{
    if (loopCount)
        *loopCount = -1;
    // Photoshop and JPEG 2000 data hold one picture, read as decodeImage reads it.
    if (isPSDData(data) || isJPEG2000Data(data)) {
        std::optional<DecodedImage> image = decodeImage(data, error);
        if (!image)
            return {};
        std::vector<DecodedImage> frames;
        frames.push_back(std::move(*image));
        return frames;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!prepareReader(reader, data, error))
        return {};
    std::vector<DecodedImage> frames;
    const auto type = imageFileTypeOfData(data);
    const QByteArray icc = type ? embeddedICCProfile(data, *type) : QByteArray();
    const int count = reader.imageCount();
    const int loops = reader.loopCount();
    // Qt reports "forever" as -1 and "no looping extension" as 0.
    if (loopCount)
        *loopCount = loops < 0 ? 0 : (count > 1 && loops > 0 ? loops : -1);
    for (int i = 0; count <= 0 ? i < 1 : i < count; ++i) {
        QImage image;
        const bool read = reader.read(&image);
        // Qt reports a frame's delay once the frame has been read.
        const int delayMs = reader.nextImageDelay();
        if (!read) {
            setError(error, QStringLiteral("Frame %1 could not be decoded: %2").arg(i).arg(reader.errorString()));
            return {};
        }
        const std::optional<double> dpi = pixelsPerInch(data, image);
        std::optional<DecodedImage> frame = toDecoded(std::move(image), dpi, icc, error);
        if (!frame)
            return {};
        frame->delay = delayMs > 0 ? delayMs / 1000.0 : 0;
        frames.push_back(std::move(*frame));
    }
    return frames;
}

std::optional<QSize> imagePixelSizeOfData(const QByteArray& data, QString* error)
{
    if (isPSDData(data)) {
        PSDReader reader{data};
        const std::optional<PSDHeader> header = readPSDHeader(reader, error);
        if (!header)
            return std::nullopt;
        return QSize(int(header->width), int(header->height));
    }
    // A BMP header declaring a side past a bitmap's is not handed to Qt's
    // reader; it was read here, and the size is what the caller judges.
    if (imageFileTypeOfData(data) == ImageFileType::BMP)
        if (const std::optional<QSize> declared = bmpDeclaredSizeTooLarge(data))
            return declared;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!prepareReader(reader, data, error, false))
        return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        setError(error, QStringLiteral("The image's header gives no size."));
        return std::nullopt;
    }
    return size;
}

std::shared_ptr<Image> imageWithData(const QByteArray& data, QString* error)
{
    std::optional<DecodedImage> decoded = decodeImage(data, error);
    if (!decoded)
        return nullptr;
    auto image = std::make_shared<Image>(decoded->pointSize);
    image->addRepresentation(decoded->bitmap, decoded->pointSize);
    return image;
}

QByteArray encodePNG(const Bitmap& bitmap, QString* error)
{
    ImageWriteOptions options;
    return encodeImage(bitmap, ImageFileType::PNG, options, error);
}

QByteArray encodeJPEG(const Bitmap& bitmap, double quality, QString* error)
{
    ImageWriteOptions options;
    options.jpegQuality = quality;
    return encodeImage(bitmap, ImageFileType::JPEG, options, error);
}

QByteArray encodeTIFF(const Bitmap& bitmap, TIFFCompression compression, QString* error)
{
    ImageWriteOptions options;
    options.tiffCompression = compression;
    return encodeImage(bitmap, ImageFileType::TIFF, options, error);
}

QByteArray encodeBMP(const Bitmap& bitmap, QString* error)
{
    ImageWriteOptions options;
    return encodeImage(bitmap, ImageFileType::BMP, options, error);
}

QByteArray encodeGIF(const Bitmap& bitmap, bool ditherTransparency, QString* error)
{
    if (bitmap.isNull()) {
        setError(error, QStringLiteral("There is no image to write."));
        return {};
    }
    std::vector<IndexedFrame> frames(1);
    if (!quantize(bitmap, ditherTransparency, &frames[0], error))
        return {};
    return writeGIF(frames, false, 0, error);
}

QByteArray encodeAnimatedGIF(const std::vector<GIFFrame>& frames, int loopCount, bool ditherTransparency,
                             QString* error)
{
    if (frames.empty()) {
        setError(error, QStringLiteral("An animation needs at least one frame."));
        return {};
    }
    int width = 0, height = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].bitmap.isNull()) {
            setError(error, QStringLiteral("Frame %1 has no image.").arg(i));
            return {};
        }
        width = std::max(width, frames[i].bitmap.width());
        height = std::max(height, frames[i].bitmap.height());
    }
    AnimatedGIFWriter writer(loopCount, ditherTransparency);
    if (!writer.setScreenSize(width, height, error))
        return {};
    for (const GIFFrame& frame : frames)
        if (!writer.addFrame(frame.bitmap, frame.delay, error))
            return {};
    return writer.finish(error);
}

struct AnimatedGIFWriter::State {
    int loopCount = 0;
    bool ditherTransparency = false;
    int screenWidth = 0, screenHeight = 0;
    QByteArray out;
    GifFileType* gif = nullptr; // open from the first frame until finish
    int frames = 0;
    bool failed = false;
    bool finished = false;
};

AnimatedGIFWriter::AnimatedGIFWriter(int loopCount, bool ditherTransparency) : d(std::make_unique<State>())
{
    d->loopCount = loopCount;
    d->ditherTransparency = ditherTransparency;
}

AnimatedGIFWriter::~AnimatedGIFWriter()
{
    if (d->gif)
        EGifCloseFile(d->gif, nullptr);
}

bool AnimatedGIFWriter::setScreenSize(int width, int height, QString* error)
{
    if (d->gif || d->finished || d->failed) {
        setError(error, QStringLiteral("The animation's size can only be set before its first frame."));
        return false;
    }
    if (width < 1 || height < 1) {
        setError(error, QStringLiteral("The animation would be empty."));
        return false;
    }
    if (width > kGIFMaximumSide || height > kGIFMaximumSide) {
        setError(error, QStringLiteral("The image is too large for GIF."));
        return false;
    }
    d->screenWidth = width;
    d->screenHeight = height;
    return true;
}

bool AnimatedGIFWriter::addFrame(const Bitmap& bitmap, double delay, QString* error)
{
    if (d->finished || d->failed) {
        setError(error, d->finished ? QStringLiteral("The animation is already finished.")
                                    : QStringLiteral("The animation could not be written."));
        return false;
    }
    if (bitmap.isNull()) {
        setError(error, QStringLiteral("Frame %1 has no image.").arg(d->frames));
        return false;
    }
    if (!d->gif) {
        if (d->screenWidth == 0 && !setScreenSize(bitmap.width(), bitmap.height(), error))
            return false;
        int gifError = 0;
        d->gif = EGifOpen(&d->out, writeToByteArray, &gifError);
        if (!d->gif) {
            setError(error, QStringLiteral("GIF encoder error %1.").arg(gifError));
            d->failed = true;
            return false;
        }
        if (!putGIFScreen(d->gif, d->screenWidth, d->screenHeight, true, d->loopCount)) {
            setError(error, QStringLiteral("GIF encoder error %1.").arg(d->gif->Error));
            d->failed = true;
            return false;
        }
    }
    if (bitmap.width() > d->screenWidth || bitmap.height() > d->screenHeight) {
        // A refused frame leaves the file as it was: later frames may follow.
        setError(error, QStringLiteral("Frame %1 is %2 × %3 pixels, larger than the animation's %4 × %5.")
                            .arg(d->frames)
                            .arg(bitmap.width())
                            .arg(bitmap.height())
                            .arg(d->screenWidth)
                            .arg(d->screenHeight));
        return false;
    }
    IndexedFrame indexed;
    if (!quantize(bitmap, d->ditherTransparency, &indexed, error))
        return false;
    const double cs = std::isfinite(delay) ? std::round(delay * 100) : 0;
    indexed.delayCentiseconds = int(std::clamp(cs, 0.0, 65535.0));
    if (!putGIFFrame(d->gif, indexed, true)) {
        setError(error, QStringLiteral("GIF encoder error %1.").arg(d->gif->Error));
        d->failed = true;
        return false;
    }
    ++d->frames;
    return true;
}

int AnimatedGIFWriter::frameCount() const
{
    return d->frames;
}

qsizetype AnimatedGIFWriter::byteCount() const
{
    return d->out.size();
}

QByteArray AnimatedGIFWriter::finish(QString* error)
{
    if (d->finished) {
        setError(error, QStringLiteral("The animation is already finished."));
        return {};
    }
    d->finished = true;
    GifFileType* gif = std::exchange(d->gif, nullptr);
    if (d->failed || !gif || d->frames == 0) {
        if (gif)
            EGifCloseFile(gif, nullptr);
        d->out.clear();
        setError(error, d->failed ? QStringLiteral("The animation could not be written.")
                                  : QStringLiteral("An animation needs at least one frame."));
        return {};
    }
    // Closing writes the trailer into the buffer.
    const bool ok = closeGIF(gif, true, error);
    QByteArray out = std::exchange(d->out, QByteArray());
    if (!ok)
        return {};
    // The buffer grew by doubling; the file may be kept a while (an export
    // holds every file until it saves them), so without the spare room.
    out.squeeze();
    return out;
}

QByteArray encodeImage(const Bitmap& bitmap, ImageFileType type, const ImageWriteOptions& options, QString* error)
{
    const double ppi = options.pixelsPerInch;
    switch (type) {
    case ImageFileType::PNG: return writeWithQt(bitmap, "png", -1, -1, ppi, error);
    case ImageFileType::JPEG: {
        const double q = std::isfinite(options.jpegQuality) ? std::clamp(options.jpegQuality, 0.0, 1.0) : 0.8;
        return writeWithQt(bitmap, "jpeg", int(std::lround(q * 100)), -1, ppi, error);
    }
    case ImageFileType::TIFF:
        return writeWithQt(bitmap, "tiff", -1, options.tiffCompression == TIFFCompression::LZW ? 1 : 0, ppi, error);
    case ImageFileType::BMP: return writeWithQt(bitmap, "bmp", -1, -1, ppi, error);
    case ImageFileType::GIF: return encodeGIF(bitmap, options.ditherTransparency, error);
    }
    return {};
}

bool writeImageFile(const QString& path, const Bitmap& bitmap, ImageFileType type, const ImageWriteOptions& options,
                    QString* error)
{
    const QByteArray data = encodeImage(bitmap, type, options, error);
    if (data.isEmpty())
        return false;
    return writeDataAtomically(path, data, error);
}

bool writeDataAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("The file could not be created: %1").arg(file.errorString()));
        return false;
    }
    if (file.write(data) != data.size()) {
        setError(error, QStringLiteral("The file could not be written: %1").arg(file.errorString()));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, QStringLiteral("The file could not be saved: %1").arg(file.errorString()));
        return false;
    }
    return true;
}

} // namespace platform
