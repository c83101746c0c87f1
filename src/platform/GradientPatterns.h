#pragma once
// A gradient's cairo pattern, made from its ramp and geometry: cairo takes
// the stops one at a time, each into its sorted array, and tiles draw a
// snapshot's gradient with the same ramp and geometry again and again, so
// each drawing thread keeps the patterns it made lately (a kept pattern is
// never changed, and the source made from it is the one a new pattern would
// give). A ramp is known by its address while its gradient lives; a later
// ramp at the same address is told apart by its values.

#include "platform/Gradient.h"

#include <array>
#include <cstddef>
#include <unordered_map>

typedef struct _cairo_pattern cairo_pattern_t;

namespace platform {

class GradientPatterns {
public:
    enum Kind { Linear, Radial };
    // The calling thread's patterns.
    static GradientPatterns& onThisThread();

    GradientPatterns() = default;
    GradientPatterns(const GradientPatterns&) = delete;
    GradientPatterns& operator=(const GradientPatterns&) = delete;
    ~GradientPatterns() { clear(); }

    // A new reference to the pattern for the ramp drawn with the geometry
    // (linear: start and end points; radial: centres and radii) and options
    // (GradientDrawsBeforeStart, GradientDrawsAfterEnd), padded.
    cairo_pattern_t* pattern(const GradientRamp& ramp, Kind kind, const std::array<double, 6>& geometry,
                             unsigned options);
    size_t count() const { return m_kept.size(); }
    void clear();

private:
    static constexpr size_t kPatternsKept = 256;
    struct Key {
        const GradientRamp* ramp;
        Kind kind;
        std::array<double, 6> geometry;
        unsigned options;
        bool operator==(const Key& o) const
        {
            return ramp == o.ramp && kind == o.kind && geometry == o.geometry && options == o.options;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Kept {
        GradientRamp ramp;
        cairo_pattern_t* pattern;
    };
    std::unordered_map<Key, Kept, KeyHash> m_kept;
};

} // namespace platform
