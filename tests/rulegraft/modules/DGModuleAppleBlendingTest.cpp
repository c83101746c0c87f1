// Blending: CGContext: blend modes from the document's number to the
// abstract node and the kCGBlendMode value (the whole table, in both
// directions), the normal mode and unknown numbers dropped, alpha settings
// dropped only for a literal 1, transparency layers with and without a
// rectangle around their own scope, and the table built once however many
// processors load the module at the same moment.
#include "AppleFrameworkRun.h"

#include "rulegraft/DGProcessor.h"
#include "rulegraft/modules/apple_framework/DGBlendModes.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace {

using namespace appleframework;

// Loads the blending module by itself, so results stay in the module's own vocabulary of nodes and
// calls. With no language module present, an Aged name keeps both its legacy and its modern
// spelling.
ModuleRun appleBlendingComposingRun()
{
    return ModuleRun::withModules({QStringLiteral("DGModule_Blending_CGContext")}, {}, configuration(Language::ObjectiveC));
}

TEST(DGModuleAppleBlending, SettingsPrinted)
{
    // The settings that must be dropped are followed by a plain statement s, so success shows as s
    // alone rather than as empty output. The table's numbers run from 0 to 27: 28 is the first
    // beyond it, -1 lies before it and 2.5 falls between two entries. The multiplication by 1
    // keeps its call because only a literal 1 counts as no change.
    expectPrintedInBoth({
        // (XOR, 25, is printed in Objective-C below: the Swift case is the
        // language module's lower-casing of the first letter only.)
        {"a mode by number", "ApplyBlendMode(blendMode: BlendMode(blendMode: 21))",
         "CGContextSetBlendMode(context, kCGBlendModeDestinationOver);\n", "context.setBlendMode(.destinationOver)\n"},
        {"a mode as a node", "ApplyBlendMode(blendMode: BlendModeSourceOut())",
         "CGContextSetBlendMode(context, kCGBlendModeSourceOut);\n", "context.setBlendMode(.sourceOut)\n"},
        {"an alpha", "ApplyAlpha(alpha: 0.5)", "CGContextSetAlpha(context, 0.5);\n", "context.setAlpha(0.5)\n"},
        // Never evaluated: an expression keeps its call whatever it yields.
        {"an alpha expression", R"(ApplyAlpha(alpha: Multiply(left: "opacity", right: 1)))", "CGContextSetAlpha(context, opacity * 1);\n",
         "context.setAlpha(opacity * 1)\n"},
        {"changes nothing",
         R"([ApplyBlendMode(blendMode: BlendMode(blendMode: 0)), ApplyBlendMode(blendMode: BlendMode()), ApplyBlendMode(blendMode: BlendModeNormal()), ApplyBlendMode(), ApplyAlpha(alpha: 1), ApplyAlpha(), Statement(content: "s")])",
         "s;\n", "s\n"},
        // Numbers a document may carry outside the table draw as normal.
        {"unknown numbers",
         R"([ApplyBlendMode(blendMode: BlendMode(blendMode: 28)), ApplyBlendMode(blendMode: BlendMode(blendMode: -1)), ApplyBlendMode(blendMode: BlendMode(blendMode: 2.5)), Statement(content: "s")])",
         "s;\n", "s\n"},
    });
}

TEST(DGModuleAppleBlending, TransparencyLayersPrinted)
{
    // The begin and end calls stand outside the braces, so names declared by the content stay
    // local to the layer. Swift needs do there, as bare braces would be read as a closure. In the
    // last case alpha and blend mode must come before the begin call: Core Graphics resets both
    // inside the layer and applies the earlier values when the finished layer is composited.
    expectPrintedInBoth({
        {"a layer", R"(TransparencyLayer(content: [Statement(content: "s")]))",
         "CGContextBeginTransparencyLayer(context, nil);\n{\n    s;\n}\nCGContextEndTransparencyLayer(context);\n",
         "context.beginTransparencyLayer(auxiliaryInfo: nil)\ndo {\n    s\n}\ncontext.endTransparencyLayer()\n"},
        {"a layer in a rectangle", R"(TransparencyLayer(rectangle: "rect", content: [Statement(content: "s")]))",
         "CGContextBeginTransparencyLayerWithRect(context, rect, nil);\n{\n    s;\n}\nCGContextEndTransparencyLayer(context);\n",
         "context.beginTransparencyLayer(in: rect, auxiliaryInfo: nil)\ndo {\n    s\n}\ncontext.endTransparencyLayer()\n"},
        {"a faded, multiplied layer",
         R"([ApplyAlpha(alpha: 0.5), ApplyBlendMode(blendMode: BlendMode(blendMode: 1)), TransparencyLayer(content: [Statement(content: "s")])])",
         "CGContextSetAlpha(context, 0.5);\nCGContextSetBlendMode(context, kCGBlendModeMultiply);\n"
         "CGContextBeginTransparencyLayer(context, nil);\n{\n    s;\n}\nCGContextEndTransparencyLayer(context);\n",
         "context.setAlpha(0.5)\ncontext.setBlendMode(.multiply)\n"
         "context.beginTransparencyLayer(auxiliaryInfo: nil)\ndo {\n    s\n}\ncontext.endTransparencyLayer()\n"},
    });
}

TEST(DGModuleAppleBlending, ComposedEdges)
{
    // An empty expected string means that composing yields no tree at all. That separates a
    // BlendMode without a number, which disappears, from number 28, which becomes the normal mode.
    // An identifier such as mode or one has no value known here, so the first stays as it is and
    // the second still gets its setAlpha call.
    expectComposed(appleBlendingComposingRun(), {
        {"a layer without content", R"(TransparencyLayer(rectangle: "rect"))", R"(TransparencyLayer(rectangle: "rect"))"},
        {"a layer with an empty content", "TransparencyLayer(content: [])", "TransparencyLayer(content: [])"},
        {"the auxiliary info is null", R"(BeginTransparencyLayer(rectangle: "r"))",
         R"(CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: Aged(legacy: "beginTransparencyLayerWithRect", modern: "beginTransparencyLayer"), arguments: [Argument(name: "in", value: "r"), Argument(name: "auxiliaryInfo", value: null)]))"},
        {"a mode without number", "BlendMode()", ""},
        {"a number past the table", "BlendMode(blendMode: 28)", "BlendModeNormal()"},
        {"a mode that is no number stays", R"(BlendMode(blendMode: "mode"))", R"(BlendMode(blendMode: "mode"))"},
        {"an alpha of 1 as an expression", R"(ApplyAlpha(alpha: "one"))",
         R"([CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: "setAlpha", arguments: [Argument(value: "one")]), EndStatement()])"},
    });
}

// The constants as Core Graphics spells them, in the order of their numbers.
const char* const kAppleBlendModeConstants[] = {
    "kCGBlendModeNormal",         "kCGBlendModeMultiply",       "kCGBlendModeScreen",         "kCGBlendModeOverlay",
    "kCGBlendModeDarken",         "kCGBlendModeLighten",        "kCGBlendModeColorDodge",     "kCGBlendModeColorBurn",
    "kCGBlendModeSoftLight",      "kCGBlendModeHardLight",      "kCGBlendModeDifference",     "kCGBlendModeExclusion",
    "kCGBlendModeHue",            "kCGBlendModeSaturation",     "kCGBlendModeColor",          "kCGBlendModeLuminosity",
    "kCGBlendModeClear",          "kCGBlendModeCopy",           "kCGBlendModeSourceIn",       "kCGBlendModeSourceOut",
    "kCGBlendModeSourceAtop",     "kCGBlendModeDestinationOver", "kCGBlendModeDestinationIn", "kCGBlendModeDestinationOut",
    "kCGBlendModeDestinationAtop", "kCGBlendModeXOR",           "kCGBlendModePlusDarker",     "kCGBlendModePlusLighter",
};

// A constant's position in the array is its number, so a new or moved entry shifts the expectation
// for those after it.
TEST(DGModuleAppleBlending, EveryNumberOneNodeOneValue)
{
    const ModuleRun run = appleBlendingComposingRun();
    // Qualified because the local variable run hides the function of the same name.
    const ModuleRun objectiveC = appleframework::run(Language::ObjectiveC);
    for (int number = 0; number < int(std::size(kAppleBlendModeConstants)); ++number) {
        const std::string constant = kAppleBlendModeConstants[number];
        // Cuts off the 12 characters of the common prefix: entry 21, kCGBlendModeDestinationOver,
        // leaves DestinationOver, so the node must be BlendModeDestinationOver.
        const std::string name = constant.substr(std::string("kCGBlendMode").size());
        const DGTreeRef input = ruleTree(QStringLiteral("BlendMode(blendMode: %1)").arg(number));
        const DGTreeRef node = run.compose(input);
        // Stops the test here, since the next lines dereference the node.
        ASSERT_TRUE(node && node->asNode()) << number;
        EXPECT_EQ(node->asNode()->type().toStdString(), "BlendMode" + name) << number;
        // The number is gone from the node, so its type alone has to lead back to the enum value
        // below.
        EXPECT_EQ(node->asNode()->count(), 0u) << number;
        const DGTreeRef value = run.unparse(node);
        EXPECT_TRUE(DGTree::equal(value, ruleTree(QStringLiteral(R"(EnumValue(enum: "kCGBlendMode", case: "%1"))")
                                                      .arg(QString::fromStdString(name)))))
            << number << ": " << treeText(value);
        // Printed bare, number 0 still gives kCGBlendModeNormal; it is the setting around it that
        // gets dropped.
        EXPECT_EQ(objectiveC.print(input).toStdString(), constant) << number;
    }
}

TEST(DGModuleAppleBlending, TableBuiltOnceAcrossThreads)
{
    // The qualification is needed: the new variable is already in scope in its own initializer and
    // would hide the function.
    const DGConfigurationPtr configuration = appleframework::configuration(Language::Swift);
    // Sized before the threads start, so the elements never move and each thread writes its own
    // without a lock.
    std::vector<DGProcessorPtr> processors(4);
    std::vector<std::thread> threads;
    // The count must equal the number of threads started, or those waiting would never be
    // released.
    std::latch start(std::ptrdiff_t(processors.size()));
    for (DGProcessorPtr& processor : processors) {
        threads.emplace_back([&processor, &configuration, &start] {
            start.arrive_and_wait(); // all four load the module at the same moment
            processor = DGProcessor::processorWithModules(configuration, DGModule::modulesForConfiguration(configuration));
        });
    }
    // Joining comes before the checks so that the threads' writes are visible, and before the
    // locals they hold by reference go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(DGBlendModeTableBuildCount(), 1);
    for (const DGProcessorPtr& processor : processors)
        EXPECT_TRUE(processor);
}

} // namespace
