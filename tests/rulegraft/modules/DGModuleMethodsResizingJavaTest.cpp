// Methods: Resizing (Java): the drawing methods of the style class's
// canvases. A canvas that does not resize keeps one ordinary method; a
// resizable one gets an auxiliary method that calls the main one with its
// own rectangle and AspectFit, and a main method that fits the drawing into
// the target frame; a symbol's call of a resizable canvas passes the frame
// and the behaviour. Composed trees where the nodes are still the graphics
// and cache modules', Java text where the Java modules print it.
#include "rulegraft/modules/DrawingTargetStandIn.h"
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGConversion.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLSymbolProviderID.h"

#include <gtest/gtest.h>

namespace {

// The cache field of canvas1 where no drawing method names the cache class
// (a body's accesses are the cache module's to name).
const char* const kResizingStyleClassStandIn = R"x(
unparsing map:
- `CanvasCacheAccess{identifier: $identifier}` → `["CacheForCanvas1.", $identifier]`
)x";

// The style class, named "Style".
DGConfigurationPtr resizingConfiguration()
{
    // The identifier set here is what the expected calls are qualified with, as in
    // "Style.drawCanvas1(...)" and "Style.resizingBehaviorApply(...)". A changed identifier breaks
    // the printed expectations throughout, and also symbolCall below, which finds its line by the
    // "Style." prefix.
    const DGConfigurationPtr configuration = javaTestConfiguration();
    configuration->setIsLooksmithClass(true);
    configuration->setLooksmithIdentifier(QStringLiteral("Style"));
    return configuration;
}

// The rule writes the same class name whichever canvas is being printed, so an expected text with
// "CacheForCanvas1." is right for canvas1 alone. The document tests further down use canvases of
// other names and therefore look only at method heads and symbol calls, not at cache accesses.
DGModulePtr resizingStyleClassStandIn() { return DGModuleTestFromRules(QStringLiteral("ResizingStyleClassStandIn"), kResizingStyleClassStandIn); }

// This module alone: its own rules' trees.
ModuleRun resizingOwnRun() { return ModuleRun::withModules({QStringLiteral("DGModule_Methods_Resizing_Java")}, {}, resizingConfiguration()); }

// Every module of the Android Java target, Java printed.
ModuleRun resizingFullRun() { return ModuleRun::everyModule(resizingConfiguration(), {resizingStyleClassStandIn(), DGModuleTestDrawingTarget()}); }

// For a whole method's text, until the graphics and blending modules print
// them: a drawing state as save and restore around its content, a move and
// a clip as nothing, the blend mode 0.
ModuleRun resizingWholeRun()
{
    return ModuleRun::everyModule(resizingConfiguration(),
                                  {resizingStyleClassStandIn(), DGModuleTestDrawingTarget(),
                                   DGModuleTestFromRules(QStringLiteral("ResizingDrawingStateStandIn"), R"x(
composing map:
- `BlendMode{blendMode: 0}` → `AndroidBlendMode{humanName: "Normal", androidName: "SRC_OVER"}`

unparsing map:
- `ApplyRectangularClip{}` → DISCARD
- `NestedDrawingState{content: $content}` → `[Statement{content: "canvas.save()"}, $content, Statement{content: "canvas.restore()"}]`
- `ApplyTransform{}` → DISCARD
)x")});
}

// A null tree gives "(none)", so a failure message can be streamed even when the tree it describes
// is absent.
std::string resizingText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// A null tree and a tree that is no node both reach the lookup as a null node. This lets calls be
// nested, as in the child "graphics" of the child "canvas", without a check at each level; a
// missing step is expected to come out as null.
const DGTree* resizingChild(const DGTree* tree, const char* key) { return DGNodeChildForKey(tree ? tree->asNode() : nullptr, DGKey(key)); }

QString resizingType(const DGTree* tree)
{
    // Something that is not a node, such as a string, gives an empty type, as a null tree does. In
    // a joined list of types it shows as a gap and so makes the comparison fail.
    const DGNode* node = tree ? tree->asNode() : nullptr;
    return node ? node->type() : QString();
}

// Composition may leave sequences inside sequences, and their nesting is not what these tests are
// about. The walk is depth first and keeps the order: [[a, b], [], c] gives a, b, c.
void resizingFlatten(const DGTree* tree, std::vector<const DGTree*>& out)
{
    // A null element adds no entry, so the counts the tests assert are counts of real trees.
    if (!tree)
        return;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            resizingFlatten(element, out);
        return;
    }
    out.push_back(tree);
}

// The result holds plain pointers into the given tree and owns nothing. The caller has to keep the
// tree in a named reference for as long as it uses the items; passing a temporary would leave the
// pointers dangling.
std::vector<const DGTree*> resizingItems(const DGTree* tree)
{
    std::vector<const DGTree*> items;
    resizingFlatten(tree, items);
    return items;
}

// A canvas of the style class as the conversion gives it: 120 by 40, no
// offset.
struct ResizingCanvas {
    // The four fields are the parts that tests vary. They are pieces of rule text, not trees, and
    // are parsed only when a test hands the assembled string to ruleTree.
    bool hasTextOrImage = false;
    // An empty string here leaves the key out of the canvas altogether, which is a different tree
    // from one with an empty list. Tests for a canvas without parameters clear the field for that
    // reason.
    QString arguments = QStringLiteral("[CanvasParameter{identifier: \"width\", type: TypeNumber{}, value: 10}, "
                                       "CanvasParameter{identifier: \"label\", type: TypeString{}, value: String{content: \"OK\"}}]");
    // This key is written in every case, so a canvas without graphics needs "[]" here; an empty
    // string would leave the key without a value.
    QString graphics = QStringLiteral("[CommentedSection{title: \"Star\", content: Statement{content: \"draw()\"}}]");
    // Pasted just before the closing brace of the canvas, so a value has to bring its own leading
    // comma, as in ", offset: Point{x: 3, y: 4}".
    QString extra;

    QString tree() const
    {
        // The four texts go in with one arg call, which replaces the markers in a single pass. A
        // percent sign followed by a digit inside arguments or graphics is therefore not taken for
        // a marker. The second marker follows the first without a separator because the inserted
        // arguments bring their own comma.
        return QStringLiteral("Canvas{identifier: \"canvas1\", hasTextOrImage: %1%2, locals: LocalItems{}, graphics: %3, "
                              "image: ImageOptions{size: Size{width: 120, height: 40}}%4}")
            .arg(hasTextOrImage ? QStringLiteral("true") : QStringLiteral("false"),
                 arguments.isEmpty() ? QString() : QStringLiteral(", arguments: ") + arguments, graphics, extra);
    }
    // The two methods the style class asks for, in its order.
    QString methods(bool wantsResizing) const
    {
        // One flag goes to both heads and both bodies, and the same canvas text is inserted four
        // times, so the two methods cannot disagree about the canvas. Tests rely on the order:
        // item 0 is the auxiliary method, item 1 the main one.
        const QString flag = wantsResizing ? QStringLiteral("true") : QStringLiteral("false");
        return QStringLiteral("[Method{interface: AuxiliaryDrawingMethodInterface{wantsResizing: %1, isInstance: false, isPrivate: false, canvas: %2}, "
                              "implementation: AuxiliaryDrawingMethodImplementation{wantsResizing: %1, canvas: %2}}, "
                              "Method{interface: MainDrawingMethodInterface{wantsResizing: %1, isInstance: false, isPrivate: false, canvas: %2}, "
                              "implementation: MainDrawingMethodImplementation{wantsResizing: %1, canvas: %2}}]")
            .arg(flag, tree());
    }
};

// ---- the module ----------------------------------------------------------------------

TEST(DGModuleMethodsResizingJava, NamesAndLoading)
{
    // Each class is loaded by itself, so the single module in the run must be the one asked for,
    // and its display name can be compared without searching.
    for (const auto& [className, name] : {std::pair<const char*, const char*>{"DGModule_Methods_Resizing_Java", "Methods: Resizing (Java)"},
                                          {"DGModule_Symbols_Android", "Symbols"}}) {
        const ModuleRun run = ModuleRun::withModules({QString::fromUtf8(className)}, {}, javaTestConfiguration());
        ASSERT_EQ(run.modules().size(), 1u);
        EXPECT_EQ(run.modules()[0]->name(), QString::fromUtf8(name));
    }
    // The two modules have to come and go together: both are expected for target 256 and neither
    // for 512, 1 or 64. The flags gather over the whole module list, so the position of a module
    // in it does not matter.
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, true}, {512, false}, {1, false}, {64, false}}) {
        bool resizing = false, symbols = false;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target))) {
            resizing = resizing || module->className() == u"DGModule_Methods_Resizing_Java";
            symbols = symbols || module->className() == u"DGModule_Symbols_Android";
        }
        EXPECT_EQ(resizing, loads) << target;
        EXPECT_EQ(symbols, loads) << target;
    }
}

// ---- a canvas that does not resize -----------------------------------------------------

TEST(DGModuleMethodsResizingJava, ACanvasThatDoesNotResizeKeepsOneOrdinaryMethod)
{
    // Composing with this module alone shows its own result before other modules rewrite it. The
    // full run after that checks that the result still ends as ordinary Java.
    const ResizingCanvas canvas;
    const DGTreeRef composed = resizingOwnRun().compose(ruleTree(canvas.methods(false)));
    const std::vector<const DGTree*> methods = resizingItems(composed);
    // Both methods remain as trees after composition, the auxiliary one emptied rather than
    // removed. Stopping here on a wrong count protects the indexing below.
    ASSERT_EQ(methods.size(), 2u) << resizingText(composed);
    // The auxiliary method loses head and body.
    EXPECT_TRUE(DGTree::equal(methods[0], ruleTree(QStringLiteral("Method{}")))) << resizingText(methods[0]);
    // The main one is the ordinary drawing method of the unchanged canvas.
    const DGTreeRef expected = ruleTree(QStringLiteral("Method{interface: DrawingMethodInterface{isInstance: false, isPrivate: false, canvas: %1}, "
                                                       "implementation: DrawingMethodImplementation{canvas: %1}}")
                                            .arg(canvas.tree()));
    EXPECT_TRUE(DGTree::equal(methods[1], expected)) << resizingText(methods[1]);

    // The printed text holds one method only, so the emptied auxiliary method must print nothing,
    // not even a blank line. The line with four spaces before the closing brace is the blank line
    // that ends the "Star" section, indented with the body.
    const QString text = resizingFullRun().print(ruleTree(canvas.methods(false)));
    EXPECT_EQ(text, QStringLiteral("public static void drawCanvas1(Canvas canvas, float width, String label) {\n"
                                   "    // Star\n    draw();\n    \n}\n"))
        << text.toStdString();
}

// ---- the two heads and the auxiliary call ------------------------------------------------

TEST(DGModuleMethodsResizingJava, ResizableHeadsAndTheAuxiliaryCall)
{
    const ModuleRun run = resizingWholeRun();
    // The two switches are crossed, giving four cases. Text or an image puts the context directly
    // after the canvas, in both heads and in the forwarded call; the canvas's own parameters come
    // last, after the frame and the behaviour. Both methods share a name, so it is the two extra
    // parameters that let Java tell the overloads apart. The rectangle is given by its edges: a
    // size of 120 by 40 at the origin becomes right 120 and bottom 40.
    const struct {
        const char* what;
        bool hasTextOrImage;
        bool withArguments;
        const char* auxiliary;
        const char* main;
    } cases[] = {
        {"plain", false, true,
         "public static void drawCanvas1(Canvas canvas, float width, String label) {\n"
         "    Style.drawCanvas1(canvas, new RectF(0f, 0f, 120f, 40f), ResizingBehavior.AspectFit, width, label);\n}\n",
         "public static void drawCanvas1(Canvas canvas, RectF targetFrame, ResizingBehavior resizing, float width, String label) {\n"},
        {"text or image", true, true,
         "public static void drawCanvas1(Canvas canvas, Context context, float width, String label) {\n"
         "    Style.drawCanvas1(canvas, context, new RectF(0f, 0f, 120f, 40f), ResizingBehavior.AspectFit, width, label);\n}\n",
         "public static void drawCanvas1(Canvas canvas, Context context, RectF targetFrame, ResizingBehavior resizing, float width, String label) {\n"},
        {"no parameters", false, false,
         "public static void drawCanvas1(Canvas canvas) {\n"
         "    Style.drawCanvas1(canvas, new RectF(0f, 0f, 120f, 40f), ResizingBehavior.AspectFit);\n}\n",
         "public static void drawCanvas1(Canvas canvas, RectF targetFrame, ResizingBehavior resizing) {\n"},
        {"no parameters, an image", true, false,
         "public static void drawCanvas1(Canvas canvas, Context context) {\n"
         "    Style.drawCanvas1(canvas, context, new RectF(0f, 0f, 120f, 40f), ResizingBehavior.AspectFit);\n}\n",
         "public static void drawCanvas1(Canvas canvas, Context context, RectF targetFrame, ResizingBehavior resizing) {\n"},
    };
    for (const auto& c : cases) {
        ResizingCanvas canvas;
        canvas.hasTextOrImage = c.hasTextOrImage;
        if (!c.withArguments)
            canvas.arguments.clear();
        // Kept in a local because the items taken from it on the next line point into it.
        const DGTreeRef methods = ruleTree(canvas.methods(true));
        const std::vector<const DGTree*> both = resizingItems(methods);
        ASSERT_EQ(both.size(), 2u);
        // The auxiliary method is compared whole, since its body is just the forwarding call. The
        // main method is compared only up to its opening brace; its body has tests of its own.
        EXPECT_EQ(run.print(both[0]), QString::fromUtf8(c.auxiliary)) << c.what;
        const QString main = run.print(both[1]);
        EXPECT_TRUE(main.startsWith(QString::fromUtf8(c.main))) << c.what << "\n" << main.toStdString();
    }

    // The resizing parameters carry their labels, the root-frame mark and
    // their defaults (the canvas rectangle, AspectFit), which Java does
    // not print.
    const ResizingCanvas canvas;
    // Here the head is composed by this module alone, so the labels and default values are still
    // in the tree. The expected canvas keeps the identifier, the flag and the arguments; locals,
    // graphics and image are dropped from the head. The two new arguments stand in "sequence" and
    // the canvas's own in "append", which puts the frame and behaviour first; without other
    // modules the MutateSequence stays as it is.
    const DGTreeRef head = resizingOwnRun().compose(ruleTree(
        QStringLiteral("MainDrawingMethodInterface{wantsResizing: true, isInstance: false, canvas: %1}").arg(canvas.tree())));
    const DGTreeRef expected = ruleTree(QStringLiteral(
        "DrawingMethodInterface{isInstance: false, canvas: Canvas{identifier: \"canvas1\", hasTextOrImage: false, arguments: MutateSequence{sequence: ["
        "Argument{name: \"frame\", identifier: \"targetFrame\", type: TypeRectangle{}, isRootFrame: true, value: Rectangle{x: 0, y: 0, width: 120, height: 40}}, "
        "Argument{name: \"resizing\", identifier: \"resizing\", type: TypeResizingBehavior{insideClass: true}, "
        "value: EnumValue{enum: \"ResizingBehavior\", case: ResizingBehaviorAspectFit{}}}], append: %1}}}")
                                            .arg(canvas.arguments));
    EXPECT_TRUE(DGTree::equal(head, expected)) << resizingText(head);

    // The context argument of the auxiliary call is decided as the context
    // parameter is: by the canvas, or the canvas a symbol draws.
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } contexts[] = {
        {"a canvas with text", R"x([PossiblyContextIdentifier{canvas: Canvas{identifier: "c", hasTextOrImage: true}}])x", "[ContextIdentifier{}]"},
        {"a canvas without", R"x([PossiblyContextIdentifier{canvas: Canvas{identifier: "c", hasTextOrImage: false}}])x", "[]"},
        {"a symbol's canvas with text", R"x([PossiblyContextIdentifier{canvas: ReferencedCanvas{identifier: "c", hasTextOrImage: true}}])x", "[ContextIdentifier{}]"},
        {"no flag", R"x([PossiblyContextIdentifier{canvas: Canvas{identifier: "c"}}])x", "[]"},
        {"not a canvas", R"x([PossiblyContextIdentifier{canvas: "c"}])x", R"x([PossiblyContextIdentifier{canvas: "c"}])x"},
    };
    // Each input sits in a sequence so that a context that is dropped can be seen as an empty
    // list. A missing flag counts as false. When the canvas is a plain string, no rule applies and
    // the node comes back unchanged.
    for (const auto& c : contexts) {
        const DGTreeRef composed = resizingOwnRun().compose(ruleTree(QString::fromUtf8(c.input)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed)))) << c.what << "\n" << resizingText(composed);
    }
}

// ---- the resizing block ------------------------------------------------------------------

TEST(DGModuleMethodsResizingJava, TheMainBodyFitsTheDrawingIntoTheTargetFrame)
{
    ResizingCanvas canvas;
    canvas.graphics = QStringLiteral("[CommentedSection{title: \"Star\", content: Statement{content: \"draw()\"}}]");
    // Composed by this module alone, so the steps of the block can be compared as nodes before the
    // cache and graphics modules turn them into something else.
    const DGTreeRef body = resizingOwnRun().compose(
        ruleTree(QStringLiteral("MainDrawingMethodImplementation{wantsResizing: true, canvas: %1}").arg(canvas.tree())));
    ASSERT_EQ(resizingType(body), QStringLiteral("DrawingMethodImplementation")) << resizingText(body);
    const DGTree* reduced = resizingChild(body, "canvas");
    // The locals stay outside the block, the graphics move into it.
    EXPECT_TRUE(DGTree::equal(resizingChild(reduced, "locals"), ruleTree(QStringLiteral("LocalItems{}"))));
    EXPECT_TRUE(DGTree::equal(resizingChild(reduced, "identifier"), ruleTree(QStringLiteral("\"canvas1\""))));
    // The parameters belong to the head. The body's canvas is rebuilt without them, and the lookup
    // has to come back empty.
    EXPECT_EQ(resizingChild(reduced, "arguments"), nullptr);

    // The comment stands outside the drawing state, so in Java it is printed before the save.
    // Everything that changes the canvas's transformation stands inside, where the restore undoes
    // it for the caller.
    const std::vector<const DGTree*> outer = resizingItems(resizingChild(reduced, "graphics"));
    ASSERT_EQ(outer.size(), 2u) << resizingText(reduced);
    EXPECT_EQ(resizingType(outer[0]), QStringLiteral("DocumentationComment"));
    EXPECT_TRUE(DGTree::equal(resizingChild(outer[0], "content"), ruleTree(QStringLiteral("\"Resize to Target Frame\""))));
    ASSERT_EQ(resizingType(outer[1]), QStringLiteral("NestedDrawingState"));
    const std::vector<const DGTree*> block = resizingItems(resizingChild(outer[1], "content"));
    QStringList types;
    for (const DGTree* item : block)
        types << resizingType(item);
    // The order carries meaning. The frames are requested from the cache first, then the local is
    // declared, then the behaviour is applied to it. The three transforms read or follow
    // resizedFrame and so must come after that, and the drawing must come after the transforms.
    // Between the two blank lines stands the original graphics list.
    EXPECT_EQ(types.join(u' '), QStringLiteral("CanvasCacheRequest CanvasCacheRequest Declaration Statement ApplyTransform ApplyTransform "
                                               "ApplyTransform BlankLine SectionList BlankLine"))
        << resizingText(outer[1]);
    // The check above goes on after a failure so that the list of types is shown; this one stops
    // the test, because the code below indexes the block directly.
    ASSERT_EQ(block.size(), 10u);

    // Every move is left out of the tracked transformation; the third, the
    // canvas's offset, which no converted canvas has, carries nothing else
    // and writes nothing.
    for (std::size_t i = 4; i < 7; ++i)
        EXPECT_TRUE(DGTree::equal(resizingChild(block[i], "doNotModifyCurrentTransformation"), ruleTree(QStringLiteral("true")))) << i;
    EXPECT_TRUE(DGTree::equal(block[6], ruleTree(QStringLiteral("ApplyTransform{doNotModifyCurrentTransformation: true}")))) << resizingText(block[6]);

    // The Java of each step (the cache and the graphics modules print the
    // requests and the transforms themselves).
    const ModuleRun run = resizingFullRun();
    // Prints one child of a step, for steps that other modules print as a whole. It refers to the
    // run above instead of copying it.
    const auto printed = [&](const DGTree* tree, const char* key) { return run.print(resizingChild(tree, key)); };
    EXPECT_EQ(printed(block[0], "identifier"), QStringLiteral("originalFrame"));
    EXPECT_EQ(printed(block[0], "type"), QStringLiteral("RectF"));
    EXPECT_EQ(printed(block[0], "value"), QStringLiteral("new RectF(0f, 0f, 120f, 40f)"));
    // The cached frame comes from the size of the image, so it starts at the origin whatever
    // offset the canvas has.
    EXPECT_TRUE(DGTree::equal(resizingChild(block[0], "value"), ruleTree(QStringLiteral("RectangleFromSize{size: Size{width: 120, height: 40}}"))));
    EXPECT_EQ(printed(block[1], "identifier"), QStringLiteral("resizedFrame"));
    EXPECT_EQ(printed(block[1], "value"), QStringLiteral("new RectF()"));
    // In Java this copies a reference, not the rectangle: the local and the cache field are the
    // same RectF. The statement after it thus works on the cached object, and the drawing needs no
    // new rectangle for it on each call.
    EXPECT_EQ(run.print(block[2]), QStringLiteral("RectF resizedFrame = CacheForCanvas1.resizedFrame;\n"));
    EXPECT_EQ(run.print(block[3]), QStringLiteral("Style.resizingBehaviorApply(resizing, CacheForCanvas1.originalFrame, targetFrame, resizedFrame);\n"));
    // The move to the frame's corner comes before the scale. With Android canvas calls in that
    // order the corner itself is not scaled, only the drawing placed there.
    EXPECT_TRUE(DGTree::equal(resizingChild(block[4], "offset"), ruleTree(QStringLiteral("AccessOrigin{expression: \"resizedFrame\"}"))))
        << resizingText(block[4]);
    const DGTree* scale = resizingChild(block[5], "scale");
    // Dividing by the canvas's own size makes the drawing fill resizedFrame. For a frame of 240 by
    // 80 the factors are 240 / 120 = 2 and 80 / 40 = 2, so the drawing's far corner (120, 40)
    // lands 240 right of and 80 below the frame's corner. The two factors are separate, so a frame
    // of another shape stretches the drawing.
    EXPECT_EQ(printed(scale, "horizontal"), QStringLiteral("resizedFrame.width() / 120f"));
    EXPECT_EQ(printed(scale, "vertical"), QStringLiteral("resizedFrame.height() / 40f"));
    EXPECT_EQ(run.print(block[8]), QStringLiteral("// Star\ndraw();\n\n"));

    // No graphics: the whole block still, "Empty." between its blank lines.
    canvas.graphics = QStringLiteral("[]");
    const DGTreeRef empty = resizingOwnRun().compose(
        ruleTree(QStringLiteral("MainDrawingMethodImplementation{wantsResizing: true, canvas: %1}").arg(canvas.tree())));
    const std::vector<const DGTree*> emptyOuter = resizingItems(resizingChild(resizingChild(empty, "canvas"), "graphics"));
    ASSERT_EQ(emptyOuter.size(), 2u) << resizingText(empty);
    const std::vector<const DGTree*> emptyBlock = resizingItems(resizingChild(emptyOuter[1], "content"));
    // The count is the same as with graphics. Only item 8 differs, so the transforms and blank
    // lines do not depend on whether there is anything to draw.
    ASSERT_EQ(emptyBlock.size(), 10u) << resizingText(empty);
    EXPECT_EQ(resizingType(emptyBlock[7]), QStringLiteral("BlankLine"));
    EXPECT_EQ(resizingType(emptyBlock[9]), QStringLiteral("BlankLine"));
    EXPECT_EQ(run.print(emptyBlock[8]), QStringLiteral("// Empty.\n"));

    // An offset on the canvas tree is the third move.
    canvas.extra = QStringLiteral(", offset: Point{x: 3, y: 4}");
    const DGTreeRef offset = resizingOwnRun().compose(
        ruleTree(QStringLiteral("MainDrawingMethodImplementation{wantsResizing: true, canvas: %1}").arg(canvas.tree())));
    const std::vector<const DGTree*> offsetOuter = resizingItems(resizingChild(resizingChild(offset, "canvas"), "graphics"));
    ASSERT_EQ(offsetOuter.size(), 2u);
    const std::vector<const DGTree*> offsetBlock = resizingItems(resizingChild(offsetOuter[1], "content"));
    // Only item 6 is read here, so seven items are enough for the check below.
    ASSERT_GE(offsetBlock.size(), 7u);
    EXPECT_TRUE(DGTree::equal(offsetBlock[6], ruleTree(QStringLiteral("ApplyTransform{doNotModifyCurrentTransformation: true, offset: Point{x: 3, y: 4}}"))))
        << resizingText(offsetBlock[6]);

    // A canvas that does not resize keeps its body.
    canvas.extra.clear();
    // The graphics are still the empty list set above. The expected body holds the very same
    // canvas, so with the flag off nothing may be moved, wrapped or left out, and no "Empty." is
    // added by this module.
    const DGTreeRef plain = resizingOwnRun().compose(
        ruleTree(QStringLiteral("MainDrawingMethodImplementation{wantsResizing: false, canvas: %1}").arg(canvas.tree())));
    EXPECT_TRUE(DGTree::equal(plain, ruleTree(QStringLiteral("DrawingMethodImplementation{canvas: %1}").arg(canvas.tree())))) << resizingText(plain);
}

TEST(DGModuleMethodsResizingJava, TheMainMethodPrintedWhole)
{
    // Locals first, then the block; no shadow scale is declared.
    ResizingCanvas canvas;
    // With no parameters of its own, the head ends directly after the behaviour, which keeps the
    // expected first line short.
    canvas.arguments.clear();
    canvas.extra = QStringLiteral(", isScalable: true");
    // The local is put in by replacing the text "LocalItems{}" in the canvas. If ResizingCanvas
    // writes its locals differently, the replacement finds nothing and the check for "float half =
    // 60f;" fails. This is also the case with isPrivate true, hence "private static" in the head.
    const QString text = resizingWholeRun().print(ruleTree(QStringLiteral("Method{interface: MainDrawingMethodInterface{wantsResizing: true, isInstance: false, isPrivate: true, canvas: %1}, "
                                                                         "implementation: MainDrawingMethodImplementation{wantsResizing: true, canvas: %1}}")
                                                              .arg(canvas.tree().replace(QStringLiteral("LocalItems{}"),
                                                                                         QStringLiteral("LocalItems{variables: [LibraryVariable{identifier: \"half\", type: Type{identifier: 2}, value: 60}]}")))));
    // Searching for single lines instead of comparing the whole text leaves room for what other
    // modules print in between. The last entry includes the closing brace, so the restore has to
    // be the final statement of the method.
    for (const char* line : {"private static void drawCanvas1(Canvas canvas, RectF targetFrame, ResizingBehavior resizing) {\n",
                             "    float half = 60f;\n", "    // Resize to Target Frame\n",
                             "    RectF resizedFrame = CacheForCanvas1.resizedFrame;\n",
                             "    Style.resizingBehaviorApply(resizing, CacheForCanvas1.originalFrame, targetFrame, resizedFrame);\n",
                             "    canvas.save();\n", "    // Star\n    draw();\n", "    canvas.restore();\n}\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\nin:\n" << text.toStdString();
    // The search gives -1 for a text that is absent, so this comparison counts on the loop above
    // having found both lines.
    EXPECT_LT(text.indexOf(QStringLiteral("float half")), text.indexOf(QStringLiteral("Resize to Target Frame"))) << text.toStdString();
    // The "Star" section holds no shadow in two forms, so the scale variable would have no reader
    // and must not be declared.
    EXPECT_FALSE(text.contains(QStringLiteral("resizedShadowScale"))) << text.toStdString();
}

// ---- shadows in two forms ----------------------------------------------------------------

TEST(DGModuleMethodsResizingJava, ResizedShadowScaleOnlyWhereATwoFormShadowIs)
{
    const ModuleRun own = resizingOwnRun();
    // The scope disappears and its content takes its place as a sequence. That is why the expected
    // tree has a list within a list.
    const DGTreeRef plain = own.compose(ruleTree(QStringLiteral("[ResizedShadowScaleScope{width: 120, height: 40, content: [BlankLine{}, \"x\", BlankLine{}]}]")));
    EXPECT_TRUE(DGTree::equal(plain, ruleTree(QStringLiteral("[[BlankLine{}, \"x\", BlankLine{}]]")))) << resizingText(plain);

    const DGTreeRef shadowed = own.compose(ruleTree(QStringLiteral(
        "ResizedShadowScaleScope{width: 120, height: 40, content: [\"x\", AlternateApplyShadowForResizableMethod{original: \"o\", scaled: \"s\"}]}")));
    const std::vector<const DGTree*> items = resizingItems(shadowed);
    ASSERT_EQ(items.size(), 2u) << resizingText(shadowed);
    // The scale is the smaller of the two ratios, with the divisors taken from the scope's width
    // and height. For a resizedFrame of 240 by 40 the ratios are 240 / 120 = 2 and 40 / 40 = 1, so
    // the shadow scale is 1. The declaration has to come before the content that uses it.
    EXPECT_TRUE(DGTree::equal(items[0], ruleTree(QStringLiteral(
        "Declaration{type: TypeNumber{}, identifier: \"resizedShadowScale\", value: Minimum{"
        "first: Divide{left: AccessRectangleWidth{expression: \"resizedFrame\"}, right: 120}, "
        "second: Divide{left: AccessRectangleHeight{expression: \"resizedFrame\"}, right: 40}}}"))))
        << resizingText(items[0]);
    // The content is wrapped so that its shadows are to take the scaled form. This module alone
    // leaves the wrapper in the tree, so only its type is checked.
    EXPECT_EQ(resizingType(items[1]), QStringLiteral("ResolveAlternateShadowAsScaled"));

    // A two-form shadow left for unparsing prints its plain form.
    const ModuleRun run = resizingFullRun();
    // Outside such a scope no resizedShadowScale exists, so the scaled form would name an
    // undeclared variable. The fallback to the original form is what keeps the Java valid.
    EXPECT_EQ(run.print(ruleTree(QStringLiteral(
                  "Statement{content: AlternateApplyShadowForResizableMethod{original: \"plain()\", scaled: \"scaled()\"}}"))),
              QStringLiteral("plain();\n"));
}

// ---- a symbol's call of a resizable canvas --------------------------------------------------

TEST(DGModuleMethodsResizingJava, ScalableArgumentsPutTheFrameAndBehaviourFirst)
{
    // The sequences module joins the run because ScalableArguments yields a list that must be
    // merged into the surrounding arguments; without it the cases would have to be compared as
    // unmerged lists.
    const ModuleRun own = ModuleRun::withModules({QStringLiteral("DGModule_Methods_Resizing_Java"), QStringLiteral("DGModule_General_Sequences")}, {},
                                                 javaTestConfiguration());
    const char* const frame = "MethodArgument{name: \"frame\", value: \"s1TargetRect\"}, MethodArgument{name: \"resizing\", value: B{}}";
    const char* const own2 = "MethodArgument{identifier: \"w\", value: 2}";
    // A missing isScalable counts as false, and missing arguments count as none. The frame and the
    // behaviour therefore appear only where the flag is true, even though every case supplies
    // both.
    const struct {
        const char* what;
        const char* keys;
        QString composed;
    } cases[] = {
        {"scalable", "isScalable: true, arguments: [" "MethodArgument{identifier: \"w\", value: 2}" "]", QStringLiteral("[%1, %2]").arg(QString::fromUtf8(frame), QString::fromUtf8(own2))},
        {"scalable, no arguments", "isScalable: true", QStringLiteral("[%1]").arg(QString::fromUtf8(frame))},
        {"not scalable", "isScalable: false, arguments: [" "MethodArgument{identifier: \"w\", value: 2}" "]", QStringLiteral("[%1]").arg(QString::fromUtf8(own2))},
        {"no flag", "arguments: [" "MethodArgument{identifier: \"w\", value: 2}" "]", QStringLiteral("[%1]").arg(QString::fromUtf8(own2))},
        {"no flag, no arguments", "", QStringLiteral("[]")},
    };
    for (const auto& c : cases) {
        const QString keys = QString::fromUtf8(c.keys);
        // The leading empty list takes the place of the canvas and context arguments and adds
        // nothing to the result. B{} is a node no rule knows, so finding it again in the result
        // shows that the behaviour is passed through untouched.
        const DGTreeRef composed = own.compose(ruleTree(QStringLiteral("ConcatenateSequences{sequences: [[], ScalableArguments{frame: \"s1TargetRect\", behavior: B{}%1}]}")
                                                            .arg(keys.isEmpty() ? QString() : QStringLiteral(", ") + keys)));
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(c.composed))) << c.what << "\n" << resizingText(composed);
    }

    // As the Java call: the frame and Stretch between the leading
    // arguments and the canvas's own.
    EXPECT_EQ(resizingFullRun().print(ruleTree(QStringLiteral(
                  "CallCanvas{identifier: \"badge\", arguments: ConcatenateSequences{sequences: ["
                  "DefaultDrawingMethodArguments{canvas: ReferencedCanvas{identifier: \"badge\", hasTextOrImage: true}}, "
                  "ScalableArguments{isScalable: true, frame: \"s1TargetRect\", behavior: ResizingBehaviorStretch{}, arguments: [" "MethodArgument{identifier: \"w\", value: 2}" "]}]}}"))),
              QStringLiteral("Style.drawBadge(canvas, context, s1TargetRect, ResizingBehavior.Stretch, 2f);\n"));
}

// ---- which canvases of a document resize ---------------------------------------------------

// A style-class document: the host draws a symbol of a canvas at scaling
// 0 with a text, and one of a canvas at scaling 1 with a symbol frame.
class DGModuleMethodsResizingJavaDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the first conversion in the tests, which goes through the registered
        // converters.
        DGRegisterModelConverters();
        document = DLDocument::document();
        document->setOperatingSystem(DLDocument::TargetAndroidJava);
        // A new document already has a canvas, and the first one becomes the host. The two others
        // are added to the first desk.
        host = document->allCanvases().front();
        host->setIdentifier(QStringLiteral("host"));
        host->setUsage(1);
        provider = document->desks().front()->addCanvasWithSize(platform::Size(100, 50), platform::Point(400, 0));
        provider->setIdentifier(QStringLiteral("provider"));
        provider->setUsage(1);
        provider->setScaling(0);
        // The text is what should make the converted canvas need a context, and so put the context
        // in the head and in the call.
        auto label = DLGraphic::graphicWithCanvas<DLRectangle>(provider);
        label->setText(QStringLiteral("Hi"));
        provider->rootGroup()->addGraphic(label);
        framed = document->desks().front()->addCanvasWithSize(platform::Size(80, 40), platform::Point(0, 400));
        framed->setIdentifier(QStringLiteral("framed"));
        framed->setUsage(1);
        framed->setScaling(1);
        // This graphic makes the canvas one with a symbol frame, which the test confirms with
        // hasSymbolFrame before it relies on it.
        auto frame = DLGraphic::graphicWithCanvas<DLFrame>(framed);
        frame->setWidth(30);
        frame->setHeight(20);
        framed->rootGroup()->addGraphic(frame);
        // The order of this list fixes the indices in symbols: 0 draws provider and 1 draws
        // framed.
        for (const auto& drawn : {provider, framed}) {
            auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(host);
            host->rootGroup()->addGraphic(symbol);
            symbol->setWidth(40);
            symbol->setHeight(30);
            symbol->setSymbolProviderID(drawn->symbolProviderID());
            symbols.push_back(symbol);
            // Done after the host's symbol refers to the canvas, so that an answer kept from
            // before, when nothing drew it, is not used when the test asks whether it serves as a
            // symbol.
            drawn->invalidateSymbolCache();
        }
    }

    // The main head the style class asks for, its flag the tree's own.
    QString mainHead(const std::shared_ptr<DLCanvas>& canvas)
    {
        // The tree has to stay alive while isScalable, a pointer into it, is in use.
        const DGTreeRef tree = DGConversionCache::convert(canvas);
        // The flag is read from the converted canvas instead of being chosen by the test, so the
        // printed head shows what the conversion decided about resizing.
        const DGTree* isScalable = resizingChild(tree, "isScalable");
        EXPECT_TRUE(isScalable);
        // No isPrivate is given, which is why the expected heads begin with "static" and have no
        // access word. Only the head is printed, so there is no brace or body after it.
        const DGTreeRef head = DGNode::createWithChildren(DGNode_classForType(u"MainDrawingMethodInterface"),
                                                          {{DGKey("wantsResizing"), DGTreeRef::retain(isScalable)},
                                                           {DGKey("isInstance"), DGBooleanWithBool(false)},
                                                           {DGKey("canvas"), tree}});
        return resizingWholeRun().print(head);
    }
    // A symbol's call of its canvas, its rectangles as a method body
    // prints them.
    QString symbolCall(const std::shared_ptr<DLSymbol>& symbol)
    {
        // The wrapper asks for rectangles in their Java form, which a method body would otherwise
        // do; without a method around it, the call is printed unindented.
        const DGTreeRef body = DGNode::createWithChildren(DGNode_classForType(u"ConvertRectangleToJavaRectangle"),
                                                          {{DGKey("content"), DGConversionCache::convert(symbol)}});
        const QString text = resizingWholeRun().print(body);
        // A symbol prints more than its call, such as the rectangle declared for it. The call is
        // the first line that begins with the class name.
        for (const QString& line : text.split(u'\n'))
            if (line.startsWith(u"Style."))
                return line;
        // Reports the whole text and returns an empty string, so the caller's prefix checks fail
        // as well instead of reading something that is not there.
        ADD_FAILURE() << "no call in\n" << text.toStdString();
        return QString();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> host, provider, framed;
    // In the order of the loop in SetUp, matching provider and framed.
    std::vector<std::shared_ptr<DLSymbol>> symbols;
};

TEST_F(DGModuleMethodsResizingJavaDocument, ASymbolFrameNeverResizesADrawnSymbolDoes)
{
    // Both conditions are stopping checks, because the expected heads mean nothing if the document
    // does not have the setup the test is about.
    ASSERT_TRUE(framed->hasSymbolFrame());
    ASSERT_TRUE(provider->isUsedAsSymbolInGeneratedLooksmithCode());
    // Scaling 0, drawn as a symbol in the style class: resizes; its text
    // makes the context second.
    EXPECT_EQ(mainHead(provider), QStringLiteral("static void drawProvider(Canvas canvas, Context context, RectF targetFrame, ResizingBehavior resizing)"));
    const QString call = symbolCall(symbols[0]);
    EXPECT_TRUE(call.startsWith(QStringLiteral("Style.drawProvider(canvas, context, "))) << call.toStdString();
    // Only the end of the rectangle's name is compared, as the part before "TargetRect" comes from
    // the symbol. A drawn symbol asks for Stretch, unlike the auxiliary method, which asks for
    // AspectFit.
    EXPECT_TRUE(call.endsWith(QStringLiteral("TargetRect, ResizingBehavior.Stretch);"))) << call.toStdString();

    // A symbol frame: no resizing parameters even at scaling 1 and drawn as
    // a symbol; the symbol passes its frame instead.
    const QString head = mainHead(framed);
    // The head still has a RectF parameter, but it is the symbol frame's own and not the target
    // frame, so the name is checked separately on the next line.
    EXPECT_TRUE(head.startsWith(QStringLiteral("static void drawFramed(Canvas canvas, RectF "))) << head.toStdString();
    EXPECT_FALSE(head.contains(QStringLiteral("targetFrame"))) << head.toStdString();
    const QString framedCall = symbolCall(symbols[1]);
    EXPECT_TRUE(framedCall.startsWith(QStringLiteral("Style.drawFramed(canvas, new RectF("))) << framedCall.toStdString();
    EXPECT_FALSE(framedCall.contains(QStringLiteral("ResizingBehavior"))) << framedCall.toStdString();
}

} // namespace
