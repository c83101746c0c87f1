/*
 * Creates cairo gradient patterns and keeps them per thread for reuse. A lookup goes by ramp
 * address, kind, geometry and options, then compares the ramp's values with a stored copy before
 * trusting the hit. The map owns one reference to each kept pattern, and each caller receives
 * another.
 */
#include "platform/GradientPatterns.h"

#include "platform/Context.h"

#include <cairo.h>

#include <functional>

namespace platform {

namespace {

bool sameRamp(const GradientRamp& a, const GradientRamp& b)
{
    if (!(a.first == b.first && a.last == b.last && a.lo == b.lo && a.hi == b.hi &&
          a.samples.size() == b.samples.size()))
        return false;
    for (size_t i = 0; i < a.samples.size(); ++i)
        if (!(a.samples[i].location == b.samples[i].location && a.samples[i].color == b.samples[i].color))
            return false;
    return true;
}

// A transparent stop before the first (after the last) turns the padding
// off on that side only.
void addStops(cairo_pattern_t* p, const GradientRamp& ramp, unsigned options)
{
    const RGBA& first = ramp.first;
    const RGBA& last = ramp.last;
    if (!(options & GradientDrawsBeforeStart))
        cairo_pattern_add_color_stop_rgba(p, 0, first.red, first.green, first.blue, 0);
    for (const GradientSample& s : ramp.samples)
        cairo_pattern_add_color_stop_rgba(p, s.location, s.color.red, s.color.green, s.color.blue, s.color.alpha);
    // Added after the samples: cairo keeps stops of equal offset in insertion order, so the last
    // colour holds up to hi and transparency follows.
    if (!(options & GradientDrawsAfterEnd))
        cairo_pattern_add_color_stop_rgba(p, ramp.hi, last.red, last.green, last.blue, 0);
}

} // namespace

GradientPatterns& GradientPatterns::onThisThread()
{
    // One map per thread needs no lock; its patterns are released when the thread ends.
    thread_local GradientPatterns patterns;
    return patterns;
}

size_t GradientPatterns::KeyHash::operator()(const Key& k) const
{
    size_t h = std::hash<const void*>()(k.ramp) ^ (size_t(k.kind) << 1) ^ (size_t(k.options) << 3);
    for (double v : k.geometry)
        h = h * 1000003u ^ std::hash<double>()(v == 0 ? 0.0 : v);
    // Zero and negative zero compare equal in Key, so both are hashed as 0.0.
    return h;
}

cairo_pattern_t* GradientPatterns::pattern(const GradientRamp& ramp, Kind kind, const std::array<double, 6>& geometry,
                                           unsigned options)
{
    const Key key{&ramp, kind, geometry, options};
    if (const auto found = m_kept.find(key); found != m_kept.end() && sameRamp(found->second.ramp, ramp))
        return cairo_pattern_reference(found->second.pattern);
    // A linear pattern ignores the last two numbers, yet they still count in the key; varying them
    // would miss the cache.
    cairo_pattern_t* p = kind == Linear
        ? cairo_pattern_create_linear(geometry[0], geometry[1], geometry[2], geometry[3])
        : cairo_pattern_create_radial(geometry[0], geometry[1], geometry[2], geometry[3], geometry[4], geometry[5]);
    addStops(p, ramp, options);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    // At 256 entries the whole map is dropped; patterns already handed out survive through their
    // callers' references.
    if (m_kept.size() >= kPatternsKept)
        clear();
    // Still present here means the address now holds a ramp with other values, so the stale
    // pattern is replaced.
    if (const auto found = m_kept.find(key); found != m_kept.end()) {
        cairo_pattern_destroy(found->second.pattern);
        found->second = Kept{ramp, cairo_pattern_reference(p)};
    } else {
        m_kept.emplace(key, Kept{ramp, cairo_pattern_reference(p)});
    }
    // The creation reference passes to the caller, who must destroy it.
    return p;
}

void GradientPatterns::clear()
{
    for (auto& [key, kept] : m_kept)
        cairo_pattern_destroy(kept.pattern);
    m_kept.clear();
}

} // namespace platform
