#pragma once
// Drawing steps the control kit's cells and views share: the enabled-alpha
// transparency layer every custom control draws in, the raised look of
// round knobs and radio circles, and the source-atop darkening of a press.

#include "platform/Geometry.h"

namespace platform {
class BezierPath;
class Color;
class Context;
class Shadow;
} // namespace platform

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
