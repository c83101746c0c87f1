#pragma once
// An independent area of paths combined by any rule, exact along x on many
// scan lines. Each path is flattened finely; on every scan line the
// crossings of its edges give the runs where it is filled (even-odd, as the
// polygon clipper reads polygons), and the rule decides run by run from
// which paths cover it. Nothing of the clipper or of the curve restoration
// is used, so boolean results can be checked against it.

#include "platform/BezierPath.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace testsupport {

struct ScanCrossing {
    double x;
    size_t which; // index of the path
};

inline void addScanCrossings(const platform::BezierPath& flat, size_t which, double y, std::vector<ScanCrossing>& out)
{
    platform::Point start{}, cur{};
    auto edge = [&](platform::Point a, platform::Point b) {
        if ((a.y <= y) != (b.y <= y))
            out.push_back(ScanCrossing{a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), which});
    };
    for (const platform::PathElement& e : flat.elements()) {
        if (e.type == platform::PathElementType::MoveTo) {
            edge(cur, start);
            start = cur = e.points[0];
        } else {
            edge(cur, e.points[0]);
            cur = e.points[0];
        }
    }
    edge(cur, start);
}

// The area where `rule` holds for the coverage of the paths (covered[i]:
// inside path i), over 4000 scan lines across their united bounds.
inline double areaOfPathsByRule(const std::vector<platform::BezierPath>& paths,
                                const std::function<bool(const std::vector<bool>& covered)>& rule)
{
    std::vector<platform::BezierPath> flat;
    platform::Rect bounds;
    for (const auto& path : paths) {
        flat.push_back(path.flattened(0.001));
        bounds = flat.size() == 1 ? flat.back().bounds() : bounds.united(flat.back().bounds());
    }
    const int lines = 4000;
    const double dy = bounds.height() / lines;
    double area = 0;
    for (int k = 0; k < lines; ++k) {
        const double y = bounds.minY() + (k + 0.5) * dy;
        std::vector<ScanCrossing> crossings;
        for (size_t i = 0; i < flat.size(); ++i)
            addScanCrossings(flat[i], i, y, crossings);
        std::sort(crossings.begin(), crossings.end(),
                  [](const ScanCrossing& p, const ScanCrossing& q) { return p.x < q.x; });
        std::vector<bool> in(flat.size(), false);
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            in[crossings[i].which] = !in[crossings[i].which];
            if (rule(in))
                area += (crossings[i + 1].x - crossings[i].x) * dy;
        }
    }
    return area;
}

// The area of `a` combined with `b` (none: `a` alone) by the rule.
inline double areaOfOperation(const platform::BezierPath& a, const platform::BezierPath* b,
                              const std::function<bool(bool, bool)>& op)
{
    std::vector<platform::BezierPath> paths{a};
    if (b)
        paths.push_back(*b);
    return areaOfPathsByRule(paths, [&op](const std::vector<bool>& in) { return op(in[0], in.size() > 1 && in[1]); });
}

inline double areaOf(const platform::BezierPath& path)
{
    return areaOfOperation(path, nullptr, [](bool inA, bool) { return inA; });
}

} // namespace testsupport
