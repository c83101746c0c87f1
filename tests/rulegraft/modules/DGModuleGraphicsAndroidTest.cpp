// The Android graphics-call modules: which configurations load the nine,
// the drawing context, path calls and transformation tracking as the Java
// of canvas1's drawing method (the cases are shared with the Java check,
// which compiles them), the path statements the rectangle rule leaves
// alone, and what no longer remains of the tracking's markers.
#include "rulegraft/modules/AndroidGraphicsCases.h"
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGContainers.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Class name to display name. The keys are compared with className() character for character, so
// their spelling has to follow the module classes exactly. A module added to or dropped from the
// Android graphics set needs its row changed here.
const std::map<QString, QString> kGraphicsModules = {
    {QStringLiteral("DGModule_Context_Android"), QStringLiteral("Context: Android")},
    {QStringLiteral("DGModule_Paths_Android"), QStringLiteral("Paths: Android")},
    {QStringLiteral("DGModule_Transforms_Android"), QStringLiteral("Transforms: Android")},
    {QStringLiteral("DGModule_Colors_Android"), QStringLiteral("Colors: Android")},
    {QStringLiteral("DGModule_Colors_Derivation_Andrioid"), QStringLiteral("Colors: Derivation Android")},
    {QStringLiteral("DGModule_Blending_Android"), QStringLiteral("Blending: Android")},
    {QStringLiteral("DGModule_Gradients_Android"), QStringLiteral("Gradients: Android")},
    {QStringLiteral("DGModule_Shadows_Android"), QStringLiteral("Shadows: Android")},
    {QStringLiteral("DGModule_Images_Android"), QStringLiteral("Images: Android")},
};

// Accepts null because composing can yield no tree at all, as the declaration checks further down
// expect; the failure message then reads "(none)" instead of dereferencing nothing.
std::string graphicsText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Counts the nodes of one type in the whole tree by recursion. A null child or a leaf that is
// neither sequence nor node adds zero.
std::size_t graphicsCount(const DGTree* tree, QStringView type)
{
    if (!tree)
        return 0;
    std::size_t count = 0;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            count += graphicsCount(element, type);
    } else if (const DGNode* node = tree->asNode()) {
        // A match does not end the descent: a node of the type nested inside another of the same
        // type is counted as well. An expected count of 0 therefore means the type occurs nowhere
        // in the tree.
        count += node->type() == type ? 1 : 0;
        for (const auto& pair : *node)
            count += graphicsCount(pair.child, type);
    }
    return count;
}

// Tries the ten single-bit targets from 1 to 512. Only 256 may load the nine modules, and it must
// load all of them under the expected names.
TEST(DGModuleGraphicsAndroid, TheNineLoadForAndroidJavaOnly)
{
    for (std::uint64_t target = 1; target <= 512; target *= 2) {
        std::map<QString, QString> loaded;
        // Other modules loaded for the target are ignored; only those listed in kGraphicsModules
        // enter the map.
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            if (kGraphicsModules.count(module->className()))
                loaded[module->className()] = module->name();
        // Map equality catches a missing module as well as a changed display name. In the other
        // branch the message is evaluated only on failure, when the map has an entry, so reading
        // begin() there is valid.
        if (target == 256)
            EXPECT_EQ(loaded, kGraphicsModules);
        else
            EXPECT_TRUE(loaded.empty()) << "target " << target << " loads " << loaded.begin()->first.toStdString();
    }
}

TEST(DGModuleGraphicsAndroid, StatementsBecomeAndroidGraphicsCalls)
{
    // The cases come from a shared header, so a case added there is picked up here without any
    // change to this loop.
    for (const AndroidGraphicsCase& c : androidGraphicsCases()) {
        QString error;
        const QString text = androidGraphicsCode(c.body, &error);
        // Fatal, since comparing an empty text would only bury the actual error under a mismatch.
        // It also ends the loop, so later cases are not reported in that run.
        ASSERT_FALSE(text.isEmpty()) << c.name << ": " << error.toStdString();
        const QString mismatch = androidGraphicsMismatch(c, text);
        EXPECT_TRUE(mismatch.isEmpty()) << c.name << "\n" << mismatch.toStdString() << "\nin:\n" << text.toStdString();
        // No node is left for the printer: every statement became code.
        EXPECT_FALSE(QString(text).remove(QStringLiteral("Stack<Matrix>")).contains(u'<')) << c.name << "\n" << text.toStdString();
    }
}

TEST(DGModuleGraphicsAndroid, RectanglesWaitForTheirFinalExpression)
{
    // Only the path module is loaded, so nothing else can resolve a rectangle expression first.
    // What stays unchanged here was left alone by the path rules themselves.
    const ModuleRun paths = ModuleRun::withModules({QStringLiteral("DGModule_Paths_Android")}, {}, javaTestConfiguration());
    for (const char* statement : {
             R"x(PathAddRect{path: "p", rectangleIdentifier: "r", rectangleExpression: ShapePathBoundingRectangleExpression{}})x",
             R"x(PathAddRect{path: "p", rectangleIdentifier: "r", rectangleExpression: MakeAutoresizingBounds{rectangle: Rectangle{x: 0, y: 0, width: 1, height: 1}}})x",
             R"x(PathAddRect{path: "p", rectangleExpression: Rectangle{x: 0, y: 0, width: 1, height: 1}})x",
             R"x(PathMoveTo{path: "p", point: Point{x: 1}})x",
             R"x(SetPathEvenOddFill{pathIdentifier: "p"})x",
         }) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(statement));
        const DGTreeRef composed = paths.compose(tree);
        // Composing must return an equal tree. The statements cover rectangle expressions that are
        // not yet a plain Rectangle, and nodes lacking a child: a rectangle without its
        // identifier, a point without y, a fill statement with the path alone.
        EXPECT_TRUE(DGTree::equal(composed, tree)) << statement << "\n" << graphicsText(composed);
    }
    // A NaN width is not a whole number: the rectangle is traced.
    const DGTreeRef nan = ruleTree(QStringLiteral(R"x(PathAddRect{path: "p", rectangleIdentifier: "r", rectangleExpression: Rectangle{x: 0, y: 0, width: 1, height: 1}})x"));
    const DGNode* node = nan->asNode();
    ASSERT_TRUE(node);
    // Built by hand to put NaN into the width; the other three values repeat the parsed tree, so
    // the width alone decides the outcome.
    const DGTreeRef rectangle = DGNode::createWithChildren(u"Rectangle", {{u"x", DGNumber::initWithReal(0)},
                                                                          {u"y", DGNumber::initWithReal(0)},
                                                                          {u"width", DGNumber::initWithReal(std::nan(""))},
                                                                          {u"height", DGNumber::initWithReal(1)}});
    // The path and identifier are taken from the parsed tree with a reference of their own, so
    // both trees can hold them.
    const DGTreeRef withNaN = DGNode::createWithChildren(u"PathAddRect", {{u"path", DGTreeRef::retain(node->child(DGKey("path")))},
                                                                          {u"rectangleIdentifier", DGTreeRef::retain(node->child(DGKey("rectangleIdentifier")))},
                                                                          {u"rectangleExpression", rectangle}});
    const DGTreeRef traced = paths.compose(withNaN);
    // The traced form is recognised by its shape: five statements at any depth and no EnumValue.
    EXPECT_EQ(graphicsCount(traced, u"Statement"), 5u) << graphicsText(traced);
    EXPECT_EQ(graphicsCount(traced, u"EnumValue"), 0u) << graphicsText(traced);
}

TEST(DGModuleGraphicsAndroid, TrackingDecisionAndMarkers)
{
    // The offset's three elements in their order, composed alone.
    const ModuleRun transforms = ModuleRun::withModules({QStringLiteral("DGModule_Transforms_Android")}, {}, javaTestConfiguration());
    // With this module alone, the Point stays wrapped in AccessX and AccessY, so the expected tree
    // shows exactly what the transform rule produces.
    const DGTreeRef offset = transforms.compose(ruleTree(QStringLiteral("ApplyTransform{offset: Point{x: 5, y: 7}}")));
    // Order matters: first the canvas call, then the change marker, then the same translation
    // applied to the top of the tracked stack. The last two sit in a nested sequence, and the
    // comparison is sensitive to that nesting too.
    const DGTreeRef expected = ruleTree(QStringLiteral(
        "[Statement{content: CallMethod{receiver: DrawingContext{}, name: \"translate\", arguments: [AccessX{expression: Point{x: 5, y: 7}}, "
        "AccessY{expression: Point{x: 5, y: 7}}]}}, [CurrentTransformationWasChanged{}, Statement{content: CallMethod{receiver: "
        "CallMethod{receiver: CurrentTransformation{}, name: \"peek\", arguments: []}, name: \"postTranslate\", arguments: [AccessX{expression: "
        "Point{x: 5, y: 7}}, AccessY{expression: Point{x: 5, y: 7}}]}}]]"));
    EXPECT_TRUE(DGTree::equal(offset, expected)) << graphicsText(offset);

    // The inverse alone does not make a body use the tracking; an
    // Offset node at (0, 0) still moves the canvas; no marker, push, pop or
    // transformation statement survives the unparsing phase.
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    const struct {
        const char* body;
        // Whether the printed body concatenates the tracked matrix onto the canvas. The third body
        // shows that ApplyCurrentTransformation alone is not sufficient, and the second that one
        // inside a nested drawing state is found.
        bool uses;
    } bodies[] = {
        {"[ApplyTransform{rotation: 30}, ApplyInvertedCurrentTransformation{}]", false},
        {"[ApplyTransform{offset: Offset{x: 0, y: 0}}, NestedDrawingState{content: ApplyCurrentTransformation{}}]", true},
        {"[ApplyTransform{scale: \"s\"}, ApplyCurrentTransformation{}]", false},
    };
    for (const auto& b : bodies) {
        // The wrapper is what asks for the decision about tracking; each body is placed inside it
        // as its content.
        const DGTreeRef body = ruleTree(QStringLiteral("UseCurrentTransformationsIfNeeded{content: %1}").arg(QString::fromUtf8(b.body)));
        const DGTreeRef composed = run.compose(body);
        // Markers are checked only after unparsing, the phase that has to clear them; finding them
        // in the composed tree would be no failure.
        const DGTreeRef unparsed = run.unparse(composed);
        for (const char* type : {"CurrentTransformationWasChanged", "ApplyTransform", "PushCurrentTransformation", "PopCurrentTransformation",
                                 "ApplyCurrentTransformation", "ApplyInvertedCurrentTransformation", "UseCurrentTransformations",
                                 "DoNotUseCurrentTransformations"})
            EXPECT_EQ(graphicsCount(unparsed, QString::fromUtf8(type)), 0u) << b.body << ": " << type << "\n" << graphicsText(unparsed);
        // Printing starts again from the original body, not from the unparsed tree above, so the
        // text check covers the whole path from request to Java.
        const QString printed = run.print(body);
        EXPECT_EQ(printed.contains(QStringLiteral("canvas.concat(currentTransformation.peek());")), b.uses) << b.body << "\n" << printed.toStdString();
        // Holds for the first body as well, which explicitly asks for the inverse.
        EXPECT_FALSE(printed.contains(QStringLiteral("invertedCurrentTransformation"))) << b.body << "\n" << printed.toStdString();
    }
    // Here the statement stands without the wrapper, and the canvas call is still expected.
    EXPECT_TRUE(run.print(ruleTree(QStringLiteral("ApplyTransform{offset: Offset{x: 0, y: 0}}"))).contains(QStringLiteral("canvas.translate(0f, 0f);")));

    // The declaration: removed without a search tree or a marker in it.
    for (const char* declaration : {"CurrentTransformationDeclaration{}", "CurrentTransformationDeclaration{searchTree: [ApplyCurrentTransformation{}]}"})
        EXPECT_EQ(run.compose(ruleTree(QString::fromUtf8(declaration))), DGTreeRef()) << declaration;
}

TEST(DGModuleGraphicsAndroid, BaseTransformAndCanvasNames)
{
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    // The requests are bare expressions, so the expected texts carry no semicolon. Path bounds
    // come out as a field read on the path's identifier, not as a method call.
    expectPrinted(run, {
        {"the canvas", R"x(CallMethod{receiver: DrawingContext{}, name: "save", arguments: []})x", "canvas.save()"},
        {"the base transform", R"x(CallMethod{receiver: DrawingBaseTransform{}, name: "reset", arguments: []})x", "baseTransform.reset()"},
        {"path bounds", R"x(PathGetBounds{path: "p"})x", "p.bounds"},
    });
}

} // namespace
