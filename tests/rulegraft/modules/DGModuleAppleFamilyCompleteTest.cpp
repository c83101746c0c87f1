// The Apple framework-call family as a whole: all nineteen modules with
// their names, the framework each loads for and the hooks each offers.
// UIKit loads every one, AppKit the eleven that serve both frameworks, Java
// and an unknown framework none; the two modules that share the name
// "Gradients: CGGradient" both load under UIKit.
#include "AppleFrameworkRun.h"

#include <gtest/gtest.h>

#include <set>

namespace {
namespace applefamilycomplete {

using namespace appleframework;

// Each bit stands for one rule list or map that a module can offer, and a table row holds the
// union of its bits. A clear bit is a claim too: NamesAndHooks expects that hook to be empty.
// Pruning and composing cleanup have no bit because no member may offer them.
enum Hook : unsigned {
    ComposingRules = 1u << 0,
    ComposingMap = 1u << 1,
    UnparsingRules = 1u << 2,
    UnparsingMap = 1u << 3,
    UnparsingCleanup = 1u << 4,
};

// The class name is the key that ties a row to a loaded module. The display name can't serve for
// that, since two rows share one, so it is only compared after the match.
struct Member {
    const char* className;
    const char* name;
    bool appKitToo;
    unsigned hooks;
};

// Eight rows are for UIKit alone and eleven have appKitToo set. Blending is the one row with rule
// lists and Transforms the one with a cleanup. A new row also changes the literal counts in the
// tests below.
const Member kMembers[] = {
    {"DGModule_Context_CGContext", "Context: CGContext", true, ComposingMap | UnparsingMap},
    {"DGModule_Context_UIKit", "Other: UIKit", false, ComposingMap | UnparsingMap},
    {"DGModule_Geometry_CoreGraphics", "Geometry: Optimizations", true, ComposingMap | UnparsingMap},
    {"DGModule_Geometry_UIKit", "Geometry: UIKit", false, ComposingMap | UnparsingMap},
    {"DGModule_Paths_UIKit", "Paths: UIKit", false, ComposingMap | UnparsingMap},
    {"DGModule_Paths_CGContext", "Paths: CGContext", true, ComposingMap | UnparsingMap},
    {"DGModule_Transforms_CGContext", "Transforms: CGContext", true, ComposingMap | UnparsingCleanup | UnparsingMap},
    {"DGModule_Gradients_CGContext", "Gradients: CGGradient", false, ComposingMap},
    {"DGModule_Gradients_CGGradient", "Gradients: CGGradient", false, ComposingMap | UnparsingMap},
    {"DGModule_Strings_Foundation", "Strings: Foundation", true, ComposingMap | UnparsingMap},
    {"DGModule_Colors_CGContext", "Colors: CGContext", true, ComposingMap | UnparsingMap},
    {"DGModule_Colors_UIKit", "Colors: UIKit", false, ComposingMap | UnparsingMap},
    {"DGModule_Fonts_UIKit", "Fonts: UIKit", false, ComposingMap | UnparsingMap},
    {"DGModule_Shadows_CGContext", "Shadows: CGContext", true, ComposingMap},
    {"DGModule_Shadows_Extension", "Shadows: Extension", true, ComposingMap | UnparsingMap},
    {"DGModule_Shadows_Foundation", "Shadows: Foundation", true, ComposingMap | UnparsingMap},
    {"DGModule_Images_CGContext", "Images: CGContext", true, ComposingMap},
    {"DGModule_Images_UIKit", "Images: UIKit", false, ComposingMap | UnparsingMap},
    {"DGModule_Blending_CGContext", "Blending: CGContext", true, ComposingRules | ComposingMap | UnparsingRules},
};

std::set<QString> registeredClassNames()
{
    // A set makes the result independent of the order of registration.
    std::set<QString> names;
    for (const DGModuleClass& moduleClass : DGModule::registeredClasses())
        names.insert(moduleClass.name);
    return names;
}

// The family's members that the configuration loads.
std::set<QString> loadedMembers(const DGConfigurationPtr& configuration)
{
    // Modules outside the table are left out, so a comparison with an expected set fails on a
    // missing or an extra family member but not on unrelated modules that load beside them.
    std::set<QString> loaded;
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
        for (const Member& member : kMembers)
            if (module->className() == QLatin1String(member.className))
                loaded.insert(module->className());
    return loaded;
}

TEST(DGModuleAppleFamilyComplete, EveryMemberLoadsForItsFrameworks)
{
    // Registration is checked apart from loading, so a module absent from the registry is reported
    // under its own name and not just as a difference between two sets.
    const std::set<QString> registered = registeredClassNames();
    std::set<QString> uiKitMembers, appKitMembers;
    for (const Member& member : kMembers) {
        const QString className = QString::fromLatin1(member.className);
        EXPECT_TRUE(registered.count(className)) << member.className << " is not registered";
        uiKitMembers.insert(className);
        if (member.appKitToo)
            appKitMembers.insert(className);
    }
    // The sizes guard the table itself. A class name entered twice would collapse in the set and
    // give 18 for nineteen rows.
    EXPECT_EQ(uiKitMembers.size(), 19u);
    EXPECT_EQ(appKitMembers.size(), 11u);
    // The expected sets are the same for both languages, which shows that the framework alone
    // decides within this family.
    for (const Language language : {Language::ObjectiveC, Language::Swift}) {
        SCOPED_TRACE(language == Language::ObjectiveC ? "Objective-C" : "Swift");
        EXPECT_EQ(loadedMembers(configuration(language, DGConfiguration::FrameworkUIKit)), uiKitMembers);
        EXPECT_EQ(loadedMembers(configuration(language, DGConfiguration::FrameworkAppKit)), appKitMembers);
        EXPECT_TRUE(loadedMembers(configuration(language, DGConfiguration::FrameworkUnknown)).empty());
    }
    EXPECT_TRUE(loadedMembers(javaTestConfiguration()).empty());
}

TEST(DGModuleAppleFamilyComplete, NamesAndHooks)
{
    // The loop passes over unknown modules without a word, so the names met are collected and
    // counted at the end.
    std::set<QString> seen;
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration(Language::ObjectiveC))) {
        const Member* member = nullptr;
        // Compares class names and leaves the pointer null for a module outside the family.
        for (const Member& m : kMembers)
            if (module->className() == QLatin1String(m.className))
                member = &m;
        if (!member)
            continue;
        SCOPED_TRACE(member->className);
        seen.insert(module->className());
        EXPECT_EQ(module->name(), QString::fromUtf8(member->name));
        // Both sides are reduced to a bool, so a hook that appears without its bit fails just as a
        // missing one does.
        EXPECT_EQ(!module->composingRules().isEmpty(), bool(member->hooks & ComposingRules));
        // ComposingMap is 2, so without the conversion to bool a present map would compare true
        // with 2 and fail.
        EXPECT_EQ(!module->composingMap().empty(), bool(member->hooks & ComposingMap));
        EXPECT_EQ(!module->unparsingRules().isEmpty(), bool(member->hooks & UnparsingRules));
        EXPECT_EQ(!module->unparsingMap().empty(), bool(member->hooks & UnparsingMap));
        EXPECT_EQ(!module->unparsingCleanup().isEmpty(), bool(member->hooks & UnparsingCleanup));
        // Nothing in pruning, no composing cleanup.
        EXPECT_TRUE(module->pruningRules().isEmpty());
        EXPECT_TRUE(module->pruningMap().empty());
        EXPECT_TRUE(module->pruningCleanup().isEmpty());
        EXPECT_TRUE(module->composingCleanup().isEmpty());
    }
    // Without this count the test would pass when no member loaded at all.
    EXPECT_EQ(seen.size(), 19u);
}

TEST(DGModuleAppleFamilyComplete, BothGradientModulesLoadUnderUIKit)
{
    // Collects class names because the display name can't tell the two modules apart.
    std::set<QString> named;
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration(Language::ObjectiveC)))
        if (module->name() == QLatin1String("Gradients: CGGradient")) {
            named.insert(module->className());
            // Each contributes composing rules of its own.
            EXPECT_FALSE(module->composingMap().empty()) << module->className().toStdString();
        }
    // Equality of the sets also rules out a third module under this name.
    EXPECT_EQ(named, (std::set<QString>{QStringLiteral("DGModule_Gradients_CGContext"), QStringLiteral("DGModule_Gradients_CGGradient")}));
}

} // namespace applefamilycomplete
} // namespace
