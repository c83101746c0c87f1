/*
 * Supplies a table of Android shadow cases, each pairing drawing statements in the rule notation
 * with Java fragments that belong in the generated code and fragments that must stay out of it,
 * plus the text of the Java helper class those fragments call. The SH_ macros are string literals
 * that the compiler joins with their neighbours, so changing one shared statement or Java block
 * changes each case built from it. The fragments read dx, dy and color and call get and
 * setBlurOfPaint, so the helper's text and the table have to keep the same names.
 */
#pragma once
// Shadow statements as the Android drawing and text modules leave them,
// each the body of canvas1's drawing method, with what the Android
// graphics-call modules make of them in "Code.java" (see
// AndroidGraphicsCases.h). The module test checks the text; the Java check
// compiles every case in one javac run, beside the generated shadow class
// and the style class's two shared transfer modes.

#include "rulegraft/modules/AndroidGraphicsCases.h"

// A rectangle drawn with the default paint, and the shadows' values.
#define SH_RECT "Declaration{type: TypeRectangle{}, identifier: \"r\", value: Construct{type: TypeRectangle{}}}"
// The rectangle r comes from SH_RECT, which has to stand earlier in the case. The paint is a node,
// not a fixed name, so the same statement prints with paint when it stands alone and with
// shadowPaint inside an outer shadow. An inner shadow prints it twice: once in the shadow's
// colour, then blurred and white in a destination-out layer moved by the offset, which cuts the
// middle away and leaves a coloured rim.
#define SH_DRAW "Statement{content: CallMethod{receiver: DrawingContext{}, name: \"drawRect\", arguments: [\"r\", DefaultPaintIdentifier{}]}}"
// Colour 5, width 3, height 4 and radius 2 all differ, so an argument in the wrong place shows up:
// outerDeclared expects get(5, 3f, 4f, 2f), width becoming dx and height dy. The object sits in a
// static field of the cache class and get refills it, keeping its BlurMaskFilter for as long as
// the radius stays the same.
#define SH_DECLARE "ShadowDeclaration{identifier: \"shadow\", color: Integer{value: 5}, offset: Size{width: 3, height: 4}, radius: 2}"
// With no identifier there is neither a variable to read nor a cache field to refill. The
// outerInline case therefore expects a new object at each use, two in the translate call for dx
// and dy and another for setBlurOfPaint, and rules out the empty constructor that a cache field
// would call.
#define SH_INLINE "InlineShadow{color: Integer{value: 5}, offset: Size{width: 3, height: 4}, radius: 2}"
// The four kinds of shadow statement, each with no shadow, must vanish together with the draw call
// they carry. In nullShadows three of them hold SH_DRAW and a fourth SH_DRAW stands alone, yet
// only one drawRect may be printed; the forbidden pair of consecutive drawRect lines catches a
// leftover. Nothing declares the shape t, so a surviving text statement would have no variable to
// refer to.
#define SH_NULLS                                                                                                                  \
    "ApplyShadow{shadow: NULL, drawCall: " SH_DRAW "}, ApplyInnerShadow{shadow: NULL, drawCall: " SH_DRAW "}, "                  \
    "ApplyTextShadow{shape: \"t\", shadow: NULL, drawCall: " SH_DRAW "}, "                                                       \
    "ApplyTextInnerShadow{shape: \"t\", shadow: NULL, horizontal: 0, horizontalAlignment: 0, string: \"x\"}"
// A shadow chosen by a condition.
#define SH_CHOSEN "Branch{condition: Less{left: Integer{value: 1}, right: Integer{value: 2}}, true: \"shadow\", false: \"other\"}"
// A text box on the rectangle with both shadows.
#define SH_TEXT(outer, inner)                                                                                                     \
    SH_RECT ", ShapeSectionContentWithRectangle{identifier: \"r\", rectangle: Rectangle{x: 0, y: 0, width: 100, height: 50}, "   \
    "content: [TextShape{shape: \"title\", clipCall: NULL, text: Text{string: String{content: \"Hi\"}, font: SystemFont{filename: NULL, " \
    "size: 12, weight: FontWeightBold{}}, color: Integer{value: 7}, insets: Insets{horizontal: 0, vertical: 0}, horizontalAlignment: 2, " \
    "verticalAlignment: 0, outerShadow: " outer ", innerShadow: " inner "}}]}"
// The outer shadow's block up to the draw call, and after it.
#define SH_OUTER_OPEN                                                                                                             \
    "    canvas.saveLayerAlpha(null, 255, Canvas.ALL_SAVE_FLAG);\n    {\n        canvas.translate(shadow.dx, shadow.dy);\n"
// The order of these calls makes the shadow. The shape is first drawn blurred into the layer from
// SH_OUTER_OPEN; only then does shadowPaint turn to source-in, since drawing the shape that way
// into an empty layer would leave nothing. The inner layer is filled with the shadow's colour and,
// on its restore, keeps that colour only where the blurred shape lies. The second restore closes
// the outer layer and undoes the translation. As shadowPaint is cached, set(paint) also clears the
// source-in mode left by an earlier drawing.
#define SH_OUTER_PAINT                                                                                                            \
    "        Paint shadowPaint = CacheForCanvas1.shadowPaint;\n        shadowPaint.set(paint);\n"                               \
    "        shadow.setBlurOfPaint(shadowPaint);\n        canvas.drawRect(r, shadowPaint);\n"                                     \
    "        shadowPaint.setXfermode(GlobalCache.blendModeSourceIn);\n"                                                          \
    "        canvas.saveLayer(null, shadowPaint, Canvas.ALL_SAVE_FLAG);\n        {\n            canvas.drawColor(shadow.color);\n" \
    "        }\n        canvas.restore();\n    }\n    canvas.restore();\n"

// Each entry gives a name, the statements, the Java fragments to find and the fragments that must
// be absent. Being inline, the function shares one table among the sources that include this
// header. Fragments carry their indentation and line ends, so a change in the printer's spacing
// breaks them too.
inline const std::vector<AndroidGraphicsCase>& androidShadowsCases()
{
    // Two expectations need working out. In rotatedOuter the canvas is already turned by 30
    // degrees, so the inverse matrix is applied, then the offset, then the rotation again; the
    // shadow thus moves by 3 and 4 along the unturned axes while the shape stays turned. In the
    // chosen cases the parentheses matter because 1 < 2 ? shadow : other.dx would read dx from
    // other alone, which the forbidden \": other.\" detects.
    static const std::vector<AndroidGraphicsCase> cases = {
        {"nullShadows", SH_RECT ", " SH_NULLS ", " SH_DRAW, {"    canvas.drawRect(r, paint);\n    \n}\n"},
         {"saveLayer", "Shadow", "shadow", "drawRect(r, paint);\n    canvas.drawRect"}},
        {"outerDeclared", SH_RECT ", " SH_DECLARE ", ApplyShadow{shadow: \"shadow\", drawCall: " SH_DRAW "}, " SH_DRAW,
         {"    private static DrawlumeShadow shadow = new DrawlumeShadow();\n",
          "    DrawlumeShadow shadow = CacheForCanvas1.shadow.get(5, 3f, 4f, 2f);\n", SH_OUTER_OPEN, SH_OUTER_PAINT,
          "    canvas.drawRect(r, paint);\n"},
         {"currentTransformation", "new DrawlumeShadow(5"}},
        // A zero offset is still translated: it is read from the shadow
        // at run time, never folded to a literal the tracking would drop.
        {"zeroOffsetAndRadius",
         SH_RECT ", ShadowDeclaration{identifier: \"shadow\", color: Integer{value: 5}, offset: Size{width: 0, height: 0}, radius: 0}, "
                 "ApplyShadow{shadow: \"shadow\", drawCall: " SH_DRAW "}",
         {"    DrawlumeShadow shadow = CacheForCanvas1.shadow.get(5, 0f, 0f, 0f);\n", SH_OUTER_OPEN, SH_OUTER_PAINT}, {}},
        {"outerInline", SH_RECT ", ApplyShadow{shadow: " SH_INLINE ", drawCall: " SH_DRAW "}",
         {"        canvas.translate(new DrawlumeShadow(5, 3f, -4f, 2f).dx, new DrawlumeShadow(5, 3f, -4f, 2f).dy);\n",
          "        new DrawlumeShadow(5, 3f, -4f, 2f).setBlurOfPaint(shadowPaint);\n"},
         {"DrawlumeShadow shadow", "DrawlumeShadow()"}},
        {"rotatedOuter",
         SH_RECT ", " SH_DECLARE ", NestedDrawingState{content: [ApplyTransform{rotation: 30}, ApplyShadow{shadow: \"shadow\", drawCall: " SH_DRAW
                 "}, " SH_DRAW "]}",
         {"    Stack<Matrix> currentTransformation = new Stack<Matrix>();\n",
          "    canvas.rotate(30f);\n    currentTransformation.peek().postRotate(30f);\n",
          "    {\n        Matrix invertedCurrentTransformation = new Matrix();\n"
          "        currentTransformation.peek().invert(invertedCurrentTransformation);\n"
          "        canvas.concat(invertedCurrentTransformation);\n        canvas.translate(shadow.dx, shadow.dy);\n"
          "        canvas.concat(currentTransformation.peek());\n"},
         {"postTranslate(shadow"}},
        {"outerAndInner",
         SH_RECT ", " SH_DECLARE ", ApplyShadow{shadow: \"shadow\", drawCall: " SH_DRAW "}, " SH_DRAW ", ApplyInnerShadow{shadow: \"shadow\", drawCall: " SH_DRAW "}",
         {SH_OUTER_OPEN, SH_OUTER_PAINT, "    canvas.drawRect(r, paint);\n",
          "    canvas.saveLayerAlpha(null, 255, Canvas.ALL_SAVE_FLAG);\n    {\n        \n        paint.reset();\n"
          "        paint.setFlags(Paint.ANTI_ALIAS_FLAG);\n        paint.setColor(shadow.color);\n        canvas.drawRect(r, paint);\n"
          "        \n        paint.reset();\n        paint.setFlags(Paint.ANTI_ALIAS_FLAG);\n"
          "        paint.setXfermode(GlobalCache.blendModeDestinationOut);\n        canvas.saveLayer(null, paint, Canvas.ALL_SAVE_FLAG);\n"
          "        {\n            canvas.translate(shadow.dx, shadow.dy);\n",
          "            paint.setColor(Color.WHITE);\n            shadow.setBlurOfPaint(paint);\n            canvas.drawRect(r, paint);\n"
          "        }\n        canvas.restore();\n    }\n    canvas.restore();\n"},
         {}},
        {"textShadows", SH_DECLARE ", " SH_TEXT("\"shadow\"", "\"shadow\""),
         {"        canvas.translate(shadow.dx, shadow.dy);\n",
          "        TextPaint textShadowPaint = CacheForCanvas1.textShadowPaint;\n        textShadowPaint.set(titleTextPaint);\n"
          "        shadow.setBlurOfPaint(textShadowPaint);\n        StaticLayout shadowLayout = CacheForCanvas1.shadowLayout.get(",
          "        shadowLayout.draw(canvas);\n",
          "    titleStaticLayout.draw(canvas);\n",
          "        TextPaint textShadowPaint = CacheForCanvas1.textShadowPaint;\n        textShadowPaint.set(titleTextPaint);\n"
          "        textShadowPaint.setColor(shadow.color);\n        StaticLayout shadowLayout = CacheForCanvas1.shadowLayout.get(",
          "            textShadowPaint.setColor(Color.WHITE);\n            shadow.setBlurOfPaint(textShadowPaint);\n"
          "            shadowLayout.draw(canvas);\n"},
         {"DefaultShadowLayoutIdentifier"}},
        // A shadow chosen by a condition is read in parentheses before its
        // fields and its blur call, in all four kinds of shadow.
        {"chosenShadows",
         SH_DECLARE ", ShadowDeclaration{identifier: \"other\", color: Integer{value: 6}, offset: Size{width: 1, height: 2}, radius: 3}, "
         SH_TEXT(SH_CHOSEN, SH_CHOSEN) ", ApplyShadow{shadow: " SH_CHOSEN ", drawCall: " SH_DRAW "}, " SH_DRAW ", "
         "ApplyInnerShadow{shadow: " SH_CHOSEN ", drawCall: " SH_DRAW "}",
         {"        (1 < 2 ? shadow : other).setBlurOfPaint(textShadowPaint);\n",
          "        textShadowPaint.setColor((1 < 2 ? shadow : other).color);\n",
          "        canvas.translate((1 < 2 ? shadow : other).dx, (1 < 2 ? shadow : other).dy);\n",
          "        (1 < 2 ? shadow : other).setBlurOfPaint(shadowPaint);\n",
          "            canvas.drawColor((1 < 2 ? shadow : other).color);\n",
          "        paint.setColor((1 < 2 ? shadow : other).color);\n",
          "            (1 < 2 ? shadow : other).setBlurOfPaint(paint);\n"},
         {": other."}},
        {"textNullShadows", SH_TEXT("NULL", "NULL"), {"    titleStaticLayout.draw(canvas);\n"}, {"shadowLayout", "textShadowPaint", "saveLayer"}},
        // On a canvas turned over (counting upwards) the offset's y moves the
        // other way; the shadow prints as itself. No shadow stays none.
        {"turnedOuterAndInner",
         SH_RECT ", " SH_DECLARE ", ApplyShadow{shadow: TurnedShadow{shadow: \"shadow\"}, drawCall: " SH_DRAW "}, " SH_DRAW
                 ", ApplyInnerShadow{shadow: TurnedShadow{shadow: \"shadow\"}, drawCall: " SH_DRAW "}",
         {"    {\n        canvas.translate(shadow.dx, -shadow.dy);\n", "        shadow.setBlurOfPaint(shadowPaint);\n",
          "            canvas.drawColor(shadow.color);\n", "        paint.setColor(shadow.color);\n",
          "        {\n            canvas.translate(shadow.dx, -shadow.dy);\n"},
         {"TurnedShadow", "translate(shadow.dx, shadow.dy)"}},
        {"turnedChosen",
         SH_RECT ", " SH_DECLARE ", ShadowDeclaration{identifier: \"other\", color: Integer{value: 6}, offset: Size{width: 1, height: 2}, radius: 3}, "
         "ApplyShadow{shadow: TurnedShadow{shadow: " SH_CHOSEN "}, drawCall: " SH_DRAW "}, " SH_DRAW ", "
         "ApplyInnerShadow{shadow: TurnedShadow{shadow: " SH_CHOSEN "}, drawCall: " SH_DRAW "}",
         {"        (1 < 2 ? shadow : other).setBlurOfPaint(shadowPaint);\n", "            canvas.drawColor((1 < 2 ? shadow : other).color);\n",
          "        paint.setColor((1 < 2 ? shadow : other).color);\n", "            (1 < 2 ? shadow : other).setBlurOfPaint(paint);\n"},
         {": other.", "TurnedShadow"}},
        {"turnedNull",
         SH_RECT ", ApplyShadow{shadow: TurnedShadow{shadow: NULL}, drawCall: " SH_DRAW "}, ApplyInnerShadow{shadow: TurnedShadow{shadow: NULL}, "
                 "drawCall: " SH_DRAW "}, " SH_DRAW,
         {"    canvas.drawRect(r, paint);\n"},
         {"TurnedShadow", "saveLayer", "shadow"}},
    };
    // The table is built on the first call and lives until the program ends, so callers may keep
    // the reference or pointers to its entries.
    return cases;
}

// The helper class as the style-class file holds it.
inline constexpr const char* kAndroidShadowClass =
    "\n"
    "class DrawlumeShadow {\n"
    "    int color;\n"
    "    float dx, dy;\n"
    "    private float radius;\n"
    "    private BlurMaskFilter blurMaskFilter;\n"
    "    \n"
    "    DrawlumeShadow() {\n"
    "        \n"
    "    }\n"
    "    \n"
    "    DrawlumeShadow(int color, float dx, float dy, float radius) {\n"
    "        this.get(color, dx, dy, radius);\n"
    "    }\n"
    "    \n"
    "    DrawlumeShadow get(int color, float dx, float dy, float radius) {\n"
    "        this.color = color;\n"
    "        this.dx = dx;\n"
    "        this.dy = dy;\n"
    "        \n"
    "        if (this.radius != radius) {\n"
    "            this.blurMaskFilter = null;\n"
    "            this.radius = radius;\n"
    "        }\n"
    "        \n"
    "        return this;\n"
    "    }\n"
    "    \n"
    "    void setBlurOfPaint(Paint paint) {\n"
    "        if (this.radius <= 0)\n"
    "            return;\n"
    "        \n"
    "        if (this.blurMaskFilter == null)\n"
    "            this.blurMaskFilter = new BlurMaskFilter(this.radius, BlurMaskFilter.Blur.NORMAL);\n"
    "        \n"
    "        paint.setMaskFilter(this.blurMaskFilter);\n"
    "    }\n"
    "}\n";

#undef SH_RECT
#undef SH_DRAW
#undef SH_DECLARE
#undef SH_INLINE
#undef SH_NULLS
#undef SH_TEXT
#undef SH_OUTER_OPEN
#undef SH_OUTER_PAINT
