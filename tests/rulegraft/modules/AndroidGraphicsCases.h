/*
 * Holds a table of drawing statements with the Java they should become, and the two helpers that
 * check such a table. androidGraphicsCode wraps a body in a whole drawing method, parses it as a
 * rule, runs the tree through a processor shared by all calls and returns the generated text.
 * androidGraphicsMismatch then searches that text for the expected runs and the forbidden words
 * and returns a list of complaints. On most failures the first helper returns an empty string and
 * puts the reason in its error argument, if one is given. The case structure and both helpers work
 * on any table of this form, not just the one below.
 */
#pragma once
// Drawing statements as the Android drawing modules leave them, each
// written in the rule notation as the body of canvas1's drawing method, with
// what the Android graphics-call modules make of them in "Code.java". The
// module tests check the text; the Java check compiles every case in one
// javac run. Each body declares what its statements use (the rectangle
// "r", the matrix "m", the float "w") so that the method compiles.

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/DGResult.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <QString>
#include <QStringList>

#include <vector>

// The class names of the nine Android graphics-call modules.
inline const QStringList& androidGraphicsModuleClasses()
{
    // Built on the first call and shared afterwards. androidGraphicsCode does not read this list:
    // it takes whatever modules the configuration yields, so a change here does not alter the
    // generated text.
    static const QStringList classes{
        QStringLiteral("DGModule_Context_Android"),   QStringLiteral("DGModule_Paths_Android"),
        QStringLiteral("DGModule_Transforms_Android"), QStringLiteral("DGModule_Colors_Android"),
        QStringLiteral("DGModule_Colors_Derivation_Andrioid"), QStringLiteral("DGModule_Blending_Android"),
        QStringLiteral("DGModule_Gradients_Android"), QStringLiteral("DGModule_Shadows_Android"),
        QStringLiteral("DGModule_Images_Android")};
    return classes;
}

// A plain aggregate, which the tables fill by position; reordering the members would silently swap
// lists of the same type. It does not own its strings, so they must be literals or outlive the
// case.
struct AndroidGraphicsCase {
    const char* name;
    const char* body;                     // the drawing statements
    // The search for a run starts where the one before ended, so runs cannot overlap and a
    // repeated run needs a second occurrence.
    std::vector<const char*> expected;    // in this order, each a run of whole lines
    // Plain, case-sensitive substrings: "save" also rules out "saveLayerAlpha", but "scale" does
    // not match "postScale".
    std::vector<const char*> absent;      // nowhere in the file
};

// Statements that draw something visible and compile on the stand-ins.
#define AG_DRAW(n) "Statement{content: CallMethod{receiver: DrawingContext{}, name: \"drawColor\", arguments: [Integer{value: " #n "}]}}"
// Built without arguments, so r carries no useful size. It gives the path, clip and layer cases a
// variable to name.
#define AG_RECT "Declaration{type: TypeRectangle{}, identifier: \"r\", value: Construct{type: TypeRectangle{}}}"
// Gives the cases that pass a whole matrix something to concatenate, transform a path with or
// invert.
#define AG_MATRIX "Declaration{type: TypeTransform2D{}, identifier: \"m\", value: Construct{type: TypeTransform2D{}}}"
// The path comes from the cache class and is reset at once, since the cached object still holds
// the outline of the previous drawing.
#define AG_PATH "PathDeclaration{identifier: \"p\"}"
// The expression decides the form of the output, while the identifier supplies the variable that
// is printed. Whole numbers for all four values, negative ones included, give p.addRect(r, ...). A
// width of 100.5, a variable as width, a missing height or something that is no Rectangle gives
// the outline traced by hand.
#define AG_ADD_RECT(expression) AG_RECT ", " AG_PATH ", PathAddRect{path: \"p\", rectangleIdentifier: \"r\", rectangleExpression: " expression "}"
// The outline starts at the top left and goes clockwise, the direction addRect is given too. It
// reads the edges of r and not the numbers of the expression, so it works when those are unknown.
#define AG_TRACE_R                                                                                              \
    "    p.moveTo(r.left, r.top);\n    p.lineTo(r.right, r.top);\n    p.lineTo(r.right, r.bottom);\n" \
    "    p.lineTo(r.left, r.bottom);\n    p.close();\n"
// The stack starts with one identity matrix so that peek() has something to return before any
// push. It is expected only where a transform is tracked; the identities case checks that it is
// otherwise left out.
#define AG_STACK "    Stack<Matrix> currentTransformation = new Stack<Matrix>();\n    currentTransformation.push(new Matrix());\n"
// Pushes a copy of the top matrix, so changes inside the nested state leave the outer one alone.
// It is expected only when the state also applies the tracked matrix; trackedNotApplied wants the
// bare canvas.save().
#define AG_SAVE "    canvas.save();\n    currentTransformation.push(new Matrix(currentTransformation.peek()));\n"
// Undoes AG_SAVE. Without the pop, a later peek() would return the matrix of the state that has
// just ended.
#define AG_RESTORE "    currentTransformation.pop();\n    canvas.restore();\n"

// Many entries check that nothing is printed. A nested state or layer with no content leaves no
// save or restore, even when its content only becomes empty because rules drop a rotation by 0 or
// an identity transform. Some expected runs end in "\n    \n}\n", which ties them to the end of
// the method and so shows that no further call follows.
inline const std::vector<AndroidGraphicsCase>& androidGraphicsCases()
{
    // In the layer cases an alpha of 0.5 becomes 0.5 * 255 = 127.5, printed as 128, and a missing
    // alpha becomes 255. Blend mode 0 and a blend mode without a number both count as normal and
    // set no transfer mode. In twoInverses each inverse stands in a block of its own, because both
    // declare a variable of the same name.
    static const std::vector<AndroidGraphicsCase> cases = {
        // ---- drawing context ----
        {"oneStatement", "NestedDrawingState{content: " AG_DRAW(1) "}",
         {"    canvas.save();\n    canvas.drawColor(1);\n    canvas.restore();\n"}, {"currentTransformation"}},
        {"nestedStates", "NestedDrawingState{content: [" AG_DRAW(1) ", NestedDrawingState{content: " AG_DRAW(2) "}, " AG_DRAW(3) "]}",
         {"    canvas.save();\n    canvas.drawColor(1);\n    canvas.save();\n    canvas.drawColor(2);\n    canvas.restore();\n"
          "    canvas.drawColor(3);\n    canvas.restore();\n"},
         {}},
        {"noContent", "[NestedDrawingState{}, " AG_DRAW(1) "]", {"    canvas.drawColor(1);\n"}, {"save", "restore"}},
        {"emptyContent", "[NestedDrawingState{content: []}, " AG_DRAW(1) "]", {"    canvas.drawColor(1);\n"}, {"save", "restore"}},
        {"contentEmptiedByRules",
         "[NestedDrawingState{content: [ApplyTransform{rotation: 0}, TransformPath{path: \"p\", transform: IdentityTransform{}}]}, " AG_DRAW(1) "]",
         {"    canvas.drawColor(1);\n"}, {"save", "restore", "rotate"}},
        // ---- path calls ----
        {"integralRectangle", AG_ADD_RECT("Rectangle{x: 0, y: 0, width: 100, height: 50}"),
         {"    private static Path p = new Path();\n", "    Path p = CacheForCanvas1.p;\n    p.reset();\n    p.addRect(r, Path.Direction.CW);\n"},
         {"moveTo"}},
        {"negativeIntegralRectangle", AG_ADD_RECT("Rectangle{x: -3, y: 0, width: 100, height: 50}"), {"    p.addRect(r, Path.Direction.CW);\n"}, {"moveTo"}},
        {"fractionalWidth", AG_ADD_RECT("Rectangle{x: 0, y: 0, width: 100.5, height: 50}"), {AG_TRACE_R}, {"addRect"}},
        {"expressionWidth", "Declaration{type: TypeNumber{}, identifier: \"w\", value: 3}, " AG_ADD_RECT("Rectangle{x: 0, y: 0, width: \"w\", height: 50}"),
         {AG_TRACE_R}, {"addRect"}},
        {"noHeight", AG_ADD_RECT("Rectangle{x: 0, y: 0, width: 100}"), {AG_TRACE_R}, {"addRect"}},
        {"notARectangle", AG_ADD_RECT("Divide{left: 1, right: 2}"), {AG_TRACE_R}, {"addRect"}},
        {"curve", AG_PATH ", PathMoveTo{path: \"p\", point: Point{x: 0, y: 0}}, PathAddCurveTo{path: \"p\", point: Point{x: 5, y: 6}, "
                  "control1: Point{x: 1, y: 2}, control2: Point{x: 3, y: 4}}, PathAddLineTo{path: \"p\", point: Point{x: 7, y: 8}}, PathClosePath{path: \"p\"}",
         {"    p.moveTo(0f, 0f);\n    p.cubicTo(1f, 2f, 3f, 4f, 5f, 6f);\n    p.lineTo(7f, 8f);\n    p.close();\n"}, {}},
        {"clips", AG_RECT ", " AG_PATH ", ApplyRectangularClip{rectangle: \"r\"}, ApplyPathClip{path: \"p\"}",
         {"    canvas.clipRect(r);\n    canvas.clipPath(p);\n"}, {}},
        {"pathTransforms",
         AG_MATRIX ", " AG_PATH ", TransformPath{path: \"p\"}, TransformPath{path: \"p\", transform: IdentityTransform{}}, TransformPath{path: \"p\", transform: \"m\"}",
         {"    p.reset();\n    p.transform(m);\n"}, {}},
        {"evenOdd",
         AG_PATH ", SetPathEvenOddFill{evenOdd: true, pathIdentifier: \"p\"}, SetPathEvenOddFill{evenOdd: false, pathIdentifier: \"p\"}, "
                 "SetPathEvenOddFill{evenOdd: true}",
         {"    p.reset();\n    p.setFillType(Path.FillType.EVEN_ODD);\n    \n}\n"}, {}},
        // ---- transformation tracking ----
        {"identities",
         "[ApplyTransform{rotation: 0}, ApplyTransform{scale: Scale{horizontal: 1, vertical: 1}}, ApplyTransform{offset: Point{x: 0, y: 0}}, " AG_DRAW(1) "]",
         {"    canvas.drawColor(1);\n"}, {"rotate", "scale", "translate", "currentTransformation"}},
        {"scaleOneAxis", "ApplyTransform{scale: Scale{horizontal: 2, vertical: 1}}",
         {AG_STACK, "    canvas.scale(2f, 1f);\n    currentTransformation.peek().postScale(2f, 1f);\n"}, {}},
        {"offset", "ApplyTransform{offset: Point{x: 5, y: 7}}",
         {AG_STACK, "    canvas.translate(5f, 7f);\n    currentTransformation.peek().postTranslate(5f, 7f);\n"}, {}},
        {"offsetUntracked", "ApplyTransform{offset: Point{x: 5, y: 7}, doNotModifyCurrentTransformation: true}", {"    canvas.translate(5f, 7f);\n    \n}\n"},
         {"currentTransformation"}},
        {"wholeMatrix", AG_MATRIX ", ApplyTransform{transform: \"m\"}",
         {AG_STACK, "    canvas.concat(m);\n    currentTransformation.peek().postConcat(m);\n"}, {}},
        {"trackedAndApplied", "NestedDrawingState{content: [ApplyTransform{rotation: 30}, " AG_DRAW(1) ", ApplyCurrentTransformation{}]}",
         {AG_STACK, AG_SAVE "    canvas.rotate(30f);\n    currentTransformation.peek().postRotate(30f);\n    canvas.drawColor(1);\n"
                    "    canvas.concat(currentTransformation.peek());\n" AG_RESTORE},
         {}},
        {"trackedNotApplied", "NestedDrawingState{content: [ApplyTransform{rotation: 30}, " AG_DRAW(1) "]}",
         {AG_STACK, "    canvas.save();\n    canvas.rotate(30f);\n    currentTransformation.peek().postRotate(30f);\n    canvas.drawColor(1);\n"
                    "    canvas.restore();\n"},
         {"new Matrix(currentTransformation.peek())", "pop", "concat"}},
        {"appliedWithoutChange", "NestedDrawingState{content: [" AG_DRAW(1) ", ApplyCurrentTransformation{}, ApplyInvertedCurrentTransformation{}]}",
         {"    canvas.save();\n    canvas.drawColor(1);\n    canvas.restore();\n"}, {"currentTransformation", "concat", "Matrix"}},
        {"twoInverses",
         "[ApplyTransform{rotation: 30}, ApplyCurrentTransformation{}, DetachedScope{content: [ApplyInvertedCurrentTransformation{}, " AG_DRAW(1) "]}, "
         "DetachedScope{content: [ApplyInvertedCurrentTransformation{}, " AG_DRAW(2) "]}]",
         {AG_STACK, "    canvas.concat(currentTransformation.peek());\n",
          "    {\n        Matrix invertedCurrentTransformation = new Matrix();\n        currentTransformation.peek().invert(invertedCurrentTransformation);\n"
          "        canvas.concat(invertedCurrentTransformation);\n        canvas.drawColor(1);\n    }\n",
          "    {\n        Matrix invertedCurrentTransformation = new Matrix();\n        currentTransformation.peek().invert(invertedCurrentTransformation);\n"
          "        canvas.concat(invertedCurrentTransformation);\n        canvas.drawColor(2);\n    }\n"},
         {}},
        {"notAScale", "[ApplyTransform{scale: 2}, " AG_DRAW(1) "]", {"    canvas.drawColor(1);\n"}, {"scale", "currentTransformation", "ApplyTransform"}},
        // ---- transparency layers without a transfer mode ----
        {"layerWithOpacity", "TransparencyLayer{alpha: 0.5, content: [" AG_DRAW(1) "]}",
         {"    canvas.saveLayerAlpha(null, 128, Canvas.ALL_SAVE_FLAG);\n    {\n        canvas.drawColor(1);\n    }\n    canvas.restore();\n"},
         {"setAlpha", "setXfermode", "paint"}},
        {"layerNormalWithBounds", AG_RECT ", TransparencyLayer{rectangle: \"r\", blendMode: BlendMode{blendMode: 0}, content: [" AG_DRAW(1) "]}",
         {"    canvas.saveLayerAlpha(r, 255, Canvas.ALL_SAVE_FLAG);\n    {\n        canvas.drawColor(1);\n    }\n    canvas.restore();\n"},
         {"setXfermode", "GlobalCache"}},
        {"layerBlendModeWithoutNumber", "TransparencyLayer{blendMode: BlendMode{}, content: [" AG_DRAW(1) "]}",
         {"    canvas.saveLayerAlpha(null, 255, Canvas.ALL_SAVE_FLAG);\n"}, {"setXfermode", "BlendMode"}},
        {"layerWithNothingToDraw", "[TransparencyLayer{alpha: 0.5, content: []}, " AG_DRAW(1) "]", {"    canvas.drawColor(1);\n"},
         {"saveLayer", "restore"}},
        {"layerTracked", "TransparencyLayer{content: [ApplyTransform{rotation: 30}, " AG_DRAW(1) ", ApplyCurrentTransformation{}]}",
         {AG_STACK, "    canvas.saveLayerAlpha(null, 255, Canvas.ALL_SAVE_FLAG);\n    currentTransformation.push(new Matrix(currentTransformation.peek()));\n    {\n",
          "        canvas.concat(currentTransformation.peek());\n    }\n" AG_RESTORE},
         {}},
        {"invertedTransform", AG_MATRIX ", DeclareInvertedTransform{transform: \"m\", invertedTransform: \"mInverted\"}",
         {"    private static Matrix mInverted = new Matrix();\n", "    Matrix mInverted = CacheForCanvas1.mInverted;\n    m.invert(mInverted);\n"}, {}},
    };
    return cases;
}

#undef AG_DRAW
#undef AG_RECT
#undef AG_MATRIX
#undef AG_PATH
#undef AG_ADD_RECT
#undef AG_TRACE_R
#undef AG_STACK
#undef AG_SAVE
#undef AG_RESTORE

// The text of "Code.java" for the body, generated by every module of the
// Android Java target: canvas1's drawing method in its cache class.
inline QString androidGraphicsCode(const char* body, QString* error = nullptr)
{
    // The lambda runs once, on the first call, and later calls reuse the processor. C++ guards
    // this setup against threads, but no lock is held here while the processor is used.
    static const DGProcessorPtr processor = [] {
        // The same configuration selects the modules and sets up the processor, so the two cannot
        // disagree about the target.
        const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(256);
        return DGProcessor::processorWithModules(configuration, DGModule::modulesForConfiguration(configuration));
    }();
    // The body lands inside square brackets, so it may be one statement or several separated by
    // commas; a body with brackets of its own becomes a list within the list. The identifier
    // canvas1 is what the expected name CacheForCanvas1 rests on.
    const QString tree = QStringLiteral("StandaloneDrawingMethod{canvas: Canvas{identifier: \"canvas1\", hasTextOrImage: false, locals: LocalItems{}, "
                                        "graphics: [CommentedSection{title: \"Case\", content: [%1]}]}}")
                             .arg(QString::fromUtf8(body));
    // The tree is read as the single entry of a cleanup section. The phase named in this heading
    // must match the one asked for on the next line, or the list of trees comes back empty.
    const auto file = DGRuleFile::parse(QStringLiteral("tree"), QStringLiteral("composing cleanup:\n") + tree + u'\n');
    // An invalid file is turned into an empty list, so a parse error and a section without trees
    // leave through the same exit below.
    const DGPatternList trees = file->isValid() ? file->cleanup(DGRulePhase::Composing) : DGPatternList();
    if (trees.isEmpty()) {
        if (error)
            *error = file->error();
        return {};
    }
    const DGResultPtr result = processor->synchronouslyProcessObject(DGProcessorObject(trees.front()));
    // The order of the tests matters: the result is checked for null first, then the count, and
    // only then is front() called, which must not happen on an empty list. A second generated file
    // is refused as well, since its text would otherwise go unchecked.
    if (!result || result->sources().size() != 1 || result->sources().front().name() != u"Code.java") {
        if (error)
            *error = QStringLiteral("not one file Code.java");
        return {};
    }
    // A source that has no text yields an empty string, and error is left as it was.
    return result->sources().front().string().value_or(QString());
}

// What the text lacks of the case: each expected run in order, each absent
// word nowhere. Empty when it has everything.
inline QString androidGraphicsMismatch(const AndroidGraphicsCase& c, const QString& text)
{
    // Collects every problem instead of stopping at the first, so one run of the test shows all
    // that differs.
    QStringList problems;
    qsizetype from = 0;
    // In the text "abcabc" the runs "abc" and "abc" match at 0 and 3, moving the start to 3 and
    // then 6; a third "abc" would be missing. A run that is not found leaves the start where it
    // was, so one missing run does not make the later ones fail too.
    for (const char* run : c.expected) {
        // Runs must be plain ASCII, as in both tables: the start moves on by the byte length of
        // the run, while positions in the text count UTF-16 units.
        const qsizetype at = text.indexOf(QString::fromUtf8(run), from);
        if (at < 0)
            problems << QStringLiteral("missing (in order):\n") + QString::fromUtf8(run);
        else
            from = at + qsizetype(qstrlen(run));
    }
    // Searches the whole text from its beginning, wherever the expected runs were found.
    for (const char* word : c.absent)
        if (text.contains(QString::fromUtf8(word)))
            problems << QStringLiteral("present: ") + QString::fromUtf8(word);
    // An empty result means a match. For the empty text that androidGraphicsCode returns on
    // failure, each expected run is reported missing, so a failed generation cannot pass as long
    // as a case expects something.
    return problems.join(u'\n');
}
