/*
 * Checks how an affine transform is taken apart into rotation, scale, mean scale and translation,
 * and how rectangles are carried through one. A table drives the first part; the rectangle tests
 * compare exact values. The warning handler is state kept between calls, so the last test installs
 * its own, puts the earlier one back and then tries the unreported case.
 */
#include "foundation/AffineTransformAdditions.h"

#include "platform/Assert.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

using namespace platform;
using namespace foundation;

TEST(AffineTransformAdditions, Decomposition)
{
    struct Case {
        const char* what;
        AffineTransform transform;
        double rotation;
        Size scale;
        double meanScale;
        Point translation;
    };
    // The mean scale is geometric and keeps the sign of a mirror: scales 2 and 8 give √16 = 4, not
    // 5, and 1 with −1 gives −1. In the last row the x unit vector lands on (0, 3), hence a
    // quarter turn and a scale of 3.
    const Case cases[] = {
        {"identity", AffineTransform(), 0, {1, 1}, 1, {0, 0}},
        {"vertical mirror", AffineTransform::scaling(1, -1), 0, {1, -1}, -1, {0, 0}},
        {"rotation by 90°", AffineTransform::rotationByDegrees(90), M_PI / 2, {1, 1}, 1, {0, 0}},
        {"scale (2, 8)", AffineTransform::scaling(2, 8), 0, {2, 8}, 4, {0, 0}},
        {"translation", AffineTransform::translation(3, -4), 0, {1, 1}, 1, {3, -4}},
        {"rotated and scaled", AffineTransform(0, 3, -3, 0, 1, 2), M_PI / 2, {3, 3}, 3, {1, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.transform.rotation(), c.rotation, 1e-12) << c.what;
        const Size s = scale(c.transform);
        EXPECT_NEAR(s.width, c.scale.width, 1e-12) << c.what;
        EXPECT_NEAR(s.height, c.scale.height, 1e-12) << c.what;
        EXPECT_NEAR(c.transform.meanScale(), c.meanScale, 1e-12) << c.what;
        EXPECT_EQ(translation(c.transform), c.translation) << c.what;
    }
}

TEST(AffineTransformAdditions, EnclosingRects)
{
    const AffineTransform quarter = AffineTransform::rotationByDegrees(90);
    // A quarter turn sends (x, y) to (−y, x), so the corner (10, 20) lands on (−20, 10).
    EXPECT_EQ(transformEnclosingRect(quarter, Rect(0, 0, 10, 20)), Rect(-20, 0, 20, 10));
    EXPECT_TRUE(transformEnclosingRect(quarter, Rect::null()).isNull());
    EXPECT_EQ(transformEnclosingRect(AffineTransform::scaling(2, 2), DLRectInfinite()), DLRectInfinite());
    EXPECT_TRUE(DLRectIsInfinite(DLRectInfinite()));
    // One infinite side is enough, while huge finite numbers do not count.
    EXPECT_TRUE(DLRectIsInfinite(Rect(0, 0, INFINITY, 1)));
    EXPECT_FALSE(DLRectIsInfinite(Rect(-1e300, -1e300, 1e300, 1e300)));
}

TEST(AffineTransformAdditions, TransformRectReportsRotationToTheInstalledHandler)
{
    QStringList warnings;
    // The lambda refers to the local list, so it has to be replaced before the test returns.
    auto previous = setTransformWarningHandler([&](const QString& m) { warnings << m; });
    EXPECT_EQ(transformRect(AffineTransform::rotationByDegrees(90), Rect(0, 0, 10, 20)), Rect(-20, 0, 20, 10));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Rotating a rectangle may have unexpected result.")});
    warnings.clear();
    EXPECT_EQ(transformRect(AffineTransform::scaling(2, 3), Rect(1, 1, 1, 1)), Rect(2, 3, 2, 3));
    EXPECT_TRUE(warnings.isEmpty());
    setTransformWarningHandler(std::move(previous));
    // Without a handler the rotation is not reported anywhere.
    testsupport::LogCapture log;
    EXPECT_EQ(transformRect(AffineTransform::rotationByDegrees(90), Rect(0, 0, 10, 20)), Rect(-20, 0, 20, 10));
    EXPECT_TRUE(log.lines.isEmpty());
}
