// Images drawn on demand: a closure paints each representation the first
// time the image is drawn at a pixel density, so artwork stays sharp at any
// backing scale and nothing is rendered for images that are never shown.

#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <cmath>
#include <map>

namespace platform {

// State of an image painted on demand. The mutex guards byScale; listed is filled once under
// listOnce.
struct Image::Drawn {
    DrawingHandler handler;
    std::mutex mutex;
    // Stable addresses: callers hold the returned pointers while the image lives.
    std::map<double, std::unique_ptr<Representation>> byScale;
    std::once_flag listOnce;
    std::vector<Representation> listed;
};

std::shared_ptr<Image> Image::imageWithDrawingHandler(Size size, DrawingHandler handler)
{
    // Written as !(x > 0) so that a NaN size is refused too.
    if (!handler || !(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width)
        || !std::isfinite(size.height))
        return nullptr;
    auto image = std::make_shared<Image>(size);
    image->m_drawn = std::make_shared<Drawn>();
    image->m_drawn->handler = std::move(handler);
    return image;
}

const Image::Representation* Image::drawnRepresentation(double scale) const
{
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    // Rounded up so that a partly covered pixel is kept: 10.5 points at scale 1.5 are 15.75, hence
    // 16 pixels.
    const double wide = std::ceil(m_size.width * scale);
    const double high = std::ceil(m_size.height * scale);
    if (!(wide >= 1 && high >= 1 && wide <= Bitmap::kMaxDimension && high <= Bitmap::kMaxDimension))
        return nullptr;

    // Held while the handler paints, so two threads asking for the same scale cause one painting.
    std::lock_guard lock(m_drawn->mutex);
    auto found = m_drawn->byScale.find(scale);
    if (found != m_drawn->byScale.end())
        return found->second.get();

    Bitmap bitmap(int(wide), int(high), true);
    if (bitmap.isNull())
        return nullptr;
    bitmap.setColorSpace(ColorSpace::SRGB);
    bool drawn = false;
    {
        auto context = Context::bitmapContext(bitmap, scale);
        Context::Scope current(context.get());
        drawn = m_drawn->handler(Rect(Point{0, 0}, m_size));
        context->finish();
    }
    // Nothing is stored after a failure, so the next request for this scale calls the handler
    // again.
    if (!drawn)
        return nullptr;
    auto representation = std::make_unique<Representation>(Representation{bitmap, m_size});
    const Representation* result = representation.get();
    m_drawn->byScale.emplace(scale, std::move(representation));
    return result;
}

const std::vector<Image::Representation>& Image::representations() const
{
    if (!m_drawn)
        return m_representations;
    // The list is built once and not changed afterwards, which keeps the returned reference valid
    // while the image lives.
    std::call_once(m_drawn->listOnce, [this] {
        std::vector<Representation> listed;
        // A scale that cannot be drawn is left out, so the list may hold fewer than two entries or
        // none.
        for (const double scale : {1.0, 2.0})
            if (const Representation* representation = drawnRepresentation(scale))
                listed.push_back(*representation);
        m_drawn->listed = std::move(listed);
    });
    return m_drawn->listed;
}

std::shared_ptr<Image> KeptImage::get(const std::function<std::shared_ptr<Image>()>& make)
{
    std::lock_guard lock(m_mutex);
    // A null result from make is not remembered; the next call tries again.
    if (!m_image && make)
        m_image = make();
    return m_image;
}

} // namespace platform
