#pragma once
// Theme values shared by drawing code that needs no window: library item
// thumbnails, headless renderers. Each value is made once and cached.

#include "platform/Color.h"

class DLStyle {
public:
    // The ring drawn around library item thumbnails: black at alpha 0.525
    // (calibrated RGB).
    static const platform::Color& thumbnailFrame();
};
