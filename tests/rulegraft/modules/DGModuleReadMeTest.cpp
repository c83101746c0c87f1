// The read-me module of example rules: never registered, applied through an
// explicit run.

#include "rulegraft/modules/ModuleRun.h"
#include "rulegraft/modules/apple_looksmith/DGModule_ReadMe.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The class-name list is empty and the module goes in as an instance, so no registered module
// takes part and each result below comes from the read-me rules alone. Adding a class name here
// would let that module's rules rewrite the same trees and blur which rule produced an outcome.
ModuleRun readMeRun()
{
    return ModuleRun::withModules({}, {std::make_shared<DGModule_ReadMe>()}, DGConfiguration::create());
}

// A null tree is what composing gives when the rules delete the root, so it is printed as a word
// and the failure message stays readable without dereferencing it.
std::string readMeText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(deleted)"); }

TEST(DGModuleReadMe, NoConfigurationListsIt)
{
    // Two lookups are checked because they answer different questions: this loop asks whether the
    // class is in the registry at all, the next whether a matching configuration would still bring
    // the module in.
    for (const DGModuleClass& moduleClass : DGModule::registeredClasses())
        EXPECT_NE(moduleClass.name, QStringLiteral("DGModule_ReadMe"));
    // Not even the pairing its predicate would select.
    const DGConfigurationPtr swiftAndroid = DGConfiguration::create();
    // Both properties are set before the modules are asked for, since the lookup reads the
    // configuration as it stands at the call.
    swiftAndroid->setLanguage(DGConfiguration::LanguageSwift);
    swiftAndroid->setPlatform(DGConfiguration::PlatformAndroid);
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(swiftAndroid))
        EXPECT_NE(module->name(), QStringLiteral("Read Me"));
    // Constructing the module directly confirms the name used in the loop above. If the module
    // answered to another name, that loop would pass without proving anything.
    DGModule_ReadMe readMe;
    EXPECT_EQ(readMe.name(), QStringLiteral("Read Me"));
}

TEST(DGModuleReadMe, ExamplesAppliedToTrees)
{
    const ModuleRun run = readMeRun();
    // Neighbouring rows pin which rule wins when several could match. Plus with right 0 gives the
    // bare left side, Plus with two equal sides gives "n" and " * 2", and only the remaining case
    // is written out as a sum. Rows whose input and result are the same show a node that no rule
    // matches and that must come through unchanged.
    const struct {
        const char* what;
        const char* input;
        const char* composed; // "" for deleted
    } cases[] = {
        {"a leaf", "[YES, NO]", "[\"true\", \"false\"]"},
        {"a node to a string", "StaticKeyword{}", "\"static\""},
        {"a node to a sequence", "InitialDeclarations{}", "[ContextDeclaration{}, TransformDeclaration{}, SpaceDeclaration{}]"},
        {"plus zero", "Plus{left: \"n\", right: 0}", "\"n\""},
        {"plus itself", "Plus{left: \"n\", right: \"n\"}", "[\"n\", \" * 2\"]"},
        {"plus", "Plus{left: \"n\", right: \"m\"}", "[\"n\", \" + \", \"m\"]"},
        {"logarithm of another base", "Logarithm{base: 8, x: \"n\"}", "[\"log(\", \"n\", \") / log(\", 8, \")\"]"},
        {"natural logarithm", "Logarithm{base: E{}, x: \"n\"}", "[\"ln(\", \"n\", \")\"]"},
        {"grey", "Color{red: 0.5, green: 0.5, blue: 0.5}", "[\"makeColorGray(\", 0.5, \")\"]"},
        {"rgb", "Color{red: 0.5, green: 0.25, blue: 0.5}",
         "[\"makeColorRGB(\", 0.5, \", \", 0.25, \", \", 0.5, \")\"]"},
        {"red", "Color{hue: 1, saturation: 1, brightness: 1}", "Red{}"},
        {"shape without paints", "Shape{}", "[DrawFill{}, DrawStroke{}]"},
        {"empty container", "Container{}", "EmptyContainer{}"},
        {"container of a canvas", "Container{content: Canvas{identifier: \"c\"}}", "Canvas{identifier: \"c\"}"},
        {"container of something else", "Container{content: \"x\"}", "Container{content: \"x\"}"},
        {"opaque layer", "TransparencyLayer{alpha: 1, content: \"c\"}", "TransparencyLayer{alpha: 1, content: \"c\"}"},
        {"faded layer", "TransparencyLayer{alpha: 0.5, content: \"c\"}",
         "[BeginTransparencyLayer{}, \"c\", EndTransparencyLayer{}]"},
        {"colour space used", "DeclareColorSpaceIfRequired{content: [A{b: ColorSpace{}}]}", "DeclareColorSpace{}"},
        {"no colour space", "DeclareColorSpaceIfRequired{content: [A{}]}", "DeclareColorSpaceIfRequired{content: [A{}]}"},
        // The joined list stands as a sequence of its own, which the
        // printer joins.
        {"options of one", "Options{options: [\"a\"]}", "[\"[\", [\"a\"], \"]\"]"},
        {"options of three", "Options{options: [\"a\", \"b\", \"c\"]}",
         "[\"[\", [\"a\", \", \", \"b\", \", \", \"c\"], \"]\"]"},
        // A plain binding needs a non-empty tree: without options the
        // node stays, as does a gradient without colours.
        {"options of none", "Options{options: []}", "Options{options: []}"},
        {"gradient colours", "GradientColors{colors: [1, 2]}",
         "Array{objects: [GradientColor{color: 1}, GradientColor{color: 2}]}"},
        {"gradient of no colours", "GradientColors{colors: []}", "GradientColors{colors: []}"},
        // Children are composed before their node: in the whole map the NO
        // leaf has become "false" (entries 1 and 2) before entry 5 is tried,
        // so the cleanup deletes it too.
        {"clean-up not autoreleased, whole map", "[ContextCleanup{wasAutoreleased: NO}, 1]", "[1]"},
        {"clean-up autoreleased", "[ContextCleanup{wasAutoreleased: YES}, 1]", "[1]"},
        {"clean-up without the flag", "[ContextCleanup{}, 1]", "[1]"},
    };
    for (const auto& c : cases) {
        // The capture is created before the input is parsed and composed, and it ends with the
        // loop body, so each case has a capture of its own.
        testsupport::LogCapture log;
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        // The expected text is parsed but not composed, so a row has to give the final form. A
        // node written there that the rules would still rewrite makes the case fail.
        const DGTreeRef expected = ruleTree(QString::fromUtf8(c.composed));
        // Trees are compared, not their text, so spacing in the table does not matter. The
        // descriptions serve the failure message only.
        EXPECT_TRUE(DGTree::equal(composed.get(), expected.get()))
            << c.what << "\ngave: " << readMeText(composed.get()) << "\nwanted: " << readMeText(expected.get());
    }
}

} // namespace
