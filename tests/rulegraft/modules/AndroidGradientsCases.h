#pragma once
// Gradient statements as the Android drawing modules leave them, each the
// body of canvas1's drawing method, with what the Android graphics-call
// modules make of them in "Code.java" (see AndroidGraphicsCases.h). The
// module test checks the text; the Java check compiles every case in one
// javac run beside the generated gradient classes.

#include "rulegraft/modules/AndroidGraphicsCases.h"

// A path "p" drawn with the default paint, a cached gradient "shine".
#define GR_PATH "PathDeclaration{identifier: \"p\"}, PathMoveTo{path: \"p\", point: Point{x: 0, y: 0}}, PathAddLineTo{path: \"p\", point: Point{x: 100, y: 50}}, PathClosePath{path: \"p\"}"
#define GR_DRAW "Statement{content: CallMethod{receiver: DrawingContext{}, name: \"drawPath\", arguments: [\"p\", DefaultPaintIdentifier{}]}}"
#define GR_SHINE "GradientDeclaration{identifier: \"shine\", colors: [Integer{value: 1}, Integer{value: 2}], locations: [0, 1], dependsOnParameter: false}"
#define GR_FILL(options) GR_SHINE ", " GR_PATH ", ApplyGradientFillWithShadow{usesShapePathBoundingRectangle: false, gradient: \"shine\", shadow: NULL, options: " options ", pathIdentifier: \"p\", drawCall: " GR_DRAW "}"

inline const std::vector<AndroidGraphicsCase>& androidGradientsCases()
{
    static const std::vector<AndroidGraphicsCase> cases = {
        {"cached", GR_SHINE, {}, {}},
        {"empty", "GradientDeclaration{identifier: \"g\", colors: [Integer{value: 1}, Integer{value: 2}], locations: [], dependsOnParameter: true}, Declaration{identifier: \"h\", type: TypeGradient{}, value: InlineGradient{start: Integer{value: 3}, end: Integer{value: 4}}}", {}, {}},
        {"twoPoint", GR_FILL("TwoPointGradientOptions{isResizable: false, middlePoint: Point{x: 50, y: 50}, size: Size{width: 100, height: 100}, startPoint: Point{x: -50, y: 0}, endPoint: Point{x: 50, y: 0}}"), {}, {}},
        {"radial", GR_FILL("CircularGradientOptions{isResizable: false, middlePoint: Point{x: 50, y: 50}, size: Size{width: 100, height: 100}, startPoint: Point{x: -0.5, y: 0}, endPoint: Point{x: 0, y: 0}, startRadius: 0, endRadius: 20}"), {}, {}},
        {"radialZero", GR_FILL("CircularGradientOptions{isResizable: true, middlePoint: Point{x: 50, y: 50}, size: Size{width: 100, height: 100}, startPoint: Point{x: 0, y: 0}, endPoint: Point{x: 0, y: 0}, startRadius: 0, endRadius: 0}"), {}, {}},
        {"twoPointResizable", GR_FILL("TwoPointGradientOptions{isResizable: true, middlePoint: Point{x: 50, y: 50}, size: Size{width: 100, height: 80}, startPoint: Point{x: 0, y: 0}, endPoint: Point{x: 50, y: 10}}"), {}, {}},
        {"angle45", GR_FILL("AngularGradientOptions{isResizable: true, angle: 45, normalizedAngle: 45}"), {}, {}},
        {"angle90", GR_FILL("AngularGradientOptions{isResizable: true, angle: -270, normalizedAngle: 90}"), {}, {}},
        {"radialResizable", GR_FILL("CircularGradientOptions{isResizable: true, middlePoint: Point{x: 50, y: 50}, size: Size{width: 100, height: 100}, startPoint: Point{x: 1, y: 0}, endPoint: Point{x: 0, y: 0}, startRadius: 3, endRadius: 20}"), {}, {}},
    };
    return cases;
}
