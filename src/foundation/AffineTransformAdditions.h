#pragma once
// Transform helpers over platform::AffineTransform: enclosing rects with the
// graphics library's null and infinite rects passed through, and the scale
// and translation of a transform's decomposition (its rotation and mean scale
// are AffineTransform::rotation() and meanScale(), in radians). The factories
// are AffineTransform's own (scaling, translation, rotationByDegrees,
// rotationByRadians); the conversion to and from cairo's matrix is
// toCairoMatrix / fromCairoMatrix (CairoPath.h), which copy the six numbers.

#include "platform/AffineTransform.h"

namespace foundation {

// The rect that stands for the whole plane: transforms leave it as it is.
platform::Rect DLRectInfinite();
// The infinite rect, or one with an infinite coordinate.
bool DLRectIsInfinite(const platform::Rect& rect);

// The smallest axis-aligned rect holding the four transformed corners; the
// null rect and the infinite rect come back unchanged.
platform::Rect transformEnclosingRect(const platform::AffineTransform& transform, const platform::Rect& rect);
// The same; a rotated transform first logs the PDF importer's error line
// "Rotating a rectangle may have unexpected result.", since the enclosing rect
// of a rotated rect is larger than the rect.
platform::Rect transformRect(const platform::AffineTransform& transform, const platform::Rect& rect);

// (sx, sy): sx = √(a² + b²), sy = determinant ÷ sx (negative when mirrored).
platform::Size scale(const platform::AffineTransform& transform);
// (tx, ty).
platform::Point translation(const platform::AffineTransform& transform);

} // namespace foundation
