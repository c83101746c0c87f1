// Android colour code as the rule engine prints it, run on the JVM in one
// program against the Color stand-in: the generated DrawlumeColor class
// (blending from c1 to c2, highlight and shadow towards white and black
// with the colour's alpha, hue, saturation and value changed with the alpha
// kept) and the colour expressions of constructions, system colours and
// derived library colours (a hue amount read as a fraction of the turn, a
// channel times an opacity kept in range).

#include "CodeCheck.h"
#include "JavaOfNotation.h"

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace codecheck;

namespace {

// The Java of a tree in the rule notation, printed by every module that
// loads for Android Java.
QString colorJava(const char* notation) { return javaOfNotation(androidJavaProcessor(), notation); }

TEST(AndroidColorsRun, HelperClassAndColourExpressionsCompute)
{
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    // c1 opaque, c2 translucent; red at half alpha for the changes that
    // keep alpha.
    const struct {
        const char* what;
        const char* expression;   // Java, or the rule notation when tree is set
        bool tree;
        const char* expected;     // the packed colour in hex
    } cases[] = {
        {"blend ratio 0 gives c1", "DrawlumeColor.colorByBlendingColors(c1, 0f, c2)", false, "ff0a141e"},
        {"blend ratio 1 gives c2", "DrawlumeColor.colorByBlendingColors(c1, 1f, c2)", false, "64c89632"},
        {"highlight 1 is white with the alpha", "DrawlumeColor.colorByApplyingHighlight(half, 1f)", false, "80ffffff"},
        {"shadow 1 is black with the alpha", "DrawlumeColor.colorByApplyingShadow(half, 1f)", false, "80000000"},
        {"hue keeps the alpha", "DrawlumeColor.colorByChangingHue(half, 240f)", false, "800000ff"},
        {"saturation keeps the alpha", "DrawlumeColor.colorByChangingSaturation(half, 0f)", false, "80ffffff"},
        {"value keeps the alpha", "DrawlumeColor.colorByChangingValue(half, 0f)", false, "80000000"},
        {"alpha replaced", "DrawlumeColor.colorByChangingAlpha(c1, 7)", false, "70a141e"},
        {"an rgb construction", "ColorRGB{red: 1, green: 0.5, blue: 0, alpha: 0.25}", true, "40ff8000"},
        {"a grey construction", "ColorRGB{red: 0.2, green: 0.2, blue: 0.2, alpha: 1}", true, "ff333333"},
        {"brown", R"x(SystemColor{selector: "brownColor"})x", true, "ff996633"},
        {"light grey", R"x(SystemColor{selector: "lightGrayColor"})x", true, "ffcccccc"},
        {"clear", "SystemClearColor{}", true, "0"},
        {"a hue of half the turn", R"x(ColorDerivationHue{parent: "opaque", amount: 0.5})x", true, "ff00ffff"},
        {"brightness", R"x(ColorDerivationBrightness{parent: "opaque", amount: 0})x", true, "ff000000"},
        {"opacity", R"x(ColorDerivationOpacity{parent: "opaque", amount: 0.5})x", true, "80ff0000"},
        {"highlight", R"x(ColorDerivationHighlight{parent: "opaque", amount: 1})x", true, "ffffffff"},
        {"an average", R"x(AverageColor{first: "opaque", second: "half"})x", true, "bfff0000"},
        // A channel times an opacity stays a channel: 255 × 0.5 → 127.
        {"a library colour's opacity", R"x(ColorWithAlpha{color: "opaque", alpha: Multiply{left: ColorGetAlpha{color: "opaque"}, right: 0.5}})x",
         true, "7fff0000"},
    };
    QString body;
    for (const auto& c : cases) {
        const QString expression = c.tree ? colorJava(c.expression) : QString::fromUtf8(c.expression);
        ASSERT_FALSE(expression.isEmpty()) << c.what;
        body += QStringLiteral("        show(%1);\n").arg(expression);
    }
    const QString helper = colorJava(R"x(ColorClass{searchTree: [TypeDrawlumeColor{}]})x");
    ASSERT_TRUE(helper.contains(QStringLiteral("class DrawlumeColor extends Color"))) << helper.toStdString();
    const QString program = QStringLiteral(
                                "import android.graphics.Color;\n\n"
                                "public class ColorsRun {\n"
                                "    static void show(int color) { System.out.println(Integer.toHexString(color)); }\n\n"
                                "    public static void main(String[] arguments) {\n"
                                "        int c1 = Color.argb(255, 10, 20, 30);\n"
                                "        int c2 = Color.argb(100, 200, 150, 50);\n"
                                "        int half = Color.argb(128, 255, 0, 0);\n"
                                "        int opaque = Color.RED;\n"
                                "%1"
                                "    }\n"
                                "}\n") .arg(body) + helper + u'\n';
    QStringList output;
    const QString failure = runJavaProgram(QStringLiteral("colors run"), program, &output);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << program.toStdString();
    ASSERT_EQ(output.size(), qsizetype(std::size(cases))) << output.join(u'\n').toStdString();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(output[qsizetype(i)].trimmed().toStdString(), std::string(cases[i].expected)) << cases[i].what;
}

} // namespace
