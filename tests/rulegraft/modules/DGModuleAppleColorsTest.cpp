// Colors: UIKit and Colors: CGContext: RGB colours split into grey and RGB
// constructions by equality of their component trees (never a named
// colour), HSB constructions, the CGColor and alpha reads, a colour with
// another alpha, the named and system colours, and the Core Graphics colour
// types; under AppKit only the Core Graphics types load.
#include "AppleFrameworkRun.h"

#include <gtest/gtest.h>

namespace {

using namespace appleframework;

// The Core Graphics module is in every run and the UIKit one is added only under UIKit, so an
// AppKit run shows what the first does by itself.
ModuleRun appleColorsComposingRun(std::int64_t framework = DGConfiguration::FrameworkUIKit)
{
    // The language is fixed, yet the composed trees hold for both: where the names differ they
    // keep both spellings in an Aged node, and the choice is left for later.
    const DGConfigurationPtr configuration = appleframework::configuration(Language::ObjectiveC, framework);
    QStringList classes{QStringLiteral("DGModule_Colors_CGContext")};
    if (configuration->isUIKit())
        classes << QStringLiteral("DGModule_Colors_UIKit");
    return ModuleRun::withModules(classes, {}, configuration);
}

// Each row gives a tree, then its Objective-C and its Swift text. Both come from the same composed
// construction, so a change to the grey or RGB rule shows in both columns.
TEST(DGModuleAppleColors, Constructions)
{
    // Grey needs all three components equal: 0.5, 0.5, 0.5 becomes a white level of 0.5, while
    // 0.2, 0.2, 0.3 stays RGB, since a single level could not hold it. In the precision row the
    // same number 0.123456 prints as 0.123 for red and 0.12 for alpha.
    expectPrintedInBoth({
        {"a grey", "ColorRGB(red: 0.5, green: 0.5, blue: 0.5, alpha: 0.3)", "[UIColor colorWithWhite:0.5 alpha:0.3]",
         "UIColor(white: 0.5, alpha: 0.3)"},
        // No named colour from components: an opaque white is a grey level.
        {"an opaque white", "ColorRGB(red: 1, green: 1, blue: 1, alpha: 1)", "[UIColor colorWithWhite:1 alpha:1]",
         "UIColor(white: 1, alpha: 1)"},
        {"two equal components are no grey", "ColorRGB(red: 0.2, green: 0.2, blue: 0.3, alpha: 1)",
         "[UIColor colorWithRed:0.2 green:0.2 blue:0.3 alpha:1]", "UIColor(red: 0.2, green: 0.2, blue: 0.3, alpha: 1)"},
        {"an HSB colour", "ConstructColorHSB(hue: 0.1, saturation: 0.2, brightness: 0.3, alpha: 0.4)",
         "[UIColor colorWithHue:0.1 saturation:0.2 brightness:0.3 alpha:0.4]",
         "UIColor(hue: 0.1, saturation: 0.2, brightness: 0.3, alpha: 0.4)"},
        // Components to the colour precision (3 places by default), alpha to
        // the number precision (2) as any other number.
        {"precision of components only", "ColorRGB(red: 0.123456, green: 0, blue: 1, alpha: 0.123456)",
         "[UIColor colorWithRed:0.123 green:0 blue:1 alpha:0.12]", "UIColor(red: 0.123, green: 0, blue: 1, alpha: 0.12)"},
        {"a grey construction", R"(ConstructColorGray(white: 0.25, alpha: "a"))", "[UIColor colorWithWhite:0.25 alpha:a]",
         "UIColor(white: 0.25, alpha: a)"},
    });
}

TEST(DGModuleAppleColors, ReadsAndDerivations)
{
    // The alpha is read by way of the CGColor, with a function in Objective-C and a property in
    // Swift. The colour may be a whole construction and not just a name. ColorWithAlpha replaces
    // the alpha, so 0.5 is printed as given and not multiplied by the colour's own.
    expectPrintedInBoth({
        {"the CGColor", R"(ColorGetCGColor(color: "color"))", "color.CGColor", "color.cgColor"},
        {"the alpha", R"(ColorGetAlpha(color: "color"))", "CGColorGetAlpha(color.CGColor)", "color.cgColor.alpha"},
        {"the alpha of a construction", "ColorGetAlpha(color: ConstructColorGray(white: 0, alpha: 0.5))",
         "CGColorGetAlpha([UIColor colorWithWhite:0 alpha:0.5].CGColor)", "UIColor(white: 0, alpha: 0.5).cgColor.alpha"},
        {"another alpha", R"(ColorWithAlpha(color: "color", alpha: 0.5))", "[color colorWithAlphaComponent:0.5]",
         "color.withAlphaComponent(0.5)"},
        {"another alpha of a named colour", R"(ColorWithAlpha(color: RedColor(), alpha: "a"))",
         "[UIColor.redColor colorWithAlphaComponent:a]", "UIColor.red.withAlphaComponent(a)"},
    });
}

TEST(DGModuleAppleColors, NamesAndTypes)
{
    // ClearColor and SystemClearColor are separate nodes with the same spelling. Objective-C tells
    // the struct CGColor from the reference CGColorRef, while Swift writes CGColor for both, so
    // the two nodes cannot be merged. The array keeps its element type only in Swift.
    expectPrintedInBoth({
        {"the class", "ColorClass()", "UIColor", "UIColor"},
        {"white", "WhiteColor()", "UIColor.whiteColor", "UIColor.white"},
        {"grey", "GrayColor()", "UIColor.grayColor", "UIColor.gray"},
        {"black", "BlackColor()", "UIColor.blackColor", "UIColor.black"},
        {"clear", "ClearColor()", "UIColor.clearColor", "UIColor.clear"},
        {"the clear system colour", "SystemClearColor()", "UIColor.clearColor", "UIColor.clear"},
        {"red", "RedColor()", "UIColor.redColor", "UIColor.red"},
        {"green", "GreenColor()", "UIColor.greenColor", "UIColor.green"},
        {"blue", "BlueColor()", "UIColor.blueColor", "UIColor.blue"},
        {"cyan", "CyanColor()", "UIColor.cyanColor", "UIColor.cyan"},
        {"magenta", "MagentaColor()", "UIColor.magentaColor", "UIColor.magenta"},
        {"yellow", "YellowColor()", "UIColor.yellowColor", "UIColor.yellow"},
        {"the CGColor struct", "TypeCGColorStruct()", "CGColor", "CGColor"},
        {"the CGColor reference", "TypeCGColor()", "CGColorRef", "CGColor"},
        {"the colour-space struct", "TypeCGColorSpaceStruct()", "CGColorSpace", "CGColorSpace"},
        {"the colour-space reference", "TypeCGColorSPace()", "CGColorSpaceRef", "CGColorSpace"},
        {"an array of colours", "TypeCGColorArray()", "NSArray *", "[CGColor]"},
    });
}

// These trees show what the printed text hides: which values are wrapped for the colour precision,
// and which requests are left untouched for want of a matching rule.
TEST(DGModuleAppleColors, ComposedEdges)
{
    // The three components are compared as trees, without working out their values: three times v
    // × 0.5 is a grey although v is unknown, and v, v, w is not. An RGB colour without an alpha
    // matches neither form and comes back unchanged. The colour array gives up its count and
    // colours, because only the element type matters for a type.
    expectComposed(appleColorsComposingRun(), {
        // Components wrapped for the colour precision, alpha as it is.
        {"an RGB construction", "ColorRGB(red: 0.2, green: 0.2, blue: 0.3, alpha: 1)",
         R"(Construct(type: ColorClass(), name: "color", joiner: "With", arguments: [MethodArgument(name: "red", value: ColorComponent(value: 0.2)), MethodArgument(name: "green", value: ColorComponent(value: 0.2)), MethodArgument(name: "blue", value: ColorComponent(value: 0.3)), MethodArgument(name: "alpha", value: 1)]))"},
        // Grey by structure of the three trees, whatever they are.
        {"three equal expressions", R"(ColorRGB(red: Multiply(left: "v", right: 0.5), green: Multiply(left: "v", right: 0.5), blue: Multiply(left: "v", right: 0.5), alpha: "a"))",
         R"(Construct(type: ColorClass(), name: "color", joiner: "With", arguments: [MethodArgument(name: "white", value: ColorComponent(value: Multiply(left: "v", right: 0.5))), MethodArgument(name: "alpha", value: "a")]))"},
        {"equal but for one expression", R"(ColorRGB(red: "v", green: "v", blue: "w", alpha: 1))",
         R"(Construct(type: ColorClass(), name: "color", joiner: "With", arguments: [MethodArgument(name: "red", value: ColorComponent(value: "v")), MethodArgument(name: "green", value: ColorComponent(value: "v")), MethodArgument(name: "blue", value: ColorComponent(value: "w")), MethodArgument(name: "alpha", value: 1)]))"},
        {"no alpha", "ColorRGB(red: 1, green: 1, blue: 1)", "ColorRGB(red: 1, green: 1, blue: 1)"},
        {"the alpha read", R"(ColorGetAlpha(color: "c"))",
         R"(AccessStructProperty(type: TypeCGColorStruct(), receiver: AccessCaseSensitiveProperty(receiver: "c", uppercase: "CGColor", lowercase: "cgColor"), name: "alpha"))"},
        // One unlabelled argument, not a labelled list.
        {"another alpha", R"(ColorWithAlpha(color: "c", alpha: 0.5))",
         R"(CallMethod(receiver: "c", name: Aged(legacy: "colorWithAlphaComponent", modern: "withAlphaComponent"), argument: Argument(value: 0.5)))"},
        {"a colour array's children dropped", R"(TypeCGColorArray(count: 3, colors: ["a"]))", "ArrayOfCFType(element: TypeCGColor())"},
        // Named colours stay abstract for other modules' composing patterns.
        {"a named colour", "WhiteColor()", "WhiteColor()"},
    });
}

// The Core Graphics types are needed under both frameworks, whereas the constructions spell
// UIColor and so must not load under AppKit.
TEST(DGModuleAppleColors, LoadsByFramework)
{
    const DGConfigurationPtr uiKit = configuration(Language::ObjectiveC);
    const DGConfigurationPtr appKit = configuration(Language::ObjectiveC, DGConfiguration::FrameworkAppKit);
    EXPECT_TRUE(loads(u"DGModule_Colors_UIKit", uiKit));
    EXPECT_TRUE(loads(u"DGModule_Colors_CGContext", uiKit));
    EXPECT_FALSE(loads(u"DGModule_Colors_UIKit", appKit));
    EXPECT_TRUE(loads(u"DGModule_Colors_CGContext", appKit));

    // AppKit: the types are spelled, the UIKit constructions are not made.
    const ModuleRun appKitRun = appleColorsComposingRun(DGConfiguration::FrameworkAppKit);
    // The opaque white that becomes a grey level under UIKit comes back as the same ColorRGB here,
    // because no loaded rule takes it.
    expectComposed(appKitRun, {
        {"a colour array", "TypeCGColorArray()", "ArrayOfCFType(element: TypeCGColor())"},
        {"a colour", "ColorRGB(red: 1, green: 1, blue: 1, alpha: 1)", "ColorRGB(red: 1, green: 1, blue: 1, alpha: 1)"},
    });
    // The type's spelling comes from unparsing and not from composing, so it is checked
    // separately. It has to work without the UIKit module.
    EXPECT_TRUE(DGTree::equal(appKitRun.unparse(ruleTree(QStringLiteral("TypeCGColor()"))),
                              ruleTree(QStringLiteral(R"(CoreType(type: "CGColor"))"))));
}

} // namespace
