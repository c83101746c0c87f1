#pragma once
// cairo surfaces over Bitmap pixels (no copy). Kept apart from Bitmap.h so
// that only drawing code sees cairo.

#include "platform/Bitmap.h"

#include <cairo.h>

namespace platform {

// A new image surface (ARGB32, or RGB24 for a bitmap without alpha) drawing
// straight into the bitmap's pixels; it keeps the pixels alive until it is
// destroyed. The caller owns the reference (cairo_surface_destroy). A null
// bitmap gives a surface in an error state (cairo_surface_status ≠ success).
cairo_surface_t* createCairoSurface(const Bitmap& bitmap);

// A bitmap holding a copy of an image surface's pixels (flushed first); a
// null bitmap for other surfaces or formats other than ARGB32/RGB24.
Bitmap bitmapFromCairoSurface(cairo_surface_t* surface);

} // namespace platform
