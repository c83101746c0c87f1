// Android gradient fills: library gradients declared anew or once into the
// canvas cache, gradient expressions constructed, the fill chosen by the
// kind of its options (fixed linear and radial shaders, the radial paint
// reset and its warning, resizable geometry from the shape's rectangle or
// the path's bounds, right angles across the bounds and other angles in the
// turned path's frame), and the markers left for what fits no case. The
// Java check compiles and runs the same cases.
#include "rulegraft/modules/AndroidGradientsCases.h"
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

namespace {

TEST(DGModuleGradientFillsAndroid, GradientStatements)
{
    for (const AndroidGraphicsCase& c : androidGradientsCases()) {
        QString error;
        const QString text = androidGraphicsCode(c.body, &error);
        ASSERT_FALSE(text.isEmpty()) << c.name << ": " << error.toStdString();
        const QString mismatch = androidGraphicsMismatch(c, text);
        EXPECT_TRUE(mismatch.isEmpty()) << c.name << "\n" << mismatch.toStdString() << "\nin:\n" << text.toStdString();
    }
}

// What no case fits stays a marker no rule rewrites, holding the gradient
// and the options it was given.
TEST(DGModuleGradientFillsAndroid, UnfittingRequestsBecomeMarkers)
{
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    const struct {
        const char* what;
        const char* tree;
        const char* kept; // in the marker
    } cases[] = {
        {"options of another kind",
         "ApplyGradientFill{usesShapePathBoundingRectangle: false, gradient: \"g\", options: ImageOptions{isTiled: true}, pathIdentifier: \"p\"}",
         "ImageOptions"},
        {"options without isResizable",
         "ApplyGradientFill{usesShapePathBoundingRectangle: false, gradient: \"g\", options: AngularGradientOptions{angle: 3, normalizedAngle: 3, "
         "middlePoint: Point{x: 0, y: 0}, startPoint: Point{x: 0, y: 0}, endPoint: Point{x: 1, y: 0}}, pathIdentifier: \"p\"}",
         "AngularGradientOptions"},
        {"a direction of no right angle", "GradientDirectionForAngle{angle: 45}", "GradientDirectionForAngle"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.tree)));
        ASSERT_TRUE(composed) << c.what;
        const QString text = composed->description();
        EXPECT_TRUE(text.contains(QStringLiteral("UNEXPECTED"))) << c.what << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("-[DGModule_Gradients_Android composingMap]"))) << c.what << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.kept))) << c.what << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("SetPaintShader"))) << c.what << "\n" << text.toStdString();
    }
}

} // namespace
