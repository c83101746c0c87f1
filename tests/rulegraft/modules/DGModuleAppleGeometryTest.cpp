// Geometry: Optimizations (Core Graphics) and Geometry: UIKit: insets in
// their cheapest form (none, per axis, per edge), a point in the base
// space, an autoresized axis by its size and the geometry types, printed in
// both languages; the literal sense of "0" and "equal"; under AppKit the
// four-edge form and its type reach the printer.
#include "AppleFrameworkRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace appleframework;

TEST(DGModuleAppleGeometry, PrintedForms)
{
    expectPrintedInBoth({
        {"insets of 0 and 0", R"(InsetRectangle(rectangle: "rect", insets: Insets(horizontal: 0, vertical: 0)))", "rect", "rect"},
        {"insets of 0 and 5", R"(InsetRectangle(rectangle: "rect", insets: Insets(horizontal: 0, vertical: 5)))",
         "CGRectInset(rect, 0, 5)", "rect.insetBy(dx: 0, dy: 5)"},
        {"four edges 0", R"(InsetRectangle(rectangle: "rect", insets: Insets(top: 0, left: 0, right: 0, bottom: 0)))", "rect", "rect"},
        {"symmetric edges", R"(InsetRectangle(rectangle: "rect", insets: Insets(top: 1, left: 2, right: 2, bottom: 1)))",
         "CGRectInset(rect, 2, 1)", "rect.insetBy(dx: 2, dy: 1)"},
        {"edges given by the same expression", R"(InsetRectangle(rectangle: "rect", insets: Insets(top: "v", left: "h", right: "h", bottom: "v")))",
         "CGRectInset(rect, h, v)", "rect.insetBy(dx: h, dy: v)"},
        {"the four-edge function", R"(InsetRectangle4Axis(rectangle: "rect", insets: "insets"))", "UIEdgeInsetsInsetRect(rect, insets)",
         "UIEdgeInsetsInsetRect(rect, insets)"},
        {"a point in the base space", R"(ConvertPointToBaseSpace(point: "point"))",
         "CGPointApplyAffineTransform(CGContextConvertPointToDeviceSpace(context, point), baseTransform)",
         "context.convertToDeviceSpace(point).applying(baseTransform)"},
        {"an autoresized axis", R"(RectangleAutoresizingDimension(position: "x", dimension: "width", farEdge: "maxX"))", "width", "width"},
        {"the types", "[TypeNumber(), \" \", TypePoint(), \" \", TypeSize(), \" \", TypeRectangle(), \" \", TypeInsets()]",
         "CGFloat CGPoint CGSize CGRect UIEdgeInsets", "CGFloat CGPoint CGSize CGRect UIEdgeInsets"},
    });
}

TEST(DGModuleAppleGeometry, ComposedEdges)
{
    expectComposed(frameworkModulesRun(), {
        // Edges that differ on one axis: the four-edge call with the
        // Insets value as it came.
        {"four different edges", R"(InsetRectangle(rectangle: "rect", insets: Insets(top: 1, left: 2, right: 3, bottom: 4)))",
         R"(CallFunction(name: "UIEdgeInsetsInsetRect", arguments: ["rect", Insets(top: 1, left: 2, right: 3, bottom: 4)]))"},
        {"equal on one axis only", R"(InsetRectangle(rectangle: "rect", insets: Insets(top: 1, left: 2, right: 2, bottom: 4)))",
         R"(CallFunction(name: "UIEdgeInsetsInsetRect", arguments: ["rect", Insets(top: 1, left: 2, right: 2, bottom: 4)]))"},
        // A folded sum of 0 is the number 0 by the time the entry matches.
        {"computed zeros", R"(InsetRectangle(rectangle: "rect", insets: Insets(horizontal: StaticMath(expression: Plus(left: 1, right: -1)), vertical: 0)))",
         R"("rect")"},
        // Equal values written differently are not equal trees.
        {"different expressions of one value", R"(InsetRectangle(rectangle: "rect", insets: Insets(top: 1, left: "a", right: "b", bottom: 1)))",
         R"(CallFunction(name: "UIEdgeInsetsInsetRect", arguments: ["rect", Insets(top: 1, left: "a", right: "b", bottom: 1)]))"},
        // Neither complete form, or no rectangle: not rewritten.
        {"only top and left", R"(InsetRectangle(rectangle: "rect", insets: Insets(top: 1, left: 2)))",
         R"(InsetRectangle(rectangle: "rect", insets: Insets(top: 1, left: 2)))"},
        {"no rectangle", R"(InsetRectangle(insets: Insets(horizontal: 1, vertical: 2)))", R"(InsetRectangle(insets: Insets(horizontal: 1, vertical: 2)))"},
        {"an axis without its dimension", R"(RectangleAutoresizingDimension(position: "x", farEdge: "maxX"))",
         R"(RectangleAutoresizingDimension(position: "x", farEdge: "maxX"))"},
    });
}

TEST(DGModuleAppleGeometry, AppKitLeavesTheFourEdgeFormToThePrinter)
{
    const ModuleRun appKit = run(Language::Swift, DGConfiguration::FrameworkAppKit);
    EXPECT_EQ(appKit.print(ruleTree(QStringLiteral(R"(InsetRectangle(rectangle: "rect", insets: Insets(top: 1, left: 2, right: 2, bottom: 1)))"))),
              QStringLiteral("rect.insetBy(dx: 2, dy: 1)"));
    for (const char* input : {R"(InsetRectangle(rectangle: "rect", insets: Insets(top: 1, left: 2, right: 3, bottom: 4)))", "TypeInsets()"}) {
        testsupport::LogCapture log;
        EXPECT_EQ(appKit.print(ruleTree(QString::fromUtf8(input))), QString()) << input;
        ASSERT_EQ(log.lines.size(), 1) << input;
        EXPECT_TRUE(log.lines[0].contains(u"Unsupported node in printer: InsetRectangle4Axis\n")
                    || log.lines[0].contains(u"Unsupported node in printer: TypeInsets\n"))
            << log.lines[0].toStdString();
    }
}

} // namespace
