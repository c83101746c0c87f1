// Swift: Memory, Swift 3 and Swift 4: memory-management nodes gone from
// Swift code (wrappers their value, retaining statements and the statement
// form of a Core Foundation autorelease removed), which version module the
// language version loads, and the text-attribute key type, attribute names
// and font weights each version prints, by every module that loads for
// Swift.
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

namespace swiftmemorytest {
namespace {

// Fixes the language to Swift and leaves the version to the caller, since the version alone
// decides between the two version modules. A version of 0 is set like any other and ends up on the
// Swift 3 side.
DGConfigurationPtr swiftVersionConfiguration(std::int64_t languageVersion)
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(0);
    configuration->setLanguage(DGConfiguration::LanguageSwift);
    configuration->setLanguageVersion(languageVersion);
    return configuration;
}

// Takes every module that loads for the configuration instead of a chosen list, so the texts
// expected below are the joint work of the whole family. A changed rule in another Swift module
// can therefore fail these tests too.
ModuleRun swiftVersionRun(std::int64_t languageVersion)
{
    return ModuleRun::everyModule(swiftVersionConfiguration(languageVersion), {DGModuleTestSwiftNeighbours()});
}

QStringList loadedClasses(const DGConfigurationPtr& configuration)
{
    QStringList names;
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
        names << module->className();
    return names;
}

TEST(DGModuleSwiftMemory, VersionModuleByLanguageVersion)
{
    // The values lie around the switch at 40000: 39999 must still load the Swift 3 module and
    // 40000 already the Swift 4 one. The first element spells out the pair type because the bare
    // braces after it could not be deduced on their own.
    for (const auto& [version, swift4] :
         {std::pair<std::int64_t, bool>{0, false}, {30000, false}, {39999, false}, {40000, true}, {50000, true}}) {
        const QStringList loaded = loadedClasses(swiftVersionConfiguration(version));
        // The two expectations are each other's opposite, so exactly one version module may be
        // loaded for a version: neither both nor none passes.
        EXPECT_EQ(loaded.contains(QStringLiteral("DGModule_Swift_3")), !swift4) << version;
        EXPECT_EQ(loaded.contains(QStringLiteral("DGModule_Swift_4")), swift4) << version;
        EXPECT_TRUE(loaded.contains(QStringLiteral("DGModule_Swift_Memory"))) << version;
    }
    // Neither Objective-C nor Java loads any of the three.
    for (const std::int64_t language : {std::int64_t(DGConfiguration::LanguageObjectiveC), std::int64_t(DGConfiguration::LanguageJava)}) {
        const DGConfigurationPtr configuration = DGConfiguration::create();
        configuration->setLanguage(language);
        // At 40000 the version would suit the Swift 4 module, so only the language can be what
        // keeps it out here.
        configuration->setLanguageVersion(40000);
        const QStringList loaded = loadedClasses(configuration);
        for (const char* name : {"DGModule_Swift_3", "DGModule_Swift_4", "DGModule_Swift_Memory"})
            EXPECT_FALSE(loaded.contains(QString::fromUtf8(name))) << name << " for language " << language;
    }
    const struct {
        const char* className;
        const char* name;
    } names[] = {{"DGModule_Swift_Memory", "Swift: Memory"}, {"DGModule_Swift_3", "Swift 3"}, {"DGModule_Swift_4", "Swift 4"}};
    for (const auto& n : names) {
        // A module that never loads would skip the name check without a sound; the flag turns that
        // into a failure.
        bool found = false;
        // Both versions are walked because no single one loads both version modules: Swift 3 is
        // only found at 30000, Swift 4 only at 40000.
        for (const std::int64_t version : {30000, 40000}) {
            for (const DGModulePtr& module : DGModule::modulesForConfiguration(swiftVersionConfiguration(version))) {
                if (module->className() == QString::fromUtf8(n.className)) {
                    EXPECT_EQ(module->name(), QString::fromUtf8(n.name));
                    found = true;
                }
            }
        }
        EXPECT_TRUE(found) << n.className;
    }
}

TEST(DGModuleSwiftMemory, VersionForms)
{
    // Swift 3 joins enum and case into one global name, Swift 4 drops the enum and lowers the
    // first letter of the case: UIFontWeight with UltraLight gives UIFontWeightUltraLight, then
    // .ultraLight, where the inner L keeps its capital. Attribute names follow the same pattern
    // with a prefix and suffix of their own, so Kern gives NSKernAttributeName or .kern.
    const struct {
        const char* what;
        const char* input;
        const char* swift3;
        const char* swift4;
    } cases[] = {
        {"the text-attributes type", "TypeTextAttributes()", "[String: Any]", "[NSAttributedStringKey: Any]"},
        {"the colour attribute", R"x(StringAttribute(name: "ForegroundColor"))x", "NSForegroundColorAttributeName", ".foregroundColor"},
        {"the kerning attribute", R"x(StringAttribute(name: "Kern"))x", "NSKernAttributeName", ".kern"},
        {"a font weight: only the first letter lowered, no enum",
         R"x(HalfAssedEnumValue(enum: "UIFontWeight", case: "UltraLight"))x", "UIFontWeightUltraLight", ".ultraLight"},
        {"a semibold weight", R"x(HalfAssedEnumValue(enum: "UIFontWeight", case: "Semibold"))x", "UIFontWeightSemibold", ".semibold"},
        {"a typed declaration of attributes",
         R"x(Statement(content: TypedIdentifier(identifier: "attributes", type: TypeTextAttributes())))x",
         "attributes: [String: Any]\n", "attributes: [NSAttributedStringKey: Any]\n"},
    };
    const ModuleRun swift3 = swiftVersionRun(30000);
    const ModuleRun swift4 = swiftVersionRun(40000);
    for (const auto& c : cases) {
        // One tree goes through both runs, so the second expectation also relies on the first
        // print leaving the tree as it was.
        const DGTreeRef tree = ruleTree(QString::fromUtf8(c.input));
        EXPECT_EQ(swift3.print(tree).toStdString(), std::string(c.swift3)) << c.what;
        EXPECT_EQ(swift4.print(tree).toStdString(), std::string(c.swift4)) << c.what;
    }
    // Without a version the configuration is Swift 3.
    EXPECT_EQ(swiftVersionRun(0).print(ruleTree(QStringLiteral(R"x(StringAttribute(name: "Kern"))x"))).toStdString(),
              "NSKernAttributeName");
}

TEST(DGModuleSwiftMemory, MemoryNodesVanish)
{
    // CFAutorelease has two readings, told apart by its type child. With a real type, as in
    // TypeGradient(), it is an expression and gives its value, hence draw(gradient). With no type,
    // a null one or an empty list it is a statement and disappears whole, leaving no empty line
    // between its neighbours.
    const struct {
        const char* what;
        const char* input;
        const char* printed;
    } cases[] = {
        {"a cached library colour", R"x(Assignment(left: "cache", right: Retain(value: "color")))x", "cache = color\n"},
        {"an autoreleased value as an argument",
         R"x(CallFunction(name: "use", arguments: [Autorelease(value: "shadow")]))x", "use(shadow)"},
        {"the declaration without its autorelease",
         R"x([Declaration(type: TypeNumber(), identifier: "gradient", value: 1), CFAutorelease(value: "gradient"), Declaration(type: TypeNumber(), identifier: "x", value: 1)])x",
         "let gradient: CGFloat = 1\nlet x: CGFloat = 1\n"},
        {"a null type is a statement too (the key names the null leaf)",
         R"x([Declaration(type: TypeNumber(), identifier: "gradient", value: 1), CFAutorelease(type: null, value: "gradient"), Declaration(type: TypeNumber(), identifier: "x", value: 1)])x",
         "let gradient: CGFloat = 1\nlet x: CGFloat = 1\n"},
        {"so is an empty type",
         R"x([CFAutorelease(type: [], value: "gradient"), Declaration(type: TypeNumber(), identifier: "x", value: 1)])x",
         "let x: CGFloat = 1\n"},
        {"the gradient as an argument",
         R"x(CallFunction(name: "draw", arguments: [CFAutorelease(type: TypeGradient(), value: "gradient")]))x", "draw(gradient)"},
        {"retaining statements and the super call, with or without value",
         R"x([Retainment(), Retainment(value: "a"), Autoreleasement(), Autoreleasement(value: "b"), SuperDealloc(), Declaration(type: TypeNumber(), identifier: "x", value: 1)])x",
         "let x: CGFloat = 1\n"},
        {"the strong attribute", R"x(["a", StrongProperty(), "b"])x", "ab"},
    };
    for (const std::int64_t version : {30000, 40000}) {
        const ModuleRun run = swiftVersionRun(version);
        for (const auto& c : cases)
            EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.input))).toStdString(), std::string(c.printed))
                << c.what << " (version " << version << ")";
    }
}

TEST(DGModuleSwiftMemory, InstanceVariableAssignmentIsRemoved)
{
    // The variables module removes it; the memory module has no rule of its
    // own, so nothing prints an instance-variable access in Swift.
    const ModuleRun run = swiftVersionRun(40000);
    // The declaration behind the assignment serves as a marker: its line has to be all that
    // remains, with no blank line where the assignment stood.
    EXPECT_EQ(run.print(ruleTree(QStringLiteral(
                            R"x([IvarUnownedAssignment(object: Self(), ivar: "targets", value: "targets"), Declaration(type: TypeNumber(), identifier: "x", value: 1)])x")))
                  .toStdString(),
              "let x: CGFloat = 1\n");
}

} // namespace
} // namespace swiftmemorytest
