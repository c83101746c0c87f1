/*
 * Draws one round window button by separating what differs from what is shared. Each look function
 * gathers a button's colours, gradients, circles and symbol into a SemaphoreLook, and
 * drawSemaphoreLook paints any such look back to front: body, lower glow, top highlight, rim,
 * press darkening, ring, symbol. The public methods only pair a look with the hover and pressed
 * flags. Most positions are literal coordinates in the box the header describes, so the pieces
 * line up only while that box and the sphere's centre keep their values.
 */
#include "artwork/DLLooksmithTrafficLights.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmithToolbarFinishes.h"
#include "foundation/ColorAdditions.h"

#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"

#include <optional>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Point;
using platform::Rect;
using platform::Shadow;

namespace {

// A circle between two centres and radii, as the radial gradients run.
struct SemaphoreCircles {
    // The start circle takes the gradient's location 0 and the end circle location 1. In the looks
    // below the start circle is the larger one, so glows and highlights run from the outside
    // inwards.
    Point startCenter;
    double startRadius;
    Point endCenter;
    double endRadius;
};

// Everything that tells one button from another.
struct SemaphoreLook {
    // The look functions fill this struct by position. Several fields share a type, so reordering
    // two gradients, colours or circle sets still compiles but paints the wrong part.
    Gradient bodyFill;
    Color bodyStroke;
    Gradient lowerGlow;
    SemaphoreCircles lowerGlowCircles;
    Rect highlightOval;
    Gradient highlight;
    SemaphoreCircles highlightCircles;
    Gradient rim;
    std::optional<BezierPath> symbol; // none: the inactive button
    Color symbolColor;
};

Color semaphoreGray(double g, double alpha = 1)
{
    return Color::colorWithRed(g, g, g, alpha);
}

// The base's hue, saturation and alpha with brightness 0.596.
Color semaphoreDark(const Color& base)
{
    // Brightness is replaced, not scaled: the close button's red (0.961, 0.234, 0.238) becomes
    // about (0.596, 0.145, 0.148), while the inactive grey 0.565 rises to 0.596.
    return foundation::colorWithBrightnessComponent(base, 0.596);
}


Gradient semaphoreRim(const Color& middle, const Color& edge)
{
    // With the radii 3.22 to 5.51 used when drawing, the stops fall at radii of about 3.91, 4.94
    // and 5.26. The middle of the sphere therefore stays untouched, and the edge colour holds from
    // 5.26 outwards.
    return Gradient({Color::clearColor(), middle, edge}, {0.3, 0.75, 0.89});
}

Gradient semaphoreHighlightGradient(const Color& base, const Color& middle, double at)
{
    // Starting from the base colour lets the outside of the highlight blend into the body. The
    // middle stop's location must lie between 0 and 1 to keep the stops in order.
    return Gradient({base, middle, semaphoreGray(1, 0.729)}, {0, at, 1});
}

// Shared by the hide and zoom looks, so a change here alters both; the close and inactive looks
// carry their own circles.
constexpr SemaphoreCircles kSemaphoreMinimiseGlow{{9.02, 6.62}, 3.7, {9, 7.5}, 1.36};
constexpr SemaphoreCircles kSemaphoreMinimiseHighlight{{9, 16.15}, 3.57, {9.01, 14.52}, 0.62};
// Its top, 12.5 + 3 = 15.5, touches the top of the sphere, 10 + 5.5.
const Rect kSemaphoreHighlightOval(6, 12.5, 6, 3);

// Two 2-point bars crossing at the middle of the box (5.5…12.57, 6.34…13.41).
BezierPath semaphoreCloseSymbol()
{
    // Cutting 1.4142 off both axes at a corner gives a slanted end 1.4142 × √2 = 2 points long,
    // the bar's width.
    const double l = 5.5, r = 12.57, b = 6.34, t = 13.41, d = 1.4142; // the bar width along an axis
    const double cx = (l + r) / 2, cy = (b + t) / 2;
    // One outline of twelve points, not two overlapping bars, so the inner shadow follows the
    // cross without a seam where the bars meet.
    return DLClosedPolygon({{l, b + d},
                            {l + d, b},
                            {cx, cy - d},
                            {r - d, b},
                            {r, b + d},
                            {cx + d, cy},
                            {r, t - d},
                            {r - d, t},
                            {cx, cy + d},
                            {l + d, t},
                            {l, t - d},
                            {cx - d, cy}});
}

SemaphoreLook semaphoreCloseLook()
{
    const Color base = Color::colorWithRed(0.961, 0.234, 0.238);
    const Color dark = semaphoreDark(base);
    // Two equal colours make a flat body; the shading comes from the layers above it.
    return {Gradient(base, base),
            dark,
            Gradient({base, Color::colorWithRed(0.961, 0.446, 0.449),
                      foundation::colorWithSaturationComponent(base, 0.315)},
                     {0.01, 0.48, 1}),
            {{9.02, 6.62}, 3.83, {8.82, 6.13}, 1.34},
            kSemaphoreHighlightOval,
            semaphoreHighlightGradient(base, Color::colorWithRed(0.98, 0.617, 0.619, 0.864), 0.45),
            {{9, 14.35}, 3.15, {9, 15.86}, 0.95},
            semaphoreRim(Color::colorWithRed(0.298, 0.073, 0.074, 0.5), dark),
            semaphoreCloseSymbol(),
            Color::colorWithRed(0.508, 0, 0)};
}

SemaphoreLook semaphoreHideLook()
{
    const Color base = Color::colorWithRed(1, 0.804, 0.309);
    // Used for both the body's stroke and the rim's outer stop, so the two merge at the edge.
    const Color stroke = DLToolbarFinishes::shadowed(base, 0.404);
    const Color orange = foundation::colorWithHueComponent(base, 0.086);
    return {Gradient({orange, Color::colorWithRed(1, 0.734, 0.309), base}, {0, 0.3, 0.69}),
            stroke,
            Gradient({base, Color::colorWithRed(1, 0.853, 0.482), DLToolbarFinishes::highlighted(base, 0.5)}, {0, 0.59, 1}),
            kSemaphoreMinimiseGlow,
            kSemaphoreHighlightOval,
            semaphoreHighlightGradient(base, Color::colorWithRed(1, 0.902, 0.654, 0.864), 0.5),
            kSemaphoreMinimiseHighlight,
            semaphoreRim(Color::colorWithRed(0.298, 0.239, 0.092, 0.5), stroke),
            BezierPath::bezierPathWithRect(Rect(5, 9, 8, 2)),
            Color::colorWithRed(0.651, 0.392, 0.008)};
}

SemaphoreLook semaphoreZoomLook()
{
    const Color base = Color::colorWithRed(0.536, 0.81, 0.378);
    const Color dark = semaphoreDark(base);
    BezierPath plus = BezierPath::bezierPathWithRect(Rect(5, 9, 8, 2));
    plus.appendBezierPathWithRect(Rect(8, 6, 2, 8));
    // The bars overlap in the square from (8, 9) to (10, 11). An even-odd fill would leave a hole
    // there.
    plus.setWindingRule(platform::WindingRule::NonZero);
    return {Gradient(base, base),
            dark,
            Gradient({base, Color::colorWithRed(0.65, 0.857, 0.53), DLToolbarFinishes::highlighted(base, 0.489)}, {0, 0.53, 1}),
            kSemaphoreMinimiseGlow,
            kSemaphoreHighlightOval,
            semaphoreHighlightGradient(base, Color::colorWithRed(0.768, 0.905, 0.689, 0.864), 0.5),
            kSemaphoreMinimiseHighlight,
            semaphoreRim(Color::colorWithRed(0.197, 0.298, 0.139, 0.5), dark),
            plus,
            Color::colorWithRed(0.282, 0.569, 0.008)};
}

SemaphoreLook semaphoreInactiveLook()
{
    const Color base = semaphoreGray(0.565);
    const Color dark = semaphoreDark(base);
    const Gradient body(semaphoreGray(0.618), foundation::colorWithBrightnessComponent(base, 0.8));
    // The body gradient doubles as the lower glow. Without a symbol, the empty last colour is
    // never read.
    return {body,
            dark,
            body,
            {{9.02, 6.62}, 4.98, {9, 7.5}, 1.36},
            Rect(6.5, 11.5, 5, 4),
            semaphoreHighlightGradient(base, semaphoreGray(0.782, 0.864), 0.5),
            {{9, 15.55}, 3.98, {9.01, 13.99}, 0.59},
            semaphoreRim(semaphoreGray(0.298, 0.5), dark),
            std::nullopt,
            Color()};
}

void semaphoreRadial(Context& c, const BezierPath& clip, const Gradient& gradient, const SemaphoreCircles& circles)
{
    c.saveGState();
    c.clipToPath(clip);
    // The flags extend the end colours beyond both circles, so the gradient covers the whole clip
    // and only the clip bounds it. The saved state keeps that clip from narrowing later drawing.
    c.drawRadialGradient(gradient, circles.startCenter, circles.startRadius, circles.endCenter, circles.endRadius,
                         platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
    c.restoreGState();
}

void drawSemaphoreLook(const SemaphoreLook& look, bool isHover, bool isPressed)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    const Point centre = DLLooksmithTrafficLights::sphereCenter();
    // Only this circle and the rim follow the centre; the glow, highlight and symbols have fixed
    // coordinates and would not move with it.
    const BezierPath sphere = BezierPath::bezierPathWithOvalInRect(Rect(centre.x - 5.5, centre.y - 5.5, 11, 11));
    // The glossy sphere, casting its soft shadow as one layer.
    const Shadow outer(semaphoreGray(0.822, 0.43), {0.1, -1.1}, 1);
    c->saveGState();
    DLSetArtworkShadow(*c, outer);
    // Opened after the shadow is set, so the shadow falls from the finished sphere; otherwise the
    // fill, stroke and gradients would each cast their own.
    c->beginTransparencyLayer();
    DLFillWithGradient(sphere, look.bodyFill, -90);
    c->setStrokeColor(look.bodyStroke);
    c->setLineWidth(0.5);
    c->strokePath(sphere);
    semaphoreRadial(*c, BezierPath::bezierPathWithOvalInRect(Rect(5.5, 4.5, 7, 6)), look.lowerGlow,
                    look.lowerGlowCircles);
    semaphoreRadial(*c, BezierPath::bezierPathWithOvalInRect(look.highlightOval), look.highlight,
                    look.highlightCircles);
    semaphoreRadial(*c, sphere, look.rim, {centre, 3.22, centre, 5.51});
    c->endTransparencyLayer();
    c->restoreGState();

    if (isPressed) {
        c->saveGState();
        // Multiplying darkens the colours already drawn instead of covering them. The ring and
        // symbol come later and keep their full colour.
        c->setBlendMode(platform::BlendMode::Multiply);
        c->beginTransparencyLayer();
        c->setFillColor(Color::grayColor());
        c->fillPath(BezierPath::bezierPathWithOvalInRect(Rect(4, 5, 10, 10)));
        c->endTransparencyLayer();
        c->restoreGState();
    }

    c->setStrokeColor(Color::colorWithRed(0, 0, 0, 0.505));
    c->setLineWidth(1);
    // Centred on radius 5.5, the one-point line covers radii 5 to 6, over the body's thinner
    // stroke.
    c->strokePath(sphere);

    if (isHover && look.symbol) {
        const Shadow inner(Color::colorWithRed(0, 0, 0, 0.75), {0.1, -1.1}, 2);
        c->setFillColor(look.symbolColor);
        c->fillPath(*look.symbol);
        // Must follow the fill, which would otherwise paint over the shadow inside the symbol.
        DLDrawInnerShadow(*look.symbol, inner);
    }
    c->restoreGState();
}

} // namespace

void DLLooksmithTrafficLights::drawCloseSemaphoreWithIsHover(bool isHover, bool isPressed)
{
    drawSemaphoreLook(semaphoreCloseLook(), isHover, isPressed);
}

void DLLooksmithTrafficLights::drawHideSemaphoreWithIsHover(bool isHover, bool isPressed)
{
    drawSemaphoreLook(semaphoreHideLook(), isHover, isPressed);
}

void DLLooksmithTrafficLights::drawZoomSemaphoreWithIsHover(bool isHover, bool isPressed)
{
    drawSemaphoreLook(semaphoreZoomLook(), isHover, isPressed);
}

void DLLooksmithTrafficLights::drawInactiveSemaphore()
{
    drawSemaphoreLook(semaphoreInactiveLook(), false, false);
}
