#pragma once
// Plain stand-in drawings for the window's toolbar icons: simple shapes in
// an item colour with a secondary colour for the inner parts, a little
// heavier in the dark appearance. Each fills a 24 × 24 point box at the
// origin in a flipped (top-left) coordinate space. Unknown names draw
// nothing and answer false.

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

namespace platform {
class Context;
}

namespace DLChromeIcons {

bool drawIcon(platform::Context& c, const QString& name, bool dark, const platform::Color& item,
              const platform::Color& secondary);

// The code-area toolbar's dark header face across the frame (top-left
// coordinates), lighter while it is pressed or dragged.
void drawToolbarHeader(platform::Context& c, const platform::Rect& frame, bool highlighted);
// A toolbar pop-up's bezel: a slightly raised dark body with an up-and-down
// arrow pair near its right end, darker while pressed.
void drawToolbarPopUpBezel(platform::Context& c, const platform::Rect& frame, bool highlighted);

} // namespace DLChromeIcons
