#include "canvas/DLCanvasFrame.h"

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A cairo surface over a bitmap's own pixels (the bitmap must outlive it).
Surface surfaceOver(platform::Bitmap& bitmap)
{
    return Surface(cairo_image_surface_create_for_data(bitmap.bits(),
                                                       bitmap.hasAlpha() ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                       bitmap.width(), bitmap.height(), bitmap.bytesPerRow()));
}

} // namespace

bool DLBitmapReusableAs(const platform::Bitmap& bitmap, int wide, int high)
{
    // The owner asked for is one more holder.
    return !bitmap.isNull() && bitmap.pixelOwner().use_count() == 2 && bitmap.width() == wide &&
           bitmap.height() == high && bitmap.hasAlpha() && bitmap.bytesPerRow() == wide * 4;
}

platform::Bitmap DLCompositeCanvasFrame(const DLCanvasFrame& frame, const DLTextureLookup& textures,
                                        platform::Bitmap reuse)
{
    if (frame.pixelsWide <= 0 || frame.pixelsHigh <= 0)
        return {};
    const bool reusable = DLBitmapReusableAs(reuse, frame.pixelsWide, frame.pixelsHigh);
    platform::Bitmap result = reusable ? std::move(reuse) : platform::Bitmap(frame.pixelsWide, frame.pixelsHigh);
    result.setColorSpace(platform::ColorSpace::SRGB);
    Surface target = surfaceOver(result);
    cairo_t* cr = cairo_create(target.get());
    const double height = frame.pixelsHigh;

    // The clear colour, as the device's RGB components.
    const platform::Color clear =
        frame.clearColor.colorUsingColorSpace(platform::ColorSpace::SRGB).value_or(frame.clearColor);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, clear.redComponent(), clear.greenComponent(), clear.blueComponent(),
                          clear.alphaComponent());
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    for (const DLCanvasFrameCanvas& canvas : frame.canvases) {
        if (canvas.scissor.isEmpty())
            continue;
        cairo_save(cr);
        // The scissor box counts from the bottom; the bitmap's rows from the top.
        cairo_rectangle(cr, canvas.scissor.x(), height - canvas.scissor.y() - canvas.scissor.height(),
                        canvas.scissor.width(), canvas.scissor.height());
        cairo_clip(cr);
        for (const DLCanvasFrameTile& tile : canvas.tiles) {
            platform::Bitmap pixels = textures(tile.texture);
            if (pixels.isNull() || tile.quad.width() <= 0 || tile.quad.height() <= 0)
                continue;
            Surface source = surfaceOver(pixels);
            const QSize whole = tile.textureSize.isEmpty() ? QSize(pixels.width(), pixels.height()) : tile.textureSize;
            const double sx = tile.quad.width() / whole.width();
            const double sy = tile.quad.height() / whole.height();
            // A part sits at the whole texture's lower-left corner.
            const int top = std::max(0, whole.height() - pixels.height());
            // Magnified: the frame's filter; minified: bilinear, as the
            // mipmapped texture would blend.
            const bool magnified = sx >= 1 && sy >= 1;
            const bool nearest = magnified && !canvas.linearMagnification;
            // A pixel centre falling on the edge between two texels (a quad
            // at half a pixel, as canvases placed at odd multiples of two
            // points show at 25 %) takes the texel after the edge in
            // OpenGL (the floor of the texel coordinate), the one before it
            // in pixman's nearest filter: sampling a hair further on picks
            // OpenGL's.
            const double tie = nearest ? 1.0 / 4096 : 0;
            cairo_save(cr);
            cairo_translate(cr, tile.quad.minX(), height - tile.quad.maxY());
            cairo_scale(cr, sx, sy);
            cairo_set_source_surface(cr, source.get(), -tie, top - tie);
            cairo_pattern_t* pattern = cairo_get_source(cr);
            cairo_pattern_set_filter(pattern, nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
            // Clamped at the edges, so neighbouring tiles meet without a seam.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            // The whole square, as for a whole texture (the pixels beyond a
            // part lie outside the canvas's box): cairo then samples a part
            // exactly where it samples the whole.
            cairo_rectangle(cr, 0, 0, whole.width(), whole.height());
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_restore(cr);
    }

    if (!frame.overlay.isNull()) {
        platform::Bitmap overlay = frame.overlay;
        Surface source = surfaceOver(overlay);
        cairo_set_source_surface(cr, source.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    target.reset();
    return result;
}
