#pragma once
// A colour gradient: colour stops at locations 0…1 in one colour space,
// interpolated component-wise in straight (not premultiplied) components.
//
// Stops are kept sorted by location; stops at the same location keep their
// given order and make a hard edge: below the location the ramp runs toward
// the earlier stop, from the location on the later stop wins. Before the
// first stop the first colour holds, after the last the last colour. No
// stops read as transparent everywhere, one stop as that solid colour.

#include "platform/Color.h"

#include <memory>
#include <vector>

namespace platform {

struct GradientStop {
    Color color;
    double location = 0;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// The ramp in sRGB components as a renderer that joins its samples linearly
// draws it: the end colours, the end stops' locations clamped to 0…1, and
// the samples between them (dense where the ramp runs between two stops in
// the gradient's own space, so the straight-component path is kept).
struct GradientSample {
    double location = 0;
    RGBA color;
};
struct GradientRamp {
    RGBA first, last;
    double lo = 0, hi = 0;
    std::vector<GradientSample> samples;
};

class Gradient {
public:
    // Two stops at 0 and 1 in GenericRGB, as the platform's start/end form.
    Gradient(const Color& startingColor, const Color& endingColor);
    // Stops at `locations` (non-finite locations read as 0); when the
    // locations are fewer than the colours, the colours are spread evenly
    // from 0 to 1 instead. Every stop colour is converted into `space`; a
    // colour that cannot be converted (a pattern) becomes transparent black.
    // A Pattern space is replaced by GenericRGB.
    Gradient(const std::vector<Color>& colors, const std::vector<double>& locations,
             ColorSpace space = ColorSpace::GenericRGB);
    // Colours spread evenly from 0 to 1.
    explicit Gradient(const std::vector<Color>& colors, ColorSpace space = ColorSpace::GenericRGB);
    Gradient() = default; // no stops

    ColorSpace colorSpace() const { return m_space; }
    int numberOfColorStops() const { return int(m_stops.size()); }
    // Index 0…numberOfColorStops()−1 (precondition).
    void getColor(Color* color, double* location, int index) const;
    const std::vector<GradientStop>& stops() const { return m_stops; }

    // The colour at location t, in the gradient's colour space.
    Color interpolatedColorAtLocation(double t) const;

    // Built once, on first use, and shared by copies: the stops never change
    // after construction, and assigning another gradient brings its own ramp.
    // Safe to call from several threads at once.
    const GradientRamp& srgbRamp() const;

    friend bool operator==(const Gradient& a, const Gradient& b)
    {
        return a.m_space == b.m_space && a.m_stops == b.m_stops;
    }

private:
    struct RampCache;
    ColorSpace m_space = ColorSpace::GenericRGB;
    std::vector<GradientStop> m_stops;
    std::shared_ptr<RampCache> m_ramp; // null without stops
};

} // namespace platform
