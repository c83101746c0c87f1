#pragma once
// The finishes every dark toolbar icon is built from, made from the caller's
// item colours on each call: the item and silver gradients, the edge shadow
// (a hard black drop 1 point down), the top highlight (a soft white inner
// shadow along the top edge), "raised" (both), and the menu marker of the
// pull-down buttons. Shadows are multiplied by `scale`, the frame variants'
// shadow scale (1 in fixed drawings).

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

    const platform::Color& item() const { return m_item; }
    const platform::Gradient& itemGradient() const { return m_itemGradient; }
    const platform::Gradient& silverGradient() const { return m_silverGradient; }
    const platform::Shadow& edgeShadow() const { return m_edgeShadow; }
    const platform::Shadow& topHighlight() const { return m_topHighlight; }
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

private:
    platform::Color m_item;
    platform::Gradient m_itemGradient;
    platform::Gradient m_silverGradient;
    platform::Shadow m_edgeShadow;
    platform::Shadow m_topHighlight;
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

// The pull-down marker: a white triangle pointing down, base (x, 4)–(x + 7, 4),
// apex (x + 3.5, 0).
void DLDrawToolbarMenuMarker(double x);

// Paths the icons share.
// Even-odd: the first subpath less the others that lie inside it.
platform::BezierPath DLToolbarCutOut(const platform::BezierPath& outline,
                                     std::initializer_list<platform::BezierPath> holes);
// A star or regular polygon around `centre`, a point up: `points` outer
// corners at radius `outer`, alternating with inner ones at `inner` (none
// when inner ≤ 0).
platform::BezierPath DLToolbarStarPath(platform::Point centre, int points, double outer, double inner);
// Strokes or fills in a plain colour, in a saved state.
void DLToolbarStroke(const platform::BezierPath& path, const platform::Color& color, double width = 1,
                     platform::LineCapStyle cap = platform::LineCapStyle::Butt);
void DLToolbarFillSolid(const platform::BezierPath& path, const platform::Color& color);
// Draws inside a transparency layer composited at `alpha`.
void DLToolbarInLayer(double alpha, const std::function<void()>& draw);
