// Methods: Structure: a canvas's drawing method, its interface with the
// target's leading arguments before the canvas's parameters, the order of
// its body's sections and the substitutes for missing library items, the
// call that draws another canvas, and the whole method printed as Java.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGContainers.h"
#include "rulegraft/modules/DrawingTargetStandIn.h"
#include "support/TestSupport.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// The module with the general modules its replacements go through (first
// letters, concatenated lists) and the drawing target's stand-in.
ModuleRun methodsStructureRun()
{
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Sequences"), QStringLiteral("DGModule_General_Strings"),
                                   QStringLiteral("DGModule_Methods_Structure")},
                                  {DGModuleTestDrawingTarget()}, javaTestConfiguration());
}

// The same with the layout module, whose cleanup removes the sections left
// without content.
ModuleRun methodsSectionsRun()
{
    // With the layout module loaded a CommentedSection no longer stays a node: it comes out as a
    // DocumentationComment, its content and a BlankLine. Expected texts written for this run
    // therefore don't fit methodsStructureRun, nor the other way round.
    return ModuleRun::withModules({QStringLiteral("DGModule_Code_Structure"), QStringLiteral("DGModule_General_Sequences"),
                                   QStringLiteral("DGModule_General_Strings"), QStringLiteral("DGModule_Methods_Structure")},
                                  {DGModuleTestDrawingTarget()}, javaTestConfiguration());
}

// A composition that yields nothing shows up as "(none)" in the failure message, where calling
// description() through a null pointer would crash the test instead of failing it.
std::string methodsStructureText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Nested sequences print as one: the body's sections are compared as the
// flat list of what they print.
void methodsFlatten(const DGTree* tree, QList<DGTreeRef>& out);
// Rebuilds the tree with each sequence flattened into one level: ["a", ["b", ["c"]]] becomes ["a",
// "b", "c"], and a nested empty sequence vanishes. A sequence of one element stays a sequence, so
// ["g"] and "g" still differ. Works in turn with methodsFlatten, which collects the elements while
// this method builds the new trees.
DGTreeRef methodsFlattened(const DGTree* tree)
{
    // A null tree gives a null reference, so an empty composition can pass through here and reach
    // the comparison and its message.
    if (!tree)
        return {};
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        QList<DGTreeRef> elements;
        // The whole sequence is handed over, not its elements one by one, because methodsFlatten
        // does the descent into nested sequences and appends to the one list.
        methodsFlatten(tree, elements);
        return DGSequence::createWithChildren(elements);
    }
    // Each child is flattened by itself and put back under its own key, so a list inside a node
    // collapses within that attribute and never spills into the sequence around the node. The
    // arguments of a method, for example, stay its arguments.
    if (const DGNode* node = tree->asNode())
        return node->nodeWithTransformation([](DGKey, const DGTree* child) { return methodsFlattened(child); });
    // Whatever is neither sequence nor node has nothing below it to flatten, so the same tree is
    // returned with a reference of its own instead of a copy.
    return DGTreeRef::retain(tree);
}
// Appends to out what the tree contributes to a flat list: one entry for anything but a sequence,
// and the entries of all its elements, in order, for a sequence. The tree must not be null, since
// its kind is read at once. Entries already in out are kept, which is what lets the recursion
// share one list.
void methodsFlatten(const DGTree* tree, QList<DGTreeRef>& out)
{
    if (tree->kind() != DGTreeClass::Kind::Sequence) {
        // Not a plain append of the tree: a node may hold sequences in its attributes, and these
        // need flattening too. The two functions can't call each other endlessly here, because a
        // tree that reaches this line is no sequence and methodsFlattened then goes on to its
        // children.
        out.append(methodsFlattened(tree));
        return;
    }
    for (const DGTree* element : *tree->asSequence())
        methodsFlatten(element, out);
}

// One row of a test table. The pointers refer to string literals, so nothing is owned or freed.
// Input and composed are both rule text read by ruleTree; a row whose two texts are the same
// states that no rule applies and the tree comes back as it was.
struct MethodsComposedCase {
    const char* what;
    const char* input;
    const char* composed;
};

// Composes each input and compares the result with the expected tree. With flat set, differences
// in the nesting of sequences are ignored; leave it false where the nesting is part of what is
// tested, as with the single argument list of an interface. A failing row doesn't stop the rows
// after it, and its text tells which one it was.
void expectMethodsComposed(const ModuleRun& run, std::initializer_list<MethodsComposedCase> cases, bool flat)
{
    for (const MethodsComposedCase& c : cases) {
        DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.input)));
        DGTreeRef expected = ruleTree(QString::fromUtf8(c.composed));
        // Both sides are flattened, so an expected text may itself be written nested or flat.
        // Flattening the result alone would make a row with a nested expected text fail.
        if (flat) {
            composed = methodsFlattened(composed);
            expected = methodsFlattened(expected);
        }
        EXPECT_TRUE(DGTree::equal(composed, expected)) << c.what << "\ngave: " << methodsStructureText(composed);
    }
}

// These are macros because the compiler joins neighbouring string literals, which lets a fragment
// sit in the middle of a longer text; a const char* variable couldn't be used that way.
// WIDTH_ARGUMENT is what STAR_PARAMETER is expected to become: identifier, type and value carry
// over, and the node's name changes.
#define STAR_PARAMETER R"x(CanvasParameter{identifier: "width", type: TypeNumber{}, value: 10})x"
#define CANVAS_ARGUMENT R"x(MethodArgument{type: TypeDrawingContext{}, identifier: "canvas", value: NULL})x"
#define WIDTH_ARGUMENT R"x(MethodArgument{type: TypeNumber{}, identifier: "width", value: 10})x"
// Three elements without brackets or a trailing comma, meant to be spliced into a content list.
// The text that follows has to start with its own comma or close the list.
#define GENERAL_SECTION \
    R"x(DocumentationComment{content: "General Declarations"}, Declaration{type: TypePaint{}, identifier: "paint", value: Construct{type: TypePaint{}}}, BlankLine{})x"

TEST(DGModuleMethodsStructure, NameAndLoading)
{
    const ModuleRun run = methodsStructureRun();
    ASSERT_EQ(run.modules().size(), 4u);
    EXPECT_EQ(run.modules()[2]->name(), QStringLiteral("Methods: Structure"));
    // Every configuration, whatever its language.
    for (std::uint64_t target : {1, 2, 64, 128, 256, 512}) {
        bool found = false;
        // Compares className(), the identifier by which modules are loaded, and not name(), the
        // title checked above.
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            found = found || module->className() == u"DGModule_Methods_Structure";
        // Doesn't end the test, so the remaining targets are still tried; the number in the
        // message tells which one lacks the module.
        EXPECT_TRUE(found) << target;
    }
    // The same search for a configuration created without a target number, which the loop above
    // doesn't reach.
    bool found = false;
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::create()))
        found = found || module->className() == u"DGModule_Methods_Structure";
    EXPECT_TRUE(found);
}

// The interface rule needs both isInstance and a canvas identifier, and without either the node is
// left whole. isPrivate and isRootFrame appear in a result just where the input has them. The name
// is kept in two pieces, "draw" and the canvas's identifier: "star" gives "Star", while
// "_1logoBig" stays as it is, since its first character has no capital and the letter after the
// digit isn't touched.
TEST(DGModuleMethodsStructure, Interface)
{
    // Compared without flattening, so that a parameter list left nested behind the canvas argument
    // would fail.
    expectMethodsComposed(methodsStructureRun(), {
        {"the leading argument first, then the parameters, in one flat list",
         "DrawingMethodInterface{isInstance: true, isPrivate: false, canvas: Canvas{identifier: \"star\", arguments: [" STAR_PARAMETER "]}}",
         "MethodInterface{isInstance: true, isPrivate: false, type: TypeNone{}, name: [\"draw\", \"Star\"], joiner: \"With\", isAttached: false, "
         "arguments: [" CANVAS_ARGUMENT ", " WIDTH_ARGUMENT "]}"},
        {"parameters in the canvas's order",
         "DrawingMethodInterface{isInstance: false, canvas: Canvas{identifier: \"star\", arguments: [" STAR_PARAMETER
         ", CanvasParameter{identifier: \"h\", type: TypeNumber{}, value: 2}]}}",
         "MethodInterface{isInstance: false, type: TypeNone{}, name: [\"draw\", \"Star\"], joiner: \"With\", isAttached: false, "
         "arguments: [" CANVAS_ARGUMENT ", " WIDTH_ARGUMENT ", MethodArgument{type: TypeNumber{}, identifier: \"h\", value: 2}]}"},
        {"no parameters: the leading argument alone",
         R"x(DrawingMethodInterface{isInstance: true, canvas: Canvas{identifier: "star"}})x",
         "MethodInterface{isInstance: true, type: TypeNone{}, name: [\"draw\", \"Star\"], joiner: \"With\", isAttached: false, "
         "arguments: [" CANVAS_ARGUMENT "]}"},
        {"an empty list of parameters",
         R"x(DrawingMethodInterface{isInstance: true, canvas: Canvas{identifier: "star", arguments: []}})x",
         "MethodInterface{isInstance: true, type: TypeNone{}, name: [\"draw\", \"Star\"], joiner: \"With\", isAttached: false, "
         "arguments: [" CANVAS_ARGUMENT "]}"},
        {"the identifier's first letter upper-cased, the rest kept",
         R"x(DrawingMethodInterface{isInstance: true, canvas: Canvas{identifier: "_1logoBig"}})x",
         "MethodInterface{isInstance: true, type: TypeNone{}, name: [\"draw\", \"_1logoBig\"], joiner: \"With\", isAttached: false, "
         "arguments: [" CANVAS_ARGUMENT "]}"},
        {"a canvas without identifier stays",
         R"x(DrawingMethodInterface{isInstance: true, canvas: Canvas{arguments: []}})x",
         R"x(DrawingMethodInterface{isInstance: true, canvas: Canvas{arguments: []}})x"},
        {"an interface without isInstance stays",
         R"x(DrawingMethodInterface{isPrivate: true, canvas: Canvas{identifier: "star"}})x",
         R"x(DrawingMethodInterface{isPrivate: true, canvas: Canvas{identifier: "star"}})x"},
        // A local item as default value is written out; the style class's
        // items and other values pass.
        {"a local item's value", R"x(CanvasParameter{identifier: "fill", type: TypeColor{}, value: LibraryColor{identifier: "red", isLocal: true}, isRootFrame: false})x",
         R"x(MethodArgument{type: TypeColor{}, identifier: "fill", value: ValueOfLibraryItem{item: LibraryColor{identifier: "red", isLocal: true}}, isRootFrame: false})x"},
        {"a style-class item's value", R"x(CanvasParameter{identifier: "fill", type: TypeColor{}, value: LibraryColor{identifier: "red", isLocal: false}})x",
         R"x(MethodArgument{type: TypeColor{}, identifier: "fill", value: LibraryColor{identifier: "red", isLocal: false}})x"},
        {"the frame parameter", R"x(CanvasParameter{identifier: "frame", type: TypeRectangle{}, value: Rectangle{x: 0, y: 0, width: 10, height: 20}, isRootFrame: true})x",
         R"x(MethodArgument{type: TypeRectangle{}, identifier: "frame", value: Rectangle{x: 0, y: 0, width: 10, height: 20}, isRootFrame: true})x"},
        {"a parameter without value stays", R"x(CanvasParameter{identifier: "w", type: TypeNumber{}})x",
         R"x(CanvasParameter{identifier: "w", type: TypeNumber{}})x"},
    }, false);
}

// Covers the pieces that the body and other drawing code are built from. Of the seven elements in
// the first row five remain: types 5 to 8 turn into placeholders and "a" passes, while type 2 and
// the text "5" disappear, so the type has to match as a number. A call must build the same name
// pieces, joiner and isAttached as the interface, or it would name another method; it adds no
// leading argument, so the caller passes "canvas" itself.
TEST(DGModuleMethodsStructure, MissingItemsAndCalls)
{
    expectMethodsComposed(methodsStructureRun(), {
        {"placeholders by value type; other types deleted",
         R"x([Missing{type: 5}, Missing{type: 6}, Missing{type: 7}, Missing{type: 8}, Missing{type: 2}, Missing{type: "5"}, "a"])x",
         R"x([MissingColor{}, MissingGradient{}, MissingShadow{}, MissingImage{}, "a"])x"},
        {"missing colour: the system red", "MissingColorDeclaration{}",
         R"x(Declaration{identifier: MissingColor{}, type: TypeColor{}, value: SystemColor{selector: "redColor"}})x"},
        {"missing gradient: black at 0 to red at 1", "MissingGradientDeclaration{}",
         R"x(GradientDeclaration{identifier: MissingGradient{}, colors: [SystemColor{selector: "blackColor"}, SystemColor{selector: "redColor"}], locations: [0, 1]})x"},
        {"missing shadow: red, opacity 1, offset 5.1 by 5.1, radius 10", "MissingShadowDeclaration{}",
         R"x(ShadowDeclaration{identifier: MissingShadow{}, color: SystemColor{selector: "redColor"}, opacity: 1, offset: Size{width: 5.1, height: 5.1}, radius: 10})x"},
        {"missing image: made under its own name", "MissingImageDeclaration{}",
         R"x(Declaration{type: TypeImage{}, identifier: MissingImage{}, value: MakeImage{identifier: MissingImage{}, name: String{content: MissingImage{}}}})x"},
        {"a call names the method as the interface does", R"x(CallCanvas{identifier: "star", arguments: ["canvas", 2]})x",
         R"x(CallMethodStatement{receiver: Looksmith{}, name: ["draw", "Star"], joiner: "With", isAttached: false, arguments: ["canvas", 2]})x"},
        {"a call without arguments", R"x(CallCanvas{identifier: "star"})x",
         R"x(CallMethodStatement{receiver: Looksmith{}, name: ["draw", "Star"], joiner: "With", isAttached: false})x"},
        {"a body without canvas identifier", R"x(DrawingMethodImplementation{canvas: Canvas{graphics: ["g"]}})x",
         R"x(DrawingMethodImplementationTransformation{content: [CommentedSection{title: "General Declarations", content: Declaration{type: TypePaint{}, identifier: "paint", value: Construct{type: TypePaint{}}}}, SectionList{sections: ["g"]}]})x"},
    }, false);
    // The general declarations search the local sections and the graphics.
    const ModuleRun run = methodsStructureRun();
    // The paint declaration comes out here even for a tree of two plain texts, and the searched
    // tree leaves no trace in the section.
    const DGTreeRef section = run.compose(ruleTree(QStringLiteral(R"x(LocalGeneralSection{searchTree: ["a", "b"]})x")));
    EXPECT_TRUE(DGTree::equal(section, ruleTree(QStringLiteral(
        R"x(CommentedSection{title: "General Declarations", content: Declaration{type: TypePaint{}, identifier: "paint", value: Construct{type: TypePaint{}}}})x"))))
        << methodsStructureText(section);
}

// Fixes the order general declarations, colours, gradients, shadows, images, variables, graphics.
// A substitute stands in the section of its kind, behind the local items, and so is declared
// before the variables that use it: for v = Plus{1, Missing{type: 5}} the colour section holds c
// and then MissingColor, and v follows with MissingColor in its value. Graphics have a NewLine
// between them but none after the last; an empty or absent list gives the "Empty." comment.
TEST(DGModuleMethodsStructure, BodySections)
{
    // Flattened, because sections arrive as nested sequences and the rows are about what comes in
    // which order. Variables given without a type are expected as TypeNumber, and a colour without
    // a value as black. An image listed under both images and allImages is declared once.
    expectMethodsComposed(methodsSectionsRun(), {
        {"no locals: general declarations and the graphics",
         R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "star", graphics: ["g1", "g2"]}})x",
         "DrawingMethodImplementationTransformation{canvasIdentifier: \"star\", content: [" GENERAL_SECTION ", \"g1\", NewLine{}, \"g2\"]}"},
        {"no graphics: the empty comment",
         R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "star", graphics: []}})x",
         "DrawingMethodImplementationTransformation{canvasIdentifier: \"star\", content: [" GENERAL_SECTION ", Comment{content: \"Empty.\"}]}"},
        {"colours, gradients, shadows, images, variables, then the graphics",
         R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "star", locals: LocalItems{colors: [LibraryColor{identifier: "c"}], gradients: [LibraryGradient{identifier: "gr"}], shadows: [LibraryShadow{identifier: "s"}], images: [LibraryImage{identifier: "i"}], allImages: [LibraryImage{identifier: "i"}], variables: [LibraryVariable{identifier: "v", value: 1}]}, graphics: ["g"]}})x",
         "DrawingMethodImplementationTransformation{canvasIdentifier: \"star\", content: [" GENERAL_SECTION
         ", DocumentationComment{content: \"Local Colors\"}, Declaration{type: TypeColor{}, identifier: \"c\", value: JavaConstant{receiver: \"Color\", name: \"BLACK\"}}, BlankLine{}"
         ", DocumentationComment{content: \"Local Gradients\"}, LibraryItemDeclaration{item: LibraryGradient{identifier: \"gr\"}}, BlankLine{}"
         ", DocumentationComment{content: \"Local Shadows\"}, LibraryItemDeclaration{item: LibraryShadow{identifier: \"s\"}}, BlankLine{}"
         ", DocumentationComment{content: \"Local Images\"}, LibraryItemDeclaration{item: LibraryImage{identifier: \"i\"}}, BlankLine{}"
         ", DocumentationComment{content: \"Local Variables\"}, Declaration{type: TypeNumber{}, identifier: \"v\", value: 1}, BlankLine{}"
         ", \"g\"]}"},
        {"several items keep their order",
         R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "star", locals: LocalItems{variables: [LibraryVariable{identifier: "a", value: 1}, LibraryVariable{identifier: "b", value: "a"}]}}})x",
         "DrawingMethodImplementationTransformation{canvasIdentifier: \"star\", content: [" GENERAL_SECTION
         ", DocumentationComment{content: \"Local Variables\"}, Declaration{type: TypeNumber{}, identifier: \"a\", value: 1}, Declaration{type: TypeNumber{}, identifier: \"b\", value: \"a\"}, BlankLine{}"
         ", Comment{content: \"Empty.\"}]}"},
        {"no local colours and no missing colour: no colour section",
         R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "star", locals: LocalItems{colors: [], variables: [LibraryVariable{identifier: "v", value: 1}]}, graphics: ["g"]}})x",
         "DrawingMethodImplementationTransformation{canvasIdentifier: \"star\", content: [" GENERAL_SECTION
         ", DocumentationComment{content: \"Local Variables\"}, Declaration{type: TypeNumber{}, identifier: \"v\", value: 1}, BlankLine{}, \"g\"]}"},
        {"a variable using a missing colour: the substitute, with no local colour",
         R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "star", locals: LocalItems{variables: [LibraryVariable{identifier: "v", value: Missing{type: 5}}]}, graphics: ["g"]}})x",
         "DrawingMethodImplementationTransformation{canvasIdentifier: \"star\", content: [" GENERAL_SECTION
         ", DocumentationComment{content: \"Local Colors\"}, Declaration{identifier: MissingColor{}, type: TypeColor{}, value: SystemColor{selector: \"redColor\"}}, BlankLine{}"
         ", DocumentationComment{content: \"Local Variables\"}, Declaration{type: TypeNumber{}, identifier: \"v\", value: MissingColor{}}, BlankLine{}, \"g\"]}"},
        {"the substitute ends the colour section",
         R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "star", locals: LocalItems{colors: [LibraryColor{identifier: "c"}], variables: [LibraryVariable{identifier: "v", value: Plus{left: 1, right: Missing{type: 5}}}]}, graphics: ["g"]}})x",
         "DrawingMethodImplementationTransformation{canvasIdentifier: \"star\", content: [" GENERAL_SECTION
         ", DocumentationComment{content: \"Local Colors\"}, Declaration{type: TypeColor{}, identifier: \"c\", value: JavaConstant{receiver: \"Color\", name: \"BLACK\"}}"
         ", Declaration{identifier: MissingColor{}, type: TypeColor{}, value: SystemColor{selector: \"redColor\"}}, BlankLine{}"
         ", DocumentationComment{content: \"Local Variables\"}, Declaration{type: TypeNumber{}, identifier: \"v\", value: Plus{left: 1, right: MissingColor{}}}, BlankLine{}, \"g\"]}"},
        {"missing gradient, shadow and image in variables",
         R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "star", locals: LocalItems{variables: [LibraryVariable{identifier: "v", value: [Missing{type: 6}, Missing{type: 7}, Missing{type: 8}]}]}, graphics: ["g"]}})x",
         "DrawingMethodImplementationTransformation{canvasIdentifier: \"star\", content: [" GENERAL_SECTION
         ", DocumentationComment{content: \"Local Gradients\"}, GradientDeclaration{identifier: MissingGradient{}, colors: [SystemColor{selector: \"blackColor\"}, SystemColor{selector: \"redColor\"}], locations: [0, 1]}, BlankLine{}"
         ", DocumentationComment{content: \"Local Shadows\"}, ShadowDeclaration{identifier: MissingShadow{}, color: SystemColor{selector: \"redColor\"}, opacity: 1, offset: Size{width: 5.1, height: 5.1}, radius: 10}, BlankLine{}"
         ", DocumentationComment{content: \"Local Images\"}, Declaration{type: TypeImage{}, identifier: MissingImage{}, value: MakeImage{identifier: MissingImage{}, name: String{content: MissingImage{}}}}, BlankLine{}"
         ", DocumentationComment{content: \"Local Variables\"}, Declaration{type: TypeNumber{}, identifier: \"v\", value: [MissingGradient{}, MissingShadow{}, MissingImage{}]}, BlankLine{}, \"g\"]}"},
        {"a missing colour only in the graphics adds nothing",
         R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "star", locals: LocalItems{}, graphics: [Missing{type: 5}]}})x",
         "DrawingMethodImplementationTransformation{canvasIdentifier: \"star\", content: [" GENERAL_SECTION ", MissingColor{}]}"},
    }, true);
}

// The whole method as a Java processor prints it.
ModuleRun methodsJavaRun() { return ModuleRun::everyModule(javaTestConfiguration(), {DGModuleTestDrawingTarget()}); }

// Checks the final text, where the rule results above meet the Java modules. The default value 10
// and the joiner "With" don't show in Java, which leaves drawStar(Canvas canvas, float width).
// isInstance false prints as static; isPrivate prints as private or public, and as no modifier
// when it is absent.
TEST(DGModuleMethodsStructure, PrintedAsJava)
{
    // In the whole method the variable's Divide{left: "width", right: 2} prints as width / 2f:
    // quoted texts come out as they stand, numbers get the float suffix. The blank line before the
    // closing brace ends the "Star" section, just as the one above it ends the local variables.
    expectPrinted(methodsJavaRun(), {
        {"a star with a width",
         "DrawingMethodInterface{isInstance: true, canvas: Canvas{identifier: \"star\", arguments: [" STAR_PARAMETER "]}}",
         "void drawStar(Canvas canvas, float width)"},
        {"no parameters", R"x(DrawingMethodInterface{isInstance: true, canvas: Canvas{identifier: "star"}})x", "void drawStar(Canvas canvas)"},
        {"a private class method", R"x(DrawingMethodInterface{isInstance: false, isPrivate: true, canvas: Canvas{identifier: "star"}})x",
         "private static void drawStar(Canvas canvas)"},
        {"the whole method",
         "Method{interface: DrawingMethodInterface{isInstance: false, isPrivate: false, canvas: Canvas{identifier: \"star\", arguments: [" STAR_PARAMETER "]}}, "
         "implementation: DrawingMethodImplementation{canvas: Canvas{identifier: \"star\", arguments: [" STAR_PARAMETER "], "
         "locals: LocalItems{variables: [LibraryVariable{identifier: \"half\", type: Type{identifier: 2}, value: Divide{left: \"width\", right: 2}}]}, "
         "graphics: [CommentedSection{title: \"Star\", content: Statement{content: CallMethod{receiver: \"canvas\", name: \"drawOval\", arguments: [Rectangle{x: 0, y: 0, width: \"half\", height: 10}, \"paint\"]}}}]}}}",
         // The blank lines hold the indentation: the printer keeps a line of
         // nothing but spaces. The body asks for none of the general
         // declarations (its paint is a name of its own), so that section
         // and its comment are left out.
         "public static void drawStar(Canvas canvas, float width) {\n"
         "    // Local Variables\n"
         "    float half = width / 2f;\n"
         "    \n"
         "    // Star\n"
         "    canvas.drawOval(new RectF(0f, 0f, half, 10f), paint);\n"
         "    \n"
         "}\n"},
        {"an empty body", R"x(DrawingMethodImplementation{canvas: Canvas{identifier: "star"}})x", "// Empty.\n"},
        {"the substitutes' names", R"x([Missing{type: 5}, " ", Missing{type: 6}, " ", Missing{type: 7}, " ", Missing{type: 8}])x",
         "missingColor missingGradient missingShadow missingImage"},
        {"the missing colour's declaration names it", R"x(Declaration{identifier: MissingColor{}, type: TypeColor{}, value: "Color.RED"})x",
         "int missingColor = Color.RED;\n"},
        {"a call of another canvas's method", R"x(CallCanvas{identifier: "star", arguments: ["canvas", 2]})x", "Looksmith.drawStar(canvas, 2f);\n"},
    });
}

#undef STAR_PARAMETER
#undef CANVAS_ARGUMENT
#undef WIDTH_ARGUMENT
#undef GENERAL_SECTION

} // namespace
