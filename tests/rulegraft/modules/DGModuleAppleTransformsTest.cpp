// Transforms: CGContext: transform values built from scratch or applied to
// a transform, inverted and applied to points; the context's scale,
// translation and rotation, dropped only for literal no-ops; chains of
// steps; the base transform declared once, after the context, only where a
// method uses it; and the cleanup of context transformations no entry took.
#include "AppleFrameworkRun.h"

#include <gtest/gtest.h>

namespace {

using namespace appleframework;

// A missing transform and an explicit IdentityTransform() count as the same start: both give the
// constructing form, CGAffineTransformMakeRotation in Objective-C and
// CGAffineTransform(rotationAngle:) in Swift. With another transform as operand the step is
// applied to it instead, so "t" turned by 180 becomes CGAffineTransformRotate(t, M_PI).
TEST(DGModuleAppleTransforms, TransformValues)
{
    // A row holds a label, the tree to print, then the Objective-C and the Swift text, compared
    // down to the spacing. Rotations come in degrees and are printed in radians: 180 folds to
    // plain M_PI, while 90 stays the product 90 * M_PI/180. A change in how the factor is
    // simplified therefore shows up here, even if the angle is still right.
    expectPrintedInBoth({
        {"a rotation", "TransformApplyRotation(rotation: 90)", "CGAffineTransformMakeRotation(90 * M_PI/180)",
         "CGAffineTransform(rotationAngle: 90 * CGFloat.pi/180)"},
        {"a rotation of the identity", "TransformApplyRotation(transform: IdentityTransform(), rotation: 90)",
         "CGAffineTransformMakeRotation(90 * M_PI/180)", "CGAffineTransform(rotationAngle: 90 * CGFloat.pi/180)"},
        {"a scale", "TransformApplyScale(width: 2, height: 3)", "CGAffineTransformMakeScale(2, 3)", "CGAffineTransform(scaleX: 2, y: 3)"},
        {"a translation", "TransformApplyOffset(transform: IdentityTransform(), x: 1, y: 2)", "CGAffineTransformMakeTranslation(1, 2)",
         "CGAffineTransform(translationX: 1, y: 2)"},
        {"a rotated transform", R"(TransformApplyRotation(transform: "t", rotation: 180))", "CGAffineTransformRotate(t, M_PI)",
         "t.rotated(by: CGFloat.pi)"},
        {"a scaled transform", R"(TransformApplyScale(transform: "t", width: 2, height: 3))", "CGAffineTransformScale(t, 2, 3)",
         "t.scaledBy(x: 2, y: 3)"},
        {"a translated transform", R"(TransformApplyOffset(transform: "t", x: 1, y: 2))", "CGAffineTransformTranslate(t, 1, 2)",
         "t.translatedBy(x: 1, y: 2)"},
        {"the inverse", R"(TransformInvert(transform: "t"))", "CGAffineTransformInvert(t)", "t.inverted()"},
        {"a mapped point", R"(TransformPoint(point: "p", transform: "t"))", "CGPointApplyAffineTransform(p, t)", "p.applying(t)"},
        {"a point through the identity", R"(TransformPoint(point: "p", transform: IdentityTransform()))", "p", "p"},
        // Inside out: the innermost step constructs, the outer applies.
        {"a chain", R"(TransformApplyOffset(transform: TransformApplyRotation(rotation: 180), x: "x", y: "y"))",
         "CGAffineTransformTranslate(CGAffineTransformMakeRotation(M_PI), x, y)",
         "CGAffineTransform(rotationAngle: CGFloat.pi).translatedBy(x: x, y: y)"},
        {"the type", "TypeTransform2D()", "CGAffineTransform", "CGAffineTransform"},
    });
}

// These steps change the context's state rather than yield a value, so each prints as a statement
// of its own. What is dropped depends on the literal, not on the effect: a rotation of 0
// disappears, but 360 is kept as 2 * M_PI although it turns nothing.
// ApplyTransformWithoutOptimizations is the way to keep a translation by (0, 0), which
// ApplyTransform with Point(x: 0, y: 0) would drop.
TEST(DGModuleAppleTransforms, ContextTransformations)
{
    // Rows that expect a step to vanish put Statement(content: "s") after it, so the result "s;"
    // proves both that nothing is printed before it and that the following statement survives. A
    // scale with the expression "s" for one factor has to stay even though the other factor is 1,
    // since its value is unknown here.
    expectPrintedInBoth({
        {"a mirror", "ApplyTransform(scale: Scale(horizontal: 1, vertical: -1))", "CGContextScaleCTM(context, 1, -1);\n",
         "context.scaleBy(x: 1, y: -1)\n"},
        {"a scale by an expression", R"(ApplyTransform(scale: Scale(horizontal: 1, vertical: "s")))", "CGContextScaleCTM(context, 1, s);\n",
         "context.scaleBy(x: 1, y: s)\n"},
        {"a translation", "ApplyTransform(offset: Point(x: 0, y: 5))", "CGContextTranslateCTM(context, 0, 5);\n",
         "context.translateBy(x: 0, y: 5)\n"},
        {"a translation kept at zero", "ApplyTransformWithoutOptimizations(x: 0, y: 0)", "CGContextTranslateCTM(context, 0, 0);\n",
         "context.translateBy(x: 0, y: 0)\n"},
        {"a full turn is not dropped", "ApplyTransform(rotation: 360)", "CGContextRotateCTM(context, 2 * M_PI);\n",
         "context.rotate(by: 2 * CGFloat.pi)\n"},
        {"radians as they are", R"(ApplyTransform(rotationRadians: "angle"))", "CGContextRotateCTM(context, angle);\n",
         "context.rotate(by: angle)\n"},
        // Literal no-ops leave nothing behind.
        {"no-ops", R"([ApplyTransform(scale: Scale(horizontal: 1, vertical: 1)), ApplyTransform(offset: Point(x: 0, y: 0)), ApplyTransform(rotation: 0), ApplyTransform(rotationRadians: 0), Statement(content: "s")])",
         "s;\n", "s\n"},
        // A scale given as a Size matches no entry and is cleaned away.
        {"a Size scale", R"([ApplyTransform(scale: Size(width: 2, height: 2)), Statement(content: "s")])", "s;\n", "s\n"},
        {"a transformation without a step", R"([ApplyTransform(), Statement(content: "s")])", "s;\n", "s\n"},
    });
}

// Here the composed tree is compared, before any text is printed. This tells apart cases that
// print alike: a scale given as a Size is still in the tree at this stage, and only the printed
// form in the test above has lost it. An empty expectation means that composing leaves nothing.
TEST(DGModuleAppleTransforms, ComposedEdges)
{
    // The form of the offset decides, not its value. Size(width: 0, height: 0) is zero too, yet it
    // is read through AccessX and AccessY and its translation stays. Aged carries the legacy and
    // the modern function name together, so one composed tree serves both spellings. isMultiline
    // on the request turns into isOnNewLine on both arguments.
    expectComposed(frameworkModulesRun(), {
        {"the inverse of the identity", "TransformInvert(transform: IdentityTransform())", "IdentityTransform()"},
        // The offset's own coordinates for a Point, reads for anything else.
        {"an offset in a variable", R"(ApplyTransform(offset: "offset"))",
         R"([CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: Aged(legacy: "translateCTM", modern: "translateBy"), arguments: [Argument(name: "x", value: AccessX(expression: "offset")), Argument(name: "y", value: AccessY(expression: "offset"))]), EndStatement()])"},
        {"a zero offset that is no Point", R"(ApplyTransform(offset: Size(width: 0, height: 0)))",
         R"([CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: Aged(legacy: "translateCTM", modern: "translateBy"), arguments: [Argument(name: "x", value: AccessX(expression: Size(width: 0, height: 0))), Argument(name: "y", value: AccessY(expression: Size(width: 0, height: 0)))]), EndStatement()])"},
        {"each argument on its line", "ApplyTransformWithoutOptimizations(x: 1, y: 2, isMultiline: true)",
         R"([CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: Aged(legacy: "translateCTM", modern: "translateBy"), arguments: [Argument(isOnNewLine: true, name: "x", value: 1), Argument(isOnNewLine: true, name: "y", value: 2)]), EndStatement()])"},
        {"a Size scale stays until unparsing", "ApplyTransform(scale: Size(width: 2, height: 2))", "ApplyTransform(scale: Size(width: 2, height: 2))"},
        // The base transform only where the composed code names it.
        {"no search tree", "DrawingBaseTransformConditionedDeclaration()", ""},
        {"code without it", R"(DrawingBaseTransformConditionedDeclaration(searchTree: [ClippingRectangle()]))", ""},
    });
}

// The searchTree is only looked through and never printed: the expected text has the declaration
// but none of the converted points. Two uses, for "p" and "q", still give a single line.
TEST(DGModuleAppleTransforms, TheBaseTransform)
{
    // The order in the second row matters, because the initializer of baseTransform reads context
    // and would name an undeclared variable if it came first. The first row shows that the base
    // transform's declaration does not bring the context's along; the caller has to place that
    // ahead of it. The matrix is a value taken when its line runs, so later scaling or translation
    // of the context does not alter it.
    expectPrintedInBoth({
        {"declared once for two uses",
         R"(DrawingBaseTransformConditionedDeclaration(searchTree: [ConvertPointToBaseSpace(point: "p"), ConvertPointToBaseSpace(point: "q")]))",
         "CGAffineTransform baseTransform = CGAffineTransformInvert(CGContextGetUserSpaceToDeviceSpaceTransform(context));\n",
         "let baseTransform = context.userSpaceToDeviceSpaceTransform.inverted()\n"},
        // A method's general declarations: the context first, then the base
        // transform computed from it.
        {"after the context",
         R"([DrawingContextConditionedDeclaration(searchTree: [ConvertPointToBaseSpace(point: "p")]), DrawingBaseTransformConditionedDeclaration(searchTree: [ConvertPointToBaseSpace(point: "p")])])",
         "CGContextRef context = UIGraphicsGetCurrentContext();\n"
         "CGAffineTransform baseTransform = CGAffineTransformInvert(CGContextGetUserSpaceToDeviceSpaceTransform(context));\n",
         "let context = UIGraphicsGetCurrentContext()!\n"
         "let baseTransform = context.userSpaceToDeviceSpaceTransform.inverted()\n"},
    });
}

} // namespace
