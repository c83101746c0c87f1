#pragma once
// Small helpers the magnet files share (internal to src/model/editing).

#include "model/graphics/DLGraphic.h"
#include "platform/Geometry.h"

#include <QString>

#include <cmath>
#include <limits>
#include <memory>

namespace dlmagnet {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

inline double distanceBetween(platform::Point a, platform::Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A magnet's graphic as its description names it.
inline QString graphicString(const std::shared_ptr<DLGraphic>& graphic)
{
    return graphic ? graphic->className() : QStringLiteral("(null)");
}

} // namespace dlmagnet
