// Android gradient helper classes: each emitted after the style class only
// when the searched content names its type (at any depth, once however
// often), and printed as the Java the generated file carries.
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

namespace {

const char* const kGradient = "DrawlumeGradient";
const char* const kLinear = "DrawlumeLinearGradient";
const char* const kRadial = "DrawlumeRadialGradient";

TEST(DGModuleGradientsAndroid, HelperClassesOnDemand)
{
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    const struct {
        const char* what;
        const char* request;
        const char* emitted; // the class printed, or nullptr for nothing
    } cases[] = {
        {"gradient: no search tree", "GradientClass{}", nullptr},
        {"gradient: only the shader and helper types", "GradientClass{searchTree: [TypeLinearGradient{}, TypeDrawlumeLinearGradient{}, TypeRadialGradient{}, TypeDrawlumeRadialGradient{}]}", nullptr},
        {"gradient: the root", "GradientClass{searchTree: TypeGradient{}}", kGradient},
        {"gradient: many, deep", R"x(GradientClass{searchTree: [TypeGradient{}, Holder{value: [Other{type: ArrayType{type: TypeGradient{}}}, Construct{type: TypeGradient{}, arguments: ["a"]}]}]})x", kGradient},
        {"linear: no search tree", "LinearGradientClass{}", nullptr},
        {"linear: the shader type alone", "LinearGradientClass{searchTree: [TypeLinearGradient{}, TypeGradient{}, TypeDrawlumeRadialGradient{}]}", nullptr},
        {"linear: many, deep", "LinearGradientClass{searchTree: [Holder{value: Other{type: TypeDrawlumeLinearGradient{}}}, TypeDrawlumeLinearGradient{}]}", kLinear},
        {"radial: the shader type alone", "RadialGradientClass{searchTree: [TypeRadialGradient{}, TypeGradient{}, TypeDrawlumeLinearGradient{}]}", nullptr},
        {"radial: many, deep", "RadialGradientClass{searchTree: [Holder{value: Other{type: TypeDrawlumeRadialGradient{}}}, TypeDrawlumeRadialGradient{}]}", kRadial},
    };
    for (const auto& c : cases) {
        const QString printed = run.print(ruleTree(QString::fromUtf8(c.request)));
        if (!c.emitted) {
            EXPECT_EQ(printed.toStdString(), "") << c.what;
            continue;
        }
        const QString head = QStringLiteral("\n\nclass %1 {\n").arg(QString::fromUtf8(c.emitted));
        EXPECT_TRUE(printed.startsWith(head)) << c.what << "\n" << printed.toStdString();
        EXPECT_TRUE(printed.endsWith(QStringLiteral("\n}\n"))) << c.what << "\n" << printed.toStdString();
        EXPECT_EQ(printed.count(QStringLiteral("class ")), 1) << c.what << "\n" << printed.toStdString();
    }

    // Only radial fills in the style class: the requests are decided one by
    // one, in the file's order.
    const QString onlyRadial = run.print(ruleTree(QStringLiteral(
        R"x([GradientClass{searchTree: $t}, LinearGradientClass{searchTree: $t}, RadialGradientClass{searchTree: $t}])x")
                                                      .replace(QStringLiteral("$t"),
                                                               QStringLiteral(R"x(Holder{value: [Other{type: TypeDrawlumeRadialGradient{}}, Construct{type: TypeGradient{}, arguments: ["c", NULL]}]})x")))));
    EXPECT_EQ(onlyRadial.count(QStringLiteral("\nclass DrawlumeGradient {")), 1) << onlyRadial.toStdString();
    EXPECT_EQ(onlyRadial.count(QStringLiteral("\nclass DrawlumeRadialGradient {")), 1) << onlyRadial.toStdString();
    EXPECT_FALSE(onlyRadial.contains(QStringLiteral("class DrawlumeLinearGradient"))) << onlyRadial.toStdString();
    EXPECT_LT(onlyRadial.indexOf(QStringLiteral("class DrawlumeGradient")), onlyRadial.indexOf(QStringLiteral("class DrawlumeRadialGradient")));
}

TEST(DGModuleGradientsAndroid, ClassesPrintAsJava)
{
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    const struct {
        const char* request;
        const char* expected;
    } cases[] = {
        {"GradientClass{searchTree: TypeGradient{}}", R"java(GRADIENT)java"},
        {"LinearGradientClass{searchTree: TypeDrawlumeLinearGradient{}}", R"java(LINEAR)java"},
        {"RadialGradientClass{searchTree: TypeDrawlumeRadialGradient{}}", R"java(RADIAL)java"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.request))).toStdString(), std::string(c.expected)) << c.request;
}

} // namespace
