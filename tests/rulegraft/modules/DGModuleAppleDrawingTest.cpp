// Apple drawing statements: the drawing methods of Apple targets, the shape
// sections and the paint statements. The modules run rule by rule on
// hand-made trees (their own vocabulary, compared as whole trees), and over
// the generated-code check's documents (CheckFixtures) as one canvas's code
// is asked for, under the configurations of the application's four Apple
// targets: 1 (macOS Objective-C), 2 (iOS Objective-C), 64 (macOS Swift) and
// 128 (iOS Swift).
#include "rulegraft/modules/AppleDrawingRun.h"

#include "codegen_check/CheckFixtures.h"

#include "app/AppTestSupport.h"
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGFinder.h"
#include "rulegraft/math/DGAutoresizer.h"
#include "support/TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace appledrawing;

// ---- loading ---------------------------------------------------------------------------

TEST(DGModuleAppleDrawingLoading, EveryAppleTargetLoadsTheFourModulesAndNoOtherTargetDoes)
{
    // Each name is asked of every target on its own, so a failure names the one module and target
    // that disagree and does not hide the other combinations.
    const char* const modules[] = {"DGModule_Methods_SwiftOrObjectiveC", "DGModule_Methods_UIKit", "DGModule_Shapes",
                                   "DGModule_Paints"};
    for (quint64 target : kAppleTargets)
        for (const char* module : modules)
            EXPECT_TRUE(appleLoads(QString::fromLatin1(module), appleConfiguration(target))) << module << " for " << target;
    // Java (the Android targets) and the other engine target load none.
    for (quint64 target : {256, 512})
        for (const char* module : modules)
            EXPECT_FALSE(appleLoads(QString::fromLatin1(module), appleConfiguration(target))) << module << " for " << target;
    // Shapes and paints are this application's: another host's documents
    // are drawn by their own modules; the method modules still answer.
    const DGConfigurationPtr other = appleConfiguration(2);
    // The target stays 2, for which the loop above found these modules loading, so the two
    // refusals that follow can only come from the changed application number. The number has to be
    // set before the first question, because the same configuration object is passed to the four
    // calls.
    other->setApplication(2);
    EXPECT_FALSE(appleLoads(u"DGModule_Shapes", other));
    EXPECT_FALSE(appleLoads(u"DGModule_Paints", other));
    EXPECT_TRUE(appleLoads(u"DGModule_Methods_SwiftOrObjectiveC", other));
    EXPECT_TRUE(appleLoads(u"DGModule_Methods_UIKit", other));
}

// ---- drawing methods ---------------------------------------------------------------------

TEST(DGModuleAppleDrawingMethods, DefaultArgumentsAndStandaloneShape)
{
    // The rules compared here must answer alike for the four targets, Objective-C and Swift, so
    // one table of expected trees is used for each and the target appears only in the label.
    for (quint64 target : kAppleTargets) {
        // With this single module loaded, nodes it produces for others to answer, such as
        // DrawingMethodInterface and DrawingMethodImplementation, stay in the result as they are.
        // That is why the expected trees still contain them; loading the structure module here
        // would change the results.
        const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Methods_SwiftOrObjectiveC")}, {}, appleConfiguration(target));
        // The label is a local string because the call below takes its characters by pointer; it
        // lives until the end of the loop's round, after the call has returned.
        const std::string label = " (target " + std::to_string(target) + ")";
        expectAppleComposed(
            run,
            {{"default arguments, whatever their children", R"x([DefaultDrawingMethodArguments{canvas: Canvas{identifier: "c"}}, DefaultDrawingMethodArguments{}])x", "[]"},
             {"no parameters: the body alone", R"x(StandaloneDrawingMethod{canvas: Canvas{identifier: "c", arguments: []}})x",
              R"x(CodeFragment{content: DrawingMethodImplementation{canvas: Canvas{identifier: "c", arguments: []}}})x"},
             {"one parameter: a whole instance method",
              R"x(StandaloneDrawingMethod{canvas: Canvas{identifier: "c", arguments: [CanvasParameter{identifier: "p"}]}})x",
              R"x(CodeFragment{content: Method{interface: DrawingMethodInterface{isInstance: true, canvas: Canvas{identifier: "c", arguments: [CanvasParameter{identifier: "p"}]}}, implementation: DrawingMethodImplementation{canvas: Canvas{identifier: "c", arguments: [CanvasParameter{identifier: "p"}]}}}})x"}},
            label.c_str());
    }
}

TEST(DGModuleAppleDrawingMethods, GeneralDeclarationsAndLocalImagesAlikeForUIKitAndAppKit)
{
    // The macOS targets are run as well as the iOS ones: this module is shared by both, whatever
    // its name suggests, and must give the same trees for them.
    for (quint64 target : kAppleTargets) {
        // Loaded alone, the module only splits the section into its requests. The conditioned
        // declarations and the missing items therefore stay unanswered in the expected trees,
        // which shows their number, their order and the search tree handed to each.
        const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Methods_UIKit")}, {}, appleConfiguration(target));
        const std::string label = " (target " + std::to_string(target) + ")";
        // In the images case a and b come from the canvas's own images and are declared, while c
        // is found only in allImages and is left out. The missing image sits one level down,
        // inside X, and still counts as used. Its declaration makes the content a sequence of two;
        // without it the content is the item declarations alone, not a sequence of one.
        expectAppleComposed(
            run,
            // The last three, the graphics' missing items, are the method
            // structure's to answer.
            {{"eight requests in order, each with the search tree", R"x(LocalGeneralSectionDeclarations{searchTree: [T{}]})x",
              R"x([DrawingContextConditionedDeclaration{searchTree: [T{}]}, DrawingBaseTransformConditionedDeclaration{searchTree: [T{}]}, BlendedColorClosureConditionedDeclaration{searchTree: [T{}]}, MakeShadowClosureConditionedDeclaration{searchTree: [T{}]}, FastFloorConditionedDeclaration{searchTree: [T{}]}, MissingColorOfGraphics{searchTree: [T{}]}, MissingGradientOfGraphics{searchTree: [T{}]}, MissingShadowOfGraphics{searchTree: [T{}]}])x"},
             {"the own images only, then the missing image",
              R"x(LocalImagesSection{images: [LibraryImage{identifier: "a"}, LibraryImage{identifier: "b"}], allImages: [LibraryImage{identifier: "c"}], searchTree: [X{value: MissingImage{}}]})x",
              R"x(CommentedSection{title: "Local Images", content: [LibraryItemDeclarations{items: [LibraryImage{identifier: "a"}, LibraryImage{identifier: "b"}]}, MissingImageDeclaration{}]})x"},
             {"no missing image", R"x(LocalImagesSection{images: [LibraryImage{identifier: "a"}], searchTree: [X{}]})x",
              R"x(CommentedSection{title: "Local Images", content: LibraryItemDeclarations{items: [LibraryImage{identifier: "a"}]}})x"},
             {"no search tree", R"x(LocalImagesSection{images: [LibraryImage{identifier: "a"}]})x",
              R"x(CommentedSection{title: "Local Images", content: LibraryItemDeclarations{items: [LibraryImage{identifier: "a"}]}})x"}},
            label.c_str());
    }
}

// The framework modules keep a declaration only where the method's code
// uses it; the blending closure and the fast floor are answered by the
// colour-blending and language modules, not loaded here.
TEST(DGModuleAppleDrawingMethods, UIKitKeepsTheDeclarationsTheBodyUses)
{
    // With the UIKit module alone the conditioned requests come out unanswered, as in the test
    // above. The other four modules are loaded so that a request turns into a declaration or
    // disappears, depending on what the search tree holds.
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Methods_UIKit"), QStringLiteral("DGModule_Methods_Structure"), QStringLiteral("DGModule_Context_CGContext"),
                                                  QStringLiteral("DGModule_Transforms_CGContext"), QStringLiteral("DGModule_Shadows_Extension")},
                                                 {}, appleConfiguration(2));
    // The last column summarises the composed sequence: one word for each element in order, the
    // node's type, followed by a colon and the identifier's type where the identifier is a node.
    // In the second row the context is used twice and still declared once.
    const struct {
        const char* what;
        const char* searchTree;
        const char* types;
    } cases[] = {
        {"nothing used", "[Statement{content: \"x\"}]", "BlendedColorClosureConditionedDeclaration FastFloorConditionedDeclaration"},
        {"the context only", "[Statement{content: DrawingContext{}}, Statement{content: DrawingContext{}}]",
         "Declaration:DrawingContext BlendedColorClosureConditionedDeclaration FastFloorConditionedDeclaration"},
        {"the base transform and the shadow closure", "[Statement{content: [DrawingBaseTransform{}, MakeShadowClosure{}]}]",
         "Declaration:DrawingBaseTransform BlendedColorClosureConditionedDeclaration ClosureDeclaration:MakeShadowClosure FastFloorConditionedDeclaration"},
    };
    for (const auto& c : cases) {
        // The summary below walks a single level of elements, so the tree is flattened first; a
        // declaration inside a nested sequence would otherwise be read as an element that is no
        // node.
        const DGTreeRef composed = appleDrawingFlat(
            run.compose(ruleTree(QStringLiteral("LocalGeneralSectionDeclarations{searchTree: %1}").arg(QLatin1String(c.searchTree)))));
        // The list stays empty when the result is null or no sequence. Each row expects at least
        // two words, so such a result fails the comparison and cannot pass unnoticed.
        QStringList types;
        if (composed && composed->kind() == DGTreeClass::Kind::Sequence)
            for (const DGTree* element : *composed->asSequence()) {
                // An element that is no node is written as a question mark. No expected text has
                // one, so the row fails and its message shows the place in the order.
                const DGNode* node = element->asNode();
                QString type = node ? node->type() : QStringLiteral("?");
                // Requests left unanswered, such as FastFloorConditionedDeclaration, carry a
                // search tree and no identifier, and are listed by their bare type. The colon and
                // second word therefore mark the elements that have become real declarations.
                const DGTree* identifierTree = appleChild(node, "identifier");
                if (const DGNode* identifier = identifierTree ? identifierTree->asNode() : nullptr)
                    type += u':' + identifier->type();
                types << type;
            }
        // Comparing the joined words checks the order too. In the last row the base transform
        // comes before the blending closure and the shadow closure after it, which is the order of
        // the requests in LocalGeneralSectionDeclarations, not an order taken from the search
        // tree.
        EXPECT_EQ(types.join(u' ').toStdString(), c.types) << c.what << "\n" << appleDrawingText(composed);
    }
}

// A missing colour, gradient or shadow named by a graphic's expression is
// declared among the general declarations, unless the local variables'
// sections already declare it; the missing image keeps its own section.
TEST(DGModuleAppleDrawingMethods, MissingItemsTheGraphicsUse)
{
    // The structure module is the one added here, since it answers the three requests for missing
    // items that the UIKit module puts at the end of the general declarations.
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Methods_UIKit"), QStringLiteral("DGModule_Methods_Structure")}, {}, appleConfiguration(2));
    // The second row names the shadow before the colour, yet expects the colour's declaration
    // first: the order comes from the requests (colour, gradient, shadow) and not from where the
    // search tree uses the items. In the fourth row each item is both declared and used, and the
    // existing declaration is enough to suppress a second one.
    const struct {
        const char* what;
        const char* searchTree;
        const char* requests;
    } cases[] = {
        {"nothing missing", "[Statement{content: \"x\"}]", ""},
        {"a shadow and a colour the graphics use", "[A{shadow: MissingShadow{}}, B{color: MissingColor{}}]",
         "Declaration:MissingColor ShadowDeclaration:MissingShadow"},
        {"a gradient the graphics use", "[A{gradient: MissingGradient{}}]", "GradientDeclaration:MissingGradient"},
        {"already declared for the variables",
         "[Declaration{identifier: MissingColor{}}, GradientDeclaration{identifier: MissingGradient{}}, Declaration{identifier: MissingShadow{}}, "
         "A{color: MissingColor{}, gradient: MissingGradient{}, shadow: MissingShadow{}}]",
         ""},
        {"a missing image is not declared here", "[A{image: MissingImage{}}]", ""},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = appleDrawingFlat(
            run.compose(ruleTree(QStringLiteral("LocalGeneralSectionDeclarations{searchTree: %1}").arg(QLatin1String(c.searchTree)))));
        // The declarations of the substitutes, by type and identifier.
        QStringList requests;
        // The composed sequence can also hold general requests that these two modules do not
        // answer, so elements are picked by an identifier whose type begins with Missing. The
        // declaration's own type is kept in the text because it differs by item: Declaration for a
        // colour, GradientDeclaration and ShadowDeclaration for the others.
        if (composed && composed->kind() == DGTreeClass::Kind::Sequence)
            for (const DGTree* element : *composed->asSequence()) {
                const DGNode* node = element->asNode();
                const DGTree* identifierTree = appleChild(node, "identifier");
                const DGNode* identifier = identifierTree ? identifierTree->asNode() : nullptr;
                if (node && identifier && identifier->type().startsWith(u"Missing"))
                    requests << node->type() + u':' + identifier->type();
            }
        EXPECT_EQ(requests.join(u' ').toStdString(), c.requests) << c.what << "\n" << appleDrawingText(composed);
        // A request left over carries a search tree and no identifier, so the filter above would
        // pass over it. It is looked for by type here, in the rows that expect nothing as well: an
        // unused item must make its request vanish, not stay behind.
        for (const char* request : {"MissingColorOfGraphics", "MissingGradientOfGraphics", "MissingShadowOfGraphics"})
            EXPECT_TRUE(appleFound(composed.get(), QString::fromLatin1(request)).empty()) << c.what << ": " << request;
    }
}

// ---- drawing methods of the check's documents -------------------------------------------------

// The modules a drawing method's skeleton goes through: these, the general
// method structure and sequences (the argument list made flat).
ModuleRun appleMethodsRun(quint64 target)
{
    // No module here answers the conditioned context declaration, so that request stays visible in
    // the composed tree. The test of a canvas without parameters counts on finding it exactly
    // once; adding the context module would change that count.
    return ModuleRun::withModules({QStringLiteral("DGModule_Methods_SwiftOrObjectiveC"), QStringLiteral("DGModule_Methods_UIKit"),
                                   QStringLiteral("DGModule_Methods_Structure"), QStringLiteral("DGModule_General_Sequences")},
                                  {}, appleConfiguration(target));
}

// Turns a named fixture document into the tree of a StandaloneDrawingMethod request, so the tests
// below start from converted model objects instead of hand-written trees. The base class supplies
// the document the fixture is built in.
class DGModuleAppleDrawingFixtures : public DocumentTest {
protected:
    // The fixture's canvas as one canvas's code is asked for.
    static DGTreeRef standalone(const char* fixture)
    {
        const CheckDocument d = checkDocument(newDocument(), appleDrawingFixture(fixture), false);
        // The converters are registered on each call, before the conversion at the end of the
        // function, so no test depends on another one having registered them first.
        DGRegisterModelConverters();
        // The cache scope must be open while the canvas is converted. It closes when the function
        // returns, so each fixture's conversion has a scope of its own and the composing done
        // later by the tests runs outside it.
        DGConversionCache::Scope scope;
        // The canvas is the request's only child. Whether the result becomes bare statements or a
        // whole method is decided in composing, from the canvas's arguments.
        return DGNode::createWithChildren(u"StandaloneDrawingMethod", {{DGKey("canvas"), DGConvertToTree(d.canvas)}});
    }
    // Reads the identifiers of a sequence's elements in order, so that two parameter lists can be
    // compared by name and position. Null or a tree that is no sequence gives an empty list;
    // callers that need a real list have to check for that themselves.
    static QStringList identifiers(const DGTree* sequence)
    {
        QStringList names;
        if (sequence && sequence->kind() == DGTreeClass::Kind::Sequence)
            for (const DGTree* element : *sequence->asSequence()) {
                const DGTree* identifier = appleChild(element, "identifier");
                // An element without an identifier, or with one that has no string form, adds a
                // question mark and is not skipped, so the length of the list still equals the
                // number of elements.
                names << (identifier ? identifier->string().value_or(QStringLiteral("?")) : QStringLiteral("?"));
            }
        return names;
    }
};

TEST_F(DGModuleAppleDrawingFixtures, CanvasWithoutParametersGivesItsStatementsOnly)
{
    // The fixture is converted once and the same tree is composed for the four targets, so any
    // difference between the rounds comes from the target's configuration.
    const DGTreeRef tree = standalone("transformedAndFaded");
    for (quint64 target : kAppleTargets) {
        const DGTreeRef composed = appleMethodsRun(target).compose(tree);
        // The fragment is asserted because the checks below read its content; with the wrong node
        // at the top they would only report missing children, while this message shows the whole
        // tree that came out.
        const DGNode* fragment = composed ? composed->asNode(u"CodeFragment") : nullptr;
        ASSERT_TRUE(fragment) << target << "\n" << appleDrawingText(composed);
        EXPECT_TRUE(appleFound(composed, u"Method").empty()) << target;
        EXPECT_TRUE(appleFound(composed, u"MethodInterface").empty()) << target;
        const DGTree* body = appleChild(fragment, "content");
        // In the test with a single module the body stayed a DrawingMethodImplementation request.
        // Here the structure module has answered it, and the node it gives in its place is the one
        // expected.
        ASSERT_TRUE(body && body->asNode(u"DrawingMethodImplementationTransformation")) << target << "\n" << appleDrawingText(composed);
        // The general declarations come first, then the local sections and
        // the graphics' sections.
        const std::vector<DGTreeRef> sections = appleFound(body, u"CommentedSection");
        // Stops the test before front() is called, which is undefined on an empty vector.
        ASSERT_FALSE(sections.empty());
        EXPECT_TRUE(DGTree::equal(appleChild(sections.front(), "title"), ruleTree(QStringLiteral("\"General Declarations\"")))) << target;
        // The context declaration must survive exactly once: nothing in this run answers it, and a
        // second one would mean that the general section had been written twice. The requests for
        // the whole section and for the images must be gone, since the UIKit module answers those.
        EXPECT_EQ(appleFound(body, u"DrawingContextConditionedDeclaration").size(), 1u) << target;
        EXPECT_TRUE(appleFound(body, u"LocalGeneralSectionDeclarations").empty()) << target;
        EXPECT_TRUE(appleFound(body, u"LocalImagesSection").empty()) << target;
    }
}

// everyShape's canvas has one parameter (the frame of its pie, which the
// caller passes); parameterKinds has one of every kind. The method's
// arguments are the canvas's parameters and nothing else.
TEST_F(DGModuleAppleDrawingFixtures, CanvasWithParametersGivesAnInstanceMethodOfExactlyThose)
{
    // The two fixtures go through the same checks: one has a single parameter, the other several
    // of different kinds, so the rule is not tied to one kind or to a list of length one.
    for (const char* fixture : {"everyShape", "parameterKinds"}) {
        const DGTreeRef tree = standalone(fixture);
        // The expected names are read from the converted canvas and not written out here, so the
        // test follows the fixture if its parameters change.
        const QStringList parameters = identifiers(appleChild(appleChild(tree, "canvas"), "arguments"));
        // Two empty lists would compare equal below and prove nothing, so the fixture must really
        // have parameters.
        ASSERT_FALSE(parameters.isEmpty()) << fixture;
        for (quint64 target : kAppleTargets) {
            const DGTreeRef composed = appleMethodsRun(target).compose(tree);
            const DGTree* method = appleChild(composed, "content");
            ASSERT_TRUE(method && method->asNode(u"Method")) << fixture << " " << target << "\n" << appleDrawingText(composed);
            const DGTree* interface = appleChild(method, "interface");
            ASSERT_TRUE(interface && interface->asNode(u"MethodInterface")) << fixture << " " << target;
            EXPECT_TRUE(DGTree::equal(appleChild(interface, "isInstance"), DGBooleanWithBool(true))) << fixture;
            // The child has to be absent altogether; a value of false would fail here as well,
            // since then there would be a child.
            EXPECT_FALSE(appleChild(interface, "isPrivate")) << fixture;
            const DGTree* arguments = appleChild(interface, "arguments");
            // The comparison covers names, count and order, so an argument added by the modules
            // would show as an extra name, or as a question mark if it had no identifier.
            EXPECT_EQ(identifiers(arguments), parameters) << fixture << " " << target << "\n" << appleDrawingText(arguments);
            for (const DGTreeRef& argument : appleFound(arguments, u"MethodArgument"))
                EXPECT_FALSE(appleFound(argument, u"DrawingContext").size()) << fixture << ": no context argument";
        }
    }
    // A canvas without parameters as a member of the style class: a method
    // without arguments.
    const DGTreeRef interface = appleMethodsRun(2).compose(
        ruleTree(QStringLiteral(R"x(DrawingMethodInterface{isInstance: false, canvas: Canvas{identifier: "icon", arguments: []}})x")));
    // The arguments child must be there as an empty sequence. If it were missing, the comparison
    // with the empty sequence would fail.
    EXPECT_TRUE(DGTree::equal(appleChild(interface, "arguments"), ruleTree(QStringLiteral("[]")))) << appleDrawingText(interface);
}

// Through every module of the four targets: the requests of the drawing
// statements are all answered, whatever is still left for modules to come
// (library items, text, the blending closure).
TEST_F(DGModuleAppleDrawingFixtures, EveryModuleAnswersTheDrawingRequests)
{
    // The fixtures differ in what they make the modules do: an empty canvas, shapes, dashes,
    // transforms, groups, blend modes, shadows, gradients and conditional bindings. A drawing
    // request that only one of them raises is still caught.
    const char* const fixtures[] = {"emptyCanvas", "everyShape", "dashedStroke", "transformedAndFaded", "runPaths", "runGroups", "runBlendModes",
                                    "shadows", "gradients", "conditionalBindings"};
    // The types that must not be found in the finished tree. They are requests one module raises
    // for another, so one left over means that no rule matched it. A new request of the shape or
    // paint rules belongs in this list, or the test will not notice it going unanswered.
    const char* const answered[] = {"StandaloneDrawingMethod", "DefaultDrawingMethodArguments", "LocalGeneralSectionDeclarations",
                                    "LocalImagesSection", "DrawingContextConditionedDeclaration", "MakeShadowClosureConditionedDeclaration",
                                    "DrawingBaseTransformConditionedDeclaration", "HiddenShape", "Shape", "ShapeSection", "ShapeSectionContent",
                                    "ShapeSectionContentWithRectangle", "ShapePathBoundingRectangleDeclaration", "ShapePathBoundingRectangle",
                                    "ShapeTransformWithNesting", "ShapeTransparencyLayer", "ShapeTransform", "ApplyShapeOffset",
                                    "MakeAutoresizingBounds", "FillPath", "StrokePath", "SetPathFillExtra", "ApplyFillWithShadow",
                                    "ApplyColorFillWithShadow", "ApplyColorStrokeWithShadow"};
    for (const char* fixture : fixtures) {
        const DGTreeRef tree = standalone(fixture);
        for (quint64 target : kAppleTargets) {
            const ModuleRun run = ModuleRun::everyModule(appleConfiguration(target));
            // The capture has to exist before pruning and composing start, as a message written by
            // either is a failure too. It is made anew in each round, so the lines it holds belong
            // to the fixture and target named in the message.
            testsupport::LogCapture log;
            // Pruning comes first because it leaves marks that composing relies on, such as the
            // kind of a paint made by an expression. Composing the unpruned tree could end in the
            // unresolved marker checked below.
            const DGTreeRef composed = run.compose(run.prune(tree));
            ASSERT_TRUE(composed) << fixture << " " << target;
            EXPECT_TRUE(log.lines.isEmpty()) << fixture << " " << target << ": " << log.lines.join(u'\n').toStdString();
            // A fill chosen by an expression (a condition between two
            // colours) is told as a colour: no paint is left unresolved.
            EXPECT_TRUE(appleFound(composed, u"UNEXPECTED").empty()) << fixture << " " << target;
            for (const char* type : answered)
                EXPECT_EQ(appleFound(composed, QString::fromLatin1(type)).size(), 0u) << fixture << " " << target << ": " << type << " left";
        }
    }
}

// ---- shape sections ----------------------------------------------------------------------------

// The blend-mode request as the blending module answers it (0 normal, any
// other mode a node of its own), and a gradient fill standing in for the
// gradient statements of the framework modules: it uses the shape's bounds.
const char* const kShapesNeighbours = R"x(
composing map:
- BlendMode{blendMode: $mode}
  - when `$mode` matches `0`: `BlendModeNormal{}`
  - otherwise: `BlendModeOther{blendMode: $mode}`
- FillPath{path: $path, fill: GradientFill{}} -> DrawGradient{path: $path, rectangle: ShapePathBoundingRectangle{}}
)x";

// Shapes with the math module (opacity, angles) and the stand-ins above.
ModuleRun appleShapesRun(quint64 target = 2)
{
    return ModuleRun::withModules({QStringLiteral("DGModule_Shapes"), QStringLiteral("DGModule_Code_Math")},
                                  {DGModuleTestFromRules(QStringLiteral("ShapesNeighbours"), kShapesNeighbours)}, appleConfiguration(target));
}

// The sides are wrapped in StaticMath, so the expected declarations, which show 10, 20, 30 and 40
// bare, also prove that the rectangle went through the math module.
#define APPLE_RECT "Rectangle{x: StaticMath{expression: 10}, y: StaticMath{expression: 20}, width: StaticMath{expression: 30}, height: StaticMath{expression: 40}}"
// The %1 stands for onlyMoves and must be filled with YES or NO before the text is parsed. The
// frame is 100 by 100, with a flexible dimension across and a flexible position down, so the two
// axes are treated differently.
#define APPLE_FRAME                                                                                                                   \
    "Autoresizing{identifier: \"frame\", name: \"frame\", rectangle: Rectangle{x: 0, y: 0, width: 100, height: 100}, onlyMoves: %1, " \
    "flexibles: Springs{x: SpringAxis{position: NO, dimension: YES, remainder: NO}, y: SpringAxis{position: YES, dimension: NO, remainder: NO}}}"

// A shape as the conversion gives it, with one key or another changed.
struct AppleShape {
    // The defaults describe a shape that needs nothing around it: visible, opacity 1, blend mode
    // 0, no transform and no frame. A test changes one field and sees what that field alone adds.
    // Each value is tree text and not a C++ value, so the word null here means a null in the tree.
    QString isVisible = QStringLiteral("true");
    QString rectangle = QStringLiteral(APPLE_RECT);
    QString autoresizing = QStringLiteral("null");
    QString opacity = QStringLiteral("StaticMath{expression: 1}");
    QString blendMode = QStringLiteral("0");
    QString transform = QStringLiteral("IdentityTransform{}");
    QString fill = QStringLiteral("F{}");
    QString text = QStringLiteral("null");

    QString shapeText() const
    {
        // The arguments go in one call, which fills the numbered places in a single pass. Chained
        // calls would search the inserted text again for places to fill. The order of the
        // arguments must match the numbers: 3 is the frame, 6 the transform, 8 the text.
        return QStringLiteral("Shape{name: \"Box\", identifier: \"box\", isVisible: %1, rectangle: %2, autoresizing: %3, opacity: %4, "
                              "blendMode: %5, path: P{}, transform: %6, fill: %7, stroke: S{}, text: %8}")
            .arg(isVisible, rectangle, autoresizing, opacity, blendMode, transform, fill, text);
    }
};

// The four requests of the shape above, as the section holds them.
#define APPLE_REQUESTS                                                                                                      \
    "BuildPath{identifier: [\"box\", \"Path\"], path: P{}}, FillPath{path: [\"box\", \"Path\"], fill: F{}}, "               \
    "StrokePath{path: [\"box\", \"Path\"], stroke: S{}}, TextShape{shape: \"box\", text: null}"

TEST(DGModuleAppleDrawingShapes, SectionsByVisibilityTransformAlphaAndBlendMode)
{
    // Builds the text of one variant: a fresh shape with the defaults is handed to the change and
    // then written out. As each variant has its own shape, no change carries over to the next.
    const auto shape = [](auto change) {
        AppleShape s;
        change(s);
        return s.shapeText().toStdString();
    };
    const std::string plain = shape([](AppleShape&) {});
    const std::string gradient = shape([](AppleShape& s) { s.fill = QStringLiteral("GradientFill{}"); });
    const std::string faded = shape([](AppleShape& s) { s.opacity = QStringLiteral("StaticMath{expression: 0.5}"); });
    // Opacity and blend mode keep their defaults, so a saved state is expected but no alpha, blend
    // mode or transparency layer. The translation by 10, 20 is applied first, then the rotation,
    // 30 becoming -30, then the scale; another order would place the shape elsewhere.
    const std::string rotated = shape([](AppleShape& s) {
        s.transform = QStringLiteral("Transform{rotation: StaticMath{expression: 30}, scale: Scale{horizontal: StaticMath{expression: 1.5}, "
                                     "vertical: StaticMath{expression: 0.5}}, offset: Point{x: StaticMath{expression: 10}, y: StaticMath{expression: 20}}}");
    });
    // The opacity is still 1 here, yet the expected section has ApplyAlpha with 1: either an alpha
    // or a blend mode brings in the whole group of alpha, blend mode and transparency layer.
    const std::string blended = shape([](AppleShape& s) { s.blendMode = QStringLiteral("1"); });
    // Any visibility other than the literal true is carried over as the condition of an if. The
    // variable is not evaluated, so both outcomes stay open in the generated code.
    const std::string conditional = shape([](AppleShape& s) { s.isVisible = QStringLiteral("LibraryVariable{identifier: \"shown\"}"); });
    for (quint64 target : kAppleTargets) {
        const std::string label = " (target " + std::to_string(target) + ")";
        // The last three rows ask for a ShapeSection directly. A condition of true counts like no
        // condition, and alwaysNest then gives a detached scope. With a real condition the block
        // of the if already nests the content, so no second scope is added.
        expectAppleComposed(
            appleShapesRun(target),
            {{"hidden graphics vanish", R"x([HiddenShape{name: "Gone"}, HiddenShape{name: "Group"}])x", ""},
             {"plain shape: its section with the four requests only", plain.c_str(),
              "CommentedSection{title: \"Box\", extraLine: false, content: [" APPLE_REQUESTS "]}"},
             {"a gradient fill declares the rectangle variable before the path", gradient.c_str(),
              "CommentedSection{title: \"Box\", extraLine: false, content: [Declaration{type: TypeRectangle{}, identifier: [\"box\", \"Rect\"], "
              "value: Rectangle{x: 10, y: 20, width: 30, height: 40}}, BuildPath{identifier: [\"box\", \"Path\"], path: P{}}, "
              "DrawGradient{path: [\"box\", \"Path\"], rectangle: [\"box\", \"Rect\"]}, StrokePath{path: [\"box\", \"Path\"], stroke: S{}}, "
              "TextShape{shape: \"box\", text: null}]}"},
             {"alpha 0.5: saved state, alpha, transparency layer, no transform", faded.c_str(),
              "CommentedSection{title: \"Box\", extraLine: false, content: NestedDrawingState{content: [ApplyAlpha{alpha: 0.5}, "
              "ApplyBlendMode{blendMode: BlendModeNormal{}}, TransparencyLayer{content: [" APPLE_REQUESTS "]}]}}"},
             {"a blend mode: saved state and transparency layer", blended.c_str(),
              "CommentedSection{title: \"Box\", extraLine: false, content: NestedDrawingState{content: [ApplyAlpha{alpha: 1}, "
              "ApplyBlendMode{blendMode: BlendModeOther{blendMode: 1}}, TransparencyLayer{content: [" APPLE_REQUESTS "]}]}}"},
             {"rotated: translation, rotation by minus the angle, scale, blank lines", rotated.c_str(),
              "CommentedSection{title: \"Box\", extraLine: false, content: NestedDrawingState{content: [ApplyTransform{offset: Point{x: 10, y: 20}}, "
              "ApplyTransform{rotation: -30}, ApplyTransform{scale: Scale{horizontal: 1.5, vertical: 0.5}}, BlankLine{}, " APPLE_REQUESTS
              ", BlankLine{}]}}"},
             {"a visibility variable: if and block", conditional.c_str(),
              "CommentedSection{title: \"Box\", extraLine: false, content: [If{condition: LibraryVariable{identifier: \"shown\"}}, Scope{content: "
              "[" APPLE_REQUESTS "]}, NewLine{}]}"},
             {"alwaysNest: a scope", R"x(ShapeSection{name: "G", alwaysNest: true, condition: true, content: [A{}]})x",
              R"x(CommentedSection{title: "G", extraLine: false, content: DetachedScope{content: [A{}]}})x"},
             {"alwaysNest without condition: a scope", R"x(ShapeSection{name: "G", alwaysNest: true, content: [A{}]})x",
              R"x(CommentedSection{title: "G", extraLine: false, content: DetachedScope{content: [A{}]}})x"},
             {"a condition wins over alwaysNest", R"x(ShapeSection{name: "G", alwaysNest: true, condition: "c", content: [A{}]})x",
              R"x(CommentedSection{title: "G", extraLine: false, content: [If{condition: "c"}, Scope{content: [A{}]}, NewLine{}]})x"}},
            label.c_str());
    }
}

// A graphic with neither fill nor stroke nor text: the paths, paints and
// text modules answer its four requests with nothing (stood in for here),
// and no section, saved state, transform or rectangle is left behind,
// whatever its visibility, transform, alpha or blend mode.
const char* const kNothingDrawnNeighbours = R"x(
composing map:
- BuildPath{path: null} -> DISCARD
- FillPath{fill: null} -> DISCARD
- StrokePath{stroke: null} -> DISCARD
- TextShape{text: null} -> DISCARD
)x";

TEST(DGModuleAppleDrawingShapes, GraphicDrawingNothingLeavesNothing)
{
    // The fill is set to null before the change is applied. Path and stroke have no field in
    // AppleShape, so they are replaced in the finished text; the searched text must match what
    // shapeText writes, or the replacement silently does nothing.
    const auto shape = [](auto change) {
        AppleShape s;
        s.fill = QStringLiteral("null");
        change(s);
        return s.shapeText().replace(QStringLiteral("path: P{}"), QStringLiteral("path: null"))
            .replace(QStringLiteral("stroke: S{}"), QStringLiteral("stroke: null"))
            .toStdString();
    };
    const std::string plain = shape([](AppleShape&) {});
    const std::string conditional = shape([](AppleShape& s) { s.isVisible = QStringLiteral("LibraryVariable{identifier: \"shown\"}"); });
    // Transform, alpha, blend mode and frame together, each of which puts statements around a
    // shape that draws something. None may be left standing around an empty content, whether a
    // saved state, a translation or a layer.
    const std::string placed = shape([](AppleShape& s) {
        s.transform = QStringLiteral("Transform{rotation: StaticMath{expression: 30}, scale: Scale{horizontal: StaticMath{expression: 2}, "
                                     "vertical: StaticMath{expression: 1}}, offset: Point{x: StaticMath{expression: 10}, y: StaticMath{expression: 20}}}");
        s.opacity = QStringLiteral("StaticMath{expression: 0.5}");
        s.blendMode = QStringLiteral("1");
        s.autoresizing = QStringLiteral(APPLE_FRAME).arg(QStringLiteral("NO"));
    });
    // Its text alone is still drawn, in its section.
    const std::string text = shape([](AppleShape& s) { s.text = QStringLiteral("T{}"); });
    for (quint64 target : kAppleTargets) {
        const std::string label = " (target " + std::to_string(target) + ")";
        expectAppleComposed(
            ModuleRun::withModules({QStringLiteral("DGModule_Shapes"), QStringLiteral("DGModule_Code_Math")},
                                   {DGModuleTestFromRules(QStringLiteral("ShapesNeighbours"), kShapesNeighbours),
                                    DGModuleTestFromRules(QStringLiteral("NothingDrawn"), kNothingDrawnNeighbours)},
                                   appleConfiguration(target)),
            {{"always visible", plain.c_str(), ""},
             {"under a visibility variable: no empty if", conditional.c_str(), ""},
             {"transformed, faded, blended, in a resizing frame", placed.c_str(), ""},
             {"a section asked to nest, with nothing in it", R"x(ShapeSection{name: "G", alwaysNest: true, condition: true, content: []})x", ""},
             {"text only", text.c_str(), R"x(CommentedSection{title: "Box", extraLine: false, content: [TextShape{shape: "box", text: T{}}]})x"}},
            label.c_str());
    }
}

TEST(DGModuleAppleDrawingShapes, RectangleDeclarationBySearchTree)
{
    // A missing search tree and one without the placeholder mean different things: the first
    // always declares the rectangle, the second drops the declaration together with its suffix.
    // Statements that must appear either way therefore cannot be passed as the suffix. The search
    // tree is only looked through and does not reach the output.
    expectAppleComposed(
        appleShapesRun(),
        {{"no search tree (a resizing group's frame): always declared",
          R"x(ShapePathBoundingRectangleDeclaration{identifier: "groupRect", rectangle: Rectangle{x: 1, y: 2, width: 3, height: 4}, autoresizing: null, suffix: Tail{}})x",
          R"x([Declaration{type: TypeRectangle{}, identifier: "groupRect", value: Rectangle{x: 1, y: 2, width: 3, height: 4}}, Tail{}])x"},
         {"a search tree without placeholder: dropped with its suffix",
          R"x(ShapePathBoundingRectangleDeclaration{identifier: "groupRect", rectangle: Rectangle{x: 1, y: 2, width: 3, height: 4}, autoresizing: null, searchTree: [A{}], suffix: Tail{}})x",
          ""},
         {"a search tree with a placeholder: declared, the search tree gone",
          R"x(ShapePathBoundingRectangleDeclaration{identifier: "groupRect", rectangle: Rectangle{x: 1, y: 2, width: 3, height: 4}, autoresizing: null, searchTree: [A{r: ShapePathBoundingRectangle{}}]})x",
          R"x([Declaration{type: TypeRectangle{}, identifier: "groupRect", value: Rectangle{x: 1, y: 2, width: 3, height: 4}}])x"},
         {"the placeholder names the innermost rectangle",
          R"x(ShapeSectionContentWithRectangle{identifier: "outerRect", content: [A{r: ShapePathBoundingRectangle{}}, ShapeSectionContentWithRectangle{identifier: "innerRect", content: B{r: ShapePathBoundingRectangle{}}}]})x",
          R"x([A{r: "outerRect"}, B{r: "innerRect"}])x"}});
}

// Inside a resizing frame the translation and the bounds follow the frame
// as the autoresizer places them; a graphic that only moves keeps its
// bounds' size, and an origin driven by an expression stays as it is.
TEST(DGModuleAppleDrawingShapes, ResizingFrameTranslationAndBounds)
{
    const ModuleRun run = appleShapesRun();
    // With onlyMoves set to NO the frame lets its content change size as well as move; the case
    // with YES comes further down, for the bounds.
    const DGTreeRef frame = ruleTree(QStringLiteral(APPLE_FRAME).arg(QStringLiteral("NO")));
    const DGTreeRef offset = ruleTree(QStringLiteral("Point{x: 10, y: 20}"));
    // The expected point is taken from the autoresizer itself. The test thus says that the shape
    // rules pass on the autoresizer's answer, and does not repeat its formula, which may change
    // without breaking this test.
    const DGTreeRef placed = DGAutoresizer::autoresizedPoint(offset, frame, u"Point");
    ASSERT_TRUE(placed);
    // Checks the test's own ground. If the autoresizer gave 10 back unchanged, the comparisons
    // below could not tell a translation that follows the frame from the fixed one.
    ASSERT_FALSE(DGTree::equal(appleChild(placed, "x"), DGNumberWithInteger(10))) << "the autoresizer should move the point";

    // The numbers are written without StaticMath here, and the scale is 1 by 1, so the translation
    // and the rotation are what matters. Only the translation is compared.
    const DGTreeRef translation =
        run.compose(ruleTree(QStringLiteral("ShapeTransform{transform: Transform{rotation: 30, scale: Scale{horizontal: 1, vertical: 1}, "
                                            "offset: Point{x: 10, y: 20}}, autoresizing: %1}")
                                 .arg(QStringLiteral(APPLE_FRAME).arg(QStringLiteral("NO")))));
    const DGTreeRef flat = appleDrawingFlat(translation);
    // Must hold before the first element is read: a result that is no sequence has no element to
    // look at.
    ASSERT_TRUE(flat && flat->kind() == DGTreeClass::Kind::Sequence) << appleDrawingText(translation);
    // The translation has to be the first statement, since the rotation after it turns about the
    // point the translation has moved the origin to.
    const DGTree* first = flat->asSequence()->at(0);
    // Inside a frame another node is expected than for a fixed origin: x and y are children of
    // their own, as expressions over the frame, where the fixed form holds a single offset point.
    ASSERT_TRUE(first->asNode(u"ApplyTransformWithoutOptimizations")) << appleDrawingText(flat);
    EXPECT_TRUE(DGTree::equal(appleChild(first, "x"), appleChild(placed, "x"))) << appleDrawingText(first);
    EXPECT_TRUE(DGTree::equal(appleChild(first, "y"), appleChild(placed, "y"))) << appleDrawingText(first);
    EXPECT_TRUE(DGTree::equal(appleChild(first, "isMultiline"), DGBooleanWithBool(true)));

    // A frame that is null and one that is absent must both give the short form with a fixed
    // offset; the conversion may leave a null there, while a hand-written request may have no such
    // child.
    expectAppleComposed(
        run, {{"no frame: the fixed origin", R"x(ApplyShapeOffset{offset: Point{x: 10, y: 20}, autoresizing: null})x",
               R"x(ApplyTransform{offset: Point{x: 10, y: 20}})x"},
              {"no autoresizing child: the fixed origin", R"x(ApplyShapeOffset{offset: Point{x: 10, y: 20}})x",
               R"x(ApplyTransform{offset: Point{x: 10, y: 20}})x"}});
    // One coordinate given by an expression is enough to keep the whole point: y is a plain 20 and
    // is not placed by the frame either. The node is still the one used inside frames, with x and
    // y written as they came.
    const std::string expressionOrigin =
        ("ApplyShapeOffset{offset: Point{x: \"left\", y: 20}, autoresizing: " + QStringLiteral(APPLE_FRAME).arg(QStringLiteral("NO")) + "}").toStdString();
    expectAppleComposed(run, {{"an origin driven by an expression stays as it is", expressionOrigin.c_str(),
                               R"x(ApplyTransformWithoutOptimizations{x: "left", y: 20, isMultiline: true})x"}});

    // The bounds.
    const DGTreeRef rectangle = ruleTree(QStringLiteral("Rectangle{x: 10, y: 20, width: 30, height: 40}"));
    // Asked of the autoresizer directly, as with the point above. The assertion after it makes
    // sure that the frame gives its multi-line form, so the result differs in kind from the plain
    // rectangle expected further down.
    const DGTreeRef resized = DGAutoresizer::autoresizedRectangle(rectangle, frame);
    ASSERT_TRUE(resized && resized->asNode(u"MultilineRectangle")) << appleDrawingText(resized);
    const DGTreeRef bounds = run.compose(ruleTree(QStringLiteral("MakeAutoresizingBounds{rectangle: Rectangle{x: 10, y: 20, width: 30, height: 40}, "
                                                                 "autoresizing: %1}")
                                                      .arg(QStringLiteral(APPLE_FRAME).arg(QStringLiteral("NO")))));
    EXPECT_TRUE(DGTree::equal(bounds, resized)) << appleDrawingText(bounds);
    const DGTreeRef moving = run.compose(ruleTree(QStringLiteral("MakeAutoresizingBounds{rectangle: Rectangle{x: 10, y: 20, width: 30, height: 40}, "
                                                                 "autoresizing: %1}")
                                                      .arg(QStringLiteral(APPLE_FRAME).arg(QStringLiteral("YES")))));
    // The whole rectangle is unchanged, x and y included, not just the size: 10, 20, 30, 40 come
    // out as they went in. For such a graphic the bounds take no account of the frame.
    EXPECT_TRUE(DGTree::equal(moving, rectangle)) << "only moving: " << appleDrawingText(moving);
    expectAppleComposed(run, {{"no frame: the rectangle itself",
                               R"x(MakeAutoresizingBounds{rectangle: Rectangle{x: 10, y: 20, width: 30, height: 40}, autoresizing: null})x",
                               R"x(Rectangle{x: 10, y: 20, width: 30, height: 40})x"}});
}

// The pie of everyShape lies in a resizing frame: its rectangle variable is
// the autoresizer's multi-line rectangle over the frame; the shapes outside
// keep their fixed rectangles.
TEST_F(DGModuleAppleDrawingFixtures, ShapeInResizingFrameDeclaresItsAutoresizedBounds)
{
    // This tree is composed without pruning. The check needs only the rectangle declarations,
    // which the shape rules make while composing.
    const DGTreeRef tree = standalone("everyShape");
    for (quint64 target : {2, 128}) {
        const ModuleRun shapes = ModuleRun::withModules(
            {QStringLiteral("DGModule_Methods_SwiftOrObjectiveC"), QStringLiteral("DGModule_Methods_UIKit"), QStringLiteral("DGModule_Methods_Structure"),
             QStringLiteral("DGModule_General_Sequences"), QStringLiteral("DGModule_Shapes"), QStringLiteral("DGModule_Code_Math"),
             QStringLiteral("DGModule_Paths_UIKit")},
            {DGModuleTestFromRules(QStringLiteral("ShapesNeighbours"), kShapesNeighbours)}, appleConfiguration(target));
        const DGTreeRef sections = shapes.compose(tree);
        QStringList declared;
        for (const DGTreeRef& declaration : appleFound(sections, u"Declaration")) {
            const DGTree* identifier = appleChild(declaration, "identifier");
            // The identifier is put together from parts, such as box and Rect in the hand-made
            // shapes, and is read here as one text. Where it has no string form the name is empty
            // and the declaration is skipped by the test that follows.
            const QString name = identifier ? identifier->string().value_or(QString()) : QString();
            if (!name.endsWith(QStringLiteral("Rect")))
                continue;
            // Only the type of the value is noted, not its numbers: a MultilineRectangle means
            // that the autoresizer placed it, a plain Rectangle that it was left fixed.
            const DGTree* value = appleChild(declaration, "value");
            declared << name + u':' + (value && value->asNode() ? value->asNode()->type() : QStringLiteral("?"));
        }
        // Contains is used instead of comparing the whole list, because other shapes of the canvas
        // may declare rectangles of their own.
        EXPECT_TRUE(declared.contains(QStringLiteral("pieRect:MultilineRectangle"))) << declared.join(u' ').toStdString();
        EXPECT_TRUE(declared.contains(QStringLiteral("plainBoxRect:Rectangle"))) << declared.join(u' ').toStdString();
    }
}

// ---- paint statements -------------------------------------------------------------------------

#define APPLE_SHADOW "LibraryShadow{identifier: \"drop\"}"
#define APPLE_SHADOW2 "LibraryShadow{identifier: \"inner\"}"
#define APPLE_COLOR "LibraryColor{identifier: \"ink\"}"
// The statement expected first for a fill whose extra properties ask for even-odd filling. Rows
// that pass null for the extra properties expect none, so the fill rule depends on those
// properties and not on the paint.
#define APPLE_EVEN_ODD "SetPathEvenOddFill{evenOdd: true, path: \"p\"}"

// Writes a FillPath request around one paint. The options come last in the parameter list because
// few rows need them, although they stand right after the paint in the tree.
std::string appleFill(const char* paint, const char* outer = "null", const char* inner = "null", const char* extra = "ExtraFillProperties{evenOdd: true}",
                      const char* options = "null")
{
    // The arguments are pasted in as tree text. For an absent shadow or option the word null has
    // to be passed, not a null pointer, which must not be appended to a std::string.
    return "FillPath{path: \"p\", fill: Fill{fill: " + std::string(paint) + ", options: " + options + ", outerShadow: " + outer +
           ", innerShadow: " + inner + ", extra: " + extra + "}}";
}

// The inner shadow's request as the paint rules write it. The shadow appears twice, as the one to
// apply and as the source of the opaque colour that fills the path, so both places must change
// together. With null it is still a full request, left for another module to resolve.
std::string appleInner(const char* shadow)
{
    return "ApplyInnerShadow{shadow: " + std::string(shadow) + ", rectangle: PathGetBounds{path: \"p\"}, content: ApplyColorFill{color: "
           "OpaqueShadowColor{shadow: " + shadow + "}, path: \"p\"}}";
}

TEST(DGModuleAppleDrawingPaints, FillAndStrokeStatementsRowByRow)
{
    // The shadow is applied inside a saved state together with the fill, so that it ends with it.
    // The inner shadow's request comes after the restored state and is not affected by the outer
    // shadow.
    const std::string nested = "NestedDrawingState{content: [ApplyShadow{shadow: " APPLE_SHADOW "}, ApplyColorFill{color: " APPLE_COLOR ", path: \"p\"}]}";
    const std::string gradientOptions = "TwoPointGradientOptions{start: 0}";
    // A plain colour without shadows gives the fill rule and the fill, and nothing more. As soon
    // as either shadow is set, or the paint is a gradient or an image, the inner shadow's request
    // follows, even with a null shadow. A Fill whose paint is null vanishes with its shadows,
    // while a FillPath whose fill is no Fill node at all matches no rule and stays.
    const struct {
        const char* what;
        std::string input;
        std::string composed;
    } rows[] = {
        {"fill null", appleFill("null", APPLE_SHADOW, APPLE_SHADOW2), ""},
        {"colour fill, both shadows null", appleFill(APPLE_COLOR), "[" APPLE_EVEN_ODD ", ApplyColorFill{color: " APPLE_COLOR ", path: \"p\"}]"},
        {"colour fill without fill rule", appleFill(APPLE_COLOR, "null", "null", "null"), "[ApplyColorFill{color: " APPLE_COLOR ", path: \"p\"}]"},
        {"colour fill, outer shadow only", appleFill(APPLE_COLOR, APPLE_SHADOW), "[" APPLE_EVEN_ODD ", " + nested + ", " + appleInner("null") + "]"},
        {"colour fill, inner shadow only", appleFill(APPLE_COLOR, "null", APPLE_SHADOW2),
         "[" APPLE_EVEN_ODD ", ApplyColorFill{color: " APPLE_COLOR ", path: \"p\"}, " + appleInner(APPLE_SHADOW2) + "]"},
        {"colour fill, both shadows", appleFill(APPLE_COLOR, APPLE_SHADOW, APPLE_SHADOW2),
         "[" APPLE_EVEN_ODD ", " + nested + ", " + appleInner(APPLE_SHADOW2) + "]"},
        {"clear colour with an outer shadow still draws", appleFill("SystemClearColor{}", APPLE_SHADOW),
         "[" APPLE_EVEN_ODD ", NestedDrawingState{content: [ApplyShadow{shadow: " APPLE_SHADOW "}, ApplyColorFill{color: SystemClearColor{}, path: \"p\"}]}, " +
             appleInner("null") + "]"},
        {"system colour, no shadows", appleFill("SystemColor{selector: \"redColor\"}"),
         "[" APPLE_EVEN_ODD ", ApplyColorFill{color: SystemColor{selector: \"redColor\"}, path: \"p\"}]"},
        {"colour variable, no shadows: the two-statement form", appleFill("LibraryVariable{identifier: \"v\", evaluated: " APPLE_COLOR "}"),
         "[" APPLE_EVEN_ODD ", ApplyColorFill{color: LibraryVariable{identifier: \"v\", evaluated: " APPLE_COLOR "}, path: \"p\"}]"},
        {"gradient fill with its options", appleFill("LibraryGradient{identifier: \"g\"}", APPLE_SHADOW, "null", "ExtraFillProperties{evenOdd: true}", gradientOptions.c_str()),
         "[" APPLE_EVEN_ODD ", ApplyGradientFillWithShadow{gradient: LibraryGradient{identifier: \"g\"}, shadow: " APPLE_SHADOW ", options: " + gradientOptions +
             ", path: \"p\"}, " + appleInner("null") + "]"},
        {"gradient variable: the variable is the gradient, options unchanged",
         appleFill("LibraryVariable{identifier: \"v\", evaluated: LibraryGradient{identifier: \"g\"}}", "null", "null", "ExtraFillProperties{evenOdd: true}",
                   gradientOptions.c_str()),
         "[" APPLE_EVEN_ODD ", ApplyGradientFillWithShadow{gradient: LibraryVariable{identifier: \"v\", evaluated: LibraryGradient{identifier: \"g\"}}, shadow: null, options: " +
             gradientOptions + ", path: \"p\"}, " + appleInner("null") + "]"},
        {"image fill", appleFill("LibraryImage{identifier: \"i\"}", "null", APPLE_SHADOW2, "ExtraFillProperties{evenOdd: true}", "ImageOptions{isTiled: true}"),
         "[" APPLE_EVEN_ODD ", ApplyImageFillWithShadow{image: LibraryImage{identifier: \"i\"}, options: ImageOptions{isTiled: true}, shadow: null, path: \"p\"}, " +
             appleInner(APPLE_SHADOW2) + "]"},
        {"image variable", appleFill("LibraryVariable{identifier: \"v\", evaluated: LibraryImage{identifier: \"i\"}}"),
         "[" APPLE_EVEN_ODD ", ApplyImageFillWithShadow{image: LibraryVariable{identifier: \"v\", evaluated: LibraryImage{identifier: \"i\"}}, options: null, shadow: null, path: \"p\"}, " +
             appleInner("null") + "]"},
        {"other paint: the marker between the fill rule and the inner shadow", appleFill("LibraryVariable{identifier: \"v\", evaluated: 3}", APPLE_SHADOW),
         "[" APPLE_EVEN_ODD ", UNEXPECTED{where: \"-[DGModule_Paints composingMap]\", pattern: ApplyFillWithShadow{fill: LibraryVariable{identifier: \"v\", evaluated: 3}, "
         "shadow: " APPLE_SHADOW ", options: null}}, " + appleInner("null") + "]"},
        {"stroke colour null", "StrokePath{path: \"p\", stroke: Stroke{color: null, width: 3, shadow: " APPLE_SHADOW ", pattern: null, extra: ExtraStrokeProperties{}}}", ""},
        {"stroke without shadow (a solid one still asks for its pattern)",
         "StrokePath{path: \"p\", stroke: Stroke{color: " APPLE_COLOR ", width: 3, shadow: null, pattern: null, extra: ExtraStrokeProperties{joinStyle: 1}}}",
         "[SetPathWidth{path: \"p\", width: 3}, SetPathStrokeExtra{path: \"p\", extra: ExtraStrokeProperties{joinStyle: 1}}, SetPathPattern{path: \"p\", pattern: null}, "
         "ApplyColorStroke{path: \"p\", color: " APPLE_COLOR "}]"},
        {"stroke with shadow and dash",
         "StrokePath{path: \"p\", stroke: Stroke{color: " APPLE_COLOR ", width: 3, shadow: " APPLE_SHADOW ", pattern: StrokePattern{dash: 6, gap: 2, phase: 1}, extra: ExtraStrokeProperties{}}}",
         "[SetPathWidth{path: \"p\", width: 3}, SetPathStrokeExtra{path: \"p\", extra: ExtraStrokeProperties{}}, SetPathPattern{path: \"p\", pattern: StrokePattern{dash: 6, gap: 2, phase: 1}}, "
         "NestedDrawingState{content: [ApplyShadow{shadow: " APPLE_SHADOW "}, ApplyColorStroke{path: \"p\", color: " APPLE_COLOR "}]}]"},
        {"stroke missing its optional keys: they stay absent", "StrokePath{path: \"p\", stroke: Stroke{color: " APPLE_COLOR ", width: 2, shadow: null}}",
         "[SetPathWidth{path: \"p\", width: 2}, SetPathStrokeExtra{path: \"p\"}, SetPathPattern{path: \"p\"}, ApplyColorStroke{path: \"p\", color: " APPLE_COLOR "}]"},
        {"a fill that is no Fill node stays", "FillPath{path: \"p\", fill: null}", "FillPath{path: \"p\", fill: null}"},
    };
    for (quint64 target : kAppleTargets) {
        // The paints module runs alone, so SetPathWidth, SetPathPattern, ApplyShadow and the
        // others remain as requests in the expected trees, including the pattern request of a
        // solid stroke.
        const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Paints")}, {}, appleConfiguration(target));
        for (const auto& row : rows) {
            // The name is kept in a variable because its characters are passed by pointer to the
            // comparison on the next line; a temporary in its own statement would already be gone.
            const std::string what = std::string(row.what) + " (target " + std::to_string(target) + ")";
            expectAppleComposed(run, {{what.c_str(), row.input.c_str(), row.composed.c_str()}});
        }
    }
}

// Paints that expressions make: a colour or gradient built from numbers, a
// condition choosing between two colours (which receives the fill message,
// so it goes in parentheses), the missing colour; marked by their kind when
// pruning and filled as such. A condition between paints of two kinds stays
// unresolved. A gradient or image set as a stroke colour strokes with the
// missing colour's stand-in.
TEST(DGModuleAppleDrawingPaints, PaintsMadeByExpressions)
{
    const std::string made = "ColorRGB{red: 1, green: 0.5, blue: 0, alpha: 1}";
    const std::string chosen = "Branch{condition: \"on\", true: LibraryColor{identifier: \"red\"}, false: LibraryColor{identifier: \"ink\"}}";
    const std::string gradient = "InlineGradient{start: LibraryColor{identifier: \"red\"}, end: " + made + "}";
    const std::string mixed = "Branch{condition: \"on\", true: LibraryColor{identifier: \"red\"}, false: LibraryGradient{identifier: \"g\"}}";
    // Wraps the paint in StaticMath, the form in which a value driven by an expression reaches the
    // fill. Both shadows are null, so whatever follows the fill in the expected trees is due to
    // the kind of paint alone.
    const auto bound = [](const std::string& expression, const char* options = "null") {
        return appleFill(("StaticMath{expression: " + expression + "}").c_str(), "null", "null", "ExtraFillProperties{evenOdd: true}", options);
    };
    // Pattern and extra properties are left out on purpose, so the expected requests have no such
    // children either.
    const auto stroke = [](const char* color) {
        return "StrokePath{path: \"p\", stroke: Stroke{color: " + std::string(color) + ", width: 1, shadow: null}}";
    };
    // One expected tree serves both stroke rows: whether the stroke colour is a gradient or a
    // variable holding an image, the four statements stay and only the colour is replaced. The
    // stroke is not dropped.
    const std::string strokeMissing =
        "[SetPathWidth{path: \"p\", width: 1}, SetPathStrokeExtra{path: \"p\"}, SetPathPattern{path: \"p\"}, ApplyColorStroke{path: \"p\", color: MissingColor{}}]";
    // Colours made by an expression are followed by the inner shadow's request even without
    // shadows, unlike a library item inside the same wrapper, which gives the shorter form. In the
    // mixed row the marker holds the bare condition, without the StaticMath wrapper around it.
    const struct {
        const char* what;
        std::string input;
        std::string composed;
    } rows[] = {
        {"a colour made from numbers", bound(made), "[" APPLE_EVEN_ODD ", ApplyColorFill{color: " + made + ", path: \"p\"}, " + appleInner("null") + "]"},
        {"a colour chosen by a condition", bound(chosen),
         "[" APPLE_EVEN_ODD ", ApplyColorFill{color: Parentheses{expression: " + chosen + "}, path: \"p\"}, " + appleInner("null") + "]"},
        {"the missing colour", bound("Missing{type: 5}"),
         "[" APPLE_EVEN_ODD ", ApplyColorFill{color: Missing{type: 5}, path: \"p\"}, " + appleInner("null") + "]"},
        {"a gradient made from two colours, with its options", bound(gradient, "TwoPointGradientOptions{start: 0}"),
         "[" APPLE_EVEN_ODD ", ApplyGradientFillWithShadow{gradient: " + gradient + ", shadow: null, options: TwoPointGradientOptions{start: 0}, path: \"p\"}, " +
             appleInner("null") + "]"},
        {"a condition between a colour and a gradient", bound(mixed),
         "[" APPLE_EVEN_ODD ", UNEXPECTED{where: \"-[DGModule_Paints composingMap]\", pattern: ApplyFillWithShadow{fill: " + mixed +
             ", shadow: null, options: null}}, " + appleInner("null") + "]"},
        {"a colour item keeps the two-statement form", bound("LibraryColor{identifier: \"red\"}"),
         "[" APPLE_EVEN_ODD ", ApplyColorFill{color: LibraryColor{identifier: \"red\"}, path: \"p\"}]"},
        {"a gradient as stroke colour", stroke("LibraryGradient{identifier: \"g\"}"), strokeMissing},
        {"an image variable as stroke colour", stroke("LibraryVariable{identifier: \"v\", evaluated: LibraryImage{identifier: \"i\"}}"), strokeMissing},
    };
    for (quint64 target : kAppleTargets) {
        // The math module is needed to take the StaticMath wrapper off; none of the expected trees
        // has one left.
        const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Paints"), QStringLiteral("DGModule_Code_Math")}, {}, appleConfiguration(target));
        for (const auto& row : rows) {
            testsupport::LogCapture log;
            // Pruning has to come before composing: it marks the paint with its kind, and the fill
            // rules choose by that mark between a colour, a gradient and an image.
            const DGTreeRef composed = appleDrawingFlat(run.compose(run.prune(ruleTree(QString::fromStdString(row.input)))));
            // Both sides are flattened the same way, so a nested sequence and the same statements
            // in one row count as equal.
            const DGTreeRef expected = appleDrawingFlat(ruleTree(QString::fromStdString(row.composed)));
            // Without this check a mistake in the row's own expected text, giving no tree, would
            // show up as a wrong result of the modules.
            ASSERT_TRUE(expected) << row.what;
            EXPECT_TRUE(DGTree::equal(composed, expected))
                << row.what << " (target " << target << ")\ngave: " << appleDrawingText(composed) << "\nwanted: " << appleDrawingText(expected);
            // This holds for the condition between a colour and a gradient too: an unresolved
            // paint is told by the UNEXPECTED node in the tree, and nothing is logged while it is
            // composed.
            EXPECT_TRUE(log.lines.isEmpty()) << row.what << ": " << log.lines.join(u'\n').toStdString();
        }
    }
}

// A shape with a stroke and no fill keeps all four stroke statements; its
// path is built all the same.
TEST(DGModuleAppleDrawingPaints, StrokeWithoutFillThroughTheShapesModule)
{
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Shapes"), QStringLiteral("DGModule_Paints"), QStringLiteral("DGModule_Code_Math")},
                                                 {DGModuleTestFromRules(QStringLiteral("ShapesNeighbours"), kShapesNeighbours)}, appleConfiguration(2));
    AppleShape shape;
    // The fill is a Fill node whose paint becomes null once the math module has unwrapped it, not
    // a null in place of the node; a bare null would match no paint rule and leave its FillPath
    // behind.
    shape.fill = QStringLiteral("Fill{fill: StaticMath{expression: null}, options: null, outerShadow: null, innerShadow: null, extra: ExtraFillProperties{evenOdd: false}}");
    // AppleShape has no field for the stroke, so the placeholder is replaced in the finished text.
    // The width is wrapped and comes out as a plain 2 in the expected tree.
    const std::string input = shape.shapeText().replace(QStringLiteral("stroke: S{}"),
                                                        QStringLiteral("stroke: Stroke{color: " APPLE_COLOR ", width: StaticMath{expression: 2}, shadow: null, pattern: null, extra: ExtraStrokeProperties{}}"))
                                  .toStdString();
    // FillPath has vanished and no statement for the fill rule is left, but BuildPath is there,
    // since the four stroke statements refer to the path it creates.
    expectAppleComposed(
        run, {{"stroke only", input.c_str(),
               "CommentedSection{title: \"Box\", extraLine: false, content: [BuildPath{identifier: [\"box\", \"Path\"], path: P{}}, "
               "SetPathWidth{path: [\"box\", \"Path\"], width: 2}, SetPathStrokeExtra{path: [\"box\", \"Path\"], extra: ExtraStrokeProperties{}}, "
               "SetPathPattern{path: [\"box\", \"Path\"], pattern: null}, ApplyColorStroke{path: [\"box\", \"Path\"], color: " APPLE_COLOR "}, "
               "TextShape{shape: \"box\", text: null}]}"}});
}

} // namespace

namespace {

// ---- upward canvases on UIKit ---------------------------------------------------------------

// A UIKit context counts y down from the top left; the drawing of a canvas
// counting upwards turns it over about the canvas's height, once, inside
// the resized frame when the method resizes. Downward canvases, and every
// canvas under AppKit, are drawn as they stand.
TEST(DGModuleAppleDrawingFlipping, UpwardCanvasTurnsTheUIKitContextOverOnce)
{
    // Flipping, resizing and structure are loaded together because the turn has to meet the other
    // two: it goes inside the body made by the structure module, and inside the resized frame when
    // there is one.
    const auto run = [](quint64 target) {
        return ModuleRun::withModules({QStringLiteral("DGModule_Methods_Flipping_UIKit"),
                                       QStringLiteral("DGModule_Methods_Resizing_SwiftOrObjecitveC"),
                                       QStringLiteral("DGModule_Methods_Structure")},
                                      {}, appleConfiguration(target));
    };
    // The canvas carries UpwardTurned, the mark that pruning leaves, because these cases start
    // with composing. With a plain NO they would not show the state in which the rules meet a
    // pruned canvas.
    const char* const upward =
        "DrawingMethodImplementation{canvas: Canvas{identifier: \"c\", isDownwards: UpwardTurned{}, locals: [], graphics: [G{}], "
        "image: ImageOptions{size: Size{width: 100, height: 40}}}}";
    // The flip is written twice because the search tree is a copy of what is drawn: the turn
    // itself uses the context, so it must be seen when the declarations are chosen. With a height
    // of 40 a translation by 40 and a vertical scale of -1 take y to 40 - y, so a point at 10
    // lands at 30.
    const char* const turned =
        "DrawingMethodImplementationTransformation{canvasIdentifier: \"c\", content: [CommentedSection{title: "
        "\"General Declarations\", content: LocalGeneralSectionDeclarations{searchTree: "
        "[NestedDrawingState{content: [FlipContext{isDownwards: NO, height: 40}, SectionList{sections: [G{}]}]}]}}, "
        "SectionList{sections: [NestedDrawingState{content: [FlipContext{isDownwards: NO, height: 40}, "
        "SectionList{sections: [G{}]}]}]}]}";
    for (quint64 target : {2, 128}) {
        const char* label = target == 2 ? " (iOS Objective-C)" : " (iOS Swift)";
        // The last row enters through the main method with resizing off and expects the very tree
        // of the first one, so both ways in turn the context once. The downward row has neither
        // the flip nor a saved state around its graphics.
        expectAppleComposed(
            run(target),
            {{"upward", upward, turned},
             {"downward",
              "DrawingMethodImplementation{canvas: Canvas{identifier: \"c\", isDownwards: YES, locals: [], graphics: [G{}], "
              "image: ImageOptions{size: Size{width: 100, height: 40}}}}",
              "DrawingMethodImplementationTransformation{canvasIdentifier: \"c\", content: [CommentedSection{title: "
              "\"General Declarations\", content: LocalGeneralSectionDeclarations{searchTree: [G{}]}}, "
              "SectionList{sections: [G{}]}]}"},
             {"not resizing goes on to the plain method",
              "MainDrawingMethodImplementation{wantsResizing: NO, canvas: Canvas{identifier: \"c\", isDownwards: UpwardTurned{}, "
              "locals: [], graphics: [G{}], image: ImageOptions{size: Size{width: 100, height: 40}}}}",
              turned}},
            label);
        // Resizing: the turn comes once in the drawing, after the scaling
        // into the resized frame, about the design height.
        const DGTreeRef resized = run(target).compose(ruleTree(QStringLiteral(
            "MainDrawingMethodImplementation{wantsResizing: YES, canvas: Canvas{identifier: \"c\", isDownwards: UpwardTurned{}, "
            "offset: Point{x: 0, y: 0}, locals: [], graphics: [G{}], image: ImageOptions{size: Size{width: 100, height: 40}}}}")));
        ASSERT_TRUE(resized) << label;
        const DGTree* content = appleChild(resized.get(), "content");
        ASSERT_TRUE(content && content->kind() == DGTreeClass::Kind::Sequence) << label;
        // The pieces of the body can be nested sequences. Flattening them makes the last element
        // the drawing and the first one the declarations.
        const DGTreeRef flat = appleDrawingFlat(content);
        const QString sections = flat->description();
        // The last element is the drawing itself, the first its declarations.
        const DGRef<DGSequence> elements = flat->asSequence();
        // Guards the index below: for an empty sequence it would be -1.
        ASSERT_GT(elements->count(), 0u) << label;
        // The count is cast before 1 is taken off, so the subtraction is done on a signed number.
        const QString drawing = elements->at(std::int64_t(elements->count()) - 1)->description();
        // Two in the whole body, of which one belongs to the search tree of the general
        // declarations. The next check narrows it down to the drawing, where a second turn would
        // cancel the first.
        EXPECT_EQ(sections.count(QStringLiteral("<FlipContext>")), 2) << label << sections.toStdString();
        EXPECT_EQ(drawing.count(QStringLiteral("<FlipContext>")), 1) << label << drawing.toStdString();
        // If the turn came before the scaling, the height of 40 would be measured in the caller's
        // units and not in those of the design, and the drawing would be moved by the wrong amount
        // in a frame of another size.
        EXPECT_LT(drawing.indexOf(QStringLiteral("resizedFrame")), drawing.indexOf(QStringLiteral("<FlipContext>"))) << label;
    }
    // While pruning, an upward canvas's rotations turn the other way (the
    // turned context mirrors them), nested groups' too, and the canvas is
    // marked turned; a downward one stays as it is.
    const ModuleRun pruning = run(2);
    // The group has an identity transform, so only the rotations inside can change: 30 for the
    // outer shape and 10 for the one in the group. Both are wrapped in UnaryMinus and not
    // computed, since no math module is loaded.
    const DGTreeRef pruned = pruning.prune(ruleTree(QStringLiteral(
        "Canvas{isDownwards: NO, graphics: [Shape{transform: Transform{rotation: 30}}, Group{transform: IdentityTransform{}, "
        "graphics: [Shape{transform: Transform{rotation: 10}}]}]}")));
    EXPECT_TRUE(DGTree::equal(pruned.get(), ruleTree(QStringLiteral(
        "Canvas{isDownwards: UpwardTurned{}, graphics: [Shape{transform: Transform{rotation: UnaryMinus{value: 30}}}, "
        "Group{transform: IdentityTransform{}, graphics: [Shape{transform: Transform{rotation: UnaryMinus{value: 10}}}]}]}")).get()))
        << appleDrawingText(pruned.get());
    const DGTreeRef downward = ruleTree(QStringLiteral("Canvas{isDownwards: YES, graphics: [Shape{transform: Transform{rotation: 30}}]}"));
    // The pruned tree is compared with its own input: a downward canvas gets no mark and its
    // rotation of 30 stays a plain number.
    EXPECT_TRUE(DGTree::equal(pruning.prune(downward.get()).get(), downward.get()));
    // An image fill of an upward canvas is marked while pruning and drawn
    // upright above its point; a symbol's upward canvas is drawn as a
    // downward one (its method turns itself), its origin's y negated.
    const DGTreeRef marked = pruning.prune(ruleTree(QStringLiteral(
        "Canvas{isDownwards: NO, image: ImageOptions{size: Size{width: 10, height: 10}}, graphics: [Shape{transform: "
        "IdentityTransform{}, fill: F{options: ImageOptions{isTiled: NO, isResizable: NO, position: Point{x: 1, y: 2}, "
        "offset: Point{x: 0, y: 0}}}}]}")));
    // A null result gives an empty text, which has no mark to count, so the expectation below
    // fails with a message and nothing is called on null.
    const QString markedText = marked ? marked->description() : QString();
    EXPECT_EQ(markedText.count(QStringLiteral("isTurned")), 1) << markedText.toStdString();
    // The image goes to position plus offset, here 1 + 3 and 2 + 4, so to 4, 6; the sum stays an
    // expression without the math module. Moving on by the image's height and scaling y by -1 then
    // takes a local y to 6 + height - y, so the image drawn at zero covers 6 to 6 + height and
    // stands upright.
    expectAppleComposed(
        run(2),
        {{"untiled image fill, turned",
          "ApplyImageFill{image: \"i\", options: ImageOptions{isTurned: YES, isTiled: NO, isResizable: NO, position: "
          "Point{x: 1, y: 2}, offset: Point{x: 3, y: 4}}}",
          "NestedDrawingState{content: [ApplyTransform{offset: StaticMath{expression: PointAdd{left: Point{x: 1, y: 2}, "
          "right: Point{x: 3, y: 4}}}}, ApplyTransform{offset: Point{x: 0, y: AccessHeight{expression: ImageSize{image: "
          "\"i\"}}}}, ApplyTransform{scale: Scale{horizontal: 1, vertical: -1}}, DrawImageAtPoint{image: \"i\", point: "
          "PointZero{}}]}"}});
    // The referenced canvas becomes a plain YES and not UpwardTurned, so the caller does not turn
    // it a second time. In the origin only y changes, 7 to minus 7; x stays 5.
    const DGTreeRef referenced = pruning.prune(ruleTree(QStringLiteral(
        "ReferencedCanvas{identifier: \"s\", isDownwards: NO, origin: Point{x: 5, y: 7}}")));
    EXPECT_TRUE(DGTree::equal(referenced.get(), ruleTree(QStringLiteral(
        "ReferencedCanvas{identifier: \"s\", isDownwards: YES, origin: Point{x: 5, y: StaticMath{expression: "
        "UnaryMinus{value: 7}}}}")).get()))
        << appleDrawingText(referenced.get());
    // AppKit's unflipped view counts upwards: nothing turns.
    EXPECT_FALSE(appleLoads(u"DGModule_Methods_Flipping_UIKit", appleConfiguration(1)));
    EXPECT_FALSE(appleLoads(u"DGModule_Methods_Flipping_UIKit", appleConfiguration(64)));
    // Shows that the module does load for iOS, so the two refusals above are due to the target and
    // not to a name that no configuration knows.
    EXPECT_TRUE(appleLoads(u"DGModule_Methods_Flipping_UIKit", appleConfiguration(2)));
}

// UIKit names a rounded rectangle's corners in the path's own space ("top"
// at the smallest y), which the turned context of an upward canvas shows
// upside down: the corners the canvas shows at the top are UIKit's bottom
// ones there, in shapes, clips and nested groups alike. A downward canvas
// keeps its names.
TEST(DGModuleAppleDrawingFlipping, UpwardCanvasRenamesRoundedCornersTopForBottom)
{
    // The renaming happens entirely while pruning, so the flipping module is enough and nothing is
    // composed in this test.
    const ModuleRun pruning = ModuleRun::withModules({QStringLiteral("DGModule_Methods_Flipping_UIKit")}, {}, appleConfiguration(2));
    // The arguments run top left, top right, bottom left, bottom right. Both columns of the table
    // use this order, so a row can be checked by swapping its first pair of values with its
    // second.
    const auto corners = [](const char* topLeft, const char* topRight, const char* bottomLeft, const char* bottomRight) {
        return QStringLiteral("Corners{topLeft: %1, topRight: %2, bottomLeft: %3, bottomRight: %4}")
            .arg(QLatin1String(topLeft), QLatin1String(topRight), QLatin1String(bottomLeft), QLatin1String(bottomRight));
    };
    // Top and bottom change places while left and right stay. YES, NO, NO, YES becomes NO, YES,
    // YES, NO: the top left corner takes the bottom left's NO, the top right takes the bottom
    // right's YES, and the other way round. The last two rows are their own mirror images and must
    // come out unchanged.
    const struct {
        const char* what;
        QString shown;   // as the canvas shows them
        QString turned;  // as UIKit names them in the turned context
    } rows[] = {
        {"top left and bottom right", corners("YES", "NO", "NO", "YES"), corners("NO", "YES", "YES", "NO")},
        {"top ones only", corners("YES", "YES", "NO", "NO"), corners("NO", "NO", "YES", "YES")},
        {"left ones stay left", corners("YES", "NO", "YES", "NO"), corners("YES", "NO", "YES", "NO")},
        {"all four", corners("YES", "YES", "YES", "YES"), corners("YES", "YES", "YES", "YES")},
    };
    for (const auto& row : rows) {
        // The place %1 occurs three times and one arg call fills them all, so the outer shape, the
        // clip and the inner shape share the same corners. The radii 6, 3 and 4 differ to tell the
        // paths apart in a failure message, and the identity transforms keep rotations out of the
        // comparison.
        const QString graphics = QStringLiteral(
            "[Shape{transform: IdentityTransform{}, path: RoundedRectangle{cornerRadius: 6, rounded: %1}}, "
            "Group{transform: IdentityTransform{}, graphics: [Shape{transform: IdentityTransform{}, "
            "clip: Clip{path: RoundedRectangle{cornerRadius: 3, rounded: %1}}, path: RoundedRectangle{cornerRadius: 4, rounded: %1}}]}]");
        const DGTreeRef pruned =
            pruning.prune(ruleTree(QStringLiteral("Canvas{isDownwards: NO, graphics: %1}").arg(graphics.arg(row.shown))));
        // Besides the corners, the canvas's mark is the one expected difference from the input;
        // radii, transforms and structure must come back as they were.
        const DGTreeRef expected =
            ruleTree(QStringLiteral("Canvas{isDownwards: UpwardTurned{}, graphics: %1}").arg(graphics.arg(row.turned)));
        EXPECT_TRUE(DGTree::equal(pruned.get(), expected.get())) << row.what << ": " << appleDrawingText(pruned.get());
        // The same graphics on a downward canvas, compared with their own input, so neither the
        // mark nor the renaming may touch them.
        const DGTreeRef downward = ruleTree(QStringLiteral("Canvas{isDownwards: YES, graphics: %1}").arg(graphics.arg(row.shown)));
        EXPECT_TRUE(DGTree::equal(pruning.prune(downward.get()).get(), downward.get())) << row.what;
    }
}

} // namespace
