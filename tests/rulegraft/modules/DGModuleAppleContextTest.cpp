// Context: CGContext and Other: UIKit: the context declaration (none, one
// for several uses), saved and restored graphics state, the clipping
// rectangle, the rectangular fill, the flip of an upward canvas and the
// image contexts printed in both languages; under AppKit what UIKit would
// have written reaches the printer, which reports it.
#include "AppleFrameworkRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace appleframework;

TEST(DGModuleAppleContext, PrintedForms)
{
    expectPrintedInBoth({
        {"the declaration", "DrawingContextDeclaration()", "CGContextRef context = UIGraphicsGetCurrentContext();\n",
         "let context = UIGraphicsGetCurrentContext()!\n"},
        {"a declaration for code that uses the context twice",
         R"(DrawingContextConditionedDeclaration(searchTree: [ClippingRectangle(), ApplyRectangularFill(rectangle: "rect")]))",
         "CGContextRef context = UIGraphicsGetCurrentContext();\n", "let context = UIGraphicsGetCurrentContext()!\n"},
        {"a nested drawing state", R"(NestedDrawingState(content: [Statement(content: "s")]))",
         "CGContextSaveGState(context);\ns;\nCGContextRestoreGState(context);\n", "context.saveGState()\ns\ncontext.restoreGState()\n"},
        {"the clipping rectangle", "ClippingRectangle()", "CGContextGetClipBoundingBox(context)", "context.boundingBoxOfClipPath"},
        {"a rectangular fill", R"(ApplyRectangularFill(rectangle: "rect"))", "CGContextFillRect(context, rect);\n",
         "context.fill(rect)\n"},
        {"an upward canvas flipped", R"(FlipContext(isDownwards: false, height: "height"))",
         "CGContextTranslateCTM(context, 0, height);\nCGContextScaleCTM(context, 1, -1);\n",
         "context.translateBy(x: 0, y: height)\ncontext.scaleBy(x: 1, y: -1)\n"},
        {"an image context", R"(ImageContext(size: "size", content: [Statement(content: "s")]))",
         "UIGraphicsBeginImageContextWithOptions(size, NO, 0);\ns;\nUIGraphicsEndImageContext();\n",
         "UIGraphicsBeginImageContextWithOptions(size, false, 0)\ns\nUIGraphicsEndImageContext()\n"},
        {"the image of the context", "ImageFromContext()", "UIGraphicsGetImageFromCurrentImageContext()",
         "UIGraphicsGetImageFromCurrentImageContext()!"},
        {"the framework", "UserInterfaceFramework()", "UIKit", "UIKit"},
        {"the context's type", "TypeDrawingContext()", "CGContextRef", "CGContext"},
    });
}

TEST(DGModuleAppleContext, ComposedEdges)
{
    expectComposed(frameworkModulesRun(), {
        // The declaration only where the composed code uses the context.
        {"no search tree", "DrawingContextConditionedDeclaration()", ""},
        {"code without the context", R"(DrawingContextConditionedDeclaration(searchTree: [Statement(content: "s")]))", ""},
        {"code with the context", R"(DrawingContextConditionedDeclaration(searchTree: ClippingRectangle()))",
         "Declaration(type: TypeDrawingContext(), identifier: DrawingContext(), value: UnwrapOptional(value: CallFunction(name: \"UIGraphicsGetCurrentContext\", arguments: [])))"},
        // No empty save and restore pair.
        {"no content", "NestedDrawingState()", ""},
        {"an empty content", "NestedDrawingState(content: [])", ""},
        {"a content of empty sequences", "NestedDrawingState(content: [[], []])", ""},
        {"a canvas drawn downwards", R"(FlipContext(isDownwards: true, height: "h"))", ""},
        // Not rewritten without one of its children.
        {"a flip without isDownwards", R"(FlipContext(height: "h"))", R"(FlipContext(height: "h"))"},
        {"a flip without height", "FlipContext(isDownwards: false)", "FlipContext(isDownwards: false)"},
        {"a fill without its rectangle", "ApplyRectangularFill()", "ApplyRectangularFill()"},
    });
}

TEST(DGModuleAppleContext, NestedStateInNestedState)
{
    expectPrintedInBoth({
        {"two levels", R"(NestedDrawingState(content: [Statement(content: "a"), NestedDrawingState(content: [Statement(content: "b")]), NestedDrawingState()]))",
         "CGContextSaveGState(context);\na;\nCGContextSaveGState(context);\nb;\nCGContextRestoreGState(context);\nCGContextRestoreGState(context);\n",
         "context.saveGState()\na\ncontext.saveGState()\nb\ncontext.restoreGState()\ncontext.restoreGState()\n"},
    });
}

// Under AppKit only the Core Graphics module loads: UIKit's current
// context, image contexts and framework name stay as they are and the
// printer reports each, printing nothing in its place.
TEST(DGModuleAppleContext, AppKitLeavesTheUIKitNodesToThePrinter)
{
    const ModuleRun appKit = run(Language::ObjectiveC, DGConfiguration::FrameworkAppKit);
    const struct {
        const char* input;
        const char* printed;
        const char* reported;
    } cases[] = {
        {"DrawingContextDeclaration()", "CGContextRef context = ;\n", "DrawingContextGetCurrent"},
        {R"(ImageContext(size: "size", content: [Statement(content: "s")]))", "", "ImageContext"},
        {"ImageFromContext()", "", "ImageFromContext"},
        {"UserInterfaceFramework()", "", "UserInterfaceFramework"},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        EXPECT_EQ(appKit.print(ruleTree(QString::fromUtf8(c.input))).toStdString(), c.printed) << c.input;
        ASSERT_EQ(log.lines.size(), 1) << c.input;
        EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Unsupported node in printer: %1\n").arg(QLatin1String(c.reported))))
            << log.lines[0].toStdString();
    }
    // The Core Graphics side is AppKit's too.
    EXPECT_EQ(appKit.print(ruleTree(QStringLiteral("ClippingRectangle()"))), QStringLiteral("CGContextGetClipBoundingBox(context)"));
}

} // namespace
