#pragma once
// Theme values shared by drawing code that needs no window: library item
// thumbnails, headless renderers, and the editing interface graphics draw
// on the canvas. Each value is made once and cached.

#include "platform/Color.h"

namespace platform {
class Gradient;
class Shadow;
} // namespace platform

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

    // ---- control faces
    // Shadow of control text: RGB (0.26, 0.27, 0.31).
    static const platform::Color& controlTextShadowColor();
    // The light inner shadow of highlighted faces: RGB (1, 1, 1).
    static const platform::Color& innerShadowColorLight();
    // The base of inspector controls, RGB (0.73, 0.73, 0.75), and the top and
    // bottom of button faces made from it (highlighted and shadowed by 0.2).
    static const platform::Color& inspectorControlBaseColor();
    static const platform::Color& buttonTopColor();
    static const platform::Color& buttonBottomColor();
    // The drop shadow under small buttons: controlTextShadowColor, (0, -1), blur 1.
    static const platform::Shadow& controlButtonShadow();
    // buttonTopColor → buttonBottomColor.
    static const platform::Gradient& buttonGradient();
    // innerShadowColorLight, (0, -1), blur 2.
    static const platform::Shadow& highlightInnerShadow();
    // Outlines of control faces: calibrated grey 0.15 at alpha 0.75.
    static const platform::Color& controlBorder();
    // Symbols drawn on control faces: black at alpha 0.7.
    static const platform::Color& symbolColor();
};
