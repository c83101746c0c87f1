#pragma once
// The finishes the toolbar icons of both appearances are built from, made
// from the caller's item colours on each call: the item and silver
// gradients, the edge shadow (a hard black drop 1 point down), the top
// highlight (a soft white inner shadow along the top edge), "raised" (both),
// the soft drop shadows, the item outline of the light icons, and the menu
// marker of the pull-down buttons. Shadows are multiplied by `scale`, the
// frame variants' shadow scale (1 in fixed drawings).

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"

#include <functional>
#include <initializer_list>

class DLToolbarFinishes {
public:
    DLToolbarFinishes(const platform::Color& item, const platform::Color& secondary, double scale = 1);

    static platform::Color highlighted(const platform::Color& color, double level);
    static platform::Color shadowed(const platform::Color& color, double level);
    static platform::Shadow shadowOf(const platform::Color& color, double dx, double dy, double blur);
    // Black, 1 point right and down, blur 2: alpha 0.49 and the darker 0.53.
    static platform::Shadow softShadow();
    static platform::Shadow darkerSoftShadow();

    const platform::Color& item() const { return m_item; }
    const platform::Gradient& itemGradient() const { return m_itemGradient; }
    const platform::Gradient& silverGradient() const { return m_silverGradient; }
    const platform::Shadow& edgeShadow() const { return m_edgeShadow; }
    const platform::Shadow& topHighlight() const { return m_topHighlight; }
    // The light icons' rim: the item colour shadowed by 0.5.
    const platform::Color& outlineColor() const { return m_outlineColor; }
    double scale() const { return m_scale; }

    // A gradient fill: item colour (first stop) at the top at −90, at the
    // bottom at +90.
    void fill(const platform::BezierPath& path, const platform::Gradient& gradient, double angle = -90) const;
    // A gradient fill under an outer shadow, inside a transparency layer so
    // the shadow falls from the whole fill.
    void fillWithShadow(const platform::BezierPath& path, const platform::Gradient& gradient,
                        const platform::Shadow& shadow, double angle = -90) const;
    // A solid fill under an outer shadow, without a layer.
    void fillSolidWithShadow(const platform::BezierPath& path, const platform::Color& color,
                             const platform::Shadow& shadow) const;
    // A solid stroke under an outer shadow, without a layer.
    void strokeWithShadow(const platform::BezierPath& path, const platform::Color& color, double width,
                          const platform::Shadow& shadow) const;
    // The top highlight as the path's inner shadow.
    void highlight(const platform::BezierPath& path) const;
    // Filled with the edge shadow, then the top highlight.
    void raised(const platform::BezierPath& path, const platform::Gradient& gradient, double angle = -90) const;
    void raisedSolid(const platform::BezierPath& path, const platform::Color& color) const;
    // The light icons' item outline: the path stroked 1 point in the outline colour.
    void outline(const platform::BezierPath& path) const;
    // Their grey outline of silver and metal parts: 1 point of RGB 0.504.
    static platform::Color greyOutlineColor();
    static void greyOutline(const platform::BezierPath& path);
    // A coloured part of a light icon: the item gradient, the top highlight
    // when asked, the item outline.
    void itemPart(const platform::BezierPath& path, bool highlighted = true, double angle = -90) const;
    // A silver part of a light icon: the silver gradient, the top highlight,
    // the grey outline.
    void silverPart(const platform::BezierPath& path) const;

private:
    platform::Color m_item;
    platform::Gradient m_itemGradient;
    platform::Gradient m_silverGradient;
    platform::Shadow m_edgeShadow;
    platform::Shadow m_topHighlight;
    platform::Color m_outlineColor;
    double m_scale;
};

// A fixed drawing: its finishes at the nominal shadow size, in a saved state.
template <typename Body>
void DLDrawToolbarFixed(const platform::Color& item, const platform::Color& secondary, Body body)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    context->saveGState();
    const DLToolbarFinishes finishes(item, secondary);
    body(finishes);
    context->restoreGState();
}

// The pull-down marker: a triangle pointing down, base (x, 4)–(x + 7, 4),
// apex (x + 3.5, 0); white on the dark toolbar, dark grey on the light one.
void DLDrawToolbarMenuMarker(double x, const platform::Color& color = platform::Color::whiteColor());

// Paths the icons share.
platform::BezierPath DLToolbarRect(double x, double y, double w, double h);
// Even-odd: the first subpath less the others that lie inside it.
platform::BezierPath DLToolbarCutOut(const platform::BezierPath& outline,
                                     std::initializer_list<platform::BezierPath> holes);
// A star or regular polygon around `centre`, a point up: `points` outer
// corners at radius `outer`, alternating with inner ones at `inner` (none
// when inner ≤ 0).
platform::BezierPath DLToolbarStarPath(platform::Point centre, int points, double outer, double inner);
// A plus sign centred at the point: arms `half` long each way, `thick` wide.
platform::BezierPath DLToolbarPlus(platform::Point centre, double half, double thick);
// The frame tool's dotted border: seven 2-point squares a side of
// (3, 3)–(29, 29), 4 points apart, corners shared.
platform::BezierPath DLToolbarFrameDots();
// A double-headed arrow through `centre` from lower left to upper right,
// each tip `tipOffset` points from the centre along both axes.
platform::BezierPath DLToolbarDiagonalArrow(platform::Point centre, double tipOffset);
// The symbol tool's three chasing arrows around `centre`.
platform::BezierPath DLToolbarChasingArrows(platform::Point centre);
// The group box: a 1-point frame of (4, 4)–(28, 28) joined to a ring handle
// at each corner whose hole stays open.
platform::BezierPath DLToolbarGroupBox();
// The group box dissolved: the four sides as 1-point lines between the
// corners and the corner rings stroked 1.5 points, all in `color`.
void DLDrawToolbarDissolvedGroupBox(const platform::Color& color);
// A capital A with its counter cut out, from x 5 to 28 and y `bottom` to `top`.
platform::BezierPath DLToolbarLetterA(double bottom, double top);
// A round speech bubble with its tail reaching `tail` at the lower left.
platform::BezierPath DLToolbarSpeechBubble(platform::Point centre, double radius, platform::Point tail);
// Strokes or fills in a plain colour, in a saved state.
void DLToolbarStroke(const platform::BezierPath& path, const platform::Color& color, double width = 1,
                     platform::LineCapStyle cap = platform::LineCapStyle::Butt);
void DLToolbarFillSolid(const platform::BezierPath& path, const platform::Color& color);
// Draws inside a transparency layer composited at `alpha`.
void DLToolbarInLayer(double alpha, const std::function<void()>& draw);
