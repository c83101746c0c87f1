#include "foundation/IosRoundedRect.h"

#include <gtest/gtest.h>

#include <cmath>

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
