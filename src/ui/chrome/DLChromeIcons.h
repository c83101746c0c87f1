#pragma once
// Plain stand-in drawings for the window's toolbar icons: simple shapes in
// an item colour with a secondary colour for the inner parts, a little
// heavier in the dark appearance. Each fills a 24 × 24 point box at the
// origin in a flipped (top-left) coordinate space. Unknown names draw
// nothing and answer false.

#include "platform/Color.h"

#include <QString>

namespace platform {
class Context;
}

namespace DLChromeIcons {

bool drawIcon(platform::Context& c, const QString& name, bool dark, const platform::Color& item,
              const platform::Color& secondary);

} // namespace DLChromeIcons
