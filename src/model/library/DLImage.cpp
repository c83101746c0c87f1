/*
 * Keeps a library image as a list of resources, one bitmap per scale, and chooses which of them to
 * show. Edits build a new list and pass it to setImageResources, which handles undo, notices, the
 * cached thumbnail and derived items in one place. Lookups start from an exact scale match; the
 * best-available path then falls back to another stored scale and finally, if allowed, to a drawn
 * placeholder. Placeholders live in a process-wide cache guarded by a mutex, while the image's own
 * list has no lock.
 */
#include "model/library/DLImage.h"

#include "foundation/DLGeometry.h"
#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

DL_DEFINE_CLASS(DLImage)

namespace {

// The placeholders, one per scale, shared by the whole process.
std::mutex& defaultImagesMutex()
{
    // A function-local static is built on first use, and the language makes that initialisation
    // thread-safe.
    static std::mutex mutex;
    return mutex;
}

DLImage::Resources& defaultImages()
{
    static DLImage::Resources images;
    return images;
}

// The named font, or the system font at the same size where it is not
// installed (a null font would draw at the default size).
platform::Font fontOrSystemFont(const QString& postScriptName, double size)
{
    const platform::Font font = platform::Font::fontWithName(postScriptName, size);
    return font.isNull() ? platform::Font::systemFont(size) : font;
}

// The picture an image without bitmaps shows: a warning sign over "No
// Image", drawn in a 50 × 50 space at `scale` pixels per point.
std::shared_ptr<platform::Image> drawPlaceholder(double scale)
{
    // Scale 2 gives 100 pixels a side, and 1.25 gives 62.5, rounded up to 63. Scales that are not
    // finite, or that make the side smaller than one pixel or larger than a bitmap may be, yield
    // no picture.
    const double side = 50 * scale;
    if (!std::isfinite(side) || side < 1 || side > platform::Bitmap::kMaxDimension)
        return nullptr;
    platform::Bitmap bitmap(int(std::ceil(side)), int(std::ceil(side)), true);
    if (bitmap.isNull())
        return nullptr;
    {
        // The inner block ends the context's life before the bitmap is wrapped in an image.
        const auto context = platform::Context::bitmapContext(bitmap, scale);
        platform::ParagraphStyle centred;
        centred.alignment = platform::TextAlignment::Center;
        // Each text hangs from the top edge of its rect (origin (0, 0), y up).
        const platform::TextLayout warning(QStringLiteral("\u26A0"),
                                           fontOrSystemFont(QStringLiteral("AppleColorEmoji"), 40),
                                           platform::Color::colorWithSRGBRed(0, 0, 0, 1), centred, 50);
        // With y running up, the sign hangs from 15 points above the top of the 50 point square,
        // and the label below hangs from 9 points above its bottom.
        context->drawText(warning, platform::Point{0, 65}, false);
        const platform::TextLayout label(QStringLiteral("No Image"),
                                         fontOrSystemFont(QStringLiteral("Helvetica-Bold"), 6),
                                         platform::Color::colorWithSRGBRed(0.5, 0.5, 0.5, 1), centred, 50);
        context->drawText(label, platform::Point{0, 9}, false);
        context->finish();
    }
    return platform::Image::imageWithBitmap(bitmap, scale);
}

} // namespace

DLImage::DLImage() = default;
DLImage::~DLImage() = default;

std::shared_ptr<DLImage> DLImage::imageWithName(const QString& name, const std::shared_ptr<DLLibrary>& library)
{
    // The new image has no resources, so its size and preview come from the placeholder until one
    // is added.
    auto image = std::make_shared<DLImage>();
    image->initWithName(name);
    image->setLibrary(library);
    return image;
}

void DLImage::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLLibraryItem::encodeWithCoder(coder);
    coder.encodeSetOfObjects(m_imageResources, QStringLiteral("imageResources"));
}

void DLImage::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLLibraryItem::initWithCoder(coder);
    // The presence of the key decides, not its content, so an archived empty set stays empty
    // instead of falling through to the older keys.
    if (coder.containsValueForKey(QStringLiteral("imageResources"))) {
        m_imageResources = coder.decodeSetOfObjectsOfClass<DLImageResource>(QStringLiteral("imageResources"));
        return;
    }
    // Older documents: a low and a high resolution resource, each possibly absent.
    for (const char* key : {"lowResImageResource", "highResImageResource"})
        if (auto resource = coder.decodeObjectOfClass<DLImageResource>(QString::fromLatin1(key)))
            m_imageResources.push_back(resource);
}

void DLImage::setImageResources(const Resources& resources)
{
    auto item = std::static_pointer_cast<DLImage>(self());
    // The old list is copied into the closure before it is overwritten. Undoing calls this setter
    // again and so registers the way back.
    registerUndo(QStringLiteral("Change Low Resolution Image"),
                 [item, old = m_imageResources] { item->setImageResources(old); });
    willChangeValue();
    willChangeValueForKey(QStringLiteral("thumbnail"));
    m_imageResources = resources;
    // Checks the new list once it is stored; a mismatch is reported, but the list is kept.
    checkConsistency();
    didChangeValueForKey(QStringLiteral("thumbnail"));
    // The cached thumbnail shows the old resources, so it is dropped before the closing notice for
    // the whole item.
    setCachedThumbnail(nullptr);
    didChangeValue();
    // Runs last, when the new list is in place and both notices are closed.
    updateDerivedItems();
}

void DLImage::addImageResource(const std::shared_ptr<DLImageResource>& resource)
{
    if (!resource) {
        platform::softAssertionFailed(QStringLiteral(
            "New resource shouldn't be nil. The method is probably trying to delete some resource and in such "
            "case it shouldn't use addImageResource method"));
        return;
    }
    // A resource of the same scale is replaced, not joined: adding a new scale 2 to a list of 1
    // and 2 leaves 1 and the new 2. When none matches, this is null and the loop keeps every
    // entry.
    const auto existing = imageResourceWithScale(resource->scale(), false);
    Resources resources;
    for (const auto& r : m_imageResources)
        if (r != existing)
            resources.push_back(r);
    // The same object can still be in the list if another entry of its scale was matched first;
    // this avoids holding it twice.
    if (std::find(resources.begin(), resources.end(), resource) == resources.end())
        resources.push_back(resource);
    setImageResources(resources);
}

void DLImage::removeImageResource(const std::shared_ptr<DLImageResource>& resource)
{
    if (!resource)
        return;
    Resources resources = m_imageResources;
    // A resource that is not in the list leaves it unchanged, yet the setter still registers an
    // undo step and sends its notices.
    resources.erase(std::remove(resources.begin(), resources.end(), resource), resources.end());
    setImageResources(resources);
}

void DLImage::checkConsistency() const
{
    if (m_imageResources.size() < 2)
        return;
    // Each later resource is compared with the first only, so each mismatch with it is reported
    // separately. Entries must not be null, as they are dereferenced here.
    const auto& first = *m_imageResources.front();
    for (std::size_t i = 1; i < m_imageResources.size(); ++i)
        if (!first.isConsistentWithResource(*m_imageResources[i]))
            platform::softAssertionFailed(QStringLiteral("Resolutions of image resources are not consistent"));
}

std::shared_ptr<DLImageResource> DLImage::imageResourceWithScale(double scale, bool allowDefault,
                                                                 const Resources& resources)
{
    // The first match in list order wins, and the comparison allows a small tolerance because
    // scales are floating-point numbers.
    for (const auto& resource : resources)
        if (DLNearlyEqual(resource->scale(), scale))
            return resource;
    return allowDefault ? defaultImageWithScale(scale) : nullptr;
}

bool DLImage::hasImageWithScale(double scale, const Resources& resources)
{
    return imageResourceWithScale(scale, false, resources) != nullptr;
}

std::shared_ptr<platform::Image> DLImage::nsImageWithScale(double scale, const Resources& resources)
{
    // An exact match or nothing: neither another scale nor the placeholder is tried here.
    const auto resource = imageResourceWithScale(scale, false, resources);
    return resource ? resource->bitmapImage() : nullptr;
}

// Returns a scale that is present in the list, or 0 for an empty one. The fixed preferences for
// requests of 1, 2 and 3 come before the nearest-scale search, so a request for 1 with 1.5 and 2
// stored gives 2, although 1.5 is nearer.
double DLImage::scaleOfBestAvailableImageWithScale(double s, const Resources& resources)
{
    if (hasImageWithScale(s, resources))
        return s;
    if (resources.empty())
        return 0;
    if (resources.size() == 1)
        return resources.front()->scale();
    if (DLNearlyEqual(s, 1) && hasImageWithScale(2, resources))
        return 2;
    if (DLNearlyEqual(s, 2) && hasImageWithScale(1, resources))
        return 1;
    if (DLNearlyEqual(s, 3) && hasImageWithScale(2, resources))
        return 2;
    std::vector<double> scales;
    for (const auto& resource : resources)
        scales.push_back(resource->scale());
    // Ascending, so that a tie goes to the smaller scale.
    std::sort(scales.begin(), scales.end());
    double best = std::numeric_limits<double>::infinity();
    // Remains -1 only if no distance is below infinity, as when the requested scale is not a
    // number.
    double result = -1;
    for (double scale : scales) {
        const double distance = std::abs(scale - s);
        // The strict comparison keeps the earlier scale on a tie: a request for 2 with 1.5 and 2.5
        // stored gives 1.5.
        if (distance < best) {
            best = distance;
            result = scale;
        }
    }
    return result;
}

std::shared_ptr<platform::Image> DLImage::bestAvailableNSImageWithScale(double scale, bool allowDefault,
                                                                        const Resources& resources)
{
    // An empty list makes the chosen scale 0, which matches nothing and leads on to the
    // placeholder. A resource that is found ends the search, even if its bitmap image is null.
    const auto resource = imageResourceWithScale(scaleOfBestAvailableImageWithScale(scale, resources), false, resources);
    if (resource)
        return resource->bitmapImage();
    if (!allowDefault)
        return nullptr;
    // The placeholder is drawn for the scale requested, not for one that happens to be stored.
    const auto placeholder = defaultImageWithScale(scale);
    return placeholder ? placeholder->bitmapImage() : nullptr;
}

std::shared_ptr<DLImageResource> DLImage::defaultImageWithScale(double scale)
{
    // Held from the lookup to the insertion, so two threads asking for the same scale cannot both
    // add one. The mutex is not recursive: nothing called while drawing may come back into this
    // method.
    std::lock_guard lock(defaultImagesMutex());
    for (const auto& resource : defaultImages())
        if (DLNearlyEqual(resource->scale(), scale))
            return resource;
    // The drawing happens under the lock too: offscreen drawings of the
    // placeholder must not interleave.
    auto resource = DLImageResource::imageWithImage(drawPlaceholder(scale), scale);
    // A failed drawing is not cached, so the next request for that scale tries again. Stored
    // placeholders are never removed.
    if (resource)
        defaultImages().push_back(resource);
    return resource;
}

QByteArray DLImage::imageDataWithScale(double scale) const
{
    // Nearby scales are not considered: with only scale 2 stored, a request for 1 returns the
    // placeholder's data.
    const auto resource = imageResourceWithScale(scale, true);
    return resource ? resource->data() : QByteArray();
}

QString DLImage::extensionForScale(double scale) const
{
    if (m_imageResources.empty())
        return QStringLiteral("png");
    const auto resource = imageResourceWithScale(scaleOfBestAvailableImageWithScale(scale), false);
    return resource ? resource->pathExtension() : QStringLiteral("png");
}

platform::Size DLImage::size() const
{
    // The size is that of the image chosen for scale 1, placeholder included, and is empty only
    // when there is no image at all.
    const auto image = bestAvailableNSImageWithScale(1, true);
    return image ? image->size() : platform::Size();
}

bool DLImage::isSolid() const
{
    // True for an image without resources, since all_of holds on an empty range.
    return std::all_of(m_imageResources.begin(), m_imageResources.end(),
                       [](const auto& resource) { return resource->isSolid(); });
}

void DLImage::update()
{
    // A balanced will/did pair: the library's observer opens a bracket on every will.
    willChangeValue();
    didChangeValue();
}

bool DLImage::isEquivalentTo(const DLLibraryItem& other) const
{
    if (!DLLibraryItem::isEquivalentTo(other))
        return false;
    const auto& o = static_cast<const DLImage&>(other);
    if (o.m_imageResources.size() != m_imageResources.size())
        return false;
    // A resource without a bitmap counts as having an empty size, so two such resources are told
    // apart by their data.
    auto pointSize = [](const DLImageResource& r) {
        return r.bitmapImage() ? r.bitmapImage()->size() : platform::Size();
    };
    for (const auto& resource : m_imageResources) {
        // Matching goes by scale, so the order of the two lists does not matter.
        const auto match = o.imageResourceWithScale(resource->scale(), false);
        if (!match)
            return false;
        const platform::Size a = pointSize(*resource);
        const platform::Size b = pointSize(*match);
        // The stored bytes must be identical, so the same picture encoded differently is not
        // equivalent.
        if (!DLNearlyEqual(a.width, b.width) || !DLNearlyEqual(a.height, b.height) || match->data() != resource->data())
            return false;
    }
    return true;
}

void DLImage::drawPreviewInRect(const platform::Rect& rect) const
{
    platform::Context* context = platform::Context::current();
    const auto image = bestAvailableNSImageWithScale(1, true);
    if (!context || !image || image->representations().empty())
        return;
    const platform::Size imageSize = image->size();
    platform::Rect target = rect;
    // A zero side would cause a division by zero below; such an image is stretched over the whole
    // rect instead.
    if (!DLNearlyEqual(imageSize.width, 0) && !DLNearlyEqual(imageSize.height, 0)) {
        // The image is fitted into a square as wide as the rect's shorter side, then centred. A
        // 200 × 100 image in a 120 × 80 rect gets m = 80, a size of 80 × 40 and an offset of 20
        // both ways.
        const double m = std::min(rect.width(), rect.height());
        double w = imageSize.width > imageSize.height ? m : imageSize.width / imageSize.height * m;
        double h = imageSize.width > imageSize.height ? imageSize.height / imageSize.width * m : m;
        // Very long or flat images keep at least one point per side: 1000 × 1 with m = 80 would be
        // 0.08 high and becomes 1. The rect's own size is applied last, so it wins if it is
        // smaller than that.
        w = std::min(std::max(w, 1.0), rect.width());
        h = std::min(std::max(h, 1.0), rect.height());
        const platform::Point origin{std::round(rect.minX() + (rect.width() - w) / 2),
                                     std::round(rect.minY() + (rect.height() - h) / 2)};
        target = platform::Rect(origin.x, origin.y, w, h);
    }
    // The saved state keeps the blend mode and alpha set here from leaking into the caller's later
    // drawing.
    context->saveGState();
    context->setBlendMode(platform::BlendMode::Normal);
    context->setAlpha(1);
    context->drawImage(image->representations().front().bitmap, target);
    context->restoreGState();
}

std::shared_ptr<platform::Image> DLImage::thumbnail() const
{
    return previewThumbnail();
}
