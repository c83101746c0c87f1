#pragma once
// The eyedropper magnifier's geometry and drawing, apart from its window so
// that it can be measured and tested headless.
//
// The magnifier window is 288 × 288 points, centred on the mouse; it
// captures the 32 × 32 points of screen around the mouse (32·s pixels square
// at s pixels per point) and shows them in a round lens beside a small
// target ring on the mouse point, every screen pixel a 9-point square (at
// scale 1), the sampled pixel framed in the middle of the lens.
// Coordinates are the window's, y up from its bottom-left corner.

#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <optional>

namespace platform {
class Context;
}

inline constexpr double kDLMagnifierWindowSide = 288;
inline constexpr double kDLMagnifierCaptureSide = 32;
inline constexpr double kDLMagnifierLensSide = 104;

// The pixel the magnifier samples in a capture made at `scale`: column
// ⌊16·s⌋ and row ⌊16·s⌋ − 1, rows counted from the top. None when the
// capture is smaller than that (an empty or cut-off capture).
std::optional<platform::RGBA8> DLMagnifierSampledPixel(const platform::Bitmap& capture, double scale);

// The centre of the target ring: the window's centre.
platform::Point DLMagnifierRingCentre();
// The lens's origin: 90 points from the ring towards the lower right, then
// kept inside `screenInWindow` (the screen under the mouse as the window
// sees it) and rounded to whole points.
platform::Point DLMagnifierLensOrigin(const platform::Rect& screenInWindow);

struct DLMagnifierDrawing {
    platform::Rect screenInWindow;  // the screen, in window coordinates
    double scale = 1;               // pixels per point of that screen
    bool pickedOnly = false;        // after the click: only the spot square
    platform::Color picked = platform::Color::blackColor();
};

// Draws the whole magnifier into the context (cleared first): the guides,
// the enlarged capture clipped to the lens, the spot frame; or, after the
// click, only the spot square filled with the picked colour. Answers the
// spot square (10 × 10 points around the sampled pixel).
platform::Rect DLDrawMagnifier(platform::Context& context, const platform::Bitmap& capture,
                               const DLMagnifierDrawing& drawing);
