#include "platform/TextPango.h"

#include "platform/Font.h"
#include "platform/FontSubstitutes.h"

#include <QHash>

namespace platform::textpango {

const cairo_font_options_t* fontOptions()
{
    // Layout must not depend on the device: no hinting of outlines or metrics.
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        return o;
    }();
    return options;
}

ThreadText::ThreadText()
    // The substitutes are in fontconfig's configuration before the map reads it.
    : m_map((installFontSubstitutes(), pango_cairo_font_map_new())), m_thread(std::this_thread::get_id())
{
    m_context = pango_font_map_create_context(m_map);
    pango_cairo_context_set_font_options(m_context, fontOptions());
    pango_cairo_context_set_resolution(m_context, 72);
    pango_context_set_round_glyph_positions(m_context, FALSE);
    pango_context_set_language(m_context, pango_language_from_string("en"));
    pango_context_set_base_dir(m_context, PANGO_DIRECTION_LTR);
}

ThreadText::~ThreadText()
{
    // Only reached when no other thread holds this any more.
    for (gpointer p : m_pending)
        g_object_unref(p);
    g_object_unref(m_context);
    g_object_unref(m_map);
}

bool ThreadText::isCurrentThread() const { return std::this_thread::get_id() == m_thread; }

void ThreadText::release(gpointer object)
{
    if (!object)
        return;
    if (isCurrentThread()) {
        g_object_unref(object);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.push_back(object);
}

void ThreadText::drain()
{
    std::vector<gpointer> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pending.empty())
            return;
        pending.swap(m_pending);
    }
    for (gpointer p : pending)
        g_object_unref(p);
}

std::shared_ptr<ThreadText> currentThreadText()
{
    thread_local std::shared_ptr<ThreadText> text = std::make_shared<ThreadText>();
    text->drain();
    return text;
}

namespace {

// Parsing a face's description string is a fair part of laying out a short
// text (every layout asks for one per run); each thread keeps the parsed
// descriptions of the faces it used, and hands out copies. Bounded: emptied
// when full.
class ParsedDescriptions {
public:
    ~ParsedDescriptions() { clear(); }

    const PangoFontDescription* find(const QString& description)
    {
        const auto found = m_parsed.constFind(description);
        if (found != m_parsed.cend())
            return *found;
        if (m_parsed.size() >= 1024)
            clear();
        PangoFontDescription* parsed = pango_font_description_from_string(description.toUtf8().constData());
        m_parsed.insert(description, parsed);
        return parsed;
    }

private:
    void clear()
    {
        for (PangoFontDescription* d : std::as_const(m_parsed))
            pango_font_description_free(d);
        m_parsed.clear();
    }

    QHash<QString, PangoFontDescription*> m_parsed;
};

const PangoFontDescription* parsedDescription(const QString& description)
{
    thread_local ParsedDescriptions descriptions;
    return descriptions.find(description);
}

} // namespace

PangoFontDescription* newDescription(const Font& font)
{
    const Font f = font.isNull() ? Font::defaultFont() : font;
    PangoFontDescription* d = nullptr;
    if (f.isNull()) {
        d = pango_font_description_from_string("Sans");
        pango_font_description_set_absolute_size(d, 12 * PANGO_SCALE);
        return d;
    }
    d = pango_font_description_copy(parsedDescription(f.face()->description));
    pango_font_description_set_absolute_size(d, f.pointSize() * PANGO_SCALE);
    return d;
}

QByteArray utf8(const QString& s) { return s.toUtf8(); }

} // namespace platform::textpango
