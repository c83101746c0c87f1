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
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

struct ScanCrossing {
    double x;
    size_t which; // index of the path
};

// Calls `edge(a, b)` for every edge of the flattened path, closing
// edges included, in the path's order.
template <class Edge>
void forEachFlatEdge(const platform::BezierPath& flat, Edge&& edge)
{
    platform::Point start{}, cur{};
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
// inside path i), over 4000 scan lines across their united bounds. Each
// edge is met once and hands its crossings to the lines its height spans
// (a line at y is crossed when exactly one end lies at or below y), so the
// cost follows the edges and crossings rather than lines times edges.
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
    const double minY = bounds.minY();
    auto lineY = [&](int k) { return minY + (k + 0.5) * dy; };
    // The first and last line an edge between these heights may cross, one
    // line wider each way than the arithmetic says; the exact test decides.
    auto lineRange = [&](double low, double high) -> std::pair<int, int> {
        if (!(dy > 0) || !std::isfinite(dy) || !std::isfinite(low) || !std::isfinite(high))
            return {0, lines - 1};
        const double first = std::floor((low - minY) / dy - 0.5) - 1;
        const double last = std::ceil((high - minY) / dy - 0.5) + 1;
        return {int(std::clamp(first, 0.0, double(lines - 1))), int(std::clamp(last, 0.0, double(lines - 1)))};
    };
    std::vector<std::vector<ScanCrossing>> crossingsOfLine(lines);
    for (size_t i = 0; i < flat.size(); ++i)
        forEachFlatEdge(flat[i], [&](platform::Point a, platform::Point b) {
            const auto [first, last] = lineRange(std::min(a.y, b.y), std::max(a.y, b.y));
            for (int k = first; k <= last; ++k) {
                const double y = lineY(k);
                if ((a.y <= y) != (b.y <= y))
                    crossingsOfLine[size_t(k)].push_back(ScanCrossing{a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), i});
            }
        });
    double area = 0;
    for (std::vector<ScanCrossing>& crossings : crossingsOfLine) {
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
