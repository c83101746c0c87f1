#include "foundation/IosRoundedRect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace platform;
using namespace foundation;

namespace {

using AddFn = void (*)(BezierPath&, const Rect&, double, bool, bool, bool, bool);

struct Variant {
    const char* name;
    AddFn add;
    int baseElements;    // move-to and line-tos of the outline without rounded corners
    int roundedElements; // all four corners rounded, close-path included
};

const Variant kVariants[] = {
    {"1", addIosRoundedRect1, 5, 22},
    {"2a", addIosRoundedRect2a, 7, 24},
    {"2b", addIosRoundedRect2b, 7, 23},
    {"3a", addIosRoundedRect3a, 7, 26},
    {"3b", addIosRoundedRect3b, 5, 26},
};

BezierPath variantPath(const Variant& v, const Rect& rect, double radius, bool tr, bool br, bool bl, bool tl)
{
    BezierPath p;
    v.add(p, rect, radius, tr, br, bl, tl);
    return p;
}

void expectPointNear(Point p, Point q, double tol = 1e-9)
{
    EXPECT_NEAR(p.x, q.x, tol);
    EXPECT_NEAR(p.y, q.y, tol);
}

// Shoelace area of an outline made only of lines.
double polygonArea(const BezierPath& p)
{
    double area = 0;
    Point prev = p.element(0).points[0];
    for (const PathElement& e : p.elements()) {
        area += prev.x * e.endPoint().y - e.endPoint().x * prev.y;
        prev = e.endPoint();
    }
    return std::fabs(area) / 2;
}

} // namespace

TEST(IosRoundedRect, SizeClassChoosesTheVariant)
{
    struct Case {
        Rect rect;
        double radius;
        int variant; // index in kVariants
    };
    const Case cases[] = {
        {Rect(0, 0, 100, 100), 10, 0},
        {Rect(0, 0, 100, 20), 10, 1},
        {Rect(0, 0, 20, 100), 10, 2},
        {Rect(0, 0, 20, 25), 10, 3},
        {Rect(0, 0, 20, 20), 10, 4},
        {Rect(0, 0, 25, 20), 10, 4},
        {Rect(5, 7, 30, 30), 0, 0}, // radius 0: every positive rect is variant 1
    };
    for (const Case& c : cases) {
        const Variant& v = kVariants[c.variant];
        EXPECT_EQ(bezierPathWithIosRoundedRect(c.rect, c.radius, true, true, true, true),
                  variantPath(v, c.rect, c.radius, true, true, true, true))
            << "variant " << v.name << " for " << c.rect.size.width << " × " << c.rect.size.height;
        EXPECT_EQ(bezierPathWithIosRoundedRect(c.rect, c.radius), bezierPathWithIosRoundedRect(c.rect, c.radius, true, true, true, true));
    }
}

TEST(IosRoundedRect, ElementCountsPerVariantAndCorner)
{
    const Rect rect(0, 0, 40, 30);
    for (const Variant& v : kVariants) {
        const BezierPath all = variantPath(v, rect, 10, true, true, true, true);
        EXPECT_EQ(all.elementCount(), v.roundedElements) << v.name;
        EXPECT_EQ(all.elementAtIndex(0), PathElementType::MoveTo) << v.name;
        EXPECT_EQ(all.elementAtIndex(all.elementCount() - 1), PathElementType::ClosePath) << v.name;
        const BezierPath none = variantPath(v, rect, 10, false, false, false, false);
        EXPECT_EQ(none.elementCount(), v.baseElements + 1) << v.name;
        // Corners are independent: rounding one adds its block's length less one.
        int added = 0;
        for (int corner = 0; corner < 4; ++corner) {
            const bool f[4] = {corner == 0, corner == 1, corner == 2, corner == 3};
            added += variantPath(v, rect, 10, f[0], f[1], f[2], f[3]).elementCount() - none.elementCount();
        }
        EXPECT_EQ(none.elementCount() + added, all.elementCount()) << v.name;
    }
}

TEST(IosRoundedRect, PlainOutlinesAreTheRect)
{
    const Rect rect(3, 4, 40, 30);
    for (const Variant& v : kVariants) {
        const BezierPath none = variantPath(v, rect, 10, false, false, false, false);
        for (const PathElement& e : none.elements())
            EXPECT_NE(e.type, PathElementType::CurveTo) << v.name;
        const Rect b = none.bounds();
        EXPECT_EQ(b, rect) << v.name;
        EXPECT_NEAR(polygonArea(none), 40 * 30, 1e-9) << v.name;
    }
}

TEST(IosRoundedRect, VariantOnePoints)
{
    // 100 × 100, radius 10: s = 10.
    const BezierPath p = bezierPathWithIosRoundedRect(Rect(0, 0, 100, 100), 10);
    expectPointNear(p.element(0).points[0], {15.2866483, 100});
    expectPointNear(p.element(1).points[0], {100 - 15.2866471, 100});
    const PathElement& curve = p.element(2);
    ASSERT_EQ(curve.type, PathElementType::CurveTo);
    expectPointNear(curve.points[2], {100 - 6.6993427, 100 - 0.65496});
    expectPointNear(curve.points[0], {100 - 10.8849323, 100});
    expectPointNear(curve.points[1], {100 - 8.6840689, 100});
    expectPointNear(p.element(5).points[2], {100, 100 - 15.2866483});
    // The bottom-left block ends its run up the left side at minY + 1.52866471s.
    expectPointNear(p.element(15).points[2], {0, 15.2866471});
    // The outline closes back at the start: the last curve ends there.
    expectPointNear(p.element(20).points[2], {15.2866483, 100});
}

TEST(IosRoundedRect, ClampedAndUnclampedRadius)
{
    // 100 × 20, radius 10 → variant 2a with s = 20 · 0.5 / 1.52866483.
    const double s = 20 * 0.5 / 1.52866483;
    EXPECT_NEAR(s, 6.541656, 1e-6);
    const BezierPath p = bezierPathWithIosRoundedRect(Rect(0, 0, 100, 20), 10);
    expectPointNear(p.element(0).points[0], {2.00593972 * s, 20});
    // Its top-right corner starts at a distance of the unclamped radius.
    expectPointNear(p.element(1).points[0], {100 - 1.52866483 * 10, 20});
    expectPointNear(p.element(2).points[2], {100 - 0.99544263 * s, 20 - 0.10012127 * s});
}

TEST(IosRoundedRect, ZeroRadiusCollapsesOntoTheCorners)
{
    const Rect rect(0, 0, 30, 20);
    const BezierPath p = bezierPathWithIosRoundedRect(rect, 0);
    EXPECT_EQ(p.elementCount(), 22);
    for (const PathElement& e : p.elements())
        for (int i = 0; i < associatedPointCount(e.type); ++i) {
            const Point q = e.points[i];
            EXPECT_TRUE((q.x == 0 || q.x == 30) && (q.y == 0 || q.y == 20)) << q.x << ", " << q.y;
        }
    EXPECT_EQ(p.bounds(), rect);
}

TEST(IosRoundedRect, AppendsToAnExistingPath)
{
    BezierPath p = BezierPath::bezierPathWithRect(Rect(0, 0, 5, 5));
    addIosRoundedRect(p, Rect(10, 10, 100, 100), 10, true, false, true, false);
    EXPECT_EQ(p.elementAtIndex(5), PathElementType::MoveTo);
    EXPECT_EQ(p.elementCount(), 5 + 5 - 2 + 10 + 1);
}

namespace {

// The drawn pieces of an outline as cubic segments (lines with their
// control points on the line), without zero-length pieces.
struct Piece {
    Point p0, p1, p2, p3;
};

std::vector<Piece> pieces(const BezierPath& path)
{
    std::vector<Piece> out;
    Point pen{}, start{};
    const auto add = [&](Point a, Point b, Point c, Point d) {
        if (std::hypot(d.x - a.x, d.y - a.y) + std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - a.x, c.y - a.y)
            > 1e-12)
            out.push_back({a, b, c, d});
    };
    for (const PathElement& e : path.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo: pen = start = e.points[0]; break;
        case PathElementType::LineTo: add(pen, pen, e.points[0], e.points[0]); pen = e.points[0]; break;
        case PathElementType::CurveTo: add(pen, e.points[0], e.points[1], e.points[2]); pen = e.points[2]; break;
        case PathElementType::ClosePath: add(pen, pen, start, start); pen = start; break;
        }
    }
    return out;
}

Point at(const Piece& c, double t)
{
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c.p0.x + b * c.p1.x + d * c.p2.x + e * c.p3.x, a * c.p0.y + b * c.p1.y + d * c.p2.y + e * c.p3.y};
}

// Unit tangent leaving (start) or entering (end) a piece.
Point direction(Point from, Point to)
{
    const double n = std::hypot(to.x - from.x, to.y - from.y);
    return {(to.x - from.x) / n, (to.y - from.y) / n};
}
Point startTangent(const Piece& c)
{
    for (Point q : {c.p1, c.p2, c.p3})
        if (std::hypot(q.x - c.p0.x, q.y - c.p0.y) > 1e-9)
            return direction(c.p0, q);
    return {};
}
Point endTangent(const Piece& c)
{
    for (Point q : {c.p2, c.p1, c.p0})
        if (std::hypot(c.p3.x - q.x, c.p3.y - q.y) > 1e-9)
            return direction(q, c.p3);
    return {};
}

std::vector<Point> samples(const BezierPath& path, int perPiece = 64)
{
    std::vector<Point> out;
    for (const Piece& c : pieces(path))
        for (int i = 0; i < perPiece; ++i)
            out.push_back(at(c, double(i) / perPiece));
    return out;
}

double sampledArea(const std::vector<Point>& s)
{
    double area = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const Point a = s[i], b = s[(i + 1) % s.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return std::fabs(area) / 2;
}

// Distance from q to the closed polyline through the samples.
double distanceToSamples(Point q, const std::vector<Point>& s)
{
    double best = INFINITY;
    for (size_t i = 0; i < s.size(); ++i) {
        const Point a = s[i], b = s[(i + 1) % s.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(a.x + t * dx - q.x, a.y + t * dy - q.y));
    }
    return best;
}

} // namespace

// Properties every outline must have, whichever variant draws it: it closes
// where it starts, turns without a kink at every joint where a corner is
// rounded, stays inside the rect, is symmetric under the mirrors that map
// its rounded corners onto each other, and encloses less than the sharp rect
// but more than the rect with circular corners of the same (clamped) radius.
TEST(IosRoundedRect, OutlinesHaveTheShapeOfARoundedRect)
{
    const struct {
        Rect rect;
        double radius;
    } cases[] = {
        {Rect(0, 0, 100, 100), 10}, {Rect(0, 0, 100, 20), 10}, {Rect(0, 0, 20, 100), 10},
        {Rect(0, 0, 20, 25), 10},   {Rect(0, 0, 20, 20), 10},  {Rect(0, 0, 25, 20), 10},
        {Rect(-30, 12, 80, 44), 6}, {Rect(5, 5, 300, 40), 19},
    };
    for (const auto& c : cases) {
        const Rect& r = c.rect;
        SCOPED_TRACE(std::to_string(r.size.width) + " x " + std::to_string(r.size.height) + " r " +
                     std::to_string(c.radius));
        const BezierPath all = bezierPathWithIosRoundedRect(r, c.radius);
        const std::vector<Piece> ps = pieces(all);
        ASSERT_GE(ps.size(), 4u);

        // Closed: the last piece ends where the first begins.
        EXPECT_NEAR(ps.back().p3.x, ps.front().p0.x, 1e-9);
        EXPECT_NEAR(ps.back().p3.y, ps.front().p0.y, 1e-9);

        // G1 at every joint, the closing one included.
        for (size_t i = 0; i < ps.size(); ++i) {
            const Point in = endTangent(ps[i]), out = startTangent(ps[(i + 1) % ps.size()]);
            EXPECT_NEAR(in.x * out.y - in.y * out.x, 0, 1e-5) << "joint " << i;
            EXPECT_GT(in.x * out.x + in.y * out.y, 0.999) << "joint " << i;
        }

        // Inside the rect, touching each side.
        const std::vector<Point> s = samples(all);
        for (Point p : s) {
            EXPECT_GE(p.x, r.origin.x - 1e-9);
            EXPECT_LE(p.x, r.origin.x + r.size.width + 1e-9);
            EXPECT_GE(p.y, r.origin.y - 1e-9);
            EXPECT_LE(p.y, r.origin.y + r.size.height + 1e-9);
        }
        const Rect b = all.bounds();
        EXPECT_NEAR(b.origin.x, r.origin.x, 1e-9);
        EXPECT_NEAR(b.origin.y, r.origin.y, 1e-9);
        EXPECT_NEAR(b.size.width, r.size.width, 1e-9);
        EXPECT_NEAR(b.size.height, r.size.height, 1e-9);

        // Symmetric under both mirrors through the centre.
        const double cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
        for (size_t i = 0; i < s.size(); i += 7) {
            EXPECT_LT(distanceToSamples({2 * cx - s[i].x, s[i].y}, s), 1e-3) << "x mirror of sample " << i;
            EXPECT_LT(distanceToSamples({s[i].x, 2 * cy - s[i].y}, s), 1e-3) << "y mirror of sample " << i;
        }

        // Between the sharp rect and circular corners of the clamped radius.
        const double w = r.size.width, h = r.size.height;
        const double clamped = std::min(c.radius, std::min(w, h) * 0.5 / 1.52866483);
        const double area = sampledArea(s);
        EXPECT_LT(area, w * h);
        EXPECT_GT(area, w * h - (4 - M_PI) * clamped * clamped);

        // One rounded corner mirrors onto the others.
        const BezierPath tr = bezierPathWithIosRoundedRect(r, c.radius, true, false, false, false);
        const BezierPath tl = bezierPathWithIosRoundedRect(r, c.radius, false, false, false, true);
        const BezierPath br = bezierPathWithIosRoundedRect(r, c.radius, false, true, false, false);
        const std::vector<Point> str = samples(tr), stl = samples(tl), sbr = samples(br);
        EXPECT_NEAR(sampledArea(str), sampledArea(stl), 1e-6 * w * h);
        EXPECT_NEAR(sampledArea(str), sampledArea(sbr), 1e-6 * w * h);
        for (size_t i = 0; i < str.size(); i += 5) {
            EXPECT_LT(distanceToSamples({2 * cx - str[i].x, str[i].y}, stl), 1e-3) << "top-right onto top-left";
            EXPECT_LT(distanceToSamples({str[i].x, 2 * cy - str[i].y}, sbr), 1e-3) << "top-right onto bottom-right";
        }
    }
}
