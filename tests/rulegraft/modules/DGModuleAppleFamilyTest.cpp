// The Apple framework-call module family: which of the family's modules load
// for UIKit, AppKit and Java, their names and the hooks they offer; and the
// parts of the rule notation the family leans on, through a rule file in
// the family's spelling: an Aged node without the language's form, a case
// on a binding, and a sequence pattern ending in NONE.
#include "AppleFrameworkRun.h"

#include "rulegraft/core/DGRewriter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace appleframework;

struct FamilyMember {
    const char* className;
    const char* name;
    bool appKitToo;
    bool unparsingCleanup;
};

const FamilyMember kFamily[] = {
    {"DGModule_Context_CGContext", "Context: CGContext", true, false},
    {"DGModule_Context_UIKit", "Other: UIKit", false, false},
    {"DGModule_Geometry_CoreGraphics", "Geometry: Optimizations", true, false},
    {"DGModule_Geometry_UIKit", "Geometry: UIKit", false, false},
    {"DGModule_Transforms_CGContext", "Transforms: CGContext", true, true},
    {"DGModule_Paths_UIKit", "Paths: UIKit", false, false},
    {"DGModule_Paths_CGContext", "Paths: CGContext", true, false},
};

TEST(DGModuleAppleFamily, LoadsForTheFrameworkWhateverTheLanguage)
{
    const DGConfigurationPtr java = javaTestConfiguration();
    for (const Language language : {Language::ObjectiveC, Language::Swift}) {
        const DGConfigurationPtr uiKit = configuration(language, DGConfiguration::FrameworkUIKit);
        const DGConfigurationPtr appKit = configuration(language, DGConfiguration::FrameworkAppKit);
        const DGConfigurationPtr noFramework = configuration(language, DGConfiguration::FrameworkUnknown);
        for (const FamilyMember& member : kFamily) {
            const QString className = QString::fromLatin1(member.className);
            EXPECT_TRUE(loads(className, uiKit)) << member.className;
            EXPECT_EQ(loads(className, appKit), member.appKitToo) << member.className;
            EXPECT_FALSE(loads(className, noFramework)) << member.className;
            EXPECT_FALSE(loads(className, java)) << member.className;
        }
    }
}

TEST(DGModuleAppleFamily, NamesAndHooks)
{
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration(Language::ObjectiveC))) {
        const FamilyMember* member = nullptr;
        for (const FamilyMember& m : kFamily) {
            if (module->className() == QLatin1String(m.className))
                member = &m;
        }
        if (!member)
            continue;
        SCOPED_TRACE(member->className);
        EXPECT_EQ(module->name(), QString::fromUtf8(member->name));
        // Maps in composing and unparsing; no rule lists, no pruning, and a
        // cleanup list only where the Part gives one.
        EXPECT_FALSE(module->composingMap().empty());
        EXPECT_FALSE(module->unparsingMap().empty());
        EXPECT_TRUE(module->pruningRules().isEmpty());
        EXPECT_TRUE(module->pruningMap().empty());
        EXPECT_TRUE(module->pruningCleanup().isEmpty());
        EXPECT_TRUE(module->composingRules().isEmpty());
        EXPECT_TRUE(module->composingCleanup().isEmpty());
        EXPECT_TRUE(module->unparsingRules().isEmpty());
        EXPECT_EQ(module->unparsingCleanup().isEmpty(), !member->unparsingCleanup);
    }
}

TEST(DGModuleAppleFamily, AnAgedNodeWithoutTheLanguagesFormDropsItsChild)
{
    const DGTreeRef tree = ruleTree(QStringLiteral(R"(Holder(name: Aged(legacy: "transform"), value: "t"))"));
    const DGTreeRef objectiveC = run(Language::ObjectiveC).compose(tree);
    const DGTreeRef swift = run(Language::Swift).compose(tree);
    EXPECT_TRUE(DGTree::equal(objectiveC, ruleTree(QStringLiteral(R"(Holder(name: "transform", value: "t"))")))) << treeText(objectiveC);
    EXPECT_TRUE(DGTree::equal(swift, ruleTree(QStringLiteral(R"(Holder(value: "t"))")))) << treeText(swift);
}

// Rules in the family's spelling: a case on a binding, a sequence pattern
// ending in NONE.
const char* const kFrameRules = R"(
quoting: "text" is a template, 'text' a string
composing map:
- `Pair {kind: $kind, first: $first}` becomes, by cases:
  - when `$first<{kind: 1}>`: 'first is one'
  - otherwise: 'first is not one'
- `Box {items: [$item, NONE]}` becomes "one $item"
)";

TEST(DGModuleAppleFamily, CasesOnABindingAndSequencesEndingInNone)
{
    const auto file = DGRuleFile::parse(QStringLiteral("Frame.rules"), QString::fromUtf8(kFrameRules));
    ASSERT_TRUE(file->isValid()) << file->error().toStdString();
    const auto rewriter = DGRewriter::rewriterWithRules(DGModule::buildRulesFromMap(file->map(DGRulePhase::Composing)));
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        // The case tests the bound child only, never the whole node, which
        // has a kind of 1 as well.
        {R"(Pair(kind: 1, first: Leaf(kind: 2)))", R"('first is not one')"},
        {R"(Pair(kind: 2, first: Leaf(kind: 1)))", R"('first is one')"},
        // One element, or a second that is empty; a present second element
        // fails the pattern.
        {R"(Box(items: ["x"]))", R"(["one ", "x"])"},
        {R"(Box(items: ["x", []]))", R"(["one ", "x"])"},
        {R"(Box(items: ["x", "y"]))", R"(Box(items: ["x", "y"]))"},
        {R"(Box(items: []))", R"(Box(items: []))"},
    };
    for (const auto& c : cases) {
        const DGTreeRef result = rewriter->transformTree(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(result, ruleTree(QString::fromUtf8(c.expected)))) << c.input << " gave " << treeText(result);
    }
}

TEST(DGModuleAppleFamily, EveryRuleFileReads)
{
    for (const char* path : {"apple_framework/ContextCGContext.rules", "apple_framework/ContextUIKit.rules",
                             "apple_framework/GeometryCoreGraphics.rules", "apple_framework/GeometryUIKit.rules",
                             "apple_framework/TransformsCGContext.rules"}) {
        const DGRuleFile& file = DGRuleFile::builtIn(QString::fromLatin1(path));
        EXPECT_TRUE(file.isValid()) << file.error().toStdString();
        EXPECT_TRUE(file.parameterNames().isEmpty()) << path;
    }
}

} // namespace
