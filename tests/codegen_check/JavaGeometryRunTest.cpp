// Java geometry as the rule engine prints it, compiled and run on the JVM
// against the Android stand-ins, whose RectF and PointF keep their values:
// every printed form compiles in an expression position, and the centre and
// size of a rectangle variable come out as numbers.

#include "CodeCheck.h"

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

// Every module that loads for Android Java.
const DGProcessorPtr& geometryProcessor()
{
    // A function-local static is built once, on the first call, and later calls share it, so the
    // modules are loaded a single time for the whole list of rows. The same configuration selects
    // the modules and sets up the processor.
    static const DGProcessorPtr processor = [] {
        const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
        return DGProcessor::processorWithModules(java, DGModule::modulesForConfiguration(java));
    }();
    return processor;
}

// The notation becomes the only line of a composing cleanup section, which lets the rule file
// parser read it as a tree. That tree then passes through composing, unparsing and printing, in
// that order. With no tree parsed the result is an empty string.
QString geometryJavaText(const QString& notation)
{
    const auto file = DGRuleFile::parse(QStringLiteral("tree"), QStringLiteral("composing cleanup:\n") + notation + u'\n');
    EXPECT_TRUE(file->isValid()) << file->error().toStdString();
    const DGPatternList trees = file->cleanup(DGRulePhase::Composing);
    if (trees.isEmpty())
        return {};
    const DGProcessorPtr& processor = geometryProcessor();
    // Both passes write to this one variable, and it is read once, after the second. If composing
    // gives no tree, the unparsing pass is skipped and the value left by composing is what gets
    // checked.
    DGRewriteStop stop = DGRewriteStop::None;
    const DGTreeRef composed = processor->composingRewriter()->transformTree(trees.front(), &stop);
    const DGTreeRef unparsed = composed ? processor->unparsingRewriter()->transformTree(composed, &stop) : DGTreeRef();
    EXPECT_EQ(stop, DGRewriteStop::None) << notation.toStdString();
    return processor->printer()->codeFromTree(unparsed);
}

TEST(JavaGeometryRun, PrintedGeometryCompilesAndComputes)
{
    const QString missing = javaRunToolsMissing();
    DL_REQUIRE_TOOL(missing.isEmpty(), missing.toStdString());

    // The printed forms, each in an expression position over the locals
    // a, b, w, h, maxX, maxY (float), r, t (RectF) and s (PointF).
    const char* const rows[] = {
        "ConvertRectangleToJavaRectangle{content: Rectangle{x: 10, y: 20, width: 30, height: 40}}",
        "ConvertRectangleToJavaRectangle{content: Rectangle{x: 0, y: 0, width: 0, height: 0}}",
        R"x(ConvertRectangleToJavaRectangle{content: Rectangle{x: "a", y: "b", width: "w", height: "h"}})x",
        R"x(ConvertRectangleToJavaRectangle{content: MultilineRectangle{x: "a", y: "b", width: RectangleAutoresizingDimension{farEdge: "maxX"}, height: RectangleAutoresizingDimension{farEdge: "maxY"}}})x",
        R"x(ConvertRectangleToJavaRectangle{content: MultilineRectangle{x: "a", y: "b", width: "w", height: "h"}})x",
        R"x(RectangleFromSize{size: "s"})x",
        R"x(IsEqual{type: TypeRectangle{}, left: "r", right: "t"})x",
        R"x(AccessRectangleX{expression: "r"})x",
        R"x(AccessRectangleY{expression: "r"})x",
        R"x(RectangleMaxX{rectangle: "r"})x",
        R"x(RectangleMaxY{rectangle: "r"})x",
        R"x(AccessRectangleWidth{expression: "r"})x",
        R"x(AccessRectangleHeight{expression: "r"})x",
        R"x(RectangleMidX{rectangle: "r"})x",
        R"x(RectangleMidY{rectangle: "r"})x",
        R"x(SizeMake{width: "w", height: "h"})x",
        R"x(AccessOrigin{expression: "r"})x",
        R"x(PointMultiply{point: "s", scalar: "w"})x",
        "RectangleMidX{rectangle: Rectangle{x: 10, y: 20, width: 30, height: 40}}",
        "PointZero{}",
    };
    QString program = QStringLiteral("import android.graphics.*;\n\npublic class DLJavaGeometryRun {\n");
    // Each row gets a method of its own returning Object, so one signature serves every result
    // type: a RectF or PointF is returned as it is, a float is boxed. main never calls these
    // methods; compiling them is the check.
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        const QString text = geometryJavaText(QString::fromUtf8(rows[n]));
        // An empty text would leave "return ;", which does not compile in a method with a result
        // and would fail the whole program without naming the row.
        ASSERT_FALSE(text.isEmpty()) << rows[n];
        // The number is filled in first and the text last, so a percent sign in the printed Java
        // is not taken for a place marker.
        program += QStringLiteral("static Object row%1(float a, float b, float w, float h, float maxX, float maxY, RectF r, "
                                  "RectF t, PointF s) {\n  return %2;\n}\n")
                       .arg(n)
                       .arg(text);
    }
    // Both trees name the rectangle "r", which must match the local declared in main below.
    const QString center = geometryJavaText(QStringLiteral(R"x(RectangleCenter{rectangle: "r"})x"));
    const QString size = geometryJavaText(QStringLiteral(R"x(AccessSize{expression: "r"})x"));
    // RectF takes left, top, right and bottom, so this one is 30 wide and 40 high, with its centre
    // at (10 + 40) / 2 = 25 and (20 + 60) / 2 = 40.
    program += QStringLiteral("public static void main(String[] args) {\n  RectF r = new RectF(10f, 20f, 40f, 60f);\n"
                              "  PointF c = %1;\n  System.out.println(\"C \" + c.x + \" \" + c.y);\n"
                              "  PointF z = %2;\n  System.out.println(\"S \" + z.x + \" \" + z.y);\n}\n}\n")
                   .arg(center, size);

    QStringList output;
    const QString failure = runJavaProgram(QStringLiteral("geometry run"), program, &output);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << program.toStdString();
    // The whole line must match, including the ".0" that Java prints for a whole float.
    EXPECT_TRUE(output.contains(QStringLiteral("C 25.0 40.0"))) << output.join(u'\n').toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("S 30.0 40.0"))) << output.join(u'\n').toStdString();
}

} // namespace
