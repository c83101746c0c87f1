#pragma once
// Internal to the text layer: the calling thread's Pango objects. Pango's font
// maps and fonts are not thread-safe, so every thread lays out and draws text
// with its own font map and context, made on first use and freed when the
// thread ends. Include only from .cpp files of the platform layer.

#include <pango/pangocairo.h>

#include <QString>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
class Font;

namespace textpango {

// The Pango objects of one thread: unhinted, fractional glyph positions,
// language "en" so layout does not follow the process locale. Objects made
// from it must be released on its thread: release() defers the unref when
// called from another thread until the owner next does text work (or ends).
class ThreadText {
public:
    ThreadText();
    ~ThreadText();
    PangoFontMap* fontMap() const { return m_map; }
    PangoContext* context() const { return m_context; }
    bool isCurrentThread() const;
    void release(gpointer object);
    void drain();

private:
    PangoFontMap* m_map;
    PangoContext* m_context;
    std::thread::id m_thread;
    std::mutex m_mutex;
    std::vector<gpointer> m_pending;
};

// The calling thread's text objects (made on first use; pending releases drained).
std::shared_ptr<ThreadText> currentThreadText();

// A new description for the font (the default font for a null font); free it
// with pango_font_description_free.
PangoFontDescription* newDescription(const Font& font);

// Font options used for every text operation (no hinting, no metric hinting).
const cairo_font_options_t* fontOptions();

QByteArray utf8(const QString& s);

} // namespace textpango
} // namespace platform
