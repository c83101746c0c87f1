/*
 * Converts between a picture's encoded bytes and the bitmap drawn for one display scale. Bytes
 * from a file or an archive are stored first, then updateBitmapImage decodes them and updateSolid
 * reads the result, so those two run in that order. A resource made from an image goes the other
 * way: the bitmap exists at once and data() encodes it later, under a lock. Both ways render
 * through imageWithBitmapRepresentationFrom, which settles the pixel size and tags the bitmap as
 * sRGB.
 */
#include "model/library/DLImageResource.h"

#include "foundation/DLGeometry.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ImageCodecs.h"
#include "platform/KeyedArchiver.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLImageResource)

namespace {

// The pointer aims into the image's first representation, so the image must outlive it. Null
// stands both for no image and for one without representations.
const platform::Bitmap* bitmapOf(const std::shared_ptr<platform::Image>& image)
{
    if (!image || image->representations().empty())
        return nullptr;
    return &image->representations().front().bitmap;
}

// A pixel count from a size in points; anything the bitmaps cannot hold
// (not finite, negative, past the codecs' limit) counts as none.
int pixelsFromPoints(double points)
{
    // The range is tested before the cast, since converting a double that int cannot hold is
    // undefined. 10.7 gives 10, and 0.9 gives 0.
    if (!std::isfinite(points) || points < 1 || points > platform::Bitmap::kMaxDimension)
        return 0;
    return int(std::floor(points));
}

// Every size in points is divided by the scale, so only a positive finite one is usable.
bool isUsableScale(double scale)
{
    return std::isfinite(scale) && scale > 0;
}

} // namespace

DLImageResource::DLImageResource() = default;
DLImageResource::~DLImageResource() = default;

std::shared_ptr<DLImageResource> DLImageResource::imageWithFilename(const QString& filename, const QByteArray& data,
                                                                    qint64 type, double scale)
{
    // The fields are filled first: updateBitmapImage reads the bytes and the scale, and
    // updateSolid reads the bitmap it leaves.
    auto resource = std::make_shared<DLImageResource>();
    resource->m_scale = scale;
    resource->m_imageDataType = type;
    resource->m_data = data;
    resource->m_filename = filename;
    resource->updateBitmapImage();
    resource->updateSolid();
    return resource;
}

std::shared_ptr<DLImageResource> DLImageResource::imageWithUrl(const QString& path, double scale)
{
    // An unreadable file gives no bytes, and so a resource without a bitmap.
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString extension = info.suffix().toLower();
    // The extension alone picks the type; the bytes are not looked at. It is in lower case by now,
    // so "Photo.PNG" counts as a PNG.
    if (extension == QLatin1String("png"))
        return imageWithFilename(name, bytes, TypePNG, scale);
    if (extension == QLatin1String("gif"))
        return imageWithFilename(name, bytes, TypeGIF, scale);
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return imageWithFilename(name, bytes, TypeJPEG, scale);
    // Any other picture is kept as a PNG under the file's own name.
    const auto rendered = imageWithBitmapRepresentationFrom(platform::imageWithData(bytes), 1);
    // The scale of 1 used for this rendering changes only the size in points, not the pixels, so
    // the PNG holds the full picture. A picture that cannot be decoded ends as empty bytes.
    const platform::Bitmap* bitmap = bitmapOf(rendered);
    return imageWithFilename(name, bitmap ? platform::encodePNG(*bitmap) : QByteArray(), TypePNG, scale);
}

std::shared_ptr<DLImageResource> DLImageResource::imageWithImage(const std::shared_ptr<platform::Image>& image,
                                                                 double scale)
{
    if (!image)
        return nullptr;
    auto resource = std::make_shared<DLImageResource>();
    resource->m_scale = scale;
    resource->m_imageDataType = TypePNG;
    resource->setBitmapImage(imageWithBitmapRepresentationFrom(image, scale));
    // At scale 1 both members share one image. Otherwise they hold the same pixels at different
    // sizes: 200 pixels at scale 2 are 100 points in m_bitmapImage and 200 points here.
    resource->m_bitmapImageWithoutScaling =
        DLNearlyEqual(scale, 1) ? resource->m_bitmapImage : imageWithBitmapRepresentationFrom(image, 1);
    // Encoded when first asked for: the bitmap is kept as it is now, so a
    // later setBitmapImage does not change the bytes.
    resource->m_pendingImage = resource->m_bitmapImage;
    // The release store comes after m_pendingImage is set, so a thread that sees the flag in
    // data() sees the image too.
    resource->m_dataPending.store(resource->m_pendingImage != nullptr, std::memory_order_release);
    resource->updateSolid();
    return resource;
}

const QByteArray& DLImageResource::data() const
{
    // Double-checked locking: a thread that reads false here sees the finished m_data and skips
    // the lock. Threads that arrive during the encoding wait, then find the flag cleared at the
    // second test and do not encode again.
    if (m_dataPending.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        if (m_dataPending.load(std::memory_order_relaxed)) {
            const platform::Bitmap* bitmap = bitmapOf(m_pendingImage);
            m_data = bitmap && !bitmap->isNull() ? platform::encodePNG(*bitmap) : QByteArray();
            m_pendingImage.reset();
            // Cleared last, because from here on readers go to m_data without the lock.
            m_dataPending.store(false, std::memory_order_release);
        }
    }
    return m_data;
}

std::shared_ptr<platform::Image> DLImageResource::imageWithBitmapRepresentationFrom(
    const std::shared_ptr<platform::Image>& image, double displayScale)
{
    if (!image || !isUsableScale(displayScale))
        return nullptr;
    const auto& representations = image->representations();
    const platform::Image::Representation* widest = nullptr;
    for (const auto& representation : representations)
        if (!widest || representation.bitmap.pixelsWide() > widest->bitmap.pixelsWide())
            widest = &representation;
    int w = widest ? widest->bitmap.pixelsWide() : 0;
    int h = widest ? widest->bitmap.pixelsHigh() : 0;
    // When the widest bitmap has no pixels, the last representation's size in points is taken as
    // the pixel count, rounded down.
    if ((w == 0 || h == 0) && !representations.empty()) {
        const platform::Size size = representations.back().size;
        w = pixelsFromPoints(size.width);
        h = pixelsFromPoints(size.height);
    }
    // No pixels, or more than the bitmaps hold: no bitmap at all.
    platform::Bitmap bitmap(w, h, true);
    if (bitmap.isNull())
        return nullptr;
    if (widest && !widest->bitmap.isNull()) {
        // Only a bitmap of the right size that has alpha is copied whole. Others are drawn into
        // the new one, in Copy mode so that the source replaces the pixels and is not blended with
        // them.
        if (widest->bitmap.pixelsWide() == w && widest->bitmap.pixelsHigh() == h && widest->bitmap.hasAlpha()) {
            bitmap = widest->bitmap.copy();
        } else {
            const auto context = platform::Context::bitmapContext(bitmap);
            context->setBlendMode(platform::BlendMode::Copy);
            context->drawImage(widest->bitmap, platform::Rect(0, 0, w, h));
            context->finish();
        }
    }
    bitmap.setColorSpace(platform::ColorSpace::SRGB);
    // The size in points is the pixel size over the scale: 300 by 150 pixels at scale 2 make 150
    // by 75 points.
    auto result = std::make_shared<platform::Image>(platform::Size{w / displayScale, h / displayScale});
    result->addRepresentation(bitmap);
    return result;
}

void DLImageResource::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // Saving goes through data(), so an encoding still pending is done here.
    coder.encodeData(data(), QStringLiteral("data"));
    if (!m_filename.isNull())
        coder.encodeString(m_filename, QStringLiteral("filename"));
    coder.encodeInteger(m_imageDataType, QStringLiteral("imageDataType"));
    // Stored as a float: 1, 2 and 3 come back exactly, while 1.1 comes back slightly off, so
    // scales should be compared as nearly equal.
    coder.encodeFloat(float(m_scale), QStringLiteral("scale"));
}

void DLImageResource::initWithCoder(platform::KeyedUnarchiver& coder)
{
    const double scale = double(coder.decodeFloat(QStringLiteral("scale")));
    // Tested before any member is assigned, so a refused archive leaves the resource as it was.
    if (!isUsableScale(scale)) {
        coder.failWithError(QStringLiteral("An image resource has no usable scale."));
        return;
    }
    m_scale = scale;
    m_data = coder.decodeData(QStringLiteral("data"));
    m_filename = coder.decodeString(QStringLiteral("filename"));
    m_imageDataType = coder.decodeInteger(QStringLiteral("imageDataType"));
    updateBitmapImage();
    updateSolid();
}

void DLImageResource::updateBitmapImage()
{
    const QByteArray& bytes = data();
    const auto decoded = bytes.isEmpty() ? nullptr : platform::imageWithData(bytes);
    // Going through setBitmapImage renews the pattern colour as well. The solidity is not renewed
    // here; callers run updateSolid afterwards.
    setBitmapImage(imageWithBitmapRepresentationFrom(decoded, m_scale));
    m_bitmapImageWithoutScaling =
        DLNearlyEqual(m_scale, 1) ? m_bitmapImage : imageWithBitmapRepresentationFrom(decoded, 1);
}

void DLImageResource::updateSolid()
{
    // Our pixels are premultiplied BGRA words: the alpha is read through the
    // bitmap's accessor, never at a fixed byte offset.
    const platform::Bitmap* bitmap = bitmapOf(m_bitmapImage);
    // A resource without a bitmap counts as solid.
    m_isSolid = !bitmap || bitmap->isNull() || bitmap->isOpaque();
}

QByteArray DLImageResource::dataFromBitmap() const
{
    // Encodes the current bitmap on each call, unlike data(), which hands out the kept bytes.
    const platform::Bitmap* bitmap = bitmapOf(m_bitmapImage);
    if (!bitmap || bitmap->isNull())
        return {};
    switch (m_imageDataType) {
    case TypeGIF: return platform::encodeGIF(*bitmap);
    case TypeJPEG: return platform::encodeJPEG(*bitmap);
    default: return platform::encodePNG(*bitmap);
    }
}

void DLImageResource::setBitmapImage(const std::shared_ptr<platform::Image>& image)
{
    // The pattern colour is made from the bitmap, so both change together; assigning m_bitmapImage
    // directly would leave the old pattern behind.
    m_bitmapImage = image;
    m_patternColor =
        image ? std::optional<platform::Color>(platform::Color::colorWithPatternImage(image)) : std::nullopt;
}

bool DLImageResource::isConsistentWithResource(const DLImageResource& other) const
{
    // 200 pixels at scale 2 and 100 pixels at scale 1 are both 100 points and agree. A resource
    // without a bitmap measures 0.
    return DLNearlyEqual(pixelsWide() / m_scale, other.pixelsWide() / other.m_scale)
        && DLNearlyEqual(pixelsHigh() / m_scale, other.pixelsHigh() / other.m_scale);
}

int DLImageResource::pixelsWide() const
{
    const platform::Bitmap* bitmap = bitmapOf(m_bitmapImage);
    return bitmap ? bitmap->pixelsWide() : 0;
}

int DLImageResource::pixelsHigh() const
{
    const platform::Bitmap* bitmap = bitmapOf(m_bitmapImage);
    return bitmap ? bitmap->pixelsHigh() : 0;
}

QString DLImageResource::pathExtension() const
{
    // A type code not listed falls to PNG here, in UTI() and in dataFromBitmap(); a new type has
    // to be added to all three.
    switch (m_imageDataType) {
    case TypeJPEG: return QStringLiteral("jpg");
    case TypeGIF: return QStringLiteral("gif");
    default: return QStringLiteral("png");
    }
}

QString DLImageResource::UTI() const
{
    switch (m_imageDataType) {
    case TypeJPEG: return QStringLiteral("public.jpeg");
    case TypeGIF: return QStringLiteral("com.compuserve.gif");
    default: return QStringLiteral("public.png");
    }
}
