/*
 * Builds the picture of one layer from its raw channel planes and tells from the layer's
 * information entries what kind of layer it is. For the picture, image() copies the colour and
 * transparency samples into planes, works the user mask into the alpha and hands the planes to
 * DLPhotoshopBitmapFromPlanes. The result is kept in m_image, so channels, dimensions and mask
 * must be in place before the first call. The kind tests look at additionalInformation afresh on
 * each call, and the raster test is what the other kinds leave over.
 */
#include "import/photoshop/DLPhotoshopLayer.h"

#include "import/DLImportLimits.h"
#include "platform/Assert.h"

#include <algorithm>
#include <array>
#include <cstring>

std::shared_ptr<DLPhotoshopLayer> DLPhotoshopLayer::layerWithDocumentSize(platform::Size documentSize)
{
    return std::make_shared<DLPhotoshopLayer>(documentSize);
}

platform::Rect DLPhotoshopLayer::bounds() const
{
    return {double(dimensions.left), double(dimensions.top), double(width()), double(height())};
}

// Each plane holds width × height bytes, row after row without gaps, and `alpha` may be null for
// an opaque bitmap. If the bitmap cannot be made, a null one is returned, which callers must test
// for.
platform::Bitmap DLPhotoshopBitmapFromPlanes(const std::uint8_t* red, const std::uint8_t* green,
                                             const std::uint8_t* blue, const std::uint8_t* alpha, int width,
                                             int height)
{
    platform::Bitmap bitmap(width, height, alpha != nullptr);
    if (bitmap.isNull())
        return bitmap;
    bitmap.setColorSpace(platform::ColorSpace::DeviceRGB);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bitmap.scanLine(y));
        // Widened before multiplying, so the offset into a large plane cannot overflow int.
        const std::size_t offset = std::size_t(y) * std::size_t(width);
        const std::uint8_t* r = red + offset;
        const std::uint8_t* g = green + offset;
        const std::uint8_t* b = blue + offset;
        if (alpha) {
            const std::uint8_t* a = alpha + offset;
            for (int x = 0; x < width; ++x)
                row[x] = platform::Bitmap::premultiply({r[x], g[x], b[x], a[x]});
        } else {
            // Opaque pixels need no premultiplying: red 0x12, green 0x34 and blue 0x56 give
            // 0xFF123456.
            for (int x = 0; x < width; ++x)
                row[x] = 0xFF000000u | (std::uint32_t(r[x]) << 16) | (std::uint32_t(g[x]) << 8) | b[x];
        }
    }
    return bitmap;
}

namespace {

// Copies the first size bytes of the channel's samples into the plane; what
// the channel lacks stays zero.
void copyLayerPlane(const DLPhotoshopChannel* channel, std::uint8_t* plane, std::size_t size)
{
    if (!channel || !channel->hasRawData())
        return;
    const QByteArray& bytes = channel->rawData();
    std::memcpy(plane, bytes.constData(), std::min(size, std::size_t(bytes.size())));
}

} // namespace

std::shared_ptr<platform::Image> DLPhotoshopLayer::image()
{
    // Empty, oversized and failed layers store an empty image as well, so the work and any log
    // line happen once.
    if (m_image)
        return m_image;

    const std::int64_t w = width();
    const std::int64_t h = height();
    const int side = std::min(DLImportLimits::current().maximumImageSide, platform::Bitmap::kMaxDimension);
    // Tested before the planes are allocated, so a huge layer cannot ask for more memory than the
    // side limit allows.
    if (w == 0 || h == 0 || w > side || h > side) {
        if (w > side || h > side)
            platform::logLine(QStringLiteral("layer of %1 × %2 pixels is too large").arg(w).arg(h));
        m_image = std::make_shared<platform::Image>(platform::Size{0, 0});
        return m_image;
    }

    const DLPhotoshopChannel* colors[3] = {nullptr, nullptr, nullptr};
    const DLPhotoshopChannel* transparency = nullptr;
    const DLPhotoshopChannel* userMask = nullptr;
    // If an identifier occurs twice, the later channel is used. The pointers are borrowed from
    // `channels`.
    for (const auto& channel : channels) {
        switch (channel->channelID()) {
        case 0:
        case 1:
        case 2: colors[channel->channelID()] = channel.get(); break;
        case -1: transparency = channel.get(); break;
        case -2: userMask = channel.get(); break;
        default: platform::logLine(QStringLiteral("other channel %1").arg(channel->channelID())); break;
        }
    }

    const std::size_t planeSize = std::size_t(w) * std::size_t(h);
    std::vector<std::uint8_t> planes(planeSize * 4, 0);
    std::array<std::uint8_t*, 4> plane = {planes.data(), planes.data() + planeSize, planes.data() + 2 * planeSize,
                                          planes.data() + 3 * planeSize};
    for (int i = 0; i < 3; ++i)
        copyLayerPlane(colors[i], plane[i], planeSize);

    if (transparency) {
        copyLayerPlane(transparency, plane[3], planeSize);
        if (userMask) {
            // The mask plane is the mask rectangle's size; bytes its data lacks read as 0.
            const std::int64_t mw = maskWidth();
            const std::int64_t mh = maskHeight();
            const QByteArray& maskBytes = userMask->rawData();
            const auto maskAt = [&](std::int64_t row, std::int64_t column) -> unsigned {
                const std::int64_t index = row * mw + column;
                return index < maskBytes.size() ? std::uint8_t(maskBytes[qsizetype(index)]) : 0u;
            };
            // Both rectangles are in document coordinates and only their overlap is visited, which
            // keeps the indices inside the layer's plane; alpha outside the mask rectangle stays
            // as it was. With a layer at left 10 and a mask at left 50, both 100 wide, x runs from
            // 50 to 109, starting at layer column 40 and mask column 0.
            const std::int64_t left = std::max(dimensions.left, maskDimensions.left);
            const std::int64_t right = std::min(dimensions.left + w, maskDimensions.left + mw);
            const std::int64_t top = std::max(dimensions.top, maskDimensions.top);
            const std::int64_t bottom = std::min(dimensions.top + h, maskDimensions.top + mh);
            for (std::int64_t y = top; y < bottom; ++y)
                for (std::int64_t x = left; x < right; ++x) {
                    std::uint8_t& alpha = plane[3][(y - dimensions.top) * w + (x - dimensions.left)];
                    // A mask value of 255 leaves the alpha alone, 0 clears it, and the division
                    // rounds down: 128 × 200 / 255 gives 100.
                    alpha = std::uint8_t(maskAt(y - maskDimensions.top, x - maskDimensions.left) * alpha / 255);
                }
        }
    }

    const platform::Bitmap bitmap = DLPhotoshopBitmapFromPlanes(plane[0], plane[1], plane[2],
                                                                transparency ? plane[3] : nullptr, int(w), int(h));
    if (bitmap.isNull()) {
        platform::logLine(QStringLiteral("layer of %1 × %2 pixels could not be allocated").arg(w).arg(h));
        m_image = std::make_shared<platform::Image>(platform::Size{0, 0});
        return m_image;
    }
    m_image = platform::Image::imageWithBitmap(bitmap);
    return m_image;
}

platform::Bitmap DLPhotoshopLayer::bitmapImageRepWithWidth(int width, int height)
{
    // Negative sizes are raised to 0 before the bitmap is made.
    platform::Bitmap bitmap(std::max(width, 0), std::max(height, 0), true);
    bitmap.setColorSpace(platform::ColorSpace::DeviceRGB);
    return bitmap;
}

namespace {

// The presence of the key decides; the entry's value is not looked at.
bool layerHasInformation(const platform::ValueDictionary& information, const char* key)
{
    return information.contains(QString::fromLatin1(key));
}

} // namespace

std::uint64_t DLPhotoshopLayer::sectionDividerType() const
{
    // The first entry that is a dictionary wins, with "lsdk" asked before "lsct"; an entry of
    // another type is passed over. With neither, the answer is 0.
    for (const char* key : {"lsdk", "lsct"}) {
        const platform::Value entry = additionalInformation.value(QString::fromLatin1(key));
        if (entry.type() == platform::Value::Type::Dictionary)
            return std::uint64_t(entry.toDictionary().value(QStringLiteral("type")).toInteger());
    }
    return 0;
}

bool DLPhotoshopLayer::isFilledByGradient() const
{
    return isFillEnabled && layerHasInformation(additionalInformation, "GdFl");
}

bool DLPhotoshopLayer::isFilledByPattern() const
{
    return isFillEnabled && layerHasInformation(additionalInformation, "PtFl");
}

bool DLPhotoshopLayer::isFilledByColor() const
{
    return isFillEnabled && layerHasInformation(additionalInformation, "SoCo");
}

// Unlike the fill tests, this does not depend on isFillEnabled.
bool DLPhotoshopLayer::isTextLayer() const
{
    return layerHasInformation(additionalInformation, "TySh");
}

bool DLPhotoshopLayer::isFilledByRaster() const
{
    // A raster fill has no key of its own, so a new kind of fill must be excluded here too, or its
    // layers would count as raster.
    return isFillEnabled && !isFilledByGradient() && !isFilledByPattern() && !isFilledByColor() && !isTextLayer();
}

// Tells only that the entry exists, not whether its mask has any outline.
bool DLPhotoshopLayer::containsVectorMask() const
{
    return layerHasInformation(additionalInformation, "vmsk");
}
