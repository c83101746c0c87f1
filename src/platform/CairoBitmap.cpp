/*
 * Passes pixels between Bitmap and cairo: one direction wraps the bitmap's buffer in a surface
 * without copying, the other copies an image surface into a new bitmap. A wrapping surface holds
 * its own reference to the pixels, so it may outlive the Bitmap it came from.
 */
#include "platform/CairoBitmap.h"

#include <cstring>

namespace platform {

namespace {
// Cairo identifies user data by the key's address, so the contents do not matter.
const cairo_user_data_key_t kPixelOwnerKey = {};

} // namespace

cairo_surface_t* createCairoSurface(const Bitmap& bitmap)
{
    // Failure is reported as a surface in an error state, not as null, so callers check
    // cairo_surface_status.
    if (bitmap.isNull())
        return cairo_image_surface_create(CAIRO_FORMAT_INVALID, 0, 0);
    const cairo_format_t format = bitmap.hasAlpha() ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    // The bitmap is a handle onto shared pixels: drawing through the surface
    // is meant to change them for every holder.
    auto* data = const_cast<uint8_t*>(bitmap.bits());
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(data, format, bitmap.width(), bitmap.height(), bitmap.bytesPerRow());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    auto* owner = new std::shared_ptr<void>(bitmap.pixelOwner());
    if (cairo_surface_set_user_data(surface, &kPixelOwnerKey, owner, Bitmap::releasePixelOwner) != CAIRO_STATUS_SUCCESS) {
        // Cairo did not take the owner when the call failed, so its callback will not free it.
        delete owner;
        cairo_surface_destroy(surface);
        return cairo_image_surface_create(CAIRO_FORMAT_INVALID, 0, 0);
    }
    return surface;
}

Bitmap bitmapFromCairoSurface(cairo_surface_t* surface)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return {};
    // Finishes pending drawing so that the bytes read below are current.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    Bitmap b(w, h, format == CAIRO_FORMAT_ARGB32);
    if (b.isNull() || !src)
        return {};
    for (int y = 0; y < h; ++y) {
        // Copied row by row because the surface's stride may differ from the new bitmap's packed
        // one.
        std::memcpy(b.scanLine(y), src + size_t(y) * size_t(stride), size_t(w) * 4);
        if (format == CAIRO_FORMAT_RGB24) {
            auto* row = reinterpret_cast<uint32_t*>(b.scanLine(y));
            for (int x = 0; x < w; ++x)
                row[x] |= 0xFF000000u; // RGB24 leaves the top byte undefined
        }
    }
    return b;
}

} // namespace platform
