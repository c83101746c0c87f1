/*
 * Allocates premultiplied ARGB pixels, converts them to and from straight RGBA, and chooses which
 * of an image's bitmaps suits a drawing scale. Copies of a handle share one pixel buffer, but each
 * carries its own size, stride and alpha flag. Bitmaps get their pixels from the sizing
 * constructor, and a failure there leaves a null handle, which the pixel methods test for before
 * touching memory. Without alpha, writes force the top byte to 0xFF and reads force it again,
 * because code holding the raw buffer may leave anything there.
 */
#include "platform/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace platform {

struct Bitmap::Storage {
    // The trailing () zeroes the bytes, and nothrow turns a failed pixel allocation into null
    // data, which the Bitmap constructor tests.
    explicit Storage(size_t n) : data(new (std::nothrow) uint8_t[n]()), size(n) {}
    std::unique_ptr<uint8_t[]> data;
    size_t size;
};

namespace {

bool validGeometry(int width, int height, int stride)
{
    // Must come first: with width capped at 32768, width * 4 below is at most 131072 and cannot
    // overflow. The multiple-of-4 rule keeps every row aligned for access as uint32_t.
    if (width <= 0 || height <= 0 || width > Bitmap::kMaxDimension || height > Bitmap::kMaxDimension)
        return false;
    return stride >= width * 4 && stride % 4 == 0;
}

inline uint8_t div255(unsigned v)
{
    // round(v / 255) for v ≤ 255·255
    v += 128;
    // Divides without a division: 200 · 128 = 25600 becomes 25728, then (25728 + 100) >> 8 = 100,
    // the rounded value of 100.39.
    return uint8_t((v + (v >> 8)) >> 8);
}

} // namespace

Bitmap::Bitmap(int width, int height, bool hasAlpha, int bytesPerRow)
{
    // An out-of-range width is not multiplied; the stride then stays 0 and validGeometry rejects
    // it.
    const int stride = bytesPerRow == 0 && width > 0 && width <= kMaxDimension ? width * 4 : bytesPerRow;
    if (!validGeometry(width, height, stride))
        return;
    // Multiplied as size_t because the largest packed bitmap, 131072 · 32768 bytes, does not fit
    // an int.
    auto storage = std::make_shared<Storage>(size_t(stride) * size_t(height));
    if (!storage->data)
        return;
    // Members are set only once the pixels exist, so every early return leaves the default null
    // bitmap with zero sizes.
    m_storage = std::move(storage);
    m_width = width;
    m_height = height;
    m_stride = stride;
    m_hasAlpha = hasAlpha;
    if (!hasAlpha)
        fill(0xFF000000u);
}

uint8_t* Bitmap::bits() { return m_storage ? m_storage->data.get() : nullptr; }
const uint8_t* Bitmap::bits() const { return m_storage ? m_storage->data.get() : nullptr; }

Bitmap Bitmap::copy() const
{
    if (isNull())
        return {};
    // Passing the stride on gives both buffers the same byteCount(), so one memcpy covers rows and
    // padding.
    Bitmap b(m_width, m_height, m_hasAlpha, m_stride);
    if (b.isNull())
        return {};
    std::memcpy(b.bits(), bits(), byteCount());
    b.m_colorSpace = m_colorSpace;
    return b;
}

uint32_t Bitmap::pixelPremultiplied(int x, int y) const
{
    if (isNull() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    uint32_t v;
    std::memcpy(&v, scanLine(y) + size_t(x) * 4, 4);
    return m_hasAlpha ? v : v | 0xFF000000u;
}

void Bitmap::setPixelPremultiplied(int x, int y, uint32_t argb)
{
    if (isNull() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    if (!m_hasAlpha)
        argb |= 0xFF000000u;
    std::memcpy(scanLine(y) + size_t(x) * 4, &argb, 4);
}

uint32_t Bitmap::premultiply(RGBA8 c)
{
    const unsigned a = c.a;
    return (uint32_t(a) << 24) | (uint32_t(div255(c.r * a)) << 16) | (uint32_t(div255(c.g * a)) << 8) |
           uint32_t(div255(c.b * a));
}

RGBA8 Bitmap::unpremultiply(uint32_t argb)
{
    const unsigned a = argb >> 24;
    if (a == 0)
        return {0, 0, 0, 0};
    // Adding a / 2 rounds to nearest, and the clamp handles a channel larger than its alpha: 200
    // at alpha 100 would give 510. The round trip can lose precision: 200 at alpha 128 is stored
    // as 100 and reads back as 199.
    auto un = [a](unsigned c) { return uint8_t(std::min(255u, (c * 255 + a / 2) / a)); };
    return {un((argb >> 16) & 0xFF), un((argb >> 8) & 0xFF), un(argb & 0xFF), uint8_t(a)};
}

RGBA8 Bitmap::pixelRGBA8(int x, int y) const { return unpremultiply(pixelPremultiplied(x, y)); }

void Bitmap::setPixelRGBA8(int x, int y, RGBA8 rgba) { setPixelPremultiplied(x, y, premultiply(rgba)); }

Color Bitmap::colorAt(int x, int y) const
{
    const RGBA8 p = pixelRGBA8(x, y);
    const double c[4] = {p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0};
    // The four components are red, green, blue and alpha, so a tag that is not an RGB space falls
    // back to sRGB.
    ColorSpace space = isRGBColorSpace(m_colorSpace) ? m_colorSpace : ColorSpace::SRGB;
    return Color::colorWithColorSpace(space, c);
}

void Bitmap::fill(uint32_t argb)
{
    if (isNull())
        return;
    if (!m_hasAlpha)
        argb |= 0xFF000000u;
    for (int y = 0; y < m_height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(scanLine(y));
        // Stops at the row's width, leaving any padding bytes as they were.
        std::fill(row, row + m_width, argb);
    }
}

QByteArray Bitmap::toRGBA8() const
{
    if (isNull())
        return {};
    // Can start uninitialized because the loops write all four bytes of every pixel.
    QByteArray out(qsizetype(m_width) * m_height * 4, Qt::Uninitialized);
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    const uint32_t alphaMask = m_hasAlpha ? 0 : 0xFF000000u;
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* row = scanLine(y);
        for (int x = 0; x < m_width; ++x) {
            uint32_t v;
            std::memcpy(&v, row + size_t(x) * 4, 4);
            const RGBA8 p = unpremultiply(v | alphaMask);
            dst[0] = p.r;
            dst[1] = p.g;
            dst[2] = p.b;
            dst[3] = p.a;
            dst += 4;
        }
    }
    return out;
}

Bitmap Bitmap::fromRGBA8(const uint8_t* data, int width, int height, int bytesPerRow, bool hasAlpha)
{
    // Only the geometry can be checked here; the caller guarantees that the pointer covers all
    // rows.
    if (!data || width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return {};
    const int srcStride = bytesPerRow == 0 ? width * 4 : bytesPerRow;
    if (srcStride < width * 4)
        return {};
    Bitmap b(width, height, hasAlpha);
    if (b.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = data + size_t(y) * size_t(srcStride);
        auto* dst = reinterpret_cast<uint32_t*>(b.scanLine(y));
        for (int x = 0; x < width; ++x, src += 4) {
            // An ignored source alpha is replaced by 255, which makes premultiply keep the colours
            // unchanged.
            const RGBA8 p{src[0], src[1], src[2], hasAlpha ? src[3] : uint8_t(255)};
            dst[x] = premultiply(p);
        }
    }
    return b;
}

Bitmap Bitmap::fromRGBA8(const QByteArray& data, int width, int height, int bytesPerRow, bool hasAlpha)
{
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return {};
    const qint64 stride = bytesPerRow == 0 ? qint64(width) * 4 : bytesPerRow;
    // The last row needs no padding: width 10, height 3 and stride 48 require 48 · 2 + 40 = 136
    // bytes. The 64-bit arithmetic keeps a large stride from overflowing.
    if (stride < qint64(width) * 4 || data.size() < stride * (height - 1) + qint64(width) * 4)
        return {};
    return fromRGBA8(reinterpret_cast<const uint8_t*>(data.constData()), width, height, int(stride), hasAlpha);
}

bool Bitmap::isOpaque() const
{
    if (isNull())
        return true;
    if (!m_hasAlpha)
        return true;
    for (int y = 0; y < m_height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(scanLine(y));
        for (int x = 0; x < m_width; ++x)
            if ((row[x] >> 24) != 0xFF)
                return false;
    }
    return true;
}

bool Bitmap::hasSamePixels(const Bitmap& other) const
{
    // Two null bitmaps are equal; a null one never equals one with pixels.
    if (isNull() || other.isNull())
        return isNull() == other.isNull();
    if (m_width != other.m_width || m_height != other.m_height || m_hasAlpha != other.m_hasAlpha)
        return false;
    const uint32_t alphaMask = m_hasAlpha ? 0 : 0xFF000000u;
    for (int y = 0; y < m_height; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(scanLine(y));
        const auto* b = reinterpret_cast<const uint32_t*>(other.scanLine(y));
        for (int x = 0; x < m_width; ++x)
            if ((a[x] | alphaMask) != (b[x] | alphaMask))
                return false;
    }
    return true;
}

// ---- Image ------------------------------------------------------------------

double Image::Representation::scale() const
{
    // Width decides when it is positive: 20 pixels over 10 points is scale 2, whatever the height
    // says.
    if (size.width > 0)
        return bitmap.pixelsWide() / size.width;
    if (size.height > 0)
        return bitmap.pixelsHigh() / size.height;
    return 1;
}

std::shared_ptr<Image> Image::imageWithBitmap(const Bitmap& bitmap, double scale)
{
    // Written as a negation so that NaN also falls back to 1.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    const Size size{bitmap.pixelsWide() / scale, bitmap.pixelsHigh() / scale};
    auto image = std::make_shared<Image>(size);
    image->addRepresentation(Representation{bitmap, size});
    return image;
}

void Image::addRepresentation(const Bitmap& bitmap, std::optional<Size> size)
{
    Size s;
    if (size)
        s = *size;
    else if (m_size.width > 0 && m_size.height > 0)
        s = m_size;
    else
        s = Size{double(bitmap.pixelsWide()), double(bitmap.pixelsHigh())};
    addRepresentation(Representation{bitmap, s});
}

void Image::addRepresentation(const Representation& representation)
{
    if (m_drawn)
        return;
    // An image without a size adopts that of its first representation; later ones leave it alone.
    if (m_representations.empty() && !(m_size.width > 0 && m_size.height > 0))
        m_size = representation.size;
    m_representations.push_back(representation);
}

void Image::removeRepresentation(int index)
{
    if (index >= 0 && size_t(index) < m_representations.size())
        m_representations.erase(m_representations.begin() + index);
}

// The result points into m_representations for an image without a handler, so adding or removing a
// representation can invalidate it.
const Image::Representation* Image::bestRepresentationForScale(double scale) const
{
    if (m_drawn)
        return drawnRepresentation(scale);
    const Representation* atLeast = nullptr;
    const Representation* largest = nullptr;
    for (const Representation& r : m_representations) {
        const double s = r.scale();
        // With scales 1, 2 and 3, a request for 1.5 picks 2, and a request for 4 falls back to 3.
        // Strict comparisons keep the earlier of equal scales.
        if (s >= scale && (!atLeast || s < atLeast->scale()))
            atLeast = &r;
        if (!largest || s > largest->scale())
            largest = &r;
    }
    return atLeast ? atLeast : largest;
}

void Bitmap::releasePixelOwner(void* owner)
{
    // Drops one reference; the pixels are freed only if it was the last.
    delete static_cast<std::shared_ptr<void>*>(owner);
}

} // namespace platform
