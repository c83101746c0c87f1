#pragma once
// Transform helpers over platform::AffineTransform: enclosing rects with the
// graphics library's null and infinite rects passed through, and the scale
// and translation of a transform's decomposition (its rotation and mean scale
// are AffineTransform::rotation() and meanScale(), in radians). The factories
// are AffineTransform's own (scaling, translation, rotationByDegrees,
// rotationByRadians); the conversion to and from cairo's matrix is
// toCairoMatrix / fromCairoMatrix (CairoPath.h), which copy the six numbers.

#include "platform/AffineTransform.h"

#include <QString>

#include <functional>

namespace foundation {

// The rect that stands for the whole plane: transforms leave it as it is.
platform::Rect DLRectInfinite();
// The infinite rect, or one with an infinite coordinate.
bool DLRectIsInfinite(const platform::Rect& rect);

// The smallest axis-aligned rect holding the four transformed corners; the
// null rect and the infinite rect come back unchanged.
platform::Rect transformEnclosingRect(const platform::AffineTransform& transform, const platform::Rect& rect);
// The same; a rotated transform first reports "Rotating a rectangle may have
// unexpected result." to the installed warning handler, since the enclosing
// rect of a rotated rect is larger than the rect. The PDF importer installs
// its error log as the handler while it imports (this folder stays below
// the importer); without a handler nothing is reported.
platform::Rect transformRect(const platform::AffineTransform& transform, const platform::Rect& rect);
using TransformWarningHandler = std::function<void(const QString& message)>;
// Installs the handler (an empty one removes it) and returns the previous one.
TransformWarningHandler setTransformWarningHandler(TransformWarningHandler handler);

// (sx, sy): sx = √(a² + b²), sy = determinant ÷ sx (negative when mirrored).
platform::Size scale(const platform::AffineTransform& transform);
// (tx, ty).
platform::Point translation(const platform::AffineTransform& transform);

} // namespace foundation
