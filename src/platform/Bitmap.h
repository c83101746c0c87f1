#pragma once
// Pixels in cairo's ARGB32 layout: one native-endian 32-bit word per pixel,
// 0xAARRGGBB with red, green and blue premultiplied by alpha (bytes B, G, R,
// A in memory on little-endian machines), rows `bytesPerRow()` apart. This
// is bit for bit QImage::Format_ARGB32_Premultiplied (and, for a bitmap
// without alpha, cairo's RGB24, whose top byte is unspecified in memory and
// reads as 0xFF through every accessor), so
// cairo surfaces and the image codecs work on the buffer without copying.
//
// A Bitmap is a handle: copies share the pixels (like the platform's bitmap
// object held by several images); copy() makes an independent one.
// Where a file format or a caller needs straight RGBA bytes, use the
// accessors or toRGBA8()/fromRGBA8().

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

struct RGBA8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const RGBA8&, const RGBA8&) = default;
};

class Bitmap {
public:
    // Largest width or height accepted; larger requests give a null bitmap.
    static constexpr int kMaxDimension = 32768;

    // A null bitmap (no pixels).
    Bitmap() = default;
    // Transparent black pixels (opaque black when !hasAlpha). A stride of 0
    // means the tightest one (width · 4); a larger stride must be a multiple
    // of 4. Invalid sizes or a failed allocation give a null bitmap.
    Bitmap(int width, int height, bool hasAlpha = true, int bytesPerRow = 0);

    bool isNull() const { return !m_storage; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int pixelsWide() const { return m_width; }
    int pixelsHigh() const { return m_height; }
    int bytesPerRow() const { return m_stride; }
    // false for an opaque (RGB24) bitmap: alpha reads as 0xFF everywhere.
    bool hasAlpha() const { return m_hasAlpha; }
    // The colour space the pixel values are in (a tag; pixels are not
    // converted when it changes). sRGB unless set otherwise.
    ColorSpace colorSpace() const { return m_colorSpace; }
    void setColorSpace(ColorSpace space) { m_colorSpace = space; }

    uint8_t* bits();
    const uint8_t* bits() const;
    const uint8_t* constBits() const { return bits(); }
    uint8_t* scanLine(int y) { return bits() + size_t(y) * size_t(m_stride); }
    const uint8_t* scanLine(int y) const { return bits() + size_t(y) * size_t(m_stride); }
    size_t byteCount() const { return size_t(m_stride) * size_t(m_height); }

    // A deep copy with its own pixels.
    Bitmap copy() const;
    // True when both handles share the same pixels.
    bool sharesPixelsWith(const Bitmap& other) const { return m_storage && m_storage == other.m_storage; }

    // Pixel (x, y) counted from the top-left. Out-of-range reads give 0
    // (transparent); out-of-range writes are ignored.
    uint32_t pixelPremultiplied(int x, int y) const; // 0xAARRGGBB
    void setPixelPremultiplied(int x, int y, uint32_t argb);
    RGBA8 pixelRGBA8(int x, int y) const; // straight (un-premultiplied)
    void setPixelRGBA8(int x, int y, RGBA8 rgba);
    // The pixel as a colour in the bitmap's colour space (straight components).
    Color colorAt(int x, int y) const;

    void fill(uint32_t argbPremultiplied);

    // Straight RGBA8 bytes, rows packed (width · 4 bytes per row).
    QByteArray toRGBA8() const;
    // From straight RGBA8 rows `bytesPerRow` apart (0: packed). A null bitmap
    // when the sizes are invalid or the data is too short.
    static Bitmap fromRGBA8(const uint8_t* data, int width, int height, int bytesPerRow = 0, bool hasAlpha = true);
    static Bitmap fromRGBA8(const QByteArray& data, int width, int height, int bytesPerRow = 0,
                            bool hasAlpha = true);
    // True when every alpha byte is 0xFF.
    bool isOpaque() const;

    // Premultiplication with exact rounding, shared by the converters.
    static uint32_t premultiply(RGBA8 rgba);
    static RGBA8 unpremultiply(uint32_t argb);

    // Pixel-exact equality of two bitmaps (size, alpha flag and pixels; padding ignored).
    bool hasSamePixels(const Bitmap& other) const;

    // Keeps the pixel buffer alive for a wrapper (a cairo surface, a QImage)
    // that points into it; null for a null bitmap.
    std::shared_ptr<void> pixelOwner() const { return m_storage; }
    // The release callback for such a wrapper, given a `new` copy of
    // pixelOwner() as its user data: deletes that copy.
    static void releasePixelOwner(void* owner);

private:
    struct Storage;
    std::shared_ptr<Storage> m_storage;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    bool m_hasAlpha = true;
    ColorSpace m_colorSpace = ColorSpace::SRGB;
};

// An image: a size in points and representations of it at pixel densities.
class Image {
public:
    // One picture of the image. A bitmap representation covers `size`
    // points with the bitmap's pixels, so its scale is pixels per point.
    struct Representation {
        Bitmap bitmap;
        Size size; // points
        double scale() const;
    };

    Image() = default;
    explicit Image(Size size) : m_size(size) {}

    // A drawn image holds no pixels of its own: `handler` paints a
    // representation the first time one is asked for at a scale, into the
    // current Context, in points, origin at the lower left and y up, given
    // the image's rectangle (origin, size) as destination. A handler that
    // returns false gives no representation at that scale (asked again, it
    // runs again). None for an empty handler or a size that is not positive
    // and finite. Drawn representations are kept per scale; copies of the
    // image share them.
    using DrawingHandler = std::function<bool(const Rect& destination)>;
    static std::shared_ptr<Image> imageWithDrawingHandler(Size size, DrawingHandler handler);
    bool hasDrawingHandler() const { return bool(m_drawn); }
    // An image of the bitmap's pixel size divided by `scale` (pixels per point).
    static std::shared_ptr<Image> imageWithBitmap(const Bitmap& bitmap, double scale = 1);

    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    bool isValid() const { return m_drawn || !m_representations.empty(); }

    // The bitmaps of the image. A drawn image answers its 1× and 2×
    // representations, drawn on the first call.
    const std::vector<Representation>& representations() const;
    // Adds a bitmap (ignored by a drawn image, whose handler makes them) covering `size` points (default: the image's size, or the
    // bitmap's pixel size when the image has no size yet).
    void addRepresentation(const Bitmap& bitmap, std::optional<Size> size = std::nullopt);
    void addRepresentation(const Representation& representation);
    void removeRepresentation(int index);

    // The representation to draw at `scale` pixels per point: the one with
    // the smallest scale not below it, else the one with the largest scale.
    // None when there is no representation. A drawn image answers the
    // representation drawn at exactly that scale (1 for a scale that is not
    // positive and finite), drawing it now if it was not yet; none when the
    // handler fails or the bitmap would be too large.
    const Representation* bestRepresentationForScale(double scale) const;

private:
    struct Drawn;
    const Representation* drawnRepresentation(double scale) const;

    Size m_size;
    std::vector<Representation> m_representations;
    std::shared_ptr<Drawn> m_drawn;
};

// The slot of an image made once and kept for the process: the first
// request that makes an image stores it, and every later one returns that
// same object. A null image is not kept, so the next request tries again.
class KeptImage {
public:
    std::shared_ptr<Image> get(const std::function<std::shared_ptr<Image>()>& make);

private:
    std::mutex m_mutex;
    std::shared_ptr<Image> m_image;
};

} // namespace platform
