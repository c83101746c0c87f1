#pragma once
// Theme values shared by drawing code that needs no window: library item
// thumbnails, headless renderers, and the editing interface graphics draw
// on the canvas. Each value is made once and cached.

#include "platform/Color.h"

class DLStyle {
public:
    // The ring drawn around library item thumbnails: black at alpha 0.525
    // (calibrated RGB).
    static const platform::Color& thumbnailFrame();

    // Outlines of selected and hovered graphics: sRGB (14, 174, 240) / 255.
    static const platform::Color& selectedGraphicOutlineColor();
    // Hovered or dragged control points and hovered gradient radius circles
    // (the selection colour).
    static const platform::Color& selectedControlPointStrokeColor();
    // The rotation marker and ring: sRGB (35, 205, 45) / 255.
    static const platform::Color& rotationStrokeColor();
    // The origin marker: stroked in the selection colour, filled white.
    static const platform::Color& originStrokeColor();
    static const platform::Color& originFillColor();
    // Radius of control-point handles, in view points.
    static double controlPointRadius() { return 3; }
    // Control-point handles: filled white, stroked grey; handles of points
    // that are not there yet (ghosts) are stroked magenta.
    static const platform::Color& controlPointFillColor();
    static const platform::Color& controlPointStrokeColor();
    static const platform::Color& ghostControlPointStrokeColor();
};
