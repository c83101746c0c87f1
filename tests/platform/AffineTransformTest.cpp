/*
 * Checks how AffineTransform composes, maps, inverts and decomposes, against hand-worked numbers
 * and against cairo. The cases build a transform from member steps or factories, push a point,
 * size or rect through it and compare the result. Member steps such as translate and rotate change
 * the receiver so that the newest step acts on the point first, and many expected values hang on
 * that order. The tests share no state.
 */
#include "support/GeometryTestSupport.h"
#include "platform/AffineTransform.h"
#include "platform/CairoPath.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace platform;

namespace {

using testsupport::expectPointNear;

} // namespace

// Order of steps: each case builds a transform and maps one point.
TEST(AffineTransform, StepOrderTable)
{
    struct Case {
        const char* name;
        std::function<AffineTransform()> build;
        Point in;
        Point out;
    };
    // Swapping two steps gives a different point, and the rows pin that down. Translate (10, 0)
    // then rotate 90 takes (1, 0) to (0, 1) and then to (10, 1); the opposite call order goes
    // through (11, 0) to (0, 11).
    const Case cases[] = {
        {"rotate is counter-clockwise", [] { AffineTransform t; t.rotate(90); return t; }, {1, 0}, {0, 1}},
        {"translate then rotate: rotation acts first",
         [] { AffineTransform t; t.translate(10, 0); t.rotate(90); return t; }, {1, 0}, {10, 1}},
        {"rotate then translate: translation acts first",
         [] { AffineTransform t; t.rotate(90); t.translate(10, 0); return t; }, {1, 0}, {0, 11}},
        {"scale then translate", [] { AffineTransform t; t.scale(2, 3); t.translate(1, 1); return t; }, {1, 1}, {4, 6}},
        {"append applies the receiver first",
         [] { return AffineTransform::translation(10, 0).appended(AffineTransform::rotationByDegrees(90)); },
         {1, 0}, {0, 11}},
        {"prepend applies the other first",
         [] { return AffineTransform::translation(10, 0).prepended(AffineTransform::rotationByDegrees(90)); },
         {1, 0}, {10, 1}},
        {"append in place",
         [] { AffineTransform t = AffineTransform::scaling(2, 2); t.append(AffineTransform::translation(1, 0)); return t; },
         {1, 1}, {3, 2}},
        {"prepend in place",
         [] { AffineTransform t = AffineTransform::scaling(2, 2); t.prepend(AffineTransform::translation(1, 0)); return t; },
         {1, 1}, {4, 2}},
        {"negative angle is clockwise", [] { AffineTransform t; t.rotate(-90); return t; }, {1, 0}, {0, -1}},
        {"radians", [] { AffineTransform t; t.rotateByRadians(M_PI); return t; }, {1, 0}, {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPointNear(c.build().transformPoint(c.in), c.out);
    }
}

// cairo's matrix operations prepend as well and use the same six numbers: an
// independent oracle for a chain of steps.
TEST(AffineTransform, ChainMatchesCairoMatrix)
{
    AffineTransform t;
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    t.translate(3, -7);
    cairo_matrix_translate(&m, 3, -7);
    t.rotate(33);
    // cairo takes radians where AffineTransform::rotate takes degrees, hence the conversion on
    // this side only.
    cairo_matrix_rotate(&m, 33 * M_PI / 180);
    t.scale(2, -0.5);
    cairo_matrix_scale(&m, 2, -0.5);
    t.rotate(-71);
    cairo_matrix_rotate(&m, -71 * M_PI / 180);
    t.translate(0.25, 9);
    cairo_matrix_translate(&m, 0.25, 9);
    EXPECT_TRUE(t.isEqualWithTolerance(fromCairoMatrix(&m), 1e-12));

    cairo_matrix_t back;
    toCairoMatrix(t, &back);
    double x = 5, y = -2;
    cairo_matrix_transform_point(&back, &x, &y);
    expectPointNear(t.transformPoint({5, -2}), {x, y}, 1e-12);
    // cairo wrote the mapped point over x and y, so the input has to be set again. Distances skip
    // the translation, as transformSize must.
    x = 5, y = -2;
    cairo_matrix_transform_distance(&back, &x, &y);
    const Size s = t.transformSize({5, -2});
    EXPECT_NEAR(s.width, x, 1e-12);
    EXPECT_NEAR(s.height, y, 1e-12);
}

TEST(AffineTransform, SizeIgnoresTranslationAndRectIsEnclosing)
{
    AffineTransform t = AffineTransform::translation(100, 200);
    t.rotate(90);
    // A quarter turn maps (w, h) to (-h, w), so the width comes out negative: sizes are mapped as
    // vectors and keep their sign.
    const Size s = t.transformSize({10, 20});
    EXPECT_NEAR(s.width, -20, 1e-12);
    EXPECT_NEAR(s.height, 10, 1e-12);

    // The corners land at (0, 0), (0, 10), (-20, 0) and (-20, 10); the result is the box around
    // them, with a positive size.
    const Rect r = AffineTransform::rotationByDegrees(90).transformRect(Rect(0, 0, 10, 20));
    EXPECT_EQ(r, Rect(-20, 0, 20, 10)); // exact at quadrant angles

    const Rect r45 = AffineTransform::rotationByDegrees(45).transformRect(Rect(0, 0, 10, 10));
    EXPECT_NEAR(r45.size.width, 10 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(r45.minX(), -5 * std::sqrt(2.0), 1e-9);

    EXPECT_TRUE(AffineTransform::scaling(2, 2).transformRect(Rect::null()).isNull());
    // The right edge of this rect is -infinity plus infinity, which is NaN, so plain corner
    // arithmetic would spoil the result.
    const Rect inf(-INFINITY, -INFINITY, INFINITY, INFINITY);
    const Rect back = AffineTransform::scaling(2, 2).transformRect(inf);
    EXPECT_TRUE(std::isinf(back.origin.x) && std::isinf(back.size.width));
}

TEST(AffineTransform, InvertAndSingular)
{
    AffineTransform t = AffineTransform::translation(4, 5);
    t.rotate(30);
    t.scale(2, 3);
    AffineTransform inv = t;
    ASSERT_TRUE(inv.invert());
    EXPECT_TRUE(t.appended(inv).isEqualWithTolerance(AffineTransform(), 1e-12));
    expectPointNear(inv.transformPoint(t.transformPoint({7, -3})), {7, -3}, 1e-12);

    // The first two have determinant 0, as in 1·4 - 2·2 for the second. The last has determinant
    // 1, so a determinant test alone would not refuse its infinite offset.
    const AffineTransform singulars[] = {AffineTransform::scaling(0, 1), AffineTransform(1, 2, 2, 4, 5, 6),
                                         AffineTransform(NAN, 0, 0, 1, 0, 0), AffineTransform(1, 0, 0, 1, INFINITY, 0)};
    for (const AffineTransform& s : singulars) {
        AffineTransform copy = s;
        EXPECT_FALSE(copy.invert());
        EXPECT_FALSE(s.isInvertible());
        // Starts true so that the check below fails unless inverted() writes false.
        bool ok = true;
        copy.inverted(&ok);
        EXPECT_FALSE(ok);
        // NaN is unequal to itself, so the comparison is limited to finite matrices.
        if (s.isFinite()) {
            EXPECT_EQ(copy, s); // unchanged
        }
    }
}

TEST(AffineTransform, DecompositionTable)
{
    struct Case {
        const char* name;
        AffineTransform t;
        // The rotation is in radians. The mean scale is signed: 2 and 8 give the root of 16, which
        // is 4, while a mirror gives -1.
        double rotation, scaleX, scaleY, meanScale;
    };
    // In the rotated row the scale acts before the rotation, which keeps the shear at 0; an uneven
    // scale after a rotation would bring shear in.
    const Case cases[] = {
        {"identity", AffineTransform(), 0, 1, 1, 1},
        {"vertical mirror", AffineTransform::scaling(1, -1), 0, 1, -1, -1},
        {"rotation 90", AffineTransform::rotationByDegrees(90), M_PI / 2, 1, 1, 1},
        {"scale 2,8", AffineTransform::scaling(2, 8), 0, 2, 8, 4},
        {"rotated scale", AffineTransform::rotationByDegrees(30).prepended(AffineTransform::scaling(3, 5)),
         M_PI / 6, 3, 5, std::sqrt(15.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AffineTransform::Decomposition d = c.t.decompose();
        EXPECT_NEAR(d.rotation, c.rotation, 1e-12);
        EXPECT_NEAR(c.t.rotation(), c.rotation, 1e-12);
        EXPECT_NEAR(d.scaleX, c.scaleX, 1e-12);
        EXPECT_NEAR(d.scaleY, c.scaleY, 1e-12);
        EXPECT_NEAR(c.t.meanScale(), c.meanScale, 1e-12);
        EXPECT_NEAR(d.shear, 0, 1e-12);
    }

    // A general transform (shear and mirror included) rebuilds from its parts.
    const AffineTransform general(1.5, -0.7, -2.25, 0.3, 11, -4);
    const AffineTransform::Decomposition d = general.decompose();
    // Here the determinant is 1.5·0.3 - (-0.7)·(-2.25) = 0.45 - 1.575 = -1.125, and the mirror is
    // carried by scaleY.
    EXPECT_LT(d.scaleY, 0); // determinant < 0: mirrored
    EXPECT_TRUE(AffineTransform::fromDecomposition(d).isEqualWithTolerance(general, 1e-12));
    EXPECT_EQ(d.translation, (Point{11, -4}));
}
