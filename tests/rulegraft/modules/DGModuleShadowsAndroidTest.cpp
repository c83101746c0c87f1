// Android shadows: null shadows vanish with their draw call, the outer
// shadow's draw call redrawn through "shadowPaint", the offset translated
// between the tracked matrix's inverse and the matrix, declared and inline
// shadow objects, outer and inner shadows as two blocks, text shadows with
// their own paint and layout, and the DrawlumeShadow helper class emitted
// only for content that holds a shadow. The Java check compiles the cases.
#include "rulegraft/modules/AndroidShadowsCases.h"
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

namespace {

TEST(DGModuleShadowsAndroid, ShadowStatements)
{
    for (const AndroidGraphicsCase& c : androidShadowsCases()) {
        QString error;
        const QString text = androidGraphicsCode(c.body, &error);
        ASSERT_FALSE(text.isEmpty()) << c.name << ": " << error.toStdString();
        const QString mismatch = androidGraphicsMismatch(c, text);
        EXPECT_TRUE(mismatch.isEmpty()) << c.name << "\n" << mismatch.toStdString() << "\nin:\n" << text.toStdString();
    }
}

TEST(DGModuleShadowsAndroid, ShadowPaintSubstitutedAtAnyDepth)
{
    // "paint" three levels down becomes shadowPaint; the set call outside
    // the draw call keeps "paint".
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    const DGTreeRef composed = run.compose(ruleTree(QStringLiteral(
        "SubstitutePaintWithShadowPaint{content: [Statement{content: CallMethod{receiver: \"a\", name: \"f\", arguments: "
        "[CallMethod{receiver: \"b\", name: \"g\", arguments: [DefaultPaintIdentifier{}]}]}}, DefaultPaintIdentifier{}]}")));
    ASSERT_TRUE(composed);
    const QString text = composed->description();
    EXPECT_FALSE(text.contains(QStringLiteral("DefaultPaintIdentifier"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("DefaultShadowPaintIdentifier")), 2) << text.toStdString();
}

TEST(DGModuleShadowsAndroid, HelperClassOnlyForShadowContent)
{
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    EXPECT_EQ(run.print(ruleTree(QStringLiteral("ShadowClass{searchTree: [Declaration{type: TypePaint{}, identifier: \"p\"}]}"))).toStdString(), "");
    EXPECT_EQ(run.print(ruleTree(QStringLiteral("ShadowClass{}"))).toStdString(), "");
    const QString text = run.print(ruleTree(QStringLiteral("ShadowClass{searchTree: [Statement{content: [TypeShadow{}]}]}")));
    EXPECT_EQ(text.toStdString(), std::string(kAndroidShadowClass));
}

} // namespace
