// Android transparency layers with a transfer mode: the paint's alpha and
// transfer mode before saveLayer, the unsupported modes' warning in their
// place, the shadows' own paint and modes, and the blend-mode table. The
// layers without a transfer mode are among the shared graphics cases,
// which the Java check compiles.
#include "rulegraft/modules/AndroidGraphicsCases.h"
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>

namespace {

// Both macros are string literals that the compiler joins to the literals beside them in the
// table. This one is a layer's content as rule text, a single statement that draws colour 1.
#define BL_DRAW "Statement{content: CallMethod{receiver: DrawingContext{}, name: \"drawColor\", arguments: [Integer{value: 1}]}}"
// The Java expected for that content: a block of its own, then the restore that closes the
// saveLayer before it. It holds a single restore, so a case that opens two layers at once, such as
// the first pass of the faded Multiply, has to add another one after it.
#define BL_CONTENT "    {\n        canvas.drawColor(1);\n    }\n    canvas.restore();\n"

TEST(DGModuleBlendingAndroid, LayersWithATransferMode)
{
    // A case holds its name, the layer as rule text, the fragments the Java must contain and those
    // it must not. Letter case counts in the last list: the source-in case bans "paint.set"
    // although it expects shadowPaint.setXfermode, whose capital P keeps the two apart, so the ban
    // covers the default paint alone.
    const std::vector<AndroidGraphicsCase> cases = {
        // Porter-Duff MULTIPLY alone would clear the canvas wherever the
        // layer is clear: the content multiplied over white, then again
        // behind the canvas.
        {"opacity 1 and Multiply", "TransparencyLayer{alpha: 1, blendMode: BlendMode{blendMode: 1}, content: [" BL_DRAW "]}",
         {"    // Multiply in two passes: over white and multiplied, then behind where the canvas is clear.\n"
          "    paint.setXfermode(GlobalCache.blendModeMultiply);\n    canvas.saveLayer(null, paint, Canvas.ALL_SAVE_FLAG);\n"
          "    canvas.drawColor(Color.WHITE);\n" BL_CONTENT "    \n    paint.reset();\n    paint.setFlags(Paint.ANTI_ALIAS_FLAG);\n"
          "    paint.setXfermode(GlobalCache.blendModeDestinationOver);\n    canvas.saveLayer(null, paint, Canvas.ALL_SAVE_FLAG);\n" BL_CONTENT},
         {"setAlpha", "saveLayerAlpha"}},
        // The opacity fades the content in both passes: in a layer of its
        // own over the white, on the paint behind the canvas.
        {"faded Multiply with bounds and its own paint",
         "TransparencyLayer{alpha: 0.5, rectangle: \"r\", paintIdentifier: \"layerPaint\", blendMode: BlendMode{blendMode: 1}, content: [" BL_DRAW "]}",
         {"    layerPaint.setXfermode(GlobalCache.blendModeMultiply);\n    canvas.saveLayer(r, layerPaint, Canvas.ALL_SAVE_FLAG);\n"
          "    canvas.drawColor(Color.WHITE);\n    canvas.saveLayerAlpha(null, 128, Canvas.ALL_SAVE_FLAG);\n" BL_CONTENT "    canvas.restore();\n",
          "    layerPaint.reset();\n    layerPaint.setFlags(Paint.ANTI_ALIAS_FLAG);\n    layerPaint.setAlpha(128);\n"
          "    layerPaint.setXfermode(GlobalCache.blendModeDestinationOver);\n    canvas.saveLayer(r, layerPaint, Canvas.ALL_SAVE_FLAG);\n" BL_CONTENT},
         {"layerPaint.setAlpha(128);\n    layerPaint.setXfermode(GlobalCache.blendModeMultiply)"}},
        {"opacity 0.3 and Screen", "TransparencyLayer{alpha: 0.3, blendMode: BlendMode{blendMode: 2}, content: [" BL_DRAW "]}",
         {"    paint.setAlpha(77);\n    paint.setXfermode(GlobalCache.blendModeScreen);\n    canvas.saveLayer(null, paint, Canvas.ALL_SAVE_FLAG);\n" BL_CONTENT},
         {}},
        {"an unsupported mode warns in place", "TransparencyLayer{alpha: 0.5, blendMode: BlendMode{blendMode: 6}, content: [" BL_DRAW "]}",
         {"    paint.setAlpha(128);\n    // Warning: Blend mode ColorDodge is not supported in Android.\n"
          "    canvas.saveLayer(null, paint, Canvas.ALL_SAVE_FLAG);\n" BL_CONTENT},
         {"setXfermode"}},
        {"the shadows' source-in on their paint", "TransparencyLayer{paintIdentifier: \"shadowPaint\", blendMode: BlendModeSourceIn{}, content: [" BL_DRAW "]}",
         {"    shadowPaint.setXfermode(GlobalCache.blendModeSourceIn);\n    canvas.saveLayer(null, shadowPaint, Canvas.ALL_SAVE_FLAG);\n" BL_CONTENT},
         {"paint.set"}},
        {"the shadows' destination-out", "TransparencyLayer{paintIdentifier: \"shadowPaint\", blendMode: BlendModeDestinationOut{}, content: [" BL_DRAW "]}",
         {"    shadowPaint.setXfermode(GlobalCache.blendModeDestinationOut);\n"}, {}},
        {"bounds come first", "TransparencyLayer{rectangle: \"r\", blendMode: BlendMode{blendMode: 25}, content: [" BL_DRAW "]}",
         {"    paint.setXfermode(GlobalCache.blendModeXOR);\n    canvas.saveLayer(r, paint, Canvas.ALL_SAVE_FLAG);\n"}, {}},
        // A number outside the table is reported, not printed as nothing.
        {"a mode outside the table", "TransparencyLayer{blendMode: BlendMode{blendMode: 31}, content: [" BL_DRAW "]}",
         {"    // Warning: Blend mode 31 is not supported in Android.\n    canvas.saveLayer(null, paint, Canvas.ALL_SAVE_FLAG);\n"},
         {"setXfermode"}},
    };
    for (const AndroidGraphicsCase& c : cases) {
        QString error;
        const QString text = androidGraphicsCode(c.body, &error);
        // An empty text stands for a failed generation, with the reason in error. This assertion
        // ends the whole test, while a mismatch below is recorded and the remaining cases still
        // run.
        ASSERT_FALSE(text.isEmpty()) << c.name << ": " << error.toStdString();
        const QString mismatch = androidGraphicsMismatch(c, text);
        EXPECT_TRUE(mismatch.isEmpty()) << c.name << "\n" << mismatch.toStdString() << "\nin:\n" << text.toStdString();
    }
}

// The content drawn twice reads the same cached objects: one field each.
TEST(DGModuleBlendingAndroid, MultiplyContentTwiceCachesOnce)
{
    QString error;
    const QString text = androidGraphicsCode("TransparencyLayer{blendMode: BlendMode{blendMode: 1}, content: [PathDeclaration{identifier: \"p\"}, " BL_DRAW "]}", &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    // Multiply writes the content out twice, so the local that reads the cached path appears once
    // in each pass. The static field behind it must still be declared once, because a second
    // declaration of the same name would not compile.
    EXPECT_EQ(text.count(QStringLiteral("Path p = CacheForCanvas1.p;")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("private static Path p = new Path();")), 1) << text.toStdString();
}

// An entry without an androidName is a mode that Android lacks. Number 6 gives only the human name
// ColorDodge, and that is the name the layer test above finds in its warning.
TEST(DGModuleBlendingAndroid, BlendModeTable)
{
    // With the blending module alone, compose stops at the table's own node, and no other module's
    // rules can turn it into something else before it is compared.
    const ModuleRun blending = ModuleRun::withModules({QStringLiteral("DGModule_Blending_Android")}, {}, javaTestConfiguration());
    const struct {
        int number;
        const char* expected;
    } modes[] = {
        {0, R"x(AndroidBlendMode{humanName: "Normal", androidName: "SRC_OVER"})x"},
        {5, R"x(AndroidBlendMode{humanName: "Lighten", androidName: "LIGHTEN"})x"},
        {6, R"x(AndroidBlendMode{humanName: "ColorDodge"})x"},
        {15, R"x(AndroidBlendMode{humanName: "Luminosity"})x"},
        {16, R"x(AndroidBlendMode{humanName: "Clear", androidName: "CLEAR"})x"},
        {17, R"x(AndroidBlendMode{humanName: "Copy", androidName: "SRC"})x"},
        {24, R"x(AndroidBlendMode{humanName: "DestinationAtop", androidName: "DST_ATOP"})x"},
        {25, R"x(AndroidBlendMode{humanName: "XOR", androidName: "XOR"})x"},
        {27, R"x(AndroidBlendMode{humanName: "PlusLighter"})x"},
    };
    for (const auto& m : modes) {
        const DGTreeRef composed = blending.compose(ruleTree(QStringLiteral("BlendMode{blendMode: %1}").arg(m.number)));
        const DGTreeRef expected = ruleTree(QString::fromUtf8(m.expected));
        // The composed tree may be null when no entry is found, so the message tests it before
        // asking for a description.
        EXPECT_TRUE(DGTree::equal(composed, expected)) << m.number << ": " << (composed ? composed->description().toStdString() : "(none)");
    }
    // A BlendMode without a number composes to no tree at all, unlike one with a number outside
    // the table, which a layer reports in a warning.
    EXPECT_EQ(blending.compose(ruleTree(QStringLiteral("BlendMode{}"))), DGTreeRef());
    // Mode 0 never sets a transfer mode.
    const ModuleRun run = ModuleRun::everyModule(javaTestConfiguration());
    // Every module is loaded here, so the empty text is the outcome of the full set of rules and
    // not of a missing one.
    EXPECT_EQ(run.print(ruleTree(QStringLiteral("ApplyBlendMode{blendMode: BlendMode{blendMode: 0}}"))).toStdString(), "");
}

#undef BL_DRAW
#undef BL_CONTENT

} // namespace
