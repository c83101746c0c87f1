/*
 * Builds a gradient's sorted stops and reads colours from them. Construction converts every colour
 * into one space and sorts by location; interpolatedColorAtLocation() relies on both. srgbRamp()
 * samples that function once into a table held behind a shared pointer, so copies of a gradient
 * share one build and one result.
 */
#include "platform/Gradient.h"

#include "platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform {

namespace {

Color stopColorIn(const Color& c, ColorSpace space)
{
    if (std::optional<Color> converted = c.colorUsingColorSpace(space))
        return *converted;
    double clear[4] = {0, 0, 0, 0};
    return Color::colorWithColorSpace(space, clear);
}

} // namespace

// Held by pointer because a once_flag can be neither copied nor moved, while gradients are copied
// freely.
struct Gradient::RampCache {
    std::once_flag once;
    GradientRamp ramp;
};

Gradient::Gradient(const Color& startingColor, const Color& endingColor)
    : Gradient(std::vector<Color>{startingColor, endingColor}, std::vector<double>{0.0, 1.0})
{
}

Gradient::Gradient(const std::vector<Color>& colors, ColorSpace space) : Gradient(colors, {}, space) {}

Gradient::Gradient(const std::vector<Color>& colors, const std::vector<double>& locations, ColorSpace space)
    : m_space(space == ColorSpace::Pattern ? ColorSpace::GenericRGB : space)
{
    const size_t n = colors.size();
    // Too few locations discard all those given; surplus ones are ignored.
    const bool spread = locations.size() < n;
    m_stops.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        double loc;
        // Three colours land at 0, 0.5 and 1; a lone colour takes 0, avoiding 0/0.
        if (spread)
            loc = n == 1 ? 0.0 : double(i) / double(n - 1);
        else
            loc = std::isfinite(locations[i]) ? locations[i] : 0.0;
        m_stops.push_back({stopColorIn(colors[i], m_space), loc});
    }
    // Stable, so stops sharing a location keep their given order, which decides the two sides of a
    // hard edge. Non-finite locations were replaced above because a NaN would break the ordering.
    std::stable_sort(m_stops.begin(), m_stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.location < b.location; });
    if (!m_stops.empty())
        m_ramp = std::make_shared<RampCache>();
}

void Gradient::getColor(Color* color, double* location, int index) const
{
    DL_PRECONDITION(index >= 0 && index < numberOfColorStops());
    if (color)
        *color = m_stops[size_t(index)].color;
    if (location)
        *location = m_stops[size_t(index)].location;
}

Color Gradient::interpolatedColorAtLocation(double t) const
{
    if (m_stops.empty()) {
        double clear[4] = {0, 0, 0, 0};
        return Color::colorWithColorSpace(m_space, clear);
    }
    // Returning here for NaN and for anything before the first stop guarantees that the search
    // below never yields begin(), so the step back to the previous stop is valid.
    if (std::isnan(t) || t < m_stops.front().location)
        return m_stops.front().color;
    // The last stop at or before t: with equal locations the later one wins.
    auto after = std::upper_bound(m_stops.begin(), m_stops.end(), t,
                                  [](double v, const GradientStop& s) { return v < s.location; });
    if (after == m_stops.end())
        return m_stops.back().color;
    // With stops at 0, 0.5, 0.5 and 1 and t = 0.5, the search finds the fourth stop, so a is the
    // third and f is 0: the later colour of the edge.
    const GradientStop& a = *(after - 1);
    const GradientStop& b = *after;
    const double span = b.location - a.location;
    const double f = span > 0 ? (t - a.location) / span : 1.0;
    double ca[4], cb[4], out[4];
    a.color.getComponents(ca);
    b.color.getComponents(cb);
    const int count = a.color.numberOfComponents();
    for (int i = 0; i < count; ++i)
        out[i] = ca[i] + (cb[i] - ca[i]) * f;
    return Color::colorWithColorSpace(m_space, out);
}

// The reference points into the shared cache, so it stays valid only while some gradient holding
// that cache lives.
const GradientRamp& Gradient::srgbRamp() const
{
    static const GradientRamp none;
    if (!m_ramp)
        return none;
    // Built aside and moved in at the end: a build that throws leaves the
    // kept table empty for the next call to build whole.
    std::call_once(m_ramp->once, [this] {
        GradientRamp r;
        const auto keep = [&] { m_ramp->ramp = std::move(r); };
        const auto rgba = [](const Color& c) { return c.isPattern() ? RGBA{0, 0, 0, 0} : c.srgbComponents(); };
        r.first = rgba(m_stops.front().color);
        r.last = rgba(m_stops.back().color);
        r.lo = std::clamp(m_stops.front().location, 0.0, 1.0);
        r.hi = std::clamp(m_stops.back().location, 0.0, 1.0);
        // No width is left to sample: one stop gives one sample, while several stops at one
        // clamped location give two samples there, the first and last colours, forming a hard
        // edge.
        if (m_stops.size() == 1 || r.hi <= r.lo) {
            r.samples.push_back({r.lo, r.first});
            if (r.hi > r.lo || m_stops.size() > 1)
                r.samples.push_back({r.hi, r.last});
            keep();
            return;
        }
        // Straight-component interpolation in the gradient's own space,
        // sampled densely for a renderer that interpolates in sRGB.
        constexpr int kSamples = 64;
        r.samples.reserve(kSamples + 1);
        for (int i = 0; i <= kSamples; ++i) {
            // Both ends are included, making 65 samples: from 0.2 to 0.84 the step is 0.01, and i
            // = 32 gives 0.52.
            const double t = r.lo + (r.hi - r.lo) * i / kSamples;
            r.samples.push_back({t, rgba(interpolatedColorAtLocation(t))});
        }
        keep();
    });
    return m_ramp->ramp;
}

} // namespace platform
