#pragma once
// The Apple framework-call modules as a processor of the configuration runs
// them: every registered module that loads for Objective-C or Swift 4 under
// UIKit or AppKit, the language math modules printing products, pi and the
// degrees-to-radians factor.
// Tables of printed forms in both languages and of composed trees.

#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace appleframework {

enum class Language { ObjectiveC, Swift };

inline DGConfigurationPtr configuration(Language language, std::int64_t framework = DGConfiguration::FrameworkUIKit)
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    if (language == Language::ObjectiveC) {
        configuration->setLanguage(DGConfiguration::LanguageObjectiveC);
    } else {
        configuration->setLanguage(DGConfiguration::LanguageSwift);
        configuration->setLanguageVersion(40000);
    }
    configuration->setFramework(framework);
    return configuration;
}

inline ModuleRun run(Language language, std::int64_t framework = DGConfiguration::FrameworkUIKit)
{
    return ModuleRun::everyModule(configuration(language, framework));
}

inline std::string treeText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// One tree printed in both languages under UIKit.
struct BothCase {
    const char* what;
    const char* input;
    const char* objectiveC;
    const char* swift;
};

inline void expectPrintedInBoth(std::initializer_list<BothCase> cases)
{
    const ModuleRun objectiveC = run(Language::ObjectiveC);
    const ModuleRun swift = run(Language::Swift);
    for (const BothCase& c : cases) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(c.input));
        EXPECT_EQ(objectiveC.print(tree).toStdString(), c.objectiveC) << c.what << " (Objective-C)";
        EXPECT_EQ(swift.print(tree).toStdString(), c.swift) << c.what << " (Swift)";
    }
}

struct ComposedCase {
    const char* what;
    const char* input;
    const char* composed; // in the rule notation; "" for nothing at all
};

// Composed by the framework modules alone (no language module), so the
// expectations are the modules' own vocabulary.
inline void expectComposed(const ModuleRun& composing, std::initializer_list<ComposedCase> cases)
{
    for (const ComposedCase& c : cases) {
        const DGTreeRef composed = composing.compose(ruleTree(QString::fromUtf8(c.input)));
        if (!*c.composed) {
            EXPECT_FALSE(composed) << c.what << "\ngave: " << treeText(composed);
            continue;
        }
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << treeText(composed);
    }
}

// The framework modules with the general ones their results meet (angles,
// accessors, path instructions), for a configuration's own language-free
// composing.
inline ModuleRun frameworkModulesRun(const DGConfigurationPtr& configuration = appleframework::configuration(Language::ObjectiveC))
{
    QStringList classes{QStringLiteral("DGModule_Code_Math"), QStringLiteral("DGModule_Geometry_Optimizations"),
                        QStringLiteral("DGModule_Context_CGContext"), QStringLiteral("DGModule_Geometry_CoreGraphics"),
                        QStringLiteral("DGModule_Transforms_CGContext"), QStringLiteral("DGModule_Paths_Instructions"),
                        QStringLiteral("DGModule_Paths_CGContext")};
    if (configuration->isUIKit())
        classes << QStringLiteral("DGModule_Context_UIKit") << QStringLiteral("DGModule_Geometry_UIKit")
                << QStringLiteral("DGModule_Paths_UIKit");
    return ModuleRun::withModules(classes, {}, configuration);
}

// Whether the registered module of the class loads for the configuration.
inline bool loads(QStringView className, const DGConfigurationPtr& configuration)
{
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
        if (module->className() == className)
            return true;
    }
    return false;
}

} // namespace appleframework
