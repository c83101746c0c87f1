// Apple drawing statements: library references and local declarations,
// frames, and the resizing drawing methods of the style class's canvases.
// Rule by rule on hand-made trees, and on the generated-code check's
// documents under the application's four Apple targets.
#include "rulegraft/modules/AppleDrawingRun.h"

#include "app/AppTestSupport.h"
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/math/DGAutoresizer.h"

#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace appledrawing;

// Builds a run holding the library and math modules, with room for extra rule sets. The default
// target 2 is iOS Objective-C, so a test that names no target checks that language. The math
// module is part of the set because frame rectangles arrive with StaticMath around their numbers
// and are expected back as plain ones.
ModuleRun libraryRun(quint64 target = 2, DGModuleSet extra = {})
{
    return ModuleRun::withModules({QStringLiteral("DGModule_Library"), QStringLiteral("DGModule_Code_Math")}, std::move(extra),
                                  appleConfiguration(target));
}

// Runs one phase over a table of cases, the phase being given as a pointer to a ModuleRun method
// such as &ModuleRun::compose. Each input text is parsed, put through that phase and compared as a
// tree with the parsed expected text, so spacing in the texts has no effect. The checks are
// EXPECTs: one failing case is reported under its description and the rest still run.
void expectPhase(const ModuleRun& run, DGTreeRef (ModuleRun::*phase)(const DGTree*) const, std::initializer_list<AppleComposedCase> cases)
{
    for (const AppleComposedCase& c : cases) {
        // The capture is created anew for each case and before the input is parsed, so a line
        // logged by the parser or by the phase fails the case that caused it and does not leak
        // into the next one.
        testsupport::LogCapture log;
        // The parsed input is a temporary that lives until the end of this full expression, so the
        // raw pointer the phase receives stays valid through the call; the result is kept in a
        // reference of its own.
        const DGTreeRef result = appleDrawingFlat((run.*phase)(ruleTree(QString::fromUtf8(c.input))));
        EXPECT_TRUE(log.lines.isEmpty()) << c.what << ": " << log.lines.join(u'\n').toStdString();
        // An empty expected text means that the phase must give no tree at all. This differs from
        // "[]", which takes the comparison below and asks for a sequence that is there but has
        // lost its elements.
        if (!*c.composed) {
            EXPECT_FALSE(result) << c.what << "\ngave: " << appleDrawingText(result);
            continue;
        }
        // The expected tree goes through appleDrawingFlat just as the result did, so both sides
        // are compared in the same form. Flattening one of them alone would make cases fail over
        // the shape of their sequences.
        const DGTreeRef expected = appleDrawingFlat(ruleTree(QString::fromUtf8(c.composed)));
        EXPECT_TRUE(DGTree::equal(result, expected)) << c.what << "\ngave: " << appleDrawingText(result) << "\nwanted: " << appleDrawingText(expected);
    }
}

// These item macros expand to plain string literals, which the compiler joins with the literals
// around them. They therefore fit only between literals, not inside a raw string or next to a
// runtime string. This one is a full item with value and components, as a declaration needs it;
// the short forms in the tests leave both out.
#define LIB_GLOBAL_INK                                                                                                          \
    "LibraryColor{name: \"Ink\", identifier: \"ink\", isLocal: false, isDerived: false, derivationComponents: null, "          \
    "value: ColorRGB{red: 0, green: 0, blue: 0, alpha: 1}, components: ColorRGB{red: 0, green: 0, blue: 0, alpha: 1}}"
// The local counterpart of the colour above. It is white where the other is black, so a result
// that mixes up the two values is noticed.
#define LIB_LOCAL_PAPER                                                                                                          \
    "LibraryColor{name: \"Paper\", identifier: \"paper\", isLocal: true, isDerived: false, derivationComponents: null, "        \
    "value: ColorRGB{red: 1, green: 1, blue: 1, alpha: 1}, components: ColorRGB{red: 1, green: 1, blue: 1, alpha: 1}}"

// ---- loading ---------------------------------------------------------------------------

TEST(DGModuleAppleLibraryLoading, LibraryForUIKitAndAppKitResizingForEitherLanguage)
{
    // Both modules must load for each of the targets the other tests loop over; if one did not,
    // the cases that expect no tree could pass simply because no rule ran.
    for (quint64 target : kAppleTargets) {
        EXPECT_TRUE(appleLoads(u"DGModule_Library", appleConfiguration(target))) << target;
        EXPECT_TRUE(appleLoads(u"DGModule_Methods_Resizing_SwiftOrObjecitveC", appleConfiguration(target))) << target;
    }
    // The negative half: these two targets lie outside the Apple group. Without it, a module whose
    // load condition had been lost, and which would then load everywhere, would still pass the
    // loop above.
    for (quint64 target : {256, 512}) {
        EXPECT_FALSE(appleLoads(u"DGModule_Library", appleConfiguration(target))) << target;
        EXPECT_FALSE(appleLoads(u"DGModule_Methods_Resizing_SwiftOrObjecitveC", appleConfiguration(target))) << target;
    }
}

// ---- references ---------------------------------------------------------------------------

TEST(DGModuleAppleLibrary, PruningKeepsShortReferencesAndExpressions)
{
    // The LibraryItemReference wrapper decides what is cut. In the first case the outer gradient
    // is not wrapped and keeps its colors and locations, while the two wrapped stops shrink to
    // name, identifier and isLocal. In the second the gradient itself is wrapped and loses both
    // lists. A variable also keeps its type and evaluated value, and an image keeps wrapper and
    // contents, so the wrapper has to be opened later, when composing.
    expectPhase(
        libraryRun(), &ModuleRun::prune,
        {{"a gradient's stops: short forms of a global and a local colour",
          "LibraryGradient{identifier: \"glow\", colors: [LibraryItemReference{item: " LIB_GLOBAL_INK "}, LibraryItemReference{item: " LIB_LOCAL_PAPER
          "}], locations: [0, 1]}",
          R"x(LibraryGradient{identifier: "glow", colors: [LibraryColor{name: "Ink", identifier: "ink", isLocal: false}, LibraryColor{name: "Paper", identifier: "paper", isLocal: true}], locations: [0, 1]})x"},
         {"a gradient and a shadow reference",
          R"x([LibraryItemReference{item: LibraryGradient{name: "G", identifier: "g", isLocal: true, colors: [], locations: []}}, LibraryItemReference{item: LibraryShadow{name: "S", identifier: "s", isLocal: false, radius: 3}}])x",
          R"x([LibraryGradient{name: "G", identifier: "g", isLocal: true}, LibraryShadow{name: "S", identifier: "s", isLocal: false}])x"},
         {"a variable keeps its type and current value, not its value",
          R"x(LibraryItemReference{item: LibraryVariable{name: "V", identifier: "v", isLocal: true, type: Type{identifier: 2}, value: Provider{evaluated: 3, expression: Plus{left: 1, right: 2}}, evaluated: 3}})x",
          R"x(LibraryVariable{name: "V", identifier: "v", isLocal: true, type: Type{identifier: 2}, evaluated: 3})x"},
         {"a provider anywhere is its expression", R"x(X{a: Provider{evaluated: 3, expression: Plus{left: "x", right: 2}}})x",
          R"x(X{a: Plus{left: "x", right: 2}})x"},
         {"an image stays wrapped", R"x(LibraryItemReference{item: LibraryImage{name: "I", identifier: "logo", isLocal: true, extension: "png"}})x",
          R"x(LibraryItemReference{item: LibraryImage{name: "I", identifier: "logo", isLocal: true, extension: "png"}})x"}});
}

// A global item is a property of the style class, a local one its
// identifier; a global variable is no local declaration either.
TEST(DGModuleAppleLibrary, UnparsingByLocality)
{
    // The result depends on isLocal alone: false gives a property access on Looksmith{}, true
    // gives the bare identifier. The last case fixes what happens when the flag is missing from a
    // variable: it counts as local, so the style class is reached only on an explicit false.
    expectPhase(libraryRun(), &ModuleRun::unparse,
                {{"global colour", R"x(LibraryColor{name: "Ink", identifier: "ink", isLocal: false})x",
                  R"x(AccessProperty{receiver: Looksmith{}, property: "ink"})x"},
                 {"local colour", R"x(LibraryColor{name: "Paper", identifier: "paper", isLocal: true})x", R"x("paper")x"},
                 {"gradient, shadow, image", R"x([LibraryGradient{identifier: "g", isLocal: false}, LibraryShadow{identifier: "s", isLocal: true}, LibraryImage{identifier: "i", isLocal: false, extension: "png"}])x",
                  R"x([AccessProperty{receiver: Looksmith{}, property: "g"}, "s", AccessProperty{receiver: Looksmith{}, property: "i"}])x"},
                 {"global variable", R"x(LibraryVariable{name: "V", identifier: "v", isLocal: false, type: TypeNumber{}, evaluated: 3})x",
                  R"x(AccessProperty{receiver: Looksmith{}, property: "v"})x"},
                 {"local variable", R"x(LibraryVariable{name: "V", identifier: "v", isLocal: true, type: TypeNumber{}, evaluated: 3})x", R"x("v")x"},
                 {"variable without locality", R"x(LibraryVariable{identifier: "v"})x", R"x("v")x"}});
    // Through every module of iOS Objective-C and Swift: the class's name.
    for (quint64 target : {2, 128}) {
        // With the full module set the Looksmith{} node has a rule that prints it, which the
        // two-module run above leaves as a node. Target 2 is Objective-C and 128 is Swift.
        const ModuleRun run = ModuleRun::everyModule(appleConfiguration(target));
        // The item sits in a Statement so that it is printed in the place an expression would have
        // in real output.
        const QString global = run.print(ruleTree(QStringLiteral(R"x(Statement{content: LibraryColor{name: "Ink", identifier: "ink", isLocal: false}})x")));
        const QString local = run.print(ruleTree(QStringLiteral(R"x(Statement{content: LibraryVariable{identifier: "count", isLocal: true}})x")));
        // The texts are searched for words and not compared whole, because the two languages write
        // a property access differently.
        EXPECT_TRUE(global.contains(QStringLiteral("Looksmith")) && global.contains(QStringLiteral("ink"))) << target << ": " << global.toStdString();
        // The absence of the class name is the point of the local case; the next check on the
        // identifier makes sure the text is not merely empty.
        EXPECT_FALSE(local.contains(QStringLiteral("Looksmith"))) << target << ": " << local.toStdString();
        EXPECT_TRUE(local.contains(QStringLiteral("count"))) << target << ": " << local.toStdString();
    }
}

TEST(DGModuleAppleLibrary, DeclarationsOfTheMethodsOwnItems)
{
    // Locality plays no part in composing a declaration: the global colour is declared just like
    // the local one. What counts is whether the item carries its contents, so a short form without
    // a value ends in the UNEXPECTED marker. A shadow declared here has its height negated, 3
    // becoming -3, and its opacity of 0.5 moved into the colour; the style class's cache
    // statements further down do neither, so the two sets of rules must not be merged.
    expectPhase(
        libraryRun(), &ModuleRun::compose,
        {{"a colour, a system colour deleted, the order kept",
          "[LibraryItemDeclaration{item: " LIB_LOCAL_PAPER "}, LibraryItemDeclaration{item: SystemColor{selector: \"redColor\"}}, LibraryItemDeclaration{item: " LIB_GLOBAL_INK "}]",
          R"x([Declaration{type: TypeColor{}, identifier: "paper", value: ColorRGB{red: 1, green: 1, blue: 1, alpha: 1}}, Declaration{type: TypeColor{}, identifier: "ink", value: ColorRGB{red: 0, green: 0, blue: 0, alpha: 1}}])x"},
         {"components of a colour under its identifier",
          R"x([LibraryItemDeclaration{item: DeclareRGBComponents{color: LibraryColor{identifier: "base", isLocal: true}}}, LibraryItemDeclaration{item: DeclareHSBComponents{color: LibraryColor{identifier: "base", isLocal: true}}}])x",
          R"x([RGBComponentsDeclaration{color: LibraryColor{identifier: "base", isLocal: true}, identifier: ["base"]}, HSBComponentsDeclaration{color: LibraryColor{identifier: "base", isLocal: true}, identifier: ["base"]}])x"},
         {"a gradient without its parameter flag",
          R"x(LibraryItemDeclaration{item: LibraryGradient{identifier: "glow", name: "Glow", isLocal: true, colors: [LibraryColor{identifier: "a", isLocal: true}], locations: [0], dependsOnParameter: false}})x",
          R"x(GradientDeclaration{identifier: "glow", colors: [LibraryColor{identifier: "a", isLocal: true}], locations: [0]})x"},
         {"a shadow: offset (2, 3) gives width 2, height -3; the colour takes the opacity",
          R"x(LibraryItemDeclaration{item: LibraryShadow{identifier: "drop", name: "Drop", isLocal: true, color: LibraryColor{identifier: "ink", isLocal: false}, offset: Size{width: 2, height: 3}, opacity: 0.5, radius: 4}})x",
          R"x(ShadowDeclaration{identifier: "drop", color: ColorMultiplyAlpha{color: LibraryColor{identifier: "ink", isLocal: false}, alpha: 0.5}, offset: Size{width: 2, height: -3}, radius: 4})x"},
         {"an image by its file name",
          R"x(LibraryItemDeclaration{item: LibraryImage{identifier: "logo", name: "Logo", isLocal: true, isParameter: false, extension: "png", resources: []}})x",
          R"x(Declaration{type: TypeImage{}, identifier: "logo", value: MakeImage{name: String{content: ["logo", ".", "png"]}}})x"},
         {"a variable with its type and expression",
          R"x(LibraryItemDeclaration{item: LibraryVariable{identifier: "v", name: "V", isLocal: true, type: Type{identifier: 2}, value: Plus{left: "x", right: 2}, evaluated: 3}})x",
          R"x(Declaration{identifier: "v", type: TypeNumber{}, value: Plus{left: "x", right: 2}})x"},
         {"a short form: the marker beside the bare request", R"x(LibraryItemDeclaration{item: LibraryColor{name: "Ink", identifier: "ink", isLocal: false}})x",
          R"x(UNEXPECTED{where: "-[DGModule_Library composingMap]", pattern: LibraryItemDeclaration{}, item: LibraryColor{name: "Ink", identifier: "ink", isLocal: false}})x"},
         {"anything else", R"x(LibraryItemDeclaration{item: "text"})x",
          R"x(UNEXPECTED{where: "-[DGModule_Library composingMap]", pattern: LibraryItemDeclaration{}, item: "text"})x"},
         {"a wrapped reference opens", R"x(LibraryItemReference{item: LibraryImage{identifier: "logo", isLocal: true}})x",
          R"x(LibraryImage{identifier: "logo", isLocal: true})x"},
         {"identifier with a suffix, joined", R"x(IdentifierOfLibraryItem{item: LibraryShadow{identifier: "drop"}, suffix: "Opaque"})x", R"x(["drop", "Opaque"])x"},
         {"identifier without suffix", R"x(IdentifierOfLibraryItem{item: LibraryColor{identifier: "ink"}})x", R"x(["ink"])x"},
         {"no identifier: deleted", R"x([IdentifierOfLibraryItem{item: SystemColor{selector: "redColor"}, suffix: "Opaque"}, IdentifierOfLibraryItem{item: "s"}])x", "[]"}});
}

TEST(DGModuleAppleLibrary, ValueTypes)
{
    // The order of this list is the numbering itself: the entry at index n belongs to type number
    // n + 2. Inserting or moving a name shifts the expectations of those after it.
    const char* const types[] = {"TypeNumber", "TypeString", "TypeBoolean", "TypeColor", "TypeGradient", "TypeShadow",
                                 "TypeImage",  "TypePoint",  "TypeRectangle", "TypeSize"};
    const ModuleRun run = libraryRun();
    // The bounds follow from the ten names: number 2 reads index 0, TypeNumber, and number 11
    // reads index 9, TypeSize. Number 10 reads index 8, TypeRectangle, which is the type the frame
    // variables below carry.
    for (int number = 2; number <= 11; ++number) {
        const DGTreeRef composed = run.compose(ruleTree(QStringLiteral("Type{identifier: %1}").arg(number)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QStringLiteral("%1{}").arg(QLatin1String(types[number - 2]))))) << number << ": " << appleDrawingText(composed);
    }
    // The numbers just outside the range on both sides, a string and a node. "10" in quotes must
    // not be taken for the number 10, which would give TypeRectangle, and a nested
    // Type{identifier: 2} must not lend its own meaning to the outer one. Each ends as TypeNone.
    for (const char* other : {"0", "1", "12", "\"10\"", "Type{identifier: 2}"}) {
        const DGTreeRef composed = run.compose(ruleTree(QStringLiteral("Type{identifier: %1}").arg(QLatin1String(other))));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QStringLiteral("TypeNone{}")))) << other << ": " << appleDrawingText(composed);
    }
}

// ---- the style class's items ------------------------------------------------------------------

#define LIB_A "LibraryColor{name: \"A\", identifier: \"a\", isLocal: false}"
// This colour and the one before it are short forms without a value. Composing passes them through
// unchanged, which is why the same macro can stand in both the input and the expected text of a
// case.
#define LIB_B "LibraryColor{name: \"B\", identifier: \"b\", isLocal: false}"
// The stops and positions are passed as string literals and spliced into the text. Commas inside a
// literal do not separate macro arguments, so a list built as "[" LIB_A ", " LIB_B "]" still
// counts as one argument.
#define LIB_GRADIENT(colors, locations)                                                                                         \
    "LibraryGradient{name: \"Glow\", identifier: \"glow\", isLocal: false, colors: " colors ", locations: " locations             \
    ", dependsOnParameter: false}"
// The opacity of 0.5 and the positive height of 3 are there to be watched: the style class's rules
// must drop the first and leave the sign of the second alone.
#define LIB_SHADOW                                                                                                              \
    "LibraryShadow{name: \"Drop\", identifier: \"drop\", isLocal: false, color: " LIB_A ", offset: Size{width: 2, height: 3}, " \
    "opacity: 0.5, radius: 4}"
// Identifier and extension are kept apart here, and the rules join them: "logo", "." and "png"
// give the file name logo.png.
#define LIB_IMAGE "LibraryImage{name: \"Logo\", identifier: \"logo\", isLocal: false, isParameter: false, extension: \"png\", resources: []}"
// Value and evaluated differ on purpose, an expression against the number 3, so the expected trees
// show which of the two a rule has taken. Type number 2 composes to TypeNumber.
#define LIB_VARIABLE                                                                                                            \
    "LibraryVariable{name: \"Count\", identifier: \"count\", isLocal: false, type: Type{identifier: 2}, value: Plus{left: \"x\", right: 2}, evaluated: 3}"
// Wraps an item in the request for its cache statement. The name "_cache" is what each expected
// assignment has on its left side. An item that is itself a macro call, such as LIB_GRADIENT with
// two arguments, is one argument here because its comma lies inside its own parentheses.
#define LIB_CACHE(item) "LooksmithLibraryItemDeclaration{identifier: \"_cache\", item: " item "}"
// The three statements expected when a gradient needs arrays. Their order matters: the assignment
// refers to both arrays by name, so they have to be declared before it. The positions are declared
// as "Locations[]" with TypeNumber, the brackets making the C array, but are referred to as
// "Locations" without brackets.
#define LIB_GRADIENT_ARRAYS(colors, locations)                                                                                 \
    "Declaration{type: TypeArray{}, identifier: [\"glow\", \"Colors\"], value: GradientColors{colors: " colors "}}, "              \
    "Declaration{type: TypeNumber{}, identifier: [\"glow\", \"Locations[]\"], value: NumberArray{numbers: " locations "}}, "       \
    "Assignment{left: \"_cache\", right: MakeGradient{colors: [\"glow\", \"Colors\"], locations: [\"glow\", \"Locations\"]}}"

// The statements that fill an item's cache variable when the class starts.
TEST(DGModuleAppleLibraryStyleClass, CacheStatementsByKind)
{
    // The short gradient constructor needs two conditions at once, exactly two stops and the
    // positions 0 and 1. Moving the end to 0.8 breaks the second, a mid-point colour at 0.3 breaks
    // the first, and both fall back to named arrays. Colour and shadow are assigned inside Retain,
    // the gradients without it.
    expectPhase(
        libraryRun(), &ModuleRun::compose,
        {{"a colour: its value, retained", LIB_CACHE(LIB_GLOBAL_INK),
          R"x(Assignment{left: "_cache", right: Retain{value: ColorRGB{red: 0, green: 0, blue: 0, alpha: 1}}})x"},
         {"components read from the colour's cache variable, declared under its identifier",
          "[" LIB_CACHE("DeclareRGBComponents{color: " LIB_A "}") ", " LIB_CACHE("DeclareHSBComponents{color: " LIB_A "}") "]",
          "[RGBComponentsDeclaration{color: CachedIdentifier{item: " LIB_A "}, identifier: [\"a\"]}, "
          "HSBComponentsDeclaration{color: CachedIdentifier{item: " LIB_A "}, identifier: [\"a\"]}]"},
         {"two stops at 0 and 1: the two-colour constructor", LIB_CACHE(LIB_GRADIENT("[" LIB_A ", " LIB_B "]", "[0, 1]")),
          "Assignment{left: \"_cache\", right: MakeGradientTwoColors{start: GradientColor{color: " LIB_A "}, end: GradientColor{color: " LIB_B "}}}"},
         {"two stops at 0 and 0.8: the arrays, then the gradient over them", LIB_CACHE(LIB_GRADIENT("[" LIB_A ", " LIB_B "]", "[0, 0.8]")),
          "[" LIB_GRADIENT_ARRAYS("[" LIB_A ", " LIB_B "]", "[0, 0.8]") "]"},
         {"three stops", LIB_CACHE(LIB_GRADIENT("[" LIB_A ", " LIB_B ", " LIB_A "]", "[0, 0.5, 1]")),
          "[" LIB_GRADIENT_ARRAYS("[" LIB_A ", " LIB_B ", " LIB_A "]", "[0, 0.5, 1]") "]"},
         {"a mid-point colour at 0 and 1 still makes three stops",
          LIB_CACHE(LIB_GRADIENT("[" LIB_A ", AverageColor{first: " LIB_A ", second: " LIB_B "}, " LIB_B "]", "[0, 0.3, 1]")),
          "[" LIB_GRADIENT_ARRAYS("[" LIB_A ", AverageColor{first: " LIB_A ", second: " LIB_B "}, " LIB_B "]", "[0, 0.3, 1]") "]"},
         {"a shadow keeps its offset's sign and its colour (no opacity)", LIB_CACHE(LIB_SHADOW),
          "Assignment{left: \"_cache\", right: Retain{value: MakeShadowUsingConstructor{color: " LIB_A ", offset: Size{width: 2, height: 3}, radius: 4}}}"},
         // The marker keeps the bare request beside the item: a whole copy
         // would match the entry again inside the marker, without end.
         {"an image: the marker", LIB_CACHE(LIB_IMAGE),
          "UNEXPECTED{where: \"-[DGModule_Library composingMap]\", pattern: LooksmithLibraryItemDeclaration{}, identifier: \"_cache\", item: " LIB_IMAGE "}"},
         {"a variable: the marker (its type already named)", LIB_CACHE(LIB_VARIABLE),
          "UNEXPECTED{where: \"-[DGModule_Library composingMap]\", pattern: LooksmithLibraryItemDeclaration{}, identifier: \"_cache\", "
          "item: LibraryVariable{name: \"Count\", identifier: \"count\", isLocal: false, type: TypeNumber{}, value: Plus{left: \"x\", right: 2}, evaluated: 3}}"}});
}

// Two kinds of unknown have to stay apart: a variable whose type number is out of range, here 99,
// gives TypeNone, while something that is no library item gives TypeAny. Values have a third
// outcome, deletion: a gradient and a shadow yield nothing, so a list of the two comes out empty.
TEST(DGModuleAppleLibraryStyleClass, TypesAndValues)
{
    expectPhase(libraryRun(), &ModuleRun::compose,
                {{"types by kind",
                  "[TypeOfLibraryItem{item: " LIB_GLOBAL_INK "}, TypeOfLibraryItem{item: " LIB_GRADIENT("[]", "[]") "}, TypeOfLibraryItem{item: " LIB_SHADOW
                  "}, TypeOfLibraryItem{item: " LIB_IMAGE "}]",
                  "[TypeColor{}, TypeGradient{}, TypeShadow{}, TypeImage{}]"},
                 {"a variable: its own type", "TypeOfLibraryItem{item: " LIB_VARIABLE "}", "TypeNumber{}"},
                 {"a variable without a type number of ours", "TypeOfLibraryItem{item: LibraryVariable{identifier: \"v\", type: Type{identifier: 99}}}",
                  "TypeNone{}"},
                 {"anything else: no particular type",
                  "[TypeOfLibraryItem{item: SystemColor{selector: \"redColor\"}}, TypeOfLibraryItem{item: \"text\"}]", "[TypeAny{}, TypeAny{}]"},
                 {"values: a colour's, a variable's", "[ValueOfLibraryItem{item: " LIB_GLOBAL_INK "}, ValueOfLibraryItem{item: " LIB_VARIABLE "}]",
                  R"x([ColorRGB{red: 0, green: 0, blue: 0, alpha: 1}, Plus{left: "x", right: 2}])x"},
                 {"an image loads by its file name", "ValueOfLibraryItem{item: " LIB_IMAGE "}",
                  R"x(MakeImage{name: String{content: ["logo", ".", "png"]}})x"},
                 {"a gradient and a shadow have no value",
                  "[ValueOfLibraryItem{item: " LIB_GRADIENT("[" LIB_A ", " LIB_B "]", "[0, 1]") "}, ValueOfLibraryItem{item: " LIB_SHADOW "}]", "[]"}});
}

// Builds a derived colour. The second parameter fills derivationComponents, not the field called
// components, which is fixed to white; text inside the string literals is not replaced by the
// preprocessor, so the equal names do not clash. Both arguments must be literals, which is why the
// loop over kinds below assembles its text by hand.
#define LIB_DERIVED(kind, components)                                                                                           \
    "LibraryColor{name: \"D\", identifier: \"d\", isLocal: false, isDerived: true, derivationComponents: " components              \
    ", value: " kind "{parent: " LIB_A ", amount: 0.3}, components: ColorRGB{red: 1, green: 1, blue: 1, alpha: 1}}"

// The expression of a class property.
TEST(DGModuleAppleLibraryStyleClass, PropertyExpressions)
{
    // One run serves both the loop and the table below, since composing is asked of a const run
    // and the module set is the same for them.
    const ModuleRun run = libraryRun();
    // Hue, saturation, brightness and shadow read the parent's HSB
    // components first.
    for (const char* kind : {"ColorDerivationHue", "ColorDerivationSaturation", "ColorDerivationBrightness", "ColorDerivationShadow"}) {
        // The same text goes into the request and into the getter's Return, so the case also
        // proves that the derivation itself passes through untouched.
        const std::string value = std::string(kind) + "{parent: " LIB_A ", amount: 0.3}";
        // The kind is known only at run time, so the pieces are joined as std::string instead of
        // by adjacent literals. The item has no components field, which the rule evidently does
        // not need.
        const std::string input = "ExpressionOfLibraryItem{item: LibraryColor{name: \"D\", identifier: \"d\", isLocal: false, isDerived: true, "
                                  "derivationComponents: DeclareHSBComponents{color: " LIB_A "}, value: " + value + "}}";
        // The order inside the getter is part of the expectation: the components are declared
        // first and the Return that relies on them comes last. The declaration takes the parent's
        // identifier "a", not the derived colour's "d".
        const std::string getter = "ClassPropertyGetterImplementation{type: TypeColor{}, content: [HSBComponentsDeclaration{color: " LIB_A
                                   ", identifier: [\"a\"]}, Return{value: " + value + "}]}";
        // The case receives raw character pointers, so the strings behind them must live through
        // the call. They do, as named locals of this loop pass; temporaries stored in a case
        // beforehand would leave it dangling.
        expectPhase(run, &ModuleRun::compose, {{kind, input.c_str(), getter.c_str()}});
    }
    // A getter is chosen by derivationComponents, not by isDerived. Copy, opacity and highlight
    // are all marked as derived, but only highlight carries a DeclareRGBComponents request, and
    // only it becomes a getter with a declaration and a Return. Gradients use the same test as the
    // cache statements, two stops at 0 and 1, but a property has no statements before it, so the
    // arrays are written inline and nothing is wrapped in Retain.
    expectPhase(
        run, &ModuleRun::compose,
        {{"a plain colour: its value", "ExpressionOfLibraryItem{item: " LIB_GLOBAL_INK "}", "ColorRGB{red: 0, green: 0, blue: 0, alpha: 1}"},
         {"derived by copy or opacity: the value",
          "[ExpressionOfLibraryItem{item: " LIB_DERIVED("ColorDerivationCopy", "null") "}, ExpressionOfLibraryItem{item: " LIB_DERIVED("ColorDerivationOpacity", "null") "}]",
          "[ColorDerivationCopy{parent: " LIB_A ", amount: 0.3}, ColorDerivationOpacity{parent: " LIB_A ", amount: 0.3}]"},
         // The derivation module may already have made the opacity an
         // expression of its own: still the value, not a getter that would
         // declare nothing.
         {"derived, the value already an expression, no components needed",
          "ExpressionOfLibraryItem{item: LibraryColor{identifier: \"d\", isDerived: true, derivationComponents: null, value: ColorWithAlpha{color: " LIB_A ", alpha: 0.3}}}",
          "ColorWithAlpha{color: " LIB_A ", alpha: 0.3}"},
         {"by highlight: a getter declaring the parent's RGB components first",
          "ExpressionOfLibraryItem{item: " LIB_DERIVED("ColorDerivationHighlight", "DeclareRGBComponents{color: " LIB_A "}") "}",
          "ClassPropertyGetterImplementation{type: TypeColor{}, content: [RGBComponentsDeclaration{color: " LIB_A ", identifier: [\"a\"]}, "
          "Return{value: ColorDerivationHighlight{parent: " LIB_A ", amount: 0.3}}]}"},
         {"a gradient of two stops at 0 and 1: inline", "ExpressionOfLibraryItem{item: " LIB_GRADIENT("[" LIB_A ", " LIB_B "]", "[0, 1]") "}",
          "InlineGradient{start: " LIB_A ", end: " LIB_B "}"},
         {"at 0 and 0.8: over inline arrays", "ExpressionOfLibraryItem{item: " LIB_GRADIENT("[" LIB_A ", " LIB_B "]", "[0, 0.8]") "}",
          "MakeGradient{colors: GradientColors{colors: [" LIB_A ", " LIB_B "]}, locations: InlineNumberArray{numbers: [0, 0.8]}}"},
         {"three stops: over inline arrays", "ExpressionOfLibraryItem{item: " LIB_GRADIENT("[" LIB_A ", " LIB_B ", " LIB_A "]", "[0, 0.5, 1]") "}",
          "MakeGradient{colors: GradientColors{colors: [" LIB_A ", " LIB_B ", " LIB_A "]}, locations: InlineNumberArray{numbers: [0, 0.5, 1]}}"},
         {"a shadow: the constructor, offset and colour as they are", "ExpressionOfLibraryItem{item: " LIB_SHADOW "}",
          "MakeShadowUsingConstructor{color: " LIB_A ", offset: Size{width: 2, height: 3}, radius: 4}"},
         {"an image and a variable: their values",
          "[ExpressionOfLibraryItem{item: " LIB_IMAGE "}, ExpressionOfLibraryItem{item: " LIB_VARIABLE "}]",
          R"x([MakeImage{name: String{content: ["logo", ".", "png"]}}, Plus{left: "x", right: 2}])x"}});
}

// ---- frames -----------------------------------------------------------------------------------

#define LIB_FRAME_AUTORESIZING(onlyMoves)                                                                                                 \
    "Autoresizing{identifier: \"outer\", name: \"outer\", rectangle: Rectangle{x: 0, y: 0, width: 200, height: 100}, onlyMoves: " onlyMoves \
    ", flexibles: Springs{x: SpringAxis{position: NO, dimension: YES, remainder: NO}, y: SpringAxis{position: NO, dimension: NO, remainder: YES}}}"
// A frame variable with three things to vary: locality, value and autoresizing. The fixed type
// number 10 composes to TypeRectangle. Identifier and name differ in case, "box" and "Box", so the
// expected tree shows that the declaration uses the first and the section title the second.
#define LIB_FRAME(isLocal, value, autoresizing)                                                                                           \
    "FrameVariable{identifier: \"box\", name: \"Box\", isLocal: " isLocal ", type: Type{identifier: 10}, value: " value ", autoresizing: " autoresizing "}"
// Each number is wrapped in StaticMath, so a declared rectangle of plain 10, 20, 30 and 40 proves
// that the wrappers were resolved on the way.
#define LIB_FRAME_RECT "Rectangle{x: StaticMath{expression: 10}, y: StaticMath{expression: 20}, width: StaticMath{expression: 30}, height: StaticMath{expression: 40}}"

// A frame becomes a titled section with its declaration, or disappears. It has to be local and its
// value has to be a rectangle; if either fails, no tree is left, and inside a sequence the
// neighbouring elements stay. With onlyMoves set to YES the result is the same as without
// autoresizing.
TEST(DGModuleAppleLibrary, FramesDeclareTheirRectangles)
{
    for (quint64 target : kAppleTargets) {
        const ModuleRun run = libraryRun(target);
        // The expected trees are the same for each target, since the differences between the
        // languages come in only when a declaration is printed.
        expectPhase(run, &ModuleRun::compose,
                    {{"a local frame without autoresizing", LIB_FRAME("true", LIB_FRAME_RECT, "null"),
                      R"x(CommentedSection{title: "Box", extraLine: false, content: Declaration{identifier: "box", type: TypeRectangle{}, value: Rectangle{x: 10, y: 20, width: 30, height: 40}}})x"},
                     {"a frame that only moves keeps its rectangle", LIB_FRAME("true", LIB_FRAME_RECT, LIB_FRAME_AUTORESIZING("YES")),
                      R"x(CommentedSection{title: "Box", extraLine: false, content: Declaration{identifier: "box", type: TypeRectangle{}, value: Rectangle{x: 10, y: 20, width: 30, height: 40}}})x"},
                     {"a symbol parameter's frame: nothing", LIB_FRAME("false", LIB_FRAME_RECT, "null"), ""},
                     {"a value that is no rectangle: nothing", LIB_FRAME("true", "\"area\"", "null"), ""},
                     {"among sections: only the local frame's", "[" LIB_FRAME("false", LIB_FRAME_RECT, "null") ", A{}]", "[A{}]"}});
        // Not only moving: the autoresizer's rectangle over the enclosing one.
        const DGTreeRef resized = DGAutoresizer::autoresizedRectangle(ruleTree(QStringLiteral("Rectangle{x: 10, y: 20, width: 30, height: 40}")),
                                                                      ruleTree(QStringLiteral(LIB_FRAME_AUTORESIZING("NO"))));
        // This has to be an ASSERT: if the autoresizer gave no tree, or a plain rectangle, the
        // comparison further down would no longer show that resizing took place.
        ASSERT_TRUE(resized && resized->asNode(u"MultilineRectangle")) << appleDrawingText(resized);
        // The expected value comes from calling the autoresizer directly, so this checks that the
        // module hands it the right frame and springs, not the resizing formula itself. The direct
        // call got plain numbers while this frame still has StaticMath around them, so equality
        // also needs those to be resolved.
        const DGTreeRef composed = run.compose(ruleTree(QStringLiteral(LIB_FRAME("true", LIB_FRAME_RECT, LIB_FRAME_AUTORESIZING("NO")))));
        // The composed tree is the section, and its content is the declaration. The value is
        // compared on its own because the resized rectangle is only known as a tree at run time.
        const DGTree* declaration = appleChild(composed, "content");
        EXPECT_TRUE(DGTree::equal(appleChild(declaration, "value"), resized)) << appleDrawingText(composed);
        // The layout of the section stays the same as for a frame that does not resize.
        EXPECT_TRUE(DGTree::equal(appleChild(composed, "extraLine"), DGBooleanWithBool(false)));
    }
}

// ---- resizing drawing methods ---------------------------------------------------------------

#define RES_CANVAS(arguments) "Canvas{identifier: \"icon\", arguments: " arguments ", image: ImageOptions{size: Size{width: 240, height: 120}}, locals: L{}, graphics: [G{}]}"
// The two leading arguments of a scalable canvas. The frame has both a name for the caller,
// "frame", and an identifier for the body, "targetFrame"; resizing has a name only. The default
// rectangle starts at 0, 0 and takes its 240 by 120 from the canvas's image size. The text ends
// without a comma, so a case with more arguments adds one itself.
#define RES_FRAME_ARGUMENTS                                                                                                          \
    "Argument{name: \"frame\", identifier: \"targetFrame\", type: TypeRectangle{}, isRootFrame: true, value: Rectangle{x: 0, y: 0, width: 240, height: 120}}, " \
    "Argument{name: \"resizing\", type: TypeResizingBehavior{}, value: ResizingBehaviorAspectFit{}}"
// The opening of the resizing block, left unclosed: it ends inside the content list after a comma,
// and each case supplies the drawing and the closing brackets. The origin is applied before the
// scale, so with a current transform as in Core Graphics the offset itself is not scaled. For a
// resized frame of 480 by 120 the factors are 480 / 240 = 2 and 120 / 120 = 1. The third transform
// is empty because these requests carry no offset.
#define RES_BLOCK_HEAD                                                                                                                \
    "DocumentationComment{content: \"Resize to Target Frame\"}, NestedDrawingState{content: [Declaration{type: TypeRectangle{}, identifier: \"resizedFrame\", " \
    "value: ApplyResizingBehavior{behavior: \"resizing\", target: \"targetFrame\", rectangle: RectangleFromSize{size: Size{width: 240, height: 120}}}}, " \
    "ApplyTransform{offset: AccessOrigin{expression: \"resizedFrame\"}}, ApplyTransform{scale: Scale{horizontal: Divide{left: AccessRectangleWidth{expression: \"resizedFrame\"}, right: 240}, " \
    "vertical: Divide{left: AccessRectangleHeight{expression: \"resizedFrame\"}, right: 120}}}, ApplyTransform{}, "
// A shadow gets one factor for both directions, the smaller of the two. For a resized frame of 480
// by 180 the ratios are 2 and 1.5, and the scale is 1.5.
#define RES_SHADOW_SCALE                                                                                                              \
    "Declaration{type: TypeNumber{}, identifier: \"resizedShadowScale\", value: Minimum{first: Divide{left: AccessRectangleWidth{expression: \"resizedFrame\"}, right: 240}, " \
    "second: Divide{left: AccessRectangleHeight{expression: \"resizedFrame\"}, right: 120}}}"

// A run with few modules. Nodes such as MethodInterface, CallCanvas and Divide have no rule in it
// and stay in the result, where the tests can compare them; with more modules loaded they would be
// composed further.
ModuleRun resizingRun(quint64 target)
{
    return ModuleRun::withModules({QStringLiteral("DGModule_Methods_Resizing_SwiftOrObjecitveC"), QStringLiteral("DGModule_General_Sequences")}, {},
                                  appleConfiguration(target));
}

// The interface and the body are composed from the same canvas but keep different parts of it: the
// interface result has identifier and arguments, the body result locals and graphics. With
// wantsResizing false both receive the canvas whole.
TEST(DGModuleAppleResizing, MainMethodOfAScalableCanvas)
{
    for (quint64 target : kAppleTargets) {
        // The same cases run once for each target, so the label is what tells a failure's target
        // apart.
        const std::string label = " (target " + std::to_string(target) + ")";
        const ModuleRun run = resizingRun(target);
        // The block changes with its content. Without an alternate shadow the drawing stands
        // directly in it. With one or more, the scale is declared first and the drawing, blank
        // lines included, moves into ResolveAlternateShadowAsScaled; two shadows still give one
        // declaration. A flag missing from the request, such as isPrivate in the second case, is
        // missing from the result too and is not filled with a default.
        expectAppleComposed(
            run,
            {{"frame and resizing first, their defaults the design rectangle and aspect fit; privacy kept",
              "MainDrawingMethodInterface{wantsResizing: true, isInstance: false, isPrivate: true, canvas: " RES_CANVAS("[CanvasParameter{identifier: \"count\"}]") "}",
              "DrawingMethodInterface{isInstance: false, isPrivate: true, canvas: Canvas{identifier: \"icon\", arguments: [" RES_FRAME_ARGUMENTS
              ", CanvasParameter{identifier: \"count\"}]}}"},
             {"no parameters: exactly frame and resizing",
              "MainDrawingMethodInterface{wantsResizing: true, isInstance: false, canvas: " RES_CANVAS("[]") "}",
              "DrawingMethodInterface{isInstance: false, canvas: Canvas{identifier: \"icon\", arguments: [" RES_FRAME_ARGUMENTS "]}}"},
             {"not scalable: the whole canvas", "MainDrawingMethodInterface{wantsResizing: false, isInstance: false, isPrivate: false, canvas: " RES_CANVAS("[]") "}",
              "DrawingMethodInterface{isInstance: false, isPrivate: false, canvas: " RES_CANVAS("[]") "}"},
             {"the body: locals outside, the drawing in the resizing block, no shadow scale",
              "MainDrawingMethodImplementation{wantsResizing: true, canvas: " RES_CANVAS("[]") "}",
              "DrawingMethodImplementation{canvas: Canvas{locals: L{}, graphics: [" RES_BLOCK_HEAD "BlankLine{}, SectionList{sections: [G{}]}, BlankLine{}]}]}}"},
             {"not scalable: the plain drawing", "MainDrawingMethodImplementation{wantsResizing: false, canvas: " RES_CANVAS("[]") "}",
              "DrawingMethodImplementation{canvas: " RES_CANVAS("[]") "}"},
             {"shadows: the scale declared once, before the drawing, which resolves them scaled",
              "ApplyDrawingResizing{size: Size{width: 240, height: 120}, content: [A{s: AlternateApplyShadowForResizableMethod{original: O{}, scaled: S{}}}, "
              "B{s: AlternateApplyShadowForResizableMethod{original: O{}, scaled: S{}}}]}",
              "[" RES_BLOCK_HEAD RES_SHADOW_SCALE ", ResolveAlternateShadowAsScaled{content: [BlankLine{}, A{s: AlternateApplyShadowForResizableMethod{original: O{}, scaled: S{}}}, "
              "B{s: AlternateApplyShadowForResizableMethod{original: O{}, scaled: S{}}}, BlankLine{}]}]}]"},
             {"a call of a scalable canvas", R"x(ScalableArguments{isScalable: true, frame: "f", behavior: ResizingBehaviorStretch{}, arguments: [MethodArgument{name: "count", value: 2}]})x",
              R"x([MethodArgument{name: "frame", value: "f"}, MethodArgument{name: "resizing", value: ResizingBehaviorStretch{}}, MethodArgument{name: "count", value: 2}])x"},
             {"a call of a canvas that does not scale: its own arguments", R"x(ScalableArguments{isScalable: false, frame: "f", behavior: ResizingBehaviorStretch{}, arguments: [MethodArgument{name: "count", value: 2}]})x",
              R"x([MethodArgument{name: "count", value: 2}])x"},
             {"... and none", R"x(ScalableArguments{isScalable: false, frame: "f", behavior: ResizingBehaviorStretch{}})x", ""}},
            label.c_str());
        // The offset row's block translates by it.
        const DGTreeRef block = appleDrawingFlat(run.compose(
            ruleTree(QStringLiteral("ApplyDrawingResizing{offset: Point{x: 1, y: 2}, size: Size{width: 240, height: 120}, content: [A{}]}"))));
        // An offset does not add a transform: the count stays at three, as in the block head
        // above, with origin, scale and one more.
        EXPECT_EQ(appleFound(block, u"ApplyTransform").size(), 3u);
        // The transforms are searched for one that carries the offset, so this check does not
        // depend on its place among the three.
        bool translated = false;
        for (const DGTreeRef& transform : appleFound(block, u"ApplyTransform"))
            translated = translated || DGTree::equal(appleChild(transform, "offset"), ruleTree(QStringLiteral("Point{x: 1, y: 2}")));
        EXPECT_TRUE(translated) << appleDrawingText(block);
    }
}

// Objective-C has no default argument values, so there a second method without frame and resizing
// supplies them. Swift can give the defaults in the main method's own argument list, and there
// both requests must compose to nothing.
TEST(DGModuleAppleResizing, AuxiliaryMethodInObjectiveCOnly)
{
    for (quint64 target : kAppleTargets) {
        // Targets 1 and 2 are the Objective-C ones; the other two in the list are Swift.
        const bool objectiveC = target == 1 || target == 2;
        const std::string label = " (target " + std::to_string(target) + ")";
        const ModuleRun run = resizingRun(target);
        // The auxiliary interface must come out without frame and resizing even though it is asked
        // for with wantsResizing true; that flag only decides here whether the method exists.
        const char* interface = "AuxiliaryDrawingMethodInterface{wantsResizing: true, isInstance: false, isPrivate: true, canvas: " RES_CANVAS("[CanvasParameter{identifier: \"count\"}]") "}";
        const char* interfaceWithout = "AuxiliaryDrawingMethodInterface{wantsResizing: true, isInstance: false, canvas: " RES_CANVAS("[]") "}";
        const char* implementation = "AuxiliaryDrawingMethodImplementation{wantsResizing: true, canvas: " RES_CANVAS("[]") "}";
        // For Swift the expected text is empty, which stands for no tree. In Objective-C the body
        // passes the canvas's own 240 by 120 rectangle and aspect fit, the same values the main
        // interface names as defaults. The name stays in pieces here, "draw" and
        // UppercaseFirstLetter of "icon", together drawIcon.
        expectAppleComposed(
            run,
            {{"the interface: the canvas's parameters only, privacy kept", interface,
              objectiveC ? R"x(MethodInterface{isInstance: false, isPrivate: true, type: TypeNone{}, name: ["draw", UppercaseFirstLetter{string: "icon"}], joiner: "With", isAttached: false, arguments: [CanvasParameter{identifier: "count"}]})x"
                         : ""},
             {"without parameters: no arguments", interfaceWithout,
              objectiveC ? R"x(MethodInterface{isInstance: false, type: TypeNone{}, name: ["draw", UppercaseFirstLetter{string: "icon"}], joiner: "With", isAttached: false, arguments: []})x" : ""},
             {"the body: the main method with exactly frame and resizing", implementation,
              objectiveC ? R"x(CallCanvas{identifier: "icon", arguments: [MethodArgument{name: "frame", value: Rectangle{x: 0, y: 0, width: 240, height: 120}}, MethodArgument{name: "resizing", value: ResizingBehaviorAspectFit{}}]})x"
                         : ""},
             {"not scalable: no auxiliary method",
              "[AuxiliaryDrawingMethodInterface{wantsResizing: false, isInstance: false, canvas: " RES_CANVAS("[]") "}, AuxiliaryDrawingMethodImplementation{wantsResizing: false, canvas: " RES_CANVAS("[]") "}]",
              ""}},
            label.c_str());
    }
}

// The scaled form is chosen inside a resizing block. A shadow outside one reaches unparsing with
// both forms still in it, and the original is taken, so a drawing that does not resize needs no
// extra step.
TEST(DGModuleAppleResizing, UnresolvedAlternateShadowPrintsItsOriginal)
{
    for (quint64 target : kAppleTargets) {
        const DGTreeRef unparsed = resizingRun(target).unparse(
            ruleTree(QStringLiteral("[AlternateApplyShadowForResizableMethod{original: O{}, scaled: S{}}, B{}]")));
        EXPECT_TRUE(DGTree::equal(appleDrawingFlat(unparsed), ruleTree(QStringLiteral("[O{}, B{}]")))) << appleDrawingText(unparsed);
    }
}

// The style class's methods of the check's documents, as its structure
// module asks for them (a main and an auxiliary method per canvas), the
// canvas set to scale: the main method takes frame and resizing before the
// canvas's parameters, Objective-C adds the auxiliary method.
class DGModuleAppleResizingFixtures : public DocumentTest {
protected:
    // Turns a check document's canvas into its tree. Scaling has to be set before the conversion,
    // since the tests read isScalable from the finished tree and later changes to the model would
    // not reach it.
    static DGTreeRef canvasTree(const char* fixture, bool scales)
    {
        const CheckDocument d = checkDocument(newDocument(), appleDrawingFixture(fixture), false);
        d.canvas->setScaling(scales ? 1 : 0);
        DGRegisterModelConverters();
        // The scope has to be a named local. It then covers the conversion in the return
        // statement, which is evaluated before the locals are destroyed.
        DGConversionCache::Scope scope;
        return DGConvertToTree(d.canvas);
    }
    // Builds one Method node per drawing method, each with an interface and an implementation
    // request. All four requests share the one canvas tree, so the interface and the body cannot
    // disagree about the parameters or about scaling.
    static DGTreeRef methods(const DGTreeRef& canvas)
    {
        static const DGKey interfaceKey("interface"), implementationKey("implementation"), wantsResizingKey("wantsResizing"),
            isInstanceKey("isInstance"), isPrivateKey("isPrivate"), canvasKey("canvas");
        // The flag and the privacy below are borrowed pointers into the canvas tree. Each new node
        // takes its own reference through DGTreeRef::retain, so the requests do not depend on the
        // canvas reference staying with the caller.
        const DGTree* scalable = appleChild(canvas, "isScalable");
        const DGTree* isPrivate = appleChild(canvas, "isPrivate");
        // The lambda captures by reference and is used up before the function returns, so the
        // borrowed pointers are still valid when it runs.
        const auto method = [&](QStringView interface, QStringView implementation) {
            return DGNode::createWithChildren(
                u"Method", {{interfaceKey, DGNode::createWithChildren(interface, {{wantsResizingKey, DGTreeRef::retain(scalable)},
                                                                                 {isInstanceKey, DGBooleanWithBool(false)},
                                                                                 {isPrivateKey, DGTreeRef::retain(isPrivate)},
                                                                                 {canvasKey, canvas}})},
                            {implementationKey, DGNode::createWithChildren(implementation, {{wantsResizingKey, DGTreeRef::retain(scalable)},
                                                                                           {canvasKey, canvas}})}});
        };
        // The auxiliary method comes first and the main method second. The test below relies on
        // this order when it takes the last interface as the main one.
        return DGSequence::createWithChildren({method(u"AuxiliaryDrawingMethodInterface", u"AuxiliaryDrawingMethodImplementation"),
                                               method(u"MainDrawingMethodInterface", u"MainDrawingMethodImplementation")});
    }
    // Lists the arguments of an interface or a call by the name the test compares. The identifier
    // wins over the name: the frame argument of an interface reads "targetFrame", while the call's
    // MethodArgument, which has a name only, reads "frame". An argument with neither, or with one
    // that is no string, shows as "?" and so keeps its place in the list.
    static QStringList argumentNames(const DGTree* interface)
    {
        QStringList names;
        // Missing arguments, or arguments that are no sequence, give an empty list, which equals
        // the parameters of a canvas that has none.
        const DGTree* arguments = appleChild(interface, "arguments");
        if (arguments && arguments->kind() == DGTreeClass::Kind::Sequence)
            for (const DGTree* argument : *arguments->asSequence()) {
                const DGTree* name = appleChild(argument, "identifier");
                if (!name)
                    name = appleChild(argument, "name");
                names << (name ? name->string().value_or(QStringLiteral("?")) : QStringLiteral("?"));
            }
        return names;
    }
};

// Checks whole composed methods for canvases with and without parameters, set to scale and not.
// The expectations are derived from the canvas tree itself, so the fixtures' parameters are not
// spelled out here.
TEST_F(DGModuleAppleResizingFixtures, ScalableCanvasMethods)
{
    for (const char* fixture : {"parameterKinds", "resizingForm", "resizingWithParameters"}) {
        for (bool scales : {true, false}) {
            // The tree is made once for each fixture and setting and then composed for each
            // target, which works because composing gives a new tree.
            const DGTreeRef canvas = canvasTree(fixture, scales);
            // A canvas with a frame parameter has a symbol frame and never
            // scales, set to scale or not.
            const bool scalable = DGTree::equal(appleChild(canvas, "isScalable"), DGBooleanWithBool(true));
            // Scalability is asserted where the answer is certain: a canvas not set to scale is
            // fixed, and "resizingForm" follows the setting. For the other two fixtures set to
            // scale, the value found in the tree just selects the expectations below.
            if (!scales || std::strcmp(fixture, "resizingForm") == 0)
                EXPECT_EQ(scalable, scales) << fixture;
            // The identifiers are read from the canvas before composing, in the order of its
            // arguments, and serve as the expected tail or the whole of each method's argument
            // list.
            QStringList parameters;
            for (const DGTreeRef& parameter : appleFound(appleChild(canvas, "arguments"), u"CanvasParameter"))
                parameters << appleChild(parameter, "identifier")->string().value_or(QString());
            for (quint64 target : kAppleTargets) {
                const std::string label = std::string(fixture) + (scalable ? " scalable" : " fixed") + " (target " + std::to_string(target) + ")";
                // The general declarations' requests hold copies of the
                // drawing to search: left out here.
                const ModuleRun run = ModuleRun::withModules(
                    {QStringLiteral("DGModule_Methods_Resizing_SwiftOrObjecitveC"), QStringLiteral("DGModule_Methods_SwiftOrObjectiveC"),
                     QStringLiteral("DGModule_Methods_Structure"), QStringLiteral("DGModule_General_Sequences")},
                    {DGModuleTestFromRules(QStringLiteral("NoGeneralDeclarations"), "composing map:\n- LocalGeneralSectionDeclarations{} -> DISCARD\n")},
                    appleConfiguration(target));
                // The general structure and method modules are in this run as well, so the
                // requests are composed further than in the tables above: an auxiliary body ends
                // as a CallMethodStatement instead of a CallCanvas.
                const DGTreeRef composed = appleDrawingFlat(run.compose(methods(canvas)));
                const std::vector<DGTreeRef> interfaces = appleFound(composed, u"MethodInterface");
                // Two interfaces are expected only when the canvas scales and the language is
                // Objective-C; in the other combinations the main method stands alone.
                const bool auxiliary = scalable && (target == 1 || target == 2);
                // An ASSERT, because front() and back() below are undefined on an empty vector.
                ASSERT_EQ(interfaces.size(), auxiliary ? 2u : 1u) << label << "\n" << appleDrawingText(composed);
                const DGTreeRef main = interfaces.back();
                // For a scalable canvas with one parameter "count" this gives targetFrame,
                // resizing, count; for a fixed one just count.
                const QStringList expected = scalable ? QStringList{QStringLiteral("targetFrame"), QStringLiteral("resizing")} + parameters : parameters;
                EXPECT_EQ(argumentNames(main), expected) << label;
                if (auxiliary) {
                    EXPECT_EQ(argumentNames(interfaces.front()), parameters) << label;
                    // The single call must be the one from the auxiliary body to the main method.
                    // A second would mean that some other part of the drawing had been turned into
                    // a method call.
                    const std::vector<DGTreeRef> calls = appleFound(composed, u"CallMethodStatement");
                    ASSERT_EQ(calls.size(), 1u) << label;
                    // Just the first two arguments are compared, since the canvas's own parameters
                    // may follow them. mid() returns what is there if the list is shorter, so a
                    // call with too few arguments fails the check instead of reading past the end.
                    EXPECT_EQ(argumentNames(calls.front()).mid(0, 2), (QStringList{QStringLiteral("frame"), QStringLiteral("resizing")})) << label;
                }
                // The comments are counted by their text, because methods can carry other
                // documentation comments. Adding the bool result counts 1 for a match and 0
                // otherwise.
                std::size_t comments = 0;
                for (const DGTreeRef& comment : appleFound(composed, u"DocumentationComment"))
                    comments += DGTree::equal(appleChild(comment, "content"), ruleTree(QStringLiteral("\"Resize to Target Frame\"")));
                // One block per scalable canvas, in the main method. In Objective-C a count of 2
                // would mean that the auxiliary method resized as well instead of just calling the
                // main one.
                EXPECT_EQ(comments, scalable ? 1u : 0u) << label;
            }
        }
    }
}

// ---- library items through every module ------------------------------------------------------

class DGModuleAppleLibraryFixtures : public DocumentTest {
protected:
    // Converts a fixture into a request for a drawing method that stands on its own. The optional
    // callback edits the document first; it has to run before the conversion, as the tree does not
    // follow later changes to the model.
    static DGTreeRef standalone(const char* fixture, const std::function<void(const CheckDocument&)>& add = {})
    {
        const CheckDocument d = checkDocument(newDocument(), appleDrawingFixture(fixture), false);
        // The default argument is an empty std::function, and calling an empty one throws
        // std::bad_function_call, so it is tested first.
        if (add)
            add(d);
        DGRegisterModelConverters();
        DGConversionCache::Scope scope;
        return DGNode::createWithChildren(u"StandaloneDrawingMethod", {{DGKey("canvas"), DGConvertToTree(d.canvas)}});
    }
};

// Every library node of the drawing is answered: references shrink, the
// method's own items are declared, frames declared or gone, and what is
// left prints as an identifier or a property of the style class.
TEST_F(DGModuleAppleLibraryFixtures, LibraryNodesAreAnswered)
{
    // The request nodes and the item nodes that must be gone after unparsing. A new library node
    // type needs an entry here, or leftovers of it pass unnoticed.
    const char* const answered[] = {"LibraryItemReference", "Provider",    "LibraryItemDeclaration", "Type",          "FrameVariable",
                                    "IdentifierOfLibraryItem", "LibraryColor", "LibraryGradient",     "LibraryShadow", "LibraryImage", "LibraryVariable"};
    for (const char* fixture : {"sharedItems", "madeItemBindings", "conditionalBindings", "everyShape", "parameterKinds"}) {
        const DGTreeRef tree = standalone(fixture);
        for (quint64 target : kAppleTargets) {
            const ModuleRun run = ModuleRun::everyModule(appleConfiguration(target));
            testsupport::LogCapture log;
            // The phases run by hand in the order prune, compose, unparse, which leaves a tree to
            // search. Composing expects references already cut short by pruning, and unparsing
            // turns the short forms left over into names.
            const DGTreeRef unparsed = run.unparse(run.compose(run.prune(tree)));
            ASSERT_TRUE(unparsed) << fixture;
            // A marker keeps a copy of the item it could not place, so library nodes inside
            // markers are expected and have to be told apart from forgotten ones.
            std::vector<DGTreeRef> markers = appleFound(unparsed, u"UNEXPECTED");
            // For each type the total in the tree is compared with the number inside markers. With
            // one LibraryImage in a marker and none elsewhere the counts are 1 and 1; a second one
            // left in the drawing makes it 2 against 1 and fails.
            for (const char* type : answered) {
                std::size_t inMarkers = 0;
                for (const DGTreeRef& marker : markers)
                    inMarkers += appleFound(marker, QString::fromLatin1(type)).size();
                EXPECT_EQ(appleFound(unparsed, QString::fromLatin1(type)).size(), inMarkers) << fixture << " " << target << ": " << type << " left";
            }
            // Markers from other modules are accepted here, but none may name this module's
            // composing map, which would mean that it met an item it has no rule for.
            for (const DGTreeRef& marker : markers)
                EXPECT_FALSE(DGTree::equal(appleChild(marker, "where"), ruleTree(QStringLiteral("\"-[DGModule_Library composingMap]\""))))
                    << fixture << " " << target << ": " << appleDrawingText(marker);
        }
    }
}

TEST_F(DGModuleAppleLibraryFixtures, SharedItemsAreReachedThroughTheStyleClass)
{
    // A box filled with the shared colour and stroked with a local one ("plain"
    // is a stop of a shared gradient, and so shared itself).
    const DGTreeRef tree = standalone("sharedItems", [](const CheckDocument& d) {
        // The shared colour is looked up by name among the library's items, and the dynamic cast
        // leaves out gradients, shadows and the like that might bear the same name.
        std::shared_ptr<DLColor> accent;
        for (const auto& item : d.library->allItems())
            if (auto color = std::dynamic_pointer_cast<DLColor>(item); color && color->name() == QStringLiteral("accent"))
                accent = color;
        // The lambda returns void, as a gtest ASSERT requires of the function around it, and the
        // ASSERT leaves just the lambda. It stands before the box is built so that no null colour
        // is set as its fill.
        ASSERT_TRUE(accent);
        // Added to the library and used by the box alone, so nothing shared refers to it. The name
        // "outline" also has to stay distinct from the other names in the output, because the
        // checks below look for it as plain text.
        auto plain = d.library->addColorWithName(QStringLiteral("outline"), platform::Color::colorWithWhite(0.5));
        auto box = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
        box->setName(QStringLiteral("box"));
        box->setWidth(20);
        box->setHeight(10);
        box->setFill(accent);
        box->setStrokeColor(plain);
        // The box has to be in the canvas's root group before standalone converts the canvas;
        // otherwise neither colour would be used by the drawing.
        d.canvas->rootGroup()->addGraphic(box);
    });
    for (quint64 target : {2, 128}) {
        const ModuleRun run = ModuleRun::everyModule(appleConfiguration(target));
        testsupport::LogCapture log;
        // Here the whole path runs through to source text, since the question is what a reader of
        // the generated code sees.
        const DGResultPtr result = run.generate(tree);
        // Stops the test before front() is called on an empty list of sources.
        ASSERT_TRUE(result && !result->sources().empty()) << target;
        const QString text = result->sources().front().string().value_or(QString());
        // The three flags collect over the lines of the source. A colour counts as reached through
        // the class when class name and colour name share a line, which holds for both languages
        // without fixing their syntax.
        bool accentThroughClass = false, plainDeclared = false, plainThroughClass = false;
        for (const QString& line : text.split(u'\n')) {
            accentThroughClass = accentThroughClass || (line.contains(QStringLiteral("Looksmith")) && line.contains(QStringLiteral("accent")));
            plainThroughClass = plainThroughClass || (line.contains(QStringLiteral("Looksmith")) && line.contains(QStringLiteral("outline")));
            // A declaration is recognised by the colour's name and an equals sign on one line.
            plainDeclared = plainDeclared || (line.contains(QStringLiteral("outline")) && line.contains(u'='));
        }
        EXPECT_TRUE(accentThroughClass) << target << ":\n" << text.toStdString();
        // The local colour has to pass both ways: it is not fetched from the style class, and it
        // is declared in the method. Either check alone would also accept source text in which the
        // colour is missing or is handled twice.
        EXPECT_FALSE(plainThroughClass) << target << ":\n" << text.toStdString();
        EXPECT_TRUE(plainDeclared) << target << ":\n" << text.toStdString();
    }
}

} // namespace
