// Apple drawing statements: derived colours (expressions over the parent's
// component arrays, and the requests that declare and fill those arrays)
// and colour blending (the mid-point stop's mix through a local closure or
// the colour class's method, and a shadow colour's alpha). Rule by rule on
// hand-made trees, then over the generated-code check's documents.
#include "rulegraft/modules/AppleDrawingRun.h"

#include "app/AppTestSupport.h"
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/core/DGConversion.h"

#include "model/document/DLCanvas.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLGradient.h"
#include "model/library/DLNullItem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace appledrawing;

// A run holds only the modules listed here, so each tree expected below shows what these three do
// together. The math module is there for the arithmetic that shadow and highlight leave behind.
ModuleRun derivationRun(quint64 target = 2)
{
    return ModuleRun::withModules({QStringLiteral("DGModule_Colors_Derivation"), QStringLiteral("DGModule_Library"), QStringLiteral("DGModule_Code_Math")},
                                  {}, appleConfiguration(target));
}

// Each module is asked on its own for each target, and the message carries both names, so a
// failure tells which pair broke. The targets 256 and 512 have to be refused by both modules, not
// merely give empty output.
TEST(DGModuleAppleColorMixingLoading, BothForUIKitAndAppKitOnly)
{
    for (const char* module : {"DGModule_Colors_Derivation", "DGModule_Colors_Blending"}) {
        for (quint64 target : kAppleTargets)
            EXPECT_TRUE(appleLoads(QString::fromLatin1(module), appleConfiguration(target))) << module << " for " << target;
        for (quint64 target : {256, 512})
            EXPECT_FALSE(appleLoads(QString::fromLatin1(module), appleConfiguration(target))) << module << " for " << target;
    }
}

// ---- derivation ----------------------------------------------------------------------------

#define MIX_BASE "LibraryColor{name: \"base\", identifier: \"base\", isLocal: true}"
// The index is turned into text with #i and joined to the neighbouring literals, so MIX_H(2) ends
// in "index: 2". Pass a plain number: a variable would put its name into the tree text, not its
// value.
#define MIX_H(i) "AccessIndexedTuple{identifier: [\"base\", \"HSBA\"], index: " #i "}"
// The array's identifier is a list of the parent's identifier and a suffix. The RGBA and HSBA
// arrays of one parent therefore have different names and can be declared side by side in one
// method.
#define MIX_R(i) "AccessIndexedTuple{identifier: [\"base\", \"RGBA\"], index: " #i "}"

// A derived local colour's declaration, in the order the conversion gives
// the method's colours: the parent, its components request, the child.
TEST(DGModuleAppleColorDerivation, WorkedExampleByHue)
{
    // The order of the output matters: the array is declared, then filled through the InOut
    // arguments of "get", and only then read by the child. With hue 0.3 the amount takes the hue's
    // place and the child reads places 1, 2 and 3; place 0 is filled but not read. The second case
    // gives "_base" as the colour and "base" as the identifier, which shows that the receiver
    // comes from the one and the array's name from the other.
    expectAppleComposed(
        derivationRun(),
        {{"accent from base by hue 0.3",
          "[LibraryItemDeclaration{item: LibraryColor{name: \"base\", identifier: \"base\", isLocal: true, isDerived: false, derivationComponents: null, "
          "value: ColorRGB{red: 0.2, green: 0.4, blue: 0.6, alpha: 1}}}, LibraryItemDeclaration{item: DeclareHSBComponents{color: " MIX_BASE "}}, "
          "LibraryItemDeclaration{item: LibraryColor{name: \"accent\", identifier: \"accent\", isLocal: true, isDerived: true, derivationComponents: null, "
          "value: ColorDerivationHue{parent: " MIX_BASE ", amount: 0.3}}}]",
          "[Declaration{type: TypeColor{}, identifier: \"base\", value: ColorRGB{red: 0.2, green: 0.4, blue: 0.6, alpha: 1}}, "
          "DeclarationOfArrayOf4Numbers{mutable: true, identifier: [\"base\", \"HSBA\"]}, "
          "CallMethod{receiver: " MIX_BASE ", name: \"get\", arguments: [MethodArgument{name: \"hue\", value: InOut{value: " MIX_H(0) "}}, "
          "MethodArgument{name: \"saturation\", value: InOut{value: " MIX_H(1) "}}, MethodArgument{name: \"brightness\", value: InOut{value: " MIX_H(2) "}}, "
          "MethodArgument{name: \"alpha\", value: InOut{value: " MIX_H(3) "}}]}, EndStatement{}, "
          "Declaration{type: TypeColor{}, identifier: \"accent\", value: ColorHSB{hue: 0.3, saturation: " MIX_H(1) ", brightness: " MIX_H(2) ", alpha: " MIX_H(3) "}}]"},
         {"the RGB request: its own array and the four RGBA places", "RGBComponentsDeclaration{color: \"_base\", identifier: \"base\"}",
          "[DeclarationOfArrayOf4Numbers{mutable: true, identifier: [\"base\", \"RGBA\"]}, "
          "CallMethod{receiver: \"_base\", name: \"get\", arguments: [MethodArgument{name: \"red\", value: InOut{value: " MIX_R(0) "}}, "
          "MethodArgument{name: \"green\", value: InOut{value: " MIX_R(1) "}}, MethodArgument{name: \"blue\", value: InOut{value: " MIX_R(2) "}}, "
          "MethodArgument{name: \"alpha\", value: InOut{value: " MIX_R(3) "}}]}, EndStatement{}]"}});
}

// Hue, saturation and brightness each put the amount in one place of an HSB colour and read the
// other three from the parent's array. Copy and opacity work on the parent colour itself, so they
// must not refer to an array that nobody may have declared for them.
TEST(DGModuleAppleColorDerivation, EveryKindOverItsArray)
{
    // For saturation 0.9 the result reads places 0, 2 and 3, and place 1 is the amount; for
    // brightness 0.1 it reads 0, 1 and 3. The last case passes the colour as plain text, which
    // becomes the first part of the array's identifier, while the index goes through unchanged.
    expectAppleComposed(
        derivationRun(),
        {{"copy: the parent, no array", "ColorDerivationCopy{parent: " MIX_BASE "}", MIX_BASE},
         {"opacity 0.4 replaces the alpha", "ColorDerivationOpacity{parent: " MIX_BASE ", amount: 0.4}", "ColorWithAlpha{color: " MIX_BASE ", alpha: 0.4}"},
         {"saturation: the amount as the saturation", "ColorDerivationSaturation{parent: " MIX_BASE ", amount: 0.9}",
          "ColorHSB{hue: " MIX_H(0) ", saturation: 0.9, brightness: " MIX_H(2) ", alpha: " MIX_H(3) "}"},
         {"brightness: the amount as the brightness", "ColorDerivationBrightness{parent: " MIX_BASE ", amount: 0.1}",
          "ColorHSB{hue: " MIX_H(0) ", saturation: " MIX_H(1) ", brightness: 0.1, alpha: " MIX_H(3) "}"},
         {"an array of an identifier text", "ColorGetFromHSBA{color: \"tint\", index: 2}", "AccessIndexedTuple{identifier: [\"tint\", \"HSBA\"], index: 2}"}});
}

// Shadow and highlight with the amount at the ends: the expressions, and
// what they evaluate to for a parent of known components. Shadow reads only
// the HSBA array, highlight only the RGBA array.
TEST(DGModuleAppleColorDerivation, ShadowAndHighlightAtTheEnds)
{
    // This run leaves the array elements as they are, so the loop below can see which array is
    // read. The second run replaces them with numbers. Its two arrays differ in the first three
    // places, so reading the wrong array gives a wrong number, and an index outside 0 to 3 becomes
    // UNKNOWN and fails the comparison.
    const ModuleRun run = derivationRun();
    // The parent's components as numbers: each array element of base
    // becomes its value, then the math module evaluates what is left.
    const ModuleRun valued = ModuleRun::withModules(
        {QStringLiteral("DGModule_Colors_Derivation"), QStringLiteral("DGModule_Code_Math")},
        {DGModuleTestFromRules(QStringLiteral("Components"), R"x(
composing map:
- AccessIndexedTuple{identifier: ["base", "HSBA"], index: $i} -> map on $i: {0 -> 0.5; 1 -> 0.6; 2 -> 0.8; 3 -> 0.4; None -> UNKNOWN{}}
- AccessIndexedTuple{identifier: ["base", "RGBA"], index: $i} -> map on $i: {0 -> 0.1; 1 -> 0.2; 2 -> 0.3; 3 -> 0.4; None -> UNKNOWN{}}
)x")},
        appleConfiguration(2));
    // Shadow moves two components with the amount: brightness goes from 0.8 to 0 and alpha from
    // 0.4 to 1, while hue 0.5 and saturation 0.6 stay. Highlight moves all four towards 1, alpha
    // included, so red goes from 0.1 to 1 and alpha from 0.4 to 1.
    expectAppleComposed(
        valued,
        {{"shadow 0: brightness and alpha kept", "ColorDerivationShadow{parent: " MIX_BASE ", amount: 0}",
          "ColorHSB{hue: 0.5, saturation: 0.6, brightness: 0.8, alpha: 0.4}"},
         {"shadow 1: brightness 0, alpha 1", "ColorDerivationShadow{parent: " MIX_BASE ", amount: 1}",
          "ColorHSB{hue: 0.5, saturation: 0.6, brightness: 0, alpha: 1}"},
         {"highlight 0: the parent's components", "ColorDerivationHighlight{parent: " MIX_BASE ", amount: 0}",
          "ColorRGB{red: 0.1, green: 0.2, blue: 0.3, alpha: 0.4}"},
         {"highlight 1: all four 1", "ColorDerivationHighlight{parent: " MIX_BASE ", amount: 1}", "ColorRGB{red: 1, green: 1, blue: 1, alpha: 1}"}});
    // Amounts between the ends keep the parent's components in the expression, where an amount of
    // 0 or 1 could let some of them drop out. The amounts are text so that they enter the request
    // exactly as written.
    for (const char* amount : {"0.25", "0.75"}) {
        // The macro's text and the literals around it join into one string before arg() runs, so
        // %1 is the only marker to fill. A % followed by a digit inside MIX_BASE would disturb
        // this.
        const DGTreeRef shadow = run.compose(ruleTree(QStringLiteral("ColorDerivationShadow{parent: " MIX_BASE ", amount: %1}").arg(QLatin1String(amount))));
        // This has to be checked before the loop: with no element found, the loop would run zero
        // times and the test would pass without having compared anything.
        EXPECT_FALSE(appleFound(shadow, u"AccessIndexedTuple").empty());
        for (const DGTreeRef& element : appleFound(shadow, u"AccessIndexedTuple"))
            EXPECT_TRUE(DGTree::equal(appleChild(element, "identifier"), ruleTree(QStringLiteral(R"x(["base", "HSBA"])x")))) << appleDrawingText(shadow);
        const DGTreeRef highlight =
            run.compose(ruleTree(QStringLiteral("ColorDerivationHighlight{parent: " MIX_BASE ", amount: %1}").arg(QLatin1String(amount))));
        // Four elements are expected, one for each component. Together with the loop below, which
        // wants each of them to belong to the RGBA array, this rules out an additional read of the
        // HSBA array.
        EXPECT_EQ(appleFound(highlight, u"AccessIndexedTuple").size(), 4u) << appleDrawingText(highlight);
        for (const DGTreeRef& element : appleFound(highlight, u"AccessIndexedTuple"))
            EXPECT_TRUE(DGTree::equal(appleChild(element, "identifier"), ruleTree(QStringLiteral(R"x(["base", "RGBA"])x")))) << appleDrawingText(highlight);
    }
}

// A derived colour of the style class as a property, once the derivation
// module has made its value an expression: copy and opacity are still
// their values, a highlight a getter that reads the parent's components.
TEST(DGModuleAppleColorDerivation, StyleClassPropertiesOfDerivedColours)
{
    // The same three modules serve here, because the request is a library item whose value is a
    // derivation: the item's own rules and the derivation's rules have to work on one tree.
    const ModuleRun run = derivationRun();
    // Both values are single expressions over the parent, and derivationComponents is null because
    // neither needs an array. The result is therefore the bare expression, with no getter around
    // it.
    expectAppleComposed(
        run, {{"copy", "ExpressionOfLibraryItem{item: LibraryColor{identifier: \"d\", isDerived: true, derivationComponents: null, "
                       "value: ColorDerivationCopy{parent: " MIX_BASE "}}}", MIX_BASE},
              {"opacity", "ExpressionOfLibraryItem{item: LibraryColor{identifier: \"d\", isDerived: true, derivationComponents: null, "
                          "value: ColorDerivationOpacity{parent: " MIX_BASE ", amount: 0.4}}}",
               "ColorWithAlpha{color: " MIX_BASE ", alpha: 0.4}"}});
    // Here derivationComponents carries a request for the parent's RGB components. The array has
    // to be declared and filled before the value can be read, which takes statements, so a single
    // expression is not enough.
    const DGTreeRef highlight = run.compose(ruleTree(QStringLiteral(
        "ExpressionOfLibraryItem{item: LibraryColor{identifier: \"d\", isDerived: true, derivationComponents: DeclareRGBComponents{color: " MIX_BASE
        "}, value: ColorDerivationHighlight{parent: " MIX_BASE ", amount: 0.5}}}")));
    // ASSERT ends the test here, since the counts below have no meaning for another kind of
    // result. The pointer is tested before asNode is called on it.
    ASSERT_TRUE(highlight && highlight->asNode(u"ClassPropertyGetterImplementation")) << appleDrawingText(highlight);
    // One array declaration inside the getter means that the components request was expanded in
    // its body, and once only. The single Return then hands back the highlight built from that
    // array.
    EXPECT_EQ(appleFound(highlight, u"DeclarationOfArrayOf4Numbers").size(), 1u) << appleDrawingText(highlight);
    EXPECT_EQ(appleFound(highlight, u"Return").size(), 1u) << appleDrawingText(highlight);
    EXPECT_TRUE(appleFound(highlight, u"UNEXPECTED").empty()) << appleDrawingText(highlight);
}

// ---- blending ------------------------------------------------------------------------------

ModuleRun blendingRun(bool looksmith, quint64 target = 2)
{
    const DGConfigurationPtr configuration = appleConfiguration(target);
    // This flag alone chooses between the two forms of the mix: false gives a call of a local
    // closure, true a method call on the first colour. It is set before the run is built from the
    // configuration.
    configuration->setIsLooksmithClass(looksmith);
    return ModuleRun::withModules({QStringLiteral("DGModule_Colors_Blending"), QStringLiteral("DGModule_Colors_Derivation")}, {}, configuration);
}

// The two colours differ only in their identifier, which is enough to show in the expected trees
// which one became the receiver or came first among the arguments.
#define MIX_A "LibraryColor{identifier: \"a\", isLocal: true}"
#define MIX_B "LibraryColor{identifier: \"b\", isLocal: true}"
// A system colour has a selector and no identifier. It stands beside the library colours because a
// multiplied alpha is worked out differently for the two kinds.
#define MIX_SYSTEM "SystemColor{selector: \"redColor\"}"

// The mid-point mix has two parts that must agree: the use, which calls the closure or the method,
// and the declaration, which appears only when its search tree contains such a use.
TEST(DGModuleAppleColorBlending, AverageColourByClosureOrMethod)
{
    // Two averages with the colours swapped are two different uses. They still have to share one
    // closure, because the closure takes its colours as arguments and does not depend on which
    // ones they are.
    const char* const twice = "[BlendedColorClosureConditionedDeclaration{searchTree: [G{colors: [AverageColor{first: " MIX_A ", second: " MIX_B "}]}, "
                              "G{colors: [AverageColor{first: " MIX_B ", second: " MIX_A "}]}]}]";
    const DGTreeRef canvas = blendingRun(false).compose(ruleTree(QString::fromLatin1(twice)));
    EXPECT_EQ(appleFound(canvas, u"ClosureDeclaration").size(), 1u) << appleDrawingText(canvas);
    // The closure's body holds two of these declarations, one for the components of each colour. A
    // second copy of the body would bring the count to four.
    EXPECT_EQ(appleFound(canvas, u"MultiDeclaration").size(), 2u) << appleDrawingText(canvas);
    // The arguments keep the order first colour, fraction, second colour. In the second case one
    // search tree has no average in it and the other request has no search tree at all; neither
    // may bring a closure into the method.
    expectAppleComposed(
        blendingRun(false),
        {{"canvas code: the closure with 0.5 between", "AverageColor{first: " MIX_A ", second: " MIX_B "}",
          "CallFunction{name: BlendedColorClosure{}, arguments: [" MIX_A ", 0.5, " MIX_B "]}"},
         {"no use: no closure", "[BlendedColorClosureConditionedDeclaration{searchTree: [G{colors: [" MIX_A "]}]}, BlendedColorClosureConditionedDeclaration{}]", ""}});
    // The style class: the first colour's method, no closure anywhere.
    const DGTreeRef styleClass = blendingRun(true).compose(ruleTree(QString::fromLatin1(twice)));
    // The input is the same as for the canvas code, so the difference comes from the flag alone.
    // Both checks are needed: a closure's name left behind without its declaration would be a call
    // to something undefined.
    EXPECT_TRUE(appleFound(styleClass, u"ClosureDeclaration").empty()) << appleDrawingText(styleClass);
    EXPECT_TRUE(appleFound(styleClass, u"BlendedColorClosure").empty()) << appleDrawingText(styleClass);
    // The fraction is the share of the second colour, the one passed as an argument, and the
    // receiver gets the rest. Both spellings of the names stay in the tree as Aged nodes, so
    // composing does not yet settle on one of them.
    expectAppleComposed(blendingRun(true), {{"style class: a method call on the first colour", "AverageColor{first: " MIX_A ", second: " MIX_B "}",
                                             "CallMethod{isAttached: Aged{legacy: true, modern: false}, receiver: " MIX_A ", name: Aged{legacy: \"blendedColor\", modern: \"blended\"}, "
                                             "arguments: [MethodArgument{name: \"withFraction\", value: 0.5}, MethodArgument{name: Aged{legacy: \"ofColor\", modern: \"of\"}, value: " MIX_B "}]}"}});
    // The closure's name stays a node of its own until unparsing, where it becomes this word. The
    // documents' test at the end looks for the same word in the printed call.
    EXPECT_TRUE(DGTree::equal(blendingRun(false).unparse(ruleTree(QStringLiteral("BlendedColorClosure{}"))), ruleTree(QStringLiteral("\"blendedColor\""))));
}

// The body mixes each component as second × fraction + first × (1 − fraction). With red 0.2 and
// 0.8 and a fraction of 0.25 that is 0.2 + 0.15 = 0.35; a fraction of 0 gives the first colour and
// 1 the second. Alpha is mixed in the same way as the others.
TEST(DGModuleAppleColorBlending, ExtensionMethodAndBody)
{
    const ModuleRun run = blendingRun(true);
    // Composes a request, expects exactly one MethodInterface in it and returns the identifier of
    // that method's second argument, the colour. The kind and count checks come first so that
    // at(1) is reached only when there are two arguments.
    const auto colorArgument = [&](const char* request) {
        const DGTreeRef composed = appleDrawingFlat(run.compose(ruleTree(QString::fromLatin1(request))));
        const std::vector<DGTreeRef> interfaces = appleFound(composed, u"MethodInterface");
        EXPECT_EQ(interfaces.size(), 1u) << appleDrawingText(composed);
        const DGTree* arguments = interfaces.empty() ? nullptr : appleChild(interfaces.front(), "arguments");
        const DGTree* second = arguments && arguments->kind() == DGTreeClass::Kind::Sequence && arguments->asSequence()->count() == 2
                                   ? arguments->asSequence()->at(1)
                                   : nullptr;
        return appleDrawingFlat(appleChild(second, "identifier"));
    };
    // The declaration of the method can call its argument plainly "color", as no body there has to
    // tell two colours apart.
    EXPECT_TRUE(DGTree::equal(colorArgument("ColorClassExtensionInterface{}"), ruleTree(QStringLiteral(R"x(["color"])x"))))
        << appleDrawingText(colorArgument("ColorClassExtensionInterface{}"));
    // The implementation needs the numbered name, because the body below calls "get" on ["color",
    // 1] and ["color", 2]. With the plain name here, the second of these would refer to nothing.
    EXPECT_TRUE(DGTree::equal(colorArgument("ColorClassExtensionImplementation{}"), ruleTree(QStringLiteral(R"x(["color", 2])x"))))
        << appleDrawingText(colorArgument("ColorClassExtensionImplementation{}"));
    // The body: both colours' components (from 0), read, mixed, returned.
    expectAppleComposed(
        run, {{"the blend body", "ColorBlendingImplementation{}",
               "[MultiDeclaration{type: TypeNumber{}, assignments: [MultiDeclarationAssignment{type: TypeNumber{}, identifier: [\"r\", 1], value: 0}, "
               "MultiDeclarationAssignment{type: TypeNumber{}, identifier: [\"g\", 1], value: 0}, MultiDeclarationAssignment{type: TypeNumber{}, identifier: [\"b\", 1], value: 0}, "
               "MultiDeclarationAssignment{type: TypeNumber{}, identifier: [\"a\", 1], value: 0}]}, "
               "MultiDeclaration{type: TypeNumber{}, assignments: [MultiDeclarationAssignment{type: TypeNumber{}, identifier: [\"r\", 2], value: 0}, "
               "MultiDeclarationAssignment{type: TypeNumber{}, identifier: [\"g\", 2], value: 0}, MultiDeclarationAssignment{type: TypeNumber{}, identifier: [\"b\", 2], value: 0}, "
               "MultiDeclarationAssignment{type: TypeNumber{}, identifier: [\"a\", 2], value: 0}]}, BlankLine{}, "
               "CallMethod{receiver: [\"color\", 1], name: \"get\", arguments: [MethodArgument{name: \"red\", value: InOut{value: [\"r\", 1]}}, "
               "MethodArgument{name: \"green\", value: InOut{value: [\"g\", 1]}}, MethodArgument{name: \"blue\", value: InOut{value: [\"b\", 1]}}, "
               "MethodArgument{name: \"alpha\", value: InOut{value: [\"a\", 1]}}]}, EndStatement{}, "
               "CallMethod{receiver: [\"color\", 2], name: \"get\", arguments: [MethodArgument{name: \"red\", value: InOut{value: [\"r\", 2]}}, "
               "MethodArgument{name: \"green\", value: InOut{value: [\"g\", 2]}}, MethodArgument{name: \"blue\", value: InOut{value: [\"b\", 2]}}, "
               "MethodArgument{name: \"alpha\", value: InOut{value: [\"a\", 2]}}]}, EndStatement{}, BlankLine{}, "
               "Declaration{type: TypeNumber{}, identifier: \"r\", value: Plus{left: Multiply{left: [\"r\", \"2\"], right: \"fraction\"}, right: Multiply{left: [\"r\", \"1\"], right: Minus{left: 1, right: \"fraction\"}}}}, "
               "Declaration{type: TypeNumber{}, identifier: \"g\", value: Plus{left: Multiply{left: [\"g\", \"2\"], right: \"fraction\"}, right: Multiply{left: [\"g\", \"1\"], right: Minus{left: 1, right: \"fraction\"}}}}, "
               "Declaration{type: TypeNumber{}, identifier: \"b\", value: Plus{left: Multiply{left: [\"b\", \"2\"], right: \"fraction\"}, right: Multiply{left: [\"b\", \"1\"], right: Minus{left: 1, right: \"fraction\"}}}}, "
               "Declaration{type: TypeNumber{}, identifier: \"a\", value: Plus{left: Multiply{left: [\"a\", \"2\"], right: \"fraction\"}, right: Multiply{left: [\"a\", \"1\"], right: Minus{left: 1, right: \"fraction\"}}}}, "
               "BlankLine{}, Return{value: ColorRGB{red: \"r\", green: \"g\", blue: \"b\", alpha: \"a\"}}]"}});
}

// The cases run from the simplest result to the general one. A multiplied alpha differs from a
// replaced one only where the colour has an alpha of its own to take into account.
TEST(DGModuleAppleColorBlending, ShadowColourAlpha)
{
    // An alpha of 1 changes nothing, and the clear colour stays clear, so both give the colour
    // back without a call. A system colour takes 0.5 directly. A library colour may be
    // translucent: with an alpha of its own of 0.8 the product would be 0.4, but that alpha is
    // read at run time, so the multiplication stays in the tree.
    expectAppleComposed(
        blendingRun(false),
        {{"alpha 1: the colour", "ColorMultiplyAlpha{color: " MIX_A ", alpha: 1}", MIX_A},
         {"the clear colour at any alpha", "[ColorMultiplyAlpha{color: SystemClearColor{}, alpha: 0.5}, ColorMultiplyAlpha{color: SystemClearColor{}, alpha: 1}]",
          "[SystemClearColor{}, SystemClearColor{}]"},
         {"a system colour at 0.5: that alpha", "ColorMultiplyAlpha{color: " MIX_SYSTEM ", alpha: 0.5}", "ColorWithAlpha{color: " MIX_SYSTEM ", alpha: 0.5}"},
         {"a library colour: its own alpha × 0.5", "ColorMultiplyAlpha{color: " MIX_A ", alpha: 0.5}",
          "ColorWithAlpha{color: " MIX_A ", alpha: Multiply{left: ColorGetAlpha{color: " MIX_A "}, right: 0.5}}"}});
}

// ---- the check's documents -----------------------------------------------------------------

class DGModuleAppleColorMixingFixtures : public DocumentTest {
protected:
    // Makes the canvas the child of a drawing method node, which gives the rules a whole method to
    // work on, with a place for its local declarations.
    static DGTreeRef standalone(const std::shared_ptr<DLCanvas>& canvas)
    {
        // The model's converters have to be registered before DGConvertToTree is called in the
        // return statement.
        DGRegisterModelConverters();
        // A named local, so that the scope stays open until the conversion in the return statement
        // is done; a temporary would end at once.
        DGConversionCache::Scope scope;
        return DGNode::createWithChildren(u"StandaloneDrawingMethod", {{DGKey("canvas"), DGConvertToTree(canvas)}});
    }
    // The fixture's document, with `fills` boxes filled with its gradient
    // "offCentre" (mid-point at 0.3).
    static DGTreeRef fixtureTree(const char* fixture, int fills = 0)
    {
        // Each call starts from a new document, so the boxes added for one case do not turn up in
        // the next.
        const CheckDocument d = checkDocument(newDocument(), appleDrawingFixture(fixture), false);
        // With the default of no fills the document stays as the fixture made it, even if it has
        // this gradient. A fixture without the gradient is left alone too, whatever the number of
        // fills.
        for (const auto& gradient : d.library->gradients())
            if (gradient->name() == QLatin1String("offCentre"))
                for (int i = 0; i < fills; ++i) {
                    // The boxes are 40 wide and start 50 apart, so box 0 covers 10 to 50 and box 1
                    // covers 60 to 100. They do not overlap, and each has its own name.
                    auto box = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
                    box->setName(QStringLiteral("box%1").arg(i));
                    box->setAnchorX(10 + 50 * i);
                    box->setAnchorY(10);
                    box->setWidth(40);
                    box->setHeight(40);
                    box->setFill(gradient);
                    // With no stroke colour, the gradient fill is the one thing a box adds to the
                    // colours the method uses.
                    box->setStrokeColor(d.library->nullItem());
                    d.canvas->rootGroup()->addGraphic(box);
                }
        return standalone(d.canvas);
    }
    // Stops after composing, so that a request which no rule has taken can still be found by its
    // node type. In printed text it could no longer be told apart so plainly.
    static DGTreeRef composed(const DGTreeRef& tree, quint64 target)
    {
        const ModuleRun run = ModuleRun::everyModule(appleConfiguration(target));
        return run.compose(run.prune(tree));
    }
    // Joins the text of all the generated sources, so the counts in the test apply to the whole
    // output and not to a single file. A source without a string adds nothing.
    static QString printed(const DGTreeRef& tree, quint64 target)
    {
        const DGResultPtr result = ModuleRun::everyModule(appleConfiguration(target)).generate(tree);
        QString text;
        for (const DGFile& file : result->sources())
            text += file.string().value_or(QString());
        return text;
    }
};

// No request of the two modules is left in the documents' code; one closure
// where a method fills with an off-centre gradient, none without.
TEST_F(DGModuleAppleColorMixingFixtures, DocumentsMixAndDeriveTheirColours)
{
    // These are intermediate nodes, which the rules have to replace before printing. A new request
    // type added to either module belongs in this list too, or a leftover of it would go unnoticed
    // here.
    const char* const left[] = {"AverageColor", "ColorMultiplyAlpha", "BlendedColorClosureConditionedDeclaration", "ColorBlendingClosureDeclaration",
                                "ColorBlendingImplementation", "ColorDerivationCopy", "ColorDerivationOpacity", "ColorDerivationHue",
                                "ColorDerivationSaturation", "ColorDerivationBrightness", "ColorDerivationShadow", "ColorDerivationHighlight",
                                "RGBComponentsDeclaration", "HSBComponentsDeclaration", "ColorGetRGBA", "ColorGetHSBA", "ColorGetFromRGBA",
                                "ColorGetFromHSBA", "ColorComponentBlend"};
    // The first three rows vary only the number of fills: 2 and 1 both want one closure, 0 wants
    // none. So the closure depends on there being a use, not on how many there are, and the
    // gradient's mere presence in the library does not count.
    const struct {
        const char* fixture;
        int fills;
        int closures;
    } cases[] = {{"gradientsAndImages", 2, 1}, {"gradientsAndImages", 1, 1}, {"gradientsAndImages", 0, 0}, {"derivedColors", 0, 0},
                 {"imageFills", 0, 0},         {"groups", 0, 0},            {"everyShape", 0, 0}};
    for (quint64 target : kAppleTargets)
        for (const auto& c : cases) {
            // The tree is built once and used for both checks, so the composed tree and the
            // printed text describe the same document.
            const DGTreeRef tree = fixtureTree(c.fixture, c.fills);
            const DGTreeRef made = composed(tree, target);
            for (const char* type : left)
                EXPECT_TRUE(appleFound(made, QString::fromLatin1(type)).empty()) << c.fixture << " " << target << ": " << type << " left";
            // The closure's body mixes red once.
            const QString text = printed(tree, target);
            EXPECT_EQ(text.count(QStringLiteral("r2 * fraction")), c.closures) << c.fixture << " with " << c.fills << " fills, " << target << "\n"
                                                                               << text.toStdString();
            // (AppKit prints no colours or gradients yet.)
            if (c.closures && (target == 2 || target == 128))
                EXPECT_EQ(text.count(QStringLiteral("blendedColor(sky, 0.5, sea)")), 1) << target << "\n" << text.toStdString();
        }
    // The derived colours read their parent's arrays, declared once each.
    for (quint64 target : {2, 128}) {
        // The printed text is examined for these two targets only, the same ones for which the
        // blended call is looked up above.
        const QString derived = printed(fixtureTree("derivedColors"), target);
        // An array may be printed as one declaration with a size or as separate variables, so both
        // spellings are counted, and a sum of 1 accepts exactly one of them. "[4]" matches the
        // declaration and no read, as the elements go from 0 to 3.
        EXPECT_EQ(derived.count(QStringLiteral("base2HSBA[4]")) + derived.count(QStringLiteral("var base2HSBA_0")), 1)
            << target << "\n" << derived.toStdString();
        EXPECT_EQ(derived.count(QStringLiteral("base2RGBA[4]")) + derived.count(QStringLiteral("var base2RGBA_0")), 1)
            << target << "\n" << derived.toStdString();
    }
}

} // namespace
