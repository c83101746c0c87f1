// Library (Java): uses of library items pruned to the keys that name them,
// the local declarations of colours, gradients, shadows, images and
// variables, the types and initial expressions the style class asks for, a
// shadow's colour combined with its opacity, uses printed as identifiers or
// style-class properties, and every local frame as a cached rectangle set
// to its autoresized bounds. Composed trees where the nodes are for other
// modules to print, Java text where the Java modules print it.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGContainers.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins until the style-class modules exist: the style class's name
// (the configuration's, "Looksmith" by default), the cache field access and
// the cache requests' place in the method (none).
const char* const kJavaLibraryNeighbours = R"x(
unparsing map:
- `Looksmith{}` → "Looksmith"
- `CanvasCacheAccess{identifier: $identifier}` → `["CacheForCanvas1.", $identifier]`
- `CanvasCacheRequest{}` → DISCARD
)x";

// Turns the rule text above into a module that the full run loads beside the real ones. With it
// `Looksmith{}` prints as "Looksmith" and a cache access for "frame" as "CacheForCanvas1.frame",
// while a cache request prints nothing. The expected Java texts below depend on all three rules.
DGModulePtr javaLibraryNeighbours() { return DGModuleTestFromRules(QStringLiteral("JavaLibraryNeighbours"), kJavaLibraryNeighbours); }

// The module with the static math and the colour detection its trees go
// through.
ModuleRun javaLibraryRun()
{
    // With no Java type or structure module in the list, results stay trees: a colour's type is
    // still TypeColor{} and not yet "int", and a global use is still AccessProperty on
    // `Looksmith{}`. The expected trees below rest on that, so a module added here may rewrite
    // their nodes further.
    return ModuleRun::withModules({QStringLiteral("DGModule_Code_Math"), QStringLiteral("DGModule_Colors_Detection"),
                                   QStringLiteral("DGModule_Java_Library")},
                                  {}, javaTestConfiguration());
}

// Every module of the Android Java target, Java printed.
ModuleRun javaLibraryFullRun() { return ModuleRun::everyModule(javaTestConfiguration(), {javaLibraryNeighbours()}); }

// A null tree becomes "(none)", so a failure message can be put together even when a phase left
// nothing.
std::string javaLibraryText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Pruned, then composed, as a generation does.
DGTreeRef javaLibraryComposed(const ModuleRun& run, const char* notation)
{
    // Pruning has to come first: it cuts the full items inside LibraryItemReference nodes down to
    // their uses, and the expected composed trees hold those short forms. A tree that is pruned
    // away altogether is not composed; the empty reference returned instead counts as "nothing is
    // left".
    const DGTreeRef pruned = run.prune(ruleTree(QString::fromUtf8(notation)));
    return pruned ? run.compose(pruned) : DGTreeRef();
}

// One row of a table: a tree in rule notation and the tree that a phase must make of it. The
// members are plain pointers, so rows are built from string literals, which outlive the loop over
// them.
struct JavaLibraryCase {
    // Put first in a failure message, as the only thing that tells one row from another.
    const char* what;
    const char* input;
    const char* expected; // nullptr: nothing is left
};

// Runs one phase over a table of rows. The phase is a plain function pointer, so pruning,
// composing and unparsing share the same table form, and a new phase needs only a function with
// this signature. The checks are EXPECT, so a failing row does not keep the later ones from
// running.
void javaLibraryExpect(const ModuleRun& run, std::initializer_list<JavaLibraryCase> cases, DGTreeRef (*phase)(const ModuleRun&, const char*))
{
    for (const JavaLibraryCase& c : cases) {
        const DGTreeRef result = phase(run, c.input);
        // A null expectation has no notation to parse, so it is settled here and the tree
        // comparison below is skipped.
        if (!c.expected) {
            EXPECT_FALSE(result) << c.what << "\n" << javaLibraryText(result);
            continue;
        }
        // The expectation is parsed like the input, so trees are compared and not texts; spacing
        // inside the notation plays no part.
        const DGTreeRef expected = ruleTree(QString::fromUtf8(c.expected));
        EXPECT_TRUE(DGTree::equal(result, expected)) << c.what << "\n" << javaLibraryText(result) << "\ninstead of\n" << javaLibraryText(expected);
    }
}

// Pruning alone, for rows that check what a use is cut down to before composing can rewrite it.
DGTreeRef javaLibraryPruned(const ModuleRun& run, const char* notation) { return run.prune(ruleTree(QString::fromUtf8(notation))); }
// Unparsing alone, with neither pruning nor composing before it, so its rows must already be
// written as short uses.
DGTreeRef javaLibraryUnparsed(const ModuleRun& run, const char* notation) { return run.unparse(ruleTree(QString::fromUtf8(notation))); }

// The macros expand to string literals that the compiler joins with their neighbours, so rows can
// nest one item in another. Arguments must be string literals too: isLocal is passed as "true" in
// quotes, not as a bare true.
#define JAVA_LIBRARY_RED_RGB "ColorRGB{red: 1, green: 0, blue: 0, alpha: 1}"
// The full form of a local colour, with the value and components that a declaration works from.
// Compare the use below, which has lost isDerived, value and components.
#define JAVA_LIBRARY_RED_FULL "LibraryColor{identifier: \"red\", name: \"Red\", isLocal: true, isDerived: false, value: " JAVA_LIBRARY_RED_RGB ", components: " JAVA_LIBRARY_RED_RGB "}"
// The three keys left after pruning: identifier, name and isLocal. isLocal has to survive, since
// printing chooses between a bare identifier and a style-class property by it.
#define JAVA_LIBRARY_RED_USE "LibraryColor{identifier: \"red\", name: \"Red\", isLocal: true}"
// The global counterpart of the red colour: isLocal is false, and there is no components key.
#define JAVA_LIBRARY_BLUE_FULL "LibraryColor{identifier: \"blue\", name: \"Blue\", isLocal: false, isDerived: false, value: ColorRGB{red: 0, green: 0, blue: 1, alpha: 1}}"
#define JAVA_LIBRARY_BLUE_USE "LibraryColor{identifier: \"blue\", name: \"Blue\", isLocal: false}"
// The offset's height is a positive 3, which makes the sign visible: a local declaration turns it
// into -3, a global expression keeps 3. Opacity is an argument because 1 and 0.5 take different
// paths.
#define JAVA_LIBRARY_SHADOW(color, opacity, isLocal)                                                                                      \
    "LibraryShadow{identifier: \"glow\", name: \"Glow\", isLocal: " isLocal ", color: LibraryItemReference{item: " color "}, opacity: " opacity \
    ", offset: Size{width: 2, height: 3}, radius: 4}"
// Always global. The locations come before the colours in the argument list, and the two lists are
// meant to have one entry per stop.
#define JAVA_LIBRARY_GRADIENT(locations, colors)                                                                                     \
    "LibraryGradient{identifier: \"sky\", name: \"Sky\", isLocal: false, dependsOnParameter: false, locations: " locations \
    ", colors: " colors "}"
// The stops as they stand in an item before pruning: references around full colours, one local and
// one global, so that a mix-up of the two would show.
#define JAVA_LIBRARY_TWO_COLORS "[LibraryItemReference{item: " JAVA_LIBRARY_RED_FULL "}, LibraryItemReference{item: " JAVA_LIBRARY_BLUE_FULL "}]"
// The same two stops after pruning, with the reference nodes gone as well.
#define JAVA_LIBRARY_TWO_USES "[" JAVA_LIBRARY_RED_USE ", " JAVA_LIBRARY_BLUE_USE "]"
// isParameter decides how the bitmap is made: "false" leads to MakeImage, "true" to
// MakeImageUsingBitmap. The extension is kept apart from the identifier and joined to it only in
// the name "logo.png".
#define JAVA_LIBRARY_LOGO(isParameter) \
    "LibraryImage{identifier: \"logo\", name: \"Logo\", isLocal: true, isParameter: " isParameter ", extension: \"png\", resources: [ImageResource{identifier: \"logo\", scale: Integer{value: 2}}]}"

// ---- pruning --------------------------------------------------------------------------

TEST(DGModuleJavaLibrary, UsesArePrunedToTheKeysThatNameTheItem)
{
    // A matching use loses its LibraryItemReference wrapper along with the extra keys. The
    // variable "half" shows which value survives: its expression, width divided by 2, is dropped,
    // while type 2 and the evaluated 5 stay. A Provider standing alone goes the other way, giving
    // up its evaluated 5 for the expression. In the last row isLocal is absent, so the usage rule
    // does not match and even the wrapper remains.
    javaLibraryExpect(javaLibraryRun(), {
        {"a colour", "LibraryItemReference{item: " JAVA_LIBRARY_RED_FULL "}", JAVA_LIBRARY_RED_USE},
        {"a gradient", "LibraryItemReference{item: " JAVA_LIBRARY_GRADIENT("[0, 1]", JAVA_LIBRARY_TWO_COLORS) "}",
         R"x(LibraryGradient{identifier: "sky", name: "Sky", isLocal: false})x"},
        {"a shadow", "LibraryItemReference{item: " JAVA_LIBRARY_SHADOW(JAVA_LIBRARY_RED_FULL, "0.5", "true") "}",
         R"x(LibraryShadow{identifier: "glow", name: "Glow", isLocal: true})x"},
        {"a variable keeps its type and current value",
         R"x(LibraryItemReference{item: LibraryVariable{identifier: "half", name: "Half", isLocal: false, type: Type{identifier: 2}, value: LibraryItemReference{item: Provider{evaluated: 5, expression: Divide{left: "width", right: 2}}}, evaluated: LibraryItemReference{item: 5}}})x",
         R"x(LibraryVariable{identifier: "half", name: "Half", isLocal: false, type: Type{identifier: 2}, evaluated: LibraryItemReference{item: 5}})x"},
        {"an expression's value", R"x(Provider{evaluated: 5, expression: Divide{left: "width", right: 2}})x", R"x(Divide{left: "width", right: 2})x"},
        // Uses of images and system colours stay for composing.
        {"an image", "LibraryItemReference{item: " JAVA_LIBRARY_LOGO("false") "}", "LibraryItemReference{item: " JAVA_LIBRARY_LOGO("false") "}"},
        {"a system colour", R"x(LibraryItemReference{item: SystemColor{selector: "redColor"}})x", R"x(LibraryItemReference{item: SystemColor{selector: "redColor"}})x"},
        // A colour lacking a naming key is no use of a library colour.
        {"no usage", R"x(LibraryItemReference{item: LibraryColor{identifier: "red", name: "Red"}})x",
         R"x(LibraryItemReference{item: LibraryColor{identifier: "red", name: "Red"}})x"},
    }, javaLibraryPruned);
}

// ---- local declarations -----------------------------------------------------------------

TEST(DGModuleJavaLibrary, LocalItemsDeclareTheirJavaLocals)
{
    // The item directly under LibraryItemDeclaration is not a reference, so pruning leaves it its
    // value, while references nested in it shrink to uses. A shadow's opacity acts by the kind of
    // colour. At 1 the colour is taken as it is. At 0.5 a library colour gets its own alpha times
    // 0.5, because that alpha may differ from 1; a system colour simply gets alpha 0.5, and the
    // clear colour stays clear. System colours as items declare nothing, since they need no local.
    javaLibraryExpect(javaLibraryRun(), {
        {"a basic colour", "LibraryItemDeclaration{item: " JAVA_LIBRARY_RED_FULL "}",
         "Declaration{type: TypeColor{}, identifier: \"red\", value: " JAVA_LIBRARY_RED_RGB "}"},
        {"a derived colour: its derivation on the parent",
         "LibraryItemDeclaration{item: LibraryColor{identifier: \"dark\", name: \"Dark\", isLocal: true, isDerived: true, "
         "value: ColorDerivationShadow{parent: LibraryItemReference{item: " JAVA_LIBRARY_RED_FULL "}, amount: 0.5}}}",
         "Declaration{type: TypeColor{}, identifier: \"dark\", value: ColorDerivationShadow{parent: " JAVA_LIBRARY_RED_USE ", amount: 0.5}}"},
        {"a system colour", R"x(LibraryItemDeclaration{item: SystemColor{selector: "redColor"}})x", nullptr},
        {"the clear colour", R"x(LibraryItemDeclaration{item: SystemColor{selector: "clearColor"}})x", nullptr},
        {"a system colour made a call", R"x(LibraryItemDeclaration{item: CallMethod{receiver: "DrawlumeColor", name: "brown"}})x", nullptr},
        {"nothing", R"x(LibraryItemDeclaration{item: Null})x", nullptr},
        {"a parent's components", "LibraryItemDeclaration{item: DeclareRGBComponents{color: " JAVA_LIBRARY_RED_FULL "}}",
         "RGBComponentsDeclaration{color: " JAVA_LIBRARY_RED_FULL ", identifier: [\"red\"]}"},
        {"a parent's hue and brightness", "LibraryItemDeclaration{item: DeclareHSBComponents{color: " JAVA_LIBRARY_RED_FULL "}}",
         "HSBComponentsDeclaration{color: " JAVA_LIBRARY_RED_FULL ", identifier: [\"red\"]}"},
        {"a gradient", "LibraryItemDeclaration{item: " JAVA_LIBRARY_GRADIENT("[0, 1]", JAVA_LIBRARY_TWO_COLORS) "}",
         "GradientDeclaration{identifier: \"sky\", colors: " JAVA_LIBRARY_TWO_USES ", locations: [0, 1], dependsOnParameter: false}"},
        // A shadow's colour with its opacity; its vertical offset negated.
        {"a shadow at opacity 1", "LibraryItemDeclaration{item: " JAVA_LIBRARY_SHADOW(JAVA_LIBRARY_RED_FULL, "1", "true") "}",
         "ShadowDeclaration{identifier: \"glow\", color: " JAVA_LIBRARY_RED_USE ", offset: Size{width: 2, height: -3}, radius: 4}"},
        {"a library colour at 0.5", "LibraryItemDeclaration{item: " JAVA_LIBRARY_SHADOW(JAVA_LIBRARY_RED_FULL, "0.5", "true") "}",
         "ShadowDeclaration{identifier: \"glow\", color: ColorWithAlpha{color: " JAVA_LIBRARY_RED_USE ", alpha: Multiply{left: ColorGetAlpha{color: " JAVA_LIBRARY_RED_USE
         "}, right: 0.5}}, offset: Size{width: 2, height: -3}, radius: 4}"},
        {"the clear colour at 0.5", "LibraryItemDeclaration{item: " JAVA_LIBRARY_SHADOW("SystemColor{selector: \"clearColor\"}", "0.5", "true") "}",
         "ShadowDeclaration{identifier: \"glow\", color: SystemClearColor{}, offset: Size{width: 2, height: -3}, radius: 4}"},
        {"another system colour at 0.5", "LibraryItemDeclaration{item: " JAVA_LIBRARY_SHADOW("SystemColor{selector: \"redColor\"}", "0.5", "true") "}",
         "ShadowDeclaration{identifier: \"glow\", color: ColorWithAlpha{color: SystemColor{selector: \"redColor\"}, alpha: 0.5}, offset: Size{width: 2, height: -3}, radius: 4}"},
        {"an image", "LibraryItemDeclaration{item: " JAVA_LIBRARY_LOGO("false") "}",
         R"x(Declaration{type: TypeDrawlumeBitmap{}, identifier: ["dv_", "logo"], value: MakeImage{identifier: "logo"}})x"},
        {"an image passed in", "LibraryItemDeclaration{item: " JAVA_LIBRARY_LOGO("true") "}",
         R"x(Declaration{type: TypeDrawlumeBitmap{}, identifier: ["dv_", "logo"], value: MakeImageUsingBitmap{identifier: "logo"}})x"},
        {"a variable bound to an expression",
         R"x(LibraryItemDeclaration{item: LibraryVariable{identifier: "half", name: "Half", isLocal: true, type: Type{identifier: 2}, value: LibraryItemReference{item: Provider{evaluated: 5, expression: Divide{left: "width", right: 2}}}, evaluated: LibraryItemReference{item: 5}}})x",
         R"x(Declaration{identifier: "half", type: TypeNumber{}, value: Divide{left: "width", right: 2}})x"},
        // Reported by the printer, which shows the item: a declaration
        // inside would be rewritten again, without end.
        {"an item of no known kind", R"x(LibraryItemDeclaration{item: LibraryBrush{identifier: "b"}})x",
         R"x(UNEXPECTED{where: "-[DGModule_Java_Library composingMap]", pattern: LibraryBrush{identifier: "b"}})x"},
    }, javaLibraryComposed);
}

// Follows declarations through every module to the final text, where the composed rows above stop
// at trees.
TEST(DGModuleJavaLibrary, DeclarationsPrintedAsJava)
{
    // The type code picks the Java type: 2 gives float, 11 PointF and 5 int, since a colour is an
    // int in Java. The number 2 in the division comes out as 2f, and the global colour as
    // Looksmith.blue through the rule text at the top of the file. Each declaration brings its own
    // semicolon and line break.
    expectPrinted(javaLibraryFullRun(), {
        {"a variable", R"x(LibraryItemDeclaration{item: LibraryVariable{identifier: "half", name: "Half", isLocal: true, type: Type{identifier: 2}, value: Divide{left: "width", right: 2}}})x",
         "float half = width / 2f;\n"},
        {"a size variable", R"x(LibraryItemDeclaration{item: LibraryVariable{identifier: "gap", name: "Gap", isLocal: true, type: Type{identifier: 11}, value: "size"}})x",
         "PointF gap = size;\n"},
        {"a variable holding a global colour", "LibraryItemDeclaration{item: LibraryVariable{identifier: \"tint\", name: \"Tint\", isLocal: true, type: Type{identifier: 5}, value: " JAVA_LIBRARY_BLUE_USE "}}",
         "int tint = Looksmith.blue;\n"},
    });
}

// ---- types -------------------------------------------------------------------------------

TEST(DGModuleJavaLibrary, ValueTypeCodesAndTheTypesOfItems)
{
    // One run serves all the codes; the rows after them build the smaller run, because they
    // compare type nodes and not Java names.
    const ModuleRun run = javaLibraryFullRun();
    // Codes 2 to 11 each have a type of their own kind, though 9 and 11 share PointF, since points
    // and sizes are the same class in Java. The codes 0, 1 and 12 lie just outside that range and
    // check that an unlisted code falls back to void.
    const struct {
        // The number as it stands under the identifier key of a Type node.
        int code;
        const char* java;
    } codes[] = {{2, "float"}, {3, "String"}, {4, "boolean"}, {5, "int"}, {6, "DrawlumeGradient"}, {7, "DrawlumeShadow"}, {8, "Bitmap"},
                 {9, "PointF"}, {10, "RectF"}, {11, "PointF"}, {0, "void"}, {1, "void"}, {12, "void"}};
    // Each code is written into a Type node and printed, so code 10 must come out as "RectF". The
    // code is streamed into the message because the rows have no label.
    for (const auto& c : codes)
        EXPECT_EQ(run.print(ruleTree(QStringLiteral("Type{identifier: %1}").arg(c.code))).toStdString(), std::string(c.java)) << c.code;

    // For most items the node's kind alone gives the type. A variable is the exception: its own
    // type code is followed, so 9 becomes TypePoint{}. An item of no library kind, here a bare
    // string, gets TypeAny{} and is not dropped.
    javaLibraryExpect(javaLibraryRun(), {
        {"a colour", "TypeOfLibraryItem{item: " JAVA_LIBRARY_RED_FULL "}", "TypeColor{}"},
        {"a gradient", "TypeOfLibraryItem{item: " JAVA_LIBRARY_GRADIENT("[0, 1]", JAVA_LIBRARY_TWO_COLORS) "}", "TypeGradient{}"},
        {"a shadow", "TypeOfLibraryItem{item: " JAVA_LIBRARY_SHADOW(JAVA_LIBRARY_RED_FULL, "1", "false") "}", "TypeShadow{}"},
        {"an image", "TypeOfLibraryItem{item: " JAVA_LIBRARY_LOGO("false") "}", "TypeImage{}"},
        {"a variable", R"x(TypeOfLibraryItem{item: LibraryVariable{identifier: "v", type: Type{identifier: 9}}})x", "TypePoint{}"},
        {"anything else", R"x(TypeOfLibraryItem{item: "v"})x", "TypeAny{}"},
    }, javaLibraryComposed);
}

// ---- the style class's items --------------------------------------------------------------

TEST(DGModuleJavaLibrary, GlobalItemsExpressionsValuesAndIdentifiers)
{
    // The short gradient form holds only for exactly two colours at 0 and 1; with a last stop at
    // 0.8, or with three stops, the locations have to be written out. The single-colour row ends
    // on ExpressionOfLibraryGradient, the inner node that the request for a gradient passes
    // through. An image gives two nodes in a list, the request for its resources and the call that
    // makes it. A suffix is added as a second piece, ["red", "Rect"], and joined only in printing.
    javaLibraryExpect(javaLibraryRun(), {
        {"a colour", "ExpressionOfLibraryItem{item: " JAVA_LIBRARY_BLUE_FULL "}", "ColorRGB{red: 0, green: 0, blue: 1, alpha: 1}"},
        {"a derived colour", "ExpressionOfLibraryItem{item: LibraryColor{identifier: \"pale\", name: \"Pale\", isLocal: false, isDerived: true, "
                             "value: ColorDerivationOpacity{parent: LibraryItemReference{item: " JAVA_LIBRARY_BLUE_FULL "}, amount: 0.5}}}",
         "ColorDerivationOpacity{parent: " JAVA_LIBRARY_BLUE_USE ", amount: 0.5}"},
        {"stops at 0 and 1", "ExpressionOfLibraryItem{item: " JAVA_LIBRARY_GRADIENT("[0, 1]", JAVA_LIBRARY_TWO_COLORS) "}",
         "InlineGradient{start: " JAVA_LIBRARY_RED_USE ", end: " JAVA_LIBRARY_BLUE_USE "}"},
        {"stops at 0 and 0.8", "ExpressionOfLibraryItem{item: " JAVA_LIBRARY_GRADIENT("[0, 0.8]", JAVA_LIBRARY_TWO_COLORS) "}",
         "ConstructGradient{colors: " JAVA_LIBRARY_TWO_USES ", locations: [0, 0.8]}"},
        {"three stops",
         "ExpressionOfLibraryItem{item: " JAVA_LIBRARY_GRADIENT("[0, 1, 1]", "[LibraryItemReference{item: " JAVA_LIBRARY_RED_FULL "}, LibraryItemReference{item: " JAVA_LIBRARY_BLUE_FULL "}, LibraryItemReference{item: " JAVA_LIBRARY_RED_FULL "}]") "}",
         "ConstructGradient{colors: [" JAVA_LIBRARY_RED_USE ", " JAVA_LIBRARY_BLUE_USE ", " JAVA_LIBRARY_RED_USE "], locations: [0, 1, 1]}"},
        // Fewer than two colours: left for the printer to report.
        {"one colour", "ExpressionOfLibraryItem{item: " JAVA_LIBRARY_GRADIENT("[0]", "[LibraryItemReference{item: " JAVA_LIBRARY_RED_FULL "}]") "}",
         "ExpressionOfLibraryGradient{gradient: LibraryGradient{identifier: \"sky\", name: \"Sky\", isLocal: false, dependsOnParameter: false, locations: [0], colors: [" JAVA_LIBRARY_RED_USE "]}}"},
        // A global shadow keeps its stored offset and leaves its opacity out.
        {"a shadow", "ExpressionOfLibraryItem{item: " JAVA_LIBRARY_SHADOW(JAVA_LIBRARY_RED_FULL, "0.5", "false") "}",
         "InlineShadow{color: " JAVA_LIBRARY_RED_USE ", offset: Size{width: 2, height: 3}, radius: 4}"},
        {"an image's value", "ExpressionOfLibraryItem{item: " JAVA_LIBRARY_LOGO("false") "}",
         R"x([RequestImageResource{resources: [ImageResource{identifier: "logo", scale: Integer{value: 2}}]}, MakeImage{identifier: "logo", name: String{content: ["logo", ".", "png"]}}])x"},
        {"a variable's value", R"x(ValueOfLibraryItem{item: LibraryVariable{identifier: "v", value: 3}})x", "3"},
        {"a colour's value", "ValueOfLibraryItem{item: " JAVA_LIBRARY_RED_FULL "}", JAVA_LIBRARY_RED_RGB},
        {"a gradient has no value", "ValueOfLibraryItem{item: " JAVA_LIBRARY_GRADIENT("[0, 1]", JAVA_LIBRARY_TWO_COLORS) "}", nullptr},
        {"an identifier and a suffix", "IdentifierOfLibraryItem{item: " JAVA_LIBRARY_RED_FULL ", suffix: \"Rect\"}", R"x(["red", "Rect"])x"},
        {"no identifier", R"x(IdentifierOfLibraryItem{item: "red"})x", nullptr},
    }, javaLibraryComposed);
}

// ---- uses -----------------------------------------------------------------------------------

TEST(DGModuleJavaLibrary, UsesPrintAsIdentifiersOrStyleClassProperties)
{
    // isLocal decides only for colours, gradients and shadows. The variable and the image are
    // marked global too, yet print as bare identifiers with no style class before them. The
    // gradient, shadow, variable and image rows carry no name key, which shows that printing a use
    // does not need it. The request for bitmaps has to vanish here, or it would leave text in the
    // method.
    javaLibraryExpect(javaLibraryRun(), {
        {"a global colour", R"x(LibraryColor{identifier: "fill", name: "Fill", isLocal: false})x", R"x(AccessProperty{receiver: Looksmith{}, property: "fill"})x"},
        {"a local colour", R"x(LibraryColor{identifier: "fill", name: "Fill", isLocal: true})x", R"x("fill")x"},
        {"a global gradient", R"x(LibraryGradient{identifier: "sky", isLocal: false})x", R"x(AccessProperty{receiver: Looksmith{}, property: "sky"})x"},
        {"a global shadow", R"x(LibraryShadow{identifier: "glow", isLocal: false})x", R"x(AccessProperty{receiver: Looksmith{}, property: "glow"})x"},
        {"a global variable", R"x(LibraryVariable{identifier: "half", isLocal: false})x", R"x("half")x"},
        {"an image", R"x(LibraryImage{identifier: "logo", isLocal: false})x", R"x("logo")x"},
        {"a request for bitmaps", R"x(RequestImageResource{resources: []})x", nullptr},
    }, javaLibraryUnparsed);

    // The same uses as arguments of a call, printed by every module: the AccessProperty node
    // becomes "Looksmith.fill", while the global variable stays a plain "angle".
    expectPrinted(javaLibraryFullRun(), {
        {"a global colour", R"x(CallMethod{receiver: "paint", name: "setColor", arguments: [LibraryColor{identifier: "fill", name: "Fill", isLocal: false}]})x",
         "paint.setColor(Looksmith.fill)"},
        {"a global variable", R"x(CallMethod{receiver: "canvas", name: "rotate", arguments: [LibraryVariable{identifier: "angle", isLocal: false}]})x",
         "canvas.rotate(angle)"},
    });
}

// ---- frames ---------------------------------------------------------------------------------

#define JAVA_LIBRARY_FRAME(isLocal, value, autoresizing)                                                                            \
    "FrameVariable{identifier: \"frame\", name: \"Frame\", isLocal: " isLocal ", type: Type{identifier: 10}, value: " value \
    ", autoresizing: " autoresizing "}"
// The four numbers all differ, so a swapped side shows in the text. As edges they are left 10, top
// 20, right 10 + 100 = 110 and bottom 20 + 50 = 70.
#define JAVA_LIBRARY_FRAME_RECTANGLE "Rectangle{x: 10, y: 20, width: 100, height: 50}"
// An enclosing frame of 200 by 100 at the origin. Only the width may stretch along x and only the
// remainder along y. For the rectangle above, the right edge therefore keeps its distance from the
// outer right edge, 200 - 110 = 90, giving "outer.right - 90f". The bottom edge hangs from the
// top, "outer.top + 70f", because position and height are both fixed.
#define JAVA_LIBRARY_OUTER(onlyMoves)                                                                                          \
    "Autoresizing{identifier: \"outer\", name: \"Outer\", rectangle: Rectangle{x: 0, y: 0, width: 200, height: 100}, onlyMoves: " onlyMoves \
    ", flexibles: Springs{x: SpringAxis{position: false, dimension: true, remainder: false}, y: SpringAxis{position: false, dimension: false, remainder: true}}}"

// A local frame becomes three steps under one title comment: a request for a cached RectF, a local
// that fetches it from the cache, and a call of set that fills it. The local has to come before
// the call, which uses it as receiver.
TEST(DGModuleJavaLibrary, LocalFramesAreCachedRectanglesSetToTheirBounds)
{
    // A Null autoresizing and a missing key must compose to the same tree. The rectangle is still
    // given by origin and size here, inside ArgumentsFromRectangle; the turn into edges comes
    // later. In the list row the dropped frame leaves no empty entry behind.
    javaLibraryExpect(javaLibraryRun(), {
        {"outside resizing", JAVA_LIBRARY_FRAME("true", JAVA_LIBRARY_FRAME_RECTANGLE, "Null"),
         "CommentedSection{title: \"Frame\", extraLine: false, content: [CanvasCacheRequest{type: TypeRectangle{}, value: Construct{type: TypeRectangle{}}, identifier: \"frame\"}, "
         "Declaration{identifier: \"frame\", type: TypeRectangle{}, value: CanvasCacheAccess{identifier: \"frame\"}}, "
         "Statement{content: CallMethod{receiver: \"frame\", name: \"set\", arguments: [ArgumentsFromRectangle{expression: " JAVA_LIBRARY_FRAME_RECTANGLE "}]}}]}"},
        {"no autoresizing key", "FrameVariable{identifier: \"frame\", name: \"Frame\", isLocal: true, type: Type{identifier: 10}, value: " JAVA_LIBRARY_FRAME_RECTANGLE "}",
         "CommentedSection{title: \"Frame\", extraLine: false, content: [CanvasCacheRequest{type: TypeRectangle{}, value: Construct{type: TypeRectangle{}}, identifier: \"frame\"}, "
         "Declaration{identifier: \"frame\", type: TypeRectangle{}, value: CanvasCacheAccess{identifier: \"frame\"}}, "
         "Statement{content: CallMethod{receiver: \"frame\", name: \"set\", arguments: [ArgumentsFromRectangle{expression: " JAVA_LIBRARY_FRAME_RECTANGLE "}]}}]}"},
        // A parameter of the canvas arrives as an argument; a frame whose
        // value is no rectangle is not declared either.
        {"a parameter frame", JAVA_LIBRARY_FRAME("false", JAVA_LIBRARY_FRAME_RECTANGLE, "Null"), nullptr},
        {"no rectangle", JAVA_LIBRARY_FRAME("true", "\"r\"", "Null"), nullptr},
        {"in a list", "[" JAVA_LIBRARY_FRAME("false", JAVA_LIBRARY_FRAME_RECTANGLE, "Null") ", \"after\"]", R"x(["after"])x"},
    }, javaLibraryComposed);

    // Java text: one line of edges outside resizing and for a frame that
    // only moves; the edges over the enclosing frame, one a line, inside.
    const ModuleRun run = javaLibraryFullRun();
    // Wraps the frame in ConvertRectangleToJavaRectangle before printing, since RectF.set takes
    // left, top, right and bottom, not a width and height. The run is captured by reference and
    // must outlive the lambda.
    const auto printed = [&](const char* frame) {
        return run.print(ruleTree(QStringLiteral("ConvertRectangleToJavaRectangle{content: %1}").arg(QString::fromUtf8(frame)))).toStdString();
    };
    // No enclosing frame, so the edges are absolute numbers: 110f and 70f are sums, not the width
    // and height. The cache request between the title and the declaration has printed nothing.
    EXPECT_EQ(printed(JAVA_LIBRARY_FRAME("true", JAVA_LIBRARY_FRAME_RECTANGLE, "Null")),
              "// Frame\nRectF frame = CacheForCanvas1.frame;\nframe.set(10f, 20f, 110f, 70f);\n");
    // With onlyMoves true the springs are left out of account, and the text is the same as without
    // autoresizing.
    EXPECT_EQ(printed(JAVA_LIBRARY_FRAME("true", JAVA_LIBRARY_FRAME_RECTANGLE, JAVA_LIBRARY_OUTER("true"))),
              "// Frame\nRectF frame = CacheForCanvas1.frame;\nframe.set(10f, 20f, 110f, 70f);\n");
    // Springs: the width stretches between fixed side margins, the bottom
    // margin stretches below a fixed top and height.
    EXPECT_EQ(printed(JAVA_LIBRARY_FRAME("true", JAVA_LIBRARY_FRAME_RECTANGLE, JAVA_LIBRARY_OUTER("false"))),
              "// Frame\nRectF frame = CacheForCanvas1.frame;\nframe.set(outer.left + 10f,\n    outer.top + 20f,\n    outer.right - 90f,\n    outer.top + 70f);\n");
    // A parameter frame prints as empty text, with no title comment left standing alone. It is
    // printed without the wrapper that the lambda adds.
    EXPECT_EQ(run.print(ruleTree(QStringLiteral(JAVA_LIBRARY_FRAME("false", JAVA_LIBRARY_FRAME_RECTANGLE, "Null")))).toStdString(), "");
}

#undef JAVA_LIBRARY_RED_RGB
#undef JAVA_LIBRARY_RED_FULL
#undef JAVA_LIBRARY_RED_USE
#undef JAVA_LIBRARY_BLUE_FULL
#undef JAVA_LIBRARY_BLUE_USE
#undef JAVA_LIBRARY_SHADOW
#undef JAVA_LIBRARY_GRADIENT
#undef JAVA_LIBRARY_TWO_COLORS
#undef JAVA_LIBRARY_TWO_USES
#undef JAVA_LIBRARY_LOGO
#undef JAVA_LIBRARY_FRAME
#undef JAVA_LIBRARY_FRAME_RECTANGLE
#undef JAVA_LIBRARY_OUTER

} // namespace

// A bound value is written clamped where its limit keeps it so: a constant
// folds to the clamped number, an expression of a parameter is the clamp.
TEST(DGModuleJavaLibrary, ABoundValueIsWrittenAsItsLimitKeepsIt)
{
    // The full run is needed because the checks read Java text, with its "f" suffixes and Float
    // constants.
    const ModuleRun run = javaLibraryFullRun();
    // Lets a value through when it is above 1 and below infinity, and gives 1 otherwise.
    // QString::arg replaces every %1 at once, so a single call fills in both comparisons and the
    // true branch.
    const QString clamp = QStringLiteral(
        "Branch{condition: And{left: More{left: %1, right: 1}, right: Less{left: %1, right: Infinity{}}}, true: %1, false: 1}");
    // Here -5 > 1 is false, so the branch gives its false side, 1. The inner arg call has already
    // filled the clamp when the outer one inserts it, so no %1 is left over.
    const QString folded = run.print(run.prune(ruleTree(QStringLiteral("StaticMath{expression: Provider{expression: UnaryMinus{value: 5}, "
                                                             "limitedExpression: %1}}").arg(clamp.arg(QStringLiteral("UnaryMinus{value: 5}"))))));
    // A plain "1f" shows that the branch was worked out beforehand: neither -5 nor a condition
    // reaches the Java text. Trimming keeps surrounding whitespace out of the comparison.
    EXPECT_EQ(folded.trimmed().toStdString(), "1f");
    // "h" is known only when the Java code runs, so nothing can be folded and the whole clamp has
    // to be written out.
    const QString written = run.print(run.prune(ruleTree(
        QStringLiteral("StaticMath{expression: Provider{expression: \"h\", limitedExpression: %1}}").arg(clamp.arg(QStringLiteral("\"h\""))))));
    // Only three fragments are checked, so the test does not fix how the two comparisons are
    // joined or enclosed. The full text is shown when one of them is absent.
    EXPECT_TRUE(written.contains(QStringLiteral("h > 1f")) && written.contains(QStringLiteral("Float.POSITIVE_INFINITY")) &&
                written.contains(QStringLiteral("? h : 1f")))
        << written.toStdString();
    // Without a limit: the expression.
    EXPECT_EQ(run.print(run.prune(ruleTree(QStringLiteral("StaticMath{expression: Provider{expression: \"h\"}}")))).trimmed().toStdString(), "h");
}
