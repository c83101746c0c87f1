#pragma once
// The rules every artwork drawing follows, as helpers: fitting a design into
// a caller's frame (frame variants and their frame-less twins), drawing one
// drawing inside another, whole-point layout of frame-only drawings,
// gradients at an angle, outer and inner shadows, text blocks and the fonts
// by role. Coordinates are y up, lengths in points; every helper leaves the
// current context's state as it found it.

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/Shadow.h"

#include <QString>

#include <cmath>
#include <functional>
#include <initializer_list>

namespace platform {
class BezierPath;
class Context;
class Gradient;
} // namespace platform

// A frame variant's draw method: the caller's frame and resizing behaviour.
using DLFrameDrawing = std::function<void(const platform::Rect& frame, qint64 resizing)>;

// The drawing space of a frame variant for as long as it lives: saves the
// current context's state, maps the design rectangle (0, 0, W, H) into the
// frame by DLResizingRect, and restores the state when it goes. A scale of 0
// or one that is not finite leaves nothing to draw into: canDraw() is false
// then, as the context itself skips a singular scale. Without a current
// context canDraw() is false too.
class DLArtworkFrame {
public:
    DLArtworkFrame(platform::Size design, const platform::Rect& frame, qint64 resizing);
    ~DLArtworkFrame();
    DLArtworkFrame(const DLArtworkFrame&) = delete;
    DLArtworkFrame& operator=(const DLArtworkFrame&) = delete;

    bool canDraw() const { return m_canDraw; }
    // Precondition: canDraw().
    platform::Context& context() const { return *m_context; }
    // The factor for the drawing's shadow offsets and blur: the smaller of
    // the two axis scales.
    double shadowScale() const { return m_shadowScale; }

private:
    platform::Context* m_context = nullptr;
    bool m_canDraw = false;
    double m_shadowScale = 1;
};

// A frame-less twin: the frame variant at design size at the origin.
void DLDrawAtDesignSize(platform::Size design, const DLFrameDrawing& frameVariant);

// One drawing inside another: clipped to `inner`, its origin at inner's, the
// inner frame variant stretched over (0, 0, inner width, inner height).
void DLDrawEmbedded(const platform::Rect& inner, const DLFrameDrawing& frameVariant);

// Whole points for the layout of frame-only drawings.
inline double DLArtworkRound(double value)
{
    return std::floor(value + 0.5);
}
// floor(span × fraction + 0.5), or rounded down where a drawing asks for it.
inline double DLArtworkFraction(double span, double fraction, bool roundDown = false)
{
    return roundDown ? std::floor(span * fraction) : DLArtworkRound(span * fraction);
}

// `color` blended toward opaque white (highlighted) or black (shadowed) by
// `level`: red, green, blue and alpha become c·(1−L)+L, or c·(1−L) with alpha
// a·(1−L)+L. A colour that cannot blend (a pattern) comes back unchanged.
namespace DLArtworkColor {
platform::Color highlighted(const platform::Color& color, double level);
platform::Color shadowed(const platform::Color& color, double level);
} // namespace DLArtworkColor

// Fills the path with the gradient at `degrees` counter-clockwise from the x
// axis: 90 puts the first colour at the bottom, 0 at the left.
void DLFillWithGradient(const platform::BezierPath& path, const platform::Gradient& gradient, double degrees);

// Sets the context's shadow with offset and blur in points times `scale`.
// The context takes shadows in device pixels, so they are also multiplied by
// the base transform's scale: a shadow covers the same points at 1× and 2×.
void DLSetArtworkShadow(platform::Context& context, const platform::Shadow& shadow, double scale = 1);

// Outer shadow in a frame variant: `fill` draws inside a transparency layer
// that casts the shadow scaled by the frame's shadow scale.
void DLDrawWithOuterShadow(const platform::Shadow& shadow, double shadowScale, const std::function<void()>& fill);
// Outer shadow elsewhere: the shadow set at its nominal size around `draw`.
void DLDrawWithShadow(const platform::Shadow& shadow, const std::function<void()>& draw);

// The shadow cast into the path from outside it, its offset and blur times
// `shadowScale` (in points, at any device scale).
// A closed polygon through the points, in order.
platform::BezierPath DLClosedPolygon(std::initializer_list<platform::Point> points);
// The open path of one straight line from `from` to `to`.
platform::BezierPath DLLinePath(platform::Point from, platform::Point to);

void DLDrawInnerShadow(const platform::BezierPath& path, const platform::Shadow& shadow, double shadowScale = 1);

// Font sizes of the platform: regular 13, small 11, label 10, mini 9.
enum class DLArtworkFontSize { Regular, Small, Label, Mini };
double DLArtworkFontPoints(DLArtworkFontSize size);
platform::Font DLArtworkFont(platform::FontRole role, DLArtworkFontSize size);

// A text block: the text laid out at the rectangle's width with the
// alignment (0 left, 1 right, 2 centre), centred vertically in it without
// rounding, clipped to it, and moved by `offset` inside that clip. A null or
// empty text draws nothing. Returns the height of the laid-out text (0 when
// nothing is drawn).
double DLDrawTextBlock(const QString& text, const platform::Rect& textRect, const platform::Font& font,
                       const platform::Color& color, qint64 alignment, platform::Size offset = {});
