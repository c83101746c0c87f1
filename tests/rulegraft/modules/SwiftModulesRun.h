#pragma once
// The Swift family as far as it stands, with the general modules it prints
// through (Swift 4), for the tests of the Swift methods and variables
// modules: a run for either brace setting, and tables of printed and
// composed forms.

#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace swiftmodules {

inline DGConfigurationPtr configuration(bool scopeOnNewLine)
{
    const DGConfigurationPtr configuration = DGConfiguration::create();
    configuration->setLanguage(DGConfiguration::LanguageSwift);
    configuration->setLanguageVersion(40000);
    configuration->setPrefersScopeOnNewLine(scopeOnNewLine);
    return configuration;
}

inline ModuleRun run(bool scopeOnNewLine)
{
    return ModuleRun::withModules(
        {QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_General_Strings"),
         QStringLiteral("DGModule_General_Flow"), QStringLiteral("DGModule_Code_Structure"),
         QStringLiteral("DGModule_Code_Methods"), QStringLiteral("DGModule_Swift_Structure"),
         QStringLiteral("DGModule_Swift_Types"), QStringLiteral("DGModule_Swift_Literals"),
         QStringLiteral("DGModule_Swift_Methods"), QStringLiteral("DGModule_Swift_Variables"),
         QStringLiteral("DGModule_Swift_Math"), QStringLiteral("DGModule_Swift_4")},
        {DGModuleTestSwiftNeighbours()}, configuration(scopeOnNewLine));
}

inline std::string treeText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

struct PrintCase {
    const char* what;
    const char* input;
    const char* onNewLine; // with prefersScopeOnNewLine YES; none: not checked
    const char* onHeadLine; // with NO; none: the same as onNewLine
};

inline void expectPrinted(std::initializer_list<PrintCase> cases)
{
    const ModuleRun onNewLine = run(true);
    const ModuleRun onHeadLine = run(false);
    for (const PrintCase& c : cases) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(c.input));
        if (c.onNewLine)
            EXPECT_EQ(onNewLine.print(tree).toStdString(), c.onNewLine) << c.what;
        const char* onHeadLineText = c.onHeadLine ? c.onHeadLine : c.onNewLine;
        ASSERT_TRUE(onHeadLineText) << c.what;
        EXPECT_EQ(onHeadLine.print(tree).toStdString(), onHeadLineText) << c.what << " (head's line)";
    }
}

struct ComposedCase {
    const char* what;
    const char* input;
    const char* composed;
};

inline void expectComposed(std::initializer_list<ComposedCase> cases)
{
    const ModuleRun composing = run(false);
    for (const ComposedCase& c : cases) {
        const DGTreeRef composed = composing.compose(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\ngave: " << treeText(composed);
    }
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

} // namespace swiftmodules
