#pragma once
// A drop shadow: an offset in the base space of the drawing (positive y is
// up), a Gaussian blur radius and a colour. A shadow without a colour draws
// nothing.

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <cmath>
#include <optional>

namespace platform {

class Shadow {
public:
    // The platform's default: no offset, no blur, black at one third opacity.
    Shadow() = default;
    Shadow(std::optional<Color> color, Size offset, double blurRadius)
        : m_offset(offset), m_blurRadius(sanitized(blurRadius)), m_color(std::move(color))
    {
    }

    Size shadowOffset() const { return m_offset; }
    void setShadowOffset(Size offset) { m_offset = offset; }
    double shadowBlurRadius() const { return m_blurRadius; }
    void setShadowBlurRadius(double radius) { m_blurRadius = sanitized(radius); }
    const std::optional<Color>& shadowColor() const { return m_color; }
    void setShadowColor(std::optional<Color> color) { m_color = std::move(color); }

    friend bool operator==(const Shadow&, const Shadow&) = default;

private:
    // Negative or non-finite radii mean no blur.
    static double sanitized(double r) { return std::isfinite(r) && r > 0 ? r : 0; }

    Size m_offset;
    double m_blurRadius = 0;
    std::optional<Color> m_color = Color::blackColor().colorWithAlphaComponent(1.0 / 3.0);
};

} // namespace platform
