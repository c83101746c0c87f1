#pragma once
// Drawing steps the control kit's cells and views share: lines, the emboss
// and side lines of the dark controls, the enabled-alpha transparency layer
// every custom control draws in, the raised look of round knobs and radio
// circles, and the source-atop darkening of a press.

#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

namespace platform {
class Context;
class Shadow;
} // namespace platform

// A straight line from one point to another.
platform::BezierPath DLControlKitLine(platform::Point from, platform::Point to);
// The light emboss under the dark controls' symbols and titles: white at
// 0.7, one point down, no blur.
void DLControlKitSetEmboss(platform::Context& context);
// A side line of a dark window button, width 1 at x from y 1 to 22.
void DLControlKitStrokeSideLine(platform::Context& context, double x, const platform::Color& color);
// Whether the context's user space has y growing downwards.
bool DLControlKitIsFlipped(const platform::Context& context);

// Saves the current context's state, sets `alpha` and opens a transparency
// layer for the scope's life; closes the layer and restores at the end. Does
// nothing without a current context.
class DLControlLayerScope {
public:
    explicit DLControlLayerScope(double alpha);
    ~DLControlLayerScope();
    DLControlLayerScope(const DLControlLayerScope&) = delete;
    DLControlLayerScope& operator=(const DLControlLayerScope&) = delete;
    platform::Context* context() const { return m_context; }

private:
    platform::Context* m_context;
};

// 1 when enabled, 0.6 when not.
inline double DLEnabledAlpha(bool enabled) { return enabled ? 1 : 0.6; }

// The raised shape: `base` filled first (under `castShadow` when given, so
// the shape casts it), then the theme's button gradient from top to bottom
// and its highlight inner shadow. The caller strokes the outline.
void DLDrawRaisedControlShape(const platform::BezierPath& shape, const platform::Color& base,
                              const platform::Shadow* castShadow);

// Fills `rect` with `color` in the source-atop mode, so only what is already
// drawn in the layer darkens.
void DLDarkenDrawn(const platform::Rect& rect, const platform::Color& color);
