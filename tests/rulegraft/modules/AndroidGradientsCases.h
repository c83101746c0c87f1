/*
 * Builds a table of gradient test cases by pasting string macros together: one set of macros
 * spells the drawing statements that go in, the other the Java text that should come out. Each
 * entry follows the layout of AndroidGraphicsCase, so androidGraphicsCode can turn its body into
 * Java and androidGraphicsMismatch can compare the result. Input macros refer to each other by
 * fixed names: the gradient "shine" and the path "p" must be declared in a body before a fill uses
 * them. Fills that are not resizable expect finished numbers, resizable ones expect expressions on
 * a rectangle measured while drawing. All the macros are undefined again at the end, so a file
 * including this header gets only the function.
 */
#pragma once
// Gradient declarations and gradient fills as the Android drawing modules
// leave them, each the body of canvas1's drawing method, with what the
// Android graphics-call modules make of them in "Code.java" (see
// AndroidGraphicsCases.h). The module test checks the text; the Java check
// compiles every case in one javac run beside the generated gradient
// classes and runs the fills' drawing twice in one JVM.

#include "rulegraft/modules/AndroidGraphicsCases.h"

// A triangle path "p" drawn with the default paint; a cached gradient
// "shine"; a rectangle "r" whose shape section the fill may stand in.
#define GR_PATH                                                                                                                   \
    "PathDeclaration{identifier: \"p\"}, PathMoveTo{path: \"p\", point: Point{x: 10, y: 20}}, "                                  \
    "PathAddLineTo{path: \"p\", point: Point{x: 110, y: 20}}, PathAddLineTo{path: \"p\", point: Point{x: 60, y: 100}}, "        \
    "PathClosePath{path: \"p\"}"
// The draw call is handed to the fill as a nested node, not written as a statement of its own, so
// the fill decides where it lands. It has to come out after the shader is set, and with a shadow
// it appears a second time with shadowPaint in place of paint.
#define GR_DRAW "Statement{content: CallMethod{receiver: DrawingContext{}, name: \"drawPath\", arguments: [\"p\", DefaultPaintIdentifier{}]}}"
// Read as Android's packed ARGB colours, the two integers are 0xFFFF0000, opaque red, and
// 0xFF0000FF, opaque blue. They must reach the Java array in this order and as the same signed
// decimals.
#define GR_COLORS "colors: [Integer{value: -65536}, Integer{value: -16776961}]"
// With dependsOnParameter false the gradient becomes a static field of CacheForCanvas1, created
// when first found null, and a local variable of the same name is read from it. That local is what
// the fills pass to pGradient.get, so this declaration goes first in a body.
#define GR_SHINE "GradientDeclaration{identifier: \"shine\", " GR_COLORS ", locations: [0, 1], dependsOnParameter: false}"
// The arguments are pasted as text: onRectangle is "true" or "false", and shadow is "NULL" or a
// name with its own escaped quotes, as in "\"glow\"". With "true", resizable two-point and
// circular fills measure the rectangle r and need no path bounds; with "false" they compute
// pBounds from p. Angular fills compute pBounds either way.
#define GR_APPLY(onRectangle, shadow, options)                                                                                    \
    "ApplyGradientFillWithShadow{usesShapePathBoundingRectangle: " onRectangle ", gradient: \"shine\", shadow: " shadow             \
    ", options: " options ", pathIdentifier: \"p\", drawCall: " GR_DRAW "}"
// The fill of the path, without shadow.
#define GR_FILL(options) GR_SHINE ", " GR_PATH ", " GR_APPLY("false", "NULL", options)
// The same fill inside the section of the cached rectangle r, 100 by 80 at
// (10, 20) in the document, drawn to the right edge given.
#define GR_ON_RECTANGLE(options) GR_ON_RECTANGLE_TO("110", options)
// The argument right is an edge, not a width: the rectangle is built from left 10, top 20, right
// and bottom 100. With 110 it measures 110 - 10 = 100 by 100 - 20 = 80, the size in the document.
// With 210 it is 200 wide while the section's Rectangle and the options still say 100, which makes
// the drawn shape differ from the document. The fill sits inside the section's content because
// only there can r stand in for the bounds of p.
#define GR_ON_RECTANGLE_TO(right, options)                                                                                                  \
    GR_SHINE ", CanvasCacheRequest{type: TypeRectangle{}, value: Construct{type: TypeRectangle{}, arguments: [10, 20, " right ", 100]}, identifier: \"r\"}, " \
    "Declaration{type: TypeRectangle{}, identifier: \"r\", value: CanvasCacheAccess{identifier: \"r\"}}, "                                \
    "ShapeSectionContentWithRectangle{identifier: \"r\", rectangle: Rectangle{x: 10, y: 20, width: 100, height: 80}, content: [" GR_PATH \
    ", " GR_APPLY("true", "NULL", options) "]}"
// Start and end are offsets from middlePoint, not positions. In a fixed fill they are added at
// once: -50 and 50 around 60 give x from 10 to 110, with y staying 60. In a resizable fill the
// middle becomes the rectangle's centre and each offset is scaled by its own axis, so 50 turns
// into 50f * r.width() / 100f and 10 into 10f * r.height() / 80f. An offset of 0 leaves just the
// centre.
#define GR_TWO_POINT(resizable, start, end)                                                                                       \
    "TwoPointGradientOptions{isResizable: " resizable ", middlePoint: Point{x: 60, y: 60}, size: Size{width: 100, height: 80}, "  \
    "startPoint: " start ", endPoint: " end "}"
// The end point stays at the middle, so start alone decides whether the two centres coincide. An
// offset of 0.0000009 still counts as the same centre, while 0.5 gives 60.5 against 60 and brings
// the warning. Fixed fills print the radii as they are; resizable ones multiply radii and centre
// offsets by one ratio, the smaller of the width and height ratios, so the circle stays round.
// When both radii are 0, resizable or not, no shader is expected and the colour is set to
// transparent.
#define GR_CIRCULAR(resizable, start, startRadius, endRadius)                                                                     \
    "CircularGradientOptions{isResizable: " resizable ", middlePoint: Point{x: 60, y: 60}, size: Size{width: 100, height: 80}, "  \
    "startPoint: " start ", endPoint: Point{x: 0, y: 0}, startRadius: " startRadius ", endRadius: " endRadius "}"
// The two angles are given separately because they serve different ends. A normalized angle of 0,
// 90, 180 or 270 expects a line along an edge of the bounds with no matrix, even when angle is 360
// or -270. Other angles rotate the path, and there angle itself is printed, negated. No middle
// point or size is given, since the line comes from the path's bounds.
#define GR_ANGULAR(angle, normalized) "AngularGradientOptions{isResizable: true, angle: " angle ", normalizedAngle: " normalized "}"
// Stops just before the first coordinate, so a case finishes the call itself with four values and
// "));\n". The trailing space matters: resizable two-point fills break the line after "shine," and
// therefore spell these lines out. There is no paint.reset() here, unlike in the radial form, and
// twoPointFixed checks that it stays away.
#define GR_LINEAR_OPEN "    paint.setStyle(Paint.Style.FILL);\n    paint.setShader(CacheForCanvas1.pGradient.get(shine, "
// The run begins with a line of four spaces, which is part of the expected text. The reset
// discards whatever the paint held before, so the anti-alias flag, the fill style and the shader
// must all be set after it. A case goes on with six values: centre and radius of the start, then
// centre and radius of the end.
#define GR_RADIAL_OPEN                                                                                                            \
    "    \n    paint.reset();\n    paint.setFlags(Paint.ANTI_ALIAS_FLAG);\n    paint.setStyle(Paint.Style.FILL);\n"               \
    "    paint.setShader(CacheForCanvas1.pGradient.get(shine, "
// What GR_DRAW becomes in Java. Joined to the end of a run it also proves that nothing is printed
// between setting up the paint and drawing.
#define GR_DRAWN "    canvas.drawPath(p, paint);\n"
// The RectF is a cached object that still holds the values of the last drawing, so it has to be
// filled again before anything reads it. In angle45 this text stands between rotating p and
// rotating it back, which makes the bounds those of the rotated path.
#define GR_BOUNDS "    RectF pBounds = CacheForCanvas1.pBounds;\n    p.computeBounds(pBounds, true);\n"
// Expected for a fixed fill whose centres differ. The wording differs from the next macro by one
// space, and each of the two cases lists the other's wording as absent, so the two must not be
// merged.
#define GR_SINGLE_ENDPOINT "Android only supports radial gradients with single endpoint."
// Expected for a resizable fill whose centres differ; the warning is printed before the bounds are
// computed.
#define GR_SINGLE_END_POINT "Android only supports radial gradients with single end point."

// The table is a static local, built on the first call and shared by later ones; as the function
// is inline, all translation units use the same one. Within an entry, text joined into one string
// must appear without a gap, while separate strings in the first list may have other lines between
// them but must keep their order. Put text in one string when its closeness matters, such as a
// shader followed at once by its draw call.
inline const std::vector<AndroidGraphicsCase>& androidGradientsCases()
{
    // Two entries show how the numbers come about. In angularFixed the offsets (-40, -5) and (40,
    // 5) around (60, 60) give 20, 55, 100, 65. In angle45 the path is turned by -45 degrees, so
    // the gradient runs level from the left to the right edge of the bounds at centerY; the
    // inverse matrix then turns both the path and these two points back. Without that second
    // transform p would be drawn rotated, and without mapPoints the line would lie in the turned
    // coordinates.
    static const std::vector<AndroidGraphicsCase> cases = {
        // ---- declarations and construction ----
        {"declaredOnParameter",
         "GradientDeclaration{identifier: \"shine\", " GR_COLORS ", locations: [0, 0.25], dependsOnParameter: true}",
         {"    DrawlumeGradient shine = new DrawlumeGradient(new int[]{-65536, -16776961}, new float[]{0f, 0.25f});\n"},
         {"CacheForCanvas1.shine", "if ("}},
        {"declaredCached", GR_SHINE,
         {"    private static DrawlumeGradient shine = null;\n",
          "    if (CacheForCanvas1.shine == null)\n"
          "        CacheForCanvas1.shine = new DrawlumeGradient(new int[]{-65536, -16776961}, new float[]{0f, 1f});\n"
          "    DrawlumeGradient shine = CacheForCanvas1.shine;\n"},
         {"{\n        CacheForCanvas1"}},
        // The missing gradient's declaration names no parameter: cached.
        {"declaredWithoutParameterKey",
         "GradientDeclaration{identifier: \"missing\", colors: [SystemColor{selector: \"blackColor\"}, SystemColor{selector: \"redColor\"}], "
         "locations: [0, 1]}",
         {"    if (CacheForCanvas1.missing == null)\n"
          "        CacheForCanvas1.missing = new DrawlumeGradient(new int[]{Color.BLACK, Color.RED}, new float[]{0f, 1f});\n"
          "    DrawlumeGradient missing = CacheForCanvas1.missing;\n"},
         {}},
        {"withoutLocations",
         "GradientDeclaration{identifier: \"none\", " GR_COLORS ", dependsOnParameter: true}, "
         "GradientDeclaration{identifier: \"empty\", " GR_COLORS ", locations: [], dependsOnParameter: false}, "
         "Declaration{type: TypeGradient{}, identifier: \"inline\", value: InlineGradient{start: Integer{value: 3}, end: Integer{value: 4}}}",
         {"    DrawlumeGradient none = new DrawlumeGradient(new int[]{-65536, -16776961}, null);\n",
          "        CacheForCanvas1.empty = new DrawlumeGradient(new int[]{-65536, -16776961}, null);\n",
          "    DrawlumeGradient inline = new DrawlumeGradient(new int[]{3, 4}, null);\n"},
         {"new float[]"}},
        // ---- fixed fills ----
        {"twoPointFixed",
         GR_FILL("TwoPointGradientOptions{isResizable: false, middlePoint: Point{x: 50, y: 50}, size: Size{width: 100, height: 100}, "
                 "startPoint: Point{x: -50, y: 0}, endPoint: Point{x: 50, y: 0}}"),
         {"    private static DrawlumeLinearGradient pGradient = new DrawlumeLinearGradient();\n", "    p.close();\n" GR_LINEAR_OPEN "0f, 50f, 100f, 50f));\n" GR_DRAWN},
         {"paint.reset", "Warning", "computeBounds"}},
        {"angularFixed",
         GR_FILL("AngularGradientOptions{isResizable: false, angle: 30, normalizedAngle: 30, middlePoint: Point{x: 60, y: 60}, "
                 "startPoint: Point{x: -40, y: -5}, endPoint: Point{x: 40, y: 5}}"),
         {GR_LINEAR_OPEN "20f, 55f, 100f, 65f));\n" GR_DRAWN}, {"postRotate", "computeBounds"}},
        {"linearUnwrapped",
         GR_SHINE ", " GR_PATH ", SetLinearGradient{gradient: \"shine\", pathIdentifier: \"p\", startPoint: Point{x: 1, y: 2}, endPoint: Point{x: 3, y: 4}, wrap: false}",
         {GR_LINEAR_OPEN "1f, 2f, 3f, 4f));\n"}, {}},
        {"radialSameCentre", GR_FILL(GR_CIRCULAR("false", "Point{x: 0, y: 0}", "0", "20")),
         {"    private static DrawlumeRadialGradient pGradient = new DrawlumeRadialGradient();\n",
          "    p.close();\n" GR_RADIAL_OPEN "60f, 60f, 0f, 60f, 60f, 20f));\n" GR_DRAWN},
         {"Warning"}},
        {"radialCentresWithinAMillionth", GR_FILL(GR_CIRCULAR("false", "Point{x: 0.0000009, y: -0.0000009}", "0", "20")),
         {GR_RADIAL_OPEN}, {"Warning"}},
        {"radialCentresApart", GR_FILL(GR_CIRCULAR("false", "Point{x: 0.5, y: 0}", "5", "20")),
         {"    p.close();\n    // Warning: " GR_SINGLE_ENDPOINT "\n" GR_RADIAL_OPEN "60.5f, 60f, 5f, 60f, 60f, 20f));\n" GR_DRAWN},
         {GR_SINGLE_END_POINT}},
        // Both radii 0: the platform refuses such a shader; nothing is filled.
        {"radialOfNoSize", GR_FILL(GR_CIRCULAR("false", "Point{x: 0, y: 0}", "0", "0")),
         {"    p.close();\n    \n    paint.reset();\n    paint.setFlags(Paint.ANTI_ALIAS_FLAG);\n    paint.setStyle(Paint.Style.FILL);\n"
          "    paint.setColor(Color.TRANSPARENT);\n" GR_DRAWN},
         {"setShader", "DrawlumeRadialGradient"}},
        {"radialOfNoSizeResizable", GR_FILL(GR_CIRCULAR("true", "Point{x: 0, y: 0}", "0", "0")),
         {"    paint.setColor(Color.TRANSPARENT);\n" GR_DRAWN}, {"setShader", "DrawlumeRadialGradient"}},
        {"withShadow",
         GR_SHINE ", ShadowDeclaration{identifier: \"glow\", color: Integer{value: 5}, offset: Size{width: 3, height: 4}, radius: 2}, " GR_PATH
         ", " GR_APPLY("false", "\"glow\"", GR_TWO_POINT("false", "Point{x: -50, y: 0}", "Point{x: 50, y: 0}")),
         {GR_LINEAR_OPEN "10f, 60f, 110f, 60f));\n    canvas.saveLayerAlpha(null, 255, Canvas.ALL_SAVE_FLAG);\n",
          "        shadowPaint.set(paint);\n", "        canvas.drawPath(p, shadowPaint);\n", "    canvas.restore();\n" GR_DRAWN},
         {}},
        // Another kind of options, or options without isResizable: the
        // shape is drawn with the paint as it was.
        {"unexpectedOptions",
         GR_FILL("ImageOptions{isTiled: true}") ", "
         GR_APPLY("false", "NULL", "TwoPointGradientOptions{middlePoint: Point{x: 60, y: 60}, startPoint: Point{x: -50, y: 0}, endPoint: Point{x: 50, y: 0}}"),
         {"    p.close();\n" GR_DRAWN GR_DRAWN}, {"setShader", "setStyle"}},
        // ---- resizable fills ----
        {"twoPointOnRectangle", GR_ON_RECTANGLE(GR_TWO_POINT("true", "Point{x: 0, y: 0}", "Point{x: 50, y: 10}")),
         {"    paint.setStyle(Paint.Style.FILL);\n    paint.setShader(CacheForCanvas1.pGradient.get(shine,\n"
          "            r.centerX(),\n            r.centerY(),\n            r.centerX() + 50f * r.width() / 100f,\n"
          "            r.centerY() + 10f * r.height() / 80f));\n" GR_DRAWN},
         {"computeBounds", "pBounds"}},
        {"twoPointOnBezier", GR_FILL(GR_TWO_POINT("true", "Point{x: -50, y: 0}", "Point{x: 50, y: 10}")),
         {"    private static RectF pBounds = new RectF();\n",
          "    p.close();\n" GR_BOUNDS "    paint.setStyle(Paint.Style.FILL);\n    paint.setShader(CacheForCanvas1.pGradient.get(shine,\n"
          "            pBounds.centerX() - 50f * pBounds.width() / 100f,\n            pBounds.centerY(),\n"
          "            pBounds.centerX() + 50f * pBounds.width() / 100f,\n            pBounds.centerY() + 10f * pBounds.height() / 80f));\n" GR_DRAWN},
         {}},
        {"circularOnRectangle", GR_ON_RECTANGLE(GR_CIRCULAR("true", "Point{x: 0, y: 0}", "0", "40")),
         {"    float pResizeRatio = Math.min(r.width() / 100f, r.height() / 80f);\n" GR_RADIAL_OPEN
          "r.centerX(), r.centerY(), 0f, r.centerX(), r.centerY(), 40f * pResizeRatio));\n"},
         {"computeBounds", "Warning"}},
        // Twice the document's width, the document's height: min(2, 1).
        {"circularTwiceAsWide", GR_ON_RECTANGLE_TO("210", GR_CIRCULAR("true", "Point{x: 0, y: 0}", "0", "40")),
         {"    float pResizeRatio = Math.min(r.width() / 100f, r.height() / 80f);\n"}, {}},
        {"circularOnBezierApart", GR_FILL(GR_CIRCULAR("true", "Point{x: 10, y: 0}", "5", "40")),
         {"    p.close();\n    // Warning: " GR_SINGLE_END_POINT "\n" GR_BOUNDS
          "    float pResizeRatio = Math.min(pBounds.width() / 100f, pBounds.height() / 80f);\n" GR_RADIAL_OPEN
          "pBounds.centerX() + 10f * pResizeRatio, pBounds.centerY(), 5f * pResizeRatio, pBounds.centerX(), pBounds.centerY(), "
          "40f * pResizeRatio));\n"},
         {GR_SINGLE_ENDPOINT}},
        {"angle0", GR_FILL(GR_ANGULAR("360", "0")), {GR_BOUNDS GR_LINEAR_OPEN "pBounds.left, pBounds.top, pBounds.right, pBounds.top));\n"},
         {"Matrix", "Rotate"}},
        {"angle90", GR_FILL(GR_ANGULAR("-270", "90")), {GR_BOUNDS GR_LINEAR_OPEN "pBounds.left, pBounds.top, pBounds.left, pBounds.bottom));\n"},
         {"Matrix", "Rotate"}},
        {"angle180", GR_FILL(GR_ANGULAR("180", "180")), {GR_BOUNDS GR_LINEAR_OPEN "pBounds.right, pBounds.top, pBounds.left, pBounds.top));\n"},
         {"Matrix", "Rotate"}},
        {"angle270", GR_FILL(GR_ANGULAR("270", "270")), {GR_BOUNDS GR_LINEAR_OPEN "pBounds.left, pBounds.bottom, pBounds.left, pBounds.top));\n"},
         {"Matrix", "Rotate"}},
        // On a shape built from its rectangle too, the angle measures the path.
        {"angle0OnRectangle", GR_ON_RECTANGLE(GR_ANGULAR("0", "0")), {GR_BOUNDS GR_LINEAR_OPEN "pBounds.left, pBounds.top, pBounds.right, pBounds.top));\n"}, {}},
        {"angle45", GR_FILL(GR_ANGULAR("45", "45")),
         {"    private static Matrix pGradientTransform = new Matrix();\n    private static RectF pBounds = new RectF();\n"
          "    private static Matrix pGradientInvertedTransform = new Matrix();\n    private static float[] pGradientPoints = new float[4];\n",
          "    p.close();\n    Matrix pGradientTransform = CacheForCanvas1.pGradientTransform;\n    pGradientTransform.reset();\n"
          "    pGradientTransform.postRotate(-45f);\n    p.transform(pGradientTransform);\n" GR_BOUNDS
          "    Matrix pGradientInvertedTransform = CacheForCanvas1.pGradientInvertedTransform;\n"
          "    pGradientTransform.invert(pGradientInvertedTransform);\n    p.transform(pGradientInvertedTransform);\n"
          "    float[] pGradientPoints = CacheForCanvas1.pGradientPoints;\n    pGradientPoints[0] = pBounds.left;\n"
          "    pGradientPoints[1] = pBounds.centerY();\n    pGradientPoints[2] = pBounds.right;\n    pGradientPoints[3] = pBounds.centerY();\n"
          "    pGradientInvertedTransform.mapPoints(pGradientPoints);\n" GR_LINEAR_OPEN
          "pGradientPoints[0], pGradientPoints[1], pGradientPoints[2], pGradientPoints[3]));\n" GR_DRAWN},
         {}},
        // The rotation is by the angle as given, not its normalised form.
        {"angleBeyondATurn", GR_FILL(GR_ANGULAR("405", "45")), {"    pGradientTransform.postRotate(-405f);\n"}, {}},
    };
    // The caller gets a reference to the static table, valid until the program ends. The macros
    // may be undefined below because their text was already expanded into the literals above.
    return cases;
}

#undef GR_PATH
#undef GR_DRAW
#undef GR_COLORS
#undef GR_SHINE
#undef GR_APPLY
#undef GR_FILL
#undef GR_ON_RECTANGLE
#undef GR_ON_RECTANGLE_TO
#undef GR_TWO_POINT
#undef GR_CIRCULAR
#undef GR_ANGULAR
#undef GR_LINEAR_OPEN
#undef GR_RADIAL_OPEN
#undef GR_DRAWN
#undef GR_BOUNDS
#undef GR_SINGLE_ENDPOINT
#undef GR_SINGLE_END_POINT
