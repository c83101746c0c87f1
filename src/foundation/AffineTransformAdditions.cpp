/*
 * Carries rects through affine transforms, letting null and infinite rects bypass the arithmetic,
 * and reads the scale and translation off a transform. transformRect() is transformEnclosingRect()
 * preceded by a possible warning, sent to the one handler shared by the whole process.
 */
#include "foundation/AffineTransformAdditions.h"

#include <cmath>
#include <limits>
#include <utility>

using platform::AffineTransform;
using platform::Rect;

namespace foundation {

namespace {
// The graphics library's infinite rect: the largest finite rect centred on the origin.
constexpr double kInfiniteSize = std::numeric_limits<double>::max();
// Half the size, so that origin plus size gives max / 2 and the far edges stay finite.
constexpr double kInfiniteOrigin = -kInfiniteSize / 2;

TransformWarningHandler& warningHandler()
{
    static TransformWarningHandler handler;
    return handler;
}
} // namespace

TransformWarningHandler setTransformWarningHandler(TransformWarningHandler handler)
{
    // Handing back the previous handler lets a caller restore it when its own work is done.
    return std::exchange(warningHandler(), std::move(handler));
}

Rect DLRectInfinite() { return Rect(kInfiniteOrigin, kInfiniteOrigin, kInfiniteSize, kInfiniteSize); }

bool DLRectIsInfinite(const Rect& rect)
{
    if (std::isinf(rect.origin.x) || std::isinf(rect.origin.y) || std::isinf(rect.size.width)
        || std::isinf(rect.size.height))
        return true;
    return rect.origin.x <= kInfiniteOrigin && rect.origin.y <= kInfiniteOrigin && rect.size.width >= kInfiniteSize
        && rect.size.height >= kInfiniteSize;
}

Rect transformEnclosingRect(const AffineTransform& transform, const Rect& rect)
{
    // A scale of 4 would already push the corners of the infinite rect past the largest double.
    if (rect.isNull() || DLRectIsInfinite(rect))
        return rect;
    return transform.transformRect(rect);
}

Rect transformRect(const AffineTransform& transform, const Rect& rect)
{
    // The comparison with 0 is exact, so a tiny angle left by rounding warns as well.
    if (transform.rotation() != 0 && warningHandler())
        warningHandler()(QStringLiteral("Rotating a rectangle may have unexpected result."));
    return transformEnclosingRect(transform, rect);
}

platform::Size scale(const AffineTransform& transform)
{
    const AffineTransform::Decomposition parts = transform.decompose();
    return platform::Size{parts.scaleX, parts.scaleY};
}

platform::Point translation(const AffineTransform& transform) { return platform::Point{transform.tx, transform.ty}; }

} // namespace foundation
