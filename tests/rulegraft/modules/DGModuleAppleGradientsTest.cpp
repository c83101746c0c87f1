// Gradients: CGGradient, the gradient objects and the gradient fills:
// declarations in the short two-colour form and the general form with
// colour and locations arrays, inline gradients, the constructions other
// modules hand over, the type and drawing options spelled; fills without
// and with a shadow, the six kinds of gradient drawing (fixed and
// resizable two-point, circular and angular), the resizable forms folded
// for a rectangle drawn at another size, and the requests no case fits
// kept once as UNEXPECTED.
#include "AppleFrameworkRun.h"

#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/core/DGRule.h"
#include "rulegraft/math/DGMathEvaluator.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace appleframework;

// What the drawing-statement modules will give: the shape's rectangle
// variable, and a shadow alternative that no resizing scope took (their
// unparsing keeps the original form).
const char* const kGradientsStandIns = R"x(
unparsing map:
- ShapePathBoundingRectangle() -> T"ovalRect"
- AlternateApplyShadowForResizableMethod(original: $original) -> $original
)x";

// Prints through every module plus the two rules above, which is why ShapePathBoundingRectangle()
// appears as ovalRect in the expected text. Tests that compare trees use gradientsComposingRun
// instead, where that node stays as it is.
ModuleRun gradientsRun(Language language)
{
    return ModuleRun::everyModule(configuration(language),
                                  {DGModuleTestFromRules(QStringLiteral("Test: Drawing Statements Stand-ins"), kGradientsStandIns)});
}

// Prints each case in both languages and compares the exact text, line breaks and indentation
// included.
void expectGradientsPrinted(std::initializer_list<BothCase> cases)
{
    // Both runs are built once and serve every case, so a case must not depend on what an earlier
    // one printed.
    const ModuleRun objectiveC = gradientsRun(Language::ObjectiveC);
    const ModuleRun swift = gradientsRun(Language::Swift);
    for (const BothCase& c : cases) {
        // Parsed once, so both languages start from the same tree.
        const DGTreeRef tree = ruleTree(QString::fromUtf8(c.input));
        EXPECT_EQ(objectiveC.print(tree).toStdString(), c.objectiveC) << c.what << " (Objective-C)";
        EXPECT_EQ(swift.print(tree).toStdString(), c.swift) << c.what << " (Swift)";
    }
}

// The two gradient modules alone, so the expectations are their own nodes.
ModuleRun gradientsComposingRun()
{
    // The second list is for extra modules given as rules and is empty here; ResizedRectangleFolds
    // fills it. With every module loaded, nodes such as NestedDrawingState or BridgeCast would be
    // rewritten further and the expected trees below would not match.
    return ModuleRun::withModules({QStringLiteral("DGModule_Gradients_CGGradient"), QStringLiteral("DGModule_Gradients_CGContext")}, {},
                                  configuration(Language::ObjectiveC));
}

// The case tables take plain character pointers, so expectations built as QString pass through
// here. The returned string must live until the table has been used.
std::string gradientsText(const QString& string) { return string.toStdString(); }

// A colour as an element of the colour array.
QString gradientsCGColor(const char* color)
{
    // The argument is rule notation and not a bare name. A variable needs its own quotes, as in
    // "\"c1\"", while a node such as SystemColor(selector: "redColor") is passed as it stands.
    return QStringLiteral("BridgeCast(type: TypeAny(), expression: ColorGetCGColor(color: %1))").arg(QString::fromUtf8(color));
}

// The gradient constructor over the colours and the locations.
QString gradientsConstruction(const QString& colors, const QString& locations)
{
    // Both arguments are trees in rule notation. Null locations make Core Graphics put the first
    // colour at 0 and the last at 1, which is why the short form can leave them out.
    // UnwrapOptional prints as an exclamation mark in Swift and as nothing in Objective-C.
    return QStringLiteral("UnwrapOptional(value: ConstructStruct(type: TypeGradientStruct(), name: \"CreateWithColors\", arguments: "
                          "[Argument(name: \"colorsSpace\", value: null), Argument(name: \"colors\", value: CFArray(array: %1)), "
                          "Argument(name: \"locations\", value: %2)]))")
        .arg(colors, locations);
}

// Two statements: the declaration with its colours inline, then the autorelease of the variable
// just declared. The second can't come first, as it refers to the variable.
QString gradientsShortForm(const char* identifier, const char* start, const char* end)
{
    // The arguments go in through one call, which replaces all place markers in a single pass, so
    // nothing inside an inserted text is taken for a marker.
    return QStringLiteral("[Declaration(type: TypeGradient(), identifier: \"%1\", value: %2), CFAutorelease(value: \"%1\")]")
        .arg(QString::fromUtf8(identifier),
             gradientsConstruction(QStringLiteral("InlineArray(objects: [%1, %2])").arg(gradientsCGColor(start), gradientsCGColor(end)), QStringLiteral("null")));
}

// Four statements, with the two arrays before the gradient that refers to them. The locations are
// passed as notation text such as "[0, 0.5, 1]", the colours as a list joined here.
QString gradientsGeneralForm(const char* identifier, const QStringList& colors, const char* locations)
{
    // The array names are sequences of the identifier and a suffix, so "gradient2" gives
    // ["gradient2", "Colors"], which prints as gradient2Colors.
    const QString id = QString::fromUtf8(identifier);
    // The identifier's marker stands in several places and each is filled by the same argument.
    return QStringLiteral("[Declaration(type: TypeCGColorArray(), identifier: [\"%1\", \"Colors\"], value: Array(objects: [%2])), "
                          "NumberArrayDeclaration(identifier: [\"%1\", \"Locations\"], numbers: %3), "
                          "Declaration(type: TypeGradient(), identifier: \"%1\", value: %4), CFAutorelease(value: \"%1\")]")
        .arg(id, colors.join(QStringLiteral(", ")), QString::fromUtf8(locations),
             gradientsConstruction(QStringLiteral("[\"%1\", \"Colors\"]").arg(id), QStringLiteral("[\"%1\", \"Locations\"]").arg(id)));
}

// The short form needs exactly two colours and exactly the locations 0 and 1. The rows change one
// condition at a time: another end location, a third colour, then both.
TEST(DGModuleAppleGradients, DeclarationsComposed)
{
    // The expectations are named locals because the rows below keep only pointers into them.
    const std::string twoAtEnds = gradientsText(gradientsShortForm("gradient", "\"c1\"", "\"c2\""));
    const std::string twoAtHalf = gradientsText(gradientsGeneralForm("gradient", {gradientsCGColor("\"c1\""), gradientsCGColor("\"c2\"")}, "[0, 0.5]"));
    const std::string three = gradientsText(gradientsGeneralForm("gradient2", {gradientsCGColor("\"c1\""), gradientsCGColor("\"c2\""), gradientsCGColor("\"c3\"")}, "[0, 0.5, 1]"));
    // Three colours with two locations are carried over as given; the lengths of the lists are not
    // made to agree.
    const std::string threeColorsTwoLocations = gradientsText(gradientsGeneralForm("g", {gradientsCGColor("\"c1\""), gradientsCGColor("\"c2\""), gradientsCGColor("\"c3\"")}, "[0, 1]"));
    // The colours are nodes here and not variable names, so they are passed without inner quotes.
    // The result is the ordinary short form.
    const std::string missing = gradientsText(gradientsShortForm("missingGradient", "SystemColor(selector: \"blackColor\")", "SystemColor(selector: \"redColor\")"));
    // An inline gradient has no variable to autorelease in a second statement, so the autorelease
    // wraps the construction. Its type child gives the cast that Objective-C prints before the
    // call.
    const std::string inlined =
        gradientsText(QStringLiteral("CFAutorelease(type: TypeGradient(), value: %1)")
                 .arg(gradientsConstruction(QStringLiteral("InlineArray(objects: [%1, %2])").arg(gradientsCGColor("\"c1\""), gradientsCGColor("\"c2\"")), QStringLiteral("null"))));
    // The arrays handed over are used as they come, with neither declarations nor an autorelease
    // added.
    const std::string madeElsewhere = gradientsText(gradientsConstruction(QStringLiteral("\"colors\""), QStringLiteral("InlineNumberArray(numbers: [0, 1])")));
    // The rows whose output equals their input show that an incomplete node is left whole and not
    // rewritten in part.
    expectComposed(gradientsComposingRun(), {
        {"two colours at 0 and 1: the short form, no arrays", R"(GradientDeclaration(identifier: "gradient", colors: ["c1", "c2"], locations: [0, 1]))",
         twoAtEnds.c_str()},
        {"two colours at 0 and 0.5: the general form", R"(GradientDeclaration(identifier: "gradient", colors: ["c1", "c2"], locations: [0, 0.5]))",
         twoAtHalf.c_str()},
        {"three colours", R"(GradientDeclaration(identifier: "gradient2", colors: ["c1", "c2", "c3"], locations: [0, 0.5, 1]))", three.c_str()},
        // A third colour is enough to leave the short form.
        {"a third colour at the ends' locations", R"(GradientDeclaration(identifier: "g", colors: ["c1", "c2", "c3"], locations: [0, 1]))",
         threeColorsTwoLocations.c_str()},
        {"the missing-gradient placeholder",
         R"(GradientDeclaration(identifier: "missingGradient", colors: [SystemColor(selector: "blackColor"), SystemColor(selector: "redColor")], locations: [0, 1]))",
         missing.c_str()},
        {"an inline gradient: an expression, no statement", R"(InlineGradient(start: "c1", end: "c2"))", inlined.c_str()},
        {"a construction of another module's arrays", R"(MakeGradient(colors: "colors", locations: InlineNumberArray(numbers: [0, 1])))",
         madeElsewhere.c_str()},
        // Required children missing (no colours at all counts as missing):
        // nothing matches, the node stays for the printer to report.
        {"a declaration without colours", R"(GradientDeclaration(identifier: "g", colors: [], locations: [0, 1]))",
         R"(GradientDeclaration(identifier: "g", colors: [], locations: [0, 1]))"},
        {"an inline gradient without end", R"(InlineGradient(start: "c1"))", R"(InlineGradient(start: "c1"))"},
        {"a colour list without colours", "GradientColors(colors: [])", "GradientColors(colors: [])"},
    });
}

// The same declarations as text. Swift has no autorelease line, since it manages Core Foundation
// objects itself, and its locations array names its type because a bare list of decimals would be
// inferred as Double.
TEST(DGModuleAppleGradients, DeclarationsAndNamesPrinted)
{
    // The arrays of the general form end in a trailing comma and put each colour on its own line,
    // while the short form stays on one line.
    expectGradientsPrinted({
        {"two colours at 0 and 1", R"(GradientDeclaration(identifier: "gradient", colors: ["c1", "c2"], locations: [0, 1]))",
         "CGGradientRef gradient = CGGradientCreateWithColors(nil, (__bridge CFArrayRef)@[(__bridge id)c1.CGColor, (__bridge id)c2.CGColor], nil);\n"
         "CFAutorelease(gradient);\n",
         "let gradient = CGGradient(colorsSpace: nil, colors: [c1.cgColor, c2.cgColor] as CFArray, locations: nil)!\n"},
        {"three colours", R"(GradientDeclaration(identifier: "gradient2", colors: ["c1", "c2", "c3"], locations: [0, 0.5, 1]))",
         "NSArray *gradient2Colors = @[\n    (__bridge id)c1.CGColor,\n    (__bridge id)c2.CGColor,\n    (__bridge id)c3.CGColor,\n];\n"
         "CGFloat gradient2Locations[] = {0, 0.5, 1};\n"
         "CGGradientRef gradient2 = CGGradientCreateWithColors(nil, (__bridge CFArrayRef)gradient2Colors, gradient2Locations);\n"
         "CFAutorelease(gradient2);\n",
         "let gradient2Colors = [\n    c1.cgColor,\n    c2.cgColor,\n    c3.cgColor,\n]\n"
         "let gradient2Locations: [CGFloat] = [0, 0.5, 1]\n"
         "let gradient2 = CGGradient(colorsSpace: nil, colors: gradient2Colors as CFArray, locations: gradient2Locations)!\n"},
        {"an inline gradient", R"(Declaration(type: TypeGradient(), identifier: "g", value: InlineGradient(start: "c1", end: "c2")))",
         "CGGradientRef g = (CGGradientRef)CFAutorelease(CGGradientCreateWithColors(nil, (__bridge CFArrayRef)@[(__bridge id)c1.CGColor, (__bridge id)c2.CGColor], nil));\n",
         "let g = CGGradient(colorsSpace: nil, colors: [c1.cgColor, c2.cgColor] as CFArray, locations: nil)!\n"},
        {"the type", "TypeGradient()", "CGGradientRef", "CGGradient"},
        {"the start option", "ExtendStartGradientDrawingOption()", "kCGGradientDrawsBeforeStartLocation", ".drawsBeforeStartLocation"},
        {"the end option", "ExtendEndGradientDrawingOption()", "kCGGradientDrawsAfterEndLocation", ".drawsAfterEndLocation"},
        {"both options, the start first", "ExtendGradientDrawingOptions()",
         "kCGGradientDrawsBeforeStartLocation|kCGGradientDrawsAfterEndLocation", "[.drawsBeforeStartLocation, .drawsAfterEndLocation]"},
        {"no options", "NoGradientDrawingOptions()", "kNilOptions", "[]"},
    });
}

// Fills of the path "p" with the gradient "g"; the designed shape is
// 100 by 50 with its middle at (60, 45).
QString gradientsFill(const char* shadow, const QString& options)
{
    // The shadow is notation too: null for none, or a quoted variable. The node stands for a
    // complete fill with its saved state and clip; ApplyGradientFill, used further below, is the
    // drawing part alone.
    return QStringLiteral("ApplyGradientFillWithShadow(gradient: \"g\", shadow: %1, path: \"p\", options: %2)").arg(QString::fromUtf8(shadow), options);
}
// Start and end are offsets from the middle point and not positions. With the middle at (60, 45),
// the start (-50, 0) lands at (10, 45) and the end (50, 10) at (110, 55).
QString gradientsTwoPoint(bool resizable)
{
    return QStringLiteral("TwoPointGradientOptions(isResizable: %1, middlePoint: Point(x: 60, y: 45), size: Size(width: 100, height: 50), "
                          "startPoint: Point(x: -50, y: 0), endPoint: Point(x: 50, y: 10))")
        .arg(resizable ? QStringLiteral("true") : QStringLiteral("false"));
}
// The start circle sits on the middle and the end circle 10 to its right, so the centres are (60,
// 45) and (70, 45) and the radii 0 and 50. The zero offset and zero radius also show what folds
// away when a ratio is multiplied in.
QString gradientsCircular(bool resizable)
{
    return QStringLiteral("CircularGradientOptions(isResizable: %1, middlePoint: Point(x: 60, y: 45), size: Size(width: 100, height: 50), "
                          "startPoint: Point(x: 0, y: 0), endPoint: Point(x: 10, y: 0), startRadius: 0, endRadius: 50)")
        .arg(resizable ? QStringLiteral("true") : QStringLiteral("false"));
}
// The angle and the normalised angle are separate arguments so that a test can make them differ
// and see which one a rule reads. There is no size: the resizable form measures the path instead.
QString gradientsAngular(bool resizable, const char* angle, const char* normalizedAngle)
{
    return QStringLiteral("AngularGradientOptions(isResizable: %1, angle: %2, normalizedAngle: %3, middlePoint: Point(x: 60, y: 45), "
                          "startPoint: Point(x: 0, y: -25), endPoint: Point(x: 0, y: 25))")
        .arg(resizable ? QStringLiteral("true") : QStringLiteral("false"), QString::fromUtf8(angle), QString::fromUtf8(normalizedAngle));
}

// One call on the drawing context with its arguments.
QString gradientsContextCall(const char* name, const QString& arguments)
{
    // The result is a sequence of the call and its end of statement. The gradient comes first and
    // has no label. The further arguments must not be empty, because the template puts a comma
    // before them.
    return QStringLiteral("[CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: \"%1\", arguments: [Argument(value: \"g\"), %2]), EndStatement()]")
        .arg(QString::fromUtf8(name), arguments);
}
// All three arguments ask for a new line, which gives the one-per-line layout in the printed
// calls.
QString gradientsLinearCall(const QString& start, const QString& end, const char* options)
{
    return gradientsContextCall("drawLinearGradient", QStringLiteral("Argument(isOnNewLine: true, name: \"start\", value: %1), Argument(isOnNewLine: true, name: \"end\", value: %2), "
                                                            "Argument(isOnNewLine: true, name: \"options\", value: %3)")
                                                 .arg(start, end, QString::fromUtf8(options)));
}
// Two-point and circular fills use these options and so go on drawing beyond both ends. Angular
// fills use NoOptions() instead.
const char* const kGradientsExtended = "Options(options: [ExtendStartGradientDrawingOption(), ExtendEndGradientDrawingOption()])";
// The sum stays unevaluated in the expected trees, because the two gradient modules do no
// arithmetic. In the printed tests, where every module runs, it comes out as plain numbers.
QString gradientsFixedSum(const char* offset)
{
    return QStringLiteral("StaticMath(expression: PointAdd(left: Point(x: 60, y: 45), right: %1))").arg(QString::fromUtf8(offset));
}
// The coordinates are fractions of the path's box: 0 is the minimum edge, 0.5 the middle and 1 the
// maximum edge. For example, ("1", "0.5") prints as the point at the maximum x and the middle y.
QString gradientsBoxPoint(const char* x, const char* y)
{
    return QStringLiteral("RectangleRelativePoint(rectangle: [\"p\", \"Bounds\"], x: %1, y: %2)").arg(QString::fromUtf8(x), QString::fromUtf8(y));
}
// This statement must stand before every point made by gradientsBoxPoint, which refers to the
// variable declared here. It prints as Core Graphics' path bounding box, which leaves control
// points out.
const char* const kGradientsBoxDeclaration = R"(Declaration(type: TypeRectangle(), identifier: ["p", "Bounds"], value: PathGetVisibleBounds(path: "p")))";

// Every expected fill sits inside a nested drawing state, so the clip to the path ends with the
// fill. The clip always comes before the call, as it limits only what is drawn after it.
TEST(DGModuleAppleGradients, FillsComposed)
{
    // The call is shared by the next two expectations, so they differ only in what surrounds it.
    const QString twoPointCall = gradientsLinearCall(gradientsFixedSum("Point(x: -50, y: 0)"), gradientsFixedSum("Point(x: 50, y: 10)"), kGradientsExtended);
    const std::string noShadow = gradientsText(QStringLiteral("NestedDrawingState(content: [ApplyPathClip(path: \"p\"), %1])").arg(twoPointCall));
    // The shadow is set before the layer starts, so it falls from the finished layer as a whole.
    // The clip is inside the layer; set outside, it would cut away the shadow that lies beyond the
    // path.
    const std::string withShadow =
        gradientsText(QStringLiteral("NestedDrawingState(content: [ApplyShadow(shadow: \"s\"), TransparencyLayer(rectangle: PathGetBounds(path: \"p\"), "
                            "content: [ApplyPathClip(path: \"p\"), %1])])")
                 .arg(twoPointCall));
    // The fixed form draws between the two given points and doesn't use the angle: the start is
    // (60, 45 - 25) = (60, 20) and the end (60, 45 + 25) = (60, 70).
    const std::string fixedAngular = gradientsText(QStringLiteral("NestedDrawingState(content: [ApplyPathClip(path: \"p\"), %1])")
                                              .arg(gradientsLinearCall(gradientsFixedSum("Point(x: 0, y: -25)"), gradientsFixedSum("Point(x: 0, y: 25)"), "NoOptions()")));
    // Each radius on its centre's line.
    const std::string fixedCircular =
        gradientsText(QStringLiteral("NestedDrawingState(content: [ApplyPathClip(path: \"p\"), %1])")
                 .arg(gradientsContextCall("drawRadialGradient",
                                  QStringLiteral("Argument(isOnNewLine: true, name: \"startCenter\", value: %1), Argument(name: \"startRadius\", value: 0), "
                                                 "Argument(isOnNewLine: true, name: \"endCenter\", value: %2), Argument(name: \"endRadius\", value: 50), "
                                                 "Argument(isOnNewLine: true, name: \"options\", value: %3)")
                                      .arg(gradientsFixedSum("Point(x: 0, y: 0)"), gradientsFixedSum("Point(x: 10, y: 0)"), QString::fromUtf8(kGradientsExtended)))));
    // The ratio declared first; every labelled argument on its own line.
    const char* centre = "RectangleCenter(rectangle: ShapePathBoundingRectangle())";
    // One ratio, the smaller of width / 100 and height / 50, scales both the offsets and the
    // radii, so the circles stay circles at every size. The declaration and the call form a
    // sequence of their own inside the state's content, which the expected tree has to repeat.
    const std::string resizableCircular =
        gradientsText(QStringLiteral("NestedDrawingState(content: [ApplyPathClip(path: \"p\"), [Declaration(type: TypeNumber(), identifier: [\"p\", \"ResizeRatio\"], "
                            "value: Minimum(first: Divide(left: AccessRectangleWidth(expression: ShapePathBoundingRectangle()), right: 100), "
                            "second: Divide(left: AccessRectangleHeight(expression: ShapePathBoundingRectangle()), right: 50))), %1]])")
                 .arg(gradientsContextCall(
                     "drawRadialGradient",
                     QStringLiteral("Argument(isOnNewLine: true, name: \"startCenter\", value: StaticMath(expression: PointAdd(left: %1, right: PointMultiply(scalar: [\"p\", \"ResizeRatio\"], point: Point(x: 0, y: 0))))), "
                                    "Argument(isOnNewLine: true, name: \"startRadius\", value: StaticMath(expression: Multiply(left: 0, right: [\"p\", \"ResizeRatio\"]))), "
                                    "Argument(isOnNewLine: true, name: \"endCenter\", value: StaticMath(expression: PointAdd(left: %1, right: PointMultiply(scalar: [\"p\", \"ResizeRatio\"], point: Point(x: 10, y: 0))))), "
                                    "Argument(isOnNewLine: true, name: \"endRadius\", value: StaticMath(expression: Multiply(left: 50, right: [\"p\", \"ResizeRatio\"]))), "
                                    "Argument(isOnNewLine: true, name: \"options\", value: %2)")
                         .arg(QString::fromUtf8(centre), QString::fromUtf8(kGradientsExtended)))));
    // Per axis: the offsets times the point of the two ratios.
    const QString ratios = QStringLiteral("Point(x: Divide(left: AccessRectangleWidth(expression: ShapePathBoundingRectangle()), right: 100), "
                                          "y: Divide(left: AccessRectangleHeight(expression: ShapePathBoundingRectangle()), right: 50))");
    // A line may be stretched differently on each axis, so no single ratio is declared. The point
    // of the two ratios is written into both ends, and PointMultiply takes two points here instead
    // of a scalar and a point.
    const std::string resizableTwoPoint =
        gradientsText(QStringLiteral("NestedDrawingState(content: [ApplyPathClip(path: \"p\"), %1])")
                 .arg(gradientsLinearCall(QStringLiteral("StaticMath(expression: PointAdd(left: %1, right: PointMultiply(left: Point(x: -50, y: 0), right: %2)))").arg(QString::fromUtf8(centre), ratios),
                                 QStringLiteral("StaticMath(expression: PointAdd(left: %1, right: PointMultiply(left: Point(x: 50, y: 10), right: %2)))").arg(QString::fromUtf8(centre), ratios),
                                 kGradientsExtended)));
    // The inputs are held in locals like the expectations, since the rows store only their
    // pointers.
    const std::string f2p = gradientsText(gradientsFill("null", gradientsTwoPoint(false)));
    const std::string f2ps = gradientsText(gradientsFill("\"s\"", gradientsTwoPoint(false)));
    const std::string fa = gradientsText(gradientsFill("null", gradientsAngular(false, "90", "90")));
    const std::string fc = gradientsText(gradientsFill("null", gradientsCircular(false)));
    const std::string frc = gradientsText(gradientsFill("null", gradientsCircular(true)));
    const std::string fr2p = gradientsText(gradientsFill("null", gradientsTwoPoint(true)));
    expectComposed(gradientsComposingRun(), {
        {"no shadow: save, clip, fill", f2p.c_str(), noShadow.c_str()},
        {"a shadow: save, shadow, a layer over the path's bounds with clip and fill inside", f2ps.c_str(), withShadow.c_str()},
        {"fixed angular: the two-point call without options", fa.c_str(), fixedAngular.c_str()},
        {"fixed circular: the compact radial call", fc.c_str(), fixedCircular.c_str()},
        {"resizable circular", frc.c_str(), resizableCircular.c_str()},
        {"resizable two-point", fr2p.c_str(), resizableTwoPoint.c_str()},
    });
}

// Each multiple of 90 degrees has a direct form between two points of the box; any other angle
// needs the path turned first. The five forms are built here and matched with seven inputs.
TEST(DGModuleAppleGradients, ResizableAngularFills)
{
    // Takes the two ends as fractions of the box and needs just two statements, the box and the
    // call.
    auto axisAligned = [](const char* startX, const char* startY, const char* endX, const char* endY) {
        return gradientsText(QStringLiteral("NestedDrawingState(content: [ApplyPathClip(path: \"p\"), [%1, %2]])")
                        .arg(QString::fromUtf8(kGradientsBoxDeclaration), gradientsLinearCall(gradientsBoxPoint(startX, startY), gradientsBoxPoint(endX, endY), "NoOptions()")));
    };
    const std::string at0 = axisAligned("0", "0", "1", "0");
    const std::string at90 = axisAligned("0", "0", "0", "1");
    // Swaps the ends of the form for 0, so the gradient runs from the maximum x edge back to the
    // minimum.
    const std::string at180 = axisAligned("1", "0", "0", "0");
    // Runs from (0, 1) to (0, 0), the form for 90 with its ends swapped.
    const std::string at270 = axisAligned("0", "1", "0", "0");
    // Measured in the gradient's frame, turned back, then drawn across the
    // box at mid height, mapped through the rotation by the angle as given.
    auto rotated = [](const char* angle) {
        // Prints as pGradientTransform; each use below must spell the same sequence.
        const QString transform = QStringLiteral("[\"p\", \"GradientTransform\"]");
        // The order matters. The path is turned by the inverse, measured, and turned back, so the
        // box is the one the shape has in the gradient's own frame. Measuring before the first
        // turn or after the second would give the upright box. The clip is already set by then, so
        // moving the path doesn't move it.
        return gradientsText(QStringLiteral("NestedDrawingState(content: [ApplyPathClip(path: \"p\"), [Declaration(type: TypeTransform2D(), identifier: %1, value: Transform(rotation: %2)), "
                                   "TransformPath(path: \"p\", transform: TransformInvert(transform: %1)), %3, TransformPath(path: \"p\", transform: %1), %4]])")
                        .arg(transform, QString::fromUtf8(angle), QString::fromUtf8(kGradientsBoxDeclaration),
                             gradientsLinearCall(QStringLiteral("TransformPoint(transform: %1, point: %2)").arg(transform, gradientsBoxPoint("0", "0.5")),
                                        QStringLiteral("TransformPoint(transform: %1, point: %2)").arg(transform, gradientsBoxPoint("1", "0.5")), "NoOptions()")));
    };
    const std::string at45 = rotated("45");
    // A variable can't be compared with 0, 90, 180 or 270 while composing, so only the general
    // form can serve it.
    const std::string atBound = rotated("\"turn\"");
    const std::string f0 = gradientsText(gradientsFill("null", gradientsAngular(true, "0", "0")));
    const std::string f90 = gradientsText(gradientsFill("null", gradientsAngular(true, "90", "90")));
    // The angle -180 and its normalised 180 differ, and the expected form is the axis-aligned one
    // for 180.
    const std::string f180 = gradientsText(gradientsFill("null", gradientsAngular(true, "-180", "180")));
    const std::string f270 = gradientsText(gradientsFill("null", gradientsAngular(true, "270", "270")));
    const std::string f45 = gradientsText(gradientsFill("null", gradientsAngular(true, "45", "45")));
    // 450 is one full turn more than 90, so it must give the same tree as the plain 90 row.
    const std::string f450 = gradientsText(gradientsFill("null", gradientsAngular(true, "450", "90")));
    const std::string fBound = gradientsText(gradientsFill("null", gradientsAngular(true, "\"turn\"", "\"turn\"")));
    // The pointers in these rows refer to the locals above, which live until the end of the test.
    expectComposed(gradientsComposingRun(), {
        {"0: from the minimum x edge to the maximum", f0.c_str(), at0.c_str()},
        {"90: from (0, 0) to (0, 1) of the box", f90.c_str(), at90.c_str()},
        {"180 starts at the maximum edge", f180.c_str(), at180.c_str()},
        {"270 starts at the maximum edge", f270.c_str(), at270.c_str()},
        {"45: the five statements of the rotated form", f45.c_str(), at45.c_str()},
        // The choice reads the normalised angle.
        {"450, normalised 90: the axis-aligned form", f450.c_str(), at90.c_str()},
        {"an angle bound to a variable: the rotated form", fBound.c_str(), atBound.c_str()},
    });
}

// Follows whole fills down to the text, where the offsets become positions and the nested state
// becomes a save and restore pair around the fill.
TEST(DGModuleAppleGradients, FillsPrinted)
{
    // The inputs are temporaries whose pointers go into the rows. They live until the end of this
    // full expression, which includes the call, so the rows must stay inside it. Zero terms vanish
    // in the resizable circular text: the start centre is the bare middle and the start radius 0,
    // while the end keeps 10 * pResizeRatio and 50 * pResizeRatio. In the angular text the box
    // point (0, 0) shortens to pBounds.origin.
    expectGradientsPrinted({
        {"fixed two-point, no shadow", gradientsText(gradientsFill("null", gradientsTwoPoint(false))).c_str(),
         "CGContextSaveGState(context);\n[p addClip];\n"
         "CGContextDrawLinearGradient(context, g,\n    CGPointMake(10, 45),\n    CGPointMake(110, 55),\n"
         "    kCGGradientDrawsBeforeStartLocation|kCGGradientDrawsAfterEndLocation);\n"
         "CGContextRestoreGState(context);\n",
         "context.saveGState()\np.addClip()\n"
         "context.drawLinearGradient(g,\n    start: CGPoint(x: 10, y: 45),\n    end: CGPoint(x: 110, y: 55),\n"
         "    options: [.drawsBeforeStartLocation, .drawsAfterEndLocation])\n"
         "context.restoreGState()\n"},
        {"fixed circular with a shadow", gradientsText(gradientsFill("\"s\"", gradientsCircular(false))).c_str(),
         "CGContextSaveGState(context);\n"
         "CGContextSetShadowWithColor(context, s.shadowOffset, s.shadowBlurRadius, ((UIColor *)s.shadowColor).CGColor);\n"
         "CGContextBeginTransparencyLayerWithRect(context, p.bounds, nil);\n{\n    [p addClip];\n"
         "    CGContextDrawRadialGradient(context, g,\n        CGPointMake(60, 45), 0,\n        CGPointMake(70, 45), 50,\n"
         "        kCGGradientDrawsBeforeStartLocation|kCGGradientDrawsAfterEndLocation);\n}\n"
         "CGContextEndTransparencyLayer(context);\nCGContextRestoreGState(context);\n",
         "context.saveGState()\n"
         "context.setShadow(offset: s.shadowOffset, blur: s.shadowBlurRadius, color: (s.shadowColor as! UIColor).cgColor)\n"
         "context.beginTransparencyLayer(in: p.bounds, auxiliaryInfo: nil)\ndo {\n    p.addClip()\n"
         "    context.drawRadialGradient(g,\n        startCenter: CGPoint(x: 60, y: 45), startRadius: 0,\n        endCenter: CGPoint(x: 70, y: 45), endRadius: 50,\n"
         "        options: [.drawsBeforeStartLocation, .drawsAfterEndLocation])\n}\n"
         "context.endTransparencyLayer()\ncontext.restoreGState()\n"},
        {"resizable circular", gradientsText(gradientsFill("null", gradientsCircular(true))).c_str(),
         "CGContextSaveGState(context);\n[p addClip];\n"
         "CGFloat pResizeRatio = MIN(ovalRect.size.width / 100, ovalRect.size.height / 50);\n"
         "CGContextDrawRadialGradient(context, g,\n"
         "    CGPointMake(CGRectGetMidX(ovalRect), CGRectGetMidY(ovalRect)),\n    0,\n"
         "    CGPointMake(CGRectGetMidX(ovalRect) + 10 * pResizeRatio, CGRectGetMidY(ovalRect)),\n    50 * pResizeRatio,\n"
         "    kCGGradientDrawsBeforeStartLocation|kCGGradientDrawsAfterEndLocation);\n"
         "CGContextRestoreGState(context);\n",
         "context.saveGState()\np.addClip()\n"
         "let pResizeRatio: CGFloat = min(ovalRect.width / 100, ovalRect.height / 50)\n"
         "context.drawRadialGradient(g,\n"
         "    startCenter: CGPoint(x: ovalRect.midX, y: ovalRect.midY),\n    startRadius: 0,\n"
         "    endCenter: CGPoint(x: ovalRect.midX + 10 * pResizeRatio, y: ovalRect.midY),\n    endRadius: 50 * pResizeRatio,\n"
         "    options: [.drawsBeforeStartLocation, .drawsAfterEndLocation])\n"
         "context.restoreGState()\n"},
        {"resizable angular at 90", gradientsText(gradientsFill("null", gradientsAngular(true, "90", "90"))).c_str(),
         "CGContextSaveGState(context);\n[p addClip];\n"
         "CGRect pBounds = CGPathGetPathBoundingBox(p.CGPath);\n"
         "CGContextDrawLinearGradient(context, g,\n    pBounds.origin,\n    CGPointMake(pBounds.origin.x, CGRectGetMaxY(pBounds)),\n    kNilOptions);\n"
         "CGContextRestoreGState(context);\n",
         "context.saveGState()\np.addClip()\n"
         "let pBounds = p.cgPath.boundingBoxOfPath\n"
         "context.drawLinearGradient(g,\n    start: pBounds.origin,\n    end: CGPoint(x: pBounds.minX, y: pBounds.maxY),\n    options: [])\n"
         "context.restoreGState()\n"},
        {"resizable angular at 45", gradientsText(gradientsFill("null", gradientsAngular(true, "45", "45"))).c_str(),
         "CGContextSaveGState(context);\n[p addClip];\n"
         "CGAffineTransform pGradientTransform = CGAffineTransformMakeRotation(45 * M_PI/180);\n"
         "[p applyTransform:CGAffineTransformInvert(pGradientTransform)];\n"
         "CGRect pBounds = CGPathGetPathBoundingBox(p.CGPath);\n"
         "[p applyTransform:pGradientTransform];\n"
         "CGContextDrawLinearGradient(context, g,\n"
         "    CGPointApplyAffineTransform(CGPointMake(pBounds.origin.x, CGRectGetMidY(pBounds)), pGradientTransform),\n"
         "    CGPointApplyAffineTransform(CGPointMake(CGRectGetMaxX(pBounds), CGRectGetMidY(pBounds)), pGradientTransform),\n"
         "    kNilOptions);\n"
         "CGContextRestoreGState(context);\n",
         "context.saveGState()\np.addClip()\n"
         "let pGradientTransform = CGAffineTransform(rotationAngle: 45 * CGFloat.pi/180)\n"
         "p.apply(pGradientTransform.inverted())\n"
         "let pBounds = p.cgPath.boundingBoxOfPath\n"
         "p.apply(pGradientTransform)\n"
         "context.drawLinearGradient(g,\n"
         "    start: CGPoint(x: pBounds.minX, y: pBounds.midY).applying(pGradientTransform),\n"
         "    end: CGPoint(x: pBounds.maxX, y: pBounds.midY).applying(pGradientTransform),\n"
         "    options: [])\n"
         "context.restoreGState()\n"},
    });
}

// The shape drawn twice as wide as designed (100 by 50) and at its
// designed height, its rectangle at (10, 20): middle (110, 45).
const char* const kGradientsWiderRectangle = R"x(
composing map:
- ShapePathBoundingRectangle() -> Rectangle(x: 10, y: 20, width: 200, height: 50)
)x";

// Puts a real rectangle into the resizable formulas and checks the numbers that come out, where
// the earlier tests only check the shape of the formulas.
TEST(DGModuleAppleGradients, ResizedRectangleFolds)
{
    // The math and geometry modules are loaded here so that centres, widths and sums of a known
    // rectangle can become numbers. The extra module supplies that rectangle, and its middle is
    // (10 + 200 / 2, 20 + 50 / 2) = (110, 45).
    const ModuleRun composing = ModuleRun::withModules(
        {QStringLiteral("DGModule_Code_Math"), QStringLiteral("DGModule_Geometry_Optimizations"), QStringLiteral("DGModule_Geometry_Operations"),
         QStringLiteral("DGModule_Gradients_CGGradient"), QStringLiteral("DGModule_Gradients_CGContext")},
        {DGModuleTestFromRules(QStringLiteral("Test: Wider Rectangle"), kGradientsWiderRectangle)}, configuration(Language::ObjectiveC));
    // The evaluator is run over the composed trees below, so the comparison is with plain numbers
    // whether or not composing has already folded a part.
    const std::shared_ptr<DGMathEvaluator> evaluator = DGMathEvaluator::evaluatorWithOptions(0);

    // Circular: the smaller ratio is 1, so centres and radii stay as
    // designed about the new middle. The declared ratio is put in for its
    // name, as the drawing code computes it.
    const DGTreeRef circularFill = composing.compose(ruleTree(QStringLiteral("ApplyGradientFill(gradient: \"g\", path: \"p\", options: %1)").arg(gradientsCircular(true))));
    // A null result gives an empty reference, so the assertion below reports it instead of the
    // test crashing here.
    const DGRef<DGSequence> statements = circularFill ? circularFill->asSequence() : DGRef<DGSequence>();
    // Exactly two statements are expected, the ratio's declaration and the drawing call, and both
    // are taken by position below.
    ASSERT_TRUE(statements && statements->count() == 2) << treeText(circularFill);
    // The declaration comes first because the call uses its variable.
    const DGNode* declaration = statements->at(0)->asNode();
    ASSERT_TRUE(declaration && declaration->hasType(u"Declaration")) << treeText(circularFill);
    // The smaller of 200 / 100 = 2 and 50 / 50 = 1, so the ratio is 1.
    const DGTreeRef ratio = evaluator->evaluate(declaration->child(DGKey("value")));
    EXPECT_TRUE(DGTree::equal(ratio, ruleTree(QStringLiteral("1")))) << treeText(ratio);
    // The pattern ends in NONE so that it matches just the two-part name and not a longer sequence
    // that begins the same way. Each use of the variable becomes the evaluated ratio.
    const auto putRatio = DGRewriter::rewriterWithRules(
        {DGRule::matchReplace(ruleTree(QStringLiteral("[\"p\", \"ResizeRatio\", NONE]")), ratio)});
    // The ratio goes in before the evaluation, because a product with a name in it, such as 50 *
    // pResizeRatio, can't fold to a number. Then the end centre is 110 + 10 * 1 = 120 and the end
    // radius 50 * 1 = 50.
    const DGTreeRef call = evaluator->evaluate(putRatio->transformTree(statements->at(1)));
    const std::string expectedCall = gradientsText(gradientsContextCall(
        "drawRadialGradient",
        QStringLiteral("Argument(isOnNewLine: true, name: \"startCenter\", value: Point(x: 110, y: 45)), Argument(isOnNewLine: true, name: \"startRadius\", value: 0), "
                       "Argument(isOnNewLine: true, name: \"endCenter\", value: Point(x: 120, y: 45)), Argument(isOnNewLine: true, name: \"endRadius\", value: 50), "
                       "Argument(isOnNewLine: true, name: \"options\", value: %1)")
            .arg(QString::fromUtf8(kGradientsExtended))));
    // The options hold no arithmetic and must come through the evaluation unchanged.
    EXPECT_TRUE(DGTree::equal(call, ruleTree(QString::fromStdString(expectedCall)))) << treeText(call);

    // Two-point: the x offsets (-50 and 50) double, the y offsets (0 and
    // 10) stay; folded while composing.
    const DGTreeRef twoPointFill = composing.compose(ruleTree(QStringLiteral("ApplyGradientFill(gradient: \"g\", path: \"p\", options: %1)").arg(gradientsTwoPoint(true))));
    // With ratios of 2 and 1 the start is (110 - 50 * 2, 45 + 0 * 1) = (10, 45) and the end (110 +
    // 50 * 2, 45 + 10 * 1) = (210, 55).
    const std::string expectedTwoPoint = gradientsText(gradientsLinearCall(QStringLiteral("Point(x: 10, y: 45)"), QStringLiteral("Point(x: 210, y: 55)"), kGradientsExtended));
    EXPECT_TRUE(DGTree::equal(evaluator->evaluate(twoPointFill), ruleTree(QString::fromStdString(expectedTwoPoint)))) << treeText(twoPointFill);
}

// How many trees of the type the tree holds, at any depth.
int gradientsCount(const DGTree* tree, QStringView type)
{
    // A null tree counts as 0, so the recursion needs no check before it goes into a child.
    if (!tree)
        return 0;
    int count = 0;
    // A matching node is counted and its children are searched too, so a match nested inside
    // another match adds to the total.
    if (const DGNode* node = tree->asNode()) {
        if (node->hasType(type))
            ++count;
        for (const DGNode::Pair& pair : *node)
            count += gradientsCount(pair.child, type);
    } else if (tree->kind() == DGTreeClass::Kind::Sequence) {
        // Sequences count for nothing themselves and only pass the search on. A tree that is
        // neither a node nor a sequence adds 0.
        for (const DGTree* element : *tree->asSequence())
            count += gradientsCount(element, type);
    }
    return count;
}

// A request that no case fits must stay visible and not vanish. The first part composes such
// requests on their own, the second puts one inside a complete fill.
TEST(DGModuleAppleGradients, RequestsNoCaseFitsAreKeptOnce)
{
    // The inner single quotes belong to the notation and make this a string in the parsed tree.
    // The same text is expected for all four cases.
    const char* where = "'-[DGModule_Gradients_CGContext composingMap]'";
    struct Case {
        const char* what;
        QString input;
    };
    // Each row fails for a reason of its own: the wrong type of options, a missing isResizable, a
    // missing size, and an angle without a direct direction.
    const Case cases[] = {
        {"options of another kind", QStringLiteral("ApplyGradientFill(gradient: \"g\", path: \"p\", options: ImageOptions(isTiled: false))")},
        {"angular options without isResizable",
         QStringLiteral("ApplyGradientFill(gradient: \"g\", path: \"p\", options: AngularGradientOptions(angle: 90, normalizedAngle: 90))")},
        {"a resizable two-point gradient without size",
         QStringLiteral("ApplyGradientFill(gradient: \"g\", path: \"p\", options: TwoPointGradientOptions(isResizable: true, startPoint: Point(x: 0, y: 0), endPoint: Point(x: 1, y: 0)))")},
        {"a direction for another angle", QStringLiteral("GradientDirectionForAngle(angle: 45)")},
    };
    const ModuleRun composing = gradientsComposingRun();
    for (const Case& c : cases) {
        const DGTreeRef composed = composing.compose(ruleTree(c.input));
        // The pattern child holds the whole request unchanged. Since that request could match
        // again, equality with a single wrapper also shows that composing doesn't wrap it a second
        // time.
        const DGTreeRef expected = ruleTree(QStringLiteral("UNEXPECTED(where: %1, pattern: %2)").arg(QString::fromUtf8(where), c.input));
        EXPECT_TRUE(DGTree::equal(composed, expected)) << c.what << "\ngave: " << treeText(composed);
    }

    // Inside a fill: one UNEXPECTED, the rest of the fill written; the
    // printer reports the node once and prints the rest.
    const DGTreeRef fillTree = ruleTree(gradientsFill("null", QStringLiteral("ImageOptions(isTiled: false)")));
    // The surrounding state and the clip are composed as usual here, so the result is no longer a
    // bare UNEXPECTED and has to be searched.
    const DGTreeRef composed = composing.compose(fillTree);
    EXPECT_EQ(gradientsCount(composed, u"UNEXPECTED"), 1) << treeText(composed);
    // The capture must exist before the print call, or the message would be missed.
    testsupport::LogCapture log;
    // The call's place stays empty while the save, clip and restore lines remain, so the printed
    // state is still balanced.
    EXPECT_EQ(gradientsRun(Language::ObjectiveC).print(fillTree).toStdString(),
              "CGContextSaveGState(context);\n[p addClip];\nCGContextRestoreGState(context);\n");
    // Joining the lines first counts the message wherever it stands, and a second report from
    // either pass would make this 2.
    EXPECT_EQ(log.lines.join(QString()).count(QStringLiteral("Unsupported node in printer: UNEXPECTED")), 1) << log.lines.join(QString()).toStdString();
}

// Checks loading for every framework in both languages, then the name and hooks of the two
// modules, then their rule files.
TEST(DGModuleAppleGradients, LoadForUIKitOnly)
{
    const char* const modules[] = {"DGModule_Gradients_CGGradient", "DGModule_Gradients_CGContext"};
    for (const Language language : {Language::ObjectiveC, Language::Swift}) {
        for (const char* module : modules) {
            const QString className = QString::fromLatin1(module);
            EXPECT_TRUE(loads(className, configuration(language, DGConfiguration::FrameworkUIKit))) << module;
            EXPECT_FALSE(loads(className, configuration(language, DGConfiguration::FrameworkAppKit))) << module;
            EXPECT_FALSE(loads(className, configuration(language, DGConfiguration::FrameworkUnknown))) << module;
        }
    }
    // Counts the modules that reach the checks, since the loop skips all others and would pass
    // with nothing checked.
    int found = 0;
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration(Language::ObjectiveC))) {
        // Tells the two modules apart by class name, as their display names are equal.
        const bool objects = module->className() == QLatin1String("DGModule_Gradients_CGGradient");
        if (!objects && module->className() != QLatin1String("DGModule_Gradients_CGContext"))
            continue;
        ++found;
        SCOPED_TRACE(module->className().toStdString());
        // One name for both; the drawing module composes only.
        EXPECT_EQ(module->name(), QStringLiteral("Gradients: CGGradient"));
        EXPECT_FALSE(module->composingMap().empty());
        // Only the module of the gradient objects spells nodes out, so its map must be filled and
        // the other's empty; the flag turns one line into both checks.
        EXPECT_EQ(module->unparsingMap().empty(), !objects);
        EXPECT_TRUE(module->pruningRules().isEmpty());
        EXPECT_TRUE(module->pruningMap().empty());
        EXPECT_TRUE(module->pruningCleanup().isEmpty());
        EXPECT_TRUE(module->composingRules().isEmpty());
        EXPECT_TRUE(module->composingCleanup().isEmpty());
        EXPECT_TRUE(module->unparsingRules().isEmpty());
        EXPECT_TRUE(module->unparsingCleanup().isEmpty());
    }
    // Both modules must have been met, each exactly once.
    EXPECT_EQ(found, 2);
    // The files are read directly so that a syntax error shows its own text. Neither may declare
    // parameters.
    for (const char* file : {"apple_framework/GradientsCGGradient.rules", "apple_framework/GradientsCGContext.rules"}) {
        const DGRuleFile& rules = DGRuleFile::builtIn(QString::fromLatin1(file));
        EXPECT_TRUE(rules.isValid()) << rules.error().toStdString();
        EXPECT_TRUE(rules.parameterNames().isEmpty()) << file;
    }
}

} // namespace
