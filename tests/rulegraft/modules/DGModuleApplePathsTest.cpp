// Paths: UIKit and Paths: CGContext: shape paths (rectangles by radius and
// corners, whole ovals, circular and elliptical arcs, Bézier outlines),
// path edits, clips, bounds, stroke properties with their defaults
// dropped, dash and fill rule, painting; the context's clipping paths,
// stroke outlines, dash and rectangles; the Core Graphics path types and
// join and cap values. Several cases pin the leaves-first rewriting the
// entries rely on (corners, default join and cap, the dash's array form).
#include "AppleFrameworkRun.h"

#include <gtest/gtest.h>

namespace {

using namespace appleframework;

// The shape's bounding-rectangle variable, which the shapes module will
// resolve, printed as the name it declares ("<shape>Rect").
const char* const kApplePathsShapeRectStandIn = R"x(
unparsing map:
- ShapePathBoundingRectangle() -> T"ovalRect"
)x";

ModuleRun applePathsRun(Language language, std::int64_t framework = DGConfiguration::FrameworkUIKit)
{
    return ModuleRun::everyModule(configuration(language, framework),
                                  {DGModuleTestFromRules(QStringLiteral("Test: Shape Rectangle Stand-in"), kApplePathsShapeRectStandIn)});
}

// Prints each case in Objective-C and in Swift and compares the whole text, line ends included. A
// statement therefore expects ";\n" in Objective-C and "\n" in Swift, while an expression such as
// p.bounds expects neither. The checks do not stop the loop, so one failing case or language
// leaves the others to be reported, and c.what with the language tells the failures apart.
void expectApplePathsPrinted(std::initializer_list<BothCase> cases, std::int64_t framework = DGConfiguration::FrameworkUIKit)
{
    // The runs do not depend on the case, so both are built once here and serve the whole table.
    const ModuleRun objectiveC = applePathsRun(Language::ObjectiveC, framework);
    const ModuleRun swift = applePathsRun(Language::Swift, framework);
    for (const BothCase& c : cases) {
        // The input is parsed once and the same tree goes to both printers. The Swift result is
        // therefore meaningful only as long as printing in Objective-C leaves the tree as it was.
        const DGTreeRef tree = ruleTree(QString::fromUtf8(c.input));
        // Converting to std::string makes this a comparison of contents and lets a failure show
        // both texts readably.
        EXPECT_EQ(objectiveC.print(tree).toStdString(), c.objectiveC) << c.what << " (Objective-C)";
        EXPECT_EQ(swift.print(tree).toStdString(), c.swift) << c.what << " (Swift)";
    }
}

// Rectangles take one of three forms. Radius 0 or no rounded corner gives the plain rectangle, so
// radius 8 with four false corners prints as radius 0 does. A radius with all four corners gives
// the cornerRadius form. Some corners give the option set, with the radius used for both width and
// height: 8 becomes CGSizeMake(8, 8). Ovals are chosen by the normalised angles, not the raw ones:
// 0 to 360 arrives as 0 and 0, which are equal, so the oval is whole, and isClosed then changes
// nothing, as the case ending at 359.99 shows.
TEST(DGModuleApplePaths, ShapePathsAndStrokes)
{
    // The half ellipse shows why the order of its statements matters. In a 100 by 50 rectangle the
    // arc has radius 50 about the origin; the scale 50 / 100 = 0.5 brings its half height to 25,
    // and the translation then moves it to (50, 25). CGAffineTransformScale makes the scale act
    // before the translation already in the matrix; the other way round, the centre's y of 25
    // would shrink to 12.5. The line to the centre and the close come before the transform,
    // because CGPointZero is the centre only until the path is moved.
    expectApplePathsPrinted({
        // Rectangles. The corners are rewritten before the rectangle that
        // holds them: were they not, every radius but 0 would take the
        // option-set form.
        {"radius 0 with every corner rounded",
         "BuildPath(identifier: \"rPath\", path: RoundedRectangle(cornerRadius: 0, rounded: Corners(topLeft: true, topRight: true, bottomLeft: true, bottomRight: true)))",
         "UIBezierPath *rPath = [UIBezierPath bezierPathWithRect:ovalRect];\n", "let rPath = UIBezierPath(rect: ovalRect)\n"},
        {"radius 8 with no corner rounded",
         "BuildPath(identifier: \"rPath\", path: RoundedRectangle(cornerRadius: 8, rounded: Corners(topLeft: false, topRight: false, bottomLeft: false, bottomRight: false)))",
         "UIBezierPath *rPath = [UIBezierPath bezierPathWithRect:ovalRect];\n", "let rPath = UIBezierPath(rect: ovalRect)\n"},
        {"radius 8 with every corner rounded",
         "BuildPath(identifier: \"rPath\", path: RoundedRectangle(cornerRadius: 8, rounded: Corners(topLeft: true, topRight: true, bottomLeft: true, bottomRight: true)))",
         "UIBezierPath *rPath = [UIBezierPath bezierPathWithRoundedRect:ovalRect cornerRadius:8];\n",
         "let rPath = UIBezierPath(roundedRect: ovalRect, cornerRadius: 8)\n"},
        {"an expression radius with every corner rounded",
         "BuildPath(identifier: \"rPath\", path: RoundedRectangle(cornerRadius: \"radius\", rounded: Corners(topLeft: true, topRight: true, bottomLeft: true, bottomRight: true)))",
         "UIBezierPath *rPath = [UIBezierPath bezierPathWithRoundedRect:ovalRect cornerRadius:radius];\n",
         "let rPath = UIBezierPath(roundedRect: ovalRect, cornerRadius: radius)\n"},
        {"top-left and bottom-right rounded",
         "BuildPath(identifier: \"rPath\", path: RoundedRectangle(cornerRadius: 8, rounded: Corners(topLeft: true, topRight: false, bottomLeft: false, bottomRight: true)))",
         "UIBezierPath *rPath = [UIBezierPath bezierPathWithRoundedRect:ovalRect byRoundingCorners:UIRectCornerTopLeft|UIRectCornerBottomRight cornerRadii:CGSizeMake(8, 8)];\n",
         "let rPath = UIBezierPath(roundedRect: ovalRect, byRoundingCorners: [.topLeft, .bottomRight], cornerRadii: CGSize(width: 8, height: 8))\n"},
        {"only top-right rounded",
         "BuildPath(identifier: \"rPath\", path: RoundedRectangle(cornerRadius: 8, rounded: Corners(topLeft: false, topRight: true, bottomLeft: false, bottomRight: false)))",
         "UIBezierPath *rPath = [UIBezierPath bezierPathWithRoundedRect:ovalRect byRoundingCorners:UIRectCornerTopRight cornerRadii:CGSizeMake(8, 8)];\n",
         "let rPath = UIBezierPath(roundedRect: ovalRect, byRoundingCorners: .topRight, cornerRadii: CGSize(width: 8, height: 8))\n"},
        // Ovals: equal normalised angles draw the whole oval (0 to 359.99
        // reaches here with its end normalised to 0).
        {"an oval from 0 to 360",
         "BuildPath(identifier: \"ovalPath\", path: Oval(rectangle: Rectangle(x: 0, y: 0, width: 100, height: 50), isAutoresizable: false, startAngle: 0, endAngle: 360, normalizedStartAngle: 0, normalizedEndAngle: 0, isClosed: true, isClockwise: true))",
         "UIBezierPath *ovalPath = [UIBezierPath bezierPathWithOvalInRect:ovalRect];\n", "let ovalPath = UIBezierPath(ovalIn: ovalRect)\n"},
        {"an oval from 90 to 90",
         "BuildPath(identifier: \"ovalPath\", path: Oval(rectangle: Rectangle(x: 0, y: 0, width: 100, height: 100), isAutoresizable: false, startAngle: 90, endAngle: 90, normalizedStartAngle: 90, normalizedEndAngle: 90, isClosed: true, isClockwise: true))",
         "UIBezierPath *ovalPath = [UIBezierPath bezierPathWithOvalInRect:ovalRect];\n", "let ovalPath = UIBezierPath(ovalIn: ovalRect)\n"},
        {"an oval from 0 to 359.99",
         "BuildPath(identifier: \"ovalPath\", path: Oval(rectangle: Rectangle(x: 0, y: 0, width: 100, height: 100), isAutoresizable: false, startAngle: 0, endAngle: 359.99, normalizedStartAngle: 0, normalizedEndAngle: 0, isClosed: false, isClockwise: true))",
         "UIBezierPath *ovalPath = [UIBezierPath bezierPathWithOvalInRect:ovalRect];\n", "let ovalPath = UIBezierPath(ovalIn: ovalRect)\n"},
        // Arcs: a fixed circle about the rectangle's centre...
        {"a closed half circle",
         "BuildPath(identifier: \"ovalPath\", path: Oval(rectangle: Rectangle(x: 0, y: 0, width: 100, height: 100), isAutoresizable: false, startAngle: 0, endAngle: 180, normalizedStartAngle: 0, normalizedEndAngle: 180, isClosed: true, isClockwise: true))",
         "UIBezierPath *ovalPath = [UIBezierPath bezierPathWithArcCenter:CGPointMake(CGRectGetMidX(ovalRect), CGRectGetMidY(ovalRect)) radius:ovalRect.size.width / 2 startAngle:0 endAngle:M_PI clockwise:YES];\n"
         "[ovalPath addLineToPoint:CGPointMake(CGRectGetMidX(ovalRect), CGRectGetMidY(ovalRect))];\n[ovalPath closePath];\n",
         "let ovalPath = UIBezierPath(arcCenter: CGPoint(x: ovalRect.midX, y: ovalRect.midY), radius: ovalRect.width / 2, startAngle: 0, endAngle: CGFloat.pi, clockwise: true)\n"
         "ovalPath.addLine(to: CGPoint(x: ovalRect.midX, y: ovalRect.midY))\novalPath.close()\n"},
        {"an open half circle",
         "BuildPath(identifier: \"ovalPath\", path: Oval(rectangle: Rectangle(x: 0, y: 0, width: 100, height: 100), isAutoresizable: false, startAngle: 0, endAngle: 180, normalizedStartAngle: 0, normalizedEndAngle: 180, isClosed: false, isClockwise: false))",
         "UIBezierPath *ovalPath = [UIBezierPath bezierPathWithArcCenter:CGPointMake(CGRectGetMidX(ovalRect), CGRectGetMidY(ovalRect)) radius:ovalRect.size.width / 2 startAngle:0 endAngle:M_PI clockwise:NO];\n",
         "let ovalPath = UIBezierPath(arcCenter: CGPoint(x: ovalRect.midX, y: ovalRect.midY), radius: ovalRect.width / 2, startAngle: 0, endAngle: CGFloat.pi, clockwise: false)\n"},
        // ... an ellipse, or a circle that may resize, about the origin,
        // moved and squeezed by a transform of its own.
        {"a closed half ellipse",
         "BuildPath(identifier: \"ovalPath\", path: Oval(rectangle: Rectangle(x: 0, y: 0, width: 100, height: 50), isAutoresizable: false, startAngle: 0, endAngle: 180, normalizedStartAngle: 0, normalizedEndAngle: 180, isClosed: true, isClockwise: true))",
         "UIBezierPath *ovalPath = [UIBezierPath bezierPathWithArcCenter:CGPointZero radius:ovalRect.size.width / 2 startAngle:0 endAngle:M_PI clockwise:YES];\n"
         "[ovalPath addLineToPoint:CGPointZero];\n[ovalPath closePath];\n"
         "CGAffineTransform ovalPathPathArcTransform = CGAffineTransformMakeTranslation(CGRectGetMidX(ovalRect), CGRectGetMidY(ovalRect));\n"
         "ovalPathPathArcTransform = CGAffineTransformScale(ovalPathPathArcTransform, 1, ovalRect.size.height / ovalRect.size.width);\n"
         "[ovalPath applyTransform:ovalPathPathArcTransform];\n",
         "let ovalPath = UIBezierPath(arcCenter: CGPoint.zero, radius: ovalRect.width / 2, startAngle: 0, endAngle: CGFloat.pi, clockwise: true)\n"
         "ovalPath.addLine(to: CGPoint.zero)\novalPath.close()\n"
         "var ovalPathPathArcTransform = CGAffineTransform(translationX: ovalRect.midX, y: ovalRect.midY)\n"
         "ovalPathPathArcTransform = ovalPathPathArcTransform.scaledBy(x: 1, y: ovalRect.height / ovalRect.width)\n"
         "ovalPath.apply(ovalPathPathArcTransform)\n"},
        {"an open half of a resizing circle",
         "BuildPath(identifier: \"ovalPath\", path: Oval(rectangle: Rectangle(x: 0, y: 0, width: 100, height: 100), isAutoresizable: true, startAngle: 0, endAngle: 180, normalizedStartAngle: 0, normalizedEndAngle: 180, isClosed: false, isClockwise: true))",
         "UIBezierPath *ovalPath = [UIBezierPath bezierPathWithArcCenter:CGPointZero radius:ovalRect.size.width / 2 startAngle:0 endAngle:M_PI clockwise:YES];\n"
         "CGAffineTransform ovalPathPathArcTransform = CGAffineTransformMakeTranslation(CGRectGetMidX(ovalRect), CGRectGetMidY(ovalRect));\n"
         "ovalPathPathArcTransform = CGAffineTransformScale(ovalPathPathArcTransform, 1, ovalRect.size.height / ovalRect.size.width);\n"
         "[ovalPath applyTransform:ovalPathPathArcTransform];\n",
         "let ovalPath = UIBezierPath(arcCenter: CGPoint.zero, radius: ovalRect.width / 2, startAngle: 0, endAngle: CGFloat.pi, clockwise: true)\n"
         "var ovalPathPathArcTransform = CGAffineTransform(translationX: ovalRect.midX, y: ovalRect.midY)\n"
         "ovalPathPathArcTransform = ovalPathPathArcTransform.scaledBy(x: 1, y: ovalRect.height / ovalRect.width)\n"
         "ovalPath.apply(ovalPathPathArcTransform)\n"},
        {"a Bézier outline",
         "BuildPath(identifier: \"bezierPath\", path: BezierPath(instructions: [MoveTo(point: Point(x: 1, y: 2)), AddLineTo(point: Point(x: 3, y: 4)), AddCurveTo(point: Point(x: 5, y: 6), control1: Point(x: 7, y: 8), control2: Point(x: 9, y: 10)), ClosePath()]))",
         "UIBezierPath *bezierPath = [UIBezierPath bezierPath];\n[bezierPath moveToPoint:CGPointMake(1, 2)];\n[bezierPath addLineToPoint:CGPointMake(3, 4)];\n"
         "[bezierPath addCurveToPoint:CGPointMake(5, 6) controlPoint1:CGPointMake(7, 8) controlPoint2:CGPointMake(9, 10)];\n[bezierPath closePath];\n",
         "let bezierPath = UIBezierPath()\nbezierPath.move(to: CGPoint(x: 1, y: 2))\nbezierPath.addLine(to: CGPoint(x: 3, y: 4))\n"
         "bezierPath.addCurve(to: CGPoint(x: 5, y: 6), controlPoint1: CGPoint(x: 7, y: 8), controlPoint2: CGPoint(x: 9, y: 10))\nbezierPath.close()\n"},
        {"no path", "[BuildPath(identifier: \"nPath\", path: null), Statement(content: \"s\")]", "s;\n", "s\n"},
        // Strokes. The join and cap are named before their assignments are
        // matched: were they not, the defaults would stay.
        {"a stroke with the defaults",
         "[SetPathWidth(path: \"p\", width: 1), SetPathStrokeExtra(path: \"p\", extra: ExtraStrokeProperties(joinStyle: 0, capStyle: 0, miterLimit: 10)), SetPathPattern(path: \"p\", pattern: null), ApplyColorStroke(path: \"p\", color: \"strokeColor\")]",
         "p.lineWidth = 1;\n[strokeColor setStroke];\n[p stroke];\n", "p.lineWidth = 1\nstrokeColor.setStroke()\np.stroke()\n"},
        {"join, cap and miter limit",
         "SetPathStrokeExtra(path: \"p\", extra: ExtraStrokeProperties(joinStyle: 1, capStyle: 2, miterLimit: 4))",
         "p.lineJoinStyle = kCGLineJoinRound;\np.lineCapStyle = kCGLineCapSquare;\np.miterLimit = 4;\n",
         "p.lineJoinStyle = .round\np.lineCapStyle = .square\np.miterLimit = 4\n"},
        // Extras without a cap style: no assignment of a value-less cap.
        {"a bevel join and no cap style", "SetPathStrokeExtra(path: \"p\", extra: ExtraStrokeProperties(joinStyle: 2))",
         "p.lineJoinStyle = kCGLineJoinBevel;\n", "p.lineJoinStyle = .bevel\n"},
        // The model's dash and gap become the array form first: were they
        // not, the dash would be dropped.
        {"a dash pattern", "SetPathPattern(path: \"p\", pattern: StrokePattern(dash: 4, gap: 2, phase: 0))",
         "[p setLineDash:(CGFloat[]){4, 2} count:2 phase:0];\n", "p.setLineDash([4, 2], count: 2, phase: 0)\n"},
        {"no dash pattern", "[SetPathPattern(path: \"p\"), Statement(content: \"s\")]", "s;\n", "s\n"},
        {"the even-odd rule", "SetPathEvenOddFill(evenOdd: true, path: \"p\")", "p.usesEvenOddFillRule = YES;\n",
         "p.usesEvenOddFillRule = true\n"},
        {"the non-zero rule", "[SetPathEvenOddFill(evenOdd: false, path: \"p\"), Statement(content: \"s\")]", "s;\n", "s\n"},
        {"a fill", "ApplyColorFill(color: \"fillColor\", path: \"p\")", "[fillColor setFill];\n[p fill];\n", "fillColor.setFill()\np.fill()\n"},
    });
}

// Points, transforms and rectangles are given as bare names, so these cases pin where each
// argument lands: a curve's end point comes first and its two control points follow, in both
// languages. The two bounds differ in what they measure. The path's bounds take in control points,
// the visible bounds only the curve: from (0, 0) to (10, 0) with controls (0, 10) and (10, 10) the
// curve rises to 7.5, while its control points reach 10. That is why the visible form goes through
// the CGPath.
TEST(DGModuleApplePaths, PathEditsClipsAndBounds)
{
    // Where a statement should vanish, the case puts a plain statement "s" after it and expects
    // that alone. This shows that the rest of the list still prints and that the dropped statement
    // leaves no empty line or stray semicolon. The transform case drops two at once, a missing
    // transform and the identity.
    expectApplePathsPrinted({
        {"a move", "PathMoveTo(path: \"p\", point: \"q\")", "[p moveToPoint:q];\n", "p.move(to: q)\n"},
        {"a line", "PathAddLineTo(path: \"p\", point: \"q\")", "[p addLineToPoint:q];\n", "p.addLine(to: q)\n"},
        {"a curve", "PathAddCurveTo(path: \"p\", point: \"q\", control1: \"c1\", control2: \"c2\")",
         "[p addCurveToPoint:q controlPoint1:c1 controlPoint2:c2];\n", "p.addCurve(to: q, controlPoint1: c1, controlPoint2: c2)\n"},
        {"a close", "PathClosePath(path: \"p\")", "[p closePath];\n", "p.close()\n"},
        {"a transform", "TransformPath(path: \"p\", transform: \"t\")", "[p applyTransform:t];\n", "p.apply(t)\n"},
        {"no transform, or the identity",
         "[TransformPath(path: \"p\"), TransformPath(path: \"p\", transform: IdentityTransform()), Statement(content: \"s\")]", "s;\n", "s\n"},
        {"a path clip", "ApplyPathClip(path: \"p\")", "[p addClip];\n", "p.addClip()\n"},
        {"a rectangular clip", "ApplyRectangularClip(rectangle: \"r\")", "UIRectClip(r);\n", "UIRectClip(r)\n"},
        {"the bounds", "PathGetBounds(path: \"p\")", "p.bounds", "p.bounds"},
        {"the visible bounds", "PathGetVisibleBounds(path: \"path\")", "CGPathGetPathBoundingBox(path.CGPath)", "path.cgPath.boundingBoxOfPath"},
    });
}

// A clip starts with a new path, since the context may still hold one and its figures would join
// the clip, then adds its steps and clips last. For a stroke outline, width, cap, join, miter
// limit and dash must all be set before the path is replaced by its stroked outline, because the
// replacement uses the stroke settings in force at that moment. Anything set after it would not
// shape the clip. The dash from the extra steps therefore stands between the miter limit and the
// replacement.
TEST(DGModuleApplePaths, ContextClipsAndStrokeOutlines)
{
    // A pattern needs its array, count and phase together. The case of patterns that set nothing
    // runs through a missing pattern, a null one and one lacking each of the three parts in turn.
    // The context's dash call also orders its arguments differently from the path's: dash 4, gap 2
    // and phase 1 print as phase 1, then {4, 2}, then count 2, whereas a path takes array, count,
    // phase. Swift's context call has no count, since the array knows its length. A missing
    // isEvenOdd clips as false does.
    expectApplePathsPrinted({
        {"an even-odd clip", "BuildClipPath(isEvenOdd: true, steps: [AddPathToContext(path: \"p\")])",
         "CGContextBeginPath(context);\nCGContextAddPath(context, p.CGPath);\nCGContextEOClip(context);\n",
         "context.beginPath()\ncontext.addPath(p.cgPath)\ncontext.clip(using: .evenOdd)\n"},
        {"a non-zero clip", "BuildClipPath(isEvenOdd: false, steps: [AddPathToContext(path: \"p\")])",
         "CGContextBeginPath(context);\nCGContextAddPath(context, p.CGPath);\nCGContextClip(context);\n",
         "context.beginPath()\ncontext.addPath(p.cgPath)\ncontext.clip()\n"},
        {"a clip without a rule", "BuildClipPath(steps: [AddRectangleToContext(rectangle: \"r\")])",
         "CGContextBeginPath(context);\nCGContextAddRect(context, r);\nCGContextClip(context);\n",
         "context.beginPath()\ncontext.addRect(r)\ncontext.clip()\n"},
        {"a stroke outline", "ClipToStrokePath(path: \"p\")",
         "CGContextBeginPath(context);\nCGContextAddPath(context, p.CGPath);\nCGContextSetLineWidth(context, p.lineWidth);\n"
         "CGContextSetLineCap(context, p.lineCapStyle);\nCGContextSetLineJoin(context, p.lineJoinStyle);\n"
         "CGContextSetMiterLimit(context, p.miterLimit);\nCGContextReplacePathWithStrokedPath(context);\nCGContextClip(context);\n",
         "context.beginPath()\ncontext.addPath(p.cgPath)\ncontext.setLineWidth(p.lineWidth)\ncontext.setLineCap(p.lineCapStyle)\n"
         "context.setLineJoin(p.lineJoinStyle)\ncontext.setMiterLimit(p.miterLimit)\ncontext.replacePathWithStrokedPath()\ncontext.clip()\n"},
        {"a dashed stroke outline",
         "ClipToStrokePath(path: \"p\", extra: [ApplyPattern(pattern: StrokePattern(array: \"a\", count: 2, phase: 0))])",
         "CGContextBeginPath(context);\nCGContextAddPath(context, p.CGPath);\nCGContextSetLineWidth(context, p.lineWidth);\n"
         "CGContextSetLineCap(context, p.lineCapStyle);\nCGContextSetLineJoin(context, p.lineJoinStyle);\n"
         "CGContextSetMiterLimit(context, p.miterLimit);\nCGContextSetLineDash(context, 0, a, 2);\n"
         "CGContextReplacePathWithStrokedPath(context);\nCGContextClip(context);\n",
         "context.beginPath()\ncontext.addPath(p.cgPath)\ncontext.setLineWidth(p.lineWidth)\ncontext.setLineCap(p.lineCapStyle)\n"
         "context.setLineJoin(p.lineJoinStyle)\ncontext.setMiterLimit(p.miterLimit)\ncontext.setLineDash(phase: 0, lengths: a)\n"
         "context.replacePathWithStrokedPath()\ncontext.clip()\n"},
        // Under UIKit the model's form is made the array form first.
        {"a dash in the model's form", "ApplyPattern(pattern: StrokePattern(dash: 4, gap: 2, phase: 1))",
         "CGContextSetLineDash(context, 1, (CGFloat[]){4, 2}, 2);\n", "context.setLineDash(phase: 1, lengths: [4, 2])\n"},
        {"patterns that set nothing",
         "[ApplyPattern(), ApplyPattern(pattern: null), ApplyPattern(pattern: StrokePattern(count: 2, phase: 0)), ApplyPattern(pattern: StrokePattern(array: \"a\", phase: 0)), ApplyPattern(pattern: StrokePattern(array: \"a\", count: 2)), Statement(content: \"s\")]",
         "s;\n", "s\n"},
        {"a rectangle", "AddRectangleToContext(rectangle: \"r\")", "CGContextAddRect(context, r);\n", "context.addRect(r)\n"},
        {"the path reference type", "TypeCGPath()", "CGPathRef", "CGPath"},
        {"the path type", "TypeCGPathStruct()", "CGPath", "CGPath"},
        {"joins", "[LineJoinMiter(), \" \", LineJoinRound(), \" \", LineJoinBevel()]", "kCGLineJoinMiter kCGLineJoinRound kCGLineJoinBevel",
         ".miter .round .bevel"},
        {"caps", "[LineCapButt(), \" \", LineCapRound(), \" \", LineCapSquare()]", "kCGLineCapButt kCGLineCapRound kCGLineCapSquare",
         ".butt .round .square"},
    });
}

// These cases compare the rewritten tree instead of printed text. An expected tree equal to the
// input means that no rule took the statement, and an empty one means that the statement was
// removed. The difference matters: an incomplete statement stays visible in the result, while one
// that merely repeats a default disappears.
TEST(DGModuleApplePaths, ComposedEdges)
{
    // An arc without its end angle stays whole instead of becoming an arc with an argument left
    // out. For the miter limit, 10.0 equals the default 10 and is dropped, although the two are
    // written differently. The variable "m" has no value to compare when the rules run, so its
    // assignment must be kept, even if it should hold 10 later. Extras that are missing altogether
    // leave nothing behind.
    expectComposed(frameworkModulesRun(), {
        // Steps must be present and not empty.
        {"a clip with empty steps", "BuildClipPath(isEvenOdd: true, steps: [])", "BuildClipPath(isEvenOdd: true, steps: [])"},
        {"a clip without steps", "BuildClipPath(isEvenOdd: true)", "BuildClipPath(isEvenOdd: true)"},
        {"a path statement without its path", "AddPathToContext()", "AddPathToContext()"},
        {"a rectangle statement without its rectangle", "AddRectangleToContext()", "AddRectangleToContext()"},
        // An oval statement whose oval is no Oval, or lacks an angle.
        {"an oval that is none", "BuildOvalPath(identifier: \"o\", oval: \"x\")", "BuildOvalPath(identifier: \"o\", oval: \"x\")"},
        {"an arc without its end",
         "BuildCircularSegmentPath(identifier: \"o\", circle: Oval(startAngle: 0, isClosed: true, isClockwise: true))",
         "BuildCircularSegmentPath(identifier: \"o\", circle: Oval(startAngle: 0, isClosed: true, isClockwise: true))"},
        // The miter limit's default is compared as a number.
        {"a miter limit of 10.0", "SetPathMiterLimit(path: \"p\", miterLimit: 10.0)", ""},
        {"a miter limit in a variable", "SetPathMiterLimit(path: \"p\", miterLimit: \"m\")",
         "SetProperty(receiver: \"p\", property: \"miterLimit\", value: \"m\")"},
        {"no stroke extras", "SetPathStrokeExtra(path: \"p\")", ""},
    });
}

// Under AppKit only the context module loads: its statements are
// rewritten, the path object's stay as they are.
TEST(DGModuleApplePaths, AppKitRewritesOnlyTheContextStatements)
{
    // One configuration serves the load checks and the run, so the trees below come from the same
    // set of modules that the checks describe.
    const DGConfigurationPtr appKit = configuration(Language::ObjectiveC, DGConfiguration::FrameworkAppKit);
    // These two checks explain the table that follows: with the UIKit path module absent, nothing
    // takes the path object's statements, and with the context module present the context's are
    // still rewritten.
    EXPECT_FALSE(loads(u"DGModule_Paths_UIKit", appKit));
    EXPECT_TRUE(loads(u"DGModule_Paths_CGContext", appKit));
    // A fill and a path declaration come back exactly as given. The rectangle becomes a call node
    // and an end of statement, still free of any language's spelling, as printing has not happened
    // yet. The dash shows how the two modules depend on each other: the context's rule asks for an
    // array, dash 4 and gap 2 do not supply one here, and so the pattern counts as none and is
    // dropped. Under UIKit a pattern given in that form reaches the context's rule as {4, 2} with
    // count 2.
    expectComposed(frameworkModulesRun(appKit), {
        {"a fill", "ApplyColorFill(color: \"c\", path: \"p\")", "ApplyColorFill(color: \"c\", path: \"p\")"},
        {"a path declaration", "PathDeclaration(identifier: \"p\")", "PathDeclaration(identifier: \"p\")"},
        {"a rectangle", "AddRectangleToContext(rectangle: \"r\")",
         "[CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: \"addRect\", arguments: [Argument(value: \"r\")]), EndStatement()]"},
        // No UIKit module makes the model's dash form the array form.
        {"a dash in the model's form", "ApplyPattern(pattern: StrokePattern(dash: 4, gap: 2, phase: 0))", ""},
    });
}

} // namespace
