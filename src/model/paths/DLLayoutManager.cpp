/*
 * Turns glyphs into vector outlines with Pango and cairo and appends them to one collecting path.
 * showCGGlyphs() asks outlineOfGlyph() for each glyph, which takes a scaled font from the calling
 * thread's own font map and reads the outline back from a cairo context. drawGlyphs() takes
 * finished outlines from a text layout instead. Both do nothing while no collecting path is set.
 */
#include "model/paths/DLLayoutManager.h"

#include "platform/AffineTransform.h"
#include "platform/CairoPath.h"
#include "platform/FontSubstitutes.h"
#include "platform/TextLayout.h"

#include <pango/pangocairo.h>

using platform::AffineTransform;
using platform::BezierPath;
using platform::Point;

namespace {

// Pango's font maps are not thread-safe: each thread keeps its own, with the
// text layer's unhinted settings so outlines are the font's own.
class GlyphFonts {
public:
    GlyphFonts()
        // The substitutes are in fontconfig's configuration before the map reads it.
        : m_map((platform::installFontSubstitutes(), pango_cairo_font_map_new())), m_context(pango_font_map_create_context(m_map)),
          m_options(cairo_font_options_create())
    {
        cairo_font_options_set_hint_style(m_options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(m_options, CAIRO_HINT_METRICS_OFF);
        // Pango copies the options here, so they have to be complete before this call.
        pango_cairo_context_set_font_options(m_context, m_options);
    }
    ~GlyphFonts()
    {
        cairo_font_options_destroy(m_options);
        g_object_unref(m_context);
        g_object_unref(m_map);
    }
    // A copy would make two destructors release the same map, context and options.
    GlyphFonts(const GlyphFonts&) = delete;
    GlyphFonts& operator=(const GlyphFonts&) = delete;

    // The font's scaled font, owned by Pango's font (kept alive by the map).
    cairo_scaled_font_t* scaledFont(const platform::Font& font)
    {
        const QByteArray text = font.pangoDescription().toUtf8();
        PangoFontDescription* description = pango_font_description_from_string(text.constData());
        PangoFont* pangoFont = pango_font_map_load_font(m_map, m_context, description);
        pango_font_description_free(description);
        if (!pangoFont)
            return nullptr;
        cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(pangoFont));
        // The scaled font is only borrowed from the Pango font, so it needs its own reference
        // before that font is released. outlineOfGlyph() gives the reference back.
        if (scaled)
            cairo_scaled_font_reference(scaled);
        g_object_unref(pangoFont);
        return scaled;
    }

private:
    // Members are initialised in declaration order, and m_context is created from m_map, so the
    // map must stay first.
    PangoFontMap* m_map;
    PangoContext* m_context;
    cairo_font_options_t* m_options;
};

GlyphFonts& threadGlyphFonts()
{
    // Built at a thread's first call and destroyed when that thread ends; the reference must not
    // be handed to another thread.
    thread_local GlyphFonts fonts;
    return fonts;
}

} // namespace

std::shared_ptr<DLLayoutManager> DLLayoutManager::layoutManager()
{
    auto manager = std::make_shared<DLLayoutManager>();
    // A manager constructed directly has no path and collects nothing, so an empty one is put in
    // place here.
    manager->m_glyphsPath = BezierPath();
    return manager;
}

BezierPath DLLayoutManager::outlineOfGlyph(Glyph glyph, const platform::Font& font)
{
    cairo_scaled_font_t* scaled = threadGlyphFonts().scaledFont(font);
    if (!scaled)
        return {};
    // cairo needs a target surface for a context; nothing is painted on it, so one pixel is
    // enough.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_set_scaled_font(cr, scaled);
    const cairo_glyph_t g{glyph, 0, 0};
    cairo_glyph_path(cr, &g, 1);
    cairo_path_t* path = cairo_copy_path(cr);
    BezierPath outline = platform::fromCairoPath(path);
    cairo_path_destroy(path);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_scaled_font_destroy(scaled);
    // cairo hands outlines over y-down; font space is y-up.
    outline.transformUsingAffineTransform(AffineTransform::scaling(1, -1));
    return outline;
}

void DLLayoutManager::showCGGlyphs(const Glyph* glyphs, const Point* positions, size_t count,
                                   const platform::Font& font)
{
    if (!m_glyphsPath || count == 0)
        return;
    for (size_t k = 0; k < count; ++k) {
        BezierPath glyphPath;
        // A glyph without outline still leaves this move, which the transform below takes to the
        // glyph's position.
        glyphPath.moveToPoint({0, 0});
        glyphPath.appendBezierPath(outlineOfGlyph(glyphs[k], font));
        // First mirror at the baseline, then move to the glyph's position.
        glyphPath.transformUsingAffineTransform(AffineTransform::concat(
            AffineTransform::scaling(1, -1), AffineTransform::translation(positions[k].x, positions[k].y)));
        // Example: an outline point (3, 7) of a glyph at (100, 50) is mirrored to (3, -7) and
        // lands at (103, 43).
        m_glyphsPath->appendBezierPath(glyphPath);
    }
}

void DLLayoutManager::drawGlyphs(const platform::TextLayout& layout, Point origin)
{
    if (!m_glyphsPath)
        return;
    m_glyphsPath->appendBezierPath(layout.glyphOutlines(origin, true));
}
