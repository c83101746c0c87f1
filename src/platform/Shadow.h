#pragma once
// A drop shadow: an offset and a Gaussian blur radius in device pixels
// (they ignore the context's transform; positive y is up), and a colour. A
// renderer drawing at a display scale other than 1 scales offset and blur
// itself. A shadow without a colour draws nothing.
//
// Offsets and radius are kept finite and within ±kMaxShadowExtent (far
// beyond any raster), so that whatever reaches a context can be converted
// to pixel coordinates safely.

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

class Shadow {
public:
    // The platform's default: no offset, no blur, black at one third opacity.
    Shadow() = default;
    static constexpr double kMaxShadowExtent = 1.0e6;

    Shadow(std::optional<Color> color, Size offset, double blurRadius)
        : m_offset(sanitized(offset)), m_blurRadius(sanitized(blurRadius)), m_color(std::move(color))
    {
    }

    Size shadowOffset() const { return m_offset; }
    void setShadowOffset(Size offset) { m_offset = sanitized(offset); }
    double shadowBlurRadius() const { return m_blurRadius; }
    void setShadowBlurRadius(double radius) { m_blurRadius = sanitized(radius); }
    const std::optional<Color>& shadowColor() const { return m_color; }
    void setShadowColor(std::optional<Color> color) { m_color = std::move(color); }

    friend bool operator==(const Shadow&, const Shadow&) = default;

private:
    // Negative or non-finite radii mean no blur; huge ones are capped.
    static double sanitized(double r) { return std::isfinite(r) && r > 0 ? std::min(r, kMaxShadowExtent) : 0; }
    // A non-finite offset component means none; huge ones are capped.
    static double sanitizedOffset(double v)
    {
        return std::isfinite(v) ? std::clamp(v, -kMaxShadowExtent, kMaxShadowExtent) : 0;
    }
    static Size sanitized(Size s) { return Size{sanitizedOffset(s.width), sanitizedOffset(s.height)}; }

    Size m_offset;
    double m_blurRadius = 0;
    std::optional<Color> m_color = Color::blackColor().colorWithAlphaComponent(1.0 / 3.0);
};

} // namespace platform
