#include "support/GeometryTestSupport.h"
#include "foundation/IosRoundedRect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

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

using testsupport::expectPointNear;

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

// ---- properties every outline must have, whatever its tables say ----

namespace {

// One piece of an outline as a cubic (a line has its end points as controls).
struct Piece {
    Point p[4];
    bool isLine;
};

Point lerp(Point a, Point b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Point pieceAt(const Piece& c, double t)
{
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * t * u * u, d = 3 * t * t * u, e = t * t * t;
    return {a * c.p[0].x + b * c.p[1].x + d * c.p[2].x + e * c.p[3].x,
            a * c.p[0].y + b * c.p[1].y + d * c.p[2].y + e * c.p[3].y};
}

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The pieces of a single closed outline, the close-path's line included;
// pieces shorter than `tiny` everywhere are left out (some tables hold
// curves of a few millionths of the radius).
std::vector<Piece> piecesOf(const BezierPath& path, double tiny)
{
    std::vector<Piece> pieces;
    Point current, start;
    for (const PathElement& e : path.elements()) {
        Piece piece{};
        switch (e.type) {
        case PathElementType::MoveTo: current = start = e.points[0]; continue;
        case PathElementType::LineTo: piece = {{current, current, e.points[0], e.points[0]}, true}; break;
        case PathElementType::CurveTo: piece = {{current, e.points[0], e.points[1], e.points[2]}, false}; break;
        case PathElementType::ClosePath: piece = {{current, current, start, start}, true}; break;
        }
        current = piece.p[3];
        const bool degenerate = std::all_of(std::begin(piece.p), std::end(piece.p),
                                            [&](Point q) { return distance(q, piece.p[0]) <= tiny; });
        if (!degenerate)
            pieces.push_back(piece);
    }
    return pieces;
}

// Unit direction in which a piece leaves its start (or reaches its end).
Point direction(const Piece& c, bool atEnd, double tiny)
{
    const Point from = atEnd ? c.p[3] : c.p[0];
    for (int i = 1; i < 4; ++i) {
        const Point q = atEnd ? c.p[3 - i] : c.p[i];
        const double d = distance(q, from);
        if (d > tiny)
            return atEnd ? Point{(from.x - q.x) / d, (from.y - q.y) / d} : Point{(q.x - from.x) / d, (q.y - from.y) / d};
    }
    return {0, 0};
}

// Exact area (Green's theorem; three Gauss points integrate a cubic exactly).
double outlineArea(const std::vector<Piece>& pieces)
{
    static const double nodes[3] = {0.5 - std::sqrt(0.15), 0.5, 0.5 + std::sqrt(0.15)};
    static const double weights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
    double area = 0;
    for (const Piece& c : pieces) {
        for (int k = 0; k < 3; ++k) {
            const double t = nodes[k], u = 1 - t;
            const Point q = pieceAt(c, t);
            const double dx = 3 * (u * u * (c.p[1].x - c.p[0].x) + 2 * u * t * (c.p[2].x - c.p[1].x) + t * t * (c.p[3].x - c.p[2].x));
            const double dy = 3 * (u * u * (c.p[1].y - c.p[0].y) + 2 * u * t * (c.p[2].y - c.p[1].y) + t * t * (c.p[3].y - c.p[2].y));
            area += weights[k] * (q.x * dy - q.y * dx) / 2;
        }
    }
    return area;
}

std::vector<Point> samples(const std::vector<Piece>& pieces)
{
    std::vector<Point> points;
    for (const Piece& c : pieces)
        for (int i = 0; i < 48; ++i)
            points.push_back(pieceAt(c, i / 48.0));
    return points;
}

// Largest distance from a transformed sample of `a` to the polyline through
// the samples of `b`.
double farthest(const std::vector<Point>& a, const std::vector<Point>& b, const std::function<Point(Point)>& map)
{
    double worst = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        const Point q = map(a[i]);
        double best = INFINITY;
        for (size_t j = 0; j < b.size(); ++j) {
            const Point s = b[j], e = b[(j + 1) % b.size()];
            const double lx = e.x - s.x, ly = e.y - s.y, len = lx * lx + ly * ly;
            const double t = len == 0 ? 0 : std::clamp(((q.x - s.x) * lx + (q.y - s.y) * ly) / len, 0.0, 1.0);
            best = std::min(best, distance(q, lerp(s, e, t)));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

struct ShapeCase {
    int variant; // index in kVariants
    Rect rect;
    double radius;
    // How far (in clamped radii) the outline may be from its mirror images.
    // Inside each corner a short line sits on the side the outline comes
    // from, so a corner is not quite symmetric about its diagonal; where the
    // unclamped radius is much larger than the clamped one, a corner's first
    // curve starts far along the edge and differs a little more.
    double mirrorTolerance;
};

const ShapeCase kShapes[] = {
    {0, Rect(0, 0, 100, 100), 10, 0.005},
    {0, Rect(3, 4, 50, 40), 10, 0.005},
    {0, Rect(0, 0, 100, 100), 30, 0.005},
    {1, Rect(0, 0, 100, 20), 10, 0.005},
    {1, Rect(-5, 2, 400, 20), 100, 0.05},
    {2, Rect(0, 0, 20, 100), 10, 0.005},
    {2, Rect(0, 0, 20, 400), 100, 0.05},
    {2, Rect(1, 1, 30, 60), 12, 0.01},
    {3, Rect(0, 0, 20, 25), 10, 0.001},
    {4, Rect(0, 0, 20, 20), 10, 0.001},
    {4, Rect(0, 0, 25, 20), 10, 0.001},
};

double clampedRadius(const ShapeCase& c)
{
    return std::min(c.radius, std::min(c.rect.size.width, c.rect.size.height) * 0.5 / 1.52866483);
}

std::string caseName(const ShapeCase& c)
{
    return std::string("variant ") + kVariants[c.variant].name + " " + std::to_string(c.rect.size.width) + " x "
        + std::to_string(c.rect.size.height) + " r " + std::to_string(c.radius);
}

} // namespace

TEST(IosRoundedRectShape, ClosedAndInsideTheRectForEveryCornerCombination)
{
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(caseName(c));
        const double tiny = 1e-6 * clampedRadius(c);
        const Rect& r = c.rect;
        for (int flags = 0; flags < 16; ++flags) {
            const BezierPath p = variantPath(kVariants[c.variant], r, c.radius, flags & 1, flags & 2, flags & 4, flags & 8);
            const auto& elements = p.elements();
            ASSERT_GE(elements.size(), 3u);
            EXPECT_EQ(elements.front().type, PathElementType::MoveTo);
            EXPECT_EQ(elements.back().type, PathElementType::ClosePath);
            EXPECT_EQ(std::count_if(elements.begin(), elements.end(),
                                    [](const PathElement& e) { return e.type == PathElementType::MoveTo; }),
                      1);
            // Control points inside the rect keep the curves inside too.
            for (const PathElement& e : elements)
                for (int i = 0; i < associatedPointCount(e.type); ++i) {
                    const Point q = e.points[i];
                    EXPECT_TRUE(q.x >= r.minX() - tiny && q.x <= r.maxX() + tiny && q.y >= r.minY() - tiny
                                && q.y <= r.maxY() + tiny)
                        << "flags " << flags << ": " << q.x << ", " << q.y;
                }
        }
        // With every corner rounded, the last corner ends where the outline began.
        const BezierPath all = variantPath(kVariants[c.variant], r, c.radius, true, true, true, true);
        expectPointNear(all.element(all.elementCount() - 2).endPoint(), all.element(0).points[0], tiny);
    }
}

TEST(IosRoundedRectShape, TangentWhereCornersMeetEdgesAndSmoothInsideCorners)
{
    // The tables place a short line inside each corner; it meets the corner's
    // curves at 4.5° and 6.2°, and the two curves meet at 2.5°. Along an edge
    // the outline may run back over itself (the short-side variants), but
    // never leaves the edge's direction.
    constexpr double kInsideCornerDegrees = 7.0;
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(caseName(c));
        const double tiny = 1e-6 * clampedRadius(c);
        const Rect& r = c.rect;
        const std::vector<Piece> pieces =
            piecesOf(variantPath(kVariants[c.variant], r, c.radius, true, true, true, true), tiny);
        ASSERT_GE(pieces.size(), 4u);
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Piece& a = pieces[i];
            const Piece& b = pieces[(i + 1) % pieces.size()];
            const Point at = a.p[3];
            EXPECT_LE(distance(at, b.p[0]), tiny);
            const Point in = direction(a, true, tiny);
            const Point out = direction(b, false, tiny);
            const double cross = in.x * out.y - in.y * out.x;
            const double dot = in.x * out.x + in.y * out.y;
            const bool onVerticalEdge = std::fabs(at.x - r.minX()) <= tiny || std::fabs(at.x - r.maxX()) <= tiny;
            const bool onHorizontalEdge = std::fabs(at.y - r.minY()) <= tiny || std::fabs(at.y - r.maxY()) <= tiny;
            if (onVerticalEdge || onHorizontalEdge) {
                // Both directions run along the edge.
                const double along = onVerticalEdge ? 0 : 1;
                for (Point d : {in, out})
                    EXPECT_NEAR(std::fabs(d.x * along + d.y * (1 - along)), 1, 1e-6)
                        << "joint " << i << " at " << at.x << ", " << at.y;
            } else {
                const double turn = std::atan2(cross, dot) * 180 / M_PI;
                EXPECT_LT(std::fabs(turn), kInsideCornerDegrees) << "joint " << i << " at " << at.x << ", " << at.y;
            }
        }
    }
}

TEST(IosRoundedRectShape, SymmetricUnderTheHalfTurnAndNearlyUnderTheMirrors)
{
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(caseName(c));
        const double s = clampedRadius(c);
        const Rect& r = c.rect;
        const auto points = samples(piecesOf(variantPath(kVariants[c.variant], r, c.radius, true, true, true, true), 1e-6 * s));
        const double sumX = r.minX() + r.maxX(), sumY = r.minY() + r.maxY();
        EXPECT_LT(farthest(points, points, [&](Point q) { return Point{sumX - q.x, sumY - q.y}; }), 1e-3 * s);
        EXPECT_LT(farthest(points, points, [&](Point q) { return Point{sumX - q.x, q.y}; }), c.mirrorTolerance * s);
        EXPECT_LT(farthest(points, points, [&](Point q) { return Point{q.x, sumY - q.y}; }), c.mirrorTolerance * s);
    }
    // The tall variant is the wide one turned a quarter turn.
    for (const double radius : {10.0, 100.0}) {
        const double height = radius == 10 ? 100 : 400;
        const double s = 20 * 0.5 / 1.52866483;
        const auto wide = samples(piecesOf(variantPath(kVariants[1], Rect(0, 0, height, 20), radius, true, true, true, true), 1e-6));
        const auto tall = samples(piecesOf(variantPath(kVariants[2], Rect(0, 0, 20, height), radius, true, true, true, true), 1e-6));
        const auto turn = [&](Point q) { return Point{q.y, height - q.x}; };
        EXPECT_LT(farthest(wide, tall, turn), 1e-3 * s) << radius;
    }
}

TEST(IosRoundedRectShape, AreaLiesBelowTheCircularCornersOfTheSameRadius)
{
    // A continuous corner leaves the edges earlier than a quarter circle of
    // the same radius and so cuts a little more; a full corner still cuts
    // less than a quarter circle as wide as its reach along the edges.
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(caseName(c));
        const double s = clampedRadius(c);
        const double w = c.rect.size.width, h = c.rect.size.height;
        const double area = -outlineArea(piecesOf(variantPath(kVariants[c.variant], c.rect, c.radius, true, true, true, true), 1e-6 * s));
        const double circular = w * h - (4 - M_PI) * s * s;
        EXPECT_LT(area, circular - 0.01 * s * s);
        if (c.variant == 0) {
            const double reach = 1.52866483 * s;
            EXPECT_GT(area, w * h - (4 - M_PI) * reach * reach);
        }
    }
}
